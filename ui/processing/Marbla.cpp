/*
 * Raindrops dialog; TEffectDialog builds every control from the effect definition.
 */
#include "ui/processing/Marbla.h"

TMarb::TMarb(const viramo::EffectDef& effect, QWidget* parent) : TEffectDialog(effect, parent) {}
