#pragma once
// Opening and saving documents: which file becomes what, and which format a
// save writes. The commands of the window call these and show the errors.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/codecs/Jpeg.h"
#include "core/codecs/Picture.h"
#include "core/document/Document.h"

namespace viramo {

// LoadPicture, with bytes that start like no picture format at all (a text
// under a picture's name) told as PictureProblem::NotAPicture.
Bitmap32 ReadPictureFile(const std::string& path);

// A file read completely, ready to replace the document.
struct OpenedFile {
    Bitmap32 canvas;
    std::vector<std::unique_ptr<Layer>> layers;
    bool project = false;
};
// A project (".zrt" or ".ZRT") or a picture (every alpha made opaque).
// Throws FileError, FormatError or PictureError naming the file.
OpenedFile ReadDocumentFile(const std::string& path);
// A first look at a large photograph while ReadDocumentFile reads it: a JPEG
// of more than 4 megapixels, decoded reduced to about longerSide; nothing for
// any other file, or one that cannot be read so. Only ever shown: the
// document is given the picture ReadDocumentFile returns.
std::optional<ReducedJpeg> FirstFrameOf(const std::string& path, int longerSide);
// ResetDocument, then the file's canvas and layers; the topmost layer selected.
void ApplyOpenedFile(Document& doc, OpenedFile file);
// The flattened picture of a picture or project file (for batch work).
Bitmap32 ReadFlattened(const std::string& path);

enum class SaveTarget { AskName, Project, Bmp, Jpeg, Gif, Png, Tiff, Webp };
// What "Сохранить" writes for the document's path: BMP, project, GIF and JPEG
// by their extensions as written (".bmp" or ".BMP", ...), PNG and TIFF by
// extension in any case, WebP by ".webp" in any case; anything else asks for a name.
SaveTarget SaveTargetFor(const std::string& path);
// "Сохранить как...": entries 1..7 (project, BMP, JPEG, GIF, PNG, TIFF, WebP).
SaveTarget SaveAsTarget(int entry);
// The file "Сохранить как..." writes: the name as it is when it already ends
// with an extension of the entry's format in any letter case ("card.JPG",
// "card.jpeg" for JPEG; a project's only as ".zrt" or ".ZRT"), else the name
// with the entry's extension appended.
std::string SaveAsPath(const std::string& name, int entry);
// A card made from a photograph is saved under a name of its own, offered in
// the photograph's folder: "dir/IMG_0042 открытка" for "dir/IMG_0042.jpg"
// (without extension: the save dialog's entry adds it). The entry offered is
// the photograph's own format's (1..6), JPEG for a format "Сохранить как..."
// does not write.
std::string CardSaveName(const std::string& photographPath);
int CardSaveEntry(const std::string& photographPath);

// A picture file holds one flat picture: writing the document with bitmap
// layers to any target but a project would lose them.
bool SaveLosesLayers(const Document& doc, SaveTarget target);

// Writes the document to path with its selection cleared: the project, or
// the flattened composition in the picture format. Written beside the target
// and renamed over it. Throws like ReadDocumentFile.
void WriteDocumentFile(Document& doc, const std::string& path, SaveTarget target, const SaveOptions& options = {});
// The second half of WriteDocumentFile, once the selection is cleared: it only
// reads the document, so it may run on a worker while the window shows it. A
// picture is the composition flattened here (or `flat`, when it was made
// before), and is handed back; a project hands back nothing.
Bitmap32 WriteRenderedDocument(const Document& doc, const std::string& path, SaveTarget target,
                               const SaveOptions& options = {}, const Bitmap32* flat = nullptr);

}  // namespace viramo
