// A caption placed on a card stays a caption: saved in the project, opened
// again, changed in the editor in its place and taken back in one step.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include "NamedControls.h"
#include "UiTestUtil.h"

#include "core/commands/Caption.h"
#include "core/document/Locations.h"
#include "ui/app/MainUnit.h"
#include "ui/text/TextUnit.h"
#include "ui/widgets/ColourButton.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;

namespace {

// Midpoint of a placement, so a caption redrawn at a new size can be checked for staying centred
// on the same spot.
QPointF centreOf(const FloatRect& r) { return {(r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0}; }

// Walks from the highest index down and returns the first bitmap layer, whether or not it holds a
// caption; nullptr when there is none. Callers check liveCaption themselves.
const Layer* topCaption(const Document& d) {
    for (int i = d.layerCount(); i-- > 0;)
        if (d.layer(i).isBitmap()) return &d.layer(i);
    return nullptr;
}

}  // namespace

class CaptionChangeTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Every file the test writes goes under dir_, which is also the program folder.
    QString path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

    // The editor made a caption of the text, bold, red on an opaque yellow ground, 20 % transparent.
    static void makeGreeting(TTexter* t, const QString& text) {
        t->findChild<QTextEdit*>(QStringLiteral("Rtf"))->setPlainText(text);
        // Clicked only when unchecked, because a click on a checked button would turn bold off.
        if (!child<QToolButton>(t, "BoldButton")->isChecked()) click(t, "BoldButton");
        // The later checks expect ToolButton13 checked and the reopened caption's alignment to be
        // Centre.
        click(t, "ToolButton13");
        child<ColourButton>(t, "FoColo")->setColour(QColor(200, 20, 30));
        child<ColourButton>(t, "BcColo")->setColour(QColor(250, 240, 60));
        // Unchecking Alpha gives the opaque ground: the kept style must have transparentBackground
        // false.
        child<QCheckBox>(t, "Alpha")->setChecked(false);
        child<QSpinBox>(t, "TexOp")->setValue(20);
    }

private slots:
    void initTestCase() { SetProgramFolder(dir_.path().toStdString()); }
    // Runs before each case, so the editor starts from its own settings, not from the caption an
    // earlier case left in Caption.txt.
    void init() { QFile::remove(path(QStringLiteral("Caption.txt"))); }

    void aCaptionIsMadeSavedReopenedChangedInPlaceAndTakenBack() {
        const QString project = path(QStringLiteral("card.zrt"));
        {
            TMainForm w;
            w.resize(1000, 700);
            w.show();
            w.document().setCanvas(Bitmap32(800, 600, 0xFF336699));
            whenShown<TTexter>([&](TTexter* t) {
                makeGreeting(t, QStringLiteral("С днём рождения!"));
                click(t, "Button1");
            });
            w.action(QStringLiteral("actAddCaption"))->trigger();
            const Layer* made = w.document().selection();
            QVERIFY(made && made->liveCaption());
            // The user makes it twice as large.
            const FloatRect r = made->location;
            w.document().SetLayerLocation(
                *made, FloatRect{r.left, r.top, r.left + 2 * (r.right - r.left), r.top + 2 * (r.bottom - r.top)});
            // Answers the save-as question without a dialog: name "card" with no extension and
            // entry 1. The project is then expected as card.zrt.
            w.saveNameProvider = [&](QString& name, int& entry) {
                name = path(QStringLiteral("card"));
                entry = 1;
                return true;
            };
            QVERIFY(w.SaveAsClick(1));
        }
        TMainForm w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(w.OpenFileByPath(project));
        Document& d = w.document();
        const Layer* caption = topCaption(d);
        QVERIFY(caption && caption->liveCaption());
        const CaptionSource& kept = *caption->liveCaption();
        QCOMPARE(kept.lines.size(), size_t(1));
        QCOMPARE(QString::fromStdString(kept.lines[0].text), QStringLiteral("С днём рождения!"));
        QCOMPARE(kept.lines[0].alignment, CaptionAlignment::Centre);
        QVERIFY(kept.bold && !kept.italic);
        // 0xFFC8141E is the red chosen in makeGreeting, fully opaque: 200 = 0xC8, 20 = 0x14, 30 =
        // 0x1E. Likewise 0xFFFAF03C is 250, 240, 60.
        QCOMPARE(kept.style.text, Color32(0xFFC8141E));
        QCOMPARE(kept.style.background, Color32(0xFFFAF03C));
        QVERIFY(!kept.style.transparentBackground);
        QCOMPARE(kept.style.transparency, 20);

        const FloatRect before = caption->location;
        // On-canvas width over bitmap width. After the doubling above it is 2, compared within
        // 1e-3 because the placement is in floats.
        const double scale = (before.right - before.left) / caption->bitmap.width();
        QVERIFY(std::abs(scale - 2.0) < 1e-3);
        // Index and count are taken now, to prove the edit replaces the caption in its place
        // rather than adding a layer.
        const int index = d.indexOf(caption);
        const int layers = d.bitmapLayerCount();
        d.SetSelection(caption);
        QVERIFY(w.action(QStringLiteral("actEditCaption"))->isEnabled());
        bool shownAsMade = false;
        // The editor must reopen holding the saved text, bold, centring, opacity 20, the opaque
        // ground and the red; the result is kept in shownAsMade and checked after the dialog
        // closes.
        whenShown<TTexter>([&](TTexter* t) {
            auto* text = t->findChild<QTextEdit*>(QStringLiteral("Rtf"));
            shownAsMade = text->toPlainText() == QStringLiteral("С днём рождения!") &&
                          child<QToolButton>(t, "BoldButton")->isChecked() &&
                          child<QToolButton>(t, "ToolButton13")->isChecked() &&
                          child<QSpinBox>(t, "TexOp")->value() == 20 && !child<QCheckBox>(t, "Alpha")->isChecked() &&
                          child<ColourButton>(t, "FoColo")->colour() == QColor(200, 20, 30);
            text->selectAll();
            // Replaces the selected text and leaves the cursor at the end, so the next insert
            // appends ", мама!" to it.
            text->insertPlainText(QStringLiteral("С днём рождения"));
            click(t, "Button3");  // previews replace each other in the caption's place
            text->insertPlainText(QStringLiteral(", мама!"));
            click(t, "Button3");
            click(t, "Button1");
        });
        w.action(QStringLiteral("actEditCaption"))->trigger();
        QVERIFY(shownAsMade);
        // Two previews and the OK together leave the layer count unchanged.
        QCOMPARE(d.bitmapLayerCount(), layers);
        const Layer* changed = d.selection();
        QVERIFY(changed && changed->liveCaption());
        QCOMPARE(QString::fromStdString(changed->liveCaption()->lines[0].text),
                 QStringLiteral("С днём рождения, мама!"));
        QCOMPARE(d.indexOf(changed), index);
        // Accepts either a wider bitmap for the longer text or a different layer object; both show
        // the picture was made again.
        QVERIFY(changed->bitmap.width() > caption->bitmap.width() || changed != caption);
        const QPointF c0 = centreOf(before), c1 = centreOf(changed->location);
        // The longer caption keeps its centre to within 0.01 and, below, its doubled scale.
        QVERIFY(std::abs(c0.x() - c1.x()) < 0.01 && std::abs(c0.y() - c1.y()) < 0.01);
        QVERIFY(std::abs((changed->location.right - changed->location.left) / changed->bitmap.width() - scale) < 1e-3);
        // The Undo tooltip names one step, the caption change.
        QCOMPARE(w.action(QStringLiteral("tbUndo"))->toolTip(), QStringLiteral("Отменить: Изменить надпись"));

        // One step takes it all back: the text, the picture and the placement.
        w.action(QStringLiteral("tbUndo"))->trigger();
        QCOMPARE(d.bitmapLayerCount(), layers);
        const Layer* back = topCaption(d);
        QVERIFY(back && back->liveCaption());
        QCOMPARE(QString::fromStdString(back->liveCaption()->lines[0].text), QStringLiteral("С днём рождения!"));
        // Undo brings back the first text and the exact placement in that one step.
        QCOMPARE(back->location, before);
        w.document().MarkSaved();
    }

    void aDoubleClickOpensTheEditorAndCancelLeavesTheCaption() {
        TMainForm w;
        w.resize(1000, 700);
        w.show();
        Document& d = w.document();
        d.setCanvas(Bitmap32(800, 600, 0xFF336699));
        whenShown<TTexter>([&](TTexter* t) {
            makeGreeting(t, QStringLiteral("Привет"));
            click(t, "Button1");
        });
        w.action(QStringLiteral("actAddCaption"))->trigger();
        const Layer* caption = d.selection();
        QVERIFY(caption);
        const FloatRect placed = caption->location;
        // With nothing selected, the double click itself has to find the caption under the
        // pointer.
        d.SetSelection(nullptr);
        QString seen;
        whenShown<TTexter>([&](TTexter* t) {
            seen = t->findChild<QTextEdit*>(QStringLiteral("Rtf"))->toPlainText();
            t->findChild<QTextEdit*>(QStringLiteral("Rtf"))->setPlainText(QStringLiteral("Пока"));
            click(t, "Button3");  // a preview in its place
            click(t, "Button2");  // and "Отмена"
        });
        auto* view = w.findChild<ImgView*>();
        // The canvas centre of the caption is converted to viewport coordinates for the double
        // click.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->canvasToControl(centreOf(placed)).toPoint());
        // QTRY_ polls until the editor has run the callback, or the wait times out.
        QTRY_COMPARE(seen, QStringLiteral("Привет"));
        QTRY_VERIFY(!w.findChild<TTexter*>()->isVisible());
        // Cancel removed the preview, so the caption is the only bitmap layer and keeps its text
        // and placement.
        QCOMPARE(d.bitmapLayerCount(), 1);
        const Layer* still = topCaption(d);
        QCOMPARE(QString::fromStdString(still->liveCaption()->lines[0].text), QStringLiteral("Привет"));
        QCOMPARE(still->location, placed);
        w.document().MarkSaved();
    }

    void aPictureOrACaptionWithoutItsFontSaysWhyItCannotBeChanged() {
        TMainForm w;
        w.show();
        Document& d = w.document();
        d.setCanvas(Bitmap32(300, 200, 0xFF336699));
        QString said;
        // Messages are captured here instead of being shown, so the test can read the reason
        // given.
        w.messageHandler = [&](const QString& text) { said = text; };
        bool opened = false;
        whenShown<TTexter>(
            [&](TTexter* t) {
                // Set only if the editor appears; 314 later verifies that it never did.
                opened = true;
                click(t, "Button2");
            },
            20);

        // A plain photograph with no caption source: the message must call it a picture.
        d.AddPhotograph(Bitmap32(40, 30, 0xFF00FF00), 100, 100);  // a caption of an older file is such a picture
        w.action(QStringLiteral("actEditCaption"))->trigger();
        QVERIFY2(said.contains(QStringLiteral("рисунок")), qPrintable(said));

        said.clear();
        auto layer = CaptionLayer(Bitmap32(40, 20, 0xFF000000), 0, 100, 100);
        CaptionSource source;
        source.lines = {{"Текст", CaptionAlignment::Left}};
        // The family named here is meant to be absent, so the message must quote it and say it is
        // not installed.
        source.family = "Шрифт, которого нет";
        layer->caption = std::make_shared<const CaptionSource>(source);
        layer->captionPixels = layer->pixelVersion;
        AddCaptionLayer(d, std::move(layer));
        w.action(QStringLiteral("actEditCaption"))->trigger();
        QVERIFY2(
            said.contains(QStringLiteral("«Шрифт, которого нет»")) && said.contains(QStringLiteral("не установлен")),
            qPrintable(said));
        // Waits 300 ms so a late editor would have had time to appear before opened is checked.
        QTest::qWait(300);
        QVERIFY(!opened);
        d.MarkSaved();
    }

    // init removes Caption.txt only between cases. Within this case the first window's settings
    // must reach a second, new window: the same text, bold, opacity and ground colour.
    void theLastSettingsStartTheNextCaptionAndTheNextRun() {
        {
            TMainForm w;
            w.show();
            w.document().setCanvas(Bitmap32(300, 200, 0xFF336699));
            whenShown<TTexter>([&](TTexter* t) {
                makeGreeting(t, QStringLiteral("С 8 Марта!"));
                click(t, "Button1");
            });
            w.action(QStringLiteral("actAddCaption"))->trigger();
            w.document().MarkSaved();
        }
        TMainForm w;
        w.show();
        w.document().setCanvas(Bitmap32(300, 200, 0xFF336699));
        bool asLeft = false;
        whenShown<TTexter>([&](TTexter* t) {
            asLeft = t->findChild<QTextEdit*>(QStringLiteral("Rtf"))->toPlainText() == QStringLiteral("С 8 Марта!") &&
                     child<QToolButton>(t, "BoldButton")->isChecked() && child<QSpinBox>(t, "TexOp")->value() == 20 &&
                     child<ColourButton>(t, "BcColo")->colour() == QColor(250, 240, 60);
            click(t, "Button2");
        });
        w.action(QStringLiteral("actAddCaption"))->trigger();
        QVERIFY(asLeft);
        w.document().MarkSaved();
    }

    // The size keeps its proportion to the canvas: 30 points on a canvas 600 pixels high.
    void theDefaultSizeFollowsTheCanvas() {
        // Points are the canvas height over 20, so 1240 gives 62 and 4800 gives 240. The final 600
        // returns to 30 after larger canvases, so the size is worked out again each time, not
        // kept.
        const struct { int height, points; } cases[] = {{600, 30}, {1240, 62}, {300, 15}, {4800, 240}, {600, 30}};
        TMainForm w;
        w.show();
        for (const auto& c : cases) {
            // Width is 1.5 times the height, 900 x 600 for the first case.
            w.document().setCanvas(Bitmap32(c.height * 3 / 2, c.height, 0xFFFFFFFF));
            int shown = 0;
            whenShown<TTexter>([&](TTexter* t) {
                // Reads only the starting size, then cancels, so no caption layer is left behind.
                shown = t->fontChoice().points;
                click(t, "Button2");
            });
            w.action(QStringLiteral("actAddCaption"))->trigger();
            QCOMPARE(shown, c.points);
        }
        w.document().MarkSaved();
    }

    // The editor stands beside the window, so the preview in the middle of the card is seen.
    void theEditorOpensBesideTheCard() {
        TMainForm w;
        // Placed at the screen's corner, which leaves room on the screen beside the 700-wide
        // window.
        w.setGeometry(0, 0, 700, 600);
        w.show();
        w.document().setCanvas(Bitmap32(600, 400, 0xFFFFFFFF));
        QRect editor;
        whenShown<TTexter>([&](TTexter* t) {
            editor = t->frameGeometry();
            click(t, "Button2");
        });
        w.action(QStringLiteral("actAddCaption"))->trigger();
        QVERIFY(editor.isValid());
        auto* view = w.findChild<ImgView*>();
        // The middle of the card's view, in screen coordinates, to compare with the editor's
        // frame.
        const QPoint middle = view->viewport()->mapToGlobal(view->viewport()->rect().center());
        QVERIFY2(!editor.contains(middle),
                 qPrintable(QStringLiteral("the editor %1,%2 %3x%4 covers the middle of the card %5,%6 (window %7)")
                                .arg(editor.x())
                                .arg(editor.y())
                                .arg(editor.width())
                                .arg(editor.height())
                                .arg(middle.x())
                                .arg(middle.y())
                                .arg(w.frameGeometry().width())));
        w.document().MarkSaved();
    }

    // "== title ==" lines head sections, listed to jump to.
    void readyTextsWithHeadingsHaveSectionsToJumpTo() {
        // Written under the program folder, where the editor reads its ready texts from BDG.
        QDir().mkpath(path(QStringLiteral("BDG")));
        QFile f(path(QStringLiteral("BDG/Birthday.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QString text = QStringLiteral("== Новый год ==\n");
        // Sixty lines, each followed by a blank line, push the second heading far down, so jumping
        // to it must scroll.
        for (int i = 0; i < 60; ++i) text += QStringLiteral("Снег идёт, строка %1\n\n").arg(i);
        // The third heading has two spaces inside its marks; sections() still lists it trimmed.
        text += QStringLiteral("== 8 Марта ==\nС праздником весны!\n\n==  День рождения  ==\nРасти большой!\n");
        f.write(text.toUtf8());
        f.close();
        TTexter t(nullptr);
        t.resize(600, 400);
        t.show();
        QCOMPARE(t.sections(), (QStringList{QStringLiteral("Новый год"), QStringLiteral("8 Марта"),
                                            QStringLiteral("День рождения")}));
        auto* choice = t.findChild<QTextEdit*>(QStringLiteral("Choice"));
        QVERIFY(!choice->toPlainText().contains(QStringLiteral("==")));  // the marks are not shown
        // The second tab is made current and given a moment, so the scroll and cursor checks below
        // are made on a shown text box.
        t.findChild<QTabWidget*>()->setCurrentIndex(1);
        QTest::qWait(20);
        // Index 1 is the second heading, "8 Марта": the cursor must land on it, scrolled into
        // view.
        t.showSection(1);
        QCOMPARE(choice->textCursor().block().text(), QStringLiteral("8 Марта"));
        QVERIFY(choice->verticalScrollBar()->value() > 0);
        QVERIFY(choice->cursorRect().top() >= 0 && choice->cursorRect().top() < choice->viewport()->height());
        // Removed so the ready texts of later runs do not include this file.
        QFile::remove(path(QStringLiteral("BDG/Birthday.txt")));
    }
};

QTEST_MAIN(CaptionChangeTest)
#include "CaptionChangeTest.moc"
