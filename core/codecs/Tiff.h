#pragma once
// TIFF pictures through libtiff.
#include "core/codecs/ColourProfile.h"
#include "core/codecs/Limits.h"
#include "core/gfx/Bitmap32.h"
#include "core/util/FileIO.h"

namespace viramo {

// The first page of a TIFF file as ARGB (alpha kept when present, else 255).
// Colours come back as stored with unassociated alpha and divided by alpha
// with associated (premultiplied) alpha. The file is read by pieces as libtiff
// asks, and libtiff's own allocations are bounded by the picture's size. An
// embedded colour profile is handed to profile, the pixels left as stored.
Bitmap32 DecodeTiff(const HeaderSource& file, ColourProfile* profile = nullptr);
inline Bitmap32 DecodeTiff(const Bytes& data) { return DecodeTiff(MemorySource(data)); }
// Reads the first directory's size entries only; throws PictureError when the
// size is over the pixel limit or beyond what the file's length can hold.
void CheckTiffHeader(const HeaderSource& file);
// 24-bit RGB, LZW with horizontal prediction; alpha dropped, colours exact.
Bytes EncodeTiff(const Bitmap32& bmp);

}  // namespace viramo
