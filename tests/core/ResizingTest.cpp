/*
 * Tests the geometry helpers behind dragging a layer's frame, the crop frame's proportions and the
 * zoom control, and one pass of a drag through Document. RubberBandResizing takes the old
 * rectangle, the rectangle the drag proposes, the handle being dragged and a ResizeContext holding
 * the key and panel state. It returns the corrected location, whether anything changed, and a
 * status text. The zoom helpers turn typed text, wheel steps and window sizes into a scale and the
 * percentage shown for it.
 */
#include <gtest/gtest.h>

#include "core/document/CropRatios.h"
#include "core/document/Document.h"
#include "core/document/RubberBandResizing.h"
#include "core/document/Zoom.h"

using namespace viramo;

// With ctrl held, the change on the dragged side is mirrored on the other side, so moving the
// right edge from 200 to 210 also moves the left edge from 100 to 90.
TEST(RubberBand, ControlResizesSymmetricallyAboutTheCentre) {
    const FloatRect old{100, 100, 200, 150};  // 100 x 50
    ResizeContext ctx;
    ctx.ctrl = true;
    ResizeResult r = RubberBandResizing(old, {100, 100, 210, 150}, DragState::Right, ctx);
    EXPECT_EQ(r.location, (FloatRect{90, 100, 210, 150}));  // 120 x 50 about the same centre
    r = RubberBandResizing(old, {148, 124, 200, 150}, DragState::TopLeft, ctx);
    EXPECT_EQ(r.location, (FloatRect{148, 123, 152, 127}));  // half sizes 2 and 1 -> 2 and 2
    ctx.keepProportions = true;
    ctx.bitmapWidth = 200;
    ctx.bitmapHeight = 50;  // aspect 4
    // The top edge stays at 100 and the left edge still mirrors the right; only the bottom is
    // derived.
    r = RubberBandResizing(old, {100, 100, 210, 150}, DragState::Right, ctx);
    EXPECT_EQ(r.location, (FloatRect{90, 100, 210, 130}));  // height follows: 120 / 4
}

TEST(RubberBand, KeptProportionsTakeTheHeightFromTheWidth) {
    const FloatRect old{0, 0, 100, 50};
    ResizeContext ctx;
    ctx.keepProportions = true;
    ctx.bitmapWidth = 100;
    // The picture's aspect is 2. In the side-handle case below, 161 / 2 gives 80.5, and the
    // expected 80 shows that the derived height lands on a whole number.
    ctx.bitmapHeight = 50;
    // Only the bottom handle: the size stays.
    EXPECT_EQ(RubberBandResizing(old, {0, 0, 100, 80}, DragState::Bottom, ctx).location, (FloatRect{0, 0, 100, 50}));
    // The top handle moves the layer at unchanged size.
    EXPECT_EQ(RubberBandResizing(old, {0, -20, 100, 50}, DragState::Top, ctx).location, (FloatRect{0, -20, 100, 30}));
    // A side handle: the height follows the width.
    EXPECT_EQ(RubberBandResizing(old, {0, 0, 161, 50}, DragState::Right, ctx).location, (FloatRect{0, 0, 161, 80}));
    // Moving, or a step without any key or button, is left alone.
    EXPECT_FALSE(RubberBandResizing(old, {5, 5, 105, 55}, DragState::Move, ctx).changed);
    // The earlier calls resize without setting this flag, so it is on by default; with it off,
    // even a side-handle step comes back unchanged.
    ctx.anyShiftState = false;
    EXPECT_FALSE(RubberBandResizing(old, {0, 0, 161, 50}, DragState::Right, ctx).changed);
}

// While the crop panel is shown, cropEntry picks a ratio and the bottom is derived from the width
// of 200. Entry 3 gives 112 across and 356 upright, so portrait swaps the ratio's sides. The
// status text is 200x100 in every case, which is the old frame's 200.4 by 99.6 rounded, whatever
// bottom the ratio picks.
TEST(RubberBand, CropFrameKeepsTheChosenProportionsAndReportsItsSize) {
    const FloatRect old{0, 0, 200.4f, 99.6f};
    ResizeContext ctx;
    ctx.cropPanelVisible = true;
    struct Case {
        int entry;
        bool portrait;
        float bottom;
    } cases[] = {{1, false, 200}, {3, false, 112}, {3, true, 356}, {2, false, 124}, {4, true, 300}, {5, false, 143}};
    for (const auto& c : cases) {
        ctx.cropEntry = c.entry;
        ctx.portrait = c.portrait;
        ResizeResult r = RubberBandResizing(old, {0, 0, 200, 10}, DragState::Bottom, ctx);
        EXPECT_EQ(r.location.bottom, c.bottom) << c.entry << c.portrait;
        EXPECT_EQ(r.statusText, "200x100");
    }
    ctx.cropEntry = 0;  // "Свободные"
    // Entry 0 has no ratio, so the proposed bottom of 10 passes through as dragged.
    EXPECT_EQ(RubberBandResizing(old, {0, 0, 200, 10}, DragState::Bottom, ctx).location.bottom, 10.f);
    EXPECT_FALSE(CropRatio(0, true));
}

// AddPhotograph leaves the new layer selected, so DragRubberBand acts on it and the rubber band
// follows. MarkSaved first lets the final check show that the drag itself set the changed mark.
TEST(RubberBand, DraggingThroughTheDocumentMarksItChanged) {
    Document d;
    d.setCanvas(Bitmap32(100, 100));
    const Layer& l = d.AddPhotograph(Bitmap32(10, 10), 50, 50);
    d.MarkSaved();
    d.DragRubberBand({0, 0, 10, 10}, DragState::Move, {});
    EXPECT_EQ(l.location, (FloatRect{0, 0, 10, 10}));
    EXPECT_EQ(d.rubberBand()->location, l.location);
    ResizeContext ctx;
    ctx.keepProportions = true;
    // The context leaves the picture size unset, yet the height follows at 30, so the document
    // supplies the layer's own 10 x 10 proportions.
    d.DragRubberBand({0, 0, 30, 10}, DragState::Right, ctx);
    EXPECT_EQ(l.location, (FloatRect{0, 0, 30, 30}));
    EXPECT_EQ(d.modifiedMark(), kMarkChanged);
}

// Typed text is read as a percentage with an optional sign. Text out of range, unreadable or zero
// falls back to 100%, while 2000% and 1% are accepted as the ends. The caret lands just before the
// trailing "%".
TEST(Zoom, TypedTextWheelAndFit) {
    struct Typed {
        const char* text;
        float scale;
        const char* shown;
    } typed[] = {{"150", 1.5f, "150%"}, {"150 %", 1.5f, "150%"}, {"3000", 1.f, "100%"}, {"abc", 1.f, "100%"},
                 {"0", 1.f, "100%"},    {"2000", 20.f, "2000%"}, {"1", 0.01f, "1%"}};
    for (const auto& t : typed) {
        ZoomEdit e = ParseZoomText(t.text, 1.f);
        EXPECT_FALSE(e.ignored) << t.text;
        EXPECT_FLOAT_EQ(e.scale, t.scale) << t.text;
        EXPECT_EQ(e.text, t.shown) << t.text;
        EXPECT_EQ(e.caret, static_cast<int>(e.text.size()) - 1);
    }
    // Text with no digits is ignored rather than reset.
    EXPECT_TRUE(ParseZoomText(" % ", 1.f).ignored);
    float s = 1.f;
    // Twenty steps out from 1 end at 0.2, and sixty steps in end at 20, the same ceiling that
    // typed text reaches.
    for (int i = 0; i < 20; ++i) s = WheelZoom(s, true);
    EXPECT_FLOAT_EQ(s, 0.2f);
    for (int i = 0; i < 60; ++i) s = WheelZoom(s, false);
    EXPECT_FLOAT_EQ(s, 20.f);
    // Height is the tighter fit here: 600 / 3000 = 0.2, and dividing by 1.1 for a margin gives
    // about 0.182, shown as 18%. An empty result means the picture already fits or has no size.
    auto fit = FitScale(4000, 3000, 1000, 600);
    ASSERT_TRUE(fit);
    EXPECT_NEAR(*fit, 600.0 / 3000 / 1.1, 1e-6);
    EXPECT_EQ(ZoomText(*fit), "18%");
    EXPECT_FALSE(FitScale(800, 500, 1000, 600));  // smaller in both directions
    EXPECT_FALSE(FitScale(0, 0, 1000, 600));
    // A width of 990 in a 1000 view already calls for fitting, while 980 by 580 does not, so the
    // threshold lies between them.
    EXPECT_TRUE(NeedsAutoFit(990, 100, 1000, 600));
    EXPECT_FALSE(NeedsAutoFit(980, 580, 1000, 600));
    EXPECT_EQ(ZoomText(0.125f), "12%");  // 12.5 rounds to even
}
