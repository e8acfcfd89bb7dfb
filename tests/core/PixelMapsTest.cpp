/*
 * Checks the pixel-mapping routines against scalar reference formulas written out here, over a
 * test picture that holds every byte value in each colour channel. Each test runs a routine into a
 * destination bitmap of the same size. It then compares every pixel with Expected, which joins the
 * source alpha, under an AlphaRule, with the reference channel values. The three alpha rules,
 * Kept, Opaque and the zero rule, are crossed with each tested factor, so alpha handling and
 * colour arithmetic are checked together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/fx/Effects.h"
#include "core/fx/PixelMaps.h"

using namespace viramo;

namespace {

// Every byte value in every channel, alpha varied, over more pixels than one
// stretch of the vector kernels holds.
Bitmap32 AllValues() {
    Bitmap32 b(1531, 2);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            // Along each row x + 7y masked to a byte runs through every value from 0 to 255. Blue
            // multiplies by 37, which is odd, so it also reaches every byte. Alpha steps by 13
            // with x.
            const Color32 v = static_cast<Color32>((x + y * 7) & 0xFF);
            b.setPixel(x, y, MakeColor32(v, 255 - v, (v * 37) & 0xFF, (x * 13) & 0xFF));
        }
    return b;
}

// Reference brightness: v grows by k/255 of itself, using C++ integer division that truncates
// toward zero, then the offset is added and the sum clamped. For v = 200, k = 100, o = 0 this
// gives 200 + 78 = 278, clamped to 255.
int Scaled(int v, int k, int o) { return std::clamp(v + (v * k) / 255 + o, 0, 255); }

int Contrasted(int v, int k) {
    // The value moves away from 127 by k/255 of its distance from 127: down at or below 127, up
    // above it. A negative k pulls it toward 127. For v = 27, k = 255, f = 100 and 27 - 100 = -73
    // clamps to 0.
    const int f = (k * std::abs(127 - v)) / 255;
    return std::clamp(v <= 127 ? v - f : v + f, 0, 255);
}

Color32 Expected(Color32 c, AlphaRule a, int r, int g, int b) {
    // Keeps the source bits that the rule's keep mask passes, ORs in its set bits, and adds the
    // three channels with zero alpha.
    return (c & a.keep) | a.set | MakeColor32(r, g, b, 0);
}

}  // namespace

TEST(PixelMaps, ScalingAndContrastAreExactForEveryFactorAndValue) {
    const Bitmap32 src = AllValues();
    Bitmap32 dst(src.width(), src.height());
    for (const AlphaRule a : {AlphaRule::Kept(), AlphaRule::Opaque(), AlphaRule{0, 0}}) {
        // The factor steps by one inside (-256, 256) and by 44 outside it. From 255 it goes to 256
        // and then 300, past the byte range.
        for (int k = -300; k <= 300; k += (k > -256 && k < 256) ? 1 : 44) {
            // Each channel gets its own factor and offset, so a routine that mixed up channels
            // would fail.
            const int scale[3] = {k, -k / 2, k / 3};
            const int offset[3] = {k / 5, 0, -k / 7};
            ScalePixels(src, dst, scale, offset, a);
            for (size_t i = 0; i < src.pixelCount(); ++i) {
                const Color32 c = src.bits()[i];
                ASSERT_EQ(dst.bits()[i], Expected(c, a, Scaled(RedOf(c), scale[0], offset[0]),
                                                  Scaled(GreenOf(c), scale[1], offset[1]),
                                                  Scaled(BlueOf(c), scale[2], offset[2])))
                    << "scale " << k << " pixel " << i;
            }
            ContrastPixels(src, dst, k, a);
            for (size_t i = 0; i < src.pixelCount(); ++i) {
                const Color32 c = src.bits()[i];
                ASSERT_EQ(dst.bits()[i],
                          Expected(c, a, Contrasted(RedOf(c), k), Contrasted(GreenOf(c), k), Contrasted(BlueOf(c), k)))
                    << "contrast " << k << " pixel " << i;
            }
        }
    }
}

TEST(PixelMaps, PosterizingByArithmeticMatchesItsTableForEveryAmount) {
    const Bitmap32 src = AllValues();
    Bitmap32 byArithmetic(src.width(), src.height()), byTable(src.width(), src.height());
    for (const AlphaRule a : {AlphaRule::Kept(), AlphaRule::Opaque(), AlphaRule{0, 0}}) {
        for (int amount = -1; amount <= 300; ++amount) {
            std::uint8_t table[256];
            PosterizeTable(amount, table);
            MapPixels(src, byTable, table, table, table, a);
            // The return value says whether the arithmetic path ran. It is expected only for
            // amounts 2 to 255, and only then are the two outputs compared.
            const bool used = PosterizePixels(src, byArithmetic, amount, table, a);
            EXPECT_EQ(used, amount >= 2 && amount <= 255) << amount;
            if (used) {
                ASSERT_TRUE(byArithmetic.samePixels(byTable)) << "amount " << amount;
            }
        }
    }
}

TEST(PixelMaps, BrightnessThenContrastIsEachStepClampedInTurn) {
    const Bitmap32 src = AllValues();
    Bitmap32 dst(src.width(), src.height());
    struct Case {
        int brightness, contrast;
    };
    for (const AlphaRule a : {AlphaRule::Kept(), AlphaRule::Opaque(), AlphaRule{0, 0}})
        for (const Case c :
             {Case{70, 90}, Case{-200, 200}, Case{200, -200}, Case{-35, -120}, Case{255, 255}, Case{300, 40}})
            for (const bool brightnessFirst : {true, false}) {
                BrightnessContrastPixels(src, dst, c.brightness, c.contrast, brightnessFirst, a);
                // The reference clamps after each step rather than once at the end, and the flag
                // decides which step comes first.
                auto tone = [&](int v) {
                    return brightnessFirst ? Contrasted(Scaled(v, c.brightness, 0), c.contrast)
                                           : Scaled(Contrasted(v, c.contrast), c.brightness, 0);
                };
                for (size_t i = 0; i < src.pixelCount(); ++i) {
                    const Color32 p = src.bits()[i];
                    ASSERT_EQ(dst.bits()[i], Expected(p, a, tone(RedOf(p)), tone(GreenOf(p)), tone(BlueOf(p))))
                        << c.brightness << " " << c.contrast << " " << brightnessFirst << " pixel " << i;
                }
            }
}

TEST(PixelMaps, TintIsTheWholeNumberRoundingOfTheSumForEveryColour) {
    const Bitmap32 src = AllValues();
    Bitmap32 dst(src.width(), src.height());
    for (const AlphaRule a : {AlphaRule::Kept(), AlphaRule::Opaque(), AlphaRule{0, 0}})
        for (int k = 0; k <= 255; k += 3)
            for (const int amount : {0, 70, 150, -90, 255}) {
                const int colour[3] = {k, 255 - k, (k * 7) & 0xFF};
                TintPixels(src, dst, colour, amount, a);
                for (size_t i = 0; i < src.pixelCount(); ++i) {
                    const Color32 p = src.bits()[i];
                    const int sum = RedOf(p) + GreenOf(p) + BlueOf(p);
                    // The colour is scaled by the pixel's grey share, colour * sum / 765. Adding
                    // 382 before the integer division rounds to nearest; 765 is odd, so no exact
                    // half arises. Colour 255 on white (sum 765) gives 255. The result is then
                    // scaled by amount the way brightness is.
                    auto tint = [&](int c) { return Scaled((colour[c] * sum + 382) / 765, amount, 0); };
                    ASSERT_EQ(dst.bits()[i], Expected(p, a, tint(0), tint(1), tint(2)))
                        << "colour " << k << " amount " << amount << " pixel " << i;
                }
            }
}
