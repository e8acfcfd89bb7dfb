#pragma once
// A colour button: shows its colour as a swatch and drops down a palette of
// common colours with "Другие цвета…" for the full colour dialog.
#include <QColor>
#include <QToolButton>

class ColourButton : public QToolButton {
    Q_OBJECT
public:
    ColourButton(const QString& caption, QColor colour, QWidget* parent = nullptr);
    QColor colour() const { return colour_; }
    void setColour(QColor colour);  // opaque; emits nothing

signals:
    void colourChosen(QColor colour);

private:
    void choose(QColor colour);
    QColor colour_;
};
