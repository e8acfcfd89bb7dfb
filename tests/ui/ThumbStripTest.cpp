// The thumbnail strip: thumbnails are made off the window's thread and appear
// one by one while the event loop runs; a new list drops the old one's work;
// the shared cache fills a list shown again at once; selection, keys and
// double click; a file that cannot be read; deleting a strip mid-fill.
// Runs at device pixel ratio 2, where thumbnails must be drawn pixel for pixel.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

#include <memory>

#include "core/codecs/Picture.h"
#include "ui/widgets/ThumbStrip.h"

using namespace viramo;

namespace {

// A picture mostly of one colour, with a soft gradient so it is not trivial to encode.
Bitmap32 Picture(int w, int h, Color32 tint) {
    Bitmap32 b(w, h);
    for (int y = 0; y < h; ++y) {
        Color32* row = b.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int d = (x * 31 / w + y * 31 / h) / 2;  // 0..30
            row[x] = MakeColor32(std::max(0, RedOf(tint) - d), std::max(0, GreenOf(tint) - d),
                                 std::max(0, BlueOf(tint) - d));
        }
    }
    return b;
}

// count copies of one picture file, each under its own name (so each is
// decoded on its own), in folder.
QStringList Copies(const QString& folder, const QString& stem, const Bitmap32& picture, int count,
                   const QString& ext = QStringLiteral("jpg")) {
    const QString first = folder + QStringLiteral("/%1-0.%2").arg(stem, ext);
    SavePicture(first.toStdString(), picture);
    QStringList out{first};
    for (int i = 1; i < count; ++i) {
        const QString p = folder + QStringLiteral("/%1-%2.%3").arg(stem).arg(i).arg(ext);
        QFile::copy(first, p);
        out << p;
    }
    return out;
}

const Bitmap32& LargeRed() {
    static const Bitmap32 b = Picture(4000, 3000, MakeColor32(230, 40, 30));
    return b;
}

bool IsRed(QRgb c) { return qRed(c) > 150 && qBlue(c) < 100 && qGreen(c) < 100; }
bool IsBlue(QRgb c) { return qBlue(c) > 150 && qRed(c) < 100; }
QRgb Centre(const QImage& i) { return i.pixel(i.width() / 2, i.height() / 2); }

bool WaitFilled(TThumbStrip& s) {
    if (!s.filling()) return true;
    QSignalSpy spy(&s, &TThumbStrip::filled);
    return spy.wait(120000);
}

// The strip as it shows on screen, in device pixels.
QImage Shot(TThumbStrip& s) { return s.grab().toImage(); }

// A device pixel of the shot at a logical point of the strip's viewport, shifted by whole device pixels.
QRgb At(const QImage& shot, TThumbStrip& s, QPoint logical, int dx = 0, int dy = 0) {
    const QPoint p = s.viewport()->mapTo(&s, logical);
    const int r = qRound(shot.devicePixelRatio());
    return shot.pixel(p.x() * r + dx, p.y() * r + dy);
}

}  // namespace

class ThumbStripTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QString folder(const char* name) {
        const QString f = dir_.path() + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(f);
        return f;
    }

private slots:
    void largePhotographsAppearOneByOneWhileTheLoopRuns() {
        const QStringList files = Copies(folder("large"), QStringLiteral("photo"), LargeRed(), 10);
        TThumbStrip s(80);
        s.resize(336, 300);
        s.show();
        int ticks = 0;
        QTimer timer;
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        std::vector<int> ticksAtArrival, order;
        connect(&s, &TThumbStrip::thumbnailReady, [&](int i) {
            ticksAtArrival.push_back(ticks);
            order.push_back(i);
        });

        s.setFiles(files);
        // Laid out at once, nothing decoded on this thread.
        QCOMPARE(s.count(), 10);
        QVERIFY(s.filling());
        for (int i = 0; i < 10; ++i) QVERIFY(s.thumbnail(i).isNull());
        QVERIFY(s.itemRect(9).isValid());

        QVERIFY(WaitFilled(s));
        QCOMPARE(static_cast<int>(order.size()), 10);
        std::sort(order.begin(), order.end());
        for (int i = 0; i < 10; ++i) QCOMPARE(order[static_cast<size_t>(i)], i);
        // The timer kept ticking before the first thumbnail and between the first and the last.
        QVERIFY(ticksAtArrival.front() > 0);
        QVERIFY(ticksAtArrival.back() > ticksAtArrival.front());
        for (int i = 0; i < 10; ++i) {
            const QImage t = s.thumbnail(i);
            QCOMPARE(t.devicePixelRatio(), s.devicePixelRatioF());
            QCOMPARE(t.size(), QSize(qRound(80 * t.devicePixelRatio()), qRound(60 * t.devicePixelRatio())));
            QVERIFY(IsRed(Centre(t)));
            QVERIFY(s.failure(i).isEmpty());
        }
        const QImage shot = Shot(s);
        QVERIFY(IsRed(At(shot, s, s.itemRect(3).center())));
    }

    void aNewListMidFillShowsOnlyTheNewList() {
        const QStringList old = Copies(folder("switch-old"), QStringLiteral("red"), LargeRed(), 10);
        const QStringList fresh =
            Copies(folder("switch-new"), QStringLiteral("blue"), Picture(300, 200, MakeColor32(20, 60, 230)), 4,
                   QStringLiteral("png"));
        TThumbStrip s(82);
        s.resize(336, 300);
        s.show();
        s.setFiles(old);
        QSignalSpy first(&s, &TThumbStrip::thumbnailReady);
        QVERIFY(first.wait(60000));  // mid-fill: one old thumbnail is in, the others are on their way
        QVERIFY(s.filling());

        bool onlyNew = true;
        connect(&s, &TThumbStrip::thumbnailReady, [&](int i) {
            onlyNew = onlyNew && i < fresh.size() && IsBlue(Centre(s.thumbnail(i)));
        });
        s.setFiles(fresh);
        QCOMPARE(s.files(), fresh);
        QCOMPARE(s.count(), 4);
        for (int i = 0; i < 4; ++i) QVERIFY(s.thumbnail(i).isNull());
        QVERIFY(WaitFilled(s));
        // The old list's tasks still running finish into nothing.
        QTest::qWait(1000);
        QVERIFY(onlyNew);
        QVERIFY(!s.filling());
        const QImage shot = Shot(s);
        for (int i = 0; i < 4; ++i) {
            QVERIFY(IsBlue(Centre(s.thumbnail(i))));
            QVERIFY(IsBlue(At(shot, s, s.itemRect(i).center())));
        }
        QCOMPARE(s.indexAt(s.itemRect(3).center()), 3);
        QCOMPARE(s.indexAt(s.itemRect(3).center() + QPoint(0, 200)), -1);  // below the last row
    }

    void aListShownAgainFillsFromTheCache() {
        const QStringList a =
            Copies(folder("cache-a"), QStringLiteral("a"), Picture(640, 480, MakeColor32(20, 60, 230)), 6,
                   QStringLiteral("png"));
        const QStringList b =
            Copies(folder("cache-b"), QStringLiteral("b"), Picture(480, 640, MakeColor32(30, 200, 40)), 3,
                   QStringLiteral("png"));
        TThumbStrip s(80);
        s.resize(336, 300);
        s.show();
        s.setFiles(a);
        QVERIFY(s.filling());
        QVERIFY(WaitFilled(s));
        s.setFiles(b);
        QVERIFY(WaitFilled(s));

        QSignalSpy filled(&s, &TThumbStrip::filled);
        s.setFiles(a);
        QVERIFY(!s.filling());
        QCOMPARE(filled.count(), 1);
        for (int i = 0; i < a.size(); ++i) QVERIFY(IsBlue(Centre(s.thumbnail(i))));

        // Every strip of the same size shares the cache.
        TThumbStrip other(80);
        other.setFiles(b);
        QVERIFY(!other.filling());

        // A file changed on disk is made again.
        SavePicture(a[2].toStdString(), Picture(500, 500, MakeColor32(230, 40, 30)));
        s.setFiles(a);
        QVERIFY(s.filling());
        QVERIFY(!s.thumbnail(0).isNull());
        QVERIFY(s.thumbnail(2).isNull());
        QVERIFY(WaitFilled(s));
        QVERIFY(IsRed(Centre(s.thumbnail(2))));
    }

    void selectionKeysAndDoubleClick() {
        // Item 2 is a large photograph, so it is still loading when it is double-clicked.
        const QString f = folder("select");
        QStringList files =
            Copies(f, QStringLiteral("small"), Picture(160, 160, MakeColor32(20, 60, 230)), 7, QStringLiteral("png"));
        files[2] = Copies(f, QStringLiteral("large"), LargeRed(), 1).front();
        TThumbStrip s(80);
        s.resize(336, 400);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QSignalSpy changed(&s, &TThumbStrip::selectionChanged);
        QSignalSpy doubled(&s, &TThumbStrip::doubleClicked);
        s.setFiles(files);
        QCOMPARE(s.selectedIndex(), -1);

        QTest::mouseDClick(s.viewport(), Qt::LeftButton, {}, s.itemRect(2).center());
        QVERIFY(s.thumbnail(2).isNull());
        QCOMPARE(doubled.count(), 1);
        QCOMPARE(doubled.takeFirst().at(0).toInt(), 2);
        QCOMPARE(s.selectedIndex(), 2);

        QTest::mouseClick(s.viewport(), Qt::LeftButton, {}, s.itemRect(4).center());
        QCOMPARE(s.selectedIndex(), 4);
        QCOMPARE(changed.last().at(0).toInt(), 4);
        QTest::mouseClick(s.viewport(), Qt::LeftButton, {}, s.itemRect(4).topLeft() - QPoint(5, 5));  // a gap
        QCOMPARE(s.selectedIndex(), 4);

        // Three columns of 80 fit in 336 pixels less the scroll bar; the last row holds item 6 only.
        const struct {
            Qt::Key key;
            int expected;
        } moves[] = {{Qt::Key_Right, 5}, {Qt::Key_Down, 5}, {Qt::Key_Left, 4}, {Qt::Key_Up, 1},
                     {Qt::Key_Down, 4},  {Qt::Key_End, 6},  {Qt::Key_Right, 6}, {Qt::Key_Home, 0},
                     {Qt::Key_Left, 0}};
        for (const auto& m : moves) {
            QTest::keyClick(&s, m.key);
            QCOMPARE(s.selectedIndex(), m.expected);
        }
        QTest::keyClick(&s, Qt::Key_Return);
        QCOMPARE(doubled.count(), 1);
        QCOMPARE(doubled.takeFirst().at(0).toInt(), 0);

        QVERIFY(WaitFilled(s));
        s.setSelectedIndex(4);
        QCOMPARE(changed.last().at(0).toInt(), 4);
        // The frame: three logical pixels of red just outside the selected
        // square, white beyond; none around an unselected one.
        const QImage shot = Shot(s);
        const int r = qRound(shot.devicePixelRatio());
        const QRect sel = s.itemRect(4);
        const QPoint topMid(sel.center().x(), sel.top());
        for (int d = 1; d <= 3 * r; ++d) QVERIFY(IsRed(At(shot, s, topMid, 0, -d)));
        QCOMPARE(At(shot, s, topMid, 0, -3 * r - 1), qRgb(255, 255, 255));
        QCOMPARE(At(shot, s, QPoint(sel.left(), sel.center().y()), -1), At(shot, s, topMid, 0, -1));
        const QRect other = s.itemRect(3);
        QCOMPARE(At(shot, s, QPoint(other.center().x(), other.top()), 0, -2), qRgb(255, 255, 255));

        s.setSelectedIndex(99);
        QCOMPARE(s.selectedIndex(), -1);
        s.setSelectedIndex(1);
        s.setFiles(files.mid(0, 3));
        QCOMPARE(s.selectedIndex(), -1);
        QCOMPARE(changed.last().at(0).toInt(), -1);
    }

    void thumbnailsAreDrawnPixelForPixel() {
        // A picture of exactly the thumbnail's device size, black on the left
        // half: the thumbnail is the picture itself, and on screen its edge
        // falls between two device pixels.
        TThumbStrip s(80);
        s.resize(336, 200);
        s.show();
        const int r = qRound(s.devicePixelRatioF());
        Bitmap32 halves(80 * r, 80 * r, 0xFFFFFFFF);
        for (int y = 0; y < halves.height(); ++y)
            for (int x = 0; x < 40 * r; ++x) halves.setPixel(x, y, 0xFF000000);
        s.setFiles(Copies(folder("crisp"), QStringLiteral("halves"), halves, 1, QStringLiteral("png")));
        QVERIFY(WaitFilled(s));
        const QImage shot = Shot(s);
        QCOMPARE(qRound(shot.devicePixelRatio()), r);
        const QRect sq = s.itemRect(0);
        const QPoint mid(sq.left(), sq.center().y());
        QCOMPARE(At(shot, s, mid), qRgb(0, 0, 0));
        QCOMPARE(At(shot, s, mid, 40 * r - 1), qRgb(0, 0, 0));
        QCOMPARE(At(shot, s, mid, 40 * r), qRgb(255, 255, 255));
        QCOMPARE(At(shot, s, mid, 80 * r - 1), qRgb(255, 255, 255));
    }

    void aFileThatCannotBeReadShowsAnEmptyFrameWithItsCause() {
        const QString f = folder("broken");
        QStringList files =
            Copies(f, QStringLiteral("good"), Picture(200, 100, MakeColor32(20, 60, 230)), 3, QStringLiteral("png"));
        const QString broken = f + QStringLiteral("/broken.jpg");
        {
            QFile out(broken);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray(1000, 'x'));
        }
        const QString missing = f + QStringLiteral("/missing.png");
        files.insert(1, broken);
        files.insert(3, missing);
        TThumbStrip s(80);
        s.resize(336, 300);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        s.setFiles(files);
        QVERIFY(WaitFilled(s));
        for (int i : {0, 2, 4}) {
            QVERIFY(IsBlue(Centre(s.thumbnail(i))));
            QVERIFY(s.failure(i).isEmpty());
        }
        for (int i : {1, 3}) {
            QVERIFY(s.thumbnail(i).isNull());
            QVERIFY(!s.failure(i).isEmpty());
            QVERIFY(s.itemToolTip(i).contains(QFileInfo(files[i]).fileName()));
            QVERIFY(s.itemToolTip(i).contains(s.failure(i)));
        }
        QVERIFY(s.failure(1) != s.failure(3));  // the cause differs: bad bytes, no file

        // An empty frame: a light border, white inside.
        const QImage shot = Shot(s);
        const QRect sq = s.itemRect(1);
        const QRgb border = At(shot, s, QPoint(sq.center().x(), sq.top()));
        QVERIFY(border != qRgb(255, 255, 255) && qGray(border) > 150);
        QCOMPARE(At(shot, s, sq.center()), qRgb(255, 255, 255));

        // The tooltip names the file and the cause, shown as written.
        QHelpEvent help(QEvent::ToolTip, sq.center(), s.viewport()->mapToGlobal(sq.center()));
        QApplication::sendEvent(s.viewport(), &help);
        QVERIFY(QToolTip::isVisible());
        QTextDocument shown;
        shown.setHtml(QToolTip::text());
        QCOMPARE(shown.toPlainText(), s.itemToolTip(1));
        QToolTip::hideText();
    }

    void deletingAStripMidFillIsSafe() {
        const QStringList files = Copies(folder("delete"), QStringLiteral("photo"), LargeRed(), 8);
        auto s = std::make_unique<TThumbStrip>(120);
        s->show();
        s->setFiles(files);
        QSignalSpy first(s.get(), &TThumbStrip::thumbnailReady);
        QVERIFY(first.wait(60000));
        QVERIFY(s->filling());
        s.reset();
        // Strips deleted at every stage of their filling, some after a new list.
        for (int round = 0; round < 6; ++round) {
            auto t = std::make_unique<TThumbStrip>(80);
            t->setFiles(files);
            QTest::qWait(round * 15);
            if (round % 2) t->setFiles(files.mid(round));
        }
        // The tasks under way finish with nobody to tell; another strip then fills as usual.
        TThumbStrip next(120);
        next.setFiles(files.mid(0, 2));
        QVERIFY(WaitFilled(next));
        QTest::qWait(500);
    }

    void screenshot() {
        const QByteArray out = qgetenv("VIRAMO_SCREENSHOTS");
        if (out.isEmpty()) QSKIP("VIRAMO_SCREENSHOTS names no folder");
        // The shipped templates and decorations when the content is built, else pictures made here.
        const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
        QStringList files;
        for (const QString& sub : {QStringLiteral("Mixes/Classic"), QStringLiteral("Decor")}) {
            const QDir d(bin + QLatin1Char('/') + sub);
            const QStringList pictures =
                d.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files, QDir::Name);
            for (const QString& name : pictures.mid(0, 5)) files << d.filePath(name);
        }
        if (files.size() < 8) {
            files.clear();
            for (int i = 0; i < 10; ++i)
                files << Copies(folder("shot"), QStringLiteral("p%1").arg(i),
                                Picture(i % 2 ? 600 : 400, i % 2 ? 400 : 600,
                                        MakeColor32(40 + 20 * i, 120, 220 - 15 * i)),
                                1, QStringLiteral("png"));
        }
        files.insert(3, folder("shot") + QStringLiteral("/missing.png"));
        TThumbStrip s(80);
        s.resize(336, 420);
        s.show();
        s.setFiles(files);
        s.grab().save(QString::fromUtf8(out) + QStringLiteral("/thumb-strip-loading.png"));
        QVERIFY(WaitFilled(s));
        s.setSelectedIndex(4);
        s.grab().save(QString::fromUtf8(out) + QStringLiteral("/thumb-strip.png"));
        TThumbStrip wide(120);
        wide.resize(336, 420);
        wide.show();
        wide.setFiles(files);
        QVERIFY(WaitFilled(wide));
        wide.setTitles({QStringLiteral("Классика"), QStringLiteral("Очень длинная подпись для проверки")});
        wide.setSelectedIndex(1);
        wide.grab().save(QString::fromUtf8(out) + QStringLiteral("/thumb-strip-captions.png"));
    }
};

int main(int argc, char** argv) {
    // Thumbnails are checked at the ratio of a high-density screen.
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ThumbStripTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ThumbStripTest.moc"
