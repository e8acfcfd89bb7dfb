// Readers against files written here with the codec libraries themselves, in
// the layouts other programs write: alpha kinds, bit depths, interlacing.
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "core/codecs/Png.h"
#include "core/codecs/Tiff.h"

using namespace viramo;

namespace {

// A TIFF of w x h pixels with samples as given (8 or 16 bits each), in one strip.
struct TiffLayout {
    // Counts the extra alpha sample too; WriteTiff uses it both for SAMPLESPERPIXEL and as the
    // stride when splitting values into planes.
    int samples;  // per pixel
    int bits;     // 8 or 16
    std::uint16_t photometric;
    // When set, exactly one EXTRASAMPLES entry is written, so in the layouts below it describes
    // the last sample of each pixel.
    int extraType;        // EXTRASAMPLE_*, or -1 for no extra-samples tag
    // WriteTiff then writes one strip per sample instead of a single strip 0.
    bool planar = false;  // one plane per sample instead of interleaved
};

// Writes through libtiff to the same temporary path on every call, reads the finished file back
// and deletes it. values holds one entry per sample, pixel after pixel, so it must be w * h *
// samples long.
Bytes WriteTiff(const TiffLayout& l, std::uint32_t w, std::uint32_t h, const std::vector<std::uint16_t>& values) {
    const std::string path = test::TempPath("fixture.tif");
    TIFF* t = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, l.samples);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, l.bits);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, l.photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, l.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    // One strip covers all h rows, which lets a single TIFFWriteEncodedStrip call per strip or
    // plane below carry the whole picture.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    if (l.extraType >= 0) {
        const std::uint16_t type = static_cast<std::uint16_t>(l.extraType);
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &type);
    }
    // Gives 1 or 2; put handles only these two widths.
    const std::size_t bytesPerSample = static_cast<std::size_t>(l.bits / 8);
    // Appends one sample: its low byte at 8 bits, or both bytes in the machine's order at 16 bits.
    auto put = [&](std::vector<std::uint8_t>& buf, std::uint16_t v) {
        if (bytesPerSample == 1) {
            buf.push_back(static_cast<std::uint8_t>(v));
        } else {
            std::uint8_t two[2];
            std::memcpy(two, &v, 2);  // native order, as libtiff expects
            buf.insert(buf.end(), two, two + 2);
        }
    };
    // Interleaved samples are already in the order the strip wants, so they go in as given.
    if (!l.planar) {
        std::vector<std::uint8_t> strip;
        for (std::uint16_t v : values) put(strip, v);
        TIFFWriteEncodedStrip(t, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
    } else {
        // Plane s collects every samples-th value starting at s: with 4 samples and 2 pixels,
        // plane 3 gets values[3] and values[7], the two alphas.
        for (int s = 0; s < l.samples; ++s) {
            std::vector<std::uint8_t> plane;
            for (std::size_t i = static_cast<std::size_t>(s); i < values.size();
                 i += static_cast<std::size_t>(l.samples))
                put(plane, values[i]);
            TIFFWriteEncodedStrip(t, static_cast<std::uint32_t>(s), plane.data(), static_cast<tmsize_t>(plane.size()));
        }
    }
    // The file must be closed before reading it back, or the directory may not be on disk yet.
    TIFFClose(t);
    Bytes file = ReadFileBytes(path);
    std::remove(path.c_str());
    return file;
}

}  // namespace

// Each case writes a 2 x 1 picture and checks both pixels as $AARRGGBB. Associated example: 24,
// 16, 8 at alpha 32 become 24 * 255 / 32 = 191.25 -> 0xBF, 127.5 -> 0x80 and 63.75 -> 0x40. In the
// 16-bit case 0x8000 gives 0x80 and 0x0080 gives 0.
TEST(TiffReader, AlphaOfBothKindsAndTheirColours) {
    const TiffLayout rgba8u{4, 8, PHOTOMETRIC_RGB, EXTRASAMPLE_UNASSALPHA};
    const TiffLayout rgba8a{4, 8, PHOTOMETRIC_RGB, EXTRASAMPLE_ASSOCALPHA};
    const TiffLayout planar{4, 8, PHOTOMETRIC_RGB, EXTRASAMPLE_UNASSALPHA, true};
    const TiffLayout grey{2, 8, PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_UNASSALPHA};
    const TiffLayout rgba16u{4, 16, PHOTOMETRIC_RGB, EXTRASAMPLE_UNASSALPHA};
    const TiffLayout rgb8{3, 8, PHOTOMETRIC_RGB, -1};
    struct Case {
        const char* name;
        TiffLayout layout;
        std::vector<std::uint16_t> values;  // two pixels
        Color32 first, second;
    } cases[] = {
        // Unassociated: colours as stored, however faint the pixel.
        {"unassociated", rgba8u, {48, 47, 45, 3, 200, 100, 50, 128}, 0x03302F2D, 0x80C86432},
        {"unassociated, planes", planar, {48, 47, 45, 3, 200, 100, 50, 128}, 0x03302F2D, 0x80C86432},
        {"grey, unassociated", grey, {100, 7, 255, 0}, 0x07646464, 0x00FFFFFF},
        // Associated: divided by alpha, rounded; nothing to divide at alpha 0.
        {"associated", rgba8a, {24, 16, 8, 32, 3, 2, 1, 0}, 0x20BF8040, 0x00000000},
        {"16-bit, unassociated",
         rgba16u,
         {0x3030, 0x2F2F, 0x2D2D, 0x0303, 0xFFFF, 0x8000, 0x0080, 0x8080},
         0x03302F2D,
         0x80FF8000},
        {"no alpha", rgb8, {1, 2, 3, 4, 5, 6}, 0xFF010203, 0xFF040506},
    };
    // Each case gets a fresh file from the libtiff writer, then the reader under test decodes it
    // from memory.
    for (const auto& c : cases) {
        const Bitmap32 b = DecodeTiff(WriteTiff(c.layout, 2, 1, c.values));
        ASSERT_EQ(b.width(), 2) << c.name;
        EXPECT_EQ(b.pixel(0, 0), c.first) << c.name << std::hex << " got " << b.pixel(0, 0);
        EXPECT_EQ(b.pixel(1, 0), c.second) << c.name << std::hex << " got " << b.pixel(1, 0);
    }
}

TEST(TiffReader, WhatOurWriterWritesComesBackExactly) {
    // Semi-transparent pixels lose their alpha (the file is RGB) but never their colours.
    const Bitmap32 faint = test::Pattern(23, 17, false);
    const Bitmap32 back = DecodeTiff(EncodeTiff(faint));
    ASSERT_EQ(back.width(), 23);
    // Setting only the alpha byte means every colour byte has to come back unchanged, even for
    // pixels that were nearly transparent.
    for (std::size_t i = 0; i < faint.pixelCount(); ++i) ASSERT_EQ(back.bits()[i], faint.bits()[i] | 0xFF000000u) << i;
}

namespace {

// A PNG written with libpng itself. Samples are given unpacked, one value per
// sample in reading order (palette indices for palette pictures).
struct PngLayout {
    // A libpng colour-type constant and the bit depth per sample, as passed to png_set_IHDR.
    int colourType;
    int bits;
    // WritePng writes a tRNS byte for every entry, even an opaque one, so the count of tRNS bytes
    // matches the palette.
    std::vector<std::uint32_t> palette = {};  // $AARRGGBB; alpha below 255 goes into tRNS
    // Expected compares it with the raw sample, so it must be given at the layout's own bit depth,
    // e.g. 65535 for 16 bits.
    int trnsGrey = -1;                        // grey value made transparent by tRNS
    double gamma = 0;                         // gAMA when positive
    bool srgb = false;
};

// Any colour type not listed, RGB_ALPHA among them, counts as 4 samples.
int SamplesPerPixel(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_PALETTE: return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        default: return 4;
    }
}

// libpng's write callback: the io pointer is the Bytes that png_set_write_fn registered, and each
// chunk of output is appended in order.
void AppendToBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Takes unpacked samples and packs them into rows itself, so the test controls every bit that
// reaches libpng.
Bytes WritePng(const PngLayout& l, int w, int h, bool interlaced, const std::vector<std::uint16_t>& samples) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendToBytes, nullptr);
    png_set_IHDR(png, info, w, h, l.bits, l.colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> pal;
    std::vector<png_byte> trans;
    // Red, green and blue come from bytes 2, 1 and 0 of each entry, alpha from byte 3.
    for (std::uint32_t c : l.palette) {
        pal.push_back(
            png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
        trans.push_back(static_cast<png_byte>(c >> 24));
    }
    if (!pal.empty()) {
        png_set_PLTE(png, info, pal.data(), static_cast<int>(pal.size()));
        png_set_tRNS(png, info, trans.data(), static_cast<int>(trans.size()), nullptr);
    }
    // Grey transparency goes in a tRNS chunk of its own, separate from the palette alphas.
    if (l.trnsGrey >= 0) {
        png_color_16 t{};
        t.gray = static_cast<png_uint_16>(l.trnsGrey);
        png_set_tRNS(png, info, nullptr, 0, &t);
    }
    if (l.gamma > 0) png_set_gAMA(png, info, l.gamma);
    if (l.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    const int spp = SamplesPerPixel(l.colourType);
    std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(h));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < h; ++y) {
        auto& row = rows[static_cast<std::size_t>(y)];
        // Row length rounded up to whole bytes: 13 pixels of 1-bit grey take (13 + 7) / 8 = 2
        // bytes, the unused low bits left zero.
        row.assign((static_cast<std::size_t>(w) * spp * l.bits + 7) / 8, 0);
        for (int i = 0; i < w * spp; ++i) {
            const unsigned v = samples[static_cast<std::size_t>(y * w * spp + i)];
            // PNG stores 16-bit samples high byte first.
            if (l.bits == 16) {
                row[2 * i] = static_cast<png_byte>(v >> 8);
                row[2 * i + 1] = static_cast<png_byte>(v);
            } else {
                // Narrow samples are packed from the high bits down: at 2 bits, sample 1 has bit =
                // 2 and is shifted by 8 - 2 - 2 = 4. At 8 bits the shift is 0.
                const int bit = i * l.bits;
                row[bit / 8] |= static_cast<png_byte>(v << (8 - l.bits - bit % 8));
            }
        }
        pointers.push_back(row.data());
    }
    // Rows are given whole and in order; png_write_image splits them into the Adam7 passes itself
    // when the header asks for interlacing.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What a reader should make of the samples, worked out without libpng.
std::vector<Color32> Expected(const PngLayout& l, int w, int h, const std::vector<std::uint16_t>& samples,
                              std::uint8_t (*colour)(unsigned v, int bits)) {
    const int spp = SamplesPerPixel(l.colourType);
    // The largest sample value, e.g. 15 at 4 bits.
    const unsigned top = (1u << l.bits) - 1;
    // Alpha is scaled with rounding and never gamma-corrected: a 4-bit alpha of 5 gives (1275 + 7)
    // / 15 = 85.
    auto plain = [&](unsigned v) { return static_cast<std::uint8_t>((v * 255 + top / 2) / top); };
    std::vector<Color32> px;
    for (int i = 0; i < w * h; ++i) {
        const std::uint16_t* s = samples.data() + static_cast<std::size_t>(i) * spp;
        switch (l.colourType) {
            // The palette entry is taken whole, alpha included, so the reader must apply tRNS to
            // match.
            case PNG_COLOR_TYPE_PALETTE: px.push_back(l.palette[s[0]]); break;
            case PNG_COLOR_TYPE_GRAY: {
                const std::uint8_t g = colour(s[0], l.bits);
                // Only an exact match with the raw sample is transparent; trnsGrey of -1 never
                // matches.
                px.push_back(MakeColor32(g, g, g, s[0] == l.trnsGrey ? 0 : 255));
                break;
            }
            case PNG_COLOR_TYPE_GRAY_ALPHA: {
                const std::uint8_t g = colour(s[0], l.bits);
                px.push_back(MakeColor32(g, g, g, plain(s[1])));
                break;
            }
            case PNG_COLOR_TYPE_RGB:
                px.push_back(MakeColor32(colour(s[0], l.bits), colour(s[1], l.bits), colour(s[2], l.bits)));
                break;
            default:
                px.push_back(
                    MakeColor32(colour(s[0], l.bits), colour(s[1], l.bits), colour(s[2], l.bits), plain(s[3])));
        }
    }
    return px;
}

// Samples meant for display, scaled to 8 bits and rounded: no gamma arithmetic.
std::uint8_t Display(unsigned v, int bits) {
    // A 2-bit sample of 1: top is 3, (255 + 1) / 3 = 85.
    const unsigned top = (1u << bits) - 1;
    return static_cast<std::uint8_t>((v * 255 + top / 2) / top);
}

// Linear light encoded as sRGB.
std::uint8_t Srgb(double light) {
    // The sRGB transfer curve: linear below 0.0031308, a 2.4 power above, then rounded to the
    // nearest 8-bit value.
    const double s = light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::lround(s * 255));
}

// Samples encoded with gamma 1/1.8 (stored in the file as 0.55556).
// Linear light (gAMA 1.0).
std::uint8_t FromLinear(unsigned v, int bits) {
    // The sample scaled to 0..1 is taken as linear light and encoded for display.
    return Srgb(v / double((1u << bits) - 1));
}

std::uint8_t FromMacGamma(unsigned v, int bits) {
    // Raising to 1 / 0.55556 undoes the file's encoding exponent and gives linear light, which is
    // then encoded as sRGB.
    return Srgb(std::pow(v / double((1u << bits) - 1), 1 / 0.55556));
}

// Fills a layout's samples from a seeded generator, so a given seed always yields the same
// picture. Each value lies in 0..count-1, count being the palette size or 2^bits.
std::vector<std::uint16_t> Samples(const PngLayout& l, int w, int h, std::uint32_t seed) {
    std::vector<std::uint16_t> s(static_cast<std::size_t>(w) * h * SamplesPerPixel(l.colourType));
    const unsigned count =
        l.colourType == PNG_COLOR_TYPE_PALETTE ? static_cast<unsigned>(l.palette.size()) : 1u << l.bits;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Unsigned arithmetic wraps modulo 2^32, keeping the sequence the same on every platform.
        seed = seed * 1103515245u + 12345u;
        // Both ends of the range turn up often; the rest spreads over it.
        const unsigned r = seed >> 8;
        s[i] = static_cast<std::uint16_t>(r % 7 == 0 ? 0 : r % 7 == 1 ? count - 1 : r % count);
    }
    return s;
}

}  // namespace

TEST(PngReader, EveryLayoutGivesTheSamePixelsInterlacedOrNot) {
    // Opaque, half and fully transparent entries, so tRNS has to be applied per index.
    const std::vector<std::uint32_t> pal4 = {0xFF000000, 0x80FF0000, 0x0000FF00, 0xFF0000FF};
    std::vector<std::uint32_t> pal256;
    for (std::uint32_t i = 0; i < 256; ++i) pal256.push_back(((i * 97) & 0xFF) << 24 | i * 0x010203u);
    struct Case {
        const char* name;
        PngLayout layout;
        // Display expects no gamma arithmetic, which the sRGB and 0.45455 cases rely on; linear
        // and 1/1.8 files expect conversion to sRGB.
        std::uint8_t (*colour)(unsigned, int) = Display;
    } cases[] = {
        {"RGB 16", {PNG_COLOR_TYPE_RGB, 16}},
        {"RGBA 16", {PNG_COLOR_TYPE_RGB_ALPHA, 16}},
        {"RGB 8", {PNG_COLOR_TYPE_RGB, 8}},
        {"RGBA 8", {PNG_COLOR_TYPE_RGB_ALPHA, 8}},
        {"grey 1", {PNG_COLOR_TYPE_GRAY, 1}},
        {"grey 2", {PNG_COLOR_TYPE_GRAY, 2}},
        {"grey 4, tRNS", {PNG_COLOR_TYPE_GRAY, 4, {}, 5}},
        {"grey 8, tRNS", {PNG_COLOR_TYPE_GRAY, 8, {}, 0}},
        {"grey 16", {PNG_COLOR_TYPE_GRAY, 16}},
        {"grey 16, tRNS", {PNG_COLOR_TYPE_GRAY, 16, {}, 65535}},
        {"grey+alpha 8", {PNG_COLOR_TYPE_GRAY_ALPHA, 8}},
        {"grey+alpha 16", {PNG_COLOR_TYPE_GRAY_ALPHA, 16}},
        {"palette 2, tRNS", {PNG_COLOR_TYPE_PALETTE, 2, pal4}},
        {"palette 8, tRNS", {PNG_COLOR_TYPE_PALETTE, 8, pal256}},
        {"RGB 16, sRGB", {PNG_COLOR_TYPE_RGB, 16, {}, -1, 0.45455, true}},
        {"RGB 16, display gamma", {PNG_COLOR_TYPE_RGB, 16, {}, -1, 0.45455}},
        {"RGBA 16, linear", {PNG_COLOR_TYPE_RGB_ALPHA, 16, {}, -1, 1.0}, FromLinear},
        {"RGB 8, linear", {PNG_COLOR_TYPE_RGB, 8, {}, -1, 1.0}, FromLinear},
        {"RGB 16, sRGB alone", {PNG_COLOR_TYPE_RGB, 16, {}, -1, 0, true}},
        {"RGB 16, gamma 1/1.8", {PNG_COLOR_TYPE_RGB, 16, {}, -1, 1 / 1.8}, FromMacGamma},
    };
    // Small and thin sizes leave some of the seven Adam7 passes empty, an edge case a reader must
    // get through.
    const std::pair<int, int> sizes[] = {{13, 11}, {1, 1}, {2, 9}, {9, 2}, {37, 5}};
    // Advanced per case and size, so each picture differs but the plain and interlaced files share
    // the same samples.
    std::uint32_t seed = 1;
    for (const auto& c : cases) {
        for (auto [w, h] : sizes) {
            const std::vector<std::uint16_t> samples = Samples(c.layout, w, h, seed++);
            const std::vector<Color32> expected = Expected(c.layout, w, h, samples, c.colour);
            // The same samples written both ways must give identical pixels.
            for (bool interlaced : {false, true}) {
                const Bitmap32 b = DecodePng(WritePng(c.layout, w, h, interlaced, samples));
                ASSERT_EQ(b.width(), w) << c.name;
                ASSERT_EQ(b.height(), h) << c.name;
                for (std::size_t i = 0; i < expected.size(); ++i)
                    ASSERT_EQ(b.bits()[i], expected[i])
                        << c.name << (interlaced ? ", interlaced " : " ") << w << "x" << h << " pixel " << i << std::hex
                        << " got " << b.bits()[i] << " expected " << expected[i];
            }
        }
    }
}

TEST(PngReader, SixteenBitPhotographsRoundToTheirHighByte) {
    // Every 16-bit value against the rounding v * 255 / 65535, interlaced.
    const PngLayout grey16{PNG_COLOR_TYPE_GRAY, 16};
    std::vector<std::uint16_t> all(65536);
    for (unsigned v = 0; v < 65536; ++v) all[v] = static_cast<std::uint16_t>(v);
    // 256 x 256 holds each 16-bit value once, so pixel index v has sample v.
    const Bitmap32 b = DecodePng(WritePng(grey16, 256, 256, true, all));
    for (unsigned v = 0; v < 65536; ++v) {
        // Example: 0x8080 = 32896 gives (8388480 + 32767) / 65535 = 128. The largest product,
        // 65535 * 255, fits easily in unsigned.
        const unsigned want = (v * 255 + 32767) / 65535;
        ASSERT_EQ(b.bits()[v], MakeColor32(want, want, want)) << v;
    }
    // A middle grey stays a middle grey: 0x8080 is 128, not the 188 of linear light.
    EXPECT_EQ(RedOf(b.bits()[0x8080]), 128);
}
