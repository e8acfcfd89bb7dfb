// Two dialogs as the user meets them: the layer-crop view shows transparent
// parts as the editor's checkerboard, and the button effect's fields take
// numbers typed whole.
#include <QSpinBox>
#include <QtTest>

#include "ui/processing/ButEf.h"
#include "ui/processing/CropL.h"

using namespace viramo;

namespace {

// Types text into the field over what it shows and ends the typing with Enter.
int typed(QSpinBox* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
    return box->value();
}

int brightness(QRgb c) { return (qRed(c) + qGreen(c) + qBlue(c)) / 3; }

}  // namespace

class DialogFieldsTest : public QObject {
    Q_OBJECT

private slots:
    void buttonEffectFieldsTakeTypedNumbers_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("width, one digit") << "PDM" << "5" << 5;
        QTest::newRow("width, beyond its 1..9") << "PDM" << "60" << 9;
        QTest::newRow("width, below") << "PDM" << "0" << 1;
        QTest::newRow("depth, two digits") << "Glub" << "12" << 12;
        QTest::newRow("depth, two digits at the top") << "Glub" << "16" << 16;
        QTest::newRow("depth, beyond its 1..16") << "Glub" << "60" << 16;
    }

    void buttonEffectFieldsTakeTypedNumbers() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, value);
        TEButos dialog(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* box = dialog.findChild<QSpinBox*>(field);
        QCOMPARE(typed(box, text), value);
        QCOMPARE(box->text(), QString::number(value));
        dialog.reject();
    }

    void layerCropShowsTransparencyAsTheCheckerboard() {
        // Left half transparent, right half opaque grey.
        Bitmap32 b(200, 200, 0xFF808080);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 100; ++x) b.setPixel(x, y, 0x00000000);
        TCropLa dialog(nullptr);
        dialog.resize(600, 500);
        dialog.setPicture(b);
        dialog.setRegion(FloatRect{0, 0, 200, 100});  // the top half lit
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QWidget* view = nullptr;
        for (QWidget* w : dialog.findChildren<QWidget*>())
            if (w->minimumSize() == QSize(480, 360)) view = w;
        QVERIFY(view);
        const QImage shot = view->grab().toImage();
        // The picture is fitted into the view and divided by 1.1, centred.
        const double s = std::min(view->width(), view->height()) / 200.0 / 1.1;
        const QPointF origin((view->width() - 200 * s) / 2, (view->height() - 200 * s) / 2);
        auto at = [&](double x, double y) {
            return shot.pixel(QPoint(int(origin.x() + x * s), int(origin.y() + y * s)));
        };
        // Within the lit frame, over the transparent half: white and grey cells as in the editor.
        int light = 0, grey = 0;
        for (int x = 2; x < 98; ++x) {
            const int v = brightness(at(x, 50));
            light += v > 240;
            grey += v > 160 && v < 190;
        }
        QVERIFY2(light > 10 && grey > 10, qPrintable(QStringLiteral("%1 %2").arg(light).arg(grey)));
        // Outside the frame the checkerboard is darkened with the picture, never black.
        int darkCells = 0, black = 0;
        for (int x = 2; x < 98; ++x) {
            const int v = brightness(at(x, 150));
            darkCells += v > 40 && v < 180;
            black += v < 10;
        }
        QCOMPARE(black, 0);
        QVERIFY(darkCells > 50);
        // The opaque half is drawn as before: lit in the frame, dark outside it.
        QVERIFY(brightness(at(150, 50)) > brightness(at(150, 150)));
        if (const QByteArray folder = qgetenv("VIRAMO_SCREENSHOTS"); !folder.isEmpty())
            dialog.grab().save(QString::fromUtf8(folder) + QStringLiteral("/layer-crop.png"));
    }
};

QTEST_MAIN(DialogFieldsTest)
#include "DialogFieldsTest.moc"
