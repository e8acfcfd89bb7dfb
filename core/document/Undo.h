#pragma once
// "Отменить" and "Повторить". A change records its undo through the
// DocumentEdit that makes it; these put a record back and keep what it
// replaced for the other direction.
#include "core/document/Document.h"

namespace viramo {

// A record of the kind for the document as it is now, as an edit of that
// kind that changes nothing would make it: "effect" the target (selected
// bitmap layer or canvas), "size", "holst" and "crop" the canvas, "geom" the
// selected layer's bitmap and placement.
void RecordUndo(Document& doc, UndoKind kind);

// Keeps with the newest undo record the canvas (or layer-bitmap) point that
// became the picture's top left corner: undoing a crop moves the layers back by it.
void RecordCropOffset(Document& doc, int x, int y);

// Both return false and change nothing when the record names a layer that is
// no longer in the stack (after flattening, for example), or while an edit is
// open on the document.
bool Undo(Document& doc);
bool Redo(Document& doc);

}  // namespace viramo
