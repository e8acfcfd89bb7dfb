// TMainForm: zoom, the editor background, the help and its pages.
#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>

#include "core/document/Locations.h"
#include "core/document/Zoom.h"
#include "ui/app/HelpWindow.h"
#include "ui/app/MainForms.h"
#include "ui/app/MainUnit.h"
#include "ui/common/Links.h"
#include "ui/common/PictureImage.h"
#include "ui/output/About.h"
#include "ui/output/FullPrev.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;

void TMainForm::ShowZoomText() {
    const QSignalBlocker block(d_->scaleCombo);
    d_->scaleCombo->setEditText(QString::fromStdString(ZoomText(view_->scale())));
}

// "Масштаб 100%" ("Вид", Ctrl+A, the tool bar).
void TMainForm::Zoom100Click() {
    const Document::KeepMark keep(doc_);  // a zoom is no change of the picture
    view_->setScale(1.f);
    ShowZoomText();
}

// "Уместить в окне" ("Вид", Ctrl+F, the tool bar).
void TMainForm::FitClick() {
    const Document::KeepMark keep(doc_);  // a zoom is no change of the picture
    if (auto s = FitScale(doc_.canvas().width(), doc_.canvas().height(), view_->viewport()->width(),
                          view_->viewport()->height())) {
        view_->setScale(*s);
        ShowZoomText();
    }
}

// The mouse wheel over the picture: the next zoom step in or out.
void TMainForm::WheelZoom(bool awayFromUser) {
    const Document::KeepMark keep(doc_);  // a zoom is no change of the picture
    view_->setScale(viramo::WheelZoom(view_->scale(), awayFromUser));
    ShowZoomText();
}

// "Просмотр в масштабе" of the panel "Изображение".
void TMainForm::ScaleComboChange(const QString& text) {
    const ZoomEdit e = ParseZoomText(text.toStdString(), view_->scale());
    if (e.ignored) return;
    const Document::KeepMark keep(doc_);  // a zoom is no change of the picture
    if (e.scale != view_->scale()) view_->setScale(e.scale);
    const QSignalBlocker block(d_->scaleCombo);
    d_->scaleCombo->setEditText(QString::fromStdString(e.text));
    if (QLineEdit* line = d_->scaleCombo->lineEdit()) line->setCursorPosition(e.caret);
}

// "Выбрать цвет" ("Вид/Фон редактора").
void TMainForm::ChooseBackgroundClick() {
    const QColor start = QColor::fromRgb(PlatformColorToColor32(backgroundColor_));
    const QColor c = QColorDialog::getColor(start, this, QStringLiteral("Выбрать цвет"));
    if (!c.isValid()) return;
    backgroundColor_ = Color32ToPlatformColor(c.rgb());
    action(QStringLiteral("actChess"))->setChecked(false);
    view_->setBackground(ViewBackground{false, PlatformColorToColor32(backgroundColor_)});
}

// "Шашкой" ("Вид/Фон редактора").
void TMainForm::ChessClick(bool on) {
    view_->setBackground(ViewBackground{on, PlatformColorToColor32(backgroundColor_)});
}

// "Справка" ("Справка", F1).
void TMainForm::HelpClick() { OpenLink(links::kHelpPage); }

// The other entries of "Справка": a page of the help beside the program.
void TMainForm::OpenLink(const char* address) { ShowHelpPage(this, QString::fromUtf8(address ? address : links::kSite)); }

// "Полноэкранный просмотр" ("Вид", the tool bar).
void TMainForm::N34Click() {
    if (doc_.canvasEmpty()) return;
    // The composition without the selection's handles, flattened and made a
    // picture for the screen on the worker.
    doc_.SetSelection(nullptr);
    QImage shown;
    runner_->Job(QStringLiteral("Полноэкранный просмотр…"), [&] { shown = ImageOf(doc_.Flatten()).copy(); });
    if (!d_->full) d_->full = new TFull(this);
    d_->full->setPicture(std::move(shown));
    d_->full->setGeometry(screen() ? screen()->geometry() : geometry());
    d_->full->showFullScreen();
    d_->full->exec();
    view_->viewport()->update();
}

// "О программе Фото ВИРАМО" ("Справка").
void TMainForm::N30Click() {
    if (!d_->about) d_->about = new TAboutZRT(this);
    d_->about->exec();
}
