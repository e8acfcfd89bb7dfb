/*
 * Supplies the 256-bit row kernels declared in the header where the build targets x86-64 with GCC
 * or Clang, and stubs that return 0 elsewhere. Each public row function first checks Available(),
 * then hands off to a helper compiled for AVX2 and FMA. The helper loads eight pixels at a time,
 * widens their bytes to 16- or 32-bit lanes, computes in registers and packs back with saturation.
 * The helpers return how many pixels they wrote, a multiple of eight, and leave the tail to the
 * caller. Only the target attribute lets the helpers use these instructions, so they must not be
 * reached without the Available() check.
 */
#include "core/fx/VectorRows.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Left undefined otherwise; the #if below then reads it as 0 and picks the stubs.
#define VIRAMO_VECTOR_ROWS 1
#endif

namespace viramo::vec {

#if VIRAMO_VECTOR_ROWS

bool Available() {
    // The static local runs the processor query on the first call only; both features are required
    // because the helpers are compiled for both.
    static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return yes;
}

// Enables AVX2 and FMA code generation per function rather than for the whole file, which is why
// every helper carries it.
#define VIRAMO_AVX2 __attribute__((target("avx2,fma")))

namespace {

// a div 255 for 0 <= a <= 65535: (a x 0x8081) >> 23.
VIRAMO_AVX2 inline __m256i Div255(__m256i a) {
    // mulhi_epu16 keeps the top 16 bits of the unsigned product (a shift by 16), and the shift by
    // 7 completes the 23; e.g. 510 x 0x8081 = 16777470, >> 23 = 2.
    return _mm256_srli_epi16(_mm256_mulhi_epu16(a, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// A step's constants, one 16-bit lane per byte of four pixels.
struct StepLanes {
    // Magnitudes and signs are kept apart because Div255 works on unsigned lanes; the sign is
    // applied after the division, so a negative factor rounds toward zero just as a positive one
    // does.
    __m256i factor, sign, offset;
};

// Four values repeated over sixteen lanes.
VIRAMO_AVX2 inline __m256i Pattern(const int (&v)[4]) {
    const auto a = static_cast<short>(v[0]), b = static_cast<short>(v[1]), c = static_cast<short>(v[2]),
               d = static_cast<short>(v[3]);
    // After unpacking with zero, each 128-bit half holds two pixels as blue, green, red, alpha,
    // blue, green, red, alpha, so a period of four lines each constant up with its channel.
    return _mm256_setr_epi16(a, b, c, d, a, b, c, d, a, b, c, d, a, b, c, d);
}

VIRAMO_AVX2 StepLanes Lanes(const ByteStep& s) {
    int magnitude[4], sign[4];
    for (int i = 0; i < 4; ++i) {
        magnitude[i] = s.factor[i] < 0 ? -s.factor[i] : s.factor[i];
        sign[i] = s.factor[i] < 0 ? -1 : 1;
    }
    return {Pattern(magnitude), Pattern(sign), Pattern(s.offset)};
}

// The step on sixteen bytes widened to 16 bits; the result before its clamp,
// within -510 .. 765.
template <bool kContrast>
VIRAMO_AVX2 inline __m256i Step(__m256i v, const StepLanes& l) {
    if constexpr (kContrast) {
        // The distance from 127 scaled, its sign the side v lies on (0 at 127 itself).
        const __m256i away = _mm256_sub_epi16(v, _mm256_set1_epi16(127));
        // |v - 127| is at most 128 and the factor at most 255, so the product, at most 32640, fits
        // in 16 bits.
        const __m256i f = Div255(_mm256_mullo_epi16(_mm256_abs_epi16(away), l.factor));
        // The inner sign takes the side of 127 and zeroes the step at 127 itself; the outer one
        // applies the factor's sign.
        const __m256i step = _mm256_sign_epi16(_mm256_sign_epi16(f, away), l.sign);
        return _mm256_add_epi16(_mm256_add_epi16(v, step), l.offset);
    }
    // v x factor is at most 255 x 255 = 65025, which fits the unsigned lane; e.g. v 200, factor
    // 128: 25600 div 255 = 100, giving 300 before the offset and the clamp.
    const __m256i q = Div255(_mm256_mullo_epi16(v, l.factor));
    return _mm256_add_epi16(_mm256_add_epi16(v, _mm256_sign_epi16(q, l.sign)), l.offset);
}

VIRAMO_AVX2 inline __m256i Clamp(__m256i v) {
    // Needed between two steps only, because the second step's range assumes v in 0 .. 255.
    return _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}

// The steps' kinds: 0 scaling, 1 contrast; the second -1 when there is none.
template <int kFirst, int kSecond>
VIRAMO_AVX2 std::size_t stepRow(const Color32* s, Color32* d, std::size_t n, const StepLanes& a, const StepLanes& b) {
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        // unpacklo and unpackhi work within each 128-bit half, so lo holds pixels 0, 1, 4, 5 and
        // hi holds 2, 3, 6, 7; the pack below also works per half and so restores the order.
        __m256i lo = Step<kFirst == 1>(_mm256_unpacklo_epi8(x, zero), a);
        __m256i hi = Step<kFirst == 1>(_mm256_unpackhi_epi8(x, zero), a);
        if constexpr (kSecond >= 0) {
            lo = Step<kSecond == 1>(Clamp(lo), b);
            hi = Step<kSecond == 1>(Clamp(hi), b);
        }
        // The saturating pack is the clamp to 0 .. 255.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}

VIRAMO_AVX2 std::size_t stepRowOf(const Color32* s, Color32* d, std::size_t n, const ByteStep& first,
                                  const ByteStep* second) {
    const StepLanes a = Lanes(first);
    // Picking one of six instantiations here keeps the step kinds out of the per-pixel loop; with
    // no second step, a is passed again as an unused b.
    if (!second) return first.contrast ? stepRow<1, -1>(s, d, n, a, a) : stepRow<0, -1>(s, d, n, a, a);
    const StepLanes b = Lanes(*second);
    if (first.contrast) return second->contrast ? stepRow<1, 1>(s, d, n, a, b) : stepRow<1, 0>(s, d, n, a, b);
    return second->contrast ? stepRow<0, 1>(s, d, n, a, b) : stepRow<0, 0>(s, d, n, a, b);
}

template <bool kBrighten>
VIRAMO_AVX2 std::size_t tintRow(const Color32* s, Color32* d, std::size_t n, const float (&slope)[3], int brighten,
                                Color32 keep, Color32 set) {
    const __m256i weights = _mm256_set1_epi32(0x00010101);  // blue, green, red; not alpha
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 kr = _mm256_set1_ps(slope[0]), kg = _mm256_set1_ps(slope[1]), kb = _mm256_set1_ps(slope[2]);
    const __m256i factor = _mm256_set1_epi32(brighten < 0 ? -brighten : brighten);
    const __m256i sign = _mm256_set1_epi32(brighten < 0 ? -1 : 1);
    const __m256i keepV = _mm256_set1_epi32(static_cast<int>(keep)), setV = _mm256_set1_epi32(static_cast<int>(set));
    // packus leaves each 128-bit half as blue 0-3, green 0-3, red 0-3, alpha 0-3: back to pixels.
    const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,  //
                                           0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    // Each channel in the low half of a 32-bit lane, so the 16-bit multiplies serve.
    auto channel = [&](__m256 sum, __m256 k) VIRAMO_AVX2 {
        // fmadd rounds only once, as the header's formula requires; truncation then gives the
        // floor for non-negative results.
        const __m256i c = _mm256_cvttps_epi32(_mm256_fmadd_ps(sum, k, half));
        if constexpr (kBrighten) {
            // factor's upper 16 bits are zero, so the high half of each 32-bit lane stays 0 and
            // the low half holds c x |brighten|.
            const __m256i q = Div255(_mm256_mullo_epi16(c, factor));
            return _mm256_add_epi32(c, _mm256_sign_epi32(q, sign));
        } else {
            return c;
        }
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        // maddubs multiplies the bytes by 1, 1, 1, 0 and adds neighbours into blue+green and red;
        // madd with ones then adds those into one 32-bit R+G+B, at most 765.
        const __m256 sum = _mm256_cvtepi32_ps(_mm256_madd_epi16(_mm256_maddubs_epi16(x, weights), ones));
        // Alpha is shifted to the low byte of its lane so that it packs like a colour channel.
        const __m256i a = _mm256_srli_epi32(_mm256_or_si256(_mm256_and_si256(x, keepV), setV), 24);
        const __m256i bg = _mm256_packus_epi32(channel(sum, kb), channel(sum, kg));
        const __m256i ra = _mm256_packus_epi32(channel(sum, kr), a);
        // The two saturating packs are the clamp to 0 .. 255 and leave each half channel by
        // channel, which the shuffle turns back into pixels.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_shuffle_epi8(_mm256_packus_epi16(bg, ra), order));
    }
    return i;
}

VIRAMO_AVX2 inline __m256i Posterized(__m256i v, __m256i amount, __m256i reciprocal) {
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i q = _mm256_mulhi_epu16(v, reciprocal);
    // Twice the remainder is compared with amount, so half of amount needs no division.
    const __m256i twice = _mm256_slli_epi16(_mm256_sub_epi16(v, _mm256_mullo_epi16(q, amount)), 1);
    const __m256i above = _mm256_and_si256(_mm256_cmpgt_epi16(twice, amount), one);
    const __m256i tieOdd = _mm256_and_si256(_mm256_cmpeq_epi16(twice, amount), _mm256_and_si256(q, one));
    // Rounds half to even; e.g. amount 64, reciprocal 1025: v 100 gives q 1, remainder 36, 72 >
    // 64, so 128; v 96 ties with q odd, so 128; v 32 ties with q 0, so 0.
    return _mm256_mullo_epi16(_mm256_add_epi16(q, _mm256_or_si256(above, tieOdd)), amount);
}

VIRAMO_AVX2 std::size_t posterizeRow(const Color32* s, Color32* d, std::size_t n, int amount, int reciprocal,
                                     Color32 keep, Color32 set) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a = _mm256_set1_epi16(static_cast<short>(amount));
    const __m256i r = _mm256_set1_epi16(static_cast<short>(static_cast<unsigned short>(reciprocal)));
    const __m256i colours = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i keepV = _mm256_set1_epi32(static_cast<int>(keep)), setV = _mm256_set1_epi32(static_cast<int>(set));
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i lo = Posterized(_mm256_unpacklo_epi8(x, zero), a, r);
        const __m256i hi = Posterized(_mm256_unpackhi_epi8(x, zero), a, r);
        // The saturating pack is the limit of 255.
        const __m256i c = _mm256_and_si256(_mm256_packus_epi16(lo, hi), colours);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_or_si256(c, _mm256_or_si256(_mm256_and_si256(x, keepV), setV)));
    }
    return i;
}

}  // namespace

std::size_t PosterizeRow(const Color32* s, Color32* d, std::size_t n, int amount, int reciprocal, Color32 keep,
                         Color32 set) {
    // Returning 0 leaves the whole row to the caller's plain loop.
    if (!Available()) return 0;
    return posterizeRow(s, d, n, amount, reciprocal, keep, set);
}

std::size_t StepRow(const Color32* s, Color32* d, std::size_t n, const ByteStep& first, const ByteStep* second) {
    if (!Available()) return 0;
    return stepRowOf(s, d, n, first, second);
}

std::size_t TintRow(const Color32* s, Color32* d, std::size_t n, const float (&slope)[3], int brighten, Color32 keep,
                    Color32 set) {
    if (!Available()) return 0;
    // With brighten 0, the instantiation without the multiply is used; its result would equal c
    // anyway.
    if (brighten == 0) return tintRow<false>(s, d, n, slope, brighten, keep, set);
    return tintRow<true>(s, d, n, slope, brighten, keep, set);
}

#else

// Built without the vector path: reported as unavailable, and every row function maps nothing.
bool Available() { return false; }
std::size_t StepRow(const Color32*, Color32*, std::size_t, const ByteStep&, const ByteStep*) { return 0; }
std::size_t TintRow(const Color32*, Color32*, std::size_t, const float (&)[3], int, Color32, Color32) { return 0; }
std::size_t PosterizeRow(const Color32*, Color32*, std::size_t, int, int, Color32, Color32) { return 0; }

#endif

}  // namespace viramo::vec
