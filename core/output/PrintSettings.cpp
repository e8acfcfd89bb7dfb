/*
 * Reads and writes the print dialog's saved choices as key=value text through KeyValues and
 * KeyValueLine. A paper key that PaperOfKey does not know leaves the paper unset. An orientation
 * is taken only when it is exactly "landscape" or "portrait".
 */
#include "core/output/PrintSettings.h"

#include "core/document/Options.h"

namespace viramo {

PrintChoices ParsePrintChoices(const std::string& text) {
    const KeyValues values(text);
    PrintChoices c;
    if (const std::string* paper = values.find("paper")) c.paper = PaperOfKey(*paper);
    if (const std::string* orientation = values.find("orientation")) {
        if (*orientation == "landscape") c.landscape = true;
        else if (*orientation == "portrait") c.landscape = false;
    }
    return c;
}

std::string FormatPrintChoices(const PrintChoices& c) {
    std::string text;
    if (c.paper) text += KeyValueLine("paper", PaperKey(*c.paper));
    // The test is whether a choice was made, not its value, so a stored false is written as
    // "portrait".
    if (c.landscape) text += KeyValueLine("orientation", *c.landscape ? "landscape" : "portrait");
    return text;
}

}  // namespace viramo
