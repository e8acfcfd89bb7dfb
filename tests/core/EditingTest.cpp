/*
 * Checks the editing commands on a document: selecting an area frame, then copying or cutting it.
 * It also covers pasting a picture as a layer or as a new document, flattening, moving the canvas
 * into a layer and making a picked colour transparent, along with the undo kinds these record.
 */
#include <gtest/gtest.h>

#include "EditFixture.h"
#include "TestUtil.h"
#include "core/commands/Editing.h"
#include "core/document/Undo.h"
#include "core/gfx/Blend.h"

using namespace viramo;

// SelectAll covers the whole canvas. The copy is the composite, with the red layer at 5..15 and
// the pattern elsewhere. Afterwards no layer is selected and the area is not shaded.
TEST(Editing, SelectAllAndCopyGivesTheCompositeWithoutTheGreyTint) {
    Document d;
    d.setCanvas(test::Pattern(80, 60));
    const Layer& l = d.AddPhotograph(Bitmap32(10, 10, 0xFFFF0000), 40, 30);
    d.SetLayerLocation(l, {5, 5, 15, 15});
    SelectAll(d, 40, 30);
    auto copied = CopySelection(d);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->width(), 80);
    EXPECT_EQ(copied->pixel(7, 7), 0xFFFF0000u);
    EXPECT_EQ(copied->pixel(50, 40), d.canvas().pixel(50, 40));
    EXPECT_EQ(d.selection(), nullptr);  // the area stays, unselected
    EXPECT_EQ(d.areaShade(), 255);
}

TEST(Editing, AreaPlacementIsRoundedHalvesToEven) {
    Document d;
    d.setCanvas(test::Pattern(200, 100));
    // SelectArea at (50, 50) centres a 64 x 64 frame. Moved to 10.4..110.4 by 20.6..70.6, the area
    // rounds to 10..110 by 21..71, which gives 100 x 50 starting at canvas (10, 21).
    const Layer& f = SelectArea(d, 50, 50);
    EXPECT_EQ(f.location, (FloatRect{18, 18, 82, 82}));
    d.SetLayerLocation(f, {10.4f, 20.6f, 110.4f, 70.6f});
    auto copied = CopySelection(d);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->width(), 100);
    EXPECT_EQ(copied->height(), 50);
    EXPECT_EQ(copied->pixel(0, 0), d.canvas().pixel(10, 21));
    EXPECT_EQ(copied->pixel(99, 49), d.canvas().pixel(109, 70));
}

TEST(Editing, CutLeavesATransparentHoleOrIsRefusedOverLayers) {
    Document d;
    d.setCanvas(test::Pattern(50, 40));
    const Bitmap32 before = d.canvas();
    const Layer& f = SelectArea(d, 25, 20);
    d.SetLayerLocation(f, {10, 10, 20, 15});
    // Cutting from the canvas leaves transparent white and records a Holst undo, which brings the
    // whole canvas back.
    CutResult r = CutSelection(d);
    ASSERT_TRUE(r.picture);
    EXPECT_EQ(r.picture->pixel(0, 0), before.pixel(10, 10));
    EXPECT_EQ(d.canvas().pixel(15, 12), 0x00FFFFFFu);
    EXPECT_EQ(d.canvas().pixel(9, 12), before.pixel(9, 12));
    EXPECT_EQ(d.undo().undoKind, UndoKind::Holst);
    ASSERT_TRUE(Undo(d));
    EXPECT_TRUE(d.canvas().samePixels(before));
    // With a photograph layer: a fragment is refused, the layer itself can be cut.
    const Layer& photo = d.AddPhotograph(Bitmap32(4, 4, 0xFF00FF00), 5, 5);
    const Layer& area = SelectArea(d, 25, 20);
    r = CutSelection(d);
    EXPECT_TRUE(r.refused);
    EXPECT_FALSE(r.picture);
    EXPECT_EQ(d.indexOf(&area), d.indexOf(&area));
    d.SetSelection(&photo);
    // With the photograph itself selected, the cut gives its own 4 x 4 pixels and removes the
    // layer.
    r = CutSelection(d);
    ASSERT_TRUE(r.picture);
    EXPECT_EQ(r.picture->width(), 4);
    EXPECT_EQ(d.bitmapLayerCount(), 0);
}

TEST(Editing, PasteFlattenAndCanvasToLayer) {
    Document d;
    d.setCanvas(Bitmap32(800, 600, 0xFF000000));
    Bitmap32 clip(300, 200, 0x10FFFFFF);  // transparency does not travel
    // The 300 x 200 picture is centred on (400, 300), giving {250, 200, 550, 400}. Alpha is forced
    // to 255 and the nearest filter is used.
    const Layer& l = PastePicture(d, clip, 400, 300);
    EXPECT_EQ(l.location, (FloatRect{250, 200, 550, 400}));
    EXPECT_EQ(AlphaOf(l.bitmap.pixel(0, 0)), 255);
    EXPECT_EQ(l.bitmap.filter, StretchFilter::Nearest);
    d.SetLayerOpacity(128);
    // Flattening blends the layer into the canvas at opacity 128 (white over black gives 0x80) and
    // removes every layer, the band included.
    FlattenLayers(d);
    EXPECT_EQ(d.layerCount(), 0);
    EXPECT_EQ(d.rubberBand(), nullptr);
    EXPECT_EQ(d.canvas().pixel(400, 300), 0xFF808080u);
    EXPECT_EQ(d.canvas().pixel(10, 10), 0xFF000000u);
    // The canvas moves into a layer the size of the canvas, and the canvas is left transparent
    // white.
    const Layer& c = CanvasToLayer(d);
    EXPECT_EQ(c.location, (FloatRect{0, 0, 800, 600}));
    EXPECT_EQ(c.bitmap.pixel(400, 300), 0xFF808080u);
    EXPECT_EQ(d.canvas().pixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(d.selection(), &c);
    // Pasting as a new picture clears the layers and makes the picture's alpha opaque.
    PasteAsNewPicture(d, Bitmap32(30, 20, 0x00123456));
    EXPECT_EQ(d.layerCount(), 0);
    EXPECT_EQ(d.canvas().pixel(0, 0), 0xFF123456u);
}

TEST(Editing, TransparentColourFromAPick) {
    Document d;
    d.setCanvas(Bitmap32(100, 100));
    const Layer& l = d.AddPhotograph(Bitmap32(10, 10, 0xFFFFFFFF), 0, 0);
    d.SetLayerLocation(l, {0, 0, 20, 20});  // shown twice its size
    test::Edit(d, [&](DocumentEdit& e) {
        Bitmap32& b = e.pixels(l);
        b.setPixel(3, 3, 0xFFFEFFFF);  // near-white stays
        b.setPixel(4, 4, 0xFF000000);
        b.setPixel(5, 5, 0x00123456);  // fully transparent before: stays so (a turned layer's corners)
        b.setPixel(6, 6, 0x40123456);  // partly transparent, not matching: opaque again
    });
    // The 10 x 10 bitmap is shown at 20 x 20, so the point (2.2, 2.2) falls on bitmap pixel (1,
    // 1), which is white.
    auto white = PickLayerColour(d, 2.2, 2.2);
    ASSERT_TRUE(white);
    EXPECT_EQ(*white, 0xFFFFFFFFu);
    // Only exact matches are lifted: 0xFFFEFFFF stays opaque. A pixel that was fully transparent
    // stays so, and a partly transparent pixel that does not match becomes opaque again.
    MakeColourTransparent(d, *white);
    EXPECT_EQ(AlphaOf(l.bitmap.pixel(0, 0)), 0);
    EXPECT_EQ(AlphaOf(l.bitmap.pixel(3, 3)), 255);
    EXPECT_EQ(l.bitmap.pixel(5, 5), 0x00123456u);
    EXPECT_EQ(l.bitmap.pixel(6, 6), 0xFF123456u);
    EXPECT_EQ(d.undo().undoKind, UndoKind::Effect);
    // Outside the layer the bitmap's outer colour is picked: opaque black.
    auto outside = PickLayerColour(d, 60, 60);
    ASSERT_TRUE(outside);
    EXPECT_EQ(*outside, 0xFF000000u);
    MakeColourTransparent(d, *outside);
    EXPECT_EQ(AlphaOf(l.bitmap.pixel(4, 4)), 0);
    d.SetSelection(nullptr);
    // With no layer selected there is nothing to pick from.
    EXPECT_FALSE(PickLayerColour(d, 1, 1));
}
