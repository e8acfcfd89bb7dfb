#include "core/codecs/Metafile.h"

#include <cairo.h>
#include <emf2svg.h>
#include <gio/gio.h>
#include <librsvg/rsvg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/codecs/ByteReader.h"
#include "core/util/Errors.h"

namespace viramo {

namespace {

// A metafile is held whole while it is drawn; larger ones are refused.
constexpr std::uint64_t kMaxFileBytes = 64u << 20;
// Every record becomes an SVG element that librsvg keeps while it draws.
constexpr std::size_t kMaxRecords = 1u << 18;
// A drawing of a few shapes may cover a large picture; this still keeps a
// header of a hundred bytes from claiming a gigabyte of pixels.
constexpr double kPixelsPerByte = 16384.0;

// Each record may cover the whole picture, and cairo's time goes by the
// pixels it fills: records x pixels stay within this many.
constexpr double kWorkPixels = 4294967296.0;

// Neither library is known to be safe to call from two threads at once.
std::mutex gEmfMutex, gWmfMutex;

Bytes readWhole(const HeaderSource& file, const char* format) {
    if (file.size() > kMaxFileBytes)
        throw PictureError(
            "", std::string(format) + " file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
    Bytes data(static_cast<std::size_t>(file.size()));
    data.resize(file.read(0, data.data(), data.size()));
    return data;
}

std::int64_t scaled(double units, double scale) {
    const double v = std::round(units * scale);
    return v >= 1 << 30 ? std::int64_t{1} << 30 : v <= 0 ? 0 : static_cast<std::int64_t>(v);
}

// A picture of many records claiming a large size is drawn smaller, its
// proportions kept, so that drawing it takes seconds, not hours.
void fitWork(std::int64_t& width, std::int64_t& height, std::size_t records) {
    const double work = static_cast<double>(width) * static_cast<double>(height) * static_cast<double>(records);
    if (work <= kWorkPixels) return;
    const double s = std::sqrt(kWorkPixels / work);
    width = std::max<std::int64_t>(1, static_cast<std::int64_t>(static_cast<double>(width) * s));
    height = std::max<std::int64_t>(1, static_cast<std::int64_t>(static_cast<double>(height) * s));
}

struct Records {
    std::size_t bytes = 0, count = 0;
};

// ---- EMF ----

constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kEmrHeader = 1, kEmrEof = 14;

struct EmfHeader {
    std::int64_t width = 0, height = 0;  // pixels at 96 dpi
};

EmfHeader emfHeader(const std::uint8_t* d, std::size_t n) {
    ByteReader r(d, n, "EMF");
    if (r.u32le(0) != kEmrHeader || r.u32le(40) != kEmfSignature)
        throw PictureError("", "not an EMF picture", PictureProblem::NotAPicture);
    const std::uint32_t size = r.u32le(4);
    if (size < 88 || size % 4) throw PictureError("", "EMF header record has a bad size");
    // Bounds in the reference device's pixels, inclusive; the device's size in
    // pixels and in millimetres gives its resolution.
    const double left = r.i32le(8), top = r.i32le(12), right = r.i32le(16), bottom = r.i32le(20);
    const double devW = r.i32le(72), devH = r.i32le(76), mmW = r.i32le(80), mmH = r.i32le(84);
    const double sx = devW > 0 && mmW > 0 ? 96.0 * mmW / (25.4 * devW) : 1.0;
    const double sy = devH > 0 && mmH > 0 ? 96.0 * mmH / (25.4 * devH) : 1.0;
    return {scaled(right - left, sx), scaled(bottom - top, sy)};
}

// Where a record that carries a device-independent bitmap keeps the offsets
// and sizes of its header and bits (offBmi, cbBmi, offBits, cbBits).
int dibFieldsAt(std::uint32_t type) {
    switch (type) {
        case 76:   // BITBLT
        case 77:   // STRETCHBLT
        case 78:   // MASKBLT
        case 114:  // ALPHABLEND
        case 116:  // TRANSPARENTBLT
            return 84;
        case 79: return 96;  // PLGBLT
        case 80:             // SETDIBITSTODEVICE
        case 81:             // STRETCHDIBITS
            return 48;
        case 93:  // CREATEMONOBRUSH
        case 94:  // CREATEDIBPATTERNBRUSHPT
            return 16;
        default: return -1;
    }
}

// A bitmap inside a record: its header and bits lie inside the record, and the
// bits hold the pixels the header promises, so that converting it allocates
// by what the file holds.
void checkDib(const ByteReader& rec, std::size_t at, std::uint32_t type) {
    const std::uint32_t offBmi = rec.u32le(at), cbBmi = rec.u32le(at + 4);
    const std::uint32_t offBits = rec.u32le(at + 8), cbBits = rec.u32le(at + 12);
    if (cbBmi == 0) {
        if (type == 76 || type == 77 || type == 78 || type == 79 || type == 114 || type == 116) return;  // no source
        throw PictureError("", "EMF bitmap has no header");
    }
    if (cbBmi < 40 || !rec.has(offBmi, cbBmi) || !rec.has(offBits, cbBits))
        throw PictureError("", "EMF bitmap lies outside its record");
    const std::int64_t w = rec.i32le(offBmi + 4), h = std::abs(static_cast<std::int64_t>(rec.i32le(offBmi + 8)));
    const unsigned bits = rec.u16le(offBmi + 14);
    const std::uint32_t compression = rec.u32le(offBmi + 16);
    const bool raw = compression == 0 || compression == 3;  // BI_RGB, BI_BITFIELDS
    CheckPictureSize(w, h, cbBits, raw ? 8.0 * 4.0 : 16384.0, "EMF bitmap");
    if (raw && bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw PictureError("", "EMF bitmap has " + std::to_string(bits) + " bits a pixel");
    if (raw && (static_cast<std::uint64_t>(w) * bits + 31) / 32 * 4 * static_cast<std::uint64_t>(h) > cbBits)
        throw PictureError("", "EMF bitmap is truncated");
    // The colours of a bitmap of up to 8 bits a pixel follow its header, as
    // many as it says it uses or else all its bits can name; they are read
    // from there, so they must be there.
    const std::uint64_t used = rec.u32le(offBmi + 32);
    const std::uint64_t colours = used ? used : bits <= 8 ? std::uint64_t{1} << bits : 0;
    if (40 + 4 * colours > cbBmi) throw PictureError("", "EMF bitmap's colours lie outside its record");
}

// Text given as glyph numbers of a font is drawn by emf2svg after it asks
// fontconfig for the font file, and it then shuts fontconfig down for the
// whole process, under the fonts every window and caption in use still hold:
// the program stops at once. Such a record is made an empty comment, so the
// rest of the drawing shows and that text does not.
constexpr std::uint32_t kEmrExtTextOutA = 83, kEmrExtTextOutW = 84, kEmrGdiComment = 70;
constexpr std::uint32_t kEtoGlyphIndex = 0x10;

void quietenGlyphText(std::uint8_t* record, std::uint32_t size) {
    constexpr std::size_t kOptions = 52;  // in the EMRTEXT after the bounds, mode and scales
    if (size < kOptions + 4) return;
    std::uint32_t options = 0;
    std::memcpy(&options, record + kOptions, 4);
    if (!(options & kEtoGlyphIndex)) return;
    const std::uint32_t comment = kEmrGdiComment, dataSize = size - 12;
    std::memcpy(record, &comment, 4);
    std::memcpy(record + 8, &dataSize, 4);
    std::memset(record + 12, 0, size - 12);
}

// The header's description (the drawing program and the picture's name) is
// read by emf2svg wherever its offset and length point; one that leaves the
// header record is dropped, as nothing is drawn from it.
void dropStrayDescription(std::uint8_t* header, std::uint32_t size) {
    constexpr std::size_t kCount = 64, kOffset = 68;
    std::uint32_t count = 0, offset = 0;
    std::memcpy(&count, header + kCount, 4);
    std::memcpy(&offset, header + kOffset, 4);
    if (count == 0 || (offset >= 88 && offset <= size && count <= (size - offset) / 2)) return;
    std::memset(header + kCount, 0, 8);
}

// The records up to EMR_EOF, each inside the file: the bytes they take and their number.
Records walkEmf(Bytes& data) {
    ByteReader r(data.data(), data.size(), "EMF");
    std::size_t at = 0;
    for (std::size_t count = 0;; ++count) {
        if (count > kMaxRecords) throw PictureError("", "EMF picture has too many records");
        const std::uint32_t type = r.u32le(at), size = r.u32le(at + 4);
        if (size < 8 || size % 4 || !r.has(at, size)) throw PictureError("", "EMF record is truncated");
        const ByteReader rec(data.data() + at, size, "EMF record");
        if (const int dib = dibFieldsAt(type); dib >= 0) checkDib(rec, static_cast<std::size_t>(dib), type);
        if (type == kEmrExtTextOutA || type == kEmrExtTextOutW) quietenGlyphText(data.data() + at, size);
        if (type == kEmrHeader && at == 0) dropStrayDescription(data.data(), size);
        at += size;
        if (type == kEmrEof) return {at, count + 1};
    }
}

// ---- WMF ----

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr unsigned kMetaEof = 0x0000, kMetaSetWindowOrg = 0x020B, kMetaSetWindowExt = 0x020C;

struct WmfHeader {
    std::size_t records = 0;  // where the first record starts
    std::int64_t width = 0, height = 0;
    // The box the picture shows, in libwmf's device units (points for a
    // placeable file, logical units otherwise); set by the records when no
    // placeable header gives it.
    double left = 0, top = 0, right = 0, bottom = 0;
    bool placeable = false;
    std::uint32_t maxRecord = 0;  // words
};

WmfHeader wmfHeader(const std::uint8_t* d, std::size_t n) {
    ByteReader r(d, n, "WMF");
    WmfHeader h;
    std::size_t at = 0;
    if (r.u32le(0) == kPlaceableKey) {
        const double left = static_cast<std::int16_t>(r.u16le(6)), top = static_cast<std::int16_t>(r.u16le(8));
        const double right = static_cast<std::int16_t>(r.u16le(10)), bottom = static_cast<std::int16_t>(r.u16le(12));
        const unsigned inch = r.u16le(14);
        if (inch == 0) throw PictureError("", "WMF placeable header gives no units per inch");
        h.placeable = true;
        h.width = scaled(std::abs(right - left), 96.0 / inch);
        h.height = scaled(std::abs(bottom - top), 96.0 / inch);
        const double pt = 72.0 / inch;
        h.left = std::min(left, right) * pt, h.right = std::max(left, right) * pt;
        h.top = std::min(top, bottom) * pt, h.bottom = std::max(top, bottom) * pt;
        at = 22;
    }
    const unsigned type = r.u16le(at), words = r.u16le(at + 2), version = r.u16le(at + 4);
    if ((type != 1 && type != 2) || words != 9 || (version != 0x100 && version != 0x300))
        throw PictureError("", "not a WMF picture", PictureProblem::NotAPicture);
    h.maxRecord = r.u32le(at + 12);
    h.records = at + 18;
    return h;
}

// The records up to META_EOF, each inside the file and no larger than the
// header's largest; the window's origin and extent give the size of a file
// without a placeable header. Returns the bytes up to the end of META_EOF and
// the number of records.
Records walkWmf(const Bytes& data, WmfHeader& h) {
    ByteReader r(data.data(), data.size(), "WMF");
    std::size_t at = h.records, count = 0;
    bool origin = false, extent = false;
    for (;; ++count) {
        if (count > kMaxRecords) throw PictureError("", "WMF picture has too many records");
        const std::uint32_t words = r.u32le(at);
        const unsigned function = r.u16le(at + 4);
        if (words < 3 || words > h.maxRecord || !r.has(at, std::size_t{words} * 2))
            throw PictureError("", "WMF record is truncated");
        if (!h.placeable && words >= 5 && (function == kMetaSetWindowOrg || function == kMetaSetWindowExt)) {
            const double y = static_cast<std::int16_t>(r.u16le(at + 6)), x = static_cast<std::int16_t>(r.u16le(at + 8));
            if (function == kMetaSetWindowOrg && !origin) {
                h.left = x, h.top = y;
                origin = true;
            } else if (function == kMetaSetWindowExt && !extent) {
                h.width = static_cast<std::int64_t>(std::abs(x)), h.height = static_cast<std::int64_t>(std::abs(y));
                extent = true;
            }
        }
        at += std::size_t{words} * 2;
        if (function == kMetaEof) break;
    }
    if (!h.placeable) {
        if (!extent) throw PictureError("", "WMF picture gives no size", PictureProblem::Unsupported);
        h.right = h.left + static_cast<double>(h.width), h.bottom = h.top + static_cast<double>(h.height);
    }
    return {at, count + 1};
}

// libwmf allocates through this, so that a bitmap record claiming more than
// the file can hold fails inside libwmf instead of taking the memory.
struct Budget {
    std::size_t used = 0, limit = 0;
};
constexpr std::size_t kBlockHeader = 16;

void* budgetMalloc(void* context, std::size_t n) {
    auto* b = static_cast<Budget*>(context);
    if (n > b->limit - b->used) return nullptr;
    auto* p = static_cast<std::uint8_t*>(std::malloc(n + kBlockHeader));
    if (!p) return nullptr;
    std::memcpy(p, &n, sizeof n);
    b->used += n;
    return p + kBlockHeader;
}

void budgetFree(void* context, void* mem) {
    if (!mem) return;
    auto* p = static_cast<std::uint8_t*>(mem) - kBlockHeader;
    std::size_t n;
    std::memcpy(&n, p, sizeof n);
    static_cast<Budget*>(context)->used -= n;
    std::free(p);
}

void* budgetRealloc(void* context, void* mem, std::size_t n) {
    if (!mem) return budgetMalloc(context, n);
    auto* b = static_cast<Budget*>(context);
    auto* p = static_cast<std::uint8_t*>(mem) - kBlockHeader;
    std::size_t old;
    std::memcpy(&old, p, sizeof old);
    if (n > old && n - old > b->limit - b->used) return nullptr;
    auto* q = static_cast<std::uint8_t*>(std::realloc(p, n + kBlockHeader));
    if (!q) return nullptr;
    std::memcpy(q, &n, sizeof n);
    b->used = b->used - old + n;
    return q + kBlockHeader;
}

// ---- Drawing the SVG ----

template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
template <class T>
void unrefObject(T* p) {
    g_object_unref(p);
}
void freeText(char* p) { std::free(p); }
void destroyWmf(wmfAPI* api) { wmf_api_destroy(api); }

// Text larger than any picture drawn here shows nothing more; librsvg stops
// the whole process on letters of two million units, and FreeType cannot
// size a font past 65535 pixels: a font size a metafile gives, as an
// attribute or in a style, is kept to this.
constexpr double kMaxFontSize = 16384.0;

std::string tameFontSizes(const char* svg, std::size_t length) {
    std::string out;
    out.reserve(length);
    const std::string_view text(svg, length);
    const std::string_view key = "font-size";
    std::size_t from = 0;
    for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at)) {
        std::size_t value = at + key.size();
        while (value < length && (text[value] == ' ' || text[value] == '=' || text[value] == ':' ||
                                  text[value] == '"' || text[value] == '\''))
            ++value;
        std::size_t end = value;
        while (end < length && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                                text[end] == '-' || text[end] == '+' || text[end] == 'e' || text[end] == 'E'))
            ++end;
        at = end > value ? end : value;
        if (end == value) continue;
        const double size = std::strtod(std::string(text.substr(value, end - value)).c_str(), nullptr);
        if (!(std::isfinite(size) && size > kMaxFontSize)) continue;
        out.append(text.substr(from, value - from));
        out.append(std::to_string(static_cast<int>(kMaxFontSize)));
        from = end;
    }
    out.append(text.substr(from));
    return out;
}

// Draws the SVG scaled to width x height onto a transparent picture.
Bitmap32 drawSvg(const char* drawing, std::size_t length, std::int64_t width, std::int64_t height, const char* format) {
    const std::string svg = tameFontSizes(drawing, length);
    GError* error = nullptr;
    std::unique_ptr<GInputStream, Deleter<GInputStream, unrefObject<GInputStream>>> stream(
        g_memory_input_stream_new_from_data(svg.data(), static_cast<gssize>(svg.size()), nullptr));
    // No base file: the drawing cannot reach any other file.
    std::unique_ptr<RsvgHandle, Deleter<RsvgHandle, unrefObject<RsvgHandle>>> handle(
        rsvg_handle_new_from_stream_sync(stream.get(), nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error));
    if (!handle) {
        g_clear_error(&error);
        throw PictureError("", std::string(format) + " drawing cannot be read");
    }
    double svgW = 0, svgH = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &svgW, &svgH) || !(svgW > 0) || !(svgH > 0))
        throw PictureError("", std::string(format) + " drawing has no size");

    Bitmap32 out(static_cast<int>(width), static_cast<int>(height));
    std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>> surface(
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(out.bits()), CAIRO_FORMAT_ARGB32,
                                            out.width(), out.height(), out.width() * 4));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw PictureError("", "not enough memory to draw the picture", PictureProblem::NoMemory);
    {
        std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>> cr(cairo_create(surface.get()));
        cairo_scale(cr.get(), static_cast<double>(width) / svgW, static_cast<double>(height) / svgH);
        const RsvgRectangle viewport{0, 0, svgW, svgH};
        const bool drawn = rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error);
        g_clear_error(&error);
        if (!drawn) throw PictureError("", std::string(format) + " drawing cannot be drawn");
    }
    cairo_surface_flush(surface.get());
    surface.reset();
    // cairo keeps colours multiplied by alpha; pictures keep them whole.
    Color32* px = out.bits();
    const std::size_t n = out.pixelCount();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t c = px[i], a = c >> 24;
        if (a == 0 || a == 255) continue;
        auto un = [&](unsigned shift) {
            return std::min<std::uint32_t>(255, (((c >> shift) & 0xFF) * 255 + a / 2) / a);
        };
        px[i] = (a << 24) | (un(16) << 16) | (un(8) << 8) | un(0);
    }
    return out;
}

}  // namespace

bool IsEmfSignature(const std::uint8_t* data, std::size_t size) {
    return size >= 44 && data[0] == 1 && data[1] == 0 && data[2] == 0 && data[3] == 0 &&
           std::memcmp(data + 40, " EMF", 4) == 0;
}

bool IsWmfSignature(const std::uint8_t* data, std::size_t size) {
    if (size >= 4 && std::memcmp(data, "\xD7\xCD\xC6\x9A", 4) == 0) return true;
    return size >= 6 && (data[0] == 1 || data[0] == 2) && data[1] == 0 && data[2] == 9 && data[3] == 0 &&
           data[4] == 0 && (data[5] == 1 || data[5] == 3);
}

void CheckEmfHeader(const HeaderSource& file) {
    std::uint8_t head[88];
    const std::size_t got = file.read(0, head, sizeof head);
    const EmfHeader h = emfHeader(head, got);
    CheckPictureSize(h.width, h.height, static_cast<std::size_t>(file.size()), kPixelsPerByte, "EMF");
}

void CheckWmfHeader(const HeaderSource& file) {
    std::uint8_t head[40];
    const std::size_t got = file.read(0, head, sizeof head);
    const WmfHeader h = wmfHeader(head, got);
    // Without a placeable header the size is in the records, checked when they are walked.
    if (h.placeable) CheckPictureSize(h.width, h.height, static_cast<std::size_t>(file.size()), kPixelsPerByte, "WMF");
}

Bitmap32 DecodeEmf(const HeaderSource& file) {
    Bytes data = readWhole(file, "EMF");
    EmfHeader h = emfHeader(data.data(), data.size());
    CheckPictureSize(h.width, h.height, data.size(), kPixelsPerByte, "EMF");
    const Records records = walkEmf(data);
    const std::size_t length = records.bytes;
    fitWork(h.width, h.height, records.count);

    char* svg = nullptr;
    std::size_t svgLength = 0;
    int converted = 0;
    {
        std::lock_guard<std::mutex> lock(gEmfMutex);
        generatorOptions options{};
        char noNamespace[] = "";
        options.nameSpace = noNamespace;
        options.svgDelimiter = true;
        converted = emf2svg(reinterpret_cast<char*>(data.data()), length, &svg, &svgLength, &options);
    }
    std::unique_ptr<char, Deleter<char, freeText>> owned(svg);
    if (!converted || !svg) throw PictureError("", "EMF records cannot be drawn");
    return drawSvg(svg, svgLength, h.width, h.height, "EMF");
}

Bitmap32 DecodeWmf(const HeaderSource& file) {
    Bytes data = readWhole(file, "WMF");
    WmfHeader h = wmfHeader(data.data(), data.size());
    const Records records = walkWmf(data, h);
    const std::size_t length = records.bytes;
    CheckPictureSize(h.width, h.height, data.size(), kPixelsPerByte, "WMF");
    fitWork(h.width, h.height, records.count);

    std::string svg;
    {
        std::lock_guard<std::mutex> lock(gWmfMutex);
        Budget budget;
        budget.limit = std::min<std::size_t>(static_cast<std::size_t>(PixelLimit()) * 4, (64u << 20) + length * 8);
        wmfAPI_Options options{};
        options.context = &budget;
        options.malloc = budgetMalloc;
        options.realloc = budgetRealloc;
        options.free = budgetFree;
        options.function = wmf_svg_function;
        wmfAPI* api = nullptr;
        const unsigned long flags =
            WMF_OPT_ALLOC | WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
            if (api) wmf_api_destroy(api);
            throw PictureError("", "not enough memory to read the WMF picture", PictureProblem::NoMemory);
        }
        std::unique_ptr<wmfAPI, Deleter<wmfAPI, destroyWmf>> guard(api);
        wmfD_Rect box{};
        bool ok = wmf_mem_open(api, data.data(), static_cast<long>(length)) == wmf_E_None &&
                  wmf_scan(api, 0, &box) == wmf_E_None;
        if (ok) {
            wmf_svg_t* device = WMF_SVG_GetData(api);
            device->out = wmf_stream_create(api, nullptr);
            char description[] = "";
            device->Description = description;
            device->bbox.TL.x = static_cast<float>(h.left), device->bbox.TL.y = static_cast<float>(h.top);
            device->bbox.BR.x = static_cast<float>(h.right), device->bbox.BR.y = static_cast<float>(h.bottom);
            device->width = static_cast<unsigned>(h.width), device->height = static_cast<unsigned>(h.height);
            device->flags |= WMF_SVG_INLINE_IMAGES;
            ok = device->out && wmf_play(api, 0, &device->bbox) == wmf_E_None;
            if (device->out) {
                char* text = nullptr;
                unsigned long textLength = 0;
                wmf_stream_destroy(api, device->out, &text, &textLength);
                if (ok && text) svg.assign(text, textLength);
                if (text) wmf_free(api, text);
            }
        }
        if (!ok || svg.empty()) throw PictureError("", "WMF records cannot be drawn");
    }
    return drawSvg(svg.data(), svg.size(), h.width, h.height, "WMF");
}

}  // namespace viramo
