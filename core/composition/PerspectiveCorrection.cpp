/*
 * Provides the geometry of the perspective-correction dialog: sizing the preview, hit-testing the
 * corners and drawing the working picture onto the dragged quad. The corners stay in preview
 * pixels throughout. CorrectedPicture scales them by working width over preview width and shifts
 * them so the quad's bounding box starts at the origin. It then hands a ring-cleared copy to the
 * projective Transform.
 */
#include "core/composition/PerspectiveCorrection.h"

#include <algorithm>
#include <cmath>

#include "core/gfx/Transform.h"
#include "core/util/Numbers.h"

namespace viramo {

void ClearOuterRing(Bitmap32& b) {
    const int w = b.width(), h = b.height();
    // An empty bitmap has no ring, so this return keeps the loops from touching row or column -1.
    if (w <= 0 || h <= 0) return;
    // The mask keeps the three colour bytes and zeroes the alpha byte; the corner pixels get
    // cleared twice, which changes nothing.
    auto clear = [&](int x, int y) { b.setPixel(x, y, b.pixel(x, y) & 0x00FFFFFFu); };
    for (int x = 0; x < w; ++x) {
        clear(x, 0);
        clear(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        clear(0, y);
        clear(w - 1, y);
    }
}

PreviewSize CorrectionPreviewSize(int W, int H) {
    if (W <= 0 || H <= 0) return {};
    const double a = static_cast<double>(W) / H;
    const double d = static_cast<double>(kCorrectionControlWidth) / kCorrectionControlHeight;
    PreviewSize s;
    // Example: 1000 x 500 gives a = 2, above d (about 1.69), so 478 x 239; 500 x 1000 gives 263
    // high and 131.5 wide, rounded to 132.
    if (a >= d) {
        s.width = kCorrectionControlWidth - kCorrectionMargin;
        s.height = RndI(s.width / a);
    } else {
        s.height = kCorrectionControlHeight - kCorrectionMargin;
        s.width = RndI(s.height * a);
    }
    return s;
}

int CornerAt(const std::array<FloatPoint, 4>& v, double X, double Y) {
    for (int i = 0; i < 4; ++i)
        if (std::fabs(v[static_cast<size_t>(i)].x - X) < kCornerHitRadius &&
            std::fabs(v[static_cast<size_t>(i)].y - Y) < kCornerHitRadius)
            return i;
    return 4;
}

FloatRect CorrectionBounds(const std::array<FloatPoint, 4>& v) {
    return FloatRect{static_cast<float>(std::min(v[0].x, v[3].x)), static_cast<float>(std::min(v[0].y, v[1].y)),
                     static_cast<float>(std::max(v[1].x, v[2].x)), static_cast<float>(std::max(v[2].y, v[3].y))};
}

Bitmap32 CorrectedPicture(const Bitmap32& working, int previewWidth, const std::array<FloatPoint, 4>& v, bool layer,
                          bool linear, Color32 background) {
    if (working.empty() || previewWidth <= 0) return working;
    // Example: a 1912-wide working picture in a 478-wide preview gives s = 4, so a box 100 preview
    // pixels wide becomes 400.
    const double s = static_cast<double>(working.width()) / previewWidth;
    const double left = std::min(v[0].x, v[3].x), right = std::max(v[1].x, v[2].x);
    const double top = std::min(v[0].y, v[1].y), bottom = std::max(v[2].y, v[3].y);
    const int w = RndI(std::fabs(right - left) * s), h = RndI(std::fabs(bottom - top) * s);
    Bitmap32 out(std::max(w, 0), std::max(h, 0), layer ? 0x00FFFFFFu : (background | 0xFF000000u));
    out.copyAttributesFrom(working);
    // A box with no width or height returns the blank fill without running the transform.
    if (out.empty()) return out;

    // The draw settings and the ring clearing go onto a copy, so the caller's working picture is
    // left as it was.
    Bitmap32 copy = working;
    copy.drawMode = DrawMode::Blend;
    copy.masterAlpha = 255;
    copy.filter = linear ? StretchFilter::Linear : StretchFilter::Nearest;
    const int W = copy.width(), H = copy.height();
    ClearOuterRing(copy);
    ProjectiveTransformation t;
    t.srcRect = FloatRect{0, 0, static_cast<float>(W), static_cast<float>(H)};
    // Subtracting the box's left and top puts the quad's bounding box at (0, 0) of out before
    // scaling to working pixels.
    for (size_t i = 0; i < 4; ++i) t.corners[i] = FloatPoint{(v[i].x - left) * s, (v[i].y - top) * s};
    Transform(out, copy, t);
    return out;
}

}  // namespace viramo
