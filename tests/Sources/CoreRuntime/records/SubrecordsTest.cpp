// The subrecord commands in method text on a real engine base: subrecords
// of an invoice's subtable field are added, counted, moved through, ordered,
// reduced by formula, changed by a formula and deleted; the commands answer
// their defaults without a subtable context and refuse what is not theirs.
#include <gtest/gtest.h>

#include "../support/DataFixture.h"

namespace {

class SubrecordsInMethods : public datatest::DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        using namespace ovak;
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> invoices(
            fBase->CreateTable(VString("Invoices"),
                               {datatest::FieldDef("Number", DB8Z_Long), datatest::FieldDef("Lines", DB8Z_SubTable)},
                               err),
            false);
        ASSERT_TRUE(invoices) << err;
        VRefPtr<CDB8ZTable> lines(
            fBase->CreateTable(VString("LineItems"),
                               {datatest::FieldDef("Link", DB8Z_SubTableKey), datatest::FieldDef("Qty", DB8Z_Long),
                                datatest::FieldDef("Label", DB8Z_String, 20)},
                               err),
            false);
        ASSERT_TRUE(lines) << err;
        ASSERT_TRUE(VRefPtr<CDB8ZRelation>(
            fBase->CreateRelation(lines->GetField(1), invoices->GetField(2), VString(), VString(), err), false))
            << err;
        ASSERT_TRUE(InitTableProxies());
    }
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    double Real(const char* inName) { return fHarness->Real(inName); }
    std::string Text(const char* inName) { return fHarness->Text(inName); }
};

// An invoice with the lines (2 "b"), (3 "a"), (5 "c"), left current.
const char kInvoice[] = "Create new record([Invoices])\n"
                        "[Invoices]Number:=1\n"
                        "Create subrecord([Invoices]Lines)\n[Invoices]Lines'Qty:=2\n[Invoices]Lines'Label:=\"b\"\n"
                        "Create subrecord([Invoices]Lines)\n[Invoices]Lines'Qty:=3\n[Invoices]Lines'Label:=\"a\"\n"
                        "Create subrecord([Invoices]Lines)\n[Invoices]Lines'Qty:=5\n[Invoices]Lines'Label:=\"c\"\n"
                        "Save current record([Invoices])\n";

// The labels of the subselection in its order, and where it stands after.
const char kLabels[] = "vLabels:=\"\"\n"
                       "First subrecord([Invoices]Lines)\n"
                       "While (Not(End of subselection([Invoices]Lines)))\n"
                       "vLabels:=vLabels+[Invoices]Lines'Label\n"
                       "Loads the next subrecord([Invoices]Lines)\n"
                       "End while\n";

TEST_F(SubrecordsInMethods, AddCountMoveOrderAndReduce)
{
    ASSERT_EQ(Run(std::string(kInvoice) + "vCount:=Count of subrecords([Invoices]Lines)\n" + kLabels +
                  "vEnd:=End of subselection([Invoices]Lines)\n"
                  "Loads the last subrecord([Invoices]Lines)\nvLast:=[Invoices]Lines'Label\n"
                  "Loads the previous subrecord([Invoices]Lines)\nvPrevious:=[Invoices]Lines'Label\n"
                  "Loads the previous subrecord([Invoices]Lines)\nLoads the previous subrecord([Invoices]Lines)\n"
                  "vBefore:=Before subselection([Invoices]Lines)\n"),
              0);
    EXPECT_EQ(Real("vCount"), 3);
    EXPECT_EQ(Text("vLabels"), "bac");
    EXPECT_EQ(Real("vEnd"), 1);
    EXPECT_EQ(Text("vLast"), "c");
    EXPECT_EQ(Text("vPrevious"), "a");
    EXPECT_EQ(Real("vBefore"), 1);

    // Ordered by label descending, then by quantity; a field of the master
    // table refuses the order with error 22 and leaves it as it was.
    ASSERT_EQ(Run("Order subselection by([Invoices]Lines;[Invoices]Lines'Label;<)\n" + std::string(kLabels) +
                  "vFirstAfterSort:=\"\"\n"),
              0);
    EXPECT_EQ(Text("vLabels"), "cba");
    EXPECT_EQ(Run("Order subselection by([Invoices]Lines;[Invoices]Number)\n"), 22);
    ASSERT_EQ(Run(kLabels), 0);
    EXPECT_EQ(Text("vLabels"), "cba");

    // Reduced by a formula, then a formula applied to what remains.
    ASSERT_EQ(Run("Reduce subselection by formula([Invoices]Lines;[Invoices]Lines'Qty>2)\nvOK1:=OK\n"
                  "vReduced:=Count of subrecords([Invoices]Lines)\n"
                  "Formula on sub records([Invoices]Lines;[Invoices]Lines'Qty:=[Invoices]Lines'Qty*10)\nvOK2:=OK\n"
                  "vSum:=0\nFirst subrecord([Invoices]Lines)\n"
                  "While (Not(End of subselection([Invoices]Lines)))\n"
                  "vSum:=vSum+[Invoices]Lines'Qty\nLoads the next subrecord([Invoices]Lines)\nEnd while\n"
                  "All subrecords([Invoices]Lines)\nvAll:=Count of subrecords([Invoices]Lines)\n"),
              0);
    EXPECT_EQ(Real("vOK1"), 1);
    EXPECT_EQ(Real("vReduced"), 2);
    EXPECT_EQ(Real("vOK2"), 1);
    EXPECT_EQ(Real("vSum"), 80);
    EXPECT_EQ(Real("vAll"), 3);

    // The current subrecord deleted: the subselection is left empty until
    // all subrecords are selected again.
    ASSERT_EQ(Run("First subrecord([Invoices]Lines)\nDelete subrecord([Invoices]Lines)\n"
                  "vLeft:=Count of subrecords([Invoices]Lines)\n"
                  "All subrecords([Invoices]Lines)\nvAgain:=Count of subrecords([Invoices]Lines)\n"),
              0);
    EXPECT_EQ(Real("vLeft"), 0);
    EXPECT_EQ(Real("vAgain"), 2);
}

TEST_F(SubrecordsInMethods, WithoutARecordOrAFormTheCommandsAnswerTheirDefaults)
{
    // No invoice loaded: no subrecords, both ends reached, nothing to move.
    ASSERT_EQ(Run("vCount:=Count of subrecords([Invoices]Lines)\n"
                  "vEnd:=End of subselection([Invoices]Lines)\n"
                  "vBefore:=Before subselection([Invoices]Lines)\n"
                  "First subrecord([Invoices]Lines)\n"
                  "vKey:=Get subtable key([Invoices]Lines)\n"),
              0);
    EXPECT_EQ(Real("vCount"), 0);
    EXPECT_EQ(Real("vEnd"), 1);
    EXPECT_EQ(Real("vBefore"), 1);
    EXPECT_EQ(Real("vKey"), 0);
    // A form the subtable does not have: error 81, OK 0, no subrecord added.
    ASSERT_EQ(Run(kInvoice), 0);
    EXPECT_EQ(Run("OK:=1\nEnter new subrecord([Invoices]Lines;\"Missing\")\n"), 81);
    ASSERT_EQ(Run("vOK:=OK\nvCount:=Count of subrecords([Invoices]Lines)\n"), 0);
    EXPECT_EQ(Real("vOK"), 0);
    EXPECT_EQ(Real("vCount"), 3);
    // The key read from an integer field of the loaded record; a field of
    // another kind is no subtable link.
    ASSERT_EQ(Run("vKey:=Get subtable key([Invoices]Number)\n"), 0);
    EXPECT_EQ(Real("vKey"), 1);
    EXPECT_EQ(Run("Create new record([Clients])\n[Clients]Name:=\"Ann\"\n"
                  "vKey:=Get subtable key([Clients]Name)\n"),
              6);
}

}   // namespace
