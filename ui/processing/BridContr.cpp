/*
 * Builds the brightness and contrast dialog: two gauges from -200 to 200, each asking the tool
 * dialog for a preview when the mouse is released on it or it is stepped by keys, and a reset
 * button. Each gauge's handler records in brightnessFirst_ which gauge moved last, and params()
 * hands that on with both positions. Every opening puts both gauges back to 0 before the base
 * class's own showing.
 */
#include "ui/processing/BridContr.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/DialogButtons.h"
#include "ui/widgets/GaugeBar.h"

TBrid::TBrid(QWidget* parent) : TToolDialog(QStringLiteral("Яркость/конраст"), parent) {
    auto* col = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Настройка яркости и контраста"));
    auto* form = new QFormLayout(group);
    GaugeBar1 = new TGaugeBar(-200, 200, 0, this);
    GaugeBar2 = new TGaugeBar(-200, 200, 0, this);
    GaugeBar1->setObjectName(QStringLiteral("GaugeBar1"));
    GaugeBar2->setObjectName(QStringLiteral("GaugeBar2"));
    form->addRow(QStringLiteral("Яркость"), GaugeBar1);
    form->addRow(QStringLiteral("Контраст"), GaugeBar2);
    col->addWidget(group);
    connect(GaugeBar1, &TGaugeBar::mouseUp, this, &TBrid::GaugeBar1MouseUp);
    connect(GaugeBar2, &TGaugeBar::mouseUp, this, &TBrid::GaugeBar2MouseUp);
    // A gauge moved by the keyboard shows its result too: OK applies what was seen.
    connect(GaugeBar1, &TGaugeBar::stepped, this, &TBrid::GaugeBar1MouseUp);
    connect(GaugeBar2, &TGaugeBar::stepped, this, &TBrid::GaugeBar2MouseUp);
    const DialogButtons b = AddDialogButtons(this, col, QStringLiteral("Сброс"));
    connect(b.first, &QPushButton::clicked, this, &TBrid::Button3Click);
    connect(b.ok, &QPushButton::clicked, this, &QDialog::accept);
}

// brightnessFirst is true when the brightness gauge moved last, and also before either gauge has
// moved; resetting does not change it.
TBrid::Params TBrid::params() const { return Params{GaugeBar1->position(), GaugeBar2->position(), brightnessFirst_}; }

void TBrid::showEvent(QShowEvent* e) {
    // Every opening starts from 0 on both gauges, while brightnessFirst_ keeps its last value.
    GaugeBar1->setPosition(0);
    GaugeBar2->setPosition(0);
    TToolDialog::showEvent(e);
}

void TBrid::GaugeBar1MouseUp() {
    brightnessFirst_ = true;
    requestPreview();
}

void TBrid::GaugeBar2MouseUp() {
    brightnessFirst_ = false;
    requestPreview();
}

void TBrid::Button3Click() {
    // The gauges are zeroed before requestReset, so params() read from here on gives 0 and 0.
    GaugeBar1->setPosition(0);
    GaugeBar2->setPosition(0);
    requestReset();
}
