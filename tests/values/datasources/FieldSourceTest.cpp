// The field data source over a real table: it reads and writes the field of
// its table context's current record, follows that record, and its stamp
// moves when the record changes, when the field is written or touched, and
// not when another field is written; its source pointer designates the
// field.
#include <gtest/gtest.h>

#include "../calling/LinkBuilder.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBTableContext_db8z.h"
#include "values/context/V8ZPointer.h"
#include "tests/database/support/EngineTestBase.h"
#include "values/datasources/VDataSources.h"

using namespace dstest;
using namespace ovak;

namespace {

// Clients(1): Name (alpha 40), Code (long).
class FieldSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        using enginetest::Def;
        ASSERT_TRUE(enginetest::CreateEngineBase("fieldds", fDir, fBase));
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> t(
            fBase->CreateTable(VString("Clients"), {Def("Name", DB8Z_String, 40), Def("Code", DB8Z_Long)}, err),
            false);
        ASSERT_TRUE(t);
        ASSERT_TRUE(fDatabase.Open(fBase.Get()));
        db_SetHostDatabase(fDatabase.Get());
        fProcess = enginetest::NewEngineProcess(fDatabase.Get());
        fTable = fProcess.Table(1);
        ASSERT_NE(fTable, nullptr);
        fFirst = Add("first", 1);
        fSecond = Add("second", 2);
    }
    void TearDown() override
    {
        fTable = nullptr;
        fProcess = enginetest::EngineProcess();
        db_SetHostDatabase(nullptr);
        fDatabase.Reset();
        enginetest::CloseEngineBase(fBase, fDir);
    }
    int32_t Add(const char* inName, int32_t inCode)
    {
        EXPECT_TRUE(fTable->CreateRecord(0));
        Cell name = Text(inName);
        Cell code = Long(inCode);
        EXPECT_EQ(fTable->GetCurrentRecord()->SetFieldValue(1, &name, 2), 0);
        EXPECT_EQ(fTable->GetCurrentRecord()->SetFieldValue(2, &code, 2), 0);
        EXPECT_TRUE(fTable->SaveCurrentRecord(0));
        effcv(&name);
        const int32_t number = fTable->GetCurrentLoadedRecordNumber();
        EXPECT_TRUE(fTable->UnloadCurrentRecord(false));
        return number;
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    enginetest::EngineDatabase fDatabase;
    enginetest::EngineProcess fProcess;
    VDBTableContext_db8z_Table* fTable = nullptr;
    int32_t fFirst = 0, fSecond = 0;
};

std::string Read(VDataSource& inSource)
{
    Cell value;
    if (inSource.GetValue(value) != kDS_OK)
        return "<none>";
    return AsText(value);   // the source keeps the value: nothing to free
}

}  // namespace

TEST_F(FieldSource, ReadsWritesAndFollowsTheCurrentRecord)
{
    VDataSource_field name(fTable, 1, 4);
    ASSERT_TRUE(fTable->GotoRecord(fFirst, 0));
    EXPECT_EQ(Read(name), "first");
    int16_t length = 0;
    EXPECT_EQ(name.GetValueKind(length), CV_StrVar);
    EXPECT_EQ(length, 40);
    Cell renamed = Text("renamed");
    EXPECT_EQ(name.SetValue(renamed, 0), kDS_OK);
    effcv(&renamed);
    EXPECT_EQ(Read(name), "renamed");
    ASSERT_TRUE(fTable->GotoRecord(fSecond, 0));
    EXPECT_EQ(Read(name), "second");

    // The source pointer is the field's; a clone reads the same field.
    VRefPtr<V8ZPointer> pointer = AdoptRef(name.RetainSourcePointer());
    VRefPtr<V8ZPointer> expected = AdoptRef(V8ZPointer::CreateFieldPointer(1, 1));
    ASSERT_TRUE(pointer);
    EXPECT_TRUE(V8ZPointer::Equal(nullptr, pointer.Get(), expected.Get()));
    VRefPtr<VDataSource> clone = AdoptRef(name.Clone());
    EXPECT_EQ(Read(*clone), "second");
}

TEST_F(FieldSource, StampMovesWithTheRecordAndTheFieldOnly)
{
    ASSERT_TRUE(fTable->GotoRecord(fFirst, 0));
    VDataSource_field name(fTable, 1, 4);
    VDataSource_field code(fTable, 2, 4);
    uint32_t s = name.GetStamp();
    EXPECT_EQ(name.GetStamp(), s);   // reading moves nothing
    (void)Read(name);
    EXPECT_EQ(name.GetStamp(), s);

    Cell three = Long(3);
    EXPECT_EQ(code.SetValue(three, 0), kDS_OK);   // another field
    EXPECT_EQ(name.GetStamp(), s);

    Cell text = Text("new");
    EXPECT_EQ(name.SetValue(text, 0), kDS_OK);
    effcv(&text);
    EXPECT_NE(name.GetStamp(), s);
    s = name.GetStamp();
    name.TouchStamp();
    EXPECT_NE(name.GetStamp(), s);
    s = name.GetStamp();
    ASSERT_TRUE(fTable->GotoRecord(fSecond, 0));
    EXPECT_NE(name.GetStamp(), s);
}

// The criteria of a query by example live in the source: no record is read
// or written. A text criterion keeps what was typed; a Boolean one a
// number, its three-state choice; a value of the other kind is refused and
// the criterion kept.
TEST(FieldQueryByExampleSource, HoldsTheTypedCriterionAndLeavesTheRecordsAlone)
{
    VDataSource_field_qbe text(1, 1, 0);
    int16_t length = 9;
    EXPECT_EQ(text.GetValueKind(length), CV_StrUnicode);
    EXPECT_EQ(length, 0);
    Cell typed = Text(">=12");
    EXPECT_EQ(text.SetValue(typed, 0), kDS_OK);
    effcv(&typed);
    VString read;
    EXPECT_EQ(text.GetString(read), kDS_OK);
    EXPECT_EQ(read.ToStdString(), ">=12");
    Cell value;
    ASSERT_EQ(text.GetValue(value), kDS_OK);
    EXPECT_EQ(value.fKind, CV_StrUnicode);
    EXPECT_EQ(text.GetStamp(), 0u);
    // A copy starts with nothing typed.
    VRefPtr<VDataSource> clone = AdoptRef(text.Clone());
    EXPECT_EQ(clone->GetString(read), kDS_OK);
    EXPECT_TRUE(read.IsEmpty());

    VDataSource_field_qbe flag(1, 4, 6);
    EXPECT_EQ(flag.GetValueKind(length), CV_Long);
    int32_t choice = -1;
    EXPECT_EQ(flag.GetLong(choice), kDS_OK);
    EXPECT_EQ(choice, 0);   // no criterion
    Cell two = Long(2);
    EXPECT_EQ(flag.SetValue(two, 0), kDS_OK);
    EXPECT_EQ(flag.GetChoice(), 2);
    Cell word = Text("yes");
    EXPECT_EQ(flag.SetValue(word, 0), kDS_WrongKind);
    effcv(&word);
    EXPECT_EQ(flag.GetChoice(), 2);
    EXPECT_EQ(flag.SetString(VString("1")), kDS_WrongKind);
    EXPECT_EQ(flag.GetChoice(), 2);
}
