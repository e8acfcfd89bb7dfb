#include "ui/processing/EffectDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "ui/widgets/DialogButtons.h"
#include "ui/widgets/GaugeBar.h"

using namespace viramo;

TEffectDialog::TEffectDialog(const QString& caption, const QString& heading, const char* effect,
                             std::vector<Control> controls, bool grouped, QWidget* parent)
    : TToolDialog(caption, parent), effect_(effect) {
    auto* col = new QVBoxLayout(this);
    QFormLayout* form = nullptr;
    if (grouped) {
        auto* group = new QGroupBox(heading);
        form = new QFormLayout(group);
        col->addWidget(group);
    } else {
        col->addWidget(new QLabel(heading));
    }
    const EffectDef* def = FindEffect(effect);
    for (const Control& c : controls) {
        const EffectParam* p = nullptr;
        for (const EffectParam& q : def->params)
            if (std::strcmp(q.key, c.key) == 0) p = &q;
        Bound b{c};
        QWidget* w;
        if (c.check) {
            b.box = new QCheckBox(QString::fromUtf8(p->caption));
            b.box->setChecked(p->def != 0);
            w = b.box;
        } else if (!c.choices.isEmpty()) {
            b.combo = new QComboBox;
            b.combo->addItems(c.choices);
            b.combo->setCurrentIndex(p->def);
            w = b.combo;
        } else {
            b.gauge = new TGaugeBar(p->min, p->max, p->def, this);
            w = b.gauge;
        }
        w->setObjectName(QString::fromUtf8(c.name));
        if (form && !c.check) form->addRow(QString::fromUtf8(p->caption), w);
        else if (form) form->addRow(w);
        else col->addWidget(w);
        bound_.push_back(b);
    }
    const DialogButtons buttons = AddDialogButtons(this, col, QStringLiteral("Просмотр"));
    connect(buttons.first, &QPushButton::clicked, this, &TEffectDialog::requestPreview);
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
}

const TEffectDialog::Bound* TEffectDialog::bound(const char* key) const {
    for (const Bound& b : bound_)
        if (std::strcmp(b.control.key, key) == 0) return &b;
    return nullptr;
}

EffectArgs TEffectDialog::params() const {
    EffectArgs args;
    for (const Bound& b : bound_) {
        const int v = b.box ? (b.box->isChecked() ? 1 : 0) : b.combo ? b.combo->currentIndex() : b.gauge->position();
        args.set(b.control.key, v);
    }
    return args;
}

void TEffectDialog::setParam(const char* key, int value) {
    const Bound* b = bound(key);
    if (!b) return;
    if (b->box) b->box->setChecked(value != 0);
    else if (b->combo) b->combo->setCurrentIndex(value);
    else b->gauge->setPosition(value);
}

void TEffectDialog::resetChoice(const char* key) {
    if (const Bound* b = bound(key); b && b->combo) b->combo->setCurrentIndex(0);
}
