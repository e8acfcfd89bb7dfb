#pragma once
// The document: the canvas image, the layer stack above it, the selection with
// its rubber band, the modified mark, the undo history and the photograph the
// card step places. Index 0 of the stack is the bottom layer.
//
// Everything here reads the document. It changes only through a DocumentEdit
// (core/document/DocumentEdit.h), the one holder of mutable access to its
// pixels, layers and placements, or through the named operations below, each
// of which is one such edit: it records the undo step of its kind, and on
// commit marks the change and tells the listeners once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/document/DocumentListener.h"
#include "core/document/Layer.h"
#include "core/document/RubberBandResizing.h"
#include "core/document/UndoHistory.h"

namespace viramo {

class DocumentEdit;

// The picture and its bitmap layers as they stood, to be put back whole: what
// a collage template replaces and "Снять рамку" returns.
struct DocumentSnapshot {
    bool taken = false;
    Bitmap32 canvas;
    std::vector<Layer> layers;  // bitmap layers, bottom first
    int selected = -1;          // index into layers; -1 none
    int modifiedMark = 0;
};

// What the card step keeps from its first run until a new document: the
// document as it was before the first template (which "Снять рамку" puts back
// whole) and the layers the step made, so a later run knows which layers of
// the user's it would remove. The photograph the templates receive is
// sourcePhoto(), taken as the picture looked then.
struct CardSession {
    std::shared_ptr<DocumentSnapshot> before;  // shared, so the session's small fields change without a copy
    // The canvas of before is sourcePhoto() itself (nothing was drawn over
    // it), kept once instead of twice.
    bool canvasIsPhoto = false;
    const Layer* card = nullptr;
    const Layer* photo = nullptr;
    // The card's file, its windows' boxes in card pixels (a collage has
    // several) and the tint its photographs take (the card step's Mone).
    std::string cardPath;
    std::vector<FloatRect> windows;
    int tint = 0;
    // The card's suggested words laid on it by the step; the step's own as
    // long as its text is as drawn (an edited caption is a new layer).
    const Layer* caption = nullptr;
    bool active() const { return before && before->taken; }
};

// ModifiedMark values.
constexpr int kMarkUnchanged = 0;
constexpr int kMarkSaved = 100;
constexpr int kMarkChanged = 777;

class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Canvas image.
    const Bitmap32& canvas() const { return canvas_; }
    bool canvasEmpty() const { return canvas_.empty(); }
    std::uint64_t canvasVersion() const { return canvasVersion_; }

    // Layer stack; the rubber band, once made, is one of its entries.
    int layerCount() const { return static_cast<int>(layers_.size()); }
    const Layer& layer(int index) const { return *layers_[static_cast<size_t>(index)]; }
    int indexOf(const Layer* layer) const;  // -1 when not in the stack
    int bitmapLayerCount() const;

    const Layer* selection() const { return selection_; }
    const Layer* rubberBand() const { return rubberBand_; }
    bool bitmapSelected() const { return selection_ && selection_->isBitmap(); }
    // The target of pixel commands: the selected bitmap layer's bitmap, else the canvas.
    const Bitmap32& target() const { return bitmapSelected() ? selection_->bitmap : canvas_; }

    // The topmost visible layer taking mouse input whose placement holds the
    // canvas point (the rubber band excluded); null when none.
    const Layer* LayerAt(double x, double y) const;

    // Draws the document at scale 1 into a canvas-sized picture (no side effects).
    Bitmap32 Flatten() const;
    // The canvas, the bitmap layers, the selected one and the modified mark.
    DocumentSnapshot TakeSnapshot() const;

    // ---- Named operations: each is one edit of its own, or a part of the edit open on the document.

    // The only way the selection changes.
    void SetSelection(const Layer* layer);
    // Replaces the canvas image (a new document's picture keeps no layers: call ResetDocument first).
    void setCanvas(Bitmap32 picture);
    // Empties the document for a new picture: no selection, no layers, no
    // rubber band; its views go back to 100% unless the zoom is kept (a
    // flattened or pasted picture replaces the old one where it was shown).
    enum class Zoom { To100, Keep };
    void ResetDocument(Zoom zoom = Zoom::To100);
    // A 64 x 64 frame layer centred on canvas point (cx, cy), on top of the stack.
    const Layer& CreateFrameLayer(double cx, double cy, int tag);
    // Deletes the first frame layer from the bottom, if any, and clears the selection.
    void DropFrameLayer();
    // Adds a photograph as a selected bitmap layer centred on the canvas point
    // (cx, cy): taller than the canvas, it is shown at 0.9 of the canvas height.
    const Layer& AddPhotograph(Bitmap32 picture, int cx, int cy);
    // A copy of the selected bitmap layer moved 30 pixels right and down, selected.
    const Layer* CloneSelection();
    // Deletes the selected layer; with one undo step (the Part's table), the
    // undo records that name it are dropped or moved along.
    void DeleteSelection();
    // Puts a ready layer on top of the stack (project loading).
    const Layer& AdoptLayer(std::unique_ptr<Layer> layer);
    // Reorder commands; each new index is clamped to the stack.
    void BringToFront();
    void SendToBack();
    void MoveUp();
    void MoveDown();
    void SetLayerIndex(const Layer& layer, int index);

    // Moves or resizes a layer (and the rubber band framing it).
    void SetLayerLocation(const Layer& layer, const FloatRect& location);
    // One step of dragging the rubber band: applies the resizing rule, moves the selection.
    ResizeResult DragRubberBand(const FloatRect& proposed, DragState drag, ResizeContext context);

    // Layer settings of the side panel.
    void SetLayerOpacity(int alpha);
    void SetLayerInterpolation(bool linear);
    void SetAllInterpolation(bool linear);  // canvas and every bitmap layer
    void LayerRescaleClick();
    void LayerResetScaleClick();

    // A mouse press on the view at canvas point (x, y): a layer under the point
    // (unless the press is on the rubber band) becomes the selection; a press
    // beside every layer clears it; either way the first frame layer goes,
    // unless a frame layer is what is selected.
    void ClickAt(double x, double y, bool onRubberBand);

    // Flattens canvas and layers at scale 1 into CompositeImage; clears the selection.
    void RenderComposite();
    const Bitmap32& compositeImage() const { return composite_; }

    // Empties the document and puts back what the snapshot holds, the modified mark included.
    void RestoreSnapshot(DocumentSnapshot snapshot);

    // The changed-mark: unchanged (nothing opened, or a picture just opened),
    // saved, or changed since; the window's title and the questions on
    // closing follow it.
    int modifiedMark() const { return modifiedMark_; }
    bool changed() const { return modifiedMark_ == kMarkChanged; }
    void MarkChanged() { modifiedMark_ = kMarkChanged; }
    void MarkSaved() { modifiedMark_ = kMarkSaved; }
    void MarkUnchanged() { modifiedMark_ = kMarkUnchanged; }

    // Keeps the changed-mark across a change of how the picture is shown (a
    // zoom, a layer shown opaque for a while, a preview taken back), which is
    // no change of the picture. Release() lets the change count after all.
    class KeepMark {
    public:
        explicit KeepMark(Document& doc) : doc_(doc), mark_(doc.modifiedMark_) {}
        ~KeepMark() {
            if (kept_) doc_.modifiedMark_ = mark_;
        }
        KeepMark(const KeepMark&) = delete;
        KeepMark& operator=(const KeepMark&) = delete;
        void Release() { kept_ = false; }

    private:
        Document& doc_;
        int mark_;
        bool kept_ = true;
    };

    // How dark the area outside the rubber band is drawn (255: not at all).
    int areaShade() const { return areaShade_; }
    void SetAreaShade(int shade) { areaShade_ = shade; }

    // The undo history: the records of "Отменить" and "Повторить".
    const UndoHistory& history() const { return history_; }
    // The newest records as the one-step fields read them.
    UndoView undo() const { return history_.view(); }
    // How many steps "Отменить" can go back: 1 is one undo and one redo record
    // as the Part's table keeps them; more keeps a history of that many steps.
    void SetUndoSteps(int steps);
    // Neither "Отменить" nor "Повторить" has anything left to do (a picture just opened or made new).
    void ForgetUndo();

    // The photograph a template places behind its card: the picture as the user saw it before the card step.
    const Bitmap32& sourcePhoto() const { return sourcePhoto_; }
    void SetSourcePhoto(Bitmap32 photo) { sourcePhoto_ = std::move(photo); }
    // Takes the canvas as the photograph templates place (a picture just opened, pasted or recovered).
    void TakeCanvasAsPhoto() { sourcePhoto_ = canvas_; }

    // The card step's session, from its first template until a new document.
    const CardSession& cardSession() const { return cardSession_; }

    // The edit open on the document, if any; named operations join it.
    bool editing() const { return openEdit_ != nullptr; }

    void addListener(DocumentListener* l);
    void removeListener(DocumentListener* l);

private:
    friend class DocumentEdit;
    friend class EditJournal;
    friend bool Undo(Document& doc);
    friend bool Redo(Document& doc);
    friend void RecordUndo(Document& doc, UndoKind kind);
    friend void RecordCropOffset(Document& doc, int x, int y);

    Layer& insertLayer(std::unique_ptr<Layer> layer, int index);
    std::unique_ptr<Layer> takeLayer(int index);
    Layer& mutableLayer(const Layer& layer) { return const_cast<Layer&>(layer); }
    void notify(unsigned changes);

    int modifiedMark_ = kMarkUnchanged;
    int areaShade_ = 255;
    UndoHistory history_;
    Bitmap32 sourcePhoto_;
    Bitmap32 canvas_;
    std::uint64_t canvasVersion_;
    std::vector<std::unique_ptr<Layer>> layers_;
    Layer* selection_ = nullptr;
    Layer* rubberBand_ = nullptr;
    Bitmap32 composite_;
    CardSession cardSession_;
    DocumentEdit* openEdit_ = nullptr;
    std::vector<DocumentListener*> listeners_;
};

}  // namespace viramo
