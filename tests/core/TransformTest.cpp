/*
 * Exercises Transform, which draws a source bitmap into a destination through one of two mappings.
 * A projective mapping sends a source rectangle onto four destination corners. An affine mapping
 * is built by chaining translate, rotate and scale calls. The source's filter and drawMode fields
 * choose the sampling and how pixels combine, so each test sets them before the call. The cases
 * pin down an exact copy under the identity, untouched pixels outside the mapped shape, pixel
 * order under a quarter turn, the affine bounds, and that degenerate or huge parameters draw
 * nothing or stay inside the destination.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "TestUtil.h"
#include "core/gfx/Transform.h"

using namespace viramo;

TEST(Transform, ProjectiveOntoTheIdentityQuadCopiesTheSource) {
    // Under the identity mapping, every filter must reproduce the see-through pattern exactly,
    // alpha included, replacing the destination's fill.
    for (auto f : {StretchFilter::Nearest, StretchFilter::Linear, StretchFilter::Spline}) {
        Bitmap32 src = test::Pattern(13, 9, false);
        src.filter = f;
        Bitmap32 dst(13, 9, 0x12345678);
        ProjectiveTransformation t;
        t.srcRect = FloatRect{0, 0, 13, 9};
        t.corners = {FloatPoint{0, 0}, FloatPoint{13, 0}, FloatPoint{13, 9}, FloatPoint{0, 9}};
        Transform(dst, src, t);
        EXPECT_TRUE(dst.samePixels(src)) << static_cast<int>(f);
    }
}

TEST(Transform, ProjectiveTrapezoidLeavesOutsideUntouched) {
    Bitmap32 src(200, 100, 0xFFFF0000);
    src.drawMode = DrawMode::Blend;
    src.filter = StretchFilter::Linear;
    Bitmap32 dst(200, 100, 0x00FFFFFF);
    ProjectiveTransformation t;
    t.srcRect = FloatRect{0, 0, 200, 100};
    // Corners run top-left, top-right, bottom-right, bottom-left. Here the top edge is pulled in
    // by 30 pixels at each side. The triangles left at the top corners keep the transparent white,
    // while the inside and the bottom-left edge get opaque red.
    t.corners = {FloatPoint{30, 0}, FloatPoint{170, 0}, FloatPoint{200, 100}, FloatPoint{0, 100}};
    Transform(dst, src, t);
    EXPECT_EQ(dst.pixel(2, 2), 0x00FFFFFFu);    // top-left corner outside the trapezoid
    EXPECT_EQ(dst.pixel(197, 2), 0x00FFFFFFu);  // top-right
    EXPECT_EQ(dst.pixel(100, 50), 0xFFFF0000u);
    EXPECT_EQ(dst.pixel(1, 98), 0xFFFF0000u);
}

TEST(Transform, AffineQuarterTurnMovesPixelsClockwise) {
    // 3 x 2: A B C / D E F turned right gives D A / E B / F C.
    Bitmap32 src(3, 2);
    const Color32 A = 0xFF0000A0, B = 0xFF0000B0, C = 0xFF0000C0, D = 0xFF0000D0, E = 0xFF0000E0, F = 0xFF0000F0;
    src.setPixel(0, 0, A), src.setPixel(1, 0, B), src.setPixel(2, 0, C);
    src.setPixel(0, 1, D), src.setPixel(1, 1, E), src.setPixel(2, 1, F);
    AffineTransformation t;
    t.srcRect = FloatRect{0, 0, 3, 2};
    // The steps compose in call order. First the 3x2 source is centred on the origin. The turn
    // then gives x from -1 to 1 and y from -1.5 to 1.5. Finally translate(1, 1.5) moves that to a
    // 2x3 box at 0,0.
    t.translate(-1.5, -1);
    t.rotate(90);
    t.translate(1, 1.5);
    const FloatRect b = t.transformedBounds();
    EXPECT_NEAR(b.width(), 2, 1e-5);
    EXPECT_NEAR(b.height(), 3, 1e-5);
    Bitmap32 dst(2, 3, 0);
    Transform(dst, src, t);
    EXPECT_EQ(dst.pixel(0, 0), D);
    EXPECT_EQ(dst.pixel(1, 0), A);
    EXPECT_EQ(dst.pixel(0, 1), E);
    EXPECT_EQ(dst.pixel(1, 1), B);
    EXPECT_EQ(dst.pixel(0, 2), F);
    EXPECT_EQ(dst.pixel(1, 2), C);
}

// The source is centred, then turned 45 degrees, so both bounds are (200 + 100) / sqrt 2 = 150
// sqrt 2, about 212.13.
TEST(Transform, AffineBoundsOfA45DegreeTurn) {
    AffineTransformation t;
    t.srcRect = FloatRect{0, 0, 200, 100};
    t.translate(-100, -50);
    t.rotate(45);
    const FloatRect b = t.transformedBounds();
    EXPECT_NEAR(b.width(), 150 * std::sqrt(2.0), 1e-3);  // |200 cos| + |100 sin|
    EXPECT_NEAR(b.height(), 150 * std::sqrt(2.0), 1e-3);
}

TEST(Transform, UndefinedOrFarAwayTransformationsDrawNothing) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (auto f : {StretchFilter::Nearest, StretchFilter::Linear, StretchFilter::Spline}) {
        Bitmap32 src = test::Pattern(20, 10);
        src.filter = f;
        const Bitmap32 blank(16, 16, 0xFF405060);
        // Affine: scaled to nothing, beyond every float, undefined, or moved far away.
        for (auto [sx, dx] : {std::pair{0.0, 0.0}, {1e300, 0.0}, {nan, 0.0}, {1.0, 1e12}, {1.0, -inf}, {inf, 3.0}}) {
            AffineTransformation t;
            t.srcRect = FloatRect{0, 0, 20, 10};
            t.scale(sx, sx);
            t.translate(dx, 0);
            Bitmap32 dst = blank;
            Transform(dst, src, t);
            EXPECT_TRUE(dst.samePixels(blank)) << sx << " " << dx;
        }
        // Projective: a corner undefined or far outside the float range.
        for (double c : {nan, inf, 1e200, -1e40}) {
            // A corner that is NaN, infinite or beyond float range makes the mapping ill-defined.
            // This loop only needs Transform to return without drawing outside dst.
            ProjectiveTransformation t;
            t.srcRect = FloatRect{0, 0, 20, 10};
            t.corners = {FloatPoint{0, 0}, FloatPoint{c, 0}, FloatPoint{16, 16}, FloatPoint{0, 16}};
            Bitmap32 dst = blank;
            Transform(dst, src, t);  // anything may be drawn, but within dst and without undefined arithmetic
        }
    }
}
