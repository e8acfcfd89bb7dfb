// The first start: the start page's card row leads from a template to a card,
// and photographs dropped onto the window open (empty window) or join the
// document as layers (open document).
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include "core/composition/TemplateCatalogue.h"
#include "core/document/Document.h"
#include "core/document/Locations.h"
#include "ui/app/MainUnit.h"
#include "ui/widgets/ImgView.h"
#include "ui/widgets/ThumbStrip.h"

using namespace viramo;

class FirstStartTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    const QString photo_ = QStringLiteral(VIRAMO_BIN_DIR "/Samples/sample.jpg");

    // Drags the files over target and drops them there, as a file manager does.
    static void drop(QWidget* target, const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        QVERIFY(event.isAccepted());
    }

private slots:
    void initTestCase() {
        const QString program = dir_.path() + QStringLiteral("/program");
        QDir().mkpath(program);
        for (const char* folder : {"Mixes", "Decor", "MASTER", "Captions"})
            QFile::link(QStringLiteral(VIRAMO_BIN_DIR "/") + QString::fromUtf8(folder),
                        program + QLatin1Char('/') + QString::fromUtf8(folder));
        SetProgramFolder(program.toStdString());
        if (!QFile::exists(program + QStringLiteral("/Mixes/Classic/01.jpg")) || !QFile::exists(photo_))
            QSKIP("the shipped content is not built");
    }

    void aStartPageTemplateAsksForAPhotographAndMakesTheCard() {
        TMainForm w;
        w.resize(1200, 800);
        w.show();
        QVERIFY(w.startPageVisible());
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("StartHint"))->text(),
                 QStringLiteral("Откройте фотографию, выберите шаблон, нажмите «Готово»"));
        // One thumbnail per category, each with its picture.
        for (int c = 0; c < kTemplateCategoryCount; ++c) {
            auto* b = w.findChild<QToolButton*>(QStringLiteral("StartTemplate%1").arg(c));
            QVERIFY2(b, qPrintable(QString::number(c)));
            QVERIFY(!b->icon().isNull());
        }
        const int category = 2;
        auto* thumb = w.findChild<QToolButton*>(QStringLiteral("StartTemplate%1").arg(category));

        // No photograph chosen: nothing opens, the start page stays.
        int asked = 0;
        w.openNameProvider = [&] { ++asked; return QString(); };
        thumb->click();
        QCOMPARE(asked, 1);
        QVERIFY(w.document().canvasEmpty());
        QVERIFY(w.startPageVisible());

        w.openNameProvider = [&] { ++asked; return photo_; };
        thumb->click();
        QCOMPARE(asked, 2);
        Document& d = w.document();
        QCOMPARE(w.documentPath(), photo_);
        QVERIFY(!w.startPageVisible());
        // The category and its first template chosen in "Оформление", and the card made:
        // the card over the canvas, the photograph under its window, selected.
        QCOMPARE(w.findChild<QTabWidget*>(QStringLiteral("CompositionTabs"))->currentIndex(), 0);
        auto* matview = w.findChild<TThumbStrip*>(QStringLiteral("MATVIEW"));
        QCOMPARE(matview->files().value(matview->selectedIndex()),
                 QString::fromStdString(ListCategoryTemplates(category).front()));
        QCOMPARE(d.bitmapLayerCount(), 2);
        QVERIFY(d.bitmapSelected());
        QVERIFY(w.findChild<QPushButton*>(QStringLiteral("Button6"))->isEnabled());
        d.MarkUnchanged();
    }

    void photographsDroppedOnTheEmptyWindowOpenAndOnADocumentJoinIt() {
        TMainForm w;
        w.resize(1200, 800);
        w.show();
        QVERIFY(w.document().canvasEmpty());
        // Onto the empty window: the photograph opens as the document.
        drop(&w, {photo_});
        Document& d = w.document();
        QVERIFY(!d.canvasEmpty());
        QCOMPARE(w.documentPath(), photo_);
        QCOMPARE(d.bitmapLayerCount(), 0);
        QVERIFY(!w.startPageVisible());
        // Onto the open document's view: each photograph becomes a layer of it.
        const int width = d.canvas().width();
        drop(w.view()->viewport(), {photo_, photo_});
        QCOMPARE(d.bitmapLayerCount(), 2);
        QCOMPARE(d.canvas().width(), width);
        QCOMPARE(w.documentPath(), photo_);
        d.MarkUnchanged();
    }
};

QTEST_MAIN(FirstStartTest)
#include "FirstStartTest.moc"
