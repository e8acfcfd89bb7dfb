#pragma once
// TMainForm: the main window. It owns the document, shows it in the view and
// the side panel, and runs the menu commands through one command path. Its
// implementation is split by menu: MainUnit.cpp (start-up, layout, reacting
// to changes), MainUnit_Menus.cpp (the action table: menus, tool bar, layer
// pop-up, enabling), MainUnit_Commands.cpp (the command path), MainUnit_File.cpp
// (opening, saving, recent files, closing, settings), MainUnit_Edit.cpp,
// MainUnit_Layers.cpp, MainUnit_Processing.cpp, MainUnit_Geometry.cpp and
// MainUnit_View.cpp. Its dialogs and widgets live in a private holder
// (MainForms.h) that only these files see.
#include <QMainWindow>
#include <QMessageBox>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <optional>
#include <thread>

#include "core/composition/CardStep.h"
#include "core/document/Document.h"
#include "core/document/DocumentFile.h"
#include "core/document/Recovery.h"
#include "core/document/Settings.h"
#include "core/fx/Random.h"
#include "core/fx/Registry.h"
#include "ui/app/CommandRunner.h"
#include "ui/common/ErrorText.h"

class ImgView;
class QAction;
class QTimer;
class QVBoxLayout;
class TCompress;
class TEffect;
class TGifType;
class TSTC;
class TTemplates;
class TTexter;
class TToolDialog;
class TZRTPrint;
namespace viramo {
class PreviewSession;
}
struct MainForms;
struct ActionRow;

class TMainForm : public QMainWindow, public viramo::DocumentListener {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    viramo::Document& document() { return doc_; }
    ImgView* view() const { return view_; }

    // The common part of every open; shows a message and keeps the open
    // document when the file cannot be read. Returns whether it opened.
    bool OpenFileByPath(const QString& path);
    // The file named on the command line (its pieces joined with blanks).
    void OpenCommandLine(const QStringList& arguments);
    // Asks "Сохранить изображение?" when there are unsaved changes; false on Cancel.
    bool AskSaveChanges();
    // Tests answer the question box, the messages and the file dialogs through these instead of a user.
    std::function<QMessageBox::StandardButton(const QString&)> questionHandler;
    std::function<void(const QString&)> messageHandler;
    std::function<QString()> openNameProvider;
    std::function<bool(QString& name, int& entry)> saveNameProvider;
    // Questions with answers of their own: the index of the chosen answer (-1 when closed).
    std::function<int(const QString& question, const QStringList& answers)> choiceHandler;
    // Colour dialog of the colorize command; tests answer it through this.
    std::function<bool(viramo::PlatformColor& colour)> colourProvider;

    // The commands of the "Файл" and "Правка" menus.
    bool SaveClick();                   // "Сохранить": true once the file is written
    // "Сохранить как...": the dialog on the filter entry given, or with
    // kLastSaveEntry on the one it had last ("Bitmaps" the first time).
    static constexpr int kLastSaveEntry = viramo::DocumentFile::kLastEntry;
    bool SaveAsClick(int entry = kLastSaveEntry);
    // "Экспорт изображения": a copy in that format; the document keeps its own
    // file, name and changed-mark.
    bool ExportClick(int entry);
    void NewClick();
    void NewCanvas(int width, int height, viramo::Color32 colour);
    void UndoClick();
    void RedoClick();
    void Pick(const QPointF& canvasPoint);  // a click on the view in pick mode
    // Every entry of an effect in "Обработка", as the registry's row has it:
    // its dialog, the colour chooser, or its values at once.
    void EffectMenuClick(const viramo::EffectDef& effect, const viramo::EffectMenuEntry& entry);

    // The one command path: every command of the window runs through it.
    CommandRunner& runner() const { return *runner_; }

    TTemplates* templates() const;
    TCompress* compress() const;
    TGifType* gifType() const;
    TSTC* stc() const;
    TEffect* effectWin() const;
    // The print dialog, made at its first use and kept with its settings.
    TZRTPrint* zrtPrint();

    // An action by its object name ("actOpen", ...), for tests and the tool bar.
    QAction* action(const QString& name) const;
    QString statusText(int panel) const;
    QString documentPath() const { return QString::fromStdString(file_.path()); }
    const viramo::RecentList& recentList() const { return recent_; }
    std::array<QString, 4> startLabelTexts() const;
    bool startPageVisible() const;
    bool layerPanelVisible() const;
    bool cropPanelVisible() const;
    bool imagePanelVisible() const;
    bool compositionPanelVisible() const;

    void documentChanged(unsigned changes) override;

    // Unsaved work kept against a crash (MainUnit_Recovery.cpp): Autosave
    // writes the document's recovery off the window's thread while it has
    // unsaved changes (the timer calls it every few minutes); OfferRecovery
    // tells what start-up found wrong and offers what an editor that did not
    // close normally left.
    void Autosave();
    void WaitForAutosave();
    // "Настройки…" ("Файл"): how often unsaved work is kept, written to "Options.txt".
    void SettingsClick();
    int autosaveMinutes() const;  // 0: autosaving is off
    void OfferRecovery();

protected:
    void closeEvent(QCloseEvent*) override;
    void showEvent(QShowEvent*) override;
    void changeEvent(QEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    friend struct ActionRow;

    // MainUnit.cpp
    void buildLayout();
    void buildSidePanel();
    void buildStartPage(QVBoxLayout* layout);
    // "Сделать открытку" on the start page: asks for a photograph and makes a
    // card of it with the first template of the category.
    void StartTemplateClick(int category);
    void ViewChanged();          // after every change of the view
    void UpdateSelectionPanels();
    void setStatus(int panel, const QString& text);
    void showCanvasSize();
    void FillCatalogueStrips();  // the deferred start, 100 ms after the window appears
    void FormActivate();         // the window became this program's active window

    // MainUnit_Menus.cpp
    static const std::vector<ActionRow>& actionTable();
    void buildMenus();
    void enable(const QString& name, bool on);
    // Applies every enabling rule of the table.
    void UpdateActions();
    void ShowLayerPopup(const QPoint& globalPos);
    bool clipboardHasPicture() const;
    bool clipboardPicture_ = false;  // what the clipboard held at its last change

    using PreviewResult = CommandRunner::PreviewResult;

    // MainUnit_File.cpp
    void FileOpenClick();
    void OpenRecentFile(int entry);
    void ExitClick();
    void ReadSettings();
    void WriteSettings();
    void WriteRecentList();
    void RebuildRecentMenu();
    // at: where on the canvas they were let go, when on the view (a collage's empty window takes the first).
    void FilesDropped(const QStringList& paths, QPointF at = QPointF(-1, -1));
    // A click on a collage's empty window asks for its photograph.
    void CardClicked(QPointF at);
    // Writes the document; `flat`, when given, is the flattened composition to
    // write (made before) or receives the one written.
    // A copy (an export) leaves the document's mark and its recovery as they were.
    bool writeDocument(const QString& path, int target, int jpegQuality, int gifBits, viramo::Bitmap32* flat = nullptr,
                       bool copy = false);
    bool saveAs(int entry, bool copy);
    void afterOpen();  // fit, marks and undo after an open command
    void ForgetCard();  // a new document: no template session, its own file again
    // MainUnit_Recovery.cpp
    void StartAutosave();
    void setAutosaveMinutes(int minutes);
    void ForgetRecovery();  // the document is saved, closed or replaced: its recovery goes
    void UpdateTitle();     // the document's name and its unsaved mark in the title
    QString dialogFolder() const;  // where the file dialogs start
    QString askOpenName(const QString& caption, const QString& filter);
    bool askSaveName(QString& name, int& entry);
    bool askSaveNameInDialog(QString& name, int& entry);
    QMessageBox::StandardButton askQuestion(const QString& question, QMessageBox::StandardButtons buttons);
    int askChoice(const QString& question, const QStringList& answers);

    // MainUnit_Layers.cpp
    void AddPhotoClick();
    bool AddPhotoFromPath(const QString& path, int window = -1);
    void CloneClick();
    void DeleteClick();
    void ReorderClick(int how);
    void LayerOpacityChange(int value);
    void LayerInterpolateClick(bool on);
    void ImageInterpolateClick(bool on);

    // MainUnit_Edit.cpp
    void buildEditing();
    void N20Click();   // cut
    void N21Click();   // copy
    void N22Click();   // paste
    void N71Click();   // select an area
    void N98Click();   // select all
    void N47Click();   // paste as new
    void mnFlattenClick();
    void N23Click();   // transparent colour: pick mode

    // MainUnit_Processing.cpp
    void buildProcessing();
    // The dialog's preview protocol around an effect of the registry.
    void runEffectDialog(const viramo::EffectDef& effect);
    // An effect without a dialog: worked off the window's thread, one "effect" undo.
    void EffectCommand(const viramo::EffectDef& effect, const viramo::EffectArgs& args);
    // The colour chooser of the colour parameters; false when closed without a choice.
    bool askColour(viramo::PlatformColor& colour);
    void N38Click();  // brightness and contrast
    void N39Click();  // colour balance
    void N72Click();  // effect catalogue

    // MainUnit_Geometry.cpp
    void buildGeometry();
    void N901Click();  // turn right
    void N902Click();  // turn left
    void N13Click();   // free rotation
    void N24Click();   // mirror top to bottom
    void N53Click();   // mirror left to right
    void turnLayer(bool clockwise);      // the selected layer turned on the worker, then committed
    void mirrorLayer(bool topToBottom);  // the same for mirroring
    void N37Click();   // image size
    void N114Click();  // crop the canvas
    void CropsPChange();
    void CropOkClick();
    void N54Click();   // crop the layer
    void N7Click();    // relief contour
    void N121Click();  // button effect

    // MainUnit_Composition.cpp: templates, the card step, decorations
    void buildComposition();
    void FModeChange();     // the category chosen: its templates listed
    void Button3Click();    // "Просмотр" and a double click on a template: the card step
    void Button6Click();    // "Готово"
    void Button18Click();   // "Снять рамку"
    void Button10Click();   // "Каталог материалов"
    void AddTemplateClick();     // "Добавить шаблон...": a picture with a transparent window
    void RemoveTemplateClick();  // "Удалить шаблон": the selected template of the user's own
    void UpdateTemplateButtons();
    void MasTimeTimer();
    void Button9Click();    // "Добавить украшение"
    void Button13Click();   // "Применить эффект" of the perspective tab
    void N109Click();       // "Снять маску"
    void N61Click();        // "Границы" and "Добавить границы"
    void N124Click();       // "Перспективная коррекция"
    void N34Click();        // "Полноэкранный просмотр"
    void N30Click();        // "О программе Фото ВИРАМО"

    // MainUnit_Caption.cpp
    void N33Click();          // "Добавить надпись": the caption editor
    void EditCaptionClick();  // "Изменить надпись": the editor on the selected caption
    TTexter* texter();        // the caption editor, made at its first use
    void runCaptionEditor(const viramo::Layer* changed);
    bool MakeCaptionLayer();  // the editor's text as a layer, replacing this opening's preview
    void ShowInformation(const QString& text);

    // MainUnit_Print.cpp
    void N70Click();  // "Печать"
    void N62Click();  // "Параметры печати"

    // MainUnit_View.cpp
    void Zoom100Click();
    void FitClick();
    void ScaleComboChange(const QString& text);
    void WheelZoom(bool awayFromUser);
    void ShowZoomText();
    void ChooseBackgroundClick();
    void ChessClick(bool on);
    void HelpClick();
    void OpenLink(const char* address);
    void SupportClick();  // "Техническая поддержка"

    viramo::Document doc_;
    // Its file, and what saving it means.
    viramo::DocumentFile file_;
    QTimer* autosaveTimer_ = nullptr;
    QString recoveryFolder_;                          // empty: nothing is kept against a crash
    std::unique_ptr<viramo::EditorLock> editorLock_;  // for the window's life: its recoveries are its own
    std::string recoveryId_;
    // A restored recovery stays, under its editor's lock, until the document has one of its own.
    std::string restoredRecovery_;
    std::unique_ptr<viramo::EditorLock> restoredLock_;
    QStringList startNotes_;  // told once the window is up
    QString optionProblems_;  // the values of "Options.txt" not taken, for the status bar
    std::thread autosaveThread_;
    std::atomic<bool> autosaving_{false};
    QString lastFolder_;  // of the last file opened or saved, for the dialogs
    viramo::RecentList recent_;
    viramo::FormSettings formSettings_;
    viramo::PlatformColor backgroundColor_ = viramo::clGray;
    viramo::PlatformColor allColor_ = 7847880;  // AllColor: the colorize dialog's colour, the sepia tint at first
    // Seeded afresh at each start: the noise and spray effects differ from one run to the next.
    viramo::Random random_{(static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}()};
    ImgView* view_ = nullptr;
    std::unique_ptr<MainForms> d_;
    bool firstShow_ = true;
    bool leftForOtherProgram_ = false;
    bool updatingPanels_ = false;
    CommandRunner* runner_ = nullptr;
    QStringList pendingCommandLine_;
};
