#pragma once
// TZRTPrint: "Печать". The printable area of the page, in printer dots, in a
// small layered view of its own with the flattened composition on it as a
// layer the user moves and resizes; four ways of sizing it, an exact size in
// centimetres or inches, copies, orientation, and the job sent to the printer
// chosen (or to a PDF file when no printer is installed). Every number comes
// from PrintLayout; the dialog shows it and hands the picture to Qt's printing.
#include <QDialog>
#include <functional>
#include <memory>

#include "core/document/Document.h"
#include "core/output/PrintLayout.h"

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

    ImgView* PrintView;
    QComboBox* MyPrinters;
    QLabel* noPrinters;
    QPushButton* Button3;
    QSpinBox* Edit1;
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
