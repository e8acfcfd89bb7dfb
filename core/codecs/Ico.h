#pragma once
// Windows icons (and cursors).
#include "core/codecs/Limits.h"
#include "core/gfx/Bitmap32.h"
#include "core/util/FileIO.h"

namespace viramo {

// The largest image of the icon (then the deepest); PNG-in-ICO too. The AND
// mask becomes the alpha unless 32-bit pixels carry their own. Only the
// directory and the chosen image are read.
Bitmap32 DecodeIco(const HeaderSource& file);
inline Bitmap32 DecodeIco(const Bytes& data) { return DecodeIco(MemorySource(data)); }
// Reads the directory and the chosen image's header only; throws PictureError
// when that image is over the pixel limit or lies beyond the end of the file.
void CheckIcoHeader(const HeaderSource& file);

}  // namespace viramo
