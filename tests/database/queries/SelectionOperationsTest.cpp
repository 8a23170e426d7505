// Whole-selection operations of a process's table context over a real
// engine base: distinct values with counts and at attribute paths of an
// object field, attribute paths and query lines on them, statistics (and the empty-selection rule),
// index scans, queries by a list of values (more values than one engine
// statement takes), named-set and named-selection destinations, deleting
// the records of a named set while another process holds one, and the
// table's user set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../support/EngineTestBase.h"
#include "../support/LanguageArray.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBQueryConversion.h"
#include "database/VDBSetRanges.h"
#include "database/VDBTableContextData.h"
#include "database/VDBTableContext_db8z.h"
#include "values/context/VDBLanguageContext.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONObjectValue.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"

namespace ovak {
namespace {

using enginetest::Array;
using enginetest::Def;

// One fixture record. Its place in kItems, counted from 1, is the item number the tests use, so
// new records belong at the end or the expected lists have to be renumbered.
struct Item {
    const char* fName;
    int32_t fQty;
    // Zero is a real duration and not a null: the washer stores 0 and still counts, so four of the
    // five records have a span.
    int64_t fSpanMs;      // < 0: null
    const char* fInfo;    // JSON text, null: no object
};

// Items(1): Name, Qty (indexed), Span (time), Info (object).
const Item kItems[] = {
    {"bolt", 5, 10000, R"({"color":"red","size":{"w":2}})"},
    {"nut", 3, 20000, R"({"color":"blue","tags":["a","b"]})"},
    {"bolt", 5, 30000, R"({"color":"red","size":{"w":4}})"},
    {"gear", 8, -1, nullptr},
    {"washer", 1, 0, R"({"tags":["b"]})"},
};

// Builds a small base with one table, opens a process on it and stores kItems. A test sets the
// current selection of fTable, runs one whole-selection operation and compares item numbers; fIDs
// translates between those numbers and record IDs, so no test depends on the IDs the engine hands
// out.
class SelectionOperationsTest : public ::testing::Test {
protected:
    // Works from the bottom up: base, table and index, then the opened database, then the process,
    // and the records last because they are created in the process's own engine context. A failed
    // ASSERT stops here and gtest then skips the test body, so tests may use fTable and fIDs
    // unchecked.
    void SetUp() override
    {
        ASSERT_TRUE(enginetest::CreateEngineBase("selops", fDir, fBase));
        VError err = VE_OK;
        fItems = VRefPtr<CDB8ZTable>(
            fBase->CreateTable(VString("Items"),
                               {Def("Name", DB8Z_String, 20), Def("Qty", DB8Z_Long), Def("Span", DB8Z_Duration),
                                Def("Info", DB8Z_Object)},
                               err),
            false);
        ASSERT_TRUE(fItems) << err;
        // Only Qty gets an index. The scan test needs it, and also relies on Name having none.
        VRefPtr<CDB8ZIndex> index(fBase->CreateIndex({fItems->GetField(2)}, false, VString("qty"), err), false);
        ASSERT_TRUE(index) << err;
        ASSERT_TRUE(fDatabase.Open(fBase.Get()));
        db_SetHostDatabase(fDatabase.Get());
        fEngine = VRefPtr<CDB8ZContext>(CDB8ZManager::Get()->NewContext(), false);
        fProcess = VRefPtr<VDBBaseContext_db8z>(new VDBBaseContext_db8z(fDatabase.Get(), fEngine.Get()), false);
        // The set and selection calls in the tests receive just fLanguage, so the process has to
        // be attached to it before they run.
        db_AttachBaseContext(&fLanguage, fProcess.Get());
        // A borrowed pointer: the context is obtained from fProcess and nothing here deletes it.
        // The cast gives null, and stops the test, if table 1 were served by another kind of
        // context.
        fTable = dynamic_cast<VDBTableContext_db8z_Table*>(fProcess->GetTableContext(1, true));
        ASSERT_NE(fTable, nullptr);
        for (const Item& item : kItems) {
            VRefPtr<CDB8ZRecord> r(fItems->NewRecord(fProcess->GetDB8ZBaseContext(), err), false);
            ASSERT_TRUE(r);
            ASSERT_EQ(r->SetFieldValue(1, VString(item.fName)), VE_OK);
            ASSERT_EQ(r->SetFieldValue(2, VLong(item.fQty)), VE_OK);
            // A negative span leaves the field unset, which is how the gear gets its null. Writing
            // 0 instead would raise the span count from 4 to 5.
            if (item.fSpanMs >= 0) {
                ASSERT_EQ(r->SetFieldValue(3, VDuration(item.fSpanMs)), VE_OK);
            }
            if (item.fInfo != nullptr) {
                // FromString's outcome is read through IsNull, so a typing mistake in the JSON of
                // kItems fails here with its text and not later as a puzzling query result.
                VJSONObjectValue object;
                object.FromString(VString(item.fInfo));
                ASSERT_FALSE(object.IsNull()) << item.fInfo;
                ASSERT_EQ(r->SetFieldValue(4, object), VE_OK);
            }
            ASSERT_EQ(r->Save(), VE_OK);
            // The ID is taken after the save and pushed in kItems order, so item n is fIDs[n - 1].
            fIDs.push_back(r->GetID());
        }
    }
    // Undoes SetUp backwards. The named lists go while the process is still attached to fLanguage,
    // then the process, its engine context and the database are let go, and the base is closed
    // last, once the table reference is dropped.
    void TearDown() override
    {
        fTable = nullptr;
        ens_ForgetProcessLists(&fLanguage);
        ens_ForgetInterprocessLists(&fLanguage);
        db_AttachBaseContext(&fLanguage, nullptr);
        fProcess = nullptr;
        fEngine = nullptr;
        db_SetHostDatabase(nullptr);
        fDatabase.Reset();
        fItems = nullptr;
        enginetest::CloseEngineBase(fBase, fDir);
    }

    // Makes the current selection these items (1-based, in that order).
    void Select(std::initializer_list<int> inItems)
    {
        VRefPtr<CDB8ZSelection> s(fItems->NewSelection(), false);
        // Item numbers start at 1 and fIDs at 0. A failed ASSERT leaves only this helper, not the
        // calling test, which would go on with its previous selection.
        for (int i : inItems)
            ASSERT_TRUE(s->AddRecordID(fIDs[size_t(i - 1)]));
        fTable->_SetCurrentSelection(s.Get());
    }
    // The items (1-based) of a selection in its order; none: {-1}.
    std::vector<int> ItemsOf(const CDB8ZSelection* inSelection) const
    {
        // Keeps "no selection" apart from "an empty selection", which gives an empty list. The
        // query for a missing field depends on that difference.
        if (inSelection == nullptr)
            return {-1};
        std::vector<int> out;
        // An ID that is not in fIDs makes find return the end, which with five records comes out
        // as item 6. No such item exists, so the comparison fails visibly instead of the ID being
        // dropped.
        for (int32_t id : inSelection->GetIDs())
            out.push_back(int(std::find(fIDs.begin(), fIDs.end(), id) - fIDs.begin()) + 1);
        return out;
    }
    std::vector<int> Selected() const { return ItemsOf(fTable->GetDB8ZSelection()); }
    // For results whose order is not part of the rule. It works on its own copy, so the caller's
    // list keeps its order.
    static std::vector<int> Sorted(std::vector<int> inItems)
    {
        std::sort(inItems.begin(), inItems.end());
        return inItems;
    }
    // Scope as the tests show it: 0 searches the whole table, 1 the current selection, 2 takes the
    // found records out of the selection, 3 adds them to it. Destination 0 is the current
    // selection, 1 a named set, 2 a named selection. A limit of 0 means no limit.
    static VDBQuerySettings Settings(int16_t inScope, int16_t inDestination = 0, int32_t inLimit = 0,
                                     const char* inName = "")
    {
        VDBQuerySettings s;
        s.fScope = inScope;
        s.fDestination = inDestination;
        s.fLimit = inLimit;
        s.fName = VString(inName);
        return s;
    }

    VDBLanguageContext fLanguage;
    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fItems;
    enginetest::EngineDatabase fDatabase;
    VRefPtr<CDB8ZContext> fEngine;
    VRefPtr<VDBBaseContext_db8z> fProcess;
    // Valid only while fProcess lives, so TearDown clears it first.
    VDBTableContext_db8z_Table* fTable = nullptr;
    std::vector<int32_t> fIDs;
};

TEST_F(SelectionOperationsTest, DistinctValuesWithCountsAndAtAttributePaths)
{
    // Without a selection nothing is touched.
    {
        // The array starts with one text, so leaving it alone can be told from emptying it; both
        // would look the same with an empty array. The call still reports success.
        Array names(CV_StrUnicodeArray);
        ASSERT_EQ(AddStringToArray(&names.fCell, VString("kept")), kCV_OK);
        EXPECT_TRUE(dbd_GetDistinctValues(fTable, &fLanguage, 1, &names.fCell, nullptr, nullptr));
        EXPECT_EQ(names.Texts(), std::vector<std::string>{"kept"});
    }
    Select({1, 2, 3, 4, 5});
    // Values as texts, numbers written as such ("5"): each array has the
    // kind of what it receives.
    struct {
        // Expected values are in ascending order with their counts at the same positions. Qty
        // holds 5, 3, 5, 8, 1, which gives 1, 3, 5, 8 with counts 1, 1, 2, 1. Records without the
        // path add no entry: color is counted three times although five records are selected. A
        // path found nowhere succeeds and leaves both arrays empty.
        int16_t fField;
        const char* fPath;
        uint8_t fArrayKind;
        std::vector<std::string> fValues;
        std::vector<double> fCounts;
    } cases[] = {
        {1, "", CV_StrUnicodeArray, {"bolt", "gear", "nut", "washer"}, {2, 1, 1, 1}},
        {2, "", CV_LongArray, {"1", "3", "5", "8"}, {1, 1, 2, 1}},
        {4, "color", CV_StrUnicodeArray, {"blue", "red"}, {1, 2}},
        {4, "size.w", CV_RealArray, {"2", "4"}, {1, 1}},
        {4, "tags", CV_StrUnicodeArray, {"a", "b"}, {1, 2}},          // array elements count one by one
        {4, "size.w.deeper", CV_StrUnicodeArray, {}, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fField) + " " + c.fPath);
        Array values(c.fArrayKind);
        Array counts(CV_LongArray);
        VString path(c.fPath);
        // An empty path in the table of cases stands for the field itself and is passed as a null
        // pointer, not as an empty string.
        EXPECT_TRUE(dbd_GetDistinctValues(fTable, &fLanguage, c.fField, &values.fCell, &counts.fCell,
                                          *c.fPath != 0 ? &path : nullptr));
        std::vector<std::string> texts;
        if (c.fArrayKind == CV_StrUnicodeArray) {
            texts = values.Texts();
        } else {
            // The cast to int drops the decimals that to_string would write for a double, 2.0
            // giving "2" and not "2.000000". It suits whole numbers only; a case with 2.5 would
            // compare as "2".
            for (double d : values.Numbers())
                texts.push_back(std::to_string(int(d)));
        }
        EXPECT_EQ(texts, c.fValues);
        EXPECT_EQ(counts.Numbers(), c.fCounts);
    }
    // Within a smaller selection, and without a counts array.
    Select({2, 5});
    Array names(CV_StrUnicodeArray);
    EXPECT_TRUE(dbd_GetDistinctValues(fTable, &fLanguage, 1, &names.fCell, nullptr, nullptr));
    EXPECT_EQ(names.Texts(), (std::vector<std::string>{"nut", "washer"}));
    // A field that does not exist, a path on a field that is no object.
    EXPECT_FALSE(dbd_GetDistinctValues(fTable, &fLanguage, 9, &names.fCell, nullptr, nullptr));
    VString path("color");
    EXPECT_FALSE(dbd_GetDistinctValues(fTable, &fLanguage, 1, &names.fCell, nullptr, &path));

    Select({1, 2, 3, 4, 5});
    Array paths(CV_StrUnicodeArray);
    // Each path is listed once however many records have it. The inner object "size" appears next
    // to its leaf "size.w", while the elements of "tags" add no paths of their own.
    EXPECT_TRUE(dbd_GetDistinctAttributePaths(fTable, 4, &paths.fCell));
    EXPECT_EQ(paths.Texts(), (std::vector<std::string>{"color", "size", "size.w", "tags"}));
    EXPECT_FALSE(dbd_GetDistinctAttributePaths(fTable, 2, &paths.fCell));
}

// The result cell as text with its kind ("9:4", "1:3.5", "11:30", "5:").
std::string Describe(const champvar_template<256>& inCell)
{
    VString text;
    // An undefined cell is not converted, so its text stays empty and the result is just the kind
    // and the colon.
    if (inCell.fKind != CV_Undefined)
        (void)CVToString(inCell, text);
    return std::to_string(int(inCell.fKind)) + ":" + text.ToStdString();
}

// First runs the functions over five records, then over no selection, where a count or a number
// has to come out as zero and not as a failure.
TEST_F(SelectionOperationsTest, StatisticsOverTheSelectionAndOfNoRecords)
{
    // Qty sums to 5 + 3 + 5 + 8 + 1 = 22, and 22 / 5 = 4.4. The longest span, 30000 ms, is
    // expected as 30. At "size.w" only items 1 and 3 have a value, so the sum is 2 + 4 = 6 and the
    // count 2. A refused function has to leave an undefined result.
    struct {
        int16_t fField;
        EStatisticalFunction fFunction;
        const char* fPath;
        bool fOK;
        uint8_t fKind;
        double fValue;
    } cases[] = {
        {2, eStatSum, "", true, CV_Real, 22},
        {2, eStatAverage, "", true, CV_Real, 4.4},
        {2, eStatMax, "", true, CV_Real, 8},
        {2, eStatMin, "", true, CV_Real, 1},
        {2, eStatSumSquares, "", true, CV_Real, 25 + 9 + 25 + 64 + 1},
        {2, eStatCount, "", true, CV_Long, 5},
        {3, eStatCount, "", true, CV_Long, 4},         // the null span does not count
        {3, eStatMax, "", true, CV_Time, 30},           // seconds
        {4, eStatSum, "size.w", true, CV_Real, 6},
        {4, eStatCount, "size.w", true, CV_Long, 2},
        {2, eStatStandardDeviation, "", false, CV_Undefined, 0},
        {2, eStatVariance, "", false, CV_Undefined, 0},
        {1, eStatSum, "", false, CV_Undefined, 0},      // texts have no sum
    };
    Select({1, 2, 3, 4, 5});
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fField) + " " + std::to_string(int(c.fFunction)) + " " + c.fPath);
        champvar_template<256> result{};
        // A fresh undefined cell per case keeps the kind of one result from passing for the next;
        // DisposeCV ends each round for the same cell.
        BuildEmptyCV(CV_Undefined, 0, &result);
        VString path(c.fPath);
        EXPECT_EQ(dbd_ComputeStatisticsOnSelection(fTable, c.fField, c.fFunction, fTable->GetDB8ZSelection(),
                                                   &result, *c.fPath != 0 ? &path : nullptr),
                  c.fOK);
        EXPECT_EQ(result.fKind, c.fKind);
        double value = 0;
        // A refused case skips the conversion, and value stays at the 0 its table line expects.
        if (c.fKind != CV_Undefined) {
            EXPECT_TRUE(CVToReal(result, &value, false));   // times in seconds
        }
        // Compares with gtest's tolerance of a few units in the last place, because 4.4 has no
        // exact binary form.
        EXPECT_DOUBLE_EQ(value, c.fValue);
        DisposeCV(&result);
    }

    // No selection: count 0, numbers 0.0, times 0, other fields undefined.
    struct {
        // The result is written as Describe gives it: kind, colon, text. Span gets a time as the
        // average of nothing, where Qty gets a real.
        int16_t fField;
        EStatisticalFunction fFunction;
        bool fOK;
        std::string fResult;
    } empty[] = {
        {2, eStatCount, true, "9:0"},
        {2, eStatSum, true, "1:0"},
        {2, eStatMax, true, "1:0"},
        {3, eStatAverage, true, "11:00:00:00"},
        {1, eStatSum, false, "5:"},
    };
    fTable->_SetCurrentSelection(nullptr);
    for (auto& c : empty) {
        SCOPED_TRACE(std::to_string(c.fField) + " " + std::to_string(int(c.fFunction)));
        champvar_template<256> result{};
        BuildEmptyCV(CV_Undefined, 0, &result);
        EXPECT_EQ(dbd_ComputeStatisticsOnSelection(fTable, c.fField, c.fFunction, nullptr, &result, nullptr), c.fOK);
        // Two characters are enough to tell the kinds apart: a real starts with "1:", a time with
        // "11", a long with "9:". The text after the kind is left out, so the way a zero time is
        // written does not matter; the number is checked below.
        EXPECT_EQ(Describe(result).substr(0, 2), c.fResult.substr(0, 2));
        if (c.fResult != "5:") {
            // Starts at -1 so that a conversion that writes nothing is not taken for the expected
            // 0.
            double value = -1;
            EXPECT_TRUE(CVToReal(result, &value, false));
            EXPECT_EQ(value, 0);
        }
        DisposeCV(&result);
    }
    // Standard deviation of no records leaves a numeric result untouched.
    champvar_template<256> untouched{};
    BuildEmptyCV(CV_Undefined, 0, &untouched);
    // With no selection this function reports success, unlike in the first table of cases, where
    // it is refused over real records. The cell's kind shows that nothing was written.
    EXPECT_TRUE(dbd_ComputeStatisticsOnSelection(fTable, 2, eStatStandardDeviation, nullptr, &untouched, nullptr));
    EXPECT_EQ(untouched.fKind, CV_Undefined);
}

// Ascending by Qty the items stand as 5 (1), 2 (3), 1 (5), 3 (5), 4 (8). The expected lists follow
// from walking this row from one end, under the given scope and limit.
TEST_F(SelectionOperationsTest, IndexScansInBothDirections)
{
    // Going down yields 4, 1, 3, 2, 5: the two bolts with quantity 5 are not reversed with the
    // rest, so a limit of 2 gives 4 and 1, not 4 and 3. With scope 1 the selection 4, 3, 2 comes
    // back in index order as 2, 3, 4.
    struct {
        bool fAscending;
        int16_t fScope;
        int32_t fLimit;
        std::vector<int> fBefore;
        std::vector<int> fAfter;   // items in index order
    } cases[] = {
        {true, 0, 2, {1}, {5, 2}},
        {false, 0, 2, {1}, {4, 1}},            // equal keys keep record order
        {false, 0, 0, {1}, {4, 1, 3, 2, 5}},
        {true, 1, 0, {4, 3, 2}, {2, 3, 4}},    // within the selection
        {true, 3, 1, {4}, {4, 5}},             // the first entry added to it
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fScope) + (c.fAscending ? " up" : " down"));
        Select({});
        {
            // Built by hand because Select takes a literal list and fBefore is a vector.
            VRefPtr<CDB8ZSelection> s(fItems->NewSelection(), false);
            for (int i : c.fBefore)
                ASSERT_TRUE(s->AddRecordID(fIDs[size_t(i - 1)]));
            fTable->_SetCurrentSelection(s.Get());
        }
        VDBQueryOutcome outcome;
        ASSERT_TRUE(dbd_ScanIndex(fTable, &fLanguage, 2, c.fAscending, Settings(c.fScope, 0, c.fLimit), &outcome));
        // With scope 3 only the members are checked, not where the added record lands. The other
        // scopes must deliver index order exactly.
        if (c.fScope == 3)
            EXPECT_EQ(Sorted(Selected()), Sorted(c.fAfter));
        else
            EXPECT_EQ(Selected(), c.fAfter);
        // After a scan the selection stands on its first record, position 0.
        EXPECT_EQ(fTable->GetCurrentSelectedRecordNumber(), 0);
    }
    // A field without index: nothing happens.
    Select({3});
    // Reports success although nothing is scanned, so the return value alone does not tell whether
    // the selection was replaced. The outcome pointer may be null.
    EXPECT_TRUE(dbd_ScanIndex(fTable, &fLanguage, 1, true, Settings(0), nullptr));
    EXPECT_EQ(Selected(), std::vector<int>{3});
}

// Records whose field equals one of the listed values are found. The selection each case starts
// from shows what the scope does with them.
TEST_F(SelectionOperationsTest, QueriesByAListOfValues)
{
    // The values are given as texts even for the numeric Qty, so they have to be converted to the
    // field's type: "5" finds items 1 and 3, "8" item 4, and "99" nothing without being an error.
    // "bolt" on the selection 3, 4 keeps 3 with scope 1 and leaves 4 with scope 2. The empty list
    // replaces the selection of item 1 by an empty one.
    struct {
        int16_t fField;
        std::vector<std::string> fValues;
        int16_t fScope;
        std::vector<int> fBefore;
        std::vector<int> fFound;
    } cases[] = {
        {2, {"5", "8", "99"}, 0, {}, {1, 3, 4}},
        {1, {"nut", "wash@"}, 0, {}, {2, 5}},     // the wildcard works
        {1, {"bolt"}, 1, {3, 4}, {3}},
        {1, {"bolt"}, 2, {3, 4}, {4}},
        {2, {}, 0, {1}, {}},                       // an empty array finds nothing
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fField) + " " + std::to_string(c.fValues.size()));
        Array values(CV_StrUnicodeArray);
        for (const std::string& v : c.fValues)
            ASSERT_EQ(AddStringToArray(&values.fCell, VString(v.c_str())), kCV_OK);
        VRefPtr<CDB8ZSelection> s(fItems->NewSelection(), false);
        for (int i : c.fBefore)
            ASSERT_TRUE(s->AddRecordID(fIDs[size_t(i - 1)]));
        fTable->_SetCurrentSelection(s.Get());
        EXPECT_TRUE(dbd_QueryWithArray(fTable, &fLanguage, c.fField, values.fCell, Settings(c.fScope), nullptr));
        // The order of found records is left open, so fFound has to be written in ascending order.
        EXPECT_EQ(Sorted(Selected()), c.fFound);
    }

    // More values than one engine statement takes, as long integers.
    Array many(CV_LongArray);
    // Puts 249 values that match nothing, 1000 to 1248, in front of the matching 8, and the 3
    // follows as number 251. Both hits lie at the very end, so a query that ran only its first
    // statement, or kept only the last result without joining them, could not be sure to find
    // items 2 and 4.
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(AddLongToArray(&many.fCell, i == 249 ? 8 : 1000 + i), kCV_OK);
    ASSERT_EQ(AddLongToArray(&many.fCell, 3), kCV_OK);
    EXPECT_TRUE(dbd_QueryWithArray(fTable, &fLanguage, 2, many.fCell, Settings(0), nullptr));
    EXPECT_EQ(Sorted(Selected()), (std::vector<int>{2, 4}));

    // No such field: false and an empty selection.
    EXPECT_FALSE(dbd_QueryWithArray(fTable, &fLanguage, 9, many.fCell, Settings(0), nullptr));
    // Empty and not null: ItemsOf would give -1 for a missing selection. The former result, items
    // 2 and 4, does not survive the failed call.
    EXPECT_EQ(Selected(), std::vector<int>{});
}

TEST_F(SelectionOperationsTest, NamedSetAndNamedSelectionDestinations)
{
    Array values(CV_LongArray);
    // Quantities 5, 3 and 1 match items 1, 3, 2 and 5. Only item 4, the current selection, is left
    // out, so a result that went to the current selection as well would show at once.
    for (int q : {5, 3, 1})
        ASSERT_EQ(AddLongToArray(&values.fCell, q), kCV_OK);
    Select({4});
    // The count is the smaller of the four matches and the limit: a limit of 3 gives 3, and 0
    // gives all four.
    struct {
        int16_t fDestination;
        int32_t fLimit;
        const char* fName;
        int fCount;
    } cases[] = {
        {1, 0, "found", 4},
        {1, 2, "<>shared", 2},
        {2, 0, "picked", 4},
        {2, 3, "<>picked", 3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.fName);
        VDBQueryOutcome outcome;
        EXPECT_TRUE(dbd_QueryWithArray(fTable, &fLanguage, 2, values.fCell, Settings(0, c.fDestination, c.fLimit,
                                                                                     c.fName),
                                       &outcome));
        // The -1 would show up in the comparison if the lookup reported success without setting a
        // count.
        int count = -1;
        if (c.fDestination == 1) {
            EXPECT_EQ(ens_cardinal(&fLanguage, VString(c.fName), &count), 0);
        } else {
            VRefPtr<VNamedSelection> named = sel_GetNamedSelection(&fLanguage, VString(c.fName));
            ASSERT_TRUE(named);
            count = named->Count();
        }
        EXPECT_EQ(count, c.fCount);
        // The current selection is not touched.
        EXPECT_EQ(Selected(), std::vector<int>{4});
    }
    // The set holds the found records themselves.
    bool in = false;
    // The membership check works on the table's current record, so the one selected record has to
    // be made current first.
    fTable->GotoSelectedRecord(0, 0);
    EXPECT_EQ(ens_isdedans_currentrecord(&fLanguage, VString("found"), &in), 0);
    EXPECT_FALSE(in);   // item 4 (quantity 8) was not found
}

// Query lines on attribute paths of the object field, alone and mixed with
// a plain criterion.
TEST_F(SelectionOperationsTest, QueryLinesOnAttributePaths)
{
    // Makes one criterion on table 1. The line takes over inValue, which callers create with new
    // and must not delete; a null pointer means comparison with null. The conjunction ties the
    // line to those before it: 1 is "and", 2 is "or", and 0 is for the first line.
    auto line = [](int16_t inField, const char* inPath, uint8_t inComparison, VValueSingle* inValue,
                   uint8_t inConjunction = 0) {
        VDBQueryLine l;
        l.fTable = GetCritHandle(short(1));
        l.fField = inField;
        l.fComparison = inComparison;
        l.fConjunction = inConjunction;
        // Cuts the path at its dots, "size.w" becoming "size" and "w". No dot follows the last
        // name, so it is added after the loop. An empty path leaves fPath empty, which makes the
        // line a plain field criterion.
        if (*inPath != 0) {
            VString path(inPath);
            VString name;
            // Characters of a VString are counted from 1, hence the inclusive upper bound.
            for (VIndex i = 1; i <= path.GetLength(); ++i) {
                if (path.GetUniChar(i) == '.') {
                    l.fPath.push_back(name);
                    name.Clear();
                } else {
                    name.AppendUniChar(path.GetUniChar(i));
                }
            }
            l.fPath.push_back(name);
        }
        l.fValue.reset(inValue);
        return l;
    };
    struct Case {
        const char* fName;
        std::vector<VDBQueryLine> fLines;
        std::vector<int> fFound;
    };
    std::vector<Case> cases;
    // Lines are moved the whole way into the case because each one holds the value it took over.
    // That is also why the blocks below fill a vector line by line.
    auto add = [&](const char* inName, std::vector<VDBQueryLine> inLines, std::vector<int> inFound) {
        cases.push_back(Case{inName, std::move(inLines), std::move(inFound)});
    };
    {
        std::vector<VDBQueryLine> l;
        l.push_back(line(4, "color", kQueryLine_Equal, new VString("RED")));
        add("equal, any case", std::move(l), {1, 3});
    }
    {
        std::vector<VDBQueryLine> l;
        l.push_back(line(4, "color", kQueryLine_Equal, new VString("b@")));
        add("wildcard", std::move(l), {2});
    }
    {
        std::vector<VDBQueryLine> l;
        // The comparison is strict: the width 2 of item 1 is out, the 4 of item 3 is in.
        l.push_back(line(4, "size.w", kQueryLine_Greater, new VLong(2)));
        add("number at depth", std::move(l), {3});
    }
    {
        std::vector<VDBQueryLine> l;
        // Both ways of missing count as null: item 4 has no object at all, item 5 has one without
        // a color.
        l.push_back(line(4, "color", kQueryLine_Equal, nullptr));
        add("missing equals null", std::move(l), {4, 5});
    }
    {
        std::vector<VDBQueryLine> l;
        l.push_back(line(4, "color", kQueryLine_NotEqual, new VString("red")));
        add("not equal keeps missing paths", std::move(l), {2, 4, 5});
    }
    {
        std::vector<VDBQueryLine> l;
        // The "e" occurs in both "red" and "blue". Items 4 and 5 have no text to search and stay
        // out, unlike with "not equal" above.
        l.push_back(line(4, "color", kQueryLine_Contains, new VString("e")));
        add("contains", std::move(l), {1, 2, 3});
    }
    {
        std::vector<VDBQueryLine> l;
        l.push_back(line(4, "color", kQueryLine_Equal, new VString("red")));
        // Read left to right: red gives 1 and 3, "and width below 3" leaves 1, "or washer" adds 5.
        // Grouping the last two lines first would need red for the washer too and find only item
        // 1.
        l.push_back(line(4, "size.w", kQueryLine_Less, new VReal(3), 1));
        l.push_back(line(1, "", kQueryLine_Equal, new VString("washer"), 2));
        add("with a plain criterion, left to right", std::move(l), {1, 5});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.fName);
        Select({});
        EXPECT_TRUE(dbq_Query(fTable, &fLanguage, c.fLines, Settings(0)));
        EXPECT_EQ(Sorted(Selected()), c.fFound);
    }
    // A path on a field that holds no object cannot be converted.
    std::vector<VDBQueryLine> wrong;
    // Name holds text, so the whole query is refused instead of the line being ignored.
    wrong.push_back(line(1, "color", kQueryLine_Equal, new VString("red")));
    EXPECT_FALSE(dbq_Query(fTable, &fLanguage, wrong, Settings(0)));
}

TEST_F(SelectionOperationsTest, DeletingTheRecordsOfANamedSet)
{
    // Another process holds item 2.
    VRefPtr<CDB8ZBaseContext> other(fBase->NewContext(), false);
    VError err = VE_OK;
    VRefPtr<CDB8ZRecord> held(fItems->LoadRecord(fIDs[1], DB8Z_Lock, other.Get(), err), false);
    // A record that is not read-only shows that the lock was really obtained. Without it the
    // deletion would take all three records and the counts below would mean nothing.
    ASSERT_TRUE(held && !held->IsReadOnly());

    // A mixed order on purpose: after items 1 and 3 are gone the rest must read 5, 2, 4, which
    // shows that the selection is thinned out and not rebuilt.
    Select({5, 1, 2, 3, 4});
    VRefPtr<CDB8ZSet> engine(fItems->NewSet(), false);
    for (int i : {1, 2, 3})
        ASSERT_TRUE(engine->Set(fIDs[size_t(i - 1)]));
    VRefPtr<VNamedSet> set = VNamedSet::Create(1, VString("doomed"), engine.Get(), -1, -1);
    ASSERT_TRUE(set);
    int32_t notDeleted = -1;
    // Succeeds even though one record could not be deleted; the caller learns of that through
    // notDeleted. Of the items 1, 2 and 3 the locked 2 remains, so five records become three.
    ASSERT_TRUE(dbd_DeleteRecordsInSet(fTable, &fLanguage, set.Get(), &notDeleted));
    EXPECT_EQ(notDeleted, 1);
    EXPECT_EQ(fTable->CountRecords(), 3);
    // The deleted records left the selection; the held one stayed.
    EXPECT_EQ(Selected(), (std::vector<int>{5, 2, 4}));
    // The named set holds what was deleted, "LockedSet" what was not.
    EXPECT_EQ(set->Count(), 2);
    // The set still answers for the IDs of records that no longer exist, so it serves as a list of
    // what was deleted.
    EXPECT_TRUE(set->IsSelected(fIDs[0]) && set->IsSelected(fIDs[2]) && !set->IsSelected(fIDs[1]));
    ASSERT_NE(fTable->GetLockedSet(), nullptr);
    EXPECT_EQ(fTable->GetLockedSet()->CountRecords(), 1);
    EXPECT_TRUE(fTable->GetLockedSet()->IsOn(fIDs[1]));
    // The language sees it as the process's named set.
    int count = -1;
    EXPECT_EQ(ens_cardinal(&fLanguage, VString("LockedSet"), &count), 0);
    EXPECT_EQ(count, 1);
    // Gives up the lock, so that item 2 staying in the next part is due to the read-only table
    // alone.
    held = nullptr;

    // A read-only table deletes nothing and reports every record.
    fTable->SetReadOnly(true);
    VRefPtr<CDB8ZSet> rest(fItems->NewSet(), false);
    // Items 2 and 4 both still exist here, so both have to be reported.
    ASSERT_TRUE(rest->Set(fIDs[1]) && rest->Set(fIDs[3]));
    VRefPtr<VNamedSet> second = VNamedSet::Create(1, VString("rest"), rest.Get(), -1, -1);
    ASSERT_TRUE(dbd_DeleteRecordsInSet(fTable, &fLanguage, second.Get(), &notDeleted));
    EXPECT_EQ(notDeleted, 2);
    EXPECT_EQ(fTable->CountRecords(), 3);
    // Consistent with the rule above: nothing was deleted, so the set ends up empty.
    EXPECT_EQ(second->Count(), 0);
    fTable->SetReadOnly(false);

    // A set of another table is refused.
    VRefPtr<VNamedSet> foreign = VNamedSet::Create(2, VString("x"));
    // The base has no table 2, so Create may give nothing back; the refusal is checked only when
    // there is a set to pass.
    if (foreign) {
        EXPECT_FALSE(dbd_DeleteRecordsInSet(fTable, &fLanguage, foreign.Get(), &notDeleted));
    }
}

// With false GetUserSet only looks and may give null, with true it makes the set on first use and
// later returns the same one. Reinit drops it, so the borrowed pointer is not used after that
// call.
TEST_F(SelectionOperationsTest, TheUserSetIsMadeOnDemandAndDroppedByReinit)
{
    EXPECT_EQ(fTable->GetUserSet(false), nullptr);
    VNamedSet* made = fTable->GetUserSet(true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName().ToStdString(), "UserSet");
    EXPECT_EQ(made->GetTableNumber(), 1);
    EXPECT_EQ(fTable->GetUserSet(true), made);
    fTable->Reinit();
    EXPECT_EQ(fTable->GetUserSet(false), nullptr);
}

}  // namespace
}  // namespace ovak
