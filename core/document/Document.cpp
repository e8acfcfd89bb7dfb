/*
 * Implements the document's reads and its named operations. Each operation opens a DocumentEdit of
 * its undo kind, makes its changes through it and commits, so the layer stack, selection and
 * placements change only through that edit; operations called inside another, such as
 * DropFrameLayer inside AddPhotograph, join the edit already open. Reads such as LayerAt, Flatten
 * and TakeSnapshot walk the stack without changing it. Listeners are told through notify, which
 * works on a copy of the list.
 */
#include "core/document/Document.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "core/document/DocumentEdit.h"
#include "core/gfx/Blend.h"
#include "core/gfx/Resample.h"
#include "core/util/Numbers.h"

namespace viramo {

// Process-wide and atomic, so every call on any thread gets a distinct value; the first is 1.
std::uint64_t NextPixelVersion() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

Document::Document() : canvasVersion_(NextPixelVersion()) {}

Document::~Document() = default;

int Document::indexOf(const Layer* layer) const {
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].get() == layer) return static_cast<int>(i);
    return -1;
}

int Document::bitmapLayerCount() const {
    return static_cast<int>(std::count_if(layers_.begin(), layers_.end(), [](const auto& l) { return l->isBitmap(); }));
}

Layer& Document::insertLayer(std::unique_ptr<Layer> layer, int index) {
    // An out-of-range index puts the layer at the bottom or the top rather than failing.
    index = std::clamp(index, 0, layerCount());
    // The reference is taken before the pointer is moved into the vector, after which layer is
    // empty.
    Layer& ref = *layer;
    layers_.insert(layers_.begin() + index, std::move(layer));
    return ref;
}

std::unique_ptr<Layer> Document::takeLayer(int index) {
    // The index is not checked: the caller must pass one inside the stack.
    std::unique_ptr<Layer> l = std::move(layers_[static_cast<size_t>(index)]);
    layers_.erase(layers_.begin() + index);
    return l;
}

// ---- Named operations

void Document::SetSelection(const Layer* layer) {
    DocumentEdit edit(*this, UndoKind::None);
    edit.Select(layer);
    edit.Commit();
}

void Document::setCanvas(Bitmap32 picture) {
    DocumentEdit edit(*this, UndoKind::None);
    edit.SetCanvas(std::move(picture));
    edit.Commit();
}

void Document::ResetDocument(Zoom zoom) {
    DocumentEdit edit(*this, UndoKind::None);
    edit.Reset(zoom);
    edit.Commit();
}

const Layer& Document::CreateFrameLayer(double cx, double cy, int tag) {
    DocumentEdit edit(*this, UndoKind::None);
    auto frame = std::make_unique<Layer>();
    frame->kind = LayerKind::Frame;
    frame->tag = tag;
    frame->location = FloatRect{static_cast<float>(cx - 32), static_cast<float>(cy - 32), static_cast<float>(cx + 32),
                                static_cast<float>(cy + 32)};
    const Layer& made = edit.Append(std::move(frame));
    edit.Commit();
    return made;
}

void Document::DropFrameLayer() {
    for (int i = 0; i < layerCount(); ++i) {
        if (layer(i).isFrame()) {
            DocumentEdit edit(*this, UndoKind::None);
            edit.Remove(layer(i));
            edit.Select(nullptr);
            edit.Commit();
            return;
        }
    }
}

const Layer& Document::AddPhotograph(Bitmap32 picture, int cx, int cy) {
    DocumentEdit edit(*this, UndoKind::Layers, "Добавить фотографию");
    // Joins the edit opened above, so removing the frame and adding the photograph are one undo
    // step.
    DropFrameLayer();
    auto l = std::make_unique<Layer>();
    l->bitmap = std::move(picture);
    // The photograph is made fully opaque, whatever alpha it came with.
    l->bitmap.setAllAlpha(255);
    l->bitmap.drawMode = DrawMode::Blend;
    l->bitmap.filter = StretchFilter::Linear;
    double w = l->bitmap.width(), h = l->bitmap.height();
    // Only the heights are compared: a wide picture may be wider than the canvas.
    if (h > canvas_.height()) {
        // Example: canvas height 1000 and a 3000 x 2000 picture give ratio 1.5, h = 900 and w =
        // 1350.
        const double ratio = w / h;
        h = static_cast<double>(Rnd(0.9 * canvas_.height()));
        w = static_cast<double>(Rnd(ratio * h));
    }
    // Centred on (cx, cy): half the width and height on each side.
    l->location = FloatRect{static_cast<float>(cx - w / 2), static_cast<float>(cy - h / 2),
                            static_cast<float>(cx + w / 2), static_cast<float>(cy + h / 2)};
    const Layer& added = edit.Append(std::move(l));
    edit.Select(&added);
    edit.Commit();
    return added;
}

const Layer& Document::AdoptLayer(std::unique_ptr<Layer> layer) {
    DocumentEdit edit(*this, UndoKind::Layers);
    const Layer& added = edit.Append(std::move(layer));
    edit.Commit();
    return added;
}

const Layer* Document::CloneSelection() {
    if (!bitmapSelected()) return nullptr;
    DocumentEdit edit(*this, UndoKind::Layers, "Клонировать");
    auto l = std::make_unique<Layer>();
    l->bitmap = selection_->bitmap;
    l->bitmap.drawMode = DrawMode::Blend;
    const FloatRect& s = selection_->location;
    l->location = FloatRect{s.left + 30, s.top + 30, s.right + 30, s.bottom + 30};
    const Layer& clone = edit.Append(std::move(l));
    edit.Select(&clone);
    edit.Commit();
    return &clone;
}

void Document::DeleteSelection() {
    if (!selection_) return;
    DocumentEdit edit(*this, UndoKind::Layers, "Удалить");
    // Its index is taken for the undo records before Remove takes the layer out of the stack.
    const Layer& gone = *selection_;
    edit.LayerDeleted(indexOf(&gone));
    edit.Select(nullptr);
    edit.Remove(gone);
    edit.Commit();
}

void Document::SetLayerIndex(const Layer& layer, int index) {
    const int from = indexOf(&layer);
    if (from < 0) return;
    // Example: with 5 layers, MoveUp on index 4 asks for 5, which is clamped to 4 and equals from,
    // so nothing is recorded.
    index = std::clamp(index, 0, layerCount() - 1);
    if (index == from) return;
    // Frames are editing aids: moving them is no step of the history.
    DocumentEdit edit(*this, layer.isBitmap() ? UndoKind::Layers : UndoKind::None, "Порядок слоёв");
    edit.Move(layer, index);
    edit.Commit();
}

void Document::BringToFront() {
    if (selection_) SetLayerIndex(*selection_, layerCount() - 2);
}
void Document::SendToBack() {
    if (selection_) SetLayerIndex(*selection_, 0);
}
void Document::MoveUp() {
    if (selection_) SetLayerIndex(*selection_, indexOf(selection_) + 1);
}
void Document::MoveDown() {
    if (selection_) SetLayerIndex(*selection_, indexOf(selection_) - 1);
}

void Document::SetLayerLocation(const Layer& layer, const FloatRect& location) {
    DocumentEdit edit(*this, layer.isBitmap() ? UndoKind::Layers : UndoKind::None, "Перемещение слоя");
    edit.SetPlacement(layer, location);
    edit.Commit();
}

ResizeResult Document::DragRubberBand(const FloatRect& proposed, DragState drag, ResizeContext ctx) {
    if (!selection_) return ResizeResult{proposed, false, {}};
    // Proportions are kept only for a bitmap layer, the only kind whose pixel size is passed on.
    ctx.keepProportions = ctx.keepProportions && bitmapSelected();
    if (bitmapSelected()) {
        ctx.bitmapWidth = selection_->bitmap.width();
        ctx.bitmapHeight = selection_->bitmap.height();
    }
    ctx.cropPanelVisible = selection_->isFrame() && selection_->tag == kCropFrameTag;
    ResizeResult r = RubberBandResizing(selection_->location, proposed, drag, ctx);
    SetLayerLocation(*selection_, r.location);
    // Even a frame move, which records no undo step, marks the document changed.
    if (r.changed) modifiedMark_ = kMarkChanged;
    return r;
}

namespace {
// The selected bitmap layer's settings, changed by one field.
template <class Change>
void changeSettings(Document& doc, Change&& change) {
    if (!doc.bitmapSelected()) return;
    DocumentEdit edit(doc, UndoKind::None);
    // Reads all current settings, changes one field and writes them back, with no undo step.
    LayerSettings s = SettingsOf(*doc.selection());
    change(s);
    edit.SetSettings(*doc.selection(), s);
    edit.Commit();
}
}  // namespace

void Document::SetLayerOpacity(int alpha) {
    // Example: 300 becomes 255 and -5 becomes 0 before the cast to 8 bits.
    changeSettings(*this,
                   [&](LayerSettings& s) { s.masterAlpha = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255)); });
}

void Document::SetLayerInterpolation(bool linear) {
    changeSettings(*this,
                   [&](LayerSettings& s) { s.filter = linear ? StretchFilter::Linear : StretchFilter::Nearest; });
}

void Document::SetAllInterpolation(bool linear) {
    const StretchFilter f = linear ? StretchFilter::Linear : StretchFilter::Nearest;
    DocumentEdit edit(*this, UndoKind::None);
    // The canvas takes the same filter as the layers.
    LayerSettings c = AttributesOf(canvas_);
    c.filter = f;
    edit.SetCanvasSettings(c);
    for (auto& l : layers_) {
        if (!l->isBitmap()) continue;
        LayerSettings s = SettingsOf(*l);
        s.filter = f;
        edit.SetSettings(*l, s);
    }
    edit.Commit();
}

void Document::LayerRescaleClick() {
    if (!bitmapSelected()) return;
    const Layer& l = *selection_;
    const FloatRect& p = l.location;
    // The shown size in pixels; abs handles a flipped placement and max keeps a zero-wide one at
    // 1.
    const int w = std::max(1, std::abs(RndI(p.right) - RndI(p.left)));
    const int h = std::max(1, std::abs(RndI(p.bottom) - RndI(p.top)));
    Bitmap32 scaled = Resampled(l.bitmap, w, h, StretchFilter::Linear);
    scaled.drawMode = l.bitmap.drawMode;
    DocumentEdit edit(*this, UndoKind::None);
    // Example: a 400 x 200 bitmap shown at 200 x 100 becomes 200 x 100 pixels, and the reset below
    // gives it a placement of exactly that size, so its look stays the same.
    edit.SetPixels(l, std::move(scaled));
    LayerResetScaleClick();
    edit.Commit();
}

void Document::LayerResetScaleClick() {
    if (!bitmapSelected()) return;
    const Layer& l = *selection_;
    const FloatRect p = l.location;
    DocumentEdit edit(*this, UndoKind::None);
    // Keeps the top-left corner and makes the placement the bitmap's own size, so the layer is
    // drawn at scale 1.
    edit.SetPlacement(l, FloatRect{p.left, p.top, p.left + static_cast<float>(l.bitmap.width()),
                                   p.top + static_cast<float>(l.bitmap.height())});
    edit.Commit();
    modifiedMark_ = kMarkChanged;
}

const Layer* Document::LayerAt(double x, double y) const {
    // Top of the stack first, so the layer drawn over the others wins.
    for (int i = layerCount() - 1; i >= 0; --i) {
        const Layer& l = layer(i);
        if (l.kind == LayerKind::RubberBand || !l.visible || !l.mouseInput) continue;
        // Normalised, so a placement with right < left or bottom < top still hits; the right and
        // bottom edges are excluded.
        const double left = std::min(l.location.left, l.location.right),
                     right = std::max(l.location.left, l.location.right);
        const double top = std::min(l.location.top, l.location.bottom),
                     bottom = std::max(l.location.top, l.location.bottom);
        if (x >= left && x < right && y >= top && y < bottom) return layers_[static_cast<size_t>(i)].get();
    }
    return nullptr;
}

void Document::ClickAt(double x, double y, bool onRubberBand) {
    // A press on the rubber band targets it and leaves the selection as it is.
    const Layer* hit = onRubberBand ? rubberBand_ : LayerAt(x, y);
    DocumentEdit edit(*this, UndoKind::None);
    if (hit && !onRubberBand) edit.Select(hit);
    if (!hit) edit.Select(nullptr);
    else if (!selection_ || selection_->isFrame()) return edit.Commit();
    for (int i = 0; i < layerCount(); ++i) {
        if (layer(i).isFrame()) {
            edit.Remove(layer(i));
            break;
        }
    }
    edit.Commit();
}

Bitmap32 Document::Flatten() const {
    // An empty canvas gives a blank picture of its size, with no layers drawn.
    if (canvas_.empty()) return Bitmap32(canvas_.width(), canvas_.height());
    // Every pixel is written by the copy below: no zeroing first.
    Bitmap32 out = Bitmap32::Uninitialised(canvas_.width(), canvas_.height());
    // The canvas is the bottom of the picture: copied as it is, alpha included.
    std::copy(canvas_.bits(), canvas_.bits() + canvas_.pixelCount(), out.bits());
    // Frame layers and the rubber band are editing aids and never part of the picture.
    for (const auto& l : layers_)
        if (l->isBitmap() && l->visible && !l->bitmap.empty())
            StretchDraw(out, l->location, out.boundsRect(), l->bitmap, l->bitmap.boundsRect());
    return out;
}

DocumentSnapshot Document::TakeSnapshot() const {
    DocumentSnapshot s;
    s.taken = true;
    s.canvas = canvas_;
    for (const auto& l : layers_) {
        if (!l->isBitmap()) continue;
        // The index among the copied bitmap layers; a selected frame leaves selected at -1.
        if (l.get() == selection_) s.selected = static_cast<int>(s.layers.size());
        s.layers.push_back(*l);
    }
    s.modifiedMark = modifiedMark_;
    return s;
}

void Document::RestoreSnapshot(DocumentSnapshot snapshot) {
    DocumentEdit edit(*this, UndoKind::None);
    edit.Reset(Zoom::To100);
    edit.SetCanvas(std::move(snapshot.canvas));
    const Layer* selected = nullptr;
    for (size_t i = 0; i < snapshot.layers.size(); ++i) {
        // Appended in order, so the snapshot's bottom layer goes back to index 0.
        const Layer& in = edit.Append(std::make_unique<Layer>(std::move(snapshot.layers[i])));
        if (static_cast<int>(i) == snapshot.selected) selected = &in;
    }
    edit.Select(selected);
    // The mark of the snapshot replaces whatever mark the edit itself would leave.
    edit.LeaveMark(snapshot.modifiedMark);
    edit.Commit();
}

void Document::RenderComposite() {
    // The selection is cleared before flattening; Flatten leaves out frames and the rubber band
    // anyway.
    SetSelection(nullptr);
    composite_ = Flatten();
}

void Document::SetUndoSteps(int steps) {
    // These change only the history, not the picture, so they notify directly rather than through
    // an edit.
    history_.setSteps(steps);
    notify(kUndoChanged);
}

void Document::ForgetUndo() {
    history_.clear();
    notify(kUndoChanged);
}

void Document::addListener(DocumentListener* l) { listeners_.push_back(l); }

void Document::removeListener(DocumentListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

void Document::notify(unsigned changes) {
    // A copy, so a listener may add or remove listeners during the call without breaking the loop.
    const auto copy = listeners_;
    for (auto* l : copy) l->documentChanged(changes);
}

}  // namespace viramo
