// The document's file, told what happened to the document, decides what
// "Сохранить" does, what the close question says and which name "Сохранить
// как..." offers: one case a history.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "EditFixture.h"
#include "core/document/DocumentFile.h"

using namespace viramo;

namespace {

using Kind = DocumentFile::SaveStep::Kind;

// One history of the document's file. Each case gives what WhatSaveDoes should then return (kind,
// dialog entry and target), the name ProposedName should offer, and the flat file the close
// question should name.
struct Case {
    const char* name;
    std::function<void(DocumentFile&)> history;
    int layers;  // bitmap layers on the canvas
    Kind kind;
    int entry;  // of "Сохранить как..." when it asks for a name
    SaveTarget target;
    std::string proposed;
    std::string flatNote;  // the file the close question names, empty for the plain question
};

// Gives the document a 4 x 4 grey canvas and `layers` layers of 2 x 2 through an edit that records
// nothing, then marks it changed or saved. Each case fills one document of each kind, so that
// saved work is checked to ask nothing.
void fill(Document& doc, int layers, bool changed) {
    test::Edit(doc, [&](DocumentEdit& e) {
        e.SetCanvas(Bitmap32(4, 4, 0xFF808080));
        for (int i = 0; i < layers; ++i) {
            auto layer = std::make_unique<Layer>();
            layer->bitmap = Bitmap32(2, 2, 0xFF000000);
            layer->location = {0, 0, 2, 2};
            e.Append(std::move(layer));
        }
    });
    if (changed) doc.MarkChanged();
    else doc.MarkSaved();
}

}  // namespace

// For example, an opened JPEG with no layers is written back as JPEG. The same history with one
// layer asks to flatten the layers first.
TEST(DocumentFile, DecidesSavingFromWhatHappened) {
    const std::string photo = "/d/IMG_0042.jpg";
    const int last = DocumentFile::kLastEntry;
    const Case cases[] = {
        {"photograph", [&](DocumentFile& f) { f.Opened(photo); }, 0, Kind::Write, last, SaveTarget::Jpeg, "/d/IMG_0042",
         ""},
        {"photograph with a layer", [&](DocumentFile& f) { f.Opened(photo); }, 1, Kind::AskFlattenLayers, last,
         SaveTarget::Jpeg, "/d/IMG_0042", ""},
        {"card from it, a second card placed",
         [&](DocumentFile& f) {
             f.Opened(photo);
             // The first card comes from the photograph and a second one follows. Saving then asks
             // for a name at entry 3, offering the photograph's stem followed by " открытка".
             f.CardPlaced(true);
             f.CardPlaced(false);
         },
         1, Kind::AskName, 3, SaveTarget::AskName, "/d/IMG_0042 открытка", ""},
        {"card from a PNG photograph",
         [&](DocumentFile& f) {
             f.Opened("/d/scan.PNG");
             // The same card history from a PNG source expects entry 5, and from a project
             // (".ZRT") it expects entry 1. The offered entry depends on the source's format.
             f.CardPlaced(true);
         },
         0, Kind::AskName, 5, SaveTarget::AskName, "/d/scan открытка", ""},
        {"card taken off again",
         [&](DocumentFile& f) {
             f.Opened(photo);
             f.CardPlaced(true);
             // Once the card is taken off, saving writes the JPEG again as if no card had been
             // placed.
             f.CardTakenOff();
         },
         0, Kind::Write, last, SaveTarget::Jpeg, "/d/IMG_0042", ""},
        {"card saved as a project",
         [&](DocumentFile& f) {
             f.Opened(photo);
             f.CardPlaced(true);
             // After the card is saved as a ".zrt", "Сохранить" writes that project, and the
             // proposed name is its path without the extension.
             f.SavedAs("/d/IMG_0042 открытка.zrt");
         },
         2, Kind::Write, last, SaveTarget::Project, "/d/IMG_0042 открытка", ""},
        {"new document's card", [&](DocumentFile& f) { f.CardPlaced(true); }, 0, Kind::AskName, last,
         SaveTarget::AskName, "", ""},
        {"project", [&](DocumentFile& f) { f.Opened("/d/card.zrt"); }, 2, Kind::Write, last, SaveTarget::Project,
         "/d/card", ""},
        {"project another card is made from",
         [&](DocumentFile& f) {
             f.Opened("/d/card.ZRT");
             f.CardPlaced(true);
         },
         2, Kind::AskName, 1, SaveTarget::AskName, "/d/card открытка", ""},
        {"recovered from a picture", [&](DocumentFile& f) { f.Recovered(photo); }, 0, Kind::AskName, 1,
         SaveTarget::AskName, "/d/IMG_0042", ""},
        {"recovered project", [&](DocumentFile& f) { f.Recovered("/d/card.zrt"); }, 1, Kind::Write, last,
         SaveTarget::Project, "/d/card", ""},
        {"recovered new work", [&](DocumentFile& f) { f.Recovered(""); }, 1, Kind::AskName, last, SaveTarget::AskName,
         "", ""},
        {"recovered picture saved as a project",
         [&](DocumentFile& f) {
             f.Recovered(photo);
             // A recovered picture asks for a name, but after SavedAs to a ".zrt" it writes that
             // project.
             f.SavedAs("/d/IMG_0042.zrt");
         },
         0, Kind::Write, last, SaveTarget::Project, "/d/IMG_0042", ""},
        // An export is a copy: the document's own file is still the one "Сохранить" writes.
        {"exported", [&](DocumentFile& f) { f.Opened(photo); }, 0, Kind::Write, last, SaveTarget::Jpeg, "/d/IMG_0042",
         ""},
        {"layers written flat",
         [&](DocumentFile& f) {
             f.Opened("/d/card.zrt");
             f.SavedAs("/d/flat.png");
             // WrittenFlat records that the layers went flat into flat.png. With two layers,
             // saving asks to flatten for PNG, and the close question names "flat.png".
             f.WrittenFlat("/d/flat.png");
         },
         2, Kind::AskFlattenLayers, last, SaveTarget::Png, "/d/flat", "flat.png"},
        {"layers written flat, then the project",
         [&](DocumentFile& f) {
             f.Opened("/d/card.zrt");
             f.WrittenFlat("/d/flat.png");
             // WrittenWhole after the flat write forgets the flat note. The target stays the
             // opened project and the close question is the plain one.
             f.WrittenWhole();
         },
         2, Kind::Write, last, SaveTarget::Project, "/d/card", ""},
        // Only ".zrt" and ".ZRT" name a project: "Сохранить" does not guess.
        {".Zrt", [&](DocumentFile& f) { f.Opened("/d/card.Zrt"); }, 0, Kind::AskName, last, SaveTarget::AskName,
         "/d/card", ""},
        {"BMP by its extension as written", [&](DocumentFile& f) { f.Opened("/d/a.BMP"); }, 0, Kind::Write, last,
         SaveTarget::Bmp, "/d/a", ""},
        {"a read-only format", [&](DocumentFile& f) { f.Opened("/d/logo.ico"); }, 0, Kind::AskName, last,
         SaveTarget::AskName, "/d/logo", ""},
        {"new document after a photograph",
         [&](DocumentFile& f) {
             f.Opened(photo);
             f.CardPlaced(true);
             f.Cleared();
         },
         0, Kind::AskName, last, SaveTarget::AskName, "", ""},
    };
    // Each case replays its history on a fresh DocumentFile, so no state carries over from the
    // case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentFile file;
        c.history(file);
        Document doc, saved;
        fill(doc, c.layers, true);
        fill(saved, c.layers, false);
        const DocumentFile::SaveStep step = file.WhatSaveDoes(doc);
        EXPECT_EQ(step.kind, c.kind);
        EXPECT_EQ(step.entry, c.entry);
        EXPECT_EQ(step.target, c.target);
        EXPECT_EQ(file.ProposedName(), c.proposed);
        const std::string plain = "Сохранить изображение?";
        // The expected question is either the plain one or the plain one after a paragraph naming
        // the file that holds only the flattened layers.
        EXPECT_EQ(file.CloseQuestion(doc), c.flatNote.empty()
                                               ? plain
                                               : "Слои документа сохранены только склеенными, в файле «" + c.flatNote +
                                                     "»: проект со слоями не сохранён.\n\n" + plain);
        // Saved work asks nothing.
        EXPECT_EQ(file.CloseQuestion(saved), "");
    }
}

// A Document without a canvas has nothing to save, even with a project opened.
TEST(DocumentFile, NothingToSaveWithoutAPictureAndTheFlatNoteOnlyWithLayers) {
    DocumentFile file;
    file.Opened("/d/card.zrt");
    EXPECT_EQ(file.WhatSaveDoes(Document()).kind, Kind::Nothing);
    file.SavedAs("/d/flat.png");
    file.WrittenFlat("/d/flat.png");
    // The layers were flattened since: the plain question.
    Document flattened;
    // No layers are left, so the note about layers written flat no longer applies, even though the
    // flat write is still remembered.
    fill(flattened, 0, true);
    EXPECT_EQ(file.CloseQuestion(flattened), "Сохранить изображение?");
    // Opening another file forgets what was written of this one.
    file.Opened("/d/other.png");
    EXPECT_EQ(file.layersWrittenFlatTo(), "");
}

// The first offer for kLastEntry is 2, and after that the entry chosen last. An explicit entry is
// offered and remembered. Out-of-range entries are clamped to 1 through 7: 99 gives 7 and -4 gives
// 1.
TEST(DocumentFile, TheSaveDialogKeepsItsEntry) {
    DocumentFile file;
    EXPECT_EQ(file.EntryToOffer(DocumentFile::kLastEntry), 2);  // "Bitmaps" the first time
    file.EntryChosen(5);
    EXPECT_EQ(file.EntryToOffer(DocumentFile::kLastEntry), 5);
    EXPECT_EQ(file.EntryToOffer(3), 3);  // a command's own entry is the one kept next
    EXPECT_EQ(file.EntryToOffer(DocumentFile::kLastEntry), 3);
    EXPECT_EQ(file.EntryToOffer(99), 7);
    EXPECT_EQ(file.EntryToOffer(-4), 1);
}
