// A greeting card from start to finish, as a user makes it: open a
// photograph, pick a card (flat, then in perspective), move the photograph,
// add a decoration, "Готово", save and reopen.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QtTest>

#include "UiTestUtil.h"

#include "core/codecs/Picture.h"
#include "core/composition/CardStep.h"
#include "core/document/Files.h"
#include "core/document/Locations.h"
#include "core/document/ProjectFile.h"
#include "ui/app/MainUnit.h"
#include "ui/widgets/ImgView.h"
#include "ui/composition/MasFrame.h"
#include "ui/widgets/ThumbStrip.h"

using namespace viramo;

class CompositionTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString shots_ = QString::fromUtf8(qgetenv("VIRAMO_SCREENSHOTS"));

    void shot(QWidget* w, const QString& name) {
        if (!shots_.isEmpty()) w->grab().save(shots_ + QLatin1Char('/') + name);
    }
    static QTabWidget* tabs(TMainForm& w) { return w.findChild<QTabWidget*>(QStringLiteral("CompositionTabs")); }
    // «Открыть» with the sample photograph chosen in the dialog.
    static void openSample(TMainForm& w) {
        w.openNameProvider = [] { return QStringLiteral(VIRAMO_BIN_DIR "/Samples/sample.jpg"); };
        w.action(QStringLiteral("actOpen"))->trigger();
    }
    static void waitFilled(TThumbStrip* s) {
        QTRY_VERIFY_WITH_TIMEOUT(s->count() > 0 && !s->filling(), 20000);
    }

    static void writeText(const QString& path, const QByteArray& text) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // A 1600 x 1000 card with a window (400, 250)-(1200, 750), its in-mask and description.
    static QString makeCard(const QString& folder, const QString& name) {
        QDir().mkpath(folder + QStringLiteral("/Inmask"));
        Bitmap32 mask(1600, 1000, 0xFFFFFFFF);
        for (int y = 250; y < 750; ++y)
            for (int x = 400; x < 1200; ++x) mask.setPixel(x, y, 0xFF000000);
        const QString path = folder + QLatin1Char('/') + name;
        SavePicture(path.toStdString(), Bitmap32(1600, 1000, 0xFFC08040));
        SavePicture((folder + QStringLiteral("/Inmask/") + name).toStdString(), mask);
        writeText(folder + QLatin1Char('/') + QFileInfo(name).completeBaseName() + QStringLiteral(".INI"),
                  "[Frame]\r\nx0=400\r\ny0=250\r\nx1=800\r\ny1=500\r\n");
        return path;
    }

private slots:
    void initTestCase() {
        // The program's folder holds the shipped content the build made.
        const QString program = dir_.path() + QStringLiteral("/program");
        QDir().mkpath(program);
        for (const char* folder : {"Mixes", "Decor", "MASTER", "Captions"})
            QFile::link(QStringLiteral(VIRAMO_BIN_DIR "/") + QString::fromUtf8(folder),
                        program + QLatin1Char('/') + QString::fromUtf8(folder));
        SetProgramFolder(program.toStdString());
        if (!QFile::exists(program + QStringLiteral("/Mixes/Classic/01.jpg"))) QSKIP("the shipped content is not built");
    }

    void aCardFromStartToFinish() {
        TMainForm w;
        w.resize(1200, 800);
        w.show();
        QString message;
        w.messageHandler = [&](const QString& text) { message = text; };
        openSample(w);
        Document& d = w.document();
        QVERIFY(!d.sourcePhoto().empty());
        auto* matview = w.findChild<TThumbStrip*>(QStringLiteral("MATVIEW"));
        waitFilled(matview);
        QVERIFY(matview->count() >= 4);
        shot(&w, QStringLiteral("design-tab.png"));

        // Nothing chosen: the request to choose a card, and nothing changes.
        matview->setSelectedIndex(-1);
        tabs(w)->findChild<QPushButton*>(QStringLiteral("Button3"))->click();
        QCOMPARE(message, QStringLiteral("Пожалуйста, выберите открытку."));
        QCOMPARE(d.bitmapLayerCount(), 0);

        // A flat card: the card over the canvas, the photograph under its window, selected.
        matview->setSelectedIndex(0);
        emit matview->doubleClicked(0);
        QCOMPARE(d.bitmapLayerCount(), 2);
        QVERIFY(d.bitmapSelected());
        QCOMPARE(d.indexOf(d.selection()), 0);
        QVERIFY(tabs(w)->findChild<QPushButton*>(QStringLiteral("Button6"))->isEnabled());
        shot(&w, QStringLiteral("card-flat.png"));

        // A card in perspective replaces it.
        w.findChild<QComboBox*>(QStringLiteral("FMode"))->setCurrentIndex(2);  // "Город"
        waitFilled(matview);
        matview->setSelectedIndex(1);
        tabs(w)->findChild<QPushButton*>(QStringLiteral("Button3"))->click();
        // A card that suggests its words has them over it, a caption the editor opens again.
        const int words = d.cardSession().caption ? 1 : 0;
        QVERIFY(!words || d.cardSession().caption->liveCaption());
        QCOMPARE(d.bitmapLayerCount(), 2 + words);
        shot(&w, QStringLiteral("card-perspective.png"));

        // The photograph moved behind the window, a decoration added.
        const Layer* photo = d.selection();
        FloatRect p = photo->location;
        d.SetLayerLocation(*photo, FloatRect{p.left + 12, p.top + 6, p.right + 12, p.bottom + 6});
        tabs(w)->setCurrentIndex(1);
        auto* davis = w.findChild<TThumbStrip*>(QStringLiteral("DAVIS"));
        waitFilled(davis);
        davis->setSelectedIndex(0);
        tabs(w)->findChild<QPushButton*>(QStringLiteral("Button9"))->click();
        QCOMPARE(d.bitmapLayerCount(), 3 + words);
        shot(&w, QStringLiteral("decoration.png"));
        const Bitmap32 expected = d.Flatten();

        // "Готово": one flat picture; saved as a project and as JPEG, the project reads back the same.
        tabs(w)->findChild<QPushButton*>(QStringLiteral("Button6"))->click();
        QCOMPARE(d.bitmapLayerCount(), 0);
        QVERIFY(d.canvas().samePixels(expected));
        const std::string project = (dir_.path() + QStringLiteral("/card.zrt")).toStdString();
        const std::string jpeg = (dir_.path() + QStringLiteral("/card.jpg")).toStdString();
        WriteDocumentFile(d, project, SaveTarget::Project);
        WriteDocumentFile(d, jpeg, SaveTarget::Jpeg);
        const OpenedFile back = ReadDocumentFile(project);
        QVERIFY(back.canvas.samePixels(expected));
        QCOMPARE(ReadDocumentFile(jpeg).canvas.width(), expected.width());
        shot(&w, QStringLiteral("finished.png"));
        d.MarkSaved();
    }

    void thePhotographBehindTheCardIsDraggedWithTheMouse() {
        TMainForm w;
        w.resize(1200, 800);
        w.show();
        openSample(w);
        Document& d = w.document();
        auto* matview = w.findChild<TThumbStrip*>(QStringLiteral("MATVIEW"));
        waitFilled(matview);
        matview->setSelectedIndex(0);
        tabs(w)->findChild<QPushButton*>(QStringLiteral("Button3"))->click();
        const Layer* photo = d.selection();
        QVERIFY(photo && d.indexOf(photo) == 0);
        auto* view = w.findChild<ImgView*>();
        QWidget* port = view->viewport();
        const FloatRect before = photo->location;
        const QPointF centre = view->canvasToControl(
            QPointF((before.left + before.right) / 2.0, (before.top + before.bottom) / 2.0));
        // A click on the card outside the handles leaves the photograph selected (the card cannot be picked).
        QTest::mouseClick(port, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(d.selection(), photo);
        // A drag inside the photograph moves it behind the window.
        QTest::mousePress(port, Qt::LeftButton, {}, centre.toPoint());
        QMouseEvent move(QEvent::MouseMove, centre + QPointF(30, 20), port->mapToGlobal(centre + QPointF(30, 20)),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
        QTest::mouseRelease(port, Qt::LeftButton, {}, (centre + QPointF(30, 20)).toPoint());
        QVERIFY2(photo->location.left > before.left + 1 && photo->location.top > before.top + 1,
                 "the photograph did not move");
        d.MarkSaved();
    }

    void takingTheFrameOffGivesThePhotographBackAndTheViewClicksAgain() {
        TMainForm w;
        w.show();
        openSample(w);
        Document& d = w.document();
        const Bitmap32 photo = d.canvas();
        auto* matview = w.findChild<TThumbStrip*>(QStringLiteral("MATVIEW"));
        waitFilled(matview);
        matview->setSelectedIndex(0);
        tabs(w)->findChild<QPushButton*>(QStringLiteral("Button3"))->click();
        tabs(w)->findChild<QPushButton*>(QStringLiteral("Button18"))->click();
        QCOMPARE(d.layerCount(), 0);
        QVERIFY(d.canvas().samePixels(photo));
        QCOMPARE(d.undo().undoKind, UndoKind::None);
        d.MarkSaved();
    }

    // A collage of two windows: "Добавить фотографию" fills the second
    // window as the card step filled the first; with both filled it adds a
    // layer as on any picture.
    void aCollageTakesItsSecondPhotographFromTheToolBar() {
        const QString folder = dir_.path() + QStringLiteral("/collage");
        const QString card = makeCard(folder, QStringLiteral("two.jpg"));
        writeText(folder + QStringLiteral("/two.INI"),
                  "[Frame]\r\nx0=400\r\ny0=250\r\nx1=800\r\ny1=500\r\n"
                  "[Frame2]\r\nx0=50\r\ny0=50\r\nx1=200\r\ny1=150\r\n");
        const QString second = dir_.path() + QStringLiteral("/second.png");
        SavePicture(second.toStdString(), Bitmap32(300, 200, 0xFF20A040));
        TMainForm w;
        w.show();
        openSample(w);
        Document& d = w.document();
        RunCardStep(d, card.toStdString(), Mone::None);
        QCOMPARE(NextEmptyWindow(d), 1);
        const int layers = d.bitmapLayerCount();
        w.openNameProvider = [&] { return second; };
        w.action(QStringLiteral("tbAddPhoto"))->trigger();
        QCOMPARE(d.bitmapLayerCount(), layers + 1);
        const Layer& placed = *d.selection();
        QCOMPARE(&d.layer(0), &placed);  // under the card
        QCOMPARE((placed.location.left + placed.location.right) / 2, 150.f);
        QCOMPARE((placed.location.top + placed.location.bottom) / 2, 125.f);
        QVERIFY(placed.cropped);
        QCOMPARE(NextEmptyWindow(d), -1);
        QCOMPARE(w.action(QStringLiteral("actUndo"))->text(), QStringLiteral("Отменить: Добавить фотографию"));
        // Both windows filled: an ordinary layer on top.
        w.action(QStringLiteral("tbAddPhoto"))->trigger();
        QCOMPARE(d.bitmapLayerCount(), layers + 2);
        QVERIFY(!d.selection()->cropped);
        d.MarkSaved();
    }

    // A collage of three windows whose card suggests its words: the card step
    // lays them on as a caption the editor opens again; a click on an empty
    // window asks for its photograph, and files let go over one fill it first.
    void aCollagesEmptyWindowsTakeAClickAndADrop() {
        const QString folder = dir_.path() + QStringLiteral("/collage3");
        const QString card = makeCard(folder, QStringLiteral("three.jpg"));
        writeText(folder + QStringLiteral("/three.INI"),
                  "[Frame]\r\nx0=400\r\ny0=250\r\nx1=800\r\ny1=500\r\n"
                  "[Frame2]\r\nx0=50\r\ny0=50\r\nx1=200\r\ny1=150\r\n"
                  "[Frame3]\r\nx0=1300\r\ny0=50\r\nx1=200\r\ny1=150\r\n"
                  "[Caption]\r\nText=Наш год\r\nFont=DejaVu Serif\r\nSize=20\r\nColor=#803010\r\n"
                  "X=500\r\nY=800\r\nW=600\r\nH=150\r\n");
        const QString second = dir_.path() + QStringLiteral("/second.png");
        const QString third = dir_.path() + QStringLiteral("/third.png");
        SavePicture(second.toStdString(), Bitmap32(300, 200, 0xFF20A040));
        SavePicture(third.toStdString(), Bitmap32(300, 200, 0xFF2040A0));
        TMainForm w;
        w.resize(1200, 800);
        w.show();
        openSample(w);
        Document& d = w.document();
        auto* matview = w.findChild<TThumbStrip*>(QStringLiteral("MATVIEW"));
        matview->setFiles({card});
        matview->setSelectedIndex(0);
        tabs(w)->findChild<QPushButton*>(QStringLiteral("Button3"))->click();
        QCOMPARE(d.cardSession().windows.size(), size_t{3});

        // The card's words: on top, centred in their room, a caption whose text can be edited.
        const Layer& words = d.layer(d.layerCount() - 1);
        QCOMPARE(d.cardSession().caption, &words);
        QVERIFY(words.liveCaption());
        QCOMPARE(words.liveCaption()->lines.front().text, std::string("Наш год"));
        QVERIFY(!words.liveCaption()->family.empty());
        QVERIFY(!words.bitmap.empty());
        QCOMPARE((words.location.left + words.location.right) / 2, 800.f);
        QCOMPARE((words.location.top + words.location.bottom) / 2, 875.f);

        // A click on the third window (the second is empty too) puts the photograph asked for into it.
        auto* view = w.findChild<ImgView*>();
        QVERIFY(!view->mouseHandlerEnabled());
        int asked = 0;
        w.openNameProvider = [&] {
            ++asked;
            return second;
        };
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->canvasToControl(QPointF(1400, 125)).toPoint());
        QCOMPARE(asked, 1);
        const Layer* placed = d.selection();
        QVERIFY(placed && placed->cropped);
        QCOMPARE((placed->location.left + placed->location.right) / 2, 1400.f);
        QCOMPARE(NextEmptyWindow(d), 1);
        // A click on the filled window, or off every window, asks for nothing.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->canvasToControl(QPointF(1400, 125)).toPoint());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->canvasToControl(QPointF(30, 600)).toPoint());
        QCOMPARE(asked, 1);

        // Files let go over the second window: the first of them goes there.
        emit view->filesDropped({third}, QPointF(150, 125));
        placed = d.selection();
        QCOMPARE((placed->location.left + placed->location.right) / 2, 150.f);
        QCOMPARE(NextEmptyWindow(d), -1);
        d.MarkSaved();
    }

    // The card step stopped on the way: nothing chosen, a card, an in-mask or
    // a description that cannot be read. The view is fitted to what the step
    // left, takes clicks only when no card was placed, and the next step asks
    // about no layers of the user's, for there are none.
    void aCardStepStoppedOnTheWay_data() {
        QTest::addColumn<QString>("broken");  // what is spoilt; empty: nothing chosen
        QTest::addColumn<int>("layers");      // bitmap layers the step leaves
        QTest::addColumn<bool>("finishOn");   // "Готово" enabled
        QTest::newRow("nothing chosen") << QString() << 0 << true;
        QTest::newRow("card") << QStringLiteral("card") << 0 << false;
        QTest::newRow("in-mask") << QStringLiteral("inmask") << 1 << false;
        QTest::newRow("description") << QStringLiteral("description") << 1 << false;
    }

    void aCardStepStoppedOnTheWay() {
        QFETCH(QString, broken);
        QFETCH(int, layers);
        QFETCH(bool, finishOn);
        QTemporaryDir folder;
        const QString good = makeCard(folder.path(), QStringLiteral("good.png"));
        const QString card = makeCard(folder.path(), QStringLiteral("bad.png"));
        if (broken == QStringLiteral("card")) writeText(card, "not a picture");
        if (broken == QStringLiteral("inmask")) QFile::remove(folder.path() + QStringLiteral("/Inmask/bad.png"));
        if (broken == QStringLiteral("description")) QFile::remove(folder.path() + QStringLiteral("/bad.INI"));
        TMainForm w;
        w.resize(900, 640);
        w.show();
        QTest::qWait(200);  // the strips filled at start are filled
        Document& d = w.document();
        d.setCanvas(Bitmap32(400, 300, 0xFF3060A0));
        d.TakeCanvasAsPhoto();
        w.view()->setScale(1.f);
        QStringList messages, questions;
        w.messageHandler = [&](const QString& text) { messages << text; };
        w.questionHandler = [&](const QString& q) {
            questions << q;
            return QMessageBox::Yes;
        };
        auto* matview = w.findChild<TThumbStrip*>(QStringLiteral("MATVIEW"));
        matview->setFiles({card, good});
        matview->setSelectedIndex(broken.isEmpty() ? -1 : 0);
        auto* step = tabs(w)->findChild<QPushButton*>(QStringLiteral("Button3"));
        step->click();
        QCOMPARE(messages.size(), 1);
        if (broken.isEmpty()) QCOMPARE(messages.front(), QStringLiteral("Пожалуйста, выберите открытку."));
        QCOMPARE(d.bitmapLayerCount(), layers);
        QCOMPARE(tabs(w)->findChild<QPushButton*>(QStringLiteral("Button6"))->isEnabled(), finishOn);
        QCOMPARE(w.view()->mouseHandlerEnabled(), layers == 0);
        if (layers > 0) {
            QCOMPARE(d.canvas().width(), 1600);
            // Fitted to the window, as a card that went through is.
            QVERIFY(w.view()->scale() < 1.f);
            QVERIFY(1600 * w.view()->scale() <= w.view()->width());
            QVERIFY(1000 * w.view()->scale() <= w.view()->height());
        }
        // The next step replaces what was left without a question.
        matview->setSelectedIndex(1);
        step->click();
        QCOMPARE(questions, QStringList());
        QCOMPARE(d.bitmapLayerCount(), 2);
        QVERIFY(!w.view()->mouseHandlerEnabled());
        d.MarkSaved();
    }

    // "Снять рамку" brings the photograph back before any template and after
    // "Готово" too; the view takes clicks again.
    void takingTheFrameOffWithoutATemplateOnTheView_data() {
        QTest::addColumn<bool>("finished");
        QTest::newRow("before any template") << false;
        QTest::newRow("after Готово") << true;
    }

    void takingTheFrameOffWithoutATemplateOnTheView() {
        QFETCH(bool, finished);
        QTemporaryDir folder;
        const QString card = makeCard(folder.path(), QStringLiteral("card.png"));
        TMainForm w;
        w.show();
        QTest::qWait(200);  // the strips filled at start are filled
        Document& d = w.document();
        const Bitmap32 photo(400, 300, 0xFF3060A0);
        d.setCanvas(photo);
        d.TakeCanvasAsPhoto();
        w.questionHandler = [](const QString&) { return QMessageBox::Yes; };
        if (finished) {
            auto* matview = w.findChild<TThumbStrip*>(QStringLiteral("MATVIEW"));
            matview->setFiles({card});
            matview->setSelectedIndex(0);
            tabs(w)->findChild<QPushButton*>(QStringLiteral("Button3"))->click();
            tabs(w)->findChild<QPushButton*>(QStringLiteral("Button6"))->click();
            QCOMPARE(d.canvas().width(), 1600);
        } else {
            d.AddPhotograph(Bitmap32(20, 20, 0xFFFF0000), 50, 50);
        }
        tabs(w)->findChild<QPushButton*>(QStringLiteral("Button18"))->click();
        QCOMPARE(d.bitmapLayerCount(), 0);
        QVERIFY(d.canvas().samePixels(photo));
        QVERIFY(w.view()->mouseHandlerEnabled());
        d.MarkSaved();
    }

    void thePerspectiveTabWarpsTheCanvasWithTheChosenPreset() {
        TMainForm w;
        w.show();
        openSample(w);
        Document& d = w.document();
        const QSize size(d.canvas().width(), d.canvas().height());
        auto* cpvis = w.findChild<TThumbStrip*>(QStringLiteral("CPVIS"));
        waitFilled(cpvis);
        QCOMPARE(cpvis->count(), 8);
        cpvis->setSelectedIndex(0);  // narrower at the top
        tabs(w)->findChild<QPushButton*>(QStringLiteral("Button13"))->click();
        QCOMPARE(QSize(d.canvas().width(), d.canvas().height()), size);
        QCOMPARE(d.canvas().pixel(0, 0), 0xFFFFFFFFu);  // outside the trapezoid: opaque white
        QCOMPARE(d.undo().undoKind, UndoKind::Holst);
        d.MarkSaved();
    }

    void theCatalogueChoosesACategory() {
        TMainForm w;
        w.show();
        whenShown<TMasterFrame>([this](TMasterFrame* m) {
            auto* view = m->findChild<TThumbStrip*>(QStringLiteral("MasterView"));
            QTRY_VERIFY_WITH_TIMEOUT(view->count() == 6 && !view->filling(), 20000);
            // Squares of 60 with gaps of 4, in a dialog that keeps its size.
            QCOMPARE(view->thumbSize(), 60);
            QCOMPARE(view->gap(), 4);
            QCOMPARE(view->largestSide(), 200);
            QCOMPARE(m->minimumSize(), m->maximumSize());
            view->setSelectedIndex(3);
            shot(m, QStringLiteral("catalogue.png"));
            m->accept();
        });
        tabs(w)->findChild<QPushButton*>(QStringLiteral("Button10"))->click();
        QTRY_COMPARE(w.findChild<QComboBox*>(QStringLiteral("FMode"))->currentIndex(), 3);
    }

    void theCatalogueTitlesTheSixCategoriesOnly_data() {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("titled");
        QTest::addColumn<int>("category");
        QTest::newRow("a seventh picture names no category") << 7 << 6 << 6 << -1;
        QTest::newRow("without a sixth picture") << 5 << 4 << 5 << 4;
    }

    void theCatalogueTitlesTheSixCategoriesOnly() {
        QFETCH(int, pictures);
        QFETCH(int, chosen);
        QFETCH(int, titled);
        QFETCH(int, category);
        QTemporaryDir program;
        QDir(program.path()).mkpath(QStringLiteral("MASTER"));
        for (int i = 0; i < pictures; ++i) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 40, 200, 220));
            QVERIFY(picture.save(program.path() + QStringLiteral("/MASTER/%1.png").arg(i + 1, 2, 10, QLatin1Char('0'))));
        }
        SetProgramFolder(program.path().toStdString());
        TMainForm w;
        w.show();
        auto* fMode = w.findChild<QComboBox*>(QStringLiteral("FMode"));
        fMode->setCurrentIndex(2);
        QStringList titles;
        whenShown<TMasterFrame>([&](TMasterFrame* m) {
            auto* view = m->findChild<TThumbStrip*>(QStringLiteral("MasterView"));
            QTRY_VERIFY_WITH_TIMEOUT(view->count() == pictures && !view->filling(), 20000);
            for (int i = 0; i < view->count(); ++i)
                if (const QString t = view->itemToolTip(i); !t.endsWith(QStringLiteral(".png"))) titles << t;
            view->setSelectedIndex(chosen);
            m->accept();
        });
        tabs(w)->findChild<QPushButton*>(QStringLiteral("Button10"))->click();
        QTRY_COMPARE(fMode->currentIndex(), category);
        QCOMPARE(titles.size(), titled);
        QCOMPARE(titles.first(), QStringLiteral("Классические рамки"));
        if (category < 0) {
            QCOMPARE(fMode->currentText(), QString());
            QCOMPARE(w.findChild<TThumbStrip*>(QStringLiteral("MATVIEW"))->count(), 0);
        }
        SetProgramFolder((dir_.path() + QStringLiteral("/program")).toStdString());
    }

    void aPictureWithATransparentWindowBecomesATemplateOfOnesOwn() {
        const QString data = dir_.path() + QStringLiteral("/data");
        qputenv("XDG_DATA_HOME", data.toUtf8());
        // A card with an oval window, drawn here.
        QImage card(900, 640, QImage::Format_ARGB32);
        {
            QPainter p(&card);
            QLinearGradient g(0, 0, 900, 640);
            g.setColorAt(0, QColor(0x8a, 0x1c, 0x3a));
            g.setColorAt(1, QColor(0xe0, 0x90, 0x40));
            p.fillRect(card.rect(), g);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(0xf8, 0xe0, 0x90), 14));
            p.drawEllipse(QRectF(190, 90, 520, 460));
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.setBrush(Qt::black);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(200, 100, 500, 440));
        }
        const QString own = dir_.path() + QStringLiteral("/oval.png");
        QVERIFY(card.save(own));

        TMainForm w;
        w.resize(1200, 800);
        w.show();
        QString message;
        w.messageHandler = [&](const QString& text) { message = text; };
        openSample(w);
        auto* matview = w.findChild<TThumbStrip*>(QStringLiteral("MATVIEW"));
        waitFilled(matview);
        w.findChild<QComboBox*>(QStringLiteral("FMode"))->setCurrentIndex(3);
        waitFilled(matview);
        const int shipped = matview->count();
        auto* add = tabs(w)->findChild<QPushButton*>(QStringLiteral("AddTemplate"));
        auto* remove = tabs(w)->findChild<QPushButton*>(QStringLiteral("RemoveTemplate"));
        QVERIFY(!remove->isEnabled());

        // A picture without a window is refused (no mask offered), and nothing is written.
        w.questionHandler = [](const QString&) { return QMessageBox::No; };
        add->click();
        QVERIFY2(message.contains(QStringLiteral("нет прозрачного окна")), qPrintable(message));
        QVERIFY(!QDir(data + QStringLiteral("/fotoviramo/Mixes/Cards")).exists());
        QCOMPARE(matview->count(), shipped);

        // The oval: added last to the category and chosen; "Просмотр" puts the photograph behind it.
        w.openNameProvider = [own] { return own; };
        add->click();
        QCOMPARE(matview->count(), shipped + 1);
        QCOMPARE(matview->selectedIndex(), shipped);
        const QString added = matview->files().last();
        // Named by the next number the shipped templates leave free.
        QVERIFY2(added.startsWith(data + QStringLiteral("/fotoviramo/Mixes/Cards/")), qPrintable(added));
        for (const QString& other : matview->files().mid(0, shipped))
            QVERIFY(other.section(QLatin1Char('/'), -1).compare(added.section(QLatin1Char('/'), -1), Qt::CaseInsensitive));
        QVERIFY2(w.statusBar()->currentMessage().contains(QStringLiteral("добавлен в «Открытки»: окно ")),
                 qPrintable(w.statusBar()->currentMessage()));
        QVERIFY(remove->isEnabled());
        tabs(w)->findChild<QPushButton*>(QStringLiteral("Button3"))->click();
        QCOMPARE(w.document().bitmapLayerCount(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!matview->filling(), 20000);
        matview->scrollToIndex(shipped);
        QTest::qWait(200);
        shot(&w, QStringLiteral("own-template.png"));

        // A shipped template cannot be removed; the own one can, after a question.
        matview->setSelectedIndex(0);
        QVERIFY(!remove->isEnabled());
        matview->setSelectedIndex(shipped);
        QString asked;
        w.questionHandler = [&](const QString& q) {
            asked = q;
            return QMessageBox::Yes;
        };
        remove->click();
        QVERIFY(asked.contains(QStringLiteral("Удалить шаблон «%1»").arg(added.section(QLatin1Char('/'), -1))));
        QCOMPARE(matview->count(), shipped);
        QVERIFY(!QFile::exists(added));
        qunsetenv("XDG_DATA_HOME");
    }
};

QTEST_MAIN(CompositionTest)
#include "CompositionTest.moc"
