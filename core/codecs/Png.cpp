#include "core/codecs/Png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/codecs/Limits.h"
#include "core/util/Errors.h"
#include "core/util/Parallel.h"
#include "core/util/Progress.h"

namespace viramo {

namespace {

// Deflate packs at most about 1032 bytes into one, and a 1-bit row 8 pixels into a byte.
constexpr double kPixelsPerByte = 1032.0 * 8.0;

// libpng reports errors by calling back; the callback jumps back into the
// phase that called libpng, which returns false. Each phase below holds only
// objects without destructors, so the jump skips nothing.
struct PngSource {
    std::jmp_buf jump;
    char message[256];
    SourceStream* stream;
    std::uint64_t nextChunk = 8;  // where the chunk after the one being read starts
};

// Ancillary chunks that decide how the pixels look; every other ancillary one
// is passed over in the file before libpng sees it, unread however long.
bool usedAncillary(const std::uint8_t* type) {
    for (const char* t : {"tRNS", "gAMA", "cHRM", "sRGB", "iCCP"})
        if (std::memcmp(type, t, 4) == 0) return true;
    return false;
}

[[noreturn]] void onPngError(png_structp png, png_const_charp text) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(src->message, sizeof src->message, "%s", text ? text : "damaged file");
    std::longjmp(src->jump, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

void readPngBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    SourceStream& in = *src->stream;
    // libpng reads each chunk's length and type as one piece of 8 bytes.
    while (n == 8 && in.position() == src->nextChunk) {
        if (in.read(out, 8) != 8) png_error(png, "the file ends before the picture does");
        const std::uint64_t length = std::uint64_t{out[0]} << 24 | std::uint64_t{out[1]} << 16 |
                                     std::uint64_t{out[2]} << 8 | out[3];
        src->nextChunk = in.position() + length + 4;
        const bool ancillary = (out[4] & 0x20) != 0;
        if (length > 0x7FFFFFFFu || !ancillary || usedAncillary(out + 4)) return;
        in.seek(src->nextChunk);
    }
    if (in.read(out, n) != n) png_error(png, "the file ends before the picture does");
}

struct PngReader {
    PngSource src{};
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    ~PngReader() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// Chunks that only describe or annotate the picture are skipped unread by
// libpng, so a chunk claiming gigabytes of text costs no memory; the others
// are held to what a real colour profile or palette needs.
constexpr png_alloc_size_t kLargestChunk = 16u << 20;
const png_byte kIgnoredChunks[] = "bKGD\0cICP\0eXIf\0hIST\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sTER\0tEXt\0tIME\0zTXt";

bool readPngHeader(PngReader& r) {
    if (setjmp(r.src.jump)) return false;
    png_set_user_limits(r.png, 0x7FFFFFFF, 0x7FFFFFFF);  // the pixel limit decides
    png_set_chunk_malloc_max(r.png, kLargestChunk);
    png_set_chunk_cache_max(r.png, 64);
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, 15);
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_read_info(r.png, r.info);
    png_get_IHDR(r.png, r.info, &r.width, &r.height, &r.bitDepth, &r.colourType, &r.interlace, nullptr, nullptr);
    return true;
}

// Every layout becomes blue, green, red, alpha at 8 or 16 bits a sample.
bool expandPngRows(PngReader& r, std::size_t& rowBytes, int& depth) {
    if (setjmp(r.src.jump)) return false;
    const bool trns = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
    if (r.colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
    if (trns) png_set_tRNS_to_alpha(r.png);
    if (r.colourType == PNG_COLOR_TYPE_GRAY && r.bitDepth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
    if (r.colourType == PNG_COLOR_TYPE_GRAY || r.colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r.png);
    if (!(r.colourType & PNG_COLOR_MASK_ALPHA) && !trns)
        png_set_add_alpha(r.png, r.bitDepth == 16 ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(r.png);
    png_read_update_info(r.png, r.info);
    rowBytes = png_get_rowbytes(r.png, r.info);
    depth = png_get_bit_depth(r.png, r.info);
    return true;
}

// Rows come pass by pass when interlaced; each pass's pixels go straight to
// their places, so no copy of the whole picture at 16 bits is ever held.
bool readPngPixels(PngReader& r, Bitmap32& out, std::uint8_t* row, bool wide, const std::uint8_t* colour,
                   const std::uint8_t* alpha) {
    if (setjmp(r.src.jump)) return false;
    const bool interlaced = r.interlace == PNG_INTERLACE_ADAM7;
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const png_uint_32 cols = interlaced ? PNG_PASS_COLS(r.width, pass) : r.width;
        const png_uint_32 rows = interlaced ? PNG_PASS_ROWS(r.height, pass) : r.height;
        if (cols == 0 || rows == 0) continue;  // libpng skips empty passes too
        const png_uint_32 x0 = interlaced ? PNG_PASS_START_COL(pass) : 0;
        const png_uint_32 dx = interlaced ? 1u << PNG_PASS_COL_SHIFT(pass) : 1;
        const png_uint_32 y0 = interlaced ? PNG_PASS_START_ROW(pass) : 0;
        const png_uint_32 dy = interlaced ? 1u << PNG_PASS_ROW_SHIFT(pass) : 1;
        for (png_uint_32 i = 0; i < rows; ++i) {
            if ((i & 63) == 0) ReportProgress((pass + double(i) / rows) / (interlaced ? 7 : 1));
            Color32* o = out.scanLine(static_cast<int>(y0 + i * dy)) + x0;
            const bool direct = !wide && !colour && !interlaced;
            png_read_row(r.png, direct ? reinterpret_cast<png_bytep>(o) : row, nullptr);
            if (direct) continue;  // bytes B, G, R, A are $AARRGGBB already
            if (!wide) {
                for (png_uint_32 x = 0; x < cols; ++x) {
                    const std::uint8_t* p = row + 4 * std::size_t{x};
                    o[x * dx] = colour ? MakeColor32(colour[p[2]], colour[p[1]], colour[p[0]], p[3])
                                       : MakeColor32(p[2], p[1], p[0], p[3]);
                }
            } else {
                for (png_uint_32 x = 0; x < cols; ++x) {
                    const std::uint8_t* p = row + 8 * std::size_t{x};
                    auto at = [p](int k) { return static_cast<unsigned>(p[2 * k] << 8 | p[2 * k + 1]); };
                    o[x * dx] = MakeColor32(colour[at(2)], colour[at(1)], colour[at(0)], alpha[at(3)]);
                }
            }
        }
    }
    png_read_end(r.png, nullptr);
    return true;
}

// 16-bit samples to 8 bits, rounded: v * 255 / 65535.
inline std::uint8_t to8(unsigned v16) { return static_cast<std::uint8_t>((v16 * 255u + 32767u) / 65535u); }

// The table from a sample to its 8-bit sRGB value, for a file whose gAMA chunk
// says its samples are light raised to 'gamma'. Empty when the samples are
// already meant for a display: marked sRGB, no gAMA (what most writers of
// 8- and 16-bit files mean), or a gamma within 5% of the display's 1/2.2.
std::vector<std::uint8_t> colourTable(png_structp png, png_infop info, int depth, bool hasProfile) {
    double gamma = 0;
    const bool convert = !hasProfile && !png_get_valid(png, info, PNG_INFO_sRGB) && png_get_gAMA(png, info, &gamma) && gamma > 0 &&
                         std::fabs(gamma * 2.2 - 1.0) > 0.05;
    const unsigned top = depth == 16 ? 65535u : 255u;
    if (!convert) {
        if (depth != 16) return {};
        std::vector<std::uint8_t> t(65536);
        for (unsigned v = 0; v <= top; ++v) t[v] = to8(v);
        return t;
    }
    std::vector<std::uint8_t> t(top + 1);
    for (unsigned v = 0; v <= top; ++v) {
        const double light = std::pow(v / static_cast<double>(top), 1.0 / gamma);
        const double srgb = light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
        t[v] = static_cast<std::uint8_t>(std::clamp(std::lround(srgb * 255.0), 0L, 255L));
    }
    return t;
}

}  // namespace

Bitmap32 DecodePng(const HeaderSource& file, ColourProfile* profile) {
    SourceStream stream(file);
    PngReader r;
    r.src.stream = &stream;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.src, onPngError, onPngWarning);
    if (!r.png) throw std::bad_alloc();
    r.info = png_create_info_struct(r.png);
    if (!r.info) throw std::bad_alloc();
    png_set_read_fn(r.png, &r.src, readPngBytes);
    auto failed = [&r] { return PictureError("", std::string("PNG: ") + r.src.message); };
    if (!readPngHeader(r)) throw failed();
    CheckPictureSize(r.width, r.height, static_cast<std::size_t>(file.size()), kPixelsPerByte, "PNG");
    // An embedded profile says what the samples mean; its gamma is then its own.
    png_charp iccName = nullptr;
    png_bytep icc = nullptr;
    png_uint_32 iccSize = 0;
    int iccCompression = 0;
    const StoredColours stored =
        png_get_color_type(r.png, r.info) & PNG_COLOR_MASK_COLOR ? StoredColours::Rgb : StoredColours::Grey;
    const bool hasIcc = png_get_iCCP(r.png, r.info, &iccName, &iccCompression, &icc, &iccSize) != 0 && icc &&
                        ProfileFits(ColourProfile(icc, icc + iccSize), stored);
    if (hasIcc && profile) profile->assign(icc, icc + iccSize);
    std::size_t rowBytes = 0;
    int depth = 0;
    if (!expandPngRows(r, rowBytes, depth)) throw failed();
    if (png_get_channels(r.png, r.info) != 4 || (depth != 8 && depth != 16) ||
        rowBytes != std::size_t{r.width} * static_cast<std::size_t>(depth / 2))
        throw PictureError("", "PNG: the pixel layout is not supported", PictureProblem::Unsupported);
    const std::vector<std::uint8_t> colour = colourTable(r.png, r.info, depth, hasIcc);
    std::vector<std::uint8_t> alpha;
    if (depth == 16) {
        alpha.resize(65536);
        for (unsigned v = 0; v < 65536; ++v) alpha[v] = to8(v);
    }
    Bitmap32 out(static_cast<int>(r.width), static_cast<int>(r.height));
    std::vector<std::uint8_t> row(rowBytes);
    if (!readPngPixels(r, out, row.data(), depth == 16, colour.empty() ? nullptr : colour.data(),
                       alpha.empty() ? nullptr : alpha.data()))
        throw failed();
    return out;
}

void CheckPngHeader(const HeaderSource& file) {
    static const std::uint8_t kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                            0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    std::uint8_t head[24];
    if (file.read(0, head, 24) < 24 || std::memcmp(head, kStart, 16) != 0) return;  // left to the decoder
    auto be32 = [&](int at) {
        return std::uint32_t{head[at]} << 24 | std::uint32_t{head[at + 1]} << 16 | std::uint32_t{head[at + 2]} << 8 |
               head[at + 3];
    };
    CheckPictureSize(be32(16), be32(20), static_cast<std::size_t>(file.size()), kPixelsPerByte, "PNG");
}

namespace {

void putBE32(Bytes& out, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putChunk(Bytes& out, const char* type, const std::uint8_t* data, std::size_t len) {
    putBE32(out, static_cast<std::uint32_t>(len));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (len) out.insert(out.end(), data, data + len);
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(len + 4));
    putBE32(out, static_cast<std::uint32_t>(crc));
}

// Rows y0..y1-1 as PNG scanlines (filter SUB), deflated as a raw stream that
// ends on a byte boundary (full flush), or finishes the stream when last.
struct Piece {
    Bytes deflated;
    uLong adler = 1;
    std::size_t rawLength = 0;
    bool ok = true;
};

Piece deflateRows(const Bitmap32& bmp, int y0, int y1, bool last) {
    Piece piece;
    const std::size_t rowBytes = static_cast<std::size_t>(bmp.width()) * 3 + 1;
    std::vector<std::uint8_t> row(rowBytes);
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) {
        piece.ok = false;
        return piece;
    }
    piece.deflated.resize(deflateBound(&z, static_cast<uLong>(rowBytes * static_cast<std::size_t>(y1 - y0))) + 64);
    z.next_out = piece.deflated.data();
    z.avail_out = static_cast<uInt>(piece.deflated.size());
    for (int y = y0; y < y1; ++y) {
        const Color32* s = bmp.scanLine(y);
        row[0] = 1;  // SUB: each byte minus the byte of the pixel to its left
        std::uint8_t prev[3] = {0, 0, 0};
        for (int x = 0; x < bmp.width(); ++x) {
            const std::uint8_t px[3] = {RedOf(s[x]), GreenOf(s[x]), BlueOf(s[x])};
            for (int c = 0; c < 3; ++c) {
                row[1 + 3 * static_cast<std::size_t>(x) + static_cast<std::size_t>(c)] =
                    static_cast<std::uint8_t>(px[c] - prev[c]);
                prev[c] = px[c];
            }
        }
        piece.adler = adler32(piece.adler, row.data(), static_cast<uInt>(rowBytes));
        piece.rawLength += rowBytes;
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(rowBytes);
        const int flush = y + 1 < y1 ? Z_NO_FLUSH : (last ? Z_FINISH : Z_FULL_FLUSH);
        const int rc = deflate(&z, flush);
        if (rc == Z_STREAM_ERROR || z.avail_in != 0 || (flush == Z_FINISH && rc != Z_STREAM_END)) {
            piece.ok = false;
            break;
        }
    }
    piece.deflated.resize(piece.deflated.size() - z.avail_out);
    deflateEnd(&z);
    return piece;
}

}  // namespace

Bytes EncodePng(const Bitmap32& bmp) {
    if (bmp.empty()) throw PictureError("", "PNG: cannot write an empty picture", PictureProblem::CannotEncode);
    // The image data is deflated in one piece per core; pieces end on a full
    // flush, so joined they make one valid stream, and their checksums combine.
    const int h = bmp.height();
    const long long work = static_cast<long long>(bmp.width()) * h * 3;
    const int pieces = work < 4'000'000 ? 1 : std::max(1, std::min(h, static_cast<int>(std::thread::hardware_concurrency())));
    std::vector<Piece> parts(static_cast<std::size_t>(pieces));
    ParallelRows(pieces, work, [&](int first, int last) {
        for (int i = first; i < last; ++i) {
            const int y0 = static_cast<int>(static_cast<long long>(h) * i / pieces);
            const int y1 = static_cast<int>(static_cast<long long>(h) * (i + 1) / pieces);
            parts[static_cast<std::size_t>(i)] = deflateRows(bmp, y0, y1, i == pieces - 1);
        }
    });
    Bytes idat;
    idat.push_back(0x78);  // zlib header: deflate, 32K window
    idat.push_back(0x01);
    uLong adler = 1;
    for (const Piece& p : parts) {
        if (!p.ok) throw PictureError("", "PNG: compression failed", PictureProblem::CannotEncode);
        idat.insert(idat.end(), p.deflated.begin(), p.deflated.end());
        adler = adler32_combine(adler, p.adler, static_cast<z_off_t>(p.rawLength));
    }
    putBE32(idat, static_cast<std::uint32_t>(adler));

    Bytes out;
    out.reserve(idat.size() + 128);
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), kSignature, kSignature + 8);
    std::uint8_t ihdr[13] = {0};
    const auto w32 = static_cast<std::uint32_t>(bmp.width()), h32 = static_cast<std::uint32_t>(h);
    for (int i = 0; i < 4; ++i) {
        ihdr[i] = static_cast<std::uint8_t>(w32 >> (24 - 8 * i));
        ihdr[4 + i] = static_cast<std::uint8_t>(h32 >> (24 - 8 * i));
    }
    ihdr[8] = 8;  // bits per channel
    ihdr[9] = 2;  // RGB
    putChunk(out, "IHDR", ihdr, sizeof ihdr);
    // The samples are sRGB: said by the sRGB chunk, and by the gamma and
    // chromaticities it stands for, for readers that know only those.
    const std::uint8_t intent = 0;  // perceptual
    putChunk(out, "sRGB", &intent, 1);
    std::uint8_t gama[4] = {0, 0, 0xB1, 0x8F};  // 45455: 1/2.2
    putChunk(out, "gAMA", gama, 4);
    Bytes chrm;
    for (std::uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u}) putBE32(chrm, v);
    putChunk(out, "cHRM", chrm.data(), chrm.size());
    // IDAT chunks of at most 1 MiB, as readers expect reasonable chunk sizes.
    const std::size_t kChunk = std::size_t{1} << 20;
    for (std::size_t at = 0; at < idat.size(); at += kChunk)
        putChunk(out, "IDAT", idat.data() + at, std::min(kChunk, idat.size() - at));
    putChunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace viramo
