#pragma once
// TTexter: "Надпись", the caption editor. The text is typed with one font for
// the whole of it and an alignment per paragraph; Preview and OK ask the main
// window to turn it into a layer. Made once and kept, so it shows the last
// text and settings each time it opens.
#include <QDialog>
#include <functional>
#include <vector>

#include "core/commands/Caption.h"
#include "ui/common/CaptionFont.h"
#include "ui/text/SpecialFonts.h"

class ColourButton;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTextEdit;
class QToolButton;


class TTexter : public QDialog {
    Q_OBJECT
public:
    explicit TTexter(QWidget* parent);

    // Set by the main window: builds the caption layer from this dialog's
    // state; false when it could not (the window has said why).
    std::function<bool()> makeCaptionLayer;
    // Set by the main window: where on the screen the preview appears, which
    // the editor does not cover when it can help it.
    std::function<QPoint()> previewPoint;
    // Set by the main window: Cancel removes the preview layer, if any.
    std::function<void()> removePreview;

    std::vector<viramo::CaptionLine> lines() const;
    CaptionFontChoice fontChoice() const { return font_; }
    viramo::CaptionStyle style() const;
    // The screen's resolution the points are turned into pixels at.
    double dotsPerInch() const;
    // What the caption is drawn from, read off the controls on the window's
    // thread; drawing it needs no widget, so it may run on a worker.
    struct Draft {
        std::vector<viramo::CaptionLine> lines;
        CaptionFontChoice font;
        viramo::CaptionStyle style;
        double dotsPerInch = 96.0;
        int canvasHeight = 0;
    };
    Draft draft() const;
    // What the caption is made of, to keep with its layer.
    viramo::CaptionSource source() const;
    static viramo::CaptionSource SourceOf(const Draft& draft);
    // Puts every control as the caption was made: text, font, colours.
    void setSource(const viramo::CaptionSource& source);
    // True when the font list has the family.
    bool hasFont(const QString& family) const;
    // The settings of the caption made last, kept for the next run ("Caption.txt").
    void rememberSettings() const;
    // A new caption on a canvas of this height: the size keeps its proportion
    // to the canvas it was chosen for (the editor's 30 points to a canvas 600
    // pixels high), so a greeting on a print-size card is as large on paper.
    void fitSizeTo(int canvasHeight);
    static constexpr int kSmallCanvasHeight = 600;
    // The ready-made texts' headed sections ("== Новый год ==") of the topic shown.
    QStringList sections() const;
    void showSection(int index);
    // 555: the mask pass; anything else: the caption's picture in its colours.
    static viramo::Bitmap32 RenderIt(const Draft& draft, int mode);
    viramo::Bitmap32 RenderIt(int mode) const { return RenderIt(draft(), mode); }

    // Handlers, by their controls.
    void SetParams();
    void BoldButtonClick();
    void ItButClick();
    void UnderClick();
    void ToolButton12Click();  // left
    void ToolButton13Click();  // centre
    void ToolButton14Click();  // right
    void SpecChange();
    void GreetChange();
    void Button5Click();  // "Копировать"
    void N1Click();       // "Использовать поздравление"
    void Button3Click();  // "Просмотр"
    void Button1Click();  // OK
    void Button2Click();  // "Отмена"

protected:
    void showEvent(QShowEvent*) override;  // FormActivate
    void reject() override;                // Esc runs "Отмена"
    void closeEvent(QCloseEvent*) override;  // the title bar's close keeps a preview

private:
    void setAlignment(Qt::Alignment a);
    void showCyrillicNote();
    void showAlignment();
    void useSelectedText();
    void markSections();

    QTabWidget* tabs_;
    QTextEdit* Rtf;
    QComboBox* Fontos;
    QComboBox* FoSize;
    QToolButton* BoldButton;
    QToolButton* ItBut;
    QToolButton* Under;
    QToolButton* ToolButton12;
    QToolButton* ToolButton13;
    QToolButton* ToolButton14;
    ColourButton* FoColo;
    ColourButton* BcColo;
    QComboBox* Spec;
    QSpinBox* TexOp;
    QCheckBox* Alpha;
    QComboBox* Greet;
    QComboBox* Section;
    QLabel* sectionLabel_;
    std::vector<int> sectionBlocks_;  // the heading's block in Choice, per section
    QTextEdit* Choice;
    QLabel* choiceProblem_;
    QLabel* cyrillicNote_;
    CaptionFontChoice font_;
    bool copiedEmptyLine_ = false;
    int sizeCanvasHeight_ = kSmallCanvasHeight;  // the canvas height the size is meant for  // "Копировать" with
                                                 // nothing selected, nothing typed since
};
