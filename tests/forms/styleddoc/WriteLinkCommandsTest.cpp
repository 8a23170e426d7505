// The bookmark and link commands on styled-document objects, run as
// method text: bookmarks made, found, listed, moved by edits, kept by the
// stored form and deleted; links to URLs, methods and bookmarks checked
// key by key, put on ranges, read back by the commands and found in the
// document's HTML export.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "InterpreterHarness.h"
#include "WriteTestSupport.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONValue.h"
#include "platform/text/VDocExport.h"
#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"
#include "values/ChampVar.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;

namespace {

int linktest_Error(int inNumber) { return int(ErrorNumber(MakeError(kWriteComponentSignature, inNumber))); }
int linktest_LanguageError(int inNumber) { return int(ErrorNumber(LanguageErrorCode(inNumber))); }

class WriteLinkCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(true);
        InstallFormRuntimeCommands();
    }
    // "Go to the top" and "Top of page"; vRange over "the top", vTop over
    // "Top".
    void SetUp() override { NewDocument(); }
    void NewDocument()
    {
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        doc->ReplaceText(0, doc->GetLength(), VString("Go to the top\rTop of page"));
        fDoc = doc;
        fIntf.Adopt(IWriteIntf::CreateDocument(doc.Get(), nullptr));
        ASSERT_TRUE(writetest::BindDocument(h, "vDoc", fIntf.Get()));
        Bind("vRange", 6, 13);
        Bind("vTop", 14, 17);
        Bind("vEmpty", 2, 2);
    }
    void Bind(const char* inName, int32_t inStart, int32_t inEnd)
    {
        VRefPtr<IWriteIntf> range(fIntf->RetainNewRange(inStart, inEnd, kWriteRange_Text), false);
        ASSERT_TRUE(writetest::BindDocument(h, inName, range.Get()));
    }
    IWriteIntf* Object(const char* inName)
    {
        const champvar_template<256>* cell = h.Cell(inName);
        if (cell == nullptr || cell->fKind != CV_Object)
            return nullptr;
        return IWriteIntf::FromObject(cv_Get<VJSONObject*>(*cell, kCVOffPayload));
    }
    std::string TextOf(const char* inName)
    {
        IWriteIntf* range = Object(inName);
        if (range == nullptr)
            return "(null)";
        int32_t start = 0, end = 0;
        range->GetBounds(start, end);
        return fDoc->GetPlainText(start, end).ToStdString();
    }
    std::string Stored() const { return VDocHTMLParserSerializer::SerializeDocument(*fDoc).ToStdString(); }

    interp_test::Harness h;
    VRefPtr<VDocText> fDoc;
    VRefPtr<IWriteIntf> fIntf;
};

}   // namespace

// Bookmarks: made on ranges, found by name without regard to case, listed
// in the order made, moved by an edit before them, kept by the stored form,
// deleted; a missing one is no error; a footer holds none.
TEST_F(WriteLinkCommands, BookmarksNameRangesOfTheBody)
{
    ASSERT_EQ(h.Run("Document area create bookmark(vTop;\"top\")\nDocument area create bookmark(vRange;\"goal\")\n"
                    "vGot:=Document area get bookmark range(vDoc;\"TOP\")\n"
                    "Declare text array(aNames;3)\nDocument area get bookmark array(vDoc;aNames)\n"
                    "vCount:=Array length(aNames)\nvFirst:=aNames{1}\nvSecond:=aNames{2}"),
              0);
    EXPECT_EQ(TextOf("vGot"), "Top");
    EXPECT_EQ(h.Real("vCount"), 2);
    EXPECT_EQ(h.Text("vFirst"), "top");
    EXPECT_EQ(h.Text("vSecond"), "goal");

    // Text put in before a bookmark moves it.
    ASSERT_EQ(h.Run("Document area set text(vEmpty;\"(x)\";1)\nvGot:=Document area get bookmark range(vDoc;\"top\")"),
              0);
    EXPECT_EQ(TextOf("vGot"), "Top");
    // The stored form keeps them.
    VRefPtr<VDocText> copy(fDoc->Clone(), false);
    int32_t start = 0, end = 0;
    ASSERT_TRUE(copy->GetBookmarkRange(VString("goal"), start, end));
    EXPECT_EQ(copy->GetPlainText(start, end).ToStdString(), "the top");

    ASSERT_EQ(h.Run("vGot:=Document area get bookmark range(vDoc;\"none\")"), 0);
    EXPECT_EQ(Object("vGot"), nullptr);
    ASSERT_EQ(h.Run("Document area delete bookmark(vDoc;\"TOP\")\nDocument area delete bookmark(vDoc;\"none\")\n"
                    "Document area get bookmark array(vDoc;aNames)\nvCount:=Array length(aNames)"),
              0);
    EXPECT_EQ(h.Real("vCount"), 1);
    // A range in place of the document: error 59 and the array emptied.
    EXPECT_EQ(h.Run("Document area get bookmark array(vRange;aNames)"), linktest_LanguageError(59));
    ASSERT_EQ(h.Run("vCount:=Array length(aNames)"), 0);
    EXPECT_EQ(h.Real("vCount"), 0);

    ASSERT_EQ(h.Run("vSec:=Document area get section(vDoc;1)\nvF:=Document area new footer(vSec)"), 0);
    EXPECT_EQ(h.Run("Document area create bookmark(vF;\"foot\")"), linktest_Error(110));
    EXPECT_EQ(fDoc->GetBookmarkNames().size(), 1u);
}

// Link objects are checked key by key in order; a refused one changes
// nothing.
TEST_F(WriteLinkCommands, LinkObjectsAreCheckedBeforeAnythingChanges)
{
    h.DeclareMethods({"Show page"});
    h.AddMethod("Show page", "vRuns:=1");
    struct Case {
        const char* fLink;
        int fError;
    };
    const Case cases[] = {
        {R"({"url":"https://example.org/a?b=1#c"})", 0},
        {R"({"url":"mailto:someone@example.org"})", 0},
        {R"({"url":"www.example.org"})", linktest_Error(117)},
        {R"({"url":"WWW.example.org"})", linktest_Error(117)},
        {R"({"url":""})", linktest_Error(117)},
        {R"({"url":"http://example.org/a b"})", linktest_Error(117)},
        {R"({"url":"http://example.org/\"><script>"})", linktest_Error(117)},
        {R"({"url":"8z-method:Show page"})", linktest_Error(117)},
        {R"({"url":"8Z-BOOKMARK:top"})", linktest_Error(117)},
        {R"({"url":7})", linktest_Error(118)},
        {R"({"url":"https://example.org","bookmark":"top"})", linktest_Error(118)},
        {R"({"url":"https://example.org","method":"Show page"})", linktest_Error(118)},
        {R"({})", linktest_Error(118)},
        {R"({"parameter":"x"})", linktest_Error(118)},
        {R"({"method":"Show page"})", 0},
        {R"({"method":"Show page","parameter":12})", 0},
        {R"({"method":"Show page","parameter":"two words"})", 0},
        {R"({"method":3})", linktest_Error(118)},
        {R"({"method":""})", linktest_Error(119)},
        {R"({"method":"1st"})", linktest_Error(119)},
        {R"({"method":"a/b"})", linktest_Error(119)},
        {R"({"method":"Show page","parameter":{"a":1}})", linktest_Error(121)},
        {R"({"method":"Show page","parameter":true})", linktest_Error(121)},
        {R"({"method":"Show page","bookmark":"top"})", linktest_Error(118)},
        {R"({"bookmark":"top"})", 0},
        {R"({"bookmark":"elsewhere"})", linktest_Error(120)},
        {R"({"bookmark":""})", linktest_Error(120)},
        {R"({"bookmark":5})", linktest_Error(118)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fLink);
        NewDocument();
        ASSERT_EQ(h.Run("Document area create bookmark(vTop;\"top\")"), 0);
        const std::string before = Stored();
        ASSERT_TRUE(h.SetJSON("vLink", c.fLink));
        EXPECT_EQ(h.Run("Document area insert link(vRange;vLink)"), c.fError);
        if (c.fError != 0) {
            EXPECT_EQ(Stored(), before);
            continue;
        }
        EXPECT_NE(Stored(), before);
        EXPECT_EQ(TextOf("vRange"), "the top");
    }
    // An empty range takes no link and raises nothing.
    NewDocument();
    const std::string before = Stored();
    ASSERT_TRUE(h.SetJSON("vLink", R"({"url":"https://example.org"})"));
    EXPECT_EQ(h.Run("Document area insert link(vEmpty;vLink)"), 0);
    EXPECT_EQ(Stored(), before);
}

// The links of a range come back as the objects they were made from, each
// with the range of its text; the HTML export shows them as anchors.
TEST_F(WriteLinkCommands, LinksComeBackAndExportAsAnchors)
{
    ASSERT_EQ(h.Run("Document area create bookmark(vTop;\"top\")"), 0);
    ASSERT_TRUE(h.SetJSON("vURL", R"({"url":"https://example.org/page"})"));
    ASSERT_TRUE(h.SetJSON("vMethod", R"({"method":"Show page","parameter":12})"));
    ASSERT_TRUE(h.SetJSON("vMark", R"({"bookmark":"top"})"));
    Bind("vGo", 0, 2);
    Bind("vTo", 3, 5);
    ASSERT_EQ(h.Run("Document area insert link(vGo;vURL)\nDocument area insert link(vTo;vMethod)\n"
                    "Document area insert link(vRange;vMark)\n"
                    "vLinks:=Document area get links(vDoc)\nvCount:=vLinks.length\n"
                    "vU:=vLinks[0].url\nvR0:=Document area get text(vLinks[0].range)\n"
                    "vM:=vLinks[1].method\nvP:=vLinks[1].parameter\nvR1:=Document area get text(vLinks[1].range)\n"
                    "vB:=vLinks[2].bookmark\nvR2:=Document area get text(vLinks[2].range)\n"
                    "vSome:=Document area get links(vRange)\nvSomeCount:=vSome.length"),
              0);
    EXPECT_EQ(h.Real("vCount"), 3);
    EXPECT_EQ(h.Text("vU"), "https://example.org/page");
    EXPECT_EQ(h.Text("vR0"), "Go");
    EXPECT_EQ(h.Text("vM"), "Show page");
    EXPECT_EQ(h.Real("vP"), 12);
    EXPECT_EQ(h.Text("vR1"), "to");
    EXPECT_EQ(h.Text("vB"), "top");
    EXPECT_EQ(h.Text("vR2"), "the top");
    EXPECT_EQ(h.Real("vSomeCount"), 1);

    const std::string html = VDocExport::ToHTML(*fDoc, nullptr, VString("Links"));
    EXPECT_NE(html.find("<a href=\"https://example.org/page\">Go</a>"), std::string::npos) << html;
    EXPECT_NE(html.find("<a href=\"8z-method:Show%20page?=12\">to</a>"), std::string::npos) << html;
    EXPECT_NE(html.find("<a href=\"8z-bookmark:top\">the top</a>"), std::string::npos) << html;
}
