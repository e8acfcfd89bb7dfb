#include "ui/processing/ButEf.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/fx/Geometry.h"
#include "ui/widgets/DialogButtons.h"

#include <algorithm>

namespace {

// A number field that lets a number be typed whole and brings it into the range
// when the typing ends ("60" in 1..9 becomes 9). A plain spin box refuses the
// digit that first takes the text past its maximum, so typing "60" left 6.
class TypedNumberBox : public QSpinBox {
public:
    QValidator::State validate(QString& text, int& pos) const override {
        const QValidator::State state = QSpinBox::validate(text, pos);
        if (state != QValidator::Invalid) return state;
        bool number = false;
        text.trimmed().toInt(&number);
        return number ? QValidator::Intermediate : state;
    }
    void fixup(QString& text) const override {
        bool number = false;
        const int value = text.trimmed().toInt(&number);
        if (number) text = QString::number(std::clamp(value, minimum(), maximum()));
        else QSpinBox::fixup(text);
    }
};

}  // namespace

TEButos::TEButos(QWidget* parent) : TToolDialog(QStringLiteral("Эффект кнопки"), parent) {
    auto* col = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    PDM = new TypedNumberBox;
    PDM->setObjectName(QStringLiteral("PDM"));
    PDM->setRange(1, 9);
    PDM->setValue(2);
    Glub = new TypedNumberBox;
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
