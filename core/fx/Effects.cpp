/*
 * Applies pixel effects to 32-bit pictures, either from src into dst or in place. Each src-to-dst
 * form checks for an empty picture and for a no-op amount, then shares rows, blocks or strips out
 * through ParallelRows along with a rough work count. Every result pixel goes through put: its
 * colours come from the chosen pixel and its alpha from the pixel's own, by the AlphaRule. The
 * in-place forms copy the picture first, so neighbours are read before they are overwritten.
 * Ripple and Wave both reduce to a per-column vertical offset handled by shiftColumns, and both
 * Marble forms share the marble template, differing only in how a result pixel is picked.
 */
#include "core/fx/Effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/fx/Filters.h"
#include "core/fx/PixelMaps.h"
#include "core/util/Numbers.h"
#include "core/util/Parallel.h"

namespace viramo {

namespace {
inline std::uint32_t clampByte(int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); }
long long pixels(const Bitmap32& b) { return static_cast<long long>(b.width()) * b.height(); }

// The result pixel: colours from one pixel, alpha from the source pixel by the rule.
inline Color32 put(Color32 colours, Color32 source, AlphaRule a) {
    // The low 24 bits are the colours; keep selects which bits of the source pixel carry over, and
    // set is ORed in afterwards.
    return (colours & 0x00FFFFFFu) | (source & a.keep) | a.set;
}

// The in-place form of a src -> dst effect: the untouched pixels read from a copy.
template <class F>
void inPlace(Bitmap32& bmp, F effect) {
    // The effects read pixels around the one they write; reading bmp itself would pick up results
    // already written.
    const Bitmap32 src = bmp;
    effect(src, bmp);
}
}  // namespace

void Spray(const Bitmap32& src, Bitmap32& dst, int amount, Random& random, AlphaRule alpha) {
    if (src.empty()) return;
    // An amount of 0 or below is only a copy, with alpha by the rule.
    if (amount <= 0) return CopyPixels(src, dst, alpha);
    const int w = src.width(), h = src.height();
    // Two draws make one 64-bit base. Each row's generator is made from the base and the row
    // number alone, so a row's draws do not depend on how ParallelRows splits the rows.
    const std::uint64_t base = (static_cast<std::uint64_t>(random.next()) << 32) | random.next();
    // Each draw waits for the one before it in its row, so four rows go side
    // by side: four independent chains keep the processor busy, and every row
    // still draws its own sequence in order.
    ParallelRows(h, pixels(src) * 4, [&](int first, int last) {
        auto pixel = [&](Random& r, int x, int y, const Color32* own, Color32* row) {
            // Three draws per pixel in a fixed order: the half-size, then the x offset, then the y
            // offset.
            const int d = r.below(amount);
            const int sx = x + r.range(-d, d), sy = y + r.range(-d, d);
            const bool inside = sx >= 0 && sy >= 0 && sx < w && sy < h;
            // A spot outside the picture leaves the pixel's own colour.
            row[x] = put(inside ? src.pixel(sx, sy) : own[x], own[x], alpha);
        };
        int y = first;
        // Within a group of four rows, each generator still draws its own row left to right, the
        // same order the single-row tail below uses.
        for (; y + 4 <= last; y += 4) {
            Random r[4] = {RowRandom(base, y), RowRandom(base, y + 1), RowRandom(base, y + 2), RowRandom(base, y + 3)};
            const Color32* own[4] = {src.scanLine(y), src.scanLine(y + 1), src.scanLine(y + 2), src.scanLine(y + 3)};
            Color32* row[4] = {dst.scanLine(y), dst.scanLine(y + 1), dst.scanLine(y + 2), dst.scanLine(y + 3)};
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 4; ++k) pixel(r[k], x, y + k, own[k], row[k]);
        }
        // The at most three rows left over after the groups of four.
        for (; y < last; ++y) {
            Random r = RowRandom(base, y);
            for (int x = 0; x < w; ++x) pixel(r, x, y, src.scanLine(y), dst.scanLine(y));
        }
    });
}

void Spray(Bitmap32& bmp, int amount, Random& random) {
    if (bmp.empty() || amount <= 0) return;
    inPlace(bmp, [&](const Bitmap32& src, Bitmap32& dst) { Spray(src, dst, amount, random, AlphaRule::Kept()); });
}

namespace {
// Raindrops; pick(moved, own) makes the result pixel from the displaced one and the pixel's own.
template <class Pick>
void marble(const Bitmap32& src, Bitmap32& dst, double scale, int turbulence, Pick pick) {
    if (src.empty()) return;
    const int w = src.width(), h = src.height();
    // A turbulence below 1 is treated as 1, so the period is never zero.
    const double period = std::max(1, turbulence);
    std::vector<int> dx(static_cast<size_t>(h)), dy(static_cast<size_t>(w));
    // dx shifts a whole row sideways, and dy shifts a whole column up or down; for example, scale
    // 5 and period 20 give dx = 5 at y = 5, where the sine is 1.
    for (int y = 0; y < h; ++y) dx[static_cast<size_t>(y)] = RndI(scale * std::sin(2 * std::numbers::pi * y / period));
    for (int x = 0; x < w; ++x) dy[static_cast<size_t>(x)] = RndI(scale * std::cos(2 * std::numbers::pi * x / period));
    // Where neither coordinate needs its clamp, the source pixel lies at a
    // fixed distance from the row's start: one table read and one load.
    const auto [dyLow, dyHigh] = std::minmax_element(dy.begin(), dy.end());
    // The range of dy decides whether every vertical source of a row stays inside the picture.
    const int low = *dyLow, high = *dyHigh;
    std::vector<std::ptrdiff_t> at(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        at[static_cast<size_t>(x)] = static_cast<std::ptrdiff_t>(dy[static_cast<size_t>(x)]) * w + x;
    ParallelRows(h, pixels(src), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const Color32* own = src.scanLine(y);
            Color32* out = dst.scanLine(y);
            const int shift = dx[static_cast<size_t>(y)];
            auto clamped = [&](int x) {
                const int sx = std::clamp(x + shift, 0, w - 1);
                const int sy = std::clamp(y + dy[static_cast<size_t>(x)], 0, h - 1);
                out[x] = pick(src.pixel(sx, sy), own[x]);
            };
            // True when y + dy[x] lies in 0..h-1 for every x of this row.
            const bool rowInside = y + low >= 0 && y + high <= h - 1;
            // from..to are the columns whose x + shift lies inside; for example, shift -3 gives
            // from = 3 and to = w. A row that is not inside sends every column through clamped.
            const int from = rowInside ? std::clamp(-shift, 0, w) : w;
            const int to = rowInside ? std::clamp(w - shift, from, w) : w;
            for (int x = 0; x < from; ++x) clamped(x);
            // base[at[x]] is then src at column x + shift and row y + dy[x].
            const Color32* base = own + shift;
            for (int x = from; x < to; ++x) out[x] = pick(base[at[static_cast<size_t>(x)]], own[x]);
            for (int x = to; x < w; ++x) clamped(x);
        }
    });
}
}  // namespace

void Marble(const Bitmap32& src, Bitmap32& dst, double scale, int turbulence, AlphaRule alpha) {
    marble(src, dst, scale, turbulence, [alpha](Color32 moved, Color32 own) { return put(moved, own, alpha); });
}

void Marble(const Bitmap32& src, Bitmap32& dst, double scale, int turbulence) {
    // Builds into a fresh picture moved into dst afterwards, so dst may be src. Colours and alpha
    // both come from the moved pixel, and the attributes come from dst.
    Bitmap32 out = Bitmap32::Uninitialised(src.width(), src.height());
    out.copyAttributesFrom(dst);
    marble(src, out, scale, turbulence, [](Color32 moved, Color32) { return moved; });
    dst = std::move(out);
}

void Invert(Bitmap32& bmp) { InvertPixels(bmp, bmp, AlphaRule::Kept()); }

void Mosaic(const Bitmap32& src, Bitmap32& dst, int size, AlphaRule alpha) {
    if (src.empty()) return;
    if (size <= 1) return CopyPixels(src, dst, alpha);
    const int w = src.width(), h = src.height();
    // A block larger than the picture looks the same as one its size, and the
    // block arithmetic below then stays far from overflowing.
    size = std::min(size, std::max(w, h));
    // The block rows, rounded up: h = 10 and size 4 give 3, the last of them 2 pixels tall.
    const int blockRows = (h + size - 1) / size;
    // Parallel over block rows, so each thread fills whole blocks from the block's own top row.
    ParallelRows(blockRows, pixels(src), [&](int first, int last) {
        for (int by = first * size; by < std::min(h, last * size); by += size) {
            const Color32* top = src.scanLine(by);
            for (int y = by; y < std::min(h, by + size); ++y) {
                const Color32* own = src.scanLine(y);
                Color32* row = dst.scanLine(y);
                for (int bx = 0; bx < w; bx += size) {
                    const Color32 c = top[bx];
                    for (int x = bx; x < std::min(w, bx + size); ++x) row[x] = put(c, own[x], alpha);
                }
            }
        }
    });
}

void Mosaic(Bitmap32& bmp, int size) {
    if (size <= 1 || bmp.empty()) return;
    inPlace(bmp, [&](const Bitmap32& src, Bitmap32& dst) { Mosaic(src, dst, size, AlphaRule::Kept()); });
}

void Emboss(const Bitmap32& src, Bitmap32& dst, AlphaRule alpha) {
    if (src.empty()) return;
    const int w = src.width(), h = src.height();
    ParallelRows(h, pixels(src) * 2, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const Color32* row = src.scanLine(y);
            // The bottom row uses itself as the row below.
            const Color32* below = src.scanLine(std::min(y + 1, h - 1));
            Color32* out = dst.scanLine(y);
            const Color32 keep = alpha.keep, set = alpha.set;
            // (c + 255 - o) / 2 per channel never leaves 0..255.
            auto mix = [](Color32 c, Color32 o) {
                // Adding 0xFF before subtracting keeps each field from going below zero. A sum of
                // up to 510 needs 9 bits, which stay clear of the next field. The shift brings it
                // back to 8 bits, and the mask drops the bit that red pushes down into bit 15. For
                // example, c = 200 and o = 50 give 202.
                const Color32 rb = (((c & 0xFF00FFu) + 0xFF00FFu - (o & 0xFF00FFu)) >> 1) & 0xFF00FFu;
                const Color32 g = (((c & 0xFF00u) + 0xFF00u - (o & 0xFF00u)) >> 1) & 0xFF00u;
                return rb | g;
            };
            // Only columns below w - 3 have a pixel three to the right; the last three read the
            // last column, and for w below 3 every column does.
            const int inner = std::max(0, w - 3);
            for (int x = 0; x < inner; ++x) out[x] = mix(row[x], below[x + 3]) | (row[x] & keep) | set;
            for (int x = inner; x < w; ++x) out[x] = mix(row[x], below[w - 1]) | (row[x] & keep) | set;
        }
    });
}

void Emboss(Bitmap32& bmp) {
    if (bmp.empty()) return;
    inPlace(bmp, [&](const Bitmap32& src, Bitmap32& dst) { Emboss(src, dst, AlphaRule::Kept()); });
}

namespace {
// Moves each column x down by offset[x] (clamped at the top edge), colours only.
void shiftColumns(const Bitmap32& src, Bitmap32& dst, const std::vector<int>& offset, AlphaRule alpha) {
    const int w = src.width(), h = src.height();
    // Variables of their own, not a structured binding: lambdas below use them
    // (clang 14 does not capture bindings).
    const auto low = std::min_element(offset.begin(), offset.end());
    const auto high = std::max_element(offset.begin(), offset.end());
    // Rows whose every source row lies inside need no clamp: each pixel's
    // source at a fixed distance from its own.
    std::vector<std::ptrdiff_t> at(static_cast<size_t>(w));
    // The source is row y - offset[x] in the same column, reached relative to the pixel's own row.
    for (int x = 0; x < w; ++x) at[static_cast<size_t>(x)] = -static_cast<std::ptrdiff_t>(offset[static_cast<size_t>(x)]) * w + x;
    // Offsets that span at most 64 rows keep the rows read near each other.
    if (*high - *low <= 64) {
        // The rows read lie close together: row by row.
        ParallelRows(h, pixels(src), [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                const Color32* own = src.scanLine(y);
                Color32* row = dst.scanLine(y);
                // True when y - offset stays in 0..h-1 for every column's offset.
                if (y - *high >= 0 && y - *low <= h - 1) {
                    for (int x = 0; x < w; ++x) row[x] = put(own[at[static_cast<size_t>(x)]], own[x], alpha);
                    continue;
                }
                for (int x = 0; x < w; ++x) {
                    // Sources above the top repeat row 0; for example, offset 5 at y = 2 reads row
                    // 0.
                    const int sy = std::clamp(y - offset[static_cast<size_t>(x)], 0, h - 1);
                    row[x] = put(src.pixel(x, sy), own[x], alpha);
                }
            }
        });
        return;
    }
    // Neighbouring columns come from rows far apart: strips of 16 columns
    // (one cache line of a row), each from top to bottom, reuse the lines
    // they read on the next rows instead of fetching one line a pixel.
    constexpr int kStrip = 16;
    const int strips = (w + kStrip - 1) / kStrip;
    // The strips are shared among threads; every strip covers all rows, and no two strips share a
    // column.
    ParallelRows(strips, pixels(src), [&](int first, int last) {
        for (int strip = first; strip < last; ++strip) {
            const int x0 = strip * kStrip, x1 = std::min(w, x0 + kStrip);
            for (int y = 0; y < h; ++y) {
                const Color32* own = src.scanLine(y);
                Color32* row = dst.scanLine(y);
                if (y - *high >= 0 && y - *low <= h - 1) {
                    for (int x = x0; x < x1; ++x) row[x] = put(own[at[static_cast<size_t>(x)]], own[x], alpha);
                    continue;
                }
                for (int x = x0; x < x1; ++x) {
                    const int sy = std::clamp(y - offset[static_cast<size_t>(x)], 0, h - 1);
                    row[x] = put(src.pixel(x, sy), own[x], alpha);
                }
            }
        }
    });
}
}  // namespace

void Ripple(const Bitmap32& src, Bitmap32& dst, int amount, AlphaRule alpha) {
    if (src.empty()) return;
    // A picture of one row gives 0 here and is only copied.
    amount = std::min(amount, src.height() / 2);
    if (amount <= 0) return CopyPixels(src, dst, alpha);
    std::vector<int> offset(static_cast<size_t>(src.width()));
    // The sawtooth: amount 3 gives offsets 0, 1, 2, 3, 0, 1, ... along x.
    for (int x = 0; x < src.width(); ++x) offset[static_cast<size_t>(x)] = x % (amount + 1);
    shiftColumns(src, dst, offset, alpha);
}

void Ripple(Bitmap32& bmp, int amount) {
    // Repeats the clamp above, so a picture too short for any shift is left untouched without
    // making a copy.
    if (bmp.empty() || std::min(amount, bmp.height() / 2) <= 0) return;
    inPlace(bmp, [&](const Bitmap32& src, Bitmap32& dst) { Ripple(src, dst, amount, AlphaRule::Kept()); });
}

void Wave(const Bitmap32& src, Bitmap32& dst, int amount, int interference, int style, AlphaRule alpha) {
    if (src.empty()) return;
    if (amount <= 0) return CopyPixels(src, dst, alpha);
    // amount 5 gives a period of 20 pixels.
    const double period = 4.0 * amount, k = 2 * std::numbers::pi / period;
    std::vector<int> offset(static_cast<size_t>(src.width()));
    for (int x = 0; x < src.width(); ++x) {
        double v;
        // 2 sin cos equals sin 2kx: the same amplitude at twice the frequency. Any style other
        // than 1 or 2 takes the plain sine.
        if (style == 1) v = 2 * std::sin(k * x) * std::cos(k * x);
        else if (style == 2) v = std::sin(k * x) * std::cos(k * x / std::max(1, interference));
        else v = std::sin(k * x);
        // For example, amount 5 at x = 5 with style 0 is sin(pi/2) x 5, an offset of 5.
        offset[static_cast<size_t>(x)] = RndI(amount * v);
    }
    shiftColumns(src, dst, offset, alpha);
}

void Wave(Bitmap32& bmp, int amount, int interference, int style) {
    if (bmp.empty() || amount <= 0) return;
    inPlace(bmp, [&](const Bitmap32& src, Bitmap32& dst) { Wave(src, dst, amount, interference, style, AlphaRule::Kept()); });
}

void PosterizeTable(int amount, std::uint8_t (&table)[256]) {
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<std::uint8_t>(amount <= 1 ? v : clampByte(amount * RndI(static_cast<double>(v) / amount)));
}

void Posterize(const Bitmap32& src, Bitmap32& dst, int amount) {
    // With no posterizing to do, dst becomes a plain copy of src.
    if (amount <= 1 || src.empty()) {
        dst = src;
        return;
    }
    std::uint8_t table[256];
    PosterizeTable(amount, table);
    Bitmap32 out = Bitmap32::Uninitialised(src.width(), src.height());
    out.copyAttributesFrom(src);
    // When PosterizePixels returns false, the same table is applied to each channel through
    // MapPixels.
    if (!PosterizePixels(src, out, amount, table, AlphaRule::Kept())) MapPixels(src, out, table, table, table, AlphaRule::Kept());
    dst = std::move(out);
}

void SplitBlur(const Bitmap32& src, Bitmap32& dst, int amount, AlphaRule alpha) {
    if (src.empty()) return;
    if (amount <= 0) return CopyPixels(src, dst, alpha);
    const int w = src.width(), h = src.height();
    // A displaced coordinate outside the picture is replaced by one inside it.
    auto inside = [](int v, int d, int n) {
        // Takes v - d, or v + d (clamped at n - 1) when v - d is negative; for example, v = 2, d =
        // 5, n = 100 gives 7. insideUp mirrors this at the far edge.
        if (v - d < 0) return std::min(v + d, n - 1);
        return v - d;
    };
    auto insideUp = [](int v, int d, int n) {
        if (v + d > n - 1) return std::max(v - d, 0);
        return v + d;
    };
    auto mean = [](Color32 a, Color32 b, Color32 c, Color32 d) {
        // A sum of four 8-bit values needs 10 bits, which stays clear of the next field. The shift
        // makes a truncated mean, and the mask drops the bits red pushes down below bit 16.
        const std::uint32_t rb = ((a & 0xFF00FFu) + (b & 0xFF00FFu) + (c & 0xFF00FFu) + (d & 0xFF00FFu)) >> 2;
        const std::uint32_t g = ((a & 0xFF00u) + (b & 0xFF00u) + (c & 0xFF00u) + (d & 0xFF00u)) >> 2;
        return (rb & 0xFF00FFu) | (g & 0xFF00u);
    };
    // Columns whose both displaced neighbours lie inside: a straight loop.
    const int lo = std::min(amount, w), hi = std::max(lo, w - amount);
    ParallelRows(h, pixels(src) * 2, [&](int first, int last) {
        // Locals, as a pixel store may alias anything held by reference.
        const Color32 keep = alpha.keep, set = alpha.set;
        const int d = amount, from = lo, to = hi;
        for (int y = first; y < last; ++y) {
            const Color32* up = src.scanLine(inside(y, amount, h));
            const Color32* down = src.scanLine(insideUp(y, amount, h));
            const Color32* own = src.scanLine(y);
            Color32* row = dst.scanLine(y);
            auto edge = [&](int x) {
                const int l = inside(x, amount, w), r = insideUp(x, amount, w);
                row[x] = mean(up[l], up[r], down[l], down[r]) | (own[x] & keep) | set;
            };
            for (int x = 0; x < from; ++x) edge(x);
            for (int x = from; x < to; ++x) row[x] = mean(up[x - d], up[x + d], down[x - d], down[x + d]) | (own[x] & keep) | set;
            for (int x = to; x < w; ++x) edge(x);
        }
    });
}

void SplitBlur(Bitmap32& bmp, int amount) {
    if (amount <= 0 || bmp.empty()) return;
    inPlace(bmp, [&](const Bitmap32& src, Bitmap32& dst) { SplitBlur(src, dst, amount, AlphaRule::Kept()); });
}

void ColorNoise(Bitmap32& bmp, int amount, Random& random) {
    if (amount <= 0 || bmp.empty()) return;
    // The offset range holds exactly amount values: 70 gives -35..34 and 5 gives -2..2. One seed
    // is drawn from random per call.
    ColourNoisePixels(bmp, bmp, -(amount / 2), amount - 1 - amount / 2, DrawSeed(random), AlphaRule::Kept());
}

void MonoNoise(Bitmap32& bmp, int amount, Random& random) {
    if (amount <= 0 || bmp.empty()) return;
    MonoNoisePixels(bmp, bmp, -(amount / 2), amount - 1 - amount / 2, DrawSeed(random), AlphaRule::Kept());
}

void GrayScale(Bitmap32& bmp) { GreyPixels(bmp, bmp, AlphaRule::Kept()); }

}  // namespace viramo
