/*
 * Supplies the caption editor's ready-made texts: a fixed table of topics, the path of each
 * topic's file, a file's text cleaned for display, and that text cut into headed sections of
 * entries. ReadyTextPath builds a file path from a topic, LoadReadyTexts turns a file into one
 * display string, and ReadyTextSections splits such a string into sections, asking
 * ReadyTextHeading whether each line is a heading. The only shared state is the topic table, built
 * once.
 */
#include "core/composition/ReadyTexts.h"

#include <algorithm>
#include <string_view>

#include "core/composition/TemplateCatalogue.h"
#include "core/document/TextCodec.h"
#include "core/util/FileIO.h"

namespace viramo {

namespace {
// Topic files are a few kilobytes; anything far larger is not one.
constexpr std::uint64_t kMaxReadyTextBytes = 256 * 1024;
// What the editor's list shows at most: a few hundred entries fill many
// screens, and a text view slows to a crawl on millions of lines.
constexpr size_t kMaxReadyTextLines = 5000;
}  // namespace

const std::vector<ReadyTextTopic>& ReadyTextTopics() {
    // Built on the first call only; the returned reference stays valid for the rest of the run.
    static const std::vector<ReadyTextTopic> topics = {
        {"Любовь", "LOve.txt"},          {"Мужчины и женщины", "MF.txt"},      {"Деньги", "Money.txt"},
        {"Отдых", "Relax.txt"},          {"Русские пословицы", "Maxims.txt"}, {"Шутки и приколы", "Humor.txt"},
        {"Поздравления", "Birthday.txt"},
    };
    return topics;
}

std::string LoadReadyTexts(const std::string& path) {
    const Bytes bytes = ReadFileBytes(path, kMaxReadyTextBytes);
    const std::vector<std::string> lines = DecodeTextLines(std::string(bytes.begin(), bytes.end()));
    // Entries are separated by blank lines: a run of them separates no more than one does.
    std::string text;
    size_t shown = 0;
    bool blankBefore = false;
    for (const std::string& line : lines) {
        const bool blank = line.find_first_not_of(" \t") == std::string::npos;
        // Leading blank lines are dropped while shown is still 0, and so is a blank line right
        // after a kept one. Lines "", "A", "", "", "B" give "A\n\nB". The blank lines that are
        // kept count toward the line limit.
        if (blank && (blankBefore || shown == 0)) continue;
        // The limit is checked after the blank-line skip, so the lines dropped above never use it
        // up.
        if (shown == kMaxReadyTextLines) break;
        if (shown++) text += '\n';
        text += line;
        blankBefore = blank;
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string ReadyTextHeading(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = line.find_last_not_of(" \t\r");
    // l is the line without its surrounding spaces, tabs and carriage returns.
    const std::string_view l = std::string_view(line).substr(first, last - first + 1);
    // "==x==" is the shortest heading: two equals signs on each side of at least one character.
    if (l.size() < 5 || l.substr(0, 2) != "==" || l.substr(l.size() - 2) != "==") return {};
    const size_t open = l.find_first_not_of('=');
    const size_t close = l.find_last_not_of('=');
    // open is npos when the line is all equals signs, e.g. "=====", and such a line is no heading.
    if (open == std::string_view::npos || open > close) return {};
    std::string_view title = l.substr(open, close - open + 1);
    while (!title.empty() && (title.front() == ' ' || title.front() == '\t')) title.remove_prefix(1);
    while (!title.empty() && (title.back() == ' ' || title.back() == '\t')) title.remove_suffix(1);
    // A title of only blanks, as in "==  ==", trims to empty, so the line is no heading. Equals
    // signs inside the title, as in "== a=b ==", are kept.
    return std::string(title);
}

std::vector<ReadyTextSection> ReadyTextSections(const std::string& text) {
    std::vector<ReadyTextSection> sections;
    bool inEntry = false;
    size_t start = 0;
    // The <= makes whatever follows the last '\n' a line too. "a\n" gives "a" and then an empty
    // line, and empty text gives one blank line and so no sections at all.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        if (line.find_first_not_of(" \t") == std::string::npos) {
            inEntry = false;
            continue;
        }
        std::string title = ReadyTextHeading(line);
        if (!title.empty()) {
            sections.push_back({std::move(title), {}});
            inEntry = false;
            continue;
        }
        // Entries that come before any heading go into a section with an empty title.
        if (sections.empty()) sections.push_back({});
        std::vector<std::string>& entries = sections.back().entries;
        // Consecutive non-blank lines form one entry; a blank line or a heading clears inEntry, so
        // the next line starts a new entry.
        if (inEntry) entries.back() += '\n' + line;
        else entries.push_back(line);
        inEntry = true;
    }
    return sections;
}

std::string ReadyTextPath(const ReadyTextTopic& topic) {
    const std::string folder = LocateContentFolder("BDG");
    // When no content root holds "BDG", the bare relative folder is used, and the path resolves
    // against the working directory.
    return (folder.empty() ? std::string("BDG") : folder) + "/" + topic.file;
}

}  // namespace viramo
