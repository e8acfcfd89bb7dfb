#pragma once
// Memory for pixels. The first touch of fresh memory costs more than any pass
// over the pixels (the system zeroes and maps every page), and pictures of
// one size come and go all the time (an effect's result replaces its source,
// an undo copy replaces the last), so a few large blocks freed recently are
// kept and given again to a request of about their size.
#include <cstddef>
#include <cstdint>

namespace viramo {

// A block of at least bytes: zeroed when asked, else of unspecified contents.
// Throws std::bad_alloc.
void* AllocatePixels(std::size_t bytes, bool zeroed);
void FreePixels(void* p, std::size_t bytes) noexcept;
// The pixel budget: the bytes of pixels every live picture holds together may
// not pass it. A request that would pass it is refused (std::bad_alloc)
// before anything is allocated, so a picture that a file or a command asks
// for can never exhaust the machine. By default 4 GiB or half the machine's
// memory, whichever is less; the environment variable FOTOVIRAMO_MEMORY_MB
// sets it.
std::uint64_t PixelBudget() noexcept;
void SetPixelBudget(std::uint64_t bytes) noexcept;  // 0: the default again
std::uint64_t PixelBytesInUse() noexcept;
// Whether bytes more pixels would stay within the budget now.
bool PixelBudgetAllows(std::uint64_t bytes) noexcept;

// The kept blocks go back to the system.
void ReleaseKeptPixels() noexcept;
// Bytes held in kept blocks now.
std::size_t KeptPixelBytes() noexcept;

// count pixels of such memory; copies copy the pixels.
class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(std::size_t count, bool zeroed);
    PixelBuffer(const PixelBuffer& other);
    PixelBuffer(PixelBuffer&& other) noexcept : data_(other.data_), size_(other.size_) {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    PixelBuffer& operator=(const PixelBuffer& other);
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    ~PixelBuffer() { FreePixels(data_, size_ * sizeof(std::uint32_t)); }

    std::uint32_t* data() { return data_; }
    const std::uint32_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::uint32_t* begin() { return data_; }
    std::uint32_t* end() { return data_ + size_; }
    bool operator==(const PixelBuffer& other) const;

private:
    std::uint32_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace viramo
