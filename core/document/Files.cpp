#include "core/document/Files.h"

#include "core/codecs/Codecs.h"
#include "core/document/ProjectFile.h"
#include "core/util/Errors.h"

namespace viramo {

Bitmap32 ReadPictureFile(const std::string& path) {
    try {
        return LoadPicture(path);
    } catch (const PictureError& e) {
        if (e.problem() != PictureProblem::Damaged) throw;
        // A decoder that fails on bytes starting like no picture format at all
        // has read something else under a picture's name.
        PictureFormat head = PictureFormat::Bmp;
        try {
            head = SniffFileFormat(path);
        } catch (const FileError&) {
            throw e;
        }
        if (head == PictureFormat::Unknown) throw e.withProblem(PictureProblem::NotAPicture);
        throw;
    }
}

std::optional<ReducedJpeg> FirstFrameOf(const std::string& path, int longerSide) {
    // Smaller photographs are read whole about as fast as a reduced copy.
    constexpr std::uint64_t kFrom = 4'000'000;
    try {
        if (SniffFileFormat(path) != PictureFormat::Jpeg) return std::nullopt;
        const InputFile file(path);
        const InputFileSource source(file);
        ReducedJpeg r = DecodeJpegReduced(source, longerSide, kFrom);
        if (r.picture.empty()) return std::nullopt;
        return r;
    } catch (const std::exception&) {
        return std::nullopt;  // the whole read tells what is wrong
    }
}

OpenedFile ReadDocumentFile(const std::string& path) {
    OpenedFile f;
    // A project is named ".zrt" or ".ZRT" exactly; any other spelling is read
    // as a picture file, which tells what it holds when it is none.
    if (const std::string e = Extension(path); e == ".zrt" || e == ".ZRT") {
        ProjectContents c = ReadProjectFile(path);
        f.canvas = std::move(c.canvas);
        f.layers = std::move(c.layers);
        f.project = true;
        return f;
    }
    f.canvas = ReadPictureFile(path);
    f.canvas.setAllAlpha(255);
    return f;
}

void ApplyOpenedFile(Document& doc, OpenedFile file) {
    ProjectContents c;
    c.canvas = std::move(file.canvas);
    c.layers = std::move(file.layers);
    ApplyProject(doc, std::move(c));
}

Bitmap32 ReadFlattened(const std::string& path) {
    OpenedFile f = ReadDocumentFile(path);
    if (f.layers.empty()) return std::move(f.canvas);
    Document d;
    ApplyOpenedFile(d, std::move(f));
    return d.Flatten();
}

SaveTarget SaveTargetFor(const std::string& path) {
    const std::string e = Extension(path);
    if (e == ".bmp" || e == ".BMP") return SaveTarget::Bmp;
    if (e == ".zrt" || e == ".ZRT") return SaveTarget::Project;
    if (e == ".gif" || e == ".GIF") return SaveTarget::Gif;
    if (e == ".jpg" || e == ".jpeg" || e == ".JPG" || e == ".JPEG") return SaveTarget::Jpeg;
    const std::string l = LowerExtension(path);
    if (l == ".png") return SaveTarget::Png;
    if (l == ".tif" || l == ".tiff") return SaveTarget::Tiff;
    if (l == ".webp") return SaveTarget::Webp;
    return SaveTarget::AskName;
}

std::string CardSaveName(const std::string& photographPath) {
    const size_t slash = photographPath.find_last_of('/');
    const size_t dot = photographPath.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? photographPath.substr(0, dot) : photographPath) + " открытка";
}

int CardSaveEntry(const std::string& photographPath) {
    switch (SaveTargetFor(photographPath)) {
        case SaveTarget::Project: return 1;
        case SaveTarget::Bmp: return 2;
        case SaveTarget::Gif: return 4;
        case SaveTarget::Png: return 5;
        case SaveTarget::Tiff: return 6;
        default: return 3;
    }
}

SaveTarget SaveAsTarget(int entry) {
    switch (entry) {
        case 1: return SaveTarget::Project;
        case 3: return SaveTarget::Jpeg;
        case 4: return SaveTarget::Gif;
        case 5: return SaveTarget::Png;
        case 6: return SaveTarget::Tiff;
        case 7: return SaveTarget::Webp;
        default: return SaveTarget::Bmp;
    }
}

std::string SaveAsPath(const std::string& name, int entry) {
    // A project is known by ".zrt" or ".ZRT" only: a name spelt otherwise would
    // be written where neither opening nor "Сохранить" takes it for a project.
    if (entry == 1) {
        const std::string e = Extension(name);
        return e == ".zrt" || e == ".ZRT" ? name : name + ".zrt";
    }
    // The first extension is the one appended; the others are the format's too.
    const Codec* codec = CodecOfSaveEntry(entry);
    if (!codec) codec = CodecOf(PictureFormat::Bmp);
    const std::string given = LowerExtension(name);
    for (const std::string& e : codec->extensions)
        if (given == e) return name;
    return name + codec->extensions.front();
}

bool SaveLosesLayers(const Document& doc, SaveTarget target) {
    return target != SaveTarget::Project && target != SaveTarget::AskName && doc.bitmapLayerCount() > 0;
}

void WriteDocumentFile(Document& doc, const std::string& path, SaveTarget target, const SaveOptions& options) {
    // Every save clears the selection first, a project's too: what was saved
    // is what the view shows without handles.
    doc.SetSelection(nullptr);
    WriteRenderedDocument(doc, path, target, options);
}

Bitmap32 WriteRenderedDocument(const Document& doc, const std::string& path, SaveTarget target,
                               const SaveOptions& options, const Bitmap32* flat) {
    if (target == SaveTarget::Project) {
        SaveProject(doc, path);
        return {};
    }
    Bitmap32 made;
    if (!flat) {
        made = doc.Flatten();
        flat = &made;
    }
    PictureFormat format = PictureFormat::Bmp;
    switch (target) {
        case SaveTarget::Jpeg: format = PictureFormat::Jpeg; break;
        case SaveTarget::Gif: format = PictureFormat::Gif; break;
        case SaveTarget::Png: format = PictureFormat::Png; break;
        case SaveTarget::Tiff: format = PictureFormat::Tiff; break;
        case SaveTarget::Webp: format = PictureFormat::Webp; break;
        default: break;
    }
    Bytes data;
    try {
        data = EncodePicture(*flat, format, options);
    } catch (const PictureError& e) {
        throw PictureError(path, e);
    }
    WriteFileAtomic(path, data);
    return flat == &made ? std::move(made) : *flat;
}

}  // namespace viramo
