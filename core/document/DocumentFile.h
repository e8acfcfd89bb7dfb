#pragma once
// The document's file: where it is, what it was made from, and what saving it
// means. The window tells it what happened (opened, card placed, saved …) and
// asks it what "Сохранить" does, what the close question says and which name
// "Сохранить как..." proposes; every answer is decided here, without a window.
#include <string>

#include "core/document/Document.h"
#include "core/document/Files.h"

namespace viramo {

class DocumentFile {
public:
    // "Сохранить как..." on the entry the dialog had last.
    static constexpr int kLastEntry = 0;

    const std::string& path() const { return path_; }  // empty: the document has no file
    // What "Сохранить" would write under that name (AskName without one).
    SaveTarget format() const { return path_.empty() ? SaveTarget::AskName : SaveTargetFor(path_); }
    // A card made from the opened photograph: the photograph's file keeps the photograph.
    bool madeFromPhotograph() const { return madeFromPhotograph_; }
    // Work recovered from a picture's file: saved as a project beside that picture.
    bool recoveredFromPicture() const { return recoveredFromPicture_; }
    const std::string& pathBeforeCard() const { return pathBeforeCard_; }
    // The flat picture last written while the document had layers: the layers
    // are in no file yet.
    const std::string& layersWrittenFlatTo() const { return layersWrittenFlatTo_; }
    // The save dialog's entry, kept between its openings ("Bitmaps" at first).
    int saveEntry() const { return saveEntry_; }

    // What happened to the document.
    void Opened(const std::string& path);  // a file read and shown; what it was made from is forgotten
    void Cleared();     // a new document without a file ("Новый", "Вставить как новый")
    void ForgetCard();  // the card and the recovery are over; the path stays
    void CardPlaced(bool firstOfSession);  // "Просмотр": the first card remembers the file it was made from
    void CardTakenOff();                   // "Снять рамку" of a placed card: the file before it comes back
    void Recovered(const std::string& originalPath);  // unsaved work brought back
    void WrittenFlat(const std::string& path);        // a picture written while the document had layers
    void WrittenWhole();                              // the file now holds all of the work
    void SavedAs(const std::string& path);            // "Сохранить как...": the document's file from now on
    // The entry the save dialog opens on for a command's request (kLastEntry:
    // the one it had last), remembered; and the entry the user chose.
    int EntryToOffer(int requested);
    void EntryChosen(int entry);

    // What "Сохранить" does for the document as it is.
    struct SaveStep {
        enum class Kind {
            Nothing,           // no picture to save
            AskName,           // "Сохранить как..." on `entry`
            Write,             // `target` written to path()
            AskFlattenLayers,  // the file holds one picture and the document has layers: ask first
        };
        Kind kind = Kind::Nothing;
        int entry = kLastEntry;
        SaveTarget target = SaveTarget::AskName;
    };
    SaveStep WhatSaveDoes(const Document& doc) const;
    // The question asked before the work is closed or replaced; empty when
    // there is nothing unsaved to ask about.
    std::string CloseQuestion(const Document& doc) const;
    // The name "Сохранить как..." offers, without extension (the dialog's
    // entry adds it): a card's own name beside its photograph, else the
    // document's name; empty without a file.
    std::string ProposedName() const;

private:
    std::string path_;
    bool madeFromPhotograph_ = false;
    bool recoveredFromPicture_ = false;
    std::string pathBeforeCard_;
    std::string layersWrittenFlatTo_;
    int saveEntry_ = 2;
};

}  // namespace viramo
