#pragma once
// TFull: the full-screen preview. The flattened composition alone on black,
// fitted to the screen keeping its proportions; Esc or a click closes it.
#include <QDialog>
#include <QImage>

class TFull : public QDialog {
    Q_OBJECT
public:
    explicit TFull(QWidget* parent);
    void setPicture(QImage picture);  // a copy of the composite
    QRect pictureRect() const;        // where the picture shows in the window

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;       // FormKeyDown: Esc closes, other keys do nothing
    void mousePressEvent(QMouseEvent*) override;   // Image321Click

private:
    QImage picture_;
};
