// TMainForm: the "Правка" menu (clipboard and selection area), flattening and
// the transparent colour.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>

#include "core/commands/Editing.h"
#include "ui/app/MainForms.h"
#include "ui/app/MainUnit.h"
#include "ui/document/SetaTrans.h"
#include "ui/widgets/ImgView.h"
#include "ui/widgets/TaskPanel.h"
#include "ui/widgets/PlainText.h"

using namespace viramo;

namespace {

// The clipboard carries colours only: transparency does not travel.
void putOnClipboard(const Bitmap32& b) {
    if (b.empty()) return;
    QImage image(b.width(), b.height(), QImage::Format_RGB32);
    for (int y = 0; y < b.height(); ++y) {
        const Color32* s = b.scanLine(y);
        auto* d = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < b.width(); ++x) d[x] = s[x] | 0xFF000000u;
    }
    QApplication::clipboard()->setImage(image);
}

std::optional<Bitmap32> fromClipboard() {
    const QMimeData* m = QApplication::clipboard()->mimeData();
    if (!m || !m->hasImage()) return std::nullopt;
    const QImage image = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) return std::nullopt;
    Bitmap32 b(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        Color32* d = b.scanLine(y);
        for (int x = 0; x < image.width(); ++x) d[x] = s[x] | 0xFF000000u;
    }
    return b;
}

}  // namespace

void TMainForm::buildEditing() {
    d_->stc = new TSTC(this);
    d_->stc->hide();
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateActions(); });
    connect(view_, &ImgView::picked, this, [this](const QPointF& c) { runner_->Execute([&] { Pick(c); }); });
    connect(view_, &ImgView::pointerMoved, this, [this](const QPointF& c) {
        // The swatch follows the pointer over a layer while a bitmap layer is selected.
        if (!d_->stc->isVisible() || !doc_.LayerAt(c.x(), c.y())) return;
        if (auto colour = PickLayerColour(doc_, c.x(), c.y())) d_->stc->showColour(*colour);
    });
    connect(d_->stc, &TSTC::closed, this, [this] { view_->setPickMode(false); });
}

// "Копировать" ("Правка", Ctrl+C, the tool bar).
void TMainForm::N21Click() {
    if (auto picture = CopySelection(doc_)) putOnClipboard(*picture);
    view_->viewport()->update();
}

// "Вырезать" ("Правка", Ctrl+X, the tool bar).
void TMainForm::N20Click() {
    const CutResult r = CutSelection(doc_);
    if (r.refused)
        TMessageBox::ask(this, QMessageBox::Information, windowTitle(), QString::fromUtf8(kCutRefusedMessage));
    if (r.picture) putOnClipboard(*r.picture);
    view_->viewport()->update();
}

// "Вставить" ("Правка", Ctrl+V, the tool bar).
void TMainForm::N22Click() {
    auto picture = fromClipboard();
    if (!picture) return;
    const QPoint c = view_->visibleCentrePixel();
    PastePicture(doc_, std::move(*picture), c.x(), c.y());
}

// "Выделить" ("Правка"): an area chosen with the rubber band.
void TMainForm::N71Click() {
    const QPoint c = view_->visibleCentrePixel();
    SelectArea(doc_, c.x(), c.y());
}

// "Выделить всё" ("Правка").
void TMainForm::N98Click() {
    const QPoint c = view_->visibleCentrePixel();
    SelectAll(doc_, c.x(), c.y());
}

// "Вставить как новый" ("Правка"): the clipboard's picture as a new document.
void TMainForm::N47Click() {
    if (doc_.canvasEmpty() || AskSaveChanges()) {
        documentPath_.clear();
        ForgetCard();
        action(QStringLiteral("actSave"))->setEnabled(true);
        action(QStringLiteral("actSaveAs"))->setEnabled(true);
        action(QStringLiteral("tbSave"))->setEnabled(true);
        if (auto picture = fromClipboard()) {
            PasteAsNewPicture(doc_, std::move(*picture));
            view_->documentResized();
        }
        d_->pnlImage->setVisible(!doc_.canvasEmpty());
        d_->start->setVisible(doc_.canvasEmpty());
    }
    doc_.TakeCanvasAsPhoto();
    d_->button6->setEnabled(false);  // "Готово": a new photograph has no card yet
    view_->viewport()->update();
}

// "Склеить все слои" ("Обработка").
void TMainForm::mnFlattenClick() {
    Bitmap32 flat;
    runner_->Job(QStringLiteral("Склеивание слоёв…"), [&] { flat = doc_.Flatten(); });
    CommitFlatten(doc_, std::move(flat));
}

// "Прозрачный цвет" ("Выделение", the layer pop-up): pick mode.
void TMainForm::N23Click() {
    view_->setPickMode(true);
    // Inside the window, at the top right of the view, so it covers neither
    // the side panel nor anything past the window's edge.
    const QPoint corner = view_->mapToGlobal(QPoint(view_->width(), 0));
    d_->stc->adjustSize();
    d_->stc->move(corner.x() - d_->stc->frameGeometry().width() - 8, corner.y() + 8);
    d_->stc->show();
    d_->stc->raise();
}

// A click on the picture in pick mode: the colour for "Прозрачный цвет".
void TMainForm::Pick(const QPointF& c) {
    if (auto colour = PickLayerColour(doc_, c.x(), c.y())) MakeColourTransparent(doc_, *colour | 0xFF000000u);
    view_->setPickMode(false);
    d_->stc->close();
}
