/*
 * Builds the colour balance dialog: three gauges from -50 to 50, each set between the names of its
 * two opposite colours, and a choice between speed and quality. Moving a gauge by mouse or keys,
 * or clicking either mode, asks the base tool dialog for a preview. params() returns the three
 * positions and whether quality is chosen. Each opening zeroes the gauges while the mode keeps its
 * last setting, and Reset zeroes them and asks for a reset.
 */
#include "ui/processing/GamUnit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/widgets/DialogButtons.h"
#include "ui/widgets/GaugeBar.h"

TGamma::TGamma(QWidget* parent) : TToolDialog(QStringLiteral("Цветовой баланс"), parent) {
    auto* col = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Настройка цветового баланса"));
    auto* grid = new QGridLayout(group);
    GaugeBar1 = new TGaugeBar(-50, 50, 0, this);
    GaugeBar2 = new TGaugeBar(-50, 50, 0, this);
    GaugeBar3 = new TGaugeBar(-50, 50, 0, this);
    // Row i names the colour at the gauge's low end on the left and the colour at its high end on
    // the right.
    const char* ends[3][2] = {{"Голубой", "Красный"}, {"Пурпурный", "Зелёный"}, {"Жёлтый", "Синий"}};
    TGaugeBar* gauges[3] = {GaugeBar1, GaugeBar2, GaugeBar3};
    for (int i = 0; i < 3; ++i) {
        gauges[i]->setObjectName(QStringLiteral("GaugeBar%1").arg(i + 1));
        grid->addWidget(new QLabel(QString::fromUtf8(ends[i][0])), i, 0);
        grid->addWidget(gauges[i], i, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(ends[i][1])), i, 2);
        connect(gauges[i], &TGaugeBar::mouseUp, this, &TGamma::requestPreview);
        connect(gauges[i], &TGaugeBar::stepped, this, &TGamma::requestPreview);  // OK applies what was seen
    }
    col->addWidget(group);
    auto* mode = new QGroupBox(QStringLiteral("Параметры"));
    auto* ml = new QVBoxLayout(mode);
    Speed = new QRadioButton(QStringLiteral("Наибольшая скорость"));
    Qval = new QRadioButton(QStringLiteral("Наилучшее качество"));
    Speed->setObjectName(QStringLiteral("Speed"));
    Qval->setObjectName(QStringLiteral("Qval"));
    Speed->setChecked(true);
    ml->addWidget(Speed);
    ml->addWidget(Qval);
    col->addWidget(mode);
    // Uses clicked rather than toggled, so only the user's click asks for a preview, and clicking
    // the mode already checked asks again.
    connect(Speed, &QRadioButton::clicked, this, &TGamma::requestPreview);
    connect(Qval, &QRadioButton::clicked, this, &TGamma::requestPreview);
    const DialogButtons b = AddDialogButtons(this, col, QStringLiteral("Сброс"));
    connect(b.first, &QPushButton::clicked, this, &TGamma::Button3Click);
    connect(b.ok, &QPushButton::clicked, this, &QDialog::accept);
}

TGamma::Params TGamma::params() const {
    return Params{GaugeBar1->position(), GaugeBar2->position(), GaugeBar3->position(), Qval->isChecked()};
}

void TGamma::showEvent(QShowEvent* e) {
    for (TGaugeBar* g : {GaugeBar1, GaugeBar2, GaugeBar3}) g->setPosition(0);
    TToolDialog::showEvent(e);
}

void TGamma::Button3Click() {
    // The gauges are zeroed before requestReset, so params() read afterwards gives zero shifts
    // with the mode unchanged.
    for (TGaugeBar* g : {GaugeBar1, GaugeBar2, GaugeBar3}) g->setPosition(0);
    requestReset();
}
