#include "ui/processing/Marbla.h"

TMarb::TMarb(QWidget* parent)
    : TEffectDialog(QStringLiteral("Капли дождя"), QStringLiteral("Настройка эффекта"), "textur", {{"scale", "Scal"}, {"turbulence", "Freq"}}, true, parent) {}
