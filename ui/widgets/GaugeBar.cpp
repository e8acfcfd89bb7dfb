/*
 * Wraps a horizontal slider and a right-aligned label that echoes its value. Every change of value
 * emits changed. A change made by keyboard or wheel also emits stepped. A mouse drag or groove
 * click is reported as mouseUp once the button is released, which an event filter on the slider
 * detects. setPosition raises setting_ around its update, so a move made in code emits changed but
 * not stepped.
 */
#include "ui/widgets/GaugeBar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

TGaugeBar::TGaugeBar(int minimum, int maximum, int position, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(minimum, maximum);
    slider_->setValue(position);
    slider_->setMinimumWidth(180);
    value_ = new QLabel(QString::number(position), this);
    // The label is wide enough for a value such as -000, so the row does not reflow as the number
    // changes.
    value_->setMinimumWidth(value_->fontMetrics().horizontalAdvance(QStringLiteral("-000")));
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(slider_, 1);
    row->addWidget(value_);
    slider_->installEventFilter(this);
    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        value_->setText(QString::number(v));
        emit changed(v);
        // A drag or a click in the groove ends with mouseUp; anything else moved it for good.
        if (!setting_ && !slider_->isSliderDown() && QGuiApplication::mouseButtons() == Qt::NoButton) emit stepped();
    });
}

int TGaugeBar::position() const { return slider_->value(); }
void TGaugeBar::setPosition(int value) {
    // The valueChanged handler runs inside setValue, so this flag is already set when it checks
    // whether to emit stepped.
    setting_ = true;
    slider_->setValue(value);
    setting_ = false;
}

bool TGaugeBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == slider_ && event->type() == QEvent::MouseButtonRelease) {
        // After the slider has taken the release, so the value is final.
        QWidget::eventFilter(watched, event);
        // The queued call runs only when control is back in the event loop, after the slider has
        // handled this release.
        QMetaObject::invokeMethod(this, &TGaugeBar::mouseUp, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}
