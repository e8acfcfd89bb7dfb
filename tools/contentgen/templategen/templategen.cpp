// templategen: makes the collage templates, category pictures and decorations
// from the drawing sources in content/templates/ (see its README.md).
//
//   prepare MANIFEST CATEGORY NAME SRCDIR WORKDIR INI
//       reads the template's line of the manifest (its window), writes
//       WORKDIR/NAME.card.svg and WORKDIR/NAME.mask.svg for the SVG renderer,
//       and the template's description INI.
//   finish CARD.png MASK.png CARD.INI SAMPLE CARD.jpg MASK.jpg
//       turns the rendered card and in-mask into the shipped JPEG files,
//       refusing a card that is not opaque outside its window; the card's
//       window shows the sample photograph as the program would place it.
//   decor IN.png OUT.png
//       a decoration rendered on transparency, cut to its drawing on a key
//       colour of its own (no anti-aliased fringe), checked for edge pixels
//       that would stand out on a dark or a light card.
//   compose CARD.jpg MASK.jpg CARD.INI PHOTO OUT.jpg [WIDTH HEIGHT]
//       puts a photograph behind a card through the program's own card step
//       and placement; magenta shows any part of the window the photograph
//       would not reach. Makes the category pictures and serves to look at a
//       template.
//   gallery BINDIR OUTDIR
//       contact sheets of the content in BINDIR: every template as a card
//       with the sample photograph, the decorations on a dark and a light
//       card, the ornaments as border bands, the perspective illustrations
//       and the category pictures.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/codecs/Picture.h"
#include "core/commands/Editing.h"
#include "core/composition/Borders.h"
#include "core/composition/CardStep.h"
#include "core/composition/PhotoPlacement.h"
#include "core/composition/TemplateCatalogue.h"
#include "core/composition/TemplateDescription.h"
#include "core/document/Document.h"
#include "core/gfx/Bitmap32.h"
#include "core/gfx/Resample.h"

using namespace viramo;

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// top laid over an opaque under by top's alpha; the result is opaque.
Color32 Over(Color32 top, Color32 under) {
    const std::uint32_t a = AlphaOf(top), ia = 255 - a;
    return MakeColor32((RedOf(top) * a + RedOf(under) * ia) / 255, (GreenOf(top) * a + GreenOf(under) * ia) / 255,
                       (BlueOf(top) * a + BlueOf(under) * ia) / 255);
}

// src laid over dst with its top-left corner at (ox, oy); src lies inside dst.
void DrawOver(Bitmap32& dst, const Bitmap32& src, int ox, int oy) {
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) dst.setPixel(ox + x, oy + y, Over(src.pixel(x, y), dst.pixel(ox + x, oy + y)));
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) fail("cannot write " + path);
}

std::string num(double v) {
    if (std::fabs(v - std::round(v)) < 1e-9) return std::to_string(static_cast<long long>(std::llround(v)));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// ---------------------------------------------------------------------------
// The window of a template: one manifest line.

struct Template {
    std::string category, name;
    int width = 0, height = 0;
    std::string shape;           // rect, ellipse, heart, arch, quad, poly
    std::vector<double> coords;  // as written after the shape
    double radius = 0;           // corner radius of a rect
    double feather = 0;          // width of the soft inner edge
    bool pers = false;
    bool rotate5 = false;
    // Filled by layout():
    int bx = 0, by = 0, bw = 0, bh = 0;  // INI box: left, top, width, height
    std::string path;                    // SVG path data of the window
    std::map<std::string, double> vars;  // for the expressions in the source
};

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream s(line);
    for (std::string w; s >> w;) out.push_back(w);
    return out;
}

Template findTemplate(const std::string& manifest, const std::string& category, const std::string& name) {
    std::istringstream in(readText(manifest));
    for (std::string line; std::getline(in, line);) {
        auto w = words(line.substr(0, line.find('#')));
        if (w.size() < 4 || w[0] != category || w[1] != name) continue;
        Template t;
        t.category = category;
        t.name = name;
        if (std::sscanf(w[2].c_str(), "%dx%d", &t.width, &t.height) != 2) fail("bad size in: " + line);
        t.shape = w[3];
        for (size_t i = 4; i < w.size(); ++i) {
            const std::string& tok = w[i];
            if (tok == "pers") t.pers = true;
            else if (tok == "rotate5") t.pers = t.rotate5 = true;
            else if (tok.rfind("r=", 0) == 0) t.radius = std::stod(tok.substr(2));
            else if (tok.rfind("feather=", 0) == 0) t.feather = std::stod(tok.substr(8));
            else t.coords.push_back(std::stod(tok));
        }
        return t;
    }
    fail("no line for " + category + " " + name + " in " + manifest);
}

// Builds the window's path and box, and checks what the placement needs.
void layout(Template& t) {
    auto need = [&](size_t n) {
        if (t.coords.size() != n) fail(t.category + "/" + t.name + ": " + t.shape + " wants " + std::to_string(n) + " numbers");
    };
    auto& v = t.vars;
    std::ostringstream d;
    if (t.shape == "quad" || t.shape == "poly") {
        if (t.shape == "quad") need(8);
        if (t.coords.size() < 6 || t.coords.size() % 2) fail(t.category + "/" + t.name + ": odd point list");
        double minx = 1e9, miny = 1e9, maxx = -1e9, maxy = -1e9;
        for (size_t i = 0; i < t.coords.size(); i += 2) {
            const double x = t.coords[i], y = t.coords[i + 1];
            d << (i ? " L" : "M") << num(x) << ' ' << num(y);
            minx = std::min(minx, x), maxx = std::max(maxx, x), miny = std::min(miny, y), maxy = std::max(maxy, y);
            std::string point = "p";
            point += std::to_string(i / 2);
            v[point + 'x'] = x;
            v[point + 'y'] = y;
        }
        d << " Z";
        // Corners stand on pixels, so the box counts both end pixels.
        t.bx = static_cast<int>(minx), t.by = static_cast<int>(miny);
        t.bw = static_cast<int>(maxx - minx) + 1, t.bh = static_cast<int>(maxy - miny) + 1;
        v["x"] = minx, v["y"] = miny, v["w"] = maxx - minx, v["h"] = maxy - miny;
    } else {
        need(4);
        const double x = t.coords[0], y = t.coords[1], w = t.coords[2], h = t.coords[3];
        t.bx = static_cast<int>(x), t.by = static_cast<int>(y), t.bw = static_cast<int>(w), t.bh = static_cast<int>(h);
        v["x"] = x, v["y"] = y, v["w"] = w, v["h"] = h;
        auto P = [&](double u, double q) { return num(x + u * w) + ' ' + num(y + q * h); };
        if (t.shape == "rect") {
            const double r = std::min({t.radius, w / 2, h / 2});
            if (r <= 0) {
                d << "M" << num(x) << ' ' << num(y) << " H" << num(x + w) << " V" << num(y + h) << " H" << num(x) << " Z";
            } else {
                const std::string R = num(r) + ' ' + num(r) + " 0 0 1 ";
                d << "M" << num(x + r) << ' ' << num(y) << " H" << num(x + w - r) << " A" << R << num(x + w) << ' '
                  << num(y + r) << " V" << num(y + h - r) << " A" << R << num(x + w - r) << ' ' << num(y + h)
                  << " H" << num(x + r) << " A" << R << num(x) << ' ' << num(y + h - r) << " V" << num(y + r)
                  << " A" << R << num(x + r) << ' ' << num(y) << " Z";
            }
        } else if (t.shape == "ellipse") {
            const std::string R = num(w / 2) + ' ' + num(h / 2) + " 0 1 1 ";
            d << "M" << P(0, 0.5) << " A" << R << P(1, 0.5) << " A" << R << P(0, 0.5) << " Z";
        } else if (t.shape == "arch") {
            // Straight sides under a half-ellipse as wide as the window.
            const double ry = std::min(w / 2, h / 2) / h;
            const std::string R = num(w / 2) + ' ' + num(ry * h) + " 0 0 1 ";
            d << "M" << P(0, 1) << " L" << P(0, ry) << " A" << R << P(1, ry) << " L" << P(1, 1) << " Z";
        } else if (t.shape == "heart") {
            // Every curve keeps its control points inside the box, and the
            // extremes are end points, so the box is exactly the heart's.
            d << "M" << P(0.5, 0.22) << " C" << P(0.5, 0.08) << ' ' << P(0.4, 0) << ' ' << P(0.26, 0) << " C"
              << P(0.1, 0) << ' ' << P(0, 0.13) << ' ' << P(0, 0.31) << " C" << P(0, 0.55) << ' ' << P(0.3, 0.72)
              << ' ' << P(0.5, 1) << " C" << P(0.7, 0.72) << ' ' << P(1, 0.55) << ' ' << P(1, 0.31) << " C"
              << P(1, 0.13) << ' ' << P(0.9, 0) << ' ' << P(0.74, 0) << " C" << P(0.6, 0) << ' ' << P(0.5, 0.08)
              << ' ' << P(0.5, 0.22) << " Z";
        } else {
            fail(t.category + "/" + t.name + ": unknown window shape " + t.shape);
        }
    }
    t.path = d.str();
    v["W"] = t.width, v["H"] = t.height, v["r"] = t.radius, v["f"] = t.feather;
    v["cx"] = v["x"] + v["w"] / 2, v["cy"] = v["y"] + v["h"] / 2;
    v["right"] = v["x"] + v["w"], v["bottom"] = v["y"] + v["h"];

    const std::string who = t.category + "/" + t.name + ": ";
    if (t.bx < 0 || t.by < 0 || t.bx + t.bw > t.width || t.by + t.bh > t.height) fail(who + "window leaves the card");
    if (t.pers) {
        if (t.shape != "quad") fail(who + "perspective needs a quad window");
        const auto& c = t.coords;  // x0 y0 x1 y1 x2 y2 x3 y3: top-left, top-right, bottom-right, bottom-left
        if (t.rotate5) {
            if (c[0] != t.bx || c[2] != t.bx + t.bw - 1) fail(who + "the top edge must span the whole box");
        } else if (std::fabs(c[7] - c[1]) != std::fabs(c[5] - c[3])) {
            fail(who + "left and right edges must be equally tall");
        }
    }
}

// ---------------------------------------------------------------------------
// {{expression}} in the sources: numbers, the window's names, + - * / ( ),
// min(a,b), max(a,b); {{window}} is the window's path data.

class Expr {
public:
    Expr(const std::string& text, const std::map<std::string, double>& vars) : s_(text), vars_(vars) {}
    double value() {
        double v = sum();
        skip();
        if (i_ != s_.size()) bad();
        return v;
    }

private:
    [[noreturn]] void bad() { fail("cannot read expression {{" + s_ + "}}"); }
    void skip() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    bool eat(char c) {
        skip();
        if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
        return false;
    }
    double sum() {
        double v = product();
        for (;;) {
            if (eat('+')) v += product();
            else if (eat('-')) v -= product();
            else return v;
        }
    }
    double product() {
        double v = factor();
        for (;;) {
            if (eat('*')) v *= factor();
            else if (eat('/')) v /= factor();
            else return v;
        }
    }
    double factor() {
        skip();
        if (eat('-')) return -factor();
        if (eat('(')) {
            double v = sum();
            if (!eat(')')) bad();
            return v;
        }
        const size_t start = i_;
        if (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.')) {
            while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.')) ++i_;
            return std::stod(s_.substr(start, i_ - start));
        }
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
        const std::string id = s_.substr(start, i_ - start);
        if (id.empty()) bad();
        if (id == "min" || id == "max") {
            if (!eat('(')) bad();
            double a = sum();
            if (!eat(',')) bad();
            double b = sum();
            if (!eat(')')) bad();
            return id == "min" ? std::min(a, b) : std::max(a, b);
        }
        auto it = vars_.find(id);
        if (it == vars_.end()) fail("unknown name " + id + " in {{" + s_ + "}}");
        return it->second;
    }
    std::string s_;
    const std::map<std::string, double>& vars_;
    size_t i_ = 0;
};

std::string substitute(const std::string& text, const Template& t) {
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t open = text.find("{{", pos);
        if (open == std::string::npos) break;
        size_t close = text.find("}}", open);
        if (close == std::string::npos) fail("unclosed {{ in " + t.category + "/" + t.name);
        out.append(text, pos, open - pos);
        std::string e = text.substr(open + 2, close - open - 2);
        out += e == "window" ? t.path : num(Expr(e, t.vars).value());
        pos = close + 2;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

// <!--#include NAME--> takes a shared piece from SRCDIR/common/.
std::string expandIncludes(const std::string& text, const std::string& srcdir) {
    static const std::string key = "<!--#include ";
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t at = text.find(key, pos);
        if (at == std::string::npos) break;
        size_t end = text.find("-->", at);
        if (end == std::string::npos) fail("unclosed include");
        std::string name = text.substr(at + key.size(), end - at - key.size());
        while (!name.empty() && name.back() == ' ') name.pop_back();
        out.append(text, pos, at - pos);
        out += readText(srcdir + "/common/" + name);
        pos = end + 3;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

// Pieces every template may use: the window as a path and a clip, and the
// filters that put the "over" group (what lies on the photograph: glass,
// shadows, tape) into the card and the in-mask alike.
std::string commonDefs(const Template& t) {
    const std::string region = "filterUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"" + num(t.width) +
                               "\" height=\"" + num(t.height) + "\" color-interpolation-filters=\"sRGB\"";
    std::ostringstream s;
    s << "<defs>\n"
      << "<path id=\"window\" d=\"" << t.path << "\"/>\n"
      << "<clipPath id=\"window-clip\"><path d=\"" << t.path << "\"/></clipPath>\n"
      << "<clipPath id=\"outside-window\"><path clip-rule=\"evenodd\" d=\"M0 0 H" << t.width << " V" << t.height
      << " H0 Z " << t.path << "\"/></clipPath>\n"
      // The card shows the over group's own colour wherever it covers the
      // photograph; how much it covers is the in-mask's business.
      << "<filter id=\"viramo-opaque\" " << region
      << "><feColorMatrix type=\"matrix\" values=\"1 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0 255 0\"/></filter>\n"
      << "<filter id=\"viramo-whiten\" " << region
      << "><feColorMatrix type=\"matrix\" values=\"0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 0 0 0 1 0\"/></filter>\n";
    if (t.feather > 0)
        s << "<filter id=\"viramo-feather\" " << region << "><feMorphology operator=\"erode\" radius=\""
          << num(t.feather / 2) << "\"/><feGaussianBlur stdDeviation=\"" << num(t.feather / 5) << "\"/></filter>\n";
    s << "</defs>\n";
    return s.str();
}

void prepare(const std::string& manifest, const std::string& category, const std::string& name,
             const std::string& srcdir, const std::string& workdir, const std::string& iniPath) {
    Template t = findTemplate(manifest, category, name);
    layout(t);
    const std::string src = substitute(expandIncludes(readText(srcdir + "/" + category + "/" + name + ".svg"), srcdir), t);
    const size_t root = src.find("<svg");
    const size_t rootEnd = root == std::string::npos ? root : src.find('>', root);
    const size_t close = src.rfind("</svg>");
    if (rootEnd == std::string::npos || close == std::string::npos || close < rootEnd)
        fail(category + "/" + name + ".svg is not an SVG document");
    const bool over = src.find("id=\"over\"") != std::string::npos;
    const std::string defs = commonDefs(t);

    std::string card = src.substr(0, rootEnd + 1) + "\n" + defs + src.substr(rootEnd + 1, close - rootEnd - 1);
    if (over)
        card += "<use href=\"#over\"/>\n<g clip-path=\"url(#window-clip)\"><use href=\"#over\" "
                "filter=\"url(#viramo-opaque)\"/></g>\n";
    card += "</svg>\n";

    // The in-mask: white card, black window, the over group as grey.
    std::string mask = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
                       num(t.width) + "\" height=\"" + num(t.height) + "\" viewBox=\"0 0 " + num(t.width) + ' ' +
                       num(t.height) + "\">\n" + defs;
    for (size_t at = src.find("<defs"); at != std::string::npos && at < close; at = src.find("<defs", at + 1)) {
        const size_t end = src.find("</defs>", at);
        if (end == std::string::npos) fail(category + "/" + name + ".svg: unclosed defs");
        mask += src.substr(at, end + 7 - at) + "\n";
    }
    mask += "<rect width=\"" + num(t.width) + "\" height=\"" + num(t.height) + "\" fill=\"#fff\"/>\n";
    if (t.feather > 0)
        mask += "<g clip-path=\"url(#window-clip)\"><use href=\"#window\" fill=\"#000\" filter=\"url(#viramo-feather)\"/></g>\n";
    else
        mask += "<use href=\"#window\" fill=\"#000\"/>\n";
    if (over)
        mask += "<g clip-path=\"url(#window-clip)\"><use href=\"#over\" filter=\"url(#viramo-whiten)\"/></g>\n";
    mask += "</svg>\n";

    writeText(workdir + "/" + name + ".card.svg", card);
    writeText(workdir + "/" + name + ".mask.svg", mask);

    std::ostringstream ini;
    ini << "[Frame]\r\nx0=" << t.bx << "\r\ny0=" << t.by << "\r\nx1=" << t.bw << "\r\ny1=" << t.bh << "\r\n";
    if (t.pers) {
        ini << "Pers=1\r\n";
        for (int i = 0; i < 4; ++i)
            ini << "px" << i << '=' << num(t.coords[2 * i]) << "\r\npy" << i << '=' << num(t.coords[2 * i + 1]) << "\r\n";
        if (t.rotate5) ini << "Rotate=5\r\n";
    }
    writeText(iniPath, ini.str());
}

// ---------------------------------------------------------------------------
// Pictures.

Bitmap32 CardWithPhoto(const Bitmap32& card, const Bitmap32& inMask, const std::string& iniPath,
                       const Bitmap32& photo, Color32 ground);

// In-mask intensities at or below this show the photograph with no visible share of the card.
constexpr int kSeeThrough = 8;

void finish(const std::string& cardPng, const std::string& maskPng, const std::string& iniPath,
            const std::string& samplePath, const std::string& cardJpg, const std::string& maskJpg) {
    Bitmap32 card = LoadPicture(cardPng);
    Bitmap32 mask = LoadPicture(maskPng);
    if (card.width() != mask.width() || card.height() != mask.height()) fail(cardPng + ": in-mask of another size");
    for (int y = 0; y < card.height(); ++y) {
        Color32* c = card.scanLine(y);
        Color32* m = mask.scanLine(y);
        for (int x = 0; x < card.width(); ++x) {
            if (AlphaOf(c[x]) < 250 && Intensity(m[x]) > 128)
                fail(cardPng + ": the card is see-through outside its window at " + std::to_string(x) + "," +
                     std::to_string(y));
            // Over white, as the card is shown where the in-mask lets it.
            c[x] = Over(c[x], 0xFFFFFFFF);
            m[x] = GreyOf(m[x]);
        }
    }
    // The window shows our sample photograph, so the card's own picture (its
    // thumbnail in the catalogue) looks like a finished card. The program
    // never shows these pixels: the in-mask makes them transparent. Pixels the
    // in-mask leaves partly opaque (a soft edge, glass) keep the card's colour.
    const Bitmap32 filled = CardWithPhoto(card, mask, iniPath, LoadPicture(samplePath), 0xFFFFFFFF);
    for (int y = 0; y < card.height(); ++y) {
        Color32* c = card.scanLine(y);
        const Color32* m = mask.scanLine(y);
        const Color32* f = filled.scanLine(y);
        for (int x = 0; x < card.width(); ++x)
            if (Intensity(m[x]) <= kSeeThrough) c[x] = f[x] | 0xFF000000u;
    }
    SaveOptions options;
    options.jpegQuality = 92;
    SavePicture(cardJpg, card, options);
    options.jpegQuality = 95;
    SavePicture(maskJpg, mask, options);
}

// A decoration loses exactly the pixels of its key colour (the one at
// (1, h-1)); every other pixel becomes opaque, colours as stored. So the
// drawing's coverage is cut at one half, and every kept pixel carries the
// motif's own colour, never a blend with a background: on a dark card and on
// a light one its edge looks like the motif. The key colour is chosen per
// picture, unused by the drawing and near its outline, because the program
// stretches a layer's straight colours and the key bleeds a little into
// scaled edges and into the catalogue thumbnails.
namespace decoration {

constexpr int kReach = 3;          // how far an edge pixel looks for the body behind it
constexpr double kFringe = 48;     // closer to the key than its body by more than this: a fringe
constexpr double kChooseBelow = 24;  // the key is chosen with room to spare

double dist(Color32 a, Color32 b) {
    const double dr = RedOf(a) - RedOf(b), dg = GreenOf(a) - GreenOf(b), db = BlueOf(a) - BlueOf(b);
    return std::sqrt(dr * dr + dg * dg + db * db);
}

struct Offset { int dx, dy; };

const std::vector<Offset>& disc() {
    static const std::vector<Offset> d = [] {
        std::vector<Offset> v;
        for (int dy = -kReach; dy <= kReach; ++dy)
            for (int dx = -kReach; dx <= kReach; ++dx)
                if ((dx || dy) && dx * dx + dy * dy <= kReach * kReach) v.push_back({dx, dy});
        return v;
    }();
    return d;
}

// Drawing pixels (in[i]) that touch, of their eight neighbours, one that is not.
std::vector<char> edgesOf(const std::vector<char>& in, int w, int h) {
    std::vector<char> edge(in.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!in[y * w + x]) continue;
            for (int dy = -1; dy <= 1 && !edge[y * w + x]; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int u = x + dx, v = y + dy;
                    if (u >= 0 && v >= 0 && u < w && v < h && !in[v * w + u]) {
                        edge[y * w + x] = 1;
                        break;
                    }
                }
        }
    return edge;
}

// Each edge pixel with the body pixels (drawing, not edge) within reach.
struct Edge {
    int at;
    std::vector<int> body;
};

std::vector<Edge> edgeNeighbourhoods(const std::vector<char>& in, const std::vector<char>& edge, int w, int h) {
    std::vector<Edge> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!edge[y * w + x]) continue;
            Edge e{y * w + x, {}};
            for (const Offset o : disc()) {
                const int u = x + o.dx, v = y + o.dy;
                if (u >= 0 && v >= 0 && u < w && v < h && in[v * w + u] && !edge[v * w + u]) e.body.push_back(v * w + u);
            }
            out.push_back(std::move(e));
        }
    return out;
}

// How much closer to the key an edge pixel is than all the body around it,
// at the worst edge pixel (and where it is). An edge pixel with no body within
// reach counts as infinitely close (such slivers are trimmed before this is asked).
double worstFringe(const std::vector<Edge>& edges, const std::vector<Color32>& px, Color32 key, int* where) {
    double worst = -1e9;
    for (const Edge& e : edges) {
        if (e.body.empty()) return *where = e.at, 1e9;
        double nearest = 1e9;
        for (int q : e.body) nearest = std::min(nearest, dist(px[q], key));
        const double v = nearest - dist(px[e.at], key);
        if (v > worst) worst = v, *where = e.at;
    }
    return worst;
}

// The edge pixels that lie closer to the key than all the body around them
// by more than the margin (or have no body within reach).
std::vector<int> offenders(const std::vector<Edge>& edges, const std::vector<Color32>& px, Color32 key, double margin,
                           std::size_t stopAfter) {
    std::vector<int> out;
    for (const Edge& e : edges) {
        double nearest = 1e9;
        for (int q : e.body) nearest = std::min(nearest, dist(px[q], key));
        if (nearest - dist(px[e.at], key) > margin) {
            out.push_back(e.at);
            if (out.size() > stopAfter) break;
        }
    }
    return out;
}

// Slivers thinner than the reach (a hairline, the last pixels of a sharp tip)
// have no body behind their edge; they go to the background, repeatedly, as
// trimming uncovers new ones.
void trimSlivers(std::vector<char>& in, int w, int h) {
    for (int round = 0; round < 16; ++round) {
        const std::vector<char> edge = edgesOf(in, w, h);
        bool changed = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!edge[y * w + x]) continue;
                bool backed = false;
                for (const Offset o : disc()) {
                    const int u = x + o.dx, v = y + o.dy;
                    if (u >= 0 && v >= 0 && u < w && v < h && in[v * w + u] && !edge[v * w + u]) {
                        backed = true;
                        break;
                    }
                }
                if (!backed) {
                    in[y * w + x] = 0;
                    changed = true;
                }
            }
        if (!changed) return;
    }
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0) {
    crc = ~crc;
    while (n--) {
        crc ^= *p++;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The RGB PNG with a tRNS chunk naming the key: viewers show the background
// as transparent, and the program, reading colours as stored, still finds
// the key at (1, h-1).
Bytes keyedPng(const Bitmap32& bmp, Color32 key) {
    Bytes png = EncodePicture(bmp, PictureFormat::Png, SaveOptions{});
    const std::size_t afterIhdr = 8 + 4 + 4 + 13 + 4;
    if (png.size() < afterIhdr || std::string(png.begin() + 12, png.begin() + 16) != "IHDR") fail("unexpected PNG layout");
    const std::uint8_t chunk[4 + 4 + 6] = {0, 0, 0, 6, 't', 'R', 'N', 'S', 0, RedOf(key), 0, GreenOf(key), 0, BlueOf(key)};
    const std::uint32_t crc = crc32(chunk + 4, 10);
    Bytes trns(chunk, chunk + sizeof chunk);
    for (int i = 0; i < 4; ++i) trns.push_back(static_cast<std::uint8_t>(crc >> (24 - 8 * i)));
    png.insert(png.begin() + static_cast<std::ptrdiff_t>(afterIhdr), trns.begin(), trns.end());
    return png;
}

}  // namespace decoration

void decor(const std::string& in, const std::string& out) {
    using namespace decoration;
    const Bitmap32 drawn = LoadPicture(in);
    const int w = drawn.width(), h = drawn.height();
    const std::size_t n = static_cast<std::size_t>(w) * h;

    std::vector<char> inside(n);
    std::vector<Color32> px(n);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color32 c = drawn.pixel(x, y);
            inside[y * w + x] = AlphaOf(c) >= 128;
            px[y * w + x] = c | 0xFF000000u;
        }
    trimSlivers(inside, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (inside[y * w + x] && (x == 0 || y == 0 || x == w - 1 || y == h - 1))
                fail(in + ": the drawing touches the picture's border; leave it a margin");

    // Colours the drawing uses: the key must be none of them.
    std::vector<bool> used(1u << 24);
    for (std::size_t i = 0; i < n; ++i)
        if (inside[i]) used[px[i] & 0xFFFFFFu] = true;

    const std::vector<char> edge = edgesOf(inside, w, h);
    const std::vector<Edge> edges = edgeNeighbourhoods(inside, edge, w, h);
    if (edges.empty()) fail(in + ": nothing is drawn");
    double sr = 0, sg = 0, sb = 0;
    for (const Edge& e : edges) sr += RedOf(px[e.at]), sg += GreenOf(px[e.at]), sb += BlueOf(px[e.at]);
    const double count = static_cast<double>(edges.size());
    const std::array<double, 3> mean{sr / count, sg / count, sb / count};

    // Candidates run from the outline's mean colour, and from its most common
    // colours, towards the corners and middles of the colour cube; the
    // nearest to the outline that leaves no edge pixel near a fringe wins.
    std::map<Color32, int> common;
    for (const Edge& e : edges) ++common[px[e.at] & 0xFFF0F0F0u];
    std::vector<std::pair<int, Color32>> ranked;
    for (const auto& [c, k] : common) ranked.push_back({k, c});
    std::sort(ranked.rbegin(), ranked.rend());
    std::vector<std::array<double, 3>> starts{mean};
    for (std::size_t i = 0; i < std::min<std::size_t>(6, ranked.size()); ++i)
        starts.push_back({RedOf(ranked[i].second) + 8.0, GreenOf(ranked[i].second) + 8.0, BlueOf(ranked[i].second) + 8.0});
    auto unused = [&](int r, int g, int b) -> Color32 {
        for (int step = 0; step < 64; ++step)
            for (int c = 0; c < 3; ++c)
                for (int sign : {1, -1}) {
                    int v[3] = {r, g, b};
                    v[c] = std::clamp(v[c] + sign * step, 0, 255);
                    if (!used[(v[0] << 16) | (v[1] << 8) | v[2]]) return MakeColor32(v[0], v[1], v[2]);
                }
        fail(in + ": no free key colour near the outline");
    };
    // A few outline pixels may stand against a body of another colour (a
    // needle's tip over a bauble): they may go, so that the key can stay near
    // the outline. At most one in two hundred.
    const std::size_t allowance = edges.size() / 200;
    Color32 key = 0;
    std::size_t keyOffenders = SIZE_MAX;
    double keyCost = 1e9;
    for (const auto& [mr, mg, mb] : starts)
        for (double t : {0.0, 0.1, 0.2, 0.35, 0.5, 0.7, 1.0})
            for (int tr : {0, 128, 255})
                for (int tg : {0, 128, 255})
                    for (int tb : {0, 128, 255}) {
                        if (t == 0 && (tr || tg || tb)) continue;
                        const auto at = [t](double m, int target) {
                            return static_cast<int>(std::lround(m + t * (target - m)));
                        };
                        const Color32 c = unused(at(mr, tr), at(mg, tg), at(mb, tb));
                        double cost = 0;
                        for (const Edge& e : edges) cost += dist(px[e.at], c);
                        cost /= count;
                        const bool good = keyOffenders <= allowance;
                        if (good && cost >= keyCost) continue;
                        const std::size_t k =
                            offenders(edges, px, c, kChooseBelow, good ? allowance : keyOffenders).size();
                        if ((k <= allowance && (!good || cost < keyCost)) || (!good && k < keyOffenders))
                            key = c, keyOffenders = k, keyCost = cost;
                    }
    // The offenders go to the background; what that uncovers is judged again.
    std::size_t removed = 0;
    for (int round = 0;; ++round) {
        const std::vector<char> e = edgesOf(inside, w, h);
        const std::vector<int> gone = offenders(edgeNeighbourhoods(inside, e, w, h), px, key, kChooseBelow, SIZE_MAX);
        if (gone.empty()) break;
        if (round == 20) fail(in + ": the outline keeps standing out towards every key colour");
        for (int i : gone) inside[static_cast<std::size_t>(i)] = 0;
        removed += gone.size();
        trimSlivers(inside, w, h);
    }

    // Cut to the drawing with a small margin, so the decoration lands where
    // the user expects and its key pixel lies in the margin.
    constexpr int kMargin = 4;
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (inside[y * w + x]) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                                   bottom = std::max(bottom, y);
    const int x0 = left - kMargin, y0 = top - kMargin;
    const int cw = right - left + 1 + 2 * kMargin, ch = bottom - top + 1 + 2 * kMargin;
    if (std::max(cw, ch) < 600) fail(in + ": the drawing is smaller than 600 pixels on its long side");
    Bitmap32 result(cw, ch, key);
    for (int y = std::max(0, y0); y < std::min(h, y0 + ch); ++y)
        for (int x = std::max(0, x0); x < std::min(w, x0 + cw); ++x)
            if (inside[y * w + x]) result.setPixel(x - x0, y - y0, px[y * w + x]);

    // Measured again as the program will see it: opaque is whatever is not
    // the key pixel's colour.
    const Color32 seenKey = result.pixel(1, ch - 1);
    if (seenKey != key) fail(in + ": the drawing reaches the key pixel (1, h-1)");
    const std::size_t cn = static_cast<std::size_t>(cw) * ch;
    std::vector<char> opaque(cn);
    std::vector<Color32> seen(cn);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            seen[y * cw + x] = result.pixel(x, y);
            opaque[y * cw + x] = result.pixel(x, y) != seenKey;
        }
    int where = 0;
    const double worst =
        worstFringe(edgeNeighbourhoods(opaque, edgesOf(opaque, cw, ch), cw, ch), seen, seenKey, &where);
    std::printf("decoration %s: %dx%d, key #%02X%02X%02X, worst fringe %.1f (limit %.0f), outline to key %.1f, "
                "%zu outline pixels dropped\n",
                out.c_str(), cw, ch, RedOf(key), GreenOf(key), BlueOf(key), worst, kFringe, keyCost, removed);
    if (worst > kFringe)
        fail(in + ": the edge pixel at (" + std::to_string(where % cw) + ", " + std::to_string(where / cw) +
             ") stands out from the drawing towards the key colour by " + num(worst));
    const Bytes png = keyedPng(result, key);
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!file.flush()) fail(out + ": cannot write");
    file.close();
    // Read back as the program reads a decoration: colours as stored, made opaque.
    Bitmap32 back = LoadPicture(out);
    back.setAllAlpha(255);
    if (!back.samePixels(result)) {
        std::remove(out.c_str());
        fail(out + ": reads back other than drawn");
    }
}

// The card as the program shows it once the photograph is placed: the card
// step and the photograph's placement of the core, flattened. Where nothing
// covers the window the canvas shows through as `ground`.
Bitmap32 CardWithPhoto(const Bitmap32& card, const Bitmap32& inMask, const std::string& iniPath,
                       const Bitmap32& photo, Color32 ground) {
    Document doc;
    CommitCard(doc, CardPartsOf(card, inMask, ReadTemplateDescription(iniPath), photo, Mone::None, iniPath));
    Bitmap32 background(doc.canvas().width(), doc.canvas().height(), ground);
    background.copyAttributesFrom(doc.canvas());
    doc.setCanvas(std::move(background));
    doc.SetSelection(nullptr);
    return doc.Flatten();
}

void compose(const std::vector<std::string>& a) {
    Bitmap32 out = CardWithPhoto(LoadPicture(a[0]), LoadPicture(a[1]), a[2], LoadPicture(a[3]), 0xFFFF00FF);
    if (a.size() >= 7) out = Resampled(out, std::stoi(a[5]), std::stoi(a[6]), StretchFilter::Linear);
    out.setAllAlpha(255);
    SaveOptions options;
    options.jpegQuality = 92;
    SavePicture(a[4], out, options);
}

// ---------------------------------------------------------------------------
// Contact sheets of the shipped content, for choosing and reviewing it.

// A picture reduced to fit a cell x cell square, kept in proportion.
Bitmap32 Fitted(Bitmap32 b, int cell) {
    const double s = std::min(double(cell) / b.width(), double(cell) / b.height());
    const int w = std::max(1, int(std::lround(b.width() * s))), h = std::max(1, int(std::lround(b.height() * s)));
    while (b.width() / 2 >= 2 * w && b.height() / 2 >= 2 * h) b = HalfSize(b);
    return Resampled(b, w, h, StretchFilter::Linear);
}

// Pictures in rows of `columns`, each centred in its cell (cell wide, as high
// as the row's tallest picture) on the sheet's ground.
void WriteSheet(const std::vector<Bitmap32>& pictures, int columns, int cell, Color32 ground,
                const std::string& path) {
    if (pictures.empty()) return;
    constexpr int kGap = 24;
    std::vector<Bitmap32> fitted;
    for (const Bitmap32& p : pictures) fitted.push_back(Fitted(p, cell));
    const int rows = (int(fitted.size()) + columns - 1) / columns;
    std::vector<int> rowHeight(size_t(rows), 0);
    for (size_t i = 0; i < fitted.size(); ++i)
        rowHeight[i / size_t(columns)] = std::max(rowHeight[i / size_t(columns)], fitted[i].height());
    int height = kGap;
    for (int h : rowHeight) height += h + kGap;
    const int used = std::min(columns, int(fitted.size()));
    Bitmap32 sheet(kGap + used * (cell + kGap), height, ground);
    int top = kGap;
    for (size_t i = 0; i < fitted.size(); ++i) {
        const Bitmap32& p = fitted[i];
        const size_t row = i / size_t(columns);
        if (i > 0 && i % size_t(columns) == 0) top += rowHeight[row - 1] + kGap;
        const int cx = kGap + int(i % size_t(columns)) * (cell + kGap) + (cell - p.width()) / 2;
        const int cy = top + (rowHeight[row] - p.height()) / 2;
        DrawOver(sheet, p, cx, cy);
    }
    SaveOptions options;
    options.jpegQuality = 90;
    SavePicture(path, sheet, options);
    std::printf("%s: %zu pictures\n", path.c_str(), pictures.size());
}

// A decoration as the program adds it: opaque, the key colour lifted out.
Bitmap32 Keyed(Bitmap32 b) {
    b.setAllAlpha(255);
    const Color32 key = b.pixel(std::min(1, b.width() - 1), b.height() - 1);
    for (size_t i = 0; i < b.pixelCount(); ++i)
        if (b.bits()[i] == key) b.bits()[i] &= 0x00FFFFFFu;
    return b;
}

void gallery(const std::string& bin, const std::string& out) {
    const Bitmap32 sample = LoadPicture(bin + "/Samples/sample.jpg");
    constexpr Color32 kLight = 0xFFF4F2EE, kDark = 0xFF26262A;
    for (const TemplateCategory& c : TemplateCategories()) {
        std::vector<Bitmap32> cards;
        for (const std::string& t : ListTemplates(bin + "/" + c.folder))
            cards.push_back(Fitted(CardWithPhoto(LoadPicture(t), LoadPicture(InMaskPathFor(t)), DescriptionPathFor(t),
                                                 sample, 0xFFFFFFFF),
                                   420));
        std::string name = c.folder;
        name = name.substr(name.rfind('/') + 1);
        WriteSheet(cards, 4, 420, kLight, out + "/templates-" + name + ".jpg");
    }
    // Each decoration twice, on a dark and on a light card, as a fringe would show.
    std::vector<Bitmap32> decor;
    for (const std::string& d : ListDecorations(bin)) {
        const Bitmap32 keyed = Fitted(Keyed(LoadPicture(d)), 200);
        Bitmap32 pair(440, 220, kDark);
        for (int y = 0; y < 220; ++y)
            for (int x = 220; x < 440; ++x) pair.setPixel(x, y, 0xFFFFFFFF);
        for (int half = 0; half < 2; ++half) {
            const int ox = half * 220 + (220 - keyed.width()) / 2, oy = (220 - keyed.height()) / 2;
            DrawOver(pair, keyed, ox, oy);
        }
        decor.push_back(pair);
    }
    WriteSheet(decor, 4, 440, kLight, out + "/decorations.jpg");
    // Each ornament as a border band round a small photograph.
    std::vector<Bitmap32> bands;
    const Bitmap32 small = Resampled(sample, 360, 240, StretchFilter::Linear);
    for (int k = 1; k <= 38; ++k) {
        const std::string tile = bin + "/Patterns/pat" + std::to_string(k) + ".bmp";
        Bitmap32 ornament;
        try {
            ornament = LoadPicture(tile);
        } catch (const std::exception&) {
            continue;
        }
        bands.push_back(BorderedPicture(small, 48, 4, 0xFF0054E3, 0xFFFFFFFF, &ornament));
    }
    WriteSheet(bands, 5, 300, kLight, out + "/ornaments.jpg");
    std::vector<Bitmap32> pictures;
    for (const std::string& p : ListCaptions(bin)) pictures.push_back(LoadPicture(p));
    WriteSheet(pictures, 4, 240, 0xFFFFFFFF, out + "/illustrations.jpg");
    pictures.clear();
    for (const std::string& p : ListCategoryPictures(bin)) pictures.push_back(LoadPicture(p));
    WriteSheet(pictures, 3, 400, kLight, out + "/categories.jpg");
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    try {
        if (a.size() == 7 && a[0] == "prepare") prepare(a[1], a[2], a[3], a[4], a[5], a[6]);
        else if (a.size() == 7 && a[0] == "finish") finish(a[1], a[2], a[3], a[4], a[5], a[6]);
        else if (a.size() == 3 && a[0] == "decor") decor(a[1], a[2]);
        else if ((a.size() == 6 || a.size() == 8) && a[0] == "compose") compose({a.begin() + 1, a.end()});
        else if (a.size() == 3 && a[0] == "gallery") gallery(a[1], a[2]);
        else {
            std::fprintf(stderr, "usage: templategen prepare|finish|decor|compose ... (see the source's header)\n");
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "templategen: %s\n", e.what());
        return 1;
    }
    return 0;
}
