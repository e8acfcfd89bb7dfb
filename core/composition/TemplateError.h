#pragma once
// The error of the collage templates: a description that cannot be read or
// does not describe a usable window, or a photograph that cannot be placed.
// It carries what went wrong as data, so the window can say it in Russian.
#include "core/util/Errors.h"

namespace viramo {

enum class TemplateProblem {
    NoDescription,        // the ".INI" beside the card is missing or unreadable
    MissingKey,           // key() is not in the description
    NotANumber,           // key() holds no whole number
    NoWindow,             // the window has no area
    BadCorners,           // the perspective corners have an edge of no height
    OutOfRange,           // key() holds a number far outside any card
    FlatCorners,          // three of the perspective corners, key() among them, lie in a line
    NoPhotograph,         // nothing to place: no photograph is open
    NotFound,             // no such template (the command line's CATEGORY/NAME.jpg)
    NoTransparentWindow,  // an own template's picture has no transparent area
    WindowTooSmall,       // its transparent area cannot hold a photograph
    NameTaken,            // a template of that name is already in the category
    BadName,              // the name cannot be a file name
    NotOwnTemplate,       // only the user's own templates can be removed
    BadValue,             // key() holds a value of the wrong kind (a caption's colour, alignment, style, size)
    NoHomeFolder,         // the user has no home folder to keep templates of their own in
};

class TemplateError : public Error {
public:
    TemplateError(std::string path, std::string cause, TemplateProblem problem, std::string key = {})
        : Error(std::move(path), std::move(cause)), problem_(problem), key_(std::move(key)) {}
    TemplateProblem problem() const { return problem_; }
    const std::string& key() const { return key_; }

private:
    TemplateProblem problem_;
    std::string key_;
};

}  // namespace viramo
