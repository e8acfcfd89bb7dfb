#pragma once
// The per-pixel effects as maps from source rows to result rows: one read of
// the source, one write of the result, alpha settled in the same pass, both
// cores on a large picture. src and dst have the same size; they may be the
// same bitmap (the effect then works in place). Only dst's pixels change.
#include <cstdint>

#include "core/fx/Random.h"
#include "core/gfx/Bitmap32.h"
#include "core/gfx/WideVectors.h"

namespace viramo {

// What becomes of alpha: result alpha = (source alpha & keep) | set.
struct AlphaRule {
    Color32 keep = 0xFF000000u;
    Color32 set = 0;
    static constexpr AlphaRule Kept() { return {0xFF000000u, 0}; }
    static constexpr AlphaRule Opaque() { return {0, 0xFF000000u}; }
};

// Red, green and blue each through its table.
void MapPixels(const Bitmap32& src, Bitmap32& dst, const std::uint8_t (&red)[256], const std::uint8_t (&green)[256],
               const std::uint8_t (&blue)[256], AlphaRule alpha);
// Each channel v -> clamp(v + (v x scale) div 255 + offset), its own scale and
// offset (red, green, blue): the brightness step, both colour balances.
void ScalePixels(const Bitmap32& src, Bitmap32& dst, const int (&scale)[3], const int (&offset)[3], AlphaRule alpha);
// Each channel v away from 127 by (amount x |127 - v|) div 255, clamped: the contrast step.
void ContrastPixels(const Bitmap32& src, Bitmap32& dst, int amount, AlphaRule alpha);
// The brightness step by brightness, then the contrast step by contrast, each
// clamped (the other way round without brightnessFirst).
void BrightnessContrastPixels(const Bitmap32& src, Bitmap32& dst, int brightness, int contrast, bool brightnessFirst,
                              AlphaRule alpha);
// Each channel (k x (R + G + B) + 382) div 765, k of red, green, blue the
// colour's, then brightened by amount as ScalePixels does.
void TintPixels(const Bitmap32& src, Bitmap32& dst, const int (&colour)[3], int amount, AlphaRule alpha);
// Posterizing: each channel v -> amount x rnd(v / amount) (halves to even), at
// most 255, by arithmetic where it reproduces table (posterizing's own) entry
// by entry. Returns false, changing nothing, where it does not (amount below 2
// or above 255); MapPixels with the table then serves.
bool PosterizePixels(const Bitmap32& src, Bitmap32& dst, int amount, const std::uint8_t (&table)[256], AlphaRule alpha);
// The colour of the table entry at R + G + B ($00RRGGBB entries).
void MapPixelsBySum(const Bitmap32& src, Bitmap32& dst, const std::uint32_t (&table)[766], AlphaRule alpha);
// Colours as they are.
void CopyPixels(const Bitmap32& src, Bitmap32& dst, AlphaRule alpha);
// Colours flipped.
void InvertPixels(const Bitmap32& src, Bitmap32& dst, AlphaRule alpha);
// The grey of rnd(0.299 R + 0.587 G + 0.114 B).
void GreyPixels(const Bitmap32& src, Bitmap32& dst, AlphaRule alpha);
// Each channel its own offset in lo .. hi, clamped; row y draws from Random(seed ^ k(y)).
void ColourNoisePixels(const Bitmap32& src, Bitmap32& dst, int lo, int hi, std::uint64_t seed, AlphaRule alpha);
// One offset per pixel for all three channels, clamped; the same generators.
void MonoNoisePixels(const Bitmap32& src, Bitmap32& dst, int lo, int hi, std::uint64_t seed, AlphaRule alpha);

// The generator of row y of a picture whose effect drew seed: rows are
// independent, so any split of the rows between the cores gives one result.
inline Random RowRandom(std::uint64_t seed, int y) {
    return Random(seed ^ (0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(y + 1)));
}
// The seed an effect draws once from the caller's generator.
inline std::uint64_t DrawSeed(Random& random) {
    return (static_cast<std::uint64_t>(random.next()) << 32) | random.next();
}

}  // namespace viramo
