#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "core/codecs/Picture.h"
#include "core/output/PdfWriter.h"

using namespace viramo;
namespace fs = std::filesystem;

namespace {

bool HavePdftoppm() { return std::system("pdftoppm -v > /dev/null 2>&1") == 0; }

// Renders the PDF's page at dpi with poppler and reads the picture back.
Bitmap32 Render(const fs::path& pdf, int dpi) {
    const fs::path stem = pdf.parent_path() / "page";
    const std::string cmd = "pdftoppm -r " + std::to_string(dpi) + " -png -singlefile '" + pdf.string() + "' '" +
                            stem.string() + "'";
    if (std::system(cmd.c_str()) != 0) return Bitmap32();
    return LoadPicture(stem.string() + ".png");
}

fs::path TempFolder(const char* name) {
    const fs::path dir =
        fs::temp_directory_path() / (std::string("viramo-pdf-") + name + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

constexpr Color32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

}  // namespace

TEST(PdfWriter, OnePageWithTheImageObject) {
    const Bytes pdf = MakePdf(PdfPage{200, 100, 50, 25, 100, 50}, Bitmap32(2, 2, kRed));
    const std::string text(pdf.begin(), pdf.end());
    EXPECT_EQ(text.rfind("%PDF-1.4\n", 0), 0u);
    EXPECT_NE(text.find("/MediaBox [0 0 200 100]"), std::string::npos);
    EXPECT_NE(text.find("/Count 1"), std::string::npos);
    EXPECT_NE(text.find("/Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode"),
              std::string::npos);
    // Measured from the bottom: top 25 with height 50 on a page of 100 puts the image at y 25.
    EXPECT_NE(text.find("q 100 0 0 50 50 25 cm /Im1 Do Q"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 6), "%%EOF\n");
}

TEST(PdfWriter, RendersBackWithThePictureInItsRectangle) {
    if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const fs::path dir = TempFolder("quad");
    Bitmap32 quad(2, 2);
    quad.setPixel(0, 0, kRed);
    quad.setPixel(1, 0, kGreen);
    quad.setPixel(0, 1, kBlue);
    quad.setPixel(1, 1, 0xFF000000);
    const fs::path pdf = dir / "quad.pdf";
    WritePdf(pdf.string(), PdfPage{200, 100, 50, 25, 100, 50}, quad);
    const Bitmap32 page = Render(pdf, 72);
    ASSERT_EQ(page.width(), 200);
    ASSERT_EQ(page.height(), 100);
    struct Case {
        int x, y;
        Color32 expected;
    } cases[] = {{60, 30, kRed}, {140, 30, kGreen}, {60, 65, kBlue}, {140, 65, 0xFF000000},
                 {10, 10, kWhite}, {190, 90, kWhite}, {45, 50, kWhite}, {155, 50, kWhite}};
    for (const Case& c : cases) EXPECT_EQ(page.pixel(c.x, c.y) | 0xFF000000u, c.expected) << c.x << "," << c.y;
    fs::remove_all(dir);
}

TEST(PdfWriter, ALargeNoisyPictureSurvivesTheDeflateInBands) {
    if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const fs::path dir = TempFolder("noise");
    // Blocks of 4 x 4 pixels in colours without a pattern: far more deflated data than one output buffer.
    const int w = 1200, h = 800;
    auto colour = [](int bx, int by) {
        std::uint32_t v = static_cast<std::uint32_t>(bx * 7919 + by * 104729) * 2654435761u;
        return 0xFF000000u | (v >> 8);
    };
    Bitmap32 noise(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) noise.setPixel(x, y, colour(x / 4, y / 4));
    const fs::path pdf = dir / "noise.pdf";
    // One point per pixel at 72 dpi, so the rendering is the picture itself.
    WritePdf(pdf.string(), PdfPage{double(w), double(h), 0, 0, double(w), double(h)}, noise);
    EXPECT_GT(fs::file_size(pdf), 3u * 65536u);
    const Bitmap32 page = Render(pdf, 72);
    ASSERT_EQ(page.width(), w);
    ASSERT_EQ(page.height(), h);
    // The renderer may smooth across block edges; the middle of every block keeps its colour.
    int different = 0;
    for (int by = 0; by < h / 4; ++by)
        for (int bx = 0; bx < w / 4; ++bx) {
            const Color32 got = page.pixel(bx * 4 + 1, by * 4 + 1), want = colour(bx, by);
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 4) {
                    ++different;
                    break;
                }
        }
    EXPECT_EQ(different, 0);
    fs::remove_all(dir);
}

TEST(PdfWriter, AnEmptyPictureLeavesABlankPage) {
    const Bytes pdf = MakePdf(PdfPage{595, 842, 0, 0, 10, 10}, Bitmap32());
    const std::string text(pdf.begin(), pdf.end());
    EXPECT_EQ(text.find("/Im1"), std::string::npos);
    if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const fs::path dir = TempFolder("blank");
    WritePdf((dir / "blank.pdf").string(), PdfPage{595, 842, 0, 0, 10, 10}, Bitmap32());
    const Bitmap32 page = Render(dir / "blank.pdf", 10);
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.pixel(page.width() / 2, page.height() / 2) | 0xFF000000u, kWhite);
    fs::remove_all(dir);
}
