/*
 * Caption dialog with two tabs: text settings, and ready-made texts by topic whose selection can
 * be copied into the caption editor. SetParams is the one place where font, size, style toggles
 * and colours are gathered into font_ and applied to the editor Rtf. The editor's blocks become
 * caption lines with their own alignments. draft() snapshots lines, font, style and screen DPI so
 * RenderIt can draw without the widgets. Preview, OK and Cancel work through the makeCaptionLayer
 * and removePreview callbacks the window sets. The constructor loads the first topic's texts and
 * chooses the starting font quietly before a single SetParams.
 */
#include "ui/text/TextUnit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/composition/ReadyTexts.h"
#include "core/util/Errors.h"
#include "ui/common/ErrorText.h"
#include "ui/widgets/ColourButton.h"
#include "ui/widgets/PlainText.h"

using namespace viramo;

namespace {

// Entries of the size list only; the box is editable, so SetParams accepts any whole size from 1
// to kLargestSize.
const int kSizes[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                      24, 25, 26, 27, 28, 29, 30, 31, 32, 34, 36, 40, 42, 44, 46, 48, 50, 54, 58, 62, 66, 70, 74,
                      78, 85, 90, 95, 100, 120};
constexpr int kLargestSize = 1000;  // points; larger gives pictures no card needs
// Said after a family in the font list when it has no Cyrillic letters.
const char* const kLatinOnly = " — без кириллицы";

// The font list: each entry's data is its family; a family that cannot write
// Russian is greyed and says so, since a Russian caption in it would borrow
// its letters from another font.
void FillFontList(QComboBox* list) {
    // The item data holds the bare family, so the suffix added below never reaches font_.family,
    // and findData in SpecChange and the constructor matches by family name.
    for (const QString& family : ScalableFontFamilies()) {
        if (WritesCyrillic(family)) {
            list->addItem(family, family);
            continue;
        }
        list->addItem(family + QString::fromUtf8(kLatinOnly), family);
        // The item just added is the last one, so its index is count() - 1.
        const int at = list->count() - 1;
        list->setItemData(at, QColor(128, 128, 128), Qt::ForegroundRole);
        list->setItemData(at, QStringLiteral("В этом шрифте нет русских букв"), Qt::ToolTipRole);
    }
}

// The alignment buttons' pictures: four lines set as the paragraph would be.
QIcon AlignmentIcon(Qt::Alignment a) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    const int lengths[] = {16, 10, 16, 8};
    for (int i = 0; i < 4; ++i) {
        const int len = lengths[i];
        // Right-aligned lines all end at x 18, centred ones sit around x 10 (length 10 gives
        // 5..15), and left ones start at x 2; the lines lie at y 4, 8, 12 and 16.
        const int x = a == Qt::AlignRight ? 18 - len : a == Qt::AlignHCenter ? 10 - len / 2 : 2;
        p.drawLine(x, 4 + 4 * i, x + len, 4 + 4 * i);
    }
    return QIcon(pm);
}

// The style callback is applied to the button's own font, so the letter itself shows bold, italic
// or underline; the button is checkable so it can show the state.
QToolButton* StyleButton(const QString& letter, const QString& hint, QWidget* parent, void (*style)(QFont&)) {
    auto* b = new QToolButton(parent);
    b->setText(letter);
    b->setToolTip(hint);
    b->setCheckable(true);
    QFont f = b->font();
    style(f);
    b->setFont(f);
    b->setMinimumWidth(28);
    return b;
}

// A paragraph's alignment as the caption knows it: justified counts as left.
CaptionAlignment AlignmentOf(Qt::Alignment paragraph) {
    // Vertical bits are masked off first; trailing counts as right, and justified or unset
    // alignment falls through to Left. For example, AlignRight | AlignAbsolute gives Right.
    const Qt::Alignment a = paragraph & Qt::AlignHorizontal_Mask;
    if (a & (Qt::AlignRight | Qt::AlignTrailing)) return CaptionAlignment::Right;
    if (a & Qt::AlignHCenter) return CaptionAlignment::Centre;
    return CaptionAlignment::Left;
}

// Choice's context menu carries "Использовать поздравление".
class ChoiceView : public QTextEdit {
public:
    std::function<void()> use;
    using QTextEdit::QTextEdit;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override {
        // A fresh standard menu is built for each request and deleted after exec returns; the
        // added action calls use, if set, while exec runs.
        QMenu* menu = createStandardContextMenu();
        menu->addSeparator();
        QAction* a = menu->addAction(QStringLiteral("Использовать поздравление"));
        a->setObjectName(QStringLiteral("N1"));
        connect(a, &QAction::triggered, this, [this] {
            if (use) use();
        });
        menu->exec(e->globalPos());
        delete menu;
    }
};

}  // namespace

TTexter::TTexter(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Texter"));
    setWindowTitle(QStringLiteral("Надпись"));
    auto* outer = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    outer->addWidget(tabs_);

    // "Настройки текста".
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    Fontos = new QComboBox(page);
    Fontos->setObjectName(QStringLiteral("Fontos"));
    FillFontList(Fontos);
    Fontos->setMinimumWidth(200);
    Fontos->setToolTip(QStringLiteral("Шрифт"));
    FoSize = new QComboBox(page);
    FoSize->setObjectName(QStringLiteral("FoSize"));
    // Editable so any size can be typed; NoInsert keeps typed sizes out of the list.
    FoSize->setEditable(true);
    FoSize->setInsertPolicy(QComboBox::NoInsert);
    for (int s : kSizes) FoSize->addItem(QString::number(s));
    // SetParams reads the box's text, so this sets the starting size as 30.
    FoSize->setEditText(QStringLiteral("30"));
    FoSize->setToolTip(QStringLiteral("Размер шрифта"));
    FoSize->setMinimumContentsLength(4);
    // Capture-less lambdas convert to the plain function pointer StyleButton takes.
    BoldButton = StyleButton(QStringLiteral("Ж"), QStringLiteral("Полужирный"), page, [](QFont& f) { f.setBold(true); });
    BoldButton->setObjectName(QStringLiteral("BoldButton"));
    ItBut = StyleButton(QStringLiteral("К"), QStringLiteral("Курсив"), page, [](QFont& f) { f.setItalic(true); });
    ItBut->setObjectName(QStringLiteral("ItBut"));
    Under = StyleButton(QStringLiteral("Ч"), QStringLiteral("Подчёркнутый"), page, [](QFont& f) { f.setUnderline(true); });
    Under->setObjectName(QStringLiteral("Under"));
    bar->addWidget(Fontos, 1);
    bar->addWidget(FoSize);
    bar->addSpacing(8);
    bar->addWidget(BoldButton);
    bar->addWidget(ItBut);
    bar->addWidget(Under);
    bar->addSpacing(8);
    // A button group is exclusive by default, so only one alignment button is checked at a time.
    auto* alignGroup = new QButtonGroup(this);
    const struct {
        QToolButton** button;
        const char* name;
        Qt::Alignment a;
        const char* hint;
    } aligns[] = {{&ToolButton12, "ToolButton12", Qt::AlignLeft, "По левому краю"},
                  {&ToolButton13, "ToolButton13", Qt::AlignHCenter, "По центру"},
                  {&ToolButton14, "ToolButton14", Qt::AlignRight, "По правому краю"}};
    // The loop fills ToolButton12 to ToolButton14 through the stored addresses; the connects
    // further down need these pointers set.
    for (const auto& al : aligns) {
        auto* b = new QToolButton(page);
        b->setObjectName(QString::fromLatin1(al.name));
        b->setIcon(AlignmentIcon(al.a));
        b->setToolTip(QString::fromUtf8(al.hint));
        b->setCheckable(true);
        alignGroup->addButton(b);
        bar->addWidget(b);
        *al.button = b;
    }
    // Left matches what showAlignment reports for a paragraph with no alignment set.
    ToolButton12->setChecked(true);
    col->addLayout(bar);

    auto* bar2 = new QHBoxLayout;
    FoColo = new ColourButton(QStringLiteral("Цвет текста"), Qt::black, page);
    FoColo->setObjectName(QStringLiteral("FoColo"));
    BcColo = new ColourButton(QStringLiteral("Цвет фона"), Qt::white, page);
    BcColo->setObjectName(QStringLiteral("BcColo"));
    bar2->addWidget(FoColo);
    bar2->addWidget(BcColo);
    bar2->addSpacing(12);
    bar2->addWidget(new QLabel(QStringLiteral("Специальные шрифты"), page));
    Spec = new QComboBox(page);
    Spec->setObjectName(QStringLiteral("Spec"));
    for (const SpecialFont& s : SpecialFonts()) Spec->addItem(QString::fromUtf8(s.caption));
    bar2->addWidget(Spec);
    bar2->addStretch(1);
    col->addLayout(bar2);

    cyrillicNote_ = new QLabel(page);
    cyrillicNote_->setObjectName(QStringLiteral("CyrillicNote"));
    cyrillicNote_->setWordWrap(true);
    cyrillicNote_->setStyleSheet(QStringLiteral("color: #a00000"));
    cyrillicNote_->hide();
    col->addWidget(cyrillicNote_);

    Rtf = new QTextEdit(page);
    Rtf->setObjectName(QStringLiteral("Rtf"));
    // Pasted rich text loses its formatting, so the whole text keeps the single default font
    // SetParams gives it.
    Rtf->setAcceptRichText(false);
    // Without wrapping, each paragraph shows as one line, as it becomes one caption line in
    // lines().
    Rtf->setLineWrapMode(QTextEdit::NoWrap);
    // Tab is typed into the text instead of moving focus.
    Rtf->setTabChangesFocus(false);
    Rtf->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Rtf->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Rtf->setMinimumSize(520, 220);
    Rtf->setPlainText(QStringLiteral("Text"));
    // Any edit clears the empty-copy flag: copying nothing gives one empty line, but typing "a"
    // and deleting it leaves no line.
    connect(Rtf, &QTextEdit::textChanged, this, [this] { copiedEmptyLine_ = false; });
    col->addWidget(Rtf, 1);

    auto* bar3 = new QHBoxLayout;
    bar3->addWidget(new QLabel(QStringLiteral("Прозрачность"), page));
    TexOp = new QSpinBox(page);
    TexOp->setObjectName(QStringLiteral("TexOp"));
    // Transparency of the text, 0 to 80 per cent.
    TexOp->setRange(0, 80);
    TexOp->setSuffix(QStringLiteral(" %"));
    bar3->addWidget(TexOp);
    bar3->addSpacing(16);
    Alpha = new QCheckBox(QStringLiteral("Прозрачный фон"), page);
    Alpha->setObjectName(QStringLiteral("Alpha"));
    Alpha->setChecked(true);
    bar3->addWidget(Alpha);
    bar3->addStretch(1);
    col->addLayout(bar3);
    tabs_->addTab(page, QStringLiteral("Настройки текста"));

    // "Шутки и афоризмы".
    auto* texts = new QWidget;
    auto* tcol = new QVBoxLayout(texts);
    auto* trow = new QHBoxLayout;
    trow->addWidget(new QLabel(QStringLiteral("Тема"), texts));
    Greet = new QComboBox(texts);
    Greet->setObjectName(QStringLiteral("Greet"));
    // Entries follow ReadyTextTopics' order, and GreetChange uses the index to find the topic.
    for (const ReadyTextTopic& t : ReadyTextTopics()) Greet->addItem(QString::fromUtf8(t.caption));
    trow->addWidget(Greet, 1);
    tcol->addLayout(trow);
    auto* choice = new ChoiceView(texts);
    // The context-menu item and Button5 both end in useSelectedText.
    choice->use = [this] { N1Click(); };
    Choice = choice;
    Choice->setObjectName(QStringLiteral("Choice"));
    Choice->setReadOnly(true);
    Choice->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Choice->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont serif(QStringLiteral("Times New Roman"));
    serif.setPointSize(12);
    Choice->setFont(serif);
    tcol->addWidget(Choice, 1);
    choiceProblem_ = new QLabel(texts);
    choiceProblem_->setObjectName(QStringLiteral("ChoiceProblem"));
    choiceProblem_->setWordWrap(true);
    choiceProblem_->setStyleSheet(QStringLiteral("color: #a00000"));
    choiceProblem_->hide();
    tcol->addWidget(choiceProblem_);
    auto* crow = new QHBoxLayout;
    crow->addWidget(new QLabel(QStringLiteral("Выделите текст и нажмите"), texts));
    auto* Button5 = new QPushButton(QStringLiteral("Копировать"), texts);
    Button5->setObjectName(QStringLiteral("Button5"));
    crow->addWidget(Button5);
    crow->addStretch(1);
    tcol->addLayout(crow);
    tabs_->addTab(texts, QStringLiteral("Шутки и афоризмы"));

    // Просмотр, OK, Отмена.
    auto* buttons = new QHBoxLayout;
    auto* Button3 = new QPushButton(QStringLiteral("Просмотр"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    auto* Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(false);
    Button1->setAutoDefault(false);  // Enter belongs to the text
    auto* Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Cancel and Preview are not auto-default either, so Enter in the editor only breaks the line.
    Button2->setAutoDefault(false);
    Button3->setAutoDefault(false);
    buttons->addWidget(Button3);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    outer->addLayout(buttons);

    // currentTextChanged also fires for each keystroke in the editable size box; an unusable size
    // leaves the last good one in force.
    connect(Fontos, &QComboBox::currentTextChanged, this, &TTexter::SetParams);
    connect(FoSize, &QComboBox::currentTextChanged, this, &TTexter::SetParams);
    connect(BoldButton, &QToolButton::clicked, this, &TTexter::BoldButtonClick);
    connect(ItBut, &QToolButton::clicked, this, &TTexter::ItButClick);
    connect(Under, &QToolButton::clicked, this, &TTexter::UnderClick);
    connect(ToolButton12, &QToolButton::clicked, this, &TTexter::ToolButton12Click);
    connect(ToolButton13, &QToolButton::clicked, this, &TTexter::ToolButton13Click);
    connect(ToolButton14, &QToolButton::clicked, this, &TTexter::ToolButton14Click);
    connect(FoColo, &ColourButton::colourChosen, this, &TTexter::SetParams);
    connect(BcColo, &ColourButton::colourChosen, this, &TTexter::SetParams);
    connect(Spec, &QComboBox::currentIndexChanged, this, &TTexter::SpecChange);
    connect(Greet, &QComboBox::currentIndexChanged, this, &TTexter::GreetChange);
    connect(Button5, &QPushButton::clicked, this, &TTexter::Button5Click);
    connect(Button3, &QPushButton::clicked, this, &TTexter::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TTexter::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TTexter::Button2Click);
    // Each cursor move checks the alignment button of the paragraph under the cursor.
    connect(Rtf, &QTextEdit::cursorPositionChanged, this, &TTexter::showAlignment);
    // Each text change checks again whether the Cyrillic note is needed.
    connect(Rtf, &QTextEdit::textChanged, this, &TTexter::showCyrillicNote);

    // FormCreate: the first topic's texts, then Arial when the system has it
    // (or a font made to its measures); otherwise Times New Roman stays, named
    // in the list's box even when no entry stands for it.
    GreetChange();
    // The placeholder shows only while no entry is current, which is the case when findData below
    // returns -1.
    Fontos->setPlaceholderText(font_.family);
    {
        // The blocked change lets the single SetParams below apply font, size and colours
        // together.
        const QSignalBlocker quiet(Fontos);
        // A family missing from the list gives -1, which leaves no entry current; SetParams then
        // keeps font_.family.
        Fontos->setCurrentIndex(Fontos->findData(StartingFontEntry(ScalableFontFamilies())));
    }
    SetParams();
}

double TTexter::dotsPerInch() const {
    // screen() can be null before the dialog is placed; the primary screen is used then, and 96
    // when there is no screen at all.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}

void TTexter::showCyrillicNote() {
    const QString family = font_.family;
    // The note needs all three: a family is set, the text holds a Cyrillic letter, and the family
    // lacks Cyrillic. For example, "Привет" in a Latin-only family shows it, while "Hello" does
    // not.
    const bool mixed = !family.isEmpty() && HasCyrillic(Rtf->toPlainText()) && !WritesCyrillic(family);
    if (mixed)
        SetPlainText(cyrillicNote_, QStringLiteral("В шрифте «%1» нет русских букв: их нарисует другой шрифт. "
                                                   "Для русского текста выберите шрифт без пометки «без кириллицы».")
                                        .arg(family));
    // setVisible(false) also hides an earlier note once the condition clears; its text is left as
    // it was.
    cyrillicNote_->setVisible(mixed);
}

void TTexter::SetParams() {
    // No entry chosen: the editor's font stays.
    if (Fontos->currentIndex() >= 0) font_.family = Fontos->currentData().toString();
    bool ok = false;
    // trimmed lets " 30 " parse; "0", "1001" or "abc" keep the previous points.
    const int size = FoSize->currentText().trimmed().toInt(&ok);
    // A size that is not a whole number leaves the size as it was.
    if (ok && size >= 1 && size <= kLargestSize) font_.points = size;
    // The font is rebuilt from font_ each time, so size, family and the three toggles always
    // combine.
    QFont shown(font_.family);
    shown.setPointSize(font_.points);
    shown.setBold(font_.bold);
    shown.setItalic(font_.italic);
    shown.setUnderline(font_.underline);
    // One default font for the whole document, since the editor holds plain text only.
    Rtf->document()->setDefaultFont(shown);
    QPalette pal = Rtf->palette();
    pal.setColor(QPalette::Text, FoColo->colour());
    pal.setColor(QPalette::Base, BcColo->colour());
    Rtf->setPalette(pal);
    // The viewport is repainted so the new text and background colours show at once.
    Rtf->viewport()->update();
    showCyrillicNote();
}

void TTexter::BoldButtonClick() {
    // The button's click has already flipped its checked state; setChecked keeps it equal to
    // font_, which is the state SetParams uses.
    font_.bold = !font_.bold;
    BoldButton->setChecked(font_.bold);
    SetParams();
}

void TTexter::ItButClick() {
    font_.italic = !font_.italic;
    ItBut->setChecked(font_.italic);
    SetParams();
}

void TTexter::UnderClick() {
    font_.underline = !font_.underline;
    Under->setChecked(font_.underline);
    SetParams();
}

void TTexter::setAlignment(Qt::Alignment a) {
    // The alignment applies to the paragraph or paragraphs under the cursor or selection; the
    // buttons are then checked from the result.
    Rtf->setAlignment(a);
    showAlignment();
}

// AlignAbsolute keeps left and right from swapping in a right-to-left layout; AlignmentOf still
// reads them as Left and Right.
void TTexter::ToolButton12Click() { setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); }
void TTexter::ToolButton13Click() { setAlignment(Qt::AlignHCenter); }
void TTexter::ToolButton14Click() { setAlignment(Qt::AlignRight | Qt::AlignAbsolute); }

void TTexter::showAlignment() {
    switch (AlignmentOf(Rtf->alignment())) {
        case CaptionAlignment::Left: ToolButton12->setChecked(true); break;
        case CaptionAlignment::Centre: ToolButton13->setChecked(true); break;
        case CaptionAlignment::Right: ToolButton14->setChecked(true); break;
    }
}

void TTexter::SpecChange() {
    const int i = Spec->currentIndex();
    // Index 0, "Не выбран", and -1 do nothing, so the current font stays.
    if (i <= 0 || i >= static_cast<int>(SpecialFonts().size())) return;
    QStringList families;
    // Only families in the font list are candidates, read from the item data and not from the
    // shown text.
    for (int k = 0; k < Fontos->count(); ++k) families << Fontos->itemData(k).toString();
    const QString family = SpecialFontFamily(SpecialFonts()[static_cast<size_t>(i)], families);
    const int at = Fontos->findData(family);
    if (family.isEmpty() || at < 0) return;  // neither it nor its stand-in is installed: nothing changes
    // When the index changes, this already raises SetParams through currentTextChanged; the
    // explicit call covers choosing the entry that is already current.
    Fontos->setCurrentIndex(at);
    SetParams();
}

void TTexter::GreetChange() {
    const int i = Greet->currentIndex();
    if (i < 0 || i >= static_cast<int>(ReadyTextTopics().size())) return;
    const ReadyTextTopic& topic = ReadyTextTopics()[static_cast<size_t>(i)];
    try {
        // LoadReadyTexts may throw; on success any earlier problem line is hidden.
        Choice->setPlainText(QString::fromStdString(LoadReadyTexts(ReadyTextPath(topic))));
        choiceProblem_->hide();
    } catch (const std::exception& e) {
        // The previous texts stay; the reason is said under them.
        SetPlainText(
            choiceProblem_,
            QStringLiteral("Тексты темы «%1» не загружены. %2").arg(QString::fromUtf8(topic.caption), ErrorText(e)));
        choiceProblem_->show();
    }
}

void TTexter::useSelectedText() {
    // selectedText separates paragraphs with U+2029; turning them into newlines makes setPlainText
    // build one block, and so one caption line, per paragraph.
    const QString text = Choice->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // The settings tab is brought forward so the copied text is seen in the editor.
    tabs_->setCurrentIndex(0);
    Rtf->clear();
    Rtf->setPlainText(text);
    // Nothing selected still adds a line to the caption: an empty one.
    copiedEmptyLine_ = text.isEmpty();
    SetParams();
}

void TTexter::Button5Click() { useSelectedText(); }
void TTexter::N1Click() { useSelectedText(); }

std::vector<CaptionLine> TTexter::lines() const {
    std::vector<CaptionLine> out;
    const QTextDocument* doc = Rtf->document();
    // An empty document gives no lines, or one empty line right after an empty copy.
    if (doc->isEmpty()) {
        if (copiedEmptyLine_) out.emplace_back();
        return out;
    }
    // One caption line per block, each with its own block's alignment, so paragraphs can be
    // aligned differently.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        CaptionLine line;
        line.text = b.text().toStdString();
        line.alignment = AlignmentOf(b.blockFormat().alignment());
        out.push_back(std::move(line));
    }
    // A final line break makes no line of its own.
    if (out.size() > 1 && out.back().text.empty()) out.pop_back();
    return out;
}

CaptionStyle TTexter::style() const {
    CaptionStyle s;
    // Both colours are forced opaque; the text's transparency is carried separately as TexOp's per
    // cent.
    s.text = FoColo->colour().rgb() | 0xFF000000u;
    s.background = BcColo->colour().rgb() | 0xFF000000u;
    s.transparentBackground = Alpha->isChecked();
    s.transparency = TexOp->value();
    return s;
}

TTexter::Draft TTexter::draft() const { return Draft{lines(), font_, style(), dotsPerInch()}; }

Bitmap32 TTexter::RenderIt(const Draft& draft, int mode) {
    // Mode 555 returns only the mask drawn with the caption font, without style; any other mode
    // draws the full caption with colours and background.
    if (mode == 555)
        return RenderCaptionMask(draft.lines, QtCaptionFont(MakeCaptionQFont(draft.font, draft.dotsPerInch)));
    return DrawCaption(draft.lines, draft.font, draft.style, draft.dotsPerInch);
}

void TTexter::showEvent(QShowEvent* e) {
    Rtf->setLineWrapMode(QTextEdit::NoWrap);
    // Focus goes to the editor so typing starts in the text at once.
    Rtf->setFocus();
    QDialog::showEvent(e);
}

void TTexter::Button3Click() {
    // The preview result is ignored, and the dialog stays open.
    if (makeCaptionLayer) makeCaptionLayer();
}

void TTexter::Button1Click() {
    // OK closes only when no callback is set or the callback succeeds; a failed layer keeps the
    // dialog open.
    if (makeCaptionLayer && !makeCaptionLayer()) return;
    accept();
}

void TTexter::Button2Click() {
    if (removePreview) removePreview();
    // QDialog::reject is called directly because this class's reject calls Button2Click and would
    // recurse.
    QDialog::reject();
}

// Escape and every other reject path remove the preview through Button2Click.
void TTexter::reject() { Button2Click(); }

void TTexter::closeEvent(QCloseEvent* e) {
    // Closing by the title bar is neither OK nor Cancel: what was previewed stays.
    done(QDialog::Rejected);
    e->accept();
}
