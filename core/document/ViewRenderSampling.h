#pragma once
// The view's resampling of a picture to the size it is shown at, one part at
// a time: only the visible part of a reduced picture is ever made.
#include <cstddef>

#include "core/gfx/Bitmap32.h"

namespace viramo {

// Pixels region (of the width x height picture shown) of src stretched to
// width x height, into out (region's rows, stride pixels apart), opaque, all four channels: the
// pixels of Resampled(src, width, height, filter) there, to the bit: nearest
// takes the pixel under each centre, linear and spline repeat the stretched
// drawing's float arithmetic (kernels widened when shrinking).
void SampleShown(const Bitmap32& src, StretchFilter filter, int width, int height, const Rect& region, Color32* out,
                 std::ptrdiff_t stride);

// CombineLine's result (copy when opaque, else BlendLine with master), each
// channel worked on a 16-bit lane: the same arithmetic fits in 16 bits, and
// twice the lanes make it about twice as fast.
void CombineShown(const Color32* src, Color32* dst, int count, DrawMode mode, std::uint8_t master);

}  // namespace viramo
