#include "ui/common/CaptionFont.h"
#include "ui/common/PictureImage.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cmath>

using namespace viramo;

QFont MakeCaptionQFont(const CaptionFontChoice& choice, double dotsPerInch) {
    QFont f(choice.family);
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(choice.points * dotsPerInch / 72.0))));
    f.setBold(choice.bold);
    f.setItalic(choice.italic);
    f.setUnderline(choice.underline);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

Bitmap32 DrawCaption(const std::vector<CaptionLine>& lines, const CaptionFontChoice& choice, const CaptionStyle& style,
                     double dotsPerInch) {
    return CaptionPicture(lines, QtCaptionFont(MakeCaptionQFont(choice, dotsPerInch)), style);
}

QtCaptionFont::QtCaptionFont(const QFont& font) : font_(font) {}

int QtCaptionFont::lineHeight() const { return QFontMetrics(font_).height(); }

int QtCaptionFont::width(const std::string& utf8) const {
    return QFontMetrics(font_).horizontalAdvance(QString::fromStdString(utf8));
}

void QtCaptionFont::draw(Bitmap32& surface, int x, int y, const std::string& utf8, Color32 colour) const {
    if (surface.empty()) return;
    QImage image = PaintableImageOf(surface);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(font_);
    p.setPen(QColor::fromRgba(colour));
    p.drawText(x, y + QFontMetrics(font_).ascent(), QString::fromStdString(utf8));
}

QStringList ScalableFontFamilies() {
    QStringList out;
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family)) continue;
        if (QFontDatabase::isSmoothlyScalable(family)) out << family;
    }
    out.sort(Qt::CaseInsensitive);
    return out;
}

QString FamilyAnsweringFor(const QString& wanted, const QStringList& families) {
    if (families.contains(wanted)) return wanted;
    // fontconfig answers for a missing family with its alias; only a family
    // made to the same measures counts, not whatever fallback comes first.
    static const QStringList kSameMeasures = {QStringLiteral("Liberation Sans"),  QStringLiteral("Arimo"),
                                              QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
                                              QStringLiteral("Liberation Mono"),  QStringLiteral("Cousine")};
    const QString resolved = QFontInfo(QFont(wanted)).family();
    if (kSameMeasures.contains(resolved) && families.contains(resolved)) return resolved;
    return {};
}

QString StartingFontEntry(const QStringList& families) {
    const QString arial = FamilyAnsweringFor(QStringLiteral("Arial"), families);
    return !arial.isEmpty() ? arial : FamilyAnsweringFor(CaptionFontChoice().family, families);
}

Bitmap32 DrawCaptionSource(CaptionSource& source) {
    const QStringList families = ScalableFontFamilies();
    QString family = FamilyAnsweringFor(QString::fromStdString(source.family), families);
    if (family.isEmpty()) family = StartingFontEntry(families);
    if (!family.isEmpty()) source.family = family.toStdString();
    CaptionFontChoice choice;
    choice.family = QString::fromStdString(source.family);
    choice.points = source.points;
    choice.bold = source.bold;
    choice.italic = source.italic;
    choice.underline = source.underline;
    return DrawCaption(source.lines, choice, source.style, source.dotsPerInch);
}
