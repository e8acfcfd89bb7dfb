#include "core/codecs/HeifDecoders.h"

#include <dav1d/dav1d.h>
#include <libde265/de265.h>
#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "core/codecs/Limits.h"
#include "core/util/Progress.h"

namespace viramo {

struct HeifDecodeSession::State {
    std::int64_t frameLimit = 0;
    int pictures = 1;
    std::atomic<int> decoded{0};
    ProgressContext progress;  // of the work that opened the session
    bool tiles = false;
    std::mutex idleLock;  // guards the decoders not in use
    std::vector<de265_decoder_context*> idleHevc;
    std::vector<Dav1dContext*> idleAv1;
};

namespace {

using State = HeifDecodeSession::State;

// The session of this thread's decoding, and the one libheif's own threads
// decode tiles for (one at a time: they hold gTileLock).
thread_local State* tState = nullptr;
std::atomic<State*> gTileState{nullptr};
std::timed_mutex gTileLock;

State* currentState() { return tState ? tState : gTileState.load(); }

bool cancelRequested(const State* s) { return s && s->progress.progress && s->progress.progress->cancelRequested(); }

// One more coded picture of the session's decoded.
void pictureDone(State* s) {
    if (!s) return;
    const int done = ++s->decoded;
    if (s->progress.progress)
        s->progress.progress->set(s->progress.base +
                                  s->progress.span * std::min(1.0, static_cast<double>(done) / s->pictures));
}

// A decoder of the session's, taken from those not in use (or made, when
// none is free) and given back ready for the next picture once it has
// decoded one; one that failed, or one without a session, is closed.
template <class Context>
class SessionDecoder {
public:
    using Idle = std::vector<Context*> State::*;
    SessionDecoder(State* s, Idle idle, void (*ready)(Context*), void (*close)(Context*))
        : state_(s), idle_(idle), ready_(ready), close_(close) {
        if (!s) return;
        const std::lock_guard<std::mutex> hold(s->idleLock);
        if ((s->*idle).empty()) return;
        context_ = (s->*idle).back();
        (s->*idle).pop_back();
    }
    ~SessionDecoder() {
        if (!context_) return;
        if (!state_ || !reusable) {
            close_(context_);
            return;
        }
        ready_(context_);
        const std::lock_guard<std::mutex> hold(state_->idleLock);
        (state_->*idle_).push_back(context_);
    }
    SessionDecoder(const SessionDecoder&) = delete;
    SessionDecoder& operator=(const SessionDecoder&) = delete;
    Context* context_ = nullptr;  // null when none was free: the caller makes one
    bool reusable = false;

private:
    State* state_;
    Idle idle_;
    void (*ready_)(Context*);
    void (*close_)(Context*);
};

void flushAv1(Dav1dContext* c) { dav1d_flush(c); }
void closeAv1(Dav1dContext* c) { dav1d_close(&c); }
void freeHevc(de265_decoder_context* c) { de265_free_decoder(c); }

// Above libheif's own decoders (100 for libde265, 150 for dav1d).
constexpr int kPriority = 200;

heif_error ok() { return {heif_error_Ok, heif_suberror_Unspecified, "Success"}; }
heif_error failed(const char* why) { return {heif_error_Decoder_plugin_error, heif_suberror_Unspecified, why}; }
heif_error stopped() {
    return {heif_error_Decoder_plugin_error, heif_suberror_Unspecified, "the decoding was cancelled"};
}
heif_error tooLarge() {
    return {heif_error_Decoder_plugin_error, heif_suberror_Security_limit_exceeded,
            "the coded frame is larger than the picture the file declares"};
}

// A decoded picture in planes, handed to libheif as the picture it converts
// to RGB. bits is the sample depth of every plane; samples above 8 bits are
// 16-bit words, as both decoders give them.
struct Planes {
    int width = 0, height = 0, bits = 8;
    heif_chroma chroma = heif_chroma_420;
    const std::uint8_t* data[3] = {};
    std::ptrdiff_t stride[3] = {};
    int primaries = 2, transfer = 2, matrix = 2;  // 2: unspecified
    bool fullRange = false;
};

// Both decoders read what they can of a stream that bends the rules, as
// libheif's own do unless told otherwise.
void lenient(void*, int) {}

heif_error toHeifImage(const Planes& p, heif_image** out) {
    const bool mono = p.chroma == heif_chroma_monochrome;
    heif_image* image = nullptr;
    heif_error e = heif_image_create(p.width, p.height, mono ? heif_colorspace_monochrome : heif_colorspace_YCbCr,
                                     p.chroma, &image);
    if (e.code != heif_error_Ok) return e;
    const heif_channel channels[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    const int bytes = p.bits > 8 ? 2 : 1;
    for (int c = 0; c < (mono ? 1 : 3); ++c) {
        int w = p.width, h = p.height;
        if (c > 0 && (p.chroma == heif_chroma_420 || p.chroma == heif_chroma_422)) w = (w + 1) / 2;
        if (c > 0 && p.chroma == heif_chroma_420) h = (h + 1) / 2;
        e = heif_image_add_plane(image, channels[c], w, h, p.bits);
        if (e.code != heif_error_Ok) {
            heif_image_release(image);
            return e;
        }
        int stride = 0;
        std::uint8_t* to = heif_image_get_plane(image, channels[c], &stride);
        if (!to || !p.data[c]) {
            heif_image_release(image);
            return failed("a decoded plane is missing");
        }
        for (int y = 0; y < h; ++y)
            std::memcpy(to + static_cast<std::ptrdiff_t>(y) * stride, p.data[c] + y * p.stride[c],
                        static_cast<std::size_t>(w) * bytes);
    }
    // How the samples map to colour, as the coded stream says; libheif prefers
    // the file's own colour box where there is one. Values it does not know
    // stay unspecified.
    if (heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc()) {
        heif_nclx_color_profile_set_color_primaries(nclx, static_cast<std::uint16_t>(p.primaries));
        heif_nclx_color_profile_set_transfer_characteristics(nclx, static_cast<std::uint16_t>(p.transfer));
        heif_nclx_color_profile_set_matrix_coefficients(nclx, static_cast<std::uint16_t>(p.matrix));
        nclx->full_range_flag = p.fullRange ? 1 : 0;
        heif_image_set_nclx_color_profile(image, nclx);
        heif_nclx_color_profile_free(nclx);
    }
    *out = image;
    return ok();
}

// Both decoders gather the coded stream as libheif pushes it and decode it
// whole: the limit is checked on all of it before a frame is made.
struct Stream {
    std::vector<std::uint8_t> data;
};
heif_error newStream(void** decoder) {
    *decoder = new (std::nothrow) Stream;
    return *decoder ? ok() : heif_error{heif_error_Memory_allocation_error, heif_suberror_Unspecified, "no memory"};
}
void freeStream(void* decoder) { delete static_cast<Stream*>(decoder); }
heif_error push(void* decoder, const void* data, size_t size) {
    auto* d = static_cast<Stream*>(decoder);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    d->data.insert(d->data.end(), bytes, bytes + size);
    return ok();
}

// ---- AV1 through dav1d, whose own frame size limit refuses a frame before
// it allocates it.

const char* av1Name() { return "viramo: dav1d with a frame limit"; }
int av1Supports(heif_compression_format format) { return format == heif_compression_AV1 ? kPriority : 0; }
void quiet(void*, const char*, va_list) {}

heif_error av1Decode(void* decoder, heif_image** out) {
    auto* d = static_cast<Stream*>(decoder);
    *out = nullptr;
    State* const session = currentState();
    if (cancelRequested(session)) return stopped();
    const std::int64_t limit = HeifFrameLimitHere();
    // The stream's largest frame, from its (last) sequence header; dav1d's own
    // limit below still holds any frame that claims more.
    Dav1dSequenceHeader sequence{};
    if (!d->data.empty() && dav1d_parse_sequence_header(&sequence, d->data.data(), d->data.size()) == 0 &&
        static_cast<std::int64_t>(sequence.max_width) * sequence.max_height > limit)
        return tooLarge();
    SessionDecoder<Dav1dContext> av1(session, &State::idleAv1, flushAv1, closeAv1);
    if (!av1.context_) {
        Dav1dSettings settings;
        dav1d_default_settings(&settings);
        settings.frame_size_limit = static_cast<unsigned>(std::min<std::int64_t>(limit, 0xFFFFFFFF));
        settings.all_layers = 0;
        settings.max_frame_delay = 1;
        settings.logger.callback = quiet;
        if (dav1d_open(&av1.context_, &settings) != 0) {
            av1.context_ = nullptr;
            return failed("the AV1 decoder cannot start");
        }
    }
    Dav1dContext* const context = av1.context_;
    Dav1dData data{};
    if (!d->data.empty()) {
        std::uint8_t* to = dav1d_data_create(&data, d->data.size());
        if (!to) return {heif_error_Memory_allocation_error, heif_suberror_Unspecified, "no memory"};
        std::memcpy(to, d->data.data(), d->data.size());
    }
    struct Unref {
        Dav1dData& data;
        ~Unref() {
            if (data.sz) dav1d_data_unref(&data);
        }
    } unref{data};
    Dav1dPicture picture{};
    // Data goes in until a picture comes out. Once all is in, dav1d is asked
    // once more, which drains its threads; nothing then means no picture.
    bool drained = false;
    for (int round = 0;; ++round) {
        if (data.sz) {
            const int sent = dav1d_send_data(context, &data);
            if (sent < 0 && sent != DAV1D_ERR(EAGAIN)) return failed("the AV1 stream cannot be decoded");
        }
        const int got = dav1d_get_picture(context, &picture);
        if (got == 0) break;
        if (got != DAV1D_ERR(EAGAIN) || round > 100000) return failed("the AV1 stream cannot be decoded");
        if (!data.sz) {
            if (drained) return failed("the AV1 stream holds no picture");
            drained = true;
        }
    }
    struct Release {
        Dav1dPicture& p;
        ~Release() { dav1d_picture_unref(&p); }
    } release{picture};
    if (static_cast<std::int64_t>(picture.p.w) * picture.p.h > limit) return tooLarge();
    Planes p;
    p.width = picture.p.w;
    p.height = picture.p.h;
    p.bits = picture.p.bpc;
    switch (picture.p.layout) {
        case DAV1D_PIXEL_LAYOUT_I400: p.chroma = heif_chroma_monochrome; break;
        case DAV1D_PIXEL_LAYOUT_I420: p.chroma = heif_chroma_420; break;
        case DAV1D_PIXEL_LAYOUT_I422: p.chroma = heif_chroma_422; break;
        case DAV1D_PIXEL_LAYOUT_I444: p.chroma = heif_chroma_444; break;
        default: return failed("the AV1 picture has an unknown layout");
    }
    for (int c = 0; c < 3; ++c) {
        p.data[c] = static_cast<const std::uint8_t*>(picture.data[c]);
        p.stride[c] = picture.stride[c > 0 ? 1 : 0];
    }
    if (picture.seq_hdr) {
        p.primaries = picture.seq_hdr->pri;
        p.transfer = picture.seq_hdr->trc;
        p.matrix = picture.seq_hdr->mtrx;
        p.fullRange = picture.seq_hdr->color_range != 0;
    }
    const heif_error e = toHeifImage(p, out);
    if (e.code == heif_error_Ok) {
        av1.reusable = true;
        pictureDone(session);
    }
    return e;
}

const heif_decoder_plugin kAv1Plugin{3,          av1Name, nullptr,   nullptr, av1Supports,   newStream,
                                     freeStream, push,    av1Decode, lenient, "viramo-dav1d"};

// ---- HEVC through libde265, which has no limit of its own: every sequence
// parameter set pushed is read first, and a picture size above the limit
// refuses the stream before libde265 sees it.

const char* hevcName() { return "viramo: libde265 with a frame limit"; }
int hevcSupports(heif_compression_format format) { return format == heif_compression_HEVC ? kPriority : 0; }

// The stream is NAL units, each after a 4-byte big-endian length.
heif_error hevcDecode(void* decoder, heif_image** out) {
    auto* d = static_cast<Stream*>(decoder);
    *out = nullptr;
    State* const session = currentState();
    if (cancelRequested(session)) return stopped();
    const std::int64_t limit = HeifFrameLimitHere();
    struct Nal {
        const std::uint8_t* at;
        std::size_t size;
    };
    std::vector<Nal> nals;
    for (std::size_t at = 0; at < d->data.size();) {
        if (d->data.size() - at < 4) return failed("the HEVC stream is cut short");
        const std::uint8_t* h = d->data.data() + at;
        const std::size_t size = std::size_t{h[0]} << 24 | std::size_t{h[1]} << 16 | std::size_t{h[2]} << 8 | h[3];
        at += 4;
        if (size > d->data.size() - at) return failed("the HEVC stream is cut short");
        if (size > 0x7FFFFFFF) return failed("an HEVC unit is too long");
        nals.push_back({d->data.data() + at, size});
        std::uint64_t w = 0, hgt = 0;
        if (HevcPictureSize(d->data.data() + at, size, w, hgt) &&
            (w > 0xFFFF || hgt > 0xFFFF || static_cast<std::int64_t>(w * hgt) > limit))
            return tooLarge();
        at += size;
    }
    // It decodes on the thread that asks: the tiles of a grid are decoded on
    // several threads already, and a thread of its own for each would cost
    // more than a small tile's decoding.
    SessionDecoder<de265_decoder_context> hevc(session, &State::idleHevc, de265_reset, freeHevc);
    if (!hevc.context_ && !(hevc.context_ = de265_new_decoder())) return failed("the HEVC decoder cannot start");
    de265_decoder_context* const context = hevc.context_;
    for (const Nal& n : nals)
        if (de265_push_NAL(context, n.at, static_cast<int>(n.size), 0, nullptr) != DE265_OK)
            return failed("the HEVC stream cannot be read");
    de265_flush_data(context);
    int more = 1;
    while (more) {
        more = 0;
        if (de265_decode(context, &more) != DE265_OK) break;
        const de265_image* image = de265_get_next_picture(context);
        if (!image) continue;
        Planes p;
        p.width = de265_get_image_width(image, 0);
        p.height = de265_get_image_height(image, 0);
        p.bits = de265_get_bits_per_pixel(image, 0);
        switch (de265_get_chroma_format(image)) {
            case de265_chroma_mono: p.chroma = heif_chroma_monochrome; break;
            case de265_chroma_420: p.chroma = heif_chroma_420; break;
            case de265_chroma_422: p.chroma = heif_chroma_422; break;
            case de265_chroma_444: p.chroma = heif_chroma_444; break;
            default: return failed("the HEVC picture has an unknown layout");
        }
        if (p.width <= 0 || p.height <= 0 || static_cast<std::int64_t>(p.width) * p.height > limit) return tooLarge();
        for (int c = 0; c < (p.chroma == heif_chroma_monochrome ? 1 : 3); ++c) {
            if (de265_get_bits_per_pixel(image, c) != p.bits)
                return {heif_error_Unsupported_feature, heif_suberror_Unsupported_color_conversion,
                        "the HEVC planes differ in depth"};
            int stride = 0;
            p.data[c] = de265_get_image_plane(image, c, &stride);
            p.stride[c] = stride;
        }
        p.primaries = de265_get_image_colour_primaries(image);
        p.transfer = de265_get_image_transfer_characteristics(image);
        p.matrix = de265_get_image_matrix_coefficients(image);
        p.fullRange = de265_get_image_full_range_flag(image) != 0;
        const heif_error e = toHeifImage(p, out);
        de265_release_next_picture(context);
        if (e.code == heif_error_Ok) {
            hevc.reusable = true;
            pictureDone(session);
        }
        return e;
    }
    return failed("the HEVC stream holds no picture");
}

const heif_decoder_plugin kHevcPlugin{3,          hevcName, nullptr,    nullptr, hevcSupports,     newStream,
                                      freeStream, push,     hevcDecode, lenient, "viramo-libde265"};

// Reads bits from an RBSP, dropping the emulation prevention bytes.
class Bits {
public:
    Bits(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool bit(unsigned& out) {
        if (left_ == 0) {
            if (at_ >= size_) return false;
            if (zeros_ >= 2 && data_[at_] == 3) {
                zeros_ = 0;
                if (++at_ >= size_) return false;
            }
            byte_ = data_[at_++];
            zeros_ = byte_ == 0 ? zeros_ + 1 : 0;
            left_ = 8;
        }
        out = byte_ >> --left_ & 1u;
        return true;
    }
    bool bits(int n, std::uint64_t& out) {
        out = 0;
        for (unsigned b = 0; n-- > 0;) {
            if (!bit(b)) return false;
            out = out << 1 | b;
        }
        return true;
    }
    bool skip(int n) {
        std::uint64_t ignored;
        while (n > 32) {
            if (!bits(32, ignored)) return false;
            n -= 32;
        }
        return bits(n, ignored);
    }
    // Exp-Golomb, unsigned; false past 32 leading zeros.
    bool ue(std::uint64_t& out) {
        int zeros = 0;
        for (unsigned b = 0;;) {
            if (!bit(b)) return false;
            if (b) break;
            if (++zeros > 32) return false;
        }
        std::uint64_t rest = 0;
        if (!bits(zeros, rest)) return false;
        out = (std::uint64_t{1} << zeros) - 1 + rest;
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
    unsigned byte_ = 0;
    int left_ = 0, zeros_ = 0;
};

}  // namespace

bool HevcPictureSize(const std::uint8_t* nal, std::size_t size, std::uint64_t& width, std::uint64_t& height) {
    if (size < 2 || (nal[0] >> 1 & 0x3F) != 33) return false;  // 33: sequence parameter set
    Bits b(nal + 2, size - 2);
    std::uint64_t subLayers = 0, v = 0;
    // Video parameter set id (4), sub-layers less one (3), temporal id nesting (1).
    if (!b.skip(4) || !b.bits(3, subLayers) || !b.skip(1)) return false;
    // Profile, tier and level: the general part, then each sub-layer's flags and parts.
    if (!b.skip(88 + 8)) return false;
    bool profile[8] = {}, level[8] = {};
    for (std::uint64_t i = 0; i < subLayers; ++i) {
        unsigned f = 0;
        if (!b.bit(f)) return false;
        profile[i] = f != 0;
        if (!b.bit(f)) return false;
        level[i] = f != 0;
    }
    if (subLayers > 0 && !b.skip(2 * static_cast<int>(8 - subLayers))) return false;
    for (std::uint64_t i = 0; i < subLayers; ++i)
        if ((profile[i] && !b.skip(88)) || (level[i] && !b.skip(8))) return false;
    // Its own id, the chroma format (and the separate colour plane flag of 4:4:4).
    if (!b.ue(v) || !b.ue(v)) return false;
    if (v == 3 && !b.skip(1)) return false;
    return b.ue(width) && b.ue(height);
}

void UseBoundedHeifDecoders() {
    static std::once_flag once;
    std::call_once(once, [] {
        heif_register_decoder_plugin(&kAv1Plugin);
        heif_register_decoder_plugin(&kHevcPlugin);
    });
}

HeifDecodeSession::HeifDecodeSession(std::int64_t framePixels, int pictures, bool tiles)
    : state_(new State), outer_(tState) {
    state_->frameLimit = std::max<std::int64_t>(framePixels, 1);
    state_->pictures = std::max(pictures, 1);
    state_->progress = CurrentProgress();
    state_->tiles = tiles;
    if (tiles) {
        while (!gTileLock.try_lock_for(std::chrono::milliseconds(50))) {
            if (cancelRequested(state_)) {
                delete state_;
                throw Cancelled();
            }
        }
        gTileState.store(state_);
    }
    tState = state_;
}

HeifDecodeSession::~HeifDecodeSession() {
    tState = outer_;
    if (state_->tiles) {
        gTileState.store(nullptr);
        gTileLock.unlock();
    }
    for (de265_decoder_context* c : state_->idleHevc) freeHevc(c);
    for (Dav1dContext* c : state_->idleAv1) closeAv1(c);
    delete state_;
}

bool HeifDecodeSession::cancelled() const { return cancelRequested(state_); }

std::int64_t HeifFrameLimitHere() {
    const std::int64_t limit = PixelLimit();
    const State* s = currentState();
    return s ? std::min(s->frameLimit, limit) : limit;
}

}  // namespace viramo
