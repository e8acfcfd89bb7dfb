/*
 * Draws a source rectangle through an affine or projective 3 x 3 matrix by inverse mapping: each
 * destination pixel centre inside the transformed bounds is taken back through the inverse matrix
 * and sampled from the source with the nearest, linear or spline filter. Affine steps are chained
 * by left-multiplying the stored matrix. A projective matrix maps the source rectangle to the unit
 * square and then the unit square to four corners. Rows are shared out with ParallelRows, and each
 * worker has its own row buffer and inside mask. An opaque affine copy writes one run of pixels
 * straight into the row, with an SSE2 loop for the linear filter.
 */
#include "core/gfx/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/gfx/Blend.h"
#include "core/gfx/Kernels.h"
#include "core/util/Parallel.h"

namespace viramo {

// Row-by-column product, so (A * B) applied to a point applies B first.
Matrix3 Matrix3::operator*(const Matrix3& o) const {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += m[i][k] * o.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// Computed as adjugate over determinant. A zero or non-finite determinant gives an all-zero matrix
// instead of dividing by it.
Matrix3 Matrix3::inverse() const {
    const auto& a = m;
    double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                 a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    Matrix3 r;
    if (det == 0 || !std::isfinite(det)) {
        for (auto& row : r.m) row.fill(0);
        return r;
    }
    double id = 1.0 / det;
    r.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * id;
    r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * id;
    r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * id;
    r.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * id;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * id;
    r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * id;
    r.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * id;
    r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * id;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * id;
    return r;
}

// Homogeneous mapping with the divide by w; a w of zero yields non-finite coordinates.
FloatPoint Matrix3::apply(double x, double y) const {
    double u = m[0][0] * x + m[0][1] * y + m[0][2];
    double v = m[1][0] * x + m[1][1] * y + m[1][2];
    double w = m[2][0] * x + m[2][1] * y + m[2][2];
    return FloatPoint{u / w, v / w};
}

void AffineTransformation::translate(double dx, double dy) {
    Matrix3 t;
    t.m[0][2] = dx;
    t.m[1][2] = dy;
    // The new step goes on the left, so it acts after every earlier one: translating and then
    // scaling also scales the offset.
    matrix_ = t * matrix_;
}

void AffineTransformation::scale(double sx, double sy) {
    Matrix3 t;
    t.m[0][0] = sx;
    t.m[1][1] = sy;
    matrix_ = t * matrix_;
}

void AffineTransformation::rotate(double degrees) {
    // With y growing downwards, 90 degrees takes (1, 0) to (0, 1), which is a clockwise turn on
    // screen.
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    Matrix3 t;
    t.m[0][0] = c;
    t.m[0][1] = -s;
    t.m[1][0] = s;
    t.m[1][1] = c;
    matrix_ = t * matrix_;
}

// The axis-aligned box around the four corners, narrowed to float.
static FloatRect boundsOf(const std::array<FloatPoint, 4>& p) {
    double l = p[0].x, r = p[0].x, t = p[0].y, b = p[0].y;
    for (const auto& q : p) {
        l = std::min(l, q.x);
        r = std::max(r, q.x);
        t = std::min(t, q.y);
        b = std::max(b, q.y);
    }
    // Beyond the float range the corner becomes infinite, which draws nothing.
    auto narrow = [](double v) {
        constexpr double kMax = std::numeric_limits<float>::max();
        if (v > kMax) return std::numeric_limits<float>::infinity();
        if (v < -kMax) return -std::numeric_limits<float>::infinity();
        return static_cast<float>(v);
    };
    return FloatRect{narrow(l), narrow(t), narrow(r), narrow(b)};
}

FloatRect AffineTransformation::transformedBounds() const {
    // The source rectangle's corners go through the matrix, so under a rotation the box grows: a
    // 10 x 10 square turned 45 degrees spans about 14.14 a side.
    const FloatRect& s = srcRect;
    return boundsOf({matrix_.apply(s.left, s.top), matrix_.apply(s.right, s.top), matrix_.apply(s.right, s.bottom),
                     matrix_.apply(s.left, s.bottom)});
}

Matrix3 ProjectiveTransformation::matrix() const {
    // Unit square to the quad, then the source rectangle onto the unit square.
    const double x0 = corners[0].x, y0 = corners[0].y, x1 = corners[1].x, y1 = corners[1].y;
    const double x2 = corners[2].x, y2 = corners[2].y, x3 = corners[3].x, y3 = corners[3].y;
    // dx3 and dy3 are both zero exactly when the quad is a parallelogram, and the mapping is then
    // affine.
    const double dx1 = x1 - x2, dx2 = x3 - x2, dx3 = x0 - x1 + x2 - x3;
    const double dy1 = y1 - y2, dy2 = y3 - y2, dy3 = y0 - y1 + y2 - y3;
    Matrix3 q;
    if (dx3 == 0 && dy3 == 0) {
        // The unit square's (0,0), (1,0), (1,1) and (0,1) go to corners 0, 1, 2 and 3; for
        // example, (0,1) gives x0 + x2 - x1, which is x3 in a parallelogram.
        q.m = {{{x1 - x0, x2 - x1, x0}, {y1 - y0, y2 - y1, y0}, {0, 0, 1}}};
    } else {
        const double det = dx1 * dy2 - dx2 * dy1;
        // A zero det, from a degenerate quad, drops the perspective terms instead of dividing by
        // zero.
        const double g = det != 0 ? (dx3 * dy2 - dx2 * dy3) / det : 0;
        const double h = det != 0 ? (dx1 * dy3 - dx3 * dy1) / det : 0;
        q.m = {{{x1 - x0 + g * x1, x3 - x0 + h * x3, x0}, {y1 - y0 + g * y1, y3 - y0 + h * y3, y0}, {g, h, 1}}};
    }
    Matrix3 n;
    const double sw = srcRect.width(), sh = srcRect.height();
    // Maps the source rectangle onto the unit square: with left 10 and width 20, x 10 goes to 0
    // and x 30 to 1. A zero width or height collapses that axis to 0.
    n.m = {{{sw != 0 ? 1 / sw : 0, 0, sw != 0 ? -srcRect.left / sw : 0},
            {0, sh != 0 ? 1 / sh : 0, sh != 0 ? -srcRect.top / sh : 0},
            {0, 0, 1}}};
    return q * n;
}

FloatRect ProjectiveTransformation::transformedBounds() const { return boundsOf(corners); }

namespace {

// Mixes two pixels, w in 0..256 being the weight of b; two channels per multiply.
inline Color32 lerpChannels(Color32 a, Color32 b, std::uint32_t w) {
    // Bytes 0 and 2 are mixed in one 32-bit multiply and bytes 1 and 3 in another. Each 16-bit
    // lane stays at most 255 x 256 + 128, so no lane carries into the next. With w = 128, channels
    // 0 and 255 mix to (32640 + 128) >> 8 = 128.
    const std::uint32_t iw = 256 - w;
    const std::uint32_t rb = (((a & 0xFF00FFu) * iw + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
    // Bytes 1 and 3 are shifted down before the multiply, so the result's high byte already sits
    // in place; the mask keeps it without shifting back.
    const std::uint32_t ag = (((a >> 8) & 0xFF00FFu) * iw + ((b >> 8) & 0xFF00FFu) * w + 0x800080u) & 0xFF00FF00u;
    return rb | ag;
}

#if defined(__SSE2__)
// lerpChannels across the top pair, across the bottom pair, then between the
// two, every channel at once in 16-bit lanes: each sum a x (256 - w) + b x w
// + 128 stays below 65536, so the lanes give the same bytes. across is
// 256 - wx in every lane, along wx; between 256 - wy in the low four, wy in
// the high four.
inline Color32 lerpSquare(const Color32* top, const Color32* bottom, __m128i across, __m128i along, __m128i between) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top));
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom));
    const __m128i tb = _mm_unpacklo_epi32(t, b);        // top left, bottom left, top right, bottom right
    const __m128i left = _mm_unpacklo_epi8(tb, zero);   // top left | bottom left
    const __m128i right = _mm_unpackhi_epi8(tb, zero);  // top right | bottom right
    const __m128i round = _mm_set1_epi16(128);
    const __m128i h = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(left, across), _mm_mullo_epi16(right, along)), round), 8);
    const __m128i m = _mm_mullo_epi16(h, between);  // top | bottom
    // Shifting m by 8 bytes lines the bottom mix up under the top mix, so one add gives top x (256
    // - wy) + bottom x wy in the low four lanes.
    const __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(m, _mm_srli_si128(m, 8)), round), 8);
    // Packs the low four lanes back into bytes.
    return static_cast<Color32>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}

inline Color32 lerpSquare(const Color32* top, const Color32* bottom, std::uint32_t wx, std::uint32_t wy) {
    return lerpSquare(
        top, bottom, _mm_set1_epi16(static_cast<short>(256 - wx)), _mm_set1_epi16(static_cast<short>(wx)),
        _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(256 - wy)), _mm_set1_epi16(static_cast<short>(wy))));
}
#endif

inline int fastFloor(double v) {
    // Truncation rounds towards zero, so a negative non-integer comes out one too high: -0.5
    // truncates to 0 and is returned as -1.
    const int i = static_cast<int>(v);
    return v < i ? i - 1 : i;
}

struct Sampler {
    const Bitmap32& src;
    int l, t, r, b;  // inclusive pixel bounds of the source rectangle

    // Coordinates outside the source rectangle repeat its edge pixels.
    Color32 at(int x, int y) const { return src.pixel(std::clamp(x, l, r), std::clamp(y, t, b)); }

    Color32 nearest(double sx, double sy) const { return at(fastFloor(sx), fastFloor(sy)); }
    [[gnu::always_inline]] Color32 linear(double sx, double sy) const {
        // Pixel centres lie at .5, so the half is taken off first. At sx = 10.75 this gives fx =
        // 10.25, x0 = 10 and wx = 64: three quarters of pixel 10 and one quarter of pixel 11.
        const double fx = sx - 0.5, fy = sy - 0.5;
        const int x0 = fastFloor(fx), y0 = fastFloor(fy);
        const std::uint32_t wx = static_cast<std::uint32_t>((fx - x0) * 256 + 0.5);
        const std::uint32_t wy = static_cast<std::uint32_t>((fy - y0) * 256 + 0.5);
        Color32 p00, p10, p01, p11;
        if (x0 >= l && x0 < r && y0 >= t && y0 < b) {  // all four inside: no clamping
            const Color32* row = src.scanLine(y0) + x0;
#if defined(__SSE2__)
            return lerpSquare(row, row + src.width(), wx, wy);
#else
            p00 = row[0];
            p10 = row[1];
            row += src.width();
            p01 = row[0];
            p11 = row[1];
#endif
        } else {
            p00 = at(x0, y0);
            p10 = at(x0 + 1, y0);
            p01 = at(x0, y0 + 1);
            p11 = at(x0 + 1, y0 + 1);
        }
        return lerpChannels(lerpChannels(p00, p10, wx), lerpChannels(p01, p11, wx), wy);
    }
    Color32 spline(double sx, double sy) const {
        const double fx = sx - 0.5, fy = sy - 0.5;
        // Four taps per axis, from x0 - 1 to x0 + 2, each weighted by the kernel at its distance
        // from fx or fy.
        const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        float wxs[4], wys[4];
        for (int k = 0; k < 4; ++k) {
            wxs[k] = SplineKernel(static_cast<float>(fx - (x0 - 1 + k)));
            wys[k] = SplineKernel(static_cast<float>(fy - (y0 - 1 + k)));
        }
        float acc[4] = {0, 0, 0, 0};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                const Color32 p = at(x0 - 1 + i, y0 - 1 + j);
                const float w = wxs[i] * wys[j];
                for (int c = 0; c < 4; ++c) acc[c] += w * static_cast<float>((p >> (8 * c)) & 0xFF);
            }
        std::uint32_t out = 0;
        // Each channel's sum is rounded and clamped to 0..255 before it is packed back into its
        // byte.
        for (int c = 0; c < 4; ++c)
            out |= static_cast<std::uint32_t>(std::clamp(static_cast<int>(acc[c] + 0.5f), 0, 255)) << (8 * c);
        return out;
    }
};

#if defined(__SSE2__)
// The run of an opaque affine row inside the source with the linear filter:
// each pixel as Sampler::linear makes it, u and v side by side in one
// register and the floors, weights and mixing of both at once. Starts at
// pixel i of the row; returns where the run ends.
int linearRun(const Sampler& s, Color32* row, int i, int n, double& u, double& v, double du, double dv, double left,
              double right, double top, double bottom) {
    __m128d uv = _mm_set_pd(v, u);
    const __m128d step = _mm_set_pd(dv, du);
    const __m128d low = _mm_set_pd(top, left), high = _mm_set_pd(bottom, right);
    const __m128d half = _mm_set1_pd(0.5), scale = _mm_set1_pd(256.0), minusOne = _mm_set1_pd(-1.0);
    const __m128i full = _mm_set1_epi16(256);
    const int l = s.l, r = s.r, t = s.t, b = s.b;
    const Color32* bits = s.src.bits();
    const std::ptrdiff_t stride = s.src.width();
    for (; i < n; ++i, uv = _mm_add_pd(uv, step)) {
        // Both u and v must lie in the half-open source rectangle. With fixed steps, the pixels
        // inside form one interval, so the first pixel outside ends the run.
        if (_mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(uv, low), _mm_cmplt_pd(uv, high))) != 3) break;
        const __m128d f = _mm_sub_pd(uv, half);
        // cvttpd truncates towards zero. Where that lands above f, both the float floor and the
        // integer are moved down by one, as fastFloor does.
        __m128i whole = _mm_cvttpd_epi32(f);
        __m128d floor = _mm_cvtepi32_pd(whole);
        const __m128d below = _mm_cmplt_pd(f, floor);  // truncated up: one less
        floor = _mm_add_pd(floor, _mm_and_pd(below, minusOne));
        // below is all ones per 64-bit lane. The shuffle moves the low 32 bits of each lane to
        // places 0 and 1, which adds -1 to x0 or y0 where needed.
        whole = _mm_add_epi32(whole, _mm_shuffle_epi32(_mm_castpd_si128(below), _MM_SHUFFLE(3, 3, 2, 0)));
        // The weights are rounded to 0..256, as in Sampler::linear.
        const __m128i w = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(f, floor), scale), half));
        const int x0 = _mm_cvtsi128_si32(whole), y0 = _mm_cvtsi128_si32(_mm_shuffle_epi32(whole, 1));
        // At the right or bottom edge the 2 x 2 block would cross the rectangle, so
        // Sampler::linear samples it with clamping instead.
        if (x0 >= l && x0 < r && y0 >= t && y0 < b) {
            const __m128i w16 = _mm_packs_epi32(w, w);                                // wx, wy, 0, 0, ...
            const __m128i pairs = _mm_unpacklo_epi16(_mm_sub_epi16(full, w16), w16);  // 256 - wx, wx, 256 - wy, wy, ...
            // across holds 256 - wx in every lane and along holds wx; between holds 256 - wy in
            // the low four lanes and wy in the high four, as lerpSquare expects.
            const __m128i across = _mm_shuffle_epi32(_mm_shufflelo_epi16(pairs, 0x00), 0);
            const __m128i along = _mm_shuffle_epi32(_mm_shufflelo_epi16(pairs, 0x55), 0);
            const __m128i between =
                _mm_unpacklo_epi64(_mm_shufflelo_epi16(pairs, 0xAA), _mm_shufflelo_epi16(pairs, 0xFF));
            const Color32* p = bits + y0 * stride + x0;
            row[i] = lerpSquare(p, p + stride, across, along, between);
        } else {
            row[i] = s.linear(_mm_cvtsd_f64(uv), _mm_cvtsd_f64(_mm_unpackhi_pd(uv, uv)));
        }
    }
    u = _mm_cvtsd_f64(uv);
    v = _mm_cvtsd_f64(_mm_unpackhi_pd(uv, uv));
    return i;
}
#endif

void transformByMatrix(Bitmap32& dst, const Bitmap32& src, const FloatRect& srcRect, const Matrix3& forward,
                       const FloatRect& bounds) {
    // Nothing shows from an empty bitmap, or from a blended source whose master alpha is zero.
    if (src.empty() || dst.empty()) return;
    if (src.drawMode == DrawMode::Blend && src.masterAlpha == 0) return;
    // Pixel bounds of the source rectangle within the bitmap.
    const double sl = std::max<double>(srcRect.left, 0), st = std::max<double>(srcRect.top, 0);
    const double sr = std::min<double>(srcRect.right, src.width()), sb = std::min<double>(srcRect.bottom, src.height());
    // This also rejects a source rectangle lying wholly outside the bitmap, and NaN edges, because
    // the comparisons fail.
    if (!(sr > sl) || !(sb > st)) return;
    const Matrix3 inv = forward.inverse();
    // A near-singular forward matrix can make the inverse overflow; any non-finite entry stops the
    // drawing.
    for (const auto& row : inv.m)
        for (double v : row)
            if (!std::isfinite(v)) return;
    if (!std::isfinite(bounds.left) || !std::isfinite(bounds.top) || !std::isfinite(bounds.right) ||
        !std::isfinite(bounds.bottom))
        return;
    // Bounds far outside the destination are pinned to it before they become ints.
    auto pinned = [](double v, int hi) { return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(hi) + 1)); };
    Rect area{pinned(std::floor(bounds.left), dst.width()), pinned(std::floor(bounds.top), dst.height()),
              pinned(std::ceil(bounds.right), dst.width()), pinned(std::ceil(bounds.bottom), dst.height())};
    area = Intersect(area, dst.boundsRect());
    if (area.empty()) return;
    // Inclusive bounds: a right edge of 12.5 gives column 12, the last column the rectangle
    // touches.
    const Sampler sampler{src, static_cast<int>(std::floor(sl)), static_cast<int>(std::floor(st)),
                          static_cast<int>(std::ceil(sr)) - 1, static_cast<int>(std::ceil(sb)) - 1};
    const auto& m = inv.m;
    // With no perspective terms in the bottom row, u and v are used directly, without dividing by
    // w.
    const bool affine = m[2][0] == 0 && m[2][1] == 0;
    const bool blend = src.drawMode == DrawMode::Blend;
    // Each row is sampled into a buffer and then combined in one pass; pixels
    // whose centre falls outside the source stay transparent, which blending
    // leaves unchanged, and which an opaque copy skips.
    auto drawRow = [&](int y, std::vector<Color32>& buf, std::vector<std::uint8_t>& inside, auto sample) {
        // The sample points are destination pixel centres.
        const double py = y + 0.5, px0 = area.left + 0.5;
        // The mapping is linear along a row: step instead of multiplying.
        double u = m[0][0] * px0 + m[0][1] * py + m[0][2];
        double v = m[1][0] * px0 + m[1][1] * py + m[1][2];
        double w = m[2][0] * px0 + m[2][1] * py + m[2][2];
        const double du = m[0][0], dv = m[1][0], dw = m[2][0];
        const int n = area.width();
        if (!blend && affine) {
            // An opaque copy writes the pixels inside straight into the row.
            // u and v move by fixed steps, so the pixels inside form one run:
            // step up to it, sample it, and stop where it ends.
            Color32* row = dst.scanLine(y) + area.left;
            const double left = sl, right = sr, top = st, bottom = sb;
            auto within = [&] { return u >= left && u < right && v >= top && v < bottom; };
            int i = 0;
            // Advances to the first pixel inside; if there is none, i reaches n and nothing is
            // written.
            for (; i < n && !within(); ++i, u += du, v += dv) {}
#if defined(__SSE2__)
            if (src.filter == StretchFilter::Linear) {
                linearRun(sampler, row, i, n, u, v, du, dv, left, right, top, bottom);
                return;
            }
#endif
            // The run ends at the first pixel outside and never resumes further along the row.
            for (; i < n && within(); ++i, u += du, v += dv) row[i] = sample(u, v);
            return;
        }
        // first and last bound the pixels inside, so only that span is combined into the row.
        int first = n, last = -1;
        for (int i = 0; i < n; ++i, u += du, v += dv, w += dw) {
            double sx = u, sy = v;
            if (!affine) {
                // A w of zero maps to infinity, so that pixel stays transparent and counts as
                // outside.
                if (w == 0) {
                    buf[i] = 0;
                    inside[i] = 0;
                    continue;
                }
                sx = u / w;
                sy = v / w;
            }
            // This is the same half-open test as the fast path, on the clipped source rectangle.
            const bool in = sx >= sl && sx < sr && sy >= st && sy < sb;
            inside[i] = in;
            buf[i] = in ? sample(sx, sy) : 0;
            if (in) {
                first = std::min(first, i);
                last = i;
            }
        }
        if (last < first) return;
        Color32* row = dst.scanLine(y) + area.left;
        if (blend) {
            // Pixels outside within the span hold 0, which the blend leaves unchanged.
            BlendLine(buf.data() + first, row + first, last - first + 1, src.masterAlpha);
        } else {
            for (int i = first; i <= last; ++i)
                if (inside[i]) row[i] = buf[i];
        }
    };
    // Each band of rows gets its own buffers, and workers write disjoint destination rows. The
    // product width x height x 8 is formed in long long so a large area cannot overflow int.
    ParallelRows(area.height(), static_cast<long long>(area.width()) * area.height() * 8, [&](int first, int last) {
        std::vector<Color32> buf(static_cast<size_t>(area.width()));
        std::vector<std::uint8_t> inside(static_cast<size_t>(area.width()));
        for (int i = first; i < last; ++i) {
            const int y = area.top + i;
            // The filter is chosen once per row. Each lambda has its own type, so drawRow is
            // instantiated once per filter; spline and any other filter value take the default
            // branch.
            switch (src.filter) {
                case StretchFilter::Nearest:
                    drawRow(y, buf, inside, [&](double sx, double sy) { return sampler.nearest(sx, sy); });
                    break;
                case StretchFilter::Linear:
                    drawRow(y, buf, inside, [&](double sx, double sy) { return sampler.linear(sx, sy); });
                    break;
                default:
                    drawRow(y, buf, inside, [&](double sx, double sy) { return sampler.spline(sx, sy); });
                    break;
            }
        }
    });
}

}  // namespace

// Both transformations go through one path, which inverts the forward matrix and limits drawing to
// the transformed bounds.
void Transform(Bitmap32& dst, const Bitmap32& src, const AffineTransformation& t) {
    transformByMatrix(dst, src, t.srcRect, t.matrix(), t.transformedBounds());
}

void Transform(Bitmap32& dst, const Bitmap32& src, const ProjectiveTransformation& t) {
    transformByMatrix(dst, src, t.srcRect, t.matrix(), t.transformedBounds());
}

}  // namespace viramo
