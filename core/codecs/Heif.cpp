#include "core/codecs/Heif.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/codecs/Exif.h"
#include "core/codecs/HeifDecoders.h"
#include "core/util/Errors.h"

namespace viramo {

namespace {

// HEVC and AV1 describe large flat areas in a few bytes; this only stops
// absurd sizes claimed by tiny files.
constexpr double kPixelsPerByte = 16384.0;

struct Context {
    heif_context* ctx = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    heif_decoding_options* options = nullptr;
    ~Context() {
        if (image) heif_image_release(image);
        if (handle) heif_image_handle_release(handle);
        if (options) heif_decoding_options_free(options);
        if (ctx) heif_context_free(ctx);
    }
};

[[noreturn]] void fail(const heif_error& e, const char* what) {
    // A size past the limits it was given is the file's fault, not a lack of memory.
    const PictureProblem problem =
        e.code == heif_error_Unsupported_feature || e.code == heif_error_Unsupported_filetype
            ? PictureProblem::Unsupported
        : e.code == heif_error_Memory_allocation_error && e.subcode != heif_suberror_Security_limit_exceeded
            ? PictureProblem::NoMemory
            : PictureProblem::Damaged;
    throw PictureError("", std::string("HEIF: ") + what + ": " + (e.message ? e.message : "error"), problem);
}

std::int64_t position(void* user) { return static_cast<std::int64_t>(static_cast<SourceStream*>(user)->position()); }
int read(void* data, size_t size, void* user) {
    return static_cast<SourceStream*>(user)->read(static_cast<std::uint8_t*>(data), size) == size ? 0 : -1;
}
int seek(std::int64_t pos, void* user) {
    if (pos < 0) return -1;
    static_cast<SourceStream*>(user)->seek(static_cast<std::uint64_t>(pos));
    return 0;
}
heif_reader_grow_status waitForSize(std::int64_t target, void* user) {
    return target >= 0 && static_cast<std::uint64_t>(target) <= static_cast<SourceStream*>(user)->size()
               ? heif_reader_grow_status_size_reached
               : heif_reader_grow_status_size_beyond_eof;
}

// 10- and 12-bit samples (in 16-bit words) to 8 bits, rounded.
inline std::uint8_t to8(unsigned v, unsigned top) { return static_cast<std::uint8_t>((std::min(v, top) * 255u + top / 2) / top); }

std::uint64_t be(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

// The box of the given type among the boxes in [at, end) of data; false when none.
bool findBox(const Bytes& data, std::size_t at, std::size_t end, const char* type, std::size_t& bodyAt,
             std::size_t& bodyEnd) {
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

// The file's meta box, whole; empty when it has none or it is absurdly large.
// It is small: the items' descriptions, not their pixels.
Bytes readMeta(const HeaderSource& file) {
    std::uint64_t at = 0;
    for (int step = 0; step < 64; ++step) {
        std::uint8_t h[16];
        const std::size_t got = file.read(at, h, 16);
        if (got < 8) return {};
        std::uint64_t size = be(h, 4);
        if (size == 1 && got == 16) size = be(h + 8, 8);
        if (size == 0) size = file.size() - at;
        if (size < 8) return {};
        if (std::memcmp(h + 4, "meta", 4) == 0) {
            if (size > (16u << 20)) return {};
            Bytes meta(static_cast<std::size_t>(size));
            meta.resize(file.read(at, meta.data(), meta.size()));
            return meta;
        }
        at += size;
    }
    return {};
}

// Whether the file's item properties turn or mirror a picture (irot, imir).
// A file that does so has shown its pictures upright already; an EXIF
// orientation beside them describes the camera, and applying it would turn
// the picture twice.
bool hasOwnTransformations(const Bytes& meta) {
    std::size_t a = 0, b = 0, c = 0, d = 0;
    // meta is a full box: its children start after version and flags.
    if (meta.size() < 12 || !findBox(meta, 12, meta.size(), "iprp", a, b) || !findBox(meta, a, b, "ipco", c, d))
        return false;
    std::size_t x = 0, y = 0;
    return findBox(meta, c, d, "irot", x, y) || findBox(meta, c, d, "imir", x, y);
}

// The canvas a primary picture made of other pictures (a grid of tiles, or
// an overlay) is drawn on, as its own description gives it. libheif sizes
// the canvas by that description, not by the picture's size box, so the two
// are compared before anything is decoded. False when the primary picture
// is not made that way, or its description cannot be found.
bool primaryCanvas(const HeaderSource& file, const Bytes& meta, std::uint64_t& width, std::uint64_t& height) {
    std::size_t a = 0, b = 0;
    if (meta.size() < 12 || !findBox(meta, 12, meta.size(), "pitm", a, b) || b - a < 6) return false;
    const bool wideId = meta[a] != 0;
    if (wideId && b - a < 8) return false;
    const std::uint64_t primary = be(meta.data() + a + 4, wideId ? 4 : 2);
    // Its type, from the item infos (version 2 and 3 entries name it).
    if (!findBox(meta, 12, meta.size(), "iinf", a, b) || b - a < 6) return false;
    bool grid = false, overlay = false;
    for (std::size_t e = a + (meta[a] ? 8 : 6), eBody = 0, eEnd = 0; findBox(meta, e, b, "infe", eBody, eEnd);
         e = eEnd) {
        const int version = meta[eBody];
        const std::size_t idBytes = version == 3 ? 4 : 2;
        if (version < 2 || eEnd - eBody < 4 + idBytes + 2 + 4) continue;
        if (be(meta.data() + eBody + 4, static_cast<int>(idBytes)) != primary) continue;
        const std::uint8_t* type = meta.data() + eBody + 4 + idBytes + 2;
        grid = std::memcmp(type, "grid", 4) == 0;
        overlay = std::memcmp(type, "iovl", 4) == 0;
        break;
    }
    if (!grid && !overlay) return false;
    // Where its description lies, from the item locations.
    if (!findBox(meta, 12, meta.size(), "iloc", a, b) || b - a < 8) return false;
    const int version = meta[a];
    if (version > 2) return false;
    const int offsetSize = meta[a + 4] >> 4, lengthSize = meta[a + 4] & 15, baseSize = meta[a + 5] >> 4;
    const int indexSize = version ? meta[a + 5] & 15 : 0;
    const int idBytes = version < 2 ? 2 : 4;
    std::size_t p = a + 6;
    auto take = [&](int bytes, std::uint64_t& v) {
        if (bytes < 0 || bytes > 8 || b - p < static_cast<std::size_t>(bytes)) return false;
        v = be(meta.data() + p, bytes);
        p += static_cast<std::size_t>(bytes);
        return true;
    };
    std::uint64_t count = 0;
    if (!take(idBytes, count)) return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t id = 0, method = 0, reference = 0, base = 0, extents = 0;
        if (!take(idBytes, id) || (version && !take(2, method)) || !take(2, reference) || !take(baseSize, base) ||
            !take(2, extents))
            return false;
        std::uint64_t offset = 0, length = 0, first = 0;
        bool found = false;
        for (std::uint64_t k = 0; k < extents; ++k) {
            std::uint64_t index = 0;
            if ((indexSize && !take(indexSize, index)) || !take(offsetSize, offset) || !take(lengthSize, length))
                return false;
            if (k == 0) {
                first = offset;
                found = true;
            }
        }
        if (id != primary || !found) continue;
        // Version, flags, and for a grid its rows and columns; for an overlay
        // four fill values; then the canvas's width and height.
        std::uint8_t d[20] = {};
        std::size_t got = 0;
        const std::uint64_t at = base + first;
        if ((method & 15) == 0) {
            got = at < file.size() ? file.read(at, d, sizeof d) : 0;
        } else if ((method & 15) == 1) {
            std::size_t i0 = 0, i1 = 0;
            if (!findBox(meta, 12, meta.size(), "idat", i0, i1) || at >= i1 - i0) return false;
            got = std::min<std::size_t>(sizeof d, i1 - i0 - static_cast<std::size_t>(at));
            std::memcpy(d, meta.data() + i0 + at, got);
        } else {
            return false;
        }
        const bool wide = (d[1] & 1) != 0;
        const std::size_t sizeAt = grid ? 4 : 10, field = wide ? 4 : 2;
        if (got < sizeAt + 2 * field) return false;
        width = be(d + sizeAt, static_cast<int>(field));
        height = be(d + sizeAt + field, static_cast<int>(field));
        return true;
    }
    return false;
}

// The EXIF orientation of the picture's Exif block, 1 when it has none.
int exifOrientation(heif_image_handle* handle) {
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1) return 1;
    const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size < 8 || size > (1u << 20)) return 1;
    Bytes block(size);
    if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) return 1;
    // Four bytes give where the TIFF header starts after them.
    const std::uint64_t skip = 4 + be(block.data(), 4);
    if (skip >= size) return 1;
    Bytes exif = {'E', 'x', 'i', 'f', 0, 0};
    exif.insert(exif.end(), block.begin() + static_cast<long>(skip), block.end());
    return ExifOrientation(exif.data(), exif.size());
}

}  // namespace

bool IsHeifSignature(const std::uint8_t* head, std::size_t size, bool* avif) {
    if (size < 12 || std::memcmp(head + 4, "ftyp", 4) != 0) return false;
    const std::size_t boxSize = std::min<std::size_t>(size, (std::size_t{head[0]} << 24) | (head[1] << 16) | (head[2] << 8) | head[3]);
    // The major brand, then the compatible brands.
    for (std::size_t at = 8; at + 4 <= boxSize; at += at == 8 ? 8 : 4) {
        const char* b = reinterpret_cast<const char*>(head + at);
        for (const char* brand : {"avif", "avis"})
            if (std::memcmp(b, brand, 4) == 0) {
                if (avif) *avif = true;
                return true;
            }
        for (const char* brand : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"})
            if (std::memcmp(b, brand, 4) == 0) {
                if (avif) *avif = false;
                return true;
            }
    }
    return false;
}

Bitmap32 DecodeHeif(const HeaderSource& file, ColourProfile* profile) {
    UseBoundedHeifDecoders();
    SourceStream stream(file);
    heif_reader reader{};
    reader.reader_api_version = 1;
    reader.get_position = position;
    reader.read = read;
    reader.seek = seek;
    reader.wait_for_file_size = waitForSize;
    Context c;
    if (!c.ctx) throw std::bad_alloc();
    heif_error e = heif_context_read_from_reader(c.ctx, &reader, &stream, nullptr);
    if (e.code != heif_error_Ok) fail(e, "the file cannot be read");
    e = heif_context_get_primary_image_handle(c.ctx, &c.handle);
    if (e.code != heif_error_Ok) fail(e, "the file has no primary picture");
    // The size after the file's own turning and cropping, checked before decoding.
    const int w = heif_image_handle_get_width(c.handle), h = heif_image_handle_get_height(c.handle);
    CheckPictureSize(w, h, static_cast<std::size_t>(file.size()), kPixelsPerByte, "HEIF");
    CheckPictureSize(heif_image_handle_get_ispe_width(c.handle), heif_image_handle_get_ispe_height(c.handle),
                     static_cast<std::size_t>(file.size()), kPixelsPerByte, "HEIF");
    // A coded frame is the picture's size, rounded up to whole coding blocks;
    // a grid's tiles may reach a tile past its edges. Anything larger is
    // refused before it is allocated.
    const std::int64_t cw = std::max(heif_image_handle_get_ispe_width(c.handle), 1024) + 64;
    const std::int64_t ch = std::max(heif_image_handle_get_ispe_height(c.handle), 1024) + 64;
    const Bytes meta = readMeta(file);
    std::uint64_t gw = 0, gh = 0;
    if (primaryCanvas(file, meta, gw, gh)) {
        CheckPictureSize(static_cast<std::int64_t>(std::min<std::uint64_t>(gw, 1u << 31)),
                         static_cast<std::int64_t>(std::min<std::uint64_t>(gh, 1u << 31)),
                         static_cast<std::size_t>(file.size()), kPixelsPerByte, "HEIF");
        if (static_cast<std::int64_t>(gw * gh) > cw * ch)
            throw PictureError("",
                               "HEIF: the canvas of the picture's tiles is larger than the picture the file declares");
    }
    const bool alpha = heif_image_handle_has_alpha_channel(c.handle) != 0;
    const int bits = heif_image_handle_get_luma_bits_per_pixel(c.handle);
    const bool wide = bits > 8;
    const heif_chroma chroma = wide ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    c.options = heif_decoding_options_alloc();
    if (!c.options) throw std::bad_alloc();
    c.options->ignore_transformations = 0;
    c.options->convert_hdr_to_8bit = 0;  // its conversion cuts the low bits off; ours rounds
    {
        // The frames our decoders make, and the canvases libheif draws
        // several of them on (of the alpha picture too), stay within it.
        HeifFrameLimit limit(cw * ch);
        heif_context_set_maximum_image_size_limit(c.ctx,
                                                  static_cast<int>(std::min<std::int64_t>(std::max(cw, ch), 32768)));
        e = heif_decode_image(c.handle, &c.image, heif_colorspace_RGB, chroma, c.options);
    }
    if (e.code != heif_error_Ok) fail(e, "the picture cannot be decoded");
    const int iw = heif_image_get_width(c.image, heif_channel_interleaved);
    const int ih = heif_image_get_height(c.image, heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(c.image, heif_channel_interleaved, &stride);
    if (!plane || iw <= 0 || ih <= 0 || iw != w || ih != h)
        throw PictureError("", "HEIF: the decoded picture does not have the size its file gives");
    Bitmap32 out;
    out.setSizeUninitialised(w, h);
    const int channels = alpha ? 4 : 3;
    if (!wide) {
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* s = plane + static_cast<std::ptrdiff_t>(y) * stride;
            Color32* o = out.scanLine(y);
            for (int x = 0; x < w; ++x, s += channels) o[x] = MakeColor32(s[0], s[1], s[2], alpha ? s[3] : 255);
        }
    } else {
        const int range = heif_image_get_bits_per_pixel_range(c.image, heif_channel_interleaved);
        const unsigned top = range > 8 && range <= 16 ? (1u << range) - 1 : 65535u;
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* s = plane + static_cast<std::ptrdiff_t>(y) * stride;
            Color32* o = out.scanLine(y);
            for (int x = 0; x < w; ++x, s += 2 * channels) {
                auto at = [s](int k) { return static_cast<unsigned>(s[2 * k] | s[2 * k + 1] << 8); };
                o[x] = MakeColor32(to8(at(0), top), to8(at(1), top), to8(at(2), top), alpha ? to8(at(3), top) : 255);
            }
        }
    }
    if (!hasOwnTransformations(meta)) {
        const int orientation = exifOrientation(c.handle);
        if (orientation != 1) out = ApplyOrientation(out, orientation);
    }
    if (profile) {
        const heif_color_profile_type type = heif_image_handle_get_color_profile_type(c.handle);
        if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
            const std::size_t size = heif_image_handle_get_raw_color_profile_size(c.handle);
            if (size > 0 && size <= (16u << 20)) {
                profile->resize(size);
                if (heif_image_handle_get_raw_color_profile(c.handle, profile->data()).code != heif_error_Ok)
                    profile->clear();
            }
        } else {
            heif_color_profile_nclx* nclx = nullptr;
            const bool found = heif_image_handle_get_nclx_color_profile(c.handle, &nclx).code == heif_error_Ok;
            // libheif may hand out the structure with an error too; it is freed either way.
            struct Free {
                heif_color_profile_nclx*& p;
                ~Free() {
                    if (p) heif_nclx_color_profile_free(p);
                }
            } freeNclx{nclx};
            if (found && nclx) {
                if (nclx->color_primaries != heif_color_primaries_ITU_R_BT_709_5 &&
                    nclx->color_primaries != heif_color_primaries_unspecified)
                    *profile = ProfileFromPrimaries(
                        {nclx->color_primary_red_x, nclx->color_primary_red_y, nclx->color_primary_green_x,
                         nclx->color_primary_green_y, nclx->color_primary_blue_x, nclx->color_primary_blue_y,
                         nclx->color_primary_white_x, nclx->color_primary_white_y},
                        static_cast<int>(nclx->transfer_characteristics));
            }
        }
    }
    return out;
}

}  // namespace viramo
