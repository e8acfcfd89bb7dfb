// ornamentgen: makes the border ornaments (seamless 24-bit BMP tiles), the
// illustrations of the perspective presets and the rounded-corner mask.
//
//   ornamentgen tile OUT.bmp [--texture NAME SIZE] [--relief HEIGHT.png]
//                            [--paint PAINT.png] [--grain N]
//       a tile: a drawn texture, raised by a height picture, with a rendered
//       drawing laid over it and a fine grain, in that order
//       NAME is a texture or a frame ornament; every tile is checked to join
//       itself: across each edge it may differ no more than between the
//       most different neighbouring columns (rows) inside it
//   ornamentgen seams TILE.bmp...
//       prints those figures for each tile
//   ornamentgen corner NAME SIZE OUT.bmp
//       the corner block of a frame ornament, drawn whole (not repeated)
//   ornamentgen caption PRESET MOTIF.png OUT.png
//       the motif warped exactly as perspective preset 0..7 warps a picture
//   ornamentgen mask OUT.png
//       the rounded-corner mask
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "Illustrations.h"
#include "Ornaments.h"
#include "Tiles.h"
#include "core/codecs/Picture.h"
#include "core/util/FileIO.h"
#include "../common/PrintResolution.h"

using namespace ornament;

namespace {

std::uint8_t channel(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5); }

// The border tiles are read as plain 24-bit pictures: rows bottom-up,
// blue-green-red, each row padded to four bytes.
void saveBmp24(const std::string& path, const Image& img) {
    const std::size_t stride = (std::size_t(img.w) * 3 + 3) & ~std::size_t{3};
    const std::size_t data = stride * std::size_t(img.h);
    viramo::Bytes b(54 + data, 0);
    auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + std::size_t(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<std::uint32_t>(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(img.w), 4);
    put(22, static_cast<std::uint32_t>(img.h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, static_cast<std::uint32_t>(data), 4);
    put(38, 11811, 4);  // 300 dots per inch
    put(42, 11811, 4);
    for (int y = 0; y < img.h; ++y) {
        std::uint8_t* row = b.data() + 54 + stride * std::size_t(img.h - 1 - y);
        for (int x = 0; x < img.w; ++x) {
            const Rgb& c = img.at(x, y);
            row[3 * x] = channel(c.b);
            row[3 * x + 1] = channel(c.g);
            row[3 * x + 2] = channel(c.r);
        }
    }
    viramo::WriteFileAtomic(path, b);
}

void checkSize(const viramo::Bitmap32& pic, const Image& img, const std::string& path) {
    if (pic.width() != img.w || pic.height() != img.h)
        throw std::runtime_error(path + " is " + std::to_string(pic.width()) + " x " + std::to_string(pic.height()) +
                                 ", the tile " + std::to_string(img.w) + " x " + std::to_string(img.h));
}

// Mean absolute difference (over rows and channels) between columns a and b,
// or rows a and b, of the tile as it is stored.
double lineDifference(const Image& img, int a, int b, bool columns) {
    double sum = 0;
    const int n = columns ? img.h : img.w;
    for (int i = 0; i < n; ++i) {
        const Rgb& p = columns ? img.at(a, i) : img.at(i, a);
        const Rgb& q = columns ? img.at(b, i) : img.at(i, b);
        sum += std::abs(double(channel(p.r)) - channel(q.r)) + std::abs(double(channel(p.g)) - channel(q.g)) +
               std::abs(double(channel(p.b)) - channel(q.b));
    }
    return sum / (3.0 * n);
}

struct Seam {
    double edge, inside;  // across the wrap edge; largest between neighbours inside
};
Seam seam(const Image& img, bool columns) {
    const int n = columns ? img.w : img.h;
    Seam s{lineDifference(img, n - 1, 0, columns), 0};
    for (int i = 0; i + 1 < n; ++i) s.inside = std::max(s.inside, lineDifference(img, i, i + 1, columns));
    return s;
}

// A drawing that repeats joins itself, but a sharp step may happen to fall
// on the edge; of the shifts by up to three pixels, which barely change the
// corner the dialog's icon shows, take the one whose edge is calmest.
Image settleSeams(const Image& img) {
    auto shifted = [&](int dx, int dy) {
        Image out(img.w, img.h);
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) out.at(x, y) = img.at(x + dx, y + dy);
        return out;
    };
    int bestX = 0, bestY = 0;
    double edgeX = 1e9, edgeY = 1e9;
    for (int d = 0; d < 4; ++d) {
        const Image s = shifted(d, d);
        const double x = seam(s, true).edge, y = seam(s, false).edge;
        if (x < edgeX) edgeX = x, bestX = d;
        if (y < edgeY) edgeY = y, bestY = d;
    }
    Image out = shifted(bestX, bestY);
    const Seam a = seam(out, true), b = seam(out, false);
    if (a.edge > a.inside || b.edge > b.inside)
        throw std::runtime_error("the tile does not join itself: across the side " + std::to_string(a.edge) +
                                 " against " + std::to_string(a.inside) + ", across the top " +
                                 std::to_string(b.edge) + " against " + std::to_string(b.inside));
    return out;
}

Image loadTile(const std::string& path) {
    const viramo::Bitmap32 pic = viramo::LoadPicture(path);
    Image img(pic.width(), pic.height());
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const viramo::Color32 c = pic.pixel(x, y);
            img.at(x, y) = Rgb{double(viramo::RedOf(c)), double(viramo::GreenOf(c)), double(viramo::BlueOf(c))};
        }
    return img;
}

int seams(const std::vector<std::string>& files) {
    for (const std::string& f : files) {
        const Image img = loadTile(f);
        const Seam a = seam(img, true), b = seam(img, false);
        std::printf("%s %dx%d  side %.2f / %.2f  top %.2f / %.2f  %s\n", f.c_str(), img.w, img.h, a.edge, a.inside,
                    b.edge, b.inside, a.edge <= a.inside && b.edge <= b.inside ? "ok" : "SEAM");
    }
    return 0;
}

int tile(const std::vector<std::string>& args) {
    if (args.empty()) throw std::invalid_argument("tile needs an output file");
    Image img;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& opt = args[i];
        auto next = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(opt + " needs a value");
            return args[++i];
        };
        if (opt == "--texture") {
            const std::string name = next();
            const int size = std::stoi(next());
            img = IsOrnament(name) ? DrawOrnament(name, size) : DrawTexture(name, size);
        } else if (opt == "--relief") {
            const std::string path = next();
            const viramo::Bitmap32 pic = viramo::LoadPicture(path);
            if (img.px.empty()) throw std::invalid_argument("--relief needs a texture beneath it");
            // Drawn larger than the tile, a whole number of times, for smooth lighting.
            const int scale = pic.width() / img.w;
            if (scale < 1 || pic.width() != img.w * scale || pic.height() != img.h * scale)
                throw std::runtime_error(path + " is not a whole multiple of the tile's size");
            std::vector<double> height(std::size_t(pic.width()) * std::size_t(pic.height()));
            for (int y = 0; y < pic.height(); ++y)
                for (int x = 0; x < pic.width(); ++x) {
                    const viramo::Color32 c = pic.pixel(x, y);
                    height[std::size_t(y) * std::size_t(pic.width()) + std::size_t(x)] =
                        viramo::Intensity(c) / 255.0 * viramo::AlphaOf(c) / 255.0;
                }
            ApplyRelief(img, height, scale);
        } else if (opt == "--paint") {
            const std::string path = next();
            const viramo::Bitmap32 pic = viramo::LoadPicture(path);
            if (img.px.empty()) img = Image(pic.width(), pic.height(), Rgb{255, 255, 255});
            checkSize(pic, img, path);
            for (int y = 0; y < img.h; ++y)
                for (int x = 0; x < img.w; ++x) {
                    const viramo::Color32 c = pic.pixel(x, y);
                    const Rgb top{double(viramo::RedOf(c)), double(viramo::GreenOf(c)), double(viramo::BlueOf(c))};
                    img.at(x, y) = mix(img.at(x, y), top, viramo::AlphaOf(c) / 255.0);
                }
        } else if (opt == "--grain") {
            if (img.px.empty()) throw std::invalid_argument("--grain needs a tile beneath it");
            AddGrain(img, std::stod(next()), 7);
        } else {
            throw std::invalid_argument("unknown option " + opt);
        }
    }
    if (img.px.empty()) throw std::invalid_argument("tile needs --texture or --paint");
    saveBmp24(args[0], settleSeams(img));
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: ornamentgen tile OUT.bmp [--texture NAME SIZE] [--relief H.png] [--paint P.png] [--grain N]\n"
                 "       ornamentgen seams TILE.bmp...\n"
                 "       ornamentgen corner NAME SIZE OUT.bmp\n"
                 "       ornamentgen caption PRESET MOTIF.png OUT.png\n"
                 "       ornamentgen mask OUT.png\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (command == "tile") return tile(args);
        if (command == "seams") return seams(args);
        if (command == "corner" && args.size() == 3) {
            saveBmp24(args[2], DrawCorner(args[0], std::stoi(args[1])));
            return 0;
        }
        if (command == "caption" && args.size() == 3) {
            contentgen::SaveTagged(args[2], DrawPresetIllustration(std::stoi(args[0]), viramo::LoadPicture(args[1])));
            return 0;
        }
        if (command == "mask" && args.size() == 1) {
            contentgen::SaveTagged(args[0], DrawRoundedMask(600, 450, 36));
            return 0;
        }
        return usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ornamentgen: %s\n", e.what());
        return 1;
    }
}
