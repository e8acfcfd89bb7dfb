/*
 * The print dialog lays one picture onto a page document shown in an ImgView and sends it to a
 * printer or to a PDF file. The user chooses the printer, paper, orientation, sizing mode and
 * exact size. Each non-spontaneous show runs FormActivate, which lists printers, restores saved
 * paper and orientation, builds the page with SetPage32 and places the picture as a layer with
 * SetLayer. done runs FormClose, which saves the choices and moves the picture back out of its
 * layer into picture_. layout_ holds the placement, mode and field values; radio buttons, fields
 * and handle drags all change it, and ShowPlacement copies it back to the widgets. showing_ marks
 * the dialog's own document edits, so documentChanged does not take them for user drags.
 */
#include "ui/output/PrintG32.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>
#include <cmath>
#include <iterator>

#include "core/document/DocumentEdit.h"
#include "core/document/Locations.h"
#include "core/document/Zoom.h"
#include "core/output/PdfWriter.h"
#include "core/output/PrintJob.h"
#include "core/util/Errors.h"
#include "ui/common/ErrorText.h"
#include "ui/common/PictureImage.h"
#include "ui/widgets/ImgView.h"
#include "ui/widgets/PlainText.h"

using namespace viramo;

namespace {

// Creates a radio button with the given object name, adds it to the layout and returns it for the
// caller to keep.
QRadioButton* radio(const char* name, const QString& caption, QLayout* into) {
    auto* b = new QRadioButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    into->addWidget(b);
    return b;
}

// The paper as Qt names it to the printer system (A4 as A4, 10 x 15 as a size of its own).
QPageSize pageSizeOf(PrintPaper paper) {
    // ExactMatch makes Qt keep these millimetre dimensions instead of snapping to a nearby
    // standard size, and the caption becomes the size's name.
    const PaperSize mm = PaperSizeMm(paper, false);
    return QPageSize(QSizeF(mm.widthMm, mm.heightMm), QPageSize::Millimeter, QString::fromUtf8(PaperCaption(paper)),
                     QPageSize::ExactMatch);
}

}  // namespace

// The same text serves as the last printer entry and as the file dialog's title.
QString TZRTPrint::pdfEntry() { return QStringLiteral("Печать в файл PDF"); }

TZRTPrint::TZRTPrint(QWidget* parent)
    : QDialog(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("ZRTPrint"));
    setWindowTitle(QStringLiteral("Печать"));
    auto* root = new QHBoxLayout(this);

    // The page view and its zoom.
    auto* left = new QVBoxLayout;
    PrintView = new ImgView(page_, this);
    PrintView->setObjectName(QStringLiteral("PrintView"));
    PrintView->setMinimumSize(420, 480);
    PrintView->setBackground(ViewBackground{false, 0xFF808080});
    PrintView->setFrameShape(QFrame::StyledPanel);
    // The lambda is evaluated anew on each call, so the view always gets layout_'s current resize
    // context.
    PrintView->resizeContext = [this] { return layout_.resizeContext(false); };
    left->addWidget(PrintView, 1);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(new QLabel(QStringLiteral("Масштаб:")));
    ScaleCombo = new QComboBox;
    ScaleCombo->setObjectName(QStringLiteral("ScaleCombo"));
    ScaleCombo->setEditable(true);
    // Typed zoom values never join the list; ScaleComboChange parses them instead.
    ScaleCombo->setInsertPolicy(QComboBox::NoInsert);
    ScaleCombo->addItems({"1%", "2%", "3%", "5%", "7%", "10%", "15%", "25%", "50%", "75%", "100%"});
    ScaleCombo->setMinimumContentsLength(6);
    zoomRow->addWidget(ScaleCombo);
    zoomRow->addStretch(1);
    left->addLayout(zoomRow);
    root->addLayout(left, 1);

    // The settings.
    auto* right = new QVBoxLayout;
    auto* printerBox = new QGroupBox(QStringLiteral("Принтер"));
    auto* pg = new QGridLayout(printerBox);
    MyPrinters = new QComboBox;
    MyPrinters->setObjectName(QStringLiteral("MyPrinters"));
    MyPrinters->setMinimumContentsLength(18);
    MyPrinters->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    pg->addWidget(MyPrinters, 0, 0, 1, 2);
    Button3 = new QPushButton(QStringLiteral("Свойства"));
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAutoDefault(false);
    pg->addWidget(Button3, 0, 2);
    noPrinters = new QLabel(QStringLiteral("Принтеры не установлены: "
                                           "изображение будет напечатано в файл PDF."));
    noPrinters->setObjectName(QStringLiteral("NoPrinters"));
    noPrinters->setWordWrap(true);
    pg->addWidget(noPrinters, 1, 0, 1, 3);
    pg->addWidget(new QLabel(QStringLiteral("Копий:")), 2, 0);
    Edit1 = new QSpinBox;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The copy count, from 1 to 2000, is handed to setCopyCount when printing.
    Edit1->setRange(1, 2000);
    Edit1->setValue(1);
    pg->addWidget(Edit1, 2, 1);
    pg->addWidget(new QLabel(QStringLiteral("Бумага:")), 3, 0);
    Paper = new QComboBox;
    Paper->setObjectName(QStringLiteral("Paper"));
    // Each item's data is the PrintPaper value; ShowPaper may append one more entry with data -1
    // for a paper outside kPrintPapers.
    for (PrintPaper p : kPrintPapers) Paper->addItem(QString::fromUtf8(PaperCaption(p)), static_cast<int>(p));
    pg->addWidget(Paper, 3, 1);
    pg->setColumnStretch(1, 1);
    right->addWidget(printerBox);

    auto* orientation = new QGroupBox(QStringLiteral("Ориентация страницы"));
    auto* ol = new QHBoxLayout(orientation);
    Book = radio("Book", QStringLiteral("Книжная"), ol);
    Album = radio("Album", QStringLiteral("Альбомная"), ol);
    // This is only the starting state; FormActivate may switch it to match the saved choice or the
    // picture's shape.
    Book->setChecked(true);
    right->addWidget(orientation);

    auto* sizeBox = new QGroupBox(QStringLiteral("Размер изображения"));
    auto* sl = new QVBoxLayout(sizeBox);
    Orig = radio("Orig", QStringLiteral("Оригинальный"), sl);
    Fit = radio("Fit", QStringLiteral("Уместить на странице"), sl);
    Fill = radio("Fill", QStringLiteral("Заполнить страницу"), sl);
    Custom = radio("Custom", QStringLiteral("Пользовательский"), sl);
    Orig->setChecked(true);
    right->addWidget(sizeBox);

    auto* exact = new QGroupBox(QStringLiteral("Точный размер"));
    auto* eg = new QGridLayout(exact);
    auto field = [](const char* name) {
        auto* f = new QDoubleSpinBox;
        f->setObjectName(QString::fromLatin1(name));
        f->setDecimals(2);
        f->setRange(0, kPrintFieldMax);
        // Keyboard tracking emits valueChanged for each typed digit, so the placement follows
        // while typing; ShowPlacement therefore leaves a focused field's text alone.
        f->setKeyboardTracking(true);
        return f;
    };
    ImageWidth = field("ImageWidth");
    ImageHeight = field("ImageHeight");
    Mera = new QComboBox;
    Mera->setObjectName(QStringLiteral("Mera"));
    Mera->addItems({QStringLiteral("См"), QStringLiteral("Дюймов")});
    eg->addWidget(new QLabel(QStringLiteral("Ширина:")), 0, 0);
    eg->addWidget(ImageWidth, 0, 1);
    eg->addWidget(Mera, 0, 2, 2, 1, Qt::AlignVCenter);
    eg->addWidget(new QLabel(QStringLiteral("Высота:")), 1, 0);
    eg->addWidget(ImageHeight, 1, 1);
    propos = new QCheckBox(QStringLiteral("Соблюдать пропорции"));
    propos->setObjectName(QStringLiteral("propos"));
    propos->setChecked(true);
    eg->addWidget(propos, 2, 0, 1, 3);
    eg->setColumnStretch(1, 1);
    right->addWidget(exact);

    right->addStretch(1);
    Prog = new QProgressBar;
    Prog->setObjectName(QStringLiteral("Prog"));
    // Steps: 1 once the job is set up, 2 to 4 inside the work, 5 when done, 0 after a failure or
    // cancel.
    Prog->setRange(0, 5);
    Prog->setValue(0);
    Prog->setTextVisible(false);
    right->addWidget(Prog);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Печать"));
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter ends the typing of a size; it never sends a job.
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("Отмена"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    right->addLayout(buttons);
    root->addLayout(right);

    // The dialog listens to page_ so that handle drags reach documentChanged; the destructor
    // removes it again.
    page_.addListener(this);
    connect(MyPrinters, &QComboBox::currentIndexChanged, this, &TZRTPrint::MyPrintersChange);
    connect(Paper, &QComboBox::currentIndexChanged, this, &TZRTPrint::PaperChange);
    connect(Button3, &QPushButton::clicked, this, &TZRTPrint::Button3Click);
    // clicked is emitted only by user action, never by setChecked, so only a real click marks the
    // orientation as chosen.
    connect(Book, &QRadioButton::clicked, this, [this] {
        orientationChosen_ = true;
        BookClick();
    });
    connect(Album, &QRadioButton::clicked, this, [this] {
        orientationChosen_ = true;
        AlbumClick();
    });
    connect(Orig, &QRadioButton::clicked, this, &TZRTPrint::OrigClick);
    connect(Fit, &QRadioButton::clicked, this, &TZRTPrint::FitClick);
    connect(Fill, &QRadioButton::clicked, this, &TZRTPrint::FillClick);
    connect(Custom, &QRadioButton::clicked, this, &TZRTPrint::CustomClick);
    // Programmatic setValue would also emit valueChanged; ShowPlacement blocks these signals while
    // it writes the fields.
    connect(ImageWidth, &QDoubleSpinBox::valueChanged, this, &TZRTPrint::ImageWidthChange);
    connect(ImageHeight, &QDoubleSpinBox::valueChanged, this, &TZRTPrint::ImageHeightChange);
    connect(Mera, &QComboBox::currentIndexChanged, this, &TZRTPrint::MeraChange);
    connect(propos, &QCheckBox::toggled, this, [this](bool on) { layout_.proportions = on; });
    connect(ScaleCombo, &QComboBox::currentTextChanged, this, &TZRTPrint::ScaleComboChange);
    connect(PrintView, &ImgView::wheelTurned, this,
            [this](bool away) { away ? PrintViewMouseWheelUp() : PrintViewMouseWheelDown(); });
    connect(Button1, &QPushButton::clicked, this, &TZRTPrint::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(980, 700);
}

// The destructor body runs before members are destroyed, so page_ is still intact when the
// listener is removed.
TZRTPrint::~TZRTPrint() { page_.removeListener(this); }

// The picture waits in picture_ until SetLayer moves it into the page's layer.
void TZRTPrint::setPicture(Bitmap32 picture) { picture_ = std::move(picture); }

void TZRTPrint::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous show, such as the window system restoring the window, leaves the page as it
    // is.
    if (!e->spontaneous()) FormActivate();
}

void TZRTPrint::done(int result) {
    // This also blocks Escape, Cancel and the frame while runJob is working, because FormClose
    // would take the layer bitmap away from the running job.
    if (printing_) return;  // the page being printed stays where the job reads it
    FormClose();
    QDialog::done(result);
}

void TZRTPrint::setProgress(int step) {
    Prog->setValue(step);
    // repaint draws at once, because the job may keep the event loop from running.
    Prog->repaint();
}

void TZRTPrint::reachStep(int step) {
    // The work may run on another thread under runJob. On the dialog's own thread the bar is set
    // directly; from any other thread, a queued call sets it on the dialog's thread.
    if (QThread::currentThread() == thread()) return setProgress(step);
    const auto show = [this, step] { setProgress(step); };
    QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
}

void TZRTPrint::tell(const QString& text) {
    // A messageHandler, when set, takes the text in place of the warning box.
    if (messageHandler) messageHandler(text);
    else TMessageBox::ask(this, QMessageBox::Warning, windowTitle(), text);
}

void TZRTPrint::FormActivate() {
    setProgress(0);
    {
        // Blocked so that clearing and refilling the list do not call MyPrintersChange once per
        // item; it is called once afterwards.
        const QSignalBlocker block(MyPrinters);
        MyPrinters->clear();
        const QStringList names = QPrinterInfo::availablePrinterNames();
        MyPrinters->addItems(names);
        // Printing into a file is always at hand, last in the list, and the only
        // way when no printer is installed; the help names it.
        MyPrinters->addItem(pdfEntry());
        noPrinters->setVisible(names.isEmpty());
        // Index 0 is the first installed printer, or the PDF entry when none is installed.
        MyPrinters->setCurrentIndex(0);
    }
    MyPrintersChange(0);
    // The settings file is read only at the first opening; a saved paper and orientation are
    // applied to the printer and buttons.
    ReadChoices();
    // Until the user chooses, the page turns the way the picture does.
    if (!orientationChosen_) (picture_.width() > picture_.height() ? Album : Book)->setChecked(true);
    {
        const QSignalBlocker block(Mera);
        // Blocked so MeraChange does not run; the unit is reset directly in layout_ on the next
        // line.
        Mera->setCurrentIndex(0);
    }
    layout_.unit = PrintUnit::Cm;
    layout_.setPicture(picture_.width(), picture_.height());
    SetPage32();
    SetLayer();
    ShowZoom();
}

void TZRTPrint::FormClose() {
    WriteChoices();
    // The picture must leave its layer before ResetDocument, or it would be discarded along with
    // the document's layers.
    RemoveImageLayer();
    page_.ResetDocument();
    page_.setCanvas(Bitmap32());
    layout_.DropLayer();
    picture_ = Bitmap32();  // the main window hands over a fresh composite at the next opening
}

void TZRTPrint::MyPrintersChange(int index) {
    // An index of -1 comes from an emptied list and is ignored.
    if (index < 0) return;
    // Another printer prints on the same paper, the same way round.
    const QPageSize paper = printer_->pageLayout().pageSize();
    const QPageLayout::Orientation orientation = printer_->pageLayout().orientation();
    // toFile() reads the combo's current index, not the argument; FormActivate sets both to 0
    // before calling.
    if (toFile()) {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        // A file has no unprintable border: the page is the printable area, as on the command line.
        printer_->setFullPage(false);
        printer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    } else {
        printer_->setOutputFormat(QPrinter::NativeFormat);
        printer_->setPrinterName(MyPrinters->itemText(index));
    }
    // An invalid size means none was set, so the new printer keeps its own default.
    if (paper.isValid()) printer_->setPageSize(paper);
    printer_->setPageOrientation(orientation);
}

// FormActivate always appends the PDF entry last, so the last index means printing to a file.
bool TZRTPrint::toFile() const { return MyPrinters->currentIndex() == MyPrinters->count() - 1; }

void TZRTPrint::PaperChange(int index) {
    const int paper = Paper->itemData(index).toInt();
    // Only a user choice here or an accepted "Свойства" sets paperChosen_, and WriteChoices saves
    // the paper only after that.
    if (paper < 0) return;  // the printer's own paper, set up with "Свойства"
    paperChosen_ = true;
    printer_->setPageSize(pageSizeOf(static_cast<PrintPaper>(paper)));
    SetPage32();
    SetLayer();
}

void TZRTPrint::ShowPaper() {
    // Finds the list entry whose size is within 1 mm of the printer's page in both directions, for
    // example 148.5 mm against 148 mm.
    const QPageSize size = printer_->pageLayout().pageSize();
    const QSizeF mm = size.size(QPageSize::Millimeter);
    int found = -1;
    for (int i = 0; i < static_cast<int>(std::size(kPrintPapers)); ++i) {
        const PaperSize p = PaperSizeMm(kPrintPapers[i], false);
        // Printer systems round their sizes to points: A5 may be 148.5 mm wide.
        if (std::abs(p.widthMm - mm.width()) < 1 && std::abs(p.heightMm - mm.height()) < 1) found = i;
    }
    // Blocked so that changing the selection does not run PaperChange and mark the paper as
    // chosen.
    const QSignalBlocker block(Paper);
    const int ours = static_cast<int>(std::size(kPrintPapers));
    while (Paper->count() > ours) Paper->removeItem(ours);
    if (found < 0) {
        Paper->addItem(size.name(), -1);
        found = ours;
    }
    Paper->setCurrentIndex(found);
}

void TZRTPrint::ReadChoices() {
    // Once per dialog object; later openings reuse savedChoices_ and whatever the printer already
    // holds.
    if (choicesRead_) return;
    choicesRead_ = true;
    savedChoices_ = ParsePrintChoices(ReadSettingsFile(kPrintSettingsFile));
    if (savedChoices_.paper) printer_->setPageSize(pageSizeOf(*savedChoices_.paper));
    if (savedChoices_.landscape) {
        orientationChosen_ = true;
        (*savedChoices_.landscape ? Album : Book)->setChecked(true);
    }
}

void TZRTPrint::WriteChoices() {
    // Starting from the saved values keeps any entry the user did not choose this time.
    PrintChoices now = savedChoices_;
    const int paper = Paper->currentData().toInt();
    if (paperChosen_ && paper >= 0) now.paper = static_cast<PrintPaper>(paper);
    if (orientationChosen_) now.landscape = Album->isChecked();
    // Nothing is written when both values are unchanged.
    if (now.paper == savedChoices_.paper && now.landscape == savedChoices_.landscape) return;
    const std::string text = FormatPrintChoices(now);
    try {
        WriteSettingsFile(kPrintSettingsFile, Bytes(text.begin(), text.end()));
        // Updated only after a successful write, so a failed write is tried again at the next
        // close.
        savedChoices_ = now;
    } catch (const Error&) {
        // Closing always completes; the choice is simply not kept.
    }
}

bool TZRTPrint::PrinterSetup(QWidget* parent) {
    // The page setup dialog edits printer_ itself, which is why only the accepted result matters
    // here.
    QPageSetupDialog dialog(printer_.get(), parent);
    return dialog.exec() == QDialog::Accepted;
}

void TZRTPrint::Button3Click() {
    if (!PrinterSetup(this)) return;
    // The orientation set in the dialog is copied to the buttons; setChecked emits no clicked, so
    // the page is rebuilt explicitly below.
    const bool portrait = printer_->pageLayout().orientation() == QPageLayout::Portrait;
    (portrait ? Book : Album)->setChecked(true);
    // A foreign paper has data -1, so WriteChoices will still skip it even though the paper is
    // marked as chosen.
    orientationChosen_ = paperChosen_ = true;
    SetPage32();
    SetLayer();
}

void TZRTPrint::SetPage32() {
    // The radio buttons decide the orientation every time the page is rebuilt.
    printer_->setPageOrientation(Book->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape);
    // Qt hands the printer system a page description, so the dots of the layout are ours to choose:
    // fine enough for photographs, few enough for the page bitmap the view keeps.
    const QRectF paper = printer_->pageLayout().fullRect(QPageLayout::Inch);
    printer_->setResolution(PrintResolutionFor(paper.width(), paper.height()));
    // The dots of the page are the printer's at the resolution it took: the fields measure in them.
    const int dpi = printer_->resolution();
    const QRectF area = printer_->pageRect(QPrinter::DevicePixel);
    int w = qRound(area.width()), h = qRound(area.height());
    if (toFile()) {
        // Our PDF has the paper's exact size; Qt measures it in whole points (A4 a tenth of a millimetre narrower).
        const QRectF mm = printer_->pageLayout().fullRect(QPageLayout::Millimeter);
        w = MmToDots(mm.width(), dpi);
        h = MmToDots(mm.height(), dpi);
    }
    ShowPaper();
    // Each rebuild leaves no picture layer and no placement; every caller follows with SetLayer to
    // place the picture afresh.
    RemoveImageLayer();
    page_.ResetDocument();
    layout_.setPage(w, h, dpi);
    layout_.DropLayer();
    try {
        page_.setCanvas(MakePrintPage(w, h));
    } catch (const std::exception& e) {
        // No room for the page: the dialog stays open with nothing on it rather than ending the program.
        page_.setCanvas(Bitmap32());
        tell(ErrorText(e));
    }
    // The zoom is fitted to the viewport as it is at this moment.
    setZoom(PrintPageZoom(w, h, PrintView->viewport()->width(), PrintView->viewport()->height()));
}

void TZRTPrint::RemoveImageLayer() {
    if (!image_) return;
    // UndoKind::None keeps this removal out of any undo history.
    DocumentEdit edit(page_, UndoKind::None);
    edit.Reset(Document::Zoom::Keep);
    // The picture moves back out of its layer, not copied.
    for (auto& l : edit.TakeRemovedLayers())
        if (l.get() == image_) picture_ = std::move(l->bitmap);
    // image_ is cleared before Commit, so the layer change reported to documentChanged is ignored.
    image_ = nullptr;
    edit.Commit();
}

void TZRTPrint::SetSelection(const Layer* layer) {
    showing_ = true;
    page_.SetSelection(nullptr);
    // Clearing first makes the layer be selected anew rather than left as it was.
    page_.SetSelection(layer);
    showing_ = false;
}

void TZRTPrint::SetLayer() {
    const QPointF centre = PrintView->visibleCentre();
    // Only a placed Custom layer stays where it is. In every other case the layer is removed and
    // the placement dropped, so layout_ computes it afresh.
    const bool keep = layout_.mode == PrintMode::Custom && layout_.placed() && image_;
    if (!keep) {
        RemoveImageLayer();
        layout_.DropLayer();
    }
    layout_.SetLayer(centre.x(), centre.y());
    if (!image_) {
        auto layer = std::make_unique<Layer>();
        // picture_ is left empty; until RemoveImageLayer, the picture lives only in the layer.
        layer->bitmap = std::move(picture_);
        layer->bitmap.drawMode = DrawMode::Blend;
        layer->pixelVersion = NextPixelVersion();
        layer->location = layout_.placement;
        layer->scaled = true;
        // showing_ makes documentChanged ignore the layer being added.
        showing_ = true;
        image_ = &page_.AdoptLayer(std::move(layer));
        showing_ = false;
    }
    ShowPlacement();
}

void TZRTPrint::ShowPlacement() {
    if (image_) {
        showing_ = true;
        page_.SetLayerLocation(*image_, layout_.placement);
        showing_ = false;
        SetSelection(image_);  // the handles follow
    }
    // Blocked so that writing the fields does not call ImageWidthChange or ImageHeightChange back
    // into layout_.
    const QSignalBlocker b1(ImageWidth), b2(ImageHeight), b3(propos);
    // The field being typed into keeps its text (and the caret); it holds the value already.
    if (!ImageWidth->hasFocus() || ImageWidth->value() != layout_.widthField) ImageWidth->setValue(layout_.widthField);
    if (!ImageHeight->hasFocus() || ImageHeight->value() != layout_.heightField)
        ImageHeight->setValue(layout_.heightField);
    propos->setChecked(layout_.proportions);
    QRadioButton* mode = layout_.mode == PrintMode::Original ? Orig
                         : layout_.mode == PrintMode::Fit    ? Fit
                         : layout_.mode == PrintMode::Fill   ? Fill
                                                             : Custom;
    // setChecked emits no clicked, so showing a mode here never calls SetLayer again.
    mode->setChecked(true);
    PrintView->viewport()->update();
}

void TZRTPrint::documentChanged(unsigned changes) {
    if (changes & kDocumentReset) PrintView->keepScale(1.f);
    if (changes & kCanvasChanged) PrintView->documentResized();
    // Only edits made from outside the dialog are considered, and only while a picture layer
    // exists.
    if (!showing_ && image_ && (changes & kLayersChanged)) {
        const FloatRect& now = image_->location;
        const FloatRect& was = layout_.placement;
        // A move keeps the size (to float rounding); the handles change it: "Пользовательский".
        const bool resized =
            std::abs(now.width() - was.width()) > 1e-2f || std::abs(now.height() - was.height()) > 1e-2f;
        if (resized) {
            layout_.Resized(now);
            ShowPlacement();
        } else if (!(now == was)) {
            // A pure move leaves the size fields unchanged, so only layout_ is updated.
            layout_.Moved(now);
        }
    }
    PrintView->viewport()->update();
}

void TZRTPrint::BookClick() {
    // Both orientation handlers rebuild the page and then place the picture on it again.
    SetPage32();
    SetLayer();
}

void TZRTPrint::AlbumClick() {
    SetPage32();
    SetLayer();
}

void TZRTPrint::OrigClick() {
    // Each mode handler sets the mode and then re-places the picture.
    layout_.mode = PrintMode::Original;
    SetLayer();
}

void TZRTPrint::FitClick() {
    layout_.mode = PrintMode::Fit;
    SetLayer();
}

void TZRTPrint::FillClick() {
    layout_.mode = PrintMode::Fill;
    SetLayer();
}

void TZRTPrint::CustomClick() {
    layout_.mode = PrintMode::Custom;
    SetLayer();
}

void TZRTPrint::ImageWidthChange(double value) {
    // Field changes that arrive while there is no picture layer are dropped.
    if (!image_) return;
    layout_.ImageWidthChange(value);
    ShowPlacement();
}

void TZRTPrint::ImageHeightChange(double value) {
    if (!image_) return;
    layout_.ImageHeightChange(value);
    ShowPlacement();
}

void TZRTPrint::MeraChange(int index) {
    // Index 1 is "Дюймов"; every other index means centimetres.
    layout_.MeraChange(index == 1 ? PrintUnit::Inch : PrintUnit::Cm);
    if (image_) ShowPlacement();
}

void TZRTPrint::setZoom(float zoom) {
    PrintView->setScale(zoom);
    ShowZoom();
}

void TZRTPrint::ShowZoom() {
    const QSignalBlocker block(ScaleCombo);
    ScaleCombo->setEditText(QString::fromStdString(ZoomText(PrintView->scale())));
}

void TZRTPrint::ScaleComboChange(const QString& text) {
    // ParseZoomText decides from the typed text and the current scale whether to ignore the edit,
    // and if not, gives the new scale, the text to show and the caret position.
    const ZoomEdit e = ParseZoomText(text.toStdString(), PrintView->scale());
    if (e.ignored) return;
    // setScale is used instead of setZoom so the typed text is not replaced by ZoomText's form of
    // it.
    if (e.scale != PrintView->scale()) PrintView->setScale(e.scale);
    const QSignalBlocker block(ScaleCombo);
    // Blocked so that rewriting the text does not re-enter this handler.
    ScaleCombo->setEditText(QString::fromStdString(e.text));
    if (QLineEdit* line = ScaleCombo->lineEdit()) line->setCursorPosition(e.caret);
}

// Each wheel step starts from the current scale.
void TZRTPrint::PrintViewMouseWheelUp() { setZoom(PrintViewWheelZoom(PrintView->scale(), true)); }

void TZRTPrint::PrintViewMouseWheelDown() { setZoom(PrintViewWheelZoom(PrintView->scale(), false)); }

QString TZRTPrint::AskPdfName() {
    // The loop repeats until a name is accepted or the user cancels.
    for (;;) {
        const QString typed = pdfNameProvider ? pdfNameProvider()
                                              : QFileDialog::getSaveFileName(this, pdfEntry(), QString(),
                                                                             QStringLiteral("Документ PDF (*.pdf)"));
        // An empty result means cancel; Button1Click then returns without printing.
        if (typed.isEmpty()) return {};
        const QString name = QString::fromStdString(WithPdfExtension(typed.toStdString()));
        // The file dialog asked about the name it gave; a name lengthened here is asked about here.
        if (name == typed || !QFileInfo::exists(name)) return name;
        const QString question =
            QStringLiteral("Файл «%1» уже существует. Заменить его?").arg(QDir::toNativeSeparators(name));
        // A questionHandler, when set, answers in place of the message box.
        const bool replace = questionHandler ? questionHandler(question)
                                             : TMessageBox::ask(this, QMessageBox::Question, windowTitle(), question,
                                                                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        if (replace) return name;
        // "Нет": back to the dialog, to choose another name.
    }
}

void TZRTPrint::Button1Click() {
    // Without a picture layer, or with an empty bitmap, the button does nothing.
    if (!image_ || image_->bitmap.empty()) return;
    try {
        const PrintRect at = PrintedRect(layout_.placement);
        // One job: the printer system makes the copies.
        printer_->setCopyCount(Edit1->value());
        QString pdf;
        if (toFile()) {
            pdf = AskPdfName();
            if (pdf.isEmpty()) return;
        } else {
            // The printer name is set again from the current entry right before the job.
            printer_->setPrinterName(MyPrinters->currentText());
        }
        setProgress(1);
        // The picture goes out at its own resolution, to be scaled by the
        // printer system (or the PDF reader) to the dots of its placement.
        const Bitmap32& composite = image_->bitmap;
        const QPageLayout page = printer_->pageLayout();
        const QRectF paperMm = page.fullRect(QPageLayout::Millimeter);
        const QRectF areaMm = page.paintRect(QPageLayout::Millimeter);
        // The PDF page is built at layout_'s resolution, not the printer's.
        const int dpi = layout_.resolution();
        bool started = false;
        // Everything is captured by reference except toFile, which is read now, so the work never
        // touches the combo box.
        auto work = [&, toFile = toFile()] {
            if (toFile) {
                reachStep(2);
                WritePdf(pdf.toStdString(),
                         PlacedPdfPage(paperMm.width(), paperMm.height(), areaMm.left(), areaMm.top(), at, dpi),
                         composite);
                // started is set only after WritePdf returns.
                started = true;
                return;
            }
            Bitmap32 blended;
            // An opaque composite is drawn as it is; otherwise a copy blended over white is drawn.
            if (!IsOpaque(composite)) blended = OverWhitePaper(composite);
            const Bitmap32& onPaper = blended.empty() ? composite : blended;
            reachStep(2);
            const bool flat = HasFlatColour(onPaper);
            reachStep(3);
            QPainter painter;
            // A printer that refuses the job ends the step, as the printer system's errors do.
            if (!painter.begin(printer_.get())) return;
            started = true;
            // Qt stores pictures as JPEG unless told to keep every pixel: a drawing keeps its edges.
            painter.setRenderHint(QPainter::LosslessImageRendering, flat);
            reachStep(4);
            painter.drawImage(QRectF(at.x, at.y, at.width, at.height), ImageOf(onPaper, QImage::Format_RGB32));
            painter.end();
        };
        if (runJob) {
            printing_ = true;
            setEnabled(false);
            // Thaw's destructor clears printing_ and re-enables the dialog even when runJob
            // throws.
            struct Thaw {
                TZRTPrint* d;
                ~Thaw() {
                    d->printing_ = false;
                    d->setEnabled(true);
                }
            } thaw{this};
            runJob(QStringLiteral("Печать…"), work);
        } else {
            work();
        }
        // A job that never started leaves the dialog open, with the bar back at 0.
        if (!started) {
            setProgress(0);
            return;
        }
        setProgress(5);
    } catch (const std::exception& e) {
        setProgress(0);
        tell(ErrorText(e));
        return;
    }
    // Only a started job reaches this accept, and accept leads through done to FormClose.
    accept();
}
