#pragma once
// TIFF pictures through libtiff.
#include "core/codecs/Limits.h"
#include "core/gfx/Bitmap32.h"
#include "core/util/FileIO.h"

namespace viramo {

// The first page of a TIFF file as ARGB (alpha kept when present, else 255).
// Colours come back as stored with unassociated alpha and divided by alpha
// with associated (premultiplied) alpha.
Bitmap32 DecodeTiff(const Bytes& data);
// Reads the first directory's size entries only; throws PictureError when the
// size is over the pixel limit or beyond what the file's length can hold.
void CheckTiffHeader(const HeaderSource& file);
// 24-bit RGB, LZW with horizontal prediction; alpha dropped, colours exact.
Bytes EncodeTiff(const Bitmap32& bmp);

}  // namespace viramo
