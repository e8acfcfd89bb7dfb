#include "cli/CaptionText.h"

#include <QGuiApplication>
#include <cstdio>
#include <memory>
#include <mutex>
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
    return CaptionLinesOf(text, c.alignment);
}

// Qt draws text only inside a GUI application; it needs no display for it.
// One application at a time, made on the thread that first draws unless a
// CaptionDrawing made it for the run; the drawing itself is one at a time.
std::mutex gDrawing;
int gArgc = 1;
char gName[] = "fotoviramo-cli";
char* gArgv[] = {gName, nullptr};

struct Application {
    QtMessageHandler previous = nullptr;
    std::unique_ptr<QGuiApplication> app;
    Application() {
        if (QGuiApplication::instance()) return;
        previous = qInstallMessageHandler(Quiet);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(gArgc, gArgv);
    }
    ~Application() {
        if (!app) return;
        app.reset();
        qInstallMessageHandler(previous);
    }
};

}  // namespace

struct CaptionDrawing::Kept {
    Application app;
};

CaptionDrawing::CaptionDrawing() {
    const std::lock_guard<std::mutex> lock(gDrawing);
    kept_ = std::make_unique<Kept>();
}

CaptionDrawing::~CaptionDrawing() {
    const std::lock_guard<std::mutex> lock(gDrawing);
    kept_.reset();
}

CaptionSource CliCaptionSource(const CliCaption& caption) {
    CaptionSource s;
    s.lines = SplitLines(caption);
    s.family = caption.font;
    s.points = caption.points;
    s.style.text = caption.colour | 0xFF000000u;
    s.style.transparentBackground = true;
    s.dotsPerInch = 96.0;
    return s;
}

Bitmap32 RenderCaptionSource(CaptionSource& source, bool exactFamily) {
    const std::lock_guard<std::mutex> lock(gDrawing);
    const Application app;
    if (exactFamily && FamilyAnsweringFor(QString::fromStdString(source.family), ScalableFontFamilies()).isEmpty())
        throw std::invalid_argument("the font " + source.family +
                                    " is not installed (fc-list : family lists the fonts)");
    return DrawCaptionSource(source);
}

Bitmap32 RenderCliCaption(const CliCaption& caption) {
    CaptionSource source = CliCaptionSource(caption);
    return RenderCaptionSource(source, true);
}
