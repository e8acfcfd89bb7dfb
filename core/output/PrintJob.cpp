/*
 * Turns a print layout into a PDF page and orders the names of a job of many pages. PlaceOnPaper
 * picks the resolution for the paper and lays out page and picture in a PrintLayout. It then
 * places the picture with SetLayer and converts the printed dots to points through PlacedPdfPage.
 * NaturalLess folds case with folded, compares with compareNatural, and falls back to byte order
 * on a tie.
 */
#include "core/output/PrintJob.h"

#include <cstddef>

#include "core/util/FileIO.h"

namespace viramo {

PdfPage PlacedPdfPage(double widthMm, double heightMm, double areaLeftMm, double areaTopMm, const PrintRect& at,
                      int dpi) {
    // Points per dot. At 600 dpi, 72 / 600 = 0.12, so a rectangle 1200 dots wide at x = 500
    // becomes 144 points wide, 60 points past the printable area's left edge.
    const double pt = 72.0 / dpi;
    return PdfPage{MmToPoints(widthMm),
                   MmToPoints(heightMm),
                   MmToPoints(areaLeftMm) + at.x * pt,
                   MmToPoints(areaTopMm) + at.y * pt,
                   at.width * pt,
                   at.height * pt};
}

PaperPlacement PlaceOnPaper(PrintPaper paper, bool landscape, PrintMode mode, int w, int h) {
    const PaperSize mm = PaperSizeMm(paper, landscape);
    // The sizes go in as inches. A4 portrait is about 8.27 x 11.69 in, about 34.8 million dots at
    // 600 dpi, which is within the limit, so it keeps 600.
    const int dpi = PrintResolutionFor(mm.widthMm / 25.4, mm.heightMm / 25.4);
    PaperPlacement p;
    p.layout.setPage(MmToDots(mm.widthMm, dpi), MmToDots(mm.heightMm, dpi), dpi);
    p.layout.setPicture(w, h);
    p.layout.mode = mode;
    p.layout.SetLayer(p.layout.pageWidth() / 2.0, p.layout.pageHeight() / 2.0);
    // Only SetLayer sets the placement, so it must run before PrintedRect reads it. The printable
    // area is the whole paper here, hence the offsets 0, 0.
    p.page = PlacedPdfPage(mm.widthMm, mm.heightMm, 0, 0, PrintedRect(p.layout.placement), dpi);
    return p;
}

std::string WithPdfExtension(const std::string& name) { return LowerExtension(name) == ".pdf" ? name : name + ".pdf"; }

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Capitals to small letters: ASCII, and the Cyrillic alphabet in UTF-8 (Ё
// included), so that small letters then compare in alphabetical order but for ё.
std::string folded(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // next is 0 past the end, so a lone 0xD0 at the end of the string is copied as it is.
        const unsigned char next = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c + 32);
        } else if (c == 0xD0 && next >= 0x90 && next <= 0x9F) {  // А..П
            // In UTF-8, А..П are D0 90..9F and а..п are D0 B0..BF, so the second byte moves up by
            // 0x20.
            out += '\xD0';
            out += static_cast<char>(next + 0x20);
            // Skips the second byte, which has already been written.
            ++i;
        } else if (c == 0xD0 && next >= 0xA0 && next <= 0xAF) {  // Р..Я
            // р..я are D1 80..8F, so Р (D0 A0) needs a new lead byte as well as 0x20 off its
            // second byte.
            out += '\xD1';
            out += static_cast<char>(next - 0x20);
            ++i;
        } else if (c == 0xD0 && next == 0x81) {  // Ё
            out += "\xD1\x91";
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// <0, 0 or >0 as a comes before, with or after b; leading zeros do not count.
int compareNatural(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Leading zeros are skipped, so "img007" and "img7" compare equal here and NaturalLess
        // settles them by bytes. "photo10" against "photo2" is two digits against one, so
        // "photo10" comes after.
        if (isDigit(a[i]) && isDigit(b[j])) {
            while (i < a.size() && a[i] == '0') ++i;
            while (j < b.size() && b[j] == '0') ++j;
            const std::size_t ai = i, bj = j;
            while (i < a.size() && isDigit(a[i])) ++i;
            while (j < b.size() && isDigit(b[j])) ++j;
            // The longer run of significant digits is the larger number.
            if (i - ai != j - bj) return i - ai < j - bj ? -1 : 1;
            // Runs of equal length compare as digit strings, which gives numeric order.
            if (const int c = a.compare(ai, i - ai, b, bj, j - bj)) return c;
            continue;
        }
        const unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // One name ran out, so the shorter remainder comes first: "card" before "card2".
    const std::size_t restA = a.size() - i, restB = b.size() - j;
    return restA == restB ? 0 : restA < restB ? -1 : 1;
}

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
    const int c = compareNatural(folded(a), folded(b));
    // Names equal after folding, such as "Photo" and "photo", fall back to bytes. Only identical
    // strings are then equivalent, which gives a strict order for sorting.
    return c != 0 ? c < 0 : a < b;
}

}  // namespace viramo
