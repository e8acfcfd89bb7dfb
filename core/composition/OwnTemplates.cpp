/*
 * Turns a user's picture that has a transparent window into a template of the user's own, and
 * finds and removes such templates. FindTemplateWindow labels the see-through areas, keeps the
 * largest, outlines it and, when its shape is close to a quadrilateral, fits four corners.
 * OwnTemplateDescription writes that window as description text. AddOwnTemplate checks the
 * category and the home folder, finds the window, chooses a file name, and builds a card
 * composited over white plus a grey in-mask. It then writes the in-mask, the description and the
 * card, in that order. IsUserTemplate, RemoveOwnTemplate and FindOwnTemplate only act on cards
 * inside the user folders.
 */
#include "core/composition/OwnTemplates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/codecs/Picture.h"
#include "core/composition/TemplateCatalogue.h"
#include "core/composition/TemplateError.h"
#include "core/document/Locations.h"
#include "core/util/Errors.h"
#include "core/util/FileIO.h"

namespace viramo {

namespace fs = std::filesystem;

namespace {

// A window that is a quadrilateral fills the quadrilateral fitted to its hull
// to within this share of its area; an ellipse fills about 64 % of its best one.
constexpr double kQuadTolerance = 0.04;
// Corners this close to the box's corners make a window square to the card:
// it is placed flat, the photograph keeping its proportions.
constexpr double kSquareCorner = 1.5;

// Cross product of o→a and o→b. With y pointing down, o=(0,0), a=(1,0), b=(0,1) gives +1: a
// clockwise turn on screen.
double cross(const FloatPoint& o, const FloatPoint& a, const FloatPoint& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Twice the signed area; positive when the points run clockwise on screen
// (y pointing down), as top-left, top-right, bottom-right, bottom-left do.
double doubleArea(const std::vector<FloatPoint>& p) {
    // Shoelace sum over the closed polygon; the last vertex wraps to the first.
    double s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const FloatPoint& a = p[i];
        const FloatPoint& b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s;
}

// Monotone chain hull: points are sorted by x then y, and a lower and an upper chain are built.
// Popping on cross <= 0 drops collinear and repeated points, and the outline holds many repeats.
// The result runs clockwise on screen.
std::vector<FloatPoint> convexHull(std::vector<FloatPoint> pts) {
    std::sort(pts.begin(), pts.end(), [](const FloatPoint& a, const FloatPoint& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    // Fewer than three points are returned sorted but otherwise untouched.
    if (pts.size() < 3) return pts;
    std::vector<FloatPoint> hull(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
        hull[k++] = pts[i - 1];
    }
    // The upper chain ends on the starting point again, so the last entry is cut off.
    hull.resize(k - 1);
    return hull;
}

// Drops, one at a time, the vertex whose loss costs the least area, until
// four are left: the quadrilateral that best fills a convex polygon's shape.
std::vector<FloatPoint> simplifyToFour(std::vector<FloatPoint> poly) {
    while (poly.size() > 4) {
        size_t best = 0;
        double least = 1e300;
        for (size_t i = 0; i < poly.size(); ++i) {
            const FloatPoint& a = poly[(i + poly.size() - 1) % poly.size()];
            const FloatPoint& b = poly[(i + 1) % poly.size()];
            // Twice the area of the triangle that removing vertex i would cut away. A vertex in
            // the middle of a straight edge costs 0 and goes first.
            const double lost = std::fabs(cross(a, poly[i], b));
            if (lost < least) least = lost, best = i;
        }
        poly.erase(poly.begin() + static_cast<std::ptrdiff_t>(best));
    }
    return poly;
}

// The straight edges of a quadrilateral window, fitted to the window's own
// outline: the hull's corners are cut a little wherever pixels round a sharp
// corner, the edges' middles are not. Each side takes the outline points near
// its middle part, a line is fitted through them (least squares across the
// line) and neighbouring lines meet in the corners. A side without points
// keeps the corners as they were.
void refineCorners(std::vector<FloatPoint>& quad, const std::vector<FloatPoint>& outline) {
    struct Line {
        FloatPoint c, d;  // a point and the direction
    };
    Line lines[4];
    for (size_t k = 0; k < 4; ++k) {
        const FloatPoint a = quad[k], b = quad[(k + 1) % 4];
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        // Every early return leaves quad exactly as it came in, because refined is copied in only
        // at the end. A side shorter than a pixel is one such case.
        if (len2 < 1) return;
        const double len = std::sqrt(len2);
        double sx = 0, sy = 0;
        std::vector<FloatPoint> near;
        for (const FloatPoint& p : outline) {
            // t is the position along the side, 0 at a and 1 at b; off is the signed distance from
            // the side in pixels. Only points on the middle 70 % of the side and within 3 pixels
            // of it count.
            const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
            const double off = ((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
            if (t < 0.15 || t > 0.85 || std::fabs(off) > 3) continue;
            near.push_back(p);
            sx += p.x, sy += p.y;
        }
        if (near.size() < 2) return;
        const double count = static_cast<double>(near.size());
        const FloatPoint c{sx / count, sy / count};
        double xx = 0, xy = 0, yy = 0;
        for (const FloatPoint& p : near) {
            xx += (p.x - c.x) * (p.x - c.x);
            xy += (p.x - c.x) * (p.y - c.y);
            yy += (p.y - c.y) * (p.y - c.y);
        }
        // Half the atan2 of the centred second moments gives the main axis of the points. That is
        // the line with the least squared distance across it.
        const double angle = 0.5 * std::atan2(2 * xy, xx - yy);
        lines[k] = Line{c, {std::cos(angle), std::sin(angle)}};
    }
    std::vector<FloatPoint> refined(4);
    for (size_t k = 0; k < 4; ++k) {
        // Corner k joins side k-1 (ending in it) and side k (starting from it).
        const Line& p = lines[(k + 3) % 4];
        const Line& q = lines[k];
        const double det = p.d.x * q.d.y - p.d.y * q.d.x;
        // Neighbouring lines that are nearly parallel have no usable meeting point.
        if (std::fabs(det) < 1e-6) return;
        // Solves p.c + t·p.d = q.c + s·q.d for t with Cramer's rule.
        const double t = ((q.c.x - p.c.x) * q.d.y - (q.c.y - p.c.y) * q.d.x) / det;
        refined[k] = FloatPoint{p.c.x + t * p.d.x, p.c.y + t * p.d.y};
        if (std::hypot(refined[k].x - quad[k].x, refined[k].y - quad[k].y) > 8) return;  // not a straight-edged window
    }
    quad = refined;
}

// std::llround rounds halves away from zero: 12.5 gives "13" and -0.4 gives "0".
std::string number(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

bool isFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string withoutExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    // A dot at position 0 keeps a name such as ".x" whole; "a.b.jpg" gives "a.b".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The name's file name, or the next free number of the category when empty.
std::string chooseName(int category, const std::string& wanted, const std::string& sourcePath) {
    // Existing stems are lowercased so names that differ only in case collide. For example,
    // "Rose.JPG" already in the category makes "rose" taken.
    std::vector<std::string> taken;
    for (const std::string& path : ListCategoryTemplates(category)) {
        std::string n = path.substr(path.rfind('/') + 1);
        for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        taken.push_back(withoutExtension(n));
    }
    auto isTaken = [&](std::string stem) {
        for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return std::find(taken.begin(), taken.end(), stem) != taken.end();
    };
    if (wanted.empty()) {
        // With "01.jpg" and "02.JPG" present, this tries "01" and "02", then returns "03.jpg".
        // From 10 on there is no leading zero.
        for (int n = 1;; ++n) {
            std::string stem = std::to_string(n);
            if (n < 10) stem = "0" + stem;
            if (!isTaken(stem)) return stem + ".jpg";
        }
    }
    std::string name = wanted;
    // A wanted "Rose.jpg" becomes the stem "Rose", so ".jpg" is never doubled; other extensions
    // stay part of the stem.
    if (LowerExtension(name) == ".jpg") name = name.substr(0, name.size() - 4);
    // Rejects names that would be hidden files, that would leave the folder through a separator,
    // that hold control characters or that are longer than 200 characters.
    const bool bad = name.empty() || name == "." || name == ".." || name.front() == '.' ||
                     name.find_first_of("/\\") != std::string::npos || name.size() > 200 ||
                     std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
    if (bad) throw TemplateError(sourcePath, "\"" + wanted + "\" cannot name a template file", TemplateProblem::BadName, wanted);
    if (isTaken(name))
        throw TemplateError(sourcePath, "the category already has a template \"" + name + ".jpg\"",
                            TemplateProblem::NameTaken, name + ".jpg");
    return name + ".jpg";
}

void removeQuietly(const std::string& path) {
    // The error_code overload reports failure through ec rather than throwing, and ec is then
    // ignored.
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace

// Alpha below 128 counts as see-through, the same threshold FindTemplateWindow uses; an empty
// picture gives false.
bool HasSeeThroughPixels(const Bitmap32& picture) {
    const Color32* p = picture.bits();
    for (size_t i = 0; i < picture.pixelCount(); ++i)
        if (AlphaOf(p[i]) < 128) return true;
    return false;
}

Bitmap32 WithMask(const Bitmap32& picture, const Bitmap32& mask) {
    Bitmap32 out = picture;
    if (mask.empty()) return out;
    const int w = out.width(), h = out.height();
    for (int y = 0; y < h; ++y) {
        // The mask is stretched by nearest neighbour with integer division. For a picture 4 wide
        // and a mask 2 wide, columns 0 and 1 read mask column 0, and columns 2 and 3 read column
        // 1. The products are taken in long long so large sizes do not overflow int.
        const Color32* m = mask.scanLine(static_cast<int>(static_cast<long long>(y) * mask.height() / h));
        Color32* row = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const Color32 c = m[static_cast<long long>(x) * mask.width() / w];
            // The picture's colour bits are kept; only the alpha byte is replaced by the mask
            // pixel's intensity.
            row[x] = (row[x] & 0x00FFFFFFu) | (static_cast<std::uint32_t>(Intensity(c)) << 24);
        }
    }
    return out;
}

OwnTemplateWindow FindTemplateWindow(const Bitmap32& picture, const std::string& path) {
    const int w = picture.width(), h = picture.height();
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    // 0: opaque; otherwise the number of the transparent area + 1.
    std::vector<std::int32_t> label(n, 0);
    std::vector<std::uint8_t> clear(n, 0);
    long long clearCount = 0;
    for (int y = 0; y < h; ++y) {
        const Color32* row = picture.scanLine(y);
        for (int x = 0; x < w; ++x)
            if (AlphaOf(row[x]) < 128) clear[static_cast<size_t>(y) * w + x] = 1, ++clearCount;
    }
    // Both extremes are refused before any labelling: no see-through pixel at all, or nothing
    // opaque around one.
    if (clearCount == 0)
        throw TemplateError(path, "the picture has no transparent window", TemplateProblem::NoTransparentWindow);
    if (clearCount == static_cast<long long>(n))
        throw TemplateError(path, "the picture is transparent everywhere: there is no card round a window",
                            TemplateProblem::NoTransparentWindow);

    int areas = 0, bestLabel = 0;
    long long bestSize = 0;
    std::vector<size_t> stack;
    // An iterative flood fill with an explicit stack, over four neighbours only. Areas that touch
    // only at a corner therefore count separately. Each pixel is labelled when it is pushed, so it
    // enters the stack once.
    for (size_t start = 0; start < n; ++start) {
        if (!clear[start] || label[start]) continue;
        ++areas;
        long long size = 0;
        label[start] = areas;
        stack.push_back(start);
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            ++size;
            const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
            auto visit = [&](size_t j) {
                if (clear[j] && !label[j]) label[j] = areas, stack.push_back(j);
            };
            if (x > 0) visit(i - 1);
            if (x + 1 < w) visit(i + 1);
            if (y > 0) visit(i - w);
            if (y + 1 < h) visit(i + w);
        }
        // Strictly larger replaces the best, so when two areas tie, the one found first in
        // row-major order is kept.
        if (size > bestSize) bestSize = size, bestLabel = areas;
    }

    OwnTemplateWindow win;
    win.areas = areas;
    win.pixels = bestSize;
    // Each row of the area contributes the outer corners of its first and
    // last pixel: their hull is the area's convex outline.
    std::vector<FloatPoint> outline;
    // Starts inverted so the first row of the area sets the box; right and bottom are exclusive.
    int left = w, top = h, right = 0, bottom = 0;
    for (int y = 0; y < h; ++y) {
        int first = -1, last = -1;
        const std::int32_t* row = label.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            if (row[x] == bestLabel) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) continue;
        left = std::min(left, first), right = std::max(right, last + 1);
        top = std::min(top, y), bottom = std::max(bottom, y + 1);
        // Points lie on pixel edges, not centres: an area covering columns 10 to 19 is outlined
        // from x=10 to x=20, and its area compares directly with the pixel count.
        outline.push_back({double(first), double(y)});
        outline.push_back({double(last + 1), double(y)});
        outline.push_back({double(first), double(y + 1)});
        outline.push_back({double(last + 1), double(y + 1)});
    }
    // The columns' first and last pixels too, so that edges near the
    // horizontal are as well outlined as those near the vertical.
    for (int x = left; x < right; ++x) {
        int first = -1, last = -1;
        for (int y = top; y < bottom; ++y)
            if (label[static_cast<size_t>(y) * w + x] == bestLabel) {
                if (first < 0) first = y;
                last = y;
            }
        if (first < 0) continue;
        outline.push_back({double(x), double(first)});
        outline.push_back({double(x + 1), double(first)});
        outline.push_back({double(x), double(last + 1)});
        outline.push_back({double(x + 1), double(last + 1)});
    }
    win.box = Rect{left, top, right, bottom};
    // Too small means a share of the whole picture below kMinPhotoWindowShare, or either side of
    // the box shorter than kMinPhotoWindowSide.
    if (static_cast<double>(bestSize) < kMinPhotoWindowShare * static_cast<double>(n) || win.box.width() < kMinPhotoWindowSide ||
        win.box.height() < kMinPhotoWindowSide)
        throw TemplateError(path,
                            "the transparent window (" + std::to_string(win.box.width()) + " x " +
                                std::to_string(win.box.height()) + " pixels) is too small to hold a photograph",
                            TemplateProblem::WindowTooSmall);

    std::vector<FloatPoint> quad = simplifyToFour(convexHull(outline));
    // When the shape is not close enough to four corners, corners and perspective stay as
    // OwnTemplateWindow starts them.
    if (quad.size() == 4) {
        // The winding is made clockwise on screen so the corners run in the same order as the
        // box's corners below.
        if (doubleArea(quad) < 0) std::reverse(quad.begin(), quad.end());
        const double quadArea = doubleArea(quad) / 2;
        // For a 10000-pixel window, the quadrilateral is accepted when its area is between 9600
        // and 10400.
        if (std::fabs(quadArea - static_cast<double>(bestSize)) <= kQuadTolerance * static_cast<double>(bestSize)) {
            refineCorners(quad, outline);
            const FloatPoint box[4] = {{double(left), double(top)},
                                       {double(right), double(top)},
                                       {double(right), double(bottom)},
                                       {double(left), double(bottom)}};
            // The corner nearest the box's top-left starts, so a turned
            // window keeps the photograph upright as far as it can.
            size_t shift = 0;
            double bestFit = 1e300;
            // Tries each of the four rotations and keeps the one with the least sum of squared
            // distances to the box's corners.
            for (size_t s = 0; s < 4; ++s) {
                double d = 0;
                for (size_t i = 0; i < 4; ++i) {
                    const FloatPoint& q = quad[(s + i) % 4];
                    d += (q.x - box[i].x) * (q.x - box[i].x) + (q.y - box[i].y) * (q.y - box[i].y);
                }
                if (d < bestFit) bestFit = d, shift = s;
            }
            bool square = true;
            for (size_t i = 0; i < 4; ++i) {
                win.corners[i] = quad[(shift + i) % 4];
                // Square only when every corner is within kSquareCorner of its box corner on both
                // axes; then only the box is written to the description.
                square = square && std::fabs(win.corners[i].x - box[i].x) <= kSquareCorner &&
                         std::fabs(win.corners[i].y - box[i].y) <= kSquareCorner;
            }
            win.perspective = !square;
        }
    }
    return win;
}

std::string OwnTemplateDescription(const OwnTemplateWindow& window) {
    // x1 and y1 hold the width and height, not the right and bottom edges. A box from (100, 50) to
    // (500, 350) writes x0=100, y0=50, x1=400, y1=300. The lines end in CRLF.
    std::string text = "[Frame]\r\nx0=" + std::to_string(window.box.left) + "\r\ny0=" + std::to_string(window.box.top) +
                       "\r\nx1=" + std::to_string(window.box.width()) + "\r\ny1=" +
                       std::to_string(window.box.height()) + "\r\n";
    if (window.perspective) {
        text += "Pers=1\r\n";
        for (size_t i = 0; i < 4; ++i)
            text += "px" + std::to_string(i) + "=" + number(window.corners[i].x) + "\r\npy" + std::to_string(i) + "=" +
                    number(window.corners[i].y) + "\r\n";
    }
    return text;
}

OwnTemplateResult AddOwnTemplate(const Bitmap32& picture, int category, const std::string& name,
                                 const std::string& sourcePath) {
    // The category is checked before UserTemplateFolder is asked for its folder.
    if (category < 0 || category >= kTemplateCategoryCount)
        throw TemplateError(sourcePath, "no such template category", TemplateProblem::NotFound);
    if (UserTemplateFolder(category).empty())
        throw TemplateError(sourcePath,
                            "no home folder to keep templates of your own in (HOME is not set, nor is one in the "
                            "password database)",
                            TemplateProblem::NoHomeFolder);
    OwnTemplateResult result;
    // The window and the file name are settled before anything is written, so a bad picture or
    // name leaves nothing on disk.
    result.window = FindTemplateWindow(picture, sourcePath);
    const std::string fileName = chooseName(category, name, sourcePath);

    // The in-mask carries the alpha; the card is laid over white, so its
    // window is filled plainly, as in the shipped templates, and shows as a
    // white window in the strip's thumbnail.
    const int w = picture.width(), h = picture.height();
    Bitmap32 card(w, h), mask(w, h);
    for (int y = 0; y < h; ++y) {
        const Color32* src = picture.scanLine(y);
        Color32* c = card.scanLine(y);
        Color32* m = mask.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // Composited over white: a red pixel at alpha 128 gives red (255·128 + 255·127)/255 =
            // 255 and green (0 + 255·127)/255 = 127. The mask pixel is grey at level a.
            const std::uint32_t a = AlphaOf(src[x]), ia = 255 - a;
            c[x] = MakeColor32((RedOf(src[x]) * a + 255 * ia) / 255, (GreenOf(src[x]) * a + 255 * ia) / 255,
                               (BlueOf(src[x]) * a + 255 * ia) / 255);
            m[x] = MakeColor32(a, a, a);
        }
    }
    SaveOptions cardOptions, maskOptions;
    cardOptions.jpegQuality = 92;
    maskOptions.jpegQuality = 95;
    const Bytes cardBytes = EncodePicture(card, PictureFormat::Jpeg, cardOptions);
    const Bytes maskBytes = EncodePicture(mask, PictureFormat::Jpeg, maskOptions);
    const std::string ini = OwnTemplateDescription(result.window);

    const std::string folder = UserTemplateFolder(category);
    const std::string cardPath = folder + "/" + fileName;
    // The in-mask has the card's file name inside the Inmask subfolder; the description has the
    // same stem with ".INI".
    const std::string maskPath = folder + "/Inmask/" + fileName;
    const std::string iniPath = folder + "/" + withoutExtension(fileName) + ".INI";
    std::error_code ec;
    fs::create_directories(folder + "/Inmask", ec);
    if (ec) throw FileError(folder + "/Inmask", "cannot make the folder: " + ec.message(), ec.value());
    // The card last: the strips list cards, so a template shows only whole.
    std::vector<std::string> written;
    // If any write fails, the files already written are removed and the error goes on. The card is
    // written last and so is never in that list.
    try {
        WriteFileAtomic(maskPath, maskBytes);
        written.push_back(maskPath);
        WriteFileAtomic(iniPath, Bytes(ini.begin(), ini.end()));
        written.push_back(iniPath);
        WriteFileAtomic(cardPath, cardBytes);
    } catch (...) {
        for (const std::string& p : written) removeQuietly(p);
        throw;
    }
    result.cardPath = cardPath;
    return result;
}

bool IsUserTemplate(const std::string& cardPath) {
    std::error_code ec;
    const fs::path folder = fs::path(cardPath).parent_path();
    for (int c = 0; c < kTemplateCategoryCount; ++c) {
        const std::string own = UserTemplateFolder(c);
        // fs::equivalent matches different spellings of the same folder. A folder that does not
        // exist is skipped, and any filesystem error counts as no match.
        if (fs::exists(own, ec) && fs::equivalent(folder, own, ec)) return true;
    }
    return false;
}

void RemoveOwnTemplate(const std::string& cardPath) {
    // Only a card the catalogue lists: removing its description or in-mask
    // alone would leave a template that is listed and cannot be used.
    if (!IsUserTemplate(cardPath) || !isFile(cardPath) || LowerExtension(cardPath) != ".jpg")
        throw TemplateError(cardPath, "only a template of the user's own can be removed",
                            TemplateProblem::NotOwnTemplate);
    // The companion paths are worked out before the card is removed.
    const std::string mask = InMaskPathFor(cardPath), ini = DescriptionPathFor(cardPath);
    std::error_code ec;
    // fs::remove returns false for a missing file, so a card that vanished in the meantime also
    // throws. The in-mask and the description are then removed quietly, only if they are present.
    if (!fs::remove(cardPath, ec) || ec)
        throw FileError(cardPath, "cannot remove the file: " + ec.message(), ec.value());
    if (isFile(mask)) removeQuietly(mask);
    if (isFile(ini)) removeQuietly(ini);
}

std::string FindOwnTemplate(const std::string& categoryAndName) {
    const size_t slash = categoryAndName.find('/');
    // Without a slash the category is -1, which no loop index equals, so the search ends in the
    // NotFound error that lists the user's templates.
    const int category =
        slash == std::string::npos ? -1 : TemplateCategoryByFolderName(categoryAndName.substr(0, slash));
    const std::string name = slash == std::string::npos ? std::string() : categoryAndName.substr(slash + 1);
    std::string own;  // the user's templates, for the message
    for (int c = 0; c < kTemplateCategoryCount; ++c) {
        const std::string folder = UserTemplateFolder(c);
        for (const std::string& card : ListCategoryTemplates(c)) {
            const std::string file = card.substr(card.rfind('/') + 1);
            // A card is the user's own when its path starts with that category's user folder
            // followed by "/".
            const bool mine = !folder.empty() && card.rfind(folder + "/", 0) == 0;
            // NAME must equal the file name or its stem exactly, letter case included:
            // "CATEGORY/01" and "CATEGORY/01.jpg" both find "01.jpg".
            if (c == category && (name == file || name == withoutExtension(file))) {
                if (mine) return card;
                // A template that comes with the program, found under the same name, is refused
                // rather than passed over.
                throw TemplateError(categoryAndName,
                                    "the template comes with the program; only one of your own can be removed",
                                    TemplateProblem::NotOwnTemplate);
            }
            if (!mine) continue;
            std::string folderName = TemplateCategories()[static_cast<size_t>(c)].folder;
            // Only the last part of the category's folder is shown in the list, in the same
            // CATEGORY/NAME form the lookup accepts.
            folderName = folderName.substr(folderName.rfind('/') + 1);
            own += (own.empty() ? "" : ", ") + folderName + "/" + file;
        }
    }
    throw TemplateError(categoryAndName,
                        "a template of your own is named CATEGORY/NAME or CATEGORY/NAME.jpg as \"templates\" lists "
                        "it (its description and in-mask go with it); yours: " +
                            (own.empty() ? std::string("none") : own),
                        TemplateProblem::NotFound);
}

}  // namespace viramo
