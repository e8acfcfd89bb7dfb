#pragma once
// PNG pictures through libpng.
#include "core/codecs/ColourProfile.h"
#include "core/codecs/Limits.h"
#include "core/gfx/Bitmap32.h"
#include "core/util/FileIO.h"

namespace viramo {

// Any PNG (palette, grey, 1 to 16 bits, interlaced) as 8-bit ARGB, alpha kept.
// Samples are taken as meant for display: 16-bit ones rounded to 8 bits
// unchanged unless a gAMA chunk (and no sRGB chunk) says they are encoded
// with a gamma other than the display's, when they are converted to sRGB.
// The file is read as a stream, never held whole. An embedded colour profile
// (iCCP) is handed to profile, the pixels left as stored.
Bitmap32 DecodePng(const HeaderSource& file, ColourProfile* profile = nullptr);
inline Bitmap32 DecodePng(const Bytes& data) { return DecodePng(MemorySource(data)); }
// Reads the signature and IHDR only; throws PictureError when the size is over
// the pixel limit or beyond what the file's length can hold.
void CheckPngHeader(const HeaderSource& file);
// 24-bit RGB; the alpha channel is dropped.
Bytes EncodePng(const Bitmap32& bmp);

}  // namespace viramo
