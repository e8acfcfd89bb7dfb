#pragma once
// Helpers of the window tests.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "core/gfx/Bitmap32.h"

// Runs fn on the dialog of type T as soon as it shows (checking every 10 ms),
// so a test can answer a modal dialog the command under test opens.
template <class T>
void whenShown(std::function<void(T*)> fn, int tries = 500) {
    QTimer::singleShot(10, [fn, tries] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) {
                fn(t);
                return;
            }
        if (tries > 0) whenShown<T>(fn, tries - 1);
    });
}

// Whether o belongs to a dialog: a control of it, or the drop-down menu of
// one, which is a window of its own under the control.
inline bool InDialog(const QObject* o) {
    for (; o; o = o->parent())
        if (o->inherits("QDialog")) return true;
    return false;
}

// A picture whose every pixel differs from its neighbours, so any change shows.
inline viramo::Bitmap32 GradientPicture(int w, int h) {
    viramo::Bitmap32 b(w, h);
    for (int y = 0; y < h; ++y) {
        viramo::Color32* row = b.scanLine(y);
        for (int x = 0; x < w; ++x) row[x] = viramo::MakeColor32(x & 255, y & 255, (x ^ y) & 255);
    }
    return b;
}

// Counts the paint events a widget receives (installed as its event filter).
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};
