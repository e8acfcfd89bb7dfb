/*
 * Parses a description text once into a flat list of section, key and value entries, plus a list
 * of the headings seen. value and hasSection then scan those lists in file order with
 * SameNameNoCase, so the first matching entry wins and later duplicates are kept but never
 * reached. Keys that come before any heading are filed under the empty section name.
 */
#include "core/composition/IniFile.h"

#include <limits>

namespace viramo {

namespace {

std::string_view trimmed(std::string_view s) {
    // Covers the ASCII whitespace set, so the "\r" of lines ending in CRLF is dropped as well.
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Only ASCII letters are folded; bytes of multi-byte UTF-8 letters pass unchanged and must match
// exactly.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SameNameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

IniFile::IniFile(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark from a text editor
    std::string section;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        // When there is no newline left, find gives npos and substr takes the rest, so a last line
        // without a line end is still read.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // A heading without "]" takes everything after "["; "[ Frame ]" and "[Frame" both give
            // "Frame".
            section = std::string(trimmed(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1)));
            sections_.push_back(section);
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = trimmed(line.substr(0, eq));
        std::string_view value = trimmed(line.substr(eq + 1));
        // Quotes are removed only when both ends hold the same quote character and there are at
        // least two characters, so a lone quote stays as it is.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // A line such as "=5" is dropped, but an empty value after a key is kept.
        if (key.empty()) continue;
        entries_.push_back(Entry{section, std::string(key), std::string(value)});
    }
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    for (const Entry& e : entries_)
        if (SameNameNoCase(e.section, section) && SameNameNoCase(e.key, key)) return e.value;
    return std::nullopt;
}

bool IniFile::hasSection(std::string_view section) const {
    for (const std::string& s : sections_)
        if (SameNameNoCase(s, section)) return true;
    return false;
}

std::optional<int> ParseWholeNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        // The limit is max+1 so that the digits of the smallest int, 2147483648, still pass here;
        // the check also stops v long before a long long could overflow.
        if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (negative) v = -v;
    // After the sign is applied, -2147483648 fits, while +2147483648 is rejected here.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace viramo
