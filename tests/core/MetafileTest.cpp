// EMF and WMF pictures written here: each opens at its own size, its shapes in
// their colours and the rest transparent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Metafiles.h"
#include "TestUtil.h"
#include "core/codecs/Picture.h"
#include "core/util/Errors.h"

using namespace viramo;
using test::MetaRect;

namespace {

constexpr std::uint32_t kRed = 0x000000FF, kBlue = 0x00FF0000;  // COLORREF: 0x00BBGGRR

}  // namespace

TEST(Metafiles, OpenAtTheirSizeWithTheirColoursAndTransparentElsewhere) {
    // A red square at the top left and a blue bar at the bottom right of a 60 x 40 picture.
    const std::vector<MetaRect> shapes = {{0, 0, 20, 20, kRed}, {30, 30, 60, 40, kBlue}};
    struct Case {
        const char* name;
        Bytes bytes;
        int width, height;
        int scale;  // picture pixels per drawing unit, times 2
    } cases[] = {
        {"drawing.emf", test::Emf(60, 40, shapes), 60, 40, 2},
        {"placeable.wmf", test::Wmf(60, 40, shapes, 96), 60, 40, 2},
        // 60 x 40 units at 48 units an inch: 120 x 80 pixels at 96 dpi.
        {"half-inch-units.wmf", test::Wmf(60, 40, shapes, 48), 120, 80, 4},
        // No placeable header: one unit a pixel.
        {"window.wmf", test::Wmf(60, 40, shapes), 60, 40, 2},
        // Misnamed: read by what the bytes are.
        {"emf-named.wmf", test::Emf(60, 40, shapes), 60, 40, 2},
        {"wmf-named.emf", test::Wmf(60, 40, shapes, 96), 60, 40, 2},
    };
    for (const Case& c : cases) {
        const std::string path = test::TempPath(c.name);
        WriteFileAtomic(path, c.bytes);
        Bitmap32 b;
        ASSERT_NO_THROW(b = LoadPicture(path)) << c.name;
        ASSERT_EQ(b.width(), c.width) << c.name;
        ASSERT_EQ(b.height(), c.height) << c.name;
        auto at = [&](int x, int y) { return b.pixel(x * c.scale / 2, y * c.scale / 2); };
        EXPECT_EQ(at(10, 10), 0xFFFF0000u) << c.name;  // inside the red square
        EXPECT_EQ(at(2, 17), 0xFFFF0000u) << c.name;
        EXPECT_EQ(at(45, 35), 0xFF0000FFu) << c.name;  // inside the blue bar
        EXPECT_EQ(at(58, 38), 0xFF0000FFu) << c.name;
        EXPECT_EQ(at(40, 10) >> 24, 0u) << c.name;  // nothing drawn
        EXPECT_EQ(at(10, 35) >> 24, 0u) << c.name;
    }
}

TEST(Metafiles, ABitmapInsideAnEmfIsDrawnWhereItsRecordPutsIt) {
    // Two by two pixels stretched over 20 x 20 at (20, 10) of a 40 x 30 picture.
    const Bytes emf =
        test::Emf(40, 30, {}, test::EmfBitmap(20, 10, 20, 20, 2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
    const Bitmap32 b = DecodePicture(emf, PictureFormat::Emf);
    ASSERT_EQ(b.width(), 40);
    ASSERT_EQ(b.height(), 30);
    EXPECT_EQ(b.pixel(23, 13), 0xFFFF0000u);
    EXPECT_EQ(b.pixel(37, 13), 0xFF00FF00u);
    EXPECT_EQ(b.pixel(23, 27), 0xFF0000FFu);
    EXPECT_EQ(b.pixel(37, 27), 0xFFFFFFFFu);
    EXPECT_EQ(b.pixel(5, 5) >> 24, 0u);
}

// A header whose description runs past it, as damaged files have, opens on
// its records alone.
TEST(Metafiles, ADescriptionOutsideTheHeaderIsNotRead) {
    Bytes emf = test::Emf(40, 30, {{0, 0, 20, 20, kRed}});
    for (std::uint32_t offset : {100u, 4096u}) {
        const std::uint32_t count = 0x10000;
        std::memcpy(emf.data() + 64, &count, 4);
        std::memcpy(emf.data() + 68, &offset, 4);
        const Bitmap32 b = DecodePicture(emf, PictureFormat::Emf);
        EXPECT_EQ(b.pixel(10, 10), 0xFFFF0000u) << offset;
    }
}

// Text is drawn in the font the metafile names, or the nearest one there is.
TEST(Metafiles, TextInAnEmfIsDrawn) {
    const Bytes emf = test::Emf(120, 40, {}, test::EmfText(4, 4, 24, u"Привет"));
    const Bitmap32 b = DecodePicture(emf, PictureFormat::Emf);
    ASSERT_EQ(b.width(), 120);
    int inked = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) inked += (b.pixel(x, y) >> 24) > 128;
    EXPECT_GT(inked, 60);        // strokes of six letters
    EXPECT_LT(inked, 120 * 20);  // not a filled box

    // Letters of millions of pixels, as a damaged file gives them, open as a
    // picture like any other rather than bringing the program down.
    for (int height : {2000000, 1869049441}) {
        const Bytes huge = test::Emf(120, 40, {}, test::EmfText(4, 4, height, u"Т"));
        EXPECT_EQ(DecodePicture(huge, PictureFormat::Emf).width(), 120) << height;
    }

    // Text as glyph numbers of a font is left out, with the fonts already in
    // use still working, and the shapes beside it drawn.
    const Bytes glyphs = test::Emf(120, 40, {{100, 0, 120, 40, kRed}}, test::EmfText(4, 4, 24, u"\x2A\x2B", 0x10));
    const Bitmap32 shapes = DecodePicture(glyphs, PictureFormat::Emf);
    EXPECT_EQ(shapes.pixel(110, 20), 0xFFFF0000u);
    EXPECT_EQ(shapes.pixel(10, 20) >> 24, 0u);
    EXPECT_EQ(DecodePicture(emf, PictureFormat::Emf).width(), 120);
}

// Every record may cover the whole picture: a large one with many records is
// drawn smaller, in its proportions, so that drawing it stays within 2^32
// pixels of work (10000 records here).
TEST(Metafiles, ManyRecordsOnALargePictureAreDrawnSmaller) {
    Bytes modes;
    for (int i = 0; i < 10000; ++i)
        for (std::uint32_t v : {18u, 12u, 1u})  // EMR_SETBKMODE, transparent
            for (int k = 0; k < 4; ++k) modes.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    const Bitmap32 b = DecodePicture(test::Emf(2000, 1000, {{0, 0, 2000, 1000, kRed}}, modes), PictureFormat::Emf);
    EXPECT_LT(b.width(), 2000);
    EXPECT_NEAR(b.width(), 2 * b.height(), 2);
    EXPECT_LE(static_cast<double>(b.width()) * b.height() * 10007, 4294967296.0);
    EXPECT_GT(static_cast<double>(b.width()) * b.height() * 10007, 4294967296.0 * 0.99);
    EXPECT_EQ(b.pixel(b.width() / 2, b.height() / 2), 0xFFFF0000u);
}
