/*
 * Finds collage templates and other content pictures on disk and maps between category names,
 * folders and file paths. Every search walks ContentRoots in order (explicit root, program folder,
 * the share folder beside it), and templates from the user's data folder are added after the
 * shipped ones. File names are matched ignoring letter case through entryNoCase, which prefers an
 * exact name and otherwise picks the first match in sorted order. Listings are sorted with
 * nameOrder, so the results do not depend on the order the directory returns. Nothing is cached:
 * each call reads the file system again.
 */
#include "core/composition/TemplateCatalogue.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/composition/IniFile.h"
#include "core/composition/TemplateError.h"
#include "core/document/Locations.h"
#include "core/util/FileIO.h"

namespace viramo {

namespace fs = std::filesystem;

namespace {

bool isFolder(const std::string& path) {
    std::error_code ec;
    // The error_code overload does not throw; an unreadable or missing path just counts as no
    // folder.
    return fs::is_directory(path, ec);
}

bool isFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// File names as a person sorts them: letter case aside, then byte by byte so
// the order is total.
bool nameOrder(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char x = lowerAscii(a[i]), y = lowerAscii(b[i]);
        // "a.jpg" sorts before "B.jpg" because the letters are compared lowered.
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // Only names equal apart from case reach here; the byte order makes them distinct, "AB" before
    // "ab" since 'A' is below 'a'.
    return a < b;
}

std::string folderOf(const std::string& path) {
    const size_t p = path.find_last_of('/');
    if (p == std::string::npos) return ".";
    // "/x.jpg" gives "/" and "x.jpg" gives ".", so the result can always have "/name" appended.
    return p == 0 ? "/" : path.substr(0, p);
}

std::string nameOf(const std::string& path) {
    const size_t p = path.find_last_of('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

// The entry of folder called name: that very name when it exists, else one
// that differs only in letter case (content copied from systems that ignore
// it). Empty when there is neither.
std::string entryNoCase(const std::string& folder, const std::string& name, bool wantFolder) {
    const std::string exact = folder + "/" + name;
    // The exact name is tried first, so when both "a.ini" and "A.INI" exist the one asked for
    // wins.
    if (wantFolder ? isFolder(exact) : isFile(exact)) return exact;
    std::error_code ec;
    std::vector<std::string> matches;
    // A failure to open or step the folder ends the scan quietly, with whatever matches were found
    // so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!SameNameNoCase(entry, name)) continue;
        const std::string full = folder + "/" + entry;
        if (wantFolder ? isFolder(full) : isFile(full)) matches.push_back(full);
    }
    if (matches.empty()) return {};
    // Sorting makes the choice among several case variants the same on every run.
    std::sort(matches.begin(), matches.end());  // the same choice on every run
    return matches.front();
}

bool hasExtension(const std::string& name, std::initializer_list<const char*> extensions) {
    const std::string ext = LowerExtension(name);
    return std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return ext == e; });
}

std::vector<std::string> filesOf(const std::string& folder, std::initializer_list<const char*> extensions) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The extension is checked first, so only candidate files are looked up on disk.
        if (hasExtension(name, extensions) && isFile(it->path())) names.push_back(name);
    }
    // Names are sorted before the folder is prefixed, so the prefix takes no part in the order.
    std::sort(names.begin(), names.end(), nameOrder);
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& n : names) paths.push_back(folder + "/" + n);
    return paths;
}

std::vector<std::string> picturesUnder(const std::string& relative, const std::string& explicitRoot) {
    const std::string folder = LocateContentFolder(relative, explicitRoot);
    // With no root holding the folder, the list is empty rather than an error.
    return folder.empty() ? std::vector<std::string>{} : ListPictureFiles(folder);
}

}  // namespace

const std::array<TemplateCategory, kTemplateCategoryCount>& TemplateCategories() {
    static const std::array<TemplateCategory, kTemplateCategoryCount> table{{
        {"Классические рамки", "Mixes/Classic", "Классические рамки"},
        {"Телевизоры и мониторы", "Mixes/TV", "Телевизоры"},
        {"Город", "Mixes/Town", "Город"},
        {"Открытки", "Mixes/Cards", "Открытки"},
        {"Разное", "Mixes/Misc", "Разное"},
        {"Современный стиль", "Mixes/Custom", "Современный стиль"},
    }};
    return table;
}

int TemplateCategoryByFolderName(const std::string& name) {
    for (int i = 0; i < kTemplateCategoryCount; ++i)
        if (SameNameNoCase(nameOf(TemplateCategories()[static_cast<size_t>(i)].folder), name)) return i;
    return -1;
}

namespace {
// Lower case for Latin and Cyrillic letters in UTF-8 (А–Я, Ё and the other
// letters of U+0400–U+040F); everything else as it is.
std::string foldedCase(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c + 32);
        } else if ((c == 0xD0) && i + 1 < text.size()) {
            // The low six bits of the second byte give the code point within U+0400–U+043F.
            unsigned code = 0x400 + (static_cast<unsigned char>(text[i + 1]) & 0x3F);
            // Capitals U+0410–U+042F move up by 0x20 and U+0400–U+040F by 0x50. "Р" (D0 A0) is
            // U+0420, becomes U+0440 and is written D1 80; "Ё" (D0 81) becomes U+0451, D1 91.
            if (code >= 0x410 && code <= 0x42F) code += 0x20;
            else if (code < 0x410) code += 0x50;
            // The result is re-encoded as two UTF-8 bytes, since lower-casing can change the lead
            // byte from D0 to D1.
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
}  // namespace

int TemplateCategoryByName(const std::string& name) {
    const int byFolder = TemplateCategoryByFolderName(name);
    if (byFolder >= 0) return byFolder;
    // Both the wanted name and each candidate are folded, so "ОТКРЫТКИ" matches its category.
    const std::string wanted = foldedCase(name);
    for (int i = 0; i < kTemplateCategoryCount; ++i) {
        const TemplateCategory& c = TemplateCategories()[static_cast<size_t>(i)];
        if (foldedCase(c.name) == wanted || foldedCase(c.title) == wanted) return i;
    }
    return -1;
}

std::string TemplateCategoryNames() {
    std::string list;
    for (int i = 0; i < kTemplateCategoryCount; ++i) {
        const TemplateCategory& c = TemplateCategories()[static_cast<size_t>(i)];
        // Each item is the folder's last component followed by the list name in parentheses, e.g.
        // "Classic (...)".
        list += (i ? ", " : "") + nameOf(c.folder) + " (" + c.name + ")";
    }
    return list;
}

std::vector<std::string> ContentRoots(const std::string& explicitRoot) {
    std::vector<std::string> roots;
    if (!explicitRoot.empty()) roots.push_back(explicitRoot);
    const std::string program = ProgramFolder();
    roots.push_back(program);
    // The share folder is used as given, with "..", without normalising it.
    roots.push_back(program + "/../share/fotoviramo");
    return roots;
}

std::string LocateContentFolder(const std::string& relative, const std::string& explicitRoot) {
    for (const std::string& root : ContentRoots(explicitRoot)) {
        const std::string folder = root + "/" + relative;
        // The first root that holds the folder wins, even when a later root holds more content.
        if (isFolder(folder)) return folder;
    }
    return {};
}

std::vector<std::string> ListTemplates(const std::string& folder) { return filesOf(folder, {".jpg"}); }

std::string UserTemplateFolder(int category) {
    const std::string data = UserDataFolder();
    // An index outside the table or a missing user data folder yields an empty path, which
    // isFolder then rejects.
    if (category < 0 || category >= kTemplateCategoryCount || data.empty()) return {};
    return data + "/" + TemplateCategories()[static_cast<size_t>(category)].folder;
}

std::vector<std::string> ListCategoryTemplates(int category, const std::string& explicitRoot) {
    if (category < 0 || category >= kTemplateCategoryCount) return {};
    const std::string folder =
        LocateContentFolder(TemplateCategories()[static_cast<size_t>(category)].folder, explicitRoot);
    std::vector<std::string> all = folder.empty() ? std::vector<std::string>{} : ListTemplates(folder);
    // The user's folder may be the shipped one (a program installed under
    // ~/.local): then its templates are listed once.
    const std::string own = UserTemplateFolder(category);
    std::error_code ec;
    // The equivalent overload with an error_code reports false on failure, so a folder it cannot
    // compare is listed as a separate folder.
    if (isFolder(own) && !(!folder.empty() && fs::equivalent(folder, own, ec))) {
        const std::vector<std::string> mine = ListTemplates(own);
        all.insert(all.end(), mine.begin(), mine.end());
    }
    return all;
}

std::string DescriptionPathFor(const std::string& templatePath) {
    const std::string folder = folderOf(templatePath);
    std::string name = nameOf(templatePath);
    const size_t dot = name.find_last_of('.');
    // dot > 0 keeps a name that starts with a dot whole: ".jpg" becomes ".jpg.INI".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    name += ".INI";
    const std::string found = entryNoCase(folder, name, false);
    // "Town/02.jpg" gives "Town/02.ini" when that exists in any case, else the expected
    // "Town/02.INI".
    return found.empty() ? folder + "/" + name : found;
}

std::string InMaskPathFor(const std::string& templatePath) {
    const std::string folder = folderOf(templatePath), name = nameOf(templatePath);
    const std::string masks = entryNoCase(folder, "Inmask", true);
    // Without an Inmask folder in any case, the path is built with the spelling "Inmask", for the
    // error message.
    if (masks.empty()) return folder + "/Inmask/" + name;
    const std::string found = entryNoCase(masks, name, false);
    return found.empty() ? masks + "/" + name : found;
}

std::string PreviewPathFor(const std::string& templatePath) {
    const std::string folder = folderOf(templatePath), name = nameOf(templatePath);
    const std::string previews = entryNoCase(folder, "Preview", true);
    // Empty when either the Preview folder or the file in it is missing.
    return previews.empty() ? std::string() : entryNoCase(previews, name, false);
}

std::vector<std::string> ListPictureFiles(const std::string& folder) {
    return filesOf(folder, {".bmp", ".jpg", ".jpeg", ".gif", ".png"});
}

std::vector<std::string> ListCategoryPictures(const std::string& explicitRoot) {
    return picturesUnder("MASTER", explicitRoot);
}
std::vector<std::string> ListDecorations(const std::string& explicitRoot) { return picturesUnder("Decor", explicitRoot); }
std::vector<std::string> ListCaptions(const std::string& explicitRoot) { return picturesUnder("Captions", explicitRoot); }

std::string FindTemplate(const std::string& categoryAndName, const std::string& explicitRoot) {
    const size_t slash = categoryAndName.find('/');
    // Exactly one slash, with text on both sides: "Town/02.jpg" passes, while "/02.jpg", "Town/"
    // and "a/b/c.jpg" are refused.
    if (slash == std::string::npos || slash == 0 || slash + 1 == categoryAndName.size() ||
        categoryAndName.find('/', slash + 1) != std::string::npos)
        throw TemplateError(categoryAndName, "a template is named CATEGORY/NAME.jpg", TemplateProblem::NotFound);
    // TemplateCategoryByName also accepts the category's Russian name or title, in any case.
    const int category = TemplateCategoryByName(categoryAndName.substr(0, slash));
    if (category < 0)
        throw TemplateError(categoryAndName, "no such template category; the categories are " + TemplateCategoryNames(),
                            TemplateProblem::NotFound);
    const std::string name = categoryAndName.substr(slash + 1);
    const std::string relative = TemplateCategories()[static_cast<size_t>(category)].folder;
    // Unlike LocateContentFolder, every root holding the category folder is tried, so a template
    // missing from an earlier root can still be found in a later one.
    for (const std::string& root : ContentRoots(explicitRoot)) {
        const std::string folder = root + "/" + relative;
        if (!isFolder(folder)) continue;
        const std::string found = entryNoCase(folder, name, false);
        if (!found.empty()) return found;
    }
    // The user's folder is searched last, so a shipped template shadows a user template of the
    // same name.
    if (const std::string own = UserTemplateFolder(category); isFolder(own)) {
        const std::string found = entryNoCase(own, name, false);
        if (!found.empty()) return found;
    }
    throw TemplateError(categoryAndName, "no such template in the content folders", TemplateProblem::NotFound);
}

}  // namespace viramo
