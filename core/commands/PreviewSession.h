#pragma once
// The one preview protocol of every tool dialog: an edit of the dialog's kind
// that can show again and again. Each preview is computed from the untouched
// target (for a layer also its placement) and shown on the document itself;
// Restore takes it back; Commit shows the final result and records one undo
// of the dialog's kind, the untouched picture taken over as the record. A
// session that ends without Commit leaves the target, the undo records and
// the changed-mark exactly as they were.
//
// A dialog whose result is a new layer (the caption editor) previews that
// layer itself: ShowLayer puts a new one in place of the one shown before,
// Restore takes it away, KeepLayer ends the session with the last one left in
// the stack (with a history, one step of its own).
#include <functional>
#include <optional>
#include <string>

#include "core/document/DocumentEdit.h"

namespace viramo {

class PreviewSession {
public:
    PreviewSession(Document& doc, UndoKind kind, std::string name = {});
    struct NewLayer {};
    PreviewSession(Document& doc, NewLayer, std::string name = {});
    PreviewSession(const PreviewSession&) = delete;
    PreviewSession& operator=(const PreviewSession&) = delete;

    // The untouched target and, for a layer, its placement.
    const Bitmap32& original() const;
    const FloatRect& originalPlacement() const { return placement_; }
    bool onLayer() const { return layer_ != nullptr; }
    const Layer* layer() const { return layer_; }

    // Shows a result: it replaces the target's picture (and a layer's placement when given).
    void Show(Bitmap32 picture, std::optional<FloatRect> placement = std::nullopt);
    // Back to the untouched target; a layer is reselected so its handles fit it.
    void Restore();
    // Shows the result and ends the session with one undo record of its kind.
    void Commit(Bitmap32 picture, std::optional<FloatRect> placement = std::nullopt);
    bool committed() const { return edit_.committed(); }

    // A new-layer session: takes away the layer shown before, if any, then
    // shows the one `add` puts into the stack (and returns).
    void ShowLayer(const std::function<const Layer&()>& add);
    // Ends a new-layer session with the layer shown last, if any, in the stack.
    void KeepLayer() { edit_.Commit(); }
    const Layer* shownLayer() const { return shownLayer_; }

private:
    void put(Bitmap32 picture, const std::optional<FloatRect>& placement);

    Document& doc_;
    DocumentEdit edit_;
    const Layer* layer_ = nullptr;
    FloatRect placement_;
    bool shown_ = false;
    const Layer* shownLayer_ = nullptr;  // a new-layer session's preview
};

}  // namespace viramo
