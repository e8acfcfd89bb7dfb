#pragma once
// Windows BMP pictures.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/codecs/ColourProfile.h"
#include "core/codecs/Limits.h"
#include "core/gfx/Bitmap32.h"
#include "core/util/FileIO.h"

namespace viramo {

// What the fourth bytes of plain 32-bit pixels (no bit fields) mean when all
// of them are zero. Most writers of 32-bit BMP files leave them zero and mean
// an opaque picture; our project files store layers' alpha there, where a
// fully transparent layer is all zero as well.
enum class BmpAlpha {
    ZeroMeansOpaque,  // all zero: opaque; any other value: alpha as stored
    AsStored,         // always the alpha as stored
};

// Reads 1, 4, 8, 16, 24 and 32-bit BMP files, RLE4, RLE8 and bit fields,
// bottom-up and top-down. 32-bit pixels keep their fourth byte as alpha, as
// BmpAlpha says; bit fields keep their alpha mask's value (255 without one);
// every other depth gets alpha 255. Throws PictureError on any inconsistency,
// and before allocating pixels when the file cannot hold what its header
// promises.
Bitmap32 DecodeBmp(const std::uint8_t* data, std::size_t size, BmpAlpha alpha);
inline Bitmap32 DecodeBmp(const std::uint8_t* data, std::size_t size) {
    return DecodeBmp(data, size, BmpAlpha::ZeroMeansOpaque);
}
// A BMP file read by pieces: its headers, then no more of its pixel data than
// the picture can use. A version 5 header's embedded colour profile is
// handed to profile, the pixels left as stored.
Bitmap32 DecodeBmp(const HeaderSource& file, ColourProfile* profile = nullptr);
inline Bitmap32 DecodeBmp(const Bytes& data) { return DecodeBmp(MemorySource(data)); }

// A BMP file's rows one at a time, without ever holding the picture: memory
// is a row and a read buffer whatever the picture's size. start(width,
// height) is called once the headers are checked (as CheckBmpHeader checks
// them), then row(y, pixels) once for every row, y counted from the top, in
// the order the file stores them. The pixels are those DecodeBmp gives with
// BmpAlpha::AsStored. Throws PictureError as DecodeBmp does.
void ReadBmpRows(const HeaderSource& file, const std::function<void(int width, int height)>& start,
                 const std::function<void(int y, const Color32* row)>& row);

// Reads only the headers and colour table and throws PictureError when the
// size is over the pixel limit or the file cannot hold the pixel data they
// promise; files that are no BMP at all are left to the decoder.
void CheckBmpHeader(const HeaderSource& file);
// The same for a device-independent bitmap inside an icon.
void CheckIconDibHeader(const HeaderSource& image);

// A device-independent bitmap without the file header, as stored in an icon:
// the height counts the colour rows and the AND mask together, and the mask
// becomes the alpha unless 32-bit pixels carry an alpha of their own.
Bitmap32 DecodeIconDib(const std::uint8_t* data, std::size_t size);
// How many bytes of an icon's image such a bitmap can use (its headers, colour
// rows and mask), at most the image's size. Throws PictureError when its
// header cannot be read.
std::size_t IconDibBytes(const HeaderSource& image);

// 14 + 40 header bytes, then 32-bit blue-green-red-alpha rows bottom-up, no
// colour table: 54 + 4 * W * H bytes.
Bytes EncodeBmp(const Bitmap32& bmp);
// The same file appended to out; returns its length.
std::size_t AppendBmp(Bytes& out, const Bitmap32& bmp);
// The same file handed to put piece by piece (the header, then each row from
// the picture itself); returns its length.
std::size_t StreamBmp(const Bitmap32& bmp, const std::function<void(const std::uint8_t*, std::size_t)>& put);
inline std::size_t BmpFileSize(const Bitmap32& bmp) {
    return 54 + std::size_t{4} * static_cast<std::size_t>(bmp.width()) * static_cast<std::size_t>(bmp.height());
}

}  // namespace viramo
