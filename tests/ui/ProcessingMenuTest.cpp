// Every entry of "Обработка", triggered on a small picture as a user would,
// each dialog accepted as it opens: the picture changes, the
// command leaves one undo record that brings the picture back, and the
// changed-mark is set. The entries are read from the menu itself, so an effect
// added to the registry is checked here without a line of its own.
#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <set>

#include "UiTestUtil.h"

#include "core/document/Locations.h"
#include "core/document/Undo.h"
#include "core/fx/Registry.h"
#include "ui/app/MainUnit.h"
#include "ui/processing/Brosa.h"
#include "ui/processing/EffectDialog.h"
#include "ui/widgets/GaugeBar.h"

using namespace viramo;

namespace {

// 200 x 120: wide enough for the mosaic's blocks (a width of 150 or more), with
// a gradient, a block and a diagonal for the effects that move pixels.
Bitmap32 Picture() {
    Bitmap32 b(200, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            int r = x, g = y * 2, bl = (x * 3 + y) & 255;
            if (x >= 40 && x < 90 && y >= 30 && y < 70) r = g = bl = 240;
            if (x - y == 50) r = g = bl = 10;
            b.setPixel(x, y, MakeColor32(r, g, bl));
        }
    return b;
}

// The commands of "Обработка" that are no effect of the registry.
const std::set<QString> kOwnCommands = {QStringLiteral("actPerspective"), QStringLiteral("actEffectCatalogue"),
                                        QStringLiteral("actFlatten")};

void collect(QMenu* menu, QStringList& names) {
    for (QAction* a : menu->actions()) {
        if (a->menu()) collect(a->menu(), names);
        else if (!a->isSeparator()) names << a->objectName();
    }
}

// Counts the undo records the document takes.
struct UndoRecords : DocumentListener {
    int count = 0;
    void documentChanged(unsigned changes) override {
        if (changes & kUndoChanged) ++count;
    }
};

// Answers whatever dialog the command opens with OK: the effect catalogue
// with its "Негатив" chosen, an effect's dialog with its gauges at the middle
// of their ranges (spray and posterize do nothing at their first value, 1),
// every other one as it opens. Once its command has ended it answers nothing,
// so a command that opens no dialog leaves nothing behind for the next one.
struct DialogAnswer {
    std::shared_ptr<bool> live = std::make_shared<bool>(true);
    DialogAnswer();
    ~DialogAnswer() { *live = false; }
};

DialogAnswer::DialogAnswer() {
    whenShown<QDialog>([live = live](QDialog* dialog) {
        if (!*live) return;
        if (auto* browser = qobject_cast<TBrowser*>(dialog)) {
            auto* view = browser->findChild<QListWidget*>(QStringLiteral("FView"));
            view->setCurrentRow(4);
            view->currentItem()->setSelected(true);
            browser->findChild<QPushButton*>()->click();  // OK is the first button
            return;
        }
        if (auto* effect = qobject_cast<TEffectDialog*>(dialog)) {
            if (const QByteArray f = qgetenv("VIRAMO_SCREENSHOTS"); !f.isEmpty()) {
                // The dialog, and the window with its preview on the picture.
                const QString shots = QString::fromUtf8(f) + QStringLiteral("/effect-%1").arg(effect->effect());
                effect->grab().save(shots + QStringLiteral(".png"));
                effect->findChild<QPushButton*>(QStringLiteral("Button3"))->click();  // "Просмотр"
                QTest::qWait(300);
                effect->parentWidget()->grab().save(shots + QStringLiteral("-preview.png"));
            }
            for (TGaugeBar* g : dialog->findChildren<TGaugeBar*>())
                g->setPosition((g->slider()->minimum() + g->slider()->maximum()) / 2);
        }
        dialog->accept();
    });
}

}  // namespace

class ProcessingMenuTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void init() {
        QDir(dir_.path()).mkpath(QStringLiteral("program"));
        SetProgramFolder((dir_.path() + QStringLiteral("/program")).toStdString());
    }

    void everyEntryChangesThePictureWithOneUndoRecord_data() {
        QTest::addColumn<QString>("action");
        TMainForm w;
        QStringList names;
        collect(w.findChild<QMenu*>(QStringLiteral("mnProcessing")), names);
        std::set<QString> effects;
        for (const EffectMenuItem& item : EffectMenu()) effects.insert(QString::fromUtf8(item.entry->action));
        for (const QString& name : names) {
            // Each entry is an effect of the registry or one of the menu's own commands.
            QVERIFY2(effects.count(name) || kOwnCommands.count(name), qPrintable(name));
            QTest::newRow(qPrintable(name)) << name;
        }
        QCOMPARE(names.size(), static_cast<int>(effects.size() + kOwnCommands.size()));
    }

    void everyEntryChangesThePictureWithOneUndoRecord() {
        QFETCH(QString, action);
        UndoRecords records;
        TMainForm w;
        w.show();
        Document& d = w.document();
        d.SetUndoSteps(1);  // the one-step table: a layer added or merged is no record
        d.setCanvas(Picture());
        // A layer to merge for "Склеить все слои"; the others work on the canvas.
        const Layer& layer = d.AddPhotograph(Bitmap32(40, 30, MakeColor32(20, 200, 60)), 150, 80);
        // A shadow works on a layer only: it gets the layer selected.
        const bool onLayer = action == QStringLiteral("actShadow");
        if (!onLayer) d.SetSelection(nullptr);
        const FloatRect place = layer.location;
        d.MarkSaved();
        d.addListener(&records);
        const Bitmap32 before = d.canvas();
        w.colourProvider = [](PlatformColor&) { return true; };  // the colour offered
        QString message;
        w.messageHandler = [&](const QString& text) { message = text; };

        if (const QByteArray f = qgetenv("VIRAMO_SCREENSHOTS");
            !f.isEmpty() && action == QStringLiteral("actVignette")) {
            // The menu open at "Эффекты", as the user finds the entry.
            auto* menu = w.findChild<QMenu*>(QStringLiteral("mnProcessing"));
            menu->popup(w.mapToGlobal(QPoint(120, 40)));
            QTest::qWait(100);
            for (QAction* a : menu->actions())
                if (a->menu() && a->text() == QStringLiteral("Эффекты")) menu->setActiveAction(a);
            QTest::qWait(400);
            w.screen()->grabWindow(0).save(QString::fromUtf8(f) + QStringLiteral("/processing-menu.png"));
            menu->hide();
        }
        const DialogAnswer answer;
        QVERIFY(w.action(action)->isEnabled());
        w.action(action)->trigger();
        QVERIFY2(message.isEmpty(), qPrintable(message));

        if (onLayer) {
            QVERIFY(layer.bitmap.width() > 40 && layer.location.right > place.right);
            QVERIFY(d.canvas().samePixels(before));
        } else {
            QVERIFY(!d.canvas().samePixels(before));
        }
        QCOMPARE(d.modifiedMark(), kMarkChanged);
        // Flattening keeps no record: the layers it merges are gone for good.
        QCOMPARE(records.count, action == QStringLiteral("actFlatten") ? 0 : 1);
        if (records.count == 1) {
            QVERIFY(Undo(d));
            QVERIFY(d.canvas().samePixels(before));
            QCOMPARE(layer.bitmap.width(), 40);
            QCOMPARE(layer.location.right, place.right);
        }
        d.MarkSaved();
    }
};

QTEST_MAIN(ProcessingMenuTest)
#include "ProcessingMenuTest.moc"
