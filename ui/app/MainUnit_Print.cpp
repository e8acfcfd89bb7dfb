// TMainForm: "Печать" and "Параметры печати" of the "Файл" menu.
#include <utility>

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
    // The composition, as RenderComposite makes it: the selection cleared here,
    // the flattening on the worker.
    doc_.SetSelection(nullptr);
    Bitmap32 composite;
    runner_->Job(QStringLiteral("Подготовка к печати…"), [&] { composite = doc_.Flatten(); });
    TZRTPrint* dialog = zrtPrint();
    dialog->setPicture(std::move(composite));
    dialog->runJob = [this](const QString& what, const std::function<void()>& work) {
        runner_->Job(what, work, false);
    };
    dialog->exec();
    dialog->runJob = nullptr;
    view_->viewport()->update();
}

// "Параметры печати" ("Файл").
void TMainForm::N62Click() { zrtPrint()->PrinterSetup(this); }
