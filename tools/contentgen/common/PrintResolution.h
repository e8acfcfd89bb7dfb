#pragma once
// Pictures the content generators write, tagged with the resolution they are
// drawn for, so a card opened in any program prints at its size: A5 at 300
// dots per inch. The program's own writers leave the tag alone; the tag is
// set here in the encoded bytes (JPEG JFIF density, PNG pHYs, BMP pixels per
// metre), nothing else of the file changes.
#include <string>

#include "core/codecs/Picture.h"
#include "core/gfx/Bitmap32.h"

namespace contentgen {

constexpr int kPrintDpi = 300;

// The encoded picture with its resolution set to dpi; throws
// std::runtime_error for bytes it does not recognise as its format.
viramo::Bytes WithResolution(viramo::Bytes file, viramo::PictureFormat format, int dpi = kPrintDpi);

// The resolution a file's bytes declare, in dots per inch (0: none declared).
int ResolutionOf(const viramo::Bytes& file);

// Encodes by the path's extension, tags 300 dpi and writes the file whole.
void SaveTagged(const std::string& path, const viramo::Bitmap32& bmp, const viramo::SaveOptions& options = {});

// A straight-alpha RGBA PNG (the program's PNG writer keeps no alpha), 300 dpi.
viramo::Bytes EncodeRgbaPng(const viramo::Bitmap32& bmp);

void WriteBytes(const std::string& path, const viramo::Bytes& bytes);

}  // namespace contentgen
