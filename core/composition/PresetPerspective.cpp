/*
 * Applies one of eight fixed perspective quads. PresetCorners turns the table's fractional entries
 * into pixel corners. PresetPerspective can first replace the alpha with a resampled rounding
 * mask, then draws the picture through the projective transform. CommitPresetPerspective writes
 * the result back through a PreviewSession and keeps a layer's on-screen scale.
 * ApplyPresetPerspective runs both, on the selected bitmap layer or else the canvas.
 */
#include "core/composition/PresetPerspective.h"

#include <cmath>

#include "core/codecs/Picture.h"
#include "core/commands/PreviewSession.h"
#include "core/composition/PerspectiveCorrection.h"
#include "core/document/Locations.h"
#include "core/gfx/Resample.h"
#include "core/gfx/Transform.h"

namespace viramo {

namespace {

// Each corner as fractions of (W, H): f stands for f*W from the left (or top)
// edge, a negative f for W - |f|*W, measured back from the right (or bottom).
struct PresetQuad {
    // Four entries each, in the corner order top-left, top-right, bottom-right, bottom-left.
    double x[4], y[4];
};

// Example, preset 0 on W = 1000: top-left x 0.15 gives 150 and top-right x -0.15 gives 850,
// narrowing the top edge, while the bottom corners stay at 1000 and 0.
constexpr PresetQuad kPresets[kPerspectivePresetCount] = {
    {{0.15, -0.15, 1, 0}, {0, 0, 1, 1}},
    {{0, 1, -0.15, 0.15}, {0, 0, 1, 1}},
    {{0, 1, 1, 0}, {0, 0.15, 1, -0.15}},
    {{0, -0.12, -0.12, 0}, {0, 0.15, -0.15, 1}},
    {{0.06, -0.06, -0.06, 0.06}, {0.15, 0, -0.15, 1}},
    {{0.2, -0.2, 1, 0}, {0.15, 0, 1, -0.15}},
    {{0.12, 1, 1, 0.12}, {0.15, 0, 1, -0.15}},
    {{0, 1, -0.3, 0.15}, {0, 0.1, 1, -0.25}},
};

// Example: along(-0.15, 1000) = 1000 - 150 = 850; 0 is not negative, so it maps to the near edge.
double along(double f, int size) { return f < 0 ? size - (-f) * size : f * size; }

}  // namespace

std::array<FloatPoint, 4> PresetCorners(int preset, int W, int H) {
    // Clamping keeps the index inside kPresets for any preset value.
    if (preset < 0 || preset >= kPerspectivePresetCount) preset = 0;
    const PresetQuad& q = kPresets[preset];
    std::array<FloatPoint, 4> c;
    for (size_t i = 0; i < 4; ++i) c[i] = FloatPoint{along(q.x[i], W), along(q.y[i], H)};
    return c;
}

std::string RoundingMaskPath() { return ContentPath("Masks/M01.png"); }

Bitmap32 PresetPerspective(const Bitmap32& target, int preset, const Bitmap32* roundingMask, bool layer) {
    const int W = target.width(), H = target.height();
    Bitmap32 copy = target;
    if (copy.empty()) return copy;
    if (roundingMask && !roundingMask->empty()) {
        // The mask is resampled to W x H so that its scan lines index the same x as the copy's.
        const Bitmap32 m = Resampled(*roundingMask, W, H, StretchFilter::Nearest);
        for (int y = 0; y < H; ++y) {
            Color32* line = copy.scanLine(y);
            const Color32* ml = m.scanLine(y);
            for (int x = 0; x < W; ++x)
                line[x] = (line[x] & 0x00FFFFFFu) | (static_cast<Color32>(Intensity(ml[x])) << 24);
        }
    }
    Bitmap32 out(W, H, layer ? 0x00FFFFFFu : 0xFFFFFFFFu);
    out.copyAttributesFrom(target);
    copy.drawMode = DrawMode::Blend;
    copy.masterAlpha = 255;
    copy.filter = StretchFilter::Linear;
    // A transparent border lets the linear blend fade the slanted edges instead of leaving them
    // stepped.
    ClearOuterRing(copy);
    ProjectiveTransformation t;
    t.srcRect = FloatRect{0, 0, static_cast<float>(W), static_cast<float>(H)};
    t.corners = PresetCorners(preset, W, H);
    Transform(out, copy, t);
    return out;
}

void CommitPresetPerspective(Document&, PreviewSession& session, Bitmap32 result) {
    if (session.onLayer()) {
        const Bitmap32& target = session.original();
        const FloatRect p = session.originalPlacement();
        // sx and sy are shown units per original pixel. Example: a 400-pixel layer shown 800 wide
        // gives sx = 2, so a 400-wide result again spans 800.
        const double sx = static_cast<double>(p.right - p.left) / target.width();
        const double sy = static_cast<double>(p.bottom - p.top) / target.height();
        result.filter = StretchFilter::Linear;
        const FloatRect placed{p.left, p.top, static_cast<float>(p.left + result.width() * sx),
                               static_cast<float>(p.top + result.height() * sy)};
        session.Commit(std::move(result), placed);
    } else {
        session.Commit(std::move(result));
    }
}

void ApplyPresetPerspective(Document& doc, int preset, bool round) {
    Bitmap32 mask;
    // The mask is loaded before the session opens, so a load failure leaves no session behind.
    if (round) mask = LoadPicture(RoundingMaskPath());
    const bool onLayer = doc.bitmapSelected();
    // An empty canvas with no layer selected returns before any session or undo record is made.
    if (!onLayer && doc.canvasEmpty()) return;
    PreviewSession session(doc, onLayer ? UndoKind::Geom : UndoKind::Holst, "Перспектива");
    CommitPresetPerspective(doc, session,
                            PresetPerspective(session.original(), preset, round ? &mask : nullptr, onLayer));
}

}  // namespace viramo
