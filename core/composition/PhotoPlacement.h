#pragma once
// Placing the photograph behind a collage template: a layer under the card,
// large enough to cover the card's window with a little to spare, warped onto
// the window's corners when the card shows it at an angle.
#include <array>
#include <exception>
#include <string>

#include "core/composition/TemplateDescription.h"
#include "core/document/Document.h"
#include "core/document/DocumentEdit.h"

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
Bitmap32 WarpedPhoto(Bitmap32 photo, const std::array<FloatPoint, 4>& corners);

// The photograph made ready to go behind a card, off the document: its layer
// picture (opaque, warped when the window is in perspective, tinted as mone
// says) and where it is shown. A description that cannot be used is kept in
// error rather than thrown, so the commit can leave the document as far as
// the placement got before it reports it.
struct PlacedPhoto {
    enum class Outcome {
        None,       // no layer: a window that cannot be used, or no photograph
        Placed,     // a cropped layer at the bottom of the stack, selected
        FlatOnTop,  // warped, but its width could not be worked out: on top at the flat placement, unselected, untinted
    };
    Outcome outcome = Outcome::None;
    Bitmap32 picture;
    FloatRect location;
    std::exception_ptr error;
};

// The pure half: reads nothing but its arguments, so it runs on a worker.
PlacedPhoto PlacePhoto(const Bitmap32& photo, const TemplateFrame& frame, Mone mone, const std::string& path = {});
// The commit half: the selected card no longer takes clicks, any frame layer
// goes, the photograph's layer goes in as the outcome says; then the error,
// if any, is thrown. No undo record.
void CommitPlacedPhoto(Document& doc, PlacedPhoto placed);
// The same, the error given back rather than thrown (for a larger change that goes on).
std::exception_ptr PutPlacedPhoto(Document& doc, PlacedPhoto placed);

// The photograph's layer alone, as the outcome says, within a larger edit.
void PutPhotoLayer(DocumentEdit& edit, PlacedPhoto& placed);

// Both halves at once, for doc.sourcePhoto(): throws TemplateError as the
// commit does.
void PlacePhotoInTemplate(Document& doc, const TemplateFrame& frame, Mone mone, const std::string& path = {});

// A layer's picture in the named filter ("mono", "sepia"), its alpha kept.
Bitmap32 Tinted(const Bitmap32& picture, const char* effectName);

}  // namespace viramo
