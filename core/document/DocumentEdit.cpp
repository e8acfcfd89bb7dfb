/*
 * Implements the edit that every document change passes through: each mutator calls an EditJournal
 * swap that applies the change and keeps its opposite, then ORs a DocumentChange bit into
 * changes_. The constructor makes the edit doc.openEdit_. When another edit is already open, this
 * edit shares that edit's journal and starts at its current size, so it owns only the entries
 * after start_. Commit folds a joined edit's state into its outer edit; for the outermost edit it
 * records the undo step, sets the changed-mark and notifies listeners once. An uncommitted edit's
 * destructor rolls back its own journal slice instead, and since openEdit_ goes back to outer_,
 * joined edits must end before the edit they joined.
 */
#include "core/document/DocumentEdit.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/gfx/PixelMemory.h"

namespace viramo {

// The initializers rely on declaration order: outer_ is read before ownJournal_ is made, and
// journal_ binds to the outer edit's journal or to the one just made, so start_ is the journal
// size when this edit opens.
DocumentEdit::DocumentEdit(Document& doc, UndoKind kind, std::string name)
    : doc_(doc),
      outer_(doc.openEdit_),
      ownJournal_(outer_ ? nullptr : std::make_unique<EditJournal>()),
      journal_(outer_ ? outer_->journal_ : *ownJournal_),
      start_(journal_.size()),
      kind_(kind),
      name_(std::move(name)),
      markBefore_(doc.modifiedMark_) {
    doc.openEdit_ = this;
    if (outer_) return;  // the outer edit records
    // The kind picks what Commit will record: Effect keeps the selected bitmap layer or, with none
    // selected, the canvas; Size, Holst and Crop record with recordedLayer_ left null, that is the
    // canvas; None never records.
    switch (kind_) {
        case UndoKind::Effect:
            recordedLayer_ = doc.bitmapSelected() ? doc.selection_ : nullptr;
            records_ = true;
            break;
        case UndoKind::Size:
        case UndoKind::Holst:
        case UndoKind::Crop: records_ = true; break;
        case UndoKind::Geom:
            // Without a bitmap layer selected a "geom" record has nothing to keep.
            if (doc.bitmapSelected()) {
                recordedLayer_ = doc.selection_;
                recordedPlacement_ = doc.selection_->location;
                records_ = true;
            }
            break;
        // A Layers step keeps the whole journal, so it is recorded only when the history holds
        // more than one step.
        case UndoKind::Layers: records_ = !doc.history_.oneStep(); break;
        case UndoKind::None: break;
    }
    // The index is taken now, before the edit can move or remove the layer; kCanvasLayerIndex
    // stands for the canvas.
    recordedIndex_ = recordedLayer_ ? doc.indexOf(recordedLayer_) : kCanvasLayerIndex;
}

// An uncommitted edit undoes its own journal slice, newest entry first, down to start_; with no
// redo journal given, the reversing entries are dropped.
DocumentEdit::~DocumentEdit() {
    if (!committed_) {
        // The rolled-back bits are joined with changes_, which also holds bits from Notify,
        // in-place access and earlier TakeBack calls, so listeners hear of everything shown and
        // now undone.
        const unsigned changed = journal_.rollBack(doc_, start_, nullptr) | changes_;
        doc_.openEdit_ = outer_;
        // A joined edit hands its bits to the outer edit, which notifies when it ends; only the
        // outermost edit puts the changed-mark back and notifies.
        if (outer_) {
            outer_->changes_ |= changed;
        } else {
            doc_.modifiedMark_ = markBefore_;
            if (changed) doc_.notify(changed);
        }
        return;
    }
}

// Maps the caller's const Layer to the document's mutable one by pointer identity through indexOf;
// a layer not in the stack throws logic_error before any journal entry is made.
Layer& DocumentEdit::own(const Layer& layer) {
    const int at = doc_.indexOf(&layer);
    if (at < 0) throw std::logic_error("a layer that is not in the document was to be changed");
    return *doc_.layers_[static_cast<size_t>(at)];
}

// Entries of an outer edit before start_ do not count, so a joined edit answers only for its own
// part.
bool DocumentEdit::changedAnything() const { return changes_ != 0 || journal_.size() > start_; }

// ---- Pictures

Bitmap32& DocumentEdit::canvas() {
    // The first in-place access in this edit swaps in a copy, so the journal keeps the original
    // canvas object; later calls find it through untouched and hand out the same live canvas.
    // Example: three canvas() calls make one CanvasEntry and one copy.
    if (!journal_.untouched(nullptr, start_)) {
        Bitmap32 copy = doc_.canvas_;
        journal_.swapCanvas(doc_, copy);
    }
    // In-place writes after this call leave no journal trace, so the flag makes bumpInPlace stamp
    // a new canvas version at Show or Commit.
    canvasInPlace_ = true;
    changes_ |= kCanvasChanged;
    return doc_.canvas_;
}

Bitmap32& DocumentEdit::pixels(const Layer& layer) {
    Layer& l = own(layer);
    if (!journal_.untouched(&l, start_)) {
        Bitmap32 copy = l.bitmap;
        journal_.swapPixels(doc_, l, copy);
    }
    // Each layer is listed once, so bumpInPlace gives it a single new pixel version.
    if (std::find(inPlace_.begin(), inPlace_.end(), &l) == inPlace_.end()) inPlace_.push_back(&l);
    changes_ |= kLayersChanged;
    return l.bitmap;
}

Bitmap32& DocumentEdit::target() { return doc_.bitmapSelected() ? pixels(*doc_.selection_) : canvas(); }

// The picture is swapped into the document and the journal keeps the replaced canvas, so nothing
// is copied.
void DocumentEdit::SetCanvas(Bitmap32 picture) {
    journal_.swapCanvas(doc_, picture);
    changes_ |= kCanvasChanged;
}

void DocumentEdit::SetPixels(const Layer& layer, Bitmap32 picture) {
    journal_.swapPixels(doc_, own(layer), picture);
    changes_ |= kLayersChanged;
}

void DocumentEdit::SetTarget(Bitmap32 picture) {
    if (doc_.bitmapSelected()) SetPixels(*doc_.selection_, std::move(picture));
    else SetCanvas(std::move(picture));
}

// No change bit is set here and the entry reports none either, so listeners hear of the source
// photo only along with other changes.
void DocumentEdit::SetSourcePhoto(Bitmap32 photo) { journal_.swapSourcePhoto(doc_, photo); }

// Only the four bitmap attributes reach the canvas; swapAttributesOf passes scaled, cropped,
// visible and mouseInput through untouched.
void DocumentEdit::SetCanvasSettings(const LayerSettings& settings) {
    LayerSettings s = settings;
    journal_.swapCanvasSettings(doc_, s);
    changes_ |= kCanvasChanged;
}

// ---- Layers

void DocumentEdit::SetPlacement(const Layer& layer, const FloatRect& location) {
    Layer& l = own(layer);
    FloatRect r = location;
    journal_.swapPlacement(doc_, l, r);
    // The band frames the selection wherever it goes.
    if (&l == doc_.selection_ && doc_.rubberBand_) {
        // A separate copy is needed because swapPlacement leaves the old location in its argument;
        // both entries are taken back together on rollback.
        FloatRect band = location;
        journal_.swapPlacement(doc_, *doc_.rubberBand_, band);
    }
    changes_ |= kLayersChanged;
}

void DocumentEdit::SetSettings(const Layer& layer, const LayerSettings& settings) {
    LayerSettings s = settings;
    journal_.swapSettings(doc_, own(layer), s);
    changes_ |= kLayersChanged;
}

// The fresh pixel version is stamped before insertion. The index is clamped to 0..layerCount, so
// on a 3-layer stack -5 inserts at the bottom and 99 appends at 3.
const Layer& DocumentEdit::Insert(std::unique_ptr<Layer> layer, int index) {
    layer->pixelVersion = NextPixelVersion();
    Layer& in = journal_.insert(doc_, std::move(layer), std::clamp(index, 0, doc_.layerCount()));
    changes_ |= kLayersChanged;
    return in;
}

const Layer& DocumentEdit::Append(std::unique_ptr<Layer> layer) { return Insert(std::move(layer), doc_.layerCount()); }

void DocumentEdit::Remove(const Layer& layer) {
    Layer& l = own(layer);
    // Unselecting is journaled before the removal, so a rollback puts the layer back first and the
    // selection entry then finds it in the stack again.
    if (doc_.selection_ == &l) Select(nullptr);
    journal_.remove(doc_, l);
    changes_ |= kLayersChanged;
}

void DocumentEdit::Move(const Layer& layer, int index) {
    Layer& l = own(layer);
    // The clamp stops at layerCount-1 because the layer is already in the stack: on 4 layers,
    // index 10 moves it to the top at 3.
    journal_.move(doc_, l, std::clamp(index, 0, doc_.layerCount() - 1));
    changes_ |= kLayersChanged;
}

void DocumentEdit::Reset(Document::Zoom zoom) {
    // Deselecting first hides the band through the journal; the band itself is then removed with
    // the other layers.
    Select(nullptr);
    // From the top down, so each keeps the index it is put back at.
    while (doc_.layerCount() > 0) journal_.remove(doc_, *doc_.layers_.back());
    // Swapping in null for both selection and band leaves no document pointer to the removed
    // layers, which their RemoveEntry records now own.
    Layer* none = nullptr;
    Layer* noBand = nullptr;
    journal_.swapSelection(doc_, none, noBand);
    // kDocumentReset is set only with To100; replaced_ makes Commit clear the earlier undo steps
    // when the history keeps more than one.
    changes_ |= kLayersChanged | kSelectionChanged | (zoom == Document::Zoom::To100 ? kDocumentReset : 0u);
    replaced_ = true;
}

// Hides the current band so it neither draws nor takes mouse input. For a layer, it then moves the
// band to the top or creates one there, fits it to the layer's location and shows it. Every step
// is journaled, so a rollback restores the previous selection and band. Selecting null only hides
// the band, which stays rubberBand_.
void DocumentEdit::Select(const Layer* layer) {
    Layer* l = layer ? &own(*layer) : nullptr;
    // Reselecting the current layer, or null when nothing is selected, records nothing.
    if (l == doc_.selection_) return;
    Layer* band = doc_.rubberBand_;
    if (band) {
        LayerSettings hidden = SettingsOf(*band);
        hidden.visible = false;
        hidden.mouseInput = false;
        SetSettings(*band, hidden);
    }
    if (l) {
        if (band) {
            // The band goes to the top of the stack, above every layer, including any added since
            // it was made.
            journal_.move(doc_, *band, doc_.layerCount() - 1);
        } else {
            auto made = std::make_unique<Layer>();
            made->kind = LayerKind::RubberBand;
            band = &journal_.insert(doc_, std::move(made), doc_.layerCount());
        }
        FloatRect at = l->location;
        journal_.swapPlacement(doc_, *band, at);
        LayerSettings shown = SettingsOf(*band);
        shown.visible = true;
        shown.mouseInput = true;
        LayerSettings s = shown;
        journal_.swapSettings(doc_, *band, s);
    }
    Layer* sel = l;
    journal_.swapSelection(doc_, sel, band);
    changes_ |= kSelectionChanged | kLayersChanged;
}

void DocumentEdit::SetCardSession(CardSession session) { journal_.swapCardSession(doc_, session); }

void DocumentEdit::SetCropOffset(int x, int y) {
    // The crop offset and the record's target belong to the outermost edit, which writes the undo
    // step, so a joined edit forwards them.
    if (outer_) return outer_->SetCropOffset(x, y);
    cropOffset_ = true;
    cropX_ = x;
    cropY_ = y;
}

// The indexes reach the history at Commit, and only when it keeps one step; a joined edit appends
// its list to its outer edit's.
void DocumentEdit::LayerDeleted(int index) { deleted_.push_back(index); }

void DocumentEdit::RecordAs(const Layer* layer, Bitmap32 picture) {
    if (outer_) return outer_->RecordAs(layer, std::move(picture));
    recordedLayer_ = layer;
    recordedIndex_ = layer ? doc_.indexOf(layer) : kCanvasLayerIndex;
    if (layer) recordedPlacement_ = layer->location;
    recordPicture_ = std::move(picture);
    recordGiven_ = true;
    // A given record makes the edit record even for a Geom edit opened without a selected bitmap
    // layer; None still records nothing, and Layers keeps its journal-based record.
    records_ = kind_ != UndoKind::None && kind_ != UndoKind::Layers;
}

// ---- Ending

void DocumentEdit::bumpInPlace() {
    // In-place writes bypass the journal's version stamps, so the canvas and each touched layer
    // still in the stack get a new pixel version here.
    if (canvasInPlace_) doc_.canvasVersion_ = NextPixelVersion();
    for (const Layer* l : inPlace_)
        if (doc_.indexOf(l) >= 0) const_cast<Layer*>(l)->pixelVersion = NextPixelVersion();
}

// Rolls back this edit's slice but leaves it open. The rolled-back bits stay in changes_ for the
// next Show or Commit. The in-place lists are cleared because those pixels were swapped back.
void DocumentEdit::TakeBack() {
    changes_ |= journal_.rollBack(doc_, start_, nullptr);
    canvasInPlace_ = false;
    inPlace_.clear();
}

std::vector<std::unique_ptr<Layer>> DocumentEdit::TakeRemovedLayers() {
    // takeRemoved yields layers in journal order, which Reset fills from the top down, so
    // reversing gives bottom first; the emptied entries can no longer put them back.
    std::vector<std::unique_ptr<Layer>> out = journal_.takeRemoved(start_);
    std::reverse(out.begin(), out.end());
    return out;
}

void DocumentEdit::Show() {
    bumpInPlace();
    // A joined edit only bumps versions; notifying is left to the outermost edit.
    if (changes_ && !outer_) doc_.notify(changes_);
}

Bitmap32 DocumentEdit::TakeUntouched(const Layer* layer) {
    // The kept picture is moved out, so the journal entry it came from no longer holds it.
    if (Bitmap32* kept = journal_.untouched(layer, start_)) return std::move(*kept);
    // Nothing of it changed: the record keeps it as it is.
    if (!layer) return doc_.canvas_;
    // A layer no longer in the stack yields an empty bitmap.
    return doc_.indexOf(layer) >= 0 ? layer->bitmap : Bitmap32();
}

// A Layers step takes over the whole journal, so its undo replays the entries. Every other kind
// keeps one picture, and Effect or targeted Geom also keep the layer index, with Geom adding the
// placement.
void DocumentEdit::recordUndo() {
    UndoHistory& h = doc_.history_;
    if (kind_ == UndoKind::Layers) {
        UndoStep& r = h.record();
        r.kind = UndoKind::Layers;
        r.name = name_;
        r.journal = std::move(ownJournal_);
        return;
    }
    // Everything that can fail comes before the record is touched.
    Bitmap32 picture = recordGiven_ ? std::move(recordPicture_) : TakeUntouched(recordedLayer_);
    UndoStep& r = h.record();
    r.kind = kind_;
    r.name = name_;
    r.image = std::move(picture);
    if (kind_ == UndoKind::Effect || (kind_ == UndoKind::Geom && recordedLayer_)) r.layerIndex = recordedIndex_;
    if (kind_ == UndoKind::Geom) r.placement = recordedPlacement_;
}

void DocumentEdit::Commit() {
    // Calls after the first do nothing.
    if (committed_) return;
    bumpInPlace();
    committed_ = true;
    doc_.openEdit_ = outer_;
    // A joined edit hands its bits, deleted indexes and mark requests to the outer edit, whose
    // Commit does the recording and notifying.
    if (outer_) {
        outer_->changes_ |= changes_;
        outer_->deleted_.insert(outer_->deleted_.end(), deleted_.begin(), deleted_.end());
        if (replaced_) outer_->replaced_ = true;
        if (keepMark_) outer_->keepMark_ = true;
        // A LeaveMark made in the joined edit overrides one made in the outer edit.
        if (leaveMark_ >= 0) outer_->leaveMark_ = leaveMark_;
        return;
    }
    UndoHistory& h = doc_.history_;
    unsigned changes = changes_;
    // With one step there is no history to clear on replace; instead each deleted index is passed
    // on so records naming it can be dropped or moved.
    if (h.oneStep()) {
        for (int index : deleted_) h.layerDeleted(index);
        if (!deleted_.empty()) changes |= kUndoChanged;
    } else if (replaced_) {
        // A new picture in the window: the steps before it no longer apply.
        h.clear();
        changes |= kUndoChanged;
    }
    // A Layers edit that changed nothing adds no step.
    const bool recording = records_ && (kind_ != UndoKind::Layers || changedAnything());
    if (recording) {
        try {
            recordUndo();
        } catch (...) {
            // On failure the edit is reopened, so it is again the open edit and its destructor
            // rolls the changes back.
            committed_ = false;
            doc_.openEdit_ = this;
            throw;
        }
        if (cropOffset_) {
            // undoTop() is the step that recordUndo just created.
            UndoStep& r = *h.undoTop();
            r.cropOffsetX = cropX_;
            r.cropOffsetY = cropY_;
        }
        h.trim(PixelBudget() / 4);
        changes |= kUndoChanged;
    }
    // Precedence: leaveMark_ beats keepMark_, which beats the changed mark. The test uses
    // changes_, not changes, so a new undo step alone never marks the document changed.
    if (changes_ && !keepMark_) doc_.modifiedMark_ = kMarkChanged;
    if (keepMark_) doc_.modifiedMark_ = markBefore_;
    if (leaveMark_ >= 0) doc_.modifiedMark_ = leaveMark_;
    // changes can carry kUndoChanged without changes_, so listeners are told of a new undo state
    // even when nothing visible changed.
    if (changes) doc_.notify(changes);
}

}  // namespace viramo
