// Texts of the SQL service's frames: written from a text's UTF-16 units,
// they are its UTF-8 bytes after their 4-byte little-endian length, and
// read back as the same text.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/VString.h"
#include "platform/core/VValue.h"
#include "sql/remote/detail/VSQLRemoteProtocol.h"

namespace {

using namespace sqlremote;

std::string LengthThen(const std::string& inBytes)
{
    const uint32_t n = uint32_t(inBytes.size());
    return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + inBytes;
}

ovak::VString Units(const std::u16string& inUnits)
{
    return ovak::VString(reinterpret_cast<const ovak::UniChar*>(inUnits.data()), ovak::VIndex(inUnits.size()));
}

TEST(RemoteProtocolTest, TextsAreTheirUTF8BytesAfterTheirLength)
{
    struct Case {
        std::u16string fUnits;
        std::string fUTF8;
    };
    std::u16string many;
    std::string manyUTF8;
    for (int i = 0; i < 200; ++i) {   // 400 bytes: the length's second byte counts
        many += u"\u00e9";
        manyUTF8 += "\xc3\xa9";
    }
    const Case cases[] = {
        {u"", ""},
        {u"name 12", "name 12"},
        {u"\u00e9t\u00e9 \u20ac", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac"},
        {u"\U0001F600!", "\xf0\x9f\x98\x80!"},
        {many, manyUTF8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fUTF8);
        const ovak::VString text = Units(c.fUnits);
        Writer w;
        w.U8(7);   // after other bytes, as in a frame
        w.Text(text);
        EXPECT_EQ(w.Data(), std::string(1, char(7)) + LengthThen(c.fUTF8));
        Writer s;
        s.String(text.GetCPointer(), text.GetLength());
        EXPECT_EQ(s.Data(), std::string(1, char(ovak::VK_STRING)) + LengthThen(c.fUTF8));
        Reader r(w.Data());
        uint8_t first = 0;
        ovak::VString back;
        ASSERT_TRUE(r.U8(first) && r.Text(back));
        EXPECT_TRUE(r.AtEnd());
        EXPECT_EQ(back, text);
    }
    // A lone surrogate goes as the converter encodes it, length included.
    const ovak::VString lone = Units(std::u16string(1, char16_t(0xD800)) + u"x");
    Writer w;
    w.Text(lone);
    EXPECT_EQ(w.Data(), LengthThen(lone.ToStdString()));
}

}   // namespace
