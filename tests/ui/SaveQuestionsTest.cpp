// The questions and messages of saving: the overwrite question about the file
// really written, layers never flattened away without asking, nothing to save
// on an empty canvas, and a failed write told as such, closing the format dialogs.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "../core/EditFixture.h"
#include "UiTestUtil.h"

#include "core/codecs/Picture.h"
#include "core/document/Locations.h"
#include "core/document/ProjectFile.h"
#include "core/util/FileIO.h"
#include "ui/app/MainUnit.h"
#include "ui/document/CompMode.h"
#include "ui/document/Gifus.h"

using namespace viramo;

namespace {

// Saves the screen (under a real display) or the widget when VIRAMO_SCREENSHOTS names a folder.
void shoot(QWidget* w, const char* name) {
    const QByteArray folder = qgetenv("VIRAMO_SCREENSHOTS");
    if (folder.isEmpty()) return;
    const QString file = QString::fromUtf8(folder) + QLatin1Char('/') + QLatin1String(name);
    // Under xcb the whole primary screen is grabbed, so the box appears as shown on the desktop.
    // Other platforms, such as offscreen, grab just the widget.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QTest::qWait(300);  // let the window manager and the painting settle
        QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    } else {
        w->grab().save(file);
    }
}

// Returns the first button with exactly this caption. It returns nullptr if there is none or if
// that button is not a QPushButton.
QPushButton* buttonCaptioned(QMessageBox* box, const QString& caption) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == caption) return qobject_cast<QPushButton*>(b);
    return nullptr;
}

}  // namespace

class SaveQuestionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
    // Writes a solid w×h bitmap of colour c under the given name in the temporary folder and
    // returns its full path.
    QString picture(const QString& name, int w = 120, int h = 80, Color32 c = 0xFF204080) {
        SavePicture(path(name).toStdString(), Bitmap32(w, h, c));
        return path(name);
    }
    static Bytes bytes(const QString& p) { return ReadFileBytes(p.toStdString()); }

private slots:
    void init() {
        // The program folder is emptied and recreated before each test function. XDG_CONFIG_HOME
        // is moved into the temporary folder, so configuration written under XDG rules stays
        // there.
        QDir(path(QStringLiteral("program"))).removeRecursively();
        QDir().mkpath(path(QStringLiteral("program")));
        SetProgramFolder(path(QStringLiteral("program")).toStdString());
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
    }
    // Runs after each test function, so the failing-write hook set by the disk-full test does not
    // carry over.
    void cleanup() { SetWriteFaultHook(nullptr); }

    // The first name chosen is the existing card.JPG, and the answer "No" must reopen the save
    // dialog with that name. The second choice, "other" with entry 3, is saved as other.jpg. A
    // third call to the provider would cancel, but none is expected.
    void theOverwriteQuestionNamesTheWrittenFileAndNoGoesBackToTheDialog() {
        TMainForm w;
        w.show();
        QVERIFY(w.OpenFileByPath(picture(QStringLiteral("source.png"))));
        const QString existing = picture(QStringLiteral("card.JPG"), 10, 10);
        const Bytes before = bytes(existing);
        QStringList offered;
        // Replaces the save dialog. name comes in as the offered name and goes out as the chosen
        // one. entry is the format entry, and returning false means the dialog was cancelled.
        w.saveNameProvider = [&](QString& name, int& entry) {
            offered << name;
            if (offered.size() == 1) {
                name = existing;  // "card.JPG" with the JPEG entry: no second extension
                entry = 3;
                return true;
            }
            if (offered.size() == 2) {
                name = path(QStringLiteral("other"));
                entry = 3;
                return true;
            }
            return false;
        };
        QStringList questions;
        w.questionHandler = [&](const QString& q) {
            questions << q;
            return QMessageBox::No;
        };
        // Clicks Button1 of the JPEG options dialog so the save can go on.
        whenShown<TCompress>([](TCompress* c) { c->findChild<QPushButton*>(QStringLiteral("Button1"))->click(); });
        QVERIFY(w.SaveAsClick(2));
        QCOMPARE(questions, QStringList{QStringLiteral("Файл «%1» уже существует. Заменить его?").arg(existing)});
        // The dialog came back with the name just chosen, and was asked once more.
        QCOMPARE(offered, (QStringList{path(QStringLiteral("source")), existing}));
        // Answering "No" leaves the existing file's bytes as they were.
        QVERIFY(bytes(existing) == before);
        QVERIFY(!QFile::exists(existing + QStringLiteral(".jpg")));
        // "other" chosen with entry 3 gets the .jpg extension.
        QCOMPARE(w.documentPath(), path(QStringLiteral("other.jpg")));
        // Width 120 shows the opened 120x80 source was written, not the 10x10 file.
        QCOMPARE(LoadPicture(path(QStringLiteral("other.jpg")).toStdString()).width(), 120);

        // "Да" replaces exactly that file.
        offered.clear();
        w.questionHandler = [&](const QString&) { return QMessageBox::Yes; };
        w.saveNameProvider = [&](QString& name, int& entry) {
            name = existing;
            entry = 3;
            return true;
        };
        whenShown<TCompress>([](TCompress* c) { c->findChild<QPushButton*>(QStringLiteral("Button1"))->click(); });
        QVERIFY(w.SaveAsClick(3));
        QCOMPARE(w.documentPath(), existing);
        // The 10x10 card.JPG now reads 120 wide, so it was replaced.
        QCOMPARE(LoadPicture(existing.toStdString()).width(), 120);
    }

    // answer is what choiceHandler returns. 0 saves a project, 1 flattens, and 2 cancels. -1
    // stands for a box closed without a choice, and it falls into the same default branch as 2.
    void savingLayersIntoAPictureAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("save a project instead") << 0;
        QTest::newRow("flatten and save") << 1;
        QTest::newRow("cancel") << 2;
        QTest::newRow("box closed") << -1;
    }

    void savingLayersIntoAPictureAsksFirst() {
        QFETCH(int, answer);
        TMainForm w;
        w.show();
        const QString file = picture(QStringLiteral("base.bmp"), 100, 60, 0xFFFFFFFF);
        // dir_ lasts across all rows, and row 0 writes base.zrt, so it is removed first. Otherwise
        // later rows could not check that no project was written.
        QFile::remove(path(QStringLiteral("base.zrt")));
        QVERIFY(w.OpenFileByPath(file));
        const Bytes before = bytes(file);
        // The 20x20 red photograph at (50,30) makes the document layered.
        w.document().AddPhotograph(Bitmap32(20, 20, 0xFFFF0000), 50, 30);
        QString question;
        QStringList answers;
        w.choiceHandler = [&](const QString& q, const QStringList& a) {
            question = q;
            answers = a;
            return answer;
        };
        // Records the entry the save dialog was opened with. Choosing the project route must open
        // it on entry 1.
        int projectEntry = 0;
        QString offered;
        w.saveNameProvider = [&](QString& name, int& entry) {
            projectEntry = entry;
            offered = name;
            return true;
        };
        const bool saved = w.SaveClick();
        QVERIFY(question.startsWith(QStringLiteral("В документе есть слои, а файл «base.bmp» может хранить только одно "
                                                   "склеенное изображение.")));
        QCOMPARE(answers, (QStringList{QStringLiteral("Сохранить как проект..."), QStringLiteral("Склеить слои и сохранить"),
                                       QStringLiteral("Отмена")}));
        Document& d = w.document();
        switch (answer) {
            case 0:
                QVERIFY(saved);
                QCOMPARE(projectEntry, 1);
                QCOMPARE(offered, path(QStringLiteral("base")));  // the document's name without its extension
                QCOMPARE(w.documentPath(), path(QStringLiteral("base.zrt")));
                // The project file must hold the single added layer.
                QCOMPARE(ReadProjectFile(path(QStringLiteral("base.zrt")).toStdString()).layers.size(), size_t(1));
                QCOMPARE(d.bitmapLayerCount(), 1);
                QVERIFY(bytes(file) == before);
                break;
            case 1: {
                QVERIFY(saved);
                const Bitmap32 written = LoadPicture(file.toStdString());
                // Flattened into base.bmp, (50,30) takes the red layer and (2,2) keeps the white
                // base.
                QCOMPARE(written.pixel(50, 30), 0xFFFF0000u);
                QCOMPARE(written.pixel(2, 2), 0xFFFFFFFFu);
                QCOMPARE(d.bitmapLayerCount(), 0);  // the window shows what the file holds
                QCOMPARE(d.canvas().pixel(50, 30), 0xFFFF0000u);
                QCOMPARE(d.modifiedMark(), kMarkSaved);
                break;
            }
            // Cancel or a closed box writes nothing: the bitmap keeps its bytes, the layer stays
            // and the document stays marked changed.
            default:
                QVERIFY(!saved);
                QVERIFY(bytes(file) == before);
                QCOMPARE(d.bitmapLayerCount(), 1);
                QCOMPARE(d.modifiedMark(), kMarkChanged);
                QVERIFY(!QFile::exists(path(QStringLiteral("base.zrt"))));
                d.MarkSaved();
        }
    }

    // Saving a flat picture and saving into a project must both go through without the layers
    // question. choiceHandler counts any call and would answer 2 (cancel).
    void withoutLayersOrIntoAProjectNothingIsAsked() {
        TMainForm w;
        w.show();
        QVERIFY(w.OpenFileByPath(picture(QStringLiteral("flat.bmp"))));
        int asked = 0;
        // The comma operator increments asked and then returns 2.
        w.choiceHandler = [&](const QString&, const QStringList&) { return ++asked, 2; };
        test::Edit(w.document(), [](DocumentEdit& e) { e.canvas().clear(0xFF00FF00); });
        QVERIFY(w.SaveClick());
        QCOMPARE(LoadPicture(path(QStringLiteral("flat.bmp")).toStdString()).pixel(0, 0), 0xFF00FF00u);
        w.saveNameProvider = [&](QString& name, int& entry) {
            name = path(QStringLiteral("layered"));
            entry = 1;
            return true;
        };
        w.document().AddPhotograph(Bitmap32(5, 5), 10, 10);
        QVERIFY(w.SaveAsClick(1));
        QVERIFY(w.SaveClick());  // a project keeps its layers
        QCOMPARE(asked, 0);
    }

    // The real question box, as the user sees it.
    void theLayersQuestionBoxHasThreeAnswers() {
        // Here no choiceHandler is set. The question appears as a real QMessageBox with three
        // buttons, and "Отмена" makes SaveClick return false and keep the layer.
        TMainForm w;
        w.resize(900, 640);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.OpenFileByPath(picture(QStringLiteral("card.jpg"), 800, 560, 0xFF7090B0)));
        w.document().AddPhotograph(Bitmap32(200, 150, 0xFFE0C040), 400, 280);
        QStringList captions;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons()) captions << b->text();
            shoot(box, "layers-question.png");
            buttonCaptioned(box, QStringLiteral("Отмена"))->click();
        });
        QVERIFY(!w.SaveClick());
        QCOMPARE(captions.size(), 3);
        QVERIFY(captions.contains(QStringLiteral("Склеить слои и сохранить")));
        QCOMPARE(w.document().bitmapLayerCount(), 1);
        w.document().MarkSaved();
    }

    // With an empty canvas, every save and export action is disabled, even after the first menu's
    // aboutToShow. Save and Save As return false without asking for a name. Opening a picture
    // enables the exports.
    void nothingToSaveOrExportOnAnEmptyCanvas() {
        TMainForm w;
        w.show();
        const QStringList names{"actSave", "tbSave", "actSaveAs", "actExportBmp", "actExportJpeg",
                                "actExportGif", "actExportPng", "actExportTiff"};
        for (const QString& n : names) QVERIFY2(!w.action(n)->isEnabled(), qPrintable(n));
        emit w.menuBar()->actions()[0]->menu()->aboutToShow();  // opening the "Файл" menu changes nothing
        for (const QString& n : names) QVERIFY2(!w.action(n)->isEnabled(), qPrintable(n));
        bool asked = false;
        // The assignment records the call and also returns true.
        w.saveNameProvider = [&](QString&, int&) { return asked = true; };
        QVERIFY(!w.SaveClick());
        QVERIFY(!w.SaveAsClick(3));
        QVERIFY(!asked);
        QVERIFY(w.OpenFileByPath(picture(QStringLiteral("some.png"))));
        for (const char* n : {"actExportBmp", "actExportJpeg", "actExportGif", "actExportPng", "actExportTiff"})
            QVERIFY2(w.action(QString::fromUtf8(n))->isEnabled(), n);
    }

    // Entry 3 is JPEG with the compress dialog, and entry 4 is GIF with the gifType dialog.
    void aFailedWriteSaysWhyAndClosesTheFormatDialog_data() {
        QTest::addColumn<int>("entry");
        QTest::newRow("JPEG") << 3;
        QTest::newRow("GIF") << 4;
    }

    void aFailedWriteSaysWhyAndClosesTheFormatDialog() {
        QFETCH(int, entry);
        TMainForm w;
        w.resize(900, 640);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.OpenFileByPath(picture(QStringLiteral("photo.png"), 800, 560, 0xFF508050)));
        w.saveNameProvider = [&](QString& name, int& e) {
            name = path(QStringLiteral("full"));
            e = entry;
            return true;
        };
        const QString target = path(entry == 3 ? QStringLiteral("full.jpg") : QStringLiteral("full.gif"));
        QFile::remove(target);
        // Every write fails, whatever the argument. The message checked below reports a full disk.
        SetWriteFaultHook([](int) { return false; });  // the disk is full
        // The format dialog belonging to this entry. The QDialog callback clicks Button1 only on
        // this one and ignores other dialogs.
        QDialog* dialog = entry == 3 ? static_cast<QDialog*>(w.compress()) : static_cast<QDialog*>(w.gifType());
        whenShown<QDialog>([&](QDialog* d) {
            if (d == dialog) d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        });
        QString message;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            message = box->text();
            if (entry == 3) shoot(box, "save-error.png");
            box->accept();
        });
        bool leftOpen = false;
        // If the format dialog is still visible after 4 s, it is rejected and leftOpen records it,
        // so the test fails instead of hanging. Because the dialog is the timer's context, the
        // timer is dropped if the dialog is destroyed.
        QTimer::singleShot(4000, dialog, [&] {
            if (dialog->isVisible()) {
                leftOpen = true;
                dialog->reject();
            }
        });
        // The failed save returns false and must close the format dialog, report the target path
        // in the message, leave no file and keep photo.png as the document path.
        QVERIFY(!w.SaveAsClick(entry));
        QVERIFY(!leftOpen);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(message, QStringLiteral("Не удалось записать файл «%1»: недостаточно места на диске.").arg(target));
        QVERIFY(!QFile::exists(target));
        QCOMPARE(w.documentPath(), path(QStringLiteral("photo.png")));
    }
};

QTEST_MAIN(SaveQuestionsTest)
#include "SaveQuestionsTest.moc"
