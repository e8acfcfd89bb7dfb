/*
 * Builds the button rows shared by dialogs. AddDialogButtons lays out the dialog's own button, a
 * stretch, then OK and Cancel, and returns all three so the caller can connect the first button
 * and OK. AddOkCancelButtons uses a QDialogButtonBox whose accept and reject roles are wired
 * straight to the dialog.
 */
#include "ui/widgets/DialogButtons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>

DialogButtons AddDialogButtons(QDialog* dialog, QBoxLayout* layout, const QString& firstCaption) {
    auto* row = new QHBoxLayout;
    DialogButtons b{new QPushButton(firstCaption), new QPushButton(QStringLiteral("OK")),
                    new QPushButton(QStringLiteral("Cancel"))};
    // Fixed object names (first Button3, OK Button1, Cancel Button2) stay the same whatever
    // caption the first button has.
    b.first->setObjectName(QStringLiteral("Button3"));
    b.ok->setObjectName(QStringLiteral("Button1"));
    b.cancel->setObjectName(QStringLiteral("Button2"));
    // As the default button, OK is the one Enter presses in the dialog.
    b.ok->setDefault(true);
    row->addWidget(b.first);
    row->addStretch(1);
    row->addWidget(b.ok);
    row->addWidget(b.cancel);
    layout->addLayout(row);
    // Only Cancel is connected here; the first button and OK do nothing until the caller connects
    // them.
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

void AddOkCancelButtons(QDialog* dialog, QBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}
