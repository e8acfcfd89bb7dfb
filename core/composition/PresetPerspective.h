#pragma once
// "Перспектива": the eight ready perspectives ("Применить эффект"), each a
// quad of corners the picture is drawn onto, optionally with its corners
// rounded off by a mask first.
#include <array>
#include <string>

#include "core/commands/PreviewSession.h"
#include "core/document/Document.h"

namespace viramo {

constexpr int kPerspectivePresetCount = 8;

// Preset i's corners (top-left, top-right, bottom-right, bottom-left) for a
// W x H picture; a preset outside 0..7 (none chosen: -1) is preset 0.
std::array<FloatPoint, 4> PresetCorners(int preset, int W, int H);

// The mask that rounds the picture's corners: ProgramFolder()/Masks/M01.png.
std::string RoundingMaskPath();

// The target drawn through the preset's projective transformation into a
// picture of its own size: transparent white around it for a layer, opaque
// white for the canvas. With a rounding mask (stretched, nearest, to W x H)
// each alpha is first set to the mask's intensity, replacing any earlier
// transparency. The drawn copy blends, is linear and has a transparent
// outermost ring so its slanted edges come out smooth. Attributes are the target's.
Bitmap32 PresetPerspective(const Bitmap32& target, int preset, const Bitmap32* roundingMask, bool layer);

// The commit half, for a session opened on the target (a "geom" session on
// the selected bitmap layer, else a "holst" one on the canvas): the result
// replaces it with one undo record; a layer is shown at the same scale, its
// filter linear, reselected.
void CommitPresetPerspective(Document& doc, PreviewSession& session, Bitmap32 result);
// Both halves on the selected bitmap layer or else the canvas. A missing
// rounding mask throws FileError before anything changes.
void ApplyPresetPerspective(Document& doc, int preset, bool round);

}  // namespace viramo
