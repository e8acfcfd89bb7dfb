/*
 * Draws one bitmap's rows onto another. DrawAt clips the source's placement to the destination and
 * hands each row to CombineLine. CombineLine copies the row in the opaque mode, or alpha-blends it
 * through BlendLine, scaled by the source's master alpha. ParallelRows splits the rows among
 * threads, and each row writes only its own destination line.
 */
#include "core/gfx/Blend.h"

#include <algorithm>
#include <cstring>

#include "core/gfx/WideVectors.h"
#include "core/util/Parallel.h"

namespace viramo {

namespace {
// Div255 in 16 bits: every sum it divides (at most 255 x 255) and every step
// of it fits, so the vector units work on twice the lanes.
inline std::uint16_t div255(std::uint16_t x) {
    // Rounded x / 255. For x = 255 x 255 = 65025, y = 65153 and (65153 + 254) >> 8 = 255; for x =
    // 32640 the result is 128.
    const std::uint16_t y = static_cast<std::uint16_t>(x + 128);
    return static_cast<std::uint16_t>((y + (y >> 8)) >> 8);
}
}  // namespace

VIRAMO_WIDE_VECTORS
void BlendLine(const Color32* __restrict src, Color32* __restrict dst, int count, std::uint8_t master) {
    // Byte by byte ($AARRGGBB is B, G, R, A in memory), in 16-bit arithmetic.
    const std::uint8_t* __restrict s = reinterpret_cast<const std::uint8_t*>(src);
    std::uint8_t* __restrict d = reinterpret_cast<std::uint8_t*>(dst);
    const std::uint16_t m = master;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* p = s + 4 * i;
        std::uint8_t* q = d + 4 * i;
        // Effective alpha of the source pixel is its own alpha scaled by the master: alpha 255
        // with master 128 gives 128.
        const std::uint16_t a = div255(static_cast<std::uint16_t>(p[3] * m));
        const std::uint16_t na = static_cast<std::uint16_t>(255 - a);
        // Each channel, the alpha byte included, becomes (src x a + dst x (255 - a)) / 255. The
        // sum is at most 255 x 255, so it stays within 16 bits.
        q[0] = static_cast<std::uint8_t>(div255(static_cast<std::uint16_t>(p[0] * a + q[0] * na)));
        q[1] = static_cast<std::uint8_t>(div255(static_cast<std::uint16_t>(p[1] * a + q[1] * na)));
        q[2] = static_cast<std::uint8_t>(div255(static_cast<std::uint16_t>(p[2] * a + q[2] * na)));
        q[3] = static_cast<std::uint8_t>(div255(static_cast<std::uint16_t>(p[3] * a + q[3] * na)));
    }
}

void CombineLine(const Color32* src, Color32* dst, int count, DrawMode mode, std::uint8_t master) {
    if (count <= 0) return;
    // memmove copies overlapping rows correctly. A blend with master 0 leaves the destination as
    // it is.
    if (mode == DrawMode::Opaque)
        std::memmove(dst, src, static_cast<size_t>(count) * sizeof(Color32));
    else if (master != 0)
        BlendLine(src, dst, count, master);
}

void BlendColorLine(Color32 color, Color32* dst, int count) {
    const std::uint32_t a = color >> 24;
    // A fully transparent colour changes nothing, so the loop is skipped.
    if (a == 0) return;
    for (int i = 0; i < count; ++i) dst[i] = BlendPixel(color, dst[i]);
}

void DrawAt(Bitmap32& dst, int x, int y, const Bitmap32& src) {
    Rect r = Intersect(dst.boundsRect(), Rect{x, y, x + src.width(), y + src.height()});
    if (r.empty()) return;
    ParallelRows(r.height(), static_cast<long long>(r.width()) * r.height(), [&](int first, int last) {
        for (int row = first; row < last; ++row) {
            const int dy = r.top + row;
            // r.left - x and dy - y give where the clipped area starts inside the source.
            CombineLine(src.scanLine(dy - y) + (r.left - x), dst.scanLine(dy) + r.left, r.width(), src.drawMode,
                        src.masterAlpha);
        }
    });
}

}  // namespace viramo
