// The order of two legacy string values: strings in the cell and texts in
// handles, null texts, values made of at signs, and values of other kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/core/VIntlMgr.h"
#include "platform/mac/MacHandles.h"
#include "values/detail/LegacyStringOrder8Z.h"

namespace {

using Cell = champvar_template<256>;

// Builds a string cell whose characters follow a length byte, as in a Pascal string. The real
// length must therefore fit in one byte; the separate length field is fixed at 255.
Cell StrVar(const std::string& inText)
{
    Cell c{};
    c.fKind = CV_StrVar;
    cv_Set<int16_t>(c, kCVOffStrVarLength, 255);
    uint8_t* p = cv_Bytes(c) + kCVOffStrVarString;
    p[0] = uint8_t(inText.size());
    std::memcpy(p + 1, inText.data(), inText.size());
    return c;
}

// A text of kind 2; a null handle when inNull. The length -1 reads the
// handle's whole size.
Cell Text(const std::string& inText, bool inNull = false, int16_t inLength = -2)
{
    Cell c{};
    c.fKind = CV_Text;
    char** h = nullptr;
    if (!inNull) {
        // The new handle belongs to the cell and lives until Free is called on it.
        h = nouvhandle(int32_t(inText.size()));
        std::memcpy(*h, inText.data(), inText.size());
    }
    // The default -2 stands for the text's real size; any other value is stored as given, so a
    // case can declare a length that disagrees with the handle.
    cv_Set<int16_t>(c, kCVOffTextLength, inLength == -2 ? int16_t(inText.size()) : inLength);
    cv_Set<char**>(c, kCVOffTextHandle, h);
    return c;
}

void Free(Cell& ioCell)
{
    if (ioCell.fKind == CV_Text)
        effhandle(cv_Get<char**>(ioCell, kCVOffTextHandle));
}

}  // namespace

TEST(LegacyStringOrder, ComparesStringsTextsAndNullTexts)
{
    // A fixed locale is made the default before any comparison, so the expected orders do not
    // depend on the machine's settings.
    ovak::VIntlMgr* mgr = ovak::VIntlMgr::Create("en_US");
    ASSERT_NE(mgr, nullptr);
    ovak::VIntlMgr::SetDefaultMgr(mgr);
    mgr->Release();

    // Order 0 means equal, 1 that a comes after b, and 2 that a comes before b.
    struct Case { Cell a; Cell b; int order; const char* what; };
    Case cases[] = {
        {StrVar("abc"), StrVar("abd"), 2, "before"},
        {StrVar("abd"), Text("abc"), 1, "after, string against text"},
        {Text("abc"), StrVar("ABC"), 0, "case does not count"},
        {StrVar("abz"), StrVar("ab@"), 0, "the at sign of b is a wildcard"},
        {Text("abcdef", false, 3), StrVar("abc"), 0, "the length cuts the handle's bytes"},
        {Text("abc", false, 200), StrVar("abc"), 0, "a length past the handle reads the handle only"},
        {Text("abcd", false, -1), StrVar("abcd"), 0, "a negative length reads the whole handle"},
        {StrVar("@"), Text("", true), 0, "at signs match a null text"},
        {StrVar(""), Text("", true), 0, "empty against a null text"},
        {StrVar("x"), Text("", true), 1, "a text after a null text"},
        {Text("", true), StrVar("x"), 2, "a null text before a text"},
        {Text("", true), StrVar("@@"), 0, "a null text against at signs"},
    };
    for (Case& c : cases) {
        EXPECT_EQ(relquelq(c.a, c.b), c.order) << c.what;
        // EXPECT_EQ does not stop the loop, so the handles of a failing case are released too.
        Free(c.a);
        Free(c.b);
    }
    Cell number{};
    number.fKind = CV_Long;
    Cell text = StrVar("1");
    // A text and a number give 2 whichever comes first, so for these kinds 2 does not tell which
    // is smaller.
    EXPECT_EQ(relquelq(text, number), 2);
    EXPECT_EQ(relquelq(number, text), 2);
}
