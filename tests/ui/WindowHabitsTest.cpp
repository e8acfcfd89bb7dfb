// Desktop habits of the main window: the title names the document and marks
// unsaved changes, the file dialogs start where the user works, the start page
// shows empty entries as plain text, and a picture named on the command line is
// opened as "Открыть" opens one.
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "UiTestUtil.h"

#include "core/codecs/Picture.h"
#include "core/document/Locations.h"
#include "core/util/FileIO.h"
#include "ui/app/MainUnit.h"
#include "ui/cards/CMStart.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;

namespace {

// Answers the next file dialog: notes the folder it starts in and the name it
// offers, then chooses answer (or cancels when answer is empty).
void answerFileDialog(QString* folder, QString* offered, const QString& answer) {
    whenShown<QFileDialog>([=](QFileDialog* d) {
        *folder = d->directory().absolutePath();
        if (offered) *offered = d->selectedFiles().value(0);
        if (answer.isEmpty()) {
            d->reject();
            return;
        }
        // Typed into the name field, as a user would (selectFile leaves a focused field alone).
        d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(answer);
        static_cast<QDialog*>(d)->done(QDialog::Accepted);
    });
}

}  // namespace

class WindowHabitsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
    QString picture(const QString& name, int w = 120, int h = 80) {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        SavePicture(path(name).toStdString(), Bitmap32(w, h, 0xFF406080));
        return path(name);
    }

private slots:
    void init() {
        QDir(path(QStringLiteral("program"))).removeRecursively();
        QDir().mkpath(path(QStringLiteral("program")));
        SetProgramFolder(path(QStringLiteral("program")).toStdString());
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
    }

    void theTitleNamesTheDocumentAndMarksUnsavedChanges() {
        TMainForm w;
        w.resize(800, 600);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Фото ВИРАМО"));
        QVERIFY(w.OpenFileByPath(picture(QStringLiteral("card.png"), 1600, 1200)));
        w.document().MarkSaved();
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("card.png — Фото ВИРАМО"));
        w.document().AddPhotograph(Bitmap32(10, 10, 0xFFFF0000), 40, 40);
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("card.png* — Фото ВИРАМО"));
        w.saveNameProvider = [&](QString& name, int& entry) {
            name = path(QStringLiteral("card"));
            entry = 1;
            return true;
        };
        QVERIFY(w.SaveAsClick(2));
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("card.zrt — Фото ВИРАМО"));
        // Zooming changes no picture: no star, even after the command has finished.
        w.action(QStringLiteral("actZoom100"))->trigger();
        w.action(QStringLiteral("actFit"))->trigger();
        QTest::qWait(20);
        QCOMPARE(w.windowTitle(), QStringLiteral("card.zrt — Фото ВИРАМО"));
        w.document().AddPhotograph(Bitmap32(10, 10, 0xFF00FF00), 80, 80);
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("card.zrt* — Фото ВИРАМО"));
        QVERIFY(w.SaveClick());
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("card.zrt — Фото ВИРАМО"));
        // A new page has no name yet.
        whenShown<TTemplates>([](TTemplates* t) { t->accept(); });
        w.NewClick();
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("Новый проект* — Фото ВИРАМО"));
        w.document().MarkSaved();
    }

    void fileDialogsStartInTheDocumentsFolderElseTheLastOneUsed() {
        const QString a = QFileInfo(picture(QStringLiteral("trip/photo.png"))).absolutePath();
        const QString extra = picture(QStringLiteral("friends/extra.png"), 30, 20);
        const QString b = QFileInfo(extra).absolutePath();
        TMainForm w;
        w.show();
        QString folder, offered;

        answerFileDialog(&folder, nullptr, a + QStringLiteral("/photo.png"));
        w.action(QStringLiteral("actOpen"))->trigger();
        QCOMPARE(w.documentPath(), a + QStringLiteral("/photo.png"));

        answerFileDialog(&folder, nullptr, extra);  // "Добавить фотографию": from the document's folder
        w.action(QStringLiteral("actAddPhoto"))->trigger();
        QCOMPARE(folder, a);
        QCOMPARE(w.document().bitmapLayerCount(), 1);

        answerFileDialog(&folder, nullptr, {});  // "Открыть": the document's folder, not the one used last
        w.questionHandler = [](const QString&) { return QMessageBox::No; };
        w.action(QStringLiteral("actOpen"))->trigger();
        QCOMPARE(folder, a);

        answerFileDialog(&folder, &offered, {});  // "Сохранить как...": the document's name without extension
        QVERIFY(!w.SaveAsClick(2));
        QCOMPARE(folder, a);
        QCOMPARE(offered, a + QStringLiteral("/photo"));

        // Without a document: the folder used last, here the added photograph's.
        whenShown<TTemplates>([](TTemplates* t) { t->accept(); });
        w.NewClick();
        QVERIFY(w.documentPath().isEmpty());
        answerFileDialog(&folder, nullptr, {});
        w.action(QStringLiteral("actOpen"))->trigger();
        QCOMPARE(folder, b);
        answerFileDialog(&folder, &offered, path(QStringLiteral("saved/page")));
        QDir().mkpath(path(QStringLiteral("saved")));
        w.questionHandler = nullptr;
        QVERIFY(w.SaveAsClick(2));
        QCOMPARE(folder, b);
        QCOMPARE(w.documentPath(), path(QStringLiteral("saved/page.bmp")));
        answerFileDialog(&folder, nullptr, {});
        w.action(QStringLiteral("actOpen"))->trigger();
        QCOMPARE(folder, path(QStringLiteral("saved")));
        w.document().MarkSaved();
    }

    void emptyStartPageEntriesAreNoLinks() {
        const QString recent = picture(QStringLiteral("recent/one.png"));
        WriteFileAtomic(path(QStringLiteral("program/Dirs.lst")).toStdString(),
                        [&] {
                            const QByteArray line = recent.toUtf8() + "\r\n";
                            return Bytes(line.begin(), line.end());
                        }());
        TMainForm w;
        w.show();
        auto* link = w.findChild<QLabel*>(QStringLiteral("Lab1"));
        auto* empty = w.findChild<QLabel*>(QStringLiteral("Lab2"));
        QCOMPARE(link->text(), QStringLiteral("one.png"));
        QCOMPARE(empty->text(), QStringLiteral("Пусто"));
        QVERIFY(link->styleSheet().contains(QStringLiteral("underline")));
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!empty->styleSheet().contains(QStringLiteral("underline")));
        QVERIFY(!empty->styleSheet().contains(QStringLiteral("#0054E3")));
        QCOMPARE(empty->cursor().shape(), Qt::ArrowCursor);
    }

    void aPictureNamedOnTheCommandLineOpensAsWithOpen() {
        const QString big = picture(QStringLiteral("holiday photo.png"), 3000, 2000);
        TMainForm w;
        w.resize(900, 640);
        w.OpenCommandLine(big.split(QLatin1Char(' ')));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(50);  // past the first activation
        const Document& d = w.document();
        QCOMPARE(d.canvas().width(), 3000);
        QVERIFY2(w.view()->scale() < 0.5f, qPrintable(QString::number(w.view()->scale())));  // fitted into the window
        QCOMPARE(w.findChild<QComboBox*>(QStringLiteral("ScaleCombo"))->currentText(),
                 QString::fromStdString(std::to_string(static_cast<int>(w.view()->scale() * 100 + 0.5f)) + "%"));
        QVERIFY(d.sourcePhoto().samePixels(d.canvas()));  // the photograph a template will receive
        QCOMPARE(d.modifiedMark(), kMarkSaved);
        QVERIFY(!w.action(QStringLiteral("actUndo"))->isEnabled());
        QCOMPARE(w.windowTitle(), QStringLiteral("holiday photo.png — Фото ВИРАМО"));
        if (const QByteArray folder = qgetenv("VIRAMO_SCREENSHOTS");
            !folder.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb")) {
            QTest::qWait(300);
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(folder) +
                                                                 QStringLiteral("/command-line-fitted-test.png"));
        }
    }
};

QTEST_MAIN(WindowHabitsTest)
#include "WindowHabitsTest.moc"
