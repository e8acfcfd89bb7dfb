#pragma once
// One-step undo and redo. A command records one snapshot of a kind before it
// changes anything; "Отменить" restores it and keeps what it replaced for
// "Повторить", and the other way round.
#include "core/document/Document.h"

namespace viramo {

// Saves what the kind needs: "effect" the target (selected bitmap layer or
// canvas), "size", "holst" and "crop" the canvas, "geom" the selected layer's
// bitmap and placement. Leaves the redo record alone.
void RecordUndo(Document& doc, UndoKind kind);
// The same record for a layer's (or, with layer null, the canvas's) picture
// and placement as they were before a change that is already on screen: the
// picture is taken over, not copied. For "effect" and "geom" only.
void RecordUndoOf(Document& doc, UndoKind kind, Layer* layer, Bitmap32 before, const FloatRect& placement);

// Keeps with the "crop" record just made the canvas (or layer-bitmap) point
// that became the picture's top left corner: undoing the crop moves the layers
// back by it.
void RecordCropOffset(Document& doc, int x, int y);

// Both return false and change nothing when the record names a layer that is
// no longer in the stack (after flattening, for example).
bool Undo(Document& doc);
bool Redo(Document& doc);

}  // namespace viramo
