#include "core/codecs/Jpeg.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "core/codecs/Exif.h"
#include "core/codecs/Limits.h"
#include "core/util/Errors.h"
#include "core/util/LargeAlloc.h"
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

// The decompressor reads the stream through src.
void readThrough(jpeg_decompress_struct& cinfo, StreamSource& src, SourceStream& stream) {
    src.mgr.init_source = srcInit;
    src.mgr.fill_input_buffer = srcFill;
    src.mgr.skip_input_data = srcSkip;
    src.mgr.resync_to_restart = jpeg_resync_to_restart;
    src.mgr.term_source = srcTerm;
    src.mgr.next_input_byte = nullptr;
    src.mgr.bytes_in_buffer = 0;
    src.stream = &stream;
    cinfo.src = &src.mgr;
}

// Destroys the decompressor on every way out, a jump back from an error
// included: declared before the jump's target, it is found intact.
struct DecompressGuard {
    jpeg_decompress_struct* c;
    volatile bool live = false;
    ~DecompressGuard() {
        if (live) jpeg_destroy_decompress(c);
    }
};

// Of the application markers only two blocks are kept: the first EXIF block
// (it holds the orientation) and the chunks of the colour profile. Every
// other marker is skipped unread, so a file of thousands of them costs no
// memory; the profile's chunks are bounded by what the format can carry.
constexpr std::size_t kLargestProfile = 16u << 20;

struct KeptMarkers {
    Bytes exif;
    bool wantProfile = false;
    int profileChunks = 0;       // the count the first chunk gives; 0 before it
    std::vector<Bytes> profile;  // chunk i + 1 at i
    std::size_t profileBytes = 0;
};

unsigned nextByte(j_decompress_ptr cinfo) {
    jpeg_source_mgr* src = cinfo->src;
    if (src->bytes_in_buffer == 0) (*src->fill_input_buffer)(cinfo);  // fails by a jump at the end
    --src->bytes_in_buffer;
    return *src->next_input_byte++;
}

void readBytes(j_decompress_ptr cinfo, std::uint8_t* out, std::size_t n) {
    jpeg_source_mgr* src = cinfo->src;
    while (n > 0) {
        if (src->bytes_in_buffer == 0) (*src->fill_input_buffer)(cinfo);
        const std::size_t take = std::min(n, src->bytes_in_buffer);
        std::memcpy(out, src->next_input_byte, take);
        src->next_input_byte += take;
        src->bytes_in_buffer -= take;
        out += take;
        n -= take;
    }
}

// The segment's length after its two length bytes.
std::size_t segmentLength(j_decompress_ptr cinfo) {
    const unsigned high = nextByte(cinfo);
    const unsigned length = high << 8 | nextByte(cinfo);
    if (length < 2) fail(cinfo, "a marker segment is shorter than its own length");
    return length - 2;
}

boolean keepExif(j_decompress_ptr cinfo) {
    auto* kept = static_cast<KeptMarkers*>(cinfo->client_data);
    std::size_t left = segmentLength(cinfo);
    static const std::uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (kept->exif.empty() && left >= sizeof kExif) {
        std::uint8_t head[sizeof kExif];
        readBytes(cinfo, head, sizeof head);
        left -= sizeof head;
        if (std::memcmp(head, kExif, sizeof kExif) == 0) {
            kept->exif.assign(head, head + sizeof head);
            kept->exif.resize(sizeof head + left);
            readBytes(cinfo, kept->exif.data() + sizeof head, left);
            return TRUE;
        }
    }
    if (left) (*cinfo->src->skip_input_data)(cinfo, static_cast<long>(left));
    return TRUE;
}

boolean keepProfileChunk(j_decompress_ptr cinfo) {
    auto* kept = static_cast<KeptMarkers*>(cinfo->client_data);
    std::size_t left = segmentLength(cinfo);
    // "ICC_PROFILE", a zero, the chunk's number from 1, the number of chunks.
    static const std::uint8_t kTag[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    if (kept->wantProfile && left >= sizeof kTag + 2) {
        std::uint8_t head[sizeof kTag + 2];
        readBytes(cinfo, head, sizeof head);
        left -= sizeof head;
        const int number = head[12], count = head[13];
        if (kept->profileChunks == 0 && count > 0) {
            kept->profileChunks = count;
            kept->profile.resize(static_cast<std::size_t>(count));
        }
        // A chunk of another count, a number outside it, or one seen before
        // belongs to no profile this file can hold.
        if (std::memcmp(head, kTag, sizeof kTag) == 0 && count == kept->profileChunks && number >= 1 &&
            number <= count && static_cast<std::size_t>(number) <= kept->profile.size() &&
            kept->profile[static_cast<std::size_t>(number - 1)].empty() && left > 0 &&
            kept->profileBytes + left <= kLargestProfile) {
            Bytes& chunk = kept->profile[static_cast<std::size_t>(number - 1)];
            chunk.resize(left);
            readBytes(cinfo, chunk.data(), left);
            kept->profileBytes += left;
            return TRUE;
        }
    }
    if (left) (*cinfo->src->skip_input_data)(cinfo, static_cast<long>(left));
    return TRUE;
}

// The profile when every one of its chunks came; empty otherwise.
ColourProfile joinedProfile(const KeptMarkers& kept) {
    ColourProfile joined;
    for (const Bytes& chunk : kept.profile) {
        if (chunk.empty()) return {};
        joined.insert(joined.end(), chunk.begin(), chunk.end());
    }
    return joined;
}

void countScans(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->is_decompressor && d->input_scan_number > kMostScans)
        fail(d, "the picture has more scans than any real one (over 500)");
}

// ---------------------------------------------------------------------------
// A large baseline picture with restart markers is decoded in parts, one per
// core: at a restart the coder starts afresh, so the data from a marker on is
// a picture of its own once it is given the file's tables and a frame header
// of its height. The parts meet in the middle of a row of MCUs, where no
// upsampled colour reaches across, and each part decodes the row of MCUs on
// the other side of its seam too, so the pixels are exactly one pass's.

std::atomic<int> partsWanted{0};
// Below this, starting threads costs about what they save.
constexpr std::uint64_t kPartsFromPixels = 2u << 20;

struct ScanLayout {
    Bytes header;                         // SOI, the tables, the frame and scan headers
    std::size_t heightAt = 0;             // the frame header's height within header
    std::uint64_t dataStart = 0;          // the coded data, in the file
    std::vector<std::uint64_t> restarts;  // just after each restart marker, in the file
    int mcusPerRow = 0, mcuRows = 0, mcuHeight = 0, interval = 0;
};

unsigned be16(const std::uint8_t* p) { return static_cast<unsigned>(p[0]) << 8 | p[1]; }

// The tables and headers a part needs, and where every restart marker lies.
// False for anything but one interleaved baseline scan of 8-bit samples with
// a restart interval, whose markers come in order and in the number its
// size calls for: such files are decoded in one pass, as before.
bool findScanLayout(const HeaderSource& file, ScanLayout& layout) {
    std::uint8_t m[4];
    if (file.read(0, m, 2) < 2 || m[0] != 0xFF || m[1] != 0xD8) return false;
    layout.header = {0xFF, 0xD8};
    std::uint64_t p = 2;
    int components = 0, hMax = 1, vMax = 1;
    unsigned width = 0, height = 0;
    // Real files have a few dozen segments before their scan; a file of
    // thousands is read in one pass rather than walked here a read at a time.
    for (int segments = 0;; ++segments) {
        if (segments > 1000 || file.read(p, m, 4) < 4 || m[0] != 0xFF) return false;
        if (m[1] == 0xFF) {  // fill byte
            ++p;
            continue;
        }
        const int marker = m[1];
        const unsigned length = be16(m + 2);
        if (length < 2 || layout.header.size() > (1u << 20)) return false;
        const bool keep = marker == 0xDB || marker == 0xC4 || marker == 0xDD || marker == 0xC0 || marker == 0xC1 ||
                          marker == 0xDA || marker == 0xE0 || marker == 0xEE;  // JFIF and Adobe tell the colours
        const bool skip = (marker >= 0xE1 && marker <= 0xEF) || marker == 0xFE;
        if (!keep && !skip) return false;  // progressive, arithmetic, lossless, or a marker out of place
        if (keep) {
            const std::size_t at = layout.header.size();
            layout.header.resize(at + 2 + length);
            if (file.read(p, layout.header.data() + at, 2 + length) < 2 + length) return false;
            const std::uint8_t* s = layout.header.data() + at + 4;
            if (marker == 0xC0 || marker == 0xC1) {
                if (components || length < 8 || s[0] != 8) return false;
                layout.heightAt = at + 5;
                height = be16(s + 1);
                width = be16(s + 3);
                components = s[5];
                if (components < 1 || length != 8u + 3u * static_cast<unsigned>(components)) return false;
                for (int c = 0; c < components; ++c) {
                    hMax = std::max(hMax, s[6 + 3 * c + 1] >> 4);
                    vMax = std::max(vMax, s[6 + 3 * c + 1] & 15);
                }
            } else if (marker == 0xDD) {
                if (length != 4) return false;
                layout.interval = static_cast<int>(be16(s));
            } else if (marker == 0xDA) {
                // Every component in this one scan, all coefficients at once.
                if (!components || length < 3 || s[0] != components || length != 6u + 2u * s[0]) return false;
                const std::uint8_t* tail = s + 1 + 2 * components;
                if (tail[0] != 0 || tail[1] != 63 || tail[2] != 0) return false;
                layout.dataStart = p + 2 + length;
                break;
            }
        }
        p += 2 + length;
    }
    if (!width || !height || layout.interval <= 0 || components == 2 || components > 3) return false;
    const int mcuWidth = components == 1 ? 8 : 8 * hMax;
    layout.mcuHeight = components == 1 ? 8 : 8 * vMax;
    layout.mcusPerRow =
        static_cast<int>((width + static_cast<unsigned>(mcuWidth) - 1) / static_cast<unsigned>(mcuWidth));
    layout.mcuRows = static_cast<int>((height + static_cast<unsigned>(layout.mcuHeight) - 1) /
                                      static_cast<unsigned>(layout.mcuHeight));
    const std::uint64_t mcus =
        std::uint64_t{static_cast<unsigned>(layout.mcusPerRow)} * static_cast<unsigned>(layout.mcuRows);
    const std::uint64_t expected =
        (mcus + static_cast<unsigned>(layout.interval) - 1) / static_cast<unsigned>(layout.interval) - 1;

    // In coded data a 0xFF is followed by a stuffed 0, a fill 0xFF or a
    // marker; the scan ends at its first marker that is not a restart.
    constexpr std::size_t kChunk = 1u << 20;
    std::vector<std::uint8_t> chunk(kChunk);
    layout.restarts.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(expected, 1u << 16)));
    for (std::uint64_t at = layout.dataStart;;) {
        const std::size_t got = file.read(at, chunk.data(), kChunk);
        if (got < 2) return false;  // the file ends inside the scan
        const std::uint8_t* const begin = chunk.data();
        const std::uint8_t* const last = begin + got - 1;  // a 0xFF here is looked at again with what follows
        for (const std::uint8_t* q = begin; q < last && (q = static_cast<const std::uint8_t*>(std::memchr(
                                                             q, 0xFF, static_cast<std::size_t>(last - q)))) != nullptr;
             ++q) {
            const std::uint8_t next = q[1];
            if (next == 0 || next == 0xFF) continue;
            if (next >= 0xD0 && next <= 0xD7) {
                if (next - 0xD0 != static_cast<int>(layout.restarts.size() % 8) || layout.restarts.size() >= expected)
                    return false;
                layout.restarts.push_back(at + static_cast<std::uint64_t>(q - begin) + 2);
                ++q;
                continue;
            }
            return next == 0xD9 && layout.restarts.size() == expected;
        }
        at += got - 1;
    }
}

// A part of the file: the tables and a frame header of the part's height,
// then the coded data from one restart marker to the end, its markers
// renumbered to count from the part's start as the decoder expects.
class PartSource : public HeaderSource {
public:
    PartSource(const HeaderSource& file, const ScanLayout& layout, int firstInterval, unsigned height)
        : file_(file), layout_(layout), header_(layout.header) {
        header_[layout.heightAt] = static_cast<std::uint8_t>(height >> 8);
        header_[layout.heightAt + 1] = static_cast<std::uint8_t>(height & 0xFF);
        from_ = firstInterval == 0 ? layout.dataStart : layout.restarts[static_cast<std::size_t>(firstInterval - 1)];
        marker_ = static_cast<std::size_t>(firstInterval);  // the first restart marker inside the part
    }
    std::uint64_t size() const override { return header_.size() + (file_.size() - from_); }
    std::size_t read(std::uint64_t offset, std::uint8_t* out, std::size_t n) const override {
        std::size_t got = 0;
        if (offset < header_.size()) {
            got = std::min<std::size_t>(n, header_.size() - offset);
            std::memcpy(out, header_.data() + offset, got);
        }
        if (got == n) return got;
        const std::uint64_t at = from_ + (offset + got - header_.size());
        const std::size_t more = file_.read(at, out + got, n - got);
        // The numbers of the markers in what was read: each restart's number
        // byte sits just before the position recorded for it.
        const auto& r = layout_.restarts;
        auto it = std::upper_bound(r.begin() + static_cast<std::ptrdiff_t>(marker_), r.end(), at);
        for (; it != r.end() && *it - 1 < at + more; ++it) {
            const std::size_t index = static_cast<std::size_t>(it - r.begin());
            out[got + (*it - 1 - at)] = static_cast<std::uint8_t>(0xD0 + (index - marker_) % 8);
        }
        return got + more;
    }

private:
    const HeaderSource& file_;
    const ScanLayout& layout_;
    Bytes header_;
    std::uint64_t from_ = 0;
    std::size_t marker_ = 0;
};

// How the whole picture is being decoded; every part decodes the same way.
struct DecodeSettings {
    J_COLOR_SPACE colours;
    unsigned scaleNum, scaleDenom;
    J_DCT_METHOD dct;
    boolean fancyUpsampling;
};

struct PartErrors {
    ErrorState state;  // first, so the library's error pointer is both
    bool warned = false;
};
void onPartMessage(j_common_ptr cinfo, int level) {
    if (level < 0) reinterpret_cast<PartErrors*>(cinfo->err)->warned = true;
}

// MCU rows [firstRow, endRow) of the picture decoded as a picture of their
// own; of its rows, those at [writeFrom, writeTo) of the whole go to out.
// False when anything in them is damaged, even only enough for a warning:
// the whole file is then read again in one pass, and what that makes of the
// damage is what the user gets, the same whatever the machine.
bool decodePart(const HeaderSource& file, const ScanLayout& layout, const DecodeSettings& how, unsigned imageHeight,
                int firstRow, int endRow, int writeFrom, int writeTo, Bitmap32& out, std::atomic<long long>& rowsDone,
                bool report) {
    const unsigned top = static_cast<unsigned>(firstRow * layout.mcuHeight);
    const unsigned height = std::min(imageHeight, static_cast<unsigned>(endRow * layout.mcuHeight)) - top;
    const PartSource part(file, layout, firstRow * layout.mcusPerRow / layout.interval, height);
    SourceStream stream(part);
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(out.width()) * 4);
    jpeg_decompress_struct cinfo;
    PartErrors err;
    StreamSource src;
    cinfo.err = jpeg_std_error(&err.state.mgr);
    err.state.mgr.error_exit = onError;
    err.state.mgr.emit_message = onPartMessage;
    DecompressGuard guard{&cinfo};
    if (setjmp(err.state.jump)) return false;
    jpeg_create_decompress(&cinfo);
    guard.live = true;
    readThrough(cinfo, src, stream);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = how.colours;
    cinfo.scale_num = how.scaleNum;
    cinfo.scale_denom = how.scaleDenom;
    cinfo.dct_method = how.dct;
    cinfo.do_fancy_upsampling = how.fancyUpsampling;
    jpeg_start_decompress(&cinfo);
    const int outTop = static_cast<int>(top * how.scaleNum / how.scaleDenom);
    if (static_cast<int>(cinfo.output_width) != out.width() || cinfo.output_components != 4 ||
        outTop + static_cast<int>(cinfo.output_height) < writeTo || err.warned)
        return false;
    const long long total = out.height();
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = outTop + static_cast<int>(cinfo.output_scanline);
        if (y >= writeTo) break;
        JSAMPROW p = y >= writeFrom ? reinterpret_cast<JSAMPROW>(out.scanLine(y)) : scratch.data();
        jpeg_read_scanlines(&cinfo, &p, 1);
        if (y >= writeFrom && (rowsDone.fetch_add(1, std::memory_order_relaxed) & 63) == 63 && report)
            ReportProgress(static_cast<double>(rowsDone.load(std::memory_order_relaxed)) / static_cast<double>(total));
    }
    return !err.warned;
}

// The picture decoded in parts side by side into out, already of the output
// size; false where the file cannot be split or a part was damaged.
bool decodeInParts(const HeaderSource& file, const DecodeSettings& how, unsigned imageHeight, Bitmap32& out,
                   bool report) {
    const int wanted = partsWanted.load() > 0
                           ? partsWanted.load()
                           : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    if (wanted < 2) return false;
    ScanLayout layout;
    if (!findScanLayout(file, layout)) return false;
    // A row of MCUs whose first MCU begins an interval can start a part.
    const int step = layout.interval / std::gcd(layout.interval, layout.mcusPerRow);
    std::vector<int> starts{0};
    for (int i = 1; i < wanted; ++i) {
        const long long target = static_cast<long long>(layout.mcuRows) * i / wanted;
        const int row = static_cast<int>((target + step / 2) / step * step);
        if (row > starts.back() && row < layout.mcuRows) starts.push_back(row);
    }
    if (starts.size() < 2) return false;
    starts.push_back(layout.mcuRows);
    // Where one part's rows give way to the next's: the middle of the first
    // row of MCUs the later part decodes.
    auto seam = [&](std::size_t i) {
        if (i == 0) return 0;
        if (i + 1 == starts.size()) return out.height();
        const unsigned row = static_cast<unsigned>(starts[i] * layout.mcuHeight + layout.mcuHeight / 2);
        return static_cast<int>(row * how.scaleNum / how.scaleDenom);
    };
    const std::size_t parts = starts.size() - 1;
    std::vector<char> ok(parts, 0);
    std::atomic<long long> rowsDone{0};
    const ProgressContext progress = CurrentProgress();
    auto decode = [&](std::size_t i) {
        AdoptProgress(progress);
        try {
            const int end = std::min(starts[i + 1] + 1, layout.mcuRows);
            ok[i] =
                decodePart(file, layout, how, imageHeight, starts[i], end, seam(i), seam(i + 1), out, rowsDone, report);
        } catch (...) {
            ok[i] = 0;  // read again in one pass, which reports what went wrong
        }
    };
    std::vector<std::thread> helpers;
    std::size_t started = 1;
    try {
        for (; started < parts; ++started) helpers.emplace_back(decode, started);
    } catch (const std::system_error&) {
        // No thread to be had: the parts left are decoded here.
    }
    decode(0);
    for (std::size_t i = started; i < parts; ++i) decode(i);
    for (std::thread& t : helpers) t.join();
    return std::all_of(ok.begin(), ok.end(), [](char k) { return k != 0; });
}

// Work for the other core while a picture is decoded in one pass: it has
// the system ready the memory the rows go to (otherwise the decoder stops
// to have every page cleared), then turns upright the rows the decoder has
// finished while it decodes the next, so a photograph stored sideways costs
// little more than one stored upright.
class DecodeHelper {
public:
    ~DecodeHelper() { stop(); }
    // orientation 1: the memory only; upright then is not used.
    void start(Bitmap32& stored, int orientation, Bitmap32& upright) {
        try {
            thread_ = std::thread([this, &stored, orientation, &upright] {
                prefault(stored);
                if (orientation != 1) turn(stored, orientation, upright);
            });
        } catch (const std::system_error&) {
            // No thread to be had: the decoder does it all, as on one core.
        }
    }
    bool running() const { return thread_.joinable(); }
    void rowsDecoded(int rows) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ready_ = rows;
        }
        wake_.notify_one();
    }
    // Waits for the last rows to be turned.
    void finish(int rows) {
        rowsDecoded(rows);
        if (thread_.joinable()) thread_.join();
    }
    // Leaves the rest unturned (the decode failed).
    void stop() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

private:
    void prefault(Bitmap32& stored) {
        constexpr std::size_t kChunk = 8u << 20;
        auto* p = reinterpret_cast<std::uint8_t*>(stored.scanLine(0));
        const std::size_t bytes = stored.pixelCount() * 4;
        for (std::size_t at = 0; at < bytes; at += kChunk) {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (stopped_) return;
            }
            if (!PrefaultForWriting(p + at, std::min(kChunk, bytes - at))) return;
        }
    }
    void turn(const Bitmap32& stored, int orientation, Bitmap32& upright) {
        constexpr int kBand = 64;
        const int h = stored.height();
        for (int done = 0; done < h;) {
            int ready;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stopped_ || ready_ >= std::min(h, done + kBand); });
                if (stopped_) return;
                ready = ready_;
            }
            ApplyOrientationRows(stored, orientation, done, ready, upright);
            done = ready;
        }
    }
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    int ready_ = 0;
    bool stopped_ = false;
};

// The whole picture, or with reducedTo > 0 a copy decoded at 1/2, 1/4 or 1/8
// of its size (the smallest whose longer side still reaches reducedTo).
Bitmap32 decodeJpeg(const HeaderSource& file, ColourProfile* profile, int reducedTo, ReducedJpeg* reduced = nullptr,
                    std::uint64_t fromPixels = 0) {
    SourceStream stream(file);
    Bitmap32 out;
    std::vector<JSAMPLE> cmykRow;
    std::unique_ptr<CmykToSrgb> throughProfile;  // a CMYK picture's own profile
    volatile int orientation = 1;
    KeptMarkers kept;
    jpeg_decompress_struct cinfo;
    ErrorState err;
    StreamSource src;
    jpeg_progress_mgr progress;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onError;
    err.mgr.emit_message = onMessage;
    err.message[0] = 0;
    DecompressGuard guard{&cinfo};
    Bitmap32 upright;
    DecodeHelper helper;
    if (setjmp(err.jump)) {
        helper.stop();
        throw PictureError("", std::string("JPEG: ") + err.message);
    }
    jpeg_create_decompress(&cinfo);
    guard.live = true;
    readThrough(cinfo, src, stream);
    progress.progress_monitor = countScans;
    cinfo.progress = &progress;
    kept.wantProfile = profile != nullptr;
    cinfo.client_data = &kept;
    jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 1, keepExif);
    jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 2, keepProfileChunk);
    jpeg_read_header(&cinfo, TRUE);
    orientation = ExifOrientation(kept.exif.data(), kept.exif.size());
    CheckPictureSize(cinfo.image_width, cinfo.image_height, static_cast<std::size_t>(file.size()), kPixelsPerByte,
                     "JPEG");
    if (reduced) {
        const bool turned = orientation >= 5;  // a quarter turn, with or without a mirror
        reduced->width = static_cast<int>(turned ? cinfo.image_height : cinfo.image_width);
        reduced->height = static_cast<int>(turned ? cinfo.image_width : cinfo.image_height);
        if (std::uint64_t{cinfo.image_width} * cinfo.image_height < fromPixels) return out;
    }
    // The library's own memory, most of it the coefficients of a progressive
    // picture (up to 6 bytes a pixel), held to what the picture needs.
    cinfo.mem->max_memory_to_use =
        (64L << 20) + 8L * static_cast<long>(cinfo.image_width) * static_cast<long>(cinfo.image_height);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (profile) {
        *profile = joinedProfile(kept);
        // Chunks after the header (between scans, before the end) are not
        // part of the profile the picture was read with.
        kept.profile.clear();
        kept.wantProfile = false;
        const StoredColours stored = cmyk                                      ? StoredColours::Cmyk
                                     : cinfo.jpeg_color_space == JCS_GRAYSCALE ? StoredColours::Grey
                                                                               : StoredColours::Rgb;
        if (!ProfileFits(*profile, stored)) profile->clear();
    }
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    if (reducedTo > 0) {
        // Only the low frequencies of each block are transformed, the fastest way.
        const JDIMENSION longer = std::max(cinfo.image_width, cinfo.image_height);
        cinfo.scale_num = 1;
        cinfo.scale_denom = 1;
        while (cinfo.scale_denom < 8 && longer / (cinfo.scale_denom * 2) >= static_cast<JDIMENSION>(reducedTo))
            cinfo.scale_denom *= 2;
        cinfo.dct_method = JDCT_IFAST;
        cinfo.do_fancy_upsampling = FALSE;
    }
    // Large pictures go on every core where their restart markers allow.
    if (!cmyk && !cinfo.progressive_mode && cinfo.restart_interval > 0 &&
        std::uint64_t{cinfo.image_width} * cinfo.image_height >= kPartsFromPixels) {
        jpeg_calc_output_dimensions(&cinfo);
        out.setSizeUninitialised(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
        const DecodeSettings how{cinfo.out_color_space, cinfo.scale_num, cinfo.scale_denom, cinfo.dct_method,
                                 cinfo.do_fancy_upsampling};
        if (decodeInParts(file, how, cinfo.image_height, out, reducedTo == 0)) {
            if (orientation != 1) return ApplyOrientation(out, orientation);
            return out;
        }
    }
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
    if (std::uint64_t{cinfo.output_width} * cinfo.output_height >= kPartsFromPixels &&
        std::thread::hardware_concurrency() > 1) {
        const bool swap = OrientationSwapsSides(orientation);
        if (orientation != 1)
            upright.setSizeUninitialised(swap ? out.height() : out.width(), swap ? out.width() : out.height());
        helper.start(out, orientation, upright);
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        if ((cinfo.output_scanline & 63) == 0) {
            if (reducedTo == 0) ReportProgress(double(cinfo.output_scanline) / cinfo.output_height);
            if (helper.running()) helper.rowsDecoded(static_cast<int>(cinfo.output_scanline));
        }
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
    if (helper.running() && orientation != 1) {
        helper.finish(out.height());
        upright.copyAttributesFrom(out);
        if (cmyk) upright.setAllAlpha(255);
        return upright;
    }
    helper.finish(out.height());
    if (cmyk) out.setAllAlpha(255);
    if (orientation != 1) return ApplyOrientation(out, orientation);
    return out;
}

}  // namespace

Bitmap32 DecodeJpeg(const HeaderSource& file, ColourProfile* profile) { return decodeJpeg(file, profile, 0); }

ReducedJpeg DecodeJpegReduced(const HeaderSource& file, int longerSide, std::uint64_t fromPixels) {
    ReducedJpeg r;
    r.picture = decodeJpeg(file, nullptr, std::max(1, longerSide), &r, fromPixels);
    return r;
}

void SetJpegDecodeParts(int parts) { partsWanted = std::max(0, parts); }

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

namespace {

// The file written straight into the Bytes it is returned in, through a small
// buffer the library fills: no second copy of the whole file, and the pages
// of the result are touched once.
struct BytesDestination {
    jpeg_destination_mgr mgr;
    Bytes* out;
    unsigned char buffer[256 * 1024];
};

void initDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<BytesDestination*>(cinfo->dest);
    d->mgr.next_output_byte = d->buffer;
    d->mgr.free_in_buffer = sizeof d->buffer;
}

boolean emptyDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<BytesDestination*>(cinfo->dest);
    d->out->insert(d->out->end(), d->buffer, d->buffer + sizeof d->buffer);
    d->mgr.next_output_byte = d->buffer;
    d->mgr.free_in_buffer = sizeof d->buffer;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<BytesDestination*>(cinfo->dest);
    d->out->insert(d->out->end(), d->buffer, d->buffer + (sizeof d->buffer - d->mgr.free_in_buffer));
}

// Rows [first, first + rows) of the picture as a JPEG file of their own,
// with a restart marker every restartRows MCU rows (0: none). Only the
// first band carries the colour profile: the others' headers are dropped.
Bytes encodeBand(const Bitmap32& bmp, int first, int rows, int quality, int restartRows, bool profile,
                 bool reportProgress) {
    jpeg_compress_struct cinfo;
    ErrorState err;
    Bytes result;
    auto dest = std::make_unique<BytesDestination>();
    dest->out = &result;
    dest->mgr.init_destination = initDestination;
    dest->mgr.empty_output_buffer = emptyDestination;
    dest->mgr.term_destination = termDestination;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onError;
    err.mgr.emit_message = onMessage;
    err.message[0] = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        throw PictureError("", std::string("JPEG: ") + err.message, PictureProblem::CannotEncode);
    }
    jpeg_create_compress(&cinfo);
    // Room for a file as large as the picture is likely ever to make, so the
    // result is never moved while it grows; pages the file does not reach are
    // never touched.
    result.reserve(static_cast<std::size_t>(bmp.width()) * static_cast<std::size_t>(rows) * 3 / 2 + 65536);
    cinfo.dest = &dest->mgr;
    cinfo.image_width = static_cast<JDIMENSION>(bmp.width());
    cinfo.image_height = static_cast<JDIMENSION>(rows);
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
    cinfo.restart_in_rows = restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    // The samples are sRGB, and the file says so.
    const ColourProfile& srgb = SrgbProfile();
    if (profile && !srgb.empty()) jpeg_write_icc_profile(&cinfo, srgb.data(), static_cast<unsigned>(srgb.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        if ((cinfo.next_scanline & 63) == 0) {
            if (reportProgress) ReportProgress(double(cinfo.next_scanline) / cinfo.image_height);
            CheckCancelled();
        }
        const int y = first + static_cast<int>(cinfo.next_scanline);
        JSAMPROW p = reinterpret_cast<JSAMPROW>(const_cast<Color32*>(bmp.scanLine(y)));
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return result;
}

// Where the entropy-coded data of a file written by encodeBand begins: just
// after its start-of-scan segment. Also finds the frame header's height field.
std::size_t scanDataStart(const Bytes& file, std::size_t* heightField) {
    std::size_t p = 2;  // after SOI
    while (p + 4 <= file.size() && file[p] == 0xFF) {
        const std::uint8_t marker = file[p + 1];
        const std::size_t length = static_cast<std::size_t>(file[p + 2]) << 8 | file[p + 3];
        if (marker == 0xC0 && heightField) *heightField = p + 5;
        p += 2 + length;
        if (marker == 0xDA) return p;
    }
    throw PictureError("", "JPEG: the written band has no scan", PictureProblem::CannotEncode);
}

}  // namespace

Bytes EncodeJpeg(const Bitmap32& bmp, int quality, int bands) {
    if (bmp.empty()) throw PictureError("", "JPEG: cannot write an empty picture", PictureProblem::CannotEncode);
    // Bands are written side by side on the machine's cores, each one a
    // whole number of restart intervals: at a restart the coder starts afresh,
    // so the bands' coded data join into one file with a restart marker
    // between them, and decode to exactly the pixels one pass would give.
    const int mcuWidth = quality >= kFullChromaQuality ? 8 : 16, mcuHeight = mcuWidth;
    const int mcusPerRow = (bmp.width() + mcuWidth - 1) / mcuWidth;
    const int restartRows = std::min(64, 65535 / mcusPerRow);  // an interval counts at most 65535 MCUs
    if (bands <= 0) {
        const long long pixels = static_cast<long long>(bmp.width()) * bmp.height();
        bands = pixels >= (2 << 20) ? static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)) : 1;
    }
    const int intervalRows = std::max(1, restartRows) * mcuHeight;
    const int intervals = (bmp.height() + intervalRows - 1) / intervalRows;
    bands = std::min(bands, intervals);
    if (bands <= 1 || restartRows < 1) return encodeBand(bmp, 0, bmp.height(), quality, 0, true, true);

    std::vector<Bytes> parts(static_cast<size_t>(bands));
    std::vector<int> firstInterval(static_cast<size_t>(bands));
    std::vector<std::exception_ptr> errors(static_cast<size_t>(bands));
    const ProgressContext progress = CurrentProgress();
    auto write = [&](int b) {
        AdoptProgress(progress);
        const int i0 = intervals * b / bands, i1 = intervals * (b + 1) / bands;
        firstInterval[static_cast<size_t>(b)] = i0;
        const int y0 = i0 * intervalRows, y1 = std::min(bmp.height(), i1 * intervalRows);
        try {
            parts[static_cast<size_t>(b)] = encodeBand(bmp, y0, y1 - y0, quality, restartRows, b == 0, b == 0);
        } catch (...) {
            errors[static_cast<size_t>(b)] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (int b = 1; b < bands; ++b) helpers.emplace_back(write, b);
    write(0);
    for (std::thread& t : helpers) t.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);

    // The first band's headers, its height made the picture's, then each
    // band's coded data, a restart marker before every band after the first,
    // the markers inside a band renumbered to count on from the bands before.
    std::size_t heightField = 0;
    Bytes& out = parts[0];
    scanDataStart(out, &heightField);
    if (heightField == 0)
        throw PictureError("", "JPEG: the written band has no frame header", PictureProblem::CannotEncode);
    out[heightField] = static_cast<std::uint8_t>(bmp.height() >> 8);
    out[heightField + 1] = static_cast<std::uint8_t>(bmp.height() & 0xFF);
    out.resize(out.size() - 2);  // its end-of-image marker
    std::size_t total = out.size() + 2;
    for (int b = 1; b < bands; ++b) total += parts[static_cast<size_t>(b)].size();
    out.reserve(total);
    for (int b = 1; b < bands; ++b) {
        Bytes& part = parts[static_cast<size_t>(b)];
        const int shift = firstInterval[static_cast<size_t>(b)];
        out.push_back(0xFF);
        out.push_back(static_cast<std::uint8_t>(0xD0 + (shift - 1) % 8));
        const std::size_t from = scanDataStart(part, nullptr), to = part.size() - 2;
        const std::size_t at = out.size();
        out.insert(out.end(), part.begin() + static_cast<std::ptrdiff_t>(from),
                   part.begin() + static_cast<std::ptrdiff_t>(to));
        Bytes().swap(part);
        // In coded data a 0xFF is followed by a stuffed 0 or by a marker.
        std::uint8_t* p = out.data() + at;
        std::uint8_t* const last = out.data() + out.size() - 1;
        while ((p = static_cast<std::uint8_t*>(std::memchr(p, 0xFF, static_cast<size_t>(last - p)))) != nullptr) {
            if (p[1] >= 0xD0 && p[1] <= 0xD7) p[1] = static_cast<std::uint8_t>(0xD0 + (p[1] - 0xD0 + shift) % 8);
            ++p;
        }
    }
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

}  // namespace viramo
