#include "ui/processing/PostUnit.h"

TPosta::TPosta(QWidget* parent)
    : TEffectDialog(QStringLiteral("Постеризация"), QStringLiteral("Настройка эффекта постеризации"), "post", {{"amount", "Value"}}, false, parent) {}
