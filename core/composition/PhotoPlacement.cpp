#include "core/composition/PhotoPlacement.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/commands/EffectCommands.h"
#include "core/document/DocumentEdit.h"
#include "core/composition/PerspectiveCorrection.h"
#include "core/composition/TemplateCatalogue.h"
#include "core/composition/TemplateError.h"
#include "core/gfx/Resample.h"
#include "core/gfx/Transform.h"
#include "core/util/Numbers.h"
#include "core/util/Progress.h"

namespace viramo {

namespace {

// The photograph covers its window with this much to spare, so the card's
// soft in-mask edge never shows the canvas.
constexpr double kCoverMargin = 1.05;

}  // namespace

FloatRect PhotoPlacement::rect() const {
    return FloatRect{static_cast<float>(cx - hw), static_cast<float>(cy - hh), static_cast<float>(cx + hw),
                     static_cast<float>(cy + hh)};
}

PhotoPlacement CoverPlacement(const TemplateFrame& f, int photoWidth, int photoHeight, const std::string& path) {
    if (photoWidth <= 0 || photoHeight <= 0) throw TemplateError(path, "no photograph to place in the template", TemplateProblem::NoPhotograph);
    const double r = static_cast<double>(f.x1) / f.y1;
    const double a = static_cast<double>(photoWidth) / photoHeight;
    double w, h;
    // A window wider than the photograph takes the window's width; one as wide
    // or narrower takes its height. Either way the photograph covers it.
    if (r > a) {
        w = f.x1;
        h = static_cast<double>(Rnd(f.x1 / a));
    } else {
        h = f.y1;
        w = static_cast<double>(Rnd(f.y1 * a));
    }
    PhotoPlacement p;
    p.cx = static_cast<double>(f.x0 + Rnd(f.x1 / 2.0));
    p.cy = static_cast<double>(f.y0 + Rnd(f.y1 / 2.0));
    p.hw = w / 2 * kCoverMargin;
    p.hh = h / 2 * kCoverMargin;
    return p;
}

std::array<FloatPoint, 4> PerspectiveCorners(const TemplateFrame& f, int photoWidth, int photoHeight) {
    const double sx = static_cast<double>(f.x1) / photoWidth, sy = static_cast<double>(f.y1) / photoHeight;
    std::array<FloatPoint, 4> q;
    for (size_t i = 0; i < 4; ++i) q[i] = FloatPoint{(f.px[i] - f.x0) / sx, (f.py[i] - f.y0) / sy};
    return q;
}

double PerspectiveHalfWidth(const TemplateFrame& f, const std::array<FloatPoint, 4>& q, double hw,
                            const std::string& path) {
    if (f.topEdgeWidth) {
        // Both lengths in card pixels. The corners q are in photograph pixels;
        // dividing their top edge by the window's width in card pixels would
        // make the width grow with the photograph's pixel count (ten times too
        // wide for a 4000-pixel photograph in a 400-pixel window).
        const double kh = std::abs(static_cast<double>(f.px[0]) - f.px[1]) / f.x1;
        return hw * kh;
    }
    const double left = std::abs(q[0].y - q[3].y), right = std::abs(q[1].y - q[2].y);
    // Either edge without height gives no ratio (or an endless width).
    if (right == 0) throw TemplateError(path, "the right edge of the window's corners has no height", TemplateProblem::BadCorners);
    if (left == 0) throw TemplateError(path, "the left edge of the window's corners has no height", TemplateProblem::BadCorners);
    return hw / (left / right);
}

namespace {

// The photograph to warp: the card shows it at its placement's size, so one
// several times larger is halved while it still has as many pixels as are
// shown, which costs a quarter of the warp a step and shows the same.
Bitmap32 PhotoToWarp(const Bitmap32& photo, const TemplateFrame& frame, const PhotoPlacement& flat,
                     const std::string& path) {
    double shownHalfWidth = flat.hw;
    try {
        const std::array<FloatPoint, 4> q = PerspectiveCorners(frame, photo.width(), photo.height());
        shownHalfWidth = std::max(shownHalfWidth, PerspectiveHalfWidth(frame, q, flat.hw, path));
    } catch (const TemplateError&) {
        // Reported by the placement, once the warped photograph is in place.
    }
    const double shownW = 2 * shownHalfWidth, shownH = 2 * flat.hh;
    auto halves = [&](const Bitmap32& b) { return (b.width() + 1) / 2 >= shownW && (b.height() + 1) / 2 >= shownH; };
    if (!halves(photo)) return photo;
    Bitmap32 half = HalfSize(photo);
    while (halves(half)) half = HalfSize(half);
    half.copyAttributesFrom(photo);
    return half;
}

}  // namespace

Bitmap32 WarpedPhoto(Bitmap32 photo, const std::array<FloatPoint, 4>& corners) {
    Bitmap32 out(photo.width(), photo.height(), 0x00FFFFFFu);
    out.copyAttributesFrom(photo);
    Bitmap32 src = std::move(photo);
    src.drawMode = DrawMode::Blend;
    src.filter = StretchFilter::Linear;
    src.masterAlpha = 255;
    ClearOuterRing(src);
    ProjectiveTransformation t;
    t.srcRect = FloatRect{0, 0, static_cast<float>(src.width()), static_cast<float>(src.height())};
    t.corners = corners;
    Transform(out, src, t);
    return out;
}

Bitmap32 Tinted(const Bitmap32& picture, const char* effectName) {
    Random random;
    return EffectResult(picture, true, effectName, EffectArgs{}, random);
}

PlacedPhoto PlacePhoto(const Bitmap32& photo, const TemplateFrame& frame, Mone mone, const std::string& path) {
    PlacedPhoto placed;
    try {
        const PhotoPlacement flat = CoverPlacement(frame, photo.width(), photo.height(), path);
        if (frame.perspective) {
            Bitmap32 shown = PhotoToWarp(photo, frame, flat, path);
            shown.setAllAlpha(255);
            shown.masterAlpha = 255;
            shown.drawMode = DrawMode::Blend;
            shown.filter = StretchFilter::Linear;
            const std::array<FloatPoint, 4> q = PerspectiveCorners(frame, photo.width(), photo.height());
            const std::array<FloatPoint, 4> corners =
                shown.width() == photo.width() ? q : PerspectiveCorners(frame, shown.width(), shown.height());
            placed.picture = WarpedPhoto(std::move(shown), corners);
            placed.location = flat.rect();
            placed.outcome = PlacedPhoto::Outcome::FlatOnTop;
            PhotoPlacement warped = flat;
            warped.hw = PerspectiveHalfWidth(frame, q, flat.hw, path);
            placed.location = warped.rect();
        } else {
            // One pass makes the copy opaque: the photograph is not read twice.
            placed.picture = Bitmap32::Uninitialised(photo.width(), photo.height());
            placed.picture.copyAttributesFrom(photo);
            const Color32* from = photo.bits();
            Color32* to = placed.picture.bits();
            for (size_t i = 0, n = photo.pixelCount(); i < n; ++i) to[i] = from[i] | 0xFF000000u;
            placed.location = flat.rect();
        }
        placed.outcome = PlacedPhoto::Outcome::Placed;
    } catch (const Cancelled&) {
        throw;
    } catch (...) {
        placed.error = std::current_exception();
        return placed;
    }
    placed.picture.masterAlpha = 255;
    placed.picture.drawMode = DrawMode::Blend;
    placed.picture.filter = StretchFilter::Linear;
    if (mone == Mone::MonochromePhoto) placed.picture = Tinted(placed.picture, "mono");
    else if (mone == Mone::SepiaPhoto) placed.picture = Tinted(placed.picture, "sepia");
    return placed;
}

void CommitPlacedPhoto(Document& doc, PlacedPhoto placed) {
    if (std::exception_ptr error = PutPlacedPhoto(doc, std::move(placed))) std::rethrow_exception(error);
}

std::exception_ptr PutPlacedPhoto(Document& doc, PlacedPhoto placed) {
    DocumentEdit edit(doc, UndoKind::None);
    // The card no longer takes clicks: a click in its window reaches the photograph under it.
    if (doc.bitmapSelected()) {
        LayerSettings s = SettingsOf(*doc.selection());
        s.mouseInput = false;
        edit.SetSettings(*doc.selection(), s);
    }
    doc.DropFrameLayer();
    PutPhotoLayer(edit, placed);
    edit.Commit();
    return placed.error;
}

void PutPhotoLayer(DocumentEdit& edit, PlacedPhoto& placed) {
    if (placed.outcome == PlacedPhoto::Outcome::None) return;
    auto made = std::make_unique<Layer>();
    made->bitmap = std::move(placed.picture);
    made->location = placed.location;
    made->scaled = true;
    made->cropped = placed.outcome == PlacedPhoto::Outcome::Placed;
    const Layer& layer = edit.Append(std::move(made));
    if (placed.outcome == PlacedPhoto::Outcome::Placed) {
        edit.Select(&layer);
        edit.Move(layer, 0);
    }
}

void PlacePhotoInTemplate(Document& doc, const TemplateFrame& frame, Mone mone, const std::string& path) {
    CommitPlacedPhoto(doc, PlacePhoto(doc.sourcePhoto(), frame, mone, path));
}

}  // namespace viramo
