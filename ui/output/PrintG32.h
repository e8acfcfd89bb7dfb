#pragma once
// TZRTPrint: "Печать". The printable area of the page, in printer dots, in a
// small layered view of its own with the flattened composition on it as a
// layer the user moves and resizes; four ways of sizing it, an exact size in
// centimetres or inches, copies, paper and orientation (kept between runs in
// "Print.txt"), and the job sent to the printer chosen through Qt's printing,
// or written as a PDF file. Every number comes from PrintLayout; the picture
// goes out at its own resolution, placed at the size the fields show.
#include <QDialog>
#include <functional>
#include <memory>

#include "core/document/Document.h"
#include "core/output/PrintLayout.h"
#include "core/output/PrintSettings.h"

class ImgView;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPrinter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TZRTPrint : public QDialog, public viramo::DocumentListener {
    Q_OBJECT
public:
    explicit TZRTPrint(QWidget* parent);
    ~TZRTPrint() override;

    // The flattened composition to print (the main window's CompositeImage).
    void setPicture(viramo::Bitmap32 picture);

    // The caption of the entry that prints into a PDF file, offered after the printers.
    static QString pdfEntry();
    // Asks where the PDF goes; empty means the user gave up. Tests answer it with a path.
    std::function<QString()> pdfNameProvider;
    // Shows a message about a picture that cannot be printed; tests read it instead.
    std::function<void(const QString&)> messageHandler;
    // Asks whether an existing file may be replaced (true: yes); tests answer it.
    std::function<bool(const QString&)> questionHandler;
    // Runs the long part of printing (what it says, the work): the main window
    // hands it to its worker. Without it the work runs here.
    std::function<void(const QString& what, const std::function<void()>& work)> runJob;

    // The printer the dialog works with; "Параметры печати" of the main window sets it up too.
    QPrinter* printer() const { return printer_.get(); }
    // The system's set-up dialog for the current printer ("Параметры печати"). True on OK.
    bool PrinterSetup(QWidget* parent);

    // What the view shows and where the picture sits, for tests and the main window.
    const viramo::PrintLayout& layout() const { return layout_; }
    const viramo::Document& page() const { return page_; }
    ImgView* view() const { return PrintView; }
    // The layer of the picture on the page; null while the dialog is closed.
    const viramo::Layer* imageLayer() const { return image_; }

    void documentChanged(unsigned changes) override;

    // Handlers, by the controls that raise them.
    void FormActivate();
    void FormClose();
    void MyPrintersChange(int index);
    void PaperChange(int index);
    void Button3Click();  // "Свойства"
    void BookClick();
    void AlbumClick();
    void OrigClick();
    void FitClick();
    void FillClick();
    void CustomClick();
    void ImageWidthChange(double value);
    void ImageHeightChange(double value);
    void MeraChange(int index);
    void ScaleComboChange(const QString& text);
    void PrintViewMouseWheelUp();
    void PrintViewMouseWheelDown();
    void Button1Click();  // "Печать"

protected:
    void showEvent(QShowEvent*) override;
    void done(int result) override;

private:
    void SetPage32();
    void SetLayer();
    void SetSelection(const viramo::Layer* layer);
    void ShowPaper();     // the paper list as the printer has its page
    bool toFile() const;  // "Печать в файл PDF" is chosen
    void ReadChoices();
    void WriteChoices();
    QString AskPdfName();  // with ".pdf"; empty when the user gave up
    void RemoveImageLayer();
    void ShowPlacement();  // the layer, the handles, the fields and the mode as the layout has them
    void ShowZoom();
    void setZoom(float zoom);
    void setProgress(int step);
    void reachStep(int step);  // setProgress from whichever thread does the printing
    void tell(const QString& text);

    viramo::Document page_;
    viramo::PrintLayout layout_;
    viramo::Bitmap32 picture_;          // the composition while it is not on the page
    const viramo::Layer* image_ = nullptr;  // the image layer, holding the composition while placed
    std::unique_ptr<QPrinter> printer_;
    bool showing_ = false;              // the dialog writes the placement: not the user's handles
    bool printing_ = false;             // the job is being made: the dialog stays open as it is
    bool choicesRead_ = false;          // "Print.txt" is read at the first opening
    bool paperChosen_ = false;          // by the user in this run: kept in "Print.txt" at closing
    bool orientationChosen_ = false;    // likewise; until then each picture's own orientation
    viramo::PrintChoices savedChoices_;  // what "Print.txt" holds

    ImgView* PrintView;
    QComboBox* MyPrinters;
    QLabel* noPrinters;
    QPushButton* Button3;
    QSpinBox* Edit1;
    QComboBox* Paper;
    QRadioButton* Book;
    QRadioButton* Album;
    QRadioButton* Orig;
    QRadioButton* Fit;
    QRadioButton* Fill;
    QRadioButton* Custom;
    QDoubleSpinBox* ImageWidth;
    QDoubleSpinBox* ImageHeight;
    QComboBox* Mera;
    QCheckBox* propos;
    QComboBox* ScaleCombo;
    QProgressBar* Prog;
    QPushButton* Button1;
    QPushButton* Button2;
};
