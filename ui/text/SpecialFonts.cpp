#include "ui/text/SpecialFonts.h"

#include <QFontDatabase>

const std::vector<SpecialFont>& SpecialFonts() {
    // Stand-ins, by the character of the family named: a quill handwriting,
    // a calligraphic script, a type of its own (old Slavonic letterforms),
    // tall capitals only, a tall display face of sharp, varied letters.
    static const std::vector<SpecialFont> fonts = {
        {"Не выбран", "", "", ""},
        {"Пушкинский", "Pushkin", "Steve", "fonts-sjfonts"},
        {"Письменный", "OdessaScript", "Chancery Uralic", "fonts-uralic"},
        {"Оригинальный", "Def Writer | BASE Cyr", "TriodPostnaja", "fonts-triod-postnaja"},
        {"Заглавный", "Invest", "Bebas Neue", "fonts-bebas-neue"},
        {"Огненный", "Xorx_windy Cyr", "Le Murmure", "fonts-le-murmure"},
    };
    return fonts;
}

QString SpecialFontFamily(const SpecialFont& entry, const QStringList& families) {
    const QString own = QString::fromUtf8(entry.family);
    if (own.isEmpty()) return {};
    if (families.contains(own)) return own;  // exact, case-sensitive: the name as the entry gives it
    const QString standIn = QString::fromUtf8(entry.standIn);
    if (!standIn.isEmpty() && families.contains(standIn)) return standIn;
    return {};
}

bool WritesCyrillic(const QString& family) {
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::Cyrillic);
}

bool HasCyrillic(const QString& text) {
    for (const QChar c : text)
        if (c.script() == QChar::Script_Cyrillic) return true;
    return false;
}
