#include "ui/widgets/ThumbStrip.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutex>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QSaveFile>
#include <QScrollBar>
#include <QStyle>
#include <QThreadPool>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "core/codecs/Picture.h"
#include "core/document/Locations.h"
#include "core/gfx/Resample.h"
#include "core/util/Errors.h"
#include "core/util/Progress.h"
#include "ui/widgets/PlainText.h"

namespace {

constexpr int kDefaultGap = 10;  // between squares and around them
constexpr int kFrame = 3;   // the selection frame, drawn in the gap around the square
constexpr int kCacheEntries = 200;

const QColor kSelection(0xE0, 0x1B, 0x24);
const QColor kPlaceholder(0xEE, 0xF0, 0xF3);
const QColor kHover(0xF2, 0xF5, 0xF9);
const QColor kEmptyFrame(0xC8, 0xCC, 0xD2);
const QColor kCaption(0x40, 0x44, 0x4A);

// Thumbnails by file, its state on disk and the thumbnail's side in device
// pixels; shared by every strip, the least recently used dropped first.
class ThumbCache {
public:
    bool find(const QString& key, QImage* image, QString* failure) {
        QMutexLocker lock(&mutex_);
        auto it = entries_.find(key);
        if (it == entries_.end()) return false;
        it->lastUse = ++clock_;
        *image = it->image;
        *failure = it->failure;
        return true;
    }
    void put(const QString& key, const QImage& image, const QString& failure) {
        QMutexLocker lock(&mutex_);
        entries_.insert(key, Entry{image, failure, ++clock_});
        while (entries_.size() > kCacheEntries) {
            auto oldest = entries_.begin();
            for (auto it = entries_.begin(); it != entries_.end(); ++it)
                if (it->lastUse < oldest->lastUse) oldest = it;
            entries_.erase(oldest);
        }
    }

private:
    struct Entry {
        QImage image;
        QString failure;
        quint64 lastUse = 0;
    };
    QMutex mutex_;
    QHash<QString, Entry> entries_;
    quint64 clock_ = 0;
};

// The cache and the threads that make thumbnails, one for the program. The
// pool is declared last so it is destroyed first: its tasks use the cache.
struct ThumbService {
    ThumbCache cache;
    QThreadPool pool;
    ThumbService() {
        // Decoding a large photograph takes a whole core and tens of megabytes:
        // a few at a time, below the window's priority.
        pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 3));
        pool.setThreadPriority(QThread::LowPriority);
    }
};

ThumbService& Service() {
    static ThumbService service;
    return service;
}

// Thumbnails also last between runs, as small PNG files in a folder the
// program may write: the catalogue's print-size cards then show at once on
// every start after the first. The file's name is a digest of the cache key,
// so a changed or replaced picture gets a thumbnail of its own.
QString DiskCacheFolder() {
    static const QString folder = QString::fromStdString(viramo::WritableFolder("Thumbnails"));
    return folder;
}

QString DiskCachePath(const QString& key) {
    const QString folder = DiskCacheFolder();
    if (folder.isEmpty()) return {};
    return folder + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex()) +
           QStringLiteral(".png");
}

QImage ReadDiskThumbnail(const QString& key, int side) {
    const QString path = DiskCachePath(key);
    if (path.isEmpty()) return {};
    // A damaged or foreign file there is simply made anew; one that is no
    // plain file (a pipe would keep Qt's reader waiting) or far larger than a
    // thumbnail of this side is not even read.
    viramo::Bytes bytes;
    try {
        bytes = viramo::ReadFileBytes(QFile::encodeName(path).toStdString(),
                                      std::uint64_t{4} * static_cast<std::uint64_t>(side) * side + 65536);
    } catch (const viramo::Error&) {
        return {};
    }
    QImage image;
    if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "PNG") || image.width() > side ||
        image.height() > side || image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void WriteDiskThumbnail(const QString& key, const QImage& image) {
    const QString path = DiskCachePath(key);
    if (path.isEmpty() || image.isNull()) return;
    // Written beside and renamed, so another copy of the program never reads half a file.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && image.save(&file, "PNG")) file.commit();
}

QString CacheKey(const QString& path, int side) {
    const QFileInfo info(path);
    const bool exists = info.exists();
    return QStringLiteral("%1|%2|%3|%4")
        .arg(info.absoluteFilePath())
        .arg(exists ? info.lastModified().toMSecsSinceEpoch() : -1)
        .arg(exists ? info.size() : -1)
        .arg(side);
}

// The picture of the file reduced to fit a side x side square, proportions kept.
// Throws what LoadPicture throws, and Cancelled once stale() says so.
template <class Stale>
QImage MakeThumbnail(const QString& path, int side, Stale stale) {
    viramo::Bitmap32 b = viramo::LoadPicture(QFile::encodeName(path).toStdString());
    if (b.empty()) throw viramo::PictureError(path.toStdString(), "the picture is empty");
    if (stale()) throw viramo::Cancelled();
    const double scale = std::min(static_cast<double>(side) / b.width(), static_cast<double>(side) / b.height());
    const int w = std::clamp(static_cast<int>(std::lround(b.width() * scale)), 1, side);
    const int h = std::clamp(static_cast<int>(std::lround(b.height() * scale)), 1, side);
    // Halving first averages 2 x 2 blocks in one cheap pass; the linear filter
    // then has a small picture to reduce, at least twice the thumbnail's size.
    while (b.width() / 2 >= 2 * w && b.height() / 2 >= 2 * h) b = viramo::HalfSize(b);
    if (b.width() != w || b.height() != h) b = viramo::Resampled(b, w, h, viramo::StretchFilter::Linear);
    // $AARRGGBB words are the layout of Format_ARGB32.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        std::copy_n(b.scanLine(y), w, reinterpret_cast<viramo::Color32*>(image.scanLine(y)));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A caption in at most two lines of the given width: broken between words,
// a word too long for its line cut short with an ellipsis.
QString TitleLines(const QFontMetrics& fm, const QString& title, int width) {
    const QStringList words = title.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList lines;
    int i = 0;
    while (i < words.size() && lines.size() < 2) {
        QString line = words[i++];
        while (i < words.size() && fm.horizontalAdvance(line + QLatin1Char(' ') + words[i]) <= width)
            line += QLatin1Char(' ') + words[i++];
        if (lines.size() == 1 && i < words.size()) line += QLatin1Char(' ') + words.mid(i).join(QLatin1Char(' '));
        lines << fm.elidedText(line, Qt::ElideRight, width);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// What the strip and its tasks share. A task holds it, never the strip: the
// strip may be gone by the time the task finishes.
struct TThumbStrip::Shared {
    QMutex mutex;
    TThumbStrip* receiver = nullptr;  // cleared under mutex when the strip goes
    std::atomic<quint64> generation{0};
    std::shared_ptr<viramo::Progress> progress;  // of the current generation; the window's thread only

    bool stale(quint64 g) const { return generation.load() != g; }

    // Hands a finished thumbnail to the strip, if it still shows that list.
    void post(quint64 g, int index, const QImage& image, const QString& failure) {
        QMutexLocker lock(&mutex);
        TThumbStrip* strip = receiver;
        if (!strip || stale(g)) return;
        // Posted while the strip is known to live; its destruction drops the call.
        QMetaObject::invokeMethod(
            strip, [strip, g, index, image, failure] { strip->deliver(g, index, image, failure); },
            Qt::QueuedConnection);
    }
};

TThumbStrip::TThumbStrip(int thumbSize, QWidget* parent) : TThumbStrip(thumbSize, kDefaultGap, parent) {}

TThumbStrip::TThumbStrip(int thumbSize, int gap, QWidget* parent)
    : QAbstractScrollArea(parent),
      size_(std::max(1, thumbSize)),
      gap_(std::max(0, gap)),
      shared_(std::make_shared<Shared>()) {
    shared_->receiver = this;
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(20);
    filledRatio_ = devicePixelRatioF();
}

TThumbStrip::~TThumbStrip() {
    {
        QMutexLocker lock(&shared_->mutex);
        shared_->receiver = nullptr;
    }
    ++shared_->generation;  // queued tasks of this strip return at once
    if (shared_->progress) shared_->progress->cancel();
}

void TThumbStrip::setFiles(const QStringList& paths) {
    items_.clear();
    items_.reserve(paths.size());
    for (const QString& p : paths) items_.push_back(Item{p, {}, {}, {}, false});
    hasTitles_ = false;
    hovered_ = -1;
    const bool hadSelection = selected_ != -1;
    selected_ = -1;
    verticalScrollBar()->setValue(0);
    relayout();
    if (hadSelection) emit selectionChanged(-1);
    startFilling(false);
}

QStringList TThumbStrip::files() const {
    QStringList out;
    out.reserve(items_.size());
    for (const Item& it : items_) out << it.path;
    return out;
}

void TThumbStrip::startFilling(bool keepShown) {
    const quint64 generation = ++shared_->generation;
    if (shared_->progress) shared_->progress->cancel();
    auto progress = std::make_shared<viramo::Progress>();
    shared_->progress = progress;
    filledRatio_ = devicePixelRatioF();
    const int side = std::clamp(qRound(size_ * filledRatio_), 1, largestSide_);
    // A thumbnail held to the largest side still fills its square.
    const qreal ratio = side == qRound(size_ * filledRatio_) ? filledRatio_ : qreal(side) / size_;
    pending_ = 0;
    for (int i = 0; i < count(); ++i) {
        Item& item = items_[i];
        item.pending = false;
        if (!keepShown) {
            item.image = QImage();
            item.failure.clear();
        } else if (!item.failure.isEmpty()) {
            continue;  // a file that cannot be read cannot be read at any size
        }
        const QString key = CacheKey(item.path, side);
        QImage cached;
        QString cachedFailure;
        if (Service().cache.find(key, &cached, &cachedFailure)) {
            cached.setDevicePixelRatio(ratio);
            item.image = cached;
            item.failure = cachedFailure;
            continue;
        }
        item.pending = true;
        ++pending_;
        Service().pool.start([shared = shared_, progress, generation, index = i, path = item.path, key, side, ratio] {
            auto stale = [&] { return shared->stale(generation); };
            if (stale()) return;
            QImage image;
            QString failure;
            bool lasting = true;  // a failure the file's bytes decide, worth remembering
            try {
                viramo::ProgressScope scope(progress.get());
                image = ReadDiskThumbnail(key, side);
                if (image.isNull()) {
                    image = MakeThumbnail(path, side, stale);
                    WriteDiskThumbnail(key, image);
                }
            } catch (const viramo::Cancelled&) {
                return;
            } catch (const viramo::FileError& e) {
                failure = QStringLiteral("Не удалось прочитать файл: %1").arg(QString::fromStdString(e.cause()));
                lasting = false;
            } catch (const viramo::FormatError& e) {
                failure = QStringLiteral("Формат файла не поддерживается: %1").arg(QString::fromStdString(e.cause()));
            } catch (const viramo::PictureError& e) {
                failure = QStringLiteral("Файл повреждён или не является изображением: %1")
                              .arg(QString::fromStdString(e.cause()));
            } catch (const std::bad_alloc&) {
                failure = QStringLiteral("Недостаточно памяти, чтобы показать эскиз.");
                lasting = false;
            } catch (const std::exception& e) {
                failure = QStringLiteral("Не удалось показать эскиз: %1").arg(QString::fromUtf8(e.what()));
                lasting = false;
            }
            // Kept even when the list has moved on: it may be shown again soon.
            if (lasting) Service().cache.put(key, image, failure);
            image.setDevicePixelRatio(ratio);
            shared->post(generation, index, image, failure);
        });
    }
    viewport()->update();
    if (pending_ == 0) emit filled();
}

void TThumbStrip::deliver(quint64 generation, int index, const QImage& image, const QString& failure) {
    if (generation != shared_->generation.load() || index < 0 || index >= count() || !items_[index].pending) return;
    Item& item = items_[index];
    item.pending = false;
    item.image = image;
    item.failure = failure;
    if (!failure.isEmpty()) item.image = QImage();
    finishOne(index);
}

void TThumbStrip::finishOne(int index) {
    --pending_;
    viewport()->update(itemRect(index).adjusted(-gap_, -gap_, gap_, gap_));
    emit thumbnailReady(index);
    if (pending_ == 0) emit filled();
}

QImage TThumbStrip::thumbnail(int index) const {
    return index >= 0 && index < count() ? items_[index].image : QImage();
}

QString TThumbStrip::failure(int index) const {
    return index >= 0 && index < count() ? items_[index].failure : QString();
}

QString TThumbStrip::itemToolTip(int index) const {
    if (index < 0 || index >= count()) return {};
    const Item& item = items_[index];
    const QString name = item.title.isEmpty() ? QFileInfo(item.path).fileName() : item.title;
    if (item.failure.isEmpty()) return name;
    return QStringLiteral("«%1»\n%2").arg(QFileInfo(item.path).fileName(), item.failure);
}

void TThumbStrip::setTitles(const QStringList& titles) {
    hasTitles_ = false;
    for (int i = 0; i < count(); ++i) {
        items_[i].title = titles.value(i);
        hasTitles_ = hasTitles_ || !items_[i].title.isEmpty();
    }
    relayout();
    viewport()->update();
}

void TThumbStrip::setSelectedIndex(int index) {
    if (index < 0 || index >= count()) index = -1;
    if (index == selected_) return;
    const int old = selected_;
    selected_ = index;
    const int margin = kFrame + 1;
    if (old >= 0) viewport()->update(itemRect(old).adjusted(-margin, -margin, margin, margin));
    if (index >= 0) {
        scrollToIndex(index);
        viewport()->update(itemRect(index).adjusted(-margin, -margin, margin, margin));
    }
    emit selectionChanged(selected_);
}

void TThumbStrip::moveSelection(int index) { setSelectedIndex(std::clamp(index, 0, count() - 1)); }

// ---- layout ----

int TThumbStrip::columns() const { return std::max(1, (viewport()->width() - gap_) / (size_ + gap_)); }

int TThumbStrip::titleHeight() const { return 2 * fontMetrics().height() + 4; }

int TThumbStrip::captionHeight() const { return hasTitles_ ? titleHeight() : 0; }

int TThumbStrip::cellHeight() const { return size_ + captionHeight(); }

int TThumbStrip::contentHeight() const {
    if (items_.isEmpty()) return 0;
    const int rows = (count() + columns() - 1) / columns();
    return gap_ + rows * cellHeight() + (rows - 1) * gap_ + gap_;
}

QRect TThumbStrip::cellRect(int index) const {
    const int n = columns();
    const int used = n * size_ + (n - 1) * gap_;
    const int left = std::max(gap_, (viewport()->width() - used) / 2);
    return QRect(left + (index % n) * (size_ + gap_), gap_ + (index / n) * (cellHeight() + gap_), size_, size_);
}

QRect TThumbStrip::itemRect(int index) const {
    if (index < 0 || index >= count()) return {};
    return cellRect(index).translated(0, -verticalScrollBar()->value());
}

int TThumbStrip::indexAt(const QPoint& pos) const {
    const int n = columns();
    const QRect first = cellRect(0);
    const int x = pos.x() - first.left(), y = pos.y() + verticalScrollBar()->value() - first.top();
    if (x < 0 || y < 0) return -1;
    const int col = x / (size_ + gap_), row = y / (cellHeight() + gap_);
    if (col >= n || x % (size_ + gap_) >= size_ || y % (cellHeight() + gap_) >= cellHeight()) return -1;
    const int index = row * n + col;
    return index < count() ? index : -1;
}

void TThumbStrip::scrollToIndex(int index) {
    if (index < 0 || index >= count()) return;
    const QRect r = cellRect(index);
    QScrollBar* bar = verticalScrollBar();
    const int top = r.top() - gap_, bottom = r.top() + cellHeight() + gap_;
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(bottom - viewport()->height());
}

void TThumbStrip::relayout() {
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
    bar->setPageStep(viewport()->height());
}

QSize TThumbStrip::sizeHint() const {
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return QSize(3 * size_ + 4 * gap_ + bar, 2 * (size_ + captionHeight()) + 3 * gap_);
}

void TThumbStrip::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

// ---- painting ----

void TThumbStrip::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.fillRect(event->rect(), Qt::white);
    // Moved to a screen of another pixel ratio: make sharper copies.
    if (!items_.isEmpty() && !qFuzzyCompare(devicePixelRatioF(), filledRatio_))
        QTimer::singleShot(0, this, [this] {
            if (!qFuzzyCompare(devicePixelRatioF(), filledRatio_)) startFilling(true);
        });
    if (items_.isEmpty()) return;
    const int dy = verticalScrollBar()->value();
    const int n = columns(), rowStep = cellHeight() + gap_;
    const int firstRow = std::max(0, (event->rect().top() + dy - gap_ - kFrame) / rowStep);
    const int lastRow = (event->rect().bottom() + dy + kFrame) / rowStep;
    const int first = firstRow * n, last = std::min(count() - 1, (lastRow + 1) * n - 1);
    const int captionH = captionHeight();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = first; i <= last; ++i) {
        const Item& item = items_[i];
        const QRect sq = cellRect(i).translated(0, -dy);
        if (i == hovered_ && i != selected_) {
            QPainterPath halo;
            halo.addRoundedRect(QRectF(sq.adjusted(-kFrame - 1, -kFrame - 1, kFrame + 1, kFrame + 1)), 4, 4);
            p.fillPath(halo, kHover);
        }
        if (!item.image.isNull()) {
            // Centred on whole device pixels, so a thumbnail made at the
            // screen's ratio is drawn pixel for pixel.
            const qreal r = item.image.devicePixelRatio();
            const int side = qRound(size_ * r);
            const qreal ox = ((side - item.image.width()) / 2) / r, oy = ((side - item.image.height()) / 2) / r;
            const QRectF target(sq.left() + ox, sq.top() + oy, item.image.width() / r, item.image.height() / r);
            p.drawImage(target, item.image);
        } else if (item.pending) {
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath soft;
            soft.addRoundedRect(QRectF(sq).adjusted(1, 1, -1, -1), 4, 4);
            p.fillPath(soft, kPlaceholder);
            p.setRenderHint(QPainter::Antialiasing, false);
        } else {
            p.setPen(QPen(kEmptyFrame, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(sq).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        if (i == selected_) {
            const QRect o = sq.adjusted(-kFrame, -kFrame, kFrame, kFrame);
            p.fillRect(QRect(o.left(), o.top(), o.width(), kFrame), kSelection);
            p.fillRect(QRect(o.left(), o.bottom() - kFrame + 1, o.width(), kFrame), kSelection);
            p.fillRect(QRect(o.left(), sq.top(), kFrame, sq.height()), kSelection);
            p.fillRect(QRect(sq.right() + 1, sq.top(), kFrame, sq.height()), kSelection);
        }
        if (captionH > 0 && !item.title.isEmpty()) {
            const QRect textRect(sq.left() - gap_ / 2, sq.bottom() + kFrame + 1, sq.width() + gap_, captionH - kFrame);
            p.setPen(kCaption);
            p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, TitleLines(fontMetrics(), item.title, textRect.width()));
        }
    }
}

// ---- input ----

void TThumbStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    const int index = indexAt(event->position().toPoint());
    if (index >= 0) setSelectedIndex(index);
}

// The press did the work; its release is ours too.
void TThumbStrip::mouseReleaseEvent(QMouseEvent* event) { event->setAccepted(event->button() == Qt::LeftButton); }

void TThumbStrip::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
    const int index = indexAt(event->position().toPoint());
    if (index < 0) return;
    setSelectedIndex(index);
    emit doubleClicked(index);
}

void TThumbStrip::mouseMoveEvent(QMouseEvent* event) {
    const int index = indexAt(event->position().toPoint());
    if (index == hovered_) return;
    const int margin = kFrame + 2;
    if (hovered_ >= 0) viewport()->update(itemRect(hovered_).adjusted(-margin, -margin, margin, margin));
    hovered_ = index;
    if (hovered_ >= 0) viewport()->update(itemRect(hovered_).adjusted(-margin, -margin, margin, margin));
}

void TThumbStrip::keyPressEvent(QKeyEvent* event) {
    if (items_.isEmpty()) return QAbstractScrollArea::keyPressEvent(event);
    const int n = columns();
    const int rowsShown = std::max(1, viewport()->height() / (cellHeight() + gap_));
    const int at = selected_;
    switch (event->key()) {
        case Qt::Key_Left: moveSelection(at < 0 ? 0 : at - 1); break;
        case Qt::Key_Right: moveSelection(at < 0 ? 0 : at + 1); break;
        case Qt::Key_Up: moveSelection(at < 0 ? 0 : (at - n >= 0 ? at - n : at)); break;
        case Qt::Key_Down: moveSelection(at < 0 ? 0 : (at + n < count() ? at + n : at)); break;
        case Qt::Key_PageUp: moveSelection(at < 0 ? 0 : at - n * rowsShown); break;
        case Qt::Key_PageDown: moveSelection(at < 0 ? 0 : at + n * rowsShown); break;
        case Qt::Key_Home: moveSelection(0); break;
        case Qt::Key_End: moveSelection(count() - 1); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (selected_ >= 0) emit doubleClicked(selected_);
            break;
        default: return QAbstractScrollArea::keyPressEvent(event);
    }
    event->accept();
}

void TThumbStrip::scrollContentsBy(int, int) {
    hovered_ = -1;  // the pointer now lies over another item; the next move tells which
    viewport()->update();
}

bool TThumbStrip::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave && hovered_ >= 0) {
        const int margin = kFrame + 2;
        viewport()->update(itemRect(hovered_).adjusted(-margin, -margin, margin, margin));
        hovered_ = -1;
    } else if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = indexAt(help->pos());
        if (index < 0) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), PlainToolTip(itemToolTip(index)), viewport(), itemRect(index));
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
