/*
 * Builds bordered pictures and applies them to a document. The ornament paths, tiling and mirrored
 * corners feed BorderedPicture, which is a pure function of its inputs. BorderTarget loads the
 * ornament files and grows the layer placement without touching the document. ApplyBorder passes
 * that result through a PreviewSession and commits it once. Mask removal is split in two: Unmasked
 * is a plain opaque copy, and CommitRemoveMask records it as an effect edit.
 */
#include "core/composition/Borders.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "core/codecs/Picture.h"
#include "core/commands/PreviewSession.h"
#include "core/document/Locations.h"
#include "core/document/DocumentEdit.h"
#include "core/gfx/Blend.h"
#include "core/gfx/Resample.h"

namespace viramo {

std::string OrnamentPath(int ornament) { return ContentPath("Patterns/pat" + std::to_string(ornament) + ".bmp"); }

std::string OrnamentCornerPath(int ornament) {
    return ContentPath("Patterns/pat" + std::to_string(ornament) + "-corner.bmp");
}

namespace {

// The corner piece stretched to B x B at the top left of out, and mirrored
// into its other corners.
void DrawCorners(Bitmap32& out, const Bitmap32& corner, int B) {
    // When B is zero or less there is no band to put corners in, and an empty corner has nothing
    // to stretch.
    if (B <= 0 || corner.empty()) return;
    const Bitmap32 piece = Resampled(corner, B, B, StretchFilter::Linear);
    // Column right + B - 1 - x mirrors column x. For example, with an out width of 140 and B = 20,
    // right is 120, so x = 0 lands on 139 and x = 19 lands on 120.
    const int right = out.width() - B, bottom = out.height() - B;
    for (int y = 0; y < B; ++y)
        for (int x = 0; x < B; ++x) {
            // Full alpha makes the corner piece hide the tiled ornament beneath it completely.
            const Color32 c = piece.pixel(x, y) | 0xFF000000u;
            out.setPixel(x, y, c);
            out.setPixel(right + B - 1 - x, y, c);
            out.setPixel(x, bottom + B - 1 - y, c);
            out.setPixel(right + B - 1 - x, bottom + B - 1 - y, c);
        }
}

// The error_code overload turns a missing or unreadable path into nullopt instead of an exception.
std::optional<Bitmap32> PictureIfThere(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return LoadPicture(path);
}

}  // namespace

void TilePicture(const Bitmap32& tile, Bitmap32& target) {
    if (tile.empty() || target.empty()) return;
    // A copy is taken so that its draw mode can be forced to Opaque without altering the caller's
    // tile.
    Bitmap32 copy = tile;
    copy.drawMode = DrawMode::Opaque;
    // Tiles start at the origin and step by the tile size; the last row and column are clipped.
    // For example, with a target width of 140 and a tile width of 64, x takes the values 0, 64 and
    // 128.
    for (int y = 0; y < target.height(); y += tile.height())
        for (int x = 0; x < target.width(); x += tile.width()) DrawAt(target, x, y, copy);
}

bool TilePicture(const std::string& file, Bitmap32& target) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    TilePicture(LoadPicture(file), target);
    return true;
}

Bitmap32 BorderedPicture(const Bitmap32& target, int B, int C, Color32 bandColour, Color32 contourColour,
                         const Bitmap32* ornament, const Bitmap32* corner) {
    // C is clamped into [0, B] so the contour never spills past the band. With B = 20, C = 3 and W
    // = 100, out is 140 wide and the contour fills columns 17 to 122. The target later covers
    // columns 20 to 119, leaving three contour columns visible on each side.
    B = std::max(B, 0);
    C = std::clamp(C, 0, B);
    const int W = target.width(), H = target.height();
    Bitmap32 out(W + 2 * B, H + 2 * B);
    // An ornament chosen but missing (empty) leaves the band transparent.
    if (ornament) {
        // An empty ornament makes TilePicture return early, so out stays as it was constructed.
        // Corners are drawn only over a real ornament.
        TilePicture(*ornament, out);
        if (corner && !ornament->empty()) DrawCorners(out, *corner, B);
    } else {
        out.clear(bandColour);
    }
    for (int y = B - C; y < B + H + C; ++y) {
        Color32* line = out.scanLine(y);
        std::fill(line + (B - C), line + (B + W + C), contourColour);
    }
    // The target is drawn after the contour, by its own draw mode, so the contour shows through
    // blended transparent parts.
    DrawAt(out, B, B, target);
    out.copyAttributesFrom(target);
    return out;
}

BorderedTarget BorderTarget(const Bitmap32& target, const FloatRect& placement, const BorderSettings& s) {
    std::optional<Bitmap32> ornament, corner;
    // A missing file yields an empty bitmap rather than nullopt, so the band is left transparent
    // instead of being filled with the band colour.
    if (s.ornament > 0) {
        const std::string path = OrnamentPath(s.ornament);
        std::error_code ec;
        ornament = std::filesystem::is_regular_file(path, ec) ? LoadPicture(path) : Bitmap32();
        if (!ornament->empty()) corner = PictureIfThere(OrnamentCornerPath(s.ornament));
    }
    BorderedTarget out;
    out.picture = BorderedPicture(target, s.width, s.contour, PlatformColorToColor32(s.bandColour),
                                  PlatformColorToColor32(s.contourColour), ornament ? &*ornament : nullptr,
                                  corner ? &*corner : nullptr);
    // Only the right and bottom edges move. For example, B = 20 adds 40 canvas units to each, and
    // a negative width adds nothing, as in BorderedPicture.
    const float grow = 2.f * static_cast<float>(std::max(s.width, 0));
    out.placement = placement;
    out.placement.right += grow;
    out.placement.bottom += grow;
    return out;
}

void ApplyBorder(Document& doc, const BorderSettings& s) {
    const bool onLayer = doc.bitmapSelected();
    // With no selected layer and an empty canvas there is nothing to border, so no session or undo
    // record is made.
    if (!onLayer && doc.canvasEmpty()) return;
    // A layer's placement changes, hence the Geom kind; the canvas only changes its pixels.
    PreviewSession session(doc, onLayer ? UndoKind::Geom : UndoKind::Effect, "Границы");
    BorderedTarget bordered = BorderTarget(session.original(), session.originalPlacement(), s);
    if (onLayer) session.Commit(std::move(bordered.picture), bordered.placement);
    else session.Commit(std::move(bordered.picture));
}

void RemoveMask(Document& doc) {
    if (doc.bitmapSelected()) CommitRemoveMask(doc, Unmasked(doc.selection()->bitmap));
}

Bitmap32 Unmasked(const Bitmap32& picture) {
    Bitmap32 opaque = picture;
    opaque.setAllAlpha(255);
    return opaque;
}

void CommitRemoveMask(Document& doc, Bitmap32 unmasked) {
    // The selection is checked again because the two halves can run apart, with the copy made on a
    // worker.
    if (!doc.bitmapSelected()) return;
    DocumentEdit edit(doc, UndoKind::Effect, "Снять маску");
    edit.SetPixels(*doc.selection(), std::move(unmasked));
    edit.Commit();
}

}  // namespace viramo
