#pragma once
// Stretched drawing: a source rectangle drawn into a destination rectangle with
// the source's stretch filter, draw mode and master alpha, clipped.
#include <cstdint>

#include "core/gfx/Bitmap32.h"

namespace viramo {

// Draws srcRect of src into the floating destination rectangle dstRect of dst.
// A destination pixel is drawn when its centre lies inside dstRect and inside
// clip (and dst). Linear and spline filters widen their kernel when shrinking,
// so a reduced picture is averaged rather than sampled. Sources are clamped at
// the edges of srcRect. A placement narrower (or shorter) than one pixel
// takes one source sample under the covered pixel in that direction, so the
// work is bounded by the destination and the source, never by their ratio.
// Rectangles with infinite or undefined corners draw nothing.
void StretchDraw(Bitmap32& dst, const FloatRect& dstRect, const Rect& clip, const Bitmap32& src, const Rect& srcRect);
// The same with the filter and draw mode given rather than the source's own.
void StretchDraw(Bitmap32& dst, const FloatRect& dstRect, const Rect& clip, const Bitmap32& src, const Rect& srcRect,
                 DrawMode mode, StretchFilter filter);
// Whole source into an integer rectangle, clipped to dst.
void StretchDraw(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src);

// A copy of src resampled to width x height with the given filter (opaque copy:
// all four channels resampled, attributes kept). The linear and spline
// filters weight colours by alpha (see Premultiplied in Kernels.h), so a
// picture's fully transparent pixels lend their colour to no edge; an opaque
// picture comes out as straight interpolation makes it.
Bitmap32 Resampled(const Bitmap32& src, int width, int height, StretchFilter filter);

// Source taps walked by the linear and spline filters since the program
// started (building the weights and both passes); tests read it to check that
// the work of a drawing stays bounded.
std::uint64_t ResampleTaps();

// Half the size (rounded up), each pixel the average of a 2 x 2 block, all
// four channels, colours weighted by alpha where the block is not all opaque;
// edge pixels of odd sizes are repeated.
Bitmap32 HalfSize(const Bitmap32& src);

}  // namespace viramo
