// Primary keys: kept from the structure definition across reopening, changed
// and refused through the table, and checked against the data file into the
// report of faulty tables.
#include <variant>

#include "platform/core/VJSONValue.h"
#include "platform/core/VProgressIndicator.h"
#include "tests/platform/engine/base/EngineFixture.h"

namespace ovak::test {
namespace {

using Key = StPackedDictionaryKey;

// One "field" element for a table definition; the 16-bit type code is stored as a long.
VRefPtr<VValueBag> FieldBag(const char* inName, int16_t inType)
{
    auto f = Adopt(new VValueBag);
    (void)f->SetString(Key("name"), VString(inName));
    (void)f->SetLong(Key("type"), inType);
    return f;
}

// Each call appends one more "primary_key" element, so the order of the calls is the order of the
// key's columns. The name isn't checked against the table here, which lets a test list a field
// that doesn't exist.
void AddKeyRef(VValueBag& ioTable, const char* inFieldName)
{
    auto pk = Adopt(new VValueBag);
    (void)pk->SetString(Key("field_name"), VString(inFieldName));
    (void)ioTable.AddElement(Key("primary_key"), pk.Get());
}

// A table element of a definition: fields (name, type) and the names its
// primary key lists.
VRefPtr<VValueBag> TableBag(const char* inName, std::vector<std::pair<const char*, int16_t>> inFields,
                            std::vector<const char*> inKey)
{
    auto t = Adopt(new VValueBag);
    (void)t->SetString(Key("name"), VString(inName));
    // The order of this list also gives the field numbers the tests use, counted from 1: in
    // "Line", field 1 is "Order" and field 3 is "Scan".
    for (auto& [name, type] : inFields)
        (void)t->AddElement(Key("field"), FieldBag(name, type).Get());
    // An empty list adds no key element at all, which is how "Log" and "Keyless" come to have no
    // primary key.
    for (const char* k : inKey)
        AddKeyRef(*t, k);
    return t;
}

// Names are returned in key order, so comparing the result with a vector checks the order of the
// columns as well as which fields are in the key.
std::vector<std::string> KeyNames(CDB8ZTable& inTable)
{
    std::vector<VRefPtr<CDB8ZField>> key;
    inTable.GetPrimaryKey(key);
    std::vector<std::string> names;
    for (auto& f : key)
        names.push_back(f->GetName().ToStdString());
    return names;
}

class EngineKeysTest : public EngineTest {};

TEST_F(EngineKeysTest, KeyFromTheDefinitionSurvivesReopenAndChanges)
{
    auto def = Adopt(new VValueBag);
    (void)def->AddElement(Key("table"), TableBag("Person", {{"ID", DB8Z_Long}, {"Name", DB8Z_String}}, {"ID"}).Get());
    // A composite key; a reference to no field of the table and a field
    // that cannot be a key are left out.
    (void)def->AddElement(Key("table"), TableBag("Line", {{"Order", DB8Z_Long}, {"Pos", DB8Z_Word},
                                                          {"Scan", DB8Z_Blob}},
                                                 {"Order", "Gone", "Scan", "Pos"})
                                            .Get());
    // Held in a variable because the journaling flag has to be set on the table element before it
    // goes into the definition.
    auto log = TableBag("Log", {{"Text", DB8Z_Text}}, {});
    (void)log->SetBool(Key("prevent_journaling"), true);
    (void)def->AddElement(Key("table"), log.Get());
    VError err;
    {
        // This block holds the only references to the first base and its tables; they are released
        // at its end, so the checks further down read what was stored in the file and not objects
        // still in memory.
        auto base = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zs"), def.Get(), err));
        ASSERT_TRUE(base) << err;
        auto person = Adopt(base->RetainTableByName(VString("Person")));
        auto line = Adopt(base->RetainTableByName(VString("Line")));
        auto logTable = Adopt(base->RetainTableByName(VString("Log")));
        EXPECT_EQ(KeyNames(*person), std::vector<std::string>{"ID"});
        EXPECT_EQ(KeyNames(*line), (std::vector<std::string>{"Order", "Pos"}));
        EXPECT_FALSE(logTable->HasPrimaryKey());
        EXPECT_TRUE(logTable->IsPreventJournaling());
        EXPECT_FALSE(person->IsPreventJournaling());
        // Refusals leave the key as it was.
        auto other = Adopt(logTable->RetainField(1));
        // Person has a field number 1 too, so the refusal shows that the field itself must belong
        // to the table; a matching number isn't enough.
        EXPECT_EQ(ErrorNumber(person->SetPrimaryKey({other.Get()})), DB8Z_ERR_FIELD_NOT_FOUND);
        // A blob named in a definition is merely dropped from the key, but the same field given to
        // the table directly is an error.
        EXPECT_EQ(ErrorNumber(line->SetPrimaryKey({line->GetField(3)})), DB8Z_ERR_BAD_DEFINITION);
        // The same field listed twice is refused, even though it could be a key on its own.
        EXPECT_EQ(ErrorNumber(line->SetPrimaryKey({line->GetField(1), line->GetField(1)})), DB8Z_ERR_BAD_DEFINITION);
        EXPECT_EQ(ErrorNumber(person->SetPrimaryKey({nullptr})), DB8Z_ERR_FIELD_NOT_FOUND);
        EXPECT_EQ(KeyNames(*line), (std::vector<std::string>{"Order", "Pos"}));
        // A key set through the table and a key removed are written at once.
        ASSERT_EQ(logTable->SetPrimaryKey({logTable->GetField(1)}), VE_OK);
        // An empty list is a valid argument and removes the key.
        ASSERT_EQ(person->SetPrimaryKey({}), VE_OK);
        base->Close();
    }
    auto base = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zs"), 0, true, err));
    ASSERT_TRUE(base) << err;
    auto person = Adopt(base->RetainTableByName(VString("Person")));
    auto line = Adopt(base->RetainTableByName(VString("Line")));
    auto logTable = Adopt(base->RetainTableByName(VString("Log")));
    EXPECT_FALSE(person->HasPrimaryKey());
    EXPECT_EQ(KeyNames(*line), (std::vector<std::string>{"Order", "Pos"}));
    EXPECT_EQ(KeyNames(*logTable), std::vector<std::string>{"Text"});
    EXPECT_TRUE(logTable->IsPreventJournaling());
    // The definition names key fields by UUID too, so a renamed field stays
    // in the key of a base made from it.
    ASSERT_EQ(line->GetField(1)->SetName(VString("OrderNo"), nullptr), VE_OK);
    // Taken after the rename, so this definition carries the new name. The copy must show
    // "OrderNo" still in first place, ahead of "Pos".
    auto again = Adopt(base->RetainStructureDefinition());
    auto copy = Adopt(CDB8ZManager::Get()->CreateBase(Path("copy.8zs"), again.Get(), err));
    ASSERT_TRUE(copy) << err;
    auto copyLine = Adopt(copy->RetainTableByName(VString("Line")));
    EXPECT_EQ(KeyNames(*copyLine), (std::vector<std::string>{"OrderNo", "Pos"}));
}

class EngineKeyCheckTest : public EngineTest {
protected:
    // Builds one table for each outcome of the check: "Good" and "Pairs" have valid keys, "Twice"
    // repeats a value, "Holes" has a null and "Keyless" has no key. A fatal failure in here keeps
    // the test body from running.
    void SetUp() override
    {
        EngineTest::SetUp();
        auto def = Adopt(new VValueBag);
        (void)def->AddElement(Key("table"), TableBag("Good", {{"ID", DB8Z_Long}}, {"ID"}).Get());
        (void)def->AddElement(Key("table"), TableBag("Twice", {{"Code", DB8Z_String}}, {"Code"}).Get());
        (void)def->AddElement(Key("table"), TableBag("Holes", {{"Num", DB8Z_Long}}, {"Num"}).Get());
        (void)def->AddElement(Key("table"), TableBag("Keyless", {{"Num", DB8Z_Long}}, {}).Get());
        (void)def->AddElement(Key("table"),
                              TableBag("Pairs", {{"A", DB8Z_Long}, {"B", DB8Z_String}}, {"A", "B"}).Get());
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zs"), def.Get(), err));
        ASSERT_TRUE(fBase) << err;
        // The check reads records, so it needs a data file; a base without one is refused, as the
        // last test shows.
        ASSERT_EQ(fBase->CreateDataFile(Path("d.8zd")), VE_OK);
        fCtx = Adopt(fBase->NewContext());
        for (int32_t n : {1, 2, 3})
            Add("Good", {n});
        for (const char* code : {"x", "y", "X"})   // texts compare without case, as unique indexes do
            Add("Twice", {code});
        Add("Holes", {1});
        // An empty cell holds the monostate, so the record is saved without a value for "Num".
        Add("Holes", {Cell()});
        Add("Keyless", {1});
        // The pairs differ although each column repeats.
        Add("Pairs", {1, "a"});
        Add("Pairs", {1, "b"});
        Add("Pairs", {2, "a"});
    }
    using Cell = std::variant<std::monostate, int32_t, const char*>;
    // One record; a monostate cell leaves its field null.
    void Add(const char* inTable, std::vector<Cell> inCells)
    {
        VError err;
        auto t = Adopt(fBase->RetainTableByName(VString(inTable)));
        ASSERT_TRUE(t);
        auto r = Adopt(t->NewRecord(fCtx.Get(), err));
        ASSERT_TRUE(r);
        for (size_t i = 0; i < inCells.size(); ++i) {
            // Cells count from 0 and fields from 1: {1, "a"} puts 1 in field 1 and "a" in field 2.
            int16_t n = int16_t(i + 1);
            // get_if yields null when the cell holds another type, so a monostate matches neither
            // branch and its field is never set.
            if (auto* num = std::get_if<int32_t>(&inCells[i])) {
                ASSERT_EQ(r->SetFieldValue(n, VLong(*num)), VE_OK);
            } else if (auto* text = std::get_if<const char*>(&inCells[i])) {
                ASSERT_EQ(r->SetFieldValue(n, VString(*text)), VE_OK);
            }
        }
        ASSERT_EQ(r->Save(), VE_OK);
    }
    // The report's entries as "name:state", checking each ID names its table.
    std::vector<std::string> Entries(const VJSONObject& inReport)
    {
        std::vector<std::string> out;
        VJSONValue tables = inReport.GetProperty(VString("tables"));
        EXPECT_TRUE(tables.IsArray());
        // A fatal assertion can't be used in a function that returns a value, so after the soft
        // check the code leaves by hand before it touches the missing array.
        if (!tables.IsArray())
            return out;
        for (size_t i = 0; i < tables.GetArray()->GetCount(); ++i) {
            VJSONObject* entry = tables.GetArray()->GetAt(i).GetObject();
            EXPECT_NE(entry, nullptr);
            if (entry == nullptr)
                continue;
            VString id, name;
            int32_t state = 0;
            EXPECT_TRUE(entry->GetPropertyAsString(VString("ID"), id));
            EXPECT_TRUE(entry->GetPropertyAsString(VString("name"), name));
            EXPECT_TRUE(entry->GetPropertyAsNumber(VString("primaryKeyValidityState"), state));
            VUUID uuid;
            EXPECT_TRUE(uuid.FromHexString(id));
            // The ID is resolved back to a table and its name compared with the entry's, so an ID
            // that belongs to a different table fails here.
            auto t = Adopt(fBase->RetainTableByUUID(uuid));
            EXPECT_TRUE(t && t->GetName().EqualToStringRaw(name)) << name.ToStdString();
            out.push_back(name.ToStdString() + ":" + std::to_string(state));
        }
        return out;
    }

    // Members are destroyed in reverse order, so the context declared after the base is released
    // before it.
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZBaseContext> fCtx;
};

TEST_F(EngineKeyCheckTest, ReportListsEachFaultyTableWithItsState)
{
    auto report = Adopt(new VJSONObject);
    auto progress = Adopt(new VProgressIndicator);
    ASSERT_EQ(fBase->CheckPrimaryKeys(fCtx.Get(), progress.Get(), report.Get()), VE_OK);
    // Entries come in the order in which the definition lists the tables. State 2 is a repeated
    // value, 3 a null in the key and 4 a table without a key; tables with valid keys have no
    // entry.
    EXPECT_EQ(Entries(*report), (std::vector<std::string>{"Twice:2", "Holes:3", "Keyless:4"}));
    EXPECT_EQ(progress->GetLevelCount(), 0);   // its session is closed

    // Mended tables leave the report; a null beats a duplicate.
    auto twice = Adopt(fBase->RetainTableByName(VString("Twice")));
    VError err;
    auto all = Adopt(twice->AllRecords(fCtx.Get(), err));
    ASSERT_TRUE(all);
    // Removing the third record, "X", ends its clash with "x". The two records added next are both
    // null, so they repeat each other as well, yet the expected state is 3 and not 2.
    ASSERT_EQ(twice->DeleteRecord(all->GetRecordID(3), fCtx.Get()), VE_OK);
    Add("Twice", {Cell()});
    Add("Twice", {Cell()});
    auto keyless = Adopt(fBase->RetainTableByName(VString("Keyless")));
    // The single record of "Keyless" holds 1, neither null nor repeated, so giving the table a key
    // on that field is enough to clear its entry.
    ASSERT_EQ(keyless->SetPrimaryKey({keyless->GetField(1)}), VE_OK);
    // A fresh object, so that no entry of the first check can be mistaken for a result of the
    // second.
    report = Adopt(new VJSONObject);
    // The progress indicator is optional: null is accepted here, while a null report is refused in
    // the next test.
    ASSERT_EQ(fBase->CheckPrimaryKeys(fCtx.Get(), nullptr, report.Get()), VE_OK);
    EXPECT_EQ(Entries(*report), (std::vector<std::string>{"Twice:3", "Holes:3"}));
}

TEST_F(EngineKeyCheckTest, StoppedOrImpossibleCheckSaysSo)
{
    auto report = Adopt(new VJSONObject);
    // The user asks to stop as soon as the check's session opens.
    class StopAtOnce : public VProgressIndicator {
    protected:
        // The request is raised while the session is being opened, so it is already pending before
        // any table is examined.
        void DoBeginSession(int) override { (void)ExchangeStopRequest(1); }
    };
    auto progress = Adopt<VProgressIndicator>(new StopAtOnce);
    EXPECT_EQ(ErrorNumber(fBase->CheckPrimaryKeys(fCtx.Get(), progress.Get(), report.Get())),
              DB8Z_ERR_INTERRUPTED);
    // Entries also expects "tables" to be an array, so an interrupted check must still leave a
    // well-formed report, only with nothing in it.
    EXPECT_TRUE(Entries(*report).empty());
    // The session must be closed on the interrupted path too, or the indicator would be left one
    // level deep.
    EXPECT_EQ(progress->GetLevelCount(), 0);
    // A context of another base, no report, or no data file.
    VError err;
    // Created without a definition and never given a data file, so this base serves both as the
    // foreign one and as the one with nothing to check.
    auto other = Adopt(CDB8ZManager::Get()->CreateBase(Path("o.8zs"), nullptr, err));
    ASSERT_TRUE(other);
    auto otherCtx = Adopt(other->NewContext());
    EXPECT_NE(fBase->CheckPrimaryKeys(otherCtx.Get(), nullptr, report.Get()), VE_OK);
    EXPECT_NE(fBase->CheckPrimaryKeys(fCtx.Get(), nullptr, nullptr), VE_OK);
    // Here the context does belong to the base and a report is given, which leaves the absent data
    // file as the reason for the refusal.
    EXPECT_EQ(ErrorNumber(other->CheckPrimaryKeys(otherCtx.Get(), nullptr, report.Get())), DB8Z_ERR_NO_DATA_FILE);
}

}  // namespace
}  // namespace ovak::test
