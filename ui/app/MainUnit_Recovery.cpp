// TMainForm: unsaved work kept against a crash. While the document has
// unsaved changes a project of it is written into the user's state folder
// every few minutes, off the window's thread; a normal close, a save or a
// new document removes it; the next start offers what a crash left.
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <utility>

#include "core/document/Files.h"
#include "core/document/Locations.h"
#include "core/document/Options.h"
#include "core/document/ProjectFile.h"
#include "core/document/Recovery.h"
#include "core/util/Errors.h"
#include "ui/app/MainForms.h"
#include "ui/common/ErrorText.h"
#include "ui/app/MainUnit.h"
#include "ui/widgets/ImgView.h"
#include "ui/widgets/PlainText.h"
#include "ui/widgets/TaskPanel.h"

using namespace viramo;

namespace {

QString shownPath(const std::string& path) { return QDir::toNativeSeparators(QString::fromStdString(path)); }

// Why autosaving is off, for the message at start-up.
QString recoveryFolderNote(const RecoveryPlace& place) {
    const QString folder = shownPath(place.path);
    switch (place.problem) {
        case RecoveryFolderProblem::None:
        case RecoveryFolderProblem::NoHome: break;  // told with the missing home folder
        case RecoveryFolderProblem::CannotMake:
            return QStringLiteral(
                       "Автосохранение выключено: не удалось создать папку «%1» для копий несохранённой "
                       "работы.")
                .arg(folder);
        case RecoveryFolderProblem::NotAFolder:
            return QStringLiteral(
                       "Автосохранение выключено: на месте папки «%1» для копий несохранённой работы "
                       "стоит ссылка или файл.")
                .arg(folder);
        case RecoveryFolderProblem::NotOwn:
            return QStringLiteral(
                       "Автосохранение выключено: папка «%1» для копий несохранённой работы принадлежит "
                       "другому пользователю.")
                .arg(folder);
        case RecoveryFolderProblem::OpenToOthers:
            return QStringLiteral(
                       "Автосохранение выключено: в папку «%1» для копий несохранённой работы могут "
                       "писать другие пользователи. Закройте её для них (chmod 700 «%1»), и копии снова "
                       "будут записываться.")
                .arg(folder);
    }
    return {};
}

// "Options.txt": the values that were not taken, in one line.
QString optionProblemsText(const std::vector<OptionProblem>& problems) {
    QStringList parts;
    for (const OptionProblem& p : problems) {
        QString value = QString::fromStdString(p.value);
        if (value.size() > 40) value = value.left(40) + QStringLiteral("…");
        parts << QStringLiteral("%1=%2 не подходит (нужно целое число от %3 до %4), используется %5")
                     .arg(QString::fromStdString(p.key), value)
                     .arg(p.min)
                     .arg(p.max)
                     .arg(p.used);
    }
    if (parts.isEmpty()) return {};
    return QStringLiteral("«%1»: %2.").arg(QString::fromUtf8(kOptionsFile), parts.join(QStringLiteral("; ")));
}

}  // namespace

void TMainForm::StartAutosave() {
    const bool noHome = UserHome().empty();
    const RecoveryPlace place = OpenRecoveryFolder();
    if (noHome)
        startNotes_ << QStringLiteral(
                           "Не найдена домашняя папка пользователя: переменная HOME не задана, и в списке "
                           "пользователей системы её нет. Настройки и свои шаблоны не сохраняются%1.")
                           .arg(place.folder.empty() ? QStringLiteral(", автосохранение выключено") : QString());
    if (!place.folder.empty()) {
        try {
            editorLock_ = std::make_unique<EditorLock>(place.folder);
            recoveryFolder_ = QString::fromStdString(place.folder);
        } catch (const FileError&) {
            startNotes_ << QStringLiteral("Автосохранение выключено: в папке «%1» не удалось создать файл блокировки.")
                               .arg(shownPath(place.folder));
        }
    } else if (const QString note = recoveryFolderNote(place); !note.isEmpty()) {
        startNotes_ << note;
    }
    // Every key of "Options.txt" is read here, once.
    const EditorOptions options = ParseOptions(ReadSettingsFile(kOptionsFile));
    optionProblems_ = optionProblemsText(options.problems);
    doc_.SetUndoSteps(options.undoSteps);
    setAutosaveMinutes(options.autosaveMinutes);
}

void TMainForm::setAutosaveMinutes(int minutes) {
    if (minutes <= 0 || recoveryFolder_.isEmpty()) {
        if (autosaveTimer_) autosaveTimer_->stop();
        return;
    }
    if (!autosaveTimer_) {
        autosaveTimer_ = new QTimer(this);
        connect(autosaveTimer_, &QTimer::timeout, this, &TMainForm::Autosave);
    }
    autosaveTimer_->setInterval(minutes * 60 * 1000);
    autosaveTimer_->start();
}

int TMainForm::autosaveMinutes() const {
    return autosaveTimer_ && autosaveTimer_->isActive() ? autosaveTimer_->interval() / (60 * 1000) : 0;
}

void TMainForm::SettingsClick() {
    const EditorOptions options = ParseOptions(ReadSettingsFile(kOptionsFile));
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("Settings"));
    dialog.setWindowTitle(QStringLiteral("Настройки"));
    auto* form = new QFormLayout(&dialog);
    auto* minutes = new QSpinBox(&dialog);
    minutes->setObjectName(QStringLiteral("AutosaveMinutes"));
    minutes->setRange(0, 24 * 60);
    minutes->setSuffix(QStringLiteral(" мин"));
    minutes->setSpecialValueText(QStringLiteral("выключено"));
    minutes->setValue(options.autosaveMinutes);
    form->addRow(QStringLiteral("Автосохранение несохранённой работы каждые"), minutes);
    auto* note = new QLabel(QStringLiteral("Копия изменений, которые ещё не сохранены, записывается с этим "
                                           "промежутком; после сбоя программа предложит её восстановить. "
                                           "0 — не записывать."),
                            &dialog);
    note->setWordWrap(true);
    form->addRow(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::string text =
        WithOption(ReadSettingsFile(kOptionsFile), "autosave-minutes", std::to_string(minutes->value()));
    try {
        WriteSettingsFile(kOptionsFile, Bytes(text.begin(), text.end()));
    } catch (const std::exception& e) {
        runner_->ShowError(QStringLiteral("Настройки не сохранены. %1").arg(ErrorText(e)));
    }
    setAutosaveMinutes(minutes->value());
}

void TMainForm::Autosave() {
    if (recoveryFolder_.isEmpty() || runner_->busy() || doc_.canvasEmpty() || doc_.modifiedMark() != kMarkChanged)
        return;
    if (autosaving_.load()) return;  // the last one is still being written
    WaitForAutosave();
    if (recoveryId_.empty()) recoveryId_ = editorLock_->NewDocumentId();
    // The copy is taken here, where the document cannot change under it; the
    // project is made and written on a thread of its own.
    DocumentSnapshot snapshot = doc_.TakeSnapshot();
    const std::string folder = recoveryFolder_.toStdString(), id = recoveryId_, restored = restoredRecovery_;
    const std::string name =
        (file_.path().empty() ? QStringLiteral("Новый проект") : QFileInfo(documentPath()).fileName()).toStdString();
    const std::string path = file_.path();
    autosaving_ = true;
    autosaveThread_ = std::thread([this, snapshot = std::move(snapshot), folder, id, name, path, restored] {
        try {
            WriteRecovery(folder, id, snapshot, name, path);
            // The restored document has a recovery of its own now.
            if (!restored.empty()) RemoveRecovery(folder, restored);
        } catch (const std::exception&) {
            // A full disk or a missing folder: the work is still in the window.
        }
        autosaving_ = false;
    });
}

void TMainForm::WaitForAutosave() {
    if (autosaveThread_.joinable()) autosaveThread_.join();
}

void TMainForm::ForgetRecovery() {
    WaitForAutosave();
    const std::string folder = recoveryFolder_.toStdString();
    if (!recoveryId_.empty()) RemoveRecovery(folder, recoveryId_);
    if (!restoredRecovery_.empty()) RemoveRecovery(folder, restoredRecovery_);
    recoveryId_.clear();
    restoredRecovery_.clear();
    restoredLock_.reset();
}

void TMainForm::OfferRecovery() {
    if (!optionProblems_.isEmpty()) statusBar()->showMessage(std::exchange(optionProblems_, QString()), 30000);
    if (!startNotes_.isEmpty()) runner_->ShowError(std::exchange(startNotes_, QStringList()).join(QStringLiteral("\n\n")));
    if (recoveryFolder_.isEmpty()) return;
    const std::string folder = recoveryFolder_.toStdString();
    ClearRecoveryLeftovers(folder);
    for (const RecoveryEntry& e : FindRecoveries(folder)) {
        // Held while it is asked about and restored: another editor starting meanwhile leaves it alone.
        std::unique_ptr<EditorLock> claim = EditorLock::TakeOver(folder, e.editor);
        if (!claim) continue;
        const QString when = QDateTime::fromSecsSinceEpoch(e.time).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        const QString question =
            QStringLiteral("Программа была закрыта, не сохранив изменения документа «%1» (%2).\n\n"
                           "Восстановить его?")
                .arg(QString::fromStdString(e.name), when);
        int answer;
        if (choiceHandler) {
            answer = choiceHandler(question, {QStringLiteral("Восстановить"), QStringLiteral("Удалить")});
        } else {
            TMessageBox box(QMessageBox::Question, QStringLiteral("Фото ВИРАМО"), question, QMessageBox::NoButton,
                            this);
            QPixmap thumb(QString::fromStdString(e.thumbnail));
            if (!thumb.isNull()) box.setIconPixmap(thumb);
            QPushButton* restore = box.addButton(QStringLiteral("Восстановить"), QMessageBox::AcceptRole);
            QPushButton* remove = box.addButton(QStringLiteral("Удалить"), QMessageBox::DestructiveRole);
            box.addButton(QStringLiteral("Позже"), QMessageBox::RejectRole);
            box.setDefaultButton(restore);
            box.exec();
            answer = box.clickedButton() == restore ? 0 : box.clickedButton() == remove ? 1 : -1;
        }
        if (answer == 1) {
            RemoveRecovery(folder, e.id);
        } else if (answer == 0) {
            if (!doc_.canvasEmpty() && !AskSaveChanges()) return;
            OpenedFile file;
            if (!runner_->FileJob(QStringLiteral("Восстановление…"), [&] { file = ReadDocumentFile(e.project); }))
                continue;
            ForgetCard();
            // The work keeps its name and folder. A project comes back to its
            // own file; a picture's file is left alone: the work is saved as a
            // project beside it.
            const QString original = QString::fromStdString(e.originalPath);
            file_.Recovered(e.originalPath);
            ApplyOpenedFile(doc_, std::move(file));
            doc_.TakeCanvasAsPhoto();
            d_->start->hide();
            d_->pnlImage->setVisible(!doc_.canvasEmpty());
            afterOpen();
            if (!original.isEmpty()) setStatus(0, original);
            doc_.MarkChanged();  // nothing of it is saved yet
            UpdateTitle();
            // The recovery is kept until the document has one of its own,
            // written now rather than at the next autosave: a second crash
            // meanwhile loses nothing.
            restoredRecovery_ = e.id;
            restoredLock_ = std::move(claim);
            Autosave();
            return;  // one document at a time; the rest are offered next time
        }
    }
}
