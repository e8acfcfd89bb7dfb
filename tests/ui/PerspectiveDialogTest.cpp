// "Перспективная коррекция": corners dragged in the preview, the result worked
// out at full size on OK.
#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

#include "UiTestUtil.h"

#include "core/document/Locations.h"
#include "core/document/Undo.h"
#include "ui/app/MainUnit.h"
#include "ui/composition/MGeom.h"

using namespace viramo;

class PerspectiveDialogTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void init() { SetProgramFolder(dir_.path().toStdString()); }

    void movingTheWholeQuadKeepsTheSizeAndACornerOutwardGrowsTheCanvas() {
        TMainForm w;
        w.show();
        Document& d = w.document();
        d.setCanvas(Bitmap32(956, 400, 0xFF4080C0));  // twice the 478-pixel preview
        whenShown<TProGeomo>([](TProGeomo* g) {
            QCOMPARE(g->params().previewWidth, 478);
            g->Drag({200, 100}, {230, 110});  // beside every corner: the whole quad moves
            g->accept();
        });
        w.action(QStringLiteral("actPerspective"))->trigger();
        // The size of the unchanged bounding box: (478 - 1) x (200 - 1) preview pixels, twice.
        QCOMPARE(d.canvas().width(), 954);
        QCOMPARE(d.canvas().height(), 398);
        QCOMPARE(d.undo().undoKind, UndoKind::Holst);

        QString shots = QString::fromUtf8(qgetenv("VIRAMO_SCREENSHOTS"));
        whenShown<TProGeomo>([shots](TProGeomo* g) {
            g->Drag({477, 199}, {497, 219});  // the bottom-right corner, 20 preview pixels out
            if (!shots.isEmpty()) g->grab().save(shots + QStringLiteral("/perspective-dialog.png"));
            g->accept();
        });
        w.action(QStringLiteral("actPerspective"))->trigger();
        // The canvas is now 954 wide, its preview 477 / 954 of it: the box is 497 x 219 preview pixels.
        QVERIFY(d.canvas().width() > 954);
        QVERIFY(d.canvas().height() > 398);
        QCOMPARE(d.canvas().pixel(d.canvas().width() - 3, 5), 0xFFFFFFFFu);  // outside the quad: white
        d.MarkSaved();
    }

    void aLayerGivesUpTheCanvasColourOnlyAtOk() {
        TMainForm w;
        w.show();
        Document& d = w.document();
        d.setCanvas(Bitmap32(200, 100, 0xFF4080C0));
        const Color32 red = 0xFFFF0000;
        QList<Color32> seen;
        // The canvas: a colour chosen, then Cancel.
        whenShown<TProGeomo>([&](TProGeomo* g) {
            g->setBackground(red);
            const double phase = g->stipplePhase();
            g->AppEventsIdle();
            QCOMPARE(g->stipplePhase(), phase - 0.05);
            g->reject();
        });
        w.action(QStringLiteral("actPerspective"))->trigger();
        // A layer: the colour is still there while the dialog is open, and Cancel keeps it.
        d.AddPhotograph(Bitmap32(40, 20, 0xFF00FF00), 100, 50);
        for (const bool ok : {false, true}) {
            whenShown<TProGeomo>([&, ok](TProGeomo* g) {
                seen << g->params().background;
                if (ok) g->Button2Click();
                else g->reject();
            });
            w.action(QStringLiteral("actPerspective"))->trigger();
        }
        // OK on the layer made it white for the next canvas.
        d.SetSelection(nullptr);
        whenShown<TProGeomo>([&](TProGeomo* g) {
            seen << g->params().background;
            g->reject();
        });
        w.action(QStringLiteral("actPerspective"))->trigger();
        QCOMPARE(seen, (QList<Color32>{red, red, 0xFFFFFFFF}));
        d.MarkSaved();
    }
};

QTEST_MAIN(PerspectiveDialogTest)
#include "PerspectiveDialogTest.moc"
