#pragma once
// Decorations: a picture laid over the document's corner, either with the
// soft transparency it brings (a PNG with an alpha channel) or with its
// background colour lifted out.
#include "core/document/Document.h"

namespace viramo {

// The margin of a decoration from the canvas's top-left corner: a hundredth of
// the canvas's width, rounded halves to even.
int DecorationMargin(int canvasWidth);

// The background colour of a decoration: its pixel at (1, height - 1), the
// key the drawings keep clear.
Color32 DecorationKeyColour(const Bitmap32& picture);

// Whether a picture brings soft transparency of its own: some pixel is neither
// opaque nor fully transparent. Such a picture is shown with its alpha; any
// other (no alpha channel, or only the on-off transparency of a GIF) keeps
// the key-colour rule.
bool HasSoftAlpha(const Bitmap32& picture);

// A decoration made ready off the document: its picture opaque, as it was
// drawn, and as it is shown: with its own alpha when it has soft alpha (its
// colours where it is transparent are never blended into its edges, the
// layer being stretched premultiplied), else with its key colour lifted out
// (LiftColour).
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
