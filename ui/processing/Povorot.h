#pragma once
// TPovor: "Поворот", free rotation of the selected layer by whole degrees.
// "Preview" asks the window for a preview; the angle box and the gauge follow
// each other, and an angle out of range is named in a message.
#include "ui/processing/ToolDialog.h"

class QCheckBox;
class QLineEdit;
class TGaugeBar;

class TPovor : public TToolDialog {
    Q_OBJECT
public:
    struct Params {
        bool valid = false;  // the angle box holds a whole number
        int angle = 0;
        bool linear = true;  // "Билинейная интерполяция"
    };
    explicit TPovor(QWidget* parent);
    Params params() const;
    std::function<void(const QString&)> message;  // the range message (tests answer it)

private:
    void Edit1Change(const QString& text);
    TGaugeBar* Angle;
    QLineEdit* Edit1;
    QCheckBox* Inter;
    bool updating_ = false;
};
