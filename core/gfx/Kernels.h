#pragma once
// Reconstruction kernels shared by stretched drawing and transformations.
#include <cmath>
#include <cstdint>

#include "core/gfx/Color.h"

namespace viramo {

// Tent: bilinear interpolation, radius 1.
inline float LinearKernel(float x) {
    x = std::fabs(x);
    return x < 1.f ? 1.f - x : 0.f;
}

// Interpolating cubic spline (Catmull-Rom), radius 2: passes through the
// samples, so an unscaled drawing copies its source, and stays sharper than
// the tent when enlarging.
inline float SplineKernel(float x) {
    x = std::fabs(x);
    if (x < 1.f) return 1.5f * x * x * x - 2.5f * x * x + 1.f;
    if (x < 2.f) return -0.5f * x * x * x + 2.5f * x * x - 4.f * x + 2.f;
    return 0.f;
}

// Stretched pictures are interpolated premultiplied: each colour channel
// weighted by its pixel's alpha, so a fully transparent pixel lends its
// colour to none of its neighbours. An opaque pixel's channel is its byte,
// exactly, so opaque pictures come out as they did straight.
inline float Premultiplied(std::uint32_t channel, std::uint32_t alpha) {
    return alpha == 255 ? static_cast<float>(channel) : static_cast<float>(channel * alpha) / 255.f;
}

// A sum of the kernel as a byte: v + 0.5, 0 at or below 0, 255 at or above
// 255, else truncated.
inline std::uint32_t KernelByte(float v) {
    v += 0.5f;
    if (v <= 0.f) return 0;
    if (v >= 255.f) return 255;
    return static_cast<std::uint32_t>(v);
}

// The pixel of the kernel's premultiplied sums (blue, green, red, alpha, as
// the bytes lie): where the alpha rounds to opaque the sums are the colour
// itself, as straight interpolation gives it; elsewhere the colour is divided
// by the alpha; nothing left of the alpha is transparent black.
inline Color32 PixelFromPremultiplied(float b, float g, float r, float a) {
    if (a >= 254.5f) return KernelByte(b) | KernelByte(g) << 8 | KernelByte(r) << 16 | 0xFF000000u;
    if (a < 0.5f) return 0;
    return KernelByte(b * 255.f / a) | KernelByte(g * 255.f / a) << 8 | KernelByte(r * 255.f / a) << 16 |
           KernelByte(a) << 24;
}

// The average of four pixels, colours weighted by alpha, rounded as the
// straight average (sum + 2) / 4 is, which it equals where all four are
// opaque; four fully transparent pixels keep the straight average of their
// colours. Halving a picture uses it wherever a block is not all opaque.
inline Color32 AverageOfFourPremultiplied(Color32 p, Color32 q, Color32 r, Color32 s) {
    const Color32 px[4] = {p, q, r, s};
    std::uint32_t alpha = 0;
    for (Color32 c : px) alpha += c >> 24;
    Color32 out = ((alpha + 2) / 4) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        std::uint32_t sum = 0;
        if (alpha == 0) {
            for (Color32 c : px) sum += (c >> shift) & 0xFF;
            out |= ((sum + 2) / 4) << shift;
        } else {
            for (Color32 c : px) sum += ((c >> shift) & 0xFF) * (c >> 24);
            out |= ((sum + alpha / 2) / alpha) << shift;
        }
    }
    return out;
}

}  // namespace viramo
