/*
 * Reads embedded ICC profiles through lcms2 and converts pictures to sRGB with them. Every profile
 * goes through open, which turns off lcms2's error log once and refuses sizes outside fixed
 * bounds. spaceOf reads the colour space straight from the header bytes, so checks that only
 * compare spaces never parse the profile. One sRGB profile, built on first use, is the output of
 * every transform, the yardstick describesSrgb compares against, and the source of the bytes
 * SrgbProfile hands out. Profiles and transforms are released through unique_ptr deleters, except
 * the one CmykToSrgb owns for its lifetime.
 */
#include "core/codecs/ColourProfile.h"

#include <lcms2.h>

#include <cmath>
#include <memory>

#include "core/util/Parallel.h"

namespace viramo {

namespace {

// Deleters for lcms2 handles, so a profile or transform is released on every return path,
// including the early returns in ConvertToSrgb.
struct ProfileCloser {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformCloser {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Transform = std::unique_ptr<void, TransformCloser>;

// Null for bytes that cannot be a profile or that lcms2 fails to parse; every caller treats null
// as no profile.
Profile open(const ColourProfile& bytes) {
    // lcms reports damaged profiles through its log; they are simply not used.
    static const bool quiet = [] {
        // Runs once, on the first open, before lcms2 has parsed anything.
        cmsSetLogErrorHandler(nullptr);
        return true;
    }();
    (void)quiet;
    // 132 bytes is the ICC header (128) plus its tag count (4), the least a profile can hold;
    // anything over 64 MiB is refused without being parsed.
    if (bytes.size() < 132 || bytes.size() > (64u << 20)) return nullptr;
    return Profile(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

// The colour space the header names (bytes 16..19), read from the bytes: a
// damaged profile may name one outside lcms2's list of them.
std::uint32_t spaceOf(const ColourProfile& bytes) {
    // Zero matches none of the three spaces below, so a profile this short fits no stored colours.
    if (bytes.size() < 20) return 0;
    return std::uint32_t{bytes[16]} << 24 | std::uint32_t{bytes[17]} << 16 | std::uint32_t{bytes[18]} << 8 | bytes[19];
}
// The header's four bytes read big-endian, as spaceOf returns them.
constexpr std::uint32_t kRgbSpace = 0x52474220, kGreySpace = 0x47524159, kCmykSpace = 0x434D594B;

// Built on the first call and kept for the life of the process; every transform uses it as its
// output profile.
Profile& srgb() {
    static Profile p(cmsCreate_sRGBProfile());
    return p;
}

// A matrix-and-curves RGB profile with sRGB's colorants and curves: a
// conversion would change no sample.
bool describesSrgb(cmsHPROFILE p, std::uint32_t space) {
    // A profile that is not matrix-and-curves is never taken as sRGB, even when its colours match,
    // so it is always converted.
    if (space != kRgbSpace || !cmsIsMatrixShaper(p)) return false;
    cmsHPROFILE s = srgb().get();
    const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (int i = 0; i < 3; ++i) {
        const auto* a = static_cast<const cmsCIEXYZ*>(cmsReadTag(p, colorants[i]));
        const auto* b = static_cast<const cmsCIEXYZ*>(cmsReadTag(s, colorants[i]));
        // Each colorant may differ from sRGB's by at most 0.002 in X, Y and Z.
        if (!a || !b || std::fabs(a->X - b->X) > 0.002 || std::fabs(a->Y - b->Y) > 0.002 ||
            std::fabs(a->Z - b->Z) > 0.002)
            return false;
        const auto* ca = static_cast<const cmsToneCurve*>(cmsReadTag(p, curves[i]));
        const auto* cb = static_cast<const cmsToneCurve*>(cmsReadTag(s, curves[i]));
        if (!ca || !cb) return false;
        // Curves are compared at the fifteen points 1/16 through 15/16, within 0.4 of an 8-bit
        // step, so a curve that equals sRGB's up to rounding counts as sRGB.
        for (int k = 1; k < 16; ++k) {
            const float v = static_cast<float>(k) / 16.0f;
            if (std::fabs(cmsEvalToneCurveFloat(ca, v) - cmsEvalToneCurveFloat(cb, v)) > 0.4f / 255.0f) return false;
        }
    }
    return true;
}

// Each pixel's low two bytes are compared with the two above them: 0xFF808080 shifted right by 8
// and XORed leaves 0 in the low 16 bits, so it is grey; 0xFF808081 leaves 1, so it is not.
bool allGrey(const Bitmap32& bmp) {
    for (int y = 0; y < bmp.height(); ++y) {
        const Color32* row = bmp.scanLine(y);
        for (int x = 0; x < bmp.width(); ++x)
            if (((row[x] >> 8) ^ row[x]) & 0xFFFF) return false;  // red = green = blue
    }
    return true;
}

}  // namespace

bool ProfileFits(const ColourProfile& profile, StoredColours colours) {
    const std::uint32_t space = spaceOf(profile);
    switch (colours) {
        case StoredColours::Grey: return space == kGreySpace;
        case StoredColours::Rgb: return space == kRgbSpace;
        case StoredColours::Cmyk: return space == kCmykSpace;
    }
    return false;
}

bool IsSrgbProfile(const ColourProfile& profile) {
    const Profile p = open(profile);
    return p && describesSrgb(p.get(), spaceOf(profile));
}

void ConvertToSrgb(Bitmap32& bmp, const ColourProfile& profile) {
    // An empty picture, or one without a profile, is taken as sRGB already.
    if (bmp.empty() || profile.empty()) return;
    const Profile p = open(profile);
    const std::uint32_t space = spaceOf(profile);
    // Also returns when the profile is sRGB itself, which saves building a transform that would
    // change nothing.
    if (!p || describesSrgb(p.get(), space)) return;
    cmsUInt32Number input;
    // The input layout follows the stored pixels: an RGB profile reads all four bytes as BGRA,
    // while a grey profile reads one byte per pixel and skips three, which is only right when
    // every pixel's channels are equal.
    if (space == kRgbSpace)
        input = TYPE_BGRA_8;
    else if (space == kGreySpace && allGrey(bmp))  // grey pictures come expanded: the blue byte is the grey
        input = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3);
    else
        return;
    // Without a cache the transform may be shared by threads; alpha, the
    // fourth byte, is left where it is as the conversion runs in place.
    const Transform t(cmsCreateTransform(p.get(), input, srgb().get(), TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                         cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE));
    // A profile lcms2 cannot build a transform from leaves the picture untouched.
    if (!t) return;
    const int w = bmp.width();
    ParallelRows(bmp.height(), static_cast<long long>(w) * bmp.height() * 40, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            Color32* row = bmp.scanLine(y);
            // Each row is converted in place; the rows handed to different threads never overlap,
            // so only the cache-less transform is shared.
            cmsDoTransform(t.get(), row, row, static_cast<cmsUInt32Number>(w));
        }
    });
}

namespace {

// The first call asks for the size and the second fills the buffer; any failure gives an empty
// profile, which callers take as none.
ColourProfile save(cmsHPROFILE p) {
    ColourProfile b;
    cmsUInt32Number size = 0;
    if (p && cmsSaveProfileToMem(p, nullptr, &size) && size > 0) {
        b.resize(size);
        if (!cmsSaveProfileToMem(p, b.data(), &size)) b.clear();
    }
    return b;
}

}  // namespace

// Transfer numbers without a case return an empty profile.
ColourProfile ProfileFromPrimaries(const Primaries& p, int transfer) {
    cmsToneCurve* curve = nullptr;
    switch (transfer) {
        case 1: case 6: case 13: case 14: case 15: {
            // The sRGB curve: what displays show BT.709 material with as well.
            const cmsFloat64Number srgb[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
            // Type 4 is Y = (aX + b)^g at or above d and Y = cX below it; X = 0.5 gives (0.4739 +
            // 0.0521)^2.4, about 0.214.
            curve = cmsBuildParametricToneCurve(nullptr, 4, srgb);
            break;
        }
        case 2: curve = cmsBuildGamma(nullptr, 2.2); break;  // unspecified: the usual display
        case 4: curve = cmsBuildGamma(nullptr, 2.2); break;
        case 5: curve = cmsBuildGamma(nullptr, 2.8); break;
        case 8: curve = cmsBuildGamma(nullptr, 1.0); break;
        default: return {};
    }
    // lcms2 could not build the curve.
    if (!curve) return {};
    const cmsCIExyY white{p.wx, p.wy, 1.0};
    const cmsCIExyYTRIPLE rgb{{p.rx, p.ry, 1.0}, {p.gx, p.gy, 1.0}, {p.bx, p.by, 1.0}};
    // The same curve serves all three channels.
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const Profile profile(cmsCreateRGBProfile(&white, &rgb, curves));
    cmsFreeToneCurve(curve);
    return save(profile.get());
}

CmykToSrgb::CmykToSrgb(const ColourProfile& profile, bool inverted) {
    const Profile p = open(profile);
    // Leaves transform_ null when the profile is unreadable or not a CMYK one, which usable() then
    // reports.
    if (!p || spaceOf(profile) != kCmykSpace) return;
    // The _REV layout reads each ink byte inverted, the way the 'inverted' writers store it.
    transform_ = cmsCreateTransform(p.get(), inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, srgb().get(), TYPE_BGRA_8,
                                    INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION);
}

CmykToSrgb::~CmykToSrgb() {
    if (transform_) cmsDeleteTransform(transform_);
}

void CmykToSrgb::row(const std::uint8_t* cmyk, Color32* out, int n) const {
    cmsDoTransform(transform_, cmyk, out, static_cast<cmsUInt32Number>(n));
    // The CMYK input carries no alpha, so the fourth output byte is set to 255 afterwards and
    // every pixel comes out opaque.
    for (int x = 0; x < n; ++x) out[x] |= 0xFF000000u;
}

const ColourProfile& SrgbProfile() {
    // Serialised once from the shared sRGB profile; it stays empty if lcms2 cannot save it.
    static const ColourProfile bytes = save(srgb().get());
    return bytes;
}

}  // namespace viramo
