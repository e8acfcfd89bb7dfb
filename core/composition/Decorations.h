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

// A decoration made ready off the document: its picture opaque, as it was
// drawn, and with its key colour lifted out (LiftColour), as it is shown.
struct DecorationPictures {
    Bitmap32 opaque;
    Bitmap32 lifted;
};
// The pure half. Throws PictureError for an empty picture.
DecorationPictures PrepareDecoration(Bitmap32 picture);
// The commit half: drops any frame layer, then puts the lifted picture on top
// of the stack at its own size, DecorationMargin from the top-left corner,
// selected, with an "effect" undo record of the opaque picture (undoing
// brings the opaque background back; the layer stays).
const Layer& AddDecoration(Document& doc, DecorationPictures pictures);

}  // namespace viramo
