#pragma once
// Picture files in and out, the format chosen by the file's extension.
#include <cstdint>
#include <string>

#include "core/codecs/ColourProfile.h"
#include "core/codecs/Limits.h"
#include "core/gfx/Bitmap32.h"
#include "core/util/FileIO.h"

namespace viramo {

enum class PictureFormat { Unknown, Bmp, Png, Jpeg, Gif, Tiff, Ico, Emf, Wmf, Heif, Avif, Webp };

// By extension, any letter case, as the rows of Codecs() list them.
PictureFormat FormatFromExtension(const std::string& path);
// By the first bytes; Unknown when they match no format we read.
PictureFormat SniffFormat(const Bytes& data);
const char* FormatName(PictureFormat f);

// Decodes with the decoder the format names; if the bytes clearly belong to
// another readable format (a PNG saved as .jpg), that decoder is used instead.
// Bytes that start like no format we read are refused as NotAPicture. The
// header is checked (CheckPictureHeader) before any pixel is decoded; the
// source is read once, by pieces, never held whole. An embedded colour
// profile is applied: the picture comes back in sRGB.
Bitmap32 DecodePicture(const HeaderSource& source, PictureFormat format);
inline Bitmap32 DecodePicture(const Bytes& data, PictureFormat format) {
    return DecodePicture(MemorySource(data), format);
}

// Reads only as much of the file as the format's header needs (BMP headers,
// PNG IHDR, the JPEG frame header, GIF screen and first frame, the first TIFF
// directory, the icon's chosen image) and throws PictureError when the
// picture is over the pixel limit or the file is too short for what the header
// promises; FormatError for formats we do not read.
void CheckPictureHeader(const HeaderSource& file, PictureFormat format);

// Reads a picture file: its header first, checked as above, and the rest only
// when that passes. Throws FileError (cannot read), FormatError (unsupported
// format) or PictureError (damaged or too large), naming the file.
Bitmap32 LoadPicture(const std::string& path);

// The format the file's first bytes show (Unknown when none we read); reads
// those bytes only. Throws FileError.
PictureFormat SniffFileFormat(const std::string& path);

// Bytes LoadPicture has read from files since the program started; tests read
// it to check that a refused file was not read whole.
std::uint64_t PictureBytesRead();

struct SaveOptions {
    int jpegQuality = 100;  // 1..100, for JPEG and lossy WebP
    int gifBits = 24;       // 1, 4, 8 or 24
    bool webpLossless = false;
};

Bytes EncodePicture(const Bitmap32& bmp, PictureFormat format, const SaveOptions& options = {});
// Writes by extension (every row of Codecs() with an encoder) beside the target, then
// renames over it. Throws like LoadPicture.
void SavePicture(const std::string& path, const Bitmap32& bmp, const SaveOptions& options = {});

}  // namespace viramo
