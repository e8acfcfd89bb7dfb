/*
 * Carries out geometry commands: turning, mirroring, free rotation, canvas resizing, crop
 * proportions, canvas crop and layer crop. Pure halves take const bitmaps and return new pictures.
 * Commit halves check the selection again, open a DocumentEdit with the matching undo kind, set
 * pixels and placements, and reselect the layer so its handles follow it. Resizing and canvas
 * cropping skip rubber-band layers, leaving them to follow the selection.
 */
#include "core/commands/Geometry.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "core/document/CropRatios.h"
#include "core/document/DocumentEdit.h"
#include "core/fx/Geometry.h"
#include "core/gfx/Resample.h"
#include "core/gfx/Transform.h"
#include "core/util/Numbers.h"

namespace viramo {

namespace {
void reselect(DocumentEdit& edit, const Layer& l) {
    edit.Select(nullptr);
    edit.Select(&l);
}
}  // namespace

// The top-left stays and the extents swap: (10, 20, 110, 70) becomes (10, 20, 60, 120).
LayerPicture TurnedLayer(const Bitmap32& bitmap, const FloatRect& p, bool clockwise) {
    return {Turned90(bitmap, clockwise),
            FloatRect{p.left, p.top, p.left + (p.bottom - p.top), p.top + (p.right - p.left)}};
}

void CommitTurn(Document& doc, LayerPicture turned) {
    // Only checks that some bitmap layer is selected; the turned picture is applied to whichever
    // layer that is.
    if (!doc.bitmapSelected()) return;
    const Layer& l = *doc.selection();
    DocumentEdit edit(doc, UndoKind::Geom, "Поворот");
    edit.SetPixels(l, std::move(turned.bitmap));
    edit.SetPlacement(l, turned.location);
    reselect(edit, l);
    edit.Commit();
}

void CommitMirror(Document& doc, Bitmap32 mirrored) {
    if (!doc.bitmapSelected()) return;
    DocumentEdit edit(doc, UndoKind::Effect, "Отразить");
    edit.SetPixels(*doc.selection(), std::move(mirrored));
    edit.Commit();
}

LayerPicture RotatedLayer(const RotationCopy& copy, int degrees, bool linear) {
    // Resampled to the size at which it is shown, so one bitmap pixel is one canvas pixel.
    const FloatRect p = copy.location;
    // The sizes come from rounded edges and are at least 1, so a degenerate placement still
    // resamples to 1 x 1.
    const int w = std::max(1, std::abs(RndI(p.right) - RndI(p.left)));
    const int h = std::max(1, std::abs(RndI(p.bottom) - RndI(p.top)));
    Bitmap32 shown = Resampled(copy.bitmap, w, h, StretchFilter::Linear);
    // The draw mode is copied so the rotated picture draws as its source did.
    shown.drawMode = copy.bitmap.drawMode;
    float w2 = 0, h2 = 0;
    LayerPicture out;
    out.bitmap = Rotated(std::move(shown), degrees, linear, w2, h2);
    // Rotated reports the grown extent in w2 and h2, and the placement grows from the same
    // top-left.
    out.location = FloatRect{p.left, p.top, p.left + w2, p.top + h2};
    return out;
}

Bitmap32 ResizedCanvas(const Bitmap32& canvas, int w2, int h2, int method) {
    // A non-positive, empty or unchanged size returns a copy of the canvas. Any method other than
    // 0 or 1 means spline.
    if (w2 <= 0 || h2 <= 0 || canvas.empty() || (w2 == canvas.width() && h2 == canvas.height())) return canvas;
    const StretchFilter f = method == 0 ? StretchFilter::Nearest : method == 1 ? StretchFilter::Linear : StretchFilter::Spline;
    Bitmap32 scaled = Resampled(canvas, w2, h2, f);
    scaled.copyAttributesFrom(canvas);
    return scaled;
}

void CommitImageSize(Document& doc, Bitmap32 resized) {
    DocumentEdit edit(doc, UndoKind::Size, "Размер изображения");
    const int w = doc.canvas().width(), h = doc.canvas().height();
    const int w2 = resized.width(), h2 = resized.height();
    // The early return still commits, so the size undo is recorded even though nothing changed.
    if ((w2 == w && h2 == h) || w2 <= 0 || h2 <= 0 || doc.canvasEmpty()) return edit.Commit();
    // These are old-over-new factors, and placements are divided by them: a canvas going from 800
    // to 400 wide gives fx 2, so a layer's left edge at 100 moves to 50.
    const double fx = static_cast<double>(w) / w2, fy = static_cast<double>(h) / h2;
    edit.SetCanvas(std::move(resized));
    for (int i = 0; i < doc.layerCount(); ++i) {
        const Layer& l = doc.layer(i);
        if (l.kind == LayerKind::RubberBand) continue;  // it follows the selection
        const FloatRect p = l.location;
        edit.SetPlacement(l, FloatRect{static_cast<float>(Rnd(p.left / fx)), static_cast<float>(Rnd(p.top / fy)),
                                       static_cast<float>(Rnd(p.right / fx)), static_cast<float>(Rnd(p.bottom / fy))});
    }
    edit.Commit();
}

void ApplyCropProportions(Document& doc, int entry, bool portrait) {
    const Layer* s = doc.selection();
    auto ratio = CropRatio(entry, portrait);
    // Any frame qualifies, crop or selection. An unknown entry or a non-frame selection does
    // nothing.
    if (!s || !s->isFrame() || !ratio) return;
    FloatRect p = s->location;
    // Width 300 at ratio 1.5 puts the bottom at top + 200.
    p.bottom = static_cast<float>(p.top + static_cast<double>(Rnd(std::fabs(p.right - p.left) / *ratio)));
    DocumentEdit edit(doc, UndoKind::None);
    edit.SetPlacement(*s, p);
    reselect(edit, *s);
    edit.Commit();
}

std::optional<CanvasCropArea> CanvasCropAreaOf(const Document& doc) {
    const Layer* frame = nullptr;
    for (int i = 0; i < doc.layerCount(); ++i)
        if (doc.layer(i).isFrame() && doc.layer(i).tag == kCropFrameTag) frame = &doc.layer(i);
    if (!frame || doc.canvasEmpty()) return std::nullopt;
    FloatRect p = frame->location;
    if (p.left > p.right) std::swap(p.left, p.right);
    if (p.top > p.bottom) std::swap(p.top, p.bottom);
    p.left = std::max(p.left, 0.f);
    p.top = std::max(p.top, 0.f);
    p.right = std::min(p.right, static_cast<float>(doc.canvas().width()));
    p.bottom = std::min(p.bottom, static_cast<float>(doc.canvas().height()));
    CanvasCropArea a;
    a.area = Rect{RndI(p.left), RndI(p.top), RndI(p.right), RndI(p.bottom)};
    // The size is rounded from the difference, not from the rounded edges, so it can be one less
    // than the area: left 0.4 and right 10.6 give an area of 0..11 but a width of 10.
    a.width = std::abs(RndI(p.right - p.left));
    a.height = std::abs(RndI(p.bottom - p.top));
    return a;
}

Bitmap32 CroppedCanvas(const Bitmap32& canvas, const CanvasCropArea& a) {
    // A non-positive size yields an empty bitmap, and CommitCanvasCrop then keeps the old canvas.
    if (a.width <= 0 || a.height <= 0) return {};
    return CroppedCanvas(canvas, a.area, a.width, a.height);
}

void CanvasCrop(Document& doc) {
    if (const auto a = CanvasCropAreaOf(doc)) CommitCanvasCrop(doc, *a, CroppedCanvas(doc.canvas(), *a));
}

void CommitCanvasCrop(Document& doc, const CanvasCropArea& a, Bitmap32 cut) {
    DocumentEdit edit(doc, UndoKind::Crop, "Обрезать холст");
    edit.SetCropOffset(a.area.left, a.area.top);
    if (!cut.empty()) edit.SetCanvas(std::move(cut));
    // The frame is dropped before the loop, so it is not shifted along with the layers.
    doc.DropFrameLayer();
    const float fa = static_cast<float>(a.area.left), fb = static_cast<float>(a.area.top);
    for (int i = 0; i < doc.layerCount(); ++i) {
        const Layer& l = doc.layer(i);
        if (l.kind == LayerKind::RubberBand) continue;
        edit.SetPlacement(
            l, FloatRect{l.location.left - fa, l.location.top - fb, l.location.right - fa, l.location.bottom - fb});
        if (l.isBitmap()) {
            LayerSettings s = SettingsOf(l);
            s.cropped = true;
            edit.SetSettings(l, s);
        }
    }
    edit.Commit();
}

Bitmap32 CroppedCanvas(const Bitmap32& canvas, const Rect& area, int width, int height) {
    Bitmap32 cut(width, height);
    // Nearest sampling from the area onto width x height, which is 1:1 when they match.
    StretchDraw(cut, FloatRect{0, 0, static_cast<float>(width), static_cast<float>(height)}, cut.boundsRect(), canvas,
                area, DrawMode::Opaque, StretchFilter::Nearest);
    cut.copyAttributesFrom(canvas);
    return cut;
}

namespace {
// The crop region in the layer's bitmap pixels, in order and clamped to it.
FloatRect clampedRegion(const Bitmap32& bitmap, const FloatRect& region) {
    FloatRect r = region;
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    r.left = std::max(r.left, 0.f);
    r.top = std::max(r.top, 0.f);
    r.right = std::min(r.right, static_cast<float>(bitmap.width()));
    r.bottom = std::min(r.bottom, static_cast<float>(bitmap.height()));
    return r;
}
}  // namespace

void LayerCrop(Document& doc, const FloatRect& region) {
    // Runs both halves back to back on the calling thread.
    if (doc.bitmapSelected()) CommitLayerCrop(doc, region, LayerCropped(doc.selection()->bitmap, region));
}

Bitmap32 LayerCropped(const Bitmap32& bitmap, const FloatRect& region) {
    const FloatRect r = clampedRegion(bitmap, region);
    const int nw = std::abs(RndI(r.right - r.left)), nh = std::abs(RndI(r.bottom - r.top));
    if (nw <= 0 || nh <= 0) return {};
    Bitmap32 cut(nw, nh);
    const int x0 = RndI(r.left), y0 = RndI(r.top);
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) cut.setPixel(x, y, bitmap.pixelS(x0 + x, y0 + y));
    cut.copyAttributesFrom(bitmap);
    cut.drawMode = DrawMode::Blend;
    return cut;
}

void CommitLayerCrop(Document& doc, const FloatRect& region, Bitmap32 cut) {
    if (!doc.bitmapSelected()) return;
    const Layer& l = *doc.selection();
    DocumentEdit edit(doc, UndoKind::Geom, "Обрезать слой");
    const FloatRect r = clampedRegion(l.bitmap, region);
    // The scale per bitmap pixel is taken from the placement before the pixels are replaced.
    const double sx = std::fabs(static_cast<double>(l.location.right) - l.location.left) / l.bitmap.width();
    const double sy = std::fabs(static_cast<double>(l.location.bottom) - l.location.top) / l.bitmap.height();
    edit.SetCropOffset(RndI(r.left), RndI(r.top));
    // An empty cut records only the crop offset.
    if (cut.empty()) return edit.Commit();
    const int nw = cut.width(), nh = cut.height();
    edit.SetPixels(l, std::move(cut));
    doc.LayerResetScaleClick();
    const FloatRect p = l.location;
    // The cut keeps the old scale from the same top-left: a 200-pixel bitmap shown 400 wide gives
    // sx 2, so a 50-pixel cut is placed 100 wide.
    edit.SetPlacement(
        l, FloatRect{p.left, p.top, static_cast<float>(p.left + nw * sx), static_cast<float>(p.top + nh * sy)});
    reselect(edit, l);
    edit.Commit();
}

}  // namespace viramo
