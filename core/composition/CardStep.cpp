#include "core/composition/CardStep.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/codecs/Picture.h"
#include "core/commands/Caption.h"
#include "core/commands/Editing.h"
#include "core/composition/TemplateCatalogue.h"
#include "core/composition/TemplateError.h"
#include "core/document/DocumentEdit.h"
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

namespace {

FloatRect boxOf(const TemplateFrame& w) {
    return FloatRect{static_cast<float>(w.x0), static_cast<float>(w.y0), static_cast<float>(w.x0 + w.x1),
                     static_cast<float>(w.y0 + w.y1)};
}

// A collage's photograph covers its window with room to move it, and a
// photograph of the other orientation reaches well past the window's sides:
// it is cut short where another window begins, so that it never shows in a
// neighbour's window (nor counts as filling it). Windows never overlap, so
// every other window lies wholly beyond one side of this one; the cut is on
// that side, at whole pixels of the picture, and the picture stays a
// rectangle.
void keepToItsWindow(PlacedPhoto& placed, const std::vector<TemplateFrame>& windows, size_t own) {
    if (placed.outcome == PlacedPhoto::Outcome::None || windows.size() < 2 || placed.picture.empty()) return;
    const FloatRect mine = boxOf(windows[own]);
    FloatRect l = placed.location;
    const double sx = (double(l.right) - l.left) / placed.picture.width();
    const double sy = (double(l.bottom) - l.top) / placed.picture.height();
    if (!(sx > 0) || !(sy > 0)) return;
    // Columns and rows of the picture kept: [x0, x1) x [y0, y1).
    int x0 = 0, y0 = 0, x1 = placed.picture.width(), y1 = placed.picture.height();
    for (size_t i = 0; i < windows.size(); ++i) {
        const FloatRect b = boxOf(windows[i]);
        if (i == own || b.right <= l.left || b.left >= l.right || b.bottom <= l.top || b.top >= l.bottom) continue;
        if (b.left >= mine.right) x1 = std::min(x1, static_cast<int>(std::floor((b.left - l.left) / sx)));
        else if (b.right <= mine.left) x0 = std::max(x0, static_cast<int>(std::ceil((b.right - l.left) / sx)));
        else if (b.top >= mine.bottom) y1 = std::min(y1, static_cast<int>(std::floor((b.top - l.top) / sy)));
        else if (b.bottom <= mine.top) y0 = std::max(y0, static_cast<int>(std::ceil((b.bottom - l.top) / sy)));
    }
    if (x0 == 0 && y0 == 0 && x1 == placed.picture.width() && y1 == placed.picture.height()) return;
    if (x1 <= x0 || y1 <= y0) return;  // nothing would be left: a window inside another's reach on both sides
    Bitmap32 kept = Bitmap32::Uninitialised(x1 - x0, y1 - y0);
    kept.copyAttributesFrom(placed.picture);
    for (int y = y0; y < y1; ++y) {
        const Color32* from = placed.picture.scanLine(y) + x0;
        std::copy(from, from + (x1 - x0), kept.scanLine(y - y0));
    }
    placed.picture = std::move(kept);
    placed.location = FloatRect{static_cast<float>(l.left + x0 * sx), static_cast<float>(l.top + y0 * sy),
                                static_cast<float>(l.left + x1 * sx), static_cast<float>(l.top + y1 * sy)};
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
        parts.windows = {frame};
        // A collage's further windows; one that cannot be used is told once
        // the first photograph is in.
        parts.windows = ReadTemplateWindows(path);
        keepToItsWindow(parts.photo, parts.windows, 0);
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
        parts.windows = {frame};
    });
    return parts;
}

void CommitCard(Document& doc, CardParts parts) {
    if (std::exception_ptr error = PutCard(doc, std::move(parts))) std::rethrow_exception(error);
}

std::exception_ptr PutCard(Document& doc, CardParts parts) {
    std::exception_ptr error = parts.error;
    DocumentEdit edit(doc, UndoKind::None);
    edit.Reset(Document::Zoom::To100);
    if (parts.stage != CardParts::Stage::None) {
        edit.SetCanvas(std::move(parts.canvas));
        auto made = std::make_unique<Layer>();
        made->location =
            FloatRect{0, 0, static_cast<float>(parts.card.width()), static_cast<float>(parts.card.height())};
        made->bitmap = std::move(parts.card);
        // The card takes no clicks from here on, also when its in-mask or its
        // description turns out unusable: a click in its window is the photograph's.
        made->mouseInput = false;
        edit.Select(&edit.Append(std::move(made)));
        if (parts.stage == CardParts::Stage::Masked) {
            // The photograph's own error is the one told first.
            if (std::exception_ptr placing = PutPlacedPhoto(doc, std::move(parts.photo))) error = placing;
        }
    }
    edit.Commit();
    return error;
}

void ApplyChosenCard(Document& doc, const std::string& cardPath, Mone mone) {
    CommitCard(doc, PrepareCard(doc.sourcePhoto(), cardPath, mone));
}

void FinishTemplate(Document& doc, Bitmap32 flat, bool linearFilter) {
    DocumentEdit edit(doc, UndoKind::None);
    edit.Select(nullptr);
    CommitFlatten(doc, std::move(flat));
    if (linearFilter) {
        LayerSettings s = AttributesOf(doc.canvas());
        s.filter = StretchFilter::Linear;
        edit.SetCanvasSettings(s);
    }
    edit.Commit();
}

CardStepLoss CardStepWouldRemove(const Document& doc) {
    const CardSession& session = doc.cardSession();
    bool others = false;
    for (int i = 0; i < doc.layerCount(); ++i) {
        const Layer& l = doc.layer(i);
        // The card's own words count as the step's while they are as it laid them.
        const bool ownCaption = &l == session.caption && l.liveCaption();
        if (l.isBitmap() && &l != session.card && &l != session.photo && !ownCaption) others = true;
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

CardStepWork PrepareCardStep(const Document& doc, const std::string& cardPath, Mone mone) {
    CardStepWork work;
    const Bitmap32* photo = &doc.sourcePhoto();
    double from = 0;
    if (!doc.cardSession().active()) {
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

std::optional<CardCaption> SuggestedCaptionOf(const CardParts& parts) {
    if (parts.stage != CardParts::Stage::Masked || parts.windows.empty() || !parts.windows.front().caption)
        return std::nullopt;
    return CardCaptionOf(*parts.windows.front().caption, parts.canvas.height());
}

CardCaption CardCaptionOf(const SuggestedCaption& s, int cardHeight) {
    CardCaption c;
    const CaptionAlignment alignment = s.align == SuggestedCaption::Align::Left    ? CaptionAlignment::Left
                                       : s.align == SuggestedCaption::Align::Right ? CaptionAlignment::Right
                                                                                   : CaptionAlignment::Centre;
    c.source.lines = CaptionLinesOf(s.text, alignment);
    c.source.family = s.font;
    constexpr double kCardDotsPerInch = 300, kEditorDotsPerInch = 96;
    c.source.points = static_cast<int>(std::lround(s.size * kCardDotsPerInch / kEditorDotsPerInch));
    c.source.dotsPerInch = kEditorDotsPerInch;
    c.source.bold = s.bold;
    c.source.italic = s.italic;
    c.source.underline = s.underline;
    c.source.style.text = s.colour | 0xFF000000u;
    c.source.style.transparentBackground = true;
    c.source.canvasHeight = cardHeight;
    c.cx = s.x + s.w / 2.0;
    c.cy = s.y + s.h / 2.0;
    c.boxWidth = s.w;
    c.boxHeight = s.h;
    return c;
}

void CommitCardStep(Document& doc, CardStepWork work, const std::string& cardPath, Mone mone) {
    DocumentEdit edit(doc, UndoKind::None);
    CardSession session = doc.cardSession();
    session.cardPath = cardPath;
    session.tint = static_cast<int>(mone);
    session.windows.clear();
    for (const TemplateFrame& w : work.parts.windows) session.windows.push_back(boxOf(w));
    std::exception_ptr error;
    if (!session.active()) {
        // Kept before the step empties the document, so that "Снять рамку"
        // brings it back even when the step stops half-way on a bad file. A
        // card that was read replaces the canvas and every layer at once, so
        // they move into the session rather than being copied.
        auto before = std::make_shared<DocumentSnapshot>();
        before->taken = true;
        before->modifiedMark = doc.modifiedMark();
        const bool replaced = work.parts.stage != CardParts::Stage::None;
        if (!replaced) {
            *before = doc.TakeSnapshot();
        } else {
            int selected = -1, bitmaps = 0;
            for (int i = 0; i < doc.layerCount(); ++i) {
                if (!doc.layer(i).isBitmap()) continue;
                if (&doc.layer(i) == doc.selection()) selected = bitmaps;
                ++bitmaps;
            }
            before->selected = selected;
        }
        session.canvasIsPhoto = work.seenIsCanvas && replaced;
        error = PutCard(doc, std::move(work.parts));
        if (replaced) {
            // The document's pictures are out of it now; the edit still holds them.
            for (auto& l : edit.TakeRemovedLayers())
                if (l->isBitmap()) before->layers.push_back(std::move(*l));
            Bitmap32 canvas = edit.TakeUntouched(nullptr);
            if (session.canvasIsPhoto) edit.SetSourcePhoto(std::move(canvas));
            else before->canvas = std::move(canvas);
        }
        if (!session.canvasIsPhoto) edit.SetSourcePhoto(work.seenIsCanvas ? before->canvas : std::move(work.seen));
        session.before = std::move(before);
    } else {
        error = PutCard(doc, std::move(work.parts));
    }
    // Known by their roles, not their places: a step stopped by its in-mask or
    // its description leaves the card alone, and a photograph may lie over it.
    session.card = session.photo = session.caption = nullptr;
    for (int i = 0; i < doc.layerCount(); ++i) {
        const Layer& l = doc.layer(i);
        if (!l.isBitmap()) continue;
        if (!l.mouseInput && !session.card) session.card = &l;  // the card takes no clicks
        else if (!session.photo) session.photo = &l;
    }
    // The card's words go over it, a caption like the editor's, where the card keeps room for them.
    if (!error && session.card && work.caption && !work.caption->picture.empty()) {
        CardCaption& c = *work.caption;
        auto layer = CaptionLayer(std::move(c.picture), c.source.style.transparency, c.cx, c.cy);
        layer->bitmap.filter = StretchFilter::Linear;
        layer->caption = std::make_shared<const CaptionSource>(std::move(c.source));
        layer->captionPixels = layer->pixelVersion;
        session.caption = &edit.Append(std::move(layer));
    }
    edit.SetCardSession(std::move(session));
    edit.Commit();
    if (error) std::rethrow_exception(error);
}

void RunCardStep(Document& doc, const std::string& cardPath, Mone mone) {
    CommitCardStep(doc, PrepareCardStep(doc, cardPath, mone), cardPath, mone);
}

namespace {

// Whether a photograph's layer under the card covers the window's middle.
bool filled(const Document& doc, const FloatRect& window) {
    const CardSession& session = doc.cardSession();
    const double cx = (window.left + window.right) / 2.0, cy = (window.top + window.bottom) / 2.0;
    for (int i = 0; i < doc.layerCount(); ++i) {
        const Layer& l = doc.layer(i);
        if (&l == session.card) break;  // above the card nothing fills a window
        if (l.isBitmap() && l.visible && !l.bitmap.empty() && l.location.left <= cx && cx <= l.location.right &&
            l.location.top <= cy && cy <= l.location.bottom)
            return true;
    }
    return false;
}

bool cardOn(const Document& doc) {
    const CardSession& session = doc.cardSession();
    if (!session.card || session.windows.empty()) return false;
    for (int i = 0; i < doc.layerCount(); ++i)
        if (&doc.layer(i) == session.card) return true;
    return false;
}

}  // namespace

int NextEmptyWindow(const Document& doc) {
    if (!cardOn(doc)) return -1;
    const std::vector<FloatRect>& windows = doc.cardSession().windows;
    for (size_t i = 0; i < windows.size(); ++i)
        if (!filled(doc, windows[i])) return static_cast<int>(i);
    return -1;
}

int EmptyWindowAt(const Document& doc, double cx, double cy) {
    if (!cardOn(doc)) return -1;
    const std::vector<FloatRect>& windows = doc.cardSession().windows;
    int best = -1;
    double nearest = 0;
    for (size_t i = 0; i < windows.size(); ++i) {
        const FloatRect& w = windows[i];
        if (cx < w.left || cx > w.right || cy < w.top || cy > w.bottom || filled(doc, w)) continue;
        const double dx = cx - (w.left + w.right) / 2.0, dy = cy - (w.top + w.bottom) / 2.0;
        if (best < 0 || dx * dx + dy * dy < nearest) best = static_cast<int>(i), nearest = dx * dx + dy * dy;
    }
    return best;
}

PlacedPhoto PrepareFurtherPhoto(const Document& doc, const Bitmap32& photo, int window) {
    const CardSession& session = doc.cardSession();
    const std::string path = DescriptionPathFor(session.cardPath);
    const std::vector<TemplateFrame> windows = ReadTemplateWindows(path);
    if (window < 0 || static_cast<size_t>(window) >= windows.size())
        throw TemplateError(path, "the card has no window " + std::to_string(window + 1), TemplateProblem::NoWindow);
    PlacedPhoto placed = PlacePhoto(photo, windows[static_cast<size_t>(window)], static_cast<Mone>(session.tint), path);
    keepToItsWindow(placed, windows, static_cast<size_t>(window));
    return placed;
}

void CommitFurtherPhoto(Document& doc, PlacedPhoto placed) {
    DocumentEdit edit(doc, UndoKind::Layers, "Добавить фотографию");
    PutPhotoLayer(edit, placed);
    edit.Commit();
    if (placed.error) std::rethrow_exception(placed.error);
}

void TakeOffFrame(Document& doc) {
    if (!doc.cardSession().active()) return DiscardTemplate(doc);
    CardSession session = doc.cardSession();
    // A copy only when another holder shares the pictures; the session is the only one as a rule.
    DocumentSnapshot before = session.before.use_count() <= 2 ? std::move(*session.before) : *session.before;
    if (session.canvasIsPhoto) before.canvas = doc.sourcePhoto();
    DocumentEdit edit(doc, UndoKind::None);
    edit.SetCardSession(CardSession{});
    session = CardSession{};
    doc.RestoreSnapshot(std::move(before));
    edit.Commit();
}

void EndCardSession(Document& doc) {
    if (!doc.cardSession().active() && !doc.cardSession().card) return;
    DocumentEdit edit(doc, UndoKind::None);
    edit.SetCardSession(CardSession{});
    edit.Commit();
}

void DiscardTemplate(Document& doc) {
    DocumentEdit edit(doc, UndoKind::None);
    edit.Reset(Document::Zoom::To100);
    edit.SetCanvas(doc.sourcePhoto());
    edit.Commit();
}

}  // namespace viramo
