#pragma once
// CommandRunner: the only way a command of the window runs.
//
// A command is a value: what it is called, whether "Отмена" can stop it, and
// three stages. prepare runs on the window's thread: it reads the dialog's
// controls and copies what the work needs from a document it only reads.
// compute runs on a worker thread while the window keeps repainting and a
// progress bar moves: pure work, files and pixels in, pictures out. commit
// runs on the window's thread again and changes the document through one
// DocumentEdit. Every error of any stage, running out of memory included,
// ends the command as one Russian message; a cancelled one leaves the
// document as it was.
//
// Every entry point of the window is registered with the runner (actions,
// recent-file entries, links, strips, panels, the view's editing): while a
// job runs they are all off, but for the view-only ones, so no second command
// can start and change the document under the first.
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "core/gfx/Bitmap32.h"

class QAction;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QWidget;
class TToolDialog;
namespace viramo {
class PreviewSession;
class Progress;
}  // namespace viramo

class CommandRunner : public QObject {
    Q_OBJECT
public:
    struct Command {
        QString name;             // what the status bar says while it works ("Размытие")
        bool cancellable = true;  // "Отмена" stops its work; files are written whole or not at all
        // The window's thread: reads the controls and the document; false means nothing to do.
        std::function<bool()> prepare;
        // The worker: reports progress, stops with Cancelled when asked to.
        std::function<void()> compute;
        // The window's thread: the result into the document, through a DocumentEdit.
        std::function<void()> commit;
    };

    CommandRunner(QWidget* window, QStatusBar* statusBar);
    ~CommandRunner() override;

    // Runs a command. Nothing starts while another command runs.
    void Run(const Command& command);
    // A command whose work is more than one job (questions, dialogs and files
    // between them): body runs on the window's thread and hands each piece of
    // work to Job. Errors end it as one message, as for Run.
    void Execute(const std::function<void()>& body);
    // One piece of work of the command that runs: on the worker while the
    // window repaints and the progress moves. Throws Cancelled when stopped,
    // or the work's error, so the code after it, which changes the document,
    // does not run. Inside a job already (a save asked for by the question
    // before an open) the work runs at once on the worker it is on.
    void Job(const QString& what, const std::function<void()>& work, bool cancellable = true);
    // Job for file work: an error is shown as one message and gives false.
    // `saving` words the message for writing. A cancellable one (an open)
    // stopped with "Отмена" drops what it read and says so in the status bar.
    bool FileJob(const QString& what, const std::function<void()>& work, bool saving = false, bool cancellable = false);

    // The preview protocol of every tool dialog: "Просмотр" (and a gauge
    // released) shows work()'s result computed on the worker, "Сброс" shows
    // the untouched target, OK commits a result computed afresh from what
    // the controls show then; Cancel leaves the target as it was. after()
    // runs once a result is on the document.
    struct PreviewResult;
    using PreviewWork = std::function<std::function<PreviewResult()>()>;
    bool RunPreviewDialog(TToolDialog* dialog, viramo::PreviewSession& session, const QString& what,
                          const PreviewWork& work, const std::function<void()>& after = {});

    bool busy() const { return busy_; }
    // "Отмена" beside the progress bar, and closing the window while work runs.
    void Cancel();
    // The running job's progress, 0..1; -1 when none runs.
    double progress() const;

    // Entry points. An action or widget registered is off while a job runs
    // and comes back as it was after; a view-only action (zoom, help) stays.
    void Register(QAction* action, bool viewOnly = false);
    void Register(QWidget* widget);
    // Told when a job starts (true) and ends (false), after the entry points.
    std::function<void(bool busy)> onBusy;

    // The message of an error; tests answer it instead of a user.
    std::function<void(const QString&)> messageHandler;
    void ShowError(const QString& text);

private:
    void setBusy(bool on, const QString& what, bool cancellable);
    void report(const std::exception_ptr& error);

    QWidget* window_;
    QStatusBar* statusBar_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    bool busy_ = false;
    viramo::Progress* job_ = nullptr;
    struct Entry;
    std::vector<Entry> entries_;
};

struct CommandRunner::PreviewResult {
    viramo::Bitmap32 picture;
    std::optional<viramo::FloatRect> placement;
};
