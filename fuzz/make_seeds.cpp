// Writes a small seed corpus for every fuzz target into OUT/<target>/, and
// adds the regression corpus of hostile files to the targets that read them.
#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <string>

#include "core/codecs/Bmp.h"
#include "core/codecs/Gif.h"
#include "core/codecs/Jpeg.h"
#include "core/codecs/Png.h"
#include "core/codecs/Tiff.h"
#include "core/codecs/Webp.h"

#include <libheif/heif.h>
#include "core/document/ProjectFile.h"
#include "core/document/Settings.h"
#include "HeifGrid.h"
#include "Metafiles.h"

using namespace viramo;

namespace {

// Each of the four channels changes with x or y, alpha included, and all of them wrap at 256: for
// x = 6 the alpha is (6 * 30 + 100) & 255 = 24, while x = 5 gives 250.
Bitmap32 picture(int w, int h) {
    Bitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, MakeColor32((x * 40) & 255, (y * 60) & 255, ((x + y) * 20) & 255, (x * 30 + 100) & 255));
    return b;
}

// mkdir fails silently when the directory already exists, and it makes one level only, so main
// creates OUT before anything is put under it.
void put(const std::string& dir, const std::string& name, const Bytes& data) {
    ::mkdir(dir.c_str(), 0755);
    WriteFileAtomic(dir + "/" + name, data);
}

// The PNG is appended after 22 bytes: 14 fixed bytes, then its length and its offset, both four
// bytes little-endian.
Bytes icon(const Bytes& png) {
    Bytes ico = {0, 0, 1, 0, 1, 0, 8, 8, 0, 0, 1, 0, 32, 0};
    const std::uint32_t size = static_cast<std::uint32_t>(png.size()), off = 22;
    for (int i = 0; i < 4; ++i) ico.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    for (int i = 0; i < 4; ++i) ico.push_back(static_cast<std::uint8_t>(off >> (8 * i)));
    ico.insert(ico.end(), png.begin(), png.end());
    return ico;
}

// Copies the string's bytes unchanged and without a terminator, so UTF-8 literals go out as UTF-8
// and each \x escape as one byte.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// An RLE8 picture of w x h whose runs paint a few pixels and then end.
Bytes rle8(std::int32_t w, std::int32_t h) {
    const Bytes run = {3, 1, 0, 2, 2, 1, 2, 0, 0, 0, 0, 1};
    Bytes b = {'B', 'M'};
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    // The pixel data starts after the 14-byte file header, the 40-byte info header and the two
    // four-byte palette entries written last.
    const std::uint32_t off = 14 + 40 + 8;
    // The file size is that offset plus the run bytes: 62 + 12 = 74.
    put32(off + static_cast<std::uint32_t>(run.size()));
    put32(0);
    put32(off);
    put32(40);
    put32(static_cast<std::uint32_t>(w));
    put32(static_cast<std::uint32_t>(h));
    put16(1);
    put16(8);
    // Compression 1 with 8 bits a pixel, which is the RLE8 the run bytes are written in; the next
    // field is their byte count.
    put32(1);
    put32(static_cast<std::uint32_t>(run.size()));
    put32(0);
    put32(0);
    // Two colours used, matching the two palette entries below.
    put32(2);
    put32(0);
    put32(0x00000000);
    put32(0x00FF8040);
    b.insert(b.end(), run.begin(), run.end());
    return b;
}

// A HEIC of the picture through libheif's HEVC encoder; empty when it has none.
Bytes heic(const Bitmap32& b, bool alpha) {
    // The context, encoder and image are acquired in that order, and each step runs only if the
    // one before it succeeded; whatever was obtained is released at the end, so any failure simply
    // leaves out empty.
    Bytes out;
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    if (heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code == heif_error_Ok &&
        heif_image_create(b.width(), b.height(), heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &image).code == heif_error_Ok &&
        heif_image_add_plane(image, heif_channel_interleaved, b.width(), b.height(), 8).code == heif_error_Ok) {
        int stride = 0;
        std::uint8_t* p = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                const Color32 c = b.scanLine(y)[x];
                // Rows are addressed by the stride libheif returns, not by width times channels,
                // at three bytes a pixel without alpha and four with it.
                std::uint8_t* o = p + y * stride + x * (alpha ? 4 : 3);
                o[0] = RedOf(c), o[1] = GreenOf(c), o[2] = BlueOf(c);
                if (alpha) o[3] = AlphaOf(c);
            }
        heif_encoder_set_lossy_quality(encoder, 50);
        if (heif_context_encode_image(ctx, image, encoder, nullptr, nullptr).code == heif_error_Ok) {
            heif_writer writer{};
            writer.writer_api_version = 1;
            // A lambda without captures converts to the plain function pointer the writer struct
            // needs; the user pointer passed to heif_context_write is &out, and each piece is
            // appended to it.
            writer.write = [](heif_context*, const void* data, size_t size, void* user) {
                auto* o = static_cast<Bytes*>(user);
                o->insert(o->end(), static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
                return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
            };
            heif_context_write(ctx, &writer, &out);
        }
    }
    if (image) heif_image_release(image);
    if (encoder) heif_encoder_release(encoder);
    heif_context_free(ctx);
    return out;
}

// Writes the lowest bytes of v, low byte first; with 3 bytes, anything above 0xFFFFFF is dropped.
void putLE(Bytes& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// An animated WebP of two frames, the lossless bitstreams of a and b, the second placed at (2, 2).
Bytes animation(const Bitmap32& a, const Bitmap32& b) {
    // Positions are stored halved, so (2, 2) is written as 1, 1; sizes are stored less one, then a
    // duration of 100 and a zero flags byte, and then the still's chunks with its 12-byte RIFF
    // header cut off.
    auto frame = [](const Bitmap32& pic, int x, int y) {
        const Bytes still = EncodeWebp(pic, 100, true);  // RIFF, WEBP, then one VP8L chunk
        Bytes f;
        putLE(f, static_cast<std::uint32_t>(x / 2), 3);
        putLE(f, static_cast<std::uint32_t>(y / 2), 3);
        putLE(f, static_cast<std::uint32_t>(pic.width() - 1), 3);
        putLE(f, static_cast<std::uint32_t>(pic.height() - 1), 3);
        putLE(f, 100, 3);
        f.push_back(0);
        f.insert(f.end(), still.begin() + 12, still.end());
        return f;
    };
    // The size field holds the unpadded length; a pad byte follows odd-sized data so that every
    // chunk starts at an even offset.
    auto chunk = [](Bytes& out, const char* type, const Bytes& data) {
        out.insert(out.end(), type, type + 4);
        putLE(out, static_cast<std::uint32_t>(data.size()), 4);
        out.insert(out.end(), data.begin(), data.end());
        if (data.size() & 1) out.push_back(0);
    };
    Bytes vp8x = {0x12, 0, 0, 0};  // animation and alpha
    // Canvas width and height, stored less one like the frame sizes: 16 x 16, which holds the 16 x
    // 16 first frame and the 8 x 8 one at (2, 2).
    putLE(vp8x, 15, 3);
    putLE(vp8x, 15, 3);
    Bytes anim;
    putLE(anim, 0xFFFFFFFFu, 4);
    putLE(anim, 0, 2);
    Bytes body = {'W', 'E', 'B', 'P'};
    chunk(body, "VP8X", vp8x);
    chunk(body, "ANIM", anim);
    chunk(body, "ANMF", frame(a, 0, 0));
    chunk(body, "ANMF", frame(b, 2, 2));
    // The RIFF size counts everything after the size field, including the four letters "WEBP".
    Bytes out = {'R', 'I', 'F', 'F'};
    putLE(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Copies the hostile files whose names start with prefix (and end with suffix) into dir.
void hostile(const std::string& prefix, const std::string& dir, const std::string& suffix = "") {
#ifdef VIRAMO_HOSTILE_DIR
    // If the directory cannot be opened, d is null and the loop never runs, so missing hostile
    // files leave the corpus as it is.
    DIR* d = ::opendir(VIRAMO_HOSTILE_DIR);
    while (const dirent* e = d ? ::readdir(d) : nullptr) {
        const std::string name = e->d_name;
        // rfind(prefix, 0) == 0 tests that the name starts with prefix; the tail compare tests the
        // suffix, and an empty suffix matches every name.
        if (name.rfind(prefix, 0) == 0 && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            put(dir, "hostile-" + name, ReadFileBytes(std::string(VIRAMO_HOSTILE_DIR) + "/" + name));
    }
    if (d) ::closedir(d);
#else
    (void)prefix;
    (void)dir;
    (void)suffix;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the output directory, is accepted; anything else exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT\n");
        return 2;
    }
    const std::string out = argv[1];
    ::mkdir(out.c_str(), 0755);
    // Two sizes, one square and one not, are reused across formats so that each target's seeds
    // share pictures.
    const Bitmap32 a = picture(8, 8), b = picture(13, 5);
    put(out + "/bmp", "a.bmp", EncodeBmp(a));
    put(out + "/bmp", "b.bmp", EncodeBmp(b));
    put(out + "/png", "a.png", EncodePng(a));
    put(out + "/jpeg", "a.jpg", EncodeJpeg(a, 75));
    put(out + "/jpeg", "b.jpg", EncodeJpeg(b, 20));
    // Large enough to be decoded in parts at its restart marker (plain, so the
    // file stays small).
    put(out + "/jpeg", "parts.jpg", EncodeJpeg(Bitmap32(1500, 1400, 0xFF3060A0u), 75, 2));
    // The GIF seeds are written with 8 and 1 bits.
    put(out + "/gif", "a.gif", EncodeGif(a, 8));
    put(out + "/gif", "b.gif", EncodeGif(b, 1));
    put(out + "/tiff", "a.tif", EncodeTiff(a));
    put(out + "/ico", "a.ico", icon(EncodePng(a)));
    put(out + "/picture", "a.bmp", EncodeBmp(a));
    put(out + "/picture", "a.gif", EncodeGif(b, 4));
    put(out + "/picture", "a.jpg", EncodeJpeg(b, 50));
    put(out + "/webp", "lossy.webp", EncodeWebp(a, 60, false));
    put(out + "/webp", "lossless.webp", EncodeWebp(b, 100, true));
    put(out + "/webp", "animation.webp", animation(picture(16, 16), picture(8, 8)));
    put(out + "/picture", "a.webp", EncodeWebp(a, 60, false));
    // Metafiles: filled shapes, and a bitmap stretched by its record.
    const std::vector<test::MetaRect> shapes = {{0, 0, 20, 20, 0x0000FF}, {10, 5, 30, 25, 0xFF8000}};
    put(out + "/emf", "shapes.emf", test::Emf(32, 24, shapes));
    put(out + "/emf", "bitmap.emf",
        test::Emf(32, 24, {}, test::EmfBitmap(4, 4, 16, 16, 2, 2, {0xFF0000, 0xFF, 0xFF00, 0})));
    put(out + "/emf", "text.emf", test::Emf(64, 24, {}, test::EmfText(2, 2, 16, u"Текст")));
    put(out + "/wmf", "placeable.wmf", test::Wmf(32, 24, shapes, 96));
    put(out + "/wmf", "window.wmf", test::Wmf(32, 24, shapes));
    put(out + "/picture", "a.emf", test::Emf(32, 24, shapes));
    put(out + "/picture", "a.wmf", test::Wmf(32, 24, shapes, 96));
    // Either HEIC may come back empty when libheif has no HEVC encoder; its seeds are then
    // skipped.
    const Bytes h1 = heic(picture(16, 16), false), h2 = heic(picture(24, 10), true);
    if (!h1.empty()) put(out + "/heif", "a.heic", h1);
    if (!h2.empty()) put(out + "/heif", "alpha.heic", h2);
    if (!h1.empty()) put(out + "/picture", "a.heic", h1);
    // A photograph as phones store it: a grid of 4 x 4 tiles of 256 x 256 (the
    // HEIC from one coded tile; the AVIF is made from the PNG by Debian's encoder).
    const Bitmap32 tiles = picture(1024, 1024);
    put(out + "/grid", "tiles.png", EncodePng(tiles));
    // Sixteen copies of one 256 x 256 coded tile, laid out 4 x 4, make a 1024 x 1024 grid, the
    // same size as tiles.png.
    const Bytes tile = heic(picture(256, 256), false);
    if (!tile.empty()) {
        const Bytes grid = test::heifbox::Grid(std::vector(16, test::heifbox::TakeCoded(tile)), 4, 4, 256, 256);
        put(out + "/heif", "grid.heic", grid);
        put(out + "/picture", "grid.heic", grid);
    }
    // The writers' target: width, height, writer and its settings, then pixels.
    for (int kind = 0; kind < 8; ++kind) {
        // The bytes follow fuzz_write's layout; for kind 3 they are 34, 0, 8, 3, 80, 3, which it
        // reads as a 35 x 9 GIF with JPEG quality 81 and 24 GIF bits.
        Bytes w = {static_cast<std::uint8_t>(7 + kind * 9), 0, static_cast<std::uint8_t>(5 + kind),
                   static_cast<std::uint8_t>(kind), 80, static_cast<std::uint8_t>(kind)};
        // The 64 pixel bytes wrap at 256 as i * 37 + kind grows.
        for (int i = 0; i < 64; ++i) w.push_back(static_cast<std::uint8_t>(i * 37 + kind));
        put(out + "/write", "writer-" + std::to_string(kind), w);
    }
    // The canvas is 6 x 4 with a 3 x 2 photograph at (2, 2) and a frame layer, so a.zrt holds more
    // than one kind of layer.
    Document doc;
    doc.setCanvas(picture(6, 4));
    const Layer& l = doc.AddPhotograph(picture(3, 2), 2, 2);
    doc.SetLayerOpacity(100);
    (void)l;
    doc.CreateFrameLayer(1, 1, kSelectionFrameTag);
    put(out + "/project", "a.zrt", EncodeProject(doc));
    // b.zrt has a canvas and no layers.
    Document flat;
    flat.setCanvas(picture(2, 1));
    put(out + "/project", "b.zrt", EncodeProject(flat));
    // A project whose layer is RLE-compressed, as other writers make them.
    Bytes rle = rle8(5, 4);
    // Three decimal sizes, each ending in CRLF, in the same order as the parts appended below: the
    // RLE bitmap, the canvas BMP and the 108-byte record.
    const std::string list = std::to_string(rle.size()) + "\r\n" + std::to_string(BmpFileSize(flat.canvas())) + "\r\n108\r\n";
    Bytes withRle = rle;
    const Bytes canvas = EncodeBmp(flat.canvas());
    withRle.insert(withRle.end(), canvas.begin(), canvas.end());
    Bytes record(108, 0);
    record[0] = 6;
    // The byte 6 at the start is followed by the six letters of "bitmap".
    for (int i = 0; i < 6; ++i) record[1 + static_cast<size_t>(i)] = static_cast<std::uint8_t>("bitmap"[i]);
    record[72] = 200;
    withRle.insert(withRle.end(), record.begin(), record.end());
    withRle.insert(withRle.end(), list.begin(), list.end());
    // Four bytes, low byte first, giving the list's length plus these four bytes themselves.
    const std::uint32_t trailer = static_cast<std::uint32_t>(list.size() + 4);
    for (int i = 0; i < 4; ++i) withRle.push_back(static_cast<std::uint8_t>(trailer >> (8 * i)));
    put(out + "/project", "c.zrt", withRle);
    // The round trip target starts from the same three projects, read back from the files just
    // written.
    for (const char* name : {"a.zrt", "b.zrt", "c.zrt"})
        put(out + "/roundtrip", name, ReadFileBytes(out + "/project/" + name));
    hostile("project-", out + "/project");
    hostile("project-", out + "/roundtrip");
    hostile("picture-", out + "/picture");
    // Only hostile pictures whose names end in .heic go to the HEIF target, and only .avif ones to
    // the AVIF target.
    hostile("picture-", out + "/heif", ".heic");
    hostile("picture-", out + "/avif", ".avif");

    // The settings files as the editor writes them, and as others may.
    put(out + "/view", "chess.atp", text("CHESS"));
    // The colour seeds cover a name, a $-prefixed hex value and a decimal value followed by an
    // extra line.
    put(out + "/view", "red.atp", text("clRed\r\n"));
    put(out + "/view", "hex.atp", text("$00804020"));
    put(out + "/view", "decimal.atp", text("8421504\r\nsecond line\r\n"));
    hostile("view-", out + "/view");
    FormSettings f;
    f.state = 0;
    f.left = 120;
    f.top = 80;
    f.width = 1000;
    f.height = 700;
    f.side = 1;
    put(out + "/form", "normal.atp", FormatFormSettings(f));
    f.state = 2;
    // INT_MIN and INT_MAX push the formatting and the window placement to their extremes; the 16
    // bytes appended after the record feed the screens that the form target builds from the end of
    // its input.
    f.left = INT_MIN;
    f.width = INT_MAX;
    Bytes form = FormatFormSettings(f);
    for (std::uint8_t b : {0, 0, 0, 0, 0x80, 0x07, 0x38, 0x04, 0x80, 0x07, 0, 0, 0, 0x05, 0, 0x04}) form.push_back(b);
    put(out + "/form", "extreme-two-screens.atp", form);
    hostile("cform-", out + "/form");
    // The list holds an empty line, to test how empty entries are handled.
    put(out + "/recent", "list.lst", text("/home/photo/one.jpg\r\n/home/photo/two.zrt\r\n\r\n/x.png\r\n"));
    put(out + "/recent", "clear.lst", text("Clear\r\n"));
    put(out + "/recent", "empty.lst", text("Пусто\r\n"));
    // These bytes are not valid UTF-8, so the recent target skips its comparison with decoding
    // every line.
    put(out + "/recent", "codepage.lst", text("/home/\xD4\xEE\xF2\xEE.jpg\r\n"));
    // A BOM followed by six entries, one more than the five captions the recent target allows.
    put(out + "/recent", "bom.lst", text("\xEF\xBB\xBF/a\n/b\n/c\n/d\n/e\n/f\n"));
    hostile("dirs-", out + "/recent");
    // Template descriptions, flat and in perspective, and ready-made texts.
    put(out + "/description", "flat.INI", text("[Frame]\r\nx0=160\r\ny0=160\r\nx1=880\r\ny1=580\r\n"));
    // The perspective seed sets Pers=1 with four corner pairs and a rotation, so the target's
    // perspective branch runs.
    put(out + "/description", "pers.INI",
        text("[Frame]\r\nx0=279\r\ny0=204\r\nx1=643\r\ny1=473\r\nPers=1\r\npx0=279\r\npy0=237\r\npx1=898\r\n"
             "py1=204\r\npx2=921\r\npy2=643\r\npx3=302\r\npy3=676\r\nRotate=5\r\n"));
    // The ready-made texts come as UTF-8 with an empty line between entries, and as bytes that are
    // not UTF-8.
    put(out + "/readytext", "entries.txt", text("С днём рождения!\n\nСчастья и здоровья,\nлюбви и тепла.\n"));
    put(out + "/readytext", "codepage.txt", text("\xCF\xF0\xE8\xE2\xE5\xF2\r\n\r\n\xA8\xEB\xEA\xE0\r\n"));
    return 0;
}
