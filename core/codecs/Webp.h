#pragma once
// WebP pictures through libwebp.
#include "core/codecs/ColourProfile.h"
#include "core/codecs/Limits.h"
#include "core/gfx/Bitmap32.h"
#include "core/util/FileIO.h"

namespace viramo {

// A still WebP, or the first frame of an animation on its canvas, alpha kept,
// turned upright by its EXIF orientation. Only the chunks the picture needs
// are read, each no larger than its picture can use; the pixel limit is
// checked from the headers before anything is decoded. An embedded colour
// profile (ICCP) is handed to profile, the pixels left as stored.
Bitmap32 DecodeWebp(const HeaderSource& file, ColourProfile* profile = nullptr);
inline Bitmap32 DecodeWebp(const Bytes& data) { return DecodeWebp(MemorySource(data)); }

// quality 1..100 as for JPEG; lossless keeps every pixel and its alpha.
// Lossy files drop the alpha channel, as our JPEG files do.
Bytes EncodeWebp(const Bitmap32& bmp, int quality, bool lossless);

}  // namespace viramo
