#pragma once
// Decorations: a picture laid over the document's corner with its background
// colour lifted out.
#include "core/document/Document.h"

namespace viramo {

// The margin of a decoration from the canvas's top-left corner: a hundredth of
// the canvas's width, rounded halves to even.
int DecorationMargin(int canvasWidth);

// The background colour of a decoration: its pixel at (1, height - 1), the
// key the drawings keep clear.
Color32 DecorationKeyColour(const Bitmap32& picture);

// Drops any frame layer, then puts the picture on top of the stack at its own
// size, DecorationMargin from the top-left corner, selected, and makes its key
// colour transparent with an "effect" undo record (undoing brings the opaque
// background back; the layer stays). Throws PictureError for an empty picture.
Layer& AddDecoration(Document& doc, Bitmap32 picture);

}  // namespace viramo
