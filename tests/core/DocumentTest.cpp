/*
 * Checks the Document's layer stack. The rubber band marks the selection and sits on top of the
 * layers. The tests cover adding photographs sized to the canvas, cloning, deletion keeping undo
 * records aligned with their layers, clamped reordering, frame layers that clicks and rendering
 * drop, hit testing, compositing with master alpha, and rescaling a bitmap to its placement. A
 * listener collects change flags, and the Enabling functions give the menu and button states for
 * each selection.
 */
#include <gtest/gtest.h>

#include "EditFixture.h"
#include "TestUtil.h"
#include "core/document/Document.h"
#include "core/document/Enabling.h"
#include "core/document/Undo.h"

using namespace viramo;

namespace {

// Change flags are ORed together. The test zeroes `seen` before the step it checks.
struct Recorder : DocumentListener {
    unsigned seen = 0;
    void documentChanged(unsigned c) override { seen |= c; }
};

void WithCanvas(Document& d, int w = 800, int h = 600) { d.setCanvas(Bitmap32(w, h, 0xFF000000)); }

// AddPhotograph selects the new layer, so callers get it both placed and selected.
const Layer& AddAt(Document& d, FloatRect where, int w = 100, int h = 50) {
    const Layer& l = d.AddPhotograph(Bitmap32(w, h, 0xFFFFFFFF), 0, 0);
    d.SetLayerLocation(l, where);
    return l;
}

}  // namespace

// On an 800 x 600 canvas, the 3000 x 2000 picture is brought to a height of 540 with its width
// following at 3:2, giving 810. It is centred on (400, 300). The 400 x 300 picture keeps its size
// around (100, 100). The 2000 x 500 picture is not too tall, so it keeps its width of 2000.
TEST(Document, AddingAPhotographSizesItByHeightAndCentresIt) {
    Document d;
    WithCanvas(d);
    const Layer& big = d.AddPhotograph(Bitmap32(3000, 2000), 400, 300);
    EXPECT_EQ(big.location, (FloatRect{400 - 405, 300 - 270, 400 + 405, 300 + 270}));  // 810 x 540
    EXPECT_EQ(big.bitmap.filter, StretchFilter::Linear);
    EXPECT_EQ(big.bitmap.drawMode, DrawMode::Blend);
    EXPECT_EQ(AlphaOf(big.bitmap.pixel(0, 0)), 255);  // every alpha made opaque
    const Layer& small = d.AddPhotograph(Bitmap32(400, 300), 100, 100);
    EXPECT_EQ(small.location, (FloatRect{-100, -50, 300, 250}));
    const Layer& wide = d.AddPhotograph(Bitmap32(2000, 500), 0, 0);  // wider than the canvas, not taller
    EXPECT_EQ(wide.location.width(), 2000.f);
    EXPECT_EQ(d.selection(), &wide);
}

TEST(Document, SelectionBringsTheRubberBandOnTopAndHidesItWhenCleared) {
    Document d;
    WithCanvas(d);
    Recorder rec;
    d.addListener(&rec);
    EXPECT_EQ(d.rubberBand(), nullptr);
    const Layer& a = AddAt(d, {10, 10, 110, 60});
    ASSERT_NE(d.rubberBand(), nullptr);
    // The band is expected at the last index, above every layer.
    EXPECT_EQ(d.indexOf(d.rubberBand()), d.layerCount() - 1);
    EXPECT_EQ(d.rubberBand()->location, a.location);
    const Layer& b = AddAt(d, {0, 0, 5, 5});
    EXPECT_EQ(d.layerCount(), 3);  // two layers and the band, the band on top
    EXPECT_EQ(d.indexOf(d.rubberBand()), 2);
    rec.seen = 0;
    // b is already selected after being added, so selecting it again must send no flag.
    d.SetSelection(&b);  // already selected: nothing happens
    EXPECT_EQ(rec.seen, 0u);
    d.SetSelection(nullptr);
    EXPECT_FALSE(d.rubberBand()->visible);
    EXPECT_FALSE(d.rubberBand()->mouseInput);
    EXPECT_TRUE(rec.seen & kSelectionChanged);
    d.SetSelection(&a);
    EXPECT_TRUE(d.rubberBand()->visible);
    EXPECT_EQ(d.rubberBand()->location, a.location);
    // Reset empties the stack, so no band and no selection remain.
    d.ResetDocument();
    EXPECT_EQ(d.layerCount(), 0);
    EXPECT_EQ(d.rubberBand(), nullptr);
    EXPECT_EQ(d.selection(), nullptr);
    EXPECT_TRUE(rec.seen & kDocumentReset);  // its views go back to 100%
}

// The clone is offset by 30 in x and in y and is expected to keep opacity 100 and the nearest
// filter set by SetLayerInterpolation(false).
TEST(Document, CloneIsMovedThirtyPixelsAndKeepsOpacity) {
    Document d;
    WithCanvas(d);
    const Layer& a = AddAt(d, {10, 10, 110, 60});
    d.SetLayerOpacity(100);
    d.SetLayerInterpolation(false);
    const Layer* c = d.CloneSelection();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->location, (FloatRect{40, 40, 140, 90}));
    EXPECT_EQ(c->bitmap.masterAlpha, 100);
    EXPECT_EQ(c->bitmap.filter, StretchFilter::Nearest);
    EXPECT_EQ(d.selection(), c);
    EXPECT_TRUE(c->bitmap.samePixels(a.bitmap));
    d.SetSelection(nullptr);
    EXPECT_EQ(d.CloneSelection(), nullptr);
}

// Deleting a layer below the recorded one moves the record's index down by one. Deleting the
// recorded layer itself clears the record to None. Canvas records and layers above are left alone.
TEST(Document, DeletingKeepsTheUndoRecordsPointingAtTheirLayers) {
    struct Case {
        const char* name;
        int deleteIndex, undoIndex;
        UndoKind expectKind;
        int expectIndex;
    } cases[] = {
        {"layer below the recorded one", 0, 1, UndoKind::Effect, 0},
        {"the recorded layer itself", 1, 1, UndoKind::None, 1},
        {"any layer with the canvas recorded", 1, kCanvasLayerIndex, UndoKind::Effect, kCanvasLayerIndex},
        {"a layer above the recorded one", 2, 0, UndoKind::Effect, 0},
    };
    for (const auto& c : cases) {
        Document d;
        WithCanvas(d);
        for (int i = 0; i < 3; ++i) AddAt(d, {float(i), 0, 10, 10});
        // An "effect" record of the same picture on both sides.
        d.SetSelection(c.undoIndex == kCanvasLayerIndex ? nullptr : &d.layer(c.undoIndex));
        // Record, undo and record again, so the undo and redo records both point at the same
        // picture and both sides can be checked after deleting.
        RecordUndo(d, UndoKind::Effect);
        ASSERT_TRUE(Undo(d)) << c.name;
        RecordUndo(d, UndoKind::Effect);
        d.SetSelection(&d.layer(c.deleteIndex));
        d.DeleteSelection();
        EXPECT_EQ(d.undo().undoKind, c.expectKind) << c.name;
        EXPECT_EQ(d.undo().undoLayerIndex, c.expectIndex) << c.name;
        EXPECT_EQ(d.undo().redoKind, c.expectKind) << c.name;
        EXPECT_EQ(d.undo().redoLayerIndex, c.expectIndex) << c.name;
        EXPECT_EQ(d.selection(), nullptr);
        // Three layers and the band, less the deleted layer, leaves 3.
        EXPECT_EQ(d.layerCount(), 3) << c.name;  // two layers and the band
    }
}

TEST(Document, ReorderingIsClampedAndFollowsTheMenuRules) {
    Document d;
    WithCanvas(d);
    const Layer& a = AddAt(d, {0, 0, 1, 1});
    const Layer& b = AddAt(d, {0, 0, 1, 1});
    const Layer& c = AddAt(d, {0, 0, 1, 1});           // stack: a b c band
    // bringToFront is off while the selection is the top layer under the band.
    EXPECT_FALSE(SelectionMenuState(d).bringToFront);  // c is already just under the band
    EXPECT_TRUE(SelectionMenuState(d).sendToBack);
    d.SendToBack();
    EXPECT_EQ(d.indexOf(&c), 0);
    d.MoveDown();  // clamped at 0
    EXPECT_EQ(d.indexOf(&c), 0);
    EXPECT_FALSE(SelectionMenuState(d).sendToBack);
    d.BringToFront();
    EXPECT_EQ(d.indexOf(&c), 2);
    // Moving up can pass the band: c goes from 2 to 3, and 3 is the top index.
    d.MoveUp();  // above the rubber band
    EXPECT_EQ(d.indexOf(&c), 3);
    d.MoveUp();  // clamped at the top
    EXPECT_EQ(d.indexOf(&c), 3);
    d.SetSelection(&a);
    d.MoveUp();
    EXPECT_EQ(d.indexOf(&a), 1);
    EXPECT_EQ(d.indexOf(&b), 0);
    d.SetSelection(nullptr);
    d.BringToFront();  // nothing selected: nothing happens
    EXPECT_EQ(d.indexOf(&a), 1);
}

TEST(Document, FrameLayersAreDroppedAndSelectionsEnableTheMenus) {
    Document d;
    WithCanvas(d);
    EXPECT_TRUE(ProcessingMenuEnabled(d));
    EXPECT_FALSE(ReorderButtonsEnabled(d));
    AddAt(d, {0, 0, 10, 10});
    const Layer& f = d.CreateFrameLayer(400, 300, kCropFrameTag);
    // The frame is 64 x 64 and centred on the point (400, 300), giving {368, 268, 432, 332}.
    EXPECT_EQ(f.location, (FloatRect{368, 268, 432, 332}));
    d.SetSelection(&f);
    // With a frame selected, processing and colour balance are off, but removal and the reorder
    // buttons are on.
    EXPECT_FALSE(ProcessingMenuEnabled(d));
    EXPECT_FALSE(ImageMenuState(d).colourBalance);
    EXPECT_TRUE(ImageMenuState(d).all);
    EXPECT_TRUE(SelectionMenuState(d).remove);
    EXPECT_FALSE(SelectionMenuState(d).others);
    EXPECT_TRUE(ReorderButtonsEnabled(d));
    d.DropFrameLayer();
    EXPECT_EQ(d.selection(), nullptr);
    for (int i = 0; i < d.layerCount(); ++i) EXPECT_FALSE(d.layer(i).isFrame());
    Document empty;
    EXPECT_FALSE(ImageMenuState(empty).all);
    EXPECT_FALSE(ProcessingMenuEnabled(empty));
    EXPECT_FALSE(SaveEntriesEnabled(empty));
    EXPECT_TRUE(EditMenuState(empty, true).pasteAsNew);
    EXPECT_FALSE(EditMenuState(empty, true).paste);
}

TEST(Document, LayerAtFindsTheTopmostLayerUnderAPoint) {
    Document d;
    WithCanvas(d);
    const Layer& a = AddAt(d, {0, 0, 100, 100});
    const Layer& b = AddAt(d, {50, 50, 150, 150});
    EXPECT_EQ(d.LayerAt(75, 75), &b);
    EXPECT_EQ(d.LayerAt(25, 25), &a);
    // Right and bottom edges are exclusive, so (150, 150) misses b, which spans 50 to 150.
    EXPECT_EQ(d.LayerAt(150, 150), nullptr);  // right and bottom edges are outside
}

// The white layer at opacity 128 over black should give 0x80 in each channel. (29, 25) lies just
// left of the layer. The frame's area (5, 5) must stay black.
TEST(Document, RenderCompositeBlendsAtMasterAlphaAndClipsToTheCanvas) {
    Document d;
    WithCanvas(d, 40, 30);
    test::Edit(d, [](DocumentEdit& e) { e.canvas().clear(0xFF000000); });
    const Layer& l = d.AddPhotograph(Bitmap32(20, 10, 0xFFFFFFFF), 0, 0);
    d.SetLayerLocation(l, {30, 20, 50, 30});  // half outside
    d.SetLayerOpacity(128);
    d.CreateFrameLayer(5, 5, kSelectionFrameTag);  // never part of the picture
    d.RenderComposite();
    const Bitmap32& c = d.compositeImage();
    ASSERT_EQ(c.width(), 40);
    EXPECT_EQ(d.selection(), nullptr);
    EXPECT_EQ(c.pixel(35, 25), 0xFF808080u);  // half-way between black and white
    EXPECT_EQ(c.pixel(29, 25), 0xFF000000u);
    EXPECT_EQ(c.pixel(5, 5), 0xFF000000u);  // no grey window from the frame
    EXPECT_EQ(d.layerCount(), 3);           // the document itself is unchanged
}

TEST(Document, RescalingTheLayerBitmapToItsPlacement) {
    Document d;
    WithCanvas(d);
    const Layer& l = AddAt(d, {10.4f, 20.f, 60.6f, 45.f}, 200, 100);
    // The bitmap is rescaled to whole pixels: width round(60.6) - round(10.4) = 61 - 10 = 51 and
    // height 25. The right edge becomes 10.4 + 51 = 61.4, and the document is marked changed.
    d.LayerRescaleClick();
    EXPECT_EQ(l.bitmap.width(), 51);  // rnd(60.6) - rnd(10.4)
    EXPECT_EQ(l.bitmap.height(), 25);
    EXPECT_EQ(l.location, (FloatRect{10.4f, 20.f, 61.4f, 45.f}));
    EXPECT_EQ(d.modifiedMark(), kMarkChanged);
    d.SetLayerLocation(l, {0, 0, 7, 7});
    // Resetting the scale places the bitmap at its own 51 x 25 size from the left-top corner of
    // its location.
    d.LayerResetScaleClick();
    EXPECT_EQ(l.location, (FloatRect{0, 0, 51, 25}));
}

TEST(Document, ClicksSelectLayersAndRemoveFramesBesideThem) {
    Document d;
    WithCanvas(d);
    const Layer& a = AddAt(d, {0, 0, 100, 100});
    const Layer& f = d.CreateFrameLayer(400, 300, kCropFrameTag);
    d.SetSelection(&f);
    d.ClickAt(400, 300, false);  // on the frame: it stays selected and stays
    EXPECT_EQ(d.selection(), &f);
    d.ClickAt(50, 50, false);  // on the layer: selected, the frame goes
    EXPECT_EQ(d.selection(), &a);
    EXPECT_EQ(d.indexOf(&f), -1);
    d.CreateFrameLayer(400, 300, kSelectionFrameTag);
    // With `true`, the click lands on the selected layer's band. The selection stays and the
    // selection frame is removed.
    d.ClickAt(50, 50, true);  // on the rubber band of the selected layer
    EXPECT_EQ(d.selection(), &a);
    for (int i = 0; i < d.layerCount(); ++i) EXPECT_FALSE(d.layer(i).isFrame());
    d.CreateFrameLayer(400, 300, kCropFrameTag);
    d.ClickAt(700, 500, false);  // beside everything
    EXPECT_EQ(d.selection(), nullptr);
    EXPECT_FALSE(d.rubberBand()->visible);
    for (int i = 0; i < d.layerCount(); ++i) EXPECT_FALSE(d.layer(i).isFrame());
}
