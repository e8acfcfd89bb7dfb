#include "Tiles.h"

#include <functional>
#include <map>
#include <stdexcept>

namespace ornament {

namespace {

// Averages ss x ss samples of shade(u, v) per pixel; u and v run over [0, 1)
// across the tile, so a shade that repeats with period 1 gives a seamless tile.
template <class Shade>
Image render(int size, int ss, Shade shade) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgb sum;
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i)
                    sum = sum + shade((x + (i + 0.5) / ss) / size, (y + (j + 0.5) / ss) / size);
            img.at(x, y) = sum * (1.0 / (ss * ss));
        }
    return img;
}

// The same seamless tile shifted by (dx, dy), so a telling feature sits at
// the top-left corner, which the border dialog's small icon shows.
Image rolled(const Image& img, int dx, int dy) {
    Image out(img.w, img.h);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) out.at(x + dx, y + dy) = img.at(x, y);
    return out;
}

// The tile rolled so that the 8 x 8 corner the icon shows varies the most:
// a vein crossing the marble, a fleck in the stone, a fold of the velvet.
Image featureAtCorner(const Image& img) {
    auto lum = [&](int x, int y) {
        const Rgb& c = img.at(x, y);
        return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
    };
    int bestX = 0, bestY = 0;
    double best = -1;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            double sum = 0, sq = 0;
            for (int j = 1; j < 7; ++j)
                for (int i = 1; i < 7; ++i) {
                    const double l = lum(x + i, y + j);
                    sum += l;
                    sq += l * l;
                }
            const double variance = sq / 36 - (sum / 36) * (sum / 36);
            if (variance > best) {
                best = variance;
                bestX = x;
                bestY = y;
            }
        }
    return rolled(img, -bestX, -bestY);
}

// ---- Woods: the grain runs across the tile, along the top and bottom of a border. ----

struct WoodLook {
    Ramp body;        // pale earlywood to dark latewood
    int rings;        // growth lines across the tile
    double figure;    // how far the lines wander
    double pores;     // strength of the short dark pore dashes
    double ribbon;    // strength of the broad lustrous stripes
    int seed;
};

Image wood(int size, const WoodLook& k) {
    return render(size, 2, [&](double u, double v) {
        // The lines wander slowly along the board and a little faster across it.
        const double warp = k.figure * (0.6 * pnoise(u, v, 1, 2, k.seed) + 0.3 * pnoise(u, v, 2, 3, k.seed + 1) +
                                        0.25 * pnoise(u, v, 2, 7, k.seed + 7)) +
                            0.05 * pnoise(u, v, 3, 8, k.seed + 2);
        const double t = v * k.rings + warp;
        const double ring = fract(t);
        // Earlywood darkens slowly towards a fine latewood line, then starts pale again.
        const double late = std::pow(ring, 2.5);
        const double line = std::exp(-std::pow((ring - 0.93) / 0.06, 2));
        const double fine = 0.5 + 0.5 * std::sin(2 * kPi * (v * k.rings * 4 + 3 * warp));
        const double pore = smoothstep(0.18, 0.4, pnoise(u, v, size / 8, size, k.seed + 3));
        const double streak = pnoise(u, v, 1, size / 6, k.seed + 4) + 0.5 * pnoise(u, v, 2, size / 3, k.seed + 5);
        double tone = 0.22 + 0.3 * late + 0.3 * line + 0.08 * fine + k.pores * pore + 0.2 * streak;
        tone += k.ribbon * std::sin(2 * kPi * (2 * v + 0.5 * warp) + 2 * kPi * pnoise(u, v, 1, 1, k.seed + 6));
        return k.body(tone);
    });
}

Image bamboo(int size) {
    const int stalks = 4;
    return render(size, 3, [&](double u, double v) {
        const double sy = v * stalks;
        const int k = static_cast<int>(sy);
        const double ly = sy - k;  // 0 at the top of a stalk, 1 at its bottom
        // Each stalk has its own tint and one node; the first node sits at the
        // tile's corner so the small icon shows it.
        const double tint = hash01(k, 0, 41);
        const double node = k == 0 ? 5.5 / size : 0.2 + 0.6 * hash01(k, 1, 41);
        double du = std::abs(u - node);
        du = std::min(du, 1 - du) * size;
        // The stalk is a little thinner between nodes, so dark gaps open there.
        const double bulge = std::exp(-std::pow(du / 2.2, 2));
        const double half = 0.45 + 0.05 * bulge;
        const double n = (ly - 0.5) / half;
        if (std::abs(n) >= 1) return hex(0x2E2410);
        const double round = std::sqrt(1 - n * n);
        Rgb c = mix(hex(0xD9C27C), hex(0xB7B66A), tint * 0.7);
        c = mix(c, hex(0xC9A560), 0.5 * smoothstep(0.2, 0.8, pnoise(u, v, 3, stalks, 45 + k) + 0.5));
        c = c * (0.45 + 0.6 * round);
        c = lift(c, 40 * std::exp(-std::pow((n + 0.35) / 0.22, 2)));  // gloss along the top
        c = lift(c, 6 * pnoise(u, v, 2, size * 2, 43 + k));            // fibres
        // The node: a thin dark groove between two pale swellings, with a
        // brownish flush spreading along the stalk from it.
        const double groove = std::exp(-std::pow(du / 0.55, 2));
        const double swell = std::exp(-std::pow((du - 1.5) / 0.9, 2));
        const double flush = std::exp(-du / 5.0);
        c = mix(c, hex(0xA88B4A), 0.4 * flush);
        c = lift(c, 26 * swell * round);
        c = mix(c, hex(0x4E3C18), groove * 0.85 * round);
        // Soft shadow towards the stalk's rim.
        return mix(hex(0x2E2410), c, smoothstep(0.0, 0.18, 1 - std::abs(n)));
    });
}

Image cork(int size) {
    const Ramp granule{0x8C5A30, 0xB07A45, 0xC8945A, 0xDAB07A};
    return render(size, 2, [&](double u, double v) {
        const Cell a = pcells(u, v, size / 4, size / 4, 51);
        const Cell b = pcells(u, v, size / 2, size / 2, 57);
        double t = 0.55 * a.id + 0.45 * b.id;
        t += 0.1 * pnoise(u, v, size / 2, size / 2, 59);
        Rgb c = granule(t);
        // Crevices between granules and the odd dark pit.
        c = c * (0.72 + 0.28 * smoothstep(0.0, 0.25, a.f2 - a.f1));
        if (b.id > 0.93) c = mix(c, hex(0x4A2C16), 0.55 * (1 - smoothstep(0.15, 0.35, b.f1)));
        return c;
    });
}

// ---- Papers and leather ----

// Short fibres laid in random directions; light and dark ones.
void addFibres(Image& img, int count, int seed, Rgb light, Rgb dark, double strength) {
    for (int i = 0; i < count; ++i) {
        const double x0 = hash01(i, 0, seed) * img.w, y0 = hash01(i, 1, seed) * img.h;
        const double a = hash01(i, 2, seed) * kPi;
        const double len = 4 + 9 * hash01(i, 3, seed);
        const Rgb col = hash01(i, 4, seed) < 0.6 ? light : dark;
        const double dx = std::cos(a), dy = std::sin(a);
        const double alpha = strength * (0.4 + 0.6 * hash01(i, 5, seed));
        for (double s = 0; s < len; s += 0.5) {
            const double px = x0 + dx * s, py = y0 + dy * s;
            const int ix = static_cast<int>(std::floor(px)), iy = static_cast<int>(std::floor(py));
            const double fx = px - ix, fy = py - iy;
            const double taper = std::sin(kPi * s / len) * alpha * 0.5;
            img.at(ix, iy) = mix(img.at(ix, iy), col, taper * (1 - fx) * (1 - fy));
            img.at(ix + 1, iy) = mix(img.at(ix + 1, iy), col, taper * fx * (1 - fy));
            img.at(ix, iy + 1) = mix(img.at(ix, iy + 1), col, taper * (1 - fx) * fy);
            img.at(ix + 1, iy + 1) = mix(img.at(ix + 1, iy + 1), col, taper * fx * fy);
        }
    }
}

Image kraft(int size) {
    Image img = render(size, 1, [&](double u, double v) {
        Rgb c = hex(0xB88E5E);
        c = lift(c, 10 * pfbm(u, v, 3, 3, 61, 3));
        c = lift(c, 9 * pnoise(u, v, size / 2, size / 2, 63));
        return c;
    });
    addFibres(img, size * 2, 65, hex(0xCCA779), hex(0x8E6A44), 0.4);
    // Specks of bark and dark fibre pressed into the sheet.
    for (int i = 0; i < size / 5; ++i) {
        const int x = static_cast<int>(hash01(i, 0, 67) * img.w), y = static_cast<int>(hash01(i, 1, 67) * img.h);
        img.at(x, y) = mix(img.at(x, y), hex(0x5A3A1E), 0.35 + 0.3 * hash01(i, 2, 67));
    }
    return img;
}

Image parchment(int size) {
    Image img = render(size, 1, [&](double u, double v) {
        const double blot = pfbm(u, v, 3, 3, 71, 4);
        Rgb c = mix(hex(0xF3E6C6), hex(0xE0C898), smoothstep(-0.3, 0.8, blot));
        c = mix(c, hex(0xC6A26E), 0.35 * smoothstep(0.4, 0.9, pfbm(u, v, 5, 5, 73, 3)));
        c = lift(c, 5 * pnoise(u, v, size / 2, size / 2, 75));
        return c;
    });
    addFibres(img, size, 77, hex(0xFBF0D6), hex(0xC7A777), 0.35);
    return img;
}

Image leather(int size) {
    return render(size, 3, [&](double u, double v) {
        const Cell c = pcells(u, v, size / 3, size / 3, 81, 1.0);
        const double crease = smoothstep(0.0, 0.35, c.f2 - c.f1);
        const double dome = -(c.dx + c.dy) * 0.5;  // light from the top left
        const double wrinkle = std::abs(pnoise(u, v, 3, 5, 87) + 0.5 * pnoise(u, v, 6, 10, 88));
        Rgb col = mix(hex(0x5C2A12), hex(0xA2602E), 0.5 + 0.5 * pfbm(u, v, 3, 3, 83, 3));
        col = lift(col, 16 * dome * crease);
        col = col * (0.8 + 0.2 * crease) * (0.82 + 0.18 * smoothstep(0.0, 0.08, wrinkle));
        col = lift(col, 4 * pnoise(u, v, size, size, 85));
        return col;
    });
}

// ---- Stones ----

// Marble veins: lines of equal phase of a field that drifts once across the
// tile diagonally and is bent by a fractal noise half a period strong, so
// each vein meanders, thickens and thins along its own course and no two
// run alike inside the tile; a second family crossing the other way, and
// fine cracks fading in and out, come between them. Widths are in pixels:
// the distance to a vein is the phase's remainder over its slope. main is 1
// on a vein's core, haze the soft cloud round it, fine a thin crack.
struct Veins {
    double main, haze, fine;
};

Veins marbleVeins(double u, double v, int size, int seed) {
    auto bend = [&](double x, double y, int s) { return 0.55 * pfbm(x, y, 2, 2, seed + s, 4); };
    auto distance = [&](auto phase) {
        const double e = 0.25 / size, f = phase(u, v);
        const double gx = (phase(u + e, v) - f) / e, gy = (phase(u, v + e) - f) / e;
        return std::abs(std::remainder(f, 1.0)) / std::max(1e-6, std::hypot(gx, gy)) * size;
    };
    const double d = distance([&](double x, double y) { return x + y + bend(x, y, 3); });
    const double d2 = distance([&](double x, double y) { return x - 2 * y + bend(x, y, 4); });
    const double dc = distance([&](double x, double y) { return 3 * x + y + 1.4 * bend(x, y, 5); });
    // The veins thicken and thin along their length; the others fade in and out.
    const double width = 0.9 + 2.8 * smoothstep(-0.4, 0.6, pnoise(u, v, 3, 3, seed + 6));
    const double second = smoothstep(-0.2, 0.3, pnoise(u, v, 2, 2, seed + 7));
    const double crack = smoothstep(0.0, 0.4, pnoise(u, v, 2, 3, seed + 8));
    return {std::max(std::exp(-std::pow(d / width, 2)), 0.6 * second * std::exp(-std::pow(d2 / (0.6 * width), 2))),
            std::exp(-std::pow(d / (width * 9), 2)), crack * std::exp(-std::pow(dc / 0.7, 2))};
}

Image whiteMarble(int size) {
    return render(size, 2, [&](double u, double v) {
        const double cloud = pfbm(u, v, 2, 2, 91, 5);
        Rgb c = mix(hex(0xF7F6F2), hex(0xDCDBDA), smoothstep(-0.2, 0.9, cloud));
        const Veins k = marbleVeins(u, v, size, 93);
        c = mix(c, hex(0xC9C9CD), k.haze * 0.45);  // the soft haze around a vein
        c = mix(c, hex(0x7F818A), k.main * 0.85);
        c = mix(c, hex(0xA6A8AF), k.fine * 0.7);
        return c;
    });
}

Image greenMarble(int size) {
    return render(size, 2, [&](double u, double v) {
        const double cloud = pfbm(u, v, 3, 3, 107, 5);
        Rgb c = mix(hex(0x0E3526), hex(0x2C7052), smoothstep(-0.6, 0.8, cloud));
        c = mix(c, hex(0x061410), 0.7 * smoothstep(0.25, 0.8, pfbm(u, v, 2, 2, 109, 4)));
        const Veins k = marbleVeins(u, v, size, 111);
        c = mix(c, hex(0x5FA784), k.haze * 0.35);
        c = mix(c, hex(0xD8EEE0), k.main * 0.75);
        c = mix(c, hex(0x9ACDB2), k.fine * 0.8);
        return c;
    });
}

Image blackMarble(int size) {
    return render(size, 2, [&](double u, double v) {
        const double cloud = pfbm(u, v, 2, 2, 121, 5);
        Rgb c = mix(hex(0x111113), hex(0x2A2A2F), smoothstep(-0.4, 0.9, cloud));
        const Veins k = marbleVeins(u, v, size, 123);
        c = mix(c, hex(0x55555A), k.haze * 0.35);
        c = mix(c, hex(0xF2F0EA), k.main);
        c = mix(c, hex(0xB4B0A8), k.fine * 0.8);
        return c;
    });
}

Image granite(int size) {
    return render(size, 2, [&](double u, double v) {
        const Cell a = pcells(u, v, size / 2, size / 2, 131, 1.0);
        const Cell b = pcells(u, v, size / 3, size / 3, 133, 1.0);
        auto mineral = [](double id) {
            if (id < 0.22) return hex(0x232325);
            if (id < 0.47) return hex(0x66666A);
            if (id < 0.77) return hex(0xA9A6A2);
            if (id < 0.9) return hex(0xB98E84);
            return hex(0xE2DFD9);
        };
        Rgb c = mix(mineral(a.id), mineral(b.id), 0.35);
        c = lift(c, 8 * pnoise(u, v, size, size, 135));
        return c;
    });
}

Image brick(int size) {
    // Four courses, two bricks a course; shifted so a joint crosses the icon corner.
    const double course = size / 4.0, length = size / 2.0, mortar = 2.0;
    const double ox = 4.0, oy = 6.0;
    return render(size, 3, [&](double u, double v) {
        const double x = fract((u * size + ox) / size) * size, y = fract((v * size + oy) / size) * size;
        const int row = static_cast<int>(y / course);
        const double shift = (row % 2) * length / 2;
        const double bx = fract((x + shift) / length) * length;
        const int col = wrap(static_cast<int>(std::floor((x + shift) / length)), 2);
        const double by = y - row * course;
        const double edge = std::min({bx, length - mortar - bx, by, course - mortar - by});
        const double id = hash01(col, row, 141);
        Rgb b = mix(hex(0x9E4330), hex(0xB9634A), id);
        if (hash01(col, row, 143) > 0.75) b = mix(b, hex(0x7A3226), 0.5);
        b = lift(b, 12 * pfbm(u, v, 8, 8, 145, 2));
        b = mix(b, hex(0x5E2A1E), 0.25 * smoothstep(0.4, 0.9, pfbm(u, v, 4, 4, 147, 3)));
        // Light from above: a bright top arris, a shaded lower one.
        const double below = std::max(0.0, course - mortar - by);
        b = lift(b, 16 * std::exp(-std::max(0.0, by) / 0.8) - 18 * std::exp(-below / 0.8));
        Rgb m = lift(hex(0xB9B1A3), 10 * pnoise(u, v, size / 2, size / 2, 149));
        m = m * (by > course - mortar ? 0.82 : 1.0);
        return mix(m, b, smoothstep(-0.3, 0.4, edge));
    });
}

Image mosaic(int size) {
    const int n = size / 6;
    auto colour = [](double id) {
        if (id < 0.30) return hex(0x1F4E9C);
        if (id < 0.52) return hex(0x2F86B4);
        if (id < 0.70) return hex(0x3FA7A6);
        if (id < 0.84) return hex(0x163A78);
        if (id < 0.93) return hex(0xE9E6DC);
        return hex(0xD6A946);
    };
    return render(size, 4, [&](double u, double v) {
        const double x = u * n, y = v * n;
        const int cx = static_cast<int>(x), cy = static_cast<int>(y);
        // Each tessera is a slightly uneven, slightly turned square.
        const double jx = (hash01(cx, cy, 151) - 0.5) * 0.12, jy = (hash01(cx, cy, 153) - 0.5) * 0.12;
        const double half = 0.40 + 0.035 * hash01(cx, cy, 155);
        const double turn = (hash01(cx, cy, 157) - 0.5) * 0.12;
        const double lx = x - cx - 0.5 - jx, ly = y - cy - 0.5 - jy;
        const double rx = lx * std::cos(turn) - ly * std::sin(turn), ry = lx * std::sin(turn) + ly * std::cos(turn);
        const double d = std::max(std::abs(rx), std::abs(ry)) - half;
        Rgb t = colour(hash01(cx, cy, 159));
        t = lift(t, 14 * (hash01(cx, cy, 161) - 0.5));
        t = lift(t, -22 * (rx + ry));  // glazed face tilted a little to the light
        t = lift(t, 5 * pnoise(u, v, size, size, 163));
        const Rgb grout = lift(hex(0xC9C2B4), 6 * pnoise(u, v, size / 2, size / 2, 165));
        return mix(t, grout * 0.92, smoothstep(-0.04, 0.02, d));
    });
}

// ---- Metals ----

Image brushedMetal(int size, const Ramp& ramp, int seed, double wash) {
    return render(size, 2, [&](double u, double v) {
        // Brushing: long thin scratches along the band over a slow wash of light.
        const double fine = pnoise(u, v, 2, size * 2, seed) + 0.7 * pnoise(u, v, 3, size, seed + 1);
        const double medium = pnoise(u, v, 2, size / 4, seed + 2);
        const double broad = pfbm(u, v, 1, 2, seed + 3, 3);
        const double t = 0.55 + wash * broad + 0.12 * medium + 0.11 * fine;
        return ramp(t);
    });
}

// ---- Fabrics ----

// Cross-section of a round thread: 0 at its edges, 1 along its middle.
double threadRound(double f) { return std::sqrt(std::max(0.0, 1 - std::pow(2 * f - 1, 2))); }

Image linen(int size) {
    const int threads = size / 2;
    return render(size, 3, [&](double u, double v) {
        const double X = u * threads, Y = v * threads;
        const int tx = static_cast<int>(X), ty = static_cast<int>(Y);
        const bool warpOver = (tx + ty) % 2 == 0;
        // Slubs: each thread thickens and pales along its length.
        const double slubWarp = pnoise(u, v, threads, 4, 171 + 0) + 0.5 * (hash01(tx, 0, 173) - 0.5);
        const double slubWeft = pnoise(u, v, 4, threads, 175) + 0.5 * (hash01(ty, 0, 177) - 0.5);
        const double f = warpOver ? X - tx : Y - ty;
        const double slub = warpOver ? slubWarp : slubWeft;
        Rgb c = mix(hex(0xCBB996), hex(0xE2D6BD), 0.5 + 0.6 * slub);
        c = c * (0.62 + 0.38 * threadRound(f));
        const double along = warpOver ? Y - ty : X - tx;
        c = c * (0.85 + 0.15 * std::sin(kPi * along));  // dips where the thread goes under
        return c;
    });
}

Image denim(int size) {
    const int threads = size * 5 / 8;  // a multiple of four: the twill repeats
    return render(size, 3, [&](double u, double v) {
        const double X = u * threads, Y = v * threads;
        const int tx = static_cast<int>(X), ty = static_cast<int>(Y);
        const bool warpOver = wrap(tx + ty, 4) != 0;  // three over, one under: the twill diagonal
        Rgb c;
        if (warpOver) {
            // Indigo wears unevenly: paler slubs along each warp thread.
            const double fade = pnoise(u, v, threads, 3, 181) + 0.5 * (hash01(tx, 0, 183) - 0.5) +
                                0.5 * pfbm(u, v, 2, 2, 187, 3);
            c = mix(hex(0x1C3158), hex(0x5676A6), 0.35 + 0.55 * fade);
            c = c * (0.72 + 0.28 * threadRound(X - tx));
        } else {
            c = lift(hex(0x98A2B2), 12 * (hash01(ty, 0, 185) - 0.5)) * (0.75 + 0.25 * threadRound(Y - ty));
        }
        return c;
    });
}

Image velvet(int size) {
    const Ramp pile{0x2E0610, 0x5E0F20, 0x8A1B31, 0xB73A50, 0xD9788A};
    return render(size, 2, [&](double u, double v) {
        const double a = pfbm(u, v, 3, 3, 191, 4);
        const double b = pfbm(u + 0.3 * a, v, 2, 4, 193, 4);
        double t = 0.38 + 0.35 * a + 0.3 * std::abs(b) - 0.1;
        t += 0.04 * pnoise(u, v, size, size, 195);
        return pile(t);
    });
}

Image tartan(int size) {
    // Half the sett in pixels; the other half is its mirror image.
    struct Band {
        std::uint32_t colour;
        int width;
    };
    const Band half[] = {{0xA8182A, 8}, {0x1C1C22, 2}, {0xA8182A, 2}, {0x1F2D5C, 6}, {0xA8182A, 1},
                         {0xEDEBE2, 1}, {0xA8182A, 1}, {0x1D5A3C, 7}, {0xE2B63E, 1}, {0x1D5A3C, 3}};
    std::vector<Rgb> sett;
    for (const Band& b : half)
        for (int i = 0; i < b.width; ++i) sett.push_back(hex(b.colour));
    const int n = static_cast<int>(sett.size());
    for (int i = n - 1; i >= 0; --i) sett.push_back(sett[std::size_t(i)]);
    const int period = static_cast<int>(sett.size());
    return render(size, 1, [&](double u, double v) {
        const int x = static_cast<int>(u * size), y = static_cast<int>(v * size);
        const bool warpOver = wrap(x + y, 4) < 2;  // two over, two under
        // Started inside the sett so the corner shows dark bands crossing the red.
        Rgb c = warpOver ? sett[std::size_t((x + 5) % period)] : sett[std::size_t((y + 5) % period)];
        c = c * (warpOver ? 1.0 : 0.9);
        return lift(c, 6 * (hash01(x, y, 201) - 0.5));
    });
}

Image knitted(int size) {
    const double cw = 10, rh = 8;
    const int cols = static_cast<int>(size / cw), rows = static_cast<int>(size / rh);
    return render(size, 3, [&](double u, double v) {
        const double x = u * size, y = v * size;
        const int c = static_cast<int>(x / cw), r = static_cast<int>(y / rh);
        double best = 0, fibre = 0;
        int bestR = r;
        // A stitch's two legs reach into the rows around it.
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const double cx = (c + dc) * cw + cw / 2, cy = (r + dr) * rh + rh / 2;
                for (int side = -1; side <= 1; side += 2) {
                    const double ex = cx + side * 1.9, ey = cy + 0.5;
                    const double ang = side * 0.45;  // legs lean in towards the bottom
                    const double px = x - ex, py = y - ey;
                    const double a = px * std::cos(ang) + py * std::sin(ang);   // across the leg
                    const double b = -px * std::sin(ang) + py * std::cos(ang);  // along the leg
                    const double q = (a / 2.0) * (a / 2.0) + (b / 5.0) * (b / 5.0);
                    const double h = 1 - q;
                    if (h > best) {
                        best = h;
                        bestR = r + dr;
                        fibre = std::sin(a * 1.6 - b * 2.2 * side);
                    }
                }
            }
        if (best <= 0) return hex(0x4A0A12);
        const double shade = std::sqrt(best);
        Rgb col = mix(hex(0x6A0E16), hex(0xD0383E), shade);
        col = lift(col, 6 * (hash01(wrap(c, cols), wrap(bestR, rows), 211) - 0.5));
        col = lift(col, 9 * fibre * shade);
        return mix(hex(0x4A0A12), col, smoothstep(0.0, 0.35, best));
    });
}

const std::map<std::string, std::function<Image(int)>>& recipes() {
    static const std::map<std::string, std::function<Image(int)>> table = {
        {"oak", [](int s) {
             return wood(s, {Ramp{0xEBD2A0, 0xDDBB83, 0xC49A62, 0x9A7045}, 7, 0.6, 0.3, 0.0, 11});
         }},
        {"walnut", [](int s) {
             return wood(s, {Ramp{0x9A6E4A, 0x7A5234, 0x573622, 0x3A2315}, 6, 0.9, 0.25, 0.0, 21});
         }},
        {"mahogany", [](int s) {
             return wood(s, {Ramp{0xB45C3C, 0x933F27, 0x722C1A, 0x521C10}, 9, 0.6, 0.25, 0.12, 31});
         }},
        {"bamboo", bamboo},
        {"cork", cork},
        {"kraft", kraft},
        {"parchment", parchment},
        {"leather", leather},
        {"marble-white", [](int s) { return featureAtCorner(whiteMarble(s)); }},
        {"marble-green", [](int s) { return featureAtCorner(greenMarble(s)); }},
        {"marble-black", [](int s) { return featureAtCorner(blackMarble(s)); }},
        {"granite", [](int s) { return featureAtCorner(granite(s)); }},
        {"brick", brick},
        {"mosaic", mosaic},
        {"gold", [](int s) {
             return brushedMetal(s, Ramp{0x6E4A12, 0xA67A24, 0xD4AA4A, 0xF3D98A, 0xFFF4CC}, 221, 0.3);
         }},
        {"silver", [](int s) {
             return brushedMetal(s, Ramp{0x5E636B, 0x9299A3, 0xC3C8CF, 0xE4E7EB, 0xFBFCFD}, 231, 0.24);
         }},
        {"linen", linen},
        {"denim", denim},
        {"velvet", [](int s) { return featureAtCorner(velvet(s)); }},
        {"tartan", tartan},
        {"knitted", knitted},
    };
    return table;
}

}  // namespace

Image DrawTexture(const std::string& name, int size) {
    const auto& table = recipes();
    const auto it = table.find(name);
    if (it == table.end()) throw std::invalid_argument("unknown texture " + name);
    return it->second(size);
}

std::vector<std::string> TextureNames() {
    std::vector<std::string> names;
    for (const auto& [name, draw] : recipes()) names.push_back(name);
    return names;
}

void ApplyRelief(Image& base, const std::vector<double>& height, int scale) {
    const int w = base.w * scale, h = base.h * scale;
    // One running-box pass each way, about half a tile pixel wide, wrapping at
    // the edges: the slopes stay steep but lose their stair steps.
    const int r = std::max(1, scale / 2);
    std::vector<double> a = height, b(a.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0;
            for (int d = -r; d <= r; ++d) s += a[std::size_t(y * w + wrap(x + d, w))];
            b[std::size_t(y * w + x)] = s / (2 * r + 1);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0;
            for (int d = -r; d <= r; ++d) s += b[std::size_t(wrap(y + d, h) * w + x)];
            a[std::size_t(y * w + x)] = s / (2 * r + 1);
        }
    auto at = [&](int x, int y) { return a[std::size_t(wrap(y, h) * w + wrap(x, w))]; };
    const double lx = -0.5, ly = -0.6, lz = 0.62;  // light from the top left, a little raised
    const double steep = 1.6 * scale;               // height 0..1 rises over about a tile pixel
    Image out(base.w, base.h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double gx = (at(x + 1, y) - at(x - 1, y)) * steep, gy = (at(x, y + 1) - at(x, y - 1)) * steep;
            const double len = std::sqrt(gx * gx + gy * gy + 1);
            const double nx = -gx / len, ny = -gy / len, nz = 1 / len;
            const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz) / lz;
            // Mirror direction for a viewer straight above: highlights on slopes facing the light.
            const double rz = 2 * (nx * lx + ny * ly + nz * lz) * nz - lz;
            const double glint = std::pow(std::max(0.0, rz), 24);
            const double depth = 0.7 + 0.3 * at(x, y);  // recesses stay darker
            // Shade deepens towards brown rather than grey, as polished gold does.
            const double k = diffuse * depth;
            const Rgb& b0 = base.at(x / scale, y / scale);
            const Rgb shaded{b0.r * k, b0.g * std::pow(k, 1.2), b0.b * std::pow(k, 1.6)};
            const Rgb c = shaded + Rgb{255, 236, 180} * (0.45 * glint);
            Rgb& o = out.at(x / scale, y / scale);
            o = o + c * (1.0 / (scale * scale));
        }
    base = out;
}

void AddGrain(Image& img, double strength, int seed) {
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) img.at(x, y) = lift(img.at(x, y), strength * (hash01(x, y, seed) - 0.5));
}

}  // namespace ornament
