/*
 * Holds the undo and redo records in two deques, newest at the back, in one of two modes chosen by
 * steps_. With one step, each side keeps a single record that is reused, and clearing it only sets
 * its kind to None. With more steps, records are pushed and popped, and each side is capped at
 * steps_. An undo or redo takes undoTop() or redoTop(), fills the record from opposite(), then
 * calls moved(); pending_ carries that record between the two calls.
 */
#include "core/document/UndoHistory.h"

#include <algorithm>

#include "core/document/EditJournal.h"

namespace viramo {

UndoStep::UndoStep() = default;
UndoStep::~UndoStep() = default;
UndoStep::UndoStep(UndoStep&&) noexcept = default;
UndoStep& UndoStep::operator=(UndoStep&&) noexcept = default;

// Counts four bytes per pixel plus the journal's own count: a 100 x 50 image gives 20000.
std::uint64_t UndoStep::bytes() const {
    std::uint64_t n = static_cast<std::uint64_t>(image.pixelCount()) * 4;
    if (journal) n += journal->bytes();
    return n;
}

// setSteps(1) leaves one record on each side, so back() in record(), opposite() and moved() has
// something to return from the start.
UndoHistory::UndoHistory() { setSteps(1); }
UndoHistory::~UndoHistory() = default;

void UndoHistory::setSteps(int steps) {
    steps_ = std::max(1, steps);
    auto keep = [this](std::deque<UndoStep>& side) {
        // Records of kind None go first, so switching from several steps to one keeps the newest
        // real record: an undo side [A, B, C] keeps C.
        side.erase(std::remove_if(side.begin(), side.end(), [](const UndoStep& s) { return s.kind == UndoKind::None; }),
                   side.end());
        if (oneStep()) {
            // The one record of each side, "none" when there is nothing to take back.
            while (side.size() > 1) side.pop_front();
            if (side.empty()) side.emplace_back();
        } else {
            limit(side);
        }
    };
    keep(undo_);
    keep(redo_);
}

void UndoHistory::clear() {
    if (oneStep()) {
        // The one-step records only lose their kind; their other fields stay as they were.
        undo_.back().kind = UndoKind::None;
        redo_.back().kind = UndoKind::None;
        return;
    }
    undo_.clear();
    redo_.clear();
}

int UndoHistory::undoCount() const {
    return static_cast<int>(
        std::count_if(undo_.begin(), undo_.end(), [](const UndoStep& s) { return s.kind != UndoKind::None; }));
}

int UndoHistory::redoCount() const {
    return static_cast<int>(
        std::count_if(redo_.begin(), redo_.end(), [](const UndoStep& s) { return s.kind != UndoKind::None; }));
}

std::uint64_t UndoHistory::bytes() const {
    std::uint64_t n = 0;
    for (const auto* side : {&undo_, &redo_})
        for (const UndoStep& s : *side) n += s.bytes();
    return n;
}

UndoView UndoHistory::view() const {
    // Static, so the references in UndoView stay valid when a side is empty.
    static const Bitmap32 kNone;
    const UndoStep* u = undo_.empty() ? nullptr : &undo_.back();
    const UndoStep* r = redo_.empty() ? nullptr : &redo_.back();
    return UndoView{u ? u->kind : UndoKind::None, u ? u->layerIndex : kCanvasLayerIndex,
                    u ? u->image : kNone,         u ? u->placement : FloatRect{},
                    r ? r->kind : UndoKind::None, r ? r->layerIndex : kCanvasLayerIndex,
                    r ? r->image : kNone,         r ? r->placement : FloatRect{},
                    u ? u->cropOffsetX : 0,       u ? u->cropOffsetY : 0,
                    r ? r->cropOffsetX : 0,       r ? r->cropOffsetY : 0};
}

void UndoHistory::limit(std::deque<UndoStep>& side) {
    while (static_cast<int>(side.size()) > steps_) side.pop_front();
}

UndoStep& UndoHistory::record() {
    if (oneStep()) return undo_.back();
    redo_.clear();
    // Popping before the push keeps the size at most steps_: with 3 steps and 3 records, the
    // oldest goes and the count stays 3.
    if (static_cast<int>(undo_.size()) >= steps_) undo_.pop_front();
    undo_.emplace_back();
    return undo_.back();
}

UndoStep& UndoHistory::opposite(bool forUndo) {
    if (oneStep()) return forUndo ? redo_.back() : undo_.back();
    // Any earlier pending_ that moved() did not take is replaced here.
    pending_ = std::make_unique<UndoStep>();
    return *pending_;
}

// Must follow opposite() for the same direction, or there is no pending_ record to move.
void UndoHistory::moved(bool forUndo) {
    std::deque<UndoStep>& from = forUndo ? undo_ : redo_;
    std::deque<UndoStep>& to = forUndo ? redo_ : undo_;
    if (oneStep()) {
        from.back().kind = UndoKind::None;
        return;
    }
    from.pop_back();
    if (pending_) {
        to.push_back(std::move(*pending_));
        pending_.reset();
        limit(to);
    }
}

void UndoHistory::setCropOffset(int x, int y) {
    if (undo_.empty()) return;
    undo_.back().cropOffsetX = x;
    undo_.back().cropOffsetY = y;
}

// Only the newest record of each side is adjusted. Deleting index 2 turns a record of layer 2 into
// None and one of layer 4 into layer 3; the canvas index 777 stays as it is.
void UndoHistory::layerDeleted(int index) {
    for (auto* side : {&undo_, &redo_}) {
        if (side->empty()) continue;
        UndoStep& s = side->back();
        if (s.layerIndex == index) s.kind = UndoKind::None;
        if (s.layerIndex != kCanvasLayerIndex && s.layerIndex > index) --s.layerIndex;
    }
}

bool UndoHistory::trim(std::uint64_t budget) {
    bool dropped = false;
    // bytes() is summed again on each pass. The loop stops while still over budget once only the
    // newest undo record (and, with one step, the redo record) is left.
    while (bytes() > budget) {
        if (undo_.size() > 1) undo_.pop_front();
        else if (!redo_.empty() && !oneStep()) redo_.pop_front();
        else break;
        dropped = true;
    }
    return dropped;
}

}  // namespace viramo
