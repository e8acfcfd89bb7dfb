// A project that decodes is encoded and decoded again: the second reading is
// the same document, and encoding it gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzLimits.h"
#include "core/document/ProjectFile.h"
#include "core/util/Errors.h"

using namespace viramo;

namespace {
// Prints which part of the document the round trip changed, then aborts so that libFuzzer keeps
// the input as a crash.
[[noreturn]] void differ(const char* what) {
    std::fprintf(stderr, "round trip changed the %s\n", what);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::DefaultMaxLen(argc, argv, "-max_len=1048576");
    return 0;
}

// Only inputs that DecodeProject accepts are checked; what they hold is applied to one document,
// encoded, decoded into a second document, and the two are compared.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SetSmallLimits();
    Document first;
    try {
        // An input the decoder refuses with our Error is fine here, so the run ends without
        // comparing.
        ApplyProject(first, DecodeProject(Bytes(data, data + size)));
    } catch (const Error&) {
        return 0;
    }
    const Bytes encoded = EncodeProject(first);
    Document second;
    ApplyProject(second, DecodeProject(encoded));  // an error here escapes: a crash for the fuzzer
    if (!second.canvas().samePixels(first.canvas())) differ("canvas");
    if (second.layerCount() != first.layerCount()) differ("number of layers");
    // Non-bitmap layers are compared only by kind; a bitmap layer must also keep its placement,
    // opacity, filter, scaled and cropped flags and its pixels.
    for (int i = 0; i < first.layerCount(); ++i) {
        const Layer &a = first.layer(i), &b = second.layer(i);
        if (a.kind != b.kind) differ("kind of a layer");
        if (!a.isBitmap()) continue;
        if (!(a.location == b.location)) differ("placement of a layer");
        if (a.bitmap.masterAlpha != b.bitmap.masterAlpha) differ("opacity of a layer");
        if (a.bitmap.filter != b.bitmap.filter) differ("filter of a layer");
        if (a.scaled != b.scaled || a.cropped != b.cropped) differ("flags of a layer");
        if (!a.bitmap.samePixels(b.bitmap)) differ("pixels of a layer");
    }
    // The second encoding must equal the first byte for byte, which also catches a change in
    // anything the field checks above do not look at.
    if (EncodeProject(second) != encoded) differ("bytes written");
    return 0;
}
