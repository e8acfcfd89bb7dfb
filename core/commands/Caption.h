#pragma once
// Captions: typed text laid out line by line, rendered onto a surface of its
// own and dropped onto the document as an ordinary bitmap layer.
#include <memory>
#include <string>
#include <vector>

#include "core/document/CaptionSource.h"
#include "core/document/Document.h"

namespace viramo {

// A caption's one font: measuring and anti-aliased drawing of a line. The
// window system supplies it; the core only arranges the lines.
class CaptionFont {
public:
    virtual ~CaptionFont() = default;
    virtual int lineHeight() const = 0;                      // height of one line of text, pixels
    virtual int width(const std::string& utf8) const = 0;    // advance width of the string, pixels
    // Draws the string with its top-left corner at (x, y) in colour (opaque),
    // anti-aliased and blended over what the surface holds.
    virtual void draw(Bitmap32& surface, int x, int y, const std::string& utf8, Color32 colour) const = 0;

    // The lines of one caption, drawn one after another on one surface in one
    // colour, each as draw() would. A font whose drawing costs a set-up (a
    // painter, a glyph cache) makes it once here for all the lines.
    class Pen {
    public:
        virtual ~Pen() = default;
        virtual void draw(int x, int y, const std::string& utf8) = 0;
    };
    // The surface must outlive the pen, and is only changed through it while
    // the pen lives; what it drew is all in the surface once the pen is gone.
    virtual std::unique_ptr<Pen> pen(Bitmap32& surface, Color32 colour) const;
};

constexpr int kCaptionTabIndent = 10;  // pixels per leading tab
constexpr int kCaptionTopMargin = 5;

// Left edge of a line: left 10n + 1, right W + 10n - width, centre
// round((W - width) / 2) + 10n, with W the widest line and n leading tabs.
int CaptionLineX(CaptionAlignment alignment, int widest, int tabs, int textWidth);

struct PlacedCaptionLine {
    int x = 0, y = 0;
    std::string text;  // what is drawn: one space, then the line without its tabs
};

struct CaptionLayout {
    int width = 0, height = 0;  // the surface
    std::vector<PlacedCaptionLine> lines;
};

// The surface is the widest line plus two spaces wide and lines x line height
// + 10 high. A line's width counts each leading tab as its 10-pixel indent, so
// an indented line never runs off the surface.
CaptionLayout LayoutCaption(const std::vector<CaptionLine>& lines, const CaptionFont& font);

// The caption's pictures are worked out line by line: each reports its progress
// per line drawn (and per band of rows while the mask becomes the picture) and
// throws Cancelled between them once the work was asked to stop.

// The mask pass: white anti-aliased text on transparent black.
Bitmap32 RenderCaptionMask(const std::vector<CaptionLine>& lines, const CaptionFont& font);

// The caption layer's picture. Transparent background: the text colour
// everywhere, alpha the letters' coverage. Otherwise the text in its colour on
// an opaque rectangle of the background colour. Draw mode blend.
Bitmap32 CaptionPicture(const std::vector<CaptionLine>& lines, const CaptionFont& font, const CaptionStyle& style);

// 255 - round(T * 255 / 100): 0 % gives 255, 80 % gives 51.
std::uint8_t CaptionMasterAlpha(int transparencyPercent);

// The caption layer, not yet in a document: the picture at its natural size
// centred on canvas point (cx, cy), with its master alpha, draw mode blend.
std::unique_ptr<Layer> CaptionLayer(Bitmap32 picture, int transparencyPercent, double cx, double cy);
// Puts a caption layer on top of the stack, selected, with linear resampling. With a
// history, one step of its own; no undo record otherwise.
const Layer& AddCaptionLayer(Document& doc, std::unique_ptr<Layer> layer);

// The caption editor's OK on a caption already placed: the new caption takes
// the old one's place in the stack, centred where it was and scaled as the
// user had scaled it, with its flags; selected. One step of the history.
const Layer& ReplaceCaptionLayer(Document& doc, const Layer& old, std::unique_ptr<Layer> layer);

// Puts the caption picture on top of the stack, centred on canvas point
// (cx, cy) at its natural size, with its master alpha, linear resampling, and
// selected. A previous preview of the same opening (still in the stack) is
// removed first, so one opening leaves at most one caption. No undo record.
const Layer& MakeCaptionLayer(Document& doc, Bitmap32 picture, int transparencyPercent, double cx, double cy,
                              const Layer* previousPreview);

// Cancel of the caption editor: removes the preview, when it is still there.
void RemoveCaptionPreview(Document& doc, const Layer* preview);

}  // namespace viramo
