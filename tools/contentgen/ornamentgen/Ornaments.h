#pragma once
// Frame ornaments: raised, lit motifs (gilding, carving, lace, folk painting,
// plaits, flowers, festive figures) drawn on a repeating plate, so that a band
// of them around a picture reads as a frame on all four sides.
#include <string>
#include <vector>

#include "Tiles.h"

namespace ornament {

bool IsOrnament(const std::string& name);
// The named ornament as a size x size tile; throws std::invalid_argument for an unknown name.
Image DrawOrnament(const std::string& name, int size);
std::vector<std::string> OrnamentNames();

// Whether a frame ornament has a corner block, and the block as a size x size
// picture (drawn whole; the border stretches it into the band's corners).
bool HasCorner(const std::string& name);
Image DrawCorner(const std::string& name, int size);

}  // namespace ornament
