#pragma once
// Captions for the command line: the text drawn with the editor's caption font.
#include <memory>
#include <string>

#include "core/commands/Caption.h"
#include "core/document/CaptionSource.h"

struct CliCaption {
    std::string text;  // lines separated by '\n' (a written "\n" counts too)
    std::string font = "Arial";
    int points = 30;
    viramo::Color32 colour = 0xFF000000;
    viramo::CaptionAlignment alignment = viramo::CaptionAlignment::Centre;
};

// The caption as the editor keeps it with its layer (points at 96 dots per inch).
viramo::CaptionSource CliCaptionSource(const CliCaption& caption);

// Draws a caption kept as its source, as the editor makes it. With
// exactFamily the source's family must be installed (the user named it);
// otherwise a missing family is drawn in the editor's starting font, which
// the source then names. Throws std::invalid_argument when this build cannot
// draw text or the named family is missing. Safe from any thread.
viramo::Bitmap32 RenderCaptionSource(viramo::CaptionSource& source, bool exactFamily);

// The caption's picture, as the editor makes it with a transparent background.
viramo::Bitmap32 RenderCliCaption(const CliCaption& caption);

// Keeps what draws text alive for a whole run of cards, made on the main
// thread before the cards' threads start (text cannot be drawn without it).
class CaptionDrawing {
public:
    CaptionDrawing();
    ~CaptionDrawing();
    CaptionDrawing(const CaptionDrawing&) = delete;
    CaptionDrawing& operator=(const CaptionDrawing&) = delete;

private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
};
