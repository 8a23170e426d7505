// The byte order of legacy style sheet resources: a fixture written in each
// byte order converts into the other, in both entry layouts; data of a
// size that fits neither layout is left alone; counts larger than the data
// holds never reach past its size.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "designlists/VDesignLists.h"
#include "platform/mac/MacHandles.h"

using namespace ovak;

namespace {

// A legacy resource of entries with the given IDs, its integers in the
// chosen order: 376-byte entries with five blocks, or 238-byte ones.
std::vector<uint8_t> StyleSheetFixture(bool inBigEndian, bool inNewer, const std::vector<int16_t>& inIDs,
                                       int16_t inCount)
{
    const size_t entry = inNewer ? 376 : 238;
    std::vector<uint8_t> bytes(4 + entry * inIDs.size(), 0);
    auto put16 = [&](size_t inAt, int16_t inValue) {
        const uint16_t v = uint16_t(inValue);
        bytes[inAt + (inBigEndian ? 0 : 1)] = uint8_t(v >> 8);
        bytes[inAt + (inBigEndian ? 1 : 0)] = uint8_t(v & 0xFF);
    };
    put16(0, inCount);
    put16(2, int16_t(entry));
    for (size_t k = 0; k < inIDs.size(); ++k) {
        const size_t at = 4 + k * entry;
        const std::string name = "Sheet" + std::to_string(k);
        bytes[at] = uint8_t(name.size());
        std::copy(name.begin(), name.end(), bytes.begin() + long(at + 1));
        put16(at + 32, inIDs[k]);
        if (inNewer)
            put16(at + 34, 5);
        // Font names and sizes are bytes: the same in both orders.
        const size_t blocks = at + (inNewer ? 36 : 34);
        for (size_t b = 0; b < (inNewer ? 5u : 3u); ++b) {
            bytes[blocks + b * 68] = 4;
            std::copy_n("Sans", 4, bytes.begin() + long(blocks + b * 68 + 1));
            bytes[blocks + b * 68 + 66] = uint8_t(9 + b);
            bytes[blocks + b * 68 + 67] = 1;
        }
    }
    return bytes;
}

TEST(StyleSheetSwapTest, EachByteOrderConvertsIntoTheOther)
{
    for (bool newer : {true, false}) {
        const std::vector<int16_t> ids = {1, 300, -2};
        const std::vector<uint8_t> big = StyleSheetFixture(true, newer, ids, 3);
        const std::vector<uint8_t> little = StyleSheetFixture(false, newer, ids, 3);
        std::vector<uint8_t> in = big;
        ASSERT_TRUE(VStyleSheetManager::SwapStyleSheets(true, int32_t(in.size()), in.data()));
        EXPECT_EQ(in, little) << (newer ? "376" : "238");
        std::vector<uint8_t> out = little;
        ASSERT_TRUE(VStyleSheetManager::SwapStyleSheets(false, int32_t(out.size()), out.data()));
        EXPECT_EQ(out, big) << (newer ? "376" : "238");
    }
}

TEST(StyleSheetSwapTest, OddSizesAreLeftAloneAndCountsStayInsideTheData)
{
    // A size that fits neither layout.
    std::vector<uint8_t> odd = StyleSheetFixture(true, true, {1}, 1);
    odd.push_back(0);
    const std::vector<uint8_t> before = odd;
    ASSERT_TRUE(VStyleSheetManager::SwapStyleSheets(true, int32_t(odd.size()), odd.data()));
    EXPECT_EQ(odd, before);

    // A count far beyond the entries, and an entry claiming more blocks
    // than the data holds: guard bytes after the size stay untouched.
    for (bool newer : {true, false}) {
        std::vector<uint8_t> data = StyleSheetFixture(true, newer, {7, 8}, 200);
        if (newer)
            data[4 + 34 + 1] = 90;   // the first entry's block count, big-endian 90
        const size_t size = data.size();
        data.resize(size + 64, 0xEE);
        ASSERT_TRUE(VStyleSheetManager::SwapStyleSheets(true, int32_t(size), data.data()));
        for (size_t i = size; i < data.size(); ++i)
            ASSERT_EQ(data[i], 0xEE) << "written past the size at " << i;
        EXPECT_EQ(data[0], 200) << "the header is swapped";
        EXPECT_EQ(data[4 + 32], 7) << "the first ID is swapped";
    }

    uint8_t tiny[3] = {1, 2, 3};
    EXPECT_TRUE(VStyleSheetManager::SwapStyleSheets(true, 3, tiny));
    EXPECT_EQ(tiny[0], 1);
}

// Reads the bytes as a legacy handle; the bytes become what the reader
// wrote back into it.
bool ReadOldSheets(VStyleSheetManager_resource& ioSheets, std::vector<uint8_t>& ioBytes)
{
    char** handle = nouvhandle(int32_t(ioBytes.size()));
    if (handle == nullptr)
        return false;
    std::copy(ioBytes.begin(), ioBytes.end(), reinterpret_cast<uint8_t*>(*handle));
    const bool read = ioSheets.InitFromOldHandle(handle);
    std::copy_n(reinterpret_cast<const uint8_t*>(*handle), ioBytes.size(), ioBytes.begin());
    effhandle(handle);
    return read;
}

std::string SheetsRead(const VStyleSheetManager& inSheets)
{
    std::string text;
    for (const auto& [id, sheet] : inSheets.GetStyleSheets()) {
        text += std::to_string(id) + " " + sheet->GetName().ToStdString() + ":";
        for (auto p = VStyleSheet::kPlatform_Win2000; p <= VStyleSheet::kPlatform_Vista; ++p) {
            VString font;
            sheet->GetFontNameForPlatform(p, &font);
            text += " " + font.ToStdString() + "/" + std::to_string(sheet->GetSizeForPlatform(p)) + "/" +
                    std::to_string(sheet->GetFaceForPlatform(p));
        }
        text += ";";
    }
    return text;
}

// A legacy resource read in either byte order (converted to this one
// first) gives the same style sheets: blocks 2, 3 and 4 are the Windows
// 2000, macOS and Windows XP fonts (block 4 Vista's too), a repeated ID
// moves the earlier entry above the largest, a special font byte names the
// application font, and a name stops at its first zero byte.
TEST(StyleSheetSwapTest, LegacySheetsReadAlikeFromEitherByteOrder)
{
    const bool nativeBig = std::endian::native == std::endian::big;
    auto prepare = [](std::vector<uint8_t> ioBytes) {
        const size_t blocks = 4 + 36;
        ioBytes[blocks + 3 * 68] = 0xFD;          // entry 0, macOS: the application font
        ioBytes[376 + blocks + 4 * 68 + 3] = 0;   // entry 1, Windows XP: "San" cut to "Sa"
        return ioBytes;
    };
    std::vector<uint8_t> native = prepare(StyleSheetFixture(nativeBig, true, {5, 5, 2}, 3));
    std::vector<uint8_t> foreign = prepare(StyleSheetFixture(!nativeBig, true, {5, 5, 2}, 3));
    ASSERT_TRUE(VStyleSheetManager::SwapStyleSheets(true, int32_t(foreign.size()), foreign.data()));
    ASSERT_EQ(foreign, native);

    VStyleSheetManager_resource fromNative(nullptr), fromForeign(nullptr);
    ASSERT_TRUE(ReadOldSheets(fromNative, native));
    ASSERT_TRUE(ReadOldSheets(fromForeign, foreign));
    const std::string app = VStyleSheet::GetApplicationFontStr().ToStdString();
    EXPECT_EQ(SheetsRead(fromNative), "2 Sheet2: Sans/11/1 Sans/12/1 Sans/13/1 Sans/13/1;"
                                      "5 Sheet1: Sans/11/1 Sans/12/1 Sa/13/1 Sa/13/1;"
                                      "6 Sheet0: Sans/11/1 " +
                                          app + "/12/1 Sans/13/1 Sans/13/1;");
    EXPECT_EQ(SheetsRead(fromForeign), SheetsRead(fromNative));
    EXPECT_EQ(native[4 + 32], nativeBig ? 0 : 6) << "the new ID is written back";
    EXPECT_EQ(native[376 + 4 + 36 + 4 * 68], 2) << "the shortened name length is written back";

    // A handle cut inside its third entry reads the two whole ones; no
    // handle gives the default sheet.
    std::vector<uint8_t> cut = StyleSheetFixture(nativeBig, true, {1, 2, 3}, 3);
    cut.resize(4 + 2 * 376 + 100);
    VStyleSheetManager_resource fromCut(nullptr), fromNothing(nullptr);
    ASSERT_TRUE(ReadOldSheets(fromCut, cut));
    EXPECT_EQ(fromCut.GetStyleSheets().size(), 2u);
    ASSERT_TRUE(fromNothing.InitFromOldHandle(nullptr));
    ASSERT_NE(fromNothing.GetStyleSheetById(0), nullptr);
    EXPECT_EQ(fromNothing.GetStyleSheetById(0)->GetName().ToStdString(), "default");
}

}   // namespace
