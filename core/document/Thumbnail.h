#pragma once
// Small pictures of projects and pictures for file managers: the flattened
// composition reduced to fit a square, made without ever holding the
// project's full-size pictures in memory.
#include <string>

#include "core/gfx/Bitmap32.h"
#include "core/util/FileIO.h"

namespace viramo {

// The flattened picture of a project (".zrt") or of any picture we read,
// reduced so that its longer side is size pixels (never enlarged), each pixel
// the average of the pixels it covers. A project's canvas and layers are read
// from the file a row at a time (RLE-coded ones too) and reduced as they are
// read, so the memory used stays a few megabytes whatever the project's size;
// a project whose pictures need more memory than the project reader allows is
// refused as that reader refuses it. Throws the errors the readers throw
// (FileError, PictureError), naming the file.
Bitmap32 MakeThumbnail(const std::string& path, int size);

// The same reduction of a picture in memory.
Bitmap32 ReducedToFit(const Bitmap32& picture, int size);

// The thumbnail as a PNG file that names its source as thumbnail caches
// want it: "Thumb::URI" (the source's file URI) and "Thumb::MTime" (its
// modification time in seconds), so a file manager that stores the file as it
// is still sees a valid thumbnail, and one that rewrites it loses nothing.
Bytes ThumbnailPng(const Bitmap32& thumbnail, const std::string& sourcePath);

// The file URI of a path made absolute, escaped as desktops write it
// ("file:///home/a%20b.zrt").
std::string FileUri(const std::string& path);

}  // namespace viramo
