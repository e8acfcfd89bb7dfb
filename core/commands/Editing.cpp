/*
 * Implements the edit-menu work on a Document: selection frames, copying and cutting pictures out
 * of it, pasting, flattening, turning the canvas into a layer, and lifting one colour out of a
 * layer. Each change goes through a DocumentEdit that is committed at its end, and each operation
 * picks its own undo kind. Several operations come in halves. One half reads or changes the
 * selection, a pure half (CopiedPicture, CanvasWithHole, ColourLifted) takes only const inputs,
 * and a commit writes the result back after checking again that a bitmap layer is still selected.
 * The selection area is recognised as a frame layer carrying kSelectionFrameTag.
 */
#include "core/commands/Editing.h"

#include <cmath>

#include "core/document/DocumentEdit.h"
#include "core/gfx/Resample.h"
#include "core/util/Numbers.h"

namespace viramo {

const Layer& SelectArea(Document& doc, double cx, double cy) {
    // The shade is set and the old frame dropped directly on doc before the new frame is created;
    // only the selection change goes through the edit.
    DocumentEdit edit(doc, UndoKind::None);
    doc.SetAreaShade(255);
    doc.DropFrameLayer();
    const Layer& frame = doc.CreateFrameLayer(cx, cy, kSelectionFrameTag);
    edit.Select(&frame);
    edit.Commit();
    return frame;
}

const Layer& SelectAll(Document& doc, double cx, double cy) {
    DocumentEdit edit(doc, UndoKind::None);
    // SelectArea opens and commits its own edit; this outer edit then stretches the frame it
    // returned to the canvas bounds.
    const Layer& frame = SelectArea(doc, cx, cy);
    edit.SetPlacement(
        frame, FloatRect{0, 0, static_cast<float>(doc.canvas().width()), static_cast<float>(doc.canvas().height())});
    // Selecting null and then the frame again is the same pattern the geometry commands use after
    // changing a selected layer's placement.
    edit.Select(nullptr);
    edit.Select(&frame);
    edit.Commit();
    return frame;
}

namespace {
// Yields the selection only when it is a frame tagged as the selection area; a crop frame or a
// bitmap layer gives null.
const Layer* selectionFrame(const Document& doc) {
    const Layer* s = doc.selection();
    return s && s->isFrame() && s->tag == kSelectionFrameTag ? s : nullptr;
}

// Each edge is rounded on its own, e.g. (10.4, 2.6, 73.6, 66.2) becomes (10, 3, 74, 66).
Rect roundedArea(const FloatRect& p) { return Rect{RndI(p.left), RndI(p.top), RndI(p.right), RndI(p.bottom)}; }
}  // namespace

Bitmap32 CopyFragment(Document& doc) {
    const Layer* frame = selectionFrame(doc);
    CopySource source;
    // Without a selection frame the area is an empty rectangle, so the area is always set and
    // CopiedPicture returns a 0 x 0 picture rather than nullopt, which keeps the dereference
    // valid.
    source.area = frame ? frame->location : FloatRect{};
    doc.SetSelection(nullptr);
    return *CopiedPicture(doc, source);
}

std::optional<Bitmap32> CopySelection(Document& doc) { return CopiedPicture(doc, PrepareCopy(doc)); }

// A selection area takes precedence over a selected bitmap layer. With neither, both fields stay
// empty and CopiedPicture gives nullopt. Unlike CopiedPicture, this half changes the document's
// selection.
CopySource PrepareCopy(Document& doc) {
    CopySource source;
    if (const Layer* frame = selectionFrame(doc)) {
        source.area = frame->location;
        doc.SetSelection(nullptr);
    } else if (doc.bitmapSelected()) {
        source.layer = doc.selection();
    }
    return source;
}

std::optional<Bitmap32> CopiedPicture(const Document& doc, const CopySource& source) {
    // A layer source returns its bitmap as it is, and any area is ignored.
    if (source.layer) return source.layer->bitmap;
    if (!source.area) return std::nullopt;
    const FloatRect& p = *source.area;
    // The size is the absolute rounded extent, so a frame whose right edge is left of its left
    // edge still gives a positive width: left 100, right 36 gives 64.
    Bitmap32 f(std::abs(RndI(p.right - p.left)), std::abs(RndI(p.bottom - p.top)));
    // An empty area returns before the document is flattened.
    if (f.empty()) return f;
    // The flattened composite is stretched with nearest sampling from the rounded area onto the
    // whole picture, which is 1:1 when their sizes agree.
    StretchDraw(f, FloatRect{0, 0, static_cast<float>(f.width()), static_cast<float>(f.height())}, f.boundsRect(),
                doc.Flatten(), roundedArea(p), DrawMode::Opaque, StretchFilter::Nearest);
    return f;
}

Bitmap32 CanvasWithHole(const Bitmap32& canvas, const FloatRect& area) {
    Bitmap32 holed = canvas;
    // The hole is clipped to the canvas bounds, so an area reaching past the edge writes only
    // inside the bitmap.
    const Rect hole = Intersect(roundedArea(area), holed.boundsRect());
    for (int y = hole.top; y < hole.bottom; ++y) {
        Color32* row = holed.scanLine(y);
        for (int x = hole.left; x < hole.right; ++x) row[x] = 0x00FFFFFFu;  // written as is, not blended
    }
    return holed;
}

CutResult CutSelection(Document& doc) {
    CutResult r;
    const Layer* s = doc.selection();
    // With nothing selected, the result has no picture and is not refused.
    if (!s) return r;
    if (s->isBitmap()) {
        r.picture = s->bitmap;
        DocumentEdit edit(doc, UndoKind::Layers, "Вырезать");
        doc.DeleteSelection();
        edit.Commit();
        return r;
    }
    // This check comes before the tag check, so while the count is above 2 even a crop frame is
    // refused.
    if (doc.layerCount() > 2) {
        r.refused = true;
        return r;
    }
    if (s->tag != kSelectionFrameTag) return r;  // a crop frame on a flat picture is left alone
    // The placement is copied by value before CopyFragment clears the selection.
    const FloatRect p = s->location;
    DocumentEdit edit(doc, UndoKind::Holst, "Вырезать");
    // The fragment is read from the composite before the canvas is replaced, so the clipboard gets
    // the pixels that were under the area.
    r.picture = CopyFragment(doc);
    edit.SetCanvas(CanvasWithHole(doc.canvas(), p));
    edit.Commit();
    return r;
}

const Layer& PastePicture(Document& doc, Bitmap32 picture, double cx, double cy) {
    auto l = std::make_unique<Layer>();
    // Any alpha the pasted picture had is discarded. A 100 x 60 picture at (50, 50) is placed at
    // (0, 20, 100, 80).
    picture.setAllAlpha(255);
    picture.drawMode = DrawMode::Blend;
    const double w = picture.width(), h = picture.height();
    l->bitmap = std::move(picture);
    l->location = FloatRect{static_cast<float>(cx - w / 2), static_cast<float>(cy - h / 2),
                            static_cast<float>(cx + w / 2), static_cast<float>(cy + h / 2)};
    DocumentEdit edit(doc, UndoKind::Layers, "Вставить");
    const Layer& added = edit.Append(std::move(l));
    edit.Select(&added);
    edit.Commit();
    return added;
}

void PasteAsNewPicture(Document& doc, Bitmap32 picture) {
    picture.setAllAlpha(255);
    DocumentEdit edit(doc, UndoKind::None);
    // The reset comes before SetCanvas, so the picture becomes the canvas of an emptied document;
    // no undo is recorded.
    edit.Reset(Document::Zoom::Keep);
    edit.SetCanvas(std::move(picture));
    edit.Commit();
}

void FlattenLayers(Document& doc) { CommitFlatten(doc, doc.Flatten()); }

void CommitFlatten(Document& doc, Bitmap32 flat) {
    DocumentEdit edit(doc, UndoKind::None);
    doc.DropFrameLayer();
    edit.Select(nullptr);
    // The old canvas's filter setting is carried onto the flattened picture before it replaces the
    // canvas.
    flat.filter = doc.canvas().filter;
    edit.Reset(Document::Zoom::Keep);
    edit.SetCanvas(std::move(flat));
    edit.Commit();
}

const Layer& CanvasToLayer(Document& doc) {
    DocumentEdit edit(doc, UndoKind::None);
    doc.DropFrameLayer();
    Bitmap32 clear(doc.canvas().width(), doc.canvas().height(), 0x00FFFFFFu);
    clear.copyAttributesFrom(doc.canvas());
    clear.drawMode = DrawMode::Opaque;
    auto l = std::make_unique<Layer>();
    // SetCanvas must come before TakeUntouched, which hands back the canvas pixels from before the
    // swap. The clear bitmap has the same size, so doc.canvas() still gives the right dimensions
    // for the placement below.
    edit.SetCanvas(std::move(clear));
    // The canvas's pixels move into the layer rather than being copied.
    l->bitmap = edit.TakeUntouched(nullptr);
    l->bitmap.setAllAlpha(255);
    l->bitmap.drawMode = DrawMode::Blend;
    l->location = FloatRect{0, 0, static_cast<float>(doc.canvas().width()), static_cast<float>(doc.canvas().height())};
    const Layer& added = edit.Append(std::move(l));
    edit.Select(&added);
    edit.Commit();
    return added;
}

std::optional<Color32> PickLayerColour(const Document& doc, double x, double y) {
    if (!doc.bitmapSelected()) return std::nullopt;
    const Layer& l = *doc.selection();
    const FloatRect& p = l.location;
    const double w = std::fabs(p.right - p.left), h = std::fabs(p.bottom - p.top);
    // A placement of zero width or height cannot be mapped, so the outer colour is returned.
    if (w <= 0 || h <= 0) return l.bitmap.outerColor;
    // The canvas point is scaled by bitmap size over placement size: a placement 200 wide over a
    // 100-wide bitmap maps x = 50 past its left edge to column 25.
    const int col = RndI((x - p.left) * l.bitmap.width() / w);
    const int row = RndI((y - p.top) * l.bitmap.height() / h);
    return l.bitmap.pixelS(col, row);
}

void LiftColour(Bitmap32& b, Color32 colour) {
    Color32* p = b.bits();
    // Pixels already fully transparent stay so: the turned corners of a layer
    // would otherwise become a dark frame over the picture.
    for (size_t i = 0; i < b.pixelCount(); ++i) {
        const bool clear = p[i] == colour || (p[i] & 0xFF000000u) == 0;
        // The RGB bits are kept and only alpha is rewritten, so a half-transparent pixel with
        // alpha 0x80 becomes fully opaque.
        p[i] = (p[i] & 0x00FFFFFFu) | (clear ? 0u : 0xFF000000u);
    }
}

void MakeColourTransparent(Document& doc, Color32 colour) {
    // Runs both halves back to back on the calling thread.
    if (!doc.bitmapSelected()) return;
    CommitColourTransparent(doc, ColourLifted(doc.selection()->bitmap, colour));
}

Bitmap32 ColourLifted(const Bitmap32& picture, Color32 colour) {
    Bitmap32 lifted = picture;
    LiftColour(lifted, colour);
    return lifted;
}

void CommitColourTransparent(Document& doc, Bitmap32 lifted) {
    // Checked again because the selection may have changed while the lifted copy was being
    // computed.
    if (!doc.bitmapSelected()) return;
    DocumentEdit edit(doc, UndoKind::Effect, "Прозрачный цвет");
    edit.SetPixels(*doc.selection(), std::move(lifted));
    edit.Commit();
}

}  // namespace viramo
