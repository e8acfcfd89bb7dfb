// The file dialogs' filters, made from the codec table, say what they said
// when they were written by hand, but for the types they had drifted from:
// ".hif" opened but was offered nowhere, "Добавить шаблон..." offered
// "*.heic" but not "*.heif" (nor "*.hif"), and "Добавить фотографию" had TIFF
// among all its types but no entry of its own.
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

#include "ui/common/OpenFilters.h"

namespace {

// Each entry with its patterns sorted: the dialogs whose order was never given
// are compared by what they offer.
QStringList sortedEntries(const QString& filter) {
    QStringList entries;
    static const QRegularExpression entry(QStringLiteral("^(.*) \\((.*)\\)$"));
    for (const QString& e : filter.split(QStringLiteral(";;"))) {
        const QRegularExpressionMatch m = entry.match(e);
        if (!m.hasMatch()) return {QStringLiteral("not an entry: ") + e};
        QStringList patterns = m.captured(2).split(QLatin1Char(' '));
        patterns.sort();
        entries << m.captured(1) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries;
}

}  // namespace

class FileFiltersTest : public QObject {
    Q_OBJECT

private slots:
    void filters_data() {
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("drift");  // "was=>is" replacements made in the text before
        QTest::addColumn<bool>("ordered");   // the order of the entries and patterns is the program's own

        const QString hif = QStringLiteral(
            "*.heic *.heif *.avif=>*.heic *.heif *.hif *.avif|"
            "HEIF Image (*.heic *.heif)=>HEIF Image (*.heic *.heif *.hif)");
        QTest::newRow("Открыть")
            << filters::Open()
            << QStringLiteral(
                   "All supported formats (*.zrt *.gif *.jpg *.jpeg *.bmp *.ico *.emf *.wmf *.png *.tif *.tiff *.heic "
                   "*.heif *.avif *.webp);;GIF Image (*.gif);;JPEG Image File (*.jpg *.jpeg);;Bitmaps (*.bmp);;Icons "
                   "(*.ico);;Enhanced Metafiles (*.emf);;Metafiles (*.wmf);;Проекты Фото ВИРАМО (*.zrt);;PNG Image "
                   "(*.png);;TIFF Image (*.tif *.tiff);;HEIF Image (*.heic *.heif);;AVIF Image (*.avif);;WebP Image "
                   "(*.webp)")
            << hif << true;
        QTest::newRow("Добавить фотографию")
            << filters::AddPhoto()
            << QStringLiteral(
                   "All supported formats (*.gif *.jpg *.jpeg *.bmp *.ico *.emf *.wmf *.png *.tif *.tiff *.heic *.heif "
                   "*.avif *.webp);;GIF Image (*.gif);;JPEG Image File (*.jpg *.jpeg);;Bitmaps (*.bmp);;Icons "
                   "(*.ico);;Enhanced Metafiles (*.emf);;Metafiles (*.wmf);;PNG Image (*.png);;HEIF Image (*.heic "
                   "*.heif);;AVIF Image (*.avif);;WebP Image (*.webp)")
            << QStringLiteral("PNG Image (*.png);;HEIF=>PNG Image (*.png);;TIFF Image (*.tif *.tiff);;HEIF|") + hif
            << true;
        QTest::newRow("Сохранить как...")
            << filters::Save().join(QStringLiteral(";;"))
            << QStringLiteral(
                   "Photo Viramo Project (*.zrt);;Bitmaps (*.bmp);;JPEG Image File (*.jpg);;CompuServe GIF Image "
                   "(*.gif);;PNG Image (*.png);;TIFF Image (*.tif);;WebP Image (*.webp)")
            << QString() << true;
        QTest::newRow("Добавить шаблон...")
            << filters::Template()
            << QStringLiteral(
                   "Картинки с прозрачностью (*.png *.webp *.tif *.tiff *.bmp);;Все картинки (*.png *.webp *.tif "
                   "*.tiff *.bmp *.jpg *.jpeg *.gif *.heic *.avif)")
            << QStringLiteral("*.heic *.avif)=>*.heic *.heif *.hif *.avif)") << false;
        QTest::newRow("Маска шаблона") << filters::TemplateMask()
                                       << QStringLiteral(
                                              "Картинки (*.png *.webp *.tif *.tiff *.bmp *.jpg *.jpeg *.gif)")
                                       << QString() << false;
    }

    void filters() {
        QFETCH(QString, made);
        QFETCH(QString, before);
        QFETCH(QString, drift);
        QFETCH(bool, ordered);
        QString expected = before;
        for (const QString& change : drift.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QStringList wasIs = change.split(QStringLiteral("=>"));
            QVERIFY2(expected.contains(wasIs[0]), qPrintable(change));
            expected.replace(wasIs[0], wasIs[1]);
        }
        if (ordered) QCOMPARE(made, expected);
        else QCOMPARE(sortedEntries(made), sortedEntries(expected));
    }
};

QTEST_GUILESS_MAIN(FileFiltersTest)
#include "FileFiltersTest.moc"
