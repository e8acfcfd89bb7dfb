#pragma once
// "Рамка": a band (plain colour or a tiled ornament) around the picture with a
// thin contour next to it; and "Снять маску", which makes a layer opaque again.
#include <string>

#include "core/document/Document.h"
#include "core/gfx/Color.h"

namespace viramo {

struct BorderSettings {
    int width = 20;                          // the band, B pixels on each side
    int contour = 3;                         // the contour, C pixels inside the band
    PlatformColor bandColour = 14898176;     // red 0, green 84, blue 227
    PlatformColor contourColour = clWhite;
    int ornament = 0;                        // 1..38 tiles Patterns/patK.bmp; 0 a plain band
};

// Where ornament k is kept: ProgramFolder()/Patterns/patK.bmp.
std::string OrnamentPath(int ornament);
// Its corner piece, which a frame-like ornament may have:
// ProgramFolder()/Patterns/patK-corner.bmp.
std::string OrnamentCornerPath(int ornament);

// Fills target with copies of the picture, drawn opaquely at (a*tw, b*th) and clipped.
void TilePicture(const Bitmap32& tile, Bitmap32& target);
// The same from a file; false (target unchanged) when the file does not exist.
bool TilePicture(const std::string& file, Bitmap32& target);

// The target in a (W+2B) x (H+2B) picture: the band (the ornament tiled; left
// transparent when the ornament is empty; the band colour without one), the
// contour rectangle (B-C, B-C)..(B+W+C, B+H+C), then the target at (B, B) by
// its own draw mode and master alpha, so a blended layer's transparent parts
// show the contour colour. A corner piece, when given with an ornament, covers
// the band's four B x B corners, stretched to them: as drawn at the top left,
// mirrored into the other three, so the band turns its corners as a frame
// does. The result keeps the target's attributes.
Bitmap32 BorderedPicture(const Bitmap32& target, int B, int C, Color32 bandColour, Color32 contourColour,
                         const Bitmap32* ornament, const Bitmap32* corner = nullptr);

// The bordered target and, for a layer, its placement grown by 2B canvas units
// at the right and bottom: what a preview shows and OK applies. Reads the
// ornament's file and its corner piece's, when there is one; changes no document.
struct BorderedTarget {
    Bitmap32 picture;
    FloatRect placement;
};
BorderedTarget BorderTarget(const Bitmap32& target, const FloatRect& placement, const BorderSettings& settings);

// Borders the selected bitmap layer ("geom" undo; its placement keeps left and
// top and grows by 2B canvas units at right and bottom) or the canvas
// ("effect" undo; 2B larger each way). An ornament whose file is missing
// leaves the band transparent.
void ApplyBorder(Document& doc, const BorderSettings& settings);

// "Снять маску": the selected layer made fully opaque, after an "effect" undo
// record. Nothing happens without a selected bitmap layer.
void RemoveMask(Document& doc);
// Its halves: the opaque copy of the selected layer's bitmap, made on a worker, and the commit ("effect" undo).
Bitmap32 Unmasked(const Bitmap32& picture);
void CommitRemoveMask(Document& doc, Bitmap32 unmasked);

}  // namespace viramo
