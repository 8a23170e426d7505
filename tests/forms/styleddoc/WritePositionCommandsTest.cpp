// The range position command on styled-document objects, run as method
// text: section, page, column, line and place in the line of a range, its
// rectangle on its page and its height, in the document's unit; laid out
// with the bundled font, so the positions are the same on every machine.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "InterpreterHarness.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONValue.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"
#include "platform/text/VWriteIntf.h"

using namespace ovak;

namespace {

class WritePositionCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(true);
        InstallFormRuntimeCommands();
    }
    // A document of that text in vDoc, in points, with vRange over
    // [inStart, inEnd).
    void MakeDocument(const std::string& inText, int32_t inStart, int32_t inEnd, int32_t inUnit = 1)
    {
        fDoc.Adopt(new VDocText());
        fDoc->EnsureParagraph();
        fDoc->ReplaceText(0, fDoc->GetLength(), VString(inText.c_str()));
        fDoc->SetUserUnit(inUnit);
        fIntf.Adopt(IWriteIntf::CreateDocument(fDoc.Get(), nullptr));
        VRefPtr<IWriteIntf> range(fIntf->RetainNewRange(inStart, inEnd, kWriteRange_Text), false);
        VRefPtr<VJSONObject> docObject(IWriteIntf::NewObject(fIntf.Get()), false);
        VRefPtr<VJSONObject> rangeObject(IWriteIntf::NewObject(range.Get()), false);
        ASSERT_TRUE(h.SetJSONValue("vDoc", VJSONValue(docObject.Get())));
        ASSERT_TRUE(h.SetJSONValue("vRange", VJSONValue(rangeObject.Get())));
    }
    // The position of vRange: section, page, column, line and position
    // into vS, vP, vC, vL, vN; bounds into vLeft ... vBottom; vH the height.
    int Position(const char* inArgs = "vRange")
    {
        return h.Run(std::string("vPos:=Document area get range position(") + inArgs +
                     ")\nvS:=vPos.section\nvP:=vPos.page\nvC:=vPos.column\nvL:=vPos.line\nvN:=vPos.position\n"
                     "vLeft:=vPos.bounds.left\nvTop:=vPos.bounds.top\nvRight:=vPos.bounds.right\n"
                     "vBottom:=vPos.bounds.bottom\nvH:=vPos.rangeHeight");
    }

    interp_test::Harness h;
    VRefPtr<VDocText> fDoc;
    VRefPtr<IWriteIntf> fIntf;
};

std::string Paragraphs(int inCount)
{
    std::string text;
    for (int i = 1; i <= inCount; ++i)
        text += (i > 1 ? "\r" : "") + std::string("Line ") + std::to_string(i);
    return text;
}

}   // namespace

// Where ranges of a short document lie: a caret is one point wide, a caret
// at the very end measures the last character, the second paragraph's
// start is its page's second line.
TEST_F(WritePositionCommands, RangesReportTheirLineAndRectangle)
{
    struct Case {
        int32_t fStart, fEnd;
        int fLine, fPosition;
        bool fCaret;
    };
    // "Hello world" (0-11), then "Second line" (12-23).
    const Case cases[] = {
        {2, 2, 1, 3, true}, {0, 5, 1, 1, false}, {12, 18, 2, 1, false}, {23, 23, 2, 12, true}, {90, 90, 2, 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fStart) + "-" + std::to_string(c.fEnd));
        MakeDocument("Hello world\rSecond line", c.fStart, c.fEnd);
        ASSERT_EQ(Position(), 0);
        EXPECT_EQ(h.Real("vS"), 1);
        EXPECT_EQ(h.Real("vP"), 1);
        EXPECT_EQ(h.Real("vC"), 1);
        EXPECT_EQ(h.Real("vL"), c.fLine);
        EXPECT_EQ(h.Real("vN"), c.fPosition);
        if (c.fCaret) {
            EXPECT_EQ(h.Real("vRight") - h.Real("vLeft"), 1);
        } else {
            EXPECT_GT(h.Real("vRight") - h.Real("vLeft"), 10);
        }
        EXPECT_GT(h.Real("vBottom"), h.Real("vTop"));
        EXPECT_EQ(h.Real("vH"), h.Real("vBottom") - h.Real("vTop"));
        // Inside the page's margins (2 cm: 57 points).
        EXPECT_GE(h.Real("vLeft"), 57);
        EXPECT_GE(h.Real("vTop"), 57);
    }
    // Two ranges on one line: the later one starts further right.
    MakeDocument("Hello world", 0, 1);
    ASSERT_EQ(Position(), 0);
    const double first = h.Real("vLeft");
    MakeDocument("Hello world", 6, 7);
    ASSERT_EQ(Position(), 0);
    EXPECT_GT(h.Real("vLeft"), first);
}

// A range over two pages reports its first page and its whole height; the
// first paragraph of the second page is that page's first line.
TEST_F(WritePositionCommands, RangesOverPagesAreMeasuredWhole)
{
    MakeDocument(Paragraphs(80), 0, 0);
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(fDoc.Get()), false);
    ASSERT_GE(layout->GetPageCount(), 2);
    int32_t second = 0;   // the first position on page 2
    while (layout->GetPageIndexAt(second) < 2)
        ++second;
    MakeDocument(Paragraphs(80), 0, fDoc->GetLength() - 1);
    ASSERT_EQ(Position(), 0);
    EXPECT_EQ(h.Real("vP"), 1);
    EXPECT_GT(h.Real("vH"), h.Real("vBottom") - h.Real("vTop"));
    EXPECT_GT(h.Real("vH"), 700);   // more than a page's body

    MakeDocument(Paragraphs(80), second, second + 2);
    ASSERT_EQ(Position(), 0);
    EXPECT_EQ(h.Real("vP"), 2);
    EXPECT_EQ(h.Real("vL"), 1);
    EXPECT_EQ(h.Real("vN"), 1);
    EXPECT_EQ(h.Real("vH"), h.Real("vBottom") - h.Real("vTop"));
}

// The lengths are given in the document's unit (centimetres when it states
// none), from the same whole points; a bad mode and targets that are not
// documents are refused.
TEST_F(WritePositionCommands, LengthsFollowTheDocumentUnit)
{
    MakeDocument("Hello world", 0, 5, 1);
    ASSERT_EQ(Position(), 0);
    const double left = h.Real("vLeft");
    const double right = h.Real("vRight");
    const double height = h.Real("vH");
    struct Case {
        int32_t fUnit;
        double fPerPoint;
    };
    const Case cases[] = {{2, 96.0 / 72}, {3, 2.54 / 72}, {4, 25.4 / 72}, {5, 1.0 / 72}, {0, 2.54 / 72}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fUnit);
        MakeDocument("Hello world", 0, 5, c.fUnit);
        ASSERT_EQ(Position("vRange;0"), 0);
        EXPECT_NEAR(h.Real("vLeft"), left * c.fPerPoint, 1e-9);
        EXPECT_NEAR(h.Real("vRight") - h.Real("vLeft"), (right - left) * c.fPerPoint, 1e-9);
        EXPECT_NEAR(h.Real("vH"), height * c.fPerPoint, 1e-9);
    }
    // 72 points are 25.4 millimetres.
    MakeDocument("Hello world", 0, 5, 4);
    ASSERT_EQ(Position("vRange;1"), 0);
    EXPECT_NEAR(h.Real("vLeft"), left * 25.4 / 72, 1e-9);

    ASSERT_EQ(h.Run("vPos:=\"kept\""), 0);
    EXPECT_EQ(h.Run("vPos:=Document area get range position(vRange;2)"), 3);   // "ovak" 3
    EXPECT_EQ(h.Text("vPos"), "kept");
    ASSERT_TRUE(h.SetJSON("vPlain", "{\"a\":1}"));
    EXPECT_EQ(h.Run("vPos:=Document area get range position(vPlain)"), int(ErrorNumber(VE_WRITE_NOT_A_DOCUMENT)));
}

// A range of a header or footer lies on the first page that shows that
// header or footer, above or below the body: its line and place in its own
// text, its section the header's. A first-page header of section 2 is on
// section 2's first page.
TEST_F(WritePositionCommands, HeaderAndFooterRangesLieOnTheirPage)
{
    MakeDocument(Paragraphs(3), 0, 0);
    ASSERT_TRUE(fDoc->StartSectionAt(7));
    ASSERT_EQ(h.Run("vSec:=Document area get section(vDoc;1)\nvHead:=Document area new header(vSec)\n"
                    "Document area set text(vHead;\"Head line\";0)\nvFoot:=Document area new footer(vSec)\n"
                    "Document area set text(vFoot;\"Foot note\";0)\n"
                    "vSec2:=Document area get section(vDoc;2)\nvFirst:=Document area create sub section(vSec2;1)\n"
                    "vHead2:=Document area new header(vFirst)\nDocument area set text(vHead2;\"Second\";0)\n"
                    "vBody:=Document area get text range(vDoc;1;2)"),
              0);
    ASSERT_EQ(Position("vBody"), 0);
    const double bodyTop = h.Real("vTop");

    struct Case {
        const char* fRange;
        int fSection, fPage, fLine, fPosition;
        bool fAboveBody;
    };
    const Case cases[] = {
        {"Document area get text range(vHead;6;10)", 1, 1, 1, 6, true},
        {"Document area get text range(vFoot;6;10)", 1, 1, 1, 6, false},
        {"Document area get text range(vHead2;1;3)", 2, 2, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fRange);
        ASSERT_EQ(h.Run(std::string("vPart:=") + c.fRange), 0);
        ASSERT_EQ(Position("vPart"), 0);
        EXPECT_EQ(h.Real("vS"), c.fSection);
        EXPECT_EQ(h.Real("vP"), c.fPage);
        EXPECT_EQ(h.Real("vL"), c.fLine);
        EXPECT_EQ(h.Real("vN"), c.fPosition);
        EXPECT_EQ(h.Real("vTop") < bodyTop, c.fAboveBody) << h.Real("vTop") << " against " << bodyTop;
        EXPECT_GT(h.Real("vRight"), h.Real("vLeft"));
        EXPECT_GT(h.Real("vBottom"), h.Real("vTop"));
    }
}
