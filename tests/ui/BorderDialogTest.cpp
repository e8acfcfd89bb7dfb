// "Добавить границы": previews that restore exactly, OK with one undo record.
#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "UiTestUtil.h"

#include "core/document/Locations.h"
#include "core/document/Undo.h"
#include "ui/app/MainUnit.h"
#include "ui/composition/SimBordr.h"

using namespace viramo;

// Each slot gets a fresh TMainForm; dir_ lives as long as the test object, so its folder stays
// valid across all the cases.
class BorderDialogTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void init() {
        // Screenshots show the shipped ornaments; the test itself needs none.
        const bool shots = !qgetenv("VIRAMO_SCREENSHOTS").isEmpty();
        // init runs before every slot, so each case sets the program folder again rather than
        // inheriting one from an earlier case.
        SetProgramFolder(shots ? std::string(VIRAMO_BIN_DIR) : dir_.path().toStdString());
    }

    void previewsRestoreExactlyAndOkBordersTheCanvas() {
        TMainForm w;
        w.show();
        Document& d = w.document();
        d.setCanvas(Bitmap32(100, 80, 0xFF336699));
        // Marked saved here so that, after the cancelled previews, modifiedMark can be compared
        // with kMarkSaved to prove nothing was recorded as a change.
        d.MarkSaved();
        const Bitmap32 before = d.canvas();
        QSize previewed;
        // Registered before the action is triggered, because the callback drives the dialog while
        // it is shown and only then closes it.
        whenShown<TSbor>([&](TSbor* s) {
            // The ornaments are listed as 16 x 16 icons.
            auto* list = s->findChild<QListWidget*>(QStringLiteral("ListView1"));
            QCOMPARE(list->iconSize(), QSize(16, 16));
            QCOMPARE(list->item(0)->icon().availableSizes(), QList<QSize>{QSize(16, 16)});
            s->findChild<QSpinBox*>(QStringLiteral("Wd"))->setValue(10);
            s->findChild<QPushButton*>(QStringLiteral("Button3"))->click();  // "Preview"
            s->findChild<QSpinBox*>(QStringLiteral("Wd"))->setValue(20);
            s->findChild<QPushButton*>(QStringLiteral("Button3"))->click();  // only the last shows
            // Read while the dialog is still open, so this is the canvas under the last preview.
            // 100 + 2 * 20 = 140 and 80 + 2 * 20 = 120; had the two previews stacked, it would be
            // 160 x 140.
            previewed = QSize(d.canvas().width(), d.canvas().height());
            if (const QByteArray f = qgetenv("VIRAMO_SCREENSHOTS"); !f.isEmpty())
                s->grab().save(QString::fromUtf8(f) + QStringLiteral("/border-dialog.png"));
            // reject is Cancel: the previewed border must vanish without leaving an undo record.
            s->reject();
        });
        w.action(QStringLiteral("actBorders"))->trigger();
        QCOMPARE(previewed, QSize(140, 120));
        QVERIFY(d.canvas().samePixels(before));
        QCOMPARE(d.undo().undoKind, UndoKind::None);
        QCOMPARE(d.modifiedMark(), kMarkSaved);

        // No width is set in this run; the checks below expect a 20-pixel border on each side, 100
        // + 40 = 140.
        whenShown<TSbor>([](TSbor* s) { s->accept(); });
        w.action(QStringLiteral("actBorders"))->trigger();
        QCOMPARE(d.canvas().width(), 140);
        QCOMPARE(d.canvas().pixel(5, 5), 0xFF0054E3u);    // the blue band
        QCOMPARE(d.canvas().pixel(18, 60), 0xFFFFFFFFu);  // the white contour, 17 to 20 in
        QCOMPARE(d.canvas().pixel(20, 20), 0xFF336699u);  // the picture
        QCOMPARE(d.undo().undoKind, UndoKind::Effect);
        // Undo returns true, and one step restores every pixel, so OK left a single Effect record.
        QVERIFY(Undo(d));
        QVERIFY(d.canvas().samePixels(before));
        d.MarkSaved();
    }

    void previewThenCancelGivesALayerBackItsPlacement() {
        TMainForm w;
        w.show();
        Document& d = w.document();
        d.setCanvas(Bitmap32(300, 200, 0xFFFFFFFF));
        const Layer& l = d.AddPhotograph(Bitmap32(50, 25, 0xFF804020), 100, 100);
        // The 50 x 25 bitmap is shown over 100 x 50 canvas units, from (10,10) to (110,60).
        const FloatRect shown{10, 10, 110, 60};  // twice the bitmap's size
        d.SetLayerLocation(l, shown);
        FloatRect previewed{};
        whenShown<TSbor>([&](TSbor* s) {
            s->findChild<QSpinBox*>(QStringLiteral("Wd"))->setValue(20);
            s->findChild<QPushButton*>(QStringLiteral("Button3"))->click();  // "Preview"
            previewed = l.location;
            s->reject();
        });
        // This action acts on the selected photograph: its preview changes the layer's bitmap and
        // placement, not the canvas.
        w.action(QStringLiteral("actAddBorders"))->trigger();
        // The preview grew the placement by 2B at the right and bottom; Cancel gave it back.
        QCOMPARE(previewed.right, 150.0f);
        QCOMPARE(previewed.bottom, 100.0f);
        QCOMPARE(l.location.left, shown.left);
        QCOMPARE(l.location.top, shown.top);
        QCOMPARE(l.location.right, shown.right);
        QCOMPARE(l.location.bottom, shown.bottom);
        QCOMPARE(QSize(l.bitmap.width(), l.bitmap.height()), QSize(50, 25));
        // Cancel also keeps the same layer object selected.
        QCOMPARE(d.selection(), &l);
        d.MarkSaved();
    }
};

QTEST_MAIN(BorderDialogTest)
#include "BorderDialogTest.moc"
