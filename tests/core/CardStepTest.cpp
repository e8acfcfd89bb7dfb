#include <gtest/gtest.h>

#include <filesystem>

#include "EditFixture.h"
#include "CompositionFixtures.h"
#include "core/commands/EffectCommands.h"
#include "core/composition/CardStep.h"
#include "core/composition/TemplateCatalogue.h"
#include "core/composition/TemplateError.h"
#include "core/document/Locations.h"
#include "core/document/Undo.h"

using namespace viramo;

namespace {

// A 300 x 200 card of one colour whose window is (50, 40, 200, 120).
std::string SimpleCard(const std::string& folder, const std::string& name = "01.jpg", Color32 colour = 0xFFC08040,
                       const std::string& description = test::FrameIni(50, 40, 200, 120)) {
    return test::MakeTemplate(folder, name, Bitmap32(300, 200, colour), test::WindowMask(300, 200, 50, 40, 200, 120),
                              description);
}

int CardIndex(const Document& d) {
    for (int i = 0; i < d.layerCount(); ++i)
        if (d.layer(i).isBitmap() && d.layer(i).bitmap.width() == 300) return i;
    return -1;
}

bool IsGrey(Color32 c) { return RedOf(c) == GreenOf(c) && GreenOf(c) == BlueOf(c); }

}  // namespace

TEST(CardStep, TheCardBecomesAMaskedLayerOverThePhotograph) {
    const std::string card = SimpleCard(test::FreshFolder());
    Document d;
    d.SetSourcePhoto(test::Pattern(160, 120));
    ApplyChosenCard(d, card, Mone::None);
    ASSERT_EQ(d.layerCount(), 3);  // photograph, card, rubber band
    const Layer& photo = d.layer(0);
    const Layer& cardLayer = d.layer(1);
    EXPECT_EQ(d.selection(), &photo);
    EXPECT_EQ(cardLayer.location, (FloatRect{0, 0, 300, 200}));
    EXPECT_EQ(cardLayer.bitmap.pixel(10, 10), 0xFFC08040u);  // the card shows outside the window
    EXPECT_EQ(cardLayer.bitmap.pixel(60, 50), 0x00C08040u);  // and lets the photograph through inside
    EXPECT_EQ(d.canvas().pixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(d.canvas().width(), 300);
    // The window (200 x 120) is wider than the photograph: w = 200, h = rnd(150) = 150.
    test::ExpectRect(photo.location, 150 - 105, 100 - 78.75, 150 + 105, 100 + 78.75);
    EXPECT_TRUE(photo.bitmap.samePixels(d.sourcePhoto()));
}

TEST(CardStep, TheInMaskIsStretchedNearestNeighbourToTheCard) {
    const std::string folder = test::FreshFolder();
    Bitmap32 mask = test::Pattern(400, 300);
    const std::string card = test::MakeTemplate(folder, "01.jpg", Bitmap32(800, 600, 0xFF000000), mask,
                                                test::FrameIni(10, 10, 100, 100));
    Document d;
    d.SetSourcePhoto(Bitmap32(10, 10, 0xFFFFFFFF));
    ApplyChosenCard(d, card, Mone::None);
    const Bitmap32& b = d.layer(1).bitmap;
    ASSERT_EQ(b.width(), 800);
    for (int y = 0; y < 600; y += 7)
        for (int x = 0; x < 800; x += 5)
            ASSERT_EQ(AlphaOf(b.pixel(x, y)), Intensity(mask.pixel(x / 2, y / 2))) << x << "," << y;
}

TEST(CardStep, PureWhiteAndPureBlackInMasks) {
    for (Color32 m : {0xFFFFFFFFu, 0xFF000000u}) {
        const std::string folder = test::FreshFolder(m == 0xFFFFFFFFu ? "white" : "black");
        const std::string card = test::MakeTemplate(folder, "01.jpg", test::Pattern(60, 40), Bitmap32(30, 20, m),
                                                    test::FrameIni(10, 10, 20, 20));
        Document d;
        d.SetSourcePhoto(Bitmap32(10, 10, 0xFFFFFFFF));
        ApplyChosenCard(d, card, Mone::None);
        const Bitmap32& b = d.layer(1).bitmap;
        const std::uint8_t want = m == 0xFFFFFFFFu ? 255 : 0;
        for (size_t i = 0; i < b.pixelCount(); ++i) ASSERT_EQ(AlphaOf(b.bits()[i]), want);
        Bitmap32 rgb = test::Pattern(60, 40);
        rgb.setAllAlpha(want);
        EXPECT_TRUE(b.samePixels(rgb));  // the colours stay as they were
    }
}

TEST(CardStep, RunningTheStepTwiceLeavesOnlyTheSecondCard) {
    const std::string folder = test::FreshFolder();
    const std::string first = SimpleCard(folder, "01.jpg", 0xFF102030);
    const std::string second = SimpleCard(folder, "02.jpg", 0xFF405060, test::FrameIni(0, 0, 100, 100));
    Document d;
    d.SetSourcePhoto(test::Pattern(40, 30));
    ApplyChosenCard(d, first, Mone::None);
    ApplyChosenCard(d, second, Mone::None);
    EXPECT_EQ(d.layerCount(), 3);
    EXPECT_EQ(d.bitmapLayerCount(), 2);
    EXPECT_EQ(d.layer(1).bitmap.pixel(0, 199), 0xFF405060u);
    test::ExpectRect(d.layer(0).location, 50 - 69.825, 50 - 52.5, 50 + 69.825, 50 + 52.5);
}

TEST(CardStep, MonochromeCardAndTintedPhotograph) {
    const std::string card = SimpleCard(test::FreshFolder());
    for (Mone mone : {Mone::None, Mone::MonochromeCard, Mone::MonochromePhoto, Mone::SepiaPhoto}) {
        SCOPED_TRACE(static_cast<int>(mone));
        Document d;
        d.SetSourcePhoto(test::Pattern(40, 30));
        ApplyChosenCard(d, card, mone);
        const Bitmap32& cardBits = d.layer(1).bitmap;
        EXPECT_EQ(IsGrey(cardBits.pixel(5, 5)), mone == Mone::MonochromeCard);
        EXPECT_EQ(AlphaOf(cardBits.pixel(60, 50)), 0);  // the window stays open
        Random random;
        Bitmap32 photo = d.sourcePhoto();
        photo.drawMode = DrawMode::Blend;
        if (mone == Mone::MonochromePhoto) photo = EffectResult(photo, true, "mono", {}, random);
        if (mone == Mone::SepiaPhoto) photo = EffectResult(photo, true, "sepia", {}, random);
        EXPECT_TRUE(d.layer(0).bitmap.samePixels(photo));
    }
}

TEST(CardStep, ErrorsLeaveTheDocumentAsFarAsTheStepGot) {
    struct Case {
        const char* what;
        std::string description;  // empty: no description file
        bool photo;
        std::string cause;
    };
    const Case cases[] = {
        {"description missing", "", true, "the description file is missing"},
        {"key not a number", "[Frame]\nx0=1\ny0=x\nx1=5\ny1=5\n", true, "\"y0\" is not a whole number: \"x\""},
        {"zero window", test::FrameIni(0, 0, 0, 10), true, "the window has no area (\"x1\" = 0, \"y1\" = 10)"},
        {"no photograph", test::FrameIni(0, 0, 10, 10), false, "no photograph to place in the template"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = test::FreshFolder(c.what);
        const std::string card = SimpleCard(folder, "01.jpg", 0xFFC08040, c.description);
        Document d;
        if (c.photo) d.SetSourcePhoto(test::Pattern(40, 30));
        try {
            ApplyChosenCard(d, card, Mone::SepiaPhoto);
            ADD_FAILURE() << "no error";
        } catch (const TemplateError& e) {
            EXPECT_EQ(e.cause(), c.cause);
            EXPECT_EQ(e.path(), folder + "/01.INI");
        }
        // The card layer, masked, and no photograph layer.
        EXPECT_EQ(d.bitmapLayerCount(), 1);
        ASSERT_EQ(CardIndex(d), 0);
        EXPECT_EQ(d.selection(), &d.layer(0));
        EXPECT_EQ(AlphaOf(d.layer(0).bitmap.pixel(60, 50)), 0);
    }
}

TEST(CardStep, AnUnreadableCardOrInMaskEndsTheStep) {
    const std::string folder = test::FreshFolder();
    const std::string card = SimpleCard(folder);
    Document d;
    d.SetSourcePhoto(test::Pattern(40, 30));
    ApplyChosenCard(d, card, Mone::None);
    // No card: the document has been emptied, its canvas left as it was.
    EXPECT_THROW(ApplyChosenCard(d, folder + "/none.jpg", Mone::None), FileError);
    EXPECT_EQ(d.layerCount(), 0);
    EXPECT_EQ(d.selection(), nullptr);
    // No in-mask: the card is a whole, opaque layer.
    std::filesystem::remove(folder + "/Inmask/01.jpg");
    EXPECT_THROW(ApplyChosenCard(d, card, Mone::None), FileError);
    ASSERT_EQ(d.bitmapLayerCount(), 1);
    EXPECT_EQ(d.selection(), &d.layer(0));
    EXPECT_EQ(d.layer(0).bitmap.pixel(60, 50), 0xFFC08040u);
    // A damaged in-mask likewise.
    test::WriteText(folder + "/Inmask/01.jpg", "not a picture");
    EXPECT_THROW(ApplyChosenCard(d, card, Mone::None), PictureError);
    EXPECT_EQ(d.bitmapLayerCount(), 1);
}

// A step stopped by its in-mask or its description leaves the card layer
// behind as the session's card: the next step has nothing of the user's to
// ask about, and the step after it leaves only its own two layers.
TEST(CardStep, ACardLeftByAFailedStepIsTheSessionsCard) {
    struct Case {
        const char* what;
        bool breakInMask;
        bool afterAGoodStep;
    };
    for (const Case c :
         {Case{"in-mask, first step", true, false}, Case{"in-mask, second step", true, true},
          Case{"description, first step", false, false}, Case{"description, second step", false, true}}) {
        SCOPED_TRACE(c.what);
        const std::string folder = test::FreshFolder(c.what);
        const std::string good = SimpleCard(folder, "01.jpg");
        const std::string broken = SimpleCard(folder, "02.jpg");
        if (c.breakInMask) std::filesystem::remove(folder + "/Inmask/02.jpg");
        else std::filesystem::remove(folder + "/02.INI");
        Document d;
        d.setCanvas(test::Pattern(60, 40));
        d.TakeCanvasAsPhoto();
        if (c.afterAGoodStep) RunCardStep(d, good, Mone::None);
        EXPECT_ANY_THROW(RunCardStep(d, broken, Mone::None));
        ASSERT_EQ(d.bitmapLayerCount(), 1);
        EXPECT_EQ(d.cardSession().card, &d.layer(0));
        EXPECT_EQ(d.cardSession().photo, nullptr);
        EXPECT_EQ(CardStepWouldRemove(d), CardStepLoss::None);
        RunCardStep(d, good, Mone::None);
        EXPECT_EQ(d.bitmapLayerCount(), 2);
        EXPECT_EQ(CardStepWouldRemove(d), CardStepLoss::None);
        // Layers of the user's added now are asked about.
        d.AddPhotograph(Bitmap32(5, 5), 10, 10);
        EXPECT_EQ(CardStepWouldRemove(d), CardStepLoss::DropLayers);
    }
}

TEST(CardStep, FinishFlattensAndDiscardBringsThePhotographBack) {
    const std::string card = SimpleCard(test::FreshFolder());
    Document d;
    d.SetSourcePhoto(Bitmap32(40, 24, 0xFF0000FF));
    ApplyChosenCard(d, card, Mone::None);
    FinishTemplate(d, d.Flatten(), true);
    EXPECT_EQ(d.layerCount(), 0);
    EXPECT_EQ(d.selection(), nullptr);
    EXPECT_EQ(d.canvas().filter, StretchFilter::Linear);
    EXPECT_EQ(d.canvas().pixel(5, 5), 0xFFC08040u);    // the card
    EXPECT_EQ(d.canvas().pixel(150, 100), 0xFF0000FFu);  // the photograph in its window
    ApplyChosenCard(d, card, Mone::None);
    FinishTemplate(d, d.Flatten(), false);
    EXPECT_EQ(d.canvas().filter, StretchFilter::Nearest);

    ApplyChosenCard(d, card, Mone::None);
    DiscardTemplate(d);
    EXPECT_EQ(d.layerCount(), 0);
    EXPECT_TRUE(d.canvas().samePixels(d.sourcePhoto()));
    EXPECT_EQ(d.undo().undoKind, UndoKind::None);
}

// The session's first run keeps the document as it was, layers, selection
// and mark included, whether the card was read (the pictures move into the
// session) or not (the canvas stays), with layers over the canvas or none;
// "Снять рамку" puts it back exactly.
TEST(CardStep, TheSessionKeepsTheDocumentForTakingTheFrameOff) {
    const std::string folder = test::FreshFolder();
    const std::string card = SimpleCard(folder);
    for (const bool readable : {true, false})
        for (const bool layers : {true, false}) {
            SCOPED_TRACE(std::string(readable ? "readable" : "unreadable") + (layers ? ", layers" : ", canvas only"));
            Document d;
            d.setCanvas(test::Pattern(60, 40));
            if (layers) {
                const Layer& first = d.AddPhotograph(Bitmap32(10, 10, 0xFF00FF00), 20, 20);
                d.AddPhotograph(Bitmap32(8, 6, 0xFFFF0000), 30, 30);
                d.SetSelection(&first);
            }
            d.MarkSaved();
            const Bitmap32 canvas = d.canvas();
            const Bitmap32 seen = d.Flatten();
            if (readable) {
                RunCardStep(d, card, Mone::None);
                EXPECT_EQ(d.bitmapLayerCount(), 2);
                EXPECT_EQ(d.canvas().width(), 300);
                // A second template keeps the photograph and the kept document.
                RunCardStep(d, card, Mone::None);
            } else {
                EXPECT_THROW(RunCardStep(d, folder + "/none.jpg", Mone::None), FileError);
                EXPECT_TRUE(d.canvas().samePixels(canvas));
            }
            EXPECT_TRUE(d.sourcePhoto().samePixels(seen));
            ASSERT_TRUE(d.cardSession().active());
            TakeOffFrame(d);
            EXPECT_FALSE(d.cardSession().active());
            EXPECT_TRUE(d.canvas().samePixels(canvas));
            EXPECT_TRUE(d.sourcePhoto().samePixels(seen));
            EXPECT_EQ(d.modifiedMark(), kMarkSaved);
            if (!layers) {
                EXPECT_EQ(d.layerCount(), 0);
                continue;
            }
            ASSERT_EQ(d.bitmapLayerCount(), 2);
            EXPECT_EQ(d.layer(0).bitmap.pixel(1, 1), 0xFF00FF00u);
            EXPECT_EQ(d.layer(1).bitmap.pixel(1, 1), 0xFFFF0000u);
            EXPECT_TRUE(d.bitmapSelected());
            EXPECT_EQ(d.selection()->bitmap.width(), 10);
        }
}

namespace {

// The pixels of the card's window at least `inset` pixels from its edge
// (the card's alpha below 250 all around them).
std::vector<std::uint8_t> WindowInterior(const Bitmap32& card, int inset) {
    const int w = card.width(), h = card.height();
    std::vector<std::uint8_t> open(static_cast<size_t>(w) * h), rows(open.size(), 0), inside(open.size(), 0);
    for (size_t i = 0; i < open.size(); ++i) open[i] = AlphaOf(card.bits()[i]) < 250;
    // A pixel stays when the 2 * inset + 1 pixels across it (then down) are all open.
    const int span = 2 * inset + 1;
    for (int y = 0; y < h; ++y) {
        int run = 0;
        for (int x = 0; x < w; ++x) {
            run = open[static_cast<size_t>(y) * w + x] ? run + 1 : 0;
            if (run >= span) rows[static_cast<size_t>(y) * w + x - inset] = 1;
        }
    }
    for (int x = 0; x < w; ++x) {
        int run = 0;
        for (int y = 0; y < h; ++y) {
            run = rows[static_cast<size_t>(y) * w + x] ? run + 1 : 0;
            if (run >= span) inside[static_cast<size_t>(y - inset) * w + x] = 1;
        }
    }
    return inside;
}

}  // namespace

// Every template the build ships makes a card, and the photograph covers the
// card's window, for a landscape and a portrait photograph. A warped photograph's
// outermost pixels fade out on purpose, so the window's edge (two pixels) and
// pixels where the photograph is at least half there count as covered.
TEST(CardStep, EveryShippedTemplateMakesACard) {
    const std::string root = ProgramFolder() + "/../bin";
    if (!std::filesystem::is_directory(root + "/Mixes")) GTEST_SKIP() << "no shipped templates in " << root;
    int cards = 0;
    for (int category = 0; category < kTemplateCategoryCount; ++category) {
        for (const std::string& path : ListCategoryTemplates(category, root)) {
            for (const auto& [w, h] : {std::pair{600, 400}, std::pair{300, 400}}) {
                SCOPED_TRACE(path + " " + std::to_string(w) + "x" + std::to_string(h));
                Document d;
                const Bitmap32 photo = test::Smooth(w, h);
                d.SetSourcePhoto(photo);
                ASSERT_NO_THROW(ApplyChosenCard(d, path, Mone::None));
                // A collage's further windows filled in order, each under the card.
                const std::vector<TemplateFrame> windows = ReadTemplateWindows(DescriptionPathFor(path));
                for (size_t k = 1; k < windows.size(); ++k)
                    ASSERT_NO_THROW(CommitFurtherPhoto(d, PlacePhoto(photo, windows[k], Mone::None, path)));
                const Layer& card = d.layer(static_cast<int>(windows.size()));
                const std::vector<std::uint8_t> window = WindowInterior(card.bitmap, 2);
                test::SetSettings(d, card, [](LayerSettings& s) { s.visible = false; });
                const Bitmap32 photos = d.Flatten();
                test::SetSettings(d, card, [](LayerSettings& s) { s.visible = true; });
                int uncovered = 0;
                for (size_t i = 0; i < window.size(); ++i) uncovered += window[i] && AlphaOf(photos.bits()[i]) < 128;
                EXPECT_EQ(uncovered, 0);
                const int cardWidth = card.bitmap.width();
                FinishTemplate(d, d.Flatten(), true);
                EXPECT_EQ(d.canvas().width(), cardWidth);
                ++cards;
            }
        }
    }
    EXPECT_GT(cards, 0);
}

TEST(CardStep, ACollageFillsItsWindowsInOrder) {
    for (const int count : {2, 4}) {
        const std::string card = test::MakeCollage(test::FreshFolder(std::to_string(count)), count);
        Document d;
        d.SetUndoSteps(3);
        d.setCanvas(Bitmap32(160, 120, 0xFF102030));
        RunCardStep(d, card, Mone::SepiaPhoto);
        ASSERT_EQ(d.cardSession().windows.size(), static_cast<size_t>(count));
        EXPECT_EQ(d.cardSession().windows[1], (FloatRect{115, 100, 195, 160}));
        // The first window has the document's photograph; the others wait in order.
        EXPECT_EQ(NextEmptyWindow(d), 1);
        EXPECT_EQ(EmptyWindowAt(d, 60, 130), -1);  // the first is filled
        EXPECT_EQ(EmptyWindowAt(d, 300, 10), -1);  // not in a window
        for (int w = 1; w < count; ++w) {
            EXPECT_EQ(EmptyWindowAt(d, 20 + 95 * w + 40, 130), w);  // a click on it asks for its photograph
            const Bitmap32 photo(40, 90, MakeColor32(200, 40 * w, 0));
            CommitFurtherPhoto(d, PrepareFurtherPhoto(d, photo, NextEmptyWindow(d)));
            const Layer& placed = *d.selection();
            EXPECT_EQ(&d.layer(0), &placed);  // under the card, with the others
            // Covered as the first: the window's width for a portrait photograph, 5 % more, centred on it.
            EXPECT_NEAR((placed.location.left + placed.location.right) / 2, 20 + 95 * w + 40, 0.01);
            EXPECT_NEAR(placed.location.bottom - placed.location.top, 80 * 90 / 40.0 * 1.05, 0.6);
            EXPECT_TRUE(placed.cropped);
            EXPECT_NE(placed.bitmap.pixel(20, 45), photo.pixel(20, 45));  // tinted as the card's step said
        }
        EXPECT_EQ(NextEmptyWindow(d), -1);
        // A photograph taken back leaves its window empty again; undo brings it back.
        ASSERT_TRUE(Undo(d));
        EXPECT_EQ(NextEmptyWindow(d), count - 1);
        // "Снять рамку" brings the document back whole, however many windows were filled.
        TakeOffFrame(d);
        EXPECT_EQ(d.canvas().pixel(0, 0), 0xFF102030u);
        EXPECT_EQ(d.bitmapLayerCount(), 0);
        EXPECT_EQ(NextEmptyWindow(d), -1);
    }
}

TEST(CardStep, AFurtherWindowThatCannotBeUsedIsToldAfterTheFirstPhotograph) {
    const std::string folder = test::FreshFolder();
    const std::string card = test::MakeTemplate(
        folder, "01.jpg", Bitmap32(300, 200, 0xFFC08040), test::WindowMask(300, 200, 50, 40, 200, 120),
        test::FrameIni(50, 40, 200, 120) + "[Frame2]\r\nx0=5\r\ny0=5\r\nx1=abc\r\n");
    Document d;
    d.setCanvas(Bitmap32(160, 120, 0xFF102030));
    EXPECT_THROW(RunCardStep(d, card, Mone::None), TemplateError);
    EXPECT_EQ(d.bitmapLayerCount(), 2);  // the card and the first photograph
    EXPECT_EQ(d.cardSession().windows.size(), 1u);
    // A reader that knows only "Frame" sees the first window as it was.
    EXPECT_EQ(ReadTemplateDescription(folder + "/01.INI").x1, 200);
}

TEST(CardStep, ACardsSuggestedWordsBecomeACaptionTheCustomerEdits) {
    const std::string words =
        "[Caption]\r\nText=С днём рождения,\\nМаша!\r\nFont=Old Standard TT\r\nSize=36\r\nStyle=bi\r\n"
        "Color=#A8244C\r\nAlign=right\r\nX=210\r\nY=165\r\nW=80\r\nH=30\r\n";
    const std::string card =
        SimpleCard(test::FreshFolder(), "01.jpg", 0xFFC08040, test::FrameIni(50, 40, 200, 120, words));
    Document d;
    d.setCanvas(Bitmap32(160, 120, 0xFF102030));
    CardStepWork work = PrepareCardStep(d, card, Mone::None);
    std::optional<CardCaption> c = SuggestedCaptionOf(work.parts);
    ASSERT_TRUE(c);
    // The lines, the font and the colour as the card gives them; 36 points on
    // the card at 300 dpi are as many pixels as 112 points at the editor's 96.
    ASSERT_EQ(c->source.lines.size(), 2u);
    EXPECT_EQ(c->source.lines[0], (CaptionLine{"С днём рождения,", CaptionAlignment::Right}));
    EXPECT_EQ(c->source.lines[1].text, "Маша!");
    EXPECT_EQ(c->source.family, "Old Standard TT");
    EXPECT_EQ(c->source.points, 113);
    EXPECT_EQ(c->source.dotsPerInch, 96.0);
    EXPECT_TRUE(c->source.bold && c->source.italic && !c->source.underline);
    EXPECT_EQ(c->source.style.text, 0xFFA8244Cu);
    EXPECT_TRUE(c->source.style.transparentBackground);
    EXPECT_EQ(c->source.canvasHeight, 200);
    EXPECT_EQ(c->cx, 250);
    EXPECT_EQ(c->cy, 180);

    // The caller draws it; the step lays it over the card, centred in the card's room for it.
    c->picture = Bitmap32(60, 20, 0xFFA8244C);
    work.caption = std::move(c);
    CommitCardStep(d, std::move(work), card, Mone::None);
    const Layer& top = d.layer(d.layerCount() - 1);
    ASSERT_EQ(d.cardSession().caption, &top);
    ASSERT_TRUE(top.liveCaption());
    EXPECT_EQ(top.liveCaption()->lines[1].text, "Маша!");
    test::ExpectRect(top.location, 220, 170, 280, 190);
    EXPECT_EQ(top.bitmap.drawMode, DrawMode::Blend);
    // The step's own words are no layer of the user's: another card needs no question...
    EXPECT_EQ(CardStepWouldRemove(d), CardStepLoss::None);
    // ...until they are changed as a picture, and then they are the user's.
    d.SetSelection(&top);
    CommitEffectResult(d, Bitmap32(60, 20, 0xFF57DBB3), "Инверсия");
    EXPECT_EQ(CardStepWouldRemove(d), CardStepLoss::DropLayers);
    // "Готово" keeps them in the card; "Снять рамку" takes them off with it.
    TakeOffFrame(d);
    EXPECT_EQ(d.bitmapLayerCount(), 0);

    // A card without words, or a card whose window could not be opened, suggests none.
    Document plain;
    plain.setCanvas(Bitmap32(160, 120, 0xFF102030));
    EXPECT_FALSE(SuggestedCaptionOf(PrepareCardStep(plain, SimpleCard(test::FreshFolder("plain")), Mone::None).parts));
}

TEST(CardStep, ACollagesPhotographNeverShowsInAnotherWindow) {
    // Windows of 80 x 60 at x = 20, 115, 210, 15 pixels apart: a wide
    // photograph covering one reaches far past its sides.
    const std::string card = test::MakeCollage(test::FreshFolder(), 3);
    Document d;
    d.setCanvas(Bitmap32(400, 80, 0xFF102030));  // the first photograph: as wide as three windows
    RunCardStep(d, card, Mone::None);
    const Layer& first = *d.cardSession().photo;
    EXPECT_LE(first.location.left, 20.f);
    EXPECT_LE(first.location.right, 115.f);  // stops where the second window begins
    EXPECT_EQ(NextEmptyWindow(d), 1);        // and so leaves it empty
    const Bitmap32 wide(300, 60, 0xFF20A040);
    CommitFurtherPhoto(d, PrepareFurtherPhoto(d, wide, 1));
    const Layer& middle = *d.selection();
    EXPECT_GE(middle.location.left, 100.f);   // the first window ends at 100
    EXPECT_LE(middle.location.right, 210.f);  // the third begins at 210
    EXPECT_LE(middle.location.left, 115.f);   // its own window stays covered
    EXPECT_GE(middle.location.right, 195.f);
    EXPECT_LE(middle.location.top, 100.f);
    EXPECT_GE(middle.location.bottom, 160.f);
    // The picture is cut, not squeezed: as many card pixels a picture pixel as before.
    EXPECT_NEAR((middle.location.right - middle.location.left) / middle.bitmap.width(), 60 * 1.05 / 60, 0.01);
    EXPECT_EQ(NextEmptyWindow(d), 2);
}
