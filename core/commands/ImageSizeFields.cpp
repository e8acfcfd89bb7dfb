/*
 * Keeps the image-size dialog's linked fields in step. Width and height are clamped to 1..10000,
 * and a size estimate in kilobytes at 4 bytes per pixel is clamped to 1..32000. With keep set,
 * editing width or height derives the other from the ratio FormActivate captured. Editing the
 * kilobytes scales both sides from the canvas.
 */
#include "core/commands/ImageSizeFields.h"

#include <algorithm>
#include <cmath>

#include "core/util/Numbers.h"

namespace viramo {

void ImageSizeFields::refreshSize() {
    // 1000 x 1000 pixels give 3906.25, shown as 3906.
    kilobytes_ = std::clamp(RndI(static_cast<double>(width_) * height_ * 4 / 1024), 1, 32000);
}

void ImageSizeFields::FormActivate(int w, int h) {
    canvasWidth_ = w;
    canvasHeight_ = h;
    width_ = std::clamp(w, 1, 10000);
    height_ = std::clamp(h, 1, 10000);
    // A non-positive size leaves the previous ratio in place.
    if (w > 0 && h > 0) ratio_ = static_cast<double>(w) / h;
    refreshSize();
}

void ImageSizeFields::Edit1Change(int width, bool keep) {
    width_ = std::clamp(width, 1, 10000);
    if (ratio_ != 0 && keep) height_ = std::clamp(RndI(width_ / ratio_), 1, 10000);
    refreshSize();
}

void ImageSizeFields::Edit2Change(int height, bool keep) {
    height_ = std::clamp(height, 1, 10000);
    if (ratio_ != 0 && keep) width_ = std::clamp(RndI(height_ * ratio_), 1, 10000);
    refreshSize();
}

void ImageSizeFields::Edit3Change(int kilobytes) {
    kilobytes_ = std::clamp(kilobytes, 1, 32000);
    if (canvasWidth_ <= 0 || canvasHeight_ <= 0) return;
    // The sides shrink by the square root of the size ratio. A 1000 x 1000 canvas asked for 977 KB
    // gives f of about 2.0, so width and height become 500.
    const double f = std::sqrt((static_cast<double>(canvasWidth_) * canvasHeight_ * 4 / 1024) / kilobytes_);
    width_ = std::clamp(RndI(canvasWidth_ / f), 1, 10000);
    height_ = std::clamp(RndI(canvasHeight_ / f), 1, 10000);
}

}  // namespace viramo
