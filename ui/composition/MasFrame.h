#pragma once
// TMasterFrame: "Каталог материалов", the template categories shown as their
// pictures from "MASTER" with the categories' titles; the chosen one is read
// back after OK or a double click.
#include <QDialog>

class TThumbStrip;

class TMasterFrame : public QDialog {
    Q_OBJECT
public:
    explicit TMasterFrame(QWidget* parent);
    // The picture chosen, -1 for none (a seventh or later picture names no category).
    int chosen() const;

protected:
    void showEvent(QShowEvent*) override;  // FormActivate: the folder read afresh

private:
    TThumbStrip* view_;
};
