#include "ui/processing/ButEf.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/fx/Geometry.h"
#include "ui/widgets/DialogButtons.h"

TEButos::TEButos(QWidget* parent) : TToolDialog(QStringLiteral("Эффект кнопки"), parent) {
    auto* col = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    PDM = new QSpinBox;
    PDM->setObjectName(QStringLiteral("PDM"));
    PDM->setRange(1, 9);
    PDM->setValue(2);
    Glub = new QSpinBox;
    Glub->setObjectName(QStringLiteral("Glub"));
    Glub->setRange(1, 16);
    RCNT = new QCheckBox(QStringLiteral("Рельефный контур внутри"));
    RCNT->setObjectName(QStringLiteral("RCNT"));
    form->addRow(QStringLiteral("Ширина подъёма"), PDM);
    form->addRow(QStringLiteral("Глубина подъёма"), Glub);
    form->addRow(RCNT);
    col->addLayout(form);
    const DialogButtons b = AddDialogButtons(this, col, QStringLiteral("Просмотр"));
    connect(b.first, &QPushButton::clicked, this, &TEButos::requestPreview);
    connect(b.ok, &QPushButton::clicked, this, &QDialog::accept);
}

TEButos::Params TEButos::params() const { return Params{PDM->value(), Glub->value(), RCNT->isChecked()}; }

void TEButos::FormActivate(int targetWidth) { Glub->setValue(viramo::ButtonDepthFor(targetWidth)); }
