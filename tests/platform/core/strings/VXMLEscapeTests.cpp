// Escaping text for XML in each place a writer puts it, and the characters
// an XML 1.0 document may hold.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/VXMLEscape.h"

using namespace ovak;

TEST(XMLEscape, EachPlaceEscapesItsCharacters)
{
    const std::string kIn = "a&b<c>d\"e'f\ng\th\ri\xC3\xA9%=";
    struct Case {
        EXMLEscaping fPlace;
        const char* fOut;
    };
    const Case cases[] = {
        {EXMLEscaping::kText, "a&amp;b&lt;c&gt;d\"e'f\ng\th&#13;i\xC3\xA9%="},
        {EXMLEscaping::kDoubleQuoted, "a&amp;b&lt;c&gt;d&quot;e'f\ng\th&#13;i\xC3\xA9%="},
        {EXMLEscaping::kQuotedText, "a&amp;b&lt;c&gt;d&quot;e&apos;f\ng\th&#13;i\xC3\xA9%="},
        {EXMLEscaping::kAttribute, "a&amp;b&lt;c&gt;d&quot;e&apos;f&#10;g&#9;h&#13;i\xC3\xA9%="},
        {EXMLEscaping::kHTMLTagged, "a&amp;b&lt;c&gt;d&quot;e&#39;f\ng\th\ri\xC3\xA9&#37;&#61;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fPlace));
        std::string out = "<";
        AppendXMLEscaped(kIn, out, c.fPlace);
        EXPECT_EQ(out, std::string("<") + c.fOut);
        // Each reference is the one the table gives for its character.
        EXPECT_STREQ(vXMLReference('&', c.fPlace), "&amp;");
        EXPECT_EQ(vXMLReference('x', c.fPlace), nullptr);
        EXPECT_EQ(vXMLReference(0xE9, c.fPlace), nullptr);
    }
    std::string out;
    AppendXMLEscaped("", out, true);
    EXPECT_EQ(out, "");
    AppendXMLEscaped("\"\n", out, false);
    EXPECT_EQ(out, "\"\n");
    out.clear();
    AppendXMLEscaped("\"\n", out, true);
    EXPECT_EQ(out, "&quot;&#10;");
}

TEST(XMLEscape, CharactersADocumentMayHold)
{
    const struct {
        uint32_t fChar;
        bool fAllowed;
    } cases[] = {
        {'\t', true},  {'\n', true},   {'\r', true},   {' ', true},     {'a', true},     {0x0, false},    {0x1, false},
        {0x1F, false}, {0xD800, true}, {0xFFFD, true}, {0xFFFE, false}, {0xFFFF, false}, {0x1F600, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fChar);
        EXPECT_EQ(vIsXMLChar(c.fChar), c.fAllowed);
    }
}
