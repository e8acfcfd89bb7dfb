// Instruction counts of the pixel work, for a machine too busy for clocks:
//   valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file=/tmp/counts.%p
//     build/bench/bench_counts [WIDTH HEIGHT] [FILTER]
// then bench/count_report /tmp/counts.PID*. Each job runs once on a photograph-like
// picture (3000 x 2000 unless given) with the counter on for that job alone, every
// thread counted; the report divides each by the one plain src -> dst pass.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#endif

#include "CardFixture.h"
#include "core/commands/EffectCommands.h"
#include "core/commands/Geometry.h"
#include "core/commands/PreviewSession.h"
#include "core/composition/CardStep.h"
#include "core/fx/Filters.h"
#include "core/gfx/Blend.h"

using namespace viramo;

namespace {

Bitmap32 MakePhoto(int w, int h) {
    Bitmap32 b(w, h);
    std::uint32_t seed = 1;
    for (int y = 0; y < h; ++y) {
        Color32* row = b.scanLine(y);
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int n = static_cast<int>(seed >> 29);
            row[x] = MakeColor32((x * 255 / w + n) & 0xFF, (y * 255 / h + n) & 0xFF, ((x + y) / 40 + n) & 0xFF);
        }
    }
    return b;
}

// The arguments the benchmarks give (bench_core.cpp's BM_Effect).
EffectArgs ArgsOf(const std::string& effect) {
    EffectArgs s;
    if (effect == "spray") s.set("amount", 10);
    if (effect == "post") s.set("amount", 32);
    if (effect == "wave") s = EffectArgs{{"amount", 20}, {"interference", 5}};
    if (effect == "sharpen") s.set("amount", 3);
    if (effect == "blur") s = EffectArgs{{"amount", 2}, {"defocus", 1}};
    if (effect == "brighten") s.set("amount", 70);
    if (effect == "contrast") s.set("amount", 90);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int w = 3000, h = 2000;
    const char* filter = nullptr;
    if (argc >= 3) {
        w = std::atoi(argv[1]);
        h = std::atoi(argv[2]);
    }
    if (argc == 2) filter = argv[1];
    if (argc >= 4) filter = argv[3];
    const Bitmap32 photo = MakePhoto(w, h);

    std::vector<std::pair<std::string, std::function<void()>>> jobs;
    Random random(1);
    Document doc;
    doc.setCanvas(photo);

    jobs.emplace_back("copy", [&] {
        Bitmap32 dst = Bitmap32::Uninitialised(w, h);
        DrawAt(dst, 0, 0, photo);
    });
    for (const EffectDef& e : EffectRegistry()) {
        const std::string name = e.name;
        // As the menu runs it: the untouched target kept, the result, the undo record.
        jobs.emplace_back("menu/" + name, [&, name] {
            CommitEffectResult(doc, EffectResult(doc.target(), doc.bitmapSelected(), name, ArgsOf(name), random));
        });
        // As the menu ran it before: a preview session's copy of the target, then a copy for the undo.
        jobs.emplace_back("session/" + name, [&, name] {
            PreviewSession session(doc, UndoKind::Effect);
            session.Commit(EffectResult(session.original(), session.onLayer(), name, ArgsOf(name), random));
        });
        jobs.emplace_back("frame/" + name, [&, name] {
            SetTargetPixels(doc, EffectResult(doc.target(), doc.bitmapSelected(), name, ArgsOf(name), random));
        });
    }
    // The tone and colour dialogs: one preview from the kept copy, then OK.
    jobs.emplace_back("dialog/brightness+contrast", [&] {
        PreviewSession session(doc, UndoKind::Effect);
        Bitmap32 result;
        ApplyBrightnessContrast(session.original(), result, 70, 90, true);
        session.Show(result);
        session.Commit(std::move(result));
    });
    jobs.emplace_back("dialog/balance", [&] {
        PreviewSession session(doc, UndoKind::Effect);
        Bitmap32 result;
        ApplyColourBalance(session.original(), result, 20, -10, 5, true);
        session.Show(result);
        session.Commit(std::move(result));
    });
    jobs.emplace_back("preview/brightness+contrast", [&] {
        Bitmap32 result;
        ApplyBrightnessContrast(photo, result, 70, 90, true);
    });
    jobs.emplace_back("preview/brightness", [&] {
        Bitmap32 result;
        ApplyBrightnessContrast(photo, result, 70, 0, true);
    });
    jobs.emplace_back("preview/contrast", [&] {
        Bitmap32 result;
        ApplyBrightnessContrast(photo, result, 0, 90, true);
    });
    jobs.emplace_back("preview/balance", [&] {
        Bitmap32 result;
        ApplyColourBalance(photo, result, 20, -10, 5, true);
    });

    Document rotation;
    rotation.setCanvas(Bitmap32(100, 100));
    const Layer& l = rotation.AddPhotograph(photo, 0, 0);
    rotation.SetLayerLocation(l, FloatRect{0, 0, float(w), float(h)});
    const RotationCopy copy{l.bitmap, l.location};
    jobs.emplace_back("rotate30", [&] { (void)RotatedLayer(copy, 30, true); });

    // The card step at print size (bench_core.cpp's BM_CardPreview and
    // BM_CardFinish): "Просмотр" to the first fitted frame, then "Готово".
    for (const bool perspective : {false, true}) {
        const std::string kind = perspective ? "perspective" : "flat";
        jobs.emplace_back("card/finish/" + kind, [&, perspective, kind] {
            const std::string setup = "card/setup/" + kind, preview = "card/preview/" + kind;
            const std::string card = bench::CardTemplate(perspective);
            Document step;
            step.SetSourcePhoto(photo);
            Bitmap32 buffer;
            CALLGRIND_DUMP_STATS_AT(setup.c_str());
            ApplyChosenCard(step, card, Mone::None);
            bench::FirstFittedFrame(step, buffer);
            CALLGRIND_DUMP_STATS_AT(preview.c_str());
            FinishTemplate(step, step.Flatten(), true);
        });
    }

    for (auto& [name, job] : jobs) {
        if (filter && name.find(filter) == std::string::npos) continue;
        doc.setCanvas(photo);  // every job on the same picture
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_ZERO_STATS;
        job();
        CALLGRIND_DUMP_STATS_AT(name.c_str());
        CALLGRIND_STOP_INSTRUMENTATION;
        std::printf("%s\n", name.c_str());
        std::fflush(stdout);
    }
    return 0;
}
