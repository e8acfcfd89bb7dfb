#pragma once
// The caption's font as the window system draws it: Qt's anti-aliased text on
// our bitmaps, and the caption's picture drawn with it. Needs only Qt GUI, so
// the caption editor and the command-line tool draw captions the same way.
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <memory>
#include <vector>

#include "core/commands/Caption.h"

struct CaptionFontChoice {
    QString family = QStringLiteral("Times New Roman");
    int points = 30;
    bool bold = false, italic = false, underline = false;
};

// Points become pixels at the screen's resolution (96 per inch when there is
// no screen): 30 points are 40 pixels.
QFont MakeCaptionQFont(const CaptionFontChoice& choice, double dotsPerInch = 96.0);

// The caption layer's picture (see CaptionPicture) in the chosen font.
viramo::Bitmap32 DrawCaption(const std::vector<viramo::CaptionLine>& lines, const CaptionFontChoice& choice,
                             const viramo::CaptionStyle& style, double dotsPerInch = 96.0);

class QtCaptionFont : public viramo::CaptionFont {
public:
    explicit QtCaptionFont(const QFont& font);
    int lineHeight() const override;
    int width(const std::string& utf8) const override;
    void draw(viramo::Bitmap32& surface, int x, int y, const std::string& utf8, viramo::Color32 colour) const override;
    // One painter for all the lines of a caption.
    std::unique_ptr<Pen> pen(viramo::Bitmap32& surface, viramo::Color32 colour) const override;

private:
    QFont font_;
    QFontMetrics metrics_;
};

// The families of the font list: the installed scalable fonts, sorted.
QStringList ScalableFontFamilies();

// The entry of families that answers for the wanted family: the family itself,
// else the installed family the system's font aliases put in its place when
// that one is metrically the same (Liberation Sans for Arial). Empty when none.
QString FamilyAnsweringFor(const QString& wanted, const QStringList& families);

// A caption kept as its source (a card's suggested words), drawn as the
// caption editor draws it: in its family, or where that is not installed in
// the font list's starting entry, which the source then names so that the
// caption opens in the editor again.
viramo::Bitmap32 DrawCaptionSource(viramo::CaptionSource& source);

// The entry the font list starts on: the one answering for Arial, else for
// Times New Roman, the editor's own font. Empty when neither answers: the list
// then shows no entry and the editor keeps Times New Roman.
QString StartingFontEntry(const QStringList& families);
