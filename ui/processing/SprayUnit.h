#pragma once
// TSprayWin: the dialog of the spray effect; its controls come from the effect's parameters.
#include "ui/processing/EffectDialog.h"

class TSprayWin : public TEffectDialog {
    Q_OBJECT
public:
    TSprayWin(const viramo::EffectDef& effect, QWidget* parent);
};
