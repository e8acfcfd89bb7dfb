#pragma once
// The pictures of the perspective presets and the rounded-corner mask.
#include "core/gfx/Bitmap32.h"

namespace ornament {

// 240 x 240 on white: the motif, as a 4 : 3 picture, warped exactly as
// perspective preset 0..7 warps the canvas (white where the picture no longer
// reaches), its edges marked by a faint line. Throws std::invalid_argument for
// another preset number.
viramo::Bitmap32 DrawPresetIllustration(int preset, const viramo::Bitmap32& motif);

// Grey mask: a white rounded rectangle filling width x height on black, its
// corners of the given radius anti-aliased.
viramo::Bitmap32 DrawRoundedMask(int width, int height, double radius);

}  // namespace ornament
