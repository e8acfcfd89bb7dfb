/*
 * Checks how ParseTemplateDescription turns INI-style text into a TemplateFrame: the window, the
 * optional perspective corners and rotate flag, and an optional suggested caption section.
 * Refusals come as TemplateError, which carries the path it was given, the key at fault and a
 * cause sentence. The tests compare these sentences word for word, so any change to a message in
 * the parser must be made here too. ReadTemplateDescription does the same parse on a file on disk,
 * and ParseWholeNumber is the integer reader that the numeric keys share.
 */
#include <gtest/gtest.h>

#include "CompositionFixtures.h"
#include "core/composition/IniFile.h"
#include "core/composition/TemplateDescription.h"
#include "core/composition/TemplateError.h"

using namespace viramo;

namespace {

// The cause of the TemplateError the text raises; empty when it parses.
std::string CauseOf(const std::string& text) {
    // Exceptions other than TemplateError propagate and fail the calling test. A parse that
    // succeeds falls through to the empty return, so an expected cause of "" means the text
    // parses.
    try {
        ParseTemplateDescription(text, "t.INI");
    } catch (const TemplateError& e) {
        // The parse works on text alone, so the error must carry the path passed in rather than
        // any file on disk.
        EXPECT_EQ(e.path(), "t.INI");
        return e.cause();
    }
    return {};
}

}  // namespace

// Section and key names match whatever their case (frame, X0, PERS). Spaces around values, CRLF
// endings, leading bytes and a comment line are all passed over. Keys in other sections, such as
// x0=99 under Other, do not touch the frame.
TEST(TemplateDescription, ReadsTheWindowAndCornersWhateverTheCaseOfSectionAndKeys) {
    const TemplateFrame f = ParseTemplateDescription(
        "\xEF\xBB\xBF; written by hand\n[frame]\nX0 = 10\ny0=-20\r\nx1=300\ny1= 200 \nPERS=1\n"
        "px0=1\npy0=2\npx1=9\npy1=4\npx2=7\npy2=8\npx3=3\npy3=6\nrotate=\"5\"\n[Other]\nx0=99\n",
        "t.INI");
    EXPECT_EQ(f.x0, 10);
    EXPECT_EQ(f.y0, -20);
    EXPECT_EQ(f.x1, 300);
    EXPECT_EQ(f.y1, 200);
    EXPECT_TRUE(f.perspective);
    // Corners are stored by the number in their key, so px1=9 lands in px[1] and py2=8 in py[2].
    EXPECT_EQ(f.px, (std::array<int, 4>{1, 9, 7, 3}));
    EXPECT_EQ(f.py, (std::array<int, 4>{2, 4, 8, 6}));
    // rotate is written with quotes, yet it still sets the flag, so quotes around a value are
    // removed before it is compared.
    EXPECT_TRUE(f.topEdgeWidth);
}

// Pers and Rotate are compared as strings. Pers turns perspective on only when its text is 1, and
// Rotate sets topEdgeWidth only when its text is 5. So 05, 01 and true do not count, although they
// look like those values. With perspective off, the px/py keys are not required, and Rotate still
// counts without Pers, as the last case shows.
TEST(TemplateDescription, PersAndRotateCompareAsText) {
    struct Case {
        std::string lines;
        bool perspective, topEdgeWidth;
    };
    const std::string corners = "px0=0\npy0=0\npx1=1\npy1=0\npx2=1\npy2=1\npx3=0\npy3=1\n";
    const Case cases[] = {
        {"", false, false},
        {"Pers=1\n" + corners, true, false},
        {"Pers=1\nRotate=5\n" + corners, true, true},
        {"Pers=1\nRotate=0\n" + corners, true, false},
        {"Pers=1\nRotate=\n" + corners, true, false},
        {"Pers=1\nRotate=05\n" + corners, true, false},
        {"Pers=01\n", false, false},  // not "1": flat, and the corners are not needed
        {"Pers=true\n", false, false},
        {"Pers=\nRotate=5\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Each case is parsed with the window 0,0,10,10 followed by its own lines.
        const TemplateFrame f = ParseTemplateDescription(test::FrameIni(0, 0, 10, 10, c.lines), "t.INI");
        EXPECT_EQ(f.perspective, c.perspective);
        EXPECT_EQ(f.topEdgeWidth, c.topEdgeWidth);
    }
}

// Each case differs from a valid frame in one way, and each refusal sentence names the key it
// blames.
TEST(TemplateDescription, ErrorsNameTheKeyAndTheFile) {
    struct Case {
        std::string text, cause;
    };
    // Missing keys are reported in reading order: with x1 and y1 both absent, x1 is named. A
    // section of another name counts as missing every key. Empty, fractional, non-numeric and
    // beyond-int values are not whole numbers. Values that parse as int but lie outside any card
    // are refused before sums of them could overflow. For collinear corners, the corner named is
    // the one whose two neighbours lie in a line with it: in the second case px1 (9,0), px2 (9,9)
    // and px3 (9,4) all have x=9, so px2 is named.
    const Case cases[] = {
        {"[Frame]\nx0=1\ny0=1\ny1=5\n", "missing key \"x1\""},
        {"[Window]\nx0=1\ny0=1\nx1=5\ny1=5\n", "missing key \"x0\""},
        {"[Frame]\nx0=1\ny0=1\nx1=\ny1=5\n", "\"x1\" is not a whole number: \"\""},
        {"[Frame]\nx0=1\ny0=1\nx1=12.5\ny1=5\n", "\"x1\" is not a whole number: \"12.5\""},
        {"[Frame]\nx0=1\ny0=1\nx1=abc\ny1=5\n", "\"x1\" is not a whole number: \"abc\""},
        {"[Frame]\nx0=1\ny0=1\nx1=5\ny1=99999999999\n", "\"y1\" is not a whole number: \"99999999999\""},
        {"[Frame]\nx0=1\ny0=1\nx1=0\ny1=5\n", "the window has no area (\"x1\" = 0, \"y1\" = 5)"},
        {"[Frame]\nx0=1\ny0=1\nx1=5\ny1=-5\n", "the window has no area (\"x1\" = 5, \"y1\" = -5)"},
        {"[Frame]\nx0=1\ny0=1\nx1=5\ny1=5\nPers=1\npx0=1\npy0=1\npx1=1\n", "missing key \"py1\""},
        // Numbers far outside any card, where sums of them would overflow.
        {"[Frame]\nx0=2147483647\ny0=1\nx1=5\ny1=5\n", "\"x0\" lies outside any card: 2147483647"},
        {"[Frame]\nx0=1\ny0=1\nx1=2147483647\ny1=5\n", "\"x1\" lies outside any card: 2147483647"},
        {"[Frame]\nx0=1\ny0=1\nx1=5\ny1=5\nPers=1\npx0=-2147483648\npy0=0\npx1=5\npy1=0\npx2=5\npy2=5\npx3=0\npy3=5\n",
         "\"px0\" lies outside any card: -2147483648"},
        // Corners in a line warp the photograph into nothing.
        {"[Frame]\nx0=0\ny0=0\nx1=9\ny1=9\nPers=1\npx0=0\npy0=0\npx1=3\npy1=3\npx2=6\npy2=6\npx3=9\npy3=9\n",
         "the perspective corners next to \"px0\", \"py0\" lie in a line with it"},
        {"[Frame]\nx0=0\ny0=0\nx1=9\ny1=9\nPers=1\npx0=0\npy0=0\npx1=9\npy1=0\npx2=9\npy2=9\npx3=9\npy3=4\n",
         "the perspective corners next to \"px2\", \"py2\" lie in a line with it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CauseOf(c.text), c.cause);
    }
}

// A missing file raises TemplateError with the full path and the missing-file cause. Once the file
// is written, the same read succeeds, and FrameIni's fourth argument, 4, comes back as y1.
TEST(TemplateDescription, AMissingFileIsATemplateError) {
    const std::string folder = test::FreshFolder();
    try {
        ReadTemplateDescription(folder + "/none.INI");
        FAIL() << "no error";
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.path(), folder + "/none.INI");
        EXPECT_EQ(e.cause(), "the description file is missing");
    }
    test::WriteText(folder + "/ok.INI", test::FrameIni(1, 2, 3, 4));
    EXPECT_EQ(ReadTemplateDescription(folder + "/ok.INI").y1, 4);
}

// Accepts an optional sign and decimal digits within 32-bit int range. The minimum is written as
// -2147483647 - 1 because the literal 2147483648 does not fit in an int. One past the maximum, a
// lone sign, empty text, inner spaces and a hex prefix all give a false result.
TEST(TemplateDescription, WholeNumbers) {
    EXPECT_EQ(ParseWholeNumber("0"), 0);
    EXPECT_EQ(ParseWholeNumber("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(ParseWholeNumber("+2147483647"), 2147483647);
    EXPECT_FALSE(ParseWholeNumber("2147483648"));
    EXPECT_FALSE(ParseWholeNumber("-"));
    EXPECT_FALSE(ParseWholeNumber(""));
    EXPECT_FALSE(ParseWholeNumber("1 2"));
    EXPECT_FALSE(ParseWholeNumber("0x10"));
}

namespace {

// A full caption section with CRLF endings. Its Text holds a backslash-n escape, which the parser
// turns into a real newline.
const std::string kCaption =
    "[Caption]\r\nText=С днём рождения,\\nМаша!\r\nFont=Old Standard TT\r\nSize=48\r\nStyle=bi\r\n"
    "Color=#B0201C\r\nAlign=right\r\nX=100\r\nY=1500\r\nW=1500\r\nH=400\r\n";

// The caption section with one key's line replaced (or dropped when line is empty).
std::string CaptionWith(const std::string& key, const std::string& line) {
    // The section starts with a header line, so every key line follows a newline.
    std::string text = kCaption;
    // The search uses a newline before key= so that only a match at the start of a line counts,
    // and the +1 steps past that newline to the key itself.
    const size_t at = text.find("\n" + key + "=") + 1;
    const size_t end = text.find('\n', at) + 1;
    // An empty line argument removes the key's whole line, which gives the missing-key cases.
    // Otherwise the replacement gets its CRLF ending back.
    return text.replace(at, end - at, line.empty() ? "" : line + "\r\n");
}

}  // namespace

// The caption is read beside the window and leaves it unchanged. Style letters b and i set bold
// and italic but not underline.
TEST(TemplateDescription, TheSuggestedCaptionIsReadBesideTheWindow) {
    const TemplateFrame f = ParseTemplateDescription(test::FrameIni(10, 20, 300, 400, kCaption), "t.INI");
    EXPECT_EQ(f.x1, 300);
    ASSERT_TRUE(f.caption);
    const SuggestedCaption& c = *f.caption;
    EXPECT_EQ(c.text, "С днём рождения,\nМаша!");
    EXPECT_EQ(c.font, "Old Standard TT");
    EXPECT_EQ(c.size, 48);
    EXPECT_TRUE(c.bold);
    EXPECT_TRUE(c.italic);
    EXPECT_FALSE(c.underline);
    // #B0201C is read as RRGGBB and given full alpha in the top byte, giving 0xFFB0201C.
    EXPECT_EQ(c.colour, 0xFFB0201Cu);
    EXPECT_EQ(c.align, SuggestedCaption::Align::Right);
    EXPECT_EQ(c.x, 100);
    EXPECT_EQ(c.y, 1500);
    EXPECT_EQ(c.w, 1500);
    EXPECT_EQ(c.h, 400);
    // A description without the section has none; the window reads as before.
    EXPECT_FALSE(ParseTemplateDescription(test::FrameIni(10, 20, 300, 400), "t.INI").caption);
}

// An empty cause means the text must parse and give a caption. Any other cause must come back
// together with the key being varied.
TEST(TemplateDescription, CaptionValuesAreReadOrRefusedByKey) {
    struct Case {
        std::string key, line;
        std::string cause;  // empty: read
    };
    // Style and Align may be absent or empty, letters and alignment words ignore case (UB, Center,
    // LEFT), and lowercase hex is accepted. Text must hold more than spaces and newlines once
    // escapes are decoded. Size 0 and 1001 fall outside the accepted points, W and H must be
    // positive, and X has the same card range check as the window.
    const Case cases[] = {
        {"Style", "", ""},
        {"Style", "Style=", ""},
        {"Style", "Style=UB", ""},
        {"Align", "", ""},
        {"Align", "Align=Center", ""},
        {"Align", "Align=LEFT", ""},
        {"Color", "Color=#a0b1c2", ""},
        {"Text", "Text=Ёлка \\\\o/", ""},
        {"Text", "", "missing key \"Text\""},
        {"Text", "Text=", "\"Text\" is not any words: \"\""},
        {"Text", "Text=\\n \\n", "\"Text\" is not any words: \"\n \n\""},
        {"Font", "", "missing key \"Font\""},
        {"Font", "Font=", "\"Font\" is not a font's name: \"\""},
        {"Size", "Size=twelve", "\"Size\" is not a whole number: \"twelve\""},
        {"Size", "Size=0", "\"Size\" is not a size in points: \"0\""},
        {"Size", "Size=1001", "\"Size\" is not a size in points: \"1001\""},
        {"Style", "Style=bx", "\"Style\" is not made of the letters b, i, u: \"bx\""},
        {"Color", "", "missing key \"Color\""},
        {"Color", "Color=red", "\"Color\" is not a colour #RRGGBB: \"red\""},
        {"Color", "Color=#12345", "\"Color\" is not a colour #RRGGBB: \"#12345\""},
        {"Color", "Color=#12345G", "\"Color\" is not a colour #RRGGBB: \"#12345G\""},
        {"Align", "Align=justify", "\"Align\" is not left, center or right: \"justify\""},
        {"X", "", "missing key \"X\""},
        {"Y", "Y=1.5", "\"Y\" is not a whole number: \"1.5\""},
        {"W", "W=0", "\"W\" is not a width: \"0\""},
        {"H", "H=-4", "\"H\" is not a height: \"-4\""},
        {"X", "X=2147483647", "\"X\" lies outside any card: 2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + ": " + c.line);
        const std::string text = test::FrameIni(0, 0, 10, 10, CaptionWith(c.key, c.line));
        try {
            const TemplateFrame f = ParseTemplateDescription(text, "t.INI");
            // Reaching this line with a non-empty expected cause fails the case, because the value
            // was accepted where it should have been refused.
            EXPECT_EQ(c.cause, "");
            EXPECT_TRUE(f.caption);
        } catch (const TemplateError& e) {
            // The key check shows that the error names which caption key failed, not just why.
            EXPECT_EQ(e.cause(), c.cause);
            EXPECT_EQ(e.key(), c.key);
            EXPECT_EQ(e.path(), "t.INI");
        }
    }
    // Read values of the cases above that parse.
    EXPECT_EQ(ParseTemplateDescription(test::FrameIni(0, 0, 9, 9, CaptionWith("Text", "Text=Ёлка \\\\o/")), "t")
                  .caption->text,
              "Ёлка \\o/");
    // With no Style line, none of bold, italic or underline is set.
    const SuggestedCaption plain =
        *ParseTemplateDescription(test::FrameIni(0, 0, 9, 9, CaptionWith("Style", "")), "t").caption;
    EXPECT_FALSE(plain.bold || plain.italic || plain.underline);
    // With no Align line, the alignment defaults to Center.
    EXPECT_EQ(ParseTemplateDescription(test::FrameIni(0, 0, 9, 9, CaptionWith("Align", "")), "t").caption->align,
              SuggestedCaption::Align::Center);
    // An empty section is a caption without its keys, not an absent one.
    EXPECT_EQ(CauseOf(test::FrameIni(0, 0, 9, 9, "[Caption]\r\n")), "missing key \"Text\"");
}
