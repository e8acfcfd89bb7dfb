#pragma once
// The card step's fixture at print size, shared by the timed benchmarks and
// the instruction counts: an A5 card at 300 dpi (2480 x 1754, a JPEG as the
// shipped cards are) with its in-mask and description, flat or with the
// window's four corners, written once into /tmp; and the first fitted frame
// of a 1280 x 800 view.
#include <cmath>
#include <filesystem>
#include <string>

#include "core/codecs/Jpeg.h"
#include "core/codecs/Picture.h"
#include "core/document/Files.h"
#include "core/document/ViewRender.h"
#include "core/document/Zoom.h"

namespace viramo::bench {

inline constexpr int kCardW = 2480, kCardH = 1754;

inline std::string CardTemplate(bool perspective) {
    const std::string folder = std::string("/tmp/viramo_bench_card") + (perspective ? "_pers" : "_flat");
    const std::string card = folder + "/01.jpg";
    if (std::filesystem::exists(card)) return card;
    std::filesystem::create_directories(folder + "/Inmask");
    Bitmap32 picture(kCardW, kCardH);
    for (int y = 0; y < kCardH; ++y)
        for (int x = 0; x < kCardW; ++x)
            picture.setPixel(x, y, MakeColor32(180 + (x * 60 / kCardW), 140 + (y * 80 / kCardH), 90 + ((x + y) & 31)));
    Bitmap32 mask(kCardW, kCardH, 0xFFFFFFFF);
    const int x0 = 400, y0 = 300, w = 1680, h = 1150;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) mask.setPixel(x, y, 0xFF000000);
    std::string ini = "[Frame]\r\nx0=" + std::to_string(x0) + "\r\ny0=" + std::to_string(y0) +
                      "\r\nx1=" + std::to_string(w) + "\r\ny1=" + std::to_string(h) + "\r\n";
    if (perspective)
        ini +=
            "Pers=1\r\npx0=450\r\npy0=320\r\npx1=2040\r\npy1=380\r\npx2=1990\r\npy2=1420\r\n"
            "px3=420\r\npy3=1450\r\n";
    WriteFileAtomic(folder + "/Inmask/01.jpg", EncodePicture(mask, PictureFormat::Png));
    WriteFileAtomic(folder + "/01.INI", Bytes(ini.begin(), ini.end()));
    WriteFileAtomic(card, EncodeJpeg(picture, 90));
    return card;
}

inline void FirstFittedFrame(const Document& doc, Bitmap32& buffer) {
    const float scale = *FitScale(doc.canvas().width(), doc.canvas().height(), 1280, 800);
    ViewGeometry g{scale, 0, 0, 1280, 800};
    g.originX = std::floor((1280 - doc.canvas().width() * double(scale)) / 2);
    g.originY = std::floor((800 - doc.canvas().height() * double(scale)) / 2);
    ViewCache cache;
    cache.buildPyramidsHere = false;
    RenderView(doc, g, ViewBackground{}, buffer, cache);
}

}  // namespace viramo::bench
