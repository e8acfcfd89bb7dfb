#pragma once
// TEButos: "Эффект кнопки" on the target. "Просмотр" asks the window for a preview.
#include "ui/processing/ToolDialog.h"

class QCheckBox;
class QSpinBox;

class TEButos : public TToolDialog {
    Q_OBJECT
public:
    struct Params {
        int width = 2;  // per cent of the target's width
        int depth = 1;
        bool ridge = false;  // "Рельефный контур внутри"
    };
    explicit TEButos(QWidget* parent);
    Params params() const;
    // FormActivate: "Глубина подъёма" for the target's width.
    void FormActivate(int targetWidth);

private:
    // Both fields take a number typed whole and bring it into their range when
    // the typing ends ("60" in the width gives 9).
    QSpinBox* PDM;    // bevel width in per cent, 1..9
    QSpinBox* Glub;   // bevel depth, 1..16
    QCheckBox* RCNT;  // "Рельефный контур внутри"
};
