#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TestUtil.h"
#include "core/util/Errors.h"
#include "core/util/FileIO.h"

using namespace viramo;

namespace {

// A fresh, empty folder of its own for each test.
std::string Folder(const std::string& name) {
    const std::string f = test::TempPath("fileio-" + name + "-" + std::to_string(::getpid()));
    EXPECT_EQ(std::system(("rm -rf '" + f + "' && mkdir -p '" + f + "'").c_str()), 0);
    return f;
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    while (const dirent* e = d ? ::readdir(d) : nullptr)
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    if (d) ::closedir(d);
    return names;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string Read(const std::string& path) {
    const Bytes b = ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Made without WriteFileAtomic, which would look at the folder's temporaries already.
void Plain(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

void SetAge(const std::string& path, std::time_t seconds) {
    const timespec t[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << path;
}

}  // namespace

TEST(FileIO, AFileIsReadIntoABufferOfItsSize) {
    const std::string dir = Folder("sizes");
    for (size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, (size_t{1} << 20) + 3}) {
        Bytes data(size);
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 1);
        const std::string path = dir + "/f" + std::to_string(size);
        WriteFileAtomic(path, data);
        const Bytes back = ReadFileBytes(path);
        EXPECT_EQ(back, data) << size;
        // No buffer grown past the file: that would have held two copies at once.
        EXPECT_EQ(back.capacity(), size) << size;
    }
}

TEST(FileIO, PipesAndFilesThatChangeWhileRead) {
    const std::string dir = Folder("pipes");
    // A pipe nobody writes to, and a device, are refused at once, unread,
    // whether a limit is given or not: neither has a size to bound a read by.
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        for (const std::uint64_t limit : {std::uint64_t{100}, kNoSizeLimit}) {
            try {
                ReadFileBytes(path, limit);
                ADD_FAILURE() << path << " was read";
            } catch (const FileError& e) {
                EXPECT_EQ(e.code(), EINVAL) << path;
                EXPECT_EQ(e.path(), path);
            }
        }
        EXPECT_THROW(InputFile{path}, FileError) << path;
    }

    // A file that grows after opening is read to its end; one cut short ends where it ends.
    const std::string path = dir + "/changing";
    WriteFileAtomic(path, Bytes(1000, 'a'));
    {
        const InputFile f(path);
        EXPECT_EQ(f.size(), 1000u);
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        const Bytes more(200000, 'b');
        ASSERT_EQ(::write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
        ::close(fd);
        const Bytes all = f.readAll();
        ASSERT_EQ(all.size(), 201000u);
        EXPECT_EQ(all[999], 'a');
        EXPECT_EQ(all[200999], 'b');
        EXPECT_THROW(f.readAll(100000), FileError);  // the limit holds for what it grew to
    }
    {
        const InputFile f(path);
        ASSERT_EQ(::truncate(path.c_str(), 10), 0);
        EXPECT_EQ(f.readAll().size(), 10u);
        std::uint8_t buf[20];
        f.readAt(0, 10, buf);
        EXPECT_THROW(f.readAt(5, 20, buf), FileError);  // past the end it has now
    }
}

TEST(FileIO, ALimitedReadRefusesALargerFileBeforeReadingIt) {
    const std::string dir = Folder("limit");
    const std::string path = dir + "/big";
    // A sparse gigabyte: refusing it must not read it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, std::int64_t{1} << 30), 0);
    ::close(fd);
    try {
        ReadFileBytes(path, 65536);
        FAIL();
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_NE(e.cause().find("65536"), std::string::npos) << e.cause();
    }
    ASSERT_EQ(::truncate(path.c_str(), 65536), 0);
    EXPECT_EQ(ReadFileBytes(path, 65536).size(), 65536u);
    EXPECT_THROW(ReadFileBytes(dir, 65536), FileError);  // a folder
}

TEST(FileIO, ALinkPlantedAtATemporaryNameIsNeverWrittenThrough) {
    const std::string dir = Folder("planted");
    const std::string victim = dir + "/victim", target = dir + "/photo.bmp";
    WriteFileAtomic(victim, Text("keep me"));
    // The fixed temporary name of older versions, and names of the present pattern.
    for (const std::string& name : {std::string("photo.bmp.viramo-tmp"), std::string(".photo.bmp.AAAAAA.viramo-tmp")})
        ASSERT_EQ(::symlink("victim", (dir + "/" + name).c_str()), 0);
    WriteFileAtomic(target, Text("new picture"));
    EXPECT_EQ(Read(victim), "keep me");
    EXPECT_EQ(Read(target), "new picture");
    // Nothing else left behind: the save's own temporary is gone.
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"victim", "photo.bmp", "photo.bmp.viramo-tmp",
                                                   ".photo.bmp.AAAAAA.viramo-tmp"}));
}

TEST(FileIO, AReplacedFileKeepsItsPermissionsAndOwner) {
    const std::string dir = Folder("modes");
    for (mode_t mode : {0600, 0640, 0755, 0444, 0604}) {
        const std::string path = dir + "/m" + std::to_string(mode);
        WriteFileAtomic(path, Text("old"));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        WriteFileAtomic(path, Text("new"));
        EXPECT_EQ(ModeOf(path), mode) << std::oct << mode;
        EXPECT_EQ(Read(path), "new");
    }
    // A new file gets what the process's umask leaves of rw-rw-rw-.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    WriteFileAtomic(dir + "/fresh", Text("x"));
    EXPECT_EQ(ModeOf(dir + "/fresh"), 0666 & ~mask);

    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs privileges";
    const std::string owned = dir + "/owned";
    WriteFileAtomic(owned, Text("old"));
    ASSERT_EQ(::chown(owned.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(owned.c_str(), 0640), 0);
    WriteFileAtomic(owned, Text("new"));
    struct stat st {};
    ASSERT_EQ(::stat(owned.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(FileIO, SavingThroughALinkReplacesTheFileItPointsTo) {
    const std::string dir = Folder("links");
    ASSERT_EQ(::mkdir((dir + "/real").c_str(), 0755), 0);
    const std::string real = dir + "/real/photo.png";
    WriteFileAtomic(real, Text("old"));
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    // A chain: an absolute link to a relative link into another folder.
    ASSERT_EQ(::symlink("real/photo.png", (dir + "/near").c_str()), 0);
    ASSERT_EQ(::symlink((dir + "/near").c_str(), (dir + "/far").c_str()), 0);
    WriteFileAtomic(dir + "/far", Text("new"));
    EXPECT_EQ(Read(real), "new");
    EXPECT_EQ(ModeOf(real), 0600u);
    struct stat st {};
    ASSERT_EQ(::lstat((dir + "/far").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::lstat((dir + "/near").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Entries(dir + "/real"), std::set<std::string>{"photo.png"});  // written beside the real file
    // A link to nothing makes the file it names.
    ASSERT_EQ(::symlink("made.png", (dir + "/dangling").c_str()), 0);
    WriteFileAtomic(dir + "/dangling", Text("made"));
    EXPECT_EQ(Read(dir + "/made.png"), "made");
    // Links in a circle, a folder and a pipe are refused with a message.
    ASSERT_EQ(::symlink("loop2", (dir + "/loop1").c_str()), 0);
    ASSERT_EQ(::symlink("loop1", (dir + "/loop2").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    for (const char* name : {"/loop1", "/real", "/fifo"}) EXPECT_THROW(WriteFileAtomic(dir + name, Text("x")), FileError) << name;
}

TEST(FileIO, TemporariesLeftByAKilledSaveAreRemovedAtTheNextSave) {
    const std::string dir = Folder("stale");
    const std::string oldTemp = dir + "/.photo.jpg.Ab12Cd.viramo-tmp", older = dir + "/photo.jpg.viramo-tmp";
    const std::string justLeft = dir + "/.card.png.Yy88Yy.viramo-tmp", inProgress = dir + "/.other.png.Zz99Zz.viramo-tmp";
    const std::string mine = dir + "/notes.txt";
    for (const std::string& p : {oldTemp, older, justLeft, inProgress, mine}) Plain(p, "x");
    ASSERT_EQ(::symlink("notes.txt", (dir + "/.link.QQQQQQ.viramo-tmp").c_str()), 0);
    for (const std::string& p : {oldTemp, older, mine, inProgress, dir + "/.link.QQQQQQ.viramo-tmp"}) SetAge(p, 2 * 24 * 3600);
    SetAge(justLeft, 60);  // a minute ago: no day needs to pass
    // A save still writing holds the lock on its temporary; one that was killed holds none.
    const int writing = ::open(inProgress.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writing, 0);
    ASSERT_EQ(::flock(writing, LOCK_EX | LOCK_NB), 0);
    WriteFileAtomic(dir + "/photo.jpg", Text("saved"));
    ::close(writing);
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"photo.jpg", ".other.png.Zz99Zz.viramo-tmp", "notes.txt",
                                                   ".link.QQQQQQ.viramo-tmp"}));
}

TEST(FileIO, ExtendedAttributesOfAReplacedFileAreKept) {
    const std::string dir = Folder("xattr");
    const std::string path = dir + "/photo.jpg";
    WriteFileAtomic(path, Text("first"));
    const char tag[] = "Семья";
    if (::setxattr(path.c_str(), "user.xdg.tags", tag, sizeof tag - 1, 0) != 0)
        GTEST_SKIP() << "this file system keeps no user attributes";
    WriteFileAtomic(path, Text("second"));
    char got[64] = {};
    EXPECT_EQ(::getxattr(path.c_str(), "user.xdg.tags", got, sizeof got), static_cast<ssize_t>(sizeof tag - 1));
    EXPECT_STREQ(got, tag);
    EXPECT_EQ(Read(path), "second");
}

TEST(FileIO, AFullDiskLeavesTheOldFileAndNoTemporary) {
    const std::string dir = Folder("full");
    const std::string path = dir + "/photo.bmp";
    WriteFileAtomic(path, Text("good"));
    SetWriteFaultHook([](int chunk) { return chunk < 1; });
    EXPECT_THROW(WriteFileAtomic(path, Bytes(3 << 20, 1)), FileError);
    SetWriteFaultHook(nullptr);
    EXPECT_EQ(Read(path), "good");
    EXPECT_EQ(Entries(dir), std::set<std::string>{"photo.bmp"});
}

// A file made piece by piece: the pieces in order, whole; a maker that fails
// half-way leaves the old file and no temporary, as a full disk does.
TEST(FileIO, AFileMadePieceByPieceIsWholeOrNotWrittenAtAll) {
    const std::string dir = Folder("pieces");
    const std::string path = dir + "/card.zrt";
    WriteFileAtomic(path, Text("good"));
    Bytes expected;
    WriteFileAtomic(path, [&](const ByteSink& put) {
        for (int i = 0; i < 300; ++i) {  // pieces of every size around the 1 MiB chunks
            const Bytes piece(static_cast<std::size_t>(i) * 7919 + 1, static_cast<std::uint8_t>(i));
            put(piece.data(), piece.size());
            expected.insert(expected.end(), piece.begin(), piece.end());
        }
    });
    EXPECT_EQ(ReadFileBytes(path), expected);
    EXPECT_THROW(WriteFileAtomic(path,
                                 [](const ByteSink& put) {
                                     const Bytes piece(3 << 20, 1);
                                     put(piece.data(), piece.size());
                                     throw std::runtime_error("the picture went away");
                                 }),
                 std::runtime_error);
    EXPECT_EQ(ReadFileBytes(path), expected);
    EXPECT_EQ(Entries(dir), std::set<std::string>{"card.zrt"});
}

TEST(FileIO, SavesRacingToOneFileEachLeaveAWholeFile) {
    const std::string dir = Folder("race");
    const std::string path = dir + "/shared.zrt";
    // Writer w writes versions of its own size, every byte the version's number.
    constexpr int kWriters = 4, kSaves = 30;
    auto sizeOf = [](int version) { return size_t{150000} + static_cast<size_t>(version) * 997; };
    std::atomic<int> failures{0}, writersLeft{kWriters};
    std::atomic<int> reads{0}, torn{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back([&, w] {
            for (int s = 0; s < kSaves; ++s) {
                const int version = w * kSaves + s + 1;
                try {
                    WriteFileAtomic(path, Bytes(sizeOf(version), static_cast<std::uint8_t>(version)));
                } catch (const FileError&) {
                    ++failures;
                }
            }
            --writersLeft;
        });
    threads.emplace_back([&] {
        while (writersLeft > 0) {
            Bytes b;
            try {
                b = ReadFileBytes(path);
            } catch (const FileError&) {
                continue;  // not made yet
            }
            ++reads;
            const int version = b.empty() ? 0 : b[0];
            bool whole = version > 0 && b.size() == sizeOf(version);
            for (size_t i = 0; whole && i < b.size(); ++i) whole = b[i] == version;
            if (!whole) ++torn;
        }
    });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    const Bytes last = ReadFileBytes(path);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.size(), sizeOf(last[0]));
    EXPECT_EQ(Entries(dir), std::set<std::string>{"shared.zrt"});
}
