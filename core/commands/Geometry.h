#pragma once
// The commands of the "Выделение" and "Изображение" menus that change a
// picture's geometry in the document: turning, mirroring, free rotation,
// image size and cropping. Each records its undo and tells the listeners.
// Where the pixel work is long it comes in two halves: a pure computation
// that may run on a worker thread, and the commit that changes the document.
#include <optional>

#include "core/document/Document.h"

namespace viramo {

// A layer's new bitmap and placement.
struct LayerPicture {
    Bitmap32 bitmap;
    FloatRect location;
};

// "На 90° вправо/влево", the pure half: the bitmap turned, width and height of
// the placement swapped about its top-left corner. Reports its progress.
LayerPicture TurnedLayer(const Bitmap32& bitmap, const FloatRect& placement, bool clockwise);
// The commit: "geom" undo, the selected layer takes the turned picture and is reselected.
void CommitTurn(Document& doc, LayerPicture turned);
// "Отразить": the pure half is Mirrored; the commit records the "effect" undo,
// then the selected layer takes the mirrored bitmap.
void CommitMirror(Document& doc, Bitmap32 mirrored);

// What TPovor turns: the layer's untouched bitmap and placement, as its preview session keeps them.
struct RotationCopy {
    Bitmap32 bitmap;
    FloatRect location;
};

// Free rotation by whole degrees of a layer as the copy holds it: resampled to
// its shown size, then turned (see Rotated); the placement keeps its top-left.
LayerPicture RotatedLayer(const RotationCopy& copy, int degrees, bool linear);

// The canvas resampled for "Размер изображения" (0 nearest, 1 linear, 2 spline).
Bitmap32 ResizedCanvas(const Bitmap32& canvas, int width, int height, int method);
// "size" undo; the resized canvas in place and every placement scaled and rounded.
// An unchanged size records the undo and changes nothing else.
void CommitImageSize(Document& doc, Bitmap32 resized);

// The crop frame's proportions list: bottom = top + rnd(|width| / ratio).
void ApplyCropProportions(Document& doc, int entry, bool portrait);
// "ОК" of the crop panel: "crop" undo; the canvas cut to the frame (clamped),
// layers moved to stay on the same part of the picture and clipped to it.
void CanvasCrop(Document& doc);
// Its halves: what the crop frame covers (none without one), the cut canvas
// (on a worker), and the commit.
struct CanvasCropArea {
    Rect area;  // in canvas pixels, its top left the crop offset
    int width = 0, height = 0;
};
std::optional<CanvasCropArea> CanvasCropAreaOf(const Document& doc);
Bitmap32 CroppedCanvas(const Bitmap32& canvas, const CanvasCropArea& area);
void CommitCanvasCrop(Document& doc, const CanvasCropArea& area, Bitmap32 cut);
// The canvas's area (clamped to it) as a picture of width x height, drawn 1:1 with the nearest pixel.
Bitmap32 CroppedCanvas(const Bitmap32& canvas, const Rect& area, int width, int height);
// TCropLa's OK: "geom" undo; the selected layer's bitmap cut to the region (in
// bitmap pixels, clamped), shown at the same scale from the same top-left.
void LayerCrop(Document& doc, const FloatRect& region);
// Its halves: the cut bitmap (on a worker; empty for an empty region) and the commit.
Bitmap32 LayerCropped(const Bitmap32& bitmap, const FloatRect& region);
void CommitLayerCrop(Document& doc, const FloatRect& region, Bitmap32 cut);

}  // namespace viramo
