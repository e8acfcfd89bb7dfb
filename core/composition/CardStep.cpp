#include "core/composition/CardStep.h"

#include "core/codecs/Picture.h"
#include "core/commands/Editing.h"
#include "core/composition/TemplateCatalogue.h"
#include "core/gfx/Resample.h"

namespace viramo {

void ApplyInMask(Bitmap32& bitmap, const Bitmap32& inMask) {
    if (bitmap.empty() || inMask.empty()) return;
    Bitmap32 stretched;
    const Bitmap32* mask = &inMask;
    if (inMask.width() != bitmap.width() || inMask.height() != bitmap.height()) {
        stretched = Resampled(inMask, bitmap.width(), bitmap.height(), StretchFilter::Nearest);
        mask = &stretched;
    }
    Color32* p = bitmap.bits();
    const Color32* m = mask->bits();
    for (size_t i = 0; i < bitmap.pixelCount(); ++i)
        p[i] = (p[i] & 0x00FFFFFFu) | (static_cast<Color32>(Intensity(m[i])) << 24);
}

void ApplyChosenCard(Document& doc, const std::string& cardPath, Mone mone) {
    doc.ResetDocument();
    doc.setCanvas(LoadPicture(cardPath));
    doc.notify(kCanvasChanged);
    Layer& card = CanvasToLayer(doc);
    if (mone == Mone::MonochromeCard) TintLayer(doc, card, "mono");
    ApplyInMask(card.bitmap, LoadPicture(InMaskPathFor(cardPath)));
    doc.layerPixelsChanged(card);
    doc.notify(kLayersChanged);
    PlacePhotoInTemplate(doc, cardPath, mone);
}

void FinishTemplate(Document& doc, bool linearFilter) {
    doc.SetSelection(nullptr);
    FlattenLayers(doc);
    if (linearFilter) {
        doc.canvas().filter = StretchFilter::Linear;
        doc.notify(kCanvasChanged);
    }
}

void DiscardTemplate(Document& doc) {
    doc.ResetDocument();
    doc.setCanvas(doc.sourcePhoto);
    doc.notify(kCanvasChanged);
}

}  // namespace viramo
