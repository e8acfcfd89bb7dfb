// The typed errors carry their cause as data: the system error of a file
// operation, and what is wrong with a picture, with its size where it is too large.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestUtil.h"
#include "core/codecs/Limits.h"
#include "core/codecs/Picture.h"
#include "core/document/Document.h"
#include "core/document/Files.h"
#include "core/document/ProjectFile.h"
#include "core/util/Errors.h"
#include "core/util/FileIO.h"

using namespace viramo;

namespace {

// Each test runs in a fresh folder made with mkdtemp under /tmp. TearDown removes the folder and
// clears any write fault hook, so a test that installs one cannot make saves fail in later tests.
class ErrorCauses : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the six X's in place, so the pattern must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/viramo-causes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        SetWriteFaultHook(nullptr);
        std::filesystem::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void write(const std::string& name, const Bytes& bytes) const { WriteFileAtomic(path(name), bytes); }

    // Runs f and returns the E it throws; exceptions of other types leave the test. If nothing is
    // thrown, the failure is recorded and an E built from two empty strings is returned, so the
    // checks that follow still run and fail visibly.
    template <class E, class F>
    static E caught(F&& f) {
        try {
            f();
        } catch (const E& e) {
            return e;
        }
        ADD_FAILURE() << "nothing of the expected type was thrown";
        return E("", "");
    }

    std::string dir_;
};

// Copies the characters of s without the terminating zero.
Bytes text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

}  // namespace

// Each case names an operation and the errno that the FileError it throws must carry in code();
// the lambdas capture the fixture, so path() and dir_ resolve inside the temporary folder.
TEST_F(ErrorCauses, FileErrorsCarryTheSystemErrorCode) {
    struct Case {
        const char* what;
        std::function<void()> run;
        int code;
    };
    const Case cases[] = {
        {"reading a missing file", [&] { ReadFileBytes(path("none.bmp")); }, ENOENT},
        {"reading a folder", [&] { ReadFileBytes(dir_); }, EISDIR},
        {"writing into a missing folder", [&] { WriteFileAtomic(path("gone/card.bmp"), text("x")); }, ENOENT},
        {"writing over a folder", [&] {
             // A folder already sits at the target name, so the final step of the save meets a
             // directory and must report EISDIR.
             std::filesystem::create_directory(path("taken"));
             WriteFileAtomic(path("taken"), text("x"));
         }, EISDIR},
    };
    for (const Case& c : cases) {
        const FileError e = caught<FileError>(c.run);
        // The message from what() is streamed so that a wrong code shows what was actually
        // reported.
        EXPECT_EQ(e.code(), c.code) << c.what << ": " << e.what();
        EXPECT_FALSE(e.path().empty()) << c.what;
    }
}

TEST_F(ErrorCauses, AFullDiskIsReportedAsSuch) {
    // The hook returns false for every call, which makes the first write fail; the save must
    // report it as ENOSPC.
    SetWriteFaultHook([](int) { return false; });
    Document doc;
    doc.setCanvas(Bitmap32(20, 10, 0xFF336699));
    const FileError e = caught<FileError>([&] { WriteDocumentFile(doc, path("card.bmp"), SaveTarget::Bmp); });
    EXPECT_EQ(e.code(), ENOSPC);
    EXPECT_EQ(e.path(), path("card.bmp"));
    // A save that fails must not leave a file at the target name.
    EXPECT_FALSE(std::filesystem::exists(path("card.bmp")));
}

TEST_F(ErrorCauses, PictureProblemsAreTold) {
    // Text under a picture's name is no picture; a picture cut short is damaged.
    write("notes.jpg", text("Дорогая бабушка, поздравляю!"));
    PictureError e = caught<PictureError>([&] { ReadPictureFile(path("notes.jpg")); });
    EXPECT_EQ(e.problem(), PictureProblem::NotAPicture);
    EXPECT_EQ(e.path(), path("notes.jpg"));

    // Cutting the encoded BMP to half its length gives a file that starts like a picture but ends
    // early, which must be told as Damaged, not NotAPicture.
    Bytes bmp = EncodePicture(test::Pattern(30, 20), PictureFormat::Bmp);
    bmp.resize(bmp.size() / 2);
    write("cut.bmp", bmp);
    e = caught<PictureError>([&] { ReadPictureFile(path("cut.bmp")); });
    EXPECT_EQ(e.problem(), PictureProblem::Damaged);
    EXPECT_EQ(e.path(), path("cut.bmp"));

    // Text under a project name is read by ReadDocumentFile and reported as a damaged PictureError
    // carrying the file's path.
    write("cut.zrt", text("not a project at all"));
    e = caught<PictureError>([&] { ReadDocumentFile(path("cut.zrt")); });
    EXPECT_EQ(e.problem(), PictureProblem::Damaged);
    EXPECT_EQ(e.path(), path("cut.zrt"));

    write("picture.pcx", text("x"));
    // For a .pcx name, LoadPicture throws a FormatError instead of a PictureError; only its path
    // is checked.
    const FormatError f = caught<FormatError>([&] { LoadPicture(path("picture.pcx")); });
    EXPECT_EQ(f.path(), path("picture.pcx"));
}

TEST_F(ErrorCauses, ATooLargePictureNamesItsSizeAndTheLimit) {
    // The pixel limit is process-wide, so it is saved here and restored right after the load,
    // before any check can end the test.
    const auto saved = PixelLimit();
    SetPixelLimit(100);
    // 11 x 10 = 110 pixels, which is 10 over the limit of 100.
    write("big.bmp", EncodePicture(Bitmap32(11, 10), PictureFormat::Bmp));
    const PictureError e = caught<PictureError>([&] { LoadPicture(path("big.bmp")); });
    SetPixelLimit(saved);
    EXPECT_EQ(e.problem(), PictureProblem::TooLarge);
    EXPECT_EQ(e.width(), 11);
    EXPECT_EQ(e.height(), 10);
    EXPECT_EQ(e.limit(), 100);
    EXPECT_EQ(e.path(), path("big.bmp"));

    // Constructing the bitmap itself throws. The reported limit is kMaxBitmapPixels and not the
    // settable PixelLimit, since no file is involved.
    const PictureError b = caught<PictureError>([] { Bitmap32(70000, 70000); });
    EXPECT_EQ(b.problem(), PictureProblem::TooLarge);
    EXPECT_EQ(b.width(), 70000);
    EXPECT_EQ(b.limit(), kMaxBitmapPixels);
}

TEST_F(ErrorCauses, AnErrorNamingItsFileKeepsItsProblem) {
    const PictureError inner("", "BMP picture of 5x5 pixels is larger than the limit of 4 pixels", 5, 5, 4);
    // Wrapping with a path keeps the inner error's problem, sizes and cause, and prefixes the path
    // and ": " to the message.
    const PictureError outer("/a/b.bmp", inner);
    EXPECT_EQ(outer.problem(), PictureProblem::TooLarge);
    EXPECT_EQ(outer.width(), 5);
    EXPECT_EQ(outer.limit(), 4);
    EXPECT_EQ(outer.cause(), inner.cause());
    EXPECT_STREQ(outer.what(), "/a/b.bmp: BMP picture of 5x5 pixels is larger than the limit of 4 pixels");
    // withProblem returns an error whose problem is replaced.
    EXPECT_EQ(outer.withProblem(PictureProblem::NotAPicture).problem(), PictureProblem::NotAPicture);
}
