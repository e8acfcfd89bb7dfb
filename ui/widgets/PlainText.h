#pragma once
// Texts that may carry a file name, a path or what a file holds are shown as
// the plain text they are, never as markup. Message boxes, labels and
// tool-tips guess markup from any tag Qt knows anywhere in a text's first
// line, and a folder named "<img src=/dev/zero>" would then be read as a
// picture without end. So every message box of the program is a TMessageBox,
// every label that shows such a text is set through SetPlainText, and every
// such tool-tip is made by PlainToolTip.
#include <QMessageBox>
#include <QString>

class QLabel;

// A message box whose text is always plain text.
class TMessageBox : public QMessageBox {
public:
    TMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons = NoButton,
                QWidget* parent = nullptr);
    // Shows a box modally; returns the button chosen (the escape button's when it is closed).
    static StandardButton ask(QWidget* parent, Icon icon, const QString& title, const QString& text,
                              StandardButtons buttons = Ok);
};

// The label shows text as plain text, now and whatever it is given later.
void SetPlainText(QLabel* label, const QString& text);

// A tool-tip that shows text as it is, line breaks included (long lines wrap).
QString PlainToolTip(const QString& text);
