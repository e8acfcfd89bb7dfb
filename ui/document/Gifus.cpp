/*
 * A modal dialog for choosing the colour depth of a GIF about to be written. Four radio buttons
 * map to a bit count, and the save button passes that count to the caller's save callback. The
 * dialog is accepted or rejected depending on what the callback returns.
 */
#include "ui/document/Gifus.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TGifType::TGifType(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Параметры сохранения GIF-файла"));
    auto* col = new QVBoxLayout(this);
    notice_ = new QLabel;
    notice_->setObjectName(QStringLiteral("Notice"));
    notice_->setWordWrap(true);
    notice_->setFrameShape(QFrame::StyledPanel);
    col->addWidget(notice_);
    auto* group = new QGroupBox(QStringLiteral("Укажите необходимое количество цветов для сохранения"));
    auto* g = new QVBoxLayout(group);
    two_ = new QRadioButton(QStringLiteral("2"));
    many_ = new QRadioButton(QStringLiteral("256"));
    sixteen_ = new QRadioButton(QStringLiteral("16"));
    automatic_ = new QRadioButton(QStringLiteral("Авто"));
    // "Авто" starts checked, so bits() gives 24 until another button is chosen.
    automatic_->setChecked(true);
    for (QRadioButton* r : {two_, many_, sixteen_, automatic_}) g->addWidget(r);
    col->addWidget(group);
    auto* saveButton = new QPushButton(QStringLiteral("Cохранить"));  // its first letter is a Latin C
    saveButton->setObjectName(QStringLiteral("Button1"));
    saveButton->setDefault(true);
    col->addWidget(saveButton, 0, Qt::AlignRight);
    connect(saveButton, &QPushButton::clicked, this, [this] {
        // With no save callback set, the click does nothing and the dialog stays open.
        if (!this->save) return;
        // A write that failed has told why; the dialog closes either way.
        if (this->save(bits())) accept();
        else reject();
    });
}

void TGifType::setColourCount(std::size_t colours) {
    notice_->setText(QStringLiteral("Информация: сохраняемое изображение содержит %1 цветов.").arg(colours));
}

QString TGifType::notice() const { return notice_->text(); }

// The buttons are tested in the order 2, 16, 256; any other state, "Авто" included, falls through
// to 24.
int TGifType::bits() const {
    if (two_->isChecked()) return 1;
    if (sixteen_->isChecked()) return 4;
    if (many_->isChecked()) return 8;
    return 24;
}

// Any value other than 1, 4 or 8 checks "Авто", so setBits(2) followed by bits() gives 24.
void TGifType::setBits(int bits) {
    (bits == 1 ? two_ : bits == 4 ? sixteen_ : bits == 8 ? many_ : automatic_)->setChecked(true);
}
