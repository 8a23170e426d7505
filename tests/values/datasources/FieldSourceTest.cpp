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
