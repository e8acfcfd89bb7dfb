#pragma once
// TSbor: "Добавить границы". A band of a colour or a tiled ornament around the
// target, with a thin contour of another colour next to the picture; previews
// through the window's preview protocol.
#include "core/composition/Borders.h"
#include "ui/processing/ToolDialog.h"

class QCheckBox;
class QListWidget;
class ColourButton;
class QSpinBox;

class TSbor : public TToolDialog {
    Q_OBJECT
public:
    explicit TSbor(QWidget* parent);
    viramo::BorderSettings params() const;
    // The ornament chosen but missing on disk, for the message; empty when it is there or not used.
    QString missingOrnament() const;

protected:
    void showEvent(QShowEvent*) override;  // FormActivate: contour limited, ornament 1 selected

private:
    void Edit1Change();  // the contour is at most the band width - 1
    QSpinBox* Wd;
    QSpinBox* Cont;
    QCheckBox* CheckBox1;
    QListWidget* ListView1;
    ColourButton* SpeedButton4;  // band colour
    ColourButton* SpeedButton1;  // contour colour
};
