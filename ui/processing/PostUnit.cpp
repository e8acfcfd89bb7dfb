/*
 * Posterizing dialog; TEffectDialog builds every control from the effect definition.
 */
#include "ui/processing/PostUnit.h"

TPosta::TPosta(const viramo::EffectDef& effect, QWidget* parent) : TEffectDialog(effect, parent) {}
