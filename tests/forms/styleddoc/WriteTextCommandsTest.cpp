// The text and page commands on styled-document objects, run as method
// text: documents and ranges are put into process variables, the commands
// change them and the test reads the document and the range back. One table
// of cases per command: inputs, expected text, expected range bounds and
// expected error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "WriteTestSupport.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "language/tokenizer/VCommandFilter.h"
#include "platform/core/VJSONValue.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"
#include "platform/text/VWriteIntf.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;

namespace {

// The document's text with each paragraph end shown as '|'.
std::string Shown(const VDocText& inDoc)
{
    std::string text = inDoc.GetPlainText(0, -1).ToStdString();
    for (char& c : text)
        if (c == '\r')
            c = '|';
    return text;
}

class WriteTextCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(true);
        InstallFormRuntimeCommands();
    }

    // A new document of that text ('\r' ends a paragraph) in vDoc, and a
    // text range of it over [inStart, inEnd) in vRange.
    void MakeDocument(const std::string& inText, int32_t inStart = 0, int32_t inEnd = 0)
    {
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        doc->ReplaceText(0, doc->GetLength(), VString(inText.c_str()));
        fDoc = doc;
        fIntf.Adopt(IWriteIntf::CreateDocument(doc.Get(), nullptr));
        fRange.Adopt(fIntf->RetainNewRange(inStart, inEnd, kWriteRange_Text));
        VRefPtr<VJSONObject> docObject(IWriteIntf::NewObject(fIntf.Get()), false);
        VRefPtr<VJSONObject> rangeObject(IWriteIntf::NewObject(fRange.Get()), false);
        ASSERT_TRUE(h.SetJSONValue("vDoc", VJSONValue(docObject.Get())));
        ASSERT_TRUE(h.SetJSONValue("vRange", VJSONValue(rangeObject.Get())));
    }
    std::pair<int32_t, int32_t> RangeBounds() const
    {
        int32_t start = 0;
        int32_t end = 0;
        fRange->GetBounds(start, end);
        return {start, end};
    }

    interp_test::Harness h;
    VRefPtr<VDocText> fDoc;
    VRefPtr<IWriteIntf> fIntf;
    VRefPtr<IWriteIntf> fRange;
};

int LanguageError(int inNumber) { return int(ErrorNumber(LanguageErrorCode(inNumber))); }

}   // namespace

// Set text on a range by mode and range behaviour: where the text goes and
// where the range stands afterwards; refused modes change nothing.
TEST_F(WriteTextCommands, SetTextOnARangeFollowsTheModeTable)
{
    struct Case {
        const char* fArgs;   // after the target and the text
        const char* fText;
        int32_t fStart, fEnd;
        int fError;
    };
    // "Hello world": the range is "world" (6 to 11).
    const Case cases[] = {
        {"0", "Hello XY|", 6, 8, 0},         {"0;1", "Hello XY|", 8, 8, 0},      {"1", "Hello XYworld|", 6, 13, 0},
        {"1;1", "Hello XYworld|", 8, 13, 0}, {"2", "Hello worldXY|", 6, 13, 0},  {"2;1", "Hello worldXY|", 6, 11, 0},
        {"4", "Hello XY|", 8, 8, 0},         {"8", "Hello XYworld|", 8, 13, 0},  {"16", "Hello worldXY|", 6, 11, 0},
        {"3", "Hello world|", 6, 11, 59},    {"3;1", "Hello world|", 6, 11, 59}, {"32", "Hello world|", 6, 11, 59},
        {"-1", "Hello world|", 6, 11, 59},   {"0;2", "Hello world|", 6, 11, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fArgs);
        MakeDocument("Hello world", 6, 11);
        const int expectedError = c.fError == 0 ? 0 : LanguageError(c.fError);
        EXPECT_EQ(h.Run(std::string("Document area set text(vRange;\"XY\";") + c.fArgs + ")"), expectedError);
        EXPECT_EQ(Shown(*fDoc), c.fText);
        EXPECT_EQ(RangeBounds(), std::make_pair(c.fStart, c.fEnd));
    }
}

// A whole document is changed through a temporary range: the text of the
// document is replaced, and line ends of the new text become paragraphs.
TEST_F(WriteTextCommands, SetTextOnADocumentReplacesItsText)
{
    MakeDocument("One\rTwo");
    ASSERT_EQ(h.Run("Document area set text(vDoc;\"A\"+Character of code(10)+\"B\"+Character of code(13)+Character of "
                    "code(10)+\"C\";0)"),
              0);
    EXPECT_EQ(Shown(*fDoc), "A|B|C|");
    ASSERT_EQ(h.Run("Document area set text(vDoc;\"Z\";1)"), 0);
    EXPECT_EQ(Shown(*fDoc), "ZA|B|C|");
    ASSERT_EQ(h.Run("Document area set text(vDoc;\"!\";2)"), 0);
    EXPECT_EQ(Shown(*fDoc), "ZA|B|C!|");
}

// A range whose positions lie past the end of the text is clamped, never
// read past; the watchers of the document are told once per change.
TEST_F(WriteTextCommands, ChangesAreClampedAndAnnouncedOnce)
{
    MakeDocument("abc", 0, 0);
    fRange.Adopt(fIntf->RetainNewRange(50, 900, kWriteRange_Text));
    VRefPtr<VJSONObject> rangeObject(IWriteIntf::NewObject(fRange.Get()), false);
    ASSERT_TRUE(h.SetJSONValue("vRange", VJSONValue(rangeObject.Get())));
    int told = 0;
    const uint32_t watcher = fIntf->AddWatcher([&told](VDocText*) { ++told; });
    ASSERT_EQ(h.Run("Document area set text(vRange;\"d\";2)"), 0);
    EXPECT_EQ(Shown(*fDoc), "abcd|");
    EXPECT_EQ(told, 1);
    ASSERT_EQ(h.Run("vText:=Document area get text(vRange;2)"), 0);
    EXPECT_EQ(told, 1);   // a read tells nobody
    fIntf->RemoveWatcher(watcher);
}

// Targets that are not document objects raise "wri1" 107 and change
// nothing, for every text command.
TEST_F(WriteTextCommands, NonDocumentTargetsAreRefused)
{
    MakeDocument("Keep");
    const int notADocument = int(ErrorNumber(VE_WRITE_NOT_A_DOCUMENT));
    ASSERT_TRUE(h.SetJSON("vPlain", "{\"a\":1}"));
    const char* calls[] = {
        "Document area set text(vPlain;\"x\";0)",   "Document area insert break(vPlain;0;0)",
        "vT:=Document area get text(vPlain)",       "vN:=Document area get page count(vPlain)",
        "vN:=Document area get page count(vRange)",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        EXPECT_EQ(h.Run(call), notADocument);
        EXPECT_EQ(Shown(*fDoc), "Keep|");
    }
}

// Breaks: a paragraph end at the range, a kept range moved past it in mode
// 8; a section break starts a new section on a new page; kinds out of
// range are refused.
TEST_F(WriteTextCommands, InsertBreakSplitsParagraphsAndSections)
{
    MakeDocument("abcd", 2, 2);
    ASSERT_EQ(h.Run("Document area insert break(vRange;0;8)"), 0);
    EXPECT_EQ(Shown(*fDoc), "ab|cd|");
    EXPECT_EQ(RangeBounds(), std::make_pair(3, 3));
    EXPECT_EQ(fDoc->GetSectionCount(), 1);

    ASSERT_EQ(h.Run("Document area insert break(vRange;2;0)"), 0);
    EXPECT_EQ(Shown(*fDoc), "ab||cd|");
    EXPECT_EQ(fDoc->GetSectionCount(), 2);
    EXPECT_EQ(fDoc->GetSectionIndexAt(4), 2);
    ASSERT_EQ(h.Run("vPages:=Document area get page count(vDoc)"), 0);
    EXPECT_EQ(h.Real("vPages"), 2);

    EXPECT_EQ(h.Run("Document area insert break(vRange;5;0)"), LanguageError(59));
    EXPECT_EQ(h.Run("Document area insert break(vRange;-1;0)"), LanguageError(59));
    EXPECT_EQ(h.Run("Document area insert break(vRange;0;3)"), LanguageError(59));
    EXPECT_EQ(Shown(*fDoc), "ab||cd|");
}

// Get text by expression mode: 0 computes the expressions (through the
// command filter) and drops zero-width spaces, 1 gives their sources, 2
// what they show; a range reads its own characters.
TEST_F(WriteTextCommands, GetTextShowsReferencesByMode)
{
    MakeDocument("Sum: ?\r\xE2\x80\x8B"
                 "end",
                 0, 3);
    fDoc->ReplaceByRef(5, 6, kSpanTextRef_Expression, VString("1+2"), VString("?"));
    struct Case {
        const char* fCall;
        const char* fText;
        int fError;
    };
    const Case cases[] = {
        {"vT:=Document area get text(vDoc)", "Sum: 3\rend\r", 0},
        {"vT:=Document area get text(vDoc;0)", "Sum: 3\rend\r", 0},
        {"vT:=Document area get text(vDoc;1)",
         "Sum: 1+2\r\xE2\x80\x8B"
         "end\r",
         0},
        {"vT:=Document area get text(vDoc;2)",
         "Sum: ?\r\xE2\x80\x8B"
         "end\r",
         0},
        {"vT:=Document area get text(vRange;2)", "Sum", 0},
        {"vT:=Document area get text(vDoc;3)", "", 59},
        {"vT:=Document area get text(vDoc;-1)", "", 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCall);
        ASSERT_EQ(h.Run("vT:=\"\""), 0);
        EXPECT_EQ(h.Run(c.fCall), c.fError == 0 ? 0 : LanguageError(c.fError));
        EXPECT_EQ(h.Text("vT"), c.fText);
    }
}

// An expression that the command filter refuses is not run by get text.
TEST_F(WriteTextCommands, GetTextRunsExpressionsOnlyThroughTheFilter)
{
    MakeDocument("x");
    fDoc->ReplaceByRef(0, 1, kSpanTextRef_Expression, VString("Current machine"), VString("[m]"));
    // The filter applies once an application database is open.
    int error = 0;
    {
        writetest::StFormulaFilterOn filter(h);
        error = h.Run("vT:=Document area get text(vDoc;0)");
    }
    ASSERT_EQ(error, 0);
    EXPECT_EQ(h.Text("vT"), "[m]\r");
}

// Language positions: 1-based, 0 for the end, clamped, the end never
// before the start.
TEST_F(WriteTextCommands, LanguagePositionsAreNormalized)
{
    MakeDocument("abcdef");   // 7 positions with the paragraph end
    struct Case {
        int32_t fStart, fEnd, fOutStart, fOutEnd;
    };
    const Case cases[] = {
        {1, 3, 0, 2}, {0, 0, 7, 7}, {2, 0, 1, 7}, {5, 2, 4, 4}, {-4, 900, 0, 7}, {INT32_MIN, INT32_MAX, 0, 7},
    };
    for (const Case& c : cases) {
        int32_t start = c.fStart;
        int32_t end = c.fEnd;
        _WRNormalizeTextRange(fIntf.Get(), start, end);
        EXPECT_EQ(std::make_pair(start, end), std::make_pair(c.fOutStart, c.fOutEnd)) << c.fStart << " " << c.fEnd;
    }
}

// Set fragment: a copy of a whole document goes where the mode says; an
// append at the very end fills an empty last paragraph or starts a new one;
// option 64 inserts the values of the source's expressions; refused modes,
// and sources that are not whole documents, change nothing.
TEST_F(WriteTextCommands, SetFragmentInsertsACopyOfADocument)
{
    struct Case {
        const char* fText;   // the target document
        int32_t fStart, fEnd;
        const char* fCall;
        const char* fExpected;
        int32_t fOutStart, fOutEnd;   // the range afterwards
        int fError;
    };
    const Case cases[] = {
        {"Hello world", 6, 11, "Document area set fragment(vRange;vSource;0)", "Hello X=Y|", 6, 9, 0},
        {"Hello world", 6, 11, "Document area set fragment(vRange;vSource;0;1)", "Hello X=Y|", 9, 9, 0},
        {"Hello world", 6, 11, "Document area set fragment(vRange;vSource;1)", "Hello X=Yworld|", 6, 14, 0},
        // The end of this range is the very end of the text: the fragment
        // goes into a paragraph of its own.
        {"Hello world", 6, 11, "Document area set fragment(vRange;vSource;16)", "Hello world|X=Y|", 6, 11, 0},
        {"Hello world", 0, 5, "Document area set fragment(vRange;vSource;16)", "HelloX=Y world|", 0, 5, 0},
        // Appending at the very end: a new paragraph after a full one, the
        // empty last paragraph filled.
        {"Hello", 0, 0, "Document area set fragment(vDoc;vSource;2)", "Hello|X=Y|", 0, 0, 0},
        {"Hello\r", 0, 0, "Document area set fragment(vDoc;vSource;2)", "Hello|X=Y|", 0, 0, 0},
        // Kept as is: no paragraph is started.
        {"Hello", 0, 0, "Document area set fragment(vDoc;vSource;130)", "HelloX=Y|", 0, 0, 0},
        // The expressions' values instead of the expressions.
        {"Hello", 0, 0, "Document area set fragment(vDoc;vSource;65)\nvT:=Document area get text(vDoc;1)", "X=3Hello|",
         0, 0, 0},
        {"Hello", 0, 0, "Document area set fragment(vDoc;vSource;3)", "Hello|", 0, 0, 59},
        {"Hello", 0, 0, "Document area set fragment(vDoc;vSource;32)", "Hello|", 0, 0, 59},
        {"Hello", 0, 0, "Document area set fragment(vDoc;vSource;256)", "Hello|", 0, 0, 59},
        {"Hello", 0, 0, "Document area set fragment(vDoc;vSourceRange;0)", "Hello|", 0, 0, 59},
        {"Hello", 0, 0, "Document area set fragment(vDoc;vPlain;0)", "Hello|", 0, 0,
         -int(ErrorNumber(VE_WRITE_NOT_A_DOCUMENT))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCall);
        MakeDocument(c.fText, c.fStart, c.fEnd);
        VRefPtr<VDocText> source(new VDocText(), false);
        source->EnsureParagraph();
        source->ReplaceText(0, source->GetLength(), VString("X=?"));
        source->ReplaceByRef(2, 3, kSpanTextRef_Expression, VString("1+2"), VString("Y"));
        VRefPtr<IWriteIntf> sourceIntf(IWriteIntf::CreateDocument(source.Get(), nullptr), false);
        VRefPtr<IWriteIntf> sourceRange(sourceIntf->RetainNewRange(0, 1, kWriteRange_Text), false);
        VRefPtr<VJSONObject> sourceObject(IWriteIntf::NewObject(sourceIntf.Get()), false);
        VRefPtr<VJSONObject> rangeObject(IWriteIntf::NewObject(sourceRange.Get()), false);
        ASSERT_TRUE(h.SetJSONValue("vSource", VJSONValue(sourceObject.Get())));
        ASSERT_TRUE(h.SetJSONValue("vSourceRange", VJSONValue(rangeObject.Get())));
        ASSERT_TRUE(h.SetJSON("vPlain", "{\"a\":1}"));
        const int expected = c.fError == 0 ? 0 : (c.fError < 0 ? -c.fError : LanguageError(c.fError));
        EXPECT_EQ(h.Run(c.fCall), expected);
        EXPECT_EQ(Shown(*fDoc), c.fExpected);
        if (c.fOutEnd > 0) {
            EXPECT_EQ(RangeBounds(), std::make_pair(c.fOutStart, c.fOutEnd));
        }
        EXPECT_EQ(source->GetPlainText(0, -1).ToStdString(), "X=Y\r");   // the source is left as it was
    }
}

// Page and column breaks start a new page of the same section (pages have
// one column); the break is kept when the document is saved as XHTML.
TEST_F(WriteTextCommands, PageAndColumnBreaksStartAPageOfTheSection)
{
    struct Case {
        const char* fCall;
        int32_t fPages, fSections;
        int32_t fSecondPageStart;   // the first position of page 2 (-1: one page)
    };
    // "ab" then "cd": the range at 2, between the two.
    const Case cases[] = {
        {"Document area insert break(vRange;1;0)", 2, 1, 3},
        {"Document area insert break(vRange;3;0)", 2, 1, 3},
        {"Document area insert break(vRange;0;0)", 1, 1, -1},
        {"Document area insert break(vRange;4;0)", 1, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCall);
        MakeDocument("abcd", 2, 2);
        ASSERT_EQ(h.Run(c.fCall), 0);
        EXPECT_EQ(Shown(*fDoc), "ab|cd|");
        EXPECT_EQ(fDoc->GetSectionCount(), c.fSections);
        VRefPtr<VDocTextLayout> layout(new VDocTextLayout(fDoc.Get()), false);
        EXPECT_EQ(layout->GetPageCount(), c.fPages);
        if (c.fSecondPageStart >= 0) {
            EXPECT_EQ(layout->GetPageIndexAt(c.fSecondPageStart - 1), 1);
            EXPECT_EQ(layout->GetPageIndexAt(c.fSecondPageStart), 2);
            ePageSection kind = kPageSection_All;
            EXPECT_EQ(layout->GetPageSection(2, kind), 1);
        }
        // Saved and read back, the document keeps its pages.
        VRefPtr<VDocText> back(
            VDocHTMLParserSerializer::ParseDocument(VDocHTMLParserSerializer::SerializeDocument(*fDoc)), false);
        ASSERT_TRUE(back);
        VRefPtr<VDocTextLayout> backLayout(new VDocTextLayout(back.Get()), false);
        EXPECT_EQ(backLayout->GetPageCount(), c.fPages);
    }
    // A break at the very start leaves the empty paragraph before it on a
    // page of its own.
    MakeDocument("abcd", 0, 0);
    ASSERT_EQ(h.Run("Document area insert break(vRange;1;0)"), 0);
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(fDoc.Get()), false);
    EXPECT_EQ(Shown(*fDoc), "|abcd|");
    EXPECT_EQ(layout->GetPageCount(), 2);
}

// Set text on a section that is not the last keeps the paragraph end that
// closes it, so the sections stay; on the last section everything is
// replaced. A picture anchored to the page and a style sheet have no text
// to change: 59, the document unchanged.
TEST_F(WriteTextCommands, SectionTargetsKeepTheirClosingBreak)
{
    MakeDocument("Alpha\rBravo\rCharlie");
    ASSERT_TRUE(fDoc->StartSectionAt(6));
    ASSERT_TRUE(fDoc->StartSectionAt(12));
    ASSERT_EQ(h.Run("vSec:=Document area get section(vDoc;2)\nDocument area set text(vSec;\"Middle\";0)"), 0);
    EXPECT_EQ(Shown(*fDoc), "Alpha|Middle|Charlie|");
    EXPECT_EQ(fDoc->GetSectionCount(), 3);
    EXPECT_EQ(fDoc->GetSectionIndexAt(13), 3);
    ASSERT_EQ(h.Run("vSec:=Document area get section(vDoc;3)\nDocument area set text(vSec;\"End\";0)"), 0);
    EXPECT_EQ(Shown(*fDoc), "Alpha|Middle|End|");
    EXPECT_EQ(fDoc->GetSectionCount(), 3);

    const std::string before = Shown(*fDoc);
    ASSERT_EQ(h.Run("vSheet:=Document area new style sheet(vDoc;1;\"Quote\")"), 0);
    VRefPtr<IWriteIntf> picture;
    {
        VRefPtr<VDocImage> image(fDoc->AddFloatingPicture(VString(), true), false);
        picture.Adopt(fIntf->RetainNodeByID(image->GetID(), kWriteElement_Table, 0, 0, 1, 1));
        ASSERT_TRUE(picture && picture->IsFixedNode());
        VRefPtr<VJSONObject> object(IWriteIntf::NewObject(picture.Get()), false);
        ASSERT_TRUE(h.SetJSONValue("vPict", VJSONValue(object.Get())));
    }
    for (const char* call : {"Document area set text(vPict;\"X\";0)", "Document area set text(vSheet;\"X\";0)",
                             "Document area insert break(vPict;0;0)", "Document area insert break(vSheet;1;0)"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(h.Run(call), LanguageError(59));
        EXPECT_EQ(Shown(*fDoc), before);
    }
    // Nor is there text to read in them.
    for (const char* target : {"vPict", "vSheet"}) {
        SCOPED_TRACE(target);
        ASSERT_EQ(h.Run("vGot:=\"unchanged\""), 0);
        EXPECT_EQ(h.Run(std::string("vGot:=Document area get text(") + target + ")"),
                  int(ErrorNumber(MakeError(kCOMPONENT_TOOLBOX, 3))));
    }
}
