#pragma once
// The card step of the collage templates: the chosen card becomes a layer
// that lets the photograph show through its window, the photograph is placed
// under it, and the finished card is flattened ("Готово") or the template is
// taken off again ("Снять рамку").
#include <string>

#include "core/composition/PhotoPlacement.h"
#include "core/document/Document.h"

namespace viramo {

inline const char* const kChooseCardMessage = "Пожалуйста, выберите открытку.";

// Every pixel's alpha becomes the intensity of the in-mask's pixel over it,
// the in-mask stretched (nearest neighbour) to the bitmap's size.
void ApplyInMask(Bitmap32& bitmap, const Bitmap32& inMask);

// ResetDocument; the card at cardPath becomes the canvas and then a selected
// layer over a transparent canvas (in monochrome for Mone::MonochromeCard),
// its in-mask (see InMaskPathFor) opens its window, and doc.sourcePhoto() is
// placed under it (PlacePhotoInTemplate). A card or in-mask that cannot be
// read, or a description that cannot be used, throws with the document as
// far as the step got: each stage leaves it whole.
void ApplyChosenCard(Document& doc, const std::string& cardPath, Mone mone);

// What the card step keeps from its first run until a new document: the
// document as it was before the first template (which "Снять рамку" puts back
// whole) and the layers the step made, so a later run knows which layers of
// the user's it would remove. The photograph the templates receive is
// doc.sourcePhoto(), taken as the picture looked then.
struct CardSession {
    DocumentSnapshot before;
    const Layer* card = nullptr;
    const Layer* photo = nullptr;
    bool active() const { return before.taken; }
};

// What running the card step now would do to layers the user has.
enum class CardStepLoss {
    None,         // nothing: no layers, or only the step's own
    MergeLayers,  // the first template: the layers become part of the photograph it receives
    DropLayers,   // another template: layers added since the last one go
};
CardStepLoss CardStepWouldRemove(const Document& doc, const CardSession& session);

inline const char* const kMergeLayersQuestion =
    "Шаблон получит композицию такой, какой она видна сейчас: её слои будут склеены в одну фотографию.\n\n"
    "Кнопка «Снять рамку» вернёт слои как были. Продолжить?";
inline const char* const kDropLayersQuestion =
    "Новый шаблон уберёт слои, добавленные к открытке после выбора шаблона (надписи, украшения, фотографии).\n\n"
    "Продолжить?";

// The card step with its session: the first run keeps the document in
// session.before and makes what the user sees the photograph; every run then
// is ApplyChosenCard. On an error the session stays, so "Снять рамку" still
// brings the document back.
void RunCardStep(Document& doc, CardSession& session, const std::string& cardPath, Mone mone);

// "Снять рамку" after a template: the document exactly as it was before the
// first template (its layers and changed-mark included); the session ends.
// Without a session, DiscardTemplate. No undo record either way.
void TakeOffFrame(Document& doc, CardSession& session);

// "Готово": no selection, every layer flattened into the canvas; the canvas
// then draws with the linear filter when linearFilter is set.
void FinishTemplate(Document& doc, bool linearFilter);

// "Снять рамку": an emptied document whose canvas is doc.sourcePhoto() again; no undo record.
void DiscardTemplate(Document& doc);

}  // namespace viramo
