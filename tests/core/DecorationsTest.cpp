/*
 * Checks how a picture becomes a decoration layer. PrepareDecoration readies the picture and
 * AddDecoration places it as the selected layer, blended and linearly filtered, at
 * DecorationMargin from the canvas's top-left corner. A picture with only fully transparent or
 * opaque pixels is made opaque, and then every pixel of its key colour is lifted to alpha 0. A
 * picture with soft alpha keeps its own pixels. Either way the lifting is an Effect record on the
 * new layer, so undo brings back the opaque picture and leaves the layer in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "TestUtil.h"
#include "core/composition/Decorations.h"
#include "core/document/Undo.h"
#include "core/util/Errors.h"

using namespace viramo;

// Width / 100 rounded half to even: 1500/100 = 1.5 goes up to 2, 2.5 goes down to 2, 3.5 goes up
// to 4, 0.5 goes to 0 and 12.34 goes to 12.
TEST(Decorations, MarginIsAHundredthOfTheCanvasWidthHalvesToEven) {
    const std::pair<int, int> cases[] = {{1000, 10}, {150, 2}, {250, 2}, {350, 4}, {50, 0}, {49, 0}, {1, 0}, {1234, 12}};
    for (const auto& [width, margin] : cases) EXPECT_EQ(DecorationMargin(width), margin) << width;
}

// A 150-wide canvas gives a margin of 2, so the 20 x 10 picture is expected at {2, 2, 22, 12}. The
// selection frame made first must be gone once the decoration is added.
TEST(Decorations, TheDecorationLiesInTheCornerWithItsBackgroundLifted) {
    Document d;
    d.setCanvas(Bitmap32(150, 100, 0xFF000000));
    d.CreateFrameLayer(20, 20, kSelectionFrameTag);
    Bitmap32 picture(20, 10, 0xFFFFFFFF);
    // The picture has only alpha 0 and 255, so it is not soft and the key rule applies: the key
    // pixel (1, 9) is white, so the white ground is lifted to 0x00FFFFFF and the block becomes
    // 0xFFFF0000.
    for (int y = 2; y < 8; ++y)
        for (int x = 3; x < 17; ++x) picture.setPixel(x, y, 0x00FF0000);  // on-off transparency is made opaque
    const Layer& l = AddDecoration(d, PrepareDecoration(picture));
    EXPECT_EQ(d.selection(), &l);
    EXPECT_EQ(d.bitmapLayerCount(), 1);
    for (int i = 0; i < d.layerCount(); ++i) EXPECT_FALSE(d.layer(i).isFrame());
    EXPECT_EQ(l.location, (FloatRect{2, 2, 22, 12}));
    EXPECT_TRUE(l.scaled);
    EXPECT_EQ(l.bitmap.drawMode, DrawMode::Blend);
    EXPECT_EQ(l.bitmap.filter, StretchFilter::Linear);
    EXPECT_EQ(l.bitmap.pixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(l.bitmap.pixel(5, 5), 0xFFFF0000u);
    // The lift is recorded as an effect on the layer, so undo brings back the pixels as they were
    // before lifting, not the picture from before adding.
    EXPECT_EQ(d.undo().undoKind, UndoKind::Effect);
    // Undoing brings the opaque background back; the layer stays.
    ASSERT_TRUE(Undo(d));
    EXPECT_EQ(d.bitmapLayerCount(), 1);
    EXPECT_EQ(d.layer(0).bitmap.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(d.layer(0).bitmap.pixel(5, 5), 0xFFFF0000u);
}

// Here (1, 2) is green and (0, 2) is blue, so the expected key is green. In the one-pixel-wide
// picture the bottom pixel (0, 2) gives the key.
TEST(Decorations, TheKeyColourIsThePixelAtOneFromTheBottomLeft) {
    Bitmap32 picture(4, 3, 0xFFFFFFFF);
    picture.setPixel(1, 2, 0xFF00FF00);
    picture.setPixel(0, 2, 0xFF0000FF);
    EXPECT_EQ(DecorationKeyColour(picture), 0xFF00FF00u);
    Bitmap32 narrow(1, 3, 0xFFFFFFFF);
    narrow.setPixel(0, 2, 0xFF0000FF);
    EXPECT_EQ(DecorationKeyColour(narrow), 0xFF0000FFu);

    Document d;
    // A 1000-wide canvas gives a margin of 10, so the 4 x 3 picture is expected at {10, 10, 14,
    // 13}, even though the canvas is only 10 high.
    d.setCanvas(Bitmap32(1000, 10, 0xFF000000));
    picture.setPixel(3, 0, 0xFF00FF00);
    const Layer& l = AddDecoration(d, PrepareDecoration(picture));
    EXPECT_EQ(l.location, (FloatRect{10, 10, 14, 13}));
    EXPECT_EQ(l.bitmap.pixel(3, 0), 0x0000FF00u);  // every pixel of the key colour is lifted
    EXPECT_EQ(l.bitmap.pixel(0, 2), 0xFF0000FFu);
    EXPECT_EQ(l.bitmap.pixel(0, 0), 0xFFFFFFFFu);
    // An empty picture has no pixel to read a key from and must throw PictureError.
    EXPECT_THROW(PrepareDecoration(Bitmap32()), PictureError);
}

// Only an exact match is lifted. Each neighbour one step away in a single channel must keep alpha
// 255 and its colour.
TEST(Decorations, PixelsOneStepFromTheKeyColourStayOpaque) {
    const Color32 key = MakeColor32(200, 100, 50);
    struct Case {
        Color32 colour;
        std::uint8_t alpha;
    };
    const Case cases[] = {
        {key, 0},
        {MakeColor32(201, 100, 50), 255},
        {MakeColor32(199, 100, 50), 255},
        {MakeColor32(200, 101, 50), 255},
        {MakeColor32(200, 99, 50), 255},
        {MakeColor32(200, 100, 51), 255},
        {MakeColor32(200, 100, 49), 255},
    };
    // The picture is 7 x 2 and filled with the key, so the key pixel (1, 1) in the second row is
    // the key whatever row 0 holds.
    Bitmap32 picture(static_cast<int>(std::size(cases)), 2, key);
    for (size_t i = 0; i < std::size(cases); ++i) picture.setPixel(static_cast<int>(i), 0, cases[i].colour);
    Document d;
    d.setCanvas(Bitmap32(300, 200, 0xFF000000));
    const Layer& l = AddDecoration(d, PrepareDecoration(picture));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(AlphaOf(l.bitmap.pixel(static_cast<int>(i), 0)), cases[i].alpha) << i;
        // Lifting changes alpha only: the red, green and blue of each pixel stay as they were.
        EXPECT_EQ(l.bitmap.pixel(static_cast<int>(i), 0) & 0x00FFFFFFu, cases[i].colour & 0x00FFFFFFu) << i;
    }
}

// HasSoftAlpha is expected to be true for this rim of alpha 0x80, and false for pictures that are
// all alpha 0 or all alpha 255. A soft picture is kept pixel for pixel. A 100-wide canvas gives a
// margin of 1, so it lies at {1, 1, 13, 13}.
TEST(Decorations, APictureWithSoftAlphaIsShownWithItsOwnAlpha) {
    // A soft-edged disc: opaque red inside, its rim partly transparent, the
    // corners fully transparent with colours the drawing never shows.
    Bitmap32 picture(12, 12, 0x0000FF00);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // Distance from the centre (5.5, 5.5): under 4 is the opaque disc, from 4 to under 5
            // is the half-transparent rim, and the rest keeps the transparent green.
            const double d = std::hypot(x - 5.5, y - 5.5);
            if (d < 4) picture.setPixel(x, y, 0xFFC01010);
            else if (d < 5) picture.setPixel(x, y, 0x80C01010);
        }
    picture.setPixel(1, 11, 0xFFC01010);  // where the key would be read: no key rule applies
    EXPECT_TRUE(HasSoftAlpha(picture));
    EXPECT_FALSE(HasSoftAlpha(Bitmap32(3, 3, 0x00FFFFFF)));
    EXPECT_FALSE(HasSoftAlpha(Bitmap32(3, 3, 0xFF123456)));

    Document d;
    d.setCanvas(Bitmap32(100, 100, 0xFFFFFFFF));
    const Layer& l = AddDecoration(d, PrepareDecoration(picture));
    EXPECT_TRUE(l.bitmap.samePixels(picture));
    EXPECT_EQ(l.bitmap.drawMode, DrawMode::Blend);
    EXPECT_EQ(l.bitmap.filter, StretchFilter::Linear);
    EXPECT_EQ(l.location, (FloatRect{1, 1, 13, 13}));
    // Undo brings back the picture made opaque, as for a keyed one.
    ASSERT_TRUE(Undo(d));
    // Made opaque, the corner's transparent green shows as 0xFF00FF00.
    EXPECT_EQ(d.layer(0).bitmap.pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(d.layer(0).bitmap.pixel(5, 5), 0xFFC01010u);
}

// The check runs at three scales over a black card and over a white one.
TEST(Decorations, AScaledSoftDecorationTakesNoColourFromItsTransparentPixels) {
    // Red with a soft rim on fully transparent green: stretched by the linear
    // filter, no pixel of the rim may turn towards green, at any scale, over
    // a black card and a white one.
    Bitmap32 picture(40, 40, 0x0000FF00);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const double d = std::hypot(x - 19.5, y - 19.5);
            // Alpha falls linearly from 1 at radius 13 to 0 at radius 16. At d = 14.5, a = 0.5,
            // which gives alpha 128.
            const double a = std::clamp((16 - d) / 3, 0.0, 1.0);
            if (a > 0)
                picture.setPixel(x, y, MakeColor32(220, 20, 30, static_cast<std::uint32_t>(std::lround(a * 255))));
        }
    for (float scale : {0.37f, 1.6f, 3.3f})
        for (Color32 card : {0xFF000000u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(std::to_string(scale) + (card == 0xFF000000u ? " black" : " white"));
            Document d;
            d.setCanvas(Bitmap32(200, 200, card));
            const Layer& l = AddDecoration(d, PrepareDecoration(picture));
            // A fractional offset and non-unit scales make the linear filter mix rim pixels with
            // their transparent green neighbours.
            d.SetLayerLocation(l, FloatRect{3.25f, 5.5f, 3.25f + 40 * scale, 5.5f + 40 * scale});
            // Deselecting hides the rubber band, so only the card and the decoration reach the
            // flattened picture.
            d.SetSelection(nullptr);
            const Bitmap32 flat = d.Flatten();
            for (size_t i = 0; i < flat.pixelCount(); ++i) {
                const Color32 c = flat.bits()[i];
                // Red over the card: green never exceeds the card's own share.
                const int g = GreenOf(c), r = RedOf(c);
                // The red has green 20 against red 220 (about 1/11). Over black, green stays near
                // r / 8 with 2 allowed for rounding. Over white, green is 255(1 - a) + 20a and
                // blue is 255(1 - a) + 30a, so green can exceed blue only if the transparent green
                // leaked in.
                if (card == 0xFF000000u) EXPECT_LE(g, r / 8 + 2) << i;
                else EXPECT_LE(g, BlueOf(c) + 2) << i;
            }
        }
}
