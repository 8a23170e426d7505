// The table commands on styled-document objects, run as method text: a
// document put into a process variable, the commands build and take apart
// its tables, and the test reads the document's structure back (blocks,
// rows, cells, their paragraphs and alignments), the objects returned and
// their spans, and the error numbers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "WriteTestSupport.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/styleddoc/detail/VWriteTables.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VJSONValue.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocNativeFormat.h"
#include "platform/text/VDocTableLayout.h"
#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"
#include "values/ChampVar.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;

namespace {

// A 1 by 1 PNG.
const char kTablePNG[] = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR42mNgAAIAAAUAAen63NgAAAAASUVORK5CYII=";

// A paragraph's text, its inline pictures shown as '*'.
std::string tabtest_ParaText(const VDocParagraph& inPara)
{
    std::string text = inPara.GetText().GetPlainText().ToStdString();
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // U+FFFC in UTF-8.
        if (text.compare(i, 3, "\xEF\xBF\xBC") == 0) {
            out += '*';
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The body's blocks: "P(text)" for a paragraph, "T[a,b|c,d]" for a table
// (rows split by '|', cells by ',', a cell's paragraphs by '/'); "T{}" for a
// table without rows, "{}" for a row without cells.
std::string tabtest_Shape(const VDocText& inDoc)
{
    std::string out;
    for (size_t i = 0; i < inDoc.GetChildCount(); ++i) {
        VRefPtr<VDocNode> block(inDoc.RetainChild(int32_t(i)), false);
        if (!out.empty())
            out += ' ';
        if (block->GetType() == kDOC_NODE_TYPE_PARAGRAPH) {
            out += "P(" + tabtest_ParaText(static_cast<VDocParagraph&>(*block)) + ")";
            continue;
        }
        if (block->GetChildCount() == 0) {
            out += "T{}";
            continue;
        }
        out += "T[";
        for (size_t r = 0; r < block->GetChildCount(); ++r) {
            VRefPtr<VDocNode> row(block->RetainChild(int32_t(r)), false);
            if (r > 0)
                out += '|';
            if (row->GetChildCount() == 0)
                out += "{}";
            for (size_t c = 0; c < row->GetChildCount(); ++c) {
                VRefPtr<VDocNode> cell(row->RetainChild(int32_t(c)), false);
                if (c > 0)
                    out += ',';
                for (size_t p = 0; p < cell->GetChildCount(); ++p) {
                    VRefPtr<VDocNode> para(cell->RetainChild(int32_t(p)), false);
                    if (p > 0)
                        out += '/';
                    out += tabtest_ParaText(static_cast<VDocParagraph&>(*para));
                }
            }
        }
        out += "]";
    }
    return out;
}

// The body's first table (null when none).
VDocTable* tabtest_FirstTable(const VDocText& inDoc, int inSkip = 0)
{
    for (size_t i = 0; i < inDoc.GetChildCount(); ++i) {
        VRefPtr<VDocNode> block(inDoc.RetainChild(int32_t(i)), false);
        if (block->GetType() == kDOC_NODE_TYPE_TABLE && inSkip-- == 0)
            return static_cast<VDocTable*>(block.Get());
    }
    return nullptr;
}

VDocParagraph* tabtest_CellPara(const VDocTable& inTable, int32_t inRow, int32_t inColumn, int32_t inPara = 0)
{
    VRefPtr<VDocTableCell> cell(inTable.RetainCell(inRow, inColumn), false);
    if (!cell)
        return nullptr;
    VRefPtr<VDocNode> para(cell->RetainChild(inPara), false);
    return static_cast<VDocParagraph*>(para.Get());
}

int tabtest_LanguageError(int inNumber) { return int(ErrorNumber(LanguageErrorCode(inNumber))); }
int tabtest_WriteError(VError inCode) { return int(ErrorNumber(inCode)); }

class WriteTableCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(true);
        InstallFormRuntimeCommands();
    }
    void SetUp() override { NewHarness(); }
    void NewHarness()
    {
        fDoc = nullptr;
        fIntf = nullptr;
        fRange = nullptr;
        fHarness.reset();
        fHarness = std::make_unique<interp_test::Harness>();
        h = fHarness.get();
    }
    // A document of that text in vDoc ('\r' ends a paragraph), a range of
    // it over [inStart, inEnd) in vRange.
    void MakeDocument(const std::string& inText, int32_t inStart = 0, int32_t inEnd = 0)
    {
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        doc->ReplaceText(0, doc->GetLength(), VString(inText.c_str()));
        fDoc = doc;
        fIntf.Adopt(IWriteIntf::CreateDocument(doc.Get(), nullptr));
        ASSERT_TRUE(writetest::BindDocument(*h, "vDoc", fIntf.Get()));
        SetRange(inStart, inEnd);
    }
    void SetRange(int32_t inStart, int32_t inEnd)
    {
        fRange.Adopt(fIntf->RetainNewRange(inStart, inEnd, kWriteRange_Text));
        ASSERT_TRUE(writetest::BindDocument(*h, "vRange", fRange.Get()));
    }
    // Puts a table of texts (rows of cells) at the end of the document;
    // its element in the variable.
    VDocTable* AddTable(const std::vector<std::vector<std::string>>& inRows, const char* inVariable)
    {
        VRefPtr<VDocTable> table(new VDocTable(), false);
        for (const auto& cells : inRows) {
            VRefPtr<VDocTableRow> row(new VDocTableRow(), false);
            for (const std::string& text : cells) {
                VRefPtr<VDocTableCell> cell(new VDocTableCell(), false);
                VRefPtr<VDocParagraph> para(new VDocParagraph(), false);
                para->SetText(VStyledText(VString(text.c_str())));
                (void)cell->AddChild(para.Get());
                (void)row->AddChild(cell.Get());
            }
            (void)table->AddChild(row.Get());
        }
        // Before the last paragraph, so that text follows the table.
        (void)fDoc->InsertChild(int32_t(fDoc->GetChildCount()) - 1, table.Get());
        fDoc->Touch();
        VRefPtr<IWriteIntf> element(fIntf->RetainNodeByID(table->GetID(), kWriteElement_Table, 0, 0, 1, 1), false);
        EXPECT_TRUE(writetest::BindDocument(*h, inVariable, element.Get()));
        return table.Get();
    }
    // The interface of an object variable.
    IWriteIntf* Object(const char* inName)
    {
        const champvar_template<256>* cell = h->Cell(inName);
        if (cell == nullptr || cell->fKind != CV_Object)
            return nullptr;
        return IWriteIntf::FromObject(cv_Get<VJSONObject*>(*cell, kCVOffPayload));
    }
    std::pair<int32_t, int32_t> Bounds(const IWriteIntf* inIntf) const
    {
        int32_t start = 0, end = 0;
        inIntf->GetBounds(start, end);
        return {start, end};
    }
    static std::pair<int32_t, int32_t> Rows(const IWriteIntf* inIntf)
    {
        int32_t first = 0, count = 0;
        inIntf->GetRowSpan(first, count);
        return {first, count};
    }
    static std::pair<int32_t, int32_t> Columns(const IWriteIntf* inIntf)
    {
        int32_t first = 0, count = 0;
        inIntf->GetColumnSpan(first, count);
        return {first, count};
    }

    std::unique_ptr<interp_test::Harness> fHarness;
    interp_test::Harness* h = nullptr;
    VRefPtr<VDocText> fDoc;
    VRefPtr<IWriteIntf> fIntf;
    VRefPtr<IWriteIntf> fRange;
};

}   // namespace

// Table insertion by mode and range update on "Hello world" with the range
// over "world": where the table goes, what the range covers afterwards,
// and the refused counts and modes (nothing inserted).
TEST_F(WriteTableCommands, InsertPlacesTheTableByModeAndCountsAreChecked)
{
    struct Case {
        const char* fArgs;    // after the target
        const char* fShape;   // the document afterwards
        const char* fRange;   // the range's text afterwards
        int fError;
    };
    const Case cases[] = {
        {"0;0;2;1", "P(Hello ) T[,] P()", "\r\r\r", 0},
        {"1;0;2", "P(Hello ) T[,] P(world)", "\r\r\rworld", 0},
        {"1;1;2", "P(Hello ) T[,] P(world)", "world", 0},
        {"8;0;1;2", "P(Hello ) T[|] P(world)", "world", 0},
        {"2;0;1", "P(Hello world) T[] P()", "world\r\r", 0},
        {"2;1;1", "P(Hello world) T[] P()", "world", 0},
        {"4;0;3", "P(Hello ) T[,,] P()", "", 0},
        {"0;0", "P(Hello ) T{} P()", "\r", 0},
        {"1;1", "P(Hello ) T{} P(world)", "world", 0},
        {"2;0", "P(Hello world) T{} P()", "world\r", 0},
        {"0;0;0", "P(Hello ) T[{}] P()", "\r", 0},
        {"0;0;0;3", "P(Hello ) T[{}|{}|{}] P()", "\r", 0},
        {"0;0;2;0", "P(Hello ) T{} P()", "\r", 0},
        {"0;0;101", "P(Hello world)", "world", tabtest_WriteError(VE_WRITE_BAD_COUNT)},
        {"0;0;1;1001", "P(Hello world)", "world", tabtest_WriteError(VE_WRITE_BAD_COUNT)},
        {"0;0;-1", "P(Hello world)", "world", tabtest_WriteError(VE_WRITE_BAD_COUNT)},
        {"3;0;1", "P(Hello world)", "world", tabtest_LanguageError(59)},
        {"32;0;1", "P(Hello world)", "world", tabtest_LanguageError(59)},
        {"0;2;1", "P(Hello world)", "world", tabtest_LanguageError(59)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fArgs);
        MakeDocument("Hello world", 6, 11);
        ASSERT_EQ(h->Run("vTable:=Null value"), 0);
        EXPECT_EQ(h->Run(std::string("vTable:=Document area table insert(vRange;") + c.fArgs + ")"), c.fError);
        EXPECT_EQ(tabtest_Shape(*fDoc), c.fShape);
        const auto [start, end] = Bounds(fRange.Get());
        EXPECT_EQ(fDoc->GetPlainText(start, end).ToStdString(), c.fRange);
        IWriteIntf* table = Object("vTable");
        EXPECT_EQ(table != nullptr && table->IsElement(), c.fError == 0);
        if (table != nullptr) {
            EXPECT_EQ(table->GetTargetType(), kWriteElement_Table);
            EXPECT_EQ(table->GetElementID().ToStdString(), tabtest_FirstTable(*fDoc)->GetID().ToStdString());
        }
    }
}

// A table inserted without rows or columns is a table of the document: its
// element, the tables of its place and the tables counted in the document
// give it; the rows appended to it are its only rows; two put at one place
// are two; it is kept when the document is stored and read back, and goes
// with the paragraph end before it.
TEST_F(WriteTableCommands, TableWithoutRowsIsCountedAndFilledByAppendedRows)
{
    MakeDocument("Hello world", 11, 11);
    ASSERT_EQ(h->Run("vTable:=Document area table insert(vRange;2)\n"
                     "vAtTable:=Document area get tables(vTable)\n"
                     "vInDoc:=Document area get tables(vDoc)\n"
                     "vCount:=Document area get elements(vDoc;4).length"),
              0);
    EXPECT_EQ(tabtest_Shape(*fDoc), "P(Hello world) T{} P()");
    IWriteIntf* table = Object("vTable");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetElementID().ToStdString(), tabtest_FirstTable(*fDoc)->GetID().ToStdString());
    EXPECT_EQ(Rows(table), std::make_pair(0, 0));
    EXPECT_EQ(Bounds(table), std::make_pair(12, 12));
    EXPECT_EQ(Bounds(Object("vAtTable")), std::make_pair(12, 12));
    EXPECT_EQ(Bounds(Object("vInDoc")), std::make_pair(12, 12));
    EXPECT_EQ(h->Real("vCount"), 1);

    // Appended rows: the first is the table's first row.
    ASSERT_EQ(h->Run("vRows:=Document area table append row(vTable;\"a\";1)\n"
                     "vRows2:=Document area table append row(vTable;\"b\";2)"),
              0);
    EXPECT_EQ(tabtest_Shape(*fDoc), "P(Hello world) T[a,1|b,2] P()");
    EXPECT_EQ(Rows(Object("vRows")), std::make_pair(0, 1));
    EXPECT_EQ(Rows(Object("vRows2")), std::make_pair(1, 1));
    EXPECT_EQ(fDoc->GetPlainText(0, -1).ToStdString(), "Hello world\ra\r1\rb\r2\r\r");
    EXPECT_EQ(tabtest_CellPara(*tabtest_FirstTable(*fDoc), 0, 1)->GetText().GetBaseStyle().fAlign,
              VTextStyle::kAlignRight);

    // Two at one place, each its own; stored and read back.
    MakeDocument("ab\rcd", 3, 3);
    ASSERT_EQ(h->Run("vFirst:=Document area table insert(vRange;0)\nvSecond:=Document area table insert(vRange;0)\n"
                     "vCount:=Document area get elements(vDoc;4).length"),
              0);
    EXPECT_EQ(tabtest_Shape(*fDoc), "P(ab) T{} T{} P(cd)");
    EXPECT_EQ(h->Real("vCount"), 2);
    EXPECT_NE(Object("vFirst")->GetElementID().ToStdString(), Object("vSecond")->GetElementID().ToStdString());
    std::string bytes;
    ASSERT_EQ(VDocNativeFormat::Write(*fDoc, bytes), VE_OK);
    VError err = VE_UNKNOWN_ERROR;
    VRefPtr<VDocText> back(VDocNativeFormat::Read(bytes.data(), bytes.size(), err), false);
    ASSERT_TRUE(back);
    EXPECT_EQ(tabtest_Shape(*back), "P(ab) T{} T{} P(cd)");

    // A text deleted after the tables leaves them; the paragraph end
    // before them takes them along.
    fDoc->DeleteRange(3, 5, true);
    EXPECT_EQ(tabtest_Shape(*fDoc), "P(ab) T{} T{} P()");
    fDoc->DeleteRange(2, 3, true);
    EXPECT_EQ(tabtest_Shape(*fDoc), "P(ab)");
}

// The largest table is taken; a whole document target is not moved; an
// insertion point inside a table, or a range over part of one, is refused
// with "wri1" 112; a range over a whole table replaces it.
TEST_F(WriteTableCommands, InsertNeverGoesIntoATable)
{
    MakeDocument("x");
    ASSERT_EQ(h->Run("vTable:=Document area table insert(vDoc;1;0;100;1000)"), 0);
    ASSERT_NE(tabtest_FirstTable(*fDoc), nullptr);
    EXPECT_EQ(tabtest_FirstTable(*fDoc)->GetRowCount(), 1000);
    EXPECT_EQ(tabtest_FirstTable(*fDoc)->GetColumnCount(), 100);

    MakeDocument("ab\rcd");
    AddTable({{"1", "2"}, {"3", "4"}}, "vT");
    SetRange(4, 4);   // inside cell "1"
    EXPECT_EQ(h->Run("vNew:=Document area table insert(vRange;0;0;1)"), tabtest_WriteError(VE_WRITE_TABLE_OVERLAP));
    SetRange(2, 5);   // "\r1": over the table's start
    EXPECT_EQ(h->Run("vNew:=Document area table insert(vRange;0;0;1)"), tabtest_WriteError(VE_WRITE_TABLE_OVERLAP));
    EXPECT_EQ(tabtest_Shape(*fDoc), "P(ab) T[1,2|3,4] P(cd)");
    const auto [start, end] = Bounds(Object("vT"));
    SetRange(start, end);
    ASSERT_EQ(h->Run("vNew:=Document area table insert(vRange;0;0;3)"), 0);
    EXPECT_EQ(tabtest_Shape(*fDoc), "P(ab) T[,,] P(cd)");
}

// New cells take the character style of the insertion point, without its
// bold and italic.
TEST_F(WriteTableCommands, NewCellsTakeTheStyleOfTheInsertionPoint)
{
    MakeDocument("Big text", 4, 4);
    VTextStyle style;
    style.fSet = VTextStyle::kSize | VTextStyle::kBold | VTextStyle::kItalic;
    style.fSize = 20;
    style.fBold = style.fItalic = true;
    fDoc->ApplyStyle(0, 8, style);
    ASSERT_EQ(h->Run("vTable:=Document area table insert(vRange;0;0;2)"), 0);
    const VTextStyle& base = tabtest_CellPara(*tabtest_FirstTable(*fDoc), 0, 1)->GetText().GetBaseStyle();
    EXPECT_TRUE(base.Has(VTextStyle::kSize));
    EXPECT_EQ(base.fSize, 20);
    EXPECT_FALSE(base.Has(VTextStyle::kBold));
    EXPECT_FALSE(base.Has(VTextStyle::kItalic));
}

// Appended rows: a cell per value, texts split at carriage returns, numbers
// aligned right, booleans centred, a picture shown inline in a centred
// cell; the rows object spans the new row; refused values append nothing.
TEST_F(WriteTableCommands, AppendRowMakesACellPerValue)
{
    MakeDocument("x");
    AddTable({{"h1", "h2", "h3", "h4", "h5"}}, "vT");
    const VDocTable* table = tabtest_FirstTable(*fDoc);
    ASSERT_EQ(h->Run("vRows:=Document area table append row(vT;\"a\"+Character of code(13)+\"b\";12;True;"
                     "\"one\"+Character of code(13);2.5)"),
              0);
    EXPECT_EQ(tabtest_Shape(*fDoc), "T[h1,h2,h3,h4,h5|a/b,12,True,one,2.5] P(x)");
    EXPECT_EQ(tabtest_CellPara(*table, 1, 1)->GetText().GetBaseStyle().fAlign, VTextStyle::kAlignRight);
    EXPECT_EQ(tabtest_CellPara(*table, 1, 2)->GetText().GetBaseStyle().fAlign, VTextStyle::kAlignCenter);
    EXPECT_FALSE(tabtest_CellPara(*table, 1, 0)->GetText().GetBaseStyle().Has(VTextStyle::kAlign));
    IWriteIntf* rows = Object("vRows");
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->GetTargetType(), kWriteElement_Rows);
    EXPECT_EQ(Rows(rows), std::make_pair(1, 1));

    // No value: a row without cells. An array: nothing, error 59.
    ASSERT_EQ(h->Run("vRows:=Document area table append row(vT)"), 0);
    EXPECT_EQ(table->GetRowCount(), 3);
    EXPECT_EQ(h->Run("Declare text array(aT;1)\nvRows:=Document area table append row(vT;\"k\";aT)"),
              tabtest_LanguageError(59));
    EXPECT_EQ(table->GetRowCount(), 3);
    // Not a table element.
    EXPECT_EQ(h->Run("vRows:=Document area table append row(vDoc;1)"), tabtest_WriteError(VE_WRITE_NOT_A_TABLE));
}

TEST_F(WriteTableCommands, AppendRowTakesAPictureCell)
{
    MakeDocument("x");
    // A picture read back from a picture the document shows.
    std::string png;
    ASSERT_TRUE(vBase64Decode(kTablePNG, png));
    VRefPtr<VDocImage> image(fDoc->InsertInlinePicture(0, 0, fDoc->AddPictureData(png)), false);
    AddTable({{"a", "b"}}, "vT");
    SetRange(4, 5);   // after the table's "a\rb\r"
    ASSERT_EQ(h->Run("Declare picture(vPic)\nDocument area get attributes(vRange;\"image\";vPic)\n"
                     "vRows:=Document area table append row(vT;\"p\";vPic)"),
              0);
    const VDocTable* table = tabtest_FirstTable(*fDoc);
    EXPECT_EQ(tabtest_Shape(*fDoc), "T[a,b|p,*] P(*x)");
    VRefPtr<VDocTableCell> cell(table->RetainCell(1, 1), false);
    ASSERT_TRUE(cell);
    const auto prop = cell->GetProperties().find(kDOC_PROP_VERTICAL_ALIGN);
    ASSERT_NE(prop, cell->GetProperties().end());
    EXPECT_EQ(prop->second.GetNumbers().front(), 3);
    // The stored form keeps the cell's alignment.
    VRefPtr<VDocText> copy(fDoc->Clone(), false);
    VRefPtr<VDocTableCell> copied(tabtest_FirstTable(*copy)->RetainCell(1, 1), false);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->GetProperties().count(kDOC_PROP_VERTICAL_ALIGN), 1u);
    // The cell's picture is a picture of this document, its bytes kept.
    const auto refs = tabtest_CellPara(*table, 1, 1)->GetText().GetRefs(0, -1);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(fDoc->GetInlineImages().size(), 2u);
    for (const auto& shown : fDoc->GetInlineImages()) {
        const auto source = shown->GetProperties().find(kDOC_PROP_IMAGE_SOURCE);
        ASSERT_NE(source, shown->GetProperties().end());
        const std::string* bytes = fDoc->GetPictureData(source->second.GetString());
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(*bytes, png);
    }
}

// A table of 1000 rows takes no more, one of 999 takes one.
TEST_F(WriteTableCommands, TablesNeverPassTheirLimits)
{
    MakeDocument("x");
    std::vector<std::vector<std::string>> rows(999, std::vector<std::string>{"c"});
    VDocTable* table = AddTable(rows, "vT");
    ASSERT_EQ(h->Run("vRows:=Document area table append row(vT;1)"), 0);
    EXPECT_EQ(table->GetRowCount(), 1000);
    EXPECT_EQ(h->Run("vRows:=Document area table append row(vT;1)"), tabtest_WriteError(VE_WRITE_TABLE_FULL));
    EXPECT_EQ(h->Run("vRows:=Document area table insert rows(vT;1;5)"), tabtest_WriteError(VE_WRITE_TABLE_FULL));
    EXPECT_EQ(table->GetRowCount(), 1000);

    MakeDocument("x");
    table = AddTable(std::vector<std::vector<std::string>>(999, std::vector<std::string>{"c"}), "vT");
    ASSERT_EQ(h->Run("vRows:=Document area table insert rows(vT;1;5)"), 0);
    EXPECT_EQ(table->GetRowCount(), 1000);
    EXPECT_EQ(Rows(Object("vRows")), std::make_pair(0, 1));

    MakeDocument("x");
    table = AddTable({std::vector<std::string>(98, "c")}, "vT");
    ASSERT_EQ(h->Run("vCols:=Document area table insert columns(vT;1;20000)"), 0);
    EXPECT_EQ(table->GetColumnCount(), 100);
    EXPECT_EQ(Columns(Object("vCols")), std::make_pair(0, 2));
}

// Rows, columns and cells of a table element by position and count: cut
// to the table, refused counts and positions.
TEST_F(WriteTableCommands, GetRowsColumnsAndCellsOfATable)
{
    MakeDocument("x");
    AddTable({{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}}, "vT");
    struct Case {
        const char* fCall;
        eWriteElementKind fKind;
        std::pair<int32_t, int32_t> fRows, fColumns;
        const char* fText;   // the object's text
        int fError;
    };
    const Case cases[] = {
        {"Document area table get rows(vT;2;20000)", kWriteElement_Rows, {1, 2}, {0, 3}, "d\re\rf\rg\rh\ri\r", 0},
        {"Document area table get rows(vT)", kWriteElement_Rows, {0, 1}, {0, 3}, "a\rb\rc\r", 0},
        {"Document area table get rows(vT;3;2)", kWriteElement_Rows, {2, 1}, {0, 3}, "g\rh\ri\r", 0},
        {"Document area table get columns(vT;2;1)", kWriteElement_Columns, {0, 3}, {1, 1}, "b\rc\rd\re\rf\rg\rh\r", 0},
        {"Document area table get cells(vT;2;2;5;5)", kWriteElement_Cells, {1, 2}, {1, 2}, "e\rf\rg\rh\ri\r", 0},
        {"Document area table get rows(vT;1;0)",
         kWriteElement_None,
         {},
         {},
         "",
         tabtest_WriteError(VE_WRITE_BAD_COUNT)},
        {"Document area table get rows(vT;0)",
         kWriteElement_None,
         {},
         {},
         "",
         tabtest_WriteError(VE_WRITE_OUT_OF_TABLE)},
        {"Document area table get rows(vT;4)",
         kWriteElement_None,
         {},
         {},
         "",
         tabtest_WriteError(VE_WRITE_OUT_OF_TABLE)},
        {"Document area table get columns(vT;4)",
         kWriteElement_None,
         {},
         {},
         "",
         tabtest_WriteError(VE_WRITE_OUT_OF_TABLE)},
        {"Document area table get cells(vT;1;1;1;0)",
         kWriteElement_None,
         {},
         {},
         "",
         tabtest_WriteError(VE_WRITE_BAD_COUNT)},
        {"Document area table get cells(vT;1;9)",
         kWriteElement_None,
         {},
         {},
         "",
         tabtest_WriteError(VE_WRITE_OUT_OF_TABLE)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCall);
        ASSERT_EQ(h->Run("vPart:=Null value"), 0);
        EXPECT_EQ(h->Run(std::string("vPart:=") + c.fCall), c.fError);
        IWriteIntf* part = Object("vPart");
        if (c.fKind == kWriteElement_None) {
            EXPECT_EQ(part, nullptr);
            continue;
        }
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetTargetType(), c.fKind);
        EXPECT_EQ(Rows(part), c.fRows);
        EXPECT_EQ(Columns(part), c.fColumns);
        const auto [start, end] = Bounds(part);
        EXPECT_EQ(fDoc->GetPlainText(start, end).ToStdString(), c.fText);
    }
}

// Rows, columns and cells of text ranges: those of the first table the
// range touches, from the row of its start to the row of its last
// character; a range that touches no table gives null.
TEST_F(WriteTableCommands, TargetsGiveThePartsOfTheirFirstTable)
{
    MakeDocument("before\rafter");
    AddTable({{"a", "b"}, {"c", "d"}, {"e", "f"}}, "vT");
    AddTable({{"x", "y"}}, "vT2");
    // "before\r" is 0-6; the first table's cells start at 7 (a 7, b 9, c 11,
    // d 13, e 15, f 17), the second's at 19 (x 19, y 21), "after" at 23.
    struct Case {
        int32_t fStart, fEnd;
        const char* fCall;
        std::pair<int32_t, int32_t> fRows, fColumns;   // {-1, -1}: null
    };
    const Case cases[] = {
        {10, 12, "Document area table get rows(vRange)", {0, 2}, {0, 2}},
        {12, 12, "Document area table get rows(vRange)", {1, 1}, {0, 2}},
        {16, 20, "Document area table get rows(vRange)", {2, 1}, {0, 2}},
        {0, 9, "Document area table get rows(vRange)", {0, 1}, {0, 2}},
        {9, 14, "Document area table get columns(vRange)", {0, 3}, {0, 2}},
        {9, 10, "Document area table get columns(vRange)", {0, 3}, {1, 1}},
        {9, 14, "Document area table get cells(vRange)", {0, 2}, {0, 2}},
        {0, 5, "Document area table get rows(vRange)", {-1, -1}, {-1, -1}},
        {23, 25, "Document area table get cells(vRange)", {-1, -1}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fCall) + " " + std::to_string(c.fStart) + "-" + std::to_string(c.fEnd));
        SetRange(c.fStart, c.fEnd);
        ASSERT_EQ(h->Run("vPart:=Null value"), 0);
        ASSERT_EQ(h->Run(std::string("vPart:=") + c.fCall), 0);
        IWriteIntf* part = Object("vPart");
        if (c.fRows.first < 0) {
            EXPECT_EQ(part, nullptr);
            continue;
        }
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetElementID().ToStdString(), tabtest_FirstTable(*fDoc)->GetID().ToStdString());
        EXPECT_EQ(Rows(part), c.fRows);
        EXPECT_EQ(Columns(part), c.fColumns);
    }
}

// Row and column insertion: new rows copy the row before them (the first
// at the top), new columns the column before them; past the end they are
// appended; with another target they go before its first row or column;
// counts of 0 or less raise 53 and change nothing.
TEST_F(WriteTableCommands, InsertRowsAndColumnsCopyTheirNeighbours)
{
    struct Case {
        const char* fCall;
        const char* fShape;
        std::pair<int32_t, int32_t> fRows, fColumns;   // of the result
        int fError;
    };
    const Case cases[] = {
        {"Document area table insert rows(vT;1)", "T[,|a,b|c,d] P(x)", {0, 1}, {0, 2}, 0},
        {"Document area table insert rows(vT;2;3)", "T[a,b|,|,|,|c,d] P(x)", {1, 3}, {0, 2}, 0},
        {"Document area table insert rows(vT;9;1)", "T[a,b|c,d|,] P(x)", {2, 1}, {0, 2}, 0},
        {"Document area table insert columns(vT;1)", "T[,a,b|,c,d] P(x)", {0, 2}, {0, 1}, 0},
        {"Document area table insert columns(vT;3;2)", "T[a,b,,|c,d,,] P(x)", {0, 2}, {2, 2}, 0},
        {"Document area table insert rows(vCell;2)", "T[a,b|,|,|c,d] P(x)", {1, 2}, {0, 2}, 0},
        {"Document area table insert columns(vCell)", "T[a,,b|c,,d] P(x)", {0, 2}, {1, 1}, 0},
        {"Document area table insert rows(vT;0)", "T[a,b|c,d] P(x)", {-1, -1}, {}, tabtest_LanguageError(53)},
        {"Document area table insert rows(vT;1;0)", "T[a,b|c,d] P(x)", {-1, -1}, {}, tabtest_LanguageError(53)},
        {"Document area table insert columns(vCell;-1)", "T[a,b|c,d] P(x)", {-1, -1}, {}, tabtest_LanguageError(53)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCall);
        NewHarness();
        MakeDocument("x");
        AddTable({{"a", "b"}, {"c", "d"}}, "vT");
        VRefPtr<VDocTableCell> model(tabtest_FirstTable(*fDoc)->RetainCell(0, 0), false);
        VDocProperty align;
        align.GetNumbers().push_back(3);
        model->GetProperties()[kDOC_PROP_VERTICAL_ALIGN] = align;
        // vCell: a caret in cell "d" (a 0-1, b 2-3, c 4-5, d 6-7).
        SetRange(6, 6);
        ASSERT_TRUE(writetest::BindDocument(*h, "vCell", fRange.Get()));
        EXPECT_EQ(h->Run(std::string("vNew:=") + c.fCall), c.fError);
        EXPECT_EQ(tabtest_Shape(*fDoc), c.fShape);
        IWriteIntf* added = Object("vNew");
        if (c.fRows.first < 0) {
            EXPECT_EQ(added, nullptr);
            continue;
        }
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(Rows(added), c.fRows);
        EXPECT_EQ(Columns(added), c.fColumns);
    }
    // A row put in at the top copies the first row's cells (their
    // properties), a column put in first the first column's.
    NewHarness();
    MakeDocument("x");
    AddTable({{"a", "b"}, {"c", "d"}}, "vT");
    VRefPtr<VDocTableCell> model(tabtest_FirstTable(*fDoc)->RetainCell(0, 0), false);
    VDocProperty align;
    align.GetNumbers().push_back(3);
    model->GetProperties()[kDOC_PROP_VERTICAL_ALIGN] = align;
    ASSERT_EQ(h->Run("vNew:=Document area table insert rows(vT;1)\nvNew:=Document area table insert columns(vT;1)"), 0);
    for (const auto& [row, column] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 0}}) {
        VRefPtr<VDocTableCell> cell(tabtest_FirstTable(*fDoc)->RetainCell(row, column), false);
        EXPECT_EQ(cell->GetProperties().count(kDOC_PROP_VERTICAL_ALIGN), 1u) << row << "," << column;
    }
}

// Row deletion by table element and by range, the later table first; a
// table that loses every row or column goes; counts of 0 or less raise 53.
TEST_F(WriteTableCommands, DeleteRowsAndColumns)
{
    struct Case {
        const char* fCall;
        int32_t fStart, fEnd;   // vRange
        const char* fShape;
        int fError;
    };
    // "x\r" 0-1; first table a 2, b 4, c 6, d 8; second e 10, f 12; "y" 14.
    const Case cases[] = {
        {"Document area table delete rows(vT;2)", 0, 0, "P(x) T[a,b] T[e,f] P(y)", 0},
        {"Document area table delete rows(vT;1;5)", 0, 0, "P(x) T[e,f] P(y)", 0},
        {"Document area table delete columns(vT;1)", 0, 0, "P(x) T[b|d] T[e,f] P(y)", 0},
        {"Document area table delete columns(vT;1;2)", 0, 0, "P(x) T[e,f] P(y)", 0},
        {"Document area table delete rows(vRange)", 7, 11, "P(x) T[a,b] P(y)", 0},
        {"Document area table delete columns(vRange)", 5, 6, "P(x) T[a|c] T[e,f] P(y)", 0},
        {"Document area table delete rows(vRange)", 0, 1, "P(x) T[a,b|c,d] T[e,f] P(y)", 0},
        {"Document area table delete rows(vT;0)", 0, 0, "P(x) T[a,b|c,d] T[e,f] P(y)", tabtest_LanguageError(53)},
        {"Document area table delete columns(vT;1;-2)", 0, 0, "P(x) T[a,b|c,d] T[e,f] P(y)", tabtest_LanguageError(53)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCall);
        NewHarness();
        MakeDocument("x\ry");
        AddTable({{"a", "b"}, {"c", "d"}}, "vT");
        AddTable({{"e", "f"}}, "vT2");
        SetRange(c.fStart, c.fEnd);
        EXPECT_EQ(h->Run(c.fCall), c.fError);
        EXPECT_EQ(tabtest_Shape(*fDoc), c.fShape);
    }
}

// Columns whose cells reach down to different rows go in groups of one
// height, from right to left (the leftmost group is the last selected),
// and the whole deletion is one undo step of the area's view.
TEST_F(WriteTableCommands, ColumnsOfDifferentHeightsGoInGroupsAsOneUndoStep)
{
    MakeDocument("x");
    AddTable({{"a", "b", "c", "d"}, {"e", "f", "g"}, {"h", "i"}}, "vT");
    VRefPtr<VJSONForm> form;
    auto context = writetest::OpenForm(*h, R"({"width":400,"height":300,"pages":[null,{"objects":{
 "a":{"type":"write","dataSource":"vDoc","left":0,"top":0,"width":300,"height":200}}}]})",
                                       form);
    ASSERT_NE(context, nullptr);
    auto* area = dynamic_cast<VFormObject_Write*>(context->FindObjectByName(VString("a")));
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->HasTextEdit());
    const std::string before = tabtest_Shape(*fDoc);
    VRefPtr<IWriteIntf> columns(
        fIntf->RetainNodeByID(tabtest_FirstTable(*fDoc)->GetID(), kWriteElement_Columns, 1, 0, 3, 1), false);
    ASSERT_TRUE(columns);
    // The heights of columns 1, 2 and 3: 3, 2 and 1.
    const VDocTableLayout layout(*fDoc, tabtest_FirstTable(*fDoc));
    EXPECT_EQ(layout.GetColumnHeight(1), 3);
    EXPECT_EQ(layout.GetColumnHeight(2), 2);
    EXPECT_EQ(layout.GetColumnHeight(3), 1);
    // Each group is selected before it goes: the selections, in order.
    auto* view = dynamic_cast<VStyledTextEditView*>(fIntf->GetAttachedView());
    ASSERT_NE(view, nullptr);
    WriteTableDeleteColumns(columns.Get(), true);
    EXPECT_EQ(tabtest_Shape(*fDoc), "T[a|e|h] P(x)");
    // The last group selected was column 1: its first cell "b" starts at
    // 2 in the table as it stood after the first two groups ("a\rb\re...").
    int32_t selStart = 0, selEnd = 0;
    view->GetSelection(selStart, selEnd);
    EXPECT_EQ(selStart, 2);
    ASSERT_TRUE(view->CanUndo());
    ASSERT_TRUE(view->DoUndo());
    EXPECT_EQ(tabtest_Shape(*fDoc), before);
    EXPECT_FALSE(view->CanUndo());
}

// Tables of a target: a range from the first table it meets to the end of
// the last one; not a document object: "wri1" 107.
TEST_F(WriteTableCommands, GetTablesGivesARangeOverTheTables)
{
    MakeDocument("x\ry");
    AddTable({{"a", "b"}}, "vT");
    AddTable({{"c"}}, "vT2");
    ASSERT_EQ(h->Run("vTables:=Document area get tables(vDoc)"), 0);
    IWriteIntf* tables = Object("vTables");
    ASSERT_NE(tables, nullptr);
    const auto [start, end] = Bounds(tables);
    EXPECT_EQ(fDoc->GetPlainText(start, end).ToStdString(), "a\rb\rc\r");
    SetRange(0, 1);
    ASSERT_EQ(h->Run("vTables:=Document area get tables(vRange)"), 0);
    const auto [from, to] = Bounds(Object("vTables"));
    EXPECT_EQ(from, to);
    ASSERT_TRUE(h->SetJSON("vPlain", "{\"a\":1}"));
    EXPECT_EQ(h->Run("vTables:=Document area get tables(vPlain)"), tabtest_WriteError(VE_WRITE_NOT_A_DOCUMENT));
}

// Every object a command retains is given back, on its error paths as on
// its successful ones: once the variables are cleared, the document is
// held by the test alone and no language object is left alive.
TEST_F(WriteTableCommands, CommandsGiveBackWhatTheyRetain)
{
    MakeDocument("Hello world", 6, 11);
    AddTable({{"a", "b"}, {"c", "d"}}, "vT");
    ASSERT_TRUE(h->SetJSON("vPlain", "{\"a\":1}"));
    ASSERT_TRUE(h->SetJSON("vLink", "{\"url\":\"www.refused.org\"}"));
    const int64_t objectsBefore = VJSONValueCounts::GetAlive(VJSONValueCounts::kObjects);
    const char* calls[] = {
        "vX:=Document area table insert(vRange;0;0;2;2)",
        "vX:=Document area table insert(vRange;0;0;101)",
        "vX:=Document area table insert(vRange;3)",
        "vX:=Document area table append row(vT;1;\"x\")",
        "vX:=Document area table append row(vDoc;1)",
        "vX:=Document area table get rows(vT;1;1)",
        "vX:=Document area table get rows(vT;9)",
        "vX:=Document area table get cells(vRange)",
        "vX:=Document area table insert rows(vT;1;2)",
        "vX:=Document area table insert columns(vT;0)",
        "Document area table delete columns(vT;1)",
        "Document area table delete rows(vRange)",
        "vX:=Document area get tables(vDoc)",
        "vX:=Document area get tables(vPlain)",
        "vSec:=Document area get section(vDoc;1)",
        "vX:=Document area new header(vSec)",
        "vX:=Document area get header(vDoc;0)",
        "vX:=Document area get sections(vDoc)",
        "Document area create bookmark(vRange;\"b\")",
        "Document area insert link(vRange;vLink)",
        "vX:=Document area get links(vDoc)",
        "vX:=Document area new style sheet(vDoc;1;\"S\")",
        "vX:=Document area new style sheet(vDoc;1;\"S\")",
        "vX:=Document area get style sheets(vDoc)",
        "vX:=Document area get elements(vDoc)",
        "vX:=Document area get elements(vDoc;3)",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        (void)h->Run(call);
    }
    ASSERT_EQ(h->Run("vX:=Null value\nvSec:=Null value\nvT:=Null value\nvDoc:=Null value\nvRange:=Null value"), 0);
    fRange = nullptr;
    fIntf = nullptr;
    EXPECT_EQ(fDoc->GetRefCount(), 1);
    EXPECT_EQ(VJSONValueCounts::GetAlive(VJSONValueCounts::kObjects), objectsBefore - 3);
}
