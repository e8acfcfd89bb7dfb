#include "ui/processing/Effect_gen.h"

TEffect::TEffect(QWidget* parent)
    : TEffectDialog(QStringLiteral("Резкость"), QStringLiteral("Настройка резкости"), "sharpen", {{"amount", "Value"}}, false, parent) {}
