// TMainForm: the one command path. Every menu command runs through Execute;
// long work runs through RunJob on a worker thread while the window keeps
// repainting, and the document is changed only here, on the window's thread,
// once the work has finished.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <exception>
#include <stdexcept>
#include <thread>

#include "core/commands/PreviewSession.h"
#include "core/fx/Filters.h"
#include "core/util/Progress.h"
#include "ui/app/MainForms.h"
#include "ui/app/MainUnit.h"
#include "ui/common/ErrorText.h"
#include "ui/processing/ToolDialog.h"
#include "ui/widgets/ImgView.h"
#include "ui/widgets/PlainText.h"

using namespace viramo;

void TMainForm::Execute(const std::function<void()>& command) {
    if (busy_) return;  // one command at a time; the menus say so too
    try {
        command();
    } catch (const Cancelled&) {
        statusBar()->showMessage(QStringLiteral("Команда отменена."), 3000);
    } catch (const FilterError& e) {
        ShowError(QString::fromUtf8(e.what()));  // the filter's own words about its picture
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
    } catch (...) {
        ShowError(QStringLiteral("Команда не выполнена из-за внутренней ошибки."));
    }
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void TMainForm::ShowError(const QString& text) {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    if (messageHandler) messageHandler(text);
    else TMessageBox::ask(this, QMessageBox::Warning, QStringLiteral("Фото ВИРАМО"), text);
}

void TMainForm::setBusy(bool on, const QString& what, bool cancellable) {
    busy_ = on;
    if (on) {
        // Remember what each action was, so that states set by the commands
        // themselves (the "Сохранить" button after an open) come back as they were.
        for (auto& [name, a] : d_->actions) {
            a->setProperty("enabledBeforeJob", a->isEnabled());
            if (!a->property("viewOnly").toBool()) a->setEnabled(false);
        }
        d_->sidePanel->setEnabled(false);
        view_->setEditing(false);
        statusBar()->showMessage(what);
        d_->progress->setValue(0);
        d_->cancel->setVisible(cancellable);
        d_->cancel->setEnabled(cancellable);
    } else {
        for (auto& [name, a] : d_->actions) a->setEnabled(a->property("enabledBeforeJob").toBool());
        d_->sidePanel->setEnabled(true);
        view_->setEditing(true);
        statusBar()->clearMessage();
        d_->progress->hide();
        d_->cancel->hide();
        UpdateActions();
    }
}

// "Отмена" beside the progress bar (and closing the window while work runs): the work stops where it safely can.
void TMainForm::CancelJob() {
    if (d_->job) d_->job->cancel();
    d_->cancel->setEnabled(false);
}

double TMainForm::jobProgress() const { return d_->job ? d_->job->fraction() : -1; }

void TMainForm::RunJob(const QString& what, const std::function<void()>& work, bool cancellable) {
    if (busy_) throw std::logic_error("a job is already running");
    Progress progress;
    std::exception_ptr error;
    QEventLoop loop;
    d_->job = &progress;
    setBusy(true, what, cancellable);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The bar shows only for work that lasts, so quick commands do not flicker.
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setInterval(40);
    connect(&tick, &QTimer::timeout, this, [&] {
        if (clock.elapsed() > 300) d_->progress->show();
        d_->progress->setValue(static_cast<int>(progress.fraction() * 1000));
    });
    tick.start();
    std::thread worker([&] {
        {
            ProgressScope scope(&progress);
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
        }
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    tick.stop();
    QApplication::restoreOverrideCursor();
    d_->job = nullptr;
    setBusy(false, {}, false);
    if (error) std::rethrow_exception(error);
    if (progress.cancelRequested()) throw Cancelled();
}

bool TMainForm::RunPreviewDialog(TToolDialog* dialog, PreviewSession& session, const QString& what,
                                 const PreviewWork& work, const std::function<void()>& after) {
    auto compute = [&] {
        const std::function<PreviewResult()> job = work();
        PreviewResult result;
        RunJob(what, [&] { result = job(); });
        return result;
    };
    dialog->onPreview = [&] {
        Execute([&] {
            // The dialog takes no input while its preview is being worked out.
            dialog->setEnabled(false);
            struct Thaw {
                QWidget* w;
                ~Thaw() { w->setEnabled(true); }
            } thaw{dialog};
            PreviewResult r = compute();
            session.Show(std::move(r.picture), r.placement);
            if (after) after();
        });
    };
    dialog->onReset = [&] {
        Bitmap32 untouched = session.original();
        untouched.copyAttributesFrom(session.onLayer() ? session.layer()->bitmap : doc_.canvas());
        session.Show(std::move(untouched), session.originalPlacement());
    };
    const bool ok = dialog->exec() == QDialog::Accepted;
    dialog->onPreview = dialog->onReset = nullptr;
    // Cancel: the target as it was, and the undo record of the command before stays.
    if (!ok) return false;
    // The final result is worked out afresh from the untouched target, with
    // what the controls show at OK, however they were changed (keys included).
    PreviewResult r = compute();
    session.Commit(std::move(r.picture), r.placement);
    if (after) after();
    return true;
}
