#pragma once
// The tone and tint maps written out for the 256-bit vector units. The
// compiler's own vectorising of these loops keeps two to three times the
// instructions (a table of factors read per byte, the clamp done by hand);
// here the factors stay in registers and the clamp is the units' saturating
// pack. Each row function maps whole groups of eight pixels from s to d and
// returns how many it did; the caller finishes the rest with its plain loop.
// They do nothing (and return 0) where Available() is false.
#include <cstddef>

#include "core/gfx/Color.h"

namespace viramo::vec {

// Whether this processor has the units (checked once).
bool Available();

// One step of the tone arithmetic on each byte of a pixel (blue, green, red,
// then alpha, as they lie in memory).
struct ByteStep {
    // v -> v + (v x factor) div 255 + offset, or, with contrast, v away from
    // 127 by (factor x |127 - v|) div 255; factor in -255 .. 255, offset in
    // -255 .. 255; the alpha byte's factor is 0.
    int factor[4] = {0, 0, 0, 0};
    int offset[4] = {0, 0, 0, 0};
    bool contrast = false;
};

// One or two steps, each result clamped to 0 .. 255 before the next.
std::size_t StepRow(const Color32* s, Color32* d, std::size_t n, const ByteStep& first, const ByteStep* second);

// Posterizing: each colour byte v -> (q + up) x amount, at most 255, q = (v x
// reciprocal) >> 16 and up 1 where the remainder passes half of amount, or is
// half and q odd (2 <= amount <= 255, reciprocal = 65536 / amount + 1); alpha
// (source & keep) | set, keep and set only in the alpha byte.
std::size_t PosterizeRow(const Color32* s, Color32* d, std::size_t n, int amount, int reciprocal, Color32 keep,
                         Color32 set);

// The tint: each channel c = floor(sum x slope[c] + 0.5) in single precision
// with one rounding (sum = R + G + B; slope of red, green, blue), then
// c + (c x brighten) div 255 (|brighten| <= 255), clamped; alpha
// (source & keep) | set, keep and set only in the alpha byte.
std::size_t TintRow(const Color32* s, Color32* d, std::size_t n, const float (&slope)[3], int brighten, Color32 keep,
                    Color32 set);

}  // namespace viramo::vec
