// The content the build draws into the program's folder, held to what a
// printed card needs: print-size templates whose descriptions match their
// in-masks, windows (every window of a collage) that show a phone photograph
// whole and never cover its face, collages in several categories, suggested
// captions off the windows, an occasion for every greeting,
// decorations whose soft edges take no colour from around them on any card,
// ornaments that tile without a seam, every picture tagged 300 dpi.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/codecs/Picture.h"
#include "core/composition/Decorations.h"
#include "core/composition/PhotoPlacement.h"
#include "core/composition/TemplateCatalogue.h"
#include "core/composition/TemplateDescription.h"
#include "core/document/Document.h"
#include "core/gfx/Color.h"
#include "core/util/FileIO.h"

using namespace viramo;
namespace fs = std::filesystem;

namespace {

const std::string kBin = VIRAMO_BIN_DIR;

// A5 at 300 dpi, either way up.
constexpr int kPrintLong = 2480, kPrintShort = 1754;

bool PrintSize(const Bitmap32& b) {
    return std::max(b.width(), b.height()) >= kPrintLong && std::min(b.width(), b.height()) >= kPrintShort;
}

// In-mask pixels the photograph shows through more than the card does (an
// anti-aliased edge counts from its middle, as the drawing's outline lies).
bool SeeThrough(Color32 c) { return Intensity(c) < 128; }

double Distance(Color32 a, Color32 b) {
    const double dr = int(RedOf(a)) - int(RedOf(b)), dg = int(GreenOf(a)) - int(GreenOf(b)),
                 db = int(BlueOf(a)) - int(BlueOf(b));
    return std::sqrt(dr * dr + dg * dg + db * db);
}

std::vector<std::string> Files(const std::string& folder, const std::string& extension) {
    std::vector<std::string> out;
    if (!fs::is_directory(folder)) return out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() == extension) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// The content is drawn by the ordinary build; a sanitizer build has none.
#define REQUIRE_CONTENT()                                                      \
    if (!fs::is_directory(kBin + "/Mixes") || !fs::is_directory(kBin + "/Decor")) \
    GTEST_SKIP() << "no content drawn in " << kBin

namespace {

// Whether (x, y) lies in the window's box, or within `slack` pixels of it.
bool InBox(const TemplateFrame& f, int x, int y, int slack) {
    return x >= f.x0 - slack && y >= f.y0 - slack && x < f.x0 + f.x1 + slack && y < f.y0 + f.y1 + slack;
}

bool BoxesApart(const TemplateFrame& a, const TemplateFrame& b) {
    return a.x0 >= b.x0 + b.x1 || b.x0 >= a.x0 + a.x1 || a.y0 >= b.y0 + b.y1 || b.y0 >= a.y0 + a.y1;
}

}  // namespace

TEST(ShippedContent, TemplatesArePrintSizeAndTheirDescriptionsMatchTheirInMasks) {
    REQUIRE_CONTENT();
    int total = 0, perspective = 0;
    for (int c = 0; c < kTemplateCategoryCount; ++c) {
        const std::string folder = kBin + "/" + TemplateCategories()[static_cast<size_t>(c)].folder;
        const std::vector<std::string> cards = ListTemplates(folder);
        EXPECT_GE(cards.size(), c == 3 ? 34u : 9u) << folder;
        for (const std::string& path : cards) {
            SCOPED_TRACE(path);
            ++total;
            const Bitmap32 card = LoadPicture(path);
            const Bitmap32 mask = LoadPicture(InMaskPathFor(path));
            EXPECT_TRUE(PrintSize(card)) << card.width() << " x " << card.height();
            EXPECT_TRUE(PrintSize(mask)) << mask.width() << " x " << mask.height();
            ASSERT_EQ(mask.width(), card.width());
            ASSERT_EQ(mask.height(), card.height());
            const std::vector<TemplateFrame> windows = ReadTemplateWindows(DescriptionPathFor(path));
            ASSERT_LE(windows.size(), size_t(kMaxTemplateWindows));

            // The in-mask's windows: every pixel a photograph shows through
            // lies in one window's box, and each window's extent is gathered.
            struct Extent {
                int left = std::numeric_limits<int>::max(), top = std::numeric_limits<int>::max(), right = -1,
                    bottom = -1;
            };
            std::vector<Extent> seen(windows.size());
            int stray = 0;
            for (int y = 0; y < mask.height(); ++y) {
                const Color32* row = mask.scanLine(y);
                for (int x = 0; x < mask.width(); ++x) {
                    if (!SeeThrough(row[x])) continue;
                    const auto owner = std::find_if(windows.begin(), windows.end(),
                                                    [&](const TemplateFrame& f) { return InBox(f, x, y, 2); });
                    if (owner == windows.end()) {
                        ++stray;
                        continue;
                    }
                    Extent& e = seen[size_t(owner - windows.begin())];
                    e.left = std::min(e.left, x), e.right = std::max(e.right, x);
                    e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
                }
            }
            // No window outside the description's boxes.
            EXPECT_EQ(stray, 0) << "pixels the in-mask opens outside every window";
            double windowArea = 0;
            for (size_t k = 0; k < windows.size(); ++k) {
                SCOPED_TRACE("window " + std::to_string(k + 1));
                const TemplateFrame& f = windows[k];
                EXPECT_TRUE(f.x0 >= 0 && f.y0 >= 0 && f.x0 + f.x1 <= card.width() && f.y0 + f.y1 <= card.height())
                    << "window " << f.x0 << "," << f.y0 << " " << f.x1 << " x " << f.y1;
                windowArea += double(f.x1) * f.y1;
                for (size_t j = 0; j < k; ++j) EXPECT_TRUE(BoxesApart(f, windows[j])) << "overlaps window " << j + 1;
                const Extent& e = seen[k];
                ASSERT_GE(e.right, 0) << "the in-mask does not open the window";
                // A flat window reaches every side of its box (a perspective
                // one reaches its corners, checked below); where something
                // lying on the photograph (flowers, a rim, a photo corner)
                // covers the window's edge, the box may stand a little beyond
                // what shows.
                const int slackX = std::max(2, f.x1 / 20), slackY = std::max(2, f.y1 / 20);
                if (!f.perspective) {
                    EXPECT_LE(e.left, f.x0 + slackX);
                    EXPECT_LE(e.top, f.y0 + slackY);
                    EXPECT_GE(e.right + 1, f.x0 + f.x1 - slackX);
                    EXPECT_GE(e.bottom + 1, f.y0 + f.y1 - slackY);
                    continue;
                }
                ++perspective;
                // The window's own see-through pixels, not a neighbour's.
                auto open = [&](int x, int y) { return SeeThrough(mask.pixel(x, y)) && InBox(f, x, y, 2); };
                auto nearestWindow = [&](double px, double py) {
                    double nearest = 1e9;
                    for (int y = std::max(0, int(py) - 4); y <= std::min(mask.height() - 1, int(py) + 4); ++y)
                        for (int x = std::max(0, int(px) - 4); x <= std::min(mask.width() - 1, int(px) + 4); ++x)
                            if (open(x, y)) nearest = std::min(nearest, std::hypot(x - px, y - py));
                    return nearest;
                };
                // Each corner is the window's outermost point along its outward
                // bisector (a convex quad's vertex is), and lies on the window; a
                // corner covered by something lying on the photograph (a photo
                // corner, tape) counts when the window runs up to it along both edges.
                for (int i = 0; i < 4; ++i) {
                    const double vx = f.px[size_t(i)], vy = f.py[size_t(i)];
                    auto unit = [](double x, double y) {
                        const double n = std::hypot(x, y);
                        return std::pair{x / n, y / n};
                    };
                    const auto [ax, ay] = unit(f.px[size_t((i + 3) % 4)] - vx, f.py[size_t((i + 3) % 4)] - vy);
                    const auto [bx, by] = unit(f.px[size_t((i + 1) % 4)] - vx, f.py[size_t((i + 1) % 4)] - vy);
                    const auto [ox, oy] = unit(-(ax + bx), -(ay + by));
                    double farthest = -std::numeric_limits<double>::infinity(), nearest = 1e9;
                    for (int y = std::max(0, int(vy) - 60); y < std::min(mask.height(), int(vy) + 60); ++y)
                        for (int x = std::max(0, int(vx) - 60); x < std::min(mask.width(), int(vx) + 60); ++x)
                            if (open(x, y)) {
                                farthest = std::max(farthest, (x - vx) * ox + (y - vy) * oy);
                                nearest = std::min(nearest, std::hypot(x - vx, y - vy));
                            }
                    if (nearest > std::max(2, std::min(slackX, slackY))) {
                        auto along = [&](double ex, double ey, double part) {
                            return nearestWindow(vx + (ex - vx) * part, vy + (ey - vy) * part);
                        };
                        const size_t before = size_t((i + 3) % 4), after = size_t((i + 1) % 4);
                        bool runsUp = false;
                        for (double part : {0.05, 0.1, 0.15, 0.2})
                            runsUp = runsUp || (along(f.px[before], f.py[before], part) <= 2.0 &&
                                                along(f.px[after], f.py[after], part) <= 2.0);
                        EXPECT_TRUE(runsUp) << "corner " << i << " is " << nearest << " px from the window";
                    }
                    EXPECT_LE(farthest, 2.0) << "corner " << i;
                }
            }
            const double share = windowArea / (double(card.width()) * card.height());
            EXPECT_TRUE(share >= 0.2 && share <= 0.75) << "the windows' boxes take " << share << " of the card";
        }
    }
    EXPECT_GE(total, 100);
    EXPECT_GE(perspective, 10);
}

// A collage holds two to six photographs (more leave each too small on A5);
// the catalogue has a dozen or more, for the occasions of several categories.
TEST(ShippedContent, CollagesOfSeveralPhotographsInSeveralCategories) {
    REQUIRE_CONTENT();
    int collages = 0, categories = 0;
    for (int c = 0; c < kTemplateCategoryCount; ++c) {
        int here = 0;
        for (const std::string& path : ListTemplates(kBin + "/" + TemplateCategories()[size_t(c)].folder)) {
            const size_t windows = ReadTemplateWindows(DescriptionPathFor(path)).size();
            if (windows < 2) continue;
            SCOPED_TRACE(path);
            EXPECT_LE(windows, 6u);
            ++here;
        }
        collages += here;
        categories += here > 0;
    }
    EXPECT_GE(collages, 12);
    EXPECT_GE(categories, 4);
}

// A decoration added by the program and stretched to scale, flattened over
// a card of the given colour.
Bitmap32 DecorationOver(const Bitmap32& picture, double scale, Color32 card) {
    const int w = int(std::ceil(picture.width() * scale)) + 8, h = int(std::ceil(picture.height() * scale)) + 8;
    Document doc;
    doc.setCanvas(Bitmap32(w, h, card));
    const Layer& l = AddDecoration(doc, PrepareDecoration(picture));
    doc.SetLayerLocation(
        l, FloatRect{3.5f, 2.25f, 3.5f + float(picture.width() * scale), 2.25f + float(picture.height() * scale)});
    doc.SetSelection(nullptr);
    return doc.Flatten();
}

TEST(ShippedContent, DecorationsKeepTheirSoftEdgesAndTakeNoColourFromAroundThem) {
    REQUIRE_CONTENT();
    const std::vector<std::string> files = ListDecorations(kBin);
    EXPECT_GE(files.size(), 60u);
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const Bitmap32 b = LoadPicture(path);
        EXPECT_GE(std::max(b.width(), b.height()), 600);
        // Soft alpha: the program keeps it, no key colour is lifted.
        ASSERT_TRUE(HasSoftAlpha(b));
        for (double scale : {0.37, 1.6}) {
            // Over black a pixel shows a * c, over white a * c + (1 - a) * 255:
            // from the two the program's own stretched, blended pixel comes back.
            const Bitmap32 dark = DecorationOver(b, scale, 0xFF000000), light = DecorationOver(b, scale, 0xFFFFFFFF);
            int edges = 0, tinted = 0;
            for (int y = 0; y < dark.height(); ++y)
                for (int x = 0; x < dark.width(); ++x) {
                    const Color32 k = dark.pixel(x, y), wh = light.pixel(x, y);
                    const double a =
                        1.0 - ((RedOf(wh) - RedOf(k)) + (GreenOf(wh) - GreenOf(k)) + (BlueOf(wh) - BlueOf(k))) / 765.0;
                    if (a < 0.15 || a > 0.9) continue;  // an edge pixel: partly covered
                    ++edges;
                    // The source pixels under its kernel: the drawing's own colours there.
                    const double sx = (x + 0.5 - 3.5) / scale, sy = (y + 0.5 - 2.25) / scale,
                                 reach = std::max(1.0, 1.0 / scale) + 1;
                    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
                    for (int v = int(std::floor(sy - reach)); v <= int(std::ceil(sy + reach)); ++v)
                        for (int u = int(std::floor(sx - reach)); u <= int(std::ceil(sx + reach)); ++u) {
                            if (u < 0 || v < 0 || u >= b.width() || v >= b.height()) continue;
                            const Color32 p = b.pixel(u, v);
                            if (AlphaOf(p) == 0) continue;
                            const int c[3] = {RedOf(p), GreenOf(p), BlueOf(p)};
                            for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], c[i]), hi[i] = std::max(hi[i], c[i]);
                        }
                    const int shown[3] = {RedOf(k), GreenOf(k), BlueOf(k)};
                    const double tolerance = 2.0 / a + 4;
                    bool off = false;
                    for (int i = 0; i < 3; ++i) {
                        const double c = shown[i] / a;
                        off = off || c < lo[i] - tolerance || c > hi[i] + tolerance;
                    }
                    tinted += off;
                }
            EXPECT_GT(edges, 0) << "x" << scale;
            EXPECT_EQ(tinted, 0) << "of " << edges << " edge pixels at x" << scale;
        }
    }
}

TEST(ShippedContent, OrnamentsTileWithoutASeam) {
    REQUIRE_CONTENT();
    int corners = 0;
    for (int k = 1; k <= 38; ++k) {
        const std::string path = kBin + "/Patterns/pat" + std::to_string(k) + ".bmp";
        SCOPED_TRACE(path);
        const Bitmap32 t = LoadPicture(path);
        ASSERT_FALSE(t.empty());
        // About a centimetre printed at least, so a band shows its motif, not a speckle.
        EXPECT_GE(std::min(t.width(), t.height()), 128);
        const std::string corner = kBin + "/Patterns/pat" + std::to_string(k) + "-corner.bmp";
        if (fs::exists(corner)) {
            ++corners;
            const Bitmap32 c = LoadPicture(corner);
            EXPECT_TRUE(c.width() == c.height() && c.width() >= 128) << corner;
        }
        auto columnStep = [&](int a, int b) {
            double sum = 0;
            for (int y = 0; y < t.height(); ++y) sum += Distance(t.pixel(a, y), t.pixel(b, y));
            return sum / t.height();
        };
        auto rowStep = [&](int a, int b) {
            double sum = 0;
            for (int x = 0; x < t.width(); ++x) sum += Distance(t.pixel(x, a), t.pixel(x, b));
            return sum / t.width();
        };
        double insideColumns = 0, insideRows = 0;
        for (int x = 0; x + 1 < t.width(); ++x) insideColumns = std::max(insideColumns, columnStep(x, x + 1));
        for (int y = 0; y + 1 < t.height(); ++y) insideRows = std::max(insideRows, rowStep(y, y + 1));
        EXPECT_LE(columnStep(t.width() - 1, 0), insideColumns);
        EXPECT_LE(rowStep(t.height() - 1, 0), insideRows);
    }
    EXPECT_GE(corners, 10) << "frame ornaments turn their corners";
}

TEST(ShippedContent, CategoryPicturesAndIllustrationsAreThere) {
    REQUIRE_CONTENT();
    const std::vector<std::string> master = ListCategoryPictures(kBin);
    EXPECT_EQ(master.size(), 6u);
    for (const std::string& path : master) {
        const Bitmap32 b = LoadPicture(path);
        EXPECT_TRUE(b.width() >= 400 && b.height() >= 300) << path;
    }
    const std::vector<std::string> captions = ListCaptions(kBin);
    EXPECT_EQ(captions.size(), 8u);
    for (const std::string& path : captions) {
        const Bitmap32 b = LoadPicture(path);
        EXPECT_TRUE(b.width() >= 480 && b.height() >= 480) << path;
    }
    EXPECT_EQ(Files(kBin + "/Masks", ".png").size(), 1u);
}

namespace {

// A phone photograph, 4:3 either way up, its likely face area marked red (the
// middle third across, from a sixth to a half of the way down: where the
// upper third of a portrait or a group stands) and the rest green.
Bitmap32 PhonePhoto(bool portrait) {
    const int w = portrait ? 300 : 400, h = portrait ? 400 : 300;
    Bitmap32 photo(w, h, 0xFF00C000);
    for (int y = h / 6; y < h / 2; ++y)
        for (int x = w / 3; x < 2 * w / 3; ++x) photo.setPixel(x, y, 0xFFFF0000);
    return photo;
}

// Whether a point lies inside a perspective window's quad, at least inset
// pixels from each of its edges (the corners run round the quad either way).
bool InsideQuad(const TemplateFrame& f, double x, double y, double inset) {
    double side = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t a = size_t(i), b = size_t((i + 1) % 4);
        const double ex = f.px[b] - f.px[a], ey = f.py[b] - f.py[a];
        const double cross = ex * (y - f.py[a]) - ey * (x - f.px[a]);
        const double d = cross / std::hypot(ex, ey);
        if (i == 0) side = d < 0 ? -1 : 1;
        if (d * side < inset) return false;
    }
    return true;
}

struct WindowFit {
    double share = 0;     // of the photograph, shown through the window
    int faceCovered = 0;  // pixels of its face area inside the window the card covers
    int faceInBox = 0;
    int onOthers = 0;  // pixels of it showing through another window of a collage
};

// The photograph placed by the program's own card step into window k and
// seen through the in-mask. The share leaves out the placement's margin (the
// photograph is laid 5 % larger each way than the window needs, room to
// nudge it): a window of the photograph's own shape shows all of it. What
// shows through another window of a collage is no share of its own.
WindowFit FitOf(const std::vector<TemplateFrame>& windows, size_t k, const Bitmap32& mask, bool portrait) {
    const TemplateFrame& frame = windows[k];
    const PlacedPhoto placed = PlacePhoto(PhonePhoto(portrait), frame, Mone::None);
    WindowFit fit;
    if (placed.outcome == PlacedPhoto::Outcome::None) return fit;
    const FloatRect r = placed.location;
    const Bitmap32& p = placed.picture;
    const int inset = 4;  // the window's anti-aliased or feathered outline is no cover
    long long total = 0, shown = 0;
    for (int y = int(std::floor(r.top)); y < int(std::ceil(r.bottom)); y += 2)
        for (int x = int(std::floor(r.left)); x < int(std::ceil(r.right)); x += 2) {
            const int u = int((x + 0.5 - r.left) / r.width() * p.width()),
                      v = int((y + 0.5 - r.top) / r.height() * p.height());
            if (u < 0 || v < 0 || u >= p.width() || v >= p.height()) continue;
            const Color32 c = p.pixel(u, v);
            if (AlphaOf(c) < 128) continue;
            ++total;
            const bool onCard = x >= 0 && y >= 0 && x < mask.width() && y < mask.height();
            const bool open = onCard && SeeThrough(mask.pixel(x, y));
            const bool visible = open && InBox(frame, x, y, 2);
            fit.onOthers += open && !visible;
            shown += visible;
            const bool face = RedOf(c) > 128 && GreenOf(c) < 128;
            const bool inBox = frame.perspective
                                   ? InsideQuad(frame, x + 0.5, y + 0.5, inset)
                                   : x >= frame.x0 + inset && y >= frame.y0 + inset &&
                                         x < frame.x0 + frame.x1 - inset && y < frame.y0 + frame.y1 - inset;
            if (face && inBox && onCard) {
                ++fit.faceInBox;
                fit.faceCovered += !visible;
            }
        }
    fit.share = total ? std::min(1.0, double(shown) / double(total) * 1.05 * 1.05) : 0;
    return fit;
}

}  // namespace

TEST(ShippedContent, WindowsShowAPhonePhotographWholeAndNeverCoverItsFace) {
    REQUIRE_CONTENT();
    for (int c = 0; c < kTemplateCategoryCount; ++c)
        for (const std::string& path : ListTemplates(kBin + "/" + TemplateCategories()[size_t(c)].folder)) {
            SCOPED_TRACE(path);
            const std::vector<TemplateFrame> windows = ReadTemplateWindows(DescriptionPathFor(path));
            const Bitmap32 mask = LoadPicture(InMaskPathFor(path));
            for (size_t k = 0; k < windows.size(); ++k) {
                SCOPED_TRACE("window " + std::to_string(k + 1));
                const TemplateFrame& f = windows[k];
                // The window's own orientation: wider than tall takes a landscape photograph.
                const bool portrait =
                    f.perspective ? std::abs(f.py[3] - f.py[0]) > std::abs(f.px[1] - f.px[0]) : f.y1 > f.x1;
                const WindowFit own = FitOf(windows, k, mask, portrait), other = FitOf(windows, k, mask, !portrait);
                EXPECT_GE(own.share, 0.85) << "of a photograph of its own orientation";
                EXPECT_GE(other.share, 0.55) << "of a photograph of the other orientation";
                // A photograph of the window's own orientation, as placed,
                // stays clear of the collage's other windows.
                EXPECT_EQ(own.onOthers, 0) << "pixels of it show through another window";
                for (const WindowFit& fit : {own, other}) {
                    EXPECT_GT(fit.faceInBox, 0);
                    EXPECT_LE(fit.faceCovered, fit.faceInBox / 200) << "face pixels covered by the card";
                }
            }
        }
}

TEST(ShippedContent, SuggestedCaptionsReadAndLieOffTheWindow) {
    REQUIRE_CONTENT();
    int captions = 0, cards = 0, cardCaptions = 0;
    for (int c = 0; c < kTemplateCategoryCount; ++c)
        for (const std::string& path : ListTemplates(kBin + "/" + TemplateCategories()[size_t(c)].folder)) {
            SCOPED_TRACE(path);
            const TemplateFrame f = ReadTemplateDescription(DescriptionPathFor(path));
            cards += c == 3;
            if (!f.caption) continue;
            ++captions;
            cardCaptions += c == 3;
            const SuggestedCaption& k = *f.caption;
            const Bitmap32 mask = LoadPicture(InMaskPathFor(path));
            // Inside the card, 5 mm from its edges, where a printer trims unevenly.
            EXPECT_TRUE(k.x >= 60 && k.y >= 60 && k.x + k.w <= mask.width() - 60 && k.y + k.h <= mask.height() - 60)
                << k.x << "," << k.y << " " << k.w << " x " << k.h;
            // Off the window: the card is opaque all over the caption's box.
            int onWindow = 0;
            for (int y = std::max(0, k.y); y < std::min(mask.height(), k.y + k.h); ++y)
                for (int x = std::max(0, k.x); x < std::min(mask.width(), k.x + k.w); ++x)
                    onWindow += Intensity(mask.pixel(x, y)) < 200;
            EXPECT_EQ(onWindow, 0);
            TemplateFrame box;
            box.x0 = k.x, box.y0 = k.y, box.x1 = k.w, box.y1 = k.h;
            const std::vector<TemplateFrame> windows = ReadTemplateWindows(DescriptionPathFor(path));
            for (size_t n = 0; n < windows.size(); ++n)
                EXPECT_TRUE(BoxesApart(box, windows[n]) || windows[n].perspective)
                    << "the caption's box overlaps window " << n + 1;
            EXPECT_FALSE(k.text.empty());
            EXPECT_GE(k.size, 16) << "smaller than 16 points is hard to read on a card";
        }
    EXPECT_GE(captions, 50);
    EXPECT_GE(cardCaptions, cards * 3 / 4) << "most greeting cards suggest their words";
}

namespace {

// The resolution a picture file declares, in dots per inch (0: none).
int DeclaredDpi(const std::string& path) {
    const Bytes b = ReadFileBytes(path);
    auto big = [&](size_t at) {
        return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
    };
    if (b.size() > 18 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] == 0xE0 && b[13] == 1)
        return b[14] << 8 | b[15];
    if (b.size() > 54 && b[0] == 'B' && b[1] == 'M')
        return int(std::lround((b[38] | b[39] << 8 | b[40] << 16 | std::uint32_t(b[41]) << 24) * 0.0254));
    if (b.size() > 33 && b[0] == 0x89 && b[1] == 'P')
        for (size_t at = 8; at + 21 <= b.size(); at += 12 + big(at))
            if (std::string(b.begin() + long(at) + 4, b.begin() + long(at) + 8) == "pHYs" && b[at + 16] == 1)
                return int(std::lround(big(at + 8) * 0.0254));
    return 0;
}

}  // namespace

TEST(ShippedContent, EveryPictureIsTaggedForPrintAt300Dpi) {
    REQUIRE_CONTENT();
    int pictures = 0;
    for (const char* folder : {"Mixes", "MASTER", "Decor", "Patterns", "Captions", "Masks", "Samples"})
        for (const auto& e : fs::recursive_directory_iterator(kBin + "/" + folder)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".jpg" && ext != ".png" && ext != ".bmp")) continue;
            ++pictures;
            EXPECT_EQ(DeclaredDpi(e.path().string()), 300) << e.path();
        }
    EXPECT_GE(pictures, 400);
}

namespace {

// What a customer looks for, the cards that answer it, and a word their
// suggested caption holds (so a card cannot drift to another occasion).
struct Occasion {
    const char* name;
    std::vector<const char*> cards;  // CATEGORY/NAME
    const char* word;
};

const std::vector<Occasion>& Occasions() {
    static const std::vector<Occasion> occasions = {
        {"День рождения: женщине", {"Cards/01", "Cards/02", "Cards/38"}, "рождения"},
        {"День рождения: мужчине", {"Cards/03", "Cards/04"}, "рождения"},
        {"День рождения: ребёнку", {"Cards/05", "Cards/06"}, "рождения"},
        {"День рождения за столом", {"Cards/40"}, "рождения"},
        {"Юбилей", {"Cards/07", "Cards/08"}, "юбилеем"},
        {"Новый год", {"Cards/09", "Cards/10", "Cards/41"}, "Новым годом"},
        {"Рождество", {"Cards/11"}, "Рождества"},
        {"8 Марта", {"Cards/12", "Cards/13"}, "!"},
        {"23 Февраля", {"Cards/14", "Cards/15"}, "защитника"},
        {"9 Мая", {"Cards/16"}, "Победы"},
        {"Свадьба", {"Cards/17", "Cards/18"}, "!"},
        {"Годовщина свадьбы", {"Cards/19"}, "годовщиной"},
        {"Приглашение на свадьбу", {"Cards/20"}, "Приглашаем"},
        {"Приглашение на день рождения", {"Cards/37"}, "Приглашаю"},
        {"Рождение ребёнка", {"Cards/21"}, "рождением"},
        {"День матери", {"Cards/22"}, "матери"},
        {"День отца", {"Cards/23"}, "отца"},
        {"День семьи, любви и верности", {"Cards/24"}, "верности"},
        {"Выпускной", {"Cards/25"}, "выпускным"},
        {"1 Сентября", {"Cards/26"}, "знаний"},
        {"День учителя", {"Cards/27"}, "учителя"},
        {"Новоселье", {"Cards/28"}, "новосельем"},
        {"Пасха", {"Cards/29"}, "воскресе"},
        {"Масленица", {"Cards/30"}, "Масленицей"},
        {"Именины", {"Cards/31"}, "ангела"},
        {"Выход на пенсию", {"Cards/32"}, "отдыхом"},
        {"Профессиональный праздник", {"Cards/33"}, "профессиональным"},
        {"Выздоравливай", {"Cards/34"}, "Выздоравливай"},
        {"Соболезнование", {"Cards/35"}, "память"},
        {"Спасибо", {"Cards/36", "Custom/13"}, "Спасибо"},
        {"Поздравляем", {"Cards/39"}, "Поздравляем"},
    };
    return occasions;
}

}  // namespace

TEST(ShippedContent, EveryOccasionHasItsCardsAndTheirWords) {
    REQUIRE_CONTENT();
    for (const Occasion& o : Occasions()) {
        SCOPED_TRACE(o.name);
        for (const char* card : o.cards) {
            const std::string path = kBin + "/Mixes/" + card + ".jpg";
            ASSERT_TRUE(fs::exists(path)) << card;
            const TemplateFrame f = ReadTemplateDescription(DescriptionPathFor(path));
            ASSERT_TRUE(f.caption) << card << " suggests no words";
            std::string words = f.caption->text;
            std::replace(words.begin(), words.end(), '\n', ' ');
            EXPECT_NE(words.find(o.word), std::string::npos) << card << ": " << words;
        }
    }
    // Two or more cards where a customer most often needs a choice.
    for (const char* often : {"День рождения: женщине", "День рождения: мужчине", "День рождения: ребёнку", "Новый год",
                              "8 Марта", "23 Февраля", "Свадьба", "Юбилей"}) {
        const auto it = std::find_if(Occasions().begin(), Occasions().end(),
                                     [&](const Occasion& o) { return std::string(o.name) == often; });
        ASSERT_NE(it, Occasions().end()) << often;
        EXPECT_GE(it->cards.size(), 2u) << often;
    }
    const size_t cards = ListTemplates(kBin + "/Mixes/Cards").size();
    EXPECT_GE(cards, 34u);
    // Any age or anniversary is composed from the numerals, in two styles.
    for (const char* style : {"gold", "balloon"})
        for (int d = 0; d <= 9; ++d)
            EXPECT_TRUE(fs::exists(kBin + "/Decor/num-" + style + "-" + std::to_string(d) + ".png")) << style << d;
}
