// The small text files of the content fed arbitrary bytes: a template's
// description either gives a window the placement can use or a typed error
// naming its key; a ready-made text file is read within its bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/composition/PhotoPlacement.h"
#include "core/composition/ReadyTexts.h"
#include "core/composition/TemplateDescription.h"
#include "core/composition/TemplateError.h"
#include "core/util/Errors.h"
#include "core/util/FileIO.h"

using namespace viramo;

namespace {
[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
#if defined(VIRAMO_FUZZ_DESCRIPTION)
    TemplateFrame f;
    try {
        f = ParseTemplateDescription(text, "fuzz.INI");
    } catch (const TemplateError&) {
        return 0;
    }
    if (f.x1 <= 0 || f.y1 <= 0) broken("a window without area was accepted");
    // Every window accepted is one the placement works with, for a few photograph shapes.
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{4000, 3000}, std::pair{1, 65535}, std::pair{65535, 1}}) {
        try {
            const PhotoPlacement p = CoverPlacement(f, w, h);
            if (!(p.hw > 0 && p.hh > 0)) broken("a placement without area");
            if (f.perspective) {
                const auto q = PerspectiveCorners(f, w, h);
                (void)PerspectiveHalfWidth(f, q, p.hw);
            }
        } catch (const TemplateError&) {
        }
    }
#elif defined(VIRAMO_FUZZ_READYTEXT)
    static const std::string path = "/tmp/fuzz-ready-text-" + std::to_string(::getpid()) + ".txt";
    WriteFileAtomic(path, Bytes(data, data + size));
    try {
        const std::string shown = LoadReadyTexts(path);
        if (shown.size() > 4 * size + 16) broken("more text shown than read");
    } catch (const FileError&) {
    }
#endif
    return 0;
}
