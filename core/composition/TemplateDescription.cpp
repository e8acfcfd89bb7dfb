/*
 * Parses a template's ".INI" description into its windows and optional suggested caption, refusing
 * bad input with a TemplateError that names the file and the key. descriptionText reads the file
 * with a size limit; IniFile parses it; windowOf turns one "Frame" section into a TemplateFrame,
 * and parseCaption reads "Caption" only for the first window. ParseTemplateWindows adds "Frame2"
 * onward until a section lacks every window key. Every number goes through wholeNumber, so any
 * coordinate accepted lies within ±kMaxCoordinate.
 */
#include "core/composition/TemplateDescription.h"

#include <filesystem>
#include <system_error>

#include "core/composition/IniFile.h"
#include "core/composition/TemplateError.h"
#include "core/util/FileIO.h"

namespace viramo {

namespace {

// A description is a dozen short lines; anything far larger is not one.
constexpr std::uintmax_t kMaxDescriptionBytes = 1 << 20;

// Card pixels lie far inside this on either side; the sums and products the
// placement makes of coordinates this size stay exact in int and double.
constexpr int kMaxCoordinate = 1 << 20;

// Three failures are told apart for the caller: the key is missing, it is not a number, or it is
// out of range.
int wholeNumber(const IniFile& ini, const char* section, const char* key, const std::string& path) {
    const std::optional<std::string> text = ini.value(section, key);
    if (!text) throw TemplateError(path, std::string("missing key \"") + key + "\"", TemplateProblem::MissingKey, key);
    const std::optional<int> v = ParseWholeNumber(*text);
    if (!v) throw TemplateError(path, std::string("\"") + key + "\" is not a whole number: \"" + *text + "\"", TemplateProblem::NotANumber, key);
    // The limit is 1048576 either way; a sum of two such values fits easily in int, and their
    // products stay below 2^53, so double holds them exactly.
    if (*v < -kMaxCoordinate || *v > kMaxCoordinate)
        throw TemplateError(path, std::string("\"") + key + "\" lies outside any card: " + *text, TemplateProblem::OutOfRange, key);
    return *v;
}

// Looks only in the section "Caption"; an empty value passes, and each caller judges it.
std::string required(const IniFile& ini, const char* key, const std::string& path) {
    std::optional<std::string> text = ini.value("Caption", key);
    if (!text) throw TemplateError(path, std::string("missing key \"") + key + "\"", TemplateProblem::MissingKey, key);
    return std::move(*text);
}

[[noreturn]] void badValue(const std::string& path, const char* key, const std::string& value, const char* wanted) {
    throw TemplateError(path, std::string("\"") + key + "\" is not " + wanted + ": \"" + value + "\"",
                        TemplateProblem::BadValue, key);
}

// "\n" is a line break and "\\" a backslash; any other backslash stays as written.
std::string unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A file's "a\nb" becomes a line break between a and b, and a file's "\\n" becomes a
        // backslash followed by the letter n, because the pair is consumed first. "\t" stays as
        // two characters.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
            out += text[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<Color32> hexColour(const std::string& text) {
    // Exactly seven characters: three-digit or alpha forms are refused.
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    std::uint32_t v = 0;
    for (size_t i = 1; i < 7; ++i) {
        const char c = text[i];
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0) return std::nullopt;
        v = v << 4 | static_cast<std::uint32_t>(d);
    }
    // The alpha is forced opaque: "#FF8000" becomes 0xFFFF8000.
    return 0xFF000000u | v;
}

// Points of a caption: a line as tall as a card, at most.
constexpr int kMaxCaptionSize = 1000;

SuggestedCaption parseCaption(const IniFile& ini, const std::string& path) {
    SuggestedCaption c;
    c.text = unescaped(required(ini, "Text", path));
    // Checked after unescaping, so a Text made only of "\n" counts as blank.
    if (c.text.find_first_not_of(" \t\n") == std::string::npos) badValue(path, "Text", c.text, "any words");
    c.font = required(ini, "Font", path);
    if (c.font.empty()) badValue(path, "Font", c.font, "a font's name");
    c.size = wholeNumber(ini, "Caption", "Size", path);
    // Valid sizes run from 1 to 1000 points.
    if (c.size <= 0 || c.size > kMaxCaptionSize) badValue(path, "Size", std::to_string(c.size), "a size in points");
    const std::string style = ini.value("Caption", "Style").value_or("");
    // Letters may repeat ("bb") and an empty or absent Style means plain; any other character,
    // spaces included, is refused.
    for (char k : style) {
        if (k == 'b' || k == 'B') c.bold = true;
        else if (k == 'i' || k == 'I') c.italic = true;
        else if (k == 'u' || k == 'U') c.underline = true;
        else badValue(path, "Style", style, "made of the letters b, i, u");
    }
    const std::string colour = required(ini, "Color", path);
    const std::optional<Color32> rgb = hexColour(colour);
    if (!rgb) badValue(path, "Color", colour, "a colour #RRGGBB");
    c.colour = *rgb;
    // An absent Align means center; the three names match in any letter case.
    const std::string align = ini.value("Caption", "Align").value_or("center");
    if (SameNameNoCase(align, "left")) c.align = SuggestedCaption::Align::Left;
    else if (SameNameNoCase(align, "center")) c.align = SuggestedCaption::Align::Center;
    else if (SameNameNoCase(align, "right")) c.align = SuggestedCaption::Align::Right;
    else badValue(path, "Align", align, "left, center or right");
    // X and Y may be negative within the coordinate range; only W and H must be positive.
    c.x = wholeNumber(ini, "Caption", "X", path);
    c.y = wholeNumber(ini, "Caption", "Y", path);
    c.w = wholeNumber(ini, "Caption", "W", path);
    c.h = wholeNumber(ini, "Caption", "H", path);
    if (c.w <= 0) badValue(path, "W", std::to_string(c.w), "a width");
    if (c.h <= 0) badValue(path, "H", std::to_string(c.h), "a height");
    return c;
}

}  // namespace

namespace {

// One window: the keys of the section "Frame" or of a further window's "Frame2", "Frame3", ...
TemplateFrame windowOf(const IniFile& ini, const char* section, const std::string& path) {
    TemplateFrame f;
    f.x0 = wholeNumber(ini, section, "x0", path);
    f.y0 = wholeNumber(ini, section, "y0", path);
    f.x1 = wholeNumber(ini, section, "x1", path);
    f.y1 = wholeNumber(ini, section, "y1", path);
    // A window without area has no aspect to cover; a negative size would
    // place the photograph outside the window it names.
    if (f.x1 <= 0 || f.y1 <= 0) {
        throw TemplateError(path, "the window has no area (\"x1\" = " + std::to_string(f.x1) + ", \"y1\" = " +
                                      std::to_string(f.y1) + ")",
                            TemplateProblem::NoWindow);
    }
    // Exact string comparisons: only the value "1" turns perspective on and only "5" selects the
    // top-edge width.
    f.perspective = ini.value(section, "Pers").value_or("") == "1";
    f.topEdgeWidth = ini.value(section, "Rotate").value_or("") == "5";
    if (f.perspective) {
        static const char* const kx[4] = {"px0", "px1", "px2", "px3"};
        static const char* const ky[4] = {"py0", "py1", "py2", "py3"};
        // All eight corner keys are required once Pers is "1"; without it they are not read.
        for (int i = 0; i < 4; ++i) {
            f.px[static_cast<size_t>(i)] = wholeNumber(ini, section, kx[i], path);
            f.py[static_cast<size_t>(i)] = wholeNumber(ini, section, ky[i], path);
        }
        // A rectangle's corners never have three in a line, and no projection
        // of it does: such corners would warp the photograph into nothing.
        for (int i = 0; i < 4; ++i) {
            const auto at = [&](int k) { return static_cast<size_t>((k + 4) % 4); };
            // a and b run from corner i to its two neighbours, indices wrapping so corner 0's
            // previous neighbour is corner 3.
            const double ax = f.px[at(i - 1)] - f.px[at(i)], ay = f.py[at(i - 1)] - f.py[at(i)];
            const double bx = f.px[at(i + 1)] - f.px[at(i)], by = f.py[at(i + 1)] - f.py[at(i)];
            // A zero cross product means the three corners are collinear. With corners (0,0),
            // (10,0), (20,0), at corner 1 a = (-10,0) and b = (10,0) give 0, so the error names
            // "px1". Coordinates within ±2^20 keep this product exact.
            if (ax * by - ay * bx == 0)
                throw TemplateError(path,
                                    std::string("the perspective corners next to \"") + kx[i] + "\", \"" + ky[i] +
                                        "\" lie in a line with it",
                                    TemplateProblem::FlatCorners, kx[i]);
        }
    }
    // The suggested caption belongs to the card, given once beside its first window.
    if (std::string_view(section) == "Frame" && ini.hasSection("Caption")) f.caption = parseCaption(ini, path);
    return f;
}

}  // namespace

TemplateFrame ParseTemplateDescription(std::string_view text, const std::string& path) {
    return windowOf(IniFile(text), "Frame", path);
}

std::vector<TemplateFrame> ParseTemplateWindows(std::string_view text, const std::string& path) {
    const IniFile ini(text);
    std::vector<TemplateFrame> windows{windowOf(ini, "Frame", path)};
    // The first window is required; at most eight windows are read, so "Frame9" is ignored.
    for (int n = 2; n <= kMaxTemplateWindows; ++n) {
        const std::string section = "Frame" + std::to_string(n);
        // A section with none of the four keys ends the list, so "Frame4" after a missing "Frame3"
        // is never read. A section with only some of them goes on to windowOf, which reports the
        // missing key.
        if (!ini.value(section, "x0") && !ini.value(section, "y0") && !ini.value(section, "x1") &&
            !ini.value(section, "y1"))
            break;
        windows.push_back(windowOf(ini, section.c_str(), path));
    }
    return windows;
}

namespace {

std::string descriptionText(const std::string& path) {
    std::error_code ec;
    // Existence and size are checked first, so a missing or oversized file is reported before any
    // read.
    if (!std::filesystem::is_regular_file(path, ec)) throw TemplateError(path, "the description file is missing", TemplateProblem::NoDescription);
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) throw TemplateError(path, "cannot read the description: " + ec.message(), TemplateProblem::NoDescription);
    if (size > kMaxDescriptionBytes) throw TemplateError(path, "the description is too large to be one", TemplateProblem::NoDescription);
    Bytes bytes;
    try {
        bytes = ReadFileBytes(path, kMaxDescriptionBytes);
    } catch (const Error& e) {
        throw TemplateError(path, "cannot read the description: " + e.cause(), TemplateProblem::NoDescription);
    }
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// ReadTemplateDescription reads the first window only; ReadTemplateWindows below reads them all
// from the same text.
TemplateFrame ReadTemplateDescription(const std::string& path) {
    return ParseTemplateDescription(descriptionText(path), path);
}

std::vector<TemplateFrame> ReadTemplateWindows(const std::string& path) {
    return ParseTemplateWindows(descriptionText(path), path);
}

}  // namespace viramo
