// The editor's start: the application, its Russian translation and the main window.
#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <cstdio>
#include <cstring>

#include "ui/app/MainUnit.h"
#include "ui/app/QtRussian.h"

int main(int argc, char** argv) {
    // Answered before Qt starts, so they need no display.
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0)) {
        std::printf("fotoviramo %s\n", VIRAMO_VERSION);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: fotoviramo [FILE...]\n"
                    "  Opens the first picture or project (.zrt) and adds the other pictures to it\n"
                    "  as photograph layers.\n"
                    "  fotoviramo --version    the version\n");
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(VIRAMO_VERSION));
    // The window is matched to its menu entry and icon by the entry's name.
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.viramo.FotoViramo"));
    // Installed, the icon comes from the desktop's icon theme; run from the
    // build folder, from the icons the build draws beside bin/.
    QIcon::setFallbackSearchPaths(QIcon::fallbackSearchPaths()
                                  << QCoreApplication::applicationDirPath() + QStringLiteral("/../icons/hicolor/256x256/apps"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("ru.viramo.FotoViramo")));
    QApplication::setApplicationName(QStringLiteral("Фото ВИРАМО"));
    // Qt's own dialogs and buttons speak Russian too.
    InstallQtRussian(app);

    TMainForm window;
    window.OpenCommandLine(QApplication::arguments().mid(1));
    window.show();
    return QApplication::exec();
}
