#include <gtest/gtest.h>

#include "EditFixture.h"
#include "TestUtil.h"
#include "core/codecs/Bmp.h"
#include "core/document/ProjectFile.h"
#include "core/util/Errors.h"

using namespace viramo;
using test::MakeBmp;

TEST(Bmp, WriterProducesThe62ByteFileForTwoPixels) {
    Bitmap32 b(2, 1);
    b.setPixel(0, 0, 0x80112233);
    b.setPixel(1, 0, 0xFF445566);
    const Bytes expected = {
        'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,           // file header
        40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 32, 0,          // size, width, height, planes, bits
        0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,            // uncompressed, image bytes, resolution
        0, 0, 0, 0, 0, 0, 0, 0,                                    // colour table counts
        0x33, 0x22, 0x11, 0x80, 0x66, 0x55, 0x44, 0xFF,            // blue, green, red, alpha
    };
    EXPECT_EQ(EncodeBmp(b), expected);
}

TEST(Bmp, RowsAreWrittenBottomUpAndReadBack) {
    Bitmap32 b = test::Pattern(3, 2, false);
    Bytes file = EncodeBmp(b);
    ASSERT_EQ(file.size(), 54u + 4 * 3 * 2);
    EXPECT_EQ(file[54 + 2], RedOf(b.pixel(0, 1)));  // the first row stored is the bottom one
    Bitmap32 back = DecodeBmp(file);
    EXPECT_TRUE(back.samePixels(b));  // alpha travels in the fourth byte
}

TEST(Bmp, ReadsEveryDepthWithAlpha255BelowThirtyTwoBits) {
    const std::vector<std::uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    struct Case {
        const char* name;
        Bytes file;
        std::vector<Color32> topRow, bottomRow;
    } cases[] = {
        {"1 bit", MakeBmp(3, 2, 1, 0, {0x000000, 0xFFFFFF}, {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0}),
         {0xFF000000, 0xFFFFFFFF, 0xFF000000}, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
        {"4 bit", MakeBmp(3, 2, 4, 0, pal, {0x12, 0x30, 0, 0, 0x01, 0x20, 0, 0}),
         {0xFF000000, 0xFFFF0000, 0xFF00FF00}, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}},
        {"8 bit", MakeBmp(3, 2, 8, 0, pal, {3, 2, 1, 0, 0, 0, 0, 0}),
         {0xFF000000, 0xFF000000, 0xFF000000}, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000}},
        {"16 bit 555", MakeBmp(3, 2, 16, 0, {}, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0}),
         {0xFFFFFFFF, 0xFF000000, 0xFF000000}, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}},
        {"16 bit 565 fields", MakeBmp(1, 1, 16, 3, {}, {0xE0, 0x07, 0, 0}, {0xF800, 0x07E0, 0x001F}),
         {0xFF00FF00}, {0xFF00FF00}},
        {"24 bit", MakeBmp(1, 2, 24, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}), {0xFF060504}, {0xFF030201}},
        {"32 bit keeps alpha", MakeBmp(1, 1, 32, 0, {}, {1, 2, 3, 4}), {0x04030201}, {0x04030201}},
        {"32 bit fields with alpha", MakeBmp(1, 1, 32, 6, {}, {0x11, 0x22, 0x33, 0x44}, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}),
         {0x44112233}, {0x44112233}},
    };
    for (const auto& c : cases) {
        Bitmap32 b = DecodeBmp(c.file);
        ASSERT_EQ(b.width(), static_cast<int>(c.topRow.size())) << c.name;
        for (int x = 0; x < b.width(); ++x) {
            EXPECT_EQ(b.pixel(x, 0), c.topRow[x]) << c.name << " top " << x;
            EXPECT_EQ(b.pixel(x, b.height() - 1), c.bottomRow[x]) << c.name << " bottom " << x;
        }
    }
}

TEST(Bmp, TopDownRowsComeInReadingOrder) {
    Bytes f = MakeBmp(1, 2, 24, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0});
    f[22] = 0xFE, f[23] = 0xFF, f[24] = 0xFF, f[25] = 0xFF;  // height -2
    Bitmap32 b = DecodeBmp(f);
    EXPECT_EQ(b.pixel(0, 0), 0xFF030201u);
    EXPECT_EQ(b.pixel(0, 1), 0xFF060504u);
}

TEST(Bmp, RunLengthEncodedPictures) {
    const std::vector<std::uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // RLE8, 4 x 2. Bottom row: absolute run 1, 1, 3 (padded), end of line.
    // Top row: delta one to the right, a run of two of index 2, end of picture.
    Bytes rle8 = {0, 3, 1, 1, 3, 0, 0, 0, 0, 2, 1, 0, 2, 2, 0, 1};
    Bitmap32 b = DecodeBmp(MakeBmp(4, 2, 8, 1, pal, rle8));
    EXPECT_EQ(b.pixel(0, 1), 0xFFFF0000u);
    EXPECT_EQ(b.pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(b.pixel(2, 1), 0xFF0000FFu);
    EXPECT_EQ(b.pixel(3, 1), 0xFF000000u);  // never written: colour 0
    EXPECT_EQ(b.pixel(0, 0), 0xFF000000u);  // skipped by the delta
    EXPECT_EQ(b.pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(b.pixel(2, 0), 0xFF00FF00u);
    // RLE4, 4 x 1: absolute nibbles 1, 2, 3, then a run of one nibble 1.
    Bytes rle4 = {0, 3, 0x12, 0x30, 1, 0x10, 0, 1};
    Bitmap32 c = DecodeBmp(MakeBmp(4, 1, 4, 2, pal, rle4));
    EXPECT_EQ(c.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(c.pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(c.pixel(2, 0), 0xFF0000FFu);
    EXPECT_EQ(c.pixel(3, 0), 0xFFFF0000u);
    // Runs alternate their two nibbles.
    Bytes alt = {4, 0x12, 0, 1};
    Bitmap32 d = DecodeBmp(MakeBmp(4, 1, 4, 2, pal, alt));
    EXPECT_EQ(d.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(d.pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(d.pixel(2, 0), 0xFFFF0000u);
}

namespace {

// A 124-byte header file (the newest kind): masks inside the header, here
// with an alpha mask even though the pixels are plain blue-green-red-alpha.
Bytes V5Bmp(int w, int h, std::uint32_t compression, const Bytes& pixels) {
    Bytes b = {'B', 'M'};
    test::Put32(b, 14 + 124 + pixels.size());
    test::Put32(b, 0);
    test::Put32(b, 14 + 124);
    test::Put32(b, 124);
    test::Put32(b, static_cast<std::uint32_t>(w));
    test::Put32(b, static_cast<std::uint32_t>(h));
    test::Put16(b, 1);
    test::Put16(b, 32);
    test::Put32(b, compression);
    for (int i = 0; i < 5; ++i) test::Put32(b, 0);
    for (std::uint32_t m : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) test::Put32(b, m);
    b.resize(14 + 124, 0);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

}  // namespace

TEST(Bmp, AllZeroFourthBytesOfPlain32BitFilesMeanOpaque) {
    const Bytes zeroAlpha = {1, 2, 3, 0, 4, 5, 6, 0};      // two pixels, both fourth bytes zero
    const Bytes someAlpha = {1, 2, 3, 0, 4, 5, 6, 0x40};   // one pixel says it is partly transparent
    const std::vector<std::uint32_t> alphaMask = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    struct Case {
        const char* name;
        Bytes file;
        BmpAlpha mode;
        Color32 left, right;
    } cases[] = {
        {"plain, all zero", MakeBmp(2, 1, 32, 0, {}, zeroAlpha), BmpAlpha::ZeroMeansOpaque, 0xFF030201, 0xFF060504},
        {"plain, one not zero", MakeBmp(2, 1, 32, 0, {}, someAlpha), BmpAlpha::ZeroMeansOpaque, 0x00030201, 0x40060504},
        {"plain, kept as stored", MakeBmp(2, 1, 32, 0, {}, zeroAlpha), BmpAlpha::AsStored, 0x00030201, 0x00060504},
        {"fields with an alpha mask", MakeBmp(2, 1, 32, 6, {}, zeroAlpha, alphaMask), BmpAlpha::ZeroMeansOpaque,
         0x00030201, 0x00060504},
        {"fields without an alpha mask", MakeBmp(2, 1, 32, 3, {}, someAlpha, {0xFF0000, 0xFF00, 0xFF}),
         BmpAlpha::ZeroMeansOpaque, 0xFF030201, 0xFF060504},
        {"large header naming an alpha mask", V5Bmp(2, 1, 0, zeroAlpha), BmpAlpha::ZeroMeansOpaque, 0x00030201,
         0x00060504},
        {"large header with fields", V5Bmp(2, 1, 3, someAlpha), BmpAlpha::ZeroMeansOpaque, 0x00030201, 0x40060504},
    };
    for (const auto& c : cases) {
        Bitmap32 b = DecodeBmp(c.file.data(), c.file.size(), c.mode);
        ASSERT_EQ(b.width(), 2) << c.name;
        EXPECT_EQ(b.pixel(0, 0), c.left) << c.name;
        EXPECT_EQ(b.pixel(1, 0), c.right) << c.name;
    }
    // What our writer writes comes back exactly whenever any alpha is not zero.
    Bitmap32 faint(3, 2, 0x00FFFFFF);
    faint.setPixel(2, 1, 0x01FFFFFF);
    EXPECT_TRUE(DecodeBmp(EncodeBmp(faint)).samePixels(faint));
}

TEST(Bmp, ProjectsKeepFullyTransparentLayersAndCanvases) {
    Document d;
    d.setCanvas(Bitmap32(6, 4, 0x00102030));
    const Layer& l = d.AddPhotograph(test::Pattern(5, 3), 0, 0);
    test::SetPixels(d, l, Bitmap32(5, 3, 0x00FFFFFF));  // drawn, then wiped out with the eraser
    ProjectContents back = DecodeProject(EncodeProject(d));
    EXPECT_TRUE(back.canvas.samePixels(d.canvas()));
    ASSERT_EQ(back.layers.size(), 1u);
    EXPECT_TRUE(back.layers[0]->bitmap.samePixels(l.bitmap));
}

TEST(Bmp, PixelBytesPromisedBeyondTheFileAreRefusedBeforeAllocating) {
    // 4000 x 4000 at 24 bits promises 48 MB; the file holds 600 kB of them
    // (enough for the rough bound every format gets, not for these pixels).
    Bytes liar = MakeBmp(1, 1, 24, 0, {}, Bytes(600000, 7));
    for (int at : {18, 22}) liar[at] = 0xA0, liar[at + 1] = 0x0F, liar[at + 2] = 0, liar[at + 3] = 0;
    try {
        DecodeBmp(liar);
        FAIL();
    } catch (const PictureError& e) {
        EXPECT_NE(e.cause().find("truncated"), std::string::npos) << e.cause();
    }
}
