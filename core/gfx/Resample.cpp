#include "core/gfx/Resample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "core/gfx/Blend.h"
#include "core/gfx/Kernels.h"
#include "core/util/Parallel.h"

namespace viramo {

namespace {

std::atomic<std::uint64_t> gTaps{0};

// Coordinates far outside any bitmap are pinned before they become ints, so a
// placement a billion pixels away converts without overflow.
inline int pixelIndex(double v) {
    constexpr double kFar = 1 << 30;
    return static_cast<int>(std::clamp(v, -kFar, kFar));
}

// Which source pixels (and how much of each) make one destination pixel.
struct Contributions {
    std::vector<int> first;     // first source index per destination index
    std::vector<int> count;     // number of taps
    std::vector<int> offset;    // into weights
    std::vector<float> weights;
    int minIndex = 0, maxIndex = 0;  // source range touched, inclusive
};

float kernelValue(StretchFilter f, float x) {
    return f == StretchFilter::Linear ? LinearKernel(x) : SplineKernel(x);
}

float kernelRadius(StretchFilter f) { return f == StretchFilter::Linear ? 1.f : 2.f; }

// Destination indices d0..d1-1; pixel centre d+0.5 maps to source
// srcStart + (d + 0.5 - dstStart) * srcLen / dstLen.
Contributions makeContributions(StretchFilter f, int d0, int d1, double dstStart, double dstLen, int srcStart,
                                int srcLen) {
    Contributions c;
    const int n = d1 - d0;
    c.first.resize(static_cast<size_t>(n));
    c.count.resize(static_cast<size_t>(n));
    c.offset.resize(static_cast<size_t>(n));
    const int last = srcStart + srcLen - 1;
    if (!(dstLen >= 1.0)) {
        // Narrower than a pixel: the widened kernel would span srcLen / dstLen
        // taps, almost all folded onto the edges. One sample under the
        // covered pixel's centre stands for the whole placement instead.
        c.minIndex = last;
        c.maxIndex = srcStart;
        for (int i = 0; i < n; ++i) {
            const double at = std::clamp((d0 + i + 0.5 - dstStart) / dstLen, 0.0, 1.0) * srcLen;
            const int s = std::min(last, srcStart + static_cast<int>(at));
            c.first[static_cast<size_t>(i)] = s;
            c.count[static_cast<size_t>(i)] = 1;
            c.offset[static_cast<size_t>(i)] = i;
            c.weights.push_back(1.f);
            c.minIndex = std::min(c.minIndex, s);
            c.maxIndex = std::max(c.maxIndex, s);
        }
        gTaps.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed);
        return c;
    }
    const double ratio = srcLen / dstLen;             // source pixels per destination pixel
    const double scale = std::min(1.0, 1.0 / ratio);  // kernel squeeze when shrinking
    const double support = kernelRadius(f) / scale;  // at most 2 * srcLen, as dstLen >= 1
    c.minIndex = last;
    c.maxIndex = srcStart;
    std::vector<float> tmp;
    std::uint64_t walked = 0;
    for (int i = 0; i < n; ++i) {
        const double centre = srcStart + (d0 + i + 0.5 - dstStart) * ratio - 0.5;
        int lo = pixelIndex(std::ceil(centre - support));
        int hi = pixelIndex(std::floor(centre + support));
        if (hi < lo) hi = lo;
        walked += static_cast<std::uint64_t>(hi - lo + 1);
        // Taps outside the source are folded onto the edge pixel (clamping).
        int clo = std::clamp(lo, srcStart, last), chi = std::clamp(hi, srcStart, last);
        tmp.assign(static_cast<size_t>(chi - clo + 1), 0.f);
        float sum = 0.f;
        for (int s = lo; s <= hi; ++s) {
            float w = kernelValue(f, static_cast<float>((s - centre) * scale));
            if (w == 0.f) continue;
            tmp[static_cast<size_t>(std::clamp(s, srcStart, last) - clo)] += w;
            sum += w;
        }
        if (sum <= 0.f) {  // only when the taps cancel out; keep the nearest pixel
            tmp.assign(1, 1.f);
            chi = clo = std::clamp(pixelIndex(std::round(centre)), srcStart, last);
            sum = 1.f;
        }
        // Trim zero weights at both ends.
        int a = 0, b = static_cast<int>(tmp.size()) - 1;
        while (a < b && tmp[static_cast<size_t>(a)] == 0.f) ++a;
        while (b > a && tmp[static_cast<size_t>(b)] == 0.f) --b;
        c.first[static_cast<size_t>(i)] = clo + a;
        c.count[static_cast<size_t>(i)] = b - a + 1;
        c.offset[static_cast<size_t>(i)] = static_cast<int>(c.weights.size());
        for (int k = a; k <= b; ++k) c.weights.push_back(tmp[static_cast<size_t>(k)] / sum);
        c.minIndex = std::min(c.minIndex, clo + a);
        c.maxIndex = std::max(c.maxIndex, clo + b);
    }
    gTaps.fetch_add(walked, std::memory_order_relaxed);
    return c;
}

// The destination pixels whose centres fall in dstRect, intersected with clip and dst.
Rect coveredPixels(const FloatRect& r, const Rect& clip, const Bitmap32& dst) {
    Rect cover{pixelIndex(std::ceil(r.left - 0.5)), pixelIndex(std::ceil(r.top - 0.5)),
               pixelIndex(std::ceil(r.right - 0.5)), pixelIndex(std::ceil(r.bottom - 0.5))};
    return Intersect(Intersect(cover, clip), dst.boundsRect());
}

struct Style {
    StretchFilter filter;
    DrawMode mode;
    std::uint8_t master;
};

void drawNearest(Bitmap32& dst, const Rect& out, const FloatRect& dr, const Bitmap32& src, const Rect& sr,
                 const Style& st) {
    const double rx = sr.width() / static_cast<double>(dr.width());
    const double ry = sr.height() / static_cast<double>(dr.height());
    std::vector<int> xs(static_cast<size_t>(out.width()));
    for (int x = out.left; x < out.right; ++x) {
        const int s = pixelIndex(sr.left + std::floor((x + 0.5 - dr.left) * rx));
        xs[static_cast<size_t>(x - out.left)] = std::clamp(s, sr.left, sr.right - 1);
    }
    ParallelRows(out.height(), static_cast<long long>(out.width()) * out.height(), [&](int first, int last) {
        std::vector<Color32> row(static_cast<size_t>(out.width()));
        for (int i = first; i < last; ++i) {
            const int y = out.top + i;
            const int sy = std::clamp(pixelIndex(sr.top + std::floor((y + 0.5 - dr.top) * ry)), sr.top, sr.bottom - 1);
            const Color32* s = src.scanLine(sy);
            for (size_t k = 0; k < row.size(); ++k) row[k] = s[xs[k]];
            CombineLine(row.data(), dst.scanLine(y) + out.left, out.width(), st.mode, st.master);
        }
    });
}

// The weights as whole numbers of 1/2^shift, the smallest shift up to 4 that
// makes every weight whole and none negative; -1 when there is none. Then
// every product and sum of the float passes is exact (bytes times such weights
// need at most 8 + 2 x 4 bits of the float's 24), so whole-number sums give
// the very same bytes.
int dyadicWeights(const Contributions& c, std::vector<std::uint16_t>& whole) {
    for (int shift = 0; shift <= 4; ++shift) {
        const float scale = static_cast<float>(1 << shift);
        bool fits = true;
        for (float w : c.weights) {
            const float v = w * scale;  // exact: a power of two
            if (!(v >= 0.f) || v != std::floor(v)) {
                fits = false;
                break;
            }
        }
        if (!fits) continue;
        whole.resize(c.weights.size());
        for (size_t i = 0; i < whole.size(); ++i) whole[i] = static_cast<std::uint16_t>(c.weights[i] * scale);
        // Each pixel's weights must add up to one exactly, so no sum leaves its lane.
        for (size_t i = 0; i < c.count.size(); ++i) {
            unsigned total = 0;
            for (int t = 0; t < c.count[i]; ++t) total += whole[static_cast<size_t>(c.offset[i] + t)];
            if (total != 1u << shift) return -1;
        }
        return shift;
    }
    return -1;
}

// The kernel passes in whole numbers (see dyadicWeights): the vertical pass
// sums each byte into 16 bits, the horizontal one a pixel's four sums at once
// as the 16-bit lanes of one 64-bit number (no lane can carry into the next:
// a sum stays below 255 x 2^8).
void drawKernelWhole(Bitmap32& dst, const Rect& out, const Bitmap32& src, const Contributions& cx,
                     const Contributions& cy, const std::vector<std::uint16_t>& wxs, int kx,
                     const std::vector<std::uint16_t>& wys, int ky, const Style& st, long long work) {
    const int colFirst = cx.minIndex, colCount = cx.maxIndex - cx.minIndex + 1;
    const int shift = kx + ky;
    const std::uint64_t half = shift > 0 ? (std::uint64_t{1} << (shift - 1)) * 0x0001000100010001ull : 0;
    ParallelRows(out.height(), work, [&](int first, int last) {
        std::vector<std::uint64_t> acc(static_cast<size_t>(colCount));
        std::vector<Color32> row(static_cast<size_t>(out.width()));
        const int len = colCount * 4, width = out.width(), k = shift;
        for (int i = first; i < last; ++i) {
            std::uint16_t* __restrict a = reinterpret_cast<std::uint16_t*>(acc.data());
            const int n = cy.count[static_cast<size_t>(i)];
            const std::uint16_t* wy = wys.data() + cy.offset[static_cast<size_t>(i)];
            for (int t = 0; t < n; ++t) {
                const std::uint8_t* __restrict s =
                    reinterpret_cast<const std::uint8_t*>(src.scanLine(cy.first[static_cast<size_t>(i)] + t) + colFirst);
                const std::uint16_t w = wy[t];
                if (t == 0)
                    for (int j = 0; j < len; ++j) a[j] = static_cast<std::uint16_t>(w * s[j]);
                else
                    for (int j = 0; j < len; ++j) a[j] = static_cast<std::uint16_t>(a[j] + w * s[j]);
            }
            const std::uint64_t* p = acc.data();
            for (int x = 0; x < width; ++x) {
                const int cnt = cx.count[static_cast<size_t>(x)];
                const std::uint16_t* wx = wxs.data() + cx.offset[static_cast<size_t>(x)];
                const std::uint64_t* q = p + (cx.first[static_cast<size_t>(x)] - colFirst);
                std::uint64_t sum = half;
                for (int t = 0; t < cnt; ++t) sum += wx[t] * q[t];
                sum = (sum >> k) & 0x00FF00FF00FF00FFull;
                const std::uint64_t bytes = sum | (sum >> 8);  // lanes 0, 1 in bits 0-15; 2, 3 in bits 32-47
                row[static_cast<size_t>(x)] = static_cast<Color32>((bytes & 0xFFFFu) | ((bytes >> 16) & 0xFFFF0000u));
            }
            CombineLine(row.data(), dst.scanLine(out.top + i) + out.left, width, st.mode, st.master);
        }
    });
}

bool allOpaque(const Bitmap32& src, const Rect& r) {
    for (int y = r.top; y < r.bottom; ++y) {
        const Color32* p = src.scanLine(y);
        Color32 all = 0xFF000000u;
        for (int x = r.left; x < r.right; ++x) all &= p[x];
        if (all < 0xFF000000u) return false;
    }
    return true;
}

// The float passes weight every colour by its pixel's alpha (Premultiplied),
// so what is fully transparent lends no colour to the pixels around it.
void drawKernel(Bitmap32& dst, const Rect& out, const FloatRect& dr, const Bitmap32& src, const Rect& sr,
                const Style& st) {
    const StretchFilter f = st.filter;
    const Contributions cx = makeContributions(f, out.left, out.right, dr.left, dr.width(), sr.left, sr.width());
    const Contributions cy = makeContributions(f, out.top, out.bottom, dr.top, dr.height(), sr.top, sr.height());
    const int colFirst = cx.minIndex, colCount = cx.maxIndex - cx.minIndex + 1;
    long long work = static_cast<long long>(colCount) * out.height() * 4;
    std::uint64_t passTaps = cx.weights.size() * static_cast<std::uint64_t>(out.height());
    for (int n : cy.count) passTaps += static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(colCount);
    gTaps.fetch_add(passTaps, std::memory_order_relaxed);
    std::vector<std::uint16_t> wxs, wys;
    const int kx = dyadicWeights(cx, wxs), ky = kx < 0 ? -1 : dyadicWeights(cy, wys);
    // The whole-number passes interpolate straight colours, which is exact only
    // where every pixel they read is opaque.
    const bool opaque = allOpaque(src, Rect{colFirst, cy.minIndex, cx.maxIndex + 1, cy.maxIndex + 1});
    if (opaque && kx >= 0 && ky >= 0) return drawKernelWhole(dst, out, src, cx, cy, wxs, kx, wys, ky, st, work);
    ParallelRows(out.height(), work, [&](int first, int last) {
        std::vector<float> acc(static_cast<size_t>(colCount) * 4);
        std::vector<Color32> row(static_cast<size_t>(out.width()));
        for (int i = first; i < last; ++i) {
            // Vertical pass over the columns this output needs.
            std::fill(acc.begin(), acc.end(), 0.f);
            const int n = cy.count[static_cast<size_t>(i)];
            const float* wy = cy.weights.data() + cy.offset[static_cast<size_t>(i)];
            float* __restrict a = acc.data();
            for (int k = 0; k < n; ++k) {
                const std::uint8_t* __restrict s =
                    reinterpret_cast<const std::uint8_t*>(src.scanLine(cy.first[static_cast<size_t>(i)] + k) + colFirst);
                const float w = wy[k];
                if (opaque) {
                    const int len = colCount * 4;
                    for (int j = 0; j < len; ++j) a[j] += w * static_cast<float>(s[j]);
                    continue;
                }
                for (int j = 0; j < colCount; ++j) {
                    const std::uint32_t alpha = s[4 * j + 3];
                    a[4 * j] += w * Premultiplied(s[4 * j], alpha);
                    a[4 * j + 1] += w * Premultiplied(s[4 * j + 1], alpha);
                    a[4 * j + 2] += w * Premultiplied(s[4 * j + 2], alpha);
                    a[4 * j + 3] += w * static_cast<float>(alpha);
                }
            }
            // Horizontal pass.
            for (int x = 0; x < out.width(); ++x) {
                const int cnt = cx.count[static_cast<size_t>(x)];
                const float* wx = cx.weights.data() + cx.offset[static_cast<size_t>(x)];
                const float* p = a + static_cast<size_t>(cx.first[static_cast<size_t>(x)] - colFirst) * 4;
                float c0 = 0, c1 = 0, c2 = 0, c3 = 0;
                for (int k = 0; k < cnt; ++k, p += 4) {
                    c0 += wx[k] * p[0];
                    c1 += wx[k] * p[1];
                    c2 += wx[k] * p[2];
                    c3 += wx[k] * p[3];
                }
                row[static_cast<size_t>(x)] =
                    opaque ? KernelByte(c0) | KernelByte(c1) << 8 | KernelByte(c2) << 16 | KernelByte(c3) << 24
                           : PixelFromPremultiplied(c0, c1, c2, c3);
            }
            CombineLine(row.data(), dst.scanLine(out.top + i) + out.left, out.width(), st.mode, st.master);
        }
    });
}

void stretchDrawWith(Bitmap32& dst, const FloatRect& dr, const Rect& clip, const Bitmap32& src, const Rect& srcRect,
                     const Style& st) {
    const Rect sr = Intersect(srcRect, src.boundsRect());
    if (sr.empty() || dst.empty() || !(dr.width() > 0) || !(dr.height() > 0)) return;
    for (float v : {dr.left, dr.top, dr.right, dr.bottom})
        if (!std::isfinite(v)) return;
    if (st.mode == DrawMode::Blend && st.master == 0) return;
    const Rect out = coveredPixels(dr, clip, dst);
    if (out.empty()) return;
    // One source pixel per destination pixel at a whole offset: a plain copy or blend.
    if (dr.width() == static_cast<float>(sr.width()) && dr.height() == static_cast<float>(sr.height()) &&
        dr.left == std::floor(dr.left) && dr.top == std::floor(dr.top)) {
        const int ox = sr.left - pixelIndex(dr.left), oy = sr.top - pixelIndex(dr.top);
        ParallelRows(out.height(), static_cast<long long>(out.width()) * out.height(), [&](int first, int last) {
            for (int i = first; i < last; ++i) {
                const int y = out.top + i;
                CombineLine(src.scanLine(y + oy) + out.left + ox, dst.scanLine(y) + out.left, out.width(), st.mode,
                            st.master);
            }
        });
        return;
    }
    if (st.filter == StretchFilter::Nearest)
        drawNearest(dst, out, dr, src, sr, st);
    else
        drawKernel(dst, out, dr, src, sr, st);
}

}  // namespace

std::uint64_t ResampleTaps() { return gTaps.load(std::memory_order_relaxed); }

void StretchDraw(Bitmap32& dst, const FloatRect& dr, const Rect& clip, const Bitmap32& src, const Rect& srcRect) {
    stretchDrawWith(dst, dr, clip, src, srcRect, Style{src.filter, src.drawMode, src.masterAlpha});
}

void StretchDraw(Bitmap32& dst, const FloatRect& dr, const Rect& clip, const Bitmap32& src, const Rect& srcRect,
                 DrawMode mode, StretchFilter filter) {
    stretchDrawWith(dst, dr, clip, src, srcRect, Style{filter, mode, src.masterAlpha});
}

void StretchDraw(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src) {
    StretchDraw(dst,
                FloatRect{static_cast<float>(dstRect.left), static_cast<float>(dstRect.top),
                          static_cast<float>(dstRect.right), static_cast<float>(dstRect.bottom)},
                dst.boundsRect(), src, src.boundsRect());
}

Bitmap32 Resampled(const Bitmap32& src, int width, int height, StretchFilter filter) {
    // The whole of out is drawn, unless there is nothing to draw from.
    Bitmap32 out = src.empty() ? Bitmap32(width, height) : Bitmap32::Uninitialised(width, height);
    out.copyAttributesFrom(src);
    if (src.empty() || out.empty()) return out;
    const FloatRect whole{0.f, 0.f, static_cast<float>(width), static_cast<float>(height)};
    stretchDrawWith(out, whole, out.boundsRect(), src, src.boundsRect(), Style{filter, DrawMode::Opaque, 255});
    return out;
}

Bitmap32 HalfSize(const Bitmap32& src) {
    Bitmap32 out = Bitmap32::Uninitialised((src.width() + 1) / 2, (src.height() + 1) / 2);
    if (out.empty()) return out;
    const int w = src.width();
    ParallelRows(out.height(), static_cast<long long>(out.width()) * out.height() * 4, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const std::uint8_t* r0 = reinterpret_cast<const std::uint8_t*>(src.scanLine(2 * y));
            const std::uint8_t* r1 = reinterpret_cast<const std::uint8_t*>(src.scanLine(std::min(2 * y + 1, src.height() - 1)));
            std::uint8_t* o = reinterpret_cast<std::uint8_t*>(out.scanLine(y));
            const int even = w / 2;
            const Color32* p0 = reinterpret_cast<const Color32*>(r0);
            const Color32* p1 = reinterpret_cast<const Color32*>(r1);
            for (int x = 0; x < even; ++x) {
                const int a = 8 * x, b = a + 4;
                if ((r0[a + 3] & r0[b + 3] & r1[a + 3] & r1[b + 3]) != 255) {
                    reinterpret_cast<Color32*>(o)[x] =
                        AverageOfFourPremultiplied(p0[2 * x], p0[2 * x + 1], p1[2 * x], p1[2 * x + 1]);
                    continue;
                }
                for (int c = 0; c < 4; ++c)
                    o[4 * x + c] = static_cast<std::uint8_t>((r0[a + c] + r0[b + c] + r1[a + c] + r1[b + c] + 2) >> 2);
            }
            if (w & 1) {
                const int a = 4 * (w - 1);
                if ((r0[a + 3] & r1[a + 3]) != 255) {
                    // The odd column repeated: the same as averaging the two.
                    const Color32 top = p0[w - 1], under = p1[w - 1];
                    reinterpret_cast<Color32*>(o)[even] = AverageOfFourPremultiplied(top, top, under, under);
                } else {
                    for (int c = 0; c < 4; ++c)
                        o[4 * even + c] = static_cast<std::uint8_t>((r0[a + c] + r1[a + c] + 1) >> 1);
                }
            }
        }
    });
    out.copyAttributesFrom(src);
    return out;
}

}  // namespace viramo
