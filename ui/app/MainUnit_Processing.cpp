// TMainForm: the "Обработка" menu's effects and filters, brightness/contrast,
// colour balance and the effect catalogue. The effects' entries, dialogs and
// values come from the registry's rows; nothing here knows one effect from
// another. The dialogs preview and apply through one PreviewSession; the
// commands without a preview commit their result with CommitEffectResult. The
// pixel work runs on the command path's worker thread.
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
#include "ui/processing/EffectDialog.h"
#include "ui/processing/GamUnit.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;

namespace {

// While a tone dialog is open the selected layer shows at full opacity: in
// the view only, the layer itself keeps its own.
struct FullOpacity {
    ImgView* view;
    QSlider* gauge;
    int kept = -1;
    FullOpacity(const Document& doc, ImgView* v, QSlider* g) : view(v), gauge(g) {
        if (!doc.bitmapSelected()) return;
        kept = gauge->value();
        show(doc.selection(), 255);
    }
    ~FullOpacity() {
        if (kept >= 0) show(nullptr, kept);
    }
    void show(const Layer* layer, int value) {
        ViewBackground bg = view->background();
        bg.shownOpaque = layer;
        view->setBackground(bg);
        const QSignalBlocker block(gauge);
        gauge->setValue(value);
    }
};

QString doing(const QString& what) { return QStringLiteral("Выполняется: %1…").arg(what); }

}  // namespace

void TMainForm::buildProcessing() {
    random_ = Random(static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch()));
    // Made once, so that their values persist for the whole run.
    for (const EffectDef& effect : EffectRegistry())
        if (effect.dialog.caption) d_->effectDialogs[effect.name] = TEffectDialog::Make(effect, this);
    d_->brid = new TBrid(this);
    d_->gamma = new TGamma(this);
    d_->browser = new TBrowser(this);
}

namespace {
// Where a layer goes when an effect grows its picture (a shadow); none for an effect of the picture's size.
std::optional<FloatRect> grownPlacement(const EffectDef& effect, const EffectArgs& args, const Bitmap32& picture,
                                        const FloatRect& placement) {
    if (!effect.margins) return std::nullopt;
    return GrownPlacement(placement, picture.width(), picture.height(), MarginsOf(effect, args, picture.width()));
}
}  // namespace

void TMainForm::runEffectDialog(const EffectDef& effect) {
    TEffectDialog* dialog = d_->effectDialogs.at(effect.name);
    // An effect that grows the picture changes the layer's placement too: a "geom" step.
    PreviewSession session(doc_, effect.margins ? UndoKind::Geom : UndoKind::Effect, effect.title);
    const std::string name = effect.name;
    runner_->RunPreviewDialog(dialog, session, doing(dialog->windowTitle()), [&] {
        return [&, args = dialog->params()] {
            const Bitmap32& original = session.original();
            return PreviewResult{EffectResult(original, session.onLayer(), name, args, random_),
                                 grownPlacement(effect, args, original, session.originalPlacement())};
        };
    });
}

void TMainForm::EffectCommand(const EffectDef& effect, const EffectArgs& args) {
    // No preview to restore: the job reads the target itself (the window takes
    // no input while it runs) and the untouched pixels become the undo record.
    const Bitmap32& target = doc_.target();
    const bool layer = doc_.bitmapSelected();
    const std::optional<FloatRect> placement =
        layer ? grownPlacement(effect, args, target, doc_.selection()->location) : std::nullopt;
    const std::string name = effect.name;
    Bitmap32 result;
    runner_->Job(doing(QString::fromUtf8(effect.title)),
                 [&] { result = EffectResult(target, layer, name, args, random_); });
    CommitEffectResult(doc_, std::move(result), effect.title, placement);
}

bool TMainForm::askColour(PlatformColor& colour) {
    if (colourProvider) return colourProvider(colour);
    const QColor c = QColorDialog::getColor(QColor::fromRgb(PlatformColorToColor32(colour)), this);
    if (c.isValid()) colour = Color32ToPlatformColor(c.rgb());
    return c.isValid();
}

// "Обработка": every entry of an effect.
void TMainForm::EffectMenuClick(const EffectDef& effect, const EffectMenuEntry& entry) {
    const auto found = d_->effectDialogs.find(effect.name);
    TEffectDialog* dialog = found == d_->effectDialogs.end() ? nullptr : found->second;
    if (entry.asks && dialog) {
        runEffectDialog(effect);
        return;
    }
    EffectArgs args = entry.values;
    if (dialog) {  // the values stay in the dialog, which then runs with all of its own
        for (const auto& [key, value] : entry.values.values()) dialog->setParam(key.c_str(), value);
        args = dialog->params();
    }
    // A colour is asked for, starting from the last one used, or taken from
    // the entry; either way the chooser offers it next time.
    for (const EffectParam& p : effect.params) {
        if (p.kind != ParamKind::Colour) continue;
        if (entry.asks) {
            PlatformColor colour = allColor_;
            if (!askColour(colour)) return;  // a cancelled choice leaves the picture as it was
            args.set(p.key, colour);
        }
        if (const auto colour = args.get(p.key)) allColor_ = *colour;
    }
    EffectCommand(effect, args);
}

void TMainForm::N38Click() {
    PreviewSession session(doc_, UndoKind::Effect, "Яркость/контраст");
    TBrid* dialog = d_->brid;
    FullOpacity full(doc_, view_, d_->layerOpacity);
    runner_->RunPreviewDialog(dialog, session, doing(dialog->windowTitle()), [&] {
        Bitmap32 result;
        result.copyAttributesFrom(doc_.target());
        return [&, result, p = dialog->params()]() mutable {
            ApplyBrightnessContrast(session.original(), result, p.brightness, p.contrast, p.brightnessFirst);
            return PreviewResult{std::move(result), {}};
        };
    });
}

void TMainForm::N39Click() {
    if (doc_.canvasEmpty()) return;  // the tool button is there before any picture
    PreviewSession session(doc_, UndoKind::Effect, "Цветовой баланс");
    TGamma* dialog = d_->gamma;
    FullOpacity full(doc_, view_, d_->layerOpacity);
    runner_->RunPreviewDialog(dialog, session, doing(dialog->windowTitle()), [&] {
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
            runner_->Job(QStringLiteral("Подготовка каталога эффектов…"), [&] {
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
        runner_->Job(QStringLiteral("Применение эффекта из каталога…"),
                     [&] { ApplyCatalogueOperation(result, index, false, random_); });
    // OK without a chosen entry still takes its undo record, as it always did;
    // the untouched target becomes the record, as for the menu's effects.
    CommitEffectResult(doc_, std::move(result), "Каталог эффектов");
}
