#pragma once
// The one preview protocol of every tool dialog. The session keeps the
// untouched target (for a layer also its placement); each
// preview is computed from it and shown on the document itself; Restore puts
// it back; Commit puts it back, records one undo of the dialog's kind and
// shows the final result. A session that ends without Commit leaves the
// target, the undo record and the modified mark exactly as they were.
#include <optional>

#include "core/document/Document.h"

namespace viramo {

class PreviewSession {
public:
    PreviewSession(Document& doc, UndoKind kind);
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
};

}  // namespace viramo
