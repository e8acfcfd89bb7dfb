/*
 * Gives the sharpening dialog its class; TEffectDialog builds everything.
 */
#include "ui/processing/Effect_gen.h"

TEffect::TEffect(const viramo::EffectDef& effect, QWidget* parent) : TEffectDialog(effect, parent) {}
