/*
 * Implements the print dialog's sizing arithmetic, together with the page bitmap, paper sizes and
 * unit conversions. The placement is a float rectangle in page dots. TransMera turns its size into
 * the two fields in the current unit. Each field write rounds through FieldValue, then CorrectSize
 * moves right and bottom to left and top plus field x dots per unit, so rectangle and fields
 * agree. SetLayer picks a rectangle with PlaceByMode, then passes it through the fields the same
 * way.
 */
#include "core/output/PrintLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/gfx/Blend.h"
#include "core/util/Parallel.h"
#include "core/util/Numbers.h"

namespace viramo {

namespace {

void fillRect(Bitmap32& b, int left, int top, int right, int bottom, Color32 c) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, b.width());
    bottom = std::min(bottom, b.height());
    // Clipping can leave right left of left; std::max then makes the row range empty instead of
    // reversed.
    for (int y = top; y < bottom; ++y) std::fill(b.scanLine(y) + left, b.scanLine(y) + std::max(left, right), c);
}

// |round(a - b)| as a whole number of dots, kept within what a picture can have.
int dotsBetween(double a, double b) {
    const double d = std::fabs(a - b);
    // The cap keeps the cast to int defined, since 1e9 fits in an int.
    if (!(d <= 1e9)) return 1000000000;  // also NaN: refused later as too large
    // The difference is rounded, then made positive. For example, right 350.6 and left 100.2 give
    // 250.4, which becomes 250, and a reversed rectangle gives the same size.
    return static_cast<int>(std::fabs(static_cast<double>(Rnd(a - b))));
}

int roundedPosition(double v) {
    // Positions that are too far out, or NaN, become 0 so that RndI gets a value it can represent.
    if (!(std::fabs(v) <= 1e9)) return 0;
    return RndI(v);
}

FloatRect floatRect(double l, double t, double r, double b) {
    return FloatRect{static_cast<float>(l), static_cast<float>(t), static_cast<float>(r), static_cast<float>(b)};
}

}  // namespace

double FieldValue(double x) {
    if (!(x > 0)) return 0;  // negatives and NaN
    if (x > kPrintFieldMax) return kPrintFieldMax;
    // For example, 7.0556 becomes 705.56, rounds to 706, and is shown as 7.06.
    return static_cast<double>(Rnd(x * 100.0)) / 100.0;
}

int PrintResolutionFor(double w, double h) {
    const double area = w * h;
    // Zero, negative or NaN areas keep the default resolution.
    if (!(area > 0) || area * kPrintResolution * kPrintResolution <= kPrintPageDotLimit) return kPrintResolution;
    // For paper of 40 x 50 in: 2000 x 600² = 720e6 exceeds 72e6, and sqrt(72e6 / 2000) ≈ 189.7
    // gives 189 dpi. 2000 x 189² ≈ 71.4e6 then fits.
    return std::max(1, static_cast<int>(std::floor(std::sqrt(kPrintPageDotLimit / area))));
}

Bitmap32 MakePrintPage(int width, int height) {
    Bitmap32 page(width, height, 0x00FFFFFF);
    // The black band goes first and the white inner rectangle over it, which leaves a ring 20 dots
    // wide. On a 1000 x 1000 page, the black spans 100..900 and the white 120..880.
    fillRect(page, kPrintMargin, kPrintMargin, width - kPrintMargin, height - kPrintMargin, 0xFF000000);
    const int inner = kPrintMargin + kPrintMarkWidth;
    fillRect(page, inner, inner, width - inner, height - inner, 0xFFFFFFFF);
    return page;
}

float PrintPageZoom(int w, int h, int cw, int ch) {
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0) return 1.f;
    // The side that is relatively longer than the client area limits the zoom. An A4 page of 4961
    // x 7016 in 800 x 600 is taller, so the zoom is 600 / 7016 ≈ 0.0855, then 0.0713 after the
    // division.
    const double zoom = static_cast<double>(w) / h >= static_cast<double>(cw) / ch ? static_cast<double>(cw) / w
                                                                                  : static_cast<double>(ch) / h;
    return static_cast<float>(zoom / 1.2);
}

float PrintViewWheelZoom(float zoom, bool awayFromUser) {
    if (awayFromUser) return std::max(kPrintMinZoom, zoom / 1.1f);
    return std::min(kPrintMaxZoom, zoom * 1.1f);
}

void PrintLayout::setPage(int width, int height, int dpi) {
    pageWidth_ = width;
    pageHeight_ = height;
    // At least 1, so dotsPerUnit never yields 0 for TransMera to divide by.
    dpi_ = std::max(1, dpi);
}

void PrintLayout::setPicture(int width, int height) {
    pictureWidth_ = width;
    pictureHeight_ = height;
}

double PrintLayout::ratio() const {
    // An empty picture gets ratio 1, so the proportion rules never divide by zero.
    if (pictureWidth_ <= 0 || pictureHeight_ <= 0) return 1.0;
    return static_cast<double>(pictureWidth_) / pictureHeight_;
}

FloatRect PlaceByMode(PrintMode mode, int pw, int ph, int pageW, int pageH, double cx, double cy) {
    const double w = pw, h = ph, r = pw > 0 && ph > 0 ? w / h : 1.0;
    const double W = pageW, H = pageH, m = kPrintMargin;
    switch (mode) {
        case PrintMode::Original:
        // One pixel per dot, centred on (cx, cy).
        case PrintMode::Custom: return floatRect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
        case PrintMode::Fit: {
            // The room inside the margins, filled one way and centred the other.
            const double roomW = std::max(0.0, W - 2 * m), roomH = std::max(0.0, H - 2 * m);
            // A picture relatively wider than the room fills its width, otherwise its height. On a
            // 4961 x 7016 page the room is 4761 x 6816; a 2000 x 1000 picture (r = 2) takes 4761 x
            // 2380.5. The 1e-9 guards margins that use up the whole page.
            const double fw = r >= roomW / std::max(roomH, 1e-9) ? roomW : roomH * r;
            const double fh = fw / r;
            return floatRect((W - fw) / 2, (H - fh) / 2, (W + fw) / 2, (H + fh) / 2);
        }
        // The picture's proportions are ignored here.
        case PrintMode::Fill: return floatRect(m, m, W - m, H - m);
    }
    // Returned only for a value outside the four modes.
    return FloatRect{};
}

void PrintLayout::SetLayer(double cx, double cy) {
    // A custom placement is kept, and only the fields are refreshed in the current unit.
    if (mode == PrintMode::Custom && placed_) {
        TransMera();
        return;
    }
    // A picture stretched to the page would lose the mode again if its proportions were kept.
    if (mode == PrintMode::Fill) proportions = false;
    placement = PlaceByMode(mode, pictureWidth_, pictureHeight_, pageWidth_, pageHeight_, cx, cy);
    placed_ = true;
    TransMera();
    if (mode == PrintMode::Fit) {
        // The fields moved the right and bottom edges by their rounding: back to the middle.
        const double dx = (pageWidth_ - (double(placement.left) + placement.right)) / 2.0;
        const double dy = (pageHeight_ - (double(placement.top) + placement.bottom)) / 2.0;
        placement = floatRect(placement.left + dx, placement.top + dy, placement.right + dx, placement.bottom + dy);
    }
}

void PrintLayout::TransMera() {
    const double k = dotsPerUnit();
    // Both sizes are read before the first write changes the placement.
    const int wd = dotsBetween(placement.right, placement.left);
    const int hd = dotsBetween(placement.top, placement.bottom);
    // With proportions on, the second call decides: the rectangle's height sets the width to
    // height x r, overriding the width just written. In cm at 600 dpi, k ≈ 236.22, so a width of
    // 1181 dots becomes 5.00.
    ImageWidthChange(wd / k);
    ImageHeightChange(hd / k);
}

void PrintLayout::ImageWidthChange(double value) {
    widthField = FieldValue(value);
    // The derived value is also rounded and capped, like a typed one.
    if (proportions) heightField = FieldValue(widthField / ratio());
    CorrectSize();
}

void PrintLayout::ImageHeightChange(double value) {
    heightField = FieldValue(value);
    if (proportions) widthField = FieldValue(heightField * ratio());
    CorrectSize();
}

void PrintLayout::CorrectSize() {
    const double k = dotsPerUnit();
    // Left and top never move here; only the far edges follow the fields.
    placement.right = static_cast<float>(placement.left + widthField * k);
    placement.bottom = static_cast<float>(placement.top + heightField * k);
}

void PrintLayout::MeraChange(PrintUnit u) {
    unit = u;
    // The same rectangle is shown in the new unit, and rounding may shift right and bottom by a
    // fraction of a dot.
    TransMera();
}

ResizeContext PrintLayout::resizeContext(bool ctrl) const {
    ResizeContext c;
    c.ctrl = ctrl;
    c.anyShiftState = true;
    c.keepProportions = proportions;
    c.bitmapWidth = pictureWidth_;
    c.bitmapHeight = pictureHeight_;
    return c;
}

void PrintLayout::RBResizing(const FloatRect& old, const FloatRect& proposed, DragState drag, bool ctrl) {
    const ResizeResult r = RubberBandResizing(old, proposed, drag, resizeContext(ctrl));
    // An unchanged size counts as a move and leaves the mode as it is.
    if (r.changed) Resized(r.location);
    else Moved(r.location);
}

void PrintLayout::Resized(const FloatRect& location) {
    placement = location;
    TransMera();
    // A later SetLayer keeps this rectangle once the picture has been placed, because the mode is
    // now custom.
    mode = PrintMode::Custom;
}

PrintRect PrintedRect(const FloatRect& p) {
    return PrintRect{roundedPosition(p.left), roundedPosition(p.top), dotsBetween(p.right, p.left),
                     dotsBetween(p.top, p.bottom)};
}

bool IsOpaque(const Bitmap32& picture) {
    const Color32* p = picture.bits();
    const size_t n = picture.pixelCount();
    Color32 all = 0xFF000000u;
    // The alpha byte stays FF only if every pixel's alpha is FF. An empty picture counts as
    // opaque.
    for (size_t i = 0; i < n; ++i) all &= p[i];
    return (all & 0xFF000000u) == 0xFF000000u;
}

Bitmap32 OverWhitePaper(const Bitmap32& picture) {
    Bitmap32 out(picture.width(), picture.height());
    // Each worker writes only its own rows of out.
    ParallelRows(picture.height(), static_cast<long long>(picture.pixelCount()), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const Color32* s = picture.scanLine(y);
            Color32* d = out.scanLine(y);
            // Paper is opaque whatever the picture's alpha was.
            for (int x = 0; x < picture.width(); ++x) d[x] = BlendPixel(s[x], 0xFFFFFFFF) | 0xFF000000u;
        }
    });
    return out;
}

PaperSize PaperSizeMm(PrintPaper paper, bool landscape) {
    PaperSize s;
    switch (paper) {
        case PrintPaper::A4: s = {210, 297}; break;
        case PrintPaper::A5: s = {148, 210}; break;
        case PrintPaper::Photo10x15: s = {100, 150}; break;
        // 8.5 x 11 inches.
        case PrintPaper::Letter: s = {215.9, 279.4}; break;
    }
    // Landscape swaps the sides, so A4 becomes 297 x 210.
    if (landscape) std::swap(s.widthMm, s.heightMm);
    return s;
}

const char* PaperCaption(PrintPaper paper) {
    // Only the photograph paper gets a caption (with the × sign) that differs from its key.
    return paper == PrintPaper::Photo10x15 ? "10 \u00D7 15" : PaperKey(paper);
}

const char* PaperKey(PrintPaper paper) {
    switch (paper) {
        case PrintPaper::A4: return "A4";
        case PrintPaper::A5: return "A5";
        case PrintPaper::Photo10x15: return "10x15";
        case PrintPaper::Letter: return "Letter";
    }
    // Returned only for a value outside the four papers.
    return "A4";
}

std::optional<PrintPaper> PaperOfKey(const std::string& key) {
    std::string lower = key;
    // The cast to unsigned char keeps tolower defined for bytes above 127. Both sides are lowered,
    // so "LETTER" matches Letter and "10X15" matches the photograph paper.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (PrintPaper p : kPrintPapers) {
        std::string k = PaperKey(p);
        for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (k == lower) return p;
    }
    return std::nullopt;
}

// For example, 210 mm at 600 dpi is 4960.6, which rounds to 4961 dots.
int MmToDots(double mm, int dpi) { return RndI(mm / 25.4 * dpi); }

// For example, 210 mm is about 595.3 points.
double MmToPoints(double mm) { return mm / 25.4 * 72.0; }

}  // namespace viramo
