#pragma once
// What the meta box of a HEIF file says about its items, read before libheif
// decodes anything: the primary item, each item's type and size, which
// pictures a grid or an overlay is made of and the canvas it is drawn on.
// Only what the decoder checks is read; a box that cannot be read leaves the
// items it would have described out.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/codecs/Limits.h"
#include "core/util/FileIO.h"

namespace viramo {

struct HeifItem {
    std::uint32_t id = 0;
    std::string type;                          // "hvc1", "av01", "grid", "iovl", "iden", "Exif", ...
    std::uint32_t width = 0, height = 0;       // its size box; 0 x 0 without one
    std::vector<std::uint32_t> parts;          // the pictures it is made of (its first "dimg" reference)
    int method = -1;                           // where its data lies: 0 in the file, 1 in the meta box; -1 unknown
    std::uint64_t dataAt = 0, dataLength = 0;  // its first extent
};

// A grid's or an overlay's description: the canvas its parts are drawn on,
// and for a grid the rows and columns of its tiles.
struct HeifCanvas {
    std::uint64_t width = 0, height = 0;
    int rows = 0, columns = 0;
};

class HeifItems {
public:
    HeifItems() = default;
    // meta: the whole meta box of the file.
    explicit HeifItems(Bytes meta);

    std::uint32_t primary() const { return primary_; }
    const HeifItem* find(std::uint32_t id) const;
    const std::map<std::uint32_t, HeifItem>& all() const { return items_; }
    // Whether any item property turns or mirrors a picture (irot, imir).
    bool transforms() const { return transforms_; }
    // The description of a grid or an overlay item, from the meta box or the
    // file; false when it cannot be read.
    bool canvasOf(const HeifItem& item, const HeaderSource& file, HeifCanvas& canvas) const;

private:
    Bytes meta_;
    std::uint32_t primary_ = 0;
    std::map<std::uint32_t, HeifItem> items_;
    bool transforms_ = false;
    std::size_t idatAt_ = 0, idatEnd_ = 0;
};

// The file's meta box, whole; empty when it has none or it is absurdly large.
// It is small: the items' descriptions, not their pixels.
Bytes ReadHeifMeta(const HeaderSource& file);

}  // namespace viramo
