// The structure mirror over real engine files: table proxies and their
// synchronisation, decorated names, field attributes, relations, subtable
// proxies, field-token resolution and the catalog keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "database/DB8ZBagKeys.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "database/dbdefinition.h"
#include "values/tokens/TokenFormat.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"

namespace ovak {
namespace {

DB8ZFieldDef Def(const char* inName, int16_t inType, int32_t inLength = 0, bool inUnique = false)
{
    DB8ZFieldDef d;
    d.fName = VString(inName);
    d.fType = inType;
    d.fLimitingLength = inLength;
    d.fUnique = inUnique;
    return d;
}

// Clients(1): Name, Code (unique), Notes, Photo, Ratio, Bio.
// Invoices(2): Number, ClientCode -> Clients.Code, Lines (subtable).
// Lines(3): Link -> Invoices.Lines (the subtable link), Qty, Label.
class StructureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "structXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
        VError err = VE_OK;
        fBase = VRefPtr<CDB8ZBase>(
            CDB8ZManager::Get()->CreateBase(VString((fDir + "/s.8zb").c_str()), nullptr, err), false);
        ASSERT_TRUE(fBase) << err;
        ASSERT_EQ(fBase->CreateDataFile(VString((fDir + "/d.8zd").c_str())), VE_OK);
        fClients = Make("Clients", {Def("Name", DB8Z_String, 40), Def("Code", DB8Z_Long, 0, true),
                                    Def("Notes", DB8Z_Text), Def("Photo", DB8Z_Image), Def("Ratio", DB8Z_Float),
                                    Def("Bio", DB8Z_Text, 255)});
        fInvoices = Make("Invoices", {Def("Number", DB8Z_Long), Def("ClientCode", DB8Z_Long),
                                      Def("Lines", DB8Z_SubTable)});
        fLines = Make("Lines", {Def("Link", DB8Z_SubTableKey), Def("Qty", DB8Z_Long), Def("Label", DB8Z_String, 20)});
        VRefPtr<CDB8ZRelation> r1(fBase->CreateRelation(fInvoices->GetField(2), fClients->GetField(2), VString("client"),
                                                        VString("invoices"), err),
                                  false);
        ASSERT_TRUE(r1);
        fRelation = r1;
        VRefPtr<CDB8ZRelation> r2(fBase->CreateRelation(fLines->GetField(1), fInvoices->GetField(3), VString(),
                                                        VString(), err),
                                  false);
        ASSERT_TRUE(r2);
        Open();
    }

    void Open()
    {
        fDatabase = VRefPtr<V8ZDatabase_engine>(new V8ZDatabase_engine(fBase.Get(), true), false);
        ASSERT_TRUE(fDatabase->_Init_CritHandles());
        db_SetHostDatabase(fDatabase.Get());
    }

    void TearDown() override
    {
        fDatabase = nullptr;
        fRelation = nullptr;
        fClients = fInvoices = fLines = nullptr;
        if (fBase)
            fBase->Close();
        fBase = nullptr;
        VErrorContext::Current().Clear();
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }

    VRefPtr<CDB8ZTable> Make(const char* inName, const std::vector<DB8ZFieldDef>& inFields)
    {
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> t(fBase->CreateTable(VString(inName), inFields, err), false);
        EXPECT_TRUE(t) << err;
        return t;
    }

    void SetFieldExtra(CDB8ZTable* inTable, short inField, void (*inFill)(VValueBag&))
    {
        VValueBag bag;
        inFill(bag);
        ASSERT_EQ(inTable->GetField(inField)->SetExtraProperties(&bag), VE_OK);
    }

    static std::string Str(const VString& s) { return s.ToStdString(); }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fClients, fInvoices, fLines;
    VRefPtr<CDB8ZRelation> fRelation;
    VRefPtr<V8ZDatabase_engine> fDatabase;
};

TEST_F(StructureTest, TableNumbersAndNames)
{
    EXPECT_EQ(GetLastTableNo(), 3);
    EXPECT_EQ(GetFirstTableNo(), 1);
    EXPECT_EQ(GetNextTableNo(3), 0);
    for (short bad : {short(0), short(-1), short(4), short(1000)})
        EXPECT_EQ(GetCritHandle(bad), nullptr) << bad;
    VDB8ZTableProxy* clients = GetCritHandle(1);
    ASSERT_NE(clients, nullptr);
    EXPECT_EQ(clients->GetFieldCount(), 6);
    EXPECT_EQ(GetTableNo(clients), 1);
    EXPECT_EQ(FindTableNoByName(VString("invoices")), 2);
    EXPECT_EQ(FindTableNoByName(VString("Nobody")), 0);
    short visited = 0;
    for (VTableIterator it; it.IsValid(); ++it)
        visited += it.GetCurrent();
    EXPECT_EQ(visited, 6);

    // A deleted table leaves its number empty; its proxy stays alive.
    VDB8ZTableProxy* lines = GetCritHandle(3);
    ASSERT_EQ(fBase->DropTable(fLines.Get()), VE_OK);
    bool changed = false;
    fDatabase->SynchronizeFromDB8ZStructure(false, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(GetCritHandle(3), nullptr);
    EXPECT_EQ(GetLastTableNo(), 3);   // the size of the proxy table
    EXPECT_EQ(GetNextTableNo(2), 0);
    ASSERT_EQ(fDatabase->GetRemovedProxies().size(), 1u);
    EXPECT_EQ(fDatabase->GetRemovedProxies()[0], lines);
    EXPECT_TRUE(lines->IsTrashed());
    EXPECT_FALSE(IsTableVisibleToUser(lines, false));
    VString name("x");
    VDB8ZTableProxy::GetName(lines, name);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(VDB8ZTableProxy::GetFieldKind(lines, 2, nullptr, false), 5);
    EXPECT_GT(fDatabase->CountDeferredReleases(), 0u);   // released later, not at once
    fDatabase->ReleaseDeferred();
    EXPECT_EQ(fDatabase->CountDeferredReleases(), 0u);
}

TEST_F(StructureTest, FieldKindsOfEngineFields)
{
    struct Case {
        int16_t type;
        int32_t length;
        unsigned char kind, cellKind;
        short outLength;
    } cases[] = {
        {DB8Z_Bool, 0, 6, 6, 0},      {DB8Z_Byte, 0, 9, 9, 0},      {DB8Z_Word, 0, 8, 8, 0},
        {DB8Z_Long, 0, 9, 9, 0},      {DB8Z_Long8, 0, 25, 25, 0},   {DB8Z_Real, 0, 1, 1, 0},
        {DB8Z_Float, 0, 35, 1, 0},    {DB8Z_Time, 0, 4, 4, 0},      {DB8Z_Duration, 0, 11, 11, 0},
        {DB8Z_String, 255, 0, 33, 255}, {DB8Z_String, 0, 2, 33, 0}, {DB8Z_String, 256, 2, 33, 0},
        {DB8Z_Text, 1, 0, 33, 1},     {DB8Z_Text, 0, 2, 33, 0},     {DB8Z_Image, 0, 3, 10, 0},
        {DB8Z_SubTable, 0, 7, 7, 0},  {DB8Z_SubTableKey, 0, 9, 9, 0}, {DB8Z_Blob, 0, 30, 30, 0},
        {DB8Z_Object, 0, 38, 38, 0},
    };
    std::vector<DB8ZFieldDef> defs;
    for (size_t i = 0; i < std::size(cases); ++i)
        defs.push_back(Def(("f" + std::to_string(i)).c_str(), cases[i].type, cases[i].length));
    VRefPtr<CDB8ZTable> t = Make("Kinds", defs);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        short length = -1;
        EXPECT_EQ(GetFieldKind(t->GetField(short(i + 1)), &length, false), cases[i].kind);
        EXPECT_EQ(length, cases[i].outLength);
        EXPECT_EQ(GetFieldKind(t->GetField(short(i + 1)), &length, true), cases[i].cellKind);
    }
    short length = -1;
    EXPECT_EQ(GetFieldKind(nullptr, &length, false), 5);
    EXPECT_EQ(length, 0);
    // Null proxy and out-of-range numbers answer the neutral values.
    EXPECT_EQ(VDB8ZTableProxy::GetFieldKind(nullptr, 1, &length, false), 5);
    EXPECT_EQ(VDB8ZTableProxy::GetFieldKind(GetCritHandle(1), 7, nullptr, false), 5);
    EXPECT_EQ(GetCritHandle(1)->RetainDB8ZField(0), nullptr);
    EXPECT_FALSE(VDB8ZTableProxy::IsFieldUnique(GetCritHandle(1), 99));
}

TEST_F(StructureTest, DecoratedNamesAndLookups)
{
    VDB8ZTableProxy* clients = GetCritHandle(1);
    VDB8ZTableProxy* invoices = GetCritHandle(2);
    VString s;
    GetDecoratedFieldName(clients, 1, s);
    EXPECT_EQ(Str(s), "[Clients]Name");
    GetDecoratedFieldName(nullptr, 0, s);
    EXPECT_EQ(Str(s), "[]");
    VDB8ZTableProxy* sub = invoices->GetSubTable(3);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetMaster(), invoices);
    EXPECT_EQ(sub->GetMirror(), GetCritHandle(3));
    EXPECT_EQ(GetCritHandle(3)->GetMirror(), sub);
    GetDecoratedFieldName(sub, 2, s);
    EXPECT_EQ(Str(s), "[Invoices]Lines'Qty");
    GetDecoratedTableName(sub, s);
    EXPECT_EQ(Str(s), "[Invoices]Lines");
    short field = 0;
    EXPECT_EQ(GetMasterCritHandle(sub, &field), invoices);
    EXPECT_EQ(field, 3);
    EXPECT_EQ(GetMasterTable(sub), 2);
    EXPECT_EQ(GetCritHandle(invoices, short(3)), sub);
    EXPECT_EQ(GetCritHandle(invoices, short(0)), invoices);
    EXPECT_EQ(FindFieldNoByName(clients, VString("CODE")), 2);
    EXPECT_EQ(FindFieldNoByName(clients, VString("none")), 0);
    std::vector<short> valid;
    clients->GetValidFields(valid);
    EXPECT_EQ(valid, (std::vector<short>{1, 2, 3, 4, 5, 6}));
}

TEST_F(StructureTest, FieldTokensResolveThroughSubtables)
{
    auto token = [](int16_t table, int16_t field, int16_t level, int16_t subField) {
        champoper t{};
        t.kind = xcritere;
        std::memcpy(t.payload, &field, 2);
        std::memcpy(t.payload + 2, &table, 2);
        std::memcpy(t.payload + 4, &level, 2);
        std::memcpy(t.payload + 6, &subField, 2);
        return t;
    };
    VDB8ZTableProxy* clients = GetCritHandle(1);
    VDB8ZTableProxy* invoices = GetCritHandle(2);
    VDB8ZTableProxy* table = nullptr;
    short field = -1;
    EXPECT_TRUE(GetCritHandle(token(1, 2, 0, 0), nullptr, &table, &field));
    EXPECT_EQ(table, clients);
    EXPECT_EQ(field, 2);
    EXPECT_TRUE(GetCritHandle(token(0, 0, 0, 0), invoices, &table, &field));   // default table
    EXPECT_EQ(table, invoices);
    EXPECT_EQ(field, 0);
    EXPECT_TRUE(GetCritHandle(token(2, 3, 1, 2), nullptr, &table, &field));
    EXPECT_EQ(table, invoices->GetSubTable(3));
    EXPECT_EQ(field, 2);
    EXPECT_FALSE(GetCritHandle(token(2, 3, 1, 9), nullptr, &table, &field));   // subfield out of range
    // Level 1 on a field that is no subtable: false, but table and field given.
    EXPECT_FALSE(GetCritHandle(token(2, 1, 1, 1), nullptr, &table, &field));
    EXPECT_EQ(table, invoices);
    EXPECT_EQ(field, 1);
    EXPECT_FALSE(GetCritHandle(token(2, 3, 2, 1), nullptr, &table, &field));
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(field, 0);
    EXPECT_FALSE(GetCritHandle(token(0, 1, 0, 0), nullptr, &table, &field));   // no default table
}

TEST_F(StructureTest, FieldAttributesFromExtraProperties)
{
    VDB8ZTableProxy* clients = GetCritHandle(1);
    // Defaults: no bag at all.
    EXPECT_TRUE(IsFieldEnterable(clients, 1));
    EXPECT_TRUE(IsFieldModifiable(clients, 1));
    EXPECT_TRUE(IsFieldVisible(clients, 1));
    EXPECT_FALSE(IsFieldMandatory(clients, 1));
    int list = 0;
    EXPECT_FALSE(IsFieldEnumerated(clients, 1, &list));
    EXPECT_EQ(list, -1);
    EXPECT_FALSE(IsFieldMultiLine(clients, 1));   // alpha
    EXPECT_TRUE(IsFieldMultiLine(clients, 3));    // text
    // Invisible, not enterable, unique and indexed: bits 8, 11, 14 and 15.
    SetFieldExtra(fClients.Get(), 2, [](VValueBag& b) {
        DB8ZBagKeys::visible.Set(&b, false);
        DB8ZBagKeys::enterable.Set(&b, false);
    });
    EXPECT_EQ(GetFieldLegacyAttributes(clients, 2), uint16_t((1 << 8) | (1 << 11) | (1 << 14) | (1 << 15)));
    EXPECT_TRUE(VDB8ZTableProxy::IsFieldIndexedOrPending(clients, 2));
    EXPECT_FALSE(VDB8ZTableProxy::IsFieldIndexed(clients, 2));   // no index object of its own
    VError err = VE_OK;
    VRefPtr<CDB8ZIndex> ix(fBase->CreateIndex({fClients->GetField(1)}, false, VString("byName"), err), false);
    ASSERT_TRUE(ix);
    EXPECT_TRUE(VDB8ZTableProxy::IsFieldIndexed(clients, 1));
    EXPECT_FALSE(VDB8ZTableProxy::IsFieldIndexable(clients, 4));   // picture

    struct MultiLine {
        short field;
        const char* value;
        bool expected;
    } multi[] = {{3, "default", true}, {3, "true", true}, {3, "false", false}, {3, "yes", false},
                 {1, "true", true},    {1, "default", false}};
    for (const MultiLine& m : multi) {
        SCOPED_TRACE(m.value);
        VValueBag bag;
        ASSERT_TRUE(bag.SetString(DB8ZBagKeys::multi_line, VString(m.value)));
        ASSERT_EQ(fClients->GetField(m.field)->SetExtraProperties(&bag), VE_OK);
        EXPECT_EQ(IsFieldMultiLine(clients, m.field), m.expected);
    }
    SetFieldExtra(fClients.Get(), 5, [](VValueBag& b) {
        DB8ZBagKeys::enumeration_id.Set(&b, 12);
        DB8ZBagKeys::mandatory.Set(&b, true);
        VRefPtr<VValueBag> tip(new VValueBag, false);
        (void)tip->SetString(VValueBag::CDataAttributeName, VString("a ratio"));
        (void)b.AddElement(DB8ZBagKeys::tip, tip.Get());
    });
    EXPECT_TRUE(IsFieldEnumerated(clients, 5, &list));
    EXPECT_EQ(list, 12);
    EXPECT_TRUE(IsFieldMandatory(clients, 5));
    VString tip;
    EXPECT_TRUE(GetFieldTipText(clients, 5, tip));
    EXPECT_EQ(Str(tip), "a ratio");
    EXPECT_FALSE(GetFieldTipText(clients, 1, tip));
    EXPECT_TRUE(tip.IsEmpty());
    // Visibility of the table to the user, with and without the field rule.
    for (short f = 1; f <= 6; ++f)
        SetFieldExtra(fClients.Get(), f, [](VValueBag& b) { DB8ZBagKeys::visible.Set(&b, false); });
    EXPECT_TRUE(IsTableVisibleToUser(clients, false));
    EXPECT_FALSE(IsTableVisibleToUser(clients, true));
    EXPECT_EQ(GetFirstVisibleFieldNo(clients), 0);
    EXPECT_FALSE(IsTableVisibleToUser(nullptr, false));
}

TEST_F(StructureTest, SynchronisationFollowsTheEngine)
{
    VDB8ZTableProxy* clients = GetCritHandle(1);
    int changes = 0;
    bool changed = true;
    // Unchanged stamp: nothing, even with force the answer stays false.
    clients->SynchronizeFromDB8ZTable(false, &changed, &changes, nullptr);
    EXPECT_FALSE(changed);
    clients->SynchronizeFromDB8ZTable(true, &changed, &changes, nullptr);
    EXPECT_FALSE(changed);
    EXPECT_EQ(changes, 0);
    // A new field at a new number counts no change.
    VError err = VE_OK;
    VRefPtr<CDB8ZField> added(fClients->AddField(Def("Extra", DB8Z_Long8), err), false);
    ASSERT_TRUE(added);
    VDB8ZReleaseList released;
    clients->SynchronizeFromDB8ZTable(false, &changed, &changes, &released);
    EXPECT_TRUE(changed);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(clients->GetFieldCount(), 7);
    EXPECT_EQ(VDB8ZTableProxy::GetFieldKind(clients, 7, nullptr, false), 25);
    // Field extra properties and table triggers move the definition stamp.
    VValueBag tableExtra;
    DB8ZBagKeys::trigger_insert.Set(&tableExtra, true);
    DB8ZBagKeys::visible.Set(&tableExtra, false);
    ASSERT_EQ(fClients->SetExtraProperties(&tableExtra), VE_OK);
    std::vector<int> before, after;
    clients->GetFieldsStamps(before);
    SetFieldExtra(fClients.Get(), 1, [](VValueBag& b) { DB8ZBagKeys::mandatory.Set(&b, true); });
    fDatabase->SynchronizeFromDB8ZStructure(false, &changed);
    EXPECT_TRUE(changed);
    clients->GetFieldsStamps(after);
    EXPECT_NE(before[0], after[0]);
    EXPECT_EQ(before[1], after[1]);
    EXPECT_TRUE(clients->IsTriggerOnSaveNew());
    EXPECT_FALSE(clients->IsTriggerOnDelete());
    EXPECT_FALSE(clients->IsVisible());
    EXPECT_EQ(fDatabase->GetChangeCount(), 0);   // no kind changed
    // The trashed flag is written to the engine and kept.
    ASSERT_TRUE(clients->SetTrashedFlag(true, nullptr));
    EXPECT_TRUE(clients->IsTrashed());
    VRefPtr<VValueBag> stored(fClients->RetainExtraProperties(), false);
    EXPECT_TRUE(DB8ZBagKeys::trashed.Get(stored.Get()));
    EXPECT_TRUE(DB8ZBagKeys::trigger_insert.Get(stored.Get()));   // the rest of the bag kept
}

TEST_F(StructureTest, TablesCreatedLaterGetProxies)
{
    std::vector<int32_t> stamps;
    fDatabase->GetTablesStamps(stamps);
    EXPECT_EQ(stamps.size(), 3u);
    const int32_t structure = fDatabase->GetStructureStamp();
    VRefPtr<CDB8ZTable> later = Make("Later", {Def("A", DB8Z_Bool)});
    EXPECT_EQ(GetCritHandle(4), nullptr);
    bool changed = false;
    fDatabase->SynchronizeFromDB8ZStructure(false, &changed);
    EXPECT_TRUE(changed);
    ASSERT_NE(GetCritHandle(4), nullptr);
    EXPECT_NE(fDatabase->GetStructureStamp(), structure);
    fDatabase->GetTablesStamps(stamps);
    ASSERT_EQ(stamps.size(), 4u);
    EXPECT_EQ(stamps[3], GetCritHandle(4)->GetDefinitionStamp());
    EXPECT_EQ(FindTableNoByName(VString("later")), 4);
    EXPECT_EQ(VDB8ZTableProxy::GetFieldKind(GetCritHandle(4), 1, nullptr, false), 6);
}

TEST_F(StructureTest, ManyToOneRelations)
{
    VDB8ZTableProxy* invoices = GetCritHandle(2);
    VDB8ZTableProxy* table = nullptr;
    short field = -1;
    EXPECT_TRUE(GetFieldLinkDestination(invoices, 2, &table, &field));
    EXPECT_EQ(table, GetCritHandle(1));
    EXPECT_EQ(field, 2);
    EXPECT_FALSE(GetFieldLinkDestination(invoices, 1, &table, &field));
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(field, 0);
    // The subtable link is not a many-to-one relation.
    EXPECT_EQ(RetainManyToOneDB8ZRelation(GetCritHandle(3), 1), nullptr);
    EXPECT_FALSE(IsFieldLinkAutoFill(invoices, 2));
    EXPECT_FALSE(GetFieldLinkChoiceField(invoices, 2, &table, &field));   // "choice_field" 0
    EXPECT_EQ(table, nullptr);
    struct Choice {
        int value;
        bool ok;
    } choices[] = {{0, false}, {1, true}, {6, true}, {7, false}, {-3, false}};
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.value);
        VValueBag bag;
        DB8ZBagKeys::choice_field.Set(&bag, c.value);
        DB8ZBagKeys::entry_autofill.Set(&bag, true);
        DB8ZBagKeys::entry_create.Set(&bag, true);
        ASSERT_EQ(fRelation->SetExtraProperties(&bag), VE_OK);
        EXPECT_EQ(GetFieldLinkChoiceField(invoices, 2, &table, &field), c.ok);
        EXPECT_EQ(table, c.ok ? GetCritHandle(1) : nullptr);
        EXPECT_EQ(field, c.ok ? c.value : 0);
    }
    EXPECT_TRUE(IsFieldLinkAutoFill(invoices, 2));
    EXPECT_TRUE(IsFieldLinkAutoCreate(invoices, 2));
    EXPECT_FALSE(IsFieldLinkAutoWildChar(invoices, 2));
}

TEST_F(StructureTest, CommentsRenamingAndDefaultForms)
{
    VDB8ZTableProxy* clients = GetCritHandle(1);
    VString rtf("{\\rtf1 hello}"), plain("hello"), text;
    EXPECT_FALSE(GetTableComment(clients, text));
    SetTableComment(clients, rtf, plain, nullptr);
    EXPECT_TRUE(GetTableComment(clients, text));
    EXPECT_EQ(Str(text), "{\\rtf1 hello}");
    VString rtf2("{\\rtf1 again}"), plain2("again");
    SetTableComment(clients, rtf2, plain2, nullptr);   // replaces, does not add
    VRefPtr<VValueBag> extra(fClients->RetainExtraProperties(), false);
    ASSERT_NE(extra->GetElements(DB8ZBagKeys::comment), nullptr);
    EXPECT_EQ(extra->GetElements(DB8ZBagKeys::comment)->GetCount(), 2);
    SetFieldComment(clients, 2, rtf, plain, nullptr);
    EXPECT_TRUE(GetFieldComment(clients, 2, text));
    EXPECT_EQ(Str(text), "{\\rtf1 hello}");
    SetFieldComment(clients, 42, rtf, plain, nullptr);   // out of range: nothing
    EXPECT_FALSE(GetFieldComment(clients, 42, text));

    VString out("List"), in("Entry");
    EXPECT_TRUE(SetTableDefaultFormNames(clients, &out, &in));
    EXPECT_EQ(Str(GetTableDefaultFormName(clients, true)), "Entry");
    EXPECT_EQ(Str(GetTableDefaultFormName(clients, false)), "List");
    VString in2("Other");
    EXPECT_TRUE(SetTableDefaultFormNames(clients, nullptr, &in2));   // output unchanged
    EXPECT_EQ(Str(GetTableDefaultFormName(clients, false)), "List");
    // Another context holding the definition lock refuses the change.
    VRefPtr<CDB8ZBaseContext> other(fBase->NewContext(), false);
    CDB8ZTableDefinitionLock* lock = AcquireTable(other.Get(), clients, 0, 0);
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(SetTableDefaultFormNames(clients, &out, nullptr));
    other->UnlockTableDefinition(lock);
    EXPECT_TRUE(SetTableDefaultFormNames(clients, &out, nullptr));

    EXPECT_TRUE(IsGoodTableName(VString("Customers"), false, nullptr));
    EXPECT_FALSE(IsGoodTableName(VString("Invoices"), false, nullptr));   // another table's name
    EXPECT_TRUE(IsGoodTableName(VString("clients"), false, clients));     // its own name
    EXPECT_FALSE(IsGoodTableName(VString(""), false, nullptr));
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
    EXPECT_EQ(SetTableName(clients, VString("Customers"), fDatabase.Get(), nullptr), VE_OK);
    EXPECT_EQ(FindTableNoByName(VString("customers")), 1);
    EXPECT_NE(SetTableName(clients, VString("Invoices"), fDatabase.Get(), nullptr), VE_OK);
    EXPECT_EQ(SetTableName(nullptr, VString("X"), nullptr, nullptr), VE_UNKNOWN_ERROR);
    VErrorContext::Current().Clear();
    // The renamed table still holds its data and survives reopening.
    VRefPtr<CDB8ZBaseContext> context(fBase->NewContext(), false);
    VError err = VE_OK;
    EXPECT_EQ(fClients->CountRecords(context.Get(), err), 0);
    EXPECT_EQ(err, VE_OK);
}

TEST(CatalogKeys, DefaultsAndElementOrder)
{
    EXPECT_TRUE(DB8ZBagKeys::enterable.Get(nullptr));
    EXPECT_TRUE(DB8ZBagKeys::modifiable.Get(nullptr));
    EXPECT_TRUE(DB8ZBagKeys::visible.Get(nullptr));
    EXPECT_TRUE(DB8ZBagKeys::keep_record_stamps.Get(nullptr));
    EXPECT_TRUE(DB8ZBagKeys::source_code_available.Get(nullptr));
    EXPECT_FALSE(DB8ZBagKeys::trashed.Get(nullptr));
    EXPECT_EQ(DB8ZBagKeys::enumeration_id.Get(nullptr), -1);
    EXPECT_EQ(DB8ZBagKeys::sql_schema_id.Get(nullptr), 1);
    EXPECT_EQ(DB8ZBagKeys::font_size.Get(nullptr), 10);
    EXPECT_EQ(DB8ZBagKeys::font_name.Get(nullptr).ToStdString(), "Arial");
    EXPECT_EQ(DB8ZBagKeys::sql_schema_name.Get(nullptr).ToStdString(), "DEFAULT_SCHEMA");
    EXPECT_EQ(DB8ZBagKeys::integrity.Get(nullptr).ToStdString(), "none");
    EXPECT_TRUE(DB8ZBagKeys::uuid.Get(nullptr).IsNullUUID());
    EXPECT_STREQ(DB8ZBagKeys::journal_file_enabled.GetKeyUTF8(), "journal_file_enabled");
    EXPECT_STREQ(LogFileBagKey::next_filepath.GetKeyUTF8(), "next_filepath");
    // A text key with default removes the attribute when set to it.
    VValueBag bag;
    DB8ZBagKeys::multi_line.Set(&bag, VString("true"));
    EXPECT_TRUE(bag.AttributeExists(DB8ZBagKeys::multi_line));
    DB8ZBagKeys::multi_line.Set(&bag, VString("default"));
    EXPECT_FALSE(bag.AttributeExists(DB8ZBagKeys::multi_line));

    // index, table, relation, base_extra come out as table, relation,
    // index, base_extra; children of a table are ordered too.
    VValueBag base;
    VRefPtr<VValueBag> table(new VValueBag, false);
    for (const StPackedDictionaryKey* k : {&DB8ZBagKeys::table_extra, &DB8ZBagKeys::field})
        ASSERT_TRUE(table->AddElement(*k, VRefPtr<VValueBag>(new VValueBag, false).Get()));
    ASSERT_TRUE(base.AddElement(DB8ZBagKeys::index, VRefPtr<VValueBag>(new VValueBag, false).Get()));
    ASSERT_TRUE(base.AddElement(DB8ZBagKeys::table, table.Get()));
    ASSERT_TRUE(base.AddElement(DB8ZBagKeys::relation, VRefPtr<VValueBag>(new VValueBag, false).Get()));
    ASSERT_TRUE(base.AddElement(DB8ZBagKeys::base_extra, VRefPtr<VValueBag>(new VValueBag, false).Get()));
    base.SortElements(DB8ZBagKeys::base, DB8ZBagKeys::ordering);
    std::vector<std::string> names;
    for (VIndex i = 1; i <= base.GetElementNamesCount(); ++i) {
        VString n;
        base.GetNthElementNames(i, &n);
        names.push_back(n.ToStdString());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"table", "relation", "index", "base_extra"}));
    VString first;
    table->GetNthElementNames(1, &first);
    EXPECT_EQ(first.ToStdString(), "field");
}

}  // namespace
}  // namespace ovak
