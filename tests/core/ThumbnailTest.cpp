#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "core/codecs/Bmp.h"
#include "core/codecs/Png.h"
#include "core/document/ProjectFile.h"
#include "core/document/Thumbnail.h"
#include "core/util/Errors.h"

using namespace viramo;

namespace {

struct Difference {
    int largest = 0;
    double mean = 0;
};
Difference channelDifference(const Bitmap32& a, const Bitmap32& b) {
    Difference d;
    for (size_t i = 0; i < a.pixelCount(); ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            const int e = std::abs(static_cast<int>((a.bits()[i] >> shift) & 0xFF) -
                                   static_cast<int>((b.bits()[i] >> shift) & 0xFF));
            d.largest = std::max(d.largest, e);
            d.mean += e;
        }
    d.mean /= 3.0 * static_cast<double>(std::max<size_t>(1, a.pixelCount()));
    return d;
}

// A canvas of smooth colour with two photographs on it: one inside, one half
// outside and see-through.
void Composition(Document& d) {
    d.setCanvas(test::Smooth(300, 200));
    const Layer& a = d.AddPhotograph(test::Smooth(120, 90), 0, 0);
    d.SetLayerLocation(a, FloatRect{20.5f, 30, 140.5f, 120});
    const Layer& b = d.AddPhotograph(test::Smooth(200, 100), 0, 0);
    d.SetLayerLocation(b, FloatRect{220, 120, 420, 220});
    d.SetLayerOpacity(128);
}

// A whole 24-bit BMP file, bottom-up rows padded to four bytes.
Bytes Bmp24(const Bitmap32& b) {
    const int stride = (b.width() * 3 + 3) & ~3;
    Bytes f(54 + static_cast<size_t>(stride) * b.height(), 0);
    auto put32 = [&](size_t o, std::uint32_t v) { std::memcpy(f.data() + o, &v, 4); };
    f[0] = 'B', f[1] = 'M';
    put32(2, static_cast<std::uint32_t>(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(b.width()));
    put32(22, static_cast<std::uint32_t>(b.height()));
    f[26] = 1, f[28] = 24;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const Color32 c = b.pixel(x, b.height() - 1 - y);
            std::uint8_t* p = f.data() + 54 + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
            p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF;
        }
    return f;
}

// An RLE8 picture of w x h in four colours: runs of every colour, rows
// skipped by deltas, and the rows above 'upTo' left to the end-of-picture code.
Bytes RleLayer(int w, int h, int upTo) {
    Bytes codes;
    for (int y = 0; y < upTo; ++y) {
        if (y % 7 == 3 && y + 2 <= upTo) {  // a row skipped, then a run five pixels in on the next
            codes.insert(codes.end(), {0, 2, 5, 1, static_cast<std::uint8_t>(std::min(w - 5, 40)), 3, 0, 0});
            ++y;
            continue;
        }
        for (int x = 0; x < w;) {
            const int run = std::min(w - x, 37 + (x + y) % 200);
            codes.push_back(static_cast<std::uint8_t>(run));
            codes.push_back(static_cast<std::uint8_t>((x / 37 + y / 11) % 4));
            x += run;
        }
        codes.insert(codes.end(), {0, 0});
    }
    codes.insert(codes.end(), {0, 1});
    return test::MakeBmp(w, h, 8, 1, {0x102030, 0xF04010, 0x10C060, 0xE0E0F0}, codes);
}

// The growth of the process's peak memory while a child makes the thumbnail.
long ThumbnailGrowthKb(const std::string& path, int size) {
    auto residentKb = [] {
        long pages = 0, resident = 0;
        FILE* f = std::fopen("/proc/self/statm", "r");
        if (f && std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        if (f) std::fclose(f);
        return resident * (::sysconf(_SC_PAGESIZE) / 1024);
    };
    const long before = residentKb();
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            MakeThumbnail(path, size);
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << path;
    return usage.ru_maxrss - before;
}

}  // namespace

// RLE-coded pictures are reduced row by row as they are decoded: the
// thumbnail is that of the same pictures stored plain, and two layers of
// 8192 x 8192 (256 MiB each when decoded) take a few megabytes.
TEST(Thumbnail, RleLayersAreReducedRowByRowInBoundedMemory) {
    const Bytes canvas = EncodeBmp(test::Smooth(300, 200));
    const std::vector<FloatRect> places = {{10, 20, 210, 120}, {150.5f, 60, 330, 240}};
    const std::vector<Bytes> rle = {RleLayer(300, 200, 150), RleLayer(157, 91, 91)};
    std::vector<Bytes> plain;
    for (const Bytes& b : rle) plain.push_back(EncodeBmp(DecodeBmp(b.data(), b.size(), BmpAlpha::AsStored)));
    const std::string coded = test::TempPath("thumb-rle.zrt"), stored = test::TempPath("thumb-plain.zrt");
    WriteFileAtomic(coded, test::AssembleProject(rle, canvas, places));
    WriteFileAtomic(stored, test::AssembleProject(plain, canvas, places));
    for (const int size : {40, 128, 400})
        EXPECT_TRUE(MakeThumbnail(coded, size).samePixels(MakeThumbnail(stored, size))) << size;

    const std::string large = test::TempPath("thumb-rle-large.zrt");
    WriteFileAtomic(large, test::AssembleProject({RleLayer(8192, 8192, 300), RleLayer(8192, 8192, 50)}, canvas,
                                                 {{0, 0, 300, 200}, {100, 50, 200, 150}}));
    EXPECT_LT(ThumbnailGrowthKb(large, 128), 48 * 1024);
    for (const std::string& p : {coded, stored, large}) ::unlink(p.c_str());
}

TEST(Thumbnail, AProjectLooksLikeItsFlattenedPictureReduced) {
    Document d;
    Composition(d);
    const std::string path = test::TempPath("thumb.zrt");
    SaveProject(d, path);
    const Bitmap32 flat = d.Flatten();
    struct Case {
        int size, width, height;
    };
    // Never enlarged: asked for more than the canvas, the thumbnail is the canvas's size.
    for (const Case c : {Case{64, 64, 43}, Case{150, 150, 100}, Case{16, 16, 11}, Case{1000, 300, 200}}) {
        const Bitmap32 thumb = MakeThumbnail(path, c.size);
        ASSERT_EQ(thumb.width(), c.width) << c.size;
        ASSERT_EQ(thumb.height(), c.height) << c.size;
        // The layers are reduced before they are drawn, the flattened picture
        // after: the two agree but for the pixels a layer's edge crosses.
        EXPECT_LE(channelDifference(thumb, ReducedToFit(flat, c.size)).mean, 4.0) << c.size;
    }
}

TEST(Thumbnail, ABoxAverageOfEveryPixelTheThumbnailPixelCovers) {
    Bitmap32 b(4, 2);
    const Color32 px[8] = {0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000,
                           0xFF000004, 0xFF000008, 0x00FFFFFF, 0xFFFFFFFF};
    std::memcpy(b.bits(), px, sizeof px);
    const Bitmap32 t = ReducedToFit(b, 2);
    ASSERT_EQ(t.width(), 2);
    ASSERT_EQ(t.height(), 1);
    EXPECT_EQ(t.pixel(0, 0), MakeColor32(0, 0, (0xFF + 4 + 8 + 2) / 4, 255));
    EXPECT_EQ(t.pixel(1, 0), MakeColor32((0xFF + 0xFF + 0xFF + 2) / 4, (0xFF * 3 + 2) / 4, (0xFF + 0xFF + 2) / 4, (255 * 3 + 2) / 4));
}

TEST(Thumbnail, ACanvasStoredInAnotherKindOfBmpIsReadToo) {
    // Projects may hold any BMP the reader takes; a 24-bit canvas is decoded whole.
    const Bitmap32 canvas = test::Smooth(90, 60);
    Bytes file = Bmp24(canvas);
    const std::string list = std::to_string(file.size()) + "\r\n";
    file.insert(file.end(), list.begin(), list.end());
    const std::int32_t t = static_cast<std::int32_t>(list.size() + 4);
    file.insert(file.end(), reinterpret_cast<const std::uint8_t*>(&t), reinterpret_cast<const std::uint8_t*>(&t) + 4);
    const std::string path = test::TempPath("thumb24.zrt");
    WriteFileAtomic(path, file);
    EXPECT_EQ(channelDifference(MakeThumbnail(path, 30), ReducedToFit(canvas, 30)).largest, 0);
}

TEST(Thumbnail, ADamagedProjectIsRefusedNamingTheFile) {
    Document d;
    Composition(d);
    Bytes file = EncodeProject(d);
    const std::string path = test::TempPath("thumb-cut.zrt");
    // Cut off the pictures' first bytes: the sizes no longer add up to the file.
    WriteFileAtomic(path, Bytes(file.begin() + 1000, file.end()));
    try {
        MakeThumbnail(path, 64);
        FAIL() << "a damaged project was read";
    } catch (const PictureError& e) {
        EXPECT_EQ(e.path(), path);
    }
}

TEST(Thumbnail, ThePngNamesItsSourceForTheThumbnailCache) {
    const std::string path = test::TempPath("thumb source ä.zrt");
    Document d;
    d.setCanvas(test::Smooth(40, 30));
    SaveProject(d, path);
    const Bytes png = ThumbnailPng(MakeThumbnail(path, 16), path);
    const std::string text(png.begin(), png.end());
    EXPECT_NE(text.find("Thumb::URI" + std::string(1, '\0') + FileUri(path)), std::string::npos);
    EXPECT_NE(text.find("Thumb::MTime"), std::string::npos);
    EXPECT_EQ(FileUri("/home/a b/Фото.zrt"), "file:///home/a%20b/%D0%A4%D0%BE%D1%82%D0%BE.zrt");
    // Still a picture the readers take, of the thumbnail's size.
    const Bitmap32 back = DecodePng(png);
    EXPECT_EQ(back.width(), 16);
    EXPECT_EQ(back.height(), 12);
}
