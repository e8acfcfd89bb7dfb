// The full-screen preview and the About box.
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "UiTestUtil.h"

#include "core/document/Locations.h"
#include "ui/app/MainUnit.h"
#include "ui/output/About.h"
#include "ui/output/FullPrev.h"

using namespace viramo;

// Each slot builds its own main window; the temporary folder lives as long as the test object, so
// every case shares it.
class OutputTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // QtTest calls init before every test slot, so each window starts from the temporary program
    // folder.
    void init() { SetProgramFolder(dir_.path().toStdString()); }

    void theFullScreenPreviewFitsClosesOnEscOrAClickAndShowsNoSelection() {
        TMainForm w;
        w.show();
        Document& d = w.document();
        d.setCanvas(Bitmap32(400, 300, 0xFF336699));
        d.AddPhotograph(Bitmap32(50, 50, 0xFFFF0000), 100, 100);
        // A selection must exist here for the later check that the preview cleared it to mean
        // anything.
        QVERIFY(d.selection());
        QRect shown;
        bool openAfterKey = false;
        // Starts as a shape the check below rejects, so a preview that never showed fails the
        // comparison.
        Qt::CursorShape pointer = Qt::BlankCursor;
        whenShown<TFull>([&](TFull* f) {
            f->resize(1280, 1024);
            shown = f->pictureRect();
            pointer = f->cursor().shape();
            QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
            QApplication::sendEvent(f, &other);
            openAfterKey = f->isVisible();
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(f, &esc);
        });
        w.action(QStringLiteral("actFullScreen"))->trigger();
        // The 400 x 300 canvas fitted into 1280 x 1024 is limited by width: 1280 x 960, centred
        // with (1024 - 960) / 2 = 32 above.
        QCOMPARE(shown, QRect(0, 32, 1280, 960));
        QVERIFY(openAfterKey);
        QCOMPARE(pointer, Qt::ArrowCursor);  // the mouse pointer shows as it is
        QVERIFY(!d.selection());  // no handles in the preview, none afterwards
        whenShown<TFull>([](TFull* f) { QTest::mouseClick(f, Qt::LeftButton); });
        w.action(QStringLiteral("actFullScreen"))->trigger();  // returns: the click closed it
        d.MarkSaved();
    }

    void theAboutBoxOpensFromTheHelpMenu() {
        TMainForm w;
        w.show();
        bool shown = false;
        whenShown<TAboutZRT>([&](TAboutZRT* a) {
            shown = a->windowTitle() == QStringLiteral("About");
            // The title carries the version the build is made with.
            bool titled = false;
            // Any one label with the expected text is enough to set the flag.
            for (QLabel* l : a->findChildren<QLabel*>())
                titled |= l->text() == QStringLiteral("Фото ВИРАМО " VIRAMO_VERSION);
            shown = shown && titled;
            if (const QByteArray f = qgetenv("VIRAMO_SCREENSHOTS"); !f.isEmpty())
                a->grab().save(QString::fromUtf8(f) + QStringLiteral("/about.png"));
            // Closing the box lets the action's trigger return so the check below runs.
            a->accept();
        });
        w.action(QStringLiteral("actAbout"))->trigger();
        QVERIFY(shown);
    }
};

QTEST_MAIN(OutputTest)
#include "OutputTest.moc"
