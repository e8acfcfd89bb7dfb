// Opening, saving, exporting and the new-page dialog, driven as a user would
// but with the file dialogs answered by the test.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "../core/EditFixture.h"
#include <sys/stat.h>

#include "UiTestUtil.h"

#include "core/codecs/Jpeg.h"
#include "core/codecs/Picture.h"
#include "core/document/Files.h"
#include "core/document/Locations.h"
#include "core/document/ProjectFile.h"
#include "core/document/Undo.h"
#include "core/util/Errors.h"
#include "ui/app/MainUnit.h"
#include "ui/cards/CMStart.h"
#include "ui/document/CompMode.h"
#include "ui/document/Gifus.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;

namespace {


// Registers through whenShown an acceptance of a QMessageBox when one appears, so that the error
// box of a failing save does not block the test; it is called before the command that would show
// that box.
void dismissMessage() {
    whenShown<QMessageBox>([](QMessageBox* b) { b->accept(); });
}

}  // namespace

// Each slot builds its own TMainForm and answers its dialogs through the form's hooks
// (openNameProvider, saveNameProvider, questionHandler, choiceHandler, messageHandler) or through
// whenShown, so no dialog waits for a user.
class FileCommandsTest : public QObject {
    Q_OBJECT

private:
    // One temporary folder serves every slot of the run, and files written by one slot stay for
    // the next, so each slot uses names of its own.
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
    // Writes a w×h picture in the single colour 0xFF204080 (60×40 unless given) and returns its
    // full path; the undo test later expects that colour back at (0, 0), and the JPEG test expects
    // the width 60.
    QString picture(const QString& name, int w = 60, int h = 40) {
        SavePicture(path(name).toStdString(), Bitmap32(w, h, 0xFF204080));
        return path(name);
    }
    // Raw file contents, compared byte for byte to show that a failed save left the old file
    // untouched.
    static Bytes bytes(const QString& p) { return ReadFileBytes(p.toStdString()); }

private slots:
    // Qt Test runs this before each slot: the program folder is emptied, recreated and handed to
    // SetProgramFolder, so nothing one slot writes there reaches the next.
    void init() {
        QDir(dir_.path() + QStringLiteral("/program")).removeRecursively();
        QDir().mkpath(dir_.path() + QStringLiteral("/program"));
        SetProgramFolder((dir_.path() + QStringLiteral("/program")).toStdString());
    }

    // A pipe or a device named like a picture is not opened: one Russian
    // message says what it is, at once, and the open document stays.
    // A large photograph shows a reduced copy while it is read, where the
    // picture then stands; the commands meanwhile see the document as it was,
    // and the document gets the whole picture, not the copy.
    void aLargePhotographShowsAFirstFrameThatNoCommandSees() {
        const QString photo = path(QStringLiteral("large.jpg"));
        // At 6000×4000 the picture is large enough that the test expects a first frame to be shown
        // before the read ends.
        const Bitmap32 stored = GradientPicture(6000, 4000);
        WriteFileAtomic(photo.toStdString(), EncodeJpeg(stored, 90));
        TMainForm w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* view = w.findChild<ImgView*>();
        Document& d = w.document();
        // A 300×200 canvas in a known colour, marked saved: the poll checks that these sizes
        // survive the commands and that this colour is not what shows under the frame.
        d.setCanvas(Bitmap32(300, 200, 0xFF336699));
        d.MarkSaved();
        // The open command takes its file name from openNameProvider, so no dialog appears.
        w.openNameProvider = [&] { return photo; };
        bool seen = false;
        QRectF frameRect;
        QStringList reached;
        QTimer poll;
        // The timer can only fire while an event loop runs, which here is inside the open command
        // triggered below, so the lambda sees the view during the read; the seen flag makes it act
        // once, at the first poll that finds a first frame.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (seen || !view->showingFirstFrame()) return;
            seen = true;
            frameRect = view->firstFrameRect();
            if (const QByteArray folder = qgetenv("VIRAMO_SCREENSHOTS"); !folder.isEmpty())
                view->grab().save(QString::fromUtf8(folder) + QStringLiteral("/first-frame.png"));
            // The centre of the frame's rectangle is sampled: if it still shows 0xFF336699, the
            // colour given to the canvas above, the frame was not drawn.
            if (view->grab().toImage().pixelColor(frameRect.center().toPoint()) == QColor(0x33, 0x66, 0x99))
                reached << QStringLiteral("the view shows the document, not the frame");
            // Every command waits: none runs on the copy, nor on the document under it.
            for (const char* name : {"actImageSize", "actCopy", "actSave", "actCropCanvas"})
                if (QAction* a = w.action(QString::fromLatin1(name))) a->trigger();
            // Checked after the four commands were triggered: the canvas must still be 300×200, so
            // none of them reached the document.
            if (d.canvas().width() != 300 || d.canvas().height() != 200)
                reached << QStringLiteral("the canvas changed");
        });
        // A 1 ms interval catches the first frame soon after it appears.
        poll.start(1);
        w.action(QStringLiteral("actOpen"))->trigger();
        poll.stop();
        QVERIFY2(seen, "no first frame was shown");
        QVERIFY2(reached.isEmpty(), qPrintable(reached.join(QStringLiteral("; "))));
        // Once the read has finished, the view no longer shows the frame.
        QVERIFY(!view->showingFirstFrame());
        // The whole picture, as read without a first frame.
        QCOMPARE(d.canvas().width(), 6000);
        QCOMPARE(d.canvas().height(), 4000);
        const Bitmap32 whole = ReadPictureFile(photo.toStdString());
        // The pixels are compared over pixelCount; this relies on the two pictures having the same
        // size, which the width and height checks above establish.
        QVERIFY(std::equal(whole.bits(), whole.bits() + whole.pixelCount(), d.canvas().bits()));
        // Drawn where the frame was: the view swaps without a jump.
        const QRectF shown(view->canvasToControl(QPointF(0, 0)), view->canvasToControl(QPointF(6000, 4000)));
        // Each edge of the picture, mapped to control coordinates, must lie within one unit of the
        // frame's rectangle.
        QVERIFY2(std::abs(shown.left() - frameRect.left()) < 1 && std::abs(shown.top() - frameRect.top()) < 1 &&
                     std::abs(shown.width() - frameRect.width()) < 1 &&
                     std::abs(shown.height() - frameRect.height()) < 1,
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4, picture %5,%6 %7x%8")
                                .arg(frameRect.left())
                                .arg(frameRect.top())
                                .arg(frameRect.width())
                                .arg(frameRect.height())
                                .arg(shown.left())
                                .arg(shown.top())
                                .arg(shown.width())
                                .arg(shown.height())));
    }

    void aPipeOrADeviceIsRefusedAndTheDocumentStays() {
        TMainForm w;
        w.show();
        QVERIFY(w.OpenFileByPath(picture(QStringLiteral("kept.png"))));
        const Bitmap32 before = w.document().canvas();
        // A named pipe called like a JPEG: opening it for reading would wait for a writer, so the
        // 5-second bound below shows that the form refuses it without reading.
        QVERIFY(::mkfifo(path(QStringLiteral("pipe.jpg")).toLocal8Bit().constData(), 0600) == 0);
        // A symbolic link to /dev/zero called like a HEIC file, whose reading would never reach an
        // end.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path(QStringLiteral("zero.heic"))));
        for (const QString& name : {QStringLiteral("pipe.jpg"), QStringLiteral("zero.heic")}) {
            QString message;
            // The message is captured instead of being shown in a box, so its exact text can be
            // compared.
            w.messageHandler = [&](const QString& text) { message = text; };
            QElapsedTimer clock;
            clock.start();
            QVERIFY(!w.OpenFileByPath(path(name)));
            QVERIFY2(clock.elapsed() < 5000, qPrintable(name));
            QCOMPARE(message, QStringLiteral("«%1» — не обычный файл, а устройство или канал.").arg(path(name)));
            // After each refusal the canvas still matches the snapshot taken from kept.png.
            QVERIFY(w.document().canvas().samePixels(before));
        }
        // The document path also stays on the earlier file.
        QCOMPARE(w.documentPath(), path(QStringLiteral("kept.png")));
        w.messageHandler = nullptr;
        // Clears the changed mark before w goes out of scope; the failing-save test shows that
        // close() asks a question while the mark is set.
        w.document().MarkSaved();
    }

    // For each extension, including an upper-case one, opening enables both the toolbar and the
    // menu save actions, while undo stays disabled, so opening records no undo step.
    void saveAnswersWhateverTheOpenedExtension() {
        TMainForm w;
        w.show();
        // The button and the menu entry agree, without the menu being opened.
        for (const char* name : {"photo.JPG", "photo.png", "photo.tif"}) {
            QVERIFY(w.OpenFileByPath(picture(QString::fromLatin1(name))));
            QVERIFY2(w.action(QStringLiteral("tbSave"))->isEnabled(), name);
            QVERIFY2(w.action(QStringLiteral("actSave"))->isEnabled(), name);
            QVERIFY(!w.action(QStringLiteral("actUndo"))->isEnabled());
        }
        w.document().MarkSaved();
    }

    void theSaveDialogStartsOnBitmapsThenOnTheEntryChosenLast() {
        TMainForm w;
        w.show();
        QVERIFY(w.OpenFileByPath(picture(QStringLiteral("entries.png"))));
        QList<int> offered;
        // The provider receives the entry the dialog would start on and may change it; returning
        // false cancels the save.
        w.saveNameProvider = [&](QString& name, int& entry) {
            offered << entry;
            name = path(QStringLiteral("entries-saved"));
            if (offered.size() == 1) entry = 5;  // PNG chosen
            return offered.size() <= 2;         // then cancelled
        };
        w.questionHandler = [](const QString&) { return QMessageBox::Yes; };  // replace the file
        w.action(QStringLiteral("actSaveAs"))->trigger();
        w.action(QStringLiteral("actSaveAs"))->trigger();
        w.action(QStringLiteral("actExportJpeg"))->trigger();  // an export chooses its own entry
        w.action(QStringLiteral("actSaveAs"))->trigger();
        // Trace: the first Save As starts on 2 and switches to 5, saving entries-saved.png; the
        // second starts on 5 and replaces that file; the JPEG export starts on its own 3 and is
        // cancelled; the last Save As then starts on 3, so the export's entry became the one
        // remembered.
        QCOMPARE(offered, (QList<int>{2, 5, 3, 3}));
        QVERIFY(QFile::exists(path(QStringLiteral("entries-saved.png"))));
        // WebP, the last entry, is remembered as itself, also when its quality dialog is closed.
        offered.clear();
        w.saveNameProvider = [&](QString& name, int& entry) {
            offered << entry;
            name = path(QStringLiteral("entries-webp"));
            entry = 7;
            // Only the first call goes on to save; the second records where the dialog starts and
            // cancels.
            return offered.size() == 1;
        };
        // Rejecting the quality dialog abandons the WebP save, yet entry 7 must still be
        // remembered.
        whenShown<TCompress>([](TCompress* c) { c->reject(); });
        w.action(QStringLiteral("actSaveAs"))->trigger();
        w.action(QStringLiteral("actSaveAs"))->trigger();
        // The first Save As starts on 3, left from the export above, and the next one on 7.
        QCOMPARE(offered, (QList<int>{3, 7}));
        w.document().MarkSaved();
    }

    void saveAsAppendsAMissingExtensionAndSaveWritesThereAgain() {
        TMainForm w;
        w.show();
        QVERIFY(w.OpenFileByPath(picture(QStringLiteral("source.png"))));
        // A red 10×10 layer at (30, 20), which only reaches a bitmap file once the layers are
        // flattened.
        w.document().AddPhotograph(Bitmap32(10, 10, 0xFFFF0000), 30, 20);
        QString answer = path(QStringLiteral("card"));
        w.saveNameProvider = [&](QString& name, int& entry) {
            name = answer;
            entry = 2;
            return true;
        };
        // The provider answers "card" with no extension, and the document path becomes card.bmp.
        QVERIFY(w.SaveAsClick(2));
        QCOMPARE(w.documentPath(), path(QStringLiteral("card.bmp")));
        QCOMPARE(w.document().modifiedMark(), kMarkChanged);  // the layer is in no file but flattened
        // The pixel at the layer's corner in the written file has the layer's colour, so the
        // flattened layer was saved.
        QCOMPARE(DecodePicture(bytes(path(QStringLiteral("card.bmp"))), PictureFormat::Bmp).pixel(30, 20), 0xFFFF0000u);
        answer = path(QStringLiteral("card.bmp"));
        w.questionHandler = [](const QString&) { return QMessageBox::Yes; };  // replace it
        // Answering with the full name card.bmp, and confirming the replacement, keeps that name
        // as given.
        QVERIFY(w.SaveAsClick(2));
        QCOMPARE(w.documentPath(), path(QStringLiteral("card.bmp")));  // a name with the extension is kept
        QVERIFY(!QFile::exists(path(QStringLiteral("card.bmp.bmp"))));
        QFile::remove(path(QStringLiteral("card.bmp")));
        w.document().AddPhotograph(Bitmap32(4, 4), 5, 5);
        // With a new layer present, choice 1 lets Save flatten the layers; Save then writes
        // card.bmp again, recreating the removed file, and the status shows its path.
        w.choiceHandler = [](const QString&, const QStringList&) { return 1; };  // flatten the layers and save
        QVERIFY(w.SaveClick());
        QVERIFY(QFile::exists(path(QStringLiteral("card.bmp"))));
        QCOMPARE(w.statusText(0), path(QStringLiteral("card.bmp")));
    }

    void projectsEnterTheRecentListOnceAndReopenExactly() {
        TMainForm w;
        w.show();
        QVERIFY(w.OpenFileByPath(picture(QStringLiteral("base.bmp"))));
        const Layer& l = w.document().AddPhotograph(Bitmap32(8, 8, 0x80FF00FF), 20, 20);
        // These fractions (1.5, 2.25, 9.5, 10.25) are exact in binary floating point, so the exact
        // comparison after reopening is meaningful.
        w.document().SetLayerLocation(l, {1.5f, 2.25f, 9.5f, 10.25f});
        w.saveNameProvider = [&](QString& name, int& entry) {
            name = path(QStringLiteral("work"));
            entry = 1;
            return true;
        };
        QVERIFY(w.SaveAsClick(2));
        w.questionHandler = [](const QString&) { return QMessageBox::Yes; };  // replace it
        // A second Save As to the same project, with the replacement confirmed; the recent list
        // must still hold work.zrt only once.
        QVERIFY(w.SaveAsClick(2));
        // "Сохранить" to the project renders the composition first: the selection is cleared.
        w.document().SetSelection(&l);
        QVERIFY(w.SaveClick());
        // Saving to the project leaves no layer selected.
        QVERIFY(!w.document().selection());
        const auto& captions = w.recentList().captions();
        QCOMPARE(std::count(captions.begin(), captions.end(), path(QStringLiteral("work.zrt")).toStdString()), 1);
        QVERIFY(w.OpenFileByPath(path(QStringLiteral("work.zrt"))));
        QCOMPARE(w.document().bitmapLayerCount(), 1);
        // After reopening, the single layer is selected again, with its location restored exactly.
        QCOMPARE(w.document().selection()->location, (FloatRect{1.5f, 2.25f, 9.5f, 10.25f}));
        QVERIFY(w.action(QStringLiteral("tbSave"))->isEnabled());
        w.document().MarkSaved();
    }

    void saveRightAfterNewAsksForAName() {
        TMainForm w;
        w.show();
        whenShown<TTemplates>([](TTemplates* t) {
            t->Shabl->setCurrentIndex(7);  // "640 x 480"
            t->accept();
        });
        // NewClick shows the templates dialog, which the whenShown handler above answers.
        w.NewClick();
        QCOMPARE(w.document().canvas().width(), 640);
        // The new 640-wide page starts white.
        QCOMPARE(w.document().canvas().pixel(3, 3), 0xFFFFFFFFu);
        QCOMPARE(w.statusText(0), QStringLiteral("Новый проект"));
        QVERIFY(w.documentPath().isEmpty());
        bool asked = false;
        // Records that SaveClick asked for a name, then cancels.
        w.saveNameProvider = [&](QString&, int&) {
            asked = true;
            return false;  // cancelled
        };
        QVERIFY(!w.SaveClick());
        QVERIFY(asked);
        QCOMPARE(w.document().modifiedMark(), kMarkChanged);  // a cancelled save saved nothing
        w.document().MarkSaved();
    }

    void aSaveThatFailsPartWayKeepsTheOldFileAndTheChangedMark() {
        TMainForm w;
        w.show();
        // The picture is made large at 800×600 so its file spans more than the one chunk the fault
        // hook below lets through.
        const QString file = picture(QStringLiteral("keep.bmp"), 800, 600);
        QVERIFY(w.OpenFileByPath(file));
        const Bytes before = bytes(file);
        w.document().AddPhotograph(Bitmap32(100, 100, 0xFF00FF00), 400, 300);
        QCOMPARE(w.document().modifiedMark(), kMarkChanged);
        // The hook is global and lets only chunk 0 succeed, so the write fails part way; it is
        // reset right after, so that no later save fails.
        SetWriteFaultHook([](int chunk) { return chunk < 1; });  // the disk fills after the first megabyte
        dismissMessage();
        QVERIFY(!w.SaveClick());
        SetWriteFaultHook(nullptr);
        // After the failed write the old file is byte-identical to the snapshot.
        QVERIFY(bytes(file) == before);
        QCOMPARE(w.document().modifiedMark(), kMarkChanged);
        int asked = 0;
        w.questionHandler = [&](const QString&) {
            ++asked;
            return QMessageBox::Cancel;
        };
        // Cancel in the question keeps the window open, and the question is asked exactly once.
        QVERIFY(!w.close());  // closing still asks
        QCOMPARE(asked, 1);
        // Yes with a save that fails keeps the program open too.
        SetWriteFaultHook([](int) { return false; });
        w.questionHandler = [&](const QString&) { return QMessageBox::Yes; };
        dismissMessage();
        QVERIFY(!w.close());
        SetWriteFaultHook(nullptr);
        w.document().MarkSaved();
    }

    void jpegAndGifDialogsWriteWhatTheyShow() {
        TMainForm w;
        w.show();
        QVERIFY(w.OpenFileByPath(picture(QStringLiteral("dlg.png"))));
        // The slider and the spin box of the compress dialog follow each other both ways, as the
        // two pairs of settings and checks show.
        auto* slider = w.compress()->findChild<QSlider*>(QStringLiteral("TrackBar1"));
        auto* number = w.compress()->findChild<QSpinBox*>(QStringLiteral("ImageWidth"));
        slider->setValue(33);
        QCOMPARE(number->value(), 33);
        number->setValue(81);
        QCOMPARE(slider->value(), 81);
        // The two ends of the quality range, 1 and 100, must both produce a readable JPEG.
        for (int q : {1, 100}) {
            w.saveNameProvider = [&, q](QString& name, int& entry) {
                name = path(QStringLiteral("q%1").arg(q));
                entry = 3;
                return true;
            };
            // Sets the quality, then clicks the dialog's button named Button1, after which the
            // file must exist with the picture's width of 60.
            whenShown<TCompress>([q](TCompress* c) {
                c->setQuality(q);
                c->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
            });
            QVERIFY(w.SaveAsClick(3));
            QCOMPARE(LoadPicture(path(QStringLiteral("q%1.jpg").arg(q)).toStdString()).width(), 60);
        }
        // Closing the JPEG dialog without saving writes nothing and changes nothing.
        w.saveNameProvider = [&](QString& name, int& entry) {
            name = path(QStringLiteral("never"));
            entry = 3;
            return true;
        };
        const QString before = w.documentPath();
        // Rejecting the dialog makes SaveAsClick return false, writes no never.jpg and leaves the
        // document path as it was.
        whenShown<TCompress>([](TCompress* c) { c->reject(); });
        QVERIFY(!w.SaveAsClick(3));
        QVERIFY(!QFile::exists(path(QStringLiteral("never.jpg"))));
        QCOMPARE(w.documentPath(), before);
        // The GIF dialog names the picture's real number of colours.
        w.document().AddPhotograph(Bitmap32(5, 5, 0xFFFF0000), 10, 10);
        w.saveNameProvider = [&](QString& name, int& entry) {
            name = path(QStringLiteral("two"));
            entry = 4;
            return true;
        };
        QString notice;
        whenShown<TGifType>([&](TGifType* g) {
            notice = g->notice();
            g->setBits(1);
            g->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        });
        QVERIFY(w.SaveAsClick(4));
        QCOMPARE(notice, QStringLiteral("Информация: сохраняемое изображение содержит 2 цветов."));
        QVERIFY(QFile::exists(path(QStringLiteral("two.gif"))));
    }

    void undoAndRedoThroughTheMenu() {
        TMainForm w;
        w.show();
        QVERIFY(w.OpenFileByPath(picture(QStringLiteral("u.png"))));
        // The undo step is recorded before the edit, so it holds the picture as opened.
        RecordUndo(w.document(), UndoKind::Effect);
        test::Edit(w.document(), [](DocumentEdit& e) { e.canvas().clear(0xFF000000); });
        QVERIFY(w.action(QStringLiteral("actUndo"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("tbUndo"))->isEnabled());
        w.action(QStringLiteral("actUndo"))->trigger();
        // Undo brings back 0xFF204080, the colour picture() fills with, and as the only step it
        // disables undo.
        QCOMPARE(w.document().canvas().pixel(0, 0), 0xFF204080u);
        QVERIFY(!w.action(QStringLiteral("actUndo"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("tbRedo"))->isEnabled());
        // Redo through the toolbar action restores the black canvas.
        w.action(QStringLiteral("tbRedo"))->trigger();
        QCOMPARE(w.document().canvas().pixel(0, 0), 0xFF000000u);
        w.document().MarkSaved();
    }

    void pageDialogFollowsItsTimer() {
        TTemplates t;
        // Screenshots are taken only when VIRAMO_SCREENSHOTS names a folder; the checks below run
        // either way.
        if (const QByteArray folder = qgetenv("VIRAMO_SCREENSHOTS"); !folder.isEmpty()) {
            t.show();
            t.grab().save(QString::fromUtf8(folder) + QStringLiteral("/new-page.png"));
            TMainForm w;
            w.gifType()->setColourCount(321424);
            w.gifType()->show();
            w.gifType()->grab().save(QString::fromUtf8(folder) + QStringLiteral("/gif.png"));
            w.compress()->show();
            w.compress()->grab().save(QString::fromUtf8(folder) + QStringLiteral("/jpeg.png"));
        }
        t.Shabl->setCurrentIndex(1);  // A4
        QCOMPARE(t.WI->value(), 297);
        QCOMPARE(t.CEP->currentIndex(), 1);
        QVERIFY(t.Alba->isChecked());
        t.Book->click();
        QCOMPARE(t.WI->value(), 210);
        // QTRY_COMPARE retries until the value arrives, because the page size is not updated at
        // once.
        QTRY_COMPARE(t.NewPageWidth(), 595);
        QVERIFY(t.Book->isChecked());
        t.Resol->setValue(300);
        // 297 mm at 300 per inch: 297 / 25.4 × 300 ≈ 3507.9, which rounds to 3508.
        QCOMPARE(t.NewPageHeight(), 3508);
        // 4 bytes per pixel, rounded to the nearest KiB: 2480 × 3508 × 4 = 34,799,360; adding 512
        // and dividing by 1024 gives 33984.
        QCOMPARE(t.sizeLabel(), QString::number((2480LL * 3508 * 4 + 512) / 1024));
        t.CEP->setCurrentIndex(0);
        QCOMPARE(t.WI->value(), 2480);
    }
};

QTEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"
