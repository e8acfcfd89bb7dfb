#include "Illustrations.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/composition/PresetPerspective.h"
#include "core/gfx/Resample.h"

namespace ornament {

using viramo::Bitmap32;
using viramo::Color32;

Bitmap32 DrawPresetIllustration(int preset, const Bitmap32& motif) {
    if (preset < 0 || preset >= viramo::kPerspectivePresetCount)
        throw std::invalid_argument("no perspective preset " + std::to_string(preset));
    // The picture is warped by the very function "Применить эффект" uses on
    // the canvas, at twice the thumbnail's size, then halved: what the
    // thumbnail shows is what the preset does.
    constexpr int kSize = 240, kBig = 2 * kSize;
    constexpr int kW = kBig, kH = kBig * 3 / 4;
    Bitmap32 picture = viramo::Resampled(motif, kW, kH, viramo::StretchFilter::Linear);
    picture.drawMode = viramo::DrawMode::Opaque;
    picture.setAllAlpha(255);
    const Bitmap32 warped = viramo::PresetPerspective(picture, preset, nullptr, false);

    Bitmap32 big(kBig, kBig, 0xFFFFFFFFu);
    const int top = (kBig - kH) / 2;
    for (int y = 0; y < kH; ++y) {
        const Color32* from = warped.scanLine(y);
        Color32* to = big.scanLine(top + y);
        for (int x = 0; x < kW; ++x) to[x] = from[x] | 0xFF000000u;
    }
    // A faint line where the picture's own edges stay, so the white the
    // preset leaves reads as part of the picture.
    const Color32 edge = viramo::MakeColor32(206, 206, 206);
    for (int x = 0; x < kW; ++x)
        for (int t : {0, 1}) {
            big.scanLine(top + t)[x] = edge;
            big.scanLine(top + kH - 1 - t)[x] = edge;
        }
    for (int y = top; y < top + kH; ++y)
        for (int t : {0, 1}) {
            big.scanLine(y)[t] = edge;
            big.scanLine(y)[kW - 1 - t] = edge;
        }
    return viramo::HalfSize(big);
}

Bitmap32 DrawRoundedMask(int width, int height, double radius) {
    Bitmap32 mask(width, height);
    for (int y = 0; y < height; ++y) {
        Color32* row = mask.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Distance outside the rectangle shrunk by the radius, less the radius.
            const double qx = std::max(std::abs(x + 0.5 - width / 2.0) - (width / 2.0 - radius), 0.0);
            const double qy = std::max(std::abs(y + 0.5 - height / 2.0) - (height / 2.0 - radius), 0.0);
            const double d = std::hypot(qx, qy) - radius;
            const auto v = static_cast<std::uint32_t>(std::lround(255 * std::clamp(0.5 - d, 0.0, 1.0)));
            row[x] = viramo::MakeColor32(v, v, v);
        }
    }
    return mask;
}

}  // namespace ornament
