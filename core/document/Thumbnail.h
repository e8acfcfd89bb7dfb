#pragma once
// Small pictures of projects and pictures for file managers: the flattened
// composition reduced to fit a square, made without ever holding the
// project's full-size pictures in memory.
#include <string>

#include "core/gfx/Bitmap32.h"

namespace viramo {

// The flattened picture of a project (".zrt") or of any picture we read,
// reduced so that its longer side is size pixels (never enlarged), each pixel
// the average of the pixels it covers. A project's canvas and layers are read
// from the file a band of rows at a time and reduced as they are read, so the
// memory used stays a few megabytes whatever the project's size. Throws the
// errors the readers throw (FileError, PictureError), naming the file.
Bitmap32 MakeThumbnail(const std::string& path, int size);

// The same reduction of a picture in memory.
Bitmap32 ReducedToFit(const Bitmap32& picture, int size);

}  // namespace viramo
