#pragma once
// The orientation tag of an EXIF block, and turning a picture upright by it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/gfx/Bitmap32.h"

namespace viramo {

// Orientation 1..8 from the payload of an APP1 "Exif\0\0" segment; 1 when
// absent or unreadable.
int ExifOrientation(const std::uint8_t* data, std::size_t size);

// The EXIF orientation a JPEG or WebP file carries, which its reader turns
// it upright by: a JPEG's first EXIF block before its picture (in its first
// 256 KiB), a WebP's "EXIF" chunk; 1 when it has none or is another format.
// Reads only those bytes. Throws FileError when the file cannot be read.
int StoredOrientation(const std::string& path);

// Applies EXIF orientation o (2..8 mirror and/or turn) so the picture shows upright.
Bitmap32 ApplyOrientation(const Bitmap32& src, int orientation);
// Whether orientation is a quarter turn: the upright width is the stored height.
inline bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }
// Puts the stored rows [firstRow, lastRow) of src where orientation 2..8
// sends them in out, already of the upright size: a decoder turns the rows
// it has finished while it decodes the next.
void ApplyOrientationRows(const Bitmap32& src, int orientation, int firstRow, int lastRow, Bitmap32& out);

}  // namespace viramo
