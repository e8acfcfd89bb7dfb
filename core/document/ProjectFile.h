#pragma once
// The layered project file (".zrt"): a BMP block for every bitmap layer, the
// canvas as a BMP block, 108-byte layer records, a text list of the block
// sizes and a 4-byte trailer, read from the end backwards.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/document/Document.h"
#include "core/util/FileIO.h"

namespace viramo {

// The file's bytes for the document (the rubber band is not saved; frame
// layers get a record of zeros and no picture).
Bytes EncodeProject(const Document& doc);
// Writes beside path and renames over it when complete (see WriteFileAtomic
// for links). Throws FileError.
void SaveProject(const Document& doc, const std::string& path, LinkAtPath links = LinkAtPath::Follow);

struct ProjectContents {
    Bitmap32 canvas;
    std::vector<std::unique_ptr<Layer>> layers;  // in stack order, bottom first
};
// Checks the trailer, the size list, the record count and every block against
// the file before using them, and the memory all its pictures need (from their
// headers) against ProjectMemoryLimit before decoding any. Throws
// PictureError naming what is wrong.
ProjectContents DecodeProject(const Bytes& data);

// Reads and decodes a project file; errors name the file. The trailer, size
// list, records and picture headers are checked against the file's size and
// the memory limit before the file is read whole.
ProjectContents ReadProjectFile(const std::string& path);

// The most memory the pictures of one project (canvas and layers together)
// may take once decoded: the smaller of 4 GiB and half the physical memory.
// One project of a few hundred kilobytes may otherwise declare many pictures
// of the largest size each reader accepts. Tests and tools may set it; 0
// restores the default.
std::uint64_t ProjectMemoryLimit();
void SetProjectMemoryLimit(std::uint64_t bytes);
// Reads the file completely, then replaces the document's contents with it and
// selects the topmost layer. On any error the document is left as it was.
void LoadProject(Document& doc, const std::string& path);
// Puts decoded contents into the document (after ResetDocument).
void ApplyProject(Document& doc, ProjectContents contents);

bool IsProjectPath(const std::string& path);  // ".zrt" or ".ZRT"

// Where a project file's pictures lie, for readers that take what they need
// of each picture straight from the file (a thumbnail) rather than decoding it
// whole. Found from the trailer, the size list and the records alone, checked
// as ReadProjectFile checks them (the memory limit included); throws
// PictureError naming the file.
struct ProjectBlock {
    std::uint64_t start = 0, length = 0;
};
struct ProjectLayerBlock {
    ProjectBlock picture;
    FloatRect location;
    std::uint8_t masterAlpha = 255;
    StretchFilter filter = StretchFilter::Linear;
};
struct ProjectMap {
    ProjectBlock canvas;
    std::vector<ProjectLayerBlock> layers;  // in stack order, bottom first
};
ProjectMap MapProjectFile(const InputFile& file);

}  // namespace viramo
