#include "core/fx/PixelMaps.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "core/fx/VectorRows.h"

#include "core/util/Parallel.h"

namespace viramo {

namespace {

// Calls body(s, d, n, y) over bands of whole rows: n pixels from s to d, the
// band starting at row y. cost is a rough count of operations per pixel.
template <class Body>
void bands(const Bitmap32& src, Bitmap32& dst, int cost, Body body) {
    if (src.empty()) return;
    const int w = src.width();
    ParallelRows(src.height(), static_cast<long long>(w) * src.height() * cost, [&](int first, int last) {
        body(src.scanLine(first), dst.scanLine(first), static_cast<std::size_t>(last - first) * static_cast<std::size_t>(w),
             first);
    });
}

inline Color32 clampByte(int v) { return static_cast<Color32>(std::clamp(v, 0, 255)); }

// The alpha byte's offset in the vector steps, where its factor is 0: 0 keeps
// it, +255 saturates it to opaque, -255 to 0. None for a rule the steps cannot
// express.
std::optional<int> vectorAlphaOffset(AlphaRule a) {
    const bool keepAll = a.keep == 0xFF000000u, setAll = a.set == 0xFF000000u;
    if (!(keepAll || a.keep == 0) || !(setAll || a.set == 0)) return std::nullopt;
    return setAll ? 255 : keepAll ? 0 : -255;
}

// A step of the vector rows: colour factors and offsets of red, green, blue.
std::optional<vec::ByteStep> vectorStep(const int (&k)[3], const int (&o)[3], bool contrast, AlphaRule a) {
    const std::optional<int> alpha = vectorAlphaOffset(a);
    if (!vec::Available() || !alpha) return std::nullopt;
    for (int c = 0; c < 3; ++c)
        if (std::abs(k[c]) > 255 || std::abs(o[c]) > 255) return std::nullopt;
    vec::ByteStep s;
    s.contrast = contrast;
    // Bytes of a $AARRGGBB word in memory: blue, green, red, alpha.
    for (int c = 0; c < 3; ++c) {
        s.factor[2 - c] = k[c];
        s.offset[2 - c] = o[c];
    }
    s.offset[3] = *alpha;
    return s;
}

// The vector rows over a picture, their plain loop finishing each band.
template <class Plain>
void vectorBands(const Bitmap32& src, Bitmap32& dst, const vec::ByteStep& first, const vec::ByteStep* second,
                 Plain plain) {
    bands(src, dst, 1, [&](const Color32* s, Color32* d, std::size_t n, int) {
        const std::size_t done = vec::StepRow(s, d, n, first, second);
        plain(s + done, d + done, n - done);
    });
}

}  // namespace

namespace {
// Green and blue through one 16-bit table, red through its own.
void mapRow(const Color32* s, Color32* d, std::size_t n, const std::uint16_t* greenBlue, const std::uint8_t* red,
            Color32 keep, Color32 set) {
    for (std::size_t i = 0; i < n; ++i) {
        const Color32 c = s[i];
        d[i] = (c & keep) | set | (static_cast<Color32>(red[(c >> 16) & 0xFF]) << 16) | greenBlue[c & 0xFFFF];
    }
}
}  // namespace

void MapPixels(const Bitmap32& src, Bitmap32& dst, const std::uint8_t (&red)[256], const std::uint8_t (&green)[256],
               const std::uint8_t (&blue)[256], AlphaRule alpha) {
    if (src.empty()) return;
    // Two lookups a pixel instead of three; the table fits the second-level cache.
    std::vector<std::uint16_t> greenBlue(65536);
    for (int g = 0; g < 256; ++g)
        for (int b = 0; b < 256; ++b)
            greenBlue[static_cast<std::size_t>(g << 8 | b)] = static_cast<std::uint16_t>(green[g] << 8 | blue[b]);
    bands(src, dst, 3, [&](const Color32* s, Color32* d, std::size_t n, int) {
        mapRow(s, d, n, greenBlue.data(), red, alpha.keep, alpha.set);
    });
}

namespace {
// Arithmetic instead of tables: the vector units have no table lookup, but
// they have this arithmetic (the 256-bit build its 32-bit multiplies).
inline int scaled(int v, int k, int o) { return std::clamp(v + (v * k) / 255 + o, 0, 255); }

VIRAMO_WIDE_VECTORS
void scaleRow(const Color32* s, Color32* d, std::size_t n, int kr, int kg, int kb, int orr, int og, int ob, Color32 keep,
              Color32 set) {
    for (std::size_t i = 0; i < n; ++i) {
        const Color32 c = s[i];
        const int r = scaled(static_cast<int>((c >> 16) & 0xFF), kr, orr);
        const int g = scaled(static_cast<int>((c >> 8) & 0xFF), kg, og);
        const int b = scaled(static_cast<int>(c & 0xFF), kb, ob);
        d[i] = (c & keep) | set | (static_cast<Color32>(r) << 16) | (static_cast<Color32>(g) << 8) | static_cast<Color32>(b);
    }
}

inline int contrasted(int v, int k) {
    const int f = (k * std::abs(127 - v)) / 255;
    return std::clamp(v <= 127 ? v - f : v + f, 0, 255);
}

VIRAMO_WIDE_VECTORS
void contrastRow(const Color32* s, Color32* d, std::size_t n, int k, Color32 keep, Color32 set) {
    for (std::size_t i = 0; i < n; ++i) {
        const Color32 c = s[i];
        const int r = contrasted(static_cast<int>((c >> 16) & 0xFF), k);
        const int g = contrasted(static_cast<int>((c >> 8) & 0xFF), k);
        const int b = contrasted(static_cast<int>(c & 0xFF), k);
        d[i] = (c & keep) | set | (static_cast<Color32>(r) << 16) | (static_cast<Color32>(g) << 8) | static_cast<Color32>(b);
    }
}

VIRAMO_WIDE_VECTORS
void tintRow(const Color32* s, Color32* d, std::size_t n, int cr, int cg, int cb, int k, Color32 keep, Color32 set) {
    for (std::size_t i = 0; i < n; ++i) {
        const Color32 c = s[i];
        const int sum = static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
        const int r = scaled((cr * sum + 382) / 765, k, 0);
        const int g = scaled((cg * sum + 382) / 765, k, 0);
        const int b = scaled((cb * sum + 382) / 765, k, 0);
        d[i] = (c & keep) | set | (static_cast<Color32>(r) << 16) | (static_cast<Color32>(g) << 8) | static_cast<Color32>(b);
    }
}
}  // namespace

namespace {

// The same arithmetic byte by byte in 16-bit lanes, where the vector units
// do eight or sixteen at a time: for 0 <= a <= 65535, a div 255 equals
// (a + 1 + a / 256) / 256, and v x |k| stays below 65536 while |k| <= 255.
// Each byte of a stretch of pixels has its own factor, sign and offset, so
// the alpha byte follows its rule with factor 0 (offset 0 keeps it, 255 sets it).
constexpr std::size_t kLaneBytes = 4096;

struct ByteLanes {
    std::uint16_t factor[kLaneBytes];
    std::uint16_t negative[kLaneBytes];  // 0 or 0xFFFF
    std::int16_t offset[kLaneBytes];
    std::uint16_t centre[kLaneBytes];    // contrast: distances are taken from 127
};

// Whether the rule is one the lanes express: alpha kept, or set opaque.
bool LanesFit(AlphaRule a) {
    return (a.keep == 0xFF000000u && a.set == 0) || (a.keep == 0 && a.set == 0xFF000000u);
}

void FillLanes(ByteLanes& l, const int (&k)[3], const int (&o)[3], AlphaRule a) {
    // Bytes of a $AARRGGBB word in memory: blue, green, red, alpha.
    const int factor[4] = {k[2], k[1], k[0], 0};
    const int offset[4] = {o[2], o[1], o[0], a.set ? 255 : 0};
    for (std::size_t j = 0; j < kLaneBytes; ++j) {
        const int f = factor[j & 3];
        l.factor[j] = static_cast<std::uint16_t>(std::abs(f));
        l.negative[j] = f < 0 ? 0xFFFF : 0;
        l.offset[j] = static_cast<std::int16_t>(offset[j & 3]);
        l.centre[j] = (j & 3) == 3 ? 0 : 1;
    }
}

inline std::uint16_t Div255(std::uint16_t a) {
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(a + 1 + (a >> 8)) >> 8);
}

inline std::uint8_t ClampToByte(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

VIRAMO_WIDE_VECTORS
void scaleBytes(const std::uint8_t* s, std::uint8_t* d, std::size_t n, const ByteLanes& l) {
    for (std::size_t j = 0; j < n; ++j) {
        const std::uint16_t v = s[j];
        const std::uint16_t q = Div255(static_cast<std::uint16_t>(v * l.factor[j]));
        const std::int16_t signedQ = static_cast<std::int16_t>((q ^ l.negative[j]) - l.negative[j]);
        d[j] = ClampToByte(v + signedQ + l.offset[j]);
    }
}

VIRAMO_WIDE_VECTORS
void contrastBytes(const std::uint8_t* s, std::uint8_t* d, std::size_t n, const ByteLanes& l) {
    for (std::size_t j = 0; j < n; ++j) {
        const std::int16_t v = s[j];
        const std::int16_t below = static_cast<std::int16_t>(v <= 127 ? -1 : 0);  // the step goes down
        const std::uint16_t distance = static_cast<std::uint16_t>((v <= 127 ? 127 - v : v - 127) * l.centre[j]);
        const std::uint16_t f = Div255(static_cast<std::uint16_t>(distance * l.factor[j]));
        const std::uint16_t flip = static_cast<std::uint16_t>(l.negative[j] ^ static_cast<std::uint16_t>(below));
        const std::int16_t step = static_cast<std::int16_t>((f ^ flip) - flip);
        d[j] = ClampToByte(v + step + l.offset[j]);
    }
}

// Runs kernel over the pixels in stretches as long as the lanes.
template <class Kernel>
void laneBands(const Bitmap32& src, Bitmap32& dst, const ByteLanes& lanes, Kernel kernel) {
    bands(src, dst, 2, [&](const Color32* s, Color32* d, std::size_t n, int) {
        const auto* sb = reinterpret_cast<const std::uint8_t*>(s);
        auto* db = reinterpret_cast<std::uint8_t*>(d);
        for (std::size_t done = 0, bytes = 4 * n; done < bytes; done += kLaneBytes)
            kernel(sb + done, db + done, std::min(kLaneBytes, bytes - done), lanes);
    });
}

}  // namespace

void ScalePixels(const Bitmap32& src, Bitmap32& dst, const int (&scale)[3], const int (&offset)[3], AlphaRule alpha) {
    if (const auto step = vectorStep(scale, offset, false, alpha)) {
        vectorBands(src, dst, *step, nullptr, [&](const Color32* s, Color32* d, std::size_t n) {
            scaleRow(s, d, n, scale[0], scale[1], scale[2], offset[0], offset[1], offset[2], alpha.keep, alpha.set);
        });
        return;
    }
    const bool fits = LanesFit(alpha) && std::max({std::abs(scale[0]), std::abs(scale[1]), std::abs(scale[2])}) <= 255 &&
                      std::max({std::abs(offset[0]), std::abs(offset[1]), std::abs(offset[2])}) <= 255;
    if (fits) {
        auto lanes = std::make_unique<ByteLanes>();
        FillLanes(*lanes, scale, offset, alpha);
        laneBands(src, dst, *lanes, scaleBytes);
        return;
    }
    bands(src, dst, 3, [&](const Color32* s, Color32* d, std::size_t n, int) {
        scaleRow(s, d, n, scale[0], scale[1], scale[2], offset[0], offset[1], offset[2], alpha.keep, alpha.set);
    });
}

void ContrastPixels(const Bitmap32& src, Bitmap32& dst, int amount, AlphaRule alpha) {
    if (const auto step = vectorStep({amount, amount, amount}, {0, 0, 0}, true, alpha)) {
        vectorBands(src, dst, *step, nullptr, [&](const Color32* s, Color32* d, std::size_t n) {
            contrastRow(s, d, n, amount, alpha.keep, alpha.set);
        });
        return;
    }
    if (LanesFit(alpha) && std::abs(amount) <= 255) {
        auto lanes = std::make_unique<ByteLanes>();
        FillLanes(*lanes, {amount, amount, amount}, {0, 0, 0}, alpha);
        laneBands(src, dst, *lanes, contrastBytes);
        return;
    }
    bands(src, dst, 3, [&](const Color32* s, Color32* d, std::size_t n, int) {
        contrastRow(s, d, n, amount, alpha.keep, alpha.set);
    });
}

void BrightnessContrastPixels(const Bitmap32& src, Bitmap32& dst, int brightness, int contrast, bool brightnessFirst,
                              AlphaRule alpha) {
    const int none[3] = {0, 0, 0};
    const auto b = vectorStep({brightness, brightness, brightness}, none, false, alpha);
    const auto c = vectorStep({contrast, contrast, contrast}, none, true, alpha);
    std::uint8_t table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<std::uint8_t>(brightnessFirst ? contrasted(scaled(v, brightness, 0), contrast)
                                                             : scaled(contrasted(v, contrast), brightness, 0));
    if (!b || !c) return MapPixels(src, dst, table, table, table, alpha);
    bands(src, dst, 1, [&](const Color32* s, Color32* d, std::size_t n, int) {
        const std::size_t done = brightnessFirst ? vec::StepRow(s, d, n, *b, &*c) : vec::StepRow(s, d, n, *c, &*b);
        const Color32 keep = alpha.keep, set = alpha.set;
        for (std::size_t i = done; i < n; ++i) {
            const Color32 p = s[i];
            d[i] = (p & keep) | set | (Color32{table[(p >> 16) & 0xFF]} << 16) |
                   (Color32{table[(p >> 8) & 0xFF]} << 8) | table[p & 0xFF];
        }
    });
}

void TintPixels(const Bitmap32& src, Bitmap32& dst, const int (&colour)[3], int amount, AlphaRule alpha) {
    // The vector rows round sum x k / 765 in single precision; used where that
    // gives the whole-number rounding for every sum.
    float slope[3];
    bool exact = vec::Available() && std::abs(amount) <= 255 && ((alpha.keep | alpha.set) & 0x00FFFFFFu) == 0;
    for (int c = 0; c < 3 && exact; ++c) {
        exact = colour[c] >= 0 && colour[c] <= 255;
        slope[c] = static_cast<float>(colour[c]) / 765.f;
        for (int sum = 0; sum <= 765 && exact; ++sum)
            exact =
                static_cast<int>(std::fmaf(static_cast<float>(sum), slope[c], 0.5f)) == (colour[c] * sum + 382) / 765;
    }
    if (exact) {
        bands(src, dst, 1, [&](const Color32* s, Color32* d, std::size_t n, int) {
            const std::size_t done = vec::TintRow(s, d, n, slope, amount, alpha.keep, alpha.set);
            tintRow(s + done, d + done, n - done, colour[0], colour[1], colour[2], amount, alpha.keep, alpha.set);
        });
        return;
    }
    bands(src, dst, 3, [&](const Color32* s, Color32* d, std::size_t n, int) {
        tintRow(s, d, n, colour[0], colour[1], colour[2], amount, alpha.keep, alpha.set);
    });
}

namespace {
// Posterizing by arithmetic, which the vector units have (a table lookup they
// lack): v div amount as a multiply by the rounded-up reciprocal, exact for
// v < 256 while amount < 256; the remainder then rounds, halves to the even quotient.
inline std::uint32_t posterized(std::uint32_t v, std::uint32_t amount, std::uint32_t reciprocal) {
    const std::uint32_t q = (v * reciprocal) >> 16;
    const std::uint32_t twice = 2 * (v - q * amount);
    // Comparisons as sign bits of differences (all below 2^31), which vectorise.
    const std::uint32_t above = (amount - twice) >> 31;
    const std::uint32_t tie = 1 - (((twice - amount) | (amount - twice)) >> 31);
    const std::uint32_t r = (q + (above | (tie & q & 1))) * amount;
    return r < 255 ? r : 255;
}

VIRAMO_WIDE_VECTORS
void posterizeRow(const Color32* s, Color32* d, std::size_t n, std::uint32_t amount, std::uint32_t reciprocal,
                  Color32 keep, Color32 set) {
    for (std::size_t i = 0; i < n; ++i) {
        const Color32 c = s[i];
        const std::uint32_t r = posterized((c >> 16) & 0xFF, amount, reciprocal);
        const std::uint32_t g = posterized((c >> 8) & 0xFF, amount, reciprocal);
        const std::uint32_t b = posterized(c & 0xFF, amount, reciprocal);
        d[i] = (c & keep) | set | (r << 16) | (g << 8) | b;
    }
}
}  // namespace

bool PosterizePixels(const Bitmap32& src, Bitmap32& dst, int amount, const std::uint8_t (&table)[256], AlphaRule alpha) {
    if (amount < 2 || amount > 255) return false;
    const auto a = static_cast<std::uint32_t>(amount);
    const auto reciprocal = static_cast<std::uint32_t>(65536 / amount + 1);
    for (std::uint32_t v = 0; v < 256; ++v)
        if (posterized(v, a, reciprocal) != table[v]) return false;
    const bool wide = ((alpha.keep | alpha.set) & 0x00FFFFFFu) == 0;
    bands(src, dst, 3, [&](const Color32* s, Color32* d, std::size_t n, int) {
        const std::size_t done =
            wide ? vec::PosterizeRow(s, d, n, amount, static_cast<int>(reciprocal), alpha.keep, alpha.set) : 0;
        posterizeRow(s + done, d + done, n - done, a, reciprocal, alpha.keep, alpha.set);
    });
    return true;
}

void MapPixelsBySum(const Bitmap32& src, Bitmap32& dst, const std::uint32_t (&table)[766], AlphaRule alpha) {
    bands(src, dst, 4, [&](const Color32* s, Color32* d, std::size_t n, int) {
        const Color32 keep = alpha.keep, set = alpha.set;
        for (std::size_t i = 0; i < n; ++i) {
            const Color32 c = s[i];
            d[i] = (c & keep) | set | table[((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)];
        }
    });
}

void CopyPixels(const Bitmap32& src, Bitmap32& dst, AlphaRule alpha) {
    bands(src, dst, 1, [&](const Color32* s, Color32* d, std::size_t n, int) {
        const Color32 keep = alpha.keep | 0x00FFFFFFu, set = alpha.set;
        for (std::size_t i = 0; i < n; ++i) d[i] = (s[i] & keep) | set;
    });
}

void InvertPixels(const Bitmap32& src, Bitmap32& dst, AlphaRule alpha) {
    bands(src, dst, 1, [&](const Color32* s, Color32* d, std::size_t n, int) {
        const Color32 keep = alpha.keep, set = alpha.set;
        for (std::size_t i = 0; i < n; ++i) {
            const Color32 c = s[i];
            d[i] = (c & keep) | set | (~c & 0x00FFFFFFu);
        }
    });
}

namespace {
VIRAMO_WIDE_VECTORS
void greyRow(const Color32* s, Color32* d, std::size_t n, Color32 keep, Color32 set) {
    for (std::size_t i = 0; i < n; ++i) {
        const Color32 c = s[i];
        const Color32 sum = ((c >> 16) & 0xFF) * 299u + ((c >> 8) & 0xFF) * 587u + (c & 0xFF) * 114u + 500u;
        const Color32 g = sum / 1000u;  // a division by a constant: vectorised as a multiply
        d[i] = (c & keep) | set | (g << 16) | (g << 8) | g;
    }
}
}  // namespace

void GreyPixels(const Bitmap32& src, Bitmap32& dst, AlphaRule alpha) {
    bands(src, dst, 2, [&](const Color32* s, Color32* d, std::size_t n, int) { greyRow(s, d, n, alpha.keep, alpha.set); });
}

namespace {
// Noise over the rows of a band. Each draw waits for the one before it in its
// row, so four rows go side by side: four independent chains keep the
// processor busy, and every row still draws its own sequence in order.
// pixel(c, r) draws from r and returns the new colours of c.
template <class Pixel>
void noiseRows(const Color32* s, Color32* d, std::size_t n, int w, int y, std::uint64_t seed, AlphaRule alpha,
               Pixel pixel) {
    const Color32 keep = alpha.keep, set = alpha.set;
    const std::size_t width = static_cast<std::size_t>(w), rows = n / width;
    std::size_t row = 0;
    for (; row + 4 <= rows; row += 4) {
        Random r[4] = {RowRandom(seed, y + static_cast<int>(row)), RowRandom(seed, y + static_cast<int>(row) + 1),
                       RowRandom(seed, y + static_cast<int>(row) + 2), RowRandom(seed, y + static_cast<int>(row) + 3)};
        const std::size_t at = row * width;
        for (std::size_t x = 0; x < width; ++x)
            for (std::size_t k = 0; k < 4; ++k) {
                const std::size_t i = at + k * width + x;
                d[i] = (s[i] & keep) | set | pixel(s[i], r[k]);
            }
    }
    for (; row < rows; ++row) {
        Random r = RowRandom(seed, y + static_cast<int>(row));
        for (std::size_t i = row * width; i < (row + 1) * width; ++i) d[i] = (s[i] & keep) | set | pixel(s[i], r);
    }
}
}  // namespace

void ColourNoisePixels(const Bitmap32& src, Bitmap32& dst, int lo, int hi, std::uint64_t seed, AlphaRule alpha) {
    const int w = src.width();
    bands(src, dst, 12, [&](const Color32* s, Color32* d, std::size_t n, int y) {
        noiseRows(s, d, n, w, y, seed, alpha, [lo, hi](Color32 c, Random& r) {
            // Blue draws first, then green, then red: the order the
            // stored pictures of this noise were made in.
            const int db = r.range(lo, hi);
            const int dg = r.range(lo, hi);
            const int dr = r.range(lo, hi);
            return (clampByte(static_cast<int>((c >> 16) & 0xFF) + dr) << 16) |
                   (clampByte(static_cast<int>((c >> 8) & 0xFF) + dg) << 8) | clampByte(static_cast<int>(c & 0xFF) + db);
        });
    });
}

void MonoNoisePixels(const Bitmap32& src, Bitmap32& dst, int lo, int hi, std::uint64_t seed, AlphaRule alpha) {
    const int w = src.width();
    bands(src, dst, 6, [&](const Color32* s, Color32* d, std::size_t n, int y) {
        noiseRows(s, d, n, w, y, seed, alpha, [lo, hi](Color32 c, Random& r) {
            const int v = r.range(lo, hi);
            return (clampByte(static_cast<int>((c >> 16) & 0xFF) + v) << 16) |
                   (clampByte(static_cast<int>((c >> 8) & 0xFF) + v) << 8) | clampByte(static_cast<int>(c & 0xFF) + v);
        });
    });
}

}  // namespace viramo
