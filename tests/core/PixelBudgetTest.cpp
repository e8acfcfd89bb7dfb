// One budget for the pixels of every picture the program holds: a command that
// would pass it is refused with the picture's size before anything is taken.
#include <gtest/gtest.h>

#include <new>

#include "TestUtil.h"
#include "core/composition/PresetPerspective.h"
#include "core/document/Document.h"
#include "core/gfx/PixelMemory.h"
#include "core/util/Errors.h"

using namespace viramo;

namespace {
struct Budget {
    explicit Budget(std::uint64_t bytes) { SetPixelBudget(bytes); }
    ~Budget() { SetPixelBudget(0); }
};
}  // namespace

TEST(PixelBudget, PicturesPastTheBudgetAreRefusedWithTheirSize) {
    const std::uint64_t before = PixelBytesInUse();
    {
        Bitmap32 a(100, 100);
        EXPECT_EQ(PixelBytesInUse(), before + 40000);
        const Budget budget(before + 60000);
        try {
            Bitmap32 b(100, 100);
            FAIL() << "no error";
        } catch (const PictureError& e) {
            EXPECT_EQ(e.problem(), PictureProblem::TooLarge);
            EXPECT_EQ(e.width(), 100);
            EXPECT_EQ(e.height(), 100);
        }
        // A copy has no size of its own to name: it fails as memory does.
        EXPECT_THROW(Bitmap32 copy = a, std::bad_alloc);
        Bitmap32 small(50, 50);  // 10000 bytes still fit
        EXPECT_EQ(PixelBytesInUse(), before + 50000);
    }
    EXPECT_EQ(PixelBytesInUse(), before);
}

TEST(PixelBudget, ACommandPastTheBudgetLeavesTheDocumentAsItWas) {
    Document d;
    d.setCanvas(test::Pattern(300, 200));
    const Bitmap32 before = d.canvas();
    // The canvas and its copy fit; the preset's working pictures do not.
    const Budget budget(PixelBytesInUse() + 300 * 200 * 4);
    EXPECT_ANY_THROW(ApplyPresetPerspective(d, 5, false));
    EXPECT_TRUE(d.canvas().samePixels(before));
}
