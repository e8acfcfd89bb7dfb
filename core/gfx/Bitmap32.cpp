/*
 * Manages a picture's pixel storage, where every sizing path ends in resize. resize checks the
 * size, frees the old pixels, checks the memory budget and only then allocates, zeroed or not.
 * Filling, alpha rewriting and comparison work directly on the flat buffer of width x height
 * pixels.
 */
#include "core/gfx/Bitmap32.h"

#include <algorithm>
#include <string>

#include "core/util/Errors.h"

namespace viramo {

Bitmap32::Bitmap32(int width, int height) { setSize(width, height); }

Bitmap32::Bitmap32(int width, int height, Color32 fill) {
    // Skips zeroing because clear overwrites every pixel right away.
    setSizeUninitialised(width, height);
    clear(fill);
}

Bitmap32 Bitmap32::Uninitialised(int width, int height) {
    Bitmap32 b;
    b.setSizeUninitialised(width, height);
    return b;
}

void Bitmap32::setSize(int width, int height) { resize(width, height, true); }

void Bitmap32::setSizeUninitialised(int width, int height) { resize(width, height, false); }

void Bitmap32::resize(int width, int height, bool zeroed) {
    if (width < 0 || height < 0)
        throw PictureError("", "negative picture size " + std::to_string(width) + "x" + std::to_string(height));
    // A zero side makes both sides zero, so 5 x 0 becomes an empty 0 x 0 picture.
    if (width == 0 || height == 0) width = height = 0;
    // The product is taken in 64 bits so that sizes such as 65536 x 65536 cannot overflow int
    // before the limit check.
    std::int64_t count = static_cast<std::int64_t>(width) * height;
    if (count > kMaxBitmapPixels)
        throw PictureError("", "picture of " + std::to_string(width) + "x" + std::to_string(height) +
                                   " pixels is too large", width, height, kMaxBitmapPixels);
    // The old pixels go first, so a picture of the same size may take their
    // memory again; a failed allocation leaves an empty picture.
    pixels_ = PixelBuffer();
    width_ = height_ = 0;
    // The budget is counted in bytes, four per pixel.
    if (!PixelBudgetAllows(static_cast<std::uint64_t>(count) * 4))
        throw PictureError("", "too large a picture: " + std::to_string(width) + " x " + std::to_string(height) +
                                   " pixels pass the memory budget for pictures",
                           width, height, static_cast<std::int64_t>(PixelBudget() / 4));
    pixels_ = PixelBuffer(static_cast<size_t>(count), zeroed);
    // The size is set only after allocation succeeds, so a throw leaves a consistent 0 x 0
    // picture.
    width_ = width;
    height_ = height;
}

void Bitmap32::clear(Color32 color) { std::fill(pixels_.begin(), pixels_.end(), color); }

void Bitmap32::setAllAlpha(std::uint8_t alpha) {
    const Color32 a = static_cast<Color32>(alpha) << 24;
    Color32* p = pixels_.data();
    const size_t n = pixels_.size();
    // Keeps the low 24 colour bits and puts alpha in the top byte.
    for (size_t i = 0; i < n; ++i) p[i] = (p[i] & 0x00FFFFFFu) | a;
}

bool Bitmap32::samePixels(const Bitmap32& other) const {
    // Pictures of different sizes are unequal even before their buffers are compared.
    return width_ == other.width_ && height_ == other.height_ && pixels_ == other.pixels_;
}

}  // namespace viramo
