#pragma once
// The fields of a tool dialog as rows: each a control of its kind under the
// object name the window and the tests find it by, with the text before it and
// the unit after it, laid out in one grid (text | control | unit). A dialog
// lists its rows, each with the member that is to hold its control.
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

class ColourButton;
class QCheckBox;
class QColor;
class QComboBox;
class QLayout;
class QRadioButton;
class QSpinBox;
class QWidget;

struct ParamRow {
    enum class Kind {
        Number,  // a spin box over min..max at value that takes a number typed whole
        Switch,  // a check box with its own text, checked when value is 1
        Option,  // a radio button with its own text, checked when value is 1
        Choice,  // a drop-down list of items, at entry value
        Colour,  // a colour button with caption, its colour value (0xAARRGGBB)
        Custom,  // a control or a layout the dialog made itself, under text
    };
    Kind kind = Kind::Number;
    const char* name = "";
    QString text;
    int min = 0, max = 0;
    unsigned value = 0;
    QString unit;
    QStringList items;  // Choice
    QString caption;    // Colour
    QWidget* widget = nullptr;
    QLayout* layout = nullptr;
    std::function<void(QWidget*)> keep;  // hands the control made to the dialog's member
};

ParamRow NumberRow(QSpinBox*& into, const char* name, const char* text, int min, int max, int value,
                   const char* unit = nullptr);
ParamRow SwitchRow(QCheckBox*& into, const char* name, const char* text, bool checked = false);
ParamRow OptionRow(QRadioButton*& into, const char* name, const char* text, bool checked = false);
ParamRow ChoiceRow(QComboBox*& into, const char* name, const char* text, QStringList items);
ParamRow ColourRow(ColourButton*& into, const char* name, const char* text, const char* caption, QColor colour);
ParamRow CustomRow(const char* text, QWidget* widget);
ParamRow CustomRow(const char* text, QLayout* layout);

// Lays the rows out on parent (a group box, or a plain widget for a dialog's
// or a panel's body), which takes the grid as its layout.
void AddParamRows(QWidget* parent, std::initializer_list<ParamRow> rows);
