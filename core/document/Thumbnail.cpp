#include "core/document/Thumbnail.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "core/codecs/Bmp.h"
#include "core/codecs/Limits.h"
#include "core/codecs/Png.h"
#include "core/document/Files.h"
#include "core/document/ProjectFile.h"
#include "core/gfx/Resample.h"
#include "core/util/Errors.h"

namespace viramo {

namespace {

// Source columns [x0[i], x0[i + 1]) make thumbnail column i: every source
// pixel counts once, and the boxes differ in size by one pixel at most.
std::vector<int> boxStarts(int from, int to) {
    std::vector<int> starts(static_cast<size_t>(to) + 1);
    for (int i = 0; i <= to; ++i)
        starts[static_cast<size_t>(i)] =
            static_cast<int>(static_cast<std::int64_t>(i) * from / to);
    return starts;
}

// Averages rows of a picture into a smaller one. Rows come in any order as
// long as those of one thumbnail row come together (a bottom-up file gives
// them last row first).
class BoxReducer {
public:
    BoxReducer(int width, int height, int outWidth, int outHeight)
        : height_(height), outHeight_(outHeight), xs_(boxStarts(width, outWidth)),
          sums_(static_cast<size_t>(outWidth) * 4, 0), out_(outWidth, outHeight) {}

    void addRow(int y, const Color32* row) {
        const int ty = static_cast<int>(static_cast<std::int64_t>(y) * outHeight_ / height_);
        if (ty != row_) {
            flush();
            row_ = ty;
        }
        ++rows_;
        const int outWidth = out_.width();
        for (int tx = 0; tx < outWidth; ++tx) {
            std::uint64_t b = 0, g = 0, r = 0, a = 0;
            for (int x = xs_[static_cast<size_t>(tx)], end = xs_[static_cast<size_t>(tx) + 1]; x < end; ++x) {
                const Color32 c = row[x];
                b += c & 0xFF;
                g += (c >> 8) & 0xFF;
                r += (c >> 16) & 0xFF;
                a += c >> 24;
            }
            std::uint64_t* s = sums_.data() + static_cast<size_t>(tx) * 4;
            s[0] += b;
            s[1] += g;
            s[2] += r;
            s[3] += a;
        }
    }

    Bitmap32 finish() {
        flush();
        return std::move(out_);
    }

private:
    void flush() {
        if (row_ < 0 || rows_ == 0) return;
        Color32* line = out_.scanLine(row_);
        for (int tx = 0; tx < out_.width(); ++tx) {
            const std::uint64_t n = static_cast<std::uint64_t>(rows_) *
                                    static_cast<std::uint64_t>(xs_[static_cast<size_t>(tx) + 1] - xs_[static_cast<size_t>(tx)]);
            std::uint64_t* s = sums_.data() + static_cast<size_t>(tx) * 4;
            auto avg = [&](int i) { return static_cast<Color32>((s[i] + n / 2) / n); };
            line[tx] = avg(0) | (avg(1) << 8) | (avg(2) << 16) | (avg(3) << 24);
            std::fill(s, s + 4, 0);
        }
        rows_ = 0;
    }

    int height_, outHeight_;
    std::vector<int> xs_;
    std::vector<std::uint64_t> sums_;
    Bitmap32 out_;
    int row_ = -1, rows_ = 0;
};

struct Size {
    int width, height;
};

// The size of a width x height picture reduced to fit size x size, at least one pixel.
Size fitted(double width, double height, int size) {
    const double k = std::min(1.0, size / std::max(width, height));
    return {std::max(1, static_cast<int>(std::lround(width * k))), std::max(1, static_cast<int>(std::lround(height * k)))};
}

std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A picture block of the project reduced to outWidth x outHeight (or to fit
// size when outWidth is 0), a row at a time as it is decoded: a plain or an
// RLE-coded picture of any size takes a row and a read buffer, never itself.
Bitmap32 reduceBlock(const InputFile& file, const ProjectBlock& block, int size, Size out = {0, 0}) {
    const InputFileSource whole(file);
    const SliceSource bmp(whole, block.start, block.length);
    std::optional<BoxReducer> reducer;
    ReadBmpRows(
        bmp,
        [&](int width, int height) {
            if (out.width == 0) out = fitted(width, height, size);
            reducer.emplace(width, height, std::min(out.width, width), std::min(out.height, height));
        },
        [&](int y, const Color32* row) { reducer->addRow(y, row); });
    return reducer->finish();
}

std::uint32_t crc32(const std::uint8_t* p, size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

void appendBigEndian(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A PNG tEXt chunk: keyword, a zero byte, the text.
void appendText(Bytes& out, const std::string& key, const std::string& text) {
    Bytes chunk{'t', 'E', 'X', 't'};
    chunk.insert(chunk.end(), key.begin(), key.end());
    chunk.push_back(0);
    chunk.insert(chunk.end(), text.begin(), text.end());
    appendBigEndian(out, static_cast<std::uint32_t>(chunk.size() - 4));
    out.insert(out.end(), chunk.begin(), chunk.end());
    appendBigEndian(out, crc32(chunk.data(), chunk.size()));
}

}  // namespace

std::string FileUri(const std::string& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    const std::string full = (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
    static const char kKept[] = "-_.!~*'()/:@&=+$,";
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const unsigned char c : full) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            (c != 0 && std::strchr(kKept, c))) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

Bytes ThumbnailPng(const Bitmap32& thumbnail, const std::string& sourcePath) {
    const Bytes png = EncodePng(thumbnail);
    // The text goes right after the signature and the header chunk.
    constexpr size_t kAfterHeader = 8 + 4 + 4 + 13 + 4;
    if (png.size() < kAfterHeader) return png;
    Bytes out(png.begin(), png.begin() + kAfterHeader);
    appendText(out, "Thumb::URI", FileUri(sourcePath));
    struct stat st {};
    if (::stat(sourcePath.c_str(), &st) == 0) appendText(out, "Thumb::MTime", std::to_string(st.st_mtime));
    appendText(out, "Software", "fotoviramo-cli");
    out.insert(out.end(), png.begin() + kAfterHeader, png.end());
    return out;
}

Bitmap32 ReducedToFit(const Bitmap32& picture, int size) {
    if (picture.empty()) return Bitmap32();
    const Size out = fitted(picture.width(), picture.height(), size);
    BoxReducer reducer(picture.width(), picture.height(), out.width, out.height);
    for (int y = 0; y < picture.height(); ++y) reducer.addRow(y, picture.scanLine(y));
    return reducer.finish();
}

Bitmap32 MakeThumbnail(const std::string& path, int size) {
    if (!IsProjectPath(path)) return ReducedToFit(ReadFlattened(path), size);
    const InputFile file(path);
    const ProjectMap map = MapProjectFile(file);
    try {
        Bitmap32 thumb = reduceBlock(file, map.canvas, size);
        std::uint8_t h[26] = {0};
        file.readAt(map.canvas.start, 26, h);
        // The scale from canvas pixels to thumbnail pixels, from the canvas's own size.
        const auto canvasWidth = static_cast<std::int32_t>(le32(h + 18));
        const double k = canvasWidth > 0 ? static_cast<double>(thumb.width()) / canvasWidth : 1.0;
        for (const ProjectLayerBlock& layer : map.layers) {
            const double left = layer.location.left * k, top = layer.location.top * k;
            const double right = layer.location.right * k, bottom = layer.location.bottom * k;
            // A layer outside the picture, or smaller than a pixel of it, shows nothing to reduce.
            const double w = std::fabs(right - left), hgt = std::fabs(bottom - top);
            if (w < 0.5 || hgt < 0.5) continue;
            if (std::max(left, right) < 0 || std::min(left, right) > thumb.width() || std::max(top, bottom) < 0 ||
                std::min(top, bottom) > thumb.height())
                continue;
            const FloatRect at{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                               static_cast<float>(bottom)};
            // Reduced to about the size it is drawn at (a huge placement is bounded by the thumbnail's own size).
            const Size drawn{std::clamp(static_cast<int>(std::ceil(w)), 1, 4 * size),
                             std::clamp(static_cast<int>(std::ceil(hgt)), 1, 4 * size)};
            Bitmap32 small = reduceBlock(file, layer.picture, size, drawn);
            small.masterAlpha = layer.masterAlpha;
            small.drawMode = DrawMode::Blend;
            small.filter = layer.filter;
            StretchDraw(thumb, at, thumb.boundsRect(), small, small.boundsRect());
        }
        return thumb;
    } catch (const PictureError& e) {
        if (e.path().empty()) throw PictureError(path, e);
        throw;
    }
}

}  // namespace viramo
