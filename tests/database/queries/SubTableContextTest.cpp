// Subtable contexts over a real engine base: the context follows its
// master's current record, moves, adds and deletes subrecords through the
// master's subtable value, sorts them, sums them, queries them by formula
// and copies them into arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "../support/CounterProbe.h"
#include "../support/EngineTestBase.h"
#include "../support/LanguageArray.h"
#include "InterpreterHarness.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBSubTableContext.h"
#include "database/VDBTableContextQueries.h"
#include "values/context/VDBLanguageServices.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8ZSubTable.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"

namespace ovak {
namespace {

using enginetest::Array;
using enginetest::Def;

// Invoices(1): Number, Lines (subtable). Lines(2): Link, Qty, Label.
// Invoice A holds the lines (2 "b"), (3 "a"), (5 "c"); invoice B none.
class SubTableContextTest : public ::testing::Test {
protected:
    // Creates both tables and the relation between them, opens the process, stores the two
    // invoices and then gets the master and subtable contexts. The records come before the
    // contexts because the master's selection is built from their IDs.
    void SetUp() override
    {
        ASSERT_TRUE(enginetest::CreateEngineBase("subctx", fDir, fBase));
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> invoices(
            fBase->CreateTable(VString("Invoices"), {Def("Number", DB8Z_Long), Def("Lines", DB8Z_SubTable)}, err),
            false);
        VRefPtr<CDB8ZTable> lines(fBase->CreateTable(VString("Lines"),
                                                     {Def("Link", DB8Z_SubTableKey), Def("Qty", DB8Z_Long),
                                                      Def("Label", DB8Z_String, 20)},
                                                     err),
                                  false);
        ASSERT_TRUE(invoices && lines);
        // The relation runs from the key field of Lines to the subtable field of Invoices and
        // makes the one the content of the other. The returned reference is only tested for null
        // and released at once.
        ASSERT_TRUE(VRefPtr<CDB8ZRelation>(
            fBase->CreateRelation(lines->GetField(1), invoices->GetField(2), VString(), VString(), err), false));
        ASSERT_TRUE(fDatabase.Open(fBase.Get()));
        db_SetHostDatabase(fDatabase.Get());
        fEngine = VRefPtr<CDB8ZContext>(CDB8ZManager::Get()->NewContext(), false);
        fProcess = VRefPtr<VDBBaseContext_db8z>(new VDBBaseContext_db8z(fDatabase.Get(), fEngine.Get()), false);
        db_AttachBaseContext(&fHarness.Context(), fProcess.Get());
        fProcess->GetDB8ZBaseContext()->SetAttachedData(static_cast<VDBLanguageContext*>(&fHarness.Context()));

        CDB8ZBaseContext* ctx = fProcess->GetDB8ZBaseContext();
        for (int n = 1; n <= 2; ++n) {
            VRefPtr<CDB8ZRecord> inv(invoices->NewRecord(ctx, err), false);
            ASSERT_EQ(inv->SetFieldValue(1, VLong(n)), VE_OK);
            if (n == 1) {
                // Quantity and label sort differently on purpose: by label the lines read "abc",
                // by falling quantity "cab", and as stored "bac", so a sort that did nothing or
                // used the wrong field is noticed.
                for (auto [qty, label] : {std::pair{2, "b"}, {3, "a"}, {5, "c"}}) {
                    // The subrecord is a plain pointer reached through the invoice's subtable
                    // value. It is not saved by itself; the invoice's Save stores its lines too.
                    CDB8ZRecord* line = inv->GetSubTable(2)->AddSubRecord(err);
                    ASSERT_NE(line, nullptr);
                    ASSERT_EQ(line->SetFieldValue(2, VLong(qty)), VE_OK);
                    ASSERT_EQ(line->SetFieldValue(3, VString(label)), VE_OK);
                }
            }
            ASSERT_EQ(inv->Save(), VE_OK);
            fIDs.push_back(inv->GetID());
        }
        fMaster = dynamic_cast<VDBTableContext_db8z_Table*>(fProcess->GetTableContext(1, true));
        ASSERT_NE(fMaster, nullptr);
        // The subtable is addressed by its proxy, field 2 of table 1, and not by the table number
        // of Lines. Sort lines and array items must name this same proxy.
        fProxy = GetCritHandle(short(1))->GetSubTable(2);
        ASSERT_NE(fProxy, nullptr);
        fSub = dynamic_cast<VDBTableContext_db8z_SubTable*>(fProcess->GetTableContext(fProxy, true));
        ASSERT_NE(fSub, nullptr);
        VRefPtr<CDB8ZSelection> both(fMaster->GetDB8ZTable()->NewSelection(), false);
        ASSERT_TRUE(both->AddRecordID(fIDs[0]) && both->AddRecordID(fIDs[1]));
        // Selects both invoices but makes neither current, so a test starts without a master
        // record until it calls Master.
        fMaster->_SetCurrentSelection(both.Get());
    }
    // Formulas are disposed of while the process and database still exist. The two context
    // pointers are borrowed from fProcess and cleared before it is released, and the base is
    // closed last.
    void TearDown() override
    {
        for (calcrec** f : fFormulas)
            DisposeFormula(f);
        fSub = nullptr;
        fMaster = nullptr;
        db_AttachBaseContext(&fHarness.Context(), nullptr);
        fProcess = nullptr;
        fEngine = nullptr;
        db_SetHostDatabase(nullptr);
        fDatabase.Reset();
        enginetest::CloseEngineBase(fBase, fDir);
    }

    // The master goes to invoice A (0) or B (1).
    void Master(int32_t inIndex) { ASSERT_TRUE(fMaster->GotoSelectedRecord(inIndex, 0)); }

    // Joins the labels in selection order, so one string checks both members and order. It moves
    // the subtable along as it reads and leaves it on the last selected record, so positions are
    // to be checked before calling it.
    std::string Labels()
    {
        std::string out;
        for (int32_t i = 0; i < fSub->CountSelectedRecords(); ++i) {
            EXPECT_TRUE(fSub->GotoSelectedRecord(i, 0));
            VString s;
            fSub->GetCurrentDB8ZRecord()->GetFieldValue(3)->GetString(s);
            out += s.ToStdString();
        }
        return out;
    }

    // Parses the text against table 1 and turns it into a formula that the fixture keeps in
    // fFormulas. Callers may pass it to several runs but must not dispose of it, since TearDown
    // does.
    calcrec** Formula(const std::string& inText)
    {
        CParser parser(true, fDatabase.Get(), false, interp_test::EnglishLanguage(), CParser::kObjectSyntaxFromDatabase);
        EXPECT_EQ(parser.Parse(GetCritHandle(short(1)), VString(inText.c_str()), false, nullptr), 0) << inText;
        calcrec** f = parser.CreateFormula();
        EXPECT_NE(f, nullptr);
        fFormulas.push_back(f);
        return f;
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    enginetest::EngineDatabase fDatabase;
    VRefPtr<CDB8ZContext> fEngine;
    VRefPtr<VDBBaseContext_db8z> fProcess;
    interp_test::Harness fHarness;
    VDBTableContext_db8z_Table* fMaster = nullptr;
    VDBTableContext_db8z_SubTable* fSub = nullptr;
    // Names the subtable in sort lines and array items.
    VDB8ZTableProxy* fProxy = nullptr;
    std::vector<int32_t> fIDs;
    // Owned by the fixture: what Formula creates stays usable until TearDown.
    std::vector<calcrec**> fFormulas;
};

TEST_F(SubTableContextTest, FollowsTheMasterRecord)
{
    // Without a current master record the subtable is empty and its moves fail, but asking is
    // allowed.
    EXPECT_TRUE(fSub->IsSubTable());
    EXPECT_EQ(fSub->GetMaster(), fMaster);
    // No master record yet: nothing.
    EXPECT_EQ(fSub->CountRecords(), 0);
    EXPECT_FALSE(fSub->GotoSelectedRecord(0, 0));
    EXPECT_FALSE(fSub->GotoRecord(0, 0));

    Master(0);
    EXPECT_EQ(fSub->CountRecords(), 3);
    EXPECT_EQ(fSub->CountSelectedRecords(), 3);
    EXPECT_EQ(fSub->GetCurrentSelectedRecordNumber(), 0);   // position 1
    EXPECT_EQ(fSub->GetCurrentDB8ZRecord(), nullptr);       // nothing loaded
    EXPECT_FALSE(fSub->EndSelection());
    // Kept to show that the stamp changes with the master record, so something remembered for
    // invoice A is not taken as valid for B.
    const int32_t stampA = fSub->GetSelectionStamp();

    Master(1);
    EXPECT_EQ(fSub->CountRecords(), 0);
    // With no subrecords there is no position 0 to stand on; -1 means no selected record, and the
    // selection counts as ended.
    EXPECT_EQ(fSub->GetCurrentSelectedRecordNumber(), -1);
    EXPECT_TRUE(fSub->EndSelection());
    EXPECT_FALSE(fSub->GotoSelectedRecord(0, 0));
    EXPECT_NE(fSub->GetSelectionStamp(), stampA);

    // Back to A after the subtable moved: it starts over.
    Master(0);
    // Stands on the third line before the master goes to B and back, so the reset to position 0
    // with nothing loaded is a real change and not the state left from before.
    ASSERT_TRUE(fSub->GotoSelectedRecord(2, 0));
    EXPECT_TRUE(fMaster->GotoSelectedRecord(1, 0));
    EXPECT_TRUE(fMaster->GotoSelectedRecord(0, 0));
    EXPECT_EQ(fSub->GetCurrentSelectedRecordNumber(), 0);
    EXPECT_EQ(fSub->GetCurrentDB8ZRecord(), nullptr);
}

TEST_F(SubTableContextTest, MovesAddsAndDeletesThroughTheMaster)
{
    Master(0);
    ASSERT_TRUE(fSub->GotoSelectedRecord(1, 0));
    EXPECT_EQ(fSub->GetCurrentDB8ZRecord()->GetFieldValue(2)->GetLong(), 3);
    // Three lines allow the positions 0 to 2. Moving to -1 is accepted further down as "no
    // record", but -2 is refused.
    EXPECT_FALSE(fSub->GotoSelectedRecord(3, 0));
    EXPECT_FALSE(fSub->GotoSelectedRecord(-2, 0));
    // With "do not load" only the position moves.
    ASSERT_TRUE(fSub->GotoSelectedRecord(2, kDBGoto_DoNotLoad));
    EXPECT_EQ(fSub->GetCurrentSelectedRecordNumber(), 2);
    // The line loaded before is let go as well, so the current record never belongs to another
    // position than the one reported.
    EXPECT_EQ(fSub->GetCurrentDB8ZRecord(), nullptr);
    // Among all subrecords, keeping the position.
    ASSERT_TRUE(fSub->GotoRecord(0, 0));
    EXPECT_EQ(fSub->GetCurrentDB8ZRecord()->GetFieldValue(2)->GetLong(), 2);
    EXPECT_EQ(fSub->GetCurrentSelectedRecordNumber(), 2);
    ASSERT_TRUE(fSub->GotoSelectedRecord(-1, 0));
    EXPECT_EQ(fSub->GetCurrentSelectedRecordNumber(), -1);
    EXPECT_TRUE(fSub->EndSelection());

    // The new line goes to the end: after three lines it has position 3 and is current right away,
    // ready to be filled.
    ASSERT_TRUE(fSub->AddNewRecordToSelection());
    EXPECT_EQ(fSub->GetCurrentSelectedRecordNumber(), 3);
    CDB8ZRecord* added = fSub->GetCurrentDB8ZRecord();
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->IsNew());
    ASSERT_EQ(added->SetFieldValue(3, VString("d")), VE_OK);
    ASSERT_TRUE(fSub->GotoSelectedRecord(0, 0));
    // Removes "b" from "bac" plus the new "d", which leaves three lines reading "acd".
    ASSERT_TRUE(fSub->DeleteCurrentRecord(0));   // "b"
    EXPECT_EQ(fSub->CountSelectedRecords(), 3);
    EXPECT_FALSE(fSub->DeleteSelectedRecord(7, 0));
    // Adding and deleting lines changes the master's record, so nothing is stored until that one
    // is saved.
    EXPECT_TRUE(fMaster->IsCurrentRecordModified(false));
    ASSERT_TRUE(fMaster->SaveCurrentRecord(0));

    // Saved with the master: another process reads the new lines.
    enginetest::EngineProcess other = enginetest::NewEngineProcess(fDatabase.Get());
    VError err = VE_OK;
    VRefPtr<CDB8ZRecord> inv(
        fMaster->GetDB8ZTable()->LoadRecord(fIDs[0], DB8Z_ReadOnly, other.fBase->GetDB8ZBaseContext(), err), false);
    ASSERT_TRUE(inv);
    CDB8ZSubTable* value = inv->GetSubTable(2);
    ASSERT_EQ(value->CountSubRecords(false, err), 3);
    std::string labels;
    // The subtable value counts its records from 1, unlike the positions of the context, which
    // start at 0.
    for (int32_t i = 1; i <= 3; ++i) {
        VString s;
        value->GetSubRecord(i, false, err)->GetFieldValue(3)->GetString(s);
        labels += s.ToStdString();
    }
    EXPECT_EQ(labels, "acd");

    // Mode 2 also empties the selection.
    ASSERT_TRUE(fSub->DeleteSelectedRecord(0, 2));
    EXPECT_EQ(fSub->CountSelectedRecords(), 0);
    EXPECT_EQ(fSub->CountRecords(), 2);
    fSub->AllRecords(0);
    EXPECT_EQ(Labels(), "cd");
}

TEST_F(SubTableContextTest, SortsAndSums)
{
    Master(0);
    // A sort line names the subtable, the field, no formula, and true for ascending. An empty list
    // of lines is refused further down.
    ASSERT_TRUE(fSub->SortCurrentSelection(&fHarness.Context(), {VDBSortLine{fProxy, 3, nullptr, true}}));
    EXPECT_EQ(Labels(), "abc");
    ASSERT_TRUE(fSub->SortCurrentSelection(&fHarness.Context(), {VDBSortLine{fProxy, 2, nullptr, false}}));
    EXPECT_EQ(Labels(), "cab");
    EXPECT_FALSE(fSub->SortCurrentSelection(&fHarness.Context(), {}));

    // For 2, 3 and 5 the sum is 10, the average 10 / 3 and the sum of squares 4 + 9 + 25 = 38. The
    // squared deviations add up to 38 - 100 / 3 = 14 / 3. Function 7, the variance, divides that
    // by n - 1 = 2 and gives 14 / 6; dividing by 3 would give 14 / 9. Function 6 is its square
    // root.
    struct Case {
        int function;
        double expected;
    } cases[] = {{1, 10}, {2, 10.0 / 3}, {3, 5}, {4, 2}, {5, 38}, {7, 14.0 / 6}, {6, std::sqrt(14.0 / 6)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        champvar_template<256> result;
        ASSERT_TRUE(fSub->ComputeStatisticsOnSelection(2, EStatisticalFunction(c.function), nullptr, &result,
                                                       nullptr));
        EXPECT_EQ(result.fKind, CV_Real);
        double x = 0;
        ASSERT_TRUE(CVToReal(result, &x, false));
        // The thirds and the root have no exact binary form, hence the small tolerance.
        EXPECT_NEAR(x, c.expected, 1e-9);
    }
    champvar_template<256> result;
    // Counting works on a text field too and gives a long, where the other functions give reals.
    // The null selection stands for the context's own one, so the three lines are counted.
    ASSERT_TRUE(fSub->ComputeStatisticsOnSelection(3, eStatCount, nullptr, &result, nullptr));
    EXPECT_EQ(result.fKind, CV_Long);
    EXPECT_EQ(cv2long(&result), 3);
    // A text field has no sum; an unknown function none either.
    EXPECT_FALSE(fSub->ComputeStatisticsOnSelection(3, eStatSum, nullptr, &result, nullptr));
    EXPECT_EQ(result.fKind, CV_Undefined);
    EXPECT_FALSE(fSub->ComputeStatisticsOnSelection(2, EStatisticalFunction(9), nullptr, &result, nullptr));

    Master(1);   // no subrecords: count 0, sums 0
    ASSERT_TRUE(fSub->ComputeStatisticsOnSelection(2, eStatCount, nullptr, &result, nullptr));
    EXPECT_EQ(cv2long(&result), 0);
    // The average of no lines is 0 and not a failed division; x starts at -1 so that an unwritten
    // result would show.
    ASSERT_TRUE(fSub->ComputeStatisticsOnSelection(2, eStatAverage, nullptr, &result, nullptr));
    double x = -1;
    ASSERT_TRUE(CVToReal(result, &x, false));
    EXPECT_EQ(x, 0.0);
}

TEST_F(SubTableContextTest, QueriesByFormulaInTheCurrentSelectionOnly)
{
    Master(0);
    // A formula that matches no line: if one of the refused queries below ran after all, the
    // selection would be emptied and the count of 3 would fail.
    calcrec** none = Formula("False");
    VDBQuerySettings limited;
    limited.fLimit = 1;
    VDBQuerySettings toSet;
    toSet.fDestination = 1;
    toSet.fName = VString("$found");
    VDBQuerySettings within;
    within.fScope = 1;
    // A limit, a set as destination and a search within the selection are each refused on a
    // subtable, before the selection changes.
    for (const VDBQuerySettings* s : {&limited, &toSet, &within}) {
        EXPECT_FALSE(fSub->QueryByFormula(&fHarness.Context(), none, 0, nullptr, *s));
        EXPECT_EQ(fSub->CountSelectedRecords(), 3);   // nothing done
    }
    ASSERT_TRUE(fSub->QueryByFormula(&fHarness.Context(), none, 0, nullptr, VDBQuerySettings()));
    EXPECT_EQ(fSub->CountSelectedRecords(), 0);
    EXPECT_EQ(fSub->CountRecords(), 3);
    // The selection is empty at this point and all three lines come back, so the formula is tested
    // on the subrecords of the master and not on what was selected.
    ASSERT_TRUE(fSub->QueryByFormula(&fHarness.Context(), Formula("True"), 0, nullptr, VDBQuerySettings()));
    EXPECT_EQ(fSub->CountSelectedRecords(), 3);
    ASSERT_TRUE(fSub->ApplyFormula(&fHarness.Context(), Formula("True")));
    EXPECT_EQ(fSub->GetCurrentSelectedRecordNumber(), 0);
}

TEST_F(SubTableContextTest, QueriesByFormulaPassTheirParameters)
{
    Master(0);
    calcrec** above = Formula("$1>1");
    champvar_template<256> cells[2];
    // The first cell stays undefined and the parameter goes into the second, so $1 is read from
    // cells[1] while the count passed is 1.
    BuildEmptyCV(CV_Undefined, 0, &cells[0]);
    // The value 2 keeps all three lines and 0 keeps none. The same formula runs both times, so the
    // parameter has to be read afresh for each run.
    for (int32_t value : {2, 0}) {
        SCOPED_TRACE(value);
        BuildEmptyCV(CV_Long, 0, &cells[1]);
        // Copies the four bytes into the raw payload, which avoids reading the buffer through a
        // pointer of another type.
        std::memcpy(cells[1].fPayload, &value, sizeof value);
        ASSERT_TRUE(fSub->QueryByFormula(&fHarness.Context(), above, 1, cells, VDBQuerySettings()));
        EXPECT_EQ(fSub->CountSelectedRecords(), value > 1 ? 3 : 0);
    }
}

using ovak::enginetest::CounterProbe;

TEST_F(SubTableContextTest, FormulasRunOverRecordsRaiseTheOwnersEvaluationCounter)
{
    VDBLanguageContext owner;
    // The formulas run in the nested context, while the probe watches the counter of the owner it
    // was created from. A counter raised on the nested context alone would go unseen.
    VDBLanguageContext nested(&owner);
    CounterProbe probe(&owner);
    nested.SetServices(&probe);
    calcrec** any = Formula("True");
    Master(0);
    struct {
        const char* fName;
        std::function<bool()> fRun;
        // One evaluation is expected per record: three lines of invoice A for the subtable, two
        // invoices for the table.
        size_t fRuns;
    } cases[] = {
        {"subtable query", [&] { return fSub->QueryByFormula(&nested, any, 0, nullptr, VDBQuerySettings()); }, 3},
        {"subtable apply", [&] { return fSub->ApplyFormula(&nested, any); }, 3},
        {"table query",
         [&] { return dbq_QueryByFormulaSequentially(fMaster, &nested, any, VDBQuerySettings(), nullptr); }, 2},
        {"table apply", [&] { return dbq_ApplyFormula(fMaster, &nested, any); }, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.fName);
        probe.fSeen.clear();
        EXPECT_TRUE(c.fRun());
        // Parentheses matter here: three runs expect 1, 1, 1, while braces would make a list of 3
        // and 1. A reading of 1 each time means the counter was up during the evaluation and not
        // raised again for each record.
        EXPECT_EQ(probe.fSeen, std::vector<int32_t>(c.fRuns, 1));
        EXPECT_EQ(owner.GetFormulaEvaluationCounter(), 0);
    }
    // A failing run lowers it again too.
    EXPECT_FALSE(fSub->QueryByFormula(&owner, any, 0, nullptr, VDBQuerySettings()));   // no services
    EXPECT_EQ(owner.GetFormulaEvaluationCounter(), 0);
}

TEST_F(SubTableContextTest, CopiesSubrecordsIntoArrays)
{
    Master(0);
    Array qty(CV_LongArray);
    std::vector<FieldAndSourceArray> items(1);
    // The item only points to the array's cell, so qty has to outlive the calls that fill it.
    items[0].fArray = &qty.fCell;
    items[0].fTable = fProxy;
    items[0].fField = 2;
    // Positions of -1 ask for no records, which is a success and leaves the array empty.
    EXPECT_TRUE(fSub->SelectionToArrays(items, -1, -1));   // nothing transferred
    EXPECT_EQ(qty.Count(), 0);
    // Positions start at 0, so this begins at the second line; the end lies beyond the last one
    // and is cut off there. That leaves the quantities 3 and 5.
    ASSERT_TRUE(fSub->SelectionToArrays(items, 1, 5));
    ASSERT_EQ(qty.Count(), 2);
    EXPECT_EQ(GetLongFromArray(qty.fCell, 1), 3);
    EXPECT_EQ(GetLongFromArray(qty.fCell, 2), 5);
    // Array and range would do, but the field now belongs to the master's table, and a subtable
    // context copies only fields of its own.
    items[0].fTable = GetCritHandle(short(1));   // another table's field
    EXPECT_FALSE(fSub->SelectionToArrays(items, 0, 2));
}

}  // namespace
}  // namespace ovak
