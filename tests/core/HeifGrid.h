#pragma once
// HEIC files put together box by box in the tests: a coded picture taken out
// of a file heif-enc wrote, and grids of such pictures as phones store large
// photographs.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/util/FileIO.h"

namespace viramo::test {

// The boxes of a HEIF file, enough to take one coded picture out of a file
// heif-enc wrote and to put several into a grid, as phones store large photos.
namespace heifbox {

inline std::uint64_t Be(const Bytes& d, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | d[at + static_cast<std::size_t>(i)];
    return v;
}
inline void PutBe(Bytes& d, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) d.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// A box of the type holding body; 'full' adds version and flags in front.
inline Bytes Box(const char* type, const Bytes& body, int version = -1, std::uint32_t flags = 0) {
    Bytes b;
    const std::size_t size = 8 + body.size() + (version >= 0 ? 4 : 0);
    PutBe(b, size, 4);
    b.insert(b.end(), type, type + 4);
    if (version >= 0) PutBe(b, static_cast<std::uint32_t>(version) << 24 | flags, 4);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
// [start, end) of the first box of the type in [at, end).
inline bool Find(const Bytes& d, std::size_t at, std::size_t end, const char* type, std::size_t& start,
                 std::size_t& stop) {
    while (at + 8 <= end) {
        const std::size_t size = static_cast<std::size_t>(Be(d, at, 4));
        if (size < 8 || size > end - at) return false;
        if (std::memcmp(d.data() + at + 4, type, 4) == 0) {
            start = at;
            stop = at + size;
            return true;
        }
        at += size;
    }
    return false;
}

struct Coded {
    Bytes hvcC;  // the whole configuration box
    Bytes data;  // the coded picture
};

// The HEVC picture (item of type hvc1) of a file heif-enc wrote.
inline Coded TakeCoded(const Bytes& f) {
    Coded c;
    std::size_t m0, m1, a, b, x, y;
    if (!Find(f, 0, f.size(), "meta", m0, m1)) return c;
    if (Find(f, m0 + 12, m1, "iprp", a, b) && Find(f, a + 8, b, "ipco", x, y) && Find(f, x + 8, y, "hvcC", a, b))
        c.hvcC.assign(f.begin() + static_cast<long>(a), f.begin() + static_cast<long>(b));
    std::uint64_t id = 0;
    if (Find(f, m0 + 12, m1, "iinf", a, b)) {
        const int version = f[a + 8];
        for (std::size_t e = a + 12 + (version ? 4 : 2); e + 20 <= b;) {
            const std::size_t size = static_cast<std::size_t>(Be(f, e, 4));
            if (size < 20) break;
            if (std::memcmp(f.data() + e + 16, "hvc1", 4) == 0) id = Be(f, e + 12, 2);
            e += size;
        }
    }
    if (!Find(f, m0 + 12, m1, "iloc", a, b)) return c;
    const int version = f[a + 8];
    const int offsetSize = f[a + 12] >> 4, lengthSize = f[a + 12] & 15, baseSize = f[a + 13] >> 4;
    const int indexSize = version ? f[a + 13] & 15 : 0;
    std::size_t p = a + 14;
    const std::uint64_t count = Be(f, p, version < 2 ? 2 : 4);
    p += version < 2 ? 2 : 4;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t item = Be(f, p, version < 2 ? 2 : 4);
        p += version < 2 ? 2 : 4;
        if (version) p += 2;  // construction method
        p += 2;               // data reference
        const std::uint64_t base = Be(f, p, baseSize);
        p += static_cast<std::size_t>(baseSize);
        const std::uint64_t extents = Be(f, p, 2);
        p += 2;
        for (std::uint64_t k = 0; k < extents; ++k) {
            p += static_cast<std::size_t>(indexSize);
            const std::uint64_t offset = Be(f, p, offsetSize);
            const std::uint64_t length = Be(f, p + static_cast<std::size_t>(offsetSize), lengthSize);
            p += static_cast<std::size_t>(offsetSize + lengthSize);
            if (item == id)
                c.data.insert(c.data.end(), f.begin() + static_cast<long>(base + offset),
                              f.begin() + static_cast<long>(base + offset + length));
        }
    }
    return c;
}

inline Bytes Ispe(std::uint32_t w, std::uint32_t h) {
    Bytes b;
    PutBe(b, w, 4);
    PutBe(b, h, 4);
    return Box("ispe", b, 0);
}

// A HEIC whose primary picture is a grid of cols x rows tiles of tw x th,
// given row by row, all coded with the first tile's configuration; on a
// canvas of cols x rows tiles unless its size is given.
inline Bytes Grid(const std::vector<Coded>& tiles, int cols, int rows, std::uint32_t tw, std::uint32_t th,
                  std::uint32_t canvasWidth = 0, std::uint32_t canvasHeight = 0) {
    if (canvasWidth == 0) canvasWidth = tw * static_cast<std::uint32_t>(cols);
    if (canvasHeight == 0) canvasHeight = th * static_cast<std::uint32_t>(rows);
    const std::uint16_t n = static_cast<std::uint16_t>(tiles.size()), grid = static_cast<std::uint16_t>(n + 1);
    Bytes ftyp = {'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'};
    ftyp = Box("ftyp", ftyp);
    auto meta = [&](std::uint64_t mdatAt) {
        Bytes hdlr(4, 0);
        hdlr.insert(hdlr.end(), {'p', 'i', 'c', 't'});
        hdlr.resize(hdlr.size() + 13, 0);
        Bytes pitm;
        PutBe(pitm, grid, 2);
        Bytes infos;
        PutBe(infos, grid, 2);
        for (std::uint16_t i = 1; i <= grid; ++i) {
            Bytes e;
            PutBe(e, i, 2);
            PutBe(e, 0, 2);
            const char* type = i == grid ? "grid" : "hvc1";
            e.insert(e.end(), type, type + 4);
            e.push_back(0);
            const Bytes infe = Box("infe", e, 2, i == grid ? 0 : 1);  // tiles hidden
            infos.insert(infos.end(), infe.begin(), infe.end());
        }
        Bytes dimg;
        PutBe(dimg, grid, 2);
        PutBe(dimg, n, 2);
        for (std::uint16_t i = 1; i <= n; ++i) PutBe(dimg, i, 2);
        Bytes ipco = tiles[0].hvcC;
        for (const Bytes& b : {Ispe(tw, th), Ispe(canvasWidth, canvasHeight)})
            ipco.insert(ipco.end(), b.begin(), b.end());
        Bytes ipma;
        PutBe(ipma, grid, 4);
        for (std::uint16_t i = 1; i <= grid; ++i) {
            PutBe(ipma, i, 2);
            if (i == grid) {
                ipma.insert(ipma.end(), {1, 3});
            } else {
                ipma.insert(ipma.end(), {2, 0x81, 2});
            }
        }
        Bytes iprp = Box("ipco", ipco);
        const Bytes ipmaBox = Box("ipma", ipma, 0);
        iprp.insert(iprp.end(), ipmaBox.begin(), ipmaBox.end());
        Bytes gridData = {0, 0, static_cast<std::uint8_t>(rows - 1), static_cast<std::uint8_t>(cols - 1)};
        PutBe(gridData, canvasWidth, 2);
        PutBe(gridData, canvasHeight, 2);
        Bytes iloc = {0x44, 0x00};
        PutBe(iloc, grid, 2);
        std::uint64_t at = mdatAt;
        for (std::uint16_t i = 1; i <= grid; ++i) {
            PutBe(iloc, i, 2);
            PutBe(iloc, i == grid ? 1 : 0, 2);  // the grid's description in idat
            PutBe(iloc, 0, 2);
            PutBe(iloc, 1, 2);
            const std::uint64_t length = i == grid ? gridData.size() : tiles[i - 1].data.size();
            PutBe(iloc, i == grid ? 0 : at, 4);
            PutBe(iloc, length, 4);
            if (i != grid) at += length;
        }
        Bytes body;
        for (const Bytes& b :
             {Box("hdlr", hdlr, 0), Box("pitm", pitm, 0), Box("iinf", infos, 0), Box("iref", Box("dimg", dimg), 0),
              Box("iprp", iprp), Box("idat", gridData), Box("iloc", iloc, 1)})
            body.insert(body.end(), b.begin(), b.end());
        return Box("meta", body, 0);
    };
    const std::size_t metaSize = meta(0).size();
    Bytes mdat;
    for (const Coded& t : tiles) mdat.insert(mdat.end(), t.data.begin(), t.data.end());
    Bytes out = ftyp;
    const Bytes m = meta(ftyp.size() + metaSize + 8);
    out.insert(out.end(), m.begin(), m.end());
    const Bytes mdatBox = Box("mdat", mdat);
    out.insert(out.end(), mdatBox.begin(), mdatBox.end());
    return out;
}

}  // namespace heifbox

}  // namespace viramo::test
