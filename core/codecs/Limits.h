#pragma once
// Bounds every reader applies before it allocates pixels.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/util/FileIO.h"

namespace viramo {

// Largest picture, in pixels, that readers accept (default 2^28, about 1 GiB at
// 4 bytes a pixel). Tests and tools may lower it.
std::int64_t PixelLimit();
void SetPixelLimit(std::int64_t pixels);

// Throws PictureError when width or height is not positive, when width x height
// exceeds the pixel limit, or when the file is too small to hold that many
// pixels even at the format's best compression (maxPixelsPerByte).
void CheckPictureSize(std::int64_t width, std::int64_t height, std::size_t dataBytes, double maxPixelsPerByte,
                      const char* format);

// A picture file's bytes by offset, so that its header can be checked before
// the file is read whole.
class HeaderSource {
public:
    virtual ~HeaderSource() = default;
    virtual std::uint64_t size() const = 0;
    // Copies up to n bytes from offset into out; returns how many (fewer where
    // the file ends). Throws FileError when the file cannot be read.
    virtual std::size_t read(std::uint64_t offset, std::uint8_t* out, std::size_t n) const = 0;
};

// Reads a source from front to back through a buffer of its own, so that
// decoders asking for a few bytes at a time cost no system call each, and
// memory stays at the buffer's size whatever the file's. Skipping ahead
// reads nothing.
class SourceStream {
public:
    explicit SourceStream(const HeaderSource& source) : source_(source) {}
    std::uint64_t size() const { return source_.size(); }
    std::uint64_t position() const { return pos_; }
    void seek(std::uint64_t pos) { pos_ = pos; }
    void skip(std::uint64_t n) { pos_ = n > ~std::uint64_t{0} - pos_ ? ~std::uint64_t{0} : pos_ + n; }
    // Up to n bytes from the position, fewer where the source ends.
    std::size_t read(std::uint8_t* out, std::size_t n);
    // The next bytes without copying them: up to the buffer's size, none at the end.
    std::size_t next(const std::uint8_t** at);

private:
    static constexpr std::size_t kBuffer = 64 * 1024;
    const HeaderSource& source_;
    std::uint64_t pos_ = 0;
    std::uint64_t bufferAt_ = 0;
    std::size_t buffered_ = 0;
    std::uint8_t* buffer();
    std::unique_ptr<std::uint8_t[]> buffer_;
};

// Bytes already in memory.
class MemorySource : public HeaderSource {
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    explicit MemorySource(const Bytes& data) : MemorySource(data.data(), data.size()) {}
    std::uint64_t size() const override { return size_; }
    std::size_t read(std::uint64_t offset, std::uint8_t* out, std::size_t n) const override;

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// A file open for reading, its bytes read where asked.
class InputFileSource : public HeaderSource {
public:
    explicit InputFileSource(const InputFile& file) : file_(file) {}
    std::uint64_t size() const override { return file_.size(); }
    std::size_t read(std::uint64_t offset, std::uint8_t* out, std::size_t n) const override {
        return offset < file_.size() ? file_.read(offset, out, n) : 0;
    }

private:
    const InputFile& file_;
};

// The part [offset, offset + size) of another source, clipped to it (an
// image inside an icon file).
class SliceSource : public HeaderSource {
public:
    SliceSource(const HeaderSource& whole, std::uint64_t offset, std::uint64_t size);
    std::uint64_t size() const override { return size_; }
    std::size_t read(std::uint64_t offset, std::uint8_t* out, std::size_t n) const override;

private:
    const HeaderSource& whole_;
    std::uint64_t offset_, size_;
};

}  // namespace viramo
