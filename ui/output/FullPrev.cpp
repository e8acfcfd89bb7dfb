/*
 * A frameless black dialog that paints one QImage into the rectangle FullScreenRect computes for
 * the window's current size. Escape rejects it and any mouse press accepts it.
 */
#include "ui/output/FullPrev.h"

#include <QKeyEvent>
#include <QPainter>

#include "core/output/FullScreen.h"

TFull::TFull(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Full"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("background: black;"));
}

void TFull::setPicture(QImage picture) { picture_ = std::move(picture); }

QRect TFull::pictureRect() const {
    // Recomputed on every paint, so a change in window size refits the picture.
    const viramo::Rect r = viramo::FullScreenRect(picture_.width(), picture_.height(), width(), height());
    return QRect(r.left, r.top, r.width(), r.height());
}

void TFull::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::SmoothPixmapTransform);  // resampled linearly
    // With no picture set, only the black fill shows.
    if (!picture_.isNull()) p.drawImage(pictureRect(), picture_);
}

void TFull::keyPressEvent(QKeyEvent* e) {
    // Other keys are not passed to QDialog, so Enter does not close it.
    if (e->key() == Qt::Key_Escape) reject();
}

void TFull::mousePressEvent(QMouseEvent*) { accept(); }
