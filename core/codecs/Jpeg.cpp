#include "core/codecs/Jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/codecs/Exif.h"
#include "core/codecs/Limits.h"
#include "core/util/Errors.h"
#include "core/util/Progress.h"

namespace viramo {

namespace {

// Progressive scans can describe thousands of blocks in a few bytes; this only
// stops absurd sizes claimed by tiny files.
constexpr double kPixelsPerByte = 16384.0;

// A real progressive file has about ten scans; thousands of empty ones cost a
// full pass over the picture each. libjpeg-turbo's own tools stop at 500.
constexpr int kMostScans = 500;

struct ErrorState {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The file read through a buffer: a skipped marker segment is not read at all.
struct StreamSource {
    jpeg_source_mgr mgr;
    SourceStream* stream;
};

[[noreturn]] void onError(j_common_ptr cinfo) {
    auto* st = reinterpret_cast<ErrorState*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, st->message);
    std::longjmp(st->jump, 1);
}
void onMessage(j_common_ptr, int) {}  // warnings about odd but readable data stay quiet

// A memory source that treats running out of bytes as an error instead of
// inventing an end marker, so a truncated file is not shown half grey.
void srcInit(j_decompress_ptr) {}
[[noreturn]] void fail(j_decompress_ptr cinfo, const char* why) {
    auto* st = reinterpret_cast<ErrorState*>(cinfo->err);
    std::snprintf(st->message, sizeof st->message, "%s", why);
    std::longjmp(st->jump, 1);
}
boolean srcFill(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<StreamSource*>(cinfo->src);
    const std::uint8_t* at = nullptr;
    const std::size_t n = src->stream->next(&at);
    if (n == 0) fail(cinfo, "the file ends before the picture does");
    src->mgr.next_input_byte = at;
    src->mgr.bytes_in_buffer = n;
    return TRUE;
}
void srcSkip(j_decompress_ptr cinfo, long n) {
    if (n <= 0) return;
    if (static_cast<size_t>(n) <= cinfo->src->bytes_in_buffer) {
        cinfo->src->next_input_byte += n;
        cinfo->src->bytes_in_buffer -= static_cast<size_t>(n);
        return;
    }
    auto* src = reinterpret_cast<StreamSource*>(cinfo->src);
    src->stream->skip(static_cast<std::uint64_t>(n) - cinfo->src->bytes_in_buffer);
    cinfo->src->bytes_in_buffer = 0;
    if (src->stream->position() > src->stream->size()) fail(cinfo, "the file ends before the picture does");
}
void srcTerm(j_decompress_ptr) {}

void countScans(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->is_decompressor && d->input_scan_number > kMostScans)
        fail(d, "the picture has more scans than any real one (over 500)");
}

}  // namespace

Bitmap32 DecodeJpeg(const HeaderSource& file, ColourProfile* profile) {
    SourceStream stream(file);
    Bitmap32 out;
    std::vector<JSAMPLE> cmykRow;
    std::unique_ptr<CmykToSrgb> throughProfile;  // a CMYK picture's own profile
    volatile int orientation = 1;
    jpeg_decompress_struct cinfo;
    ErrorState err;
    StreamSource src;
    jpeg_progress_mgr progress;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onError;
    err.mgr.emit_message = onMessage;
    err.message[0] = 0;
    // Declared before setjmp so that a jump back finds it intact.
    struct Guard {
        jpeg_decompress_struct* c;
        volatile bool live = false;
        ~Guard() {
            if (live) jpeg_destroy_decompress(c);
        }
    } guard{&cinfo};
    if (setjmp(err.jump)) throw PictureError("", std::string("JPEG: ") + err.message);
    jpeg_create_decompress(&cinfo);
    guard.live = true;
    src.mgr.init_source = srcInit;
    src.mgr.fill_input_buffer = srcFill;
    src.mgr.skip_input_data = srcSkip;
    src.mgr.resync_to_restart = jpeg_resync_to_restart;
    src.mgr.term_source = srcTerm;
    src.mgr.next_input_byte = nullptr;
    src.mgr.bytes_in_buffer = 0;
    src.stream = &stream;
    cinfo.src = &src.mgr;
    progress.progress_monitor = countScans;
    cinfo.progress = &progress;
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (profile) jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1) {
            int o = ExifOrientation(m->data, m->data_length);
            if (o != 1) orientation = o;
        }
    CheckPictureSize(cinfo.image_width, cinfo.image_height, static_cast<std::size_t>(file.size()), kPixelsPerByte,
                     "JPEG");
    // The library's own memory, most of it the coefficients of a progressive
    // picture (up to 6 bytes a pixel), held to what the picture needs.
    cinfo.mem->max_memory_to_use =
        (64L << 20) + 8L * static_cast<long>(cinfo.image_width) * static_cast<long>(cinfo.image_height);
    if (profile) {
        JOCTET* icc = nullptr;
        unsigned int iccSize = 0;
        if (jpeg_read_icc_profile(&cinfo, &icc, &iccSize) && icc) {
            profile->assign(icc, icc + iccSize);
            std::free(icc);
        }
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    // Every row is written by the decoder (or the picture is thrown away).
    out.setSizeUninitialised(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    if (cmyk) cmykRow.resize(static_cast<size_t>(cinfo.output_width) * 4);
    // Adobe writes CMYK inverted; the marker tells which convention applies.
    const bool inverted = cinfo.saw_Adobe_marker;
    // A CMYK profile converts here, from the samples; the picture then is sRGB.
    if (cmyk && profile && !profile->empty()) {
        throughProfile = std::make_unique<CmykToSrgb>(*profile, inverted);
        if (throughProfile->usable()) profile->clear(); else throughProfile.reset();
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        if ((cinfo.output_scanline & 63) == 0) ReportProgress(double(cinfo.output_scanline) / cinfo.output_height);
        Color32* row = out.scanLine(static_cast<int>(cinfo.output_scanline));
        if (!cmyk) {
            JSAMPROW p = reinterpret_cast<JSAMPROW>(row);
            jpeg_read_scanlines(&cinfo, &p, 1);
            continue;
        }
        JSAMPROW p = cmykRow.data();
        jpeg_read_scanlines(&cinfo, &p, 1);
        if (throughProfile) {
            throughProfile->row(p, row, static_cast<int>(cinfo.output_width));
            continue;
        }
        for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
            unsigned c = p[4 * x], m = p[4 * x + 1], y = p[4 * x + 2], k = p[4 * x + 3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            row[x] = MakeColor32((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
        }
    }
    jpeg_finish_decompress(&cinfo);
    if (cmyk) out.setAllAlpha(255);
    if (orientation != 1) return ApplyOrientation(out, orientation);
    return out;
}

void CheckJpegHeader(const HeaderSource& file) {
    std::uint8_t m[9];
    if (file.read(0, m, 2) < 2 || m[0] != 0xFF || m[1] != 0xD8) return;  // the decoder tells what is wrong
    // Marker segments up to the frame header; a bounded walk, as each step may
    // read from the disk.
    std::uint64_t p = 2;
    for (int step = 0; step < 100000; ++step) {
        const std::size_t got = file.read(p, m, sizeof m);
        if (got < 2 || m[0] != 0xFF) return;
        const int marker = m[1];
        if (marker == 0xFF) {  // fill byte
            p += 1;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
            p += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA || got < 4) return;  // no frame header before the data
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (got < 9) return;
            const unsigned height = m[5] << 8 | m[6], width = m[7] << 8 | m[8];
            // Height 0 means it follows the first scan, which the decoder refuses by itself.
            if (width && height)
                CheckPictureSize(width, height, static_cast<std::size_t>(file.size()), kPixelsPerByte, "JPEG");
            return;
        }
        const unsigned length = m[2] << 8 | m[3];
        if (length < 2) return;
        p += 2 + length;
    }
}

Bytes EncodeJpeg(const Bitmap32& bmp, int quality) {
    if (bmp.empty()) throw PictureError("", "JPEG: cannot write an empty picture", PictureProblem::CannotEncode);
    jpeg_compress_struct cinfo;
    ErrorState err;
    unsigned char* buffer = nullptr;
    // Ours; the library moves to a buffer of its own if ours is outgrown.
    unsigned char* volatile first = nullptr;
    unsigned long size = 0;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onError;
    err.mgr.emit_message = onMessage;
    err.message[0] = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        if (first != buffer) std::free(first);
        std::free(buffer);
        throw PictureError("", std::string("JPEG: ") + err.message, PictureProblem::CannotEncode);
    }
    jpeg_create_compress(&cinfo);
    // Room for the largest likely file at once: a buffer grown step by step
    // is copied at every step, each time into memory never touched before.
    // Pages of it that the file does not reach are never touched at all.
    size = static_cast<unsigned long>(bmp.width()) * static_cast<unsigned long>(bmp.height()) * 3 + 65536;
    buffer = static_cast<unsigned char*>(std::malloc(size));
    first = buffer;
    if (!buffer) size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(bmp.width());
    cinfo.image_height = static_cast<JDIMENSION>(bmp.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;  // $AARRGGBB read as bytes, alpha ignored
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
    // Halving the colour resolution blurs sharp coloured lettering on cards
    // by several dB; at high qualities that loss dominates, so colour keeps
    // full resolution there. Below, the smaller file is worth more.
    if (quality >= kFullChromaQuality)
        for (int i = 0; i < cinfo.num_components; ++i) {
            cinfo.comp_info[i].h_samp_factor = 1;
            cinfo.comp_info[i].v_samp_factor = 1;
        }
    jpeg_start_compress(&cinfo, TRUE);
    // The samples are sRGB, and the file says so.
    const ColourProfile& srgb = SrgbProfile();
    if (!srgb.empty()) jpeg_write_icc_profile(&cinfo, srgb.data(), static_cast<unsigned>(srgb.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        if ((cinfo.next_scanline & 63) == 0) ReportProgress(double(cinfo.next_scanline) / cinfo.image_height);
        JSAMPROW p = reinterpret_cast<JSAMPROW>(const_cast<Color32*>(bmp.scanLine(static_cast<int>(cinfo.next_scanline))));
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (first != buffer) std::free(first);
    Bytes result(buffer, buffer + size);
    std::free(buffer);
    return result;
}

}  // namespace viramo
