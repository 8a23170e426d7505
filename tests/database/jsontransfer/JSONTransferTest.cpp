// JSON arrays written into the current selection of a table context over a
// real engine base: elements matched to selected records by index, extra
// elements as new records, records locked by another process skipped into
// "LockedSet", field values converted by field type (null, durations in
// seconds or milliseconds, objects), and the selection written out through
// a template whose field pointers take each record's values.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "../support/EngineTestBase.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBSelectionJSON.h"
#include "database/VDBTableContext_db8z.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VDBLanguageContext.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONObjectValue.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"

namespace ovak {
namespace {

using enginetest::Def;

using Process = enginetest::EngineProcess;

// Items(1): Name (alpha 40), Qty (long), Wait (duration), Done (bool),
// Info (object). Records "i1".."i5" with quantities 1..5.
class JSONTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(enginetest::CreateEngineBase("jsn", fDir, fBase));
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> items(
            fBase->CreateTable(VString("Items"),
                               {Def("Name", DB8Z_String, 40), Def("Qty", DB8Z_Long), Def("Wait", DB8Z_Duration),
                                Def("Done", DB8Z_Bool), Def("Info", DB8Z_Object)},
                               err),
            false);
        ASSERT_TRUE(items) << err;
        // A bare pointer: the reference in `items` ends with SetUp, so the table lives through the
        // base, and fItems is valid until the base is closed.
        fItems = items.Get();
        ASSERT_TRUE(fDatabase.Open(fBase.Get()));
        db_SetHostDatabase(fDatabase.Get());
        fA = NewProcess();
        fB = NewProcess();
        for (int i = 1; i <= 5; ++i) {
            VRefPtr<CDB8ZRecord> r(items->NewRecord(fA.fBase->GetDB8ZBaseContext(), err), false);
            ASSERT_TRUE(r);
            ASSERT_EQ(r->SetFieldValue(1, VString(("i" + std::to_string(i)).c_str())), VE_OK);
            ASSERT_EQ(r->SetFieldValue(2, VLong(i)), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
            // Item n is kept at index n - 1, with the name "i" + n and the quantity n.
            fIDs.push_back(r->GetID());
        }
    }
    // SetUp is undone backwards: the processes go before the database they were made from, the
    // host pointer is cleared before that database is reset, and the base is closed last.
    void TearDown() override
    {
        fA = Process();
        fB = Process();
        db_SetHostDatabase(nullptr);
        fDatabase.Reset();
        enginetest::CloseEngineBase(fBase, fDir);
    }
    Process NewProcess() { return enginetest::NewEngineProcess(fDatabase.Get()); }
    // Takes item numbers from 1 and keeps their order: Select({3, 1}) selects fIDs[2], then
    // fIDs[0]. The tests rely on this order to match elements to records.
    void Select(std::initializer_list<int> inItems)
    {
        VRefPtr<CDB8ZSelection> s(fItems->NewSelection(), false);
        for (int n : inItems)
            ASSERT_TRUE(s->AddRecordID(fIDs[size_t(n - 1)]));
        fA.Table()->_SetCurrentSelection(s.Get());
    }
    // A field of a saved record, read afresh by process B.
    std::unique_ptr<VValueSingle> Field(int32_t inID, int16_t inField)
    {
        VError err = VE_OK;
        VRefPtr<CDB8ZRecord> r(fItems->LoadRecord(inID, DB8Z_ReadOnly, fB.fBase->GetDB8ZBaseContext(), err), false);
        if (!r)
            return nullptr;
        // The value belongs to the record, which is released on return, so the caller gets a
        // clone. A record that cannot be loaded gives null.
        return std::unique_ptr<VValueSingle>(r->GetFieldValue(inField)->Clone());
    }
    // A record that cannot be loaded gives an empty string, which none of the expected names is.
    std::string Name(int32_t inID)
    {
        auto v = Field(inID, 1);
        VString s;
        if (v)
            v->GetString(s);
        return s.ToStdString();
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    CDB8ZTable* fItems = nullptr;
    enginetest::EngineDatabase fDatabase;
    // fA owns the selection and writes; fB reads the saved records back and holds the lock in the
    // locking test.
    Process fA, fB;
    VDBLanguageContext fLanguage;
    std::vector<int32_t> fIDs;
};

TEST_F(JSONTransferTest, ElementsGoToTheSelectedRecordsByIndexAndExtraOnesBecomeRecords)
{
    VDBTableContext_db8z_Table* t = fA.Table();
    // The selection's order counts, not the record's: "a" goes to item 3, "b" to item 1 and "c" to
    // item 2, while "d" and "e" find no record and create positions 4 and 5.
    Select({3, 1, 2});
    ASSERT_TRUE(dbjson_JSONToSelection(
        t, &fLanguage,
        VString(R"([{"Name":"a"},{"Name":"b","Qty":7},{"Name":"c"},{"Name":"d","Qty":8},{"Name":"e"}])")));
    EXPECT_EQ(Name(fIDs[2]), "a");
    EXPECT_EQ(Name(fIDs[0]), "b");
    EXPECT_EQ(Field(fIDs[0], 2)->GetLong(), 7);
    EXPECT_EQ(Name(fIDs[1]), "c");
    ASSERT_EQ(t->CountSelectedRecords(), 5);
    int32_t created = t->GetDB8ZSelection()->GetRecordID(4);
    EXPECT_EQ(Name(created), "d");
    EXPECT_EQ(Field(created, 2)->GetLong(), 8);
    EXPECT_EQ(Name(t->GetDB8ZSelection()->GetRecordID(5)), "e");
    VError err = VE_OK;
    // 5 records from SetUp and 2 created: the three updated ones were not duplicated.
    EXPECT_EQ(fItems->CountRecords(fA.fBase->GetDB8ZBaseContext(), err), 7);

    // Fewer elements than records: only the first ones change.
    Select({1, 2, 3, 4, 5});
    ASSERT_TRUE(dbjson_JSONToSelection(t, &fLanguage, VString(R"([{"Name":"x"},{},{"Name":"z"}])")));
    EXPECT_EQ(Name(fIDs[0]), "x");
    EXPECT_EQ(Name(fIDs[1]), "c");   // an empty object leaves the record as it was
    EXPECT_EQ(Name(fIDs[2]), "z");
    EXPECT_EQ(Name(fIDs[3]), "i4");
    EXPECT_EQ(t->CountSelectedRecords(), 5);
}

TEST_F(JSONTransferTest, ARecordLockedElsewhereIsSkippedIntoLockedSet)
{
    VError err = VE_OK;
    VRefPtr<CDB8ZRecord> held(fItems->LoadRecord(fIDs[1], DB8Z_Lock, fB.fBase->GetDB8ZBaseContext(), err), false);
    ASSERT_TRUE(held && !held->IsReadOnly());
    VDBTableContext_db8z_Table* t = fA.Table();
    Select({1, 2, 3});
    // A locked record is no failure, so the answer is still true. Its element is used up with it:
    // "b" is dropped and "c" still goes to item 3.
    EXPECT_TRUE(dbjson_JSONToSelection(t, &fLanguage, VString(R"([{"Name":"a"},{"Name":"b"},{"Name":"c"}])")));
    // Process B lets go of its locked record before Field loads the same record through B's
    // context.
    held = nullptr;
    EXPECT_EQ(Name(fIDs[0]), "a");
    EXPECT_EQ(Name(fIDs[1]), "i2");
    EXPECT_EQ(Name(fIDs[2]), "c");
    ASSERT_NE(t->GetLockedSet(), nullptr);
    EXPECT_EQ(t->GetLockedSet()->CountRecords(), 1);
    EXPECT_TRUE(t->GetLockedSet()->IsOn(fIDs[1]));
}

TEST_F(JSONTransferTest, ValuesAreConvertedByFieldType)
{
    VDBTableContext_db8z_Table* t = fA.Table();
    Select({1});
    ASSERT_TRUE(dbjson_JSONToSelection(
        t, &fLanguage,
        VString(R"([{"Qty":null,"Wait":90,"Done":true,"Info":{"k":[1,2]},"Unknown":5,"Name":12}])")));
    EXPECT_TRUE(Field(fIDs[0], 2)->IsNull());
    // Durations are taken in seconds by default: 90 * 1000 = 90000 milliseconds.
    EXPECT_EQ(static_cast<VDuration*>(Field(fIDs[0], 3).get())->ConvertToMilliseconds(), 90000);
    EXPECT_TRUE(Field(fIDs[0], 4)->GetBoolean());
    EXPECT_EQ(Name(fIDs[0]), "i1");   // a number is not written into a string field
    auto info = Field(fIDs[0], 5);
    ASSERT_TRUE(info && !info->IsNull());
    VString text;
    info->GetString(text);
    EXPECT_NE(text.ToStdString().find("\"k\""), std::string::npos);

    // With durations in milliseconds the number is taken as it is.
    fLanguage.SetTimesInMilliseconds(true);
    // The language context belongs to the fixture, so this switch does not reach other tests.
    ASSERT_TRUE(dbjson_JSONToSelection(t, &fLanguage, VString(R"([{"Wait":90}])")));
    EXPECT_EQ(static_cast<VDuration*>(Field(fIDs[0], 3).get())->ConvertToMilliseconds(), 90);
}

TEST_F(JSONTransferTest, TextsThatAreNotArraysOfObjects)
{
    VDBTableContext_db8z_Table* t = fA.Table();
    Select({1, 2});
    // Of these texts just the one that cannot be parsed answers false. An object or an empty array
    // is accepted and changes nothing.
    EXPECT_FALSE(dbjson_JSONToSelection(t, &fLanguage, VString("[{\"Name\":")));   // does not parse
    EXPECT_TRUE(dbjson_JSONToSelection(t, &fLanguage, VString(R"({"Name":"a"})")));   // not an array
    EXPECT_TRUE(dbjson_JSONToSelection(t, &fLanguage, VString("[]")));
    EXPECT_EQ(Name(fIDs[0]), "i1");
    EXPECT_EQ(t->CountSelectedRecords(), 2);
    // The set exists after a call that met no lock; it is empty, not null.
    ASSERT_NE(t->GetLockedSet(), nullptr);
    EXPECT_EQ(t->GetLockedSet()->CountRecords(), 0);
}

// A template property pointing to a field of Items.
VJSONValue FieldPointer(int16_t inField)
{
    // The name bytes carry two int16 numbers, the field first and the table after it; memcpy
    // writes them without relying on the alignment of fName.
    pointeurrec r{};
    std::memcpy(r.fName, &inField, 2);
    int16_t table = 1;
    std::memcpy(r.fName + 2, &table, 2);
    VRefPtr<VJSONObject> o(V8ZPointer::CreateJSONObject(r), false);
    // The reference in `o` ends on return, so the value has to hold the object itself.
    return VJSONValue(o.Get());
}

TEST_F(JSONTransferTest, TheSelectionIsWrittenThroughTheTemplate)
{
    VDBTableContext_db8z_Table* t = fA.Table();
    Select({2});
    // Item 2 alone gets a duration; item 1 keeps a null one, which the second element must show as
    // null below.
    ASSERT_TRUE(dbjson_JSONToSelection(t, &fLanguage, VString(R"([{"Wait":90,"Done":true}])")));
    // A field pointer one level down shows that the template is followed into its nested objects.
    VRefPtr<VJSONObject> nested(new VJSONObject, false);
    ASSERT_TRUE(nested->SetProperty(VString("wait"), FieldPointer(3)));
    VRefPtr<VJSONObject> templ(new VJSONObject, false);
    ASSERT_TRUE(templ->SetProperty(VString("name"), FieldPointer(1)));
    ASSERT_TRUE(templ->SetProperty(VString("qty"), FieldPointer(2)));
    ASSERT_TRUE(templ->SetProperty(VString("fixed"), VJSONValue(VString("x"))));
    ASSERT_TRUE(templ->SetProperty(VString("more"), VJSONValue(nested.Get())));

    // Item 2 comes first, so the output must follow the selection and not the order of the
    // records.
    Select({2, 1});
    VString text;
    ASSERT_TRUE(dbjson_SelectionToJSON(t, &fLanguage, templ.Get(), text));
    VJSONValue parsed;
    ASSERT_EQ(VJSONImporter::ParseString(text, parsed), VE_OK) << text.ToStdString();
    ASSERT_TRUE(parsed.IsArray());
    ASSERT_EQ(parsed.GetArray()->GetCount(), 2u);
    const VJSONObject* first = parsed.GetArray()->GetAtPtr(0)->GetObject();
    const VJSONObject* second = parsed.GetArray()->GetAtPtr(1)->GetObject();
    ASSERT_TRUE(first && second);
    VString name;
    EXPECT_TRUE(first->GetPropertyAsString(VString("name"), name));
    EXPECT_EQ(name.ToStdString(), "i2");
    EXPECT_EQ(first->GetProperty(VString("qty")).GetNumber(), 2);
    // The 90000 stored milliseconds come out as 90, the same unit in which the number was read in.
    EXPECT_EQ(first->GetProperty(VString("more")).GetObject()->GetProperty(VString("wait")).GetNumber(), 90);
    EXPECT_TRUE(second->GetProperty(VString("more")).GetObject()->GetProperty(VString("wait")).IsNull());
    EXPECT_TRUE(second->GetPropertyAsString(VString("name"), name));
    EXPECT_EQ(name.ToStdString(), "i1");
    EXPECT_TRUE(second->GetPropertyAsString(VString("fixed"), name));
    EXPECT_EQ(name.ToStdString(), "x");
    // The template itself is left as it was.
    EXPECT_NE(V8ZPointer::CastJSONObject(templ->GetProperty(VString("name")).GetObject()), nullptr);

    // Read back, the text writes the same values.
    Select({1, 2});
    // Item 1 gets 11 and item 2 gets 12; the selection is then turned round, so the first element
    // written must hold 12.
    ASSERT_TRUE(dbjson_JSONToSelection(t, &fLanguage, VString(R"([{"Qty":11},{"Qty":12}])")));
    Select({2, 1});
    ASSERT_TRUE(dbjson_SelectionToJSON(t, &fLanguage, templ.Get(), text));
    ASSERT_EQ(VJSONImporter::ParseString(text, parsed), VE_OK);
    EXPECT_EQ(parsed.GetArray()->GetAtPtr(0)->GetObject()->GetProperty(VString("qty")).GetNumber(), 12);

    // `text` still holds the former result here, so "[]" also shows that the output is replaced,
    // not added to.
    Select({});
    EXPECT_TRUE(dbjson_SelectionToJSON(t, &fLanguage, templ.Get(), text));
    EXPECT_EQ(text.ToStdString(), "[]");
}

}  // namespace
}  // namespace ovak
