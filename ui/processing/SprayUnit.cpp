/*
 * Spray dialog; TEffectDialog builds every control from the effect definition.
 */
#include "ui/processing/SprayUnit.h"

TSprayWin::TSprayWin(const viramo::EffectDef& effect, QWidget* parent) : TEffectDialog(effect, parent) {}
