#pragma once
// Where the full-screen preview shows the composition: scaled to fit the
// screen keeping its proportions (enlarged or reduced, never cropped), centred.
#include "core/gfx/Geometry.h"

namespace viramo {

// The picture's rectangle in a screen of screenWidth x screenHeight; empty for an empty picture.
Rect FullScreenRect(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight);

}  // namespace viramo
