// The section commands on styled-document objects, run as method text:
// sections and subsections as objects, the headers and footers they get,
// and the text methods write into them; each case reads the document's
// sections, subsections and page containers back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "InterpreterHarness.h"
#include "WriteTestSupport.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONValue.h"
#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"
#include "values/ChampVar.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;

namespace {

// Drives the section, header, footer, body, element and attribute commands through the interpreter
// and checks them from two sides. Each test starts from a document of three sections, bound to the
// variable vDoc, with vRange lying over its second paragraph. A test runs method text, compares
// the number the run returns (0 for no error) and then looks both at the variables the text
// assigned and at the document itself through fDoc. Variables live on from one run to the next
// within a test, so later runs build on objects that earlier ones made and the order of the runs
// matters.
int sectest_LanguageError(int inNumber) { return int(ErrorNumber(LanguageErrorCode(inNumber))); }

class WriteSectionCommands : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The commands have to be installed by then,
    // since each test starts them by name from method text.
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(true);
        InstallFormRuntimeCommands();
    }
    // Three sections: "one", "two" and "three" (each starting a section
    // after the first); vRange over "two".
    void SetUp() override
    {
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        // Offsets count the returns: "one" is 0 to 3 with its return at 3, "two" starts at 4 and
        // "three" at 8. "three" is given no return here, yet the text reads back with one at its
        // end.
        doc->ReplaceText(0, doc->GetLength(), VString("one\rtwo\rthree"));
        ASSERT_TRUE(doc->StartSectionAt(4));
        // 8 is still the start of "three" after the first call, because starting a section adds no
        // characters to the text.
        ASSERT_TRUE(doc->StartSectionAt(8));
        fDoc = doc;
        fIntf.Adopt(IWriteIntf::CreateDocument(doc.Get(), nullptr));
        ASSERT_TRUE(writetest::BindDocument(h, "vDoc", fIntf.Get()));
        // Offsets start at 0 and the end is exclusive, so 4 to 7 is "two" without its return. The
        // range lies wholly in section 2, which the tests rely on when they pass it in place of a
        // section.
        VRefPtr<IWriteIntf> range(fIntf->RetainNewRange(4, 7, kWriteRange_Text), false);
        ASSERT_TRUE(writetest::BindDocument(h, "vRange", range.Get()));
    }
    // Gives null both for a variable that does not exist and for one that holds no object, so a
    // null result stands for "nothing found". The pointer comes from the variable's current value,
    // so fetch it again after a run that assigns the variable.
    IWriteIntf* Object(const char* inName)
    {
        const champvar_template<256>* cell = h.Cell(inName);
        if (cell == nullptr || cell->fKind != CV_Object)
            return nullptr;
        return IWriteIntf::FromObject(cv_Get<VJSONObject*>(*cell, kCVOffPayload));
    }
    // An object that is not a section gives "" just as a missing one does, so comparing with a
    // name such as "section1-left" also checks that the object is a section.
    std::string ClassOf(const char* inName)
    {
        IWriteIntf* object = Object(inName);
        return object != nullptr && object->IsSection() ? object->GetClassName().ToStdString() : "";
    }
    // Returns "(none)" for a container that is not there, to tell it from one that exists with no
    // text. The lookup must not create the container, or the checks after a deletion could not see
    // that it is gone.
    std::string HeaderText(int32_t inSection, ePageSection inKind, bool inHeader = true)
    {
        VRefPtr<VDocContainer> container(inHeader ? fDoc->RetainHeader(inSection, inKind, false)
                                                  : fDoc->RetainFooter(inSection, inKind, false),
                                         false);
        return container ? container->GetPlainText(0, container->GetLength()).ToStdString() : "(none)";
    }
    // Asks the document and not the interpreter, so it also sees a subsection that a command made
    // or removed along with the one it was given.
    bool HasSubSection(int32_t inSection, ePageSection inKind)
    {
        return bool(VRefPtr<VDocClassStyle>(fDoc->RetainSection(inSection, inKind, false), false));
    }

    // Each test gets a fresh fixture, so no variable passes from one test to another. Members are
    // destroyed in reverse order: fIntf and fDoc give up their references before the harness goes.
    interp_test::Harness h;
    VRefPtr<VDocText> fDoc;
    VRefPtr<IWriteIntf> fIntf;
};

}   // namespace

// Sections by number, of ranges and as a collection.
TEST_F(WriteSectionCommands, SectionsOfDocumentsAndRanges)
{
    // A run that must work is asserted, not just expected, because the lines after it use the
    // objects it assigned.
    ASSERT_EQ(h.Run("vSec:=Document area get section(vDoc;2)"), 0);
    EXPECT_EQ(ClassOf("vSec"), "section2");
    IWriteIntf* section = Object("vSec");
    int32_t start = 0, end = 0;
    section->GetBounds(start, end);
    // The bounds of a section take in its closing return, 4 to 8 here, one character more than
    // vRange.
    EXPECT_EQ(fDoc->GetPlainText(start, end).ToStdString(), "two\r");
    ASSERT_EQ(h.Run("vSec:=Document area get section(vRange)"), 0);
    EXPECT_EQ(ClassOf("vSec"), "section2");
    // A number past the last section is no error but gives null. vSec held section 2 until now, so
    // the null also shows that the command assigned its result.
    ASSERT_EQ(h.Run("vSec:=Document area get section(vDoc;4)"), 0);
    EXPECT_EQ(Object("vSec"), nullptr);

    struct Case {
        const char* fCall;
        int fError;
    };
    // A document needs a section number of at least 1, while a range brings its own section and
    // takes none. The last case first makes vSec a section, so that the second line fails on its
    // target and not on an empty variable.
    const Case refused[] = {
        {"vSec:=Document area get section(vDoc)", sectest_LanguageError(59)},
        {"vSec:=Document area get section(vDoc;0)", sectest_LanguageError(59)},
        {"vSec:=Document area get section(vRange;1)", sectest_LanguageError(59)},
        {"vSec:=Document area get section(vDoc;1)\nvSec:=Document area get section(vSec)", sectest_LanguageError(59)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.fCall);
        EXPECT_EQ(h.Run(c.fCall), c.fError);
    }

    // Collections count from 0 but sections from 1, so vAll[2] is section 3.
    ASSERT_EQ(h.Run("vAll:=Document area get sections(vDoc)\nvCount:=vAll.length\n"
                    "vFirst:=vAll[0]\nvLast:=vAll[2]\nvSome:=Document area get sections(vRange)\n"
                    "vSomeCount:=vSome.length\nvOne:=vSome[0]"),
              0);
    EXPECT_EQ(h.Real("vCount"), 3);
    EXPECT_EQ(ClassOf("vFirst"), "section1");
    EXPECT_EQ(ClassOf("vLast"), "section3");
    EXPECT_EQ(h.Real("vSomeCount"), 1);
    EXPECT_EQ(ClassOf("vOne"), "section2");
}

// Subsections: left and right pages come and go together, a subsection
// made twice is refused, one that is missing is no error to delete.
TEST_F(WriteSectionCommands, SubSectionsAreCreatedAndDeleted)
{
    // Asking for a subsection that does not exist gives null with no error, as with sections.
    ASSERT_EQ(h.Run("vSec:=Document area get section(vDoc;1)\nvSub:=Document area get sub section(vSec;1)"), 0);
    EXPECT_EQ(Object("vSub"), nullptr);
    // Kind 2 is the left page, but the document must then have a right page too.
    ASSERT_EQ(h.Run("vSub:=Document area create sub section(vSec;2)"), 0);
    EXPECT_EQ(ClassOf("vSub"), "section1-left");
    EXPECT_TRUE(HasSubSection(1, kPageSection_Left));
    EXPECT_TRUE(HasSubSection(1, kPageSection_Right));
    // Kind 3 already exists through the creation of kind 2, so it is refused as a duplicate. Kind
    // 4 is no kind at all, and a range cannot be the target.
    EXPECT_EQ(h.Run("vSub:=Document area create sub section(vSec;3)"), sectest_LanguageError(59));
    EXPECT_EQ(h.Run("vSub:=Document area create sub section(vSec;4)"), sectest_LanguageError(59));
    EXPECT_EQ(h.Run("vSub:=Document area create sub section(vRange;1)"), sectest_LanguageError(59));

    // With no kind given the first page is made, the same subsection that kind 1 finds. Looking
    // for a subsection of a subsection gives null, whereas creating one is an error.
    ASSERT_EQ(h.Run("vFirst:=Document area create sub section(vSec)\n"
                    "vBack:=Document area get sub section(vSec;1)\nvNone:=Document area get sub section(vFirst;1)"),
              0);
    EXPECT_EQ(ClassOf("vFirst"), "section1-first");
    EXPECT_EQ(ClassOf("vBack"), "section1-first");
    EXPECT_EQ(Object("vNone"), nullptr);
    EXPECT_EQ(h.Run("Document area create sub section(vFirst;2)"), sectest_LanguageError(59));

    // Deletes by the other kind of the pair than the one used to create it; the first page must
    // survive.
    ASSERT_EQ(h.Run("Document area delete sub section(vSec;3)"), 0);
    EXPECT_FALSE(HasSubSection(1, kPageSection_Left));
    EXPECT_FALSE(HasSubSection(1, kPageSection_Right));
    EXPECT_TRUE(HasSubSection(1, kPageSection_First));
    // The left page went with the right one, so this finds nothing to delete and still returns 0.
    ASSERT_EQ(h.Run("Document area delete sub section(vSec;2)"), 0);
    EXPECT_TRUE(HasSubSection(1, kPageSection_First));
}

// Headers and footers: made for a section or subsection, written into by
// the text commands, found again by document, section or range, deleted
// one by one.
TEST_F(WriteSectionCommands, HeadersAndFootersTakeText)
{
    // vF and vHF belong to the same subsection, and vH to the section as a whole, so the three
    // texts differ to show any mix-up between them.
    ASSERT_EQ(h.Run("vSec:=Document area get section(vDoc;2)\nvFirst:=Document area create sub section(vSec)\n"
                    "vH:=Document area new header(vSec)\nDocument area set text(vH;\"Head\";0)\n"
                    "vF:=Document area new footer(vFirst)\nDocument area set text(vF;\"Foot\";0)\n"
                    "vHF:=Document area new header(vFirst)\nDocument area set text(vHF;\"First head\";0)\n"
                    "vText:=Document area get text(vH)"),
              0);
    EXPECT_EQ(HeaderText(2, kPageSection_All), "Head\r");
    EXPECT_EQ(HeaderText(2, kPageSection_First, false), "Foot\r");
    EXPECT_EQ(HeaderText(2, kPageSection_First), "First head\r");
    EXPECT_EQ(h.Text("vText"), "Head\r");
    // The body must read as before: text set on a header or footer goes into its own container.
    EXPECT_EQ(fDoc->GetPlainText(0, fDoc->GetLength()).ToStdString(), "one\rtwo\rthree\r");

    struct Case {
        const char* fCall;
        const char* fText;   // the text of the header found, "" for none
        int fError;
    };
    // The numbers after a document are the section and then the kind of subsection. A range,
    // section or footer brings its own place: vRange leads to section 2 and its "Head", vF to the
    // first page's "Foot". A section without a header gives null and no error, while a bad or
    // missing number gives 59.
    const Case cases[] = {
        {"vGot:=Document area get header(vDoc;2)", "Head", 0},
        {"vGot:=Document area get header(vDoc;2;1)", "First head", 0},
        {"vGot:=Document area get footer(vDoc;2;1)", "Foot", 0},
        {"vGot:=Document area get header(vDoc;1)", "", 0},
        {"vGot:=Document area get header(vRange)", "Head", 0},
        {"vGot:=Document area get header(vSec)", "Head", 0},
        {"vGot:=Document area get footer(vF)", "Foot", 0},
        {"vGot:=Document area get header(vDoc;0)", "", sectest_LanguageError(59)},
        {"vGot:=Document area get header(vDoc;1;4)", "", sectest_LanguageError(59)},
        {"vGot:=Document area get header(vDoc)", "", sectest_LanguageError(59)},
        {"vGot:=Document area get header(vRange;1)", "", sectest_LanguageError(59)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCall);
        // Clears the object of the case before, such as the footer found just ahead of the header
        // that section 1 lacks; without this a refused call could leave it there and fail the null
        // check.
        ASSERT_EQ(h.Run("vGot:=Null value"), 0);
        EXPECT_EQ(h.Run(c.fCall), c.fError);
        if (*c.fText == 0) {
            EXPECT_EQ(Object("vGot"), nullptr);
            continue;
        }
        ASSERT_EQ(h.Run("vGotText:=Document area get text(vGot)"), 0);
        EXPECT_EQ(h.Text("vGotText"), std::string(c.fText) + "\r");
    }

    // The section of a range in a footer.
    ASSERT_EQ(h.Run("vInFooter:=Document area get text range(vF;1;2)\nvAll:=Document area get sections(vInFooter)\n"
                    "vCount:=vAll.length\nvOne:=vAll[0]\nvSub:=Document area get sub section(vInFooter)"),
              0);
    // The range is the "F" of the first page's footer. It counts as part of section 2, and with no
    // kind given its subsection is the one that owns the footer.
    EXPECT_EQ(h.Real("vCount"), 1);
    EXPECT_EQ(ClassOf("vOne"), "section2");
    EXPECT_EQ(ClassOf("vSub"), "section2-first");

    // Deleting is stricter than getting: a range finds a header but cannot delete one.
    EXPECT_EQ(h.Run("Document area delete header(vRange)"), sectest_LanguageError(59));
    ASSERT_EQ(h.Run("Document area delete header(vFirst)"), 0);
    EXPECT_EQ(HeaderText(2, kPageSection_First), "(none)");
    // The header of the section stays when that of its first page goes.
    EXPECT_EQ(HeaderText(2, kPageSection_All), "Head\r");
    ASSERT_EQ(h.Run("Document area delete footer(vFirst)\nDocument area delete header(vSec)"), 0);
    EXPECT_EQ(fDoc->GetPageContainers().size(), 0u);
}

// The body: the document's own text as an element; only a document has one.
TEST_F(WriteSectionCommands, TheBodyIsTheDocumentsText)
{
    // vText is read before the text is replaced, so it still has the old paragraphs, while the
    // document then holds just "new" and its return.
    ASSERT_EQ(h.Run("vBody:=Document area get body(vDoc)\nvText:=Document area get text(vBody)\n"
                    "Document area set text(vBody;\"new\";0)"),
              0);
    EXPECT_EQ(h.Text("vText"), "one\rtwo\rthree\r");
    EXPECT_EQ(fDoc->GetPlainText(0, fDoc->GetLength()).ToStdString(), "new\r");
    EXPECT_EQ(h.Run("vBody:=Document area get body(vRange)"), int(ErrorNumber(VE_WRITE_NOT_A_DOCUMENT)));
}

// Elements by identifier and by kind: tables and their rows, anchored
// pictures as elements, paragraphs and inline pictures as text ranges over
// them; cells are not handed out; kinds the target cannot have give 59.
TEST_F(WriteSectionCommands, ElementsByIdentifierAndKind)
{
    VRefPtr<VDocTable> table(fDoc->InsertTable(4, 2, 2), false);
    ASSERT_TRUE(table);
    VRefPtr<VDocNode> row(table->RetainChild(1), false);
    VRefPtr<VDocTableCell> cell(table->RetainCell(0, 0), false);
    VRefPtr<VDocImage> floating(fDoc->AddFloatingPicture(VString("#9"), true), false);
    // SetJSON takes JSON source, so the identifier needs quotes around it to become a text value.
    ASSERT_TRUE(h.SetJSON("vTableID", "\"" + table->GetID().ToStdString() + "\""));
    ASSERT_TRUE(h.SetJSON("vRowID", "\"" + row->GetID().ToStdString() + "\""));
    ASSERT_TRUE(h.SetJSON("vCellID", "\"" + cell->GetID().ToStdString() + "\""));
    ASSERT_TRUE(h.SetJSON("vPictID", "\"" + floating->GetID().ToStdString() + "\""));
    const std::string paraID = fDoc->GetParagraphAt(0).fParagraph->GetID().ToStdString();
    ASSERT_TRUE(h.SetJSON("vParaID", "\"" + paraID + "\""));
    ASSERT_EQ(h.Run("vT:=Document area get element by id(vDoc;vTableID)\n"
                    "vR:=Document area get element by id(vDoc;vRowID)\n"
                    "vC:=Document area get element by id(vDoc;vCellID)\n"
                    "vP:=Document area get element by id(vDoc;vPictID)\n"
                    "vPara:=Document area get element by id(vDoc;vParaID)\nvParaText:=Document area get text(vPara)\n"
                    "vAll:=Document area get elements(vDoc)\nvAllCount:=vAll.length\n"
                    "vTables:=Document area get elements(vDoc;4)\nvTableCount:=vTables.length\n"
                    "vRows:=Document area get elements(vT;5)\nvRowCount:=vRows.length\n"
                    "vPage:=Document area get elements(vDoc;100)\nvPageCount:=vPage.length"),
              0);
    EXPECT_EQ(Object("vT")->GetTargetType(), kWriteElement_Table);
    EXPECT_EQ(Object("vR")->GetTargetType(), kWriteElement_Rows);
    // The identifier belongs to a real cell, yet the command gives null and no error.
    EXPECT_EQ(Object("vC"), nullptr);
    EXPECT_TRUE(Object("vP")->IsFixedNode());
    EXPECT_EQ(h.Text("vParaText"), "one\r");
    // Paragraphs: "one", the four cells' (the table went in before "two"),
    // "two" and "three"; the table; the anchored picture.
    EXPECT_EQ(h.Real("vAllCount"), 7 + 1 + 1);
    EXPECT_EQ(h.Real("vTableCount"), 1);
    // The rows are asked of the table itself; the nine elements of the unfiltered list leave no
    // place for them.
    EXPECT_EQ(h.Real("vRowCount"), 2);
    EXPECT_EQ(h.Real("vPageCount"), 1);
    // Kinds 5 and 100 were accepted above for a table and a document, so it is the range as target
    // that makes them fail here.
    EXPECT_EQ(h.Run("vAll:=Document area get elements(vRange;5)"), sectest_LanguageError(59));
    EXPECT_EQ(h.Run("vAll:=Document area get elements(vRange;100)"), sectest_LanguageError(59));
    EXPECT_EQ(h.Run("vAll:=Document area get elements(vDoc;3)"), sectest_LanguageError(59));
}

// The attribute commands work on the text of headers and footers as on
// the body's: characters of a range of a header take a style, read it
// back and lose it, and a section attribute is that of the header's
// section; the body stays as it was.
TEST_F(WriteSectionCommands, HeaderAndFooterRangesTakeAttributes)
{
    ASSERT_EQ(h.Run("vSec:=Document area get section(vDoc;2)\n"
                    "vH:=Document area new header(vSec)\nDocument area set text(vH;\"Head line\";0)\n"
                    "vWord:=Document area get text range(vH;6;10)\n"
                    "Document area set attributes(vWord;\"fontBold\";1;\"color\";\"#FF0000\")\n"
                    "Document area set attributes(vH;\"pageOrientation\";\"landscape\")\n"
                    "Document area get attributes(vWord;\"fontBold\";vBold;\"color\";vColor)\n"
                    "Document area get attributes(vH;\"pageOrientation\";vOrientation)\n"
                    "Document area get attributes(vDoc;\"fontBold\";vBody)"),
              0);
    EXPECT_EQ(h.Real("vBold"), 1);
    EXPECT_EQ(h.Text("vColor"), "#FF0000");
    EXPECT_EQ(h.Text("vOrientation"), "landscape");
    // The orientation was set through the header, so section 2 must turn to landscape and section
    // 1 must not follow.
    EXPECT_EQ(fDoc->GetSectionOrientation(2), 1);
    EXPECT_NE(fDoc->GetSectionOrientation(1), 1);
    VRefPtr<VDocContainer> header(fDoc->RetainHeader(2, kPageSection_All, false), false);
    ASSERT_TRUE(header);
    // Method text counts from 1 and the container from 0, so the range 6 to 10 is 5 to 9 here: the
    // word "line" of "Head line".
    VRefPtr<VTreeTextStyle> word(header->RetainStyles(5, 9), false);
    EXPECT_TRUE(word->fUniform.Has(VTextStyle::kBold) && word->fUniform.fBold);
    VRefPtr<VTreeTextStyle> body(fDoc->RetainStyles(0, fDoc->GetLength()), false);
    EXPECT_FALSE(body->fUniform.Has(VTextStyle::kBold) && body->fUniform.fBold);

    ASSERT_EQ(h.Run("Document area remove attributes(vWord;\"fontBold\")\n"
                    "Document area get attributes(vWord;\"fontBold\";vBold)"),
              0);
    // The styles held so far were taken before the removal, so they are fetched again.
    word.Adopt(header->RetainStyles(5, 9));
    EXPECT_FALSE(word->fUniform.Has(VTextStyle::kBold) && word->fUniform.fBold);
}
