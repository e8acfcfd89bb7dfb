#pragma once
// Border tiles drawn from repeating noise (woods, stones, metals, fabrics,
// papers), and the finishing steps that turn a rendered drawing into a tile.
#include <string>
#include <vector>

#include "TileMath.h"

namespace ornament {

// A tile in floating-point colour; at() wraps, so drawing across an edge
// continues on the opposite side.
struct Image {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    Image() = default;
    Image(int width, int height, Rgb fill = {})
        : w(width), h(height), px(std::size_t(width) * std::size_t(height), fill) {}
    Rgb& at(int x, int y) { return px[std::size_t(wrap(y, h)) * std::size_t(w) + std::size_t(wrap(x, w))]; }
    const Rgb& at(int x, int y) const {
        return px[std::size_t(wrap(y, h)) * std::size_t(w) + std::size_t(wrap(x, w))];
    }
};

// The named texture as a size x size tile; throws std::invalid_argument for an
// unknown name.
Image DrawTexture(const std::string& name, int size);
std::vector<std::string> TextureNames();

// Lights base as raised metal: height (0 low .. 1 high) has scale x scale
// values for each tile pixel; it is softened across the tile's edges, its
// slopes catch a light from the top left, and the result is averaged down.
void ApplyRelief(Image& base, const std::vector<double>& height, int scale);

// Even fine grain of the given strength (0..255), the same on every channel.
void AddGrain(Image& img, double strength, int seed);

}  // namespace ornament
