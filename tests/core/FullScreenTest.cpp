#include <gtest/gtest.h>

#include "core/output/FullScreen.h"

using namespace viramo;

TEST(FullScreen, FitsKeepingProportionsWithBandsAround) {
    struct Case {
        int w, h, sw, sh;
        Rect expected;
    } cases[] = {
        {400, 300, 1280, 1024, Rect{0, 32, 1280, 992}},      // enlarged, bands of 32 above and below
        {8000, 2000, 1280, 1024, Rect{0, 352, 1280, 672}},   // reduced, never cropped
        {300, 600, 1280, 1024, Rect{384, 0, 896, 1024}},     // bands at the sides
        {0, 600, 1280, 1024, Rect{}},
    };
    for (const Case& c : cases) EXPECT_EQ(FullScreenRect(c.w, c.h, c.sw, c.sh), c.expected) << c.w << "x" << c.h;
}
