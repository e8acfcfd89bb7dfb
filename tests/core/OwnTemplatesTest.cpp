/*
 * Tests the path that turns a user's picture into a template: FindTemplateWindow locates the
 * transparent or masked window, and AddOwnTemplate writes the card, its in-mask and its
 * description into the user's category folder, where the catalogue functions list, find and remove
 * it. Each test first calls FreshUserData, which points XDG_DATA_HOME and the program folder at
 * emptied folders, so earlier tests leave nothing behind. Cards come from CardWithWindow and a
 * predicate over pixel centres. The same predicate that cuts the window later tells the checks
 * which pixels lie inside it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "CompositionFixtures.h"
#include "core/composition/CardStep.h"
#include "core/composition/OwnTemplates.h"
#include "core/composition/TemplateCatalogue.h"
#include "core/composition/TemplateDescription.h"
#include "core/composition/TemplateError.h"
#include "core/document/Locations.h"

using namespace viramo;
namespace fs = std::filesystem;

namespace {

// Opaque colours of the card and of the photograph, told apart in the checks by Near.
constexpr Color32 kCard = 0xFF2050A0, kPhoto = 0xFF30C040;

// A 400 x 300 card, transparent where inside(x + 0.5, y + 0.5) holds.
Bitmap32 CardWithWindow(const std::function<bool(double, double)>& inside) {
    Bitmap32 b(400, 300, kCard);
    // Testing pixel centres decides the edges: with x > 100 && x < 300, column 100 (100.5) is cut
    // and column 300 (300.5) is not, which gives 200 columns, 100 to 299.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (inside(x + 0.5, y + 0.5)) b.setPixel(x, y, 0x00000000);
    return b;
}

// A rectangle of w x h turned by degrees round (cx, cy).
std::function<bool(double, double)> Turned(double cx, double cy, double w, double h, double degrees) {
    // u and v are the point relative to the centre, turned back by the angle into the rectangle's
    // own axes; with y pointing down, a positive angle turns the rectangle clockwise on screen.
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    return [=](double x, double y) {
        const double u = (x - cx) * c + (y - cy) * s, v = -(x - cx) * s + (y - cy) * c;
        return std::fabs(u) < w / 2 && std::fabs(v) < h / 2;
    };
}

// The user's data folder of this test, emptied; no shipped templates.
std::string FreshUserData() {
    // The final 1 to setenv overwrites any XDG_DATA_HOME already set, so the user folder is always
    // this test's.
    const std::string folder = test::FreshFolder("_data");
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    // The returned data folder is what tests later check for being empty or for holding no files.
    SetProgramFolder(test::FreshFolder("_program"));
    return folder;
}

// Only the three colour channels are compared, each within tolerance; alpha is ignored.
bool Near(Color32 a, Color32 b, int tolerance) {
    return std::abs(int(RedOf(a)) - int(RedOf(b))) <= tolerance &&
           std::abs(int(GreenOf(a)) - int(GreenOf(b))) <= tolerance &&
           std::abs(int(BlueOf(a)) - int(BlueOf(b))) <= tolerance;
}

// perspective says whether the window is expected as a turned quadrilateral rather than an upright
// box.
struct OwnCase {
    const char* what;
    std::function<bool(double, double)> window;
    bool perspective;
};

}  // namespace

TEST(OwnTemplates, EachWindowShapeMakesACardWithThePhotographBehindTheWindow) {
    // Only the turned rectangle should give perspective; the upright rectangle and the ellipse are
    // taken as boxes.
    const OwnCase cases[] = {
        {"rectangle", [](double x, double y) { return x > 100 && x < 300 && y > 80 && y < 220; }, false},
        {"turned quadrilateral", Turned(200, 150, 220, 140, 20), true},
        {"ellipse",
         [](double x, double y) { return (x - 200) * (x - 200) / (130.0 * 130) + (y - 150) * (y - 150) / (95.0 * 95) < 1; },
         false},
    };
    for (const OwnCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so every card is numbered 01 in category 3.
        FreshUserData();
        const Bitmap32 picture = CardWithWindow(c.window);
        // Category 3 with no name given; "own.png" is the source path that errors report.
        const OwnTemplateResult made = AddOwnTemplate(picture, 3, {}, "own.png");
        EXPECT_EQ(made.window.areas, 1);
        EXPECT_EQ(made.window.perspective, c.perspective);
        // With no name, numbering starts at 01, and the in-mask takes the same file name under
        // Inmask.
        EXPECT_EQ(made.cardPath, UserTemplateFolder(3) + "/01.jpg");
        EXPECT_TRUE(fs::is_regular_file(UserTemplateFolder(3) + "/Inmask/01.jpg"));
        const TemplateFrame frame = ReadTemplateDescription(DescriptionPathFor(made.cardPath));
        EXPECT_EQ(frame.perspective, c.perspective);
        // A new template lists last in its category, and a relative name resolves to the file in
        // the user's folder.
        EXPECT_EQ(ListCategoryTemplates(3).back(), made.cardPath);
        EXPECT_EQ(FindTemplate("Cards/01.jpg"), made.cardPath);

        Document d;
        d.SetSourcePhoto(Bitmap32(320, 240, kPhoto));
        // The photograph is 320 x 240, yet the finished canvas takes the 400 wide card's size.
        ApplyChosenCard(d, made.cardPath, Mone::None);
        FinishTemplate(d, d.Flatten(), false);
        ASSERT_EQ(d.canvas().width(), 400);
        // Inside the window, a few pixels off its edge (JPEG and the in-mask's
        // soft edge aside), only the photograph; the card round it (its JPEG
        // colours ring a little next to the white window).
        int uncovered = 0, cardPixels = 0, cardWrong = 0;
        // A 4 pixel border is skipped so every neighbour at plus or minus 4 stays on the canvas.
        for (int y = 4; y < 296; ++y)
            for (int x = 4; x < 396; ++x) {
                // A pixel is deep in (or out) only when all nine samples on a 3 x 3 grid, 4 pixels
                // apart, agree; pixels within about 4 of the edge count as neither and go
                // unchecked.
                bool deepIn = true, deepOut = true;
                for (int dy = -4; dy <= 4; dy += 4)
                    for (int dx = -4; dx <= 4; dx += 4) {
                        const bool in = c.window(x + dx + 0.5, y + dy + 0.5);
                        deepIn = deepIn && in;
                        deepOut = deepOut && !in;
                    }
                const Color32 p = d.canvas().pixel(x, y);
                if (deepIn && !Near(p, kPhoto, 24)) ++uncovered;
                if (deepOut) ++cardPixels, cardWrong += !Near(p, kCard, 32);
            }
        EXPECT_EQ(uncovered, 0);
        // Keeps the card check from passing on too few pixels: the rectangle window cuts 200 x 140
        // = 28000 of 120000 pixels, which leaves far more than 40000 deep outside.
        EXPECT_GT(cardPixels, 40000);
        EXPECT_EQ(cardWrong, 0);
    }
}

TEST(OwnTemplates, TheTurnedWindowsCornersRunFromItsTopLeftClockwise) {
    // The same 220 x 140 rectangle turned 20 degrees about (200, 150) as in the first test.
    const OwnTemplateWindow w = FindTemplateWindow(CardWithWindow(Turned(200, 150, 220, 140, 20)));
    ASSERT_TRUE(w.perspective);
    // The corners of the turned rectangle, top-left first.
    const double a = 20 * M_PI / 180, c = std::cos(a), s = std::sin(a);
    // Corners in the rectangle's own axes: top-left, top-right, bottom-right, bottom-left. Turning
    // each by +20 degrees and adding the centre places corner 0 at about (120.6, 46.6).
    const double u[4] = {-110, 110, 110, -110}, v[4] = {-70, -70, 70, 70};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(w.corners[i].x, 200 + u[i] * c - v[i] * s, 1.5) << i;
        EXPECT_NEAR(w.corners[i].y, 150 + u[i] * s + v[i] * c, 1.5) << i;
    }
    const std::string ini = OwnTemplateDescription(w);
    // The description uses CRLF line endings, and Pers=1 comes directly before px0.
    EXPECT_NE(ini.find("Pers=1\r\npx0="), std::string::npos);
}

TEST(OwnTemplates, SeveralWindowsTheLargestIsUsedAndCounted) {
    // A 100 x 100 window and a 230 x 240 one: the larger gives the box, and both are counted.
    const OwnTemplateWindow w = FindTemplateWindow(CardWithWindow([](double x, double y) {
        return (x > 20 && x < 120 && y > 20 && y < 120) || (x > 150 && x < 380 && y > 40 && y < 280);
    }));
    EXPECT_EQ(w.areas, 2);
    // Right and bottom are exclusive: columns 150 to 379 and rows 40 to 279 are cut.
    EXPECT_EQ(w.box, (Rect{150, 40, 380, 280}));
    EXPECT_FALSE(w.perspective);
}

TEST(OwnTemplates, AMaskPictureGivesTheWindowWhenThePictureHasNoAlpha) {
    // The black block, 100 x 70 at (50, 40), stretched twice over the card becomes columns 100 to
    // 299 and rows 80 to 219.
    Bitmap32 mask(200, 150, 0xFFFFFFFF);  // half the size: stretched
    for (int y = 40; y < 110; ++y)
        for (int x = 50; x < 150; ++x) mask.setPixel(x, y, 0xFF000000);
    const OwnTemplateWindow w = FindTemplateWindow(WithMask(Bitmap32(400, 300, kCard), mask));
    EXPECT_EQ(w.box, (Rect{100, 80, 300, 220}));
}

TEST(OwnTemplates, NoUsableWindowIsRefusedAndNothingIsWritten) {
    struct Refused {
        const char* what;
        Bitmap32 picture;
        TemplateProblem problem;
    };
    // A fully transparent picture is refused like an opaque one; a strip 40 wide is too small even
    // though it is 280 tall.
    const Refused cases[] = {
        {"opaque", Bitmap32(400, 300, kCard), TemplateProblem::NoTransparentWindow},
        {"all transparent", Bitmap32(400, 300, 0x00FFFFFF), TemplateProblem::NoTransparentWindow},
        {"a pinhole", CardWithWindow([](double x, double y) { return x > 10 && x < 50 && y > 10 && y < 290; }),
         TemplateProblem::WindowTooSmall},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = FreshUserData();
        // try and catch rather than EXPECT_THROW, so the problem and path carried by the error can
        // be checked.
        try {
            AddOwnTemplate(c.picture, 0, {}, "card.png");
            ADD_FAILURE() << "accepted";
        } catch (const TemplateError& e) {
            EXPECT_EQ(e.problem(), c.problem);
            EXPECT_EQ(e.path(), "card.png");
        }
        // Not even a folder may be left in the user's data after a refusal.
        EXPECT_TRUE(fs::is_empty(data));
    }
}

TEST(OwnTemplates, NamesAreTheGivenOneOrTheNextFreeNumberAndNeverOverwrite) {
    FreshUserData();
    const Bitmap32 picture = CardWithWindow([](double x, double y) { return x > 100 && x < 300 && y > 80 && y < 220; });
    // A given name becomes the file name with .jpg added; numbered names then start at 01
    // regardless of it.
    EXPECT_EQ(AddOwnTemplate(picture, 0, "Моя рамка").cardPath, UserTemplateFolder(0) + "/Моя рамка.jpg");
    EXPECT_EQ(AddOwnTemplate(picture, 0).cardPath, UserTemplateFolder(0) + "/01.jpg");
    EXPECT_EQ(AddOwnTemplate(picture, 0).cardPath, UserTemplateFolder(0) + "/02.jpg");
    // An existing name, path parts, a leading dot and the taken number 01 are each refused; the
    // count below shows none of them added a file.
    for (const char* bad : {"Моя рамка.jpg", "../x", ".hidden", "01"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(AddOwnTemplate(picture, 0, bad), TemplateError);
    }
    EXPECT_EQ(ListCategoryTemplates(0).size(), 3u);
}

TEST(OwnTemplates, OnlyTheUsersTemplatesCanBeRemoved) {
    const std::string data = FreshUserData();
    const std::string shipped = test::FreshFolder("_shipped");
    // A shipped template under its own folder, listed alongside the user's through the shipped
    // folder argument.
    const std::string card = test::MakeTemplate(shipped + "/Mixes/Classic", "01.jpg", Bitmap32(300, 200, kCard),
                                                test::WindowMask(300, 200, 50, 40, 200, 120), test::FrameIni(50, 40, 200, 120));
    const std::string own =
        AddOwnTemplate(CardWithWindow([](double x, double y) { return x > 100 && x < 300 && y > 80 && y < 220; }), 0)
            .cardPath;
    // Shipped templates list before the user's own.
    EXPECT_EQ(ListCategoryTemplates(0, shipped), (std::vector<std::string>{card, own}));
    EXPECT_FALSE(IsUserTemplate(card));
    EXPECT_TRUE(IsUserTemplate(own));
    // Removing a shipped template throws and leaves its file in place.
    EXPECT_THROW(RemoveOwnTemplate(card), TemplateError);
    EXPECT_TRUE(fs::exists(card));
    // Removal takes the card, its description and its in-mask together.
    RemoveOwnTemplate(own);
    EXPECT_FALSE(fs::exists(own));
    EXPECT_FALSE(fs::exists(DescriptionPathFor(own)));
    EXPECT_FALSE(fs::exists(UserTemplateFolder(0) + "/Inmask/01.jpg"));
    EXPECT_EQ(ListCategoryTemplates(0, shipped), (std::vector<std::string>{card}));
}

TEST(OwnTemplates, AFileThatCannotBeWrittenLeavesNoPartOfTheTemplate) {
    const std::string data = FreshUserData();
    const Bitmap32 picture = CardWithWindow([](double x, double y) { return x > 100 && x < 300 && y > 80 && y < 220; });
    // The in-mask and the description are written, the card (the third file, one chunk each) is not.
    int writes = 0;
    // The hook allows writes 1 and 2 and fails write 3, the card.
    SetWriteFaultHook([&](int) { return ++writes <= 2; });
    EXPECT_THROW(AddOwnTemplate(picture, 2), FileError);
    // Cleared straight after the call so later tests write normally.
    SetWriteFaultHook({});
    // Exactly three writes: AddOwnTemplate stops at the first failure and tries nothing more.
    EXPECT_EQ(writes, 3);
    // Folders may stay behind; only files count as part of a template.
    for (const auto& entry : fs::recursive_directory_iterator(data))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    EXPECT_TRUE(ListCategoryTemplates(2).empty());
}
