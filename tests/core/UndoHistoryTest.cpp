/*
 * Tests the document's undo history. For each kind of change, Print snapshots taken between steps
 * must match exactly after undoing and after redoing. A new change drops whatever could be redone.
 * Past a quarter of the pixel budget the oldest steps go, but the newest always stays. A
 * DocumentEdit dropped without Commit puts everything back, saved mark included. Each test calls
 * SetUndoSteps, builds the document and then calls ForgetUndo, so the steps it counts start from
 * the prepared state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "TestUtil.h"
#include "core/commands/Caption.h"
#include "core/commands/EffectCommands.h"
#include "core/commands/Editing.h"
#include "core/commands/Geometry.h"
#include "core/document/Undo.h"
#include "core/gfx/PixelMemory.h"

using namespace viramo;

namespace {

// Everything a step may restore: the canvas, every bitmap layer (pixels,
// drawing attributes, placement, flags) in stack order. Which layer is
// selected is no part of it: commands select as they go, outside the steps.
struct Print {
    // The canvas is compared with the same attribute check as the layers.
    Bitmap32 canvas;
    std::vector<Layer> layers;
    // The index of the selected layer among bitmap layers, or -1. It is recorded but never
    // compared by operator==.
    int selected = -1;

    // Non-bitmap layers are skipped, so indices into layers count bitmap layers only.
    explicit Print(const Document& d) : canvas(d.canvas()) {
        for (int i = 0; i < d.layerCount(); ++i) {
            if (!d.layer(i).isBitmap()) continue;
            if (d.selection() == &d.layer(i)) selected = static_cast<int>(layers.size());
            layers.push_back(d.layer(i));
        }
    }
    bool operator==(const Print& o) const {
        // Equal pixels are not enough: an undo must also restore masterAlpha, drawMode and filter.
        auto sameBitmap = [](const Bitmap32& a, const Bitmap32& b) {
            return a.width() == b.width() && a.height() == b.height() && a.samePixels(b) &&
                   a.masterAlpha == b.masterAlpha && a.drawMode == b.drawMode && a.filter == b.filter;
        };
        if (!sameBitmap(canvas, o.canvas) || layers.size() != o.layers.size()) return false;
        for (size_t i = 0; i < layers.size(); ++i) {
            const Layer &a = layers[i], &b = o.layers[i];
            // Besides the bitmap, each layer's location, cropped, visible and mouseInput must
            // match, position by position in stack order.
            if (!sameBitmap(a.bitmap, b.bitmap) || !(a.location == b.location) || a.cropped != b.cropped ||
                a.visible != b.visible || a.mouseInput != b.mouseInput)
                return false;
        }
        return true;
    }
};

// A canvas of 800 x 640 with two photographs, the second selected; sizes
// that halve three times into whole pixels.
void TwoPhotographs(Document& d) {
    d.setCanvas(test::Pattern(800, 640));
    d.AddPhotograph(test::Pattern(40, 24), 100, 100);
    const Layer& b = d.AddPhotograph(test::Pattern(24, 40), 300, 200);
    // Stretches the 24x40 second photograph to 320x320, with its bottom on the canvas's bottom
    // edge at 640.
    d.SetLayerLocation(b, {160, 320, 480, 640});
}

// The last bitmap layer in index order.
const Layer& Top(const Document& d) {
    const Layer* top = nullptr;
    for (int i = 0; i < d.layerCount(); ++i)
        if (d.layer(i).isBitmap()) top = &d.layer(i);
    return *top;
}

struct Case {
    const char* name;
    UndoKind kind;
    std::function<void(Document&)> setup;  // after TwoPhotographs
    std::function<void(Document&, int)> change;
};

std::vector<Case> Cases() {
    Random r(5);
    auto invert = [](Document& d) {
        // Each invert builds its result with its own Random seeded with 1.
        Random r(1);
        CommitEffectResult(d, EffectResult(d.target(), d.bitmapSelected(), "invert", {}, r), "Инвертировать цвета");
    };
    return {
        {"effect on a layer", UndoKind::Effect, {}, [=](Document& d, int) { invert(d); }},
        {"effect on the canvas", UndoKind::Effect, [](Document& d) { d.SetSelection(nullptr); },
         [=](Document& d, int) { invert(d); }},
        {"size",
         UndoKind::Size,
         {},
         [](Document& d, int) {
             // Halves the canvas. After three steps, 800x640 becomes 400x320, then 200x160, then
             // 100x80, all in whole pixels.
             CommitImageSize(d, ResizedCanvas(d.canvas(), d.canvas().width() / 2, d.canvas().height() / 2, 1));
         }},
        {"holst", UndoKind::Holst,
         [](Document& d) {
             // Replaces the photographs with a bare 200x100 canvas. Each step selects at a
             // different x (40, 60, 80) before cutting, so successive states differ.
             d.ResetDocument();
             d.setCanvas(test::Pattern(200, 100));
         },
         [](Document& d, int i) {
             SelectArea(d, 40 + 20 * i, 50);
             CutSelection(d);
         }},
        {"geom",
         UndoKind::Geom,
         {},
         [](Document& d, int) {
             const Layer& l = *d.selection();
             CommitTurn(d, TurnedLayer(l.bitmap, l.location, true));
         }},
        {"crop", UndoKind::Crop,
         [](Document& d) {
             // A crop leaves the layers clipped to the canvas, which its undo does not take back.
             for (int i = 0; i < d.layerCount(); ++i)
                 if (d.layer(i).isBitmap())
                     test::SetSettings(d, d.layer(i), [](LayerSettings& s) { s.cropped = true; });
         },
         [](Document& d, int) {
             // A frame layer tagged as the crop frame marks the area kept: insets of 10 at the
             // left, 20 at the top, 30 at the right and 10 at the bottom.
             const Layer& frame = d.CreateFrameLayer(0, 0, kCropFrameTag);
             d.SetLayerLocation(frame, {10, 20, static_cast<float>(d.canvas().width() - 30),
                                        static_cast<float>(d.canvas().height() - 10)});
             CanvasCrop(d);
         }},
        {"adding a photograph",
         UndoKind::Layers,
         {},
         [](Document& d, int i) { d.AddPhotograph(test::Pattern(10 + i, 12), 50 * i, 60); }},
        {"deleting a layer", UndoKind::Layers, [](Document& d) { d.AddPhotograph(test::Pattern(16, 16), 600, 300); },
         [](Document& d, int) {
             d.SetSelection(&Top(d));
             d.DeleteSelection();
         }},
        {"moving a layer",
         UndoKind::Layers,
         {},
         [](Document& d, int i) {
             const FloatRect p = d.selection()->location;
             d.SetLayerLocation(*d.selection(), {p.left + 7, p.top + 3 * i, p.right + 7, p.bottom + 3 * i});
         }},
        {"resizing a layer",
         UndoKind::Layers,
         {},
         [](Document& d, int i) {
             const FloatRect p = d.selection()->location;
             d.SetLayerLocation(*d.selection(), {p.left, p.top, p.right + 11.5f * (i + 1), p.bottom + 5});
         }},
        {"reordering",
         UndoKind::Layers,
         {},
         [](Document& d, int i) {
             // Alternates sending the selection to the back and bringing it to the front, so each
             // step moves it.
             if (i % 2) d.BringToFront();
             else d.SendToBack();
         }},
        {"cloning", UndoKind::Layers, {}, [](Document& d, int) { d.CloneSelection(); }},
        {"a caption",
         UndoKind::Layers,
         {},
         [](Document& d, int i) { AddCaptionLayer(d, CaptionLayer(test::Pattern(30, 12, false), 20, 100 + i, 80)); }},
    };
}

}  // namespace

TEST(UndoHistory, EveryKindUndoesAndRedoesToTheSameBytes) {
    for (const Case& c : Cases()) {
        for (const int depth : {1, 3}) {
            // One step keeps the one-step table: it records nothing for the layer stack.
            if (depth == 1 && c.kind == UndoKind::Layers) continue;
            SCOPED_TRACE(std::string(c.name) + ", depth " + std::to_string(depth));
            Document d;
            d.SetUndoSteps(depth);
            TwoPhotographs(d);
            if (c.setup) c.setup(d);
            // Clears the history after setup, so only the changes below count toward undoCount.
            d.ForgetUndo();
            std::vector<Print> states{Print(d)};
            for (int i = 0; i < depth; ++i) {
                c.change(d, i);
                states.emplace_back(d);
                // Guards against a change that does nothing, which would let the round trip pass
                // without testing anything.
                ASSERT_FALSE(states[i] == states[i + 1]) << "the change changed nothing";
                EXPECT_EQ(d.undo().undoKind, c.kind);
            }
            EXPECT_EQ(d.history().undoCount(), depth);
            // Undoes from the newest step down, comparing each state with the snapshot taken
            // before that step.
            for (int i = depth; i > 0; --i) {
                ASSERT_TRUE(Undo(d));
                EXPECT_TRUE(Print(d) == states[i - 1]) << "undo to step " << i - 1;
            }
            EXPECT_FALSE(d.history().canUndo());
            // Redo replays the steps oldest first and must give back each later snapshot.
            for (int i = 1; i <= depth; ++i) {
                ASSERT_TRUE(Redo(d));
                EXPECT_TRUE(Print(d) == states[i]) << "redo to step " << i;
            }
            EXPECT_FALSE(d.history().canRedo());
        }
    }
}

TEST(UndoHistory, ANewChangeAfterUndoClearsWhatCouldBeRedone) {
    Document d;
    d.SetUndoSteps(20);
    TwoPhotographs(d);
    d.ForgetUndo();
    d.AddPhotograph(test::Pattern(5, 5), 10, 10);
    d.CloneSelection();
    ASSERT_TRUE(Undo(d));
    // The undone clone is on the redo side, and the photograph added before it is next in line to
    // undo.
    EXPECT_EQ(d.history().redoName(), "Клонировать");
    EXPECT_EQ(d.history().undoName(), "Добавить фотографию");
    // Any new step, here a reorder, empties the redo side. That leaves two steps: the added
    // photograph and the reorder.
    d.SendToBack();
    EXPECT_FALSE(d.history().canRedo());
    EXPECT_EQ(d.history().undoCount(), 2);
}

TEST(UndoHistory, PastItsBudgetTheOldestStepsGoAndTheNewestStays) {
    // The process-wide budget is saved so it can be put back at the end.
    const std::uint64_t saved = PixelBudget();
    Document d;
    d.SetUndoSteps(50);
    const int side = 1000;
    // One record of the 1000x1000 canvas is 4 bytes per pixel, 4,000,000 bytes.
    const std::uint64_t record = std::uint64_t{4} * side * side;
    d.setCanvas(test::Pattern(side, side));
    // A quarter of the budget holds five and a half records of the canvas;
    // what else lives in this process fits in the rest.
    ASSERT_LT(PixelBytesInUse(), 12 * record);
    // A budget of 22 records makes its quarter 5.5 records. After 12 inverts of the whole canvas,
    // only the newest 5 steps fit.
    SetPixelBudget(22 * record);
    std::vector<Print> states{Print(d)};
    for (int i = 0; i < 12; ++i) {
        Random r(i);
        CommitEffectResult(d, EffectResult(d.canvas(), false, "invert", {}, r));
        states.emplace_back(d);
    }
    EXPECT_LE(d.history().bytes(), PixelBudget() / 4);
    EXPECT_EQ(d.history().undoCount(), 5);
    // Undoes the five kept steps, taking the state from 12 back to 7, after which nothing older
    // remains.
    for (int i = 12; i > 7; --i) {
        ASSERT_TRUE(Undo(d));
        EXPECT_TRUE(Print(d) == states[i - 1]);
    }
    EXPECT_FALSE(d.history().canUndo());
    // A record larger than the whole quarter is still kept: the user is never refused a change.
    SetPixelBudget(PixelBytesInUse() + 3 * record);
    Random r(3);
    CommitEffectResult(d, EffectResult(d.canvas(), false, "invert", {}, r));
    EXPECT_EQ(d.history().undoCount(), 1);
    SetPixelBudget(saved);
}

TEST(DocumentEdit, DroppedWithoutCommitPutsEverythingBackTheMarkIncluded) {
    Document d;
    d.SetUndoSteps(20);
    TwoPhotographs(d);
    d.MarkSaved();
    const Print before(d);
    const int undos = d.history().undoCount();
    int told = 0;
    // Counts documentChanged calls, to show when and how often listeners are told.
    struct Counter : DocumentListener {
        int* n;
        void documentChanged(unsigned) override { ++*n; }
    } counter;
    counter.n = &told;
    d.addListener(&counter);
    {
        // Changes inside this scope go through edit, or join it as named document operations.
        // Leaving the scope without Commit takes all of them back.
        DocumentEdit edit(d, UndoKind::Layers, "всё сразу");
        const Layer& first = d.layer(0);
        edit.pixels(first).clear(0xFF00FF00);
        edit.SetPlacement(first, {1, 2, 3, 4});
        edit.SetCanvas(Bitmap32(10, 10, 0xFFFF0000));
        edit.Move(first, 1);
        d.AddPhotograph(test::Pattern(8, 8), 4, 4);  // a named operation joins the edit
        d.DeleteSelection();
        edit.Remove(d.layer(0));
        edit.Select(&d.layer(0));
        EXPECT_EQ(told, 0);  // nothing is told before the edit ends
    }
    EXPECT_TRUE(Print(d) == before);
    // The dropped edit restores the saved mark and adds no undo step.
    EXPECT_EQ(d.modifiedMark(), kMarkSaved);
    EXPECT_EQ(d.history().undoCount(), undos);
    d.removeListener(&counter);

    // Committed, the same is one step, told once.
    d.addListener(&counter);
    told = 0;
    {
        DocumentEdit edit(d, UndoKind::Layers, "всё сразу");
        edit.Move(d.layer(0), 1);
        d.AddPhotograph(test::Pattern(8, 8), 4, 4);
        // After Commit, the whole scope becomes one undo step named after the edit, and leaving it
        // tells listeners once.
        edit.Commit();
    }
    EXPECT_EQ(told, 1);
    EXPECT_EQ(d.modifiedMark(), kMarkChanged);
    EXPECT_EQ(d.history().undoName(), "всё сразу");
    // A single undo of the committed step gives back the print taken before the first edit.
    ASSERT_TRUE(Undo(d));
    EXPECT_TRUE(Print(d) == before);
    d.removeListener(&counter);
}
