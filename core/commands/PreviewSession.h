#pragma once
// The one preview protocol of every tool dialog. The session keeps the
// untouched target (for a layer also its placement); each
// preview is computed from it and shown on the document itself; Restore puts
// it back; Commit puts it back, records one undo of the dialog's kind and
// shows the final result. A session that ends without Commit leaves the
// target, the undo record and the modified mark exactly as they were.
//
// A dialog whose result is a new layer (the caption editor) previews that
// layer itself: ShowLayer puts a new one in place of the one shown before,
// Restore deletes it as the user's layer deletion does, KeepLayer ends the
// session with the last one left in the stack. Such a session takes no undo
// record, and the modified mark follows the layer coming and going as it does
// for any layer added or deleted.
#include <functional>
#include <optional>

#include "core/document/Document.h"

namespace viramo {

class PreviewSession {
public:
    PreviewSession(Document& doc, UndoKind kind);
    struct NewLayer {};
    PreviewSession(Document& doc, NewLayer);
    ~PreviewSession();
    PreviewSession(const PreviewSession&) = delete;
    PreviewSession& operator=(const PreviewSession&) = delete;

    // The untouched target and, for a layer, its placement.
    const Bitmap32& original() const { return backup_; }
    const FloatRect& originalPlacement() const { return placement_; }
    bool onLayer() const { return layer_ != nullptr; }
    Layer* layer() const { return layer_; }

    // Shows a result: it replaces the target's picture (and a layer's placement when given).
    void Show(Bitmap32 picture, std::optional<FloatRect> placement = std::nullopt);
    // Back to the untouched target; a layer is reselected so its handles fit it.
    void Restore();
    // The untouched target back, one undo record of the session's kind, then the result.
    void Commit(Bitmap32 picture, std::optional<FloatRect> placement = std::nullopt);
    bool committed() const { return committed_; }

    // A new-layer session: deletes the layer shown before, if any, then shows
    // the one `add` puts into the stack (and returns).
    void ShowLayer(const std::function<Layer&()>& add);
    // Ends a new-layer session with the layer shown last, if any, in the stack.
    void KeepLayer() { committed_ = true; }
    const Layer* shownLayer() const { return shownLayer_; }

private:
    void put(Bitmap32 picture, const std::optional<FloatRect>& placement);

    Document& doc_;
    UndoKind kind_;
    Layer* layer_ = nullptr;
    Bitmap32 backup_;  // the untouched target, while the session lasts
    FloatRect placement_;
    Document::KeepMark mark_;  // released on Commit
    bool shown_ = false;
    bool committed_ = false;
    bool newLayer_ = false;
    const Layer* shownLayer_ = nullptr;  // a new-layer session's preview
};

}  // namespace viramo
