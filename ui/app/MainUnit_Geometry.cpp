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
#include "ui/processing/ButEf.h"
#include "ui/processing/CropL.h"
#include "ui/processing/Im_rasm.h"
#include "ui/processing/Povorot.h"
#include "ui/processing/RaiseUnit.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;

namespace {
struct Frozen {
    QWidget* w;
    explicit Frozen(QWidget* widget) : w(widget) { w->setEnabled(false); }
    ~Frozen() { w->setEnabled(true); }
};
}  // namespace

void TMainForm::buildGeometry() {
    d_->povor = new TPovor(this);
    d_->rasm = new TRasm(this);
    d_->cropLa = new TCropLa(this);
    d_->raiser = new TRaiser(this);
    d_->eButos = new TEButos(this);
}

void TMainForm::N901Click() { TurnLayer(doc_, true); }
void TMainForm::N902Click() { TurnLayer(doc_, false); }
void TMainForm::N24Click() { MirrorLayer(doc_, true); }
void TMainForm::N53Click() { MirrorLayer(doc_, false); }

void TMainForm::N13Click() {
    if (!doc_.bitmapSelected()) return;
    PreviewSession session(doc_, UndoKind::Geom);
    TPovor* dialog = d_->povor;
    auto compute = [&] {
        const TPovor::Params p = dialog->params();
        if (!p.valid) throw std::invalid_argument("angle");
        const RotationCopy copy{session.original(), session.originalPlacement()};
        LayerPicture turned;
        RunJob(QStringLiteral("Поворот…"), [&] { turned = RotatedLayer(copy, p.angle, p.linear); });
        return turned;
    };
    auto guarded = [&](const std::function<void()>& f) {
        Execute([&] {
            if (!dialog->params().valid) {
                ShowError(QStringLiteral("Угол должен быть целым числом."));
                return;
            }
            f();
        });
    };
    dialog->onPreview = [&] {
        guarded([&] {
            Frozen frozen(dialog);
            LayerPicture turned = compute();
            session.Show(std::move(turned.bitmap), turned.location);
            doc_.SetSelection(nullptr);
            doc_.SetSelection(session.layer());
        });
    };
    const bool ok = dialog->exec() == QDialog::Accepted;
    dialog->onPreview = nullptr;
    if (!ok) return;
    guarded([&] {
        LayerPicture turned = compute();
        session.Commit(std::move(turned.bitmap), turned.location);
    });
}

void TMainForm::N37Click() {
    d_->rasm->FormActivate(doc_.canvas().width(), doc_.canvas().height());
    if (d_->rasm->exec() != QDialog::Accepted) return;
    const TRasm::Params p = d_->rasm->params();
    const Bitmap32& canvas = doc_.canvas();
    Bitmap32 resized;
    RunJob(QStringLiteral("Изменение размера…"), [&] { resized = ResizedCanvas(canvas, p.width, p.height, p.method); });
    CommitImageSize(doc_, std::move(resized));
    view_->documentResized();
    showCanvasSize();
}

void TMainForm::N114Click() {
    if (cropPanelVisible()) return;
    doc_.areaShade = 255;
    doc_.DropFrameLayer();
    const QPointF c = view_->visibleCentre();
    Layer& frame = doc_.CreateFrameLayer(c.x(), c.y(), kCropFrameTag);
    doc_.SetSelection(&frame);
}

void TMainForm::CropsPChange() { ApplyCropProportions(doc_, d_->cropsP->currentIndex(), d_->obrat->isChecked()); }

void TMainForm::CropOkClick() {
    CanvasCrop(doc_);
    view_->documentResized();
    showCanvasSize();
}

void TMainForm::N54Click() {
    if (!doc_.bitmapSelected()) return;
    d_->cropLa->setPicture(doc_.selection()->bitmap);
    if (d_->cropLa->exec() == QDialog::Accepted) LayerCrop(doc_, d_->cropLa->params());
}

void TMainForm::N7Click() {
    if (!doc_.bitmapSelected()) return;
    PreviewSession session(doc_, UndoKind::Geom);
    TRaiser* dialog = d_->raiser;
    auto compute = [&] {
        const TRaiser::Params p = dialog->params();
        Bitmap32 result = session.original();
        RunJob(QStringLiteral("Рельефный контур…"),
               [&] { Relief(result, p.thickness, p.outerBorder, p.borderColour, p.gran); });
        return result;
    };
    // Each preview and OK start from the untouched layer, then fit the view.
    dialog->onPreview = [&] {
        Execute([&] {
            Frozen frozen(dialog);
            session.Show(compute());
            FitClick();
        });
    };
    const bool ok = dialog->exec() == QDialog::Accepted;
    dialog->onPreview = nullptr;
    if (!ok) return;
    session.Commit(compute());
    FitClick();
}

void TMainForm::N121Click() {
    // One Undo takes the button back, as for every other tool.
    PreviewSession session(doc_, doc_.bitmapSelected() ? UndoKind::Geom : UndoKind::Effect);
    TEButos* dialog = d_->eButos;
    dialog->FormActivate(session.original().width());
    auto compute = [&] {
        const TEButos::Params p = dialog->params();
        Bitmap32 result = session.original();
        RunJob(QStringLiteral("Эффект кнопки…"), [&] { ButtonEffect(result, p.width, p.depth, p.ridge); });
        return result;
    };
    dialog->onPreview = [&] {
        Execute([&] {
            Frozen frozen(dialog);
            session.Show(compute());
        });
    };
    const bool ok = dialog->exec() == QDialog::Accepted;
    dialog->onPreview = nullptr;
    if (!ok) return;
    session.Commit(compute());
    showCanvasSize();
}
