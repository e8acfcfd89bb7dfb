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

#include "PrintTestUtil.h"
#include "UiTestUtil.h"

#include "core/codecs/Picture.h"
#include "core/document/Locations.h"
#include "ui/app/MainUnit.h"
#include "ui/output/PrintG32.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;

namespace {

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

// Dark, so a rendering of the page shows its edges.
Bitmap32 DarkPicture(int w, int h) { return Bitmap32(w, h, 0xFF203040); }

// The paper chosen in the dialog's list.
void choosePaper(TZRTPrint& dialog, PrintPaper paper) {
    auto* list = child<QComboBox>(dialog, "Paper");
    list->setCurrentIndex(list->findData(static_cast<int>(paper)));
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
    void init() {
        SetProgramFolder(dir_.path().toStdString());
        // Each case starts as on a first run, without the paper and orientation another chose.
        QFile::remove(dir_.filePath(QString::fromLatin1(kPrintSettingsFile)));
    }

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
        QCOMPARE(width->value(), 3.39);
        QCOMPARE(height->value(), 2.54);
        const FloatRect p = dialog.imageLayer()->location;
        QVERIFY(std::abs(p.right - p.left - 800) < 3);
        QVERIFY(std::abs(p.bottom - p.top - 600) < 3);
        // Centred in the visible page, as far as a screen pixel of the zoomed view allows.
        const double slack = 1 / dialog.view()->scale() + 2;
        QVERIFY(std::abs((p.left + 400) - dialog.layout().pageWidth() / 2.0) < slack);
        QVERIFY(std::abs((p.top + 300) - dialog.layout().pageHeight() / 2.0) < slack);
        child<QComboBox>(dialog, "Mera")->setCurrentIndex(1);
        QCOMPARE(width->value(), 1.33);
        QCOMPARE(height->value(), 1.0);
        dialog.reject();
        // The unit comes back to centimetres at the next opening.
        open(dialog);
        QCOMPARE(child<QComboBox>(dialog, "Mera")->currentText(), QStringLiteral("См"));
        QCOMPARE(width->value(), 3.39);
        dialog.reject();
    }

    void fitOnA4800x6800PageEndsAsTheFieldsGiveIt() {
        TZRTPrint dialog(nullptr);
        open(dialog);
        usePage(dialog, 4800, 6800);
        QCOMPARE(dialog.layout().pageWidth(), 4800);
        QCOMPARE(dialog.layout().pageHeight(), 6800);
        child<QRadioButton>(dialog, "Fit")->click();
        QCOMPARE(child<QDoubleSpinBox>(dialog, "ImageWidth")->value(), 19.47);
        QCOMPARE(child<QDoubleSpinBox>(dialog, "ImageHeight")->value(), 14.6);
        // As the fields say (600 / 2.54 dots a centimetre), in the middle of the page.
        const double w = 19.47 * 600 / 2.54, h = 14.6 * 600 / 2.54;
        const FloatRect p = dialog.imageLayer()->location;
        QVERIFY2(std::abs(p.left - (4800 - w) / 2) < 0.05, qPrintable(QString::number(p.left)));
        QVERIFY2(std::abs(p.top - (6800 - h) / 2) < 0.05, qPrintable(QString::number(p.top)));
        QVERIFY2(std::abs(p.right - (4800 + w) / 2) < 0.05, qPrintable(QString::number(p.right)));
        QVERIFY2(std::abs(p.bottom - (6800 + h) / 2) < 0.05, qPrintable(QString::number(p.bottom)));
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
        QVERIFY(std::abs(p.right - (100 + 19.47 * 600 / 2.54)) < 0.01);
        QVERIFY(std::abs(p.bottom - (100 + 27.94 * 600 / 2.54)) < 0.01);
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
        open(dialog, 600, 800);  // a portrait picture opens on a portrait page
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
        QVERIFY(std::abs(p.right - p.left - 6000 / 2.54) < 0.01);
        QVERIFY(std::abs(p.bottom - p.top - 7.5 * 600 / 2.54) < 0.01);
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
        QCOMPARE(child<QDoubleSpinBox>(dialog, "ImageWidth")->value(),
                 FieldValue((once.right - once.left) / dialog.layout().dotsPerUnit()));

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

    // What the fields show is what the paper gets: a 1240 x 877 picture on
    // each paper, either way round, in each sizing mode ("Пользовательский"
    // with 10 cm typed into "Ширина"), printed into a PDF and measured.
    void printSizesAgreeWithThePaper_data() {
        QTest::addColumn<int>("paper");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("width");  // the fields, cm
        QTest::addColumn<double>("height");
        struct Row {
            PrintPaper paper;
            bool landscape;
            const char* mode;
            double width, height;
        } rows[] = {
            // One pixel a dot at 600 dpi, whatever the paper.
            {PrintPaper::A4, false, "Orig", 5.25, 3.71},
            {PrintPaper::A4, true, "Orig", 5.25, 3.71},
            {PrintPaper::A5, false, "Orig", 5.25, 3.71},
            {PrintPaper::A5, true, "Orig", 5.25, 3.71},
            // As large as the 4.23 mm margins allow: A4 is 201.5 mm wide inside them, A5 139.5 mm.
            {PrintPaper::A4, false, "Fit", 20.15, 14.25},
            {PrintPaper::A4, true, "Fit", 28.49, 20.15},
            {PrintPaper::A5, false, "Fit", 13.96, 9.87},
            {PrintPaper::A5, true, "Fit", 19.72, 13.95},
            {PrintPaper::Photo10x15, false, "Fit", 9.15, 6.47},
            {PrintPaper::Photo10x15, true, "Fit", 12.94, 9.15},
            {PrintPaper::A4, false, "Fill", 20.15, 28.85},
            {PrintPaper::A4, true, "Fill", 28.85, 20.15},
            {PrintPaper::A5, false, "Fill", 13.95, 20.15},
            {PrintPaper::A5, true, "Fill", 20.15, 13.95},
            {PrintPaper::Photo10x15, true, "Fill", 14.15, 9.15},
            {PrintPaper::A4, false, "Custom", 10.0, 7.07},
            {PrintPaper::A4, true, "Custom", 10.0, 7.07},
            {PrintPaper::A5, false, "Custom", 10.0, 7.07},
            {PrintPaper::A5, true, "Custom", 10.0, 7.07},
        };
        for (const Row& r : rows)
            QTest::addRow("%s %s %s", PaperKey(r.paper), r.landscape ? "landscape" : "portrait", r.mode)
                << static_cast<int>(r.paper) << r.landscape << QString::fromLatin1(r.mode) << r.width << r.height;
    }

    void printSizesAgreeWithThePaper() {
        QFETCH(int, paper);
        QFETCH(bool, landscape);
        QFETCH(QString, mode);
        QFETCH(double, width);
        QFETCH(double, height);
        // Paper and orientation as a run before left them (each page built once: they are large).
        QFile kept(dir_.filePath(QString::fromLatin1(kPrintSettingsFile)));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write(FormatPrintChoices({static_cast<PrintPaper>(paper), landscape}).c_str());
        kept.close();
        TZRTPrint dialog(nullptr);
        dialog.setPicture(DarkPicture(1240, 877));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(child<QComboBox>(dialog, "Paper")->currentData().toInt(), paper);
        QVERIFY(child<QRadioButton>(dialog, landscape ? "Album" : "Book")->isChecked());
        auto* printers = child<QComboBox>(dialog, "MyPrinters");
        printers->setCurrentIndex(printers->count() - 1);
        child<QRadioButton>(dialog, mode.toLatin1().constData())->click();
        if (mode == QStringLiteral("Custom")) child<QDoubleSpinBox>(dialog, "ImageWidth")->setValue(10);
        QCOMPARE(child<QDoubleSpinBox>(dialog, "ImageWidth")->value(), width);
        QCOMPARE(child<QDoubleSpinBox>(dialog, "ImageHeight")->value(), height);
        // The picture placed on the page measures what the fields say.
        const int dpi = dialog.layout().resolution();
        const PrintRect at = PrintedRect(dialog.layout().placement);
        QVERIFY2(std::abs(DotsToMm(at.width, dpi) - width * 10) <= 0.1, qPrintable(QString::number(at.width)));
        QVERIFY2(std::abs(DotsToMm(at.height, dpi) - height * 10) <= 0.1, qPrintable(QString::number(at.height)));

        const QString pdf = dir_.filePath(QStringLiteral("size.pdf"));
        dialog.pdfNameProvider = [&] { return pdf; };
        child<QPushButton>(dialog, "Button1")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const PaperSize mm = PaperSizeMm(static_cast<PrintPaper>(paper), landscape);
        const auto page =
            MeasurePrintedPage(pdf, DotsToMm(at.x + at.width / 2.0, dpi), DotsToMm(at.y + at.height / 2.0, dpi));
        if (!page) QSKIP("pdfinfo and pdftoppm (poppler-utils) are not installed");
        const QString said = QStringLiteral("paper %1 x %2, picture %3 x %4 at %5, %6 mm")
                                 .arg(page->paperWidth)
                                 .arg(page->paperHeight)
                                 .arg(page->width)
                                 .arg(page->height)
                                 .arg(page->left)
                                 .arg(page->top);
        QVERIFY2(std::abs(page->paperWidth - mm.widthMm) < 0.05, qPrintable(said));
        QVERIFY2(std::abs(page->paperHeight - mm.heightMm) < 0.05, qPrintable(said));
        // To a tenth of a millimetre, as far as the ruler can tell.
        const double within = 0.1 + kRulerMm;
        QVERIFY2(std::abs(page->width - width * 10) <= within, qPrintable(said));
        QVERIFY2(std::abs(page->height - height * 10) <= within, qPrintable(said));
        if (mode == QStringLiteral("Fit") || mode == QStringLiteral("Fill")) {
            // In the middle of the paper, reaching the margins of 100 dots (4.23 mm) one way.
            QVERIFY2(std::abs(page->left - page->right()) <= within, qPrintable(said));
            QVERIFY2(std::abs(page->top - page->bottom()) <= within, qPrintable(said));
            QVERIFY2(std::abs(std::min(page->left, page->top) - 25.4 / 6) <= within, qPrintable(said));
        }
    }

    // The paper is chosen in the dialog; the page turns the way the picture
    // does until the user turns it; both are kept for the next run.
    void paperAndOrientationAreChosenHereAndKeptBetweenRuns() {
        {
            TZRTPrint dialog(nullptr);
            open(dialog, 600, 800);
            QStringList papers;
            auto* list = child<QComboBox>(dialog, "Paper");
            for (int i = 0; i < 4; ++i) papers << list->itemText(i);
            QCOMPARE(papers, QStringList({"A4", "A5", QStringLiteral("10 × 15"), "Letter"}));
            QVERIFY(child<QRadioButton>(dialog, "Book")->isChecked());
            dialog.reject();
            open(dialog, 800, 600);
            QVERIFY(child<QRadioButton>(dialog, "Album")->isChecked());
            QVERIFY(dialog.layout().pageWidth() > dialog.layout().pageHeight());
            // A5 from the list: the page is built for it at once.
            auto* printers = child<QComboBox>(dialog, "MyPrinters");
            printers->setCurrentIndex(printers->count() - 1);
            choosePaper(dialog, PrintPaper::A5);
            const int dpi = dialog.layout().resolution();
            QCOMPARE(dialog.layout().pageWidth(), MmToDots(210, dpi));
            QCOMPARE(dialog.layout().pageHeight(), MmToDots(148, dpi));
            QCOMPARE(dialog.page().canvas().width(), dialog.layout().pageWidth());
            child<QRadioButton>(dialog, "Album")->click();  // turned by the user now
            dialog.reject();
            // The same run: a portrait picture keeps the page the user turned.
            open(dialog, 600, 800);
            QVERIFY(child<QRadioButton>(dialog, "Album")->isChecked());
            QCOMPARE(list->currentText(), QStringLiteral("A5"));
            dialog.reject();
        }
        QFile kept(dir_.filePath(QString::fromLatin1(kPrintSettingsFile)));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(kept.readAll());
        QVERIFY2(text.contains(QStringLiteral("paper=A5")) && text.contains(QStringLiteral("orientation=landscape")),
                 qPrintable(text));
        kept.close();
        // The next run.
        TZRTPrint dialog(nullptr);
        open(dialog, 600, 800);
        QCOMPARE(child<QComboBox>(dialog, "Paper")->currentText(), QStringLiteral("A5"));
        QVERIFY(child<QRadioButton>(dialog, "Album")->isChecked());
        // Paper set up with "Свойства" shows in the list too, and is kept as well.
        dialog.printer()->setPageSize(QPageSize(QPageSize::A4));
        whenShown<QPageSetupDialog>([](QPageSetupDialog* s) { s->accept(); });
        child<QPushButton>(dialog, "Button3")->click();
        QCOMPARE(child<QComboBox>(dialog, "Paper")->currentText(), QStringLiteral("A4"));
        dialog.reject();
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(kept.readAll()).contains(QStringLiteral("paper=A4")));
    }

    // A name typed without ".pdf" gets it; a file of that name is replaced only when the user says so.
    void aPdfNameGetsItsExtension() {
        TZRTPrint dialog(nullptr);
        open(dialog);
        auto* printers = child<QComboBox>(dialog, "MyPrinters");
        printers->setCurrentIndex(printers->count() - 1);
        QStringList typed = {dir_.filePath(QStringLiteral("card"))};
        dialog.pdfNameProvider = [&] { return typed.isEmpty() ? QString() : typed.takeFirst(); };
        QStringList asked;
        bool replace = false;
        dialog.questionHandler = [&](const QString& q) {
            asked << q;
            return replace;
        };
        child<QPushButton>(dialog, "Button1")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(QFileInfo(dir_.filePath(QStringLiteral("card.pdf"))).size() > 0);
        QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("card"))));
        QVERIFY(asked.isEmpty());

        // "card" again: card.pdf exists now. "Нет" goes back to the name, and giving up writes nothing.
        const QString old = dir_.filePath(QStringLiteral("card.pdf"));
        QFile f(old);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
        f.close();
        open(dialog);
        printers->setCurrentIndex(printers->count() - 1);
        typed = {dir_.filePath(QStringLiteral("card"))};
        child<QPushButton>(dialog, "Button1")->click();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains(QStringLiteral("card.pdf")) && asked[0].contains(QStringLiteral("Заменить")),
                 qPrintable(asked[0]));
        QVERIFY(dialog.isVisible());
        QCOMPARE(QFileInfo(old).size(), 4);
        // "Да" replaces it.
        replace = true;
        typed = {dir_.filePath(QStringLiteral("card"))};
        child<QPushButton>(dialog, "Button1")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(QFileInfo(old).size() > 4);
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
        child<QRadioButton>(dialog, "Book")->click();  // a portrait page: paper below the picture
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
