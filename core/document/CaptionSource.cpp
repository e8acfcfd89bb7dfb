/*
 * Turns the caption sources of a project's layers into versioned "key=value" text and reads them
 * back. EncodeCaptionSources writes a fixed first line, a count, and for caption i a block of keys
 * prefixed "i.", each caption paired with its layer record. LooksLikeCaptionSources only checks
 * that first line. DecodeCaptionSources reads the text through KeyValues, checks every number
 * against a range and every colour against its exact form, and drops any caption that fails.
 * CaptionLinesOf splits plain text into caption lines.
 */
#include "core/document/CaptionSource.h"

#include <cstdio>
#include <cstring>

#include "core/document/Options.h"

namespace viramo {

namespace {

// Both the marker LooksLikeCaptionSources compares against and the first line EncodeCaptionSources
// writes, so the two always agree.
constexpr char kFirstLine[] = "# viramo captions 1\n";
// No caption has more lines than this; a text that says otherwise is not believed.
constexpr std::size_t kMostLines = 10000;

// Always eight upper-case hex digits with leading zeros, the exact form colour() accepts back.
std::string hex(Color32 c) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(c));
    return text;
}

// Accepts only an optional '-' followed by digits, with nothing else, then requires min <= value
// <= max; a missing, empty or lone "-" value fails.
bool number(const KeyValues& kv, const std::string& key, long long min, long long max, long long& out) {
    const std::string* v = kv.find(key);
    // At most 12 characters, so n stays below 10^12 and the accumulation below cannot overflow a
    // long long.
    if (!v || v->empty() || v->size() > 12) return false;
    long long n = 0;
    std::size_t i = 0;
    const bool negative = (*v)[0] == '-';
    if (negative) ++i;
    if (i == v->size()) return false;
    for (; i < v->size(); ++i) {
        if ((*v)[i] < '0' || (*v)[i] > '9') return false;
        n = n * 10 + ((*v)[i] - '0');
    }
    out = negative ? -n : n;
    return out >= min && out <= max;
}

// Exactly eight upper-case hex digits, most significant first; lower case, a '#' prefix or any
// other length fails, and out is left untouched.
bool colour(const KeyValues& kv, const std::string& key, Color32& out) {
    const std::string* v = kv.find(key);
    if (!v || v->size() != 8) return false;
    Color32 c = 0;
    for (char ch : *v) {
        int d = 0;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else return false;
        c = (c << 4) | static_cast<Color32>(d);
    }
    out = c;
    return true;
}

}  // namespace

// The prefix is the position in captions, not the record, so the keys run 0., 1., ... and the
// record is written as a value of its own.
std::string EncodeCaptionSources(const std::vector<std::pair<std::size_t, const CaptionSource*>>& captions) {
    std::string out = kFirstLine;
    out += KeyValueLine("count", std::to_string(captions.size()));
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const CaptionSource& c = *captions[i].second;
        const std::string p = std::to_string(i) + ".";
        out += KeyValueLine(p + "record", std::to_string(captions[i].first));
        out += KeyValueLine(p + "font", c.family);
        out += KeyValueLine(p + "points", std::to_string(c.points));
        out += KeyValueLine(p + "bold", c.bold ? "1" : "0");
        out += KeyValueLine(p + "italic", c.italic ? "1" : "0");
        out += KeyValueLine(p + "underline", c.underline ? "1" : "0");
        out += KeyValueLine(p + "colour", hex(c.style.text));
        out += KeyValueLine(p + "background", hex(c.style.background));
        out += KeyValueLine(p + "transparent-background", c.style.transparentBackground ? "1" : "0");
        out += KeyValueLine(p + "transparency", std::to_string(c.style.transparency));
        // Kept as a whole number of hundredths: 96.0 becomes 9600 (9600.5 truncated), which
        // decoding divides back to 96.0.
        out += KeyValueLine(p + "dpi-hundredths", std::to_string(static_cast<long long>(c.dotsPerInch * 100 + 0.5)));
        out += KeyValueLine(p + "canvas-height", std::to_string(c.canvasHeight));
        out += KeyValueLine(p + "lines", std::to_string(c.lines.size()));
        for (std::size_t l = 0; l < c.lines.size(); ++l) {
            // Each line gets its own align and text key; any alignment other than Centre or Right
            // is written as "left".
            const char* align = c.lines[l].alignment == CaptionAlignment::Centre  ? "centre"
                                : c.lines[l].alignment == CaptionAlignment::Right ? "right"
                                                                                  : "left";
            out += KeyValueLine(p + "align." + std::to_string(l), align);
            out += KeyValueLine(p + "text." + std::to_string(l), c.lines[l].text);
        }
    }
    return out;
}

bool LooksLikeCaptionSources(const std::uint8_t* data, std::size_t size) {
    // The terminating '\n' is part of the marker; the string's null is not.
    const std::size_t n = sizeof kFirstLine - 1;
    return size >= n && std::memcmp(data, kFirstLine, n) == 0;
}

std::vector<std::pair<std::size_t, CaptionSource>> DecodeCaptionSources(const std::string& text) {
    std::vector<std::pair<std::size_t, CaptionSource>> out;
    const KeyValues kv(text);
    long long count = 0;
    // A missing or out-of-range count (above 65536) yields no captions at all.
    if (!number(kv, "count", 0, 1 << 16, count)) return out;
    for (long long i = 0; i < count; ++i) {
        const std::string p = std::to_string(i) + ".";
        CaptionSource c;
        long long record = 0, points = 0, bold = 0, italic = 0, underline = 0, transparent = 0, transparency = 0,
                  dpi = 0, lines = 0;
        const std::string* family = kv.find(p + "font");
        // Any missing or out-of-range required field skips only this caption; the rest are still
        // read.
        if (!family || !number(kv, p + "record", 0, 1LL << 40, record) || !number(kv, p + "points", 1, 2000, points) ||
            !number(kv, p + "bold", 0, 1, bold) || !number(kv, p + "italic", 0, 1, italic) ||
            !number(kv, p + "underline", 0, 1, underline) ||
            !number(kv, p + "transparent-background", 0, 1, transparent) ||
            !number(kv, p + "transparency", 0, 100, transparency) ||
            !number(kv, p + "dpi-hundredths", 100, 1000000, dpi) ||
            !number(kv, p + "lines", 0, static_cast<long long>(kMostLines), lines) ||
            !colour(kv, p + "colour", c.style.text) || !colour(kv, p + "background", c.style.background))
            continue;
        c.family = *family;
        c.points = static_cast<int>(points);
        c.bold = bold != 0;
        c.italic = italic != 0;
        c.underline = underline != 0;
        c.style.transparentBackground = transparent != 0;
        c.style.transparency = static_cast<int>(transparency);
        c.dotsPerInch = static_cast<double>(dpi) / 100.0;
        long long canvasHeight = 0;
        // Optional: when absent or out of range, canvasHeight keeps its default of 0, meaning not
        // known.
        if (number(kv, p + "canvas-height", 0, 1 << 30, canvasHeight)) c.canvasHeight = static_cast<int>(canvasHeight);
        bool whole = true;
        // A caption with any line missing its text or align key is dropped whole rather than kept
        // shortened.
        for (long long l = 0; l < lines && whole; ++l) {
            const std::string* t = kv.find(p + "text." + std::to_string(l));
            const std::string* a = kv.find(p + "align." + std::to_string(l));
            if (!t || !a) {
                whole = false;
                break;
            }
            CaptionLine line{*t, CaptionAlignment::Left};
            // An unknown alignment word falls back to Left rather than failing the caption.
            if (*a == "centre") line.alignment = CaptionAlignment::Centre;
            else if (*a == "right") line.alignment = CaptionAlignment::Right;
            c.lines.push_back(std::move(line));
        }
        if (whole) out.emplace_back(static_cast<std::size_t>(record), std::move(c));
    }
    return out;
}

// Always at least one line: "" gives one empty line, "a\nb" gives "a" and "b", and a trailing '\n'
// gives a final empty line.
std::vector<CaptionLine> CaptionLinesOf(const std::string& text, CaptionAlignment alignment) {
    std::vector<CaptionLine> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        // When no '\n' is found, substr with npos takes the rest of the text.
        lines.push_back({text.substr(start, end == std::string::npos ? end : end - start), alignment});
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

}  // namespace viramo
