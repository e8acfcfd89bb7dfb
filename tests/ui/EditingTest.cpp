// The clipboard, the image-size dialog's linked fields and the colour pick, offscreen.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "../core/EditFixture.h"
#include "UiTestUtil.h"

#include "core/commands/Editing.h"
#include "core/commands/Geometry.h"
#include "core/commands/PreviewSession.h"
#include "core/document/Locations.h"
#include "ui/app/MainUnit.h"
#include "ui/document/SetaTrans.h"
#include "ui/processing/CropL.h"
#include "ui/processing/Im_rasm.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;

// Drives the main window offscreen through its actions, view and dialogs, and checks the document
// after each. Each test marks the document saved at its end.
class EditingTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // Runs before each test function, so every test starts with the program folder inside the same
    // temporary directory.
    void init() { SetProgramFolder(dir_.path().toStdString()); }

    void transparentColourOnATurnedLayerKeepsItsCornersClear() {
        TMainForm w;
        w.resize(1000, 700);
        w.show();
        Document& d = w.document();
        d.setCanvas(Bitmap32(600, 400, MakeColor32(235, 225, 200)));
        Bitmap32 picture(240, 160, MakeColor32(40, 90, 160));
        for (int y = 40; y < 120; ++y)
            for (int x = 60; x < 180; ++x) picture.setPixel(x, y, 0xFFFFFFFF);  // a white card to key out
        const Layer& l = d.AddPhotograph(std::move(picture), 300, 200);
        {
            // "Поворот…" by 30 degrees, as its OK commits it.
            PreviewSession session(d, UndoKind::Geom);
            // Turns the session's original pixels and placement by 30 degrees, then commits the
            // new bitmap and location together under the Geom undo kind.
            LayerPicture turned = RotatedLayer({session.original(), session.originalPlacement()}, 30, true);
            session.Commit(std::move(turned.bitmap), turned.location);
        }
        // The turn leaves the bitmap's corners outside the rotated picture, so corner (0, 0) must
        // already be fully transparent before any colour is keyed out.
        const Color32 corner = l.bitmap.pixel(0, 0);
        QCOMPARE(AlphaOf(corner), 0);
        // Keying out opaque white must leave the clear corner exactly as it was, colour bits
        // included, while the card at the middle loses its alpha.
        MakeColourTransparent(d, 0xFFFFFFFF);
        QCOMPARE(l.bitmap.pixel(0, 0), corner);  // still clear: no dark frame over the picture
        QCOMPARE(AlphaOf(l.bitmap.pixel(l.bitmap.width() / 2, l.bitmap.height() / 2)), 0);
        if (const QByteArray f = qgetenv("VIRAMO_SCREENSHOTS"); !f.isEmpty()) {
            // The wait only matters for the screenshot.
            QTest::qWait(50);  // the side panel lays itself out for the selected layer
            w.grab().save(QString::fromUtf8(f) + QStringLiteral("/transparent-colour-turned.png"));
        }
        d.MarkSaved();
    }

    void clipboardRoundTripKeepsColoursNotTransparency() {
        TMainForm w;
        w.resize(900, 700);
        w.show();
        Document& d = w.document();
        d.setCanvas(Bitmap32(400, 300, 0xFF000080));
        // A 1 × 1 layer whose pixels are replaced on the next lines; only which layer it is
        // matters.
        const Layer& caption = d.AddPhotograph(Bitmap32(1, 1), 0, 0);
        // Every pixel is red with alpha 0, except one opaque green pixel at (5, 5).
        Bitmap32 transparent(30, 20, 0x00FF0000);  // a caption with a transparent background
        transparent.setPixel(5, 5, 0xFF00FF00);
        test::SetPixels(d, caption, std::move(transparent));
        w.action(QStringLiteral("actCopy"))->trigger();
        // The clipboard holds the selected layer alone, at its 30 × 20 pixel size.
        const QImage onClipboard = QApplication::clipboard()->image();
        QCOMPARE(onClipboard.size(), QSize(30, 20));
        QVERIFY(w.action(QStringLiteral("actPaste"))->isEnabled());
        w.action(QStringLiteral("actPaste"))->trigger();
        const Layer* pasted = d.selection();
        // Paste adds a new layer and selects it, so the selection must differ from the copied
        // caption.
        QVERIFY(pasted != &caption);
        // The transparent red comes back as opaque red 0xFFFF0000: colours survive the round trip,
        // alpha does not.
        QCOMPARE(pasted->bitmap.pixel(0, 0), 0xFFFF0000u);  // an opaque rectangle of the caption's colours
        QCOMPARE(pasted->bitmap.pixel(5, 5), 0xFF00FF00u);
        // "Выделить всё" then copy: the whole composite; "Вставить как новый" makes it the canvas.
        w.action(QStringLiteral("actSelectAll"))->trigger();
        w.action(QStringLiteral("actCopy"))->trigger();
        // With everything selected, the copy is the whole 400 × 300 composite rather than one
        // layer.
        QCOMPARE(QApplication::clipboard()->image().size(), QSize(400, 300));
        d.MarkSaved();
        w.action(QStringLiteral("actPasteAsNew"))->trigger();
        // Pasting as new replaces the document: no layers remain, the clipboard image becomes the
        // canvas, and there is no file path yet.
        QCOMPARE(d.layerCount(), 0);
        QCOMPARE(d.canvas().width(), 400);
        QVERIFY(w.documentPath().isEmpty());
        d.MarkSaved();
    }

    void pastedPicturesAndNewAreasLieOnWholePixels_data() {
        QTest::addColumn<bool>("oddHeight");
        QTest::newRow("even view height") << false;
        QTest::newRow("odd view height") << true;
    }

    void pastedPicturesAndNewAreasLieOnWholePixels() {
        QFETCH(bool, oddHeight);
        TMainForm w;
        w.resize(1000, 700);
        w.show();
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QApplication::clipboard()->setImage(picture);
        Document& d = w.document();
        d.setCanvas(Bitmap32(2000, 1500, 0xFFFFFFFF));
        ImgView* view = w.view();
        // Heights 400..403 are tried until the viewport's height has the parity the row asks for,
        // since a scroll area's viewport can be smaller than the widget. The check after the loop
        // fails if no height fits.
        for (int h = 400; h < 404; ++h) {
            view->setFixedSize(501, h);
            QTest::qWait(20);
            if ((view->viewport()->height() % 2 == 1) == oddHeight) break;
        }
        const QSize v = view->viewport()->size();
        QCOMPARE(v.height() % 2 == 1, oddHeight);
        // The view's middle pixel over canvas point (400, 300).
        view->horizontalScrollBar()->setValue(400 - v.width() / 2);
        view->verticalScrollBar()->setValue(300 - v.height() / 2);
        QCOMPARE(view->visibleCentrePixel(), QPoint(400, 300));
        QVERIFY(w.action(QStringLiteral("actPaste"))->isEnabled());
        w.action(QStringLiteral("actPaste"))->trigger();
        const FloatRect pasted = d.selection()->location;
        // The 300 × 200 paste is centred on the view's middle: left 400 − 150 = 250 and top 300 −
        // 100 = 200, whole numbers for either parity.
        QCOMPARE(QRectF(pasted.left, pasted.top, pasted.right - pasted.left, pasted.bottom - pasted.top),
                 QRectF(250, 200, 300, 200));
        w.action(QStringLiteral("actSelect"))->trigger();
        const FloatRect area = d.selection()->location;
        // The new selection area is 64 × 64 around the same point: 400 − 32 = 368 and 300 − 32 =
        // 268.
        QCOMPARE(QRectF(area.left, area.top, area.right - area.left, area.bottom - area.top), QRectF(368, 268, 64, 64));
        d.MarkSaved();
    }

    void imageSizeFieldsNeverSetOneAnotherOff() {
        TMainForm w;
        w.show();
        w.document().setCanvas(Bitmap32(800, 600));
        int width = 0, height = 0, size = 0;
        // whenShown hands the image-size dialog to the callback once it appears. The values are
        // copied out and compared after trigger returns.
        whenShown<TRasm>([&](TRasm* r) {
            // 1875 is the size field for 800 × 600. Halving the width must keep the height in
            // proportion at 300 and quarter the size to 468.75, shown as 469.
            QCOMPARE(r->findChild<QSpinBox*>(QStringLiteral("UpDown3"))->value(), 1875);
            r->findChild<QSpinBox*>(QStringLiteral("UpDown1"))->setValue(400);
            height = r->findChild<QSpinBox*>(QStringLiteral("UpDown2"))->value();
            size = r->findChild<QSpinBox*>(QStringLiteral("UpDown3"))->value();
            // Setting the size to the value it already shows must leave the width at 400, so the
            // two fields do not keep resetting each other.
            r->findChild<QSpinBox*>(QStringLiteral("UpDown3"))->setValue(469);
            width = r->findChild<QSpinBox*>(QStringLiteral("UpDown1"))->value();
            r->accept();
        });
        w.action(QStringLiteral("actImageSize"))->trigger();
        QCOMPARE(height, 300);
        QCOMPARE(size, 469);
        QCOMPARE(width, 400);
        // After accept, the canvas has the new width and the second status-bar section shows the
        // new size.
        QCOMPARE(w.document().canvas().width(), 400);
        QCOMPARE(w.statusText(1), QStringLiteral("400x300"));
        w.document().MarkSaved();
    }

    // The panel "Обрезка холста": the proportions chosen shape the frame, and
    // "ОК" cuts the canvas to it.
    void canvasCropPanelCutsToTheProportionsChosen_data() {
        // entry is the index in the proportions box. Its item text must equal the row tag up to
        // the first comma, so "Кино 16 : 9, портрет" expects the item "Кино 16 : 9".
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<double>("ratio");  // width / height of the canvas cut
        QTest::newRow("Квадрат") << 1 << false << 1.0;
        QTest::newRow("Кино 16 : 9") << 3 << false << 16.0 / 9.0;
        QTest::newRow("Кино 16 : 9, портрет") << 3 << true << 9.0 / 16.0;
    }
    void canvasCropPanelCutsToTheProportionsChosen() {
        QFETCH(int, entry);
        QFETCH(bool, portrait);
        QFETCH(double, ratio);
        TMainForm w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.document().setCanvas(Bitmap32(800, 600, 0xFF808080));
        w.action(QStringLiteral("actCropCanvas"))->trigger();
        auto* proportions = w.findChild<QComboBox*>(QStringLiteral("CropsP"));
        auto* turned = w.findChild<QCheckBox*>(QStringLiteral("Obrat"));
        QVERIFY(proportions && turned && proportions->isVisibleTo(&w));
        QCOMPARE(proportions->itemText(entry), QString::fromUtf8(QTest::currentDataTag()).section(',', 0, 0));
        // The turn box is clicked before the proportion is chosen, so the frame is shaped with the
        // turn already in effect.
        if (portrait) turned->click();
        proportions->setCurrentIndex(entry);
        if (const QByteArray folder = qgetenv("VIRAMO_SCREENSHOTS"); !folder.isEmpty())
            proportions->parentWidget()->parentWidget()->grab().save(QString::fromUtf8(folder) + "/crop-panel.png");
        // OK cuts the 800 × 600 canvas, which is 4 : 3, so every row must shorten a side. The
        // width over height must then be within 0.05 of the row's ratio, for example 9 / 16 =
        // 0.5625 for the portrait row.
        w.findChild<QPushButton*>(QStringLiteral("CropOk"))->click();
        const Bitmap32& cut = w.document().canvas();
        QVERIFY2(cut.width() < 800 || cut.height() < 600, "the canvas is cut");
        QVERIFY2(std::abs(double(cut.width()) / cut.height() - ratio) < 0.05,
                 qPrintable(QStringLiteral("%1 x %2").arg(cut.width()).arg(cut.height())));
    }

    void pickModeMakesTheClickedColourTransparent() {
        TMainForm w;
        w.resize(900, 700);
        w.show();
        Document& d = w.document();
        d.setCanvas(Bitmap32(400, 300, 0xFF000000));
        const Layer& l = d.AddPhotograph(Bitmap32(100, 100, 0xFFFFFFFF), 200, 150);
        // Pixel (10, 10) gets a non-white colour through an edit, so it must stay opaque when
        // white is picked.
        test::Edit(d, [&](DocumentEdit& e) { e.pixels(l).setPixel(10, 10, 0xFF123456); });
        w.action(QStringLiteral("actTransparentColour"))->trigger();
        QVERIFY(w.view()->pickMode());
        QVERIFY(w.stc()->isVisible());
        const QRect main = w.frameGeometry();
        // The pick panel sits 340 points in from the window frame's right edge and 60 below its
        // top.
        QCOMPARE(w.stc()->pos(), QPoint(main.left() + main.width() - 340, main.top() + 60));
        const QPoint at = w.view()->canvasToControl(QPointF(200, 150)).toPoint();
        QTest::mouseMove(w.view()->viewport(), at);
        // Hovering over canvas point (200, 150), on the white layer, shows white in the panel
        // before any click.
        QCOMPARE(w.stc()->shownColour(), 0xFFFFFFFFu);
        QTest::mouseClick(w.view()->viewport(), Qt::LeftButton, {}, at);
        // The click ends pick mode and hides the panel. White pixel (0, 0) turns clear, while (10,
        // 10) keeps alpha 255.
        QVERIFY(!w.view()->pickMode());
        QVERIFY(!w.stc()->isVisible());
        QCOMPARE(AlphaOf(l.bitmap.pixel(0, 0)), 0);
        QCOMPARE(AlphaOf(l.bitmap.pixel(10, 10)), 255);
        d.MarkSaved();
    }

    // Any button selects the layer under it, so the pop-up's «Удалить» removes
    // the layer right-clicked; a right click beside every layer keeps the selection.
    void rightClickSelectsTheLayerThePopupActsOn_data() {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("removed");  // index of the layer «Удалить» takes, in the order added
        // Layers are added at (100, 100) and (300, 200), and the second stays selected after
        // adding. A click on the first selects index 0, a click on the second keeps 1, and a click
        // at (380, 20), on neither, also keeps 1.
        QTest::newRow("the other layer") << QPointF(100, 100) << 0;
        QTest::newRow("the selected layer") << QPointF(300, 200) << 1;
        QTest::newRow("beside both") << QPointF(380, 20) << 1;
    }

    void rightClickSelectsTheLayerThePopupActsOn() {
        QFETCH(QPointF, at);
        QFETCH(int, removed);
        TMainForm w;
        w.resize(900, 700);
        w.show();
        Document& d = w.document();
        d.setCanvas(Bitmap32(400, 300, 0xFF000000));
        const Layer* layers[2] = {&d.AddPhotograph(Bitmap32(60, 60, 0xFFFF0000), 100, 100),
                                  &d.AddPhotograph(Bitmap32(60, 60, 0xFF00FF00), 300, 200)};
        QCOMPARE(d.selection(), layers[1]);
        QWidget* viewport = w.view()->viewport();
        const QPoint p = w.view()->canvasToControl(at).toPoint();
        // Press and release come before the context-menu event, so the selection has already
        // changed when the menu is built.
        QTest::mousePress(viewport, Qt::RightButton, {}, p);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, p);
        QCOMPARE(d.selection(), layers[removed]);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, p, viewport->mapToGlobal(p));
        QApplication::sendEvent(viewport, &menuEvent);
        QMenu* popup = nullptr;
        // The popup is found as a visible top-level QMenu, because sendEvent gives no handle to
        // it.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(t); m && m->isVisible()) popup = m;
        QVERIFY(popup);
        QAction* remove = nullptr;
        for (QAction* a : popup->actions())
            if (a->text() == QStringLiteral("Удалить")) remove = a;
        QVERIFY(remove);
        // The menu is closed first, and its action is then triggered directly.
        popup->close();
        remove->trigger();
        // One bitmap layer must remain, and a point just inside the other layer's top-left corner
        // must still hit a layer.
        QCOMPARE(d.bitmapLayerCount(), 1);
        QVERIFY(d.LayerAt(layers[1 - removed]->location.left + 1, layers[1 - removed]->location.top + 1));
        d.MarkSaved();
    }

    void layerCropDialogCutsTheLayer() {
        TMainForm w;
        w.show();
        Document& d = w.document();
        d.setCanvas(Bitmap32(500, 500));
        const Layer& l = d.AddPhotograph(Bitmap32(400, 200, 0xFF336699), 100, 100);
        // The 400 × 200 bitmap is placed in a 200 × 100 location, so it is drawn at half scale.
        d.SetLayerLocation(l, {0, 0, 200, 100});
        whenShown<TCropLa>([&](TCropLa* c) {
            if (const QByteArray f = qgetenv("VIRAMO_SCREENSHOTS"); !f.isEmpty()) {
                // This region is set only for the screenshot and is replaced below.
                c->setRegion({100, 50, 300, 150});
                c->grab().save(QString::fromUtf8(f) + QStringLiteral("/crop-layer.png"));
            }
            // The region is in bitmap pixels. Cutting 100 × 100 of them leaves a 100-wide bitmap,
            // and at half scale its location is 50 × 50 from the same corner.
            c->setRegion({0, 0, 100, 100});
            c->accept();
        });
        QVERIFY(w.action(QStringLiteral("actCropLayer"))->isEnabled());
        w.action(QStringLiteral("actCropLayer"))->trigger();
        QCOMPARE(l.bitmap.width(), 100);
        QCOMPARE(l.location, (FloatRect{0, 0, 50, 50}));
        d.MarkSaved();
    }
};

QTEST_MAIN(EditingTest)
#include "EditingTest.moc"
