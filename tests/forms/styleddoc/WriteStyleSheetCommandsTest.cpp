// The style sheet commands on styled-document objects, run as method
// text: sheets made, given attributes, listed, found, deleted and imported
// from another document, and the refused names, kinds and targets.
#include <gtest/gtest.h>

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

// Runs the style sheet commands as method text against two bound documents, vA with two paragraphs
// and vB with one. The tests make sheets, then check them both through the objects left in
// variables and through the documents' own style tables, reached by fA and fB. Later runs in a
// test use the sheets and variables of earlier ones, so their order counts. Refused calls are told
// apart by two groups of numbers, language errors and write errors, which the two helpers here
// turn into what a run returns.
int sheettest_LanguageError(int inNumber) { return int(ErrorNumber(LanguageErrorCode(inNumber))); }
int sheettest_WriteError(VError inCode) { return int(ErrorNumber(inCode)); }

class WriteStyleSheetCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(true);
        InstallFormRuntimeCommands();
    }
    void SetUp() override
    {
        fA = NewDocument("vA", "First\rSecond");
        fB = NewDocument("vB", "Other");
    }
    // Returns the document itself, so that a test can read its sheets and paragraphs without going
    // through the commands.
    VRefPtr<VDocText> NewDocument(const char* inName, const char* inText)
    {
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        doc->ReplaceText(0, doc->GetLength(), VString(inText));
        VRefPtr<IWriteIntf> intf(IWriteIntf::CreateDocument(doc.Get(), nullptr), false);
        // Expects instead of asserting, because the asserting macros of GoogleTest can only be
        // used in functions that return void.
        EXPECT_TRUE(writetest::BindDocument(h, inName, intf.Get()));
        return doc;
    }
    IWriteIntf* Object(const char* inName)
    {
        const champvar_template<256>* cell = h.Cell(inName);
        if (cell == nullptr || cell->fKind != CV_Object)
            return nullptr;
        return IWriteIntf::FromObject(cv_Get<VJSONObject*>(*cell, kCVOffPayload));
    }
    // A missing sheet gives a default style and no failure, so a test that depends on the sheet
    // being there has to check that apart from the values. The kind is part of the lookup: a
    // paragraph sheet is not found as a character one.
    static VTextStyle SheetStyle(const VDocText& inDoc, const char* inName, eDocNodeType inKind)
    {
        VRefPtr<VDocClassStyle> sheet(inDoc.RetainStyleSheet(VString(inName), inKind), false);
        return sheet ? sheet->GetTextStyle() : VTextStyle();
    }

    interp_test::Harness h;
    VRefPtr<VDocText> fA, fB;
};

}   // namespace

// New sheets: empty, of either kind, their names unique across kinds and
// checked; their attributes are the sheet's own and reach the paragraphs
// that use them.
TEST_F(WriteStyleSheetCommands, NewSheetsTakeTheirOwnAttributes)
{
    // The number before the name is the kind: 1 makes a paragraph sheet, 0 a character sheet.
    ASSERT_EQ(h.Run("vTitle:=Document area new style sheet(vA;1;\"Big Title\")\n"
                    "vCode:=Document area new style sheet(vA;0;\"Code\")"),
              0);
    IWriteIntf* title = Object("vTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->IsStyleSheet());
    EXPECT_EQ(title->GetTargetType(), kWriteElement_ParagraphStyle);
    EXPECT_EQ(title->GetClassName().ToStdString(), "Big Title");
    EXPECT_EQ(Object("vCode")->GetTargetType(), kWriteElement_CharacterStyle);
    // No attribute is marked as set in a new sheet. The object checks above have already shown
    // that the sheet exists.
    EXPECT_EQ(SheetStyle(*fA, "Big Title", kDOC_NODE_TYPE_PARAGRAPH).fSet, 0u);

    // The paragraphs take the sheet while it is still empty and the attributes come afterwards, so
    // this tests that a later change to a sheet reaches text already using it.
    ASSERT_EQ(h.Run("Document area set attributes(vA;\"styleSheet\";\"Big Title\")\n"
                    "Document area set attributes(vTitle;\"fontSize\";24;\"fontBold\";1)\n"
                    "Document area get attributes(vTitle;\"fontSize\";vSize)"),
              0);
    EXPECT_EQ(h.Real("vSize"), 24);
    const VTextStyle style = SheetStyle(*fA, "Big Title", kDOC_NODE_TYPE_PARAGRAPH);
    EXPECT_EQ(style.fSize, 24);
    EXPECT_TRUE(style.fBold);
    // The paragraphs of the sheet show its size.
    EXPECT_EQ(fA->GetParagraphAt(0).fParagraph->GetText().GetBaseStyle().fSize, 24);
    // Only character attributes and alignment go to a sheet.
    EXPECT_EQ(h.Run("Document area set attributes(vTitle;\"pageWidth\";300)"),
              sheettest_WriteError(VE_WRITE_BAD_ATTRIBUTE_TYPE));

    struct Case {
        const char* fCall;
        int fError;
    };
    // Names clash without regard to case or kind: "big title" as a character sheet meets the
    // paragraph sheet "Big Title". The default style's name, a leading digit, the "<" sign, a name
    // shaped like a section's and an empty name are refused too. The last two cases use a free,
    // valid name, so that only the kind or the target can be at fault.
    const Case refused[] = {
        {"vS:=Document area new style sheet(vA;0;\"big title\")", sheettest_WriteError(VE_WRITE_BAD_STYLE_SHEET)},
        {"vS:=Document area new style sheet(vA;1;\"Code\")", sheettest_WriteError(VE_WRITE_BAD_STYLE_SHEET)},
        {"vS:=Document area new style sheet(vA;1;\"Normal\")", sheettest_WriteError(VE_WRITE_BAD_STYLE_SHEET)},
        {"vS:=Document area new style sheet(vA;1;\"a<b\")", sheettest_WriteError(VE_WRITE_BAD_STYLE_SHEET)},
        {"vS:=Document area new style sheet(vA;1;\"2nd\")", sheettest_WriteError(VE_WRITE_BAD_STYLE_SHEET)},
        {"vS:=Document area new style sheet(vA;1;\"section2\")", sheettest_WriteError(VE_WRITE_BAD_STYLE_SHEET)},
        {"vS:=Document area new style sheet(vA;1;\"\")", sheettest_WriteError(VE_WRITE_BAD_STYLE_SHEET)},
        {"vS:=Document area new style sheet(vA;2;\"Other\")", sheettest_LanguageError(59)},
        {"vS:=Document area new style sheet(vTitle;1;\"Other\")", sheettest_WriteError(VE_WRITE_NOT_A_DOCUMENT)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.fCall);
        EXPECT_EQ(h.Run(c.fCall), c.fError);
    }
    // The two are the default style and "Big Title"; the refused calls must leave no sheet behind.
    EXPECT_EQ(fA->GetClassStyles().GetClassStyleCount(kDOC_NODE_TYPE_PARAGRAPH), 2u);
}

// Lists: paragraph sheets first, then character sheets, never the default
// style nor sections; a name finds the paragraph sheet before the
// character one; deleting by name or by object.
TEST_F(WriteStyleSheetCommands, SheetsAreListedFoundAndDeleted)
{
    // The character sheet is made first, so finding "Quote" ahead of it shows that the list goes
    // by kind and not by age. The subsection is there to show that section styles stay out of the
    // count.
    ASSERT_EQ(h.Run("vC:=Document area new style sheet(vA;0;\"Emphasis\")\n"
                    "vP:=Document area new style sheet(vA;1;\"Quote\")\n"
                    "vSec:=Document area get section(vA;1)\nvSub:=Document area create sub section(vSec)\n"
                    "vAll:=Document area get style sheets(vA)\nvCount:=vAll.length\n"
                    "vFirst:=vAll[0]\nvSecond:=vAll[1]\n"
                    "vChars:=Document area get style sheets(vA;0)\nvCharCount:=vChars.length\n"
                    "vFound:=Document area get style sheet(vA;\"quote\")"),
              0);
    EXPECT_EQ(h.Real("vCount"), 2);
    EXPECT_EQ(Object("vFirst")->GetClassName().ToStdString(), "Quote");
    EXPECT_EQ(Object("vSecond")->GetClassName().ToStdString(), "Emphasis");
    EXPECT_EQ(h.Real("vCharCount"), 1);
    // Found by "quote" although it was made as "Quote": lookups ignore case.
    EXPECT_EQ(Object("vFound")->GetTargetType(), kWriteElement_ParagraphStyle);
    EXPECT_EQ(h.Run("vAll:=Document area get style sheets(vA;3)"), sheettest_LanguageError(59));

    // A section object is no style sheet as far as deleting goes, even though it has a class name
    // like one.
    EXPECT_EQ(h.Run("Document area delete style sheet(vSec)"), sheettest_LanguageError(59));
    // The default style can be fetched by name but not deleted, so the error comes from the second
    // line.
    EXPECT_EQ(h.Run("vNormal:=Document area get style sheet(vA;\"Normal\")\nDocument area delete style sheet(vNormal)"),
              sheettest_LanguageError(59));
    // Deletes one sheet by name in another case and one by its object; a name that is not there is
    // passed over without an error.
    ASSERT_EQ(h.Run("Document area delete style sheet(vA;\"QUOTE\")\nDocument area delete style sheet(vC)\n"
                    "Document area delete style sheet(vA;\"missing\")\n"
                    "vAll:=Document area get style sheets(vA)\nvCount:=vAll.length"),
              0);
    EXPECT_EQ(h.Real("vCount"), 0);
}

// An import copies the sheets that differ and leaves the equal ones
// untouched; a document cannot import from itself.
TEST_F(WriteStyleSheetCommands, ImportWritesOnlyWhatDiffers)
{
    // The target comes first in an import and the source second. vA has neither sheet yet, so both
    // are copied.
    ASSERT_EQ(h.Run("vH:=Document area new style sheet(vB;1;\"Heading\")\n"
                    "Document area set attributes(vH;\"fontSize\";18)\n"
                    "vN:=Document area new style sheet(vB;1;\"Note\")\n"
                    "Document area set attributes(vN;\"fontItalic\";1)\n"
                    "Document area import style sheets(vA;vB)"),
              0);
    EXPECT_EQ(SheetStyle(*fA, "Heading", kDOC_NODE_TYPE_PARAGRAPH).fSize, 18);
    EXPECT_TRUE(SheetStyle(*fA, "Note", kDOC_NODE_TYPE_PARAGRAPH).fItalic);
    // Again: nothing differs, nothing is written.
    const uint32_t stamp = fA->GetDocStamp();
    ASSERT_EQ(h.Run("Document area import style sheets(vA;vB)"), 0);
    // The document's stamp would move with a write, so an equal stamp shows that the second import
    // left vA alone.
    EXPECT_EQ(fA->GetDocStamp(), stamp);
    // A changed sheet replaces the target's.
    ASSERT_EQ(h.Run("Document area set attributes(vH;\"fontSize\";20)\nDocument area import style sheets(vA;vB)"), 0);
    EXPECT_EQ(SheetStyle(*fA, "Heading", kDOC_NODE_TYPE_PARAGRAPH).fSize, 20);
    EXPECT_EQ(h.Run("Document area import style sheets(vA;vA)"), sheettest_LanguageError(59));
    ASSERT_EQ(h.Run("vR:=Document area get text range(vB;1;2)"), 0);
    // A range fails in either place but with different numbers: 59 as the source, and the "not a
    // document" write error as the target.
    EXPECT_EQ(h.Run("Document area import style sheets(vA;vR)"), sheettest_LanguageError(59));
    EXPECT_EQ(h.Run("Document area import style sheets(vR;vA)"), sheettest_WriteError(VE_WRITE_NOT_A_DOCUMENT));
}
