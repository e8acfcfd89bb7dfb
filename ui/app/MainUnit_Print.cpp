// TMainForm: "Печать" and "Параметры печати" of the "Файл" menu.
#include "ui/app/MainUnit.h"
#include "ui/output/PrintG32.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;

TZRTPrint* TMainForm::zrtPrint() {
    // Made once and kept, so orientation, sizing mode, proportions and copies last between openings.
    auto* dialog = findChild<TZRTPrint*>(QString(), Qt::FindDirectChildrenOnly);
    return dialog ? dialog : new TZRTPrint(this);
}

// "Печать" ("Файл", Ctrl+P, the tool bar).
void TMainForm::N70Click() {
    if (doc_.canvasEmpty()) return;
    doc_.RenderComposite();  // clears the selection too
    TZRTPrint* dialog = zrtPrint();
    dialog->setPicture(doc_.compositeImage());
    dialog->exec();
    view_->viewport()->update();
}

// "Параметры печати" ("Файл").
void TMainForm::N62Click() { zrtPrint()->PrinterSetup(this); }
