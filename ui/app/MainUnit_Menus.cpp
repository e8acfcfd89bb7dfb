// TMainForm: the action table. Every command of the main menu, the tool bar
// and the layer pop-up is one row: its name, where it sits, its caption and
// shortcut, the rule that enables it, and its handler. Adding a command is one
// row here and one handler in the file of its menu; an effect brings its
// entries of "Обработка" in its row of the effect registry.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <cstring>
#include <vector>

#include "core/document/Enabling.h"
#include "ui/app/MainForms.h"
#include "ui/app/MainUnit.h"
#include "ui/common/Links.h"
#include "ui/widgets/ImgView.h"
#include "ui/widgets/PlainText.h"

using namespace viramo;

namespace {

// Tool-bar pictures: a symbol drawn on a small tile.
QIcon glyphIcon(const QString& glyph, QColor color) {
    // Each symbol is drawn on a 48×48 transparent tile, twice the 24×24 icon size the tool bar is
    // set to, so the icon is scaled down rather than up; the pixel size of 30 leaves room around
    // the glyph so it is not clipped.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(color);
    // Centring in the whole tile places single symbols and the three-character "1:1" alike without
    // measuring the text.
    p.drawText(pm.rect(), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

// Pictures drawn as shapes where no symbol of the font fits.
QIcon printerIcon() {
    // A printer built from three shapes on the same 48×48 tile: a paper sheet on top (x 14..34, y
    // 6..20), a grey rounded body (x 6..42, y 18..34), and an output sheet (x 14..34, y 28..42).
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 3));
    p.setBrush(Qt::white);
    p.drawRect(14, 6, 20, 14);
    p.setBrush(QColor(150, 150, 150));
    p.drawRoundedRect(6, 18, 36, 16, 3, 3);
    // The lower sheet is drawn after the body, so its white fill covers the body's lower part from
    // y 28 down to y 34 and it reads as paper coming out.
    p.setBrush(Qt::white);
    p.drawRect(14, 28, 20, 14);
    return QIcon(pm);
}

// Four corner brackets, one per tuple: the tuple holds the corner point and the direction pointing
// inward, so the corner (40, 8, -1, 1) draws a line left to (30, 8) and a line down to (40, 18).
QIcon fullScreenIcon() {
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(60, 60, 60), 4));
    for (auto [x, y, dx, dy] : {std::tuple{8, 8, 1, 1}, {40, 8, -1, 1}, {8, 40, 1, -1}, {40, 40, -1, -1}}) {
        p.drawLine(x, y, x + 10 * dx, y);
        p.drawLine(x, y, x, y + 10 * dy);
    }
    return QIcon(pm);
}

// Empty parts of the tool bar count as a change when clicked.
struct ToolBarClicks : QObject {
    // Called on every mouse press the filter receives; when it is left empty, presses are ignored.
    std::function<void()> onClick;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress && onClick) onClick();
        // Returning false lets the press go on to the tool bar as usual; the filter only observes
        // it.
        return false;
    }
};

}  // namespace

// Which state of the document enables a row.
enum class Rule {
    Always,        // whenever no work runs
    Manual,        // set by the commands themselves (the "Сохранить" button after an open)
    FileMenu,      // "Сохранить", "Сохранить как...": canvas not empty, applied when "Файл" opens
    Export,        // "Экспорт изображения": canvas not empty
    Image,         // "Изображение": canvas not empty
    Tone,          // brightness/contrast, colour balance: as Image, and a bitmap layer if anything is selected
    Processing,    // "Обработка"
    BringForward,  // "Выделение": a bitmap layer below the top
    SendBackward,  // a bitmap layer above the bottom
    AnySelected,   // "Удалить"
    // The state SelectionMenuState calls "others"; it is also given to every effect entry whose
    // effect has margins.
    BitmapSelected,
    // The four rules from here on are taken from EditMenuState, which is given whether the
    // clipboard holds a picture.
    Undo,
    Redo,
    Paste,
    PasteAsNew,
    Reorder,  // the tool bar's reordering buttons: anything selected
};

// One command as the table describes it; buildMenus turns each row into a QAction, a separator, or
// both a menu entry and a pop-up entry.
struct ActionRow {
    // Becomes the action's object name and its key in the action map; nullptr marks a separator
    // row, which makes no action.
    const char* name;
    const char* menu;     // "Файл", "Обработка/Эффекты/Жалюзи"; nullptr: tool bar or shortcut only
    const char* caption;  // "-" for a separator line
    QKeySequence shortcut;
    // Checked by ruleHolds each time UpdateActions runs; FileMenu and the selection rules also
    // decide that the action starts disabled.
    Rule rule;
    // Empty for the chess background row, which buildMenus connects by hand, and for the effects
    // placeholder row, which is replaced before any action is made.
    std::function<void(TMainForm&)> run;
    const char* popup = nullptr;  // the caption in the layer pop-up, if the command is there
    bool viewOnly = false;        // changes nothing in the document, so it runs while work is under way
    // A second key for the same action, as Ctrl+Q beside F10 for "Выход"; both are set together as
    // the action's shortcuts.
    QKeySequence shortcut2 = {};
    // Shown as the action's tool-tip when given.
    const char* hint = nullptr;
};

namespace {

// The row that stands for the effects' entries of "Обработка".
constexpr char kEffectEntries[] = "effects";

// The table with the effects' entries in place of their row, in the order of
// their places, each with the separator line its entry asks for.
std::vector<ActionRow> withEffectEntries(std::vector<ActionRow> table) {
    // The rows are moved, not copied, into the result, since the table taken by value is not used
    // afterwards.
    std::vector<ActionRow> rows;
    for (ActionRow& row : table) {
        // Separator rows have no name, so the null check must come before strcmp.
        if (!row.name || std::strcmp(row.name, kEffectEntries) != 0) {
            rows.push_back(std::move(row));
            continue;
        }
        for (const EffectMenuItem& item : EffectMenu()) {
            const EffectMenuEntry& entry = *item.entry;
            // A separator row made for an effect carries the effect's own menu path, so it lands
            // in the effect's submenu.
            if (entry.lineBefore) rows.push_back({nullptr, entry.menu, "-", {}, Rule::Always, nullptr});
            const auto run = [effect = item.effect, &entry](TMainForm& f) { f.EffectMenuClick(*effect, entry); };
            // An effect that grows its picture works on a layer only.
            const Rule rule = item.effect->margins ? Rule::BitmapSelected : row.rule;
            // Every entry gets the same handler, EffectMenuClick, with its own effect and entry
            // captured.
            rows.push_back({entry.action, entry.menu, entry.caption, {}, rule, run});
        }
    }
    return rows;
}

}  // namespace

// The table is a function-local static, built with the effect entries on the first call and shared
// after; its order is the order of menus, tool-bar buttons and pop-up, and the pop-up keeps row
// indices into it, so the vector must not change once built.
const std::vector<ActionRow>& TMainForm::actionTable() {
    using F = TMainForm;
    // Builds a Ctrl+key sequence, as ctrl(Qt::Key_N) for Ctrl+N.
    const auto ctrl = [](Qt::Key k) { return QKeySequence(Qt::CTRL | k); };
    // A table: one row per line reads best.
    // clang-format off
    static const std::vector<ActionRow> rows = withEffectEntries({
        // "Файл"
        {"actNew", nullptr, "Новый", ctrl(Qt::Key_N), Rule::Always, &F::NewClick},
        {"actOpen", "Файл", "Открыть", ctrl(Qt::Key_O), Rule::Always, &F::FileOpenClick},
        {"actSave", "Файл", "Сохранить", ctrl(Qt::Key_S), Rule::FileMenu, [](F& f) { f.SaveClick(); }},
        {"actSaveAs", "Файл", "Сохранить как...", {}, Rule::FileMenu, [](F& f) { f.SaveAsClick(); }},
        {nullptr, "Файл", "-", {}, Rule::Always, nullptr},
        {"actExportBmp", "Файл/Экспорт изображения", "В формат BMP", {}, Rule::Export, [](F& f) { f.SaveAsClick(2); }},
        {"actExportJpeg", "Файл/Экспорт изображения", "В формат JPEG", {}, Rule::Export, [](F& f) { f.SaveAsClick(3); }},
        {"actExportGif", "Файл/Экспорт изображения", "В формат GIF", {}, Rule::Export, [](F& f) { f.SaveAsClick(4); }},
        {"actExportPng", "Файл/Экспорт изображения", "В формат PNG", {}, Rule::Export, [](F& f) { f.SaveAsClick(5); }},
        {"actExportTiff", "Файл/Экспорт изображения", "В формат TIFF", {}, Rule::Export, [](F& f) { f.SaveAsClick(6); }},
        {"actPrintSetup", "Файл", "Параметры печати", {}, Rule::Always, &F::N62Click},
        {"actPrint", "Файл", "Печать", ctrl(Qt::Key_P), Rule::Export, &F::N70Click},
        {nullptr, "Файл", "-", {}, Rule::Always, nullptr},
        {"actExit", "Файл", "Выход", QKeySequence(Qt::Key_F10), Rule::Always, &F::ExitClick, nullptr, true,
         ctrl(Qt::Key_Q)},
        // "Правка"
        {"actUndo", "Правка", "Отменить", ctrl(Qt::Key_Z), Rule::Undo, &F::UndoClick},
        {"actRedo", "Правка", "Повторить", ctrl(Qt::Key_Y), Rule::Redo, &F::RedoClick},
        {nullptr, "Правка", "-", {}, Rule::Always, nullptr},
        {"actCut", "Правка", "Вырезать", ctrl(Qt::Key_X), Rule::Always, &F::N20Click},
        {"actCopy", "Правка", "Копировать", ctrl(Qt::Key_C), Rule::Always, &F::N21Click},
        {"actPaste", "Правка", "Вставить", ctrl(Qt::Key_V), Rule::Paste, &F::N22Click},
        {"actSelect", "Правка", "Выделить", {}, Rule::Always, &F::N71Click},
        {"actSelectAll", "Правка", "Выделить всё", {}, Rule::Always, &F::N98Click},
        {nullptr, "Правка", "-", {}, Rule::Always, nullptr},
        {"actPasteAsNew", "Правка", "Вставить как новый", {}, Rule::PasteAsNew, &F::N47Click},
        // "Изображение"
        {"actAddCaption", "Изображение", "Добавить надпись", {}, Rule::Image, &F::N33Click},
        {"actBrightness", "Изображение", "Яркость/ контраст ...", {}, Rule::Tone, &F::N38Click},
        {"actColourBalance", "Изображение", "Цветовой баланс", {}, Rule::Tone, &F::N39Click},
        {nullptr, "Изображение", "-", {}, Rule::Always, nullptr},
        {"actAddPhoto", "Изображение", "Добавить фотографию", {}, Rule::Image, &F::AddPhotoClick},
        {"actImageSize", "Изображение", "Размер изображения", {}, Rule::Image, &F::N37Click},
        {"actCropCanvas", "Изображение", "Обрезать холст", {}, Rule::Image, &F::N114Click},
        {nullptr, "Изображение", "-", {}, Rule::Always, nullptr},
        {"actButtonEffect", "Изображение", "Эффект кнопки", {}, Rule::Image, &F::N121Click},
        {"actBorders", "Изображение", "Границы", {}, Rule::Image, &F::N61Click},
        // "Обработка"
        {kEffectEntries, "Обработка", nullptr, {}, Rule::Processing, nullptr},
        {nullptr, "Обработка", "-", {}, Rule::Always, nullptr},
        {"actPerspective", "Обработка", "Перспективная коррекция", {}, Rule::Processing, &F::N124Click},
        {"actEffectCatalogue", "Обработка", "Каталог эффектов", {}, Rule::Processing, &F::N72Click},
        {"actFlatten", "Обработка", "Склеить все слои", {}, Rule::Processing, &F::mnFlattenClick},
        // "Выделение", and the layer pop-up with its own captions
        {"actBringToFront", "Выделение", "Поместить вперёд", {}, Rule::BringForward, [](F& f) { f.ReorderClick(0); },
         "Поместить вперёд"},
        {"actSendToBack", "Выделение", "Поместить назад", {}, Rule::SendBackward, [](F& f) { f.ReorderClick(1); },
         "Поместить назад"},
        {nullptr, "Выделение", "-", {}, Rule::Always, nullptr, "-"},
        {"actMoveUp", "Выделение", "Вверх на один уровень", {}, Rule::BringForward, [](F& f) { f.ReorderClick(2); },
         "Вверх на один уровень"},
        {"actMoveDown", "Выделение", "Вниз на один уровень", {}, Rule::SendBackward, [](F& f) { f.ReorderClick(3); },
         "Вниз на один уровень"},
        {nullptr, "Выделение", "-", {}, Rule::Always, nullptr, "-"},
        {"actRotateRight", "Выделение/Повернуть", "На 90° вправо", {}, Rule::BitmapSelected, &F::N901Click,
         "На 90° вправо"},
        {"actRotateLeft", "Выделение/Повернуть", "На 90° влево", {}, Rule::BitmapSelected, &F::N902Click,
         "На 90° влево"},
        {"actRotateFree", "Выделение/Повернуть", "Произвольный угол", {}, Rule::BitmapSelected, &F::N13Click,
         "Произвольный угол"},
        {"actMirrorVertical", "Выделение/Отразить", "По вертикали", {}, Rule::BitmapSelected, &F::N24Click,
         "По горизонтали"},
        {"actMirrorHorizontal", "Выделение/Отразить", "По горизонтали (зеркальное)", {}, Rule::BitmapSelected,
         &F::N53Click, "По вертикали (зеркальное)"},
        {"actAddBorders", "Выделение/Границы и контур", "Добавить границы", {}, Rule::BitmapSelected, &F::N61Click,
         "Добавить границы"},
        {"actRelief", "Выделение/Границы и контур", "Рельефный контур", {}, Rule::BitmapSelected, &F::N7Click,
         "Рельефный контур"},
        {"actTransparentColour", "Выделение", "Прозрачный цвет", {}, Rule::BitmapSelected, &F::N23Click,
         "Прозрачный цвет"},
        {nullptr, "Выделение", "-", {}, Rule::Always, nullptr, "-"},
        {"actCropLayer", "Выделение", "Обрезать слой", {}, Rule::BitmapSelected, &F::N54Click, "Обрезать слой"},
        {"actRemoveMask", "Выделение", "Снять маску", {}, Rule::BitmapSelected, &F::N109Click, "Снять маску"},
        {"actClone", "Выделение", "Клонировать", ctrl(Qt::Key_D), Rule::BitmapSelected, &F::CloneClick, "Клонировать"},
        {"actDelete", "Выделение", "Удалить", QKeySequence(Qt::Key_Delete), Rule::AnySelected, &F::DeleteClick,
         "Удалить"},
        // "Вид"
        {"actZoom100", "Вид", "Масштаб 100%", ctrl(Qt::Key_A), Rule::Always, &F::Zoom100Click, nullptr, true},
        {"actFit", "Вид", "Уместить в окне", ctrl(Qt::Key_F), Rule::Always, &F::FitClick, nullptr, true},
        {"actFullScreen", "Вид", "Полноэкранный просмотр", {}, Rule::Image, &F::N34Click},
        {nullptr, "Вид", "-", {}, Rule::Always, nullptr},
        {"actChooseColour", "Вид/Фон редактора", "Выбрать цвет", {}, Rule::Always, &F::ChooseBackgroundClick, nullptr,
         true},
        {"actChess", "Вид/Фон редактора", "Шашкой", {}, Rule::Always, nullptr, nullptr, true},
        // "Справка": every entry opens a page of the help beside the program.
        {"actHelp", "Справка", "Справка", QKeySequence(Qt::Key_F1), Rule::Always, &F::HelpClick, nullptr, true},
        {"actAbout", "Справка", "О программе Фото ВИРАМО", {}, Rule::Always, &F::N30Click, nullptr, true},
        {"actSupport", "Справка", "Техническая поддержка", {}, Rule::Always, [](F& f) { f.OpenLink(links::kSupport); },
         nullptr, true},
        {"actExamples", "Справка", "Примеры композиций", {}, Rule::Always, [](F& f) { f.OpenLink(links::kExamples); },
         nullptr, true},
        {nullptr, "Справка", "-", {}, Rule::Always, nullptr},
        {"actNewTemplates", "Справка", "Новые шаблоны", {}, Rule::Always,
         [](F& f) { f.OpenLink(links::kTemplates); }, nullptr, true},
        {"actSite", "Справка", "Сайт программы", {}, Rule::Always, [](F& f) { f.OpenLink(links::kSite); }, nullptr,
         true},
        // Tool-bar buttons whose enabling differs from their menu entry. Of the
        // tool bar only "Сохранить", "Отменить" and "Повторить" wait for the
        // document; the others are always there and do nothing on an empty canvas.
        {"tbSave", nullptr, "Сохранить", {}, Rule::Manual, [](F& f) { f.SaveClick(); }},
        {"tbPrint", nullptr, "Печать", {}, Rule::Always, &F::N70Click},
        {"tbUndo", nullptr, "Отменить", {}, Rule::Undo, &F::UndoClick},
        {"tbRedo", nullptr, "Повторить", {}, Rule::Redo, &F::RedoClick},
        {"tbAddPhoto", nullptr, "Добавить фотографию", {}, Rule::Always, &F::AddPhotoClick, nullptr, false, {},
         "Добавить фото"},
        {"tbAddCaption", nullptr, "Добавить надпись", {}, Rule::Always, &F::N33Click, nullptr, false, {}, "Надпись"},
        {"tbColourBalance", nullptr, "Цветовой баланс", {}, Rule::Always, &F::N39Click},
        {"tbEffectCatalogue", nullptr, "Каталог эффектов", {}, Rule::Always, &F::N72Click},
        {"tbFullScreen", nullptr, "Полноэкранный просмотр", {}, Rule::Always, &F::N34Click},
        {"tbBringToFront", nullptr, "Поместить вперёд", {}, Rule::Reorder, [](F& f) { f.ReorderClick(0); }},
        {"tbSendToBack", nullptr, "Поместить назад", {}, Rule::Reorder, [](F& f) { f.ReorderClick(1); }},
    });
    // clang-format on
    return rows;
}

namespace {

// Maps a rule to one flag of the enabling functions; the clipboard flag matters only for the four
// edit rules.
bool ruleHolds(Rule rule, const Document& doc, bool clipboard) {
    switch (rule) {
        case Rule::Always: return true;
        // UpdateActions never passes Manual rows here, so this answer is not applied to them.
        case Rule::Manual: return true;
        case Rule::FileMenu: return SaveEntriesEnabled(doc);
        case Rule::Export: return ExportEntriesEnabled(doc);
        case Rule::Image: return ImageMenuState(doc).all;
        case Rule::Tone: return ImageMenuState(doc).brightnessContrast;
        case Rule::Processing: return ProcessingMenuEnabled(doc);
        case Rule::BringForward: return SelectionMenuState(doc).bringToFront;
        case Rule::SendBackward: return SelectionMenuState(doc).sendToBack;
        case Rule::AnySelected: return SelectionMenuState(doc).remove;
        case Rule::BitmapSelected: return SelectionMenuState(doc).others;
        case Rule::Undo: return EditMenuState(doc, clipboard).undo;
        case Rule::Redo: return EditMenuState(doc, clipboard).redo;
        case Rule::Paste: return EditMenuState(doc, clipboard).paste;
        case Rule::PasteAsNew: return EditMenuState(doc, clipboard).pasteAsNew;
        case Rule::Reorder: return ReorderButtonsEnabled(doc);
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

// The rules whose rows sit in "Выделение"; these start disabled and are kept as they were while
// the canvas is empty until that menu opens.
bool selectionRule(Rule r) {
    return r == Rule::BringForward || r == Rule::SendBackward || r == Rule::AnySelected || r == Rule::BitmapSelected;
}

}  // namespace

// Looks the name up in the map that buildMenus fills; a name that was never built gives nullptr.
QAction* TMainForm::action(const QString& name) const {
    auto it = d_->actions.find(name);
    return it == d_->actions.end() ? nullptr : it->second;
}

void TMainForm::enable(const QString& name, bool on) {
    // An unknown name is ignored rather than dereferenced.
    if (QAction* a = action(name)) a->setEnabled(on);
}

// Must run once after the runner exists, since every action is registered with it and triggered
// through it.
void TMainForm::buildMenus() {
    std::map<QString, QMenu*> menus;
    // Finds or makes the menu for a slash-separated path, one level at a time: for "Файл/Экспорт
    // изображения" it finds "Файл" on the menu bar, then makes "Экспорт изображения" under it and
    // records both paths.
    auto menuFor = [&](const QString& path) {
        QMenu* m = nullptr;
        QString sofar;
        for (const QString& part : path.split(QLatin1Char('/'))) {
            sofar += (sofar.isEmpty() ? QString() : QStringLiteral("/")) + part;
            if (auto it = menus.find(sofar); it != menus.end()) {
                m = it->second;
                continue;
            }
            // With no parent yet the first part goes on the menu bar, so top-level menus appear in
            // the order their first row comes in the table.
            m = m ? m->addMenu(part) : menuBar()->addMenu(part);
            menus[sofar] = m;
        }
        return m;
    };
    const auto& rows = actionTable();
    for (const ActionRow& row : rows) {
        if (!row.name) {
            menuFor(QString::fromUtf8(row.menu))->addSeparator();
            continue;
        }
        // Parented to the main window, which therefore owns every action.
        auto* a = new QAction(QString::fromUtf8(row.caption), this);
        a->setObjectName(QString::fromUtf8(row.name));
        // The viewOnly flag travels with the action as a property as well as being passed to the
        // runner below.
        a->setProperty("viewOnly", row.viewOnly);
        QList<QKeySequence> keys;
        if (!row.shortcut.isEmpty()) keys << row.shortcut;
        if (!row.shortcut2.isEmpty()) keys << row.shortcut2;
        // An empty list leaves the action with no shortcut.
        a->setShortcuts(keys);
        if (row.hint) a->setToolTip(QString::fromUtf8(row.hint));
        // Nothing is selected at start, so "Выделение" starts as its rule has it.
        if (row.rule == Rule::FileMenu || selectionRule(row.rule)) a->setEnabled(false);
        if (row.run) {
            const auto run = row.run;
            // The std::function is copied out of the row; every trigger goes through
            // runner_->Execute rather than calling the handler directly.
            connect(a, &QAction::triggered, this, [this, run] { runner_->Execute([&] { run(*this); }); });
        }
        // The runner gets each action with its viewOnly flag, which is what lets view-only
        // commands stay usable while work runs.
        runner_->Register(a, row.viewOnly);
        if (row.menu) menuFor(QString::fromUtf8(row.menu))->addAction(a);
        else QMainWindow::addAction(a);  // shortcut or tool bar only
        // Keyed by object name, which is the row name; action() and enable() look actions up here.
        d_->actions[a->objectName()] = a;
    }
    // These three menus always exist here because table rows name them as paths.
    menus[QStringLiteral("Изображение")]->setObjectName(QStringLiteral("mnImage"));
    menus[QStringLiteral("Обработка")]->setObjectName(QStringLiteral("mnProcessing"));
    menus[QStringLiteral("Выделение")]->setObjectName(QStringLiteral("mnSelection"));
    d_->recentMenu = new QMenu(QStringLiteral("Недавние фото"), this);
    runner_->Register(d_->recentMenu->menuAction());
    // The recent-photos menu goes into "Файл" just before the export submenu's entry.
    menus[QStringLiteral("Файл")]->insertMenu(menus[QStringLiteral("Файл/Экспорт изображения")]->menuAction(),
                                              d_->recentMenu);
    // This row has no handler in the table, so it is made checkable and connected to ChessClick
    // here.
    QAction* chess = action(QStringLiteral("actChess"));
    chess->setCheckable(true);
    connect(chess, &QAction::triggered, this, &TMainForm::ChessClick);
    // Opening "Файл" is the only time the FileMenu rule is applied, and opening "Выделение"
    // applies the selection rules even on an empty canvas.
    connect(menus[QStringLiteral("Файл")], &QMenu::aboutToShow, this, [this] { UpdateActions(MenuOpening::File); });
    connect(menus[QStringLiteral("Выделение")], &QMenu::aboutToShow, this,
            [this] { UpdateActions(MenuOpening::Selection); });
    // The other menus refresh every rule on opening; the lambda ignores the menu name, so all
    // three run the same update.
    for (const char* m : {"Правка", "Изображение", "Обработка"})
        connect(menus[QString::fromUtf8(m)], &QMenu::aboutToShow, this, [this] { UpdateActions(); });

    // Tool bar.
    d_->toolBar = addToolBar(QStringLiteral("Панель инструментов"));
    d_->toolBar->setObjectName(QStringLiteral("ToolBar5"));
    d_->toolBar->setMovable(false);
    // The 48×48 tiles drawn above are shown at this size.
    d_->toolBar->setIconSize(QSize(24, 24));
    QStyle* st = style();
    const QColor ink(60, 60, 60), blue(30, 90, 170);
    // Each pair is an action name and its icon in button order; a nullptr name stands for a
    // separator.
    const std::vector<std::pair<const char*, QIcon>> buttons = {
        {"actOpen", st->standardIcon(QStyle::SP_DialogOpenButton)},
        {"tbSave", st->standardIcon(QStyle::SP_DialogSaveButton)},
        {"tbPrint", printerIcon()},
        {nullptr, {}},
        {"tbUndo", glyphIcon(QStringLiteral("↶"), blue)},
        {"tbRedo", glyphIcon(QStringLiteral("↷"), blue)},
        {"actCut", glyphIcon(QStringLiteral("✂"), ink)},
        {"actCopy", glyphIcon(QStringLiteral("❐"), ink)},
        {"actPaste", glyphIcon(QStringLiteral("▤"), ink)},
        {nullptr, {}},
        {"tbAddPhoto", glyphIcon(QStringLiteral("✚"), QColor(40, 140, 60))},
        {"tbAddCaption", glyphIcon(QStringLiteral("A"), QColor(170, 40, 40))},
        {"tbColourBalance", glyphIcon(QStringLiteral("◐"), QColor(200, 120, 20))},
        {"tbEffectCatalogue", glyphIcon(QStringLiteral("★"), QColor(200, 160, 20))},
        {nullptr, {}},
        {"tbBringToFront", glyphIcon(QStringLiteral("▲"), ink)},
        {"tbSendToBack", glyphIcon(QStringLiteral("▼"), ink)},
        {nullptr, {}},
        {"actZoom100", glyphIcon(QStringLiteral("1:1"), ink)},
        {"actFit", glyphIcon(QStringLiteral("⤢"), ink)},
        {"tbFullScreen", fullScreenIcon()},
    };
    for (const auto& [name, icon] : buttons) {
        if (!name) {
            d_->toolBar->addSeparator();
            continue;
        }
        // Every name in the list is a row of the table, so the lookup finds an action; the same
        // QAction serves the menu and the button.
        QAction* a = action(QString::fromUtf8(name));
        a->setIcon(icon);
        d_->toolBar->addAction(a);
    }
    // Parented to the tool bar, so it is deleted with it.
    auto* clicks = new ToolBarClicks;
    clicks->setParent(d_->toolBar);
    // A press on the bar marks the document changed; it does not touch enabling.
    clicks->onClick = [this] { doc_.MarkChanged(); };
    d_->toolBar->installEventFilter(clicks);

    // The layer pop-up: the "Выделение" rows again, with the pop-up's captions.
    d_->layerPopup = new QMenu(this);
    // Submenus of the pop-up, keyed by the part of the menu path after the first slash, so
    // "Выделение/Повернуть" gives "Повернуть".
    std::map<QString, QMenu*> subs;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ActionRow& row = rows[i];
        if (!row.popup) continue;
        const QString path = QString::fromUtf8(row.menu);
        QMenu* into = d_->layerPopup;
        // A row directly in "Выделение" goes straight into the pop-up; only deeper paths get a
        // submenu, made on first use.
        if (path.contains(QLatin1Char('/'))) {
            const QString sub = path.section(QLatin1Char('/'), 1);
            if (!subs.count(sub)) subs[sub] = d_->layerPopup->addMenu(sub);
            into = subs[sub];
        }
        // A pop-up caption of "-" marks a separator there.
        if (QString::fromUtf8(row.popup) == QStringLiteral("-")) {
            into->addSeparator();
            continue;
        }
        // The pop-up gets its own QAction with the pop-up caption, not the menu's action, which is
        // why the mirror entries can read differently in the two places.
        QAction* a = into->addAction(QString::fromUtf8(row.popup));
        // The row index lets ShowLayerPopup find each entry's rule later.
        d_->popupRows[a] = static_cast<int>(i);
        if (row.run) {
            const auto run = row.run;
            // Pop-up actions are not registered with the runner; ShowLayerPopup sets their enabled
            // state each time it shows them.
            connect(a, &QAction::triggered, this, [this, run] { runner_->Execute([&] { run(*this); }); });
        }
    }
}

void TMainForm::UpdateActions(MenuOpening opening) {
    // Returning here leaves every action as it was, including the Undo and Redo captions.
    if (runner_->busy()) return;  // everything that touches the document waits for the work under way
    const bool clipboard = clipboardHasPicture();
    for (const ActionRow& row : actionTable()) {
        // Separators have no action, and Manual rows are enabled only by the commands themselves.
        if (!row.name || row.rule == Rule::Manual) continue;
        if (row.rule == Rule::FileMenu && opening != MenuOpening::File) continue;
        // A change of an empty canvas leaves "Выделение" as it was; opening it applies its rule.
        if (selectionRule(row.rule) && doc_.canvasEmpty() && opening != MenuOpening::Selection) continue;
        enable(QString::fromUtf8(row.name), ruleHolds(row.rule, doc_, clipboard));
    }
    // "Отменить" and "Повторить" say what they would do, in the menu and the tool-tip.
    const QString undo = QString::fromStdString(UndoCaption(doc_)), redo = QString::fromStdString(RedoCaption(doc_));
    for (const char* name : {"actUndo", "tbUndo"}) {
        action(QString::fromUtf8(name))->setText(undo);
        action(QString::fromUtf8(name))->setToolTip(undo);
    }
    for (const char* name : {"actRedo", "tbRedo"}) {
        action(QString::fromUtf8(name))->setText(redo);
        action(QString::fromUtf8(name))->setToolTip(redo);
    }
}

// Sets each pop-up entry's state from the document at the moment of showing, then opens the pop-up
// at the given screen point.
void TMainForm::ShowLayerPopup(const QPoint& globalPos) {
    // Every entry but "Удалить" needs a bitmap layer.
    const bool bitmap = LayerPopupEntriesEnabled(doc_);
    const auto& rows = actionTable();
    for (auto& [a, index] : d_->popupRows) {
        const ActionRow& row = rows[static_cast<size_t>(index)];
        // Nothing is enabled while work runs; otherwise "Удалить", the one AnySelected row in the
        // pop-up, stays on, and the rest follow the bitmap flag.
        a->setEnabled(!runner_->busy() && (row.rule == Rule::AnySelected || bitmap));
    }
    // popup() returns at once; the entry that is chosen runs its handler through the runner as
    // connected in buildMenus.
    d_->layerPopup->popup(globalPos);
}

bool TMainForm::clipboardHasPicture() const {
    // The clipboard may hand back no data at all, so the pointer is checked before asking for an
    // image.
    const QMimeData* m = QApplication::clipboard()->mimeData();
    return m && m->hasImage();
}
