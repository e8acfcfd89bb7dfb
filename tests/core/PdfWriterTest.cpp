/*
 * Tests PDF output: MakePdf returns a one-page PDF as bytes, WritePdf writes one to a file, and
 * PdfWriter streams pages to a callback and writes the page list and trailer only in Finish. Text
 * checks search the bytes for dictionary entries. Rendering checks run poppler's pdftoppm,
 * pdfimages or pdfinfo through std::system and skip when the tool is missing. PdfStorage chooses
 * between JPEG and deflated pixels, and the tests check which filter each kind of picture gets and
 * how closely it comes back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/codecs/Picture.h"
#include "core/gfx/Resample.h"
#include "core/output/PdfWriter.h"
#include "core/output/PrintJob.h"

using namespace viramo;
namespace fs = std::filesystem;

namespace {

// The tool's output is discarded; only the exit status shows whether it is installed.
bool HavePdftoppm() { return std::system("pdftoppm -v > /dev/null 2>&1") == 0; }

// Renders the PDF's page at dpi with poppler and reads the picture back.
Bitmap32 Render(const fs::path& pdf, int dpi) {
    // With -singlefile, pdftoppm writes stem plus ".png" with no page number added; the paths are
    // single-quoted for the shell.
    const fs::path stem = pdf.parent_path() / "page";
    const std::string cmd = "pdftoppm -r " + std::to_string(dpi) + " -png -singlefile '" + pdf.string() + "' '" +
                            stem.string() + "'";
    // An empty bitmap on failure makes the callers' size ASSERTs fail.
    if (std::system(cmd.c_str()) != 0) return Bitmap32();
    return LoadPicture(stem.string() + ".png");
}

fs::path TempFolder(const char* name) {
    // The process id keeps concurrent runs out of each other's folders.
    const fs::path dir =
        fs::temp_directory_path() / (std::string("viramo-pdf-") + name + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

constexpr Color32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

}  // namespace

TEST(PdfWriter, OnePageWithTheImageObject) {
    // Page width and height in points, then the image's left, top, width and height on the page,
    // as the checks below read them.
    const Bytes pdf = MakePdf(PdfPage{200, 100, 50, 25, 100, 50}, Bitmap32(2, 2, kRed));
    const std::string text(pdf.begin(), pdf.end());
    // rfind from position 0 checks only that the bytes start with the header.
    EXPECT_EQ(text.rfind("%PDF-1.4\n", 0), 0u);
    EXPECT_NE(text.find("/MediaBox [0 0 200 100]"), std::string::npos);
    EXPECT_NE(text.find("/Count 1"), std::string::npos);
    EXPECT_NE(text.find("/Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode"),
              std::string::npos);
    // Measured from the bottom: top 25 with height 50 on a page of 100 puts the image at y 25.
    EXPECT_NE(text.find("q 100 0 0 50 50 25 cm /Im1 Do Q"), std::string::npos);
    // The file must end with the trailer marker and a newline.
    EXPECT_EQ(text.substr(text.size() - 6), "%%EOF\n");
}

TEST(PdfWriter, RendersBackWithThePictureInItsRectangle) {
    if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const fs::path dir = TempFolder("quad");
    // Each of the 2 x 2 pixels covers 50 x 25 points, and at 72 dpi a point is one rendered pixel.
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
    // Alpha is forced to opaque, so only the rendered colour is compared.
    for (const Case& c : cases) EXPECT_EQ(page.pixel(c.x, c.y) | 0xFF000000u, c.expected) << c.x << "," << c.y;
    fs::remove_all(dir);
}

TEST(PdfWriter, ALargeNoisyPictureSurvivesTheDeflateInBands) {
    if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const fs::path dir = TempFolder("noise");
    // Blocks of 4 x 4 pixels in colours without a pattern: far more deflated data than one output buffer.
    const int w = 1200, h = 800;
    auto colour = [](int bx, int by) {
        // A multiplicative hash of the block position; 1200 x 800 in 4 x 4 blocks gives 300 x 200
        // = 60000 unrelated colours.
        std::uint32_t v = static_cast<std::uint32_t>(bx * 7919 + by * 104729) * 2654435761u;
        return 0xFF000000u | (v >> 8);
    };
    Bitmap32 noise(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) noise.setPixel(x, y, colour(x / 4, y / 4));
    const fs::path pdf = dir / "noise.pdf";
    // One point per pixel at 72 dpi, so the rendering is the picture itself; every pixel kept.
    WritePdf(pdf.string(), PdfPage{double(w), double(h), 0, 0, double(w), double(h)}, noise, PdfStorage::Lossless);
    // More than 3 x 65536 = 196608 bytes, so the deflated stream spans several writes.
    EXPECT_GT(fs::file_size(pdf), 3u * 65536u);
    const Bitmap32 page = Render(pdf, 72);
    ASSERT_EQ(page.width(), w);
    ASSERT_EQ(page.height(), h);
    // The renderer may smooth across block edges; the middle of every block keeps its colour.
    int different = 0;
    for (int by = 0; by < h / 4; ++by)
        for (int bx = 0; bx < w / 4; ++bx) {
            // The sample at +1 is one pixel inside each block, away from smoothed edges.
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
    // An empty picture on an A4-sized page: no image object is written at all.
    const Bytes pdf = MakePdf(PdfPage{595, 842, 0, 0, 10, 10}, Bitmap32());
    const std::string text(pdf.begin(), pdf.end());
    EXPECT_EQ(text.find("/Im1"), std::string::npos);
    if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const fs::path dir = TempFolder("blank");
    WritePdf((dir / "blank.pdf").string(), PdfPage{595, 842, 0, 0, 10, 10}, Bitmap32());
    // 10 dpi is enough to see a white page; its centre must be paper.
    const Bitmap32 page = Render(dir / "blank.pdf", 10);
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.pixel(page.width() / 2, page.height() / 2) | 0xFF000000u, kWhite);
    fs::remove_all(dir);
}

namespace {

// Smooth colours with a fine grain, as a photograph has: far more than a palette's colours.
Bitmap32 Photograph(int w, int h) {
    Bitmap32 b(w, h);
    std::uint32_t seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A linear congruential step; its top 3 bits give a grain of 0 to 7 on each channel.
            seed = seed * 1664525u + 1013904223u;
            const int n = static_cast<int>(seed >> 29);
            // Gradients running 0 to 199 across and down, plus the grain, give far more colours
            // than a palette holds.
            b.setPixel(x, y, MakeColor32((x * 200 / w + n) & 0xFF, (y * 200 / h + n) & 0xFF, ((x + y) / 9 + n) & 0xFF));
        }
    return b;
}

// Bands of three colours, as a drawing or a plain card has.
Bitmap32 Drawing(int w, int h) {
    Bitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.setPixel(x, y, x < w / 3 ? kRed : x < 2 * w / 3 ? kWhite : kBlue);
    return b;
}

// The largest difference over the three colour channels; alpha is ignored.
int MaxDifference(Color32 a, Color32 b) {
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8)
        d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return d;
}

}  // namespace

TEST(PdfWriter, StoresAPhotographAsJpegAndADrawingWithEveryPixel) {
    // The left 60 columns lose their alpha, and the picture is still expected as JPEG.
    Bitmap32 faded = Photograph(120, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 60; ++x) faded.setPixel(x, y, faded.pixel(x, y) & 0x00FFFFFFu);  // left half clear
    struct Case {
        const char* what;
        Bitmap32 picture;
        PdfStorage storage;
        const char* filter;
        int tolerance;  // of a pixel rendered back, per channel
    } cases[] = {
        {"photograph", Photograph(120, 80), PdfStorage::Auto, "/DCTDecode", 24},
        {"drawing", Drawing(120, 80), PdfStorage::Auto, "/FlateDecode", 0},
        {"photograph kept whole", Photograph(120, 80), PdfStorage::Lossless, "/FlateDecode", 0},
        {"photograph half clear", faded, PdfStorage::Auto, "/DCTDecode", 24},
    };
    // A panorama longer than JPEG can hold keeps every pixel.
    const Bytes long_ = MakePdf(PdfPage{600, 10, 0, 0, 600, 10}, Photograph(65501, 2));
    // At 65501 pixels wide, Auto still has to store the panorama deflated.
    EXPECT_NE(std::string(long_.begin(), long_.end())
                  .find("/Width 65501 /Height 2 /ColorSpace /DeviceRGB "
                        "/BitsPerComponent 8 /Filter /FlateDecode"),
              std::string::npos);
    const fs::path dir = TempFolder("storage");
    for (const Case& c : cases) {
        const PdfPage page{120, 80, 0, 0, 120, 80};
        const Bytes bytes = MakePdf(page, c.picture, c.storage);
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_NE(text.find("/Width 120 /Height 80 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter " +
                            std::string(c.filter)),
                  std::string::npos)
            << c.what;
        // Without pdfimages, only the filter check runs for this case.
        if (std::system("pdfimages -v > /dev/null 2>&1") != 0) continue;
        // The picture as stored, decoded by poppler: whole where kept whole, within JPEG's error else.
        const fs::path pdf = dir / "page.pdf";
        WritePdf(pdf.string(), page, c.picture, c.storage);
        const std::string cmd = "pdfimages -png '" + pdf.string() + "' '" + (dir / "image").string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << c.what;
        // pdfimages numbers images from 000, and each page holds one image.
        const Bitmap32 back = LoadPicture((dir / "image-000.png").string());
        ASSERT_EQ(back.width(), 120) << c.what;
        ASSERT_EQ(back.height(), 80) << c.what;
        // The reference is the picture laid over white paper, so cleared pixels must come back
        // white.
        const Bitmap32 paper = OverWhitePaper(c.picture);
        long long sum = 0;
        int worst = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x) {
                const int d = MaxDifference(back.pixel(x, y), paper.pixel(x, y));
                worst = std::max(worst, d);
                sum += d;
            }
        EXPECT_LE(worst, c.tolerance) << c.what;
        // The mean difference must stay within a quarter of the worst allowed: 6 for JPEG, 0 when
        // kept whole.
        EXPECT_LE(static_cast<double>(sum) / (120 * 80), c.tolerance / 4.0) << c.what;
    }
    fs::remove_all(dir);
}

TEST(PdfWriter, PagesLeaveAsTheyAreAddedAndTheListComesLast) {
    Bytes out;
    std::vector<std::size_t> afterPage;
    // The callback receives bytes as they are produced, so out.size() after each AddPage shows
    // what has already been sent.
    PdfWriter pdf([&](const std::uint8_t* data, std::size_t size) { out.insert(out.end(), data, data + size); });
    struct Page {
        PdfPage page;
        Bitmap32 picture;
    } pages[] = {
        {{595.28, 841.89, 10, 20, 300, 200}, Photograph(300, 200)},
        {{419.53, 595.28, 0, 0, 100, 100}, Drawing(30, 30)},
        {{283.46, 425.2, 0, 0, 10, 10}, Bitmap32()},  // blank
    };
    for (const Page& p : pages) {
        pdf.AddPage(p.page, p.picture);
        afterPage.push_back(out.size());
    }
    EXPECT_EQ(pdf.pageCount(), 3);
    // The photograph's bytes are out before the next page is made.
    EXPECT_GT(afterPage[0], 2000u);
    EXPECT_GT(afterPage[1], afterPage[0]);
    const std::string before(out.begin(), out.end());
    // The page list is written only by Finish, so it cannot appear before then.
    EXPECT_EQ(before.find("/Type /Pages"), std::string::npos);
    pdf.Finish();
    const std::string text(out.begin(), out.end());
    EXPECT_NE(text.find("/Count 3"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 6), "%%EOF\n");
    if (std::system("pdfinfo -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    const fs::path dir = TempFolder("pages");
    WriteFileAtomic((dir / "three.pdf").string(), out);
    const std::string info = (dir / "info.txt").string();
    // -f 1 -l 3 makes pdfinfo print the size of each of the three pages.
    ASSERT_EQ(std::system(("pdfinfo -f 1 -l 3 '" + (dir / "three.pdf").string() + "' > '" + info + "' 2>&1").c_str()),
              0);
    const Bytes listed = ReadFileBytes(info);
    const std::string said(listed.begin(), listed.end());
    int count = 0;
    ASSERT_NE(said.find("Pages:"), std::string::npos) << said;
    std::sscanf(said.c_str() + said.find("Pages:"), "Pages: %d", &count);
    EXPECT_EQ(count, 3);
    for (int n = 1; n <= 3; ++n) {
        // pdfinfo pads the page number after "Page", and sizes are given in points.
        const std::string key = "Page    " + std::to_string(n) + " size:";
        double w = 0, h = 0;
        ASSERT_NE(said.find(key), std::string::npos) << said;
        std::sscanf(said.c_str() + said.find(key) + key.size(), " %lf x %lf", &w, &h);
        // A tolerance of 0.01 shows fractional sizes such as 595.28 are written without rounding
        // to whole points.
        EXPECT_NEAR(w, pages[n - 1].page.width, 0.01) << n;
        EXPECT_NEAR(h, pages[n - 1].page.height, 0.01) << n;
    }
    // pdfinfo reports parsing trouble in its output; none may appear.
    EXPECT_EQ(said.find("Syntax Error"), std::string::npos) << said;
    fs::remove_all(dir);
}

// The picture used to be stretched to the printer's dots (nearest
// neighbour) and stored whole; at its own resolution, as JPEG, the page
// looks the same at a reader's 100 dots per inch.
TEST(PdfWriter, AtItsOwnResolutionThePageLooksAsTheStretchedOneDid) {
    if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const Bitmap32 picture = Photograph(1240, 877);
    // "Уместить на странице" on A5 landscape at 600 dots per inch.
    const PaperPlacement at = PlaceOnPaper(PrintPaper::A5, true, PrintMode::Fit, 1240, 877);
    const PrintRect dots = PrintedRect(at.layout.placement);
    const fs::path dir = TempFolder("resolution");
    WritePdf((dir / "own.pdf").string(), at.page, picture);
    // Nearest-neighbour stretching to the dot size, stored lossless, gives the large file compared
    // below.
    WritePdf((dir / "stretched.pdf").string(), at.page,
             Resampled(picture, dots.width, dots.height, StretchFilter::Nearest), PdfStorage::Lossless);
    // The file at the picture's own resolution must be less than a quarter of the stretched one's
    // size.
    EXPECT_LT(fs::file_size(dir / "own.pdf") * 4, fs::file_size(dir / "stretched.pdf"));
    // Both renderings use the same page at 100 dpi, so their sizes must match.
    const Bitmap32 own = Render(dir / "own.pdf", 100), stretched = Render(dir / "stretched.pdf", 100);
    ASSERT_EQ(own.width(), stretched.width());
    ASSERT_EQ(own.height(), stretched.height());
    long long sum = 0;
    int worst = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) {
            const int d = MaxDifference(own.pixel(x, y), stretched.pixel(x, y));
            worst = std::max(worst, d);
            sum += d;
        }
    const double mean = static_cast<double>(sum) / (own.width() * own.height());
    // The average channel difference must stay below 2 and the worst no higher than 16.
    EXPECT_LT(mean, 2.0);
    EXPECT_LE(worst, 16);
    // The measured figures are printed so the margin left under the limits can be seen.
    std::printf("100 dpi rendering: mean difference %.2f, largest %d\n", mean, worst);
    fs::remove_all(dir);
}
