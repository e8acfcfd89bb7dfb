#pragma once
// DocumentEdit: the one way the document changes. An edit gives the only
// mutable access to the canvas, the layers, their pictures and placements;
// each change goes through it and is noted in its journal. Commit records the
// undo of the edit's kind (the untouched pictures taken over, not copied),
// marks the document changed and tells the listeners once. An edit dropped
// without Commit puts back everything it changed, the changed-mark included.
//
// An edit opened while another is open on the same document joins it: its
// changes are the outer edit's, whose kind decides what is recorded; dropped,
// it takes back only its own part.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/document/Document.h"
#include "core/document/EditJournal.h"

namespace viramo {

class DocumentEdit {
public:
    // kind: what "Отменить" will restore (None records nothing; Layers is a
    // record only when the history keeps more than one step); name: what the
    // menu says it undoes.
    DocumentEdit(Document& doc, UndoKind kind, std::string name = {});
    ~DocumentEdit();
    DocumentEdit(const DocumentEdit&) = delete;
    DocumentEdit& operator=(const DocumentEdit&) = delete;

    const Document& document() const { return doc_; }
    UndoKind kind() const { return kind_; }

    // ---- Pictures. The in-place accessors keep a copy of the untouched
    // pixels the first time; the replacing ones keep the replaced picture.
    Bitmap32& canvas();
    Bitmap32& pixels(const Layer& layer);
    // The selected bitmap layer's bitmap, else the canvas.
    Bitmap32& target();
    void SetCanvas(Bitmap32 picture);
    void SetPixels(const Layer& layer, Bitmap32 picture);
    void SetTarget(Bitmap32 picture);
    void SetSourcePhoto(Bitmap32 photo);
    // The canvas's drawing attributes (master alpha, draw mode, filter, outer colour), its pixels untouched.
    void SetCanvasSettings(const LayerSettings& settings);

    // ---- Layers.
    void SetPlacement(const Layer& layer, const FloatRect& location);
    void SetSettings(const Layer& layer, const LayerSettings& settings);
    // Puts a layer into the stack at index (clamped); returns it.
    const Layer& Insert(std::unique_ptr<Layer> layer, int index);
    const Layer& Append(std::unique_ptr<Layer> layer);
    // Takes a layer out of the stack (a selected one is unselected first).
    void Remove(const Layer& layer);
    // Moves a layer to index (clamped to the stack).
    void Move(const Layer& layer, int index);
    // Removes every layer, the rubber band too; with To100 the views go back to 100%.
    void Reset(Document::Zoom zoom);

    // ---- Selection: the layer framed by the rubber band (made at the first selection).
    void Select(const Layer* layer);

    // ---- The card step's session.
    void SetCardSession(CardSession session);

    // The record of a "crop" edit: the point that became the picture's top left.
    void SetCropOffset(int x, int y);
    // The changed-mark stays as it was on commit (a change of how the picture is shown).
    void KeepMark() { keepMark_ = true; }
    // The changed-mark on commit is this one (a document put back as it was).
    void LeaveMark(int mark) { leaveMark_ = mark; }
    // With one undo step a deleted layer drops or moves the records that name it.
    void LayerDeleted(int index);

    // The record names this layer (null: the canvas) with this picture
    // instead of the target's untouched one (a layer the edit made, kept as
    // it came).
    void RecordAs(const Layer* layer, Bitmap32 picture);

    // Tells the listeners what changed so far without ending the edit (a
    // preview on screen).
    void Show();
    // Changes made outside the edit's own calls that commit should tell (DocumentChange bits).
    void Notify(unsigned changes) { changes_ |= changes; }
    // Records the undo, marks the change and tells the listeners once. A
    // joined edit leaves all of that to the edit it joined.
    void Commit();
    bool committed() const { return committed_; }
    // Takes back everything changed so far and leaves the edit open (a
    // preview taken back, for another to be shown).
    void TakeBack();
    // Whether this edit has changed anything yet.
    bool changedAnything() const;
    // The picture of the canvas (null) or a layer as it was before this edit
    // changed it, moved out rather than copied: right before Commit only, as
    // the edit can no longer be taken back.
    Bitmap32 TakeUntouched(const Layer* layer);
    // The layers this edit took out of the stack from the top down (Reset),
    // moved out bottom first: right before Commit only, like TakeUntouched.
    std::vector<std::unique_ptr<Layer>> TakeRemovedLayers();
    // The same left in place: null when this edit has not replaced it.
    const Bitmap32* Untouched(const Layer* layer) const { return journal_.untouched(layer, start_); }

private:
    Layer& own(const Layer& layer);  // the document's layer, checked to be in the stack
    void bumpInPlace();
    void recordUndo();

    Document& doc_;
    DocumentEdit* outer_ = nullptr;
    std::unique_ptr<EditJournal> ownJournal_;  // an outermost edit's; joined ones write into it
    EditJournal& journal_;
    std::size_t start_ = 0;  // where this edit's part of the journal begins
    UndoKind kind_;
    std::string name_;
    unsigned changes_ = 0;
    int markBefore_;
    bool keepMark_ = false;
    int leaveMark_ = -1;
    bool committed_ = false;
    // What the kind records, noted when the edit opens.
    const Layer* recordedLayer_ = nullptr;  // the target (null: the canvas)
    int recordedIndex_ = kCanvasLayerIndex;
    FloatRect recordedPlacement_;
    bool records_ = false;
    bool recordGiven_ = false;
    Bitmap32 recordPicture_;
    bool replaced_ = false;  // the document was emptied for a new one
    bool canvasInPlace_ = false;
    std::vector<const Layer*> inPlace_;
    bool cropOffset_ = false;
    int cropX_ = 0, cropY_ = 0;
    std::vector<int> deleted_;
};

}  // namespace viramo
