/*
 * A small always-on-top tool window that shows a swatch of the colour being taken as transparent.
 * It emits closed() whenever it closes, whether by its button, Escape or the window frame.
 */
#include "ui/document/SetaTrans.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSTC::TSTC(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Прозрачный цвет"));
    auto* col = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral(
        "Укажите цвет, который будет принят за прозрачный.\r\nДля применения - кликните левой кнопкой мыши."));
    note->setWordWrap(true);
    col->addWidget(note);
    // Placed 340 pixels left of the main window's right edge: it stays inside it.
    setMaximumWidth(330);
    panel1_ = new QWidget;
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setFixedHeight(24);
    panel1_->setAutoFillBackground(true);
    col->addWidget(panel1_);
    auto* close = new QPushButton(QStringLiteral("Закрыть"));
    col->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void TSTC::showColour(viramo::Color32 c) {
    // shown_ keeps the colour as passed, alpha included; only the swatch is forced opaque.
    shown_ = c;
    QPalette p = panel1_->palette();
    // ORing in 0xFF000000 sets full alpha, so a colour whose alpha is zero still paints on the
    // panel.
    p.setColor(QPalette::Window, QColor::fromRgb(c | 0xFF000000u));
    panel1_->setPalette(p);
}

void TSTC::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    // Emitted after the base handler, for every close event that reaches the window.
    emit closed();
}

void TSTC::keyPressEvent(QKeyEvent* e) {
    // Other keys go on to the base handler.
    if (e->key() == Qt::Key_Escape) close();
    else QWidget::keyPressEvent(e);
}
