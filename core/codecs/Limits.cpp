/*
 * Keeps the process-wide pixel limit that CheckPictureSize tests headers against, and supplies the
 * byte sources readers take. SourceStream reads any HeaderSource forward through one buffer,
 * allocated on first use. MemorySource serves bytes already held in memory. SliceSource maps
 * offsets into a clipped window of another source.
 */
#include "core/codecs/Limits.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "core/gfx/Bitmap32.h"
#include "core/util/Errors.h"

namespace viramo {

namespace {
// Atomic, so the limit can be set while another thread checks a picture.
std::atomic<std::int64_t> gLimit{kMaxBitmapPixels};
}

std::int64_t PixelLimit() { return gLimit.load(); }

void SetPixelLimit(std::int64_t pixels) {
    if (pixels < 1) pixels = 1;
    if (pixels > kMaxBitmapPixels) pixels = kMaxBitmapPixels;
    gLimit.store(pixels);
}

void CheckPictureSize(std::int64_t width, std::int64_t height, std::size_t dataBytes, double maxPixelsPerByte,
                      const char* format) {
    const std::string fmt = format;
    if (width <= 0 || height <= 0)
        throw PictureError("", fmt + " picture has an invalid size " + std::to_string(width) + "x" +
                                   std::to_string(height));
    // The product is taken in doubles, so two large sides cannot overflow a 64-bit multiply.
    const double pixels = static_cast<double>(width) * static_cast<double>(height);
    if (pixels > static_cast<double>(PixelLimit()))
        throw PictureError("", fmt + " picture of " + std::to_string(width) + "x" + std::to_string(height) +
                                   " pixels is larger than the limit of " + std::to_string(PixelLimit()) + " pixels",
                           width, height, PixelLimit());
    // Example: 1000x1000 in a 10-byte file at 16384 pixels a byte allows only 163840 pixels, so
    // this throws.
    if (pixels > static_cast<double>(dataBytes) * maxPixelsPerByte)
        throw PictureError("", fmt + " file is too small for a " + std::to_string(width) + "x" +
                                   std::to_string(height) + " picture");
}

std::uint8_t* SourceStream::buffer() {
    if (!buffer_) buffer_.reset(new std::uint8_t[kBuffer]);
    return buffer_.get();
}

std::size_t SourceStream::next(const std::uint8_t** at) {
    // Refills only when the position lies outside the buffered window, reading from the position
    // itself. Past the source's end buffered_ becomes 0, and the call returns 0 with *at null.
    if (pos_ < bufferAt_ || pos_ >= bufferAt_ + buffered_) {
        bufferAt_ = pos_;
        buffered_ = pos_ < source_.size() ? source_.read(pos_, buffer(), kBuffer) : 0;
    }
    const std::size_t skip = static_cast<std::size_t>(pos_ - bufferAt_);
    *at = buffered_ ? buffer_.get() + skip : nullptr;
    // Hands out the rest of the buffer and moves past it. With the buffer at 0 holding 65536 bytes
    // and the position at 100, this gives 65436 bytes and moves the position to 65536.
    const std::size_t n = buffered_ - skip;
    pos_ += n;
    return n;
}

std::size_t SourceStream::read(std::uint8_t* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        // Large reads go straight to the caller's memory.
        if (n - got >= kBuffer && (pos_ < bufferAt_ || pos_ >= bufferAt_ + buffered_)) {
            // One source read, then stop. The result may be short, and the buffer is left as it
            // was.
            const std::size_t r = pos_ < source_.size() ? source_.read(pos_, out + got, n - got) : 0;
            pos_ += r;
            got += r;
            break;
        }
        const std::uint8_t* at = nullptr;
        const std::uint64_t start = pos_;
        const std::size_t avail = next(&at);
        if (avail == 0) break;
        const std::size_t take = std::min(avail, n - got);
        std::memcpy(out + got, at, take);
        got += take;
        // next moved the position to the buffer's end; it is set back to just past the bytes
        // taken.
        pos_ = start + take;
    }
    return got;
}

std::size_t MemorySource::read(std::uint64_t offset, std::uint8_t* out, std::size_t n) const {
    if (offset >= size_ || n == 0) return 0;
    const std::size_t len = std::min<std::uint64_t>(n, size_ - offset);
    std::memcpy(out, data_ + offset, len);
    return len;
}

// offset_ is declared first, so size_ is clipped against the already clipped offset and
// whole.size() - offset_ cannot wrap. An offset past the end gives an empty slice.
SliceSource::SliceSource(const HeaderSource& whole, std::uint64_t offset, std::uint64_t size)
    : whole_(whole), offset_(std::min(offset, whole.size())), size_(std::min(size, whole.size() - offset_)) {}

std::size_t SliceSource::read(std::uint64_t offset, std::uint8_t* out, std::size_t n) const {
    if (offset >= size_ || n == 0) return 0;
    return whole_.read(offset_ + offset, out, std::min<std::uint64_t>(n, size_ - offset));
}

}  // namespace viramo
