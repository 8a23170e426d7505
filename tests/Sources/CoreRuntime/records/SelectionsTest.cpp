// Selections and arrays from method text on a real engine base: selection
// to arrays (with "*" accumulation and ranges) and back, distinct values,
// sets and selections from and to arrays, the user set, the process's query
// destination, limit and lock, relations followed both ways, index scans
// and the selection as JSON text.
#include <gtest/gtest.h>

#include "../support/DataFixture.h"

namespace {

// Each test runs method text against three client records and then reads the method's variables
// back through the harness. Variables, the current selection and the query settings outlive one
// Run, so a later Run or an expectation block can rely on what an earlier one left. A change to
// one script can therefore alter the expectations of those after it.
class SelectionsInMethods : public datatest::DataFixture {
protected:
    // The codes follow the order of creation and the amounts are 10, 20 and 30. The tests count on
    // those gaps: an amount above 15 matches Bob and Cid, one below 25 matches Ann and Bob.
    void SetUp() override
    {
        DataFixture::SetUp();
        AddClient("Ann", 1, 10);
        AddClient("Bob", 2, 20);
        AddClient("Cid", 3, 30);
    }
    // Gives back the error number of the run, 0 when nothing was raised. The failure cases compare
    // it with the exact number expected.
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    double Real(const char* inName) { return fHarness->Real(inName); }
    std::string Text(const char* inName) { return fHarness->Text(inName); }
    // Prefix that makes all clients the selection, sorted so that position 1 is code 1. It ends
    // with a line break so that further lines can be appended directly.
    static constexpr const char* kAllByCode = "Select all records([Clients])\nOrder selection by([Clients];[Clients]Code;>)\n";
};

TEST_F(SelectionsInMethods, SelectionToArraysWithAccumulationAndRanges)
{
    ASSERT_EQ(Run(std::string(kAllByCode) +
                  "Selection to arrays([Clients]Name;aNames;[Clients];aNums)\n"
                  "vN:=Array length(aNames)\nvFirst:=aNames{1}\nvLast:=aNames{3}\nvNums:=Array length(aNums)\n"),
              0);
    // The array starts with 5 elements, a size the three-record selection cannot produce, so a
    // length still at 5 proves that the call only queued its field.
    ASSERT_EQ(Run("Declare longint array(aCodes;5)\nSelection to arrays([Clients]Code;aCodes;*)\n"
                  "vWaiting:=Array length(aCodes)\n"),
              0);
    // Without the star this call carries out the queued one as well: aCodes goes from 5 to 3
    // elements together with the filling of aAmounts. The queue has to survive from the previous
    // Run for this to work.
    ASSERT_EQ(Run("Selection to arrays([Clients]Amount;aAmounts)\n"
                  "vCodes:=Array length(aCodes)\nvAmount:=aAmounts{3}\n"),
              0);
    // The range 2 to 3 includes both ends, so it gives two elements and the first of them is Bob.
    // This depends on the order by code set in the first Run.
    ASSERT_EQ(Run("Selection range to arrays(0;0;[Clients]Name;aOne)\nvOne:=Array length(aOne)\nvOneName:=aOne{1}\n"
                  "Selection range to arrays(2;3;[Clients]Name;aTwo)\nvTwo:=Array length(aTwo)\nvTwoName:=aTwo{1}\n"),
              0);
    EXPECT_EQ(Real("vN"), 3);
    EXPECT_EQ(Text("vFirst"), "Ann");
    EXPECT_EQ(Text("vLast"), "Cid");
    EXPECT_EQ(Real("vNums"), 3);
    EXPECT_EQ(Real("vWaiting"), 5);   // a "*" call fills nothing yet
    EXPECT_EQ(Real("vCodes"), 3);
    EXPECT_EQ(Real("vAmount"), 30);
    EXPECT_EQ(Real("vOne"), 1);       // start 0 and end 0: the first record only
    EXPECT_EQ(Text("vOneName"), "Ann");
    EXPECT_EQ(Real("vTwo"), 2);
    EXPECT_EQ(Text("vTwoName"), "Bob");
}

TEST_F(SelectionsInMethods, ArraysToSelectionUpdatesAndCreatesRecords)
{
    // Four elements meet a selection of three records. Elements 1 to 3 overwrite Ann, Bob and Cid
    // in selection order, and element 4 has no record left, so it creates one with name D4 and
    // code 9. The starred call waits for the next one, so that name and code end up in the same
    // record. Selecting all again before counting gives the table's four records.
    ASSERT_EQ(Run(std::string(kAllByCode) +
                  "Declare text array(aN;4)\naN{1}:=\"A1\"\naN{2}:=\"B2\"\naN{3}:=\"C3\"\naN{4}:=\"D4\"\n"
                  "Declare longint array(aC;4)\naC{1}:=1\naC{2}:=2\naC{3}:=3\naC{4}:=9\n"
                  "Arrays to selection(aN;[Clients]Name;*)\n"
                  "Arrays to selection(aC;[Clients]Code)\n"
                  "Select all records([Clients])\nvCount:=Records in selection([Clients])\n"
                  "Query records([Clients];[Clients]Code;=;9)\nvNew:=[Clients]Name\n"
                  "Query records([Clients];[Clients]Code;=;2)\nvOld:=[Clients]Name\n"),
              0);
    EXPECT_EQ(Real("vCount"), 4);
    EXPECT_EQ(Text("vNew"), "D4");
    EXPECT_EQ(Text("vOld"), "B2");
    // Arrays of different sizes: 74, nothing written.
    EXPECT_EQ(Run(std::string(kAllByCode) + "Declare text array(aX;2)\nDeclare real array(aY;3)\n"
                                            "Arrays to selection(aX;[Clients]Name;aY;[Clients]Amount)\n"),
              74);
    // aX holds two empty texts, so a partial write would have blanked this name. Finding A1 shows
    // that the sizes are compared before a record is touched.
    ASSERT_EQ(Run("Query records([Clients];[Clients]Code;=;1)\nvName:=[Clients]Name\n"), 0);
    EXPECT_EQ(Text("vName"), "A1");
}

TEST_F(SelectionsInMethods, DistinctValues)
{
    // Dan shares the amount 20 with Bob, so four records give three distinct amounts and the
    // middle one has a count of 2.
    AddClient("Dan", 4, 20);
    // OK is copied right after the first command, before the second Distinct values can change it.
    // The values come sorted: aD is 10, 20, 30, and Dan is the fourth name.
    ASSERT_EQ(Run("Select all records([Clients])\n"
                  "Distinct values([Clients]Amount;aD;aCounts)\nvOK:=OK\n"
                  "vN:=Array length(aD)\nvMid:=aD{2}\nvMidCount:=aCounts{2}\n"
                  "Distinct values([Clients]Name;aNames)\nvNames:=Array length(aNames)\nvName:=aNames{4}\n"),
              0);
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_EQ(Real("vN"), 3);
    EXPECT_EQ(Real("vMid"), 20);
    EXPECT_EQ(Real("vMidCount"), 2);
    EXPECT_EQ(Real("vNames"), 4);
    EXPECT_EQ(Text("vName"), "Dan");
}

TEST_F(SelectionsInMethods, DistinctAttributePathsAndValues)
{
    ovak::VError err = ovak::VE_OK;
    ovak::VRefPtr<ovak::CDB8ZTable> notes(
        fBase->CreateTable(ovak::VString("Notes"), {datatest::FieldDef("Info", ovak::DB8Z_Object)}, err), false);
    ASSERT_TRUE(notes) << err;
    // Run again after the new table is created and before method text refers to [Notes].
    ASSERT_TRUE(InitTableProxies());
    // The three objects differ on purpose: Lyon appears twice and must count once, and the last
    // object has no zip, so zip.code has only two values, 69 and 150.
    for (const char* info : {R"({"city":"Lyon","zip":{"code":69}})", R"({"city":"Oslo","zip":{"code":150}})",
                             R"({"city":"Lyon"})"}) {
        // The object goes into a variable first, and the method then assigns that variable to the
        // field of the new record.
        ASSERT_TRUE(fHarness->SetJSON("vInfo", info));
        ASSERT_EQ(Run("Create new record([Notes])\n[Notes]Info:=vInfo\nSave current record([Notes])\n"), 0);
    }
    // The loop joins the paths with a space after each one, which is why the expected text ends
    // with a space. An object that contains others counts as a path itself, so zip is listed
    // beside zip.code. aCodes starts with 7 elements to show that old contents do not remain.
    ASSERT_EQ(Run("Select all records([Notes])\n"
                  "Distinct attribute paths([Notes]Info;aPaths)\nvOK1:=OK\n"
                  "vPaths:=\"\"\nFor ($i;1;Array length(aPaths))\nvPaths:=vPaths+aPaths{$i}+\" \"\nEnd for\n"
                  "Distinct attribute values([Notes]Info;\"city\";vCities)\nvOK2:=OK\n"
                  "vCityCount:=Array length(vCities)\nvCity:=vCities{2}\n"
                  "Declare real array(aCodes;7)\n"
                  "Distinct attribute values([Notes]Info;\"zip.code\";aCodes)\n"
                  "vCodes:=Array length(aCodes)\nvCode:=aCodes{2}\n"),
              0);
    EXPECT_EQ(Real("vOK1"), 1);
    EXPECT_EQ(Text("vPaths"), "city zip zip.code ");
    EXPECT_EQ(Real("vOK2"), 1);
    EXPECT_EQ(Real("vCityCount"), 2);   // an undefined variable becomes a text array
    EXPECT_EQ(Text("vCity"), "Oslo");
    EXPECT_EQ(Real("vCodes"), 2);       // a real array stays one, emptied first
    EXPECT_EQ(Real("vCode"), 150);
    // The lengths and values above would not reveal a changed array type, so the kind is checked
    // separately.
    EXPECT_EQ(fHarness->Kind("aCodes"), CV_RealArray);
}

TEST_F(SelectionsInMethods, SetsAndSelectionsFromAndToArrays)
{
    // The counting loop starts at 0 so that a flag in element 0 of the Boolean array is counted
    // too. Later, element 0 of aRec is overwritten with Ann's number and element 3 is deleted,
    // which leaves Ann and Bob in elements 1 and 2. The named form is followed by a selection of
    // all records, so the final count of 2 can only come from the stored selection.
    ASSERT_EQ(Run(std::string(kAllByCode) +
                  "Selection to array longint([Clients];aRec)\n"
                  "vRecs:=Array length(aRec)\nvZero:=aRec{0}\n"
                  "Make set([Clients];\"all\")\n"
                  "Set to array boolean(aB;\"all\")\n"
                  "vTrue:=0\nFor ($i;0;Array length(aB))\nIf (aB{$i})\nvTrue:=vTrue+1\nEnd if\nEnd for\n"
                  "Set from array([Clients];aB;\"again\")\nvAgain:=Records in set(\"again\")\n"
                  // Element 0 of a long integer array is no record number.
                  "aRec{0}:=aRec{1}\nDelete array elements(aRec;3)\n"
                  "Selection from array([Clients];aRec)\nvSel:=Records in selection([Clients])\nvCur:=[Clients]Name\n"
                  "Selection from array([Clients];aRec;\"named\")\n"
                  "Select all records([Clients])\nUse named selection(\"named\")\nvNamed:=Records in selection([Clients])\n"),
              0);
    EXPECT_EQ(Real("vRecs"), 3);
    // Element 0 is filled with -1, which is not the number of a saved record, and it is not part
    // of the array's length.
    EXPECT_EQ(Real("vZero"), -1);
    EXPECT_EQ(Real("vTrue"), 3);
    EXPECT_EQ(Real("vAgain"), 3);
    EXPECT_EQ(Real("vSel"), 2);
    EXPECT_EQ(Text("vCur"), "Ann");
    EXPECT_EQ(Real("vNamed"), 2);
    // An empty selection gives element 0 only; a missing set gives 39.
    ASSERT_EQ(Run("Query records([Clients];[Clients]Code;=;99)\nSelection to array longint([Clients];aE)\n"
                  "vE:=Array length(aE)\nvE0:=aE{0}\n"),
              0);
    EXPECT_EQ(Real("vE"), 0);
    EXPECT_EQ(Real("vE0"), -1);
    EXPECT_EQ(Run("Set to array boolean(aB;\"none\")\n"), 39);
    // Selection from array does not accept a date array and raises 54.
    EXPECT_EQ(Run("Declare date array(aDates;1)\nSelection from array([Clients];aDates)\n"), 54);
}

TEST_F(SelectionsInMethods, UserSetHighlightAndCopy)
{
    // Bob and Cid are above 15, so the set holds two records. Highlighting makes them the user set
    // of the table, and the copy then reads that user set rather than the set named big.
    ASSERT_EQ(Run("Query records([Clients];[Clients]Amount;>;15)\nMake set([Clients];\"big\")\n"
                  "Highlight records([Clients];\"big\")\nvOK1:=OK\n"
                  "Copy user set([Clients];\"copied\")\nvOK2:=OK\nvCopied:=Records in set(\"copied\")\n"),
              0);
    EXPECT_EQ(Real("vOK1"), 1);
    EXPECT_EQ(Real("vOK2"), 1);
    EXPECT_EQ(Real("vCopied"), 2);
    // The set belongs to Clients, so using it with Orders is a table mismatch, a different error
    // from that of a set that does not exist.
    EXPECT_EQ(Run("Highlight records([Orders];\"big\")\n"), 35);
    EXPECT_EQ(Run("Highlight records([Clients];\"nothing\")\n"), 39);
    ASSERT_EQ(Run("Copy user set([Orders];\"x\")\nvOK:=OK\n"), 0);
    EXPECT_EQ(Real("vOK"), 0);   // no user set for that table
}

TEST_F(SelectionsInMethods, QueryDestinationLimitAndLock)
{
    // Mode 1 sends the result to a set. All three clients are selected beforehand so that an
    // unchanged count of 3 can be told apart from the two matches.
    ASSERT_EQ(Run("Select all records([Clients])\n"
                  "Set query destination(1;\"found\")\n"
                  "Query records([Clients];[Clients]Amount;>;15)\n"
                  "vSet:=Records in set(\"found\")\nvSel:=Records in selection([Clients])\n"),
              0);
    // Asking in a separate Run shows that the destination belongs to the process and not to the
    // method that set it.
    ASSERT_EQ(Run("Get query destination(vMode;vName)\n"), 0);
    // Mode 3 stores only the number of matches in the variable: 10 and 20 are below 25, so vCount
    // becomes 2.
    ASSERT_EQ(Run("Set query destination(3;vCount)\n"
                  "Query records([Clients];[Clients]Amount;<;25)\n"),
              0);
    // The variable is set to 0 first, so the 3 must come from the command. The second parameter
    // may be left out.
    ASSERT_EQ(Run("vMode3:=0\nGet query destination(vMode3)\n"), 0);
    // Mode 2 sends the result to a named selection, and a query by formula follows the destination
    // as well. Going back to 0 matters for the later scripts, which expect their queries to change
    // the current selection.
    ASSERT_EQ(Run("Set query destination(2;\"namedSel\")\n"
                  "Query by formula([Clients];[Clients]Code=3)\n"
                  "Set query destination(0)\n"
                  "Use named selection(\"namedSel\")\nvNamed:=[Clients]Name\n"),
              0);
    // Three records match, but the limit keeps one. Setting it back to 0 removes the limit;
    // otherwise the next query would also stop at one record.
    ASSERT_EQ(Run("Set query limit(1)\nvLimit:=Get query limit\n"
                  "Query records([Clients];[Clients]Amount;>;5)\nvLimited:=Records in selection([Clients])\n"
                  "Set query limit(0)\n"),
              0);
    // With locking on, the query still returns all three matches here. It is switched off again so
    // that it does not carry over.
    ASSERT_EQ(Run("Set query and lock(True)\n"
                  "Query records([Clients];[Clients]Amount;>;5)\nvAll:=Records in selection([Clients])\n"
                  "Set query and lock(False)\n"),
              0);
    EXPECT_EQ(Real("vSet"), 2);
    EXPECT_EQ(Real("vSel"), 3);   // the current selection is left alone
    EXPECT_EQ(Real("vMode"), 1);
    EXPECT_EQ(Text("vName"), "found");
    EXPECT_EQ(Real("vCount"), 2);
    EXPECT_EQ(Real("vMode3"), 3);
    EXPECT_EQ(Text("vNamed"), "Cid");
    EXPECT_EQ(Real("vLimit"), 1);
    EXPECT_EQ(Real("vLimited"), 1);
    EXPECT_EQ(Real("vAll"), 3);
    EXPECT_EQ(Run("Set query destination(7)\n"), 48);
    EXPECT_EQ(Run("Set query destination(3;\"literal\")\n"), 30);   // mode 3 needs a variable
}

TEST_F(SelectionsInMethods, RelationsAndIndexScans)
{
    // Lines is the many side: its only field holds the code of a client.
    ovak::VError err = ovak::VE_OK;
    ovak::VRefPtr<ovak::CDB8ZTable> lines(
        fBase->CreateTable(ovak::VString("Lines"), {datatest::FieldDef("Client", ovak::DB8Z_Long)}, err), false);
    ASSERT_TRUE(lines) << err;
    ovak::VRefPtr<ovak::CDB8ZTable> clients(fBase->RetainTable(1), false);
    ASSERT_TRUE(clients);
    // The many field comes first and the one field second. Field numbers start at 1, and field 2
    // of Clients is the code.
    ovak::VRefPtr<ovak::CDB8ZRelation> relation(
        fBase->CreateRelation(lines->GetField(1), clients->GetField(2), ovak::VString("n1"), ovak::VString("1n"), err),
        false);
    ASSERT_TRUE(relation) << err;
    // The index scans further down need an index on the code field.
    ovak::VRefPtr<ovak::CDB8ZIndex> index(fBase->CreateIndex({clients->GetField(2)}, true, ovak::VString("byCode"), err),
                                          false);
    ASSERT_TRUE(index) << err;
    // Done once, after the table, the relation and the index are all in place.
    ASSERT_TRUE(InitTableProxies());
    // Ann gets two lines, Bob none and Cid one, so following the relation gives a different count
    // in each direction.
    for (int code : {1, 1, 3})
        ASSERT_EQ(Run("Create new record([Lines])\n[Lines]Client:=" + std::to_string(code) +
                      "\nSave current record([Lines])\n"),
                  0);
    // From client 1 the relation leads to its two lines. From the single line with code 3, the
    // join leads back to one client, Cid, whose record is then current.
    ASSERT_EQ(Run("Query records([Clients];[Clients]Code;=;1)\n"
                  "Select related by field([Lines]Client)\nvOK1:=OK\nvMany:=Records in selection([Lines])\n"
                  "Query records([Lines];[Lines]Client;=;3)\n"
                  "Join selection([Lines];[Clients])\nvOK2:=OK\nvOne:=Records in selection([Clients])\n"
                  "vOneName:=[Clients]Name\n"),
              0);
    EXPECT_EQ(Real("vOK1"), 1);
    EXPECT_EQ(Real("vMany"), 2);
    EXPECT_EQ(Real("vOK2"), 1);
    EXPECT_EQ(Real("vOne"), 1);
    EXPECT_EQ(Text("vOneName"), "Cid");
    EXPECT_EQ(Run("Select related by field([Clients]Name)\n"), -9951);   // no relation from that field

    // The scan from the end takes codes 2 and 3. The selection is sorted before the code is read,
    // so the test does not depend on the order the scan leaves. Without a direction the scan takes
    // the lowest key.
    ASSERT_EQ(Run("Scan index([Clients]Code;2;<)\nvN:=Records in selection([Clients])\n"
                  "Order selection by([Clients];[Clients]Code;>)\nvLow:=[Clients]Code\n"
                  "Scan index([Clients]Code;1)\nvFirst:=[Clients]Name\n"),
              0);
    EXPECT_EQ(Real("vN"), 2);
    EXPECT_EQ(Real("vLow"), 2);   // the last two of the index order
    EXPECT_EQ(Text("vFirst"), "Ann");
}

TEST_F(SelectionsInMethods, SelectionAsJSON)
{
    // Sorting by code fixes the order of the objects, which the exact text comparison below needs.
    ASSERT_EQ(Run(std::string(kAllByCode) +
                  "vOne:=Selection to json([Clients];[Clients]Name)\nvOK:=OK\n"
                  "vAll:=Selection to json([Clients])\n"),
              0);
    EXPECT_EQ(Text("vOne"), R"([{"Name":"Ann"},{"Name":"Bob"},{"Name":"Cid"}])");
    EXPECT_EQ(Real("vOK"), 1);
    // Only one member is searched for, so the order and number of the other fields are left open.
    EXPECT_NE(Text("vAll").find(R"("Amount":20)"), std::string::npos) << Text("vAll");
    // The last field is not the table's: 2, and the command fails.
    EXPECT_EQ(Run("vBad:=Selection to json([Clients];[Clients]Name;[Orders]Label)\n"), 2);
    // The JSON given here is a string whose contents are themselves JSON, so vJ becomes a text
    // variable and not a collection.
    ASSERT_TRUE(fHarness->SetJSON("vJ", R"("[{\"Name\":\"Zed\"}]")"));
    // The single object updates the first selected record. It has no Code member, and the query
    // for code 1 still finds the record, so fields that are not mentioned keep their values.
    ASSERT_EQ(Run(std::string(kAllByCode) + "Json to selection([Clients];vJ)\nvOK:=OK\n"
                                            "Query records([Clients];[Clients]Code;=;1)\nvName:=[Clients]Name\n"),
              0);
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_EQ(Text("vName"), "Zed");
}

}  // namespace
