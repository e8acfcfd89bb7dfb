/*
 * Reads the first picture of a GIF through giflib and writes a single-picture GIF from a quantised
 * bitmap. DecodeGif feeds giflib from a SourceStream and skips extension records up to the first
 * image descriptor. It paints that frame over a canvas filled with the screen's background colour,
 * and later frames are never read. CheckGifHeader makes the same size checks by walking the file's
 * own bytes, before any decoding. EncodeGif quantises to 2, 16 or 256 colours and collects
 * giflib's output in memory through writeFn, and every giflib failure becomes a PictureError
 * through fail.
 */
#include "core/codecs/Gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/codecs/Limits.h"
#include "core/codecs/Quantize.h"
#include "core/util/Errors.h"

namespace viramo {

namespace {

// An LZW code of at least 3 bits stands for at most 4096 pixels.
constexpr double kPixelsPerByte = 16384.0;

// giflib's read callback: returns how many bytes the stream gave, which may be fewer than len near
// the end of the file.
int readFn(GifFileType* gif, GifByteType* buf, int len) {
    auto* stream = static_cast<SourceStream*>(gif->UserData);
    if (len <= 0) return 0;
    return static_cast<int>(stream->read(buf, static_cast<std::size_t>(len)));
}

// Turns a giflib error code into a PictureError; a code without a message gives a generic one.
[[noreturn]] void fail(int code) {
    const char* msg = GifErrorString(code);
    throw PictureError("", std::string("GIF: ") + (msg ? msg : "cannot be read"));
}

// Closes the decoder on every exit from DecodeGif, including the throws from fail and readRow.
struct Closer {
    GifFileType* gif;
    ~Closer() {
        int err = 0;
        if (gif) DGifCloseFile(gif, &err);
    }
};

}  // namespace

Bitmap32 DecodeGif(const HeaderSource& file) {
    SourceStream stream(file);
    const std::size_t size = static_cast<std::size_t>(file.size());
    int err = 0;
    GifFileType* gif = DGifOpen(&stream, readFn, &err);
    if (!gif) fail(err);
    Closer closer{gif};
    for (;;) {
        GifRecordType type;
        // A file that ends before any image descriptor throws on the next line.
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) fail(gif->Error);
        if (type == TERMINATE_RECORD_TYPE) throw PictureError("", "GIF: the file holds no picture");
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* ext;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) fail(gif->Error);
            // All of an extension's sub-blocks must be read before the next record type can be, so
            // each one is drained and discarded.
            while (ext)
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) fail(gif->Error);
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) fail(gif->Error);
        // Only the first image is decoded: the loop stops at its descriptor.
        break;
    }
    const GifImageDesc& d = gif->Image;
    // A frame's own colour table takes precedence over the global one.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0) throw PictureError("", "GIF: the picture has no colour table");
    const std::int64_t left = d.Left, top = d.Top, fw = d.Width, fh = d.Height;
    // The canvas grows to cover a frame that reaches past the logical screen: a screen 100 wide
    // with a frame at left 90 and 20 wide gives 110.
    const std::int64_t sw = std::max<std::int64_t>(gif->SWidth, left + fw);
    const std::int64_t sh = std::max<std::int64_t>(gif->SHeight, top + fh);
    // Both the frame and the canvas allocated below, which may be larger, must pass the size check
    // against the file's length.
    CheckPictureSize(fw, fh, size, kPixelsPerByte, "GIF");
    CheckPictureSize(sw, sh, size, kPixelsPerByte, "GIF");
    Bitmap32 out(static_cast<int>(sw), static_cast<int>(sh));
    Color32 background = 0xFF000000u;
    // The background index counts only when the global table holds it; otherwise the canvas stays
    // opaque black.
    if (gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
        const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
        background = MakeColor32(c.Red, c.Green, c.Blue);
    }
    out.clear(background);
    std::vector<GifPixelType> line(static_cast<size_t>(fw));
    auto readRow = [&](int y) {
        if (DGifGetLine(gif, line.data(), static_cast<int>(fw)) == GIF_ERROR) fail(gif->Error);
        // Rows land at the frame's offset within the canvas.
        Color32* o = out.scanLine(static_cast<int>(top) + y) + left;
        for (std::int64_t x = 0; x < fw; ++x) {
            const int idx = line[static_cast<size_t>(x)];
            // giflib may return an index the table does not cover, so each is checked before it is
            // looked up.
            if (idx >= map->ColorCount)
                throw PictureError("", "GIF: colour index " + std::to_string(idx) + " is outside the colour table");
            const GifColorType& c = map->Colors[idx];
            o[x] = MakeColor32(c.Red, c.Green, c.Blue);
        }
    };
    if (d.Interlace) {
        // Interlaced rows arrive in four passes: every 8th row from 0, every 8th from 4, every 4th
        // from 2, then the odd rows. A 5-row frame arrives as rows 0, 4, 2, 1, 3.
        static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (std::int64_t y = start[pass]; y < fh; y += step[pass]) readRow(static_cast<int>(y));
    } else {
        for (std::int64_t y = 0; y < fh; ++y) readRow(static_cast<int>(y));
    }
    return out;
}

void CheckGifHeader(const HeaderSource& file) {
    std::uint8_t h[13];
    // A file that is too short or does not start with GIF is left to the decoder, which reports
    // it.
    if (file.read(0, h, 13) < 13 || std::memcmp(h, "GIF", 3) != 0) return;  // the decoder tells what is wrong
    const std::size_t size = static_cast<std::size_t>(file.size());
    // Screen width and height are little-endian at bytes 6..9.
    const std::int64_t sw = h[6] | h[7] << 8, sh = h[8] | h[9] << 8;
    // The picture covers at least the logical screen.
    if (sw > 0 && sh > 0) CheckPictureSize(sw, sh, size, kPixelsPerByte, "GIF");
    // Extensions up to the first image descriptor; a bounded walk, as each
    // step may read from the disk.
    std::uint64_t p = 13 + ((h[10] & 0x80) ? 3u * (2u << (h[10] & 7)) : 0u);
    // The step count is shared with the inner sub-block loop, so a file of endless extensions
    // stops after at most 100000 reads.
    for (int step = 0; step < 100000; ++step) {
        std::uint8_t b[10];
        const std::size_t got = file.read(p, b, sizeof b);
        if (got == 0) return;
        // Image separator: left, top, width and height follow as little-endian 16-bit numbers.
        if (b[0] == 0x2C) {
            if (got < 10) return;
            const std::int64_t left = b[1] | b[2] << 8, top = b[3] | b[4] << 8;
            const std::int64_t fw = b[5] | b[6] << 8, fh = b[7] | b[8] << 8;
            CheckPictureSize(fw, fh, size, kPixelsPerByte, "GIF");
            // The same two checks the decoder makes: the frame, then the canvas widened to cover
            // it.
            CheckPictureSize(std::max(sw, left + fw), std::max(sh, top + fh), size, kPixelsPerByte, "GIF");
            return;
        }
        // Anything other than an extension, such as the trailer, ends the walk without complaint.
        if (b[0] != 0x21 || got < 3) return;
        p += 2;  // introducer and label, then data blocks up to an empty one
        std::uint8_t len = 1;
        // Each sub-block is a length byte followed by that many bytes; a zero length ends the
        // extension.
        while (len != 0 && step++ < 100000) {
            if (file.read(p, &len, 1) < 1) return;
            p += 1 + len;
        }
    }
}

namespace {

struct Writer {
    Bytes out;
};

// Appends every byte giflib writes and reports them all as written.
int writeFn(GifFileType* gif, const GifByteType* buf, int len) {
    auto* w = static_cast<Writer*>(gif->UserData);
    w->out.insert(w->out.end(), buf, buf + len);
    return len;
}

}  // namespace

Bytes EncodeGif(const Bitmap32& bmp, int bits) {
    if (bmp.empty()) throw PictureError("", "GIF: cannot write an empty picture", PictureProblem::CannotEncode);
    // GIF stores width and height in 16 bits.
    if (bmp.width() > 65535 || bmp.height() > 65535)
        throw PictureError("", "GIF: pictures wider or taller than 65535 pixels cannot be written",
                           PictureProblem::CannotEncode);
    IndexedPicture q;
    int tableSize;
    // 1 bit gives black and white and 4 bits give 16 median-cut colours; any other value writes
    // 256.
    if (bits == 1) {
        q = QuantizeBlackWhite(bmp);
        tableSize = 2;
    } else if (bits == 4) {
        q = QuantizeMedianCut(bmp, 16);
        tableSize = 16;
    } else {
        q = QuantizeMedianCut(bmp, 256);
        tableSize = 256;
    }
    std::vector<GifColorType> colors(static_cast<size_t>(tableSize));
    for (size_t i = 0; i < colors.size(); ++i) {
        // A palette shorter than the table is padded with opaque black.
        const Color32 c = i < q.palette.size() ? q.palette[i] : 0xFF000000u;
        colors[i] = GifColorType{RedOf(c), GreenOf(c), BlueOf(c)};
    }
    ColorMapObject* map = GifMakeMapObject(tableSize, colors.data());
    if (!map) throw PictureError("", "GIF: out of memory", PictureProblem::NoMemory);
    // Frees the colour map on every exit, whether or not encoding succeeds.
    struct MapGuard {
        ColorMapObject* m;
        ~MapGuard() { GifFreeMapObject(m); }
    } mapGuard{map};
    Writer writer;
    int err = 0;
    GifFileType* gif = EGifOpen(&writer, writeFn, &err);
    if (!gif) fail(err);
    // The error code is taken before EGifCloseFile, since closing releases gif; the encoder is
    // then closed before the throw.
    auto check = [&](int rc) {
        if (rc == GIF_ERROR) {
            int code = gif->Error;
            EGifCloseFile(gif, &err);
            fail(code);
        }
    };
    const int bpp = bits == 1 ? 1 : (bits == 4 ? 4 : 8);
    // One screen the size of the bitmap with background index 0, then one image filling it, not
    // interlaced and without a local table.
    check(EGifPutScreenDesc(gif, bmp.width(), bmp.height(), bpp, 0, map));
    check(EGifPutImageDesc(gif, 0, 0, bmp.width(), bmp.height(), false, nullptr));
    // Rows go out top to bottom from the quantised indices, width entries each.
    for (int y = 0; y < bmp.height(); ++y)
        check(EGifPutLine(gif, q.indices.data() + static_cast<size_t>(y) * static_cast<size_t>(bmp.width()),
                          bmp.width()));
    if (EGifCloseFile(gif, &err) == GIF_ERROR) fail(err);
    return std::move(writer.out);
}

}  // namespace viramo
