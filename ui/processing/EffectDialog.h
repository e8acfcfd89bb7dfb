#pragma once
// The frame the effect and filter dialogs share, built from the effect's
// parameters in the registry: a gauge per parameter with its range and
// starting value (a drop-down list for a choice, a check box for a switch),
// then "Просмотр", "OK" and "Cancel". The values persist between openings.
#include <QStringList>
#include <vector>

#include "core/fx/Registry.h"
#include "ui/processing/ToolDialog.h"

class QCheckBox;
class QComboBox;
class TGaugeBar;

class TEffectDialog : public TToolDialog {
    Q_OBJECT
public:
    // How one parameter is shown: its control's name and, for a choice, the entries.
    struct Control {
        const char* key;
        const char* name;
        QStringList choices = {};
        bool check = false;
    };
    // heading: a label above the controls, or the title of their group when grouped.
    TEffectDialog(const QString& caption, const QString& heading, const char* effect, std::vector<Control> controls,
                  bool grouped, QWidget* parent);
    const char* effect() const { return effect_; }
    // The values as the effect takes them.
    viramo::EffectArgs params() const;
    // The quick commands leave their values in the dialog.
    void setParam(const char* key, int value);

protected:
    struct Bound {
        Control control;
        TGaugeBar* gauge = nullptr;
        QComboBox* combo = nullptr;
        QCheckBox* box = nullptr;
    };
    const Bound* bound(const char* key) const;
    void resetChoice(const char* key);  // a choice that starts from its first entry at each opening

private:
    const char* effect_;
    std::vector<Bound> bound_;
};
