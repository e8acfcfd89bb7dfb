#pragma once
// TWaves: the dialog of the wave effect; its controls come from the effect's
// parameters, and "Частота" starts from "Низкая" at each opening.
#include "ui/processing/EffectDialog.h"

class TWaves : public TEffectDialog {
    Q_OBJECT
public:
    explicit TWaves(QWidget* parent);

protected:
    void showEvent(QShowEvent* e) override;  // FormActivate
};
