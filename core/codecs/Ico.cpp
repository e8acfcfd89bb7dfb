#include "core/codecs/Ico.h"

#include <cstring>
#include <vector>

#include "core/codecs/Bmp.h"
#include "core/codecs/ByteReader.h"
#include "core/codecs/Png.h"

namespace viramo {

namespace {

const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The directory entry of the largest image (then the deepest): where its bytes lie.
struct IconImage {
    std::uint32_t size = 0, offset = 0;
};

// dir holds at least the first 6 bytes; throws PictureError when it is no icon
// directory or ends before its entries do.
IconImage chooseImage(const std::uint8_t* dir, std::size_t dirSize) {
    ByteReader r(dir, dirSize, "ICO");
    const unsigned type = r.u16le(2);
    if (r.u16le(0) != 0 || (type != 1 && type != 2)) throw PictureError("", "ICO: not an icon file",
                                                                      PictureProblem::NotAPicture);
    const unsigned count = r.u16le(4);
    if (count == 0) throw PictureError("", "ICO: the icon holds no image");
    r.need(6, 16 * static_cast<size_t>(count));
    size_t best = 0;
    std::uint64_t bestScore = 0;
    for (unsigned i = 0; i < count; ++i) {
        const size_t e = 6 + 16 * static_cast<size_t>(i);
        const std::uint64_t w = r.u8(e) ? r.u8(e) : 256, h = r.u8(e + 1) ? r.u8(e + 1) : 256;
        const std::uint64_t bpp = type == 1 ? r.u16le(e + 6) : 0;
        const std::uint64_t score = (w * h) << 8 | (bpp & 0xFF);
        if (i == 0 || score > bestScore) {
            bestScore = score;
            best = e;
        }
    }
    return IconImage{r.u32le(best + 8), r.u32le(best + 12)};
}

}  // namespace

Bitmap32 DecodeIco(const HeaderSource& file) {
    std::uint8_t head[6];
    if (file.read(0, head, 6) < 6) throw PictureError("", "ICO data is truncated");
    std::vector<std::uint8_t> dir(6 + 16 * static_cast<std::size_t>(head[4] | head[5] << 8));
    dir.resize(file.read(0, dir.data(), dir.size()));
    const IconImage image = chooseImage(dir.data(), dir.size());
    if (std::uint64_t{image.offset} + image.size > file.size()) throw PictureError("", "ICO data is truncated");
    const SliceSource slice(file, image.offset, image.size);
    std::uint8_t sig[8];
    if (slice.read(0, sig, 8) == 8 && std::memcmp(sig, kPng, 8) == 0) return DecodePng(slice);
    // Only what the bitmap can use is read, whatever size the directory gives it.
    Bytes dib(IconDibBytes(slice));
    dib.resize(slice.read(0, dib.data(), dib.size()));
    return DecodeIconDib(dib.data(), dib.size());
}

void CheckIcoHeader(const HeaderSource& file) {
    std::uint8_t head[6];
    if (file.read(0, head, 6) < 6) return;  // the decoder tells what is wrong
    const std::size_t dirSize = 6 + 16 * static_cast<std::size_t>(head[4] | head[5] << 8);
    std::vector<std::uint8_t> dir(dirSize);
    dir.resize(file.read(0, dir.data(), dir.size()));
    const IconImage image = chooseImage(dir.data(), dir.size());
    if (std::uint64_t{image.offset} + image.size > file.size()) throw PictureError("", "ICO data is truncated");
    const SliceSource slice(file, image.offset, image.size);
    std::uint8_t sig[8];
    if (slice.read(0, sig, 8) == 8 && std::memcmp(sig, kPng, 8) == 0)
        CheckPngHeader(slice);
    else
        CheckIconDibHeader(slice);
}

}  // namespace viramo
