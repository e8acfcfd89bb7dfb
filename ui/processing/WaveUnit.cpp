#include "ui/processing/WaveUnit.h"

TWaves::TWaves(QWidget* parent)
    : TEffectDialog(QStringLiteral("Эффект волны"), QStringLiteral("Настройка эффекта волны"), "wave",
                    {{"amount", "Value"},
                     {"interference", "Interf"},
                     {"style", "Nu", {QStringLiteral("Низкая"), QStringLiteral("Средняя"), QStringLiteral("Высокая")}}},
                    true, parent) {}

void TWaves::showEvent(QShowEvent* e) {
    resetChoice("style");
    TEffectDialog::showEvent(e);
}
