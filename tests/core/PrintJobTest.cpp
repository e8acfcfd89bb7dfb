/*
 * Checks the print-job helpers: natural ordering of file names, adding a .pdf extension to a typed
 * name, placing a picture on a chosen paper, and reading back saved paper and orientation choices.
 * Placement is checked both in PDF points and in the layout's size fields, and a printer's
 * printable area is checked to shift the picture. Each test runs a table of cases through one
 * function and prints the failing case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/output/PrintJob.h"
#include "core/output/PrintSettings.h"

using namespace viramo;

TEST(PrintJob, NamesComeInTheOrderAFileManagerShows) {
    std::vector<std::string> names = {
        "photo10.jpg", "Photo2.jpg", "photo1.jpg", "photo02.jpg", "photo.jpg", "б.jpg",    "А.jpg",
        "Ё.jpg",       "а2.png",     "a10.png",    "a9.png",      "x-1.zrt",   "x-01.zrt",
    };
    // Names equal but for case or leading zeros keep the order of their bytes.
    std::sort(names.begin(), names.end(), NaturalLess);
    // Digit runs compare as numbers: a9 before a10, photo1 before Photo2 before photo10. A name
    // that ends sooner comes first, so photo.jpg leads. Letters compare without case, so the
    // Cyrillic А.jpg and а2.png sit together ahead of б.jpg.
    const std::vector<std::string> expected = {
        "a9.png",   "a10.png", "photo.jpg", "photo1.jpg", "Photo2.jpg", "photo02.jpg", "photo10.jpg",
        "x-01.zrt", "x-1.zrt", "А.jpg",     "а2.png",     "б.jpg",      "Ё.jpg",
    };
    EXPECT_EQ(names, expected);
    struct Case {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"2", "10", true},
        {"10", "2", false},
        {"a", "a", false},
        {"a", "B", true},
        {"B", "a", false},
        {"card 9 final", "card 10", true},
        {"99999999999999999999", "100000000000000000000", true},  // beyond any integer type
        {"IMG_0009", "IMG_0010", true},
        {"ж", "Я", true},
        {"дом", "Дом2", true},
    };
    // "a" before "B" and "ж" before "Я" show that case is ignored for both alphabets. The
    // twenty-digit and twenty-one-digit numbers show that digit runs are compared without
    // converting them to a fixed-size integer.
    for (const Case& c : cases) EXPECT_EQ(NaturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(PrintJob, APdfNameGetsItsExtension) {
    struct Case {
        const char* typed;
        const char* written;
    } cases[] = {
        {"card", "card.pdf"},
        {"card.pdf", "card.pdf"},
        {"Card.PDF", "Card.PDF"},
        {"card.v2", "card.v2.pdf"},
        {"/tmp/a.b/card", "/tmp/a.b/card.pdf"},
        {"открытка", "открытка.pdf"},
        {"card.pdf.txt", "card.pdf.txt.pdf"},
    };
    // Only the last dot-separated part of the file name is checked, and without regard to case. So
    // card.v2 and card.pdf.txt still gain .pdf, while Card.PDF is left as typed, and a dot in a
    // directory name does not count.
    for (const Case& c : cases) EXPECT_EQ(WithPdfExtension(c.typed), c.written) << c.typed;
}

TEST(PrintJob, APictureOnPaperIsPlacedAsTheDialogPlacesIt) {
    struct Case {
        PrintPaper paper;
        bool landscape;
        PrintMode mode;
        int w, h;
        double pageW, pageH;              // points
        double left, top, width, height;  // millimetres, to 0.1
    } cases[] = {
        // A print-size card fitted on A5 landscape: 4.2 mm margins at the ends, equal both sides.
        {PrintPaper::A5, true, PrintMode::Fit, 2480, 1754, 595.28, 419.53, 6.4, 4.2, 197.2, 139.5},
        // One pixel a dot at 600 dpi, in the middle of A4.
        {PrintPaper::A4, false, PrintMode::Original, 2480, 1754, 595.28, 841.89, 52.4, 111.3, 105.1, 74.3},
        {PrintPaper::Photo10x15, false, PrintMode::Fill, 400, 300, 283.46, 425.2, 4.2, 4.2, 91.5, 141.5},
    };
    // In the A4 Original case each pixel is one dot at 600 dpi: 2480 dots are 4.133 in, 105.0 mm,
    // placed in the middle of the page.
    for (const Case& c : cases) {
        const PaperPlacement p = PlaceOnPaper(c.paper, c.landscape, c.mode, c.w, c.h);
        const std::string what = std::string(PaperKey(c.paper)) + " " + std::to_string(static_cast<int>(c.mode));
        EXPECT_NEAR(p.page.width, c.pageW, 0.01) << what;
        EXPECT_NEAR(p.page.height, c.pageH, 0.01) << what;
        // A point is 1/72 inch, so one point is 25.4/72 mm. The fields hold centimetres, hence the
        // factor 10 below.
        const double mm = 25.4 / 72;
        EXPECT_NEAR(p.page.imageLeft * mm, c.left, 0.1) << what;
        EXPECT_NEAR(p.page.imageTop * mm, c.top, 0.1) << what;
        EXPECT_NEAR(p.page.imageWidth * mm, c.width, 0.1) << what;
        EXPECT_NEAR(p.page.imageHeight * mm, c.height, 0.1) << what;
        // The fields say the same size.
        EXPECT_NEAR(p.layout.widthField * 10, c.width, 0.1) << what;
        EXPECT_NEAR(p.layout.heightField * 10, c.height, 0.1) << what;
    }
    // A printer's printable area moves the picture by its offset on the paper.
    const PdfPage shifted = PlacedPdfPage(210, 297, 5, 3, PrintRect{600, 1200, 1200, 600}, 600);
    // The printable rectangle is x 600, y 1200, width 1200, height 600 dots at 600 dpi. It
    // therefore moves the picture 1 in (72 pt) right and 2 in (144 pt) down, on top of the 5 mm
    // and 3 mm offsets, and sizes it 2 in by 1 in.
    EXPECT_NEAR(shifted.imageLeft, MmToPoints(5) + 72, 1e-9);
    EXPECT_NEAR(shifted.imageTop, MmToPoints(3) + 144, 1e-9);
    EXPECT_NEAR(shifted.imageWidth, 144, 1e-9);
    EXPECT_NEAR(shifted.imageHeight, 72, 1e-9);
}

TEST(PrintJob, PaperAndOrientationReadBackFromTheSettingsFile) {
    struct Case {
        const char* text;
        std::optional<PrintPaper> paper;
        std::optional<bool> landscape;
    } cases[] = {
        {"paper=A5\norientation=landscape\n", PrintPaper::A5, true},
        {"paper=10x15\n", PrintPaper::Photo10x15, std::nullopt},
        {"orientation=portrait\n", std::nullopt, false},
        {"# a comment\n paper = letter \n", PrintPaper::Letter, std::nullopt},
        {"paper=A3\norientation=sideways\n", std::nullopt, std::nullopt},  // values it does not take
        {"", std::nullopt, std::nullopt},
        {"\xFF\xFE garbage", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each key is read on its own. Comment lines and spaces around keys and values are
        // skipped, and a value it does not accept leaves that choice empty without disturbing the
        // other.
        const PrintChoices read = ParsePrintChoices(c.text);
        EXPECT_EQ(read.paper, c.paper) << c.text;
        EXPECT_EQ(read.landscape, c.landscape) << c.text;
        // Writing the read choices and reading them again must give the same choices, empty ones
        // included.
        const PrintChoices again = ParsePrintChoices(FormatPrintChoices(read));
        EXPECT_EQ(again.paper, read.paper) << c.text;
        EXPECT_EQ(again.landscape, read.landscape) << c.text;
    }
}
