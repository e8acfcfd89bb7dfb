// The caption editor: its controls, the layers it makes, the ready-made texts.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include "NamedControls.h"
#include "UiTestUtil.h"

#include "core/document/Locations.h"
#include "ui/app/MainUnit.h"
#include "ui/common/CaptionFont.h"
#include "ui/common/PictureImage.h"
#include "ui/text/TextUnit.h"
#include "ui/widgets/ColourButton.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;

class CaptionEditorTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        // The ready-made texts the build puts beside the program; settings stay in the temporary folder.
        QFile::link(QStringLiteral(VIRAMO_BIN_DIR "/BDG"), dir_.path() + QStringLiteral("/BDG"));
        SetProgramFolder(dir_.path().toStdString());
    }
    // Each case starts from the editor's own settings, not from the caption an earlier case made.
    void init() { QFile::remove(dir_.path() + QStringLiteral("/Caption.txt")); }

    void previewsReplaceEachOtherOkKeepsOneCentredCaptionAndCancelRemovesIt() {
        TMainForm w;
        w.resize(1000, 700);
        w.show();
        Document& d = w.document();
        d.setCanvas(Bitmap32(800, 600, 0xFF336699));
        QVERIFY(w.action(QStringLiteral("actAddCaption"))->isEnabled());
        const int before = d.bitmapLayerCount();
        QPointF expectedCentre;
        whenShown<TTexter>([&](TTexter* t) {
            child<QSpinBox>(t, "TexOp")->setValue(80);
            click(t, "Button3");
            click(t, "Button3");
            click(t, "Button3");
            auto* view = w.findChild<ImgView*>();
            const QRect v = view->viewport()->rect();
            expectedCentre = view->controlToCanvas(QPointF(v.width() / 2, v.height() / 2));
            click(t, "Button1");
        });
        w.action(QStringLiteral("actAddCaption"))->trigger();
        QCOMPARE(d.bitmapLayerCount(), before + 1);
        const Layer* caption = d.selection();
        QVERIFY(caption && caption->isBitmap());
        QCOMPARE(caption->bitmap.masterAlpha, 51);
        QCOMPARE(caption->bitmap.filter, StretchFilter::Linear);
        const QPointF centre((caption->location.left + caption->location.right) / 2.0,
                             (caption->location.top + caption->location.bottom) / 2.0);
        QVERIFY(std::abs(centre.x() - expectedCentre.x()) < 0.01);
        QVERIFY(std::abs(centre.y() - expectedCentre.y()) < 0.01);
        QCOMPARE(caption->location.right - caption->location.left, float(caption->bitmap.width()));

        // Preview, then Cancel (Esc): nothing stays. The caption made before is untouched.
        whenShown<TTexter>([&](TTexter* t) {
            click(t, "Button3");
            QCOMPARE(d.bitmapLayerCount(), before + 2);
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(t, &esc);
        });
        w.action(QStringLiteral("actAddCaption"))->trigger();
        QCOMPARE(d.bitmapLayerCount(), before + 1);
        QVERIFY(d.indexOf(caption) >= 0);
        d.MarkSaved();
    }

    void stylesKeepEachOtherAndMissingFontsChangeNothing() {
        TTexter t(nullptr);
        click(&t, "ItBut");
        click(&t, "BoldButton");
        QVERIFY(t.fontChoice().italic);
        QVERIFY(t.fontChoice().bold);
        QVERIFY(child<QToolButton>(&t, "ItBut")->isChecked());
        click(&t, "Under");
        click(&t, "BoldButton");
        QVERIFY(t.fontChoice().italic && t.fontChoice().underline && !t.fontChoice().bold);

        // A special font with neither its family nor its stand-in installed changes nothing.
        const CaptionFontChoice before = t.fontChoice();
        const QStringList installed = ScalableFontFamilies();
        auto* spec = child<QComboBox>(&t, "Spec");
        const SpecialFont& fiery = SpecialFonts().back();
        if (SpecialFontFamily(fiery, installed).isEmpty()) {
            spec->setCurrentText(QString::fromUtf8(fiery.caption));
            QCOMPARE(t.fontChoice().family, before.family);
        }
        QVERIFY(SpecialFontFamily(fiery, {QStringLiteral("DejaVu Sans")}).isEmpty());

        auto* size = child<QComboBox>(&t, "FoSize");
        size->setEditText(QStringLiteral("48"));
        QCOMPARE(t.fontChoice().points, 48);
        size->setEditText(QStringLiteral("4x8"));  // not a whole number: the size stays
        QCOMPARE(t.fontChoice().points, 48);
    }

    // "Огненный" on a machine with neither its family nor its stand-in: the
    // font chosen stays, whatever this machine has installed.
    void theFieryEntryWithoutItsFontChangesNothing() {
        TTexter t(nullptr);
        auto* fonts = child<QComboBox>(&t, "Fontos");
        const SpecialFont& fiery = SpecialFonts().back();
        QCOMPARE(QString::fromUtf8(fiery.caption), QStringLiteral("Огненный"));
        for (const char* family : {fiery.family, fiery.standIn})
            if (const int at = fonts->findData(QString::fromUtf8(family)); at >= 0) fonts->removeItem(at);
        const CaptionFontChoice before = t.fontChoice();
        child<QComboBox>(&t, "Spec")->setCurrentText(QString::fromUtf8(fiery.caption));
        QCOMPARE(t.fontChoice().family, before.family);
        QCOMPARE(t.fontChoice().points, before.points);
    }

    void specialFontsWriteInTheirFamilyElseInACyrillicStandIn() {
        // The table: the named family wins where installed, the stand-in answers otherwise.
        for (const SpecialFont& f : SpecialFonts()) {
            const QString own = QString::fromUtf8(f.family), standIn = QString::fromUtf8(f.standIn);
            if (own.isEmpty()) {
                QVERIFY(SpecialFontFamily(f, {QStringLiteral("Steve")}).isEmpty());
                continue;
            }
            QVERIFY2(!standIn.isEmpty() && *f.package, f.caption);
            QCOMPARE(SpecialFontFamily(f, {standIn, own}), own);
            QCOMPARE(SpecialFontFamily(f, {QStringLiteral("DejaVu Sans"), standIn}), standIn);
            QVERIFY(SpecialFontFamily(f, {own.toLower(), QStringLiteral("DejaVu Sans")}).isEmpty());
        }
        // In the dialog, on this machine: every entry whose stand-in is installed
        // selects it, and it writes Russian.
        const QStringList installed = ScalableFontFamilies();
        TTexter t(nullptr);
        auto* spec = child<QComboBox>(&t, "Spec");
        int answered = 0;
        for (size_t i = 1; i < SpecialFonts().size(); ++i) {
            const SpecialFont& f = SpecialFonts()[i];
            const QString expected = SpecialFontFamily(f, installed);
            spec->setCurrentIndex(static_cast<int>(i));
            if (expected.isEmpty()) continue;
            ++answered;
            QCOMPARE(t.fontChoice().family, expected);
            QVERIFY2(WritesCyrillic(expected), qPrintable(expected));
            QVERIFY(child<QLabel>(&t, "CyrillicNote")->isHidden());
        }
        if (answered == 0) QSKIP("no special font or stand-in is installed (scripts/setup.sh installs them)");
    }

    void fontsWithoutCyrillicAreMarkedAndSaySoForARussianText() {
        TTexter t(nullptr);
        auto* fonts = child<QComboBox>(&t, "Fontos");
        auto* note = child<QLabel>(&t, "CyrillicNote");
        auto* text = child<QTextEdit>(&t, "Rtf");
        int latin = -1, cyrillic = -1;
        for (int i = 0; i < fonts->count(); ++i) {
            const QString family = fonts->itemData(i).toString();
            const bool writes = WritesCyrillic(family);
            // The mark: a suffix and grey text; the entry still means the family alone.
            QCOMPARE(fonts->itemText(i) == family, writes);
            QCOMPARE(fonts->itemData(i, Qt::ForegroundRole).isValid(), !writes);
            if (!writes && latin < 0) latin = i;
            if (writes && cyrillic < 0) cyrillic = i;
        }
        if (latin < 0 || cyrillic < 0) QSKIP("needs installed fonts with and without Cyrillic");
        QVERIFY(fonts->itemText(latin).endsWith(QStringLiteral(" — без кириллицы")));

        text->setPlainText(QStringLiteral("Text"));
        fonts->setCurrentIndex(latin);
        QCOMPARE(t.fontChoice().family, fonts->itemData(latin).toString());
        QVERIFY(note->isHidden());  // a Latin text is written whole
        text->setPlainText(QStringLiteral("С днём рождения"));
        QVERIFY(!note->isHidden());
        QVERIFY(note->text().contains(fonts->itemData(latin).toString()));
        fonts->setCurrentIndex(cyrillic);
        QVERIFY(note->isHidden());
        fonts->setCurrentIndex(latin);
        QVERIFY(!note->isHidden());
        text->setPlainText(QStringLiteral("Happy birthday"));
        QVERIFY(note->isHidden());
    }

    void arialIsAnsweredByTheSystemsFontAliases() {
        const QStringList families = ScalableFontFamilies();
        if (!families.contains(QStringLiteral("Arial")) && !families.contains(QStringLiteral("Liberation Sans")))
            QSKIP("neither Arial nor Liberation Sans is installed");
        TTexter t(nullptr);
        const QString shown = child<QComboBox>(&t, "Fontos")->currentText();
        QVERIFY2(shown == QStringLiteral("Arial") || shown == QStringLiteral("Liberation Sans"), qPrintable(shown));
        QCOMPARE(t.fontChoice().family, shown);
        QCOMPARE(t.fontChoice().points, 30);
    }

    void theTextIsRenderedWithItsMarginsAlignmentsAndCoverage() {
        TTexter t(nullptr);
        auto* rtf = child<QTextEdit>(&t, "Rtf");
        QCOMPARE(rtf->toPlainText(), QStringLiteral("Text"));
        const QtCaptionFont font(MakeCaptionQFont(t.fontChoice(), t.dotsPerInch()));
        const Bitmap32 mask = t.RenderIt(555);
        QCOMPARE(mask.height(), font.lineHeight() + 10);
        QCOMPARE(mask.width(), font.width("Text") + font.width("  "));
        bool inked = false;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x) {
                const Color32 p = mask.pixel(x, y);
                if (y < 5 || y >= mask.height() - 5) QCOMPARE(AlphaOf(p), 0);  // the margins
                inked |= AlphaOf(p) == 255;
            }
        QVERIFY(inked);

        // Three paragraphs, three alignments, set through the buttons.
        rtf->setPlainText(QStringLiteral("С днём рождения!\nЖелаем счастья\nи радости"));
        QTextCursor c(rtf->document());
        rtf->setTextCursor(c);
        click(&t, "ToolButton12");
        c.movePosition(QTextCursor::NextBlock);
        rtf->setTextCursor(c);
        click(&t, "ToolButton13");
        c.movePosition(QTextCursor::NextBlock);
        rtf->setTextCursor(c);
        click(&t, "ToolButton14");
        const std::vector<CaptionLine> lines = t.lines();
        QCOMPARE(lines.size(), size_t(3));
        QCOMPARE(lines[0].alignment, CaptionAlignment::Left);
        QCOMPARE(lines[1].alignment, CaptionAlignment::Centre);
        QCOMPARE(lines[2].alignment, CaptionAlignment::Right);
        QCOMPARE(QString::fromStdString(lines[1].text), QStringLiteral("Желаем счастья"));

        // A transparent background: the text colour everywhere, alpha the letters.
        {
            auto* fo = child<ColourButton>(&t, "FoColo");
            fo->setColour(QColor(200, 30, 60));
            emit fo->colourChosen(fo->colour());  // as the palette does
        }
        const Bitmap32 picture = t.RenderIt(7);
        int partly = 0;
        for (size_t i = 0; i < picture.pixelCount(); ++i) {
            QCOMPARE(picture.bits()[i] & 0xFFFFFFu, 0xC81E3Cu);
            partly += AlphaOf(picture.bits()[i]) > 0 && AlphaOf(picture.bits()[i]) < 255;
        }
        QVERIFY(partly > 0);  // anti-aliased edges

        // With the background: an opaque rectangle of the background colour with the text on it.
        child<QCheckBox>(&t, "Alpha")->setChecked(false);
        {
            auto* bc = child<ColourButton>(&t, "BcColo");
            bc->setColour(QColor(255, 250, 205));
            emit bc->colourChosen(bc->colour());
        }
        const Bitmap32 opaque = t.RenderIt(7);
        QCOMPARE(opaque.pixel(0, 0), 0xFFFFFACDu);
        for (size_t i = 0; i < opaque.pixelCount(); ++i) QCOMPARE(AlphaOf(opaque.bits()[i]), 255);

        if (const QByteArray f = qgetenv("VIRAMO_SCREENSHOTS"); !f.isEmpty()) {
            t.resize(640, 420);
            t.show();
            QTest::qWait(50);
            t.grab().save(QString::fromUtf8(f) + QStringLiteral("/caption-editor.png"));
        }
    }

    // The caption's one painter draws every line as Qt draws it on
    // premultiplied pixels, a painter a line, the picture then made straight
    // by Qt: on transparent black and on an opaque background, with ink past
    // the line's band (an italic, an underline, letters with marks), lines
    // overlapping, and a caption running off its surface. The text's colour
    // stays itself where the letters' edges are partly covered. Letters too
    // large for Qt's own cache are drawn once and copied to whole pixels: the
    // same ink in the same places, within a pixel.
    void onePainterDrawsTheCaptionAsAPainterALineDid_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("styled");
        QTest::addColumn<quint32>("background");
        for (const int points : {40, 72}) {
            const QByteArray size = QByteArray::number(points) + " pt, ";
            QTest::newRow(size + "plain, transparent") << points << false << quint32(0x00000000);
            QTest::newRow(size + "italic underlined, transparent") << points << true << quint32(0x00000000);
            QTest::newRow(size + "plain, opaque") << points << false << quint32(0xFFFFFACD);
            QTest::newRow(size + "italic underlined, opaque") << points << true << quint32(0xFFFFFACD);
        }
    }
    void onePainterDrawsTheCaptionAsAPainterALineDid() {
        QFETCH(int, points);
        QFETCH(bool, styled);
        QFETCH(quint32, background);
        CaptionFontChoice choice;
        choice.points = points;
        choice.italic = choice.underline = styled;
        const QFont qfont = MakeCaptionQFont(choice);
        const QtCaptionFont font(qfont);
        const int h = font.lineHeight();
        struct Placed {
            int x, y;
            const char* text;
        };
        // The last line reaches past the bottom and the right; the third overlaps the second.
        const Placed lines[] = {{1, 5, " Йожик ёлка Ü"},
                                {30, 5 + h, " Щедрый ждёт"},
                                {12, 5 + h + h / 2, " gjpqy"},
                                {5 * h, 5 + 3 * h - h / 3, " Последняя строка"}};
        const int width = 9 * h, height = 5 + 3 * h;
        Bitmap32 through(width, height, background);
        {
            const std::unique_ptr<CaptionFont::Pen> pen = font.pen(through, 0xFFC81E3C);
            for (const Placed& l : lines) pen->draw(l.x, l.y, l.text);
        }
        // Qt's own drawing and conversion, a painter a line.
        QImage reference(width, height, QImage::Format_ARGB32_Premultiplied);
        reference.fill(qPremultiply(background));
        for (const Placed& l : lines) {
            QPainter p(&reference);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            p.setFont(qfont);
            p.setPen(QColor::fromRgba(0xFFC81E3C));
            p.drawText(l.x, l.y + QFontMetrics(qfont).ascent(), QString::fromUtf8(l.text));
        }
        reference.convertTo(QImage::Format_ARGB32);
        const bool transparent = (background >> 24) == 0;
        // How much of a pixel the letters cover, 0..255, read off its alpha or
        // off its green (0xFA under the background, 0x1E under the text).
        auto coverage = [&](Color32 p) {
            return transparent ? int(AlphaOf(p)) : std::clamp((0xFA - int(GreenOf(p))) * 255 / (0xFA - 0x1E), 0, 255);
        };
        int differs = 0, offColour = 0;
        long long inkOurs = 0, inkQt = 0;
        QRect boxOurs, boxQt;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Color32 a = through.pixel(x, y), b = reference.pixel(x, y);
                // Qt's conversion may round a colour the other way.
                differs += AlphaOf(a) != AlphaOf(b) || std::abs(int(RedOf(a)) - int(RedOf(b))) > 1 ||
                           std::abs(int(GreenOf(a)) - int(GreenOf(b))) > 1 ||
                           std::abs(int(BlueOf(a)) - int(BlueOf(b))) > 1;
                inkOurs += coverage(a);
                inkQt += coverage(b);
                if (coverage(a) > 128) boxOurs |= QRect(x, y, 1, 1);
                if (coverage(b) > 128) boxQt |= QRect(x, y, 1, 1);
                // Straight colour under any coverage, as near as a premultiplied
                // colour under that coverage can tell it.
                const int slack = AlphaOf(a) > 0 ? 1 + 255 / int(AlphaOf(a)) : 0;
                offColour += transparent && AlphaOf(a) > 0 &&
                             (std::abs(int(RedOf(a)) - 0xC8) > slack || std::abs(int(GreenOf(a)) - 0x1E) > slack ||
                              std::abs(int(BlueOf(a)) - 0x3C) > slack);
            }
        QVERIFY(inkQt > 1000 * 255);
        QCOMPARE(offColour, 0);
        if (qfont.pixelSize() <= 64) {
            QCOMPARE(differs, 0);
            return;
        }
        QVERIFY2(std::abs(inkOurs - inkQt) * 100 < inkQt * 2,
                 qPrintable(QStringLiteral("ink %1 against Qt's %2").arg(inkOurs).arg(inkQt)));
        for (const int d : {boxOurs.left() - boxQt.left(), boxOurs.top() - boxQt.top(), boxOurs.right() - boxQt.right(),
                            boxOurs.bottom() - boxQt.bottom()})
            QVERIFY2(std::abs(d) <= 1, qPrintable(QStringLiteral("the letters' box moved by %1").arg(d)));
    }

    void readyMadeTextsAreCopiedIntoTheCaption() {
        TTexter t(nullptr);
        auto* choice = child<QTextEdit>(&t, "Choice");
        // A card wants greetings most: they are shown at start.
        QCOMPARE(child<QComboBox>(&t, "Greet")->currentText(), QStringLiteral("Поздравления"));
        QVERIFY(!choice->toPlainText().isEmpty());
        child<QComboBox>(&t, "Greet")->setCurrentText(QStringLiteral("Русские пословицы"));
        QVERIFY(!choice->toPlainText().isEmpty());
        QTextCursor c(choice->document());
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        choice->setTextCursor(c);
        const QString first = c.selectedText();
        click(&t, "Button5");
        QCOMPARE(child<QTabWidget>(&t, "")->currentIndex(), 0);
        QCOMPARE(child<QTextEdit>(&t, "Rtf")->toPlainText(), first);
        // Nothing selected: the caption is a single empty line, one line high and two spaces wide.
        choice->setTextCursor(QTextCursor(choice->document()));
        click(&t, "Button5");
        QCOMPARE(child<QTextEdit>(&t, "Rtf")->toPlainText(), QString());
        QCOMPARE(t.lines().size(), size_t(1));
        QCOMPARE(t.lines().front().text, std::string());
        const QtCaptionFont font(MakeCaptionQFont(t.fontChoice(), t.dotsPerInch()));
        QCOMPARE(t.RenderIt(555).height(), font.lineHeight() + 10);
        // Once the user empties the editor, the caption has no line at all.
        child<QTextEdit>(&t, "Rtf")->setPlainText(QStringLiteral("x"));
        child<QTextEdit>(&t, "Rtf")->clear();
        QCOMPARE(t.RenderIt(555).height(), 10);
    }

    void withoutArialTheEditorKeepsTimesNewRoman_data() {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QString>("entry");
        QTest::newRow("Arial") << QStringList{QStringLiteral("Aardvark"), QStringLiteral("Arial"),
                                              QStringLiteral("Times New Roman")}
                               << QStringLiteral("Arial");
        QTest::newRow("no Arial") << QStringList{QStringLiteral("Aardvark"), QStringLiteral("Times New Roman")}
                                  << QStringLiteral("Times New Roman");
        QTest::newRow("neither") << QStringList{QStringLiteral("Aardvark Display"), QStringLiteral("Zebra Script")}
                                 << QString();
    }

    void withoutArialTheEditorKeepsTimesNewRoman() {
        QFETCH(QStringList, families);
        QFETCH(QString, entry);
        QCOMPARE(StartingFontEntry(families), entry);
        if (!entry.isEmpty()) return;
        // With no entry chosen the editor keeps its own font, named in the list's box.
        TTexter t(nullptr);
        auto* fontos = child<QComboBox>(&t, "Fontos");
        const QString before = t.fontChoice().family;
        fontos->setCurrentIndex(-1);
        child<QComboBox>(&t, "FoSize")->setEditText(QStringLiteral("31"));
        QCOMPARE(t.fontChoice().points, 31);
        QCOMPARE(t.fontChoice().family, before);
        QCOMPARE(fontos->placeholderText(), QStringLiteral("Times New Roman"));
    }
};

QTEST_MAIN(CaptionEditorTest)
#include "CaptionEditorTest.moc"
