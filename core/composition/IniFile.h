#pragma once
// The settings text of a template description: "[Section]" headings and
// "key=value" lines. Section and key names are compared without regard to
// letter case; names and values are trimmed, a value in matching quotes loses
// them, ";" starts a comment line, and the first occurrence of a key wins.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace viramo {

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::string_view text);

    // The value of key in section; empty when either is absent.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // Whether a "[section]" heading occurs, with keys under it or none.
    bool hasSection(std::string_view section) const;

private:
    struct Entry {
        std::string section, key, value;
    };
    std::vector<Entry> entries_;
    std::vector<std::string> sections_;
};

// Equality of two names, ASCII letters compared without regard to case.
bool SameNameNoCase(std::string_view a, std::string_view b);

// A whole number in decimal, with an optional sign; empty for empty text,
// anything else than digits, or a number outside the int range.
std::optional<int> ParseWholeNumber(std::string_view text);

}  // namespace viramo
