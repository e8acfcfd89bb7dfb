/*
 * Builds the table of picture formats the program knows, one Codec row per format. Each row holds
 * the file extensions, a test of the file's first bytes, an optional header check, a reader, an
 * optional writer, and the labels and entry numbers used by the open and save dialogs. Codecs
 * builds the table once and keeps it. CodecOf and CodecOfSaveEntry search it in table order and
 * return a pointer into it, or nullptr when no row matches.
 */
#include "core/codecs/Codecs.h"

#include <cstring>

#include "core/codecs/Bmp.h"
#include "core/codecs/Gif.h"
#include "core/codecs/Heif.h"
#include "core/codecs/Ico.h"
#include "core/codecs/Jpeg.h"
#include "core/codecs/Metafile.h"
#include "core/codecs/Png.h"
#include "core/codecs/Tiff.h"
#include "core/codecs/Webp.h"

namespace viramo {

namespace {

// Compares raw bytes with memcmp over n, so signatures containing zero bytes, such as the icon
// ones, are matched in full; data shorter than the signature never matches.
bool startsWith(const std::uint8_t* d, std::size_t size, const char* sig, std::size_t n) {
    return size >= n && std::memcmp(d, sig, n) == 0;
}

bool isGif(const std::uint8_t* d, std::size_t n) {
    return startsWith(d, n, "GIF87a", 6) || startsWith(d, n, "GIF89a", 6);
}
bool isJpeg(const std::uint8_t* d, std::size_t n) { return startsWith(d, n, "\xFF\xD8\xFF", 3); }
bool isBmp(const std::uint8_t* d, std::size_t n) { return startsWith(d, n, "BM", 2); }
bool isIco(const std::uint8_t* d, std::size_t n) {
    // Accepts both four-byte starts: a reserved zero, then a little-endian type of 1 or 2.
    return startsWith(d, n, "\0\0\1\0", 4) || startsWith(d, n, "\0\0\2\0", 4);
}
bool isPng(const std::uint8_t* d, std::size_t n) { return startsWith(d, n, "\x89PNG\r\n\x1a\n", 8); }
bool isTiff(const std::uint8_t* d, std::size_t n) {
    return startsWith(d, n, "II*\0", 4) || startsWith(d, n, "MM\0*", 4);
}
bool isWebp(const std::uint8_t* d, std::size_t n) {
    // Needs 12 bytes: "RIFF", a 4-byte size that is not checked, then "WEBP".
    return startsWith(d, n, "RIFF", 4) && n >= 12 && std::memcmp(d + 8, "WEBP", 4) == 0;
}
// HEIF and AVIF are one container, which libheif reads whichever the name says.
bool isHeif(const std::uint8_t* d, std::size_t n) {
    // Both tests ask IsHeifSignature, which also reports whether the brand is AVIF; each test
    // accepts only its own side, so the HEIF and AVIF rows never claim the same file.
    bool avif = false;
    return IsHeifSignature(d, n, &avif) && !avif;
}
bool isAvif(const std::uint8_t* d, std::size_t n) {
    bool avif = false;
    return IsHeifSignature(d, n, &avif) && avif;
}

// The readers without a colour profile, in the table's shape.
Bitmap32 decodeGif(const HeaderSource& f, ColourProfile*) { return DecodeGif(f); }
// These wrappers ignore the profile argument, so a caller's profile is left untouched.
Bitmap32 decodeIco(const HeaderSource& f, ColourProfile*) { return DecodeIco(f); }
Bitmap32 decodeEmf(const HeaderSource& f, ColourProfile*) { return DecodeEmf(f); }
Bitmap32 decodeWmf(const HeaderSource& f, ColourProfile*) { return DecodeWmf(f); }

// The writers, each taking the options it has.
Bytes encodeGif(const Bitmap32& b, const SaveOptions& o) { return EncodeGif(b, o.gifBits); }
// JPEG and WebP both use the jpegQuality option and GIF uses gifBits; the BMP, PNG and TIFF
// writers take no options.
Bytes encodeJpeg(const Bitmap32& b, const SaveOptions& o) { return EncodeJpeg(b, o.jpegQuality); }
Bytes encodeBmp(const Bitmap32& b, const SaveOptions&) { return EncodeBmp(b); }
Bytes encodePng(const Bitmap32& b, const SaveOptions&) { return EncodePng(b); }
Bytes encodeTiff(const Bitmap32& b, const SaveOptions&) { return EncodeTiff(b); }
Bytes encodeWebp(const Bitmap32& b, const SaveOptions& o) { return EncodeWebp(b, o.jpegQuality, o.webpLossless); }

// Designated initializers must follow the order of Codec's members, so a new field goes at its
// position in Codec; members not named get their defaults, as with encode for formats that cannot
// be saved.
std::vector<Codec> makeCodecs() {
    using F = PictureFormat;
    // The open dialogs' order ("GIF Image" first, as they have always been);
    // no two rows' signatures accept the same bytes, except that an icon's
    // "\0\0\1\0" could also start a HEIF type box of 256 bytes: ICO is tried first.
    // HEIF, AVIF and WebP have no header check of their own: their decoders
    // check the size from the boxes and chunks before decoding, reading the file once.
    // A table: one row per format reads best.
    // clang-format off
    return {
        {.format = F::Gif, .name = "GIF", .extensions = {".gif"}, .magic = isGif, .checkHeader = CheckGifHeader,
         .decode = decodeGif, .encode = encodeGif, .openLabel = "GIF Image", .saveLabel = "CompuServe GIF Image",
         .saveEntry = 4, .mimeTypes = "image/gif;"},
        {.format = F::Jpeg, .name = "JPEG", .extensions = {".jpg", ".jpeg"}, .magic = isJpeg, .checkHeader = CheckJpegHeader,
         .decode = DecodeJpeg, .encode = encodeJpeg, .keepsProfile = true, .openLabel = "JPEG Image File",
         .saveLabel = "JPEG Image File", .saveEntry = 3, .mimeTypes = "image/jpeg;"},
        {.format = F::Bmp, .name = "BMP", .extensions = {".bmp"}, .magic = isBmp, .checkHeader = CheckBmpHeader,
         .decode = DecodeBmp, .encode = encodeBmp, .keepsAlpha = true, .keepsProfile = true, .openLabel = "Bitmaps",
         .saveLabel = "Bitmaps", .saveEntry = 2, .mimeTypes = "image/bmp;"},
        {.format = F::Ico, .name = "ICO", .extensions = {".ico"}, .magic = isIco, .checkHeader = CheckIcoHeader,
         .decode = decodeIco, .keepsAlpha = true, .photograph = false, .openLabel = "Icons",
         .mimeTypes = "image/vnd.microsoft.icon;"},
        {.format = F::Emf, .name = "EMF", .extensions = {".emf"}, .magic = IsEmfSignature, .checkHeader = CheckEmfHeader,
         .decode = decodeEmf, .keepsAlpha = true, .photograph = false, .openLabel = "Enhanced Metafiles",
         .mimeTypes = "image/emf;"},
        {.format = F::Wmf, .name = "WMF", .extensions = {".wmf"}, .magic = IsWmfSignature, .checkHeader = CheckWmfHeader,
         .decode = decodeWmf, .keepsAlpha = true, .photograph = false, .openLabel = "Metafiles",
         .mimeTypes = "image/wmf;"},
        {.format = F::Png, .name = "PNG", .extensions = {".png"}, .magic = isPng, .checkHeader = CheckPngHeader,
         .decode = DecodePng, .encode = encodePng, .keepsAlpha = true, .keepsProfile = true, .openLabel = "PNG Image",
         .saveLabel = "PNG Image", .saveEntry = 5, .mimeTypes = "image/png;"},
        {.format = F::Tiff, .name = "TIFF", .extensions = {".tif", ".tiff"}, .magic = isTiff, .checkHeader = CheckTiffHeader,
         .decode = DecodeTiff, .encode = encodeTiff, .keepsAlpha = true, .keepsProfile = true, .openLabel = "TIFF Image",
         .saveLabel = "TIFF Image", .saveEntry = 6, .mimeTypes = "image/tiff;"},
        {.format = F::Heif, .name = "HEIF", .extensions = {".heic", ".heif", ".hif"}, .magic = isHeif,
         .decode = DecodeHeif, .keepsAlpha = true, .keepsProfile = true, .openLabel = "HEIF Image",
         .mimeTypes = "image/heif;"},
        {.format = F::Avif, .name = "AVIF", .extensions = {".avif"}, .magic = isAvif, .decode = DecodeHeif,
         .keepsAlpha = true, .keepsProfile = true, .openLabel = "AVIF Image", .mimeTypes = "image/avif;"},
        {.format = F::Webp, .name = "WebP", .extensions = {".webp"}, .magic = isWebp, .decode = DecodeWebp,
         .encode = encodeWebp, .keepsAlpha = true, .keepsProfile = true, .openLabel = "WebP Image",
         .saveLabel = "WebP Image", .saveEntry = 7, .mimeTypes = "image/webp;"},
    };
    // clang-format on
}

}  // namespace

// Built on the first call; the language runs the initialisation of a function-local static only
// once, even across threads, and every later call returns the same vector, so pointers from
// CodecOf stay valid for the rest of the program.
const std::vector<Codec>& Codecs() {
    static const std::vector<Codec> rows = makeCodecs();
    return rows;
}

// A linear search over the eleven rows; returns the first row of that format, or nullptr.
const Codec* CodecOf(PictureFormat format) {
    for (const Codec& c : Codecs())
        if (c.format == format) return &c;
    return nullptr;
}

// Entry 0 is refused before any row is compared, so a row whose saveEntry is 0 is never returned;
// the numbers given in the table run from 2 to 7.
const Codec* CodecOfSaveEntry(int entry) {
    for (const Codec& c : Codecs())
        if (entry != 0 && c.saveEntry == entry) return &c;
    return nullptr;
}

}  // namespace viramo
