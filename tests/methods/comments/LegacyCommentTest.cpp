// Legacy comments converted into comment records: the text in the legacy
// character set with its style runs (fonts by number, sizes, faces, colours)
// becomes RTF; records whose counts do not fit the handle are left as they
// are.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "methods/VCommentManager.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/mac/MacHandles.h"
#include "platform/text/VStyledText.h"

using namespace ovak;

namespace {

// Assembles legacy comment records byte by byte, places them in handles and passes them to the
// converter. A good record must come back as a comment record whose RTF has the text, fonts,
// sizes, faces and colours of its runs. The damaged variants are cut or altered from the same
// builder's output and must leave the handle's size and bytes unchanged. Each handle is made from
// a byte vector and released by the test that asked for it.
struct LegacyRunSpec {
    // The character where the run begins; it extends to the start of the next run or to the end of
    // the text.
    int32_t start;
    int16_t font;
    uint8_t face, filler;
    int16_t size;
    uint16_t red, green, blue;
};

// Appends the value's bytes in machine order and without padding. The width comes from T, so
// callers name the type where a literal would otherwise be written as an int.
template <typename T>
void Put(std::vector<uint8_t>& ioBytes, T inValue)
{
    const size_t at = ioBytes.size();
    ioBytes.resize(at + sizeof(T));
    std::memcpy(ioBytes.data() + at, &inValue, sizeof(T));
}

// The default count is a marker that no 16-bit count can equal, so a test can state any wrong
// count, negative ones included. The runs block is 2 bytes plus 20 for each run.
std::vector<uint8_t> LegacyComment(const std::string& inText, const std::vector<LegacyRunSpec>& inRuns,
                                   int32_t inCountSaid = INT32_MIN)
{
    std::vector<uint8_t> runs;
    Put<int16_t>(runs, inCountSaid != INT32_MIN ? int16_t(inCountSaid) : int16_t(inRuns.size()));
    for (const LegacyRunSpec& r : inRuns) {
        Put(runs, r.start);
        Put<int16_t>(runs, 16);
        Put<int16_t>(runs, 12);
        Put(runs, r.font);
        Put(runs, r.face);
        Put(runs, r.filler);
        Put(runs, r.size);
        Put(runs, r.red);
        Put(runs, r.green);
        Put(runs, r.blue);
    }
    std::vector<uint8_t> bytes;
    // The first two words are those of a current comment record too, so they do not tell the two
    // formats apart. The third word here is the size of the runs block, not of the text.
    Put<uint32_t>(bytes, 0x4845434F);
    Put<uint32_t>(bytes, 128);
    Put<uint32_t>(bytes, uint32_t(runs.size()));
    bytes.insert(bytes.end(), runs.begin(), runs.end());
    // The text length is in bytes, one for each legacy character, and 16 zero bytes close the
    // record.
    Put<uint32_t>(bytes, uint32_t(inText.size()));
    bytes.insert(bytes.end(), inText.begin(), inText.end());
    for (int i = 0; i < 4; ++i)
        Put<uint32_t>(bytes, 0);
    return bytes;
}

// The caller owns the handle and must release it with effhandle.
char** HandleOf(const std::vector<uint8_t>& inBytes)
{
    char** handle = nouvhandle(int32_t(inBytes.size()));
    if (!inBytes.empty())
        std::memcpy(*handle, inBytes.data(), inBytes.size());
    return handle;
}

TEST(LegacyComment, TheTextAndItsRunsBecomeRTF)
{
    // "Caf\x8E" is "Café" in the legacy character set; the second run keeps
    // its face in the filler byte, as older records do.
    const std::vector<uint8_t> legacy =
        LegacyComment("Caf\x8E noir", {{0, 3, 1, 0, 12, 65535, 0, 0}, {4, 4, 0, 2, 9, 0, 0, 65535}});
    char** handle = HandleOf(legacy);
    bool changed = false;
    ASSERT_TRUE(VCommentManager::ConvertComment(nullptr, handle, changed));
    EXPECT_TRUE(changed);
    VString rtf;
    // The handle's size is asked for again, because the conversion has replaced the legacy bytes
    // with a record of another length.
    ASSERT_TRUE(VCommentManager::GetRtfFromData(*handle, size_t(GetHandleSize(handle)), VCommentManager::kFormComment,
                                                rtf, false));
    effhandle(handle);
    ASSERT_TRUE(VStyledText::IsRTF(rtf)) << rtf.ToStdString();
    VStyledText text;
    ASSERT_TRUE(VStyledText::ParseRTF(rtf, text));
    EXPECT_EQ(text.GetText().ToStdString(), "Caf\xC3\xA9 noir");
    // "Café" is characters 0 to 3, so the second run, which starts at 4, covers the space and
    // "noir".
    const VStyledText first = text.Slice(0, 4), second = text.Slice(4, 9);
    ASSERT_FALSE(first.GetRuns().empty());
    ASSERT_FALSE(second.GetRuns().empty());
    const VTextStyle& a = first.GetRuns().front().fStyle;
    const VTextStyle& b = second.GetRuns().front().fStyle;
    EXPECT_TRUE(a.fBold);
    EXPECT_FALSE(a.fItalic);
    EXPECT_EQ(a.fSize, 12);
    // A 16-bit component of 65535 becomes 0xFF in the 8-bit colour; the mask leaves out the top
    // byte, which is not part of red, green and blue.
    EXPECT_EQ(a.fColor & 0xFFFFFF, 0xFF0000u);
    // Font numbers are named as the legacy font table names them here.
    VString geneva, monaco;
    VOldFontUtils::GetQuickDrawFontName(3, 12, 1, geneva);
    VOldFontUtils::GetQuickDrawFontName(4, 9, 2, monaco);
    // Without this check, two empty names would compare as equal and prove nothing.
    EXPECT_FALSE(geneva.IsEmpty());
    EXPECT_EQ(a.fFont.ToStdString(), geneva.ToStdString());
    EXPECT_TRUE(b.fItalic);
    EXPECT_FALSE(b.fBold);
    EXPECT_EQ(b.fSize, 9);
    EXPECT_EQ(b.fColor & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(b.fFont.ToStdString(), monaco.ToStdString());
}

// Damaged or foreign data stays as it was.
TEST(LegacyComment, RecordsThatDoNotHoldTheirCountsAreLeft)
{
    // This record is 12 + 22 + 4 + 3 + 16 = 57 bytes; the cuts below are counted from that layout.
    const std::vector<uint8_t> good = LegacyComment("abc", {{0, 3, 0, 0, 12, 0, 0, 0}});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut in the trailer", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"cut in the text", std::vector<uint8_t>(good.begin(), good.begin() + 12 + 22 + 4 + 2)},
        {"cut in the runs", std::vector<uint8_t>(good.begin(), good.begin() + 12 + 10)},
        {"a run count past its block", LegacyComment("abc", {{0, 3, 0, 0, 12, 0, 0, 0}}, 40)},
        {"a negative run count", LegacyComment("abc", {}, -2)},
        {"another version",
         [&] {
             std::vector<uint8_t> b = good;
             b[4] = 3;
             return b;
         }()},
        {"no marker",
         [&] {
             std::vector<uint8_t> b = good;
             std::memset(b.data(), 0x7F, 4);
             return b;
         }()},
        {"a first word below 0x20000", {1, 0, 0, 0, 0, 0, 0, 0}},
        {"three bytes", {0x4F, 0x43, 0x45}},
    };
    for (const Case& c : cases) {
        char** handle = HandleOf(c.bytes);
        bool changed = false;
        EXPECT_FALSE(VCommentManager::ConvertComment(nullptr, handle, changed)) << c.what;
        // The size is asserted first, since the byte comparison would read past the end of a
        // handle that had shrunk.
        ASSERT_EQ(size_t(GetHandleSize(handle)), c.bytes.size()) << c.what;
        EXPECT_EQ(std::memcmp(*handle, c.bytes.data(), c.bytes.size()), 0) << c.what;
        effhandle(handle);
    }
    bool changed = false;
    // A null handle counts as success: there is nothing to convert, unlike data that is present
    // but unreadable.
    EXPECT_TRUE(VCommentManager::ConvertComment(nullptr, nullptr, changed)) << "no handle";
}

}   // namespace
