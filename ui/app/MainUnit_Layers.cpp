// TMainForm: layer commands and the "Параметры слоя" panel.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "core/codecs/Picture.h"
#include "core/composition/CardStep.h"
#include "core/document/Files.h"
#include "ui/app/MainForms.h"
#include "ui/app/MainUnit.h"
#include "ui/common/ErrorText.h"
#include "ui/common/OpenFilters.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;

// "Добавить фотографию" ("Изображение", the tool bar).
void TMainForm::AddPhotoClick() {
    // The tool button is there before any picture; a photograph needs a canvas to lie on.
    if (doc_.canvasEmpty()) return;
    const QString path = askOpenName(QStringLiteral("Добавить фотографию"), filters::AddPhoto());
    if (path.isEmpty()) return;
    AddPhotoFromPath(path);
}

// A click on a collage's empty window: its photograph is asked for and put into it.
void TMainForm::CardClicked(QPointF at) {
    const int window = EmptyWindowAt(doc_, at.x(), at.y());
    if (window < 0) return;
    const QString path = askOpenName(QStringLiteral("Добавить фотографию"), filters::AddPhoto());
    if (path.isEmpty()) return;
    AddPhotoFromPath(path, window);
}

// A photograph added as a layer: "Добавить фотографию" and dropped files.
// On a collage card with an empty window the photograph goes into the one
// given, else the next, fitted as the first photograph was.
bool TMainForm::AddPhotoFromPath(const QString& path, int window) {
    Bitmap32 picture;
    if (window < 0) window = NextEmptyWindow(doc_);
    PlacedPhoto placed;
    // A picture that cannot be read leaves the stack as it was.
    if (!runner_->FileJob(QStringLiteral("Открытие «%1»…").arg(QFileInfo(path).fileName()), [&] {
            picture = ReadPictureFile(path.toStdString());
            if (window >= 0) placed = PrepareFurtherPhoto(doc_, picture, window);
        }))
        return false;
    if (window >= 0) {
        try {
            CommitFurtherPhoto(doc_, std::move(placed));
        } catch (const std::exception& e) {
            runner_->ShowError(ErrorText(e));
        }
        return true;
    }
    const QPoint c = view_->visibleCentrePixel();
    doc_.AddPhotograph(std::move(picture), c.x(), c.y());
    return true;
}

// "Клонировать" ("Выделение", Ctrl+D, the layer pop-up).
void TMainForm::CloneClick() { doc_.CloneSelection(); }

// "Удалить" ("Выделение", Delete, the layer pop-up).
void TMainForm::DeleteClick() { doc_.DeleteSelection(); }

// "Поместить вперёд", "Поместить назад", "Вверх на один уровень", "Вниз на один уровень" (0..3).
void TMainForm::ReorderClick(int how) {
    switch (how) {
        case 0: doc_.BringToFront(); break;
        case 1: doc_.SendToBack(); break;
        case 2: doc_.MoveUp(); break;
        default: doc_.MoveDown(); break;
    }
}

// "Уровень прозрачности" of the panel "Параметры слоя".
void TMainForm::LayerOpacityChange(int value) {
    if (!updatingPanels_) doc_.SetLayerOpacity(value);
}

// "Интерполяция" of the panel "Параметры слоя".
void TMainForm::LayerInterpolateClick(bool on) { doc_.SetLayerInterpolation(on); }

// "Интерполяция слоёв" of the panel "Изображение".
void TMainForm::ImageInterpolateClick(bool on) {
    const Document::KeepMark keep(doc_);  // how the picture is shown is not a change of it
    doc_.SetAllInterpolation(on);
}
