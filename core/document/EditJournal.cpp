/*
 * Implements the undo journal as a list of entries, each holding the opposite of one change. The
 * swap methods apply a change to the document and store what it replaced; taking an entry back
 * swaps again and returns the entry that would redo it. rollBack undoes entries newest first down
 * to a given start, optionally collecting the redo entries in another journal. Entries that name a
 * layer check it is still in the stack before touching it, and each removed layer is owned by its
 * RemoveEntry until put back or given away by takeRemoved.
 */
#include "core/document/EditJournal.h"

#include <algorithm>
#include <utility>

#include "core/document/Document.h"

namespace viramo {

// Gathers the bitmap's four drawing attributes and the layer's four flags into one value;
// swapSettingsOf writes the same eight fields back.
LayerSettings SettingsOf(const Layer& l) {
    LayerSettings s;
    s.masterAlpha = l.bitmap.masterAlpha;
    s.drawMode = l.bitmap.drawMode;
    s.filter = l.bitmap.filter;
    s.outerColor = l.bitmap.outerColor;
    s.scaled = l.scaled;
    s.cropped = l.cropped;
    s.visible = l.visible;
    s.mouseInput = l.mouseInput;
    return s;
}

// Only the four bitmap attributes are set; the layer flags keep LayerSettings' defaults.
LayerSettings AttributesOf(const Bitmap32& b) {
    LayerSettings s;
    s.masterAlpha = b.masterAlpha;
    s.drawMode = b.drawMode;
    s.filter = b.filter;
    s.outerColor = b.outerColor;
    return s;
}

namespace {

// now starts as a copy of s, so the four layer flags pass through unchanged and the canvas entry's
// stored settings stay whole across repeated swaps.
void swapAttributesOf(Bitmap32& b, LayerSettings& s) {
    LayerSettings now = s;
    now.masterAlpha = b.masterAlpha;
    now.drawMode = b.drawMode;
    now.filter = b.filter;
    now.outerColor = b.outerColor;
    b.masterAlpha = s.masterAlpha;
    b.drawMode = s.drawMode;
    b.filter = s.filter;
    b.outerColor = s.outerColor;
    s = now;
}

// All eight fields are swapped, so applying the returned value again restores the layer.
void swapSettingsOf(Layer& l, LayerSettings& s) {
    LayerSettings now = SettingsOf(l);
    l.bitmap.masterAlpha = s.masterAlpha;
    l.bitmap.drawMode = s.drawMode;
    l.bitmap.filter = s.filter;
    l.bitmap.outerColor = s.outerColor;
    l.scaled = s.scaled;
    l.cropped = s.cropped;
    l.visible = s.visible;
    l.mouseInput = s.mouseInput;
    s = now;
}

}  // namespace

class EditJournal::Entry {
public:
    virtual ~Entry() = default;
    // Takes the change back and returns the entry that does it again (the
    // swaps are their own opposites), or null when there is nothing to take
    // back (the layer it names is no longer in the stack).
    virtual std::unique_ptr<Entry> takeBack(Document& doc, std::unique_ptr<Entry> self) = 0;
    virtual unsigned changes() const = 0;
    // The memory the entry keeps alive; EditJournal::bytes sums it.
    virtual std::uint64_t bytes() const { return 0; }
    // The picture kept for the canvas (layer null) or a layer, if this entry keeps one.
    virtual Bitmap32* keptPicture(const Layer*) { return nullptr; }
};

namespace {

using Entry = EditJournal::Entry;

bool inStack(const Document& doc, const Layer* l) { return l && doc.indexOf(l) >= 0; }

// Four bytes per pixel; the cast comes before the multiply, so large pixel counts do not overflow.
std::uint64_t pictureBytes(const Bitmap32& b) { return static_cast<std::uint64_t>(b.pixelCount()) * 4; }

}  // namespace

// The swaps: doing them again is doing them once more. The entries are the
// journal's own classes, so they may touch the document's fields.
class EditJournal::CanvasEntry final : public Entry {
public:
    explicit CanvasEntry(Bitmap32 p) : picture(std::move(p)) {}
    // Each swap stamps a new canvas version, both when the change is applied and when it is taken
    // back.
    static void swapIn(Document& doc, Bitmap32& p) {
        std::swap(doc.canvas_, p);
        doc.canvasVersion_ = NextPixelVersion();
    }
    std::unique_ptr<Entry> takeBack(Document& doc, std::unique_ptr<Entry> self) override {
        swapIn(doc, picture);
        return self;
    }
    unsigned changes() const override { return kCanvasChanged; }
    std::uint64_t bytes() const override { return pictureBytes(picture); }
    // Answers only for the canvas, that is a null layer.
    Bitmap32* keptPicture(const Layer* l) override { return l ? nullptr : &picture; }
    Bitmap32 picture;
};

class EditJournal::PixelsEntry final : public Entry {
public:
    PixelsEntry(Layer* l, Bitmap32 p) : layer(l), picture(std::move(p)) {}
    static void swapIn(Layer& l, Bitmap32& p) {
        std::swap(l.bitmap, p);
        l.pixelVersion = NextPixelVersion();
    }
    std::unique_ptr<Entry> takeBack(Document& doc, std::unique_ptr<Entry> self) override {
        // A layer that has left the stack is not touched, and returning null keeps this entry out
        // of the redo journal.
        if (!inStack(doc, layer)) return nullptr;
        swapIn(*layer, picture);
        return self;
    }
    unsigned changes() const override { return kLayersChanged; }
    std::uint64_t bytes() const override { return pictureBytes(picture); }
    Bitmap32* keptPicture(const Layer* l) override { return l == layer ? &picture : nullptr; }
    Layer* layer;
    Bitmap32 picture;
};

class EditJournal::SourcePhotoEntry final : public Entry {
public:
    explicit SourcePhotoEntry(Bitmap32 p) : picture(std::move(p)) {}
    std::unique_ptr<Entry> takeBack(Document& doc, std::unique_ptr<Entry> self) override {
        std::swap(doc.sourcePhoto_, picture);
        return self;
    }
    // No change bit, so taking this entry back alone notifies nobody.
    unsigned changes() const override { return 0; }
    std::uint64_t bytes() const override { return pictureBytes(picture); }
    Bitmap32 picture;
};

class EditJournal::PlacementEntry final : public Entry {
public:
    PlacementEntry(Layer* l, FloatRect r) : layer(l), location(r) {}
    std::unique_ptr<Entry> takeBack(Document& doc, std::unique_ptr<Entry> self) override {
        if (!inStack(doc, layer)) return nullptr;
        std::swap(layer->location, location);
        return self;
    }
    unsigned changes() const override { return kLayersChanged; }
    Layer* layer;
    FloatRect location;
};

class EditJournal::SettingsEntry final : public Entry {
public:
    SettingsEntry(Layer* l, LayerSettings s) : layer(l), settings(s) {}
    std::unique_ptr<Entry> takeBack(Document& doc, std::unique_ptr<Entry> self) override {
        if (!inStack(doc, layer)) return nullptr;
        swapSettingsOf(*layer, settings);
        return self;
    }
    unsigned changes() const override { return kLayersChanged; }
    Layer* layer;
    LayerSettings settings;
};

// A layer put into the stack: taking it back removes it (and keeps it).
class EditJournal::InsertEntry final : public Entry {
public:
    explicit InsertEntry(Layer* l) : layer(l) {}
    std::unique_ptr<Entry> takeBack(Document& doc, std::unique_ptr<Entry>) override;
    unsigned changes() const override { return kLayersChanged; }
    Layer* layer;
};

// A layer taken out of the stack, kept whole: taking it back puts it where it stood.
class EditJournal::CanvasSettingsEntry final : public Entry {
public:
    explicit CanvasSettingsEntry(LayerSettings s) : settings(s) {}
    // Also applies the change: swapCanvasSettings calls takeBack once to swap the new settings in.
    std::unique_ptr<Entry> takeBack(Document& doc, std::unique_ptr<Entry> self) override {
        swapAttributesOf(doc.canvas_, settings);
        doc.canvasVersion_ = NextPixelVersion();
        return self;
    }
    unsigned changes() const override { return kCanvasChanged; }
    LayerSettings settings;
};

class EditJournal::RemoveEntry final : public Entry {
public:
    RemoveEntry(std::unique_ptr<Layer> l, int i) : layer(std::move(l)), index(i) {}
    std::unique_ptr<Entry> takeBack(Document& doc, std::unique_ptr<Entry>) override {
        // After takeRemoved the layer is gone, so nothing is put back and no redo is made.
        if (!layer) return nullptr;  // given away (takeRemoved)
        Layer& back = doc.insertLayer(std::move(layer), index);
        // Reinserting turns the entry into its opposite, an InsertEntry naming the restored layer.
        return std::make_unique<InsertEntry>(&back);
    }
    unsigned changes() const override { return kLayersChanged; }
    std::uint64_t bytes() const override { return layer ? pictureBytes(layer->bitmap) : 0; }
    std::unique_ptr<Layer> layer;
    int index;
};

std::unique_ptr<EditJournal::Entry> EditJournal::InsertEntry::takeBack(Document& doc, std::unique_ptr<Entry>) {
    // The layer is taken from its current index, which later moves may have changed; the
    // RemoveEntry keeps that index to put it back there.
    const int at = doc.indexOf(layer);
    if (at < 0) return nullptr;
    return std::make_unique<RemoveEntry>(doc.takeLayer(at), at);
}

class EditJournal::MoveEntry final : public Entry {
public:
    MoveEntry(Layer* l, int i) : layer(l), index(i) {}
    std::unique_ptr<Entry> takeBack(Document& doc, std::unique_ptr<Entry> self) override {
        const int at = doc.indexOf(layer);
        if (at < 0) return nullptr;
        // Puts the layer back where it stood and stores where it was, so the same entry redoes the
        // move: a layer moved from 1 to 3 goes back to 1 and index becomes 3.
        doc.insertLayer(doc.takeLayer(at), index);
        index = at;
        return self;
    }
    unsigned changes() const override { return kLayersChanged; }
    Layer* layer;
    int index;  // where it stood
};

class EditJournal::SelectionEntry final : public Entry {
public:
    SelectionEntry(Layer* s, Layer* b) : selection(s), band(b) {}
    std::unique_ptr<Entry> takeBack(Document& doc, std::unique_ptr<Entry> self) override {
        // A layer that left the stack since cannot be selected again.
        if (!inStack(doc, selection)) selection = nullptr;
        if (!inStack(doc, band)) band = nullptr;
        std::swap(doc.selection_, selection);
        std::swap(doc.rubberBand_, band);
        return self;
    }
    unsigned changes() const override { return kSelectionChanged | kLayersChanged; }
    Layer* selection;
    Layer* band;
};

class EditJournal::CardSessionEntry final : public Entry {
public:
    explicit CardSessionEntry(CardSession s) : session(std::move(s)) {}
    std::unique_ptr<Entry> takeBack(Document& doc, std::unique_ptr<Entry> self) override {
        std::swap(doc.cardSession_, session);
        return self;
    }
    unsigned changes() const override { return 0; }
    CardSession session;
};

EditJournal::EditJournal() = default;
EditJournal::~EditJournal() {
    // Newest first: a removed layer is kept by the entry that removed it, and
    // older entries may name it.
    while (!entries_.empty()) entries_.pop_back();
}
EditJournal::EditJournal(EditJournal&&) noexcept = default;
EditJournal& EditJournal::operator=(EditJournal&&) noexcept = default;

// Removed layers count only while their entry still owns them.
std::uint64_t EditJournal::bytes() const {
    std::uint64_t n = 0;
    for (const auto& e : entries_) n += e->bytes();
    return n;
}

void EditJournal::add(std::unique_ptr<Entry> entry) { entries_.push_back(std::move(entry)); }

void EditJournal::swapCanvas(Document& doc, Bitmap32& picture) {
    CanvasEntry::swapIn(doc, picture);
    add(std::make_unique<CanvasEntry>(std::move(picture)));
}

void EditJournal::swapPixels(Document&, Layer& layer, Bitmap32& picture) {
    PixelsEntry::swapIn(layer, picture);
    add(std::make_unique<PixelsEntry>(&layer, std::move(picture)));
}

void EditJournal::swapSourcePhoto(Document& doc, Bitmap32& picture) {
    // The entry is built first and applied through takeBack, since the swap is its own opposite;
    // it then holds the photo it replaced.
    auto e = std::make_unique<SourcePhotoEntry>(std::move(picture));
    e->takeBack(doc, nullptr);
    add(std::move(e));
}

void EditJournal::swapPlacement(Document&, Layer& layer, FloatRect& location) {
    std::swap(layer.location, location);
    add(std::make_unique<PlacementEntry>(&layer, location));
}

void EditJournal::swapSettings(Document&, Layer& layer, LayerSettings& settings) {
    swapSettingsOf(layer, settings);
    add(std::make_unique<SettingsEntry>(&layer, settings));
}

void EditJournal::swapCanvasSettings(Document& doc, LayerSettings& settings) {
    auto e = std::make_unique<CanvasSettingsEntry>(settings);
    e->takeBack(doc, nullptr);
    add(std::move(e));
}

Layer& EditJournal::insert(Document& doc, std::unique_ptr<Layer> layer, int index) {
    Layer& in = doc.insertLayer(std::move(layer), index);
    add(std::make_unique<InsertEntry>(&in));
    return in;
}

void EditJournal::remove(Document& doc, Layer& layer) {
    const int at = doc.indexOf(&layer);
    // A layer not in the stack leaves no entry.
    if (at < 0) return;
    add(std::make_unique<RemoveEntry>(doc.takeLayer(at), at));
}

void EditJournal::move(Document& doc, Layer& layer, int index) {
    const int at = doc.indexOf(&layer);
    // Moving a layer to its own index records nothing.
    if (at < 0 || at == index) return;
    doc.insertLayer(doc.takeLayer(at), index);
    add(std::make_unique<MoveEntry>(&layer, at));
}

void EditJournal::swapSelection(Document& doc, Layer*& selection, Layer*& rubberBand) {
    std::swap(doc.selection_, selection);
    std::swap(doc.rubberBand_, rubberBand);
    // The references now hold the previous selection and band, which the entry keeps.
    add(std::make_unique<SelectionEntry>(selection, rubberBand));
}

void EditJournal::swapCardSession(Document& doc, CardSession& session) {
    std::swap(doc.cardSession_, session);
    add(std::make_unique<CardSessionEntry>(std::move(session)));
}

// Searches from the oldest entry, so it finds the picture from before the first change in the
// range. Example: a canvas replaced twice has two CanvasEntry records, and the first holds the
// original.
Bitmap32* EditJournal::untouched(const Layer* layer, std::size_t from) {
    for (std::size_t i = from; i < entries_.size(); ++i)
        if (Bitmap32* p = entries_[i]->keptPicture(layer)) return p;
    return nullptr;
}

// Moves out every removed layer still owned from that point on, in journal order; their entries
// keep null and later take back nothing.
std::vector<std::unique_ptr<Layer>> EditJournal::takeRemoved(std::size_t from) {
    std::vector<std::unique_ptr<Layer>> out;
    for (std::size_t i = from; i < entries_.size(); ++i)
        if (auto* r = dynamic_cast<RemoveEntry*>(entries_[i].get()); r && r->layer) out.push_back(std::move(r->layer));
    return out;
}

unsigned EditJournal::rollBack(Document& doc, std::size_t from, EditJournal* again) {
    unsigned changes = 0;
    while (entries_.size() > from) {
        // Each entry is popped before takeBack, which receives its ownership and returns the redo
        // entry, either the same object or a new one.
        std::unique_ptr<Entry> e = std::move(entries_.back());
        entries_.pop_back();
        // The bits are taken before takeBack, so an entry whose layer is gone still reports its
        // change.
        changes |= e->changes();
        // Calling through raw avoids using e after its ownership has passed to the parameter.
        Entry* raw = e.get();
        std::unique_ptr<Entry> redo = raw->takeBack(doc, std::move(e));
        // Without a redo journal the redo entry is destroyed here.
        if (redo && again) again->add(std::move(redo));
    }
    return changes;
}

}  // namespace viramo
