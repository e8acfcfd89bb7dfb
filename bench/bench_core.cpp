// Benchmarks of the raster core and codecs on a 6000 x 4000 photograph-sized picture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "core/codecs/Bmp.h"
#include "core/codecs/Jpeg.h"
#include "core/codecs/Picture.h"
#include "core/codecs/Png.h"
#include "core/document/DocumentEdit.h"
#include "core/document/Files.h"
#include "core/commands/Editing.h"
#include "core/commands/EffectCommands.h"
#include "core/commands/Geometry.h"
#include "core/composition/CardStep.h"
#include "core/fx/Filters.h"
#include "core/document/ProjectFile.h"
#include "core/document/Pyramid.h"
#include "core/document/Thumbnail.h"
#include "core/document/ViewRender.h"
#include "core/document/Zoom.h"
#include "core/gfx/Blend.h"
#include "core/gfx/Resample.h"
#include "core/gfx/Transform.h"
#include "CardFixture.h"

using namespace viramo;
using viramo::bench::CardTemplate;
using viramo::bench::FirstFittedFrame;

namespace {

constexpr int kW = 6000, kH = 4000;

// Smooth gradients with fine grain, compressing like a real photograph.
const Bitmap32& Photo() {
    static const Bitmap32 photo = [] {
        Bitmap32 b(kW, kH);
        std::uint32_t seed = 1;
        for (int y = 0; y < kH; ++y) {
            Color32* row = b.scanLine(y);
            for (int x = 0; x < kW; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int n = static_cast<int>(seed >> 29);
                row[x] = MakeColor32((x * 255 / kW + n) & 0xFF, (y * 255 / kH + n) & 0xFF, ((x + y) / 40 + n) & 0xFF);
            }
        }
        return b;
    }();
    return photo;
}

const Bytes& PhotoJpeg() {
    static const Bytes jpeg = EncodeJpeg(Photo(), 90);
    return jpeg;
}

void SetBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_JpegDecode(benchmark::State& state) {
    const Bytes& jpeg = PhotoJpeg();
    for (auto _ : state) benchmark::DoNotOptimize(DecodeJpeg(jpeg));
    SetBytes(state, std::size_t{4} * kW * kH);
}
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond);

// The first frame an opening shows of the photograph while it is read whole:
// a reduced decode for a view of 1920 pixels across. Compare with djpeg's
// whole decode in compare_vips (the goal: a quarter of its time).
void BM_JpegFirstFrame(benchmark::State& state) {
    const std::string path = "/tmp/viramo_bench_first.jpg";
    WriteFileAtomic(path, PhotoJpeg());
    for (auto _ : state) benchmark::DoNotOptimize(FirstFrameOf(path, 960));
    ::unlink(path.c_str());
}
BENCHMARK(BM_JpegFirstFrame)->Unit(benchmark::kMillisecond);

// A photograph as a phone writes it: colour halved both ways, made by
// compare_vips with cjpeg and named by VIRAMO_BENCH_PHONE_JPEG (the rows are
// skipped without it), so djpeg reads the very same file. Arg 0: as it is;
// arg 6: stored sideways, an EXIF orientation of 6 put in front, so the
// picture is also turned upright.
Bytes PhoneJpeg(benchmark::State& state, int orientation) {
    const char* path = std::getenv("VIRAMO_BENCH_PHONE_JPEG");
    if (!path || !*path) {
        state.SkipWithError("VIRAMO_BENCH_PHONE_JPEG names no file (bench/compare_vips makes one)");
        return {};
    }
    Bytes jpeg = ReadFileBytes(path);
    if (orientation != 1 && jpeg.size() > 2) {
        Bytes exif = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0,
                      'M',  'M',  0, 42, 0,   0,   0,   8,   0, 1,
                      1,    0x12, 0, 3,  0,   0,   0,   1,   0, static_cast<std::uint8_t>(orientation),
                      0,    0,    0, 0,  0,   0};
        jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
    }
    return jpeg;
}

void BM_JpegDecodePhone(benchmark::State& state) {
    const Bytes jpeg = PhoneJpeg(state, static_cast<int>(state.range(0)));
    if (jpeg.empty()) return;
    for (auto _ : state) benchmark::DoNotOptimize(DecodeJpeg(jpeg));
}
BENCHMARK(BM_JpegDecodePhone)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegFirstFramePhone(benchmark::State& state) {
    if (PhoneJpeg(state, 1).empty()) return;
    const std::string path = std::getenv("VIRAMO_BENCH_PHONE_JPEG");
    for (auto _ : state) benchmark::DoNotOptimize(FirstFrameOf(path, 960));
}
BENCHMARK(BM_JpegFirstFramePhone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegEncode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(EncodeJpeg(Photo(), 90));
    SetBytes(state, std::size_t{4} * kW * kH);
}
BENCHMARK(BM_JpegEncode)->Unit(benchmark::kMillisecond);

void BM_PngEncode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(EncodePng(Photo()));
    SetBytes(state, std::size_t{4} * kW * kH);
}
BENCHMARK(BM_PngEncode)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_BmpWrite(benchmark::State& state) {
    const std::string path = "/tmp/viramo_bench.bmp";
    for (auto _ : state) SavePicture(path, Photo());
    ::unlink(path.c_str());
    SetBytes(state, std::size_t{4} * kW * kH);
}
BENCHMARK(BM_BmpWrite)->Unit(benchmark::kMillisecond);

void BM_BmpEncodeInMemory(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(EncodeBmp(Photo()));
    SetBytes(state, std::size_t{4} * kW * kH);
}
BENCHMARK(BM_BmpEncodeInMemory)->Unit(benchmark::kMillisecond);

void BM_BmpRead(benchmark::State& state) {
    const std::string path = "/tmp/viramo_bench_read.bmp";
    SavePicture(path, Photo());
    for (auto _ : state) benchmark::DoNotOptimize(LoadPicture(path));
    ::unlink(path.c_str());
    SetBytes(state, std::size_t{4} * kW * kH);
}
BENCHMARK(BM_BmpRead)->Unit(benchmark::kMillisecond);

void BM_BlendFullLayer(benchmark::State& state) {
    Bitmap32 layer = Photo();
    layer.setAllAlpha(200);
    layer.drawMode = DrawMode::Blend;
    layer.masterAlpha = 180;
    Bitmap32 canvas(kW, kH, 0xFF808080);
    for (auto _ : state) {
        StretchDraw(canvas, canvas.boundsRect(), layer);
        benchmark::ClobberMemory();
    }
    SetBytes(state, std::size_t{4} * kW * kH);
}
BENCHMARK(BM_BlendFullLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StretchToHalf(benchmark::State& state) {
    Bitmap32 src = Photo();
    src.filter = static_cast<StretchFilter>(state.range(0));
    Bitmap32 dst(kW / 2, kH / 2);
    for (auto _ : state) {
        StretchDraw(dst, dst.boundsRect(), src);
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) == 0 ? "nearest" : state.range(0) == 1 ? "linear" : "spline");
    SetBytes(state, std::size_t{4} * kW * kH);
}
BENCHMARK(BM_StretchToHalf)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProjectiveDraw(benchmark::State& state) {
    Bitmap32 src = Photo();
    src.filter = StretchFilter::Linear;
    src.drawMode = DrawMode::Blend;
    Bitmap32 dst(kW, kH, 0x00FFFFFF);
    ProjectiveTransformation t;
    t.srcRect = FloatRect{0, 0, kW, kH};
    t.corners = {FloatPoint{0.15 * kW, 0}, FloatPoint{0.85 * kW, 0}, FloatPoint{kW, kH}, FloatPoint{0, kH}};
    for (auto _ : state) {
        Transform(dst, src, t);
        benchmark::ClobberMemory();
    }
    SetBytes(state, std::size_t{4} * kW * kH);
}
BENCHMARK(BM_ProjectiveDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: one plain pass over every pixel.
void BM_OnePassCopy(benchmark::State& state) {
    const Bitmap32& photo = Photo();  // made before the clock runs
    Bitmap32 dst(kW, kH);
    for (auto _ : state) {
        DrawAt(dst, 0, 0, photo);
        benchmark::ClobberMemory();
    }
    SetBytes(state, std::size_t{4} * kW * kH);
}
BENCHMARK(BM_OnePassCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The editor's view: a 6000 x 4000 canvas with ten photograph layers in a
// 1280 x 800 view. "Warm" frames reuse the scaled copies (scrolling, moving a
// layer); a "cold" frame follows a zoom change and rescales everything.
struct ViewScene {
    Document doc;
    ViewScene() {
        doc.setCanvas(Photo());
        for (int i = 0; i < 10; ++i) {
            const Layer& l = doc.AddPhotograph(Photo(), 3000, 2000);
            doc.SetLayerLocation(l, FloatRect{float(i * 100), float(i * 80), float(i * 100 + kW), float(i * 80 + kH)});
            doc.SetLayerOpacity(200);
        }
        doc.SetSelection(nullptr);
    }
    ViewGeometry geometry(float scale) const {
        const int vw = 1280, vh = 800;
        ViewGeometry g{scale, 0, 0, vw, vh};
        g.originX = std::max(0.0, (vw - kW * double(scale)) / 2);
        g.originY = std::max(0.0, (vh - kH * double(scale)) / 2);
        return g;
    }
};

ViewScene& Scene() {
    static ViewScene scene;
    return scene;
}

float FitScaleOfScene() { return *FitScale(kW, kH, 1280, 800); }

// A warm frame: every picture's shown part is kept, and the whole view is
// composed again from them (what a scroll or a move of a view-sized layer
// costs at worst; an unchanged frame is not painted at all).
void BM_ViewPaintWarm(benchmark::State& state) {
    ViewScene& s = Scene();
    const float scale = state.range(0) ? FitScaleOfScene() : 1.f;
    Bitmap32 buffer;
    ViewCache cache;
    RenderView(s.doc, s.geometry(scale), ViewBackground{}, buffer, cache);
    for (auto _ : state) {
        cache.forgetFrame();
        RenderView(s.doc, s.geometry(scale), ViewBackground{}, buffer, cache);
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) ? "fit zoom" : "100%");
}
BENCHMARK(BM_ViewPaintWarm)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first frame after a zoom step: the pyramids were made when the pictures
// arrived; every frame here is one wheel step from the one before (fit zoom
// and 1.1 times smaller in turn), so each picture's shown part is made anew.
void BM_ViewPaintAfterZoom(benchmark::State& state) {
    ViewScene& s = Scene();
    Bitmap32 buffer;
    ViewCache cache;
    const float fit = FitScaleOfScene();
    RenderView(s.doc, s.geometry(fit / 1.1f), ViewBackground{}, buffer, cache);
    bool smaller = false;
    for (auto _ : state) {
        RenderView(s.doc, s.geometry(smaller ? fit / 1.1f : fit), ViewBackground{}, buffer, cache);
        smaller = !smaller;
        benchmark::ClobberMemory();
    }
    state.SetLabel("fit zoom, one wheel step");
}
BENCHMARK(BM_ViewPaintAfterZoom)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Every effect and filter on a 6000 x 4000 canvas, through the same frame the
// menu commands use (the untouched picture kept for Cancel, alpha handling).
void BM_Effect(benchmark::State& state, const std::string& name) {
    Document doc;
    doc.setCanvas(Photo());
    Random random(1);
    // The registry's names, and the benchmark names kept from before: "grey" is
    // the monochrome filter, "brighten" and "contrast" run at the catalogue's strengths.
    const std::string effect = name == "grey" ? "mono" : name;
    EffectArgs s;
    if (effect == "spray") s.set("amount", 10);
    if (effect == "post") s.set("amount", 32);
    if (effect == "wave") s = EffectArgs{{"amount", 20}, {"interference", 5}};
    if (effect == "sharpen") s.set("amount", 3);
    if (effect == "blur") s = EffectArgs{{"amount", 2}, {"defocus", 1}};
    if (effect == "brighten") s.set("amount", 70);
    if (effect == "contrast") s.set("amount", 90);
    Bitmap32 balanced = name == "balance" ? Photo() : Bitmap32();
    for (auto _ : state) {
        if (name == "balance") ColourBalance(balanced, 20, -10, 5, true);
        else SetTargetPixels(doc, EffectResult(doc.target(), doc.bitmapSelected(), effect, s, random));
        benchmark::ClobberMemory();
    }
    SetBytes(state, std::size_t{4} * kW * kH);
}

const bool kEffectBenchmarks = [] {
    std::vector<std::string> names;
    for (const EffectDef& e : EffectRegistry())
        if (std::string(e.name) != "mono") names.push_back(e.name);
    names.push_back("grey");
    names.push_back("balance");
    for (const auto& n : names)
        benchmark::RegisterBenchmark(("BM_Effect/" + n).c_str(), [n](benchmark::State& st) { BM_Effect(st, n); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    return true;
}();

// Free rotation of a 6000 x 4000 layer by 30 degrees (resample to its shown
// size, turn colours and mask, linear sampling).
void BM_FreeRotation30(benchmark::State& state) {
    Document doc;
    doc.setCanvas(Bitmap32(100, 100));
    const Layer& l = doc.AddPhotograph(Photo(), 0, 0);
    doc.SetLayerLocation(l, FloatRect{0, 0, kW, kH});
    const RotationCopy copy{l.bitmap, l.location};
    for (auto _ : state) {
        LayerPicture turned = RotatedLayer(copy, 30, true);
        DocumentEdit edit(doc, UndoKind::None);
        edit.SetPixels(l, std::move(turned.bitmap));
        edit.SetPlacement(l, turned.location);
        edit.Commit();
    }
    SetBytes(state, std::size_t{4} * kW * kH);
}
BENCHMARK(BM_FreeRotation30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ImageSizeToHalf(benchmark::State& state) {
    Document doc;
    for (auto _ : state) {
        state.PauseTiming();
        doc.setCanvas(Photo());
        state.ResumeTiming();
        CommitImageSize(doc, ResizedCanvas(doc.canvas(), kW / 2, kH / 2, static_cast<int>(state.range(0))));
    }
    state.SetLabel(state.range(0) == 0 ? "nearest" : state.range(0) == 1 ? "linear" : "spline");
    SetBytes(state, std::size_t{4} * kW * kH);
}
BENCHMARK(BM_ImageSizeToHalf)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FlattenTenLayers(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Document doc;
        doc.setCanvas(Photo());
        for (int i = 0; i < 10; ++i) {
            const Layer& l = doc.AddPhotograph(Photo(), 3000, 2000);
            doc.SetLayerLocation(l, FloatRect{float(i * 10), float(i * 10), float(i * 10 + kW), float(i * 10 + kH)});
            doc.SetLayerOpacity(200);
        }
        state.ResumeTiming();
        FlattenLayers(doc);
    }
    SetBytes(state, std::size_t{4} * kW * kH * 10);
}
BENCHMARK(BM_FlattenTenLayers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A project of a 6000 x 4000 canvas and ten such layers (about 1 GB), saved
// and loaded, next to plain writing and reading of the same number of bytes.
const std::string kProjectPath = "/tmp/viramo_bench.zrt";

void BM_ProjectSave(benchmark::State& state) {
    ViewScene& s = Scene();
    std::size_t bytes = 0;
    for (auto _ : state) {
        SaveProject(s.doc, kProjectPath);
        state.PauseTiming();
        bytes = ReadFileBytes(kProjectPath).size();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_ProjectLoad(benchmark::State& state) {
    SaveProject(Scene().doc, kProjectPath);
    std::size_t bytes = 0;
    for (auto _ : state) {
        OpenedFile f = ReadDocumentFile(kProjectPath);
        benchmark::DoNotOptimize(f.layers.size());
        bytes = 0;
    }
    bytes = ReadFileBytes(kProjectPath).size();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ProjectLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// What a file manager asks for a 24-megapixel project: its canvas and a
// photograph layer of the same size reduced to 256 pixels, read a band at a
// time. The goal is under 300 ms, in a few megabytes.
void BM_ProjectThumbnail(benchmark::State& state) {
    const std::string path = "/tmp/viramo_bench_thumb.zrt";
    {
        Document d;
        d.setCanvas(Photo());
        const Layer& l = d.AddPhotograph(Photo(), 0, 0);
        d.SetLayerLocation(l, FloatRect{1000, 800, 4000, 2800});
        SaveProject(d, path);
    }
    for (auto _ : state) benchmark::DoNotOptimize(MakeThumbnail(path, 256).width());
    std::remove(path.c_str());
}
BENCHMARK(BM_ProjectThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_DiskCopySameBytes(benchmark::State& state) {
    SaveProject(Scene().doc, kProjectPath);
    const std::string copy = kProjectPath + ".copy";
    std::size_t bytes = 0;
    for (auto _ : state) {
        const Bytes data = ReadFileBytes(kProjectPath);
        WriteFileAtomic(copy, data);
        bytes = data.size();
    }
    ::unlink(copy.c_str());
    ::unlink(kProjectPath.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetLabel("read + write of the project's bytes");
}
BENCHMARK(BM_DiskCopySameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The project a person saves: a 24-megapixel canvas and three photograph
// layers of its size, against dd writing the same bytes (fsync'd, as our save
// is) in the same process's turn.
const Document& ThreeLayerProject() {
    static const Document* doc = [] {
        auto* d = new Document;
        d->setCanvas(Photo());
        for (int i = 0; i < 3; ++i) {
            const Layer& l = d->AddPhotograph(Photo(), 0, 0);
            d->SetLayerLocation(l, FloatRect{float(i * 200), float(i * 150), float(i * 200 + kW), float(i * 150 + kH)});
        }
        d->SetSelection(nullptr);
        return d;
    }();
    return *doc;
}
const std::string kThreeLayerPath = "/tmp/viramo_bench_3.zrt";

void BM_ProjectSaveThreeLayers(benchmark::State& state) {
    const Document& doc = ThreeLayerProject();
    for (auto _ : state) SaveProject(doc, kThreeLayerPath);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ReadFileBytes(kThreeLayerPath).size()));
}
BENCHMARK(BM_ProjectSaveThreeLayers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DdSameBytes(benchmark::State& state) {
    SaveProject(ThreeLayerProject(), kThreeLayerPath);
    const std::string copy = kThreeLayerPath + ".dd";
    const std::string cmd = "dd if=" + kThreeLayerPath + " of=" + copy + " bs=4M conv=fsync status=none";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) return state.SkipWithError("dd failed");
    ::unlink(copy.c_str());
    ::unlink(kThreeLayerPath.c_str());
    state.SetLabel("dd bs=4M conv=fsync of the project's bytes");
}
BENCHMARK(BM_DdSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// "bench --memory": the peak resident memory of two jobs, each run in a
// process of its own forked before anything was allocated, so its peak is
// the job's own (the process's code and libraries included, a few MiB).
long peakKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

long residentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Runs job in a child process; false when it failed.
bool inChild(const std::function<void()>& job) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        job();
        std::fflush(stdout);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int MemoryReport() {
    const std::string jpeg = "/tmp/viramo_bench_memory.jpg";
    const double decodedMiB = 4.0 * kW * kH / (1 << 20);
    bool ok = inChild([&] { WriteFileAtomic(jpeg, PhotoJpeg()); });
    ok = ok && inChild([&] {
        const long before = peakKiB();
        OpenedFile f = ReadDocumentFile(jpeg);
        benchmark::DoNotOptimize(f.canvas.bits());
        const double peak = peakKiB() / 1024.0;
        std::printf("open a %d x %d JPEG: peak %.0f MiB resident (%.0f MiB before), decoded %.0f MiB: %.2f x\n", kW,
                    kH, peak, before / 1024.0, decodedMiB, peak / decodedMiB);
    });
    ok = ok && inChild([&] {
        Document doc;
        doc.setCanvas(Photo());
        for (int i = 0; i < 10; ++i) {
            const Layer& l = doc.AddPhotograph(Photo(), kW / 2, kH / 2);
            doc.SetLayerLocation(l, FloatRect{0, 0, float(kW), float(kH)});
        }
        doc.SetSelection(nullptr);
        std::printf("a %d x %d document with 10 full-size layers: %.0f MiB resident, peak %.0f MiB\n", kW, kH,
                    residentKiB() / 1024.0, peakKiB() / 1024.0);
    });
    ::unlink(jpeg.c_str());
    return ok ? 0 : 1;
}

// Dragging a layer at fit zoom, 3 canvas pixels a step back and forth: only
// where it was and is now is painted. Arg 1: the top 6000 x 4000 layer (most
// of the view); arg 0: a 600 x 400 layer added on top.
void BM_ViewPaintAfterMove(benchmark::State& state) {
    ViewScene& s = Scene();
    const Layer* l = &s.doc.layer(9);
    if (!l->isBitmap()) {
        state.SkipWithError("the scene's top layer is not a bitmap layer");
        return;
    }
    if (!state.range(0)) {
        Bitmap32 small(600, 400);
        std::copy_n(Photo().bits(), small.pixelCount(), small.bits());
        l = &s.doc.AddPhotograph(small, 3000, 2000);
        s.doc.SetSelection(nullptr);
    }
    const FloatRect home = l->location;
    Bitmap32 buffer;
    ViewCache cache;
    const ViewGeometry g = s.geometry(FitScaleOfScene());
    RenderView(s.doc, g, ViewBackground{}, buffer, cache);
    long long painted = 0;
    int step = 0;
    for (auto _ : state) {
        const float d = 3.f * (++step & 7);
        s.doc.SetLayerLocation(*l, FloatRect{home.left + d, home.top + d, home.right + d, home.bottom + d});
        const Rect r = RenderView(s.doc, g, ViewBackground{}, buffer, cache);
        painted += static_cast<long long>(r.width()) * r.height();
        benchmark::ClobberMemory();
    }
    s.doc.SetLayerLocation(*l, home);
    if (!state.range(0)) {
        s.doc.SetSelection(l);
        s.doc.DeleteSelection();
    }
    state.counters["painted px"] = static_cast<double>(painted) / static_cast<double>(state.iterations());
    state.SetLabel(state.range(0) ? "view-sized layer" : "600 x 400 layer");
}
BENCHMARK(BM_ViewPaintAfterMove)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Scrolling at 200 %, 40 buffer pixels a step back and forth: the shown
// parts kept with a margin serve the new frame, which is composed again whole.
void BM_ViewPaintScroll(benchmark::State& state) {
    ViewScene& s = Scene();
    ViewGeometry g = s.geometry(2.f);
    g.originX = -5000;
    g.originY = -3000;
    Bitmap32 buffer;
    ViewCache cache;
    RenderView(s.doc, g, ViewBackground{}, buffer, cache);
    int step = 0;
    for (auto _ : state) {
        g.originX = -5000 - 40 * (++step & 1);
        RenderView(s.doc, g, ViewBackground{}, buffer, cache);
        benchmark::ClobberMemory();
    }
    state.SetLabel("200%");
}
BENCHMARK(BM_ViewPaintScroll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The halved copies of one 6000 x 4000 picture, made off the window's thread
// when a picture arrives (the copy the window takes for it: BM_OnePassCopy).
void BM_ViewPyramid(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(BuildPyramid(Photo()));
    SetBytes(state, std::size_t{4} * kW * kH);
}
BENCHMARK(BM_ViewPyramid)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening a 6000 x 4000 JPEG to the first fitted frame in a 1280 x 800 view,
// as "Открыть" does it: read and decode, the document made from it, the copy
// kept as the photograph templates place (arg 1; arg 0 without it), the frame
// (the canvas is drawn nearest, so it needs no pyramid). Compare with
// BM_JpegDecode.
void BM_OpenJpegToFirstFrame(benchmark::State& state) {
    const std::string path = "/tmp/viramo_bench_open.jpg";
    WriteFileAtomic(path, PhotoJpeg());
    Bitmap32 buffer;
    for (auto _ : state) {
        Document doc;
        ApplyOpenedFile(doc, ReadDocumentFile(path));
        if (state.range(0)) doc.TakeCanvasAsPhoto();
        bench::FirstFittedFrame(doc, buffer);
        benchmark::ClobberMemory();
    }
    ::unlink(path.c_str());
    state.SetLabel(state.range(0) ? "with the kept copy" : "without the kept copy");
}
BENCHMARK(BM_OpenJpegToFirstFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The card step at print size: a 6000 x 4000 photograph into an A5 card at
// 300 dpi (2480 x 1754, a JPEG as the shipped cards are, its in-mask and its
// description written beforehand). Arg 0: a flat window; arg 1: the photograph
// warped onto four corners. "Просмотр": the card chosen (card and in-mask read,
// the window opened, the photograph placed under it) to the first fitted frame
// in a 1280 x 800 view, as the window runs it: the first template of the
// document, so the step also takes the picture as seen for the photograph and
// keeps the document for "Снять рамку"; "Готово": the card and photograph
// flattened.
void BM_CardPreview(benchmark::State& state) {
    const std::string card = CardTemplate(state.range(0) != 0);
    Bitmap32 buffer;
    for (auto _ : state) {
        state.PauseTiming();
        Document doc;
        doc.setCanvas(Photo());  // the photograph the user opened
        state.ResumeTiming();
        RunCardStep(doc, card, Mone::None);
        FirstFittedFrame(doc, buffer);
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) ? "Просмотр, perspective" : "Просмотр, flat");
}
BENCHMARK(BM_CardPreview)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CardFinish(benchmark::State& state) {
    const std::string card = CardTemplate(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        Document doc;
        doc.SetSourcePhoto(Photo());
        ApplyChosenCard(doc, card, Mone::None);
        state.ResumeTiming();
        FinishTemplate(doc, doc.Flatten(), true);
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) ? "Готово, perspective" : "Готово, flat");
}
BENCHMARK(BM_CardFinish)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--memory") == 0) return MemoryReport();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
