#pragma once
// What a caption layer was made from: its text, font and colours. The layer
// keeps it so the caption can be opened in the editor again and drawn anew;
// the project file keeps it beside the layer's picture.
#include <cstdint>
#include <string>
#include <vector>

#include "core/gfx/Bitmap32.h"

namespace viramo {

enum class CaptionAlignment { Left, Centre, Right };  // a justified paragraph counts as left

struct CaptionLine {
    std::string text;  // UTF-8, leading tabs included
    CaptionAlignment alignment = CaptionAlignment::Left;
    bool operator==(const CaptionLine&) const = default;
};

struct CaptionStyle {
    Color32 text = 0xFF000000;
    Color32 background = 0xFFFFFFFF;
    bool transparentBackground = true;
    int transparency = 0;  // percent, 0..80
    bool operator==(const CaptionStyle&) const = default;
};

struct CaptionSource {
    std::vector<CaptionLine> lines;
    std::string family;  // the font's family as the font list names it
    int points = 30;
    bool bold = false, italic = false, underline = false;
    CaptionStyle style;
    double dotsPerInch = 96.0;  // the resolution the points were turned into pixels at
    int canvasHeight = 0;       // the height of the canvas the size was chosen for; 0: not known
    bool operator==(const CaptionSource&) const = default;
};

// Text with '\n' between its lines as a caption's lines, each aligned alike.
std::vector<CaptionLine> CaptionLinesOf(const std::string& text, CaptionAlignment alignment);

// The captions of a project's layers as text: "key=value" lines (see
// KeyValues) after a first line that tells the text for what it is. Each
// caption is given with the index of its layer record.
std::string EncodeCaptionSources(const std::vector<std::pair<std::size_t, const CaptionSource*>>& captions);
// True when the bytes start as EncodeCaptionSources starts its text.
bool LooksLikeCaptionSources(const std::uint8_t* data, std::size_t size);
// The captions the text gives, by layer record; a caption whose values are
// out of range or missing is left out. Nothing read is trusted beyond its bounds.
std::vector<std::pair<std::size_t, CaptionSource>> DecodeCaptionSources(const std::string& text);

}  // namespace viramo
