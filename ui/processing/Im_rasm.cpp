/*
 * Resizes the image through three linked spin boxes for width, height and size in kilobytes, plus
 * a proportion switch and a resampling method. Each box's change handler passes the new value to
 * fields_, which recomputes the other values. show() then writes those values back into the other
 * boxes. FormActivate must seed fields_ from the canvas before the dialog is used, and params()
 * reads the result straight from the boxes.
 */
#include "ui/processing/Im_rasm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/widgets/DialogButtons.h"
#include "ui/widgets/ParamRows.h"

TRasm::TRasm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Размер изображения"));
    auto* col = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Размеры"));
    AddParamRows(
        group,
        {
            NumberRow(UpDown1, "UpDown1", "Ширина:", 1, 10000, 1, "точек"),
            NumberRow(UpDown2, "UpDown2", "Высота:", 1, 10000, 1, "точек"),
            NumberRow(UpDown3, "UpDown3", "Размер:", 1, 32000, 1, "Кбайт"),
            SwitchRow(Prop, "Prop", "Соблюдать пропорции", true),
            ChoiceRow(Resample, "Resample", "Метод ресэмплинга:",
                      {QStringLiteral("Ближайший сосед"), QStringLiteral("Билинейная"), QStringLiteral("Сплайн")}),
        });
    col->addWidget(group);
    AddOkCancelButtons(this, col);
    // Each change handler writes the other two fields without raising their handlers.
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) {
        // Prop is read at each edit, so toggling the switch only affects the next change, not the
        // values already shown.
        fields_.Edit1Change(v, Prop->isChecked());
        show(1);
    });
    connect(UpDown2, &QSpinBox::valueChanged, this, [this](int v) {
        fields_.Edit2Change(v, Prop->isChecked());
        show(2);
    });
    connect(UpDown3, &QSpinBox::valueChanged, this, [this](int v) {
        // A change in kilobytes takes no proportion flag; fields_ alone decides how width and
        // height follow.
        fields_.Edit3Change(v);
        show(3);
    });
}

void TRasm::show(int except) {
    // Blocking all three boxes stops each setValue from raising its own valueChanged handler,
    // which would feed fields_ again and overwrite the value just typed.
    const QSignalBlocker b1(UpDown1), b2(UpDown2), b3(UpDown3);
    // The box being edited is skipped so the user's text and cursor stay untouched; except 0
    // writes all three.
    if (except != 1) UpDown1->setValue(fields_.width());
    if (except != 2) UpDown2->setValue(fields_.height());
    if (except != 3) UpDown3->setValue(fields_.kilobytes());
}

void TRasm::FormActivate(int w, int h) {
    fields_.FormActivate(w, h);
    // The resampling method goes back to the first entry at each opening.
    Resample->setCurrentIndex(0);
    show(0);
}

// The kilobyte box is not returned; width and height alone carry the result.
TRasm::Params TRasm::params() const { return Params{UpDown1->value(), UpDown2->value(), Resample->currentIndex()}; }
