// The tool dialogs as the user meets them: each field where it was, under its
// name, range and text; the layer-crop view shows transparent parts as the
// editor's checkerboard, and the button effect's fields take numbers typed whole.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

#include "ui/composition/SimBordr.h"
#include "ui/processing/ButEf.h"
#include "ui/processing/CropL.h"
#include "ui/processing/Im_rasm.h"
#include "ui/processing/Povorot.h"
#include "ui/processing/RaiseUnit.h"
#include "ui/widgets/GaugeBar.h"

using namespace viramo;

namespace {

// Types text into the field over what it shows and ends the typing with Enter.
int typed(QSpinBox* box, const QString& text) {
    // Focus and selectAll come first so the keystrokes replace the shown number instead of adding
    // to it. Enter ends the edit, and the value read back is what the box kept. The data rows
    // expect that value clamped into the box's range, so "60" in a 1..9 box reads 9.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
    return box->value();
}

// Mean of the three channels, 0..255. The checkerboard checks below compare it with fixed bands.
int brightness(QRgb c) { return (qRed(c) + qGreen(c) + qBlue(c)) / 3; }

}  // namespace

// Shows each tool dialog and checks it against a table of its window title, spin boxes and texts.
// It then checks how the button effect takes typed numbers and how the layer-crop view draws
// transparent pixels.
class DialogFieldsTest : public QObject {
    Q_OBJECT

private slots:
    void toolDialogsKeepTheirFields() {
        // One spin box, looked up by object name, with the minimum, maximum and starting value it
        // must have.
        struct Number {
            const char* name;
            int min, max, value;
        };
        // One dialog's expectations. numbers may be empty, as for the rotation dialog, whose angle
        // is checked after the loop through its line edit and gauge.
        struct Case {
            QDialog* dialog;
            const char* file;
            QString title;
            std::vector<Number> numbers;
            QStringList texts;  // of the labels, boxes and buttons, each somewhere in the dialog
        };
        TRasm rasm(nullptr);
        // Gives the image-size dialog an 800 × 600 picture before it is shown; its expected width
        // 800 and height 600 come from this.
        rasm.FormActivate(800, 600);
        TRaiser raiser(nullptr);
        TEButos button(nullptr);
        TPovor povorot(nullptr);
        TSbor borders(nullptr);
        const Case cases[] = {
            {&rasm,
             "image-size",
             QStringLiteral("Размер изображения"),
             {{"UpDown1", 1, 10000, 800}, {"UpDown2", 1, 10000, 600}, {"UpDown3", 1, 32000, 1875}},
             {QStringLiteral("Размеры"), QStringLiteral("Ширина:"), QStringLiteral("Высота:"),
              QStringLiteral("Размер:"), QStringLiteral("точек"), QStringLiteral("Кбайт"),
              QStringLiteral("Соблюдать пропорции"), QStringLiteral("Метод ресэмплинга:"), QStringLiteral("OK"),
              QStringLiteral("Cancel")}},
            {&raiser,
             "raise",
             QStringLiteral("Рельефный контур"),
             {{"UpDown1", 1, 39, 3}, {"Gran", 0, 100, 0}},
             {QStringLiteral("Параметры"), QStringLiteral("Толщина (в %)"), QStringLiteral("Внутреннее обрамление"),
              QStringLiteral("Внешнее обрамление"), QStringLiteral("Цвет рамки"), QStringLiteral("Граница (в %)"),
              QStringLiteral("Просмотр"), QStringLiteral("OK"), QStringLiteral("Cancel")}},
            {&button,
             "button",
             QStringLiteral("Эффект кнопки"),
             {{"PDM", 1, 9, 2}, {"Glub", 1, 16, 1}},
             {QStringLiteral("Ширина подъёма"), QStringLiteral("Глубина подъёма"),
              QStringLiteral("Рельефный контур внутри"), QStringLiteral("Просмотр")}},
            {&povorot,
             "rotate",
             QStringLiteral("Поворот"),
             {},
             {QStringLiteral("Угол поворота"), QStringLiteral("Угол (в градусах)"),
              QStringLiteral("Билинейная интерполяция"), QStringLiteral("Preview")}},
            {&borders,
             "borders",
             QStringLiteral("Добавить границы"),
             {{"Wd", 1, 1000, 20}, {"Cont", 0, 19, 3}},
             {QStringLiteral("Параметры границ"), QStringLiteral("Ширина"), QStringLiteral("Цвет"),
              QStringLiteral("Использовать орнамент:"), QStringLiteral("Внутренний контур"),
              QStringLiteral("Preview")}},
        };
        // Dialogs are shown one at a time and hidden at the end of each pass, so each screenshot
        // holds one dialog alone.
        for (const Case& c : cases) {
            c.dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(c.dialog));
            QCOMPARE(c.dialog->windowTitle(), c.title);
            for (const Number& n : c.numbers) {
                // A missing box fails here with its object name, rather than crashing on the null
                // pointer in the comparisons after it.
                auto* box = c.dialog->findChild<QSpinBox*>(QString::fromLatin1(n.name));
                QVERIFY2(box, n.name);
                QCOMPARE(box->minimum(), n.min);
                QCOMPARE(box->maximum(), n.max);
                QCOMPARE(box->value(), n.value);
            }
            // Labels, button captions and group-box titles are pooled, so a text passes wherever
            // it sits. contains() on the list needs a whole equal entry, not a substring.
            QStringList shown;
            for (auto* l : c.dialog->findChildren<QLabel*>()) shown << l->text();
            for (auto* b : c.dialog->findChildren<QAbstractButton*>()) shown << b->text();
            for (auto* g : c.dialog->findChildren<QGroupBox*>()) shown << g->title();
            for (const QString& t : c.texts) QVERIFY2(shown.contains(t), qPrintable(c.title + ": " + t));
            // Screenshots are written only when VIRAMO_SCREENSHOTS names a folder, one PNG per
            // dialog under the file name from the table.
            if (const QByteArray folder = qgetenv("VIRAMO_SCREENSHOTS"); !folder.isEmpty())
                c.dialog->grab().save(QString::fromUtf8(folder) + "/" + c.file + ".png");
            c.dialog->hide();
        }
        // The fields that are not numbers, by the names the window and its tests use.
        QVERIFY(rasm.findChild<QAbstractButton*>(QStringLiteral("Prop"))->isChecked());
        // The resampling method list must hold exactly three entries.
        QCOMPARE(rasm.findChild<QComboBox*>(QStringLiteral("Resample"))->count(), 3);
        QVERIFY(raiser.findChild<QAbstractButton*>(QStringLiteral("OutBor")));
        // The button effect starts with its inner relief contour off, whereas Prop and Inter start
        // checked.
        QVERIFY(!button.findChild<QAbstractButton*>(QStringLiteral("RCNT"))->isChecked());
        // The rotation starts at zero degrees in both its text field and its gauge.
        QCOMPARE(povorot.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("0"));
        QCOMPARE(povorot.findChild<TGaugeBar*>(QStringLiteral("Angle"))->position(), 0);
        QVERIFY(povorot.findChild<QAbstractButton*>(QStringLiteral("Inter"))->isChecked());
        QVERIFY(borders.findChild<QAbstractButton*>(QStringLiteral("CheckBox1")));
    }

    // Each row types into one box of the button effect. Width PDM takes 1..9 and depth Glub takes
    // 1..16, so out-of-range text must settle on the nearest end, and two-digit text up to 16 must
    // keep both digits.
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
        // The shown text must match the value too, so the box cannot keep showing the typed text
        // while holding a clamped number.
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
        // The region is left 0, top 0, right 200, bottom 100 in picture coordinates, so rows 50
        // and 150 fall inside and outside it.
        dialog.setRegion(FloatRect{0, 0, 200, 100});  // the top half lit
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QWidget* view = nullptr;
        // The view is found by its 480 × 360 minimum size rather than by a name.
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
        // Row y = 50 lies in the lit region. x from 2 to 97 stays inside the transparent left half
        // with a margin from its edges, and both light cells (above 240) and grey cells (161..189)
        // must appear there.
        for (int x = 2; x < 98; ++x) {
            const int v = brightness(at(x, 50));
            light += v > 240;
            grey += v > 160 && v < 190;
        }
        QVERIFY2(light > 10 && grey > 10, qPrintable(QStringLiteral("%1 %2").arg(light).arg(grey)));
        // Outside the frame the checkerboard is darkened with the picture, never black.
        int darkCells = 0, black = 0;
        // Row y = 150 lies below the lit region. Every sample must be above 10 in brightness, and
        // more than 50 of the 96 must fall in 41..179.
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
