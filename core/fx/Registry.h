#pragma once
// The one table of effects and filters. Each is declared once: its literal
// name (the one the menu, the effect catalogue and the command line use), its
// parameters with their kinds, ranges and defaults, its kernel, the dialog
// that asks for its values and its entries in the editor's "Обработка" menu.
// Everything here is pure: pictures and values in, pictures out.
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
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

// How a parameter is asked for: a gauge over its range, a check box (0 or 1),
// a drop-down list (the index of its entry) or a colour ($00BBGGRR).
enum class ParamKind { Range, Switch, Choice, Colour };

struct EffectParam {
    const char* key;      // the command line's option, without "--"
    const char* caption;  // the dialog's label
    int min, max, def;
    // The default when the caller gives no value: derived from the picture's width.
    int (*fromWidth)(int width) = nullptr;
    ParamKind kind = ParamKind::Range;
    std::vector<const char*> items = {};  // a choice's entries, for the values min, min + 1, ...
    const char* control = nullptr;        // the object name of its control in the dialog; null: the key
    bool firstAtOpening = false;          // a choice that starts from its first entry at each opening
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

// The dialog that asks for an effect's values and previews them on the
// document: built from the parameters, one control each, then "Просмотр",
// "OK" and "Cancel".
struct EffectDialogInfo {
    const char* caption = nullptr;  // the window's title; null: the effect has no dialog
    const char* heading = nullptr;  // the label above the controls, or the title of their group
    bool grouped = false;
    // The dialog's class where it has one of its own ("TWaves"): the editor
    // finds it by this name in its one map of such dialogs. Null: the plain dialog.
    const char* form = nullptr;
};

// One entry of the editor's menu that runs the effect.
struct EffectMenuEntry {
    const char* action;       // the action's object name, "actSpray"
    const char* menu;         // the menu it sits in, "Обработка/Эффекты/Жалюзи"
    const char* caption;      // "Разбрызгивание"
    int place;                // the entries of all effects show in the order of their places
    bool lineBefore = false;  // a separator line above the entry
    // Asks for the values first: the effect's dialog, else the colour chooser
    // for each colour. An entry that does not ask runs with values (the rest
    // at their defaults) and leaves them in the effect's dialog.
    bool asks = false;
    EffectArgs values = {};
};

// How far an effect's result reaches past the picture on each side, in pixels.
struct EffectMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any() const { return left || top || right || bottom; }
};

// The values of an effect's parameters as the table stores them: values[i]
// belongs to params[i]. The kernels see them by name (EffectParams below).
using EffectValues = std::span<const int>;

struct EffectDef {
    const char* name;   // "spray", "post", ...
    EffectGroup group;
    const char* title;  // "Разбрызгивание", ...
    EffectFrame frame;
    std::vector<EffectParam> params;
    // May throw FilterError when it refuses the picture.
    void (*kernel)(Bitmap32& picture, EffectValues values, Random& random);
    // The frame and the kernel in one pass: src's pixels through the kernel
    // into dst (same size), alpha by the rule, the same draws from random as
    // the kernel makes.
    void (*fused)(const Bitmap32& src, Bitmap32& dst, EffectValues values, Random& random, AlphaRule alpha);
    EffectDialogInfo dialog = {};
    std::vector<EffectMenuEntry> menu = {};
    // An effect whose result reaches past the picture (a shadow) and so works
    // on a layer only: its margins for these values. The kernels then get the
    // picture placed inside a transparent one grown by them, and the layer's
    // placement grows with it. Null: the result has the picture's size.
    EffectMargins (*margins)(EffectValues values) = nullptr;
};

// Parameters by name. A kernel takes a small struct of ints, one field per
// parameter of its row in the row's order (`struct VignetteParams { int
// strength, size; }`), and is stored in the row through Kernel<k>, Fused<f>
// or Margins<m>, which hand it the values as that struct. A struct whose
// fields do not match the row's parameters in number is refused at the first
// call (std::logic_error), which the registry's tests make for every row.
namespace effect_params {

template <class F>
struct Of;
template <class P>
struct Of<void (*)(Bitmap32&, const P&, Random&)> {
    using type = P;
};
template <class P>
struct Of<void (*)(const Bitmap32&, Bitmap32&, const P&, Random&, AlphaRule)> {
    using type = P;
};
template <class P>
struct Of<EffectMargins (*)(const P&)> {
    using type = P;
};
// The struct a kernel (a function or a lambda without captures) takes.
template <auto K>
using ParamsOf = typename Of<decltype(+K)>::type;

template <class P, std::size_t... I>
P unpack([[maybe_unused]] EffectValues v, std::index_sequence<I...>) {
    return P{v[I]...};
}

}  // namespace effect_params

// The values as the struct P; every field of P is an int.
template <class P>
P ParamsFrom(EffectValues v) {
    constexpr std::size_t n = std::is_empty_v<P> ? 0 : sizeof(P) / sizeof(int);
    if (v.size() != n) throw std::logic_error("an effect's kernel takes other parameters than its row has");
    return effect_params::unpack<P>(v, std::make_index_sequence<n>{});
}

template <auto K>
void Kernel(Bitmap32& picture, EffectValues v, Random& random) {
    K(picture, ParamsFrom<effect_params::ParamsOf<K>>(v), random);
}
template <auto K>
void Fused(const Bitmap32& src, Bitmap32& dst, EffectValues v, Random& random, AlphaRule alpha) {
    K(src, dst, ParamsFrom<effect_params::ParamsOf<K>>(v), random, alpha);
}
template <auto K>
EffectMargins Margins(EffectValues v) {
    return K(ParamsFrom<effect_params::ParamsOf<K>>(v));
}

// A name the table does not know: a caller's mistake, never a silent no-op.
class UnknownEffect : public std::invalid_argument {
public:
    explicit UnknownEffect(std::string_view name);
};

// Every effect and filter, effects first, in the order their names are looked up.
const std::vector<EffectDef>& EffectRegistry();
// Null for a name the table does not know.
const EffectDef* FindEffect(std::string_view name);
// The effect of that name; throws UnknownEffect for a name the table does not know.
const EffectDef& EffectNamed(std::string_view name);

// The menu entries of every effect, in the order of their places.
struct EffectMenuItem {
    const EffectDef* effect;
    const EffectMenuEntry* entry;
};
std::vector<EffectMenuItem> EffectMenu();
// The names of one group, in table order.
std::vector<std::string> EffectNames(EffectGroup group);

// The values the kernel gets for a picture of the given width: each given
// value as it is, else the default (derived from the width where the
// parameter says so). Throws std::invalid_argument for a key the effect does
// not have.
std::vector<int> ResolveArgs(const EffectDef& effect, const EffectArgs& args, int width);

// The kernel alone, on the picture in place (no frame).
void RunKernel(const EffectDef& effect, Bitmap32& picture, const EffectArgs& args, Random& random);

// The margins the effect's result reaches past a picture of that width (none
// for an effect of the picture's size).
EffectMargins MarginsOf(const EffectDef& effect, const EffectArgs& args, int width);
// A layer's placement grown by margins of its bitmap's pixels, at the scale it is shown.
FloatRect GrownPlacement(const FloatRect& placement, int bitmapWidth, int bitmapHeight, const EffectMargins& margins);

// The effect through its frame on a copy of source: keepAlpha for a layer
// (its alpha mask comes back unchanged), false for the canvas (an OpaqueCopy
// result is all opaque). The result keeps source's drawing attributes; it is
// larger by the effect's margins where it has them.
Bitmap32 ApplyEffect(const Bitmap32& source, bool keepAlpha, const EffectDef& effect, const EffectArgs& args,
                     Random& random);

}  // namespace viramo
