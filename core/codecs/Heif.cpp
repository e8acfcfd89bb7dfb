#include "core/codecs/Heif.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/codecs/Exif.h"
#include "core/codecs/HeifDecoders.h"
#include "core/codecs/HeifItems.h"
#include "core/util/Progress.h"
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

// The side below which no camera cuts a picture into tiles: real ones write
// 256 x 256 and more (512 x 512 is usual).
constexpr std::uint64_t kSmallestTile = 256;

bool coded(const HeifItem& item) { return item.type == "hvc1" || item.type == "av01"; }

std::string text(std::uint64_t w, std::uint64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

[[noreturn]] void refuseGrid(const std::string& why) {
    throw PictureError("", "HEIF: " + why, PictureProblem::Unsupported);
}

// Checks every picture of the file made of other pictures (a grid of tiles,
// an overlay) against what a camera writes, before anything is decoded: its
// parts are coded pictures, not made of pictures again; a grid's tiles are
// all of one size, at least 256 x 256 unless one tile spans the picture that
// way, and no more of them than its canvas needs. A grid of thousands of
// small tiles would otherwise cost a decoder's work for each; the count is
// then bounded by the pixel limit. Returns how many coded pictures the file's
// derived pictures hold (0 when it has none).
int checkDerivedPictures(const HeifItems& items, const HeaderSource& file) {
    std::uint64_t parts = 0;
    for (const auto& [id, item] : items.all()) {
        const bool grid = item.type == "grid";
        if (!grid && item.type != "iovl" && item.type != "iden") continue;
        for (const std::uint32_t part : item.parts) {
            const HeifItem* p = items.find(part);
            // An identity may show a grid or an overlay; nothing deeper is made of pictures.
            if (p && !coded(*p) && (item.type != "iden" || p->type == "iden"))
                refuseGrid("a picture made of pictures that are themselves made of pictures");
        }
        parts += item.parts.size();
        if (item.type == "iden") continue;
        HeifCanvas canvas;
        if (!items.canvasOf(item, file, canvas)) continue;  // libheif tells what is wrong with it
        const std::uint64_t w = std::max<std::uint64_t>(canvas.width, 1), h = std::max<std::uint64_t>(canvas.height, 1);
        auto needed = [](std::uint64_t side, std::uint64_t tile) { return (side + tile - 1) / tile; };
        if (!grid) {
            // Parts may overlap on an overlay, but no more of them than tiles of the smallest size would take.
            if (item.parts.size() > needed(w, kSmallestTile) * needed(h, kSmallestTile))
                refuseGrid("an overlay of " + std::to_string(item.parts.size()) + " pictures on a canvas of " +
                           text(w, h));
            continue;
        }
        const HeifItem* first = item.parts.empty() ? nullptr : items.find(item.parts.front());
        if (!first) continue;
        const std::uint64_t tw = first->width, th = first->height;
        for (const std::uint32_t part : item.parts) {
            const HeifItem* p = items.find(part);
            if (!p || p->width != tw || p->height != th)
                throw PictureError("", "HEIF: the tiles of the grid differ in size");
        }
        if (tw == 0 || th == 0) throw PictureError("", "HEIF: a tile of the grid has no size");
        const std::uint64_t columns = static_cast<std::uint64_t>(canvas.columns),
                            rows = static_cast<std::uint64_t>(canvas.rows);
        if ((columns > 1 && tw < kSmallestTile) || (rows > 1 && th < kSmallestTile))
            refuseGrid("the grid's tiles of " + text(tw, th) + " are smaller than any camera writes (" +
                       text(kSmallestTile, kSmallestTile) + ")");
        if (columns > needed(w, tw) || rows > needed(h, th))
            refuseGrid("the grid has " + text(columns, rows) + " tiles of " + text(tw, th) +
                       ", more than its picture of " + text(w, h) + " needs");
    }
    return static_cast<int>(std::min<std::uint64_t>(parts, 1u << 30));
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
    // The items are looked at first: a grid no camera writes is refused
    // before libheif reads the descriptions of its thousands of tiles.
    const HeifItems items(ReadHeifMeta(file));
    const int parts = checkDerivedPictures(items, file);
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
    // libheif sizes the canvas of a primary picture made of other pictures by
    // its own description, not by the picture's size box: the two are compared.
    HeifCanvas canvas;
    const HeifItem* primary = items.find(items.primary());
    if (primary && items.canvasOf(*primary, file, canvas)) {
        CheckPictureSize(static_cast<std::int64_t>(std::min<std::uint64_t>(canvas.width, 1u << 31)),
                         static_cast<std::int64_t>(std::min<std::uint64_t>(canvas.height, 1u << 31)),
                         static_cast<std::size_t>(file.size()), kPixelsPerByte, "HEIF");
        if (static_cast<std::int64_t>(canvas.width * canvas.height) > cw * ch)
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
        // several of them on (of the alpha picture too), stay within it. The
        // coded pictures are most of the work: they move the progress, and
        // stop when the work is cancelled. Only a file of tiles has libheif
        // decode on threads of its own.
        const ProgressScope decoding(0.0, 0.9);
        HeifDecodeSession session(cw * ch, std::max(parts, 1), parts > 0);
        if (parts == 0) heif_context_set_max_decoding_threads(c.ctx, 0);
        heif_context_set_maximum_image_size_limit(c.ctx,
                                                  static_cast<int>(std::min<std::int64_t>(std::max(cw, ch), 32768)));
        e = heif_decode_image(c.handle, &c.image, heif_colorspace_RGB, chroma, c.options);
        if (session.cancelled()) throw Cancelled();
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
    // A file that turns or mirrors its pictures has shown them upright
    // already; an EXIF orientation beside them describes the camera, and
    // applying it would turn the picture twice.
    if (!items.transforms()) {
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
