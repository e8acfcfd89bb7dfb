#pragma once
// Embedded colour profiles (ICC) and turning pictures described by them into sRGB.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/gfx/Bitmap32.h"

namespace viramo {

// The bytes of an ICC profile as a file embeds it; empty when it has none.
using ColourProfile = std::vector<std::uint8_t>;

// The colours a picture's samples are stored in, which its profile must be for.
enum class StoredColours { Grey, Rgb, Cmyk };

// Whether profile is one for pictures stored in these colours, by the colour
// space its header names. A profile for other colours (a grey one in a colour
// photograph) describes some other picture: decoders do not hand it out, as
// libpng does not.
bool ProfileFits(const ColourProfile& profile, StoredColours colours);

// Converts the colours of bmp, described by profile, to sRGB: perceptual
// intent with black-point compensation; alpha is kept. A profile that cannot
// be read, that is not for RGB or grey pictures, or that describes sRGB
// itself leaves the picture as it is (taken as sRGB, as a picture without one).
// A grey profile is applied only to a grey picture (every pixel's red, green
// and blue alike): on a colour one it would read the blue alone as grey.
void ConvertToSrgb(Bitmap32& bmp, const ColourProfile& profile);

// Rows of CMYK samples (as a JPEG stores them; inverted, as Adobe's writers
// store them, when 'inverted') to sRGB through the picture's CMYK profile.
class CmykToSrgb {
public:
    CmykToSrgb(const ColourProfile& profile, bool inverted);
    ~CmykToSrgb();
    CmykToSrgb(const CmykToSrgb&) = delete;
    CmykToSrgb& operator=(const CmykToSrgb&) = delete;
    // False when the profile is not a readable CMYK one: the caller converts as without one.
    bool usable() const { return transform_ != nullptr; }
    // n pixels of 4 bytes each to opaque colours.
    void row(const std::uint8_t* cmyk, Color32* out, int n) const;

private:
    void* transform_ = nullptr;
};

// True when profile is a readable ICC profile describing sRGB (within what
// 8-bit samples can show).
bool IsSrgbProfile(const ColourProfile& profile);

// The chromaticities (x, y) of an RGB space's red, green and blue and of its white.
struct Primaries {
    double rx, ry, gx, gy, bx, by, wx, wy;
};
// A profile for pictures coded with these primaries and the transfer curve of
// ITU-T H.273 numbered 'transfer' (sRGB's, BT.709's, gamma 2.2 or 2.8,
// linear); empty for the curves of high dynamic range (PQ, HLG) and others.
ColourProfile ProfileFromPrimaries(const Primaries& p, int transfer);

// An ICC profile of sRGB, for files we write.
const ColourProfile& SrgbProfile();

}  // namespace viramo
