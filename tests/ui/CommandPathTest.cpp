// The command path: long work runs off the window's thread while the window
// repaints and the progress moves; "Отмена" leaves the document as it was;
// an allocation that fails ends in a message, not a broken document.
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <cstdlib>
#include <vector>

#include "UiTestUtil.h"
#include "../core/HeifGrid.h"

#include "core/document/Locations.h"
#include "core/util/LargeAlloc.h"
#include "core/codecs/Picture.h"
#include "core/util/FileIO.h"
#include "ui/app/MainUnit.h"
#include "ui/document/CompMode.h"
#include "ui/output/PrintG32.h"
#include "ui/processing/DeFocus.h"
#include "ui/processing/Im_rasm.h"
#include "ui/text/TextUnit.h"
#include "ui/widgets/GaugeBar.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;

class CommandPathTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // Runs before each test function, so every window built afterwards finds its program data in
    // the temporary folder.
    void init() { SetProgramFolder(dir_.path().toStdString()); }

    // Replaces the save dialog with a provider that returns a file in the temporary folder. The
    // entry picks the format: 1 for a project, 3 for JPEG and 5 for PNG, as the cases below use
    // it.
    bool saveAs(TMainForm& w, const QString& name, int entry) {
        w.saveNameProvider = [&](QString& chosen, int& e) {
            chosen = dir_.filePath(name);
            e = entry;
            return true;
        };
        return w.SaveAsClick(entry);
    }

    // Runs a command on a 6000 x 4000 picture (the command opens its own when
    // there is no canvas): the window paints while it runs and the progress rises.
    // counts, when given, says which moments of the command the samples are taken from.
    void runsOffTheWindowThread(const char* name, const std::function<bool(TMainForm&)>& run, bool canvas,
                                const std::function<bool(TMainForm&)>& counts = nullptr) {
        TMainForm w;
        w.resize(900, 600);
        w.show();
        // The command's name is put in front of the message, so a failure shows which command
        // spoke.
        w.messageHandler = [&](const QString& text) { QFAIL(qPrintable(QString::fromUtf8(name) + ": " + text)); };
        Document& d = w.document();
        if (canvas) {
            d.setCanvas(GradientPicture(6000, 4000));
        }
        PaintCounter counter;
        w.view()->viewport()->installEventFilter(&counter);
        std::vector<double> seen;
        // -1 marks "no counted tick yet". paintsAtEnd moves on each counted tick, so the
        // difference is the number of paints between the first and last counted samples.
        int paintsAtStart = -1, paintsAtEnd = -1;
        QTimer sampler;
        // Often enough to see a mirror of 24 MP (some 30 ms) several times.
        sampler.setInterval(2);
        connect(&sampler, &QTimer::timeout, [&] {
            const double p = w.runner().progress();
            // A tick is skipped when no job is running, or when counts rejects the moment. In the
            // print case, for example, only ticks with the print dialog visible are counted.
            if (p < 0 || (counts && !counts(w))) return;
            if (paintsAtStart < 0) paintsAtStart = counter.paints;
            paintsAtEnd = counter.paints;
            seen.push_back(p);
            w.view()->viewport()->update();  // the window must still paint
        });
        sampler.start();
        // run returns its own check that the command's result reached the document.
        QVERIFY2(run(w), name);
        sampler.stop();
        QVERIFY2(seen.size() >= 2, name);
        QVERIFY2(seen.back() > seen.front(), name);
        // At least one paint must have happened between the first and last counted samples.
        QVERIFY2(paintsAtEnd > paintsAtStart, name);
        QVERIFY(!w.runner().busy());
        d.MarkSaved();
    }

    // A blur of strength 40 on 24 million pixels. It is cancelled once the progress passes 0.12,
    // and nothing of it must remain.
    void aLongBlurRepaintsShowsProgressAndCancelsCleanly() {
        TMainForm w;
        w.resize(1000, 700);
        w.show();
        Document& d = w.document();
        d.setCanvas(GradientPicture(6000, 4000));
        d.MarkSaved();
        // A copy taken before the command, so the canvas can be compared pixel by pixel after the
        // cancel.
        const Bitmap32 before = d.canvas();
        PaintCounter counter;
        w.view()->viewport()->installEventFilter(&counter);
        std::vector<double> seen;
        // The paint count at the first running tick. The final count must exceed it.
        int paintsWhileRunning = -1;
        bool shot = false;
        QTimer sampler;
        sampler.setInterval(25);
        connect(&sampler, &QTimer::timeout, [&] {
            const double p = w.runner().progress();
            if (p < 0) return;
            if (paintsWhileRunning < 0) paintsWhileRunning = counter.paints;
            seen.push_back(p);
            w.view()->viewport()->update();  // the window must still paint
            // When VIRAMO_SCREENSHOTS names a folder, one grab of the window is saved there, taken
            // once the progress passes 0.05.
            if (const QByteArray f = qgetenv("VIRAMO_SCREENSHOTS"); !f.isEmpty() && !shot && p > 0.05) {
                shot = true;
                w.grab().save(QString::fromUtf8(f) + QStringLiteral("/long-effect.png"));
            }
            // After 0.12 the click repeats on every later tick until the job stops reporting
            // progress.
            if (p > 0.12) w.findChild<QPushButton*>(QStringLiteral("JobCancel"))->click();
        });
        sampler.start();
        // The handler is registered before the action fires, so the dialog the action opens gets
        // its value and is accepted without a user.
        whenShown<TDeFoc>([](TDeFoc* dlg) {
            dlg->findChild<TGaugeBar*>(QStringLiteral("Value"))->setPosition(40);  // 41 passes of split blur
            dlg->accept();
        });
        w.action(QStringLiteral("actBlur"))->trigger();
        sampler.stop();
        QVERIFY2(seen.size() >= 3, "the progress was seen while the work ran");
        QVERIFY(seen.back() > seen.front());
        // The progress never went back between two samples.
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QVERIFY(counter.paints > paintsWhileRunning);
        // Cancelled: the canvas byte for byte as before, no undo record, no change mark.
        QVERIFY(d.canvas().samePixels(before));
        QCOMPARE(d.undo().undoKind, UndoKind::None);
        QCOMPARE(d.modifiedMark(), kMarkSaved);
        QVERIFY(!w.runner().busy());
        // No override cursor is left behind after the cancelled job.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(w.action(QStringLiteral("actBlur"))->isEnabled());
    }

    // A photograph stored as a grid of tiles opens tile by tile: the progress
    // rises with the tiles, and "Отмена" stops the reading and leaves the open
    // document as it was.
    void aGridPhotographOpensWithProgressAndCancelsCleanly() {
        // `command -v` returns non-zero when heif-enc is not on the PATH. In that case the test is
        // skipped instead of failing.
        if (std::system("command -v heif-enc >/dev/null 2>&1") != 0)
            QSKIP("heif-enc is missing: scripts/setup.sh installs it (package libheif-examples)");
        std::vector<test::heifbox::Coded> tiles;
        // Four 256 x 256 tiles that differ from each other. Each pixel is XORed with i * 0x304050,
        // so tile 0 stays the plain gradient.
        for (int i = 0; i < 4; ++i) {
            const std::string png = dir_.filePath(QStringLiteral("tile.png")).toStdString();
            const std::string heic = dir_.filePath(QStringLiteral("tile.heic")).toStdString();
            Bitmap32 b = GradientPicture(256, 256);
            for (std::size_t k = 0; k < b.pixelCount(); ++k) b.bits()[k] ^= static_cast<Color32>(i * 0x304050);
            SavePicture(png, b);
            // The same file names are overwritten on each pass. Only the coded data taken from
            // each file is kept.
            QCOMPARE(std::system(("heif-enc -q 80 -o '" + heic + "' '" + png + "' >/dev/null 2>&1").c_str()), 0);
            tiles.push_back(test::heifbox::TakeCoded(ReadFileBytes(heic)));
        }
        std::vector<test::heifbox::Coded> grid;
        // A 16 x 16 grid of 256 tiles cycling through the four codings gives a 4096 x 4096
        // photograph.
        for (int i = 0; i < 16 * 16; ++i) grid.push_back(tiles[static_cast<std::size_t>(i % 4)]);
        const QString photo = dir_.filePath(QStringLiteral("grid.heic"));
        WriteFileAtomic(photo.toStdString(), test::heifbox::Grid(grid, 16, 16, 256, 256));

        TMainForm w;
        w.show();
        const QString kept = dir_.filePath(QStringLiteral("kept.png"));
        SavePicture(kept.toStdString(), GradientPicture(300, 200));
        // A small picture is opened first, so there is an open document that the cancelled open
        // must leave untouched.
        QVERIFY(w.OpenFileByPath(kept));
        const Bitmap32 before = w.document().canvas();
        const int mark = w.document().modifiedMark();
        // The handler is set only after the first open, so that only messages during the grid open
        // fail the test.
        w.messageHandler = [&](const QString& text) { QFAIL(qPrintable(text)); };
        std::vector<double> seen;
        QTimer sampler;
        sampler.setInterval(2);
        connect(&sampler, &QTimer::timeout, [&] {
            const double p = w.runner().progress();
            // Ticks are recorded only while "Отмена" is enabled, meaning the open can still be
            // stopped.
            if (p < 0 || !w.findChild<QPushButton*>(QStringLiteral("JobCancel"))->isEnabled()) return;
            seen.push_back(p);
            if (p > 0.05) w.findChild<QPushButton*>(QStringLiteral("JobCancel"))->click();
        });
        sampler.start();
        // A cancelled open returns false.
        QVERIFY(!w.OpenFileByPath(photo));
        sampler.stop();
        QVERIFY2(seen.size() >= 2 && seen.back() > seen.front(), "the progress rose while the tiles were read");
        QVERIFY2(seen.back() < 0.5, "the reading was stopped part way");
        QVERIFY(w.document().canvas().samePixels(before));
        QCOMPARE(w.documentPath(), kept);
        QCOMPARE(w.document().modifiedMark(), mark);
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Команда отменена."));
        QVERIFY(!w.runner().busy());
        // The handler is cleared before the window is destroyed at the end of the scope.
        w.messageHandler = nullptr;
    }

    // A 1200 x 800 inversion run through the runner. The result must arrive once, together with a
    // single undo record.
    void aFinishedJobChangesTheDocumentOnceWithOneUndoRecord() {
        TMainForm w;
        w.show();
        Document& d = w.document();
        d.setCanvas(GradientPicture(1200, 800));
        const Bitmap32 before = d.canvas();
        bool enabledWhileRunning = true;
        QTimer sampler;
        sampler.setInterval(5);
        connect(&sampler, &QTimer::timeout, [&] {
            if (w.runner().busy())
                enabledWhileRunning = enabledWhileRunning && w.action(QStringLiteral("actInvert"))->isEnabled();
        });
        sampler.start();
        w.action(QStringLiteral("actInvert"))->trigger();
        sampler.stop();
        // Inversion flips the colour bits and keeps alpha. For example, 0xFF102030 becomes
        // 0xFFEFDFCF.
        QCOMPARE(d.canvas().pixel(10, 20), before.pixel(10, 20) ^ 0x00FFFFFFu);
        QCOMPARE(d.undo().undoKind, UndoKind::Effect);
        // The undo record holds the canvas exactly as it was before the command.
        QVERIFY(d.undo().undoImage.samePixels(before));
        QVERIFY(w.action(QStringLiteral("actInvert"))->isEnabled());
        d.MarkSaved();
    }

    // Reading and writing files on a picture of 6000 x 4000: the work runs on
    // the worker, the window keeps painting and the progress rises.
    void fileCommandsRunOffTheWindowThread() {
        const QString photo = dir_.filePath(QStringLiteral("big.jpg"));
        // One 6000 x 4000 JPEG is written once and shared by the open and add-photo cases.
        WriteFileAtomic(photo.toStdString(), EncodePicture(GradientPicture(6000, 4000), PictureFormat::Jpeg));
        struct Case {
            const char* name;
            std::function<bool(TMainForm&)> run;
        } cases[] = {
            {"open", [&](TMainForm& w) { return w.OpenFileByPath(photo); }},
            {"add photo",
             [&](TMainForm& w) {
                 // Stands in for the file dialog, so the action adds the large photograph.
                 w.openNameProvider = [&] { return photo; };
                 w.action(QStringLiteral("actAddPhoto"))->trigger();
                 return w.document().layerCount() > 0;
             }},
            {"save as project", [&](TMainForm& w) { return saveAs(w, QStringLiteral("card.zrt"), 1); }},
            {"export PNG", [&](TMainForm& w) { return saveAs(w, QStringLiteral("card.png"), 5); }},
            {"export JPEG",
             [&](TMainForm& w) {
                 // The JPEG export shows a TCompress dialog, which is confirmed with its Button1.
                 whenShown<TCompress>(
                     [](TCompress* c) { c->findChild<QPushButton*>(QStringLiteral("Button1"))->click(); });
                 return saveAs(w, QStringLiteral("card.jpg"), 3);
             }},
        };
        // Only "open" starts without a canvas, because it brings its own picture. The other cases
        // get a 6000 x 4000 canvas first.
        for (const Case& c : cases) runsOffTheWindowThread(c.name, c.run, QByteArray(c.name) != "open");
    }

    // A caption over a 6000 x 4000 picture: its text is drawn on the worker, as above.
    void captionIsDrawnOffTheWindowThread() {
        runsOffTheWindowThread(
            "caption",
            [](TMainForm& w) {
                // Sixty long lines in a large font: a caption of several thousand pixels each way.
                QStringList text;
                for (int i = 0; i < 60; ++i)
                    text << QStringLiteral("Поздравляем с праздником! Счастья, здоровья и тепла, строка %1").arg(i);
                // Sets the font size and text in the caption dialog, then confirms it once the
                // action shows it.
                whenShown<TTexter>([&](TTexter* t) {
                    t->findChild<QComboBox*>(QStringLiteral("FoSize"))->setEditText(QStringLiteral("64"));
                    t->findChild<QTextEdit*>(QStringLiteral("Rtf"))->setPlainText(text.join(QLatin1Char('\n')));
                    t->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
                });
                w.action(QStringLiteral("actAddCaption"))->trigger();
                // The caption arrives as exactly one bitmap layer.
                return w.document().bitmapLayerCount() == 1;
            },
            true);
    }

    // Turning, mirroring and printing a 6000 x 4000 picture: as above.
    void layerAndPrintCommandsRunOffTheWindowThread() {
        // Adds a 6000 x 4000 photograph and places it over the whole 6000 x 4000 canvas. It
        // returns the layer so the case can inspect its bitmap afterwards.
        const auto withLayer = [](TMainForm& w) {
            Document& d = w.document();
            const Layer& l = d.AddPhotograph(GradientPicture(6000, 4000), 3000, 2000);
            d.SetLayerLocation(l, {0, 0, 6000, 4000});
            w.view()->viewport()->repaint();  // shown before the command, as a user sees it
            return &l;
        };
        const QString pdf = dir_.filePath(QStringLiteral("print.pdf"));
        struct Case {
            const char* name;
            std::function<bool(TMainForm&)> run;
            std::function<bool(TMainForm&)> counts;
        } cases[] = {
            {"turn",
             [&](TMainForm& w) {
                 const Layer* l = withLayer(w);
                 w.action(QStringLiteral("actRotateRight"))->trigger();
                 // Turning right swaps the sides, so the 6000-wide layer becomes 4000 wide.
                 return l->bitmap.width() == 4000 && w.document().undo().undoKind == UndoKind::Geom;
             }},
            {"mirror",
             [&](TMainForm& w) {
                 const Layer* l = withLayer(w);
                 // The top-right pixel, at x = 5999, must end up at x = 0 after the horizontal
                 // mirror.
                 const Color32 corner = l->bitmap.pixel(5999, 0);
                 w.action(QStringLiteral("actMirrorHorizontal"))->trigger();
                 return l->bitmap.pixel(0, 0) == corner && w.document().undo().undoKind == UndoKind::Effect;
             }},
            {"print to PDF",
             [&](TMainForm& w) {
                 whenShown<TZRTPrint>([&](TZRTPrint* dialog) {
                     // The PDF file name comes from this provider instead of a dialog.
                     dialog->pdfNameProvider = [&] { return pdf; };
                     auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("MyPrinters"));
                     printers->setCurrentIndex(printers->count() - 1);
                     dialog->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
                 });
                 w.action(QStringLiteral("actPrint"))->trigger();
                 // The print counts as done when the PDF file is non-empty and the dialog has
                 // closed.
                 return QFileInfo(pdf).size() > 0 && !w.findChild<TZRTPrint*>()->isVisible();
             },
             // The printing itself, not the composition made before the dialog opens.
             [](TMainForm& w) {
                 auto* dialog = w.findChild<TZRTPrint*>();
                 return dialog && dialog->isVisible();
             }},
        };
        // Every case starts from a 6000 x 4000 canvas and counts only the moments its counts
        // function accepts.
        for (const Case& c : cases) runsOffTheWindowThread(c.name, c.run, true, c.counts);
    }

    void anAllocationThatFailsEndsInAMessageAndLeavesTheDocument() {
        TMainForm w;
        w.show();
        Document& d = w.document();
        d.setCanvas(GradientPicture(3000, 3000));
        d.MarkSaved();
        const Bitmap32 before = d.canvas();
        QString message;
        w.messageHandler = [&](const QString& text) { message = text; };
        // 60 << 20 is 62,914,560 bytes. The 3000 x 3000 canvas at 4 bytes a pixel (36,000,000
        // bytes) fits under it; 9000 x 9000 x 4 (324,000,000 bytes) does not.
        SetLargeAllocationLimit(std::size_t{60} << 20);
        whenShown<TRasm>([](TRasm* r) {
            r->findChild<QSpinBox*>(QStringLiteral("UpDown1"))->setValue(9000);  // 9000 x 9000, 324 MB
            r->accept();
        });
        w.action(QStringLiteral("actImageSize"))->trigger();
        // Reset right after the command, before any QVERIFY failure can return early from the
        // function.
        SetLargeAllocationLimit(0);
        // The message must mention memory, and on failure its text is shown.
        QVERIFY2(message.contains(QStringLiteral("памяти")), qPrintable(message));
        QVERIFY(d.canvas().samePixels(before));
        QCOMPARE(d.canvas().width(), 3000);
        QCOMPARE(d.undo().undoKind, UndoKind::None);
        // The failed resize left neither an undo record nor a change mark.
        QCOMPARE(d.modifiedMark(), kMarkSaved);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(!w.runner().busy());
    }
};

QTEST_MAIN(CommandPathTest)
#include "CommandPathTest.moc"
