// The composition tabs' commands on a 6000 x 4000 photograph: "Просмотр"
// (the card step), "Готово", "Добавить украшение" and the preset perspective
// work off the window's thread; the window keeps painting, the progress
// rises, and the document changes once, when the work is done.
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "UiTestUtil.h"

#include "core/codecs/Jpeg.h"
#include "core/codecs/Picture.h"
#include "core/document/Files.h"
#include "core/document/Locations.h"
#include "core/util/FileIO.h"
#include "ui/app/MainUnit.h"
#include "ui/widgets/ImgView.h"
#include "ui/widgets/ThumbStrip.h"

using namespace viramo;

namespace {

// 6000 x 4000 is 24 million pixels. The photograph, card, mask and decoration are all built at
// this size so that each step lasts long enough to be sampled several times while it runs.
constexpr int kW = 6000, kH = 4000;

// What the window did while one command ran.
struct Watched {
    // Progress values in the order they were read. Only ticks where the runner reported a
    // non-negative progress are recorded.
    std::vector<double> progress;
    // Paints counted from the first tick that saw a running job up to the last such tick. Paints
    // that happened before the job are excluded.
    int paintsWhileRunning = 0;
};

// The sampler fires only while command() is inside an event loop on this thread. Samples taken
// therefore show that the command kept the window's loop turning until its job ended.
Watched Watch(TMainForm& w, const std::function<void()>& command) {
    PaintCounter counter;
    w.view()->viewport()->installEventFilter(&counter);
    Watched seen;
    // -1 means no running tick has been seen yet. The baseline is taken at the first tick with a
    // job running, not when the timer starts.
    int paintsAtStart = -1;
    QTimer sampler;
    sampler.setInterval(10);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const double p = w.runner().progress();
        // A negative progress is read as no job running, and such ticks are skipped.
        if (p < 0) return;
        if (paintsAtStart < 0) paintsAtStart = counter.paints;
        seen.paintsWhileRunning = counter.paints - paintsAtStart;
        seen.progress.push_back(p);
        // The counter can only grow if the event loop actually serves this request while the job
        // is still going.
        w.view()->viewport()->update();  // the window must still paint
    });
    sampler.start();
    command();
    sampler.stop();
    // The counter is detached before it goes out of scope, so the next Watch starts from a fresh
    // count.
    w.view()->viewport()->removeEventFilter(&counter);
    return seen;
}

}  // namespace

// Both test functions share one temporary folder that holds the program's data. initTestCase fills
// it once.
class CardPathTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // Looks the button up by its object name among all descendants of the window.
    QPushButton* button(TMainForm& w, const char* name) { return w.findChild<QPushButton*>(QString::fromUtf8(name)); }

private slots:
    // Runs once, before either test function. It writes the card set and the decoration, then
    // points the program folder at them.
    void initTestCase() {
        // A print-size card of the photograph's size, its in-mask with a
        // window, its description; and a decoration as large.
        const std::string program = dir_.path().toStdString() + "/program";
        // The card picture, its in-mask and its INI description all share the base name 01 inside
        // this folder.
        const std::string classic = program + "/Mixes/Classic";
        QDir().mkpath(QString::fromStdString(classic + "/Inmask"));
        QDir().mkpath(QString::fromStdString(program + "/Decor"));
        Bitmap32 card(kW, kH, 0xFFC08040u);
        WriteFileAtomic(classic + "/01.jpg", EncodeJpeg(card, 90));
        Bitmap32 mask(kW, kH, 0xFFFFFFFFu);
        // The mask's window is a rectangle starting at (800, 500), 4400 wide and 3000 high. The
        // rest of the mask keeps the fill value set above.
        for (int y = 500; y < 3500; ++y)
            for (int x = 800; x < 5200; ++x) mask.setPixel(x, y, 0xFF000000u);
        WriteFileAtomic(classic + "/Inmask/01.jpg", EncodePicture(mask, PictureFormat::Png));
        // CRLF line ends. Here x1 and y1 equal the window's width and height, 4400 and 3000, not
        // its far corner at (5200, 3500).
        const std::string ini = "[Frame]\r\nx0=800\r\ny0=500\r\nx1=4400\r\ny1=3000\r\n";
        WriteFileAtomic(classic + "/01.INI", Bytes(ini.begin(), ini.end()));
        Bitmap32 decoration = GradientPicture(kW, kH);
        // One changed pixel makes the decoration differ from the photograph's gradient of the same
        // size.
        decoration.setPixel(1, kH - 1, 0xFFFFFFFFu);
        WriteFileAtomic(program + "/Decor/01.png", EncodePicture(decoration, PictureFormat::Png));
        // This must be set before any TMainForm is built, so that its strips read the card and
        // decoration written above.
        SetProgramFolder(program);
        // Qt's standard paths read XDG_DATA_HOME, so per-user data written while the tests run
        // stays inside the temporary folder.
        qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toUtf8());
    }

    void compositionCommandsRunOffTheWindowThread() {
        TMainForm w;
        w.resize(1000, 700);
        w.show();
        // Any message shown to the user fails the test, because every step is expected to finish
        // quietly.
        w.messageHandler = [&](const QString& text) { QFAIL(qPrintable(text)); };
        Document& d = w.document();
        d.setCanvas(GradientPicture(kW, kH));
        d.TakeCanvasAsPhoto();
        auto* matview = w.findChild<TThumbStrip*>(QStringLiteral("MATVIEW"));
        auto* davis = w.findChild<TThumbStrip*>(QStringLiteral("DAVIS"));
        // QTRY polls while spinning the event loop, so the strips can fill in the meantime. It
        // waits up to 20 seconds for one card and one decoration.
        QTRY_VERIFY_WITH_TIMEOUT(matview->count() == 1 && davis->count() == 1, 20000);
        matview->setSelectedIndex(0);
        davis->setSelectedIndex(0);

        struct Step {
            const char* name;
            std::function<void()> run;
            std::function<bool()> done;
        } steps[] = {
            {"card step", [&] { button(w, "Button3")->click(); },
             [&] { return d.bitmapLayerCount() == 2 && d.bitmapSelected() && d.canvas().width() == kW; }},
            {"decoration", [&] { button(w, "Button9")->click(); },
             [&] { return d.bitmapLayerCount() == 3 && d.undo().undoKind == UndoKind::Effect; }},
            {"Готово", [&] { button(w, "Button6")->click(); },
             [&] { return d.bitmapLayerCount() == 0 && d.canvas().width() == kW; }},
            {"preset perspective", [&] { button(w, "Button13")->click(); },
             [&] { return d.undo().undoKind == UndoKind::Holst && d.changed(); }},
        };
        // The steps build on each other. The card step leaves 2 bitmap layers, the decoration
        // makes 3, "Готово" merges them to 0, and the perspective runs on that result.
        for (const Step& s : steps) {
            // Watch returns only when the step's command has finished, so done() is checked
            // against the final document.
            const Watched seen = Watch(w, s.run);
            QVERIFY2(s.done(), s.name);
            QVERIFY2(seen.progress.size() >= 2, s.name);
            // A strictly rising progress between the first and last samples shows that the
            // progress moved while the job ran.
            QVERIFY2(seen.progress.back() > seen.progress.front(), s.name);
            QVERIFY2(seen.paintsWhileRunning > 0, s.name);
            QVERIFY(!w.runner().busy());
        }
        d.MarkSaved();
    }

    // "Отмена" while the card is being made: the document as it was, no session begun.
    void aCancelledCardStepChangesNothing() {
        TMainForm w;
        w.resize(1000, 700);
        w.show();
        Document& d = w.document();
        d.setCanvas(GradientPicture(kW, kH));
        d.TakeCanvasAsPhoto();
        // The document starts marked saved, so the mark check below proves the cancelled step left
        // no change.
        d.MarkSaved();
        auto* matview = w.findChild<TThumbStrip*>(QStringLiteral("MATVIEW"));
        QTRY_VERIFY_WITH_TIMEOUT(matview->count() == 1, 20000);
        matview->setSelectedIndex(0);
        QTimer canceller;
        canceller.setInterval(5);
        // Every 5 ms, as long as a job reports a progress, "Отмена" is clicked. That can happen
        // more than once before the job stops.
        connect(&canceller, &QTimer::timeout, [&] {
            if (w.runner().progress() >= 0) w.findChild<QPushButton*>(QStringLiteral("JobCancel"))->click();
        });
        canceller.start();
        // The click returns only after the job has ended or been cancelled, so the checks below
        // see the final state.
        button(w, "Button3")->click();
        canceller.stop();
        // No layer was added, so the card never reached the document.
        QCOMPARE(d.layerCount(), 0);
        QCOMPARE(d.canvas().width(), kW);
        QCOMPARE(d.modifiedMark(), kMarkSaved);
        // "Готово" stays disabled, which means no card session was begun.
        QVERIFY(!button(w, "Button6")->isEnabled());
        QVERIFY(!w.runner().busy());
    }
};

QTEST_MAIN(CardPathTest)
#include "CardPathTest.moc"
