#pragma once
// TProGeomo: the perspective correction. A reduced preview of the target on a
// checkerboard with four corners the user drags (a press beside every corner
// moves the whole quad); the outline marches while the dialog is open. The
// window works out the full-size result on OK.
#include <QDialog>
#include <QTimer>
#include <array>

#include "core/gfx/Bitmap32.h"

class QCheckBox;
class QPushButton;

class TProGeomo : public QDialog {
    Q_OBJECT
public:
    struct Params {
        std::array<viramo::FloatPoint, 4> corners;  // preview pixels: top-left, top-right, bottom-right, bottom-left
        int previewWidth = 0;
        bool linear = true;                  // "Билинейная интерполяция"
        viramo::Color32 background = 0xFFFFFFFF;  // "Цвет фона", for the canvas
    };
    explicit TProGeomo(QWidget* parent);
    // FormActivate: the target's preview, the corners at its corners; the
    // background colour only for the canvas.
    void FormActivate(const viramo::Bitmap32& target, bool layer);
    Params params() const;
    void setBackground(viramo::Color32 colour) { background_ = colour; }  // what "Цвет фона" chose
    // For tests: a press, a move and a release on the preview, in preview pixels.
    void Drag(QPointF from, QPointF to);
    // The outline's stipple: its colours, how far one pixel moves along them,
    // and how far the start moves each time the program is idle.
    static constexpr std::array<viramo::Color32, 4> kStipple = {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF};
    static constexpr double kStippleStep = 0.5;
    static constexpr double kStipplePhaseStep = 0.05;
    double stipplePhase() const { return phase_; }
    void AppEventsIdle();
    void Button2Click();  // "OK"

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Button4Click();  // "Сброс"
    void redraw();
    QWidget* Dst;
    QCheckBox* CheckBox1;
    QPushButton* SpeedButton1;
    QImage preview_;
    QImage warped_;  // the preview through the corners, on transparent
    std::array<viramo::FloatPoint, 4> corners_{};
    int dragged_ = -1;
    QPointF last_;
    double phase_ = 0;
    QTimer marching_;
    viramo::Color32 background_ = 0xFFFFFFFF;
    bool layer_ = false;
};
