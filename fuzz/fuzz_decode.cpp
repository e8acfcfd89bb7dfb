// One reader fed arbitrary bytes: it may refuse them with our errors, but must
// never crash, read out of bounds or allocate without limit. The picture
// targets read the bytes the way the program reads a file (by its name's
// extension, header first, then by pieces) and check that reading the same
// bytes from memory ends the same way.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzLimits.h"
#include "core/codecs/Picture.h"
#include "core/document/ProjectFile.h"
#include "core/util/Errors.h"

using namespace viramo;

namespace {

// "ok WxH", or the cause of the error.
template <class Read>
std::string outcome(Read read) {
    try {
        return read();
    } catch (const Error& e) {
        return e.cause();
    }
}

[[noreturn]] void differ(const std::string& fromBytes, const std::string& fromFile) {
    std::fprintf(stderr, "from the bytes: %s\nfrom the file: %s\n", fromBytes.c_str(), fromFile.c_str());
    std::abort();
}

// The bytes as a file in memory, reached through a link named with the
// extension the reader is chosen by.
std::string asFile(const Bytes& bytes, const char* extension) {
    static const int fd = ::memfd_create("fuzz", MFD_CLOEXEC);
    static const std::string link = [extension] {
        char dir[] = "/tmp/viramo-fuzz-XXXXXX";
        const std::string path = std::string(::mkdtemp(dir) ? dir : "/tmp") + "/input" + extension;
        ::unlink(path.c_str());
        if (::symlink(("/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd)).c_str(), path.c_str()) != 0)
            std::abort();
        return path;
    }();
    if (fd < 0 || ::ftruncate(fd, 0) != 0) std::abort();
    if (!bytes.empty() && ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) std::abort();
    return link;
}

std::string size(const Bitmap32& b) { return "ok " + std::to_string(b.width()) + "x" + std::to_string(b.height()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::DefaultMaxLen(argc, argv, "-max_len=1048576");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size_) {
#if defined(VIRAMO_FUZZ_EXTENSION)
    constexpr std::string_view kExtension = VIRAMO_FUZZ_EXTENSION;
    fuzz::SetSmallLimits(kExtension == ".heic" || kExtension == ".avif" ? fuzz::kGridPixels : fuzz::kPixels);
#else
    fuzz::SetSmallLimits();
#endif
    const Bytes bytes(data, data + size_);
#if defined(VIRAMO_FUZZ_PROJECT)
    const std::string fromBytes = outcome([&] {
        DecodeProject(bytes);
        return std::string("ok");
    });
    const std::string fromFile = outcome([&] {
        ReadProjectFile(asFile(bytes, ".zrt"));
        return std::string("ok");
    });
    if (fromFile != fromBytes) differ(fromBytes, fromFile);
#elif defined(VIRAMO_FUZZ_EXTENSION)
    const std::string path = asFile(bytes, VIRAMO_FUZZ_EXTENSION);
    const PictureFormat format = FormatFromExtension(path);
    const std::string fromBytes = outcome([&] { return size(DecodePicture(bytes, format)); });
    const std::string fromFile = outcome([&] { return size(LoadPicture(path)); });
    if (fromFile != fromBytes) differ(fromBytes, fromFile);
#else
    outcome([&] { return size(DecodePicture(bytes, SniffFormat(bytes))); });
#endif
    return 0;
}
