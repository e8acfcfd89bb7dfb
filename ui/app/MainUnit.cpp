#include "ui/app/MainForms.h"
#include "ui/app/MainUnit.h"

#include <QAction>
#include <QBuffer>
#include <QApplication>
#include <QMessageBox>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

#include "core/composition/TemplateCatalogue.h"
#include "core/document/Enabling.h"
#include "ui/cards/CMStart.h"
#include "ui/document/CompMode.h"
#include "ui/document/Gifus.h"
#include "ui/processing/Effect_gen.h"
#include "core/document/Zoom.h"
#include "core/util/Errors.h"
#include "core/util/FileIO.h"
#include "ui/widgets/ImgView.h"
#include "ui/widgets/TaskPanel.h"
#include "ui/widgets/ThumbStrip.h"
#include "ui/widgets/ParamRows.h"
#include "ui/widgets/PlainText.h"

using namespace viramo;

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), d_(std::make_unique<MainForms>()) {
    setWindowTitle(QStringLiteral("Фото ВИРАМО"));
    QApplication::setApplicationDisplayName(QStringLiteral("Фото ВИРАМО"));
    doc_.addListener(this);
    // The tool dialogs are made once and keep their values for the whole run.
    d_->templates = new TTemplates(this);
    d_->compress = new TCompress(this);
    d_->gifType = new TGifType(this);
    buildLayout();
    runner_ = new CommandRunner(this, statusBar());
    // While a job runs the view scrolls and zooms but edits nothing; after it
    // every enabling rule is applied afresh.
    runner_->onBusy = [this](bool on) {
        view_->setEditing(!on);
        if (!on) UpdateActions();
    };
    runner_->Register(d_->sidePanel);
    runner_->messageHandler = [this](const QString& text) {
        if (messageHandler) messageHandler(text);
        else TMessageBox::ask(this, QMessageBox::Warning, QStringLiteral("Фото ВИРАМО"), text);
    };
    buildMenus();
    buildProcessing();
    buildEditing();
    buildGeometry();
    ReadSettings();
    setAcceptDrops(true);
    // Timer1: one shot, 100 ms after start.
    QTimer::singleShot(100, this, &TMainForm::FillCatalogueStrips);
    StartAutosave();
    // The start state: the rules hold from the first change of the view on.
    // Until then the tool bar waits only with "Сохранить", "Отменить" and
    // "Повторить" (its other commands do nothing on an empty canvas), and the
    // status bar shows no size of a canvas there is not.
    UpdateActions();
    for (const char* name : {"actPaste", "tbBringToFront", "tbSendToBack"}) enable(QString::fromUtf8(name), true);
    d_->panel1->setVisible(!doc_.canvasEmpty());
    UpdateTitle();
    d_->pnlImage->setVisible(!doc_.canvasEmpty());
    UpdateSelectionPanels();
    doc_.MarkUnchanged();
}

TTemplates* TMainForm::templates() const { return d_->templates; }
TCompress* TMainForm::compress() const { return d_->compress; }
TGifType* TMainForm::gifType() const { return d_->gifType; }
TSTC* TMainForm::stc() const { return d_->stc; }
TEffect* TMainForm::effectWin() const { return qobject_cast<TEffect*>(d_->effectDialogs.at("sharpen")); }

TMainForm::~TMainForm() {
    WaitForAutosave();
    doc_.SetSelection(nullptr);
    doc_.removeListener(this);
}

void TMainForm::buildLayout() {
    resize(859, 625);
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    view_ = new ImgView(doc_, central);
    view_->resizeContext = [this] {
        ResizeContext c;
        c.keepProportions = d_->propos->isChecked() && layerPanelVisible();
        c.cropEntry = d_->cropsP->currentIndex();
        c.portrait = d_->obrat->isChecked();
        return c;
    };
    row->addWidget(view_, 1);
    buildSidePanel();
    row->addWidget(d_->sidePanel);
    setCentralWidget(central);

    d_->status0 = new QLabel(QStringLiteral("Масштаб изображения регулируется колесом прокрутки"));
    d_->status1 = new QLabel;
    d_->status0->setMinimumWidth(350);
    d_->status1->setMinimumWidth(200);
    statusBar()->addWidget(d_->status0, 1);
    statusBar()->addWidget(d_->status1);

    connect(view_, &ImgView::scrolled, this, [this] {
        // Scrolling is a change of the view, and counts as a change of the document.
        doc_.MarkChanged();
        ViewChanged();
    });
    connect(view_, &ImgView::wheelTurned, this, &TMainForm::WheelZoom);
    connect(view_, &ImgView::deletePressed, this, [this] { runner_->Execute([this] { DeleteClick(); }); });
    connect(view_, &ImgView::contextMenuWanted, this, &TMainForm::ShowLayerPopup);
    // Run once the double click's own events are over: the editor is modal.
    connect(
        view_, &ImgView::captionDoubleClicked, this,
        [this] { QTimer::singleShot(0, this, [this] { runner_->Execute([this] { EditCaptionClick(); }); }); },
        Qt::QueuedConnection);
    connect(view_, &ImgView::resizeStatus, this, [this](const QString& t) { setStatus(1, t); });
    connect(view_, &ImgView::filesDropped, this,
            [this](const QStringList& p, const QPointF& at) { runner_->Execute([&] { FilesDropped(p, at); }); });
    connect(view_, &ImgView::cardClicked, this,
            [this](const QPointF& at) { runner_->Execute([&] { CardClicked(at); }); });
}

void TMainForm::buildSidePanel() {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // 336 pixels for the panels themselves, plus room for the scroll bar.
    scroll->setFixedWidth(336 + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll);
    inner->setFixedWidth(336);
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(2, 2, 2, 2);
    col->setSpacing(4);

    d_->pnlImage = new TaskPanel(QStringLiteral("Изображение"), 21, 104, inner);
    {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(QStringLiteral("Просмотр в масштабе")));
        d_->scaleCombo = new QComboBox;
        d_->scaleCombo->setObjectName(QStringLiteral("ScaleCombo"));
        d_->scaleCombo->setEditable(true);
        d_->scaleCombo->addItems({"25%", "50%", "75%", "100%", "200%", "300%", "400%", "800%", "1600%"});
        d_->scaleCombo->setEditText(QStringLiteral("100%"));
        d_->scaleCombo->setInsertPolicy(QComboBox::NoInsert);
        line->addWidget(d_->scaleCombo);
        d_->pnlImage->body()->addLayout(line);
        d_->imageInterpolate = new QCheckBox(QStringLiteral("Интерполяция слоёв"));
        d_->imageInterpolate->setObjectName(QStringLiteral("ImageInterpolate"));
        d_->imageInterpolate->setChecked(true);
        d_->pnlImage->body()->addWidget(d_->imageInterpolate);
        auto* caption = new QPushButton(QStringLiteral("Добавить надпись"));
        caption->setObjectName(QStringLiteral("btnAddCaption"));
        d_->pnlImage->body()->addWidget(caption);
        connect(caption, &QPushButton::clicked, this, [this] { runner_->Execute([this] { N33Click(); }); });
        connect(d_->scaleCombo, &QComboBox::currentTextChanged, this, &TMainForm::ScaleComboChange);
        connect(d_->imageInterpolate, &QCheckBox::clicked, this, &TMainForm::ImageInterpolateClick);
    }
    d_->panel1 = new TaskPanel(QStringLiteral("Настройка композиции"), 21, 392, inner);
    {
        d_->compositionTabs = new QTabWidget;
        d_->compositionTabs->setObjectName(QStringLiteral("CompositionTabs"));
        d_->compositionTabs->setUsesScrollButtons(true);
        buildComposition();
        d_->panel1->body()->addWidget(d_->compositionTabs);
    }
    d_->pnlBitmapLayer = new TaskPanel(QStringLiteral("Параметры слоя"), 21, 132, inner);
    {
        d_->pnlBitmapLayer->body()->addWidget(new QLabel(QStringLiteral("Уровень прозрачности")));
        d_->layerOpacity = new QSlider(Qt::Horizontal);
        d_->layerOpacity->setObjectName(QStringLiteral("LayerOpacity"));
        d_->layerOpacity->setRange(0, 255);
        d_->layerOpacity->setValue(255);
        d_->pnlBitmapLayer->body()->addWidget(d_->layerOpacity);
        d_->layerInterpolate = new QCheckBox(QStringLiteral("Интерполяция"));
        d_->layerInterpolate->setObjectName(QStringLiteral("LayerInterpolate"));
        d_->layerInterpolate->setChecked(true);
        d_->pnlBitmapLayer->body()->addWidget(d_->layerInterpolate);
        d_->propos = new QCheckBox(QStringLiteral("Соблюдать пропорции"));
        d_->propos->setObjectName(QStringLiteral("Propos"));
        d_->propos->setChecked(true);
        d_->pnlBitmapLayer->body()->addWidget(d_->propos);
        connect(d_->layerOpacity, &QSlider::valueChanged, this, &TMainForm::LayerOpacityChange);
        connect(d_->layerInterpolate, &QCheckBox::clicked, this, &TMainForm::LayerInterpolateClick);
        connect(d_->propos, &QCheckBox::clicked, this, [this] { doc_.MarkChanged(); });
    }
    d_->start = new TaskPanel(QStringLiteral("Начало работы"), 0, 0, inner);
    buildStartPage(d_->start->body());
    d_->crops = new TaskPanel(QStringLiteral("Обрезка холста"), 0, 0, inner);
    {
        auto* fields = new QWidget;
        AddParamRows(
            fields,
            {
                ChoiceRow(d_->cropsP, "CropsP", "Пропорции",
                          {"Свободные", "Квадрат", "Золотое сечение", "Кино 16 : 9", "Фото 10 x 15", "Фото 15 x 21"}),
                SwitchRow(d_->obrat, "Obrat", "Портрет"),
            });
        d_->obrat->setToolTip(QStringLiteral("Портретное соотношение"));
        d_->crops->body()->addWidget(fields);
        auto* buttons = new QHBoxLayout;
        auto* ok = new QPushButton(QStringLiteral("ОК"));
        ok->setObjectName(QStringLiteral("CropOk"));
        auto* cancel = new QPushButton(QStringLiteral("Отмена"));
        connect(ok, &QPushButton::clicked, this, [this] { runner_->Execute([this] { CropOkClick(); }); });
        connect(d_->cropsP, &QComboBox::currentIndexChanged, this, &TMainForm::CropsPChange);
        connect(d_->obrat, &QCheckBox::clicked, this, &TMainForm::CropsPChange);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        d_->crops->body()->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, [this] {
            doc_.DropFrameLayer();
            showCanvasSize();
        });
    }
    for (TaskPanel* p : {d_->pnlImage, d_->panel1, d_->pnlBitmapLayer}) p->expand();
    for (TaskPanel* p : {d_->pnlImage, d_->panel1, d_->pnlBitmapLayer, d_->start, d_->crops}) col->addWidget(p);
    col->addStretch(1);
    scroll->setWidget(inner);
    d_->sidePanel = scroll;
}

void TMainForm::buildStartPage(QVBoxLayout* layout) {
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Qt::white);
    page->setPalette(pal);
    auto* col = new QVBoxLayout(page);
    auto heading = [&](const char* text) {
        auto* h = new QLabel(QString::fromUtf8(text));
        QFont f = h->font();
        f.setBold(true);
        h->setFont(f);
        col->addWidget(h);
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        col->addWidget(line);
    };
    // Link labels: underlined, blue (the colour value $E35400 is red 0, green 84, blue 227), hand cursor.
    auto link = [&](const QString& text, const QString& name) {
        auto* l = new QLabel(text);
        l->setObjectName(name);
        l->setCursor(Qt::PointingHandCursor);
        l->setStyleSheet(QStringLiteral("color: #0054E3; text-decoration: underline;"));
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        col->addWidget(l);
        return l;
    };
    heading("Узнать о программе");
    QLabel* help = link(QStringLiteral("Справочная система"), QStringLiteral("lnkHelp"));
    QLabel* site = link(QStringLiteral("Посетить сайт"), QStringLiteral("lnkSite"));
    heading("Открыть файл");
    for (int i = 0; i < 4; ++i) d_->labs[static_cast<size_t>(i)] = link(QStringLiteral("Пусто"), QStringLiteral("Lab%1").arg(i + 1));
    QLabel* other = link(QStringLiteral("Другой документ"), QStringLiteral("lnkOpen"));
    // A card in three steps for whoever starts here: one template of each
    // category, and what to do with it.
    heading("Сделать открытку");
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (int c = 0; c < kTemplateCategoryCount; ++c) {
        const std::vector<std::string> templates = ListCategoryTemplates(c);
        if (templates.empty()) continue;
        // Read through the core's check: a pipe or a device among the
        // user's own templates must not hold up the start. A print-size card
        // is a few megabytes.
        QByteArray bytes;
        try {
            const Bytes b = ReadFileBytes(templates.front(), std::uint64_t{64} << 20);
            bytes = QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
        } catch (const Error&) {}
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        const QSize full = reader.size();
        // The decoder scales while it reads, so six cards cost little at start-up.
        if (full.isValid()) reader.setScaledSize(full.scaled(46, 60, Qt::KeepAspectRatio));
        auto* b = new QToolButton;
        b->setObjectName(QStringLiteral("StartTemplate%1").arg(c));
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setIcon(QPixmap::fromImage(reader.read()));
        b->setIconSize(QSize(46, 60));
        b->setToolTip(QString::fromUtf8(TemplateCategories()[static_cast<size_t>(c)].name));
        connect(b, &QToolButton::clicked, this, [this, c] { runner_->Execute([this, c] { StartTemplateClick(c); }); });
        row->addWidget(b);
    }
    row->addStretch(1);
    col->addLayout(row);
    auto* hint = new QLabel(QStringLiteral("Откройте фотографию, выберите шаблон, нажмите «Готово»"));
    hint->setObjectName(QStringLiteral("StartHint"));
    hint->setWordWrap(true);
    col->addWidget(hint);
    col->addStretch(1);
    layout->addWidget(page);
    // Labels are clickable through an event filter-free approach: a transparent button over each would
    // change the look, so mouse presses are caught with a small lambda-based filter.
    struct Clicker : QObject {
        std::function<void()> fn;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MouseButtonRelease) {
                fn();
                return true;
            }
            return false;
        }
    };
    auto onClick = [this](QLabel* l, std::function<void()> fn) {
        auto* c = new Clicker;
        c->setParent(l);
        c->fn = std::move(fn);
        l->installEventFilter(c);
    };
    onClick(help, [this] { HelpClick(); });
    onClick(site, [this] { OpenLink(nullptr); });
    onClick(other, [this] { runner_->Execute([this] { FileOpenClick(); }); });
    for (int i = 0; i < 4; ++i)
        onClick(d_->labs[static_cast<size_t>(i)], [this, i] {
            if (d_->labs[static_cast<size_t>(i)]->text() != QStringLiteral("Пусто"))
                runner_->Execute([this, i] { OpenRecentFile(i); });
        });
}

// A category of the start page: open a photograph, then its first template's card step.
void TMainForm::StartTemplateClick(int category) {
    const std::vector<std::string> templates = ListCategoryTemplates(category);
    if (templates.empty()) return;
    const std::string before = file_.path();
    const bool wasEmpty = doc_.canvasEmpty();
    FileOpenClick();
    if (file_.path() == before && (!wasEmpty || doc_.canvasEmpty())) return;  // nothing was opened
    d_->compositionTabs->setCurrentIndex(0);  // "Оформление"
    if (d_->fMode->currentIndex() != category) d_->fMode->setCurrentIndex(category);  // lists it
    else FModeChange();
    const int first = static_cast<int>(d_->matview->files().indexOf(QString::fromStdString(templates.front())));
    d_->matview->setSelectedIndex(std::max(first, 0));
    d_->matview->scrollToIndex(std::max(first, 0));
    Button3Click();  // the card step, as a double click on the template runs it
}

void TMainForm::showCanvasSize() {
    setStatus(1, QStringLiteral("%1x%2").arg(doc_.canvas().width()).arg(doc_.canvas().height()));
}

// The panels show paths: plain text, whatever they hold.
void TMainForm::setStatus(int panel, const QString& text) {
    SetPlainText(panel == 0 ? d_->status0 : d_->status1, text);
}
QString TMainForm::statusText(int panel) const { return (panel == 0 ? d_->status0 : d_->status1)->text(); }

std::array<QString, 4> TMainForm::startLabelTexts() const {
    std::array<QString, 4> t;
    for (size_t i = 0; i < 4; ++i) t[i] = d_->labs[i]->text();
    return t;
}

bool TMainForm::startPageVisible() const { return !d_->start->isHidden(); }
bool TMainForm::layerPanelVisible() const { return !d_->pnlBitmapLayer->isHidden(); }
bool TMainForm::cropPanelVisible() const { return !d_->crops->isHidden(); }
bool TMainForm::imagePanelVisible() const { return !d_->pnlImage->isHidden(); }
bool TMainForm::compositionPanelVisible() const { return !d_->panel1->isHidden(); }

void TMainForm::documentChanged(unsigned changes) {
    if (changes & kDocumentReset) view_->keepScale(1.f);  // a new picture is shown at 100%
    if (changes & kSelectionChanged) UpdateSelectionPanels();
    if (changes & kCanvasChanged) view_->documentResized();
    if (changes & (kCanvasChanged | kLayersChanged)) ViewChanged();
    else UpdateActions();  // the selection, the history or the mark
    view_->viewport()->update();
}

void TMainForm::UpdateSelectionPanels() {
    updatingPanels_ = true;
    const Layer* s = doc_.selection();
    d_->pnlBitmapLayer->setVisible(s && s->isBitmap());
    d_->crops->setVisible(s && s->isFrame() && s->tag == kCropFrameTag);
    if (s && s->isBitmap()) {
        d_->layerOpacity->setValue(s->bitmap.masterAlpha);
        d_->layerInterpolate->setChecked(s->bitmap.filter != StretchFilter::Nearest);
    }
    updatingPanels_ = false;
}

void TMainForm::ViewChanged() {
    UpdateActions();
    showCanvasSize();
    d_->panel1->setVisible(!doc_.canvasEmpty());
    UpdateTitle();
}

void TMainForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!firstShow_) return;
    firstShow_ = false;
    // Both once the window is up: the question has a window to stand over,
    // and a long open shows its progress in the window instead of keeping it
    // from appearing (the window is put on the screen only after this event).
    const QStringList args = std::exchange(pendingCommandLine_, {});
    QTimer::singleShot(0, this, [this, args] {
        if (!args.isEmpty()) OpenCommandLine(args);
        OfferRecovery();
    });
}


void TMainForm::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::ActivationChange) return;
    if (!isActiveWindow()) {
        // Left for another program when no window of this one took over.
        leftForOtherProgram_ = QApplication::activeWindow() == nullptr;
        return;
    }
    // Coming back from another program is no activation of the window: the
    // user's choices stay as they were.
    if (std::exchange(leftForOtherProgram_, false)) return;
    FormActivate();
}

void TMainForm::FormActivate() {
    // The proportions list and the template effect start from their first
    // entries each time the window becomes this program's active window.
    d_->cropsP->setCurrentIndex(0);
    d_->mone->setCurrentIndex(0);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

// Files dropped on the window (see FilesDropped).
void TMainForm::dropEvent(QDropEvent* e) {
    if (runner_->busy()) return;
    QStringList paths;
    for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile()) paths << u.toLocalFile();
    if (paths.isEmpty()) return;
    e->acceptProposedAction();
    runner_->Execute([&] { FilesDropped(paths); });
}

void TMainForm::closeEvent(QCloseEvent* e) {
    if (runner_->busy()) {
        // The work under way is stopped first; the window closes on the next request.
        runner_->Cancel();
        e->ignore();
        return;
    }
    if (!doc_.canvasEmpty() && !AskSaveChanges()) {
        e->ignore();
        return;
    }
    WriteSettings();
    ForgetRecovery();  // closed normally: nothing to recover
    doc_.ResetDocument();
    doc_.setCanvas(Bitmap32());
    e->accept();
}
