/*
 * Wave dialog; TEffectDialog builds every control from the effect definition.
 */
#include "ui/processing/WaveUnit.h"

TWaves::TWaves(const viramo::EffectDef& effect, QWidget* parent) : TEffectDialog(effect, parent) {}
