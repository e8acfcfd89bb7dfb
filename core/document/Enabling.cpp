/*
 * Derives the enabled state of menu entries, tool buttons and the undo and redo captions from the
 * document alone: each function reads the canvas, the selection and the undo history and changes
 * nothing.
 */
#include "core/document/Enabling.h"

namespace viramo {

ImageMenuEnabling ImageMenuState(const Document& doc) {
    ImageMenuEnabling e;
    e.all = !doc.canvasEmpty();
    e.brightnessContrast = e.colourBalance = e.all;
    // With a layer selected, these two follow whether it is a bitmap layer; with nothing selected
    // they follow the canvas.
    if (e.all && doc.selection()) e.brightnessContrast = e.colourBalance = doc.bitmapSelected();
    return e;
}

SelectionMenuEnabling SelectionMenuState(const Document& doc) {
    SelectionMenuEnabling e;
    const int idx = doc.indexOf(doc.selection());
    e.bringToFront = doc.bitmapSelected() && idx < doc.layerCount() - 2;
    e.sendToBack = doc.bitmapSelected() && idx > 0;
    e.remove = doc.selection() != nullptr;
    e.others = doc.bitmapSelected();
    return e;
}

EditMenuEnabling EditMenuState(const Document& doc, bool clipboardHasPicture) {
    EditMenuEnabling e;
    e.undo = doc.undo().undoKind != UndoKind::None;
    e.redo = doc.undo().redoKind != UndoKind::None;
    // Pasting into the document needs a picture on the canvas, while pasting as a new document
    // needs only the clipboard.
    e.paste = clipboardHasPicture && !doc.canvasEmpty();
    e.pasteAsNew = clipboardHasPicture;
    return e;
}

bool ProcessingMenuEnabled(const Document& doc) {
    if (doc.canvasEmpty()) return false;
    // With nothing selected the canvas is what gets processed; a selected frame or rubber band
    // disables the menu.
    return !doc.selection() || doc.bitmapSelected();
}

bool LayerPopupEntriesEnabled(const Document& doc) { return doc.bitmapSelected(); }

bool ReorderButtonsEnabled(const Document& doc) { return doc.selection() != nullptr; }

bool SaveEntriesEnabled(const Document& doc) { return !doc.canvasEmpty(); }

bool ExportEntriesEnabled(const Document& doc) { return !doc.canvasEmpty(); }

std::string UndoCaption(const Document& doc) {
    const std::string name = doc.history().undoName();
    return name.empty() ? "Отменить" : "Отменить: " + name;
}

std::string RedoCaption(const Document& doc) {
    const std::string name = doc.history().redoName();
    return name.empty() ? "Повторить" : "Повторить: " + name;
}

}  // namespace viramo
