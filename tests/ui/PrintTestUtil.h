#pragma once
// What the print dialog's tests share: its controls by name, and a printed
// page measured as a ruler would: the paper's size as pdfinfo reads
// it, and the edges of a dark picture on it found along one row and one column
// of a rendering at 600 dots per inch: poppler draws a picture's edges on whole
// dots, so a size comes out within a dot (0.04 mm).
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QWidget>
#include <optional>

// The dialog's control of that name; the test ends when there is none.
template <class T>
T* child(const QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

// What the ruler may add to a length it measures: a dot at either end.
inline constexpr double kRulerMm = 2 * 25.4 / 600;

struct PrintedPage {
    double paperWidth = 0, paperHeight = 0;           // mm
    double left = 0, top = 0, width = 0, height = 0;  // the picture, mm from the paper's top-left corner
    double right() const { return paperWidth - left - width; }
    double bottom() const { return paperHeight - top - height; }
};

namespace printed_page {

inline constexpr int kDpi = 600;

inline QString Tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

// The grey values of a strip x, y, w, h of the first page, in dots at kDpi.
inline QByteArray Strip(const QString& pdf, int x, int y, int w, int h) {
    const QString stem = pdf + QStringLiteral(".strip");
    QProcess::execute(
        Tool("pdftoppm"),
        {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-gray"), QStringLiteral("-x"), QString::number(x),
         QStringLiteral("-y"), QString::number(y), QStringLiteral("-W"), QString::number(w), QStringLiteral("-H"),
         QString::number(h), QStringLiteral("-singlefile"), pdf, stem});
    QFile f(stem + QStringLiteral(".pgm"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = f.readAll();
    f.close();
    f.remove();
    // "P5\nW H\n255\n" and then the dots.
    int newlines = 0, at = 0;
    while (at < all.size() && newlines < 3)
        if (all[at++] == '\n') ++newlines;
    return all.mid(at);
}

// First and one past the last dark dot of a strip; nullopt when there is none.
inline std::optional<std::pair<int, int>> DarkRun(const QByteArray& dots) {
    int first = -1, last = -1;
    for (int i = 0; i < dots.size(); ++i)
        if (static_cast<unsigned char>(dots[i]) < 128) {
            if (first < 0) first = i;
            last = i;
        }
    if (first < 0) return std::nullopt;
    return std::make_pair(first, last + 1);
}

}  // namespace printed_page

// The first page of pdf, its picture measured along the row and the column
// through (xMm, yMm), a point inside it. nullopt when poppler's tools are
// missing, the file cannot be read, or nothing dark lies there.
inline std::optional<PrintedPage> MeasurePrintedPage(const QString& pdf, double xMm, double yMm) {
    using namespace printed_page;
    if (Tool("pdfinfo").isEmpty() || Tool("pdftoppm").isEmpty()) return std::nullopt;
    QProcess info;
    info.start(Tool("pdfinfo"), {pdf});
    if (!info.waitForFinished()) return std::nullopt;
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
                                             .match(QString::fromUtf8(info.readAllStandardOutput()));
    if (!size.hasMatch()) return std::nullopt;
    PrintedPage p;
    p.paperWidth = size.captured(1).toDouble() * 25.4 / 72;
    p.paperHeight = size.captured(2).toDouble() * 25.4 / 72;
    const double perMm = kDpi / 25.4;
    const int across = static_cast<int>(p.paperWidth * perMm), down = static_cast<int>(p.paperHeight * perMm);
    const auto row = DarkRun(Strip(pdf, 0, static_cast<int>(yMm * perMm), across, 1));
    const auto column = DarkRun(Strip(pdf, static_cast<int>(xMm * perMm), 0, 1, down));
    if (!row || !column) return std::nullopt;
    p.left = row->first / perMm;
    p.width = (row->second - row->first) / perMm;
    p.top = column->first / perMm;
    p.height = (column->second - column->first) / perMm;
    return p;
}
