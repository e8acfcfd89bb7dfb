#pragma once
// Captions for the command line: the text drawn with the editor's caption font.
#include <string>

#include "core/commands/Caption.h"

struct CliCaption {
    std::string text;  // lines separated by '\n' (a written "\n" counts too)
    std::string font = "Arial";
    int points = 30;
    viramo::Color32 colour = 0xFF000000;
    viramo::CaptionAlignment alignment = viramo::CaptionAlignment::Centre;
};

// The caption's picture, as the editor makes it with a transparent background.
// Throws std::invalid_argument when this build cannot draw text.
viramo::Bitmap32 RenderCliCaption(const CliCaption& caption);
