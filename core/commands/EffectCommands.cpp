/*
 * Links commands to the effect registry. EffectResult looks the effect up by name and computes a
 * new picture without touching the document. The two writers put a picture back as the target
 * through a DocumentEdit: one records nothing, the other records an undo under the caller's name.
 */
#include "core/commands/EffectCommands.h"

#include "core/document/DocumentEdit.h"

namespace viramo {

Bitmap32 EffectResult(const Bitmap32& target, bool layer, const std::string& name, const EffectArgs& args,
                      Random& random) {
    return ApplyEffect(target, layer, EffectNamed(name), args, random);
}

void SetTargetPixels(Document& doc, Bitmap32 picture) {
    DocumentEdit edit(doc, UndoKind::None);
    edit.SetTarget(std::move(picture));
    edit.Commit();
}

void CommitEffectResult(Document& doc, Bitmap32 picture, const std::string& name, std::optional<FloatRect> placement) {
    // A placement belongs to the selected layer, so with none selected nothing is written.
    if (placement && !doc.bitmapSelected()) return;
    DocumentEdit edit(doc, placement ? UndoKind::Geom : UndoKind::Effect, name);
    edit.SetTarget(std::move(picture));
    if (placement) {
        // The handles follow the grown layer.
        const Layer& layer = *doc.selection();
        edit.SetPlacement(layer, *placement);
        edit.Select(nullptr);
        edit.Select(&layer);
    }
    edit.Commit();
}

}  // namespace viramo
