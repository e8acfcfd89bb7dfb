#pragma once
// The card step of the collage templates: the chosen card becomes a layer
// that lets the photograph show through its window, the photograph is placed
// under it, and the finished card is flattened ("Готово") or the template is
// taken off again ("Снять рамку").
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "core/composition/PhotoPlacement.h"
#include "core/document/CaptionSource.h"
#include "core/document/Document.h"

namespace viramo {

inline const char* const kChooseCardMessage = "Пожалуйста, выберите открытку.";

// Every pixel's alpha becomes the intensity of the in-mask's pixel over it,
// the in-mask stretched (nearest neighbour) to the bitmap's size.
void ApplyInMask(Bitmap32& bitmap, const Bitmap32& inMask);

// What the card step makes of a card, off the document: the card's picture
// with its window opened (tinted for Mone::MonochromeCard) over a clear
// canvas of its size, and the photograph placed under it. Work that stops on
// a card, in-mask or description it cannot use keeps what it made and the
// error, so that the commit leaves the document as far as the step got.
struct CardParts {
    enum class Stage {
        None,    // the card could not be read
        Card,    // the card, still opaque: its in-mask could not be read
        Masked,  // the card's window open; the photograph as photo says
    };
    Stage stage = Stage::None;
    Bitmap32 canvas;  // the card's size, transparent white
    Bitmap32 card;
    PlacedPhoto photo;
    // Every window of the card, the first included (a collage has several).
    std::vector<TemplateFrame> windows;
    std::exception_ptr error;
};

// The pure halves: pictures and files in, parts out; they run on a worker.
// The card, its in-mask and its description are read from beside cardPath.
CardParts PrepareCard(const Bitmap32& photo, const std::string& cardPath, Mone mone);
// The same from pictures already read (the template generator's).
CardParts CardPartsOf(Bitmap32 card, const Bitmap32& inMask, const TemplateFrame& frame, const Bitmap32& photo,
                      Mone mone, const std::string& descriptionPath = {});

// The commit half: ResetDocument; the card becomes a selected layer that
// takes no clicks over a transparent canvas, and the photograph goes under
// it (CommitPlacedPhoto); then the error, if any, is thrown. No undo record.
void CommitCard(Document& doc, CardParts parts);
// The same, the error given back rather than thrown (for a larger change that goes on).
std::exception_ptr PutCard(Document& doc, CardParts parts);

// Both halves at once for doc.sourcePhoto() (the command-line tool's card).
void ApplyChosenCard(Document& doc, const std::string& cardPath, Mone mone);

// What running the card step now would do to layers the user has.
enum class CardStepLoss {
    None,         // nothing: no layers, or only the step's own
    MergeLayers,  // the first template: the layers become part of the photograph it receives
    DropLayers,   // another template: layers added since the last one go
};
CardStepLoss CardStepWouldRemove(const Document& doc);

inline const char* const kMergeLayersQuestion =
    "Шаблон получит композицию такой, какой она видна сейчас: её слои будут склеены в одну фотографию.\n\n"
    "Кнопка «Снять рамку» вернёт слои как были. Продолжить?";
inline const char* const kDropLayersQuestion =
    "Новый шаблон уберёт слои, добавленные к открытке после выбора шаблона (надписи, украшения, фотографии).\n\n"
    "Продолжить?";

// A card's suggested words as a caption of the editor: its text, font and
// colour, centred in the box the card keeps for it, off every window.
struct CardCaption {
    CaptionSource source;
    Bitmap32 picture;  // empty until drawn
    double cx = 0, cy = 0;
    int boxWidth = 0, boxHeight = 0;  // the room the card keeps for its words
};
// The points of the suggestion are on the card printed at 300 dots per inch;
// the caption's points are turned into pixels at source.dotsPerInch (96, as
// the caption editor draws them), so the picture drawn is as large on the card.
CardCaption CardCaptionOf(const SuggestedCaption& suggested, int cardHeight);
// The words of a card the step has made; empty when the card suggests
// nothing or its window could not be opened.
std::optional<CardCaption> SuggestedCaptionOf(const CardParts& parts);

// The card step with its session (the document's cardSession()), in two
// halves. The pure half only reads the document (the window's thread merely
// paints meanwhile): on the first run it takes what the user sees as the
// photograph, then prepares the card for it. The commit half keeps the
// document in the session on the first run (moved, not copied) and makes the
// seen picture the photograph, then commits the card. On an error the session
// stays, so "Снять рамку" still brings the document back.
struct CardStepWork {
    Bitmap32 seen;              // the first run's photograph when layers are drawn over the canvas
    bool seenIsCanvas = false;  // the first run's photograph is the canvas as it is
    CardParts parts;
    // The card's suggested words, drawn by the caller (drawing text needs the
    // fonts, which the core does not have) from SuggestedCaptionOf(parts);
    // the commit lays them on the card as a caption the customer can edit.
    std::optional<CardCaption> caption;
};
CardStepWork PrepareCardStep(const Document& doc, const std::string& cardPath, Mone mone);
// cardPath and mone as the work was prepared with: the session keeps them for a collage's further photographs.
void CommitCardStep(Document& doc, CardStepWork work, const std::string& cardPath, Mone mone);
void RunCardStep(Document& doc, const std::string& cardPath, Mone mone);

// "Снять рамку" after a template: the document exactly as it was before the
// first template (its layers and changed-mark included); the session ends.
// Without a session, DiscardTemplate. No undo record either way.
void TakeOffFrame(Document& doc);
// A new document: the card session ends without putting anything back.
void EndCardSession(Document& doc);

// A collage's further windows. A window is filled while a photograph's layer
// under the card covers its middle, so a photograph moved away or deleted
// leaves its window empty again. The first empty window of the card on the
// document, as an index into cardSession().windows; -1 when every window is
// filled or no card is on.
int NextEmptyWindow(const Document& doc);
// The window whose middle lies nearest (cx, cy) among the empty ones inside
// which (cx, cy) lies; -1 when there is none (a click on an empty window).
int EmptyWindowAt(const Document& doc, double cx, double cy);
// The pure half: the photograph made ready for that window as the first
// photograph is for the first (fitted, warped, tinted as the card's step said).
PlacedPhoto PrepareFurtherPhoto(const Document& doc, const Bitmap32& photo, int window);
// The commit: its layer goes under the card, cropped and selected; one
// "layers" step of the history. Throws TemplateError as a placement does.
void CommitFurtherPhoto(Document& doc, PlacedPhoto placed);

// "Готово": no selection, every layer flattened into the canvas (flat is
// doc.Flatten(), worked out beforehand, off the window's thread); the canvas
// then draws with the linear filter when linearFilter is set.
void FinishTemplate(Document& doc, Bitmap32 flat, bool linearFilter);

// "Снять рамку": an emptied document whose canvas is doc.sourcePhoto() again; no undo record.
void DiscardTemplate(Document& doc);

}  // namespace viramo
