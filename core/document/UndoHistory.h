#pragma once
// The records of "Отменить" and "Повторить". With one step (the default of a
// document) there is exactly one undo record and one redo record, kept as the
// one-step table of kinds says: a new record leaves the redo record alone, and
// the fields a kind does not name keep their values. With more steps each side
// keeps up to that many records; a new change clears what could be redone,
// and adding, deleting, moving, resizing, reordering and cloning layers
// become records of their own (UndoKind::Layers).
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "core/gfx/Bitmap32.h"

namespace viramo {

enum class UndoKind { None, Effect, Size, Holst, Geom, Crop, Layers };

constexpr int kCanvasLayerIndex = 777;  // stands for the canvas image in undo records

class EditJournal;

// One record: for the picture kinds the picture and the layer it belongs to
// (777 the canvas); for Layers the journal that undoes a change of the stack.
struct UndoStep {
    UndoStep();
    ~UndoStep();
    UndoStep(UndoStep&&) noexcept;
    UndoStep& operator=(UndoStep&&) noexcept;

    UndoKind kind = UndoKind::None;
    std::string name;  // what "Отменить" says it undoes ("Размытие")
    int layerIndex = kCanvasLayerIndex;
    Bitmap32 image;
    FloatRect placement;
    int cropOffsetX = 0, cropOffsetY = 0;
    std::unique_ptr<EditJournal> journal;  // Layers

    std::uint64_t bytes() const;
};

// The newest record of each side, as the one-step fields name them.
struct UndoView {
    UndoKind undoKind = UndoKind::None;
    int undoLayerIndex = kCanvasLayerIndex;
    const Bitmap32& undoImage;
    FloatRect undoPlacement;
    UndoKind redoKind = UndoKind::None;
    int redoLayerIndex = kCanvasLayerIndex;
    const Bitmap32& redoImage;
    FloatRect redoPlacement;
    int cropOffsetX = 0, cropOffsetY = 0;
    int redoCropOffsetX = 0, redoCropOffsetY = 0;
};

class UndoHistory {
public:
    UndoHistory();
    ~UndoHistory();
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    int steps() const { return steps_; }
    bool oneStep() const { return steps_ <= 1; }
    bool canUndo() const { return !undo_.empty() && undo_.back().kind != UndoKind::None; }
    bool canRedo() const { return !redo_.empty() && redo_.back().kind != UndoKind::None; }
    // What the next "Отменить" and "Повторить" would do ("Размытие"); empty when nothing.
    std::string undoName() const { return canUndo() ? undo_.back().name : std::string(); }
    std::string redoName() const { return canRedo() ? redo_.back().name : std::string(); }
    int undoCount() const;
    int redoCount() const;
    // The bytes of pixels the records hold together.
    std::uint64_t bytes() const;
    UndoView view() const;

    // The records are written by the undo module and DocumentEdit only.
    void setSteps(int steps);
    void clear();
    // The record a new change fills: with one step the undo record itself
    // (its other fields kept), else a new record on top, what could be
    // redone cleared.
    UndoStep& record();
    // The record the next undo (redo) restores; null when none.
    UndoStep* undoTop() { return canUndo() ? &undo_.back() : nullptr; }
    UndoStep* redoTop() { return canRedo() ? &redo_.back() : nullptr; }
    // The record an undo (redo) fills with what brings the change back: with
    // one step the other side's record itself, else a new one.
    UndoStep& opposite(bool forUndo);
    // After an undo (redo): the record restored leaves its side (with one
    // step it stays, its kind "none"), the opposite one joins the other side.
    void moved(bool forUndo);
    // The crop offset of the newest undo record (the one-step records keep it
    // with the undo record whatever its kind).
    void setCropOffset(int x, int y);
    // The one-step records after the layer at index was deleted: a record of
    // that layer is dropped, one above it moves down.
    void layerDeleted(int index);
    // Drops the oldest records while the history holds more than budget bytes;
    // the newest undo record always stays. Returns whether any went.
    bool trim(std::uint64_t budget);

private:
    void limit(std::deque<UndoStep>& side);

    int steps_ = 1;
    std::deque<UndoStep> undo_, redo_;
    std::unique_ptr<UndoStep> pending_;  // the opposite record being filled (several steps)
};

}  // namespace viramo
