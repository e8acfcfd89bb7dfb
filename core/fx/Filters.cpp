/*
 * Provides colour and sharpening filters. Most of them are thin layers over the PixelMaps passes,
 * plus builders for the 256-entry lookup tables that describe the same arithmetic per value.
 * Sharpening is a five-point kernel in 16.16 fixed point, worked a row at a time in parallel on
 * the bytes of each row. Tint builds a table indexed by R + G + B and falls back to it only when
 * its integer pass would differ. The Apply functions build into a fresh picture that takes the
 * target's attributes, fill it from the copy, and then move it into the target.
 */
#include "core/fx/Filters.h"

#include <algorithm>
#include <cstdlib>

#include "core/fx/PixelMaps.h"
#include "core/util/Numbers.h"
#include "core/util/Parallel.h"

namespace viramo {

namespace {
inline std::uint32_t clampByte(int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); }

}  // namespace

void MapChannels(Bitmap32& bmp, const std::uint8_t (&rt)[256], const std::uint8_t (&gt)[256],
                 const std::uint8_t (&bt)[256]) {
    MapPixels(bmp, bmp, rt, gt, bt, AlphaRule::Kept());
}

namespace {
VIRAMO_WIDE_VECTORS
void sharpenRow(const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down, std::uint8_t* out, int end,
                std::int32_t a, std::int32_t b) {
    // Works on bytes of interleaved channels: i - 4 and i + 4 are the same channel of the left and
    // right neighbours. The loop starts after the first pixel and stops before the last.
    for (int i = 4; i < end; ++i) {
        const std::int32_t c = mid[i];
        const std::int32_t s = c + up[i] + down[i] + mid[i - 4] + mid[i + 4];
        // A and B are the strengths times 65536; adding 32767 before the shift rounds each
        // product. With beta = (alpha - 1) / 5, the weights add up to 1, so a flat area keeps its
        // value: alpha 2, c = 100 with neighbours 100 gives 200 - 100 = 100.
        const std::int32_t v = ((a * c + 32767) >> 16) - ((b * s + 32767) >> 16);
        out[i] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
    }
}
}  // namespace

void SharpenBitmap(const Bitmap32& src, Bitmap32& dst, float alpha, AlphaRule rule) {
    // Needs at least 3 columns and 3 rows, so every inner pixel has all four neighbours.
    if (src.width() < 3 || src.height() <= 2)
        throw FilterError(FilterProblem::PictureTooSmall, "Bitmap must be at least 3x3");
    // Written as a negation, so a NaN strength is rejected too.
    if (!(alpha > 1.f && alpha < 6.f)) throw FilterError(FilterProblem::StrengthOutOfRange, "Alpha must be >1 and <6");
    const float beta = (alpha - 1.f) / 5.f;
    // In 16.16 fixed point, A x 255 stays below 10^8 and B x 1275 below 9 x 10^7, well inside
    // int32.
    const std::int32_t B = static_cast<std::int32_t>(Rnd(static_cast<double>(beta) * 65536.0));
    const std::int32_t A = static_cast<std::int32_t>(Rnd(static_cast<double>(alpha) * 65536.0));
    const int w = src.width(), h = src.height();
    const Color32 keep = rule.keep, set = rule.set;
    ParallelRows(h, static_cast<long long>(w) * h * 3, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const Color32* own = src.scanLine(y);
            Color32* row = dst.scanLine(y);
            // Border rows and columns stay as they are.
            if (y == 0 || y == h - 1) {
                // The colours are copied as they are, and the alpha is set by the rule.
                for (int x = 0; x < w; ++x) row[x] = (own[x] & (0x00FFFFFFu | keep)) | set;
                continue;
            }
            const std::uint8_t* up = reinterpret_cast<const std::uint8_t*>(src.scanLine(y - 1));
            const std::uint8_t* mid = reinterpret_cast<const std::uint8_t*>(own);
            const std::uint8_t* down = reinterpret_cast<const std::uint8_t*>(src.scanLine(y + 1));
            std::uint8_t* out = reinterpret_cast<std::uint8_t*>(row);
            const int end = 4 * (w - 1);
            // Every byte, alpha too (one straight loop the vector units take);
            // alpha is then put right in the same row while it is at hand.
            sharpenRow(up, mid, down, out, end, A, B);
            row[0] = (own[0] & (0x00FFFFFFu | keep)) | set;
            // sharpenRow also wrote the alpha bytes of columns 1..w-2, and this puts the rule's
            // alpha back over them.
            for (int x = 1; x < end / 4; ++x) row[x] = (row[x] & 0x00FFFFFFu) | (own[x] & keep) | set;
            row[w - 1] = (own[w - 1] & (0x00FFFFFFu | keep)) | set;
        }
    });
}

void SharpenBitmap(const Bitmap32& src, Bitmap32& dst, float alpha) {
    if (src.width() < 3 || src.height() <= 2)
        throw FilterError(FilterProblem::PictureTooSmall, "Bitmap must be at least 3x3");
    if (!(alpha > 1.f && alpha < 6.f)) throw FilterError(FilterProblem::StrengthOutOfRange, "Alpha must be >1 and <6");
    // Builds into a fresh picture, so dst may be src.
    Bitmap32 out = Bitmap32::Uninitialised(src.width(), src.height());
    out.copyAttributesFrom(src);
    SharpenBitmap(src, out, alpha, AlphaRule::Kept());
    dst = std::move(out);
}

void ColorizeTable(PlatformColor colour, std::uint32_t (&table)[766]) {
    const auto v = static_cast<std::uint32_t>(colour);
    // The colour's low byte ends up in bits 16..23 of each entry, and its third byte in bits 0..7.
    const double cr = v & 0xFF, cg = (v >> 8) & 0xFF, cb = (v >> 16) & 0xFF;
    for (int sum = 0; sum <= 765; ++sum) {
        const double k = static_cast<double>(sum) / 765.0;
        // Sum 765 gives the colour itself, and sum 0 gives black.
        table[sum] = (clampByte(RndI(cr * k)) << 16) | (clampByte(RndI(cg * k)) << 8) | clampByte(RndI(cb * k));
    }
}

void Tint(const Bitmap32& src, Bitmap32& dst, PlatformColor colour, int brighten, AlphaRule alpha) {
    // The result depends only on R + G + B: one table entry per sum.
    std::uint32_t table[766];
    ColorizeTable(colour, table);
    std::uint8_t t[256];
    BrightenTable(brighten, t);
    // The brightening table is applied to each channel of every entry.
    for (auto& e : table) e = (std::uint32_t{t[(e >> 16) & 0xFF]} << 16) | (std::uint32_t{t[(e >> 8) & 0xFF]} << 8) | t[e & 0xFF];
    // The table's rounding of colour x sum / 765 in doubles is the whole-number
    // one (765 is odd, so no product lies half-way); checked entry by entry
    // all the same, and the table used if any differed.
    const auto v = static_cast<std::uint32_t>(colour);
    const int k[3] = {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF)};
    auto step = [&](int x) { return std::clamp(x + (x * brighten) / 255, 0, 255); };
    bool same = true;
    for (int sum = 0; sum <= 765 && same; ++sum) {
        // Adding 382 (765 div 2) before dividing rounds k x sum / 765 to the nearest whole number;
        // step repeats BrightenTable's arithmetic.
        const std::uint32_t e = (static_cast<std::uint32_t>(step((k[0] * sum + 382) / 765)) << 16) |
                                (static_cast<std::uint32_t>(step((k[1] * sum + 382) / 765)) << 8) |
                                static_cast<std::uint32_t>(step((k[2] * sum + 382) / 765));
        same = e == table[sum];
    }
    // The integer pass is used when it matches the table on every sum; otherwise the pixels go
    // through the table by sum.
    if (same) TintPixels(src, dst, k, brighten, alpha);
    else MapPixelsBySum(src, dst, table, alpha);
}

void Colorize(Bitmap32& bmp, PlatformColor colour) { Tint(bmp, bmp, colour, 0, AlphaRule::Kept()); }

void BrightenTable(int amount, std::uint8_t (&t)[256]) {
    // For example, v = 100 and amount 51 give 120; amount 255 doubles a value, and -255 takes it
    // to 0.
    for (int v = 0; v < 256; ++v) t[v] = static_cast<std::uint8_t>(clampByte(v + (v * amount) / 255));
}

void Brighten(Bitmap32& bmp, int amount) {
    if (amount == 0) return;
    ScalePixels(bmp, bmp, {amount, amount, amount}, {0, 0, 0}, AlphaRule::Kept());
}

void ContrastTable(int amount, std::uint8_t (&t)[256]) {
    for (int v = 0; v < 256; ++v) {
        // Pushes a value away from 127 by amount/255 of its distance: with amount 255, v = 27
        // becomes 0 after the clamp, and v = 227 becomes 255.
        const int f = (amount * std::abs(127 - v)) / 255;
        t[v] = static_cast<std::uint8_t>(clampByte(v <= 127 ? v - f : v + f));
    }
}

void StretchContrast(Bitmap32& bmp, int amount) {
    if (amount == 0) return;
    ContrastPixels(bmp, bmp, amount, AlphaRule::Kept());
}

void BalanceTables(int r, int g, int b, bool quality, std::uint8_t (&rt)[256], std::uint8_t (&gt)[256],
                   std::uint8_t (&bt)[256]) {
    for (int v = 0; v < 256; ++v) {
        if (quality) {
            // Quality scales in proportion, while the other mode shifts: r = 50 and v = 100 give
            // 139 with quality and 150 without.
            rt[v] = static_cast<std::uint8_t>(clampByte(v + (v * 2 * r) / 255));
            gt[v] = static_cast<std::uint8_t>(clampByte(v + (v * 2 * g) / 255));
            bt[v] = static_cast<std::uint8_t>(clampByte(v + (v * 2 * b) / 255));
        } else {
            rt[v] = static_cast<std::uint8_t>(clampByte(v + r));
            gt[v] = static_cast<std::uint8_t>(clampByte(v + g));
            bt[v] = static_cast<std::uint8_t>(clampByte(v + b));
        }
    }
}

void ColourBalance(const Bitmap32& src, Bitmap32& dst, int r, int g, int b, bool quality, AlphaRule alpha) {
    // The tables' arithmetic, v + (v x 2r) div 255 or v + r, clamped.
    if (quality) ScalePixels(src, dst, {2 * r, 2 * g, 2 * b}, {0, 0, 0}, alpha);
    else ScalePixels(src, dst, {0, 0, 0}, {r, g, b}, alpha);
}

void ColourBalance(Bitmap32& bmp, int r, int g, int b, bool quality) {
    if (r == 0 && g == 0 && b == 0) return;
    ColourBalance(bmp, bmp, r, g, b, quality, AlphaRule::Kept());
}

void ApplyBrightnessContrast(const Bitmap32& copy, Bitmap32& target, int brightness, int contrast,
                             bool brightnessFirst) {
    Bitmap32 out = Bitmap32::Uninitialised(copy.width(), copy.height());
    // The attributes come from the target, while the pixels come from copy.
    out.copyAttributesFrom(target);
    // When one value is zero, only the other one's pass runs; when both are set, the combined pass
    // applies them in the order brightnessFirst chooses.
    if (brightness == 0) ContrastPixels(copy, out, contrast, AlphaRule::Kept());
    else if (contrast == 0) ScalePixels(copy, out, {brightness, brightness, brightness}, {0, 0, 0}, AlphaRule::Kept());
    else BrightnessContrastPixels(copy, out, brightness, contrast, brightnessFirst, AlphaRule::Kept());
    target = std::move(out);
}

void ApplyColourBalance(const Bitmap32& copy, Bitmap32& target, int r, int g, int b, bool quality) {
    Bitmap32 out = Bitmap32::Uninitialised(copy.width(), copy.height());
    out.copyAttributesFrom(target);
    ColourBalance(copy, out, r, g, b, quality, AlphaRule::Kept());  // all zero: the copy as it is
    target = std::move(out);
}

}  // namespace viramo
