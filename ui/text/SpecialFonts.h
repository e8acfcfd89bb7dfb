#pragma once
// The entries of "Специальные шрифты" and the families that write them. Each
// entry names its family; where that one is not installed, a free font of the
// same character that the program installs with itself (Debian font packages)
// writes in its place, so every entry works and writes Russian.
#include <QString>
#include <QStringList>
#include <vector>

struct SpecialFont {
    const char* caption;
    const char* family;    // the family the entry names; empty for "Не выбран"
    const char* standIn;   // the installed free family of the same character
    const char* package;   // the Debian package that brings the stand-in
};
const std::vector<SpecialFont>& SpecialFonts();

// The family of families that writes the entry: its own family when listed,
// else its stand-in when listed; empty when neither is (nothing changes then).
QString SpecialFontFamily(const SpecialFont& entry, const QStringList& families);

// True when the family has the Cyrillic letters, so a Russian caption is
// written in it alone and not patched with another font's glyphs.
bool WritesCyrillic(const QString& family);

// True when the text holds a Cyrillic letter.
bool HasCyrillic(const QString& text);
