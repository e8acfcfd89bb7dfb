// The codec table: every format is one row, and what is made from the rows
// (sniffing, the format of a name, encoding, the save entries) finds exactly
// that row.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "HeifGrid.h"
#include "Metafiles.h"
#include "TestUtil.h"
#include "core/codecs/Codecs.h"
#include "core/util/Errors.h"

using namespace viramo;

namespace {

// The length is passed explicitly because the headers below contain zero bytes, which would cut a
// length found with strlen short.
Bytes bytesOf(const char* s, std::size_t n) { return Bytes(s, s + n); }

// The first bytes of a file of each format: written by the row's own encoder
// where there is one, made by hand otherwise.
Bytes headOf(const Codec& c) {
    // Rows with an encoder are checked against their own output for a 5 x 3 pattern with default
    // options; rows without one get a hand-made header, and any other row gets nothing, which the
    // first test rejects.
    if (c.encode) return c.encode(test::Pattern(5, 3), {});
    switch (c.format) {
        case PictureFormat::Ico: return bytesOf("\0\0\1\0\1\0", 6);
        case PictureFormat::Emf: return test::Emf(4, 4, {});
        case PictureFormat::Wmf: return test::Wmf(4, 4, {});
        case PictureFormat::Heif: return test::heifbox::Box("ftyp", bytesOf("heic\0\0\0\0mif1heic", 16));
        case PictureFormat::Avif: return test::heifbox::Box("ftyp", bytesOf("avif\0\0\0\0mif1avif", 16));
        default: return {};
    }
}

std::string upper(std::string s) {
    // Each char is widened through unsigned char first, since std::toupper is undefined for
    // negative values other than EOF.
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

}  // namespace

TEST(CodecTable, EveryFormatsBytesAreKnownByItsOwnRowOnly) {
    for (const Codec& c : Codecs()) {
        SCOPED_TRACE(c.name);
        const Bytes head = headOf(c);
        ASSERT_FALSE(head.empty());
        for (const Codec& other : Codecs())
            EXPECT_EQ(other.magic(head.data(), std::min<std::size_t>(head.size(), 64)), &other == &c) << other.name;
        EXPECT_EQ(SniffFormat(head), c.format);
        EXPECT_STREQ(FormatName(c.format), c.name);
    }
    EXPECT_EQ(SniffFormat(bytesOf("plain text", 10)), PictureFormat::Unknown);
    EXPECT_EQ(SniffFormat({}), PictureFormat::Unknown);
}

TEST(CodecTable, EveryExtensionNamesOneFormatInAnyLetterCase) {
    std::set<std::string> seen;
    for (const Codec& c : Codecs()) {
        ASSERT_FALSE(c.extensions.empty()) << c.name;
        for (const std::string& e : c.extensions) {
            // insert reports false when an extension is already listed by this or an earlier row,
            // so each extension belongs to exactly one format.
            EXPECT_TRUE(seen.insert(e).second) << e;
            EXPECT_EQ(FormatFromExtension("dir/photo" + e), c.format) << e;
            EXPECT_EQ(FormatFromExtension("dir/photo" + upper(e)), c.format) << e;
        }
    }
    EXPECT_EQ(FormatFromExtension("photo.hif"), PictureFormat::Heif);
    EXPECT_EQ(FormatFromExtension("photo.zrt"), PictureFormat::Unknown);
    EXPECT_EQ(FormatFromExtension("photo"), PictureFormat::Unknown);
}

TEST(CodecTable, WhatIsWrittenIsReadBackAndReadOnlyFormatsRefuseToBeWritten) {
    const Bitmap32 picture = test::Pattern(7, 4);
    for (const Codec& c : Codecs()) {
        SCOPED_TRACE(c.name);
        if (!c.encode) {
            // A read-only row must throw FormatError instead of returning bytes.
            EXPECT_THROW(EncodePicture(picture, c.format), FormatError);
            continue;
        }
        const Bitmap32 back = DecodePicture(EncodePicture(picture, c.format), c.format);
        EXPECT_EQ(back.width(), 7);
        EXPECT_EQ(back.height(), 4);
    }
}

TEST(CodecTable, SaveEntriesFollowTheProjectWithoutGaps) {
    std::set<int> entries;
    for (const Codec& c : Codecs()) {
        // Every row has a save entry exactly when it has an encoder, and a save label exactly when
        // it has a save entry.
        EXPECT_EQ(c.saveEntry != 0, c.encode != nullptr) << c.name;
        EXPECT_EQ(c.saveLabel != nullptr, c.saveEntry != 0) << c.name;
        if (c.saveEntry) {
            EXPECT_TRUE(entries.insert(c.saveEntry).second) << c.name;
        }
    }
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(*entries.begin(), 2);  // entry 1 is the project
    // With distinct entries starting at 2, the largest equal to one more than the count leaves no
    // gaps: six entries must be exactly 2 to 7.
    EXPECT_EQ(*entries.rbegin(), 1 + static_cast<int>(entries.size()));
    for (int e : entries) EXPECT_EQ(CodecOfSaveEntry(e)->saveEntry, e);
    EXPECT_EQ(CodecOfSaveEntry(1), nullptr);
    EXPECT_EQ(CodecOfSaveEntry(0), nullptr);
}

TEST(CodecTable, ListsAreMadeInTableOrder) {
    // Names come in table order, joined by commas with the given word before the last.
    EXPECT_EQ(NamesOf([](const Codec& c) { return c.encode != nullptr; }, "or"), "GIF, JPEG, BMP, PNG, TIFF or WebP");
    EXPECT_EQ(PatternsOf([](const Codec& c) { return c.format == PictureFormat::Heif; }), "*.heic *.heif *.hif");
    EXPECT_EQ(NamesOf([](const Codec&) { return false; }), "");
}
