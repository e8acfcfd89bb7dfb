#include "ui/composition/MasFrame.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/composition/TemplateCatalogue.h"
#include "ui/widgets/ThumbStrip.h"
#include "ui/widgets/DialogButtons.h"

using namespace viramo;

TMasterFrame::TMasterFrame(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Каталог материалов"));
    resize(560, 470);
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("Выберите наиболее подходящий тип оформления:")));
    view_ = new TThumbStrip(150, this);
    view_->setObjectName(QStringLiteral("MasterView"));
    col->addWidget(view_, 1);
    AddOkCancelButtons(this, col);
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
