/*
 * Tests how the program stores its settings and places its window. It covers the view background
 * text, the 24-byte window record, the recent-file list, text written in the old single-byte
 * Cyrillic code page, and which folder a settings file is read from or written to. Several tests
 * change process-wide state, namely XDG_CONFIG_HOME, HOME and the folder set by SetProgramFolder.
 * Each restores that state at its end so that later tests start from the defaults.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "TestUtil.h"
#include "core/document/Locations.h"
#include "core/document/Settings.h"
#include "core/document/TextCodec.h"

using namespace viramo;

// A background is either the word CHESS, in capitals, or a colour written as "$" and hex or by
// name. Anything else, including lower-case "chess", gives plain gray. A colour that has a name is
// written back by name, so 0xFF reads from hex and comes out as clRed.
TEST(Settings, EditorBackground) {
    ViewSettings chess = ParseViewSettings("CHESS");
    EXPECT_TRUE(chess.chess);
    EXPECT_EQ(chess.color, clGray);
    EXPECT_EQ(FormatViewSettings(chess), "CHESS");
    ViewSettings red = ParseViewSettings("$000000FF\r\n");
    EXPECT_FALSE(red.chess);
    EXPECT_EQ(red.color, 0xFF);
    EXPECT_EQ(FormatViewSettings(red), "clRed");
    for (const char* junk : {"", "chess", "not a colour", "\xFF\xFE"}) {
        ViewSettings v = ParseViewSettings(junk);
        EXPECT_FALSE(v.chess) << junk;
        EXPECT_EQ(v.color, clGray) << junk;
    }
}

// The record is a state byte, three reserved bytes, then little-endian 32-bit fields, so left = -5
// is 0xFFFFFFFB, with 0xFB at byte 4 and 0xFF at byte 7. The side flag sits at byte 20. A record
// shorter than 24 bytes is invalid.
TEST(Settings, WindowPlacementRecord) {
    FormSettings f;
    f.state = 2;
    f.reserved = {7, 8, 9};
    f.left = -5;
    f.top = 10;
    f.width = 1000;
    f.height = 700;
    f.side = 1;
    Bytes b = FormatFormSettings(f);
    ASSERT_EQ(b.size(), 24u);
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[1], 7);
    EXPECT_EQ(b[4], 0xFB);
    EXPECT_EQ(b[7], 0xFF);
    EXPECT_EQ(b[20], 1);
    FormSettings back = ParseFormSettings(b);
    EXPECT_TRUE(back.valid);
    EXPECT_EQ(back.state, 2);
    EXPECT_EQ(back.left, -5);
    EXPECT_EQ(back.reserved, f.reserved);
    EXPECT_TRUE(back.sideLeft());
    back.side = 7;  // anything but 1 is the right side, written as 2
    EXPECT_EQ(FormatFormSettings(back)[20], 2);
    EXPECT_FALSE(ParseFormSettings(Bytes(23, 0)).valid);
}

// A list starting with "Clear" is a first start: it shows one "Пусто" caption, four "Пусто" start
// labels, and saves as that single word. Adding keeps the five newest paths, newest first, with
// the newest marked. Names compare case-sensitively, and the start labels show only file names.
TEST(Settings, RecentListFirstStartAndTheFiveNewest) {
    RecentList r;
    r.load({"Clear"});
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(r.captions(), std::vector<std::string>{"Пусто"});
    EXPECT_EQ(r.startLabels(), (std::array<std::string, 4>{"Пусто", "Пусто", "Пусто", "Пусто"}));
    EXPECT_EQ(r.fileText(), "Пусто\r\n");
    RecentList again;
    again.load(DecodeTextLines(r.fileText()));  // "Пусто" reads back as the same empty state
    EXPECT_EQ(again.captions(), r.captions());
    for (int i = 1; i <= 6; ++i) {
        const std::string p = "/photos/p" + std::to_string(i) + ".jpg";
        ASSERT_TRUE(r.IsNewRecentFile(p));
        r.AddRecentFile(p);
    }
    EXPECT_EQ(r.captions(), (std::vector<std::string>{"/photos/p6.jpg", "/photos/p5.jpg", "/photos/p4.jpg",
                                                      "/photos/p3.jpg", "/photos/p2.jpg"}));
    EXPECT_EQ(r.marked(), 0);
    EXPECT_FALSE(r.IsNewRecentFile("/photos/p4.jpg"));
    EXPECT_TRUE(r.IsNewRecentFile("/photos/P4.jpg"));  // case matters
    EXPECT_EQ(r.startLabels()[3], "p3.jpg");
    RecentList loaded;
    // Empty lines are skipped and only the first five entries are kept, so "3" to "6" past the
    // limit leave five captions.
    loaded.load({"/a b/one.png", "", "/two.zrt", "3", "4", "5", "6"});
    EXPECT_EQ(loaded.captions().size(), 5u);
    EXPECT_EQ(loaded.captions()[1], "/two.zrt");
    EXPECT_EQ(loaded.startLabels()[0], "one.png");
}

// DecodeTextLines keeps valid UTF-8 as it is and reads anything else as the Cyrillic code page. It
// splits on line ends, so a trailing CRLF leaves no empty last line.
TEST(Settings, OldSingleByteTextIsReadAsCyrillic) {
    // "Фото" in the Cyrillic code page, then a UTF-8 line as written now.
    EXPECT_EQ(DecodeTextLines("/home/\xD4\xEE\xF2\xEE.jpg\r\n"), std::vector<std::string>{"/home/Фото.jpg"});
    EXPECT_EQ(DecodeTextLines("/home/Фото.jpg\r\n/x\r\n"), (std::vector<std::string>{"/home/Фото.jpg", "/x"}));
    EXPECT_EQ(Cp1251ToUtf8("\xA8\xB8"), "Ёё");
}

// WriteSettingsFile returns the path it actually wrote. It prefers the program folder and falls
// back to a subfolder of XDG_CONFIG_HOME when the program folder cannot hold files.
// ReadSettingsFile then finds the file in the same place.
TEST(Settings, FilesGoToTheUserFolderWhenTheProgramFolderIsNotWritable) {
    const std::string base = test::TempPath("settings-" + std::to_string(::getpid()));
    const std::string program = base + "/program", user = base + "/config";
    ASSERT_EQ(std::system(("mkdir -p " + program + " " + user).c_str()), 0);
    ::setenv("XDG_CONFIG_HOME", user.c_str(), 1);
    SetProgramFolder(program);
    EXPECT_EQ(ReadSettingsFile("View.atp"), "");  // missing: empty, no error
    EXPECT_EQ(WriteSettingsFile("View.atp", Bytes{'C', 'H', 'E', 'S', 'S'}), program + "/View.atp");
    EXPECT_EQ(ReadSettingsFile("View.atp"), "CHESS");
    // A program folder that cannot hold files (a path through a plain file).
    SetProgramFolder(program + "/View.atp");
    EXPECT_EQ(WriteSettingsFile("Dirs.lst", Bytes{'x'}), user + "/fotoviramo/Dirs.lst");
    EXPECT_EQ(ReadSettingsFile("Dirs.lst"), "x");
    // Clearing the program folder and the variable keeps later tests from inheriting this layout.
    SetProgramFolder("");
    ::unsetenv("XDG_CONFIG_HOME");
}

// Parsers read only the lines they use, so a million blank lines after CHESS change nothing, but
// the same lines placed before it push CHESS out of reach. loadFileText must give the same list as
// decoding every line first, whether the text has a byte-order mark, bare CR, bare LF or no line
// end.
TEST(Settings, OnlyTheLinesInUseAreParsed) {
    const std::string manyLines(1'000'000, '\n');
    EXPECT_TRUE(ParseViewSettings("CHESS\r\n" + manyLines + "junk").chess);
    EXPECT_FALSE(ParseViewSettings(manyLines + "CHESS").chess);
    EXPECT_EQ(ParseViewSettings("clRed\n" + manyLines).color, 0xFF);
    RecentList r;
    r.loadFileText(manyLines);
    EXPECT_TRUE(r.empty());
    // The same list as decoding every line, for files of every shape.
    for (const std::string& text :
         {std::string(""), std::string("Clear\r\n/a.jpg\r\n"), std::string("\r\n\r\n/a.jpg\r\n\r\n/b.jpg"),
          std::string("\xEF\xBB\xBF\r\n/bom.png\r\n"), std::string("/1\n/2\n/3\n\n/4\r\n/5\n/6\n/7\n"),
          std::string("/home/\xD4\xEE\xF2\xEE.jpg\r\n/x.zrt\r\n"), std::string("\r\r\n/y\r"), std::string("/a\n") + manyLines,
          std::string("no line end")}) {
        RecentList all, needed;
        all.load(DecodeTextLines(text));
        needed.loadFileText(text);
        EXPECT_EQ(needed.captions(), all.captions()) << text.substr(0, 40);
    }
}

TEST(Settings, AnOversizedOrStrangeSettingsFileReadsAsTheDefaults) {
    const std::string base = test::TempPath("settings-size-" + std::to_string(::getpid()));
    ASSERT_EQ(std::system(("rm -rf " + base + " && mkdir -p " + base + "/config").c_str()), 0);
    ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    SetProgramFolder(base);
    // "CHESS\r\n" is 7 bytes, so the file is exactly kMaxSettingsFileBytes long and is read whole;
    // one byte more makes the read return empty, and the defaults apply.
    const std::string atLimit = "CHESS\r\n" + std::string(kMaxSettingsFileBytes - 7, '\n');
    WriteFileAtomic(base + "/View.atp", Bytes(atLimit.begin(), atLimit.end()));
    EXPECT_EQ(ReadSettingsFile("View.atp").size(), kMaxSettingsFileBytes);
    const std::string over = atLimit + "\n";
    WriteFileAtomic(base + "/View.atp", Bytes(over.begin(), over.end()));
    EXPECT_EQ(ReadSettingsFile("View.atp"), "");
    EXPECT_FALSE(ParseViewSettings(ReadSettingsFile("View.atp")).chess);
    // A pipe in its place gives the defaults at once instead of waiting for a writer.
    ASSERT_EQ(::mkfifo((base + "/Dirs.lst").c_str(), 0600), 0);
    EXPECT_EQ(ReadSettingsFile("Dirs.lst"), "");
    SetProgramFolder("");
    ::unsetenv("XDG_CONFIG_HOME");
}

// PlaceWindow turns a saved position and size into a rectangle on the known screens. A window off
// the right edge is moved so that its right edge meets the screen's: 1920 - 800 = 1120. The top is
// held at 30 or more so the title bar stays reachable, and a window below the screen is raised to
// end at the bottom, 1050. Sizes too large are cut to the screen, a negative size becomes 100 by
// 100 at the saved place, and extreme INT32 values must not overflow.
TEST(Settings, AWindowIsAlwaysPlacedOnAScreenWithItsTitleBarReachable) {
    const Rect one{0, 0, 1920, 1050};
    const std::vector<Rect> single{one}, two{one, Rect{1920, 0, 3200, 1024}};
    auto saved = [](std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
        FormSettings f;
        f.left = left;
        f.top = top;
        f.width = width;
        f.height = height;
        f.valid = true;
        return f;
    };
    const std::int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    struct Case {
        const char* name;
        FormSettings f;
        std::vector<Rect> screens;
        Rect expected;
    } cases[] = {
        {"on screen: kept", saved(100, 80, 800, 600), single, {100, 80, 900, 680}},
        {"across two screens: kept", saved(1500, 200, 800, 600), two, {1500, 200, 2300, 800}},
        {"on the second screen: kept", saved(2000, 100, 900, 700), two, {2000, 100, 2900, 800}},
        {"partly off the right: grip left on screen", saved(1800, 100, 800, 600), single, {1800, 100, 2600, 700}},
        {"off the right of the only screen", saved(3000, 100, 800, 600), single, {1120, 100, 1920, 700}},
        {"second screen gone", saved(2000, 100, 900, 700), single, {1020, 100, 1920, 800}},
        {"title bar above the screen", saved(100, 5, 800, 600), single, {100, 30, 900, 630}},
        {"only the title bar on screen: kept", saved(100, 1040, 800, 600), single, {100, 1040, 900, 1640}},
        {"below the screen", saved(100, 1060, 800, 600), single, {100, 450, 900, 1050}},
        {"smallest left and top", saved(kMin, kMin, 800, 600), single, {0, 30, 800, 630}},
        {"largest left and top", saved(kMax, kMax, 800, 600), single, {1120, 450, 1920, 1050}},
        {"largest size", saved(kMax, 0, kMax, kMax), single, {0, 30, 1920, 1050}},
        {"largest size from the smallest place", saved(kMin, kMin, kMax, kMax), single, {0, 30, 1920, 1050}},
        {"negative size", saved(50, 50, kMin, -5), single, {50, 50, 150, 150}},
        {"no screens known", saved(kMin, 10, 900, 900), {}, {0, 30, 800, 600}},
    };
    for (const Case& c : cases) {
        const Rect r = PlaceWindow(c.f, c.screens);
        EXPECT_EQ(r, c.expected) << c.name << ": got " << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    }
}

// RunsInstalled is true when the program folder has no Mixes folder beside it but share holds the
// content. Settings then go only to the user folder. ContentPath prefers the share copy of a file
// that exists there and otherwise points beside the program.
TEST(Settings, AnInstalledProgramKeepsItsSettingsInTheUserFolderOnly) {
    // bin/ beside share/fotoviramo with the content, as an installation lays it out.
    const std::string base = test::TempPath("installed-" + std::to_string(::getpid()));
    const std::string program = base + "/bin", user = base + "/config";
    ASSERT_EQ(std::system(("mkdir -p " + program + " " + user + " " + base + "/share/fotoviramo/Mixes " + base +
                           "/share/fotoviramo/Patterns && touch " + base + "/share/fotoviramo/Patterns/pat1.bmp")
                              .c_str()),
              0);
    ::setenv("XDG_CONFIG_HOME", user.c_str(), 1);
    SetProgramFolder(program);
    EXPECT_TRUE(RunsInstalled());
    EXPECT_EQ(WriteSettingsFile("View.atp", Bytes{'C', 'H', 'E', 'S', 'S'}), user + "/fotoviramo/View.atp");
    EXPECT_EQ(ReadSettingsFile("View.atp"), "CHESS");
    EXPECT_EQ(::access((program + "/View.atp").c_str(), F_OK), -1);
    EXPECT_EQ(ContentPath("Patterns/pat1.bmp"), program + "/../share/fotoviramo/Patterns/pat1.bmp");
    EXPECT_EQ(ContentPath("Patterns/pat2.bmp"), program + "/Patterns/pat2.bmp");  // missing: beside the program
    // Content beside the program (a build folder) wins and the folder is written again.
    ASSERT_EQ(std::system(("mkdir -p " + program + "/Mixes").c_str()), 0);
    EXPECT_FALSE(RunsInstalled());
    EXPECT_EQ(WriteSettingsFile("View.atp", Bytes{'x'}), program + "/View.atp");
    SetProgramFolder("");
    ::unsetenv("XDG_CONFIG_HOME");
}

// UserHome ignores an empty or relative HOME and takes the home from the password database
// instead. The config and data folders lie under that home and never under /tmp, and they are
// empty when no home is known. Saved clears the variables on construction and its destructor puts
// them back when the test ends, even after a failed check.
TEST(Settings, WithoutHomeTheHomeOfThePasswordDatabaseIsUsedAndNeverTmp) {
    // The variables as they were, put back at the end.
    struct Saved {
        std::vector<std::pair<std::string, std::optional<std::string>>> vars;
        Saved() {
            for (const char* v : {"HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
                const char* value = std::getenv(v);
                vars.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
                ::unsetenv(v);
            }
        }
        ~Saved() {
            for (const auto& [name, value] : vars)
                if (value) ::setenv(name.c_str(), value->c_str(), 1);
                else ::unsetenv(name.c_str());
        }
    } saved;
    // Read while HOME is unset, so this is the database's answer that every later call must match.
    const std::string fromDatabase = UserHome();
    for (const char* relative : {"", "relative/home"}) {
        SCOPED_TRACE(relative);
        ::setenv("HOME", relative, 1);
        EXPECT_EQ(UserHome(), fromDatabase);
    }
    EXPECT_TRUE(fromDatabase.empty() || fromDatabase[0] == '/');
    for (const std::string& f : {UserConfigFolder(), UserDataFolder()}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(f.rfind("/tmp", 0), std::string::npos);
        if (!fromDatabase.empty()) EXPECT_EQ(f.rfind(fromDatabase + "/", 0), 0u);
        else EXPECT_TRUE(f.empty());
    }
}
