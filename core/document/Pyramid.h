#pragma once
// Reduced copies of a picture for the view: each level half the one before,
// so a frame at any zoom below 1 reads a picture at most twice the size shown.
#include <atomic>
#include <vector>

#include "core/gfx/Bitmap32.h"

namespace viramo {

// Half the size (rounded up), each pixel the rounded average of a 2 x 2 block
// per channel, an odd last column or row repeated: the same pixels as
// HalfSize, on whole pixels at a time. Attributes copied.
Bitmap32 HalveBox(const Bitmap32& src);

// HalveBox a band of rows at a time, for a thread that may be held only a
// moment at a time (the window's): each step halves rows until its time is
// up. The caller hands the same picture to every step (and starts again when
// the picture changed meanwhile).
class BandedHalving {
public:
    explicit BandedHalving(const Bitmap32& src);  // the half-size picture, its pixels not yet made
    // Halves more rows for at most about `nanoseconds`; true once all are made.
    bool Step(const Bitmap32& src, long long nanoseconds);
    bool done() const { return next_ >= out_.height(); }
    Bitmap32 Take() { return std::move(out_); }

private:
    Bitmap32 out_;
    int next_ = 0;
};

// levels[0] is half of src, levels[i + 1] half of levels[i], down to 1 x 1
// (all levels together hold a third of the picture's pixels), so any zoom
// finds the smallest halving still at least as large as it shows the
// picture; none for a picture of one pixel. Stops early, returning what it has,
// when cancel is set.
std::vector<Bitmap32> BuildPyramid(const Bitmap32& src, const std::atomic<bool>* cancel = nullptr);

}  // namespace viramo
