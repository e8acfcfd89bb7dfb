#pragma once
// JPEG pictures through libjpeg-turbo.
#include "core/codecs/ColourProfile.h"
#include "core/codecs/Limits.h"
#include "core/gfx/Bitmap32.h"
#include "core/util/FileIO.h"

namespace viramo {

// Grey, colour and CMYK JPEGs as opaque ARGB, turned upright by their EXIF
// orientation. A file that ends before its last marker is an error, and so is
// one of more progressive scans than any real picture has. The file is read
// as a stream. An embedded colour profile is handed to profile, the pixels
// left as stored.
Bitmap32 DecodeJpeg(const HeaderSource& file, ColourProfile* profile = nullptr);
inline Bitmap32 DecodeJpeg(const Bytes& data) { return DecodeJpeg(MemorySource(data)); }
// A quick look at a large JPEG: decoded at 1/2, 1/4 or 1/8 of its size, the
// smallest whose longer side still reaches longerSide, upright, colours as
// stored; with the size of the whole picture, upright. A picture of fewer
// than fromPixels is not decoded (picture empty). For a first frame while the
// whole picture is read, never for editing.
struct ReducedJpeg {
    Bitmap32 picture;
    int width = 0, height = 0;  // of the whole picture
};
ReducedJpeg DecodeJpegReduced(const HeaderSource& file, int longerSide, std::uint64_t fromPixels = 0);
// Into how many parts, decoded side by side, a large JPEG with restart
// markers is split (0: one a core, at most four; 1: read in one pass). The
// pixels are the same either way; tests compare the two.
void SetJpegDecodeParts(int parts);
// Walks the marker segments to the frame header only; throws PictureError when
// the size is over the pixel limit or beyond what the file's length can hold.
void CheckJpegHeader(const HeaderSource& file);
// Qualities from here up keep colour at full resolution (4:4:4); below, colour
// is stored at half resolution both ways (4:2:0).
constexpr int kFullChromaQuality = 90;

// 24-bit JPEG; quality is clamped to 1..100. The alpha channel is dropped.
// A large picture is written in bands, one per core (bands 0: chosen by the
// picture's size and the machine), joined at restart markers; the pixels
// read back are the same for any number of bands.
Bytes EncodeJpeg(const Bitmap32& bmp, int quality, int bands = 0);

}  // namespace viramo
