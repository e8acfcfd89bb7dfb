#pragma once
// Templates of the user's own: any picture with a transparent window (its
// alpha, or a mask picture given beside it) becomes a template in the layout
// the catalogue reads — the card as JPEG, its in-mask, its description — in
// the user's data folder, where the category strips find it after the
// shipped templates. Only such templates can be removed again.
#include <array>
#include <string>

#include "core/gfx/Bitmap32.h"
#include "core/gfx/Geometry.h"

namespace viramo {

// The smallest window that holds a photograph: this share of the card's area
// and this many pixels on each side of its box.
inline constexpr double kMinPhotoWindowShare = 0.05;
inline constexpr int kMinPhotoWindowSide = 64;

// The transparent window found in a picture.
struct OwnTemplateWindow {
    Rect box;                // the bounding box of the window, in card pixels
    long long pixels = 0;    // its area in pixels
    int areas = 0;           // how many separate transparent areas the picture has (the largest is used)
    bool perspective = false;  // a convex quadrilateral not square to the card: corners below
    std::array<FloatPoint, 4> corners{};  // top-left, top-right, bottom-right, bottom-left
};

// The picture's alpha with the mask's intensity (white opaque, black
// transparent), the mask stretched nearest-neighbour to the picture.
Bitmap32 WithMask(const Bitmap32& picture, const Bitmap32& mask);
// Whether any pixel is more than half transparent: a window could be found in it.
bool HasSeeThroughPixels(const Bitmap32& picture);

// The largest connected area (4-neighbours) of alpha below 128. Throws
// TemplateError (path names the picture in messages): NoTransparentWindow when
// there is none or the picture is transparent everywhere, WindowTooSmall when
// the largest is under kMinPhotoWindowShare of the card or kMinPhotoWindowSide a side.
OwnTemplateWindow FindTemplateWindow(const Bitmap32& picture, const std::string& path = {});

// The text of the description: section "Frame" with the window's box and,
// for a perspective window, "Pers=1" and its corners; lines end in CR LF.
std::string OwnTemplateDescription(const OwnTemplateWindow& window);

struct OwnTemplateResult {
    std::string cardPath;  // the new template's card
    OwnTemplateWindow window;
};

// Writes a template made from picture (with its alpha) into category: the card
// over white as JPEG (quality 92), the in-mask (the alpha as grey) into
// "Inmask" and the description, each file atomically and all or none. name is
// the template's file name (".jpg" added when missing); empty takes the next
// free number ("01.jpg", "02.jpg", ...) among the category's templates.
// Throws TemplateError (no window, too small, a bad or taken name, no home
// folder to keep it in) before anything is written, FileError when a file
// cannot be written (what was written is removed again).
OwnTemplateResult AddOwnTemplate(const Bitmap32& picture, int category, const std::string& name = {},
                                 const std::string& sourcePath = {});

// True when the template's card lies in the user's template folder of one of
// the categories.
bool IsUserTemplate(const std::string& cardPath);

// Removes a user's template: its card, description and in-mask together.
// cardPath is the card as the catalogue lists it; anything else (a shipped
// template, the description or the in-mask of one's own) throws TemplateError
// NotOwnTemplate and nothing is removed; FileError when the card cannot be removed.
void RemoveOwnTemplate(const std::string& cardPath);

// The card of the user's template that "CATEGORY/NAME" or "CATEGORY/NAME.jpg"
// names, NAME as the catalogue lists it (letter case included). Throws
// TemplateError NotOwnTemplate for a shipped template, NotFound for anything
// else; the cause says what is taken and lists the user's templates.
std::string FindOwnTemplate(const std::string& categoryAndName);

}  // namespace viramo
