/*
 * Reads and writes the view, window-placement and recent-files settings, and fits a saved window
 * onto the screens. The view setting is one line, either CHESS or a colour name. The window record
 * is a fixed 24-byte little-endian layout, read and written through readI32 and writeI32.
 * PlaceWindow copies the saved rectangle into 64-bit values before choosing a screen and clamping.
 * RecentList keeps one to five captions, with kEmptyRecent standing for an empty list, and
 * loadFileText trims the file to the lines it needs before handing them to load.
 */
#include "core/document/Settings.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/document/TextCodec.h"

namespace viramo {

ViewSettings ParseViewSettings(const std::string& fileText) {
    ViewSettings v;
    // Only the first line is decoded: a file of a million empty lines costs nothing.
    const std::vector<std::string> lines = DecodeTextLines(fileText.substr(0, fileText.find('\n')));
    if (lines.empty()) return v;
    // Cut to 30 bytes before matching, the same limit FormatViewSettings writes.
    const std::string first = lines[0].substr(0, 30);
    if (first == "CHESS") {
        v.chess = true;
        return v;
    }
    // A name that StringToPlatformColor does not know leaves the default clGray.
    if (auto c = StringToPlatformColor(first)) v.color = *c;
    return v;
}

std::string FormatViewSettings(const ViewSettings& v) {
    if (v.chess) return "CHESS";
    return PlatformColorToString(v.color).substr(0, 30);
}

namespace {
std::int32_t readI32(const Bytes& b, size_t at) {
    std::uint32_t v = 0;
    // Little-endian, with byte at+0 the lowest; bytes 01 00 00 80 give 0x80000001, which reads as
    // -2147483647.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
    return static_cast<std::int32_t>(v);
}
void writeI32(Bytes& b, size_t at, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace

FormSettings ParseFormSettings(const Bytes& file) {
    FormSettings f;
    // A file shorter than one record leaves valid false, so the designed window is kept.
    if (file.size() < 24) return f;
    // A state above 2 is read as normal (0).
    f.state = file[0] <= 2 ? file[0] : 0;
    f.reserved = {file[1], file[2], file[3]};
    f.left = readI32(file, 4);
    f.top = readI32(file, 8);
    f.width = readI32(file, 12);
    f.height = readI32(file, 16);
    f.side = readI32(file, 20);
    f.valid = true;
    return f;
}

Bytes FormatFormSettings(const FormSettings& f) {
    Bytes b(24, 0);
    b[0] = f.state;
    b[1] = f.reserved[0];
    b[2] = f.reserved[1];
    b[3] = f.reserved[2];
    writeI32(b, 4, f.left);
    writeI32(b, 8, f.top);
    writeI32(b, 12, f.width);
    writeI32(b, 16, f.height);
    // Any side other than 1 is written as 2, so a record read back always has side 1 or 2.
    writeI32(b, 20, f.side == 1 ? 1 : 2);
    return b;
}

Rect PlaceWindow(const FormSettings& saved, const std::vector<Rect>& given) {
    struct Area {
        std::int64_t left, top, right, bottom;
        std::int64_t width() const { return right - left; }
        std::int64_t height() const { return bottom - top; }
    };
    std::vector<Area> screens;
    for (const Rect& r : given)
        if (!r.empty()) screens.push_back({r.left, r.top, r.right, r.bottom});
    // With no non-empty area given, one 800 x 600 screen at the origin is used.
    if (screens.empty()) screens.push_back({0, 0, 800, 600});

    const std::int64_t left = saved.left, top = saved.top;
    // Sides are raised before overlap is measured; a saved width of 0 counts as 100.
    const std::int64_t width = std::max<std::int64_t>(saved.width, kMinWindowSide);
    const std::int64_t height = std::max<std::int64_t>(saved.height, kMinWindowSide);
    auto overlap = [](std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
        return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
    };
    // The screen it overlaps most (areas below 2^63: sides below 2^32), else the nearest.
    const Area* home = nullptr;
    std::int64_t best = 0;
    for (const Area& s : screens) {
        const std::int64_t a = overlap(left, left + width, s.left, s.right) * overlap(top, top + height, s.top, s.bottom);
        // The comparison is strict, so on equal overlap the earlier screen (the primary first)
        // wins, and zero overlap everywhere leaves home null for the nearest-centre search.
        if (a > best) best = a, home = &s;
    }
    if (!home) {
        double nearest = std::numeric_limits<double>::infinity();
        const double cx = static_cast<double>(left) + static_cast<double>(width) / 2;
        const double cy = static_cast<double>(top) + static_cast<double>(height) / 2;
        for (const Area& s : screens) {
            const double dx = cx - static_cast<double>(s.left + s.right) / 2, dy = cy - static_cast<double>(s.top + s.bottom) / 2;
            if (dx * dx + dy * dy < nearest) nearest = dx * dx + dy * dy, home = &s;
        }
    }
    // A 3000-wide window on a 1920-wide home screen gets width 1920; the height leaves
    // kTitleBarHeight free for the title bar.
    const std::int64_t w = std::clamp<std::int64_t>(width, 1, home->width());
    const std::int64_t h = std::clamp<std::int64_t>(height, 1, std::max<std::int64_t>(1, home->height() - kTitleBarHeight));

    // Reachable when, on some screen, both the title bar's top (top - 30) and the window's top lie
    // within the screen's height, and at least min(w, 100) pixels of the window's span cross that
    // screen.
    bool reachable = false;
    for (const Area& s : screens)
        reachable = reachable || (top - kTitleBarHeight >= s.top && top <= s.bottom &&
                                  overlap(left, left + w, s.left, s.right) >= std::min<std::int64_t>(w, kTitleBarGrip));
    std::int64_t x = left, y = top;
    if (!reachable) {
        // Moved wholly onto home, with its top kTitleBarHeight below the screen's top where the
        // screen is tall enough: for home 0..1080 and h 1000, y is clamped to 30..80, so a top of
        // -500 becomes 30.
        x = std::clamp(left, home->left, home->right - w);
        y = std::clamp(top, std::min(home->top + kTitleBarHeight, home->bottom - h), home->bottom - h);
    }
    return Rect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + w), static_cast<int>(y + h)};
}

RecentList::RecentList() : captions_{kEmptyRecent} {}

void RecentList::load(const std::vector<std::string>& lines) {
    captions_ = {kEmptyRecent};
    marked_ = -1;
    // No lines, or "Clear" as the first line, keeps the single kEmptyRecent entry.
    if (lines.empty() || lines[0] == "Clear") return;
    std::vector<std::string> kept;
    for (const auto& l : lines) {
        if (l.empty()) continue;  // a blank line names no file
        kept.push_back(l);
        // At most five non-blank lines are taken; if every line is blank, the placeholder stays.
        if (kept.size() == 5) break;
    }
    if (!kept.empty()) captions_ = kept;
}

void RecentList::loadFileText(const std::string& text) {
    // Only the first five lines that name a file are decoded: the rest is never
    // shown, and a file of a million empty lines must cost nothing. Blank lines
    // are ASCII, so leaving them out changes no choice of code page; one stays
    // in front when the file starts with it, as it keeps a "Clear" after it
    // from counting.
    const bool bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::string needed = bom ? "\xEF\xBB\xBF" : "";
    std::size_t p = bom ? 3 : 0;
    int named = 0;
    for (bool first = true; p < text.size() && named < 5; first = false) {
        std::size_t end = text.find('\n', p);
        if (end == std::string::npos) end = text.size();
        // A line holding only '\r' is blank too, as CRLF files give.
        const bool blank = end == p || (end == p + 1 && text[p] == '\r');
        if (!blank) {
            needed.append(text, p, end - p);
            needed += '\n';
            ++named;
        } else if (first) {
            needed += '\n';
        }
        // A last line without '\n' is still taken, since end falls back to text.size().
        p = end + 1;
    }
    load(DecodeTextLines(needed));
}

std::string RecentList::fileText() const {
    std::string out;
    // Every caption ends with CRLF, so an empty list writes the placeholder line.
    for (const auto& c : captions_) out += c + "\r\n";
    return out;
}

bool RecentList::IsNewRecentFile(const std::string& path) const {
    for (const auto& c : captions_)
        if (c == path) return false;
    return true;
}

void RecentList::AddRecentFile(const std::string& path) {
    // The empty list's lone placeholder is replaced, not shifted down.
    if (captions_.size() == 1 && captions_[0] == kEmptyRecent) {
        captions_[0] = path;
    } else {
        // The list grows by one until it holds five; after that, the last entry falls off as every
        // entry moves down one place.
        if (captions_.size() < 5) captions_.emplace_back();
        for (size_t i = captions_.size() - 1; i > 0; --i) captions_[i] = captions_[i - 1];
        captions_[0] = path;
    }
    marked_ = 0;
}

std::array<std::string, 4> RecentList::startLabels() const {
    std::array<std::string, 4> labels;
    // Entries past the list's end show kEmptyRecent.
    for (size_t i = 0; i < 4; ++i) labels[i] = i < captions_.size() ? FileNamePart(captions_[i]) : kEmptyRecent;
    return labels;
}

}  // namespace viramo
