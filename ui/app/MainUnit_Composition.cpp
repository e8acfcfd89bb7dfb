// TMainForm: the composition tabs. "Оформление" lists the templates of a
// category and runs the card step; "Готово" flattens the card, "Снять рамку"
// gives the photograph back; "Украшения" adds decorations; the catalogue
// dialog chooses a category. The strips fill off the window's thread.
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/codecs/Picture.h"
#include "core/composition/CardStep.h"
#include "core/composition/Borders.h"
#include "core/composition/Decorations.h"
#include "core/composition/PerspectiveCorrection.h"
#include "core/composition/PresetPerspective.h"
#include "core/composition/OwnTemplates.h"
#include "core/composition/TemplateCatalogue.h"
#include "core/document/Files.h"
#include "core/util/Errors.h"
#include "ui/app/MainForms.h"
#include "ui/app/MainUnit.h"
#include "core/commands/PreviewSession.h"
#include "ui/common/CaptionFont.h"
#include "ui/common/ErrorText.h"
#include "ui/common/OpenFilters.h"
#include "ui/composition/MasFrame.h"
#include "ui/composition/MGeom.h"
#include "ui/composition/SimBordr.h"
#include "ui/widgets/ImgView.h"
#include "ui/widgets/TaskPanel.h"
#include "ui/widgets/ThumbStrip.h"
#include "ui/widgets/PlainText.h"

using namespace viramo;

namespace {
QStringList toQt(const std::vector<std::string>& files) {
    QStringList out;
    for (const std::string& f : files) out << QString::fromStdString(f);
    return out;
}
}  // namespace

void TMainForm::buildComposition() {
    auto* design = new QWidget;
    auto* dl = new QVBoxLayout(design);
    dl->setContentsMargins(4, 4, 4, 4);
    d_->fMode = new QComboBox;
    d_->fMode->setObjectName(QStringLiteral("FMode"));
    for (const TemplateCategory& c : TemplateCategories()) d_->fMode->addItem(QString::fromUtf8(c.name));
    dl->addWidget(d_->fMode);
    auto* ownRow = new QHBoxLayout;
    d_->addTemplate = new QPushButton(QStringLiteral("Добавить шаблон..."));
    d_->removeTemplate = new QPushButton(QStringLiteral("Удалить шаблон"));
    d_->addTemplate->setObjectName(QStringLiteral("AddTemplate"));
    d_->removeTemplate->setObjectName(QStringLiteral("RemoveTemplate"));
    d_->addTemplate->setToolTip(QStringLiteral("Шаблон из своей картинки с прозрачным окном для фотографии"));
    d_->removeTemplate->setEnabled(false);
    ownRow->addWidget(d_->addTemplate);
    ownRow->addWidget(d_->removeTemplate);
    dl->addLayout(ownRow);
    d_->matview = new TThumbStrip(80);
    d_->matview->setObjectName(QStringLiteral("MATVIEW"));
    dl->addWidget(d_->matview, 1);
    auto* grid = new QGridLayout;
    d_->button3 = new QPushButton(QStringLiteral("Просмотр"));
    d_->button6 = new QPushButton(QStringLiteral("Готово"));
    d_->button18 = new QPushButton(QStringLiteral("Снять рамку"));
    d_->button10 = new QPushButton(QStringLiteral("Каталог материалов"));
    d_->button3->setObjectName(QStringLiteral("Button3"));
    d_->button6->setObjectName(QStringLiteral("Button6"));
    d_->button18->setObjectName(QStringLiteral("Button18"));
    d_->button10->setObjectName(QStringLiteral("Button10"));
    d_->button6->setEnabled(false);
    grid->addWidget(d_->button3, 0, 0);
    grid->addWidget(d_->button6, 0, 1);
    grid->addWidget(d_->button18, 1, 0);
    grid->addWidget(d_->button10, 1, 1);
    dl->addLayout(grid);
    auto* effectRow = new QHBoxLayout;
    effectRow->addWidget(new QLabel(QStringLiteral("Применить эффект")));
    d_->mone = new QComboBox;
    d_->mone->setObjectName(QStringLiteral("Mone"));
    d_->mone->addItems({QStringLiteral("Нет эффектов"), QStringLiteral("Чёрно-белый фон"),
                        QStringLiteral("Чёрно-белая фотография"), QStringLiteral("Старинная фотография")});
    effectRow->addWidget(d_->mone, 1);
    dl->addLayout(effectRow);
    d_->compositionTabs->addTab(design, QStringLiteral("Оформление"));

    auto* decor = new QWidget;
    auto* del = new QVBoxLayout(decor);
    del->setContentsMargins(4, 4, 4, 4);
    d_->davis = new TThumbStrip(82);
    d_->davis->setObjectName(QStringLiteral("DAVIS"));
    del->addWidget(d_->davis, 1);
    d_->button9 = new QPushButton(QStringLiteral("Добавить украшение"));
    d_->button9->setObjectName(QStringLiteral("Button9"));
    del->addWidget(d_->button9);
    d_->compositionTabs->addTab(decor, QStringLiteral("Украшения"));

    auto* pers = new QWidget;
    auto* pl = new QVBoxLayout(pers);
    pl->setContentsMargins(4, 4, 4, 4);
    d_->cpvis = new TThumbStrip(120);
    d_->cpvis->setObjectName(QStringLiteral("CPVIS"));
    pl->addWidget(d_->cpvis, 1);
    d_->pRound = new QCheckBox(QStringLiteral("Закруглять края"));
    d_->pRound->setObjectName(QStringLiteral("PRound"));
    pl->addWidget(d_->pRound);
    d_->button13 = new QPushButton(QStringLiteral("Применить эффект"));
    d_->button13->setObjectName(QStringLiteral("Button13"));
    pl->addWidget(d_->button13);
    d_->compositionTabs->addTab(pers, QStringLiteral("Перспектива"));

    d_->masterFrame = new TMasterFrame(this);
    d_->sbor = new TSbor(this);
    d_->proGeomo = new TProGeomo(this);
    d_->masTime = new QTimer(this);
    d_->masTime->setSingleShot(true);
    d_->masTime->setInterval(100);
    connect(d_->masTime, &QTimer::timeout, this, &TMainForm::MasTimeTimer);
    connect(d_->fMode, &QComboBox::currentIndexChanged, this, &TMainForm::FModeChange);
    connect(d_->matview, &TThumbStrip::doubleClicked, this, [this] { runner_->Execute([this] { Button3Click(); }); });
    connect(d_->button3, &QPushButton::clicked, this, [this] { runner_->Execute([this] { Button3Click(); }); });
    connect(d_->button6, &QPushButton::clicked, this, [this] { runner_->Execute([this] { Button6Click(); }); });
    connect(d_->button18, &QPushButton::clicked, this, [this] { runner_->Execute([this] { Button18Click(); }); });
    connect(d_->button10, &QPushButton::clicked, this, [this] { runner_->Execute([this] { Button10Click(); }); });
    connect(d_->button9, &QPushButton::clicked, this, [this] { runner_->Execute([this] { Button9Click(); }); });
    connect(d_->button13, &QPushButton::clicked, this, [this] { runner_->Execute([this] { Button13Click(); }); });
    // A double click on a decoration adds it, as "Добавить украшение" does and
    // as a double click on a template runs "Просмотр"; the help says so.
    connect(d_->davis, &TThumbStrip::doubleClicked, this, [this] { runner_->Execute([this] { Button9Click(); }); });
    connect(d_->addTemplate, &QPushButton::clicked, this, [this] { runner_->Execute([this] { AddTemplateClick(); }); });
    connect(d_->removeTemplate, &QPushButton::clicked, this,
            [this] { runner_->Execute([this] { RemoveTemplateClick(); }); });
    connect(d_->matview, &TThumbStrip::selectionChanged, this, [this] { UpdateTemplateButtons(); });
}

void TMainForm::FillCatalogueStrips() {
    d_->davis->setFiles(toQt(ListDecorations()));
    d_->cpvis->setFiles(toQt(ListCaptions()));
    if (d_->cpvis->count() > 0) d_->cpvis->setSelectedIndex(0);
    // A category listed already (the start page's, or one chosen while a
    // command ran) stays as it is, with its chosen template.
    if (!d_->matview->files().isEmpty()) return;
    if (d_->fMode->currentIndex() != 0) d_->fMode->setCurrentIndex(0);  // lists it
    else FModeChange();
}

// The category list of "Оформление": its templates in the strip.
void TMainForm::FModeChange() {
    // A category chosen while the strip still fills drops the old filling.
    const int category = d_->fMode->currentIndex();
    d_->matview->setFiles(category >= 0 ? toQt(ListCategoryTemplates(category)) : QStringList());
}

void TMainForm::UpdateTemplateButtons() {
    const int i = d_->matview->selectedIndex();
    const QStringList files = d_->matview->files();
    d_->removeTemplate->setEnabled(i >= 0 && i < files.size() && IsUserTemplate(files.at(i).toStdString()));
}

// "Добавить шаблон...": a picture with a transparent window becomes a template of the user's own.
void TMainForm::AddTemplateClick() {
    const int category = d_->fMode->currentIndex();
    if (category < 0) return;
    const QString path =
        askOpenName(QStringLiteral("Добавить шаблон: картинка с прозрачным окном"), filters::Template());
    if (path.isEmpty()) return;
    Bitmap32 picture;
    bool seeThrough = false;
    const QString name = QFileInfo(path).fileName();
    if (!runner_->FileJob(QStringLiteral("Открытие «%1»…").arg(name), [&] {
            picture = ReadPictureFile(path.toStdString());
            seeThrough = HasSeeThroughPixels(picture);
        }))
        return;
    // A picture without see-through pixels may come with a mask of its own.
    if (!seeThrough &&
        askQuestion(QStringLiteral("В картинке нет прозрачных мест. Указать к ней маску (белое — открытка, чёрное — "
                                   "окно для фотографии)?"),
                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        const QString maskPath = askOpenName(QStringLiteral("Маска шаблона"), filters::TemplateMask());
        if (maskPath.isEmpty()) return;
        if (!runner_->FileJob(QStringLiteral("Открытие «%1»…").arg(QFileInfo(maskPath).fileName()),
                              [&] { picture = WithMask(picture, ReadPictureFile(maskPath.toStdString())); }))
            return;
    }
    OwnTemplateResult made;
    // The window is found and the template's files written on the worker.
    try {
        runner_->Job(
            QStringLiteral("Добавление шаблона «%1»…").arg(name),
            [&] { made = AddOwnTemplate(picture, category, {}, path.toStdString()); }, false);
    } catch (const FileError& e) {
        runner_->ShowError(ErrorText(e, ErrorAction::Saving));
        return;
    }
    FModeChange();
    const QStringList files = d_->matview->files();
    d_->matview->setSelectedIndex(static_cast<int>(files.indexOf(QString::fromStdString(made.cardPath))));
    UpdateTemplateButtons();
    const Rect& b = made.window.box;
    QString text = QStringLiteral("Шаблон «%1» добавлен в «%2»: окно %3 × %4 точек%5.")
                       .arg(QString::fromStdString(made.cardPath.substr(made.cardPath.rfind('/') + 1)),
                            QString::fromUtf8(TemplateCategories()[static_cast<size_t>(category)].name))
                       .arg(b.width())
                       .arg(b.height())
                       .arg(made.window.perspective ? QStringLiteral(", четырёхугольник в перспективе") : QString());
    if (made.window.areas > 1) {
        text += QStringLiteral(" Прозрачных областей в картинке %1: для фотографии взята самая большая.")
                    .arg(made.window.areas);
        ShowInformation(text);
    }
    statusBar()->showMessage(text, 10000);
}

// "Удалить шаблон": the selected template of the user's own.
void TMainForm::RemoveTemplateClick() {
    const int i = d_->matview->selectedIndex();
    const QStringList files = d_->matview->files();
    if (i < 0 || i >= files.size()) return;
    const std::string card = files.at(i).toStdString();
    if (!IsUserTemplate(card)) return;
    const QString name = QString::fromStdString(card.substr(card.rfind('/') + 1));
    if (askQuestion(QStringLiteral("Удалить шаблон «%1»? Его картинка, маска и описание будут удалены.").arg(name),
                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    RemoveOwnTemplate(card);
    FModeChange();
    UpdateTemplateButtons();
    statusBar()->showMessage(QStringLiteral("Шаблон «%1» удалён.").arg(name), 5000);
}

void TMainForm::ShowInformation(const QString& text) {
    if (messageHandler) messageHandler(text);
    else TMessageBox::ask(this, QMessageBox::Information, QStringLiteral("Фото ВИРАМО"), text);
}

// "Просмотр" (and a double click on a template): the card step.
void TMainForm::Button3Click() {
    const int i = d_->matview->selectedIndex();
    if (i < 0) {
        ShowInformation(QString::fromUtf8(kChooseCardMessage));
        d_->button6->setEnabled(true);
        return;
    }
    // Layers of the user's are never merged or dropped without a question.
    const CardStepLoss loss = CardStepWouldRemove(doc_);
    if (loss != CardStepLoss::None) {
        const char* question = loss == CardStepLoss::MergeLayers ? kMergeLayersQuestion : kDropLayersQuestion;
        if (askQuestion(QString::fromUtf8(question), QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) return;
    }
    const std::string card = d_->matview->files().at(i).toStdString();
    const auto mone = static_cast<Mone>(d_->mone->currentIndex());
    // The card, its in-mask and the placed photograph are made on the worker;
    // the document is only read meanwhile, and changes once they are ready
    // ("Отмена" leaves it as it was).
    CardStepWork work;
    runner_->Job(QStringLiteral("Открытка «%1»…").arg(QFileInfo(QString::fromStdString(card)).completeBaseName()), [&] {
        work = PrepareCardStep(doc_, card, mone);
        // The card's words come with it, a caption the customer edits like any other.
        work.caption = SuggestedCaptionOf(work.parts);
        if (work.caption) work.caption->picture = DrawCaptionSource(work.caption->source);
    });
    file_.CardPlaced(!doc_.cardSession().active());
    struct Refit {
        TMainForm* w;
        ~Refit() {
            // Once a card is placed, the photograph is moved behind its window
            // with the handles and clicks beside it select nothing until
            // "Готово"; a card that could not be read placed nothing.
            w->view_->setMouseHandlerEnabled(!w->doc_.cardSession().card);
            w->d_->pnlImage->setVisible(!w->doc_.canvasEmpty());
            w->view_->documentResized();
            w->FitClick();
        }
    } refit{this};
    CommitCardStep(doc_, std::move(work), card, mone);
    d_->button6->setEnabled(true);
}

// "Готово": the card step ends, the card becomes the picture.
void TMainForm::Button6Click() {
    Bitmap32 flat;
    runner_->Job(QStringLiteral("Склеивание открытки…"), [&] { flat = doc_.Flatten(); });
    view_->setMouseHandlerEnabled(true);
    FinishTemplate(doc_, std::move(flat), d_->imageInterpolate->isChecked());
    d_->button6->setEnabled(false);
    view_->documentResized();
}

// "Снять рамку": the card goes, the photograph stays.
void TMainForm::Button18Click() {
    if (!doc_.cardSession().active()) {
        // No template to take off: the photograph as it was opened comes back,
        // never over layers without a question, never as an empty canvas.
        if (doc_.sourcePhoto().empty()) return;
        if (doc_.bitmapLayerCount() > 0 &&
            askQuestion(QStringLiteral("Убрать все слои и вернуть фотографию такой, какой она была открыта?"),
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
    } else {
        file_.CardTakenOff();
    }
    // The view answers clicks again, as after "Готово".
    view_->setMouseHandlerEnabled(true);
    TakeOffFrame(doc_);
    {
        // The document comes back with the changed-mark it had; showing it is no change.
        const Document::KeepMark keep(doc_);
        view_->documentResized();
        FitClick();
    }
    UpdateActions();
    UpdateTitle();
}

// "Каталог материалов": a category chosen by its picture.
void TMainForm::Button10Click() {
    if (d_->masterFrame->exec() == QDialog::Accepted) d_->masTime->start();
}

// After "Каталог материалов": the chosen category listed.
void TMainForm::MasTimeTimer() {
    int i = d_->masterFrame->chosen();
    if (i < 0) i = 0;
    // A picture past the six categories names none: the list shows no
    // category and the strip stays empty.
    if (i >= kTemplateCategoryCount) i = -1;
    if (d_->fMode->currentIndex() != i) d_->fMode->setCurrentIndex(i);
    else FModeChange();
}

// "Добавить украшение": the selected decoration as a layer.
void TMainForm::Button9Click() {
    const int i = d_->davis->selectedIndex();
    if (i < 0) return;
    const std::string path = d_->davis->files().at(i).toStdString();
    DecorationPictures pictures;
    runner_->Job(QStringLiteral("Украшение…"), [&] { pictures = PrepareDecoration(LoadPicture(path)); });
    AddDecoration(doc_, std::move(pictures));
}

// "Применить эффект" of the perspective tab: the chosen preset on the picture.
void TMainForm::Button13Click() {
    if (doc_.canvasEmpty()) return;
    // Without a chosen illustration the first preset is taken.
    const int preset = d_->cpvis->selectedIndex();
    const bool round = d_->pRound->isChecked();
    const bool onLayer = doc_.bitmapSelected();
    PreviewSession session(doc_, onLayer ? UndoKind::Geom : UndoKind::Holst, "Перспектива");
    Bitmap32 result;
    // A missing rounding mask ends the command before anything changes.
    runner_->Job(QStringLiteral("Перспектива…"), [&] {
        Bitmap32 mask;
        if (round) mask = LoadPicture(RoundingMaskPath());
        result = PresetPerspective(session.original(), preset, round ? &mask : nullptr, onLayer);
    });
    CommitPresetPerspective(doc_, session, std::move(result));
    if (doc_.bitmapSelected()) d_->layerInterpolate->setChecked(true);
    view_->documentResized();
}

// "Снять маску" ("Выделение", the layer pop-up).
void TMainForm::N109Click() {
    if (!doc_.bitmapSelected()) return;
    const Bitmap32& bitmap = doc_.selection()->bitmap;
    Bitmap32 unmasked;
    runner_->Job(QStringLiteral("Снятие маски…"), [&] { unmasked = Unmasked(bitmap); });
    CommitRemoveMask(doc_, std::move(unmasked));
}

// "Границы" ("Изображение") and "Добавить границы" ("Выделение"): the border dialog.
void TMainForm::N61Click() {
    if (doc_.canvasEmpty()) return;
    const bool onLayer = doc_.bitmapSelected();
    PreviewSession session(doc_, onLayer ? UndoKind::Geom : UndoKind::Effect, "Границы");
    TSbor* dialog = d_->sbor;
    // Closing the dialog by its frame puts the target back, as "Cancel" does.
    runner_->RunPreviewDialog(dialog, session, QStringLiteral("Границы…"), [&] {
        if (const QString missing = dialog->missingOrnament(); !missing.isEmpty())
            statusBar()->showMessage(QStringLiteral("Нет файла орнамента «%1»: полоса будет залита цветом.").arg(missing),
                                     8000);
        return [&, s = dialog->params()] {
            BorderedTarget b = BorderTarget(session.original(), session.originalPlacement(), s);
            return PreviewResult{std::move(b.picture), onLayer ? std::optional<FloatRect>(b.placement) : std::nullopt};
        };
    });
    view_->documentResized();
}

// "Перспективная коррекция" ("Обработка").
void TMainForm::N124Click() {
    if (doc_.canvasEmpty()) return;
    const bool onLayer = doc_.bitmapSelected();
    TProGeomo* dialog = d_->proGeomo;
    dialog->FormActivate(doc_.target(), onLayer);
    if (dialog->exec() != QDialog::Accepted) return;
    const TProGeomo::Params p = dialog->params();
    PreviewSession session(doc_, onLayer ? UndoKind::Geom : UndoKind::Holst, "Перспективная коррекция");
    Bitmap32 result;
    runner_->Job(QStringLiteral("Перспективная коррекция…"), [&] {
        result = CorrectedPicture(session.original(), p.previewWidth, p.corners, onLayer, p.linear, p.background);
    });
    result.drawMode = DrawMode::Blend;
    if (onLayer) {
        // The layer keeps its top-left corner and the scale it is shown at.
        const FloatRect o = session.originalPlacement();
        const double sx = double(o.right - o.left) / session.original().width();
        const double sy = double(o.bottom - o.top) / session.original().height();
        const FloatRect placed{o.left, o.top, static_cast<float>(o.left + result.width() * sx),
                               static_cast<float>(o.top + result.height() * sy)};
        session.Commit(std::move(result), placed);
    } else {
        session.Commit(std::move(result));
    }
    view_->documentResized();
}
