#pragma once
// Template folders made in code: a card, its in-mask and its description in a
// fresh folder under the test's temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestUtil.h"
#include "core/codecs/Picture.h"
#include "core/util/FileIO.h"

namespace viramo::test {

// An empty folder of its own for the running test.
inline std::string FreshFolder(const std::string& tag = {}) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("viramo_") + info->test_suite_name() + "_" + info->name() + tag;
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

inline void WriteText(const std::string& path, const std::string& text) {
    WriteFileAtomic(path, Bytes(text.begin(), text.end()));
}

// PNG bytes whatever the extension says, so pictures come back exactly
// (the reader goes by the bytes when they clearly belong to another format).
inline void WriteExactPicture(const std::string& path, const Bitmap32& picture) {
    WriteFileAtomic(path, EncodePicture(picture, PictureFormat::Png));
}

inline std::string FrameIni(int x0, int y0, int x1, int y1, const std::string& more = {}) {
    return "[Frame]\r\nx0=" + std::to_string(x0) + "\r\ny0=" + std::to_string(y0) + "\r\nx1=" + std::to_string(x1) +
           "\r\ny1=" + std::to_string(y1) + "\r\n" + more;
}

// folder/NAME (a ".jpg" name), folder/Inmask/NAME and the description beside
// the card; returns the card's path. An empty description writes none.
inline std::string MakeTemplate(const std::string& folder, const std::string& name, const Bitmap32& card,
                                const Bitmap32& inMask, const std::string& description) {
    std::filesystem::create_directories(folder + "/Inmask");
    const std::string path = folder + "/" + name;
    WriteExactPicture(path, card);
    WriteExactPicture(folder + "/Inmask/" + name, inMask);
    if (!description.empty()) WriteText(folder + "/" + name.substr(0, name.rfind('.')) + ".INI", description);
    return path;
}

// A collage: a 400 x 300 card with `count` windows of 80 x 60 in a row at
// (20 + 95 i, 100), its in-mask open over each, its description giving them
// as "Frame", "Frame2", ...; returns the card's path.
inline std::string MakeCollage(const std::string& folder, int count, const std::string& name = "c.jpg") {
    Bitmap32 mask(400, 300, 0xFFFFFFFF);
    std::string ini;
    for (int k = 0; k < count; ++k) {
        const int x = 20 + 95 * k;
        for (int j = 100; j < 160; ++j)
            for (int i = x; i < x + 80; ++i) mask.setPixel(i, j, 0xFF000000);
        ini += "[Frame" + (k ? std::to_string(k + 1) : std::string()) + "]\r\nx0=" + std::to_string(x) +
               "\r\ny0=100\r\nx1=80\r\ny1=60\r\n";
    }
    std::filesystem::create_directories(folder + "/Inmask");
    const std::string path = folder + "/" + name;
    WriteExactPicture(path, Bitmap32(400, 300, 0xFF3050A0));
    WriteExactPicture(folder + "/Inmask/" + name, mask);
    WriteText(folder + "/" + name.substr(0, name.rfind('.')) + ".INI", ini);
    return path;
}

// A white card whose in-mask is black over the window (x, y, w, h) and white elsewhere.
inline Bitmap32 WindowMask(int cardWidth, int cardHeight, int x, int y, int w, int h) {
    Bitmap32 mask(cardWidth, cardHeight, 0xFFFFFFFF);
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) mask.setPixel(i, j, 0xFF000000);
    return mask;
}

// A placement worked out in doubles and kept as floats.
inline void ExpectRect(const FloatRect& r, double left, double top, double right, double bottom) {
    EXPECT_FLOAT_EQ(r.left, static_cast<float>(left));
    EXPECT_FLOAT_EQ(r.top, static_cast<float>(top));
    EXPECT_FLOAT_EQ(r.right, static_cast<float>(right));
    EXPECT_FLOAT_EQ(r.bottom, static_cast<float>(bottom));
}

}  // namespace viramo::test
