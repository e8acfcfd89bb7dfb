#pragma once
#include <optional>
// ImgView: the zoomable, scrollable view of the document. It paints the
// background, the canvas image and the layers (only what is visible, at the
// zoom shown, and only what changed), draws the rubber band with its handles,
// and turns mouse input into document operations. The halved copies that
// reduced pictures are drawn from are made mostly off the window's thread.
#include <QAbstractScrollArea>
#include <QImage>
#include <QThreadPool>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>

#include "core/document/Document.h"
#include "core/document/DocumentEdit.h"
#include "core/document/Pyramid.h"
#include "core/document/ViewRender.h"

class ImgView : public QAbstractScrollArea {
    Q_OBJECT
public:
    ImgView(viramo::Document& doc, QWidget* parent = nullptr);
    ~ImgView() override;

    void setBackground(const viramo::ViewBackground& bg);
    const viramo::ViewBackground& background() const { return background_; }

    // Changes the zoom keeping the canvas point at the centre of the view where it is.
    void setScale(float scale);
    // The zoom: 1 shows one screen pixel per canvas pixel.
    float scale() const { return scale_; }
    // Sets the zoom and nothing else (no scrolling): 100% for a document just
    // emptied for a new picture, or a zoom kept across such a reset.
    void keepScale(float scale) { scale_ = scale; }
    // The canvas point under the centre of the visible area.
    QPointF visibleCentre() const;
    // The canvas pixel under the view's middle pixel (half its size, rounded
    // down): where new frames and pasted pictures are centred, so a picture
    // of whole pixels lands on whole pixels.
    QPoint visibleCentrePixel() const;
    QPointF controlToCanvas(const QPointF& p) const;
    QPointF canvasToControl(const QPointF& p) const;
    // Call after the canvas size changed: scroll range and repaint.
    void documentResized();

    // Off while a template is being placed.
    void setMouseHandlerEnabled(bool on) { mouseHandler_ = on; }
    bool mouseHandlerEnabled() const { return mouseHandler_; }
    // While the window's work runs, the view scrolls and zooms but edits nothing.
    void setEditing(bool on) {
        editing_ = on;
        if (!on) endDrag();
    }
    // The cross-hair of the transparent-colour pick.
    bool pickMode() const { return pick_; }
    void setPickMode(bool on);

    // A first look at a picture being opened, whole width x height: drawn
    // where the picture will be once opened and fitted, in place of the
    // document, until clearFirstFrame. Only shown; nothing acts on it.
    void showFirstFrame(const QImage& frame, int width, int height);
    void clearFirstFrame();
    bool showingFirstFrame() const { return !firstFrame_.isNull(); }
    // Where it is drawn, in control coordinates.
    QRectF firstFrameRect() const;

    // Pictures whose halved copies are still being made (tests wait for none).
    int pyramidsPending() const { return static_cast<int>(pyramidQueue_.size()) + (pyramidBusy_ || halving_ ? 1 : 0); }

    // Supplies the settings the resizing rule reads (Ctrl is added here).
    std::function<viramo::ResizeContext()> resizeContext;

signals:
    void scrolled();                    // the user scrolled: a change of the view
    void wheelTurned(bool awayFromUser);
    void deletePressed();
    void contextMenuWanted(const QPoint& globalPos);
    void captionDoubleClicked();                  // a double click on a caption layer, which is then selected
    void picked(const QPointF& canvasPoint);      // a press in pick mode
    void pointerMoved(const QPointF& canvasPoint);
    void resizeStatus(const QString& text);       // the crop frame's size while dragging
    // Files dropped on the view; canvasPoint is where they were let go.
    void filesDropped(const QStringList& paths, const QPointF& canvasPoint = QPointF(-1, -1));
    // A left click on no layer while a card is placed (a collage's empty window asks for its photograph).
    void cardClicked(const QPointF& canvasPoint);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    QImage firstFrame_;
    QSize firstFrameWhole_;
    QPointF origin() const;  // control position of canvas point (0, 0)
    QRectF bandRect() const; // the rubber band in control coordinates
    viramo::DragState handleAt(const QPointF& p, bool* onBand) const;
    void updateScrollBars();
    // Starts making the next asked-for pyramid, one at a time: its first
    // level here, the rest from that on a worker, so the document may change
    // meanwhile.
    void pumpPyramids();
    // The band with its handles, in control coordinates, for partial repaints.
    QRect bandArea() const;

    viramo::Document& doc_;
    float scale_ = 1.f;
    viramo::ViewBackground background_;
    viramo::ViewCache cache_;
    viramo::Bitmap32 buffer_;
    bool mouseHandler_ = true;
    bool editing_ = true;
    bool dragging_ = false;
    std::optional<QPointF> emptyPress_;  // a press on no layer while a card is placed, until its release
    QPointF emptyPressAt_;               // where on the view it was
    // A drag is one change of the document, however many steps it takes.
    std::unique_ptr<viramo::DocumentEdit> dragEdit_;
    void endDrag();
    viramo::DragState drag_ = viramo::DragState::Move;
    QPointF dragStart_;
    viramo::FloatRect startLocation_;
    bool settingScroll_ = false;
    bool pick_ = false;
    std::deque<viramo::ViewCache::PyramidRequest> pyramidQueue_;
    bool pyramidBusy_ = false;
    // The first halving under way, a band of rows at a time.
    struct Halving {
        viramo::ViewCache::PyramidRequest request;
        viramo::BandedHalving rows;
    };
    std::unique_ptr<Halving> halving_;
    const viramo::Bitmap32* pictureOf(const viramo::ViewCache::PyramidRequest& r) const;
    std::shared_ptr<std::atomic<bool>> stopPyramids_ = std::make_shared<std::atomic<bool>>(false);
    QThreadPool pyramidPool_;  // last, so it is finished with first
};
