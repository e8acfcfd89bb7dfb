// TMainForm: unsaved work kept against a crash. While the document has
// unsaved changes a project of it is written into the user's state folder
// every few minutes, off the window's thread; a normal close, a save or a
// new document removes it; the next start offers what a crash left.
#include <QDateTime>

#include <algorithm>
#include <cstdlib>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "core/document/Files.h"
#include "core/document/Locations.h"
#include "core/document/ProjectFile.h"
#include "core/document/Recovery.h"
#include "core/util/Errors.h"
#include "ui/app/MainForms.h"
#include "ui/app/MainUnit.h"
#include "ui/widgets/ImgView.h"
#include "ui/widgets/PlainText.h"
#include "ui/widgets/TaskPanel.h"

using namespace viramo;

namespace {
constexpr int kDefaultAutosaveMinutes = 2;

// "autosave-minutes=N" in the settings file "Options.txt"; 0 turns autosaving off.
int autosaveMinutesSetting() {
    const std::string text = ReadSettingsFile("Options.txt");
    const std::string key = "autosave-minutes=";
    const size_t at = text.find(key);
    if (at == std::string::npos) return kDefaultAutosaveMinutes;
    const int v = std::atoi(text.c_str() + at + key.size());
    return std::clamp(v, 0, 24 * 60);
}
}  // namespace

void TMainForm::StartAutosave() {
    recoveryFolder_ = QString::fromStdString(RecoveryFolder());
    const int minutes = autosaveMinutesSetting();
    if (minutes == 0 || recoveryFolder_.isEmpty()) return;
    autosaveTimer_ = new QTimer(this);
    autosaveTimer_->setInterval(minutes * 60 * 1000);
    connect(autosaveTimer_, &QTimer::timeout, this, &TMainForm::Autosave);
    autosaveTimer_->start();
}

void TMainForm::Autosave() {
    if (recoveryFolder_.isEmpty() || busy_ || doc_.canvasEmpty() || doc_.modifiedMark() != kMarkChanged) return;
    if (autosaving_.load()) return;  // the last one is still being written
    WaitForAutosave();
    if (recoveryId_.empty()) recoveryId_ = NewRecoveryId();
    // The copy is taken here, where the document cannot change under it; the
    // project is made and written on a thread of its own.
    DocumentSnapshot snapshot = doc_.TakeSnapshot();
    const std::string folder = recoveryFolder_.toStdString(), id = recoveryId_;
    const std::string name = (documentPath_.isEmpty() ? QStringLiteral("Новый проект") : QFileInfo(documentPath_).fileName())
                                 .toStdString();
    const std::string path = documentPath_.toStdString();
    autosaving_ = true;
    autosaveThread_ = std::thread([this, snapshot = std::move(snapshot), folder, id, name, path] {
        try {
            WriteRecovery(folder, id, snapshot, name, path);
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
    if (!recoveryId_.empty()) RemoveRecovery(recoveryFolder_.toStdString(), recoveryId_);
    recoveryId_.clear();
}

void TMainForm::OfferRecovery() {
    const QString folder = QString::fromStdString(RecoveryFolder());
    if (folder.isEmpty()) return;
    for (const RecoveryEntry& e : FindRecoveries(folder.toStdString())) {
        const QString when = QDateTime::fromSecsSinceEpoch(e.time).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        const QString question =
            QStringLiteral("Программа была закрыта, не сохранив изменения документа «%1» (%2).\n\n"
                           "Восстановить его?")
                .arg(QString::fromStdString(e.name), when);
        int answer;
        if (choiceHandler) {
            answer = choiceHandler(question, {QStringLiteral("Восстановить"), QStringLiteral("Удалить")});
        } else {
            TMessageBox box(QMessageBox::Question, QStringLiteral("Фото ВИРАМО"), question, QMessageBox::NoButton, this);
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
            RemoveRecovery(folder.toStdString(), e.id);
        } else if (answer == 0) {
            if (!doc_.canvasEmpty() && !AskSaveChanges()) return;
            OpenedFile file;
            if (!withErrorMessage([&] { file = ReadDocumentFile(e.project); })) continue;
            ForgetRecovery();
            ForgetCard();
            // A project comes back to its own file; a picture's file is left
            // alone: the work is saved under a name the user chooses.
            const QString original = QString::fromStdString(e.originalPath);
            documentPath_ = IsProjectPath(e.originalPath) ? original : QString();
            ApplyOpenedFile(doc_, std::move(file));
            doc_.TakeCanvasAsPhoto();
            d_->start->hide();
            d_->pnlImage->setVisible(!doc_.canvasEmpty());
            afterOpen();
            doc_.MarkChanged();  // nothing of it is saved yet
            UpdateTitle();
            RemoveRecovery(folder.toStdString(), e.id);
            return;  // one document at a time; the rest are offered next time
        }
    }
}
