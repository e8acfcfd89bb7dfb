#pragma once
// GIF pictures through giflib.
#include "core/codecs/Limits.h"
#include "core/gfx/Bitmap32.h"
#include "core/util/FileIO.h"

namespace viramo {

// The first picture of a GIF file on its logical screen, every alpha 255; the
// file is read as a stream up to that picture's end.
Bitmap32 DecodeGif(const HeaderSource& file);
inline Bitmap32 DecodeGif(const Bytes& data) { return DecodeGif(MemorySource(data)); }
// Reads the logical screen and walks to the first image descriptor only;
// throws PictureError when the picture is over the pixel limit or beyond what
// the file's length can hold.
void CheckGifHeader(const HeaderSource& file);

// bits: 1 (black and white), 4 (16 colours), 8 or 24 (256 colours chosen from
// the picture). Colour tables hold exactly 2, 16 or 256 entries.
Bytes EncodeGif(const Bitmap32& bmp, int bits);

}  // namespace viramo
