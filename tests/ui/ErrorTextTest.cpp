// Each cause of a failed open, save or command becomes one Russian message that
// names it; no English text of the core reaches the user.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <cerrno>
#include <new>

#include "core/codecs/Limits.h"
#include "core/codecs/Picture.h"
#include "core/document/Files.h"
#include "core/composition/TemplateError.h"
#include "core/fx/Filters.h"
#include "core/util/Errors.h"
#include "core/util/FileIO.h"
#include "ui/common/ErrorText.h"
#include "ui/common/OpenFilters.h"

#include "../core/Metafiles.h"

using namespace viramo;

// Registers ErrorAction with Qt's meta-type system so it can be a column of the data table.
Q_DECLARE_METATYPE(ErrorAction)

namespace {

// The message for whatever f throws.
QString messageOf(const std::function<void()>& f, ErrorAction action) {
    // Only exceptions derived from std::exception become text. When f throws nothing the result is
    // empty, which fails the exact comparisons the callers make.
    try {
        f();
    } catch (const std::exception& e) {
        return ErrorText(e, action);
    }
    return {};
}

bool hasLatinWords(const QString& s) {
    // File and format names may be Latin; the words of the core's English causes may not.
    static const QRegularExpression english(QStringLiteral("\\b(cannot|error|picture|file|the|not)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return english.match(s).hasMatch();
}

}  // namespace

// Checks ErrorText row by row against the exact Russian message for each error type and action. It
// then runs real failing file, filter and codec calls through it, and ends with every file type
// the open dialogs list.
class ErrorTextTest : public QObject {
    Q_OBJECT

private slots:
    void eachCauseHasItsMessage_data() {
        // Held through a shared_ptr to the base class, so each row keeps its own derived exception
        // type through the data table.
        QTest::addColumn<std::shared_ptr<std::exception>>("error");
        QTest::addColumn<ErrorAction>("action");
        QTest::addColumn<QString>("message");
        // Each row gives the exception, the action that failed and the full message expected.
        auto row = [](const char* name, std::shared_ptr<std::exception> e, ErrorAction a, const char* text) {
            QTest::newRow(name) << e << a << QString::fromUtf8(text);
        };
        using std::make_shared;
        const ErrorAction save = ErrorAction::Saving, open = ErrorAction::Opening, command = ErrorAction::Command;
        // The same error class gives different messages by errno and action. ENOSPC on a save
        // names the disk, EACCES on a save names the folder, and EACCES on an open names the file.
        row("disk full", make_shared<FileError>("/home/anna/card.jpg", "cannot write: No space left on device", ENOSPC),
            save, "Не удалось записать файл «/home/anna/card.jpg»: недостаточно места на диске.");
        row("no permission", make_shared<FileError>("/srv/cards/card.jpg", "cannot create: Permission denied", EACCES),
            save, "Не удалось записать файл «/srv/cards/card.jpg»: нет прав на запись в папку «/srv/cards».");
        row("read-only disk", make_shared<FileError>("/media/cd/card.jpg", "cannot create: Read-only file system", EROFS),
            save,
            "Не удалось записать файл «/media/cd/card.jpg»: нет прав на запись: папка «/media/cd» доступна только "
            "для чтения.");
        // ENOENT on a save blames the file's folder, while ENOENT on an open says the file is not
        // found.
        row("missing folder", make_shared<FileError>("/home/anna/gone/card.jpg", "cannot create: No such file", ENOENT),
            save, "Не удалось записать файл «/home/anna/gone/card.jpg»: папка «/home/anna/gone» не существует.");
        row("missing file", make_shared<FileError>("/home/anna/card.jpg", "cannot open: No such file", ENOENT), open,
            "Файл «/home/anna/card.jpg» не найден.");
        row("unreadable file", make_shared<FileError>("/home/anna/card.jpg", "cannot open: Permission denied", EACCES),
            open, "Нет прав на чтение файла «/home/anna/card.jpg».");
        // The path's kind also changes the message: a broken .zrt is reported as a damaged
        // project, any other file as unreadable image data.
        row("damaged file", make_shared<PictureError>("/home/anna/card.jpg", "JPEG: Premature end of JPEG file"), open,
            "Файл «/home/anna/card.jpg» повреждён: данные изображения в нём не читаются.");
        row("damaged project", make_shared<PictureError>("/home/anna/work.zrt", "project file: the size list is empty"),
            open, "Файл проекта «/home/anna/work.zrt» повреждён и не может быть открыт.");
        row("not a picture",
            make_shared<PictureError>("/home/anna/notes.png", "PNG: Not a PNG file", PictureProblem::NotAPicture), open,
            "Файл «/home/anna/notes.png» не является изображением.");
        // The sizes and the limit are printed with no-break spaces between groups of three digits,
        // and × between width and height.
        row("too large",
            make_shared<PictureError>("/home/anna/pano.tif", "TIFF picture of 40000x20000 pixels is larger than the limit",
                                      40000, 20000, 268435456),
            open, "Изображение «/home/anna/pano.tif» слишком велико: 40\u00A0000 × 20\u00A0000 точек, допускается не более "
                  "268\u00A0435\u00A0456 точек.");
        // With an empty path and the Command action, the message names no file.
        row("too large for a command",
            make_shared<PictureError>("", "picture of 30000x30000 pixels is too large", 30000, 30000, 268435456),
            command, "Изображение 30\u00A0000 × 30\u00A0000 точек слишком велико, допускается не более 268\u00A0435\u00A0456 точек.");
        row("unsupported kind of a format",
            make_shared<PictureError>("/home/anna/scan.tif", "TIFF: unsupported colour model", PictureProblem::Unsupported),
            open, "Файл «/home/anna/scan.tif» записан в разновидности формата TIF, которую программа не читает.");
        row("unsupported", make_shared<FormatError>("/home/anna/logo.pcx", "the picture format is not supported"), open,
            "Формат файла «/home/anna/logo.pcx» не поддерживается. Программа открывает изображения BMP, JPEG, GIF, "
            "PNG, TIFF, ICO и проекты ZRT.");
        // A bare std::bad_alloc during a command is reported as lack of memory, with advice. A
        // NoMemory picture error during a save becomes a failed write instead.
        row("out of memory", make_shared<std::bad_alloc>(), command,
            "Недостаточно памяти для выполнения команды. Закройте другие программы или уменьшите изображение.");
        row("out of memory opening",
            make_shared<PictureError>("/home/anna/big.bmp", "not enough memory for the picture", PictureProblem::NoMemory),
            open, "Недостаточно памяти, чтобы открыть файл «/home/anna/big.bmp».");
        row("encoder failing while saving", make_shared<PictureError>("/home/anna/card.gif", "GIF: out of memory",
                                                                      PictureProblem::NoMemory),
            save, "Не удалось записать файл «/home/anna/card.gif»: недостаточно памяти.");
        // Template errors name the description file and, where given, the key, here "x1". The key
        // is passed separately from the English cause text.
        row("template key not a number",
            make_shared<TemplateError>("/opt/Mixes/Town/02.INI", "\"x1\" is not a whole number: \"abc\"",
                                       TemplateProblem::NotANumber, "x1"),
            command, "В описании шаблона «/opt/Mixes/Town/02.INI» значение «x1» не является целым числом.");
        row("template caption of the wrong kind",
            make_shared<TemplateError>("/opt/Mixes/Cards/01.INI", "\"Color\" is not a colour: \"red\"",
                                       TemplateProblem::BadValue, "Color"),
            command, "В описании шаблона «/opt/Mixes/Cards/01.INI» значение «Color» надписи записано неверно.");
        row("template without description",
            make_shared<TemplateError>("/opt/Mixes/Town/02.INI", "the description file is missing",
                                       TemplateProblem::NoDescription),
            command,
            "У шаблона нет описания окна для фотографии: файл «/opt/Mixes/Town/02.INI» не найден или не читается.");
        row("own template without a window",
            make_shared<TemplateError>("/home/anna/frame.png", "the picture has no transparent window",
                                       TemplateProblem::NoTransparentWindow),
            command,
            "В картинке «/home/anna/frame.png» нет прозрачного окна для фотографии. Шаблон делается из картинки с "
            "прозрачной областью (PNG, WebP или TIFF с прозрачностью) или из картинки и маски.");
        row("own template with a pinhole",
            make_shared<TemplateError>("/home/anna/frame.png", "the transparent window is too small",
                                       TemplateProblem::WindowTooSmall),
            command,
            "Прозрачное окно в картинке «/home/anna/frame.png» слишком мало для фотографии: нужно не меньше 5 % "
            "площади и 64 точек по каждой стороне.");
        row("removing a shipped template",
            make_shared<TemplateError>("/opt/Mixes/Town/02.jpg", "only a template of the user's own can be removed",
                                       TemplateProblem::NotOwnTemplate),
            command, "Шаблон «/opt/Mixes/Town/02.jpg» входит в программу: удалить можно только свой шаблон.");
    }

    void eachCauseHasItsMessage() {
        QFETCH(std::shared_ptr<std::exception>, error);
        QFETCH(ErrorAction, action);
        QFETCH(QString, message);
        // The exact text is compared first, then searched for English words, which catches a core
        // cause left in the message.
        QCOMPARE(ErrorText(*error, action), message);
        QVERIFY(!hasLatinWords(ErrorText(*error, action)));
    }

    // The errors the core really throws reach the same messages.
    // The filters' own refusals reach the window in Russian, with their cause.
    void filterRefusalsAreToldInRussian() {
        Bitmap32 out;
        // A 2 × 5 bitmap is refused for being below 3 × 3, and a strength of 6 for lying outside
        // the open range from 1 to 6. Both messages name the command and the cause.
        const QString tooSmall = messageOf([&] { SharpenBitmap(Bitmap32(2, 5), out, 2.f); }, ErrorAction::Command);
        QCOMPARE(tooSmall, QStringLiteral("Резкость не изменена: изображение должно быть не меньше 3×3 точек."));
        const QString strength = messageOf([&] { SharpenBitmap(Bitmap32(9, 8), out, 6.f); }, ErrorAction::Command);
        QCOMPARE(strength, QStringLiteral("Резкость не изменена: сила резкости должна быть больше 1 и меньше 6."));
    }

    void realFailuresNameTheirCause() {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        const QString missing =
            messageOf([&] { WriteFileAtomic(folder + "/gone/card.bmp", Bytes{1, 2, 3}); }, ErrorAction::Saving);
        QCOMPARE(missing, QStringLiteral("Не удалось записать файл «%1/gone/card.bmp»: папка «%1/gone» не существует.")
                              .arg(dir.path()));

        // With the hook answering false the save fails. The hook is cleared before the check, so a
        // failed check cannot leave it set for the rest of the run.
        SetWriteFaultHook([](int) { return false; });
        const QString full = messageOf([&] { SavePicture(folder + "/card.png", Bitmap32(8, 8, 0xFF00FF00)); },
                                       ErrorAction::Saving);
        SetWriteFaultHook(nullptr);
        QVERIFY2(full.endsWith(QStringLiteral("недостаточно места на диске.")), qPrintable(full));

        // Cutting 100 bytes off a valid 30 × 20 BMP must read back as a damaged file, not as an
        // unsupported one.
        Bytes cut = EncodePicture(Bitmap32(30, 20, 0xFF123456), PictureFormat::Bmp);
        cut.resize(cut.size() - 100);
        WriteFileAtomic(folder + "/cut.bmp", cut);
        QCOMPARE(messageOf([&] { LoadPicture(folder + "/cut.bmp"); }, ErrorAction::Opening),
                 QStringLiteral("Файл «%1/cut.bmp» повреждён: данные изображения в нём не читаются.").arg(dir.path()));

        // A device or a pipe under a picture's or a project's name is said to be one.
        ::mkfifo((folder + "/fifo.jpg").c_str(), 0600);
        QFile::link(QStringLiteral("/dev/zero"), dir.path() + QStringLiteral("/zero.zrt"));
        for (const QString name : {QStringLiteral("fifo.jpg"), QStringLiteral("zero.zrt")}) {
            const std::string p = folder + "/" + name.toStdString();
            QCOMPARE(messageOf([&] { ReadDocumentFile(p); }, ErrorAction::Opening),
                     QStringLiteral("«%1/%2» — не обычный файл, а устройство или канал.").arg(dir.path(), name));
        }

        // The limit drops to 1000 points so a 50 × 40 = 2000-point BMP exceeds it. It is restored
        // before the check, so a failure cannot leave it lowered.
        const auto saved = PixelLimit();
        SetPixelLimit(1000);
        WriteFileAtomic(folder + "/big.bmp", EncodePicture(Bitmap32(50, 40), PictureFormat::Bmp));
        const QString big = messageOf([&] { LoadPicture(folder + "/big.bmp"); }, ErrorAction::Opening);
        SetPixelLimit(saved);
        QVERIFY2(big.contains(QStringLiteral("50 × 40 точек, допускается не более 1\u00A0000 точек")), qPrintable(big));

        // Metafiles refused by their records or by the size their header claims.
        Bytes emf = test::Emf(60, 40, {{0, 0, 9, 9, 0xFF}});
        emf.resize(emf.size() - 30);
        WriteFileAtomic(folder + "/cut.emf", emf);
        QCOMPARE(messageOf([&] { LoadPicture(folder + "/cut.emf"); }, ErrorAction::Opening),
                 QStringLiteral("Файл «%1/cut.emf» повреждён: данные изображения в нём не читаются.").arg(dir.path()));
        // The WMF's header claims a size far over the limit. The message must give the pixel size
        // worked out from that header.
        WriteFileAtomic(folder + "/huge.wmf", test::Wmf(30000, 30000, {}, 1));  // 30000 inches square
        const QString huge = messageOf([&] { LoadPicture(folder + "/huge.wmf"); }, ErrorAction::Opening);
        QVERIFY2(huge.startsWith(QStringLiteral("Изображение «%1/huge.wmf» слишком велико: 2\u00A0880\u00A0000 × "
                                                "2\u00A0880\u00A0000 точек")
                                     .arg(dir.path())),
                 qPrintable(huge));

        // A save never calls the file it could not write damaged.
        const QString encode = messageOf([&] { EncodePicture(Bitmap32(), PictureFormat::Jpeg); }, ErrorAction::Saving);
        QVERIFY2(!encode.contains(QStringLiteral("повреждён")), qPrintable(encode));
        QVERIFY2(encode.startsWith(QStringLiteral("Не удалось записать файл")), qPrintable(encode));
    }

    // Every type the open dialogs offer has a reader: an empty file of it is
    // said to be no picture, never of a format the program does not open.
    void everyOfferedTypeIsRead() {
        QTemporaryDir dir;
        // Captures each extension after "*" in a filter string, so "*.png" gives ".png" and a file
        // named "empty.png" is tried.
        static const QRegularExpression pattern(QStringLiteral("\\*(\\.\\w+)"));
        for (const QString& filter :
             {filters::Open(), filters::AddPhoto(), filters::Template(), filters::TemplateMask()}) {
            for (const auto& m : pattern.globalMatch(filter)) {
                const QString name = dir.path() + QStringLiteral("/empty") + m.captured(1);
                // An empty file of each type must make ReadDocumentFile throw, so the message is
                // non-empty, yet it must never be the unsupported-format text.
                WriteFileAtomic(name.toStdString(), Bytes{});
                const QString message = messageOf([&] { ReadDocumentFile(name.toStdString()); }, ErrorAction::Opening);
                QVERIFY2(!message.contains(QStringLiteral("не поддерживается")), qPrintable(message));
                QVERIFY2(!message.isEmpty(), qPrintable(name));
            }
        }
    }
};

// Nothing here shows a widget, so the test runs on a core application without a GUI.
QTEST_GUILESS_MAIN(ErrorTextTest)
#include "ErrorTextTest.moc"
