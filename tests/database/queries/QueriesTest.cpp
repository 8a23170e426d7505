// Queries and sorts through a process's table context over a real engine
// base: the modes that combine found records with the current selection,
// the destinations and limits, a formula the engine cannot take evaluated
// record by record with the engine's result, and sorts by several fields
// and by formula, and arrays moved to and from the selection; named sets
// and selections as destinations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

#include "../support/CounterProbe.h"
#include "../support/EngineTestBase.h"
#include "../support/LanguageArray.h"
#include "InterpreterHarness.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBSelectionArrays.h"
#include "database/VDBSetRanges.h"
#include "database/VDBTableContextQueries.h"
#include "database/VDBTableContext_db8z.h"
#include "database/VSortLines.h"
#include "values/context/VDBLanguageServices.h"
#include "values/context/VLanguageErrors.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "values/context/VMethodInfo.h"
#include "platform/core/VError.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"

namespace ovak {
namespace {

using enginetest::Array;
using enginetest::Def;

class Method : public VMethodInfo {
public:
    explicit Method(const VString& inName) : fName(inName) {}
    void GetName(VString& outName) const override { outName = fName; }
    bool IsVisible(bool) const override { return true; }
    bool Is8ZActionAllowed() const override { return false; }
    VString fName;
};

class QueryDatabase : public V8ZDatabase_engine {
public:
    using V8ZDatabase_engine::V8ZDatabase_engine;
    bool WithDotSyntax() const override { return true; }
    VMethodInfo* RetainRunnableMethodInfo(const VString& inName) const override
    {
        std::string n = inName.ToStdString();
        for (char& c : n)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return fMethods.count(n) != 0 ? new Method(inName) : nullptr;
    }
    std::set<std::string> fMethods;
};

// People(1): Name (alpha), Age (long), Grp (long), Data (BLOB). Six people aged 1..6,
// named "p1".."p6" except "smith" for 3, in group age % 2.
class QueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(enginetest::CreateEngineBase("qry", fDir, fBase));
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> people(
            fBase->CreateTable(VString("People"),
                               {Def("Name", DB8Z_String, 40), Def("Age", DB8Z_Long), Def("Grp", DB8Z_Long),
                                Def("Data", DB8Z_Blob)},
                               err),
            false);
        ASSERT_TRUE(people);
        fDatabase = VRefPtr<QueryDatabase>(new QueryDatabase(fBase.Get(), true), false);
        ASSERT_TRUE(fDatabase->_Init_CritHandles());
        db_SetHostDatabase(fDatabase.Get());
        fEngine = VRefPtr<CDB8ZContext>(CDB8ZManager::Get()->NewContext(), false);
        fProcess = VRefPtr<VDBBaseContext_db8z>(new VDBBaseContext_db8z(fDatabase.Get(), fEngine.Get()), false);
        db_AttachBaseContext(&fHarness.Context(), fProcess.Get());
        fProcess->GetDB8ZBaseContext()->SetAttachedData(static_cast<VDBLanguageContext*>(&fHarness.Context()));
        fTable = dynamic_cast<VDBTableContext_db8z_Table*>(fProcess->GetTableContext(1, true));
        ASSERT_NE(fTable, nullptr);
        for (int i = 1; i <= 6; ++i) {
            VRefPtr<CDB8ZRecord> r(people->NewRecord(fProcess->GetDB8ZBaseContext(), err), false);
            ASSERT_TRUE(r);
            ASSERT_EQ(r->SetFieldValue(1, VString(i == 3 ? "smith" : ("p" + std::to_string(i)).c_str())), VE_OK);
            ASSERT_EQ(r->SetFieldValue(2, VLong(i)), VE_OK);
            ASSERT_EQ(r->SetFieldValue(3, VLong(i % 2)), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
            fIDs.push_back(r->GetID());
        }
    }
    void TearDown() override
    {
        for (calcrec** f : fFormulas)
            DisposeFormula(f);
        fTable = nullptr;
        db_AttachBaseContext(&fHarness.Context(), nullptr);
        fProcess = nullptr;
        fEngine = nullptr;
        db_SetHostDatabase(nullptr);
        fDatabase = nullptr;
        enginetest::CloseEngineBase(fBase, fDir);
    }

    void AddMethod(const std::string& inName, const std::string& inText)
    {
        std::string lower = inName;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        fDatabase->fMethods.insert(lower);
        fHarness.AddMethod(inName, inText);
    }
    calcrec** Formula(const std::string& inText)
    {
        CParser parser(true, fDatabase.Get(), false, interp_test::EnglishLanguage(), CParser::kObjectSyntaxFromDatabase);
        EXPECT_EQ(parser.Parse(GetCritHandle(short(1)), VString(inText.c_str()), false, nullptr), 0) << inText;
        calcrec** f = parser.CreateFormula();
        EXPECT_NE(f, nullptr);
        fFormulas.push_back(f);
        return f;
    }
    // Makes the current selection the people of these ages, in that order.
    void Select(std::initializer_list<int> inAges)
    {
        VRefPtr<CDB8ZSelection> s(fTable->GetDB8ZTable()->NewSelection(), false);
        for (int a : inAges)
            ASSERT_TRUE(s->AddRecordID(fIDs[size_t(a - 1)]));
        fTable->_SetCurrentSelection(s.Get());
    }
    // The ages of the current selection, in its order (none: {-1}).
    std::vector<int> Ages() const
    {
        CDB8ZSelection* s = fTable->GetDB8ZSelection();
        if (s == nullptr)
            return {-1};
        std::vector<int> out;
        for (int32_t id : s->GetIDs())
            out.push_back(int(std::find(fIDs.begin(), fIDs.end(), id) - fIDs.begin()) + 1);
        return out;
    }
    static std::vector<int> Sorted(std::vector<int> inAges)
    {
        std::sort(inAges.begin(), inAges.end());
        return inAges;
    }
    int CurrentAge() const
    {
        CDB8ZRecord* r = fTable->GetCurrentDB8ZRecord();
        return r != nullptr ? int(r->GetFieldValue(2)->GetLong()) : -1;
    }
    static VDBQuerySettings Settings(int16_t inScope, int16_t inDestination = 0, int32_t inLimit = 0)
    {
        VDBQuerySettings s;
        s.fScope = inScope;
        s.fDestination = inDestination;
        s.fLimit = inLimit;
        return s;
    }

    interp_test::Harness fHarness;
    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<QueryDatabase> fDatabase;
    VRefPtr<CDB8ZContext> fEngine;
    VRefPtr<VDBBaseContext_db8z> fProcess;
    VDBTableContext_db8z_Table* fTable = nullptr;
    std::vector<int32_t> fIDs;
    std::vector<calcrec**> fFormulas;
};

struct ModeCase {
    int16_t fScope;
    std::vector<int> fBefore;   // empty: no current selection
    std::vector<int> fAfter;    // sorted ages
    int fFirst;                 // age of the current record, -1 none
};

// "[People]Age>3" (ages 4, 5, 6) by mode, against an optional selection.
const ModeCase kModes[] = {
    {0, {1, 2}, {4, 5, 6}, 4},
    {1, {2, 5, 6, 1}, {5, 6}, 5},
    {2, {6, 1, 4, 2}, {1, 2}, 1},
    {3, {2, 1}, {1, 2, 4, 5, 6}, 1},
    {3, {5, 1}, {1, 4, 5, 6}, 1},      // the union's first record is not the first found
    {1, {}, {}, -1},                   // within no selection: nothing runs
    {2, {}, {}, -1},
};

TEST_F(QueriesTest, ModesCombineTheFoundRecordsWithTheCurrentSelection)
{
    int methods = 0;
    for (bool sequential : {false, true}) {
        for (const ModeCase& c : kModes) {
            SCOPED_TRACE(std::to_string(c.fScope) + (sequential ? " sequential" : " engine"));
            fTable->_SetCurrentSelection(nullptr);
            if (!c.fBefore.empty()) {
                VRefPtr<CDB8ZSelection> s(fTable->GetDB8ZTable()->NewSelection(), false);
                for (int a : c.fBefore)
                    ASSERT_TRUE(s->AddRecordID(fIDs[size_t(a - 1)]));
                fTable->_SetCurrentSelection(s.Get());
            }
            VDBQueryOutcome outcome;
            bool ok;
            if (sequential) {
                // A method the engine cannot take, true at the scan positions
                // of the people older than 3: the process evaluates it.
                std::vector<int> scanned =
                    c.fScope == 1 || c.fScope == 2 ? c.fBefore : std::vector<int>{1, 2, 3, 4, 5, 6};
                std::string test = "(1=0)";
                for (size_t k = 0; k < scanned.size(); ++k)
                    if (scanned[k] > 3)
                        test += " | (<>i=" + std::to_string(k + 1) + ")";
                std::string name = "Older" + std::to_string(++methods);
                AddMethod(name, "<>i:=<>i+1\n$0:=" + test);
                ASSERT_EQ(fHarness.Run("<>i:=0"), 0);
                ok = dbq_QueryByFormula(fTable, &fHarness.Context(), Formula(name), 0, nullptr,
                                        Settings(c.fScope), &outcome);
                EXPECT_EQ(outcome.fRanSequentially, !c.fBefore.empty() || c.fScope == 0 || c.fScope == 3);
            } else {
                ok = dbq_QueryByFormula(fTable, &fHarness.Context(), Formula("[People]Age>3"), 0, nullptr,
                                        Settings(c.fScope), &outcome);
                EXPECT_FALSE(outcome.fRanSequentially);
            }
            EXPECT_TRUE(ok);
            EXPECT_EQ(Sorted(Ages()), c.fAfter);
            EXPECT_EQ(CurrentAge(), c.fFirst);
        }
    }
}

TEST_F(QueriesTest, DestinationsAndLimits)
{
    AddMethod("Always", "$0:=(1=1)");
    struct {
        const char* fFormula;
        int16_t fDestination;
        int32_t fLimit;
        int32_t fCount;
        std::vector<int> fSelection;   // {-1}: the selection is left alone
    } cases[] = {
        {"[People]Age>0", 3, 4, 4, {1, 2}},
        {"[People]Age>0", 3, 0, 6, {1, 2}},
        {"[People]Age>9", 3, 0, 0, {1, 2}},
        {"[People]Age>0", 0, 2, 2, {1, 2}},
        {"Always", 3, 4, 4, {1, 2}},      // the scan stops at the limit
        {"Always", 0, 3, 3, {1, 2, 3}},
        {"Always", 3, 0, 6, {1, 2}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.fFormula) + " " + std::to_string(c.fDestination) + " " + std::to_string(c.fLimit));
        Select({1, 2});
        VDBQueryOutcome outcome;
        EXPECT_TRUE(dbq_QueryByFormula(fTable, &fHarness.Context(), Formula(c.fFormula), 0, nullptr,
                                       Settings(0, c.fDestination, c.fLimit), &outcome));
        EXPECT_EQ(outcome.fCount, c.fCount);
        EXPECT_EQ(Ages(), c.fSelection);
    }
    // Named sets and selections receive the found records (the engine's or
    // the sequential ones), reduced to the limit; the selection is kept.
    struct {
        const char* fFormula;
        int16_t fDestination;
        int32_t fLimit;
        const char* fName;
        int fCount;
    } named[] = {
        {"[People]Age>2", 1, 0, "older", 4},
        {"Always", 1, 2, "<>two", 2},
        {"[People]Age>2", 2, 3, "picked", 3},
        {"Always", 2, 0, "everyone", 6},
    };
    for (auto& c : named) {
        SCOPED_TRACE(c.fName);
        Select({1, 2});
        VDBQuerySettings settings = Settings(0, c.fDestination, c.fLimit);
        settings.fName = VString(c.fName);
        EXPECT_TRUE(dbq_QueryByFormula(fTable, &fHarness.Context(), Formula(c.fFormula), 0, nullptr, settings, nullptr));
        int count = -1;
        if (c.fDestination == 1) {
            EXPECT_EQ(ens_cardinal(&fHarness.Context(), VString(c.fName), &count), 0);
        } else {
            VRefPtr<VNamedSelection> selection = sel_GetNamedSelection(&fHarness.Context(), VString(c.fName));
            ASSERT_TRUE(selection);
            count = selection->Count();
        }
        EXPECT_EQ(count, c.fCount);
        EXPECT_EQ(Ages(), (std::vector<int>{1, 2}));
    }
    ens_ForgetProcessLists(&fHarness.Context());
    ens_ForgetInterprocessLists(&fHarness.Context());
}

TEST_F(QueriesTest, ASequentialQueryStopsOnTheFirstFailingEvaluation)
{
    // A method name that no method runs under: the first evaluation fails
    // and an empty result is installed.
    fDatabase->fMethods.insert("broken");
    Select({1, 2});
    VDBQueryOutcome outcome;
    EXPECT_FALSE(dbq_QueryByFormula(fTable, &fHarness.Context(), Formula("Broken"), 0, nullptr, Settings(0), &outcome));
    EXPECT_TRUE(outcome.fRanSequentially);
    EXPECT_EQ(Ages(), std::vector<int>{});
    EXPECT_EQ(CurrentAge(), -1);
    VErrorContext::Current().Clear();

    // A record of the scanned selection that no longer exists: -10503.
    Select({1, 2});
    ASSERT_EQ(fTable->GetDB8ZTable()->DeleteRecord(fIDs[0], fProcess->GetDB8ZBaseContext()), VE_OK);
    AddMethod("Yes", "$0:=(1=1)");
    EXPECT_FALSE(dbq_QueryByFormula(fTable, &fHarness.Context(), Formula("Yes"), 0, nullptr, Settings(1), nullptr));
    bool raised = false;
    VErrorContext& stack = VErrorContext::Current();
    for (size_t i = 1; i <= stack.GetCount(); ++i)
        raised = raised || stack.GetNth(i)->GetError() == LanguageErrorCode(kDBErr_RecordNotLoadable);
    EXPECT_TRUE(raised);
    VErrorContext::Current().Clear();
}

// Formulas the engine cannot take, run record after record: from its
// second record on a formula runs decoded, and every kind of value gives
// the selection the evaluator gives (texts with accents, dates,
// parameters, several calls combined).
TEST_F(QueriesTest, FormulasRunRecordByRecordSelectAsTheEvaluatorDoes)
{
    fHarness.SetTables(fDatabase.Get());
    AddMethod("Txt", "$0:=[People]Name");
    AddMethod("Accented", "$0:=\"\u00e9\"+[People]Name");
    AddMethod("Day", "$0:=Add to date(!2020-01-01!;0;0;[People]Age)");
    AddMethod("Parity", "$0:=[People]Grp");
    AddMethod("Older", "$0:=[People]Age>$1");
    // Calls compared with constants go to the engine: a test of a call
    // alone, first, keeps the formula in the process.
    AddMethod("Yes", "$0:=True");
    ASSERT_EQ(fHarness.Run("<>limit:=2"), 0);
    const struct {
        const char* fFormula;
        std::vector<int> fAges;
    } cases[] = {
        {"Yes & (Txt=\"SMITH\")", {3}},
        {"Yes & (Txt>\"p3\")", {3, 4, 5, 6}},
        {"Yes & (Txt#\"smith\")", {1, 2, 4, 5, 6}},
        {"Yes & (Accented=\"\u00e9smith\")", {3}},
        {"Yes & (Accented=\"esmith\")", {3}},   // accents do not count
        {"Yes & (Accented>\"\u00e9p4\")", {3, 5, 6}},
        {"Yes & (Day>!2020-01-04!)", {4, 5, 6}},
        {"Yes & (Day=!2020-01-03!)", {2}},
        {"Yes & Older(3)", {4, 5, 6}},
        {"Yes & Older(<>limit+2)", {5, 6}},
        {"Yes & ((Parity=1) | (Txt=\"smith\"))", {1, 3, 5}},
        {"Yes & ((Txt#\"smith\") & (Day<!2020-01-04!))", {1, 2}},
        {"Yes & Older(1) & Not(Older(4))", {2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fFormula);
        Select({1, 2});
        VDBQueryOutcome outcome;
        EXPECT_TRUE(
            dbq_QueryByFormula(fTable, &fHarness.Context(), Formula(c.fFormula), 0, nullptr, Settings(0), &outcome));
        EXPECT_TRUE(outcome.fRanSequentially);
        EXPECT_EQ(Sorted(Ages()), c.fAges);
    }
}

// The scan reads each record into one the formula let go of: a change the
// formula made to a record, never saved, reaches neither the next record
// nor the file.
TEST_F(QueriesTest, ARecordChangedByTheFormulaLeavesTheNextOnesAsStored)
{
    fHarness.SetTables(fDatabase.Get());
    AddMethod("Bump", "[People]Age:=[People]Age+100\n[People]Name:=\"x\"\n$0:=[People]Age>103");
    AddMethod("Plain", "$0:=([People]Age<100) & ([People]Name#\"x\")");
    for (const char* formula : {"Bump", "Plain"}) {
        SCOPED_TRACE(formula);
        EXPECT_TRUE(
            dbq_QueryByFormula(fTable, &fHarness.Context(), Formula(formula), 0, nullptr, Settings(0), nullptr));
    }
    EXPECT_EQ(Sorted(Ages()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    VError err = VE_OK;
    for (int i = 0; i < 6; ++i) {
        VRefPtr<CDB8ZRecord> r(
            fTable->GetDB8ZTable()->LoadRecord(fIDs[size_t(i)], DB8Z_ReadOnly, fProcess->GetDB8ZBaseContext(), err),
            false);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->GetFieldValue(2)->GetLong(), i + 1);
    }
}

TEST_F(QueriesTest, QueryByLines)
{
    std::vector<VDBQueryLine> lines(2);
    lines[0].fTable = GetCritHandle(short(1));
    lines[0].fField = 2;
    lines[0].fComparison = kQueryLine_GreaterOrEqual;
    lines[0].fValue = std::make_unique<VLong>(3);
    lines[1].fTable = GetCritHandle(short(1));
    lines[1].fField = 3;
    lines[1].fComparison = kQueryLine_Equal;
    lines[1].fConjunction = 1;
    lines[1].fValue = std::make_unique<VLong>(0);
    EXPECT_TRUE(dbq_Query(fTable, &fHarness.Context(), lines, Settings(0)));
    EXPECT_EQ(Sorted(Ages()), (std::vector<int>{4, 6}));
    Select({6, 5});
    EXPECT_TRUE(dbq_Query(fTable, &fHarness.Context(), lines, Settings(2)));
    EXPECT_EQ(Ages(), std::vector<int>{5});
}

TEST_F(QueriesTest, SortsOnSeveralFieldsAndByFormula)
{
    auto field = [](int16_t inField, bool inAscending) {
        VDBSortLine l;
        l.fTable = GetCritHandle(short(1));
        l.fField = inField;
        l.fAscending = inAscending;
        return l;
    };
    Select({1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(dbq_SortCurrentSelection(fTable, &fHarness.Context(), {field(1, false)}));
    EXPECT_EQ(Ages(), (std::vector<int>{3, 6, 5, 4, 2, 1}));   // "smith" first
    EXPECT_TRUE(dbq_SortCurrentSelection(fTable, &fHarness.Context(), {field(3, true), field(2, false)}));
    EXPECT_EQ(Ages(), (std::vector<int>{6, 4, 2, 5, 3, 1}));
    EXPECT_TRUE(dbq_SortCurrentSelection(fTable, &fHarness.Context(), {field(3, false), field(2, true)}));
    EXPECT_EQ(Ages(), (std::vector<int>{1, 3, 5, 2, 4, 6}));

    // A formula key: each call gives a smaller key, so ascending reverses the order.
    AddMethod("Rank", "<>k:=<>k+1\n$0:=-<>k");
    ASSERT_EQ(fHarness.Run("<>k:=0"), 0);
    VDBSortLine byFormula;
    byFormula.fTable = GetCritHandle(short(1));
    byFormula.fFormula = Formula("Rank");
    EXPECT_TRUE(dbq_SortCurrentSelection(fTable, &fHarness.Context(), {byFormula}));
    EXPECT_EQ(Ages(), (std::vector<int>{6, 4, 2, 5, 3, 1}));

    // No lines: refused; no selection: nothing to do.
    EXPECT_FALSE(dbq_SortCurrentSelection(fTable, &fHarness.Context(), {}));
    fTable->_SetCurrentSelection(nullptr);
    EXPECT_TRUE(dbq_SortCurrentSelection(fTable, &fHarness.Context(), {field(2, true)}));
}

TEST_F(QueriesTest, ArraysToAndFromTheSelection)
{
    VDB8ZTableProxy* people = GetCritHandle(short(1));
    Array ages(CV_LongArray), names(CV_StrUnicodeArray), numbers(CV_LongArray);
    // A range of the selection, record numbers included.
    Select({5, 3, 1, 6});
    ASSERT_TRUE(dbarr_SelectionToArrays(fProcess.Get(), {{&ages.fCell, people, 2}, {&numbers.fCell, people, 0}}, 1, 2));
    ASSERT_EQ(ages.Count(), 2);
    EXPECT_EQ(GetLongFromArray(ages.fCell, 1), 3);
    EXPECT_EQ(GetLongFromArray(ages.fCell, 2), 1);
    EXPECT_EQ(GetLongFromArray(numbers.fCell, 1), fIDs[2]);
    // Out of range bounds: from the start to the end, or nothing.
    ASSERT_TRUE(dbarr_SelectionToArrays(fProcess.Get(), {{&ages.fCell, people, 2}}, 0, 99));
    EXPECT_EQ(ages.Count(), 4);
    ASSERT_TRUE(dbarr_SelectionToArrays(fProcess.Get(), {{&ages.fCell, people, 2}}, -1, -1));
    EXPECT_EQ(ages.Count(), 0);

    // Arrays of 3 elements over a selection of 2: two updated, one created.
    Array newAges(CV_LongArray), newNames(CV_StrUnicodeArray);
    for (int v : {20, 30, 40})
        ASSERT_EQ(AddLongToArray(&newAges.fCell, v), kCV_OK);
    for (const char* n : {"b", "c", "d"})
        ASSERT_EQ(AddStringToArray(&newNames.fCell, VString(n)), kCV_OK);
    Select({2, 3});
    ASSERT_TRUE(dbarr_ArraysToSelection(fProcess.Get(), {{&newAges.fCell, people, 2}, {&newNames.fCell, people, 1}}));
    ASSERT_EQ(fTable->CountSelectedRecords(), 3);
    ASSERT_TRUE(dbarr_SelectionToArrays(fProcess.Get(), {{&ages.fCell, people, 2}, {&names.fCell, people, 1}}, 0, -1));
    ASSERT_EQ(ages.Count(), 3);
    EXPECT_EQ(GetLongFromArray(ages.fCell, 1), 20);
    EXPECT_EQ(GetLongFromArray(ages.fCell, 3), 40);
    VString name;
    ASSERT_EQ(GetStringFromArray(&names.fCell, 3, name), kCV_OK);
    EXPECT_EQ(name.ToStdString(), "d");
    EXPECT_EQ(fTable->GetDB8ZSelection()->GetRecordID(1), fIDs[1]);

    // Unequal arrays: error 74, nothing written.
    Array three(CV_LongArray), four(CV_LongArray);
    for (int v : {7, 8, 9})
        ASSERT_EQ(AddLongToArray(&three.fCell, v), kCV_OK);
    for (int v : {7, 8, 9, 10})
        ASSERT_EQ(AddLongToArray(&four.fCell, v), kCV_OK);
    Select({1, 2, 3});
    EXPECT_FALSE(dbarr_ArraysToSelection(fProcess.Get(), {{&three.fCell, people, 2}, {&four.fCell, people, 3}}));
    VErrorContext& stack = VErrorContext::Current();
    ASSERT_GE(stack.GetCount(), 1u);
    EXPECT_EQ(stack.GetNth(stack.GetCount())->GetError(), LanguageErrorCode(kDBErr_ArraySizesDiffer));
    stack.Clear();
    EXPECT_EQ(fTable->CountSelectedRecords(), 3);
    ASSERT_TRUE(dbarr_SelectionToArrays(fProcess.Get(), {{&ages.fCell, people, 2}}, 0, -1));
    EXPECT_EQ(GetLongFromArray(ages.fCell, 1), 1);

    // A pair of another table is skipped; an empty list does nothing.
    ASSERT_TRUE(dbarr_ArraysToSelection(fProcess.Get(), {{&three.fCell, people, 2}, {&four.fCell, nullptr, 3}}));
    ASSERT_TRUE(dbarr_SelectionToArrays(fProcess.Get(), {{&ages.fCell, people, 2}}, 0, -1));
    EXPECT_EQ(GetLongFromArray(ages.fCell, 3), 9);
    EXPECT_FALSE(dbarr_ArraysToSelection(fProcess.Get(), {}));
}

namespace {

using CountingServices = ovak::enginetest::CounterProbe;

}  // namespace

// While a formula runs on records (so that a modal dialog is refused), the
// owner context counts it; the count is back to 0 afterwards.
TEST_F(QueriesTest, FormulasRunOnRecordsAreCountedWhileTheyRun)
{
    VDBLanguageContext owner;
    VDBLanguageContext nested(&owner);
    CountingServices services(&owner);
    nested.SetServices(&services);
    calcrec** formula = Formula("[People]Age>3");
    Select({1, 2});
    EXPECT_TRUE(dbq_ApplyFormula(fTable, &nested, formula));
    EXPECT_TRUE(dbq_QueryByFormulaSequentially(fTable, &nested, formula, Settings(0), nullptr));
    EXPECT_EQ(services.fSeen.size(), 2u + 6u);
    EXPECT_TRUE(std::all_of(services.fSeen.begin(), services.fSeen.end(), [](int32_t n) { return n == 1; }));
    EXPECT_EQ(owner.GetFormulaEvaluationCounter(), 0);
}

TEST_F(QueriesTest, AFormulaAppliedToTheSelection)
{
    AddMethod("Count", "<>n:=<>n+1");
    ASSERT_EQ(fHarness.Run("<>n:=0"), 0);
    // Another process holds the record aged 2: it is run, not saved, and
    // ends in "LockedSet".
    VRefPtr<CDB8ZBaseContext> other(fBase->NewContext(), false);
    VError err = VE_OK;
    VRefPtr<CDB8ZRecord> held(fTable->GetDB8ZTable()->LoadRecord(fIDs[1], DB8Z_Lock, other.Get(), err), false);
    ASSERT_TRUE(held && !held->IsReadOnly());
    Select({1, 2, 3});
    EXPECT_TRUE(dbq_ApplyFormula(fTable, &fHarness.Context(), Formula("Count")));
    EXPECT_EQ(fHarness.Real("<>n"), 3);
    ASSERT_NE(fTable->GetLockedSet(), nullptr);
    EXPECT_EQ(fTable->GetLockedSet()->CountRecords(), 1);
    EXPECT_TRUE(fTable->GetLockedSet()->IsOn(fIDs[1]));
    EXPECT_EQ(CurrentAge(), -1);
    held = nullptr;

    // A failing evaluation stops the run.
    fDatabase->fMethods.insert("broken");
    EXPECT_FALSE(dbq_ApplyFormula(fTable, &fHarness.Context(), Formula("Broken")));
    VErrorContext::Current().Clear();

    // An empty selection: nothing runs, "LockedSet" becomes empty.
    Select({});
    EXPECT_TRUE(dbq_ApplyFormula(fTable, &fHarness.Context(), Formula("Count")));
    EXPECT_EQ(fHarness.Real("<>n"), 3);
    EXPECT_EQ(fTable->GetLockedSet()->CountRecords(), 0);
}

TEST_F(QueriesTest, TheFirstRecordWithAValue)
{
    int32_t number = 0;
    VValueSingle* found = nullptr;
    EXPECT_TRUE(dbq_QuerySingle(fTable, 1, VString("smith"), false, &found, &number));
    EXPECT_EQ(number, fIDs[2]);
    ASSERT_NE(found, nullptr);
    VString text;
    found->GetString(text);
    EXPECT_EQ(text.ToStdString(), "smith");
    delete found;

    // Within the selection: only its records count; none without one.
    Select({1, 2});
    EXPECT_FALSE(dbq_QuerySingle(fTable, 2, VLong(4), true, nullptr, &number));
    EXPECT_EQ(number, -1);
    EXPECT_TRUE(dbq_QuerySingle(fTable, 2, VLong(2), true, nullptr, &number));
    EXPECT_EQ(number, fIDs[1]);
    fTable->_SetCurrentSelection(nullptr);
    EXPECT_FALSE(dbq_QuerySingle(fTable, 2, VLong(2), true, nullptr, &number));
    EXPECT_FALSE(dbq_QuerySingle(fTable, 9, VLong(2), false, nullptr, &number));   // no such field
}

// A copy of a formula, for the lists that take ownership of theirs.
calcrec** CopyOf(calcrec** inFormula)
{
    V8ZFormulaBuilder builder;
    EXPECT_TRUE(builder.PutFormula(inFormula));
    return builder.Create();
}

TEST_F(QueriesTest, SortListsKeepTheirOrderAndFeedTheSort)
{
    VDB8ZTableProxy* people = GetCritHandle(short(1));
    VSortLines lines;
    ASSERT_TRUE(lines.AddField(people, 1, true, 0));
    ASSERT_TRUE(lines.AddField(people, 2, true, 0));
    ASSERT_TRUE(lines.AddField(people, 3, true, 9));      // beyond the count: appended
    ASSERT_TRUE(lines.AddField(people, 3, false, 1));     // position 1: in front
    EXPECT_EQ(lines.Count(), 4);
    EXPECT_EQ(lines.FindField(people, 3), 1);
    EXPECT_EQ(lines.FindField(people, 9), -1);
    EXPECT_FALSE(lines.AddField(nullptr, 1, true, 0));
    EXPECT_FALSE(lines.AddField(people, 0, true, 0));
    EXPECT_FALSE(lines.AddField(people, 4, true, 0));   // a BLOB cannot be sorted
    lines.DeleteNth(4);
    lines.DeleteNth(2);   // Name goes: Grp descending, then Age ascending
    EXPECT_TRUE(lines.AllFromSameTable(people));

    // A formula that is one field reference is a field item; another is a formula item.
    ASSERT_TRUE(lines.AddFormula(VString("db"), CopyOf(Formula("[People]Age")), false, 0));
    EXPECT_FALSE(lines.HasFormula());
    EXPECT_EQ(lines.Count(), 3);
    lines.DeleteNth(3);
    Select({1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(dbq_SortCurrentSelection(fTable, &fHarness.Context(), lines.ToSortLines()));
    EXPECT_EQ(Ages(), (std::vector<int>{1, 3, 5, 2, 4, 6}));

    AddMethod("Rank", "<>k:=<>k+1\n$0:=-<>k");
    ASSERT_TRUE(lines.AddFormula(VString("db"), CopyOf(Formula("Rank")), true, 1));
    EXPECT_TRUE(lines.HasFormula());
    EXPECT_FALSE(lines.AllFromSameTable(people));
    VDB8ZTableProxy* table = people;
    short field = 9;
    calcrec** formula = nullptr;
    bool ascending = false;
    VString id;
    EXPECT_TRUE(lines.GetNth(1, &table, &field, &formula, &ascending, id, nullptr));
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(field, 0);
    EXPECT_NE(formula, nullptr);
    EXPECT_TRUE(ascending);
    EXPECT_EQ(id.ToStdString(), "db");
    EXPECT_TRUE(lines.GetNth(7, &table, &field, &formula, &ascending, id, nullptr));
    EXPECT_EQ(formula, nullptr);

    // A copy owns its own formula: the original can go.
    VSortLines copy(lines);
    lines.Kill();
    ASSERT_EQ(fHarness.Run("<>k:=0"), 0);
    ASSERT_TRUE(dbq_SortCurrentSelection(fTable, &fHarness.Context(), copy.ToSortLines()));
    EXPECT_EQ(Ages(), (std::vector<int>{6, 4, 2, 5, 3, 1}));
    copy.SetLastOrder(true);
    bool last = false;
    EXPECT_TRUE(copy.GetNthAscending(3, &last));
    EXPECT_TRUE(last);
    EXPECT_FALSE(copy.SetNthAscending(4, true));
}

}  // namespace
}  // namespace ovak
