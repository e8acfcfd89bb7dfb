#include "core/codecs/Picture.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "core/codecs/Bmp.h"
#include "core/codecs/Gif.h"
#include "core/codecs/Heif.h"
#include "core/codecs/Ico.h"
#include "core/codecs/Jpeg.h"
#include "core/codecs/Png.h"
#include "core/codecs/Tiff.h"
#include "core/codecs/Webp.h"
#include "core/util/Errors.h"

namespace viramo {

PictureFormat FormatFromExtension(const std::string& path) {
    const std::string e = LowerExtension(path);
    if (e == ".bmp") return PictureFormat::Bmp;
    if (e == ".png") return PictureFormat::Png;
    if (e == ".jpg" || e == ".jpeg") return PictureFormat::Jpeg;
    if (e == ".gif") return PictureFormat::Gif;
    if (e == ".tif" || e == ".tiff") return PictureFormat::Tiff;
    if (e == ".ico") return PictureFormat::Ico;
    if (e == ".emf") return PictureFormat::Emf;
    if (e == ".wmf") return PictureFormat::Wmf;
    if (e == ".heic" || e == ".heif" || e == ".hif") return PictureFormat::Heif;
    if (e == ".avif") return PictureFormat::Avif;
    if (e == ".webp") return PictureFormat::Webp;
    return PictureFormat::Unknown;
}

PictureFormat SniffFormat(const Bytes& d) {
    auto starts = [&](const char* sig, size_t n) { return d.size() >= n && std::memcmp(d.data(), sig, n) == 0; };
    if (starts("BM", 2)) return PictureFormat::Bmp;
    if (starts("\x89PNG\r\n\x1a\n", 8)) return PictureFormat::Png;
    if (starts("\xFF\xD8\xFF", 3)) return PictureFormat::Jpeg;
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return PictureFormat::Gif;
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return PictureFormat::Tiff;
    if (starts("\0\0\1\0", 4) || starts("\0\0\2\0", 4)) return PictureFormat::Ico;
    if (d.size() >= 12 && std::memcmp(d.data(), "RIFF", 4) == 0 && std::memcmp(d.data() + 8, "WEBP", 4) == 0)
        return PictureFormat::Webp;
    bool avif = false;
    if (IsHeifSignature(d.data(), d.size(), &avif)) return avif ? PictureFormat::Avif : PictureFormat::Heif;
    return PictureFormat::Unknown;
}

const char* FormatName(PictureFormat f) {
    switch (f) {
        case PictureFormat::Bmp: return "BMP";
        case PictureFormat::Png: return "PNG";
        case PictureFormat::Jpeg: return "JPEG";
        case PictureFormat::Gif: return "GIF";
        case PictureFormat::Tiff: return "TIFF";
        case PictureFormat::Ico: return "ICO";
        case PictureFormat::Emf: return "EMF";
        case PictureFormat::Wmf: return "WMF";
        case PictureFormat::Heif: return "HEIF";
        case PictureFormat::Avif: return "AVIF";
        case PictureFormat::Webp: return "WebP";
        default: return "unknown";
    }
}

namespace {

// The decoder that reads the bytes: the format the name gives, unless they
// clearly belong to another readable one (a PNG saved as .jpg).
PictureFormat readAs(PictureFormat named, PictureFormat sniffed) {
    // HEIF and AVIF are one container: libheif reads both, whichever the name says.
    const bool sameContainer = (named == PictureFormat::Heif || named == PictureFormat::Avif) &&
                               (sniffed == PictureFormat::Heif || sniffed == PictureFormat::Avif);
    if (sniffed != PictureFormat::Unknown && sniffed != named && named != PictureFormat::Emf &&
        named != PictureFormat::Wmf && !sameContainer)
        return sniffed;
    return named;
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
    ColourProfile profile;
    Bitmap32 out;
    switch (format) {
        case PictureFormat::Bmp: out = DecodeBmp(source, &profile); break;
        case PictureFormat::Png: out = DecodePng(source, &profile); break;
        case PictureFormat::Jpeg: out = DecodeJpeg(source, &profile); break;
        case PictureFormat::Gif: out = DecodeGif(source); break;
        case PictureFormat::Tiff: out = DecodeTiff(source, &profile); break;
        case PictureFormat::Ico: out = DecodeIco(source); break;
        case PictureFormat::Heif:
        case PictureFormat::Avif: out = DecodeHeif(source, &profile); break;
        case PictureFormat::Webp: out = DecodeWebp(source, &profile); break;
        default: throw FormatError("", "the picture format is not supported");
    }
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
    switch (format) {
        case PictureFormat::Bmp: CheckBmpHeader(file); break;
        case PictureFormat::Png: CheckPngHeader(file); break;
        case PictureFormat::Jpeg: CheckJpegHeader(file); break;
        case PictureFormat::Gif: CheckGifHeader(file); break;
        case PictureFormat::Tiff: CheckTiffHeader(file); break;
        case PictureFormat::Ico: CheckIcoHeader(file); break;
        // Their decoders check the size from the boxes and chunks before
        // decoding, reading the file once; a separate pass would read it twice.
        case PictureFormat::Heif:
        case PictureFormat::Avif:
        case PictureFormat::Webp: break;
        case PictureFormat::Emf:
        case PictureFormat::Wmf:
            throw FormatError("", std::string(FormatName(format)) + " pictures are not supported");
        default: throw FormatError("", "the picture format is not supported");
    }
}

Bitmap32 DecodePicture(const HeaderSource& source, PictureFormat named) {
    const PictureFormat sniffed = sniff(source);
    const PictureFormat format = readAs(named, sniffed);
    // Every format we read starts with a signature: bytes that show none are
    // something else under a picture's name, not a damaged picture.
    if (sniffed == PictureFormat::Unknown && format != PictureFormat::Emf && format != PictureFormat::Wmf &&
        format != PictureFormat::Unknown) {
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
    switch (format) {
        case PictureFormat::Bmp: return EncodeBmp(bmp);
        case PictureFormat::Png: return EncodePng(bmp);
        case PictureFormat::Jpeg: return EncodeJpeg(bmp, options.jpegQuality);
        case PictureFormat::Gif: return EncodeGif(bmp, options.gifBits);
        case PictureFormat::Tiff: return EncodeTiff(bmp);
        case PictureFormat::Webp: return EncodeWebp(bmp, options.jpegQuality, options.webpLossless);
        default: throw FormatError("", std::string("writing ") + FormatName(format) + " pictures is not supported");
    }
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
