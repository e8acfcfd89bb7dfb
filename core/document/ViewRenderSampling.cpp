/*
 * Resamples a picture to the size it is shown at, one rectangle of the shown picture at a time,
 * and blends such rows into the view buffer. ShownSampler is built once per request. For nearest
 * sampling it keeps a source column and row for each output pixel. Otherwise makeTaps gives each
 * output column and row a start index and normalised weights, and rows() turns the source rows
 * into floats, adds them vertically, then adds them horizontally into pixels. rows() is const and
 * keeps its working buffers local to each call, so SampleShown can hand separate row ranges of one
 * sampler to ParallelRows. CombineShown then copies or blends a row of the result onto the buffer.
 */
#include "core/document/ViewRenderSampling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <immintrin.h>
#include <vector>

#include "core/gfx/Kernels.h"
#include "core/util/Parallel.h"

namespace viramo {

namespace {

// Clamps to plus or minus 2^30 before converting to int, so a huge or infinite coordinate becomes
// a far-off int and not an undefined conversion; callers then clamp it into the picture.
int pinned(double v) {
    constexpr double kFar = 1 << 30;
    return static_cast<int>(std::clamp(v, -kFar, kFar));
}

// Gives each output position d0..d1-1, in a run dstLen long over srcLen source pixels, a first
// source index and its weights. When shrinking, scale is below 1 and the kernel widens by 1/scale.
// Example: srcLen 8 and dstLen 4 give ratio 2, scale 0.5 and Linear support 2; output 0 has centre
// 0.5, so a = ceil(-1.5) = -1 and b = floor(2.5) = 2.
ShownSampler::Taps makeTaps(StretchFilter f, int d0, int d1, int dstLen, int srcLen) {
    const int n = d1 - d0;
    const double ratio = srcLen / static_cast<double>(dstLen);
    const double scale = std::min(1.0, 1.0 / ratio);
    const double support = (f == StretchFilter::Linear ? 1.0 : 2.0) / scale;
    const int last = srcLen - 1;
    std::vector<int> lo(static_cast<size_t>(n));
    std::vector<std::vector<float>> w(static_cast<size_t>(n));
    int taps = 1;
    for (int i = 0; i < n; ++i) {
        // Maps the centre of output pixel i to source coordinates, with pixel centres at
        // half-integers in both.
        const double centre = (d0 + i + 0.5) * ratio - 0.5;
        const int a = pinned(std::ceil(centre - support)), b = std::max(a, pinned(std::floor(centre + support)));
        // Taps outside the picture fold onto the edge pixel: in the example, s = -1 adds its
        // weight to index 0.
        int clo = std::clamp(a, 0, last), chi = std::clamp(b, 0, last);
        std::vector<float> t(static_cast<size_t>(chi - clo + 1), 0.f);
        float sum = 0.f;
        for (int s = a; s <= b; ++s) {
            const float x = static_cast<float>((s - centre) * scale);
            const float v = f == StretchFilter::Linear ? LinearKernel(x) : SplineKernel(x);
            if (v == 0.f) continue;
            t[static_cast<size_t>(std::clamp(s, 0, last) - clo)] += v;
            sum += v;
        }
        // When no weight is positive, the position falls back to the one source pixel nearest its
        // centre with weight 1, so every position keeps at least one tap.
        if (sum <= 0.f) {
            clo = std::clamp(pinned(std::round(centre)), 0, last);
            t.assign(1, 1.f);
            sum = 1.f;
        }
        // Drops zero weights from both ends while keeping at least one, so lo points at the first
        // weighted pixel and the span is as short as the weights allow.
        size_t from = 0, to = t.size();
        while (from + 1 < to && t[from] == 0.f) ++from;
        while (to > from + 1 && t[to - 1] == 0.f) --to;
        lo[static_cast<size_t>(i)] = clo + static_cast<int>(from);
        w[static_cast<size_t>(i)].assign(t.begin() + static_cast<long>(from), t.begin() + static_cast<long>(to));
        for (float& v : w[static_cast<size_t>(i)]) v /= sum;
        taps = std::max(taps, static_cast<int>(to - from));
    }
    // One tap count for all, so the inner loops have a fixed length; a run
    // near the far edge starts earlier and pads its front with zeros.
    ShownSampler::Taps r;
    // Capping the tap count at srcLen keeps srcLen - r.taps at zero or above, so every start below
    // is a valid index.
    r.taps = std::min(taps, srcLen);
    r.first.resize(static_cast<size_t>(n));
    r.exact.assign(static_cast<size_t>(n) * static_cast<size_t>(r.taps), 0.f);
    for (int i = 0; i < n; ++i) {
        const auto& wi = w[static_cast<size_t>(i)];
        // Example: srcLen 10 and 4 taps; a position with two weights from index 8 gets start 6 and
        // shift 2, and its weights go in slots 2 and 3 behind two zeros.
        const int start = std::min(lo[static_cast<size_t>(i)], srcLen - r.taps);
        const int shift = lo[static_cast<size_t>(i)] - start;
        r.first[static_cast<size_t>(i)] = start;
        std::copy(wi.begin(), wi.end(), r.exact.begin() + static_cast<long>(i) * r.taps + shift);
    }
    return r;
}

// The long loops, built twice: for the processor the program starts on, and
// with AVX2 (no fused multiply-add, so every float step stays the same).
#define VIRAMO_WIDE_KERNEL __attribute__((target_clones("avx2", "default")))

// len counts bytes, four to a pixel, so each channel gets its own float.
VIRAMO_WIDE_KERNEL void ToFloats(const std::uint8_t* __restrict b, float* __restrict f, int len) {
    for (int j = 0; j < len; ++j) f[j] = static_cast<float>(b[j]);
}

// The same with every colour weighted by its pixel's alpha, as the stretched
// drawing weights a picture that is not opaque throughout.
void ToPremultipliedFloats(const std::uint8_t* __restrict b, float* __restrict f, int len) {
    // len is a multiple of 4 here; alpha itself is kept unweighted as the fourth float.
    for (int j = 0; j < len; j += 4) {
        const std::uint32_t alpha = b[j + 3];
        f[j] = Premultiplied(b[j], alpha);
        f[j + 1] = Premultiplied(b[j + 1], alpha);
        f[j + 2] = Premultiplied(b[j + 2], alpha);
        f[j + 3] = static_cast<float>(alpha);
    }
}

// N above 0 fixes the tap count at compile time so the inner loop can be unrolled; N = 0 reads
// taps at run time. Each output adds its products in k order.
template <int N>
void verticalSumsOf(const float* const* rows, const float* w, int taps, float* __restrict a, int len) {
    const int n = N > 0 ? N : taps;
    for (int j = 0; j < len; ++j) {
        float t = 0.f;
        for (int k = 0; k < n; ++k) t += w[k] * rows[k][j];
        a[j] = t;
    }
}

// a[j] = 0 + w[0] * rows[0][j] + w[1] * rows[1][j] + ..., in that order.
VIRAMO_WIDE_KERNEL void VerticalSums(const float* const* rows, const float* w, int taps, float* __restrict a,
                                     int len) {
    // Tap counts 1 to 6 get a fixed-length loop and larger ones the general loop; every case adds
    // in the same order, so the choice does not change the result.
    switch (taps) {
        case 1: verticalSumsOf<1>(rows, w, taps, a, len); break;
        case 2: verticalSumsOf<2>(rows, w, taps, a, len); break;
        case 3: verticalSumsOf<3>(rows, w, taps, a, len); break;
        case 4: verticalSumsOf<4>(rows, w, taps, a, len); break;
        case 5: verticalSumsOf<5>(rows, w, taps, a, len); break;
        case 6: verticalSumsOf<6>(rows, w, taps, a, len); break;
        default: verticalSumsOf<0>(rows, w, taps, a, len); break;
    }
}

// Adds 0.5, clamps to 0..255 and truncates, then narrows 32 to 16 to 8 bits with saturation, so
// lane 0 becomes the lowest byte of the pixel. Example: 254.7 becomes 255.2, which is clamped to
// 255.
inline Color32 toPixel(__m128 c) {
    const __m128 half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps(), top = _mm_set1_ps(255.f);
    c = _mm_min_ps(_mm_max_ps(_mm_add_ps(c, half), zero), top);
    __m128i n = _mm_cvttps_epi32(c);
    n = _mm_packs_epi32(n, n);
    n = _mm_packus_epi16(n, n);
    return static_cast<Color32>(_mm_cvtsi128_si32(n));
}

// Output x reads taps pixels' worth of sums from source column first[x], which is float (first[x]
// - colFirst) * 4 in a, together with row x of the weight table.
template <int N>
void horizontalSumsOf(const float* a, const int* first, const float* weights, int taps, int colFirst,
                      Color32* __restrict o, int count) {
    const int n = N > 0 ? N : taps;
    int x = 0;
    // Four pixels at a time: four sums in flight instead of one waiting on the last addition.
    for (; x + 4 <= count; x += 4) {
        const float* p0 = a + static_cast<size_t>(first[x] - colFirst) * 4;
        const float* p1 = a + static_cast<size_t>(first[x + 1] - colFirst) * 4;
        const float* p2 = a + static_cast<size_t>(first[x + 2] - colFirst) * 4;
        const float* p3 = a + static_cast<size_t>(first[x + 3] - colFirst) * 4;
        const float* w = weights + static_cast<size_t>(x) * static_cast<size_t>(n);
        __m128 c0 = _mm_setzero_ps(), c1 = c0, c2 = c0, c3 = c0;
        for (int k = 0; k < n; ++k) {
            c0 = _mm_add_ps(c0, _mm_mul_ps(_mm_set1_ps(w[k]), _mm_loadu_ps(p0 + 4 * k)));
            c1 = _mm_add_ps(c1, _mm_mul_ps(_mm_set1_ps(w[n + k]), _mm_loadu_ps(p1 + 4 * k)));
            c2 = _mm_add_ps(c2, _mm_mul_ps(_mm_set1_ps(w[2 * n + k]), _mm_loadu_ps(p2 + 4 * k)));
            c3 = _mm_add_ps(c3, _mm_mul_ps(_mm_set1_ps(w[3 * n + k]), _mm_loadu_ps(p3 + 4 * k)));
        }
        o[x] = toPixel(c0);
        o[x + 1] = toPixel(c1);
        o[x + 2] = toPixel(c2);
        o[x + 3] = toPixel(c3);
    }
    // The remaining zero to three pixels go one at a time, each lane still adding in k order.
    for (; x < count; ++x) {
        const float* p = a + static_cast<size_t>(first[x] - colFirst) * 4;
        const float* w = weights + static_cast<size_t>(x) * static_cast<size_t>(n);
        __m128 c = _mm_setzero_ps();
        for (int k = 0; k < n; ++k) c = _mm_add_ps(c, _mm_mul_ps(_mm_set1_ps(w[k]), _mm_loadu_ps(p + 4 * k)));
        o[x] = toPixel(c);
    }
}

// Two pixels a 256-bit vector, four in flight; lanes as in horizontalSumsOf.
template <int N>
__attribute__((target("avx2"))) void horizontalSumsWideOf(const float* a, const int* first, const float* weights,
                                                          int taps, int colFirst, Color32* __restrict o, int count) {
    const int n = N > 0 ? N : taps;
    const __m256 half = _mm256_set1_ps(0.5f), zero = _mm256_setzero_ps(), top = _mm256_set1_ps(255.f);
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const float* p0 = a + static_cast<size_t>(first[x] - colFirst) * 4;
        const float* p1 = a + static_cast<size_t>(first[x + 1] - colFirst) * 4;
        const float* p2 = a + static_cast<size_t>(first[x + 2] - colFirst) * 4;
        const float* p3 = a + static_cast<size_t>(first[x + 3] - colFirst) * 4;
        const float* w = weights + static_cast<size_t>(x) * static_cast<size_t>(n);
        // c01 holds pixel 0 in its low half and pixel 1 in its high half, and each half gets its
        // own pixel's weight. Multiply and add stay separate, as in horizontalSumsOf, so both
        // paths give the same bits.
        __m256 c01 = zero, c23 = zero;
        for (int k = 0; k < n; ++k) {
            const __m256 w01 = _mm256_set_m128(_mm_set1_ps(w[n + k]), _mm_set1_ps(w[k]));
            const __m256 w23 = _mm256_set_m128(_mm_set1_ps(w[3 * n + k]), _mm_set1_ps(w[2 * n + k]));
            c01 = _mm256_add_ps(c01, _mm256_mul_ps(w01, _mm256_loadu2_m128(p1 + 4 * k, p0 + 4 * k)));
            c23 = _mm256_add_ps(c23, _mm256_mul_ps(w23, _mm256_loadu2_m128(p3 + 4 * k, p2 + 4 * k)));
        }
        __m256i n01 = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_add_ps(c01, half), zero), top));
        __m256i n23 = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_add_ps(c23, half), zero), top));
        // Packing works within each 128-bit half: pixel 0 and 2 low, 1 and 3 high.
        __m256i b = _mm256_packus_epi16(_mm256_packs_epi32(n01, n23), _mm256_packs_epi32(n01, n23));
        o[x] = static_cast<Color32>(_mm256_extract_epi32(b, 0));
        o[x + 2] = static_cast<Color32>(_mm256_extract_epi32(b, 1));
        o[x + 1] = static_cast<Color32>(_mm256_extract_epi32(b, 4));
        o[x + 3] = static_cast<Color32>(_mm256_extract_epi32(b, 5));
    }
    // Uses the same rounding and packing as toPixel, written out inside the AVX2 function.
    for (; x < count; ++x) {
        const float* p = a + static_cast<size_t>(first[x] - colFirst) * 4;
        const float* w = weights + static_cast<size_t>(x) * static_cast<size_t>(n);
        __m128 c = _mm_setzero_ps();
        for (int k = 0; k < n; ++k) c = _mm_add_ps(c, _mm_mul_ps(_mm_set1_ps(w[k]), _mm_loadu_ps(p + 4 * k)));
        c = _mm_min_ps(_mm_max_ps(_mm_add_ps(c, _mm_set1_ps(0.5f)), _mm_setzero_ps()), _mm_set1_ps(255.f));
        __m128i v = _mm_cvttps_epi32(c);
        v = _mm_packs_epi32(v, v);
        v = _mm_packus_epi16(v, v);
        o[x] = static_cast<Color32>(_mm_cvtsi128_si32(v));
    }
}

// One output row from premultiplied vertical sums, each pixel's colour
// divided by its alpha (PixelFromPremultiplied); the sums as in horizontalSumsOf.
void HorizontalSumsPremultiplied(const float* a, const int* first, const float* weights, int taps, int colFirst,
                                 Color32* __restrict o, int count) {
    // Uses the general loop for every tap count and leaves rounding to PixelFromPremultiplied.
    for (int x = 0; x < count; ++x) {
        const float* p = a + static_cast<size_t>(first[x] - colFirst) * 4;
        const float* w = weights + static_cast<size_t>(x) * static_cast<size_t>(taps);
        __m128 c = _mm_setzero_ps();
        for (int k = 0; k < taps; ++k) c = _mm_add_ps(c, _mm_mul_ps(_mm_set1_ps(w[k]), _mm_loadu_ps(p + 4 * k)));
        alignas(16) float v[4];
        _mm_store_ps(v, c);
        o[x] = PixelFromPremultiplied(v[0], v[1], v[2], v[3]);
    }
}

// One output row from the vertical sums: the four channels of a pixel side
// by side in one vector, each lane doing what the scalar sum does; then
// v + 0.5, 0 at or below 0, 255 at or above 255, else truncated.
void HorizontalSums(const float* a, const int* first, const float* weights, int taps, int colFirst, Color32* o,
                    int count) {
    // Checked once, on the first call; the wide path runs only where the processor reports AVX2.
    static const bool wide = __builtin_cpu_supports("avx2");
#define VIRAMO_HORIZONTAL(N)                                                          \
    (wide ? horizontalSumsWideOf<N>(a, first, weights, taps, colFirst, o, count)     \
          : horizontalSumsOf<N>(a, first, weights, taps, colFirst, o, count))
    // Tap counts 1 to 5 get a fixed loop; 6 or more use the general one.
    switch (taps) {
        case 1: VIRAMO_HORIZONTAL(1); break;
        case 2: VIRAMO_HORIZONTAL(2); break;
        case 3: VIRAMO_HORIZONTAL(3); break;
        case 4: VIRAMO_HORIZONTAL(4); break;
        case 5: VIRAMO_HORIZONTAL(5); break;
        default: VIRAMO_HORIZONTAL(0); break;
    }
#undef VIRAMO_HORIZONTAL
}

}  // namespace

// Opaque mode copies count pixels unchanged; any other mode blends each source pixel over dst,
// with its alpha scaled by master.
VIRAMO_WIDE_KERNEL void CombineShown(const Color32* __restrict src, Color32* __restrict dst, int count, DrawMode mode,
                  std::uint8_t master) {
    // A count of zero or less leaves dst untouched.
    if (count <= 0) return;
    if (mode == DrawMode::Opaque) {
        std::copy(src, src + count, dst);
        return;
    }
    // With master 0 every pixel's effective alpha is 0, so dst is left as it is.
    if (master == 0) return;
    const std::uint16_t m = master;
    const auto* s = reinterpret_cast<const std::uint8_t*>(src);
    auto* d = reinterpret_cast<std::uint8_t*>(dst);
    // x / 255 rounded, for x up to 255 * 255: every step stays below 65536.
    auto div255 = [](std::uint16_t x) -> std::uint16_t {
        const std::uint16_t r = static_cast<std::uint16_t>(x + 128);
        return static_cast<std::uint16_t>((r + (r >> 8)) >> 8);
    };
    for (int i = 0; i < count; ++i) {
        // Byte 3 is alpha. Example: alpha 255 with master 128 gives 32640, which divides to 128.
        const std::uint16_t a = div255(static_cast<std::uint16_t>(s[4 * i + 3] * m));
        const std::uint16_t na = static_cast<std::uint16_t>(255 - a);
        // Every byte, alpha included, becomes round((s * a + d * (255 - a)) / 255). The worst
        // case, 255 * a + 255 * (255 - a) = 65025, stays within div255's range. Example: a 128, s
        // 200, d 100 give 38300, which divides to 150.
        for (int c = 0; c < 4; ++c)
            d[4 * i + c] = static_cast<std::uint8_t>(
                div255(static_cast<std::uint16_t>(s[4 * i + c] * a + d[4 * i + c] * na)));
    }
}

// Region is given in shown-picture coordinates, and every table is indexed from region.left and
// region.top.
ShownSampler::ShownSampler(const Bitmap32& src, StretchFilter filter, int width, int height, const Rect& region)
    : src_(&src), nearest_(filter == StretchFilter::Nearest), region_(region) {
    if (region.empty() || src.empty()) return;
    if (nearest_) {
        // The stretched drawing's own arithmetic, so the pixels are the same.
        const double rx = src.width() / static_cast<double>(static_cast<float>(width));
        const double ry = src.height() / static_cast<double>(static_cast<float>(height));
        xs_.resize(static_cast<size_t>(region.width()));
        for (int x = region.left; x < region.right; ++x)
            xs_[static_cast<size_t>(x - region.left)] =
                std::clamp(pinned(std::floor((x + 0.5) * rx)), 0, src.width() - 1);
        ys_.resize(static_cast<size_t>(region.height()));
        for (int y = region.top; y < region.bottom; ++y)
            ys_[static_cast<size_t>(y - region.top)] =
                std::clamp(pinned(std::floor((y + 0.5) * ry)), 0, src.height() - 1);
        return;
    }
    tx_ = makeTaps(filter, region.left, region.right, width, src.width());
    ty_ = makeTaps(filter, region.top, region.bottom, height, src.height());
    // A row of floats spans from the first output column's start to the end of the last output
    // column's taps, four floats to a pixel.
    colFirst_ = tx_.first.front();
    len_ = (tx_.first.back() + tx_.taps - colFirst_) * 4;
    // Scans the source rows and columns the taps read. ANDing keeps the top byte at 0xFF only if
    // every alpha is 255, since the starting value masks out the colour bytes. The scan stops at
    // the first row with any transparency, and such pictures take the premultiplied path.
    for (int y = ty_.first.front(), end = ty_.first.back() + ty_.taps; y < end && opaque_; ++y) {
        const Color32* p = src.scanLine(y) + colFirst_;
        Color32 all = 0xFF000000u;
        for (int x = 0; x < len_ / 4; ++x) all &= p[x];
        opaque_ = all >= 0xFF000000u;
    }
}

// A cost estimate for ParallelRows. Nearest costs one unit per pixel. Filtered costs each float's
// conversion and vertical sums, plus four channels times the horizontal taps for each output
// pixel.
long long ShownSampler::work(int rowCount) const {
    return nearest_ ? static_cast<long long>(region_.width()) * rowCount
                    : static_cast<long long>(len_) * (ty_.taps + 1) * rowCount +
                          static_cast<long long>(region_.width()) * tx_.taps * 4 * rowCount;
}

// The stretched drawing's float arithmetic step for step, so the pixels are
// the same to the bit: the same weights, zero weights in front adding nothing,
// the same sums in the same order (four channels side by side in one vector,
// each lane doing what the scalar sum does). Each source row is turned into
// floats once per run, not once per output row that reads it.
void ShownSampler::rows(int first, int last, Color32* out, std::ptrdiff_t stride) const {
    // first and last count rows from the region's top, and out points at the output row first.
    if (first >= last || region_.empty() || src_->empty()) return;
    if (nearest_) {
        for (int i = first; i < last; ++i) {
            const Color32* __restrict s = src_->scanLine(ys_[static_cast<size_t>(i)]);
            Color32* __restrict o = out + (i - first) * stride;
            for (size_t k = 0; k < xs_.size(); ++k) o[k] = s[xs_[k]];
        }
        return;
    }
    // Source rows as floats, in a ring as long as the vertical taps.
    const int ring = ty_.taps;
    // Holds one row of floats for each vertical tap.
    std::vector<float> rowsAsFloats(static_cast<size_t>(len_) * static_cast<size_t>(ring));
    // -1 marks an empty slot; source rows are never negative, because makeTaps caps every start at
    // zero or above.
    std::vector<int> held(static_cast<size_t>(ring), -1);
    std::vector<float> acc(static_cast<size_t>(len_) + 4);
    std::vector<const float*> taps(static_cast<size_t>(ring));
    // All buffers are local to this call, so concurrent calls on separate ranges share only the
    // sampler's read-only tables.
    for (int i = first; i < last; ++i) {
        const float* wy = ty_.exact.data() + static_cast<size_t>(i) * static_cast<size_t>(ty_.taps);
        for (int k = 0; k < ty_.taps; ++k) {
            const int sy = ty_.first[static_cast<size_t>(i)] + k;
            // A position's taps are consecutive source rows, so sy % ring puts each in its own
            // slot. A slot is refilled only when it holds another row. Example: ring 4, with
            // output rows reading 10-13 and then 11-14, converts only row 14, into slot 2 in place
            // of row 10.
            const size_t slot = static_cast<size_t>(sy % ring);
            float* f = rowsAsFloats.data() + slot * static_cast<size_t>(len_);
            if (held[slot] != sy) {
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(src_->scanLine(sy) + colFirst_);
                if (opaque_) ToFloats(bytes, f, len_);
                else ToPremultipliedFloats(bytes, f, len_);
                held[slot] = sy;
            }
            taps[static_cast<size_t>(k)] = f;
        }
        // Vertical sums first, over len_ floats, then the horizontal pass turns them into
        // region_.width() pixels.
        VerticalSums(taps.data(), wy, ty_.taps, acc.data(), len_);
        if (opaque_)
            HorizontalSums(acc.data(), tx_.first.data(), tx_.exact.data(), tx_.taps, colFirst_,
                           out + (i - first) * stride, region_.width());
        else
            HorizontalSumsPremultiplied(acc.data(), tx_.first.data(), tx_.exact.data(), tx_.taps, colFirst_,
                                        out + (i - first) * stride, region_.width());
    }
}

// Builds the sampler once, then splits the region's rows through ParallelRows weighted by work.
// Each range writes from out + first * stride, which matches rows() counting its output from its
// own first row.
void SampleShown(const Bitmap32& src, StretchFilter filter, int width, int height, const Rect& region,
                 Color32* out, std::ptrdiff_t stride) {
    if (region.empty() || src.empty()) return;
    const ShownSampler sampler(src, filter, width, height, region);
    ParallelRows(region.height(), sampler.work(region.height()),
                 [&](int first, int last) { sampler.rows(first, last, out + first * stride, stride); });
}

}  // namespace viramo
