/*
 * Builds two kinds of preview picture. DrawPresetIllustration places the motif on a white-bordered
 * print and warps it with the same PresetPerspective call the program uses. It then lays the
 * warped print over a graded light backdrop with a blurred offset shadow at 960 pixels and halves
 * the result. DrawRoundedMask computes each pixel's signed distance to a rounded rectangle and
 * turns it into anti-aliased grey coverage. The two functions share no state.
 */
#include "Illustrations.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "core/composition/PresetPerspective.h"
#include "core/gfx/Resample.h"

namespace ornament {

using viramo::Bitmap32;
using viramo::Color32;

Bitmap32 DrawPresetIllustration(int preset, const Bitmap32& motif) {
    if (preset < 0 || preset >= viramo::kPerspectivePresetCount)
        throw std::invalid_argument("no perspective preset " + std::to_string(preset));
    // The picture, a print with a white margin, is warped by the very
    // function "Применить эффект" uses on a layer, at twice the thumbnail's
    // size, laid on a light table with a soft shadow, then halved: what the
    // thumbnail shows is what the preset does.
    constexpr int kSize = 480, kBig = 2 * kSize;
    // kH is 645, so the picture inside the 22-pixel margin is 816 × 601.
    constexpr int kW = 860, kH = kW * 3 / 4, kMargin = 22;
    Bitmap32 print(kW, kH, 0xFFFFFFFFu);
    const Bitmap32 picture =
        viramo::Resampled(motif, kW - 2 * kMargin, kH - 2 * kMargin, viramo::StretchFilter::Linear);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            print.setPixel(x + kMargin, y + kMargin, picture.pixel(x, y) | 0xFF000000u);
    print.drawMode = viramo::DrawMode::Blend;
    // The warped print is read below at kW × kH positions, so this code relies on the warp keeping
    // the print's size.
    const Bitmap32 warped = viramo::PresetPerspective(print, preset, nullptr, true);

    // left = 50 and top = 157 center the 860 × 645 print on the 960 square.
    const int left = (kBig - kW) / 2, top = (kBig - kH) / 2;
    // The shadow: the warped print's coverage, blurred and moved down right.
    std::vector<float> shade(static_cast<size_t>(kBig) * kBig, 0.f), tmp(shade.size());
    // The shadow is shifted 10 right and 16 down. The largest index written is row 817 and column
    // 919, inside 960.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            shade[static_cast<size_t>(top + y + 16) * kBig + static_cast<size_t>(left + x + 10)] =
                viramo::AlphaOf(warped.pixel(x, y)) / 255.f;
    // Each pass is a 19-tap box blur, horizontal then vertical, with samples clamped at the
    // border. Three passes approach a Gaussian.
    constexpr int r = 9;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < kBig; ++y)
            for (int x = 0; x < kBig; ++x) {
                float sum = 0;
                for (int k = -r; k <= r; ++k)
                    sum += shade[static_cast<size_t>(y) * kBig + static_cast<size_t>(std::clamp(x + k, 0, kBig - 1))];
                tmp[static_cast<size_t>(y) * kBig + static_cast<size_t>(x)] = sum / (2 * r + 1);
            }
        for (int y = 0; y < kBig; ++y)
            for (int x = 0; x < kBig; ++x) {
                float sum = 0;
                for (int k = -r; k <= r; ++k)
                    sum += tmp[static_cast<size_t>(std::clamp(y + k, 0, kBig - 1)) * kBig + static_cast<size_t>(x)];
                shade[static_cast<size_t>(y) * kBig + static_cast<size_t>(x)] = sum / (2 * r + 1);
            }
    }
    Bitmap32 big(kBig, kBig);
    for (int y = 0; y < kBig; ++y)
        for (int x = 0; x < kBig; ++x) {
            // The backdrop runs vertically from (244, 241, 236) toward (228, 222, 213). Full shade
            // scales it by 0.6.
            const double t = double(y) / kBig,
                         s = 1.0 - 0.4 * shade[static_cast<size_t>(y) * kBig + static_cast<size_t>(x)];
            auto ch = [&](double a, double b) {
                return static_cast<std::uint32_t>(std::lround((a + (b - a) * t) * s));
            };
            big.setPixel(x, y, viramo::MakeColor32(ch(244, 228), ch(241, 222), ch(236, 213)));
        }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Color32 c = warped.pixel(x, y), under = big.pixel(left + x, top + y);
            // Straight-alpha composite of the warped print over the backdrop, with integer
            // division by 255.
            const std::uint32_t a = viramo::AlphaOf(c), ia = 255 - a;
            big.setPixel(left + x, top + y,
                         viramo::MakeColor32((viramo::RedOf(c) * a + viramo::RedOf(under) * ia) / 255,
                                             (viramo::GreenOf(c) * a + viramo::GreenOf(under) * ia) / 255,
                                             (viramo::BlueOf(c) * a + viramo::BlueOf(under) * ia) / 255));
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
            // d ≤ −0.5 gives white and d ≥ 0.5 gives black. At d = 0 the value is 128. For width
            // 100 and radius 10, pixel (0, 0) has d ≈ 3.43, so it is black.
            const auto v = static_cast<std::uint32_t>(std::lround(255 * std::clamp(0.5 - d, 0.0, 1.0)));
            row[x] = viramo::MakeColor32(v, v, v);
        }
    }
    return mask;
}

}  // namespace ornament
