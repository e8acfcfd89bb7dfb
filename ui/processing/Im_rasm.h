#pragma once
// TRasm: "Размер изображения". Three linked fields (width, height, size in
// kilobytes) that never set one another off; the arithmetic is ImageSizeFields.
#include <QDialog>

#include "core/commands/ImageSizeFields.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

class TRasm : public QDialog {
    Q_OBJECT
public:
    explicit TRasm(QWidget* parent);
    struct Params {
        int width = 1, height = 1;
        int method = 0;  // 0 "Ближайший сосед", 1 "Билинейная", 2 "Сплайн"
    };
    void FormActivate(int canvasWidth, int canvasHeight);
    Params params() const;

private:
    QSpinBox* UpDown1;  // width
    QSpinBox* UpDown2;  // height
    QSpinBox* UpDown3;  // kilobytes
    QCheckBox* Prop;
    QComboBox* Resample;
    void show(int except);
    viramo::ImageSizeFields fields_;
};
