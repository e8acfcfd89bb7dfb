// One decoder fed arbitrary bytes: it may refuse them with our errors, but must
// never crash, read out of bounds or allocate without limit.
#include <cstddef>
#include <cstdint>

#include "FuzzLimits.h"
#include "core/codecs/Bmp.h"
#include "core/codecs/Gif.h"
#include "core/codecs/Ico.h"
#include "core/codecs/Jpeg.h"
#include "core/codecs/Picture.h"
#include "core/codecs/Png.h"
#include "core/codecs/Tiff.h"
#include "core/document/ProjectFile.h"
#include "core/util/Errors.h"

using namespace viramo;

#if defined(VIRAMO_FUZZ_PROJECT)
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::DefaultMaxLen(argc, argv, "-max_len=1048576");
    return 0;
}

namespace {
// "ok", or the cause of the error.
template <class Read>
std::string outcome(Read read) {
    try {
        read();
        return "ok";
    } catch (const Error& e) {
        return e.cause();
    }
}

// The same bytes as a file in memory, read by ReadProjectFile, which looks at
// a few of them through the file before reading it whole.
void compareWithFileReading(const Bytes& bytes, const std::string& fromBytes) {
    static const int fd = ::memfd_create("project.zrt", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ::ftruncate(fd, 0) != 0) return;
    if (!bytes.empty() && ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return;
    const std::string fromFile = outcome([&] { ReadProjectFile(path); });
    if (fromFile != fromBytes) {
        std::fprintf(stderr, "from the bytes: %s\nfrom the file: %s\n", fromBytes.c_str(), fromFile.c_str());
        std::abort();
    }
}
}  // namespace
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SetSmallLimits();
    const Bytes bytes(data, data + size);
    try {
#if defined(VIRAMO_FUZZ_BMP)
        DecodeBmp(bytes);
#elif defined(VIRAMO_FUZZ_PNG)
        DecodePng(bytes);
#elif defined(VIRAMO_FUZZ_JPEG)
        DecodeJpeg(bytes);
#elif defined(VIRAMO_FUZZ_GIF)
        DecodeGif(bytes);
#elif defined(VIRAMO_FUZZ_TIFF)
        DecodeTiff(bytes);
#elif defined(VIRAMO_FUZZ_ICO)
        DecodeIco(bytes);
#elif defined(VIRAMO_FUZZ_PROJECT)
        compareWithFileReading(bytes, outcome([&] { DecodeProject(bytes); }));
#else
        DecodePicture(bytes, SniffFormat(bytes));
#endif
    } catch (const Error&) {
    }
    return 0;
}
