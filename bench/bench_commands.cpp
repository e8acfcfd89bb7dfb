// How long a command holds the window's thread at a time. Each command runs
// on a document of 6000 x 4000 pixels with 10 photograph layers of the same
// size, as the user runs it (its action, button or view signal; dialogs
// answered at once). A 1 ms timer on the window's thread notes when it could
// run; between two of its turns (from the click to the first turn and from
// the last turn to the command's end included) the window could not repaint
// or answer. Prints, per command, the longest such stretch as the thread's
// own working time (what the command costs the window, whatever else the
// machine does) and as wall-clock time, in ms.
//   QT_QPA_PLATFORM=offscreen build/bin/bench_commands [COMMAND...]
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "core/codecs/Picture.h"
#include "core/document/Locations.h"
#include "ui/app/MainUnit.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;

namespace {

constexpr int kW = 6000, kH = 4000;

Bitmap32 Photo(int seed) {
    Bitmap32 b(kW, kH);
    for (int y = 0; y < kH; ++y) {
        Color32* row = b.scanLine(y);
        for (int x = 0; x < kW; ++x)
            row[x] = MakeColor32((x + seed * 40) & 255, (y * 3 + seed) & 255, ((x ^ y) + seed * 7) & 255);
    }
    return b;
}

// Closes the first dialog of the application that shows, accepting it.
void AcceptNextDialog(int delayMs = 30) {
    QTimer::singleShot(delayMs, [delayMs] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
                d->accept();
                return;
            }
        AcceptNextDialog(delayMs);
    });
}

struct Case {
    const char* name;
    std::function<void(TMainForm&, const QString& folder)> setup;  // not timed
    std::function<void(TMainForm&, const QString& folder)> run;
};

// The window's thread's own time: on a machine that is busy with other work,
// waiting for a core is not holding the thread.
double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct Slices {
    double wall = 0;  // ms, the longest gap between two turns of the timer
    double cpu = 0;   // ms, the longest time the thread worked between two turns
};

// The longest time the window's thread was held while run ran.
Slices LongestSlice(const std::function<void()>& run) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    double lastCpu = 0;
    Slices longest;
    auto turn = [&] {
        const qint64 now = clock.nsecsElapsed();
        const double cpu = ThreadSeconds();
        longest.wall = std::max(longest.wall, static_cast<double>(now - last) / 1e6);
        longest.cpu = std::max(longest.cpu, (cpu - lastCpu) * 1e3);
        last = now;
        lastCpu = cpu;
    };
    QTimer tick;
    tick.setInterval(1);
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, turn);
    tick.start();
    last = clock.nsecsElapsed();
    lastCpu = ThreadSeconds();
    run();
    turn();
    tick.stop();
    return longest;
}

void Trigger(TMainForm& w, const char* action) { w.action(QString::fromUtf8(action))->trigger(); }

const Layer* TopLayer(const Document& d) {
    const Layer* top = nullptr;
    for (int i = 0; i < d.layerCount(); ++i)
        if (d.layer(i).isBitmap()) top = &d.layer(i);
    return top;
}

std::vector<Case> Cases() {
    auto selectTop = [](TMainForm& w, const QString&) { w.document().SetSelection(TopLayer(w.document())); };
    return {
        {"(an empty job)", nullptr, [](TMainForm& w, const QString&) { w.runner().Job(QStringLiteral("…"), [] {}); }},
        {"(a repaint)", nullptr, [](TMainForm& w, const QString&) { w.view()->viewport()->repaint(); }},
        {"Размытие (canvas)", [](TMainForm& w, const QString&) { w.document().SetSelection(nullptr); },
         [](TMainForm& w, const QString&) { Trigger(w, "actQuickBlur"); }},
        {"Сохранить как PNG", nullptr,
         [](TMainForm& w, const QString& folder) {
             w.saveNameProvider = [folder](QString& name, int& entry) {
                 name = folder + QStringLiteral("/saved");
                 entry = 5;
                 return true;
             };
             w.SaveAsClick(5);
         }},
        {"Полноэкранный просмотр", nullptr,
         [](TMainForm& w, const QString&) {
             AcceptNextDialog();
             Trigger(w, "actFullScreen");
         }},
        {"Копировать (layer)", selectTop, [](TMainForm& w, const QString&) { Trigger(w, "actCopy"); }},
        {"Прозрачный цвет (pick)", selectTop,
         [](TMainForm& w, const QString&) {
             Trigger(w, "actTransparentColour");
             const FloatRect p = TopLayer(w.document())->location;
             emit w.view()->picked(QPointF(p.left + 10, p.top + 10));
         }},
        {"Обрезать холст", nullptr,
         [](TMainForm& w, const QString&) {
             Trigger(w, "actCropCanvas");
             Document& d = w.document();
             d.SetLayerLocation(*d.selection(), FloatRect{100, 100, kW - 100.f, kH - 100.f});
             for (QPushButton* b : w.findChildren<QPushButton*>())
                 if (b->text() == QStringLiteral("ОК") && b->isVisible()) b->click();
         }},
        {"Обрезать слой", selectTop,
         [](TMainForm& w, const QString&) {
             AcceptNextDialog();
             Trigger(w, "actCropLayer");
         }},
        {"Снять маску", selectTop, [](TMainForm& w, const QString&) { Trigger(w, "actRemoveMask"); }},
        {"Вставить",
         [](TMainForm&, const QString&) { QApplication::clipboard()->setImage(QImage(kW, kH, QImage::Format_RGB32)); },
         [](TMainForm& w, const QString&) { Trigger(w, "actPaste"); }},
        {"На 90° вправо", selectTop, [](TMainForm& w, const QString&) { Trigger(w, "actRotateRight"); }},
        {"Склеить все слои", nullptr, [](TMainForm& w, const QString&) { Trigger(w, "actFlatten"); }},
        {"Отменить (Размытие)",
         [](TMainForm& w, const QString&) {
             w.document().SetSelection(nullptr);
             Trigger(w, "actQuickBlur");
         },
         [](TMainForm& w, const QString&) { Trigger(w, "actUndo"); }},
    };
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir folder;
    SetProgramFolder(folder.path().toStdString());
    std::vector<std::string> only(argv + 1, argv + argc);
    std::printf("%-28s %12s %12s\n", "command", "thread ms", "wall ms");
    for (const Case& c : Cases()) {
        if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end()) continue;
        TMainForm w;
        w.resize(1200, 800);
        w.show();
        w.messageHandler = [&](const QString& text) { std::fprintf(stderr, "%s: %s\n", c.name, qPrintable(text)); };
        w.questionHandler = [](const QString&) { return QMessageBox::No; };
        Document& d = w.document();
        d.setCanvas(Photo(0));
        for (int i = 1; i <= 10; ++i) {
            d.AddPhotograph(Photo(i), kW / 2, kH / 2);
            d.SetLayerLocation(*d.selection(),
                               FloatRect{float(i * 50), float(i * 40), float(i * 50 + kW), float(i * 40 + kH)});
        }
        d.SetSelection(nullptr);
        d.MarkSaved();
        if (c.setup) c.setup(w, folder.path());
        // The window settles first: the catalogue strips fill, the view's
        // halved copies are made, whatever start-up left for later is done.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1500) QApplication::processEvents(QEventLoop::AllEvents, 50);
        const Slices slices = LongestSlice([&] { c.run(w, folder.path()); });
        std::printf("%-28s %12.1f %12.1f\n", c.name, slices.cpu, slices.wall);
        std::fflush(stdout);
        d.MarkSaved();
    }
    return 0;
}
