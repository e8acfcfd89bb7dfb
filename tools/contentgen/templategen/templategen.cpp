// templategen: makes the collage templates, category pictures and decorations
// from the drawing sources in content/templates/ (see its README.md).
//
//   prepare MANIFEST CATEGORY NAME SRCDIR WORKDIR INI
//       reads the template's lines of the manifest (its windows, its suggested
//       caption), writes WORKDIR/NAME.card.svg, NAME.mask.svg, NAME.over.svg
//       and NAME.caption.svg for the SVG renderer, and the template's description.
//   finish CARD.png MASK.png OVER.png CAPTION.png CARD.INI SAMPLE CARD.jpg MASK.jpg PREVIEW.jpg
//       turns the rendered card, in-mask and over group into the shipped JPEG files,
//       refusing a card that is not opaque outside its windows; the card's
//       windows show the sample photograph as the program would place it.
//       The preview (the catalogue's picture of the template) adds the
//       suggested caption, checked to lie off the window, inside its box and
//       legible on the card.
//   expand IN.svg SRCDIR OUT.svg
//       a drawing (a decoration's) with its includes, loops and expressions
//       resolved, for the SVG renderer.
//   decor IN.png OUT.png
//       a decoration rendered on transparency, cut to its drawing, written
//       with its soft alpha; the colour of every transparent pixel is the
//       nearest drawn one, so no viewer's stretching tints its edge.
//   compose CARD.jpg MASK.jpg CARD.INI PHOTO OUT.jpg [WIDTH HEIGHT]
//       puts a photograph behind a card through the program's own card step
//       and placement (views of it in a collage's windows); magenta shows any
//       part of a window the photograph would not reach. Serves to look at a
//       template.
//   master OUT.jpg PREVIEW...
//       a category picture: the previews of a few of its templates laid
//       side by side on a table.
//   gallery BINDIR OUTDIR
//       contact sheets of the content in BINDIR: every template's preview,
//       the decorations on a dark and a light card, the ornaments as border
//       bands, the perspective illustrations and the category pictures.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/codecs/Picture.h"
#include "core/commands/Editing.h"
#include "core/composition/Borders.h"
#include "core/composition/CardStep.h"
#include "core/composition/Decorations.h"
#include "core/composition/PhotoPlacement.h"
#include "core/composition/TemplateCatalogue.h"
#include "core/composition/TemplateDescription.h"
#include "core/document/Document.h"
#include "core/gfx/Bitmap32.h"
#include "core/gfx/Resample.h"

#include "../common/PrintResolution.h"
#include "Expand.h"

using namespace viramo;
using contentgen::SaveTagged;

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

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) fail("cannot write " + path);
}

std::string num(double v) { return tpl::Format(v); }

// ---------------------------------------------------------------------------
// The windows of a template: its manifest line and the "window" lines under it.

struct Window {
    std::string shape;           // rect, ellipse, heart, arch, cushion, quad, poly
    std::vector<double> coords;  // as written after the shape
    double radius = 0;           // corner radius of a rect, dome of an arch
    double exponent = 4;         // of a cushion
    bool pers = false;
    bool rotate5 = false;
    // Filled by layout():
    int bx = 0, by = 0, bw = 0, bh = 0;  // INI box: left, top, width, height
    std::string path;                    // SVG path data of the window
};

struct Template {
    std::string category, name;
    int width = 0, height = 0;
    double feather = 0;           // width of every window's soft inner edge
    std::vector<Window> windows;  // the first is the description's "Frame", then "Frame2", ...
    tpl::Vars vars;               // for the expressions in the source (filled by layout())
    // The suggested caption: the manifest's "caption" line under the template.
    struct Caption {
        std::string text;  // "\n" between lines, as the description writes it
        std::string font, style, colour, align = "center";
        int size = 0, x = 0, y = 0, w = 0, h = 0;
    };
    std::optional<Caption> caption;
};

// Manifest words: runs of non-blanks, or 'quoted text' kept whole (key='a b').
std::vector<std::string> manifestWords(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        std::string w;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
            if (line[i] == '\'') {
                const size_t close = line.find('\'', i + 1);
                if (close == std::string::npos) fail("unclosed quote in: " + line);
                w += line.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                w += line[i++];
            }
        }
        out.push_back(w);
    }
    return out;
}

// A comment starts a line, or follows a blank: "color=#fff" is no comment.
std::string withoutComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
            return line.substr(0, i);
    return line;
}

Template::Caption readCaption(const std::vector<std::string>& w, const std::string& who) {
    Template::Caption c;
    bool box = false;
    for (size_t i = 1; i < w.size(); ++i) {
        const size_t eq = w[i].find('=');
        if (eq == std::string::npos) fail(who + ": caption: \"" + w[i] + "\" is no key=value");
        const std::string k = w[i].substr(0, eq), v = w[i].substr(eq + 1);
        if (k == "text") c.text = v;
        else if (k == "font") c.font = v;
        else if (k == "style") c.style = v;
        else if (k == "color") c.colour = v;
        else if (k == "align") c.align = v;
        else if (k == "size") c.size = std::stoi(v);
        else if (k == "box") box = std::sscanf(v.c_str(), "%d,%d,%d,%d", &c.x, &c.y, &c.w, &c.h) == 4;
        else fail(who + ": caption: unknown key " + k);
    }
    if (c.text.empty() || c.font.empty() || c.colour.empty() || c.size <= 0 || !box)
        fail(who + ": caption wants text, font, size, color and box=X,Y,W,H");
    return c;
}

// A window's shape, numbers and options, from word `from` of a manifest line
// on; feather is the template's, given on its own line only.
Window readWindow(const std::vector<std::string>& w, size_t from, Template& t, bool first, const std::string& line) {
    if (w.size() <= from) fail("no window shape in: " + line);
    Window win;
    win.shape = w[from];
    for (size_t i = from + 1; i < w.size(); ++i) {
        const std::string& tok = w[i];
        if (tok == "pers") win.pers = true;
        else if (tok == "rotate5") win.pers = win.rotate5 = true;
        else if (tok.rfind("r=", 0) == 0) win.radius = std::stod(tok.substr(2));
        else if (tok.rfind("n=", 0) == 0) win.exponent = std::stod(tok.substr(2));
        else if (tok.rfind("feather=", 0) == 0 && first) t.feather = std::stod(tok.substr(8));
        else if (tok.rfind("feather=", 0) == 0)
            fail("feather= belongs on the template's line (it softens every window): " + line);
        else win.coords.push_back(std::stod(tok));
    }
    return win;
}

Template findTemplate(const std::string& manifest, const std::string& category, const std::string& name) {
    std::istringstream in(tpl::ReadText(manifest));
    std::optional<Template> found;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto w = manifestWords(withoutComment(line));
        if (w.empty()) continue;
        const bool indented = std::isspace(static_cast<unsigned char>(line[0]));
        if (found) {
            // The lines under a template belong to it.
            if (!indented) break;
            if (w[0] == "caption") found->caption = readCaption(w, category + "/" + name);
            else if (w[0] == "window") found->windows.push_back(readWindow(w, 1, *found, false, line));
            else fail(category + "/" + name + ": unknown line: " + line);
            continue;
        }
        if (indented || w.size() < 4 || w[0] != category || w[1] != name) continue;
        Template t;
        t.category = category;
        t.name = name;
        if (std::sscanf(w[2].c_str(), "%dx%d", &t.width, &t.height) != 2) fail("bad size in: " + line);
        t.windows.push_back(readWindow(w, 3, t, true, line));
        found = t;
    }
    if (!found) fail("no line for " + category + " " + name + " in " + manifest);
    if (found->windows.size() > size_t(kMaxTemplateWindows))
        fail(category + "/" + name + ": more than " + std::to_string(kMaxTemplateWindows) + " windows");
    return *found;
}

// Builds a window's path and box and names them for the drawing: the first
// window's names are plain (x, w, window), window N's end in N (x2, w2, window2).
void layoutWindow(Window& win, tpl::Vars& v, const std::string& suffix, const std::string& who) {
    auto need = [&](size_t n) {
        if (win.coords.size() != n) fail(who + win.shape + " wants " + std::to_string(n) + " numbers");
    };
    const auto N = [](double value) { return tpl::Value::Number(value); };
    auto set = [&](const std::string& key, tpl::Value value) { v[key + suffix] = std::move(value); };
    std::ostringstream d;
    double bx = 0, by = 0, bw = 0, bh = 0;
    if (win.shape == "quad" || win.shape == "poly") {
        if (win.shape == "quad") need(8);
        if (win.coords.size() < 6 || win.coords.size() % 2) fail(who + "odd point list");
        double minx = 1e9, miny = 1e9, maxx = -1e9, maxy = -1e9;
        for (size_t i = 0; i < win.coords.size(); i += 2) {
            const double x = win.coords[i], y = win.coords[i + 1];
            d << (i ? " L" : "M") << num(x) << ' ' << num(y);
            minx = std::min(minx, x), maxx = std::max(maxx, x), miny = std::min(miny, y), maxy = std::max(maxy, y);
            std::string point = "p";  // built up, not "p" + ...: GCC 12 warns falsely of an overlap
            point += std::to_string(i / 2);
            set(point + 'x', N(x));
            set(point + 'y', N(y));
        }
        d << " Z";
        // Corners stand on pixels, so the box counts both end pixels.
        win.bx = static_cast<int>(minx), win.by = static_cast<int>(miny);
        win.bw = static_cast<int>(maxx - minx) + 1, win.bh = static_cast<int>(maxy - miny) + 1;
        bx = minx, by = miny, bw = maxx - minx, bh = maxy - miny;
    } else {
        need(4);
        const double x = win.coords[0], y = win.coords[1], w = win.coords[2], h = win.coords[3];
        win.bx = static_cast<int>(x), win.by = static_cast<int>(y), win.bw = static_cast<int>(w),
        win.bh = static_cast<int>(h);
        bx = x, by = y, bw = w, bh = h;
        auto P = [&](double u, double q) { return num(x + u * w) + ' ' + num(y + q * h); };
        if (win.shape == "rect") {
            const double r = std::min({win.radius, w / 2, h / 2});
            if (r <= 0) {
                d << "M" << num(x) << ' ' << num(y) << " H" << num(x + w) << " V" << num(y + h) << " H" << num(x) << " Z";
            } else {
                const std::string R = num(r) + ' ' + num(r) + " 0 0 1 ";
                d << "M" << num(x + r) << ' ' << num(y) << " H" << num(x + w - r) << " A" << R << num(x + w) << ' '
                  << num(y + r) << " V" << num(y + h - r) << " A" << R << num(x + w - r) << ' ' << num(y + h)
                  << " H" << num(x + r) << " A" << R << num(x) << ' ' << num(y + h - r) << " V" << num(y + r)
                  << " A" << R << num(x + r) << ' ' << num(y) << " Z";
            }
        } else if (win.shape == "ellipse") {
            const std::string R = num(w / 2) + ' ' + num(h / 2) + " 0 1 1 ";
            d << "M" << P(0, 0.5) << " A" << R << P(1, 0.5) << " A" << R << P(0, 0.5) << " Z";
        } else if (win.shape == "arch") {
            // Straight sides under a half-ellipse as wide as the window, as
            // high as r= if given (a flatter dome shows more of a photograph).
            const double dome = win.radius > 0 ? std::min(win.radius, h / 2) : std::min(w / 2, h / 2);
            const double ry = dome / h;
            set("ry", N(dome));
            const std::string R = num(w / 2) + ' ' + num(ry * h) + " 0 0 1 ";
            d << "M" << P(0, 1) << " L" << P(0, ry) << " A" << R << P(1, ry) << " L" << P(1, 1) << " Z";
        } else if (win.shape == "cushion") {
            // A superellipse |u|^n + |v|^n = 1: an old cushion frame, fuller
            // than an oval, so it shows nearly all of a photograph.
            const double n = win.exponent;
            for (int i = 0; i < 360; ++i) {
                const double a = i * 3.14159265358979323846 / 180, c = std::cos(a), sn = std::sin(a);
                const double u = std::copysign(std::pow(std::fabs(c), 2 / n), c),
                             q = std::copysign(std::pow(std::fabs(sn), 2 / n), sn);
                d << (i ? " L" : "M") << num(x + w / 2 + u * w / 2) << ' ' << num(y + h / 2 + q * h / 2);
            }
            d << " Z";
        } else if (win.shape == "heart") {
            // Every curve keeps its control points inside the box, and the
            // extremes are end points, so the box is exactly the heart's.
            d << "M" << P(0.5, 0.22) << " C" << P(0.5, 0.08) << ' ' << P(0.4, 0) << ' ' << P(0.26, 0) << " C"
              << P(0.1, 0) << ' ' << P(0, 0.13) << ' ' << P(0, 0.31) << " C" << P(0, 0.55) << ' ' << P(0.3, 0.72)
              << ' ' << P(0.5, 1) << " C" << P(0.7, 0.72) << ' ' << P(1, 0.55) << ' ' << P(1, 0.31) << " C"
              << P(1, 0.13) << ' ' << P(0.9, 0) << ' ' << P(0.74, 0) << " C" << P(0.6, 0) << ' ' << P(0.5, 0.08)
              << ' ' << P(0.5, 0.22) << " Z";
        } else {
            fail(who + "unknown window shape " + win.shape);
        }
    }
    win.path = d.str();
    set("x", N(bx)), set("y", N(by)), set("w", N(bw)), set("h", N(bh)), set("r", N(win.radius));
    set("cx", N(bx + bw / 2)), set("cy", N(by + bh / 2)), set("right", N(bx + bw)), set("bottom", N(by + bh));
    set("window", tpl::Value::Text(win.path));
}

// Builds every window's path and box, and checks what the placement needs.
void layout(Template& t) {
    auto& v = t.vars;
    const auto N = [](double value) { return tpl::Value::Number(value); };
    for (size_t k = 0; k < t.windows.size(); ++k) {
        const std::string suffix = k ? std::to_string(k + 1) : "";
        const std::string who = t.category + "/" + t.name + ": " + (k ? "window " + suffix + ": " : "");
        Window& win = t.windows[k];
        layoutWindow(win, v, suffix, who);
        if (win.bx < 0 || win.by < 0 || win.bx + win.bw > t.width || win.by + win.bh > t.height)
            fail(who + "window leaves the card");
        if (win.pers) {
            if (win.shape != "quad") fail(who + "perspective needs a quad window");
            const auto& c = win.coords;  // x0 y0 x1 y1 x2 y2 x3 y3: top-left, top-right, bottom-right, bottom-left
            if (win.rotate5) {
                if (c[0] != win.bx || c[2] != win.bx + win.bw - 1) fail(who + "the top edge must span the whole box");
            } else if (std::fabs(c[7] - c[1]) != std::fabs(c[5] - c[3])) {
                fail(who + "left and right edges must be equally tall");
            }
        }
        // Each window takes its own photograph: no two may share a pixel.
        for (size_t j = 0; j < k; ++j) {
            const Window& o = t.windows[j];
            if (win.bx < o.bx + o.bw && o.bx < win.bx + win.bw && win.by < o.by + o.bh && o.by < win.by + win.bh)
                fail(who + "the window overlaps window " + std::to_string(j + 1));
        }
    }
    v["W"] = N(t.width), v["H"] = N(t.height), v["f"] = N(t.feather);
    v["windows"] = N(static_cast<double>(t.windows.size()));
    // The caption's box and the size of its em, for a drawing that frames it.
    if (t.caption) {
        const Template::Caption& c = *t.caption;
        v["capx"] = N(c.x), v["capy"] = N(c.y), v["capw"] = N(c.w), v["caph"] = N(c.h);
        v["capcx"] = N(c.x + c.w / 2.0), v["capcy"] = N(c.y + c.h / 2.0), v["capem"] = N(c.size * 300.0 / 72.0);
    }
}

// Pieces every template may use: each window as a path and a clip, all of
// them as one group and one clip, and the filters that put the "over" group
// (what lies on the photograph: glass, shadows, tape) into the card and the
// in-mask alike.
std::string commonDefs(const Template& t) {
    const std::string region = "filterUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"" + num(t.width) +
                               "\" height=\"" + num(t.height) + "\" color-interpolation-filters=\"sRGB\"";
    std::ostringstream s, all, paths;
    s << "<defs>\n";
    for (size_t k = 0; k < t.windows.size(); ++k) {
        const std::string id = k ? "window" + std::to_string(k + 1) : "window";
        const std::string& path = t.windows[k].path;
        s << "<path id=\"" << id << "\" d=\"" << path << "\"/>\n"
          << "<clipPath id=\"" << id << "-clip\"><path d=\"" << path << "\"/></clipPath>\n";
        all << "<use href=\"#" << id << "\"/>";
        paths << ' ' << path;
    }
    // The windows never overlap, so the even-odd rule leaves every one out.
    s << "<g id=\"windows\">" << all.str() << "</g>\n"
      << "<clipPath id=\"windows-clip\"><path d=\"" << paths.str().substr(1) << "\"/></clipPath>\n"
      << "<clipPath id=\"outside-window\"><path clip-rule=\"evenodd\" d=\"M0 0 H" << t.width << " V" << t.height
      << " H0 Z" << paths.str() << "\"/></clipPath>\n"
      << "<filter id=\"viramo-whiten\" " << region
      << "><feColorMatrix type=\"matrix\" values=\"0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 0 0 0 1 0\"/></filter>\n";
    if (t.feather > 0)
        s << "<filter id=\"viramo-feather\" " << region << "><feMorphology operator=\"erode\" radius=\""
          << num(t.feather / 2) << "\"/><feGaussianBlur stdDeviation=\"" << num(t.feather / 5) << "\"/></filter>\n";
    s << "</defs>\n";
    return s.str();
}

// The families fontconfig knows, each of a font file's names.
const std::vector<std::string>& installedFamilies() {
    static const std::vector<std::string> families = [] {
        std::vector<std::string> out;
        FILE* p = popen("fc-list : family", "r");
        if (!p) fail("cannot run fc-list");
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) {
            std::string line = buf;
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            for (size_t start = 0;;) {
                const size_t comma = line.find(',', start);
                out.push_back(line.substr(start, comma - start));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        }
        pclose(p);
        return out;
    }();
    return families;
}

std::string xmlEscaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// The suggested caption alone on a transparent card, lines aligned among
// themselves; finish() centres what is drawn in the caption's box. The font's
// em is Size x 300 / 72 pixels (points at 300 dots per inch), lines 1.2 em
// apart. A card without a caption gets an empty picture of one pixel.
std::string captionSvg(const Template& t) {
    const std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" ";
    if (!t.caption) return head + "width=\"1\" height=\"1\"/>\n";
    const Template::Caption& c = *t.caption;
    const auto& families = installedFamilies();
    if (std::find(families.begin(), families.end(), c.font) == families.end())
        fail(t.category + "/" + t.name + ": the caption's font \"" + c.font + "\" is not installed");
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        const size_t br = c.text.find("\\n", start);
        lines.push_back(c.text.substr(start, br - start));
        if (br == std::string::npos) break;
        start = br + 2;
    }
    const double em = c.size * 300.0 / 72.0, step = 1.2 * em;
    const std::string anchor = c.align == "left" ? "start" : c.align == "right" ? "end" : "middle";
    const double x = c.align == "left" ? c.x : c.align == "right" ? c.x + c.w : c.x + c.w / 2.0;
    std::ostringstream s;
    s << head << "width=\"" << t.width << "\" height=\"" << t.height << "\" viewBox=\"0 0 " << t.width << ' '
      << t.height << "\">\n<g font-family=\"" << xmlEscaped(c.font) << "\" font-size=\"" << num(em) << "\" fill=\""
      << c.colour << "\" text-anchor=\"" << anchor << "\"";
    if (c.style.find_first_of("bB") != std::string::npos) s << " font-weight=\"bold\"";
    if (c.style.find_first_of("iI") != std::string::npos) s << " font-style=\"italic\"";
    if (c.style.find_first_of("uU") != std::string::npos) s << " text-decoration=\"underline\"";
    s << ">\n";
    const double count = static_cast<double>(lines.size());
    const double first = c.y + c.h / 2.0 - step * (count - 1) / 2.0 + 0.35 * em;
    for (size_t i = 0; i < lines.size(); ++i)
        s << "<text x=\"" << num(x) << "\" y=\"" << num(first + step * static_cast<double>(i)) << "\">"
          << xmlEscaped(lines[i]) << "</text>\n";
    s << "</g>\n</svg>\n";
    return s.str();
}

void prepare(const std::string& manifest, const std::string& category, const std::string& name,
             const std::string& srcdir, const std::string& workdir, const std::string& iniPath) {
    Template t = findTemplate(manifest, category, name);
    layout(t);
    const std::string who = category + "/" + name + ".svg";
    const std::string src = tpl::ExpandBody(
        tpl::ExpandIncludes(tpl::ReadText(srcdir + "/" + category + "/" + name + ".svg"), srcdir, who), t.vars, who);
    const size_t root = src.find("<svg");
    const size_t rootEnd = root == std::string::npos ? root : src.find('>', root);
    const size_t close = src.rfind("</svg>");
    if (rootEnd == std::string::npos || close == std::string::npos || close < rootEnd)
        fail(category + "/" + name + ".svg is not an SVG document");
    const bool over = src.find("id=\"over\"") != std::string::npos;
    const std::string defs = commonDefs(t);

    // The card as it looks outside its window, the over group lying on it;
    // finish() works out the window's own pixels from it, the over group
    // alone and the in-mask.
    std::string card = src.substr(0, rootEnd + 1) + "\n" + defs + src.substr(rootEnd + 1, close - rootEnd - 1);
    if (over) card += "<use href=\"#over\"/>\n";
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
        mask +=
            "<g clip-path=\"url(#windows-clip)\"><use href=\"#windows\" fill=\"#000\" "
            "filter=\"url(#viramo-feather)\"/></g>\n";
    else mask += "<use href=\"#windows\" fill=\"#000\"/>\n";
    // Not clipped to the window: where the window's outline runs under
    // something opaque, the in-mask stays white, so no line of the
    // photograph shows through along it.
    if (over) mask += "<use href=\"#over\" filter=\"url(#viramo-whiten)\"/>\n";
    mask += "</svg>\n";

    // The over group alone on transparency: how much it covers each pixel and with what colour.
    std::string alone = src.substr(0, rootEnd + 1) + "\n" + defs;
    for (size_t at = src.find("<defs"); at != std::string::npos && at < close; at = src.find("<defs", at + 1))
        alone += src.substr(at, src.find("</defs>", at) + 7 - at) + "\n";
    if (over) alone += "<use href=\"#over\"/>\n";
    alone += "</svg>\n";

    writeText(workdir + "/" + name + ".card.svg", card);
    writeText(workdir + "/" + name + ".mask.svg", mask);
    writeText(workdir + "/" + name + ".over.svg", alone);
    writeText(workdir + "/" + name + ".caption.svg", captionSvg(t));

    std::ostringstream ini;
    for (size_t k = 0; k < t.windows.size(); ++k) {
        const Window& win = t.windows[k];
        ini << "[Frame" << (k ? std::to_string(k + 1) : "") << "]\r\nx0=" << win.bx << "\r\ny0=" << win.by
            << "\r\nx1=" << win.bw << "\r\ny1=" << win.bh << "\r\n";
        if (win.pers) {
            ini << "Pers=1\r\n";
            for (size_t i = 0; i < 4; ++i)
                ini << "px" << i << '=' << num(win.coords[2 * i]) << "\r\npy" << i << '=' << num(win.coords[2 * i + 1])
                    << "\r\n";
            if (win.rotate5) ini << "Rotate=5\r\n";
        }
    }
    if (t.caption) {
        const Template::Caption& c = *t.caption;
        ini << "[Caption]\r\nText=" << c.text << "\r\nFont=" << c.font << "\r\nSize=" << c.size
            << "\r\nStyle=" << c.style << "\r\nColor=" << c.colour << "\r\nAlign=" << c.align << "\r\nX=" << c.x
            << "\r\nY=" << c.y << "\r\nW=" << c.w << "\r\nH=" << c.h << "\r\n";
    }
    writeText(iniPath, ini.str());
    // What the program will read, read back: a caption the reader refuses fails the build here.
    const std::vector<TemplateFrame> read = ParseTemplateWindows(ini.str(), iniPath);
    if (t.caption && !read.front().caption) fail(iniPath + ": the caption does not read back");
    if (read.size() != t.windows.size()) fail(iniPath + ": the windows do not read back");
}

// ---------------------------------------------------------------------------
// Pictures.

Bitmap32 CardWithPhoto(const Bitmap32& card, const Bitmap32& inMask, const std::string& iniPath,
                       const Bitmap32& photo, Color32 ground);

// In-mask intensities at or below this show the photograph with no visible share of the card.
constexpr int kSeeThrough = 8;

// Relative luminance of an sRGB colour (0 black .. 1 white).
double Luminance(double r, double g, double b) {
    auto lin = [](double c) {
        c /= 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

// The suggested caption laid on the finished card: the rendered lines moved so
// that what is drawn is centred in the caption's box. Refuses a box that
// leaves the printable area or touches the window, lines that do not fit the
// box, and lettering too faint against the card beneath it.
void LayCaption(Bitmap32& preview, const Bitmap32& rendered, const Bitmap32& mask, const SuggestedCaption& c,
                const std::string& who) {
    constexpr int kSafe = 60;  // 5 mm at 300 dpi: a printer trims unevenly
    const int W = preview.width(), H = preview.height();
    if (rendered.width() != W || rendered.height() != H) fail(who + ": the caption was drawn at another size");
    if (c.x < kSafe || c.y < kSafe || c.x + c.w > W - kSafe || c.y + c.h > H - kSafe)
        fail(who + ": the caption's box comes closer than 5 mm to the card's edge");
    for (int y = c.y; y < c.y + c.h; ++y)
        for (int x = c.x; x < c.x + c.w; ++x)
            if (Intensity(mask.pixel(x, y)) < 250)
                fail(who + ": the caption's box lies on the window at " + std::to_string(x) + "," + std::to_string(y));
    int left = W, top = H, right = -1, bottom = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (AlphaOf(rendered.pixel(x, y)) > 24)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
    if (right < 0) fail(who + ": the caption draws nothing (is its font there?)");
    const int inkW = right - left + 1, inkH = bottom - top + 1;
    if (inkW > c.w || inkH > c.h)
        fail(who + ": the caption (" + std::to_string(inkW) + " x " + std::to_string(inkH) +
             ") does not fit its box (" + std::to_string(c.w) + " x " + std::to_string(c.h) + "); size " +
             std::to_string(int(c.size * std::min(double(c.w) / inkW, double(c.h) / inkH))) + " would");
    const int dx = c.x + (c.w - inkW) / 2 - left, dy = c.y + (c.h - inkH) / 2 - top;
    double under = 0, weight = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const Color32 ink = rendered.pixel(x, y);
            const std::uint32_t a = AlphaOf(ink);
            if (!a) continue;
            const Color32 card = preview.pixel(x + dx, y + dy);
            under += a * Luminance(RedOf(card), GreenOf(card), BlueOf(card));
            weight += a;
            preview.setPixel(x + dx, y + dy, Over(ink, card));
        }
    const double lc = Luminance(RedOf(c.colour), GreenOf(c.colour), BlueOf(c.colour)), lb = under / weight;
    const double contrast = (std::max(lc, lb) + 0.05) / (std::min(lc, lb) + 0.05);
    std::printf("%s: caption %d x %d in %d x %d, contrast %.1f\n", who.c_str(), inkW, inkH, c.w, c.h, contrast);
    if (contrast < 3.0) fail(who + ": the caption is too faint on the card (contrast " + num(contrast) + ", 3 wanted)");
}

// A picture reduced so its longer side is at most side pixels.
Bitmap32 Reduced(Bitmap32 b, int side) {
    const double s = std::min(1.0, std::min(double(side) / b.width(), double(side) / b.height()));
    const int w = std::max(1, int(std::lround(b.width() * s))), h = std::max(1, int(std::lround(b.height() * s)));
    while (b.width() / 2 >= 2 * w && b.height() / 2 >= 2 * h) b = HalfSize(b);
    return b.width() == w && b.height() == h ? b : Resampled(b, w, h, StretchFilter::Linear);
}

// The card's colour at a pixel the in-mask lets the photograph through by
// 1 - mask / 255. The program shows photo * (1 - m) + card * m there; the
// drawing means the card's own ground where the window does not cover the
// pixel, the photograph where it does, and the over group (cover a, colour
// o) lying on both. The window covers c = (1 - m) / (1 - a) of the pixel,
// drawn is the ground under the over group, g(1 - a) + o a, so the card's
// colour is ((drawn - o a)(1 - c) + o a) / m. Worked out from the over
// group's own picture, not from a colour its 8 bits of cover have rounded,
// this is smooth along a soft shade and adds no line along the window's
// outline where a flower or its shadow lies across it.
Color32 WindowColour(Color32 drawn, int maskLevel, Color32 overPixel) {
    if (maskLevel >= 255 || maskLevel <= 0) return drawn;
    const double m = maskLevel / 255.0, a = AlphaOf(overPixel) / 255.0;
    const double c = a >= 1.0 ? 0.0 : std::clamp((1.0 - m) / (1.0 - a), 0.0, 1.0);
    auto channel = [&](int d, int o) {
        const double oa = o * a;
        return std::clamp(int(std::lround(((d - oa) * (1.0 - c) + oa) / m)), 0, 255);
    };
    return 0xFF000000u | Color32(channel(int(RedOf(drawn)), int(RedOf(overPixel)))) << 16 |
           Color32(channel(int(GreenOf(drawn)), int(GreenOf(overPixel)))) << 8 |
           Color32(channel(int(BlueOf(drawn)), int(BlueOf(overPixel))));
}

// The long side of a template's preview: the catalogue's thumbnails, the
// category pictures and the gallery are made from it.
constexpr int kPreviewSide = 720;

void finish(const std::vector<std::string>& a) {
    const std::string &cardPng = a[0], &maskPng = a[1], &overPng = a[2], &captionPng = a[3], &iniPath = a[4],
                      &samplePath = a[5], &cardJpg = a[6], &maskJpg = a[7], &previewJpg = a[8];
    Bitmap32 card = LoadPicture(cardPng);
    Bitmap32 mask = LoadPicture(maskPng);
    const Bitmap32 over = LoadPicture(overPng);
    if (card.width() != mask.width() || card.height() != mask.height()) fail(cardPng + ": in-mask of another size");
    const bool hasOver = over.width() == card.width() && over.height() == card.height();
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
            if (hasOver) c[x] = WindowColour(c[x], Intensity(m[x]), over.pixel(x, y));
        }
    }
    // The window shows our sample photograph, so the card's own picture looks
    // like a finished card to any viewer. The program never shows these
    // pixels: the in-mask makes them transparent. Pixels the in-mask leaves
    // partly opaque (a soft edge, glass) keep the card's colour, and so do
    // those under the faint tail of something lying on the photograph (a
    // shade), so that the tail fades out without a seam.
    Bitmap32 filled = CardWithPhoto(card, mask, iniPath, LoadPicture(samplePath), 0xFFFFFFFF);
    for (int y = 0; y < card.height(); ++y) {
        Color32* c = card.scanLine(y);
        const Color32* m = mask.scanLine(y);
        const Color32* f = filled.scanLine(y);
        for (int x = 0; x < card.width(); ++x)
            if (Intensity(m[x]) <= kSeeThrough && (!hasOver || AlphaOf(over.pixel(x, y)) == 0))
                c[x] = f[x] | 0xFF000000u;
    }
    SaveOptions options;
    options.jpegQuality = 92;
    SaveTagged(cardJpg, card, options);
    options.jpegQuality = 95;
    SaveTagged(maskJpg, mask, options);
    // The preview: the card as the card step shows it, with the sample
    // photograph and the suggested caption.
    const TemplateFrame frame = ReadTemplateDescription(iniPath);
    filled.setAllAlpha(255);
    if (frame.caption) LayCaption(filled, LoadPicture(captionPng), mask, *frame.caption, iniPath);
    options.jpegQuality = 90;
    SaveTagged(previewJpg, Reduced(filled, kPreviewSide), options);
}

// A decoration keeps the soft alpha it is drawn with; the program shows it
// with that alpha and stretches it premultiplied. Its transparent pixels
// take the colour of the nearest drawn pixel, so a viewer that stretches
// straight colours does not tint its edge either.
void decor(const std::string& in, const std::string& out) {
    const Bitmap32 drawn = LoadPicture(in);
    const int w = drawn.width(), h = drawn.height();
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (AlphaOf(drawn.pixel(x, y)) > 0)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
    if (right < 0) fail(in + ": nothing is drawn");
    if (left == 0 || top == 0 || right == w - 1 || bottom == h - 1)
        fail(in + ": the drawing touches the picture's border; leave it a margin");
    // Cut to the drawing with a small margin, so the decoration lands where
    // the user expects.
    constexpr int kMargin = 4;
    const int x0 = left - kMargin, y0 = top - kMargin;
    const int cw = right - left + 1 + 2 * kMargin, ch = bottom - top + 1 + 2 * kMargin;
    if (std::max(cw, ch) < 600) fail(in + ": the drawing is smaller than 600 pixels on its long side");
    Bitmap32 result(cw, ch, 0);
    std::vector<char> known(static_cast<size_t>(cw) * ch, 0);
    int soft = 0;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            const int sx = x + x0, sy = y + y0;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            const Color32 c = drawn.pixel(sx, sy);
            if (AlphaOf(c) == 0) continue;
            result.setPixel(x, y, c);
            known[static_cast<size_t>(y) * cw + x] = 1;
            soft += AlphaOf(c) < 255;
        }
    if (!soft) fail(in + ": the drawing has no soft edge (anti-aliasing off?)");
    // Grow the drawn colours outwards into the transparent pixels, ring by ring.
    std::vector<std::pair<int, int>> ring;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            if (known[static_cast<size_t>(y) * cw + x]) ring.push_back({x, y});
    while (!ring.empty()) {
        std::vector<std::pair<int, int>> next;
        for (const auto& [x, y] : ring)
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int u = x + dx, v = y + dy;
                if (u < 0 || v < 0 || u >= cw || v >= ch || known[static_cast<size_t>(v) * cw + u]) continue;
                known[static_cast<size_t>(v) * cw + u] = 1;
                result.setPixel(u, v, result.pixel(x, y) & 0x00FFFFFFu);
                next.push_back({u, v});
            }
        ring.swap(next);
    }
    contentgen::WriteBytes(out, contentgen::EncodeRgbaPng(result));
    std::printf("decoration %s: %dx%d, %d soft pixels\n", out.c_str(), cw, ch, soft);
}

// A collage's windows are shown views of the photograph, so its preview does
// not repeat one picture: a cut of the window's own orientation (4:3 or 3:4)
// from another part of it for each, every other one mirrored.
Bitmap32 OtherView(const Bitmap32& photo, size_t k, const TemplateFrame& window) {
    const bool portrait = window.perspective
                              ? std::abs(window.py[3] - window.py[0]) > std::abs(window.px[1] - window.px[0])
                              : window.y1 > window.x1;
    const double aspect = portrait ? 3.0 / 4.0 : 4.0 / 3.0;
    // Closer in for the later windows, as another photograph of the same day would be.
    const double zoom = 1.0 - 0.12 * static_cast<double>(k % 3);
    int h = static_cast<int>(photo.height() * zoom), w = static_cast<int>(h * aspect);
    if (w > photo.width()) w = photo.width(), h = static_cast<int>(w / aspect);
    const double along = std::fmod(0.23 + 0.38 * static_cast<double>(k), 1.0);
    const int left = static_cast<int>((photo.width() - w) * along), top = (photo.height() - h) / 2;
    const bool mirrored = k % 2 == 1;
    Bitmap32 view(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) view.setPixel(x, y, photo.pixel(left + (mirrored ? w - 1 - x : x), top + y));
    return view;
}

// The card as the program shows it once the photograph is placed: the card
// step and the photograph's placement of the core, flattened; a collage's
// further windows are filled in order as "Добавить фотографию" does. Where
// nothing covers a window the canvas shows through as `ground`.
Bitmap32 CardWithPhoto(const Bitmap32& card, const Bitmap32& inMask, const std::string& iniPath,
                       const Bitmap32& photo, Color32 ground) {
    Document doc;
    const std::vector<TemplateFrame> windows = ReadTemplateWindows(iniPath);
    // A photograph's layer reaches past its window when the two differ in
    // orientation, into a neighbouring window of a collage: each window of
    // one gets a view of its own orientation.
    const Bitmap32 first = windows.size() > 1 ? OtherView(photo, 0, windows.front()) : photo;
    CommitCard(doc, CardPartsOf(card, inMask, windows.front(), first, Mone::None, iniPath));
    for (size_t k = 1; k < windows.size(); ++k)
        CommitFurtherPhoto(doc, PlacePhoto(OtherView(photo, k, windows[k]), windows[k], Mone::None, iniPath));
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
    SaveTagged(a[4], out, options);
}

// A soft shadow: the rectangle's coverage blurred by three box passes of radius r.
std::vector<float> SoftRectangle(int w, int h, int rx, int ry, int rw, int rh, int r) {
    std::vector<float> m(static_cast<size_t>(w) * h, 0.f), t(m.size());
    for (int y = std::max(0, ry); y < std::min(h, ry + rh); ++y)
        for (int x = std::max(0, rx); x < std::min(w, rx + rw); ++x) m[static_cast<size_t>(y) * w + x] = 1.f;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int k = -r; k <= r; ++k) sum += m[static_cast<size_t>(y) * w + std::clamp(x + k, 0, w - 1)];
                t[static_cast<size_t>(y) * w + x] = sum / float(2 * r + 1);
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int k = -r; k <= r; ++k) sum += t[static_cast<size_t>(std::clamp(y + k, 0, h - 1)) * w + x];
                m[static_cast<size_t>(y) * w + x] = sum / float(2 * r + 1);
            }
    }
    return m;
}

// A category picture: a few finished cards of the category standing on a
// table, the first in front, each with a soft shadow; drawn twice the size
// and halved.
void master(const std::vector<std::string>& a) {
    constexpr int W = 960, H = 720;
    Bitmap32 sheet(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double t = double(y) / H, dx = (x - W * 0.5) / W, dy = (y - H * 0.35) / H;
            const double light = 1.0 - 0.18 * std::min(1.0, std::sqrt(dx * dx + dy * dy) * 1.4);
            auto ch = [&](double top, double low) { return std::clamp(int((top + (low - top) * t) * light), 0, 255); };
            sheet.setPixel(x, y, MakeColor32(ch(246, 214), ch(240, 203), ch(232, 191)));
        }
    std::vector<Bitmap32> cards;
    for (size_t i = 1; i < a.size(); ++i) cards.push_back(LoadPicture(a[i]));
    if (cards.empty() || cards.size() > 3) fail("master: one to three previews");
    // Slots: behind left, behind right, then the front one.
    struct Slot {
        int cx, bottom, box;
    };
    const Slot front{W / 2, H - 60, 640}, sides[2] = {{W / 2 - 240, H - 120, 500}, {W / 2 + 240, H - 120, 500}};
    std::vector<std::pair<const Bitmap32*, Slot>> order;
    for (size_t i = 1; i < cards.size(); ++i) order.push_back({&cards[i], sides[i - 1]});
    order.push_back({&cards[0], front});
    for (const auto& [card, slot] : order) {
        const Bitmap32 fitted = Reduced(*card, slot.box);
        const int x = slot.cx - fitted.width() / 2, y = slot.bottom - fitted.height();
        const std::vector<float> shadow = SoftRectangle(W, H, x + 10, y + 18, fitted.width(), fitted.height(), 9);
        for (int py = 0; py < H; ++py)
            for (int px = 0; px < W; ++px) {
                const float s = shadow[static_cast<size_t>(py) * W + px] * 0.42f;
                if (s <= 0.f) continue;
                const Color32 c = sheet.pixel(px, py);
                auto dark = [&](std::uint32_t v) { return std::uint32_t(float(v) * (1.f - s) + 40 * s); };
                sheet.setPixel(px, py, MakeColor32(dark(RedOf(c)), dark(GreenOf(c)), dark(BlueOf(c))));
            }
        DrawOver(sheet, fitted, x, y);
    }
    SaveOptions options;
    options.jpegQuality = 92;
    SaveTagged(a[0], HalfSize(sheet), options);
}

// ---------------------------------------------------------------------------
// Contact sheets of the shipped content, for choosing and reviewing it.

// A picture reduced (or enlarged) to fit a cell x cell square, kept in proportion.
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
    SaveTagged(path, sheet, options);
    std::printf("%s: %zu pictures\n", path.c_str(), pictures.size());
}

void gallery(const std::string& bin, const std::string& out) {
    constexpr Color32 kLight = 0xFFF4F2EE, kDark = 0xFF26262A;
    // Each decoration twice, on a dark and on a light card, as the program lays it.
    std::vector<Bitmap32> decor;
    for (const std::string& d : ListDecorations(bin)) {
        const Bitmap32 shown = Fitted(PrepareDecoration(LoadPicture(d)).lifted, 200);
        Bitmap32 pair(440, 220, kDark);
        for (int y = 0; y < 220; ++y)
            for (int x = 220; x < 440; ++x) pair.setPixel(x, y, 0xFFFFFFFF);
        for (int half = 0; half < 2; ++half)
            DrawOver(pair, shown, half * 220 + (220 - shown.width()) / 2, (220 - shown.height()) / 2);
        decor.push_back(pair);
    }
    WriteSheet(decor, 4, 440, kLight, out + "/decorations.jpg");
    // Each ornament as a border band (with its corner piece, where it has
    // one) round a photograph, about as an A5 print shows a 1 cm band.
    std::vector<Bitmap32> bands;
    const Bitmap32 photo = Resampled(LoadPicture(bin + "/Samples/sample.jpg"), 720, 480, StretchFilter::Linear);
    for (int k = 1; k <= 38; ++k) {
        const std::string base = bin + "/Patterns/pat" + std::to_string(k);
        if (!std::filesystem::exists(base + ".bmp")) continue;
        const Bitmap32 ornament = LoadPicture(base + ".bmp");
        std::optional<Bitmap32> corner;
        if (std::filesystem::exists(base + "-corner.bmp")) corner = LoadPicture(base + "-corner.bmp");
        bands.push_back(BorderedPicture(photo, 120, 6, 0xFF0054E3, 0xFFFFFFFF, &ornament, corner ? &*corner : nullptr));
    }
    WriteSheet(bands, 4, 400, kLight, out + "/ornaments.jpg");
    std::vector<Bitmap32> pictures;
    for (const std::string& p : ListCaptions(bin)) pictures.push_back(LoadPicture(p));
    WriteSheet(pictures, 4, 360, 0xFFFFFFFF, out + "/illustrations.jpg");
    pictures.clear();
    for (const std::string& p : ListCategoryPictures(bin)) pictures.push_back(LoadPicture(p));
    WriteSheet(pictures, 3, 400, kLight, out + "/categories.jpg");
    for (const TemplateCategory& c : TemplateCategories()) {
        std::vector<Bitmap32> cards;
        for (const std::string& t : ListTemplates(bin + "/" + c.folder)) {
            const std::string preview = PreviewPathFor(t);
            if (preview.empty()) fail(t + ": no preview beside it");
            cards.push_back(LoadPicture(preview));
        }
        std::string name = c.folder;
        name = name.substr(name.rfind('/') + 1);
        WriteSheet(cards, 4, 420, kLight, out + "/templates-" + name + ".jpg");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    try {
        if (a.size() == 7 && a[0] == "prepare") prepare(a[1], a[2], a[3], a[4], a[5], a[6]);
        else if (a.size() == 10 && a[0] == "finish") finish({a.begin() + 1, a.end()});
        else if (a.size() == 4 && a[0] == "expand")
            writeText(a[3], tpl::ExpandBody(tpl::ExpandIncludes(tpl::ReadText(a[1]), a[2], a[1]), {}, a[1]));
        else if (a.size() == 3 && a[0] == "decor") decor(a[1], a[2]);
        else if ((a.size() == 6 || a.size() == 8) && a[0] == "compose") compose({a.begin() + 1, a.end()});
        else if (a.size() >= 3 && a[0] == "master") master({a.begin() + 1, a.end()});
        else if (a.size() == 3 && a[0] == "gallery") gallery(a[1], a[2]);
        else {
            std::fprintf(
                stderr,
                "usage: templategen prepare|finish|decor|compose|master|gallery ... (see the source's header)\n");
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "templategen: %s\n", e.what());
        return 1;
    }
    return 0;
}
