#pragma once
// TWaves: the dialog of the wave effect; its controls come from the effect's
// parameters ("Частота" starts from "Низкая" at each opening, as its row says).
#include "ui/processing/EffectDialog.h"

class TWaves : public TEffectDialog {
    Q_OBJECT
public:
    TWaves(const viramo::EffectDef& effect, QWidget* parent);
};
