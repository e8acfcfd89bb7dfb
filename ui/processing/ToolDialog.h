#pragma once
// The base of every tool dialog that previews on the document. The dialog only
// holds its values (each hands them back as a struct, params()); the window
// sets onPreview and computes the preview from the untouched target through
// one preview session. "Сброс" asks the window to show the untouched target.
#include <QDialog>
#include <functional>

#include "ui/widgets/DialogButtons.h"

class QBoxLayout;

class TToolDialog : public QDialog {
    Q_OBJECT
public:
    explicit TToolDialog(const QString& caption, QWidget* parent);
    // Set by the window while the dialog is shown.
    std::function<void()> onPreview;
    std::function<void()> onReset;

protected:
    void requestPreview() {
        if (onPreview) onPreview();
    }
    void requestReset() {
        if (onReset) onReset();
    }
    // The foot of the dialog: the preview button by its caption, which asks
    // for a preview, then "OK", which accepts, and "Cancel".
    DialogButtons addPreviewButtons(QBoxLayout* layout, const QString& previewCaption);
};
