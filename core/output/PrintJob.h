#pragma once
// Print jobs written as PDF files: where a picture lands on the paper in PDF
// points, and the order of the pictures of a job of many pages.
#include <string>

#include "core/output/PdfWriter.h"
#include "core/output/PrintLayout.h"

namespace viramo {

// The PDF page of a picture placed at the dots `at` of a page laid out at dpi,
// on paper of widthMm x heightMm whose printable area starts areaLeftMm,
// areaTopMm from its top-left corner.
PdfPage PlacedPdfPage(double widthMm, double heightMm, double areaLeftMm, double areaTopMm, const PrintRect& at,
                      int dpi);

// A w x h picture on the paper as "Печать" places it when the page shows whole
// in its view: the page laid out at the dialog's resolution for the paper, the
// picture placed by mode (centred for "Оригинальный") and sized through the
// exact-size fields in centimetres.
struct PaperPlacement {
    PrintLayout layout;
    PdfPage page;
};
PaperPlacement PlaceOnPaper(PrintPaper paper, bool landscape, PrintMode mode, int w, int h);

// The name a PDF is written to: as given when it ends in ".pdf" (any case),
// else with ".pdf" added ("card" and "card.v2" become "card.pdf" and
// "card.v2.pdf").
std::string WithPdfExtension(const std::string& name);

// The order a file manager shows names in: runs of digits compare as numbers
// ("photo2" before "photo10"), letters without regard to case (Latin and
// Cyrillic); names equal that way keep the order of their bytes.
bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace viramo
