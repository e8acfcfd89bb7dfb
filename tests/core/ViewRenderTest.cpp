/*
 * Tests RenderView, which paints a Document into a buffer through a ViewGeometry (scale, origin x
 * and y, width, height) and keeps scaled copies, pyramids and the last frame in a ViewCache
 * between calls. Frames are compared bit for bit with FrameByWholeResampling, a local reference
 * painter, and with frames drawn through a fresh cache, so that partial repaints and scrolling are
 * checked to match full ones. RenderView returns the rectangle it repainted, which is empty when
 * nothing changed. When buildPyramidsHere is off, the cache queues pyramid requests tagged with a
 * layer's pixelVersion, and it discards pyramids whose version no longer matches.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "EditFixture.h"
#include "TestUtil.h"
#include "core/document/Pyramid.h"
#include "core/document/ViewRender.h"
#include "core/document/ViewRenderSampling.h"
#include "core/gfx/Blend.h"
#include "core/gfx/Resample.h"
#include "core/util/Numbers.h"

using namespace viramo;

TEST(ViewRender, BackgroundCanvasAndLayersAtTheZoomShown) {
    Document d;
    d.setCanvas(Bitmap32(40, 20, 0xFF0000FF));
    const Layer& l = d.AddPhotograph(Bitmap32(10, 10, 0xFFFF0000), 0, 0);
    d.SetLayerLocation(l, {10, 0, 20, 10});
    d.SetLayerOpacity(128);
    Bitmap32 buf;
    ViewCache cache;
    // Scale 0.5 with origin (10, 5) puts the 40 x 20 canvas at (10, 5)..(30, 15) in the 60 x 30
    // view, and the layer's (10, 0, 20, 10) at (15, 5)..(20, 10); pixel (33, 14) lies past the
    // canvas's right edge.
    ViewGeometry g{0.5, 10, 5, 60, 30};
    RenderView(d, g, ViewBackground{true, 0}, buf, cache);
    EXPECT_EQ(buf.pixel(0, 0), 0x1FB0B0B0u);  // checkerboard fixed to the view
    EXPECT_EQ(buf.pixel(8, 0), 0xFFFFFFFFu);
    EXPECT_EQ(buf.pixel(8, 8), 0x1FB0B0B0u);
    EXPECT_EQ(buf.pixel(12, 12), 0xFF0000FFu);  // canvas at (10, 5), half size
    EXPECT_EQ(buf.pixel(17, 7), BlendPixel(0xFFFF0000, 0xFF0000FF, 128));  // layer at (15..20, 5..10)
    EXPECT_EQ(buf.pixel(29, 14), 0xFF0000FFu);
    EXPECT_EQ(buf.pixel(33, 14), 0xFFFFFFFFu);  // right of the canvas: background again
    EXPECT_EQ(cache.entries(), 2u);             // canvas and layer scaled once, kept
    RenderView(d, g, ViewBackground{false, 0xFF123456}, buf, cache);
    EXPECT_EQ(buf.pixel(0, 0), 0xFF123456u);
    d.ResetDocument();
    RenderView(d, g, ViewBackground{false, 0xFF123456}, buf, cache);
    EXPECT_EQ(cache.entries(), 1u);  // the deleted layer's copy is forgotten
}

TEST(ViewRender, FrameLayersShowAGreyWindowUnlessTheShadeIsZero) {
    Document d;
    d.setCanvas(Bitmap32(100, 100, 0xFFFF0000));
    // The 50 x 50 frame covers view pixel (50, 50) but not (10, 10), which keeps the canvas
    // colour.
    d.CreateFrameLayer(50, 50, kSelectionFrameTag);
    Bitmap32 buf;
    ViewCache cache;
    ViewGeometry g{1, 0, 0, 100, 100};
    RenderView(d, g, {}, buf, cache);
    EXPECT_EQ(buf.pixel(50, 50), GreyOf(0xFFFF0000));
    EXPECT_EQ(buf.pixel(10, 10), 0xFFFF0000u);
    d.SetAreaShade(0);
    RenderView(d, g, {}, buf, cache);
    EXPECT_EQ(buf.pixel(50, 50), 0xFFFF0000u);
}

namespace {

using viramo::test::Pattern;

// Gives the largest absolute difference in any one of the four 8-bit channels over all pixels, 0
// only for identical frames; it walks a's size and expects b to be at least as large.
int MaxChannelDifference(const Bitmap32& a, const Bitmap32& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int s = 0; s < 32; s += 8)
                worst = std::max(worst, std::abs(int((a.pixel(x, y) >> s) & 0xFF) - int((b.pixel(x, y) >> s) & 0xFF)));
    return worst;
}

// The frame as the view painted it before it kept pyramids: each reduced
// picture halved while the halves stay at least the size shown, resampled
// whole to that size with its filter, then copied or blended 1:1.
Bitmap32 FrameByWholeResampling(const Document& doc, const ViewGeometry& g, const ViewBackground& bg) {
    Bitmap32 buffer(g.width, g.height);
    FillBackground(buffer, bg);
    auto draw = [&](const Bitmap32& b, const FloatRect& p) {
        const float l = float(g.originX + p.left * g.scale), t = float(g.originY + p.top * g.scale);
        const float r = float(g.originX + p.right * g.scale), bt = float(g.originY + p.bottom * g.scale);
        // Each edge is rounded on its own and the size is taken between rounded edges, so pictures
        // that share an edge meet without a gap or overlap.
        const int x = RndI(l), y = RndI(t), w = RndI(r) - x, h = RndI(bt) - y;
        if (w <= 0 || h <= 0) return;
        const FloatRect at{float(x), float(y), float(x + w), float(y + h)};
        // Enlarging, or drawing at the picture's own size, stretches the source directly with no
        // halving.
        if (static_cast<long long>(w) * h > static_cast<long long>(b.width()) * b.height() ||
            (w == b.width() && h == b.height())) {
            StretchDraw(buffer, at, buffer.boundsRect(), b, b.boundsRect());
            return;
        }
        Bitmap32 from = b;
        // Halving goes on while the halves still cover w x h, never for Nearest and never below 1
        // x 1. Example: the 301 x 203 canvas at scale 0.37 shows as 111 x 75; halving once gives
        // 151 x 102, and the next halving would give 76 < 111, so 151 x 102 is resampled to 111 x
        // 75.
        while (b.filter != StretchFilter::Nearest && (from.width() + 1) / 2 >= w && (from.height() + 1) / 2 >= h &&
               (from.width() > 1 || from.height() > 1))
            from = HalfSize(from);
        Bitmap32 shown = Resampled(from, w, h, b.filter);
        // Carries b's attributes, such as its master alpha, over to the resampled copy, so it is
        // blended as the original would be.
        shown.copyAttributesFrom(b);
        StretchDraw(buffer, at, buffer.boundsRect(), shown, shown.boundsRect());
    };
    // The canvas is placed at the document origin at its own size, and then every bitmap layer is
    // drawn in index order, each over those below it.
    draw(doc.canvas(), FloatRect{0, 0, float(doc.canvas().width()), float(doc.canvas().height())});
    for (int i = 0; i < doc.layerCount(); ++i)
        if (doc.layer(i).isBitmap()) draw(doc.layer(i).bitmap, doc.layer(i).location);
    return buffer;
}

// A canvas and three overlapping layers, one translucent, filters of both kinds.
void MakeScene(Document& d) {
    // Odd sizes make every halving round up, which exercises the edge rows and columns.
    Bitmap32 canvas = Pattern(301, 203);
    canvas.filter = StretchFilter::Linear;
    d.setCanvas(canvas);
    // The places include fractional edges and a layer that reaches past the canvas on the left and
    // at the bottom.
    const FloatRect places[] = {{20, 10, 220, 150}, {120.5f, 60.25f, 290, 200}, {-30, 100, 90, 250}};
    for (int i = 0; i < 3; ++i) {
        const Layer& l = d.AddPhotograph(Pattern(160 + 31 * i, 120 + 17 * i, i == 1), 0, 0);
        d.SetLayerLocation(l, places[i]);
        // Opacities come out as 150, 190 and 255; only the third layer has interpolation turned
        // off.
        d.SetLayerOpacity(i == 2 ? 255 : 150 + 40 * i);
        if (i == 2) d.SetLayerInterpolation(false);
    }
    d.SetSelection(nullptr);
}

// Only the zoom varies; origin (7, 5) and the 340 x 240 view stay fixed.
ViewGeometry At(double scale) { return ViewGeometry{scale, 7, 5, 340, 240}; }

}  // namespace

// Below zoom 1 the shown part comes from a pyramid level, the very halving
// the whole resampling started from, and is resampled with the same
// arithmetic: the frame is the same to the bit at every zoom.
TEST(ViewRender, TheFrameIsWhatWholeResamplingGaveAtEveryZoom) {
    Document d;
    MakeScene(d);
    const ViewBackground bg{true, 0};
    // The zooms run from above 1, where pictures are enlarged, down to 0.04, where several
    // halvings are needed.
    for (double scale : {3.0, 1.5, 1.0, 0.9, 0.6, 0.37, 0.13, 0.04}) {
        SCOPED_TRACE(scale);
        Bitmap32 buf;
        ViewCache cache;
        RenderView(d, At(scale), bg, buf, cache);
        EXPECT_EQ(MaxChannelDifference(buf, FrameByWholeResampling(d, At(scale), bg)), 0);
    }
}

TEST(ViewRender, HalvingBoxesMatchHalfSizeAndThePyramidGoesDownToOnePixel) {
    // Odd and one-pixel-wide sizes check how HalveBox treats a last row or column that has no
    // partner.
    for (const auto& [w, h] : {std::pair{1, 1}, {2, 2}, {5, 3}, {7, 8}, {33, 17}, {1, 9}}) {
        Bitmap32 b = Pattern(w, h, false);
        b.masterAlpha = 77;
        const Bitmap32 half = HalveBox(b);
        EXPECT_TRUE(half.samePixels(HalfSize(b))) << w << " x " << h;
        EXPECT_EQ(half.masterAlpha, 77);
    }
    const std::vector<Bitmap32> levels = BuildPyramid(Pattern(37, 10));
    // The source itself is not a level: levels[0] is the first halving, so levels[1] is 10 wide.
    ASSERT_EQ(levels.size(), 6u);  // 19 x 5, 10 x 3, 5 x 2, 3 x 1, 2 x 1, 1 x 1
    EXPECT_EQ(levels[1].width(), 10);
    EXPECT_EQ(levels.back().width() * levels.back().height(), 1);
    EXPECT_TRUE(levels[2].samePixels(HalfSize(levels[1])));
}

TEST(ViewRender, ALayersPyramidIsMadeAgainWhenItsPixelsChange) {
    Document d;
    // Large enough to be worth making off the window's thread.
    d.setCanvas(Bitmap32(1200, 1000, 0xFF000000));
    const Layer& l = d.AddPhotograph(Bitmap32(1200, 1000, 0xFFFF0000), 600, 500);
    const ViewGeometry g{0.1, 0, 0, 120, 100};
    Bitmap32 buf;
    ViewCache cache;
    // With this off, RenderView queues pyramid requests instead of building them, and the test
    // stands in for the background work.
    cache.buildPyramidsHere = false;
    RenderView(d, g, {}, buf, cache);
    std::vector<ViewCache::PyramidRequest> asked = cache.takePyramidRequests();
    ASSERT_EQ(asked.size(), 1u);  // the canvas is drawn nearest: it needs none
    EXPECT_EQ(asked[0].key, &l);
    // The pyramid is added under the key and version the request carried, as a background build
    // would do.
    cache.addPyramid(asked[0].key, asked[0].version, BuildPyramid(*asked[0].bitmap));
    EXPECT_TRUE(cache.hasPyramid(&l, l.pixelVersion));
    RenderView(d, g, {}, buf, cache);
    EXPECT_EQ(buf.pixel(50, 50), 0xFFFF0000u);
    EXPECT_TRUE(cache.takePyramidRequests().empty());

    // Editing the pixels changes pixelVersion, so the pyramid kept for the old version no longer
    // counts.
    const std::uint64_t before = l.pixelVersion;
    test::Edit(d, [&](DocumentEdit& e) { e.pixels(l).clear(0xFF00FF00); });
    const Rect painted = RenderView(d, g, {}, buf, cache);
    EXPECT_EQ(painted, buf.boundsRect());
    EXPECT_FALSE(cache.hasPyramid(&l, before));
    EXPECT_EQ(buf.pixel(50, 50), 0xFF00FF00u);  // meanwhile the picture itself is sampled
    asked = cache.takePyramidRequests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].version, l.pixelVersion);
    // A pyramid made from the old pixels arriving late is not used.
    cache.addPyramid(&l, before, BuildPyramid(Bitmap32(1200, 1000, 0xFFFF0000)));
    EXPECT_FALSE(cache.hasPyramid(&l, l.pixelVersion));
}

TEST(ViewRender, MovingALayerRepaintsOnlyWhereItWasAndIs) {
    Document d;
    MakeScene(d);
    const ViewGeometry g = At(0.6);
    Bitmap32 buf;
    ViewCache cache;
    // The first frame with an empty cache repaints the whole 340 x 240 view.
    EXPECT_EQ(RenderView(d, g, {}, buf, cache), (Rect{0, 0, 340, 240}));
    EXPECT_TRUE(RenderView(d, g, {}, buf, cache).empty());  // nothing changed: nothing painted

    const Layer& l = d.layer(0);
    d.SetLayerLocation(l, FloatRect{30, 15, 230, 155});  // 10 right, 5 down
    // Edges map as origin plus coordinate times 0.6: the left edge 20 maps to 7 + 12 = 19 and the
    // new right edge 230 maps to 7 + 138 = 145, so the repaint is the union of the old and new
    // places.
    const Rect painted = RenderView(d, g, {}, buf, cache);
    // Shown at (19, 11)..(139, 95) before and (25, 14)..(145, 98) now.
    EXPECT_EQ(painted, (Rect{19, 11, 145, 98}));
    Bitmap32 fresh;
    ViewCache other;
    RenderView(d, g, {}, fresh, other);
    // The partial repaint leaves buf the same as a frame drawn from scratch.
    EXPECT_TRUE(buf.samePixels(fresh));

    d.SetSelection(&d.layer(1));
    d.SetLayerOpacity(30);
    RenderView(d, g, {}, buf, cache);
    // forgetFrame clears what the second cache kept of its last frame, so buf's partly repainted
    // frame is compared against one that cache draws without it.
    other.forgetFrame();
    RenderView(d, g, {}, fresh, other);
    EXPECT_TRUE(buf.samePixels(fresh));
}

TEST(ViewRender, ShownPartsAreResampledAndBlendedExactlyAsTheStretchedDrawingDoes) {
    Bitmap32 src = Pattern(97, 61, false);
    for (StretchFilter f : {StretchFilter::Nearest, StretchFilter::Linear, StretchFilter::Spline}) {
        for (const auto& [w, h] : {std::pair{40, 25}, {97, 30}, {13, 60}, {1, 1}}) {
            const Bitmap32 whole = Resampled(src, w, h, f);
            // The part is the lower-right region from (w / 4, h / 3); for 1 x 1 it is the single
            // pixel.
            const Rect part{w / 4, h / 3, w, h};
            std::vector<Color32> got(static_cast<size_t>(part.width()) * part.height());
            // SampleShown writes the part row by row into got, with a row stride of part.width().
            SampleShown(src, f, w, h, part, got.data(), part.width());
            for (int y = part.top; y < part.bottom; ++y)
                for (int x = part.left; x < part.right; ++x)
                    ASSERT_EQ(got[static_cast<size_t>((y - part.top) * part.width() + (x - part.left))],
                              whole.pixel(x, y))
                        << int(f) << " " << w << " x " << h << " at " << x << ", " << y;
        }
    }
    const Bitmap32 below = Pattern(200, 1, false);
    // Master alphas 0 and 255 test both ends of the blend range, with values in between.
    for (int master : {0, 1, 128, 200, 255})
        for (DrawMode mode : {DrawMode::Opaque, DrawMode::Blend}) {
            Bitmap32 a = Pattern(200, 1), b = Pattern(200, 1);
            CombineLine(below.bits(), a.bits(), 200, mode, static_cast<std::uint8_t>(master));
            CombineShown(below.bits(), b.bits(), 200, mode, static_cast<std::uint8_t>(master));
            EXPECT_TRUE(a.samePixels(b)) << master;
        }
}

TEST(ViewRender, ScrollingWithinTheKeptMarginDrawsWhatAFreshFrameDraws) {
    Document d;
    MakeScene(d);
    for (double scale : {1.5, 0.8}) {
        SCOPED_TRACE(scale);
        // The negative origin starts the view left of and above the canvas, so scrolling brings in
        // area that is outside the document.
        ViewGeometry g{scale, -40, -30, 200, 120};
        Bitmap32 buf;
        ViewCache cache;
        RenderView(d, g, {}, buf, cache);
        // The shifts add up from one step to the next, and every frame is compared with a fresh
        // render at the same geometry.
        for (const auto& [dx, dy] : {std::pair{0, -60}, {-50, 20}, {30, 90}}) {
            g.originX += dx;
            g.originY += dy;
            RenderView(d, g, {}, buf, cache);
            Bitmap32 fresh;
            ViewCache other;
            RenderView(d, g, {}, fresh, other);
            EXPECT_EQ(MaxChannelDifference(buf, fresh), 0) << dx << ", " << dy;
        }
    }
}
