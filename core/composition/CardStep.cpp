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
    // The card takes no clicks from here on, also when its in-mask or its
    // description turns out unusable: a click in its window is the photograph's.
    card.mouseInput = false;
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

CardStepLoss CardStepWouldRemove(const Document& doc, const CardSession& session) {
    bool others = false;
    for (int i = 0; i < doc.layerCount(); ++i) {
        const Layer& l = doc.layer(i);
        if (l.isBitmap() && &l != session.card && &l != session.photo) others = true;
    }
    if (!others) return CardStepLoss::None;
    return session.active() ? CardStepLoss::DropLayers : CardStepLoss::MergeLayers;
}

void RunCardStep(Document& doc, CardSession& session, const std::string& cardPath, Mone mone) {
    if (!session.active()) {
        // Taken before the step empties the document, so that "Снять рамку"
        // brings it back even when the step stops half-way on a bad file.
        session.before = doc.TakeSnapshot();
        Bitmap32 seen = doc.Flatten();
        seen.copyAttributesFrom(doc.canvas());
        doc.SetSourcePhoto(std::move(seen));
    }
    session.card = session.photo = nullptr;
    ApplyChosenCard(doc, cardPath, mone);
    for (int i = 0; i < doc.layerCount(); ++i) {
        const Layer& l = doc.layer(i);
        if (!l.isBitmap()) continue;
        if (!session.photo) session.photo = &l;  // placed at the bottom
        else if (!session.card) session.card = &l;
    }
}

void TakeOffFrame(Document& doc, CardSession& session) {
    if (!session.active()) return DiscardTemplate(doc);
    DocumentSnapshot before = std::move(session.before);
    session = CardSession{};
    doc.RestoreSnapshot(std::move(before));
}

void DiscardTemplate(Document& doc) {
    doc.ResetDocument();
    doc.setCanvas(doc.sourcePhoto());
    doc.notify(kCanvasChanged);
}

}  // namespace viramo
