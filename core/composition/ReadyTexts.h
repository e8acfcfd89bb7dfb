#pragma once
// The ready-made texts of the caption editor: one file of jokes, sayings or
// greetings per topic in the "BDG" folder beside the program.
#include <string>
#include <vector>

namespace viramo {

struct ReadyTextTopic {
    const char* caption;  // shown in the topic list
    const char* file;     // inside the "BDG" folder
};

// The seven topics in the order of the list; the first is shown at start.
const std::vector<ReadyTextTopic>& ReadyTextTopics();

// The text of a topic file as UTF-8 lines joined by '\n', runs of blank lines
// between entries as one, at most a few thousand lines. Files are stored as
// UTF-8; one written in the Cyrillic single-byte code page reads correctly
// too. Throws FileError when the file is missing, unreadable or far larger
// than a topic file.
std::string LoadReadyTexts(const std::string& path);

// A topic file may be divided into sections by heading lines: "== Новый год ==",
// two or more equals signs on each side of the title. Entries (runs of
// non-blank lines) belong to the heading above them; those before the first
// heading form a section with an empty title.
struct ReadyTextSection {
    std::string title;
    std::vector<std::string> entries;  // each an entry's lines joined by '\n'
};
// The title when line is a heading, else empty.
std::string ReadyTextHeading(const std::string& line);
// The sections of a topic's text (as LoadReadyTexts returns it, or any text
// with '\n' line ends), in file order; a heading with no entries under it is
// kept, a file without headings is one untitled section.
std::vector<ReadyTextSection> ReadyTextSections(const std::string& text);

// The path of a topic's file: the located "BDG" folder plus its file name.
std::string ReadyTextPath(const ReadyTextTopic& topic);

}  // namespace viramo
