#include "ui/composition/SimBordr.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/codecs/Picture.h"
#include "ui/common/PictureImage.h"
#include "ui/widgets/DialogButtons.h"

using namespace viramo;

namespace {

constexpr int kOrnaments = 38;

// The ornament's icon: its top-left corner magnified about two times, as the
// picture drawn at (2w - 1) x (2h - 1) into a 16 x 16 square shows it.
QIcon ornamentIcon(int k) {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    try {
        const Bitmap32 b = LoadPicture(OrnamentPath(k));
        QPainter p(&icon);
        p.drawImage(QRect(0, 0, 2 * b.width() - 1, 2 * b.height() - 1), ImageOf(b, QImage::Format_RGB32));
    } catch (const std::exception&) {
        // A missing ornament leaves its icon empty; choosing it says which file is missing.
    }
    return QIcon(QPixmap::fromImage(icon));
}

void paintSwatch(QPushButton* b, PlatformColor c) {
    QPixmap pm(28, 14);
    pm.fill(QColor::fromRgb(PlatformColorToColor32(c)));
    b->setIcon(QIcon(pm));
    b->setIconSize(pm.size());
}

}  // namespace

TSbor::TSbor(QWidget* parent) : TToolDialog(QStringLiteral("Добавить границы"), parent) {
    auto* col = new QVBoxLayout(this);
    auto* band = new QGroupBox(QStringLiteral("Параметры границ"));
    auto* bandForm = new QFormLayout(band);
    Wd = new QSpinBox;
    Wd->setObjectName(QStringLiteral("Wd"));
    Wd->setRange(1, 1000);
    Wd->setValue(20);
    bandForm->addRow(QStringLiteral("Ширина"), Wd);
    SpeedButton4 = new QPushButton(QStringLiteral("Выбрать…"));
    bandForm->addRow(QStringLiteral("Цвет"), SpeedButton4);
    CheckBox1 = new QCheckBox(QStringLiteral("Использовать орнамент:"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    bandForm->addRow(CheckBox1);
    ListView1 = new QListWidget;
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setIconSize(QSize(16, 16));
    ListView1->setGridSize(QSize(36, 38));
    ListView1->setMovement(QListView::Static);
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setMinimumSize(360, 190);
    for (int k = 1; k <= kOrnaments; ++k) ListView1->addItem(new QListWidgetItem(ornamentIcon(k), QString::number(k)));
    bandForm->addRow(ListView1);
    col->addWidget(band);
    auto* contour = new QGroupBox(QStringLiteral("Внутренний контур"));
    auto* contourForm = new QFormLayout(contour);
    Cont = new QSpinBox;
    Cont->setObjectName(QStringLiteral("Cont"));
    Cont->setRange(0, 19);
    Cont->setValue(3);
    contourForm->addRow(QStringLiteral("Ширина"), Cont);
    SpeedButton1 = new QPushButton(QStringLiteral("Выбрать…"));
    contourForm->addRow(QStringLiteral("Цвет"), SpeedButton1);
    col->addWidget(contour);
    paintSwatch(SpeedButton4, band_);
    paintSwatch(SpeedButton1, contour_);
    const DialogButtons b = AddDialogButtons(this, col, QStringLiteral("Preview"));
    connect(b.first, &QPushButton::clicked, this, &TSbor::requestPreview);
    connect(b.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Wd, &QSpinBox::valueChanged, this, &TSbor::Edit1Change);
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { pickColour(SpeedButton4, band_); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { pickColour(SpeedButton1, contour_); });
}

void TSbor::pickColour(QPushButton* button, PlatformColor& colour) {
    const QColor c = QColorDialog::getColor(QColor::fromRgb(PlatformColorToColor32(colour)), this);
    if (!c.isValid()) return;
    colour = Color32ToPlatformColor(c.rgb());
    paintSwatch(button, colour);
}

void TSbor::Edit1Change() { Cont->setMaximum(Wd->value() - 1); }

void TSbor::showEvent(QShowEvent* e) {
    Edit1Change();
    ListView1->setCurrentRow(0);
    TToolDialog::showEvent(e);
}

BorderSettings TSbor::params() const {
    BorderSettings s;
    s.width = Wd->value();
    s.contour = std::min(Cont->value(), s.width - 1);
    s.bandColour = band_;
    s.contourColour = contour_;
    // With no ornament selected, the first is used.
    s.ornament = CheckBox1->isChecked() ? std::max(1, ListView1->currentRow() + 1) : 0;
    return s;
}

QString TSbor::missingOrnament() const {
    const BorderSettings s = params();
    if (s.ornament == 0) return {};
    const QString path = QString::fromStdString(OrnamentPath(s.ornament));
    return QFile::exists(path) ? QString() : path;
}
