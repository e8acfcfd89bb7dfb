/*
 * Embossed-contour dialog with a thickness, a choice between inner and outer framing, and a border
 * colour and extra width. The colour and extra width are enabled only while the outer framing is
 * chosen. enableBorder keeps that rule at construction, on each toggle of the inner option and at
 * each showing. params() packs the controls into Params.
 */
#include "ui/processing/RaiseUnit.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/widgets/ColourButton.h"
#include "ui/widgets/ParamRows.h"

TRaiser::TRaiser(QWidget* parent) : TToolDialog(QStringLiteral("Рельефный контур"), parent) {
    auto* col = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Параметры"));
    AddParamRows(group, {
                            NumberRow(UpDown1, "UpDown1", "Толщина (в %)", 1, 39, 3),
                            OptionRow(CheckBox1, "CheckBox1", "Внутреннее обрамление", true),
                            OptionRow(OutBor, "OutBor", "Внешнее обрамление"),
                            ColourRow(Sb2, "Sb2", "Цвет рамки", "…", QColor(0xC0, 0xC0, 0xC0)),
                            NumberRow(Gran, "Gran", "Граница (в %)", 0, 100, 0),
                        });
    col->addWidget(group);
    addPreviewButtons(col, QStringLiteral("Просмотр"));
    // enableBorder reads OutBor, so it runs whenever the inner option's checked state flips.
    connect(CheckBox1, &QRadioButton::toggled, this, &TRaiser::enableBorder);
    enableBorder();
}

TRaiser::Params TRaiser::params() const {
    // OR-ing 0xFF000000 forces full opacity into the border colour whatever alpha the button
    // holds.
    return Params{UpDown1->value(), OutBor->isChecked(), Sb2->colour().rgb() | 0xFF000000u, Gran->value()};
}

void TRaiser::enableBorder() {
    const bool outer = OutBor->isChecked();
    Sb2->setEnabled(outer);
    Gran->setEnabled(outer);
}

void TRaiser::showEvent(QShowEvent* e) {
    // The enabling is brought into line with the current choice before the base class shows the
    // dialog.
    enableBorder();
    TToolDialog::showEvent(e);
}
