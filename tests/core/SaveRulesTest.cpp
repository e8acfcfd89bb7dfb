// What "Сохранить как..." writes, when a save would lose layers, and when there
// is anything to save or export.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/document/Document.h"
#include "core/document/Enabling.h"
#include "core/document/Files.h"
#include "TestUtil.h"

using namespace viramo;

// SaveAsPath takes a name and the file-type entry, and appends that entry's extension unless the
// name already ends with one of its accepted spellings. Entries 1 to 7 here are project, BMP,
// JPEG, GIF, PNG, TIFF and WebP; a picture extension matches whatever its case, but a project
// matches only ".zrt" or ".ZRT".
TEST(SaveRules, SaveAsAppendsTheExtensionOnlyWhenTheNameLacksIt) {
    struct Case {
        const char* name;
        int entry;
        const char* path;
    };
    const Case cases[] = {
        {"/d/card", 3, "/d/card.jpg"},
        {"/d/card.jpg", 3, "/d/card.jpg"},
        {"/d/card.JPG", 3, "/d/card.JPG"},
        {"/d/card.Jpeg", 3, "/d/card.Jpeg"},
        {"/d/card.jpg", 2, "/d/card.jpg.bmp"},  // another format's extension is part of the name
        {"/d/card.bmp", 2, "/d/card.bmp"},
        {"/d/work", 1, "/d/work.zrt"},
        {"/d/work.ZRT", 1, "/d/work.ZRT"},
        {"/d/work.Zrt", 1, "/d/work.Zrt.zrt"},  // a project is only ever opened as ".zrt" or ".ZRT"
        {"/d/work.zRT", 1, "/d/work.zRT.zrt"},
        {"/d/work.zrt", 5, "/d/work.zrt.png"},
        {"/d/scan.tiff", 6, "/d/scan.tiff"},
        {"/d/scan.TIF", 6, "/d/scan.TIF"},
        {"/d/anim.gif", 4, "/d/anim.gif"},
        {"/d/card", 7, "/d/card.webp"},
        {"/d/card.WEBP", 7, "/d/card.WEBP"},
        {"/d/my.photos/card", 2, "/d/my.photos/card.bmp"},  // a dot in the folder is no extension
        {"/d/card", 9, "/d/card.bmp"},                      // an unknown entry writes BMP
    };
    for (const Case& c : cases) EXPECT_EQ(SaveAsPath(c.name, c.entry), c.path) << c.name << " entry " << c.entry;
    // Entry 7 and a mixed-case ".WebP" name both resolve to the same WebP target.
    EXPECT_EQ(SaveAsTarget(7), SaveTarget::Webp);
    EXPECT_EQ(SaveTargetFor("/d/card.WebP"), SaveTarget::Webp);
}

// A picture format flattens the document, so only a document holding a layer above its canvas
// loses something. A project keeps layers, and AskName decides nothing until a name, and so a
// target, is known.
TEST(SaveRules, OnlyPictureTargetsOfADocumentWithLayersLoseThem) {
    Document doc;
    doc.setCanvas(Bitmap32(40, 30, 0xFFFFFFFF));
    for (SaveTarget t : {SaveTarget::Bmp, SaveTarget::Jpeg, SaveTarget::Gif, SaveTarget::Png, SaveTarget::Tiff,
                         SaveTarget::Webp})
        EXPECT_FALSE(SaveLosesLayers(doc, t));
    doc.AddPhotograph(Bitmap32(10, 10, 0xFFFF0000), 20, 15);
    for (SaveTarget t : {SaveTarget::Bmp, SaveTarget::Jpeg, SaveTarget::Gif, SaveTarget::Png, SaveTarget::Tiff,
                         SaveTarget::Webp})
        EXPECT_TRUE(SaveLosesLayers(doc, t));
    EXPECT_FALSE(SaveLosesLayers(doc, SaveTarget::Project));
    EXPECT_FALSE(SaveLosesLayers(doc, SaveTarget::AskName));  // the name is asked first
}

// Both menu groups depend only on whether a canvas exists; its size or colour does not matter.
TEST(SaveRules, NothingToSaveNothingToExport) {
    Document doc;
    EXPECT_FALSE(SaveEntriesEnabled(doc));
    EXPECT_FALSE(ExportEntriesEnabled(doc));
    doc.setCanvas(Bitmap32(4, 4, 0xFF000000));
    EXPECT_TRUE(SaveEntriesEnabled(doc));
    EXPECT_TRUE(ExportEntriesEnabled(doc));
}

TEST(SaveRules, OnlyTheTwoSpellingsOfZrtAreProjectsAndSavingOneClearsTheSelection) {
    Document doc;
    doc.setCanvas(Bitmap32(40, 30, 0xFFFFFFFF));
    doc.AddPhotograph(Bitmap32(10, 10, 0xFFFF0000), 20, 15);
    ASSERT_NE(doc.selection(), nullptr);
    const std::string written = test::TempPath("rules.zrt");
    // Saving drops the selection but keeps the layer, so the document stays editable after a
    // project save.
    WriteDocumentFile(doc, written, SaveTarget::Project);
    EXPECT_EQ(doc.selection(), nullptr);  // rendered first, as every save
    EXPECT_EQ(doc.bitmapLayerCount(), 1);
    struct Case {
        const char* name;
        bool project;
    };
    // The same project bytes are copied under four names, so only the name decides how
    // ReadDocumentFile treats the file. A name read as a picture may throw, which the catch turns
    // into a false project flag.
    for (const Case c : {Case{"rules-a.zrt", true}, Case{"rules-b.ZRT", true}, Case{"rules-c.Zrt", false},
                         Case{"rules-d.zRT", false}}) {
        const std::string path = test::TempPath(c.name);
        std::filesystem::copy_file(written, path, std::filesystem::copy_options::overwrite_existing);
        bool project = false;
        try {
            project = ReadDocumentFile(path).project;
        } catch (const std::exception&) {
            // Read as a picture file, which it is not.
        }
        EXPECT_EQ(project, c.project) << c.name;
        std::filesystem::remove(path);
    }
    std::filesystem::remove(written);
}
