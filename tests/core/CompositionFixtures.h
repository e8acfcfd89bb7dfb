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
