#pragma once
// TBrid: "Яркость/конраст". Asks for a preview whenever the mouse is released
// on a gauge; the step of the gauge released last comes first.
#include "ui/processing/ToolDialog.h"

class TGaugeBar;

class TBrid : public TToolDialog {
    Q_OBJECT
public:
    struct Params {
        int brightness = 0, contrast = 0;
        bool brightnessFirst = true;
    };
    explicit TBrid(QWidget* parent);
    Params params() const;

protected:
    void showEvent(QShowEvent*) override;  // FormActivate: both gauges to 0

private:
    void GaugeBar1MouseUp();
    void GaugeBar2MouseUp();
    void Button3Click();  // "Сброс"
    TGaugeBar* GaugeBar1;  // brightness
    TGaugeBar* GaugeBar2;  // contrast
    bool brightnessFirst_ = true;
};
