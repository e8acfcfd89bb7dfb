#include "core/document/Pyramid.h"

#include <algorithm>
#include <chrono>

#include <algorithm>

#include "core/gfx/Kernels.h"
#include "core/util/Parallel.h"

namespace viramo {

namespace {

constexpr std::uint32_t kEven = 0x00FF00FFu;  // blue and red; green and alpha after a shift by 8

// Four pixels averaged per channel on two 16-bit lanes per word: a channel
// sum is at most 4 * 255 + 2, so the lanes never carry into each other.
inline Color32 average4(Color32 p, Color32 q, Color32 r, Color32 s) {
    const std::uint32_t lo = (p & kEven) + (q & kEven) + (r & kEven) + (s & kEven) + 0x00020002u;
    const std::uint32_t hi = ((p >> 8) & kEven) + ((q >> 8) & kEven) + ((r >> 8) & kEven) + ((s >> 8) & kEven) +
                             0x00020002u;
    return ((lo >> 2) & kEven) | (((hi >> 2) & kEven) << 8);
}

// HalfSize's average: straight where the four are opaque, else weighted by alpha.
inline Color32 halve4(Color32 p, Color32 q, Color32 r, Color32 s) {
    return (p & q & r & s) >= 0xFF000000u ? average4(p, q, r, s) : AverageOfFourPremultiplied(p, q, r, s);
}

void halveRow(const Color32* __restrict r0, const Color32* __restrict r1, Color32* __restrict out, int srcWidth) {
    const int even = srcWidth / 2;
    for (int x = 0; x < even; ++x) out[x] = halve4(r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1]);
    if (srcWidth & 1) {
        // The odd column is repeated: (a + a + c + c + 2) / 4 = (a + c + 1) / 2.
        const Color32 a = r0[srcWidth - 1], c = r1[srcWidth - 1];
        out[even] = halve4(a, a, c, c);
    }
}

}  // namespace

Bitmap32 HalveBox(const Bitmap32& src) {
    Bitmap32 out;
    out.copyAttributesFrom(src);
    if (src.empty()) return out;
    out.setSize((src.width() + 1) / 2, (src.height() + 1) / 2);
    const int w = src.width(), h = src.height();
    ParallelRows(out.height(), static_cast<long long>(w) * 2 * out.height(), [&](int first, int last) {
        for (int y = first; y < last; ++y)
            halveRow(src.scanLine(2 * y), src.scanLine(std::min(2 * y + 1, h - 1)), out.scanLine(y), w);
    });
    return out;
}

BandedHalving::BandedHalving(const Bitmap32& src) {
    out_.copyAttributesFrom(src);
    if (!src.empty()) out_.setSizeUninitialised((src.width() + 1) / 2, (src.height() + 1) / 2);
}

bool BandedHalving::Step(const Bitmap32& src, long long nanoseconds) {
    const auto start = std::chrono::steady_clock::now();
    const int w = src.width(), h = src.height();
    // Rows in bands of about a megapixel of the source, a few milliseconds each.
    const int band = std::max(1, (1 << 20) / std::max(1, 2 * w));
    while (!done()) {
        const int last = std::min(out_.height(), next_ + band);
        for (int y = next_; y < last; ++y)
            halveRow(src.scanLine(2 * y), src.scanLine(std::min(2 * y + 1, h - 1)), out_.scanLine(y), w);
        next_ = last;
        if (std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count() >=
            nanoseconds)
            break;
    }
    return done();
}

std::vector<Bitmap32> BuildPyramid(const Bitmap32& src, const std::atomic<bool>* cancel) {
    std::vector<Bitmap32> levels;
    const Bitmap32* from = &src;
    while (from->width() > 1 || from->height() > 1) {
        if (cancel && cancel->load(std::memory_order_relaxed)) break;
        levels.push_back(HalveBox(*from));
        from = &levels.back();
    }
    return levels;
}

}  // namespace viramo
