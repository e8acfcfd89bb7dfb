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

Bitmap32 ApplyOrientation(const Bitmap32& src, int o) {
    if (o < 2 || o > 8) return src;
    const int w = src.width(), h = src.height();
    const bool swap = o >= 5;
    const int outW = swap ? h : w, outH = swap ? w : h;
    Bitmap32 out;
    out.setSizeUninitialised(outW, outH);
    out.copyAttributesFrom(src);
    if (out.empty()) return out;
    if (!swap) {
        // Rows stay rows: each is copied, read backwards where mirrored.
        const bool flipX = o == 2 || o == 3, flipY = o == 3 || o == 4;
        ParallelRows(outH, static_cast<long long>(w) * h, [&](int first, int last) {
            for (int dy = first; dy < last; ++dy) {
                const Color32* s = src.scanLine(flipY ? h - 1 - dy : dy);
                Color32* d = out.scanLine(dy);
                if (flipX) std::reverse_copy(s, s + w, d);
                else std::copy(s, s + w, d);
            }
        });
        return out;
    }
    // A quarter turn (with or without a mirror): each output row is a column
    // of the stored picture. Written in square tiles, so the stored rows a
    // tile reads stay in the cache while it is filled.
    //   5 transposed, 6 turned clockwise, 7 transverse, 8 turned anti-clockwise
    const bool columnFromRight = o == 7 || o == 8;  // output row dy reads stored column w-1-dy
    const bool rowFromBottom = o == 6 || o == 7;    // output column dx reads stored row h-1-dx
    const std::ptrdiff_t stride = w;                // rows lie one after another
    constexpr int kTile = 64;
    const int bands = (outH + kTile - 1) / kTile;
    ParallelRows(bands, static_cast<long long>(w) * h, [&](int first, int last) {
        for (int band = first; band < last; ++band) {
            const int dy0 = band * kTile, dy1 = std::min(outH, dy0 + kTile);
            for (int dx0 = 0; dx0 < outW; dx0 += kTile) {
                const int dx1 = std::min(outW, dx0 + kTile);
                for (int dy = dy0; dy < dy1; ++dy) {
                    const int x = columnFromRight ? w - 1 - dy : dy;
                    const Color32* s = src.scanLine(rowFromBottom ? h - 1 - dx0 : dx0) + x;
                    const std::ptrdiff_t step = rowFromBottom ? -stride : stride;
                    Color32* d = out.scanLine(dy);
                    for (int dx = dx0; dx < dx1; ++dx, s += step) d[dx] = *s;
                }
            }
        }
    });
    return out;
}

}  // namespace viramo
