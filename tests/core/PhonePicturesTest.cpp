// Pictures as phones and cameras write them: HEIC, AVIF and WebP made at test
// time by the encoders Debian ships (heif-enc, avifenc, cwebp, img2webp), in
// every orientation, at 10 bits, animated, and tagged with a wide-gamut
// colour profile. A test whose encoder is missing says so and is skipped
// (scripts/setup.sh installs them all).
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <lcms2.h>
#include <libheif/heif.h>
#include <png.h>
#include <zlib.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "HeifGrid.h"
#include "LibjpegFile.h"
#include "TestUtil.h"
#include "core/codecs/ColourProfile.h"
#include "core/codecs/Exif.h"
#include "core/codecs/Heif.h"
#include "core/codecs/HeifDecoders.h"
#include "core/codecs/Jpeg.h"
#include "core/codecs/Picture.h"
#include "core/codecs/Png.h"
#include "core/codecs/Webp.h"
#include "core/gfx/Resample.h"
#include "core/util/Errors.h"
#include "core/util/Progress.h"

using namespace viramo;

namespace {

bool HaveTool(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

#define NEED_TOOL(tool)                                                                              \
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is missing: scripts/setup.sh installs it (package " \
                                      << (std::string(tool) == "heif-enc"  ? "libheif-examples"        \
                                          : std::string(tool) == "avifenc" ? "libavif-bin"             \
                                                                           : "webp")                   \
                                      << ")"

void RunTool(const std::string& command) {
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

void Write(const std::string& path, const Bytes& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// Four large blocks of clearly different colours, so that lossy coding and
// every turn and mirror tell apart.
Bitmap32 Quadrants(int w, int h) {
    Bitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            b.setPixel(x, y, !right && !bottom ? MakeColor32(220, 30, 30)
                             : right && !bottom ? MakeColor32(30, 200, 40)
                             : !right           ? MakeColor32(40, 40, 210)
                                                : MakeColor32(240, 230, 60));
        }
    return b;
}

// The largest difference of any channel at the centres of a grid of cells,
// away from the edges lossy coding blurs.
int CellDifference(const Bitmap32& a, const Bitmap32& b) {
    if (a.width() != b.width() || a.height() != b.height()) return 999;
    int worst = 0;
    for (int gy = 0; gy < 4; ++gy)
        for (int gx = 0; gx < 4; ++gx) {
            const int x = a.width() * (2 * gx + 1) / 8, y = a.height() * (2 * gy + 1) / 8;
            const Color32 p = a.scanLine(y)[x], q = b.scanLine(y)[x];
            for (int s = 0; s < 32; s += 8)
                worst = std::max(worst, std::abs(static_cast<int>((p >> s) & 255) - static_cast<int>((q >> s) & 255)));
        }
    return worst;
}

// A JPEG of the picture with an EXIF block giving orientation o.
// A JPEG file with an EXIF block naming orientation o put in front.
Bytes WithOrientation(Bytes jpeg, int o) {
    Bytes exif = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                  0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, static_cast<std::uint8_t>(o), 0, 0, 0, 0, 0, 0};
    exif[2] = static_cast<std::uint8_t>((exif.size() - 2) >> 8);
    exif[3] = static_cast<std::uint8_t>(exif.size() - 2);
    jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
    return jpeg;
}

Bytes JpegWithOrientation(const Bitmap32& b, int o) { return WithOrientation(EncodeJpeg(b, 95), o); }

// The bytes of a profile lcms2 made, which is closed.
ColourProfile Saved(cmsHPROFILE p) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    ColourProfile bytes(size);
    cmsSaveProfileToMem(p, bytes.data(), &size);
    cmsCloseProfile(p);
    return bytes;
}

// An RGB profile with Adobe RGB's primaries and a gamma of 2.2, made by lcms2.
ColourProfile WideGamutProfile() {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* g = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {g, g, g};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(g);
    return Saved(p);
}

// What lcms2 itself makes of the stored pixels: perceptual, black-point compensation.
Bitmap32 LcmsToSrgb(const Bitmap32& stored, const ColourProfile& profile) {
    cmsHPROFILE in = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    cmsHPROFILE out = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_BGRA_8, out, TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                         cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_COPY_ALPHA);
    Bitmap32 result(stored.width(), stored.height());
    for (int y = 0; y < stored.height(); ++y)
        cmsDoTransform(t, stored.scanLine(y), result.scanLine(y), static_cast<cmsUInt32Number>(stored.width()));
    cmsDeleteTransform(t);
    cmsCloseProfile(in);
    cmsCloseProfile(out);
    return result;
}

int MaxDifference(const Bitmap32& a, const Bitmap32& b) {
    if (a.width() != b.width() || a.height() != b.height()) return 999;
    int worst = 0;
    for (std::size_t i = 0; i < a.pixelCount(); ++i)
        for (int s = 0; s < 32; s += 8)
            worst = std::max(worst, std::abs(static_cast<int>((a.bits()[i] >> s) & 255) -
                                             static_cast<int>((b.bits()[i] >> s) & 255)));
    return worst;
}

// Saturated colours, where a wide gamut differs most from sRGB, and greys.
Bitmap32 Swatches() {
    Bitmap32 b(24, 8);
    const Color32 colours[] = {MakeColor32(255, 0, 0), MakeColor32(0, 255, 0),   MakeColor32(0, 0, 255),
                               MakeColor32(200, 120, 40), MakeColor32(20, 20, 20), MakeColor32(128, 128, 128),
                               MakeColor32(250, 250, 250), MakeColor32(60, 180, 200)};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x) b.setPixel(x, y, colours[(x / 3 + y) % 8]);
    return b;
}

// The iCCP chunk is written by hand: libpng would leave out a profile whose
// colours are not the picture's.
Bytes PngWithProfile(const Bitmap32& b, const ColourProfile& icc) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(b.width()), static_cast<png_uint_32>(b.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // After the signature and the header chunk, before any picture data.
    Bytes iccp = {'i', 'C', 'C', 'P', 'i', 'c', 'c', 0, 0};
    uLongf packed = compressBound(static_cast<uLong>(icc.size()));
    iccp.resize(9 + packed);
    compress(iccp.data() + 9, &packed, icc.data(), static_cast<uLong>(icc.size()));
    iccp.resize(9 + packed);
    Bytes chunk;
    for (int i = 3; i >= 0; --i) chunk.push_back(static_cast<std::uint8_t>((iccp.size() - 4) >> (8 * i)));
    chunk.insert(chunk.end(), iccp.begin(), iccp.end());
    const uLong crc = crc32(0, iccp.data(), static_cast<uInt>(iccp.size()));
    for (int i = 3; i >= 0; --i) chunk.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    out.insert(out.begin() + 33, chunk.begin(), chunk.end());
    std::vector<std::uint8_t> row(static_cast<std::size_t>(b.width()) * 3);
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            const Color32 c = b.scanLine(y)[x];
            row[3 * x] = RedOf(c), row[3 * x + 1] = GreenOf(c), row[3 * x + 2] = BlueOf(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes JpegWithProfile(const Bitmap32& b, const ColourProfile& icc) {
    Bytes jpeg = EncodeJpeg(b, 100);
    // Our writer tags its files sRGB; that block is replaced by the wide-gamut one.
    std::size_t at = 2;
    while (at + 4 < jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xE2)
        at += 2 + static_cast<std::size_t>(jpeg[at + 2] << 8 | jpeg[at + 3]);
    if (at + 4 < jpeg.size() && jpeg[at + 1] == 0xE2)
        jpeg.erase(jpeg.begin() + static_cast<long>(at),
                   jpeg.begin() + static_cast<long>(at + 2 + static_cast<std::size_t>(jpeg[at + 2] << 8 | jpeg[at + 3])));
    Bytes app2 = {0xFF, 0xE2, 0, 0, 'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
    app2.insert(app2.end(), icc.begin(), icc.end());
    app2[2] = static_cast<std::uint8_t>((app2.size() - 2) >> 8);
    app2[3] = static_cast<std::uint8_t>(app2.size() - 2);
    jpeg.insert(jpeg.begin() + 2, app2.begin(), app2.end());
    return jpeg;
}

Bytes TiffWithProfile(const std::string& path, const Bitmap32& b, const ColourProfile& icc) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(b.width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(b.height()));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(icc.size()), icc.data());
    std::vector<std::uint8_t> row(static_cast<std::size_t>(b.width()) * 3);
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            const Color32 c = b.scanLine(y)[x];
            row[3 * x] = RedOf(c), row[3 * x + 1] = GreenOf(c), row[3 * x + 2] = BlueOf(c);
        }
        TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    TIFFClose(t);
    return ReadFileBytes(path);
}

// A version 5 BMP with the profile embedded after the pixels.
Bytes BmpWithProfile(const Bitmap32& b, const ColourProfile& icc) {
    const std::uint32_t w = static_cast<std::uint32_t>(b.width()), h = static_cast<std::uint32_t>(b.height());
    const std::uint32_t stride = (w * 3 + 3) & ~3u, pixels = stride * h, headerAt = 14, pixelAt = 14 + 124;
    Bytes f = {'B', 'M'};
    test::Put32(f, pixelAt + pixels + static_cast<std::uint32_t>(icc.size()));
    test::Put32(f, 0);
    test::Put32(f, pixelAt);
    Bytes v5;
    test::Put32(v5, 124);
    test::Put32(v5, w);
    test::Put32(v5, h);
    test::Put16(v5, 1);
    test::Put16(v5, 24);
    for (int i = 0; i < 6; ++i) test::Put32(v5, 0);         // compression .. important colours
    for (int i = 0; i < 4; ++i) test::Put32(v5, 0);         // masks
    test::Put32(v5, 0x4D424544);                            // 'MBED'
    for (int i = 0; i < 12; ++i) test::Put32(v5, 0);        // end points and gammas
    test::Put32(v5, 4);                                     // intent: perceptual
    test::Put32(v5, pixelAt + pixels - headerAt);           // profile, from the header's start
    test::Put32(v5, static_cast<std::uint32_t>(icc.size()));
    test::Put32(v5, 0);
    f.insert(f.end(), v5.begin(), v5.end());
    for (std::uint32_t y = 0; y < h; ++y) {
        const Color32* s = b.scanLine(static_cast<int>(h - 1 - y));
        for (std::uint32_t x = 0; x < w; ++x) {
            f.push_back(BlueOf(s[x]));
            f.push_back(GreenOf(s[x]));
            f.push_back(RedOf(s[x]));
        }
        for (std::uint32_t p = w * 3; p < stride; ++p) f.push_back(0);
    }
    f.insert(f.end(), icc.begin(), icc.end());
    return f;
}

// A 16-bit RGB PNG whose samples sit between 8-bit steps, so that a 10-bit
// encoder keeps values which rounding and cutting off bring to different bytes.
Bytes SixteenBitPng(int w, int h) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 16, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 6);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                // Ten-bit levels 4k + 3 (just below an 8-bit step), held in 16 bits.
                const unsigned level = (4u * static_cast<unsigned>((x * 7 + y * 3 + c * 50) % 255) + 3u) << 6;
                row[6 * x + 2 * c] = static_cast<std::uint8_t>(level >> 8);
                row[6 * x + 2 * c + 1] = static_cast<std::uint8_t>(level);
            }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

TEST(PhonePictures, EachFormatOpensAsTheProgramOpensFiles) {
    NEED_TOOL("heif-enc");
    NEED_TOOL("avifenc");
    NEED_TOOL("cwebp");
    const Bitmap32 original = Quadrants(64, 48);
    const std::string png = test::TempPath("phone-source.png");
    Write(png, EncodePng(original));
    struct Case {
        const char* name;
        std::string command;  // %s: the source, then the output
    } cases[] = {
        {"photo.heic", "heif-enc -q 90 -o '%o' '%i'"},
        {"photo.avif", "avifenc -s 10 '%i' '%o'"},
        {"photo.webp", "cwebp -q 90 '%i' -o '%o'"},
        {"lossless.webp", "cwebp -lossless '%i' -o '%o'"},
        {"named-wrongly.heif", "avifenc -s 10 '%i' '%o'"},  // an AVIF under a HEIF name: one container
    };
    for (const Case& c : cases) {
        const std::string out = test::TempPath(c.name);
        std::string cmd = c.command;
        cmd.replace(cmd.find("%i"), 2, png);
        cmd.replace(cmd.find("%o"), 2, out);
        RunTool(cmd);
        const Bitmap32 back = LoadPicture(out);
        EXPECT_LE(CellDifference(back, original), std::string(c.name) == "lossless.webp" ? 0 : 12) << c.name;
        ::unlink(out.c_str());
    }
    ::unlink(png.c_str());
}

// A camera JPEG in each EXIF orientation, made into HEIC by heif-enc (which
// turns the orientation into the file's own rotation and mirroring) and into
// WebP by cwebp (which keeps the EXIF block): each shows upright, turned once.
TEST(PhonePictures, EveryOrientationIsAppliedOnce) {
    NEED_TOOL("heif-enc");
    NEED_TOOL("cwebp");
    const Bitmap32 stored = Quadrants(64, 32);
    for (int o = 1; o <= 8; ++o) {
        const std::string jpeg = test::TempPath("oriented.jpg");
        Write(jpeg, JpegWithOrientation(stored, o));
        const Bitmap32 upright = ApplyOrientation(stored, o);
        ASSERT_LE(CellDifference(LoadPicture(jpeg), upright), 12) << "the JPEG itself, orientation " << o;
        const std::string heic = test::TempPath("oriented.heic"), webp = test::TempPath("oriented.webp");
        RunTool("heif-enc -q 95 -o '" + heic + "' '" + jpeg + "'");
        RunTool("cwebp -q 95 -metadata exif '" + jpeg + "' -o '" + webp + "'");
        EXPECT_LE(CellDifference(LoadPicture(heic), upright), 12) << "HEIC, orientation " << o;
        EXPECT_LE(CellDifference(LoadPicture(webp), upright), 12) << "WebP, orientation " << o;
        ::unlink(jpeg.c_str());
        ::unlink(heic.c_str());
        ::unlink(webp.c_str());
    }
}

// The first look an opening shows of a large photograph: reduced to the
// smallest eighth, quarter or half still reaching the size asked for, upright,
// with the size of the whole upright picture.
TEST(PhonePictures, AReducedFirstLookIsUprightAndKnowsTheWholeSize) {
    const Bitmap32 stored = Quadrants(512, 256);
    const struct {
        int orientation, longerSide;
        int width, height;  // of the reduced picture
        int wholeWidth, wholeHeight;
    } cases[] = {
        {1, 64, 64, 32, 512, 256},     // an eighth
        {1, 100, 128, 64, 512, 256},   // a quarter: an eighth falls short
        {6, 64, 32, 64, 256, 512},     // a quarter turn
        {8, 200, 128, 256, 256, 512},  // a half
    };
    for (const auto& c : cases) {
        const Bytes jpeg = JpegWithOrientation(stored, c.orientation);
        const ReducedJpeg r = DecodeJpegReduced(MemorySource(jpeg), c.longerSide);
        EXPECT_EQ(r.picture.width(), c.width) << c.orientation << " " << c.longerSide;
        EXPECT_EQ(r.picture.height(), c.height) << c.orientation << " " << c.longerSide;
        EXPECT_EQ(r.width, c.wholeWidth) << c.orientation;
        EXPECT_EQ(r.height, c.wholeHeight) << c.orientation;
        EXPECT_LE(CellDifference(r.picture, Resampled(ApplyOrientation(stored, c.orientation), c.width, c.height,
                                                      StretchFilter::Linear)),
                  12)
            << c.orientation;
    }
    // Too small to be worth it: nothing decoded.
    EXPECT_TRUE(DecodeJpegReduced(MemorySource(JpegWithOrientation(stored, 1)), 64, 4'000'000).picture.empty());
}

namespace {

// A JPEG as phone encoders write them: colour halved both ways (h, v = 2),
// halved across only, or grey; a restart marker every `interval` MCUs,
// which need not end a row of them (0: none).
Bytes JpegWithRestarts(const Bitmap32& b, int h, int v, bool grey, int interval) {
    return test::LibjpegFile(
        b.width(), b.height(), 4, JCS_EXT_BGRX,
        [&](jpeg_compress_struct& c) {
            jpeg_set_quality(&c, 92, TRUE);
            if (grey) jpeg_set_colorspace(&c, JCS_GRAYSCALE);
            c.comp_info[0].h_samp_factor = h;
            c.comp_info[0].v_samp_factor = v;
            c.restart_interval = static_cast<unsigned>(interval);
        },
        [&](int y) { return reinterpret_cast<const JSAMPLE*>(b.scanLine(y)); });
}

// The pixels a decode gives, or its error.
std::string Outcome(const Bytes& jpeg, int longerSide) {
    try {
        const Bitmap32 b = longerSide ? DecodeJpegReduced(MemorySource(jpeg), longerSide).picture : DecodeJpeg(jpeg);
        return std::to_string(b.width()) + "x" + std::to_string(b.height()) + ":" +
               std::string(reinterpret_cast<const char*>(b.bits()), b.pixelCount() * 4);
    } catch (const PictureError& e) {
        return std::string("error: ") + e.what();
    }
}

}  // namespace

// A large JPEG with restart markers is decoded in parts side by side. Each
// seam falls where an interval begins a row of MCUs, whatever the interval;
// the halved colour is upsampled across the seams as in one pass; reduced
// first looks and damaged files come out the same too.
TEST(PhonePictures, JpegsWithRestartMarkersReadTheSameInParts) {
    const Bitmap32 picture = ApplyOrientation(test::Pattern(1237, 1709), 1);  // 2.1 MP, rows off the MCU grid
    struct Case {
        const char* name;
        int h, v;
        bool grey;
        int interval;
    } cases[] = {
        {"4:2:0, a row an interval", 2, 2, false, 78},
        {"4:2:0, 7 MCUs", 2, 2, false, 7},
        {"4:2:2, 5 rows", 2, 1, false, 390},
        {"4:4:4, every MCU", 1, 1, false, 1},
        {"grey, 3 MCUs", 1, 1, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes jpeg = JpegWithRestarts(picture, c.h, c.v, c.grey, c.interval);
        for (int longer : {0, 1000, 400, 200}) {
            SetJpegDecodeParts(1);
            const std::string one = Outcome(jpeg, longer);
            ASSERT_EQ(one.rfind("error", 0), std::string::npos) << one.substr(0, 200);
            for (int parts : {2, 3, 4}) {
                SetJpegDecodeParts(parts);
                EXPECT_TRUE(Outcome(jpeg, longer) == one) << parts << " parts, longer side " << longer;
            }
        }
    }
    // Stored sideways or mirrored: read in parts, or turned while it is read
    // in one pass, the picture is the stored one turned.
    for (int interval : {78, 0}) {
        const Bytes jpeg = JpegWithRestarts(picture, 2, 2, false, interval);
        SetJpegDecodeParts(1);
        const Bitmap32 stored = DecodeJpeg(jpeg);
        SetJpegDecodeParts(0);
        for (int o = 2; o <= 8; ++o)
            EXPECT_TRUE(DecodeJpeg(WithOrientation(jpeg, o)).samePixels(ApplyOrientation(stored, o)))
                << "orientation " << o << ", interval " << interval;
    }
    // Damage in the coded data, a missing restart marker, and a file cut short.
    const Bytes good = JpegWithRestarts(picture, 2, 2, false, 78);
    std::vector<Bytes> damaged(3, good);
    damaged[0][good.size() * 2 / 3] ^= 0x5A;
    for (std::size_t i = good.size() / 2; i + 1 < good.size(); ++i)
        if (good[i] == 0xFF && good[i + 1] >= 0xD0 && good[i + 1] <= 0xD7) {
            damaged[1].erase(damaged[1].begin() + static_cast<std::ptrdiff_t>(i),
                             damaged[1].begin() + static_cast<std::ptrdiff_t>(i + 2));
            break;
        }
    damaged[2].resize(good.size() * 3 / 4);
    damaged.push_back(WithOrientation(JpegWithRestarts(picture, 2, 2, false, 0), 6));  // turned as it is read
    damaged.back().resize(damaged.back().size() / 2);
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        SetJpegDecodeParts(1);
        const std::string one = Outcome(damaged[i], 0);
        SetJpegDecodeParts(3);
        EXPECT_TRUE(Outcome(damaged[i], 0) == one) << "damage " << i;
    }
    SetJpegDecodeParts(0);
}

// avifenc writes the rotation itself: a quarter turn anti-clockwise per step,
// also beside an EXIF block naming the same orientation, as phones write
// both: the picture is turned once.
TEST(PhonePictures, AvifRotationIsApplied) {
    NEED_TOOL("avifenc");
    const Bitmap32 stored = Quadrants(64, 32);
    const std::string png = test::TempPath("rot-source.png"), avif = test::TempPath("rot.avif");
    Write(png, EncodePng(stored));
    // EXIF orientations that show a picture turned by 0, 90, 180 and 270 degrees anti-clockwise.
    const int orientation[4] = {1, 8, 3, 6};
    const std::string exif = test::TempPath("rot.exif");
    for (int steps = 0; steps < 4; ++steps) {
        const Bytes jpeg = JpegWithOrientation(stored, orientation[steps]);
        Write(exif, Bytes(jpeg.begin() + 6, jpeg.begin() + 38));  // "Exif", two zeros, the TIFF block
        for (const std::string& extra : {std::string(), " --exif '" + exif + "'"}) {
            RunTool("avifenc -s 10 --irot " + std::to_string(steps) + extra + " '" + png + "' '" + avif + "'");
            EXPECT_LE(CellDifference(LoadPicture(avif), ApplyOrientation(stored, orientation[steps])), 12)
                << steps << extra;
        }
    }
    ::unlink(exif.c_str());
    ::unlink(png.c_str());
    ::unlink(avif.c_str());
}

// Ten-bit samples become the nearest 8-bit value, not the one below.
TEST(PhonePictures, TenBitSamplesAreRoundedToEightBits) {
    NEED_TOOL("avifenc");
    NEED_TOOL("heif-enc");
    const std::string png = test::TempPath("deep.png");
    Write(png, SixteenBitPng(32, 16));
    for (const std::string& name : {std::string("deep.avif"), std::string("deep.heic")}) {
        const std::string out = test::TempPath(name);
        RunTool(name == "deep.avif" ? "avifenc -s 10 -d 10 -y 444 --min 0 --max 0 '" + png + "' '" + out + "'"
                                : "heif-enc -b 10 -q 95 -o '" + out + "' '" + png + "'");
        // The 10-bit samples as libheif gives them.
        heif_context* ctx = heif_context_alloc();
        ASSERT_EQ(heif_context_read_from_file(ctx, out.c_str(), nullptr).code, heif_error_Ok) << name;
        heif_image_handle* handle = nullptr;
        heif_context_get_primary_image_handle(ctx, &handle);
        EXPECT_EQ(heif_image_handle_get_luma_bits_per_pixel(handle), 10) << name;
        heif_image* image = nullptr;
        ASSERT_EQ(heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RRGGBB_LE, nullptr).code,
                  heif_error_Ok);
        int stride = 0;
        const std::uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
        const Bitmap32 ours = LoadPicture(out);
        int rounded = 0, cut = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x)
                for (int c = 0; c < 3; ++c) {
                    const std::uint8_t* s = plane + y * stride + 6 * x + 2 * c;
                    const unsigned v10 = static_cast<unsigned>(s[0] | s[1] << 8);
                    const Color32 p = ours.scanLine(y)[x];
                    const unsigned v8 = c == 0 ? RedOf(p) : c == 1 ? GreenOf(p) : BlueOf(p);
                    rounded += v8 == (v10 * 255 + 511) / 1023;
                    cut += v8 == v10 >> 2;
                }
        EXPECT_EQ(rounded, ours.width() * ours.height() * 3) << name;
        EXPECT_LT(cut, rounded) << name << ": the samples must differ between the two ways";
        heif_image_release(image);
        heif_image_handle_release(handle);
        heif_context_free(ctx);
        ::unlink(out.c_str());
    }
    ::unlink(png.c_str());
}

// An animation opens as its first frame, on its canvas; a HEIC holding
// several pictures opens as its primary one.
TEST(PhonePictures, AnimationsOpenAtTheirFirstFrame) {
    NEED_TOOL("img2webp");
    NEED_TOOL("avifenc");
    NEED_TOOL("heif-enc");
    const Bitmap32 first = Quadrants(40, 30), second = test::Pattern(40, 30);
    const std::string a = test::TempPath("frame1.png"), b = test::TempPath("frame2.png");
    Write(a, EncodePng(first));
    Write(b, EncodePng(second));
    const std::string webp = test::TempPath("moving.webp"), avif = test::TempPath("moving.avif");
    RunTool("img2webp -lossless '" + a + "' '" + b + "' -o '" + webp + "'");
    RunTool("avifenc -s 10 '" + a + "' '" + b + "' '" + avif + "'");
    EXPECT_EQ(MaxDifference(LoadPicture(webp), first), 0);
    EXPECT_LE(CellDifference(LoadPicture(avif), first), 12);
    const std::string several = test::TempPath("several.heic");
    RunTool("heif-enc -q 90 -o '" + several + "' '" + a + "' '" + b + "'");
    EXPECT_LE(CellDifference(LoadPicture(several), first), 12);
    for (const std::string& p : {a, b, webp, avif, several}) ::unlink(p.c_str());
}

// A picture tagged with a wide-gamut profile decodes within 2 per channel of
// what lcms2 itself makes of its stored pixels, in every format that embeds
// one; the same pixels without the profile stay as they are.
TEST(PhonePictures, WideGamutProfilesAreConvertedToSrgb) {
    const ColourProfile wide = WideGamutProfile();
    const Bitmap32 stored = Swatches();
    const Bitmap32 expected = LcmsToSrgb(stored, wide);
    ASSERT_GT(MaxDifference(expected, stored), 20) << "the profile must make a visible difference";
    EXPECT_TRUE(IsSrgbProfile(SrgbProfile()));
    EXPECT_FALSE(IsSrgbProfile(wide));
    struct Case {
        const char* name;
        Bytes bytes;
        int tolerance;  // lossy files: against lcms2 applied to what they store
    };
    std::vector<Case> cases = {
        {"wide.png", PngWithProfile(stored, wide), 2},
        {"wide.bmp", BmpWithProfile(stored, wide), 2},
        {"wide.tif", TiffWithProfile(test::TempPath("wide-made.tif"), stored, wide), 2},
        {"wide.jpg", JpegWithProfile(stored, wide), 2},
    };
    for (const Case& c : cases) {
        const std::string path = test::TempPath(c.name);
        Write(path, c.bytes);
        const Bitmap32 got = LoadPicture(path);
        if (std::string(c.name) == "wide.jpg") {
            // What the JPEG stores differs from the swatches by its coding.
            ColourProfile found;
            const Bitmap32 asStored = DecodeJpeg(MemorySource(c.bytes), &found);
            EXPECT_EQ(found, wide);
            EXPECT_LE(MaxDifference(got, LcmsToSrgb(asStored, wide)), c.tolerance) << c.name;
        } else {
            EXPECT_LE(MaxDifference(got, expected), c.tolerance) << c.name;
        }
        ::unlink(path.c_str());
    }
    // The encoders take the profile from a PNG's iCCP chunk.
    const std::string png = test::TempPath("wide-source.png");
    Write(png, PngWithProfile(stored, wide));
    struct Tool {
        const char* tool;
        const char* name;
        std::string command;
    } tools[] = {
        {"cwebp", "wide.webp", "cwebp -lossless -metadata icc '%i' -o '%o'"},
        {"heif-enc", "wide.heic", "heif-enc -q 95 -p chroma=444 -o '%o' '%i'"},
        {"avifenc", "wide.avif", "avifenc -s 10 -l '%i' '%o'"},
    };
    for (const Tool& t : tools) {
        if (!HaveTool(t.tool)) {
            std::printf("%s is missing: its wide-gamut case is not tried\n", t.tool);
            continue;
        }
        const std::string out = test::TempPath(t.name);
        std::string cmd = t.command;
        cmd.replace(cmd.find("%i"), 2, png);
        cmd.replace(cmd.find("%o"), 2, out);
        RunTool(cmd);
        const Bytes bytes = ReadFileBytes(out);
        ColourProfile found;
        const Bitmap32 asStored = std::string(t.name) == "wide.webp" ? DecodeWebp(MemorySource(bytes), &found)
                                                                      : DecodeHeif(MemorySource(bytes), &found);
        EXPECT_EQ(found, wide) << t.name;
        EXPECT_LE(MaxDifference(LoadPicture(out), LcmsToSrgb(asStored, wide)), 2) << t.name;
        ::unlink(out.c_str());
    }
    ::unlink(png.c_str());
}

namespace {

// A grey profile with a linear curve: grey 128 through it is about 188 in sRGB.
ColourProfile LinearGreyProfile() {
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), linear);
    cmsFreeToneCurve(linear);
    return Saved(p);
}

void PutLe(Bytes& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A lossless WebP in the extended layout, with the profile in its ICCP chunk.
Bytes WebpWithProfile(const Bitmap32& b, const ColourProfile& icc) {
    SaveOptions exact;
    exact.webpLossless = true;
    const Bytes simple = EncodePicture(b, PictureFormat::Webp, exact);  // RIFF, size, WEBP, one VP8L chunk
    Bytes body = {'W', 'E', 'B', 'P', 'V', 'P', '8', 'X'};
    PutLe(body, 10, 4);
    body.insert(body.end(), {0x20, 0, 0, 0});  // a profile follows
    PutLe(body, static_cast<std::uint32_t>(b.width() - 1), 3);
    PutLe(body, static_cast<std::uint32_t>(b.height() - 1), 3);
    body.insert(body.end(), {'I', 'C', 'C', 'P'});
    PutLe(body, static_cast<std::uint32_t>(icc.size()), 4);
    body.insert(body.end(), icc.begin(), icc.end());
    if (icc.size() % 2) body.push_back(0);
    body.insert(body.end(), simple.begin() + 12, simple.end());
    Bytes out = {'R', 'I', 'F', 'F'};
    PutLe(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A JPEG of one grey channel, with the profile in APP2.
Bytes GreyJpegWithProfile(const std::vector<std::uint8_t>& grey, int w, int h, const ColourProfile& icc) {
    return test::LibjpegFile(
        w, h, 1, JCS_GRAYSCALE, [](jpeg_compress_struct& c) { jpeg_set_quality(&c, 100, TRUE); },
        [&](int y) { return grey.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w); }, &icc);
}

// An HEIC coded by libheif's own HEVC encoder, the profile attached to the
// picture as its ICC colour box; empty when no HEVC encoder is there.
Bytes HeicWithProfile(const Bitmap32& b, const ColourProfile& icc) {
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code != heif_error_Ok) {
        heif_context_free(ctx);
        return {};
    }
    heif_encoder_set_lossy_quality(encoder, 95);
    heif_encoder_set_parameter_string(encoder, "chroma", "444");
    heif_image* image = nullptr;
    heif_image_create(b.width(), b.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, b.width(), b.height(), 8);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const Color32 c = b.scanLine(y)[x];
            std::uint8_t* p = plane + y * stride + 3 * x;
            p[0] = RedOf(c), p[1] = GreenOf(c), p[2] = BlueOf(c);
        }
    heif_image_set_raw_color_profile(image, "prof", icc.data(), icc.size());
    heif_context_encode_image(ctx, image, encoder, nullptr, nullptr);
    heif_image_release(image);
    heif_encoder_release(encoder);
    Bytes out;
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* user) {
                           auto* o = static_cast<Bytes*>(user);
                           o->insert(o->end(), static_cast<const std::uint8_t*>(data),
                                     static_cast<const std::uint8_t*>(data) + size);
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                       }};
    heif_context_write(ctx, &writer, &out);
    heif_context_free(ctx);
    return out;
}

}  // namespace

// A grey profile in a colour picture describes some other picture: it is
// ignored, as libpng ignores it, so pure red stays red instead of becoming
// black (the blue taken for grey). A grey picture still goes through its
// grey profile, and an RGB profile through lcms2 as before (above).
TEST(PhonePictures, AProfileForOtherColoursThanThePicturesIsIgnored) {
    const ColourProfile grey = LinearGreyProfile();
    const Bitmap32 stored = Swatches();
    struct Case {
        const char* name;
        Bytes bytes;
        int tolerance;  // for lossy coding, against the stored swatches
    };
    std::vector<Case> cases = {
        {"grey-profile.jpg", JpegWithProfile(stored, grey), 4},
        {"grey-profile.png", PngWithProfile(stored, grey), 0},
        {"grey-profile.webp", WebpWithProfile(stored, grey), 0},
        {"grey-profile.tif", TiffWithProfile(test::TempPath("grey-made.tif"), stored, grey), 0},
        {"grey-profile.bmp", BmpWithProfile(stored, grey), 0},
        {"grey-profile.heic", HeicWithProfile(stored, grey), 12},
    };
    for (const Case& c : cases) {
        if (c.bytes.empty()) {
            std::printf("%s: libheif has no HEVC encoder here, the case is not tried\n", c.name);
            continue;
        }
        const std::string path = test::TempPath(c.name);
        Write(path, c.bytes);
        const Bitmap32 got = LoadPicture(path);
        EXPECT_LE(MaxDifference(got, stored), c.tolerance) << c.name;
        const Color32 red = got.scanLine(0)[0];  // the first swatch is pure red
        EXPECT_GE(RedOf(red), 240) << c.name;
        EXPECT_LE(std::max(GreenOf(red), BlueOf(red)), 15) << c.name;
        ::unlink(path.c_str());
    }
    // A grey JPEG with the same profile: its greys go through it.
    const int w = 16, h = 4;
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>((i % w) * 17);
    Bitmap32 expanded(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t v = levels[static_cast<std::size_t>(y * w + x)];
            expanded.setPixel(x, y, MakeColor32(v, v, v));
        }
    cmsHPROFILE in = cmsOpenProfileFromMem(grey.data(), static_cast<cmsUInt32Number>(grey.size()));
    cmsHPROFILE out = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t =
        cmsCreateTransform(in, TYPE_GRAY_8, out, TYPE_BGRA_8, INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION);
    Bitmap32 expected(w, h);
    for (int y = 0; y < h; ++y) {
        cmsDoTransform(t, levels.data() + y * w, expected.scanLine(y), static_cast<cmsUInt32Number>(w));
        for (int x = 0; x < w; ++x) expected.scanLine(y)[x] |= 0xFF000000u;
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(in);
    cmsCloseProfile(out);
    ASSERT_GT(MaxDifference(expected, expanded), 40) << "the profile must make a visible difference";
    const std::string path = test::TempPath("grey-picture.jpg");
    Write(path, GreyJpegWithProfile(levels, w, h, grey));
    EXPECT_LE(MaxDifference(LoadPicture(path), expected), 2);
    ::unlink(path.c_str());
}

TEST(PhonePictures, WebpIsWrittenLossyAndLossless) {
    const Bitmap32 card = Quadrants(120, 80);
    SaveOptions lossy;
    lossy.jpegQuality = 80;
    const Bytes small = EncodePicture(card, PictureFormat::Webp, lossy);
    EXPECT_LE(CellDifference(DecodePicture(small, PictureFormat::Webp), card), 12);
    SaveOptions exact;
    exact.webpLossless = true;
    const Bitmap32 withAlpha = test::Pattern(33, 17, false);
    EXPECT_EQ(MaxDifference(DecodePicture(EncodePicture(withAlpha, PictureFormat::Webp, exact), PictureFormat::Webp),
                            withAlpha),
              0);
    const std::string path = test::TempPath("card.webp");
    SavePicture(path, card, lossy);
    EXPECT_EQ(SniffFileFormat(path), PictureFormat::Webp);
    EXPECT_EQ(LoadPicture(path).width(), 120);
    ::unlink(path.c_str());
}

TEST(PhonePictures, WrittenJpegAndPngSayTheyAreSrgb) {
    const Bitmap32 b = Quadrants(16, 16);
    ColourProfile jpegProfile;
    DecodeJpeg(MemorySource(EncodeJpeg(b, 90)), &jpegProfile);
    EXPECT_TRUE(IsSrgbProfile(jpegProfile));
    const Bytes png = EncodePng(b);
    const std::string text(png.begin(), png.end());
    EXPECT_NE(text.find("sRGB"), std::string::npos);
    EXPECT_EQ(MaxDifference(DecodePng(png), b), 0);
}

namespace {

// A textured tile of side x side in its own colours, coded by heif-enc.
test::heifbox::Coded CodedTile(int side, int seed, Bitmap32* picture = nullptr) {
    Bitmap32 b(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            b.setPixel(x, y,
                       MakeColor32((x * (seed + 3) + y) & 255, (y * (seed + 5) ^ x) & 255, (seed * 60 + x / 4) & 255));
    const std::string png = test::TempPath("tile-" + std::to_string(seed) + ".png");
    const std::string heic = test::TempPath("tile-" + std::to_string(seed) + ".heic");
    Write(png, EncodePng(b));
    RunTool("heif-enc -q 90 -o '" + heic + "' '" + png + "'");
    const test::heifbox::Coded coded = test::heifbox::TakeCoded(ReadFileBytes(heic));
    if (picture) *picture = LoadPicture(heic);  // the tile decoded on its own
    for (const std::string& f : {png, heic}) ::unlink(f.c_str());
    return coded;
}

}  // namespace

// A large photograph stored as a grid of separately coded tiles: the tiles
// come back in their places, as one picture, each exactly as it decodes on
// its own (the tiles share a decoder, which starts afresh for each).
TEST(PhonePictures, GridHeicIsOnePicture) {
    NEED_TOOL("heif-enc");
    const int tile = 256, cols = 2, rows = 2;
    std::vector<test::heifbox::Coded> tiles;
    std::vector<Bitmap32> alone(cols * rows);
    for (int i = 0; i < cols * rows; ++i) {
        tiles.push_back(CodedTile(tile, i, &alone[static_cast<std::size_t>(i)]));
        ASSERT_FALSE(tiles.back().data.empty() || tiles.back().hvcC.empty());
    }
    const std::string grid = test::TempPath("grid.heic");
    Write(grid, test::heifbox::Grid(tiles, cols, rows, tile, tile));
    // libheif itself sees a grid of four tiles behind the primary picture.
    heif_context* ctx = heif_context_alloc();
    ASSERT_EQ(heif_context_read_from_file(ctx, grid.c_str(), nullptr).code, heif_error_Ok);
    EXPECT_EQ(heif_context_get_number_of_top_level_images(ctx), 1);
    heif_context_free(ctx);
    const Bitmap32 back = LoadPicture(grid);
    ASSERT_EQ(back.width(), cols * tile);
    ASSERT_EQ(back.height(), rows * tile);
    for (int i = 0; i < cols * rows; ++i) {
        const Bitmap32& own = alone[static_cast<std::size_t>(i)];
        ASSERT_EQ(own.width(), tile);
        int differing = 0;
        for (int y = 0; y < tile; ++y)
            differing += std::memcmp(back.scanLine((i / cols) * tile + y) + (i % cols) * tile, own.scanLine(y),
                                     sizeof(Color32) * tile) != 0;
        EXPECT_EQ(differing, 0) << "rows of tile " << i << " differ from the tile decoded alone";
    }
    // A grid whose description asks for a canvas of 1500 x 1500 behind a
    // size box of 512 x 512 is refused before its canvas is made.
    Bytes file = ReadFileBytes(grid);
    const std::size_t idat = std::string_view(reinterpret_cast<const char*>(file.data()), file.size()).find("idat");
    ASSERT_NE(idat, std::string_view::npos);
    for (std::size_t at : {idat + 8, idat + 10}) {
        file[at] = 1500 >> 8;
        file[at + 1] = 1500 & 255;
    }
    try {
        DecodeHeif(file);
        ADD_FAILURE() << "a 1500 x 1500 canvas was made";
    } catch (const PictureError& e) {
        EXPECT_NE(e.cause().find("canvas of the picture's tiles is larger"), std::string::npos) << e.cause();
    }
    // Asked to stop, the decoding stops, and says so.
    Progress stop;
    stop.cancel();
    {
        const ProgressScope scope(&stop);
        EXPECT_THROW(LoadPicture(grid), Cancelled);
    }
    ::unlink(grid.c_str());
}

// Grids no camera writes are refused from their descriptions, before a tile
// is decoded: thousands of small tiles would each cost a decoder's work (a
// grid of 140 x 140 tiles of 64 x 64 took over a minute). Tiles are at least
// 256 x 256, no more of them than the canvas needs, and never made of
// pictures themselves.
TEST(PhonePictures, GridsNoCameraWritesAreRefused) {
    NEED_TOOL("heif-enc");
    const test::heifbox::Coded small = CodedTile(64, 1), large = CodedTile(256, 2);
    Bytes nested = test::heifbox::Grid({large, large}, 2, 1, 256, 256);
    const std::string_view text(reinterpret_cast<const char*>(nested.data()), nested.size());
    std::memcpy(nested.data() + text.find("hvc1"), "grid", 4);  // the first tile's type
    struct Case {
        const char* name;
        Bytes file;
        const char* cause;
    } cases[] = {
        {"400 tiles of 64", test::heifbox::Grid(std::vector(400, small), 20, 20, 64, 64),
         "smaller than any camera writes"},
        {"4 tiles on a canvas of one", test::heifbox::Grid(std::vector(4, large), 2, 2, 256, 256, 256, 256),
         "more than its picture of 256 x 256 needs"},
        {"a tile made of tiles", nested, "themselves made of pictures"},
    };
    for (const Case& c : cases) {
        try {
            DecodeHeif(c.file);
            ADD_FAILURE() << c.name << " was read";
        } catch (const PictureError& e) {
            EXPECT_EQ(e.problem(), PictureProblem::Unsupported) << c.name;
            EXPECT_NE(e.cause().find(c.cause), std::string::npos) << c.name << ": " << e.cause();
        }
    }
    // One column or row of tiles narrower than 256 is a picture that size.
    EXPECT_EQ(DecodeHeif(test::heifbox::Grid(std::vector(1, small), 1, 1, 64, 64)).width(), 64);

    // AVIF grids the same: tiles of 64 are refused, tiles of 256 read.
    if (!HaveTool("avifenc")) {
        std::printf("avifenc is missing: the AVIF grids are not tried\n");
        return;
    }
    const Bitmap32 source = Quadrants(512, 512);
    const std::string png = test::TempPath("avif-grid.png"), avif = test::TempPath("avif-grid.avif");
    Write(png, EncodePng(source));
    RunTool("avifenc -s 10 -g 8x8 '" + png + "' '" + avif + "'");
    try {
        LoadPicture(avif);
        ADD_FAILURE() << "an AVIF grid of 64 tiles of 64 x 64 was read";
    } catch (const PictureError& e) {
        EXPECT_NE(e.cause().find("smaller than any camera writes"), std::string::npos) << e.cause();
    }
    RunTool("avifenc -s 10 -g 2x2 '" + png + "' '" + avif + "'");
    EXPECT_LE(CellDifference(LoadPicture(avif), source), 12);
    for (const std::string& f : {png, avif}) ::unlink(f.c_str());
}

// A file whose boxes declare a small picture while its coded stream holds a
// large frame: the decoders refuse the frame before allocating it, instead of
// decoding megapixels for a file of a few hundred bytes.
TEST(PhonePictures, CodedFrameLargerThanDeclaredIsRefused) {
    NEED_TOOL("heif-enc");
    NEED_TOOL("avifenc");
    const std::string png = test::TempPath("large-flat.png");
    Write(png, EncodePng(Bitmap32(1600, 1600, MakeColor32(200, 120, 40))));
    for (const auto& [name, command] :
         {std::pair<std::string, std::string>{"large.heic", "heif-enc -q 50 -o '%o' '%i'"},
          {"large.avif", "avifenc -s 10 '%i' '%o'"}}) {
        const std::string path = test::TempPath(name);
        std::string c = command;
        c.replace(c.find("%i"), 2, png);
        c.replace(c.find("%o"), 2, path);
        RunTool(c);
        Bytes file = ReadFileBytes(path);
        EXPECT_EQ(DecodeHeif(file).width(), 1600) << name;
        // Every size box now says 64 x 48.
        int boxes = 0;
        for (std::size_t at = 0;
             (at = std::string_view(reinterpret_cast<const char*>(file.data()), file.size()).find("ispe", at)) !=
             std::string_view::npos;
             at += 4, ++boxes)
            for (int i = 0; i < 8; ++i) file[at + 8 + static_cast<std::size_t>(i)] = i == 3 ? 64 : i == 7 ? 48 : 0;
        ASSERT_GT(boxes, 0) << name;
        // libheif compares the size its configuration box gives; our decoders
        // compare the frame the stream itself holds. Either refuses first.
        try {
            DecodeHeif(file);
            ADD_FAILURE() << name << " was decoded";
        } catch (const PictureError& e) {
            EXPECT_EQ(e.problem(), PictureProblem::Damaged) << name;
            EXPECT_TRUE(e.cause().find("larger than the picture the file declares") != std::string::npos ||
                        e.cause().find("exceeds the maximum image size 1088x1088") != std::string::npos)
                << name << ": " << e.cause();
        }
        // The HEVC size check reads the sequence parameter set itself.
        if (name == "large.heic") {
            const test::heifbox::Coded coded = test::heifbox::TakeCoded(ReadFileBytes(path));
            const Bytes& h = coded.hvcC;  // box header, 22 bytes of configuration, then arrays of NAL units
            bool found = false;
            for (std::size_t at = 8 + 23, arrays = h.size() > 30 ? h[30] : 0; arrays-- > 0 && at + 3 <= h.size();) {
                const std::size_t units = test::heifbox::Be(h, at + 1, 2);
                at += 3;
                for (std::size_t u = 0; u < units && at + 2 <= h.size(); ++u) {
                    const std::size_t size = test::heifbox::Be(h, at, 2);
                    std::uint64_t w = 0, hh = 0;
                    if (HevcPictureSize(h.data() + at + 2, size, w, hh)) {
                        EXPECT_EQ(w, 1600u);
                        EXPECT_EQ(hh, 1600u);
                        found = true;
                    }
                    at += 2 + size;
                }
            }
            EXPECT_TRUE(found) << "no sequence parameter set in the configuration";
        }
        ::unlink(path.c_str());
    }
    ::unlink(png.c_str());
}
