// Queries and orders from method text on a real engine base: criteria
// lines with their operators given as tokens or texts, accumulation with
// "*", within the selection, by formula, the key search, orders by fields
// and by formula, and the editors that headless runs read as cancelled.
#include <gtest/gtest.h>

#include "../support/DataFixture.h"

namespace {

class QueriesInMethods : public datatest::DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        AddClient("Ann", 1, 10);
        AddClient("Bob", 2, 20);
        AddClient("Cid", 3, 30);
        AddClient("Abe", 4, 40);
        // Formulas that the engine runs per record find the process here.
        fProcess->GetDB8ZBaseContext()->SetAttachedData(static_cast<VDBLanguageContext*>(&fHarness->Context()));
    }
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    double Real(const char* inName) { return fHarness->Real(inName); }
    // Runs the query line, then reads OK, the count and the names in order.
    void Found(const std::string& inLines, double& outCount, std::string& outNames)
    {
        ASSERT_EQ(Run(inLines + "\nvOK:=OK\nvN:=Records in selection([Clients])\nvNames:=\"\"\n"
                                "Go to first record([Clients])\n"
                                "For ($i;1;vN)\nvNames:=vNames+[Clients]Name+\" \"\nGo to next record([Clients])\n"
                                "End for\n"),
                  0)
            << inLines;
        outCount = Real("vN");
        outNames = fHarness->Text("vNames");
    }
};

TEST_F(QueriesInMethods, CriteriaLines)
{
    const struct {
        const char* fLines;
        double fCount;
    } kCases[] = {
        {"Query records([Clients];[Clients]Amount;>;15)", 3},
        {"Query records([Clients];[Clients]Amount;\">=\";20)", 3},
        {"Query records([Clients];[Clients]Amount;#;20)", 3},
        {"Query records([Clients];[Clients]Name;=;\"A@\")", 2},
        {"Query records([Clients];[Clients]Name;\"==\";\"Bob\")", 1},   // any other text is equal
        {"Query records([Clients];[Clients]Code;=;\"3\")", 1},           // a text converted to the field's kind
        // Accumulation: the lines run with the call that has no "*".
        {"Query records([Clients];[Clients]Amount;>;15;*)\nQuery records([Clients];&;[Clients]Amount;<;35)", 2},
        {"Query records([Clients];[Clients]Code;=;1;*)\nQuery records([Clients];|;[Clients]Code;=;4)", 2},
        {"Query records([Clients];[Clients]Amount;>;5;*)\nQuery records([Clients];#;[Clients]Code;=;2)", 3},
    };
    for (const auto& c : kCases) {
        double count = 0;
        std::string names;
        Found(c.fLines, count, names);
        EXPECT_EQ(count, c.fCount) << c.fLines;
        EXPECT_EQ(Real("vOK"), 1) << c.fLines;
    }
}

TEST_F(QueriesInMethods, WithinSelectionAndByFormula)
{
    double count = 0;
    std::string names;
    Found("Query records([Clients];[Clients]Amount;>;15)\nQuery within selection([Clients];[Clients]Name;=;\"A@\")",
          count, names);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(names, "Abe ");
    Found("Query by formula([Clients];[Clients]Amount>15)", count, names);
    EXPECT_EQ(count, 3);
    Found("Query selection by formula([Clients];[Clients]Code#3)", count, names);
    EXPECT_EQ(count, 2);
}

TEST_F(QueriesInMethods, CommandsKeepTheKindOfOK)
{
    // A command that sets OK must keep it an integer, so that code can still
    // assign it afterwards.
    ASSERT_EQ(Run("Query by formula([Clients];[Clients]Amount>15)"), 0);
    EXPECT_EQ(fHarness->Kind("OK"), CV_Long);
    EXPECT_EQ(Real("OK"), 1);
    EXPECT_EQ(Run("OK:=0\nQuery selection by formula([Clients];[Clients]Code#3)\nvOK:=OK"), 0);
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_EQ(fHarness->Kind("OK"), CV_Long);
}

TEST_F(QueriesInMethods, ErrorsAndHeadlessEditors)
{
    // A field without comparison and value: 48; a value that converts to
    // nothing: 54, nothing runs and earlier "*" lines stay pending.
    EXPECT_EQ(Run("Query records([Clients];[Clients]Amount)\n"), 48);
    ASSERT_EQ(Run("Select all records([Clients])\nQuery records([Clients];[Clients]Code;=;1;*)\n"), 0);
    ASSERT_TRUE(fHarness->SetJSON("vO", "{}"));
    EXPECT_EQ(Run("Query records([Clients];|;[Clients]Code;=;vO)\nvOK:=OK\n"), 54);
    double count = 0;
    std::string names;
    Found("Query records([Clients])", count, names);   // the pending line runs without an editor
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Real("vOK"), 1);
    // No criteria and nothing pending: the editors read as cancelled.
    const char* kEditors[] = {"Query records([Clients])", "Query by formula([Clients])", "Order selection by([Clients])"};
    for (const char* line : kEditors) {
        ASSERT_EQ(Run(std::string(line) + "\nvOK:=OK\n"), 0) << line;
        EXPECT_EQ(Real("vOK"), 0) << line;
    }
}

TEST_F(QueriesInMethods, WithArray)
{
    double count = 0;
    std::string names;
    Found("Declare longint array(aCodes;2)\naCodes{1}:=2\naCodes{2}:=4\nQuery with array([Clients]Code;aCodes)",
          count, names);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Real("vOK"), 1);
    Found("Declare text array(aNames;2)\naNames{1}:=\"Abe\"\naNames{2}:=\"Zed\"\n"
          "Query selection with array([Clients]Name;aNames)",
          count, names);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(names, "Abe ");
    // An array that does not fit the field's kind: 54, OK 0.
    EXPECT_EQ(Run("Declare date array(aDates;1)\nQuery with array([Clients]Code;aDates)\n"), 54);
}

TEST_F(QueriesInMethods, ByAttributePath)
{
    ovak::VError err = ovak::VE_OK;
    ovak::VRefPtr<ovak::CDB8ZTable> notes(
        fBase->CreateTable(ovak::VString("Notes"), {datatest::FieldDef("Info", ovak::DB8Z_Object)}, err), false);
    ASSERT_TRUE(notes) << err;
    ASSERT_TRUE(InitTableProxies());
    const char* kInfos[] = {R"({"city":"Lyon","zip":{"code":69}})", R"({"city":"Oslo","zip":{"code":150}})",
                            R"({"city":"Lyon","zip":{"code":69}})"};
    for (const char* info : kInfos) {
        ASSERT_TRUE(fHarness->SetJSON("vInfo", info));
        ASSERT_EQ(Run("Create new record([Notes])\n[Notes]Info:=vInfo\nSave current record([Notes])\n"), 0);
    }
    ASSERT_EQ(Run("Query by attribute([Notes];[Notes]Info;\"city\";=;\"Lyon\")\nvN:=Records in selection([Notes])\n"
                  "vOK:=OK\n"),
              0);
    EXPECT_EQ(Real("vN"), 2);
    EXPECT_EQ(Real("vOK"), 1);
    // Accumulated lines with "|", then a dotted path within the selection.
    ASSERT_EQ(Run("Query by attribute([Notes];[Notes]Info;\"city\";=;\"Lyon\";*)\n"
                  "Query by attribute([Notes];|;[Notes]Info;\"city\";=;\"Oslo\")\n"
                  "vN:=Records in selection([Notes])\n"
                  "Query selection by attribute([Notes];[Notes]Info;\"zip.code\";>;100)\n"
                  "vIn:=Records in selection([Notes])\n"),
              0);
    EXPECT_EQ(Real("vN"), 3);
    EXPECT_EQ(Real("vIn"), 1);
    // Not an object field, or an empty path: 54.
    EXPECT_EQ(Run("Query by attribute([Clients];[Clients]Name;\"a\";=;1)\n"), 54);
    EXPECT_EQ(Run("Query by attribute([Notes];[Notes]Info;\"\";=;1)\n"), 54);
}

TEST_F(QueriesInMethods, FindKey)
{
    ASSERT_EQ(Run("vName:=\"Cid\"\nvRec:=Find key([Clients]Name;vName)\nvNone:=\"Zed\"\n"
                  "vMissing:=Find key([Clients]Name;vNone)\n"),
              0);
    EXPECT_GE(Real("vRec"), 0);
    EXPECT_EQ(Real("vMissing"), -1);
    EXPECT_EQ(fHarness->Text("vNone"), "Zed");
}

TEST_F(QueriesInMethods, Orders)
{
    double count = 0;
    std::string names;
    Found("Select all records([Clients])\nOrder selection by([Clients];[Clients]Name;>)", count, names);
    EXPECT_EQ(names, "Abe Ann Bob Cid ");
    Found("Select all records([Clients])\nOrder selection by([Clients];[Clients]Amount;<)", count, names);
    EXPECT_EQ(names, "Abe Cid Bob Ann ");
    // "*" accumulates; the next call adds to the same lines.
    Found("Select all records([Clients])\nOrder selection by([Clients];*)\n"
          "Order selection by([Clients];[Clients]Code;<)",
          count, names);
    EXPECT_EQ(names, "Abe Cid Bob Ann ");
    Found("Select all records([Clients])\nOrder selection by formula([Clients];[Clients]Amount*-1;>)", count, names);
    EXPECT_EQ(names, "Abe Cid Bob Ann ");
    Found("Select all records([Clients])\nOrder selection by formula([Clients];[Clients]Name;<)", count, names);
    EXPECT_EQ(names, "Cid Bob Ann Abe ");
    EXPECT_EQ(Run("Order selection by formula([Clients])\n"), 2);
    EXPECT_EQ(Run("Order selection by formula([Clients];[Clients]Name;#)\nvOK:=OK\n"), 48);
}

TEST_F(QueriesInMethods, OrdersByAttributePaths)
{
    ovak::VError err = ovak::VE_OK;
    ovak::VRefPtr<ovak::CDB8ZTable> notes(
        fBase->CreateTable(ovak::VString("Notes"),
                           {datatest::FieldDef("Tag", ovak::DB8Z_String, 10), datatest::FieldDef("Info", ovak::DB8Z_Object)},
                           err),
        false);
    ASSERT_TRUE(notes) << err;
    ASSERT_TRUE(InitTableProxies());
    // A record without the attribute, one with an object there: both sort
    // first, as equals.
    const char* kNotes[][2] = {{"b", R"({"rank":2,"city":"Oslo"})"}, {"c", R"({"rank":10,"city":"Lyon"})"},
                               {"n", R"({"city":"Rome"})"},          {"a", R"({"rank":1,"city":"Lyon"})"},
                               {"o", R"({"rank":{"x":1}})"}};
    for (const auto& note : kNotes) {
        ASSERT_TRUE(fHarness->SetJSON("vInfo", note[1]));
        ASSERT_EQ(Run(std::string("Create new record([Notes])\n[Notes]Tag:=\"") + note[0] +
                      "\"\n[Notes]Info:=vInfo\nSave current record([Notes])\n"),
                  0);
    }
    EXPECT_EQ(Run("vTags:=\"\"\nvTags:=vTags+[Notes]Tag\n"), 0);
    const auto order = [this](const std::string& inCall) {
        EXPECT_EQ(Run("Select all records([Notes])\nOK:=0\n" + inCall +
                      "\nvOK:=OK\nvTags:=\"\"\n"
                      "For ($i;1;Records in selection([Notes]))\nvTags:=vTags+[Notes]Tag\nGo to next record([Notes])\n"
                      "End for\n"),
                  0)
            << inCall;
        EXPECT_EQ(Real("vOK"), 1) << inCall;
        return fHarness->Text("vTags");
    };
    // Numbers by value (10 after 2), not as texts.
    EXPECT_EQ(order("Order selection by attribute([Notes];[Notes]Info;\"rank\";>)"), "noabc");
    EXPECT_EQ(order("Order selection by attribute([Notes];[Notes]Info;\"rank\";<)"), "cbano");
    // Two levels: city, then rank descending; lines accumulated with "*".
    EXPECT_EQ(order("Order selection by attribute([Notes];[Notes]Info;\"city\";>;*)\n"
                    "Order selection by attribute([Notes];[Notes]Info;\"rank\";<)"),
              "ocabn");
    // A path in a variable; a field without a path sorts as a whole.
    EXPECT_EQ(order("vP:=\"rank\"\nOrder selection by attribute([Notes];[Notes]Info;vP;<)"), "cbano");
    EXPECT_EQ(order("Order selection by attribute([Notes];[Notes]Tag;<)"), "oncba");
    // No criteria: the first record is loaded, no editor opens.
    EXPECT_EQ(order("Order selection by attribute([Notes])"), "bcnao");
}

}  // namespace

// The record a query makes current is the one a method changes and saves
// next, with no move in between.
TEST_F(QueriesInMethods, TheFirstFoundRecordIsSavedAfterAChange)
{
    const char* kQueries[] = {
        "Query records([Clients];[Clients]Name;=;\"Bob\")",
        "Query by formula([Clients];[Clients]Name=\"Bob\")",
        "Query records([Clients];[Clients]Amount;>;15)\nQuery within selection([Clients];[Clients]Code;=;2)",
        "Query records([Clients];[Clients]Name;=;\"Bob\";*)\nQuery records([Clients];|;[Clients]Code;=;99)",
    };
    double amount = 100;
    for (const char* query : kQueries) {
        amount += 1;
        ASSERT_EQ(Run(std::string(query) + "\n[Clients]Amount:=" + std::to_string(int(amount)) +
                      "\nSave current record([Clients])\n" + "Query records([Clients];[Clients]Code;=;1)\n" +
                      "Query records([Clients];[Clients]Name;=;\"Bob\")\nvA:=[Clients]Amount\n"),
                  0)
            << query;
        EXPECT_EQ(Real("vA"), amount) << query;
    }
}
