#pragma once
// The description of a collage template (the ".INI" beside its card): where
// the photograph's window lies on the card and, for a card seen at an angle,
// the corners the photograph is warped onto.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace viramo {

struct TemplateFrame {
    // Section "Frame": x0, y0 the window's left and top; x1, y1 its width and
    // height (not its right and bottom), all in card pixels.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // "Pers" = "1": the photograph is warped onto the corners px, py (0 top-left,
    // 1 top-right, 2 bottom-right, 3 bottom-left of the photograph).
    bool perspective = false;
    std::array<int, 4> px{}, py{};
    // "Rotate" = "5": the warped photograph's width follows its top edge;
    // otherwise it follows the ratio of its left and right edge heights.
    bool topEdgeWidth = false;
};

// Parses the text of a description; path only names the file in errors.
// Throws TemplateError naming the key: a missing key ("missing key \"x1\""),
// a value that is not a whole number, a window without area; the corners are
// required only for a perspective window.
TemplateFrame ParseTemplateDescription(std::string_view text, const std::string& path);

// A collage of several photographs has a window for each: the first in
// "Frame", the others in "Frame2", "Frame3", ... with the same keys (so a
// reader that knows only "Frame" sees the first window alone). Its in-mask
// opens them all. The windows in order; the first section without any of
// the window's keys ends the list; a further window with a broken key is an
// error as the first is.
inline constexpr int kMaxTemplateWindows = 8;
std::vector<TemplateFrame> ParseTemplateWindows(std::string_view text, const std::string& path);

// Reads and parses a description file. Throws TemplateError (a missing or
// unreadable file included).
TemplateFrame ReadTemplateDescription(const std::string& path);
std::vector<TemplateFrame> ReadTemplateWindows(const std::string& path);

}  // namespace viramo
