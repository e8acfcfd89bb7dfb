#pragma once
// "Коррекция перспективы": the dialog shows a reduced preview with four
// draggable corners; the picture is then drawn onto the dragged quad at the
// working size. This is the dialog's arithmetic, free of any window.
#include <array>

#include "core/gfx/Bitmap32.h"

namespace viramo {

// The preview control and the margin the preview leaves inside it.
constexpr int kCorrectionControlWidth = 528;
constexpr int kCorrectionControlHeight = 313;
constexpr int kCorrectionMargin = 50;
// A press within this many preview pixels (exclusive) of a corner takes it.
constexpr double kCornerHitRadius = 3;

struct PreviewSize {
    int width = 0, height = 0;
};

// The preview of a W x H picture: 478 wide for pictures at least as wide as
// the control's shape, else 263 high, the other side by the aspect (rounded
// halves to even).
PreviewSize CorrectionPreviewSize(int W, int H);

// The first corner i with |Vi.x - X| < 3 and |Vi.y - Y| < 3; 4 (all corners,
// moving the whole quad) when none is that close.
int CornerAt(const std::array<FloatPoint, 4>& corners, double X, double Y);

// The quad's bounding box in preview pixels: left from corners 0 and 3,
// right from 1 and 2, top from 0 and 1, bottom from 2 and 3.
FloatRect CorrectionBounds(const std::array<FloatPoint, 4>& corners);

// Every alpha of the picture's outermost ring cleared (colours kept), so a
// picture drawn at a slant gets smooth edges.
void ClearOuterRing(Bitmap32& b);

// The working picture drawn onto the quad (preview pixels, scaled by working
// width / preview width and moved to the bounding box's corner) in a picture
// the size of the scaled box: transparent white around it for a layer, the
// opaque background colour for the canvas. The drawn copy blends with a
// transparent outermost ring; linear or nearest. Attributes are the working picture's.
Bitmap32 CorrectedPicture(const Bitmap32& working, int previewWidth, const std::array<FloatPoint, 4>& corners,
                          bool layer, bool linear, Color32 background);

}  // namespace viramo
