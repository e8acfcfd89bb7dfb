/*
 * Builds effect dialogs from an effect's registry description. Make returns a plain TEffectDialog
 * when the effect names no form, else the constructor registered under that name in ownDialogs.
 * The constructor creates one control per parameter, in parameter order, and records it in bound_
 * beside the parameter it serves. params(), setParam() and showEvent() walk that list to read
 * every value, set one by key, and reset choice lists at each opening.
 */
#include "ui/processing/EffectDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string_view>

#include "ui/processing/DeFocus.h"
#include "ui/processing/Effect_gen.h"
#include "ui/processing/Marbla.h"
#include "ui/processing/PostUnit.h"
#include "ui/processing/SprayUnit.h"
#include "ui/processing/WaveUnit.h"
#include "core/gfx/Color.h"
#include "ui/widgets/ColourButton.h"
#include "ui/widgets/DialogButtons.h"
#include "ui/widgets/GaugeBar.h"

using namespace viramo;

namespace {

// One function per dialog class, so that the map can hold plain function pointers.
template <class T>
TEffectDialog* make(const EffectDef& effect, QWidget* parent) {
    return new T(effect, parent);
}

// The one map of the dialogs with a class of their own, by the name the registry gives.
const std::map<std::string_view, TEffectDialog* (*)(const EffectDef&, QWidget*)>& ownDialogs() {
    // The function-local static is built on first use. Its string_view keys view literals that
    // outlive the map, and find converts the form's C string to a string_view.
    static const std::map<std::string_view, TEffectDialog* (*)(const EffectDef&, QWidget*)> forms = {
        {"TSprayWin", make<TSprayWin>}, {"TPosta", make<TPosta>},   {"TWaves", make<TWaves>},
        {"TMarb", make<TMarb>},         {"TEffect", make<TEffect>}, {"TDeFoc", make<TDeFoc>},
    };
    return forms;
}

}  // namespace

TEffectDialog* TEffectDialog::Make(const EffectDef& effect, QWidget* parent) {
    // An effect without a caption has no dialog, and asking for one is treated as a programming
    // error.
    if (!effect.dialog.caption) throw std::logic_error(std::string(effect.name) + " has no dialog");
    if (!effect.dialog.form) return new TEffectDialog(effect, parent);
    const auto& forms = ownDialogs();
    const auto it = forms.find(effect.dialog.form);
    if (it == forms.end()) throw std::logic_error(std::string("no dialog class ") + effect.dialog.form);
    return it->second(effect, parent);
}

TEffectDialog::TEffectDialog(const EffectDef& effect, QWidget* parent)
    : TToolDialog(QString::fromUtf8(effect.dialog.caption), parent), effect_(effect) {
    const QString heading = QString::fromUtf8(effect.dialog.heading);
    auto* col = new QVBoxLayout(this);
    QFormLayout* form = nullptr;
    if (effect.dialog.grouped) {
        auto* group = new QGroupBox(heading);
        form = new QFormLayout(group);
        col->addWidget(group);
    } else {
        col->addWidget(new QLabel(heading));
    }
    for (const EffectParam& p : effect.params) {
        Bound b{&p};
        QWidget* w;
        if (p.kind == ParamKind::Switch) {
            b.box = new QCheckBox(QString::fromUtf8(p.caption));
            b.box->setChecked(p.def != 0);
            w = b.box;
        } else if (p.kind == ParamKind::Choice) {
            b.combo = new QComboBox;
            for (const char* item : p.items) b.combo->addItem(QString::fromUtf8(item));
            // Items stand for values from p.min upward: with min 1 and def 3 the third item, index
            // 2, is current, and params() adds min back.
            b.combo->setCurrentIndex(p.def - p.min);
            w = b.combo;
        } else if (p.kind == ParamKind::Colour) {
            // Colours are held as platform colour integers and converted on the way in here and in
            // setParam, and on the way out in params().
            b.colour = new ColourButton(QString::fromUtf8(p.caption), QColor::fromRgb(PlatformColorToColor32(p.def)));
            w = b.colour;
        } else {
            b.gauge = new TGaugeBar(p.min, p.max, p.def, this);
            w = b.gauge;
        }
        // Named by the parameter's control name when it has one, else by its key.
        w->setObjectName(QString::fromUtf8(p.control ? p.control : p.key));
        // In a group, check boxes carry their own caption across a full row, and other controls
        // get the caption as a row label. Without a group, controls stack with no labels.
        if (form && !b.box) form->addRow(QString::fromUtf8(p.caption), w);
        else if (form) form->addRow(w);
        else col->addWidget(w);
        bound_.push_back(b);
    }
    addPreviewButtons(col, QStringLiteral("Просмотр"));
}

const TEffectDialog::Bound* TEffectDialog::bound(const char* key) const {
    for (const Bound& b : bound_)
        if (std::strcmp(b.param->key, key) == 0) return &b;
    return nullptr;
}

EffectArgs TEffectDialog::params() const {
    EffectArgs args;
    for (const Bound& b : bound_) {
        // Exactly one slot is set per parameter, by the constructor's choice of kind, so a Bound
        // with no box, combo or colour always holds a gauge.
        const int v = b.box      ? (b.box->isChecked() ? 1 : 0)
                      : b.combo  ? b.param->min + b.combo->currentIndex()
                      : b.colour ? static_cast<int>(Color32ToPlatformColor(b.colour->colour().rgb()))
                                 : b.gauge->position();
        args.set(b.param->key, v);
    }
    return args;
}

void TEffectDialog::setParam(const char* key, int value) {
    const Bound* b = bound(key);
    // An unknown key is ignored, so a quick command may pass values this dialog has no control
    // for.
    if (!b) return;
    if (b->box) b->box->setChecked(value != 0);
    else if (b->combo) b->combo->setCurrentIndex(value - b->param->min);
    else if (b->colour) b->colour->setColour(QColor::fromRgb(PlatformColorToColor32(value)));
    else b->gauge->setPosition(value);
}

void TEffectDialog::showEvent(QShowEvent* e) {
    for (const Bound& b : bound_)
        if (b.combo && b.param->firstAtOpening) b.combo->setCurrentIndex(0);
    TToolDialog::showEvent(e);
}
