#include "ui/processing/Povorot.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/DialogButtons.h"
#include "ui/widgets/GaugeBar.h"
#include "ui/widgets/PlainText.h"

TPovor::TPovor(QWidget* parent) : TToolDialog(QStringLiteral("Поворот"), parent) {
    auto* col = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Угол поворота"));
    auto* form = new QFormLayout(group);
    Angle = new TGaugeBar(-180, 180, 0, this);
    Angle->setObjectName(QStringLiteral("Angle"));
    Edit1 = new QLineEdit(QStringLiteral("0"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(80);
    auto* row = new QHBoxLayout;
    row->addWidget(Angle, 1);
    row->addWidget(Edit1);
    form->addRow(QStringLiteral("Угол (в градусах)"), row);
    Inter = new QCheckBox(QStringLiteral("Билинейная интерполяция"));
    Inter->setObjectName(QStringLiteral("Inter"));
    Inter->setChecked(true);
    form->addRow(Inter);
    col->addWidget(group);
    const DialogButtons b = AddDialogButtons(this, col, QStringLiteral("Preview"));
    connect(Angle, &TGaugeBar::changed, this, [this](int v) {
        if (updating_) return;
        updating_ = true;
        Edit1->setText(QString::number(v));
        updating_ = false;
    });
    connect(Edit1, &QLineEdit::textChanged, this, &TPovor::Edit1Change);
    connect(b.first, &QPushButton::clicked, this, &TPovor::requestPreview);
    connect(b.ok, &QPushButton::clicked, this, &QDialog::accept);
}

TPovor::Params TPovor::params() const {
    Params p;
    p.angle = Edit1->text().toInt(&p.valid);
    p.linear = Inter->isChecked();
    return p;
}

void TPovor::Edit1Change(const QString& text) {
    if (updating_ || text.isEmpty()) return;
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok) return;  // a lone minus sign while typing, for example
    if (v > 180 || v < -180) {
        const QString m = QStringLiteral("Значения могут лежать в диапазоне от -180 до 180 градусов.");
        if (message) message(m);
        else TMessageBox::ask(this, QMessageBox::Information, windowTitle(), m);
        return;
    }
    updating_ = true;
    Angle->setPosition(v);
    updating_ = false;
}
