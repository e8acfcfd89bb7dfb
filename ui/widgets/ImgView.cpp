/*
 * Shows the document's canvas in a scroll area at a zoom scale and maps points between control and
 * canvas coordinates. It also lets the user drag and resize the selected layer by its rubber band
 * and handles. Painting goes through RenderView and a view cache. The cache reports pictures still
 * lacking reduced levels, and pumpPyramids builds these one at a time: the first halving in bands
 * on the window's thread, the smaller levels on a low-priority pool thread, with the result
 * returned by a queued call. A drag opens a DocumentEdit that the release commits if anything
 * changed.
 */
#include "ui/widgets/ImgView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "core/document/Pyramid.h"
#include "core/document/Zoom.h"
#include "ui/common/PictureImage.h"

using namespace viramo;

namespace {
constexpr double kHandle = 4;  // half the side of a handle square, control pixels
}

ImgView::ImgView(Document& doc, QWidget* parent) : QAbstractScrollArea(parent), doc_(doc) {
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Each paint covers the whole viewport, either with the first frame on its background or with
    // the rendered buffer, so Qt need not erase it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events arrive with no button held, so the cursor shape and pointerMoved keep up with
    // the pointer.
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    // With this off, the cache only hands out requests through takePyramidRequests, which
    // paintEvent passes to pumpPyramids.
    cache_.buildPyramidsHere = false;
    // One pyramid at a time, below the window's priority: each takes both
    // cores for a few tens of milliseconds on a large photograph.
    pyramidPool_.setMaxThreadCount(1);
    pyramidPool_.setThreadPriority(QThread::LowPriority);
}

// The shared stop flag lets a pool task that is still running abandon BuildPyramid and skip its
// callback into this destroyed view.
ImgView::~ImgView() { *stopPyramids_ = true; }

// Matches a request by identity: the canvas, or a bitmap layer whose address is the key. The
// picture is returned only while its version still equals the one requested; nullptr means it has
// changed or gone.
const Bitmap32* ImgView::pictureOf(const ViewCache::PyramidRequest& r) const {
    // The picture as it is now, if it is still the version asked for.
    if (r.key == &doc_.canvas() && r.version == doc_.canvasVersion()) return &doc_.canvas();
    for (int i = 0; i < doc_.layerCount(); ++i) {
        const Layer& l = doc_.layer(i);
        if (r.key == &l && l.isBitmap() && l.pixelVersion == r.version) return &l.bitmap;
    }
    return nullptr;
}

void ImgView::pumpPyramids() {
    // Runs until a pool task is busy or nothing is pending; a request whose picture is gone, or
    // whose pyramid is already cached, is dropped and the next one is taken.
    while (!pyramidBusy_ && (halving_ || !pyramidQueue_.empty())) {
        if (!halving_) {
            const ViewCache::PyramidRequest r = pyramidQueue_.front();
            pyramidQueue_.pop_front();
            const Bitmap32* picture = pictureOf(r);
            if (!picture || cache_.hasPyramid(r.key, r.version)) continue;
            try {
                halving_ = std::make_unique<Halving>(Halving{r, BandedHalving(*picture)});
            } catch (...) {  // out of memory: the view keeps sampling the picture itself
                continue;
            }
        }
        // The first halving reads the document's picture, so it is made here,
        // a band at a time between the window's other events (a copy of the
        // picture for the worker would cost more than this halving); it is a
        // quarter of the picture and all the worker needs for the smaller levels.
        const ViewCache::PyramidRequest r = halving_->request;
        const Bitmap32* picture = pictureOf(r);
        if (!picture) {  // changed or gone meanwhile: asked for again when it is drawn
            halving_.reset();
            continue;
        }
        // Step gets a budget of 4'000'000 and returns false while rows remain; the rest is
        // rescheduled as a queued call so the window's other events run in between.
        if (!halving_->rows.Step(*picture, 4'000'000)) {
            QMetaObject::invokeMethod(this, &ImgView::pumpPyramids, Qt::QueuedConnection);
            return;
        }
        auto first = std::make_shared<Bitmap32>(halving_->rows.Take());
        halving_.reset();
        // The flag stays set until the worker's result is delivered, so only one pyramid is in
        // progress, matching the pool's single thread.
        pyramidBusy_ = true;
        // stop is held by its shared pointer, so the worker can still read the flag after the view
        // has been destroyed.
        pyramidPool_.start([this, first, r, stop = stopPyramids_] {
            auto levels = std::make_shared<std::vector<Bitmap32>>();
            try {
                std::vector<Bitmap32> rest = BuildPyramid(*first, stop.get());
                levels->reserve(rest.size() + 1);
                // The levels run from largest to smallest: the first halving, then BuildPyramid's
                // smaller ones.
                levels->push_back(std::move(*first));
                for (Bitmap32& l : rest) levels->push_back(std::move(l));
            } catch (...) {  // out of memory: the view keeps sampling the picture itself
                // A null result still clears pyramidBusy_ in the callback, so the queue moves on
                // without a pyramid for this picture.
                levels.reset();
            }
            // Once the view is being destroyed nothing is posted back, since the callback uses
            // this.
            if (*stop) return;
            QMetaObject::invokeMethod(
                this,
                [this, r, levels] {
                    pyramidBusy_ = false;
                    if (levels) cache_.addPyramid(r.key, r.version, std::move(*levels));
                    // The repaint makes use of the new levels, and the pump continues with the
                    // next queued request.
                    viewport()->update();
                    pumpPyramids();
                },
                Qt::QueuedConnection);
        });
    }
}

void ImgView::setPickMode(bool on) {
    pick_ = on;
    viewport()->setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
}

void ImgView::setBackground(const ViewBackground& bg) {
    background_ = bg;
    viewport()->update();
}

// Top-left of the canvas in control pixels. On an axis where the scaled canvas is smaller than the
// viewport it is centred and floored; otherwise it follows the scroll bar. Example: a
// 400-pixel-wide canvas at scale 0.5 is 200 wide, so in a 500-wide viewport x = floor(300 / 2) =
// 150.
QPointF ImgView::origin() const {
    const QSize v = viewport()->size();
    const double cw = doc_.canvas().width() * double(scale_), ch = doc_.canvas().height() * double(scale_);
    const double x = cw < v.width() ? std::floor((v.width() - cw) / 2) : -horizontalScrollBar()->value();
    const double y = ch < v.height() ? std::floor((v.height() - ch) / 2) : -verticalScrollBar()->value();
    return {x, y};
}

// canvas = (control - origin) / scale, and canvasToControl is its exact inverse.
QPointF ImgView::controlToCanvas(const QPointF& p) const { return (p - origin()) / double(scale_); }
QPointF ImgView::canvasToControl(const QPointF& p) const { return p * double(scale_) + origin(); }

QPointF ImgView::visibleCentre() const {
    const QSize v = viewport()->size();
    return controlToCanvas(QPointF(v.width() / 2.0, v.height() / 2.0));
}

QPoint ImgView::visibleCentrePixel() const {
    const QSize v = viewport()->size();
    // Integer halves of the viewport size, floored to the canvas pixel that contains the point.
    const QPointF c = controlToCanvas(QPointF(v.width() / 2, v.height() / 2));
    return QPoint(static_cast<int>(std::floor(c.x())), static_cast<int>(std::floor(c.y())));
}

void ImgView::updateScrollBars() {
    // setRange may clamp a scroll bar's value and so call scrollContentsBy; the flag keeps that
    // from emitting scrolled.
    settingScroll_ = true;
    const QSize v = viewport()->size();
    const int cw = static_cast<int>(std::ceil(doc_.canvas().width() * double(scale_)));
    const int ch = static_cast<int>(std::ceil(doc_.canvas().height() * double(scale_)));
    // The range is how far the scaled canvas, rounded up, extends past the viewport; for example a
    // 1000-pixel canvas at scale 1.5 in an 800-wide view gives 0 to 700.
    horizontalScrollBar()->setRange(0, std::max(0, cw - v.width()));
    horizontalScrollBar()->setPageStep(std::max(1, v.width()));
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, ch - v.height()));
    verticalScrollBar()->setPageStep(std::max(1, v.height()));
    verticalScrollBar()->setSingleStep(20);
    settingScroll_ = false;
}

void ImgView::setScale(float scale) {
    // The canvas point at the viewport's centre is read at the old scale, then the scroll values
    // are set so that point is centred at the new one. E.g. centre x 300 at scale 2 in a 600-wide
    // view gives 300 × 2 - 300 = 300.
    const QPointF centre = visibleCentre();
    scale_ = scale;
    updateScrollBars();
    settingScroll_ = true;
    const QSize v = viewport()->size();
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(centre.x() * scale - v.width() / 2.0)));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(centre.y() * scale - v.height() / 2.0)));
    settingScroll_ = false;
    viewport()->update();
}

void ImgView::documentResized() {
    updateScrollBars();
    viewport()->update();
}

void ImgView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

// The offsets are ignored because origin reads the scroll bars directly; the whole viewport is
// repainted.
void ImgView::scrollContentsBy(int, int) {
    viewport()->update();
    if (!settingScroll_) emit scrolled();
}

QRectF ImgView::bandRect() const {
    const Layer* band = doc_.rubberBand();
    // A hidden band counts as no band: bandRect is empty, and neither handles nor drags act on it.
    if (!band || !band->visible) return {};
    const QPointF a = canvasToControl(QPointF(band->location.left, band->location.top));
    const QPointF b = canvasToControl(QPointF(band->location.right, band->location.bottom));
    return QRectF(a, b).normalized();
}

QRect ImgView::bandArea() const {
    const QRectF band = bandRect();
    if (band.isNull()) return {};
    // The margin is the handle half-side rounded up plus two, 6 with kHandle 4, so handle squares
    // drawn on the band's edges fall inside the repainted area.
    const int m = static_cast<int>(std::ceil(kHandle)) + 2;
    return band.toAlignedRect().adjusted(-m, -m, m, m);
}

void ImgView::showFirstFrame(const QImage& frame, int width, int height) {
    firstFrame_ = frame;
    firstFrameWhole_ = QSize(width, height);
    viewport()->update();
}

void ImgView::clearFirstFrame() {
    if (firstFrame_.isNull()) return;
    firstFrame_ = QImage();
    viewport()->update();
}

// As the opened picture is shown: fitted when it needs it, centred while it
// is smaller than the view.
QRectF ImgView::firstFrameRect() const {
    // Uses the whole picture's size, not the frame image's; the frame is stretched into this
    // rectangle. The scale stays 1 unless NeedsAutoFit holds and FitScale gives a value.
    const QSize v = viewport()->size();
    const int w = firstFrameWhole_.width(), h = firstFrameWhole_.height();
    float s = 1;
    if (NeedsAutoFit(w, h, v.width(), v.height()))
        if (auto fit = FitScale(w, h, v.width(), v.height())) s = *fit;
    const double cw = w * double(s), ch = h * double(s);
    const double x = cw < v.width() ? std::floor((v.width() - cw) / 2) : 0;
    const double y = ch < v.height() ? std::floor((v.height() - ch) / 2) : 0;
    return {x, y, cw, ch};
}

void ImgView::paintEvent(QPaintEvent* e) {
    const qreal dpr = viewport()->devicePixelRatioF();
    const QSize v = viewport()->size();
    // While a first frame is set, the document is not rendered; the frame is drawn on the
    // background colour, or on white when the background is a chessboard.
    if (!firstFrame_.isNull()) {
        QPainter p(viewport());
        p.fillRect(rect(), QColor::fromRgb(background_.chess ? 0xFFFFFFFFu : background_.color));
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(firstFrameRect(), firstFrame_);
        return;
    }
    const QPointF o = origin();
    // Geometry is in device pixels: scale and origin are multiplied by the ratio and the size is
    // rounded up. E.g. ratio 1.5 on a 101-pixel-wide view gives 152.
    ViewGeometry g{scale_ * dpr, o.x() * dpr, o.y() * dpr, static_cast<int>(std::ceil(v.width() * dpr)),
                   static_cast<int>(std::ceil(v.height() * dpr))};
    if (g.width <= 0 || g.height <= 0) return;
    const Rect painted = RenderView(doc_, g, background_, buffer_, cache_);
    // Pictures drawn without levels are queued here; the pump starts through a queued call, after
    // this paint.
    for (const ViewCache::PyramidRequest& r : cache_.takePyramidRequests()) pyramidQueue_.push_back(r);
    if (!pyramidQueue_.empty() && !pyramidBusy_)  // once this frame is on the screen
        QMetaObject::invokeMethod(this, &ImgView::pumpPyramids, Qt::QueuedConnection);
    // Something changed beyond what was asked to be repainted: show it too.
    if (!painted.empty()) {
        // painted is in device pixels; it is turned back into control pixels and widened to whole
        // pixels before it is compared with the region asked for.
        const QRect changed = QRectF(painted.left / dpr, painted.top / dpr, painted.width() / dpr,
                                     painted.height() / dpr).toAlignedRect();
        if (!e->region().contains(changed)) viewport()->update(changed);
    }
    QImage image = ImageOf(buffer_, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    QPainter p(viewport());
    p.drawImage(QPointF(0, 0), image);  // clipped to the region asked for
    const QRectF band = bandRect();
    if (band.isNull()) return;
    p.setRenderHint(QPainter::Antialiasing, false);
    // The outline is drawn solid white and then dashed black over it, so it shows on light and
    // dark pictures. A pen of width 0 draws one pixel wide at any scale.
    QPen dash(Qt::black, 0, Qt::DashLine);
    p.setPen(QPen(Qt::white, 0));
    p.drawRect(band);
    p.setPen(dash);
    p.drawRect(band);
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::white);
    // Handles sit at the corners and edge midpoints, eight in all; the centre pair is skipped.
    const double xs[3] = {band.left(), band.center().x(), band.right()};
    const double ys[3] = {band.top(), band.center().y(), band.bottom()};
    for (double y : ys)
        for (double x : xs)
            if (!(x == xs[1] && y == ys[1])) p.drawRect(QRectF(x - kHandle, y - kHandle, 2 * kHandle, 2 * kHandle));
}

// Hit-tests a control point against the band with a tolerance of kHandle + 2 pixels. Corners are
// tested before edge midpoints. A point inside the widened box but on no handle sets onBand only
// if the band itself contains it, and gives Move. With no band, or a point outside the box, onBand
// is false.
DragState ImgView::handleAt(const QPointF& pt, bool* onBand) const {
    *onBand = false;
    const QRectF band = bandRect();
    if (band.isNull()) return DragState::Move;
    const double slop = kHandle + 2;
    auto near = [&](double a, double b) { return std::abs(a - b) <= slop; };
    const bool l = near(pt.x(), band.left()), r = near(pt.x(), band.right());
    const bool t = near(pt.y(), band.top()), b = near(pt.y(), band.bottom());
    const bool cx = near(pt.x(), band.center().x()), cy = near(pt.y(), band.center().y());
    const bool insideX = pt.x() >= band.left() - slop && pt.x() <= band.right() + slop;
    const bool insideY = pt.y() >= band.top() - slop && pt.y() <= band.bottom() + slop;
    if (!insideX || !insideY) return DragState::Move;
    *onBand = true;
    if (t && l) return DragState::TopLeft;
    if (t && r) return DragState::TopRight;
    if (b && l) return DragState::BottomLeft;
    if (b && r) return DragState::BottomRight;
    if (l && cy) return DragState::Left;
    if (r && cy) return DragState::Right;
    if (t && cx) return DragState::Top;
    if (b && cx) return DragState::Bottom;
    *onBand = band.contains(pt);
    return DragState::Move;
}

void ImgView::mousePressEvent(QMouseEvent* e) {
    setFocus();
    if (!editing_) return;
    const QPointF c = controlToCanvas(e->position());
    // In pick mode the press only reports the canvas point, after any selection, and no drag
    // starts.
    if (pickMode()) {
        // A layer's own click still selects it first.
        if (const Layer* hit = doc_.LayerAt(c.x(), c.y())) doc_.SetSelection(hit);
        emit picked(c);
        return;
    }
    if (e->button() != Qt::LeftButton) {
        // Any button selects the layer under it, so the layer pop-up acts on
        // the layer the user clicked.
        if (const Layer* hit = doc_.LayerAt(c.x(), c.y()); hit && !dragging_ && hit != doc_.selection()) {
            doc_.SetSelection(hit);
            viewport()->update();
        }
        return;
    }
    bool onBand = false;
    DragState state = handleAt(e->position(), &onBand);
    // With a mouse handler set, the document handles the click; without one, a press off the band
    // either selects a layer or is kept as an empty press for cardClicked on release.
    if (mouseHandler_) {
        doc_.ClickAt(c.x(), c.y(), onBand);
    } else if (!onBand) {
        // While a card is placed only the layers' own clicks work: the
        // photograph can be picked and dragged, an empty click keeps it selected.
        if (const Layer* hit = doc_.LayerAt(c.x(), c.y())) doc_.SetSelection(hit);
        else emptyPress_ = c, emptyPressAt_ = e->position();
    }
    // Tested again because the press may have just selected another layer, whose band now decides
    // the handle.
    if (!onBand) state = handleAt(e->position(), &onBand);  // a newly selected layer can be dragged at once
    if (onBand && doc_.selection()) {
        // Any edit still open from an earlier drag is committed or dropped before the new one
        // starts.
        endDrag();
        // An edit is opened only if the document is not already editing; bitmap layers get a
        // Layers undo step, others none.
        if (!doc_.editing())
            dragEdit_ = std::make_unique<DocumentEdit>(
                doc_, doc_.selection()->isBitmap() ? UndoKind::Layers : UndoKind::None, "Перемещение слоя");
        dragging_ = true;
        drag_ = state;
        dragStart_ = e->position();
        // Each move works from the press position and this starting location, so deltas are never
        // added up step by step.
        startLocation_ = doc_.selection()->location;
    }
    viewport()->update();
}

void ImgView::mouseMoveEvent(QMouseEvent* e) {
    if (!editing_) return;
    const QPointF c = controlToCanvas(e->position());
    emit pointerMoved(c);
    if (!dragging_ || !doc_.selection()) {
        bool onBand = false;
        const DragState s = handleAt(e->position(), &onBand);
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (pickMode()) shape = Qt::CrossCursor;
        else if (onBand) {
            switch (s) {
                case DragState::Left: case DragState::Right: shape = Qt::SizeHorCursor; break;
                case DragState::Top: case DragState::Bottom: shape = Qt::SizeVerCursor; break;
                case DragState::TopLeft: case DragState::BottomRight: shape = Qt::SizeFDiagCursor; break;
                case DragState::TopRight: case DragState::BottomLeft: shape = Qt::SizeBDiagCursor; break;
                default: shape = Qt::SizeAllCursor; break;
            }
        }
        if (!pickMode()) viewport()->setCursor(shape);
        return;
    }
    // Pointer movement since the press, in canvas units: 30 control pixels at scale 2 is 15.
    const QPointF d = (e->position() - dragStart_) / double(scale_);
    const float dx = static_cast<float>(d.x()), dy = static_cast<float>(d.y());
    FloatRect p = startLocation_;
    switch (drag_) {
        case DragState::Move: p = {p.left + dx, p.top + dy, p.right + dx, p.bottom + dy}; break;
        case DragState::Left: p.left += dx; break;
        case DragState::Right: p.right += dx; break;
        case DragState::Top: p.top += dy; break;
        case DragState::Bottom: p.bottom += dy; break;
        case DragState::TopLeft: p.left += dx; p.top += dy; break;
        case DragState::TopRight: p.right += dx; p.top += dy; break;
        case DragState::BottomLeft: p.left += dx; p.bottom += dy; break;
        case DragState::BottomRight: p.right += dx; p.bottom += dy; break;
    }
    // The band keeps a least size of one canvas pixel.
    if (drag_ != DragState::Move) {
        // A resize that collapses or inverts the band holds the dragged edge one pixel from the
        // opposite one; dragging Left past a right edge at 50 sets left to 49.
        if (p.right - p.left < 1) (drag_ == DragState::Left || drag_ == DragState::TopLeft || drag_ == DragState::BottomLeft) ? p.left = p.right - 1 : p.right = p.left + 1;
        if (p.bottom - p.top < 1) (drag_ == DragState::Top || drag_ == DragState::TopLeft || drag_ == DragState::TopRight) ? p.top = p.bottom - 1 : p.bottom = p.top + 1;
    }
    // The context comes from the owner's callback when one is set, with Ctrl read from this event.
    ResizeContext ctx = resizeContext ? resizeContext() : ResizeContext{};
    ctx.ctrl = e->modifiers() & Qt::ControlModifier;
    ctx.anyShiftState = true;
    // Only where the layer and its band were and are now is repainted.
    const QRect before = bandArea();
    const ResizeResult r = doc_.DragRubberBand(p, drag_, ctx);
    if (dragEdit_) dragEdit_->Show();
    if (!r.statusText.empty()) emit resizeStatus(QString::fromStdString(r.statusText));
    // The union of the old and new band areas is repainted, so the handles left behind are
    // cleared.
    viewport()->update(before.united(bandArea()));
}

void ImgView::mouseReleaseEvent(QMouseEvent* e) {
    // A release of any button ends a drag.
    endDrag();
    // Told on the release, so that whatever the click opens finds the mouse let go.
    const std::optional<QPointF> press = std::exchange(emptyPress_, std::nullopt);
    // An empty press becomes cardClicked only for the left button and a move shorter than the
    // system drag distance; exchange clears the press in either case.
    if (press && e->button() == Qt::LeftButton &&
        (e->position() - emptyPressAt_).manhattanLength() < QApplication::startDragDistance())
        emit cardClicked(*press);
}

void ImgView::endDrag() {
    dragging_ = false;
    if (!dragEdit_) return;
    // A press without a move changes nothing and leaves no step.
    if (dragEdit_->changedAnything()) dragEdit_->Commit();
    dragEdit_.reset();
}

void ImgView::wheelEvent(QWheelEvent* e) {
    const int dy = e->angleDelta().y();
    // Only the direction is passed on, and the event is accepted, so the scroll area does not
    // scroll by itself.
    if (dy != 0) emit wheelTurned(dy > 0);
    e->accept();
}

void ImgView::keyPressEvent(QKeyEvent* e) {
    // Delete is taken only while editing; otherwise the scroll area handles the key.
    if (e->key() == Qt::Key_Delete && editing_) {
        emit deletePressed();
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void ImgView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!editing_ || pickMode() || e->button() != Qt::LeftButton) return;
    const QPointF c = controlToCanvas(e->position());
    const Layer* hit = doc_.LayerAt(c.x(), c.y());
    // A double click opens only bitmap layers that carry a caption, after ending any drag and
    // selecting the layer.
    if (!hit || !hit->isBitmap() || !hit->caption) return;
    endDrag();
    if (doc_.selection() != hit) doc_.SetSelection(hit);
    emit captionDoubleClicked();
}

void ImgView::contextMenuEvent(QContextMenuEvent* e) {
    if (doc_.selection() && editing_) emit contextMenuWanted(e->globalPos());
}

void ImgView::dragEnterEvent(QDragEnterEvent* e) {
    // Drags are accepted only when they carry URLs and the view is editing.
    if (e->mimeData()->hasUrls() && editing_) e->acceptProposedAction();
}

void ImgView::dropEvent(QDropEvent* e) {
    QStringList paths;
    for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile()) paths << u.toLocalFile();
    if (!paths.isEmpty()) {
        e->acceptProposedAction();
        emit filesDropped(paths, controlToCanvas(e->position()));
    }
}
