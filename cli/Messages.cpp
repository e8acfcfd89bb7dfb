/*
 * Translates the tool's English messages into Russian when the locale asks for it. RussianMessage
 * tries each catalogue entry in turn, turning its English wording into a regular expression whose
 * placeholders capture the matching text, and the first entry that matches the whole message wins.
 * It then fills the Russian wording's placeholders with those captures, in order. ErrorLine falls
 * back from this catalogue to the core's own Russian error text, and then to the original English.
 */
#include "cli/Messages.h"

#include <cstdlib>
#include <regex>
#include <string_view>
#include <vector>

#include "core/util/Errors.h"

namespace {

// One catalogue row. The two wordings must have the same number of "{}" placeholders, because
// captures are handed out strictly left to right.
struct Entry {
    // Only the exact two characters "{}" act as a placeholder; "{name}" and other braces are
    // matched literally.
    const char* english;  // "{}" where a name, an option or a number stands
    const char* russian;  // the same placeholders in the same order
};

// clang-format off
const Entry kCatalogue[] = {
    {"{}: the file exists; add --overwrite to replace it (nothing was written)",
     "«{}»: файл уже есть; чтобы заменить его, добавьте --overwrite (ничего не записано)"},
    {"{}: the output would replace the input {}; nothing was written",
     "«{}»: результат заменил бы исходный файл «{}»; ничего не записано"},
    {"{}: no photographs in the folder", "«{}»: в папке нет фотографий"},
    {"{}: no pictures or projects in the folder", "«{}»: в папке нет изображений и проектов"},
    {"{}: no page could be printed; nothing was written", "«{}»: не удалось напечатать ни одной страницы; ничего не записано"},
    {"{}: line {} is not FILE,TEXT", "«{}»: строка {} не имеет вида ФАЙЛ,ТЕКСТ"},
    {"{} of {} cards failed", "не удалось сделать {} открыток из {}"},
    {"{} has {} window for {} photographs", "в шаблоне «{}» окон: {}, а фотографий: {}"},
    {"{} has {} windows for {} photographs", "в шаблоне «{}» окон: {}, а фотографий: {}"},
    {"--per-card must lie between 1 and {}", "--per-card: от 1 до {}"},
    {"windows", "окон"},
    {"mirrored by its EXIF orientation", "отражена по EXIF"},
    {"turned 180° by its EXIF orientation", "повёрнута на 180° по EXIF"},
    {"turned upside down by its EXIF orientation", "отражена сверху вниз по EXIF"},
    {"turned and mirrored by its EXIF orientation", "повёрнута и отражена по EXIF"},
    {"turned 90° clockwise by its EXIF orientation", "повёрнута на 90° по часовой стрелке по EXIF"},
    {"turned 90° anticlockwise by its EXIF orientation", "повёрнута на 90° против часовой стрелки по EXIF"},
    {"turned {}° clockwise by --turn", "повёрнута на {}° по часовой стрелке (--turn)"},
    {"--no-caption goes without --caption and --caption-place", "--no-caption не сочетается с --caption и --caption-place"},
    {"--per-card N goes with --each FOLDER", "--per-card N задаётся вместе с --each ПАПКА"},
    {"{} of {} files could not be printed", "не удалось напечатать {} файлов из {}"},
    {"unknown command {} (fotoviramo-cli --help lists them)",
     "неизвестная команда {} (список команд: fotoviramo-cli --help)"},
    {"unknown option {}", "неизвестный параметр {}"},
    {"{} needs a value", "после {} нужно значение"},
    {"{} needs a whole number", "{}: нужно целое число"},
    {"{} needs a colour written #RRGGBB", "{}: цвет записывается как #RRGGBB"},
    {"{} has no option {}", "у {} нет параметра {}"},
    {"unknown effect {}", "неизвестный эффект {}"},
    {"unknown filter {}", "неизвестный фильтр {}"},
    {"--quality must lie between 1 and 100", "--quality: от 1 до 100"},
    {"--gif-bits must be 1, 4, 8 or 24", "--gif-bits: 1, 4, 8 или 24"},
    {"--size must lie between 1 and 1000 points", "--size: от 1 до 1000 пунктов"},
    {"--align must be left, centre or right", "--align: left, centre или right"},
    {"--effect must be 0, 1, 2 or 3", "--effect: 0, 1, 2 или 3"},
    {"--caption-place must be top, bottom or X,Y (pixels, or per cent with %)",
     "--caption-place: top, bottom или X,Y (в точках или в процентах со знаком %)"},
    {"--font, --size, --colour, --align and --caption-place go with --caption TEXT",
     "--font, --size, --colour, --align и --caption-place задаются вместе с --caption ТЕКСТ"},
    {"--names FILE goes with a --caption that says {name}", "--names ФАЙЛ задаётся с --caption, в котором есть {name}"},
    {"--each FOLDER goes with --out FOLDER and no other files",
     "--each ПАПКА задаётся вместе с --out ПАПКА и без других файлов"},
    {"--each FOLDER goes with no other files", "--each ПАПКА задаётся без других файлов"},
    {"card needs --template CATEGORY/NAME.jpg", "для card нужен --template КАТЕГОРИЯ/ИМЯ.jpg"},
    {"a turn is 90, 180 or 270 degrees clockwise", "поворот — на 90, 180 или 270 градусов по часовой стрелке"},
    {"--mode must be original, fit or fill", "--mode: original, fit или fill"},
    {"--paper must be A4, A5, 10x15 or Letter", "--paper: A4, A5, 10x15 или Letter"},
    {"print needs --pdf OUT.pdf", "для print нужен --pdf ФАЙЛ.pdf"},
    {"perspective needs --preset 0..7", "для perspective нужен --preset 0..7"},
    {"--preset must lie between 0 and 7", "--preset: от 0 до 7"},
    {"--width must lie between 1 and 10000", "--width: от 1 до 10000"},
    {"--ornament must lie between 1 and 38", "--ornament: от 1 до 38"},
    {"--contour must lie between 0 and the band width less one ({})", "--contour: от 0 до ширины полосы без единицы ({})"},
    {"{} must lie between 1 and 4096", "{}: от 1 до 4096"},
    {"no ornament {}", "нет орнамента {}"},
    {"--formats takes read, written, mime, extensions or man-written",
     "--formats принимает read, written, mime, extensions или man-written"},
    {"render takes a project (.zrt); use convert for pictures",
     "render принимает проект (.zrt); для изображений есть convert"},
    {"render writes a picture; use convert to copy a project",
     "render записывает изображение; проект копирует convert"},
    {"template add needs --category: {}", "для template add нужен --category: {}"},
    {"no template category {}; the categories are {}", "нет категории шаблонов {}; категории: {}"},
    {"{}: no such template category; the categories are {}", "«{}»: нет такой категории шаблонов; категории: {}"},
    {"{}: no such template in the content folders", "«{}»: такого шаблона нет"},
    {"{}: a template is named CATEGORY/NAME.jpg", "«{}»: шаблон называется КАТЕГОРИЯ/ИМЯ.jpg"},
    {"{}: is a device or a pipe, not a plain file", "«{}» — не обычный файл, а устройство или канал"},
    {"this build of fotoviramo-cli draws no captions (built without Qt)",
     "эта сборка fotoviramo-cli не рисует надписи (собрана без Qt)"},
};
// clang-format on

// The English wording as a pattern: everything literal but the placeholders.
std::regex patternOf(std::string_view english) {
    // Builds the pattern character by character. For example, "{} needs a value" becomes "(.*)
    // needs a value", so "--font needs a value" captures "--font".
    std::string pattern;
    for (size_t i = 0; i < english.size(); ++i) {
        // A placeholder becomes a greedy group. Since regex_match must cover the whole message, a
        // message with several groups still divides along the literal text between them.
        if (english.substr(i, 2) == "{}") {
            pattern += "(.*)";
            // Skips the closing brace of the placeholder just consumed.
            ++i;
        } else if (std::string_view("\\^$.|?*+()[]{}").find(english[i]) != std::string_view::npos) {
            // Regex metacharacters in the wording are escaped so that dots, parentheses, plus
            // signs and literal braces match only themselves.
            pattern += '\\';
            pattern += english[i];
        } else {
            pattern += english[i];
        }
    }
    return std::regex(pattern);
}

}  // namespace

// Reports whether messages should be Russian, judged from the first of LC_ALL, LC_MESSAGES and
// LANG that is set and non-empty. For example, LC_ALL=C with LANG=ru_RU.UTF-8 gives false, because
// LC_ALL decides.
bool RussianLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // Only the first two letters count, so "ru", "ru_RU" and "ru_UA.UTF-8" all give true; an
        // empty value is treated as unset.
        if (value && *value) return std::string_view(value).substr(0, 2) == "ru";
    }
    return false;
}

// Returns an empty string when no entry matches, which ErrorLine reads as "not translated".
// Earlier entries take precedence over later ones that could also match.
std::string RussianMessage(const std::string& english) {
    for (const Entry& entry : kCatalogue) {
        std::smatch match;
        // The pattern is compiled again for every entry on every call.
        if (!std::regex_match(english, match, patternOf(entry.english))) continue;
        std::string out;
        // Group 0 is the whole match, so the captured placeholders start at index 1.
        size_t next = 1;
        for (std::string_view r = entry.russian; !r.empty();) {
            if (r.substr(0, 2) == "{}") {
                out += next < match.size() ? match[next++].str() : std::string();
                r.remove_prefix(2);
            } else {
                out += r.front();
                r.remove_prefix(1);
            }
        }
        return out;
    }
    return {};
}

#ifndef VIRAMO_CLI_CAPTIONS
// In builds without VIRAMO_CLI_CAPTIONS, core errors get no Russian wording, so ErrorLine shows
// their English text.
std::string CoreErrorInRussian(const std::exception&) { return {}; }
#endif

// Chooses the line to print for an error. English is used unless russian is set; otherwise the
// tool's catalogue is tried first, then the core's translation, and the English text is kept when
// both come back empty.
std::string ErrorLine(const std::exception& error, bool russian) {
    const std::string english = error.what();
    if (!russian) return english;
    if (std::string own = RussianMessage(english); !own.empty()) return own;
    if (std::string core = CoreErrorInRussian(error); !core.empty()) return core;
    return english;
}
