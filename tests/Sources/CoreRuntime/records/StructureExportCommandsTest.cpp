// The structure export and import commands in method text on a real engine
// base: the definition comes out as XML without the tables in the trash and
// their indexes, and a definition imported adds its tables to the database.
#include <gtest/gtest.h>

#include "../support/DataFixture.h"

namespace {

class StructureCommands : public datatest::DataFixture {
protected:
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    double Real(const char* inName) { return fHarness->Real(inName); }
    std::string Text(const char* inName) { return fHarness->Text(inName); }
    // A text variable set to the text as it stands.
    void SetText(const char* inName, const std::string& inText)
    {
        std::string json = "\"";
        for (char c : inText)
            json += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
        ASSERT_TRUE(fHarness->SetJSON(inName, json + "\""));
    }
};

TEST_F(StructureCommands, ExportLeavesOutTheTrashAndImportAddsTables)
{
    using namespace ovak;
    VError err = VE_OK;
    VRefPtr<CDB8ZTable> trashed(fBase->CreateTable(VString("(Old)"), {datatest::FieldDef("Code", DB8Z_Long)}, err),
                                false);
    ASSERT_TRUE(trashed) << err;
    VRefPtr<CDB8ZIndex> index(fBase->CreateIndex({trashed->GetField(1)}, false, VString("Old_Code"), err), false);
    ASSERT_TRUE(index) << err;
    VRefPtr<CDB8ZTable> clients(fBase->RetainTable(1), false);
    VRefPtr<CDB8ZIndex> kept(fBase->CreateIndex({clients->GetField(2)}, false, VString("Code_Index"), err), false);
    ASSERT_TRUE(kept) << err;
    ASSERT_TRUE(InitTableProxies());

    ASSERT_EQ(Run("Export structure(vXML)\n"), 0);
    const std::string xml = Text("vXML");
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << xml;
    EXPECT_NE(xml.find("<!DOCTYPE base SYSTEM"), std::string::npos);
    EXPECT_NE(xml.find("name=\"Clients\""), std::string::npos);
    EXPECT_NE(xml.find("name=\"Code_Index\""), std::string::npos);
    EXPECT_EQ(xml.find("(Old)"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("Old_Code"), std::string::npos) << xml;

    // A definition of one new table imported, then used by method text.
    SetText("vDef", "<base><table name=\"Imported\" id=\"9\" uuid=\"0123456789ABCDEF0123456789ABCDEF\">"
                    "<field name=\"Label\" type=\"10\" limiting_length=\"20\" id=\"1\" "
                    "uuid=\"FEDCBA9876543210FEDCBA9876543210\"/></table></base>");
    const double before = [&] {
        EXPECT_EQ(Run("vLast:=Last table number\n"), 0);
        return Real("vLast");
    }();
    ASSERT_EQ(Run("Import structure(vDef)\nvLast:=Last table number\n"), 0);
    EXPECT_EQ(Real("vLast"), before + 1);
    ASSERT_EQ(Run("Create new record([Imported])\n[Imported]Label:=\"x\"\nSave current record([Imported])\n"
                  "vCount:=Records in table([Imported])\n"),
              0);
    EXPECT_EQ(Real("vCount"), 1);
    // Text that is no definition imports nothing and raises nothing.
    SetText("vDef", "<not closed");
    EXPECT_EQ(Run("Import structure(vDef)\nvAfter:=Last table number\n"), 0);
    EXPECT_EQ(Real("vAfter"), before + 1);
}

}   // namespace
