/*
 * Tests how a photograph is placed in a template window on a card. CoverPlacement sizes the
 * photograph to cover the window, grown 5% about the window's centre. PlacePhotoInTemplate adds it
 * as a selected, cropped layer beneath the card, with a rubber band on top. Perspective frames
 * also pass through PerspectiveCorners, PerspectiveHalfWidth and WarpedPhoto, and failures raise
 * TemplateError. Each document test first builds its document with CardAndPhoto, then places the
 * photograph and checks layer order, selection, pixels and the undo state.
 */
#include <gtest/gtest.h>

#include "CompositionFixtures.h"
#include "core/commands/EffectCommands.h"
#include "core/commands/Editing.h"
#include "core/composition/PhotoPlacement.h"
#include "core/composition/TemplateError.h"

using namespace viramo;

namespace {

// The third and fourth values act as the window's width and height, as the expected centres show:
// Window(100, 50, 200, 200) is centred on (100 + 200 / 2, 50 + 200 / 2) = (200, 150).
TemplateFrame Window(int x0, int y0, int x1, int y1) {
    TemplateFrame f;
    f.x0 = x0;
    f.y0 = y0;
    f.x1 = x1;
    f.y1 = y1;
    return f;
}

// Corners come as four x, y pairs in the order top-left, top-right, bottom-right, bottom-left;
// topEdge makes the width rule follow the top edge instead of the side edges.
TemplateFrame Perspective(int x0, int y0, int x1, int y1, std::array<int, 8> corners, bool topEdge = false) {
    TemplateFrame f = Window(x0, y0, x1, y1);
    f.perspective = true;
    f.topEdgeWidth = topEdge;
    for (size_t i = 0; i < 4; ++i) {
        f.px[i] = corners[2 * i];
        f.py[i] = corners[2 * i + 1];
    }
    return f;
}

// A document as the card step leaves it before the placement: a selected
// card layer over a transparent canvas, and the photograph to place.
void CardAndPhoto(Document& d, int cardW, int cardH, Bitmap32 photo) {
    d.setCanvas(Bitmap32(cardW, cardH, 0xFF808080));
    CanvasToLayer(d);
    d.SetSourcePhoto(std::move(photo));
}

}  // namespace

TEST(PhotoPlacement, CoversTheWindowFivePercentLargerAboutItsCentre) {
    struct Case {
        const char* what;
        TemplateFrame frame;
        int w, h;
        double left, top, right, bottom;
    };
    // Each row gives the expected left, top, right and bottom; both cover sizes are multiplied by
    // 1.05. For the tall photograph (aspect 1/3) in a 100 square window, w = 100 and h = rnd(300)
    // = 300, so the half sizes are 52.5 and 157.5 about (50, 50).
    const Case cases[] = {
        // h = 200, w = rnd(266.67) = 267, centre (200, 150).
        {"square window, wide photo", Window(100, 50, 200, 200), 400, 300, 59.825, 45, 340.175, 255},
        // w = 400, h = rnd(300) = 300, centre (200, 50).
        {"wide window, wide photo", Window(0, 0, 400, 100), 400, 300, -10, -107.5, 410, 207.5},
        // The centre rounds halves to even: rnd(150.5) = 150, rnd(151.5) = 152.
        {"x1 = 301", Window(10, 0, 301, 100), 100, 100, 160 - 158.025, 50 - 158.025, 160 + 158.025, 50 + 158.025},
        {"x1 = 303", Window(10, 0, 303, 100), 100, 100, 162 - 159.075, 50 - 159.075, 162 + 159.075, 50 + 159.075},
        // Equal aspects take the height's branch: h = y1, w = rnd(y1 * a).
        {"equal aspects", Window(10, 20, 300, 200), 600, 400, 160 - 157.5, 120 - 105, 160 + 157.5, 120 + 105},
        {"tall photo", Window(0, 0, 100, 100), 30, 90, 50 - 52.5, 50 - 157.5, 50 + 52.5, 50 + 157.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ExpectRect(CoverPlacement(c.frame, c.w, c.h).rect(), c.left, c.top, c.right, c.bottom);
    }
}

TEST(PhotoPlacement, TheFlatPhotographIsACroppedSelectedLayerUnderTheCard) {
    Document d;
    CardAndPhoto(d, 500, 400, test::Pattern(400, 300));
    // The card pointer is taken before placement, so the check below shows that the same layer
    // object now sits at index 1.
    const Layer* card = d.selection();
    PlacePhotoInTemplate(d, Window(100, 50, 200, 200), Mone::None);
    ASSERT_EQ(d.layerCount(), 3);  // photograph, card, rubber band
    const Layer& photo = d.layer(0);
    EXPECT_EQ(&d.layer(1), card);
    EXPECT_EQ(d.selection(), &photo);
    EXPECT_EQ(d.rubberBand(), &d.layer(2));
    // These are the same bounds as the first cover case: the layer's location carries the
    // placement rect.
    test::ExpectRect(photo.location, 59.825, 45, 340.175, 255);
    EXPECT_TRUE(photo.cropped);
    EXPECT_TRUE(photo.scaled);
    EXPECT_EQ(photo.bitmap.drawMode, DrawMode::Blend);
    EXPECT_EQ(photo.bitmap.filter, StretchFilter::Linear);
    Bitmap32 expected = test::Pattern(400, 300);
    // The bitmap keeps the photograph's 400 by 300 pixels unchanged; its size on the card comes
    // from the location and the scaled flag.
    EXPECT_TRUE(photo.bitmap.samePixels(expected));
    // Placement records no undo step of its own.
    EXPECT_EQ(d.undo().undoKind, UndoKind::None);
}

TEST(PhotoPlacement, AnyFrameLayerGoesFirstAndThePhotographIsMadeOpaque) {
    Document d;
    // The placed bitmap is later required to have alpha 255 in every pixel, whatever test::Pattern
    // produced with its third argument set to false.
    CardAndPhoto(d, 300, 300, test::Pattern(30, 20, false));
    d.CreateFrameLayer(10, 10, kSelectionFrameTag);
    PlacePhotoInTemplate(d, Window(0, 0, 100, 100), Mone::None);
    for (int i = 0; i < d.layerCount(); ++i) EXPECT_FALSE(d.layer(i).isFrame());
    const Bitmap32& b = d.layer(0).bitmap;
    for (size_t i = 0; i < b.pixelCount(); ++i) ASSERT_EQ(AlphaOf(b.bits()[i]), 255);
}

TEST(PhotoPlacement, WidthRulesOfTheWarpedPhotograph) {
    struct Case {
        const char* what;
        TemplateFrame frame;
        int w, h;
        double factor;  // of the flat half width
    };
    // Without topEdge, the factor is the right edge's height over the left's. For (0,0), (400,75),
    // (400,225), (0,300) that is 150 / 300 = 0.5. With topEdge, it is the top edge's width over
    // the window's width, 200 / 400 = 0.5.
    const Case cases[] = {
        {"equal edge heights", Perspective(0, 0, 400, 300, {40, 0, 360, 0, 400, 300, 0, 300}), 400, 300, 1},
        {"left edge twice the right", Perspective(0, 0, 400, 300, {0, 0, 400, 75, 400, 225, 0, 300}), 400, 300, 0.5},
        {"right edge twice the left", Perspective(0, 0, 400, 300, {0, 75, 400, 0, 400, 300, 0, 225}), 400, 300, 2},
        {"top edge half the window", Perspective(0, 0, 400, 300, {100, 0, 300, 0, 400, 300, 0, 300}, true), 400, 300,
         0.5},
        // The top edge's share is taken in card pixels: the photograph's pixel count does not change it.
        {"large photograph", Perspective(0, 0, 400, 300, {100, 0, 300, 0, 400, 300, 0, 300}, true), 4000, 3000, 0.5},
        {"small photograph", Perspective(0, 0, 400, 300, {100, 0, 300, 0, 400, 300, 0, 300}, true), 40, 30, 0.5},
        {"top edge the whole window", Perspective(0, 0, 400, 300, {0, 50, 400, 0, 400, 300, 0, 250}, true), 4000,
         3000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PhotoPlacement flat = CoverPlacement(c.frame, c.w, c.h);
        // Corners are carried into photograph pixels before the width rule, yet the result depends
        // only on card proportions, as the large and small photograph rows show.
        const auto q = PerspectiveCorners(c.frame, c.w, c.h);
        EXPECT_DOUBLE_EQ(PerspectiveHalfWidth(c.frame, q, flat.hw), flat.hw * c.factor);
    }
}

TEST(PhotoPlacement, CornersAreCarriedIntoThePhotographsPixels) {
    const TemplateFrame f = Perspective(100, 50, 200, 100, {110, 50, 300, 60, 290, 150, 100, 140});
    // Each corner becomes its offset from the window origin times the scale, so (110, 50) maps to
    // ((110 - 100) * 5, (50 - 50) * 5) = (50, 0).
    const auto q = PerspectiveCorners(f, 1000, 500);  // 5 photograph pixels to a card pixel
    EXPECT_DOUBLE_EQ(q[0].x, 50);
    EXPECT_DOUBLE_EQ(q[0].y, 0);
    EXPECT_DOUBLE_EQ(q[1].x, 1000);
    EXPECT_DOUBLE_EQ(q[1].y, 50);
    EXPECT_DOUBLE_EQ(q[2].x, 950);
    EXPECT_DOUBLE_EQ(q[2].y, 500);
    EXPECT_DOUBLE_EQ(q[3].x, 0);
    EXPECT_DOUBLE_EQ(q[3].y, 450);
}

TEST(PhotoPlacement, TheWarpedPhotographIsClearOutsideItsQuad) {
    Document d;
    CardAndPhoto(d, 200, 200, Bitmap32(100, 100, 0xFF2040C0));
    // The window is the photograph's own size, so the quad is in the same pixels.
    PlacePhotoInTemplate(d, Perspective(50, 50, 100, 100, {70, 50, 130, 50, 150, 150, 50, 150}), Mone::None);
    const Layer& photo = d.layer(0);
    EXPECT_EQ(d.selection(), &photo);
    ASSERT_EQ(photo.bitmap.width(), 100);
    ASSERT_EQ(photo.bitmap.height(), 100);
    // At scale 1 the quad is (20,0), (80,0), (100,100), (0,100). On row 5 the left edge is at x =
    // 19 and the right edge at x = 81, so columns 5 and 94 fall outside the quad.
    EXPECT_EQ(photo.bitmap.pixel(5, 5), 0x00FFFFFFu);    // left of the slanted left edge
    EXPECT_EQ(photo.bitmap.pixel(94, 5), 0x00FFFFFFu);   // right of the slanted right edge
    EXPECT_EQ(photo.bitmap.pixel(50, 50), 0xFF2040C0u);  // inside
    EXPECT_EQ(photo.bitmap.pixel(50, 30), 0xFF2040C0u);
    // The outermost pixels fade: the bottom row is partly transparent at most.
    EXPECT_LT(AlphaOf(photo.bitmap.pixel(50, 99)), 255);
    // Equal edge heights: the flat placement stands.
    test::ExpectRect(photo.location, 100 - 52.5, 100 - 52.5, 100 + 52.5, 100 + 52.5);
    // A square window with a square photograph takes the equal-aspect branch: w = h = 100, with
    // half size 52.5 about (100, 100).
    EXPECT_TRUE(photo.cropped);
}

TEST(PhotoPlacement, ARightEdgeWithoutHeightLeavesTheWarpedLayerFlatAndUnselected) {
    Document d;
    CardAndPhoto(d, 200, 200, Bitmap32(100, 100, 0xFF2040C0));
    const Layer* card = d.selection();
    // The top-right corner (100,50) and the bottom-right corner (40,50) share y = 50, so the right
    // edge has zero height.
    const TemplateFrame f = Perspective(0, 0, 100, 100, {0, 0, 100, 50, 40, 50, 0, 100});
    // The error comes after the warp but before tinting, reordering, selection and cropping, and
    // the layer stays in the document in that state.
    EXPECT_THROW(PlacePhotoInTemplate(d, f, Mone::SepiaPhoto, "t.INI"), TemplateError);
    ASSERT_EQ(d.bitmapLayerCount(), 2);
    const Layer& photo = d.layer(d.layerCount() - 1);  // still on top of the stack
    ASSERT_TRUE(photo.isBitmap());
    EXPECT_NE(&photo, card);
    EXPECT_EQ(d.selection(), card);
    EXPECT_FALSE(photo.cropped);
    // The flat cover rect for a 100 square window at the origin: centre 50, half size 52.5.
    test::ExpectRect(photo.location, -2.5, -2.5, 102.5, 102.5);
    // Warped (partly clear), not tinted.
    Bitmap32 flat(100, 100, 0xFF2040C0);
    // The warp runs at scale 1 because the window and the photograph are both 100 pixels square.
    EXPECT_TRUE(photo.bitmap.samePixels(WarpedPhoto(flat, PerspectiveCorners(f, 100, 100))));
    int clear = 0, untouched = 0;
    for (size_t i = 0; i < photo.bitmap.pixelCount(); ++i) {
        clear += photo.bitmap.bits()[i] == 0x00FFFFFFu;
        untouched += photo.bitmap.bits()[i] == 0xFF2040C0u;
    }
    EXPECT_GT(clear, 0);
    EXPECT_GT(untouched, 0);
}

TEST(PhotoPlacement, UnusableInputAddsNoLayer) {
    Document d;
    // An empty Bitmap32 serves as the missing photograph.
    CardAndPhoto(d, 200, 200, Bitmap32());
    const Layer* card = d.selection();
    try {
        PlacePhotoInTemplate(d, Window(0, 0, 100, 100), Mone::None, "t.INI");
        // Reached only when placement returns without throwing.
        FAIL() << "no error";
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.cause(), "no photograph to place in the template");
        EXPECT_EQ(e.path(), "t.INI");
    }
    // The failure leaves only the card layer, and the card stays selected.
    EXPECT_EQ(d.bitmapLayerCount(), 1);
    EXPECT_EQ(d.selection(), card);
}

TEST(PhotoPlacement, MonochromeAndSepiaTintThePhotographKeepingItsAlpha) {
    for (Mone mone : {Mone::None, Mone::MonochromeCard, Mone::MonochromePhoto, Mone::SepiaPhoto}) {
        SCOPED_TRACE(static_cast<int>(mone));
        Document d;
        CardAndPhoto(d, 200, 200, test::Pattern(100, 100));
        // The card's bitmap is copied before placement, so any change to it would show in the
        // comparison below.
        const Bitmap32 card = d.selection()->bitmap;
        PlacePhotoInTemplate(d, Perspective(50, 50, 100, 100, {70, 50, 130, 50, 150, 150, 50, 150}), mone);
        // A second document placed with Mone::None supplies the untinted warped photograph as the
        // baseline.
        Document plain;
        CardAndPhoto(plain, 200, 200, test::Pattern(100, 100));
        PlacePhotoInTemplate(plain, Perspective(50, 50, 100, 100, {70, 50, 130, 50, 150, 150, 50, 150}), Mone::None);
        Bitmap32 expected = plain.layer(0).bitmap;
        Random random;
        // Only MonochromePhoto and SepiaPhoto change the photograph; None and MonochromeCard must
        // leave it equal to the baseline.
        if (mone == Mone::MonochromePhoto) expected = EffectResult(expected, true, "mono", {}, random);
        if (mone == Mone::SepiaPhoto) expected = EffectResult(expected, true, "sepia", {}, random);
        EXPECT_TRUE(d.layer(0).bitmap.samePixels(expected));
        EXPECT_TRUE(d.layer(1).bitmap.samePixels(card));  // the card is the card step's affair
        EXPECT_EQ(d.undo().undoKind, UndoKind::None);
    }
}
