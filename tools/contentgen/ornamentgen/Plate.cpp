/*
 * Implements the Plate by filling a per-sample signed-distance buffer for each shape, wrapped
 * across the tile's edges, and then blending that shape into the surface with apply(). apply()
 * turns each distance into coverage and mixes colour, height, gloss and metal in proportion, so a
 * later shape covers an earlier one. finish() reads only those four buffers, so every shape must
 * be drawn before it. The free functions build outline Paths in tile pixels for poly() and line().
 */
#include "Plate.h"

namespace ornament {

namespace {

// Keeps the smallest squared distance to any edge and takes the root once at the end. The sign
// flips for each edge that straddles p's row with p on the matching side (an even-odd test), so
// inside points come out negative.
double sdPolygon(const Path& v, P p) {
    double d = dot(p - v[0], p - v[0]), s = 1;
    const std::size_t n = v.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const P e = v[j] - v[i], w = p - v[i];
        const double ee = dot(e, e);
        // A zero-length edge measures to its vertex and never divides by zero.
        const P b = ee > 0 ? w - e * std::clamp(dot(w, e) / ee, 0.0, 1.0) : w;
        d = std::min(d, dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

void bounds(const Path& pts, double m, double& x0, double& y0, double& x1, double& y1) {
    x0 = y0 = 1e9;
    x1 = y1 = -1e9;
    for (const P& p : pts) {
        x0 = std::min(x0, p.x - m);
        y0 = std::min(y0, p.y - m);
        x1 = std::max(x1, p.x + m);
        y1 = std::max(y1, p.y + m);
    }
}

// Running box along rows then columns, wrapping at the edges.
std::vector<double> boxBlur(const std::vector<double>& a, int n, int r) {
    // A radius below 1 returns the input as it is: with supersample 1, finish() passes ss_/2 = 0,
    // so its slopes use the unblurred height.
    if (r < 1) return a;
    std::vector<double> b(a.size()), c(a.size());
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            double s = 0;
            // Dividing by 2r+1 keeps a flat height flat. The row pass and then the column pass
            // together average a (2r+1) x (2r+1) square.
            for (int d = -r; d <= r; ++d) s += a[std::size_t(y * n + wrap(x + d, n))];
            b[std::size_t(y * n + x)] = s / (2 * r + 1);
        }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            double s = 0;
            for (int d = -r; d <= r; ++d) s += b[std::size_t(wrap(y + d, n) * n + x)];
            c[std::size_t(y * n + x)] = s / (2 * r + 1);
        }
    return c;
}

}  // namespace

// With size 64 and supersample 4 there are 256 x 256 samples. dist_ starts far outside, so nothing
// counts as covered until a shape writes to it.
Plate::Plate(int size, int supersample)
    : n_(size),
      ss_(supersample),
      N_(size * supersample),
      col_(std::size_t(N_) * std::size_t(N_)),
      h_(col_.size(), 0),
      gloss_(col_.size(), 0),
      metal_(col_.size(), 0),
      dist_(col_.size(), 1e9f) {}

void Plate::ground(const Paint& p) {
    // Sets every sample 1000 pixels inside, which gives full coverage and saturates any bevel.
    // Lift{} then sets the height to 0 everywhere.
    std::fill(dist_.begin(), dist_.end(), -1e3f);
    apply(p, Lift{});
}

void Plate::apply(const Paint& p, const Lift& l) {
    for (int iy = 0; iy < N_; ++iy)
        for (int ix = 0; ix < N_; ++ix) {
            const std::size_t i = std::size_t(iy) * std::size_t(N_) + std::size_t(ix);
            const double d = dist_[i];
            // Coverage falls from 1 to 0 across one sample width, centred on the edge. With ss_ =
            // 4, d = -0.125 gives 1, d = 0 gives 0.5 and d = 0.125 gives 0.
            const double cov = std::clamp(0.5 - d * ss_, 0.0, 1.0);
            if (cov <= 0) continue;
            const double inside = -d;
            const P q{(ix + 0.5) / ss_, (iy + 0.5) / ss_};
            Rgb c = p.c;
            if (p.fn) c = p.fn(q, inside);
            if (p.tex) {
                // Sample indices are scaled to the texture's size, so the texture spans the tile
                // whatever its resolution. It is multiplied by c / 255 as a tint.
                const Rgb& t = p.tex->at(ix * p.tex->w / N_, iy * p.tex->h / N_);
                c = Rgb{t.r * c.r / 255, t.g * c.g / 255, t.b * c.b / 255};
            }
            double prof = 1;
            if (l.bevel > 0) {
                const double t = std::clamp(inside / l.bevel, 0.0, 1.0);
                // The height rises along a quarter circle. For bevel 2 and inside 1, t = 0.5 and
                // prof = sqrt(0.75), about 0.87.
                prof = std::sqrt(1 - (1 - t) * (1 - t));
            }
            if (inside < 0) prof = 0;
            // With add, the target height is the existing height plus top; without it, base plus
            // top replaces what lies beneath. Either target is then blended by coverage, so edges
            // mix heights.
            const double hv = (l.add ? h_[i] : l.base) + l.top * prof;
            h_[i] += (hv - h_[i]) * cov;
            col_[i] = mix(col_[i], c, cov);
            gloss_[i] += (p.gloss - gloss_[i]) * cov;
            metal_[i] += (p.metal - metal_[i]) * cov;
        }
}

void Plate::disc(P c, double r, const Paint& p, const Lift& l) {
    draw(c.x - r, c.y - r, c.x + r, c.y + r, [&](P q) { return len(q - c) - r; }, p, l);
}

void Plate::ring(P c, double r, double half, const Paint& p, const Lift& l) {
    const double o = r + half;
    draw(c.x - o, c.y - o, c.x + o, c.y + o, [&](P q) { return std::abs(len(q - c) - r) - half; }, p, l);
}

void Plate::poly(const Path& pts, const Paint& p, const Lift& l) {
    double x0, y0, x1, y1;
    bounds(pts, 0, x0, y0, x1, y1);
    draw(x0, y0, x1, y1, [&](P q) { return sdPolygon(pts, q); }, p, l);
}

void Plate::line(const Path& pts, double r0, double r1, const Paint& p, const Lift& l) {
    std::vector<double> at(pts.size(), 0);
    for (std::size_t i = 1; i < pts.size(); ++i) at[i] = at[i - 1] + len(pts[i] - pts[i - 1]);
    // The arc lengths let the radius change with distance along the path rather than by point
    // index. For points 10 and then 20 pixels apart, the middle point has s = 1/3.
    const double total = std::max(at.back(), 1e-9);
    double x0, y0, x1, y1;
    bounds(pts, std::max(r0, r1), x0, y0, x1, y1);
    draw(x0, y0, x1, y1,
         [&](P q) {
             double best = 1e9;
             for (std::size_t i = 1; i < pts.size(); ++i) {
                 const P e = pts[i] - pts[i - 1], w = q - pts[i - 1];
                 const double ee = dot(e, e);
                 const double t = ee > 0 ? std::clamp(dot(w, e) / ee, 0.0, 1.0) : 0.0;
                 const double s = (at[i - 1] + t * (at[i] - at[i - 1])) / total;
                 best = std::min(best, len(w - e * t) - (r0 + (r1 - r0) * s));
             }
             return best;
         },
         p, l);
}

void Plate::box(P c, double hx, double hy, double a, const Paint& p, const Lift& l) {
    // The half diagonal bounds the box at any angle.
    const double r = std::hypot(hx, hy);
    const double ca = std::cos(a), sa = std::sin(a);
    draw(c.x - r, c.y - r, c.x + r, c.y + r,
         [&](P q) {
             const P d = q - c;
             const double u = std::abs(ca * d.x + sa * d.y) - hx, v = std::abs(-sa * d.x + ca * d.y) - hy;
             // Inside, the larger of the two axis distances is negative. Outside, the result is
             // the Euclidean distance to the nearest side or corner.
             return std::min(std::max(u, v), 0.0) + std::hypot(std::max(u, 0.0), std::max(v, 0.0));
         },
         p, l);
}

Image Plate::finish(double shadow, double ambient) const {
    const int N = N_;
    // The narrow blur smooths slopes for the normals. The wider one softens the cast shadows.
    const std::vector<double> hs = boxBlur(h_, N, ss_ / 2);
    const std::vector<double> hb = boxBlur(h_, N, ss_ * 3 / 2);
    auto H = [&](const std::vector<double>& a, int x, int y) { return a[std::size_t(wrap(y, N) * N + wrap(x, N))]; };
    double lx = -0.5, ly = -0.62, lz = 0.6;
    const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    lx /= ll, ly /= ll, lz /= ll;
    const int off = int(std::lround(1.2 * ss_));
    Image out(n_, n_);
    const double k = 1.0 / (ss_ * ss_);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(N) + std::size_t(x);
            // A central difference spans 2 / ss_ tile pixels, so multiplying by ss_ / 2 gives the
            // slope per tile pixel.
            const double gx = (H(hs, x + 1, y) - H(hs, x - 1, y)) * ss_ / 2;
            const double gy = (H(hs, x, y + 1) - H(hs, x, y - 1)) * ss_ / 2;
            const double nl = std::sqrt(gx * gx + gy * gy + 1);
            const double nx = -gx / nl, ny = -gy / nl, nz = 1 / nl;
            const double ndl = nx * lx + ny * ly + nz * lz;
            // Dividing by lz makes a flat surface exactly 1, so flat ground is lit at full
            // strength whatever the ambient.
            const double diffuse = std::max(0.0, ndl) / lz;
            // This is the z part of the light mirrored about the normal, which a viewer straight
            // above sees as the highlight.
            const double rz = 2 * ndl * nz - lz;
            const double spec = std::pow(std::max(0.0, rz), 28) * gloss_[i];
            // Raised parts towards the light shade what lies lower behind them.
            const double over = std::max(0.0, H(hb, x - off, y - off) - h_[i]);
            // The darkening is capped at 0.6. Example: with over = 1 and shadow = 1, shade = 0.72.
            const double shade = 1 - std::min(0.6, 0.28 * over * shadow);
            const double lit = (ambient + (1 - ambient) * diffuse) * shade;
            const Rgb& a = col_[i];
            const double m = metal_[i];
            // Metal darkens towards a warm brown in its shade and takes its own colour in the light.
            const Rgb plain = a * lit;
            const Rgb warm{a.r * lit, a.g * std::pow(lit, 1.15), a.b * std::pow(lit, 1.35)};
            Rgb c = mix(plain, warm, m);
            const Rgb hl = mix(Rgb{255, 255, 255}, Rgb{255, 240, 200}, m);
            c = c + hl * (spec * (0.5 + 0.4 * m));
            // Each tile pixel adds up ss_ * ss_ samples, each weighted by k, which averages them.
            Rgb& o = out.at(x / ss_, y / ss_);
            o = o + c * k;
        }
    // Highlights can push channels past 255, so every channel is clamped.
    for (Rgb& c : out.px) c = Rgb{std::clamp(c.r, 0.0, 255.0), std::clamp(c.g, 0.0, 255.0), std::clamp(c.b, 0.0, 255.0)};
    return out;
}

Path Bezier(P a, P b, P c, P d, int steps) {
    Path out;
    for (int i = 0; i <= steps; ++i) {
        // Gives steps + 1 points, from a to d inclusive.
        const double t = double(i) / steps, u = 1 - t;
        out.push_back(a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t));
    }
    return out;
}

Path Curl(P start, double dir, double length, double r, double turns, double inner) {
    Path out;
    const P d = polar(1, dir);
    const int straight = std::max(2, int(length));
    // About one point per pixel of the straight run, and at least two. The end point is left out
    // because the spiral's first point, t = 0, lands on it.
    for (int i = 0; i < straight; ++i) out.push_back(start + d * (length * i / straight));
    const P end = start + d * length;
    const double sign = turns < 0 ? -1 : 1;
    // The centre sits r to the left or right of the direction, chosen by the sign of turns.
    const P centre = end + P{-d.y, d.x} * (r * sign);
    const double a0 = std::atan2(end.y - centre.y, end.x - centre.x);
    const int steps = std::max(12, int(std::abs(turns) * 48));
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        // The radius shrinks linearly from r at t = 0 to r * inner at t = 1.
        const double rr = r * (1 - (1 - inner) * t);
        out.push_back(centre + polar(rr, a0 + sign * t * std::abs(turns) * 2 * kPi));
    }
    return out;
}

Path Leaf(double length, double width, double bend, double fat) {
    Path top, bottom;
    const int steps = 32;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double x = t * length;
        const double mid = bend * std::sin(kPi * t);
        // Widest a little before the middle, pointed at the tip.
        const double w = 0.5 * width * std::pow(std::sin(kPi * std::pow(t, 0.85)), fat);
        top.push_back({x, mid - w});
        bottom.push_back({x, mid + w});
    }
    Path out(top);
    // Walks the bottom edge backwards and skips both of its ends, which repeat the top edge's
    // first and last points.
    for (std::size_t i = bottom.size() - 2; i >= 1; --i) out.push_back(bottom[i]);
    return out;
}

Path Heart(double size) {
    Path out;
    for (int i = 0; i < 96; ++i) {
        const double t = 2 * kPi * i / 96;
        const double x = 16 * std::pow(std::sin(t), 3);
        const double y = -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t));
        // x spans -16 to 16, so scaling by size / 32 makes the heart size pixels wide. y is
        // negated so the lobes sit at the top in y-down tile pixels.
        out.push_back({x * size / 32, (y + 2) * size / 32});
    }
    return out;
}

Path Star(int points, double outer, double inner, double turn) {
    Path out;
    // Points alternate between outer and inner radius every pi / points radians. The default turn
    // of -pi / 2 puts the first tip straight up.
    for (int i = 0; i < 2 * points; ++i) out.push_back(polar(i % 2 ? inner : outer, turn + kPi * i / points));
    return out;
}

Path Polar(const std::function<double(double)>& radius, int steps) {
    Path out;
    // The first point is not repeated at the end; poly() closes the outline by itself.
    for (int i = 0; i < steps; ++i) {
        const double a = 2 * kPi * i / steps;
        out.push_back(polar(radius(a), a));
    }
    return out;
}

}  // namespace ornament
