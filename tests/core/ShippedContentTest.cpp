// The content the build draws into the program's folder, held to what a
// printed card needs: print-size templates whose descriptions match their
// in-masks, decorations without a fringe on any card, ornaments that tile
// without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/codecs/Picture.h"
#include "core/composition/Decorations.h"
#include "core/composition/TemplateCatalogue.h"
#include "core/composition/TemplateDescription.h"
#include "core/document/Document.h"
#include "core/gfx/Color.h"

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

TEST(ShippedContent, TemplatesArePrintSizeAndTheirDescriptionsMatchTheirInMasks) {
    REQUIRE_CONTENT();
    int total = 0, perspective = 0;
    for (int c = 0; c < kTemplateCategoryCount; ++c) {
        const std::string folder = kBin + "/" + TemplateCategories()[static_cast<size_t>(c)].folder;
        const std::vector<std::string> cards = ListTemplates(folder);
        EXPECT_GE(cards.size(), c == 3 ? 14u : 8u) << folder;
        for (const std::string& path : cards) {
            SCOPED_TRACE(path);
            ++total;
            const Bitmap32 card = LoadPicture(path);
            const Bitmap32 mask = LoadPicture(InMaskPathFor(path));
            EXPECT_TRUE(PrintSize(card)) << card.width() << " x " << card.height();
            EXPECT_TRUE(PrintSize(mask)) << mask.width() << " x " << mask.height();
            ASSERT_EQ(mask.width(), card.width());
            ASSERT_EQ(mask.height(), card.height());
            const TemplateFrame f = ReadTemplateDescription(DescriptionPathFor(path));
            EXPECT_TRUE(f.x0 >= 0 && f.y0 >= 0 && f.x0 + f.x1 <= card.width() && f.y0 + f.y1 <= card.height())
                << "window " << f.x0 << "," << f.y0 << " " << f.x1 << " x " << f.y1;

            // The in-mask's window: every pixel a photograph shows through.
            int left = mask.width(), top = mask.height(), right = -1, bottom = -1;
            for (int y = 0; y < mask.height(); ++y) {
                const Color32* row = mask.scanLine(y);
                for (int x = 0; x < mask.width(); ++x)
                    if (SeeThrough(row[x])) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
            }
            ASSERT_GE(right, 0) << "the in-mask has no window";
            // No window outside the description's box...
            EXPECT_GE(left, f.x0 - 2);
            EXPECT_GE(top, f.y0 - 2);
            EXPECT_LE(right + 1, f.x0 + f.x1 + 2);
            EXPECT_LE(bottom + 1, f.y0 + f.y1 + 2);
            // ...and a flat window reaches every side of it (a perspective one
            // reaches its corners, checked below); where something lying on
            // the photograph (flowers, a rim, a photo corner) covers the
            // window's edge, the box may stand a little beyond what shows.
            const int slackX = std::max(2, f.x1 / 20), slackY = std::max(2, f.y1 / 20);
            if (!f.perspective) {
                EXPECT_LE(left, f.x0 + slackX);
                EXPECT_LE(top, f.y0 + slackY);
                EXPECT_GE(right + 1, f.x0 + f.x1 - slackX);
                EXPECT_GE(bottom + 1, f.y0 + f.y1 - slackY);
            }
            const double share = double(f.x1) * f.y1 / (double(card.width()) * card.height());
            EXPECT_TRUE(share >= 0.2 && share <= 0.75) << "the window's box takes " << share << " of the card";

            if (!f.perspective) continue;
            ++perspective;
            auto nearestWindow = [&](double px, double py) {
                double nearest = 1e9;
                for (int y = std::max(0, int(py) - 4); y <= std::min(mask.height() - 1, int(py) + 4); ++y)
                    for (int x = std::max(0, int(px) - 4); x <= std::min(mask.width() - 1, int(px) + 4); ++x)
                        if (SeeThrough(mask.pixel(x, y))) nearest = std::min(nearest, std::hypot(x - px, y - py));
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
                        if (SeeThrough(mask.pixel(x, y))) {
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
    }
    EXPECT_GE(total, 48);
    EXPECT_GE(perspective, 10);
}

// A decoration added by the program and stretched to scale, flattened over
// a card of the given colour.
Bitmap32 DecorationOver(const Bitmap32& picture, double scale, Color32 card) {
    const int w = int(std::ceil(picture.width() * scale)) + 8, h = int(std::ceil(picture.height() * scale)) + 8;
    Document doc;
    doc.setCanvas(Bitmap32(w, h, card));
    Layer& l = AddDecoration(doc, PrepareDecoration(picture));
    l.location = FloatRect{3.5f, 2.25f, 3.5f + float(picture.width() * scale), 2.25f + float(picture.height() * scale)};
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
    for (int k = 1; k <= 38; ++k) {
        const std::string path = kBin + "/Patterns/pat" + std::to_string(k) + ".bmp";
        SCOPED_TRACE(path);
        const Bitmap32 t = LoadPicture(path);
        ASSERT_FALSE(t.empty());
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
}

TEST(ShippedContent, CategoryPicturesAndIllustrationsAreThere) {
    REQUIRE_CONTENT();
    const std::vector<std::string> master = ListCategoryPictures(kBin);
    EXPECT_EQ(master.size(), 6u);
    for (const std::string& path : master) {
        const Bitmap32 b = LoadPicture(path);
        EXPECT_TRUE(b.width() >= 400 && b.height() >= 300) << path;
    }
    EXPECT_EQ(ListCaptions(kBin).size(), 8u);
    EXPECT_EQ(Files(kBin + "/Masks", ".png").size(), 1u);
}
