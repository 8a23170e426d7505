// The structure information commands on a real engine base: table and
// field designation by numbers and by pointers, names and counts, the
// validity of numbers, field attributes, table properties, the data file
// state and the trigger state of a process outside triggers, the table and
// field titles, and the entry properties of a field.
#include <gtest/gtest.h>

#include <fstream>

#include "../support/DataFixture.h"
#include "platform/engine/DB8ZFileIO.h"

namespace datatest {
namespace {

class StructureTest : public DataFixture {
protected:
    int Run(const char* inText) { return fHarness->Run(inText); }
    double Var(const char* inName) { return fHarness->Real(inName); }
};

TEST_F(StructureTest, NamesCountsAndPointers)
{
    ASSERT_EQ(Run("vLast:=Last table number\n"
                  "vName:=Table name(2)\n"
                  "vCount:=Count of fields(1)\n"
                  "vField:=Field name(1;3)\n"
                  "vFromPointer:=Count of fields(Field(2;1))\n"
                  "vTable:=Table(Field(1;3))\n"
                  "vNumber:=Field(Field(1;3))\n"
                  "vPointedName:=Table name(Table(2))\n"),
              0);
    EXPECT_EQ(Var("vLast"), 2);
    EXPECT_EQ(fHarness->Text("vName"), "Orders");
    EXPECT_EQ(Var("vCount"), 3);
    EXPECT_EQ(fHarness->Text("vField"), "Amount");
    EXPECT_EQ(Var("vFromPointer"), 1);
    EXPECT_EQ(Var("vTable"), 1);
    EXPECT_EQ(Var("vNumber"), 3);
    EXPECT_EQ(fHarness->Text("vPointedName"), "Orders");
}

TEST_F(StructureTest, BadNumbersRaise53)
{
    for (const char* line : {"vX:=Table name(3)\n", "vX:=Field name(1;4)\n", "vX:=Field name(0;1)\n",
                             "vX:=Count of fields(-1)\n"}) {
        EXPECT_EQ(Run(line), 53) << line;
    }
}

TEST_F(StructureTest, NumberValidity)
{
    struct Case {
        const char* fCode;
        bool fValid;
    };
    const Case cases[] = {
        {"vB:=Is table number valid(1)", true},      {"vB:=Is table number valid(2)", true},
        {"vB:=Is table number valid(0)", false},     {"vB:=Is table number valid(3)", false},
        {"vB:=Is table number valid(40000)", false}, {"vB:=Is field number valid(1;3)", true},
        {"vB:=Is field number valid(1;4)", false},   {"vB:=Is field number valid(1;0)", false},
        {"vB:=Is field number valid(2;2)", false},   {"vB:=Is field number valid(0;1)", false},
        {"vB:=Is field number valid(Field(2;1);1)", true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.fCode), 0) << c.fCode;
        EXPECT_EQ(fHarness->Bool("vB"), c.fValid) << c.fCode;
    }
}

TEST_F(StructureTest, FieldAttributesAndTableProperties)
{
    {
        DataCall c = Call();
        c.Long(1).Long(2).Variable("vKind").Variable("vLength").Variable("vIndexed").Variable("vUnique");
        EXPECT_TRUE(c.Run(258).empty());
    }
    EXPECT_EQ(Var("vKind"), CV_Long);
    EXPECT_TRUE(fHarness->Bool("vUnique"));
    {
        DataCall c = Call();
        c.Table(kClients).Variable("vInvisible").Variable("vOnNew").Variable("vOnSave").Variable("vOnDelete");
        EXPECT_TRUE(c.Run(687).empty());
    }
    EXPECT_FALSE(fHarness->Bool("vInvisible"));
    EXPECT_EQ(fHarness->Kind("vOnDelete"), CV_Bool);
    EXPECT_FALSE(fHarness->Bool("vOnNew"));
    EXPECT_EQ(Call().Long(1).Run(687), std::vector<int>{5});
}

TEST_F(StructureTest, DataFileAndTriggersOutsideTriggers)
{
    ASSERT_EQ(Run("vLocked:=Is database locked\n"
                  "vAction:=Trigger action\n"
                  "vLevel:=Trigger level\n"
                  "vA:=7\nvT:=8\nvR:=9\n"
                  "Trigger attributes(1;vA;vT;vR)\n"),
              0);
    EXPECT_FALSE(fHarness->Bool("vLocked"));
    EXPECT_EQ(Var("vAction"), 0);
    EXPECT_EQ(Var("vLevel"), 0);
    // A level above the depth leaves the outputs alone.
    EXPECT_EQ(Var("vA"), 7);
    EXPECT_EQ(Var("vT"), 8);
    EXPECT_EQ(Var("vR"), 9);
    fBase->CloseDataFile();
    ASSERT_EQ(Run("vLocked:=Is database locked\n"), 0);
    EXPECT_TRUE(fHarness->Bool("vLocked"));
}

TEST_F(StructureTest, TableAndFieldTitles)
{
    // Without titles the tables' own names come back, in number order.
    ASSERT_EQ(Run("Get table titles(aT;aN)\nvOK:=OK\nvN:=Array length(aT)\nv1:=aT{1}\nvNum:=aN{2}\n"), 0);
    EXPECT_EQ(Var("vOK"), 1);
    EXPECT_EQ(Var("vN"), 2);
    EXPECT_EQ(fHarness->Text("v1"), "Clients");
    EXPECT_EQ(Var("vNum"), 2);

    // Titles in the order given; the second structure only with "*".
    ASSERT_EQ(Run("Declare text array(aT;2)\naT{1}:=\"Purchases\"\naT{2}:=\"Customers\"\n"
                  "Declare integer array(aN;2)\naN{1}:=2\naN{2}:=1\n"
                  "Set table titles(aT;aN)\nGet table titles(aR;aRN)\nGet table titles(aS;aSN;*)\n"
                  "vN:=Array length(aR)\nv1:=aR{1}\nvNum1:=aRN{1}\nv2:=aR{2}\nvS:=aS{1}\n"),
              0);
    EXPECT_EQ(Var("vN"), 2);
    EXPECT_EQ(fHarness->Text("v1"), "Purchases");
    EXPECT_EQ(Var("vNum1"), 2);
    EXPECT_EQ(fHarness->Text("v2"), "Customers");
    EXPECT_EQ(fHarness->Text("vS"), "Clients");

    // Refusals change nothing: counts that differ (74), a number that is no
    // table (53), a title that is no identifier with "*" (36).
    EXPECT_EQ(Run("Declare integer array(aN;1)\nSet table titles(aT;aN)\n"), 74);
    EXPECT_EQ(Run("Declare integer array(aN;2)\naN{1}:=1\naN{2}:=9\nSet table titles(aT;aN)\n"), 53);
    EXPECT_EQ(Run("aN{2}:=2\naT{1}:=\"a+b\"\nSet table titles(aT;aN;*)\n"), 36);
    ASSERT_EQ(Run("Get table titles(aR;aRN)\nv1:=aR{1}\n"), 0);
    EXPECT_EQ(fHarness->Text("v1"), "Purchases");

    // Field titles of one table.
    ASSERT_EQ(Run("Declare text array(aF;2)\naF{1}:=\"Total\"\naF{2}:=\"Who\"\n"
                  "Declare integer array(aFN;2)\naFN{1}:=3\naFN{2}:=1\n"
                  "Set field titles([Clients];aF;aFN)\nGet field titles([Clients];aG;aGN)\nvOK:=OK\n"
                  "vN:=Array length(aG)\nv1:=aG{1}\nvNum1:=aGN{1}\nv2:=aG{2}\n"),
              0);
    EXPECT_EQ(Var("vOK"), 1);
    EXPECT_EQ(Var("vN"), 2);
    EXPECT_EQ(fHarness->Text("v1"), "Total");
    EXPECT_EQ(Var("vNum1"), 3);
    EXPECT_EQ(fHarness->Text("v2"), "Who");
    EXPECT_EQ(Run("aFN{2}:=7\nSet field titles([Clients];aF;aFN)\n"), 53);
    EXPECT_EQ(Run("aFN{2}:=1\naF{2}:=\"x-y\"\nSet field titles([Clients];aF;aFN;*)\n"), 36);
    ASSERT_EQ(Run("Get field titles([Clients];aG;aGN)\nv2:=aG{2}\n"), 0);
    EXPECT_EQ(fHarness->Text("v2"), "Who");

    // Empty arrays remove every table title.
    ASSERT_EQ(Run("Declare text array(aE;0)\nDeclare integer array(aEN;0)\nSet table titles(aE;aEN)\n"
                  "Get table titles(aR;aRN)\nv1:=aR{1}\n"),
              0);
    EXPECT_EQ(fHarness->Text("v1"), "Clients");
}

TEST_F(StructureTest, EntryAndRelationPropertiesOfAField)
{
    ASSERT_EQ(Run("vList:=\"x\"\n"
                  "Get field entry properties([Clients]Name;vList;vMandatory;vNoEntry;vNoChange)\n"
                  "vTable:=9\nGet relation properties([Clients]Code;vTable;vField;vChoice;vAuto1;vAuto2)\n"),
              0);
    EXPECT_EQ(fHarness->Text("vList"), "");
    EXPECT_FALSE(fHarness->Bool("vMandatory"));
    EXPECT_FALSE(fHarness->Bool("vNoEntry"));
    EXPECT_FALSE(fHarness->Bool("vNoChange"));
    EXPECT_EQ(Var("vTable"), 0);   // no relation starts at the field
    EXPECT_EQ(Var("vField"), 0);
    EXPECT_FALSE(fHarness->Bool("vAuto1"));
}

}  // namespace
}  // namespace datatest

namespace datatest {
namespace {

// The REST helpers: the selection marker of a table (a field is refused)
// and a URL split into its path and its query parameters.
TEST_F(StructureTest, RestSelectionMarkerAndURLParts)
{
    ASSERT_EQ(Run("vMarker:=JSON Stringify(Rest return selection([Orders]))"), 0);
    EXPECT_EQ(fHarness->Text("vMarker"), "{\"__$SELECTION\":true,\"__$TABLE\":2}");
    EXPECT_NE(Run("vNone:=Rest return selection([Clients]Name)"), 0) << "a field is not a table";

    struct Case {
        const char* fURL;
        const char* fParts;
    } cases[] = {
        {"http://host:8080/rest/Clients/a%20b?$top=2&name=x%26y#frag",
         "{\"path\":[\"rest\",\"Clients\",\"a b\"],\"queryPart\":{\"$top\":\"2\",\"name\":\"x&y\"}}"},
        {"/rest//Orders/", "{\"path\":[\"rest\",\"Orders\"],\"queryPart\":{}}"},
        {"http://host", "{\"path\":[],\"queryPart\":{}}"},
        {"/a?flag&=empty", "{\"path\":[\"a\"],\"queryPart\":{\"flag\":\"\"}}"},
        {"https://u@[::1]:99/a%2Fb#x?y=1", "{\"path\":[\"a/b\"],\"queryPart\":{}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fURL);
        ASSERT_EQ(Run((std::string("vParts:=JSON Stringify(Parse URL(\"") + c.fURL + "\"))").c_str()), 0);
        EXPECT_EQ(fHarness->Text("vParts"), c.fParts);
    }
}

}   // namespace
}   // namespace datatest

namespace datatest {
namespace {

// Entity selections of a table's current selection, installed back as the
// current selection of their table; an empty one leaves no current record,
// and a value that is no entity selection changes nothing.
TEST_F(StructureTest, EntitySelectionsOfTheCurrentSelection)
{
    AddClient("Ann", 3, 1.5);
    AddClient("Bob", 1, 2.5);
    AddClient("Cid", 2, 3.5);
    Table(kClients)->AllRecords(0);
    ASSERT_EQ(Run("vAll:=Build entity selection([Clients])\n"
                  "vCount:=vAll.length\n"
                  "REDUCE SELECTION([Clients];1)\n"
                  "vReduced:=Records in selection([Clients])\n"
                  "vOne:=Build entity selection([Clients])\n"
                  "Use entity selection(vAll)\n"
                  "vBack:=Records in selection([Clients])\n"
                  "vFirst:=[Clients]Name\n"),
              0);
    EXPECT_EQ(Var("vCount"), 3);
    EXPECT_EQ(Var("vReduced"), 1);
    EXPECT_EQ(Var("vBack"), 3);
    EXPECT_EQ(fHarness->Text("vFirst"), "Ann");
    ASSERT_EQ(Run("REDUCE SELECTION([Clients];0)\n"
                  "vEmpty:=Build entity selection([Clients])\n"
                  "Use entity selection(vOne)\n"
                  "vOneBack:=Records in selection([Clients])\n"
                  "Use entity selection(vEmpty)\n"
                  "vNone:=Records in selection([Clients])\n"
                  "vRecord:=Record number([Clients])\n"
                  "Use entity selection(vAll)\n"),
              0);
    // A plain object is no entity selection; a number is no object at all.
    ASSERT_TRUE(fHarness->SetJSON("vPlain", R"({"length":2})"));
    EXPECT_EQ(Run("Use entity selection(vPlain)"), 0);
    EXPECT_NE(Run("Use entity selection(vCount)"), 0);
    EXPECT_EQ(Var("vOneBack"), 1);
    EXPECT_EQ(Var("vNone"), 0);
    EXPECT_LT(Var("vRecord"), 0) << "no current record";
    ASSERT_EQ(Run("vStill:=Records in selection([Clients])"), 0);
    EXPECT_EQ(Var("vStill"), 3) << "nothing was installed";
}

}   // namespace
}   // namespace datatest

namespace datatest {
namespace {

// The host database's datastore: its data classes are the tables by name;
// a query with a placeholder picks records into an entity selection that
// installs back as the table's selection; a text that does not read raises
// the engine's error and the process goes on; an unknown identifier gives
// null.
TEST_F(StructureTest, DatastoreListsTablesAndQueriesIntoEntitySelections)
{
    AddClient("Ann", 3, 1.5);
    AddClient("Bob", 1, 2.5);
    AddClient("Cid", 2, 3.5);
    ASSERT_EQ(Run("vDs:=Datastore\n"
                  "vNames:=\"\"\n"
                  "For each ($n;vDs)\nvNames:=vNames+$n+\",\"\nEnd for each\n"
                  "vSome:=vDs.Clients.query(\"Code >= :1 and Name != 'Cid'\";2)\n"
                  "vSomeCount:=vSome.length\n"
                  "vAll:=vDs.Clients.all()\n"
                  "vAllCount:=vAll.length\n"
                  "vOr:=vDs.Clients.query(\"(Amount < 2) or Name = :1\";\"Cid\").length\n"
                  "vNone:=vDs.Orders.query(\"Label = null\").length\n"
                  "Use entity selection(vSome)\n"
                  "vInstalled:=Records in selection([Clients])\n"
                  "vName:=[Clients]Name\n"
                  "vExposed:=Build Exposed Datastore.Orders.all().length\n"
                  "vUnknown:=(Datastore(\"elsewhere\")=Null value)\n"),
              0);
    EXPECT_EQ(fHarness->Text("vNames"), "Clients,Orders,");
    EXPECT_EQ(Var("vSomeCount"), 1);
    EXPECT_EQ(Var("vAllCount"), 3);
    EXPECT_EQ(Var("vOr"), 2);
    EXPECT_EQ(Var("vNone"), 0);
    EXPECT_EQ(Var("vInstalled"), 1);
    EXPECT_EQ(fHarness->Text("vName"), "Ann");
    EXPECT_EQ(Var("vExposed"), 0);
    EXPECT_TRUE(fHarness->Bool("vUnknown"));

    const char* const bad[] = {
        "vX:=Datastore.Clients.query(\"Nothing = 1\")",    // no such field
        "vX:=Datastore.Clients.query(\"Code = :2\";1)",    // no second parameter
        "vX:=Datastore.Clients.query(\"Code > null\")",    // null only compares equal
        "vX:=Datastore.Clients.query(\"Name = 'open\")",   // unclosed text
        "vX:=Datastore.Clients.query(\"Code = 1 and\")",   // nothing after the operator
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_NE(Run(text), 0);
    }
    ASSERT_EQ(Run("vAfter:=Datastore.Clients.query(\"Code = 1\").length"), 0);
    EXPECT_EQ(Var("vAfter"), 1);
}

// Datastores opened on a pair of files: registered under their identifier
// and given back without reading the connection object again; the entity
// selection of another base's table is not installed on the host's table;
// the identifier and connection object are checked.
TEST_F(StructureTest, DatastoresOpenedOnFilesAreSharedByIdentifier)
{
    using namespace ovak;
    const std::string model = fDir + "/m.8zb";
    {
        VError err = VE_OK;
        VRefPtr<CDB8ZBase> other = AdoptRef(CDB8ZManager::Get()->CreateBase(VString(model.c_str()), nullptr, err));
        ASSERT_TRUE(other) << err;
        VRefPtr<CDB8ZTable> table = AdoptRef(other->CreateTable(
            VString("Clients"), {FieldDef("Name", DB8Z_String, 40), FieldDef("Code", DB8Z_Long)}, err));
        ASSERT_TRUE(table) << err;
    }
    AddClient("Ann", 3, 1.5);
    Table(kClients)->AllRecords(0);
    const std::string open = "vO:=Object new(\"type\";\"8Z\";\"modelPath\";\"" + model + "\";\"dataPath\";\"" + fDir +
                             "/m.8zd\")\n"
                             "vOther:=Open remote data store(vO;\"archive\")\n"
                             "vOtherCount:=vOther.Clients.all().length\n"
                             "vAgain:=Open remote data store(Object new(\"type\";\"8Z\");\"archive\")\n"
                             "vAgainCount:=vAgain.Clients.query(\"Code = 0\").length\n"
                             "vByName:=Datastore(\"archive\").Clients.all().length\n"
                             "Use entity selection(vOther.Clients.all())\n"
                             "vHost:=Records in selection([Clients])\n";
    ASSERT_EQ(Run(open.c_str()), 0);
    EXPECT_EQ(Var("vOtherCount"), 0);
    EXPECT_EQ(Var("vAgainCount"), 0);
    EXPECT_EQ(Var("vByName"), 0);
    EXPECT_EQ(Var("vHost"), 1) << "another base's entity selection left the host's table as it was";
    EXPECT_TRUE(std::filesystem::exists(fDir + "/m.8zd"));

    EXPECT_EQ(Run("vX:=Open remote data store(Object new(\"type\";\"8Z\");\"\")"), -10741);
    EXPECT_EQ(Run("vX:=Open remote data store(Object new(\"type\";\"8Z Server\");\"srv\")"), -10742);
    EXPECT_EQ(Run("vX:=Open remote data store(Object new;\"srv\")"), -10742);
    EXPECT_NE(Run("vX:=Open remote data store(Object new(\"type\";\"8Z Server\";\"hostname\";\"h\");\"srv\")"), 0);
    ASSERT_EQ(Run("vMissing:=Open remote data store(Object new(\"type\";\"8Z\";\"modelPath\";\"\");\"m\")\n"
                  "vIsNull:=(vMissing=Null value)"),
              0);
}

// Data keys from the language: a key made from a pass phrase shows none of
// its bytes, joins the key chain (as a pass phrase does), and the chain
// opens an encrypted data file for a datastore without its pass phrase;
// the devices' key files are read on request; the host's data file, in the
// clear, has no key to look for.
TEST_F(StructureTest, DataKeysOpenEncryptedDataFilesThroughTheKeyChain)
{
    using namespace ovak;
    const std::string model = fDir + "/sealed.8zb", data = fDir + "/sealed.8zd";
    {
        VError err = VE_OK;
        VRefPtr<CDB8ZBase> other = AdoptRef(CDB8ZManager::Get()->CreateBase(VString(model.c_str()), nullptr, err));
        ASSERT_TRUE(other) << err;
        VRefPtr<CDB8ZTable> table = AdoptRef(other->CreateTable(
            VString("Clients"), {FieldDef("Name", DB8Z_String, 40), FieldDef("Code", DB8Z_Long)}, err));
        ASSERT_TRUE(table) << err;
        ASSERT_EQ(db8z_SetFileKey(data, VString("Harbour Light 8")), VE_OK);
        ASSERT_EQ(other->CreateDataFile(VString(data.c_str())), VE_OK);
        VRefPtr<CDB8ZBaseContext> context = AdoptRef(other->NewContext());
        VRefPtr<CDB8ZRecord> record = AdoptRef(table->NewRecord(context.Get(), err));
        ASSERT_TRUE(record);
        ASSERT_EQ(record->SetFieldValue(1, VString("Sealed")), VE_OK);
        ASSERT_EQ(record->Save(), VE_OK);
        record = nullptr;
        context = nullptr;
        other->Close();
        db8z_ForgetFileKey(data);
    }
    struct Cleanup {
        ~Cleanup()
        {
            db8z_ClearKeyChain();
            db8z_SetKeyDeviceFolders({});
        }
    } cleanup;
    const std::string open = "Open remote data store(Object new(\"type\";\"8Z\";\"modelPath\";\"" + model +
                             "\";\"dataPath\";\"" + data + "\");";
    EXPECT_NE(Run(("vX:=" + open + "\"early\")").c_str()), 0) << "no key opens it yet";
    ASSERT_EQ(Run("vKey:=Generate aes key(\"Harbour Light 8\")\n"
                  "vText:=Json stringify(vKey)\n"
                  "vInside:=Json stringify(Object new(\"k\";vKey))\n"
                  "vNoKey:=(Generate aes key(\"\")=Null value)\n"
                  "vOther:=Add aes key to key chain(Generate aes key(\"Harbour Light 9\"))\n"
                  "vEmpty:=Add aes key to key chain(\"\")\n"
                  "vNumber:=Add aes key to key chain(12)\n"
                  "vPlainObject:=Add aes key to key chain(Object new(\"key\";\"Harbour Light 8\"))\n"),
              0);
    EXPECT_EQ(fHarness->Text("vText"), "\"[object DataKey]\"");
    EXPECT_EQ(fHarness->Text("vInside"), "{\"k\":\"[object DataKey]\"}");
    EXPECT_TRUE(fHarness->Bool("vNoKey"));
    EXPECT_TRUE(fHarness->Bool("vOther"));
    EXPECT_FALSE(fHarness->Bool("vEmpty"));
    EXPECT_FALSE(fHarness->Bool("vNumber"));
    EXPECT_FALSE(fHarness->Bool("vPlainObject")) << "an object that is no key gives none";
    EXPECT_NE(Run(("vX:=" + open + "\"early\")").c_str()), 0) << "another phrase's key does not open it";

    // A copy of the key is the key; added, the chain opens the file.
    ASSERT_EQ(Run(("vAdded:=Add aes key to key chain(Json copy(vKey))\nvStore:=" + open +
                   "\"sealed\")\nvCount:=vStore.Clients.query(\"Name = 'Sealed'\").length\n")
                      .c_str()),
              0);
    EXPECT_TRUE(fHarness->Bool("vAdded"));
    EXPECT_EQ(Var("vCount"), 1);

    // The pass phrase itself joins the chain as its key.
    db8z_ClearKeyChain();
    db8z_ForgetFileKey(data);
    ASSERT_EQ(Run(("vAdded:=Add aes key to key chain(\"Harbour Light 8\")\nvStore:=" + open +
                   "\"again\")\nvCount:=vStore.Clients.all().length\n")
                      .c_str()),
              0);
    EXPECT_TRUE(fHarness->Bool("vAdded"));
    EXPECT_EQ(Var("vCount"), 1);

    // The devices' key files (a folder standing for a device).
    const std::string device = fDir + "/device";
    std::filesystem::create_directories(device);
    db8z_SetKeyDeviceFolders({device});
    ASSERT_EQ(Run("vNone:=Scan devices looking for aes key(512)"), 0);
    EXPECT_FALSE(fHarness->Bool("vNone"));
    std::ofstream(device + "/door.8ZKey") << "Harbour Light 8\n";
    ASSERT_EQ(Run("vFound:=Scan devices looking for aes key(512)\nvHost:=Scan devices looking for aes key"), 0);
    EXPECT_TRUE(fHarness->Bool("vFound"));
    EXPECT_FALSE(fHarness->Bool("vHost")) << "the host's data file is in the clear";
}

}   // namespace
}   // namespace datatest
