// The one command path as a structure: while a job runs, no entry point of
// the window starts another command (actions, recent files, the start page,
// the strips, the side panel, drops, the clipboard), and the job's result
// lands in the document it started from. The undo history walks back and
// forth from the tool bar and says what it will do.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "UiTestUtil.h"

#include "core/codecs/Picture.h"
#include "core/document/Locations.h"
#include "core/document/Undo.h"
#include "ui/app/MainUnit.h"
#include "ui/widgets/ImgView.h"
#include "ui/widgets/ThumbStrip.h"

using namespace viramo;

class CommandRunnerTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QString picture(const QString& name, int w, int h) {
        const QString path = dir_.filePath(name);
        SavePicture(path.toStdString(), GradientPicture(w, h));
        return path;
    }

private slots:
    void init() { SetProgramFolder(dir_.path().toStdString()); }

    void noEntryPointStartsACommandWhileAJobRuns() {
        const QString small = picture(QStringLiteral("small.png"), 64, 48);
        const QString large = picture(QStringLiteral("large.png"), 6000, 4000);
        TMainForm w;
        w.resize(900, 600);
        w.show();
        QStringList messages;
        w.messageHandler = [&](const QString& text) { messages << text; };
        w.openNameProvider = [&] { return small; };
        w.questionHandler = [](const QString&) { return QMessageBox::No; };
        // The small file is in the recent list and on the start page; the large one is the document.
        QVERIFY(w.OpenFileByPath(small));
        QVERIFY(w.OpenFileByPath(large));
        Document& d = w.document();
        d.MarkSaved();
        const Bitmap32 before = d.canvas();

        int tried = 0;
        QStringList startedAnyway;
        QTimer::singleShot(0, [&] {
            QVERIFY(w.runner().busy());
            auto unchanged = [&](const QString& what) {
                ++tried;
                if (w.documentPath() != large || d.canvas().width() != 6000 || d.bitmapLayerCount() != 0 ||
                    !w.runner().busy())
                    startedAnyway << what;
            };
            // Every action of the menus, the tool bar, the shortcuts and the layer pop-up.
            for (QAction* a : w.findChildren<QAction*>()) {
                if (a->menu() || a->isSeparator() || a->property("viewOnly").toBool()) continue;
                if (a->objectName() == QStringLiteral("actExit")) continue;
                // The window's own: its dialogs' controls are reached only through a command.
                if (InDialog(a)) continue;
                a->trigger();
                unchanged(a->objectName().isEmpty() ? a->text() : a->objectName());
            }
            // The recent entries, in the menu and on the start page.
            for (QAction* a : w.findChildren<QAction*>(QRegularExpression(QStringLiteral("^recent\\d$")))) {
                a->trigger();
                unchanged(a->text());
            }
            for (QLabel* l : w.findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Lab\\d$")))) {
                QTest::mouseClick(l, Qt::LeftButton);
                unchanged(l->objectName());
            }
            // The strips of the composition tabs and the side panel's buttons.
            for (TThumbStrip* s : w.findChildren<TThumbStrip*>()) {
                emit s->doubleClicked(0);
                unchanged(s->objectName());
            }
            for (QPushButton* b : w.findChildren<QPushButton*>()) {
                if (b->objectName() == QStringLiteral("JobCancel") || b->window() != &w) continue;
                b->click();
                unchanged(b->objectName());
            }
            // A drop of a file on the window and on the view.
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(small)});
            QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&w, &drop);
            unchanged(QStringLiteral("drop on the window"));
            emit w.view()->filesDropped({small});
            unchanged(QStringLiteral("drop on the view"));
            // A picture put on the clipboard meanwhile changes nothing either.
            QApplication::clipboard()->setImage(QImage(10, 10, QImage::Format_RGB32));
            unchanged(QStringLiteral("clipboard"));
        });
        w.action(QStringLiteral("actQuickBlur"))->trigger();
        QVERIFY2(startedAnyway.isEmpty(), qPrintable(startedAnyway.join(QStringLiteral(", "))));
        QVERIFY(tried > 60);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QStringLiteral("; "))));
        // The blur landed where it started: the large picture, its file and name kept.
        QCOMPARE(w.documentPath(), large);
        QCOMPARE(d.canvas().width(), 6000);
        QVERIFY(!d.canvas().samePixels(before));
        QCOMPARE(d.undo().undoKind, UndoKind::Effect);
        QCOMPARE(d.modifiedMark(), kMarkChanged);
        QVERIFY(w.window()->windowTitle().startsWith(QStringLiteral("large.png*")));
        // After the job every entry point is back.
        QVERIFY(w.action(QStringLiteral("actOpen"))->isEnabled());
        QVERIFY(w.findChild<QPushButton*>(QStringLiteral("Button3"))->isEnabled() ||
                !w.findChild<QPushButton*>(QStringLiteral("Button3"))->isVisibleTo(&w));
        d.MarkSaved();
    }

    void theHistoryWalksBackAndForthAndSaysWhatItWillDo() {
        TMainForm w;
        w.show();
        Document& d = w.document();
        d.setCanvas(GradientPicture(300, 200));
        d.ForgetUndo();
        QAction* undo = w.action(QStringLiteral("tbUndo"));
        QAction* redo = w.action(QStringLiteral("tbRedo"));
        QVERIFY(!undo->isEnabled());
        QCOMPARE(w.action(QStringLiteral("actUndo"))->text(), QStringLiteral("Отменить"));
        const Bitmap32 start = d.canvas();
        w.action(QStringLiteral("actInvert"))->trigger();
        const Bitmap32 inverted = d.canvas();
        w.action(QStringLiteral("actQuickBlur"))->trigger();
        const Bitmap32 blurred = d.canvas();
        d.AddPhotograph(GradientPicture(40, 30), 100, 100);
        QCOMPARE(undo->toolTip(), QStringLiteral("Отменить: Добавить фотографию"));
        QCOMPARE(w.action(QStringLiteral("actUndo"))->text(), QStringLiteral("Отменить: Добавить фотографию"));
        // Back three steps by the tool bar alone, never opening a menu.
        undo->trigger();
        QCOMPARE(d.bitmapLayerCount(), 0);
        QVERIFY(d.canvas().samePixels(blurred));
        QVERIFY(undo->toolTip().startsWith(QStringLiteral("Отменить: ")));
        undo->trigger();
        QVERIFY(d.canvas().samePixels(inverted));
        undo->trigger();
        QVERIFY(d.canvas().samePixels(start));
        QVERIFY(!undo->isEnabled());
        QCOMPARE(redo->toolTip(), w.action(QStringLiteral("actRedo"))->text());
        QVERIFY(redo->isEnabled());
        // Forth again, then a new change: what could be redone is gone.
        redo->trigger();
        redo->trigger();
        QVERIFY(d.canvas().samePixels(blurred));
        w.action(QStringLiteral("actInvert"))->trigger();
        QVERIFY(!redo->isEnabled());
        QCOMPARE(w.action(QStringLiteral("actRedo"))->text(), QStringLiteral("Повторить"));
        d.MarkSaved();
    }
};

QTEST_MAIN(CommandRunnerTest)
#include "CommandRunnerTest.moc"
