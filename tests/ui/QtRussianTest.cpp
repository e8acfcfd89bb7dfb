// Qt's own words in Russian: the file dialog's buttons from Qt's catalogue and
// the folder type the catalogue lacks.
#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QtTest>

#include "ui/app/QtRussian.h"

class QtRussianTest : public QObject {
    Q_OBJECT
private slots:
    void qtsDialogsSpeakRussian() {
        // After installation, the folder type from the icon provider reads "Папка". Text found in
        // no catalogue comes back unchanged.
        InstallQtRussian(*QCoreApplication::instance());
        QCOMPARE(QAbstractFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("Папка"));
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Something else"),
                 QStringLiteral("Something else"));
        // The rest needs Qt's Russian catalogue file, so without it the test is skipped rather
        // than failed.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm")))
            QSKIP("qt6-translations-l10n is not installed");
        QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Открыть"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    }
};

QTEST_MAIN(QtRussianTest)
#include "QtRussianTest.moc"
