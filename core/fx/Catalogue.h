#pragma once
// The effect catalogue: nine ready-made effects in the order of their preview
// files' names. Each names an effect of the registry with fixed values; only
// the wave is applied stronger than its thumbnail shows it.
#include <vector>

#include "core/fx/Registry.h"

namespace viramo {

struct CatalogueEntry {
    const char* file;   // "Blur.bmp", ...
    const char* title;  // "Размытие", ...
    const char* effect; // a name of the registry
    EffectArgs preview; // the thumbnail's values
    EffectArgs applied; // the values applied to the picture
};
const std::vector<CatalogueEntry>& CatalogueEntries();

// Entry index on a picture through the effect's frame (ApplyEffect), its alpha
// kept; preview true gives the thumbnail's values. Other indices change nothing.
void ApplyCatalogueOperation(Bitmap32& bmp, int index, bool preview, Random& random);
// Entry index applied to the document's target as the catalogue's OK does: a
// layer keeps its alpha mask; on the canvas every entry but "Контраст" and
// "Негатив" (which work on the picture itself) works on an opaque copy and
// leaves the canvas opaque.
void ApplyCatalogueEntry(Bitmap32& target, bool layer, int index, Random& random);
// The nine previews of a picture: a thumbnail 100 pixels wide, each entry applied.
std::vector<Bitmap32> CataloguePreviews(const Bitmap32& target, Random& random);

}  // namespace viramo
