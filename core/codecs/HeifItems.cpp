/*
 * Pulls out of an in-memory meta box the few facts the decoder checks, using findBox to walk a run
 * of size-and-type headers and Fields to read big-endian values that stop at the end of their box.
 * The constructor fills items_ in one pass over the meta box's children: the primary item from
 * pitm, ids and types from iinf, parts from iref, sizes from ipco and ipma, and first extents from
 * iloc. Each later step can only update items that iinf created. canvasOf then reads a grid's or
 * an overlay's header from the file or from idat, and ReadHeifMeta copies the meta box out of the
 * file.
 */
#include "core/codecs/HeifItems.h"

#include <algorithm>
#include <cstring>

namespace viramo {

namespace {

// Reads the bytes as a big-endian number; with 0 bytes it gives 0. For example {0x01, 0x02} read
// as 2 bytes gives 258.
std::uint64_t be(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

// The box of the given type among the boxes in [at, end) of data; false when none.
bool findBox(const Bytes& data, std::size_t at, std::size_t end, const char* type, std::size_t& bodyAt,
             std::size_t& bodyEnd) {
    // A size of 1 means a 64-bit size follows the type, making the header 16 bytes. A size of 0
    // means the box runs to end. A size below its header or past end ends the search, so the walk
    // always moves forward and never leaves the range.
    while (at + 8 <= end) {
        std::uint64_t size = be(data.data() + at, 4);
        std::size_t header = 8;
        if (size == 1) {
            if (at + 16 > end) return false;
            size = be(data.data() + at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = end - at;
        }
        if (size < header || size > end - at) return false;
        if (std::memcmp(data.data() + at + 4, type, 4) == 0) {
            bodyAt = at + header;
            bodyEnd = at + static_cast<std::size_t>(size);
            return true;
        }
        at += static_cast<std::size_t>(size);
    }
    return false;
}

// Reads big-endian fields from [at, end) of a box, refusing to pass its end.
class Fields {
public:
    Fields(const Bytes& data, std::size_t at, std::size_t end) : data_(data), at_(at), end_(end) {}
    bool take(int bytes, std::uint64_t& v) {
        // A width of 0 succeeds and gives 0, which lets iloc fields of size 0 read as zero. at_
        // never passes end_, so the subtraction cannot wrap.
        if (bytes < 0 || bytes > 8 || end_ - at_ < static_cast<std::size_t>(bytes)) return false;
        v = be(data_.data() + at_, bytes);
        at_ += static_cast<std::size_t>(bytes);
        return true;
    }
    std::size_t at() const { return at_; }

private:
    const Bytes& data_;
    std::size_t at_, end_;
};

}  // namespace

HeifItems::HeifItems(Bytes meta) : meta_(std::move(meta)) {
    const Bytes& m = meta_;
    const std::size_t end = m.size();
    if (end < 12) return;  // meta is a full box: its children start after version and flags
    std::size_t a = 0, b = 0;
    // After 4 bytes of version and flags, the item id is 2 bytes in version 0 and 4 bytes
    // otherwise, so the body must hold 6 or 8 bytes.
    if (findBox(m, 12, end, "pitm", a, b) && b - a >= 6 && (m[a] == 0 || b - a >= 8))
        primary_ = static_cast<std::uint32_t>(be(m.data() + a + 4, m[a] ? 4 : 2));

    // The items and their types, from version 2 and 3 entries (the others name none).
    if (findBox(m, 12, end, "iinf", a, b) && b - a >= 6) {
        // The entry count after version and flags is 2 bytes in version 0 and 4 bytes otherwise.
        // The entries are then walked as boxes until no further infe is found.
        for (std::size_t e = a + (m[a] ? 8 : 6), eBody = 0, eEnd = 0; findBox(m, e, b, "infe", eBody, eEnd); e = eEnd) {
            const int version = m[eBody];
            const std::size_t idBytes = version == 3 ? 4 : 2;
            // Version and flags (4), id (2 or 4), protection index (2), type (4): a version 2
            // entry needs at least 12 bytes.
            if (version < 2 || eEnd - eBody < 4 + idBytes + 2 + 4) continue;
            HeifItem item;
            item.id = static_cast<std::uint32_t>(be(m.data() + eBody + 4, static_cast<int>(idBytes)));
            item.type.assign(reinterpret_cast<const char*>(m.data() + eBody + 4 + idBytes + 2), 4);
            items_.emplace(item.id, item);
        }
    }

    // What each derived picture is made of: its first "dimg" reference, as libheif takes it.
    if (findBox(m, 12, end, "iref", a, b) && b - a >= 4) {
        // Item ids in iref are 2 bytes in version 0 and 4 bytes otherwise. Each dimg box holds a
        // from-id, a 2-byte count, then that many to-ids.
        const int idBytes = m[a] ? 4 : 2;
        for (std::size_t r = a + 4, rBody = 0, rEnd = 0; r + 8 <= b && findBox(m, r, b, "dimg", rBody, rEnd);
             r = rEnd) {
            Fields f(m, rBody, rEnd);
            std::uint64_t from = 0, count = 0;
            if (!f.take(idBytes, from) || !f.take(2, count)) continue;
            auto it = items_.find(static_cast<std::uint32_t>(from));
            // Only the first dimg reference of an item counts; an unknown item or a later
            // reference is passed over.
            if (it == items_.end() || !it->second.parts.empty()) continue;
            for (std::uint64_t i = 0, to = 0; i < count && f.take(idBytes, to); ++i)
                it->second.parts.push_back(static_cast<std::uint32_t>(to));
        }
    }

    // Sizes, from the size boxes among the properties and which items they belong to.
    if (findBox(m, 12, end, "iprp", a, b)) {
        // Indices in ipma count from 1 in ipco order, so index 3 reads sizes[2]. A non-ispe
        // property keeps width 0 so that it is never taken as a size.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;  // by property index less one; 0 x 0 for others
        std::size_t c = 0, d = 0;
        if (findBox(m, a, b, "ipco", c, d)) {
            for (std::size_t p = c; p + 8 <= d;) {
                std::uint64_t size = be(m.data() + p, 4);
                if (size < 8 || size > d - p) break;
                const char* type = reinterpret_cast<const char*>(m.data() + p + 4);
                std::pair<std::uint32_t, std::uint32_t> wh{0, 0};
                // An ispe box holds 8 header bytes, then 4 bytes of version and flags, then the
                // width and the height.
                if (std::memcmp(type, "ispe", 4) == 0 && size >= 20)
                    wh = {static_cast<std::uint32_t>(be(m.data() + p + 12, 4)),
                          static_cast<std::uint32_t>(be(m.data() + p + 16, 4))};
                if (std::memcmp(type, "irot", 4) == 0 || std::memcmp(type, "imir", 4) == 0) transforms_ = true;
                sizes.push_back(wh);
                p += static_cast<std::size_t>(size);
            }
        }
        for (std::size_t p = a, x = 0, y = 0; findBox(m, p, b, "ipma", x, y); p = y) {
            if (y - x < 8) continue;
            const int version = m[x];
            // Flag bit 1 widens each association to 2 bytes with a 15-bit index; otherwise it is 1
            // byte with a 7-bit index. The top bit is the essential flag, so 0x83 names index 3.
            const bool wide = (m[x + 3] & 1) != 0;
            Fields f(m, x + 4, y);
            std::uint64_t count = 0;
            if (!f.take(4, count)) continue;
            for (std::uint64_t i = 0; i < count; ++i) {
                std::uint64_t id = 0, n = 0;
                if (!f.take(version < 1 ? 2 : 4, id) || !f.take(1, n)) break;
                auto it = items_.find(static_cast<std::uint32_t>(id));
                for (std::uint64_t k = 0, v = 0; k < n && f.take(wide ? 2 : 1, v); ++k) {
                    const std::uint64_t index = v & (wide ? 0x7FFF : 0x7F);
                    // When several ispe properties are tied to one item, the last one read wins.
                    if (it != items_.end() && index >= 1 && index <= sizes.size() && sizes[index - 1].first) {
                        it->second.width = sizes[index - 1].first;
                        it->second.height = sizes[index - 1].second;
                    }
                }
            }
        }
    }

    // Where each item's data lies: its first extent.
    if (findBox(m, 12, end, "idat", a, b)) idatAt_ = a, idatEnd_ = b;
    if (findBox(m, 12, end, "iloc", a, b) && b - a >= 8) {
        const int version = m[a];
        if (version > 2) return;
        // Field widths come from nibbles. A width above 8 makes take fail, which ends the iloc
        // reading; the index field exists only in versions 1 and 2.
        const int offsetSize = m[a + 4] >> 4, lengthSize = m[a + 4] & 15, baseSize = m[a + 5] >> 4;
        const int indexSize = version ? m[a + 5] & 15 : 0;
        const int idBytes = version < 2 ? 2 : 4;
        Fields f(m, a + 6, b);
        std::uint64_t count = 0;
        if (!f.take(idBytes, count)) return;
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint64_t id = 0, method = 0, reference = 0, base = 0, extents = 0;
            if (!f.take(idBytes, id) || (version && !f.take(2, method)) || !f.take(2, reference) ||
                !f.take(baseSize, base) || !f.take(2, extents))
                return;
            auto it = items_.find(static_cast<std::uint32_t>(id));
            for (std::uint64_t k = 0; k < extents; ++k) {
                std::uint64_t index = 0, offset = 0, length = 0;
                if ((indexSize && !f.take(indexSize, index)) || !f.take(offsetSize, offset) ||
                    !f.take(lengthSize, length))
                    return;
                // Only construction methods 0 (file) and 1 (idat) are kept; others leave method at
                // -1. dataAt is base plus offset, counted from the file's start or from idat's
                // body.
                if (k == 0 && it != items_.end() && (method & 15) <= 1) {
                    it->second.method = static_cast<int>(method & 15);
                    it->second.dataAt = base + offset;
                    it->second.dataLength = length;
                }
            }
        }
    }
}

const HeifItem* HeifItems::find(std::uint32_t id) const {
    const auto it = items_.find(id);
    return it == items_.end() ? nullptr : &it->second;
}

bool HeifItems::canvasOf(const HeifItem& item, const HeaderSource& file, HeifCanvas& canvas) const {
    const bool grid = item.type == "grid";
    if (!grid && item.type != "iovl") return false;
    // Version, flags, and for a grid its rows and columns less one; for an
    // overlay four fill values; then the canvas's width and height.
    std::uint8_t d[20] = {};
    std::size_t got = 0;
    // The description is at most 20 bytes, so only that much is read. d starts zeroed, so bytes
    // that were not read count as zero.
    if (item.method == 0) {
        got = item.dataAt < file.size() ? file.read(item.dataAt, d, sizeof d) : 0;
    } else if (item.method == 1) {
        // For method 1, dataAt counts from idat's body, and whatever fits of 20 bytes is copied.
        if (idatEnd_ == 0 || item.dataAt >= idatEnd_ - idatAt_) return false;
        got = std::min<std::size_t>(sizeof d, idatEnd_ - idatAt_ - static_cast<std::size_t>(item.dataAt));
        std::memcpy(d, meta_.data() + idatAt_ + item.dataAt, got);
    } else {
        return false;
    }
    const bool wide = (d[1] & 1) != 0;
    const std::size_t sizeAt = grid ? 4 : 10, field = wide ? 4 : 2;
    // Flag bit 0 widens the size fields to 4 bytes. For example, a grid with 2-byte fields needs 8
    // bytes: the width at 4 and the height at 6.
    if (got < sizeAt + 2 * field) return false;
    canvas.width = be(d + sizeAt, static_cast<int>(field));
    canvas.height = be(d + sizeAt + field, static_cast<int>(field));
    canvas.rows = grid ? d[2] + 1 : 0;
    canvas.columns = grid ? d[3] + 1 : 0;
    return true;
}

Bytes ReadHeifMeta(const HeaderSource& file) {
    std::uint64_t at = 0;
    // Top-level boxes are walked at most 64 times, one small header read each.
    for (int step = 0; step < 64; ++step) {
        std::uint8_t h[16];
        const std::size_t got = file.read(at, h, 16);
        if (got < 8) return {};
        std::uint64_t size = be(h, 4);
        // A size of 1 with fewer than 16 bytes read stays 1 and is then refused as smaller than a
        // header.
        if (size == 1 && got == 16) size = be(h + 8, 8);
        if (size == 0) size = file.size() - at;
        if (size < 8) return {};
        if (std::memcmp(h + 4, "meta", 4) == 0) {
            if (size > (16u << 20)) return {};
            Bytes meta(static_cast<std::size_t>(size));
            // The read may return fewer bytes than the box claims; the result is cut to what was
            // read.
            meta.resize(file.read(at, meta.data(), meta.size()));
            return meta;
        }
        at += size;
    }
    return {};
}

}  // namespace viramo
