// Drawing a caption as the editor does: 60 lines at 64 points (about 85 pixels
// a line at the screen's 96 dots per inch), the caption a card at print size
// (2480 x 1754) gets when it is written all over. Both backgrounds: the
// transparent one draws a mask and turns it into the picture, the other draws
// on the opaque rectangle.
//   QT_QPA_PLATFORM=offscreen build/bin/bench_caption
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <string>
#include <vector>

#include "ui/common/CaptionFont.h"

using namespace viramo;

namespace {

std::vector<CaptionLine> SixtyLines() {
    static const char* const kWords[] = {"С днём рождения!", "Желаем счастья", "и радости,",     "здоровья",
                                         "и любви",          "в каждый день",  "Happy birthday", "от всей души"};
    std::vector<CaptionLine> lines;
    for (int i = 0; i < 60; ++i) {
        std::string text = std::string(i % 3 == 1 ? "\t" : "") + kWords[i % 8] + " " + kWords[(i * 5 + 3) % 8];
        lines.push_back({text, static_cast<CaptionAlignment>(i % 3)});
    }
    return lines;
}

void BM_Caption60Lines64pt(benchmark::State& state) {
    CaptionFontChoice choice;
    const QString entry = StartingFontEntry(ScalableFontFamilies());
    if (!entry.isEmpty()) choice.family = entry;
    choice.points = 64;
    CaptionStyle style;
    style.text = 0xFFC81E3Cu;
    style.background = 0xFFFFFACDu;
    style.transparentBackground = state.range(0) != 0;
    const std::vector<CaptionLine> lines = SixtyLines();
    for (auto _ : state) benchmark::DoNotOptimize(DrawCaption(lines, choice, style));
    // A caption drawn fast but empty would pass for a fast one.
    const Bitmap32 once = DrawCaption(lines, choice, style);
    const Color32 plain = style.transparentBackground ? 0u : style.background;
    const auto inked = std::count_if(once.bits(), once.bits() + once.pixelCount(), [plain](Color32 p) {
        return (p >> 24) != 0 && ((p >> 24) != 0xFF || (p & 0xFFFFFFu) != (plain & 0xFFFFFFu));
    });
    if (inked == 0) return state.SkipWithError("the caption came out without a letter");
    state.counters["inked"] = static_cast<double>(inked);
    state.counters["width"] = once.width();
    state.counters["height"] = once.height();
}
BENCHMARK(BM_Caption60Lines64pt)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
