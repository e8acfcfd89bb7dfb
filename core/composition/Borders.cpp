#include "core/composition/Borders.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "core/codecs/Picture.h"
#include "core/commands/PreviewSession.h"
#include "core/document/Locations.h"
#include "core/document/DocumentEdit.h"
#include "core/gfx/Blend.h"

namespace viramo {

std::string OrnamentPath(int ornament) { return ContentPath("Patterns/pat" + std::to_string(ornament) + ".bmp"); }

void TilePicture(const Bitmap32& tile, Bitmap32& target) {
    if (tile.empty() || target.empty()) return;
    Bitmap32 copy = tile;
    copy.drawMode = DrawMode::Opaque;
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
                         const Bitmap32* ornament) {
    B = std::max(B, 0);
    C = std::clamp(C, 0, B);
    const int W = target.width(), H = target.height();
    Bitmap32 out(W + 2 * B, H + 2 * B);
    // An ornament chosen but missing (empty) leaves the band transparent.
    if (ornament) TilePicture(*ornament, out);
    else out.clear(bandColour);
    for (int y = B - C; y < B + H + C; ++y) {
        Color32* line = out.scanLine(y);
        std::fill(line + (B - C), line + (B + W + C), contourColour);
    }
    DrawAt(out, B, B, target);
    out.copyAttributesFrom(target);
    return out;
}

BorderedTarget BorderTarget(const Bitmap32& target, const FloatRect& placement, const BorderSettings& s) {
    std::optional<Bitmap32> ornament;
    if (s.ornament > 0) {
        const std::string path = OrnamentPath(s.ornament);
        std::error_code ec;
        ornament = std::filesystem::is_regular_file(path, ec) ? LoadPicture(path) : Bitmap32();
    }
    BorderedTarget out;
    out.picture = BorderedPicture(target, s.width, s.contour, PlatformColorToColor32(s.bandColour),
                                  PlatformColorToColor32(s.contourColour), ornament ? &*ornament : nullptr);
    const float grow = 2.f * static_cast<float>(std::max(s.width, 0));
    out.placement = placement;
    out.placement.right += grow;
    out.placement.bottom += grow;
    return out;
}

void ApplyBorder(Document& doc, const BorderSettings& s) {
    const bool onLayer = doc.bitmapSelected();
    if (!onLayer && doc.canvasEmpty()) return;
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
    if (!doc.bitmapSelected()) return;
    DocumentEdit edit(doc, UndoKind::Effect, "Снять маску");
    edit.SetPixels(*doc.selection(), std::move(unmasked));
    edit.Commit();
}

}  // namespace viramo
