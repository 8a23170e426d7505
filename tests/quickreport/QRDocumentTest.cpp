// The quick report model over the fixture's tables: columns made from source
// texts, sorts and the breaks they rebuild, deleting and moving columns,
// formats by column kind, break titles, report kinds, the accumulators and
// the justification codes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "quickreport/detail/CQR_ComputationField.h"
#include "quickreport/detail/VQRDataRef.h"
#include "quickreport/detail/VQRDocument.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"

using ovak::VString;

namespace {

std::string DocText(const VString& inText) { return inText.ToStdString(); }

// A reference of a fixed kind, for the kinds the fixture has no field of.
class KindRef : public VQRDocument_DataRef {
public:
    explicit KindRef(int16_t inKind) : fKind(inKind) {}
    void GetRefString(VString& outText, int16_t, bool) const override { outText = VString("kind"); }
    void GetRefShortString(VString& outText, int16_t) const override { outText = VString("kind"); }
    int16_t GetKind() const override { return fKind; }
    int32_t Save(CIFF_File&) const override { return 0; }
    int32_t Load(CIFF_File&) override { return 0; }
    bool NeedRelateOne(int16_t) const override { return false; }
    bool IsValidForRun() const override { return true; }
    // Returns a new object of the same kind, which the caller owns.
    VQRDocument_DataRef* Clone() const override { return new KindRef(fKind); }

private:
    int16_t fKind;
};

class QRDocumentTest : public datatest::DataFixture {
protected:
    // A list report on Clients with Name, Code and Amount.
    void ThreeColumns()
    {
        ASSERT_TRUE(fDoc.InsertColumn(0, VString("[Clients]Name")));
        ASSERT_TRUE(fDoc.InsertColumn(1, VString("[Clients]Code")));
        ASSERT_TRUE(fDoc.InsertColumn(2, VString("[Clients]Amount")));
    }
    // Joins one column's break titles from break 0 upwards. An untitled break leaves nothing
    // between its bars, as in "outer|inner||total", so a missing title still shows its position.
    std::string BreakTitles(int32_t inColumn)
    {
        std::string out;
        VQRDocument_Column* column = fDoc.GetColumn(inColumn);
        for (int32_t b = 0; b < column->CountBreaks(); ++b)
            out += (b ? "|" : "") + DocText(column->GetBreak(b)->title);
        return out;
    }

    VQRDocument fDoc;
};

TEST_F(QRDocumentTest, SourceTextsMakeFieldAndFormulaReferences)
{
    ASSERT_TRUE(fDoc.InsertColumn(0, VString("[Clients]Name")));
    EXPECT_EQ(fDoc.CountColumns(), 1);
    EXPECT_EQ(fDoc.GetColumn(0)->CountBreaks(), 1);
    // Without sorts there is still one break, the grand total.
    EXPECT_EQ(fDoc.GetBreakCount(), 1);
    auto* field = dynamic_cast<VQRDocument_FieldRef*>(fDoc.GetDataRef(0));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Table(), kClients);
    // Field numbers count from 1, so Name, the first field, is 1.
    EXPECT_EQ(field->GetField(), 1);
    VString text;
    fDoc.GetColumnTitle(0, text);
    EXPECT_EQ(DocText(text), "Name");
    fDoc.GetDataSource(0, text, false);
    EXPECT_EQ(DocText(text), "[Clients]Name");

    ASSERT_TRUE(fDoc.InsertColumn(1, VString("[Clients]Amount*2")));
    // The text is more than a plain field, so it becomes a formula. Formulas are numbered in order
    // of creation, and the name is "C" followed by that number.
    auto* formula = dynamic_cast<VQRDocument_Formula*>(fDoc.GetDataRef(1));
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(DocText(formula->GetName()), "C1");
    ASSERT_TRUE(fDoc.InsertColumn(2, VString("[Clients]Code+1")));
    EXPECT_EQ(fDoc.GetDataRef(2)->GetFormulaID(), 2);
    // Setting the source of a formula column keeps its number.
    ASSERT_TRUE(fDoc.SetDataSource(1, VString("[Clients]Amount/3")));
    EXPECT_EQ(fDoc.GetDataRef(1)->GetFormulaID(), 1);

    // A text that does not parse inserts nothing and changes nothing.
    EXPECT_FALSE(fDoc.InsertColumn(0, VString("[Clients]Name+(")));
    // The refused text must leave the old source in place, which the cast at the end checks:
    // column 0 is still a field reference.
    EXPECT_FALSE(fDoc.SetDataSource(0, VString("(((")));
    EXPECT_EQ(fDoc.CountColumns(), 3);
    EXPECT_NE(dynamic_cast<VQRDocument_FieldRef*>(fDoc.GetDataRef(0)), nullptr);
}

TEST_F(QRDocumentTest, MissingTablesAndFieldsAreNotValidForARun)
{
    // The fixture has no table 40, and Clients has no field 30. Both references can be built all
    // the same; it is GetKind, answering 5, and IsValidForRun that tell them from a good one.
    VQRDocument_FieldRef good(kClients, 3, 0), noTable(40, 1, 0), noField(kClients, 30, 0);
    EXPECT_EQ(good.GetKind(), 1);
    EXPECT_TRUE(good.IsValidForRun());
    EXPECT_EQ(noTable.GetKind(), 5);
    EXPECT_FALSE(noTable.IsValidForRun());
    EXPECT_EQ(noField.GetKind(), 5);
    EXPECT_FALSE(noField.IsValidForRun());
    VString a, b;
    noTable.GetRefString(a, kClients, false);
    noField.GetRefString(b, kClients, false);
    // A broken reference still gives a text to show, and a missing table reads differently from a
    // missing field.
    EXPECT_FALSE(a.IsEmpty());
    EXPECT_NE(DocText(a), DocText(b));
}

TEST_F(QRDocumentTest, SortsRebuildBreaksKeepingEachLevel)
{
    ThreeColumns();
    // Each entry is a column number counted from 1, negative for descending. Two entries make two
    // breaks, and the grand total makes the third.
    fDoc.SetSorts({1, -2});
    EXPECT_EQ(fDoc.GetBreakCount(), 3);
    // Break 0 belongs to the innermost entry (column 2), 1 to column 1.
    fDoc.SetBreakTitle(0, 0, VString("inner"));
    fDoc.SetBreakTitle(0, 1, VString("outer"));
    fDoc.SetBreakTitle(0, 2, VString("total"));
    fDoc.SetBreakComputation(2, 1, kQRSum);
    fDoc.SetSorts({-2, 1});
    // Breaks run from the last sort entry to the first, and each level keeps its content by
    // column. Column 1 is now the last entry, so its "outer" moves from break 1 to break 0, and
    // column 2's "inner" takes break 1.
    EXPECT_EQ(BreakTitles(0), "outer|inner|total");
    // The computation follows its level too: it was set on break 1 while that belonged to column
    // 1.
    EXPECT_EQ(fDoc.GetBreakComputation(2, 0), kQRSum);
    // A new entry gets a default break at its index.
    fDoc.SetSorts({3, -2, 1});
    // Column 3 is now the first entry, so its new, untitled break comes just before the grand
    // total.
    EXPECT_EQ(BreakTitles(0), "outer|inner||total");
    EXPECT_EQ(fDoc.GetBreakCount(), 4);
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_EQ(fDoc.GetColumn(c)->CountBreaks(), 4);
}

TEST_F(QRDocumentTest, DeletingASortedColumnDropsItsLevel)
{
    ThreeColumns();
    // Break 0 belongs to column 1 (Name), break 1 to column 2 (Code) and break 2 is the grand
    // total.
    fDoc.SetSorts({2, 1});
    fDoc.SetBreakTitle(1, 2, VString("total"));
    fDoc.SetBreakTitle(1, 0, VString("by name"));
    fDoc.DeleteColumn(0);
    // Entry 1 goes with its column, and entry 2 becomes 1 because Code is now the first column.
    ASSERT_EQ(fDoc.GetSorts(), std::vector<int16_t>({1}));
    EXPECT_EQ(fDoc.GetBreakCount(), 2);
    EXPECT_EQ(fDoc.GetColumn(0)->CountBreaks(), 2);
    // The titles were set on Code, which moved from index 1 to 0. "by name" went with the dropped
    // level; the bar follows Code's own untitled break.
    EXPECT_EQ(BreakTitles(0), "|total");
}

TEST_F(QRDocumentTest, ColumnMovesAndInsertsCarryTheSorts)
{
    ThreeColumns();
    fDoc.SetSorts({-1, 3});
    fDoc.MoveColumn(0, 2);
    // Entries follow their columns and keep their sign: Name goes from first to third, so -1
    // becomes -3, and Amount slides from third to second. The insertion below then shifts both up
    // by one.
    EXPECT_EQ(fDoc.GetSorts(), std::vector<int16_t>({-3, 2}));
    ASSERT_TRUE(fDoc.InsertColumn(0, VString("[Clients]Name")));
    EXPECT_EQ(fDoc.GetSorts(), std::vector<int16_t>({-4, 3}));
    // The new column copies the breaks of its neighbour.
    EXPECT_EQ(fDoc.GetColumn(0)->CountBreaks(), 3);
    // Invalid moves change nothing.
    const int32_t stamp = fDoc.GetStructStamp();
    // There are four columns by now, so index 4 is one past the last. The struct stamp shows that
    // none of these calls touched the document.
    fDoc.MoveColumn(1, 1);
    fDoc.MoveColumn(-1, 2);
    fDoc.MoveColumn(0, 4);
    EXPECT_EQ(fDoc.GetStructStamp(), stamp);
}

TEST_F(QRDocumentTest, FormatsFollowTheColumnKind)
{
    struct Case {
        int16_t kind;
        std::u16string format;
        const char* shown;   // what GetColumnFormat answers afterwards
    };
    // A single character is taken as a format code and shown as its number: \x03 reads back as
    // "3". The limit depends on the kind: code 11 is refused for kind 4 but taken for kind 11.
    const Case cases[] = {
        {4, u"12", ""},                                                    // two characters: refused
        {4, u"\x0B", ""},                                                  // code 11 is past the date formats
        {4, u"\x03", "3"},        {11, u"\x0B", "11"}, {3, u"\x07", ""},   // pictures have six formats
        {1, u"###.00", "###.00"}, {2, u"\x05", "5"},                       // without a limit any text is taken
    };
    for (const Case& c : cases) {
        // A new document for each case, so that a refused format reads back as empty and not as
        // the one accepted before it.
        VQRDocument doc;
        // This overload takes a ready reference instead of a source text, which lets the test
        // choose the column's kind freely.
        doc.InsertColumn(0, new KindRef(c.kind));
        doc.SetColumnFormat(0, VString(c.format.c_str()));
        VString shown;
        doc.GetColumnFormat(0, shown);
        EXPECT_EQ(DocText(shown), c.shown) << "kind " << c.kind;
    }
}

TEST_F(QRDocumentTest, BreakTitlesExpandTheirCodes)
{
    ThreeColumns();
    fDoc.SetSorts({1});
    VQRDocument_Column* amount = fDoc.GetColumn(2);
    // Two values are enough to tell the results apart: sum 7.5, count 2, maximum 5.5, minimum 2.
    amount->GetBreak(0)->AddValue(2);
    amount->GetBreak(0)->AddValue(5.5);
    // Column 1 is the second column, and "##2" in a title shows that column's previous value.
    fDoc.GetColumn(1)->previousValue = std::make_unique<ovak::VLong>(41);
    struct Case {
        const char* title;
        const char* expanded;
    };
    // A single # stands for the group value, here "x". After ## comes a result letter, in either
    // case, or a column number. An unknown letter or a column that does not exist leaves the code
    // as it is, and a ## with nothing after it counts as two single ones: "ends xx".
    const Case cases[] = {
        {"Total #:", "Total x:"},   {"sum ##S end", "sum 7.5 end"},
        {"##c items", "2 items"},   {"max ##x min ##N", "max 5.5 min 2"},
        {"code ##2!", "code 41!"},  {"##7 stays", "##7 stays"},
        {"##q stays", "##q stays"}, {"ends #", "ends x"},
        {"ends ##", "ends xx"},
    };
    for (const Case& c : cases) {
        amount->GetBreak(0)->title = VString(c.title);
        VQRValueList values;
        amount->GetBreakValues(&fDoc, 0, VString("x"), values);
        // A title gives exactly one value, the expanded text.
        ASSERT_EQ(values.size(), 1u) << c.title;
        VString text;
        values[0]->GetString(text);
        EXPECT_EQ(DocText(text), c.expanded) << c.title;
    }
    // Without a title the accumulator's results come in bit order.
    amount->GetBreak(0)->title.Clear();
    amount->GetBreak(0)->computations = kQRSum | kQRCount;
    VQRValueList values;
    amount->GetBreakValues(&fDoc, 0, VString(), values);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_DOUBLE_EQ(values[0]->GetReal(), 7.5);
    VString count;
    values[1]->GetString(count);
    EXPECT_EQ(DocText(count), "2");
}

TEST_F(QRDocumentTest, ReportKindsAndWhatCanRun)
{
    ThreeColumns();
    fDoc.SetColumnTitle(3, VString("ignored"));
    fDoc.SetRecordCount(2);
    EXPECT_TRUE(fDoc.CanExecute());
    fDoc.SetRowHidden(0, true);   // row 0 is no row: nothing happens
    // With no sorts these three are all the rows the report has: titles, detail and grand total.
    for (int32_t row : {-1, -2, -3})
        fDoc.SetRowHidden(row, true);
    EXPECT_FALSE(fDoc.CanExecute());
    // One visible row is enough to run again, and so is one visible column further down.
    fDoc.SetRowHidden(-2, false);
    for (int32_t c = 0; c < 3; ++c)
        fDoc.SetColHidden(c, true);
    EXPECT_FALSE(fDoc.CanExecute());
    fDoc.SetColHidden(1, false);
    EXPECT_TRUE(fDoc.CanExecute());
    fDoc.SetRecordCount(0);
    EXPECT_FALSE(fDoc.CanExecute());

    fDoc.SetReportKind(kQRCrossTable);
    // Switching the kind replaces the list's layout: a cross table has three columns with three
    // breaks each, whatever the sorts were.
    ASSERT_EQ(fDoc.CountColumns(), 3);
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_EQ(fDoc.GetColumn(c)->CountBreaks(), 3);
    for (int32_t c = 0; c < 3; ++c)
        ASSERT_TRUE(fDoc.SetDataSource(c, VString(c == 2 ? "[Clients]Amount" : "[Clients]Name")));
    // The count is still 0 from the list report checks, which alone would keep the report from
    // running.
    fDoc.SetRecordCount(2);
    EXPECT_TRUE(fDoc.CanExecute());
    fDoc.DeleteColumn(2);
    // A cross table cannot run without its third column, while a list report can do with fewer.
    EXPECT_FALSE(fDoc.CanExecute());
    // A cross table keeps only sorts on its first two columns.
    fDoc.SetSorts({3, -2, 1});
    // The entry for column 3 is dropped; the other two keep their order and sign.
    EXPECT_EQ(fDoc.GetSorts(), std::vector<int16_t>({-2, 1}));
}

TEST_F(QRDocumentTest, ResetKeepsTheDocumentSettings)
{
    ThreeColumns();
    fDoc.SetSorts({1});
    fDoc.SetFooterHeaderString(true, 1, VString("title"));
    fDoc.SetDelimiters(',', 10);
    fDoc.Reset();
    EXPECT_EQ(fDoc.CountColumns(), 0);
    EXPECT_TRUE(fDoc.GetSorts().empty());
    EXPECT_EQ(fDoc.GetBreakCount(), 1);
    VString text;
    fDoc.GetFooterHeaderString(true, 1, text);
    // The header text is cleared along with the columns and sorts, while the delimiters stay.
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(fDoc.GetFieldDelimiter(), ',');
    // The edits made before the reset no longer count as changes.
    EXPECT_FALSE(fDoc.IsModified());
}

TEST(QRComputationTest, ResultsByBitAndKind)
{
    const double undef = CQR_ComputationField::GetUndefReal();
    struct Case {
        std::vector<double> values;
        uint8_t bits;
        uint8_t kind;
        std::vector<std::string> results;
    };
    // An undefined value is counted but adds nothing: the sum is 4, the count 3 and the average
    // 4/3. The deviation divides by n - 1: for 1 and 3 the squares add up to 2, giving the root of
    // 2, and a single value gives no result at all. With no values, two requested results shrink
    // to one "0". Kind 11 adds milliseconds.
    const Case cases[] = {
        {{1, undef, 3},
         kQRSum | kQRAverage | kQRMinimum | kQRMaximum | kQRCount,
         1,
         {"4", "1.333333333333", "1", "3", "3"}},
        {{1, 3}, kQRDeviation, 1, {"1.414213562373"}},
        {{5}, kQRDeviation, 1, {}},
        {{}, kQRSum | kQRCount, 1, {"0"}},
        {{1800000, 2700000}, kQRSum, 11, {"4500000"}},
    };
    for (const Case& c : cases) {
        CQR_ComputationField field;
        for (double v : c.values)
            field.AddValue(v);
        VQRValueList out;
        field.GetThings(c.bits, c.kind, out);
        std::vector<std::string> texts;
        for (const auto& value : out) {
            // The results differ in type, so each is turned into text its own way before the
            // comparison: durations as milliseconds, strings as they are, the rest as numbers.
            if (value->GetValueKind() == ovak::VK_DURATION) {
                texts.push_back(std::to_string(static_cast<const ovak::VDuration&>(*value).ConvertToMilliseconds()));
                continue;
            }
            if (value->GetValueKind() == ovak::VK_STRING) {
                VString s;
                value->GetString(s);
                texts.push_back(DocText(s));
                continue;
            }
            char buffer[40];
            // Thirteen significant digits match the expected texts, such as 1.333333333333, and a
            // whole result like 4 prints without decimals.
            std::snprintf(buffer, sizeof buffer, "%.13g", value->GetReal());
            texts.push_back(buffer);
        }
        EXPECT_EQ(texts, c.results) << int(c.bits);
    }
}

TEST(QRFontTest, JustificationCodes)
{
    // A code is not the value it maps to: 9 gives 2 (right), while 2 gives 0. Only code 0 depends
    // on the column, going to 2 for numbers; 10 stays at 0 even there.
    const int16_t codes[][3] = {
        // code, without a column, with a number column (kind 1)
        {-1, 2, 2}, {9, 2, 2}, {0, 0, 2}, {10, 0, 0}, {1, 1, 1}, {11, 1, 1}, {12, 0, 0}, {2, 0, 0},
    };
    for (const auto& c : codes) {
        EXPECT_EQ(VQRFontInfo::MapJustif(c[0]), c[1]) << c[0];
        EXPECT_EQ(VQRFontInfo::MapJustif(c[0], 1), c[2]) << c[0];
    }
    // Kind 0 does not count as a number column, so code 0 keeps its plain result.
    EXPECT_EQ(VQRFontInfo::MapJustif(0, 0), 0);
}

TEST(QRFontTest, BorderColoursAndThickness)
{
    VQRBorder border;
    border.SetColor(VQRBorder::kTop, -1);
    // The top byte is dropped, but -1 has to survive as "no colour". This value is negative as
    // well, so the sign alone cannot mark a missing colour.
    border.SetColor(VQRBorder::kLeft, int32_t(0xFF123456));
    EXPECT_EQ(border.GetColor(VQRBorder::kTop), -1);
    EXPECT_EQ(border.GetColor(VQRBorder::kLeft), 0x123456);
    // No thickness was set here: an edge that was given a colour reads 0.25.
    EXPECT_EQ(border.GetLineThickness(VQRBorder::kLeft), 0.25);
    border.Clear();
    // Clear resets each edge to colour -1 and thickness 0, including those this test never
    // touched.
    for (int e = 0; e < VQRBorder::kEdgeCount; ++e) {
        EXPECT_EQ(border.GetColor(VQRBorder::EdgePosition(e)), -1);
        EXPECT_EQ(border.GetLineThickness(VQRBorder::EdgePosition(e)), 0.0);
    }
}

}   // namespace
