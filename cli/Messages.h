#pragma once
// What fotoviramo-cli says, in Russian under a Russian locale and in English
// otherwise. The tool's own messages are written in English where they are
// raised; one catalogue here gives each its Russian wording, and the core's
// errors are told with the editor's own Russian causes.
#include <exception>
#include <string>

// LC_ALL, LC_MESSAGES or LANG, the first that is set, names a Russian locale.
bool RussianLocale();

// The Russian wording of one of the tool's messages, its placeholders ("{}":
// a file, an option, a number) carried over; empty when the catalogue has none.
std::string RussianMessage(const std::string& english);

// The line an error is reported with, without the "fotoviramo-cli: " prefix.
std::string ErrorLine(const std::exception& error, bool russian);

// The core's error in the editor's Russian words; empty when this build has
// no Qt part or the error is not one of the core's.
std::string CoreErrorInRussian(const std::exception& error);
