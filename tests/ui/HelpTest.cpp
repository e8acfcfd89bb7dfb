// The help beside the program: every command of the window is described in
// it, its links and pictures lead to files, the "Справка" entries open its
// pages, and F1 on a system without a browser opens the program's own help
// window at the contents page.
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QToolButton>

#include "core/document/Locations.h"
#include "UiTestUtil.h"
#include "ui/app/HelpWindow.h"
#include "ui/app/MainUnit.h"
#include "ui/common/Links.h"

namespace {

// The build copies content/Help here.
const QString kHelpFolder = QStringLiteral(VIRAMO_BIN_DIR "/Help");

// Larger pictures make the help slow to open and the repository heavy.
constexpr qint64 kMaxPictureBytes = 400 * 1024;

QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

QStringList pageNames() { return QDir(kHelpFolder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name); }

}  // namespace

class HelpTest : public QObject {
    Q_OBJECT
    QTemporaryDir program_;

    QList<QUrl> mailed_;

public slots:
    void mailTo(const QUrl& url) { mailed_ << url; }

private slots:
    void init() {
        // A program folder of its own with the built help in it; nothing else of the build is touched.
        QVERIFY(QFile::link(kHelpFolder, program_.filePath(QStringLiteral("Help"))) ||
                QFileInfo::exists(program_.filePath(QStringLiteral("Help"))));
        viramo::SetProgramFolder(program_.path().toStdString());
        HelpBrowserAvailable() = [] { return false; };
    }

    void everyCommandIsDescribed() {
        QString allText;
        for (const QString& page : pageNames()) {
            const QString html = readText(kHelpFolder + QLatin1Char('/') + page);
            allText += QTextDocumentFragment::fromHtml(html).toPlainText().simplified() + QLatin1Char('\n');
        }
        TMainForm w;
        QStringList captions;
        // Every row of the action table, the tool-bar and shortcut-only ones included.
        for (QAction* a : w.findChildren<QAction*>())
            if (a->objectName().startsWith(QStringLiteral("act")) || a->objectName().startsWith(QStringLiteral("tb")))
                captions << a->text();
        // The menus, their sub-menus and the layer pop-up with its own captions;
        // a dialog's drop-down lists are its own.
        for (QMenu* m : w.findChildren<QMenu*>())
            for (QAction* a : InDialog(m) ? QList<QAction*>() : m->actions())
                if (!a->isSeparator() && !a->text().isEmpty() && !a->objectName().startsWith(QStringLiteral("recent")))
                    captions << a->text();
        captions.removeDuplicates();
        QVERIFY(captions.size() > 80);
        QStringList missing;
        for (const QString& c : captions)
            if (!allText.contains(c.simplified())) missing << c;
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the help: ") + missing.join(QStringLiteral(" | "))));
    }

    void linksAndPicturesLeadToFiles() {
        const QStringList pages = pageNames();
        QVERIFY(pages.contains(QStringLiteral("index.html")));
        const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
        const QRegularExpression scheme(QStringLiteral("^[a-z]+:"));
        QStringList broken;
        QSet<QString> linkedFromContents;
        for (const QString& page : pages) {
            const QString html = readText(kHelpFolder + QLatin1Char('/') + page);
            for (const QRegularExpressionMatch& m : reference.globalMatch(html)) {
                const QString target = m.captured(1);
                if (scheme.match(target).hasMatch()) continue;  // mail and web addresses
                const QString file = target.section(QLatin1Char('#'), 0, 0);
                const QString place = target.section(QLatin1Char('#'), 1);
                if (page == QStringLiteral("index.html")) linkedFromContents.insert(file);
                const QString path = kHelpFolder + QLatin1Char('/') + (file.isEmpty() ? page : file);
                if (!QFileInfo(path).isFile()) {
                    broken << page + QStringLiteral(" → ") + target;
                    continue;
                }
                if (!place.isEmpty() && !readText(path).contains(QStringLiteral("id=\"%1\"").arg(place)))
                    broken << page + QStringLiteral(" → ") + target + QStringLiteral(" (no such place)");
                if (file.startsWith(QStringLiteral("img/")) && QFileInfo(path).size() > kMaxPictureBytes)
                    broken << page + QStringLiteral(" → ") + target + QStringLiteral(" (too large)");
            }
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
        // The contents page leads to every page.
        for (const QString& page : pages)
            if (page != QStringLiteral("index.html"))
                QVERIFY2(linkedFromContents.contains(page), qPrintable(page + QStringLiteral(" is not in the contents")));
    }

    void helpEntriesOpenPagesOfTheHelp() {
        TMainForm w;
        const struct {
            const char* action;
            const char* page;
        } entries[] = {
            {"actExamples", links::kExamples}, {"actNewTemplates", links::kTemplates}, {"actSite", links::kSite}};
        for (const auto& e : entries) {
            QAction* a = w.action(QString::fromUtf8(e.action));
            QVERIFY(a);
            QVERIFY2(a->isEnabled(), e.action);
            const QString expected = QFileInfo(kHelpFolder + QLatin1Char('/') +
                                               QString::fromUtf8(e.page).section(QLatin1Char('/'), 1))
                                         .canonicalFilePath();
            QVERIFY2(!expected.isEmpty(), e.page);  // the page is there (else a message box would wait)
            a->trigger();
            auto* help = w.findChild<THelpWindow*>();
            QVERIFY(help && help->isVisible());
            QCOMPARE(QFileInfo(help->page().toLocalFile()).canonicalFilePath(), expected);
            QVERIFY(!help->browser()->toPlainText().trimmed().isEmpty());
        }
        // The support page gives the address the About box writes to.
        const QString mail = QString::fromUtf8(links::kSupportMail).section(QLatin1Char(':'), 1);
        QVERIFY(readText(kHelpFolder + QStringLiteral("/support.html")).contains(mail));
    }

    // "Техническая поддержка" starts a new message to the support address in the mail program.
    void supportWritesANewMessage() {
        TMainForm w;
        mailed_.clear();
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "mailTo");
        w.action(QStringLiteral("actSupport"))->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QCOMPARE(mailed_, QList<QUrl>{QUrl(QString::fromUtf8(links::kSupportMail))});
        auto* help = w.findChild<THelpWindow*>();
        QVERIFY(!help || !help->isVisible());
    }

    void f1WithoutBrowserOpensTheHelpWindowAtTheContents() {
        TMainForm w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(!w.findChild<THelpWindow*>());
        QTest::keyClick(&w, Qt::Key_F1);
        auto* help = w.findChild<THelpWindow*>();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(QFileInfo(help->page().toLocalFile()).fileName(), QStringLiteral("index.html"));
        QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("Содержание")) ||
                help->browser()->toPlainText().contains(QStringLiteral("Открытка шаг за шагом")));
        // A link followed, then "Назад" and "Содержание" bring the contents back.
        help->browser()->setSource(help->page().resolved(QUrl(QStringLiteral("card.html"))));
        QCOMPARE(QFileInfo(help->page().toLocalFile()).fileName(), QStringLiteral("card.html"));
        help->findChild<QToolButton*>(QStringLiteral("HelpBack"))->click();
        QCOMPARE(QFileInfo(help->page().toLocalFile()).fileName(), QStringLiteral("index.html"));
        help->browser()->setSource(help->page().resolved(QUrl(QStringLiteral("file.html"))));
        help->findChild<QToolButton*>(QStringLiteral("HelpContents"))->click();
        QCOMPARE(QFileInfo(help->page().toLocalFile()).fileName(), QStringLiteral("index.html"));
        w.document().MarkUnchanged();
    }
};

QTEST_MAIN(HelpTest)
#include "HelpTest.moc"
