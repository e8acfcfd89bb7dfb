#include "core/document/Undo.h"

#include "core/util/Numbers.h"

namespace viramo {

namespace {

// The bitmap an undo record names: a bitmap layer by index, or the canvas for 777.
Bitmap32* recordedBitmap(Document& doc, int index, Layer** layer) {
    *layer = nullptr;
    if (index == kCanvasLayerIndex) return &doc.canvas();
    if (index < 0 || index >= doc.layerCount() || !doc.layer(index).isBitmap()) return nullptr;
    *layer = &doc.layer(index);
    return &(*layer)->bitmap;
}

void pixelsChanged(Document& doc, Layer* layer) {
    if (layer) doc.layerPixelsChanged(*layer);
    else doc.canvasPixelsChanged();
}

// Every positioned layer's edges divided by the canvas's shrink factors and rounded.
void rescaleLayers(Document& doc, int newWidth, int newHeight) {
    const double sx = static_cast<double>(doc.canvas().width()) / newWidth;
    const double sy = static_cast<double>(doc.canvas().height()) / newHeight;
    for (int i = 0; i < doc.layerCount(); ++i) {
        Layer& l = doc.layer(i);
        FloatRect p = l.location;
        p = FloatRect{static_cast<float>(Rnd(p.left / sx)), static_cast<float>(Rnd(p.top / sy)),
                      static_cast<float>(Rnd(p.right / sx)), static_cast<float>(Rnd(p.bottom / sy))};
        l.location = p;
    }
    if (doc.selection() && doc.rubberBand()) doc.rubberBand()->location = doc.selection()->location;
}

// Moves every layer but the rubber band, which follows the selection. The
// rubber band is told by its kind, not by its place on top: a layer lifted
// above it ("Вверх на один уровень" on the top layer) moves with the others
// instead of staying where the cropped canvas left it.
void shiftLayers(Document& doc, int dx, int dy) {
    for (int i = 0; i < doc.layerCount(); ++i) {
        Layer& l = doc.layer(i);
        if (l.kind == LayerKind::RubberBand) continue;
        const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
        l.location = FloatRect{l.location.left + fx, l.location.top + fy, l.location.right + fx, l.location.bottom + fy};
    }
    if (doc.selection() && doc.rubberBand()) doc.rubberBand()->location = doc.selection()->location;
}

void reselect(Document& doc, Layer* layer) {
    if (layer && doc.selection() == layer) {
        doc.SetSelection(nullptr);
        doc.SetSelection(layer);
    }
}

}  // namespace

void RecordUndo(Document& doc, UndoKind kind) {
    UndoState& u = doc.undo_;
    switch (kind) {
        case UndoKind::Effect:
            if (doc.bitmapSelected()) {
                u.undoLayerIndex = doc.indexOf(doc.selection());
                u.undoImage = doc.selection()->bitmap;
            } else {
                u.undoLayerIndex = kCanvasLayerIndex;
                u.undoImage = doc.canvas();
            }
            break;
        case UndoKind::Size:
        case UndoKind::Holst:
        case UndoKind::Crop:
            u.undoImage = doc.canvas();
            break;
        case UndoKind::Geom:
            if (!doc.bitmapSelected()) return;
            u.undoImage = doc.selection()->bitmap;
            u.undoPlacement = doc.selection()->location;
            u.undoLayerIndex = doc.indexOf(doc.selection());
            break;
        case UndoKind::None:
            break;
    }
    u.undoKind = kind;
    doc.notify(kUndoChanged);
}

void RecordUndoOf(Document& doc, UndoKind kind, Layer* layer, Bitmap32 before, const FloatRect& placement) {
    UndoState& u = doc.undo_;
    u.undoLayerIndex = layer ? doc.indexOf(layer) : kCanvasLayerIndex;
    u.undoImage = std::move(before);
    if (kind == UndoKind::Geom) u.undoPlacement = placement;
    u.undoKind = kind;
    doc.notify(kUndoChanged);
}

void RecordCropOffset(Document& doc, int x, int y) {
    doc.undo_.cropOffsetX = x;
    doc.undo_.cropOffsetY = y;
}

namespace {

// One of the two records, undo or redo, as the fields it is kept in.
struct Record {
    UndoKind& kind;
    int& layerIndex;
    Bitmap32& image;
    FloatRect& placement;
};

Record undoRecord(UndoState& u) { return {u.undoKind, u.undoLayerIndex, u.undoImage, u.undoPlacement}; }
Record redoRecord(UndoState& u) { return {u.redoKind, u.redoLayerIndex, u.redoImage, u.redoPlacement}; }

// What "Отменить" and "Повторить" both do: the document takes `from`'s state,
// `to` keeps what it replaces, and `from` empties. A "crop" record moves the
// layers by (shiftX, shiftY), which is all the two directions differ in.
bool swapRecord(Document& doc, Record from, Record to, int shiftX, int shiftY) {
    Layer* layer = nullptr;
    switch (from.kind) {
        case UndoKind::None:
            break;
        case UndoKind::Effect: {
            Bitmap32* target = recordedBitmap(doc, from.layerIndex, &layer);
            if (!target) return false;
            to.layerIndex = from.layerIndex;
            to.image = *target;
            *target = from.image;
            pixelsChanged(doc, layer);
            break;
        }
        case UndoKind::Size:
            to.image = doc.canvas();
            if (!from.image.empty() && !doc.canvasEmpty()) rescaleLayers(doc, from.image.width(), from.image.height());
            doc.setCanvas(from.image);
            break;
        case UndoKind::Holst:
            to.image = doc.canvas();
            doc.setCanvas(from.image);
            break;
        case UndoKind::Geom: {
            Bitmap32* target = recordedBitmap(doc, from.layerIndex, &layer);
            if (!target || !layer) return false;
            to.placement = layer->location;
            to.layerIndex = from.layerIndex;
            to.image = *target;
            *target = from.image;
            layer->location = from.placement;
            pixelsChanged(doc, layer);
            reselect(doc, layer);
            break;
        }
        case UndoKind::Crop:
            to.image = doc.canvas();
            doc.setCanvas(from.image);
            shiftLayers(doc, shiftX, shiftY);
            break;
    }
    if (from.kind != UndoKind::None) to.kind = from.kind;
    from.kind = UndoKind::None;
    doc.notify(kUndoChanged | kCanvasChanged | kLayersChanged);
    return true;
}

}  // namespace

bool Undo(Document& doc) {
    UndoState& u = doc.undo_;
    // The redo record keeps the offset the crop is undone by; the undo record's stays as it is.
    if (u.undoKind == UndoKind::Crop) {
        u.redoCropOffsetX = u.cropOffsetX;
        u.redoCropOffsetY = u.cropOffsetY;
    }
    return swapRecord(doc, undoRecord(u), redoRecord(u), u.cropOffsetX, u.cropOffsetY);
}

bool Redo(Document& doc) {
    UndoState& u = doc.undo_;
    return swapRecord(doc, redoRecord(u), undoRecord(u), -u.redoCropOffsetX, -u.redoCropOffsetY);
}

}  // namespace viramo
