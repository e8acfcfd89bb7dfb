/*
 * Lays caption lines out with a font, draws them into a bitmap and puts that bitmap into the
 * document as a layer. LayoutCaption places each line, and DrawLines draws it, with one pen and a
 * cancel and progress point per line. CaptionPicture either draws straight onto an opaque
 * background or draws a white mask and turns it into coloured alpha in place. The layer functions
 * centre the picture, set its transparency and add it, replace an earlier caption or remove a
 * preview through DocumentEdit.
 */
#include "core/commands/Caption.h"

#include <algorithm>
#include <memory>

#include "core/document/DocumentEdit.h"
#include "core/util/Numbers.h"
#include "core/util/Progress.h"

namespace viramo {

namespace {

int LeadingTabs(const std::string& s) {
    int n = 0;
    while (n < static_cast<int>(s.size()) && s[static_cast<size_t>(n)] == '\t') ++n;
    return n;
}

// Forces the alpha byte to 255 and keeps the colour bytes.
constexpr Color32 Opaque(Color32 c) { return c | 0xFF000000u; }

// A line is the unit of drawing text: the progress moves, and cancelling stops, between lines. One pen draws them all.
void DrawLines(Bitmap32& surface, const CaptionLayout& layout, const CaptionFont& font, Color32 colour) {
    const size_t n = layout.lines.size();
    if (n == 0) return;
    // The pen holds references to the surface and the font, so it must not outlive this call.
    const std::unique_ptr<CaptionFont::Pen> pen = font.pen(surface, colour);
    for (size_t i = 0; i < n; ++i) {
        CheckCancelled();
        const PlacedCaptionLine& line = layout.lines[i];
        pen->draw(line.x, line.y, line.text);
        // Reports (i + 1) / n, so the last line reports 1.
        ReportProgress(static_cast<double>(i + 1) / static_cast<double>(n));
    }
}

// A font without a set-up of its own draws line by line.
class LineByLinePen : public CaptionFont::Pen {
public:
    LineByLinePen(const CaptionFont& font, Bitmap32& surface, Color32 colour)
        : font_(font), surface_(surface), colour_(colour) {}
    void draw(int x, int y, const std::string& utf8) override { font_.draw(surface_, x, y, utf8, colour_); }

private:
    const CaptionFont& font_;
    Bitmap32& surface_;
    Color32 colour_;
};

// Share of the transparent caption's work that drawing the mask takes; the rest is turning it into the picture.
constexpr double kMaskShare = 0.8;

}  // namespace

// The default pen draws each line with the font's own draw call; fonts can return a pen of their
// own.
std::unique_ptr<CaptionFont::Pen> CaptionFont::pen(Bitmap32& surface, Color32 colour) const {
    return std::make_unique<LineByLinePen>(*this, surface, colour);
}

int CaptionLineX(CaptionAlignment alignment, int widest, int tabs, int textWidth) {
    const int indent = kCaptionTabIndent * tabs;
    switch (alignment) {
        // widest already includes the indents, so right-aligned lines end at the same edge.
        case CaptionAlignment::Right: return widest + indent - textWidth;
        // Example with no tabs: widest 200 and text 150 give Right 50, Centre RndI(25.0) and Left
        // 1.
        case CaptionAlignment::Centre: return RndI((widest - textWidth) / 2.0) + indent;
        case CaptionAlignment::Left: break;
    }
    return indent + 1;
}

CaptionLayout LayoutCaption(const std::vector<CaptionLine>& lines, const CaptionFont& font) {
    CaptionLayout layout;
    const int h = lines.empty() ? 0 : font.lineHeight();
    std::vector<int> tabs, widths;
    int widest = 0;
    for (const CaptionLine& line : lines) {
        const int n = LeadingTabs(line.text);
        // Width is measured without the leading tabs, which become indentation instead.
        const int w = font.width(line.text.substr(static_cast<size_t>(n)));
        tabs.push_back(n);
        widths.push_back(w);
        widest = std::max(widest, w + kCaptionTabIndent * n);
    }
    // Two spaces' width of slack is added beyond the widest line.
    layout.width = widest + font.width("  ");
    // No lines give a height of only the two margins, because h is 0.
    layout.height = h * static_cast<int>(lines.size()) + 2 * kCaptionTopMargin;
    int y = kCaptionTopMargin;
    for (size_t i = 0; i < lines.size(); ++i) {
        PlacedCaptionLine placed;
        placed.x = CaptionLineX(lines[i].alignment, widest, tabs[i], widths[i]);
        placed.y = y;
        placed.text.reserve(lines[i].text.size() + 1);
        placed.text.push_back(' ');
        // Each placed line is a space followed by the text without its tabs.
        placed.text.append(lines[i].text, static_cast<size_t>(tabs[i]), std::string::npos);
        layout.lines.push_back(std::move(placed));
        y += h;
    }
    return layout;
}

Bitmap32 RenderCaptionMask(const std::vector<CaptionLine>& lines, const CaptionFont& font) {
    const CaptionLayout layout = LayoutCaption(lines, font);
    Bitmap32 mask(layout.width, layout.height, 0x00000000);
    DrawLines(mask, layout, font, 0xFFFFFFFF);
    return mask;
}

Bitmap32 CaptionPicture(const std::vector<CaptionLine>& lines, const CaptionFont& font, const CaptionStyle& style) {
    Bitmap32 picture;
    if (style.transparentBackground) {
        {
            // Drawing the mask reports progress in 0 to kMaskShare; converting it uses the rest.
            const ProgressScope drawing(0.0, kMaskShare);
            picture = RenderCaptionMask(lines, font);
        }
        // The mask becomes the picture where it lies: a caption of many lines
        // is tens of megabytes, and a second one costs as much again to fill.
        const Color32 rgb = style.text & 0x00FFFFFFu;
        const int w = picture.width(), h = picture.height();
        const ProgressScope converting(kMaskShare, 1.0);
        for (int y = 0; y < h; ++y) {
            // Cancellation and progress are checked every 64 rows, not on every row.
            if ((y & 63) == 0) {
                CheckCancelled();
                ReportProgress(static_cast<double>(y) / h);
            }
            Color32* p = picture.scanLine(y);
            for (int x = 0; x < w; ++x) {
                // White on transparent black: whether the renderer leaves the
                // coverage in the colour or in the alpha, their product is it.
                const Color32 m = p[x];
                // Example: alpha 255 with intensity 128 gives 128, as does alpha 128 with
                // intensity 255; at most 255 * 255 / 255, so it fits the alpha byte.
                const Color32 c = AlphaOf(m) * static_cast<Color32>(Intensity(m)) / 255;
                p[x] = rgb | (c << 24);
            }
        }
    } else {
        const CaptionLayout layout = LayoutCaption(lines, font);
        picture = Bitmap32(layout.width, layout.height, Opaque(style.background));
        DrawLines(picture, layout, font, Opaque(style.text));
    }
    // Both paths produce a picture that is blended when drawn.
    picture.drawMode = DrawMode::Blend;
    return picture;
}

std::uint8_t CaptionMasterAlpha(int transparencyPercent) {
    const int t = std::clamp(transparencyPercent, 0, 100);
    // Percent transparency turned into alpha. Example: 20 gives 255 - 51 = 204; 0 gives 255.
    return static_cast<std::uint8_t>(255 - RndI(t * 255 / 100.0));
}

void RemoveCaptionPreview(Document& doc, const Layer* preview) {
    // Does nothing for null or for a layer already gone from the document.
    if (!preview || doc.indexOf(preview) < 0) return;
    // UndoKind::None keeps removing a preview out of the undo history.
    DocumentEdit edit(doc, UndoKind::None);
    edit.Remove(*preview);
    edit.Commit();
}

std::unique_ptr<Layer> CaptionLayer(Bitmap32 picture, int transparencyPercent, double cx, double cy) {
    auto layer = std::make_unique<Layer>();
    layer->bitmap = std::move(picture);
    layer->bitmap.drawMode = DrawMode::Blend;
    layer->bitmap.masterAlpha = CaptionMasterAlpha(transparencyPercent);
    // A new pixel version marks the layer's pixels as new.
    layer->pixelVersion = NextPixelVersion();
    const double w = layer->bitmap.width(), h = layer->bitmap.height();
    // The layer is centred on (cx, cy), one bitmap pixel per document unit.
    const double left = cx - w / 2, top = cy - h / 2;
    layer->location = FloatRect{static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + w),
                                static_cast<float>(top + h)};
    return layer;
}

const Layer& AddCaptionLayer(Document& doc, std::unique_ptr<Layer> layer) {
    layer->bitmap.filter = StretchFilter::Linear;
    // Appending and selecting are committed together as one undoable edit.
    DocumentEdit edit(doc, UndoKind::Layers, "Надпись");
    const Layer& added = edit.Append(std::move(layer));
    edit.Select(&added);
    edit.Commit();
    return added;
}

const Layer& ReplaceCaptionLayer(Document& doc, const Layer& old, std::unique_ptr<Layer> layer) {
    const FloatRect& o = old.location;
    // Keeps the old layer's scale. Example: a 100-pixel-wide bitmap shown 200 wide gives 2, so a
    // new 150-pixel bitmap is shown 300 wide around the same centre; an empty old bitmap gives 1.
    const double sx = old.bitmap.width() > 0 ? (double(o.right) - o.left) / old.bitmap.width() : 1.0;
    const double sy = old.bitmap.height() > 0 ? (double(o.bottom) - o.top) / old.bitmap.height() : 1.0;
    const double cx = (double(o.left) + o.right) / 2.0, cy = (double(o.top) + o.bottom) / 2.0;
    const double w = layer->bitmap.width() * sx, h = layer->bitmap.height() * sy;
    layer->location = FloatRect{static_cast<float>(cx - w / 2), static_cast<float>(cy - h / 2),
                                static_cast<float>(cx + w / 2), static_cast<float>(cy + h / 2)};
    layer->bitmap.filter = old.bitmap.filter;
    layer->scaled = old.scaled;
    layer->cropped = old.cropped;
    DocumentEdit edit(doc, UndoKind::Layers, "Изменить надпись");
    // The index is taken before removal, so the new layer goes back into the old one's place.
    const int at = doc.indexOf(&old);
    edit.Remove(old);
    const Layer& put = edit.Insert(std::move(layer), at);
    edit.Select(&put);
    edit.Commit();
    return put;
}

const Layer& MakeCaptionLayer(Document& doc, Bitmap32 picture, int transparencyPercent, double cx, double cy,
                              const Layer* previousPreview) {
    // The previous preview is removed outside the undo history before the caption is added as an
    // undoable step.
    RemoveCaptionPreview(doc, previousPreview);
    return AddCaptionLayer(doc, CaptionLayer(std::move(picture), transparencyPercent, cx, cy));
}

}  // namespace viramo
