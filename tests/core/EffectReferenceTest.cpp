// Each effect run on one fixed picture with fixed arguments and a fixed seed,
// compared with a stored picture in tests/data/effects, within 1 per channel.
// A changed formula, table or random draw shows up here even where no rule
// test pins it. To store the current results instead of comparing:
//   VIRAMO_UPDATE_REFERENCES=1 build/tests/core_tests --gtest_filter='EffectReference*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "core/codecs/Picture.h"
#include "core/fx/Effects.h"
#include "core/fx/Registry.h"
#include "core/util/Errors.h"

using namespace viramo;

namespace {

// 64 x 48, opaque: a gradient in all three channels with sharp shapes on it, so
// displacement, blocks and noise all show. Horizontal edges show the column
// shifts (blinds, waves), the checkerboard the per-pixel effects.
Bitmap32 Fixture() {
    const int w = 64, h = 48;
    Bitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int r = x * 4, g = y * 5, bl = 255 - (x + y) * 2;
            if (y == 22 || y == 23) r = 0, g = 110, bl = 30;  // a dark green line across
            if (x >= 8 && x < 24 && y >= 5 && y < 18) {      // a white card with a black frame
                const bool frame = x == 8 || x == 23 || y == 5 || y == 17;
                r = g = bl = frame ? 0 : 255;
            }
            const int dx = x - 44, dy = y - 32;
            if (dx * dx + dy * dy <= 81) r = 230, g = 20, bl = 40;  // a red disc
            if (x >= 4 && x < 24 && y >= 28 && y < 44) {           // a 2 x 2 checkerboard
                const bool even = ((x / 2) + (y / 2)) % 2 == 0;
                r = even ? 250 : 20, g = even ? 220 : 40, bl = even ? 30 : 200;
            }
            if (x - y == 30) r = g = bl = 20;  // a thin diagonal
            b.setPixel(x, y, MakeColor32(r, g, bl));
        }
    return b;
}

struct ReferenceCase {
    const char* name;  // the stored picture's file name, without ".png"
    std::function<void(Bitmap32&)> apply;
};

std::ostream& operator<<(std::ostream& os, const ReferenceCase& c) { return os << c.name; }

// A fixed seed for every random effect, so a stored picture is one draw.
constexpr std::uint64_t kSeed = 20240611;

// A table: one row per line reads best.
// clang-format off
const ReferenceCase kCases[] = {
    {"spray", [](Bitmap32& b) { Random r(kSeed); Spray(b, 5, r); }},
    {"wave_low", [](Bitmap32& b) { Wave(b, 5, 3, 0); }},
    {"wave_medium", [](Bitmap32& b) { Wave(b, 5, 3, 1); }},
    {"wave_high", [](Bitmap32& b) { Wave(b, 5, 3, 2); }},
    {"raindrops", [](Bitmap32& b) { const Bitmap32 src = b; Marble(src, b, 10, 30); }},
    // The raindrops dialog's first values.
    {"raindrops_default", [](Bitmap32& b) { const Bitmap32 src = b; Marble(src, b, 10, 210); }},
    {"blinds", [](Bitmap32& b) { Ripple(b, 6); }},
    {"colour_noise", [](Bitmap32& b) { Random r(kSeed); ColorNoise(b, 50, r); }},
    {"mono_noise", [](Bitmap32& b) { Random r(kSeed); MonoNoise(b, 60, r); }},
    {"mosaic", [](Bitmap32& b) { Mosaic(b, 5); }},
    {"emboss", [](Bitmap32& b) { Emboss(b); }},
    {"posterize", [](Bitmap32& b) { const Bitmap32 src = b; Posterize(src, b, 40); }},
    {"split_blur", [](Bitmap32& b) { SplitBlur(b, 3); }},
    {"grey", [](Bitmap32& b) { GrayScale(b); }},
    {"invert", [](Bitmap32& b) { Invert(b); }},
    {"vignette", [](Bitmap32& b) { Random r(kSeed); b = ApplyEffect(b, false, EffectNamed("vignette"), {}, r); }},
};
// clang-format on

std::string ReferencePath(const char* name) {
    return std::string(VIRAMO_TEST_DATA_DIR) + "/effects/" + name + ".png";
}

bool UpdatingReferences() {
    const char* v = std::getenv("VIRAMO_UPDATE_REFERENCES");
    return v && std::strcmp(v, "1") == 0;
}

std::string Rgb(Color32 c) {
    std::ostringstream s;
    s << "(" << int(RedOf(c)) << ", " << int(GreenOf(c)) << ", " << int(BlueOf(c)) << ")";
    return s.str();
}

int ChannelDistance(Color32 a, Color32 b) {
    return std::max({std::abs(int(RedOf(a)) - int(RedOf(b))), std::abs(int(GreenOf(a)) - int(GreenOf(b))),
                     std::abs(int(BlueOf(a)) - int(BlueOf(b)))});
}

class Pictures : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(Pictures, MatchTheStoredReference) {
    const ReferenceCase& c = GetParam();
    Bitmap32 result = Fixture();
    c.apply(result);
    ASSERT_EQ(result.width(), 64);
    ASSERT_EQ(result.height(), 48);
    // The stored PNG has no alpha, so the effect's promise to keep it is checked here.
    for (size_t i = 0; i < result.pixelCount(); ++i) ASSERT_EQ(AlphaOf(result.bits()[i]), 255) << "pixel " << i;

    const std::string path = ReferencePath(c.name);
    if (UpdatingReferences()) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        SavePicture(path, result);
        GTEST_SKIP() << "VIRAMO_UPDATE_REFERENCES=1: wrote " << path << " instead of comparing";
    }

    Bitmap32 expected;
    try {
        expected = LoadPicture(path);
    } catch (const Error& e) {
        FAIL() << "cannot read the reference " << path << ": " << e.cause()
               << "\nTo store the current results: VIRAMO_UPDATE_REFERENCES=1 build/tests/core_tests "
                  "--gtest_filter='EffectReference*'";
    }
    ASSERT_EQ(expected.width(), result.width()) << path;
    ASSERT_EQ(expected.height(), result.height()) << path;

    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            if (ChannelDistance(result.pixel(x, y), expected.pixel(x, y)) > 1 && differing++ == 0) firstX = x, firstY = y;
    EXPECT_EQ(differing, 0) << c.name << ": first differing pixel (" << firstX << ", " << firstY << ") is "
                            << (differing ? Rgb(result.pixel(firstX, firstY)) : "") << ", the reference has "
                            << (differing ? Rgb(expected.pixel(firstX, firstY)) : "") << " (" << path << ")";
}

INSTANTIATE_TEST_SUITE_P(EffectReference, Pictures, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReferenceCase>& p) { return std::string(p.param.name); });

}  // namespace
