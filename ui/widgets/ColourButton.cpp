/*
 * Builds a tool button that shows its colour as a swatch icon and drops down a menu. The menu
 * holds a grid of palette swatches and an entry that opens the full colour dialog. Every pick,
 * from the grid or the dialog, goes through choose: it stores the colour through setColour, which
 * makes it opaque and redraws the icon, and then emits colourChosen. A caller using setColour
 * directly gets no signal.
 */
#include "ui/widgets/ColourButton.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidgetAction>

namespace {

// Draws a square of the given side filled with the colour, with a grey outline; the outline ends
// at size - 1 so it stays inside the pixmap.
QIcon Swatch(QColor c, int size = 16) {
    QPixmap pm(size, size);
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(QColor(90, 90, 90));
    p.drawRect(0, 0, size - 1, size - 1);
    return QIcon(pm);
}

// The palette: greys, then the strong and soft colours cards use most.
const QRgb kPalette[] = {
    0x000000, 0x404040, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x800000, 0xFF0000, 0xFF8080,
    0xFF8000, 0xFFD700, 0xFFFF00, 0x808000, 0x008000, 0x00C000, 0x80FF80, 0x008080,
    0x00FFFF, 0x000080, 0x0000FF, 0x4080FF, 0x800080, 0xFF00FF, 0xFF80C0, 0x804000,
};

}  // namespace

ColourButton::ColourButton(const QString& caption, QColor colour, QWidget* parent) : QToolButton(parent) {
    setText(caption);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::MenuButtonPopup);
    // A click on the button's main part opens the menu too, so both halves of the split button
    // show the palette.
    connect(this, &QToolButton::clicked, this, &QToolButton::showMenu);
    setColour(colour);

    auto* menu = new QMenu(this);
    auto* grid = new QWidget(menu);
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(2);
    layout->setContentsMargins(4, 4, 4, 4);
    int i = 0;
    for (QRgb rgb : kPalette) {
        auto* b = new QToolButton(grid);
        const QColor c = QColor::fromRgb(rgb);
        b->setIcon(Swatch(c));
        b->setAutoRaise(true);
        b->setToolTip(c.name().toUpper());
        // The menu is closed first, since the click lands on a button inside the menu's widget
        // rather than on a menu action.
        connect(b, &QToolButton::clicked, this, [this, menu, c] {
            menu->close();
            choose(c);
        });
        // Eight swatches to a row, so the 24 palette entries make three rows; for example entry 10
        // goes to row 1, column 2.
        layout->addWidget(b, i / 8, i % 8);
        ++i;
    }
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(grid);
    menu->addAction(action);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Другие цвета…"), this, [this] {
        const QColor c = QColorDialog::getColor(colour_, window(), text());
        // An invalid colour means the dialog was cancelled, and the current colour stays.
        if (c.isValid()) choose(c);
    });
    setMenu(menu);
}

void ColourButton::setColour(QColor colour) {
    // Alpha is forced to 255, so any colour given with transparency is kept opaque.
    colour.setAlpha(255);
    colour_ = colour;
    setIcon(Swatch(colour_));
}

void ColourButton::choose(QColor colour) {
    setColour(colour);
    emit colourChosen(colour_);
}
