/*
 * Shows a folder's bitmaps as a grid of 60 by 60 icons in name order, retitles them from the
 * effect catalogue when the counts match, and records which entry the user picks. OK stores the
 * selected row, or -1, and accepts. A double click accepts only when a row is selected. Each
 * showing clears the choice to -1, so chosen() reads -1 after a cancel.
 */
#include "ui/processing/Brosa.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/codecs/Picture.h"
#include "core/fx/Catalogue.h"
#include "ui/common/PictureImage.h"
#include "ui/widgets/PlainText.h"

TBrowser::TBrowser(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Каталог эффектов"));
    resize(420, 420);
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("Выберите нужный эффект....")));
    FView = new QListWidget;
    FView->setObjectName(QStringLiteral("FView"));
    FView->setViewMode(QListView::IconMode);
    FView->setIconSize(QSize(60, 60));
    FView->setSpacing(4);
    FView->setResizeMode(QListView::Adjust);
    FView->setMovement(QListView::Static);
    FView->setWordWrap(true);
    col->addWidget(FView);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    col->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TBrowser::Button4Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FView, &QListWidget::itemDoubleClicked, this, &TBrowser::FViewDblClick);
}

void TBrowser::loadFolder(const QString& folder) {
    FView->clear();
    // Only *.bmp files, sorted by name, so a row's position is the catalogue index the title loop
    // below relies on.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        QPixmap pm;
        try {
            const viramo::Bitmap32 b = viramo::LoadPicture((folder + QLatin1Char('/') + f).toStdString());
            pm = QPixmap::fromImage(ImageOf(b, QImage::Format_RGB32).copy());
        } catch (const std::exception& e) {
            // The entry still shows, so the order of the catalogue holds; the hint says why it is blank.
            auto* item = new QListWidgetItem(f);
            item->setToolTip(PlainToolTip(QString::fromUtf8(e.what())));
            FView->addItem(item);
            continue;
        }
        FView->addItem(new QListWidgetItem(QIcon(pm), f));
    }
    const auto& entries = viramo::CatalogueEntries();
    // Titles replace the file names only when the counts are equal. With, say, eight files against
    // nine entries, every item keeps its file name, since nothing tells which entry is missing.
    if (FView->count() == static_cast<int>(entries.size()))
        for (int i = 0; i < FView->count(); ++i) FView->item(i)->setText(QString::fromUtf8(entries[static_cast<size_t>(i)].title));
}

// A current item that is no longer selected counts as no choice, giving -1.
int TBrowser::selectedIndex() const { return FView->currentItem() && FView->currentItem()->isSelected() ? FView->currentRow() : -1; }
int TBrowser::count() const { return FView->count(); }
QString TBrowser::title(int index) const { return FView->item(index) ? FView->item(index)->text() : QString(); }

void TBrowser::Button4Click() {
    chosen_ = selectedIndex();
    accept();
}

void TBrowser::FViewDblClick() {
    // Unlike OK, a double click with nothing selected leaves the dialog open.
    chosen_ = selectedIndex();
    if (chosen_ >= 0) accept();
}

void TBrowser::showEvent(QShowEvent* e) {
    // Resetting at each showing means a cancelled reopening never returns the previous choice.
    chosen_ = -1;
    QDialog::showEvent(e);
}
