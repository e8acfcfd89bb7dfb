/*
 * Keeps the document's path and its card and recovery flags, updated by the event methods the
 * window calls, and derives from them what saving does, the close question and the name to offer
 * for saving under a new name. Opened, Cleared and Recovered reset the card state through
 * ForgetCard; CardPlaced remembers the path so CardTakenOff can restore it. WhatSaveDoes checks in
 * order: nothing to save, no path, a recovered picture, a card from a photograph, then the path's
 * save target.
 */
#include "core/document/DocumentFile.h"

#include <algorithm>
#include <filesystem>

#include "core/document/Enabling.h"
#include "core/document/ProjectFile.h"

namespace viramo {

namespace {

// Dialog entries are kept within 1..kLastSaveEntry.
constexpr int kLastSaveEntry = 7;  // "WebP Image"

// The part after the last '/', or the whole path when it has none.
std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void DocumentFile::Opened(const std::string& path) {
    path_ = path;
    ForgetCard();
}

void DocumentFile::Cleared() {
    path_.clear();
    ForgetCard();
}

void DocumentFile::ForgetCard() {
    madeFromPhotograph_ = false;
    recoveredFromPicture_ = false;
    pathBeforeCard_.clear();
    layersWrittenFlatTo_.clear();
}

void DocumentFile::CardPlaced(bool firstOfSession) {
    // Only the first card of a session remembers the path, so later cards keep pointing back to
    // the photograph's file.
    if (!firstOfSession) return;
    pathBeforeCard_ = path_;
    // The flag holds only when a file was open; a card on a document without a file is saved like
    // any other.
    madeFromPhotograph_ = !path_.empty();
}

void DocumentFile::CardTakenOff() {
    path_ = pathBeforeCard_;
    madeFromPhotograph_ = false;
}

void DocumentFile::Recovered(const std::string& originalPath) {
    ForgetCard();
    // A project comes back to its own file; a picture's file is left alone.
    path_ = originalPath;
    // When the original is a file that IsProjectPath rejects, Save asks for a name on entry 1
    // instead of writing over that picture.
    recoveredFromPicture_ = !originalPath.empty() && !IsProjectPath(originalPath);
}

void DocumentFile::WrittenFlat(const std::string& path) { layersWrittenFlatTo_ = path; }

void DocumentFile::WrittenWhole() { layersWrittenFlatTo_.clear(); }

void DocumentFile::SavedAs(const std::string& path) {
    path_ = path;
    madeFromPhotograph_ = false;  // the card now has a file of its own
    recoveredFromPicture_ = false;
}

int DocumentFile::EntryToOffer(int requested) {
    // kLastEntry (0) keeps the remembered entry; any other request is clamped and stored, so 9
    // becomes 7 and -3 becomes 1.
    saveEntry_ = std::clamp(requested == kLastEntry ? saveEntry_ : requested, 1, kLastSaveEntry);
    return saveEntry_;
}

void DocumentFile::EntryChosen(int entry) { saveEntry_ = std::clamp(entry, 1, kLastSaveEntry); }

DocumentFile::SaveStep DocumentFile::WhatSaveDoes(const Document& doc) const {
    using Kind = SaveStep::Kind;
    if (!SaveEntriesEnabled(doc)) return {};
    if (path_.empty()) return {Kind::AskName, kLastEntry};
    // The photograph's file keeps the photograph: the work gets a name of its own.
    if (recoveredFromPicture_) return {Kind::AskName, 1};
    if (madeFromPhotograph_) return {Kind::AskName, CardSaveEntry(path_)};
    const SaveTarget target = SaveTargetFor(path_);
    if (target == SaveTarget::AskName) return {Kind::AskName, kLastEntry};
    // Writing is in place unless SaveLosesLayers says the target would drop the layers, in which
    // case the user is asked first.
    return {SaveLosesLayers(doc, target) ? Kind::AskFlattenLayers : Kind::Write, kLastEntry, target};
}

std::string DocumentFile::CloseQuestion(const Document& doc) const {
    // Only a document with the changed-mark asks; the layer warning also needs a recorded flat
    // write and at least one bitmap layer.
    if (doc.modifiedMark() != kMarkChanged) return {};
    std::string question = "Сохранить изображение?";
    if (!layersWrittenFlatTo_.empty() && doc.bitmapLayerCount() > 0)
        question = "Слои документа сохранены только склеенными, в файле «" + fileNameOf(layersWrittenFlatTo_) +
                   "»: проект со слоями не сохранён.\n\n" + question;
    return question;
}

std::string DocumentFile::ProposedName() const {
    if (path_.empty()) return {};
    if (madeFromPhotograph_) return CardSaveName(path_);
    // Only the file name loses its extension, so a dot in a folder name stays: /a.b/c.png gives
    // /a.b/c.
    const std::filesystem::path p = std::filesystem::absolute(path_);
    const std::string name = p.filename().string();
    const std::size_t dot = name.find_last_of('.');
    return (p.parent_path() / (dot == std::string::npos ? name : name.substr(0, dot))).string();
}

}  // namespace viramo
