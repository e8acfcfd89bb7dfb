// TMainForm: turning and mirroring, free rotation, image size, canvas and
// layer cropping, the relief contour and the button effect.
#include <QAction>
#include <QComboBox>
#include <QCheckBox>

#include "core/commands/Geometry.h"
#include "core/commands/PreviewSession.h"
#include "core/document/Undo.h"
#include "core/fx/Geometry.h"
#include "ui/app/MainForms.h"
#include "ui/app/MainUnit.h"
#include "ui/common/ErrorText.h"
#include "ui/processing/ButEf.h"
#include "ui/processing/CropL.h"
#include "ui/processing/Im_rasm.h"
#include "ui/processing/Povorot.h"
#include "ui/processing/RaiseUnit.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;


void TMainForm::buildGeometry() {
    d_->povor = new TPovor(this);
    d_->rasm = new TRasm(this);
    d_->cropLa = new TCropLa(this);
    d_->raiser = new TRaiser(this);
    d_->eButos = new TEButos(this);
}

// "На 90° вправо" ("Выделение/Повернуть", the layer pop-up).
void TMainForm::N901Click() { turnLayer(true); }
// "На 90° влево" ("Выделение/Повернуть", the layer pop-up).
void TMainForm::N902Click() { turnLayer(false); }
// "По вертикали" ("Выделение/Отразить"; "По горизонтали" in the layer pop-up).
void TMainForm::N24Click() { mirrorLayer(true); }
// "По горизонтали (зеркальное)" ("Выделение/Отразить"; "По вертикали (зеркальное)" in the layer pop-up).
void TMainForm::N53Click() { mirrorLayer(false); }

void TMainForm::turnLayer(bool clockwise) {
    if (!doc_.bitmapSelected()) return;
    const Layer& l = *doc_.selection();
    LayerPicture turned;
    runner_->Job(QStringLiteral("Поворот слоя…"), [&] { turned = TurnedLayer(l.bitmap, l.location, clockwise); });
    CommitTurn(doc_, std::move(turned));
}

void TMainForm::mirrorLayer(bool topToBottom) {
    if (!doc_.bitmapSelected()) return;
    const Bitmap32& bitmap = doc_.selection()->bitmap;
    Bitmap32 mirrored;
    runner_->Job(QStringLiteral("Отражение слоя…"), [&] { mirrored = Mirrored(bitmap, topToBottom); });
    CommitMirror(doc_, std::move(mirrored));
}

// "Произвольный угол" ("Выделение/Повернуть", the layer pop-up): the rotation dialog.
void TMainForm::N13Click() {
    if (!doc_.bitmapSelected()) return;
    PreviewSession session(doc_, UndoKind::Geom, "Поворот");
    TPovor* dialog = d_->povor;
    runner_->RunPreviewDialog(
        dialog, session, QStringLiteral("Поворот…"),
        [&] {
            const TPovor::Params p = dialog->params();
            if (!p.valid) throw InputRefused("Угол должен быть целым числом.");
            return [&, p] {
                LayerPicture turned = RotatedLayer({session.original(), session.originalPlacement()}, p.angle, p.linear);
                return PreviewResult{std::move(turned.bitmap), turned.location};
            };
        },
        [&] {
            // The handles fit the turned layer.
            doc_.SetSelection(nullptr);
            doc_.SetSelection(session.layer());
        });
}

// "Размер изображения" ("Изображение").
void TMainForm::N37Click() {
    d_->rasm->FormActivate(doc_.canvas().width(), doc_.canvas().height());
    if (d_->rasm->exec() != QDialog::Accepted) return;
    const TRasm::Params p = d_->rasm->params();
    const Bitmap32& canvas = doc_.canvas();
    Bitmap32 resized;
    runner_->Job(QStringLiteral("Изменение размера…"),
                 [&] { resized = ResizedCanvas(canvas, p.width, p.height, p.method); });
    CommitImageSize(doc_, std::move(resized));
    view_->documentResized();
    showCanvasSize();
}

// "Обрезать холст" ("Изображение"): the crop frame and its panel.
void TMainForm::N114Click() {
    if (cropPanelVisible()) return;
    doc_.SetAreaShade(255);
    doc_.DropFrameLayer();
    const QPoint c = view_->visibleCentrePixel();
    const Layer& frame = doc_.CreateFrameLayer(c.x(), c.y(), kCropFrameTag);
    doc_.SetSelection(&frame);
}

// "Пропорции" and "Портрет" of the panel "Обрезка холста": the frame takes the proportions.
void TMainForm::CropsPChange() { ApplyCropProportions(doc_, d_->cropsP->currentIndex(), d_->obrat->isChecked()); }

// "ОК" of the panel "Обрезка холста": the canvas cut to the frame.
void TMainForm::CropOkClick() {
    const auto area = CanvasCropAreaOf(doc_);
    if (!area) return;
    Bitmap32 cut;
    runner_->Job(QStringLiteral("Обрезка холста…"), [&] { cut = CroppedCanvas(doc_.canvas(), *area); });
    CommitCanvasCrop(doc_, *area, std::move(cut));
    view_->documentResized();
    showCanvasSize();
}

// "Обрезать слой" ("Выделение", the layer pop-up): the layer crop dialog.
void TMainForm::N54Click() {
    if (!doc_.bitmapSelected()) return;
    const Bitmap32& bitmap = doc_.selection()->bitmap;
    TCropLa::Shown shown;
    runner_->Job(QStringLiteral("Обрезка слоя…"), [&] { shown = TCropLa::Prepare(bitmap); });
    d_->cropLa->setPicture(std::move(shown));
    if (d_->cropLa->exec() != QDialog::Accepted) return;
    const FloatRect region = d_->cropLa->params();
    Bitmap32 cut;
    runner_->Job(QStringLiteral("Обрезка слоя…"), [&] { cut = LayerCropped(bitmap, region); });
    CommitLayerCrop(doc_, region, std::move(cut));
}

// "Рельефный контур" ("Выделение/Границы и контур", the layer pop-up).
void TMainForm::N7Click() {
    if (!doc_.bitmapSelected()) return;
    PreviewSession session(doc_, UndoKind::Geom, "Рельефный контур");
    TRaiser* dialog = d_->raiser;
    // Each preview and OK start from the untouched layer, then fit the view.
    runner_->RunPreviewDialog(
        dialog, session, QStringLiteral("Рельефный контур…"),
        [&] {
            return [&, p = dialog->params()] {
                Bitmap32 result = session.original();
                Relief(result, p.thickness, p.outerBorder, p.borderColour, p.gran);
                return PreviewResult{std::move(result), {}};
            };
        },
        [&] { FitClick(); });
}

// "Эффект кнопки" ("Изображение").
void TMainForm::N121Click() {
    // One Undo takes the button back, as for every other tool.
    PreviewSession session(doc_, doc_.bitmapSelected() ? UndoKind::Geom : UndoKind::Effect, "Эффект кнопки");
    TEButos* dialog = d_->eButos;
    dialog->FormActivate(session.original().width());
    if (runner_->RunPreviewDialog(dialog, session, QStringLiteral("Эффект кнопки…"), [&] {
            return [&, p = dialog->params()] {
                Bitmap32 result = session.original();
                ButtonEffect(result, p.width, p.depth, p.ridge);
                return PreviewResult{std::move(result), {}};
            };
        }))
        showCanvasSize();
}
