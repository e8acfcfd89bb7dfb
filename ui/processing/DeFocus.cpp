#include "ui/processing/DeFocus.h"

TDeFoc::TDeFoc(QWidget* parent)
    : TEffectDialog(QStringLiteral("Размытие"), QStringLiteral("Настройка размытия"), "blur", {{"amount", "Value"}, {"defocus", "Ras", {}, true}}, false, parent) {}
