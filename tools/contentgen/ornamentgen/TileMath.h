#pragma once
// Colour arithmetic and noise that repeats exactly over a tile, so every
// texture drawn from it joins itself without a seam in both directions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace ornament {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r = 0, g = 0, b = 0;
};
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Adds the same amount to every channel (light and shade that keep the hue).
inline Rgb lift(Rgb c, double d) { return {c.r + d, c.g + d, c.b + d}; }
inline Rgb hex(std::uint32_t v) {
    return {double((v >> 16) & 0xFF), double((v >> 8) & 0xFF), double(v & 0xFF)};
}

inline double smoothstep(double a, double b, double x) {
    const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}
inline double fract(double x) { return x - std::floor(x); }
inline int wrap(int i, int n) { return ((i % n) + n) % n; }

// A colour ramp through evenly spaced stops.
class Ramp {
public:
    Ramp(std::initializer_list<std::uint32_t> stops) {
        for (auto s : stops) stops_.push_back(hex(s));
    }
    Rgb operator()(double t) const {
        t = std::clamp(t, 0.0, 1.0) * double(stops_.size() - 1);
        const auto i = std::min(static_cast<std::size_t>(t), stops_.size() - 2);
        return mix(stops_[i], stops_[i + 1], t - double(i));
    }

private:
    std::vector<Rgb> stops_;
};

// Hash of a lattice point to [0, 1).
inline double hash01(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^
                      static_cast<std::uint32_t>(seed) * 0xCB1AB31Fu;
    // Full avalanche, so neighbouring inputs give unrelated values.
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return double(h & 0xFFFFFF) / double(0x1000000);
}

// Gradient noise on a lattice of px x py cells covering the unit square, in
// about [-0.7, 0.7]; u and v in [0, 1) and the result repeats with period 1.
inline double pnoise(double u, double v, int px, int py, int seed) {
    const double x = u * px, y = v * py;
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    auto grad = [&](int cx, int cy, double dx, double dy) {
        const double a = hash01(wrap(cx, px), wrap(cy, py), seed) * 2 * kPi;
        return std::cos(a) * dx + std::sin(a) * dy;
    };
    auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    const double n00 = grad(ix, iy, fx, fy), n10 = grad(ix + 1, iy, fx - 1, fy);
    const double n01 = grad(ix, iy + 1, fx, fy - 1), n11 = grad(ix + 1, iy + 1, fx - 1, fy - 1);
    const double sx = fade(fx), sy = fade(fy);
    return (n00 + (n10 - n00) * sx) * (1 - sy) + (n01 + (n11 - n01) * sx) * sy;
}

// Sum of octaves, each twice as fine and half as strong; about [-1, 1].
inline double pfbm(double u, double v, int px, int py, int seed, int octaves = 4, double gain = 0.5) {
    double sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * pnoise(u, v, px << i, py << i, seed + 17 * i);
        norm += amp;
        amp *= gain;
    }
    return sum / norm * 1.6;
}

// Cellular noise: one jittered point per cell of an n x m grid over the unit
// square. f1 and f2 are the nearest and second-nearest distances in cell
// units, id a random number of the nearest cell.
struct Cell {
    double f1, f2, id;
    double dx, dy;  // from the nearest point to (u, v), in cell units
};
inline Cell pcells(double u, double v, int n, int m, int seed, double jitter = 0.9) {
    const double x = u * n, y = v * m;
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    Cell c{1e9, 1e9, 0, 0, 0};
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) {
            const int cx = wrap(ix + i, n), cy = wrap(iy + j, m);
            const double px = ix + i + 0.5 + (hash01(cx, cy, seed) - 0.5) * jitter;
            const double py = iy + j + 0.5 + (hash01(cx, cy, seed + 1) - 0.5) * jitter;
            const double dx = x - px, dy = y - py;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < c.f1) {
                c.f2 = c.f1;
                c.f1 = d;
                c.id = hash01(cx, cy, seed + 2);
                c.dx = dx;
                c.dy = dy;
            } else if (d < c.f2) {
                c.f2 = d;
            }
        }
    return c;
}

}  // namespace ornament
