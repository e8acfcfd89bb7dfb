#include "ui/processing/SprayUnit.h"

TSprayWin::TSprayWin(QWidget* parent)
    : TEffectDialog(QStringLiteral("Разбрызгивание"), QStringLiteral("Настройка эффекта разбрызгивания"), "spray", {{"amount", "Value"}}, false, parent) {}
