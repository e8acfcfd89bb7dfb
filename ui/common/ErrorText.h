#pragma once
// One clear Russian message for an error of the core: what could not be done,
// to which file, and why, told from the error's cause (its system error code or
// picture problem), never from its English text.
#include <QString>

#include <exception>
#include <stdexcept>

// A value typed into a dialog that a command cannot take; its text, in
// Russian, is the message shown.
class InputRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the user was doing: a failure while saving is told as a file that could
// not be written, never as a damaged one.
enum class ErrorAction { Command, Opening, Saving };

QString ErrorText(const std::exception& error, ErrorAction action = ErrorAction::Command);
