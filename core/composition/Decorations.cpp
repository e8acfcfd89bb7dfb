/*
 * Makes a decoration ready off the document, then lays it on the document as a layer.
 * PrepareDecoration uses HasSoftAlpha to choose between two looks: the shown picture keeps its own
 * alpha, or it is made opaque and has the colour from DecorationKeyColour lifted out. In both
 * cases it also keeps a fully opaque copy. AddDecoration takes that result by move, appends the
 * shown copy on top of the stack and records the opaque copy as the undo state, so preparing must
 * come first.
 */
#include "core/composition/Decorations.h"

#include <memory>

#include "core/commands/Editing.h"
#include "core/document/DocumentEdit.h"
#include "core/util/Errors.h"
#include "core/util/Numbers.h"

namespace viramo {

// A 2000-pixel-wide canvas gives a margin of 20; the same value is used for both x and y in
// AddDecoration.
int DecorationMargin(int canvasWidth) { return RndI(canvasWidth / 100.0); }

Color32 DecorationKeyColour(const Bitmap32& picture) {
    // A picture one pixel wide has no column 1; its only column holds the key.
    const int x = picture.width() > 1 ? 1 : 0;
    // The key is read from the bottom row, column 1, or column 0 for a one-pixel-wide picture.
    return picture.pixel(x, picture.height() - 1);
}

bool HasSoftAlpha(const Bitmap32& picture) {
    const Color32* p = picture.bits();
    // Stops at the first soft pixel; an empty picture has no pixels and so reports false.
    for (size_t i = 0, n = picture.pixelCount(); i < n; ++i) {
        const std::uint8_t a = AlphaOf(p[i]);
        if (a != 0 && a != 255) return true;
    }
    return false;
}

DecorationPictures PrepareDecoration(Bitmap32 picture) {
    // Checked first because DecorationKeyColour reads a pixel, and an empty picture has none to
    // read.
    if (picture.empty()) throw PictureError("", "the decoration has no pixels");
    picture.masterAlpha = 255;
    picture.drawMode = DrawMode::Blend;
    picture.filter = StretchFilter::Linear;
    if (HasSoftAlpha(picture)) {
        // The braced members are initialised in order, so opaque gets a copy before lifted takes
        // the moved picture; only the opaque copy then loses its alpha.
        DecorationPictures made{picture, std::move(picture)};
        made.opaque.setAllAlpha(255);
        return made;
    }
    // Any on-off transparency is cleared first, so the key-colour lift alone decides what becomes
    // see-through.
    picture.setAllAlpha(255);
    DecorationPictures made{picture, std::move(picture)};
    LiftColour(made.lifted, DecorationKeyColour(made.lifted));
    return made;
}

const Layer& AddDecoration(Document& doc, DecorationPictures pictures) {
    DocumentEdit edit(doc, UndoKind::Effect, "Украшение");
    // Done inside the edit and before the append, so the decoration lands on the stack without a
    // frame layer.
    doc.DropFrameLayer();
    auto made = std::make_unique<Layer>();
    made->bitmap = std::move(pictures.lifted);
    const float m = static_cast<float>(DecorationMargin(doc.canvas().width()));
    made->location = FloatRect{m, m, m + static_cast<float>(made->bitmap.width()),
                               m + static_cast<float>(made->bitmap.height())};
    made->scaled = true;
    const Layer& layer = edit.Append(std::move(made));
    edit.Select(&layer);
    // Undone, the decoration shows as it came, its key colour not yet lifted.
    edit.RecordAs(&layer, std::move(pictures.opaque));
    edit.Commit();
    // The reference is to the layer the document now owns through the edit's Append.
    return layer;
}

}  // namespace viramo
