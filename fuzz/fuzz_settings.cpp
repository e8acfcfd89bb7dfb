// The parsers of the settings files fed arbitrary bytes: they never throw nor
// crash, and what they give back is usable.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/document/Settings.h"
#include "core/document/TextCodec.h"

using namespace viramo;

namespace {
[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

#if defined(VIRAMO_FUZZ_FORM)
// Up to three screens from the bytes after the record, each of a size a real
// one may have (at least 200 pixels a side, within 100000 of the origin).
std::vector<Rect> screensFrom(const std::uint8_t* data, std::size_t size) {
    std::vector<Rect> screens;
    for (std::size_t at = 24; at + 8 <= size && screens.size() < 3; at += 8) {
        auto v = [&](std::size_t i) { return static_cast<int>(data[at + i] | (data[at + i + 1] << 8)); };
        const int left = v(0) * 3 - 100000, top = v(2) * 3 - 100000;
        screens.push_back({left, top, left + 200 + v(4) % 8000, top + 200 + v(6) % 8000});
    }
    return screens;
}
#endif
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
#if defined(VIRAMO_FUZZ_VIEW)
    const ViewSettings v = ParseViewSettings(text);
    const std::string line = FormatViewSettings(v);
    if (line.size() > 30) broken("the View.atp line is longer than 30 characters");
    const ViewSettings again = ParseViewSettings(line);
    if (again.chess != v.chess || (!v.chess && again.color != v.color)) broken("View.atp does not read back");
#elif defined(VIRAMO_FUZZ_FORM)
    const FormSettings f = ParseFormSettings(Bytes(data, data + size));
    const FormSettings back = ParseFormSettings(FormatFormSettings(f));
    if (!back.valid || back.left != f.left || back.top != f.top || back.width != f.width ||
        back.height != f.height || back.state != f.state || back.sideLeft() != f.sideLeft())
        broken("CForm.atp does not read back");
    const std::vector<Rect> screens = screensFrom(data, size);
    const Rect r = PlaceWindow(f, screens);
    if (r.width() < 1 || r.height() < 1) broken("the window has no size");
    bool reachable = screens.empty();
    for (const Rect& s : screens) {
        const int across = std::min(r.right, s.right) - std::max(r.left, s.left);
        reachable = reachable || (r.top - kTitleBarHeight >= s.top && r.top <= s.bottom &&
                                  across >= std::min(r.width(), kTitleBarGrip));
    }
    if (!reachable) broken("the window's title bar is on no screen");
#elif defined(VIRAMO_FUZZ_RECENT)
    RecentList r;
    r.loadFileText(text);
    const auto& c = r.captions();
    if (c.empty() || c.size() > 5) broken("the recent list has a wrong number of entries");
    const std::string body = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
    // When the whole text is UTF-8, decoding a part of it chooses as decoding all
    // of it does. Decoding every line of a long text is what loadFileText
    // avoids; it is compared on short ones to keep the runs fast.
    if (size <= 4096 && IsValidUtf8(body)) {
        RecentList all;
        all.load(DecodeTextLines(text));
        if (all.captions() != c) broken("the recent list differs from the one of every line");
    }
    r.AddRecentFile("/fuzz/new.zrt");
    if (r.captions().size() > 5 || r.captions()[0] != "/fuzz/new.zrt") broken("adding to the recent list");
#endif
    return 0;
}
