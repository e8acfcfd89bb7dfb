#include "Illustrations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "core/gfx/Resample.h"
#include "core/gfx/Transform.h"

namespace ornament {

using viramo::Bitmap32;
using viramo::Color32;
using viramo::FloatPoint;

namespace {

// Corners (top-left, top-right, bottom-right, bottom-left) of each preset as
// fractions of the picture's width and height.
constexpr std::array<std::array<double, 8>, 8> kPresets = {{
    {0.15, 0, 0.85, 0, 1, 1, 0, 1},
    {0, 0, 1, 0, 0.85, 1, 0.15, 1},
    {0, 0, 1, 0.15, 1, 1, 0, 0.85},
    {0, 0, 0.88, 0.15, 0.88, 0.85, 0, 1},
    {0.06, 0.15, 0.94, 0, 0.94, 0.85, 0.06, 1},
    {0.2, 0.15, 0.8, 0, 1, 1, 0, 0.85},
    {0.12, 0.15, 1, 0, 1, 1, 0.12, 0.85},
    {0, 0, 1, 0.1, 0.7, 1, 0.15, 0.75},
}};

// Three running-box passes along rows and columns: close to a Gaussian.
void blur(std::vector<double>& a, int w, int h, int radius) {
    std::vector<double> tmp(a.size());
    auto pass = [&](int n, int count, auto index) {
        for (int line = 0; line < count; ++line) {
            double sum = 0;
            for (int i = -radius; i <= radius; ++i) sum += a[index(line, std::clamp(i, 0, n - 1))];
            for (int i = 0; i < n; ++i) {
                tmp[index(line, i)] = sum / (2 * radius + 1);
                sum += a[index(line, std::min(i + radius + 1, n - 1))] - a[index(line, std::max(i - radius, 0))];
            }
        }
        a.swap(tmp);
    };
    for (int k = 0; k < 3; ++k) {
        pass(w, h, [&](int y, int x) { return std::size_t(y) * std::size_t(w) + std::size_t(x); });
        pass(h, w, [&](int x, int y) { return std::size_t(y) * std::size_t(w) + std::size_t(x); });
    }
}

// Signed distance from p to the convex quad q (negative inside), for anti-aliased
// edges; the quads of the presets are convex and run clockwise on the screen.
double quadDistance(const std::array<FloatPoint, 4>& q, double x, double y) {
    double inside = -1e9, outside = 1e9;
    bool in = true;
    for (int i = 0; i < 4; ++i) {
        const FloatPoint a = q[std::size_t(i)], b = q[std::size_t((i + 1) % 4)];
        const double ex = b.x - a.x, ey = b.y - a.y, len = std::hypot(ex, ey);
        const double side = ((x - a.x) * ey - (y - a.y) * ex) / len;  // > 0 outside for a clockwise quad
        inside = std::max(inside, side);
        if (side > 0) in = false;
        const double t = std::clamp(((x - a.x) * ex + (y - a.y) * ey) / (len * len), 0.0, 1.0);
        outside = std::min(outside, std::hypot(x - a.x - t * ex, y - a.y - t * ey));
    }
    return in ? inside : outside;
}

}  // namespace

Bitmap32 DrawPresetIllustration(int preset, const Bitmap32& motif) {
    if (preset < 0 || preset >= int(kPresets.size()))
        throw std::invalid_argument("no perspective preset " + std::to_string(preset));
    // Drawn four times larger and halved twice, so the slanted edges come out smooth.
    constexpr int kSize = 240, kScale = 4, kBig = kSize * kScale;
    constexpr double kW = 200, kH = 150, kLeft = 18, kTop = 42;  // the picture's box, leaving room for the shadow
    const auto& f = kPresets[std::size_t(preset)];
    std::array<FloatPoint, 4> quad;
    for (std::size_t i = 0; i < 4; ++i)
        quad[i] = FloatPoint{(kLeft + f[2 * i] * kW) * kScale, (kTop + f[2 * i + 1] * kH) * kScale};

    // Soft shadow falling to the lower right.
    std::vector<double> shade(std::size_t(kBig) * kBig);
    const double dx = 5 * kScale, dy = 6 * kScale;
    for (int y = 0; y < kBig; ++y)
        for (int x = 0; x < kBig; ++x)
            shade[std::size_t(y) * kBig + std::size_t(x)] =
                std::clamp(0.5 - quadDistance(quad, x + 0.5 - dx, y + 0.5 - dy), 0.0, 1.0);
    blur(shade, kBig, kBig, 3 * kScale);

    Bitmap32 big(kBig, kBig);
    for (int y = 0; y < kBig; ++y) {
        Color32* row = big.scanLine(y);
        for (int x = 0; x < kBig; ++x) {
            const double dark = shade[std::size_t(y) * kBig + std::size_t(x)];
            const auto v = static_cast<std::uint32_t>(std::lround(255 - 110 * dark));
            row[x] = viramo::MakeColor32(v, v, v);
        }
    }

    Bitmap32 src = motif;
    src.filter = viramo::StretchFilter::Linear;
    src.drawMode = viramo::DrawMode::Opaque;
    src.setAllAlpha(255);
    viramo::ProjectiveTransformation t;
    t.srcRect = viramo::FloatRect{0, 0, float(src.width()), float(src.height())};
    t.corners = quad;
    viramo::Transform(big, src, t);

    // A fine dark rim keeps the picture's outline crisp against the white page.
    for (int y = 0; y < kBig; ++y) {
        Color32* row = big.scanLine(y);
        for (int x = 0; x < kBig; ++x) {
            const double d = quadDistance(quad, x + 0.5, y + 0.5);
            if (d > 0 || d < -1.6 * kScale) continue;
            const double k = 0.35 * (1 + d / (1.6 * kScale));
            const Color32 c = row[x];
            auto ch = [&](int shift) {
                return static_cast<std::uint32_t>(std::lround(((c >> shift) & 0xFF) * (1 - k) + 40 * k));
            };
            row[x] = viramo::MakeColor32(ch(16), ch(8), ch(0));
        }
    }
    return viramo::HalfSize(viramo::HalfSize(big));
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
