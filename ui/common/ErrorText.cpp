/*
 * Turns an exception caught from a command into one Russian sentence for the user. The sentence is
 * chosen by the exception's dynamic type and by whether the command was saving. Refused input and
 * template errors are answered the same way for any action. When saving, savingText puts each
 * known cause after "Не удалось записать файл «…»: ". Otherwise file, picture, format, filter and
 * memory errors each get their own wording, and anything else gets a generic internal-error
 * sentence. Small helpers format paths with the platform's separators, numbers with Russian digit
 * grouping, and a format by the file's suffix.
 */
#include "ui/common/ErrorText.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <new>

#include "core/composition/TemplateError.h"
#include "core/fx/Filters.h"
#include "core/util/Errors.h"

using namespace viramo;

namespace {

// An empty path becomes "?", so a sentence that names the file still reads as «?» rather than as
// empty quotes.
QString shown(const std::string& path) {
    return path.empty() ? QStringLiteral("?") : QDir::toNativeSeparators(QString::fromStdString(path));
}

// The folder that holds the file, made absolute, so a relative path is resolved against the
// current folder.
QString folderOf(const std::string& path) {
    return QDir::toNativeSeparators(QFileInfo(QString::fromStdString(path)).absolutePath());
}

// Counts use the Russian locale's digit grouping, so large numbers get group separators between
// their thousands.
QString number(std::int64_t n) { return QLocale(QLocale::Russian).toString(static_cast<qlonglong>(n)); }

// Width before height: 4000 and 3000 read as "4 000 × 3 000", with the locale's separator in the
// numbers.
QString size(std::int64_t width, std::int64_t height) {
    return QStringLiteral("%1 × %2").arg(number(width), number(height));
}

// The suffix in capitals stands for the format, so "photo.jpg" gives "JPG". A path with no suffix
// gives the words "этого формата" instead.
QString formatOf(const std::string& path) {
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toUpper();
    return suffix.isEmpty() ? QStringLiteral("этого формата") : suffix;
}

// Why a file could not be written, after "Не удалось записать файл «…»: ".
QString writeCause(const FileError& e) {
    // Both disk-full codes share one cause. The permission and missing-folder causes name the
    // folder from the path. Any errno not listed is shown as its raw number.
    switch (e.code()) {
        case ENOSPC:
        case EDQUOT: return QStringLiteral("недостаточно места на диске.");
        case EACCES:
        case EPERM: return QStringLiteral("нет прав на запись в папку «%1».").arg(folderOf(e.path()));
        case EROFS:
            return QStringLiteral("нет прав на запись: папка «%1» доступна только для чтения.").arg(folderOf(e.path()));
        case ENOENT:
        case ENOTDIR: return QStringLiteral("папка «%1» не существует.").arg(folderOf(e.path()));
        case EISDIR: return QStringLiteral("под этим именем уже есть папка.");
        case ENAMETOOLONG: return QStringLiteral("слишком длинное имя файла.");
        case ELOOP: return QStringLiteral("слишком много символических ссылок по пути к файлу.");
        case EINVAL: return QStringLiteral("под этим именем есть не обычный файл, а устройство или канал.");
        case EFBIG: return QStringLiteral("файл слишком велик для этого диска.");
        case EIO: return QStringLiteral("ошибка ввода-вывода на диске.");
        case ENOMEM: return QStringLiteral("недостаточно памяти.");
        default: return QStringLiteral("системная ошибка %1.").arg(e.code());
    }
}

// A file that could not be opened or read, the whole sentence.
QString readText(const FileError& e) {
    // The same errno values as for writing, worded for reading as a whole sentence. ENOENT and
    // ENOTDIR both read as "not found", and so does a symbolic-link loop, with its reason added.
    const QString file = shown(e.path());
    switch (e.code()) {
        case ENOENT:
        case ENOTDIR: return QStringLiteral("Файл «%1» не найден.").arg(file);
        case EACCES:
        case EPERM: return QStringLiteral("Нет прав на чтение файла «%1».").arg(file);
        case EISDIR: return QStringLiteral("«%1» — это папка, а не файл.").arg(file);
        case EINVAL: return QStringLiteral("«%1» — не обычный файл, а устройство или канал.").arg(file);
        case EFBIG: return QStringLiteral("Файл «%1» слишком велик, чтобы его прочитать.").arg(file);
        case ELOOP:
            return QStringLiteral("Файл «%1» не найден: слишком много символических ссылок по пути к нему.").arg(file);
        case EIO: return QStringLiteral("Не удалось прочитать файл «%1»: ошибка ввода-вывода на диске.").arg(file);
        case ENOMEM: return QStringLiteral("Недостаточно памяти, чтобы прочитать файл «%1».").arg(file);
        default: return QStringLiteral("Не удалось прочитать файл «%1»: системная ошибка %2.").arg(file).arg(e.code());
    }
}

// ", допускается не более N точек" when the limit is known.
QString limitOf(const PictureError& e) {
    // A limit of zero or less counts as unknown and adds nothing. A limit of 100000000 adds ",
    // допускается не более 100 000 000 точек".
    return e.limit() > 0 ? QStringLiteral(", допускается не более %1 точек").arg(number(e.limit())) : QString();
}

// The casts are tried in order: file, picture, format, then memory. The first three go through the
// lambda, which puts the path in front of the cause. The memory and internal-error sentences name
// no file.
QString savingText(const std::exception& error) {
    auto failed = [](const std::string& path, const QString& why) {
        return QStringLiteral("Не удалось записать файл «%1»: %2").arg(shown(path), why);
    };
    if (auto e = dynamic_cast<const FileError*>(&error)) return failed(e->path(), writeCause(*e));
    if (auto e = dynamic_cast<const PictureError*>(&error)) {
        switch (e->problem()) {
            // A too-large picture gives its size and the limit when one is known. For example,
            // 50000 × 40000 with a known limit reads "изображение 50 000 × 40 000 точек слишком
            // велико, допускается не более …".
            case PictureProblem::TooLarge:
                return failed(e->path(), QStringLiteral("изображение %1 точек слишком велико%2.")
                                             .arg(size(e->width(), e->height()), limitOf(*e)));
            case PictureProblem::NoMemory: return failed(e->path(), QStringLiteral("недостаточно памяти."));
            default:
                return failed(
                    e->path(),
                    QStringLiteral("изображение не удалось сохранить в формате %1.").arg(formatOf(e->path())));
        }
    }
    if (auto e = dynamic_cast<const FormatError*>(&error))
        return failed(e->path(), QStringLiteral("запись в формате %1 не поддерживается.").arg(formatOf(e->path())));
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return QStringLiteral(
            "Недостаточно памяти, чтобы записать файл. Закройте другие программы и попробуйте снова.");
    return QStringLiteral("Не удалось записать файл из-за внутренней ошибки программы.");
}

// A picture error while opening or running a command. The suffix "zrt", in any letter case, marks
// a project, and that only changes the sentence for damaged data.
QString pictureText(const PictureError& e) {
    const QString file = shown(e.path());
    const bool project =
        QFileInfo(QString::fromStdString(e.path())).suffix().compare(QLatin1String("zrt"), Qt::CaseInsensitive) == 0;
    switch (e.problem()) {
        case PictureProblem::NotAPicture: return QStringLiteral("Файл «%1» не является изображением.").arg(file);
        case PictureProblem::Unsupported:
            return QStringLiteral("Файл «%1» записан в разновидности формата %2, которую программа не читает.")
                .arg(file, formatOf(e.path()));
        case PictureProblem::TooLarge:
            // An empty path means the picture came from a command, not from a file, so no file is
            // named.
            if (e.path().empty())
                return QStringLiteral("Изображение %1 точек слишком велико%2.")
                    .arg(size(e.width(), e.height()), limitOf(e));
            return QStringLiteral("Изображение «%1» слишком велико: %2 точек%3.")
                .arg(file, size(e.width(), e.height()), limitOf(e));
        case PictureProblem::NoMemory:
            return e.path().empty() ? QStringLiteral("Недостаточно памяти для выполнения команды.")
                                    : QStringLiteral("Недостаточно памяти, чтобы открыть файл «%1».").arg(file);
        // Both of these problems, and any value the switch does not list, fall through to the
        // damaged-data sentences below.
        case PictureProblem::CannotEncode:
        case PictureProblem::Damaged: break;
    }
    // Without a path the failure is a command's, so no file is named; with one, projects and
    // pictures get different wording.
    if (e.path().empty()) return QStringLiteral("Команда не выполнена: данные изображения повреждены.");
    return project ? QStringLiteral("Файл проекта «%1» повреждён и не может быть открыт.").arg(file)
                   : QStringLiteral("Файл «%1» повреждён: данные изображения в нём не читаются.").arg(file);
}

}  // namespace

// Problems about a template description name its file, and those about one value also name the
// key. Problems about naming a user's own template put the key in the name's place.
static QString templateText(const TemplateError& e) {
    const QString file = shown(e.path());
    const QString key = QString::fromStdString(e.key());
    switch (e.problem()) {
        case TemplateProblem::NoDescription:
            return QStringLiteral("У шаблона нет описания окна для фотографии: файл «%1» не найден или не читается.")
                .arg(file);
        case TemplateProblem::MissingKey:
            return QStringLiteral("В описании шаблона «%1» нет значения «%2».").arg(file, key);
        case TemplateProblem::NotANumber:
            return QStringLiteral("В описании шаблона «%1» значение «%2» не является целым числом.").arg(file, key);
        case TemplateProblem::BadValue:
            return QStringLiteral("В описании шаблона «%1» значение «%2» надписи записано неверно.").arg(file, key);
        case TemplateProblem::NoWindow:
            return QStringLiteral("В описании шаблона «%1» у окна для фотографии нулевой размер.").arg(file);
        case TemplateProblem::BadCorners:
            return QStringLiteral(
                       "В описании шаблона «%1» углы перспективы заданы неверно: у окна край нулевой высоты.")
                .arg(file);
        case TemplateProblem::OutOfRange:
            return QStringLiteral("В описании шаблона «%1» значение «%2» лежит далеко за пределами открытки.")
                .arg(file, key);
        case TemplateProblem::FlatCorners:
            return QStringLiteral(
                       "В описании шаблона «%1» углы перспективы у «%2» лежат на одной прямой: "
                       "фотографию нельзя повернуть в такое окно.")
                .arg(file, key);
        case TemplateProblem::NoPhotograph:
            return QStringLiteral("Сначала откройте фотографию: шаблону «%1» нечего показать в окне.").arg(file);
        case TemplateProblem::NotFound: return QStringLiteral("Шаблон «%1» не найден.").arg(file);
        case TemplateProblem::NoTransparentWindow:
            return QStringLiteral(
                       "В картинке «%1» нет прозрачного окна для фотографии. Шаблон делается из картинки "
                       "с прозрачной областью (PNG, WebP или TIFF с прозрачностью) или из картинки и маски.")
                .arg(file);
        case TemplateProblem::WindowTooSmall:
            return QStringLiteral(
                       "Прозрачное окно в картинке «%1» слишком мало для фотографии: нужно не меньше "
                       "5 % площади и 64 точек по каждой стороне.")
                .arg(file);
        case TemplateProblem::NameTaken:
            // Here the key holds the template name that was asked for, not a field of a
            // description.
            return QStringLiteral("В этой категории уже есть шаблон «%1». Выберите другое имя.").arg(key);
        case TemplateProblem::BadName: return QStringLiteral("«%1» не годится в имя шаблона.").arg(key);
        case TemplateProblem::NotOwnTemplate:
            return QStringLiteral("Шаблон «%1» входит в программу: удалить можно только свой шаблон.").arg(file);
        case TemplateProblem::NoHomeFolder:
            return QStringLiteral(
                "Свой шаблон негде сохранить: не найдена домашняя папка пользователя (переменная HOME не задана, "
                "и в списке пользователей системы её нет).");
    }
    // Reached only when the problem matches no case of the switch.
    return QStringLiteral("Шаблон «%1» не удалось применить.").arg(file);
}

// The order of the checks matters. Refused input shows its own message unchanged. Template errors
// come before the saving branch, so they keep their wording while saving. The saving branch comes
// before the file checks, because there a FileError means the write failed rather than the read.
QString ErrorText(const std::exception& error, ErrorAction action) {
    if (auto e = dynamic_cast<const InputRefused*>(&error)) return QString::fromUtf8(e->what());
    if (auto e = dynamic_cast<const TemplateError*>(&error)) return templateText(*e);
    if (action == ErrorAction::Saving) return savingText(error);
    if (auto e = dynamic_cast<const FileError*>(&error)) return readText(*e);
    if (auto e = dynamic_cast<const PictureError*>(&error)) return pictureText(*e);
    // The list of readable formats is added to both sentences. An empty path gives the sentence
    // without a file name.
    if (auto e = dynamic_cast<const FormatError*>(&error)) {
        const QString known =
            QStringLiteral(" Программа открывает изображения BMP, JPEG, GIF, PNG, TIFF, ICO и проекты ZRT.");
        if (e->path().empty()) return QStringLiteral("Формат изображения не поддерживается.") + known;
        return QStringLiteral("Формат файла «%1» не поддерживается.").arg(shown(e->path())) + known;
    }
    // PictureTooSmall gets its own sentence. Every other filter problem gets the sentence about
    // the sharpening strength range.
    if (auto e = dynamic_cast<const FilterError*>(&error)) {
        if (e->problem() == FilterProblem::PictureTooSmall)
            return QStringLiteral("Резкость не изменена: изображение должно быть не меньше 3×3 точек.");
        return QStringLiteral("Резкость не изменена: сила резкости должна быть больше 1 и меньше 6.");
    }
    // An out-of-memory error outside saving suggests closing programs or making the picture
    // smaller.
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return QStringLiteral(
            "Недостаточно памяти для выполнения команды. Закройте другие программы или уменьшите "
            "изображение.");
    return QStringLiteral("Команда не выполнена из-за внутренней ошибки программы.");
}
