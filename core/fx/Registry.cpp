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
constexpr int kAnyColour = -2147483647 - 1;

template <int N>
int widthOver(int width) {
    return RndI(static_cast<double>(width) / N);
}

void ripple(Bitmap32& p, const int* v, Random&) { Ripple(p, v[0]); }
void ripplePixels(const Bitmap32& s, Bitmap32& d, const int* v, Random&, AlphaRule a) { Ripple(s, d, v[0], a); }

void blurPixels(const Bitmap32& s, Bitmap32& d, const int* v, Random&, AlphaRule a) {
    if (v[1]) {
        SplitBlur(s, d, v[0], a);
        return;
    }
    // Each pass its share of the progress; the passes go back and forth
    // between dst and one more picture so that the last lands in dst.
    const int passes = v[0] + 1;
    Bitmap32 other;
    if (passes > 1) other.setSizeUninitialised(s.width(), s.height());
    const Bitmap32* from = &s;
    for (int i = 0; i < passes; ++i) {
        ProgressScope pass(static_cast<double>(i) / passes, static_cast<double>(i + 1) / passes);
        Bitmap32& to = (passes - 1 - i) % 2 == 0 ? d : other;
        SplitBlur(*from, to, 3, i == 0 ? a : AlphaRule::Kept());
        from = &to;
    }
}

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

void invertPixels(const Bitmap32& s, Bitmap32& d, const int*, Random&, AlphaRule a) { InvertPixels(s, d, a); }
void greyPixels(const Bitmap32& s, Bitmap32& d, const int*, Random&, AlphaRule a) { GreyPixels(s, d, a); }

void posterizePixels(const Bitmap32& s, Bitmap32& d, const int* v, Random&, AlphaRule a) {
    std::uint8_t t[256];
    PosterizeTable(v[0], t);
    if (!PosterizePixels(s, d, v[0], t, a)) sameTable(s, d, t, a);
}

void colourNoisePixels(const Bitmap32& s, Bitmap32& d, const int* v, Random& r, AlphaRule a) {
    const int amount = v[0];
    if (amount <= 0 || s.empty()) return CopyPixels(s, d, a);
    ColourNoisePixels(s, d, -(amount / 2), amount - 1 - amount / 2, DrawSeed(r), a);
}

void monoNoisePixels(const Bitmap32& s, Bitmap32& d, const int* v, Random& r, AlphaRule a) {
    const int amount = v[0];
    if (amount <= 0 || s.empty()) return CopyPixels(s, d, a);
    MonoNoisePixels(s, d, -(amount / 2), amount - 1 - amount / 2, DrawSeed(r), a);
}

void brightenPixels(const Bitmap32& s, Bitmap32& d, const int* v, Random&, AlphaRule a) {
    ScalePixels(s, d, {v[0], v[0], v[0]}, {0, 0, 0}, a);
}

void contrastPixels(const Bitmap32& s, Bitmap32& d, const int* v, Random&, AlphaRule a) { ContrastPixels(s, d, v[0], a); }

// Darkened edges. Each pixel's distance from the middle is measured on the
// ellipse through the corners: q = ((2x + 1 - w) / w)^2 / 2 + ((2y + 1 - h) / h)^2 / 2,
// 0 in the middle and just under 1 in the corners, kept in 16-bit fixed point.
// Inside q0 = (size / 100)^2 nothing changes; from there to the corners the
// darkening rises along a smooth step to strength percent. Integer arithmetic
// throughout, so the result is the same byte for byte on every machine.
void vignettePixels(const Bitmap32& src, Bitmap32& dst, const int* v, Random&, AlphaRule alpha) {
    if (src.empty()) return;
    const int w = src.width(), h = src.height();
    const std::int64_t strength = std::clamp(v[0], 0, 100), size = std::clamp(v[1], 0, 100);
    const std::int64_t q0 = size * size * 65536 / 10000;
    // The factor (of 65536) for q in steps of 16, so that the table stays small.
    std::vector<std::uint32_t> factor(4096);
    for (std::int64_t i = 0; i < 4096; ++i) {
        const std::int64_t q = i << 4;
        const std::int64_t t = q <= q0 ? 0 : (q - q0) * 65536 / (65536 - q0);
        const std::int64_t smooth = (t * t >> 16) * (3 * 65536 - 2 * t) >> 16;
        factor[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(65536 - (strength * smooth + 50) / 100);
    }
    // Each half of q from its own coordinate: below 32768 each, so the sum indexes the table.
    // (In two steps, each within 64 bits however wide the picture.)
    auto half = [](int i, int n) {
        const std::int64_t d = std::abs(2 * static_cast<std::int64_t>(i) + 1 - n);
        return static_cast<std::uint32_t>(d * 32768 / n * d / n);
    };
    std::vector<std::uint32_t> across(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) across[static_cast<std::size_t>(x)] = half(x, w);
    const Color32 keep = alpha.keep, set = alpha.set;
    ParallelRows(h, static_cast<long long>(w) * h * 4, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const std::uint32_t down = half(y, h);
            const Color32* s = src.scanLine(y);
            Color32* d = dst.scanLine(y);
            for (int x = 0; x < w; ++x) {
                const std::uint32_t f = factor[(across[static_cast<std::size_t>(x)] + down) >> 4];
                const Color32 c = s[x];
                const Color32 r = (((c >> 16) & 0xFF) * f + 32768) >> 16;
                const Color32 g = (((c >> 8) & 0xFF) * f + 32768) >> 16;
                const Color32 b = ((c & 0xFF) * f + 32768) >> 16;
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
EffectMargins shadowMargins(const int* v) {
    const int offset = std::max(0, v[0]), soft = std::max(0, v[1]);
    const int before = std::max(0, soft - offset), after = offset + soft;
    return {before, before, after, after};
}

// One box blur of radius r along rows (across) or columns of a byte plane.
void boxBlur(std::vector<std::uint8_t>& plane, int w, int h, int r, bool across) {
    if (r <= 0) return;
    const int lines = across ? h : w, length = across ? w : h;
    const std::ptrdiff_t step = across ? 1 : w;
    const std::uint32_t div = static_cast<std::uint32_t>(2 * r + 1);
    ParallelRows(lines, static_cast<long long>(w) * h, [&](int first, int last) {
        std::vector<std::uint8_t> line(static_cast<std::size_t>(length));
        for (int l = first; l < last; ++l) {
            std::uint8_t* p = plane.data() + (across ? static_cast<std::ptrdiff_t>(l) * w : l);
            for (int i = 0; i < length; ++i) line[static_cast<std::size_t>(i)] = p[i * step];
            auto at = [&](int i) -> std::uint32_t {
                return i < 0 || i >= length ? 0 : line[static_cast<std::size_t>(i)];
            };
            std::uint32_t sum = 0;
            for (int i = -r; i <= r; ++i) sum += at(i);
            for (int i = 0; i < length; ++i) {
                p[i * step] = static_cast<std::uint8_t>((sum + div / 2) / div);
                sum += at(i + r + 1);
                sum -= at(i - r);
            }
        }
    });
}

void shadowPixels(const Bitmap32& src, Bitmap32& dst, const int* v, Random&, AlphaRule) {
    if (src.empty()) return;
    const int w = src.width(), h = src.height();
    const int offset = std::max(0, v[0]), soft = std::max(0, v[1]), density = std::clamp(v[2], 0, 100);
    std::vector<std::uint8_t> shadow(static_cast<std::size_t>(w) * h, 0);
    for (int y = offset; y < h; ++y) {
        const Color32* s = src.scanLine(y - offset);
        std::uint8_t* d = shadow.data() + static_cast<std::ptrdiff_t>(y) * w;
        for (int x = offset; x < w; ++x) d[x] = static_cast<std::uint8_t>(s[x - offset] >> 24);
    }
    // Three boxes whose widths add up to about the softness.
    for (int pass = 0; pass < 3; ++pass) {
        const int r = (soft + 2 - pass) / 3 / 2;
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
                const std::uint32_t under = (sh[x] * static_cast<std::uint32_t>(density) + 50) / 100;
                // The picture over the black shadow: alpha adds up, colour comes from the picture alone.
                const std::uint32_t outA = a + (under * (255 - a) + 127) / 255;
                if (outA == 0) {
                    d[x] = 0;
                    continue;
                }
                const Color32 c = s[x];
                const std::uint32_t r = (((c >> 16) & 0xFF) * a + outA / 2) / outA;
                const std::uint32_t g = (((c >> 8) & 0xFF) * a + outA / 2) / outA;
                const std::uint32_t b = ((c & 0xFF) * a + outA / 2) / outA;
                d[x] = (outA << 24) | (r << 16) | (g << 8) | b;
            }
        }
    });
}

std::vector<EffectDef> makeRegistry() {
    using G = EffectGroup;
    using F = EffectFrame;
    using K = ParamKind;
    const EffectParam amount100{"amount", "Значение", 1, 100, 1, nullptr, K::Range, {}, "Value"};
    // A table: one row per line reads best.
    // clang-format off
    return {
        {"spray", G::Effect, "Разбрызгивание", F::OpaqueCopy, {amount100},
         [](Bitmap32& p, const int* v, Random& r) { Spray(p, v[0], r); },
         [](const Bitmap32& s, Bitmap32& d, const int* v, Random& r, AlphaRule a) { Spray(s, d, v[0], r, a); },
         {"Разбрызгивание", "Настройка эффекта разбрызгивания", false, "TSprayWin"},
         {{"actSpray", "Обработка/Эффекты", "Разбрызгивание", 100, false, true}}},
        {"textur", G::Effect, "Капли дождя", F::OpaqueCopy,
         {{"scale", "Увеличение", 1, 50, 10, nullptr, K::Range, {}, "Scal"},
          {"turbulence", "Сила ветра", 1, 300, 210, nullptr, K::Range, {}, "Freq"}},
         [](Bitmap32& p, const int* v, Random&) {
             Bitmap32 out;
             Marble(p, out, v[0], v[1]);
             p = std::move(out);
         },
         [](const Bitmap32& s, Bitmap32& d, const int* v, Random&, AlphaRule a) { Marble(s, d, v[0], v[1], a); },
         {"Капли дождя", "Настройка эффекта", true, "TMarb"},
         {{"actRaindrops", "Обработка/Эффекты", "Капли дождя", 150, true, true}}},
        {"invert", G::Effect, "Инвертировать цвета (негатив)", F::OpaqueCopy, {},
         [](Bitmap32& p, const int*, Random&) { Invert(p); }, invertPixels, {},
         {{"actInvert", "Обработка", "Инвертировать цвета (негатив)", 330}}},
        {"mosa", G::Effect, "Мозаика", F::OpaqueCopy, {{"size", "Размер блока", 0, 10000, 0, widthOver<100>}},
         [](Bitmap32& p, const int* v, Random&) { Mosaic(p, v[0]); },
         [](const Bitmap32& s, Bitmap32& d, const int* v, Random&, AlphaRule a) { Mosaic(s, d, v[0], a); }, {},
         {{"actMosaic", "Обработка/Эффекты", "Мозаика", 130}}},
        {"emboss", G::Effect, "Рельеф", F::OpaqueCopy, {}, [](Bitmap32& p, const int*, Random&) { Emboss(p); },
         [](const Bitmap32& s, Bitmap32& d, const int*, Random&, AlphaRule a) { Emboss(s, d, a); }, {},
         {{"actEmboss", "Обработка/Эффекты", "Рельеф", 140}}},
        {"ripple_7", G::Effect, "Жалюзи широкие", F::OpaqueCopy, {{"amount", "Шаг", 0, 100000, 0, widthOver<7>}}, ripple,
         ripplePixels, {}, {{"actBlindsWide", "Обработка/Эффекты/Жалюзи", "Широкие", 160}}},
        {"ripple_12", G::Effect, "Жалюзи средние", F::OpaqueCopy, {{"amount", "Шаг", 0, 100000, 0, widthOver<12>}},
         ripple, ripplePixels, {}, {{"actBlindsMedium", "Обработка/Эффекты/Жалюзи", "Средние", 170}}},
        {"ripple_24", G::Effect, "Жалюзи узкие", F::OpaqueCopy, {{"amount", "Шаг", 0, 100000, 0, widthOver<24>}},
         ripple, ripplePixels, {}, {{"actBlindsNarrow", "Обработка/Эффекты/Жалюзи", "Узкие", 180}}},
        {"wave", G::Effect, "Волны", F::OpaqueCopy,
         {{"amount", "Амплитуда", 1, 100, 1, nullptr, K::Range, {}, "Value"},
          {"interference", "Интерференция", 1, 15, 1, nullptr, K::Range, {}, "Interf"},
          {"style", "Частота", 0, 2, 0, nullptr, K::Choice, {"Низкая", "Средняя", "Высокая"}, "Nu", true}},
         [](Bitmap32& p, const int* v, Random&) { Wave(p, v[0], v[1], v[2]); },
         [](const Bitmap32& s, Bitmap32& d, const int* v, Random&, AlphaRule a) { Wave(s, d, v[0], v[1], v[2], a); },
         {"Эффект волны", "Настройка эффекта волны", true, "TWaves"},
         {{"actWaves", "Обработка/Эффекты", "Волны", 120, false, true}}},
        {"post", G::Effect, "Постеризация", F::OpaqueCopy, {amount100},
         [](Bitmap32& p, const int* v, Random&) {
             Bitmap32 out;
             Posterize(p, out, v[0]);
             p = std::move(out);
         },
         posterizePixels, {"Постеризация", "Настройка эффекта постеризации", false, "TPosta"},
         {{"actPosterize", "Обработка/Эффекты", "Постеризация", 110, false, true}}},
        {"vignette", G::Effect, "Виньетка", F::OpaqueCopy,
         {{"strength", "Сила", 0, 100, 60}, {"size", "Размер", 0, 100, 40}},
         [](Bitmap32& p, const int* v, Random& r) { vignettePixels(p, p, v, r, AlphaRule::Kept()); }, vignettePixels,
         {"Виньетка", "Настройка виньетки", true}, {{"actVignette", "Обработка/Эффекты", "Виньетка", 145, false, true}}},
        {"shadow", G::Effect, "Тень", F::Direct,
         {{"offset", "Смещение", 0, 1000, 0, widthOver<60>}, {"softness", "Мягкость", 0, 1000, 0, widthOver<40>},
          {"density", "Плотность", 0, 100, 60}},
         [](Bitmap32& p, const int* v, Random& r) {
             Bitmap32 out = Bitmap32::Uninitialised(p.width(), p.height());
             shadowPixels(p, out, v, r, AlphaRule::Kept());
             p = std::move(out);
         },
         shadowPixels, {"Тень", "Настройка тени", true}, {{"actShadow", "Обработка/Эффекты", "Тень", 147, false, true}},
         shadowMargins},

        {"color", G::Filter, "Цветной шум", F::OpaqueCopy, {{"strength", "Сила", 0, 255, 50}},
         [](Bitmap32& p, const int* v, Random& r) { ColorNoise(p, v[0], r); }, colourNoisePixels, {},
         {{"actNoiseColour", "Обработка/Добавить шум", "Цветной", 200}}},
        {"mona", G::Filter, "Чёрный шум", F::OpaqueCopy, {{"strength", "Сила", 0, 255, 60}},
         [](Bitmap32& p, const int* v, Random& r) { MonoNoise(p, v[0], r); }, monoNoisePixels, {},
         {{"actNoiseMono", "Обработка/Добавить шум", "Чёрный", 210}}},
        {"mod", G::Filter, "Колоризация", F::OpaqueCopy, {{"colour", "Цвет", kAnyColour, 2147483647, kSepia, nullptr, K::Colour}},
         [](Bitmap32& p, const int* v, Random&) { Colorize(p, v[0]); },
         [](const Bitmap32& s, Bitmap32& d, const int* v, Random&, AlphaRule a) {
             colorizeAndBrightenPixels(s, d, v[0], 0, a);
         }},
        {"colorize", G::Filter, "Оттенки одного цвета (колоризация)", F::OpaqueCopy,
         {{"colour", "Цвет", kAnyColour, 2147483647, kSepia, nullptr, K::Colour}},
         [](Bitmap32& p, const int* v, Random&) { colorizeAndBrighten(p, v[0], 70); },
         [](const Bitmap32& s, Bitmap32& d, const int* v, Random&, AlphaRule a) {
             colorizeAndBrightenPixels(s, d, v[0], 70, a);
         },
         {}, {{"actColorize", "Обработка", "Оттенки одного цвета (колоризация)", 310, false, true}}},
        // The colorizing with the sepia tint, brightened more; the menu's entry
        // leaves the tint in the colour chooser of the one above.
        {"sepia", G::Filter, "Сепия (старое фото)", F::OpaqueCopy,
         {{"colour", "Цвет", kAnyColour, 2147483647, kSepia, nullptr, K::Colour}},
         [](Bitmap32& p, const int* v, Random&) { colorizeAndBrighten(p, v[0], 150); },
         [](const Bitmap32& s, Bitmap32& d, const int* v, Random&, AlphaRule a) {
             colorizeAndBrightenPixels(s, d, v[0], 150, a);
         },
         {}, {{"actSepia", "Обработка", "Сепия (старое фото)", 320, false, false, {{"colour", kSepia}}}}},
        {"mono", G::Filter, "Сделать монохромным", F::OpaqueCopy, {},
         [](Bitmap32& p, const int*, Random&) { GrayScale(p); }, greyPixels, {},
         {{"actMonochrome", "Обработка", "Сделать монохромным", 300, true}}},
        {"sharpen", G::Filter, "Резкость", F::OpaqueCopy, {{"amount", "Сила", 2, 5, 2, nullptr, K::Range, {}, "Value"}},
         [](Bitmap32& p, const int* v, Random&) {
             Bitmap32 out;
             SharpenBitmap(p, out, static_cast<float>(v[0]));
             p = std::move(out);
         },
         [](const Bitmap32& s, Bitmap32& d, const int* v, Random&, AlphaRule a) {
             SharpenBitmap(s, d, static_cast<float>(v[0]), a);
         },
         {"Резкость", "Настройка резкости", false, "TEffect"},
         {{"actQuickSharpen", "Обработка/Настройка резкости", "Быстрая резкость", 10, false, false, {{"amount", 5}}},
          {"actSharpen", "Обработка/Настройка резкости", "Резкость", 30, true, true}}},
        {"blur", G::Filter, "Размытие", F::OpaqueCopy,
         {{"amount", "Значение", 1, 100, 1, nullptr, K::Range, {}, "Value"},
          {"defocus", "Расфокусировка", 0, 1, 0, nullptr, K::Switch, {}, "Ras"}},
         [](Bitmap32& p, const int* v, Random&) {
             if (v[1]) {
                 SplitBlur(p, v[0]);
                 return;
             }
             // Each pass its share of the progress.
             const int passes = v[0] + 1;
             for (int i = 0; i < passes; ++i) {
                 ProgressScope pass(static_cast<double>(i) / passes, static_cast<double>(i + 1) / passes);
                 SplitBlur(p, 3);
             }
         },
         blurPixels, {"Размытие", "Настройка размытия", false, "TDeFoc"},
         {{"actQuickBlur", "Обработка/Настройка резкости", "Быстрое размытие", 20, false, false,
           {{"amount", 2}, {"defocus", 1}}},
          {"actBlur", "Обработка/Настройка резкости", "Размытие", 40, false, true}}},
        {"brighten", G::Filter, "Яркость", F::Direct, {{"amount", "Яркость", -200, 200, 0}},
         [](Bitmap32& p, const int* v, Random&) { Brighten(p, v[0]); }, brightenPixels},
        {"contrast", G::Filter, "Контраст", F::Direct, {{"amount", "Контраст", -200, 200, 0}},
         [](Bitmap32& p, const int* v, Random&) { StretchContrast(p, v[0]); }, contrastPixels},
    };
    // clang-format on
}

}  // namespace

EffectArgs& EffectArgs::set(std::string_view key, int value) {
    for (auto& kv : values_)
        if (kv.first == key) {
            kv.second = value;
            return *this;
        }
    values_.emplace_back(std::string(key), value);
    return *this;
}

std::optional<int> EffectArgs::get(std::string_view key) const {
    for (const auto& kv : values_)
        if (kv.first == key) return kv.second;
    return std::nullopt;
}

const std::vector<EffectDef>& EffectRegistry() {
    static const std::vector<EffectDef> registry = makeRegistry();
    return registry;
}

const EffectDef* FindEffect(std::string_view name) {
    for (const auto& e : EffectRegistry())
        if (name == e.name) return &e;
    return nullptr;
}

UnknownEffect::UnknownEffect(std::string_view name)
    : std::invalid_argument("no effect or filter is named \"" + std::string(name) + "\"") {}

const EffectDef& EffectNamed(std::string_view name) {
    if (const EffectDef* e = FindEffect(name)) return *e;
    throw UnknownEffect(name);
}

std::vector<EffectMenuItem> EffectMenu() {
    std::vector<EffectMenuItem> items;
    for (const auto& e : EffectRegistry())
        for (const auto& entry : e.menu) items.push_back({&e, &entry});
    std::stable_sort(items.begin(), items.end(),
                     [](const EffectMenuItem& a, const EffectMenuItem& b) { return a.entry->place < b.entry->place; });
    return items;
}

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
        if (auto v = args.get(p.key)) values.push_back(*v);
        else values.push_back(p.fromWidth ? p.fromWidth(width) : p.def);
    }
    return values;
}

void RunKernel(const EffectDef& effect, Bitmap32& picture, const EffectArgs& args, Random& random) {
    const std::vector<int> values = ResolveArgs(effect, args, picture.width());
    effect.kernel(picture, values.data(), random);
}

EffectMargins MarginsOf(const EffectDef& effect, const EffectArgs& args, int width) {
    if (!effect.margins) return {};
    return effect.margins(ResolveArgs(effect, args, width).data());
}

FloatRect GrownPlacement(const FloatRect& p, int bitmapWidth, int bitmapHeight, const EffectMargins& m) {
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
    if (effect.margins && !source.empty()) {
        // The picture inside a transparent one grown by the margins.
        const EffectMargins m = effect.margins(values.data());
        Bitmap32 grown(source.width() + m.left + m.right, source.height() + m.top + m.bottom);
        grown.copyAttributesFrom(source);
        for (int y = 0; y < source.height(); ++y)
            std::copy_n(source.scanLine(y), source.width(), grown.scanLine(y + m.top) + m.left);
        Bitmap32 out = Bitmap32::Uninitialised(grown.width(), grown.height());
        out.copyAttributesFrom(source);
        effect.fused(grown, out, values.data(), random, rule);
        return out;
    }
    Bitmap32 out = Bitmap32::Uninitialised(source.width(), source.height());
    out.copyAttributesFrom(source);
    effect.fused(source, out, values.data(), random, rule);
    return out;
}

}  // namespace viramo
