// A name is never markup: folders and files named like HTML are shown as the
// text they are, in messages, the recovery question, labels and tool-tips,
// and nothing they seem to name is read.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include "UiTestUtil.h"

#include "core/codecs/Picture.h"
#include "core/document/Locations.h"
#include "core/document/Recovery.h"
#include "core/util/FileIO.h"
#include "ui/app/MainUnit.h"
#include "ui/widgets/PlainText.h"

using namespace viramo;

namespace {

// Bytes this process has read so far, from any file or device.
qint64 bytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return 0;
}

constexpr qint64 kReadAllowance = 64 << 20;

// What a message box showed, and how, when it was closed.
struct SeenBox {
    QString text, labelText;
    Qt::TextFormat format = Qt::AutoText, labelFormat = Qt::AutoText;
    bool seen = false;
};

// Looks at the next message box that shows, then presses its button of that text (or closes it).
void watchNextBox(SeenBox& seen, const QString& press = {}) {
    whenShown<QMessageBox>([&seen, press](QMessageBox* box) {
        seen.seen = true;
        seen.text = box->text();
        seen.format = box->textFormat();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            seen.labelText = label->text();
            seen.labelFormat = label->textFormat();
        }
        for (QAbstractButton* b : box->buttons())
            if (!press.isEmpty() && b->text() == press) return b->click();
        box->done(0);
    });
}

}  // namespace

class PlainTextTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

private slots:
    void initTestCase() {
        QVERIFY(QDir().mkpath(path(QStringLiteral("program"))));
        SetProgramFolder(path(QStringLiteral("program")).toStdString());
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
        qputenv("XDG_STATE_HOME", path(QStringLiteral("state")).toUtf8());
    }

    // A damaged project in a folder named like markup: the message names it
    // literally, and /dev/zero, which the name seems to show, is never read.
    void aDamagedProjectInAFolderNamedLikeMarkupIsNamedLiterally() {
        for (const QString folder : {QStringLiteral("<img src=/dev/zero>"), QStringLiteral("<b>x</b>")}) {
            QVERIFY(QDir().mkpath(path(folder)));
            const QString project = path(folder + QStringLiteral("/card.zrt"));
            WriteFileAtomic(project.toStdString(), Bytes(300, 'z'));
            TMainForm w;
            w.show();
            SeenBox box;
            watchNextBox(box);
            const qint64 before = bytesRead();
            QVERIFY(!w.OpenFileByPath(project));
            QVERIFY2(bytesRead() - before < kReadAllowance, qPrintable(QString::number(bytesRead() - before)));
            QVERIFY(box.seen);
            QVERIFY2(box.text.contains(QDir::toNativeSeparators(project)), qPrintable(box.text));
            QCOMPARE(box.format, Qt::PlainText);
            QCOMPARE(box.labelFormat, Qt::PlainText);
            QCOMPARE(box.labelText, box.text);
        }
    }

    // A recovery whose document is named like markup, offered at start.
    void theRecoveryQuestionShowsTheNameLiterally() {
        const std::string folder = RecoveryFolder();
        QVERIFY(!folder.empty());
        Document doc;
        doc.setCanvas(GradientPicture(40, 30));
        WriteRecovery(folder, "editor-1-gone-1", doc.TakeSnapshot(), "<img src=/dev/zero>", "");
        TMainForm w;
        SeenBox box;
        watchNextBox(box, QStringLiteral("Позже"));
        const qint64 before = bytesRead();
        w.show();
        QTRY_VERIFY(box.seen);
        QVERIFY(bytesRead() - before < kReadAllowance);
        QVERIFY(box.text.contains(QStringLiteral("«<img src=/dev/zero>»")));
        QCOMPARE(box.labelFormat, Qt::PlainText);
        QCOMPARE(FindRecoveries(folder).size(), size_t(1));  // "Позже": kept for the next start
        RemoveRecovery(folder, "editor-1-gone-1");
    }

    // The status bar's path, the start page's recent entries: plain labels.
    void labelsThatShowPathsAreInPlainText() {
        const QString folder = path(QStringLiteral("<b>x</b>"));
        QVERIFY(QDir().mkpath(folder));
        const QString photo = folder + QStringLiteral("/<i>photo.png");
        SavePicture(photo.toStdString(), GradientPicture(40, 30));
        const std::string recent = photo.toStdString() + "\r\n";
        WriteFileAtomic(path(QStringLiteral("program/Dirs.lst")).toStdString(), Bytes(recent.begin(), recent.end()));
        TMainForm w;
        w.show();
        QVERIFY(w.OpenFileByPath(photo));
        QCOMPARE(w.statusText(0), photo);
        int named = 0;
        for (QLabel* label : w.findChildren<QLabel*>()) {
            if (!label->text().contains(QStringLiteral("<i>"))) continue;
            ++named;
            QVERIFY2(label->textFormat() == Qt::PlainText,
                     qPrintable(label->objectName() + QLatin1Char(' ') + label->text()));
        }
        QVERIFY(named >= 2);  // the status bar and the start page's first entry
    }

    // A tool-tip made of a name shows the name as written.
    void toolTipsShowNamesAsWritten() {
        for (const QString name : {QStringLiteral("<img src=/dev/zero>"), QStringLiteral("<b>x</b> & y.jpg"),
                                   QStringLiteral("&lt;b&gt;"), QStringLiteral("«Фото» 1.jpg\nне читается")}) {
            const QString tip = PlainToolTip(name);
            QVERIFY(Qt::mightBeRichText(tip));  // taken as escaped markup, never guessed plain
            QTextDocument shown;
            shown.setHtml(tip);
            QCOMPARE(shown.toPlainText(), name);
        }
    }
};

QTEST_MAIN(PlainTextTest)
#include "PlainTextTest.moc"
