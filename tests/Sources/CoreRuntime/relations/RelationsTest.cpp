// The relation commands: the forced automatic-relation switches, loading
// the relations of a table's record or of one relation field, finding or
// creating and saving the one record, selecting the many records, and the
// automatic-relation states of one field, on a real relation
// [Lines]Client -> [Clients]Code.
#include <gtest/gtest.h>

#include "../support/DataFixture.h"
#include "database/detail/VCollectionRecordChooser.h"

namespace datatest {
namespace {

class RelationsTest : public DataFixture {};

TEST_F(RelationsTest, ForcedSwitches)
{
    ASSERT_EQ(fHarness->Run("Set link auto load(True;True)\n"
                            "Get automatic relation(vMany;vOne)\n"
                            "Set link auto load(False)\n"
                            "Get automatic relation(vMany2;vOne2)\n"),
              0);
    EXPECT_TRUE(fHarness->Bool("vMany"));
    EXPECT_TRUE(fHarness->Bool("vOne"));
    // Without its second parameter the one-to-many switch keeps its value.
    EXPECT_FALSE(fHarness->Bool("vMany2"));
    EXPECT_TRUE(fHarness->Bool("vOne2"));
    EXPECT_FALSE(fProcess->IsForcedManyToOneAuto());
}

TEST_F(RelationsTest, LoadingRelationsOfATable)
{
    AddClient("Ann", 1, 1);
    SetOK(false);
    EXPECT_TRUE(Call().Table(kClients).Run(42).empty());
    EXPECT_TRUE(OK());
    // No parameter and no default table: error 5 and OK 0.
    EXPECT_EQ(Call().Run(42), std::vector<int>{5});
    EXPECT_FALSE(OK());
}

// A third table whose Client field relates to [Clients]Code, with lines for
// clients 1, 1 and 2.
class RelationFieldsTest : public DataFixture {
protected:
    static constexpr int16_t kLines = 3;
    void SetUp() override
    {
        DataFixture::SetUp();
        ovak::VError err = ovak::VE_OK;
        ovak::VRefPtr<ovak::CDB8ZTable> lines(
            fBase->CreateTable(ovak::VString("Lines"), {FieldDef("Client", ovak::DB8Z_Long)}, err), false);
        ASSERT_TRUE(lines) << err;
        ovak::VRefPtr<ovak::CDB8ZTable> clients(fBase->RetainTable(kClients), false);
        ovak::VRefPtr<ovak::CDB8ZRelation> relation(
            fBase->CreateRelation(lines->GetField(1), clients->GetField(2), ovak::VString("n1"), ovak::VString("1n"),
                                  err),
            false);
        ASSERT_TRUE(relation) << err;
        ASSERT_TRUE(InitTableProxies());
        AddClient("Ann", 1, 10);
        AddClient("Bob", 2, 20);
        for (int code : {1, 1, 2})
            ASSERT_EQ(Run("Create new record([Lines])\n[Lines]Client:=" + std::to_string(code) +
                          "\nSave current record([Lines])\n"),
                      0);
    }
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    double Real(const char* inName) { return fHarness->Real(inName); }
    std::string Text(const char* inName) { return fHarness->Text(inName); }
    // A line of that client made current (and saved).
    void CurrentLine(int inClient)
    {
        ASSERT_EQ(Run("Create new record([Lines])\n[Lines]Client:=" + std::to_string(inClient) +
                      "\nSave current record([Lines])\n"),
                  0);
    }
};

TEST_F(RelationFieldsTest, LoadingTheOneRecordOfARelationField)
{
    for (const char* command : {"Load related records", "Load related records later"}) {
        CurrentLine(2);
        SetOK(false);
        ASSERT_EQ(Run(std::string(command) +
                      "([Lines]Client)\nvOK:=OK\nvName:=[Clients]Name\nvN:=Records in selection([Clients])\n"),
                  0)
            << command;
        EXPECT_EQ(Real("vOK"), 1) << command;
        EXPECT_EQ(Text("vName"), "Bob") << command;
        EXPECT_EQ(Real("vN"), 1) << command;
    }
    // A value that relates to no record: nothing loaded, OK still 1.
    CurrentLine(9);
    ASSERT_EQ(Run("Load related records([Lines]Client)\nvOK:=OK\nvN:=Records in selection([Clients])\n"), 0);
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_EQ(Real("vN"), 0);

    // A field that starts no relation: 16; a choice field outside the one
    // table: 36; a choice field of the one table: nobody chooses headless,
    // the one record is unloaded and OK is 0.
    SetOK(true);
    EXPECT_EQ(Run("Load related records([Clients]Name)\n"), 16);
    EXPECT_FALSE(OK());
    EXPECT_EQ(Run("Load related records([Lines]Client;[Orders]Label)\n"), 36);
    // With a choice field: the only matching one record is taken without
    // asking; none matching unloads the one record and gives OK 0.
    CurrentLine(1);
    ASSERT_EQ(Run("Unload current record([Clients])\n"
                  "Load related records([Lines]Client;[Clients]Name)\nvOK:=OK\nvName:=[Clients]Name\n"
                  "vN:=Records in selection([Clients])\n"),
              0);
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_EQ(Text("vName"), "Ann");
    EXPECT_EQ(Real("vN"), 1);
    CurrentLine(9);
    ASSERT_EQ(Run("Load related records([Lines]Client;[Clients]Name)\nvOK:=OK\n"), 0);
    EXPECT_EQ(Real("vOK"), 0);
    EXPECT_EQ(Table(kClients)->GetCurrentRecord() != nullptr &&
                  Table(kClients)->GetCurrentRecord()->GetRecordNumber() >= 0,
              false);
}

// A relation ending at a field that is not unique: [Tags]Label -> [Orders]Label,
// with two orders labelled "x"; the user picks among them.
struct ChoiceScript {
    static int sCalls;
    static int32_t sChoose;   // 0-based item, -1 to cancel
    static bool Run(const VSelectRecordDialog&, int32_t& ioSelected)
    {
        ++sCalls;
        ioSelected = sChoose;
        return sChoose >= 0;
    }
};
int ChoiceScript::sCalls = 0;
int32_t ChoiceScript::sChoose = -1;

TEST_F(RelationFieldsTest, ChoosingAmongSeveralOneRecords)
{
    ovak::VError err = ovak::VE_OK;
    ovak::VRefPtr<ovak::CDB8ZTable> tags(
        fBase->CreateTable(ovak::VString("Tags"), {FieldDef("Label", ovak::DB8Z_String, 20)}, err), false);
    ASSERT_TRUE(tags) << err;
    ovak::VRefPtr<ovak::CDB8ZTable> orders(fBase->RetainTable(kOrders), false);
    ovak::VRefPtr<ovak::CDB8ZRelation> relation(
        fBase->CreateRelation(tags->GetField(1), orders->GetField(1), ovak::VString("t1"), ovak::VString("1t"), err),
        false);
    ASSERT_TRUE(relation) << err;
    ASSERT_TRUE(InitTableProxies());
    ASSERT_EQ(Run("Create new record([Orders])\n[Orders]Label:=\"x\"\nSave current record([Orders])\n"
                  "vFirst:=Record number([Orders])\n"
                  "Create new record([Orders])\n[Orders]Label:=\"x\"\nSave current record([Orders])\n"
                  "vSecond:=Record number([Orders])\n"
                  "Create new record([Tags])\n[Tags]Label:=\"x\"\n"),
              0);
    dbrc_detail::SetSelectRecordProc(&ChoiceScript::Run);
    ChoiceScript::sChoose = 1;
    ASSERT_EQ(Run("Load related records([Tags]Label;[Orders]Label)\nvOK:=OK\nvNum:=Record number([Orders])\n"
                  "vN:=Records in selection([Orders])\n"),
              0);
    EXPECT_EQ(ChoiceScript::sCalls, 1);
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_EQ(Real("vNum"), Real("vSecond"));
    EXPECT_EQ(Real("vN"), 1);
    // Cancelled: OK 0 and the one record unloaded.
    ChoiceScript::sChoose = -1;
    ASSERT_EQ(Run("Load related records([Tags]Label;[Orders]Label)\nvOK:=OK\n"), 0);
    EXPECT_EQ(ChoiceScript::sCalls, 2);
    EXPECT_EQ(Real("vOK"), 0);
    EXPECT_FALSE(Table(kOrders)->IsCurrentRecordLoaded());
    // Headless (the default chooser): nobody chooses.
    dbrc_detail::SetSelectRecordProc(nullptr);
    ASSERT_EQ(Run("Load related records([Tags]Label;[Orders]Label)\nvOK:=OK\n"), 0);
    EXPECT_EQ(Real("vOK"), 0);
}

TEST_F(RelationFieldsTest, RelationPropertiesOfAField)
{
    ovak::VRefPtr<ovak::CDB8ZTable> lines(fBase->RetainTable(kLines), false);
    std::vector<ovak::VRefPtr<ovak::CDB8ZRelation>> relations;
    lines->GetRelations(relations);
    ASSERT_FALSE(relations.empty());
    relations.front()->SetAutoLoadNto1(true);
    ASSERT_EQ(Run("Get relation properties([Lines]Client;vTable;vField;vChoice;vAuto1;vAuto2)\n"), 0);
    EXPECT_EQ(Real("vTable"), kClients);
    EXPECT_EQ(Real("vField"), 2);
    EXPECT_EQ(Real("vChoice"), 0);
    EXPECT_TRUE(fHarness->Bool("vAuto1"));
    EXPECT_FALSE(fHarness->Bool("vAuto2"));
}

TEST_F(RelationFieldsTest, CreatingAndSavingTheOneRecord)
{
    // A client 7 does not exist: made with the key value and saved at once.
    CurrentLine(7);
    ASSERT_EQ(Run("Create related one record([Lines]Client)\n"
                  "vAll:=Records in table([Clients])\nvCode:=[Clients]Code\n"),
              0);
    EXPECT_EQ(Real("vAll"), 3);
    EXPECT_EQ(Real("vCode"), 7);
    // An existing one is loaded as the one-record selection; nothing is made.
    CurrentLine(2);
    ASSERT_EQ(Run("Create related one record([Lines]Client)\n"
                  "vAll:=Records in table([Clients])\nvName:=[Clients]Name\nvN:=Records in selection([Clients])\n"
                  "[Clients]Name:=\"Bobby\"\nSave related record([Lines]Client)\n"
                  "Query records([Clients];[Clients]Name;=;\"Bobby\")\nvSaved:=Records in selection([Clients])\n"),
              0);
    EXPECT_EQ(Real("vAll"), 3);
    EXPECT_EQ(Text("vName"), "Bob");
    EXPECT_EQ(Real("vN"), 1);
    EXPECT_EQ(Real("vSaved"), 1);
    EXPECT_EQ(Run("Create related one record([Clients]Name)\n"), 16);
    EXPECT_EQ(Run("Save related record([Clients]Name)\n"), 16);
}

TEST_F(RelationFieldsTest, SelectingTheManyRecords)
{
    const struct {
        const char* fLine;
        double fLines;
    } kCases[] = {
        {"Select related many records([Clients])", 2},
        {"Select related many records([Clients]Code)", 2},
        {"Retour old([Clients]Code)", 2},
        {"Select related many records([Clients]Name)", 3},   // no relation ends there: nothing changes
    };
    for (const auto& c : kCases) {
        ASSERT_EQ(Run("Select all records([Lines])\nQuery records([Clients];[Clients]Code;=;1)\n" +
                      std::string(c.fLine) + "\nvN:=Records in selection([Lines])\n"),
                  0)
            << c.fLine;
        EXPECT_EQ(Real("vN"), c.fLines) << c.fLine;
    }
}

TEST_F(RelationFieldsTest, AutomaticRelationStatesOfAField)
{
    ASSERT_EQ(Run("Get field automatic relation([Lines]Client;vOne;vMany)\nvOK:=OK\n"), 0);
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_EQ(Real("vOne"), 1);   // as set in the structure
    EXPECT_EQ(Real("vMany"), 1);
    ASSERT_EQ(Run("Set field automatic relation([Lines]Client;3;2)\nvOK:=OK\n"
                  "Get field automatic relation([Lines]Client;vOne;vMany)\n"
                  "Get field automatic relation([Lines]Client;vOneNow;vManyNow;*)\n"),
              0);
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_EQ(Real("vOne"), 3);
    EXPECT_EQ(Real("vMany"), 2);
    EXPECT_EQ(Real("vOneNow"), 3);    // 2 + followed
    EXPECT_EQ(Real("vManyNow"), 2);   // 2 + not followed
    // The automatic many-to-one relation now loads the one record with the line.
    CurrentLine(2);
    ASSERT_EQ(Run("Load related records([Lines])\nvName:=[Clients]Name\n"), 0);
    EXPECT_EQ(Text("vName"), "Bob");

    // (table; 0; 0): OK 0, nothing changed; a state above 3: 48; a field
    // without relation: 16 and zeros.
    ASSERT_EQ(Run("Set field automatic relation([Lines];0;0)\nvOK:=OK\n"
                  "Get field automatic relation([Lines]Client;vOne;vMany)\n"),
              0);
    EXPECT_EQ(Real("vOK"), 0);
    EXPECT_EQ(Real("vOne"), 3);
    SetOK(true);
    EXPECT_EQ(Run("Set field automatic relation([Lines]Client;4;0)\n"), 48);
    EXPECT_FALSE(OK());
    SetOK(true);
    EXPECT_EQ(Run("Get field automatic relation([Clients]Name;vOne;vMany)\n"), 16);
    EXPECT_FALSE(OK());
    EXPECT_EQ(Real("vOne"), 0);
    // A whole table: every relation of it.
    ASSERT_EQ(Run("Set field automatic relation([Lines];2;2)\nvOK:=OK\n"
                  "Get field automatic relation([Lines]Client;vOne;vMany)\n"),
              0);
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_EQ(Real("vOne"), 2);
    EXPECT_EQ(Real("vMany"), 2);
}

}  // namespace
}  // namespace datatest
