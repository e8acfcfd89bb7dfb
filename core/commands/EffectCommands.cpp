#include "core/commands/EffectCommands.h"

#include "core/document/Undo.h"

namespace viramo {

Bitmap32 EffectResult(const Bitmap32& target, bool layer, const std::string& name, const EffectArgs& args,
                      Random& random) {
    return ApplyEffect(target, layer, EffectNamed(name), args, random);
}

void SetTargetPixels(Document& doc, Bitmap32 picture) {
    const bool layer = doc.bitmapSelected();
    doc.target() = std::move(picture);
    if (layer) doc.layerPixelsChanged(*doc.selection());
    else doc.canvasPixelsChanged();
    doc.notify(layer ? kLayersChanged : kCanvasChanged);
}

void CommitEffectResult(Document& doc, Bitmap32 picture) {
    Layer* layer = doc.bitmapSelected() ? doc.selection() : nullptr;
    const FloatRect placement = layer ? layer->location : FloatRect{};
    Bitmap32 before = std::move(doc.target());
    SetTargetPixels(doc, std::move(picture));
    RecordUndoOf(doc, UndoKind::Effect, layer, std::move(before), placement);
}

}  // namespace viramo
