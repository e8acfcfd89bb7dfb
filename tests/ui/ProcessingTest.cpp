// The effect dialogs, brightness/contrast and the effect catalogue, offscreen.
#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include "../core/EditFixture.h"
#include "UiTestUtil.h"

#include "core/document/Locations.h"
#include "core/fx/Filters.h"
#include "ui/app/MainUnit.h"
#include "ui/widgets/ImgView.h"
#include "ui/processing/BridContr.h"
#include "ui/processing/Brosa.h"
#include "ui/processing/Effect_gen.h"
#include "ui/processing/SprayUnit.h"
#include "ui/widgets/GaugeBar.h"

using namespace viramo;

namespace {

Bitmap32 Picture() {
    Bitmap32 b(120, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) b.setPixel(x, y, MakeColor32(x * 2, y * 3, (x + y) & 255, 255));
    return b;
}
}  // namespace

class ProcessingTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void init() {
        QDir(dir_.path()).mkpath(QStringLiteral("program"));
        SetProgramFolder((dir_.path() + QStringLiteral("/program")).toStdString());
    }

    // Preview has to change the layer while the dialog is open, and Cancel has to restore it bit
    // for bit with no undo record. A later OK has to keep the gauge value and leave exactly one
    // Effect record holding the untouched pixels.
    void sprayDialogPreviewsAndCancelsBitExact() {
        TMainForm w;
        w.show();
        Document& d = w.document();
        d.SetUndoSteps(1);  // the one-step table: the photograph added is no record
        d.setCanvas(Bitmap32(200, 100, 0xFF000000));
        const Layer& l = d.AddPhotograph(Bitmap32(1, 1), 50, 50);
        Bitmap32 soft = Picture();
        // Row 0 gets alpha 0x40, so applying the effect can be checked to keep partial
        // transparency (see the loop after OK).
        for (int x = 0; x < 120; ++x) soft.setPixel(x, 0, 0x40FFFFFF);  // a soft edge
        test::SetPixels(d, l, std::move(soft));
        const Bitmap32 before = l.bitmap;
        bool previewed = false;
        // The checks right after trigger() depend on this callback having run, so it runs while
        // the dialog is still open.
        whenShown<TSprayWin>([&](TSprayWin* s) {
            s->findChild<TGaugeBar*>(QStringLiteral("Value"))->setPosition(9);
            if (const QByteArray f = qgetenv("VIRAMO_SCREENSHOTS"); !f.isEmpty())
                s->grab().save(QString::fromUtf8(f) + QStringLiteral("/spray.png"));
            s->findChild<QPushButton*>(QStringLiteral("Button3"))->click();  // "Просмотр"
            // This is read before reject(), so it sees the preview's effect on the layer and not
            // the state after cancelling.
            previewed = !l.bitmap.samePixels(before);
            s->reject();
        });
        w.action(QStringLiteral("actSpray"))->trigger();
        QVERIFY(previewed);
        QVERIFY(l.bitmap.samePixels(before));
        QCOMPARE(d.undo().undoKind, UndoKind::None);
        // Reopened, the gauge shows its last value; OK applies with one undo record.
        int shown = 0;
        whenShown<TSprayWin>([&](TSprayWin* s) {
            shown = s->findChild<TGaugeBar*>(QStringLiteral("Value"))->position();
            s->accept();
        });
        w.action(QStringLiteral("actSpray"))->trigger();
        QCOMPARE(shown, 9);
        QCOMPARE(d.undo().undoKind, UndoKind::Effect);
        QVERIFY(d.undo().undoImage.samePixels(before));
        // Every pixel of the soft row still has alpha 0x40 after the effect is applied.
        for (int x = 0; x < 120; ++x) QCOMPARE(AlphaOf(l.bitmap.pixel(x, 0)), 0x40);
        // Marks the document saved before the window is destroyed at the end of the scope.
        d.MarkSaved();
    }

    // A 2x5 canvas is under the 3x3 minimum. The command is refused with a message, yet the effect
    // dialog's gauge is still set to 5. The canvas and the undo history stay untouched.
    void quickSharpenSetsTheDialogAndRefusesTinyPictures() {
        TMainForm w;
        w.show();
        w.document().setCanvas(Bitmap32(2, 5, 0xFF102030));
        QString message;
        // Captures the text the window reports so it can be compared below.
        w.messageHandler = [&](const QString& text) { message = text; };
        w.action(QStringLiteral("actQuickSharpen"))->trigger();
        QCOMPARE(message, QStringLiteral("Bitmap must be at least 3x3"));
        QCOMPARE(w.effectWin()->findChild<TGaugeBar*>(QStringLiteral("Value"))->position(), 5);
        QCOMPARE(w.document().canvas().pixel(0, 0), 0xFF102030u);
        QCOMPARE(w.document().undo().undoKind, UndoKind::None);
        w.document().MarkSaved();
    }

    // Both gauges are set to 100, and the result depends on which gauge is released last. When
    // contrast (GaugeBar2) is released last, the pixel equals StretchContrast followed by Brighten
    // on the starting bitmap. When brightness is released last, it equals Brighten followed by
    // StretchContrast. Each result is computed from the starting pixels, not stacked on the
    // previous one.
    void brightnessContrastFollowsTheGaugeReleasedLast() {
        TMainForm w;
        w.show();
        Document& d = w.document();
        d.setCanvas(Bitmap32(4, 4, MakeColor32(100, 150, 200)));
        const Layer& l = d.AddPhotograph(Bitmap32(4, 4, MakeColor32(100, 150, 200)), 2, 2);
        // Layer opacity 128 lets the test check that the view shows the layer opaque while its own
        // masterAlpha stays 128.
        d.SetLayerOpacity(128);
        const Bitmap32 start = l.bitmap;
        int opacityWhileOpen = 0;
        Color32 afterContrast = 0, afterBrightnessAgain = 0;
        whenShown<TBrid>([&](TBrid* b) {
            // Shown opaque by the view; the layer keeps its own opacity.
            opacityWhileOpen = w.view()->background().shownOpaque == &l ? 255 : l.bitmap.masterAlpha;
            QCOMPARE(l.bitmap.masterAlpha, 128);
            auto* g1 = b->findChild<TGaugeBar*>(QStringLiteral("GaugeBar1"));
            auto* g2 = b->findChild<TGaugeBar*>(QStringLiteral("GaugeBar2"));
            g1->setPosition(100);
            g2->setPosition(100);
            // mouseUp is emitted by hand in place of a real mouse release.
            emit g2->mouseUp();
            afterContrast = l.bitmap.pixel(0, 0);
            emit g1->mouseUp();
            afterBrightnessAgain = l.bitmap.pixel(0, 0);
            b->accept();
        });
        w.action(QStringLiteral("actBrightness"))->trigger();
        QCOMPARE(opacityWhileOpen, 255);
        QCOMPARE(l.bitmap.masterAlpha, 128);
        Bitmap32 a = start;
        StretchContrast(a, 100);
        Brighten(a, 100);
        QCOMPARE(afterContrast, a.pixel(0, 0));
        Bitmap32 b = start;
        Brighten(b, 100);
        StretchContrast(b, 100);
        QCOMPARE(afterBrightnessAgain, b.pixel(0, 0));
        // The two orders must give different pixels, or the test could not tell them apart.
        QVERIFY(afterContrast != afterBrightnessAgain);
        QCOMPARE(d.undo().undoKind, UndoKind::Effect);
        // Cancel puts every pixel back, alpha included.
        test::Edit(d, [&](DocumentEdit& e) { e.pixels(l).setPixel(1, 1, 0x30FFFFFF); });
        const Bitmap32 soft = l.bitmap;
        whenShown<TBrid>([](TBrid* br) {
            auto* g1 = br->findChild<TGaugeBar*>(QStringLiteral("GaugeBar1"));
            g1->setPosition(-150);
            emit g1->mouseUp();
            br->reject();
        });
        w.action(QStringLiteral("actBrightness"))->trigger();
        QVERIFY(l.bitmap.samePixels(soft));
        d.MarkSaved();
    }

    // The catalogue must report 9 entries, with the title "Волна" at index 8, and write Wave.bmp
    // under the program folder. Choosing row 4 and OK must invert the canvas colours, recorded as
    // one Effect undo.
    void catalogueShowsNineTitledEntriesAndAppliesOne() {
        TMainForm w;
        w.show();
        Document& d = w.document();
        d.setCanvas(Picture());
        const Bitmap32 before = d.canvas();
        int count = 0;
        QString last;
        whenShown<TBrowser>([&](TBrowser* b) {
            if (const QByteArray f = qgetenv("VIRAMO_SCREENSHOTS"); !f.isEmpty())
                b->grab().save(QString::fromUtf8(f) + QStringLiteral("/catalogue.png"));
            count = b->count();
            last = b->title(8);
            auto* view = b->findChild<QListWidget*>(QStringLiteral("FView"));
            view->setCurrentRow(4);  // "Негатив"
            view->currentItem()->setSelected(true);
            b->findChild<QPushButton*>()->click();  // OK is the first button
        });
        w.action(QStringLiteral("actEffectCatalogue"))->trigger();
        QCOMPARE(count, 9);
        QCOMPARE(last, QStringLiteral("Волна"));
        QVERIFY(QFile::exists(dir_.path() + QStringLiteral("/program/Browser/Wave.bmp")));
        // XOR with 0x00FFFFFF flips red, green and blue but keeps the top (alpha) byte. At (3,3)
        // Picture gives (6,9,6), which is expected to become (249,246,249) and stay opaque.
        QCOMPARE(d.canvas().pixel(3, 3), before.pixel(3, 3) ^ 0x00FFFFFFu);
        QCOMPARE(d.undo().undoKind, UndoKind::Effect);
        d.MarkSaved();
    }
};

QTEST_MAIN(ProcessingTest)
#include "ProcessingTest.moc"
