#include "cli/CaptionText.h"

#include <QGuiApplication>
#include <cstdio>
#include <stdexcept>

#include "ui/common/CaptionFont.h"

using namespace viramo;

namespace {

// The tool speaks for itself on stderr: Qt's notes about the session
// (no runtime folder, no display) are not the user's business.
void Quiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) std::fprintf(stderr, "fotoviramo-cli: %s\n", qPrintable(message));
}

std::vector<CaptionLine> SplitLines(const CliCaption& c) {
    std::string text;
    for (size_t i = 0; i < c.text.size(); ++i) {
        if (c.text[i] == '\\' && i + 1 < c.text.size() && c.text[i + 1] == 'n') {
            text += '\n';
            ++i;
        } else {
            text += c.text[i];
        }
    }
    std::vector<CaptionLine> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        lines.push_back({text.substr(start, end == std::string::npos ? std::string::npos : end - start), c.alignment});
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

Bitmap32 RenderCliCaption(const CliCaption& caption) {
    // Qt draws text only inside a GUI application; it needs no display for it
    // and lives only while the caption is drawn.
    const QtMessageHandler previous = qInstallMessageHandler(Quiet);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "fotoviramo-cli";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    struct Restore {
        QtMessageHandler h;
        ~Restore() { qInstallMessageHandler(h); }
    } restore{previous};
    CaptionFontChoice choice;
    const QStringList families = ScalableFontFamilies();
    const QString answering = FamilyAnsweringFor(QString::fromStdString(caption.font), families);
    if (answering.isEmpty())
        throw std::invalid_argument("the font " + caption.font + " is not installed (fc-list : family lists the fonts)");
    choice.family = answering;
    choice.points = caption.points;
    CaptionStyle style;
    style.text = caption.colour | 0xFF000000u;
    style.transparentBackground = true;
    return DrawCaption(SplitLines(caption), choice, style);
}
