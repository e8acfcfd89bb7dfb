/*
 * Checks the border effect: a picture grows by a band, an optional contour inside the band, and an
 * optional ornament tiled over the whole result. `ApplyBorder` works on the selected layer if
 * there is one and on the canvas otherwise. It records an undo step that `Undo` reverses.
 * `BorderedPicture` and `TilePicture` are tested directly with known sizes. Ornament and corner
 * files are read from a Patterns folder under the program folder, which `ProgramFolderAt` points
 * at a fresh test folder for each test that needs one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "CompositionFixtures.h"
#include "core/composition/Borders.h"
#include "core/document/Locations.h"
#include "core/document/Undo.h"

using namespace viramo;

namespace {

constexpr Color32 kBlueBand = 0xFF0054E3;  // platform colour 14898176
constexpr Color32 kWhite = 0xFFFFFFFF;

// Sets the program folder for the lifetime of the object and sets it back on destruction, so
// `OrnamentPath` resolves under the test folder only inside the test's scope.
struct ProgramFolderAt {
    explicit ProgramFolderAt(const std::string& folder) { SetProgramFolder(folder); }
    ~ProgramFolderAt() { SetProgramFolder(""); }
};

// The document takes ownership of the layer and selects it, so a later `ApplyBorder` or
// `RemoveMask` acts on this layer instead of the canvas; the returned reference stays owned by the
// document.
const Layer& AddLayer(Document& d, Bitmap32 picture, FloatRect placement) {
    auto l = std::make_unique<Layer>();
    l->bitmap = std::move(picture);
    l->location = placement;
    const Layer& made = d.AdoptLayer(std::move(l));
    d.SetSelection(&made);
    return made;
}

}  // namespace

TEST(Borders, DefaultsOnTheCanvas) {
    Document d;
    const Bitmap32 picture = test::Pattern(100, 80);
    d.setCanvas(picture);
    // Default settings add 20 pixels per side: a 100 x 80 canvas becomes 140 x 120.
    ApplyBorder(d, BorderSettings{});
    const Bitmap32& c = d.canvas();
    ASSERT_EQ(c.width(), 140);
    ASSERT_EQ(c.height(), 120);
    EXPECT_EQ(PlatformColorToColor32(BorderSettings{}.bandColour), kBlueBand);
    // Along the middle row: band 0..16, contour 17..19, picture 20..119, contour 120..122, band 123..139.
    for (int x = 0; x < 140; ++x) {
        const Color32 want = x < 17 || x >= 123 ? kBlueBand : x < 20 || x >= 120 ? kWhite : picture.pixel(x - 20, 40);
        EXPECT_EQ(c.pixel(x, 60), want) << "x " << x;
    }
    // Down the middle column: band 0..16, contour 17..19, picture rows 20..99, contour 100..102,
    // band 103..119.
    for (int y = 0; y < 120; ++y) {
        const Color32 want = y < 17 || y >= 103 ? kBlueBand : y < 20 || y >= 100 ? kWhite : picture.pixel(50, y - 20);
        EXPECT_EQ(c.pixel(70, y), want) << "y " << y;
    }
    EXPECT_EQ(c.pixel(16, 16), kBlueBand);
    EXPECT_EQ(c.pixel(17, 17), kWhite);
    EXPECT_EQ(c.pixel(20, 20), picture.pixel(0, 0));
    EXPECT_EQ(c.pixel(119, 99), picture.pixel(99, 79));
    // A bordered canvas is recorded as an Effect step, while a bordered layer is recorded as Geom
    // (see the layer test below).
    EXPECT_EQ(d.undo().undoKind, UndoKind::Effect);
    ASSERT_TRUE(Undo(d));
    EXPECT_TRUE(d.canvas().samePixels(picture));
}

TEST(Borders, NoContour) {
    const Bitmap32 picture = test::Pattern(10, 6);
    // The width counts the whole margin, and contour 0 adds nothing inside it: 10 x 6 plus 4 per
    // side gives 18 x 14, with the picture at (4, 4).
    const Bitmap32 b = BorderedPicture(picture, 4, 0, kBlueBand, kWhite, nullptr);
    ASSERT_EQ(b.width(), 18);
    ASSERT_EQ(b.height(), 14);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 18; ++x) {
            const bool inside = x >= 4 && x < 14 && y >= 4 && y < 10;
            EXPECT_EQ(b.pixel(x, y), inside ? picture.pixel(x - 4, y - 4) : kBlueBand) << x << "," << y;
        }
}

TEST(Borders, TransparentPartsByDrawMode) {
    // A blended layer's transparent parts show the contour colour; an opaque
    // picture (the canvas) is copied pixel for pixel, transparent parts as they are.
    Bitmap32 picture(4, 4, 0xFF102030);
    picture.setPixel(1, 1, 0x00000000);
    picture.setPixel(2, 2, 0x80000000);
    struct Case {
        DrawMode mode;
        Color32 clear, half;
    };
    for (const Case& k : {Case{DrawMode::Blend, 0xFFFFFFFF, 0xBF7F7F7F}, Case{DrawMode::Opaque, 0x00000000, 0x80000000}}) {
        picture.drawMode = k.mode;
        // Width 3 with contour 1 puts picture pixel (0, 0) at (3, 3), so the clear pixel (1, 1)
        // lands at (4, 4) and the half-alpha pixel (2, 2) lands at (5, 5).
        const Bitmap32 b = BorderedPicture(picture, 3, 1, kBlueBand, kWhite, nullptr);
        EXPECT_EQ(b.pixel(4, 4), k.clear);
        EXPECT_EQ(b.pixel(5, 5), k.half);
        EXPECT_EQ(b.pixel(3, 3), 0xFF102030u);
        EXPECT_EQ(b.drawMode, k.mode);
    }
}

TEST(Borders, LayerShownAtAnotherScaleGrowsByCanvasUnits) {
    Document d;
    d.setCanvas(Bitmap32(300, 300, 0xFF000000));
    Bitmap32 picture = test::Pattern(50, 40);
    picture.drawMode = DrawMode::Blend;
    const Layer& l = AddLayer(d, picture, FloatRect{10, 15, 110, 95});  // shown twice its size
    BorderSettings s;
    s.width = 20;
    // The bitmap gains 20 pixels per side (50 x 40 becomes 90 x 80), while the location keeps its
    // top-left corner and grows from 100 x 80 to 140 x 120.
    ApplyBorder(d, s);
    EXPECT_EQ(l.bitmap.width(), 90);
    EXPECT_EQ(l.bitmap.height(), 80);
    test::ExpectRect(l.location, 10, 15, 150, 135);
    EXPECT_EQ(d.selection(), &l);
    EXPECT_EQ(d.canvas().width(), 300);
    EXPECT_EQ(d.undo().undoKind, UndoKind::Geom);
    ASSERT_TRUE(Undo(d));
    EXPECT_TRUE(l.bitmap.samePixels(picture));
    test::ExpectRect(l.location, 10, 15, 110, 95);
}

TEST(Borders, OrnamentTiledOverTheWholePicture) {
    // Larger than the target: one copy clipped. Smaller: tiled from the corner.
    const Bitmap32 big = test::Pattern(50, 50);
    // A 4 x 4 picture with width 5 gives 14 x 14: band 0..3, contour 4, picture 5..8. That is why
    // (3, 8) shows the ornament and (4, 8) is white.
    const Bitmap32 a = BorderedPicture(test::Pattern(4, 4), 5, 1, kBlueBand, kWhite, &big);
    ASSERT_EQ(a.width(), 14);
    EXPECT_EQ(a.pixel(0, 0), big.pixel(0, 0));
    EXPECT_EQ(a.pixel(13, 13), big.pixel(13, 13));
    EXPECT_EQ(a.pixel(3, 8), big.pixel(3, 8));
    EXPECT_EQ(a.pixel(4, 8), kWhite);

    const Bitmap32 small = test::Pattern(3, 2);
    Bitmap32 t(8, 5);
    // Tiling starts at the target's top-left corner, so pixel (x, y) takes the tile's (x mod 3, y
    // mod 2).
    TilePicture(small, t);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(t.pixel(x, y), small.pixel(x % 3, y % 2));
}

TEST(Borders, OrnamentFromItsFile) {
    const std::string folder = test::FreshFolder();
    std::filesystem::create_directories(folder + "/Patterns");
    const Bitmap32 tile = test::Pattern(6, 5);
    test::WriteExactPicture(folder + "/Patterns/pat19.bmp", tile);
    ProgramFolderAt at(folder);
    EXPECT_EQ(OrnamentPath(19), folder + "/Patterns/pat19.bmp");

    Bitmap32 untouched(3, 3, 0xFF445566);
    // A missing ornament file returns false and leaves the target's pixels as they were.
    EXPECT_FALSE(TilePicture(OrnamentPath(7), untouched));
    EXPECT_TRUE(untouched.samePixels(Bitmap32(3, 3, 0xFF445566)));

    Document d;
    d.setCanvas(Bitmap32(10, 10, 0xFF000000));
    BorderSettings s;
    s.width = 8;
    s.contour = 2;
    s.ornament = 19;
    ApplyBorder(d, s);
    // Width 8 on a 10 x 10 canvas gives 26. The tile is laid from the corner of the whole result,
    // so (25, 1) takes tile (25 mod 6, 1 mod 5) = (1, 1). Pixel (6, 6) falls in the contour at
    // 6..7.
    ASSERT_EQ(d.canvas().width(), 26);
    EXPECT_EQ(d.canvas().pixel(0, 0), tile.pixel(0, 0));
    EXPECT_EQ(d.canvas().pixel(25, 1), tile.pixel(1, 1));
    EXPECT_EQ(d.canvas().pixel(6, 6), kWhite);

    // A missing ornament leaves the band transparent, not filled with the band colour.
    s.ornament = 20;
    // This borders the already bordered 26 x 26 canvas again, giving 42 x 42, so (41, 20) lies in
    // the right band.
    ApplyBorder(d, s);
    EXPECT_EQ(d.canvas().pixel(0, 0), 0x00000000u);
    EXPECT_EQ(d.canvas().pixel(41, 20), 0x00000000u);
}

TEST(Borders, RemoveMaskRecordsItsUndoEvenOnAnOpaqueLayer) {
    // The undo step and the forced full alpha are checked for a pattern made both with and without
    // the opaque flag.
    for (bool opaque : {true, false}) {
        Document d;
        d.setCanvas(Bitmap32(20, 20, 0xFF000000));
        const Bitmap32 picture = test::Pattern(8, 6, opaque);
        const Layer& l = AddLayer(d, picture, FloatRect{0, 0, 8, 6});
        RemoveMask(d);
        EXPECT_EQ(d.undo().undoKind, UndoKind::Effect);
        // The Effect step is tied to the layer's index, not the canvas, so undo restores that
        // layer's pixels.
        EXPECT_EQ(d.undo().undoLayerIndex, d.indexOf(&l));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(AlphaOf(l.bitmap.pixel(x, y)), 255);
                EXPECT_EQ(l.bitmap.pixel(x, y) & 0xFFFFFF, picture.pixel(x, y) & 0xFFFFFF);
            }
        ASSERT_TRUE(Undo(d));
        EXPECT_TRUE(l.bitmap.samePixels(picture));
    }
}

TEST(Borders, ACornerPieceTurnsTheBandsCornersMirrored) {
    const std::string folder = test::FreshFolder();
    std::filesystem::create_directories(folder + "/Patterns");
    const Bitmap32 tile(4, 4, 0xFF102030);
    // As wide as the band, so it is laid pixel for pixel; the outermost corner red.
    Bitmap32 corner(6, 6, 0xFFA0A0A0);
    corner.setPixel(0, 0, 0xFFFF0000);
    test::WriteExactPicture(folder + "/Patterns/pat3.bmp", tile);
    test::WriteExactPicture(folder + "/Patterns/pat3-corner.bmp", corner);
    ProgramFolderAt at(folder);
    EXPECT_EQ(OrnamentCornerPath(3), folder + "/Patterns/pat3-corner.bmp");

    Document d;
    d.setCanvas(Bitmap32(20, 10, 0xFF000000));
    BorderSettings s;
    s.width = 6;
    s.contour = 1;
    s.ornament = 3;
    ApplyBorder(d, s);
    const Bitmap32& b = d.canvas();
    // 20 x 10 plus 6 per side gives 32 x 22. The 6 x 6 corner piece fills each corner, mirrored:
    // (4, 4) maps to (27, 4) because 31 - 4 = 27, and to (4, 17) because 21 - 4 = 17.
    ASSERT_EQ(b.width(), 32);
    ASSERT_EQ(b.height(), 22);
    for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 21}, {31, 21}})
        EXPECT_EQ(b.pixel(x, y), 0xFFFF0000u) << x << "," << y;
    for (const auto& [x, y] : {std::pair{4, 4}, {27, 4}, {4, 17}, {27, 17}, {3, 1}, {1, 0}})
        EXPECT_EQ(b.pixel(x, y), 0xFFA0A0A0u) << x << "," << y;
    // Between the corners the band is the tiled ornament, and the picture is untouched.
    EXPECT_EQ(b.pixel(6, 0), 0xFF102030u);
    EXPECT_EQ(b.pixel(0, 6), 0xFF102030u);
    EXPECT_EQ(b.pixel(16, 11), 0xFF000000u);

    // Without its ornament a corner piece is not used: the band stays clear,
    // as for any ornament that is missing.
    std::filesystem::remove(folder + "/Patterns/pat3.bmp");
    Document plain;
    plain.setCanvas(Bitmap32(20, 10, 0xFF000000));
    ApplyBorder(plain, s);
    EXPECT_EQ(AlphaOf(plain.canvas().pixel(0, 0)), 0);
}
