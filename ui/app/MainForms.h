#pragma once
// What TMainForm holds behind its back: the tool dialogs (made once, kept for
// the whole run) and the widgets of the window. Only the window's own
// implementation files include this.
#include <QString>
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "core/util/Progress.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;
class QToolBar;
class QWidget;
class TaskPanel;
class TBrid;
class TBrowser;
class TCompress;
class TCropLa;
class TEButos;
class TEffectDialog;
class TGamma;
class TGifType;
class TPovor;
class TRaiser;
class TRasm;
class TSTC;
class TTemplates;
class TThumbStrip;
class TMasterFrame;
class TSbor;
class TProGeomo;
class TFull;
class TAboutZRT;
class TTexter;
namespace viramo {
class PreviewSession;
}

struct MainForms {
    // Dialogs.
    TTemplates* templates = nullptr;
    TCompress* compress = nullptr;
    TGifType* gifType = nullptr;
    // The effects' dialogs by the effect's name, one for each effect the registry gives a dialog.
    std::map<std::string, TEffectDialog*> effectDialogs;
    TBrid* brid = nullptr;
    TGamma* gamma = nullptr;
    TBrowser* browser = nullptr;
    TSTC* stc = nullptr;
    TPovor* povor = nullptr;
    TRasm* rasm = nullptr;
    TCropLa* cropLa = nullptr;
    TRaiser* raiser = nullptr;
    TEButos* eButos = nullptr;
    TSbor* sbor = nullptr;
    TProGeomo* proGeomo = nullptr;
    TFull* full = nullptr;
    TAboutZRT* about = nullptr;
    TTexter* texter = nullptr;
    // The preview session of the caption editor's current opening: its caption layer, until OK or Cancel.
    viramo::PreviewSession* captionSession = nullptr;

    // The side panel.
    QWidget* sidePanel = nullptr;
    TaskPanel* pnlImage = nullptr;
    TaskPanel* panel1 = nullptr;
    TaskPanel* pnlBitmapLayer = nullptr;
    TaskPanel* start = nullptr;
    TaskPanel* crops = nullptr;
    QComboBox* scaleCombo = nullptr;
    QCheckBox* imageInterpolate = nullptr;
    QSlider* layerOpacity = nullptr;
    QCheckBox* layerInterpolate = nullptr;
    QCheckBox* propos = nullptr;
    QComboBox* cropsP = nullptr;
    QCheckBox* obrat = nullptr;
    QTabWidget* compositionTabs = nullptr;
    std::array<QLabel*, 4> labs{};

    // The composition tabs.
    QComboBox* fMode = nullptr;       // template category
    TThumbStrip* matview = nullptr;   // templates of the category
    QPushButton* button3 = nullptr;   // "Просмотр"
    QPushButton* button6 = nullptr;   // "Готово"
    QPushButton* button18 = nullptr;  // "Снять рамку"
    QPushButton* button10 = nullptr;  // "Каталог материалов"
    QPushButton* addTemplate = nullptr;     // "Добавить шаблон..."
    QPushButton* removeTemplate = nullptr;  // "Удалить шаблон": the user's own templates only
    QComboBox* mone = nullptr;        // "Применить эффект"
    TThumbStrip* davis = nullptr;     // decorations
    QPushButton* button9 = nullptr;   // "Добавить украшение"
    TThumbStrip* cpvis = nullptr;     // perspective presets
    QCheckBox* pRound = nullptr;      // "Закруглять края"
    QPushButton* button13 = nullptr;  // "Применить эффект" of the perspective tab
    TMasterFrame* masterFrame = nullptr;
    QTimer* masTime = nullptr;        // carries the category chosen in the catalogue back to the tab

    // Status bar, tool bar, menus.
    QLabel* status0 = nullptr;
    QLabel* status1 = nullptr;
    QToolBar* toolBar = nullptr;
    QMenu* recentMenu = nullptr;
    QMenu* layerPopup = nullptr;
    std::map<QString, QAction*> actions;
    // The pop-up's entries by the table row they show.
    std::map<QAction*, int> popupRows;
};
