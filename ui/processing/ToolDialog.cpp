/*
 * Sets the caption and builds the button foot. The preview button calls onPreview through
 * requestPreview and never closes the dialog, while OK accepts it.
 */
#include "ui/processing/ToolDialog.h"

#include <QPushButton>

TToolDialog::TToolDialog(const QString& caption, QWidget* parent) : QDialog(parent) { setWindowTitle(caption); }

DialogButtons TToolDialog::addPreviewButtons(QBoxLayout* layout, const QString& previewCaption) {
    const DialogButtons b = AddDialogButtons(this, layout, previewCaption);
    connect(b.first, &QPushButton::clicked, this, &TToolDialog::requestPreview);
    connect(b.ok, &QPushButton::clicked, this, &QDialog::accept);
    return b;
}
