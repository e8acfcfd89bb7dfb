#pragma once
// The frame the effect and filter dialogs share, built from the effect's row
// in the registry: its caption and heading, a control per parameter by its
// kind (a gauge over its range, a check box for a switch, a drop-down list for
// a choice, a colour button for a colour) at its default, then "Просмотр", "OK" and "Cancel". The values
// persist between openings, except a choice that starts from its first entry.
#include <vector>

#include "core/fx/Registry.h"
#include "ui/processing/ToolDialog.h"

class QCheckBox;
class QComboBox;
class ColourButton;
class TGaugeBar;

class TEffectDialog : public TToolDialog {
    Q_OBJECT
public:
    TEffectDialog(const viramo::EffectDef& effect, QWidget* parent);
    // The dialog that shows the effect: its class of its own (EffectDialogInfo::form)
    // from the one map of them, else this plain one. Throws std::logic_error for
    // an effect without a dialog or a class the map does not know.
    static TEffectDialog* Make(const viramo::EffectDef& effect, QWidget* parent);
    const char* effect() const { return effect_.name; }
    const viramo::EffectDef& effectDef() const { return effect_; }
    // The values as the effect takes them.
    viramo::EffectArgs params() const;
    // The quick commands leave their values in the dialog.
    void setParam(const char* key, int value);

protected:
    void showEvent(QShowEvent* e) override;  // FormActivate: the choices that start from their first entry

private:
    struct Bound {
        const viramo::EffectParam* param;
        TGaugeBar* gauge = nullptr;
        QComboBox* combo = nullptr;
        QCheckBox* box = nullptr;
        ColourButton* colour = nullptr;
    };
    const Bound* bound(const char* key) const;
    const viramo::EffectDef& effect_;
    std::vector<Bound> bound_;
};
