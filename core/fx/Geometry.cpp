#include "core/fx/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

#include "core/gfx/Blend.h"
#include "core/gfx/RaiseRect.h"
#include "core/gfx/Transform.h"
#include "core/util/Numbers.h"
#include "core/util/Parallel.h"

namespace viramo {

Bitmap32 Turned90(const Bitmap32& src, bool clockwise) {
    const int w = src.width(), h = src.height();
    Bitmap32 out = Bitmap32::Uninitialised(h, w);
    out.copyAttributesFrom(src);
    if (src.empty()) return out;
    const Color32* s = src.bits();
    const std::ptrdiff_t stride = w;
    // Result row y is source column y (read upwards when clockwise) or W - 1 - y
    // (read downwards). The result is written a band of rows at a time, each
    // band being one piece of the progress, and within a band a few source
    // rows at a time, so the reads stay within a few pages of the source.
    constexpr int kSourceRows = 64;
    ParallelRows(w, static_cast<long long>(w) * h, [&](int first, int last) {
        for (int x0 = 0; x0 < h; x0 += kSourceRows) {
            const int x1 = std::min(h, x0 + kSourceRows);
            for (int y = first; y < last; ++y) {
                Color32* d = out.scanLine(y);
                if (clockwise) {
                    const Color32* column = s + y;
                    for (int x = x0; x < x1; ++x) d[x] = column[(h - 1 - x) * stride];
                } else {
                    const Color32* column = s + (w - 1 - y);
                    for (int x = x0; x < x1; ++x) d[x] = column[x * stride];
                }
            }
        }
    });
    return out;
}

Bitmap32 Mirrored(const Bitmap32& src, bool topToBottom) {
    const int w = src.width(), h = src.height();
    Bitmap32 out = Bitmap32::Uninitialised(w, h);
    out.copyAttributesFrom(src);
    if (src.empty()) return out;
    ParallelRows(h, static_cast<long long>(w) * h, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const Color32* s = src.scanLine(topToBottom ? h - 1 - y : y);
            Color32* d = out.scanLine(y);
            if (topToBottom) std::copy(s, s + w, d);
            else std::reverse_copy(s, s + w, d);
        }
    });
    return out;
}

Bitmap32 Rotated(Bitmap32 src, int degrees, bool linear, float& w2, float& h2) {
    const int w = src.width(), h = src.height();
    const float a = static_cast<float>(degrees * std::numbers::pi / 180.0);
    const float wf = static_cast<float>(w), hf = static_cast<float>(h);
    w2 = std::fabs(wf * std::cos(a)) + std::fabs(hf * std::sin(a));
    h2 = std::fabs(wf * std::sin(a)) + std::fabs(hf * std::cos(a));
    AffineTransformation t;
    t.srcRect = FloatRect{0, 0, wf, hf};
    t.translate(-w / 2.0, -h / 2.0);
    t.rotate(degrees);
    t.translate(w2 / 2.0, h2 / 2.0);
    const int dw = std::max(1, RndI(w2)), dh = std::max(1, RndI(h2));
    const StretchFilter filter = linear ? StretchFilter::Linear : StretchFilter::Nearest;
    // The alpha mask travels in the alpha channel of an opaque copy of the colours,
    // with its outer two pixels cleared to soften the turned edges; one pass
    // through the transformation then turns colours and mask alike. Colours are
    // drawn as they are: the layer's opacity is not the picture's. src is
    // the caller's copy (or one moved in), so the work happens in it.
    const std::uint8_t masterAlpha = src.masterAlpha;
    const DrawMode drawMode = src.drawMode;
    const Color32 outerColor = src.outerColor;
    Bitmap32 work = std::move(src);
    for (int y = 0; y < h; ++y) {
        Color32* row = work.scanLine(y);
        if (y < 2 || y >= h - 2) {
            for (int x = 0; x < w; ++x) row[x] &= 0x00FFFFFFu;
            continue;
        }
        // Inner rows: only their two outer pixels at each end (which may overlap on a narrow picture).
        for (int x : {0, 1, w - 2, w - 1})
            if (x >= 0 && x < w) row[x] &= 0x00FFFFFFu;
    }
    work.filter = filter;
    work.drawMode = DrawMode::Opaque;
    work.masterAlpha = 255;
    // Outside the turned picture: black, fully transparent.
    Bitmap32 out(dw, dh);
    Transform(out, work, t);
    out.masterAlpha = masterAlpha;
    out.drawMode = drawMode;
    out.outerColor = outerColor;
    out.filter = filter;
    return out;
}

std::vector<int> ReliefContrasts(int width, int thicknessPercent) {
    const int a = RndI(thicknessPercent * static_cast<double>(width) / 100);
    std::vector<int> c;
    for (int b = 0; b < a; ++b) c.push_back(a - 2 * b);
    return c;
}

std::vector<int> ButtonContrasts(int width, int widthPercent, int depth, bool ridge) {
    const int n = RndI(widthPercent * static_cast<double>(width) / 100);
    const double g = depth / 2.0;
    const int k = ridge ? 2 : 1;
    std::vector<int> c;
    for (int b = 0; b < n; ++b) c.push_back(RndI((n - k * b) * g));
    return c;
}

int ButtonDepthFor(int width) { return width <= 0 ? 16 : std::clamp(RndI(4800.0 / width), 1, 16); }

void Relief(Bitmap32& bmp, int thicknessPercent, bool outerBorder, Color32 borderColour, int granPercent) {
    const int w = bmp.width(), h = bmp.height();
    const std::vector<int> rings = ReliefContrasts(w, thicknessPercent);
    if (outerBorder) {
        const int d = RndI(thicknessPercent * static_cast<double>(w) * (1 + granPercent / 100.0) / 100);
        Bitmap32 copy = bmp;
        Bitmap32 wider(w + 2 * d, h + 2 * d, borderColour | 0xFF000000u);
        wider.copyAttributesFrom(bmp);
        DrawAt(wider, d, d, copy);  // the layer's transparent parts show the border colour
        bmp = std::move(wider);
    }
    for (int b = 0; b < static_cast<int>(rings.size()); ++b)
        RaiseRect(bmp, Rect{b, b, bmp.width() - b, bmp.height() - b}, rings[static_cast<size_t>(b)]);
}

void ButtonEffect(Bitmap32& bmp, int widthPercent, int depth, bool ridge) {
    const std::vector<int> rings = ButtonContrasts(bmp.width(), widthPercent, depth, ridge);
    for (int b = 0; b < static_cast<int>(rings.size()); ++b)
        RaiseRect(bmp, Rect{b, b, bmp.width() - b, bmp.height() - b}, rings[static_cast<size_t>(b)]);
}

}  // namespace viramo
