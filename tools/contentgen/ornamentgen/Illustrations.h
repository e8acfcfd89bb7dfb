#pragma once
// The pictures of the perspective presets and the rounded-corner mask.
#include "core/gfx/Bitmap32.h"

namespace ornament {

// 240 x 240 on white: the motif warped into the quad of perspective preset
// 0..7 (corners as fractions of the picture's width and height), with a soft
// shadow. Throws std::invalid_argument for another preset number.
viramo::Bitmap32 DrawPresetIllustration(int preset, const viramo::Bitmap32& motif);

// Grey mask: a white rounded rectangle filling width x height on black, its
// corners of the given radius anti-aliased.
viramo::Bitmap32 DrawRoundedMask(int width, int height, double radius);

}  // namespace ornament
