// A structure made again from a definition whose tables and fields keep
// their UUIDs under other names (a catalog edited by hand) opens the data
// file of the old one: the renamed table and fields keep their records and
// values, also for the SQL of methods by the new names, and a type change
// that would lose stored values is refused, naming the field, with the data
// file left as it was.
#include <filesystem>
#include <functional>

#include "EngineFixture.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak::test {
namespace {

namespace fs = std::filesystem;

const char* const kTableUUID = "64ACC1CD0616DD48DD98874EF9F2BEEE";
const char* const kIdUUID = "723A0EC6C625FF177356F4DF8E01293F";
const char* const kNameUUID = "099376CA75D5D9FF291A0DE27B57EC0D";
const char* const kEmailUUID = "3E2F86ACFBBF3D1E45C02AE1A8A3FECB";
const char* const kScoreUUID = "5265BD5F0A1BD36CD6B345B8AB494374";

struct FieldSpec {
    const char* fName;
    int16_t fType;
    const char* fUUID;
};

// A definition of one table, as a project's catalog gives it.
VRefPtr<VValueBag> Definition(const char* inTable, const std::vector<FieldSpec>& inFields)
{
    using Key = StPackedDictionaryKey;
    auto root = Adopt(new VValueBag);
    auto table = Adopt(new VValueBag);
    (void)table->SetString(Key("name"), VString(inTable));
    (void)table->SetString(Key("uuid"), VString(kTableUUID));
    for (const FieldSpec& f : inFields) {
        auto field = Adopt(new VValueBag);
        (void)field->SetString(Key("name"), VString(f.fName));
        (void)field->SetLong(Key("type"), f.fType);
        (void)field->SetString(Key("uuid"), VString(f.fUUID));
        (void)table->AddElement(Key("field"), field.Get());
    }
    (void)root->AddElement(Key("table"), table.Get());
    return root;
}

const std::vector<FieldSpec> kFirstFields = {{"ID", DB8Z_Long, kIdUUID},
                                             {"Name", DB8Z_String, kNameUUID},
                                             {"Email", DB8Z_String, kEmailUUID},
                                             {"Score", DB8Z_Long, kScoreUUID}};

class RenamedDefinitionTest : public EngineTest {
protected:
    // A structure of its own for each opening, as each opening of a
    // project makes one from its catalog.
    VRefPtr<CDB8ZBase> Base(const VValueBag& inDefinition)
    {
        VError err = VE_OK;
        const std::string name = "s" + std::to_string(++fBases) + ".8zb";
        auto base = Adopt(CDB8ZManager::Get()->CreateBase(Path(name.c_str()), &inDefinition, err));
        EXPECT_TRUE(base) << err;
        return base;
    }
    // The data file of the first definition, with three people.
    void MakeData(const std::vector<FieldSpec>& inFields = kFirstFields,
                  const std::function<void(CDB8ZRecord&, int)>& inFill = nullptr)
    {
        auto base = Base(*Definition("People", inFields));
        ASSERT_TRUE(base);
        ASSERT_EQ(base->CreateDataFile(Path("d.8zd")), VE_OK);
        auto table = Adopt(base->RetainTable(1));
        auto context = Adopt(base->NewContext());
        for (int i = 1; i <= 3; ++i) {
            VError err = VE_OK;
            auto r = Adopt(table->NewRecord(context.Get(), err));
            ASSERT_TRUE(r) << err;
            if (inFill) {
                inFill(*r, i);
            } else {
                ASSERT_EQ(r->SetFieldValue(1, VLong(i)), VE_OK);
                ASSERT_EQ(r->SetFieldValue(2, VString(("P" + std::to_string(i)).c_str())), VE_OK);
                ASSERT_EQ(r->SetFieldValue(3, VString(("p" + std::to_string(i) + "@x.org").c_str())), VE_OK);
                ASSERT_EQ(r->SetFieldValue(4, VLong(i * 10)), VE_OK);
            }
            ASSERT_EQ(r->Save(), VE_OK);
        }
        context = nullptr;
        table = nullptr;
        base->Close();
    }
    // The texts of one field of every record, in record order ("-" null).
    static std::vector<std::string> Values(CDB8ZBase& inBase, int16_t inField)
    {
        std::vector<std::string> out;
        auto table = Adopt(inBase.RetainTable(1));
        auto context = Adopt(inBase.NewContext());
        for (int32_t id = 1; id <= 3; ++id) {
            VError err = VE_OK;
            auto r = Adopt(table->LoadRecord(id, DB8Z_ReadOnly, context.Get(), err));
            if (!r) {
                out.push_back("?");
                continue;
            }
            const VValueSingle* v = r->GetFieldValue(inField);
            VString s;
            if (v != nullptr && !v->IsNull())
                v->GetString(s);
            out.push_back(v == nullptr || v->IsNull() ? "-" : s.ToStdString());
        }
        return out;
    }
    // The first column of every row of a SELECT run through the SQL server.
    static std::vector<std::string> Select(CDB8ZBase& inBase, const char* inSQL)
    {
        std::vector<std::string> out;
        auto context = Adopt(inBase.NewContext());
        auto server = Adopt(CSQLServer::RetainComponent(kSQLServerSignature));
        int64_t session = -1;
        EXPECT_EQ(server->OpenSession(&inBase, context.Get(), true, 0, session), VE_OK);
        SQLSDescription d;
        SQLSExecution x;
        if (server->ParseStatements(session, VString(inSQL), d) != VE_OK ||
            server->ExecuteStatement(session, 0, {}, VString(), -1, -1, false, false, nullptr, x) != VE_OK) {
            out.push_back("error: " + x.fErrorText.ToStdString() + d.fErrorText.ToStdString());
        }
        for (int32_t row = 0; row < x.fRowCount; ++row) {
            VValueSingle* v = nullptr;
            EXPECT_EQ(server->GetValue(session, 0, row, 0, v), VE_OK);
            VString s;
            if (v != nullptr)
                v->GetString(s);
            delete v;
            out.push_back(s.ToStdString());
        }
        server->CloseSession(session);
        server->UnregisterDatabase(&inBase);
        return out;
    }

    int fBases = 0;
};

TEST_F(RenamedDefinitionTest, ARenamedFieldAndTableKeepTheirValues)
{
    MakeData();
    // Email becomes Mail and the table People becomes Persons.
    auto renamed = Base(*Definition("Persons", {{"ID", DB8Z_Long, kIdUUID},
                                                {"Name", DB8Z_String, kNameUUID},
                                                {"Mail", DB8Z_String, kEmailUUID},
                                                {"Score", DB8Z_Long, kScoreUUID}}));
    ASSERT_TRUE(renamed);
    ASSERT_EQ(renamed->OpenDataFile(Path("d.8zd"), true), VE_OK);
    const std::vector<std::string> mails = {"p1@x.org", "p2@x.org", "p3@x.org"};
    EXPECT_EQ(Values(*renamed, 3), mails);
    EXPECT_EQ(Values(*renamed, 2), (std::vector<std::string>{"P1", "P2", "P3"}));
    // The SQL of methods names them by their new names.
    EXPECT_EQ(Select(*renamed, "SELECT Mail FROM Persons ORDER BY ID"), mails);
    EXPECT_EQ(Select(*renamed, "SELECT Persons.Name FROM Persons WHERE Mail = 'p2@x.org'"),
              std::vector<std::string>{"P2"});
    // A record written under the new names is there at the next opening.
    {
        auto table = Adopt(renamed->RetainTable(1));
        auto context = Adopt(renamed->NewContext());
        VError err = VE_OK;
        auto r = Adopt(table->LoadRecord(2, DB8Z_Lock, context.Get(), err));
        ASSERT_TRUE(r) << err;
        ASSERT_EQ(r->SetFieldValue(3, VString("new@x.org")), VE_OK);
        ASSERT_EQ(r->Save(), VE_OK);
    }
    renamed->Close();
    renamed = nullptr;
    // Renamed back, the values follow again, the one changed meanwhile too.
    auto back = Base(*Definition("People", kFirstFields));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->OpenDataFile(Path("d.8zd"), true), VE_OK);
    EXPECT_EQ(Values(*back, 3), (std::vector<std::string>{"p1@x.org", "new@x.org", "p3@x.org"}));
    std::vector<VString> lost;
    ASSERT_EQ(back->GetTablesToResurrect(lost), VE_OK);
    EXPECT_TRUE(lost.empty());
    back->Close();
}

TEST_F(RenamedDefinitionTest, FieldsThatSwapTheirNamesKeepTheirOwnValues)
{
    MakeData();
    // Name and Email swap names; a new field takes Score's old name while
    // Score becomes Points.
    auto swapped = Base(*Definition("People", {{"ID", DB8Z_Long, kIdUUID},
                                               {"Email", DB8Z_String, kNameUUID},
                                               {"Name", DB8Z_String, kEmailUUID},
                                               {"Points", DB8Z_Long, kScoreUUID},
                                               {"Score", DB8Z_String, "1F99B24FD10ADD67239EC732B2FB6682"}}));
    ASSERT_TRUE(swapped);
    ASSERT_EQ(swapped->OpenDataFile(Path("d.8zd"), true), VE_OK);
    EXPECT_EQ(Values(*swapped, 2), (std::vector<std::string>{"P1", "P2", "P3"}));
    EXPECT_EQ(Values(*swapped, 3), (std::vector<std::string>{"p1@x.org", "p2@x.org", "p3@x.org"}));
    EXPECT_EQ(Values(*swapped, 4), (std::vector<std::string>{"10", "20", "30"}));
    EXPECT_EQ(Values(*swapped, 5), (std::vector<std::string>{"-", "-", "-"}));
    EXPECT_EQ(Select(*swapped, "SELECT Email FROM People ORDER BY ID"), (std::vector<std::string>{"P1", "P2", "P3"}));
    swapped->Close();
}

// A table of the new name is there already (made by an opening that did
// not follow the rename): neither table is touched, and the old one keeps
// its values for the old name.
TEST_F(RenamedDefinitionTest, ARenameOntoATableOfTheFileLeavesBothAsTheyAre)
{
    MakeData();
    {
        auto base = Base(*Definition("People", kFirstFields));
        ASSERT_EQ(base->OpenDataFile(Path("d.8zd"), true), VE_OK);
        ASSERT_EQ(base->_GetDataConnection()->Exec("CREATE TABLE Persons(rowid INTEGER PRIMARY KEY, ID INTEGER, "
                                                   "Name TEXT, Email TEXT, Score INTEGER)"),
                  VE_OK);
        base->Close();
    }
    std::vector<FieldSpec> renamed = kFirstFields;
    renamed[2].fName = "Mail";
    auto persons = Base(*Definition("Persons", renamed));
    ASSERT_TRUE(persons);
    ASSERT_EQ(persons->OpenDataFile(Path("d.8zd"), true), VE_OK);
    EXPECT_EQ(Values(*persons, 3), (std::vector<std::string>{"?", "?", "?"}));
    persons->Close();
    persons = nullptr;
    auto people = Base(*Definition("People", kFirstFields));
    ASSERT_EQ(people->OpenDataFile(Path("d.8zd"), true), VE_OK);
    EXPECT_EQ(Values(*people, 3), (std::vector<std::string>{"p1@x.org", "p2@x.org", "p3@x.org"}));
    people->Close();
}

TEST_F(RenamedDefinitionTest, ADataFileWithoutItsRecordOfTablesOpensAsBefore)
{
    MakeData();
    // A data file made before the engine kept its tables' definitions.
    {
        auto base = Base(*Definition("People", kFirstFields));
        ASSERT_EQ(base->OpenDataFile(Path("d.8zd"), true), VE_OK);
        ASSERT_EQ(base->_GetDataConnection()->Exec("DROP TABLE db8z_tables"), VE_OK);
        base->Close();
    }
    auto base = Base(*Definition("People", kFirstFields));
    ASSERT_TRUE(base);
    ASSERT_EQ(base->OpenDataFile(Path("d.8zd"), true), VE_OK);
    EXPECT_EQ(Values(*base, 3), (std::vector<std::string>{"p1@x.org", "p2@x.org", "p3@x.org"}));
    base->Close();
}

// Score (a long integer holding 10, 20, 30, or the values a case stores)
// given another type.
TEST_F(RenamedDefinitionTest, ATypeChangeThatLosesValuesIsRefusedNamingTheField)
{
    struct Case {
        const char* fWhat;
        int16_t fFrom;
        std::function<void(CDB8ZRecord&, int)> fFill;   // null: 10, 20, 30
        int16_t fTo;
        bool fOpens;
        std::vector<std::string> fRead;   // when it opens
    } cases[] = {
        {"long to long 8", DB8Z_Long, nullptr, DB8Z_Long8, true, {"10", "20", "30"}},
        {"long to real", DB8Z_Long, nullptr, DB8Z_Real, true, {"10", "20", "30"}},
        {"long to word that holds them", DB8Z_Long, nullptr, DB8Z_Word, true, {"10", "20", "30"}},
        {"long to byte over 255",
         DB8Z_Long,
         [](CDB8ZRecord& r, int i) { ASSERT_EQ(r.SetFieldValue(4, VLong(i * 100)), VE_OK); },
         DB8Z_Byte,
         false,
         {}},
        {"long to boolean", DB8Z_Long, nullptr, DB8Z_Bool, false, {}},
        {"real with a fraction to long",
         DB8Z_Real,
         [](CDB8ZRecord& r, int i) { ASSERT_EQ(r.SetFieldValue(4, VReal(i + 0.5)), VE_OK); },
         DB8Z_Long,
         false,
         {}},
        {"long to text", DB8Z_Long, nullptr, DB8Z_String, false, {}},
        {"long to date", DB8Z_Long, nullptr, DB8Z_Time, false, {}},
        {"string to text",
         DB8Z_String,
         [](CDB8ZRecord& r, int i) { ASSERT_EQ(r.SetFieldValue(4, VString(std::to_string(i).c_str())), VE_OK); },
         DB8Z_Text,
         true,
         {"1", "2", "3"}},
        {"empty long to text", DB8Z_Long, [](CDB8ZRecord&, int) {}, DB8Z_String, true, {"-", "-", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        TearDown();
        SetUp();
        std::vector<FieldSpec> first = kFirstFields, changed = kFirstFields;
        first[3].fType = c.fFrom;
        changed[3].fType = c.fTo;
        MakeData(first, c.fFill);
        const auto size = fs::file_size(fDir + "/d.8zd");
        auto base = Base(*Definition("People", changed));
        ASSERT_TRUE(base);
        VErrorContext::Current().Clear();
        const VError err = base->OpenDataFile(Path("d.8zd"), true);
        if (c.fOpens) {
            ASSERT_EQ(err, VE_OK);
            EXPECT_EQ(Values(*base, 4), c.fRead);
            base->Close();
            continue;
        }
        EXPECT_EQ(ErrorNumber(err), DB8Z_ERR_TYPE_CHANGE_LOSES_VALUES);
        VErrorBase* last = VErrorContext::Current().GetLast();
        ASSERT_NE(last, nullptr);
        VString detail;
        EXPECT_TRUE(last->GetString("detail", detail));
        EXPECT_NE(detail.ToStdString().find("[People]Score"), std::string::npos) << detail.ToStdString();
        EXPECT_FALSE(base->IsDataFileOpen());
        base->Close();
        VErrorContext::Current().Clear();
        // The data file is as it was: the old structure reads every value.
        EXPECT_EQ(fs::file_size(fDir + "/d.8zd"), size);
        auto old = Base(*Definition("People", first));
        ASSERT_EQ(old->OpenDataFile(Path("d.8zd"), true), VE_OK);
        EXPECT_EQ(Values(*old, 4).size(), 3u);
        EXPECT_NE(Values(*old, 4)[0], "-");
        old->Close();
    }
}

// A column emptied of values takes the declaration of its new type: a text
// of digits stays a text.
TEST_F(RenamedDefinitionTest, AnEmptyFieldOfANewTypeKeepsWhatItsTypeWrites)
{
    MakeData(kFirstFields, [](CDB8ZRecord& r, int i) { ASSERT_EQ(r.SetFieldValue(1, VLong(i)), VE_OK); });
    std::vector<FieldSpec> changed = kFirstFields;
    changed[3].fType = DB8Z_String;
    auto base = Base(*Definition("People", changed));
    ASSERT_TRUE(base);
    ASSERT_EQ(base->OpenDataFile(Path("d.8zd"), true), VE_OK);
    {
        auto table = Adopt(base->RetainTable(1));
        auto context = Adopt(base->NewContext());
        VError err = VE_OK;
        auto r = Adopt(table->LoadRecord(1, DB8Z_Lock, context.Get(), err));
        ASSERT_TRUE(r) << err;
        ASSERT_EQ(r->SetFieldValue(4, VString("007")), VE_OK);
        ASSERT_EQ(r->Save(), VE_OK);
    }
    EXPECT_EQ(Values(*base, 4), (std::vector<std::string>{"007", "-", "-"}));
    base->Close();
}

}   // namespace
}   // namespace ovak::test
