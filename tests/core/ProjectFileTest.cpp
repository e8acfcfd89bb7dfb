#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

#include "EditFixture.h"
#include "TestUtil.h"
#include "core/codecs/Bmp.h"
#include "core/document/ProjectFile.h"
#include "core/util/Errors.h"

using namespace viramo;

namespace {

// The cause of the PictureError decoding the bytes gives; "decoded" when none.
std::string CauseOf(const Bytes& project);

std::int32_t trailer(const Bytes& b) {
    std::int32_t v;
    std::memcpy(&v, b.data() + b.size() - 4, 4);
    return v;
}

// A project of three layers with exact float placements, opacities and flags.
void ThreeLayers(Document& d) {
    d.setCanvas(test::Pattern(40, 30));
    const FloatRect places[3] = {{1.25f, 2.5f, 31.125f, 22.75f}, {-5.5f, 0.1f, 10.3f, 9.9f}, {7, 8, 9, 10}};
    for (int i = 0; i < 3; ++i) {
        const Layer& l = d.AddPhotograph(test::Pattern(8 + i, 5, i == 1), 0, 0);
        d.SetLayerLocation(l, places[i]);
        d.SetLayerOpacity(100 + 50 * i);
        d.SetLayerInterpolation(i != 2);
        test::SetSettings(d, l, [&](LayerSettings& s) { s.cropped = i == 0; });
    }
    // AddPhotograph makes every alpha opaque: put a partly transparent picture back.
    Bitmap32 partly = test::Pattern(9, 5, false);
    partly.copyAttributesFrom(d.layer(1).bitmap);
    partly.drawMode = DrawMode::Blend;
    test::SetPixels(d, d.layer(1), std::move(partly));
}

}  // namespace

TEST(ProjectFile, ACanvasAloneIsSeventyBytes) {
    Document d;
    d.setCanvas(Bitmap32(2, 1, 0xFF102030));
    Bytes f = EncodeProject(d);
    ASSERT_EQ(f.size(), 70u);
    EXPECT_EQ(std::string(f.begin() + 62, f.begin() + 66), "62\r\n");
    EXPECT_EQ(trailer(f), 8);
    ProjectContents c = DecodeProject(f);
    EXPECT_TRUE(c.canvas.samePixels(d.canvas()));
    EXPECT_TRUE(c.layers.empty());
}

TEST(ProjectFile, LayersRoundTripExactlyAndTheTopmostIsSelected) {
    Document d;
    ThreeLayers(d);
    const std::string path = test::TempPath("three.zrt");
    SaveProject(d, path);
    EXPECT_EQ(ReadFileBytes(path), EncodeProject(d));  // written piece by piece, the same bytes
    Document back;
    back.setCanvas(Bitmap32(5, 5));
    LoadProject(back, path);
    EXPECT_TRUE(back.canvas().samePixels(d.canvas()));
    ASSERT_EQ(back.bitmapLayerCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const Layer& a = d.layer(i);
        const Layer& b = back.layer(i);
        EXPECT_EQ(b.location, a.location) << i;
        EXPECT_EQ(b.bitmap.masterAlpha, a.bitmap.masterAlpha) << i;
        EXPECT_EQ(b.bitmap.filter, a.bitmap.filter) << i;
        EXPECT_EQ(b.cropped, a.cropped) << i;
        EXPECT_EQ(b.scaled, a.scaled) << i;
        EXPECT_EQ(b.bitmap.drawMode, DrawMode::Blend);
        EXPECT_TRUE(b.bitmap.samePixels(a.bitmap)) << i;  // alpha below 255 survives
    }
    EXPECT_EQ(back.selection(), &back.layer(2));
    EXPECT_EQ(back.indexOf(back.rubberBand()), 3);
}

TEST(ProjectFile, FramesAreZeroRecordsAndLayersAboveTheBandAreSaved) {
    Document d;
    ThreeLayers(d);
    d.SetSelection(&d.layer(0));
    d.MoveUp();
    d.MoveUp();
    d.MoveUp();  // above the rubber band
    d.CreateFrameLayer(5, 5, kSelectionFrameTag);
    Bytes f = EncodeProject(d);
    ProjectContents c = DecodeProject(f);
    ASSERT_EQ(c.layers.size(), 3u);  // the frame is skipped, the raised layer kept
    EXPECT_EQ(c.layers[2]->location, (FloatRect{1.25f, 2.5f, 31.125f, 22.75f}));
    // Four records of 108 bytes: three layers and the frame.
    const std::string tail(f.end() - trailer(f), f.end() - 4);
    EXPECT_NE(tail.find("432\r\n"), std::string::npos);
    // Only frame layers: canvas and a record block.
    Document framesOnly;
    framesOnly.setCanvas(Bitmap32(3, 3));
    framesOnly.CreateFrameLayer(1, 1, kCropFrameTag);
    ProjectContents c2 = DecodeProject(EncodeProject(framesOnly));
    EXPECT_EQ(c2.canvas.width(), 3);
    EXPECT_TRUE(c2.layers.empty());
}

TEST(ProjectFile, ARecordBlockThatIsNotAMultipleOf108ReadsTheRoundedCount) {
    Document d;
    ThreeLayers(d);
    Bytes f = EncodeProject(d);
    // Rebuild with 30 extra bytes after the records (3.28 records: still 3)
    // and with 60 fewer (2.44 records: 2, one picture more than the records
    // name, which would go to the wrong layer: refused).
    const std::int32_t t = trailer(f);
    const size_t listStart = f.size() - static_cast<size_t>(t);
    std::string list(f.begin() + static_cast<long>(listStart), f.end() - 4);
    const size_t lastLine = list.rfind("324\r\n");
    ASSERT_NE(lastLine, std::string::npos);
    for (auto [change, layers] : {std::pair{30, 3}, {-60, 2}}) {
        Bytes g(f.begin(), f.begin() + static_cast<long>(listStart) + (change < 0 ? change : 0));
        if (change > 0) g.insert(g.end(), static_cast<size_t>(change), 0);
        std::string l2 = list.substr(0, lastLine) + std::to_string(324 + change) + "\r\n";
        g.insert(g.end(), l2.begin(), l2.end());
        std::int32_t nt = static_cast<std::int32_t>(l2.size() + 4);
        g.insert(g.end(), reinterpret_cast<std::uint8_t*>(&nt), reinterpret_cast<std::uint8_t*>(&nt) + 4);
        if (layers == 3) {
            EXPECT_EQ(DecodeProject(g).layers.size(), 3u) << change;
        } else {
            EXPECT_EQ(CauseOf(g), "project file: there are more pictures than layer records") << change;
        }
    }
}

TEST(ProjectFile, CorruptFilesGiveAClearErrorAndNoCrash) {
    Document d;
    ThreeLayers(d);
    const Bytes good = EncodeProject(d);
    const std::int32_t t = trailer(good);
    auto withTrailer = [&](std::int32_t v) {
        Bytes b = good;
        std::memcpy(b.data() + b.size() - 4, &v, 4);
        return b;
    };
    auto withList = [&](const std::string& list) {
        Bytes b(good.begin(), good.end() - t);
        b.insert(b.end(), list.begin(), list.end());
        std::int32_t nt = static_cast<std::int32_t>(list.size() + 4);
        b.insert(b.end(), reinterpret_cast<std::uint8_t*>(&nt), reinterpret_cast<std::uint8_t*>(&nt) + 4);
        return b;
    };
    const std::string list(good.end() - t, good.end() - 4);
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty", Bytes{}},
        {"three bytes", Bytes{1, 2, 3}},
        {"trailer past the start", withTrailer(static_cast<std::int32_t>(good.size()) + 1)},
        {"negative trailer", withTrailer(-20)},
        {"trailer of an empty list", withTrailer(4)},
        {"size list not numbers", withList("abc\r\n")},
        {"size list with a sign", withList("-62\r\n")},
        {"sizes not adding up", withList("1\r\n" + list)},
        {"block lengths past the file", withList("99999999999\r\n1\r\n")},
        {"more bitmap records than pictures", withList(list.substr(list.find("\r\n") + 2))},
        {"truncated", Bytes(good.begin(), good.end() - 5)},
        {"a picture block that is no picture", [&] {
             Bytes b = good;
             b[0] = 'X';
             return b;
         }()},
    };
    for (const auto& c : cases) EXPECT_THROW(DecodeProject(c.file), PictureError) << c.name;
    for (size_t len = 0; len < good.size(); len += 7) {
        try {
            DecodeProject(Bytes(good.begin(), good.begin() + static_cast<long>(len)));
        } catch (const PictureError&) {
        }
    }
}

TEST(ProjectFile, AFailedLoadLeavesTheDocumentAsItWas) {
    Document d;
    d.setCanvas(Bitmap32(7, 7, 0xFF00FF00));
    d.AddPhotograph(Bitmap32(2, 2), 3, 3);
    const std::string path = test::TempPath("corrupt.zrt");
    WriteFileAtomic(path, Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    try {
        LoadProject(d, path);
        FAIL();
    } catch (const PictureError& e) {
        EXPECT_EQ(e.path(), path);
    }
    EXPECT_EQ(d.canvas().width(), 7);
    EXPECT_EQ(d.bitmapLayerCount(), 1);
}

namespace {

Bytes Assemble(const std::vector<Bytes>& pictures, const Bytes& canvas, const std::string& listOverride = "") {
    return test::AssembleProject(pictures, canvas, {}, listOverride);
}

// Only the headers of an RLE8 picture of w x h: enough for the memory check,
// refused by the decoder. With body bytes of run data after them it decodes.
Bytes RleHeader(int w, int h, size_t body = 0) {
    Bytes run(body, 0);
    if (body >= 2) run[1] = 1;  // end of picture at once: the rest is background
    return test::MakeBmp(w, h, 8, 1, {0x000000}, run);
}

std::string CauseOf(const Bytes& project) {
    try {
        DecodeProject(project);
    } catch (const PictureError& e) {
        return e.cause();
    }
    return "decoded";
}

struct MemoryLimit {
    explicit MemoryLimit(std::uint64_t bytes) { SetProjectMemoryLimit(bytes); }
    ~MemoryLimit() { SetProjectMemoryLimit(0); }
};

}  // namespace

TEST(ProjectFile, BlockSizesThatWrapRoundSixtyFourBitsAreRefused) {
    // 18446 lines of nearly 10^15 and one adjusting line add up to exactly
    // 2^64 more than the bytes before the list: wrapped, the sum would match.
    const Bytes canvas = EncodeBmp(Bitmap32(2, 1));
    const std::uint64_t big = 999999999999999, n = 18446;
    const std::uint64_t adjust = std::uint64_t{0} - n * big;  // modulo 2^64
    ASSERT_LT(adjust, 1000000000000000u);
    std::string list = std::to_string(adjust) + "\r\n";
    for (std::uint64_t i = 0; i + 1 < n; ++i) list += std::to_string(big) + "\r\n";
    list += std::to_string(canvas.size()) + "\r\n" + std::to_string(big) + "\r\n";
    const Bytes file = Assemble({}, canvas, list);
    EXPECT_EQ(CauseOf(file), "project file: the block sizes do not add up to the file");
    const std::string path = test::TempPath("wrapping.zrt");
    WriteFileAtomic(path, file);
    EXPECT_THROW(ReadProjectFile(path), PictureError);
}

TEST(ProjectFile, TheMemoryOfAllPicturesIsCheckedBeforeAnyIsDecoded) {
    Document d;
    ThreeLayers(d);
    const Bytes good = EncodeProject(d);
    std::uint64_t pixels = 4ull * 40 * 30;
    for (int i = 0; i < 3; ++i) pixels += 4ull * d.layer(i).bitmap.pixelCount();
    {
        const MemoryLimit limit(pixels + 4096);  // the pictures and the layers' own bookkeeping
        EXPECT_EQ(DecodeProject(good).layers.size(), 3u);
    }
    {
        const MemoryLimit limit(pixels - 1);
        EXPECT_NE(CauseOf(good).find("picture memory"), std::string::npos);
    }
    // Forty layers declaring the largest picture a reader takes, in a few kilobytes:
    // refused by the sum of their headers, naming the need and the limit.
    const std::vector<Bytes> forty(40, RleHeader(16384, 16384));
    const MemoryLimit limit(std::uint64_t{4} << 30);
    EXPECT_EQ(CauseOf(Assemble(forty, EncodeBmp(Bitmap32(2, 2)))),
              "project file: the project needs 40.0 GiB of picture memory, the limit is 4.0 GiB");
    // Sizes at the ends of the header's range add up without wrapping.
    const std::vector<Bytes> extreme = {test::MakeBmp(0x7FFFFFFF, 1, 24, 0, {}, {}),
                                        test::MakeBmp(0x7FFFFFFF, static_cast<int>(0x80000000u), 24, 0, {}, {}),
                                        test::MakeBmp(0x7FFFFFFF, 0x7FFFFFFF, 24, 0, {}, {})};
    EXPECT_NE(CauseOf(Assemble(extreme, EncodeBmp(Bitmap32(1, 1)))).find("picture memory"), std::string::npos);
}

TEST(ProjectFile, WithinTheLimitLayersOfLargeDeclaredSizeStillDecode) {
    // Three 300 x 200 RLE layers of a few bytes each: 720 KB of pictures.
    const std::vector<Bytes> three(3, RleHeader(300, 200, 16));
    const MemoryLimit limit(1 << 20);
    const ProjectContents c = DecodeProject(Assemble(three, EncodeBmp(Bitmap32(2, 2))));
    ASSERT_EQ(c.layers.size(), 3u);
    EXPECT_EQ(c.layers[2]->bitmap.width(), 300);
}

TEST(ProjectFile, TheDefaultMemoryLimitIsAtMostFourGibibytesAndHalfTheMemory) {
    const std::uint64_t byDefault = ProjectMemoryLimit();
    EXPECT_LE(byDefault, std::uint64_t{4} << 30);
    const std::uint64_t physical =
        static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(::sysconf(_SC_PAGE_SIZE));
    EXPECT_LE(byDefault, physical / 2);
    EXPECT_GT(byDefault, 0u);
    SetProjectMemoryLimit(12345);
    EXPECT_EQ(ProjectMemoryLimit(), 12345u);
    SetProjectMemoryLimit(0);
    EXPECT_EQ(ProjectMemoryLimit(), byDefault);
}

TEST(ProjectFile, AFileIsCheckedAgainstItsTrailerAndListBeforeItIsRead) {
    Document d;
    ThreeLayers(d);
    const Bytes good = EncodeProject(d);
    const std::string path = test::TempPath("checked-first.zrt");
    // A gigabyte of nothing before a valid-looking list and trailer: the sizes
    // cannot add up, and the file is refused without being read.
    const std::string list = "62\r\n";
    Bytes tail(list.begin(), list.end());
    test::Put32(tail, static_cast<std::uint32_t>(list.size() + 4));
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), std::int64_t{1} << 30), static_cast<ssize_t>(tail.size()));
        ::close(fd);
    }
    rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    try {
        ReadProjectFile(path);
        FAIL();
    } catch (const PictureError& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_EQ(e.cause(), "project file: the block sizes do not add up to the file");
    }
    rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kB more at the peak";
    // A good project reads the same from the file as from its bytes.
    WriteFileAtomic(path, good);
    EXPECT_EQ(ReadProjectFile(path).layers.size(), 3u);
    // Cut short, or with a trailer past the start.
    WriteFileAtomic(path, Bytes(good.begin() + 10, good.end()));
    EXPECT_THROW(ReadProjectFile(path), PictureError);
    Bytes lying = good;
    const std::int32_t past = static_cast<std::int32_t>(good.size() + 100);
    std::memcpy(lying.data() + lying.size() - 4, &past, 4);
    WriteFileAtomic(path, lying);
    EXPECT_THROW(ReadProjectFile(path), PictureError);
}

TEST(ProjectFile, BlocksAndRecordsMustAgree) {
    // Three picture blocks but two "bitmap" records, as a newer or damaged
    // file might have: the blocks would go to the wrong layers, so it is refused.
    const Bytes layer = EncodeBmp(test::Pattern(3, 2));
    const Bytes canvas = EncodeBmp(Bitmap32(4, 4));
    Bytes file = Assemble({layer, layer, layer}, canvas);
    const size_t listLen = static_cast<size_t>(file[file.size() - 4]) - 4;
    const size_t records = file.size() - 4 - listLen - 3 * 108;
    std::memset(&file[records + 2 * 108], 0, 108);  // the last record is no longer a bitmap's
    EXPECT_EQ(CauseOf(file), "project file: there are more pictures than layer records");
    EXPECT_EQ(DecodeProject(Assemble({layer, layer, layer}, canvas)).layers.size(), 3u);
}

TEST(ProjectFile, ABlockFarLongerThanItsPictureIsNotRead) {
    // A 16 x 16 canvas whose block claims a gigabyte of padding after it,
    // written sparse: refused from its header, without reading the block.
    Document d;
    d.setCanvas(test::Pattern(16, 16));
    const Bytes bmp = EncodeBmp(d.canvas());
    const std::uint64_t padded = (std::uint64_t{1} << 30) + bmp.size();
    const std::string list = std::to_string(padded) + "\r\n";
    Bytes tail(list.begin(), list.end());
    test::Put32(tail, static_cast<std::uint32_t>(list.size() + 4));
    const std::string path = test::TempPath("long-block.zrt");
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bmp.data(), bmp.size(), 0), static_cast<ssize_t>(bmp.size()));
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(padded)), static_cast<ssize_t>(tail.size()));
        ::close(fd);
    }
    rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    try {
        ReadProjectFile(path);
        FAIL();
    } catch (const PictureError& e) {
        EXPECT_EQ(e.cause(), "project file: a picture block is far longer than its picture");
    }
    rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kB more at the peak";
    ::unlink(path.c_str());
}
