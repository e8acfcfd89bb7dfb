/*
 * Tests the catalogue's lookups against small folders built afresh for each test: the fixed table
 * of six categories, which files count as templates and in what order, how a template's
 * description, in-mask and preview are found whatever their letter case, and where content is
 * sought when an explicit root, the program's folder and a share folder may each hold it. Every
 * file is written by Touch with one character, so only names and folders matter. The last test
 * points the program's folder at its own tree for its length.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "CompositionFixtures.h"
#include "core/composition/TemplateCatalogue.h"
#include "core/composition/TemplateError.h"
#include "core/document/Locations.h"

using namespace viramo;

namespace {

// One character of content; the lookups tested here go by names alone.
void Touch(const std::string& path) { test::WriteText(path, "x"); }

// Keeps what follows the last '/', so "/t/A.JPG" gives "A.JPG".
std::vector<std::string> Names(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const std::string& p : paths) names.push_back(p.substr(p.rfind('/') + 1));
    return names;
}

// Points the program's folder at a test folder for one test.
struct ProgramFolderAt {
    explicit ProgramFolderAt(const std::string& folder) { SetProgramFolder(folder); }
    // Setting the folder back to empty here means the next test starts without it, even when this
    // one stops early on a failed assertion.
    ~ProgramFolderAt() { SetProgramFolder(""); }
};

}  // namespace

TEST(TemplateCatalogue, TheSixCategories) {
    const auto& c = TemplateCategories();
    const char* folders[] = {"Mixes/Classic", "Mixes/TV", "Mixes/Town", "Mixes/Cards", "Mixes/Misc", "Mixes/Custom"};
    for (int i = 0; i < kTemplateCategoryCount; ++i) EXPECT_STREQ(c[i].folder, folders[i]);
    EXPECT_STREQ(c[0].name, "Классические рамки");
    EXPECT_STREQ(c[1].name, "Телевизоры и мониторы");
    EXPECT_STREQ(c[1].title, "Телевизоры");
    EXPECT_STREQ(c[5].title, "Современный стиль");
    // The lookup ignores letter case ("tv" gives 1) and knows only a category's own folder name,
    // so "Mixes" gives -1.
    EXPECT_EQ(TemplateCategoryByFolderName("Town"), 2);
    EXPECT_EQ(TemplateCategoryByFolderName("tv"), 1);
    EXPECT_EQ(TemplateCategoryByFolderName("Mixes"), -1);
}

TEST(TemplateCatalogue, TemplatesAreTheJpegsInNameOrder) {
    const std::string folder = test::FreshFolder();
    // Only .jpg in any letter case makes a template, sorted without regard to case: A.JPG, a2.jpg,
    // b.jpg, Z.Jpg; .jpeg and .png join only the wider picture list.
    for (const char* n : {"b.jpg", "A.JPG", "c.jpeg", "d.png", "01.INI", "a2.jpg", "Z.Jpg"}) Touch(folder + "/" + n);
    std::filesystem::create_directories(folder + "/Inmask/sub.jpg");  // a folder is no template
    EXPECT_EQ(Names(ListTemplates(folder)), (std::vector<std::string>{"A.JPG", "a2.jpg", "b.jpg", "Z.Jpg"}));
    EXPECT_TRUE(ListTemplates(folder + "/none").empty());
    EXPECT_EQ(Names(ListPictureFiles(folder)),
              (std::vector<std::string>{"A.JPG", "a2.jpg", "b.jpg", "c.jpeg", "d.png", "Z.Jpg"}));
}

TEST(TemplateCatalogue, DescriptionAndInMaskAreFoundWhateverTheirLetterCase) {
    const std::string folder = test::FreshFolder();
    std::filesystem::create_directories(folder + "/INMASK");
    Touch(folder + "/01.jpg");
    Touch(folder + "/01.ini");
    Touch(folder + "/INMASK/01.JPG");
    // Only differently cased files exist here, and they are still found.
    EXPECT_EQ(DescriptionPathFor(folder + "/01.jpg"), folder + "/01.ini");
    EXPECT_EQ(InMaskPathFor(folder + "/01.jpg"), folder + "/INMASK/01.JPG");
    // The exact names win when both exist.
    std::filesystem::create_directories(folder + "/Inmask");
    Touch(folder + "/01.INI");
    Touch(folder + "/Inmask/01.jpg");
    EXPECT_EQ(DescriptionPathFor(folder + "/01.jpg"), folder + "/01.INI");
    EXPECT_EQ(InMaskPathFor(folder + "/01.jpg"), folder + "/Inmask/01.jpg");
    // Absent: the path they would have, for the message.
    EXPECT_EQ(DescriptionPathFor(folder + "/02.JPG"), folder + "/02.INI");
    EXPECT_EQ(InMaskPathFor(folder + "/02.JPG"), folder + "/Inmask/02.JPG");
    EXPECT_EQ(InMaskPathFor(folder + "/none/02.jpg"), folder + "/none/Inmask/02.jpg");
}

TEST(TemplateCatalogue, APreviewIsFoundBesideItsTemplateOrNotAtAll) {
    const std::string folder = test::FreshFolder();
    std::filesystem::create_directories(folder + "/preview");
    Touch(folder + "/01.jpg");
    Touch(folder + "/02.jpg");
    Touch(folder + "/preview/01.JPG");
    EXPECT_EQ(PreviewPathFor(folder + "/01.jpg"), folder + "/preview/01.JPG");
    // Unlike the description and in-mask, an absent preview yields an empty string, not a would-be
    // path.
    EXPECT_EQ(PreviewPathFor(folder + "/02.jpg"), "");
    EXPECT_EQ(PreviewPathFor(folder + "/none/01.jpg"), "");
    // A preview folder holds no templates of its category.
    EXPECT_EQ(Names(ListTemplates(folder)), (std::vector<std::string>{"01.jpg", "02.jpg"}));
}

TEST(TemplateCatalogue, ContentIsBesideTheProgramElseInShareAndAnExplicitRootComesFirst) {
    const std::string root = test::FreshFolder();
    const std::string program = root + "/bin", share = root + "/share/fotoviramo", own = root + "/own";
    for (const std::string& f : {program + "/Decor", share + "/Decor", share + "/Mixes/TV", own + "/Mixes/TV"})
        std::filesystem::create_directories(f);
    Touch(program + "/Decor/b.png");
    Touch(share + "/Decor/a.png");
    Touch(share + "/Mixes/TV/01.jpg");
    Touch(own + "/Mixes/TV/02.jpg");
    ProgramFolderAt at(program);
    // Only the program folder's b.png comes back, not the share's a.png: the first root that holds
    // the folder answers, without merging.
    EXPECT_EQ(ListDecorations(), (std::vector<std::string>{program + "/Decor/b.png"}));
    // The program folder has no Mixes/TV, so the share folder's template is listed.
    EXPECT_EQ(Names(ListCategoryTemplates(1)), (std::vector<std::string>{"01.jpg"}));
    EXPECT_EQ(Names(ListCategoryTemplates(1, own)), (std::vector<std::string>{"02.jpg"}));
    EXPECT_TRUE(ListCategoryTemplates(0).empty());
    // Category 6 lies past the table's last index 5 and gives an empty list rather than a throw.
    EXPECT_TRUE(ListCategoryTemplates(6).empty());
    EXPECT_TRUE(ListCaptions().empty());
    EXPECT_EQ(ContentRoots(own).front(), own);
    // own lacks TV/01.jpg, so the share folder answers, its path built from the program folder
    // with "/.." left unresolved.
    EXPECT_EQ(FindTemplate("TV/01.jpg", own), program + "/../share/fotoviramo/Mixes/TV/01.jpg");
    EXPECT_EQ(FindTemplate("tv/02.JPG", own), own + "/Mixes/TV/02.jpg");
    // A missing file, an unknown category, or a name without a category each throw TemplateError.
    EXPECT_THROW(FindTemplate("TV/03.jpg", own), TemplateError);
    EXPECT_THROW(FindTemplate("Nowhere/01.jpg", own), TemplateError);
    EXPECT_THROW(FindTemplate("01.jpg", own), TemplateError);
}
