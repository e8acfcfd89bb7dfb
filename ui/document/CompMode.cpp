/*
 * Asks for a JPEG quality from 1 to 100, starting at 70, through a spin box and a slider that are
 * kept equal. Pressing the button hands the quality to the save callback, whose result decides
 * whether the dialog is accepted or rejected.
 */
#include "ui/document/CompMode.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

TCompress::TCompress(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Настройка компрессии JPEG"));
    auto* col = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Качество изображения")));
    imageWidth_ = new QSpinBox;
    imageWidth_->setObjectName(QStringLiteral("ImageWidth"));
    imageWidth_->setRange(1, 100);
    imageWidth_->setValue(70);
    row->addWidget(imageWidth_);
    col->addLayout(row);
    trackBar1_ = new QSlider(Qt::Horizontal);
    trackBar1_->setObjectName(QStringLiteral("TrackBar1"));
    trackBar1_->setRange(1, 100);
    trackBar1_->setValue(70);
    col->addWidget(trackBar1_);
    auto* saveButton = new QPushButton(QStringLiteral("Сохранить"));
    saveButton->setObjectName(QStringLiteral("Button1"));
    saveButton->setDefault(true);
    col->addWidget(saveButton, 0, Qt::AlignRight);
    // The gauge and the number follow each other.
    connect(trackBar1_, &QSlider::valueChanged, imageWidth_, &QSpinBox::setValue);
    // The two connections do not loop, because setting a value equal to the current one emits no
    // further change.
    connect(imageWidth_, &QSpinBox::valueChanged, trackBar1_, &QSlider::setValue);
    connect(saveButton, &QPushButton::clicked, this, &TCompress::Button1Click);
}

// The spin box holds the value; the slider only mirrors it.
int TCompress::quality() const { return imageWidth_->value(); }
// The spin box clamps values outside 1 to 100, and the slider follows.
void TCompress::setQuality(int q) { imageWidth_->setValue(q); }

void TCompress::Button1Click() {
    // With no callback set, the button does nothing and the dialog stays open.
    if (!save) return;
    // A write that failed has told why; the dialog closes either way.
    if (save(quality())) accept();
    else reject();
}
