#pragma once
// Windows metafiles: EMF through libemf2svg, WMF through libwmf. Each library
// writes the drawing as SVG, which librsvg draws with cairo at the picture's
// own size, transparent where nothing is drawn.
#include <cstddef>
#include <cstdint>

#include "core/codecs/Limits.h"
#include "core/gfx/Bitmap32.h"

namespace viramo {

// An EMF header record (" EMF" at byte 40).
bool IsEmfSignature(const std::uint8_t* data, std::size_t size);
// A WMF: the placeable header's key, or a memory or disk metafile header.
bool IsWmfSignature(const std::uint8_t* data, std::size_t size);

// From the header alone: the picture's size in pixels, checked against the
// pixel limit and against what the file's size can plausibly draw. Throws
// PictureError.
void CheckEmfHeader(const HeaderSource& file);
void CheckWmfHeader(const HeaderSource& file);

// The whole picture. EMF: its bounds in the reference device's pixels, scaled
// to 96 dpi by the device's size in millimetres. WMF: the placeable header's
// box at its units per inch, else the window extent, one unit a pixel (96
// dpi). Every record is walked and bounded before a library sees the bytes;
// truncated or oversized records, and files over 64 MiB or 262144 records,
// are refused. As any record may cover the whole picture, one of so many
// records at so large a size that drawing it would pass 2^32 pixels of work
// is drawn smaller, its proportions kept.
Bitmap32 DecodeEmf(const HeaderSource& file);
Bitmap32 DecodeWmf(const HeaderSource& file);

}  // namespace viramo
