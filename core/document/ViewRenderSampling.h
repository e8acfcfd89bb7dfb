#pragma once
// The view's resampling of a picture to the size it is shown at, one part at
// a time: only the visible part of a reduced picture is ever made.
#include <cstddef>
#include <vector>

#include "core/gfx/Bitmap32.h"

namespace viramo {

// Pixels region (of the width x height picture shown) of src stretched to
// width x height, into out (region's rows, stride pixels apart), opaque, all four channels: the
// pixels of Resampled(src, width, height, filter) there, to the bit: nearest
// takes the pixel under each centre, linear and spline repeat the stretched
// drawing's float arithmetic (kernels widened when shrinking; colours
// weighted by alpha where what is read is not all opaque).
void SampleShown(const Bitmap32& src, StretchFilter filter, int width, int height, const Rect& region, Color32* out,
                 std::ptrdiff_t stride);

// The same, prepared once and then made a run of rows at a time, so the rows
// can be made where they are drawn (runs apart may go to different threads).
class ShownSampler {
public:
    ShownSampler(const Bitmap32& src, StretchFilter filter, int width, int height, const Rect& region);
    // Rows first..last - 1 of region (0 is region.top) into out, row first at out.
    void rows(int first, int last, Color32* out, std::ptrdiff_t stride) const;
    // A rough count of the operations for rowCount rows, for sharing work out.
    long long work(int rowCount) const;

    // Every destination index d0..d1-1 reads taps source pixels from
    // first[i], weighted by exact[i * taps + k] as the stretched drawing
    // weights them; taps beyond the edges fold onto them.
    struct Taps {
        int taps = 1;
        std::vector<int> first;
        std::vector<float> exact;
    };

private:
    const Bitmap32* src_;
    bool nearest_;
    Rect region_;
    std::vector<int> xs_, ys_;  // nearest: the source column and row of each pixel
    Taps tx_, ty_;
    int colFirst_ = 0, len_ = 0;  // source columns read, as bytes
    bool opaque_ = true;          // every pixel read is opaque: straight sums, else premultiplied
};

// CombineLine's result (copy when opaque, else BlendLine with master), each
// channel worked on a 16-bit lane: the same arithmetic fits in 16 bits, and
// twice the lanes make it about twice as fast.
void CombineShown(const Color32* src, Color32* dst, int count, DrawMode mode, std::uint8_t master);

}  // namespace viramo
