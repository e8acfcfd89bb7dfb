#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/commands/Caption.h"
#include "core/commands/PreviewSession.h"
#include "core/document/Undo.h"
#include "core/util/Progress.h"

using namespace viramo;

namespace {

// A block font: every character 8 pixels wide, lines 20 high. A letter is a
// 6 x 12 block at full coverage with a half-covered column on its right, so
// the coverage the mask carries can be told from the colour.
class BlockFont : public CaptionFont {
public:
    int lineHeight() const override { return 20; }
    int width(const std::string& s) const override { return 8 * static_cast<int>(s.size()); }
    void draw(Bitmap32& surface, int x, int y, const std::string& s, Color32 colour) const override {
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == ' ') continue;
            const int left = x + 8 * static_cast<int>(i);
            for (int dy = 4; dy < 16; ++dy) {
                for (int dx = 0; dx < 6; ++dx) surface.setPixelS(left + dx, y + dy, colour);
                // Half coverage blended over the surface, premultiplied-style.
                const Color32 under = surface.pixelS(left + 6, y + dy);
                auto mix = [](int a, int b) { return static_cast<Color32>((a + b) / 2); };
                surface.setPixelS(left + 6, y + dy,
                                  MakeColor32(mix(RedOf(under), RedOf(colour)), mix(GreenOf(under), GreenOf(colour)),
                                              mix(BlueOf(under), BlueOf(colour)),
                                              mix(AlphaOf(under), AlphaOf(colour))));
            }
        }
    }
};

std::vector<CaptionLine> Lines(std::initializer_list<std::pair<const char*, CaptionAlignment>> l) {
    std::vector<CaptionLine> out;
    for (const auto& [text, a] : l) out.push_back({text, a});
    return out;
}

}  // namespace

TEST(Caption, SurfaceSizeAndLinePositions) {
    const BlockFont font;
    // An empty text: two spaces wide, the two 5-pixel margins high.
    const CaptionLayout empty = LayoutCaption({}, font);
    EXPECT_EQ(empty.width, 16);
    EXPECT_EQ(empty.height, 10);
    EXPECT_TRUE(empty.lines.empty());

    // One line: its width plus two spaces, one line plus 10, drawn from y = 5 after a space.
    const CaptionLayout one = LayoutCaption(Lines({{"Text", CaptionAlignment::Left}}), font);
    EXPECT_EQ(one.width, 32 + 16);
    EXPECT_EQ(one.height, 30);
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_EQ(one.lines[0].x, 1);
    EXPECT_EQ(one.lines[0].y, 5);
    EXPECT_EQ(one.lines[0].text, " Text");

    // Three alignments under a widest line of 80 pixels; the centred one rounds halves to even.
    const CaptionLayout three = LayoutCaption(Lines({{"0123456789", CaptionAlignment::Left},
                                                     {"abc", CaptionAlignment::Centre},
                                                     {"abcd", CaptionAlignment::Right}}),
                                              font);
    ASSERT_EQ(three.lines.size(), 3u);
    EXPECT_EQ(three.lines[0].x, 1);
    EXPECT_EQ(three.lines[1].x, 28);  // round((80 - 24) / 2)
    EXPECT_EQ(three.lines[2].x, 48);  // ends at W plus its leading space
    EXPECT_EQ(three.lines[2].y, 45);
    EXPECT_EQ(three.height, 70);
    EXPECT_EQ(CaptionLineX(CaptionAlignment::Centre, 81, 0, 24), 28);  // 28.5 -> 28
    EXPECT_EQ(CaptionLineX(CaptionAlignment::Centre, 83, 0, 24), 30);  // 29.5 -> 30
}

TEST(Caption, LeadingTabsIndentTenPixelsEachAndAreNotDrawn) {
    const BlockFont font;
    const CaptionLayout l = LayoutCaption(Lines({{"\t\tabc", CaptionAlignment::Left}, {"abc", CaptionAlignment::Left}}),
                                          font);
    EXPECT_EQ(l.lines[0].x - l.lines[1].x, 20);
    EXPECT_EQ(l.lines[0].text, " abc");
    // The indented line still fits: the surface is wide enough for it.
    EXPECT_GE(l.width, l.lines[0].x + font.width(l.lines[0].text));
}

TEST(Caption, TransparentBackgroundIsTheTextColourWithCoverageAsAlpha) {
    const BlockFont font;
    CaptionStyle style;
    style.text = 0xFF2040C0;
    style.background = 0xFF00FF00;  // plays no part
    const Bitmap32 p = CaptionPicture(Lines({{"T", CaptionAlignment::Left}}), font, style);
    ASSERT_EQ(p.width(), 24);
    EXPECT_EQ(p.drawMode, DrawMode::Blend);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) EXPECT_EQ(p.pixel(x, y) & 0xFFFFFF, 0x2040C0u) << x << "," << y;
    // The letter " T" starts after one space: x = 1 + 8.
    EXPECT_EQ(AlphaOf(p.pixel(9, 10)), 255);
    EXPECT_EQ(AlphaOf(p.pixel(15, 10)), 63);  // the half-covered column: white 127 at alpha 127
    EXPECT_EQ(AlphaOf(p.pixel(3, 10)), 0);    // between letters
    EXPECT_EQ(AlphaOf(p.pixel(9, 2)), 0);     // the top margin
}

TEST(Caption, OpaqueBackgroundIsARectangleWithTheText) {
    const BlockFont font;
    CaptionStyle style;
    style.transparentBackground = false;
    style.text = 0x00FF0000;  // colours are made opaque
    style.background = 0x00FFFFFF;
    const Bitmap32 p = CaptionPicture(Lines({{"T", CaptionAlignment::Left}}), font, style);
    EXPECT_EQ(p.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(p.pixel(9, 10), 0xFFFF0000u);
    // An empty text: a thin strip of the background colour.
    const Bitmap32 strip = CaptionPicture({}, font, style);
    EXPECT_EQ(strip.width(), 16);
    EXPECT_EQ(strip.height(), 10);
    EXPECT_EQ(strip.pixel(15, 9), 0xFFFFFFFFu);
}

TEST(Caption, MasterAlphaFollowsTheTransparency) {
    const std::pair<int, int> cases[] = {{0, 255}, {80, 51}, {50, 127}, {10, 229}, {1, 252}};
    for (const auto& [t, alpha] : cases) EXPECT_EQ(CaptionMasterAlpha(t), alpha) << t;
}

TEST(Caption, PreviewsReplaceEachOtherAndCancelRemovesTheLast) {
    Document d;
    d.setCanvas(Bitmap32(400, 300, 0xFF808080));
    d.AddPhotograph(Bitmap32(50, 50, 0xFF0000FF), 100, 100);
    const int before = d.bitmapLayerCount();
    const Layer* preview = nullptr;
    for (int i = 0; i < 3; ++i) preview = &MakeCaptionLayer(d, Bitmap32(40, 20, 0xFF000000), 80, 200, 150, preview);
    EXPECT_EQ(d.bitmapLayerCount(), before + 1);
    ASSERT_EQ(d.selection(), preview);
    EXPECT_EQ(preview->location, (FloatRect{180, 140, 220, 160}));
    EXPECT_EQ(preview->bitmap.masterAlpha, 51);
    EXPECT_EQ(preview->bitmap.filter, StretchFilter::Linear);
    EXPECT_TRUE(preview->scaled);
    for (int i = d.indexOf(preview) + 1; i < d.layerCount(); ++i) EXPECT_FALSE(d.layer(i).isBitmap());  // on top
    RemoveCaptionPreview(d, preview);
    EXPECT_EQ(d.bitmapLayerCount(), before);
    // Nothing made: Cancel changes nothing.
    RemoveCaptionPreview(d, nullptr);
    EXPECT_EQ(d.bitmapLayerCount(), before);
}

TEST(Caption, DrawingReportsProgressPerLineAndStopsWhenCancelled) {
    const BlockFont font;
    std::vector<CaptionLine> lines(8, CaptionLine{"ABC", CaptionAlignment::Left});
    for (const bool transparent : {true, false}) {
        CaptionStyle style;
        style.transparentBackground = transparent;
        Progress progress;
        {
            const ProgressScope scope(&progress, 0.0, 0.5);
            CaptionPicture(lines, font, style);
            EXPECT_GT(progress.fraction(), 0.0) << transparent;
        }
        EXPECT_EQ(progress.fraction(), 0.5) << transparent;
        Progress stopped;
        stopped.cancel();
        const ProgressScope scope(&stopped);
        EXPECT_THROW(CaptionPicture(lines, font, style), Cancelled) << transparent;
    }
}

// A font that sets its drawing up once a caption, and like a painter may
// finish its work on the surface only when the pen is let go: every line of a
// caption goes through the one pen made for the surface, and the picture is
// what drawing line by line gives.
class PenFont : public BlockFont {
public:
    mutable int pens = 0, lines = 0, open = 0;
    std::unique_ptr<Pen> pen(Bitmap32& surface, Color32 colour) const override {
        struct CountingPen : Pen {
            const PenFont& font;
            Bitmap32& surface;
            Color32 colour;
            std::vector<std::pair<std::pair<int, int>, std::string>> held;
            CountingPen(const PenFont& f, Bitmap32& s, Color32 c) : font(f), surface(s), colour(c) { ++font.open; }
            ~CountingPen() override {
                for (const auto& [at, text] : held) font.BlockFont::draw(surface, at.first, at.second, text, colour);
                --font.open;
            }
            void draw(int x, int y, const std::string& s) override {
                ++font.lines;
                held.push_back({{x, y}, s});
            }
        };
        ++pens;
        return std::make_unique<CountingPen>(*this, surface, colour);
    }
};

TEST(Caption, OnePenDrawsAllTheLinesOfACaption) {
    const std::vector<CaptionLine> lines(7, CaptionLine{"AB", CaptionAlignment::Centre});
    for (const bool transparent : {true, false}) {
        CaptionStyle style;
        style.transparentBackground = transparent;
        style.text = 0xFF2040C0;
        const PenFont pen;
        const Bitmap32 through = CaptionPicture(lines, pen, style);
        EXPECT_EQ(pen.pens, 1) << transparent;
        EXPECT_EQ(pen.lines, 7) << transparent;
        const Bitmap32 byLine = CaptionPicture(lines, BlockFont(), style);
        ASSERT_EQ(through.pixelCount(), byLine.pixelCount());
        EXPECT_TRUE(std::equal(through.bits(), through.bits() + through.pixelCount(), byLine.bits())) << transparent;
        // Stopped between lines, the pen is let go all the same.
        const PenFont stopped;
        Progress progress;
        progress.cancel();
        const ProgressScope scope(&progress);
        EXPECT_THROW(CaptionPicture(lines, stopped, style), Cancelled);
        EXPECT_EQ(stopped.open, 0);
    }
}

TEST(Caption, ANewLayerPreviewSessionOwnsTheCaptionLayer) {
    Document d;
    d.setCanvas(Bitmap32(400, 300, 0xFF808080));
    d.AddPhotograph(Bitmap32(50, 50, 0xFF0000FF), 100, 100);
    d.SetSelection(nullptr);
    RecordUndo(d, UndoKind::Effect);  // the command before, which the caption leaves alone
    const int before = d.bitmapLayerCount();
    auto show = [&](PreviewSession& session) {
        session.ShowLayer([&]() -> const Layer& {
            return AddCaptionLayer(d, CaptionLayer(Bitmap32(40, 20, 0xFF000000), 80, 200, 150));
        });
    };
    {  // previews replace each other; "Отмена" takes the last away
        PreviewSession session(d, PreviewSession::NewLayer{});
        for (int i = 0; i < 3; ++i) show(session);
        EXPECT_EQ(d.bitmapLayerCount(), before + 1);
        ASSERT_EQ(d.selection(), session.shownLayer());
        EXPECT_EQ(session.shownLayer()->location, (FloatRect{180, 140, 220, 160}));
        EXPECT_EQ(session.shownLayer()->bitmap.masterAlpha, 51);
        EXPECT_EQ(session.shownLayer()->bitmap.filter, StretchFilter::Linear);
        session.Restore();
        EXPECT_EQ(d.bitmapLayerCount(), before);
        session.KeepLayer();
    }
    EXPECT_EQ(d.bitmapLayerCount(), before);
    {  // a session that ends without keeping takes its layer away
        PreviewSession session(d, PreviewSession::NewLayer{});
        show(session);
    }
    EXPECT_EQ(d.bitmapLayerCount(), before);
    const Layer* kept = nullptr;
    {  // kept: the last one stays, selected
        PreviewSession session(d, PreviewSession::NewLayer{});
        show(session);
        show(session);
        kept = session.shownLayer();
        session.KeepLayer();
    }
    EXPECT_EQ(d.bitmapLayerCount(), before + 1);
    EXPECT_EQ(d.selection(), kept);
    EXPECT_EQ(d.undo().undoKind, UndoKind::Effect);
    EXPECT_EQ(d.undo().undoLayerIndex, kCanvasLayerIndex);
}
