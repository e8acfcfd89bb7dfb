#include "core/fx/PixelMaps.h"

#include <algorithm>
#include <vector>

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

void ColourNoisePixels(const Bitmap32& src, Bitmap32& dst, int lo, int hi, std::uint64_t seed, AlphaRule alpha) {
    const int w = src.width();
    bands(src, dst, 12, [&](const Color32* s, Color32* d, std::size_t n, int y) {
        const Color32 keep = alpha.keep, set = alpha.set;
        for (std::size_t row = 0; row < n; row += static_cast<std::size_t>(w), ++y) {
            Random r = RowRandom(seed, y);
            for (std::size_t i = row; i < row + static_cast<std::size_t>(w); ++i) {
                const Color32 c = s[i];
                // Blue draws first, then green, then red: the order the
                // stored pictures of this noise were made in.
                const int db = r.range(lo, hi);
                const int dg = r.range(lo, hi);
                const int dr = r.range(lo, hi);
                d[i] = (c & keep) | set | (clampByte(static_cast<int>((c >> 16) & 0xFF) + dr) << 16) |
                       (clampByte(static_cast<int>((c >> 8) & 0xFF) + dg) << 8) |
                       clampByte(static_cast<int>(c & 0xFF) + db);
            }
        }
    });
}

void MonoNoisePixels(const Bitmap32& src, Bitmap32& dst, int lo, int hi, std::uint64_t seed, AlphaRule alpha) {
    const int w = src.width();
    bands(src, dst, 6, [&](const Color32* s, Color32* d, std::size_t n, int y) {
        const Color32 keep = alpha.keep, set = alpha.set;
        for (std::size_t row = 0; row < n; row += static_cast<std::size_t>(w), ++y) {
            Random r = RowRandom(seed, y);
            for (std::size_t i = row; i < row + static_cast<std::size_t>(w); ++i) {
                const Color32 c = s[i];
                const int v = r.range(lo, hi);
                d[i] = (c & keep) | set | (clampByte(static_cast<int>((c >> 16) & 0xFF) + v) << 16) |
                       (clampByte(static_cast<int>((c >> 8) & 0xFF) + v) << 8) | clampByte(static_cast<int>(c & 0xFF) + v);
            }
        }
    });
}

}  // namespace viramo
