#pragma once
// PDF files of pictures, one picture placed in a rectangle of each page: what
// is printed into a file. Each picture is stored once at its own resolution,
// laid over white paper: as JPEG (quality kPdfJpegQuality), or deflated RGB
// without loss where it has flat colour (at most kPdfFlatColours colours, as
// drawings and plain cards have), so its edges stay sharp.
#include <cstddef>
#include <string>
#include <vector>

#include "core/gfx/Bitmap32.h"
#include "core/util/FileIO.h"

namespace viramo {

inline constexpr int kPdfJpegQuality = 92;
inline constexpr int kPdfFlatColours = 256;

// At most kPdfFlatColours distinct colours (alpha ignored): a drawing or a
// plain card, which JPEG would blur at its edges. Stops at the first colour
// past the limit, so a photograph costs a few rows.
bool HasFlatColour(const Bitmap32& picture);

// How a picture is stored: chosen by its colours, or every pixel kept.
enum class PdfStorage { Auto, Lossless };

// Lengths in PDF points (1/72 inch); the rectangle is measured from the page's
// top-left corner, as placements are.
struct PdfPage {
    double width = 0, height = 0;
    double imageLeft = 0, imageTop = 0, imageWidth = 0, imageHeight = 0;
};

// A PDF written page by page into sink: each page's bytes leave as soon as it
// is added, so a job of many pages holds one picture (and its encoded bytes)
// at a time. Finish writes the page list and the cross-reference table; a
// writer not finished leaves an incomplete file.
class PdfWriter {
public:
    explicit PdfWriter(ByteSink sink);
    // A page of the given size with picture stretched to the rectangle (an
    // empty picture, or an empty rectangle, leaves the page blank). Throws
    // PictureError when the picture cannot be encoded.
    void AddPage(const PdfPage& page, const Bitmap32& picture, PdfStorage storage = PdfStorage::Auto);
    void Finish();
    int pageCount() const { return static_cast<int>(pages_.size()); }

private:
    void put(const std::string& text);
    void put(const Bytes& data);
    int object();  // starts the next object at the current offset; returns its number

    ByteSink sink_;
    std::size_t written_ = 0;
    std::vector<std::size_t> offsets_;  // of objects 1.., 0 for one not yet written
    std::vector<int> pages_;            // page objects
};

// The bytes of a one-page file.
Bytes MakePdf(const PdfPage& page, const Bitmap32& picture, PdfStorage storage = PdfStorage::Auto);
// Writes them to path through a temporary beside it; FileError when it cannot.
void WritePdf(const std::string& path, const PdfPage& page, const Bitmap32& picture,
              PdfStorage storage = PdfStorage::Auto);

}  // namespace viramo
