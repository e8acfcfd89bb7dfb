// "Печать" to a real printer queue: the dialog sends the job through Qt to a
// CUPS server whose PDF printer (cups-pdf) writes what would go on paper, and
// that file has the paper and the picture size the dialog showed.
// tests/ui/cups_print.sh starts the server and names the queue; without it the
// test is skipped.
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "PrintTestUtil.h"

#include "core/document/Locations.h"
#include "ui/output/PrintG32.h"

using namespace viramo;

namespace {

// A dark photograph (grain, so Qt stores it as JPEG), dark enough to measure on white paper.
Bitmap32 DarkPhotograph(int w, int h) {
    Bitmap32 b(w, h);
    std::uint32_t seed = 3;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int n = static_cast<int>(seed >> 27);
            b.setPixel(x, y, MakeColor32(20 + n + x * 30 / w, 30 + n, 50 + n + y * 30 / h));
        }
    return b;
}

// The PDF cups-pdf writes for the next job: the first file in folder that
// poppler reads whole, or empty after a minute.
QString WaitForPdf(const QString& folder) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000) {
        const QStringList found = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        if (!found.isEmpty()) {
            const QString pdf = QDir(folder).filePath(found.first());
            QProcess info;
            info.start(printed_page::Tool("pdfinfo"), {pdf});
            if (info.waitForFinished() && info.exitCode() == 0) return pdf;
        }
        QTest::qWait(200);
    }
    return {};
}

}  // namespace

class CupsPrintTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString queue_, out_;

private slots:
    void initTestCase() {
        queue_ = QString::fromLocal8Bit(qgetenv("VIRAMO_CUPS_PRINTER"));
        out_ = QString::fromLocal8Bit(qgetenv("VIRAMO_CUPS_OUT"));
        if (queue_.isEmpty() || out_.isEmpty())
            QSKIP("no CUPS server with a PDF printer: tests/ui/cups_print.sh starts one and names it");
        if (printed_page::Tool("pdfinfo").isEmpty() || printed_page::Tool("pdftoppm").isEmpty())
            QSKIP("pdfinfo and pdftoppm (poppler-utils) are not installed");
        SetProgramFolder(dir_.path().toStdString());
    }

    void jobHasThePaperAndThePictureSize_data() {
        QTest::addColumn<int>("paper");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("copies");
        // A print-size card fitted on A5 the way it lies, 10 cm typed on A4, a photograph on 10 x 15.
        QTest::newRow("A5 landscape, fitted") << static_cast<int>(PrintPaper::A5) << true << "Fit" << 1;
        QTest::newRow("A4 portrait, 10 cm wide") << static_cast<int>(PrintPaper::A4) << false << "Custom" << 1;
        QTest::newRow("10 x 15 portrait, fitted, 2 copies")
            << static_cast<int>(PrintPaper::Photo10x15) << false << "Fit" << 2;
    }

    void jobHasThePaperAndThePictureSize() {
        QFETCH(int, paper);
        QFETCH(bool, landscape);
        QFETCH(QString, mode);
        QFETCH(int, copies);
        for (const QString& old : QDir(out_).entryList(QDir::Files)) QFile::remove(QDir(out_).filePath(old));
        TZRTPrint dialog(nullptr);
        dialog.setPicture(DarkPhotograph(2480, 1754));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* printers = child<QComboBox>(dialog, "MyPrinters");
        const int index = printers->findText(queue_);
        QVERIFY2(index >= 0, qPrintable(queue_ + QStringLiteral(" is not among the printers")));
        printers->setCurrentIndex(index);
        auto* papers = child<QComboBox>(dialog, "Paper");
        papers->setCurrentIndex(papers->findData(paper));
        child<QRadioButton>(dialog, landscape ? "Album" : "Book")->click();
        child<QRadioButton>(dialog, mode.toLatin1().constData())->click();
        if (mode == QStringLiteral("Custom")) child<QDoubleSpinBox>(dialog, "ImageWidth")->setValue(10);
        child<QSpinBox>(dialog, "Edit1")->setValue(copies);
        const double width = child<QDoubleSpinBox>(dialog, "ImageWidth")->value() * 10;  // mm
        const double height = child<QDoubleSpinBox>(dialog, "ImageHeight")->value() * 10;
        const int dpi = dialog.layout().resolution();
        const PrintRect at = PrintedRect(dialog.layout().placement);
        const QRectF area = dialog.printer()->pageLayout().paintRect(QPageLayout::Millimeter);
        const double middleX = area.left() + DotsToMm(at.x + at.width / 2.0, dpi);
        const double middleY = area.top() + DotsToMm(at.y + at.height / 2.0, dpi);
        child<QPushButton>(dialog, "Button1")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        const QString pdf = WaitForPdf(out_);
        QVERIFY2(!pdf.isEmpty(), "cups-pdf wrote no PDF within a minute");
        QProcess info;
        info.start(printed_page::Tool("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished());
        const QString said = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(said.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(copies))), qPrintable(said));
        // A landscape job may come out as the paper is fed, upright with the picture turned a
        // quarter: then its sizes swap, and its middle lies where the turn takes it.
        const PaperSize mm = PaperSizeMm(static_cast<PrintPaper>(paper), landscape);
        std::optional<PrintedPage> page;
        for (const QPointF at : {QPointF(middleX, middleY), QPointF(mm.heightMm - middleY, middleX),
                                 QPointF(middleY, mm.widthMm - middleX)})
            if ((page = MeasurePrintedPage(pdf, at.x(), at.y()))) break;
        QVERIFY2(page, qPrintable(QStringLiteral("no picture at %1, %2 mm in ").arg(middleX).arg(middleY) + pdf));
        const bool turned = (page->paperWidth > page->paperHeight) != (mm.widthMm > mm.heightMm);
        const QString measured = QStringLiteral("paper %1 x %2, picture %3 x %4 at %5, %6 mm; the fields %7 x %8%9")
                                     .arg(page->paperWidth)
                                     .arg(page->paperHeight)
                                     .arg(page->width)
                                     .arg(page->height)
                                     .arg(page->left)
                                     .arg(page->top)
                                     .arg(width)
                                     .arg(height)
                                     .arg(turned ? QStringLiteral(", turned a quarter") : QString());
        qInfo("%s", qPrintable(measured));
        if (turned) {
            std::swap(page->paperWidth, page->paperHeight);
            std::swap(page->width, page->height);
            std::swap(page->left, page->top);
        }
        // The printer's own list of papers may round a size to whole points (A5 is 148.5 mm there).
        QVERIFY2(std::abs(page->paperWidth - mm.widthMm) < 0.6, qPrintable(measured));
        QVERIFY2(std::abs(page->paperHeight - mm.heightMm) < 0.6, qPrintable(measured));
        const double within = 0.1 + kRulerMm;
        QVERIFY2(std::abs(page->width - width) <= within, qPrintable(measured));
        QVERIFY2(std::abs(page->height - height) <= within, qPrintable(measured));
        if (mode == QStringLiteral("Fit")) {
            QVERIFY2(std::abs(page->left - page->right()) <= within, qPrintable(measured));
            QVERIFY2(std::abs(page->top - page->bottom()) <= within, qPrintable(measured));
        }
    }
};

QTEST_MAIN(CupsPrintTest)
#include "CupsPrintTest.moc"
