/*
 * Lets the user pick a crop rectangle on a layer's bitmap. Prepare works without any widget: it
 * shrinks the bitmap so its longer side is at most 2048, then makes a darkened copy and a lit
 * copy. CropView draws the dark copy fitted to the view and repaints the frame's area from the lit
 * copy, each over a matching checkerboard. The frame is kept in bitmap pixels and converted to
 * view coordinates on every paint and mouse event, so resizing the window never shifts it on the
 * picture. Closing copies the frame into chosen_ and drops the images.
 */
#include "ui/processing/CropL.h"

#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/document/ViewRender.h"
#include "core/fx/Filters.h"
#include "core/gfx/Resample.h"
#include "ui/common/PictureImage.h"
#include "ui/widgets/DialogButtons.h"

using viramo::Bitmap32;
using viramo::FloatRect;

class CropView : public QWidget {
public:
    explicit CropView(QWidget* parent) : QWidget(parent) {
        setMinimumSize(480, 360);
        setMouseTracking(true);
    }
    void setPicture(TCropLa::Shown shown) {
        dark_ = std::move(shown.dark);
        light_ = std::move(shown.light);
        // A 16 by 16 checkerboard tile filled with the editor's background, kept light for inside
        // the frame and darkened by the same -130 as the dark picture for outside it.
        Bitmap32 chess(16, 16);
        viramo::FillBackground(chess, viramo::ViewBackground{true, 0});
        lightChess_ = toImage(chess, QImage::Format_RGB32);
        viramo::Brighten(chess, -130);
        darkChess_ = toImage(chess, QImage::Format_RGB32);
        w_ = shown.width;
        h_ = shown.height;
        // The frame starts 64 by 64 bitmap pixels around the centre; for a 1000 by 600 picture it
        // spans 468..532 across and 268..332 down.
        const float cx = static_cast<float>(w_) / 2.f, cy = static_cast<float>(h_) / 2.f;
        frame_ = FloatRect{cx - 32, cy - 32, cx + 32, cy + 32};
        update();
    }
    void clear() {
        dark_ = light_ = darkChess_ = lightChess_ = QImage();
        w_ = h_ = 0;
    }
    FloatRect frame() const { return frame_; }
    void setFrame(const FloatRect& f) {
        frame_ = f;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        if (dark_.isNull()) return;
        const QRectF target = pictureRect();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Anchoring the brush at the picture's corner pins the checkerboard to the picture rather
        // than to the widget's origin.
        p.setBrushOrigin(target.topLeft());
        p.fillRect(target, QBrush(darkChess_));
        p.drawImage(target, dark_);
        const QRectF f = toView(frame_);
        // The spotlight: the region drawn again, brightened.
        p.save();
        // Clipped to the part of the frame inside the picture, the light tiles and the lit copy
        // overwrite only the spotlight region.
        p.setClipRect(f.intersected(target));
        p.fillRect(target, QBrush(lightChess_));
        p.drawImage(target, light_);
        p.restore();
        p.setPen(QPen(Qt::white, 0, Qt::DashLine));
        p.drawRect(f);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        for (const QPointF& c : {f.topLeft(), f.topRight(), f.bottomLeft(), f.bottomRight()})
            p.drawRect(QRectF(c.x() - 3, c.y() - 3, 6, 6));
    }
    void mousePressEvent(QMouseEvent* e) override {
        const QRectF f = toView(frame_);
        const QPointF pt = e->position();
        // A press within 6 view pixels of an edge grabs that edge, and near a corner it grabs both
        // edges. A press inside the frame near no edge moves the whole frame, and a press
        // elsewhere does nothing.
        auto near = [](double a, double b) { return std::abs(a - b) <= 6; };
        dragLeft_ = near(pt.x(), f.left());
        dragRight_ = near(pt.x(), f.right());
        dragTop_ = near(pt.y(), f.top());
        dragBottom_ = near(pt.y(), f.bottom());
        moving_ = !(dragLeft_ || dragRight_ || dragTop_ || dragBottom_) && f.contains(pt);
        start_ = pt;
        startFrame_ = frame_;
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton)) return;
        const double s = scale();
        // Offsets are divided by the view scale into bitmap pixels and always measured from the
        // press point against startFrame_, so small moves do not add up rounding errors.
        const float dx = static_cast<float>((e->position().x() - start_.x()) / s);
        const float dy = static_cast<float>((e->position().y() - start_.y()) / s);
        FloatRect f = startFrame_;
        if (moving_) f = FloatRect{f.left + dx, f.top + dy, f.right + dx, f.bottom + dy};
        // Each dragged edge stops one bitmap pixel short of the opposite edge, so the frame never
        // turns inside out.
        if (dragLeft_) f.left = std::min(f.left + dx, f.right - 1);
        if (dragRight_) f.right = std::max(f.right + dx, f.left + 1);
        if (dragTop_) f.top = std::min(f.top + dy, f.bottom - 1);
        if (dragBottom_) f.bottom = std::max(f.bottom + dy, f.top + 1);
        setFrame(f);
    }
    void mouseReleaseEvent(QMouseEvent*) override { moving_ = dragLeft_ = dragRight_ = dragTop_ = dragBottom_ = false; }

public:
    static QImage toImage(const Bitmap32& b, QImage::Format format = QImage::Format_ARGB32) {
        return ImageOf(b, format).copy();
    }

private:
    // Fitted as the dialog opens: the long side across the view, then divided by 1.1.
    double scale() const {
        // Before a picture is set, or after clear(), the scale is 1, so nothing divides by zero.
        if (w_ <= 0 || h_ <= 0) return 1;
        // The side that limits the fit decides the scale. A 2000 by 1000 picture in a 600 by 400
        // view compares ratio 2 with 1.5, so the width limits it: s = 0.3, then 0.3 / 1.1 ≈ 0.273
        // leaves a margin.
        const double s = (double(w_) / h_ >= double(width()) / height()) ? double(width()) / w_ : double(height()) / h_;
        return s / 1.1;
    }
    QRectF pictureRect() const {
        const double s = scale();
        const double pw = w_ * s, ph = h_ * s;
        return QRectF((width() - pw) / 2, (height() - ph) / 2, pw, ph);
    }
    QRectF toView(const FloatRect& f) const {
        const QRectF t = pictureRect();
        const double s = scale();
        return QRectF(t.left() + f.left * s, t.top() + f.top * s, (f.right - f.left) * s, (f.bottom - f.top) * s);
    }

    QImage dark_, light_, darkChess_, lightChess_;
    int w_ = 0, h_ = 0;
    FloatRect frame_;
    FloatRect startFrame_;
    QPointF start_;
    bool moving_ = false, dragLeft_ = false, dragRight_ = false, dragTop_ = false, dragBottom_ = false;
};

TCropLa::TCropLa(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Визуальная обрезка слоя"));
    auto* col = new QVBoxLayout(this);
    cropos_ = new CropView(this);
    col->addWidget(cropos_, 1);
    AddOkCancelButtons(this, col);
}

TCropLa::Shown TCropLa::Prepare(const Bitmap32& b) {
    // No screen shows more than this: a larger picture is reduced first, so
    // its copies are quick to make and to draw.
    constexpr int kLargest = 2048;
    Shown shown;
    shown.width = b.width();
    shown.height = b.height();
    Bitmap32 dark;
    const int longest = std::max(b.width(), b.height());
    // A 4096 by 1024 bitmap gives s = 0.5 and a 2048 by 512 copy, and max(1, …) keeps a very thin
    // side at one pixel at least. shown keeps the original size, so the frame stays in full-size
    // bitmap pixels and drawImage stretches the smaller images back.
    if (longest > kLargest) {
        const double s = double(kLargest) / longest;
        dark = viramo::Resampled(b, std::max(1, int(b.width() * s)), std::max(1, int(b.height() * s)),
                                 viramo::StretchFilter::Linear);
    } else {
        dark = b;
    }
    // Transparent parts show the editor's checkerboard, darkened with the
    // picture outside the frame; the alpha of the picture is kept for that.
    viramo::Brighten(dark, -130);
    Bitmap32 light = dark;
    // The lit copy is made from the darkened one, so relative to the original it has had -130 and
    // then +200.
    viramo::Brighten(light, 200);
    shown.dark = CropView::toImage(dark);
    shown.light = CropView::toImage(light);
    return shown;
}

void TCropLa::setPicture(Shown shown) { cropos_->setPicture(std::move(shown)); }
FloatRect TCropLa::region() const { return cropos_->frame(); }
void TCropLa::setRegion(const FloatRect& r) { cropos_->setFrame(r); }

void TCropLa::done(int result) {
    // The frame is saved before clear(), so params() still gives it after the dialog has closed;
    // clear() releases the four images between openings.
    chosen_ = cropos_->frame();
    cropos_->clear();
    QDialog::done(result);
}
