/*
 * Decodes the first page of a TIFF file through libtiff and encodes 24-bit LZW TIFF files, with
 * all file access going through in-memory callbacks. When reading, MemFile wraps a SourceStream,
 * and libtiff pulls bytes through readProc and seekProc. When writing, MemFile grows a Bytes
 * buffer through writeProc. onError records libtiff's first message in MemFile so that fail can
 * report it. Before libtiff opens a file, firstDirectorySize parses the header and first directory
 * by hand, so the picture size can be checked and libtiff's single allocations bounded.
 */
#include "core/codecs/Tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/codecs/Limits.h"
#include "core/util/Errors.h"

namespace viramo {

namespace {

// Compression schemes can describe many pixels in a byte; this only stops
// absurd sizes claimed by tiny files.
constexpr double kPixelsPerByte = 16384.0;

// libtiff's file: a growable one in memory when writing, the picture's
// source read through a buffer when reading.
struct MemFile {
    // Set only when writing; reading leaves it null, and length() then falls back to the stream.
    Bytes* data;
    // Set only when reading; readProc returns 0 whenever it is null.
    SourceStream* in;
    // Shared by every callback: libtiff seeks and then reads or writes, so each call continues
    // from here.
    toff_t pos = 0;
    // libtiff's first error message, or empty when there has been none.
    std::string error;

    size_t length() const { return data ? data->size() : static_cast<size_t>(in->size()); }
};

tmsize_t readProc(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemFile*>(h);
    if (n <= 0 || !f->in || f->pos >= f->length()) return 0;
    // The stream is repositioned on every call because libtiff may have moved pos through seekProc
    // since the last read.
    f->in->seek(f->pos);
    const std::size_t len = f->in->read(static_cast<std::uint8_t*>(buf), static_cast<std::size_t>(n));
    // Advances by what was actually read, so a short read near the end moves pos only that far.
    f->pos += len;
    return static_cast<tmsize_t>(len);
}

tmsize_t writeProc(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemFile*>(h);
    if (!f->data || n < 0) return -1;
    if (n == 0) return 0;
    const size_t end = f->pos + static_cast<size_t>(n);
    // A write past the current end, including one after a seek beyond it, grows the buffer to
    // cover it.
    if (end > f->data->size()) f->data->resize(end);
    std::memcpy(f->data->data() + f->pos, buf, static_cast<size_t>(n));
    f->pos = end;
    return n;
}

toff_t seekProc(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<MemFile*>(h);
    // SEEK_SET counts from 0, SEEK_CUR from pos, and anything else from the length, as SEEK_END
    // does.
    std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<std::int64_t>(f->pos)
                                                                     : static_cast<std::int64_t>(f->length());
    std::int64_t p = base + static_cast<std::int64_t>(off);
    // Offsets below 0 or above 2^40 are refused with (toff_t)-1 and leave pos unchanged.
    if (p < 0 || p > (std::int64_t{1} << 40)) return static_cast<toff_t>(-1);
    f->pos = static_cast<toff_t>(p);
    return f->pos;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t h) { return static_cast<MemFile*>(h)->length(); }
// Returning 0 refuses mapping, so libtiff reads everything through readProc.
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

int onError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* f = static_cast<MemFile*>(user);
    // Only the first message is kept; later ones, often caused by the first, are dropped. Longer
    // texts are cut to the 512-byte buffer.
    if (f->error.empty()) {
        char buf[512];
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        f->error = std::string(module ? module : "") + (module ? ": " : "") + buf;
    }
    return 1;
}
// Warnings are ignored so they never replace a real error in MemFile.
int onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// largestAlloc bounds each allocation libtiff makes for itself (strips,
// tiles, tables), whatever sizes the file claims.
TIFF* open(MemFile& f, const char* mode, tmsize_t largestAlloc) {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, onError, &f);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, onWarning, &f);
    // Caps every single allocation libtiff makes; a file claiming larger strips or tables then
    // fails to open or read instead of allocating.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, largestAlloc);
    TIFF* t = TIFFClientOpenExt("memory", mode, &f, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                                unmapProc, opts);
    TIFFOpenOptionsFree(opts);
    return t;
}

// Closes the TIFF when the scope ends, so every throw after opening still releases libtiff's
// handle.
struct Closer {
    TIFF* t;
    ~Closer() {
        if (t) TIFFClose(t);
    }
};

// The width and height the first directory gives, read from the file's
// first bytes and that directory alone; zero where they are not found.
std::pair<std::uint64_t, std::uint64_t> firstDirectorySize(const HeaderSource& file);

// Prefers libtiff's recorded message over the caller's text, because it says which module failed.
[[noreturn]] void fail(const MemFile& f, const char* what) {
    throw PictureError("", std::string("TIFF: ") + (f.error.empty() ? what : f.error));
}

}  // namespace

Bitmap32 DecodeTiff(const HeaderSource& file, ColourProfile* profile) {
    SourceStream stream(file);
    MemFile f{nullptr, &stream, 0, {}};
    // A strip or tile holds at most a picture's pixels at 16 bits a sample
    // (8 bytes a pixel); the directory and its tables take far less.
    const auto [headerWidth, headerHeight] = firstDirectorySize(file);
    // When either header dimension is missing, pixels stays 0 and the fixed default below is used
    // instead.
    const std::uint64_t pixels = headerWidth && headerHeight
                                     ? std::min<std::uint64_t>(headerWidth * headerHeight, std::uint64_t(PixelLimit()))
                                     : 0;
    // 32 MiB plus 16 bytes a pixel. Example: 1000 x 1000 gives 33,554,432 + 16,000,000 bytes; an
    // unknown size uses 2^24 pixels, adding 256 MiB.
    const tmsize_t largest = static_cast<tmsize_t>((std::uint64_t{32} << 20) + 16 * (pixels ? pixels : 1u << 24));
    // "m" keeps libtiff from asking to map the file; mapProc would refuse anyway.
    TIFF* t = open(f, "rm", largest);
    if (!t) fail(f, "not a TIFF file");
    Closer closer{t};
    std::uint32_t w = 0, h = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    std::uint16_t extra = 0;
    std::uint16_t* extraTypes = nullptr;
    TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    // Runs before any pixel memory is allocated, so an oversized or implausibly dense picture is
    // rejected first.
    CheckPictureSize(w, h, static_cast<std::size_t>(file.size()), kPixelsPerByte, "TIFF");
    if (profile) {
        std::uint32_t iccSize = 0;
        void* icc = nullptr;
        if (TIFFGetField(t, TIFFTAG_ICCPROFILE, &iccSize, &icc) && icc && iccSize)
            profile->assign(static_cast<const std::uint8_t*>(icc), static_cast<const std::uint8_t*>(icc) + iccSize);
        // RGB is assumed when the file has no photometric tag.
        std::uint16_t photometric = PHOTOMETRIC_RGB;
        TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
        const StoredColours stored = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE
                                         ? StoredColours::Grey
                                     : photometric == PHOTOMETRIC_SEPARATED ? StoredColours::Cmyk
                                                                            : StoredColours::Rgb;
        // A profile made for another colour model than the stored one is dropped rather than
        // applied to the wrong data.
        if (!ProfileFits(*profile, stored)) profile->clear();
    }
    // libtiff's RGBA reading multiplies unassociated alpha into the colours.
    // Called associated, the samples pass through as stored; only colours
    // that really were multiplied are divided back below.
    const bool premultiplied = extra > 0 && extraTypes && extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    // Only the first extra sample's type is looked at; any further ones keep their stored types.
    if (extra > 0 && extraTypes && extraTypes[0] == EXTRASAMPLE_UNASSALPHA) {
        std::vector<std::uint16_t> types(extraTypes, extraTypes + extra);
        types[0] = EXTRASAMPLE_ASSOCALPHA;
        if (!TIFFSetField(t, TIFFTAG_EXTRASAMPLES, extra, types.data())) fail(f, "the alpha channel cannot be read");
    }
    char emsg[1024] = {0};
    if (!TIFFRGBAImageOK(t, emsg))
        throw PictureError("", std::string("TIFF: ") + emsg, PictureProblem::Unsupported);
    Bitmap32 out(static_cast<int>(w), static_cast<int>(h));
    // The last argument stops reading at the first error instead of returning a partly filled
    // picture.
    if (!TIFFReadRGBAImageOriented(t, w, h, out.bits(), ORIENTATION_TOPLEFT, 1)) fail(f, "the picture data cannot be read");
    // libtiff packs A B G R from the high byte down; ours is A R G B.
    Color32* p = out.bits();
    for (size_t i = 0; i < out.pixelCount(); ++i) {
        const Color32 c = p[i];
        // Swaps the low and high colour bytes. Example: 0x80102030 (A 80, B 10, G 20, R 30)
        // becomes 0x80302010.
        p[i] = (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
    }
    if (extra == 0) {
        // With no extra sample there is no alpha to keep, so every pixel is made opaque.
        out.setAllAlpha(255);
    } else if (premultiplied) {
        for (size_t i = 0; i < out.pixelCount(); ++i) {
            const std::uint32_t a = AlphaOf(p[i]);
            if (a == 255) continue;
            if (a == 0) {
                p[i] = 0;
                continue;
            }
            // Divides by alpha with rounding, capped at 255. Example: a = 128, v = 64 gives (16320
            // + 64) / 128 = 128.
            auto undo = [a](std::uint32_t v) { return std::min<std::uint32_t>(255, (v * 255 + a / 2) / a); };
            p[i] = MakeColor32(undo(RedOf(p[i])), undo(GreenOf(p[i])), undo(BlueOf(p[i])), a);
        }
    }
    return out;
}

void CheckTiffHeader(const HeaderSource& file) {
    const auto [width, height] = firstDirectorySize(file);
    // The 2^40 cap keeps the conversion to int64 in range.
    if (width && height)
        CheckPictureSize(static_cast<std::int64_t>(std::min<std::uint64_t>(width, 1ull << 40)),
                         static_cast<std::int64_t>(std::min<std::uint64_t>(height, 1ull << 40)),
                         static_cast<std::size_t>(file.size()), kPixelsPerByte, "TIFF");
}

namespace {

std::pair<std::uint64_t, std::uint64_t> firstDirectorySize(const HeaderSource& file) {
    std::uint8_t h[16];
    const std::size_t got = file.read(0, h, 16);
    // Anything that is not an II or MM header returns zeros, leaving the judgement to libtiff.
    if (got < 8 || !((h[0] == 'I' && h[1] == 'I') || (h[0] == 'M' && h[1] == 'M'))) return {};  // left to the decoder
    const bool little = h[0] == 'I';
    // Reads an unsigned integer of the given width in the file's byte order. Example: bytes 01 02
    // give 0x0201 when little-endian and 0x0102 when big-endian.
    auto get = [little](const std::uint8_t* p, int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= std::uint64_t{p[little ? i : bytes - 1 - i]} << (8 * i);
        return v;
    };
    const std::uint64_t magic = get(h + 2, 2);
    const bool big = magic == 43;  // 64-bit offsets
    // Classic files have magic 42. Magic 43 has 64-bit offsets and needs all 16 header bytes,
    // because its first directory offset starts at byte 8.
    if (magic != 42 && !(big && got == 16)) return {};
    const std::uint64_t first = big ? get(h + 8, 8) : get(h + 4, 4);
    // Classic directories have 2-byte counts and 12-byte entries with the value at byte 8; 64-bit
    // ones have 8-byte counts and 20-byte entries with the value at byte 12.
    const int countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12, valueAt = big ? 12 : 8;
    std::uint8_t countField[8];
    const auto countSize = static_cast<std::size_t>(countBytes), entrySize = static_cast<std::size_t>(entryBytes);
    if (file.read(first, countField, countSize) < countSize) return {};
    // Tags come in ascending order, so the size is among the first entries.
    const std::uint64_t count = std::min<std::uint64_t>(get(countField, countBytes), 1024);
    std::vector<std::uint8_t> entries(static_cast<std::size_t>(count) * entrySize);
    // A directory cut short by the end of the file keeps only the bytes read; the loop then
    // ignores any partial entry.
    entries.resize(file.read(first + countSize, entries.data(), entries.size()));
    std::uint64_t width = 0, height = 0;
    for (std::size_t at = 0; at + entrySize <= entries.size(); at += entrySize) {
        const std::uint8_t* e = entries.data() + at;
        const std::uint64_t tag = get(e, 2), type = get(e + 2, 2);
        const int bytes = type == 3 ? 2 : type == 4 ? 4 : type == 16 ? 8 : 0;  // SHORT, LONG, LONG8
        // A value wider than the entry's value field (LONG8 in a classic TIFF) is not a size we can read here.
        if (bytes == 0 || bytes > entryBytes - valueAt || (tag != TIFFTAG_IMAGEWIDTH && tag != TIFFTAG_IMAGELENGTH))
            continue;
        (tag == TIFFTAG_IMAGEWIDTH ? width : height) = get(e + valueAt, bytes);
    }
    return {std::min<std::uint64_t>(width, 1ull << 40), std::min<std::uint64_t>(height, 1ull << 40)};
}

}  // namespace

Bytes EncodeTiff(const Bitmap32& bmp) {
    if (bmp.empty()) throw PictureError("", "TIFF: cannot write an empty picture", PictureProblem::CannotEncode);
    Bytes data;
    MemFile f{&data, nullptr, 0, {}};
    // Writing caps single libtiff allocations at 1 GiB.
    TIFF* t = open(f, "w", tmsize_t{1} << 30);
    if (!t) fail(f, "cannot start writing");
    Closer closer{t};
    const std::uint32_t w = static_cast<std::uint32_t>(bmp.width()), h = static_cast<std::uint32_t>(bmp.height());
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // A second argument of 0 lets libtiff choose its default rows per strip for this width.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    std::vector<std::uint8_t> row(static_cast<size_t>(w) * 3);
    for (std::uint32_t y = 0; y < h; ++y) {
        const Color32* s = bmp.scanLine(static_cast<int>(y));
        for (std::uint32_t x = 0; x < w; ++x) {
            row[3 * x] = RedOf(s[x]);
            row[3 * x + 1] = GreenOf(s[x]);
            // The alpha byte is not copied, so the file holds three 8-bit samples per pixel.
            row[3 * x + 2] = BlueOf(s[x]);
        }
        if (TIFFWriteScanline(t, row.data(), y, 0) < 0) fail(f, "cannot write the picture data");
    }
    // Closing explicitly, with the Closer disarmed so it does not close twice, lets errors raised
    // while flushing reach f.error before it is checked.
    closer.t = nullptr;
    TIFFClose(t);  // flushes the last strip and the directory
    if (!f.error.empty()) fail(f, "");
    return data;
}

}  // namespace viramo
