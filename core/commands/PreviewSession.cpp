/*
 * Implements the preview session on top of one DocumentEdit. The constructor fixes the target for
 * the whole session: the selected bitmap layer, or else the canvas, plus the layer's placement at
 * that moment. Show and Commit both go through put, which first takes back the preview shown
 * before, so the edit only ever holds the untouched picture. original() reads that untouched
 * picture from the undo record after a commit, from the edit while a preview is up, and from the
 * live target otherwise.
 */
#include "core/commands/PreviewSession.h"

namespace viramo {

// The target is chosen once, here; selecting another layer later does not retarget the session.
// For the canvas, placement_ keeps its default value.
PreviewSession::PreviewSession(Document& doc, UndoKind kind, std::string name)
    : doc_(doc), edit_(doc, kind, std::move(name)) {
    layer_ = doc.bitmapSelected() ? doc.selection() : nullptr;
    if (layer_) placement_ = layer_->location;
}

PreviewSession::PreviewSession(Document& doc, NewLayer, std::string name)
    : doc_(doc), edit_(doc, UndoKind::Layers, std::move(name)) {}

const Bitmap32& PreviewSession::original() const {
    // Once committed the untouched picture is the undo record's, while a
    // preview is shown the one the edit keeps.
    if (edit_.committed() && edit_.kind() != UndoKind::Layers) return doc_.undo().undoImage;
    if (shown_)
        if (const Bitmap32* kept = edit_.Untouched(layer_)) return *kept;
    // Nothing has been shown yet, so the live layer bitmap or canvas is itself the untouched
    // picture.
    return layer_ ? layer_->bitmap : doc_.canvas();
}

void PreviewSession::put(Bitmap32 picture, const std::optional<FloatRect>& placement) {
    // The one shown before goes first, so the edit keeps only the untouched picture.
    edit_.TakeBack();
    if (layer_) {
        edit_.SetPixels(*layer_, std::move(picture));
        if (placement) edit_.SetPlacement(*layer_, *placement);
    } else {
        edit_.SetCanvas(std::move(picture));
    }
    shown_ = true;
}

void PreviewSession::Show(Bitmap32 picture, std::optional<FloatRect> placement) {
    put(std::move(picture), placement);
    edit_.Show();
}

void PreviewSession::Restore() {
    // Without a preview there is nothing to take back, so the edit is neither changed nor shown
    // again.
    if (!shown_) return;
    edit_.TakeBack();
    shown_ = false;
    shownLayer_ = nullptr;
    if (layer_) {
        edit_.Select(nullptr);
        edit_.Select(layer_);
    }
    edit_.Show();
}

void PreviewSession::Commit(Bitmap32 picture, std::optional<FloatRect> placement) {
    put(std::move(picture), placement);
    // The layer is reselected only when its placement changes, so that its handles match the new
    // box.
    if (layer_ && placement) {
        edit_.Select(nullptr);
        edit_.Select(layer_);
    }
    edit_.Commit();
}

void PreviewSession::ShowLayer(const std::function<const Layer&()>& add) {
    // This takes away the layer added by the previous call, so at most one preview layer stands in
    // the stack. shownLayer_ points into that stack until Restore clears it.
    edit_.TakeBack();
    shownLayer_ = &add();
    shown_ = true;
    edit_.Show();
}

}  // namespace viramo
