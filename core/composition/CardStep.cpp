#include "core/composition/CardStep.h"

#include <utility>

#include "core/codecs/Picture.h"
#include "core/commands/Editing.h"
#include "core/composition/TemplateCatalogue.h"
#include "core/gfx/Resample.h"
#include "core/util/Progress.h"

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

namespace {

// The card read: it becomes the layer (opaque, blended), and the canvas under it clear.
void StartCard(CardParts& parts, Bitmap32 card, Mone mone) {
    parts.canvas = Bitmap32(card.width(), card.height(), 0x00FFFFFFu);
    parts.canvas.copyAttributesFrom(card);
    parts.canvas.drawMode = DrawMode::Opaque;
    card.setAllAlpha(255);
    card.drawMode = DrawMode::Blend;
    parts.card = mone == Mone::MonochromeCard ? Tinted(card, "mono") : std::move(card);
    parts.stage = CardParts::Stage::Card;
}

template <class Work>
void Keeping(CardParts& parts, Work&& work) {
    try {
        work();
    } catch (const Cancelled&) {
        throw;
    } catch (...) {
        parts.error = std::current_exception();
    }
}

}  // namespace

CardParts PrepareCard(const Bitmap32& photo, const std::string& cardPath, Mone mone) {
    CardParts parts;
    Keeping(parts, [&] {
        {
            ProgressScope reading(0.0, 0.6);
            StartCard(parts, LoadPicture(cardPath), mone);
        }
        {
            ProgressScope reading(0.6, 0.9);
            ApplyInMask(parts.card, LoadPicture(InMaskPathFor(cardPath)));
        }
        parts.stage = CardParts::Stage::Masked;
        const std::string path = DescriptionPathFor(cardPath);
        const TemplateFrame frame = ReadTemplateDescription(path);
        ProgressScope placing(0.9, 1.0);
        parts.photo = PlacePhoto(photo, frame, mone, path);
    });
    return parts;
}

CardParts CardPartsOf(Bitmap32 card, const Bitmap32& inMask, const TemplateFrame& frame, const Bitmap32& photo,
                      Mone mone, const std::string& descriptionPath) {
    CardParts parts;
    Keeping(parts, [&] {
        StartCard(parts, std::move(card), mone);
        ApplyInMask(parts.card, inMask);
        parts.stage = CardParts::Stage::Masked;
        parts.photo = PlacePhoto(photo, frame, mone, descriptionPath);
    });
    return parts;
}

void CommitCard(Document& doc, CardParts parts) {
    doc.ResetDocument();
    if (parts.stage != CardParts::Stage::None) {
        doc.setCanvas(std::move(parts.canvas));
        auto made = std::make_unique<Layer>();
        made->location =
            FloatRect{0, 0, static_cast<float>(parts.card.width()), static_cast<float>(parts.card.height())};
        made->bitmap = std::move(parts.card);
        made->pixelVersion = NextPixelVersion();
        // The card takes no clicks from here on, also when its in-mask or its
        // description turns out unusable: a click in its window is the photograph's.
        made->mouseInput = false;
        doc.SetSelection(&doc.AdoptLayer(std::move(made)));
        doc.notify(kCanvasChanged | kLayersChanged);
        if (parts.stage == CardParts::Stage::Masked) CommitPlacedPhoto(doc, std::move(parts.photo));
    }
    if (parts.error) std::rethrow_exception(parts.error);
}

void ApplyChosenCard(Document& doc, const std::string& cardPath, Mone mone) {
    CommitCard(doc, PrepareCard(doc.sourcePhoto(), cardPath, mone));
}

void FinishTemplate(Document& doc, Bitmap32 flat, bool linearFilter) {
    doc.SetSelection(nullptr);
    CommitFlatten(doc, std::move(flat));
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

namespace {

// Whether the document's picture as seen is more than its canvas.
bool drawsLayers(const Document& doc) {
    for (int i = 0; i < doc.layerCount(); ++i) {
        const Layer& l = doc.layer(i);
        if (l.isBitmap() && l.visible && !l.bitmap.empty()) return true;
    }
    return false;
}

}  // namespace

CardStepWork PrepareCardStep(const Document& doc, const CardSession& session, const std::string& cardPath, Mone mone) {
    CardStepWork work;
    const Bitmap32* photo = &doc.sourcePhoto();
    double from = 0;
    if (!session.active()) {
        // Nothing drawn over the canvas: the canvas is what the user sees, and
        // is read as it is rather than copied.
        work.seenIsCanvas = !drawsLayers(doc) && !doc.canvasEmpty();
        if (work.seenIsCanvas) {
            photo = &doc.canvas();
        } else {
            ProgressScope seeing(0.0, 0.3);
            work.seen = doc.Flatten();
            work.seen.copyAttributesFrom(doc.canvas());
            photo = &work.seen;
            from = 0.3;
        }
    }
    ProgressScope preparing(from, 1.0);
    work.parts = PrepareCard(*photo, cardPath, mone);
    return work;
}

void CommitCardStep(Document& doc, CardSession& session, CardStepWork work) {
    if (!session.active()) {
        // Taken before the step empties the document, so that "Снять рамку"
        // brings it back even when the step stops half-way on a bad file. A
        // card that was read replaces the canvas and every layer at once, so
        // they move into the snapshot rather than being copied.
        const bool replaced = work.parts.stage != CardParts::Stage::None;
        session.before = replaced ? doc.MoveIntoSnapshot() : doc.TakeSnapshot();
        session.canvasIsPhoto = work.seenIsCanvas && replaced;
        if (session.canvasIsPhoto) doc.SetSourcePhoto(std::exchange(session.before.canvas, Bitmap32()));
        else doc.SetSourcePhoto(work.seenIsCanvas ? doc.canvas() : std::move(work.seen));
    }
    session.card = session.photo = nullptr;
    CommitCard(doc, std::move(work.parts));
    for (int i = 0; i < doc.layerCount(); ++i) {
        const Layer& l = doc.layer(i);
        if (!l.isBitmap()) continue;
        if (!session.photo) session.photo = &l;  // placed at the bottom
        else if (!session.card) session.card = &l;
    }
}

void RunCardStep(Document& doc, CardSession& session, const std::string& cardPath, Mone mone) {
    CommitCardStep(doc, session, PrepareCardStep(doc, session, cardPath, mone));
}

void TakeOffFrame(Document& doc, CardSession& session) {
    if (!session.active()) return DiscardTemplate(doc);
    DocumentSnapshot before = std::move(session.before);
    if (session.canvasIsPhoto) before.canvas = doc.sourcePhoto();
    session = CardSession{};
    doc.RestoreSnapshot(std::move(before));
}

void DiscardTemplate(Document& doc) {
    doc.ResetDocument();
    doc.setCanvas(doc.sourcePhoto());
    doc.notify(kCanvasChanged);
}

}  // namespace viramo
