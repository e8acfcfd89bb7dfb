#pragma once
// What every fuzz target of ours shares: small memory limits, so one input
// cannot take more than a few hundred megabytes (a pixel limit of its own for
// the readers of HEIF and AVIF grids), and for the readers of whole
// projects inputs of up to a megabyte (libFuzzer's own default stops at 4 KB,
// too small for a size list of thousands of lines).
#include <cstring>
#include <vector>

#include "core/codecs/Limits.h"
#include "core/document/ProjectFile.h"

namespace viramo::fuzz {

// Four megapixels: a small picture needs far less, and so does any reader
// under the limits of CI's fuzz run (512 MB an input, 256 MB an allocation).
inline constexpr std::int64_t kPixels = 4'000'000;
// HEIF and AVIF photographs are grids of tiles of at least 256 x 256: 4096 x
// 4096 pixels let a grid of 256 tiles through, which their readers still
// decode within those limits.
inline constexpr std::int64_t kGridPixels = 4096 * 4096;

inline void SetSmallLimits(std::int64_t pixels = kPixels) {
    static const bool done = [pixels] {
        SetPixelLimit(pixels);
        SetProjectMemoryLimit(std::uint64_t{64} << 20);
        return true;
    }();
    (void)done;
}

// Puts "-max_len=BYTES" first among the flags unless the command line gives one.
inline void DefaultMaxLen(int* argc, char*** argv, const char* flag) {
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return;
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, const_cast<char*>(flag));
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
}

}  // namespace viramo::fuzz
