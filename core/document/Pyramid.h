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

// levels[0] is half of src, levels[i + 1] half of levels[i], down to 1 x 1
// (all levels together hold a third of the picture's pixels), so any zoom
// finds the smallest halving still at least as large as it shows the
// picture; none for a picture of one pixel. Stops early, returning what it has,
// when cancel is set.
std::vector<Bitmap32> BuildPyramid(const Bitmap32& src, const std::atomic<bool>* cancel = nullptr);

}  // namespace viramo
