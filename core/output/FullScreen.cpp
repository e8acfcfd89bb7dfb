/*
 * Fits the picture at the largest zoom that keeps its proportions and centres it: 400 x 300 on
 * 1920 x 1080 gives zoom 3.6, so 1440 x 1080 at left 240.
 */
#include "core/output/FullScreen.h"

#include <algorithm>
#include <cmath>

namespace viramo {

Rect FullScreenRect(int w, int h, int sw, int sh) {
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return Rect{};
    const double zoom = std::min(static_cast<double>(sw) / w, static_cast<double>(sh) / h);
    const int dw = static_cast<int>(std::lround(w * zoom)), dh = static_cast<int>(std::lround(h * zoom));
    const int left = (sw - dw) / 2, top = (sh - dh) / 2;
    return Rect{left, top, left + dw, top + dh};
}

}  // namespace viramo
