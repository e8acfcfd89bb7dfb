#include "ui/widgets/PlainText.h"

#include <QLabel>
#include <QTextDocument>

TMessageBox::TMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, title, QString(), buttons, parent) {
    // The format before the text: the text is never taken for markup, not even for a moment.
    setTextFormat(Qt::PlainText);
    setText(text);
}

QMessageBox::StandardButton TMessageBox::ask(QWidget* parent, Icon icon, const QString& title, const QString& text,
                                             StandardButtons buttons) {
    TMessageBox box(icon, title, text, buttons, parent);
    box.exec();
    return box.standardButton(box.clickedButton());
}

void SetPlainText(QLabel* label, const QString& text) {
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

// A tool-tip has no format of its own: the text is escaped and marked up as a
// whole, so that it is always taken for markup and shows as written (long
// lines wrap).
QString PlainToolTip(const QString& text) {
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}
