/*
 * Tests that one recorded step can be taken back and done again on a Document: each test calls
 * RecordUndo with a kind before changing the document, then calls Undo and Redo and checks pixels,
 * layer locations, canvas size and the undoKind and redoKind slots. The kind decides what comes
 * back: canvas pixels for Effect and Holst, a layer's bitmap and placement for Geom, layers
 * rescaled for Size, and layers shifted by the offset RecordCropOffset adds after the record for
 * Crop. Undo moves the record into the redo slot, and Redo moves it back.
 */
#include <gtest/gtest.h>

#include "EditFixture.h"
#include "TestUtil.h"
#include "core/document/Undo.h"

using namespace viramo;

namespace {
void Fill(Bitmap32& b, Color32 c) { b.clear(c); }
}  // namespace

TEST(Undo, EffectOnTheCanvasUndoesAndRedoes) {
    Document d;
    d.setCanvas(Bitmap32(4, 4, 0xFF111111));
    // The record is taken before the edit, so it holds the 0xFF111111 canvas that Undo brings
    // back.
    RecordUndo(d, UndoKind::Effect);
    test::Edit(d, [](DocumentEdit& e) { Fill(e.canvas(), 0xFF222222); });
    ASSERT_TRUE(Undo(d));
    EXPECT_EQ(d.canvas().pixel(0, 0), 0xFF111111u);
    // Undo empties the undo slot and fills the redo slot, so a second Undo straight away would
    // have nothing to take back.
    EXPECT_EQ(d.undo().undoKind, UndoKind::None);
    EXPECT_EQ(d.undo().redoKind, UndoKind::Effect);
    ASSERT_TRUE(Redo(d));
    EXPECT_EQ(d.canvas().pixel(0, 0), 0xFF222222u);
    EXPECT_EQ(d.undo().redoKind, UndoKind::None);
    // Redo put the record back in the undo slot, so the same step can be taken back again.
    ASSERT_TRUE(Undo(d));
    EXPECT_EQ(d.canvas().pixel(0, 0), 0xFF111111u);
}

TEST(Undo, EffectOnALayerRestoresThatLayerWhateverIsSelected) {
    Document d;
    d.setCanvas(Bitmap32(10, 10));
    const Layer& a = d.AddPhotograph(Bitmap32(2, 2, 0xFF0000AA), 5, 5);
    RecordUndo(d, UndoKind::Effect);
    test::Edit(d, [&](DocumentEdit& e) { Fill(e.pixels(a), 0xFF0000BB); });
    const Layer& b = d.AddPhotograph(Bitmap32(2, 2), 5, 5);
    // The record names the layer by its index, 0 for a, so adding and selecting b afterwards does
    // not change which layer Undo restores.
    EXPECT_EQ(d.undo().undoLayerIndex, 0);
    ASSERT_TRUE(Undo(d));
    EXPECT_EQ(a.bitmap.pixel(0, 0), 0xFF0000AAu);
    EXPECT_EQ(d.selection(), &b);
    // A new record after an undo keeps the redo record, which then wins.
    RecordUndo(d, UndoKind::Effect);  // b is selected now
    test::Edit(d, [&](DocumentEdit& e) { Fill(e.pixels(b), 0xFF0000CC); });
    // RecordUndo left the redo slot as Undo filled it, so Redo below reapplies a's 0xFF0000BB
    // pixels, not b's edit.
    EXPECT_EQ(d.undo().redoKind, UndoKind::Effect);
    ASSERT_TRUE(Redo(d));
    EXPECT_EQ(a.bitmap.pixel(0, 0), 0xFF0000BBu);
}

TEST(Undo, GeomRestoresBitmapPlacementAndTheRubberBand) {
    Document d;
    d.setCanvas(Bitmap32(100, 100));
    const Layer& l = d.AddPhotograph(Bitmap32(30, 10, 0xFF00FF00), 50, 50);
    const FloatRect before = l.location;
    RecordUndo(d, UndoKind::Geom);
    test::SetPixels(d, l, Bitmap32(10, 30, 0xFFFF0000));
    // A Geom record holds both the 30 x 10 bitmap and its location, so Undo below restores the
    // width and the place together.
    d.SetLayerLocation(l, {35, 35, 45, 65});
    ASSERT_TRUE(Undo(d));
    EXPECT_EQ(l.bitmap.width(), 30);
    EXPECT_EQ(l.location, before);
    EXPECT_EQ(d.rubberBand()->location, before);
    ASSERT_TRUE(Redo(d));
    EXPECT_EQ(l.bitmap.width(), 10);
    EXPECT_EQ(l.location, (FloatRect{35, 35, 45, 65}));
    EXPECT_EQ(d.rubberBand()->location, l.location);
}

TEST(Undo, ImageSizeRescalesTheLayersBothWays) {
    Document d;
    d.setCanvas(Bitmap32(1000, 800));
    const Layer& l = d.AddPhotograph(Bitmap32(10, 10), 0, 0);
    d.SetLayerLocation(l, {50, 50, 150, 100});
    d.SetSelection(nullptr);
    d.setCanvas(Bitmap32(1000, 800));
    RecordUndo(d, UndoKind::Size);    // the resize command records, then shrinks the canvas
    d.setCanvas(Bitmap32(500, 400));  // layer already moved from (100, 100, 300, 200) by the command
    // Undo scales the layers by the ratio of the canvas sizes: 1000 / 500 = 2 takes (50, 50, 150,
    // 100) to (100, 100, 300, 200), and Redo halves them back.
    ASSERT_TRUE(Undo(d));
    EXPECT_EQ(d.canvas().width(), 1000);
    EXPECT_EQ(l.location, (FloatRect{100, 100, 300, 200}));
    ASSERT_TRUE(Redo(d));
    EXPECT_EQ(d.canvas().width(), 500);
    EXPECT_EQ(l.location, (FloatRect{50, 50, 150, 100}));
}

TEST(Undo, CropShiftsTheLayersBackAndForth) {
    Document d;
    d.setCanvas(Bitmap32(200, 100));
    const Layer& l = d.AddPhotograph(Bitmap32(10, 10), 0, 0);
    d.SetLayerLocation(l, {10, 10, 20, 20});
    RecordUndo(d, UndoKind::Crop);
    // Undo adds the offset (40, 30) to each layer, so (10, 10, 20, 20) becomes (50, 40, 60, 50);
    // Redo subtracts it.
    RecordCropOffset(d, 40, 30);
    d.setCanvas(Bitmap32(100, 50));
    ASSERT_TRUE(Undo(d));
    EXPECT_EQ(d.canvas().width(), 200);
    EXPECT_EQ(l.location, (FloatRect{50, 40, 60, 50}));
    EXPECT_EQ(d.rubberBand()->location, l.location);
    ASSERT_TRUE(Redo(d));
    EXPECT_EQ(d.canvas().width(), 100);
    EXPECT_EQ(l.location, (FloatRect{10, 10, 20, 20}));
}

TEST(Undo, CropShiftMovesALayerLiftedAboveTheRubberBandWithTheOthers) {
    Document d;
    d.setCanvas(Bitmap32(200, 100));
    const Layer& below = d.AddPhotograph(Bitmap32(10, 10), 0, 0);
    d.SetLayerLocation(below, {10, 10, 20, 20});
    const Layer& lifted = d.AddPhotograph(Bitmap32(10, 10), 0, 0);
    d.SetLayerLocation(lifted, {30, 5, 40, 15});
    d.MoveUp();  // "Вверх на один уровень" on the top layer: above the rubber band
    ASSERT_EQ(d.indexOf(&lifted), d.layerCount() - 1);
    RecordUndo(d, UndoKind::Crop);
    RecordCropOffset(d, 40, 30);
    d.setCanvas(Bitmap32(100, 50));
    ASSERT_TRUE(Undo(d));
    EXPECT_EQ(below.location, (FloatRect{50, 40, 60, 50}));
    // The lifted layer is shifted like the rest: (30, 5, 40, 15) plus (40, 30) gives (70, 35, 80,
    // 45).
    EXPECT_EQ(lifted.location, (FloatRect{70, 35, 80, 45}));
    EXPECT_EQ(d.rubberBand()->location, lifted.location);  // it frames the selection, not shifted twice
    ASSERT_TRUE(Redo(d));
    EXPECT_EQ(below.location, (FloatRect{10, 10, 20, 20}));
    EXPECT_EQ(lifted.location, (FloatRect{30, 5, 40, 15}));
}

TEST(Undo, HolstAndNothingToUndo) {
    Document d;
    d.setCanvas(Bitmap32(3, 3, 0xFF010101));
    // Undo reports true even when no record exists; only the canvas is checked to be unchanged.
    EXPECT_TRUE(Undo(d));  // nothing recorded: nothing changes
    EXPECT_EQ(d.canvas().pixel(0, 0), 0xFF010101u);
    RecordUndo(d, UndoKind::Holst);
    // The pixel is set with zero alpha; Undo still brings back the opaque original.
    test::Edit(d, [](DocumentEdit& e) { e.canvas().setPixel(1, 1, 0x00FFFFFF); });
    ASSERT_TRUE(Undo(d));
    EXPECT_EQ(d.canvas().pixel(1, 1), 0xFF010101u);
}

TEST(Undo, ARecordNamingAVanishedLayerChangesNothing) {
    Document d;
    d.setCanvas(Bitmap32(10, 10));
    d.AddPhotograph(Bitmap32(2, 2, 0xFF0000AA), 5, 5);
    RecordUndo(d, UndoKind::Geom);
    d.ResetDocument();  // as flattening does: the layers are gone, the record stays
    // Undo returns false when the layer the record names is gone, and the record stays in the undo
    // slot instead of moving to redo.
    EXPECT_FALSE(Undo(d));
    EXPECT_EQ(d.undo().undoKind, UndoKind::Geom);
    EXPECT_EQ(d.undo().redoKind, UndoKind::None);
}
