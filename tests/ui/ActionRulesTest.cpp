// The tool bar and the shortcuts answer at every moment as the menus would:
// every change here is made by a tool-bar button or a shortcut, no menu is
// ever opened, and after each one every rule is checked.
#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include "UiTestUtil.h"

#include "core/codecs/Picture.h"
#include "core/document/Locations.h"
#include "ui/app/MainUnit.h"

using namespace viramo;

class ActionRulesTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
    QString picture(const QString& name, int w, int h) {
        SavePicture(path(name).toStdString(), Bitmap32(w, h, 0xFF204080));
        return path(name);
    }

    // Which entries are on; every name not listed as on is checked to be off.
    struct Expected {
        const char* when;
        QStringList on;
    };

    static void check(TMainForm& w, const Expected& e) {
        static const QStringList watched{
            "actSave",        "tbSave",         "actSaveAs",       "actExportJpeg", "actPrint",      "actUndo",
            "tbUndo",         "actRedo",        "tbRedo",          "actPaste",      "actPasteAsNew", "actAddCaption",
            "actBrightness",  "actFlatten",     "actBringToFront", "actSendToBack", "actDelete",     "actClone",
            "actRotateRight", "tbBringToFront", "tbSendToBack"};
        for (const QString& name : watched) {
            const bool on = w.action(name)->isEnabled();
            QVERIFY2(on == e.on.contains(name),
                     qPrintable(
                         QStringLiteral("%1: %2 is %3")
                             .arg(QString::fromUtf8(e.when), name, on ? QStringLiteral("on") : QStringLiteral("off"))));
        }
        // The rules were applied without a menu: none was ever shown.
        for (QMenu* m : w.findChildren<QMenu*>()) QVERIFY(!m->isVisible());
    }

    static void key(TMainForm& w, QKeySequence k) {
        QTest::keySequence(&w, k);
        QCoreApplication::processEvents();
    }

    static void button(TMainForm& w, const char* name) {
        auto* bar = w.findChild<QToolBar*>(QStringLiteral("ToolBar5"));
        QWidget* b = bar->widgetForAction(w.action(QString::fromLatin1(name)));
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() {
        QDir().mkpath(path(QStringLiteral("program")));
        SetProgramFolder(path(QStringLiteral("program")).toStdString());
        QApplication::clipboard()->clear();
    }

    void everyRuleHoldsAfterEveryChange() {
        const QString photo = picture(QStringLiteral("photo.png"), 300, 200);
        const QString small = picture(QStringLiteral("small.png"), 40, 30);
        TMainForm w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.questionHandler = [](const QString&) { return QMessageBox::No; };
        // The start state: on the tool bar only "Сохранить", "Отменить" and
        // "Повторить" wait; the rules hold from the first change on.
        check(w, {"at start", {"actPaste", "tbBringToFront", "tbSendToBack"}});

        // Ctrl+O: a picture, of a kind "Сохранить" writes as it is (PNG).
        w.openNameProvider = [&] { return photo; };
        key(w, QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(w.document().canvas().width(), 300);
        const QStringList picture{"actSave",  "tbSave",        "actSaveAs",     "actExportJpeg",
                                  "actPrint", "actAddCaption", "actBrightness", "actFlatten"};
        check(w, {"after Ctrl+O", picture});

        // The tool bar's "Добавить фотографию": a selected layer, one step to take back.
        w.openNameProvider = [&] { return small; };
        button(w, "tbAddPhoto");
        QCOMPARE(w.document().bitmapLayerCount(), 1);
        QStringList layer = picture;
        layer << "actUndo"
              << "tbUndo"
              << "actDelete"
              << "actClone"
              << "actRotateRight"
              << "tbBringToFront"
              << "tbSendToBack";
        check(w, {"after adding a photograph", layer});

        // Ctrl+C: the clipboard holds a picture, to paste here or as a new document.
        key(w, QKeySequence(Qt::CTRL | Qt::Key_C));
        QTRY_VERIFY(QApplication::clipboard()->mimeData()->hasImage());
        layer << "actPaste"
              << "actPasteAsNew";
        check(w, {"after Ctrl+C", layer});

        // Delete: nothing selected any more.
        key(w, QKeySequence(Qt::Key_Delete));
        QCOMPARE(w.document().bitmapLayerCount(), 0);
        QStringList none = picture;
        none << "actUndo"
             << "tbUndo"
             << "actPaste"
             << "actPasteAsNew";
        check(w, {"after Delete", none});

        // Ctrl+Z brings the layer back, selected, and "Повторить" can do the deletion again.
        key(w, QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(w.document().bitmapLayerCount(), 1);
        QStringList undone = layer;
        undone << "actRedo"
               << "tbRedo";
        check(w, {"after Ctrl+Z", undone});

        // The tool bar's "Повторить": deleted again, nothing left to do again.
        button(w, "tbRedo");
        QCOMPARE(w.document().bitmapLayerCount(), 0);
        check(w, {"after the redo button", none});

        // Ctrl+S writes the picture; everything stays as it was.
        w.saveNameProvider = [](QString&, int&) { return false; };
        key(w, QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(w.document().modifiedMark(), kMarkSaved);
        check(w, {"after Ctrl+S", none});

        // The clipboard emptied by another program: nothing to paste.
        QApplication::clipboard()->clear();
        QTRY_VERIFY(!w.action(QStringLiteral("actPaste"))->isEnabled());
        none.removeAll(QStringLiteral("actPaste"));
        none.removeAll(QStringLiteral("actPasteAsNew"));
        check(w, {"after the clipboard was emptied", none});
    }
};

QTEST_MAIN(ActionRulesTest)
#include "ActionRulesTest.moc"
