/*
 * Tests the picture geometry edits: quarter turns and mirrors checked pixel by pixel, free
 * rotation shown through a preview session, the image size form and canvas resizing, canvas and
 * layer crops, and the contrast rings of relief and buttons. The edits that change a Document go
 * through a Commit function or a crop call. The tests then check the layer placements that result
 * and the kind of undo that was recorded, and some undo the edit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EditFixture.h"
#include "TestUtil.h"
#include "core/document/Undo.h"
#include "core/commands/Geometry.h"
#include "core/commands/PreviewSession.h"
#include "core/commands/ImageSizeFields.h"
#include "core/fx/Geometry.h"

using namespace viramo;

TEST(Geometry, QuarterTurnsAndMirrorsMoveEveryPixel) {
    Bitmap32 b(3, 2);
    const Color32 A = 0x110000A0, B = 0x220000B0, C = 0x330000C0, D = 0x440000D0, E = 0x550000E0, F = 0x660000F0;
    // The letters lay out a 3 x 2 grid: A B C on row 0 and D E F on row 1.
    b.setPixel(0, 0, A), b.setPixel(1, 0, B), b.setPixel(2, 0, C);
    b.setPixel(0, 1, D), b.setPixel(1, 1, E), b.setPixel(2, 1, F);
    // A clockwise turn (true) gives a 2 x 3 picture with r(x, y) = b(y, h-1-x): r(0,0) = b(0,1) =
    // D and r(1,0) = b(0,0) = A.
    Bitmap32 r = Turned90(b, true);
    ASSERT_EQ(r.width(), 2);
    EXPECT_EQ(r.pixel(0, 0), D);
    EXPECT_EQ(r.pixel(1, 0), A);
    EXPECT_EQ(r.pixel(0, 2), F);
    EXPECT_EQ(r.pixel(1, 2), C);
    // The other way, l(x, y) = b(w-1-y, x): l(0,0) = b(2,0) = C and l(1,0) = b(2,1) = F.
    Bitmap32 l = Turned90(b, false);
    EXPECT_EQ(l.pixel(0, 0), C);
    EXPECT_EQ(l.pixel(1, 0), F);
    EXPECT_EQ(l.pixel(0, 2), A);
    EXPECT_EQ(l.pixel(1, 2), D);
    const Bitmap32 p = test::Pattern(7, 5, false);
    EXPECT_TRUE(Turned90(Turned90(p, true), false).samePixels(p));
    EXPECT_TRUE(Turned90(Turned90(Turned90(Turned90(p, true), true), true), true).samePixels(p));
    EXPECT_TRUE(Mirrored(Mirrored(p, true), true).samePixels(p));
    EXPECT_TRUE(Mirrored(Mirrored(p, false), false).samePixels(p));
    // Mirroring with true flips top to bottom: in the 7 x 5 pattern, row 0 takes row 4.
    EXPECT_EQ(Mirrored(p, true).pixel(2, 0), p.pixel(2, 4));
}

// Large enough to be shared out in bands: every pixel still lands where one by one it would.
TEST(Geometry, QuarterTurnsAndMirrorsOfALargePictureMoveEveryPixel) {
    const Bitmap32 p = test::Pattern(1201, 703, false);
    const int w = p.width(), h = p.height();
    const Bitmap32 r = Turned90(p, true), l = Turned90(p, false);
    const Bitmap32 v = Mirrored(p, true), m = Mirrored(p, false);
    ASSERT_EQ(r.width(), h);
    ASSERT_EQ(r.height(), w);
    ASSERT_EQ(l.width(), h);
    bool same = true;
    // The four mappings are accumulated into one flag, so a mismatch yields one failure instead of
    // one per pixel.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            same = same && r.pixel(h - 1 - y, x) == p.pixel(x, y) && l.pixel(y, w - 1 - x) == p.pixel(x, y) &&
                   v.pixel(x, h - 1 - y) == p.pixel(x, y) && m.pixel(w - 1 - x, y) == p.pixel(x, y);
    EXPECT_TRUE(same);
}

TEST(Geometry, TurningALayerSwapsItsPlacementAboutTheTopLeftAndUndoes) {
    Document d;
    d.setCanvas(Bitmap32(100, 100));
    const Layer& l = d.AddPhotograph(Bitmap32(30, 10), 0, 0);
    d.SetLayerLocation(l, {5, 6, 65, 26});
    // The 60 x 20 placement at (5, 6) becomes 20 x 60 with the same top-left, giving {5, 6, 25,
    // 66}; the 30 x 10 bitmap becomes 10 wide.
    CommitTurn(d, TurnedLayer(l.bitmap, l.location, true));
    EXPECT_EQ(l.location, (FloatRect{5, 6, 25, 66}));
    EXPECT_EQ(l.bitmap.width(), 10);
    EXPECT_EQ(d.rubberBand()->location, l.location);
    ASSERT_TRUE(Undo(d));
    EXPECT_EQ(l.location, (FloatRect{5, 6, 65, 26}));
    // A mirror is recorded under the Effect undo kind, while a turn is not checked here.
    CommitMirror(d, Mirrored(l.bitmap, false));
    EXPECT_EQ(d.undo().undoKind, UndoKind::Effect);
}

TEST(Geometry, FreeRotation) {
    Document d;
    d.setCanvas(Bitmap32(500, 500));
    const Layer& l = d.AddPhotograph(test::Pattern(200, 100), 0, 0);
    d.SetLayerLocation(l, {10, 20, 210, 120});
    const Bitmap32 original = l.bitmap;
    // As "Поворот…" shows each angle: turned from the untouched layer its preview session keeps.
    PreviewSession session(d, UndoKind::Geom);
    // Every angle is turned from the layer the session kept before the first Show, not from the
    // last preview, so turning again does not compound resampling.
    const auto turn = [&](int degrees, bool linear) {
        LayerPicture turned = RotatedLayer({session.original(), session.originalPlacement()}, degrees, linear);
        session.Show(std::move(turned.bitmap), turned.location);
    };
    // At 0 degrees the size stays 200 x 100, but a band two pixels wide on every edge turns
    // transparent while pixel 2 stays opaque.
    turn(0, false);
    ASSERT_EQ(l.bitmap.width(), 200);
    EXPECT_EQ(l.bitmap.pixel(50, 50), original.pixel(50, 50));  // colours stay in place
    EXPECT_EQ(AlphaOf(l.bitmap.pixel(50, 50)), 255);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(AlphaOf(l.bitmap.pixel(i, 50)), 0);
        EXPECT_EQ(AlphaOf(l.bitmap.pixel(199 - i, 50)), 0);
        EXPECT_EQ(AlphaOf(l.bitmap.pixel(50, i)), 0);
        EXPECT_EQ(AlphaOf(l.bitmap.pixel(50, 99 - i)), 0);
    }
    EXPECT_EQ(AlphaOf(l.bitmap.pixel(2, 50)), 255);
    turn(90, true);
    EXPECT_EQ(l.bitmap.width(), 100);
    EXPECT_EQ(l.bitmap.height(), 200);
    turn(45, true);
    // At 45 degrees each side is (200 + 100) / sqrt 2 = 212.13, so the bitmap is 212 pixels and
    // the placement 212.13 wide from the same left edge.
    EXPECT_EQ(l.bitmap.width(), 212);
    EXPECT_EQ(l.bitmap.height(), 212);
    EXPECT_EQ(AlphaOf(l.bitmap.pixel(2, 2)), 0);  // the corners outside the turned picture
    EXPECT_EQ(AlphaOf(l.bitmap.pixel(106, 106)), 255);
    EXPECT_EQ(l.location.left, 10.f);
    EXPECT_NEAR(l.location.right - l.location.left, 212.13, 0.01);
}

TEST(Geometry, ImageSizeFieldsAndResizing) {
    ImageSizeFields f;
    f.FormActivate(800, 600);
    // 800 x 600 x 4 bytes = 1,920,000 bytes, or 1875 KB; 400 x 300 gives 480,000 / 1024 = 468.75,
    // shown as 469.
    EXPECT_EQ(f.kilobytes(), 1875);
    f.Edit1Change(400, true);
    EXPECT_EQ(f.height(), 300);
    EXPECT_EQ(f.kilobytes(), 469);
    f.FormActivate(800, 600);
    // Typing a size in kilobytes derives both sides in the same proportion: 469 KB gives back 400
    // x 300.
    f.Edit3Change(469);
    EXPECT_EQ(f.width(), 400);
    EXPECT_EQ(f.height(), 300);
    // Changing the height with false leaves the width as it is.
    f.Edit2Change(150, false);
    EXPECT_EQ(f.width(), 400);
    Document d;
    d.setCanvas(test::Pattern(800, 600));
    const Layer& l = d.AddPhotograph(Bitmap32(10, 10), 0, 0);
    d.SetLayerLocation(l, {101, 51, 301, 151});
    CommitImageSize(d, ResizedCanvas(d.canvas(), 800, 600, 0));  // unchanged: the undo is recorded, nothing else
    EXPECT_EQ(d.undo().undoKind, UndoKind::Size);
    EXPECT_EQ(l.location, (FloatRect{101, 51, 301, 151}));
    // Halving the canvas halves the layer placement: 50.5, 25.5, 150.5 and 75.5 land on 50, 26,
    // 150 and 76.
    CommitImageSize(d, ResizedCanvas(d.canvas(), 400, 300, 1));
    EXPECT_EQ(d.canvas().width(), 400);
    EXPECT_EQ(l.location, (FloatRect{50, 26, 150, 76}));
}

TEST(Geometry, CanvasCropWithProportionsAndClamping) {
    Document d;
    d.setCanvas(test::Pattern(400, 300));
    const Bitmap32 before = d.canvas();
    const Layer& l = d.AddPhotograph(Bitmap32(10, 10), 0, 0);
    d.SetLayerLocation(l, {150, 80, 250, 180});
    const Layer& f = d.CreateFrameLayer(200, 150, kCropFrameTag);
    d.SetSelection(&f);
    d.SetLayerLocation(f, {100, 50, 300, 60});
    // For the frame 200 wide, the entries give heights of 200, 112 and, turned to portrait, 356
    // from its top at 50.
    for (auto [entry, portrait, bottom] : {std::tuple{1, false, 250.f}, {3, false, 162.f}, {3, true, 406.f}}) {
        ApplyCropProportions(d, entry, portrait);
        EXPECT_EQ(f.location.bottom, bottom);
    }
    // Reaching below the canvas: clamped to it.
    CanvasCrop(d);
    EXPECT_EQ(d.canvas().width(), 200);
    EXPECT_EQ(d.canvas().height(), 250);
    EXPECT_EQ(d.canvas().pixel(0, 0), before.pixel(100, 50));
    EXPECT_EQ(d.undo().cropOffsetX, 100);
    EXPECT_EQ(l.location, (FloatRect{50, 30, 150, 130}));
    EXPECT_TRUE(l.cropped);
    for (int i = 0; i < d.layerCount(); ++i) EXPECT_FALSE(d.layer(i).isFrame());
    ASSERT_TRUE(Undo(d));
    EXPECT_TRUE(d.canvas().samePixels(before));
    EXPECT_EQ(l.location, (FloatRect{150, 80, 250, 180}));
}

TEST(Geometry, LayerCropKeepsScaleAndAlpha) {
    Document d;
    d.setCanvas(Bitmap32(500, 500));
    const Layer& l = d.AddPhotograph(Bitmap32(1, 1), 0, 0);
    test::SetPixels(d, l, test::Pattern(400, 200, false));
    const Bitmap32 before = l.bitmap;
    d.SetLayerLocation(l, {10, 20, 210, 120});  // half size
    // The crop rectangle is in bitmap pixels: 100 x 100 of them kept, shown at half size as 50 x
    // 50, from the same top-left.
    LayerCrop(d, {50, 30, 150, 130});
    ASSERT_EQ(l.bitmap.width(), 100);
    EXPECT_EQ(l.bitmap.height(), 100);
    EXPECT_EQ(l.bitmap.pixel(0, 0), before.pixel(50, 30));  // alpha of the kept pixels unchanged
    EXPECT_EQ(l.location, (FloatRect{10, 20, 60, 70}));
    EXPECT_EQ(d.undo().undoKind, UndoKind::Geom);
}

TEST(Geometry, ReliefAndButtonRings) {
    // For 400 and 3 there are 12 rings, stepping down by 2 from 12 to -10; the two button variants
    // step by 3 or by 6 over 16 rings.
    EXPECT_EQ(ReliefContrasts(400, 3), (std::vector<int>{12, 10, 8, 6, 4, 2, 0, -2, -4, -6, -8, -10}));
    EXPECT_EQ(ButtonContrasts(800, 2, 6, false),
              (std::vector<int>{48, 45, 42, 39, 36, 33, 30, 27, 24, 21, 18, 15, 12, 9, 6, 3}));
    EXPECT_EQ(ButtonContrasts(800, 2, 6, true),
              (std::vector<int>{48, 42, 36, 30, 24, 18, 12, 6, 0, -6, -12, -18, -24, -30, -36, -42}));
    EXPECT_EQ(ButtonDepthFor(1000), 5);
    EXPECT_EQ(ButtonDepthFor(200), 16);
    EXPECT_EQ(ButtonDepthFor(10000), 1);
    // An outer border of "Граница" 0 adds exactly the relief thickness on each side.
    Bitmap32 b(400, 100, 0xFF808080);
    Relief(b, 3, true, 0xFFC0C0C0, 0);
    // With border 0 each side grows by 12, one pixel per ring; with border 50 the width grows by
    // 36 instead.
    EXPECT_EQ(b.width(), 424);
    EXPECT_EQ(b.height(), 124);
    Bitmap32 c(400, 100, 0xFF808080);
    Relief(c, 3, true, 0xFFC0C0C0, 50);
    EXPECT_EQ(c.width(), 436);
    EXPECT_EQ(c.pixel(15, 50), 0xFFC0C0C0u);  // inside the border, past the rings
    Bitmap32 ring(400, 100, 0xFF808080);
    Relief(ring, 3, false, 0, 0);
    // Ring 6 has contrast 0 in the list above, so its pixels keep the fill, while the outermost
    // ring changes.
    EXPECT_EQ(ring.pixel(6, 50), 0xFF808080u);  // the ring of contrast 0 leaves its pixels
    EXPECT_NE(ring.pixel(0, 50), 0xFF808080u);
}
