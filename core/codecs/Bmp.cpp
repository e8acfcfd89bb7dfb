/*
 * Decodes BMP files and icon bitmaps into Bitmap32 pictures, and writes 32-bit BMP files. parseDib
 * reads the information header, masks and colour table into a DibInfo. checkBody then refuses
 * pictures that the size limit or the byte count cannot support, before any Bitmap32 is allocated.
 * RowConverter turns stored rows into colours, and walkRle expands run-length codes one row at a
 * time. decodeDib ties these steps together for a whole buffer, while the HeaderSource entry
 * points first read the headers through readHeaders and then read only as many pixel bytes as
 * bodyBytes allows.
 */
#include "core/codecs/Bmp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "core/codecs/ByteReader.h"
#include "core/codecs/Limits.h"
#include "core/util/Progress.h"

namespace viramo {

namespace {

// Compression codes from the information header; parseDib accepts only these five and throws on
// any other.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// Every failure in this file passes through here, so each error is a PictureError whose reason is
// prefixed with "BMP: ".
[[noreturn]] void bad(const std::string& why) { throw PictureError("", "BMP: " + why); }

// One colour channel of a bit-field pixel: its mask, the position of the mask's lowest set bit and
// the largest value the field can hold, used to scale a field of any width to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;
    std::uint32_t get(std::uint32_t v, std::uint32_t absent) const {
        if (!mask) return absent;
        std::uint32_t x = (v & mask) >> shift;
        // Scales with rounding: for mask 0x03E0 (shift 5, max 31) a field of 16 gives (16*255 +
        // 15) / 31 = 132, and 31 gives 255. The mask is nonzero here, so max is at least 1.
        return (x * 255 + max / 2) / max;
    }
    // A zero mask leaves shift and max at zero, so get returns the absent value; for a nonzero
    // mask the shift loop ends, because the mask has a set bit.
    static Channel of(std::uint32_t mask) {
        Channel c;
        c.mask = mask;
        if (!mask) return c;
        while (!((mask >> c.shift) & 1)) ++c.shift;
        c.max = mask >> c.shift;
        return c;
    }
};

// What parseDib learns from the header and hands to every later step; height is kept positive, and
// topDown records the row order.
struct DibInfo {
    std::int64_t width = 0, height = 0;
    bool topDown = false;
    unsigned bpp = 0;
    std::uint32_t compression = kRgb;
    std::array<std::uint32_t, 4> masks{};  // r, g, b, a
    bool hasMasks = false;
    bool alphaDeclared = false;  // a larger header names an alpha mask, even for plain pixels
    std::vector<Color32> palette;
    std::size_t tableEnd = 0;  // first byte after the header, masks and colour table
};

// Parses the information header at offset 'at' and the colour table after it.
// paletteEnd bounds where the colour table may extend.
DibInfo parseDib(const ByteReader& r, std::size_t at, std::size_t paletteEnd) {
    DibInfo d;
    // The first field is the header's own size, which decides its layout: 12 for the short core
    // header with 16-bit fields and 3-byte colour entries, or 40 to 4096 for the longer ones.
    const std::uint32_t hdr = r.u32le(at);
    std::size_t entrySize = 4;
    std::uint32_t clrUsed = 0;
    if (hdr == 12) {
        d.width = r.u16le(at + 4);
        // The core header's height is a signed 16-bit value, so a negative height still marks
        // top-down rows.
        d.height = static_cast<std::int16_t>(r.u16le(at + 6));
        d.bpp = r.u16le(at + 10);
        entrySize = 3;
    } else if (hdr >= 40 && hdr <= 4096) {
        // The whole declared header must be present before any of its fields is read.
        r.need(at, hdr);
        d.width = r.i32le(at + 4);
        d.height = r.i32le(at + 8);
        d.bpp = r.u16le(at + 14);
        d.compression = r.u32le(at + 16);
        clrUsed = r.u32le(at + 32);
        // Offset 52 holds the alpha mask in headers of 56 bytes or more; a nonzero mask keeps
        // decodeDib from applying the ZeroMeansOpaque rule to plain 32-bit pixels.
        if (hdr >= 56) d.alphaDeclared = r.u32le(at + 52) != 0;
    } else {
        bad("unknown header size " + std::to_string(hdr));
    }
    if (d.height < 0) {
        d.topDown = true;
        d.height = -d.height;
    }
    // Widths and heights below one are refused here, so later code can size rows and allocate
    // without handling empty pictures.
    if (d.width <= 0 || d.height <= 0) bad("invalid size");
    std::size_t afterHeader = at + hdr;
    if (d.compression == kBitFields || d.compression == kAlphaBitFields) {
        if (d.bpp != 16 && d.bpp != 32) bad("bit fields need 16 or 32 bits per pixel");
        std::size_t count = d.compression == kAlphaBitFields ? 4 : 3;
        // Example: a 40-byte header with code 3 has three masks right after it, which moves
        // afterHeader on by 12; a header of 56 bytes or more has four masks at offset 40 inside
        // itself, and afterHeader stays where it is.
        if (hdr >= 52) count = hdr >= 56 ? 4 : 3;  // masks live inside larger headers
        std::size_t maskAt = hdr >= 52 ? at + 40 : afterHeader;
        for (std::size_t i = 0; i < count; ++i) d.masks[i] = r.u32le(maskAt + 4 * i);
        if (hdr < 52) afterHeader += 4 * count;
        d.hasMasks = true;
    } else if (d.compression == kRle8) {
        if (d.bpp != 8) bad("RLE8 needs 8 bits per pixel");
        // Run-length rows always go bottom-up, so both RLE modes refuse a negative height.
        if (d.topDown) bad("compressed pictures cannot be top-down");
    } else if (d.compression == kRle4) {
        if (d.bpp != 4) bad("RLE4 needs 4 bits per pixel");
        if (d.topDown) bad("compressed pictures cannot be top-down");
    } else if (d.compression != kRgb) {
        bad("unsupported compression " + std::to_string(d.compression));
    }
    switch (d.bpp) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: bad("unsupported depth of " + std::to_string(d.bpp) + " bits");
    }
    if (d.bpp <= 8) {
        // A colour count of zero means the full table for the depth: 2, 16 or 256 entries.
        std::size_t n = clrUsed ? clrUsed : (std::size_t{1} << d.bpp);
        if (n > 256) bad("colour table too large");
        // Some writers leave the table short of the pixel data; take what fits.
        std::size_t avail = paletteEnd > afterHeader ? (paletteEnd - afterHeader) / entrySize : 0;
        // Example: an 8-bit file with a 40-byte header at 14 and pixel data at 454 leaves 400
        // bytes, so only 100 of the 256 entries are read; indices above 99 then throw in
        // paletteAt.
        n = std::min(n, avail);
        if (n == 0) bad("missing colour table");
        r.need(afterHeader, n * entrySize);
        d.palette.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* p = r.data() + afterHeader + i * entrySize;
            // Entries are stored blue, green, red; the fourth byte of 4-byte entries is ignored.
            d.palette[i] = MakeColor32(p[2], p[1], p[0]);
        }
        afterHeader += n * entrySize;
    }
    // Icons take their pixel data from here, because they have no file header giving an offset.
    d.tableEnd = afterHeader;
    return d;
}

// Every palette lookup goes through here, so an index past a short colour table throws instead of
// reading outside the vector.
Color32 paletteAt(const DibInfo& d, unsigned index) {
    if (index >= d.palette.size()) bad("colour index " + std::to_string(index) + " is outside the colour table");
    return d.palette[index];
}

// One stored row of uncompressed pixels to colours.
class RowConverter {
public:
    // 16-bit pixels without bit fields use the 5-5-5 masks; without bit fields, the alpha mask is
    // zero, so get gives alpha 255.
    explicit RowConverter(const DibInfo& d)
        : d_(d),
          r_(Channel::of(d.hasMasks ? d.masks[0] : (d.bpp == 16 ? 0x7C00u : 0xFF0000u))),
          g_(Channel::of(d.hasMasks ? d.masks[1] : (d.bpp == 16 ? 0x03E0u : 0x00FF00u))),
          b_(Channel::of(d.hasMasks ? d.masks[2] : (d.bpp == 16 ? 0x001Fu : 0x0000FFu))),
          a_(Channel::of(d.hasMasks ? d.masks[3] : 0u)) {}

    // Converts the first w pixels of the row at s into o; callers size s by the stride, so s holds
    // every byte those pixels need.
    void operator()(const std::uint8_t* s, Color32* o, int w) const {
        switch (d_.bpp) {
            case 1:
                // Most significant bit first: pixel 9 is bit 6 of byte 1.
                for (int x = 0; x < w; ++x) o[x] = paletteAt(d_, (s[x >> 3] >> (7 - (x & 7))) & 1);
                break;
            case 4:
                // High nibble first: pixel 5 is the low nibble of byte 2.
                for (int x = 0; x < w; ++x) o[x] = paletteAt(d_, (s[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
                break;
            case 8:
                for (int x = 0; x < w; ++x) o[x] = paletteAt(d_, s[x]);
                break;
            case 16:
                for (int x = 0; x < w; ++x) {
                    // A little-endian 16-bit value; a missing red, green or blue mask reads as 0,
                    // and a missing alpha mask as 255.
                    std::uint32_t v = static_cast<std::uint32_t>(s[2 * x] | (s[2 * x + 1] << 8));
                    o[x] = MakeColor32(r_.get(v, 0), g_.get(v, 0), b_.get(v, 0), a_.get(v, 255));
                }
                break;
            case 24:
                for (int x = 0; x < w; ++x) o[x] = MakeColor32(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
                break;
            case 32:
                if (!d_.hasMasks) {
                    // Copies the bytes unchanged, relying on Color32 being $AARRGGBB in
                    // little-endian memory, the same layout StreamBmp writes out.
                    std::memcpy(o, s, std::size_t{4} * static_cast<std::size_t>(w));  // bytes B, G, R, A
                } else {
                    for (int x = 0; x < w; ++x) {
                        // The top byte is cast before the shift, so that values of 128 or more are
                        // not shifted into the sign bit of an int.
                        std::uint32_t v = static_cast<std::uint32_t>(s[4 * x]) | (s[4 * x + 1] << 8) |
                                          (s[4 * x + 2] << 16) | (static_cast<std::uint32_t>(s[4 * x + 3]) << 24);
                        o[x] = MakeColor32(r_.get(v, 0), g_.get(v, 0), b_.get(v, 0), a_.get(v, 255));
                    }
                }
                break;
        }
    }

private:
    // Held by reference: the DibInfo must outlive the converter.
    const DibInfo& d_;
    Channel r_, g_, b_, a_;
};

// Rows are padded to 4 bytes: width 3 at 24 bits needs 72 bits, rounded up to 96, so 12 bytes;
// width 5 at 1 bit takes 4 bytes.
std::int64_t strideOf(const DibInfo& d) { return ((d.width * d.bpp + 31) / 32) * 4; }

void readUncompressed(const ByteReader& r, std::size_t pixelAt, const DibInfo& d, Bitmap32& out) {
    const std::int64_t stride = strideOf(d);
    // The whole pixel block is checked at once, so the row loop reads without further bounds
    // checks.
    r.need(pixelAt, static_cast<std::size_t>(stride * d.height));
    const RowConverter convert(d);
    // Stored row 0 is the bottom row unless topDown is set, so bottom-up files fill the scan lines
    // from the last one upwards.
    for (std::int64_t row = 0; row < d.height; ++row)
        convert(r.data() + pixelAt + row * stride, out.scanLine(static_cast<int>(d.topDown ? row : d.height - 1 - row)),
                out.width());
}

// Decodes RLE4 or RLE8 codes, taking each byte from next(), and hands every
// row to emit(y, pixels) once it is complete, y counted from the bottom, each
// row once and in order; pixels the codes skip have the colour table's first
// colour. Memory is one row, whatever the picture's height.
template <class Next, class Emit>
void walkRle(const DibInfo& d, Next&& next, Emit&& emit) {
    // Codes come in pairs (count, value); a nonzero count repeats value, and in RLE4 it alternates
    // the high and low nibble of value.
    const bool four = d.compression == kRle4;
    const int w = static_cast<int>(d.width), h = static_cast<int>(d.height);
    // Needs a colour table with at least one entry, which parseDib guarantees.
    const Color32 fill = paletteAt(d, 0);
    std::vector<Color32> row(static_cast<std::size_t>(w), fill);
    int x = 0, y = 0;
    // Ends the row at y and moves to the next.
    auto endRow = [&] {
        // Rows past the height are counted but never emitted, so the end-of-picture loop stops at
        // h.
        if (y < h) {
            emit(y, row.data());
            std::fill(row.begin(), row.end(), fill);
        }
        ++y;
    };
    auto put = [&](unsigned index) {
        // Once the last row is emitted, y equals h, so any further pixel throws.
        if (x >= w || y >= h) bad("RLE run passes the edge of the picture");
        row[static_cast<std::size_t>(x++)] = paletteAt(d, index);
    };
    for (;;) {
        const unsigned count = next(), value = next();
        if (count > 0) {
            // Example in RLE4: count 5 with value 0x3A gives the indices 3, 10, 3, 10, 3.
            for (unsigned i = 0; i < count; ++i) put(four ? ((i & 1) ? (value & 15) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) {  // end of line
            endRow();
            x = 0;
        } else if (value == 1) {  // end of picture
            while (y < h) endRow();
            return;
        } else if (value == 2) {  // delta
            const unsigned dx = next(), dy = next();
            // A delta may end exactly at the right edge, and may reach row h only with x back at
            // zero; for example, with w 10 and x 8, dx 2 is accepted but dx 3 is not.
            if (x + static_cast<int>(dx) > w || y + static_cast<int>(dy) > h ||
                (y + static_cast<int>(dy) == h && x + static_cast<int>(dx) > 0))
                bad("RLE delta passes the edge of the picture");
            // Each row the delta passes is emitted now, and x keeps its column on the new row.
            for (unsigned k = 0; k < dy; ++k) endRow();
            x += static_cast<int>(dx);
        } else {  // absolute run of 'value' pixels, padded to a 16-bit boundary
            // Absolute runs are padded to an even number of bytes: an RLE4 run of 5 uses 3 bytes,
            // so one pad byte is read after it; an RLE8 run of 4 uses 4 bytes and needs none.
            const unsigned bytes = four ? (value + 1) / 2 : value;
            unsigned b = 0;
            for (unsigned i = 0; i < value; ++i) {
                // In RLE4 one byte holds two pixels, so a new byte is fetched only for even i.
                if (!four || (i & 1) == 0) b = next();
                put(four ? ((i & 1) ? (b & 15) : (b >> 4)) : b);
            }
            if (bytes & 1) next();
        }
    }
}

// Code bytes come from the buffer through r.u8, and rows arrive bottom first, so each one is
// copied to scan line h - 1 - y.
void readRle(const ByteReader& r, std::size_t pixelAt, const DibInfo& d, Bitmap32& out) {
    std::size_t p = pixelAt;
    const int w = out.width(), h = out.height();
    walkRle(
        d, [&] { return static_cast<unsigned>(r.u8(p++)); },
        [&](int y, const Color32* row) {
            std::memcpy(out.scanLine(h - 1 - y), row, std::size_t{4} * static_cast<std::size_t>(w));
        });
}

// ORs every pixel together, so the top byte of the result is zero only when every alpha is zero.
bool allAlphaZero(const Bitmap32& b) {
    const Color32* p = b.bits();
    Color32 any = 0;
    for (std::size_t i = 0; i < b.pixelCount(); ++i) any |= p[i];
    return (any >> 24) == 0;
}

bool isRle(const DibInfo& d) { return d.compression == kRle4 || d.compression == kRle8; }

// An icon's header height counts the colour rows and the AND mask together, so a height of 64
// means 32 picture rows; icon rows are always read bottom-up.
void halveIconHeight(DibInfo& d) {
    if (d.height % 2) bad("icon height is odd");
    d.height /= 2;
    d.topDown = false;
}

// Refuses a size over the pixel limit, and plain rows the body cannot hold,
// before anything is allocated. body counts the bytes from the pixel data on.
void checkBody(const DibInfo& d, std::uint64_t body) {
    // RLE deltas skip up to 255 x 255 pixels in 4 bytes; plain rows need every byte.
    CheckPictureSize(d.width, d.height, static_cast<std::size_t>(body), isRle(d) ? 16384.0 : 8.0 * 4.0, "BMP");
    // Equals strideOf times the height, as an unsigned total for comparison with body; RLE
    // pictures skip this comparison.
    const std::uint64_t rows = static_cast<std::uint64_t>(((d.width * d.bpp + 31) / 32) * 4 * d.height);
    if (!isRle(d) && rows > body) bad("the pixel data is truncated");
}

// Enough for any header we read, its masks and a full colour table.
constexpr std::size_t kHeaderBytes = 4096 + 16 + 256 * 4;

// Decodes a DIB whose header is at headerAt and whose pixels are at pixelAt. For icons, pixelAt
// comes from the end of the colour table instead, and the table may extend to the end of the
// buffer.
Bitmap32 decodeDib(const ByteReader& r, std::size_t headerAt, std::size_t pixelAt, bool icon, BmpAlpha alpha) {
    DibInfo d = parseDib(r, headerAt, icon ? r.size() : pixelAt);
    if (icon) {
        halveIconHeight(d);
        pixelAt = d.tableEnd;
    }
    const bool rle = isRle(d);
    // A pixel offset at or past the end gives a body of zero, which checkBody refuses for any
    // uncompressed picture, since its rows take at least 4 bytes.
    checkBody(d, pixelAt < r.size() ? r.size() - pixelAt : 0);
    Bitmap32 out(static_cast<int>(d.width), static_cast<int>(d.height));
    if (rle)
        readRle(r, pixelAt, d, out);
    else
        readUncompressed(r, pixelAt, d, out);
    // Only 32-bit pixels keep what the conversion put in their top byte; every other depth is made
    // opaque here.
    if (d.bpp != 32) out.setAllAlpha(255);
    const bool plain32 = d.bpp == 32 && !d.hasMasks && !d.alphaDeclared;
    // Example: a 32-bit file with a 40-byte header and every fourth byte zero comes back opaque
    // under ZeroMeansOpaque but transparent under AsStored; a single nonzero alpha keeps every
    // value as stored.
    if (!icon && plain32 && alpha == BmpAlpha::ZeroMeansOpaque && allAlphaZero(out)) out.setAllAlpha(255);
    if (icon) {
        // The AND mask has 1 bit per pixel, is padded to 4 bytes per row and follows the colour
        // rows.
        const std::int64_t stride = ((d.width + 31) / 32) * 4;
        const std::int64_t colourStride = ((d.width * d.bpp + 31) / 32) * 4;
        const std::size_t maskAt = pixelAt + static_cast<std::size_t>(colourStride * d.height);
        // A 32-bit icon with any nonzero alpha uses that alpha and ignores the mask; any other
        // icon takes its alpha from the mask, where a set bit clears alpha to zero.
        const bool ownAlpha = d.bpp == 32 && !allAlphaZero(out);
        if (!ownAlpha) {
            out.setAllAlpha(255);
            if (r.has(maskAt, static_cast<std::size_t>(stride * d.height))) {
                for (std::int64_t row = 0; row < d.height; ++row) {
                    const std::uint8_t* m = r.data() + maskAt + row * stride;
                    Color32* o = out.scanLine(static_cast<int>(d.height - 1 - row));
                    for (int x = 0; x < out.width(); ++x)
                        if ((m[x >> 3] >> (7 - (x & 7))) & 1) o[x] &= 0x00FFFFFFu;
                }
            } else if (d.bpp != 32) {
                // A 32-bit icon whose mask is cut off stays fully opaque; other depths need the
                // mask and throw.
                bad("icon mask is truncated");
            }
        }
    }
    return out;
}

}  // namespace

// Needs 18 bytes: the 14-byte file header plus the size field of the information header. The pixel
// offset must lie past the smallest, 12-byte, information header and inside the buffer.
Bitmap32 DecodeBmp(const std::uint8_t* data, std::size_t size, BmpAlpha alpha) {
    ByteReader r(data, size, "BMP");
    r.need(0, 18);
    if (data[0] != 'B' || data[1] != 'M') bad("not a BMP file");
    const std::uint32_t offBits = r.u32le(10);
    if (offBits < 14 + 12 || offBits > size) bad("pixel data offset is outside the file");
    return decodeDib(r, 14, offBits, false, alpha);
}

// Icons have no file header, so the DIB starts at offset 0.
Bitmap32 DecodeIconDib(const std::uint8_t* data, std::size_t size) {
    ByteReader r(data, size, "ICO");
    return decodeDib(r, 0, 0, true, BmpAlpha::AsStored);
}

namespace {

// What the pixel data of d can take at most: plain rows exactly, RLE codes
// two bytes a pixel and a line end a row, with room for deltas that skip.
std::uint64_t bodyBytes(const DibInfo& d) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(d.width) * static_cast<std::uint64_t>(d.height);
    // Example: a 10 x 10 RLE picture may use 400 + 40 + 65536 = 65976 bytes; anything past that is
    // never read.
    if (isRle(d)) return 4 * pixels + 4 * static_cast<std::uint64_t>(d.height) + 65536;
    return static_cast<std::uint64_t>(((d.width * d.bpp + 31) / 32) * 4 * d.height);
}

constexpr std::uint32_t kEmbeddedProfile = 0x4D424544;  // 'MBED'
// Embedded profiles larger than 16 MiB are ignored.
constexpr std::uint32_t kLargestProfile = 16u << 20;

// A BMP file's headers and colour table, read from its first bytes and
// checked against its size (as checkBody checks them) before any pixel is read.
struct FileHeaders {
    Bytes head;  // the file's first bytes
    // The pixel data offset as stored in the file header.
    std::uint32_t offBits = 0;
    // Equals offBits unless head is shorter, so head's first headLength bytes never include pixel
    // bytes.
    std::size_t headLength = 0;  // of them, those before the pixel data
    DibInfo dib;
};

FileHeaders readHeaders(const HeaderSource& file) {
    FileHeaders f;
    f.head.resize(14 + kHeaderBytes);
    // Reads at most 14 + kHeaderBytes bytes from the start; a short file just gives a shorter
    // head.
    f.head.resize(file.read(0, f.head.data(), f.head.size()));
    const ByteReader r(f.head.data(), f.head.size(), "BMP");
    r.need(0, 18);
    if (f.head[0] != 'B' || f.head[1] != 'M') bad("not a BMP file");
    f.offBits = r.u32le(10);
    if (f.offBits < 14 + 12 || f.offBits > file.size()) bad("pixel data offset is outside the file");
    f.headLength = std::min<std::size_t>(f.offBits, f.head.size());
    // The colour table is bounded by the pixel offset, so pixel bytes are never taken as colours.
    f.dib = parseDib(r, 14, f.headLength);
    // offBits is at most the file size here, so the subtraction cannot wrap.
    checkBody(f.dib, file.size() - f.offBits);
    return f;
}

}  // namespace

Bitmap32 DecodeBmp(const HeaderSource& file, ColourProfile* profile) {
    const FileHeaders f = readHeaders(file);
    const Bytes& head = f.head;
    const ByteReader r(head.data(), head.size(), "BMP");
    const std::uint32_t offBits = f.offBits;
    const std::size_t headLength = f.headLength;
    const DibInfo& d = f.dib;
    // The headers, then only as much of the pixel data as the picture can
    // use: whatever follows it in the file is never read.
    const std::uint64_t body = std::min<std::uint64_t>(bodyBytes(d), file.size() - offBits);
    // The buffer holds the headers followed directly by the pixel bytes; when offBits lies past
    // the bytes read into head, the bytes in between are dropped.
    Bytes data(headLength + static_cast<std::size_t>(body));
    std::memcpy(data.data(), head.data(), headLength);
    if (file.read(offBits, data.data() + headLength, static_cast<std::size_t>(body)) != body)
        bad("the pixel data is truncated");
    // Rewrites the copied header's pixel offset (bytes 10 to 13) to headLength, so the in-memory
    // decoder finds the pixels where they were placed.
    for (int i = 0; i < 4; ++i) data[10 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(headLength >> (8 * i));
    // Uses ZeroMeansOpaque, so 32-bit files whose fourth bytes are all zero open as opaque.
    Bitmap32 out = DecodeBmp(data.data(), data.size(), BmpAlpha::ZeroMeansOpaque);
    // A version 5 header may carry a colour profile, placed by offset from the header's start.
    if (profile && r.u32le(14) >= 124 && r.u32le(14 + 56) == kEmbeddedProfile) {
        // The profile offset counts from the start of the information header, which sits at 14.
        const std::uint64_t at = 14 + std::uint64_t{r.u32le(14 + 112)};
        const std::uint32_t size = r.u32le(14 + 116);
        if (size > 0 && size <= kLargestProfile && at + size <= file.size()) {
            profile->resize(size);
            // Shrinks the profile to what was actually read, so after a short read ProfileFits
            // judges the shorter profile.
            profile->resize(file.read(at, profile->data(), size));
            if (!ProfileFits(*profile, StoredColours::Rgb)) profile->clear();  // BMP stores colour only
        }
    }
    return out;
}

void ReadBmpRows(const HeaderSource& file, const std::function<void(int width, int height)>& start,
                 const std::function<void(int y, const Color32* row)>& row) {
    const FileHeaders f = readHeaders(file);
    const DibInfo& d = f.dib;
    const std::uint32_t offBits = f.offBits;
    const int w = static_cast<int>(d.width), h = static_cast<int>(d.height);
    // start runs after the headers pass readHeaders' checks and before any pixel byte is read.
    start(w, h);
    if (isRle(d)) {
        // The codes read through a buffer, never beyond what the picture can use.
        SourceStream stream(file);
        stream.seek(offBits);
        // unread caps the bytes drawn from the stream at bodyBytes, so the codes never read past
        // what the picture can use.
        std::uint64_t unread = std::min<std::uint64_t>(bodyBytes(d), file.size() - offBits);
        const std::uint8_t* at = nullptr;
        std::size_t buffered = 0;
        auto next = [&]() -> unsigned {
            if (buffered == 0) {
                // Each refill takes the next piece the stream offers, cut to unread; when nothing
                // is left, or the piece is empty, the codes ran out before the end-of-picture
                // code.
                buffered = unread ? static_cast<std::size_t>(std::min<std::uint64_t>(stream.next(&at), unread)) : 0;
                if (buffered == 0) bad("the pixel data is truncated");
                unread -= buffered;
            }
            --buffered;
            return *at++;
        };
        // Colours from the table are opaque already.
        walkRle(d, next, [&](int y, const Color32* pixels) { row(h - 1 - y, pixels); });
        return;
    }
    const std::uint64_t stride = static_cast<std::uint64_t>(strideOf(d));
    // Rows are read in bands of about 1 MiB, with at least one row per band: width 1000 at 24 bits
    // has a stride of 3000 bytes, so a band holds 349 rows.
    const std::uint64_t bandRows = std::max<std::uint64_t>(1, (std::uint64_t{1} << 20) / stride);
    // The band is no larger than the picture, so a short picture does not allocate a full band.
    std::vector<std::uint8_t> band(static_cast<std::size_t>(std::min<std::uint64_t>(bandRows, d.height) * stride));
    std::vector<Color32> line(static_cast<std::size_t>(w));
    const RowConverter convert(d);
    for (std::uint64_t first = 0; first < static_cast<std::uint64_t>(h); first += bandRows) {
        const std::uint64_t n = std::min<std::uint64_t>(bandRows, static_cast<std::uint64_t>(h) - first);
        const std::size_t bytes = static_cast<std::size_t>(n * stride);
        // Each band is a single read at its row offset; readHeaders' checkBody has already shown
        // that the file holds every row.
        if (file.read(offBits + first * stride, band.data(), bytes) != bytes) bad("the pixel data is truncated");
        for (std::uint64_t i = 0; i < n; ++i) {
            convert(band.data() + i * stride, line.data(), w);
            // Only 32-bit pixels carry an alpha.
            if (d.bpp != 32)
                for (Color32& c : line) c |= 0xFF000000u;
            const int stored = static_cast<int>(first + i);
            // Stored row i goes to y = i for top-down files and to h - 1 - i otherwise, so rows
            // are handed over in file order, not in screen order.
            row(d.topDown ? stored : h - 1 - stored, line.data());
        }
    }
}

// Reads only the header and colour table, halves the icon height, then adds the largest body
// bodyBytes allows plus the 1-bit mask. Example: a 32 x 32 icon at 8 bits (header height 64) gives
// kHeaderBytes + 1024 + 128, capped at the image's size.
std::size_t IconDibBytes(const HeaderSource& image) {
    Bytes head(kHeaderBytes);
    head.resize(image.read(0, head.data(), head.size()));
    ByteReader r(head.data(), head.size(), "ICO");
    DibInfo d = parseDib(r, 0, head.size());
    halveIconHeight(d);
    const std::uint64_t mask = static_cast<std::uint64_t>(((d.width + 31) / 32) * 4 * d.height);
    return static_cast<std::size_t>(std::min<std::uint64_t>(image.size(), kHeaderBytes + bodyBytes(d) + mask));
}

// Returns quietly for anything that lacks 18 bytes starting with "BM", leaving the error to the
// decoder; otherwise readHeaders throws on bad headers or sizes.
void CheckBmpHeader(const HeaderSource& file) {
    std::uint8_t magic[18];
    if (file.read(0, magic, sizeof magic) < sizeof magic || magic[0] != 'B' || magic[1] != 'M')
        return;  // the decoder tells what is wrong
    readHeaders(file);
}

// Reads the header as IconDibBytes does, then checks the body from the end of the colour table to
// the end of the image.
void CheckIconDibHeader(const HeaderSource& image) {
    Bytes head(kHeaderBytes);
    head.resize(image.read(0, head.data(), head.size()));
    ByteReader r(head.data(), head.size(), "ICO");
    DibInfo d = parseDib(r, 0, head.size());
    halveIconHeight(d);
    checkBody(d, image.size() > d.tableEnd ? image.size() - d.tableEnd : 0);
}

Bytes EncodeBmp(const Bitmap32& bmp) {
    Bytes b;
    AppendBmp(b, bmp);
    return b;
}

namespace {

// Fills the 14-byte file header and a 40-byte information header for an uncompressed 32-bit
// picture; b must hold 54 bytes. The height is written positive, so the rows are bottom-up.
void bmpHeader(std::uint8_t* b, std::uint32_t w, std::uint32_t h, std::uint64_t image) {
    auto put16 = [&](std::size_t o, std::uint32_t v) {
        b[o] = static_cast<std::uint8_t>(v);
        b[o + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    auto put32 = [&](std::size_t o, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[o + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    std::memset(b, 0, 54);
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(54 + image));
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    // With 32 bits, compression 0 and a 40-byte header, no alpha mask is declared: read back
    // through DecodeBmp with ZeroMeansOpaque, a fully transparent picture comes out opaque, while
    // AsStored keeps it transparent.
    put16(26, 1);
    put16(28, 32);
    put32(30, 0);  // uncompressed
    put32(34, static_cast<std::uint32_t>(image));
    // Resolution and colour-table fields stay zero.
}

}  // namespace

// Grows out by the exact file size first, then lets StreamBmp copy the pieces into place; the
// returned length equals BmpFileSize(bmp).
std::size_t AppendBmp(Bytes& out, const Bitmap32& bmp) {
    const std::size_t at = out.size();
    out.resize(at + BmpFileSize(bmp));
    std::uint8_t* b = out.data() + at;
    return StreamBmp(bmp, [&b](const std::uint8_t* p, std::size_t n) {
        std::memcpy(b, p, n);
        b += n;
    });
}

std::size_t StreamBmp(const Bitmap32& bmp, const std::function<void(const std::uint8_t*, std::size_t)>& put) {
    const std::uint32_t w = static_cast<std::uint32_t>(bmp.width()), h = static_cast<std::uint32_t>(bmp.height());
    const std::uint64_t image = std::uint64_t{4} * w * h;
    std::uint8_t header[54];
    bmpHeader(header, w, h, image);
    put(header, 54);
    // $AARRGGBB in little-endian memory is already blue, green, red, alpha:
    // the rows go out as they are, bottom row first.
    static_assert(std::endian::native == std::endian::little);
    for (std::uint32_t row = 0; row < h; ++row) {
        // Progress is reported once every 256 rows, as the fraction of rows written so far.
        if ((row & 255) == 0) ReportProgress(double(row) / h);
        // Rows go out bottom first, matching the positive height in the header; each one is the
        // scan line's memory, unchanged.
        put(reinterpret_cast<const std::uint8_t*>(bmp.scanLine(static_cast<int>(h - 1 - row))), std::size_t{4} * w);
    }
    // Header plus pixels: a 100 x 50 picture gives 54 + 20000 = 20054 bytes.
    return 54 + image;
}

}  // namespace viramo
