#include "Ornaments.h"

#include <functional>
#include <map>
#include <stdexcept>

#include "Plate.h"

namespace ornament {

namespace {

constexpr int kSS = 4;  // samples per tile pixel each way

Paint flat(std::uint32_t c, double gloss = 0.1) { return Paint{hex(c), gloss, 0, nullptr, {}}; }
Paint metal(std::uint32_t c, double gloss = 0.9) { return Paint{hex(c), gloss, 1, nullptr, {}}; }

// A colour with a soft cloudy variation, repeating over the tile.
Paint cloudy(std::uint32_t c, double amount, int size, int seed, double gloss = 0.08) {
    const Rgb base = hex(c);
    Paint p{base, gloss, 0, nullptr, {}};
    p.fn = [=](P q, double) {
        return lift(base, amount * pfbm(q.x / size, q.y / size, 3, 3, seed, 3));
    };
    return p;
}

// A brush stroke: deep in its middle, paler towards its edges.
Paint stroke(std::uint32_t edge, std::uint32_t core, double depth, double gloss = 0.2) {
    Paint p{hex(core), gloss, 0, nullptr, {}};
    const Rgb a = hex(edge), b = hex(core);
    p.fn = [=](P, double inside) { return mix(a, b, smoothstep(0, depth, inside)); };
    return p;
}

Lift raised(double top, double bevel) { return Lift{top, bevel, false, 0}; }
Lift on(double base, double top, double bevel) { return Lift{top, bevel, false, base}; }
Lift dome(double r) { return Lift{r * 0.9, r, false, 0}; }
Lift domeOn(double base, double r) { return Lift{r * 0.9, r, false, base}; }

// Calls f with the frames turned k times evenly about c.
template <class F>
void around(P c, int k, double a0, double scale, F f) {
    for (int i = 0; i < k; ++i) f(Xf{a0 + 2 * kPi * i / k, scale, c, false});
}
// Calls f with the frame and its mirror image across the local x axis.
template <class F>
void mirrored(Xf x, F f) {
    f(x);
    x.flip = true;
    f(x);
}

// ---- Gilding ----

// Gold wire scrolls: a lyre of curls on each arm of a cross about the tile's
// centre and about its corner, beads where the arms meet, granules in rings.
Image filigree(int S, std::uint32_t groundColour, Paint wire, int variant) {
    Plate pl(S, kSS);
    pl.ground(cloudy(groundColour, 7, S, 3));
    const double u = S / 64.0;
    const Lift tube = raised(1.1 * u, 1.0 * u);
    const P C{S / 2.0, S / 2.0};
    for (P centre : {C, P{0, 0}}) {
        const bool corner = centre.x == 0;
        const double a0 = corner ? kPi / 4 : 0;
        around(centre, 4, a0, u, [&](Xf f) {
            mirrored(f, [&](Xf g) {
                if (!corner) {
                    pl.line(g(Curl({4, 1}, 0.35, 7, 3.8, 1.15)), 0.95 * u, 0.75 * u, wire, tube);
                    pl.line(g(Curl({13, 2.5}, 1.9, 2, 2.2, 0.9)), 0.8 * u, 0.7 * u, wire, tube);
                } else if (variant == 0) {
                    pl.line(g(Curl({3, 0.5}, 0.5, 4, 2.6, 1.0)), 0.85 * u, 0.7 * u, wire, tube);
                } else {
                    pl.line(g(Bezier({2, 0}, {6, -5}, {12, -4}, {13, 0})), 0.85 * u, 0.85 * u, wire, tube);
                }
            });
            pl.disc(f({corner ? 11.0 : 19.5, 0}), 1.6 * u, wire, dome(1.6 * u));
        });
        pl.ring(centre, (corner ? 6.0 : 3.6) * u, 0.7 * u, wire, tube);
        pl.disc(centre, (corner ? 2.6 : 2.0) * u, wire, dome(2.4 * u));
    }
    // Twisted wire on the diagonals, from the centre's motif to the corner's.
    const double diag = std::sqrt(2.0);
    around(C, 4, kPi / 4, u, [&](Xf f) {
        if (variant == 2) {  // wrought iron: one plain bar
            pl.line({f({12, 0}), f({S / u * diag / 2 - 8.5, 0})}, 1.2 * u, 1.2 * u, wire, raised(1.2 * u, 1.1 * u));
            return;
        }
        for (double phase : {0.0, kPi}) {
            Path wave;
            for (int i = 0; i <= 40; ++i) {
                const double t = 13.5 + (S / u * diag / 2 - 13.5 - 9.5) * i / 40.0;
                wave.push_back(f({t, 1.3 * std::sin(t * 2 * kPi / 4.0 + phase)}));
            }
            pl.line(wave, 0.55 * u, 0.55 * u, wire, raised(0.7 * u, 0.55 * u));
        }
    });
    // Granules between the motifs.
    for (P m : {P{S / 2.0, 0}, P{0, S / 2.0}}) {
        if (variant == 2) {
            around(m, 4, 0, u, [&](Xf f) { pl.line(f(Curl({1.5, 0}, 0, 2, 1.8, 1.0)), 0.8 * u, 0.6 * u, wire, tube); });
            continue;
        }
        around(m, 4, kPi / 4, u, [&](Xf f) { pl.disc(f({4.5, 0}), 0.9 * u, wire, dome(0.9 * u)); });
        pl.disc(m, 1.3 * u, wire, dome(1.3 * u));
    }
    return pl.finish(1.2);
}

// Acanthus scrolls in gold on deep velvet: broad tapering curls and leaves.
Image baroque(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0x5A0E1C, 9, S, 5));
    const double u = S / 96.0;
    const Paint gold = metal(0xD8A845);
    const P C{S / 2.0, S / 2.0};
    around(C, 4, 0, u, [&](Xf f) {
        mirrored(f, [&](Xf g) {
            pl.line(g(Curl({5, 2}, 0.25, 12, 6.5, 1.2, 0.2)), 2.6 * u, 0.7 * u, gold, raised(2.2 * u, 2.2 * u));
            pl.poly(g(Xf{0.9, 1, {10, 6}}(Leaf(13, 6, 1.5))), gold, raised(1.8 * u, 2.5 * u));
            pl.line(g(Curl({24, 12}, 2.2, 3, 3.0, 1.0, 0.3)), 1.4 * u, 0.6 * u, gold, raised(1.4 * u, 1.3 * u));
        });
        pl.poly(f(Xf{0, 1, {27, 0}}(Leaf(14, 7))), gold, raised(1.8 * u, 2.5 * u));
    });
    pl.disc(C, 4.5 * u, gold, dome(4.5 * u));
    pl.ring(C, 6.8 * u, 1.0 * u, gold, raised(1.0 * u, 1.0 * u));
    // The corner: a rosette of eight petals.
    around({0, 0}, 8, kPi / 8, u, [&](Xf f) { pl.poly(f(Leaf(12, 5.5, 0, 0.9)), gold, raised(1.8 * u, 2.4 * u)); });
    pl.disc({0, 0}, 3.6 * u, Paint{hex(0xB02A20), 0.9, 0, nullptr, {}}, dome(3.6 * u));
    return pl.finish(1.2);
}

// ---- Pearls and beads ----

// Strings of pearls crossing on the diagonals, a large pearl in gold
// granules where they cross.
Image pearls(int S, std::uint32_t groundColour, std::uint32_t pearlColour) {
    Plate pl(S, kSS);
    pl.ground(cloudy(groundColour, 8, S, 11, 0.2));
    const double u = S / 48.0;
    const Paint pearl{hex(pearlColour), 1.0, 0, nullptr, {}};
    const Paint gold = metal(0xD4A848);
    const double step = 4.7 * u;
    const double run = S / std::sqrt(2.0);
    for (int dir = 0; dir < 2; ++dir) {
        const P d = dir ? P{1, -1} * (1 / std::sqrt(2.0)) : P{1, 1} * (1 / std::sqrt(2.0));
        const int count = int(std::lround(run / step));
        for (int i = 0; i < count * 2; ++i) {
            const double t = (i + 0.5) * run / count;
            const P c = d * t;
            // Leave room for the large pearls.
            const double fromCross = std::min(std::abs(std::fmod(t, run) - run), std::fmod(t, run));
            if (fromCross < 5.5 * u) continue;
            pl.disc(c, 2.0 * u, pearl, dome(2.0 * u));
        }
    }
    for (P c : {P{0, 0}, P{S / 2.0, S / 2.0}}) {
        around(c, 8, kPi / 8, u, [&](Xf f) { pl.disc(f({6.2, 0}), 0.9 * u, gold, dome(0.9 * u)); });
        pl.disc(c, 4.6 * u, pearl, dome(4.6 * u));
    }
    // Small gold flower in each gap.
    for (P c : {P{S / 2.0, 0}, P{0, S / 2.0}}) {
        around(c, 4, 0, u, [&](Xf f) { pl.poly(f(Leaf(5, 2.6)), gold, raised(0.8 * u, 1.0 * u)); });
        pl.disc(c, 1.3 * u, pearl, dome(1.3 * u));
    }
    return pl.finish(1.3);
}

// Rows of gilt beads along and across, a cabochon where they meet.
Image beads(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0x1B1A22, 5, S, 13));
    const double u = S / 40.0;
    const Paint gold = metal(0xD9AE4E);
    const Paint garnet{hex(0x9C1226), 1.0, 0, nullptr, {}};
    // Beads along y = 0 and x = 0 (so they cross at the corner).
    const int n = 8;
    for (int i = 0; i < n; ++i) {
        const double t = (i + 0.5) * S / n;
        if (std::abs(t - S / 2.0) < 1 || t < 6 * u || t > S - 6 * u) continue;
        pl.disc({t, 0}, 1.9 * u, gold, dome(1.9 * u));
        pl.disc({0, t}, 1.9 * u, gold, dome(1.9 * u));
    }
    // Between the rows: a small gilt quatrefoil.
    const P C{S / 2.0, S / 2.0};
    around(C, 4, kPi / 4, u, [&](Xf f) { pl.disc(f({3.2, 0}), 2.2 * u, gold, dome(2.2 * u)); });
    pl.disc(C, 1.8 * u, garnet, dome(1.8 * u));
    // Cabochon in a gilt setting at the crossing.
    pl.ring({0, 0}, 5.2 * u, 1.1 * u, gold, raised(1.2 * u, 1.1 * u));
    pl.disc({0, 0}, 4.0 * u, garnet, dome(4.0 * u));
    return pl.finish(1.3);
}

// ---- Plaits and ribbons ----

// Bands on both diagonals, each passing over and under by turns; an outline
// of the band's own dark colour keeps the crossings clear.
struct PlaitLook {
    std::uint32_t ground, band, edge;
    double width, outline;  // in tile pixels at 48
    bool metallic;
    std::uint32_t stud;  // colour of the stud in each opening, 0 for none
    int stripes;         // satin stripes along a ribbon
};

Image plait(int S, const PlaitLook& k) {
    Plate pl(S, kSS);
    pl.ground(cloudy(k.ground, 6, S, 17));
    const double u = S / 48.0;
    const double a = S / 2.0;  // spacing of parallel bands along x
    const double w = k.width * u / 2, o = k.outline * u;
    Paint band = k.metallic ? metal(k.band) : Paint{hex(k.band), 0.35, 0, nullptr, {}};
    if (k.stripes > 0) {
        const Rgb c = hex(k.band);
        band.fn = [=](P, double inside) {
            return lift(c, inside < w * 0.35 ? -10 : 8 * std::cos(inside * kPi * k.stripes / w));
        };
    }
    const Paint edge = flat(k.edge, 0.2);
    const double diag = std::sqrt(2.0);
    // Family 0 runs down-right (x - y constant), family 1 down-left (x + y constant).
    auto drawBand = [&](int fam, double c0, double from, double to, double lift) {
        const P d = fam == 0 ? P{1 / diag, 1 / diag} : P{1 / diag, -1 / diag};
        const P start = fam == 0 ? P{c0, 0} : P{c0, 0};
        const P mid = start + d * ((from + to) / 2);
        const double half = (to - from) / 2;
        const double ang = std::atan2(d.y, d.x);
        pl.box(mid, half, w + o, ang, edge, on(lift, 1.2 * u, 1.2 * u));
        pl.box(mid, half, w, ang, band, on(lift + 0.3 * u, 1.0 * u, 1.6 * u));
    };
    const double run = S * diag;
    // Bands of family 0 through (0,0) and (a,0); of family 1 through (0,0) and (a,0).
    for (double c0 : {0.0, a}) drawBand(0, c0, -run, 2 * run, 0);
    for (double c0 : {0.0, a}) drawBand(1, c0, -run, 2 * run, 0.2 * u);
    // Where family 0 lies on top, draw a short piece of it again over the other.
    // Crossings sit at every half spacing where the two steps add up to an
    // even number; family 0 is on top where x is a whole spacing, so along
    // every band over and under take turns.
    const double piece = w + o + 1.5 * u;
    for (P c : {P{0, 0}, P{a, a}, P{a, 0}, P{0, a}}) {
        const P d{1 / diag, 1 / diag};
        const double ang = std::atan2(d.y, d.x);
        pl.box(c, piece, w + o, ang, edge, on(0.8 * u, 1.2 * u, 1.2 * u));
        pl.box(c, piece, w, ang, band, on(1.1 * u, 1.0 * u, 1.6 * u));
    }
    if (k.stud) {
        const Paint stud{hex(k.stud), 0.9, k.metallic ? 1.0 : 0.0, nullptr, {}};
        for (P c : {P{a / 2, 0}, P{0, a / 2}, P{a, a / 2}, P{a / 2, a}})
            pl.disc(c, 2.2 * u, stud, dome(2.2 * u));
    }
    return pl.finish(1.4);
}

// ---- Carving ----

// Carved panelling: grooved straps on the diagonals, a rosette on a raised
// boss where they cross at the centre, a smaller one at the corner, and a
// four-leaf flower in each opening.
Image carved(int S, const std::string& woodName, int variant) {
    const Image wood = DrawTexture(woodName, S * 2);
    Plate pl(S, kSS);
    const Paint ground{hex(0xD8CCBC), 0.2, 0, &wood, {}};
    const Paint w{hex(0xFFFFFF), 0.4, 0, &wood, {}};
    pl.ground(ground);
    const double u = S / 80.0;
    const P C{S / 2.0, S / 2.0};
    const Lift groove{-1.0 * u, 0.6 * u, true, 0};
    for (const Path& strap : {Path{{-double(S), -double(S)}, {2.0 * S, 2.0 * S}}, Path{{-double(S), 2.0 * S}, {2.0 * S, -double(S)}}}) {
        pl.line(strap, 3.2 * u, 3.2 * u, w, raised(2 * u, 1.6 * u));
        pl.line(strap, 0.7 * u, 0.7 * u, w, groove);
    }
    const int petals = variant == 0 ? 8 : 6;
    pl.disc(C, 17 * u, w, raised(1.6 * u, 1.2 * u));
    pl.ring(C, 15 * u, 0.8 * u, w, groove);
    around(C, petals, 0, u, [&](Xf f) { pl.poly(f(Xf{0, 1, {3, 0}}(Leaf(11, 7.5, 0, 0.7))), w, on(1.6 * u, 2.6 * u, 2.6 * u)); });
    around(C, petals, kPi / petals, u, [&](Xf f) { pl.poly(f(Xf{0, 1, {3, 0}}(Leaf(7.5, 5, 0, 0.7))), w, on(1.6 * u, 2 * u, 2 * u)); });
    pl.disc(C, 3.4 * u, w, domeOn(1.6 * u, 3.4 * u));
    pl.disc({0, 0}, 11 * u, w, raised(1.6 * u, 1.2 * u));
    pl.ring({0, 0}, 9.6 * u, 0.7 * u, w, groove);
    if (variant == 0) {
        around({0, 0}, 4, 0, u, [&](Xf f) { pl.poly(f(Xf{0, 1, {2, 0}}(Leaf(7.5, 5))), w, on(1.6 * u, 2 * u, 2 * u)); });
    } else {
        around({0, 0}, 4, kPi / 4, u, [&](Xf f) {
            mirrored(f, [&](Xf g) { pl.line(g(Curl({2, 0.6}, 0.35, 2.5, 2.3, 1.0)), 1.2 * u, 0.7 * u, w, on(1.6 * u, 1.6 * u, 1.2 * u)); });
        });
    }
    pl.disc({0, 0}, 2.4 * u, w, domeOn(1.6 * u, 2.4 * u));
    for (P m : {P{S / 2.0, 0}, P{0, S / 2.0}}) {
        around(m, 4, 0, u, [&](Xf f) { pl.poly(f(Xf{0, 1, {1.2, 0}}(Leaf(7, 4.2))), w, raised(1.8 * u, 1.8 * u)); });
        pl.disc(m, 1.6 * u, w, dome(1.8 * u));
    }
    return pl.finish(1.5, 0.38);
}

// ---- Festive ----

Image hearts(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0xF6D3DA, 5, S, 23, 0.1));
    const double u = S / 56.0;
    const Paint red{hex(0xD2233C), 1.0, 0, nullptr, {}};
    const Paint pink{hex(0xF08AA0), 0.8, 0, nullptr, {}};
    const Paint white = flat(0xFFFFFF, 0.5);
    pl.poly(Xf{-0.15, u * 1.0, {S / 2.0, S / 2.0}}(Heart(24)), red, raised(3.2 * u, 5 * u));
    pl.poly(Xf{0.2, u * 1.0, {0, 0}}(Heart(14)), pink, raised(2.4 * u, 3.5 * u));
    around({S / 2.0, 0}, 6, 0, u, [&](Xf f) { pl.disc(f({3.2, 0}), 0.9 * u, white, dome(0.9 * u)); });
    around({0, S / 2.0}, 6, 0.3, u, [&](Xf f) { pl.disc(f({3.2, 0}), 0.9 * u, white, dome(0.9 * u)); });
    pl.disc({S / 2.0, 0}, 1.2 * u, red, dome(1.2 * u));
    pl.disc({0, S / 2.0}, 1.2 * u, red, dome(1.2 * u));
    return pl.finish(1.2);
}

Image stars(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0x14204A, 6, S, 29, 0.1));
    const double u = S / 64.0;
    const Paint gold = metal(0xE5B84F);
    pl.poly(Xf{0.1, u, {S / 2.0, S / 2.0}}(Star(5, 13, 5.6)), gold, raised(3.5 * u, 6 * u));
    pl.poly(Xf{-0.05, u, {0, 0}}(Star(5, 7.5, 3.2)), gold, raised(2.2 * u, 3.5 * u));
    const P small[] = {{S * 0.5, S * 0.04}, {S * 0.06, S * 0.52}, {S * 0.8, S * 0.22}, {S * 0.2, S * 0.78},
                       {S * 0.82, S * 0.8}, {S * 0.24, S * 0.22}};
    int i = 0;
    for (P c : small) {
        const double r = (i % 2 ? 2.4 : 3.2) * u;
        pl.poly(Xf{0.4 * i, 1, c}(Star(4, r, r * 0.35)), flat(0xFFF4D0, 0.8), raised(1.0 * u, 1.2 * u));
        ++i;
    }
    return pl.finish(1.0);
}

// A six-armed flake, each arm with two pairs of twigs.
void flake(Plate& pl, P c, double r, double a0, const Paint& p, double u) {
    const Lift l = raised(0.9 * u, 0.6 * u);
    const double w = std::max(0.55 * u, r * 0.06);
    around(c, 6, a0, 1, [&](Xf f) {
        pl.line({f({0, 0}), f({r, 0})}, w, w * 0.8, p, l);
        for (double t : {0.45, 0.72}) {
            const double twig = r * (t < 0.5 ? 0.36 : 0.26);
            for (double s : {-1.0, 1.0})
                pl.line({f({r * t, 0}), f({r * t + twig * 0.55, s * twig * 0.85})}, w * 0.85, w * 0.7, p, l);
        }
        pl.poly(f(Xf{0, 1, {r * 0.12, 0}}(Leaf(r * 0.22, r * 0.18))), p, l);
    });
    pl.disc(c, w * 1.6, p, dome(w * 1.6));
}

Image snowflakes(int S) {
    Plate pl(S, kSS);
    Paint sky = cloudy(0x2A5A9A, 10, S, 31, 0.1);
    pl.ground(sky);
    const double u = S / 64.0;
    const Paint snow{hex(0xF4F8FF), 0.9, 0, nullptr, {}};
    flake(pl, {S / 2.0, S / 2.0}, 14 * u, kPi / 2, snow, u);
    flake(pl, {0, 0}, 8 * u, 0, snow, u);
    const P dots[] = {{S * 0.5, S * 0.08}, {S * 0.08, S * 0.5}, {S * 0.78, S * 0.2}, {S * 0.22, S * 0.8},
                      {S * 0.82, S * 0.78}, {S * 0.2, S * 0.26}, {S * 0.62, S * 0.92}, {S * 0.94, S * 0.64}};
    int i = 0;
    for (P c : dots) {
        if (i < 4) flake(pl, c, 3.6 * u, 0.3 * i, snow, u);
        else pl.disc(c, 1.0 * u, snow, dome(1.0 * u));
        ++i;
    }
    return pl.finish(0.8);
}

// ---- Folk painting ----

// A golden stem running corner to corner, gilded leaves, clusters of red
// berries and curling grass of red and gold on black lacquer.
Image khokhloma(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0x110C0A, 4, S, 37, 0.5));
    const double u = S / 96.0;
    const Paint gold = metal(0xE8B440, 0.8);
    const Paint goldLeaf = stroke(0xB8781E, 0xF6CF5E, 2.2 * u, 0.7);
    const Paint red{hex(0xCF1F17), 1.0, 0, nullptr, {}};
    const Paint redStroke = stroke(0x8E0E0A, 0xE0301F, 1.6 * u, 0.5);
    const Lift paint = raised(0.6 * u, 1.2 * u);
    const Path stem = Bezier({0, 0}, {S * 0.55, S * 0.02}, {S * 0.45, S * 0.98}, {double(S), double(S)}, 80);
    pl.line(stem, 1.6 * u, 1.6 * u, gold, raised(1.0 * u, 1.6 * u));
    // Leaves along the stem, alternately to each side.
    for (int i = 1; i < 10; ++i) {
        const std::size_t at = std::size_t(i * 8);
        const P p = stem[at], q = stem[at + 1];
        const double dir = std::atan2(q.y - p.y, q.x - p.x);
        const double side = i % 2 ? 1 : -1;
        if (i == 5) continue;
        pl.poly(Xf{dir + side * 0.9, u, p}(Leaf(14, 6.5, side * 1.5)), goldLeaf, paint);
    }
    // Berries: a cluster on each side of the stem's middle.
    auto cluster = [&](P c, double a) {
        const P offs[] = {{0, 0}, {4.6, 1.2}, {1.0, 4.6}, {5.4, 5.8}, {-3.6, 3.2}};
        for (P o : offs) {
            const P b = Xf{a, 1.2 * u, c}(o);
            pl.disc(b, 3.2 * u, red, dome(3.2 * u));
            pl.disc(b + P{-1.1, -1.1} * u, 0.8 * u, flat(0xFFD2C0, 0.3), raised(3.0 * u, 0.5 * u));
        }
    };
    cluster({S * 0.62, S * 0.3}, 0.2);
    cluster({S * 0.3, S * 0.68}, 3.3);
    // A smaller sprig further out on each side: a gold leaf pair and three berries.
    for (int side = 0; side < 2; ++side) {
        const P c = side ? P{S * 0.13, S * 0.5} : P{S * 0.87, S * 0.5};
        const double a = side ? 0.4 : kPi + 0.4;
        pl.line({c + polar(9 * u, a + kPi), c}, 0.8 * u, 0.6 * u, gold, raised(0.6 * u, 0.8 * u));
        for (double k : {-1.0, 1.0}) pl.poly(Xf{a + kPi + k * 1.1, u, c + polar(5 * u, a + kPi)}(Leaf(10, 4.6, k)), goldLeaf, paint);
        for (int i = 0; i < 3; ++i) {
            const P b = c + polar(2.6 * u, a + 2 * kPi * i / 3);
            pl.disc(b, 2.3 * u, red, dome(2.3 * u));
            pl.disc(b + P{-0.8, -0.8} * u, 0.6 * u, flat(0xFFD2C0, 0.3), raised(2.2 * u, 0.5 * u));
        }
    }
    // Grass: tapering curls of red and gold in the open corners.
    for (int i = 0; i < 5; ++i) {
        const double a = -1.2 + 0.45 * i;
        pl.line(Curl(P{S * 0.86, S * 0.12} + polar(3 * u, a), a, 7 * u, 2.6 * u, 0.8, 0.35), 1.5 * u, 0.3 * u,
                i % 2 ? redStroke : goldLeaf, paint);
        pl.line(Curl(P{S * 0.14, S * 0.88} + polar(3 * u, a + kPi), a + kPi, 7 * u, 2.6 * u, 0.8, 0.35), 1.5 * u,
                0.3 * u, i % 2 ? goldLeaf : redStroke, paint);
    }
    pl.disc({S * 0.86, S * 0.12}, 2.2 * u, red, dome(2.2 * u));
    pl.disc({S * 0.14, S * 0.88}, 2.2 * u, red, dome(2.2 * u));
    return pl.finish(0.6);
}

// Cobalt brush strokes on white glaze: a rose of shaded petals, leaves,
// tendrils and dots.
Image gzhel(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0xF6F8FC, 3, S, 41, 0.5));
    const double u = S / 64.0;
    const Paint petal = stroke(0x9DB4E8, 0x1438A0, 2.6 * u, 0.5);
    const Paint deep = flat(0x12308E, 0.5);
    const Lift glaze = raised(0.4 * u, 1.0 * u);
    const P C{S / 2.0, S / 2.0};
    around(C, 7, 0.2, u, [&](Xf f) { pl.poly(f(Xf{0, 1, {4, 0}}(Leaf(13, 10, 0, 0.6))), petal, glaze); });
    around(C, 5, 0.6, u, [&](Xf f) { pl.poly(f(Xf{0, 1, {1.5, 0}}(Leaf(8, 7, 0, 0.6))), petal, glaze); });
    pl.disc(C, 2.6 * u, deep, glaze);
    // The corner: a small five-petal flower, and leaves pointing to the rose.
    around({0, 0}, 5, 0, u, [&](Xf f) { pl.poly(f(Xf{0, 1, {1.5, 0}}(Leaf(8, 5.5, 0, 0.6))), petal, glaze); });
    pl.disc({0, 0}, 1.8 * u, deep, glaze);
    around(C, 4, kPi / 4, u, [&](Xf f) {
        pl.poly(f(Xf{0.35, 1, {19, 0}}(Leaf(12, 5, 1.2))), petal, glaze);
        pl.line(f(Curl({18, -2}, -0.5, 4, 2.2, -0.9)), 0.6 * u, 0.35 * u, deep, glaze);
    });
    around(C, 4, 0, u, [&](Xf f) {
        for (int i = 0; i < 3; ++i) pl.disc(f({21.0 + 4 * i, 0}), (1.3 - 0.3 * i) * u, deep, glaze);
    });
    return pl.finish(0.4);
}

// ---- Lace ----

// Thread lace: a fine net on the diagonals, a rosette of looped petals with
// a picot ring, and a little star flower at the corner.
Image lace(int S, std::uint32_t groundColour, std::uint32_t threadColour) {
    Plate pl(S, kSS);
    pl.ground(cloudy(groundColour, 6, S, 43, 0.3));
    const double u = S / 48.0;
    const Paint thread{hex(threadColour), 0.25, 0, nullptr, {}};
    const Lift t = raised(0.5 * u, 0.4 * u);
    const double r = 0.38 * u;
    const int nets = 6;
    for (int i = 0; i < nets; ++i) {
        const double c0 = i * S / double(nets);
        pl.line({{c0 - S, -double(S)}, {c0 + S, double(S)}}, r, r, thread, t);
        pl.line({{c0 - S, double(S)}, {c0 + S, -double(S)}}, r, r, thread, t);
    }
    const P C{S / 2.0, S / 2.0};
    // Solid ground under the rosette, so the net does not show through it.
    pl.disc(C, 11.5 * u, cloudy(groundColour, 6, S, 43, 0.3), Lift{});
    around(C, 8, 0, u, [&](Xf f) {
        Path loop = Leaf(9, 5.5, 0, 0.7);
        loop = Xf{0, 1, {2.2, 0}}(loop);
        loop.push_back(loop.front());
        pl.line(f(loop), 0.55 * u, 0.55 * u, thread, t);
        pl.disc(f({12.2, 0}), 0.9 * u, thread, dome(0.9 * u));
    });
    around(C, 16, kPi / 16, u, [&](Xf f) { pl.disc(f({10.5, 0}), 0.55 * u, thread, dome(0.6 * u)); });
    pl.ring(C, 1.7 * u, 0.5 * u, thread, t);
    pl.disc({0, 0}, 5 * u, cloudy(groundColour, 6, S, 43, 0.3), Lift{});
    around({0, 0}, 6, 0, u, [&](Xf f) { pl.poly(f(Xf{0, 1, {0.8, 0}}(Leaf(4.8, 2.6))), thread, t); });
    pl.ring({0, 0}, 5.2 * u, 0.4 * u, thread, t);
    return pl.finish(0.9);
}

// ---- Geometric ----

// The Greek key in raised gold: rows of an unbroken meander with a fillet
// above and below each row.
Image meander(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0x101826, 4, S, 47, 0.2));
    const double u = S / 48.0;
    const Paint gold = metal(0xD7AA47);
    const Lift l = raised(1.2 * u, 0.9 * u);
    const double r = 1.25 * u;
    // One key in a 24 x 24 cell (in units of u), repeated twice along a row of height 24.
    const Path key = {{0, 20}, {0, 4}, {16, 4}, {16, 16}, {8, 16}, {8, 10}, {12, 10}, {12, 12}};
    for (int row = 0; row < 2; ++row)
        for (int k = -1; k < 3; ++k) {
            Path p;
            for (P q : key) p.push_back(P{(k * 24 + q.x + 4) * u, (row * 24 + q.y) * u});
            Path link = {P{(k * 24 + 4) * u, (row * 24 + 20) * u}, P{(k * 24 + 28) * u, (row * 24 + 20) * u},
                         P{(k * 24 + 28) * u, (row * 24 + 4) * u}};
            pl.line(p, r, r, gold, l);
            pl.line({link[0], link[1]}, r, r, gold, l);
        }
    for (int row = 0; row < 2; ++row) pl.box({S / 2.0, (row * 24 + 0.5) * u}, S, 0.7 * u, 0, gold, l);
    return pl.finish(1.2);
}

// ---- More geometry ----

Path diamond(P c, double r) { return {c + P{r, 0}, c + P{0, r}, c + P{-r, 0}, c + P{0, -r}, c + P{r, 0}}; }

// Art Deco: a lattice of gold diamonds on black, concentric steps and a
// teal band inside each, a sunburst where the lattice meets.
Image artdeco(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0x111314, 4, S, 53, 0.3));
    const double u = S / 64.0;
    const Paint gold = metal(0xD9B25A);
    const Paint teal{hex(0x0F5552), 0.5, 0, nullptr, {}};
    const Lift l = raised(0.9 * u, 0.6 * u);
    const double r = 0.7 * u;
    const P C{S / 2.0, S / 2.0};
    for (P c : {C, P{0, 0}}) pl.line(diamond(c, S / 2.0), r * 1.3, r * 1.3, gold, l);
    Path band = diamond(C, 22 * u);
    pl.poly(band, teal, Lift{});
    pl.poly(diamond(C, 17 * u), cloudy(0x111314, 4, S, 53, 0.3), Lift{});
    for (double k : {22.0, 17.0, 12.0, 8.0}) pl.line(diamond(C, k * u), r, r, gold, l);
    pl.poly(diamond(C, 4.5 * u), gold, raised(2 * u, 3 * u));
    around({0, 0}, 16, 0, u, [&](Xf f) {
        pl.line({f({5, 0}), f({16, 0})}, 0.55 * u, 0.3 * u, gold, l);
    });
    pl.ring({0, 0}, 4.5 * u, 0.6 * u, gold, l);
    pl.disc({0, 0}, 2.2 * u, gold, dome(2.2 * u));
    for (P m : {P{S / 2.0, 0}, P{0, S / 2.0}}) pl.poly(diamond(m, 3 * u), gold, raised(1.4 * u, 2 * u));
    return pl.finish(1.0);
}

// Guilloche: engraved rings of waves crossing each other, as on a banknote.
Image guilloche(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0x123C30, 5, S, 59, 0.2));
    const double u = S / 64.0;
    const Paint ink = metal(0xE3C77C, 0.6);
    const Paint ink2 = metal(0xC9D6CF, 0.6);
    const Lift l = raised(0.3 * u, 0.3 * u);
    auto rosette = [&](P c, int rings, double r0, int waves, const Paint& p) {
        for (int k = 0; k < rings; ++k)
            for (int phase = 0; phase < 2; ++phase) {
                const double R = (r0 + 2.7 * k) * u;
                Path curve = Polar([&](double a) { return R + 1.5 * u * std::sin(waves * a + phase * kPi + 0.5 * k); }, 160);
                for (P& q : curve) q = q + c;
                curve.push_back(curve.front());
                pl.line(curve, 0.33 * u, 0.33 * u, p, l);
            }
    };
    rosette({S / 2.0, S / 2.0}, 7, 6, 14, ink);
    rosette({0, 0}, 4, 4, 10, ink2);
    pl.disc({S / 2.0, S / 2.0}, 3 * u, ink, dome(2 * u));
    for (P m : {P{S / 2.0, 0}, P{0, S / 2.0}}) {
        Path st = Star(4, 5 * u, 1.6 * u);
        for (P& q : st) q = q + m;
        pl.poly(st, ink2, l);
    }
    return pl.finish(0.5);
}

// Marquetry: a compass rose of pale and dark wood let into mahogany, with a
// lattice of pale stringing.
Image marquetry(int S) {
    const Image mahogany = DrawTexture("mahogany", S * 2);
    Plate pl(S, kSS);
    pl.ground(Paint{hex(0xFFFFFF), 0.5, 0, &mahogany, {}});
    const double u = S / 64.0;
    const Paint light = cloudy(0xEBCB8E, 6, S, 113, 0.5);
    const Paint shade = cloudy(0xA9773E, 6, S, 127, 0.5);
    const Paint ebony{hex(0x2A1A12), 0.5, 0, nullptr, {}};
    const P C{S / 2.0, S / 2.0};
    for (P c : {C, P{0, 0}}) pl.line(diamond(c, S / 2.0), 0.9 * u, 0.9 * u, light, Lift{});
    auto rose = [&](P c, int points, double outer, double inner) {
        for (int i = 0; i < points; ++i) {
            const double a = 2 * kPi * i / points - kPi / 2, h = kPi / points;
            const P tip = c + polar(outer * (i % 2 ? 0.62 : 1.0), a);
            pl.poly({c, tip, c + polar(inner, a + h)}, light, Lift{});
            pl.poly({c, c + polar(inner, a - h), tip}, shade, Lift{});
        }
        pl.disc(c, outer * 0.14, ebony, Lift{});
    };
    pl.disc(C, 19 * u, ebony, Lift{});
    pl.disc(C, 17.8 * u, Paint{hex(0xFFFFFF), 0.5, 0, &mahogany, {}}, Lift{});
    rose(C, 8, 16 * u, 4.5 * u);
    rose({0, 0}, 4, 9 * u, 3 * u);
    return pl.finish(0, 0.4);
}

// Bamboo trellis: stalks along and across, woven over and under, with leaves
// in the openings.
Image bamboo(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0x2B2418, 6, S, 61, 0.2));
    const double u = S / 64.0;
    const double r = 5.2 * u;
    Paint stalk{hex(0xD6BE76), 0.5, 0, nullptr, {}};
    const Rgb a = hex(0xDCC47C), b = hex(0xA9994F);
    stalk.fn = [=](P q, double inside) {
        return lift(mix(b, a, smoothstep(0, r, inside)), 10 * pnoise(q.x / S, q.y / S, 2, 16, 63));
    };
    Paint stalkV = stalk;
    stalkV.fn = [=](P q, double inside) {
        return lift(mix(b, a, smoothstep(0, r, inside)), 10 * pnoise(q.x / S, q.y / S, 16, 2, 67));
    };
    const Paint node = flat(0x6E5A2A, 0.3);
    const Lift tube = raised(r, r);
    const double q1 = 0, q3 = S / 2.0;  // stalks through the corner, so the icon shows a crossing
    auto horizontal = [&](double y, double x0, double x1) {
        pl.box({(x0 + x1) / 2, y}, (x1 - x0) / 2, r, 0, stalk, tube);
    };
    auto vertical = [&](double x, double y0, double y1) {
        pl.box({x, (y0 + y1) / 2}, r, (y1 - y0) / 2, 0, stalkV, tube);
    };
    horizontal(q1, 0, S);
    horizontal(q3, 0, S);
    vertical(q1, 0, S);
    vertical(q3, 0, S);
    horizontal(q1, q1 - r - 2 * u, q1 + r + 2 * u);
    horizontal(q3, q3 - r - 2 * u, q3 + r + 2 * u);
    vertical(q3, q1 - r - 2 * u, q1 + r + 2 * u);
    vertical(q1, q3 - r - 2 * u, q3 + r + 2 * u);
    // Nodes halfway between the crossings.
    for (double c : {S / 4.0, 3 * S / 4.0}) {
        for (double y : {q1, q3}) pl.box({c, y}, 0.8 * u, r, 0, node, Lift{0.6 * u, 0.8 * u, true, 0});
        for (double x : {q1, q3}) pl.box({x, c}, r, 0.8 * u, 0, node, Lift{0.6 * u, 0.8 * u, true, 0});
    }
    const Paint leaf = stroke(0x3D6B2A, 0x6FA04A, 1.5 * u, 0.4);
    for (P c : {P{S / 4.0, S / 4.0}, P{3 * S / 4.0, 3 * S / 4.0}})
        around(c, 3, c.x < S / 2.0 ? 0.5 : -0.3, u, [&](Xf f) { pl.poly(f(Xf{0, 1, {1, 0}}(Leaf(15, 4.2, 1))), leaf, raised(0.8 * u, 1.2 * u)); });
    return pl.finish(1.4);
}

// Twisted rope along and across, a knot where the ropes cross.
Image rope(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0x1B2B45, 6, S, 71, 0.2));
    const double u = S / 48.0;
    const double w = 3.4 * u;
    const Paint fibre = stroke(0x8A6A36, 0xE2C48E, 1.4 * u, 0.35);
    const Lift strand = raised(1.8 * u, 1.6 * u);
    const double pitch = 2.6 * u;
    const int n = int(std::lround(S / pitch));
    const double step = double(S) / n;
    for (int i = 0; i < n; ++i) {
        const double t = (i + 0.5) * step;
        pl.line({{t - w * 0.55, S / 2.0 - w}, {t + w * 0.55, S / 2.0 + w}}, 1.25 * u, 1.25 * u, fibre, strand);
    }
    for (int i = 0; i < n; ++i) {
        const double t = (i + 0.5) * step;
        pl.line({{S / 2.0 + w, t - w * 0.55}, {S / 2.0 - w, t + w * 0.55}}, 1.25 * u, 1.25 * u, fibre, strand);
    }
    const P C{S / 2.0, S / 2.0};
    pl.disc(C, 5.6 * u, fibre, dome(5.6 * u));
    for (int k = -2; k <= 2; ++k) pl.box(C + P{k * 2.0 * u, 0}, 0.45 * u, 5.4 * u, 0, flat(0x8A6A36), Lift{-0.6 * u, 0.4 * u, true, 0});
    const Paint brass = metal(0xC99A3C);
    around({0, 0}, 4, kPi / 4, u, [&](Xf f) { pl.poly(f(Xf{0, 1, {1.5, 0}}(Leaf(7, 3.4))), brass, raised(1.0 * u, 1.4 * u)); });
    pl.disc({0, 0}, 1.6 * u, brass, dome(1.6 * u));
    return pl.finish(1.3);
}

// Cross-stitch on linen, as on an embroidered towel: a rhombus star in red
// and black, a small star at the corner and crosses between.
Image crossStitch(int S) {
    const Image linen = DrawTexture("linen", S * 2);
    Plate pl(S, kSS);
    pl.ground(Paint{hex(0xFFFFFF), 0.05, 0, &linen, {}});
    const int cells = 16;
    const double c = double(S) / cells;
    const Paint red = stroke(0x8E0E14, 0xC8202A, 0.35 * c, 0.15);
    const Paint black = stroke(0x101010, 0x2A2626, 0.35 * c, 0.15);
    auto sd = [&](int i, int m) { return std::abs(((i - m) % cells + cells + cells / 2) % cells - cells / 2); };
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const int cx = sd(i, 8), cy = sd(j, 8), kx = sd(i, 0), ky = sd(j, 0);
            const int d1 = cx + cy, d2 = kx + ky;
            const int mx = std::min(sd(i, 8) + sd(j, 0), sd(i, 0) + sd(j, 8));
            int colour = 0;
            if (d1 <= 1) colour = 1;
            else if (d1 == 2 && (cx == 0 || cy == 0)) colour = 2;
            else if (d1 == 4) colour = 1;
            else if (d1 == 6 && std::min(cx, cy) <= 1) colour = 2;
            else if (d1 == 5 && cx == cy) colour = 2;
            else if (d2 == 0) colour = 2;
            else if (d2 == 2) colour = 1;
            else if (d2 == 4 && kx == ky) colour = 1;
            else if (mx == 1) colour = 2;
            if (!colour) continue;
            const Paint& p = colour == 1 ? red : black;
            const double x = i * c, y = j * c, m = 0.18 * c;
            pl.line({{x + m, y + m}, {x + c - m, y + c - m}}, 0.27 * c, 0.27 * c, p, raised(0.4 * c / 3, 0.3 * c));
            pl.line({{x + c - m, y + m}, {x + m, y + c - m}}, 0.27 * c, 0.27 * c, p, raised(0.55 * c / 3, 0.3 * c));
        }
    return pl.finish(0.6);
}

// A climbing stem from corner to corner, so the vine runs on across the tiles.
Path vine(int S) { return Bezier({0, 0}, {S * 0.55, S * 0.02}, {S * 0.45, S * 0.98}, {double(S), double(S)}, 80); }

void rose(Plate& pl, P c, double r, double a, double u) {
    const Paint outer = stroke(0xD65C7A, 0xF7B3C2, 1.8 * u, 0.4);
    const Paint middle = stroke(0xC23A5A, 0xF08AA2, 1.6 * u, 0.4);
    const Paint cup{hex(0xE06482), 0.5, 0, nullptr, {}};
    const Paint fold = stroke(0x9A1E3E, 0xC83C5E, 0.5 * u, 0.3);
    around(c, 5, a, 1, [&](Xf f) { pl.poly(f(Leaf(r * 1.0, r * 1.05, 0, 0.45)), outer, raised(1.0 * u, 1.8 * u)); });
    around(c, 5, a + kPi / 5, 1, [&](Xf f) { pl.poly(f(Leaf(r * 0.78, r * 0.9, 0, 0.45)), middle, on(0.6 * u, 1.2 * u, 1.8 * u)); });
    pl.disc(c, r * 0.48, cup, domeOn(1.2 * u, r * 0.5));
    // The folded petals of the heart: arcs that wind inwards.
    for (int k = 0; k < 3; ++k) {
        const double rr = r * (0.42 - 0.11 * k), a0 = a + 2.1 * k;
        Path arc;
        for (int i = 0; i <= 24; ++i) arc.push_back(c + polar(rr * (1 - 0.12 * i / 24.0), a0 + 3.6 * i / 24.0));
        pl.line(arc, 0.25 * u, 0.65 * u, fold, Lift{0.5 * u, 0.5 * u, true, 0});
    }
}

// Roses on a green vine on cream.
Image roses(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0xF6EEE2, 4, S, 73, 0.1));
    const double u = S / 96.0;
    const Paint stemPaint = flat(0x4D7A36, 0.2);
    const Paint leaf = stroke(0x2E6A2A, 0x7DB35A, 2.2 * u, 0.35);
    const Path stem = vine(S);
    pl.line(stem, 1.3 * u, 1.3 * u, stemPaint, raised(0.8 * u, 1.2 * u));
    for (int i = 1; i < 10; ++i) {
        if (i == 5) continue;
        const std::size_t at = std::size_t(i * 8);
        const P p = stem[at], q = stem[at + 1];
        const double dir = std::atan2(q.y - p.y, q.x - p.x), side = i % 2 ? 1 : -1;
        pl.poly(Xf{dir + side * 0.8, u, p}(Leaf(17, 9, side * 1.2)), leaf, raised(0.8 * u, 1.5 * u));
        pl.line({p + polar(1.5 * u, dir + side * 0.8), p + polar(14 * u, dir + side * 0.8 + side * 0.12)}, 0.3 * u,
                0.1 * u, flat(0x9CCB7A, 0.2), Lift{0.1 * u, 0.3 * u, true, 0});
    }
    rose(pl, stem[40] + P{5, -10} * u, 14 * u, 0.3, u);
    rose(pl, {S * 0.84, S * 0.16}, 11 * u, 1.1, u);
    rose(pl, {S * 0.16, S * 0.84}, 11 * u, 2.0, u);
    // Buds.
    for (P b : {P{S * 0.62, S * 0.66}, P{S * 0.36, S * 0.3}}) {
        pl.poly(Xf{-1.9, u, b}(Leaf(8, 5)), leaf, raised(0.8 * u, 1.2 * u));
        pl.poly(Xf{-1.2, u, b}(Leaf(8, 5)), leaf, raised(0.8 * u, 1.2 * u));
        pl.disc(b + P{0, -4} * u, 3.2 * u, Paint{hex(0xD84A6C), 0.5, 0, nullptr, {}}, dome(3 * u));
    }
    return pl.finish(0.8);
}

// An ivy leaf pointing along +x: a long tip and two pairs of side lobes.
Path ivyLeaf(double L) {
    return Polar([L](double a) {
        if (a > kPi) a -= 2 * kPi;
        const double t = std::abs(a);
        const double lobe = std::max({std::exp(-std::pow(t / 0.42, 2)), 0.72 * std::exp(-std::pow((t - 1.25) / 0.38, 2)),
                                      0.42 * std::exp(-std::pow((t - 2.35) / 0.38, 2))});
        return L * (0.3 + 0.7 * lobe);
    }, 120);
}

Image ivy(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0xE4DFCF, 8, S, 79, 0.1));
    const double u = S / 80.0;
    const Paint stemPaint = flat(0x5A4A2A, 0.2);
    const Paint leaf = stroke(0x1F4A1E, 0x3F7A34, 2.5 * u, 0.6);
    const Paint vein = flat(0x9CC48A, 0.2);
    const Path stem = Bezier({0, double(S)}, {S * 0.45, S * 0.95}, {S * 0.55, S * 0.05}, {double(S), 0}, 80);
    pl.line(stem, 1.0 * u, 1.0 * u, stemPaint, raised(0.8 * u, 1 * u));
    for (int i = 0; i < 8; ++i) {
        const std::size_t at = std::size_t(4 + i * 10);
        const P p = stem[at], q = stem[at + 1];
        const double dir = std::atan2(q.y - p.y, q.x - p.x), side = i % 2 ? 1 : -1;
        const double a = dir + side * 1.0;
        const double L = (i % 3 == 1 ? 14.0 : 11.5) * u;
        const P base = p + polar(3 * u, a);
        pl.line({p, base}, 0.5 * u, 0.5 * u, stemPaint, raised(0.6 * u, 0.5 * u));
        pl.poly(Xf{a, 1, base}(ivyLeaf(L)), leaf, raised(1.2 * u, 2 * u));
        for (double va : {0.0, 1.25, -1.25})
            pl.line({base, base + polar(L * (va == 0 ? 0.85 : 0.6), a + va)}, 0.3 * u, 0.12 * u, vein,
                    Lift{0.1 * u, 0.3 * u, true, 0});
    }
    return pl.finish(1.0);
}

// Gold laurel wreaths over deep green, tied with a berry at the top, a
// small sprig of four leaves between them.
Image laurel(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0x173626, 6, S, 83, 0.2));
    const double u = S / 64.0;
    const Paint gold = metal(0xD7AE4C);
    const P C{S / 2.0, S / 2.0};
    const double R = 13 * u;
    pl.ring(C, R, 0.6 * u, gold, raised(0.7 * u, 0.6 * u));
    // Leaves in pairs along the ring, each branch growing up from the bottom.
    for (int side = -1; side <= 1; side += 2)
        for (int i = 0; i < 7; ++i) {
            const double a = kPi / 2 + side * (0.25 + i * 0.4);  // from the bottom round to the top
            const P p = C + polar(R, a);
            const double along = a + side * kPi / 2;              // the way the branch grows
            for (int k = -1; k <= 1; k += 2)
                pl.poly(Xf{along + side * k * 0.55, u, p}(Leaf(8.5, 3.6, side * k * 0.6)), gold,
                        raised(1.2 * u, 1.6 * u));
        }
    pl.disc(C + P{0, -R - 1 * u}, 1.8 * u, Paint{hex(0xB8202A), 1.0, 0, nullptr, {}}, domeOn(1.0 * u, 1.8 * u));
    pl.disc(C + P{0, R}, 1.5 * u, gold, dome(1.5 * u));
    around({0, 0}, 4, kPi / 4, u, [&](Xf f) { pl.poly(f(Xf{0, 1, {1.5, 0}}(Leaf(8, 3.4))), gold, raised(1.2 * u, 1.6 * u)); });
    pl.disc({0, 0}, 1.6 * u, gold, dome(1.6 * u));
    return pl.finish(1.3);
}

Path hollyLeaf(double L, double W) {
    Path top, bottom;
    const int steps = 60;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double w = 0.5 * W * std::pow(std::sin(kPi * std::pow(t, 0.9)), 0.6) *
                         (0.72 + 0.28 * std::pow(std::abs(std::cos(2.5 * kPi * t)), 3));
        top.push_back({t * L, -w});
        bottom.push_back({t * L, w});
    }
    Path out(top);
    for (std::size_t i = bottom.size() - 2; i >= 1; --i) out.push_back(bottom[i]);
    return out;
}

// Sprays of glossy holly with red berries on cream, a gilt dot between.
Image holly(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0xF4EFE2, 4, S, 89, 0.1));
    const double u = S / 72.0;
    const Paint leaf = stroke(0x0F3A1E, 0x2F7A3A, 2.4 * u, 0.9);
    const Paint berry{hex(0xC8161E), 1.0, 0, nullptr, {}};
    const Paint gold = metal(0xD4A848);
    for (P c : {P{S / 2.0, S / 2.0}, P{0, 0}}) {
        const bool big = c.x != 0;
        const double k = big ? 1.0 : 0.75;
        around(c, 3, big ? -0.4 : 0.6, u * k, [&](Xf f) {
            pl.poly(f(Xf{0, 1, {2, 0}}(hollyLeaf(17, 8))), leaf, raised(1.4 * u, 2.2 * u));
            pl.line({f({3, 0}), f({17, 0})}, 0.35 * u, 0.15 * u, flat(0x8CC08A, 0.3), Lift{0.15 * u, 0.3 * u, true, 0});
        });
        around(c, 3, big ? 0.65 : 1.65, u * k, [&](Xf f) { pl.disc(f({2.6, 0}), 2.7 * u * k, berry, domeOn(1.2 * u, 2.6 * u * k)); });
    }
    for (P m : {P{S / 2.0, 0}, P{0, S / 2.0}}) {
        const double a = m.x == 0 ? 0.9 : -0.7;
        for (int k = 0; k < 2; ++k)
            pl.poly(Xf{a + k * 2.6, u * 0.6, m}(Xf{0, 1, {2, 0}}(hollyLeaf(17, 8))), leaf, raised(1.2 * u, 1.8 * u));
        pl.disc(m, 2.0 * u, berry, domeOn(1.0 * u, 2.0 * u));
        pl.poly(Xf{0.3, u, m + P{S / 4.0, S / 4.0}}(Star(4, 3.2, 1.0)), gold, raised(1 * u, 1.5 * u));
    }
    return pl.finish(1.1);
}

// Polka dots raised like enamel, small ones between.
Image dots(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0xC41E30, 5, S, 97, 0.2));
    const double u = S / 40.0;
    const Paint white{hex(0xFBF6EE), 0.9, 0, nullptr, {}};
    pl.disc({S / 2.0, S / 2.0}, 7 * u, white, dome(4 * u));
    pl.disc({0, 0}, 7 * u, white, dome(4 * u));
    for (P m : {P{S / 2.0, 0}, P{0, S / 2.0}}) pl.disc(m, 2.2 * u, white, dome(2 * u));
    return pl.finish(1.0);
}

// Forget-me-nots: little five-petal flowers with a yellow eye, and leaves.
void forgetMeNot(Plate& pl, P c, double r, double a, double u) {
    const Paint petal = stroke(0x2F58B0, 0x8DB6F2, 1.4 * u, 0.4);
    around(c, 5, a, 1, [&](Xf f) { pl.disc(f({r * 0.55, 0}), r * 0.48, petal, raised(0.8 * u, 1.2 * u)); });
    pl.disc(c, r * 0.3, Paint{hex(0xF5D04A), 0.5, 0, nullptr, {}}, domeOn(0.6 * u, r * 0.3));
    pl.disc(c, r * 0.12, flat(0xFFFFFF, 0.5), domeOn(1.0 * u, r * 0.1));
}

Image flowers(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0xF7F1E6, 4, S, 101, 0.1));
    const double u = S / 56.0;
    const Paint leaf = stroke(0x2A5E26, 0x6FA452, 1.6 * u, 0.3);
    struct Spot { P c; double r, a; };
    const Spot spots[] = {{{S * 0.5, S * 0.5}, 10, 0.2}, {{0, 0}, 8.5, 0.9}, {{S * 0.5, S * 0.06}, 5, 0.4},
                          {{S * 0.06, S * 0.5}, 5, 1.4}, {{S * 0.8, S * 0.22}, 5.5, 0.1}, {{S * 0.22, S * 0.8}, 5.5, 2.1}};
    for (const Spot& s : spots)
        for (int i = 0; i < 2; ++i)
            pl.poly(Xf{s.a + 2.2 + i * 1.9, u, s.c}(Xf{0, 1, {s.r * 0.7, 0}}(Leaf(s.r * 1.4, s.r * 0.62, 0.8))), leaf,
                    raised(0.6 * u, 1.0 * u));
    for (const Spot& s : spots) forgetMeNot(pl, s.c, s.r * u, s.a, u);
    return pl.finish(0.8);
}

// A fir branch with its needles, red and gold baubles, on deep blue.
Image fir(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0x0F2740, 7, S, 103, 0.2));
    const double u = S / 80.0;
    const Paint needle = stroke(0x15502E, 0x5FAE6A, 0.5 * u, 0.3);
    const Paint twig = flat(0x5A3C22, 0.2);
    const Path stem = vine(S);
    pl.line(stem, 1.0 * u, 1.0 * u, twig, raised(0.6 * u, 1 * u));
    for (std::size_t i = 0; i + 1 < stem.size(); ++i) {
        const P p = stem[i], q = stem[i + 1];
        const double dir = std::atan2(q.y - p.y, q.x - p.x);
        for (double side : {-1.0, 1.0}) {
            const double a = dir + side * (0.7 + 0.2 * hash01(int(i), int(side), 5));
            const double L = (10 + 3 * hash01(int(i), int(side), 7)) * u;
            pl.line({p, p + polar(L, a)}, 0.75 * u, 0.3 * u, needle, raised(0.8 * u, 0.7 * u));
        }
    }
    auto bauble = [&](P c, double r, std::uint32_t colour) {
        pl.line({c + P{0, -r - 5 * u}, c}, 0.3 * u, 0.3 * u, metal(0xD8B050), raised(0.4 * u, 0.3 * u));
        pl.box(c + P{0, -r}, 1.4 * u, 1.2 * u, 0, metal(0xD8B050), raised(1.2 * u, 0.8 * u));
        pl.disc(c, r, Paint{hex(colour), 1.0, 0.6, nullptr, {}}, domeOn(1.5 * u, r));
    };
    bauble({S * 0.8, S * 0.2}, 6.5 * u, 0xC0182A);
    bauble({S * 0.2, S * 0.8}, 5.5 * u, 0xD8A83A);
    for (P m : {P{S * 0.88, S * 0.62}, P{S * 0.12, S * 0.38}, P{S * 0.6, S * 0.88}}) pl.poly(Xf{0.2, u, m}(Star(5, 3, 1.2)), metal(0xF0D070), raised(0.8 * u, 1 * u));
    return pl.finish(1.1);
}

// Tulips standing in rows on spring green.
Image tulips(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0xE8F0D8, 5, S, 107, 0.1));
    const double u = S / 64.0;
    const Paint stemPaint = flat(0x3E7A32, 0.2);
    const Paint leaf = stroke(0x2E6A2A, 0x6FAA4E, 1.8 * u, 0.35);
    auto tulip = [&](P base, double k, std::uint32_t edge, std::uint32_t core) {
        const Paint petal = stroke(edge, core, 2.4 * u * k, 0.5);
        const P head = base + P{0, -20 * u * k};
        pl.line({base, head}, 0.9 * u * k, 0.9 * u * k, stemPaint, raised(0.6 * u, 0.8 * u));
        pl.poly(Xf{-2.0, u * k, base + P{0, -3 * u * k}}(Leaf(16, 5, -1.5)), leaf, raised(0.8 * u, 1.2 * u));
        pl.poly(Xf{-1.1, u * k, base + P{0, -2 * u * k}}(Leaf(14, 5, 1.5)), leaf, raised(0.8 * u, 1.2 * u));
        pl.poly(Xf{-kPi / 2 - 0.35, u * k, head + P{0, 5 * u * k}}(Leaf(13, 7.5, -0.8, 0.6)), petal, raised(1.2 * u, 2 * u));
        pl.poly(Xf{-kPi / 2 + 0.35, u * k, head + P{0, 5 * u * k}}(Leaf(13, 7.5, 0.8, 0.6)), petal, raised(1.2 * u, 2 * u));
        pl.poly(Xf{-kPi / 2, u * k, head + P{0, 5 * u * k}}(Leaf(13.5, 7, 0, 0.6)), petal, raised(1.6 * u, 2 * u));
    };
    tulip({S * 0.25, S * 0.46}, 1.25, 0xB0102A, 0xF04A5A);
    tulip({S * 0.75, S * 0.96}, 1.25, 0xC25A8A, 0xF5A0C0);
    for (P m : {P{S * 0.75, S * 0.3}, P{0, 0}}) forgetMeNot(pl, m, 4.5 * u, 0.3, u);
    return pl.finish(0.9);
}

// Gzhel tiles: a cobalt lattice with a four-petal flower in each opening.
Image gzhelNet(int S) {
    Plate pl(S, kSS);
    pl.ground(cloudy(0xF6F8FC, 3, S, 109, 0.5));
    const double u = S / 48.0;
    const Paint blue = flat(0x1A3C9E, 0.5);
    const Paint petal = stroke(0x9DB4E8, 0x1438A0, 2.0 * u, 0.5);
    const Lift glaze = raised(0.4 * u, 1.0 * u);
    for (P c : {P{S / 2.0, S / 2.0}, P{0, 0}}) {
        pl.line(diamond(c, S / 2.0), 0.9 * u, 0.9 * u, blue, glaze);
    }
    around({S / 2.0, S / 2.0}, 4, 0, u, [&](Xf f) { pl.poly(f(Xf{0, 1, {1.5, 0}}(Leaf(10, 6.5, 0, 0.6))), petal, glaze); });
    around({S / 2.0, S / 2.0}, 4, kPi / 4, u, [&](Xf f) { pl.disc(f({8.5, 0}), 1.1 * u, blue, glaze); });
    pl.disc({S / 2.0, S / 2.0}, 1.8 * u, blue, glaze);
    around({0, 0}, 4, kPi / 4, u, [&](Xf f) { pl.poly(f(Xf{0, 1, {1.5, 0}}(Leaf(9, 6, 0, 0.6))), petal, glaze); });
    around({0, 0}, 4, 0, u, [&](Xf f) { pl.disc(f({8.5, 0}), 1.1 * u, blue, glaze); });
    pl.disc({0, 0}, 1.8 * u, blue, glaze);
    for (P m : {P{S / 2.0, 0}, P{0, S / 2.0}}) pl.disc(m, 2.2 * u, blue, glaze);
    return pl.finish(0.4);
}

const std::map<std::string, std::function<Image(int)>>& recipes() {
    static const std::map<std::string, std::function<Image(int)>> r = {
        {"filigree", [](int s) { return filigree(s, 0x1E1510, metal(0xD8A640), 0); }},
        {"filigree-silver", [](int s) { return filigree(s, 0x15203C, metal(0xC9D0DA), 1); }},
        {"baroque", baroque},
        {"pearls", [](int s) { return pearls(s, 0x6E3245, 0xF2EAE0); }},
        {"beads", beads},
        {"celtic", [](int s) { return plait(s, {0x173A2A, 0xD6A94A, 0x3A2808, 5, 1.1, true, 0, 0}); }},
        {"ribbons", [](int s) { return plait(s, {0x5A1426, 0xF3E8D6, 0xB8A07E, 6.5, 0.8, false, 0xD9B050, 2}); }},
        {"carved-walnut", [](int s) { return carved(s, "walnut", 0); }},
        {"carved-oak", [](int s) { return carved(s, "oak", 1); }},
        {"hearts", hearts},
        {"stars", stars},
        {"snowflakes", snowflakes},
        {"khokhloma", khokhloma},
        {"gzhel", gzhel},
        {"lace", [](int s) { return lace(s, 0x6C1830, 0xF7F0E4); }},
        {"lace-black", [](int s) { return lace(s, 0xEED3D3, 0x1C1517); }},
        {"meander", meander},
        {"artdeco", artdeco},
        {"guilloche", guilloche},
        {"marquetry", marquetry},
        {"bamboo-trellis", bamboo},
        {"rope", rope},
        {"cross-stitch", crossStitch},
        {"roses", roses},
        {"ivy", ivy},
        {"laurel", laurel},
        {"holly", holly},
        {"dots", dots},
        {"forget-me-nots", flowers},
        {"fir", fir},
        {"tulips", tulips},
        {"gzhel-net", gzhelNet},
        {"ironwork", [](int s) { return filigree(s, 0xE9DFC4, Paint{hex(0x2B2624), 0.6, 0, nullptr, {}}, 2); }},
    };
    return r;
}

// ---- Corner pieces ----

// What a frame ornament's corner block is made of: its ground, the raised
// moulding and rosette, and the rosette's heart.
struct CornerLook {
    std::uint32_t ground;
    Paint main, heart;
    int petals;
    double groundVariation = 6;
    const char* wood = nullptr;  // carved: the wood the block is cut from
};

// A corner block as frames have them where two mouldings meet: a square
// moulding inset from the edges, and in it a rosette of two rings of petals
// round a domed heart, with small beads at the moulding's corners. Nothing
// crosses the piece's edges: it is drawn whole, not repeated.
Image cornerBlock(int S, const CornerLook& k) {
    Image woodGrain;
    Paint ground = cloudy(k.ground, k.groundVariation, S, 61, 0.2), main = k.main, heart = k.heart;
    if (k.wood) {
        woodGrain = DrawTexture(k.wood, S * 2);
        ground = Paint{hex(0xD8CCBC), 0.2, 0, &woodGrain, {}};
        main = heart = Paint{hex(0xFFFFFF), 0.4, 0, &woodGrain, {}};
    }
    Plate pl(S, kSS);
    pl.ground(ground);
    const double u = S / 128.0;
    const P C{S / 2.0, S / 2.0};
    const Lift moulding = raised(2.2 * u, 1.8 * u);
    const double in = 12 * u, half = S / 2.0 - in;
    const Path square = {C + P{-half, -half}, C + P{half, -half}, C + P{half, half}, C + P{-half, half},
                         C + P{-half, -half}};
    pl.line(square, 2.6 * u, 2.6 * u, main, moulding);
    const double inner = half - 9 * u;
    const Path square2 = {C + P{-inner, -inner}, C + P{inner, -inner}, C + P{inner, inner}, C + P{-inner, inner},
                          C + P{-inner, -inner}};
    pl.line(square2, 1.2 * u, 1.2 * u, main, raised(1.4 * u, 1.0 * u));
    for (P corner : {P{-1, -1}, P{1, -1}, P{1, 1}, P{-1, 1}}) pl.disc(C + corner * half, 4.2 * u, main, dome(4.2 * u));
    around(C, k.petals, 0, u, [&](Xf f) {
        pl.poly(f(Xf{0, 1, {6, 0}}(Leaf(30, 17, 0, 0.75))), main, raised(2.6 * u, 3.2 * u));
    });
    around(C, k.petals, kPi / k.petals, u, [&](Xf f) {
        pl.poly(f(Xf{0, 1, {5, 0}}(Leaf(20, 11, 0, 0.75))), main, on(1.2 * u, 2.4 * u, 2.6 * u));
    });
    pl.ring(C, 9.5 * u, 1.1 * u, main, raised(2.4 * u, 1.0 * u));
    pl.disc(C, 7 * u, heart, dome(7 * u));
    return pl.finish(1.3, 0.36);
}

const std::map<std::string, CornerLook>& cornerLooks() {
    static const std::map<std::string, CornerLook> looks = {
        {"filigree", {0x1E1510, metal(0xD8A640), metal(0xE8BE5A), 8}},
        {"filigree-silver", {0x15203C, metal(0xC9D0DA), Paint{hex(0x2C4C9A), 0.9, 0, nullptr, {}}, 8}},
        {"baroque", {0x5A0E1C, metal(0xD8A845), Paint{hex(0xB02A20), 0.9, 0, nullptr, {}}, 8, 9}},
        {"artdeco", {0x111314, metal(0xD9B25A), Paint{hex(0x0F5552), 0.6, 0, nullptr, {}}, 12, 4}},
        {"pearls", {0x6E3245, metal(0xD4A848), Paint{hex(0xF2EAE0), 1.0, 0, nullptr, {}}, 10, 8}},
        {"guilloche", {0x1C3A34, metal(0xC8B27A), metal(0xE0CB8C), 12}},
        {"carved-walnut", {0, {}, {}, 8, 0, "walnut"}},
        {"carved-oak", {0, {}, {}, 6, 0, "oak"}},
        {"celtic", {0x173A2A, metal(0xD6A94A), metal(0xE2BC62), 8, 5}},
        {"khokhloma", {0x110C0A, metal(0xE8B440, 0.8), Paint{hex(0xCF1F17), 1.0, 0, nullptr, {}}, 6, 4}},
        {"gzhel", {0xF6F8FC, flat(0x1438A0, 0.5), flat(0x12308E, 0.5), 7, 3}},
        {"meander", {0x101826, metal(0xD7AA47), metal(0xE6BE5C), 8, 4}},
        {"ironwork",
         {0xE9DFC4, Paint{hex(0x2B2624), 0.6, 0, nullptr, {}}, Paint{hex(0x3A322E), 0.7, 0, nullptr, {}}, 8, 5}},
        {"laurel", {0x1E3B23, metal(0xD9B04E), metal(0xE8C468), 10, 5}},
    };
    return looks;
}

}  // namespace

bool HasCorner(const std::string& name) { return cornerLooks().count(name) != 0; }

Image DrawCorner(const std::string& name, int size) {
    const auto it = cornerLooks().find(name);
    if (it == cornerLooks().end()) throw std::invalid_argument("no corner piece for " + name);
    return cornerBlock(size, it->second);
}

bool IsOrnament(const std::string& name) { return recipes().count(name) != 0; }

Image DrawOrnament(const std::string& name, int size) {
    const auto it = recipes().find(name);
    if (it == recipes().end()) throw std::invalid_argument("no ornament named " + name);
    // Each ornament has a motif at its corner; shifted 8 pixels in, that motif
    // sits whole inside the top and left of a band of the default 20 pixels,
    // and the icon's 8 x 8 corner shows its upper left quarter.
    const Image drawn = it->second(size);
    constexpr int kInset = 8;
    Image out(drawn.w, drawn.h);
    for (int y = 0; y < drawn.h; ++y)
        for (int x = 0; x < drawn.w; ++x) out.at(x + kInset, y + kInset) = drawn.at(x, y);
    return out;
}

std::vector<std::string> OrnamentNames() {
    std::vector<std::string> names;
    for (const auto& [name, f] : recipes()) names.push_back(name);
    return names;
}

}  // namespace ornament
