#include "ui/composition/MasFrame.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/composition/TemplateCatalogue.h"
#include "ui/widgets/ThumbStrip.h"
#include "ui/widgets/DialogButtons.h"

using namespace viramo;

TMasterFrame::TMasterFrame(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Каталог материалов"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("Выберите наиболее подходящий тип оформления:")));
    // Small squares close together: the six categories side by side, two rows
    // in sight, more pictures scrolled to. The dialog keeps that size.
    view_ = new TThumbStrip(60, 4, this);
    view_->setObjectName(QStringLiteral("MasterView"));
    view_->setLargestSide(200);
    // Titles in the small print of captions, so most fit the narrow squares.
    QFont small = view_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    view_->setFont(small);
    const int frame = 2 * view_->frameWidth();
    view_->setFixedSize(6 * (60 + 4) + 4 + view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + frame,
                        2 * view_->titledRowStep() + 4 + frame);
    col->addWidget(view_);
    AddOkCancelButtons(this, col);
    col->setSizeConstraint(QLayout::SetFixedSize);
    connect(view_, &TThumbStrip::doubleClicked, this, &QDialog::accept);
}

void TMasterFrame::showEvent(QShowEvent* e) {
    QStringList files, titles;
    for (const std::string& f : ListCategoryPictures()) files << QString::fromStdString(f);
    // The first six pictures carry the categories' titles, in the order of their names.
    for (int i = 0; i < files.size() && i < kTemplateCategoryCount; ++i)
        titles << QString::fromUtf8(TemplateCategories()[static_cast<size_t>(i)].title);
    view_->setFiles(files);
    view_->setTitles(titles);
    QDialog::showEvent(e);
}

int TMasterFrame::chosen() const { return view_->selectedIndex(); }
