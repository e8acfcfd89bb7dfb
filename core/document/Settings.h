#pragma once
// The three settings files kept beside the program: "View.atp" (editor
// background), "CForm.atp" (window placement) and "Dirs.lst" (recent files).
// Missing, empty or malformed files give the defaults; nothing here throws on
// reading. Each parser looks only at the bytes it needs (ReadSettingsFile
// already refuses files of more than kMaxSettingsFileBytes).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/gfx/Color.h"
#include "core/gfx/Geometry.h"
#include "core/util/FileIO.h"

namespace viramo {

inline const char* const kEmptyRecent = "Пусто";

struct ViewSettings {
    bool chess = false;               // "Шашкой": the checkerboard background
    PlatformColor color = clGray;     // the background colour otherwise
};
// The first line only, its first 30 characters.
ViewSettings ParseViewSettings(const std::string& fileText);
std::string FormatViewSettings(const ViewSettings& v);  // one line, no line end, at most 30 characters

struct FormSettings {
    std::uint8_t state = 0;                 // 0 normal, 1 minimised, 2 maximised
    std::array<std::uint8_t, 3> reserved{};  // written back as read
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    std::int32_t side = 2;                  // 1 side panel on the left, anything else on the right
    bool valid = false;                     // false: no usable record, keep the designed window
    bool sideLeft() const { return side == 1; }
};
FormSettings ParseFormSettings(const Bytes& file);
Bytes FormatFormSettings(const FormSettings& f);  // one 24-byte record, little-endian

// Where the window of a saved normal-state placement goes, given the available
// areas of the screens (the primary first; none counts as one 800 x 600
// screen). Any values give a window that is on a screen with its title bar
// reachable:
// - each side is at least kMinWindowSide and at most the screen it lands on
//   (the height leaving room for the title bar, kTitleBarHeight above the
//   window's top edge, which the window system adds outside the window);
// - the position is kept when the title bar lies within one screen's height
//   and at least kTitleBarGrip pixels of it (or all of it, if narrower)
//   across that screen; otherwise the window is moved onto the screen it
//   overlaps most, or the one nearest to it.
// All arithmetic is 64-bit, so no saved value can overflow it.
inline constexpr int kMinWindowSide = 100;
inline constexpr int kTitleBarHeight = 30;
inline constexpr int kTitleBarGrip = 100;
Rect PlaceWindow(const FormSettings& saved, const std::vector<Rect>& screens);

// "Недавние фото": one to five entries whose captions are full paths; an empty
// list is the single entry "Пусто".
class RecentList {
public:
    RecentList();
    // From the lines of "Dirs.lst": "Clear" first (or nothing) is an empty list.
    void load(const std::vector<std::string>& lines);
    // From the text of "Dirs.lst", decoding only the lines up to the fifth
    // that names a file: the same list as load(DecodeTextLines(fileText))
    // (whose choice of UTF-8 or the old code page looks at the whole text;
    // here only those lines count).
    void loadFileText(const std::string& fileText);
    // The lines to write: the captions in menu order.
    std::string fileText() const;

    const std::vector<std::string>& captions() const { return captions_; }
    bool empty() const { return captions_.size() == 1 && captions_[0] == kEmptyRecent; }
    // Exact, case-sensitive comparison of whole paths.
    bool IsNewRecentFile(const std::string& path) const;
    // Adds a path that is not listed yet as entry 0 (keeping at most five) and marks it.
    void AddRecentFile(const std::string& path);
    int marked() const { return marked_; }  // -1: no entry marked
    void mark(int entry) { marked_ = entry; }
    // Start-page labels: the file-name part of entries 0..3, "Пусто" where there is none.
    std::array<std::string, 4> startLabels() const;

private:
    std::vector<std::string> captions_;
    int marked_ = -1;
};

}  // namespace viramo
