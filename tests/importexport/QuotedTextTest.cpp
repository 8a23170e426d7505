// Delimited text with quoted values, run through the language commands over
// a table of books: values holding delimiters, quotes and line ends come back
// whole and go out as they came in; a record with more or fewer values than
// the file's columns refuses the import, which stores nothing and names the
// record, the field and the reason; numbers given to the auto-sequence field
// move the table's numbering past them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../Sources/CoreRuntime/support/DataFixture.h"
#include "database/VDB8ZTableProxy.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"

namespace {

using ovak::VString;

class QuotedTextTest : public datatest::DataFixture {
protected:
    static constexpr int16_t kBooks = 3;

    void SetUp() override
    {
        DataFixture::SetUp();
        using namespace ovak;
        VError err = VE_OK;
        DB8ZFieldDef id = datatest::FieldDef("ID", DB8Z_Long, 0, true);
        id.fAutoSequence = true;
        VRefPtr<CDB8ZTable> books(
            fBase->CreateTable(VString("Books"),
                               {id, datatest::FieldDef("Title", DB8Z_String, 40),
                                datatest::FieldDef("Author", DB8Z_String, 40), datatest::FieldDef("Year", DB8Z_Long),
                                datatest::FieldDef("Available", DB8Z_Bool)},
                               err),
            false);
        ASSERT_TRUE(books) << err;
        ASSERT_TRUE(InitTableProxies());
        // Raised errors go to a method that counts them, so the code goes on.
        fHarness->AddMethod("caught", "<>caught:=<>caught+1");
        ASSERT_EQ(fHarness->Run("<>caught:=0\nFldDelimit:=44\nRecDelimit:=13"), 0);
        fHarness->Context().SetOnErrorMethod(VString("caught"));
    }

    std::string Path(const char* inName) const { return fDir + "/" + inName; }
    static void WriteFile(const std::string& inPath, const std::string& inBytes)
    {
        std::ofstream out(inPath, std::ios::binary);
        out << inBytes;
    }
    static std::string ReadFile(const std::string& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    std::string Field(int32_t inRecord, int16_t inField)
    {
        VDBTableContext* t = Table(kBooks);
        t->AllRecords(0);
        VString text;
        if (t->GotoSelectedRecord(inRecord, 0)) {
            datatest::Cell cell{};
            BuildEmptyCV(CV_Undefined, 0, &cell);
            (void)t->GetCurrentRecord()->GetFieldValue(inField, false, &cell);
            int32_t number = 0;
            if (cell.fKind == CV_Long && CVToLong(cell, &number, false, nullptr))
                text = VString(std::to_string(number).c_str());
            else
                (void)t->GetCurrentRecord()->GetFieldString(inField, false, text);
            DisposeCV(&cell);
        }
        (void)t->UnloadCurrentRecord(false);
        return text.ToStdString();
    }
    // The texts of the errors the last run raised, one a line.
    std::string Errors()
    {
        std::string text;
        for (const auto& e : fHarness->Context().GetLastErrors()) {
            VString one;
            e->GetErrorDescription(one);
            text += std::to_string(int32_t(e->GetNumber())) + " " + one.ToStdString() + "\n";
        }
        return text;
    }
};

TEST_F(QuotedTextTest, QuotedValuesComeBackWholeAndGoOutByteForByte)
{
    // Quoted only where a value holds the delimiter, a quote or a line end,
    // as an export writes them.
    const std::string file = "102,Book 0003,\"O'Brien, Pat\",1903,True\r"
                             "103,\"The \"\"Best\"\" Book\",Ann,1950,False\r"
                             "104,\"Two\r\nlines\nand more\",\"Bob\rJones\",2001,True\r"
                             "105,Plain,Zoe,1999,False\r";
    WriteFile(Path("books.csv"), file);
    ASSERT_EQ(
        Run("Import delimited text([Books];\"" + Path("books.csv") + "\")\nvOK:=OK\nvCount:=Records in table([Books])"),
        0);
    EXPECT_EQ(fHarness->Real("vOK"), 1) << Errors();
    EXPECT_EQ(fHarness->Real("vCount"), 4);
    EXPECT_EQ(Field(0, 3), "O'Brien, Pat");
    EXPECT_EQ(Field(0, 4), "1903");
    EXPECT_EQ(Field(1, 2), "The \"Best\" Book");
    EXPECT_EQ(Field(2, 2), "Two\r\nlines\nand more");
    EXPECT_EQ(Field(2, 3), "Bob\rJones");
    EXPECT_EQ(Field(3, 1), "105");

    ASSERT_EQ(Run("All records([Books])\nExport delimited text([Books];\"" + Path("back.csv") + "\")\nvOK:=OK"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 1) << Errors();
    EXPECT_EQ(ReadFile(Path("back.csv")), file);
}

// A record with a value too few or too many: nothing of the file is stored,
// and the error, number -1 as before, says which record, which field and why.
TEST_F(QuotedTextTest, ARecordThatDoesNotFitTheColumnsRefusesTheImport)
{
    const struct {
        const char* fFile;
        const char* fSaid;
    } kCases[] = {
        {"1,A,Ann,1901,True\r2,B,Bob,1902\r3,C,Cy,1903,True\r", "record 2, field Available: 4 values for 5 columns"},
        {"1,A,Ann,1901,True\r2,B,Bob,1902,False\r3,C,O'Brien, Pat,1903,True\r", "record 3: 6 values for 5 columns"},
        // A quote that is not closed runs to the end of the file.
        {"1,A,Ann,1901,True\r2,\"B,Bob,1902,False\r3,C,Cy,1903,True\r", "record 2, field Author: 2 values"},
        // Records the table refuses: the save's own words (empty IDs read as 0).
        {"1,A,Ann,1901,True\r2,B,Bob,1902,False\r1,C,Cy,1903,True\r",
         "record 3: The value is already used in a unique field or index: table \"Books\", field \"ID\", value 1"},
        {"1,A,Ann,1901,True\r,B,Bob,1902,False\r,C,Cy,1903,True\r",
         "record 3: The value is already used in a unique field or index: table \"Books\", field \"ID\", value 0"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fFile);
        WriteFile(Path("short.csv"), c.fFile);
        ASSERT_EQ(Run("<>caught:=0\nImport delimited text([Books];\"" + Path("short.csv") +
                      "\")\nvOK:=OK\nvCount:=Records in table([Books])"),
                  0);
        EXPECT_EQ(fHarness->Real("vOK"), 0);
        EXPECT_EQ(fHarness->Real("vCount"), 0);
        EXPECT_EQ(fHarness->Real("<>caught"), 1);
        const std::string said = Errors();
        EXPECT_NE(said.find("-1 "), std::string::npos) << said;
        EXPECT_NE(said.find(c.fSaid), std::string::npos) << said;
        EXPECT_NE(said.find("short.csv"), std::string::npos) << said;
    }
}

// Every record is held to the table's fields, the first and a lone one
// too, and a value its field cannot hold refuses the import: nothing is
// stored and the error names the record, the field and the value.
TEST_F(QuotedTextTest, AValueOrARecordTheTableCannotHoldRefusesTheImport)
{
    const std::string title41(41, 'T');
    const struct {
        std::string fFile;
        const char* fSaid;
    } kCases[] = {
        // A wrong first line is the one refused, not the right one after it.
        {"1,A,Ann,1901,True,More\r2,B,Bob,1902,False\r", "record 1: 6 values for 5 columns"},
        {"1,A,Ann\r", "record 1, field Year: 3 values for 5 columns"},
        {"1,A,Ann\r2,B,Bob\r", "record 1, field Year: 3 values for 5 columns"},
        {"1,A,Ann,1901,True\r2,B,Bob,abc,False\r", "record 2, field Year: \"abc\""},
        {"1,A,Ann,1901x,True\r", "record 1, field Year: \"1901x\""},
        {"1,A,Ann,99999999999,True\r", "record 1, field Year: \"99999999999\""},
        {"1,A,Ann,1901,True\r2," + title41 + ",Bob,1902,False\r",
         "record 2, field Title: a text of 41 characters for a field of 40"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fFile);
        WriteFile(Path("bad.csv"), c.fFile);
        ASSERT_EQ(Run("<>caught:=0\nImport delimited text([Books];\"" + Path("bad.csv") +
                      "\")\nvOK:=OK\nvCount:=Records in table([Books])"),
                  0);
        EXPECT_EQ(fHarness->Real("vOK"), 0);
        EXPECT_EQ(fHarness->Real("vCount"), 0);
        EXPECT_EQ(fHarness->Real("<>caught"), 1);
        const std::string said = Errors();
        EXPECT_NE(said.find(c.fSaid), std::string::npos) << said;
        EXPECT_NE(said.find("bad.csv"), std::string::npos) << said;
    }

    // A comma-separated file read with the default tab delimiter: each line
    // is one value, refused on the first record instead of storing the line's
    // leading digits as the ID and nothing else.
    WriteFile(Path("commas.csv"), "1,Nu\xc3\xb1o,\"O'Brien, SA\",1901,True\r2,Ann,Bob,1902,False\r");
    ASSERT_EQ(Run("<>caught:=0\nFldDelimit:=9\nImport delimited text([Books];\"" + Path("commas.csv") +
                  "\")\nvOK:=OK\nvCount:=Records in table([Books])\nFldDelimit:=44"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_EQ(fHarness->Real("vCount"), 0);
    EXPECT_NE(Errors().find("record 1, field Title: 1 value for 5 columns"), std::string::npos) << Errors();
}

// Records that end with a line feed keep no CR of a CR LF line end in their
// last value; numbers with a decimal comma, spaces or a sign still read.
TEST_F(QuotedTextTest, ALineEndIsTakenWholeWhateverItIs)
{
    WriteFile(Path("crlf.csv"), "1,A,Ann,+1901,True\r\n2,B,Bob, 1902 ,False\r\n3,C,Cy,1903,True\r\n");
    ASSERT_EQ(Run("RecDelimit:=10\nImport delimited text([Books];\"" + Path("crlf.csv") +
                  "\")\nvOK:=OK\nvCount:=Records in table([Books])\nRecDelimit:=13\n"
                  "Query records([Books];[Books]Available;=;True)\nvTrue:=Records in selection([Books])"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1) << Errors();
    EXPECT_EQ(fHarness->Real("vCount"), 3);
    EXPECT_EQ(fHarness->Real("vTrue"), 2);
    EXPECT_EQ(Field(0, 4), "1901");
    EXPECT_EQ(Field(1, 4), "1902");
}

// Imported IDs up to 1,099 (then 10 and 11): the next new record takes 1,100
// and saves. A save that gives a number, and one that gives a number used
// already, which is refused with the table, the field and the value.
TEST_F(QuotedTextTest, GivenIDsMoveTheNumberingAndADuplicateSaysWhere)
{
    std::string file;
    for (int id = 100; id <= 1099; ++id)
        file += std::to_string(id) + ",Book " + std::to_string(id) + ",Ann,1900,True\r";
    file += "10,Ten,Bob,1910,False\r11,Eleven,Cy,1911,False\r";
    WriteFile(Path("ids.csv"), file);
    ASSERT_EQ(Run("Import delimited text([Books];\"" + Path("ids.csv") +
                  "\")\nvOK:=OK\n"
                  "Create new record([Books])\n[Books]Title:=\"New\"\nSave current record([Books])\n"
                  "vNew:=[Books]ID\nvSaved:=Records in table([Books])\n"
                  "Create new record([Books])\n[Books]ID:=5000\n[Books]Title:=\"Given\"\n"
                  "Save current record([Books])\n"
                  "Create new record([Books])\n[Books]Title:=\"After\"\nSave current record([Books])\n"
                  "vAfter:=[Books]ID\n<>caught:=0"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1) << Errors();
    EXPECT_EQ(fHarness->Real("vNew"), 1100);
    EXPECT_EQ(fHarness->Real("vSaved"), 1003);
    EXPECT_EQ(fHarness->Real("vAfter"), 5001);

    ASSERT_EQ(Run("Create new record([Books])\n[Books]ID:=10\n[Books]Title:=\"Twice\"\n"
                  "Save current record([Books])\nvCount:=Records in table([Books])"),
              0);
    EXPECT_EQ(fHarness->Real("<>caught"), 1);
    EXPECT_EQ(fHarness->Real("vCount"), 1005);
    const std::string said = Errors();
    EXPECT_NE(said.find("-9998 "), std::string::npos) << said;
    EXPECT_NE(said.find("table \"Books\", field \"ID\", value 10"), std::string::npos) << said;
}

}   // namespace
