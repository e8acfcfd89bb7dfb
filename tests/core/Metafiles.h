#pragma once
// Small EMF and WMF files written here record by record: filled rectangles on
// an otherwise empty picture, as drawing programs write them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/util/FileIO.h"

namespace viramo::test {

struct MetaRect {
    int left, top, right, bottom;
    std::uint32_t colorRef;  // 0x00BBGGRR
};

class MetaWriter {
public:
    void u16(unsigned v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void set32(std::size_t at, std::uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
    Bytes bytes;
};

// An EMF whose bounds are width x height pixels of a 96 dpi reference device.
// extraRecords go before the end record; endRecord false leaves it out.
inline Bytes Emf(int width, int height, const std::vector<MetaRect>& rects, const Bytes& extraRecords = {},
                 bool endRecord = true) {
    MetaWriter w;
    w.u32(1), w.u32(108);
    for (int v : {0, 0, width, height}) w.u32(static_cast<std::uint32_t>(v));  // bounds
    // The frame in hundredths of a millimetre.
    for (std::int64_t v :
         {std::int64_t{0}, std::int64_t{0}, std::int64_t{width} * 2540 / 96, std::int64_t{height} * 2540 / 96})
        w.u32(static_cast<std::uint32_t>(v));
    w.u32(0x464D4520), w.u32(0x10000), w.u32(0), w.u32(0);  // signature, version, bytes, records
    w.u32(static_cast<std::uint32_t>(rects.size() + 2)), w.u32(0), w.u32(0), w.u32(0);  // handles, description, palette
    w.u32(960), w.u32(960), w.u32(254), w.u32(254);                                     // 960 pixels on 254 mm: 96 dpi
    w.u32(0), w.u32(0), w.u32(0), w.u32(254000), w.u32(254000);
    std::uint32_t records = 1;
    std::uint32_t object = 1;
    for (const MetaRect& r : rects) {
        w.u32(38), w.u32(28), w.u32(object), w.u32(5), w.u32(0), w.u32(0), w.u32(r.colorRef);  // CREATEPEN, null
        w.u32(37), w.u32(12), w.u32(object);                                                   // SELECTOBJECT
        w.u32(39), w.u32(24), w.u32(object + 1), w.u32(0), w.u32(r.colorRef), w.u32(0);        // CREATEBRUSHINDIRECT
        w.u32(37), w.u32(12), w.u32(object + 1);
        w.u32(43), w.u32(24);  // RECTANGLE
        for (int v : {r.left, r.top, r.right, r.bottom}) w.u32(static_cast<std::uint32_t>(v));
        records += 5;
    }
    w.bytes.insert(w.bytes.end(), extraRecords.begin(), extraRecords.end());
    if (endRecord) {
        w.u32(14), w.u32(20), w.u32(0), w.u32(16), w.u32(20);
        ++records;
    }
    w.set32(48, static_cast<std::uint32_t>(w.bytes.size()));
    w.set32(52, records);
    return w.bytes;
}

// An EMR_STRETCHDIBITS record drawing a bitmap of bmpWidth x bmpHeight, 24
// bits a pixel, onto (x, y, w, h); pixels are 0x00RRGGBB from the top row.
// claimedWidth and claimedHeight, when not 0, are what its header says instead.
inline Bytes EmfBitmap(int x, int y, int w, int h, int bmpWidth, int bmpHeight,
                       const std::vector<std::uint32_t>& pixels, int claimedWidth = 0, int claimedHeight = 0) {
    const std::uint32_t stride = (static_cast<std::uint32_t>(bmpWidth) * 3 + 3) & ~3u;
    const std::uint32_t bits = stride * static_cast<std::uint32_t>(bmpHeight);
    MetaWriter r;
    r.u32(81), r.u32(80 + 40 + bits);
    for (int v : {x, y, x + w - 1, y + h - 1}) r.u32(static_cast<std::uint32_t>(v));  // bounds
    for (int v : {x, y, 0, 0, bmpWidth, bmpHeight}) r.u32(static_cast<std::uint32_t>(v));
    r.u32(80), r.u32(40), r.u32(120), r.u32(bits);  // the header and the bits within the record
    r.u32(0), r.u32(0x00CC0020), r.u32(static_cast<std::uint32_t>(w)), r.u32(static_cast<std::uint32_t>(h));  // SRCCOPY
    r.u32(40), r.u32(static_cast<std::uint32_t>(claimedWidth ? claimedWidth : bmpWidth));
    r.u32(static_cast<std::uint32_t>(claimedHeight ? claimedHeight : bmpHeight));
    r.u16(1), r.u16(24), r.u32(0), r.u32(bits), r.u32(0), r.u32(0), r.u32(0), r.u32(0);
    for (int row = bmpHeight - 1; row >= 0; --row) {  // bottom row first
        for (int col = 0; col < bmpWidth; ++col) {
            const std::uint32_t c = pixels[static_cast<std::size_t>(row * bmpWidth + col)];
            r.bytes.push_back(static_cast<std::uint8_t>(c)), r.bytes.push_back(static_cast<std::uint8_t>(c >> 8));
            r.bytes.push_back(static_cast<std::uint8_t>(c >> 16));
        }
        while (r.bytes.size() % 4) r.bytes.push_back(0);
    }
    return r.bytes;
}

// A font of height pixels (object 1) and an EMR_EXTTEXTOUTW writing text
// (UTF-16, one code unit a character) with its top left at (x, y). options
// are the record's ETO_ flags: 0x10 gives the text as glyph numbers.
inline Bytes EmfText(int x, int y, int height, const std::u16string& text, std::uint32_t options = 0) {
    MetaWriter r;
    r.u32(82), r.u32(12 + 92), r.u32(1);  // EXTCREATEFONTINDIRECTW: a LOGFONTW
    r.u32(static_cast<std::uint32_t>(-height)), r.u32(0), r.u32(0), r.u32(0), r.u32(400);
    r.u32(204u << 24), r.u32(0);  // not italic, underlined or struck; Cyrillic; default precision and pitch
    std::u16string face = u"DejaVu Sans";
    face.resize(32);
    for (char16_t c : face) r.u16(c);
    r.u32(37), r.u32(12), r.u32(1);  // SELECTOBJECT
    const auto n = static_cast<std::uint32_t>(text.size());
    const std::uint32_t chars = (n * 2 + 3) & ~3u;
    r.u32(84), r.u32(76 + chars + n * 4);
    // Sizes of damaged files wrap as 32-bit fields do.
    for (std::int64_t v : {std::int64_t{x}, std::int64_t{y}, x + std::int64_t{height} * n, std::int64_t{y} + height})
        r.u32(static_cast<std::uint32_t>(v));
    r.u32(1), r.u32(0x3F800000), r.u32(0x3F800000);  // GM_COMPATIBLE, scales 1.0
    r.u32(static_cast<std::uint32_t>(x)), r.u32(static_cast<std::uint32_t>(y)), r.u32(n), r.u32(76), r.u32(options);
    for (int v : {0, 0, -1, -1}) r.u32(static_cast<std::uint32_t>(v));
    r.u32(76 + chars);
    for (char16_t c : text) r.u16(c);
    if (n % 2) r.u16(0);
    for (std::uint32_t i = 0; i < n; ++i) r.u32(static_cast<std::uint32_t>(std::int64_t{height} * 3 / 4));  // advances
    return r.bytes;
}

// A WMF drawing on a window of width x height logical units. With inch > 0 a
// placeable header gives the picture's size as that box at inch units per
// inch; without one, the window extent is the size.
inline Bytes Wmf(int width, int height, const std::vector<MetaRect>& rects, int inch = 0, bool endRecord = true) {
    MetaWriter w;
    if (inch > 0) {
        w.u32(0x9AC6CDD7), w.u16(0);
        for (int v : {0, 0, width, height}) w.u16(static_cast<unsigned>(v));
        w.u16(static_cast<unsigned>(inch)), w.u32(0);
        unsigned sum = 0;
        for (std::size_t i = 0; i < 20; i += 2) sum ^= w.bytes[i] | (w.bytes[i + 1] << 8);
        w.u16(sum);
    }
    const std::size_t header = w.bytes.size();
    w.u16(1), w.u16(9), w.u16(0x300), w.u32(0), w.u16(2), w.u32(0), w.u16(0);
    unsigned largest = 9;
    auto record = [&](unsigned function, std::vector<unsigned> params) {
        w.u32(static_cast<std::uint32_t>(3 + params.size())), w.u16(function);
        for (unsigned p : params) w.u16(p);
        largest = std::max(largest, static_cast<unsigned>(3 + params.size()));
    };
    record(0x020B, {0, 0});                                                         // SETWINDOWORG y, x
    record(0x020C, {static_cast<unsigned>(height), static_cast<unsigned>(width)});  // SETWINDOWEXT y, x
    record(0x02FA, {5, 0, 0, 0, 0});                                                // CREATEPENINDIRECT, null: object 0
    record(0x012D, {0});                                                            // SELECTOBJECT
    for (const MetaRect& r : rects) {
        record(0x02FC, {0, r.colorRef & 0xFFFF, r.colorRef >> 16, 0});  // CREATEBRUSHINDIRECT: object 1
        record(0x012D, {1});
        record(0x041B, {static_cast<unsigned>(r.bottom), static_cast<unsigned>(r.right), static_cast<unsigned>(r.top),
                        static_cast<unsigned>(r.left)});  // RECTANGLE
        record(0x01F0, {1});                              // DELETEOBJECT
    }
    if (endRecord) record(0x0000, {});
    w.set32(header + 6, static_cast<std::uint32_t>((w.bytes.size() - header) / 2));
    w.set32(header + 12, largest);
    return w.bytes;
}

}  // namespace viramo::test
