/*
 * Tests how ready-made texts are loaded and split. LoadReadyTexts reads a file in UTF-8 or the
 * Cyrillic single-byte code page into UTF-8 with LF line ends and without leading or trailing
 * blank lines, collapses runs of blank lines, and throws FileError for a missing or oversized
 * file. ReadyTextHeading recognises heading lines, and ReadyTextSections splits loaded text into
 * titled sections of blank-line-separated entries. The shipped topic files are checked for their
 * size and sectioning.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "TestUtil.h"
#include "core/composition/ReadyTexts.h"
#include "core/util/Errors.h"

using namespace viramo;

TEST(ReadyTexts, SingleByteCyrillicAndUtf8ReadTheSame) {
    // "Привет, мир!" and "Ёлка" in the Cyrillic single-byte code page, CR LF line ends.
    const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!\r\n\xA8\xEB\xEA\xE0\r\n";
    const std::string path = test::TempPath("bdg_cp1251.txt");
    std::ofstream(path, std::ios::binary) << cp1251;
    EXPECT_EQ(LoadReadyTexts(path), "Привет, мир!\nЁлка");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "Привет, мир!\nЁлка\n";
    EXPECT_EQ(LoadReadyTexts(path), "Привет, мир!\nЁлка");
    EXPECT_THROW(LoadReadyTexts(test::TempPath("bdg_missing.txt")), FileError);
}

TEST(ReadyTexts, WhatIsReadAndShownIsBounded) {
    const std::string path = test::TempPath("bdg_blank.txt");
    // Blank lines between entries, however many, separate them once.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "\n\n\nРаз\n\n\n\n\nДва\n\n\n";
    // Three leading newlines and three trailing ones vanish, and the five between the entries
    // become one blank line.
    EXPECT_EQ(LoadReadyTexts(path), "Раз\n\nДва");
    // Megabytes of newlines are no topic file: refused, not shown for seconds.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(4 * 1024 * 1024, '\n');
    // The 4 MiB of newlines is refused for its size rather than collapsed to an empty text.
    EXPECT_THROW(LoadReadyTexts(path), FileError);
    // A file just under the size limit shows a bounded number of lines.
    std::string many;
    while (many.size() < 200 * 1024) many += "строка\n";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << many;
    const std::string text = LoadReadyTexts(path);
    EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 5000);
}

TEST(ReadyTexts, EveryShippedTopicHoldsAtLeastFortyEntries) {
    // Entries are separated by blank lines.
    for (const ReadyTextTopic& topic : ReadyTextTopics()) {
        const std::string text = LoadReadyTexts(std::string(VIRAMO_SOURCE_DIR) + "/content/BDG/" + topic.file);
        int entries = 0;
        bool inEntry = false;
        size_t start = 0;
        // Using <= lets a last line without a newline be scanned, and min() turns npos into the
        // text's end.
        while (start <= text.size()) {
            const size_t end = std::min(text.find('\n', start), text.size());
            // A line is blank when no character other than space or tab comes before its end,
            // including the empty line after a final newline.
            const bool blank = text.find_first_not_of(" \t", start) >= end;
            // An entry is counted where a non-blank line follows a blank one or the start:
            // "A\n\nB" gives two.
            if (!blank && !inEntry) ++entries;
            inEntry = !blank;
            start = end + 1;
        }
        EXPECT_GE(entries, 40) << topic.caption;
    }
    EXPECT_EQ(ReadyTextTopics().size(), 7u);
    EXPECT_STREQ(ReadyTextTopics()[0].caption, "Любовь");
}

TEST(ReadyTexts, HeadingsDivideATopicIntoSections) {
    struct Heading {
        std::string line, title;
    };
    const Heading headings[] = {
        {"== Новый год ==", "Новый год"},
        {"  ===  День матери ===\r", "День матери"},
        {"==8 Марта==", "8 Марта"},
        {"== a = b ==", "a = b"},
        {"= Новый год =", ""},  // one sign is an ordinary line
        {"== Новый год", ""},
        {"====", ""},
        {"== ==", ""},
        {"Новый год ==", ""},
    };
    // A heading needs at least two signs on each side and a non-empty title; surrounding spaces, a
    // trailing CR and inner signs are kept out of or in the title as shown.
    for (const Heading& h : headings) EXPECT_EQ(ReadyTextHeading(h.line), h.title) << h.line;

    // Text before the first heading forms an untitled section, and a heading with no entries under
    // it still gives a section.
    const std::vector<ReadyTextSection> s = ReadyTextSections(
        "Вступление\n\n== Маме ==\nМама,\nс праздником!\n\n\nЛюблю!\n== Пусто ==\n\n== Папе ==\r\nПапа!\r\n");
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].title, "");
    EXPECT_EQ(s[0].entries, std::vector<std::string>{"Вступление"});
    EXPECT_EQ(s[1].title, "Маме");
    EXPECT_EQ(s[1].entries, (std::vector<std::string>{"Мама,\nс праздником!", "Люблю!"}));
    EXPECT_EQ(s[2].title, "Пусто");
    EXPECT_TRUE(s[2].entries.empty());
    EXPECT_EQ(s[3].title, "Папе");
    EXPECT_EQ(s[3].entries, std::vector<std::string>{"Папа!"});
    // Without headings a file is one untitled section of its entries.
    const std::vector<ReadyTextSection> plain = ReadyTextSections("Раз\nещё\n\nДва");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].entries, (std::vector<std::string>{"Раз\nещё", "Два"}));
    // Empty text gives no sections at all, not one empty untitled section.
    EXPECT_TRUE(ReadyTextSections("").empty());
}

TEST(ReadyTexts, TheGreetingsAreSectionedByOccasion) {
    const std::string text = LoadReadyTexts(std::string(VIRAMO_SOURCE_DIR) + "/content/BDG/Birthday.txt");
    const std::vector<ReadyTextSection> sections = ReadyTextSections(text);
    size_t greetings = 0;
    for (const ReadyTextSection& s : sections) {
        // In this file every entry must stand under a heading.
        EXPECT_FALSE(s.title.empty()) << "an entry stands before the first heading";
        EXPECT_FALSE(s.entries.empty()) << s.title;
        greetings += s.entries.size();
    }
    EXPECT_GE(sections.size(), 20u);
    EXPECT_GE(greetings, 250u);
}
