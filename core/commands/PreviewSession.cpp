#include "core/commands/PreviewSession.h"

#include "core/document/Undo.h"

namespace viramo {

PreviewSession::PreviewSession(Document& doc, UndoKind kind) : doc_(doc), kind_(kind), mark_(doc) {
    layer_ = doc.bitmapSelected() ? doc.selection() : nullptr;
    if (layer_) placement_ = layer_->location;
    backup_ = doc.target();
}

PreviewSession::PreviewSession(Document& doc, NewLayer)
    : doc_(doc), kind_(UndoKind::None), mark_(doc), newLayer_(true) {
    mark_.Release();
}

PreviewSession::~PreviewSession() {
    if (!committed_) {
        Restore();
    }
}

void PreviewSession::put(Bitmap32 picture, const std::optional<FloatRect>& placement) {
    if (layer_) {
        layer_->bitmap = std::move(picture);
        doc_.layerPixelsChanged(*layer_);
        if (placement) doc_.SetLayerLocation(*layer_, *placement);
        doc_.notify(kLayersChanged);
    } else {
        const bool resized = picture.width() != doc_.canvas().width() || picture.height() != doc_.canvas().height();
        doc_.canvas() = std::move(picture);
        doc_.canvasPixelsChanged();
        doc_.notify(kCanvasChanged | (resized ? kLayersChanged : 0u));
    }
}

void PreviewSession::Show(Bitmap32 picture, std::optional<FloatRect> placement) {
    shown_ = true;
    put(std::move(picture), placement);
}

void PreviewSession::Restore() {
    if (!shown_) return;
    shown_ = false;
    if (newLayer_) {
        const int index = doc_.indexOf(shownLayer_);
        shownLayer_ = nullptr;
        if (index < 0) return;
        doc_.SetSelection(&doc_.layer(index));
        doc_.DeleteSelection();
        return;
    }
    put(backup_, placement_);
    if (layer_) {
        doc_.SetSelection(nullptr);
        doc_.SetSelection(layer_);
    }
}

void PreviewSession::Commit(Bitmap32 picture, std::optional<FloatRect> placement) {
    // With a preview on screen the original is only in the backup, which the
    // session drops anyway: it becomes the undo record as it is, instead of
    // being copied back into the target and copied again into the record.
    const bool backupIsTheRecord =
        shown_ && (kind_ == UndoKind::Effect || (kind_ == UndoKind::Geom && layer_));
    if (backupIsTheRecord) {
        RecordUndoOf(doc_, kind_, layer_, std::move(backup_), placement_);
        backup_ = Bitmap32();
        // As if the original had been put back: a layer without a new placement keeps its own.
        if (layer_ && !placement) placement = placement_;
    } else {
        Restore();
        RecordUndo(doc_, kind_);
    }
    shown_ = true;
    put(std::move(picture), placement);
    if (layer_ && placement) {
        doc_.SetSelection(nullptr);
        doc_.SetSelection(layer_);
    }
    committed_ = true;
    mark_.Release();
}

void PreviewSession::ShowLayer(const std::function<Layer&()>& add) {
    Restore();
    shownLayer_ = &add();
    shown_ = true;
}

}  // namespace viramo
