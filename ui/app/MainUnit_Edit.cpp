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
#include "core/document/DocumentEdit.h"
#include "ui/app/MainForms.h"
#include "ui/app/MainUnit.h"
#include "ui/document/SetaTrans.h"
#include "ui/widgets/ImgView.h"
#include "ui/widgets/TaskPanel.h"
#include "ui/widgets/PlainText.h"

using namespace viramo;

namespace {

// The clipboard carries colours only: transparency does not travel. Made on
// the worker; only the hand-over to the clipboard is the window's.
QImage clipboardImage(const Bitmap32& b) {
    if (b.empty()) return {};
    QImage image(b.width(), b.height(), QImage::Format_RGB32);
    for (int y = 0; y < b.height(); ++y) {
        const Color32* s = b.scanLine(y);
        auto* d = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < b.width(); ++x) d[x] = s[x] | 0xFF000000u;
    }
    return image;
}

// What the clipboard holds, taken on the window's thread as it stands (a
// picture in this program is shared, not copied); made a picture of ours on
// the worker by pictureOf.
QImage clipboardContent() {
    const QMimeData* m = QApplication::clipboard()->mimeData();
    if (!m || !m->hasImage()) return {};
    return qvariant_cast<QImage>(m->imageData());
}

std::optional<Bitmap32> pictureOf(const QImage& content) {
    if (content.isNull()) return std::nullopt;
    const QImage image = content.convertToFormat(QImage::Format_RGB32);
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
    // Asked once per change of the clipboard: another program may hold it, and
    // asking it at every change of the document (a drag) would wait on it.
    clipboardPicture_ = clipboardHasPicture();
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        clipboardPicture_ = clipboardHasPicture();
        UpdateActions();
    });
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
    const CopySource source = PrepareCopy(doc_);
    QImage image;
    runner_->Job(QStringLiteral("Копирование…"), [&] {
        if (auto picture = CopiedPicture(doc_, source)) image = clipboardImage(*picture);
    });
    if (!image.isNull()) QApplication::clipboard()->setImage(image);
    view_->viewport()->update();
}

// "Вырезать" ("Правка", Ctrl+X, the tool bar).
void TMainForm::N20Click() {
    const Layer* s = doc_.selection();
    if (!s) return;
    // A fragment is cut only from a flat picture, and a crop frame cuts nothing.
    if (!s->isBitmap() && doc_.layerCount() > 2) {
        ShowInformation(QString::fromUtf8(kCutRefusedMessage));
        return;
    }
    if (!s->isBitmap() && s->tag != kSelectionFrameTag) return;
    const CopySource source = PrepareCopy(doc_);
    QImage image;
    Bitmap32 holed;
    runner_->Job(QStringLiteral("Вырезание…"), [&] {
        if (auto picture = CopiedPicture(doc_, source)) image = clipboardImage(*picture);
        if (source.area) holed = CanvasWithHole(doc_.canvas(), *source.area);
    });
    if (!image.isNull()) QApplication::clipboard()->setImage(image);
    DocumentEdit edit(doc_, source.area ? UndoKind::Holst : UndoKind::Layers, "Вырезать");
    if (source.area) {
        edit.SetCanvas(std::move(holed));
    } else {
        doc_.SetSelection(source.layer);
        doc_.DeleteSelection();
    }
    edit.Commit();
    view_->viewport()->update();
}

// "Вставить" ("Правка", Ctrl+V, the tool bar).
void TMainForm::N22Click() {
    if (doc_.canvasEmpty()) return;  // the tool button is there before any picture
    const QImage content = clipboardContent();
    if (content.isNull()) return;
    std::optional<Bitmap32> picture;
    runner_->Job(QStringLiteral("Вставка…"), [&] { picture = pictureOf(content); });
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
        ForgetCard();
        file_.Cleared();
        const QImage content = clipboardContent();
        std::optional<Bitmap32> picture;
        if (!content.isNull()) runner_->Job(QStringLiteral("Вставка…"), [&] { picture = pictureOf(content); });
        if (picture) {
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
    // Over the window's top right, where the user expects its tool windows.
    const QRect main = frameGeometry();
    d_->stc->adjustSize();
    d_->stc->move(main.left() + main.width() - 340, main.top() + 60);
    d_->stc->show();
    d_->stc->raise();
}

// A click on the picture in pick mode: the colour for "Прозрачный цвет".
void TMainForm::Pick(const QPointF& c) {
    view_->setPickMode(false);
    d_->stc->close();
    const auto colour = PickLayerColour(doc_, c.x(), c.y());
    if (!colour) return;
    const Bitmap32& bitmap = doc_.selection()->bitmap;
    Bitmap32 lifted;
    runner_->Job(QStringLiteral("Прозрачный цвет…"), [&] { lifted = ColourLifted(bitmap, *colour | 0xFF000000u); });
    CommitColourTransparent(doc_, std::move(lifted));
}
