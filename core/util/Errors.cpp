/*
 * Builds the core's error types. The message is the cause, prefixed by "path: " when a path is
 * given, while path and cause stay separate for callers that word their own message.
 */
#include "core/util/Errors.h"

namespace viramo {

static std::string describe(const std::string& path, const std::string& cause) {
    return path.empty() ? cause : path + ": " + cause;
}

// The base class is built before the members, so describe reads path and cause before they are
// moved into them.
Error::Error(std::string path, std::string cause)
    : std::runtime_error(describe(path, cause)), path_(std::move(path)), cause_(std::move(cause)) {}

FileError::FileError(std::string path, std::string cause, int code)
    : Error(std::move(path), std::move(cause)), code_(code) {}

PictureError::PictureError(std::string path, std::string cause, PictureProblem problem)
    : Error(std::move(path), std::move(cause)), problem_(problem) {}

PictureError::PictureError(std::string path, std::string cause, std::int64_t width, std::int64_t height,
                           std::int64_t limit)
    : Error(std::move(path), std::move(cause)),
      problem_(PictureProblem::TooLarge),
      width_(width),
      height_(height),
      limit_(limit) {}

// The inner error's cause is taken rather than its message, so an old path is not repeated; its
// problem and numbers carry over.
PictureError::PictureError(std::string path, const PictureError& inner)
    : Error(std::move(path), inner.cause()),
      problem_(inner.problem_),
      width_(inner.width_),
      height_(inner.height_),
      limit_(inner.limit_) {}

PictureError PictureError::withProblem(PictureProblem problem) const {
    // The copy keeps path, message and numbers, and only the problem changes.
    PictureError e(*this);
    e.problem_ = problem;
    return e;
}

}  // namespace viramo
