#pragma once
// TPosta: the dialog of the posterizing; its controls come from the effect's parameters.
#include "ui/processing/EffectDialog.h"

class TPosta : public TEffectDialog {
    Q_OBJECT
public:
    TPosta(const viramo::EffectDef& effect, QWidget* parent);
};
