// The action call run by the interpreter harness outside a request: the
// method named by the second segment of the URL runs with the rest of the
// URL as $1 only when it allows calls from the web and its user check
// passes; otherwise the result is the error comment and nothing runs, and
// a method's language error gives the comment the error's words. Also
// the path segments, the text-to-value conversion of the web parameters,
// and the access group of a binary database's method against real users.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "methods/VMethodList_resource.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "tests/support/ApplicationStrings.h"
#include "values/Conversions.h"
#include "values/context/VMethodInfo.h"
#include "web/detail/V8ZActionCall.h"

using namespace ovak;
using interp_test::Harness;

namespace {

class Method : public VMethodInfo {
public:
    Method(const VString& inName, bool inWeb, bool inAllowed) : fName(inName), fWeb(inWeb), fAllowed(inAllowed) {}
    void GetName(VString& outName) const override { outName = fName; }
    bool IsVisible(bool) const override { return true; }
    bool Is8ZActionAllowed() const override { return fWeb; }
    bool IsAllowed(VSecurityToken*) const override { return fAllowed; }
    VString fName;
    bool fWeb, fAllowed;
};

// The host database: its methods with their web flag and user check.
class Database : public V8ZDatabase {
public:
    std::map<std::string, std::pair<bool, bool>> fMethods;
    VMethodInfo* RetainRunnableMethodInfo(const VString& inName) const override
    {
        auto it = fMethods.find(inName.ToStdString());
        return it == fMethods.end() ? nullptr : new Method(inName, it->second.first, it->second.second);
    }
};

class ActionCall : public ::testing::Test {
protected:
    void SetUp() override
    {
        fDatabase.fMethods = {{"Open", {true, true}},    {"Guarded", {true, false}},   {"Plain", {false, true}},
                              {"Asserts", {true, true}}, {"OutOfRange", {true, true}}, {"BadJSON", {true, true}}};
        db_SetHostDatabase(&fDatabase);
        h.AddMethod("Open", "<>ran:=<>ran+\"O\"\n$0:=\"<\"+$1+\">\"");
        h.AddMethod("Guarded", "<>ran:=<>ran+\"G\"\n$0:=\"g\"");
        h.AddMethod("Plain", "<>ran:=<>ran+\"P\"\n$0:=\"p\"");
        h.AddMethod("Asserts", "Check assertion(False;\"boom\")\n$0:=\"a\"");
        h.AddMethod("OutOfRange", "Declare text array($a;2)\n$0:=$a{5}");
        h.AddMethod("BadJSON", "$o:=Json parse(\"{\")\n$0:=\"j\"");
        ASSERT_EQ(h.Run("<>ran:=\"\""), 0);
    }
    void TearDown() override { db_SetHostDatabase(nullptr); }

    ApplicationStrings fStrings;
    Database fDatabase;
    Harness h;
};

TEST_F(ActionCall, RunsOnlyAWebMethodTheUserMayRunAndOtherwiseWritesWhy)
{
    const struct {
        const char* fURL;
        int32_t fCode;
        const char* fText;
    } kCases[] = {
        {"/8zaction/Open/x/y?a=1", 0, "</x/y?a=1>"},
        {"/8zaction/Open", 0, "<>"},
        {"/8zaction/Open?q=2", 0, "<?q=2>"},
        {"8ZACTION/Open/t", 0, "</t>"},   // a tag's action text
        {"/8zaction/Guarded/x", kActionCall_NotRunnable, "<!--/8zaction/Guarded/x--> : Access refused."},
        {"/8zaction/Plain", kActionCall_NotRunnable, "<!--/8zaction/Plain--> : The method cannot be run."},
        {"/8zaction/Op@en", kActionCall_NotRunnable, "<!--/8zaction/Op@en--> : The method cannot be run."},
        {"/8zaction/Missing", kActionCall_NotRunnable, "<!--/8zaction/Missing--> : The method cannot be run."},
        // No method name: no comment, the text is left as it was.
        {"/8zaction/", kActionCall_NotRunnable, "before"},
        {"8ZACTION", kActionCall_NotRunnable, "before"},
    };
    for (const auto& c : kCases) {
        VString text("before");
        unsigned char kind = 255;
        EXPECT_EQ(Call8ZAction(&h.Context(), VString(c.fURL), &kind, &text, nullptr), c.fCode) << c.fURL;
        EXPECT_EQ(text.ToStdString(), c.fText) << c.fURL;
        if (c.fCode == 0) {
            EXPECT_EQ(kind, CV_StrUnicode) << c.fURL;
        }
    }
    // Only the allowed method ran, once per accepted URL.
    EXPECT_EQ(h.Text("<>ran"), "OOOO");

    // A language error of the method: the comment gives its own words
    // (the assertion's text, the parser's), never the bare number.
    const std::pair<const char*, const char*> kErrors[] = {
        {"/8zaction/Asserts", "<!--/8zaction/Asserts--> : The assertion failed (boom)"},
        {"/8zaction/OutOfRange", "<!--/8zaction/OutOfRange--> : The index is out of range."},
        {"/8zaction/BadJSON",
         "<!--/8zaction/BadJSON--> : JSON syntax error at line 1, column 2: a property name is expected"},
    };
    for (const auto& [url, comment] : kErrors) {
        VString text("before");
        EXPECT_EQ(Call8ZAction(&h.Context(), VString(url), nullptr, &text, nullptr), 0) << url;
        EXPECT_EQ(text.ToStdString(), comment) << url;
    }
}

TEST(ActionCallPaths, GivesThePathSegmentsOneByOne)
{
    const struct {
        const char* fURL;
        std::vector<std::string> fSegments;
    } kCases[] = {
        {"/prefix/method/a/b", {"prefix", "method", "a", "b"}},
        {"/single", {"single"}},
        {"no/slash/first", {"no", "slash", "first"}},
        {"/", {""}},
        {"/a//b", {"a", "", "b"}},
    };
    for (const auto& c : kCases) {
        const VString url(c.fURL);
        int32_t position = -1;
        std::vector<std::string> segments;
        while (position < int32_t(url.GetLength()) && segments.size() < 10)
            segments.push_back(URL_GetNextToken(url, position).ToStdString());
        EXPECT_EQ(segments, c.fSegments) << c.fURL;
    }
    // After the method name the position is on the slash before the rest.
    int32_t position = -1;
    const VString url("/8zaction/m/x/y");
    (void)URL_GetNextToken(url, position);
    EXPECT_EQ(URL_GetNextToken(url, position).ToStdString(), "m");
    EXPECT_EQ(position, 11);
}

TEST(ActionCallValues, ConvertsATextByTheKindOfTheCell)
{
    auto convert = [](uint8_t inKind, const char* inText) {
        champvar_template<256> cell{};
        cell.fKind = inKind;
        WebVStringtoCv(VString(inText), &cell);
        return cell;
    };
    const struct {
        const char* fText;
        bool fValue;
    } kBooleans[] = {{"FALSE", false}, {"false", false}, {"0", false}, {"no", true}, {"1", true}, {"", true}};
    for (const auto& c : kBooleans) {
        champvar_template<256> cell = convert(CV_Bool, c.fText);
        bool value = !c.fValue;
        EXPECT_EQ(cell.fKind, CV_Bool) << c.fText;
        EXPECT_TRUE(CVToBool(cell, &value, false)) << c.fText;
        EXPECT_EQ(value, c.fValue) << c.fText;
    }
    champvar_template<256> number = convert(CV_Long, "123");
    EXPECT_EQ(number.fKind, CV_Long);
    EXPECT_EQ(cv_Get<int32_t>(number, kCVOffPayload), 123);
    champvar_template<256> word = convert(CV_Word, "70000");
    EXPECT_EQ(cv_Get<int16_t>(word, kCVOffPayload), int16_t(70000));
    champvar_template<256> time = convert(CV_Time, "01:02:03");
    EXPECT_EQ(cv_Get<int32_t>(time, kCVOffPayload), 3723);
    champvar_template<256> real = convert(CV_Real, "2.5");
    double r = 0;
    EXPECT_TRUE(CVToReal(real, &r, false));
    EXPECT_DOUBLE_EQ(r, 2.5);
    // A legacy text cell keeps its kind.
    champvar_template<256> legacy = convert(CV_Text, "abc");
    VString legacyText;
    EXPECT_EQ(legacy.fKind, CV_Text);
    EXPECT_TRUE(CVToString(legacy, legacyText));
    EXPECT_EQ(legacyText.ToStdString(), "abc");
    DisposeCV(&legacy);
    // Kinds that hold no text become Unicode text.
    champvar_template<256> other = convert(CV_Undefined, "x");
    VString text;
    EXPECT_EQ(other.fKind, CV_StrUnicode);
    EXPECT_TRUE(CVToString(other, text));
    EXPECT_EQ(text.ToStdString(), "x");
    DisposeCV(&other);
    champvar_template<256> blob = convert(CV_Blob, "é");
    EXPECT_EQ(blob.fKind, CV_Blob);
    EXPECT_EQ(cv_Get<int32_t>(blob, kCVOffBlobSize), 2);   // its UTF-8 bytes
    DisposeCV(&blob);
}

// A binary database's method with an access group: only members of the
// group may run it, as the users and groups of the security manager say.
TEST(ActionCallUsers, AMethodOfAnAccessGroupIsAllowedToItsMembersOnly)
{
    constexpr int32_t kClerks = 15003;
    VRefPtr<VSecurityManager> security(new VSecurityManager(true), false);
    ASSERT_TRUE(security->_AddUser(3, VString("clerk"), VString(), 0));
    ASSERT_TRUE(security->_AddUser(4, VString("guest"), VString(), 0));
    ASSERT_TRUE(security->_AddGroup(kClerks, VString("clerks"), {3}));
    SetSecurityManager(security.Get());
    VRefPtr<VSecurityToken> clerk(security->RetainToken(3), false);
    VRefPtr<VSecurityToken> guest(security->RetainToken(4), false);
    procrec record{};
    record.nameLength = 4;
    std::memcpy(record.name, "Book", 4);
    record.id = 7;
    record.actionAllowed = 1;
    record.codePass = kClerks;
    const VRefPtr<VMethodInfo_resource> guarded(new VMethodInfo_resource(nullptr, record), false);
    EXPECT_TRUE(guarded->IsAllowed(clerk.Get()));
    EXPECT_FALSE(guarded->IsAllowed(guest.Get()));
    record.codePass = 0;   // no group: everyone
    const VRefPtr<VMethodInfo_resource> open(new VMethodInfo_resource(nullptr, record), false);
    EXPECT_TRUE(open->IsAllowed(guest.Get()));
    SetSecurityManager(nullptr);
}

}   // namespace
