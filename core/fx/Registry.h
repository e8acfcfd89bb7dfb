#pragma once
// The one table of effects and filters. Each is declared once: its literal
// name (the one the menu, the effect catalogue and the command line use), its
// parameters with their ranges and defaults, and its kernel. Everything here
// is pure: pictures and values in, pictures out.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fx/PixelMaps.h"
#include "core/fx/Random.h"
#include "core/gfx/Bitmap32.h"

namespace viramo {

enum class EffectGroup {
    Effect,  // "Обработка" → "Эффекты" and the negative
    Filter,  // sharpening, blurring, noise, monochrome, colorizing, tone
};

// How a kernel sees the picture. OpaqueCopy: an opaque copy, the result made
// opaque again and, for a layer, given the layer's alpha back unchanged (the
// operations that move or mix pixels). Direct: the picture as it is, alpha
// kept by the kernel itself (the brightness and contrast steps).
enum class EffectFrame { OpaqueCopy, Direct };

struct EffectParam {
    const char* key;      // the command line's option, without "--"
    const char* caption;  // the dialog's label
    int min, max, def;
    // The default when the caller gives no value: derived from the picture's width.
    int (*fromWidth)(int width) = nullptr;
};

// Values by parameter key; parameters without a value take their default.
class EffectArgs {
public:
    EffectArgs() = default;
    EffectArgs(std::initializer_list<std::pair<std::string, int>> values) : values_(values) {}
    EffectArgs& set(std::string_view key, int value);
    std::optional<int> get(std::string_view key) const;
    bool empty() const { return values_.empty(); }
    const std::vector<std::pair<std::string, int>>& values() const { return values_; }

private:
    std::vector<std::pair<std::string, int>> values_;
};

struct EffectDef {
    const char* name;   // "spray", "post", ...
    EffectGroup group;
    const char* title;  // "Разбрызгивание", ...
    EffectFrame frame;
    std::vector<EffectParam> params;
    // values[i] belongs to params[i]. May throw FilterError when it refuses the picture.
    void (*kernel)(Bitmap32& picture, const int* values, Random& random);
    // The per-pixel effects' frame and kernel in one pass: src's pixels through
    // the kernel into dst (same size), alpha by the rule, the same draws from
    // random. Null for the effects that move or mix pixels.
    void (*fused)(const Bitmap32& src, Bitmap32& dst, const int* values, Random& random, AlphaRule alpha) = nullptr;
};

// Every effect and filter, effects first, in the order their names are looked up.
const std::vector<EffectDef>& EffectRegistry();
// Null for a name the table does not know.
const EffectDef* FindEffect(std::string_view name);
// The names of one group, in table order.
std::vector<std::string> EffectNames(EffectGroup group);

// The values the kernel gets for a picture of the given width: each given
// value as it is, else the default (derived from the width where the
// parameter says so). Throws std::invalid_argument for a key the effect does
// not have.
std::vector<int> ResolveArgs(const EffectDef& effect, const EffectArgs& args, int width);

// The kernel alone, on the picture in place (no frame).
void RunKernel(const EffectDef& effect, Bitmap32& picture, const EffectArgs& args, Random& random);

// The effect through its frame on a copy of source: keepAlpha for a layer
// (its alpha mask comes back unchanged), false for the canvas (an OpaqueCopy
// result is all opaque). The result keeps source's drawing attributes.
Bitmap32 ApplyEffect(const Bitmap32& source, bool keepAlpha, const EffectDef& effect, const EffectArgs& args,
                     Random& random);

}  // namespace viramo
