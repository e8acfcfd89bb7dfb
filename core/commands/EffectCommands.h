#pragma once
// Effects and filters on the document's target, by their literal names: the
// target's picture goes through the effect's frame (a layer keeps its alpha
// mask unchanged, the canvas comes out opaque) and replaces the target.
// Recording the undo is the caller's affair (see PreviewSession).
#include <optional>
#include <string>

#include "core/document/Document.h"
#include "core/fx/Registry.h"

namespace viramo {

// The target's picture after the named effect; pure, so it may run on a
// worker thread. Throws UnknownEffect for a name the registry does not know,
// FilterError when the effect refuses the picture, std::invalid_argument for a
// parameter the effect does not have.
Bitmap32 EffectResult(const Bitmap32& target, bool layer, const std::string& name, const EffectArgs& args,
                      Random& random);
// Replaces the target's pixels (the selected bitmap layer's, else the canvas's), recording nothing.
void SetTargetPixels(Document& doc, Bitmap32 picture);
// The menu's effect command after EffectResult: records the "effect" undo
// named `name` and shows the result. The untouched pixels become the undo
// record as they are, so the command costs the effect's own pass and no copy
// of the target.
// An effect that grows the picture (a shadow) gives the selected layer's new
// placement too, and records a "geom" undo instead.
void CommitEffectResult(Document& doc, Bitmap32 picture, const std::string& name = {},
                        std::optional<FloatRect> placement = std::nullopt);

}  // namespace viramo
