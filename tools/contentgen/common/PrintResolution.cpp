/*
 * Writes a print resolution into already encoded JPEG, PNG and BMP files, reads it back, and saves
 * files so the target is replaced only by a complete copy. WithResolution picks a per-format
 * rewriter by the format given. The JPEG and BMP rewriters patch fixed header offsets, while the
 * PNG one rebuilds the chunk list around a fresh pHYs. ResolutionOf instead recognises the format
 * from the file's own leading bytes. SaveTagged chains encoding, tagging and writing, and
 * EncodeRgbaPng builds a PNG by hand and then passes it through the same tagging.
 */
#include "PrintResolution.h"

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace contentgen {

using viramo::Bytes;

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// A metre is 1 / 0.0254 inches, so 300 dpi gives 300 / 0.0254 ≈ 11811.02, rounded to 11811.
std::uint32_t pixelsPerMetre(int dpi) { return static_cast<std::uint32_t>(std::lround(dpi / 0.0254)); }

// Stores v most significant byte first in b[at..at+3], the order PNG uses for lengths, CRCs and
// fields; b must already hold those bytes.
void putBig32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
std::uint32_t big32(const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The length field counts the data alone, not the type or CRC, so empty data such as IEND's gives
// a 12-byte chunk.
Bytes pngChunk(const char* type, const Bytes& data) {
    Bytes c(8);
    putBig32(c, 0, static_cast<std::uint32_t>(data.size()));
    for (int i = 0; i < 4; ++i) c[4 + i] = static_cast<std::uint8_t>(type[i]);
    c.insert(c.end(), data.begin(), data.end());
    // (zlib's crc32 of no bytes at a null pointer starts afresh, so the type
    // and the data go in as one run.)
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, c.data() + 4, static_cast<uInt>(4 + data.size())));
    c.resize(c.size() + 4);
    putBig32(c, c.size() - 4, crc);
    return c;
}

// JFIF's density: units 1 (dots per inch) and both densities; an APP0 JFIF
// segment is put right after SOI when there is none.
Bytes jpegWithDpi(Bytes b, int dpi) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) fail("not a JPEG file");
    const bool jfif = b.size() >= 20 && b[2] == 0xFF && b[3] == 0xE0 && b[6] == 'J' && b[7] == 'F' && b[8] == 'I' &&
                      b[9] == 'F' && b[10] == 0;
    if (!jfif) {
        // An 18-byte APP0 segment: marker, length 16, the identifier with its zero, version 1.1,
        // units 0, densities 1 by 1 and no thumbnail; the units and densities are overwritten
        // below.
        const Bytes app0 = {0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
        b.insert(b.begin() + 2, app0.begin(), app0.end());
    }
    // The APP0 starts at byte 2 in either branch, so units sit at 13, horizontal density at 14 and
    // 15, vertical at 16 and 17, high byte first.
    b[13] = 1;
    b[14] = static_cast<std::uint8_t>(dpi >> 8);
    b[15] = static_cast<std::uint8_t>(dpi);
    b[16] = static_cast<std::uint8_t>(dpi >> 8);
    b[17] = static_cast<std::uint8_t>(dpi);
    return b;
}

// A pHYs chunk (pixels per metre, unit 1) after IHDR; one that was there goes.
Bytes pngWithDpi(const Bytes& b, int dpi) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    if (b.size() < 33 || !std::equal(sig, sig + 8, b.begin())) fail("not a PNG file");
    // 33 bytes are the 8-byte signature plus the IHDR chunk (4 length, 4 type, 13 data, 4 CRC),
    // which must come first in a PNG.
    Bytes out(b.begin(), b.begin() + 33);  // signature and IHDR
    Bytes phys(9);
    putBig32(phys, 0, pixelsPerMetre(dpi));
    putBig32(phys, 4, pixelsPerMetre(dpi));
    phys[8] = 1;
    const Bytes chunk = pngChunk("pHYs", phys);
    out.insert(out.end(), chunk.begin(), chunk.end());
    // Each later chunk is copied whole, 12 bytes of framing plus its data, except any old pHYs, so
    // the inserted chunk is the only one; bytes after the last whole chunk are dropped.
    for (std::size_t at = 33; at + 12 <= b.size();) {
        const std::size_t len = big32(b, at);
        if (at + 12 + len > b.size()) fail("a PNG chunk runs past the file's end");
        const bool physChunk = b[at + 4] == 'p' && b[at + 5] == 'H' && b[at + 6] == 'Y' && b[at + 7] == 's';
        if (!physChunk)
            out.insert(out.end(), b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + 12 + len));
        at += 12 + len;
    }
    return out;
}

Bytes bmpWithDpi(Bytes b, int dpi) {
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') fail("not a BMP file");
    const std::uint32_t ppm = pixelsPerMetre(dpi);
    // After the 14-byte file header comes the info header, whose horizontal and vertical pixels
    // per metre sit at file offsets 38 and 42, low byte first.
    for (std::size_t at : {38u, 42u})
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(ppm >> (8 * i));
    return b;
}

}  // namespace

Bytes WithResolution(Bytes file, viramo::PictureFormat format, int dpi) {
    switch (format) {
        case viramo::PictureFormat::Jpeg: return jpegWithDpi(std::move(file), dpi);
        // pngWithDpi builds a new buffer instead of editing this one, so the file is not moved in.
        case viramo::PictureFormat::Png: return pngWithDpi(file, dpi);
        case viramo::PictureFormat::Bmp: return bmpWithDpi(std::move(file), dpi);
        default: fail("no resolution tag for this format");
    }
}

int ResolutionOf(const Bytes& b) {
    // A JPEG is read only when its APP0 directly follows SOI; units other than 1 (inches) report
    // 0, as does a file with no recognised tag.
    if (b.size() >= 18 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] == 0xE0 && b[6] == 'J')
        return b[13] == 1 ? b[14] << 8 | b[15] : 0;
    if (b.size() >= 54 && b[0] == 'B' && b[1] == 'M') {
        const std::uint32_t ppm = b[38] | b[39] << 8 | b[40] << 16 | std::uint32_t{b[41]} << 24;
        // Only the horizontal density is read; 11811 pixels per metre gives 299.9994, rounded to
        // 300.
        return static_cast<int>(std::lround(ppm * 0.0254));
    }
    if (b.size() >= 33 && b[0] == 0x89 && b[1] == 'P') {
        for (std::size_t at = 8; at + 12 <= b.size();) {
            const std::size_t len = big32(b, at);
            if (b[at + 4] == 'p' && b[at + 5] == 'H' && b[at + 6] == 'Y' && b[at + 7] == 's' && len == 9 &&
                at + 17 <= b.size())
                return b[at + 16] == 1 ? static_cast<int>(std::lround(big32(b, at + 8) * 0.0254)) : 0;
            // A pHYs must come before the image data, so the walk stops at the first IDAT.
            if (b[at + 4] == 'I' && b[at + 5] == 'D' && b[at + 6] == 'A' && b[at + 7] == 'T') break;
            at += 12 + len;
        }
    }
    return 0;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    // The bytes go to a .part file first and are renamed onto path only after a successful flush,
    // so a failed write leaves path untouched.
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) fail("cannot write " + path);
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) fail("cannot write " + path);
}

void SaveTagged(const std::string& path, const viramo::Bitmap32& bmp, const viramo::SaveOptions& options) {
    const viramo::PictureFormat f = viramo::FormatFromExtension(path);
    // WithResolution gets no dpi here, so its default argument applies.
    WriteBytes(path, WithResolution(viramo::EncodePicture(bmp, f, options), f));
}

Bytes EncodeRgbaPng(const viramo::Bitmap32& bmp) {
    const int w = bmp.width(), h = bmp.height();
    Bytes raw;
    raw.reserve(static_cast<std::size_t>(h) * (static_cast<std::size_t>(w) * 4 + 1));
    // Each row as its difference from the row above (filter "Up"): smooth
    // pictures pack much smaller.
    Bytes previous(static_cast<std::size_t>(w) * 4, 0), row(static_cast<std::size_t>(w) * 4);
    for (int y = 0; y < h; ++y) {
        const viramo::Color32* line = bmp.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const viramo::Color32 c = line[x];
            row[4 * x] = viramo::RedOf(c);
            row[4 * x + 1] = viramo::GreenOf(c);
            row[4 * x + 2] = viramo::BlueOf(c);
            row[4 * x + 3] = viramo::AlphaOf(c);
        }
        // Filter byte 2 is Up. Previous starts as zeros, so the first row goes in unchanged, and
        // the subtraction wraps modulo 256: 198 below 200 is stored as 254.
        raw.push_back(2);
        for (std::size_t i = 0; i < row.size(); ++i) raw.push_back(static_cast<std::uint8_t>(row[i] - previous[i]));
        previous.swap(row);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    // compressBound leaves enough room for any input, and compress2 sets packedSize to the real
    // length, which the resize then keeps.
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        fail("cannot compress the picture");
    packed.resize(packedSize);
    Bytes png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    Bytes ihdr(13);
    putBig32(ihdr, 0, static_cast<std::uint32_t>(w));
    putBig32(ihdr, 4, static_cast<std::uint32_t>(h));
    ihdr[8] = 8;  // bits per sample
    ihdr[9] = 6;  // RGBA
    // Compression, filter and interlace bytes of IHDR stay zero, meaning deflate, adaptive
    // filtering and no interlace; all pixel data goes in one IDAT.
    for (const Bytes& chunk : {pngChunk("IHDR", ihdr), pngChunk("IDAT", packed), pngChunk("IEND", {})})
        png.insert(png.end(), chunk.begin(), chunk.end());
    // The resolution is added by rebuilding the finished file, at kPrintDpi.
    return pngWithDpi(png, kPrintDpi);
}

}  // namespace contentgen
