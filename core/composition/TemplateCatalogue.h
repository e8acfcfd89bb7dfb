#pragma once
// The collage templates on disk: the six categories, the templates of each
// (their cards, descriptions and in-masks), the category pictures, the
// decorations and the captions. Content folders are found under the content
// roots: an explicit root (the command line's --content) first, then the
// program's folder, then ../share/fotoviramo beside it.
#include <array>
#include <string>
#include <vector>

namespace viramo {

struct TemplateCategory {
    const char* name;    // the item of the category list
    const char* folder;  // relative to a content root
    const char* title;   // the caption over its templates
};

constexpr int kTemplateCategoryCount = 6;
// Index = the item's index in the category list.
const std::array<TemplateCategory, kTemplateCategoryCount>& TemplateCategories();
// The index of the category whose folder ends in name ("Classic", "TV", …),
// letter case ignored; -1 when none does.
int TemplateCategoryByFolderName(const std::string& name);
// The same, or by the category's Russian name or title ("Открытки",
// "Классические рамки"), in any case; -1 when none is called so.
int TemplateCategoryByName(const std::string& name);
// "Classic (Классические рамки), TV (Телевизоры и мониторы), ...": what a
// user may call a category.
std::string TemplateCategoryNames();

// The folders searched for content, in order (explicitRoot only when given).
std::vector<std::string> ContentRoots(const std::string& explicitRoot = {});
// The first existing folder `relative` under the content roots; empty when none.
std::string LocateContentFolder(const std::string& relative, const std::string& explicitRoot = {});

// The templates of a folder: its ".jpg" files (any letter case), full paths,
// in name order. A missing folder has none.
std::vector<std::string> ListTemplates(const std::string& folder);
// The folder of the user's own templates of a category
// (UserDataFolder()/Mixes/<category folder>), whether it exists or not; empty
// when the user has no folder of their own (no home).
std::string UserTemplateFolder(int category);
// The templates of category index: those under the content roots, then the
// user's own (UserTemplateFolder), each group in name order.
std::vector<std::string> ListCategoryTemplates(int category, const std::string& explicitRoot = {});

// The description beside a template: the template's path with its extension
// replaced by ".INI", found whatever the letter case of the file's name. When
// there is none, the path it would have (for the error message).
std::string DescriptionPathFor(const std::string& templatePath);
// The in-mask: the same file name in the folder "Inmask" beside the template,
// folder and file found whatever their letter case; the expected path when absent.
std::string InMaskPathFor(const std::string& templatePath);

// The catalogue's picture of a template: the same file name in the folder
// "Preview" beside it (the card with a sample photograph and its suggested
// caption, small), found whatever the letter case; empty when there is none,
// and then the template's own picture stands for it.
std::string PreviewPathFor(const std::string& templatePath);

// Pictures of a folder by the decorations' mask (*.bmp;*.jpg;*.jpeg;*.gif;*.png,
// any letter case), full paths in name order.
std::vector<std::string> ListPictureFiles(const std::string& folder);
// "MASTER": the category pictures, in name order.
std::vector<std::string> ListCategoryPictures(const std::string& explicitRoot = {});
// "Decor": the decorations, in name order.
std::vector<std::string> ListDecorations(const std::string& explicitRoot = {});
// "Captions": the captions, in name order.
std::vector<std::string> ListCaptions(const std::string& explicitRoot = {});

// "CATEGORY/NAME.jpg" (the category by its folder name, e.g. "Town/02.jpg")
// to the template's path under the content roots, else among the user's own. Throws TemplateError when
// the category is unknown or no root holds the template.
std::string FindTemplate(const std::string& categoryAndName, const std::string& explicitRoot = {});

}  // namespace viramo
