#pragma once
// Painting one frame of the editor's view: the background, the canvas image
// and the layers at the view's zoom, only the part the view shows, and of
// that only what differs from the frame before.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/document/Document.h"

namespace viramo {

struct ViewGeometry {
    double scale = 1;                  // buffer pixels per canvas pixel
    double originX = 0, originY = 0;   // where canvas point (0, 0) falls in the buffer
    int width = 0, height = 0;         // buffer size
    friend bool operator==(const ViewGeometry&, const ViewGeometry&) = default;
};

// How the view draws what is not the document's own: its background, and a
// layer shown at full opacity whatever its master alpha (the target of a
// tone dialog, while the dialog is open).
struct ViewBackground {
    bool chess = false;            // fixed 8 x 8 checkerboard, grey $1FB0B0B0 and white
    Color32 color = 0xFF808080;    // plain colour otherwise
    const Layer* shownOpaque = nullptr;
    friend bool operator==(const ViewBackground&, const ViewBackground&) = default;
};

// What the view keeps between frames. Per picture (canvas or layer bitmap):
// its pyramid of halved copies, made once per change of its pixels, and the
// visible part of it at the size shown (with a margin, so a small scroll needs
// no resampling). And the last frame's plan, so the next frame repaints only
// the rectangles where something moved or changed.
class ViewCache {
public:
    // On (the default), a pyramid a frame needs is built there and then. Off,
    // the frame shows the full picture sampled to the nearest pixel meanwhile,
    // and the pyramid is asked for through takePyramidRequests, to be built
    // elsewhere and handed back with addPyramid.
    bool buildPyramidsHere = true;

    struct PyramidRequest {
        const void* key = nullptr;
        std::uint64_t version = 0;
        const Bitmap32* bitmap = nullptr;  // the document's picture: read it before the document changes
    };
    // Pyramids asked for since the last call, each picture version once.
    std::vector<PyramidRequest> takePyramidRequests();
    // Installs a pyramid made from version of the picture key; a stale one is
    // dropped at the next frame.
    void addPyramid(const void* key, std::uint64_t version, std::vector<Bitmap32> levels);
    bool hasPyramid(const void* key, std::uint64_t version) const;

    // The next frame is painted whole.
    void forgetFrame() { frameValid_ = false; }
    // Pictures with something kept.
    std::size_t entries() const { return entries_.size(); }

    struct Tile {
        std::uint64_t version = 0;
        StretchFilter filter = StretchFilter::Nearest;
        int width = 0, height = 0;  // the shown size
        int level = -2;             // pyramid level sampled; -1 the picture itself
        bool provisional = false;   // nearest stand-in while the pyramid is made
        Rect region;                // part of the shown picture held
        // Its pixels, region.width() a row; the block is kept while it is
        // large enough, so zooming does not fault fresh memory in each time.
        std::unique_ptr<Color32[]> pixels;
        std::size_t capacity = 0;
        const Color32* row(int y) const { return pixels.get() + static_cast<std::ptrdiff_t>(y) * region.width(); }
    };
    struct Entry {
        std::uint64_t pyramidVersion = 0;
        bool pyramidRequested = false, pyramidReady = false;
        std::vector<Bitmap32> levels;
        Tile tile;
        bool hasTile = false;
        bool seen = false;
    };
    // One drawing step of a frame, with all that decides its pixels.
    struct PlanStep {
        const void* key = nullptr;  // the picture; null for a frame layer
        std::uint64_t version = 0;
        Rect shown;  // where the picture is shown in the buffer; a frame layer's area
        Rect clip;   // visible part of the buffer it may paint
        StretchFilter filter = StretchFilter::Nearest;
        DrawMode mode = DrawMode::Opaque;
        std::uint8_t master = 255;
        bool provisional = false;
        bool frame = false;
        friend bool operator==(const PlanStep&, const PlanStep&) = default;
    };

private:
    friend Rect RenderView(const Document&, const ViewGeometry&, const ViewBackground&, Bitmap32&, ViewCache&);
    std::unordered_map<const void*, Entry> entries_;
    std::vector<PyramidRequest> requests_;
    // The frame the buffer holds.
    bool frameValid_ = false;
    const Bitmap32* frameBuffer_ = nullptr;
    const Color32* frameBits_ = nullptr;
    ViewGeometry frameGeometry_;
    ViewBackground frameBackground_;
    std::vector<PlanStep> framePlan_;
};

// Paints the frame into buffer (resized to the geometry). The rubber band is
// left to the caller, which draws its handles on top. When buffer is the one
// painted last with this cache, only what differs from that frame is painted
// again; the rectangle painted is returned (empty when nothing changed).
Rect RenderView(const Document& doc, const ViewGeometry& g, const ViewBackground& bg, Bitmap32& buffer,
                ViewCache& cache);

// A frame layer's look: the part of the buffer under r turned grey (through a
// transformation that magnifies it by 10^0.0001 about its centre, practically
// 1:1) and blended back with master alpha shade.
void PaintFrameArea(Bitmap32& buffer, const Rect& r, std::uint8_t shade);

void FillBackground(Bitmap32& buffer, const ViewBackground& bg);
void FillBackgroundRows(Bitmap32& buffer, const ViewBackground& bg, int top, int bottom);

}  // namespace viramo
