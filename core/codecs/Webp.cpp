/*
 * Decodes WebP files through libwebp, reading only the RIFF chunks it needs, and encodes lossy or
 * lossless WebP. chunks lists chunk headers without reading payloads; payload then reads one
 * chunk, refusing it when it is larger than a given limit. decodeFrame picks a frame's alpha and
 * bitstream chunks, checks the size from the bitstream's first bytes, rebuilds a minimal WebP in
 * memory with putChunk and decodes it. DecodeWebp sorts simple files from extended ones. From
 * extended files it also takes the profile, the EXIF orientation and the first animation frame,
 * placed on a filled canvas.
 */
#include "core/codecs/Webp.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/codecs/Exif.h"
#include "core/util/Errors.h"

namespace viramo {

namespace {

// Lossless WebP describes a flat picture in a few bytes.
constexpr double kPixelsPerByte = 16384.0;
// EXIF chunks above 1 MiB are skipped.
constexpr std::uint32_t kLargestMetadata = 1u << 20;
// ICC profiles above 16 MiB are skipped.
constexpr std::uint32_t kLargestProfile = 16u << 20;

// Every decoding failure goes through here; the problem kind defaults to damaged data.
[[noreturn]] void bad(const std::string& why, PictureProblem p = PictureProblem::Damaged) {
    throw PictureError("", "WebP: " + why, p);
}

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint32_t le24(const std::uint8_t* p) { return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16; }

struct Chunk {
    char type[4];
    // Offset of the payload in the file, just past the 8-byte header.
    std::uint64_t at = 0;  // where its payload starts
    std::uint32_t size = 0;
};

// The chunks from 'from' to 'to', each header read on its own; payloads are not read.
std::vector<Chunk> chunks(const HeaderSource& file, std::uint64_t from, std::uint64_t to) {
    std::vector<Chunk> list;
    // Stops after 4096 chunks, at a header that does not fit before 'to', or at a short read.
    for (std::uint64_t p = from; p + 8 <= to && list.size() < 4096;) {
        std::uint8_t h[8];
        if (file.read(p, h, 8) < 8) break;
        Chunk c;
        std::memcpy(c.type, h, 4);
        c.size = le32(h + 4);
        c.at = p + 8;
        list.push_back(c);
        // Odd sizes carry one padding byte. Example: a header at 12 with size 5 has its payload at
        // 20..25, and the next header is at 26.
        p = c.at + c.size + (c.size & 1);
    }
    return list;
}

bool is(const Chunk& c, const char* type) { return std::memcmp(c.type, type, 4) == 0; }

Bytes payload(const HeaderSource& file, const Chunk& c, std::uint32_t most) {
    // Throws before allocating, so a chunk claiming a huge size costs no memory.
    if (c.size > most) bad(std::string(c.type, 4) + " chunk is larger than its picture can use");
    Bytes b(c.size);
    if (file.read(c.at, b.data(), b.size()) != b.size()) bad("the file ends before the picture does");
    return b;
}

void putChunk(Bytes& out, const char* type, const Bytes& data) {
    out.insert(out.end(), type, type + 4);
    const auto n = static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    out.insert(out.end(), data.begin(), data.end());
    // The size field counts the data only; the padding byte follows it.
    if (n & 1) out.push_back(0);
}

// The picture's width and height from the first bytes of its VP8 or VP8L bitstream.
bool bitstreamSize(const Bytes& head, bool lossless, int& w, int& h) {
    if (lossless) {
        if (head.size() < 5 || head[0] != 0x2F) return false;
        const std::uint32_t bits = le32(head.data() + 1);
        // Width and height are 14-bit fields stored minus one. Example: a low field of 99 gives
        // width 100.
        w = static_cast<int>((bits & 0x3FFF) + 1);
        h = static_cast<int>(((bits >> 14) & 0x3FFF) + 1);
        return true;
    }
    if (head.size() < 10 || head[3] != 0x9D || head[4] != 0x01 || head[5] != 0x2A) return false;
    // The top two bits of each 16-bit field are masked off, leaving 14 bits of size.
    w = (head[6] | head[7] << 8) & 0x3FFF;
    h = (head[8] | head[9] << 8) & 0x3FFF;
    return true;
}

// A still WebP of one frame's chunks: its alpha (ALPH) and its bitstream,
// each read only after the picture's size is checked, and no larger than that
// size can use.
Bitmap32 decodeFrame(const HeaderSource& file, const std::vector<Chunk>& parts, std::size_t fileSize) {
    const Chunk* alph = nullptr;
    const Chunk* image = nullptr;
    for (const Chunk& c : parts) {
        // Only the first ALPH and the first bitstream chunk count; later ones are ignored.
        if (is(c, "ALPH") && !alph) alph = &c;
        if ((is(c, "VP8 ") || is(c, "VP8L")) && !image) image = &c;
    }
    if (!image) bad("the file holds no picture");
    const bool lossless = is(*image, "VP8L");
    Bytes head(16);
    // Reads up to 16 bytes; a shorter chunk leaves head shorter, and bitstreamSize refuses it.
    head.resize(file.read(image->at, head.data(), std::min<std::size_t>(16, image->size)));
    int w = 0, h = 0;
    if (!bitstreamSize(head, lossless, w, h)) bad("the picture data is damaged");
    CheckPictureSize(w, h, fileSize, kPixelsPerByte, "WebP");
    const std::uint64_t pixels = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    // 1 MiB plus 8 bytes a pixel, capped below 2^32. Example: 100 x 100 allows 1,048,576 + 80,000
    // bytes per chunk.
    const auto most = static_cast<std::uint32_t>(std::min<std::uint64_t>((1u << 20) + 8 * pixels, 0xFFFFFFF0u));
    Bytes webp = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    // A lossless bitstream carries its own alpha, so ALPH is used only with a lossy one. ALPH is
    // put in an extended file whose header flags alpha.
    if (alph && !lossless) {
        Bytes vp8x(10, 0);
        vp8x[0] = 0x10;  // alpha
        for (int i = 0; i < 3; ++i) {
            // The canvas width and height go in as 24-bit little-endian values minus one.
            vp8x[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((w - 1) >> (8 * i));
            vp8x[7 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((h - 1) >> (8 * i));
        }
        putChunk(webp, "VP8X", vp8x);
        putChunk(webp, "ALPH", payload(file, *alph, most));
    }
    putChunk(webp, lossless ? "VP8L" : "VP8 ", payload(file, *image, most));
    // The RIFF size, counting everything after its own 8 bytes, is filled in once all chunks are
    // added.
    const auto riff = static_cast<std::uint32_t>(webp.size() - 8);
    for (int i = 0; i < 4; ++i) webp[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(riff >> (8 * i));
    Bitmap32 out;
    // Left uninitialised because libwebp writes every pixel, or the function throws.
    out.setSizeUninitialised(w, h);
    const int stride = 4 * w;
    if (!WebPDecodeBGRAInto(webp.data(), webp.size(), reinterpret_cast<std::uint8_t*>(out.bits()),
                            static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), stride))
        bad("the picture data is damaged");
    return out;
}

}  // namespace

Bitmap32 DecodeWebp(const HeaderSource& file, ColourProfile* profile) {
    std::uint8_t riff[12];
    if (file.read(0, riff, 12) < 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WEBP", 4) != 0)
        bad("not a WebP file", PictureProblem::NotAPicture);
    // Chunks are read only up to the RIFF's declared size, or to the end of the file if that comes
    // first.
    const std::uint64_t end = std::min<std::uint64_t>(file.size(), 8 + std::uint64_t{le32(riff + 4)});
    const std::size_t fileSize = static_cast<std::size_t>(file.size());
    const std::vector<Chunk> list = chunks(file, 12, end);
    if (list.empty()) bad("the file holds no picture");
    int orientation = 1;
    Bitmap32 out;
    if (!is(list[0], "VP8X")) {
        out = decodeFrame(file, list, fileSize);
    } else {
        // Only the first chunk's being VP8X makes the file extended; its payload is capped at 64
        // bytes.
        const Bytes x = payload(file, list[0], 64);
        if (x.size() < 10) bad("the extended header is damaged");
        // The canvas dimensions are stored minus one in 24 bits.
        const std::int64_t cw = std::int64_t{le24(x.data() + 4)} + 1, ch = std::int64_t{le24(x.data() + 7)} + 1;
        CheckPictureSize(cw, ch, fileSize, kPixelsPerByte, "WebP");
        const Chunk* frame = nullptr;
        std::uint32_t background = 0;
        for (const Chunk& c : list) {
            // An oversized profile is skipped, not treated as damage.
            if (is(c, "ICCP") && profile && c.size <= kLargestProfile) {
                const Bytes icc = payload(file, c, kLargestProfile);
                profile->assign(icc.begin(), icc.end());
                if (!ProfileFits(*profile, StoredColours::Rgb)) profile->clear();  // WebP stores colour only
            } else if (is(c, "EXIF") && c.size <= kLargestMetadata) {
                Bytes exif = payload(file, c, kLargestMetadata);
                static const std::uint8_t kPrefix[6] = {'E', 'x', 'i', 'f', 0, 0};
                // The prefix is added when missing, so ExifOrientation always sees the same
                // layout. A later EXIF chunk overrides an earlier one.
                if (exif.size() < 6 || std::memcmp(exif.data(), kPrefix, 6) != 0) exif.insert(exif.begin(), kPrefix, kPrefix + 6);
                orientation = ExifOrientation(exif.data(), exif.size());
            } else if (is(c, "ANIM") && c.size >= 4) {
                std::uint8_t b[4];
                if (file.read(c.at, b, 4) == 4) background = le32(b);  // blue, green, red, alpha
            } else if (is(c, "ANMF") && !frame) {
                frame = &c;
            }
        }
        if (!frame) {
            out = decodeFrame(file, list, fileSize);
            // Without animation, the picture must have exactly the canvas size.
            if (out.width() != cw || out.height() != ch) bad("the picture does not fill its canvas");
        } else {
            // The first frame of an animation, placed on the canvas as it is first shown.
            std::uint8_t f[16];
            if (frame->size < 16 || file.read(frame->at, f, 16) < 16) bad("the first frame is damaged");
            // Frame offsets are stored halved. Example: a stored 5 places the frame at x 10.
            const std::int64_t fx = 2 * std::int64_t{le24(f)}, fy = 2 * std::int64_t{le24(f + 3)};
            const std::int64_t fw = std::int64_t{le24(f + 6)} + 1, fh = std::int64_t{le24(f + 9)} + 1;
            if (fx + fw > cw || fy + fh > ch) bad("the first frame lies outside the canvas");
            // The frame's own chunks follow its 16-byte header and are decoded as a still picture.
            const Bitmap32 picture = decodeFrame(file, chunks(file, frame->at + 16, frame->at + frame->size), fileSize);
            if (picture.width() != fw || picture.height() != fh) bad("the first frame's size is damaged");
            out = Bitmap32(static_cast<int>(cw), static_cast<int>(ch));
            out.clear(background);
            for (int y = 0; y < picture.height(); ++y)
                std::memcpy(out.scanLine(static_cast<int>(fy) + y) + fx, picture.scanLine(y),
                            4 * static_cast<std::size_t>(picture.width()));
        }
    }
    // Orientation is applied last, to the whole canvas.
    if (orientation != 1) return ApplyOrientation(out, orientation);
    return out;
}

Bytes EncodeWebp(const Bitmap32& bmp, int quality, bool lossless) {
    if (bmp.empty()) throw PictureError("", "WebP: cannot write an empty picture", PictureProblem::CannotEncode);
    // WEBP_MAX_DIMENSION is libwebp's largest side; the check gives a clear error before encoding.
    if (bmp.width() > WEBP_MAX_DIMENSION || bmp.height() > WEBP_MAX_DIMENSION)
        throw PictureError("", "WebP: pictures wider or taller than 16383 pixels cannot be written",
                           PictureProblem::CannotEncode);
    WebPConfig config;
    // Quality is clamped first. Example: 0 becomes 1 and 150 becomes 100.
    if (!WebPConfigPreset(&config, WEBP_PRESET_PHOTO, static_cast<float>(std::clamp(quality, 1, 100))))
        throw PictureError("", "WebP: the encoder cannot start", PictureProblem::CannotEncode);
    if (lossless) {
        // The lossless preset at level 4 replaces the lossy settings chosen above.
        WebPConfigLosslessPreset(&config, 4);
        config.exact = 1;  // colours under transparent pixels kept too
    }
    config.thread_level = 1;
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) throw PictureError("", "WebP: the encoder cannot start", PictureProblem::CannotEncode);
    // Lossless encoding works from ARGB; lossy converts to YUV.
    picture.use_argb = lossless ? 1 : 0;
    picture.width = bmp.width();
    picture.height = bmp.height();
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    // Frees the picture and the writer's buffer on every exit, throws included. The returned copy
    // is made before the destructor runs.
    struct Cleanup {
        WebPPicture* p;
        WebPMemoryWriter* w;
        ~Cleanup() {
            WebPPictureFree(p);
            WebPMemoryWriterClear(w);
        }
    } cleanup{&picture, &writer};
    const auto* bgra = reinterpret_cast<const std::uint8_t*>(bmp.bits());
    const int ok = lossless ? WebPPictureImportBGRA(&picture, bgra, 4 * bmp.width())
                            : WebPPictureImportBGRX(&picture, bgra, 4 * bmp.width());
    if (!ok) throw PictureError("", "WebP: not enough memory for the picture", PictureProblem::NoMemory);
    if (!WebPEncode(&config, &picture))
        throw PictureError("", "WebP: the picture cannot be written (error " + std::to_string(picture.error_code) + ")",
                           PictureProblem::CannotEncode);
    return Bytes(writer.mem, writer.mem + writer.size);
}

}  // namespace viramo
