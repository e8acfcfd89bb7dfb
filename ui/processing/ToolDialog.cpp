#include "ui/processing/ToolDialog.h"

TToolDialog::TToolDialog(const QString& caption, QWidget* parent) : QDialog(parent) { setWindowTitle(caption); }
