/*
 * Runs user commands so that the window stays responsive and failures reach the user as messages.
 * Run and Execute wrap a command body, catch whatever it throws and hand it to report. Job moves
 * the heavy part onto a worker thread and spins a nested event loop until it ends. While it runs,
 * setBusy disables every registered action and widget and shows the progress bar and cancel
 * button. RunPreviewDialog wires a tool dialog's preview and reset to a PreviewSession and
 * computes the final result again at OK.
 */
#include "ui/app/CommandRunner.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <stdexcept>
#include <thread>

#include "core/commands/PreviewSession.h"
#include "core/fx/Filters.h"
#include "core/util/Progress.h"
#include "ui/common/ErrorText.h"
#include "ui/widgets/PlainText.h"
#include "ui/processing/ToolDialog.h"

using namespace viramo;

// One registered control: Register fills either action or widget, never both. QPointer turns a
// destroyed control into null, which setBusy then skips.
struct CommandRunner::Entry {
    QPointer<QAction> action;
    QPointer<QWidget> widget;
    bool viewOnly = false;
    bool enabledBefore = true;
};

// The bar's range of 0–1000 lets the tick map a progress fraction to per-mille.
CommandRunner::CommandRunner(QWidget* window, QStatusBar* statusBar)
    : QObject(window), window_(window), statusBar_(statusBar) {
    bar_ = new QProgressBar;
    bar_->setObjectName(QStringLiteral("JobProgress"));
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setMaximumWidth(160);
    bar_->hide();
    cancel_ = new QPushButton(QStringLiteral("Отмена"));
    cancel_->setObjectName(QStringLiteral("JobCancel"));
    cancel_->hide();
    connect(cancel_, &QPushButton::clicked, this, &CommandRunner::Cancel);
    statusBar_->addPermanentWidget(bar_);
    statusBar_->addPermanentWidget(cancel_);
}

CommandRunner::~CommandRunner() = default;

void CommandRunner::Register(QAction* action, bool viewOnly) {
    entries_.push_back(Entry{action, nullptr, viewOnly, true});
    // A control registered mid-job is disabled at once, but its enabledBefore stays true, so it
    // comes back enabled when the job ends.
    if (busy_ && !viewOnly) action->setEnabled(false);
}

void CommandRunner::Register(QWidget* widget) {
    entries_.push_back(Entry{nullptr, widget, false, true});
    if (busy_) widget->setEnabled(false);
}

void CommandRunner::ShowError(const QString& text) {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    if (messageHandler) messageHandler(text);
    else TMessageBox::ask(window_, QMessageBox::Warning, QStringLiteral("Фото ВИРАМО"), text);
}

void CommandRunner::report(const std::exception_ptr& error) {
    try {
        // Rethrowing sorts the error by type. The specific handlers come before std::exception so
        // they win if they derive from it.
        std::rethrow_exception(error);
    } catch (const Cancelled&) {
        statusBar_->showMessage(QStringLiteral("Команда отменена."), 3000);
    } catch (const FilterError& e) {
        ShowError(QString::fromUtf8(e.what()));  // the filter's own words about its picture
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
    } catch (...) {
        ShowError(QStringLiteral("Команда не выполнена из-за внутренней ошибки."));
    }
}

void CommandRunner::Execute(const std::function<void()>& body) {
    // Guards against re-entry, such as a shortcut firing inside Job's nested event loop.
    if (busy_) return;  // one command at a time; its entry points say so too
    try {
        body();
    } catch (...) {
        report(std::current_exception());
    }
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void CommandRunner::Run(const Command& c) {
    Execute([&] {
        // A prepare that returns false ends the command quietly. An exception from Job, Cancelled
        // included, skips commit.
        if (c.prepare && !c.prepare()) return;
        if (c.compute) Job(c.name, c.compute, c.cancellable);
        if (c.commit) c.commit();
    });
}

// Example: an action already disabled at start records enabledBefore false and stays disabled
// afterwards. viewOnly actions stay usable, while widgets are always disabled.
void CommandRunner::setBusy(bool on, const QString& what, bool cancellable) {
    busy_ = on;
    for (Entry& e : entries_) {
        if (e.action) {
            if (on) {
                // What the commands themselves set (the "Сохранить" button after an open) comes back as it was.
                e.enabledBefore = e.action->isEnabled();
                if (!e.viewOnly) e.action->setEnabled(false);
            } else {
                e.action->setEnabled(e.enabledBefore);
            }
        } else if (e.widget) {
            if (on) {
                e.enabledBefore = e.widget->isEnabled();
                e.widget->setEnabled(false);
            } else {
                e.widget->setEnabled(e.enabledBefore);
            }
        }
    }
    if (on) {
        statusBar_->showMessage(what);
        bar_->setValue(0);
        cancel_->setVisible(cancellable);
        // Re-enabled here because Cancel greys the button after one click.
        cancel_->setEnabled(cancellable);
    } else {
        statusBar_->clearMessage();
        bar_->hide();
        cancel_->hide();
    }
    if (onBusy) onBusy(on);
}

void CommandRunner::Cancel() {
    // Only flags the request; the work must notice it through its Progress.
    if (job_) job_->cancel();
    cancel_->setEnabled(false);
}

// -1 means no job is running.
double CommandRunner::progress() const { return job_ ? job_->fraction() : -1; }

void CommandRunner::Job(const QString& what, const std::function<void()>& work, bool cancellable) {
    // Any nested job must run inside its caller's worker instead.
    if (busy_) throw std::logic_error("a job is already running");
    Progress progress;
    std::exception_ptr error;
    QEventLoop loop;
    job_ = &progress;
    setBusy(true, what, cancellable);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The bar shows only for work that lasts, so quick commands do not flicker.
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setInterval(40);
    connect(&tick, &QTimer::timeout, this, [&] {
        if (clock.elapsed() > 300) bar_->show();
        // Example: a fraction of 0.25 gives a value of 250.
        bar_->setValue(static_cast<int>(progress.fraction() * 1000));
    });
    tick.start();
    // The lambda uses locals by reference; join below runs before any of them go out of scope.
    std::thread worker([&] {
        {
            // The scope closes before the quit is queued.
            ProgressScope scope(&progress);
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
        }
        // Queued, so the quit runs on the UI thread inside loop.exec.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    tick.stop();
    QApplication::restoreOverrideCursor();
    job_ = nullptr;
    setBusy(false, {}, false);
    // A thrown error outranks a cancel request.
    if (error) std::rethrow_exception(error);
    if (progress.cancelRequested()) throw Cancelled();
}

// Only std::exception and Cancelled are turned into a false result. The error text names opening
// or saving; anything else propagates.
bool CommandRunner::FileJob(const QString& what, const std::function<void()>& work, bool saving, bool cancellable) {
    try {
        Job(what, work, cancellable);
    } catch (const Cancelled&) {
        statusBar_->showMessage(QStringLiteral("Команда отменена."), 3000);
        return false;
    } catch (const std::exception& e) {
        ShowError(ErrorText(e, saving ? ErrorAction::Saving : ErrorAction::Opening));
        return false;
    }
    return true;
}

bool CommandRunner::RunPreviewDialog(TToolDialog* dialog, PreviewSession& session, const QString& what,
                                     const PreviewWork& work, const std::function<void()>& after) {
    // work() runs on the UI thread to build the job, and only that job runs on the worker.
    auto compute = [&] {
        const std::function<PreviewResult()> job = work();
        PreviewResult result;
        Job(what, [&] { result = job(); });
        return result;
    };
    dialog->onPreview = [&] {
        Execute([&] {
            // The dialog takes no input while its preview is being worked out.
            dialog->setEnabled(false);
            // Re-enables the dialog even when compute throws.
            struct Thaw {
                QWidget* w;
                ~Thaw() { w->setEnabled(true); }
            } thaw{dialog};
            PreviewResult r = compute();
            session.Show(std::move(r.picture), r.placement);
            if (after) after();
        });
    };
    dialog->onReset = [&] { session.Restore(); };
    const bool ok = dialog->exec() == QDialog::Accepted;
    // Cleared because the callbacks hold references to this call's locals.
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
