#include "core/composition/ReadyTexts.h"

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
        if (blank && (blankBefore || shown == 0)) continue;
        if (shown == kMaxReadyTextLines) break;
        if (shown++) text += '\n';
        text += line;
        blankBefore = blank;
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string ReadyTextPath(const ReadyTextTopic& topic) {
    const std::string folder = LocateContentFolder("BDG");
    return (folder.empty() ? std::string("BDG") : folder) + "/" + topic.file;
}

}  // namespace viramo
