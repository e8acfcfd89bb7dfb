// Decoding a 12-megapixel HEIC: ours (the file read by pieces, colours to
// 8-bit ARGB) against Debian's heif-convert on the same file, and against
// libheif's own decoding to interleaved RGB in this process. Two files: one
// coded picture as heif-enc writes it, and a grid of 48 tiles of 512 x 512
// on a canvas of 4000 x 3000, as phones write their photographs.
#include <benchmark/benchmark.h>

#include <libheif/heif.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <algorithm>

#include "HeifGrid.h"
#include "core/codecs/Picture.h"
#include "core/util/FileIO.h"

using namespace viramo;

namespace {

constexpr int kW = 4000, kH = 3000;

Color32 PhotoPixel(int x, int y, std::uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    const int n = static_cast<int>(seed >> 29);
    return MakeColor32((x * 255 / kW + n) & 0xFF, (y * 255 / kH + n) & 0xFF, ((x + y) / 40 + n) & 0xFF);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Made once by heif-enc from a photograph-like PNG and kept in /tmp; empty when heif-enc is missing.
const std::string& PhoneHeic() {
    static const std::string path = [] {
        const std::string heic = "/tmp/viramo_bench_12mp.heic", png = "/tmp/viramo_bench_12mp.png";
        if (Exists(heic)) return heic;
        Bitmap32 b(kW, kH);
        std::uint32_t seed = 7;
        for (int y = 0; y < kH; ++y) {
            Color32* row = b.scanLine(y);
            for (int x = 0; x < kW; ++x) row[x] = PhotoPixel(x, y, seed);
        }
        SavePicture(png, b);
        const std::string cmd = "heif-enc -q 80 -o " + heic + " " + png + " >/dev/null 2>&1";
        const bool ok = std::system(cmd.c_str()) == 0;
        ::unlink(png.c_str());
        return ok ? heic : std::string();
    }();
    return path;
}

// The grid: each 512 x 512 tile of the picture (4096 x 3072, the canvas its
// 4000 x 3000 corner) coded by heif-enc on its own, the tiles then put in one
// file. Made once and kept in /tmp; empty when heif-enc is missing.
const std::string& PhoneGridHeic() {
    static const std::string path = [] {
        const std::string heic = "/tmp/viramo_bench_12mp_grid.heic";
        if (Exists(heic)) return heic;
        constexpr int kTile = 512, kCols = 8, kRows = 6;
        const std::string tilePng = "/tmp/viramo_bench_tile.png", tileHeic = "/tmp/viramo_bench_tile.heic";
        std::vector<test::heifbox::Coded> tiles;
        std::uint32_t seed = 7;
        Bitmap32 whole(kCols * kTile, kRows * kTile);
        for (int y = 0; y < whole.height(); ++y) {
            Color32* row = whole.scanLine(y);
            for (int x = 0; x < whole.width(); ++x) row[x] = PhotoPixel(x, y, seed);
        }
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                Bitmap32 tile(kTile, kTile);
                for (int y = 0; y < kTile; ++y)
                    std::copy_n(whole.scanLine(r * kTile + y) + c * kTile, kTile, tile.scanLine(y));
                SavePicture(tilePng, tile);
                const std::string cmd = "heif-enc -q 80 -o " + tileHeic + " " + tilePng + " >/dev/null 2>&1";
                if (std::system(cmd.c_str()) != 0) return std::string();
                tiles.push_back(test::heifbox::TakeCoded(ReadFileBytes(tileHeic)));
            }
        ::unlink(tilePng.c_str());
        ::unlink(tileHeic.c_str());
        WriteFileAtomic(heic, test::heifbox::Grid(tiles, kCols, kRows, kTile, kTile, kW, kH));
        return heic;
    }();
    return path;
}

const std::string& Heic(const benchmark::State& state) { return state.range(0) ? PhoneGridHeic() : PhoneHeic(); }

void BM_HeifDecode12MP(benchmark::State& state) {
    if (Heic(state).empty()) return state.SkipWithError("heif-enc is missing (libheif-examples)");
    for (auto _ : state) benchmark::DoNotOptimize(LoadPicture(Heic(state)));
}
BENCHMARK(BM_HeifDecode12MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_HeifConvertTool12MP(benchmark::State& state) {
    if (Heic(state).empty() || std::system("command -v heif-convert >/dev/null 2>&1") != 0)
        return state.SkipWithError("heif-convert is missing (libheif-examples)");
    // Raw YUV out: the tool's decoding with the least writing after it.
    const std::string cmd = "heif-convert " + Heic(state) + " /tmp/viramo_bench_12mp.y4m >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) return state.SkipWithError("heif-convert failed");
    ::unlink("/tmp/viramo_bench_12mp.y4m");
}
BENCHMARK(BM_HeifConvertTool12MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LibheifDecodeRgb12MP(benchmark::State& state) {
    if (Heic(state).empty()) return state.SkipWithError("heif-enc is missing (libheif-examples)");
    for (auto _ : state) {
        heif_context* ctx = heif_context_alloc();
        heif_context_read_from_file(ctx, Heic(state).c_str(), nullptr);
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
BENCHMARK(BM_LibheifDecodeRgb12MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
