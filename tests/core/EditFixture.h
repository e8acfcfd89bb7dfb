#pragma once
// A test's own change of a document, made as a command makes one: through an
// edit that records nothing. For setting a picture or a layer up.
#include <utility>

#include "core/document/DocumentEdit.h"

namespace viramo::test {

template <class Change>
void Edit(Document& d, Change&& change) {
    DocumentEdit edit(d, UndoKind::None);
    change(edit);
    edit.Commit();
}

inline void SetPixels(Document& d, const Layer& l, Bitmap32 picture) {
    Edit(d, [&](DocumentEdit& e) { e.SetPixels(l, std::move(picture)); });
}

// A layer's settings changed by `change` (a LayerSettings&).
template <class Change>
void SetSettings(Document& d, const Layer& l, Change&& change) {
    Edit(d, [&](DocumentEdit& e) {
        LayerSettings s = SettingsOf(l);
        change(s);
        e.SetSettings(l, s);
    });
}

}  // namespace viramo::test
