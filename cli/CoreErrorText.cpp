// The core's errors in the editor's Russian words (the editor's error texts are Qt's).
#include <string_view>

#include "cli/Messages.h"
#include "core/util/Errors.h"
#include "ui/common/ErrorText.h"

std::string CoreErrorInRussian(const std::exception& error) {
    if (!dynamic_cast<const viramo::Error*>(&error) && !dynamic_cast<const std::bad_alloc*>(&error)) return {};
    // A file the tool could not make or write is told as a save, any other as an open.
    ErrorAction action = ErrorAction::Opening;
    if (auto e = dynamic_cast<const viramo::FileError*>(&error)) {
        const std::string_view cause = e->cause();
        for (std::string_view writing :
             {"cannot create", "cannot make", "cannot remove", "cannot write", "the file was written"})
            if (cause.substr(0, writing.size()) == writing) action = ErrorAction::Saving;
    }
    return ErrorText(error, action).toStdString();
}
