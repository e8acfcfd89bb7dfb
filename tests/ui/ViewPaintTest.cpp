// The view widget's painting: reduced pictures are first sampled from
// themselves, then, once their halved copies are made off the window's
// thread, shown exactly as the core paints them; dragging a layer repaints
// only where it was and is.
#include <QPaintEvent>
#include <QtTest>

#include "core/document/Document.h"
#include "core/document/ViewRender.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;

namespace {

Bitmap32 Stripes(int w, int h) {
    Bitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.setPixel(x, y, MakeColor32((x * 7) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF));
    return b;
}

// The colours the view shows against what the core paints for the same geometry.
bool ShowsWhatTheCorePaints(ImgView& view, const Document& doc) {
    const QImage shown = view.viewport()->grab().toImage();
    const QPointF o = view.canvasToControl(QPointF(0, 0));
    ViewGeometry g{view.scale(), o.x(), o.y(), shown.width(), shown.height()};
    Bitmap32 expected;
    ViewCache cache;  // makes the pyramids at once
    RenderView(doc, g, view.background(), expected, cache);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if ((shown.pixel(x, y) & 0xFFFFFFu) != (expected.pixel(x, y) & 0xFFFFFFu)) {
                qWarning("differs at %d, %d", x, y);
                return false;
            }
    return true;
}

// Notes the rectangles the viewport is asked to paint.
class PaintSpy : public QObject {
public:
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

}  // namespace

class ViewPaintTest : public QObject {
    Q_OBJECT
private slots:
    void aReducedLayerIsShownFromItsPyramidOnceItIsMade() {
        Document doc;
        doc.setCanvas(Bitmap32(1600, 1200, 0xFF203040));
        doc.AddPhotograph(Stripes(1500, 1000), 800, 600);  // over a million pixels: made on a worker
        doc.SetSelection(nullptr);
        ImgView view(doc);
        view.resize(420, 320);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setScale(0.2f);
        const QImage meanwhile = view.viewport()->grab().toImage();  // the first frame asks for the pyramid
        QCOMPARE(view.pyramidsPending(), 1);
        QTRY_COMPARE(view.pyramidsPending(), 0);
        QVERIFY(view.viewport()->grab().toImage() != meanwhile);  // sampled from itself, then averaged
        QVERIFY(ShowsWhatTheCorePaints(view, doc));
    }

    void draggingALayerRepaintsOnlyWhereItWasAndIs() {
        Document doc;
        doc.setCanvas(Stripes(600, 400));
        const Layer& l = doc.AddPhotograph(Stripes(120, 80), 300, 200);
        doc.SetSelection(nullptr);
        ImgView view(doc);
        view.resize(640, 440);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(!view.viewport()->grab().isNull());
        PaintSpy spy;
        view.viewport()->installEventFilter(&spy);
        const QPoint at = view.canvasToControl(QPointF(300, 200)).toPoint();
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(doc.selection(), &l);
        QApplication::processEvents();
        spy.painted = QRegion();
        QTest::mouseMove(view.viewport(), at + QPoint(10, 6));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at + QPoint(10, 6));
        QTRY_VERIFY(!spy.painted.isEmpty());
        // The layer was at (240, 160)..(360, 240) of the canvas, one pixel a
        // pixel, and is now 10 right and 6 down; the handles stick out a little.
        const QRect was(view.canvasToControl(QPointF(240, 160)).toPoint(), QSize(120, 80));
        const QRect around = was.united(was.translated(10, 6)).adjusted(-8, -8, 8, 8);
        QVERIFY2(around.contains(spy.painted.boundingRect()), "more than the layer's old and new places");
        doc.SetSelection(nullptr);  // the band's handles are the widget's, not the core's
        view.viewport()->update();
        QVERIFY(ShowsWhatTheCorePaints(view, doc));
    }
};

QTEST_MAIN(ViewPaintTest)
#include "ViewPaintTest.moc"
