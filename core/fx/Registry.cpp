/*
 * Holds the table of effects and filters and runs entries from it. Each entry has a name, a group,
 * its parameters, an in-place kernel, a fused source-to-destination form, and optionally a dialog,
 * menu entries and margins. The table is built once on first use, and every lookup, menu and name
 * list reads that same vector. Named arguments pass through ResolveArgs, which gives one int per
 * parameter in the entry's parameter order (the given value, else the width-derived default, else
 * def). RunKernel hands that vector to the in-place kernel. ApplyEffect chooses the alpha rule,
 * grows the picture by the margins where an entry has them, and runs the fused form into a new
 * bitmap.
 */
#include "core/fx/Registry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "core/fx/Effects.h"
#include "core/fx/Filters.h"
#include "core/util/Numbers.h"
#include "core/util/Parallel.h"
#include "core/util/Progress.h"

namespace viramo {

namespace {

// The sepia tint (red 200, green 191, blue 119), the colour dialog's first colour.
constexpr int kSepia = 7847880;
// The lowest int, written as an expression because the literal 2147483648 does not fit an int.
// Together with max 2147483647, the colour parameter accepts every int value.
constexpr int kAnyColour = -2147483647 - 1;

// A default that scales with the picture: width divided by N, rounded by RndI. For example, width
// 700 with N = 7 gives 100.
template <int N>
int widthOver(int width) {
    return RndI(static_cast<double>(width) / N);
}

// The parameters of the kernels by name, one field per parameter of the row.
struct NoParams {};
struct AmountParams {
    int amount;
};
struct MarbleParams {
    int scale, turbulence;
};
struct MosaicParams {
    int size;
};
struct WaveParams {
    int amount, interference, style;
};
struct VignetteParams {
    int strength, size;
};
struct ShadowParams {
    int offset, softness, density;
};
struct NoiseParams {
    int strength;
};
struct ColourParams {
    int colour;  // $00BBGGRR
};
struct BlurParams {
    int amount, defocus;
};

// The in-place ripple ignores the generator. The fused form below passes the alpha rule on to the
// same Ripple.
void ripple(Bitmap32& p, const AmountParams& v, Random&) { Ripple(p, v.amount); }
void ripplePixels(const Bitmap32& s, Bitmap32& d, const AmountParams& v, Random&, AlphaRule a) {
    Ripple(s, d, v.amount, a);
}

// Defocus is a single SplitBlur by amount. Otherwise the result comes from amount + 1 passes of
// SplitBlur at 3.
void blurPixels(const Bitmap32& s, Bitmap32& d, const BlurParams& v, Random&, AlphaRule a) {
    if (v.defocus) {
        SplitBlur(s, d, v.amount, a);
        return;
    }
    // Each pass its share of the progress; the passes go back and forth
    // between dst and one more picture so that the last lands in dst.
    const int passes = v.amount + 1;
    // The second buffer is allocated only when there is more than one pass. With a single pass,
    // that pass writes straight into d.
    Bitmap32 other;
    if (passes > 1) other.setSizeUninitialised(s.width(), s.height());
    const Bitmap32* from = &s;
    for (int i = 0; i < passes; ++i) {
        ProgressScope pass(static_cast<double>(i) / passes, static_cast<double>(i + 1) / passes);
        // Pass i writes d when passes - 1 - i is even, so the last pass always lands in d. With 3
        // passes the targets are d, other, d; with 2 passes they are other, d.
        Bitmap32& to = (passes - 1 - i) % 2 == 0 ? d : other;
        // The alpha rule is applied on the first pass, which reads the source. Later passes keep
        // the alpha that pass already settled.
        SplitBlur(*from, to, 3, i == 0 ? a : AlphaRule::Kept());
        // The next pass reads what this pass wrote, so the buffers alternate as source and target.
        from = &to;
    }
}

// The in-place pair: colorize first, then brighten by amount. The fused form below does both in
// one Tint call.
void colorizeAndBrighten(Bitmap32& p, int colour, int amount) {
    Colorize(p, colour);
    Brighten(p, amount);
}

// The fused forms: each the kernel's arithmetic as a table or a row map.
void sameTable(const Bitmap32& src, Bitmap32& dst, const std::uint8_t (&t)[256], AlphaRule alpha) {
    MapPixels(src, dst, t, t, t, alpha);
}

void colorizeAndBrightenPixels(const Bitmap32& src, Bitmap32& dst, int colour, int amount, AlphaRule alpha) {
    Tint(src, dst, colour, amount, alpha);
}

void invertPixels(const Bitmap32& s, Bitmap32& d, const NoParams&, Random&, AlphaRule a) { InvertPixels(s, d, a); }
void greyPixels(const Bitmap32& s, Bitmap32& d, const NoParams&, Random&, AlphaRule a) { GreyPixels(s, d, a); }

// Builds the posterizing table first, because the fallback needs it when the arithmetic form
// declines.
void posterizePixels(const Bitmap32& s, Bitmap32& d, const AmountParams& v, Random&, AlphaRule a) {
    std::uint8_t t[256];
    PosterizeTable(v.amount, t);
    // PosterizePixels returns false, writing nothing, when amount is below 2 or above 255. The
    // same table then maps all three channels.
    if (!PosterizePixels(s, d, v.amount, t, a)) sameTable(s, d, t, a);
}

// The noise range holds exactly strength values. Strength 50 gives -25 .. 24, and strength 7 gives
// -3 .. 3.
void colourNoisePixels(const Bitmap32& s, Bitmap32& d, const NoiseParams& v, Random& r, AlphaRule a) {
    const int amount = v.strength;
    // A zero or negative strength, or an empty picture, still writes dst with the alpha rule, and
    // it draws no seed. The caller's generator is then not advanced.
    if (amount <= 0 || s.empty()) return CopyPixels(s, d, a);
    // Two numbers are taken from the caller's generator for the seed. Each row then draws from its
    // own generator made from that seed.
    ColourNoisePixels(s, d, -(amount / 2), amount - 1 - amount / 2, DrawSeed(r), a);
}

void monoNoisePixels(const Bitmap32& s, Bitmap32& d, const NoiseParams& v, Random& r, AlphaRule a) {
    const int amount = v.strength;
    if (amount <= 0 || s.empty()) return CopyPixels(s, d, a);
    MonoNoisePixels(s, d, -(amount / 2), amount - 1 - amount / 2, DrawSeed(r), a);
}

// The same scale goes to all three channels, with no offset. For example, amount 51 turns channel
// 100 into 100 + 5100 div 255 = 120.
void brightenPixels(const Bitmap32& s, Bitmap32& d, const AmountParams& v, Random&, AlphaRule a) {
    ScalePixels(s, d, {v.amount, v.amount, v.amount}, {0, 0, 0}, a);
}

void contrastPixels(const Bitmap32& s, Bitmap32& d, const AmountParams& v, Random&, AlphaRule a) {
    ContrastPixels(s, d, v.amount, a);
}

// Darkened edges. Each pixel's distance from the middle is measured on the
// ellipse through the corners: q = ((2x + 1 - w) / w)^2 / 2 + ((2y + 1 - h) / h)^2 / 2,
// 0 in the middle and just under 1 in the corners, kept in 16-bit fixed point.
// Inside q0 = (size / 100)^2 nothing changes; from there to the corners the
// darkening rises along a smooth step to strength percent. Integer arithmetic
// throughout, so the result is the same byte for byte on every machine.
void vignettePixels(const Bitmap32& src, Bitmap32& dst, const VignetteParams& v, Random&, AlphaRule alpha) {
    // An empty picture leaves dst untouched.
    if (src.empty()) return;
    const int w = src.width(), h = src.height();
    // Both settings are clamped to 0 .. 100 whatever the caller passed.
    const std::int64_t strength = std::clamp(v.strength, 0, 100), size = std::clamp(v.size, 0, 100);
    // q0 is in the same 16-bit fixed point as q. Size 40 gives 1600 x 65536 / 10000 = 10485.
    const std::int64_t q0 = size * size * 65536 / 10000;
    // The factor (of 65536) for q in steps of 16, so that the table stays small.
    std::vector<std::uint32_t> factor(4096);
    // 4096 entries at steps of 16 cover q from 0 up to 65535.
    for (std::int64_t i = 0; i < 4096; ++i) {
        const std::int64_t q = i << 4;
        // Maps q between q0 and 65536 onto t in 0 .. 65536. At size 100, q0 is 65536 and no table
        // q exceeds it, so t stays 0 and the division is never reached.
        const std::int64_t t = q <= q0 ? 0 : (q - q0) * 65536 / (65536 - q0);
        // The smooth step t²(3 - 2t) in 16-bit fixed point. For t = 32768, this gives 16384 x
        // 131072 >> 16 = 32768, which is half at halfway.
        const std::int64_t smooth = (t * t >> 16) * (3 * 65536 - 2 * t) >> 16;
        // The factor falls by strength percent of the smooth step, rounded. At strength 60 and
        // full smooth step, the factor is 65536 - 39322 = 26214, about 40 %.
        factor[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(65536 - (strength * smooth + 50) / 100);
    }
    // Each half of q from its own coordinate: below 32768 each, so the sum indexes the table.
    // (In two steps, each within 64 bits however wide the picture.)
    auto half = [](int i, int n) {
        // d = |2i + 1 - n| is below n, so each step stays below 32768. For n = 4 and i = 0: d = 3,
        // 3 x 32768 / 4 = 24576, then x 3 / 4 = 18432, which is 0.28125 of 65536.
        const std::int64_t d = std::abs(2 * static_cast<std::int64_t>(i) + 1 - n);
        return static_cast<std::uint32_t>(d * 32768 / n * d / n);
    };
    // The column halves are worked out once. Each row adds its own half inside the loop.
    std::vector<std::uint32_t> across(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) across[static_cast<std::size_t>(x)] = half(x, w);
    const Color32 keep = alpha.keep, set = alpha.set;
    // Rows depend only on the source and the shared tables, so any split into ranges first .. last
    // - 1 gives the same bytes.
    ParallelRows(h, static_cast<long long>(w) * h * 4, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const std::uint32_t down = half(y, h);
            const Color32* s = src.scanLine(y);
            Color32* d = dst.scanLine(y);
            for (int x = 0; x < w; ++x) {
                // The two halves sum to below 65536, so shifting by 4 keeps the index below 4096.
                const std::uint32_t f = factor[(across[static_cast<std::size_t>(x)] + down) >> 4];
                const Color32 c = s[x];
                // The factor is at most 65536, so a channel never grows. With factor 65536, (c x
                // 65536 + 32768) >> 16 returns c unchanged.
                const Color32 r = (((c >> 16) & 0xFF) * f + 32768) >> 16;
                const Color32 g = (((c >> 8) & 0xFF) * f + 32768) >> 16;
                const Color32 b = ((c & 0xFF) * f + 32768) >> 16;
                // Alpha follows the rule, while the three colour bytes are replaced by the
                // darkened ones.
                d[x] = (c & keep) | set | (r << 16) | (g << 8) | b;
            }
        }
    });
}

// A soft shadow of the picture's own outline, cast down and to the right.
// The picture arrives inside a transparent one grown by shadowMargins; its
// alpha, moved by the offset, is spread by three box blurs (close to a
// Gaussian of the softness's width) and scaled by the density, and the
// picture is laid over that black shadow. Integer arithmetic throughout.
EffectMargins shadowMargins(const ShadowParams& v) {
    // Negative settings count as 0. The room before the picture is the softness the offset does
    // not already cover, and the room after is offset plus softness. Offset 5 with softness 12
    // gives 7 before and 17 after.
    const int offset = std::max(0, v.offset), soft = std::max(0, v.softness);
    const int before = std::max(0, soft - offset), after = offset + soft;
    return {before, before, after, after};
}

// One box blur of radius r along rows (across) or columns of a byte plane.
void boxBlur(std::vector<std::uint8_t>& plane, int w, int h, int r, bool across) {
    // A radius of zero or less leaves the plane as it is.
    if (r <= 0) return;
    const int lines = across ? h : w, length = across ? w : h;
    // Along a row, neighbours are 1 byte apart; down a column, they are a row width apart.
    const std::ptrdiff_t step = across ? 1 : w;
    const std::uint32_t div = static_cast<std::uint32_t>(2 * r + 1);
    ParallelRows(lines, static_cast<long long>(w) * h, [&](int first, int last) {
        // Each line is copied first because the window writes the plane in place while it still
        // needs the original values ahead of and behind the current position.
        std::vector<std::uint8_t> line(static_cast<std::size_t>(length));
        for (int l = first; l < last; ++l) {
            std::uint8_t* p = plane.data() + (across ? static_cast<std::ptrdiff_t>(l) * w : l);
            for (int i = 0; i < length; ++i) line[static_cast<std::size_t>(i)] = p[i * step];
            // Positions outside the line count as 0, so the shadow fades toward the edges of the
            // plane.
            auto at = [&](int i) -> std::uint32_t {
                return i < 0 || i >= length ? 0 : line[static_cast<std::size_t>(i)];
            };
            std::uint32_t sum = 0;
            // The starting window covers -r .. r around position 0.
            for (int i = -r; i <= r; ++i) sum += at(i);
            for (int i = 0; i < length; ++i) {
                // A rounded mean over 2r + 1 positions. The divisor stays the same at the edges,
                // where the missing positions add 0.
                p[i * step] = static_cast<std::uint8_t>((sum + div / 2) / div);
                // Slides the window one place: the value entering ahead is added and the value
                // leaving behind is removed.
                sum += at(i + r + 1);
                sum -= at(i - r);
            }
        }
    });
}

// The alpha rule is not used. Output alpha is always worked out from the picture and the shadow.
void shadowPixels(const Bitmap32& src, Bitmap32& dst, const ShadowParams& v, Random&, AlphaRule) {
    if (src.empty()) return;
    const int w = src.width(), h = src.height();
    const int offset = std::max(0, v.offset), soft = std::max(0, v.softness), density = std::clamp(v.density, 0, 100);
    // The shadow plane starts at zero. Rows and columns that the offset leaves uncovered stay
    // without shadow.
    std::vector<std::uint8_t> shadow(static_cast<std::size_t>(w) * h, 0);
    // Copies the source alpha moved by offset down and to the right. Whatever moves past the right
    // or bottom edge is dropped.
    for (int y = offset; y < h; ++y) {
        const Color32* s = src.scanLine(y - offset);
        std::uint8_t* d = shadow.data() + static_cast<std::ptrdiff_t>(y) * w;
        for (int x = offset; x < w; ++x) d[x] = static_cast<std::uint8_t>(s[x - offset] >> 24);
    }
    // Three boxes whose widths add up to about the softness.
    for (int pass = 0; pass < 3; ++pass) {
        // Softness 12 gives radius 2 in all three passes. Softness 5 gives radii 1, 1 and 0.
        // Softness 0 gives radius 0 throughout, which blurs nothing.
        const int r = (soft + 2 - pass) / 3 / 2;
        // Each pass runs along rows, then down columns, so that together they make one
        // two-dimensional box.
        boxBlur(shadow, w, h, r, true);
        boxBlur(shadow, w, h, r, false);
    }
    ParallelRows(h, static_cast<long long>(w) * h * 2, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const Color32* s = src.scanLine(y);
            Color32* d = dst.scanLine(y);
            const std::uint8_t* sh = shadow.data() + static_cast<std::ptrdiff_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                const std::uint32_t a = s[x] >> 24;
                // The shadow alpha scaled by density percent, rounded. For example, 255 at density
                // 60 gives 153.
                const std::uint32_t under = (sh[x] * static_cast<std::uint32_t>(density) + 50) / 100;
                // The picture over the black shadow: alpha adds up, colour comes from the picture alone.
                const std::uint32_t outA = a + (under * (255 - a) + 127) / 255;
                // When neither the picture nor the shadow covers a pixel, it becomes all zero.
                // This also keeps the division below from ever dividing by zero.
                if (outA == 0) {
                    d[x] = 0;
                    continue;
                }
                const Color32 c = s[x];
                // The black shadow adds no colour, so each channel is the picture's share of the
                // combined alpha. Alpha 128 over full shadow gives outA 255, which roughly halves
                // the channel. Alpha 0 gives black.
                const std::uint32_t r = (((c >> 16) & 0xFF) * a + outA / 2) / outA;
                const std::uint32_t g = (((c >> 8) & 0xFF) * a + outA / 2) / outA;
                const std::uint32_t b = ((c & 0xFF) * a + outA / 2) / outA;
                d[x] = (outA << 24) | (r << 16) | (g << 8) | b;
            }
        }
    });
}

// The order of each entry's params fixes the positions of its resolved values. EffectMenu sorts
// the menu by place, not by the order here.
std::vector<EffectDef> makeRegistry() {
    using G = EffectGroup;
    using F = EffectFrame;
    using K = ParamKind;
    // Shared by the spray and posterize entries.
    const EffectParam amount100{
        .key = "amount", .caption = "Значение", .min = 1, .max = 100, .def = 1, .control = "Value"};
    const EffectParam anyColour{
        .key = "colour", .caption = "Цвет", .min = kAnyColour, .max = 2147483647, .def = kSepia, .kind = K::Colour};
    // The three blinds differ only in name, title, width divisor and menu entry. When no amount is
    // given, ResolveArgs takes fromWidth rather than def.
    auto blinds = [](const char* name, const char* title, int (*fromWidth)(int), EffectMenuEntry entry) {
        return EffectDef{
            .name = name,
            .group = G::Effect,
            .title = title,
            .frame = F::OpaqueCopy,
            .params = {{.key = "amount", .caption = "Шаг", .min = 0, .max = 100000, .def = 0, .fromWidth = fromWidth}},
            .kernel = Kernel<ripple>,
            .fused = Fused<ripplePixels>,
            .menu = {entry},
        };
    };
    return {
        {
            .name = "spray",
            .group = G::Effect,
            .title = "Разбрызгивание",
            .frame = F::OpaqueCopy,
            .params = {amount100},
            .kernel = Kernel<[](Bitmap32& p, const AmountParams& v, Random& r) { Spray(p, v.amount, r); }>,
            .fused = Fused<[](const Bitmap32& s, Bitmap32& d, const AmountParams& v, Random& r, AlphaRule a) {
                Spray(s, d, v.amount, r, a);
            }>,
            .dialog = {"Разбрызгивание", "Настройка эффекта разбрызгивания", false, "TSprayWin"},
            .menu = {{.action = "actSpray",
                      .menu = "Обработка/Эффекты",
                      .caption = "Разбрызгивание",
                      .place = 100,
                      .asks = true}},
        },
        {
            .name = "textur",
            .group = G::Effect,
            .title = "Капли дождя",
            .frame = F::OpaqueCopy,
            .params =
                {{.key = "scale", .caption = "Увеличение", .min = 1, .max = 50, .def = 10, .control = "Scal"},
                 {.key = "turbulence", .caption = "Сила ветра", .min = 1, .max = 300, .def = 210, .control = "Freq"}},
            .kernel = Kernel<[](Bitmap32& p, const MarbleParams& v, Random&) {
                // Marble writes into a fresh bitmap, which then replaces the picture by move.
                Bitmap32 out;
                Marble(p, out, v.scale, v.turbulence);
                p = std::move(out);
            }>,
            .fused = Fused<[](const Bitmap32& s, Bitmap32& d, const MarbleParams& v, Random&, AlphaRule a) {
                Marble(s, d, v.scale, v.turbulence, a);
            }>,
            .dialog = {"Капли дождя", "Настройка эффекта", true, "TMarb"},
            .menu = {{.action = "actRaindrops",
                      .menu = "Обработка/Эффекты",
                      .caption = "Капли дождя",
                      .place = 150,
                      .lineBefore = true,
                      .asks = true}},
        },
        {
            .name = "invert",
            .group = G::Effect,
            .title = "Инвертировать цвета (негатив)",
            .frame = F::OpaqueCopy,
            .params = {},
            .kernel = Kernel<[](Bitmap32& p, const NoParams&, Random&) { Invert(p); }>,
            .fused = Fused<invertPixels>,
            .menu = {{.action = "actInvert",
                      .menu = "Обработка",
                      .caption = "Инвертировать цвета (негатив)",
                      .place = 330}},
        },
        {
            .name = "mosa",
            .group = G::Effect,
            .title = "Мозаика",
            .frame = F::OpaqueCopy,
            .params = {{.key = "size",
                        .caption = "Размер блока",
                        .min = 0,
                        .max = 10000,
                        .def = 0,
                        .fromWidth = widthOver<100>}},
            .kernel = Kernel<[](Bitmap32& p, const MosaicParams& v, Random&) { Mosaic(p, v.size); }>,
            .fused = Fused<[](const Bitmap32& s, Bitmap32& d, const MosaicParams& v, Random&, AlphaRule a) {
                Mosaic(s, d, v.size, a);
            }>,
            .menu = {{.action = "actMosaic", .menu = "Обработка/Эффекты", .caption = "Мозаика", .place = 130}},
        },
        {
            .name = "emboss",
            .group = G::Effect,
            .title = "Рельеф",
            .frame = F::OpaqueCopy,
            .params = {},
            .kernel = Kernel<[](Bitmap32& p, const NoParams&, Random&) { Emboss(p); }>,
            .fused =
                Fused<[](const Bitmap32& s, Bitmap32& d, const NoParams&, Random&, AlphaRule a) { Emboss(s, d, a); }>,
            .menu = {{.action = "actEmboss", .menu = "Обработка/Эффекты", .caption = "Рельеф", .place = 140}},
        },
        blinds("ripple_7", "Жалюзи широкие", widthOver<7>,
               {.action = "actBlindsWide", .menu = "Обработка/Эффекты/Жалюзи", .caption = "Широкие", .place = 160}),
        blinds("ripple_12", "Жалюзи средние", widthOver<12>,
               {.action = "actBlindsMedium", .menu = "Обработка/Эффекты/Жалюзи", .caption = "Средние", .place = 170}),
        blinds("ripple_24", "Жалюзи узкие", widthOver<24>,
               {.action = "actBlindsNarrow", .menu = "Обработка/Эффекты/Жалюзи", .caption = "Узкие", .place = 180}),
        {
            .name = "wave",
            .group = G::Effect,
            .title = "Волны",
            .frame = F::OpaqueCopy,
            .params = {{.key = "amount", .caption = "Амплитуда", .min = 1, .max = 100, .def = 1, .control = "Value"},
                       {.key = "interference",
                        .caption = "Интерференция",
                        .min = 1,
                        .max = 15,
                        .def = 1,
                        .control = "Interf"},
                       {.key = "style",
                        .caption = "Частота",
                        .min = 0,
                        .max = 2,
                        .def = 0,
                        .kind = K::Choice,
                        .items = {"Низкая", "Средняя", "Высокая"},
                        .control = "Nu",
                        .firstAtOpening = true}},
            .kernel =
                Kernel<[](Bitmap32& p, const WaveParams& v, Random&) { Wave(p, v.amount, v.interference, v.style); }>,
            .fused = Fused<[](const Bitmap32& s, Bitmap32& d, const WaveParams& v, Random&, AlphaRule a) {
                Wave(s, d, v.amount, v.interference, v.style, a);
            }>,
            .dialog = {"Эффект волны", "Настройка эффекта волны", true, "TWaves"},
            .menu =
                {{.action = "actWaves", .menu = "Обработка/Эффекты", .caption = "Волны", .place = 120, .asks = true}},
        },
        {
            .name = "post",
            .group = G::Effect,
            .title = "Постеризация",
            .frame = F::OpaqueCopy,
            .params = {amount100},
            .kernel = Kernel<[](Bitmap32& p, const AmountParams& v, Random&) {
                Bitmap32 out;
                Posterize(p, out, v.amount);
                p = std::move(out);
            }>,
            .fused = Fused<posterizePixels>,
            .dialog = {"Постеризация", "Настройка эффекта постеризации", false, "TPosta"},
            .menu = {{.action = "actPosterize",
                      .menu = "Обработка/Эффекты",
                      .caption = "Постеризация",
                      .place = 110,
                      .asks = true}},
        },
        {
            .name = "vignette",
            .group = G::Effect,
            .title = "Виньетка",
            .frame = F::OpaqueCopy,
            .params = {{.key = "strength", .caption = "Сила", .min = 0, .max = 100, .def = 60},
                       {.key = "size", .caption = "Размер", .min = 0, .max = 100, .def = 40}},
            .kernel = Kernel<[](Bitmap32& p, const VignetteParams& v, Random& r) {
                // Each pixel is read before it is written at the same position, so the fused form
                // also works with one bitmap as both source and destination.
                vignettePixels(p, p, v, r, AlphaRule::Kept());
            }>,
            .fused = Fused<vignettePixels>,
            .dialog = {"Виньетка", "Настройка виньетки", true},
            .menu = {{.action = "actVignette",
                      .menu = "Обработка/Эффекты",
                      .caption = "Виньетка",
                      .place = 145,
                      .asks = true}},
        },
        {
            .name = "shadow",
            .group = G::Effect,
            .title = "Тень",
            .frame = F::Direct,
            .params =
                {{.key = "offset", .caption = "Смещение", .min = 0, .max = 1000, .def = 0, .fromWidth = widthOver<60>},
                 {.key = "softness",
                  .caption = "Мягкость",
                  .min = 0,
                  .max = 1000,
                  .def = 0,
                  .fromWidth = widthOver<40>},
                 {.key = "density", .caption = "Плотность", .min = 0, .max = 100, .def = 60}},
            .kernel = Kernel<[](Bitmap32& p, const ShadowParams& v, Random& r) {
                // The output has the same size as the picture. The in-place path adds no margins,
                // so the shadow is cut at the picture's edges.
                Bitmap32 out = Bitmap32::Uninitialised(p.width(), p.height());
                shadowPixels(p, out, v, r, AlphaRule::Kept());
                p = std::move(out);
            }>,
            .fused = Fused<shadowPixels>,
            .dialog = {"Тень", "Настройка тени", true},
            .menu =
                {{.action = "actShadow", .menu = "Обработка/Эффекты", .caption = "Тень", .place = 147, .asks = true}},
            .margins = Margins<shadowMargins>,
        },

        {
            .name = "color",
            .group = G::Filter,
            .title = "Цветной шум",
            .frame = F::OpaqueCopy,
            .params = {{.key = "strength", .caption = "Сила", .min = 0, .max = 255, .def = 50}},
            .kernel = Kernel<[](Bitmap32& p, const NoiseParams& v, Random& r) { ColorNoise(p, v.strength, r); }>,
            .fused = Fused<colourNoisePixels>,
            .menu =
                {{.action = "actNoiseColour", .menu = "Обработка/Добавить шум", .caption = "Цветной", .place = 200}},
        },
        {
            .name = "mona",
            .group = G::Filter,
            .title = "Чёрный шум",
            .frame = F::OpaqueCopy,
            .params = {{.key = "strength", .caption = "Сила", .min = 0, .max = 255, .def = 60}},
            .kernel = Kernel<[](Bitmap32& p, const NoiseParams& v, Random& r) { MonoNoise(p, v.strength, r); }>,
            .fused = Fused<monoNoisePixels>,
            .menu = {{.action = "actNoiseMono", .menu = "Обработка/Добавить шум", .caption = "Чёрный", .place = 210}},
        },
        {
            .name = "mod",
            .group = G::Filter,
            .title = "Колоризация",
            .frame = F::OpaqueCopy,
            .params = {anyColour},
            .kernel = Kernel<[](Bitmap32& p, const ColourParams& v, Random&) { Colorize(p, v.colour); }>,
            .fused = Fused<[](const Bitmap32& s, Bitmap32& d, const ColourParams& v, Random&, AlphaRule a) {
                // Colorizing with no brightening. This entry has no menu entry.
                colorizeAndBrightenPixels(s, d, v.colour, 0, a);
            }>,
        },
        {
            .name = "colorize",
            .group = G::Filter,
            .title = "Оттенки одного цвета (колоризация)",
            .frame = F::OpaqueCopy,
            .params = {anyColour},
            .kernel = Kernel<[](Bitmap32& p, const ColourParams& v, Random&) { colorizeAndBrighten(p, v.colour, 70); }>,
            .fused = Fused<[](const Bitmap32& s, Bitmap32& d, const ColourParams& v, Random&, AlphaRule a) {
                // The same tint as the mod entry, brightened by 70.
                colorizeAndBrightenPixels(s, d, v.colour, 70, a);
            }>,
            .menu = {{.action = "actColorize",
                      .menu = "Обработка",
                      .caption = "Оттенки одного цвета (колоризация)",
                      .place = 310,
                      .asks = true}},
        },
        // The colorizing with the sepia tint, brightened more; the menu's entry
        // leaves the tint in the colour chooser of the one above.
        {
            .name = "sepia",
            .group = G::Filter,
            .title = "Сепия (старое фото)",
            .frame = F::OpaqueCopy,
            .params = {anyColour},
            .kernel =
                Kernel<[](Bitmap32& p, const ColourParams& v, Random&) { colorizeAndBrighten(p, v.colour, 150); }>,
            .fused = Fused<[](const Bitmap32& s, Bitmap32& d, const ColourParams& v, Random&, AlphaRule a) {
                // Brightened by 150. The menu entry fixes the colour to the sepia tint through
                // values.
                colorizeAndBrightenPixels(s, d, v.colour, 150, a);
            }>,
            .menu = {{.action = "actSepia",
                      .menu = "Обработка",
                      .caption = "Сепия (старое фото)",
                      .place = 320,
                      .values = {{"colour", kSepia}}}},
        },
        {
            .name = "mono",
            .group = G::Filter,
            .title = "Сделать монохромным",
            .frame = F::OpaqueCopy,
            .params = {},
            .kernel = Kernel<[](Bitmap32& p, const NoParams&, Random&) { GrayScale(p); }>,
            .fused = Fused<greyPixels>,
            .menu = {{.action = "actMonochrome",
                      .menu = "Обработка",
                      .caption = "Сделать монохромным",
                      .place = 300,
                      .lineBefore = true}},
        },
        {
            .name = "sharpen",
            .group = G::Filter,
            .title = "Резкость",
            .frame = F::OpaqueCopy,
            .params = {{.key = "amount", .caption = "Сила", .min = 2, .max = 5, .def = 2, .control = "Value"}},
            .kernel = Kernel<[](Bitmap32& p, const AmountParams& v, Random&) {
                Bitmap32 out;
                // The amount reaches SharpenBitmap as a float. The fused form does the same.
                SharpenBitmap(p, out, static_cast<float>(v.amount));
                p = std::move(out);
            }>,
            .fused = Fused<[](const Bitmap32& s, Bitmap32& d, const AmountParams& v, Random&, AlphaRule a) {
                SharpenBitmap(s, d, static_cast<float>(v.amount), a);
            }>,
            .dialog = {"Резкость", "Настройка резкости", false, "TEffect"},
            .menu = {{.action = "actQuickSharpen",
                      .menu = "Обработка/Настройка резкости",
                      .caption = "Быстрая резкость",
                      .place = 10,
                      .values = {{"amount", 5}}},
                     {.action = "actSharpen",
                      .menu = "Обработка/Настройка резкости",
                      .caption = "Резкость",
                      .place = 30,
                      .lineBefore = true,
                      .asks = true}},
        },
        {
            .name = "blur",
            .group = G::Filter,
            .title = "Размытие",
            .frame = F::OpaqueCopy,
            .params = {{.key = "amount", .caption = "Значение", .min = 1, .max = 100, .def = 1, .control = "Value"},
                       {.key = "defocus",
                        .caption = "Расфокусировка",
                        .min = 0,
                        .max = 1,
                        .def = 0,
                        .kind = K::Switch,
                        .control = "Ras"}},
            .kernel = Kernel<[](Bitmap32& p, const BlurParams& v, Random&) {
                // The in-place form mirrors blurPixels, but every pass overwrites p itself, so no
                // second buffer is needed.
                if (v.defocus) {
                    SplitBlur(p, v.amount);
                    return;
                }
                // Each pass its share of the progress.
                const int passes = v.amount + 1;
                for (int i = 0; i < passes; ++i) {
                    ProgressScope pass(static_cast<double>(i) / passes, static_cast<double>(i + 1) / passes);
                    SplitBlur(p, 3);
                }
            }>,
            .fused = Fused<blurPixels>,
            .dialog = {"Размытие", "Настройка размытия", false, "TDeFoc"},
            .menu = {{.action = "actQuickBlur",
                      .menu = "Обработка/Настройка резкости",
                      .caption = "Быстрое размытие",
                      .place = 20,
                      .values = {{"amount", 2}, {"defocus", 1}}},
                     {.action = "actBlur",
                      .menu = "Обработка/Настройка резкости",
                      .caption = "Размытие",
                      .place = 40,
                      .asks = true}},
        },
        {
            .name = "brighten",
            .group = G::Filter,
            .title = "Яркость",
            .frame = F::Direct,
            .params = {{.key = "amount", .caption = "Яркость", .min = -200, .max = 200, .def = 0}},
            .kernel = Kernel<[](Bitmap32& p, const AmountParams& v, Random&) { Brighten(p, v.amount); }>,
            .fused = Fused<brightenPixels>,
        },
        {
            .name = "contrast",
            .group = G::Filter,
            .title = "Контраст",
            .frame = F::Direct,
            .params = {{.key = "amount", .caption = "Контраст", .min = -200, .max = 200, .def = 0}},
            .kernel = Kernel<[](Bitmap32& p, const AmountParams& v, Random&) { StretchContrast(p, v.amount); }>,
            .fused = Fused<contrastPixels>,
        },
    };
}

}  // namespace

// Replaces the value of a key that is already present, or else appends it, so a key is stored only
// once. Returns the object so that calls can be chained.
EffectArgs& EffectArgs::set(std::string_view key, int value) {
    for (auto& kv : values_)
        if (kv.first == key) {
            kv.second = value;
            return *this;
        }
    values_.emplace_back(std::string(key), value);
    return *this;
}

// Empty when the key was never set.
std::optional<int> EffectArgs::get(std::string_view key) const {
    for (const auto& kv : values_)
        if (kv.first == key) return kv.second;
    return std::nullopt;
}

const std::vector<EffectDef>& EffectRegistry() {
    // A function-local static, built on the first call. Initialisation of a function-local static
    // is thread-safe in C++11 and later. The vector is never changed afterwards, so pointers into
    // it remain valid.
    static const std::vector<EffectDef> registry = makeRegistry();
    return registry;
}

// An exact, case-sensitive match in registry order. Returns null when no entry matches.
const EffectDef* FindEffect(std::string_view name) {
    for (const auto& e : EffectRegistry())
        if (name == e.name) return &e;
    return nullptr;
}

UnknownEffect::UnknownEffect(std::string_view name)
    : std::invalid_argument("no effect or filter is named \"" + std::string(name) + "\"") {}

// The throwing counterpart of FindEffect, whose message carries the name.
const EffectDef& EffectNamed(std::string_view name) {
    if (const EffectDef* e = FindEffect(name)) return *e;
    throw UnknownEffect(name);
}

// One item per menu entry, so an effect with two entries, such as sharpen or blur, appears twice.
std::vector<EffectMenuItem> EffectMenu() {
    std::vector<EffectMenuItem> items;
    for (const auto& e : EffectRegistry())
        for (const auto& entry : e.menu) items.push_back({&e, &entry});
    // A stable sort, so entries with the same place keep their registry order. Sharpen and blur
    // interleave by place: 10, 20, 30, 40.
    std::stable_sort(items.begin(), items.end(),
                     [](const EffectMenuItem& a, const EffectMenuItem& b) { return a.entry->place < b.entry->place; });
    return items;
}

// Names of the given group, in registry order.
std::vector<std::string> EffectNames(EffectGroup group) {
    std::vector<std::string> names;
    for (const auto& e : EffectRegistry())
        if (e.group == group) names.emplace_back(e.name);
    return names;
}

std::vector<int> ResolveArgs(const EffectDef& effect, const EffectArgs& args, int width) {
    // A key the effect lacks is a caller's mistake worth naming (a mistyped option).
    for (const auto& [key, value] : args.values()) {
        bool known = false;
        for (const auto& p : effect.params) known = known || key == p.key;
        if (!known) throw std::invalid_argument(std::string(effect.name) + " has no parameter " + key);
    }
    std::vector<int> values;
    for (const auto& p : effect.params) {
        // A given value is used as it is, with no clamping to the parameter's min or max here.
        if (auto v = args.get(p.key)) values.push_back(*v);
        else values.push_back(p.fromWidth ? p.fromWidth(width) : p.def);
    }
    return values;
}

// Resolves the arguments against the picture's width and runs the in-place kernel. This path
// applies no margins and no alpha rule.
void RunKernel(const EffectDef& effect, Bitmap32& picture, const EffectArgs& args, Random& random) {
    const std::vector<int> values = ResolveArgs(effect, args, picture.width());
    effect.kernel(picture, values, random);
}

EffectMargins MarginsOf(const EffectDef& effect, const EffectArgs& args, int width) {
    // An effect without a margins function gets value-initialised margins.
    if (!effect.margins) return {};
    return effect.margins(ResolveArgs(effect, args, width));
}

// Converts margins in pixels into the placement's units. For example, a 200-unit placement of a
// 100-pixel bitmap gives sx = 2, so a left margin of 5 moves the left edge by 10.
FloatRect GrownPlacement(const FloatRect& p, int bitmapWidth, int bitmapHeight, const EffectMargins& m) {
    // A bitmap with no width or height would divide by zero, so the placement is returned
    // unchanged.
    if (bitmapWidth <= 0 || bitmapHeight <= 0) return p;
    const double sx = (static_cast<double>(p.right) - p.left) / bitmapWidth;
    const double sy = (static_cast<double>(p.bottom) - p.top) / bitmapHeight;
    return FloatRect{static_cast<float>(p.left - m.left * sx), static_cast<float>(p.top - m.top * sy),
                     static_cast<float>(p.right + m.right * sx), static_cast<float>(p.bottom + m.bottom * sy)};
}

Bitmap32 ApplyEffect(const Bitmap32& source, bool keepAlpha, const EffectDef& effect, const EffectArgs& args,
                     Random& random) {
    // A layer keeps its mask; the direct frame keeps alpha as the kernel did,
    // which leaves it; the canvas comes out opaque.
    const AlphaRule rule = keepAlpha || effect.frame == EffectFrame::Direct ? AlphaRule::Kept() : AlphaRule::Opaque();
    const std::vector<int> values = ResolveArgs(effect, args, source.width());
    // Margins apply only to a non-empty source. Otherwise the output has the source's size.
    if (effect.margins && !source.empty()) {
        // The picture inside a transparent one grown by the margins.
        const EffectMargins m = effect.margins(values);
        // The grown bitmap's size is the source plus the margins on each side.
        Bitmap32 grown(source.width() + m.left + m.right, source.height() + m.top + m.bottom);
        grown.copyAttributesFrom(source);
        // Each source row lands m.top rows down and m.left pixels in.
        for (int y = 0; y < source.height(); ++y)
            std::copy_n(source.scanLine(y), source.width(), grown.scanLine(y + m.top) + m.left);
        // The output is left uninitialised, so every fused form is relied on to write each pixel
        // of dst.
        Bitmap32 out = Bitmap32::Uninitialised(grown.width(), grown.height());
        out.copyAttributesFrom(source);
        effect.fused(grown, out, values, random, rule);
        return out;
    }
    Bitmap32 out = Bitmap32::Uninitialised(source.width(), source.height());
    out.copyAttributesFrom(source);
    // Values were resolved against the source's width, so any width-derived defaults follow the
    // picture, not the output.
    effect.fused(source, out, values, random, rule);
    return out;
}

}  // namespace viramo
