#pragma once
// What the print dialog keeps between runs in "Print.txt": the paper and the
// orientation the user chose last, as "key=value" lines.
#include <optional>
#include <string>

#include "core/output/PrintLayout.h"

namespace viramo {

inline const char* const kPrintSettingsFile = "Print.txt";

struct PrintChoices {
    std::optional<PrintPaper> paper;  // unset: the printer's own paper
    std::optional<bool> landscape;    // unset until chosen: each picture's own orientation
};

// The choices a file's text gives; a key missing or a value it does not take leaves that choice unset.
PrintChoices ParsePrintChoices(const std::string& text);
// The text that reads back as choices (an unset choice is not written).
std::string FormatPrintChoices(const PrintChoices& choices);

}  // namespace viramo
