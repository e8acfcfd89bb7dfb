/*
 * Tests the preset perspective trapezoids and the perspective-correction helpers. Each preset's
 * four corners are checked on a 200 x 100 picture. The preset is then applied to a selected layer
 * and to the canvas, and a rounding mask is applied both directly and from the program folder. The
 * correction tests cover the preview size, the corner hit test, and pictures rebuilt from dragged
 * corners, which are scaled from preview units to working pixels.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "CompositionFixtures.h"
#include "core/codecs/Picture.h"
#include "core/composition/PerspectiveCorrection.h"
#include "core/composition/PresetPerspective.h"
#include "core/document/Locations.h"
#include "core/document/Undo.h"
#include "core/gfx/Blend.h"
#include "core/util/Errors.h"

using namespace viramo;

namespace {

// Points the program folder at a test folder for one scope and resets it to an empty string
// afterwards, so later tests do not look for masks in a deleted temporary folder.
struct ProgramFolderAt {
    explicit ProgramFolderAt(const std::string& folder) { SetProgramFolder(folder); }
    ~ProgramFolderAt() { SetProgramFolder(""); }
};

// The want array is flat, x then y for each corner in order, so corner i sits at indexes 2i and
// 2i+1.
void ExpectCorners(const std::array<FloatPoint, 4>& c, std::array<double, 8> want) {
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(c[i].x, want[2 * i]) << "corner " << i;
        EXPECT_DOUBLE_EQ(c[i].y, want[2 * i + 1]) << "corner " << i;
    }
}

}  // namespace

// Presets -1 and 8 expect the same corners as preset 0, so both indexes just outside 0..7 give
// preset 0's trapezoid.
TEST(PresetPerspective, TheTable) {
    struct Case {
        int preset;
        std::array<double, 8> corners;  // on a 200 x 100 picture
    };
    const Case cases[] = {
        {0, {30, 0, 170, 0, 200, 100, 0, 100}},    {1, {0, 0, 200, 0, 170, 100, 30, 100}},
        {2, {0, 0, 200, 15, 200, 100, 0, 85}},     {3, {0, 0, 176, 15, 176, 85, 0, 100}},
        {4, {12, 15, 188, 0, 188, 85, 12, 100}},   {5, {40, 15, 160, 0, 200, 100, 0, 85}},
        {6, {24, 15, 200, 0, 200, 100, 24, 85}},   {7, {0, 0, 200, 10, 140, 100, 30, 75}},
        {-1, {30, 0, 170, 0, 200, 100, 0, 100}},   {8, {30, 0, 170, 0, 200, 100, 0, 100}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.preset);
        ExpectCorners(PresetCorners(k.preset, 200, 100), k.corners);
    }
}

// A layer keeps its bitmap size and location, is drawn with linear stretching, stays selected, and
// records a geometry undo step.
TEST(PresetPerspective, PresetZeroOnALayer) {
    Document d;
    d.setCanvas(Bitmap32(300, 200, 0xFF000000));
    auto made = std::make_unique<Layer>();
    made->bitmap = Bitmap32(200, 100, 0xFF336699);
    made->location = FloatRect{5, 7, 205, 107};
    const Layer& l = d.AdoptLayer(std::move(made));
    d.SetSelection(&l);
    ApplyPresetPerspective(d, 0, false);
    ASSERT_EQ(l.bitmap.width(), 200);
    ASSERT_EQ(l.bitmap.height(), 100);
    test::ExpectRect(l.location, 5, 7, 205, 107);
    EXPECT_EQ(l.bitmap.filter, StretchFilter::Linear);
    EXPECT_EQ(d.selection(), &l);
    EXPECT_EQ(d.undo().undoKind, UndoKind::Geom);
    // Outside the trapezoid (30,0) (170,0) (200,100) (0,100): transparent white.
    for (auto [x, y] : {std::pair{2, 2}, {197, 2}, {10, 40}, {190, 40}}) EXPECT_EQ(l.bitmap.pixel(x, y), 0x00FFFFFFu) << x << "," << y;
    // Points well inside the trapezoid keep the layer's original opaque colour.
    for (auto [x, y] : {std::pair{100, 50}, {40, 10}, {20, 90}, {180, 90}}) EXPECT_EQ(l.bitmap.pixel(x, y), 0xFF336699u) << x << "," << y;
}

// On the canvas, the area outside the trapezoid becomes opaque white rather than transparent, and
// the undo step is of kind Holst.
TEST(PresetPerspective, TheCanvasGetsOpaqueWhiteOutside) {
    Document d;
    d.setCanvas(Bitmap32(200, 100, 0xFF336699));
    ApplyPresetPerspective(d, 0, false);
    EXPECT_EQ(d.canvas().width(), 200);
    EXPECT_EQ(d.canvas().pixel(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(d.canvas().pixel(100, 50), 0xFF336699u);
    EXPECT_EQ(d.undo().undoKind, UndoKind::Holst);
}

TEST(PresetPerspective, RoundingReplacesEarlierTransparency) {
    Bitmap32 clear(40, 30, 0x00336699);
    clear.drawMode = DrawMode::Blend;
    // The mask's intensity becomes the alpha, which is then blended onto the
    // layer's transparent white like any other.
    struct Case {
        Color32 mask, want;
    };
    // A white mask keeps the colour fully opaque, mid-grey 0x80 gives half alpha blended onto
    // transparent white, and black leaves only transparent white.
    for (const Case& k : {Case{0xFFFFFFFF, 0xFF336699}, Case{0xFF808080, BlendPixel(0x80336699, 0x00FFFFFF)},
                          Case{0xFF000000, 0x00FFFFFF}}) {
        const Bitmap32 mask(7, 5, k.mask);
        const Bitmap32 out = PresetPerspective(clear, 2, &mask, true);
        EXPECT_EQ(out.pixel(20, 15), k.want) << std::hex << k.mask;
    }
    // Without a mask the transparency stays.
    EXPECT_EQ(AlphaOf(PresetPerspective(clear, 2, nullptr, true).pixel(20, 15)), 0);
}

// A missing mask file throws FileError before anything changes, so the canvas pixels and the undo
// kind both stay as they were.
TEST(PresetPerspective, RoundedCornersFromTheMaskFile) {
    const std::string folder = test::FreshFolder();
    ProgramFolderAt at(folder);
    Document d;
    const Bitmap32 picture(60, 40, 0xFF336699);
    d.setCanvas(picture);
    // No mask file: nothing changes.
    EXPECT_THROW(ApplyPresetPerspective(d, 3, true), FileError);
    EXPECT_TRUE(d.canvas().samePixels(picture));
    EXPECT_EQ(d.undo().undoKind, UndoKind::None);

    std::filesystem::create_directories(folder + "/Masks");
    Bitmap32 mask(10, 10, 0xFFFFFFFF);
    mask.setPixel(0, 0, 0xFF000000);  // the top-left corner cut off
    // The 10 x 10 mask is all white except one black pixel at its top-left, which removes the
    // canvas's top-left corner.
    test::WriteExactPicture(RoundingMaskPath(), mask);
    ApplyPresetPerspective(d, 2, true);
    EXPECT_EQ(d.canvas().pixel(2, 2), 0xFFFFFFFFu);  // white shows where the mask cuts
    EXPECT_EQ(d.canvas().pixel(30, 20), 0xFF336699u);
}

TEST(PerspectiveCorrection, PreviewSize) {
    struct Case {
        int W, H, w, h;
    };
    // Large pictures shrink to fit the preview: 1000 x 500 becomes 478 x 239. A 100 x 100 picture
    // is enlarged to 263 x 263.
    for (const Case& k : {Case{1000, 500, 478, 239}, Case{300, 400, 197, 263}, Case{528, 313, 478, 283},
                          Case{100, 100, 263, 263}}) {
        const PreviewSize s = CorrectionPreviewSize(k.W, k.H);
        EXPECT_EQ(s.width, k.w) << k.W << "x" << k.H;
        EXPECT_EQ(s.height, k.h) << k.W << "x" << k.H;
    }
}

TEST(PerspectiveCorrection, CornerHitRadius) {
    const std::array<FloatPoint, 4> v{FloatPoint{10, 10}, {100, 10}, {100, 80}, {10, 80}};
    struct Case {
        double x, y;
        int corner;
    };
    // An offset of 2.9 on both axes still hits corner 0, while an offset of exactly 3 on one axis
    // misses and returns 4, meaning no corner.
    for (const Case& k : {Case{10, 10, 0}, Case{12.9, 7.1, 0}, Case{13, 10, 4}, Case{10, 7, 4}, Case{101, 79, 2},
                          Case{8, 82, 3}, Case{50, 50, 4}}) {
        EXPECT_EQ(CornerAt(v, k.x, k.y), k.corner) << k.x << "," << k.y;
    }
}

// The preview is 478 wide against 956 working pixels, a scale of 2. Shifting every corner by (7,
// -3) gives identical output, so only the corners' shape matters here, not their position.
TEST(PerspectiveCorrection, MovingAllCornersOnlyShifts) {
    const Bitmap32 working = test::Pattern(956, 478);
    const int pw = CorrectionPreviewSize(956, 478).width;
    ASSERT_EQ(pw, 478);
    const std::array<FloatPoint, 4> v{FloatPoint{0, 0}, {478, 20}, {460, 239}, {10, 230}};
    std::array<FloatPoint, 4> moved = v;
    for (FloatPoint& p : moved) {
        p.x += 7;
        p.y -= 3;
    }
    const Bitmap32 a = CorrectedPicture(working, pw, v, true, true, 0);
    const Bitmap32 b = CorrectedPicture(working, pw, moved, true, true, 0);
    EXPECT_EQ(a.width(), 956);
    EXPECT_EQ(a.height(), 478);
    EXPECT_TRUE(a.samePixels(b));
}

// The bounds run from (-10, -5) to (490, 250), which is 500 x 255 in preview units. Doubled to
// working pixels, that gives the 1000 x 510 canvas.
TEST(PerspectiveCorrection, DraggedOutwardOnTheCanvas) {
    Bitmap32 working(956, 478, 0xFF336699);
    const std::array<FloatPoint, 4> v{FloatPoint{-10, -5}, {478, 0}, {490, 250}, {0, 239}};
    const FloatRect box = CorrectionBounds(v);
    test::ExpectRect(box, -10, -5, 490, 250);
    const Bitmap32 canvas = CorrectedPicture(working, 478, v, false, false, 0x00123456);
    EXPECT_EQ(canvas.width(), 1000);
    EXPECT_EQ(canvas.height(), 510);
    EXPECT_EQ(canvas.pixel(998, 1), 0xFF123456u);  // beside the quad: the background, opaque
    EXPECT_EQ(canvas.pixel(500, 250), 0xFF336699u);
    // As a layer, the area outside the quad is transparent white instead of the opaque background.
    const Bitmap32 layer = CorrectedPicture(working, 478, v, true, false, 0x00123456);
    EXPECT_EQ(layer.pixel(998, 1), 0x00FFFFFFu);
}
