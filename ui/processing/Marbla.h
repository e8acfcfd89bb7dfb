#pragma once
// TMarb: the dialog of the raindrops; its controls come from the effect's parameters.
#include "ui/processing/EffectDialog.h"

class TMarb : public TEffectDialog {
    Q_OBJECT
public:
    TMarb(const viramo::EffectDef& effect, QWidget* parent);
};
