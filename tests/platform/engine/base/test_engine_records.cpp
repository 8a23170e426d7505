// Bases, records, transactions, locks and crash safety of the engine, on
// real SQLite files in a temporary folder.
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/engine/DB8ZTriggers.h"
#include "tests/toolbox/ipc/IPCTestSupport.h"

namespace ovak::test {
namespace {

constexpr int kRecords = 100000;

void FillRecord(CDB8ZRecord& r, int i)
{
    ASSERT_EQ(r.SetFieldValue(kBool, VBoolean(i % 2 == 0)), VE_OK);
    ASSERT_EQ(r.SetFieldValue(kByte, VByte(uint8_t(i % 200))), VE_OK);
    ASSERT_EQ(r.SetFieldValue(kWord, VWord(int16_t(i % 30000 - 15000))), VE_OK);
    ASSERT_EQ(r.SetFieldValue(kLong, VLong(i * 7)), VE_OK);
    ASSERT_EQ(r.SetFieldValue(kLong8, VLong8(int64_t(i) << 33)), VE_OK);
    ASSERT_EQ(r.SetFieldValue(kReal, VReal(i * 0.25)), VE_OK);
    ASSERT_EQ(r.SetFieldValue(kFloat, VFloat(float(i) / 2)), VE_OK);
    ASSERT_EQ(r.SetFieldValue(kTime, VTime(int64_t(63000000000000) + int64_t(i) * 86400000)), VE_OK);
    ASSERT_EQ(r.SetFieldValue(kDuration, VDuration(int64_t(i) * 1000)), VE_OK);
    ASSERT_EQ(r.SetFieldValue(kString, VString(("name \"" + std::to_string(i) + "\"'").c_str())), VE_OK);
    if (i % 10 != 0) {   // every tenth text stays null
        ASSERT_EQ(r.SetFieldValue(kText, VString(("été " + std::string(size_t(i % 50), 'x')).c_str())), VE_OK);
    }
    VPicture pic;
    uint8_t bytes[4] = {uint8_t(i), uint8_t(i >> 8), 0xFF, 0};
    ASSERT_EQ(pic.FromPtr(bytes, sizeof bytes, VString(".png")), VE_OK);
    ASSERT_EQ(r.SetFieldValue(kPicture, pic), VE_OK);
    ASSERT_EQ(r.SetFieldValue(kBlob, VBlobWithPtr(bytes, size_t(i % 4))), VE_OK);
    VJSONObjectValue obj;
    obj.FromString(VString(("{\"n\":" + std::to_string(i) + "}").c_str()));
    ASSERT_EQ(r.SetFieldValue(kObject, obj), VE_OK);
}

void CheckRecord(const CDB8ZRecord& r, int i)
{
    SCOPED_TRACE(i);
    EXPECT_EQ(r.GetFieldValue(kBool)->GetBoolean(), i % 2 == 0);
    EXPECT_EQ(r.GetFieldValue(kByte)->GetLong(), i % 200);
    EXPECT_EQ(r.GetFieldValue(kWord)->GetLong(), i % 30000 - 15000);
    EXPECT_EQ(r.GetFieldValue(kLong)->GetLong(), i * 7);
    EXPECT_EQ(r.GetFieldValue(kLong8)->GetLong8(), int64_t(i) << 33);
    EXPECT_EQ(r.GetFieldValue(kReal)->GetReal(), i * 0.25);
    EXPECT_EQ(r.GetFieldValue(kFloat)->GetReal(), double(float(i) / 2));
    EXPECT_EQ(static_cast<const VTime*>(r.GetFieldValue(kTime))->GetStamp(),
              int64_t(63000000000000) + int64_t(i) * 86400000);
    EXPECT_EQ(r.GetFieldValue(kDuration)->GetLong8(), int64_t(i) * 1000);
    VString s;
    r.GetFieldValue(kString)->GetString(s);
    EXPECT_EQ(s.ToStdString(), "name \"" + std::to_string(i) + "\"'");
    if (i % 10 == 0) {
        EXPECT_TRUE(r.IsFieldNull(kText));
    } else {
        r.GetFieldValue(kText)->GetString(s);
        EXPECT_EQ(s.ToStdString(), "été " + std::string(size_t(i % 50), 'x'));
    }
    auto* pic = static_cast<const VPicture*>(r.GetFieldValue(kPicture));
    ASSERT_EQ(pic->GetDataSize(), 4u);
    EXPECT_EQ(pic->GetDataPtr()[0], uint8_t(i));
    EXPECT_EQ(pic->GetKindText().ToStdString(), ".png");
    EXPECT_EQ(static_cast<const VBlob*>(r.GetFieldValue(kBlob))->GetSize(), size_t(i % 4));
    r.GetFieldValue(kObject)->GetString(s);
    EXPECT_NE(s.ToStdString().find(std::to_string(i)), std::string::npos);
    EXPECT_GT(r.GetFieldValue(kSeq)->GetLong(), 0);
}

TEST_F(EngineTest, StructureAndAHundredThousandRecordsSurviveReopen)
{
    VError err;
    std::vector<int32_t> ids;
    VUUID baseID;
    {
        auto base = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zs"), nullptr, err));
        ASSERT_TRUE(base) << err;
        baseID.FromUUID(base->GetUUID());
        auto people = Adopt(base->CreateTable(VString("People"), PeopleFields(), err));
        ASSERT_TRUE(people);
        std::vector<DB8ZFieldDef> orderFields(2);
        orderFields[0].fName = "PersonID";
        orderFields[0].fType = DB8Z_Long;
        orderFields[1].fName = "Total";
        orderFields[1].fType = DB8Z_Real;
        auto orders = Adopt(base->CreateTable(VString("Orders"), orderFields, err));
        ASSERT_TRUE(orders);
        ASSERT_EQ(base->CreateDataFile(Path("d.8zd")), VE_OK);
        auto ix = Adopt(base->CreateIndex({people->GetField(kLong), people->GetField(kString)}, false,
                                          VString("num_name"), err));
        ASSERT_TRUE(ix);
        EXPECT_FALSE(base->MayHaveRelations());
        auto rel = Adopt(base->CreateRelation(orders->GetField(1), people->GetField(kSeq), VString("person"),
                                              VString("orders"), err));
        ASSERT_TRUE(rel);
        EXPECT_TRUE(base->MayHaveRelations());
        auto ctx = Adopt(base->NewContext());
        ASSERT_EQ(ctx->StartTransaction(), VE_OK);
        for (int i = 0; i < kRecords; ++i) {
            auto r = Adopt(people->NewRecord(ctx.Get(), err));
            ASSERT_TRUE(r);
            FillRecord(*r, i);
            ASSERT_EQ(r->Save(), VE_OK);
            ids.push_back(r->GetID());
        }
        ASSERT_EQ(ctx->CommitTransaction(), VE_OK);
        base->Close();
    }
    auto base = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zs"), 0, true, err));
    ASSERT_TRUE(base) << err;
    EXPECT_EQ(base->GetUUID().CompareToSameKind(baseID), CR_EQUAL);
    ASSERT_EQ(base->CountTables(), 2);
    auto people = Adopt(base->RetainTableByName(VString("people")));
    ASSERT_TRUE(people);
    EXPECT_EQ(people->CountFields(), kSeq);
    EXPECT_EQ(people->GetField(kString)->GetLimitingLength(), 80);
    EXPECT_TRUE(people->GetField(kSeq)->IsAutoSequence());
    EXPECT_TRUE(people->GetField(kLong)->IsIndexed());
    EXPECT_FALSE(people->GetField(kPicture)->IsIndexable());
    ASSERT_EQ(base->CountIndexes(), 1);
    ASSERT_EQ(base->CountRelations(), 1);
    auto rel = Adopt(base->RetainNthRelation(1));
    EXPECT_EQ(rel->GetDestination()->GetOwner(), people.Get());
    // The relation read back is listed by each of its tables, and gone with
    // the table it starts at.
    auto orders = Adopt(base->RetainTableByName(VString("orders")));
    ASSERT_TRUE(orders);
    std::vector<VRefPtr<CDB8ZRelation>> listed;
    for (CDB8ZTable* t : {people.Get(), orders.Get()}) {
        t->GetRelations(listed);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].Get(), rel.Get());
    }
    ASSERT_EQ(base->OpenDataFile(Path("d.8zd"), true), VE_OK);
    ASSERT_EQ(base->DropTable(orders.Get()), VE_OK);
    EXPECT_FALSE(base->MayHaveRelations());
    people->GetRelations(listed);
    EXPECT_TRUE(listed.empty());
    auto ctx = Adopt(base->NewContext());
    EXPECT_EQ(people->CountRecords(ctx.Get(), err), kRecords);
    std::set<int64_t> seqs;
    for (int i = 0; i < kRecords; ++i) {
        auto r = Adopt(people->LoadRecord(ids[size_t(i)], DB8Z_ReadOnly, ctx.Get(), err));
        ASSERT_TRUE(r);
        CheckRecord(*r, i);
        seqs.insert(r->GetFieldValue(kSeq)->GetLong8());
    }
    EXPECT_EQ(seqs.size(), size_t(kRecords));   // every sequence number given once
}

TEST_F(EngineTest, FileInformationWithoutOpening)
{
    VError err;
    VUUID id;
    {
        auto base = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zs"), nullptr, err));
        ASSERT_TRUE(base);
        id.FromUUID(base->GetUUID());
        ASSERT_EQ(base->CreateDataFile(Path("d.8zd")), VE_OK);
        VValueBag extra;
        (void)extra.SetLong(StPackedDictionaryKey("open_data_one_version_more_recent_mode"), 2);
        ASSERT_EQ(base->SetExtraProperties(&extra), VE_OK);
        base->Close();
    }
    VUUID got;
    uint64_t version = 0;
    VValueBag desc;
    ASSERT_EQ(CDB8ZManager::Get()->GetFileInformation(Path("s.8zs"), got, version, &desc), VE_OK);
    EXPECT_EQ(got.CompareToSameKind(id), CR_EQUAL);
    EXPECT_EQ(version, kDB8ZFormatVersion);
    VString kind;
    ASSERT_TRUE(desc.GetString(StPackedDictionaryKey("kind"), kind));
    EXPECT_EQ(kind.ToStdString(), "structure");
    // The engine version the file recorded, and the structure's own properties.
    int64_t engine = 0;
    EXPECT_TRUE(desc.GetLong8(StPackedDictionaryKey("engine_version"), engine));
    EXPECT_EQ(uint64_t(engine), kDB8ZEngineVersion);
    const VValueBag* extra = desc.GetUniqueElement(StPackedDictionaryKey("base_extra"));
    ASSERT_NE(extra, nullptr);
    int32_t mode = 0;
    EXPECT_TRUE(extra->GetLong(StPackedDictionaryKey("open_data_one_version_more_recent_mode"), mode));
    EXPECT_EQ(mode, 2);
    VValueBag ddesc;
    ASSERT_EQ(CDB8ZManager::Get()->GetFileInformation(Path("d.8zd"), got, version, &ddesc), VE_OK);
    VString sid, idText;
    ASSERT_TRUE(ddesc.GetString(StPackedDictionaryKey("structure_uuid"), sid));
    id.GetString(idText);
    EXPECT_EQ(sid.ToStdString(), idText.ToStdString());
    EXPECT_EQ(CDB8ZManager::Get()->GetVersion(), 0x0000000300000002ULL);
}

// A definition whose first table's field carries extra properties: the
// base made from it, and opened again read-only and for writing, holds
// every table, and the read-only opening pushes no error.
TEST_F(EngineTest, FieldExtrasOfADefinitionKeepEveryTable)
{
    VError err;
    VValueBag def;
    for (const char* name : {"First", "Second", "Third"}) {
        VRefPtr<VValueBag> table = Adopt(new VValueBag);
        ASSERT_TRUE(table->SetString(StPackedDictionaryKey("name"), VString(name)));
        VRefPtr<VValueBag> field = Adopt(new VValueBag);
        ASSERT_TRUE(field->SetString(StPackedDictionaryKey("name"), VString("F")));
        ASSERT_TRUE(field->SetLong(StPackedDictionaryKey("type"), 4));
        VRefPtr<VValueBag> extra = Adopt(new VValueBag);
        ASSERT_TRUE(extra->SetBool(StPackedDictionaryKey("visible"), false));
        ASSERT_TRUE(field->AddElement(StPackedDictionaryKey("field_extra"), extra.Get()));
        ASSERT_TRUE(table->AddElement(StPackedDictionaryKey("field"), field.Get()));
        ASSERT_TRUE(def.AddElement(StPackedDictionaryKey("table"), table.Get()));
    }
    {
        auto base = Adopt(CDB8ZManager::Get()->CreateBase(Path("x.8zs"), &def, err));
        ASSERT_TRUE(base) << err;
        base->Close();
    }
    for (bool readWrite : {false, true}) {
        SCOPED_TRACE(readWrite ? "read-write" : "read-only");
        VErrorContext::Current().Clear();
        auto base = Adopt(CDB8ZManager::Get()->OpenBase(Path("x.8zs"), 0, readWrite, err));
        ASSERT_TRUE(base) << err;
        EXPECT_EQ(base->CountTables(), 3);
        EXPECT_TRUE(VErrorContext::Current().IsEmpty());
        auto field = Adopt(Adopt(base->RetainTable(3))->RetainField(1));
        ASSERT_TRUE(field);
        auto extra = Adopt(field->RetainExtraProperties());
        bool visible = true;
        EXPECT_TRUE(extra && extra->GetBool(StPackedDictionaryKey("visible"), visible) && !visible);
        base->Close();
    }
}

TEST_F(EngineTest, CreateFromDefinitionAndRefusals)
{
    VError err;
    VRefPtr<VValueBag> def;
    {
        auto base = Adopt(CDB8ZManager::Get()->CreateBase(Path("a.8zs"), nullptr, err));
        auto t = Adopt(base->CreateTable(VString("People"), PeopleFields(), err));
        ASSERT_TRUE(t);
        auto ix = Adopt(base->CreateIndex({t->GetField(kString)}, true, VString("u"), err));
        ASSERT_TRUE(ix);
        VValueBag extra;
        ASSERT_TRUE(extra.SetBool(StPackedDictionaryKey("trashed"), true));
        ASSERT_EQ(t->SetExtraProperties(&extra), VE_OK);
        def = Adopt(base->RetainStructureDefinition());
    }
    auto copy = Adopt(CDB8ZManager::Get()->CreateBase(Path("b.8zs"), def.Get(), err));
    ASSERT_TRUE(copy) << err;
    auto t = Adopt(copy->RetainTable(1));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetName().ToStdString(), "People");
    EXPECT_EQ(t->CountFields(), kSeq);
    EXPECT_EQ(copy->CountIndexes(), 1);
    auto extra = Adopt(t->RetainExtraProperties());
    ASSERT_TRUE(extra);
    bool trashed = false;
    EXPECT_TRUE(extra->GetBool(StPackedDictionaryKey("trashed"), trashed) && trashed);

    // Names that cannot reach SQL safely or clash are refused.
    for (const char* bad : {"", "db8z_info", "People", "a\x01"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Adopt(copy->CreateTable(VString(bad), {}, err)));
        EXPECT_NE(err, VE_OK);
    }
    DB8ZFieldDef dup;
    dup.fName = "NAME";   // names compare without case, as SQLite's do
    EXPECT_FALSE(Adopt(t->AddField(dup, err)));
    EXPECT_EQ(ErrorNumber(err), DB8Z_ERR_NAME_USED);
    dup.fName = "Odd";
    dup.fType = 99;
    EXPECT_FALSE(Adopt(t->AddField(dup, err)));
    EXPECT_EQ(ErrorNumber(err), DB8Z_ERR_INVALID_FIELD_TYPE);
    // A name with quotes is kept whole, never spliced into SQL.
    auto q = Adopt(copy->CreateTable(VString("x\"; DROP TABLE People; --"), PeopleFields(), err));
    ASSERT_TRUE(q);
    ASSERT_EQ(copy->CreateDataFile(Path("b.8zd")), VE_OK);
    auto ctx = Adopt(copy->NewContext());
    auto r = Adopt(q->NewRecord(ctx.Get(), err));
    ASSERT_EQ(r->Save(), VE_OK);
    EXPECT_EQ(q->CountRecords(ctx.Get(), err), 1);
    EXPECT_EQ(t->CountRecords(ctx.Get(), err), 0);
    EXPECT_EQ(err, VE_OK);
    // An existing file is never overwritten.
    EXPECT_FALSE(Adopt(CDB8ZManager::Get()->CreateBase(Path("b.8zs"), nullptr, err)));
    EXPECT_EQ(ErrorNumber(err), DB8Z_ERR_FILE_EXISTS);
    EXPECT_FALSE(Adopt(CDB8ZManager::Get()->OpenBase(Path("none.8zs"), 0, true, err)));
    EXPECT_EQ(ErrorNumber(err), DB8Z_ERR_STRUCTURE_NOT_FOUND);
}

class EngineDataTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zs"), nullptr, err));
        ASSERT_TRUE(fBase);
        auto fields = PeopleFields();
        fields[kString - 1].fUnique = true;
        fields[kWord - 1].fNotNull = true;
        fTable = Adopt(fBase->CreateTable(VString("People"), fields, err));
        ASSERT_TRUE(fTable);
        ASSERT_EQ(fBase->CreateDataFile(Path("d.8zd")), VE_OK);
    }
    int32_t Add(CDB8ZBaseContext* ctx, int n, const char* name)
    {
        VError err;
        auto r = Adopt(fTable->NewRecord(ctx, err));
        EXPECT_EQ(r->SetFieldValue(kLong, VLong(n)), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kWord, VWord(1)), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kString, VString(name)), VE_OK);
        EXPECT_EQ(r->Save(), VE_OK);
        return r->GetID();
    }
    int32_t Count(CDB8ZBaseContext* ctx)
    {
        VError err;
        return fTable->CountRecords(ctx, err);
    }
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fTable;
};

TEST_F(EngineDataTest, NestedTransactionsCommitAndRollBackByLevel)
{
    auto ctx = Adopt(fBase->NewContext());
    auto other = Adopt(fBase->NewContext());
    EXPECT_EQ(ctx->CurrentTransactionLevel(), 0);
    ASSERT_EQ(ctx->StartTransaction(), VE_OK);
    Add(ctx.Get(), 1, "a");
    ASSERT_EQ(ctx->StartTransaction(), VE_OK);
    EXPECT_EQ(ctx->CurrentTransactionLevel(), 2);
    Add(ctx.Get(), 2, "b");
    EXPECT_EQ(Count(ctx.Get()), 2);
    ASSERT_EQ(ctx->RollBackTransaction(), VE_OK);   // drops b only
    EXPECT_EQ(Count(ctx.Get()), 1);
    EXPECT_EQ(Count(other.Get()), 0);               // nothing visible before the outer commit
    ASSERT_EQ(ctx->StartTransaction(), VE_OK);
    Add(ctx.Get(), 3, "c");
    ASSERT_EQ(ctx->CommitTransaction(), VE_OK);     // inner commit keeps c inside the outer level
    EXPECT_TRUE(fBase->IsBusy());
    ASSERT_EQ(ctx->CommitTransaction(), VE_OK);
    EXPECT_FALSE(fBase->IsBusy());
    EXPECT_EQ(Count(other.Get()), 2);
    // Outer roll back undoes a committed inner level.
    ASSERT_EQ(ctx->StartTransaction(), VE_OK);
    ASSERT_EQ(ctx->StartTransaction(), VE_OK);
    Add(ctx.Get(), 4, "d");
    ASSERT_EQ(ctx->CommitTransaction(), VE_OK);
    ASSERT_EQ(ctx->RollBackTransaction(), VE_OK);
    EXPECT_EQ(Count(other.Get()), 2);
    EXPECT_EQ(ErrorNumber(ctx->CommitTransaction()), DB8Z_ERR_TRANSACTION);
}

// A sequence number once handed out is never handed out again: not after a
// roll back of any level, not by another context, not after the data file
// is closed and reopened, not after a context goes away mid-transaction.
// A number given to the auto-sequence field, by a new record or a change,
// moves the table's sequence past it for good (across a close and reopen);
// a smaller one leaves the sequence where it is. A value that a unique field
// holds already is refused with the table, the field and the value.
TEST_F(EngineDataTest, GivenSequenceNumbersMoveTheSequencePastThem)
{
    VError err;
    int serial = 0;
    auto save = [&](CDB8ZBaseContext* ctx, int32_t inSeq) -> int64_t {
        auto r = Adopt(fTable->NewRecord(ctx, err));
        EXPECT_EQ(r->SetFieldValue(kWord, VWord(1)), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kString, VString(("g" + std::to_string(++serial)).c_str())), VE_OK);
        if (inSeq > 0) {
            EXPECT_EQ(r->SetFieldValue(kSeq, VLong(inSeq)), VE_OK);
        }
        EXPECT_EQ(r->Save(), VE_OK);
        return r->GetFieldValue(kSeq)->GetLong8();
    };
    {
        auto ctx = Adopt(fBase->NewContext());
        const int64_t first = save(ctx.Get(), 0);
        EXPECT_GT(first, 0);
        ASSERT_EQ(ctx->StartTransaction(), VE_OK);
        for (int32_t n = 100; n <= 1099; n += 333)
            EXPECT_EQ(save(ctx.Get(), n), n);
        EXPECT_EQ(save(ctx.Get(), 10), 10);
        EXPECT_EQ(save(ctx.Get(), 11), 11);
        ASSERT_EQ(ctx->CommitTransaction(), VE_OK);
        EXPECT_EQ(save(ctx.Get(), 0), 1100);
        // A change that gives a record a higher number.
        auto r = Adopt(fTable->LoadRecord(Add(ctx.Get(), 1, "changed"), DB8Z_Lock, ctx.Get(), err));
        ASSERT_TRUE(r) << err;
        EXPECT_EQ(r->GetFieldValue(kSeq)->GetLong8(), 1101);
        ASSERT_EQ(r->SetFieldValue(kSeq, VLong(2000)), VE_OK);
        ASSERT_EQ(r->Save(), VE_OK);
        EXPECT_EQ(save(ctx.Get(), 0), 2001);
        EXPECT_EQ(fTable->GetSequenceCounter(ctx.Get(), err), 2001);
    }
    fTable = nullptr;
    fBase->Close();
    fBase = nullptr;
    fBase = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zs"), 0, true, err));
    ASSERT_TRUE(fBase) << err;
    ASSERT_EQ(fBase->OpenDataFile(Path("d.8zd"), true), VE_OK);
    fTable = Adopt(fBase->RetainTableByName(VString("People")));
    ASSERT_TRUE(fTable);
    auto ctx = Adopt(fBase->NewContext());
    EXPECT_EQ(save(ctx.Get(), 0), 2002);

    auto& errors = VErrorContext::Current();
    errors.Clear();
    auto twin = Adopt(fTable->NewRecord(ctx.Get(), err));
    ASSERT_EQ(twin->SetFieldValue(kWord, VWord(1)), VE_OK);
    ASSERT_EQ(twin->SetFieldValue(kString, VString("changed")), VE_OK);
    EXPECT_EQ(ErrorNumber(twin->Save()), DB8Z_ERR_DUPLICATED_KEY);
    ASSERT_GE(errors.GetCount(), 1u);
    const std::string said = errors.GetNth(errors.GetCount())->GetMessage().ToStdString();
    EXPECT_NE(said.find("table \"People\""), std::string::npos) << said;
    EXPECT_NE(said.find("field \"Name\""), std::string::npos) << said;
    EXPECT_NE(said.find("value \"changed\""), std::string::npos) << said;
    errors.Clear();
}

// A table with nothing to check before a write (no auto-sequence, no
// journal) refuses a value its unique field holds already as any other
// does: with the table, the field and the value, on an insert or a change
// whose statement ran before, inside a transaction or not, and the next
// saves go on as before.
TEST_F(EngineDataTest, UniqueValueRefusedOnTablesWithoutChecks)
{
    VError err;
    std::vector<DB8ZFieldDef> fields(2);
    fields[0].fName = "Code";
    fields[0].fType = DB8Z_String;
    fields[0].fUnique = true;
    fields[1].fName = "Num";
    fields[1].fType = DB8Z_Long;
    auto codes = Adopt(fBase->CreateTable(VString("Codes"), fields, err));
    ASSERT_TRUE(codes) << err;
    auto ctx = Adopt(fBase->NewContext());
    auto add = [&](const char* inCode) {
        auto r = Adopt(codes->NewRecord(ctx.Get(), err));
        EXPECT_EQ(r->SetFieldValue(1, VString(inCode)), VE_OK);
        EXPECT_EQ(r->SetFieldValue(2, VLong(7)), VE_OK);
        const VError saved = r->Save();
        return std::make_pair(saved, r->GetID());
    };
    auto& errors = VErrorContext::Current();
    auto expectRefused = [&](VError inSaved, const char* inCode) {
        EXPECT_EQ(ErrorNumber(inSaved), DB8Z_ERR_DUPLICATED_KEY) << inCode;
        ASSERT_GE(errors.GetCount(), 1u);
        const std::string said = errors.GetNth(errors.GetCount())->GetMessage().ToStdString();
        EXPECT_NE(said.find("table \"Codes\""), std::string::npos) << said;
        EXPECT_NE(said.find("field \"Code\""), std::string::npos) << said;
        EXPECT_NE(said.find("value \"" + std::string(inCode) + "\""), std::string::npos) << said;
        errors.Clear();
    };
    for (bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "inside a transaction" : "outside");
        const std::string a = inTransaction ? "ta" : "a", b = inTransaction ? "tb" : "b";
        if (inTransaction)
            ASSERT_EQ(ctx->StartTransaction(), VE_OK);
        ASSERT_EQ(add(a.c_str()).first, VE_OK);
        const auto [bSaved, bID] = add(b.c_str());
        ASSERT_EQ(bSaved, VE_OK);
        expectRefused(add(a.c_str()).first, a.c_str());
        {
            auto r = Adopt(codes->LoadRecord(bID, DB8Z_Lock, ctx.Get(), err));
            ASSERT_TRUE(r) << err;
            ASSERT_EQ(r->SetFieldValue(1, VString("c")), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);   // the change's statement, run once
            ASSERT_EQ(r->SetFieldValue(1, VString(a.c_str())), VE_OK);
            expectRefused(r->Save(), a.c_str());
            ASSERT_EQ(r->SetFieldValue(1, VString(b.c_str())), VE_OK);
            EXPECT_EQ(r->Save(), VE_OK);
        }
        const auto [after, afterID] = add((a + "2").c_str());
        EXPECT_EQ(after, VE_OK);
        EXPECT_GT(afterID, bID);
        if (inTransaction)
            ASSERT_EQ(ctx->CommitTransaction(), VE_OK);
    }
    EXPECT_EQ(codes->CountRecords(ctx.Get(), err), 6);
    auto r = Adopt(codes->LoadRecord(2, DB8Z_ReadOnly, ctx.Get(), err));
    ASSERT_TRUE(r) << err;
    EXPECT_EQ(r->GetFieldValue(1)->GetValueKind(), VK_STRING);
    EXPECT_EQ(static_cast<const VString*>(r->GetFieldValue(1))->ToStdString(), "b");
}

TEST_F(EngineDataTest, SequenceNumbersAreNeverReusedAfterRollBack)
{
    int serial = 0;
    std::vector<int64_t> given;
    auto take = [&](CDB8ZBaseContext* ctx) {
        VError err;
        auto r = Adopt(fTable->NewRecord(ctx, err));
        EXPECT_EQ(r->SetFieldValue(kWord, VWord(1)), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kString, VString(("n" + std::to_string(++serial)).c_str())), VE_OK);
        EXPECT_EQ(r->Save(), VE_OK);
        int64_t n = r->GetFieldValue(kSeq)->GetLong8();
        if (!given.empty()) {
            EXPECT_GT(n, given.back()) << "after " << given.size() << " numbers";
        }
        given.push_back(n);
    };
    {
        auto ctx = Adopt(fBase->NewContext());
        auto other = Adopt(fBase->NewContext());
        take(ctx.Get());
        ASSERT_EQ(ctx->StartTransaction(), VE_OK);
        take(ctx.Get());
        ASSERT_EQ(ctx->RollBackTransaction(), VE_OK);
        take(ctx.Get());
        take(other.Get());
        // Inner level rolled back, outer committed; then both rolled back.
        ASSERT_EQ(ctx->StartTransaction(), VE_OK);
        ASSERT_EQ(ctx->StartTransaction(), VE_OK);
        take(ctx.Get());
        ASSERT_EQ(ctx->RollBackTransaction(), VE_OK);
        take(ctx.Get());
        ASSERT_EQ(ctx->CommitTransaction(), VE_OK);
        ASSERT_EQ(ctx->StartTransaction(), VE_OK);
        ASSERT_EQ(ctx->StartTransaction(), VE_OK);
        take(ctx.Get());
        ASSERT_EQ(ctx->RollBackTransaction(), VE_OK);
        ASSERT_EQ(ctx->RollBackTransaction(), VE_OK);
        take(other.Get());
        // A context that goes away inside its transaction rolls it back.
        {
            auto gone = Adopt(fBase->NewContext());
            ASSERT_EQ(gone->StartTransaction(), VE_OK);
            take(gone.Get());
        }
        ASSERT_EQ(ctx->StartTransaction(), VE_OK);
        take(ctx.Get());
        ASSERT_EQ(ctx->RollBackTransaction(), VE_OK);
    }
    fTable = nullptr;
    fBase->Close();
    fBase = nullptr;
    VError err;
    fBase = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zs"), 0, true, err));
    ASSERT_TRUE(fBase) << err;
    ASSERT_EQ(fBase->OpenDataFile(Path("d.8zd"), true), VE_OK);
    fTable = Adopt(fBase->RetainTableByName(VString("People")));
    ASSERT_TRUE(fTable);
    auto ctx = Adopt(fBase->NewContext());
    take(ctx.Get());
    EXPECT_EQ(Count(ctx.Get()), 6);   // the five committed ones and this one
}

// Inside a transaction that holds the write lock, the numbers are counted
// in memory and the counter written once before the commit: numbers run on
// without a gap, the counter reads right inside and after, a rolled-back
// inner level's numbers are not given again, a counter set by hand is the
// one the next number follows, and a second context waiting for the lock
// takes the number after the last one committed. Across a close and reopen
// the counter is where the last committed number left it, and a rolled-back
// transaction's numbers stay used.
TEST_F(EngineDataTest, NumbersReservedInATransactionAreNeverGivenTwice)
{
    ASSERT_TRUE(VTaskMgr::Init());
    int serial = 0;
    VError err;
    auto take = [&](CDB8ZBaseContext* ctx) -> int64_t {
        VError saveErr;
        auto r = Adopt(fTable->NewRecord(ctx, saveErr));
        if (!r || r->SetFieldValue(kWord, VWord(1)) != VE_OK ||
            r->SetFieldValue(kString, VString(("r" + std::to_string(++serial)).c_str())) != VE_OK || r->Save() != VE_OK)
            return -1;
        return r->GetFieldValue(kSeq)->GetLong8();
    };
    auto takeMany = [&](CDB8ZBaseContext* ctx, int inCount, int64_t inFirst) {
        for (int i = 0; i < inCount; ++i)
            ASSERT_EQ(take(ctx), inFirst + i) << "number " << i;
    };
    {
        auto ctx = Adopt(fBase->NewContext());
        ASSERT_EQ(ctx->StartTransaction(), VE_OK);
        takeMany(ctx.Get(), 300, 1);
        EXPECT_EQ(fTable->GetSequenceCounter(ctx.Get(), err), 300);
        ASSERT_EQ(ctx->CommitTransaction(), VE_OK);
        EXPECT_EQ(fTable->GetSequenceCounter(ctx.Get(), err), 300);

        // An inner level rolled back: its numbers stay used.
        ASSERT_EQ(ctx->StartTransaction(), VE_OK);
        takeMany(ctx.Get(), 10, 301);
        ASSERT_EQ(ctx->StartTransaction(), VE_OK);
        takeMany(ctx.Get(), 50, 311);
        ASSERT_EQ(ctx->RollBackTransaction(), VE_OK);
        takeMany(ctx.Get(), 5, 361);
        ASSERT_EQ(ctx->CommitTransaction(), VE_OK);
        EXPECT_EQ(fTable->GetSequenceCounter(ctx.Get(), err), 365);

        // A counter set inside the transaction is the one followed.
        ASSERT_EQ(ctx->StartTransaction(), VE_OK);
        takeMany(ctx.Get(), 5, 366);
        ASSERT_EQ(fTable->SetSequenceCounter(ctx.Get(), 1000), VE_OK);
        takeMany(ctx.Get(), 5, 1001);
        ASSERT_EQ(ctx->CommitTransaction(), VE_OK);

        // Another context waits for the lock, then takes the next number.
        auto other = Adopt(fBase->NewContext());
        ASSERT_EQ(ctx->StartTransaction(), VE_OK);
        takeMany(ctx.Get(), 100, 1006);
        std::atomic<bool> started{false};
        int64_t otherNumber = 0;
        auto waiter = testing_ipc::StartTask(eTaskStyleCooperative, [&](VTask*) {
            started = true;
            otherNumber = take(other.Get());
            return 0;
        });
        while (!started)
            VTaskMgr::YieldNow();
        VTaskMgr::YieldNow();
        takeMany(ctx.Get(), 100, 1106);
        ASSERT_EQ(ctx->CommitTransaction(), VE_OK);
        ASSERT_TRUE(waiter->WaitForDeath(10000));
        EXPECT_EQ(otherNumber, 1206);
        waiter = nullptr;

        // A whole transaction rolled back: its numbers are not given again.
        ASSERT_EQ(ctx->StartTransaction(), VE_OK);
        takeMany(ctx.Get(), 40, 1207);
        ASSERT_EQ(ctx->RollBackTransaction(), VE_OK);
        EXPECT_EQ(take(other.Get()), 1247);
    }
    fTable = nullptr;
    fBase->Close();
    fBase = nullptr;
    fBase = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zs"), 0, true, err));
    ASSERT_TRUE(fBase) << err;
    ASSERT_EQ(fBase->OpenDataFile(Path("d.8zd"), true), VE_OK);
    fTable = Adopt(fBase->RetainTableByName(VString("People")));
    ASSERT_TRUE(fTable);
    auto ctx = Adopt(fBase->NewContext());
    EXPECT_EQ(fTable->GetSequenceCounter(ctx.Get(), err), 1247);
    ASSERT_EQ(ctx->StartTransaction(), VE_OK);
    takeMany(ctx.Get(), 3, 1248);
    ASSERT_EQ(ctx->CommitTransaction(), VE_OK);
    EXPECT_EQ(Count(ctx.Get()), 300 + 15 + 10 + 200 + 1 + 1 + 3);
    EXPECT_TRUE(VTaskMgr::DeInit(5000));
}

// Triggers of the "People" table: saving an existing record adds a log
// record in the same context; deleting is refused while fRefuse is set.
class LoggingTriggers : public DB8ZTriggerManager {
public:
    explicit LoggingTriggers(CDB8ZTable* inTable) : fTable(inTable) {}
    VError CallTrigger(DB8Z_TriggerType inType, CDB8ZRecord*, CDB8ZBaseContext* inContext) override
    {
        if (inType == DB8Z_Trigger_Delete)
            return fRefuse ? vThrowError(MakeError(kCOMPONENT_TOOLBOX, 77)) : VE_OK;
        VError err;
        VRefPtr<CDB8ZRecord> log(fTable->NewRecord(inContext, err), false);
        if (!log)
            return err;
        (void)log->SetFieldValue(kWord, VWord(2));
        (void)log->SetFieldValue(kString, VString(("log " + std::to_string(++fLogs)).c_str()));
        return log->Save();
    }
    bool IsTriggerExisting(DB8Z_TriggerType inType, int16_t) override
    {
        return inType == DB8Z_Trigger_SaveExisting || inType == DB8Z_Trigger_Delete;
    }
    CDB8ZTable* fTable;
    bool fRefuse = true;
    int fLogs = 0;
};

TEST_F(EngineDataTest, TriggerWritesJoinTheTransactionAndRefusalsKeepLocks)
{
    LoggingTriggers triggers(fTable.Get());
    ASSERT_EQ(DB8ZSetTriggerManager(fBase.Get(), &triggers), nullptr);
    auto a = Adopt(fBase->NewContext());
    auto b = Adopt(fBase->NewContext());
    int32_t id = Add(a.Get(), 1, "x");
    VError err;
    // The trigger's record is saved inside the outer save's transaction and
    // goes away with it; after a commit both are there.
    for (bool commit : {false, true}) {
        ASSERT_EQ(a->StartTransaction(), VE_OK);
        {
            auto r = Adopt(fTable->LoadRecord(id, DB8Z_Lock, a.Get(), err));
            ASSERT_TRUE(r);
            ASSERT_EQ(r->SetFieldValue(kLong, VLong(commit ? 3 : 2)), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
            EXPECT_EQ(Count(a.Get()), 2);
        }
        ASSERT_EQ(commit ? a->CommitTransaction() : a->RollBackTransaction(), VE_OK);
        EXPECT_EQ(Count(b.Get()), commit ? 2 : 1);
        auto seen = Adopt(fTable->LoadRecord(id, DB8Z_ReadOnly, b.Get(), err));
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->GetFieldValue(kLong)->GetLong(), commit ? 3 : 1);
    }
    // A refused deletion leaves the record and the caller's lock on it.
    {
        auto held = Adopt(fTable->LoadRecord(id, DB8Z_Lock, a.Get(), err));
        ASSERT_TRUE(held);
        EXPECT_NE(fTable->DeleteRecord(id, a.Get()), VE_OK);
        EXPECT_EQ(held->GetLockOwner(), a.Get());
        auto other = Adopt(fTable->LoadRecord(id, DB8Z_Lock, b.Get(), err));
        ASSERT_TRUE(other);
        EXPECT_TRUE(other->IsReadOnly());
    }
    // Without a lock held before, the refused deletion takes none for good.
    EXPECT_NE(fTable->DeleteRecord(id, a.Get()), VE_OK);
    {
        auto other = Adopt(fTable->LoadRecord(id, DB8Z_Lock, b.Get(), err));
        ASSERT_TRUE(other);
        EXPECT_FALSE(other->IsReadOnly());
    }
    triggers.fRefuse = false;
    EXPECT_EQ(fTable->DeleteRecord(id, a.Get()), VE_OK);
    EXPECT_EQ(Count(b.Get()), 1);
    EXPECT_EQ(DB8ZSetTriggerManager(fBase.Get(), nullptr), &triggers);
    VErrorContext::Current().Clear();
}

// A transaction that has only read when another context commits still
// writes: its first write starts from the data file as it is now instead of
// failing on the view its reads began (each context reads its own view of
// the file until it writes). Once it has written, the others wait for it.
TEST_F(EngineDataTest, TransactionThatReadBeforeAnotherCommitStillWrites)
{
    auto a = Adopt(fBase->NewContext());
    auto b = Adopt(fBase->NewContext());
    int32_t first = Add(a.Get(), 1, "first");
    VError err;
    for (int nested : {1, 2}) {
        for (int i = 0; i < nested; ++i)
            ASSERT_EQ(a->StartTransaction(), VE_OK);
        const int32_t before = Count(a.Get());   // a read: the transaction's view begins
        Add(b.Get(), 10 + nested, nested == 1 ? "by b" : "by b again");
        // An insert, then an update of a record the other context did not touch.
        Add(a.Get(), 20 + nested, nested == 1 ? "by a" : "by a again");
        {
            auto r = Adopt(fTable->LoadRecord(first, DB8Z_Lock, a.Get(), err));
            ASSERT_TRUE(r);
            ASSERT_EQ(r->SetFieldValue(kLong, VLong(100 + nested)), VE_OK);
            EXPECT_EQ(r->Save(), VE_OK);
        }
        EXPECT_EQ(Count(a.Get()), before + 2);   // a's own view holds b's commit now
        for (int i = 0; i < nested; ++i)
            ASSERT_EQ(a->CommitTransaction(), VE_OK);
        EXPECT_EQ(Count(b.Get()), before + 2);
    }
    // Rolled back after such a restart, the transaction leaves nothing.
    ASSERT_EQ(a->StartTransaction(), VE_OK);
    EXPECT_EQ(Count(a.Get()), 5);
    Add(b.Get(), 30, "kept");
    Add(a.Get(), 31, "dropped");
    ASSERT_EQ(a->RollBackTransaction(), VE_OK);
    EXPECT_EQ(Count(b.Get()), 6);
    auto r = Adopt(fTable->LoadRecord(first, DB8Z_ReadOnly, b.Get(), err));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetFieldValue(kLong)->GetLong(), 102);
}

TEST_F(EngineDataTest, LockedRecordLoadsReadOnlyElsewhere)
{
    auto a = Adopt(fBase->NewContext());
    auto b = Adopt(fBase->NewContext());
    int32_t id = Add(a.Get(), 1, "x");
    VError err;
    {
        auto ra = Adopt(fTable->LoadRecord(id, DB8Z_Lock, a.Get(), err));
        ASSERT_TRUE(ra);
        EXPECT_FALSE(ra->IsReadOnly());
        auto rb = Adopt(fTable->LoadRecord(id, DB8Z_Lock, b.Get(), err));
        ASSERT_TRUE(rb);
        EXPECT_TRUE(rb->IsReadOnly());
        EXPECT_EQ(rb->GetLockOwner(), a.Get());
        ASSERT_EQ(rb->SetFieldValue(kLong, VLong(9)), VE_OK);
        EXPECT_EQ(ErrorNumber(rb->Save()), DB8Z_ERR_READ_ONLY_RECORD);
        EXPECT_EQ(ErrorNumber(fTable->DeleteRecord(id, b.Get())), DB8Z_ERR_RECORD_LOCKED);
        ASSERT_EQ(ra->SetFieldValue(kLong, VLong(5)), VE_OK);
        EXPECT_EQ(ra->Save(), VE_OK);
        EXPECT_EQ(ra->GetStamp(), 2);
    }
    // Released with the record: the other context may lock it now.
    auto rb = Adopt(fTable->LoadRecord(id, DB8Z_Lock, b.Get(), err));
    ASSERT_TRUE(rb);
    EXPECT_FALSE(rb->IsReadOnly());
    EXPECT_EQ(rb->GetFieldValue(kLong)->GetLong(), 5);
}

// A context that loads a record it holds once more (a query that finds its
// current record again) holds the lock as long as any of its records does:
// giving back the second record, or the end of a transaction that kept one
// until then, leaves the other context refused; the lock goes with the
// last record.
TEST_F(EngineDataTest, ALockHeldByTwoRecordsOfItsContextGoesWithTheLast)
{
    auto a = Adopt(fBase->NewContext());
    auto b = Adopt(fBase->NewContext());
    const int32_t id = Add(a.Get(), 1, "x");
    VError err;
    auto lockedForB = [&] {
        auto r = Adopt(fTable->LoadRecord(id, DB8Z_Lock, b.Get(), err));
        return r && r->IsReadOnly() && r->GetLockOwner() == a.Get();
    };
    auto first = Adopt(fTable->LoadRecord(id, DB8Z_Lock, a.Get(), err));
    ASSERT_TRUE(first && !first->IsReadOnly());
    for (int round = 0; round < 2; ++round) {
        auto again = Adopt(fTable->LoadRecord(id, DB8Z_Lock, a.Get(), err));
        ASSERT_TRUE(again);
        EXPECT_FALSE(again->IsReadOnly()) << "a context never locks itself out";
        EXPECT_TRUE(lockedForB());
    }
    EXPECT_TRUE(lockedForB()) << "the second record took the lock with it";
    EXPECT_EQ(fBase->_GetLockOwner(fTable->GetNum(), id), a.Get());

    // Released inside a transaction, the second record's hold is kept to the
    // end; the end gives back that hold only.
    for (bool commit : {true, false}) {
        ASSERT_EQ(a->StartTransaction(), VE_OK);
        {
            auto again = Adopt(fTable->LoadRecord(id, DB8Z_Lock, a.Get(), err));
            ASSERT_TRUE(again && !again->IsReadOnly());
            ASSERT_EQ(again->SetFieldValue(kLong, VLong(commit ? 2 : 3)), VE_OK);
            ASSERT_EQ(again->Save(), VE_OK);
        }
        EXPECT_TRUE(lockedForB());
        ASSERT_EQ(commit ? a->CommitTransaction() : a->RollBackTransaction(), VE_OK);
        EXPECT_TRUE(lockedForB()) << commit;
    }
    // The committed change is stored; the first record goes, and with it
    // the lock: the other context gets the record read-write.
    auto stored = Adopt(fTable->LoadRecord(id, DB8Z_ReadOnly, b.Get(), err));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetFieldValue(kLong)->GetLong(), 2);
    first = nullptr;
    EXPECT_EQ(fBase->_GetLockOwner(fTable->GetNum(), id), nullptr);
    auto mine = Adopt(fTable->LoadRecord(id, DB8Z_Lock, b.Get(), err));
    ASSERT_TRUE(mine);
    EXPECT_FALSE(mine->IsReadOnly());
}

// The records a transaction creates one after another, one it deletes
// among them and one it deletes from before stay locked to its end, then
// all go at once, committed or rolled back; a record locked before the
// transaction by a record still held stays locked.
TEST_F(EngineDataTest, LocksKeptToATransactionsEndGoTogether)
{
    auto a = Adopt(fBase->NewContext());
    auto b = Adopt(fBase->NewContext());
    const int32_t old = Add(a.Get(), 0, "old"), kept = Add(a.Get(), 0, "kept");
    VError err;
    auto held = Adopt(fTable->LoadRecord(kept, DB8Z_Lock, a.Get(), err));
    ASSERT_TRUE(held && !held->IsReadOnly());
    for (bool commit : {true, false}) {
        SCOPED_TRACE(commit);
        ASSERT_EQ(a->StartTransaction(), VE_OK);
        std::vector<int32_t> made;
        for (int n = 1; n <= 40; ++n)
            made.push_back(Add(a.Get(), n, ("n" + std::to_string(n) + (commit ? "c" : "r")).c_str()));
        ASSERT_EQ(fTable->DeleteRecord(made[20], a.Get()), VE_OK);
        if (commit) {
            ASSERT_EQ(fTable->DeleteRecord(old, a.Get()), VE_OK);
        }
        for (int32_t id : made)
            EXPECT_EQ(fBase->_GetLockOwner(fTable->GetNum(), id), a.Get()) << id;
        EXPECT_EQ(fBase->_GetLockOwner(fTable->GetNum(), kept), a.Get());
        ASSERT_EQ(commit ? a->CommitTransaction() : a->RollBackTransaction(), VE_OK);
        for (int32_t id : made)
            EXPECT_EQ(fBase->_GetLockOwner(fTable->GetNum(), id), nullptr) << id;
        EXPECT_EQ(fBase->_GetLockOwner(fTable->GetNum(), old), nullptr);
        EXPECT_EQ(fBase->_GetLockOwner(fTable->GetNum(), kept), a.Get());
        auto other = Adopt(fTable->LoadRecord(made[3], DB8Z_Lock, b.Get(), err));
        EXPECT_EQ(bool(other), commit);
        if (other) {
            EXPECT_FALSE(other->IsReadOnly());
        }
    }
}

TEST_F(EngineDataTest, ConstraintsAndMissingRecords)
{
    auto ctx = Adopt(fBase->NewContext());
    VError err;
    Add(ctx.Get(), 1, "same");
    auto dup = Adopt(fTable->NewRecord(ctx.Get(), err));
    ASSERT_EQ(dup->SetFieldValue(kWord, VWord(1)), VE_OK);
    ASSERT_EQ(dup->SetFieldValue(kString, VString("SAME")), VE_OK);   // unique without case
    EXPECT_EQ(ErrorNumber(dup->Save()), DB8Z_ERR_DUPLICATED_KEY);
    EXPECT_TRUE(dup->IsNew());
    auto nul = Adopt(fTable->NewRecord(ctx.Get(), err));
    EXPECT_EQ(ErrorNumber(nul->Save()), DB8Z_ERR_NOT_NULL);
    EXPECT_EQ(ErrorNumber(nul->SetFieldValue(kBlob, VLong(3))), DB8Z_ERR_VALUE_KIND);
    EXPECT_FALSE(Adopt(fTable->LoadRecord(999, DB8Z_ReadOnly, ctx.Get(), err)));
    EXPECT_EQ(ErrorNumber(err), DB8Z_ERR_RECORD_NOT_FOUND);
    EXPECT_FALSE(Adopt(fTable->LoadRecord(-1, DB8Z_ReadOnly, ctx.Get(), err)));
    EXPECT_EQ(ErrorNumber(err), DB8Z_ERR_INVALID_RECORD_NUMBER);
    EXPECT_EQ(ErrorNumber(fTable->DeleteRecord(999, ctx.Get())), DB8Z_ERR_RECORD_NOT_FOUND);
    EXPECT_EQ(Count(ctx.Get()), 1);
    // A field added later reaches the data file; old records read it as null.
    DB8ZFieldDef late;
    late.fName = "Late";
    late.fType = DB8Z_Real;
    auto f = Adopt(fTable->AddField(late, err));
    ASSERT_TRUE(f);
    auto all = Adopt(fTable->AllRecords(ctx.Get(), err));
    auto r = Adopt(fTable->LoadRecord(all->GetRecordID(1), DB8Z_ReadOnly, ctx.Get(), err));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->IsFieldNull(f->GetPosInRec()));
    ASSERT_EQ(fTable->Truncate(ctx.Get()), VE_OK);
    EXPECT_EQ(Count(ctx.Get()), 0);
    // Every engine error has its message in the one table.
    for (uint32_t n : {1109u, 1115u, 1146u, 1173u, 1177u, 1178u, 1179u, 1287u, 1066u, 1093u})
        EXPECT_NE(db8z_ErrorMessage(n), nullptr) << n;
}

TEST_F(EngineDataTest, BinaryFieldsTakeOnlyTheirOwnKindOthersConvert)
{
    // A field's own kind is taken as it stands; binary fields refuse any
    // other kind and keep their value; other fields convert what they get.
    auto ctx = Adopt(fBase->NewContext());
    VError err;
    auto r = Adopt(fTable->NewRecord(ctx.Get(), err));
    ASSERT_TRUE(r);
    uint8_t bytes[3] = {1, 2, 3};
    VPicture pic;
    ASSERT_EQ(pic.FromPtr(bytes, sizeof bytes, VString(".png")), VE_OK);
    const VBlobWithPtr blob(bytes, sizeof bytes);
    ASSERT_EQ(r->SetFieldValue(kBlob, blob), VE_OK);
    ASSERT_EQ(r->SetFieldValue(kPicture, pic), VE_OK);
    const VString text("7");
    const VLong number(7);
    struct Case {
        int16_t fField;
        const VValueSingle* fValue;
        VError fExpected;
    };
    const Case cases[] = {
        {kBlob, &number, DB8Z_ERR_VALUE_KIND},
        {kBlob, &text, DB8Z_ERR_VALUE_KIND},
        {kBlob, &pic, DB8Z_ERR_VALUE_KIND},
        {kPicture, &blob, DB8Z_ERR_VALUE_KIND},
        {kPicture, &text, DB8Z_ERR_VALUE_KIND},
        {kLong, &text, VE_OK},
        {kString, &number, VE_OK},
        {kLong, &number, VE_OK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorNumber(r->SetFieldValue(c.fField, *c.fValue)), ErrorNumber(c.fExpected))
            << c.fField << " " << int(c.fValue->GetValueKind());
    }
    EXPECT_EQ(static_cast<const VBlob*>(r->GetFieldValue(kBlob))->GetSize(), sizeof bytes);
    EXPECT_FALSE(r->IsFieldNull(kPicture));
    EXPECT_EQ(r->GetFieldValue(kLong)->GetLong(), 7);
    VString s;
    r->GetFieldValue(kString)->GetString(s);
    EXPECT_EQ(s.ToStdString(), "7");
}

// A cooperative process waiting for the write lock that another context's
// transaction holds sleeps with the run token given up: the other processes
// keep their turns meanwhile, and its save goes through once the lock is
// released (a wait that kept the token would freeze them until it timed out).
TEST_F(EngineDataTest, ProcessWaitingForTheWriteLockLetsOthersRun)
{
    ASSERT_TRUE(VTaskMgr::Init());
    auto holder = Adopt(fBase->NewContext());
    auto waiter = Adopt(fBase->NewContext());
    ASSERT_EQ(holder->StartTransaction(), VE_OK);
    Add(holder.Get(), 1, "held");
    std::atomic<bool> waiting{false}, saved{false}, savedBeforeOthersEnded{true};
    std::atomic<int> turns{0};
    VError saveResult = VE_OK;
    auto waiterTask = testing_ipc::StartTask(eTaskStyleCooperative, [&](VTask*) {
        waiting = true;
        VError err;
        VRefPtr<CDB8ZRecord> r(fTable->NewRecord(waiter.Get(), err), false);
        if (!r || r->SetFieldValue(kWord, VWord(1)) != VE_OK || r->SetFieldValue(kString, VString("w")) != VE_OK)
            saveResult = err != VE_OK ? err : VE_UNKNOWN_ERROR;
        else
            saveResult = r->Save();
        saved = true;
        return 0;
    });
    auto otherTask = testing_ipc::StartTask(eTaskStyleCooperative, [&](VTask*) {
        while (!waiting)
            VTaskMgr::YieldNow();
        for (int i = 0; i < 20; ++i) {
            VTaskMgr::YieldNow();
            ++turns;
        }
        savedBeforeOthersEnded = saved.load();
        return 0;
    });
    ASSERT_TRUE(otherTask->WaitForDeath(10000));
    EXPECT_EQ(turns.load(), 20);
    EXPECT_FALSE(savedBeforeOthersEnded.load());
    ASSERT_EQ(holder->CommitTransaction(), VE_OK);
    ASSERT_TRUE(waiterTask->WaitForDeath(10000));
    EXPECT_EQ(saveResult, VE_OK);
    EXPECT_EQ(Count(holder.Get()), 2);
    waiterTask = nullptr;
    otherTask = nullptr;
    EXPECT_TRUE(VTaskMgr::DeInit(5000));
}

// A writer killed in the middle of saving leaves every committed record and
// no half-written one: batches of five go in one transaction each.
TEST_F(EngineDataTest, KilledWriterLeavesOnlyCommittedBatches)
{
    fBase->CloseDataFile();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        VError err;
        auto base = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zs"), 0, true, err));
        if (!base || base->OpenDataFile(Path("d.8zd"), true) != VE_OK)
            ::_exit(2);
        auto table = Adopt(base->RetainTable(1));
        auto ctx = Adopt(base->NewContext());
        for (int batch = 0;; ++batch) {
            if (ctx->StartTransaction() != VE_OK)
                ::_exit(3);
            for (int k = 0; k < 5; ++k) {
                auto r = Adopt(table->NewRecord(ctx.Get(), err));
                int n = batch * 5 + k;
                (void)r->SetFieldValue(kLong, VLong(n));
                (void)r->SetFieldValue(kLong8, VLong8(int64_t(n) * 3));
                (void)r->SetFieldValue(kWord, VWord(1));
                (void)r->SetFieldValue(kText, VString(std::string(size_t(1000 + n % 500), 'z').c_str()));
                if (r->Save() != VE_OK)
                    ::_exit(4);
            }
            if (ctx->CommitTransaction() != VE_OK)
                ::_exit(5);
            int32_t done = batch + 1;
            if (::write(fds[1], &done, sizeof done) != sizeof done)
                ::_exit(6);
        }
    }
    ::close(fds[1]);
    int32_t committed = 0, got = 0;
    while (committed < 40 && ::read(fds[0], &got, sizeof got) == sizeof got)
        committed = got;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself: " << WEXITSTATUS(status);
    ASSERT_GE(committed, 40);

    ASSERT_EQ(fBase->OpenDataFile(Path("d.8zd"), true), VE_OK);
    auto ctx = Adopt(fBase->NewContext());
    VError err;
    auto all = Adopt(fTable->AllRecords(ctx.Get(), err));
    ASSERT_TRUE(all);
    int32_t count = all->CountRecords();
    EXPECT_GE(count, committed * 5);
    EXPECT_EQ(count % 5, 0);
    for (int32_t i = 1; i <= count; ++i) {
        auto r = Adopt(fTable->LoadRecord(all->GetRecordID(i), DB8Z_ReadOnly, ctx.Get(), err));
        ASSERT_TRUE(r);
        int32_t n = r->GetFieldValue(kLong)->GetLong();
        ASSERT_EQ(n, i - 1);
        ASSERT_EQ(r->GetFieldValue(kLong8)->GetLong8(), int64_t(n) * 3);
        VString s;
        r->GetFieldValue(kText)->GetString(s);
        ASSERT_EQ(s.GetLength(), 1000 + n % 500);
        // Each batch's numbers were counted in memory, the counter written
        // with its commit.
        ASSERT_EQ(r->GetFieldValue(kSeq)->GetLong8(), int64_t(i));
    }
    EXPECT_GE(fTable->GetSequenceCounter(ctx.Get(), err), count);
    auto next = Adopt(fTable->NewRecord(ctx.Get(), err));
    ASSERT_EQ(next->SetFieldValue(kWord, VWord(1)), VE_OK);
    ASSERT_EQ(next->Save(), VE_OK);
    EXPECT_GT(next->GetFieldValue(kSeq)->GetLong8(), int64_t(count));
}

// The old value of a field is what the data file holds: a change keeps it,
// a save drops the copies, and taking back pushed data (which may differ
// from what was saved since) keeps it too.
TEST_F(EngineDataTest, OldValuesAreWhatTheDataFileHolds)
{
    auto ctx = Adopt(fBase->NewContext());
    const int32_t id = Add(ctx.Get(), 1, "a");
    VError err;
    auto r = Adopt(fTable->LoadRecord(id, DB8Z_Lock, ctx.Get(), err));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetOldFieldValue(kLong)->GetLong(), 1);
    r->PushData();                                   // holds 1
    ASSERT_EQ(r->SetFieldValue(kLong, VLong(2)), VE_OK);
    EXPECT_EQ(r->GetFieldValue(kLong)->GetLong(), 2);
    EXPECT_EQ(r->GetOldFieldValue(kLong)->GetLong(), 1);
    ASSERT_EQ(r->Save(), VE_OK);                     // the file holds 2
    EXPECT_EQ(r->GetOldFieldValue(kLong)->GetLong(), 2);
    ASSERT_TRUE(r->PullData());                      // back to 1 in memory
    EXPECT_EQ(r->GetFieldValue(kLong)->GetLong(), 1);
    EXPECT_EQ(r->GetOldFieldValue(kLong)->GetLong(), 2);
    EXPECT_EQ(r->GetOldFieldValue(0), nullptr);
}

// A new record's old values are the empty ones it was made with, whatever
// was set since; once saved, they are what the data file holds.
TEST_F(EngineDataTest, OldValuesOfANewRecordAreEmpty)
{
    auto ctx = Adopt(fBase->NewContext());
    VError err;
    auto r = Adopt(fTable->NewRecord(ctx.Get(), err));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->SetFieldValue(kLong, VLong(5)), VE_OK);
    ASSERT_EQ(r->SetFieldValue(kLong, VLong(6)), VE_OK);
    ASSERT_EQ(r->SetFieldValue(kWord, VWord(1)), VE_OK);
    ASSERT_EQ(r->SetFieldValue(kString, VString("n")), VE_OK);
    ASSERT_NE(r->GetOldFieldValue(kLong), nullptr);
    EXPECT_TRUE(r->GetOldFieldValue(kLong)->IsNull());
    EXPECT_EQ(r->GetOldFieldValue(kLong)->GetValueKind(), r->GetFieldValue(kLong)->GetValueKind());
    EXPECT_EQ(r->GetFieldValue(kLong)->GetLong(), 6);
    ASSERT_EQ(r->Save(), VE_OK);
    EXPECT_EQ(r->GetOldFieldValue(kLong)->GetLong(), 6);
    ASSERT_EQ(r->SetFieldValue(kLong, VLong(7)), VE_OK);
    EXPECT_EQ(r->GetOldFieldValue(kLong)->GetLong(), 6);
}

// A saved record made new again is saved as another record; held by
// someone else, it stays as it is.
TEST_F(EngineDataTest, ARecordMadeNewAgainAddsAnotherRecord)
{
    auto ctx = Adopt(fBase->NewContext());
    VError err;
    auto r = Adopt(fTable->NewRecord(ctx.Get(), err));
    ASSERT_EQ(r->SetFieldValue(kLong, VLong(1)), VE_OK);
    ASSERT_EQ(r->SetFieldValue(kWord, VWord(1)), VE_OK);
    ASSERT_EQ(r->SetFieldValue(kString, VString("first")), VE_OK);
    ASSERT_EQ(r->Save(), VE_OK);
    const int32_t first = r->GetID();
    {
        VRefPtr<CDB8ZRecord> other(r.Get());
        EXPECT_FALSE(r->MakeNewAgain());
        EXPECT_EQ(r->GetID(), first);
    }
    ASSERT_TRUE(r->MakeNewAgain());
    EXPECT_TRUE(r->IsNew());
    EXPECT_TRUE(r->IsFieldNull(kString));
    EXPECT_FALSE(r->IsModified());
    ASSERT_EQ(r->SetFieldValue(kLong, VLong(2)), VE_OK);
    ASSERT_EQ(r->SetFieldValue(kWord, VWord(1)), VE_OK);
    ASSERT_EQ(r->SetFieldValue(kString, VString("second")), VE_OK);
    ASSERT_EQ(r->Save(), VE_OK);
    EXPECT_NE(r->GetID(), first);
    EXPECT_EQ(Count(ctx.Get()), 2);
}

// The last record released comes back as the table's next new record, for
// any context: empty, unmodified, with nothing pushed, and its lock given
// back by the rules of a release (kept by its creator to the end of the
// transaction). After a field is added, a new record has every field.
TEST_F(EngineDataTest, AReleasedRecordComesBackAsAnEmptyNewRecord)
{
    auto ctx = Adopt(fBase->NewContext());
    auto other = Adopt(fBase->NewContext());
    VError err;
    ASSERT_EQ(ctx->StartTransaction(), VE_OK);
    const CDB8ZRecord* released = nullptr;
    int32_t first = -1;
    {
        auto r = Adopt(fTable->NewRecord(ctx.Get(), err));
        ASSERT_EQ(r->SetFieldValue(kLong, VLong(1)), VE_OK);
        ASSERT_EQ(r->SetFieldValue(kWord, VWord(1)), VE_OK);
        ASSERT_EQ(r->SetFieldValue(kString, VString("first")), VE_OK);
        ASSERT_EQ(r->SetFieldValue(kText, VString("notes")), VE_OK);
        ASSERT_EQ(r->Save(), VE_OK);
        first = r->GetID();
        ASSERT_EQ(r->SetFieldValue(kLong, VLong(5)), VE_OK);   // changed, never saved
        r->PushData();
        released = r.Get();
    }
    auto again = Adopt(fTable->NewRecord(ctx.Get(), err));
    ASSERT_TRUE(again);
    EXPECT_EQ(again.Get(), released);   // the same object, so what follows checks its emptying
    EXPECT_TRUE(again->IsNew());
    EXPECT_EQ(again->_GetContext(), ctx.Get());
    for (int16_t n = 1; n <= fTable->CountFields(); ++n) {
        EXPECT_TRUE(again->IsFieldNull(n)) << n;
        EXPECT_TRUE(again->GetOldFieldValue(n)->IsNull()) << n;
    }
    EXPECT_FALSE(again->IsModified());
    EXPECT_FALSE(again->PullData());
    EXPECT_EQ(again->GetLockOwner(), nullptr);
    // Its creator still holds the saved record's lock.
    EXPECT_EQ(fBase->_GetLockOwner(fTable->GetNum(), first), ctx.Get());
    ASSERT_EQ(ctx->CommitTransaction(), VE_OK);
    EXPECT_EQ(fBase->_GetLockOwner(fTable->GetNum(), first), nullptr);
    {
        auto seen = Adopt(fTable->LoadRecord(first, DB8Z_Lock, other.Get(), err));
        ASSERT_TRUE(seen);
        EXPECT_FALSE(seen->IsReadOnly());
        EXPECT_EQ(seen->GetFieldValue(kLong)->GetLong(), 1);
    }
    ASSERT_EQ(again->SetFieldValue(kLong, VLong(2)), VE_OK);
    ASSERT_EQ(again->SetFieldValue(kWord, VWord(1)), VE_OK);
    ASSERT_EQ(again->SetFieldValue(kString, VString("second")), VE_OK);
    ASSERT_EQ(again->Save(), VE_OK);
    EXPECT_NE(again->GetID(), first);
    again = nullptr;
    DB8ZFieldDef late;
    late.fName = "Late";
    late.fType = DB8Z_Real;
    auto f = Adopt(fTable->AddField(late, err));
    ASSERT_TRUE(f);
    auto widened = Adopt(fTable->NewRecord(ctx.Get(), err));
    ASSERT_TRUE(widened);
    ASSERT_NE(widened->GetFieldValue(f->GetPosInRec()), nullptr);
    EXPECT_TRUE(widened->IsFieldNull(f->GetPosInRec()));
    ASSERT_EQ(widened->SetFieldValue(f->GetPosInRec(), VReal(1.5)), VE_OK);
    ASSERT_EQ(widened->SetFieldValue(kWord, VWord(1)), VE_OK);
    ASSERT_EQ(widened->SetFieldValue(kString, VString("third")), VE_OK);
    ASSERT_EQ(widened->Save(), VE_OK);
    EXPECT_EQ(Count(ctx.Get()), 3);
}

// A record comes back as a new record only once nobody holds it, and then
// with its new holder alone: no number, stamp, value, mark or lock of what
// it was.
TEST_F(EngineDataTest, OnlyARecordNobodyHoldsComesBackAndThenWithOneHolder)
{
    auto ctx = Adopt(fBase->NewContext());
    VError err;
    VRefPtr<CDB8ZRecord> kept;
    int32_t first = -1;
    {
        auto r = Adopt(fTable->NewRecord(ctx.Get(), err));
        ASSERT_EQ(r->SetFieldValue(kLong, VLong(1)), VE_OK);
        ASSERT_EQ(r->SetFieldValue(kWord, VWord(1)), VE_OK);
        ASSERT_EQ(r->SetFieldValue(kString, VString("first")), VE_OK);
        ASSERT_EQ(r->Save(), VE_OK);
        first = r->GetID();
        kept = r;
    }
    auto other = Adopt(fTable->NewRecord(ctx.Get(), err));
    ASSERT_TRUE(other);
    EXPECT_NE(other.Get(), kept.Get());
    EXPECT_EQ(kept->GetID(), first);
    EXPECT_EQ(kept->GetStamp(), 1);
    EXPECT_EQ(kept->GetFieldValue(kLong)->GetLong(), 1);
    EXPECT_EQ(kept->GetLockOwner(), ctx.Get());
    const CDB8ZRecord* former = kept.Get();
    kept = nullptr;
    EXPECT_EQ(fBase->_GetLockOwner(fTable->GetNum(), first), nullptr);
    auto again = Adopt(fTable->NewRecord(ctx.Get(), err));
    ASSERT_EQ(again.Get(), former);
    EXPECT_TRUE(again->IsNew());
    EXPECT_EQ(again->GetStamp(), 0);
    EXPECT_TRUE(again->IsFieldNull(kLong));
    EXPECT_TRUE(again->IsFieldNull(kString));
    EXPECT_FALSE(again->IsFieldModified(kLong));
    EXPECT_EQ(again->GetLockOwner(), nullptr);
    // One holder exactly: a second one stops it being made new again.
    {
        VRefPtr<CDB8ZRecord> second(again.Get());
        EXPECT_FALSE(again->MakeNewAgain());
    }
    EXPECT_TRUE(again->MakeNewAgain());
    ASSERT_EQ(again->SetFieldValue(kWord, VWord(2)), VE_OK);
    ASSERT_EQ(again->SetFieldValue(kString, VString("again")), VE_OK);
    ASSERT_EQ(again->Save(), VE_OK);
    EXPECT_NE(again->GetID(), first);
    EXPECT_EQ(again->GetStamp(), 1);
    EXPECT_EQ(again->GetLockOwner(), ctx.Get());
}

// A released record waits as a spare in its own context: two contexts
// inserting in turn each get their own record back, a context released
// while its spare waits goes (its connection with it), and a spare outlives
// neither the base's close nor the base.
TEST_F(EngineDataTest, SpareRecordsStayWithTheirContextAndGoWithIt)
{
    VError err;
    auto first = Adopt(fBase->NewContext());
    auto second = Adopt(fBase->NewContext());
    std::map<const CDB8ZBaseContext*, const CDB8ZRecord*> spares;
    for (int i = 0; i < 8; ++i) {
        CDB8ZBaseContext* ctx = i % 2 == 0 ? first.Get() : second.Get();
        auto r = Adopt(fTable->NewRecord(ctx, err));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->_GetContext(), ctx) << i;
        if (i >= 2)
            EXPECT_EQ(r.Get(), spares[ctx]) << i;   // its own, never the other's
        ASSERT_EQ(r->SetFieldValue(kLong, VLong(i)), VE_OK);
        ASSERT_EQ(r->SetFieldValue(kWord, VWord(1)), VE_OK);
        ASSERT_EQ(r->SetFieldValue(kString, VString(("n" + std::to_string(i)).c_str())), VE_OK);
        ASSERT_EQ(r->Save(), VE_OK);
        spares[ctx] = r.Get();
    }
    EXPECT_EQ(Count(first.Get()), 8);
    // Both spares wait; the contexts go with them all the same.
    EXPECT_EQ(fBase->CountOpenContexts(), 2);
    second = nullptr;
    EXPECT_EQ(fBase->CountOpenContexts(), 1);
    first = nullptr;
    EXPECT_EQ(fBase->CountOpenContexts(), 0);
    // No connection of theirs is left: the base's close ends the data
    // file's log.
    fBase->Close();
    EXPECT_FALSE(std::filesystem::exists(fDir + "/d.8zd-wal"));

    // A spare waiting while the base closes, then while its last holder
    // lets it go.
    for (bool closeFirst : {true, false}) {
        SCOPED_TRACE(closeFirst);
        fTable = nullptr;
        fBase = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zs"), 0, true, err));
        ASSERT_TRUE(fBase);
        ASSERT_EQ(fBase->OpenDataFile(Path("d.8zd"), true), VE_OK);
        fTable = Adopt(fBase->RetainTable(1));
        auto ctx = Adopt(fBase->NewContext());
        {
            auto r = Adopt(fTable->NewRecord(ctx.Get(), err));
            ASSERT_TRUE(r);
        }
        if (closeFirst)
            fBase->Close();
        fTable = nullptr;
        fBase = nullptr;   // the context holds it
        EXPECT_EQ(ctx->GetBase()->CountOpenContexts(), 1);
        ctx = nullptr;   // the base, its table and the spare go
    }
    fBase = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zs"), 0, true, err));
    ASSERT_TRUE(fBase);
    ASSERT_EQ(fBase->OpenDataFile(Path("d.8zd"), true), VE_OK);
    fTable = Adopt(fBase->RetainTable(1));
    auto ctx = Adopt(fBase->NewContext());
    EXPECT_EQ(Count(ctx.Get()), 8);
}

// A spare of a table dropped since never serves another table (one whose
// number shares its slot), and lets the dropped table go.
TEST_F(EngineDataTest, ASpareOfADroppedTableLetsItGo)
{
    VError err;
    std::vector<VRefPtr<CDB8ZTable>> tables{fTable};
    for (int i = 2; i <= 5; ++i) {
        std::vector<DB8ZFieldDef> fields(i);
        for (int n = 0; n < i; ++n) {
            fields[size_t(n)].fName = VString(("F" + std::to_string(n + 1)).c_str());
            fields[size_t(n)].fType = DB8Z_Long;
        }
        tables.push_back(Adopt(fBase->CreateTable(VString(("T" + std::to_string(i)).c_str()), fields, err)));
        ASSERT_TRUE(tables.back());
    }
    auto ctx = Adopt(fBase->NewContext());
    {
        auto r = Adopt(fTable->NewRecord(ctx.Get(), err));
        ASSERT_TRUE(r);
    }
    ASSERT_EQ(fBase->DropTable(fTable.Get()), VE_OK);
    tables.erase(tables.begin());
    EXPECT_EQ(fTable->GetRefCount(), 2);       // ours and the spare's
    CDB8ZTable* fifth = tables.back().Get();   // the number after 1 in the same slot
    auto r = Adopt(fifth->NewRecord(ctx.Get(), err));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetTable(), fifth);
    EXPECT_NE(r->GetFieldValue(5), nullptr);
    EXPECT_EQ(fTable->GetRefCount(), 1);   // the spare went, and its hold of the table
    ASSERT_EQ(r->SetFieldValue(5, VLong(7)), VE_OK);
    ASSERT_EQ(r->Save(), VE_OK);
    EXPECT_EQ(fifth->CountRecords(ctx.Get(), err), 1);
}

// A table whose fields asked nothing of a save checks the not-null field
// and numbers the auto-sequence field added to it later.
TEST_F(EngineDataTest, ASaveChecksTheFieldsAddedToItsTable)
{
    VError err;
    std::vector<DB8ZFieldDef> fields(1);
    fields[0].fName = "Plain";
    fields[0].fType = DB8Z_Long;
    auto bare = Adopt(fBase->CreateTable(VString("Bare"), fields, err));
    ASSERT_TRUE(bare);
    auto ctx = Adopt(fBase->NewContext());
    {
        auto r = Adopt(bare->NewRecord(ctx.Get(), err));
        ASSERT_EQ(r->Save(), VE_OK);
    }
    DB8ZFieldDef must;
    must.fName = "Must";
    must.fType = DB8Z_Long;
    must.fNotNull = true;
    auto mustField = Adopt(bare->AddField(must, err));
    ASSERT_TRUE(mustField);
    {
        auto r = Adopt(bare->NewRecord(ctx.Get(), err));
        EXPECT_EQ(ErrorNumber(r->Save()), DB8Z_ERR_NOT_NULL);
        ASSERT_EQ(r->SetFieldValue(mustField->GetPosInRec(), VLong(1)), VE_OK);
        ASSERT_EQ(r->Save(), VE_OK);
    }
    DB8ZFieldDef seq;
    seq.fName = "Seq";
    seq.fType = DB8Z_Long;
    seq.fAutoSequence = true;
    auto seqField = Adopt(bare->AddField(seq, err));
    ASSERT_TRUE(seqField);
    auto r = Adopt(bare->NewRecord(ctx.Get(), err));
    ASSERT_EQ(r->SetFieldValue(mustField->GetPosInRec(), VLong(2)), VE_OK);
    ASSERT_EQ(r->Save(), VE_OK);
    ASSERT_FALSE(r->IsFieldNull(seqField->GetPosInRec()));
    EXPECT_GT(r->GetFieldValue(seqField->GetPosInRec())->GetLong8(), 0);
    EXPECT_EQ(bare->CountRecords(ctx.Get(), err), 3);
}

}  // namespace
}  // namespace ovak::test

namespace ovak::test {

// A table goes into the trash as one change of the structure: renamed, its
// extra properties replaced and its relations dropped, all saved; a name
// another table bears changes nothing of it, and the data stays.
TEST_F(EngineTest, ATableChangedForTheTrashChangesAllOrNothing)
{
    VError err;
    VUUID baseID;
    {
        auto base = Adopt(CDB8ZManager::Get()->CreateBase(Path("t.8zs"), nullptr, err));
        ASSERT_TRUE(base) << err;
        std::vector<DB8ZFieldDef> fields(1);
        fields[0].fName = "ID";
        fields[0].fType = DB8Z_Long;
        auto clients = Adopt(base->CreateTable(VString("Clients"), fields, err));
        auto orders = Adopt(base->CreateTable(VString("Orders"), fields, err));
        auto other = Adopt(base->CreateTable(VString("Other"), fields, err));
        ASSERT_TRUE(clients && orders && other);
        ASSERT_EQ(base->CreateDataFile(Path("t.8zd")), VE_OK);
        auto ctx = Adopt(base->NewContext());
        auto record = Adopt(clients->NewRecord(ctx.Get(), err));
        ASSERT_TRUE(record);
        ASSERT_EQ(record->Save(), VE_OK);
        for (CDB8ZTable* from : {orders.Get(), other.Get()})
            ASSERT_TRUE(
                Adopt(base->CreateRelation(from->GetField(1), clients->GetField(1), VString("c"), VString("o"), err)));
        ASSERT_TRUE(
            Adopt(base->CreateRelation(other->GetField(1), orders->GetField(1), VString("d"), VString("e"), err)));
        auto marked = Adopt(new VValueBag);
        (void)marked->SetBool(VValueBag::StKey("trashed"), true);

        // A taken name: nothing changes.
        int32_t dropped = -1;
        EXPECT_NE(base->ChangeTableForTrash(clients.Get(), VString("Other"), marked.Get(), true, &dropped), VE_OK);
        EXPECT_EQ(dropped, 0);
        EXPECT_EQ(clients->GetName().ToStdString(), "Clients");
        EXPECT_EQ(base->CountRelations(), 3);
        auto extra = Adopt(clients->RetainExtraProperties());
        bool trashed = false;
        EXPECT_FALSE(extra != nullptr && extra->GetBool(VValueBag::StKey("trashed"), trashed) && trashed);
        VErrorContext::Current().Clear();

        ASSERT_EQ(base->ChangeTableForTrash(clients.Get(), VString("(Clients)"), marked.Get(), true, &dropped), VE_OK);
        EXPECT_EQ(dropped, 2);
        EXPECT_EQ(base->CountRelations(), 1);
        EXPECT_EQ(clients->CountRecords(ctx.Get(), err), 1);
        base->Close();
    }
    auto base = Adopt(CDB8ZManager::Get()->OpenBase(Path("t.8zs"), 0, true, err));
    ASSERT_TRUE(base) << err;
    auto clients = Adopt(base->RetainTableByName(VString("(Clients)")));
    ASSERT_TRUE(clients);
    auto extra = Adopt(clients->RetainExtraProperties());
    bool trashed = false;
    EXPECT_TRUE(extra != nullptr && extra->GetBool(VValueBag::StKey("trashed"), trashed) && trashed);
    EXPECT_EQ(base->CountRelations(), 1);
    ASSERT_EQ(base->OpenDataFile(Path("t.8zd"), true), VE_OK);
    auto ctx = Adopt(base->NewContext());
    EXPECT_EQ(clients->CountRecords(ctx.Get(), err), 1);
}

}   // namespace ovak::test
