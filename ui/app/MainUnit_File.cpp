// TMainForm: opening pictures, saving, the recent-files list, the window
// title, closing and the settings files.
#include <QAction>
#include <QPointer>
#include <QBoxLayout>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <atomic>
#include <memory>

#include "core/codecs/Picture.h"
#include "core/composition/CardStep.h"
#include "core/codecs/Quantize.h"
#include "core/commands/Editing.h"
#include "core/document/DocumentEdit.h"
#include "core/document/Enabling.h"
#include "core/document/Files.h"
#include "core/document/Undo.h"
#include "core/document/Locations.h"
#include "core/document/TextCodec.h"
#include "core/document/Zoom.h"
#include "core/util/Errors.h"
#include "core/util/Progress.h"
#include "ui/common/ErrorText.h"
#include "ui/common/PictureImage.h"
#include "ui/app/MainForms.h"
#include "ui/app/MainUnit.h"
#include "ui/widgets/ImgView.h"
#include "ui/cards/CMStart.h"
#include "ui/document/CompMode.h"
#include "ui/document/Gifus.h"
#include "ui/widgets/TaskPanel.h"
#include "ui/widgets/PlainText.h"
#include "ui/common/OpenFilters.h"

using namespace viramo;

namespace {

const QString kProgramName = QStringLiteral("Фото ВИРАМО");

Bytes toBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// "card.zrt* — Фото ВИРАМО": the document's name, a star while it has unsaved changes.
QString documentTitle(const Document& doc, const QString& path) {
    if (doc.canvasEmpty()) return kProgramName;
    const QString name = path.isEmpty() ? QStringLiteral("Новый проект") : QFileInfo(path).fileName();
    const QString mark = doc.modifiedMark() == kMarkChanged ? QStringLiteral("*") : QString();
    return name + mark + QStringLiteral(" — ") + kProgramName;
}

// Start-page entries of the recent list: a file is a link, "Пусто" plain text.
void showStartLabel(QLabel* label, const QString& text) {
    if (!label->property("linkStyle").isValid()) label->setProperty("linkStyle", label->styleSheet());
    const bool empty = text == QString::fromUtf8(kEmptyRecent);
    SetPlainText(label, text);
    label->setStyleSheet(empty ? QStringLiteral("color: black;") : label->property("linkStyle").toString());
    label->setCursor(empty ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

}  // namespace

void TMainForm::UpdateTitle() {
    setWindowTitle(documentTitle(doc_, documentPath()));
    // Zooming passes through a change of the view and then puts the mark back:
    // read the mark again once the command has finished.
    QTimer::singleShot(0, this, [this] { setWindowTitle(documentTitle(doc_, documentPath())); });
}

QString TMainForm::dialogFolder() const {
    return file_.path().empty() ? lastFolder_ : QFileInfo(documentPath()).absolutePath();
}

QString TMainForm::askOpenName(const QString& caption, const QString& filter) {
    const QString path =
        openNameProvider ? openNameProvider() : QFileDialog::getOpenFileName(this, caption, dialogFolder(), filter);
    if (!path.isEmpty()) lastFolder_ = QFileInfo(path).absolutePath();
    return path;
}

QMessageBox::StandardButton TMainForm::askQuestion(const QString& question, QMessageBox::StandardButtons buttons) {
    if (questionHandler) return questionHandler(question);
    return TMessageBox::ask(this, QMessageBox::Question, kProgramName, question, buttons);
}

int TMainForm::askChoice(const QString& question, const QStringList& answers) {
    if (choiceHandler) return choiceHandler(question, answers);
    TMessageBox box(QMessageBox::Question, kProgramName, question, QMessageBox::NoButton, this);
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < answers.size(); ++i)
        buttons << box.addButton(answers[i], i + 1 == answers.size() ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    if (!buttons.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
        box.setEscapeButton(buttons.last());
    }
    box.exec();
    return static_cast<int>(buttons.indexOf(box.clickedButton()));
}

bool TMainForm::OpenFileByPath(const QString& path) {
    OpenedFile file;
    // A large photograph shows a reduced copy at once, where it will be, while
    // it is read whole; the document is given only the whole picture.
    const QSize v = view_->viewport()->size() * view_->viewport()->devicePixelRatioF();
    const int frameSide = std::max(480, std::max(v.width(), v.height()) / 2);
    QPointer<ImgView> view = view_;
    auto firstFrameWanted = std::make_shared<std::atomic<bool>>(true);
    auto read = [&, view, firstFrameWanted] {
        if (auto first = FirstFrameOf(path.toStdString(), frameSide)) {
            QImage frame = ImageOf(first->picture, QImage::Format_RGB32).copy();
            QMetaObject::invokeMethod(
                view,
                [view, firstFrameWanted, frame, w = first->width, h = first->height] {
                    if (*firstFrameWanted && view) view->showFirstFrame(frame, w, h);
                },
                Qt::QueuedConnection);
        }
        file = ReadDocumentFile(path.toStdString());
    };
    // Read completely first: a file that cannot be read, or whose reading was
    // stopped with "Отмена", leaves the open document as it was.
    const bool opened =
        runner_->FileJob(QStringLiteral("Открытие «%1»…").arg(QFileInfo(path).fileName()), read, false, true);
    // A frame still on its way is not shown after this; one shown stays until
    // the picture is fitted (afterOpen), so the view does not jump between.
    *firstFrameWanted = false;
    if (!opened) {
        view_->clearFirstFrame();
        return false;
    }
    lastFolder_ = QFileInfo(path).absolutePath();
    ForgetCard();
    file_.Opened(path.toStdString());
    ApplyOpenedFile(doc_, std::move(file));
    ShowZoomText();
    d_->pnlImage->setVisible(!doc_.canvasEmpty());
    if (recent_.IsNewRecentFile(path.toStdString())) {
        recent_.AddRecentFile(path.toStdString());
        RebuildRecentMenu();
    }
    setStatus(0, path);
    setStatus(1, QStringLiteral("%1x%2").arg(doc_.canvas().width()).arg(doc_.canvas().height()));
    d_->start->hide();
    UpdateTitle();
    return true;
}

void TMainForm::ForgetCard() {
    ForgetRecovery();
    EndCardSession(doc_);
    file_.ForgetCard();
}

void TMainForm::afterOpen() {
    if (NeedsAutoFit(doc_.canvas().width(), doc_.canvas().height(), view_->viewport()->width(),
                     view_->viewport()->height()))
        FitClick();
    view_->clearFirstFrame();
    view_->viewport()->update();
    doc_.MarkSaved();
    doc_.ForgetUndo();
    // A new photograph: "Готово" has no card to finish, and the view takes clicks again.
    d_->button6->setEnabled(false);
    view_->setMouseHandlerEnabled(true);
    UpdateActions();
    UpdateTitle();
}

// The files named when the program starts: opened as "Открыть" opens them.
void TMainForm::OpenCommandLine(const QStringList& arguments) {
    if (arguments.isEmpty()) return;
    if (firstShow_) {  // opened when the window is first shown
        pendingCommandLine_ = arguments;
        return;
    }
    // An unquoted path with blanks arrives in pieces: when the pieces joined
    // again name a file, that one file is meant. Otherwise they are several
    // files (a file manager's selection): the first opens and the others are
    // added to it as photographs, as a drop of several files does.
    const QString joined = arguments.join(QLatin1Char(' '));
    if (arguments.size() > 1 && !QFileInfo(joined).isFile()) {
        FilesDropped(arguments);
        return;
    }
    // The picture is then treated as one chosen with "Открыть": fitted, and the photograph kept.
    if (!OpenFileByPath(joined)) return;
    doc_.TakeCanvasAsPhoto();
    afterOpen();
}

// "Открыть" ("Файл", Ctrl+O, the tool bar).
void TMainForm::FileOpenClick() {
    if (!doc_.canvasEmpty() && !AskSaveChanges()) return;
    const QString path = askOpenName(QStringLiteral("Открыть"), filters::Open());
    if (path.isEmpty()) return;
    if (!OpenFileByPath(path)) return;
    doc_.TakeCanvasAsPhoto();
    afterOpen();
}

// An entry of the recent list ("Файл" and the start page).
void TMainForm::OpenRecentFile(int entry) {
    const auto& captions = recent_.captions();
    if (entry < 0 || entry >= static_cast<int>(captions.size())) return;
    const QString caption = QString::fromStdString(captions[static_cast<size_t>(entry)]);
    if (caption == QString::fromUtf8(kEmptyRecent)) return;
    if (doc_.canvasEmpty() || AskSaveChanges()) {
        recent_.mark(entry);
        RebuildRecentMenu();
        if (OpenFileByPath(caption)) {
            doc_.TakeCanvasAsPhoto();
            afterOpen();
            return;
        }
    }
    // Cancelled or not opened, the document stays as it was, and whatever the
    // window shows becomes the photograph, as «Вставить как новый» does.
    doc_.TakeCanvasAsPhoto();
    d_->button6->setEnabled(false);
}

bool TMainForm::AskSaveChanges() {
    const QString question = QString::fromStdString(file_.CloseQuestion(doc_));
    if (question.isEmpty()) return true;
    const QMessageBox::StandardButton answer =
        askQuestion(question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) return false;
    // A save that did not happen (cancelled or failed) keeps the work open.
    if (answer == QMessageBox::Yes) return SaveClick();
    return true;
}

bool TMainForm::writeDocument(const QString& path, int target, int jpegQuality, int gifBits, Bitmap32* flat,
                              bool copy) {
    SaveOptions options;
    options.jpegQuality = jpegQuality;
    options.gifBits = gifBits;
    // WebP at the best quality keeps every pixel.
    options.webpLossless = target == static_cast<int>(SaveTarget::Webp) && jpegQuality >= 100;
    // On failure the document stays marked as changed, so closing still asks.
    // The selection is cleared here; the composition is flattened, encoded and
    // written on the worker (a flattened composition made before is used as it is).
    doc_.SetSelection(nullptr);
    const bool losesLayers = SaveLosesLayers(doc_, static_cast<SaveTarget>(target));
    Bitmap32 written;
    const Bitmap32* ready = flat && !flat->empty() ? flat : nullptr;
    if (!runner_->FileJob(
            QStringLiteral("Сохранение «%1»…").arg(QFileInfo(path).fileName()),
            [&] {
                written =
                    WriteRenderedDocument(doc_, path.toStdString(), static_cast<SaveTarget>(target), options, ready);
            },
            true))
        return false;
    if (flat && !ready) *flat = std::move(written);
    // An export is a copy: the document's own file is still to be saved.
    if (copy) return true;
    if (losesLayers) {
        // The picture holds the layers only flattened: the work itself is not
        // saved, so its mark stays (closing still asks) and the recovery is kept.
        file_.WrittenFlat(path.toStdString());
    } else {
        file_.WrittenWhole();
        doc_.MarkSaved();  // only once the file is written
        ForgetRecovery();  // saved: the file is the work now
    }
    UpdateTitle();
    return true;
}

// "Сохранить" ("Файл", Ctrl+S, the tool bar).
bool TMainForm::SaveClick() {
    using Kind = DocumentFile::SaveStep::Kind;
    const DocumentFile::SaveStep step = file_.WhatSaveDoes(doc_);
    if (step.kind == Kind::Nothing) return false;
    if (step.kind == Kind::AskName) return SaveAsClick(step.entry);
    const SaveTarget target = step.target;
    const bool flatten = step.kind == Kind::AskFlattenLayers;
    if (flatten) {
        const QString question =
            QStringLiteral(
                "В документе есть слои, а файл «%1» может хранить только одно склеенное изображение.\n\n"
                "Сохраните проект, чтобы слои можно было изменить позже, или склейте слои и сохраните "
                "изображение.")
                .arg(QFileInfo(documentPath()).fileName());
        const int answer = askChoice(question, {QStringLiteral("Сохранить как проект..."),
                                                QStringLiteral("Склеить слои и сохранить"), QStringLiteral("Отмена")});
        if (answer == 0) return SaveAsClick(1);
        if (answer != 1) return false;
    }
    const int quality = 100;  // "Сохранить" writes JPEG at the best quality
    Bitmap32 written;
    const bool ok = writeDocument(documentPath(), static_cast<int>(target), quality, 24, &written);
    if (ok && flatten) {
        // What the window shows is what the file holds: the picture just written.
        CommitFlatten(doc_, std::move(written));
        file_.WrittenWhole();
        doc_.MarkSaved();
        ForgetRecovery();
        UpdateTitle();
    }
    view_->viewport()->update();
    return ok;
}

bool TMainForm::askSaveName(QString& name, int& entry) {
    // The dialog starts on the entry it had last ("Bitmaps" the first time)
    // unless the command chose one; the entry chosen is kept for the next time.
    entry = file_.EntryToOffer(entry);
    const bool chosen = saveNameProvider ? saveNameProvider(name, entry) : askSaveNameInDialog(name, entry);
    if (chosen) file_.EntryChosen(entry);
    return chosen;
}

bool TMainForm::askSaveNameInDialog(QString& name, int& entry) {
    const QStringList entries = filters::Save();
    QFileDialog dialog(this, QStringLiteral("Сохранить как..."));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(entries);
    dialog.selectNameFilter(entries[std::clamp(entry, 1, 7) - 1]);
    // The extension is appended afterwards; the overwrite question is asked for that name.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty()) {
        if (!dialogFolder().isEmpty()) dialog.setDirectory(dialogFolder());
    } else {
        dialog.setDirectory(QFileInfo(name).absolutePath());
        dialog.selectFile(QFileInfo(name).fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    name = dialog.selectedFiles().first();
    entry = static_cast<int>(entries.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

// "Сохранить как..." ("Файл").
bool TMainForm::SaveAsClick(int entry) { return saveAs(entry, false); }

// The five entries of "Экспорт изображения".
bool TMainForm::ExportClick(int entry) { return saveAs(entry, true); }

bool TMainForm::saveAs(int entry, bool copy) {
    if (doc_.canvasEmpty()) return false;  // nothing to save
    // The dialog offers the document's own name without its extension.
    QString name = QString::fromStdString(file_.ProposedName());
    QString path;
    for (;;) {
        if (!askSaveName(name, entry) || name.isEmpty()) return false;
        entry = std::clamp(entry, 1, 7);
        path = QString::fromStdString(SaveAsPath(name.toStdString(), entry));
        lastFolder_ = QFileInfo(path).absolutePath();
        if (!QFileInfo::exists(path)) break;
        const QString question =
            QStringLiteral("Файл «%1» уже существует. Заменить его?").arg(QDir::toNativeSeparators(path));
        if (askQuestion(question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) break;
        // "Нет": back to the dialog, to choose another name.
    }
    const SaveTarget target = SaveAsTarget(entry);
    bool written = false;
    if (target == SaveTarget::Jpeg || target == SaveTarget::Webp) {
        view_->viewport()->update();
        d_->compress->save = [&](int quality) {
            return written = writeDocument(path, static_cast<int>(target), quality, 24, nullptr, copy);
        };
        d_->compress->exec();
        d_->compress->save = nullptr;
    } else if (target == SaveTarget::Gif) {
        // The dialog offers as many colours as the picture has: counted on the
        // worker, and the composition made for it written as it is.
        doc_.SetSelection(nullptr);
        Bitmap32 flat;
        int colours = 0;
        runner_->Job(QStringLiteral("Подсчёт цветов…"), [&] {
            flat = doc_.Flatten();
            colours = CountColors(flat);
        });
        d_->gifType->setColourCount(colours);
        d_->gifType->save = [&](int bits) {
            return written = writeDocument(path, static_cast<int>(target), 100, bits, &flat, copy);
        };
        d_->gifType->exec();
        d_->gifType->save = nullptr;
    } else {
        written = writeDocument(path, static_cast<int>(target), 100, 24, nullptr, copy);
    }
    if (!written) return false;  // nothing reports success without writing
    if (copy) {
        statusBar()->showMessage(QStringLiteral("Копия записана: %1").arg(QDir::toNativeSeparators(path)), 10000);
        view_->viewport()->update();
        return true;
    }
    file_.SavedAs(path.toStdString());
    if (entry == 1 && recent_.IsNewRecentFile(path.toStdString())) {
        recent_.AddRecentFile(path.toStdString());
        RebuildRecentMenu();
    }
    setStatus(0, path);
    UpdateTitle();
    view_->viewport()->update();
    return true;
}

void TMainForm::NewCanvas(int width, int height, Color32 colour) {
    DocumentEdit edit(doc_, UndoKind::None);
    edit.Reset(Document::Zoom::To100);
    edit.SetCanvas(Bitmap32(width, height, colour));
    edit.Commit();
    ShowZoomText();
    d_->pnlImage->setVisible(!doc_.canvasEmpty());
}

// "Новый" (Ctrl+N): a new canvas.
void TMainForm::NewClick() {
    // Every "no" and "cancel" on the way leaves the document, its file and its mark as they were.
    if (!doc_.canvasEmpty() && !AskSaveChanges()) return;
    if (d_->templates->exec() != QDialog::Accepted) return;
    ForgetCard();
    file_.Cleared();
    NewCanvas(d_->templates->NewPageWidth(), d_->templates->NewPageHeight(), 0xFFFFFFFF);
    doc_.ForgetUndo();
    UpdateActions();
    FitClick();
    d_->panel1->setVisible(!doc_.canvasEmpty());
    setStatus(0, QStringLiteral("Новый проект"));
    setStatus(1, QStringLiteral("%1x%2").arg(doc_.canvas().width()).arg(doc_.canvas().height()));
    d_->start->hide();
    UpdateTitle();
}

// "Отменить" ("Правка", Ctrl+Z, the tool bar).
void TMainForm::UndoClick() {
    Undo(doc_);
    UpdateActions();
}

// "Повторить" ("Правка", Ctrl+Y, the tool bar).
void TMainForm::RedoClick() {
    Redo(doc_);
    UpdateActions();
}

// "Выход" ("Файл", F10, Ctrl+Q).
void TMainForm::ExitClick() {
    WriteRecentList();
    close();
}

void TMainForm::RebuildRecentMenu() {
    d_->recentMenu->clear();
    const auto& captions = recent_.captions();
    for (size_t i = 0; i < captions.size(); ++i) {
        // A '&' in a path is a letter of the name, not a shortcut's mark.
        QAction* a = d_->recentMenu->addAction(
            QString::fromStdString(captions[i]).replace(QLatin1Char('&'), QStringLiteral("&&")));
        a->setObjectName(QStringLiteral("recent%1").arg(i));
        a->setCheckable(true);
        a->setChecked(static_cast<int>(i) == recent_.marked());
        connect(a, &QAction::triggered, this,
                [this, i] { runner_->Execute([&] { OpenRecentFile(static_cast<int>(i)); }); });
    }
}

void TMainForm::ReadSettings() {
    const ViewSettings v = ParseViewSettings(ReadSettingsFile("View.atp"));
    backgroundColor_ = v.color;
    action(QStringLiteral("actChess"))->setChecked(v.chess);
    view_->setBackground(ViewBackground{v.chess, PlatformColorToColor32(v.color)});

    const std::string form = ReadSettingsFile("CForm.atp");
    formSettings_ = ParseFormSettings(Bytes(form.begin(), form.end()));
    if (formSettings_.valid) {
        if (formSettings_.state == 2) {
            setWindowState(Qt::WindowMaximized);
        } else if (formSettings_.state == 1) {
            setWindowState(Qt::WindowMinimized);
        } else if (formSettings_.width > 100 && formSettings_.height > 100) {
            // The window always lands on a screen with its title bar reachable, whatever the file says.
            std::vector<Rect> screens;
            for (QScreen* s : QApplication::screens()) {
                const QRect a = s->availableGeometry();
                screens.push_back({a.x(), a.y(), a.x() + a.width(), a.y() + a.height()});
            }
            const Rect r = PlaceWindow(formSettings_, screens);
            setGeometry(r.left, r.top, r.width(), r.height());
        }
        if (formSettings_.sideLeft()) {
            auto* row = static_cast<QBoxLayout*>(centralWidget()->layout());
            row->removeWidget(d_->sidePanel);
            row->insertWidget(0, d_->sidePanel);
        }
    }

    // The designed size may not fit a small screen, or a large display scale.
    if (QScreen* scr = screen(); scr && windowState() == Qt::WindowNoState) {
        const QRect avail = scr->availableGeometry();
        if (width() > avail.width() || height() > avail.height())
            resize(std::min(width(), avail.width()), std::min(height(), avail.height()));
    }

    recent_.loadFileText(ReadSettingsFile("Dirs.lst"));
    RebuildRecentMenu();
    const auto startLabels = recent_.startLabels();
    for (size_t i = 0; i < 4; ++i) showStartLabel(d_->labs[i], QString::fromStdString(startLabels[i]));
}

void TMainForm::WriteRecentList() {
    try {
        WriteSettingsFile("Dirs.lst", toBytes(recent_.fileText()));
    } catch (const Error&) {
        // Closing always completes; the list is simply not kept.
    }
}

void TMainForm::WriteSettings() {
    WriteRecentList();
    ViewSettings v;
    v.chess = action(QStringLiteral("actChess"))->isChecked();
    v.color = backgroundColor_;
    FormSettings f = formSettings_;
    f.state = isMaximized() ? 2 : (isMinimized() ? 1 : 0);
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    f.left = g.left();
    f.top = g.top();
    f.width = g.width();
    f.height = g.height();
    f.side = centralWidget()->layout()->indexOf(d_->sidePanel) == 0 ? 1 : 2;
    try {
        WriteSettingsFile("View.atp", toBytes(FormatViewSettings(v)));
        WriteSettingsFile("CForm.atp", FormatFormSettings(f));
    } catch (const Error&) {
    }
}

// Files dropped on the window: the first opened, the others added as photographs.
void TMainForm::FilesDropped(const QStringList& paths, QPointF at) {
    if (paths.isEmpty()) return;
    int first = 0;
    if (doc_.canvasEmpty()) {
        if (!AskSaveChanges()) return;
        if (!OpenFileByPath(paths[0])) return;
        doc_.TakeCanvasAsPhoto();
        afterOpen();
        first = 1;
    }
    // Let go over a collage's empty window, the first photograph goes into it; the rest fill the next ones.
    int window = first == 0 && at.x() >= 0 ? EmptyWindowAt(doc_, at.x(), at.y()) : -1;
    for (int i = first; i < paths.size(); ++i, window = -1)
        if (!AddPhotoFromPath(paths[i], window)) break;
}
