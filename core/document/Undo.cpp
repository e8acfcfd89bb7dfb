#include "core/document/Undo.h"

#include "core/document/DocumentEdit.h"
#include "core/document/EditJournal.h"
#include "core/util/Numbers.h"

namespace viramo {

void RecordUndo(Document& doc, UndoKind kind) {
    DocumentEdit edit(doc, kind);
    edit.Commit();
}

void RecordCropOffset(Document& doc, int x, int y) { doc.history_.setCropOffset(x, y); }

namespace {

// The layer a record names by index, or null for the canvas (777); false
// when the index names no bitmap layer.
bool recordedLayer(const Document& doc, int index, const Layer** layer) {
    *layer = nullptr;
    if (index == kCanvasLayerIndex) return true;
    if (index < 0 || index >= doc.layerCount() || !doc.layer(index).isBitmap()) return false;
    *layer = &doc.layer(index);
    return true;
}

// Every positioned layer's edges divided by the canvas's shrink factors and rounded.
void rescaleLayers(DocumentEdit& edit, int newWidth, int newHeight) {
    const Document& doc = edit.document();
    const double sx = static_cast<double>(doc.canvas().width()) / newWidth;
    const double sy = static_cast<double>(doc.canvas().height()) / newHeight;
    for (int i = 0; i < doc.layerCount(); ++i) {
        const Layer& l = doc.layer(i);
        if (l.kind == LayerKind::RubberBand) continue;  // follows the selection
        const FloatRect p = l.location;
        edit.SetPlacement(l, FloatRect{static_cast<float>(Rnd(p.left / sx)), static_cast<float>(Rnd(p.top / sy)),
                                       static_cast<float>(Rnd(p.right / sx)), static_cast<float>(Rnd(p.bottom / sy))});
    }
}

// Moves every layer but the rubber band, which follows the selection. The
// rubber band is told by its kind, not by its place on top: a layer lifted
// above it ("Вверх на один уровень" on the top layer) moves with the others
// instead of staying where the cropped canvas left it.
void shiftLayers(DocumentEdit& edit, int dx, int dy) {
    const Document& doc = edit.document();
    const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
    for (int i = 0; i < doc.layerCount(); ++i) {
        const Layer& l = doc.layer(i);
        if (l.kind == LayerKind::RubberBand) continue;
        edit.SetPlacement(
            l, FloatRect{l.location.left + fx, l.location.top + fy, l.location.right + fx, l.location.bottom + fy});
    }
}

void reselect(DocumentEdit& edit, const Layer* layer) {
    if (layer && edit.document().selection() == layer) {
        edit.Select(nullptr);
        edit.Select(layer);
    }
}

// What "Отменить" and "Повторить" both do: the document takes `from`'s state,
// `to` keeps what it replaces. A "crop" record moves the layers by (shiftX,
// shiftY), which is all the two directions differ in. The pictures move
// between the document and the records; none is copied.
bool swapRecord(Document& doc, DocumentEdit& edit, UndoStep& from, UndoStep& to, int shiftX, int shiftY) {
    const Layer* layer = nullptr;
    switch (from.kind) {
        case UndoKind::None:
            break;
        case UndoKind::Effect:
            if (!recordedLayer(doc, from.layerIndex, &layer)) return false;
            to.layerIndex = from.layerIndex;
            if (layer) edit.SetPixels(*layer, std::move(from.image));
            else edit.SetCanvas(std::move(from.image));
            to.image = edit.TakeUntouched(layer);
            break;
        case UndoKind::Size:
            if (!from.image.empty() && !doc.canvasEmpty()) rescaleLayers(edit, from.image.width(), from.image.height());
            edit.SetCanvas(std::move(from.image));
            to.image = edit.TakeUntouched(nullptr);
            break;
        case UndoKind::Holst:
            edit.SetCanvas(std::move(from.image));
            to.image = edit.TakeUntouched(nullptr);
            break;
        case UndoKind::Geom:
            if (!recordedLayer(doc, from.layerIndex, &layer) || !layer) return false;
            to.placement = layer->location;
            to.layerIndex = from.layerIndex;
            edit.SetPixels(*layer, std::move(from.image));
            edit.SetPlacement(*layer, from.placement);
            reselect(edit, layer);
            to.image = edit.TakeUntouched(layer);
            break;
        case UndoKind::Crop:
            edit.SetCanvas(std::move(from.image));
            shiftLayers(edit, shiftX, shiftY);
            to.image = edit.TakeUntouched(nullptr);
            break;
        case UndoKind::Layers: {
            auto again = std::make_unique<EditJournal>();
            edit.Notify(from.journal->rollBack(doc, 0, again.get()));
            from.journal.reset();
            to.journal = std::move(again);
            break;
        }
    }
    if (from.kind != UndoKind::None) {
        to.kind = from.kind;
        to.name = from.name;
    }
    return true;
}

// One direction: `from` is restored, `to` keeps what it replaced.
bool restore(Document& doc, UndoHistory& h, bool undo, int shiftX, int shiftY) {
    UndoStep* from = undo ? h.undoTop() : h.redoTop();
    DocumentEdit edit(doc, UndoKind::None);
    // With nothing to restore the view is told all the same, as after any undo.
    edit.Notify(kUndoChanged | kCanvasChanged | kLayersChanged);
    if (from) {
        UndoStep& to = h.opposite(undo);
        if (from->kind == UndoKind::Crop && (undo || !h.oneStep())) {
            // The redo record keeps the offset the crop is undone by; with one
            // step the undo record keeps the one it had.
            to.cropOffsetX = from->cropOffsetX;
            to.cropOffsetY = from->cropOffsetY;
        }
        if (!swapRecord(doc, edit, *from, to, shiftX, shiftY)) return false;
        h.moved(undo);
    }
    edit.Commit();
    return true;
}

}  // namespace

bool Undo(Document& doc) {
    if (doc.editing()) return false;
    const UndoStep* from = doc.history_.undoTop();
    return restore(doc, doc.history_, true, from ? from->cropOffsetX : 0, from ? from->cropOffsetY : 0);
}

bool Redo(Document& doc) {
    if (doc.editing()) return false;
    const UndoStep* from = doc.history_.redoTop();
    return restore(doc, doc.history_, false, from ? -from->cropOffsetX : 0, from ? -from->cropOffsetY : 0);
}

}  // namespace viramo
