/*
 * Builds a tool dialog's fields from a list of row descriptions. Each row maker fills a ParamRow
 * with its kind, object name, text and starting value, plus a keeper that will write the control
 * into the dialog's own pointer. AddParamRows then goes through the rows in order, making each
 * control, naming it, handing it to its keeper and placing it in a grid. Each keeper holds a
 * reference to the dialog's member, so that member must still exist when AddParamRows runs.
 */
#include "ui/widgets/ParamRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>

#include "ui/widgets/ColourButton.h"

namespace {

// A number field that lets a number be typed whole and brings it into the range
// when the typing ends ("60" in 1..9 becomes 9). A plain spin box refuses the
// digit that first takes the text past its maximum, so typing "60" left 6.
class TypedNumberBox : public QSpinBox {
public:
    // A text the spin box rejects but that reads as a whole number counts as Intermediate, so
    // typing goes on. For example, "60" in the range 1..9 stays as typed, and fixup then clamps it
    // to 9 when editing ends.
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

ParamRow row(ParamRow::Kind kind, const char* name, const char* text) {
    ParamRow r;
    r.kind = kind;
    r.name = name;
    r.text = QString::fromUtf8(text);
    return r;
}

// The cast relies on made() building the control class that belongs to the row's kind; Custom rows
// carry no keeper.
template <class T>
std::function<void(QWidget*)> keeper(T*& into) {
    return [&into](QWidget* made) { into = static_cast<T*>(made); };
}

QWidget* made(const ParamRow& r) {
    switch (r.kind) {
        case ParamRow::Kind::Number: {
            auto* box = new TypedNumberBox;
            box->setRange(r.min, r.max);
            box->setValue(static_cast<int>(r.value));
            return box;
        }
        case ParamRow::Kind::Switch: {
            auto* box = new QCheckBox(r.text);
            // Only a value of exactly 1 checks the box; any other value leaves it unchecked.
            box->setChecked(r.value == 1);
            return box;
        }
        case ParamRow::Kind::Option: {
            auto* option = new QRadioButton(r.text);
            option->setChecked(r.value == 1);
            return option;
        }
        case ParamRow::Kind::Choice: {
            auto* list = new QComboBox;
            list->addItems(r.items);
            list->setCurrentIndex(static_cast<int>(r.value));
            return list;
        }
        case ParamRow::Kind::Colour: return new ColourButton(r.caption, QColor::fromRgb(r.value));
        // The dialog's own widget is returned as it is; a Custom row that holds a layout never
        // reaches this point, because AddParamRows places the layout instead.
        case ParamRow::Kind::Custom: return r.widget;
    }
    return nullptr;
}

}  // namespace

ParamRow NumberRow(QSpinBox*& into, const char* name, const char* text, int min, int max, int value, const char* unit) {
    ParamRow r = row(ParamRow::Kind::Number, name, text);
    r.keep = keeper(into);
    // The value is stored as unsigned and cast back to int in made(), so a negative starting value
    // comes back unchanged.
    r.min = min, r.max = max, r.value = static_cast<unsigned>(value);
    if (unit) r.unit = QString::fromUtf8(unit);
    return r;
}

ParamRow SwitchRow(QCheckBox*& into, const char* name, const char* text, bool checked) {
    ParamRow r = row(ParamRow::Kind::Switch, name, text);
    r.keep = keeper(into);
    r.value = checked;
    return r;
}

ParamRow OptionRow(QRadioButton*& into, const char* name, const char* text, bool checked) {
    ParamRow r = row(ParamRow::Kind::Option, name, text);
    r.keep = keeper(into);
    r.value = checked;
    return r;
}

ParamRow ChoiceRow(QComboBox*& into, const char* name, const char* text, QStringList items) {
    ParamRow r = row(ParamRow::Kind::Choice, name, text);
    r.keep = keeper(into);
    r.items = std::move(items);
    return r;
}

ParamRow ColourRow(ColourButton*& into, const char* name, const char* text, const char* caption, QColor colour) {
    ParamRow r = row(ParamRow::Kind::Colour, name, text);
    r.keep = keeper(into);
    r.caption = QString::fromUtf8(caption);
    // rgb() packs the colour as 0xAARRGGBB, and made() passes it to QColor::fromRgb.
    r.value = colour.rgb();
    return r;
}

ParamRow CustomRow(const char* text, QWidget* widget) {
    ParamRow r = row(ParamRow::Kind::Custom, "", text);
    r.widget = widget;
    return r;
}

ParamRow CustomRow(const char* text, QLayout* layout) {
    ParamRow r = row(ParamRow::Kind::Custom, "", text);
    r.layout = layout;
    return r;
}

void AddParamRows(QWidget* parent, std::initializer_list<ParamRow> rows) {
    auto* grid = new QGridLayout(parent);
    // Column 1, where the controls sit, takes all the spare width.
    grid->setColumnStretch(1, 1);
    // A group box keeps its margins; plain fields line up with what is beside them.
    if (!qobject_cast<QGroupBox*>(parent)) grid->setContentsMargins(0, 0, 0, 0);
    int at = 0;
    for (const ParamRow& r : rows) {
        // A switch and an option carry their own text, across the row.
        const bool ownText = r.kind == ParamRow::Kind::Switch || r.kind == ParamRow::Kind::Option;
        const bool labelled = !ownText && !r.text.isEmpty();
        if (labelled) grid->addWidget(new QLabel(r.text), at, 0);
        // With a label and a unit, the control gets column 1 with a span of 1. With a label and no
        // unit, it spans columns 1 and 2. With no label and no unit, it spans all three columns
        // from column 0. The unit label always goes in column 2.
        const int column = labelled ? 1 : 0, span = (labelled ? 2 : 3) - (r.unit.isEmpty() ? 0 : 1);
        if (r.layout) {
            grid->addLayout(r.layout, at, column, 1, span);
        } else {
            QWidget* control = made(r);
            // An empty name leaves the control's object name unset.
            if (*r.name) control->setObjectName(QString::fromLatin1(r.name));
            if (r.keep) r.keep(control);
            grid->addWidget(control, at, column, 1, span);
        }
        if (!r.unit.isEmpty()) grid->addWidget(new QLabel(r.unit), at, 2);
        ++at;
    }
}
