// Nothing the user made is lost: a card made from a photograph never goes
// over the photograph's file, a project given a template keeps its layers for
// "Снять рамку", cancelling any step changes nothing, and unsaved work comes
// back after the program ended without closing.
#include <QAction>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include "UiTestUtil.h"

#include <sys/stat.h>

#include "core/codecs/Picture.h"
#include "core/document/Locations.h"
#include "core/document/ProjectFile.h"
#include "core/document/Recovery.h"
#include "core/util/FileIO.h"
#include "ui/app/MainUnit.h"
#include "ui/cards/CMStart.h"
#include "ui/widgets/ThumbStrip.h"

using namespace viramo;

class KeepWorkTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
    static Bytes bytes(const QString& p) { return ReadFileBytes(p.toStdString()); }

    // A photograph of the user's, with something in it a save would change.
    QString photograph(const QString& name) {
        Bitmap32 b(160, 120);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) b.setPixel(x, y, MakeColor32(x, y * 2, 90));
        SaveOptions o;
        o.jpegQuality = 90;
        SavePicture(path(name).toStdString(), b, o);
        return path(name);
    }

    // Opens a file as "Открыть" does and waits for the templates to be listed.
    static void open(TMainForm& w, const QString& file) {
        w.openNameProvider = [file] { return file; };
        w.action(QStringLiteral("actOpen"))->trigger();
        auto* strip = w.findChild<TThumbStrip*>(QStringLiteral("MATVIEW"));
        QTRY_VERIFY_WITH_TIMEOUT(strip->count() > 0 && !strip->filling(), 20000);
    }
    static void chooseTemplate(TMainForm& w) {
        auto* strip = w.findChild<TThumbStrip*>(QStringLiteral("MATVIEW"));
        strip->setSelectedIndex(0);
        emit strip->doubleClicked(0);
    }
    static void click(TMainForm& w, const char* button) {
        w.findChild<QPushButton*>(QString::fromUtf8(button))->click();
    }
    // The whole recoveries in the folder, whichever editor's.
    static int recoveriesOnDisk() {
        return static_cast<int>(
            QDir(QString::fromStdString(RecoveryFolder())).entryList({QStringLiteral("*.info")}, QDir::Files).size());
    }
    // A window that restores the first recovery it is offered; the questions asked go to asked.
    static void restoreOnStart(TMainForm& w, QStringList& asked) {
        w.choiceHandler = [&asked](const QString& q, const QStringList& answers) {
            asked << q;
            return static_cast<int>(answers.indexOf(QStringLiteral("Восстановить")));
        };
    }
    // An edited photograph whose recovery is written, then a crash: the window
    // ends without closing. Returns what it showed.
    Bitmap32 crashWithUnsavedWork(const QString& name) {
        auto* first = new TMainForm;
        first->show();
        open(*first, photograph(name));
        first->document().AddPhotograph(Bitmap32(30, 20, 0xFF00A0FF), 50, 40);
        first->document().AddPhotograph(Bitmap32(10, 10, 0xFFFF0000), 80, 80);
        first->document().MarkChanged();
        first->Autosave();
        first->WaitForAutosave();
        const Bitmap32 seen = first->document().Flatten();
        delete first;  // ended without closing: no question, nothing removed
        return seen;
    }

private slots:
    void initTestCase() {
        // A program folder with one small template: a card with a window in the middle.
        const QString program = path(QStringLiteral("program"));
        QDir().mkpath(program + QStringLiteral("/Mixes/Classic/Inmask"));
        SetProgramFolder(program.toStdString());
        SavePicture((program + QStringLiteral("/Mixes/Classic/01.jpg")).toStdString(), Bitmap32(200, 150, 0xFFC08040));
        Bitmap32 mask(200, 150, 0xFFFFFFFF);
        for (int y = 40; y < 110; ++y)
            for (int x = 50; x < 150; ++x) mask.setPixel(x, y, 0xFF000000);
        SavePicture((program + QStringLiteral("/Mixes/Classic/Inmask/01.jpg")).toStdString(), mask);
        const std::string ini = "[Frame]\r\nx0=50\r\ny0=40\r\nx1=100\r\ny1=70\r\n";
        WriteFileAtomic((program + QStringLiteral("/Mixes/Classic/01.INI")).toStdString(), Bytes(ini.begin(), ini.end()));
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
        qputenv("XDG_STATE_HOME", path(QStringLiteral("state")).toUtf8());
    }

    void theCardNeverGoesOverThePhotographItWasMadeFrom() {
        const QString photo = photograph(QStringLiteral("IMG_0042.jpg"));
        const Bytes original = bytes(photo);
        TMainForm w;
        w.show();
        open(w, photo);
        chooseTemplate(w);
        QCOMPARE(w.document().bitmapLayerCount(), 2);
        click(w, "Button6");  // "Готово"
        // Ctrl+O, "Да" to "Сохранить изображение?": the card asks for a name of its own,
        // in the photograph's folder; cancelling it keeps everything.
        QStringList questions;
        w.questionHandler = [&](const QString& q) {
            questions << q;
            return QMessageBox::Yes;
        };
        QString offered;
        int entry = 0;
        w.saveNameProvider = [&](QString& name, int& e) {
            offered = name;
            entry = e;
            return false;
        };
        w.openNameProvider = [&] { return path(QStringLiteral("never-opened.jpg")); };
        w.action(QStringLiteral("actOpen"))->trigger();
        QCOMPARE(questions.value(0), QStringLiteral("Сохранить изображение?"));
        QCOMPARE(offered, path(QStringLiteral("IMG_0042 открытка")));
        QCOMPARE(entry, 3);
        QCOMPARE(w.documentPath(), photo);  // the open did not happen
        QVERIFY(bytes(photo) == original);
        // "Сохранить" likewise; the card goes where the user says.
        w.saveNameProvider = [&](QString& name, int& e) {
            name = path(QStringLiteral("IMG_0042 открытка"));
            e = 5;
            return true;
        };
        QVERIFY(w.SaveClick());
        QVERIFY(bytes(photo) == original);
        QCOMPARE(w.documentPath(), path(QStringLiteral("IMG_0042 открытка.png")));
        QCOMPARE(LoadPicture(w.documentPath().toStdString()).width(), 200);
        // Once it has a file of its own, "Сохранить" writes that file.
        w.saveNameProvider = [&](QString&, int&) -> bool {
            QTest::qFail("asked for a name again", __FILE__, __LINE__);
            return false;
        };
        w.document().MarkChanged();
        QVERIFY(w.SaveClick());
        QVERIFY(bytes(photo) == original);
    }

    void aProjectGivenATemplateComesBackWholeWithSnjatRamku() {
        Document made;
        made.setCanvas(Bitmap32(120, 90, 0xFF3060A0));
        made.AddPhotograph(Bitmap32(40, 30, 0xFFE0E020), 30, 30);
        made.AddPhotograph(Bitmap32(20, 20, 0xFF20E020), 90, 60);
        const QString project = path(QStringLiteral("card.zrt"));
        SaveProject(made, project.toStdString());
        const Bitmap32 seen = made.Flatten();

        TMainForm w;
        w.show();
        open(w, project);
        Document& d = w.document();
        QCOMPARE(d.bitmapLayerCount(), 2);
        // "Нет" to the question: the layers stay, nothing happens.
        QStringList questions;
        QMessageBox::StandardButton answer = QMessageBox::No;
        w.questionHandler = [&](const QString& q) {
            questions << q;
            return answer;
        };
        chooseTemplate(w);
        QCOMPARE(questions.size(), 1);
        QCOMPARE(d.bitmapLayerCount(), 2);
        QCOMPARE(d.modifiedMark(), kMarkSaved);
        // "Да": the template receives the picture as it was seen.
        answer = QMessageBox::Yes;
        chooseTemplate(w);
        QCOMPARE(d.bitmapLayerCount(), 2);  // the card and the photograph
        QVERIFY(d.sourcePhoto().samePixels(seen));
        // A caption added to the card would be dropped by another template: asked first.
        d.AddPhotograph(Bitmap32(10, 10, 0xFF000000), 20, 20);
        answer = QMessageBox::No;
        chooseTemplate(w);
        QCOMPARE(questions.size(), 3);
        QCOMPARE(d.bitmapLayerCount(), 3);
        // "Снять рамку": the project exactly as it was, layers, file and mark included.
        click(w, "Button18");
        QCOMPARE(d.bitmapLayerCount(), 2);
        QVERIFY(d.canvas().samePixels(made.canvas()));
        QVERIFY(d.Flatten().samePixels(seen));
        QCOMPARE(w.documentPath(), project);
        QCOMPARE(d.modifiedMark(), kMarkSaved);
    }

    void cancellingNewProjectChangesNothing() {
        const QString photo = photograph(QStringLiteral("kept.jpg"));
        TMainForm w;
        w.show();
        open(w, photo);
        Document& d = w.document();
        d.MarkChanged();
        const QString title = w.windowTitle();
        for (const QMessageBox::StandardButton a : {QMessageBox::No, QMessageBox::Cancel}) {
            w.questionHandler = [a](const QString&) { return a; };
            // "Нет" leads on to the page dialog; cancel that too.
            whenShown<TTemplates>([](TTemplates* t) { t->reject(); });
            w.action(QStringLiteral("actNew"))->trigger();
            QCOMPARE(w.documentPath(), photo);
            QCOMPARE(d.modifiedMark(), kMarkChanged);
            QCOMPARE(d.canvas().width(), 160);
            QTRY_COMPARE(w.windowTitle(), title);
            if (a == QMessageBox::Cancel) {
                // The page dialog never showed: close the pending watcher's chance.
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (auto* tt = qobject_cast<TTemplates*>(t); tt && tt->isVisible()) tt->reject();
            }
        }
    }

    void unsavedWorkComesBackAfterACrash() {
        QDir(path(QStringLiteral("state"))).removeRecursively();
        const Bitmap32 seen = crashWithUnsavedWork(QStringLiteral("crash.jpg"));
        const std::vector<RecoveryEntry> left = FindRecoveries(RecoveryFolder());
        QCOMPARE(left.size(), size_t(1));
        QCOMPARE(QString::fromStdString(left[0].name), QStringLiteral("crash.jpg"));

        TMainForm next;
        QStringList asked;
        restoreOnStart(next, asked);
        next.show();  // the start offers it
        QTRY_COMPARE(asked.size(), 1);
        QVERIFY(asked[0].contains(QStringLiteral("crash.jpg")));
        Document& d = next.document();
        QCOMPARE(d.bitmapLayerCount(), 2);
        QVERIFY(d.Flatten().samePixels(seen));
        QCOMPARE(d.modifiedMark(), kMarkChanged);
        QVERIFY(next.documentPath().isEmpty());  // the photograph's file is not the work's
        QVERIFY(FindRecoveries(RecoveryFolder()).empty());  // the restored one is this window's now
        // Its own recovery is written at once and takes the old one's place.
        next.WaitForAutosave();
        QCOMPARE(recoveriesOnDisk(), 1);
        // A normal close after saving leaves nothing to recover.
        next.questionHandler = [](const QString&) { return QMessageBox::No; };
        next.close();
        QCOMPARE(recoveriesOnDisk(), 0);
    }

    // "Восстановить", then a second crash before the next autosave: the work comes back again.
    void restoredWorkSurvivesASecondCrash() {
        QDir(path(QStringLiteral("state"))).removeRecursively();
        const Bitmap32 seen = crashWithUnsavedWork(QStringLiteral("twice.jpg"));
        QStringList asked;
        auto* second = new TMainForm;
        restoreOnStart(*second, asked);
        second->show();
        QTRY_COMPARE(asked.size(), 1);
        QVERIFY(second->document().Flatten().samePixels(seen));
        second->WaitForAutosave();
        delete second;  // the second crash, long before the two minutes of the timer

        TMainForm third;
        restoreOnStart(third, asked);
        third.show();
        QTRY_COMPARE(asked.size(), 2);
        QVERIFY(third.document().Flatten().samePixels(seen));
        // Saved: nothing is left to offer.
        third.saveNameProvider = [&](QString& name, int& entry) {
            name = path(QStringLiteral("twice"));
            entry = 1;
            return true;
        };
        QVERIFY(third.SaveClick());
        QCOMPARE(recoveriesOnDisk(), 0);
    }

    // A folder others may write in is not the program's own: autosaving is
    // off, the user is told once, and nothing is written there.
    void aRecoveryFolderOpenToOthersTurnsAutosaveOffAndSaysWhy() {
        const QString folder = QString::fromStdString(OpenRecoveryFolder().path);
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(folder.toLocal8Bit().constData(), 0777) == 0);
        TMainForm w;
        QStringList messages;
        w.messageHandler = [&](const QString& m) { messages << m; };
        w.show();
        QTRY_COMPARE(messages.size(), 1);
        QVERIFY(messages[0].startsWith(QStringLiteral("Автосохранение выключено")));
        QVERIFY(messages[0].contains(QDir::toNativeSeparators(folder)));
        open(w, photograph(QStringLiteral("open.jpg")));
        w.document().MarkChanged();
        w.Autosave();
        w.WaitForAutosave();
        QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        QCOMPARE(messages.size(), 1);
        QVERIFY(::chmod(folder.toLocal8Bit().constData(), 0700) == 0);
    }

    // A value of "Options.txt" autosaving cannot take keeps the default, and the status bar says so once.
    void aBadAutosaveSettingKeepsTheDefaultAndIsTold() {
        const QString options = path(QStringLiteral("program/Options.txt"));
        const std::string text = "# autosave-minutes=0\nautosave-minutes=abc\n";
        WriteFileAtomic(options.toStdString(), Bytes(text.begin(), text.end()));
        TMainForm w;
        w.show();
        QTRY_VERIFY(w.statusBar()->currentMessage().contains(QStringLiteral("autosave-minutes=abc")));
        QVERIFY(w.statusBar()->currentMessage().contains(QStringLiteral("используется 2")));
        QFile::remove(options);
    }
};

QTEST_MAIN(KeepWorkTest)
#include "KeepWorkTest.moc"
