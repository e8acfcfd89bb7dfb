#include "ui/common/OpenFilters.h"

#include "core/codecs/Codecs.h"

using namespace viramo;

namespace filters {

namespace {

const char* const kProject = "Проекты Фото ВИРАМО (*.zrt)";

QString entry(const char* label, const std::string& patterns) {
    return QString::fromUtf8(label) + QStringLiteral(" (") + QString::fromStdString(patterns) + QLatin1Char(')');
}

std::string patternsOf(const Codec& c) {
    return PatternsOf([&](const Codec& x) { return &x == &c; });
}

// "All supported formats (…);;GIF Image (*.gif);;…", the project's entry,
// when there is one, before PNG's, where the dialog has always had it.
QString pictureFilter(bool withProject) {
    const std::string all = PatternsOf([](const Codec&) { return true; });
    QString filter = entry("All supported formats", withProject ? "*.zrt " + all : all);
    for (const Codec& c : Codecs()) {
        if (withProject && c.format == PictureFormat::Png) filter += QStringLiteral(";;") + QString::fromUtf8(kProject);
        filter += QStringLiteral(";;") + entry(c.openLabel, patternsOf(c));
    }
    return filter;
}

}  // namespace

QString Open() { return pictureFilter(true); }

QString AddPhoto() { return pictureFilter(false); }

QStringList Save() {
    QStringList list{QStringLiteral("Photo Viramo Project (*.zrt)")};
    for (int n = 2; const Codec* c = CodecOfSaveEntry(n); ++n) list << entry(c->saveLabel, "*" + c->extensions.front());
    return list;
}

QString Template() {
    // Transparent templates are drawn and saved in a type we write as well:
    // camera types that may carry an alpha plane would bury them among photographs.
    return entry("Картинки с прозрачностью",
                 PatternsOf([](const Codec& c) { return c.photograph && c.keepsAlpha && c.encode; })) +
           QStringLiteral(";;") + entry("Все картинки", PatternsOf([](const Codec& c) { return c.photograph; }));
}

QString TemplateMask() {
    return entry("Картинки", PatternsOf([](const Codec& c) { return c.encode != nullptr; }));
}

}  // namespace filters
