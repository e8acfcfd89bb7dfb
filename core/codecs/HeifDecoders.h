#pragma once
// The HEVC and AV1 decoders libheif hands the coded pictures of HEIF and AVIF
// files to. libheif sizes its buffers by what the coded stream says, not by
// the picture size the file's boxes declare, so a file of a few hundred bytes
// could make it allocate gigabytes. These decoders refuse a coded frame larger
// than the caller allows before a single pixel is allocated.
#include <cstdint>

namespace viramo {

// Puts our decoders ahead of libheif's own; safe to call many times and from
// any thread.
void UseBoundedHeifDecoders();

// While it lives, coded frames decoded on this thread may hold at most
// `pixels` pixels (never more than the pixel limit). Frames decoded on
// libheif's own threads (the tiles of a grid) are held to the pixel limit.
class HeifFrameLimit {
public:
    explicit HeifFrameLimit(std::int64_t pixels);
    ~HeifFrameLimit();
    HeifFrameLimit(const HeifFrameLimit&) = delete;
    HeifFrameLimit& operator=(const HeifFrameLimit&) = delete;

private:
    std::int64_t previous_;
};

// The largest frame a decoder on this thread may produce now.
std::int64_t HeifFrameLimitHere();

// The luma size an HEVC sequence parameter set gives (a NAL unit with its
// two-byte header, emulation prevention bytes still in); false when the unit
// is not a sequence parameter set or is cut short.
bool HevcPictureSize(const std::uint8_t* nal, std::size_t size, std::uint64_t& width, std::uint64_t& height);

}  // namespace viramo
