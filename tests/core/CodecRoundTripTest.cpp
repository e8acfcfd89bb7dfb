#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "TestUtil.h"
#include "core/codecs/Bmp.h"
#include "core/codecs/Exif.h"
#include "core/codecs/Gif.h"
#include "core/codecs/Jpeg.h"
#include "core/codecs/Png.h"
#include "core/codecs/Quantize.h"
#include "core/codecs/Tiff.h"
#include "core/fx/Geometry.h"

using namespace viramo;

TEST(RoundTrip, LosslessFormatsGiveBackTheSamePixels) {
    const Bitmap32 opaque = test::Pattern(37, 23);
    const Bitmap32 withAlpha = test::Pattern(37, 23, false);
    EXPECT_TRUE(DecodeBmp(EncodeBmp(withAlpha)).samePixels(withAlpha));
    // PNG and TIFF are written as 24-bit: colours exact, alpha opaque.
    EXPECT_TRUE(DecodePng(EncodePng(opaque)).samePixels(opaque));
    EXPECT_TRUE(DecodeTiff(EncodeTiff(opaque)).samePixels(opaque));
    Bitmap32 dropped = DecodePng(EncodePng(withAlpha));
    for (size_t i = 0; i < dropped.pixelCount(); ++i)
        ASSERT_EQ(dropped.bits()[i], withAlpha.bits()[i] | 0xFF000000u);
}

TEST(RoundTrip, LargePngsAreCompressedInPiecesThatJoinIntoOneStream) {
    // Large enough to be deflated in one piece per core.
    const Bitmap32 big = test::Pattern(1300, 1100);
    const Bytes file = EncodePng(big);
    EXPECT_TRUE(DecodePng(file).samePixels(big));
}

// A large picture is written in bands on several threads, joined at restart
// markers: whatever the number of bands, at full and at halved colour
// resolution, with widths and heights off the blocks' grid and a last band
// shorter than the others, it reads back to exactly the pixels of one pass.
TEST(RoundTrip, JpegWrittenInBandsReadsBackAsOnePass) {
    struct Case {
        int w, h, quality;
    };
    // Intervals of 64 MCU rows: 512 rows at full colour, 1024 at halved;
    // 1500 wide: 188 or 94 MCUs a row; 9000 wide at full colour: 58 MCU rows an interval.
    const Case cases[] = {{1500, 2100, 90}, {1500, 2100, 75}, {1501, 1500, 95}, {9000, 1000, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " q" + std::to_string(c.quality));
        const Bitmap32 src = test::Pattern(c.w, c.h);
        const Bytes one = EncodeJpeg(src, c.quality, 1);
        const Bitmap32 expected = DecodeJpeg(one);
        for (int bands : {2, 3, 4}) {
            const Bytes file = EncodeJpeg(src, c.quality, bands);
            EXPECT_NE(file, one) << bands << " bands";  // restart markers between the bands
            const Bitmap32 back = DecodeJpeg(file);
            ASSERT_EQ(back.width(), c.w);
            ASSERT_EQ(back.height(), c.h);
            EXPECT_TRUE(back.samePixels(expected)) << bands << " bands";
        }
    }
}

TEST(RoundTrip, JpegStaysCloseAndQualityMatters) {
    const Bitmap32 src = test::Smooth(64, 48);
    for (int q : {1, 70, 100}) {
        Bytes file = EncodeJpeg(src, q);
        Bitmap32 back = DecodeJpeg(file);
        ASSERT_EQ(back.width(), 64);
        ASSERT_EQ(back.height(), 48);
        double err = 0;
        for (size_t i = 0; i < src.pixelCount(); ++i)
            for (int s = 0; s < 24; s += 8)
                err += std::abs(int((src.bits()[i] >> s) & 0xFF) - int((back.bits()[i] >> s) & 0xFF));
        err /= src.pixelCount() * 3.0;
        if (q == 100) {
            EXPECT_LT(err, 2.0);
        }
        if (q == 70) {
            EXPECT_LT(err, 4.0);
        }
        EXPECT_EQ(AlphaOf(back.pixel(5, 5)), 255);
    }
    EXPECT_LT(EncodeJpeg(src, 1).size(), EncodeJpeg(src, 100).size());
}

namespace {
int gifTableSize(const Bytes& gif) {
    EXPECT_GE(gif.size(), 13u);
    EXPECT_TRUE(gif[10] & 0x80);  // global colour table present
    return 2 << (gif[10] & 7);
}
}  // namespace

TEST(RoundTrip, GifHonoursTheRequestedPaletteSize) {
    const Bitmap32 photo = test::Smooth(80, 60);
    struct Case {
        int bits, tableSize;
    } cases[] = {{1, 2}, {4, 16}, {8, 256}, {24, 256}};
    for (const auto& c : cases) {
        Bytes file = EncodeGif(photo, c.bits);
        EXPECT_EQ(gifTableSize(file), c.tableSize) << c.bits;
        Bitmap32 back = DecodeGif(file);
        ASSERT_EQ(back.width(), 80);
        EXPECT_LE(CountColors(back), static_cast<size_t>(c.tableSize)) << c.bits;
        if (c.bits == 1) {
            for (size_t i = 0; i < back.pixelCount(); ++i)
                ASSERT_TRUE(back.bits()[i] == 0xFF000000u || back.bits()[i] == 0xFFFFFFFFu);
        }
    }
    // A real quantiser: 256 colours of a smooth picture stay close to it.
    Bitmap32 back = DecodeGif(EncodeGif(photo, 24));
    double err = 0;
    for (size_t i = 0; i < photo.pixelCount(); ++i)
        err += std::abs(int(GreenOf(photo.bits()[i])) - int(GreenOf(back.bits()[i])));
    EXPECT_LT(err / photo.pixelCount(), 6.0);
}

TEST(RoundTrip, GifKeepsFewColoursExactlyAndAlphaIsOpaque) {
    Bitmap32 card(20, 10, 0x80FF0000);
    for (int x = 0; x < 10; ++x) card.setPixel(x, 3, 0xFF00FF00);
    Bitmap32 back = DecodeGif(EncodeGif(card, 4));
    for (size_t i = 0; i < card.pixelCount(); ++i) ASSERT_EQ(back.bits()[i], card.bits()[i] | 0xFF000000u);
}

TEST(RoundTrip, JpegIsTurnedUprightByItsExifOrientation) {
    // 32 x 16, left half red, right half blue, stored "needs a clockwise turn".
    Bitmap32 src(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) src.setPixel(x, y, x < 16 ? 0xFFFF0000 : 0xFF0000FF);
    Bytes jpeg = EncodeJpeg(src, 95);
    const std::uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                                 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
    Bytes app1 = {0xFF, 0xE1, 0, static_cast<std::uint8_t>(sizeof exif + 2)};
    app1.insert(app1.end(), exif, exif + sizeof exif);
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    Bitmap32 b = DecodeJpeg(jpeg);
    ASSERT_EQ(b.width(), 16);
    ASSERT_EQ(b.height(), 32);
    EXPECT_GT(RedOf(b.pixel(8, 4)), 200);   // the left half is now on top
    EXPECT_GT(BlueOf(b.pixel(8, 28)), 200);
}

// Each EXIF orientation is the turn or mirror it names, on a picture of
// several tiles with a part tile at the right and the bottom.
TEST(RoundTrip, EachExifOrientationIsItsTurnOrMirror) {
    const Bitmap32 p = test::Pattern(203, 77);
    const Bitmap32 expected[] = {
        p,
        Mirrored(p, false),
        Turned90(Turned90(p, true), true),
        Mirrored(p, true),
        Mirrored(Turned90(p, true), false),  // transposed
        Turned90(p, true),
        Mirrored(Turned90(p, true), true),  // transverse
        Turned90(p, false),
    };
    for (int o = 1; o <= 8; ++o) EXPECT_TRUE(ApplyOrientation(p, o).samePixels(expected[o - 1])) << o;
}

// Of the application segments the first EXIF block is read (an XMP block
// before it is no EXIF block) and a profile's chunks are joined by their
// numbers, in whatever order they come; a profile with a chunk missing is
// none, and chunks after the picture's data are no part of it.
TEST(RoundTrip, JpegKeepsItsExifBlockAndTheChunksOfItsProfile) {
    Bitmap32 src(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) src.setPixel(x, y, x < 16 ? 0xFFFF0000 : 0xFF0000FF);
    const Bytes plain = EncodeJpeg(src, 95);
    auto segment = [](std::uint8_t marker, const Bytes& body) {
        Bytes b = {0xFF, marker, static_cast<std::uint8_t>((body.size() + 2) >> 8),
                   static_cast<std::uint8_t>(body.size() + 2)};
        b.insert(b.end(), body.begin(), body.end());
        return b;
    };
    const std::string xmp = "http://ns.adobe.com/xap/1.0/";
    Bytes xmpBody(xmp.begin(), xmp.end());
    xmpBody.push_back(0);
    const Bytes exif = {'E',  'x',  'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                        0x12, 0x01, 3,   0,   1, 0, 0,   0,   6,  0, 0, 0, 0, 0, 0, 0};
    // A profile of 150 000 bytes naming RGB, in three chunks.
    ColourProfile profile(150000);
    for (std::size_t i = 0; i < profile.size(); ++i) profile[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    std::memcpy(profile.data() + 16, "RGB ", 4);
    auto chunk = [&](int number) {
        Bytes b = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, static_cast<std::uint8_t>(number), 3};
        const std::size_t from = static_cast<std::size_t>(number - 1) * 60000;
        b.insert(b.end(), profile.begin() + static_cast<long>(from),
                 profile.begin() + static_cast<long>(std::min(profile.size(), from + 60000)));
        return segment(0xE2, b);
    };
    auto withSegments = [&](const std::vector<Bytes>& segments) {
        Bytes jpeg(plain.begin(), plain.begin() + 2);
        for (const Bytes& s : segments) jpeg.insert(jpeg.end(), s.begin(), s.end());
        // Our writer's own sRGB profile is left out.
        std::size_t at = 2;
        while (plain[at + 1] == 0xE2 || plain[at + 1] == 0xE0) at += 2 + (plain[at + 2] << 8 | plain[at + 3]);
        jpeg.insert(jpeg.end(), plain.begin() + static_cast<long>(at), plain.end());
        return jpeg;
    };
    ColourProfile found;
    const Bitmap32 b = DecodeJpeg(MemorySource(withSegments({segment(0xE1, xmpBody), chunk(2), segment(0xE1, exif),
                                                             chunk(3), chunk(1), chunk(2)})),
                                  &found);
    ASSERT_EQ(b.width(), 16);  // turned by the EXIF block after the XMP one
    EXPECT_GT(RedOf(b.pixel(8, 4)), 200);
    EXPECT_TRUE(found == profile);
    DecodeJpeg(MemorySource(withSegments({chunk(1), chunk(3)})), &found);
    EXPECT_TRUE(found.empty());
    Bytes late = withSegments({chunk(1), chunk(3)});
    const Bytes missing = chunk(2);
    late.insert(late.end() - 2, missing.begin(), missing.end());
    DecodeJpeg(MemorySource(late), &found);
    EXPECT_TRUE(found.empty());
}

namespace {

// A greeting card's worth of sharp coloured lettering: blocky glyphs two
// pixels thick in saturated colours on contrasting panels.
inline viramo::Bitmap32 LetteringCard(int w, int h) {
    using namespace viramo;
    const Color32 panels[] = {0xFFFFFFFF, 0xFFFFF0A0, 0xFF202080, 0xFFFF40C0};
    const Color32 inks[] = {0xFFE00000, 0xFF0030E0, 0xFFFFE000, 0xFF00A040};
    Bitmap32 b(w, h);
    std::uint32_t seed = 99;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.setPixel(x, y, panels[((x / 64) + (y / 32)) % 4]);
    for (int cy = 2; cy + 14 < h; cy += 16)
        for (int cx = 2; cx + 10 < w; cx += 12) {
            const Color32 ink = inks[((cx / 64) + (cy / 32) + 1) % 4];
            for (int stroke = 0; stroke < 3; ++stroke) {
                const bool across = next() & 1;
                const int at = static_cast<int>(next() % (across ? 12 : 8));
                for (int t = 0; t < (across ? 8 : 12); ++t)
                    for (int k = 0; k < 2; ++k) {
                        const int x = cx + (across ? t : at + k), y = cy + (across ? at + k : t);
                        b.setPixel(x, y, ink);
                    }
            }
        }
    return b;
}

double Psnr(const Bitmap32& a, const Bitmap32& b) {
    double se = 0;
    for (size_t i = 0; i < a.pixelCount(); ++i)
        for (int s = 0; s < 24; s += 8) {
            const int d = int((a.bits()[i] >> s) & 255) - int((b.bits()[i] >> s) & 255);
            se += d * d;
        }
    return 10 * std::log10(255.0 * 255.0 / (se / (a.pixelCount() * 3.0)));
}

// Horizontal and vertical sampling of the first (luma) component, from the frame header.
int LumaSampling(const Bytes& jpeg) {
    for (size_t i = 2; i + 11 < jpeg.size();) {
        if (jpeg[i] != 0xFF) return -1;
        const int marker = jpeg[i + 1];
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) return jpeg[i + 11];
        i += 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
    }
    return -1;
}

}  // namespace

TEST(RoundTrip, JpegKeepsColourSharpAtHighQualities) {
    const Bitmap32 card = LetteringCard(384, 256);
    const Bytes q90 = EncodeJpeg(card, 90), q89 = EncodeJpeg(card, 89);
    EXPECT_EQ(LumaSampling(q90), 0x11);  // 4:4:4
    EXPECT_EQ(LumaSampling(EncodeJpeg(card, 100)), 0x11);
    EXPECT_EQ(LumaSampling(q89), 0x22);  // 4:2:0 keeps files small below
    // With colour at half resolution this card measured 21.7 dB at quality 90, now 32.8 dB.
    EXPECT_GT(Psnr(card, DecodeJpeg(q90)), 31.0);
    EXPECT_LT(Psnr(card, DecodeJpeg(q89)), 25.0);
}
