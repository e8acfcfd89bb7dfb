#pragma once
// What a DocumentEdit did to the document, as the steps that take it back:
// a replaced picture keeps the picture it replaced, a removed layer is kept
// whole, a moved layer keeps where it stood. Rolling the journal back undoes
// the steps newest first and gives the journal that does them again, so the
// same journal serves a cancelled edit, "Отменить" and "Повторить".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/document/Layer.h"

namespace viramo {

class Document;
struct CardSession;

// A layer's settings that travel with it (the bitmap's drawing attributes and the layer's flags).
struct LayerSettings {
    std::uint8_t masterAlpha = 255;
    DrawMode drawMode = DrawMode::Opaque;
    StretchFilter filter = StretchFilter::Nearest;
    Color32 outerColor = 0xFF000000;
    bool scaled = true;
    bool cropped = false;
    bool visible = true;
    bool mouseInput = true;
};
LayerSettings SettingsOf(const Layer& layer);
// A bitmap's drawing attributes as settings (the layer flags at their defaults).
LayerSettings AttributesOf(const Bitmap32& picture);

class EditJournal {
public:
    class Entry;

    EditJournal();
    ~EditJournal();
    EditJournal(EditJournal&&) noexcept;
    EditJournal& operator=(EditJournal&&) noexcept;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // The bytes of pixels the journal keeps.
    std::uint64_t bytes() const;

    // Each call changes the document and notes how to take the change back.
    void swapCanvas(Document& doc, Bitmap32& picture);
    void swapPixels(Document& doc, Layer& layer, Bitmap32& picture);
    void swapSourcePhoto(Document& doc, Bitmap32& picture);
    void swapPlacement(Document& doc, Layer& layer, FloatRect& location);
    void swapSettings(Document& doc, Layer& layer, LayerSettings& settings);
    // The canvas's drawing attributes only (master alpha, draw mode, filter, outer colour).
    void swapCanvasSettings(Document& doc, LayerSettings& settings);
    Layer& insert(Document& doc, std::unique_ptr<Layer> layer, int index);
    void remove(Document& doc, Layer& layer);
    void move(Document& doc, Layer& layer, int index);
    void swapSelection(Document& doc, Layer*& selection, Layer*& rubberBand);
    void swapCardSession(Document& doc, CardSession& session);

    // The untouched picture of the canvas (layer null) or a layer, if the
    // entries from `from` on replaced it: the first picture they kept for
    // it. Null otherwise.
    Bitmap32* untouched(const Layer* layer, std::size_t from = 0);
    // The layers the entries from `from` on took out of the stack, moved out
    // of them, in the order the entries were made. The journal can no longer
    // put them back.
    std::vector<std::unique_ptr<Layer>> takeRemoved(std::size_t from);

    // Takes back the entries from `from` on, newest first. What does them
    // again goes into `again` (when given). Returns the DocumentChange bits.
    unsigned rollBack(Document& doc, std::size_t from, EditJournal* again);

private:
    // The kinds of entry; each may touch the document's own fields.
    class CanvasEntry;
    class PixelsEntry;
    class SourcePhotoEntry;
    class PlacementEntry;
    class SettingsEntry;
    class CanvasSettingsEntry;
    class InsertEntry;
    class RemoveEntry;
    class MoveEntry;
    class SelectionEntry;
    class CardSessionEntry;

    void add(std::unique_ptr<Entry> entry);
    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace viramo
