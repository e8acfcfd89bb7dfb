#pragma once
// A repeating drawing surface for the frame ornaments. Shapes are given by
// their signed distance (negative inside) in tile pixels; whatever crosses an
// edge of the tile lands on the opposite side, so the finished tile joins
// itself without a seam. Each shape paints a colour and raises the surface to
// a height; finish() lights the heights from the top left (slopes, gloss and
// the shadows raised parts cast) and averages the samples down to the tile.
#include <functional>
#include <vector>

#include "Tiles.h"

namespace ornament {

struct P {
    double x = 0, y = 0;
};
inline P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
inline P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
inline P operator*(P a, double k) { return {a.x * k, a.y * k}; }
inline double dot(P a, P b) { return a.x * b.x + a.y * b.y; }
inline double len(P a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline P polar(double r, double a) { return {r * std::cos(a), r * std::sin(a)}; }
using Path = std::vector<P>;

// Rotation by a (radians, clockwise on the screen), uniform scale and shift.
struct Xf {
    double a = 0, s = 1;
    P t{};
    bool flip = false;  // mirror across the local x axis first
    P operator()(P p) const {
        if (flip) p.y = -p.y;
        const double c = std::cos(a), n = std::sin(a);
        return P{t.x + s * (c * p.x - n * p.y), t.y + s * (n * p.x + c * p.y)};
    }
    Path operator()(const Path& path) const {
        Path out;
        out.reserve(path.size());
        for (const P& p : path) out.push_back((*this)(p));
        return out;
    }
};

struct Paint {
    Rgb c;
    double gloss = 0.15;  // strength of the highlight
    double metal = 0;     // 1: the highlight takes the colour, shade deepens warm
    const Image* tex = nullptr;  // if set, its colour (at surface resolution) times c / 255
    // Optional colour by position (tile pixels) and depth inside the shape (pixels).
    std::function<Rgb(P, double)> fn;
};

// The surface a shape leaves: base + top, reached bevel pixels in from the
// edge along a quarter circle (bevel 0: a sharp step). With add the shape's
// height is added to what lies beneath (a negative top carves a groove).
struct Lift {
    double top = 0, bevel = 0;
    bool add = false;
    double base = 0;
};

class Plate {
public:
    Plate(int size, int supersample);
    int size() const { return n_; }
    int samples() const { return N_; }

    void ground(const Paint& p);
    template <class Sdf>
    void draw(double x0, double y0, double x1, double y1, Sdf sdf, const Paint& p, const Lift& l);

    void disc(P c, double r, const Paint& p, const Lift& l);
    void ring(P c, double r, double half, const Paint& p, const Lift& l);
    void poly(const Path& pts, const Paint& p, const Lift& l);
    // A stroke along the points whose radius runs from r0 to r1.
    void line(const Path& pts, double r0, double r1, const Paint& p, const Lift& l);
    // A rectangle of half sizes (hx, hy) about c turned by a.
    void box(P c, double hx, double hy, double a, const Paint& p, const Lift& l);

    // Light, shade and average down. shadow scales the cast shadows.
    Image finish(double shadow = 1.0, double ambient = 0.32) const;

private:
    void apply(const Paint& p, const Lift& l);
    int n_, ss_, N_;
    std::vector<Rgb> col_;
    std::vector<double> h_, gloss_, metal_;
    std::vector<float> dist_;
};

template <class Sdf>
void Plate::draw(double x0, double y0, double x1, double y1, Sdf sdf, const Paint& p, const Lift& l) {
    std::fill(dist_.begin(), dist_.end(), 1e9f);
    const int ix0 = int(std::floor((x0 - 1) * ss_)), ix1 = int(std::ceil((x1 + 1) * ss_));
    const int iy0 = int(std::floor((y0 - 1) * ss_)), iy1 = int(std::ceil((y1 + 1) * ss_));
    for (int iy = iy0; iy <= iy1; ++iy)
        for (int ix = ix0; ix <= ix1; ++ix) {
            const P q{(ix + 0.5) / ss_, (iy + 0.5) / ss_};
            float& d = dist_[std::size_t(wrap(iy, N_)) * std::size_t(N_) + std::size_t(wrap(ix, N_))];
            d = std::min(d, float(sdf(q)));
        }
    apply(p, l);
}

// Outlines.
Path Bezier(P a, P b, P c, P d, int steps = 40);
// A curl: from start along the direction dir for length, then a spiral
// turning by turns (sign: which way) shrinking from radius r to r * inner.
Path Curl(P start, double dir, double length, double r, double turns, double inner = 0.25);
// A leaf from (0, 0) to (length, 0), width at its widest, its midrib bent by bend.
Path Leaf(double length, double width, double bend = 0, double fat = 0.8);
Path Heart(double size);
Path Star(int points, double outer, double inner, double turn = -kPi / 2);
Path Polar(const std::function<double(double)>& radius, int steps = 120);

}  // namespace ornament
