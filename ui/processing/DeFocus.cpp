/*
 * Gives the blur dialog its class; TEffectDialog builds everything.
 */
#include "ui/processing/DeFocus.h"

TDeFoc::TDeFoc(const viramo::EffectDef& effect, QWidget* parent) : TEffectDialog(effect, parent) {}
