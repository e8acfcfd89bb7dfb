/*
 * Hands out pixel memory under a process-wide byte budget and keeps up to three recently freed
 * large blocks for reuse. AllocatePixels counts the requested bytes in gInUse before taking
 * memory, then takes a kept block or a fresh one, and writes the block's size into a header in
 * front of the pixels. FreePixels subtracts the same count, reads that header, and either keeps
 * the block or gives it back. The kept list is guarded by gMutex; the counters are atomics.
 * PixelBuffer owns one block and frees it with the same pixel count it allocated.
 */
#include "core/gfx/PixelMemory.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "core/util/LargeAlloc.h"

namespace viramo {

namespace {

// Below this a block comes from malloc, which keeps small blocks by itself.
constexpr std::size_t kKeepFrom = std::size_t{8} << 20;
// At most this many blocks, of at most this many bytes together.
constexpr int kKeptBlocks = 3;
// Blocks above this total are never kept and go straight back when freed.
constexpr std::size_t kKeptBytes = std::size_t{320} << 20;

struct Kept {
    void* p = nullptr;
    std::size_t bytes = 0;
};

std::mutex gMutex;
Kept gKept[kKeptBlocks];  // the oldest first
int gCount = 0;
std::size_t gKeptTotal = 0;

// Removes entry i and shifts later ones down, so the oldest stays at index 0. Callers hold gMutex.
void dropKept(int i) {
    gKeptTotal -= gKept[i].bytes;
    for (int k = i + 1; k < gCount; ++k) gKept[k - 1] = gKept[k];
    gKept[--gCount] = Kept{};
}

// A kept block for a request: the smallest that holds it without wasting more than a quarter.
void* takeKept(std::size_t bytes, std::size_t& blockBytes) {
    std::lock_guard<std::mutex> lock(gMutex);
    int best = -1;
    for (int i = 0; i < gCount; ++i) {
        const Kept& k = gKept[i];
        // A kept block may be at most a quarter bigger than the request. A 40 MiB request takes a
        // block of up to 50 MiB, and the smallest such block wins.
        if (k.bytes >= bytes && k.bytes - bytes <= bytes / 4 && (best < 0 || k.bytes < gKept[best].bytes)) best = i;
    }
    if (best < 0) return nullptr;
    void* p = gKept[best].p;
    blockBytes = gKept[best].bytes;
    dropKept(best);
    return p;
}

// Blocks are tagged with their size just before the pixels, so a block kept
// for a smaller request still goes back with its own size.
constexpr std::size_t kHeader = 64;  // keeps the pixels 64-byte aligned

std::atomic<std::uint64_t> gInUse{0};
std::atomic<std::uint64_t> gBudget{0};

std::uint64_t defaultBudget() noexcept {
    // Worked out once, on first use, so a later change to the environment variable has no effect.
    // Without the variable the budget is half the physical memory, capped at 4 GiB: 6 GiB of
    // memory gives 3 GiB.
    static const std::uint64_t byDefault = [] {
        // The user's own setting, in mebibytes.
        if (const char* set = std::getenv("FOTOVIRAMO_MEMORY_MB"); set && *set) {
            const long long mb = std::atoll(set);
            if (mb > 0) return static_cast<std::uint64_t>(mb) << 20;
        }
        constexpr std::uint64_t kCeiling = std::uint64_t{4} << 30;
        const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
        if (pages <= 0 || pageSize <= 0) return kCeiling;
        return std::min(kCeiling, static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2);
    }();
    return byDefault;
}

}  // namespace

std::uint64_t PixelBudget() noexcept {
    const std::uint64_t set = gBudget.load();
    return set ? set : defaultBudget();
}

void SetPixelBudget(std::uint64_t bytes) noexcept { gBudget.store(bytes); }

std::uint64_t PixelBytesInUse() noexcept { return gInUse.load(); }

bool PixelBudgetAllows(std::uint64_t bytes) noexcept {
    const std::uint64_t budget = PixelBudget(), used = gInUse.load();
    // used <= budget is tested first so that budget - used cannot wrap when the budget was lowered
    // below what is already in use.
    return used <= budget && bytes <= budget - used;
}

void* AllocatePixels(std::size_t bytes, bool zeroed) {
    // A zero request counts as one byte, and FreePixels subtracts the same one.
    if (bytes == 0) bytes = 1;
    if (bytes > static_cast<std::size_t>(-1) - kHeader) throw std::bad_alloc();
    // Counted before the memory is taken, so two threads cannot both pass the budget.
    const std::uint64_t before = gInUse.fetch_add(bytes);
    if (before + bytes > PixelBudget()) {
        gInUse.fetch_sub(bytes);
        throw std::bad_alloc();
    }
    // Undoes the count if taking the memory throws.
    struct Uncount {
        std::size_t bytes;
        bool done = false;
        ~Uncount() {
            if (!done) gInUse.fetch_sub(bytes);
        }
    } uncount{bytes};
    std::size_t block = bytes + kHeader;
    void* raw = nullptr;
    // takeKept overwrites block with the kept block's real size, which the header then records.
    if (block >= kKeepFrom) raw = takeKept(block, block);
    if (raw) {
        // Only the requested bytes are cleared; the spare tail of a kept block keeps its old
        // contents.
        if (zeroed) std::memset(static_cast<char*>(raw) + kHeader, 0, bytes);
    } else {
        block = bytes + kHeader;
        raw = LargeAllocate(block);  // zeroed
    }
    std::memcpy(raw, &block, sizeof block);
    uncount.done = true;
    return static_cast<char*>(raw) + kHeader;
}

void FreePixels(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    gInUse.fetch_sub(bytes == 0 ? 1 : bytes);
    char* raw = static_cast<char*>(p) - kHeader;
    std::size_t block;
    std::memcpy(&block, raw, sizeof block);
    // Only blocks within the keep range are kept, so a block larger than the whole keep limit is
    // freed at once.
    if (block >= kKeepFrom && block <= kKeptBytes) {
        // The oldest blocks make room: the newest are likeliest asked for again.
        Kept evicted[kKeptBlocks];
        int n = 0;
        {
            std::lock_guard<std::mutex> lock(gMutex);
            // Evicts from the front until there is a free slot and the total stays within
            // kKeptBytes. The freed block then joins at the end as the newest.
            while (gCount > 0 && (gCount == kKeptBlocks || gKeptTotal + block > kKeptBytes)) {
                evicted[n++] = gKept[0];
                dropKept(0);
            }
            gKept[gCount++] = Kept{raw, block};
            gKeptTotal += block;
        }
        // Evicted blocks go back to the system outside the lock, so other threads are not kept
        // waiting.
        for (int i = 0; i < n; ++i) LargeFree(evicted[i].p, evicted[i].bytes);
        return;
    }
    LargeFree(raw, block);
}

void ReleaseKeptPixels() noexcept {
    Kept all[kKeptBlocks];
    int n = 0;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        for (; gCount > 0; ++n) {
            all[n] = gKept[0];
            dropKept(0);
        }
    }
    for (int i = 0; i < n; ++i) LargeFree(all[i].p, all[i].bytes);
}

std::size_t KeptPixelBytes() noexcept {
    std::lock_guard<std::mutex> lock(gMutex);
    return gKeptTotal;
}

PixelBuffer::PixelBuffer(std::size_t count, bool zeroed) {
    if (count == 0) return;
    // Rules out count * 4 + kHeader overflowing size_t.
    if (count > (static_cast<std::size_t>(-1) - kHeader) / sizeof(std::uint32_t)) throw std::bad_alloc();
    data_ = static_cast<std::uint32_t*>(AllocatePixels(count * sizeof(std::uint32_t), zeroed));
    size_ = count;
}

// The copy is made unzeroed, since memcpy overwrites every pixel.
PixelBuffer::PixelBuffer(const PixelBuffer& other) : PixelBuffer(other.size_, false) {
    if (size_) std::memcpy(data_, other.data_, size_ * sizeof(std::uint32_t));
}

PixelBuffer& PixelBuffer::operator=(const PixelBuffer& other) {
    // Copied into a temporary first, so a failed allocation leaves this buffer unchanged.
    if (this != &other) *this = PixelBuffer(other);
    return *this;
}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    if (this != &other) {
        FreePixels(data_, size_ * sizeof(std::uint32_t));
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

bool PixelBuffer::operator==(const PixelBuffer& other) const {
    // Two empty buffers compare equal without reading their null data.
    return size_ == other.size_ && (size_ == 0 || std::memcmp(data_, other.data_, size_ * sizeof(std::uint32_t)) == 0);
}

}  // namespace viramo
