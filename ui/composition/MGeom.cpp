/*
 * Runs the perspective-correction dialog. FormActivate shrinks the target into an opaque preview
 * and resets the four corners to its corners. Presses and moves on the Dst widget reach
 * eventFilter and shift one corner or all four, and each paint warps the preview through the
 * corners onto a checkerboard, then draws a marching outline. The warped image is cached in
 * warped_ and rebuilt only after redraw clears it, so the timer-driven outline repaints cheaply.
 * The timer runs only while the dialog is shown, and params reports the corners in preview pixels
 * together with the preview width, filter and background.
 */
#include "ui/composition/MGeom.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "core/composition/PerspectiveCorrection.h"
#include "core/gfx/Resample.h"
#include "core/gfx/Transform.h"
#include "ui/common/PictureImage.h"

using namespace viramo;

TProGeomo::TProGeomo(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Геометрия - передвигайте углы слоя при нажатой кнопке мыши"));
    auto* row = new QHBoxLayout(this);
    Dst = new QWidget;
    Dst->setObjectName(QStringLiteral("Dst"));
    Dst->setFixedSize(kCorrectionControlWidth, kCorrectionControlHeight);
    // Dst is a plain widget. Its presses, moves and paints are handled in eventFilter, which
    // returns true so the widget does nothing else with them.
    Dst->installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, so a corner follows the mouse
    // only during a drag.
    Dst->setMouseTracking(false);
    row->addWidget(Dst);
    auto* side = new QVBoxLayout;
    auto* tabs = new QTabWidget;
    auto* note = new QLabel(QStringLiteral("Note:\nOnly convex polygons are transormed normally!"));
    note->setWordWrap(true);
    tabs->addTab(note, QStringLiteral("Projective"));
    side->addWidget(tabs);
    CheckBox1 = new QCheckBox(QStringLiteral("Билинейная интерполяция"));
    CheckBox1->setChecked(true);
    side->addWidget(CheckBox1);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(new QLabel(QStringLiteral("Цвет фона")));
    SpeedButton1 = new QPushButton(QStringLiteral("…"));
    colourRow->addWidget(SpeedButton1);
    side->addLayout(colourRow);
    side->addStretch(1);
    auto* reset = new QPushButton(QStringLiteral("Сброс"));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    ok->setDefault(true);
    side->addWidget(reset);
    side->addWidget(ok);
    side->addWidget(cancel);
    row->addLayout(side);
    connect(reset, &QPushButton::clicked, this, &TProGeomo::Button4Click);
    connect(ok, &QPushButton::clicked, this, &TProGeomo::Button2Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBox1, &QCheckBox::toggled, this, &TProGeomo::redraw);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(QColor::fromRgb(background_), this);
        // The colour is stored opaque. A cancelled colour dialog gives an invalid colour, which
        // leaves background_ unchanged.
        if (c.isValid()) background_ = c.rgb() | 0xFF000000u;
    });
    // The outline marches while the dialog is shown: each time the program
    // has nothing else to do, at most once a frame, the stipple moves on.
    marching_.setInterval(16);
    connect(&marching_, &QTimer::timeout, this, &TProGeomo::AppEventsIdle);
}

void TProGeomo::AppEventsIdle() {
    // phase_ only falls from 0, so the paint's -phase_ is never negative. Ten ticks of 0.05 make
    // 0.5, which is one stipple step of one pixel.
    phase_ -= kStipplePhaseStep;
    Dst->update();
}

void TProGeomo::Button2Click() {
    // A layer's result is transparent around the picture; the colour chosen
    // for the canvas is given up only once a layer is warped.
    if (layer_) background_ = 0xFFFFFFFF;
    accept();
}

void TProGeomo::FormActivate(const Bitmap32& target, bool layer) {
    layer_ = layer;
    SpeedButton1->setEnabled(!layer);
    const PreviewSize size = CorrectionPreviewSize(target.width(), target.height());
    // The preview size comes from the target's size, and each side is kept at least 1 so a
    // degenerate size still gives a bitmap. The target's own filter does the shrinking.
    Bitmap32 small = Resampled(target, std::max(1, size.width), std::max(1, size.height), target.filter);
    // Setting every alpha to 255 makes the preview opaque, so the checkerboard shows only outside
    // the warped quad.
    small.setAllAlpha(255);
    // copy() detaches the image from small, whose pixels are gone when this method returns.
    preview_ = ImageOf(small).copy();
    // Resetting the corners also clears the cached warp, so the next paint draws the new preview.
    Button4Click();
}

void TProGeomo::Button4Click() {
    const double w = preview_.width(), h = preview_.height();
    // The corners go top-left, top-right, bottom-right, bottom-left on the last pixel centres. A
    // 300 x 200 preview gives (0,0), (299,0), (299,199) and (0,199), matching the source rectangle
    // the paint uses.
    corners_ = {FloatPoint{0, 0}, FloatPoint{w - 1, 0}, FloatPoint{w - 1, h - 1}, FloatPoint{0, h - 1}};
    redraw();
}

// The corners stay in preview pixels, and previewWidth lets the caller scale them to the target.
// linear is read from the check box at the moment of the call.
TProGeomo::Params TProGeomo::params() const { return Params{corners_, preview_.width(), CheckBox1->isChecked(), background_}; }

void TProGeomo::redraw() {
    warped_ = QImage();  // the corners or the filter changed: warp the preview again
    Dst->update();
}

void TProGeomo::showEvent(QShowEvent* e) {
    // The timer runs only while the dialog is shown, so a hidden dialog triggers no repaints.
    marching_.start();
    QDialog::showEvent(e);
}

void TProGeomo::hideEvent(QHideEvent* e) {
    marching_.stop();
    QDialog::hideEvent(e);
}

// Replays the filter's press, move and release in one call: the corner under from is picked, moved
// by to - from, and the drag is ended. A from on no corner moves nothing, but the warp is still
// cleared.
void TProGeomo::Drag(QPointF from, QPointF to) {
    dragged_ = CornerAt(corners_, from.x(), from.y());
    last_ = from;
    const QPointF d = to - last_;
    for (int i = 0; i < 4; ++i)
        if (dragged_ == 4 || dragged_ == i) {
            corners_[static_cast<size_t>(i)].x += d.x();
            corners_[static_cast<size_t>(i)].y += d.y();
        }
    last_ = to;
    dragged_ = -1;
    redraw();
}

bool TProGeomo::eventFilter(QObject* watched, QEvent* event) {
    // Only Dst's events are handled here; events for other objects go to the base filter.
    if (watched != Dst) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const QPointF p = static_cast<QMouseEvent*>(event)->position();
            // When CornerAt gives a negative index, every move is ignored until the next press.
            dragged_ = CornerAt(corners_, p.x(), p.y());
            last_ = p;
            return true;
        }
        case QEvent::MouseMove: {
            if (dragged_ < 0) return true;
            const QPointF p = static_cast<QMouseEvent*>(event)->position();
            // Moves are applied as deltas from the last position, so the corner keeps its offset
            // from the cursor instead of jumping onto it. A press 2 px right of a corner followed
            // by a 10 px move shifts the corner 10 px.
            const QPointF d = p - last_;
            for (int i = 0; i < 4; ++i)
                if (dragged_ == 4 || dragged_ == i) {
                    corners_[static_cast<size_t>(i)].x += d.x();
                    corners_[static_cast<size_t>(i)].y += d.y();
                }
            last_ = p;
            redraw();
            return true;
        }
        // Releasing ends the drag, so moves are ignored until the next press.
        case QEvent::MouseButtonRelease: dragged_ = -1; return true;
        case QEvent::Paint: {
            QPainter p(Dst);
            // A checkerboard of 16 x 16 squares shows where the picture no longer reaches.
            for (int y = 0; y < Dst->height(); y += 16)
                for (int x = 0; x < Dst->width(); x += 16)
                    p.fillRect(x, y, 16, 16, ((x / 16) % 2 != (y / 16) % 2) ? QColor(255, 255, 255) : QColor(127, 127, 127));
            // The marching outline repaints often; the warped preview is kept until the corners move.
            if (!warped_.isNull()) p.drawImage(0, 0, warped_);
            else if (!preview_.isNull()) {
                // The preview is copied into a Bitmap32 for the core transform. The memcpy relies
                // on preview_ being ARGB32 with rows of exactly width * 4 bytes, as ImageOf made
                // it.
                Bitmap32 src(preview_.width(), preview_.height());
                std::memcpy(src.bits(), preview_.constBits(), src.pixelCount() * 4);
                // The check box chooses the sampling filter for each warp. Toggling it clears the
                // cache through redraw.
                src.filter = CheckBox1->isChecked() ? StretchFilter::Linear : StretchFilter::Nearest;
                ProjectiveTransformation t;
                // The source rectangle ends on the last pixel centres, where Button4Click puts the
                // corners, so reset corners reproduce the preview unwarped.
                t.srcRect = FloatRect{0, 0, static_cast<float>(src.width() - 1), static_cast<float>(src.height() - 1)};
                for (size_t i = 0; i < 4; ++i) t.corners[i] = corners_[i];
                // The canvas has Dst's size, so a corner dragged past the preview's edge still
                // shows while it is inside the widget.
                Bitmap32 canvas(Dst->width(), Dst->height());
                Transform(canvas, src, t);
                warped_ = ImageOf(canvas).copy();
                p.drawImage(0, 0, warped_);
            }
            // The outline V3 -> V0 -> V1 -> V2 -> V3, marching black and white, and the corner squares.
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath outline;
            outline.moveTo(corners_[3].x, corners_[3].y);
            // Starting at corner 3 and then visiting 0 to 3 closes the quad without a separate
            // close call.
            for (size_t i : {0u, 1u, 2u, 3u}) outline.lineTo(corners_[i].x, corners_[i].y);
            // The stipple black, black, white, white, one entry every two pixels.
            const double period = kStipple.size() / kStippleStep;
            QPen white(Qt::white, 1);
            p.setPen(white);
            // A solid white line underneath fills the gaps of the dashed black one, which gives
            // the two alternating colours.
            p.drawPath(outline);
            QPen black(Qt::black, 1);
            // Dashes of 2 / 0.5 = 4 on and 4 off, in pen widths of 1 px, give four black pixels
            // and then four white.
            black.setDashPattern({2 / kStippleStep, 2 / kStippleStep});
            // The offset stays in (0, 8]. At phase_ = -0.5 the fmod is 1 and the offset is 7, so
            // the dashes shift one pixel every ten ticks.
            black.setDashOffset(period - std::fmod(-phase_ / kStippleStep, period));
            p.setPen(black);
            p.drawPath(outline);
            // Antialiasing is switched off so the corner squares keep sharp pixel edges.
            p.setRenderHint(QPainter::Antialiasing, false);
            for (const FloatPoint& c : corners_) {
                // Each corner is rounded to the nearest pixel and marked by a 6 x 6 black square
                // with a 4 x 4 white one inside, both placed around that pixel.
                const int x = static_cast<int>(std::lround(c.x)), y = static_cast<int>(std::lround(c.y));
                p.fillRect(x - 3, y - 3, 6, 6, Qt::black);
                p.fillRect(x - 2, y - 2, 4, 4, Qt::white);
            }
            // Returning true keeps Dst from painting over what was drawn here.
            return true;
        }
        default: return QDialog::eventFilter(watched, event);
    }
}
