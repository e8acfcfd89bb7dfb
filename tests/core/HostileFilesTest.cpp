// The regression corpus in tests/data/hostile: every file, read the way the
// program reads it, ends in a typed error or in its contents, and none makes a
// large allocation. Projects named "project-ok-*" must read; "project-bad-*"
// and pictures named "picture-bad-*" must be refused. Settings files never fail; a few must give stated values.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "core/codecs/Picture.h"
#include "core/document/Locations.h"
#include "core/document/ProjectFile.h"
#include "core/document/Settings.h"
#include "core/document/Thumbnail.h"
#include "core/util/Errors.h"

#ifndef VIRAMO_TEST_DATA_DIR
#error "VIRAMO_TEST_DATA_DIR names the folder of the test data"
#endif

using namespace viramo;

namespace {

const std::string kCorpus = std::string(VIRAMO_TEST_DATA_DIR) + "/hostile";
// Far below what the large-claim files declare, far above what the good ones need.
constexpr std::uint64_t kMemoryLimit = std::uint64_t{256} << 20;
constexpr long kMostGrowthKb = 256 * 1024;

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> names;
    DIR* d = ::opendir(kCorpus.c_str());
    while (const dirent* e = d ? ::readdir(d) : nullptr) {
        const std::string n = e->d_name;
        if (n != "." && n != ".." && n != "README.md") names.push_back(n);
    }
    if (d) ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

long PeakKb() {
    rusage r {};
    ::getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

// The outcome of reading a project both from its file and from its bytes:
// "ok", or the cause of the typed error.
std::string ReadProject(const std::string& path) {
    std::string fromFile = "ok", fromBytes = "ok";
    try {
        ReadProjectFile(path);
    } catch (const PictureError& e) {
        fromFile = e.cause();
    } catch (const FileError& e) {
        fromFile = e.cause();
    }
    try {
        DecodeProject(ReadFileBytes(path));
    } catch (const PictureError& e) {
        fromBytes = e.cause();
    }
    EXPECT_EQ(fromFile, fromBytes) << path;
    // The thumbnailer reads the pictures its own way, under the same bounds:
    // it refuses what the reader refuses, and takes what it takes.
    std::string thumbnail = "ok";
    try {
        MakeThumbnail(path, 96);
    } catch (const PictureError& e) {
        thumbnail = e.cause();
    }
    EXPECT_EQ(thumbnail == "ok", fromFile == "ok") << path << ": " << thumbnail;
    return fromFile;
}

// A settings file put where the program looks for it, read as the window reads it.
struct SettingsRead {
    ViewSettings view;
    FormSettings form;
    Rect window;
    std::vector<std::string> recent;
};

SettingsRead ReadAsSettings(const std::string& corpusName, const std::string& realName, const std::string& folder) {
    WriteFileAtomic(folder + "/" + realName, ReadFileBytes(kCorpus + "/" + corpusName));
    SettingsRead s;
    if (realName == "View.atp") s.view = ParseViewSettings(ReadSettingsFile(realName));
    if (realName == "CForm.atp") {
        const std::string text = ReadSettingsFile(realName);
        s.form = ParseFormSettings(Bytes(text.begin(), text.end()));
        s.window = PlaceWindow(s.form, {Rect{0, 0, 1280, 1024}});
    }
    if (realName == "Dirs.lst") {
        RecentList r;
        r.loadFileText(ReadSettingsFile(realName));
        s.recent = r.captions();
    }
    ::unlink((folder + "/" + realName).c_str());
    return s;
}

}  // namespace

TEST(HostileFiles, EachEndsInATypedErrorOrItsContentsWithoutLargeAllocations) {
    const std::vector<std::string> files = CorpusFiles();
    ASSERT_GE(files.size(), 20u) << kCorpus;
    const std::string folder = test::TempPath("hostile-" + std::to_string(::getpid()));
    ASSERT_EQ(std::system(("rm -rf " + folder + " && mkdir -p " + folder + "/config").c_str()), 0);
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    SetProgramFolder(folder);
    SetProjectMemoryLimit(kMemoryLimit);

    // What some settings files must give.
    const std::map<std::string, std::string> expected = {
        {"view-70k-newlines.atp", "defaults"},        // over the size limit
        {"view-60k-newlines.atp", "chess"},
        {"dirs-70k-newlines.lst", "Пусто"},           // over the size limit
        {"dirs-60k-newlines.lst", "/found/late.jpg"},  // blank lines are skipped
        {"dirs-old-code-page.lst", "/home/Фото.jpg"},
    };
    int projects = 0, pictures = 0, settings = 0;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const long before = PeakKb();
        if (StartsWith(name, "project-")) {
            ++projects;
            const std::string outcome = ReadProject(kCorpus + "/" + name);
            if (StartsWith(name, "project-ok-")) {
                EXPECT_EQ(outcome, "ok");
            } else {
                EXPECT_NE(outcome, "ok");
            }
        } else if (StartsWith(name, "picture-bad-")) {
            ++pictures;
            EXPECT_THROW(LoadPicture(kCorpus + "/" + name), PictureError);
        } else {
            ++settings;
            const std::string realName = StartsWith(name, "view-")    ? "View.atp"
                                         : StartsWith(name, "cform-") ? "CForm.atp"
                                         : StartsWith(name, "dirs-")  ? "Dirs.lst"
                                                                      : "";
            ASSERT_FALSE(realName.empty()) << "a corpus file of no known kind";
            const SettingsRead s = ReadAsSettings(name, realName, folder);
            if (realName == "CForm.atp") {
                EXPECT_GE(s.window.left, 0);
                EXPECT_GE(s.window.top, kTitleBarHeight);
                EXPECT_LE(s.window.right, 1280);
                EXPECT_LE(s.window.bottom, 1024);
            }
            if (realName == "Dirs.lst") {
                EXPECT_GE(s.recent.size(), 1u);
                EXPECT_LE(s.recent.size(), 5u);
            }
            if (auto it = expected.find(name); it != expected.end()) {
                const std::string got = realName == "View.atp" ? (s.view.chess ? "chess" : "defaults") : s.recent.at(0);
                EXPECT_EQ(got, it->second);
            }
        }
        // The peak only grows when this file took more than any test before it.
        EXPECT_LT(PeakKb() - before, kMostGrowthKb) << "kB more at the peak";
    }
    EXPECT_GT(projects, 0);
    EXPECT_GT(pictures, 0);
    EXPECT_GT(settings, 0);
    SetProjectMemoryLimit(0);
    SetProgramFolder("");
    ::unsetenv("XDG_CONFIG_HOME");
}
