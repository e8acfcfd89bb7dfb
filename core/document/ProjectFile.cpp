#include "core/document/ProjectFile.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

#include "core/codecs/Bmp.h"
#include "core/document/DocumentEdit.h"
#include "core/util/Errors.h"
#include "core/util/Numbers.h"
#include "core/util/Progress.h"

namespace viramo {

namespace {

constexpr size_t kRecordSize = 108;
constexpr char kBitmapKind[] = "bitmap";

void putI32(std::uint8_t* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}
void putF32(std::uint8_t* p, float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    putI32(p, static_cast<std::int32_t>(u));
}
std::int32_t getI32(const std::uint8_t* p) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}
float getF32(const std::uint8_t* p) {
    const auto u = static_cast<std::uint32_t>(getI32(p));
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

[[noreturn]] void bad(const std::string& why) { throw PictureError("", "project file: " + why); }

}  // namespace

bool IsProjectPath(const std::string& path) {
    // ".zrt" or ".ZRT" as written; "card.Zrt" is not taken for a project.
    const std::string e = Extension(path);
    return e == ".zrt" || e == ".ZRT";
}

namespace {

// The project's bytes in file order, handed to put piece by piece: the
// pictures' rows come straight from the layers, so no copy of the file is
// ever made in memory.
void streamProject(const Document& doc, const ByteSink& put) {
    std::vector<const Layer*> saved;
    for (int i = 0; i < doc.layerCount(); ++i)
        if (doc.layer(i).kind != LayerKind::RubberBand) saved.push_back(&doc.layer(i));
    std::size_t total = BmpFileSize(doc.canvas()), done = 0;
    for (const Layer* l : saved)
        if (l->isBitmap()) total += BmpFileSize(l->bitmap);
    std::vector<std::size_t> sizes;
    // Each picture's share of the progress is its share of the bytes.
    auto putPicture = [&](const Bitmap32& picture) {
        const std::size_t bytes = BmpFileSize(picture);
        const ProgressScope part(double(done) / double(total), double(done + bytes) / double(total));
        sizes.push_back(StreamBmp(picture, put));
        done += bytes;
    };
    for (const Layer* l : saved)
        if (l->isBitmap()) putPicture(l->bitmap);
    putPicture(doc.canvas());
    if (!saved.empty()) {
        Bytes records(saved.size() * kRecordSize, 0);
        for (std::size_t i = 0; i < saved.size(); ++i) {
            const Layer& l = *saved[i];
            if (!l.isBitmap()) continue;  // frame layers: a record of zeros
            std::uint8_t* r = records.data() + i * kRecordSize;
            r[0] = 6;
            std::memcpy(r + 1, kBitmapKind, 6);
            putI32(r + 72, l.bitmap.masterAlpha);
            putF32(r + 76, l.location.left);
            putF32(r + 80, l.location.top);
            putF32(r + 84, l.location.right);
            putF32(r + 88, l.location.bottom);
            r[92] = l.scaled ? 1 : 0;
            r[93] = l.cropped ? 1 : 0;
            r[104] = l.bitmap.filter != StretchFilter::Nearest ? 1 : 0;
        }
        put(records.data(), records.size());
        sizes.push_back(records.size());
    }
    std::string list;
    for (std::size_t s : sizes) list += std::to_string(s) + "\r\n";
    put(reinterpret_cast<const std::uint8_t*>(list.data()), list.size());
    std::uint8_t trailer[4];
    putI32(trailer, static_cast<std::int32_t>(list.size() + 4));
    put(trailer, 4);
}

}  // namespace

Bytes EncodeProject(const Document& doc) {
    Bytes out;
    std::size_t total = BmpFileSize(doc.canvas()) + static_cast<std::size_t>(doc.layerCount()) * kRecordSize + 256;
    for (int i = 0; i < doc.layerCount(); ++i)
        if (doc.layer(i).isBitmap()) total += BmpFileSize(doc.layer(i).bitmap);
    out.reserve(total);  // one buffer of the final size, never grown and copied
    streamProject(doc, [&out](const std::uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); });
    return out;
}

void SaveProject(const Document& doc, const std::string& path, LinkAtPath links) {
    WriteFileAtomic(
        path, [&doc](const ByteSink& sink) { streamProject(doc, sink); }, links);
}

namespace {

// Random access to a project's bytes: the buffer of a file read whole, or a
// file of which only the few bytes that describe it are read.
class Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // The bytes [at, at + len), which lie inside; valid until the next view of
    // the same slot. Slot 0 holds the size list while the rest is looked at.
    virtual const std::uint8_t* view(std::uint64_t at, std::size_t len, int slot) = 0;
};

class BufferSource final : public Source {
public:
    explicit BufferSource(const Bytes& data) : data_(data) {}
    std::uint64_t size() const override { return data_.size(); }
    const std::uint8_t* view(std::uint64_t at, std::size_t, int) override { return data_.data() + at; }

private:
    const Bytes& data_;
};

class FileSource final : public Source {
public:
    explicit FileSource(const InputFile& file) : file_(file) {}
    std::uint64_t size() const override { return file_.size(); }
    const std::uint8_t* view(std::uint64_t at, std::size_t len, int slot) override {
        std::vector<std::uint8_t>& b = buffers_[slot];
        b.resize(len);
        file_.readAt(at, len, b.data());
        return b.data();
    }

private:
    const InputFile& file_;
    std::vector<std::uint8_t> buffers_[2];
};

struct Span {
    std::uint64_t start = 0, len = 0;
};

// Where everything lies, found from the end backwards, before anything is decoded.
struct Layout {
    std::uint64_t listStart = 0;
    Span canvas;
    Span records;
    struct Picture {
        Span block;
        std::size_t record = 0;  // index of its "bitmap" record
    };
    std::vector<Picture> pictures;  // the topmost layer first
    std::uint64_t memory = 0;       // bytes the decoded pictures take
};

// The size list read from its end: it was checked whole first, so every line
// is digits followed by CR LF (the last one may lack it).
class ListFromEnd {
public:
    ListFromEnd(const std::uint8_t* list, std::size_t len) : list_(list), pos_(len) {}
    std::uint64_t next() {
        if (pos_ >= 2 && list_[pos_ - 2] == '\r' && list_[pos_ - 1] == '\n') pos_ -= 2;
        std::size_t from = pos_;
        while (from > 0 && list_[from - 1] >= '0' && list_[from - 1] <= '9') --from;
        std::uint64_t v = 0;
        for (std::size_t i = from; i < pos_; ++i) v = v * 10 + static_cast<std::uint64_t>(list_[i] - '0');
        pos_ = from;
        return v;
    }

private:
    const std::uint8_t* list_;
    std::size_t pos_;
};

std::uint64_t addCapped(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// A block holds one BMP picture: its headers, a palette, and at most the
// picture's own bytes again for an RLE coding that gains nothing. Anything far
// longer is not read: memory follows the pictures, not what a file claims.
constexpr std::uint64_t kBlockSlack = 64 * 1024;

// The memory the picture in a block will take, from its BMP header: only the
// layer's own when the header cannot be read (the decoder then refuses it).
// Refuses a block far longer than its picture needs.
std::uint64_t pictureMemory(Source& src, const Span& block) {
    constexpr std::uint64_t kPerPicture = sizeof(Layer) + 64;
    if (block.len < 26) return kPerPicture;
    const std::uint8_t* h = src.view(block.start, 26, 1);
    if (h[0] != 'B' || h[1] != 'M') {
        if (block.len > kBlockSlack) bad("a picture block does not start with a picture");
        return kPerPicture;
    }
    const auto header = static_cast<std::uint32_t>(getI32(h + 14));
    std::int64_t w = 0, hgt = 0;
    if (header == 12) {
        w = h[18] | (h[19] << 8);
        hgt = static_cast<std::int16_t>(static_cast<std::uint16_t>(h[20] | (h[21] << 8)));
    } else {
        w = getI32(h + 18);
        hgt = getI32(h + 22);
    }
    if (hgt < 0) hgt = -hgt;
    if (w <= 0 || hgt <= 0) {
        if (block.len > kBlockSlack) bad("a picture block is far longer than its picture");
        return kPerPicture;
    }
    // At most (2^31 - 1) x 2^31 x 4 bytes: below 2^64.
    const std::uint64_t bytes = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(hgt) * 4;
    if (block.len > addCapped(addCapped(bytes, bytes), kBlockSlack)) bad("a picture block is far longer than its picture");
    return bytes + kPerPicture;
}

Layout scanLayout(Source& src) {
    const std::uint64_t size = src.size();
    if (size < 4) bad("the file is too short");
    const std::int64_t t = getI32(src.view(size - 4, 4, 1));
    if (t < 5 || static_cast<std::uint64_t>(t) > size) bad("the trailer does not describe the file");
    Layout l;
    l.listStart = size - static_cast<std::uint64_t>(t);
    const std::size_t listLen = static_cast<std::size_t>(t) - 4;
    // Seventeen bytes a line for a million layers: no project's list is longer.
    if (listLen > (std::size_t{17} << 20)) bad("the size list is longer than any project's");
    const std::uint8_t* list = src.view(l.listStart, listLen, 0);

    // The size list: decimal numbers, one a line, each line ended by CR LF;
    // together they are every byte before the list. The sum is checked as it
    // grows, so no number of lines can wrap it round.
    std::uint64_t total = 0;
    std::size_t lines = 0;
    for (std::size_t p = 0; p < listLen;) {
        std::uint64_t v = 0;
        std::size_t digits = 0;
        while (p < listLen && list[p] >= '0' && list[p] <= '9') {
            v = v * 10 + static_cast<std::uint64_t>(list[p] - '0');
            if (++digits > 15) bad("a block size in the size list is too large");
            ++p;
        }
        if (digits == 0) bad("the size list holds something that is not a number");
        if (p + 2 <= listLen && list[p] == '\r' && list[p + 1] == '\n') p += 2;
        else if (p != listLen) bad("the size list holds something that is not a number");
        if (v > l.listStart - total) bad("the block sizes do not add up to the file");
        total += v;
        ++lines;
    }
    if (lines == 0) bad("the size list is empty");
    if (total != l.listStart) bad("the block sizes do not add up to the file");

    ListFromEnd sizes(list, listLen);
    if (lines == 1) {
        l.canvas = {0, sizes.next()};
        l.memory = pictureMemory(src, l.canvas);
        return l;
    }
    const std::uint64_t recordLen = sizes.next(), canvasLen = sizes.next();
    l.records = {l.listStart - recordLen, recordLen};
    l.canvas = {l.records.start - canvasLen, canvasLen};
    std::size_t picturesLeft = lines - 2;
    std::uint64_t blockEnd = l.canvas.start;

    // Picture blocks, paired with the "bitmap" records from the end backwards;
    // the records are read a few hundred at a time.
    const auto count = static_cast<std::size_t>(Rnd(static_cast<double>(recordLen) / kRecordSize));
    constexpr std::size_t kRecordsAtOnce = 512;
    for (std::size_t hi = count; hi > 0;) {
        const std::size_t lo = hi > kRecordsAtOnce ? hi - kRecordsAtOnce : 0;
        const std::uint64_t from = l.records.start + lo * kRecordSize;
        const std::uint64_t to = std::min<std::uint64_t>(l.listStart, l.records.start + hi * kRecordSize);
        const std::uint8_t* chunk = from < to ? src.view(from, static_cast<std::size_t>(to - from), 1) : nullptr;
        for (std::size_t i = hi; i-- > lo;) {
            // A last record cut short by the rounding reads as zeros where bytes are missing.
            const std::uint64_t at = l.records.start + i * kRecordSize;
            if (at + 7 > to) continue;
            const std::uint8_t* rec = chunk + (at - from);
            if (rec[0] != 6 || std::memcmp(rec + 1, kBitmapKind, 6) != 0) continue;
            if (picturesLeft == 0) bad("there are more layer records than pictures");
            --picturesLeft;
            const std::uint64_t len = sizes.next();
            l.pictures.push_back({{blockEnd - len, len}, i});
            blockEnd -= len;
        }
        hi = lo;
    }
    // Every picture block belongs to a layer record: blocks left over would go
    // to the wrong layers, and saving again would drop one.
    if (picturesLeft != 0) bad("there are more pictures than layer records");
    l.memory = pictureMemory(src, l.canvas);
    for (const Layout::Picture& p : l.pictures) l.memory = addCapped(l.memory, pictureMemory(src, p.block));
    return l;
}

std::string memoryText(std::uint64_t bytes) {
    static const char* const kUnits[] = {"MiB", "GiB", "TiB", "PiB", "EiB"};
    double v = static_cast<double>(bytes) / static_cast<double>(1 << 20);
    size_t unit = 0;
    while (v >= 1024 && unit + 1 < std::size(kUnits)) v /= 1024, ++unit;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", v, kUnits[unit]);
    return text;
}

void checkMemory(const Layout& l) {
    const std::uint64_t limit = ProjectMemoryLimit();
    if (l.memory > limit)
        bad("the project needs " + memoryText(l.memory) + " of picture memory, the limit is " + memoryText(limit));
}

std::atomic<std::uint64_t> gMemoryLimit{0};

}  // namespace

std::uint64_t ProjectMemoryLimit() {
    if (const std::uint64_t set = gMemoryLimit.load()) return set;
    static const std::uint64_t byDefault = [] {
        constexpr std::uint64_t kCeiling = std::uint64_t{4} << 30;
        const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
        if (pages <= 0 || pageSize <= 0) return kCeiling;
        return std::min(kCeiling, static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2);
    }();
    return byDefault;
}

void SetProjectMemoryLimit(std::uint64_t bytes) { gMemoryLimit.store(bytes); }

namespace {

// Decodes block by block from the source: a file is read a picture at a
// time, never whole, so memory stays near what the pictures take.
ProjectContents decodeProject(Source& src) {
    const Layout l = scanLayout(src);
    checkMemory(l);

    ProjectContents c;
    auto decodeBlock = [&](const Span& s, const char* what) {
        try {
            const std::uint8_t* block = src.view(s.start, static_cast<std::size_t>(s.len), 1);
            return DecodeBmp(block, static_cast<std::size_t>(s.len), BmpAlpha::AsStored);
        } catch (const PictureError& e) {
            bad(std::string(what) + ": " + e.cause());
        }
    };
    c.canvas = decodeBlock(l.canvas, "the canvas");
    std::vector<std::unique_ptr<Layer>> reversed;
    for (const Layout::Picture& p : l.pictures) {
        std::uint8_t rec[kRecordSize] = {0};
        const std::uint64_t at = l.records.start + p.record * kRecordSize;
        const auto recLen = static_cast<std::size_t>(std::min<std::uint64_t>(kRecordSize, l.listStart - at));
        std::memcpy(rec, src.view(at, recLen, 1), recLen);
        auto layer = std::make_unique<Layer>();
        layer->bitmap = decodeBlock(p.block, "a layer picture");
        layer->bitmap.drawMode = DrawMode::Blend;
        layer->location = FloatRect{getF32(rec + 76), getF32(rec + 80), getF32(rec + 84), getF32(rec + 88)};
        for (float v : {layer->location.left, layer->location.top, layer->location.right, layer->location.bottom})
            if (!std::isfinite(v) || std::fabs(v) > 1e9f) bad("a layer placement is not a number of pixels");
        layer->scaled = rec[92] != 0;
        layer->cropped = rec[93] != 0;
        layer->bitmap.masterAlpha = static_cast<std::uint8_t>(std::clamp(getI32(rec + 72), 0, 255));
        layer->bitmap.filter = rec[104] ? StretchFilter::Linear : StretchFilter::Nearest;
        layer->pixelVersion = NextPixelVersion();
        reversed.push_back(std::move(layer));
    }
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) c.layers.push_back(std::move(*it));
    return c;
}

}  // namespace

ProjectContents DecodeProject(const Bytes& data) {
    BufferSource src(data);
    return decodeProject(src);
}

void ApplyProject(Document& doc, ProjectContents contents) {
    DocumentEdit edit(doc, UndoKind::None);
    edit.Reset(Document::Zoom::To100);
    edit.SetCanvas(std::move(contents.canvas));
    const Layer* top = nullptr;
    for (auto& l : contents.layers) top = &edit.Append(std::move(l));
    edit.Select(top);
    edit.Commit();
}

ProjectContents ReadProjectFile(const std::string& path) {
    try {
        // A file that lies about its blocks, or asks for more memory than
        // allowed, is refused having read a few of its bytes; a good one is
        // read one picture block at a time.
        const InputFile file(path);
        FileSource src(file);
        return decodeProject(src);
    } catch (const PictureError& e) {
        throw PictureError(path, e);
    } catch (const std::bad_alloc&) {
        throw PictureError(path, "not enough memory for the project", PictureProblem::NoMemory);
    }
}

void LoadProject(Document& doc, const std::string& path) { ApplyProject(doc, ReadProjectFile(path)); }

ProjectMap MapProjectFile(const InputFile& file) {
    try {
        FileSource src(file);
        const Layout l = scanLayout(src);
        // The same bound as for reading the project: a reader that reduces the
        // pictures as it reads them holds little, but still takes time by their size.
        checkMemory(l);
        ProjectMap map;
        map.canvas = {l.canvas.start, l.canvas.len};
        for (auto it = l.pictures.rbegin(); it != l.pictures.rend(); ++it) {
            std::uint8_t rec[kRecordSize] = {0};
            const std::uint64_t at = l.records.start + it->record * kRecordSize;
            file.readAt(at, static_cast<std::size_t>(std::min<std::uint64_t>(kRecordSize, l.listStart - at)), rec);
            ProjectLayerBlock layer;
            layer.picture = {it->block.start, it->block.len};
            layer.location = FloatRect{getF32(rec + 76), getF32(rec + 80), getF32(rec + 84), getF32(rec + 88)};
            for (float v : {layer.location.left, layer.location.top, layer.location.right, layer.location.bottom})
                if (!std::isfinite(v) || std::fabs(v) > 1e9f) bad("a layer placement is not a number of pixels");
            layer.masterAlpha = static_cast<std::uint8_t>(std::clamp(getI32(rec + 72), 0, 255));
            layer.filter = rec[104] ? StretchFilter::Linear : StretchFilter::Nearest;
            map.layers.push_back(layer);
        }
        return map;
    } catch (const PictureError& e) {
        throw PictureError(file.path(), e);
    }
}

}  // namespace viramo
