#include "core/document/ViewRender.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "core/document/Pyramid.h"
#include "core/document/ViewRenderSampling.h"
#include "core/gfx/Blend.h"
#include "core/gfx/Transform.h"
#include "core/util/Numbers.h"
#include "core/util/Parallel.h"

namespace viramo {

namespace {

// Shown pixels kept around the visible part of a reduced picture, so that a
// small scroll or move needs no resampling.
constexpr int kTileMargin = 128;
// Pyramids of pictures this small are quicker to make than to ask for.
constexpr std::size_t kInlinePyramidPixels = std::size_t{1} << 20;

Rect Union(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool Contains(const Rect& outer, const Rect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

FloatRect toBuffer(const ViewGeometry& g, const FloatRect& p) {
    return FloatRect{static_cast<float>(g.originX + p.left * g.scale), static_cast<float>(g.originY + p.top * g.scale),
                     static_cast<float>(g.originX + p.right * g.scale),
                     static_cast<float>(g.originY + p.bottom * g.scale)};
}

// How many times a w0 x h0 picture can be halved and stay at least w x h.
int HalvingsFor(int w0, int h0, int w, int h) {
    int k = 0;
    for (;;) {
        const int hw = (w0 + 1) / 2, hh = (h0 + 1) / 2;
        if (hw < w || hh < h || (hw == w0 && hh == h0)) return k;
        w0 = hw;
        h0 = hh;
        ++k;
    }
}

// A step of the frame with what it draws from, 1:1: the picture itself when
// shown at its own size, else the kept shown part.
struct Step {
    ViewCache::PlanStep plan;
    const Bitmap32* direct = nullptr;
    ViewCache::Tile* tile = nullptr;
    // Set when the shown part is made anew: its rows are made in the band
    // that draws them, while they are still in the cache.
    std::shared_ptr<const ShownSampler> sampler;
};

// The rows of a shown part in the band top..bottom of the buffer, made.
void MakeTileRows(const Step& s, int top, int bottom) {
    ViewCache::Tile& t = *s.tile;
    const int oy = s.plan.shown.top + t.region.top;
    const int first = std::max(0, top - oy), last = std::min(t.region.height(), bottom - oy);
    if (first < last)
        s.sampler->rows(first, last, t.pixels.get() + static_cast<std::ptrdiff_t>(first) * t.region.width(),
                        t.region.width());
}

void FillBackgroundRect(Bitmap32& buffer, const ViewBackground& bg, const Rect& r) {
    for (int y = r.top; y < r.bottom; ++y) {
        Color32* row = buffer.scanLine(y);
        if (!bg.chess) {
            std::fill(row + r.left, row + r.right, bg.color | 0xFF000000u);
            continue;
        }
        const int ry = (y >> 3) & 1;
        for (int x = r.left; x < r.right; ++x) row[x] = ((x >> 3) & 1) == ry ? 0x1FB0B0B0u : 0xFFFFFFFFu;
    }
}

void DrawStep(Bitmap32& buffer, const Step& s, const Rect& within) {
    if (within.empty()) return;
    if (s.direct) {
        // One picture pixel per buffer pixel: the stretched drawing would copy
        // or blend rows just so.
        const Bitmap32& b = *s.direct;
        const Rect clip = Intersect(within, s.plan.shown);
        for (int y = clip.top; y < clip.bottom; ++y)
            CombineShown(b.scanLine(y - s.plan.shown.top) + (clip.left - s.plan.shown.left),
                         buffer.scanLine(y) + clip.left, clip.width(), s.plan.mode, s.plan.master);
        return;
    }
    const Rect clip = Intersect(within, s.plan.shown);
    if (clip.empty()) return;
    const ViewCache::Tile& t = *s.tile;
    const int ox = s.plan.shown.left + t.region.left, oy = s.plan.shown.top + t.region.top;
    for (int y = clip.top; y < clip.bottom; ++y)
        CombineShown(t.row(y - oy) + (clip.left - ox), buffer.scanLine(y) + clip.left, clip.width(),
                    s.plan.mode, s.plan.master);
}

}  // namespace

std::vector<ViewCache::PyramidRequest> ViewCache::takePyramidRequests() {
    std::vector<PyramidRequest> r;
    r.swap(requests_);
    return r;
}

void ViewCache::addPyramid(const void* key, std::uint64_t version, std::vector<Bitmap32> levels) {
    Entry& e = entries_[key];
    if (version < e.pyramidVersion) return;  // the picture changed after the request
    e.pyramidVersion = version;
    e.levels = std::move(levels);
    e.pyramidReady = true;
    e.pyramidRequested = false;
}

bool ViewCache::hasPyramid(const void* key, std::uint64_t version) const {
    const auto it = entries_.find(key);
    return it != entries_.end() && it->second.pyramidReady && it->second.pyramidVersion == version;
}

void FillBackground(Bitmap32& buffer, const ViewBackground& bg) { FillBackgroundRows(buffer, bg, 0, buffer.height()); }

void FillBackgroundRows(Bitmap32& buffer, const ViewBackground& bg, int top, int bottom) {
    FillBackgroundRect(buffer, bg, Rect{0, top, buffer.width(), bottom});
}

void PaintFrameArea(Bitmap32& buffer, const Rect& r, std::uint8_t shade) {
    const int w = r.width(), h = r.height();
    if (w <= 0 || h <= 0) return;
    Bitmap32 grey(w, h);
    AffineTransformation t;
    t.srcRect = FloatRect{static_cast<float>(r.left - h / 2.0), static_cast<float>(r.top - w / 2.0),
                          static_cast<float>(r.right + h / 2.0), static_cast<float>(r.bottom + w / 2.0)};
    t.translate(-r.left, -r.top);
    t.translate(-w / 2.0, -h / 2.0);
    const double s = std::pow(10.0, 0.0001);
    t.scale(s, s);
    t.translate(w / 2.0, h / 2.0);
    const StretchFilter savedFilter = buffer.filter;
    const DrawMode savedMode = buffer.drawMode;
    buffer.filter = StretchFilter::Linear;
    buffer.drawMode = DrawMode::Opaque;
    Transform(grey, buffer, t);
    buffer.filter = savedFilter;
    buffer.drawMode = savedMode;
    Color32* p = grey.bits();
    for (size_t i = 0; i < grey.pixelCount(); ++i) p[i] = GreyOf(p[i]);
    grey.drawMode = DrawMode::Blend;
    grey.masterAlpha = shade;
    DrawAt(buffer, r.left, r.top, grey);
}

Rect RenderView(const Document& doc, const ViewGeometry& g, const ViewBackground& bg, Bitmap32& buffer,
                ViewCache& cache) {
    bool whole = !cache.frameValid_;
    if (buffer.width() != g.width || buffer.height() != g.height) {
        buffer.setSize(g.width, g.height);
        whole = true;
    }
    for (auto& [key, e] : cache.entries_) e.seen = false;

    // First decide what to draw, making the shown parts of reduced pictures
    // (from the pyramid level just above the zoom); then draw it.
    std::vector<Step> steps;
    auto planBitmap = [&](const void* key, std::uint64_t version, const Bitmap32& b, const FloatRect& p,
                          const Rect& clip) {
        ViewCache::Entry& e = cache.entries_[key];
        e.seen = true;
        if (e.pyramidVersion != version) {
            e.levels.clear();
            e.pyramidReady = e.pyramidRequested = false;
            e.pyramidVersion = version;
        }
        if (b.empty()) return;
        // A picture drawn with a filter gets its pyramid when it arrives, so
        // the first frame after a zoom step already finds it.
        auto ask = [&] {
            if (e.pyramidRequested) return;
            cache.requests_.push_back(ViewCache::PyramidRequest{key, version, &b});
            e.pyramidRequested = true;
        };
        const bool makeHere = cache.buildPyramidsHere || b.pixelCount() <= kInlinePyramidPixels;
        if (b.filter != StretchFilter::Nearest && !e.pyramidReady && !makeHere) ask();
        FloatRect r = toBuffer(g, p);
        if (r.left > r.right) std::swap(r.left, r.right);
        if (r.top > r.bottom) std::swap(r.top, r.bottom);
        const Rect visible = Intersect(clip, buffer.boundsRect());
        if (visible.empty() || r.right <= static_cast<float>(visible.left) ||
            r.left >= static_cast<float>(visible.right) || r.bottom <= static_cast<float>(visible.top) ||
            r.top >= static_cast<float>(visible.bottom))
            return;
        const int x = RndI(r.left), y = RndI(r.top);
        const int w = RndI(r.right) - x, h = RndI(r.bottom) - y;
        if (w <= 0 || h <= 0) return;
        Step s;
        const std::uint8_t master = key == bg.shownOpaque ? std::uint8_t{255} : b.masterAlpha;
        s.plan = ViewCache::PlanStep{key,   version, Rect{x, y, x + w, y + h}, visible, b.filter, b.drawMode, master,
                                     false, false};
        if (w == b.width() && h == b.height()) {
            s.direct = &b;  // one picture pixel a buffer pixel: drawn from the picture itself
            steps.push_back(s);
            return;
        }
        const Rect shownVisible = Intersect(s.plan.shown, visible);
        if (shownVisible.empty()) return;
        const Rect needed{shownVisible.left - x, shownVisible.top - y, shownVisible.right - x, shownVisible.bottom - y};
        // Reduced: the smallest halving still at least as large as shown, as a
        // shrinking filter would see it; enlarged, or nearest: the picture.
        const Bitmap32* from = &b;
        StretchFilter filter = b.filter;
        int level = -1;
        bool provisional = false;
        const int k = b.filter == StretchFilter::Nearest ? 0 : HalvingsFor(b.width(), b.height(), w, h);
        if (k > 0) {
            if (!e.pyramidReady && makeHere) {
                e.levels = BuildPyramid(b);
                e.pyramidReady = true;
            }
            if (e.pyramidReady && !e.levels.empty()) {
                level = std::min(k, static_cast<int>(e.levels.size())) - 1;
                from = &e.levels[static_cast<size_t>(level)];
            } else {
                ask();
                provisional = true;
                filter = StretchFilter::Nearest;
            }
        }
        s.plan.provisional = provisional;
        ViewCache::Tile& t = e.tile;
        const bool fits = e.hasTile && t.version == version && t.filter == b.filter && t.width == w &&
                          t.height == h && t.level == level && t.provisional == provisional &&
                          Contains(t.region, needed);
        if (!fits) {
            const Rect region = Intersect(Rect{needed.left - kTileMargin, needed.top - kTileMargin,
                                               needed.right + kTileMargin, needed.bottom + kTileMargin},
                                          Rect{0, 0, w, h});
            const std::size_t count = static_cast<std::size_t>(region.width()) * static_cast<std::size_t>(region.height());
            e.hasTile = false;  // until it is whole again, should anything below throw
            if (count > t.capacity) {
                t.pixels.reset();
                t.capacity = 0;
                t.pixels.reset(new Color32[count]);
                t.capacity = count;
            }
            s.sampler = std::make_shared<const ShownSampler>(*from, filter, w, h, region);
            t.version = version;
            t.filter = b.filter;
            t.width = w;
            t.height = h;
            t.level = level;
            t.provisional = provisional;
            t.region = region;
        }
        s.tile = &t;
        steps.push_back(s);
    };

    const Bitmap32& canvas = doc.canvas();
    const FloatRect canvasRect{0, 0, static_cast<float>(canvas.width()), static_cast<float>(canvas.height())};
    planBitmap(&canvas, doc.canvasVersion(), canvas, canvasRect, buffer.boundsRect());
    const FloatRect cr = toBuffer(g, canvasRect);
    const Rect canvasClip{static_cast<int>(std::ceil(cr.left - 0.5)), static_cast<int>(std::ceil(cr.top - 0.5)),
                          static_cast<int>(std::ceil(cr.right - 0.5)), static_cast<int>(std::ceil(cr.bottom - 0.5))};
    const std::uint8_t shade = static_cast<std::uint8_t>(std::clamp(doc.areaShade(), 0, 255));
    for (int i = 0; i < doc.layerCount(); ++i) {
        const Layer& l = doc.layer(i);
        if (l.isBitmap()) {
            if (!l.visible) {
                cache.entries_[&l].seen = true;  // hidden, not gone: its pyramid stays
                continue;
            }
            const Rect clip = l.cropped ? canvasClip : buffer.boundsRect();
            planBitmap(&l, l.pixelVersion, l.bitmap, l.location, clip);
        } else if (l.isFrame() && l.visible) {
            const FloatRect r = toBuffer(g, l.location);
            const Rect area{RndI(std::min(r.left, r.right)), RndI(std::min(r.top, r.bottom)),
                            RndI(std::max(r.left, r.right)), RndI(std::max(r.top, r.bottom))};
            Step s;
            s.plan.shown = Intersect(area, buffer.boundsRect());
            s.plan.clip = buffer.boundsRect();
            s.plan.master = shade;
            s.plan.frame = true;
            steps.push_back(s);
        }
    }
    // Pictures no longer in the document go; those not shown keep only their pyramid.
    for (auto it = cache.entries_.begin(); it != cache.entries_.end();) {
        if (!it->second.seen) {
            it = cache.entries_.erase(it);
            continue;
        }
        ++it;
    }
    for (auto& entry : cache.entries_) {
        auto& e = entry.second;
        const auto* tile = &e.tile;
        const bool drawn = std::any_of(steps.begin(), steps.end(), [tile](const Step& s) { return s.tile == tile; });
        if (!drawn && e.hasTile) {
            e.hasTile = false;
            e.tile.pixels.reset();
            e.tile.capacity = 0;
        }
    }

    // What differs from the frame the buffer holds.
    std::vector<ViewCache::PlanStep> plan;
    plan.reserve(steps.size());
    for (const Step& s : steps) plan.push_back(s.plan);
    whole = whole || cache.frameBuffer_ != &buffer || cache.frameBits_ != buffer.bits() ||
            !(cache.frameGeometry_ == g) || !(cache.frameBackground_ == bg) || plan.size() != cache.framePlan_.size();
    Rect dirty;
    bool frames = false;
    for (size_t i = 0; i < plan.size() && !whole; ++i) {
        const ViewCache::PlanStep &now = plan[i], &before = cache.framePlan_[i];
        frames = frames || now.frame;
        if (now == before) continue;
        if (now.key != before.key || now.frame != before.frame) whole = true;
        dirty = Union(dirty, Union(Intersect(now.shown, now.clip), Intersect(before.shown, before.clip)));
    }
    // A frame layer's look reads the buffer around it: it is painted with the whole frame.
    if (whole || (frames && !dirty.empty())) dirty = buffer.boundsRect();
    cache.frameValid_ = false;  // until the frame below is drawn whole
    cache.frameBuffer_ = &buffer;
    cache.frameBits_ = buffer.bits();
    cache.frameGeometry_ = g;
    cache.frameBackground_ = bg;
    cache.framePlan_ = std::move(plan);

    // Drawn in horizontal bands, one per core, up to each frame layer; a
    // shown part made anew is made band by band just before it is drawn.
    long long sampling = 0;
    for (const Step& s : steps)
        if (s.sampler) sampling += s.sampler->work(s.tile->region.height());
    size_t first = 0;
    bool background = true;
    while (!dirty.empty() && first <= steps.size()) {
        size_t last = first;
        while (last < steps.size() && !steps[last].plan.frame) ++last;
        const long long work = static_cast<long long>(dirty.width()) * dirty.height() *
                                   static_cast<long long>(last - first + (background ? 1 : 0)) +
                               sampling;
        ParallelRows(dirty.height(), work, [&](int top, int bottom) {
            const Rect band{dirty.left, dirty.top + top, dirty.right, dirty.top + bottom};
            if (background) FillBackgroundRect(buffer, bg, band);
            for (size_t i = first; i < last; ++i) {
                if (steps[i].sampler) MakeTileRows(steps[i], band.top, band.bottom);
                DrawStep(buffer, steps[i], Intersect(steps[i].plan.clip, band));
            }
        });
        background = false;
        if (last == steps.size()) break;
        PaintFrameArea(buffer, steps[last].plan.shown, shade);  // reads around itself: not split into bands
        first = last + 1;
    }
    // The margins of shown parts made anew, outside the rows just drawn.
    for (const Step& s : steps) {
        if (!s.sampler) continue;
        const ViewCache::Tile& t = *s.tile;
        const int oy = s.plan.shown.top + t.region.top;
        const int drawnFirst = dirty.empty() ? 0 : std::clamp(dirty.top - oy, 0, t.region.height());
        const int drawnLast = dirty.empty() ? 0 : std::clamp(dirty.bottom - oy, drawnFirst, t.region.height());
        for (const auto& [a, b] : {std::pair{0, drawnFirst}, std::pair{drawnLast, t.region.height()}})
            if (a < b)
                ParallelRows(b - a, s.sampler->work(b - a), [&, a = a](int from, int to) {
                    s.sampler->rows(a + from, a + to,
                                    t.pixels.get() + static_cast<std::ptrdiff_t>(a + from) * t.region.width(),
                                    t.region.width());
                });
    }
    for (Step& s : steps)
        if (s.sampler) cache.entries_.at(s.plan.key).hasTile = true;
    cache.frameValid_ = true;
    return dirty;
}

}  // namespace viramo
