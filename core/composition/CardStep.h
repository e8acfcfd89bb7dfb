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
// its in-mask (see InMaskPathFor) opens its window, and doc.sourcePhoto is
// placed under it (PlacePhotoInTemplate). A card or in-mask that cannot be
// read, or a description that cannot be used, throws with the document as
// far as the step got: each stage leaves it whole.
void ApplyChosenCard(Document& doc, const std::string& cardPath, Mone mone);

// "Готово": no selection, every layer flattened into the canvas; the canvas
// then draws with the linear filter when linearFilter is set.
void FinishTemplate(Document& doc, bool linearFilter);

// "Снять рамку": an emptied document whose canvas is doc.sourcePhoto again; no undo record.
void DiscardTemplate(Document& doc);

}  // namespace viramo
