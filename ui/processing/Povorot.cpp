/*
 * Rotation dialog whose gauge and angle box mirror each other in both directions. The updating_
 * flag marks a write made by the other control, so the handler of that write returns at once and
 * the two never loop. Edit1Change accepts only whole numbers from -180 to 180. A value outside
 * that range raises a message and leaves the gauge where it was. params() parses the box again, so
 * the struct reports whether the text is a whole number.
 */
#include "ui/processing/Povorot.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "ui/widgets/GaugeBar.h"
#include "ui/widgets/ParamRows.h"
#include "ui/widgets/PlainText.h"

TPovor::TPovor(QWidget* parent) : TToolDialog(QStringLiteral("Поворот"), parent) {
    auto* col = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Угол поворота"));
    // The gauge and the box that follow each other share the angle's row.
    Angle = new TGaugeBar(-180, 180, 0, this);
    Angle->setObjectName(QStringLiteral("Angle"));
    Edit1 = new QLineEdit(QStringLiteral("0"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(80);
    auto* angleRow = new QHBoxLayout;
    angleRow->addWidget(Angle, 1);
    angleRow->addWidget(Edit1);
    AddParamRows(group, {
                            CustomRow("Угол (в градусах)", angleRow),
                            SwitchRow(Inter, "Inter", "Билинейная интерполяция", true),
                        });
    col->addWidget(group);
    addPreviewButtons(col, QStringLiteral("Preview"));
    connect(Angle, &TGaugeBar::changed, this, [this](int v) {
        // updating_ is raised while the box is written, so the textChanged it raises is ignored by
        // Edit1Change instead of setting the gauge back.
        if (updating_) return;
        updating_ = true;
        Edit1->setText(QString::number(v));
        updating_ = false;
    });
    connect(Edit1, &QLineEdit::textChanged, this, &TPovor::Edit1Change);
}

TPovor::Params TPovor::params() const {
    Params p;
    // toInt stores its success in valid; on text such as "" or "-" angle becomes 0 and valid
    // false.
    p.angle = Edit1->text().toInt(&p.valid);
    p.linear = Inter->isChecked();
    return p;
}

void TPovor::Edit1Change(const QString& text) {
    // Empty text, as while the box is cleared for retyping, changes nothing.
    if (updating_ || text.isEmpty()) return;
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok) return;  // a lone minus sign while typing, for example
    // Typing "200" shows the message, keeps "200" in the box and leaves the gauge at its last
    // value.
    if (v > 180 || v < -180) {
        const QString m = QStringLiteral("Значения могут лежать в диапазоне от -180 до 180 градусов.");
        // A set message callback takes the place of the modal box, so no window blocks the caller.
        if (message) message(m);
        else TMessageBox::ask(this, QMessageBox::Information, windowTitle(), m);
        return;
    }
    // The same guard as in the gauge's handler, in the other direction: setPosition's changed
    // signal must not rewrite the box.
    updating_ = true;
    Angle->setPosition(v);
    updating_ = false;
}
