/*
 * Builds the About dialog: a framed panel with an icon, the bold version title, a clickable maker
 * line and a description, then an OK button that accepts. The maker label acts as a link through a
 * small event filter that asks QDesktopServices to open the support address on each mouse release
 * over it. The dialog is fixed at its size hint once everything is in place.
 */
#include "ui/output/About.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/common/Links.h"

TAboutZRT::TAboutZRT(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    auto* col = new QVBoxLayout(this);
    auto* panel = new QFrame;
    panel->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(panel);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel;
    // A widget's windowIcon() falls back to the application's icon; only when both are unset is
    // the style's desktop icon drawn at 32 by 32.
    icon->setPixmap(windowIcon().isNull() ? style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(32, 32)
                                          : windowIcon().pixmap(32, 32));
    head->addWidget(icon);
    // QStringLiteral needs a string literal at compile time, so VIRAMO_VERSION must expand to one.
    auto* title = new QLabel(QStringLiteral("Фото ВИРАМО ") + QStringLiteral(VIRAMO_VERSION));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(16);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: #0054E3;"));
    // Stretch 1 leaves the icon at its own width and gives all spare width to the title.
    head->addWidget(title, 1);
    inner->addLayout(head);
    auto* maker = new QLabel(QStringLiteral("Команда Фото ВИРАМО"));
    maker->setObjectName(QStringLiteral("MakerLink"));
    maker->setCursor(Qt::PointingHandCursor);
    maker->setStyleSheet(QStringLiteral("color: #0054E3; text-decoration: underline;"));
    inner->addWidget(maker);
    // The text carries its own line breaks; the label does not wrap it.
    inner->addWidget(new QLabel(QStringLiteral(
        "Фото ВИРАМО - это новая программа для оригинального оформления \n"
        "ваших фотографий. С её помощью можно быстро и просто создавать \n"
        "яркие, необычные и эффектные композиции. Для этого достаточно\n"
        "открыть нужную фотографию, выбрать подходящий тип оформления \n"
        "и нажать кнопку \"Готово\", после чего можно просмотреть результат \n"
        "на полный экран, сохранить или распечатать.")));
    col->addWidget(panel);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    col->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // One request to the system to write to the support address; nothing is said if it cannot.
    struct Click : QObject {
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MouseButtonRelease) QDesktopServices::openUrl(QUrl(QString::fromUtf8(links::kSupportMail)));
            // Returning false lets the label handle every event as usual; the filter only adds the
            // side effect.
            return false;
        }
    };
    auto* click = new Click;
    // As a child of the label, the filter is deleted along with it.
    click->setParent(maker);
    maker->installEventFilter(click);
    // Called after all widgets are added, so the fixed size covers them all and the dialog cannot
    // be resized.
    setFixedSize(sizeHint());
}
