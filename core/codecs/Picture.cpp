#include "core/codecs/Picture.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "core/codecs/Codecs.h"
#include "core/util/Errors.h"

namespace viramo {

PictureFormat FormatFromExtension(const std::string& path) {
    const std::string e = LowerExtension(path);
    for (const Codec& c : Codecs())
        for (const std::string& x : c.extensions)
            if (e == x) return c.format;
    return PictureFormat::Unknown;
}

PictureFormat SniffFormat(const Bytes& d) {
    for (const Codec& c : Codecs())
        if (c.magic(d.data(), d.size())) return c.format;
    return PictureFormat::Unknown;
}

const char* FormatName(PictureFormat f) {
    const Codec* c = CodecOf(f);
    return c ? c->name : "unknown";
}

namespace {

// The decoder that reads the bytes: the format the name gives, unless they
// clearly belong to another readable one (a PNG saved as .jpg). HEIF named
// AVIF, or the other way round, is one container and one decoder either way.
PictureFormat readAs(PictureFormat named, PictureFormat sniffed) {
    return sniffed != PictureFormat::Unknown ? sniffed : named;
}

std::atomic<std::uint64_t> gBytesRead{0};

// A picture file read by pieces: the first 64 KiB at once, then whatever the
// decoder asks for. Nothing holds the whole file.
class PictureFileSource : public HeaderSource {
public:
    explicit PictureFileSource(const InputFile& file) : file_(file) {
        prefix_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), 64 * 1024)));
        prefix_.resize(readFile(0, prefix_.data(), prefix_.size()));
    }
    std::uint64_t size() const override { return file_.size(); }

    std::size_t read(std::uint64_t offset, std::uint8_t* out, std::size_t n) const override {
        if (n == 0 || offset >= file_.size()) return 0;
        if (offset < prefix_.size() && n <= prefix_.size() - offset) {
            std::memcpy(out, prefix_.data() + offset, n);
            return n;
        }
        return readFile(offset, out, static_cast<std::size_t>(std::min<std::uint64_t>(n, file_.size() - offset)));
    }

private:
    std::size_t readFile(std::uint64_t offset, std::uint8_t* out, std::size_t n) const {
        const std::size_t got = file_.read(offset, out, n);
        gBytesRead.fetch_add(got, std::memory_order_relaxed);
        return got;
    }

    const InputFile& file_;
    Bytes prefix_;
};

PictureFormat sniff(const HeaderSource& source) {
    Bytes head(64);  // room for a HEIF type box's compatible brands
    head.resize(source.read(0, head.data(), head.size()));
    return SniffFormat(head);
}

Bitmap32 decode(const HeaderSource& source, PictureFormat format) {
    const Codec* c = CodecOf(format);
    if (!c) throw FormatError("", "the picture format is not supported");
    ColourProfile profile;
    Bitmap32 out = c->decode(source, c->keepsProfile ? &profile : nullptr);
    ConvertToSrgb(out, profile);
    return out;
}

template <class F>
auto withPath(const std::string& path, F&& body) {
    try {
        return body();
    } catch (const FormatError& e) {
        throw FormatError(path, e.cause());
    } catch (const PictureError& e) {
        throw PictureError(path, e);
    } catch (const std::bad_alloc&) {
        throw PictureError(path, "not enough memory for the picture", PictureProblem::NoMemory);
    }
}

}  // namespace

void CheckPictureHeader(const HeaderSource& file, PictureFormat format) {
    const Codec* c = CodecOf(format);
    if (!c) throw FormatError("", "the picture format is not supported");
    if (c->checkHeader) c->checkHeader(file);
}

Bitmap32 DecodePicture(const HeaderSource& source, PictureFormat named) {
    const PictureFormat sniffed = sniff(source);
    const PictureFormat format = readAs(named, sniffed);
    // Every format we read starts with a signature: bytes that show none are
    // something else under a picture's name, not a damaged picture.
    if (sniffed == PictureFormat::Unknown && format != PictureFormat::Unknown) {
        if (source.size() == 0) throw PictureError("", "the file is empty", PictureProblem::NotAPicture);
        throw PictureError("", std::string("not a ") + FormatName(format) + " picture", PictureProblem::NotAPicture);
    }
    // Over the limit, or promising more than the file holds: refused before the rest is read.
    CheckPictureHeader(source, format);
    return decode(source, format);
}

Bitmap32 LoadPicture(const std::string& path) {
    const PictureFormat format = FormatFromExtension(path);
    if (format == PictureFormat::Unknown) throw FormatError(path, "the picture format is not supported");
    // A device or a pipe under a picture's name is refused here, unread.
    const InputFile file(path);
    return withPath(path, [&] {
        const PictureFileSource source(file);
        return DecodePicture(source, format);
    });
}

PictureFormat SniffFileFormat(const std::string& path) {
    const InputFile file(path);
    Bytes head(64);
    head.resize(file.read(0, head.data(), head.size()));
    return SniffFormat(head);
}

std::uint64_t PictureBytesRead() { return gBytesRead.load(std::memory_order_relaxed); }

Bytes EncodePicture(const Bitmap32& bmp, PictureFormat format, const SaveOptions& options) {
    const Codec* c = CodecOf(format);
    if (!c || !c->encode)
        throw FormatError("", std::string("writing ") + FormatName(format) + " pictures is not supported");
    return c->encode(bmp, options);
}

void SavePicture(const std::string& path, const Bitmap32& bmp, const SaveOptions& options) {
    // "out.png/" names a folder: that, not the format, is what is wrong with it.
    struct stat st {};
    if (!path.empty() && (path.back() == '/' || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))))
        throw FileError(path, "names a folder, not a file", EISDIR);
    Bytes data;
    try {
        data = EncodePicture(bmp, FormatFromExtension(path), options);
    } catch (const FormatError& e) {
        throw FormatError(path, e.cause());
    } catch (const PictureError& e) {
        throw PictureError(path, e);
    }
    WriteFileAtomic(path, data);
}

}  // namespace viramo
