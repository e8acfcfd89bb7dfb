// The main window under the offscreen platform: start-up from settings files,
// opening from the command line, menu enabling, closing and the start page.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include "UiTestUtil.h"

#include "core/codecs/Picture.h"
#include "core/document/Locations.h"
#include "core/util/FileIO.h"
#include "ui/app/MainUnit.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;

// Checks the main window under the offscreen platform against settings files, the command line,
// menus, mouse input and closing, one fresh TMainForm per test. Before each test, init empties a
// program folder inside the temporary directory, makes it the program folder and sends the
// window's configuration there, so settings files from one test never reach the next. The helpers
// write and read those settings files, save solid-colour pictures for the window to open and, when
// asked, save screenshots. Tests steer the window through its actions, its replaceable handlers
// and simulated input, then inspect the document, the actions' enabled state and the panels.
class MainFormTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object: holds the program folder, the configuration folder and
    // every picture made by picture().
    QTemporaryDir dir_;
    // Set by init before each test; every settings-file path is built from it.
    QString program_;

    // Also used for files that are not settings, such as the unreadable picture in
    // unreadableFileKeepsTheOpenDocument.
    QString file(const QString& name) const { return program_ + QLatin1Char('/') + name; }
    void write(const QString& name, const QByteArray& bytes) {
        WriteFileAtomic(file(name).toStdString(), Bytes(bytes.begin(), bytes.end()));
    }
    // A missing file reads as an empty array, so a comparison fails with a message instead of the
    // test stopping.
    QByteArray read(const QString& name) {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Pictures go in the temporary directory's root, outside the program folder, so init's
    // clearing never removes them.
    QString picture(const QString& name, int w, int h) {
        const QString path = dir_.path() + QLatin1Char('/') + name;
        Bitmap32 b(w, h, 0xFF3060A0);
        SavePicture(path.toStdString(), b);
        return path;
    }
    // Saves what the window shows when VIRAMO_SCREENSHOTS names a folder.
    void shoot(QWidget& w, const char* name) {
        // With the variable unset or empty nothing is written.
        const QByteArray folder = qgetenv("VIRAMO_SCREENSHOTS");
        if (!folder.isEmpty()) w.grab().save(QString::fromUtf8(folder) + QLatin1Char('/') + QLatin1String(name));
    }

private slots:
    void init() {
        program_ = dir_.path() + QStringLiteral("/program");
        // Removing first drops the Dirs.lst, View.atp and CForm.atp an earlier test left behind.
        QDir(program_).removeRecursively();
        QDir().mkpath(program_);
        SetProgramFolder(program_.toStdString());
        // Keeps whatever the window stores through the platform's configuration location inside
        // the temporary directory.
        qputenv("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/config")).toUtf8());
    }

    void firstStartWithClearListShowsEmptyLabelsAndWritesPusto() {
        write(QStringLiteral("Dirs.lst"), "Clear\r\n");
        {
            TMainForm w;
            w.show();
            for (const QString& t : w.startLabelTexts()) QCOMPARE(t, QStringLiteral("Пусто"));
            QVERIFY(w.startPageVisible());
            QVERIFY(!w.imagePanelVisible());
            QVERIFY(!w.layerPanelVisible());
            QVERIFY(!w.compositionPanelVisible());
            shoot(w, "start-page.png");
            QVERIFY(w.close());  // an empty canvas closes without asking
        }
        // The "Clear" line read at start comes back written as a single "Пусто" line.
        QCOMPARE(read(QStringLiteral("Dirs.lst")), QByteArray("Пусто\r\n"));
        QCOMPARE(read(QStringLiteral("View.atp")), QByteArray("clGray"));
        // Only the size of the window-state file is checked here;
        // settingsFilesAreReadAndWrittenBack checks what is in it.
        QCOMPARE(read(QStringLiteral("CForm.atp")).size(), 24);
    }

    void settingsFilesAreReadAndWrittenBack() {
        write(QStringLiteral("View.atp"), "CHESS");
        QByteArray form(24, 0);
        form[0] = 2;   // maximised
        form[20] = 1;  // side panel on the left
        write(QStringLiteral("CForm.atp"), form);
        write(QStringLiteral("Dirs.lst"), "/a/one.jpg\r\n/b/two.png\r\n");
        {
            TMainForm w;
            // Checked before show, so these settings are already applied when the window is
            // constructed.
            QVERIFY(w.action(QStringLiteral("actChess"))->isChecked());
            QVERIFY(w.windowState() & Qt::WindowMaximized);
            const auto labels = w.startLabelTexts();
            QCOMPARE(labels[0], QStringLiteral("one.jpg"));
            QCOMPARE(labels[1], QStringLiteral("two.png"));
            // Only two files are listed, so the third slot shows the empty caption.
            QCOMPARE(labels[2], QStringLiteral("Пусто"));
            w.show();
            QVERIFY(w.close());
        }
        QCOMPARE(read(QStringLiteral("View.atp")), QByteArray("CHESS"));
        QCOMPARE(read(QStringLiteral("CForm.atp"))[20], char(1));
        QCOMPARE(read(QStringLiteral("Dirs.lst")), QByteArray("/a/one.jpg\r\n/b/two.png\r\n"));
    }

    void commandLinePathSplitAtBlanksOpensOneFile() {
        const QString path = picture(QStringLiteral("my summer photo.png"), 300, 200);
        TMainForm w;
        // A path with blanks arrives as pieces, for example ".../my", "summer", "photo.png"; the
        // window must join them back into one existing file.
        w.OpenCommandLine(path.split(QLatin1Char(' ')));
        QCOMPARE(w.document().canvas().width(), 0);  // opened once the window is shown
        w.show();
        // The open runs from the event loop after show, hence the retrying comparison.
        QTRY_COMPARE(w.document().canvas().width(), 300);
        QCOMPARE(w.document().modifiedMark(), kMarkSaved);
        QCOMPARE(w.statusText(0), path);
        QCOMPARE(w.statusText(1), QStringLiteral("300x200"));
        QVERIFY(!w.startPageVisible());
        QVERIFY(w.imagePanelVisible());
        QVERIFY(w.compositionPanelVisible());
        QCOMPARE(w.recentList().captions()[0], path.toStdString());
        // .bmp turns this action on in unreadableFileKeepsTheOpenDocument, .png leaves it off.
        QVERIFY(!w.action(QStringLiteral("tbSave"))->isEnabled());  // .png: the save button stays off
        QVERIFY(w.close());  // nothing changed since opening
    }

    void severalFilesOpenTheFirstAndAddTheOthersAsPhotographs() {
        const QString first = picture(QStringLiteral("card.png"), 300, 200);
        const QString second = picture(QStringLiteral("photo one.png"), 40, 30);
        const QString third = picture(QStringLiteral("photo-two.bmp"), 50, 20);
        TMainForm w;
        // As a file manager passes a selection: whole paths, one an argument.
        w.OpenCommandLine({first, second, third});
        w.show();
        QTRY_COMPARE(w.document().canvas().width(), 300);
        QCOMPARE(w.statusText(0), first);
        QList<int> widths;
        // Only bitmap layers are gathered, in layer order: widths 40 then 50 mean the second and
        // third files were added in argument order while the first became the canvas.
        for (int i = 0; i < w.document().layerCount(); ++i)
            if (w.document().layer(i).isBitmap()) widths << w.document().layer(i).bitmap.width();
        QCOMPARE(widths, (QList<int>{40, 50}));
    }

    void unreadableFileKeepsTheOpenDocument() {
        const QString good = picture(QStringLiteral("good.bmp"), 50, 40);
        TMainForm w;
        w.show();
        QVERIFY(w.OpenFileByPath(good));
        write(QStringLiteral("broken.jpg"), "not a picture");
        // Registered before the call, since a modal message box would otherwise wait for an answer
        // and stop the test.
        whenShown<QMessageBox>([](QMessageBox* box) { box->accept(); });  // dismiss the message box
        QVERIFY(!w.OpenFileByPath(file(QStringLiteral("broken.jpg"))));
        // Still the 50-pixel canvas of good.bmp: the failed open replaced nothing.
        QCOMPARE(w.document().canvas().width(), 50);
        QCOMPARE(w.statusText(0), good);
        QVERIFY(w.action(QStringLiteral("tbSave"))->isEnabled());  // .bmp
        w.document().MarkSaved();
    }

    void atStartOnlySaveUndoAndRedoWaitOnTheToolBar() {
        TMainForm w;
        w.show();
        // "Вставить" and the reordering buttons follow the clipboard and the selection from the start.
        const QList<QAction*> bar = w.findChild<QToolBar*>(QStringLiteral("ToolBar5"))->actions();
        for (const char* name : {"actOpen", "tbPrint", "actCut", "actCopy", "tbAddPhoto", "tbAddCaption",
                                 "tbColourBalance", "tbEffectCatalogue", "actZoom100", "actFit", "tbFullScreen"}) {
            QVERIFY2(bar.contains(w.action(QString::fromLatin1(name))), name);
            QVERIFY2(w.action(QString::fromLatin1(name))->isEnabled(), name);
        }
        for (const char* name : {"tbSave", "tbUndo", "tbRedo"}) QVERIFY2(!w.action(QString::fromLatin1(name))->isEnabled(), name);
        // Nothing is selected: "Выделение" has its entries off, at start and when it opens.
        auto selectionEntriesOff = [&] {
            for (const char* name : {"actClone", "actDelete", "actRotateRight", "actRotateFree", "actBringToFront"})
                if (w.action(QString::fromLatin1(name))->isEnabled()) return false;
            return true;
        };
        QVERIFY(selectionEntriesOff());
        // Emitting the signal runs whatever the menu updates before showing, without opening a
        // popup.
        emit w.findChild<QMenu*>(QStringLiteral("mnSelection"))->aboutToShow();
        QVERIFY(selectionEntriesOff());
        // On an empty canvas the tool bar's commands end at once: no dialog, no change.
        bool asked = false;
        // Any command that asks for a file to open would set this flag.
        w.openNameProvider = [&] {
            asked = true;
            return QString();
        };
        auto dialogs = std::make_shared<QStringList>();  // outlives the last check for a dialog
        // Each watcher is registered before its action fires, so a modal dialog would be recorded
        // and rejected rather than blocking the loop.
        for (const char* name : {"tbPrint", "tbAddPhoto", "tbAddCaption", "tbColourBalance", "tbEffectCatalogue",
                                 "tbFullScreen"}) {
            whenShown<QDialog>(
                [dialogs, name](QDialog* d) {
                    *dialogs << QString::fromLatin1(name);
                    d->reject();
                },
                5);
            w.action(QString::fromLatin1(name))->trigger();
        }
        // Gives queued work started by the actions time to run before the list is checked.
        QTest::qWait(100);
        QVERIFY2(dialogs->isEmpty(), qPrintable(dialogs->join(QLatin1Char(' '))));
        QVERIFY(!asked);
        QVERIFY(w.document().canvasEmpty());
        QCOMPARE(w.document().layerCount(), 0);
    }

    void theTemplateEffectStartsOverWhenTheWindowIsActivatedNotWhenTheUserComesBack() {
        TMainForm w;
        w.show();
        QApplication::setActiveWindow(&w);
        QTRY_VERIFY(w.isActiveWindow());
        auto* mone = w.findChild<QComboBox*>(QStringLiteral("Mone"));
        // Leaving the first entry, so that a reset to index 0 can be told apart from "the choice
        // stays".
        mone->setCurrentIndex(2);
        // Another program, then back: the choice stays.
        QApplication::setActiveWindow(nullptr);
        QTRY_VERIFY(!w.isActiveWindow());
        QApplication::setActiveWindow(&w);
        QTRY_VERIFY(w.isActiveWindow());
        QCOMPARE(mone->currentIndex(), 2);
        // Another window of this program, then back: the window is activated.
        QDialog other(&w);
        other.show();
        QApplication::setActiveWindow(&other);
        QTRY_VERIFY(other.isActiveWindow());
        other.hide();
        QApplication::setActiveWindow(&w);
        QTRY_VERIFY(w.isActiveWindow());
        // Back from a window of this program the combo box returns to index 0, unlike the return
        // from another program above.
        QCOMPARE(mone->currentIndex(), 0);
    }

    void menusFollowTheSelection() {
        TMainForm w;
        w.resize(900, 700);
        w.show();
        QVERIFY(w.OpenFileByPath(picture(QStringLiteral("canvas.png"), 800, 600)));
        Document& d = w.document();
        QVERIFY(w.action(QStringLiteral("actAddPhoto"))->isEnabled());
        // No layer exists yet, so the tool-bar copy of the command is off too.
        QVERIFY(!w.action(QStringLiteral("tbBringToFront"))->isEnabled());
        const Layer& a = d.AddPhotograph(Bitmap32(200, 100, 0xFFFF0000), 300, 300);
        d.AddPhotograph(Bitmap32(100, 100, 0xFF00FF00), 500, 350);
        QVERIFY(w.layerPanelVisible());
        QVERIFY(w.action(QStringLiteral("actClone"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("actDelete"))->isEnabled());
        QVERIFY(!w.action(QStringLiteral("actBringToFront"))->isEnabled());  // already the top layer
        QVERIFY(w.action(QStringLiteral("actSendToBack"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("tbBringToFront"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("actRotateRight"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("actAddBorders"))->isEnabled());  // needs a bitmap layer, as the others
        // Selecting the lower photograph swaps the two ordering commands compared with the top one
        // just added.
        d.SetSelection(&a);
        QVERIFY(w.action(QStringLiteral("actBringToFront"))->isEnabled());
        QVERIFY(!w.action(QStringLiteral("actSendToBack"))->isEnabled());
        QCOMPARE(w.findChild<QSlider*>(QStringLiteral("LayerOpacity"))->value(), 255);
        w.findChild<QSlider*>(QStringLiteral("LayerOpacity"))->setValue(128);
        // The slider writes straight into the selected layer's master alpha: 128 on the 0–255
        // scale.
        QCOMPARE(a.bitmap.masterAlpha, 128);
        shoot(w, "two-layers.png");
        // A crop frame is a layer too, but it gets its own panel and cannot be cloned.
        const Layer& crop = d.CreateFrameLayer(400, 300, kCropFrameTag);
        d.SetSelection(&crop);
        QVERIFY(w.cropPanelVisible());
        QVERIFY(!w.layerPanelVisible());
        QVERIFY(!w.action(QStringLiteral("actClone"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("actDelete"))->isEnabled());
        // A click beside everything removes the crop frame and hides its panel.
        QTest::mouseClick(w.view()->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!w.cropPanelVisible());
        QVERIFY(d.selection() == nullptr);
        QVERIFY(!w.action(QStringLiteral("actDelete"))->isEnabled());
        d.MarkSaved();
    }

    void clickingAndDraggingALayer() {
        TMainForm w;
        w.resize(900, 700);
        w.show();
        QVERIFY(w.OpenFileByPath(picture(QStringLiteral("small.png"), 400, 300)));
        Document& d = w.document();
        const Layer& l = d.AddPhotograph(Bitmap32(100, 50, 0xFFFF0000), 200, 150);
        d.SetSelection(nullptr);
        // The press is placed on the layer's canvas centre translated to viewport pixels, so it
        // hits the layer at any zoom.
        const QPointF at = w.view()->canvasToControl(QPointF(200, 150));
        QTest::mousePress(w.view()->viewport(), Qt::LeftButton, {}, at.toPoint());
        QCOMPARE(d.selection(), &l);
        QTest::mouseMove(w.view()->viewport(), (at + QPointF(30, 20)).toPoint());
        QTest::mouseRelease(w.view()->viewport(), Qt::LeftButton, {}, (at + QPointF(30, 20)).toPoint());
        // AddPhotograph placed the 100×50 bitmap centred on (200,150), so left was 200−50=150 and
        // top 150−25=125; the 30,20 drag moves them to 180 and 145.
        QCOMPARE(l.location.left, 150.f + 30.f);
        QCOMPARE(l.location.top, 125.f + 20.f);
        // Delete sent to the view removes the layer selected by the press.
        QTest::keyClick(w.view(), Qt::Key_Delete);
        QCOMPARE(d.bitmapLayerCount(), 0);
        d.MarkSaved();
    }

    void closingAsksOnlyAfterAChangeAndCancelKeepsRunning() {
        TMainForm w;
        w.show();
        QVERIFY(w.OpenFileByPath(picture(QStringLiteral("c.png"), 64, 48)));
        w.document().MarkSaved();
        int asked = 0;
        QString question;
        w.questionHandler = [&](const QString& q) {
            ++asked;
            question = q;
            return QMessageBox::Cancel;
        };
        // Zooming is not a change of the picture.
        w.action(QStringLiteral("actFit"))->trigger();
        w.action(QStringLiteral("actZoom100"))->trigger();
        // With the document unchanged this returns true without calling the question handler.
        QVERIFY(w.AskSaveChanges());
        QCOMPARE(asked, 0);
        w.document().SetLayerOpacity(10);  // no layer: nothing changes
        QVERIFY(w.AskSaveChanges());
        QCOMPARE(asked, 0);
        w.document().AddPhotograph(Bitmap32(10, 10), 5, 5);
        QCOMPARE(w.document().modifiedMark(), kMarkChanged);
        // Cancel to the save question makes close fail and keeps the window open.
        QVERIFY(!w.close());
        QCOMPARE(asked, 1);
        QCOMPARE(question, QStringLiteral("Сохранить изображение?"));
        QVERIFY(w.isVisible());
        // "Нет" discards the change, so the second close goes through.
        w.questionHandler = [&](const QString&) { return QMessageBox::No; };
        QVERIFY(w.close());
    }

    void scrollingCountsAsAChangeButZoomingDoesNot() {
        TMainForm w;
        w.resize(600, 500);
        w.show();
        QVERIFY(w.OpenFileByPath(picture(QStringLiteral("big.png"), 3000, 2000)));
        w.document().MarkSaved();
        auto* combo = w.findChild<QComboBox*>(QStringLiteral("ScaleCombo"));
        // "150" sets the view's scale to 1.5 and the text is rewritten as "150%"; "abc" is refused
        // and the previous text comes back.
        combo->setEditText(QStringLiteral("150"));
        QCOMPARE(w.view()->scale(), 1.5f);
        QCOMPARE(combo->currentText(), QStringLiteral("150%"));
        combo->setEditText(QStringLiteral("abc"));
        QCOMPARE(combo->currentText(), QStringLiteral("150%"));
        QCOMPARE(w.document().modifiedMark(), kMarkSaved);
        // Moving the scroll bar counts as a change, while the zoom above left the mark saved.
        w.view()->horizontalScrollBar()->setValue(100);
        QCOMPARE(w.document().modifiedMark(), kMarkChanged);
        w.document().MarkSaved();
    }
};

QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
