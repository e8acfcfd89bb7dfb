/*
 * Keeps a fixed table of nine effect entries and runs them by index. Each entry pairs a preview
 * file name, a title, a registry effect name and two sets of argument values. Every function first
 * checks the index against the table and does nothing for an unknown one. Otherwise it sends a
 * copy of the picture through ApplyEffect and puts the result in place of the target. The previews
 * first shrink the picture to an opaque thumbnail 100 pixels wide, then apply each entry with its
 * preview values.
 */
#include "core/fx/Catalogue.h"

#include <algorithm>
#include <string>

#include "core/gfx/Resample.h"
#include "core/util/Numbers.h"

namespace viramo {

const std::vector<CatalogueEntry>& CatalogueEntries() {
    // Built once on the first call; its order is the index order every function below uses, and
    // only the wave's amount differs between preview (7) and applied (27).
    static const std::vector<CatalogueEntry> entries = {
        {"Blur.bmp", "Размытие", "blur", {{"amount", 1}, {"defocus", 1}}, {{"amount", 1}, {"defocus", 1}}},
        {"Color Noise.bmp", "Цветной шум", "color", {{"strength", 70}}, {{"strength", 70}}},
        {"Contrast.bmp", "Контраст", "contrast", {{"amount", 90}}, {{"amount", 90}}},
        {"GrayScale.bmp", "Оттенки серого", "mono", {}, {}},
        {"Invert.bmp", "Негатив", "invert", {}, {}},
        {"Mono Noise.bmp", "Чёрный шум", "mona", {{"strength", 70}}, {{"strength", 70}}},
        {"Mosaic.bmp", "Мозаика", "mosa", {{"size", 5}}, {{"size", 5}}},
        {"Spray.bmp", "Разбрызгивание", "spray", {{"amount", 7}}, {{"amount", 7}}},
        {"Wave.bmp", "Волна", "wave", {{"amount", 7}, {"interference", 20}, {"style", 1}},
         {{"amount", 27}, {"interference", 20}, {"style", 1}}},
    };
    return entries;
}

namespace {

// The entry through the effect's frame, on a copy; keepAlpha as for ApplyEffect.
Bitmap32 applied(const Bitmap32& source, bool keepAlpha, int index, bool preview, Random& random) {
    // Callers check the index with known first; the cast assumes it is not negative.
    const CatalogueEntry& e = CatalogueEntries()[static_cast<size_t>(index)];
    return ApplyEffect(source, keepAlpha, EffectNamed(e.effect), preview ? e.preview : e.applied, random);
}

bool known(int index) { return index >= 0 && index < static_cast<int>(CatalogueEntries().size()); }

}  // namespace

void ApplyCatalogueOperation(Bitmap32& bmp, int index, bool preview, Random& random) {
    if (known(index)) bmp = applied(bmp, true, index, preview, random);
}

void ApplyCatalogueEntry(Bitmap32& target, bool layer, int index, Random& random) {
    if (!known(index)) return;
    // A layer keeps its mask; "Контраст" and "Негатив" keep the canvas's alpha too.
    const std::string effect = CatalogueEntries()[static_cast<size_t>(index)].effect;
    // Chosen by the registry name, not by index, so reordering the table keeps the rule.
    const bool direct = effect == "contrast" || effect == "invert";
    // On the canvas, every other entry passes keepAlpha false.
    target = applied(target, layer || direct, index, false, random);
}

std::vector<Bitmap32> CataloguePreviews(const Bitmap32& target, Random& random) {
    std::vector<Bitmap32> previews;
    if (target.empty()) return previews;
    // Keeps the aspect ratio: 400 x 300 gives 100 x 75, and a very wide picture whose height
    // rounds to 0 gets 1 row.
    const int h = std::max(1, RndI(100.0 * target.height() / target.width()));
    Bitmap32 thumb = Resampled(target, 100, h, StretchFilter::Linear);
    // The thumbnail is made opaque before the entries are applied with alpha kept, so every
    // preview stays opaque.
    thumb.setAllAlpha(255);
    for (int i = 0; i < static_cast<int>(CatalogueEntries().size()); ++i)
        previews.push_back(applied(thumb, true, i, true, random));
    return previews;
}

}  // namespace viramo
