// TMainForm: the "Обработка" menu's effects and filters, brightness/contrast,
// colour balance and the effect catalogue. The dialogs preview and apply
// through one PreviewSession; the commands without a preview commit their
// result with CommitEffectResult. The pixel work runs on the command path's
// worker thread.
#include <QAction>
#include <QColorDialog>
#include <QDateTime>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>

#include "core/codecs/Bmp.h"
#include "core/commands/EffectCommands.h"
#include "core/commands/PreviewSession.h"
#include "core/document/Locations.h"
#include "core/document/Undo.h"
#include "core/fx/Catalogue.h"
#include "core/fx/Filters.h"
#include "core/util/Errors.h"
#include "ui/app/MainForms.h"
#include "ui/app/MainUnit.h"
#include "ui/processing/BridContr.h"
#include "ui/processing/Brosa.h"
#include "ui/processing/DeFocus.h"
#include "ui/processing/Effect_gen.h"
#include "ui/processing/GamUnit.h"
#include "ui/processing/Marbla.h"
#include "ui/processing/PostUnit.h"
#include "ui/processing/SprayUnit.h"
#include "ui/processing/WaveUnit.h"

using namespace viramo;

namespace {

// While a tone dialog is open the selected layer shows at full opacity.
struct FullOpacity {
    Document& doc;
    QSlider* gauge;
    int kept = -1;
    FullOpacity(Document& d, QSlider* g) : doc(d), gauge(g) {
        if (!doc.bitmapSelected()) return;
        kept = doc.selection()->bitmap.masterAlpha;
        set(255);
    }
    ~FullOpacity() {
        if (kept >= 0 && doc.bitmapSelected()) set(kept);
    }
    void set(int v) {
        const QSignalBlocker block(gauge);
        gauge->setValue(v);
        const Document::KeepMark keep(doc);  // showing the layer opaque for a while is no change
        doc.SetLayerOpacity(v);
    }
};

QString doing(const QString& what) { return QStringLiteral("Выполняется: %1…").arg(what); }

}  // namespace

void TMainForm::buildProcessing() {
    random_ = Random(static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch()));
    d_->sprayWin = new TSprayWin(this);
    d_->posta = new TPosta(this);
    d_->waves = new TWaves(this);
    d_->marb = new TMarb(this);
    d_->effect = new TEffect(this);
    d_->deFoc = new TDeFoc(this);
    d_->brid = new TBrid(this);
    d_->gamma = new TGamma(this);
    d_->browser = new TBrowser(this);

    d_->progress = new QProgressBar;
    d_->progress->setObjectName(QStringLiteral("JobProgress"));
    d_->progress->setRange(0, 1000);
    d_->progress->setTextVisible(false);
    d_->progress->setMaximumWidth(160);
    d_->progress->hide();
    d_->cancel = new QPushButton(QStringLiteral("Отмена"));
    d_->cancel->setObjectName(QStringLiteral("JobCancel"));
    d_->cancel->hide();
    connect(d_->cancel, &QPushButton::clicked, this, &TMainForm::CancelJob);
    statusBar()->addPermanentWidget(d_->progress);
    statusBar()->addPermanentWidget(d_->cancel);
}

void TMainForm::runEffectDialog(const char* which) {
    TEffectDialog* dialog = nullptr;
    for (TEffectDialog* dlg : std::initializer_list<TEffectDialog*>{d_->sprayWin, d_->posta, d_->waves, d_->marb,
                                                                     d_->effect, d_->deFoc})
        if (std::string(dlg->effect()) == which) dialog = dlg;
    PreviewSession session(doc_, UndoKind::Effect);
    const std::string name = which;
    RunPreviewDialog(dialog, session, doing(dialog->windowTitle()), [&] {
        return [&, args = dialog->params()] {
            return PreviewResult{EffectResult(session.original(), session.onLayer(), name, args, random_), {}};
        };
    });
}

void TMainForm::EffectCommand(const char* name, const EffectArgs& args) {
    // No preview to restore: the job reads the target itself (the window takes
    // no input while it runs) and the untouched pixels become the undo record.
    const EffectDef* effect = FindEffect(name);
    const Bitmap32& target = doc_.target();
    const bool layer = doc_.bitmapSelected();
    Bitmap32 result;
    RunJob(doing(QString::fromUtf8(effect ? effect->title : name)),
           [&] { result = EffectResult(target, layer, name, args, random_); });
    CommitEffectResult(doc_, std::move(result));
}

void TMainForm::N50Click() { runEffectDialog("spray"); }
void TMainForm::N51Click() { runEffectDialog("post"); }
void TMainForm::N86Click() { runEffectDialog("wave"); }
void TMainForm::N113Click() { runEffectDialog("textur"); }
void TMainForm::N78Click() { runEffectDialog("sharpen"); }
void TMainForm::N76Click() { runEffectDialog("blur"); }

void TMainForm::N74Click() {
    d_->effect->setParam("amount", 5);
    EffectCommand("sharpen", d_->effect->params());
}

void TMainForm::N75Click() {
    d_->deFoc->setParam("amount", 2);
    d_->deFoc->setParam("defocus", 1);
    EffectCommand("blur", d_->deFoc->params());
}

void TMainForm::N49Click() {
    PlatformColor colour = allColor_;
    bool chosen;
    if (colourProvider) {
        chosen = colourProvider(colour);
    } else {
        const QColor c = QColorDialog::getColor(QColor::fromRgb(PlatformColorToColor32(colour)), this);
        chosen = c.isValid();
        if (chosen) colour = Color32ToPlatformColor(c.rgb());
    }
    // A cancelled colour choice leaves the picture as it was.
    if (!chosen) return;
    allColor_ = colour;
    EffectCommand("colorize", {{"colour", colour}});
}

void TMainForm::N111Click() {
    allColor_ = 7847880;  // the sepia tint, which the colorize dialog then offers too
    EffectCommand("sepia");
}

void TMainForm::N38Click() {
    PreviewSession session(doc_, UndoKind::Effect);
    TBrid* dialog = d_->brid;
    FullOpacity full(doc_, d_->layerOpacity);
    RunPreviewDialog(dialog, session, doing(dialog->windowTitle()), [&] {
        Bitmap32 result;
        result.copyAttributesFrom(doc_.target());  // the opacity shown while the dialog is open
        return [&, result, p = dialog->params()]() mutable {
            ApplyBrightnessContrast(session.original(), result, p.brightness, p.contrast, p.brightnessFirst);
            return PreviewResult{std::move(result), {}};
        };
    });
}

void TMainForm::N39Click() {
    if (doc_.canvasEmpty()) return;  // the tool button is there before any picture
    PreviewSession session(doc_, UndoKind::Effect);
    TGamma* dialog = d_->gamma;
    FullOpacity full(doc_, d_->layerOpacity);
    RunPreviewDialog(dialog, session, doing(dialog->windowTitle()), [&] {
        Bitmap32 result;
        result.copyAttributesFrom(doc_.target());
        return [&, result, p = dialog->params()]() mutable {
            ApplyColourBalance(session.original(), result, p.red, p.green, p.blue, p.quality);
            return PreviewResult{std::move(result), {}};
        };
    });
}

void TMainForm::N72Click() {
    if (doc_.canvasEmpty()) return;  // the tool button is there before any picture
    const std::string folder = WritableFolder("Browser");
    if (!folder.empty()) {
        std::vector<Bitmap32> previews;
        const Bitmap32& target = doc_.target();
        try {
            RunJob(QStringLiteral("Подготовка каталога эффектов…"), [&] {
                previews = CataloguePreviews(target, random_);
                for (size_t i = 0; i < previews.size(); ++i)
                    WriteFileAtomic(folder + "/" + CatalogueEntries()[i].file, EncodeBmp(previews[i]));
            });
        } catch (const FileError& e) {
            // The catalogue still opens with what its folder holds; the status bar says why it may be stale.
            statusBar()->showMessage(QStringLiteral("Миниатюры каталога не записаны: %1")
                                         .arg(QString::fromStdString(e.cause())),
                                     8000);
        }
    } else {
        statusBar()->showMessage(QStringLiteral("Нет папки, в которую можно записать миниатюры каталога эффектов."),
                                 5000);
    }
    d_->browser->loadFolder(QString::fromStdString(folder));
    if (d_->browser->exec() != QDialog::Accepted) return;
    const int index = d_->browser->chosen();
    Bitmap32 result = doc_.target();
    if (index >= 0)
        RunJob(QStringLiteral("Применение эффекта из каталога…"),
               [&] { ApplyCatalogueOperation(result, index, false, random_); });
    // OK without a chosen entry still takes its undo record, as it always did;
    // the untouched target becomes the record, as for the menu's effects.
    CommitEffectResult(doc_, std::move(result));
}
