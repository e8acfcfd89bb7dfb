#pragma once
// Bounds every reader applies before it allocates pixels.
#include <cstddef>
#include <cstdint>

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
