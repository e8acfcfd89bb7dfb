#pragma once
// The error of the collage templates: a description that cannot be read or
// does not describe a usable window, or a photograph that cannot be placed.
#include "core/util/Errors.h"

namespace viramo {

class TemplateError : public Error {
public:
    using Error::Error;
};

}  // namespace viramo
