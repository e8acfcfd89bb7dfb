#pragma once
// TEffect: the dialog of the sharpening; its controls come from the effect's parameters.
#include "ui/processing/EffectDialog.h"

class TEffect : public TEffectDialog {
    Q_OBJECT
public:
    TEffect(const viramo::EffectDef& effect, QWidget* parent);
};
