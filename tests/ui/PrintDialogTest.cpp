// "Печать": the fields, the sizing modes, the handles, the zoom box, the
// copies, and a PDF printed by the dialog rendered back to pixels.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "UiTestUtil.h"

#include "core/codecs/Picture.h"
#include "core/document/Locations.h"
#include "ui/app/MainUnit.h"
#include "ui/output/PrintG32.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;

namespace {

template <class T>
T* child(const QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

// Left half red, right half blue, the lowest sixth fully transparent black.
Bitmap32 TwoColours(int w, int h) {
    Bitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.setPixel(x, y, y >= h * 5 / 6 ? 0x00000000 : x < w / 2 ? 0xFFFF0000 : 0xFF0000FF);
    return b;
}

// Opens the dialog on a picture, the way the main window does.
void open(TZRTPrint& dialog, int w = 800, int h = 600) {
    dialog.setPicture(TwoColours(w, h));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
}

// A page of exactly w x h dots at the dialog's 600 dots per inch (the file route has no margins).
void usePage(TZRTPrint& dialog, int w, int h) {
    dialog.printer()->setPageSize(
        QPageSize(QSizeF(w / 600.0, h / 600.0), QPageSize::Inch, QString(), QPageSize::ExactMatch));
    child<QRadioButton>(dialog, "Book")->click();
}

// A press on a handle, one step of dragging with the given keys held, and the release.
void drag(ImgView* view, QPointF from, QPointF to, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QWidget* vp = view->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, from, vp->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, keys);
    QApplication::sendEvent(vp, &press);
    QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, keys);
    QApplication::sendEvent(vp, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, vp->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, keys);
    QApplication::sendEvent(vp, &release);
}

QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

// The PDF's first page at dpi, read back with poppler.
Bitmap32 renderPdf(const QString& pdf, int dpi) {
    const QString stem = pdf + QStringLiteral(".page");
    QProcess::execute(tool("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, stem});
    return LoadPicture((stem + QStringLiteral(".png")).toStdString());
}

bool near(Color32 got, Color32 want, int tolerance = 12) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

}  // namespace

class PrintDialogTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void init() { SetProgramFolder(dir_.path().toStdString()); }

    void opensWithTheControlsAndCaptions() {
        TZRTPrint dialog(nullptr);
        open(dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Печать"));
        const std::pair<const char*, const char*> captions[] = {
            {"Book", "Книжная"}, {"Album", "Альбомная"}, {"Orig", "Оригинальный"},
            {"Fit", "Уместить на странице"}, {"Fill", "Заполнить страницу"}, {"Custom", "Пользовательский"},
        };
        for (auto [name, caption] : captions)
            QCOMPARE(child<QRadioButton>(dialog, name)->text(), QString::fromUtf8(caption));
        QCOMPARE(child<QPushButton>(dialog, "Button1")->text(), QStringLiteral("Печать"));
        QCOMPARE(child<QPushButton>(dialog, "Button2")->text(), QStringLiteral("Отмена"));
        QCOMPARE(child<QPushButton>(dialog, "Button3")->text(), QStringLiteral("Свойства"));
        QCOMPARE(child<QCheckBox>(dialog, "propos")->text(), QStringLiteral("Соблюдать пропорции"));
        QCOMPARE(child<QSpinBox>(dialog, "Edit1")->value(), 1);
        QCOMPARE(child<QProgressBar>(dialog, "Prog")->value(), 0);
        // The printers, then the file; with no printer the dialog says where the picture goes.
        auto* printers = child<QComboBox>(dialog, "MyPrinters");
        QCOMPARE(printers->currentIndex(), 0);
        QCOMPARE(printers->itemText(printers->count() - 1), TZRTPrint::pdfEntry());
        QCOMPARE(child<QLabel>(dialog, "NoPrinters")->isVisible(), printers->count() == 1);
        // The page is A4 at 600 dots per inch and shows whole, the view zoomed to fit.
        QCOMPARE(dialog.page().canvas().width(), dialog.layout().pageWidth());
        QVERIFY(dialog.view()->scale() < 0.2f);
        QCOMPARE(child<QComboBox>(dialog, "ScaleCombo")->currentText(),
                 QString::number(qRound(dialog.view()->scale() * 100)) + QLatin1Char('%'));
        dialog.reject();
        QVERIFY(dialog.page().canvasEmpty());  // the page lives only while the dialog is open
    }

    void original800x600ShowsItsSizeCentredOnThePage() {
        TZRTPrint dialog(nullptr);
        open(dialog);
        QVERIFY(child<QRadioButton>(dialog, "Orig")->isChecked());
        auto* width = child<QDoubleSpinBox>(dialog, "ImageWidth");
        auto* height = child<QDoubleSpinBox>(dialog, "ImageHeight");
        QCOMPARE(width->value(), 3.53);
        QCOMPARE(height->value(), 2.65);
        const FloatRect p = dialog.imageLayer()->location;
        QVERIFY(std::abs(p.right - p.left - 800) < 3);
        QVERIFY(std::abs(p.bottom - p.top - 600) < 3);
        // Centred in the visible page, as far as a screen pixel of the zoomed view allows.
        const double slack = 1 / dialog.view()->scale() + 2;
        QVERIFY(std::abs((p.left + 400) - dialog.layout().pageWidth() / 2.0) < slack);
        QVERIFY(std::abs((p.top + 300) - dialog.layout().pageHeight() / 2.0) < slack);
        child<QComboBox>(dialog, "Mera")->setCurrentIndex(1);
        QCOMPARE(width->value(), 1.39);
        QCOMPARE(height->value(), 1.04);
        dialog.reject();
        // The unit comes back to centimetres at the next opening.
        open(dialog);
        QCOMPARE(child<QComboBox>(dialog, "Mera")->currentText(), QStringLiteral("См"));
        QCOMPARE(width->value(), 3.53);
        dialog.reject();
    }

    void fitOnA4800x6800PageEndsAsTheFieldsGiveIt() {
        TZRTPrint dialog(nullptr);
        open(dialog);
        usePage(dialog, 4800, 6800);
        QCOMPARE(dialog.layout().pageWidth(), 4800);
        QCOMPARE(dialog.layout().pageHeight(), 6800);
        child<QRadioButton>(dialog, "Fit")->click();
        QCOMPARE(child<QDoubleSpinBox>(dialog, "ImageWidth")->value(), 20.15);
        QCOMPARE(child<QDoubleSpinBox>(dialog, "ImageHeight")->value(), 15.11);
        const FloatRect p = dialog.imageLayer()->location;
        QVERIFY(std::abs(p.left - 100) < 1e-3 && std::abs(p.top - 100) < 1e-3);
        QVERIFY2(std::abs(p.right - 4667.4) < 0.05, qPrintable(QString::number(p.right)));
        QVERIFY2(std::abs(p.bottom - 3525) < 0.05, qPrintable(QString::number(p.bottom)));
        dialog.reject();
    }

    void modesSwitchAndFillTurnsProportionsOff() {
        TZRTPrint dialog(nullptr);
        open(dialog);
        usePage(dialog, 4800, 6800);
        auto* propos = child<QCheckBox>(dialog, "propos");
        QVERIFY(propos->isChecked());
        child<QRadioButton>(dialog, "Fill")->click();
        QVERIFY(!propos->isChecked());
        FloatRect p = dialog.imageLayer()->location;
        QVERIFY(std::abs(p.right - (100 + 20.29 * 226.67)) < 0.01);
        QVERIFY(std::abs(p.bottom - (100 + 29.12 * 226.67)) < 0.01);
        // "Пользовательский" keeps the picture where it is.
        child<QRadioButton>(dialog, "Custom")->click();
        QCOMPARE(dialog.imageLayer()->location, p);
        QCOMPARE(dialog.layout().mode, PrintMode::Custom);
        // Landscape rebuilds the page, and the picture comes back as "Оригинальный" places it.
        child<QRadioButton>(dialog, "Album")->click();
        QCOMPARE(dialog.layout().pageWidth(), 6800);
        QVERIFY(child<QRadioButton>(dialog, "Custom")->isChecked());
        p = dialog.imageLayer()->location;
        QVERIFY(std::abs(p.right - p.left - 800) < 3);
        child<QRadioButton>(dialog, "Orig")->click();
        QVERIFY(child<QRadioButton>(dialog, "Orig")->isChecked());
        QCOMPARE(dialog.layout().mode, PrintMode::Original);
        dialog.reject();
    }

    void propertiesTakeTheOrientationTheSetUpLeaves() {
        TZRTPrint dialog(nullptr);
        open(dialog);
        QVERIFY(child<QRadioButton>(dialog, "Book")->isChecked());
        // Cancelled: nothing changes.
        dialog.printer()->setPageOrientation(QPageLayout::Landscape);
        whenShown<QPageSetupDialog>([](QPageSetupDialog* s) { s->reject(); });
        child<QPushButton>(dialog, "Button3")->click();
        QVERIFY(child<QRadioButton>(dialog, "Book")->isChecked());
        // Closed with OK on landscape paper: "Альбомная", and the page built afresh for it.
        dialog.printer()->setPageOrientation(QPageLayout::Landscape);
        whenShown<QPageSetupDialog>([](QPageSetupDialog* s) { s->accept(); });
        child<QPushButton>(dialog, "Button3")->click();
        QVERIFY(child<QRadioButton>(dialog, "Album")->isChecked());
        QVERIFY(dialog.layout().pageWidth() > dialog.layout().pageHeight());
        QCOMPARE(dialog.page().canvas().width(), dialog.layout().pageWidth());
        QVERIFY(dialog.imageLayer());
        dialog.reject();
    }

    void typedWidthResizesThePicture() {
        TZRTPrint dialog(nullptr);
        open(dialog);
        const FloatRect before = dialog.imageLayer()->location;
        auto* width = child<QDoubleSpinBox>(dialog, "ImageWidth");
        width->setFocus();
        width->selectAll();
        QTest::keyClicks(width, QStringLiteral("10"));
        QTest::keyClick(width, Qt::Key_Return);  // ends the typing, prints nothing
        QVERIFY(dialog.isVisible());
        QCOMPARE(width->value(), 10.0);
        QCOMPARE(child<QDoubleSpinBox>(dialog, "ImageHeight")->value(), 7.5);  // 10 / r
        const FloatRect p = dialog.imageLayer()->location;
        QCOMPARE(p.left, before.left);
        QVERIFY(std::abs(p.right - p.left - 2266.7) < 0.01);
        QVERIFY(std::abs(p.bottom - p.top - 7.5 * 226.67) < 0.01);
        dialog.reject();
    }

    void handlesResizeToCustomAndCtrlGrowsBothSides() {
        TZRTPrint dialog(nullptr);
        open(dialog);
        child<QRadioButton>(dialog, "Fit")->click();
        ImgView* view = dialog.view();
        const FloatRect start = dialog.imageLayer()->location;
        const QPointF handle = view->canvasToControl(QPointF(start.right, (start.top + start.bottom) / 2));
        drag(view, handle, handle + QPointF(-40, 0));
        QVERIFY(child<QRadioButton>(dialog, "Custom")->isChecked());
        const FloatRect once = dialog.imageLayer()->location;
        QCOMPARE(once.left, start.left);
        QVERIFY(once.right < start.right - 30 / dialog.view()->scale());
        // Proportions kept: the height followed the width.
        QVERIFY(std::abs((once.right - once.left) / (once.bottom - once.top) - 800.0 / 600) < 0.01);
        QCOMPARE(child<QDoubleSpinBox>(dialog, "ImageWidth")->value(), FieldValue((once.right - once.left) / 226.67));

        // With Ctrl the left edge moves out as far as the right one.
        const QPointF right = view->canvasToControl(QPointF(once.right, (once.top + once.bottom) / 2));
        drag(view, right, right + QPointF(20, 0), Qt::ControlModifier);
        const FloatRect twice = dialog.imageLayer()->location;
        const double grew = (twice.right - once.right), moved = once.left - twice.left;
        QVERIFY2(grew > 10 / dialog.view()->scale(), qPrintable(QString::number(grew)));
        QVERIFY2(std::abs(grew - moved) < 5, qPrintable(QStringLiteral("%1 %2").arg(grew).arg(moved)));

        // Moving the picture changes neither the mode nor the size.
        child<QRadioButton>(dialog, "Fit")->click();
        const FloatRect fit = dialog.imageLayer()->location;
        const QPointF middle = view->canvasToControl(QPointF((fit.left + fit.right) / 2, (fit.top + fit.bottom) / 2));
        drag(view, middle, middle + QPointF(15, 10));
        QVERIFY(child<QRadioButton>(dialog, "Fit")->isChecked());
        const FloatRect moved2 = dialog.imageLayer()->location;
        QVERIFY(moved2.left > fit.left);
        QVERIFY(std::abs((moved2.right - moved2.left) - (fit.right - fit.left)) < 1e-2);
        QCOMPARE(dialog.layout().placement, moved2);
        dialog.reject();
    }

    void zoomTextAndWheel() {
        TZRTPrint dialog(nullptr);
        open(dialog);
        auto* combo = child<QComboBox>(dialog, "ScaleCombo");
        combo->setEditText(QStringLiteral("250 %"));
        QCOMPARE(dialog.view()->scale(), 2.5f);
        QCOMPARE(combo->currentText(), QStringLiteral("250%"));
        QCOMPARE(combo->lineEdit()->cursorPosition(), 3);
        for (const char* kept : {"3000%", "abc", "0"}) {
            combo->setEditText(QString::fromLatin1(kept));
            QCOMPARE(dialog.view()->scale(), 2.5f);
            QCOMPARE(combo->currentText(), QStringLiteral("250%"));
        }
        combo->setEditText(QString());  // an empty text does nothing
        QCOMPARE(dialog.view()->scale(), 2.5f);
        QWheelEvent towards(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                            Qt::NoScrollPhase, false);
        QApplication::sendEvent(dialog.view()->viewport(), &towards);
        QCOMPARE(dialog.view()->scale(), 2.5f * 1.1f);
        QCOMPARE(combo->currentText(), QStringLiteral("275%"));
        dialog.reject();
    }

    void threeCopiesAreOneJobInOnePdf() {
        TZRTPrint dialog(nullptr);
        open(dialog);
        const QString pdf = dir_.filePath(QStringLiteral("copies.pdf"));
        dialog.pdfNameProvider = [&] { return pdf; };
        auto* printers = child<QComboBox>(dialog, "MyPrinters");
        printers->setCurrentIndex(printers->count() - 1);
        child<QSpinBox>(dialog, "Edit1")->setValue(3);
        child<QPushButton>(dialog, "Button1")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.printer()->copyCount(), 3);
        QCOMPARE(child<QProgressBar>(dialog, "Prog")->value(), 5);
        QVERIFY(QFileInfo(pdf).size() > 0);
        if (tool("pdfinfo").isEmpty()) QSKIP("pdfinfo (poppler-utils) is not installed");
        QProcess info;
        info.start(tool("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished());
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\n")));
    }

    void printedPdfShowsThePictureAtItsPlacementOverWhite() {
        if (tool("pdftoppm").isEmpty()) QSKIP("pdftoppm (poppler-utils) is not installed");
        TZRTPrint dialog(nullptr);
        open(dialog);
        auto* printers = child<QComboBox>(dialog, "MyPrinters");
        printers->setCurrentIndex(printers->count() - 1);
        child<QRadioButton>(dialog, "Fit")->click();
        const PrintRect at = PrintedRect(dialog.layout().placement);
        const int pageW = dialog.layout().pageWidth(), pageH = dialog.layout().pageHeight();
        const QString pdf = dir_.filePath(QStringLiteral("fit.pdf"));
        dialog.pdfNameProvider = [&] { return pdf; };
        child<QPushButton>(dialog, "Button1")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // At 60 dots per inch one rendered pixel is ten page dots.
        const Bitmap32 page = renderPdf(pdf, 60);
        QVERIFY(std::abs(page.width() - pageW / 10) <= 1);
        QVERIFY(std::abs(page.height() - pageH / 10) <= 1);
        auto pixel = [&](double dotX, double dotY) { return page.pixel(int(dotX / 10), int(dotY / 10)); };
        const double x0 = at.x, y0 = at.y, w = at.width, h = at.height;
        QVERIFY(near(pixel(x0 + w * 0.25, y0 + h * 0.4), 0xFFFF0000));
        QVERIFY(near(pixel(x0 + w * 0.75, y0 + h * 0.4), 0xFF0000FF));
        // The transparent strip prints as paper, not black.
        QVERIFY(near(pixel(x0 + w * 0.25, y0 + h * 0.95), 0xFFFFFFFF));
        // Beyond the picture: paper, and no margin mark.
        QVERIFY(near(pixel(x0 + w * 0.5, y0 + h + 300), 0xFFFFFFFF));
        QVERIFY(near(pixel(110, pageH - 110), 0xFFFFFFFF));
        // The edges sit where the placement says, within a rendered pixel.
        QVERIFY(near(pixel(x0 + 15, y0 + 15), 0xFFFF0000));
        QVERIFY(near(pixel(x0 - 15, y0 + 15), 0xFFFFFFFF));
        QVERIFY(near(pixel(x0 + w - 15, y0 + 15), 0xFF0000FF));
        QVERIFY(near(pixel(x0 + w + 15, y0 + 15), 0xFFFFFFFF));
    }

    void theMainWindowOpensItKeepingItsSettings() {
        TMainForm w;
        w.show();
        QVERIFY(!w.action(QStringLiteral("actPrint"))->isEnabled());  // nothing to print yet
        QVERIFY(w.action(QStringLiteral("actPrintSetup"))->isEnabled());
        Document& d = w.document();
        d.setCanvas(Bitmap32(640, 480, 0xFF336699));
        d.AddPhotograph(Bitmap32(100, 80, 0xFFCC2222), 320, 240);
        QVERIFY(w.action(QStringLiteral("actPrint"))->isEnabled());
        QVERIFY(d.selection());
        QSize shown;
        whenShown<TZRTPrint>([&](TZRTPrint* p) {
            shown = QSize(p->imageLayer()->bitmap.width(), p->imageLayer()->bitmap.height());
            child<QSpinBox>(*p, "Edit1")->setValue(2);
            child<QRadioButton>(*p, "Album")->click();
            child<QRadioButton>(*p, "Fit")->click();
            p->reject();
        });
        w.action(QStringLiteral("actPrint"))->trigger();
        QCOMPARE(shown, QSize(640, 480));
        QVERIFY(!d.selection());  // the composite was made, which clears the selection
        bool kept = false;
        whenShown<TZRTPrint>([&](TZRTPrint* p) {
            kept = child<QSpinBox>(*p, "Edit1")->value() == 2 && child<QRadioButton>(*p, "Album")->isChecked() &&
                   child<QRadioButton>(*p, "Fit")->isChecked() && p->layout().pageWidth() > p->layout().pageHeight();
            p->reject();
        });
        w.action(QStringLiteral("actPrint"))->trigger();
        QVERIFY(kept);
        // "Параметры печати": the system's set-up dialog for the same printer.
        bool setup = false;
        whenShown<QPageSetupDialog>([&](QPageSetupDialog* s) {
            setup = s->printer() == w.zrtPrint()->printer();
            s->reject();
        });
        w.action(QStringLiteral("actPrintSetup"))->trigger();
        QVERIFY(setup);
        d.MarkSaved();
    }

    // docs/screenshots/print-dialog.png: the sample photograph fitted on a landscape page.
    void screenshot() {
        const QByteArray folder = qgetenv("VIRAMO_SCREENSHOTS");
        if (folder.isEmpty()) QSKIP("VIRAMO_SCREENSHOTS names no folder");
        const QString sample = QStringLiteral(VIRAMO_BIN_DIR "/Samples/sample.jpg");
        if (!QFileInfo::exists(sample)) QSKIP("the sample photograph is not built");
        TMainForm w;
        w.show();
        QVERIFY(w.OpenFileByPath(sample));
        bool saved = false;
        whenShown<TZRTPrint>([&](TZRTPrint* p) {
            child<QRadioButton>(*p, "Album")->click();
            child<QRadioButton>(*p, "Fit")->click();
            child<QSpinBox>(*p, "Edit1")->setValue(2);
            QTest::qWait(50);
            saved = p->grab().save(QString::fromUtf8(folder) + QStringLiteral("/print-dialog.png"));
            p->reject();
        });
        w.action(QStringLiteral("actPrint"))->trigger();
        QVERIFY(saved);
        w.document().MarkSaved();
    }
};

QTEST_MAIN(PrintDialogTest)
#include "PrintDialogTest.moc"
