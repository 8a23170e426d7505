// The per-context texts of string tokens: equal bytes from different lines
// convert once, non-ASCII characters come out as Unicode, the map keeps
// finding its texts after its buffer has grown and moved, and the empty
// token string gives the empty text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/context/detail/V8ZTokenStringMap.h"
#include "../support/TokenStrings.h"

using interp_test::TokenString;

namespace {

const unsigned char* Bytes(const std::string& inToken)
{
    return reinterpret_cast<const unsigned char*>(inToken.data());
}

TEST(TokenStringMap, EqualBytesConvertOnceAndMacTextBecomesUnicode)
{
    V8ZTokenStringMap map;
    // Two lines holding the same literal at different addresses.
    const std::string first = TokenString("caf\xC3\xA9"), second = TokenString("caf\xC3\xA9");
    EXPECT_EQ(map.GetString(Bytes(first)).ToStdString(), "caf\xC3\xA9");
    EXPECT_EQ(map.GetString(Bytes(second)).ToStdString(), "caf\xC3\xA9");
    EXPECT_EQ(map.GetCount(), 1u);
    // Same first bytes, other length; a prefix of the first.
    EXPECT_EQ(map.GetString(Bytes(TokenString("cafe!"))).ToStdString(), "cafe!");
    EXPECT_EQ(map.GetString(Bytes(TokenString("caf"))).ToStdString(), "caf");
    EXPECT_EQ(map.GetCount(), 3u);
    EXPECT_TRUE(map.GetString(Bytes(TokenString(""))).IsEmpty());
    EXPECT_TRUE(map.GetString(nullptr).IsEmpty());
    EXPECT_EQ(map.GetCount(), 4u);
}

TEST(TokenStringMap, TextsSurviveTheBufferGrowing)
{
    V8ZTokenStringMap map;
    // 200 texts of 255 bytes fill several growths of the buffer.
    std::vector<std::string> tokens;
    for (int i = 0; i < 200; ++i) {
        std::string text = std::to_string(i);
        text.resize(255, char('a' + i % 26));
        tokens.push_back(TokenString(text));
        ASSERT_EQ(map.GetString(Bytes(tokens.back())).ToStdString(), text);
    }
    for (size_t i = 0; i < tokens.size(); ++i)
        EXPECT_EQ(map.GetString(Bytes(tokens[i])).ToStdString(), tokens[i].substr(1)) << i;
    EXPECT_EQ(map.GetCount(), tokens.size());
}

}   // namespace
