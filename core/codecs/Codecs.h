#pragma once
// Every picture format we know, one row each. Sniffing, the format of an
// extension, decoding, the header check, encoding, the file dialogs' filters,
// the command line's lists and the desktop entry's types are all made from
// these rows: a new format is a row here and its codec file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/codecs/ColourProfile.h"
#include "core/codecs/Picture.h"

namespace viramo {

struct Codec {
    PictureFormat format;
    const char* name;                     // "JPEG": messages, `info`, the command line's help
    std::vector<std::string> extensions;  // lower case with the dot; the first is the one a save appends
    // The first bytes are this format's (at most 64 bytes are handed in).
    bool (*magic)(const std::uint8_t* head, std::size_t size);
    // Refuses a picture over the pixel limit, or one the file is too short
    // for, from the header alone; nullptr when the decoder does that itself
    // before it decodes, reading the file once.
    void (*checkHeader)(const HeaderSource& file) = nullptr;
    // The picture, an embedded colour profile handed to profile when the format has one.
    Bitmap32 (*decode)(const HeaderSource& file, ColourProfile* profile);
    // nullptr for a format we only read.
    Bytes (*encode)(const Bitmap32& bmp, const SaveOptions& options) = nullptr;
    bool keepsAlpha = false;          // the file may hold levels of transparency, and the reader keeps them
    bool keepsProfile = false;        // the file may hold a colour profile, and the reader applies it
    bool photograph = true;           // a camera's or a photo editor's picture (not an icon, not a drawing)
    const char* openLabel;            // the open dialogs' entry: "JPEG Image File"
    const char* saveLabel = nullptr;  // "Сохранить как..."'s entry, nullptr where it offers none
    int saveEntry = 0;      // that entry's number in "Сохранить как..." (1 is the project), 0 for none
    const char* mimeTypes;  // "image/jpeg;" as a desktop entry lists them
};

// In the order the open dialogs list them; sniffing tries them in this order too.
const std::vector<Codec>& Codecs();
// nullptr for Unknown.
const Codec* CodecOf(PictureFormat format);
// The row whose "Сохранить как..." entry is entry (2..7), nullptr for none.
const Codec* CodecOfSaveEntry(int entry);

// "*.gif *.jpg *.jpeg": every extension of the rows that pass, in table order.
template <class Pred>
std::string PatternsOf(Pred pass) {
    std::string list;
    for (const Codec& c : Codecs()) {
        if (!pass(c)) continue;
        for (const std::string& e : c.extensions) list += (list.empty() ? "*" : " *") + e;
    }
    return list;
}

// "GIF, JPEG and WebP" (or "or"): the names of the rows that pass, in table order.
template <class Pred>
std::string NamesOf(Pred pass, const char* conjunction = "and") {
    std::vector<const char*> names;
    for (const Codec& c : Codecs())
        if (pass(c)) names.push_back(c.name);
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? std::string(" ") + conjunction + " " : ", ") + names[i];
    return list;
}

}  // namespace viramo
