#pragma once
// A one-page PDF holding one picture: what the command line prints to a file
// without a printer system. The picture is stored as 8-bit RGB (alpha
// dropped), deflated, and drawn into a rectangle of the page.
#include <string>

#include "core/gfx/Bitmap32.h"
#include "core/util/FileIO.h"

namespace viramo {

// Lengths in PDF points (1/72 inch); the rectangle is measured from the page's
// top-left corner, as placements are.
struct PdfPage {
    double width = 0, height = 0;
    double imageLeft = 0, imageTop = 0, imageWidth = 0, imageHeight = 0;
};

// The file's bytes: a page of the given size with picture stretched to the
// rectangle (an empty picture leaves the page blank).
Bytes MakePdf(const PdfPage& page, const Bitmap32& picture);
// Writes them to path through a temporary beside it; FileError when it cannot.
void WritePdf(const std::string& path, const PdfPage& page, const Bitmap32& picture);

}  // namespace viramo
