// Unsaved work against crashes: what a killed writer leaves is cleared at the
// next start, never what a running editor owns; the folder is the program's
// own and nothing in it is followed. A crash is simulated by leaving files as
// a killed writer would, or by killing a child that writes; a running editor
// by holding its lock here or in a child.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "CompositionFixtures.h"
#include "TestUtil.h"
#include "core/document/ProjectFile.h"
#include "core/document/Recovery.h"
#include "core/util/Errors.h"
#include "core/util/FileIO.h"

using namespace viramo;
namespace fs = std::filesystem;

namespace {

// A recovery folder of this test's own, made as the program makes it.
std::string FreshRecoveryFolder() {
    const std::string state = test::FreshFolder("_state");
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    const std::string folder = RecoveryFolder();
    EXPECT_EQ(folder, state + "/fotoviramo");
    return folder;
}

DocumentSnapshot Snapshot(int w = 64, int h = 48) {
    Document doc;
    doc.setCanvas(test::Pattern(w, h));
    doc.AddPhotograph(test::Pattern(w / 2, h / 2), 4, 4);
    return doc.TakeSnapshot();
}

void Touch(const std::string& path, const std::string& text = "x") { test::WriteText(path, text); }

// Makes a file look as if it were written a minute ago.
void Age(const std::string& path) {
    const timespec times[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

// An editor that writes one recovery and then runs until it is killed: its
// lock is held by another process, as another editor's would be.
pid_t RunningEditor(const std::string& folder, std::string& id) {
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        EditorLock lock(folder);
        const std::string doc = lock.NewDocumentId();
        WriteRecovery(folder, doc, Snapshot(), "other.zrt", "");
        (void)!::write(pipeFds[1], doc.data(), doc.size());
        ::close(pipeFds[1]);
        for (;;) ::pause();
    }
    ::close(pipeFds[1]);
    char buf[256];
    const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    ::close(pipeFds[0]);
    id.assign(buf, n > 0 ? static_cast<size_t>(n) : 0);
    return pid;
}

void Kill(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace

TEST(Recovery, AWholeRecoveryComesBackWithItsNameAndPathAsWritten) {
    const std::string folder = FreshRecoveryFolder();
    const std::string name = " два\nслова=#1 \\ ", path = "/home/u/<b>x</b>/card.zrt";
    {
        EditorLock editor(folder);
        WriteRecovery(folder, editor.NewDocumentId(), Snapshot(), name, path);
        EXPECT_TRUE(FindRecoveries(folder).empty()) << "offered while its editor runs";
    }
    const std::vector<RecoveryEntry> found = FindRecoveries(folder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, name);
    EXPECT_EQ(found[0].originalPath, path);
    EXPECT_FALSE(found[0].thumbnail.empty());
    EXPECT_NO_THROW(ReadProjectFile(found[0].project));
    // A description a later version wrote, with keys this one does not know, still reads.
    test::WriteText(folder + "/" + found[0].id + ".info",
                    "template=Classic/01.jpg\nname=later\nfrom-photograph=1\npath=\ntime=5\n# a comment\n");
    ASSERT_EQ(FindRecoveries(folder).size(), 1u);
    EXPECT_EQ(FindRecoveries(folder)[0].name, "later");
}

// What a killed writer leaves, left by an editor that no longer runs and by one
// that runs: only the first is cleared.
TEST(Recovery, LeftoversOfKilledWritersGoAtTheNextStartButNeverThoseOfARunningEditor) {
    const std::string folder = FreshRecoveryFolder();
    Document small;
    small.setCanvas(test::Pattern(8, 8));
    const Bytes project = EncodeProject(small);
    auto leave = [&](const std::string& id) {
        WriteFileAtomic(folder + "/" + id + "-1.zrt", project);     // a project without its description
        Touch(folder + "/" + id + "-2.info", "name=x\n");           // a description without its project
        Touch(folder + "/" + id + "-3.png");                        // a thumbnail alone
        WriteRecovery(folder, id + "-4", Snapshot(), "whole", "");  // and one whole recovery
        Touch(folder + "/." + id + "-5.zrt.AbCdEf.viramo-tmp");     // a temporary of an unfinished write
        Age(folder + "/." + id + "-5.zrt.AbCdEf.viramo-tmp");
    };
    std::string dead;
    {
        EditorLock gone(folder);
        dead = gone.id();
    }
    leave(dead);
    // A lock file a killed editor left (nothing holds it).
    const std::string killedLock = folder + "/editor-1-killed.lock";
    Touch(killedLock);
    EditorLock running(folder);
    leave(running.id());
    // A temporary that a save of this process is writing right now.
    const std::string busyTemporary = folder + "/.somebody.zrt.Zz9Zz9.viramo-tmp";
    Touch(busyTemporary);
    Age(busyTemporary);
    const int busy = ::open(busyTemporary.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(busy, LOCK_EX | LOCK_NB), 0);

    ClearRecoveryLeftovers(folder);
    ::close(busy);
    // A temporary is told by its lock alone, whoever's name it carries: the running editor's
    // unfinished write that nothing holds any more goes too.
    const std::set<std::string> expected = {
        dead + "-4.info",         dead + "-4.zrt",         dead + "-4.png",  // whole: offered, not cleared
        running.id() + ".lock",   running.id() + "-1.zrt", running.id() + "-2.info", running.id() + "-3.png",
        running.id() + "-4.info", running.id() + "-4.zrt", running.id() + "-4.png",  ".somebody.zrt.Zz9Zz9.viramo-tmp"};
    EXPECT_EQ(Names(folder), expected);
    const std::vector<RecoveryEntry> offered = FindRecoveries(folder);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].id, dead + "-4");
}

// Another process holds an editor's lock: its recovery is neither offered nor
// pruned nor cleared; once that process is killed, it is offered.
TEST(Recovery, AnEditorInAnotherProcessKeepsItsRecoveryUntilItIsKilled) {
    const std::string folder = FreshRecoveryFolder();
    std::string other;
    const pid_t pid = RunningEditor(folder, other);
    ASSERT_FALSE(other.empty());
    // Four editors at once: three here and the child, each with a recovery.
    std::vector<std::unique_ptr<EditorLock>> here;
    for (int i = 0; i < 3; ++i) {
        here.push_back(std::make_unique<EditorLock>(folder));
        WriteRecovery(folder, here.back()->NewDocumentId(), Snapshot(), "mine", "");
    }
    ClearRecoveryLeftovers(folder);
    EXPECT_TRUE(fs::exists(folder + "/" + other + ".zrt")) << "a running editor's recovery was removed to keep three";
    EXPECT_TRUE(FindRecoveries(folder).empty());
    EXPECT_EQ(EditorLock::TakeOver(folder, other.substr(0, other.rfind('-'))), nullptr);
    Kill(pid);
    const std::vector<RecoveryEntry> offered = FindRecoveries(folder);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].id, other);
    // Taken over while it is restored: no other editor offers it meanwhile.
    {
        const std::unique_ptr<EditorLock> claim = EditorLock::TakeOver(folder, offered[0].editor);
        ASSERT_NE(claim, nullptr);
        EXPECT_TRUE(FindRecoveries(folder).empty());
        EXPECT_EQ(EditorLock::TakeOver(folder, offered[0].editor), nullptr);
    }
    EXPECT_EQ(FindRecoveries(folder).size(), 1u);
    // The three editors here end; past the last three, the oldest of those that
    // no longer run go.
    here.clear();
    EditorLock last(folder);
    WriteRecovery(folder, last.NewDocumentId(), Snapshot(), "newest", "");
    int whole = 0;
    for (const std::string& n : Names(folder)) whole += fs::path(n).extension() == ".info";
    EXPECT_EQ(whole, 3);
    EXPECT_TRUE(fs::exists(folder + "/" + last.id() + "-1.zrt"));
}

// A writer killed at any moment, over and over: the next start leaves only whole
// recoveries, each of which reads.
TEST(Recovery, KilledWhileWritingLeavesNothingHalfMadeAfterTheNextStart) {
    const std::string folder = FreshRecoveryFolder();
    std::mt19937 random(7);
    for (int kill = 0; kill < 20; ++kill) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // One document, written again and again as autosaves do.
            EditorLock lock(folder);
            const DocumentSnapshot snapshot = Snapshot(900, 700);
            const std::string id = lock.NewDocumentId();
            for (;;) WriteRecovery(folder, id, snapshot, "loop", "");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 60));
        Kill(pid);
        // The next start comes later: what was being written is no longer fresh.
        for (const std::string& n : Names(folder)) Age(folder + "/" + n);
        ClearRecoveryLeftovers(folder);
        for (const std::string& n : Names(folder)) {
            SCOPED_TRACE(n);
            const std::string ext = fs::path(n).extension().string();
            ASSERT_TRUE(ext == ".info" || ext == ".zrt" || ext == ".png") << "left after kill " << kill;
            const std::string id = n.substr(0, n.size() - ext.size());
            EXPECT_TRUE(fs::exists(folder + "/" + id + ".info") && fs::exists(folder + "/" + id + ".zrt"));
        }
        for (const RecoveryEntry& e : FindRecoveries(folder)) EXPECT_NO_THROW(ReadProjectFile(e.project)) << e.id;
    }
    // The next autosave that completes keeps the newest three.
    EditorLock next(folder);
    WriteRecovery(folder, next.NewDocumentId(), Snapshot(), "next", "");
    EXPECT_LE(FindRecoveries(folder).size(), 2u);
}

// A link planted in the folder under the next recovery's name is never written through.
TEST(Recovery, ALinkPlantedUnderTheNextRecoverysNameIsNotFollowed) {
    const std::string folder = FreshRecoveryFolder();
    const std::string outside = test::FreshFolder("_outside");
    EditorLock editor(folder);
    for (const char* piece : {".info", ".zrt", ".png"}) {
        SCOPED_TRACE(piece);
        const std::string target = outside + "/photo" + piece, id = editor.NewDocumentId();
        Touch(target, "the user's own");
        fs::create_symlink(target, folder + "/" + id + piece);
        try {
            WriteRecovery(folder, id, Snapshot(), "doc", "");
            ADD_FAILURE() << "written";
        } catch (const FileError& e) {
            EXPECT_EQ(e.code(), ELOOP);
        }
        const Bytes kept = ReadFileBytes(target);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "the user's own");
        EXPECT_TRUE(fs::is_symlink(folder + "/" + id + piece));
        RemoveRecovery(folder, id);
        EXPECT_TRUE(fs::exists(target));
    }
    // A description or project that is a link is neither offered nor followed when cleared.
    const std::string target = outside + "/photo.jpg";
    Touch(target, "the user's own");
    fs::create_symlink(target, folder + "/editor-1-gone-1.zrt");
    Touch(folder + "/editor-1-gone-1.info", "name=planted\n");
    EXPECT_TRUE(FindRecoveries(folder).empty());
    ClearRecoveryLeftovers(folder);
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/editor-1-gone-1.zrt")));
    EXPECT_TRUE(fs::exists(target));
}

TEST(Recovery, OnlyAFolderOfTheUsersOwnClosedToOthersIsUsed) {
    const std::string state = test::FreshFolder("_state");
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    const std::string folder = state + "/fotoviramo";
    struct Case {
        const char* what;
        std::function<bool()> make;  // false: the case cannot be set up here
        RecoveryFolderProblem problem;
        mode_t mode;  // the folder's permissions afterwards (0: not checked)
    };
    const Case cases[] = {
        {"missing: made private", [] { return true; }, RecoveryFolderProblem::None, 0700},
        {"readable by others: closed to them", [&] { return ::mkdir(folder.c_str(), 0755) == 0; },
         RecoveryFolderProblem::None, 0700},
        {"writable by the group",
         [&] { return ::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), 0770) == 0; },
         RecoveryFolderProblem::OpenToOthers, 0770},
        {"writable by anyone",
         [&] { return ::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), 01777) == 0; },
         RecoveryFolderProblem::OpenToOthers, 01777},
        {"a link to a folder",
         [&] {
             return ::mkdir((state + "/elsewhere").c_str(), 0700) == 0 &&
                    ::symlink((state + "/elsewhere").c_str(), folder.c_str()) == 0;
         },
         RecoveryFolderProblem::NotAFolder, 0},
        {"a file", [&] { return ::close(::open(folder.c_str(), O_CREAT | O_WRONLY, 0600)) == 0; },
         RecoveryFolderProblem::NotAFolder, 0},
        {"another user's",
         [&] { return ::mkdir(folder.c_str(), 0700) == 0 && ::chown(folder.c_str(), 65534, 65534) == 0; },
         RecoveryFolderProblem::NotOwn, 0700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(state);
        fs::create_directories(state);
        if (!c.make()) continue;  // another user's folder needs the right to give one away
        const RecoveryPlace place = OpenRecoveryFolder();
        EXPECT_EQ(place.problem, c.problem);
        EXPECT_EQ(place.path, folder);
        EXPECT_EQ(place.folder.empty(), c.problem != RecoveryFolderProblem::None);
        struct stat st {};
        if (c.mode) {
            ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.mode);
        }
    }
}
