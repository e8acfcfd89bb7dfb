// Picture files made to exhaust the reader: chunks that claim gigabytes, files
// padded far beyond their picture, scans without end, files too short for
// their header, text under a picture's name. Each is read the way the program
// reads a file, in a child process whose memory is measured (and, outside the
// sanitizer builds, limited), and must end in its own error or its picture.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LibjpegFile.h"
#include "Metafiles.h"
#include "TestUtil.h"
#include "core/codecs/ColourProfile.h"
#include "core/codecs/Picture.h"
#include "core/util/Errors.h"

using namespace viramo;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

void PutBE32(Bytes& b, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Chunk(Bytes& png, const char* type, const Bytes& data, std::uint32_t claimed) {
    PutBE32(png, claimed);
    const std::size_t at = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBE32(png, static_cast<std::uint32_t>(crc32(0, png.data() + at, static_cast<uInt>(data.size() + 4))));
}

// A 16 x 16 grey PNG, with an extra chunk before its pixels when type is given.
Bytes SmallPng(const char* type = nullptr, std::uint32_t claimed = 0) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBE32(ihdr, 16);
    PutBE32(ihdr, 16);
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
    Chunk(png, "IHDR", ihdr, 13);
    if (type) Chunk(png, type, Bytes(40, 'x'), claimed);
    std::vector<std::uint8_t> raw(16 * 17, 0x80);
    for (int y = 0; y < 16; ++y) raw[static_cast<std::size_t>(y) * 17] = 0;
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes idat(size);
    compress(idat.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    idat.resize(size);
    Chunk(png, "IDAT", idat, static_cast<std::uint32_t>(idat.size()));
    Chunk(png, "IEND", {}, 0);
    return png;
}

// A progressive JPEG of side x side whose last scan is repeated 'extra' times with no data.
Bytes ManyScans(int side, int extra) {
    std::vector<unsigned char> row(static_cast<std::size_t>(side) * 3);
    const Bytes d = test::LibjpegFile(
        side, side, 3, JCS_RGB, [](jpeg_compress_struct& c) { jpeg_simple_progression(&c); },
        [&](int y) {
            for (std::size_t x = 0; x < row.size(); ++x)
                row[x] = static_cast<unsigned char>(x * 7 + static_cast<unsigned>(y) * 3);
            return row.data();
        });
    std::size_t last = 0;
    for (std::size_t i = 0; i + 1 < d.size(); ++i)
        if (d[i] == 0xFF && d[i + 1] == 0xDA) last = i;
    const std::size_t len = static_cast<std::size_t>(d[last + 2] << 8 | d[last + 3]) + 2;
    const Bytes sos(d.begin() + static_cast<long>(last), d.begin() + static_cast<long>(last + len));
    Bytes out(d.begin(), d.end() - 2);
    for (int i = 0; i < extra; ++i) out.insert(out.end(), sos.begin(), sos.end());
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A 16 x 16 JPEG with 'count' application segments of the largest size right
// after its start, each made by payload(i) and padded to 65533 bytes.
template <class Payload>
Bytes ManyMarkers(std::uint8_t marker, int count, Payload payload) {
    const Bytes jpeg = EncodePicture(test::Pattern(16, 16), PictureFormat::Jpeg);
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.reserve(jpeg.size() + static_cast<std::size_t>(count) * 65537);
    for (int i = 0; i < count; ++i) {
        Bytes body = payload(i);
        body.resize(65533, 0);
        out.insert(out.end(), {0xFF, marker, 0xFF, 0xFF});
        out.insert(out.end(), body.begin(), body.end());
    }
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

Bytes ExifPayload(int) { return Bytes{'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0}; }

// Chunks of a profile of 255 chunks, each number over and over.
Bytes ProfileChunk(int i) {
    Bytes b = Text("ICC_PROFILE");
    b.push_back(0);
    b.push_back(static_cast<std::uint8_t>(i % 255 + 1));
    b.push_back(255);
    return b;
}

// A 16 x 16 lossless WebP whose picture chunk, and the file, claim about 2 GB.
Bytes WebpClaiming2GB() {
    SaveOptions lossless;
    lossless.webpLossless = true;
    Bytes w = EncodePicture(test::Pattern(16, 16), PictureFormat::Webp, lossless);
    const std::uint32_t chunk = 0x7FFFFF00u, riff = chunk + 12;
    for (int i = 0; i < 4; ++i) {
        w[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(riff >> (8 * i));
        w[16 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(chunk >> (8 * i));
    }
    return w;
}

struct Outcome {
    std::string result;  // "ok", or the problem's number and the cause
    long growthKb = 0;   // the reader's peak memory above what the process held before
    std::uint64_t bytesRead = 0;
};

long ResidentKb() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f && std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    if (f) std::fclose(f);
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

long VirtualBytes() {
    long pages = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f && std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    if (f) std::fclose(f);
    return pages * ::sysconf(_SC_PAGESIZE);
}

// LoadPicture(path) in a child process: outside the sanitizer builds its
// address space may grow by 768 MiB at most, so a reader reaching for
// gigabytes fails there instead of passing unnoticed.
Outcome ReadInChild(const std::string& path) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const long before = ResidentKb();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (!kSanitized) {
            const rlimit limit{static_cast<rlim_t>(VirtualBytes() + (768l << 20)),
                               static_cast<rlim_t>(VirtualBytes() + (768l << 20))};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        std::string result;
        const std::uint64_t start = PictureBytesRead();
        try {
            const Bitmap32 b = LoadPicture(path);
            result = "ok " + std::to_string(b.width()) + "x" + std::to_string(b.height());
        } catch (const PictureError& e) {
            result = std::to_string(static_cast<int>(e.problem())) + " " + e.cause();
        } catch (const std::exception& e) {
            result = std::string("other: ") + e.what();
        }
        result = std::to_string(PictureBytesRead() - start) + " " + result;
        if (::write(fds[1], result.data(), result.size()) < 0) _exit(3);
        _exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Outcome o;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << path << " ended by signal or failure";
    const std::size_t space = text.find(' ');
    o.bytesRead = std::stoull(text.substr(0, space));
    o.result = space == std::string::npos ? "" : text.substr(space + 1);
    o.growthKb = usage.ru_maxrss - before;
    return o;
}

Bytes Cut(Bytes b, std::size_t n) {
    b.resize(b.size() - n);
    return b;
}

std::string Problem(PictureProblem p) { return std::to_string(static_cast<int>(p)) + " "; }

}  // namespace

TEST(HostilePictures, EachFaultEndsInItsOwnErrorWithinBoundedMemory) {
    constexpr std::uint64_t kGB = std::uint64_t{1} << 30;
    const std::string damaged = Problem(PictureProblem::Damaged), notPicture = Problem(PictureProblem::NotAPicture);
    const std::string tooLarge = Problem(PictureProblem::TooLarge);
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint64_t paddedTo;  // a hole of zeros up to this length, 0 for none
        std::string expected;    // the start of the outcome
        std::uint64_t mostRead = std::uint64_t{4} << 20;
    } cases[] = {
        // Chunks that claim 2 GB in a file of 150 bytes: never allocated.
        {"text-chunk.png", SmallPng("tEXt", 0x7FFFFFF0), 0, damaged + "PNG: the file ends"},
        {"compressed-text.png", SmallPng("zTXt", 0x7FFFFFF0), 0, damaged + "PNG: the file ends"},
        {"international-text.png", SmallPng("iTXt", 0x7FFFFFF0), 0, damaged + "PNG: the file ends"},
        {"palette-suggestion.png", SmallPng("sPLT", 0x7FFFFFF0), 0, damaged + "PNG: the file ends"},
        {"profile.png", SmallPng("iCCP", 0x7FFFFFF0), 0, damaged + "PNG:"},
        // Small pictures padded to 2 GB: only the picture is read.
        {"padded.png", SmallPng(), 2 * kGB, "ok 16x16"},
        {"padded-chunk.png", SmallPng("abCd", static_cast<std::uint32_t>(2 * kGB - 256)), 2 * kGB, damaged},
        {"padded.bmp", EncodePicture(test::Pattern(16, 16), PictureFormat::Bmp), 2 * kGB, "ok 16x16"},
        {"padded.gif", EncodePicture(test::Pattern(16, 16), PictureFormat::Gif), 2 * kGB, "ok 16x16"},
        {"padded.jpg", EncodePicture(test::Pattern(16, 16), PictureFormat::Jpeg), 2 * kGB, "ok 16x16"},
        {"padded.webp", EncodePicture(test::Pattern(16, 16), PictureFormat::Webp), 2 * kGB, "ok 16x16"},
        {"chunk-of-2-GB.webp", WebpClaiming2GB(), 2 * kGB, damaged + "WebP: VP8L chunk is larger"},
        // Thousands of application segments of 64 KiB (96 MiB): the first EXIF
        // block and one profile's chunks are kept, the rest skipped unread.
        {"many-exif-blocks.jpg", ManyMarkers(0xE1, 1500, ExifPayload), 0, "ok 16x16", 100u << 20},
        {"many-other-blocks.jpg", ManyMarkers(0xEB, 1500, [](int) { return Bytes{}; }), 0, "ok 16x16", 100u << 20},
        {"many-profile-chunks.jpg", ManyMarkers(0xE2, 1500, ProfileChunk), 0, "ok 16x16", 100u << 20},
        // Work not bounded by the pixels: stopped after 500 scans.
        {"many-scans.jpg", ManyScans(64, 20000), 0, damaged + "JPEG: the picture has more scans"},
        // Too short for anything, or no picture at all.
        {"empty.jpg", {}, 0, notPicture + "the file is empty"},
        {"nine-bytes.tif", {'I', 'I', 42, 0, 8, 0, 0, 0, 0}, 0, damaged + "TIFF:"},
        {"nine-bytes-big-endian.tif", {'M', 'M', 0, 42, 0, 0, 0, 4, 1}, 0, damaged + "TIFF:"},
        {"text.png", Text("Dear Anna,\nthe photographs are in the other folder.\n"), 0,
         notPicture + "not a PNG picture"},
        {"three-bytes.png", Text("abc"), 0, notPicture + "not a PNG picture"},
        // Metafiles: a size from the header that no pixels are allocated for,
        // records that end early, a bitmap record claiming more than it holds.
        {"huge-bounds.emf", test::Emf(1000000, 1000000, {}), 0, tooLarge + "EMF picture of"},
        {"claiming-more-than-it-holds.emf", test::Emf(20000, 10000, {}), 0, damaged + "EMF file is too small"},
        {"truncated.emf", Cut(test::Emf(60, 40, {{0, 0, 9, 9, 0xFF}}), 30), 0, damaged + "EMF record is truncated"},
        {"without-end.emf", test::Emf(60, 40, {{0, 0, 9, 9, 0xFF}}, {}, false), 0, damaged + "EMF data is truncated"},
        {"bitmap-claiming-more.emf",
         test::Emf(60, 40, {}, test::EmfBitmap(0, 0, 8, 8, 2, 2, {1, 2, 3, 4}, 10000, 10000)), 0,
         damaged + "EMF bitmap file is too small"},
        // 8 bits a pixel with no colour table after the header: the colours would be read past the record.
        {"bitmap-without-its-colours.emf",
         [] {
             Bytes emf = test::Emf(60, 40, {}, test::EmfBitmap(0, 0, 8, 8, 2, 2, {1, 2, 3, 4}));
             emf[108 + 80 + 14] = 8;  // the bitmap header's bits a pixel, in the record after the file's header
             return emf;
         }(),
         0, damaged + "EMF bitmap's colours lie outside its record"},
        {"padded.emf", test::Emf(60, 40, {}), 2 * kGB, damaged + "EMF file is larger than 64 MiB"},
        {"huge-box.wmf", test::Wmf(30000, 30000, {}, 1), 0, tooLarge + "WMF picture of"},
        {"huge-window.wmf", test::Wmf(15000, 15000, {}), 0, damaged + "WMF file is too small"},
        {"truncated.wmf", Cut(test::Wmf(60, 40, {{0, 0, 9, 9, 0xFF}}, 96), 8), 0, damaged + "WMF record is truncated"},
        {"without-end.wmf", test::Wmf(60, 40, {{0, 0, 9, 9, 0xFF}}, 96, false), 0, damaged + "WMF data is truncated"},
    };
    for (const Case& c : cases) {
        const std::string path = test::TempPath(c.name);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!c.bytes.empty()) std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        if (c.paddedTo) {
            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.paddedTo)), 0);
        }
        const Outcome o = ReadInChild(path);
        EXPECT_EQ(o.result.rfind(c.expected, 0), 0u) << c.name << ": " << o.result;
        EXPECT_LT(o.growthKb, 64 * 1024) << c.name;
        EXPECT_LT(o.bytesRead, c.mostRead) << c.name;
        ::unlink(path.c_str());
    }
}

// A 9-byte TIFF at every offset its directory may claim: an error, never a
// read outside the bytes (which the sanitizer builds would stop on).
TEST(HostilePictures, TiffsTooShortForTheirDirectoryAtEveryOffset) {
    for (std::uint8_t at = 0; at < 12; ++at) {
        for (const Bytes& head : {Bytes{'I', 'I', 42, 0, at, 0, 0, 0}, Bytes{'M', 'M', 0, 42, 0, 0, 0, at}}) {
            for (std::uint8_t last : {0, 1, 0xFF}) {
                Bytes b = head;
                b.push_back(last);
                EXPECT_THROW(DecodePicture(b, PictureFormat::Tiff), PictureError) << int(at);
            }
        }
    }
}

// A classic TIFF whose width is typed as a 64-bit value (found by fuzzing):
// the value does not fit its entry, so the size check leaves it to the
// decoder instead of reading past the directory.
TEST(HostilePictures, TiffSizeWiderThanItsEntry) {
    const Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0,  // header, directory at 8
                        1, 0,                         // one entry
                        0x00, 0x01, 16, 0, 1, 0, 0, 0, 0x10, 0, 0, 0};  // width, LONG8, count 1
    EXPECT_THROW(DecodePicture(tiff, PictureFormat::Tiff), PictureError);
}

// A profile whose header names a colour space no profile has (found by
// fuzzing): taken as no profile, the pixels left as stored.
TEST(HostilePictures, ProfilesOfUnknownColourSpacesAreIgnored) {
    const Bitmap32 picture = test::Pattern(16, 8);
    ColourProfile strange = SrgbProfile();
    ASSERT_GE(strange.size(), 20u);
    strange[16] = 0xF9, strange[17] = 0x47;  // "\xF9GB "
    Bitmap32 converted = DecodePicture(EncodePicture(picture, PictureFormat::Bmp), PictureFormat::Bmp);
    ConvertToSrgb(converted, strange);
    EXPECT_TRUE(converted.samePixels(DecodePicture(EncodePicture(picture, PictureFormat::Bmp), PictureFormat::Bmp)));
}
