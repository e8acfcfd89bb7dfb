// Readers against files written here with the codec libraries themselves, in
// the layouts other programs write: alpha kinds, bit depths, interlacing.
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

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
    int samples;           // per pixel
    int bits;              // 8 or 16
    std::uint16_t photometric;
    int extraType;         // EXTRASAMPLE_*, or -1 for no extra-samples tag
    bool planar = false;   // one plane per sample instead of interleaved
};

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
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    if (l.extraType >= 0) {
        const std::uint16_t type = static_cast<std::uint16_t>(l.extraType);
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &type);
    }
    const std::size_t bytesPerSample = static_cast<std::size_t>(l.bits / 8);
    auto put = [&](std::vector<std::uint8_t>& buf, std::uint16_t v) {
        if (bytesPerSample == 1) {
            buf.push_back(static_cast<std::uint8_t>(v));
        } else {
            std::uint8_t two[2];
            std::memcpy(two, &v, 2);  // native order, as libtiff expects
            buf.insert(buf.end(), two, two + 2);
        }
    };
    if (!l.planar) {
        std::vector<std::uint8_t> strip;
        for (std::uint16_t v : values) put(strip, v);
        TIFFWriteEncodedStrip(t, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
    } else {
        for (int s = 0; s < l.samples; ++s) {
            std::vector<std::uint8_t> plane;
            for (std::size_t i = static_cast<std::size_t>(s); i < values.size(); i += static_cast<std::size_t>(l.samples))
                put(plane, values[i]);
            TIFFWriteEncodedStrip(t, static_cast<std::uint32_t>(s), plane.data(), static_cast<tmsize_t>(plane.size()));
        }
    }
    TIFFClose(t);
    Bytes file = ReadFileBytes(path);
    std::remove(path.c_str());
    return file;
}

}  // namespace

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
        {"16-bit, unassociated", rgba16u, {0x3030, 0x2F2F, 0x2D2D, 0x0303, 0xFFFF, 0x8000, 0x0080, 0x8080},
         0x03302F2D, 0x80FF8000},
        {"no alpha", rgb8, {1, 2, 3, 4, 5, 6}, 0xFF010203, 0xFF040506},
    };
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
    for (std::size_t i = 0; i < faint.pixelCount(); ++i) ASSERT_EQ(back.bits()[i], faint.bits()[i] | 0xFF000000u) << i;
}
