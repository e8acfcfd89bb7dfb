#pragma once
// Placing the photograph behind a collage template: a layer under the card,
// large enough to cover the card's window with a little to spare, warped onto
// the window's corners when the card shows it at an angle.
#include <array>
#include <string>

#include "core/composition/TemplateDescription.h"
#include "core/document/Document.h"

namespace viramo {

// The colour treatment of a card ("Mone"): the card itself in monochrome, or
// the photograph in monochrome or sepia.
enum class Mone { None = 0, MonochromeCard = 1, MonochromePhoto = 2, SepiaPhoto = 3 };

// The photograph's placement as a centre and half sizes, in card pixels.
struct PhotoPlacement {
    double cx = 0, cy = 0, hw = 0, hh = 0;
    FloatRect rect() const;
};

// A photoWidth x photoHeight photograph covering the frame's window with the
// photograph's aspect, 5 % larger on each side, about the window's centre
// (rounded halves to even). Throws TemplateError ("no photograph", naming
// path) when the photograph has no pixels.
PhotoPlacement CoverPlacement(const TemplateFrame& frame, int photoWidth, int photoHeight,
                              const std::string& path = {});

// The frame's corners carried into the photograph's own pixels: the window
// stands for the whole photograph.
std::array<FloatPoint, 4> PerspectiveCorners(const TemplateFrame& frame, int photoWidth, int photoHeight);

// The half width of the warped photograph: by the top edge's share of the
// window ("Rotate" = "5"), else by the ratio of the left to the right edge's
// height. Throws TemplateError (naming path) when that ratio has an edge of no height.
double PerspectiveHalfWidth(const TemplateFrame& frame, const std::array<FloatPoint, 4>& corners, double hw,
                            const std::string& path = {});

// The photograph warped onto the corners in a picture of its own size: clear
// (transparent white) outside the quad, its outermost pixels faded to
// transparency so the warped edges are smooth.
Bitmap32 WarpedPhoto(const Bitmap32& photo, const std::array<FloatPoint, 4>& corners);

// Puts doc.sourcePhoto() behind the template's card: any frame layer goes, the
// photograph becomes a cropped, selected layer at the bottom of the stack,
// placed by the description (warped when it asks), then turned monochrome or
// sepia when mone says so (no undo record). Throws TemplateError: for a
// description that cannot be used or a missing photograph no layer is added;
// when the warped photograph's width cannot be worked out it stays on top
// at its flat placement, unselected, untinted.
void PlacePhotoInTemplate(Document& doc, const TemplateFrame& frame, Mone mone, const std::string& path = {});
// The same with the description read from beside the template's card.
void PlacePhotoInTemplate(Document& doc, const std::string& templatePath, Mone mone);

// The named filter ("mono", "sepia") on a layer's bitmap, its alpha kept; no undo record.
void TintLayer(Document& doc, Layer& layer, const char* effectName);

}  // namespace viramo
