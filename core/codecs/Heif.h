#pragma once
// HEIF (HEIC) and AVIF pictures through libheif.
#include "core/codecs/ColourProfile.h"
#include "core/codecs/Limits.h"
#include "core/gfx/Bitmap32.h"
#include "core/util/FileIO.h"

namespace viramo {

// The primary image (a sequence's first picture is its primary image), turned
// and mirrored as the file's transformations say; a file without any is
// turned by its EXIF orientation instead, never by both. Alpha is kept. Samples of 10 or 12 bits are rounded to 8. The
// pixel limit is checked from the file's boxes before anything is decoded;
// the file is read once, by pieces. An embedded ICC profile, or a profile
// made from the file's primaries and transfer curve when they are not sRGB's,
// is handed to profile, the pixels left as stored.
Bitmap32 DecodeHeif(const HeaderSource& file, ColourProfile* profile = nullptr);
inline Bitmap32 DecodeHeif(const Bytes& data) { return DecodeHeif(MemorySource(data)); }

// True when the file's type box names a brand libheif reads as a still
// picture (HEIC, HEIF, AVIF and their sequences); head holds its first bytes.
bool IsHeifSignature(const std::uint8_t* head, std::size_t size, bool* avif = nullptr);

}  // namespace viramo
