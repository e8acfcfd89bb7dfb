#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "TestUtil.h"
#include "core/codecs/Ico.h"
#include "core/codecs/Picture.h"
#include "core/codecs/Png.h"
#include "core/document/Files.h"
#include "core/document/Thumbnail.h"
#include "core/util/Errors.h"

using namespace viramo;

TEST(PictureFile, FormatIsChosenByExtensionInAnyCase) {
    EXPECT_EQ(FormatFromExtension("a/photo.JPG"), PictureFormat::Jpeg);
    EXPECT_EQ(FormatFromExtension("photo.jpeg"), PictureFormat::Jpeg);
    EXPECT_EQ(FormatFromExtension("x.Tiff"), PictureFormat::Tiff);
    EXPECT_EQ(FormatFromExtension("card.bmp.png"), PictureFormat::Png);
    EXPECT_EQ(FormatFromExtension("dir.v2/noext"), PictureFormat::Unknown);
}

TEST(PictureFile, EveryWritableFormatSavesAndLoads) {
    const Bitmap32 pic = test::Pattern(20, 10);
    for (const char* ext : {".bmp", ".png", ".jpg", ".gif", ".tif"}) {
        const std::string path = test::TempPath(std::string("all") + ext);
        SavePicture(path, pic);
        Bitmap32 back = LoadPicture(path);
        EXPECT_EQ(back.width(), 20) << ext;
        EXPECT_EQ(back.height(), 10) << ext;
        ::unlink(path.c_str());
    }
}

TEST(PictureFile, ErrorsNameTheFileAndTheirKind) {
    const std::string missing = test::TempPath("does-not-exist.png");
    try {
        LoadPicture(missing);
        FAIL();
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), missing);
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos);
    }
    const std::string emf = test::TempPath("drawing.emf");
    WriteFileAtomic(emf, Bytes(100, 1));
    EXPECT_THROW(LoadPicture(emf), FormatError);
    EXPECT_THROW(LoadPicture(test::TempPath("notes.txt")), FormatError);
    const std::string broken = test::TempPath("broken.png");
    WriteFileAtomic(broken, Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
    try {
        LoadPicture(broken);
        FAIL();
    } catch (const PictureError& e) {
        EXPECT_EQ(e.path(), broken);
    }
    EXPECT_THROW(SavePicture(test::TempPath("x.ico"), test::Pattern(2, 2)), FormatError);
}

TEST(PictureFile, MisnamedFilesAreReadByTheirContent) {
    const std::string path = test::TempPath("really-a-png.jpg");
    WriteFileAtomic(path, EncodePng(test::Pattern(5, 4)));
    EXPECT_TRUE(LoadPicture(path).samePixels(test::Pattern(5, 4)));
}

TEST(PictureFile, AFailedSaveLeavesTheOldFileAsItWas) {
    const std::string path = test::TempPath("keep.bmp");
    SavePicture(path, test::Pattern(4, 4));
    const Bytes before = ReadFileBytes(path);
    // A large picture written in several chunks, the second one failing.
    SetWriteFaultHook([](int chunk) { return chunk < 1; });
    EXPECT_THROW(SavePicture(path, test::Pattern(700, 700)), FileError);
    SetWriteFaultHook(nullptr);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_NE(::access((path + ".viramo-tmp").c_str(), F_OK), 0);  // no scratch file left behind
    // A folder we may not write into.
    const std::string dir = test::TempPath("readonly-dir");
    ::mkdir(dir.c_str(), 0555);
    if (::geteuid() != 0) {  // root may write anywhere
        EXPECT_THROW(SavePicture(dir + "/x.png", test::Pattern(2, 2)), FileError);
    }
    EXPECT_THROW(SavePicture(dir + "/missing/x.png", test::Pattern(2, 2)), FileError);
}

TEST(PictureFile, IconsGiveTheirLargestImageAlsoWhenItIsPng) {
    const Bytes png = EncodePng(test::Pattern(48, 48));
    Bytes ico = {0, 0, 1, 0, 2, 0};
    // Entry 1: a 16 x 16 that is never read (its data is junk); entry 2: the PNG.
    Bytes e1 = {16, 16, 0, 0, 1, 0, 32, 0};
    test::Put32(e1, 8);
    test::Put32(e1, 38);
    Bytes e2 = {48, 48, 0, 0, 1, 0, 32, 0};
    test::Put32(e2, png.size());
    test::Put32(e2, 46);
    ico.insert(ico.end(), e1.begin(), e1.end());
    ico.insert(ico.end(), e2.begin(), e2.end());
    ico.insert(ico.end(), 8, 0xEE);
    ico.insert(ico.end(), png.begin(), png.end());
    Bitmap32 b = DecodeIco(ico);
    EXPECT_TRUE(b.samePixels(test::Pattern(48, 48)));
}

namespace {

// A file of the given length that starts with head; the rest is a hole that
// reads as zeros and takes no disk space.
std::string SparseFile(const std::string& name, const Bytes& head, std::uint64_t length, std::uint64_t tailAt = 0,
                       const Bytes& tail = {}) {
    const std::string path = test::TempPath(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(head.data(), 1, head.size(), f);
    if (!tail.empty()) {
        std::fseek(f, static_cast<long>(tailAt), SEEK_SET);
        std::fwrite(tail.data(), 1, tail.size(), f);
    }
    std::fclose(f);
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(length)), 0);
    return path;
}

void PutBE32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

Bytes PngHead(std::uint32_t w, std::uint32_t h) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    b.resize(33, 0);
    PutBE32(b, 16, w);
    PutBE32(b, 20, h);
    b[24] = 8, b[25] = 2;  // 8-bit RGB
    return b;
}

}  // namespace

TEST(PictureFile, OversizedPicturesAreRefusedFromTheirHeaderAlone) {
    constexpr std::uint64_t kMB = 1 << 20;
    // A BMP of 16385 x 16385 at 24 bits: just over the limit, every pixel byte present (805 MB).
    Bytes bmp = test::MakeBmp(16385, 16385, 24, 0, {}, {});
    // A JPEG whose frame header, after a comment, says 60000 x 60000.
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xFE, 0, 6, 'h', 'i', '!', '!', 0xFF, 0xC0, 0, 17, 8, 0xEA, 0x60, 0xEA, 0x60, 3};
    // A GIF whose logical screen is 65535 x 65535, and one whose first frame reaches past a small screen.
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    Bytes gifFrame = {'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                      0x21, 0xF9, 4, 0, 0, 0, 0, 0,  // a graphic control extension first
                      0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    // A TIFF whose only directory, at the far end of the file, says 40000 x 40000.
    Bytes tiffHead = {'I', 'I', 42, 0};
    const std::uint64_t ifdAt = 300 * kMB;
    for (int i = 0; i < 4; ++i) tiffHead.push_back(static_cast<std::uint8_t>(ifdAt >> (8 * i)));
    Bytes ifd = {2, 0, 0, 1, 4, 0, 1, 0, 0, 0, 0x40, 0x9C, 0, 0, 1, 1, 4, 0, 1, 0, 0, 0, 0x40, 0x9C, 0, 0, 0, 0, 0, 0};
    // An icon whose one image, 100 MB in, is a PNG of 30000 x 30000.
    Bytes ico = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0};
    test::Put32(ico, 10 * kMB);
    test::Put32(ico, 100 * kMB);
    struct Case {
        const char* name;
        Bytes head;
        std::uint64_t length, tailAt;
        Bytes tail;
    } cases[] = {
        {"huge.bmp", bmp, 54 + 49156ull * 16385, 0, {}},
        {"promises-more.bmp", test::MakeBmp(16000, 16000, 24, 0, {}, {}), 10 * kMB, 0, {}},
        {"huge.png", PngHead(20000, 20000), 200 * kMB, 0, {}},
        {"too-short.png", PngHead(16000, 16000), 20000, 0, {}},
        {"huge.jpg", jpeg, 300 * kMB, 0, {}},
        {"huge.gif", gif, 100 * kMB, 0, {}},
        {"huge-frame.gif", gifFrame, 100 * kMB, 0, {}},
        {"huge.tif", tiffHead, ifdAt + ifd.size(), ifdAt, ifd},
        {"huge.ico", ico, 110 * kMB, 100 * kMB, PngHead(30000, 30000)},
        {"too-short.ico", ico, 105 * kMB, 100 * kMB, PngHead(10, 10)},
    };
    for (const auto& c : cases) {
        const std::string path = SparseFile(c.name, c.head, c.length, c.tailAt, c.tail);
        const std::uint64_t before = PictureBytesRead();
        try {
            LoadPicture(path);
            ADD_FAILURE() << c.name << " was read";
        } catch (const PictureError& e) {
            EXPECT_EQ(e.path(), path);
        }
        EXPECT_LE(PictureBytesRead() - before, 128u * 1024u) << c.name;
        ::unlink(path.c_str());
    }
}

TEST(PictureFile, LargerFilesAreReadInPiecesAndWhole) {
    // Larger than the first piece read, so headers beyond it (the TIFF
    // directory, written last) are fetched on their own.
    const Bitmap32 pic = test::Pattern(300, 200);
    for (const char* ext : {".bmp", ".png", ".tif", ".gif"}) {
        const std::string path = test::TempPath(std::string("pieces") + ext);
        SavePicture(path, pic);
        const Bitmap32 back = LoadPicture(path);
        if (std::string(ext) == ".gif") {
            EXPECT_EQ(back.width(), 300);
        } else {
            EXPECT_TRUE(back.samePixels(pic)) << ext;
        }
        EXPECT_EQ(SniffFileFormat(path), FormatFromExtension(path));
        ::unlink(path.c_str());
    }
}

// A device or a pipe named like a picture or a project is refused at once
// by every reader, with a file error that says so, and none of them reads a
// byte of it: a link to /dev/zero would otherwise be read without end, and a
// pipe nobody writes to would keep the reader waiting for ever. Each read runs
// in a child that an alarm ends, so a reader that waits fails the test
// instead of hanging it.
TEST(PictureFile, DevicesAndPipesUnderAPictureNameAreRefusedUnread) {
    const std::string dir = test::TempPath("devices-" + std::to_string(::getpid()));
    ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> readers = {
        {"ReadDocumentFile", [](const std::string& p) { ReadDocumentFile(p); }},
        {"MakeThumbnail", [](const std::string& p) { MakeThumbnail(p, 64); }},
        {"SniffFileFormat", [](const std::string& p) { SniffFileFormat(p); }},
        {"ReadFileBytes", [](const std::string& p) { ReadFileBytes(p); }},
    };
    for (const char* ext : {".jpg", ".png", ".heic", ".zrt"}) {
        const std::string zero = dir + "/zero" + ext, fifo = dir + "/fifo" + ext;
        ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        for (const std::string& path : {zero, fifo})
            for (const auto& [name, read] : readers) {
                const pid_t pid = ::fork();
                if (pid == 0) {
                    ::alarm(10);
                    int code = 1;
                    try {
                        read(path);
                    } catch (const FileError& e) {
                        code = e.code() == EINVAL && e.path() == path ? 0 : 2;
                    } catch (...) {
                        code = 3;
                    }
                    _exit(code);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(pid, &status, 0), pid);
                EXPECT_TRUE(WIFEXITED(status)) << name << " " << path << " did not end by itself";
                EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0)
                    << name << " " << path << ": 1 read it, 2 another file error, 3 another error";
            }
    }
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}
