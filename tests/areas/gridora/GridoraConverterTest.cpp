// The converter of older spreadsheet documents: the fixture document with
// every section against its golden description in both byte orders, the
// stream conventions, damaged documents, and the formulas in both syntaxes.

#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GridoraDocWriter.h"
#include "areas/gridora/detail/VGridoraConverter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VValues.h"
#include "platform/gui/VCellView.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;
using gridora_test::DocWriter;
using gridora_test::TokenWriter;

namespace {

// A database of two tables and one unmapped command.
class FakeStructure final : public IGridoraStructure {
public:
    // A table other than 1 and 2 leaves outName as the caller passed it, so a case such as table 9
    // shows what the converter writes when no name comes back. Only table 2 answers differently
    // for inVirtual, which lets a test tell which of the two names was used.
    void GetTableName(int16_t inTable, bool inVirtual, VString& outName) const override
    {
        if (inTable == 1)
            outName = "Invoices";
        else if (inTable == 2)
            outName = inVirtual ? "My Table" : "Clients";
    }
    // Fields without an entry leave outName alone. Field 3 of table 1 is one of them, although
    // GetFieldKind calls it a date.
    void GetFieldName(int16_t inTable, int16_t inField, bool, VString& outName) const override
    {
        if (inTable == 1 && inField == 1)
            outName = "Number";
        else if (inTable == 1 && inField == 2)
            outName = "Total";
        else if (inTable == 2 && inField == 1)
            outName = "Name";
    }
    // Every other field of table 1 has kind 1, named or not; the rest of table 2 and all other
    // tables give -1.
    int GetFieldKind(int16_t inTable, int16_t inField) const override
    {
        if (inTable == 2 && inField == 1)
            return 0;   // text
        if (inTable == 1 && inField == 3)
            return 4;   // date
        return inTable == 1 ? 1 : -1;
    }
    // Only number 41 has a name, which the case "Mystery$A$1$B$1" depends on.
    void GetCommandName(int inNumber, VString& outName) const override
    {
        if (inNumber == 41)
            outName = "Mystery";
    }
    // Puts the byte count in the text in place of real detokenizing. The output then shows how
    // many bytes the converter handed over, for example "detokenized 12" for twelve bytes.
    bool Detokenize(const uint8_t* inTokens, size_t inLength, VString& outText) const override
    {
        outText = "detokenized ";
        outText.AppendLong(int32_t(inLength));
        return true;
    }
};

const FakeStructure kStructure;

// A failed write is recorded without ending the test, and the text is still returned, so the
// caller's comparison may fail as well. The golden file uses the pretty form; expectations written
// inline in the tests use the compact one.
std::string Stringify(const VJSONObject* inObject, bool inPretty = true)
{
    VJSONWriter writer(inPretty ? uint32_t(kJSONWriter_Pretty) : 0u);
    VString text;
    EXPECT_EQ(writer.StringifyObject(inObject, text), VE_OK);
    return text.ToStdString();
}

// The bytes need only live for this call as far as the tests go: several pass a temporary vector
// and read the returned description afterwards. For an empty vector, data() may be null with a
// size of 0, and the signature test passes such input on purpose.
VRefPtr<VJSONObject> Convert(const std::vector<uint8_t>& inBytes)
{
    return AdoptRef(VGridoraConverter::CreateJSONDocument(inBytes.data(), inBytes.size(), &kStructure));
}

// Does not check that the key exists. Where a test has to tell an absent key from a value, it asks
// HasProperty instead.
double Number(const VJSONObject& inObject, const char* inKey)
{
    return inObject.GetProperty(VString(inKey)).GetNumber();
}

// Only a number equal to -1 counts; an "error" of another type or value makes this false.
bool HasError(const VJSONObject& inObject)
{
    const VJSONValue error = inObject.GetProperty(VString("error"));
    return error.IsNumber() && error.GetNumber() == -1;
}

// The status of the lookup is dropped, so an empty result does not prove that the key exists. A
// test that cares, such as the one on short token blocks, also asks HasProperty.
std::string Text(const VJSONObject& inObject, const char* inKey)
{
    VString text;
    (void)inObject.GetPropertyAsString(VString(inKey), text);
    return text.ToStdString();
}

// Gives null when the key holds no array. The index is not checked here but passed on to GetAt,
// and several callers use the result directly.
VJSONObject* ObjectAt(const VJSONObject& inObject, const char* inKey, size_t inIndex)
{
    VJSONArray* array = inObject.GetProperty(VString(inKey)).GetArray();
    return array != nullptr ? array->GetAt(inIndex).GetObject() : nullptr;
}

// The cell at (column, row) of a description.
VJSONObject* CellAt(const VJSONObject& inDocument, int inColumn, int inRow)
{
    VJSONArray* cells = inDocument.GetProperty(VString("cells")).GetArray();
    // The null test sits in the loop condition, so a description without "cells" falls through to
    // the null return, just like a cell that was dropped.
    for (size_t i = 0; cells != nullptr && i < cells->GetCount(); ++i) {
        VJSONObject* cell = cells->GetAt(i).GetObject();
        // The first match wins, so two cells at the same position would go unnoticed here.
        // Comparing doubles with == is exact for these small whole numbers.
        if (cell != nullptr && Number(*cell, "column") == inColumn && Number(*cell, "row") == inRow)
            return cell;
    }
    return nullptr;
}

// If the file cannot be opened the result is an empty string, so a golden file that is not there
// shows up as a failed comparison.
std::string ReadFile(const std::string& inPath)
{
    std::ifstream in(inPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sections a document of DocumentWithCells takes from the caller instead
// of its empty ones.
struct Sections {
    std::function<void(DocWriter&)> fLinked;         // after the marker "DYNR"
    std::function<void(DocWriter&)> fDefaultStyle;   // with its version word
    std::function<void(DocWriter&)> fPrintSession;   // from its marker
    std::function<void(DocWriter&)> fTaggedBlocks;   // before the closing tag
};

// A document up to the cells, the cell records given, and empty sections
// after (every version word right), ending without tagged blocks.
template <class Cells>
std::vector<uint8_t> DocumentWithCells(bool inBig, int inVersion, int inColumns, int inRows, Cells inCells,
                                       const Sections& inSections = {})
{
    // Apart from the marked print session and tagged blocks, the sections simply follow one
    // another. The width of each write below therefore matters as much as its value: one Word too
    // few shifts everything written after it.
    DocWriter d(inBig);
    gridora_test::WriteHeader(d, inVersion, inColumns, inRows);
    d.Long(0).Long(0);
    // From version 2 on, the header is followed by four longs instead of two. The font name test
    // writes its document by hand and has to count these in.
    if (inVersion >= 2)
        d.Long(0).Long(0);
    if (inSections.fLinked)
        inSections.fLinked(d.Code("DYNR"));
    else
        d.Long(0);   // no linked ranges
    // The callback writes the cell count as well as the records, which lets a test give a count
    // that does not agree with the records behind it.
    inCells(d);
    d.Word(1).Long(0);           // cell names
    d.Word(1).Word(0).Long(0);   // custom formats
    d.Word(1).Long(0).Long(0);   // edges
    if (inSections.fDefaultStyle)
        inSections.fDefaultStyle(d);
    else
        gridora_test::WriteStyle(d, true);
    d.Word(1).Long(0);           // export ranges
    d.Word(1).Word(0).Long(0);   // font names
    d.Word(1).Word(0).Long(0);   // input filters
    d.Word(1).Long(0);           // pictures
    if (inSections.fPrintSession)
        inSections.fPrintSession(d);
    else
        d.Long(0);   // no print session
    d.Word(1).Word(0).Word(0).Word(0).Word(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0);
    d.Long(0).Long(0).Long(0).Long(0).Word(1).Long(0);
    gridora_test::WriteStyle(d, true);
    for (int i = 0; i < 6; ++i)
        d.Long(0);
    d.Word(1).Long(0);           // style ranges
    d.Word(1).Word(0).Long(0);   // style sheets
    for (int i = 0; i < 6; ++i)
        d.Byte(0);
    d.Long(0).Long(0);
    for (int i = 0; i < 6; ++i)
        d.Byte(0);
    gridora_test::WriteStyle(d, true);
    d.Long(0).Long(0).Long(0);
    if (inSections.fTaggedBlocks)
        inSections.fTaggedBlocks(d);
    // Exactly four bytes, and the last ones in the document. Two tests cut these four bytes off
    // and append blocks of their own, so nothing may be written after this.
    d.Long(0);   // the end of the tagged blocks
    return d.Bytes();
}

// One formula cell at (column, row) with its value and block.
std::vector<uint8_t> FormulaDocument(bool inBig, int inColumn, int inRow, const std::vector<uint8_t>& inBlock,
                                     int inValueType = 5)
{
    // The grid is 20 by 20, and a cell outside the columns is dropped, so inColumn has to stay
    // within it for CellAt to find the formula.
    return DocumentWithCells(inBig, 3, 20, 20, [&](DocWriter& d) {
        d.Long(1);
        // The record begins with its own size, which is known only at the end: a zero is written
        // first and patched below. The size counts from this position, so it includes its own four
        // bytes.
        const int32_t start = d.Pos();
        d.Long(0).Long(inColumn).Long(inRow).Code("FORM").Word(2).Long(0).Long(1);
        // Only 8 gives a text value; any other inValueType is written as type 5 with the real 0.
        if (inValueType == 8)
            d.Long(8).Long(0).Text("x");
        else
            d.Long(5).Real(0);
        // The block goes in as ready bytes behind its length. Callers that use a TokenWriter give
        // it the same flag as inBig, so that tokens and document agree.
        d.Long(int64_t(inBlock.size())).Raw(inBlock);
        d.PatchLong(start, d.Pos() - start);
    });
}

}   // namespace

// ---------------------------------------------------------------------------

TEST(GridoraDocument, TheFullFixtureMatchesItsGoldenDescriptionInBothByteOrders)
{
    const std::vector<uint8_t> big = gridora_test::FullDocument(true);
    const std::vector<uint8_t> little = gridora_test::FullDocument(false);
    // Without a difference in the input, equal descriptions would prove nothing about byte order.
    ASSERT_NE(big, little);
    const std::string fromBig = Stringify(Convert(big).Get());
    const std::string fromLittle = Stringify(Convert(little).Get());
    EXPECT_EQ(fromBig, fromLittle);
    const std::string goldenPath = std::string(OVAK_TEST_DATA_DIR) + "/full.json";
    // With this variable set, the golden file is rewritten before it is compared, so the last
    // check then compares the output with itself. The change to the file has to be read by a
    // person.
    if (std::getenv("OVAK_UPDATE_GOLDEN") != nullptr) {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before ReadFile opens it below. The newline added here is matched in the comparison.
        std::ofstream(goldenPath) << fromBig << "\n";
        // The fuzz targets' seeds: the fixture in both orders (a first byte
        // of 1 or 3 puts the signature back), and one formula block.
        const std::string seeds = std::string(OVAK_SOURCE_DIR) + "/fuzz/seeds/";
        for (bool bigOrder : {true, false}) {
            std::vector<uint8_t> seed(bigOrder ? big : little);
            // Three of the four signature bytes go and the fourth is overwritten with the
            // selector, so a seed is three bytes shorter than its document and everything after
            // the signature stays as it was.
            seed.erase(seed.begin(), seed.begin() + 3);
            seed[0] = bigOrder ? 1 : 3;
            std::ofstream(seeds + "gridora_document/full-" + (bigOrder ? "big" : "little"), std::ios::binary)
                .write(reinterpret_cast<const char*>(seed.data()), long(seed.size()));
        }
        TokenWriter t(false);
        // The declarators run from left to right, so the tokens are stored in reading order:
        // reference, plus, 2. Each call returns a handle, and the next line lists the handles in
        // postfix order, operands before their operator.
        const int a = t.Ref(-1, 0), plus = t.Op(520), two = t.Real(2);
        t.Operand(a).Operand(two).Operator(plus, 2);
        std::vector<uint8_t> block = t.Block();
        block.insert(block.begin(), {3, 4});
        std::ofstream(seeds + "gridora_tokens/sum", std::ios::binary)
            .write(reinterpret_cast<const char*>(block.data()), long(block.size()));
    }
    EXPECT_EQ(fromBig + "\n", ReadFile(goldenPath));
}

TEST(GridoraDocument, TheStreamConventionsHoldForHeaderViewAndCells)
{
    for (bool big : {true, false}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        VRefPtr<VJSONObject> doc = Convert(gridora_test::FullDocument(big));
        ASSERT_TRUE(doc);
        EXPECT_FALSE(HasError(*doc));
        EXPECT_EQ(Text(*doc, "creationDate"), "1999-12-31");
        EXPECT_EQ(Text(*doc, "company"), "Caf\xC3\xA9");   // the 8-bit set read as Mac Roman
        EXPECT_EQ(Text(*doc, "note"), "");
        // Red 0x10, green 0x20, blue 0x30 written with red and blue exchanged;
        // the grid colours are written even when unset.
        EXPECT_EQ(Number(*doc, "hGridColor"), 0x302010);
        // An unset grid colour comes out as white, where an unset style colour such as
        // backColorOdd is left out altogether.
        EXPECT_EQ(Number(*doc, "vGridColor"), 0xFFFFFF);
        EXPECT_EQ(Number(*doc, "hGridPattern"), -1);
        // Edge colours keep their byte order.
        EXPECT_EQ(Number(*ObjectAt(*doc, "rowEdges", 0), "color"), 0x102030);
        // A cell outside the columns is dropped; the kept cells are there.
        EXPECT_EQ(CellAt(*doc, 11, 1), nullptr);
        VJSONObject* hour = CellAt(*doc, 2, 2);
        ASSERT_NE(hour, nullptr);
        EXPECT_EQ(Number(*hour, "value"), 0.5);
        EXPECT_EQ(Text(*hour, "valueType"), "hour");
        VJSONObject* variable = CellAt(*doc, 3, 3);
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(Text(*variable, "variableName"), "<>total");
        VJSONObject* control = CellAt(*doc, 4, 3);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(Text(*control, "variableName"), "$btn");
        EXPECT_EQ(Text(*control, "title"), "Go");
        // Style: font size 255 absent, bold set, italic and the rest unset,
        // "visible" from a hidden byte of 0.
        VJSONObject* style = CellAt(*doc, 1, 1)->GetProperty(VString("style")).GetObject();
        ASSERT_NE(style, nullptr);
        EXPECT_FALSE(style->HasProperty(VString("fontSize")));
        EXPECT_TRUE(style->GetProperty(VString("bold")).IsTrue());
        EXPECT_FALSE(style->HasProperty(VString("italic")));
        EXPECT_TRUE(style->GetProperty(VString("visible")).IsTrue());
        EXPECT_FALSE(style->HasProperty(VString("showGrid")));
        // Style colours have red and blue exchanged as the grid colours do: 0x102030 becomes
        // 0x302010.
        EXPECT_EQ(Number(*style, "backColorEven"), 0x302010);
        EXPECT_FALSE(style->HasProperty(VString("backColorOdd")));
        // The print session's closing tag was given back to the settings.
        EXPECT_TRUE(doc->HasProperty(VString("paperSettings")));
        EXPECT_EQ(Number(*doc->GetProperty(VString("printSettings")).GetObject(), "leftMargin"), 20);
        // Tagged blocks: the page-break count 0 writes nothing; the
        // unfamiliar block is skipped; the flag lists reach a third pane.
        EXPECT_FALSE(doc->HasProperty(VString("rowPageBreaks")));
        EXPECT_TRUE(doc->HasProperty(VString("columnPageBreaks")));
        EXPECT_EQ(Number(*doc, "zoom"), 150);
        // Index 2 is the third pane. The first vertical pane below has no such key at all, as
        // opposed to a false one.
        EXPECT_TRUE(ObjectAt(*doc, "horizontalPanes", 2)->GetProperty(VString("lockedScrollbar")).IsTrue());
        EXPECT_FALSE(ObjectAt(*doc, "verticalPanes", 0)->HasProperty(VString("lockedScrollbar")));
    }
}

TEST(GridoraDocument, FormulasAreWrittenInBothSyntaxes)
{
    // One byte order is enough here, since the golden test compares the descriptions of both.
    VRefPtr<VJSONObject> doc = Convert(gridora_test::FullDocument(false));
    struct Case {
        int fColumn, fRow;
        const char* fFormula;
        const char* fPro;
    };
    // The older syntax puts no parentheses or separators around arguments, so "Rounding$A$11" is
    // Rounding of $A$1 and 1, not of $A$11; formulaPro makes that visible as ROUND($A$1,1). In
    // "$B$2+30" the 30 becomes TIME(0,0,30) because cell (2, 2) of the fixture holds an hour.
    // Table 2 appears as Clients in one form and as My Table in the other, the virtual name.
    const Case cases[] = {
        {4, 4, "A1+B1", "=A1+B1"},
        {5, 4, "If$A$1>2\"big\"\"small\"", "=IF($A$1>2,\"big\",\"small\")"},
        {6, 4, "\"Hello\"-\"l\"", "=SUBSTITUTE(\"Hello\",\"l\",\"\")"},
        {7, 4, "$B$2+30", "=$B$2+TIME(0,0,30)"},
        {8, 4, "($A$1+$B$1)*$A$2", "=($A$1+$B$1)*$A$2"},
        {1, 5, "<>vTotal", "=UNSUPPORTED_VARIABLE(\"<>vTotal\")"},
        {2, 5, "Compute Tax$A$1", "=UNSUPPORTED_METHOD_NAME(\"Compute Tax\",$A$1)"},
        {3, 5, "Mystery$A$1$B$1", "=UNSUPPORTED_8ZCOMMAND(\"Mystery\",$A$1,$B$1)"},
        {4, 5, "[Invoices]Total*2", "=Invoices_Total()*2"},
        {5, 5, "[Clients]Name", "=UNSUPPORTED_TABLE_FIELD_TITLE(\"My Table\",\"Name\")"},
        {6, 5, "!01/01/1999!+?01:01:01?", "=DATE(1999,1,1)+TIME(1,1,1)"},
        {1, 6, "Sum$A$1:$B$2", "=SUM($A$1:$B$2)"},
        {2, 6, "Rounding$A$11", "=ROUND($A$1,1)"},
        {3, 6, "CurrentDate", "=TODAY()"},
        {4, 6, "$A$1\\3/2", "=TRUNC(MOD($A$1,3)/2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fColumn) + "," + std::to_string(c.fRow));
        VJSONObject* cell = CellAt(*doc, c.fColumn, c.fRow);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(Text(*cell, "formula"), c.fFormula);
        EXPECT_EQ(Text(*cell, "formulaPro"), c.fPro);
    }
}

TEST(GridoraDocument, TypedArithmeticFollowsTheReferencedCells)
{
    // A1+B1 in cell (3, 1): numbers add, a string cell joins.
    for (bool stringA1 : {false, true}) {
        std::vector<uint8_t> bytes = DocumentWithCells(false, 3, 10, 10, [&](DocWriter& d) {
            // The count must match the three records below: A1, B1 and the formula in C1. Each
            // record patches its own size, so start is set again before each one.
            d.Long(3);
            int32_t start = d.Pos();
            d.Long(0).Long(1).Long(1).Code("VVAL").Word(1);
            if (stringA1)
                d.Long(8).Long(0).Text("a");
            else
                d.Long(3).Long(1);
            d.PatchLong(start, d.Pos() - start);
            start = d.Pos();
            // B1 is the number 2 in both passes; A1 alone decides the outcome.
            d.Long(0).Long(2).Long(1).Code("VVAL").Word(1).Long(3).Long(2);
            d.PatchLong(start, d.Pos() - start);
            TokenWriter t(false);
            // These references are relative to the formula's cell at column 3, row 1: -2 leads to
            // column 1, or A, and -1 to column 2, or B, both in the same row.
            const int a = t.Ref(-2, 0), plus = t.Op(520), b = t.Ref(-1, 0);
            t.Operand(a).Operand(b).Operator(plus, 2);
            const std::vector<uint8_t> block = t.Block();
            start = d.Pos();
            // The formula's own stored value is the real 0 in both passes, so the choice between +
            // and & cannot come from it; it has to come from the type of the referenced cells.
            d.Long(0).Long(3).Long(1).Code("FORM").Word(2).Long(0).Long(1).Long(5).Real(0);
            d.Long(int64_t(block.size())).Raw(block);
            d.PatchLong(start, d.Pos() - start);
        });
        VRefPtr<VJSONObject> doc = Convert(bytes);
        EXPECT_FALSE(HasError(*doc));
        VJSONObject* cell = CellAt(*doc, 3, 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(Text(*cell, "formulaPro"), stringA1 ? "=A1&B1" : "=A1+B1");
    }
}

TEST(GridoraDocument, FormulaTextsOfSingleTokens)
{
    struct Case {
        const char* fName;
        std::function<void(TokenWriter&)> fTokens;
        const char* fFormula;
        const char* fPro;
    };
    // The formula stands in cell (3, 5), so the relative Ref(1, 2) is column 4, row 7, which is
    // D7, while the absolute one counts from the sheet's start and gives $A$2. The time is 90061
    // seconds; less 86400 for a day, 3661 remain, which is 01:01:01. Row 78 with the last argument
    // 4 comes out as the character with that code, N, in braces.
    const Case cases[] = {
        {"time wraps at 24 hours", [](TokenWriter& t) { t.Operand(t.Time(25 * 3600 + 61)); }, "?01:01:01?",
         "=TIME(1,1,1)"},
        {"null date", [](TokenWriter& t) { t.Operand(t.Date(0)); }, "!00/00/00!", "=DATE(0,1,1)"},
        {"quotes", [](TokenWriter& t) { t.Operand(t.Text(771, "He said \"no\"")); }, "'He said \"no\"'",
         "='He said \"no\"'"},
        {"relative reference", [](TokenWriter& t) { t.Operand(t.Ref(1, 2)); }, "D7", "=D7"},
        {"absolute reference", [](TokenWriter& t) { t.Operand(t.Ref(1, 2, 1, 1)); }, "$A$2", "=$A$2"},
        {"invalid reference", [](TokenWriter& t) { t.Operand(t.Ref(1, 2, -1, 0)); }, "#REF!", "=#REF!"},
        {"bracketed reference", [](TokenWriter& t) { t.Operand(t.Ref(2, -1, 3, 3)); }, "C[2]R[-1]", "=C[2]R[-1]"},
        {"special row", [](TokenWriter& t) { t.Operand(t.Ref(1, 78, 1, 4)); }, "$A{N}", "=$A{N}"},
        {"unknown function code", [](TokenWriter& t) { t.Operand(t.Op(1331)); }, "", "="},
        {"real", [](TokenWriter& t) { t.Operand(t.Real(1.5)); }, "1.5", "=1.5"},
        {"field of a missing table", [](TokenWriter& t) { t.Operand(t.Field(9, 4)); }, "[??:9]??:4",
         "=table_9_field_4()"},
        {"qualified reference", [](TokenWriter& t) { t.Operand(t.QualifiedRef("Sheet", 2, 3)); }, "Sheet.$B$3", "="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        TokenWriter t(false);
        c.fTokens(t);
        // The position (3, 5) is part of the expectations above; moving the cell changes the text
        // of each relative reference.
        VRefPtr<VJSONObject> doc = Convert(FormulaDocument(false, 3, 5, t.Block()));
        VJSONObject* cell = CellAt(*doc, 3, 5);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(Text(*cell, "formula"), c.fFormula);
        EXPECT_EQ(Text(*cell, "formulaPro"), c.fPro);
        EXPECT_FALSE(HasError(*doc));
    }
}

TEST(GridoraDocument, ShortOrOddTokenBlocksGiveAnEmptyFormula)
{
    for (size_t size : {5u, 7u}) {
        // All bytes are equal, so the block reads the same in either byte order.
        const std::vector<uint8_t> block(size, 0x01);
        VRefPtr<VJSONObject> doc = Convert(FormulaDocument(true, 2, 2, block));
        VJSONObject* cell = CellAt(*doc, 2, 2);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(Text(*cell, "formula"), "");
        // The key has to be present even though its text is empty, which the comparison above
        // cannot show.
        EXPECT_TRUE(cell->HasProperty(VString("formula")));
    }
}

// ---------------------------------------------------------------------------
// Documents that are refused, cut or damaged.

TEST(GridoraDocument, AnUnknownSignatureGivesTheEmptyObject)
{
    // Three ways to have no known signature: no bytes, fewer than four, and four that do not
    // match.
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{'G', 'R', 'D'},
                                              std::vector<uint8_t>{'X', 'X', 'X', 'X', 0, 0}}) {
        VRefPtr<VJSONObject> doc = Convert(bytes);
        ASSERT_TRUE(doc);
        // Empty also means without an "error" key. This sets an unknown signature apart from a
        // document that is recognised and then damaged, which gets the error -1.
        EXPECT_TRUE(doc->IsEmpty());
    }
}

TEST(GridoraDocument, ADocumentCutAfterItsHeaderKeepsTheHeaderAndFails)
{
    DocWriter d(true);
    gridora_test::WriteHeader(d, 3, 10, 10);
    VRefPtr<VJSONObject> doc = Convert(d.Bytes());
    EXPECT_TRUE(HasError(*doc));
    EXPECT_EQ(Number(*doc, "columnCount"), 10);
    EXPECT_TRUE(doc->GetProperty(VString("noExternalCall")).IsTrue());
    // The sections that were never reached are still in the description with empty values, so a
    // reader of it finds an array and an object here, not absent keys.
    EXPECT_EQ(doc->GetProperty(VString("cells")).GetArray()->GetCount(), 0u);
    EXPECT_TRUE(doc->GetProperty(VString("defaultStyle")).GetObject()->IsEmpty());
    EXPECT_FALSE(doc->GetProperty(VString("showGrid")).IsTrue());
}

TEST(GridoraDocument, EveryCutOfTheFixtureFailsCleanly)
{
    for (bool big : {true, false}) {
        const std::vector<uint8_t> full = gridora_test::FullDocument(big);
        // Starts at 4 because a shorter cut has no whole signature and gives the empty object
        // without an error. The last cut lacks a single byte of the closing tag and must fail too.
        for (size_t size = 4; size < full.size(); ++size) {
            const std::vector<uint8_t> cut(full.begin(), full.begin() + long(size));
            VRefPtr<VJSONObject> doc = Convert(cut);
            // ASSERT stops at the first bad size; EXPECT could report a failure for every
            // remaining cut of the fixture.
            ASSERT_TRUE(HasError(*doc)) << "cut at " << size;
        }
    }
}

TEST(GridoraDocument, DamagedSectionsGiveWhatWasReadAndTheError)
{
    struct Case {
        const char* fName;
        std::function<void(DocWriter&)> fCells;
        bool fError;
    };
    // Writes one cell record with a correct size, so that the fault of a case lies only in its
    // kind or body. Cases with a wrong size write their record by hand.
    auto record = [](DocWriter& d, int column, int row, const char* kind, std::function<void(DocWriter&)> body) {
        const int32_t start = d.Pos();
        d.Long(0).Long(column).Long(row).Code(kind);
        body(d);
        d.PatchLong(start, d.Pos() - start);
    };
    const Case cases[] = {
        {"a count far larger than the data", [](DocWriter& d) { d.Long(0x7FFFFFFF); }, true},
        {"an unknown cell kind inside the bounds",
         [&](DocWriter& d) { d.Long(1), record(d, 1, 1, "ZZZZ", [](DocWriter& w) { w.Long(7); }); }, true},
        {"a wrong body version",
         [&](DocWriter& d) { d.Long(1), record(d, 1, 1, "EMPT", [](DocWriter& w) { w.Word(2); }); }, true},
        {"a token length past the data",
         [&](DocWriter& d) {
             d.Long(1);
             // 0x7FFFFFF0 is 15 below the largest signed 32-bit value, so adding it to a position
             // above 15 no longer fits in 32 bits.
             d.Long(40).Long(1).Long(1).Code("FORM").Word(2).Long(0).Long(1).Long(0).Long(0x7FFFFFF0);
         },
         true},
        {"a negative text length",
         [&](DocWriter& d) { d.Long(1), record(d, 1, 1, "VAR4", [](DocWriter& w) { w.Word(1).Word(0).Long(-5); }); },
         false},
        {"an unknown text encoding",
         [&](DocWriter& d) {
             d.Long(1),
                 record(d, 1, 1, "VAR4", [](DocWriter& w) { w.Word(1).Word(0).Long(1).Long(7).Word(65).Word(0); });
         },
         true},
        {"a control of a later version keeps its kind",
         [&](DocWriter& d) { d.Long(1), record(d, 1, 1, "GRCC", [](DocWriter& w) { w.Long(4).Word(3); }); }, true},
        {"a negative record size",
         [&](DocWriter& d) {
             // Taken literally, -100 would lead back to before the record itself. The case expects
             // no error, and a well-formed second record follows it.
             d.Long(2);
             d.Long(-100).Long(1).Long(1).Code("EMPT").Word(1);
             record(d, 2, 1, "EMPT", [](DocWriter& w) { w.Word(1); });
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        for (bool big : {true, false}) {
            VRefPtr<VJSONObject> doc = Convert(DocumentWithCells(big, 3, 10, 10, c.fCells));
            // fError separates damage that is reported from odd input that is tolerated: the
            // negative text length and the negative record size are expected to pass without an
            // error.
            EXPECT_EQ(HasError(*doc), c.fError);
            // The sections after the cells are still read.
            EXPECT_TRUE(doc->HasProperty(VString("currentCellRow")));
        }
    }
    // The same faulty control again, this time to look at the cell. Its type 4 stands before the
    // version word 3, so it is already read when the version is rejected, and the cell keeps both
    // kind and type.
    VRefPtr<VJSONObject> control = Convert(DocumentWithCells(false, 3, 10, 10, [&](DocWriter& d) {
        d.Long(1), record(d, 1, 1, "GRCC", [](DocWriter& w) { w.Long(4).Word(3); });
    }));
    VJSONObject* cell = CellAt(*control, 1, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(Number(*cell, "controlType"), 4);
    EXPECT_EQ(Text(*cell, "kind"), "control");
}

TEST(GridoraDocument, DamagedNamesBlocksAndTokensStayInsideTheData)
{
    // A font name longer than its block.
    {
        // Written by hand up to the font names, because DocumentWithCells leaves that section
        // empty and offers no hook for it.
        DocWriter d(false);
        gridora_test::WriteHeader(d, 3, 10, 10);
        // Four longs that follow a version 3 header, then one for no linked ranges and one for a
        // cell count of 0.
        d.Long(0).Long(0).Long(0).Long(0).Long(0).Long(0);
        d.Word(1).Long(0).Word(1).Word(0).Long(0).Word(1).Long(0).Long(0);
        gridora_test::WriteStyle(d, true);
        d.Word(1).Long(0);
        // The length word takes one of the 62 units, so 61 are left for characters, and a name of
        // 62 would read one unit past its block.
        d.Word(1).Word(0).Long(1).Word(1).Word(62);   // length 62 in a block of 62 units
        for (int i = 0; i < 61; ++i)
            d.Word('x');
        VRefPtr<VJSONObject> doc = Convert(d.Bytes());
        EXPECT_TRUE(HasError(*doc));
        EXPECT_EQ(doc->GetProperty(VString("fontNames")).GetArray()->GetCount(), 0u);
    }
    // A tagged block whose end lies before its data would loop: refused.
    {
        std::vector<uint8_t> bytes = DocumentWithCells(false, 3, 10, 10, [](DocWriter& d) { d.Long(0); });
        bytes.resize(bytes.size() - 4);   // the closing tag
        DocWriter tail(false, false);
        // The end position 0 lies before the block, so going there would lead back to the start of
        // the data.
        tail.Code("COLB").Long(0);
        bytes.insert(bytes.end(), tail.Bytes().begin(), tail.Bytes().end());
        VRefPtr<VJSONObject> doc = Convert(bytes);
        EXPECT_TRUE(HasError(*doc));
    }
    // Token lengths and postfix offsets outside the block.
    {
        TokenWriter t(false);
        const int a = t.Ref(0, 0);
        // Only the first operand is a handle from this writer. The offsets 500 and 900 lie far
        // beyond the few tokens in the block.
        t.Operand(a).Operand(500).Operator(900, 2).TableWord(0x8001);
        std::vector<uint8_t> block = t.Block();
        block.push_back(0);
        block.push_back(0);
        // A text token whose count runs past the block.
        DocWriter w(false, false);
        // 771 is the code the text token has in the single-token cases. It claims 4000 units, but
        // only three words follow.
        w.Word(3).Word(2).Word(771).Word(4000).Word(65).Word(0).Word(0);
        for (const std::vector<uint8_t>& tokens : {block, w.Bytes()}) {
            VRefPtr<VJSONObject> doc = Convert(FormulaDocument(false, 3, 3, tokens));
            // Damage within a formula's tokens stays with that formula: the document gets no error
            // and the cell is kept.
            EXPECT_FALSE(HasError(*doc));
            EXPECT_NE(CellAt(*doc, 3, 3), nullptr);
        }
    }
}

TEST(GridoraDocument, TaggedBlocksAreRepositionedAtTheirEnds)
{
    std::vector<uint8_t> bytes = DocumentWithCells(false, 3, 10, 10, [](DocWriter& d) { d.Long(0); });
    bytes.resize(bytes.size() - 4);
    DocWriter tail(false, false);
    // Blocks give their end as an absolute position, so everything in the tail is base plus its
    // offset there. The first block is 8 bytes of marker and end, 4 flags and 8 bytes of padding,
    // and so ends at base + 20.
    const int32_t base = int32_t(bytes.size()) - 4;   // positions count after the signature
    // A preferences block longer than its four flags (the zoom is read),
    // padded past what its reader reads; then panes whose reader stops
    // short of the block's end.
    tail.Code("PRFS").Long(base + 8 + 12).Byte(1).Byte(1).Byte(1).Byte(1).Long(0).Long(0);
    const int32_t hspi = base + tail.Pos();
    // The 27 bytes are 15 that the reader uses (4 + 4 + 2 + 4 + 1) and the 12 of padding on the
    // next line.
    tail.Code("HSPI").Long(hspi + 8 + 27).Long(1).Long(1).Word(7).Long(1).Byte(1);
    // The padding begins with a zero long, which is also the closing tag. A reader that went on
    // from where it stopped, instead of moving to the block's end, would finish here and miss the
    // row breaks.
    tail.Long(0).Long(0).Long(-1);
    const int32_t rowb = base + tail.Pos();
    // Ends 16 bytes from its marker: marker, end, a count of 1 and the break itself, four bytes
    // each.
    tail.Code("ROWB").Long(rowb + 16).Long(1).Long(12);
    tail.Long(0);
    bytes.insert(bytes.end(), tail.Bytes().begin(), tail.Bytes().end());
    VRefPtr<VJSONObject> doc = Convert(bytes);
    EXPECT_FALSE(HasError(*doc)) << Stringify(doc.Get(), false);
    EXPECT_TRUE(doc->GetProperty(VString("computeNow")).IsTrue());
    EXPECT_TRUE(doc->HasProperty(VString("zoom")));   // the block is longer than four bytes
    VJSONObject* pane = ObjectAt(*doc, "horizontalPanes", 0);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(Number(*pane, "size"), 7);
    EXPECT_TRUE(pane->GetProperty(VString("locked")).IsTrue());
    // The proof that the padded panes block was skipped to its end, as the row breaks come after
    // it.
    EXPECT_EQ(doc->GetProperty(VString("rowPageBreaks")).GetArray()->GetCount(), 1u);
}

TEST(GridoraDocument, StyleFieldsAndTheirUnsetValues)
{
    // A style: locked byte, visible (hidden) byte, font size, style bits
    // and rotation vary; the rest is unset.
    auto style = [](uint8_t inVisible, uint16_t inSize, uint16_t inBits, uint8_t inRotation) {
        return [=](DocWriter& d) {
            // In the visible byte, 2 means unset, 1 hidden and 0 shown, so the description holds
            // the opposite of what is stored.
            d.Word(1).Byte(2).Byte(inVisible).Byte(2).Byte(2).Byte(2).Byte(0);
            d.Word(0xFFFF).Word(0xFFFF).Long(-1).Long(-1);
            // The size word has an unset value of its own, 255, while 0xFFFF in it is the real
            // size 65535. In the neighbouring words 0xFFFF writes nothing.
            d.Word(0xFFFF).Word(inSize).Word(inBits);
            for (int i = 0; i < 6; ++i)
                d.Long(-1);
            // A rotation of 9 is left out of the description, while 3 is written.
            d.Byte(0xFF).Byte(0xFF).Byte(inRotation).Byte(0xA0);
            for (int i = 0; i < 5; ++i)
                d.Word(0xFFFF);
        };
    };
    struct Case {
        const char* fName;
        std::function<void(DocWriter&)> fStyle;
        const char* fJSON;
    };
    // The bits are read in pairs from the top: bold, italic, underline, outline, shadow,
    // condensed, extended, with 2 for unset, 1 for true and 0 for false. 0xAAA8 is 10 seven times,
    // then 00, so all are unset. 0x6AA8 starts with 01, which makes bold true; 0x8000 leaves bold
    // unset and makes the other six false.
    const Case cases[] = {
        {"all unset", style(2, 255, 0xAAA8, 9), "{}"},
        {"size 0xFFFF is a size", style(2, 0xFFFF, 0xAAA8, 9), R"({"fontSize":65535})"},
        {"bold unset, the others false", style(2, 255, 0x8000, 9),
         R"({"italic":false,"underline":false,"outline":false,"shadow":false,"condensed":false,"extended":false})"},
        {"bold true", style(2, 255, 0x6AA8, 9), R"({"bold":true})"},
        {"a hidden cell", style(1, 255, 0xAAA8, 9), R"({"visible":false})"},
        {"a shown cell, rotated", style(0, 255, 0xAAA8, 3), R"({"visible":true,"rotation":3})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        Sections sections;
        sections.fDefaultStyle = c.fStyle;
        VRefPtr<VJSONObject> doc = Convert(DocumentWithCells(
            true, 3, 10, 10, [](DocWriter& d) { d.Long(0); }, sections));
        EXPECT_FALSE(HasError(*doc));
        EXPECT_EQ(Stringify(doc->GetProperty(VString("defaultStyle")).GetObject(), false), c.fJSON);
    }
}

TEST(GridoraDocument, LinksPrintSessionsPanesAndPreferencesAtTheirEdges)
{
    auto noCells = [](DocWriter& d) { d.Long(0); };
    // A linked column of an unknown kind: an empty entry, the document
    // faulty, the next column still read.
    {
        Sections sections;
        sections.fLinked = [](DocWriter& d) {
            // After the version word come first row 1, row count 2, master table 1 and the number
            // of columns, 2.
            d.Word(1).Long(1).Long(2).Long(1).Long(2);
            // Six bytes, marker and version word, with nothing behind them, so that the next
            // column starts right where the unknown one ends.
            d.Code("DYNX").Word(1);
            d.Code("DYNF").Word(1).Long(4).Word(1).Word(2).Word(3).Word(0);
        };
        VRefPtr<VJSONObject> doc = Convert(DocumentWithCells(false, 3, 10, 10, noCells, sections));
        EXPECT_TRUE(HasError(*doc));
        VJSONObject* linked = doc->GetProperty(VString("linkedRanges")).GetObject();
        ASSERT_NE(linked, nullptr);
        EXPECT_EQ(Stringify(linked, false),
                  R"({"firstRow":1,"rowCount":2,"masterTable":1,"ranges":[{},)"
                  R"({"kind":"field","column":4,"masterTable":1,"table":2,"field":3,"index":0}]})");
    }
    // No print session: four bytes, then the print settings.
    {
        VRefPtr<VJSONObject> doc = Convert(DocumentWithCells(true, 3, 10, 10, noCells));
        EXPECT_FALSE(HasError(*doc));
        EXPECT_FALSE(doc->HasProperty(VString("paperSettings")));
        EXPECT_TRUE(doc->HasProperty(VString("printSettings")));
    }
    // Preferences of four bytes (no zoom); a flag list of 9 flags in two
    // bytes; a flag count far past the panes is damage and adds none.
    for (bool damaged : {false, true}) {
        Sections sections;
        sections.fTaggedBlocks = [damaged](DocWriter& d) {
            // Inside a whole document Pos() already counts as the block ends do, so no base is
            // added. The end at prfs + 12 covers the marker, the end itself and four flags, which
            // leaves no room for a zoom.
            const int32_t prfs = d.Pos();
            d.Code("PRFS").Long(prfs + 12).Byte(0).Byte(1).Byte(0).Byte(1);
            const int32_t hspi = d.Pos();
            // The end is written as 0 and patched at hspi + 4, just past the marker, because the
            // length depends on damaged.
            d.Code("HSPI").Long(0).Long(1).Long(9);
            for (int i = 0; i < 9; ++i)
                d.Word(10 * i);
            if (damaged) {
                // The 1000 bytes hold exactly 8000 flags, so no data is lacking; what is wrong is
                // only that 8000 is far more than the nine panes.
                d.Long(8000);
                for (int i = 0; i < 1000; ++i)
                    d.Byte(0xFF);
            } else {
                // Flags start at the lowest bit of each byte: the first byte covers panes 0 to 7,
                // and bit 0 of the second is pane 8, the only one locked.
                d.Long(9).Byte(0x00).Byte(0x01);
            }
            d.PatchLong(hspi + 4, d.Pos());
        };
        VRefPtr<VJSONObject> doc = Convert(DocumentWithCells(true, 3, 10, 10, noCells, sections));
        EXPECT_EQ(HasError(*doc), damaged);
        EXPECT_FALSE(doc->HasProperty(VString("zoom")));
        EXPECT_TRUE(doc->GetProperty(VString("showReferences")).IsTrue());
        VJSONArray* panes = doc->GetProperty(VString("horizontalPanes")).GetArray();
        ASSERT_NE(panes, nullptr);
        // Nine in both passes: the excess flags neither add panes nor remove those already read.
        EXPECT_EQ(panes->GetCount(), 9u);
        if (!damaged) {
            EXPECT_TRUE(panes->GetAt(8).GetObject()->GetProperty(VString("locked")).IsTrue());
            EXPECT_FALSE(panes->GetAt(7).GetObject()->GetProperty(VString("locked")).IsTrue());
        }
    }
}

// ---------------------------------------------------------------------------

TEST(GridoraPlatform, ColumnLettersGoBothWays)
{
    // Letters count in base 26 without a zero digit: 52 is 1 * 26 + 26, so AZ, and 702 is 26 * 26
    // + 26, so ZZ, after which 703 needs a third letter. Zero and below have no letters.
    const std::pair<int32_t, const char*> cases[] = {{1, "A"},    {26, "Z"},    {27, "AA"}, {52, "AZ"}, {53, "BA"},
                                                     {702, "ZZ"}, {703, "AAA"}, {0, ""},    {-4, ""}};
    for (const auto& [number, letters] : cases) {
        EXPECT_EQ(VCellView::ColumnNumberToString(number).ToStdString(), letters);
        // Only positive numbers go both ways, since 0 and -4 share the empty string.
        if (number > 0) {
            EXPECT_EQ(VCellView::ColumnNumberFromString(VString(letters)), number);
        }
    }
    // A digit makes the whole text invalid, and 0 is the answer for it; it cannot be mistaken for
    // a column, as those start at 1.
    EXPECT_EQ(VCellView::ColumnNumberFromString(VString("A1")), 0);
}

TEST(GridoraPlatform, RealsInTheirXMLForm)
{
    // Whole numbers have no decimal point, 0.1 is not spelled out to its full binary expansion,
    // and a large value takes an exponent with a capital E and a sign.
    const std::pair<double, const char*> cases[] = {
        {1.5, "1.5"}, {3, "3"}, {-0.25, "-0.25"}, {1e20, "1E+20"}, {0.1, "0.1"}};
    for (const auto& [value, text] : cases) {
        VString out;
        VReal::RealToXMLString(value, out);
        EXPECT_EQ(out.ToStdString(), text);
    }
    VString inf;
    VReal::RealToXMLString(-std::numeric_limits<double>::infinity(), inf);
    // XML Schema writes infinity as INF, unlike the "inf" of the C library.
    EXPECT_EQ(inf.ToStdString(), "-INF");
}
