#pragma once
// The HEVC and AV1 decoders libheif hands the coded pictures of HEIF and AVIF
// files to. libheif sizes its buffers by what the coded stream says, not by
// the picture size the file's boxes declare, so a file of a few hundred bytes
// could make it allocate gigabytes. These decoders refuse a coded frame larger
// than the caller allows before a single pixel is allocated. libheif asks for
// a decoder of its own for every tile of a grid; these keep the decoder of
// their session instead, so a tile costs its decoding, not a decoder's set-up.
#include <cstdint>

namespace viramo {

// Puts our decoders ahead of libheif's own; safe to call many times and from
// any thread.
void UseBoundedHeifDecoders();

// The decoding of one HEIF picture. While it lives, the coded pictures libheif
// hands our decoders on this thread (and, for a session that may decode
// tiles, on libheif's own threads) are held to a frame limit, reuse decoders
// set up once for the session rather than once a picture, move the progress
// of this thread's work by one picture each, and fail once that work is
// asked to stop (cancelled() then says so).
//
// A session whose pictures libheif may decode on threads of its own holds a
// lock shared by all such sessions for its life: those threads can only be
// told apart from other sessions' that way. Waiting for it stops when this
// thread's work is cancelled (Cancelled).
class HeifDecodeSession {
public:
    // framePixels: the most pixels a coded frame may hold (never more than the
    // pixel limit); pictures: how many coded pictures decoding will take.
    HeifDecodeSession(std::int64_t framePixels, int pictures, bool tiles);
    ~HeifDecodeSession();
    HeifDecodeSession(const HeifDecodeSession&) = delete;
    HeifDecodeSession& operator=(const HeifDecodeSession&) = delete;

    bool cancelled() const;

    struct State;

private:
    State* state_;
    State* outer_;
};

// The largest frame a decoder on this thread may produce now.
std::int64_t HeifFrameLimitHere();

// The luma size an HEVC sequence parameter set gives (a NAL unit with its
// two-byte header, emulation prevention bytes still in); false when the unit
// is not a sequence parameter set or is cut short.
bool HevcPictureSize(const std::uint8_t* nal, std::size_t size, std::uint64_t& width, std::uint64_t& height);

}  // namespace viramo
