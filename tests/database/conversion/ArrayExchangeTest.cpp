// Language arrays exchanged with engine selections of a real base: a
// selection read into arrays of several kinds (record numbers included),
// arrays written back over the records of a selection and into new ones,
// unequal arrays refused before anything is written, and the errors of
// element kinds that do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "../support/EngineTestBase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/detail/VDBArrayDataSource.h"
#include "values/context/VCalcBlock.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"

namespace ovak {
namespace {

using enginetest::Def;

// A language array of one kind, freed at the end.
struct Array {
    explicit Array(uint8_t inKind)
    {
        // The cell is cleared and marked undefined before ResizeArrayCV sees it, so the resize
        // never works from leftover stack bytes. It then turns the cell into an array of inKind
        // with no elements.
        std::memset(&fCell, 0, sizeof fCell);
        fCell.fKind = CV_Undefined;
        // EXPECT is used because the ASSERT macros return from the enclosing function, which
        // googletest does not support in a constructor. A failed resize is therefore reported, but
        // the test carries on.
        EXPECT_EQ(ResizeArrayCV(&fCell, inKind, 0, 0, false), kCV_OK);
    }
    ~Array() { effcv(&fCell); }
    int32_t Count() const { return cv_ArrayCount(fCell); }
    // Elements are counted from 1. A failed read is reported as a test failure and still returns
    // whatever s holds, so calling this also checks that element i is readable.
    std::string Text(int i) const
    {
        VString s;
        EXPECT_EQ(GetStringFromArray(&fCell, i, s), kCV_OK);
        return s.ToStdString();
    }
    champvar_template<256> fCell;
};

class ArrayExchangeTest : public ::testing::Test {
protected:
    // Builds the data every test counts on: four records with labels item1 to item4, quantities 10
    // to 40 and prices 1.25 to 4.25, with Picture left unset. If an ASSERT fails here, googletest
    // skips the test body but still runs TearDown, which then meets only the members set so far.
    void SetUp() override
    {
        ASSERT_TRUE(enginetest::CreateEngineBase("arr", fDir, fBase));
        VError err = VE_OK;
        fTable = VRefPtr<CDB8ZTable>(
            fBase->CreateTable(VString("Items"),
                               {Def("Label", DB8Z_String, 30), Def("Qty", DB8Z_Long), Def("Price", DB8Z_Real),
                                Def("Picture", DB8Z_Image)},
                               err),
            false);
        ASSERT_TRUE(fTable);
        ASSERT_TRUE(fDatabase.Open(fBase.Get()));
        db_SetHostDatabase(fDatabase.Get());
        fContext = VRefPtr<CDB8ZBaseContext>(fBase->NewContext(), false);
        for (int i = 1; i <= 4; ++i) {
            VRefPtr<CDB8ZRecord> r(fTable->NewRecord(fContext.Get(), err), false);
            ASSERT_TRUE(r);
            // Field numbers start at 1 and follow the order of the definitions given to
            // CreateTable, so 1 is Label, 2 is Qty and 3 is Price. Column takes the same numbers.
            ASSERT_EQ(r->SetFieldValue(1, VString(("item" + std::to_string(i)).c_str())), VE_OK);
            ASSERT_EQ(r->SetFieldValue(2, VLong(i * 10)), VE_OK);
            ASSERT_EQ(r->SetFieldValue(3, VReal(i + 0.25)), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
        }
    }
    void TearDown() override
    {
        // Teardown runs from the users down to the base: the context goes first, the host pointer
        // is cleared before the database it points to is reset, and the base is closed only once
        // the table reference is gone.
        fContext = nullptr;
        db_SetHostDatabase(nullptr);
        fDatabase.Reset();
        fTable = nullptr;
        enginetest::CloseEngineBase(fBase, fDir);
    }
    // Ties an array to one field of table 1; field 0 asks for the record number instead. The
    // column keeps the address of the cell, not a copy, so the Array has to outlive any collection
    // built from it.
    FieldAndSourceArray Column(Array& inArray, int16_t inField)
    {
        FieldAndSourceArray c;
        c.fArray = &inArray.fCell;
        c.fTable = GetCritHandle(short(1));
        c.fField = inField;
        return c;
    }
    // Each call makes a fresh selection through fContext, so records saved in a transaction still
    // open on that context are included.
    VRefPtr<CDB8ZSelection> All()
    {
        VError err = VE_OK;
        return VRefPtr<CDB8ZSelection>(fTable->AllRecords(fContext.Get(), err), false);
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fTable;
    enginetest::EngineDatabase fDatabase;
    VRefPtr<CDB8ZBaseContext> fContext;
};

TEST_F(ArrayExchangeTest, ASelectionFillsArraysOfEachKindInItsOrder)
{
    Array labels(CV_StrUnicodeArray), qty(CV_LongArray), prices(CV_RealArray), numbers(CV_LongArray);
    std::vector<FieldAndSourceArray> columns{Column(labels, 1), Column(qty, 2), Column(prices, 3), Column(numbers, 0)};
    VCollection_ArraySources collection(columns, kCVSetConvert);
    EXPECT_EQ(collection.GetNumberOfColumns(), 4);
    // Columns are counted from 1 here, so column 4 is the numbers array.
    EXPECT_NE(collection.GetColumnRef(1), nullptr);
    EXPECT_EQ(collection.GetColumnRef(4), nullptr);   // the record number has no field

    VRefPtr<CDB8ZSelection> all = All();
    ASSERT_TRUE(all);
    std::vector<int32_t> ids = all->GetIDs();
    // Reversing the record numbers makes the selection's order differ from the order of creation.
    // Row 1 must then be item4, row 2 the quantity 30 of item3, and row 4 the price 1.25 of item1;
    // a read that ignored the selection's order would fail.
    std::reverse(ids.begin(), ids.end());
    all->SetIDs(ids);
    ASSERT_EQ(db_SelectionToArrays(all.Get(), fContext.Get(), collection), VE_OK);
    ASSERT_EQ(labels.Count(), 4);
    EXPECT_EQ(collection.GetCollectionSize(), 4);
    EXPECT_EQ(labels.Text(1), "item4");
    EXPECT_EQ(labels.Text(4), "item1");
    EXPECT_EQ(GetLongFromArray(qty.fCell, 2), 30);
    EXPECT_EQ(GetRealFromArray(prices.fCell, 4), 1.25);
    EXPECT_EQ(GetLongFromArray(numbers.fCell, 1), ids[0]);

    // An empty selection empties the arrays.
    CDB8ZSelection none(1, 3);
    // The collection is reused while its arrays still hold four elements each, so a count of 0
    // shows that they were shrunk and not merely left untouched.
    ASSERT_EQ(db_SelectionToArrays(&none, fContext.Get(), collection), VE_OK);
    EXPECT_EQ(labels.Count(), 0);
    EXPECT_EQ(numbers.Count(), 0);
}

// Consecutive record numbers are read together: every row gets its own
// values (none carried over from the row before, a null one included), a
// number repeated or out of order is read again, and a deleted record inside
// a run stops the reading with the engine's error, after the rows before it.
TEST_F(ArrayExchangeTest, RunsOfRecordNumbersReadEachRowAndStopAtADeletedOne)
{
    VError err = VE_OK;
    VRefPtr<CDB8ZRecord> blank(fTable->NewRecord(fContext.Get(), err), false);
    ASSERT_TRUE(blank);
    ASSERT_EQ(blank->SetFieldValue(2, VLong(99)), VE_OK);   // no label
    ASSERT_EQ(blank->Save(), VE_OK);
    VRefPtr<CDB8ZSelection> some = All();
    ASSERT_TRUE(some);
    const std::vector<int32_t> ids = some->GetIDs();
    ASSERT_EQ(ids.size(), 5u);
    // The runs below exist only if the record numbers are consecutive, so a gap stops the test
    // here instead of letting it pass without reading a run.
    for (size_t i = 1; i < ids.size(); ++i)
        ASSERT_EQ(ids[i], ids[i - 1] + 1);

    Array labels(CV_StrUnicodeArray), qty(CV_LongArray), numbers(CV_LongArray);
    std::vector<FieldAndSourceArray> columns{Column(labels, 1), Column(qty, 2), Column(numbers, 0)};
    VCollection_ArraySources collection(columns, kCVSetConvert);
    // The list holds a run (item4, then the blank record), a step backwards to item1 and item2,
    // item2 repeated, and item3 following the repeat. The blank record comes right after item4, so
    // a label carried over would show up as "item4" in row 2.
    some->SetIDs({ids[3], ids[4], ids[0], ids[1], ids[1], ids[2]});
    ASSERT_EQ(db_SelectionToArrays(some.Get(), fContext.Get(), collection), VE_OK);
    const char* wanted[] = {"item4", "", "item1", "item2", "item2", "item3"};
    const int32_t wantedQty[] = {40, 99, 10, 20, 20, 30};
    const std::vector<int32_t>& read = some->GetIDs();
    ASSERT_EQ(labels.Count(), 6);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(labels.Text(i), wanted[i - 1]) << i;
        EXPECT_EQ(GetLongFromArray(qty.fCell, i), wantedQty[i - 1]) << i;
        EXPECT_EQ(GetLongFromArray(numbers.fCell, i), read[size_t(i - 1)]) << i;
    }

    ASSERT_EQ(fTable->DeleteRecord(ids[2], fContext.Get()), VE_OK);
    // The deleted record now sits third of four, with a live record after it, so skipping over the
    // gap would put "item4" in row 3.
    some->SetIDs({ids[0], ids[1], ids[2], ids[3]});
    Array after(CV_StrUnicodeArray);
    std::vector<FieldAndSourceArray> afterColumns{Column(after, 1)};
    VCollection_ArraySources afterCollection(afterColumns, kCVSetConvert);
    EXPECT_EQ(ErrorNumber(db_SelectionToArrays(some.Get(), fContext.Get(), afterCollection)),
              DB8Z_ERR_RECORD_NOT_FOUND);
    EXPECT_EQ(after.Text(2), "item2");
    // Text also expects a successful read, so element 3 must be there and empty although its row
    // was never filled.
    EXPECT_EQ(after.Text(3), "") << "the record after the deleted one is not read in its place";
}

// Reading a selection holds one read transaction only while it runs: a save
// after it is committed at once (another context sees it), and a reading
// inside the context's own transaction leaves that transaction as it was.
TEST_F(ArrayExchangeTest, ReadingArraysLeavesTheContextsTransactionsAsTheyWere)
{
    Array labels(CV_StrUnicodeArray);
    std::vector<FieldAndSourceArray> columns{Column(labels, 1)};
    VCollection_ArraySources collection(columns, kCVSetConvert);
    VError err = VE_OK;
    // A second context on the same base serves as the witness: it sees a record added through
    // fContext only once that record is committed.
    VRefPtr<CDB8ZBaseContext> other(fBase->NewContext(), false);
    auto countSeenByOther = [&] {
        VRefPtr<CDB8ZSelection> all(fTable->AllRecords(other.Get(), err), false);
        // A selection that could not be made gives -1, which cannot be mistaken for a real count.
        return all ? all->CountRecords() : -1;
    };
    // An ASSERT that fails in here leaves only the lambda, not the test; the counts checked after
    // each call would then be off as well.
    auto addOne = [&] {
        VRefPtr<CDB8ZRecord> r(fTable->NewRecord(fContext.Get(), err), false);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->SetFieldValue(1, VString("added")), VE_OK);
        ASSERT_EQ(r->Save(), VE_OK);
    };

    ASSERT_EQ(db_SelectionToArrays(All().Get(), fContext.Get(), collection), VE_OK);
    EXPECT_EQ(fContext->CurrentTransactionLevel(), 0);
    addOne();
    // Four records plus the added one. Had the reading left its transaction open, the save would
    // still be pending and the other context would count 4.
    EXPECT_EQ(countSeenByOther(), 5);

    ASSERT_EQ(fContext->StartTransaction(), VE_OK);
    addOne();
    ASSERT_EQ(db_SelectionToArrays(All().Get(), fContext.Get(), collection), VE_OK);
    EXPECT_EQ(labels.Count(), 6);   // the transaction's own record is read
    EXPECT_EQ(fContext->CurrentTransactionLevel(), 1);
    ASSERT_EQ(fContext->RollBackTransaction(), VE_OK);
    // The rollback drops the sixth record, which shows that the reading inside the transaction did
    // not commit it.
    EXPECT_EQ(countSeenByOther(), 5);
    ASSERT_EQ(db_SelectionToArrays(All().Get(), fContext.Get(), collection), VE_OK);
    EXPECT_EQ(labels.Count(), 5);
}

TEST_F(ArrayExchangeTest, ArraysWriteOverTheSelectionAndAddRecordsPastItsEnd)
{
    Array labels(CV_StrUnicodeArray), qty(CV_LongArray);
    for (const char* s : {"a", "b", "c"})
        ASSERT_EQ(AddStringToArray(&labels.fCell, VString(s)), kCV_OK);
    for (int v : {1, 2, 3})
        ASSERT_EQ(AddLongToArray(&qty.fCell, v), kCV_OK);
    std::vector<FieldAndSourceArray> columns{Column(labels, 1), Column(qty, 2)};
    VCollection_ArraySources collection(columns, kCVSetConvert);

    // Three array rows meet a selection of two records: the first two rows overwrite, and the
    // third creates a record. The selection grows from 2 to 3 and the table from 4 to 5.
    VRefPtr<CDB8ZSelection> two(All()->NewRange(1, 2), false);
    ASSERT_EQ(db_ArraysToSelection(collection, fTable.Get(), fContext.Get(), two.Get()), VE_OK);
    EXPECT_EQ(two->CountRecords(), 3);
    VError err = VE_OK;
    EXPECT_EQ(fTable->CountRecords(fContext.Get(), err), 5);
    std::vector<std::string> got;
    for (int32_t i = 1; i <= 3; ++i) {
        // Records are loaded through the selection's own numbers, so the new record must have been
        // appended as its third entry.
        VRefPtr<CDB8ZRecord> r(fTable->LoadRecord(two->GetRecordID(i), DB8Z_ReadOnly, fContext.Get(), err), false);
        ASSERT_TRUE(r);
        VString s;
        r->GetFieldValue(1)->GetString(s);
        // Joining label and quantity, as in "a1", checks that both columns of a row landed in the
        // same record.
        got.push_back(s.ToStdString() + std::to_string(r->GetFieldValue(2)->GetLong()));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"a1", "b2", "c3"}));
}

TEST_F(ArrayExchangeTest, UnequalArraysAreRefusedBeforeAnythingIsWritten)
{
    Array labels(CV_StrUnicodeArray), qty(CV_LongArray);
    ASSERT_EQ(AddStringToArray(&labels.fCell, VString("only")), kCV_OK);
    for (int v : {7, 8})
        ASSERT_EQ(AddLongToArray(&qty.fCell, v), kCV_OK);
    std::vector<FieldAndSourceArray> columns{Column(labels, 1), Column(qty, 2)};
    VCollection_ArraySources collection(columns, kCVSetConvert);
    VRefPtr<CDB8ZSelection> all = All();
    EXPECT_EQ(db_ArraysToSelection(collection, fTable.Get(), fContext.Get(), all.Get()), VE_INVALID_PARAMETER);
    VError err = VE_OK;
    VRefPtr<CDB8ZRecord> first(fTable->LoadRecord(all->GetRecordID(1), DB8Z_ReadOnly, fContext.Get(), err), false);
    ASSERT_TRUE(first);
    // The first record still holds 10 and not 7, so the difference in length (1 label, 2
    // quantities) was found before the first row was saved.
    EXPECT_EQ(first->GetFieldValue(2)->GetLong(), 10);
    EXPECT_EQ(fTable->CountRecords(fContext.Get(), err), 4);
}

TEST_F(ArrayExchangeTest, ElementKindsThatDoNotFitNameTheColumn)
{
    Array qty(CV_LongArray);
    ASSERT_EQ(AddLongToArray(&qty.fCell, 5), kCV_OK);
    std::vector<FieldAndSourceArray> columns{Column(qty, 2)};
    VCollection_ArraySources strict(columns, 0);   // no conversion
    // The failures that follow are provoked on purpose; clearing the error context before and
    // after keeps them apart from errors raised elsewhere.
    VErrorContext::Current().Clear();
    EXPECT_EQ(strict.SetNthElement(1, 1, VString("not a number")), LanguageErrorCode(-10533));
    EXPECT_EQ(strict.CheckResult(kCV_NoMemory, 1), VE_MEMORY_FULL);
    // A result code without an error of its own, such as -7 here, comes back as VE_UNKNOWN_ERROR
    // rather than passing as success.
    EXPECT_EQ(strict.CheckResult(-7, 1), VE_UNKNOWN_ERROR);
    EXPECT_EQ(strict.CheckResult(kCV_OK, 1), VE_OK);
    VPtrStream stream;
    EXPECT_EQ(strict.PutInto(&stream), MakeDB8ZError(1091));
    VErrorContext::Current().Clear();

    // Reading and appending through the collection.
    VValueSingle* value = nullptr;
    ASSERT_EQ(strict.GetNthElement(1, 1, &value), VE_OK);
    // GetNthElement hands over a value that the caller must delete, hence the unique_ptr. It still
    // reads 5, so the refused string did not disturb the element.
    std::unique_ptr<VValueSingle> owned(value);
    EXPECT_EQ(owned->GetLong(), 5);
    ASSERT_EQ(strict.AddOneElement(1, VLong(6)), VE_OK);
    EXPECT_EQ(qty.Count(), 2);
    EXPECT_EQ(GetLongFromArray(qty.fCell, 2), 6);
}

}  // namespace
}  // namespace ovak
