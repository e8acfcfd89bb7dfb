/*
 * Checks how ParseOptions reads "autosave-minutes" out of a whole options text, including which
 * values fall back to the default and are reported, and that a line made by KeyValueLine reads
 * back through KeyValues with its value unchanged. Both tests walk a table of inputs under
 * SCOPED_TRACE, so a failing check names the input that caused it.
 */
#include <gtest/gtest.h>

#include "core/document/Options.h"

using namespace viramo;

// "autosave-minutes" as "Options.txt" may give it: a value the key does not
// take keeps the default and is reported once; the key counts only whole.
TEST(Options, AutosaveMinutesIsTakenOnlyAsAWholeNumberInItsRange) {
    // file is the whole text handed to ParseOptions, not a path; minutes is the autosaveMinutes
    // expected after parsing it.
    struct Case {
        const char* file;
        int minutes;
        const char* badValue;  // nullptr: no problem reported
    };
    // Accepted forms include spaces and tabs round the key and value, CRLF, leading zeros and a
    // repeated key; rejected forms include empty, signed, hex, trailing words, and values past int
    // or past 1440, each leaving 2.
    const Case cases[] = {
        {"", 2, nullptr},
        {"autosave-minutes=5", 5, nullptr},
        {"autosave-minutes=0", 0, nullptr},  // off, as asked
        {"autosave-minutes=1440\n", 1440, nullptr},
        {"  autosave-minutes =\t7  \r\n", 7, nullptr},
        {"autosave-minutes=007", 7, nullptr},
        {"autosave-minutes=3\nautosave-minutes=4", 4, nullptr},  // the last one counts
        {"autosave-minutes=abc", 2, "abc"},
        {"autosave-minutes=", 2, ""},
        {"autosave-minutes=-5", 2, "-5"},
        {"autosave-minutes=2147483648", 2, "2147483648"},
        {"autosave-minutes=99999999999999999999999", 2, "99999999999999999999999"},
        {"autosave-minutes=1441", 2, "1441"},
        {"autosave-minutes=+5", 2, "+5"},
        {"autosave-minutes=5 minutes", 2, "5 minutes"},
        {"autosave-minutes=0x10", 2, "0x10"},
        // Not the key: a comment, another key's name, a line without '='.
        {"# autosave-minutes=0", 2, nullptr},
        {"  #autosave-minutes=0\n", 2, nullptr},
        {"no-autosave-minutes=0\nautosave-minutes-old=0", 2, nullptr},
        {"autosave-minutes 0\nundo-steps=50", 2, nullptr},
        {"x=1 autosave-minutes=0", 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const EditorOptions o = ParseOptions(c.file);
        EXPECT_EQ(o.autosaveMinutes, c.minutes);
        // With no bad value expected, any reported problem at all fails the case.
        if (!c.badValue) {
            EXPECT_TRUE(o.problems.empty());
            continue;
        }
        // ASSERT ends the test when the count is wrong, so problems[0] is never read from an empty
        // list.
        ASSERT_EQ(o.problems.size(), 1u);
        EXPECT_EQ(o.problems[0].key, "autosave-minutes");
        EXPECT_EQ(o.problems[0].value, c.badValue);
        // The report carries the allowed range, 0 to 1440, and used, the value kept instead, which
        // is 2.
        EXPECT_EQ(o.problems[0].min, 0);
        EXPECT_EQ(o.problems[0].max, 1440);
        EXPECT_EQ(o.problems[0].used, 2);
    }
}

TEST(Options, AnyValueWrittenReadsBackAsItWas) {
    // The values cover line breaks, a backslash alone, the literal text "\n", a leading '#', extra
    // '=' signs, lone spaces and non-ASCII UTF-8.
    for (const std::string value : {"", "plain", " leading and trailing ", "line\nbreak\r\n", "tab\there",
                                    "back\\slash \\n not a break", "#not a comment", "a=b=c", "\\", " ", "Фото «1»"}) {
        SCOPED_TRACE(value);
        const std::string line = KeyValueLine("name", value);
        // The written line holds exactly one '\n', at its end, so breaks inside the value must be
        // written in some other form.
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        // Another key before it and a commented line with the same key after it: find must skip
        // the comment and keep the real value.
        const KeyValues read("other=1\n" + line + "# name=comment\n");
        ASSERT_NE(read.find("name"), nullptr);
        EXPECT_EQ(*read.find("name"), value);
    }
    // find matches whole keys only, so a prefix finds nothing, and a line with an empty key gives
    // nothing for "".
    EXPECT_EQ(KeyValues("name=x").find("nam"), nullptr);
    EXPECT_EQ(KeyValues("=x\n").find(""), nullptr);
}
