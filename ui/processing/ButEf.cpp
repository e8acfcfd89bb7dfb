/*
 * Builds the button-effect dialog from three parameter rows and the preview buttons. The rows are
 * a width from 1 to 9 starting at 2, a depth from 1 to 16 starting at 1, and an inner-ridge
 * switch. params() reads them back as they stand.
 */
#include "ui/processing/ButEf.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/fx/Geometry.h"
#include "ui/widgets/ParamRows.h"

TEButos::TEButos(QWidget* parent) : TToolDialog(QStringLiteral("Эффект кнопки"), parent) {
    auto* col = new QVBoxLayout(this);
    auto* fields = new QWidget;
    AddParamRows(fields, {
                             NumberRow(PDM, "PDM", "Ширина подъёма", 1, 9, 2),
                             NumberRow(Glub, "Glub", "Глубина подъёма", 1, 16, 1),
                             SwitchRow(RCNT, "RCNT", "Рельефный контур внутри"),
                         });
    col->addWidget(fields);
    addPreviewButtons(col, QStringLiteral("Просмотр"));
}

TEButos::Params TEButos::params() const { return Params{PDM->value(), Glub->value(), RCNT->isChecked()}; }

// Only the depth is re-derived for each target by ButtonDepthFor; the width and the switch keep
// their last values.
void TEButos::FormActivate(int targetWidth) { Glub->setValue(viramo::ButtonDepthFor(targetWidth)); }
