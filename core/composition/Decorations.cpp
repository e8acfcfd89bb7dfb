#include "core/composition/Decorations.h"

#include <memory>

#include "core/commands/Editing.h"
#include "core/document/DocumentEdit.h"
#include "core/util/Errors.h"
#include "core/util/Numbers.h"

namespace viramo {

int DecorationMargin(int canvasWidth) { return RndI(canvasWidth / 100.0); }

Color32 DecorationKeyColour(const Bitmap32& picture) {
    // A picture one pixel wide has no column 1; its only column holds the key.
    const int x = picture.width() > 1 ? 1 : 0;
    return picture.pixel(x, picture.height() - 1);
}

DecorationPictures PrepareDecoration(Bitmap32 picture) {
    if (picture.empty()) throw PictureError("", "the decoration has no pixels");
    picture.setAllAlpha(255);
    picture.masterAlpha = 255;
    picture.drawMode = DrawMode::Blend;
    picture.filter = StretchFilter::Linear;
    DecorationPictures made{picture, std::move(picture)};
    LiftColour(made.lifted, DecorationKeyColour(made.lifted));
    return made;
}

const Layer& AddDecoration(Document& doc, DecorationPictures pictures) {
    DocumentEdit edit(doc, UndoKind::Effect, "Украшение");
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
    return layer;
}

}  // namespace viramo
