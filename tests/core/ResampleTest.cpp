#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestUtil.h"
#include "core/document/Document.h"
#include "core/gfx/Resample.h"

using namespace viramo;

TEST(Resample, NearestDoublingDuplicatesEveryPixel) {
    Bitmap32 src = test::Pattern(5, 3, false);
    Bitmap32 out = Resampled(src, 10, 6, StretchFilter::Nearest);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(out.pixel(x, y), src.pixel(x / 2, y / 2)) << x << "," << y;
}

TEST(Resample, TheThreeFiltersGiveDistinctResults) {
    Bitmap32 src = test::Pattern(16, 16);
    for (auto size : {std::pair{40, 40}, std::pair{7, 7}}) {
        Bitmap32 n = Resampled(src, size.first, size.second, StretchFilter::Nearest);
        Bitmap32 l = Resampled(src, size.first, size.second, StretchFilter::Linear);
        Bitmap32 s = Resampled(src, size.first, size.second, StretchFilter::Spline);
        EXPECT_FALSE(n.samePixels(l));
        EXPECT_FALSE(l.samePixels(s));
        EXPECT_FALSE(n.samePixels(s));
    }
}

TEST(Resample, SmoothFiltersKeepFlatAreasAndAverageWhenShrinking) {
    Bitmap32 flat(9, 9, 0x80336699);
    for (auto f : {StretchFilter::Linear, StretchFilter::Spline}) {
        Bitmap32 up = Resampled(flat, 31, 17, f);
        for (size_t i = 0; i < up.pixelCount(); ++i) ASSERT_EQ(up.bits()[i], 0x80336699u);
    }
    // A one-pixel checkerboard halved with a linear filter is grey, not black or white.
    Bitmap32 checker(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) checker.setPixel(x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000);
    Bitmap32 half = Resampled(checker, 32, 32, StretchFilter::Linear);
    for (int y = 2; y < 30; ++y)
        for (int x = 2; x < 30; ++x) ASSERT_NEAR(RedOf(half.pixel(x, y)), 128, 2);
}

TEST(Resample, StretchDrawClipsBlendsAndHonoursFloatRectangles) {
    Bitmap32 dst(10, 10, 0xFF000000);
    Bitmap32 src(2, 2, 0xFFFFFFFF);
    src.drawMode = DrawMode::Blend;
    src.masterAlpha = 128;
    // Placement reaching past the destination: only the inside changes.
    StretchDraw(dst, FloatRect{6.f, 6.f, 14.f, 14.f}, dst.boundsRect(), src, src.boundsRect());
    EXPECT_EQ(dst.pixel(5, 5), 0xFF000000u);
    EXPECT_EQ(dst.pixel(6, 6), 0xFF808080u);
    EXPECT_EQ(dst.pixel(9, 9), 0xFF808080u);
    // A pixel is covered when its centre lies in the rectangle.
    Bitmap32 d2(4, 1, 0);
    Bitmap32 s2(1, 1, 0xFFFFFFFF);
    StretchDraw(d2, FloatRect{0.6f, 0.f, 2.5f, 1.f}, d2.boundsRect(), s2, s2.boundsRect());
    EXPECT_EQ(d2.pixel(0, 0), 0u);
    EXPECT_EQ(d2.pixel(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(d2.pixel(2, 0), 0u);
    // A clip rectangle limits the work to what is visible.
    Bitmap32 d3(8, 8, 0);
    StretchDraw(d3, FloatRect{0, 0, 8, 8}, Rect{2, 2, 4, 4}, s2, s2.boundsRect());
    EXPECT_EQ(d3.pixel(1, 1), 0u);
    EXPECT_EQ(d3.pixel(2, 3), 0xFFFFFFFFu);
    EXPECT_EQ(d3.pixel(4, 4), 0u);
}

namespace {

// 4000 x 1 distinct colours, like a strip cut from a photograph.
Bitmap32 Strip() {
    Bitmap32 s(4000, 1);
    for (int x = 0; x < 4000; ++x) s.setPixel(x, 0, 0xFF000000u | (static_cast<std::uint32_t>(x) * 2654435761u >> 8));
    return s;
}

bool IsStripColour(const Bitmap32& strip, Color32 c) {
    for (int x = 0; x < strip.width(); ++x)
        if (strip.pixel(x, 0) == c) return true;
    return false;
}

}  // namespace

// Horizontal spans narrower than a pixel, each holding the centre of pixel column x.
struct ThinSpan {
    float left, right;
    int x;
};
const ThinSpan kThinSpans[] = {
    {10.25f, 10.75f, 10},
    {10.499999f, 10.500001f, 10},                  // 2e-6 wide
    {0.5f, std::nextafter(0.5f, 1.f), 0},          // 6e-8 wide: 7 * 10^10 source pixels per pixel
    {3.5f, std::nextafter(3.5f, 4.f), 3},
};

TEST(Resample, PlacementsNarrowerThanAPixelTakeOneSample) {
    const Bitmap32 strip = Strip();
    for (auto f : {StretchFilter::Nearest, StretchFilter::Linear, StretchFilter::Spline}) {
        for (const ThinSpan& t : kThinSpans) {
            Bitmap32 src = strip;
            src.filter = f;
            Bitmap32 dst(64, 4, 0xFFFFFFFF);
            const std::uint64_t before = ResampleTaps();
            StretchDraw(dst, FloatRect{t.left, 0.f, t.right, 4.f}, dst.boundsRect(), src, src.boundsRect());
            // Before this rule a 2e-6 placement walked 4 * 10^9 taps per row.
            EXPECT_LE(ResampleTaps() - before, 1000u) << t.left;
            for (int y = 0; y < 4; ++y) {
                EXPECT_TRUE(IsStripColour(strip, dst.pixel(t.x, y))) << t.left << " " << static_cast<int>(f);
                if (t.x > 0) {
                    EXPECT_EQ(dst.pixel(t.x - 1, y), 0xFFFFFFFFu);
                }
                EXPECT_EQ(dst.pixel(t.x + 1, y), 0xFFFFFFFFu);
            }
        }
    }
}

TEST(Resample, AThinLayerFlattensWithBoundedWork) {
    Document doc;
    doc.setCanvas(Bitmap32(64, 16, 0xFFFFFFFF));
    const Layer& l = doc.AddPhotograph(Strip(), 0, 0);
    doc.SetLayerInterpolation(true);
    for (const ThinSpan& t : kThinSpans) {
        doc.SetLayerLocation(l, FloatRect{t.left, 0.f, t.right, 1.f});
        const std::uint64_t before = ResampleTaps();
        const Bitmap32 flat = doc.Flatten();
        EXPECT_LE(ResampleTaps() - before, 1000u) << t.left;
        EXPECT_EQ(flat.pixel(t.x + 1, 0), 0xFFFFFFFFu);
        EXPECT_NE(flat.pixel(t.x, 0), 0xFFFFFFFFu);
    }
    // Wider than a pixel the kernel averages as before, and the work stays near the source's size.
    doc.SetLayerLocation(l, FloatRect{10.f, 0.f, 11.5f, 1.f});
    const std::uint64_t before = ResampleTaps();
    doc.Flatten();
    EXPECT_LE(ResampleTaps() - before, 8u * 4000u);
}

TEST(Resample, RectanglesFarAwayOrUndefinedDrawNothing) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const FloatRect rects[] = {
        {nan, 0, 10, 10}, {0, 0, nan, 10}, {-inf, 0, inf, 10}, {0, -inf, 10, 5}, {0, 0, 10, inf},
        {1e30f, 0, 2e30f, 10}, {-2e30f, -2e30f, -1e30f, -1e30f}, {-3e38f, 0, 3e38f, 8},
        {-1e30f, 2, 1e30f, 3},  // the whole width at a vanishing scale
    };
    for (auto f : {StretchFilter::Nearest, StretchFilter::Linear, StretchFilter::Spline}) {
        Bitmap32 src = test::Pattern(300, 7);
        src.filter = f;
        for (const FloatRect& r : rects) {
            Bitmap32 dst(32, 8, 0xFF123456);
            const std::uint64_t before = ResampleTaps();
            StretchDraw(dst, r, dst.boundsRect(), src, src.boundsRect());
            EXPECT_LE(ResampleTaps() - before, 100000u);
            const bool finite = std::isfinite(r.left) && std::isfinite(r.right) && std::isfinite(r.top) &&
                                std::isfinite(r.bottom);
            if (!finite || r.left > 1e29f || r.bottom < 0) {
                EXPECT_TRUE(dst.samePixels(Bitmap32(32, 8, 0xFF123456)));
            }
        }
    }
}

TEST(Resample, FullyTransparentPixelsLendNoColourToTheirNeighbours) {
    // Opaque red beside fully transparent green, at every filter and scale
    // the smooth filters make: where anything of the red shows, nothing of
    // the green does; HalfSize the same.
    Bitmap32 src(17, 9, 0x0000FF00);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 8; ++x) src.setPixel(x, y, x == 7 ? 0x80C00000 : 0xFFC00000);
    for (StretchFilter f : {StretchFilter::Linear, StretchFilter::Spline})
        for (const auto& [w, h] : {std::pair{34, 18}, {40, 21}, {9, 5}, {6, 3}, {17, 9}, {51, 27}}) {
            const Bitmap32 out = Resampled(src, w, h, f);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const Color32 c = out.pixel(x, y);
                    if (AlphaOf(c) == 0) continue;
                    ASSERT_EQ(GreenOf(c), 0) << int(f) << " " << w << " x " << h << " at " << x << ", " << y;
                    ASSERT_GE(RedOf(c), 0xBF) << int(f) << " " << w << " x " << h << " at " << x << ", " << y;
                }
            // Drawn over white: red fading into white, never a green fringe.
            Bitmap32 card(w, h, 0xFFFFFFFF);
            Bitmap32 layer = src;
            layer.filter = f;
            layer.drawMode = DrawMode::Blend;
            StretchDraw(card, Rect{0, 0, w, h}, layer);
            for (size_t i = 0; i < card.pixelCount(); ++i) {
                ASSERT_LE(GreenOf(card.bits()[i]), BlueOf(card.bits()[i]) + 1);
            }
        }
    const Bitmap32 half = HalfSize(src);
    for (size_t i = 0; i < half.pixelCount(); ++i) {
        const Color32 c = half.bits()[i];
        if (AlphaOf(c) > 0) {
            EXPECT_EQ(c & 0x00FFFFFFu, 0x00C00000u) << i;
        }
    }
    EXPECT_EQ(half.pixel(2, 0), 0xFFC00000u);  // an opaque block averages as before
    EXPECT_EQ(half.pixel(8, 4), 0x0000FF00u);  // all transparent keeps its colour
}

TEST(Resample, OpaquePicturesAreInterpolatedAsStraightColours) {
    // Premultiplying changes nothing where every pixel is opaque: the same
    // bytes as the straight sums of the same weights (the dyadic scales take
    // the whole-number passes, the others the float ones).
    const Bitmap32 src = test::Pattern(23, 19);
    for (StretchFilter f : {StretchFilter::Linear, StretchFilter::Spline})
        for (const auto& [w, h] : {std::pair{46, 38}, {12, 10}, {31, 7}}) {
            Bitmap32 translucent = src;
            translucent.setPixel(0, 0, src.pixel(0, 0) & 0xFEFFFFFFu);
            const Bitmap32 a = Resampled(src, w, h, f), b = Resampled(translucent, w, h, f);
            // Away from the one changed pixel both ways agree to the bit.
            for (int y = h / 2; y < h; ++y)
                for (int x = w / 2; x < w; ++x) ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << w << " x " << h;
        }
}
