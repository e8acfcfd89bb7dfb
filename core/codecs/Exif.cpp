#include "core/codecs/Exif.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/codecs/ByteReader.h"
#include "core/util/FileIO.h"
#include "core/util/Parallel.h"

namespace viramo {

int ExifOrientation(const std::uint8_t* data, std::size_t size) {
    if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return 1;
    ByteReader r(data + 6, size - 6, "EXIF");
    try {
        bool le;
        if (r.u8(0) == 'I' && r.u8(1) == 'I') le = true;
        else if (r.u8(0) == 'M' && r.u8(1) == 'M') le = false;
        else return 1;
        auto u16 = [&](std::size_t o) { return le ? r.u16le(o) : r.u16be(o); };
        auto u32 = [&](std::size_t o) { return le ? r.u32le(o) : r.u32be(o); };
        if (u16(2) != 42) return 1;
        const std::size_t ifd = u32(4);
        const unsigned count = u16(ifd);
        for (unsigned i = 0; i < count; ++i) {
            const std::size_t e = ifd + 2 + 12 * static_cast<std::size_t>(i);
            if (u16(e) == 0x0112) {
                const unsigned type = u16(e + 2);
                unsigned v = type == 3 ? u16(e + 8) : (type == 4 ? u32(e + 8) : 1);
                return v >= 1 && v <= 8 ? static_cast<int>(v) : 1;
            }
        }
    } catch (const PictureError&) {
        // A damaged EXIF block leaves the picture as stored.
    }
    return 1;
}

int StoredOrientation(const std::string& path) {
    const InputFile file(path);
    std::uint8_t head[12] = {};
    if (file.read(0, head, sizeof head) < sizeof head) return 1;
    auto be16 = [](const std::uint8_t* p) { return static_cast<std::size_t>(p[0] << 8 | p[1]); };
    auto le32 = [](const std::uint8_t* p) {
        return static_cast<std::uint64_t>(p[0]) | static_cast<std::uint64_t>(p[1]) << 8 |
               static_cast<std::uint64_t>(p[2]) << 16 | static_cast<std::uint64_t>(p[3]) << 24;
    };
    constexpr std::size_t kLargestExif = 1 << 20;
    if (head[0] == 0xFF && head[1] == 0xD8) {
        std::vector<std::uint8_t> start(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), 256 << 10)));
        start.resize(file.read(0, start.data(), start.size()));
        const std::uint8_t* data = start.data();
        // Segments up to the first that starts the picture; fill bytes between them.
        for (std::size_t at = 2; at + 4 <= start.size();) {
            if (data[at] != 0xFF) return 1;
            const std::uint8_t marker = data[at + 1];
            if (marker == 0xFF) {
                ++at;
                continue;
            }
            if (marker == 0xDA || marker == 0xD9) return 1;
            const std::size_t length = be16(data + at + 2);
            if (length < 2) return 1;
            if (marker == 0xE1 && at + 2 + length <= start.size() && length - 2 >= 6 &&
                std::memcmp(data + at + 4, "Exif\0\0", 6) == 0)
                return ExifOrientation(data + at + 4, length - 2);
            at += 2 + length;
        }
        return 1;
    }
    if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0) {
        for (std::uint64_t at = 12; at + 8 <= file.size();) {
            std::uint8_t chunk[8];
            file.readAt(at, 8, chunk);
            const std::uint64_t length = le32(chunk + 4);
            if (length > file.size() - at - 8) return 1;
            if (std::memcmp(chunk, "EXIF", 4) == 0) {
                if (length > kLargestExif) return 1;
                // Some writers leave out the "Exif\0\0" before the TIFF block.
                std::vector<std::uint8_t> exif{'E', 'x', 'i', 'f', 0, 0};
                exif.resize(6 + length);
                file.readAt(at + 8, static_cast<std::size_t>(length), exif.data() + 6);
                const bool prefixed = length >= 6 && std::memcmp(exif.data() + 6, "Exif\0\0", 6) == 0;
                return prefixed ? ExifOrientation(exif.data() + 6, static_cast<std::size_t>(length))
                                : ExifOrientation(exif.data(), exif.size());
            }
            at += 8 + length + (length & 1);
        }
    }
    return 1;
}

void ApplyOrientationRows(const Bitmap32& src, int o, int firstRow, int lastRow, Bitmap32& out) {
    const int w = src.width(), h = src.height();
    if (o < 2 || o > 8 || firstRow >= lastRow) return;
    if (!OrientationSwapsSides(o)) {
        // Rows stay rows: each is copied, read backwards where mirrored.
        const bool flipX = o == 2 || o == 3, flipY = o == 3 || o == 4;
        for (int y = firstRow; y < lastRow; ++y) {
            const Color32* s = src.scanLine(y);
            Color32* d = out.scanLine(flipY ? h - 1 - y : y);
            if (flipX) std::reverse_copy(s, s + w, d);
            else std::copy(s, s + w, d);
        }
        return;
    }
    // A quarter turn (with or without a mirror): stored row y becomes an
    // upright column, stored column x an upright row. The rows are taken a
    // few at a time, so that the short pieces of them read for each upright
    // row stay in the cache.
    //   5 transposed, 6 turned clockwise, 7 transverse, 8 turned anti-clockwise
    const bool rowFromRight = o == 7 || o == 8;      // upright row r holds stored column w-1-r
    const bool columnFromBottom = o == 6 || o == 7;  // upright column c holds stored row h-1-c
    constexpr int kRows = 32;
    for (int y0 = firstRow; y0 < lastRow; y0 += kRows) {
        const int y1 = std::min(lastRow, y0 + kRows), n = y1 - y0;
        const Color32* rows[kRows];
        for (int i = 0; i < n; ++i) rows[i] = src.scanLine(y0 + i);
        for (int r = 0; r < w; ++r) {
            const int x = rowFromRight ? w - 1 - r : r;
            Color32* d = out.scanLine(r);
            if (columnFromBottom)
                for (int i = 0; i < n; ++i) d[h - 1 - (y0 + i)] = rows[i][x];
            else
                for (int i = 0; i < n; ++i) d[y0 + i] = rows[i][x];
        }
    }
}

Bitmap32 ApplyOrientation(const Bitmap32& src, int o) {
    if (o < 2 || o > 8) return src;
    const bool swap = OrientationSwapsSides(o);
    Bitmap32 out;
    out.setSizeUninitialised(swap ? src.height() : src.width(), swap ? src.width() : src.height());
    out.copyAttributesFrom(src);
    // Bands of stored rows, a whole number of the pieces the turn reads at once.
    constexpr int kBand = 64;
    const int bands = (src.height() + kBand - 1) / kBand;
    ParallelRows(bands, static_cast<long long>(src.width()) * src.height(), [&](int first, int last) {
        ApplyOrientationRows(src, o, first * kBand, std::min(src.height(), last * kBand), out);
    });
    return out;
}

}  // namespace viramo
