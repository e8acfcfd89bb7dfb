#pragma once
// Turning, mirroring, free rotation and the raised edges of the relief
// contour and the button effect, as pure operations on pictures.
#include <vector>

#include "core/gfx/Bitmap32.h"

namespace viramo {

// Quarter turns: clockwise, (x, y) goes to (H - 1 - y, x); counter-clockwise to (y, W - 1 - x).
Bitmap32 Turned90(const Bitmap32& src, bool clockwise);
// Top-to-bottom: (x, y) from (x, H - 1 - y); left-to-right: from (W - 1 - x, y).
Bitmap32 Mirrored(const Bitmap32& src, bool topToBottom);

// A picture turned by whole degrees about its centre into a box of
// |W cos a| + |H sin a| by |W sin a| + |H cos a| (boxWidth, boxHeight; the
// picture is rnd of both); outside the turned picture fully transparent, and
// the picture's outer two pixels cleared first so the turned edges are soft.
// Linear or nearest sampling; the attributes of src, with the filter chosen.
// src is worked on as the copy it is: a picture moved in is not copied again.
Bitmap32 Rotated(Bitmap32 src, int degrees, bool linear, float& boxWidth, float& boxHeight);

// The rings of the relief contour and the button effect: one contrast each, outermost first.
std::vector<int> ReliefContrasts(int width, int thicknessPercent);
std::vector<int> ButtonContrasts(int width, int widthPercent, int depth, bool ridge);
// "Глубина подъёма" at opening: rnd(4800 / W) limited to 1..16.
int ButtonDepthFor(int width);
// The relief contour on a picture: optionally widened by a solid border
// (borderColour, extra width granPercent of the thickness), then the raised rings.
void Relief(Bitmap32& bmp, int thicknessPercent, bool outerBorder, Color32 borderColour, int granPercent);
void ButtonEffect(Bitmap32& bmp, int widthPercent, int depth, bool ridge);

}  // namespace viramo
