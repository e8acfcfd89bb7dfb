/*
 * Builds the border dialog: a band width and colour, an optional ornament picked from 38 icons,
 * and an inner contour with its own width and colour, all read back as BorderSettings by params.
 * Each ornament's icon is loaded from its file when the dialog is built. The contour's maximum
 * follows the band width through Edit1Change, which also runs on every show. missingOrnament lets
 * the caller name a chosen ornament file that is absent from disk.
 */
#include "ui/composition/SimBordr.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/codecs/Picture.h"
#include "ui/common/PictureImage.h"
#include "ui/widgets/ColourButton.h"
#include "ui/widgets/ParamRows.h"

using namespace viramo;

namespace {

// Ornaments are numbered 1 to 38, and list row r shows ornament r + 1.
constexpr int kOrnaments = 38;

// The ornament's icon: its top-left corner magnified about two times, as the
// picture drawn at (2w - 1) x (2h - 1) into a 16 x 16 square shows it.
QIcon ornamentIcon(int k) {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    try {
        const Bitmap32 b = LoadPicture(OrnamentPath(k));
        QPainter p(&icon);
        // The picture is scaled to (2w - 1) x (2h - 1) from the icon's corner and clipped at 16.
        // For example, a 12 x 10 ornament becomes 23 x 19, of which only the top-left 16 x 16
        // shows. RGB32 draws it opaque, ignoring its alpha.
        p.drawImage(QRect(0, 0, 2 * b.width() - 1, 2 * b.height() - 1), ImageOf(b, QImage::Format_RGB32));
    } catch (const std::exception&) {
        // A missing ornament leaves its icon empty; choosing it says which file is missing.
    }
    return QIcon(QPixmap::fromImage(icon));
}

}  // namespace

TSbor::TSbor(QWidget* parent) : TToolDialog(QStringLiteral("Добавить границы"), parent) {
    auto* col = new QVBoxLayout(this);
    ListView1 = new QListWidget;
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setIconSize(QSize(16, 16));
    ListView1->setGridSize(QSize(36, 38));
    ListView1->setMovement(QListView::Static);
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setMinimumSize(360, 190);
    for (int k = 1; k <= kOrnaments; ++k) ListView1->addItem(new QListWidgetItem(ornamentIcon(k), QString::number(k)));
    auto colour = [](PlatformColor c) { return QColor::fromRgb(PlatformColorToColor32(c)); };
    auto* band = new QGroupBox(QStringLiteral("Параметры границ"));
    AddParamRows(band, {
                           NumberRow(Wd, "Wd", "Ширина", 1, 1000, 20),
                           ColourRow(SpeedButton4, "SpeedButton4", "Цвет", "Выбрать…", colour(14898176)),
                           SwitchRow(CheckBox1, "CheckBox1", "Использовать орнамент:"),
                           CustomRow("", ListView1),
                       });
    col->addWidget(band);
    auto* contour = new QGroupBox(QStringLiteral("Внутренний контур"));
    AddParamRows(contour, {
                              NumberRow(Cont, "Cont", "Ширина", 0, 19, 3),
                              ColourRow(SpeedButton1, "SpeedButton1", "Цвет", "Выбрать…", colour(clWhite)),
                          });
    col->addWidget(contour);
    addPreviewButtons(col, QStringLiteral("Preview"));
    // Changing the band width re-limits the contour at once.
    connect(Wd, &QSpinBox::valueChanged, this, &TSbor::Edit1Change);
}

// A band of 20 allows a contour of up to 19. Lowering the band to 5 limits the contour to 4, and
// the spin box pulls a larger value down.
void TSbor::Edit1Change() { Cont->setMaximum(Wd->value() - 1); }

void TSbor::showEvent(QShowEvent* e) {
    Edit1Change();
    // Row 0 is ornament 1, so every show starts from the first ornament.
    ListView1->setCurrentRow(0);
    TToolDialog::showEvent(e);
}

BorderSettings TSbor::params() const {
    BorderSettings s;
    s.width = Wd->value();
    // The clamp repeats Edit1Change's limit in case the value was set before it ran. A band of 1
    // always gives a contour of 0.
    s.contour = std::min(Cont->value(), s.width - 1);
    s.bandColour = Color32ToPlatformColor(SpeedButton4->colour().rgb());
    s.contourColour = Color32ToPlatformColor(SpeedButton1->colour().rgb());
    // With no ornament selected, the first is used.
    s.ornament = CheckBox1->isChecked() ? std::max(1, ListView1->currentRow() + 1) : 0;
    return s;
}

QString TSbor::missingOrnament() const {
    const BorderSettings s = params();
    // Ornament 0 means a plain band, so there is no file to check.
    if (s.ornament == 0) return {};
    const QString path = QString::fromStdString(OrnamentPath(s.ornament));
    return QFile::exists(path) ? QString() : path;
}
