#include "ui/processing/RaiseUnit.h"

#include <QColorDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/widgets/DialogButtons.h"

TRaiser::TRaiser(QWidget* parent) : TToolDialog(QStringLiteral("Рельефный контур"), parent) {
    auto* col = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Параметры"));
    auto* form = new QFormLayout(group);
    UpDown1 = new QSpinBox;
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(1, 39);
    UpDown1->setValue(3);
    form->addRow(QStringLiteral("Толщина (в %)"), UpDown1);
    CheckBox1 = new QRadioButton(QStringLiteral("Внутреннее обрамление"));
    OutBor = new QRadioButton(QStringLiteral("Внешнее обрамление"));
    OutBor->setObjectName(QStringLiteral("OutBor"));
    CheckBox1->setChecked(true);
    form->addRow(CheckBox1);
    form->addRow(OutBor);
    auto* colourRow = new QHBoxLayout;
    swatch_ = new QWidget;
    swatch_->setFixedSize(40, 20);
    swatch_->setAutoFillBackground(true);
    Sb2 = new QPushButton(QStringLiteral("…"));
    colourRow->addWidget(swatch_);
    colourRow->addWidget(Sb2);
    form->addRow(QStringLiteral("Цвет рамки"), colourRow);
    Gran = new QSpinBox;
    Gran->setObjectName(QStringLiteral("Gran"));
    Gran->setRange(0, 100);
    form->addRow(QStringLiteral("Граница (в %)"), Gran);
    col->addWidget(group);
    const DialogButtons b = AddDialogButtons(this, col, QStringLiteral("Просмотр"));
    auto paint = [this] {
        QPalette p = swatch_->palette();
        p.setColor(QPalette::Window, QColor::fromRgb(borderColour_));
        swatch_->setPalette(p);
    };
    paint();
    connect(Sb2, &QPushButton::clicked, this, [this, paint] {
        const QColor c = QColorDialog::getColor(QColor::fromRgb(borderColour_), this);
        if (c.isValid()) borderColour_ = c.rgb() | 0xFF000000u;
        paint();
    });
    connect(CheckBox1, &QRadioButton::toggled, this, &TRaiser::enableBorder);
    connect(b.first, &QPushButton::clicked, this, &TRaiser::requestPreview);
    connect(b.ok, &QPushButton::clicked, this, &QDialog::accept);
    enableBorder();
}

TRaiser::Params TRaiser::params() const {
    return Params{UpDown1->value(), OutBor->isChecked(), borderColour_, Gran->value()};
}

void TRaiser::enableBorder() {
    const bool outer = OutBor->isChecked();
    Sb2->setEnabled(outer);
    Gran->setEnabled(outer);
}

void TRaiser::showEvent(QShowEvent* e) {
    enableBorder();
    TToolDialog::showEvent(e);
}
