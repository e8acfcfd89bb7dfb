/*
 * Pins the arithmetic of the filters and effects and the way their results reach a document. Some
 * tests call a kernel such as Marble, Ripple or SharpenBitmap directly and rebuild the expected
 * pixels by formula; others go by name through EffectResult, which returns a new bitmap, and
 * CommitEffectResult or a PreviewSession, which puts that bitmap into the Document and takes the
 * undo record. A PreviewSession keeps the untouched picture as original(): callers compute each
 * Show and the Commit from it, Restore puts it back, and Commit leaves one undo record of it. Undo
 * and Redo then check that a single step gives back pixels, placement and master alpha together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "EditFixture.h"
#include "TestUtil.h"
#include "core/commands/EffectCommands.h"
#include "core/commands/PreviewSession.h"
#include "core/document/Undo.h"
#include "core/fx/Catalogue.h"
#include "core/fx/Effects.h"
#include "core/fx/Filters.h"
#include "core/util/Numbers.h"

using namespace viramo;

namespace {
// Shorthand so that expected colours read as three channel values.
Color32 Rgb(int r, int g, int b) { return MakeColor32(r, g, b); }
}  // namespace

// A single white pixel on black isolates the kernel: the centre shows the doubled own weight, its
// four neighbours the subtracted one, and both ends are clamped to 0..255.
TEST(Filters, SharpeningArithmetic) {
    Bitmap32 src(5, 5, 0xFF000000);
    src.setPixel(2, 2, 0xFFFFFFFF);
    Bitmap32 dst;
    SharpenBitmap(src, dst, 2.f);
    EXPECT_EQ(dst.pixel(2, 2), 0xFFFFFFFFu);  // 510 - 51, clamped
    EXPECT_EQ(dst.pixel(1, 2), 0xFF000000u);  // 0 - 51, clamped
    EXPECT_EQ(dst.pixel(2, 1), 0xFF000000u);
    // A flat picture must come out unchanged at any strength, so the weights cancel on even areas.
    Bitmap32 flat(7, 6, 0xFF7F3A10), out;
    SharpenBitmap(flat, out, 5.f);
    EXPECT_TRUE(out.samePixels(flat));
    // The outermost rows and columns never change.
    Bitmap32 p = test::Pattern(9, 8), q;
    SharpenBitmap(p, q, 4.f);
    for (int x = 0; x < 9; ++x) EXPECT_EQ(q.pixel(x, 0), p.pixel(x, 0));
    for (int y = 0; y < 8; ++y) EXPECT_EQ(q.pixel(8, y), p.pixel(8, y));
    EXPECT_FALSE(q.samePixels(p));
    // Both refusals pin the exact message: a width of 2 is under the 3 x 3 minimum, and 6 is
    // outside the open range, so the bound itself is refused; FAIL() is reached only when nothing
    // throws.
    try {
        SharpenBitmap(Bitmap32(2, 5), q, 2.f);
        FAIL();
    } catch (const FilterError& e) {
        EXPECT_STREQ(e.what(), "Bitmap must be at least 3x3");
    }
    try {
        SharpenBitmap(p, q, 6.f);
        FAIL();
    } catch (const FilterError& e) {
        EXPECT_STREQ(e.what(), "Alpha must be >1 and <6");
    }
}

// Each expectation is the result of one call on the previous output, so a change in any of these
// tables shows as a changed channel.
TEST(Filters, ColorizeBrightenContrastAndBalance) {
    Bitmap32 b(1, 1, 0xFFFFFFFF);
    Colorize(b, 7847880);
    EXPECT_EQ(b.pixel(0, 0), Rgb(200, 191, 119));
    Brighten(b, 150);
    EXPECT_EQ(b.pixel(0, 0), Rgb(255, 255, 189));
    Bitmap32 grey(1, 1, 0x40808080);
    Colorize(grey, 0x0000FF);
    EXPECT_EQ(grey.pixel(0, 0), 0x40800000u);  // alpha kept
    Bitmap32 v(3, 1);
    v.setPixel(0, 0, Rgb(100, 100, 100));
    v.setPixel(1, 0, Rgb(27, 227, 127));
    v.setPixel(2, 0, 0x11000000);
    Brighten(v, 70);
    EXPECT_EQ(RedOf(v.pixel(0, 0)), 127);
    Bitmap32 c(1, 1, Rgb(27, 227, 127));
    // 127 is the point contrast turns around: it stays put at +100 while 27 and 227 are pushed to
    // the ends, and at -255 every channel collapses onto it.
    StretchContrast(c, 100);
    EXPECT_EQ(c.pixel(0, 0), Rgb(0, 255, 127));
    Bitmap32 less(1, 1, Rgb(0, 255, 127));
    StretchContrast(less, -255);
    EXPECT_EQ(less.pixel(0, 0), Rgb(127, 127, 127));
    Bitmap32 fast(2, 1);
    fast.setPixel(0, 0, Rgb(220, 10, 10));
    fast.setPixel(1, 0, Rgb(180, 10, 10));
    // With the last argument false, red is shifted by the amount and clamped: 220 + 50 gives 255,
    // and 180 + 50 gives 230.
    ColourBalance(fast, 50, 0, 0, false);
    EXPECT_EQ(fast.pixel(0, 0), Rgb(255, 10, 10));
    EXPECT_EQ(fast.pixel(1, 0), Rgb(230, 10, 10));
    Bitmap32 quality(1, 1, Rgb(200, 200, 200));
    ColourBalance(quality, -50, 0, 0, true);
    EXPECT_EQ(quality.pixel(0, 0), Rgb(122, 200, 200));
}

// The combined dialog must equal composing the two lookup tables in the chosen order, checked over
// a grid of both signs and both extremes.
TEST(Filters, TheBrightnessContrastDialogIsItsTwoTablesInTurn) {
    const Bitmap32 copy = test::Pattern(67, 41, false);
    for (int brightness : {-200, -70, 0, 70, 200})
        for (int contrast : {-200, -90, 0, 90, 200})
            for (bool brightnessFirst : {true, false}) {
                std::uint8_t b[256], c[256], both[256];
                BrightenTable(brightness, b);
                ContrastTable(contrast, c);
                // brightnessFirst true means the brightness table is read first and its output
                // indexes the contrast table.
                for (int v = 0; v < 256; ++v) both[v] = brightnessFirst ? c[b[v]] : b[c[v]];
                Bitmap32 expected(copy.width(), copy.height());
                MapPixels(copy, expected, both, both, both, AlphaRule::Kept());
                // The target starts at 1 x 1, so the call must size it to the source, while its
                // master alpha of 77 must survive.
                Bitmap32 target(1, 1);
                target.masterAlpha = 77;
                ApplyBrightnessContrast(copy, target, brightness, contrast, brightnessFirst);
                ASSERT_TRUE(target.samePixels(expected)) << brightness << " " << contrast << " " << brightnessFirst;
                EXPECT_EQ(target.masterAlpha, 77);
            }
}

// Several shapes, including very short and very narrow ones, so displacements run past every edge
// and must be clamped there.
TEST(Effects, DisplacementsReadTheClampedSourcePixel) {
    for (const auto& [w, h] : {std::pair{97, 61}, std::pair{300, 40}, std::pair{7, 200}, std::pair{200, 150}}) {
        const Bitmap32 src = test::Pattern(w, h, false);
        Bitmap32 dst(w, h);
        for (double scale : {1.0, 10.0, 50.0})
            for (int turbulence : {1, 30, 210}) {
                Marble(src, dst, scale, turbulence, AlphaRule::Kept());
                // Guards the division below against a period of zero.
                const double period = std::max(1, turbulence);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        // Example: scale 10, turbulence 30, x = 0 gives cos 0 = 1, so dy = 10 and
                        // the pixel is read ten rows lower, clamped to the last row; the colour
                        // comes from the moved pixel, the alpha from the pixel's own place.
                        const int dx = RndI(scale * std::sin(2 * std::numbers::pi * y / period));
                        const int dy = RndI(scale * std::cos(2 * std::numbers::pi * x / period));
                        const Color32 moved = src.pixel(std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1));
                        ASSERT_EQ(dst.pixel(x, y), (moved & 0x00FFFFFFu) | (src.pixel(x, y) & 0xFF000000u))
                            << w << "x" << h << " scale " << scale << " turbulence " << turbulence << " at " << x << "," << y;
                    }
            }
        for (int amount : {1, 5, 13, 90}) {
            Ripple(src, dst, amount, AlphaRule::Opaque());
            // The shift is capped at half the height: with h = 40 and amount 90, a = 20, and
            // column 25 is moved down by 25 % 21 = 4 rows.
            const int a = std::min(amount, h / 2);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const Color32 moved = src.pixel(x, std::clamp(y - x % (a + 1), 0, h - 1));
                    ASSERT_EQ(dst.pixel(x, y), moved | 0xFF000000u) << w << "x" << h << " blinds " << amount << " at " << x << "," << y;
                }
        }
    }
}

TEST(Effects, MosaicBlockSizesFollowTheWidth) {
    Random r(1);
    struct Case {
        int width;
        bool changes;
    } cases[] = {{50, false}, {51, false}, {149, false}, {150, true}, {250, true}};
    for (const auto& c : cases) {
        Document d;
        d.setCanvas(test::Pattern(c.width, 6));
        const Bitmap32 before = d.canvas();
        // Goes through the registry with default arguments, so the block size is chosen from the
        // width: under 150 nothing changes, at 150 and above blocks are 2 pixels.
        CommitEffectResult(d, EffectResult(d.target(), d.bitmapSelected(), "mosa", {}, r));
        EXPECT_EQ(!d.canvas().samePixels(before), c.changes) << c.width;
        // Pixel (1, 1) lies in the block started at (0, 0), while (2, 0) starts the next block; on
        // the canvas the result is opaque.
        if (c.changes) {  // blocks of 2
            EXPECT_EQ(d.canvas().pixel(1, 1), before.pixel(0, 0) | 0xFF000000u);
            EXPECT_EQ(d.canvas().pixel(2, 0), before.pixel(2, 0) | 0xFF000000u);
        }
    }
}

TEST(Effects, MosaicBlocksLargerThanThePictureAreOneBlock) {
    const Bitmap32 src = test::Pattern(7, 5);
    // Block sizes equal to the width, far beyond it and at the largest int must all give one block
    // coloured from the top-left pixel, so the block arithmetic has to hold up at the limit.
    for (const int size : {7, 1000, 2147483647}) {
        Bitmap32 dst(7, 5);
        Mosaic(src, dst, size, AlphaRule::Kept());
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) ASSERT_EQ(dst.pixel(x, y) & 0xFFFFFFu, src.pixel(0, 0) & 0xFFFFFFu) << size;
    }
}

TEST(Effects, PixelRulesOfTheSimpleEffects) {
    // Blinds never move pixels by more than half the height.
    Bitmap32 wide(700, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 700; ++x) wide.setPixel(x, y, MakeColor32(y * 40, 0, 0));
    Ripple(wide, 100);
    // Height 6 caps the shift at 3, so column x moves down by x % 4: at x = 6 row 5 reads row 3,
    // red 120.
    for (int x = 0; x < 700; ++x) EXPECT_EQ(RedOf(wide.pixel(x, 5)), 40 * (5 - x % 4)) << x;
    // Posterize: amount x rnd(v / amount), clamped.
    Bitmap32 p(3, 1), out;
    p.setPixel(0, 0, Rgb(100, 255, 31));
    // 100 / 64 rounds to 2, giving 128; 255 / 64 rounds to 4, giving 256, clamped to 255; 31 / 64
    // rounds to 0.
    Posterize(p, out, 64);
    EXPECT_EQ(out.pixel(0, 0), Rgb(128, 255, 0));
    Posterize(p, out, 1);
    EXPECT_TRUE(out.samePixels(p));
    // Invert twice, split blur of 0, emboss of a flat picture.
    Bitmap32 a = test::Pattern(11, 7, false), b = a;
    Invert(b);
    EXPECT_NE(b.pixel(3, 3), a.pixel(3, 3));
    Invert(b);
    EXPECT_TRUE(b.samePixels(a));
    SplitBlur(b, 0);
    EXPECT_TRUE(b.samePixels(a));
    Bitmap32 flat(6, 6, Rgb(200, 100, 0));
    Emboss(flat);
    EXPECT_EQ(flat.pixel(2, 2), Rgb(127, 127, 127));
    Bitmap32 blur(9, 9, Rgb(0, 0, 0));
    blur.setPixel(4, 4, Rgb(200, 200, 200));
    // The 200 spreads to four diagonal spots two pixels away, a quarter each, and leaves the
    // centre black.
    SplitBlur(blur, 2);
    EXPECT_EQ(blur.pixel(2, 2), Rgb(50, 50, 50));  // one of its four diagonal spots
    EXPECT_EQ(blur.pixel(4, 4), Rgb(0, 0, 0));
    // 76 is 255 times the usual red luminance weight of 0.299.
    Bitmap32 g(1, 1, Rgb(255, 0, 0));
    GrayScale(g);
    EXPECT_EQ(g.pixel(0, 0), Rgb(76, 76, 76));
}

TEST(Effects, VignetteDarkensTheEdgesOnly) {
    const EffectDef& vignette = EffectNamed("vignette");
    Random r(1);
    // Odd sizes give an exact middle pixel at (50, 30) and mirror pairs x and 100 - x across it.
    const Bitmap32 grey(101, 61, Rgb(200, 200, 200));
    const Bitmap32 out = ApplyEffect(grey, false, vignette, {}, r);
    EXPECT_EQ(out.pixel(50, 30), Rgb(200, 200, 200));  // the middle as it was
    EXPECT_NEAR(RedOf(out.pixel(0, 0)), 80, 2);        // the corners at 40 % by default
    for (int x = 51; x <= 100; ++x) {
        EXPECT_LE(RedOf(out.pixel(x, 30)), RedOf(out.pixel(x - 1, 30))) << x;  // darker toward the edge
        EXPECT_EQ(out.pixel(x, 30), out.pixel(100 - x, 30)) << x;              // the same on both sides
    }
    EXPECT_LT(RedOf(out.pixel(90, 30)), 200);
    // Strength 0 changes nothing; a larger size keeps more of the middle.
    EXPECT_TRUE(ApplyEffect(grey, false, vignette, {{"strength", 0}}, r).samePixels(grey));
    // With size 80 the darkening starts beyond column 90.
    EXPECT_EQ(ApplyEffect(grey, false, vignette, {{"size", 80}}, r).pixel(90, 30), Rgb(200, 200, 200));
}

// The layer's 20 x 20 bitmap is shown over 40 canvas units, so every bitmap pixel added by the
// margins widens its placement by two canvas pixels.
TEST(Effects, ShadowGrowsTheLayerAndUndoTakesItBack) {
    const EffectDef& shadow = EffectNamed("shadow");
    Document d;
    d.setCanvas(Bitmap32(200, 100, 0xFFFFFFFF));
    const Layer& l = d.AddPhotograph(Bitmap32(1, 1), 0, 0);
    // A red square in a transparent picture, shown at twice its size.
    Bitmap32 square(20, 20, 0);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x) square.setPixel(x, y, Rgb(255, 0, 0));
    test::SetPixels(d, l, square);
    test::Edit(d, [&](DocumentEdit& e) { e.SetPlacement(l, FloatRect{10, 10, 50, 50}); });
    const EffectArgs args{{"offset", 4}, {"softness", 6}, {"density", 100}};
    // Offset 4 and softness 6 on a width of 20 give margins of 2 on the left and 10 on the right,
    // so the bitmap grows to 2 + 20 + 10 = 32.
    const EffectMargins m = MarginsOf(shadow, args, 20);
    EXPECT_EQ(m.left, 2);
    EXPECT_EQ(m.right, 10);
    Random r(1);
    const FloatRect grown = GrownPlacement(l.location, 20, 20, m);
    CommitEffectResult(d, EffectResult(l.bitmap, true, "shadow", args, r), "Тень", grown);
    ASSERT_EQ(l.bitmap.width(), 32);
    ASSERT_EQ(l.bitmap.height(), 32);
    // 10 - 2 x 2 = 6 on the left, 50 + 10 x 2 = 70 on the right.
    EXPECT_EQ(l.location.left, 6.f);
    EXPECT_EQ(l.location.right, 70.f);                  // two canvas pixels a bitmap pixel, as before
    // The square, first at 5..14, now lies at 7..16 and its shadow 4 further; (18, 18) falls in
    // the shadow only.
    EXPECT_EQ(l.bitmap.pixel(12, 12), Rgb(255, 0, 0));  // the square as it was
    EXPECT_EQ(AlphaOf(l.bitmap.pixel(0, 0)), 0);        // nothing above and left of it
    const int under = AlphaOf(l.bitmap.pixel(18, 18));  // in the shadow, past the square
    EXPECT_GT(under, 150);
    EXPECT_EQ(RedOf(l.bitmap.pixel(18, 18)) | GreenOf(l.bitmap.pixel(18, 18)), 0);  // black
    EXPECT_LT(AlphaOf(l.bitmap.pixel(21, 21)), under);                              // soft toward its edge
    // Density 0 leaves the picture alone inside its margins.
    const Bitmap32 none = EffectResult(square, true, "shadow", {{"offset", 4}, {"density", 0}}, r);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(none.pixel(x, y), square.pixel(x, y));
    // One step back gives the picture and its place back.
    Undo(d);
    // A single undo step restores both the smaller bitmap and the old placement.
    EXPECT_TRUE(l.bitmap.samePixels(square));
    EXPECT_EQ(l.location.right, 50.f);
}

// Effects and catalogue entries must carry each pixel's alpha through unchanged, checked on a
// pattern whose alpha varies.
TEST(Effects, EveryEffectAndFilterKeepsALayersAlphaMask) {
    const Bitmap32 picture = test::Pattern(160, 90, false);
    for (const EffectDef& e : EffectRegistry()) {
        const std::string name = e.name;
        if (e.margins) continue;  // a shadow casts its own alpha
        Document d;
        d.setCanvas(Bitmap32(200, 100, 0xFF000000));
        const Layer& l = d.AddPhotograph(Bitmap32(1, 1), 0, 0);
        test::SetPixels(d, l, picture);
        Random r(7);
        EffectArgs s;
        // These effects get a non-zero amount so that they actually change pixels.
        if (name == "spray") s.set("amount", 5);
        if (name == "wave") s.set("amount", 9);
        if (name == "post") s.set("amount", 40);
        PreviewSession session(d, UndoKind::Effect);
        session.Commit(EffectResult(session.original(), true, name, s, r));
        for (size_t i = 0; i < picture.pixelCount(); ++i)
            ASSERT_EQ(AlphaOf(l.bitmap.bits()[i]), AlphaOf(picture.bits()[i])) << name;
        // The session's original must not be touched by computing from it.
        EXPECT_TRUE(session.original().samePixels(picture)) << name;
    }
    for (int i = 0; i < 9; ++i) {
        Document d;
        d.setCanvas(Bitmap32(200, 100, 0xFF000000));
        const Layer& l = d.AddPhotograph(Bitmap32(1, 1), 0, 0);
        test::SetPixels(d, l, picture);
        Random r(3);
        // As "Каталог эффектов" applies its chosen entry.
        Bitmap32 result = d.target();
        // Entry i is applied to a copy of the target and then committed, as the catalogue does.
        ApplyCatalogueOperation(result, i, false, r);
        CommitEffectResult(d, std::move(result));
        for (size_t k = 0; k < picture.pixelCount(); ++k)
            ASSERT_EQ(AlphaOf(l.bitmap.bits()[k]), AlphaOf(picture.bits()[k])) << CatalogueEntries()[i].title;
    }
    // On the canvas every effect leaves the pixels opaque.
    Document c;
    c.setCanvas(picture);
    Random r(1);
    CommitEffectResult(c, EffectResult(c.target(), c.bitmapSelected(), "emboss", {}, r));
    for (size_t i = 0; i < picture.pixelCount(); ++i) ASSERT_EQ(AlphaOf(c.canvas().bits()[i]), 255);
}

TEST(Effects, SharpenAndDefocusThroughTheFrame) {
    Document d;
    d.setCanvas(Bitmap32(2, 5, 0xFF101010));
    Random r(1);
    // Sharpen refuses a 2-pixel width; the exception leaves the canvas as it was.
    EXPECT_THROW(CommitEffectResult(d, EffectResult(d.target(), d.bitmapSelected(), "sharpen", {}, r)), FilterError);
    EXPECT_EQ(d.canvas().width(), 2);
    // "Быстрое размытие" is one split blur of 2; "Размытие" at 1 two split blurs of 3.
    const Bitmap32 pic = test::Pattern(30, 20);
    Document a;
    a.setCanvas(pic);
    // Amount 2 with defocus 1 equals one split blur of 2; the default arguments equal two split
    // blurs of 3.
    CommitEffectResult(a, EffectResult(a.target(), a.bitmapSelected(), "blur", {{"amount", 2}, {"defocus", 1}}, r));
    Bitmap32 expect = pic;
    SplitBlur(expect, 2);
    EXPECT_TRUE(a.canvas().samePixels(expect));
    Document b;
    b.setCanvas(pic);
    CommitEffectResult(b, EffectResult(b.target(), b.bitmapSelected(), "blur", {}, r));
    expect = pic;
    SplitBlur(expect, 3);
    SplitBlur(expect, 3);
    EXPECT_TRUE(b.canvas().samePixels(expect));
}

TEST(PreviewProtocol, CancelOkAndRepeatedPreviews) {
    const Bitmap32 pic = test::Pattern(64, 48, false);
    Document d;
    d.setCanvas(Bitmap32(100, 100));
    const Layer& l = d.AddPhotograph(Bitmap32(1, 1), 0, 0);
    test::SetPixels(d, l, pic);
    Random r(11);
    EffectArgs s;
    {  // preview, then Cancel: bit for bit as before, no undo
        PreviewSession session(d, UndoKind::Effect);
        // Each Show is computed from session.original(), never from the previous preview.
        session.Show(EffectResult(session.original(), true, "post", s, r));
        s.set("amount", 80);
        session.Show(EffectResult(session.original(), true, "post", s, r));
        Bitmap32 expected = pic, tmp;
        Posterize(pic, tmp, 80);
        for (size_t i = 0; i < pic.pixelCount(); ++i)  // the second preview started from the untouched picture
            ASSERT_EQ(l.bitmap.bits()[i] & 0xFFFFFF, tmp.bits()[i] & 0xFFFFFF);
        session.Restore();
    }
    EXPECT_TRUE(l.bitmap.samePixels(pic));
    EXPECT_EQ(d.undo().undoKind, UndoKind::None);
    Bitmap32 lastPreview;
    {  // preview, then OK: one "effect" record of the untouched picture; spray chooses anew
        PreviewSession session(d, UndoKind::Effect);
        s = EffectArgs{{"amount", 6}};
        session.Show(EffectResult(session.original(), true, "spray", s, r));
        lastPreview = l.bitmap;
        // Commit computes spray again with the advanced random state, so the committed picture
        // differs from the last preview; the undo record still holds the picture from before the
        // session.
        session.Commit(EffectResult(session.original(), true, "spray", s, r));
    }
    EXPECT_EQ(d.undo().undoKind, UndoKind::Effect);
    EXPECT_TRUE(d.undo().undoImage.samePixels(pic));
    EXPECT_FALSE(l.bitmap.samePixels(lastPreview));
    ASSERT_TRUE(Undo(d));
    EXPECT_TRUE(l.bitmap.samePixels(pic));
}

TEST(PreviewProtocol, OkAfterPreviewsRecordsTheUntouchedPictureAndPlacement) {
    const Bitmap32 pic = test::Pattern(40, 30);
    Document d;
    d.setCanvas(Bitmap32(100, 100, 0xFF102030));
    const Layer& l = d.AddPhotograph(pic, 50, 50);
    const FloatRect at = l.location;
    {  // a layer: turned in the preview and on OK, both with a new placement
        // A Geom session may change the bitmap's size and the placement; Undo restores both.
        PreviewSession session(d, UndoKind::Geom);
        session.Show(Bitmap32(30, 40, 0xFFFF0000), FloatRect{0, 0, 30, 40});
        session.Commit(Bitmap32(30, 40, 0xFF00FF00), FloatRect{1, 2, 31, 42});
    }
    EXPECT_EQ(l.location, (FloatRect{1, 2, 31, 42}));
    EXPECT_EQ(l.bitmap.pixel(0, 0), 0xFF00FF00u);
    ASSERT_TRUE(Undo(d));
    EXPECT_TRUE(l.bitmap.samePixels(pic));
    EXPECT_EQ(l.location, at);
    {  // a preview that moved the layer, then OK without a placement: the layer stays where it was
        PreviewSession session(d, UndoKind::Effect);
        session.Show(Bitmap32(40, 30, 0xFFFF0000), FloatRect{5, 5, 45, 35});
        session.Commit(Bitmap32(40, 30, 0xFF0000FF));
    }
    // Without a placement, Commit puts back the placement from before the session, even though a
    // preview moved it.
    EXPECT_EQ(l.location, at);
    d.SetSelection(nullptr);
    const Bitmap32 canvas = d.canvas();
    {  // the canvas
        PreviewSession session(d, UndoKind::Effect);
        session.Show(Bitmap32(100, 100, 0xFFFFFFFF));
        session.Commit(Bitmap32(100, 100, 0xFF000000));
    }
    EXPECT_EQ(d.canvas().pixel(3, 3), 0xFF000000u);
    ASSERT_TRUE(Undo(d));
    EXPECT_TRUE(d.canvas().samePixels(canvas));
}

TEST(PreviewProtocol, TheMenusEffectCommandRecordsTheUntouchedTarget) {
    const Bitmap32 pic = test::Pattern(40, 30, false);
    Document d;
    d.setCanvas(Bitmap32(100, 100, 0xFF102030));
    const Layer& l = d.AddPhotograph(pic, 50, 50);
    Bitmap32 shown = pic;
    // The master alpha belongs to the layer, so the effect, its undo and its redo all keep 120.
    shown.masterAlpha = 120;
    test::SetPixels(d, l, std::move(shown));
    const FloatRect at = l.location;
    Random r(5);
    // Invert draws nothing from r, so computing it twice gives the same picture.
    Bitmap32 expected = EffectResult(d.target(), true, "invert", {}, r);
    CommitEffectResult(d, EffectResult(d.target(), true, "invert", {}, r));
    EXPECT_TRUE(l.bitmap.samePixels(expected));
    EXPECT_EQ(l.bitmap.masterAlpha, 120);
    EXPECT_EQ(d.undo().undoKind, UndoKind::Effect);
    ASSERT_TRUE(Undo(d));
    EXPECT_TRUE(l.bitmap.samePixels(pic));
    EXPECT_EQ(l.bitmap.masterAlpha, 120);
    EXPECT_EQ(l.location, at);
    ASSERT_TRUE(Redo(d));
    EXPECT_TRUE(l.bitmap.samePixels(expected));
    d.SetSelection(nullptr);
    const Bitmap32 canvas = d.canvas();
    // A canvas effect and its undo leave the layer's pixels as the redo left them.
    CommitEffectResult(d, EffectResult(d.target(), false, "mono", {}, r));
    EXPECT_FALSE(d.canvas().samePixels(canvas));
    ASSERT_TRUE(Undo(d));
    EXPECT_TRUE(d.canvas().samePixels(canvas));
    EXPECT_TRUE(l.bitmap.samePixels(expected));
}

TEST(EffectCatalogue, NinePreviewsAndAStrongerWaveWhenApplied) {
    Random r(5);
    const auto previews = CataloguePreviews(test::Pattern(400, 200), r);
    ASSERT_EQ(previews.size(), 9u);
    // A 400 x 200 picture gives previews of a quarter its size.
    EXPECT_EQ(previews[0].width(), 100);
    EXPECT_EQ(previews[0].height(), 50);
    EXPECT_STREQ(CatalogueEntries()[8].title, "Волна");
    Bitmap32 weak = test::Pattern(200, 100), strong = weak;
    // The same wave entry is weaker with the flag true than when applied with it false.
    ApplyCatalogueOperation(weak, 8, true, r);
    ApplyCatalogueOperation(strong, 8, false, r);
    EXPECT_FALSE(weak.samePixels(strong));
}

// Pictures of 1 x 1 and 2 x 2 must pass through every effect without changing size; only sharpen
// refuses them, as it needs 3 x 3.
TEST(Effects, TinyPicturesEndQuietly) {
    for (int size : {1, 2}) {
        for (const auto& name : EffectNames(EffectGroup::Effect)) {
            Document d;
            d.setCanvas(Bitmap32(size, size, 0xFF808080));
            Random r(2);
            EffectArgs s;
            // These three effects get an amount of 50 so that they have something to do.
            if (name == "spray" || name == "wave" || name == "post") s.set("amount", 50);
            CommitEffectResult(d, EffectResult(d.target(), d.bitmapSelected(), name, s, r));
            EXPECT_EQ(d.canvas().width(), size) << name;
        }
        Document d;
        d.setCanvas(Bitmap32(size, size, 0xFF808080));
        Random r(3);
        EXPECT_THROW(CommitEffectResult(d, EffectResult(d.target(), d.bitmapSelected(), "sharpen", {}, r)),
                     FilterError);
        CommitEffectResult(d, EffectResult(d.target(), d.bitmapSelected(), "blur", {}, r));
        CommitEffectResult(d, EffectResult(d.target(), d.bitmapSelected(), "mono", {}, r));
        Bitmap32 result = d.target();
        ApplyCatalogueOperation(result, 8, false, r);
        CommitEffectResult(d, std::move(result));
        // The catalogue still builds all nine previews from a picture this small.
        EXPECT_EQ(CataloguePreviews(d.canvas(), r).size(), 9u);
    }
}
