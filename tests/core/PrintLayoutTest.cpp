/*
 * Checks the print dialog's layout model: the page bitmap with its mark, the resolution chosen for
 * a paper, the view zoom, the zoom text box, and the rounding of the size fields. It also checks
 * how PrintLayout places a picture in each mode, from typed sizes and from dragged handles. Most
 * tests build a PrintLayout through Layout, then call SetLayer to place the picture round a given
 * point. The placement is a FloatRect in page dots, and the fields show its size in the chosen
 * unit. PrintedRect turns the placement into whole dots, and one table test checks over every
 * paper, resolution and mode that those dots match the fields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/document/Zoom.h"
#include "core/output/PrintLayout.h"

using namespace viramo;

namespace {

// Sets page and picture sizes in dots before the mode and unit. Nothing is placed until the caller
// runs SetLayer.
PrintLayout Layout(int pageW, int pageH, int w, int h, PrintMode mode, PrintUnit unit = PrintUnit::Cm) {
    PrintLayout l;
    l.setPage(pageW, pageH);
    l.setPicture(w, h);
    l.mode = mode;
    l.unit = unit;
    return l;
}

// Compares each edge in page dots within tol, 0.01 dots unless given.
void ExpectRect(const FloatRect& r, double left, double top, double right, double bottom, double tol = 0.01) {
    EXPECT_NEAR(r.left, left, tol);
    EXPECT_NEAR(r.top, top, tol);
    EXPECT_NEAR(r.right, right, tol);
    EXPECT_NEAR(r.bottom, bottom, tol);
}

}  // namespace

TEST(PrintLayout, PageIsClearWithABlackBandFrom100To120DotsInsideEachEdge) {
    const Bitmap32 page = MakePrintPage(400, 300);
    ASSERT_EQ(page.width(), 400);
    ASSERT_EQ(page.height(), 300);
    struct Case {
        int x, y;
        Color32 expected;
    } cases[] = {
        {0, 0, 0x00FFFFFF},   {99, 150, 0x00FFFFFF},  {100, 150, 0xFF000000}, {119, 150, 0xFF000000},
        {120, 150, 0xFFFFFFFF}, {279, 150, 0xFFFFFFFF}, {280, 150, 0xFF000000}, {299, 150, 0xFF000000},
        {300, 150, 0x00FFFFFF}, {200, 99, 0x00FFFFFF},  {200, 100, 0xFF000000}, {200, 119, 0xFF000000},
        {200, 120, 0xFFFFFFFF}, {200, 179, 0xFFFFFFFF}, {200, 180, 0xFF000000}, {200, 199, 0xFF000000},
        {200, 200, 0x00FFFFFF}, {399, 299, 0x00FFFFFF},
    };
    // Outside the band the page is fully transparent white, the band is opaque black and the
    // inside is opaque white. On a width of 400, x = 99 is clear, 100 to 119 are black and 120 is
    // white, mirrored as 280 to 299 from the far edge.
    for (const Case& c : cases) EXPECT_EQ(page.pixel(c.x, c.y), c.expected) << c.x << "," << c.y;
    // A page too small for the mark is simply clear.
    EXPECT_EQ(MakePrintPage(150, 90).pixel(75, 45), 0x00FFFFFFu);
}

TEST(PrintLayout, LargePaperIsLaidOutMoreCoarselySoThePageStaysWithinItsDots) {
    struct Case {
        double w, h;  // inches
        int dpi;
    } cases[] = {
        {8.27, 11.69, 600},   // A4
        {11.69, 16.54, 600},  // A3: 69.6 million dots
        {16.54, 23.39, 431},  // A2
        {33.11, 46.81, 215},  // A0
        {0, 11, 600},
    };
    // A3 at 600 dpi is 7014 by 9924 dots. A2 at 600 would be about twice that, so its resolution
    // drops to 431, and A0's to 215. Each chosen resolution keeps the dot count within
    // kPrintPageDotLimit, and a zero width keeps 600.
    for (const Case& c : cases) {
        const int dpi = PrintResolutionFor(c.w, c.h);
        EXPECT_EQ(dpi, c.dpi) << c.w << " x " << c.h;
        EXPECT_LE(c.w * dpi * c.h * dpi, kPrintPageDotLimit);
    }
}

TEST(PrintLayout, PageZoomFitsTheClientAreaThenLeavesRoomAround) {
    struct Case {
        int W, H, cw, ch;
        double expected;
    } cases[] = {
        {4800, 6800, 500, 400, 400.0 / 6800 / 1.2},  // taller than the client: height decides
        {6800, 4800, 500, 400, 500.0 / 6800 / 1.2},  // wider: width decides
        {1000, 800, 500, 400, 500.0 / 1000 / 1.2},   // same proportions: width decides
        {0, 800, 500, 400, 1.0},
    };
    // The zoom is the smaller of client width over page width and client height over page height,
    // divided by 1.2 to leave room round the page. For 4800 by 6800 in 500 by 400 that is
    // min(0.104, 0.0588) / 1.2 ≈ 0.049. A zero page side gives 1.
    for (const Case& c : cases) EXPECT_NEAR(PrintPageZoom(c.W, c.H, c.cw, c.ch), c.expected, 1e-7) << c.W << "x" << c.H;
}

TEST(PrintLayout, WheelZoomsByATenthBetweenTheLimits) {
    struct Case {
        float zoom;
        bool away;
        float expected;
    } cases[] = {
        {1.f, false, 1.1f}, {1.f, true, 1.f / 1.1f}, {19.f, false, 20.f}, {20.f, false, 20.f},
        {0.0105f, true, 0.01f}, {0.01f, true, 0.01f}, {0.01f, false, 0.011f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PrintViewWheelZoom(c.zoom, c.away), c.expected, 1e-6) << c.zoom << (c.away ? " away" : " towards");
}

TEST(PrintLayout, ZoomTextTakesWholePercentsFrom1To2000) {
    struct Case {
        const char* text;
        bool ignored;
        float scale;
        const char* shown;
    } cases[] = {
        {"250 %", false, 2.5f, "250%"},  {" 250% ", false, 2.5f, "250%"}, {"3000%", false, 0.3f, "30%"},
        {"abc", false, 0.3f, "30%"},     {"0%", false, 0.3f, "30%"},      {"2000", false, 20.f, "2000%"},
        {"1%", false, 0.01f, "1%"},      {"12.5%", false, 0.3f, "30%"},   {" % ", true, 0.3f, " % "},
    };
    for (const Case& c : cases) {
        // 0.3 is the current scale. Text that is not a whole percent from 1 to 2000, such as
        // 3000%, 0%, 12.5% or abc, keeps 0.3 and rewrites the box as 30%. A bare % with no digits
        // is ignored and the text left as typed, while a missing percent sign is accepted.
        const ZoomEdit e = ParseZoomText(c.text, 0.3f);
        EXPECT_EQ(e.ignored, c.ignored) << c.text;
        EXPECT_FLOAT_EQ(e.scale, c.scale) << c.text;
        EXPECT_EQ(e.text, c.shown) << c.text;
        if (!e.ignored) {
            // After an accepted edit the caret sits before the last character, the percent sign.
            EXPECT_EQ(e.caret, static_cast<int>(e.text.size()) - 1) << c.text;
        }
    }
}

TEST(PrintLayout, FieldsShowTwoDecimalsRoundedHalfToEvenWithinTheirRange) {
    struct Case {
        double in, out;
    } cases[] = {
        {3.529, 3.53}, {2.6475, 2.65}, {0.125, 0.12}, {0.375, 0.38}, {-4, 0}, {40000, 30000}, {20.15, 20.15},
    };
    // Values are clamped to 0..30000 and rounded to hundredths, a half going to the even digit:
    // 0.125 gives 0.12 and 0.375 gives 0.38.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(FieldValue(c.in), c.out) << c.in;
}

TEST(PrintLayout, PlacementByModeBeforeTheFieldsRoundIt) {
    struct Case {
        PrintMode mode;
        int W, H, w, h;
        FloatRect expected;
    } cases[] = {
        {PrintMode::Original, 4800, 6800, 800, 600, FloatRect{2000, 3100, 2800, 3700}},
        {PrintMode::Custom, 4800, 6800, 800, 600, FloatRect{2000, 3100, 2800, 3700}},  // a page built afresh
        // As large as the margins allow, in the middle of the page.
        {PrintMode::Fit, 4800, 6800, 800, 600, FloatRect{100, 1675, 4700, 5125}},
        {PrintMode::Fit, 6800, 4800, 600, 800, FloatRect{1675, 100, 5125, 4700}},
        {PrintMode::Fill, 4800, 6800, 800, 600, FloatRect{100, 100, 4700, 6700}},
    };
    for (const Case& c : cases) {
        // Original centres the picture at one dot a pixel on the given point: 800 by 600 round
        // (2400, 3400) covers 2000..2800 by 3100..3700. Fit scales into the page less a 100-dot
        // margin: 4600 wide and 4600 × 600/800 = 3450 high, centred at top (6800 - 3450) / 2 =
        // 1675. Fill stretches to the margins on both axes.
        const FloatRect r = PlaceByMode(c.mode, c.w, c.h, c.W, c.H, c.W / 2.0, c.H / 2.0);
        ExpectRect(r, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
    }
}

TEST(PrintLayout, OriginalOf800x600ShowsItsSizeInCentimetresAndInches) {
    struct Case {
        PrintUnit unit;
        double width, height;
    } cases[] = {{PrintUnit::Cm, 3.39, 2.54}, {PrintUnit::Inch, 1.33, 1.0}};
    for (const Case& c : cases) {
        PrintLayout l = Layout(4800, 6800, 800, 600, PrintMode::Original, c.unit);
        // At 600 dots an inch, 800 dots are 1.333 in, shown as 1.33, or 3.387 cm, shown as 3.39.
        // 600 dots are exactly 1 in, 2.54 cm.
        l.SetLayer(2400, 3400);
        EXPECT_DOUBLE_EQ(l.widthField, c.width);
        EXPECT_DOUBLE_EQ(l.heightField, c.height);
        // About 800 x 600 dots round the given point.
        EXPECT_FLOAT_EQ(l.placement.left, 2000);
        EXPECT_FLOAT_EQ(l.placement.top, 3100);
        EXPECT_NEAR(l.placement.right - l.placement.left, 800, 3);
        EXPECT_NEAR(l.placement.bottom - l.placement.top, 600, 3);
    }
    // Changing the unit rewrites the fields from the placement.
    PrintLayout l = Layout(4800, 6800, 800, 600, PrintMode::Original);
    l.SetLayer(2400, 3400);
    // MeraChange changes the unit and recomputes both fields from the existing placement.
    l.MeraChange(PrintUnit::Inch);
    EXPECT_DOUBLE_EQ(l.widthField, 1.33);
    EXPECT_DOUBLE_EQ(l.heightField, 1.0);
}

TEST(PrintLayout, FitWithProportionsEndsAsTheFieldsGiveItInTheMiddleOfThePage) {
    constexpr double k = 600 / 2.54;  // dots a centimetre
    PrintLayout l = Layout(4800, 6800, 800, 600, PrintMode::Fit);
    // Fit gives 4600 by 3450 dots, that is 19.473 by 14.605 cm, shown as 19.47 and 14.6. The
    // placement is then rebuilt from those field values and centred, hence the 0.05-dot tolerance
    // against the formula.
    l.SetLayer(0, 0);
    EXPECT_DOUBLE_EQ(l.widthField, 19.47);
    EXPECT_DOUBLE_EQ(l.heightField, 14.6);
    const double w = 19.47 * k, h = 14.6 * k;
    ExpectRect(l.placement, (4800 - w) / 2, (6800 - h) / 2, (4800 + w) / 2, (6800 + h) / 2, 0.05);

    // Without proportions each field keeps its own size.
    PrintLayout free = Layout(4800, 6800, 800, 600, PrintMode::Fit);
    // With proportions off, each field is rounded from its own fitted size, and here both come out
    // the same as above.
    free.proportions = false;
    free.SetLayer(0, 0);
    EXPECT_DOUBLE_EQ(free.widthField, 19.47);
    EXPECT_DOUBLE_EQ(free.heightField, 14.6);
    ExpectRect(free.placement, (4800 - w) / 2, (6800 - h) / 2, (4800 + w) / 2, (6800 + h) / 2, 0.05);
}

TEST(PrintLayout, FillTurnsProportionsOffAndStretchesInsideTheMargins) {
    constexpr double k = 600 / 2.54;
    PrintLayout l = Layout(4800, 6800, 800, 600, PrintMode::Fill);
    ASSERT_TRUE(l.proportions);
    // Fill clears proportions itself, since stretching to both margins does not keep the ratio.
    // 4600 by 6600 dots give 19.47 by 27.94 cm, placed from the top-left margin at 100.
    l.SetLayer(0, 0);
    EXPECT_FALSE(l.proportions);
    EXPECT_DOUBLE_EQ(l.widthField, 19.47);
    EXPECT_DOUBLE_EQ(l.heightField, 27.94);
    ExpectRect(l.placement, 100, 100, 100 + 19.47 * k, 100 + 27.94 * k);
}

// The fields show what the paper will: at every resolution, on every paper,
// either way round, in every mode, the printed size is the fields' size to a
// tenth of a millimetre, and "Уместить на странице" leaves equal margins.
TEST(PrintLayout, FieldsMeasureThePrintedSizeAndFitLeavesEqualMargins) {
    struct Picture {
        int w, h;
    } pictures[] = {{2480, 1754}, {1754, 2480}, {800, 600}, {3000, 3000}};
    for (int dpi : {600, 300, 431}) {
        for (PrintPaper paper : kPrintPapers) {
            for (bool landscape : {false, true}) {
                const PaperSize mm = PaperSizeMm(paper, landscape);
                const int W = MmToDots(mm.widthMm, dpi), H = MmToDots(mm.heightMm, dpi);
                for (PrintMode mode : {PrintMode::Original, PrintMode::Fit, PrintMode::Fill}) {
                    for (const Picture& p : pictures) {
                        for (PrintUnit unit : {PrintUnit::Cm, PrintUnit::Inch}) {
                            PrintLayout l;
                            l.setPage(W, H, dpi);
                            l.setPicture(p.w, p.h);
                            l.mode = mode;
                            l.unit = unit;
                            l.SetLayer(W / 2.0, H / 2.0);
                            // PrintedRect gives the whole dots that reach the paper. Their size in
                            // millimetres must match the field times 10 for centimetres or 25.4
                            // for inches, to within 0.1 mm.
                            const PrintRect r = PrintedRect(l.placement);
                            const double perUnit = unit == PrintUnit::Cm ? 10 : 25.4;  // mm
                            const std::string what = std::string(PaperKey(paper)) + (landscape ? " landscape " : " ") +
                                                     std::to_string(dpi) + " dpi, mode " +
                                                     std::to_string(static_cast<int>(mode)) + ", " +
                                                     std::to_string(p.w) + " x " + std::to_string(p.h);
                            EXPECT_NEAR(DotsToMm(r.width, dpi), l.widthField * perUnit, 0.1) << what;
                            EXPECT_NEAR(DotsToMm(r.height, dpi), l.heightField * perUnit, 0.1) << what;
                            if (mode != PrintMode::Fit) continue;
                            // Margins are measured from the rounded rectangle to each page edge;
                            // under Fit opposite margins must agree to 0.1 mm.
                            const double left = DotsToMm(r.x, dpi), right = DotsToMm(W - r.x - r.width, dpi);
                            const double top = DotsToMm(r.y, dpi), bottom = DotsToMm(H - r.y - r.height, dpi);
                            EXPECT_NEAR(left, right, 0.1) << what;
                            EXPECT_NEAR(top, bottom, 0.1) << what;
                            // The picture reaches the margins one way and stays inside them the
                            // other, as far as the fields' hundredths of an inch (a quarter
                            // millimetre) allow.
                            const double margin = DotsToMm(kPrintMargin, dpi);
                            EXPECT_NEAR(std::min(left, top), margin, 0.2) << what;
                            EXPECT_GE(std::max(left, top), margin - 0.2) << what;
                        }
                    }
                }
            }
        }
    }
}

TEST(PrintLayout, TypedSizesResizeFromTheTopLeftCorner) {
    struct Case {
        PrintUnit unit;
        bool width;  // typed into "Ширина", else "Высота"
        double value;
        bool proportions;
        double dotsWide, dotsHigh;
        double otherField;
    } cases[] = {
        // A centimetre is 600 / 2.54 dots, an inch 600.
        {PrintUnit::Cm, true, 10, true, 6000 / 2.54, 7.5 * 600 / 2.54, 7.5},  // 10 / r cm high
        {PrintUnit::Cm, false, 6, true, 8 * 600 / 2.54, 6 * 600 / 2.54, 8},   // 6 x r cm wide
        {PrintUnit::Inch, true, 2, true, 1200, 900, 1.5},
        {PrintUnit::Cm, true, 10, false, 6000 / 2.54, 2.54 * 600 / 2.54, 2.54},  // the height stays
    };
    for (const Case& c : cases) {
        PrintLayout l = Layout(4800, 6800, 800, 600, PrintMode::Original, c.unit);
        l.proportions = c.proportions;
        l.SetLayer(2400, 3400);
        const FloatRect before = l.placement;
        // The placement keeps its left and top. With proportions the other side follows the 4:3
        // ratio: 10 cm wide gives 7.5 cm high, and 2 in wide gives 1.5 in. Without proportions the
        // height stays at its original 600 dots, 2.54 cm.
        c.width ? l.ImageWidthChange(c.value) : l.ImageHeightChange(c.value);
        EXPECT_FLOAT_EQ(l.placement.left, before.left);
        EXPECT_FLOAT_EQ(l.placement.top, before.top);
        EXPECT_NEAR(l.placement.right - l.placement.left, c.dotsWide, 0.01) << c.value;
        EXPECT_NEAR(l.placement.bottom - l.placement.top, c.dotsHigh, 0.01) << c.value;
        EXPECT_DOUBLE_EQ(c.width ? l.heightField : l.widthField, c.otherField) << c.value;
    }
}

TEST(PrintLayout, CustomKeepsAPlacedPictureAndPlacesANewPageAsOriginal) {
    PrintLayout l = Layout(4800, 6800, 800, 600, PrintMode::Fit);
    l.SetLayer(0, 0);
    l.mode = PrintMode::Custom;
    const FloatRect kept = l.placement;
    // In Custom mode, SetLayer keeps an existing placement instead of placing the picture anew.
    l.SetLayer(2400, 3400);
    ExpectRect(l.placement, kept.left, kept.top, kept.right, kept.bottom);
    // The page was rebuilt (another orientation): the picture comes back as "Оригинальный" puts it.
    l.setPage(6800, 4800);
    // DropLayer removes the placement, so the next SetLayer places the picture as Original would.
    // It centres 800 by 600 round (3400, 2400) at left 3000, top 2100, while the mode stays
    // Custom.
    l.DropLayer();
    l.SetLayer(3400, 2400);
    EXPECT_TRUE(l.placed());
    EXPECT_EQ(l.mode, PrintMode::Custom);
    EXPECT_FLOAT_EQ(l.placement.left, 3000);
    EXPECT_FLOAT_EQ(l.placement.top, 2100);
    EXPECT_DOUBLE_EQ(l.widthField, 3.39);
}

TEST(PrintLayout, HandlesResizeByTheRuleThenSwitchToCustom) {
    const FloatRect old{1000, 1000, 1800, 1600};
    struct Case {
        const char* what;
        DragState drag;
        FloatRect proposed;
        bool ctrl, proportions;
        FloatRect ruled;  // what the handles' rule makes of the drag
    } cases[] = {
        {"right edge", DragState::Right, {1000, 1000, 2000, 1600}, false, false, {1000, 1000, 2000, 1600}},
        {"right edge with Ctrl", DragState::Right, {1000, 1000, 2000, 1600}, true, false, {800, 1000, 2000, 1600}},
        {"corner with Ctrl", DragState::BottomRight, {1000, 1000, 1900, 1700}, true, false, {900, 900, 1900, 1700}},
        {"Ctrl keeps 2 dots", DragState::Left, {1399, 1000, 1800, 1600}, true, false, {1398, 1000, 1402, 1600}},
        {"proportions", DragState::Right, {1000, 1000, 2000, 1600}, false, true, {1000, 1000, 2000, 1750}},
        {"proportions round", DragState::Right, {1000, 1000, 1001, 1600}, false, true, {1000, 1000, 1001, 1001}},
        {"Ctrl and proportions", DragState::Right, {1000, 1000, 2000, 1600}, true, true, {800, 1000, 2000, 1900}},
    };
    for (const Case& c : cases) {
        PrintLayout l = Layout(4800, 6800, 800, 600, PrintMode::Fit);
        l.proportions = c.proportions;
        // resizeContext passes the layout's proportions and the Ctrl state to RubberBandResizing,
        // whose rule is checked first on its own. Ctrl mirrors the drag about the centre (1400,
        // 1300): the right edge at +200 moves the left edge to 800, and the corner at +100 each
        // way moves left and top to 900. Proportions hold 800:600, so a width of 1000 gives 750
        // high, or 1200 by 900 with Ctrl. A left edge dragged to 1399 ends at 1398, with the right
        // edge at 1402.
        const ResizeResult rule = RubberBandResizing(old, c.proposed, c.drag, l.resizeContext(c.ctrl));
        ExpectRect(rule.location, c.ruled.left, c.ruled.top, c.ruled.right, c.ruled.bottom, 1e-3);
        l.placement = old;
        // RBResizing applies the same rule and switches to Custom. It then resizes the placement
        // from its left and top to the rounded field sizes, which is why the size is compared with
        // the fields, not with the rule.
        l.RBResizing(old, c.proposed, c.drag, c.ctrl);
        EXPECT_EQ(l.mode, PrintMode::Custom) << c.what;
        // The fields then round the size: left and top stay, the size is what the fields say.
        EXPECT_FLOAT_EQ(l.placement.left, c.ruled.left) << c.what;
        EXPECT_FLOAT_EQ(l.placement.top, c.ruled.top) << c.what;
        EXPECT_NEAR(l.placement.right - l.placement.left, l.widthField * l.dotsPerUnit(), 0.01) << c.what;
        EXPECT_NEAR(l.placement.bottom - l.placement.top, l.heightField * l.dotsPerUnit(), 0.01) << c.what;
        EXPECT_NEAR(l.widthField, (c.ruled.right - c.ruled.left) / l.dotsPerUnit(), 0.01) << c.what;
    }
    // Moving the picture leaves the mode and the size alone.
    PrintLayout l = Layout(4800, 6800, 800, 600, PrintMode::Fit);
    l.SetLayer(0, 0);
    const FloatRect p = l.placement;
    const FloatRect moved{p.left + 50, p.top + 70, p.right + 50, p.bottom + 70};
    // A Move drag keeps the mode and takes the moved rectangle exactly, with no rounding through
    // the fields.
    l.RBResizing(p, moved, DragState::Move, false);
    EXPECT_EQ(l.mode, PrintMode::Fit);
    EXPECT_EQ(l.placement, moved);
}

TEST(PrintLayout, PrintedRectRoundsHalvesToEven) {
    struct Case {
        FloatRect placement;
        PrintRect expected;
    } cases[] = {
        {{100, 100, 4667.4f, 3525}, {100, 100, 4567, 3425}},
        {{10.5f, 11.5f, 14.5f, 13.5f}, {10, 12, 4, 2}},
        {{-2.5f, 0, 1.5f, 3.5f}, {-2, 0, 4, 4}},
        {{20, 20, 10, 5}, {20, 20, 10, 15}},  // turned over: the sizes are absolute
    };
    for (const Case& c : cases) {
        // Each edge is rounded half to even, and the sizes are absolute differences. 10.5 and 14.5
        // become 10 and 14, and 11.5 and 13.5 become 12 and 14, giving 4 by 2. A turned-over
        // rectangle keeps its left and top as x and y.
        const PrintRect r = PrintedRect(c.placement);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

TEST(PrintLayout, PaperShowsThroughWhereThePictureIsNotOpaque) {
    // Opaque red, half-transparent black, fully transparent green.
    Bitmap32 composite(3, 1);
    composite.setPixel(0, 0, 0xFFFF0000);
    composite.setPixel(1, 0, 0x80000000);
    composite.setPixel(2, 0, 0x0000FF00);
    EXPECT_FALSE(IsOpaque(composite));
    // Each pixel is laid over white by its alpha: half-transparent (0x80) black becomes 0x7F grey,
    // and transparent green becomes white.
    const Bitmap32 p = OverWhitePaper(composite);
    ASSERT_EQ(p.width(), 3);
    ASSERT_EQ(p.height(), 1);
    const Color32 expected[3] = {0xFFFF0000, 0xFF7F7F7F, 0xFFFFFFFF};
    for (int x = 0; x < 3; ++x) EXPECT_EQ(p.pixel(x, 0), expected[x]) << x;
    EXPECT_TRUE(IsOpaque(p));
    // An empty bitmap counts as opaque, but a single alpha of 0xFE among opaque pixels does not.
    EXPECT_TRUE(IsOpaque(Bitmap32()));
    Bitmap32 almost(2, 2, 0xFF123456);
    almost.setPixel(1, 1, 0xFE123456);
    EXPECT_FALSE(IsOpaque(almost));
}

TEST(PrintLayout, PaperSizesInDotsAndPoints) {
    struct Case {
        PrintPaper paper;
        bool landscape;
        int w, h;
    } cases[] = {
        {PrintPaper::A4, false, 4961, 7016},        {PrintPaper::A4, true, 7016, 4961},
        {PrintPaper::A5, false, 3496, 4961},        {PrintPaper::Photo10x15, false, 2362, 3543},
        {PrintPaper::Photo10x15, true, 3543, 2362}, {PrintPaper::Letter, false, 5100, 6600},
    };
    for (const Case& c : cases) {
        const PaperSize s = PaperSizeMm(c.paper, c.landscape);
        // Millimetres convert to dots at 600 dpi and are rounded; A4's 210 mm are 4960.6 dots,
        // giving 4961.
        EXPECT_EQ(MmToDots(s.widthMm, 600), c.w);
        EXPECT_EQ(MmToDots(s.heightMm, 600), c.h);
    }
    // Letter is 8.5 in wide, which at 72 points an inch is 612 points.
    EXPECT_NEAR(MmToPoints(PaperSizeMm(PrintPaper::Letter, false).widthMm), 612, 1e-9);
}

TEST(PrintLayout, PapersAreNamedAndReadBackByTheirKeys) {
    struct Case {
        const char* key;
        std::optional<PrintPaper> paper;
    } cases[] = {
        {"A4", PrintPaper::A4},
        {"a5", PrintPaper::A5},
        {"10x15", PrintPaper::Photo10x15},
        {"10X15", PrintPaper::Photo10x15},
        {"letter", PrintPaper::Letter},
        {"A3", std::nullopt},
        {"", std::nullopt},
        {"A4 ", std::nullopt},
    };
    // Keys match without regard to case but otherwise exactly, so a trailing space fails, and an
    // unknown paper such as A3 gives no value.
    for (const Case& c : cases) EXPECT_EQ(PaperOfKey(c.key), c.paper) << c.key;
    // Every paper's own key must read back to that paper.
    for (PrintPaper p : kPrintPapers) EXPECT_EQ(PaperOfKey(PaperKey(p)), p);
    EXPECT_STREQ(PaperCaption(PrintPaper::Photo10x15), "10 \u00D7 15");
    EXPECT_STREQ(PaperCaption(PrintPaper::A5), "A5");
}
