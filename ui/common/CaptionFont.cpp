#include "ui/common/CaptionFont.h"
#include "ui/common/PictureImage.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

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

namespace {

// Qt draws text on premultiplied pixels fastest (on straight ones it converts
// every span it touches there and back); our pictures keep straight alpha.
// The pen premultiplies the rows a line may reach before drawing it, once a
// row, and makes them straight again when it is done: a pass each way over
// the text's rows, none over the rest, and one painter for all the lines.
class QtCaptionPen : public CaptionFont::Pen {
public:
    QtCaptionPen(const QFont& font, const QFontMetrics& metrics, Bitmap32& surface, Color32 colour)
        : font_(font),
          colour_(QColor::fromRgba(colour)),
          surface_(surface),
          metrics_(metrics),
          image_(reinterpret_cast<uchar*>(surface.bits()), surface.width(), surface.height(), surface.width() * 4,
                 QImage::Format_ARGB32_Premultiplied),
          premultiplied_(static_cast<std::size_t>(std::max(surface.height(), 0)), false) {
        if (surface.empty()) return;
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::TextAntialiasing, true);
        painter_.setFont(font);
        painter_.setPen(QColor::fromRgba(colour));
    }
    ~QtCaptionPen() override {
        if (painter_.isActive()) painter_.end();
        for (int y = 0; y < surface_.height(); ++y)
            if (premultiplied_[static_cast<std::size_t>(y)]) straighten(surface_.scanLine(y), surface_.width());
    }
    QtCaptionPen(const QtCaptionPen&) = delete;
    QtCaptionPen& operator=(const QtCaptionPen&) = delete;

    void draw(int x, int y, const std::string& utf8) override {
        if (!painter_.isActive()) return;
        const QString text = QString::fromStdString(utf8);
        const int baseline = y + metrics_.ascent();
        // The letters' ink may reach past the line's own band (accents, an
        // underline, a swash): the rows of both, and two for the anti-aliasing.
        const QRect ink = metrics_.boundingRect(text).translated(x, baseline);
        const int top = std::max(0, std::min(y, ink.top()) - 2);
        const int bottom = std::min(
            surface_.height(), std::max({y + metrics_.height(), ink.bottom() + 1, baseline + metrics_.descent()}) + 2);
        for (int row = top; row < bottom; ++row) {
            if (premultiplied_[static_cast<std::size_t>(row)]) continue;
            premultiplied_[static_cast<std::size_t>(row)] = true;
            premultiply(surface_.scanLine(row), surface_.width());
        }
        if (font_.pixelSize() <= kQtCachedGlyphs) painter_.drawText(x, baseline, text);
        else drawCopies(x, baseline, text);
    }

private:
    // Qt keeps letters up to this size in pixels in a cache of its own; larger
    // ones it draws as outlines, anew each time, which made a caption of large
    // letters cost most of a second. Those the pen draws once a caption, in
    // the caption's colour, and copies wherever they come again.
    static constexpr int kQtCachedGlyphs = 64;
    struct Glyph {
        QImage image;   // premultiplied, in the caption's colour; null for a blank
        QPoint offset;  // of its top-left corner from the pen position on the baseline
    };

    const Glyph& glyph(const QRawFont& font, quint32 index) {
        const auto key = std::make_tuple(font.familyName(), font.styleName(), font.pixelSize(), index);
        auto found = glyphs_.find(key);
        if (found != glyphs_.end()) return found->second;
        Glyph g;
        const QPainterPath path = font.pathForGlyph(index);
        if (!path.isEmpty()) {
            const QRect r = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
            g.image = QImage(r.size(), QImage::Format_ARGB32_Premultiplied);
            g.image.fill(Qt::transparent);
            QPainter p(&g.image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.translate(-r.topLeft());
            p.fillPath(path, colour_);
            g.offset = r.topLeft();
        }
        return glyphs_.emplace(key, std::move(g)).first->second;
    }

    // The line laid out by Qt as drawText would (shaping, kerning, fonts
    // standing in for missing letters), each letter put at its whole pixel.
    void drawCopies(int x, int baseline, const QString& text) {
        QTextLayout layout(text, font_);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (!line.isValid()) return;
        line.setLineWidth(1e6);
        layout.endLayout();
        const QPointF origin(x, baseline - line.ascent());
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QRawFont font = run.rawFont();
            const QVector<quint32> indexes = run.glyphIndexes();
            const QVector<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
                const Glyph& g = glyph(font, indexes[i]);
                if (g.image.isNull()) continue;
                const QPointF at = origin + positions[i];
                painter_.drawImage(QPoint(qRound(at.x()) + g.offset.x(), qRound(at.y()) + g.offset.y()), g.image);
            }
        }
        // The lines through the text, as drawText draws them.
        const qreal width = line.naturalTextWidth(), thickness = std::max(1, metrics_.lineWidth());
        auto rule = [&](qreal below) { painter_.fillRect(QRectF(x, baseline + below, width, thickness), colour_); };
        if (font_.underline()) rule(metrics_.underlinePos());
        if (font_.strikeOut()) rule(-metrics_.strikeOutPos());
        if (font_.overline()) rule(-metrics_.overlinePos());
    }

    // Opaque pixels and transparent black are the same either way, and a
    // caption's surface holds nothing else: such a row is only looked at.
    static void premultiply(Color32* p, int n) {
        bool other = false;
        for (int i = 0; i < n; ++i) other |= p[i] < 0xFF000000u && p[i] != 0;
        if (!other) return;
        for (int i = 0; i < n; ++i) {
            const Color32 a = p[i] >> 24;
            if (a != 255) p[i] = a == 0 ? 0 : qPremultiply(p[i]);
        }
    }
    // Only the letters' edges are partly covered.
    static void straighten(Color32* p, int n) {
        for (int i = 0; i < n; ++i)
            if (p[i] - 0x01000000u < 0xFE000000u) p[i] = qUnpremultiply(p[i]);
    }

    QFont font_;
    QColor colour_;
    std::map<std::tuple<QString, QString, qreal, quint32>, Glyph> glyphs_;
    Bitmap32& surface_;
    const QFontMetrics& metrics_;
    QImage image_;
    QPainter painter_;
    std::vector<bool> premultiplied_;
};

}  // namespace

QtCaptionFont::QtCaptionFont(const QFont& font) : font_(font), metrics_(font) {}

int QtCaptionFont::lineHeight() const { return metrics_.height(); }

int QtCaptionFont::width(const std::string& utf8) const {
    return metrics_.horizontalAdvance(QString::fromStdString(utf8));
}

void QtCaptionFont::draw(Bitmap32& surface, int x, int y, const std::string& utf8, Color32 colour) const {
    QtCaptionPen(font_, metrics_, surface, colour).draw(x, y, utf8);
}

std::unique_ptr<CaptionFont::Pen> QtCaptionFont::pen(Bitmap32& surface, Color32 colour) const {
    return std::make_unique<QtCaptionPen>(font_, metrics_, surface, colour);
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
