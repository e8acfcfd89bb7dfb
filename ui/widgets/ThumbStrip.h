#pragma once
// TThumbStrip: the pictures of a list of files as square thumbnails in rows
// that wrap, scrolled vertically, one of them selectable. Thumbnails are
// decoded and reduced off the window's thread and appear as each is ready;
// every item has its place from the start, so indices never move while the
// strip fills. Made thumbnails are kept in a cache shared by every strip, so a
// list shown again fills at once.
#include <QAbstractScrollArea>
#include <QImage>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <memory>

class TThumbStrip : public QAbstractScrollArea {
    Q_OBJECT
public:
    // thumbSize: the side of each square in logical pixels; gap: the room
    // between squares and around them (10 unless given).
    explicit TThumbStrip(int thumbSize, QWidget* parent = nullptr);
    TThumbStrip(int thumbSize, int gap, QWidget* parent);
    ~TThumbStrip() override;

    // Replaces the list: the selection becomes -1, captions are dropped, and a
    // filling of the previous list stops and never shows in this one.
    void setFiles(const QStringList& paths);
    QStringList files() const;
    int count() const { return static_cast<int>(items_.size()); }
    int thumbSize() const { return size_; }
    int gap() const { return gap_; }
    // The largest thumbnail made, in device pixels a side: on a dense screen
    // the picture is not made sharper than this.
    void setLargestSide(int devicePixels) { largestSide_ = std::max(1, devicePixels); }
    int largestSide() const { return largestSide_; }

    // -1 = none. setSelectedIndex clamps nothing: an index outside the list
    // clears the selection. selectionChanged is emitted on every change.
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);

    // Thumbnails of the current list still being made.
    bool filling() const { return pending_ > 0; }
    // The thumbnail shown for an item (device pixels, its device pixel ratio
    // set); null while it is being made or when its file could not be read.
    QImage thumbnail(int index) const;
    // Why an item's file could not be shown (empty when it could).
    QString failure(int index) const;
    // What the item's tooltip says: its caption or file name, and the failure.
    QString itemToolTip(int index) const;
    // Where an item's square lies in the viewport's coordinates (scrolled).
    QRect itemRect(int index) const;
    // The item under a point of the viewport; -1 for none.
    int indexAt(const QPoint& viewportPos) const;
    void scrollToIndex(int index);

    // Captions under the thumbnails, by index, for the current list; a
    // caption wraps onto a second line where its square is too narrow.
    void setTitles(const QStringList& titles);
    // From one row of titled squares to the next, in logical pixels.
    int titledRowStep() const { return size_ + titleHeight() + gap_; }

    QSize sizeHint() const override;

signals:
    void doubleClicked(int index);
    void selectionChanged(int index);
    void thumbnailReady(int index);  // an item's thumbnail (or its failure) arrived
    void filled();                   // every item of the current list is ready or failed

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Shared;
    struct Item {
        QString path;
        QString title;
        QImage image;
        QString failure;
        bool pending = false;
    };

    // Asks for every thumbnail of the list at the current device pixel ratio;
    // with keepShown, thumbnails already shown stay until their sharper copy
    // arrives (a move to a screen of another ratio).
    void startFilling(bool keepShown);
    void deliver(quint64 generation, int index, const QImage& image, const QString& failure);
    void finishOne(int index);
    void relayout();
    int columns() const;
    int cellHeight() const;
    int captionHeight() const;
    int titleHeight() const;
    QRect cellRect(int index) const;  // in content coordinates
    int contentHeight() const;
    void moveSelection(int index);

    const int size_;
    const int gap_;
    int largestSide_ = 1 << 14;
    std::shared_ptr<Shared> shared_;
    QVector<Item> items_;
    int selected_ = -1;
    int hovered_ = -1;
    int pending_ = 0;
    bool hasTitles_ = false;
    qreal filledRatio_ = 1;
};
