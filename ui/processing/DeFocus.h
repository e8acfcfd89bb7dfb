#pragma once
// TDeFoc: the dialog of the blurring; its controls come from the effect's parameters.
#include "ui/processing/EffectDialog.h"

class TDeFoc : public TEffectDialog {
    Q_OBJECT
public:
    TDeFoc(const viramo::EffectDef& effect, QWidget* parent);
};
