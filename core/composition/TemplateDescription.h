#pragma once
// The description of a collage template (the ".INI" beside its card): where
// the photograph's window lies on the card and, for a card seen at an angle,
// the corners the photograph is warped onto.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/gfx/Color.h"

namespace viramo {

// Section "Caption": the words a card suggests (its greeting), which the card
// step can add as a caption the customer edits. The card's own picture holds
// no lettering where it has one.
struct SuggestedCaption {
    enum class Align { Left, Center, Right };
    // "Text", UTF-8; "\n" in the file is a line break, "\\" a backslash.
    std::string text;
    // "Font": the font family's name.
    std::string font;
    // "Size": points on the card printed at 300 dots per inch, so the font's
    // em is Size x 300 / 72 card pixels.
    int size = 0;
    // "Style": any of the letters b, i, u (bold, italic, underline); may be empty.
    bool bold = false, italic = false, underline = false;
    // "Color": #RRGGBB, opaque.
    Color32 colour = 0xFF000000;
    // "Align": left, center or right; the lines' alignment among themselves.
    Align align = Align::Center;
    // "X", "Y", "W", "H": the box on the card the caption is centred in, card pixels.
    int x = 0, y = 0, w = 0, h = 0;
};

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
    // Absent when the description has no section "Caption".
    std::optional<SuggestedCaption> caption;
};

// Parses the text of a description; path only names the file in errors.
// Throws TemplateError naming the key: a missing key ("missing key \"x1\""),
// a value that is not a whole number, a window without area; the corners are
// required only for a perspective window. A section "Caption" must hold
// "Text", "Font", "Size", "Color" and the box "X", "Y", "W", "H" ("Style" and
// "Align" may be left out); a value it cannot use is refused naming its key.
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
