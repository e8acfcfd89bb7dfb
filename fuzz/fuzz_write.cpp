// Every picture writer, given a picture made from the input, writes a file
// that our reader reads back at the same size; the lossless ones give back
// every pixel (PNG and TIFF without alpha, which they do not store).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzLimits.h"
#include "core/codecs/Picture.h"
#include "core/util/Errors.h"

using namespace viramo;

namespace {
[[noreturn]] void broken(const char* what, int format) {
    std::fprintf(stderr, "writer %d: %s\n", format, what);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::DefaultMaxLen(argc, argv, "-max_len=1048576");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SetSmallLimits();
    if (size < 6) return 0;
    // Width and height up to 256 and 128, so that a run tries many pictures.
    const int w = 1 + (data[0] | (data[1] & 1) << 8), h = 1 + (data[2] & 127);
    const int kind = data[3] % 8;
    SaveOptions options;
    options.jpegQuality = 1 + data[4] % 100;
    options.gifBits = (const int[]){1, 4, 8, 24}[data[5] % 4];
    options.webpLossless = kind == 7;
    static const PictureFormat kFormats[] = {PictureFormat::Bmp, PictureFormat::Png,  PictureFormat::Jpeg,
                                             PictureFormat::Gif, PictureFormat::Tiff, PictureFormat::Webp,
                                             PictureFormat::Bmp, PictureFormat::Webp};
    const PictureFormat format = kFormats[kind];
    Bitmap32 picture(w, h);
    const std::uint8_t* pixels = data + 6;
    const std::size_t n = size - 6;
    Color32* p = picture.bits();
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        if (n == 0) break;
        const std::size_t at = (4 * i) % n;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) v |= std::uint32_t{pixels[(at + k) % n]} << (8 * k);
        p[i] = v;
    }
    Bytes file;
    try {
        file = EncodePicture(picture, format, options);
    } catch (const PictureError& e) {
        broken(e.cause().c_str(), kind);
    }
    Bitmap32 back;
    try {
        back = DecodePicture(file, format);
    } catch (const Error& e) {
        broken(("what it wrote does not read back: " + e.cause()).c_str(), kind);
    }
    if (back.width() != w || back.height() != h) broken("the size changed", kind);
    const bool exact = format == PictureFormat::Bmp || format == PictureFormat::Png ||
                       format == PictureFormat::Tiff || options.webpLossless;
    if (!exact) return 0;
    const bool keepsAlpha = format == PictureFormat::Bmp || format == PictureFormat::Webp;
    // A BMP whose alpha is all zero reads as opaque: that is what most writers mean.
    bool allZeroAlpha = true;
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) allZeroAlpha = allZeroAlpha && (p[i] >> 24) == 0;
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        Color32 a = p[i], b = back.bits()[i];
        if (!keepsAlpha || (format == PictureFormat::Bmp && allZeroAlpha)) {
            a |= 0xFF000000u;
            b |= 0xFF000000u;
        }
        if (a != b) broken("a pixel changed", kind);
    }
    return 0;
}
