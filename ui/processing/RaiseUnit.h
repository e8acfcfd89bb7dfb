#pragma once
// TRaiser: "Рельефный контур" of the selected layer, optionally with an outer
// border. "Просмотр" asks the window for a preview.
#include "core/gfx/Color.h"
#include "ui/processing/ToolDialog.h"

class ColourButton;
class QRadioButton;
class QSpinBox;

class TRaiser : public TToolDialog {
    Q_OBJECT
public:
    struct Params {
        int thickness = 3;  // per cent of the layer's width
        bool outerBorder = false;
        viramo::Color32 borderColour = 0xFFC0C0C0;
        int gran = 0;  // the outer border's extra width, per cent of the thickness
    };
    explicit TRaiser(QWidget* parent);
    Params params() const;

protected:
    void showEvent(QShowEvent*) override;

private:
    void enableBorder();
    QSpinBox* UpDown1;        // thickness in per cent, 1..39
    QRadioButton* CheckBox1;  // "Внутреннее обрамление"
    QRadioButton* OutBor;     // "Внешнее обрамление"
    ColourButton* Sb2;        // border colour
    QSpinBox* Gran;           // 0..100
};
