/*
 * Reads and writes the key=value text behind the options. KeyValues splits text into lines, trims
 * each key and value, and stores the unescaped value in a map. KeyValueLine writes one escaped
 * line that KeyValues reads back unchanged. ParseOptions looks up each entry of kIntOptions in a
 * KeyValues and keeps a value only when it is a whole number within that entry's range.
 */
#include "core/document/Options.h"

#include <cstddef>

namespace viramo {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string trimmed(const std::string& s, std::size_t from, std::size_t to) {
    while (from < to && blank(s[from])) ++from;
    while (to > from && blank(s[to - 1])) --to;
    return s.substr(from, to - from);
}

// Reverses KeyValueLine's escapes. "\s" gives a blank. "\x" keeps both characters, because
// continue skips the ++i and the x is read on the next pass. A backslash at the very end stays as
// written.
std::string unescaped(const std::string& v) {
    std::string out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        switch (v[i + 1]) {
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 's': out += ' '; break;
            default: out += v[i]; continue;  // not an escape: the backslash stays as written
        }
        ++i;
    }
    return out;
}

// A whole number of at most 18 digits, nothing else; false otherwise.
bool wholeNumber(const std::string& text, long long& value) {
    // Eighteen digits stay below 10^18, so value * 10 + digit never overflows long long; a sign, a
    // blank inside or an empty value is refused.
    if (text.empty() || text.size() > 18) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// The whole-number options, each with the range it takes.
struct IntOption {
    const char* key;
    int EditorOptions::*field;
    int min, max;
};
const IntOption kIntOptions[] = {
    {"autosave-minutes", &EditorOptions::autosaveMinutes, 0, 24 * 60},
    {"undo-steps", &EditorOptions::undoSteps, 1, 1000},
};

}  // namespace

KeyValues::KeyValues(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t first = start;
        while (first < end && blank(text[first])) ++first;
        // The '=' may lie on a later line; then eq >= end and this line is skipped whole.
        const std::size_t eq = text.find('=', first);
        if (first < end && text[first] != '#' && eq < end) {
            const std::string key = trimmed(text, first, eq);
            // A later line overwrites an earlier value of the same key, so the last one counts;
            // the CR of a CRLF line is trimmed as a blank.
            if (!key.empty()) values_[key] = unescaped(trimmed(text, eq + 1, end));
        }
        start = end + 1;
    }
}

const std::string* KeyValues::find(const std::string& key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

std::string KeyValueLine(const std::string& key, const std::string& value) {
    std::string line = key + "=";
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\') line += "\\\\";
        else if (c == '\n') line += "\\n";
        else if (c == '\r') line += "\\r";
        else if (c == '\t') line += "\\t";
        else if (c == ' ' && (i == 0 || i + 1 == value.size())) line += "\\s";  // trimmed when read
        else line += c;
    }
    return line + "\n";
}

EditorOptions ParseOptions(const std::string& fileText) {
    const KeyValues values(fileText);
    EditorOptions options;
    for (const IntOption& o : kIntOptions) {
        const std::string* text = values.find(o.key);
        if (!text) continue;
        long long v = 0;
        // For example, "undo-steps=0" is below the minimum 1, so undoSteps stays 20 and the
        // problem records "0", 1, 1000 and 20. An empty value is found but is not a number, so it
        // is listed too.
        if (wholeNumber(*text, v) && v >= o.min && v <= o.max) options.*o.field = static_cast<int>(v);
        else options.problems.push_back({o.key, *text, o.min, o.max, options.*o.field});
    }
    return options;
}

}  // namespace viramo
