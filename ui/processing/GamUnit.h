#pragma once
// TGamma: "Цветовой баланс". Asks for a preview whenever the mouse is released
// on a gauge or the mode changes.
#include "ui/processing/ToolDialog.h"

class QRadioButton;
class TGaugeBar;

class TGamma : public TToolDialog {
    Q_OBJECT
public:
    struct Params {
        int red = 0, green = 0, blue = 0;
        bool quality = false;  // "Наилучшее качество", else "Наибольшая скорость"
    };
    explicit TGamma(QWidget* parent);
    Params params() const;

protected:
    void showEvent(QShowEvent*) override;  // FormActivate: the gauges to 0

private:
    void Button3Click();  // "Сброс"
    TGaugeBar* GaugeBar1;  // red: "Голубой" ... "Красный"
    TGaugeBar* GaugeBar2;  // green: "Пурпурный" ... "Зелёный"
    TGaugeBar* GaugeBar3;  // blue: "Жёлтый" ... "Синий"
    QRadioButton* Speed;
    QRadioButton* Qval;
};
