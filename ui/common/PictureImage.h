#pragma once
// Our pictures seen by Qt: $AARRGGBB words are Format_ARGB32's layout, so a
// QImage can read (or paint on) a Bitmap32's pixels where they lie. The image
// is valid while the picture lives and keeps its size; .copy() to keep it.
#include <QImage>

#include "core/gfx/Bitmap32.h"

// Read-only; Format_RGB32 ignores the alpha channel.
inline QImage ImageOf(const viramo::Bitmap32& b, QImage::Format format = QImage::Format_ARGB32) {
    return QImage(reinterpret_cast<const uchar*>(b.bits()), b.width(), b.height(), b.width() * 4, format);
}

// Writable: a QPainter on it draws into the picture.
inline QImage PaintableImageOf(viramo::Bitmap32& b) {
    return QImage(reinterpret_cast<uchar*>(b.bits()), b.width(), b.height(), b.width() * 4, QImage::Format_ARGB32);
}
