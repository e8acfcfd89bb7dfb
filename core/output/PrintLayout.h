#pragma once
// The numbers of the print dialog: the page with its margin mark, the view's
// zoom, where the picture sits on the page for each sizing mode, the exact
// size in centimetres or inches, the handles' resizing rule, and the picture
// as it goes to the printer. Placements are in page dots (printer dots of the
// printable area).
#include <optional>
#include <string>

#include "core/document/RubberBandResizing.h"
#include "core/gfx/Bitmap32.h"

namespace viramo {

// The page is laid out in dots of this resolution, on paper and in PDF files
// alike, unless the paper is so large that the page would pass
// kPrintPageDotLimit (or the printer takes another).
constexpr int kPrintResolution = 600;
// The dialog keeps the page as a bitmap of its dots: paper so large that the
// page would pass this many dots at kPrintResolution is laid out more coarsely.
constexpr double kPrintPageDotLimit = 72e6;
// kPrintResolution, or the whole number of dots per inch (at least 1) that keeps
// a page of widthInches x heightInches within kPrintPageDotLimit.
int PrintResolutionFor(double widthInches, double heightInches);
// The margin mark: an opaque black band from 100 to 120 dots inside each edge.
constexpr int kPrintMargin = 100;
constexpr int kPrintMarkWidth = 20;
// The page view zooms with the wheel between these.
constexpr float kPrintMinZoom = 0.01f;
constexpr float kPrintMaxZoom = 20.f;
// The exact-size fields hold 0..30000.
constexpr double kPrintFieldMax = 30000;

enum class PrintMode { Original, Fit, Fill, Custom };
enum class PrintUnit { Cm, Inch };

// Dots of a page laid out at dpi to one unit of the exact-size fields: the
// fields measure what the paper shows.
constexpr double DotsPerUnit(PrintUnit u, int dpi) { return u == PrintUnit::Cm ? dpi / 2.54 : dpi; }
// A length in dots of a page laid out at dpi, in millimetres on the paper.
constexpr double DotsToMm(double dots, int dpi) { return dots / dpi * 25.4; }

// A field value as shown: rounded to two decimals (halves to even) and kept to 0..30000.
double FieldValue(double x);

// The page bitmap: width x height cleared to 00FFFFFF with the margin mark.
// It is only shown, never printed.
Bitmap32 MakePrintPage(int width, int height);

// The zoom at which the page fits the view's client area, divided by 1.2 so a
// border of the view shows round it; 1 for empty sizes.
float PrintPageZoom(int pageWidth, int pageHeight, int clientWidth, int clientHeight);
// One wheel step: towards the user zooms in (x 1.1, at most 20), away from the
// user zooms out (/ 1.1, at least 0.01), as the editor's own view does.
float PrintViewWheelZoom(float zoom, bool awayFromUser);

// Where a w x h picture goes on a W x H page by the mode, before the exact-size
// fields round it: "Оригинальный" one pixel per dot centred on (cx, cy) (and
// "Пользовательский" likewise, for a page built afresh); "Уместить на
// странице" as large as the margins allow, proportions kept, in the middle of
// the page; "Заполнить страницу" the page inside the margins.
FloatRect PlaceByMode(PrintMode mode, int w, int h, int W, int H, double cx, double cy);

// The state of the dialog's sizing: mode, "Соблюдать пропорции", unit, the
// placement of the picture and the two exact-size fields. Every operation
// keeps placement and fields in step as the dialog shows them.
class PrintLayout {
public:
    // The page's size in dots, laid out at dpi dots per inch.
    void setPage(int width, int height, int dpi = kPrintResolution);
    void setPicture(int width, int height);  // the composition, pixels
    int resolution() const { return dpi_; }
    double dotsPerUnit() const { return DotsPerUnit(unit, dpi_); }
    int pageWidth() const { return pageWidth_; }
    int pageHeight() const { return pageHeight_; }
    int pictureWidth() const { return pictureWidth_; }
    int pictureHeight() const { return pictureHeight_; }
    double ratio() const;  // r = w / h of the composition

    // A new page drops the picture: the next SetLayer places it afresh.
    void DropLayer() { placed_ = false; }
    bool placed() const { return placed_; }

    // Places the picture by the mode, then TransMera. (cx, cy) is the page
    // point under the middle of the view, where "Оригинальный" centres it.
    // In "Пользовательский" a placed picture stays and only TransMera runs; a
    // picture not yet placed (the page was rebuilt) is placed as
    // "Оригинальный" places it. "Заполнить страницу" turns proportions off.
    // "Уместить на странице" stays in the middle of the page once the fields
    // have rounded its size.
    void SetLayer(double cx, double cy);
    // The placement's size, in the unit, into the width field, then the height
    // field; each write runs that field's change handling.
    void TransMera();
    // A width typed (or written): with proportions the height follows as
    // width / r; then CorrectSize. Likewise for the height (width = height x r).
    void ImageWidthChange(double value);
    void ImageHeightChange(double value);
    // Right and bottom from the fields; left and top stay.
    void CorrectSize();
    // Another unit: the fields are rewritten from the placement.
    void MeraChange(PrintUnit unit);

    // What the handles apply while they resize: symmetric about the old centre
    // with Ctrl, the composition's proportions when they are kept.
    ResizeContext resizeContext(bool ctrl) const;
    // One resizing step of the handles: the rule above, then Resized.
    void RBResizing(const FloatRect& oldLocation, const FloatRect& proposed, DragState drag, bool ctrl);
    // The handles left the picture at location: TransMera, and the mode becomes
    // "Пользовательский". A move changes nothing here.
    void Resized(const FloatRect& location);
    // The picture was moved with the mouse.
    void Moved(const FloatRect& location) { placement = location; }

    PrintMode mode = PrintMode::Original;
    bool proportions = true;
    PrintUnit unit = PrintUnit::Cm;
    FloatRect placement;
    double widthField = 0, heightField = 0;

private:
    void writeWidth(double value);
    void writeHeight(double value);

    int pageWidth_ = 0, pageHeight_ = 0;
    int dpi_ = kPrintResolution;
    int pictureWidth_ = 0, pictureHeight_ = 0;
    bool placed_ = false;
};

// Where a placement falls on the printer: w' = |round(right - left)|,
// h' = |round(top - bottom)|, top-left corner at (round(left), round(top)).
struct PrintRect {
    int x = 0, y = 0, width = 0, height = 0;
};
PrintRect PrintedRect(const FloatRect& placement);

// The picture as it lands on white paper: every pixel blended over white and
// made opaque, at the picture's own size. Throws PictureError when there is no
// memory for it.
Bitmap32 OverWhitePaper(const Bitmap32& picture);
// True when no pixel of the picture lets the paper show through.
bool IsOpaque(const Bitmap32& picture);

// The papers the print dialog and the command line offer, portrait sizes in
// millimetres; 10 x 15 is the photograph's 100 x 150 mm.
enum class PrintPaper { A4, A5, Photo10x15, Letter };
inline constexpr PrintPaper kPrintPapers[] = {PrintPaper::A4, PrintPaper::A5, PrintPaper::Photo10x15,
                                              PrintPaper::Letter};
struct PaperSize {
    double widthMm = 0, heightMm = 0;
};
PaperSize PaperSizeMm(PrintPaper paper, bool landscape);
// The paper as the dialog names it ("A4", "A5", "10 × 15", "Letter") and as a
// settings file and the command line write it ("A4", "A5", "10x15", "Letter").
const char* PaperCaption(PrintPaper paper);
const char* PaperKey(PrintPaper paper);
// The paper of a key, any case ("a5" is A5); nullopt for none.
std::optional<PrintPaper> PaperOfKey(const std::string& key);
// A length in millimetres as whole dots at dpi (rounded, halves to even).
int MmToDots(double mm, int dpi);
// A length in millimetres as PDF points (1/72 inch).
double MmToPoints(double mm);

}  // namespace viramo
