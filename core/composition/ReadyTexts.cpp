#include "core/composition/ReadyTexts.h"

#include "core/composition/TemplateCatalogue.h"
#include "core/document/TextCodec.h"
#include "core/util/FileIO.h"

namespace viramo {

namespace {
// Topic files are a few kilobytes; anything far larger is not one.
constexpr std::uint64_t kMaxReadyTextBytes = 4 * 1024 * 1024;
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
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += lines[i];
    }
    return text;
}

std::string ReadyTextPath(const ReadyTextTopic& topic) {
    const std::string folder = LocateContentFolder("BDG");
    return (folder.empty() ? std::string("BDG") : folder) + "/" + topic.file;
}

}  // namespace viramo
