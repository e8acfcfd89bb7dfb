#pragma once
// Typed errors of the core. Each carries the file it concerns (may be empty),
// a short technical cause in English (for the command-line tool) and what went
// wrong as data (a system error code, a picture problem with its numbers), from
// which the window writes its own message.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace viramo {

class Error : public std::runtime_error {
public:
    Error(std::string path, std::string cause);
    const std::string& path() const { return path_; }
    const std::string& cause() const { return cause_; }

private:
    std::string path_;
    std::string cause_;
};

// The file system refused: cannot open, read, write or rename.
class FileError : public Error {
public:
    // code: the errno of the system call that failed; 0 when no call failed.
    FileError(std::string path, std::string cause, int code = 0);
    int code() const { return code_; }

private:
    int code_ = 0;
};

// What is wrong with the bytes of a picture or project, or with a picture to be written.
enum class PictureProblem {
    Damaged,       // truncated or inconsistent data
    NotAPicture,   // the bytes are no picture format at all
    Unsupported,   // a kind of picture of its format that is not read (a pixel layout, a colour model)
    TooLarge,      // width x height over the limit of pixels
    NoMemory,      // the picture did not fit into memory
    CannotEncode,  // the format cannot hold this picture, or its encoder failed
};

// The bytes are not a valid picture or project (truncated, inconsistent, too large).
class PictureError : public Error {
public:
    PictureError(std::string path, std::string cause, PictureProblem problem = PictureProblem::Damaged);
    // TooLarge: the picture's size and the limit in pixels it passes.
    PictureError(std::string path, std::string cause, std::int64_t width, std::int64_t height, std::int64_t limit);
    // The same error, now naming the file it came from.
    PictureError(std::string path, const PictureError& inner);

    PictureProblem problem() const { return problem_; }
    std::int64_t width() const { return width_; }
    std::int64_t height() const { return height_; }
    std::int64_t limit() const { return limit_; }
    // A copy with another problem (the causes and numbers kept).
    PictureError withProblem(PictureProblem problem) const;

private:
    PictureProblem problem_ = PictureProblem::Damaged;
    std::int64_t width_ = 0, height_ = 0, limit_ = 0;
};

// The format is not one we read or write (an unknown extension; EMF or WMF to write).
class FormatError : public Error {
public:
    using Error::Error;
};

}  // namespace viramo
