#include "core/fx/Catalogue.h"

#include <algorithm>
#include <string>

#include "core/gfx/Resample.h"
#include "core/util/Numbers.h"

namespace viramo {

const std::vector<CatalogueEntry>& CatalogueEntries() {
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

void ApplyCatalogueOperation(Bitmap32& bmp, int index, bool preview, Random& random) {
    if (index < 0 || index >= static_cast<int>(CatalogueEntries().size())) return;
    const CatalogueEntry& e = CatalogueEntries()[static_cast<size_t>(index)];
    RunKernel(*FindEffect(e.effect), bmp, preview ? e.preview : e.applied, random);
}

void ApplyCatalogueEntry(Bitmap32& target, bool layer, int index, Random& random) {
    if (index < 0 || index >= static_cast<int>(CatalogueEntries().size())) return;
    const std::string effect = CatalogueEntries()[static_cast<size_t>(index)].effect;
    const bool direct = effect == "contrast" || effect == "invert";
    if (layer || direct) {
        // The kernels leave alpha as it was: a layer's mask survives every entry.
        ApplyCatalogueOperation(target, index, false, random);
        return;
    }
    target.setAllAlpha(255);
    ApplyCatalogueOperation(target, index, false, random);
}

std::vector<Bitmap32> CataloguePreviews(const Bitmap32& target, Random& random) {
    std::vector<Bitmap32> previews;
    if (target.empty()) return previews;
    const int h = std::max(1, RndI(100.0 * target.height() / target.width()));
    const Bitmap32 thumb = Resampled(target, 100, h, StretchFilter::Linear);
    for (int i = 0; i < static_cast<int>(CatalogueEntries().size()); ++i) {
        Bitmap32 p = thumb;
        p.setAllAlpha(255);
        ApplyCatalogueOperation(p, i, true, random);
        previews.push_back(std::move(p));
    }
    return previews;
}

}  // namespace viramo
