// Decoding a 12-megapixel HEIC as a phone writes it: ours (the file read by
// pieces, colours to 8-bit ARGB) against Debian's heif-convert on the same
// file, and against libheif's own decoding to interleaved RGB in this process.
#include <benchmark/benchmark.h>

#include <libheif/heif.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/codecs/Picture.h"

using namespace viramo;

namespace {

constexpr int kW = 4000, kH = 3000;

// Made once by heif-enc from a photograph-like PNG and kept in /tmp; empty when heif-enc is missing.
const std::string& PhoneHeic() {
    static const std::string path = [] {
        const std::string heic = "/tmp/viramo_bench_12mp.heic", png = "/tmp/viramo_bench_12mp.png";
        struct stat st {};
        if (::stat(heic.c_str(), &st) == 0 && st.st_size > 0) return heic;
        Bitmap32 b(kW, kH);
        std::uint32_t seed = 7;
        for (int y = 0; y < kH; ++y) {
            Color32* row = b.scanLine(y);
            for (int x = 0; x < kW; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int n = static_cast<int>(seed >> 29);
                row[x] = MakeColor32((x * 255 / kW + n) & 0xFF, (y * 255 / kH + n) & 0xFF, ((x + y) / 40 + n) & 0xFF);
            }
        }
        SavePicture(png, b);
        const std::string cmd = "heif-enc -q 80 -o " + heic + " " + png + " >/dev/null 2>&1";
        const bool ok = std::system(cmd.c_str()) == 0;
        ::unlink(png.c_str());
        return ok ? heic : std::string();
    }();
    return path;
}

void BM_HeifDecode12MP(benchmark::State& state) {
    if (PhoneHeic().empty()) return state.SkipWithError("heif-enc is missing (libheif-examples)");
    for (auto _ : state) benchmark::DoNotOptimize(LoadPicture(PhoneHeic()));
}
BENCHMARK(BM_HeifDecode12MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_HeifConvertTool12MP(benchmark::State& state) {
    if (PhoneHeic().empty() || std::system("command -v heif-convert >/dev/null 2>&1") != 0)
        return state.SkipWithError("heif-convert is missing (libheif-examples)");
    // Raw YUV out: the tool's decoding with the least writing after it.
    const std::string cmd = "heif-convert " + PhoneHeic() + " /tmp/viramo_bench_12mp.y4m >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) return state.SkipWithError("heif-convert failed");
    ::unlink("/tmp/viramo_bench_12mp.y4m");
}
BENCHMARK(BM_HeifConvertTool12MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_LibheifDecodeRgb12MP(benchmark::State& state) {
    if (PhoneHeic().empty()) return state.SkipWithError("heif-enc is missing (libheif-examples)");
    for (auto _ : state) {
        heif_context* ctx = heif_context_alloc();
        heif_context_read_from_file(ctx, PhoneHeic().c_str(), nullptr);
        heif_image_handle* h = nullptr;
        heif_context_get_primary_image_handle(ctx, &h);
        heif_image* img = nullptr;
        heif_decode_image(h, &img, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr);
        benchmark::DoNotOptimize(img);
        heif_image_release(img);
        heif_image_handle_release(h);
        heif_context_free(ctx);
    }
}
BENCHMARK(BM_LibheifDecodeRgb12MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
