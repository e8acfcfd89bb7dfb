#pragma once
// Settings written as "key=value" lines: the editor's options in "Options.txt"
// and the description of a recovery. Keys are matched whole. A line whose
// first character other than a blank is '#' is a comment; blanks and tabs
// round the key and the value are dropped; a line without '=' and a key that
// nobody asks for are ignored, so a file a later version wrote still reads; a
// key given twice counts with its last value. Values are escaped when written
// (backslash, line breaks, tabs, and blanks at either end), so any text, a file
// name with a line break in it included, reads back as it was.
#include <map>
#include <string>
#include <vector>

namespace viramo {

class KeyValues {
public:
    explicit KeyValues(const std::string& text = {});
    // The value of the key, unescaped; nullptr when the text does not give it.
    const std::string* find(const std::string& key) const;

private:
    std::map<std::string, std::string> values_;
};

// One line "key=value\n" with the value escaped.
std::string KeyValueLine(const std::string& key, const std::string& value);

inline const char* const kOptionsFile = "Options.txt";

// A value of "Options.txt" its key does not take: the default is used instead.
struct OptionProblem {
    std::string key;             // "autosave-minutes"
    std::string value;           // as the file gives it
    long long min = 0, max = 0;  // what the key takes: a whole number in this range
    long long used = 0;          // the default used in its place
};

struct EditorOptions {
    // Minutes between two autosaves of unsaved work; 0 turns autosaving off.
    int autosaveMinutes = 2;
    // How many changes "Отменить" can take back; 1 keeps one undo and one
    // redo record as the one-step table has them.
    int undoSteps = 20;
    std::vector<OptionProblem> problems;  // each bad value once, in the file's key order
};

// The options from the text of "Options.txt": a key missing keeps its default
// quietly, a value the key does not take keeps it and is listed in problems.
EditorOptions ParseOptions(const std::string& fileText);

}  // namespace viramo
