// Records of a real table exported to each format and imported back, files
// written by other programs, refused files that leave the table as it was,
// and the commands' delimiters, OK and Document results.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/forms/support/JSONFormDescriptor.h"
#include "../Sources/CoreRuntime/support/DataFixture.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VCurrentForm.h"
#include "database/VDB8ZTableProxy.h"
#include "importexport/detail/IE.h"
#include "importexport/IECommands.h"
#include "importexport/formats/detail/IEFormats.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/core/VJSONImporter.h"

namespace {

using namespace ovak::ie;
using ovak::VString;

struct Client {
    std::string fName;
    int32_t fCode;
    double fAmount;
};

class ImportExportTest : public datatest::DataFixture {
protected:
    std::string Path(const char* inName) const { return fDir + "/" + inName; }

    void AddClients()
    {
        AddClient("Ann Lee", 1, 12.5);
        AddClient("  padded  ", 2, -3.25);
        AddClient("tab\there", 3, 1000000.75);
        Table(kClients)->AllRecords(0);
    }

    std::vector<Client> ReadClients()
    {
        std::vector<Client> out;
        VDBTableContext* t = Table(kClients);
        t->AllRecords(0);
        for (int32_t i = 0; i < t->CountSelectedRecords(); ++i) {
            if (!t->GotoSelectedRecord(i, 0))
                break;
            Client c;
            ovak::VString name;
            (void)t->GetCurrentRecord()->GetFieldString(1, false, name);
            c.fName = name.ToStdString();
            datatest::Cell cell{};
            BuildEmptyCV(CV_Undefined, 0, &cell);
            (void)t->GetCurrentRecord()->GetFieldValue(2, false, &cell);
            (void)CVToLong(cell, &c.fCode, false, nullptr);
            DisposeCV(&cell);
            BuildEmptyCV(CV_Undefined, 0, &cell);
            (void)t->GetCurrentRecord()->GetFieldValue(3, false, &cell);
            (void)CVToReal(cell, &c.fAmount, false);
            DisposeCV(&cell);
            out.push_back(c);
        }
        (void)t->UnloadCurrentRecord(false);
        return out;
    }

    void DeleteAll()
    {
        VDBTableContext* t = Table(kClients);
        t->AllRecords(0);
        ASSERT_TRUE(t->DeleteSelectedRecords(&fHarness->Context()));
        ASSERT_EQ(t->CountRecords(), 0);
    }

    static std::string ReadFile(const std::string& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void WriteFile(const std::string& inPath, const std::string& inBytes)
    {
        std::ofstream out(inPath, std::ios::binary);
        out << inBytes;
    }

    bool Export(uint8_t inFormat, const std::string& inPath)
    {
        VString used;
        return DoCmdExport(&fHarness->Context(), VString(inPath.c_str()), kClients, inFormat, used);
    }
    bool Import(uint8_t inFormat, const std::string& inPath)
    {
        VString used;
        return DoCmdImport(&fHarness->Context(), VString(inPath.c_str()), kClients, inFormat, used);
    }
};

// Each format keeps the names (spaces included, a tab only where it is no
// delimiter), the codes and the reals.
TEST_F(ImportExportTest, EveryFormatRoundTripsTheRecords)
{
    AddClients();
    const struct {
        uint8_t fFormat;
        const char* fFile;
        const char* fSecondName;   // what the format keeps of "  padded  "
        const char* fThirdName;    // and of "tab\there"
    } kCases[] = {
        {kIE_Text, "c.txt", "  padded  ", "tab\there"}, {kIE_DIF, "c.dif", "  padded  ", "tab\there"},
        {kIE_SYLK, "c.slk", "  padded  ", "tab\there"}, {kIE_DBF, "c.dbf", "  padded", "tab\there"},
        {kIE_8Z, "c.8zie", "  padded  ", "tab\there"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fFile);
        Table(kClients)->AllRecords(0);
        ASSERT_TRUE(Export(c.fFormat, Path(c.fFile)));
        DeleteAll();
        ASSERT_TRUE(Import(c.fFormat, Path(c.fFile)));
        const std::vector<Client> back = ReadClients();
        ASSERT_EQ(back.size(), 3u);
        EXPECT_EQ(back[0].fName, "Ann Lee");
        EXPECT_EQ(back[1].fName, c.fSecondName);
        EXPECT_EQ(back[2].fName, c.fThirdName);
        EXPECT_EQ(back[0].fCode, 1);
        EXPECT_EQ(back[2].fCode, 3);
        EXPECT_DOUBLE_EQ(back[1].fAmount, -3.25);
        EXPECT_DOUBLE_EQ(back[2].fAmount, 1000000.75);
        // The imported records are the table's current selection.
        EXPECT_EQ(Table(kClients)->CountSelectedRecords(), 3);
        // Put the original names back for the next format.
        DeleteAll();
        AddClients();
    }
}

TEST_F(ImportExportTest, DelimitedTextLayoutAndForeignFiles)
{
    AddClients();
    ASSERT_TRUE(Export(kIE_Text, Path("t.txt")));
    const std::string text = ReadFile(Path("t.txt"));
    // Tab between values, CR after each record; the value holding a tab is
    // quoted so the record keeps its three columns.
    EXPECT_EQ(text.substr(0, text.find('\r')), "Ann Lee\t1\t12.5");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 3);
    EXPECT_NE(text.find("\r\"tab\there\"\t3\t"), std::string::npos) << text;

    // A file of another program: a UTF-8 byte-order mark, semicolons, CR LF,
    // a decimal comma, an empty value and an empty last line.
    DeleteAll();
    auto* context = &fHarness->Context();
    (void)context;
    IE_Settings settings(kClients, true);
    settings.SetFieldDelimiter(";");
    settings.SetFilePath(VString(Path("foreign.csv").c_str()));
    WriteFile(Path("foreign.csv"), "\xEF\xBB\xBF"
                                   "Zo\xC3\xA9;7;3,5\r\nBob;8;\r\n\r\n");
    IE* engine = settings.NewIEForFormat(kIE_Text, &fHarness->Context());
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->ReadHeader(), kIE_OK);
    ASSERT_EQ(engine->BuildCurrentRecord(), kIE_OK);
    ASSERT_EQ(settings.ImportFields().size(), 3u);
    EXPECT_EQ(settings.ImportFields()[0]->GetColumnName().ToStdString(), "Field_1");
    settings.ImportFieldsFromDefaults(ovak::GetCritHandle(kClients));
    ASSERT_TRUE(engine->DoImport());
    const std::vector<Client> back = ReadClients();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].fName, "Zo\xC3\xA9");   // the mark is no part of the value
    EXPECT_EQ(back[0].fCode, 7);
    EXPECT_DOUBLE_EQ(back[0].fAmount, 3.5);   // a decimal comma
    EXPECT_EQ(back[1].fName, "Bob");
    EXPECT_DOUBLE_EQ(back[1].fAmount, 0);
}

// The delimited reader on its own, in UTF-8 and UTF-16: a quoted value
// keeps delimiters, line ends and doubled quotes, and whatever follows its
// closing quote; a quote inside an unquoted value is the value's own; the
// column list is made from the records as they are read.
TEST_F(ImportExportTest, TheDelimitedReaderTakesQuotedValuesWhole)
{
    const std::string records = "\"a,b\",1,\"x\"\"y\"\r\n"
                                "\"two\r\nlines\"tail,2,it's \"so\"\r\n"
                                "\"\",3,\"\"\"\"\r\n";
    const char* const kExpected[3][3] = {
        {"a,b", "1", "x\"y"}, {"two\r\nlinestail", "2", "it's \"so\""}, {"", "3", "\""}};
    std::string wide = "\xFF\xFE";
    for (char c : records) {
        wide += c;
        wide += '\0';
    }
    for (const auto& [file, bytes] : {std::pair<const char*, std::string>{"q8.csv", records}, {"q16.csv", wide}}) {
        SCOPED_TRACE(file);
        WriteFile(Path(file), bytes);
        IE_Settings settings(kClients, true);
        settings.SetFieldDelimiter(",");
        settings.SetFilePath(VString(Path(file).c_str()));
        IE* engine = settings.NewIEForFormat(kIE_Text, &fHarness->Context());
        ASSERT_NE(engine, nullptr);
        ASSERT_EQ(engine->ReadHeader(), kIE_OK);
        ASSERT_EQ(engine->BuildCurrentRecord(), kIE_OK);
        ASSERT_EQ(settings.ImportFields().size(), 3u);
        settings.ImportFieldsFromDefaults(ovak::GetCritHandle(kClients));
        ASSERT_EQ(engine->LoadStreamRecords(0, 50), kIE_OK);
        for (int32_t r = 0; r < 3; ++r) {
            for (size_t c = 0; c < 3; ++c) {
                const IE_Value* value = settings.ImportFields()[c]->GetValue(r);
                ASSERT_NE(value, nullptr) << r << "," << c;
                EXPECT_EQ(value->fText.ToStdString(), kExpected[r][c]) << r << "," << c;
            }
        }
        EXPECT_EQ(engine->GetAbsRecordCount(), 3);
    }
}

TEST_F(ImportExportTest, FileKindsAreToldApartInTryOrder)
{
    AddClients();
    const struct {
        uint8_t fFormat;
        const char* fFile;
    } kCases[] = {{kIE_SYLK, "a"}, {kIE_DIF, "b"}, {kIE_DBF, "c"}, {kIE_8Z, "d"}, {kIE_Text, "e"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fFile);
        ASSERT_TRUE(Export(c.fFormat, Path(c.fFile)));
        IE_Settings settings(kClients, true);
        settings.SetFilePath(VString(Path(c.fFile).c_str()));
        IE* engine = settings.NewIEForFile(&fHarness->Context());
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(engine->GetKind(), c.fFormat);
    }
}

// Files that claim more than they hold, or are not of the format asked
// for, are refused; in replace mode nothing of the table is deleted.
TEST_F(ImportExportTest, BadFilesAreRefusedAndLeaveTheTable)
{
    AddClients();
    ASSERT_TRUE(Export(kIE_DBF, Path("ok.dbf")));
    ASSERT_TRUE(Export(kIE_8Z, Path("ok.8zie")));
    std::string dbf = ReadFile(Path("ok.dbf"));
    std::string bin = ReadFile(Path("ok.8zie"));
    // A record count far beyond the file.
    std::string bigCount = dbf;
    bigCount[4] = '\xFF';
    bigCount[5] = '\xFF';
    bigCount[6] = '\xFF';
    WriteFile(Path("count.dbf"), bigCount);
    // A version byte of another dBASE.
    std::string other = dbf;
    other[0] = '\x83';
    WriteFile(Path("version.dbf"), other);
    // A binary record whose length claims more than remains.
    std::string longRecord = bin;
    const size_t header = bin.size() - 0;   // records follow the header; corrupt the last length
    (void)header;
    WriteFile(Path("short.8zie"), bin.substr(0, bin.size() - 3));
    WriteFile(Path("magic.8zie"), "8ZIX" + bin.substr(4));
    const struct {
        uint8_t fFormat;
        const char* fFile;
    } kCases[] = {{kIE_DBF, "count.dbf"}, {kIE_DBF, "version.dbf"}, {kIE_8Z, "short.8zie"},
                  {kIE_8Z, "magic.8zie"}, {kIE_DIF, "ok.dbf"},      {kIE_SYLK, "ok.dbf"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fFile);
        IE_Settings settings(kClients, true);
        settings.SetFilePath(VString(Path(c.fFile).c_str()));
        settings.SetMode(kIE_ModeReplace);
        IE* engine = settings.NewIEForFormat(c.fFormat, &fHarness->Context());
        ASSERT_NE(engine, nullptr);
        if (engine->ReadHeader() == kIE_OK) {
            (void)engine->BuildCurrentRecord();
            settings.ImportFieldsFromDefaults(ovak::GetCritHandle(kClients));
            EXPECT_FALSE(engine->DoImport());
        }
        EXPECT_EQ(Table(kClients)->CountRecords(), 3);
        ovak::VErrorContext::Current().Clear();
    }
}

// A refused import, through the commands, always leaves an error with a
// number and a text that names the file: a file of another format, a dBASE
// header that claims more than the file holds, a document that is not XML
// and a file that is not there.
TEST_F(ImportExportTest, RefusedImportsNameTheFile)
{
    AddClients();
    ASSERT_TRUE(Export(kIE_DBF, Path("ok.dbf")));
    std::string dbf = ReadFile(Path("ok.dbf"));
    dbf[4] = '\xFF';
    dbf[5] = '\xFF';
    WriteFile(Path("count.dbf"), dbf);
    WriteFile(Path("junk.dif"), "not a dif file\n");
    WriteFile(Path("junk.slk"), "ID;PWXL\nC;Y1;X1;K\"open\n");
    WriteFile(Path("empty.txt"), "");
    WriteFile(Path("junk.xml"), "<Root><Clients><Name>unclosed");
    const struct {
        uint8_t fFormat;
        const char* fFile;
    } kCases[] = {{kIE_DIF, "junk.dif"},       {kIE_SYLK, "junk.dif"}, {kIE_SYLK, "junk.slk"},
                  {kIE_DBF, "count.dbf"},      {kIE_DBF, "junk.dif"},  {kIE_XML, "junk.xml"},
                  {kIE_XML, "ok.dbf"},         {kIE_8Z, "junk.dif"},   {kIE_Text, "missing.txt"},
                  {kIE_FixedText, "empty.txt"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fFile);
        auto& errors = ovak::VErrorContext::Current();
        errors.Clear();
        EXPECT_FALSE(Import(c.fFormat, Path(c.fFile)));
        EXPECT_EQ(Table(kClients)->CountRecords(), 3);
        std::string text;
        for (size_t i = 1; i <= errors.GetCount(); ++i) {
            VString one;
            errors.GetNth(i)->GetErrorDescription(one);
            text += one.ToStdString() + "\n";
        }
        EXPECT_NE(errors.GetLastErrorCode(), ovak::VE_OK);
        EXPECT_NE(text.find(c.fFile), std::string::npos) << text;
        errors.Clear();
    }
}

// The commands take the process's delimiters; an empty selection writes no
// file and succeeds; an unrecognised file fails without a document.
TEST_F(ImportExportTest, CommandsUseTheProcessDelimiters)
{
    AddClients();
    ASSERT_EQ(fHarness->Run("FldDelimit:=59\nRecDelimit:=10"), 0);
    ASSERT_TRUE(Export(kIE_Text, Path("semi.txt")));
    EXPECT_EQ(ReadFile(Path("semi.txt")).substr(0, 16), "Ann Lee;1;12.5\n ");

    Table(kClients)->ReduceCurrentSelection(0);
    VString used;
    EXPECT_TRUE(DoCmdExport(&fHarness->Context(), VString(Path("none.txt").c_str()), kClients, kIE_Text, used));
    EXPECT_EQ(used.ToStdString(), Path("none.txt"));
    EXPECT_FALSE(std::filesystem::exists(Path("none.txt")));

    WriteFile(Path("junk.dif"), "not a dif file\n");
    EXPECT_FALSE(DoCmdImport(&fHarness->Context(), VString(Path("junk.dif").c_str()), kClients, kIE_DIF, used));
    EXPECT_TRUE(used.IsEmpty());
    EXPECT_EQ(Table(kClients)->CountRecords(), 3);
}

// With a current output or input form the commands move the form's fields
// in document order: input objects, check boxes and radio buttons bound to
// fields, input objects bound to variables (an empty column); static
// objects, a check box bound to a variable and a reference to a field that
// is not there add nothing.
TEST_F(ImportExportTest, CommandsTakeTheFieldsOfTheCurrentForms)
{
    AddClients();
    auto form = [](const char* inObjects) {
        ovak::VJSONValue value;
        const std::string text = std::string("{\"pages\":[null,{\"objects\":{") + inObjects + "}}]}";
        EXPECT_EQ(ovak::VJSONImporter::ParseString(VString(text.c_str()), value), ovak::VE_OK);
        return ovak::VRefPtr<ovak::VJSONObject>(value.GetObject());
    };
    VDBTableContext* t = Table(kClients);
    auto output = form(R"("a":{"type":"input","dataSource":"[Clients]Amount","numberFormat":"###0.000"},)"
                       R"("t":{"type":"text","text":"Total"},)"
                       R"("c":{"type":"checkbox","dataSource":"vFlag"},)"
                       R"("g":{"type":"input","dataSource":"[Clients]Gone"},)"
                       R"("r":{"type":"radio","dataSource":"[Clients]Name"},)"
                       R"("v":{"type":"input","dataSource":"vNote"})");
    formstest::UseJSONForm(t->GetOutputForm(), t->GetTableProxy(), output.Get());
    ASSERT_TRUE(Export(kIE_Text, Path("form.txt")));
    const std::string text = ReadFile(Path("form.txt"));
    // The amount takes its object's display format.
    EXPECT_EQ(text.substr(0, text.find('\r')), "12.500\tAnn Lee\t");
    // Two a record, and the one "tab\there" keeps between its quotes.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 7);

    // The input form binds the file's first column to the code and the
    // second to the name; the third column is left out.
    auto input = form(R"("n":{"type":"input","dataSource":"[Clients]Code"},)"
                      R"("m":{"type":"input","dataSource":"[Clients]Name"})");
    formstest::UseJSONForm(t->GetInputForm(), t->GetTableProxy(), input.Get());
    DeleteAll();
    WriteFile(Path("in.txt"), "7\tZed\t99\r8\tYu\t98\r");
    ASSERT_TRUE(Import(kIE_Text, Path("in.txt")));
    const std::vector<Client> back = ReadClients();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].fName, "Zed");
    EXPECT_EQ(back[0].fCode, 7);
    EXPECT_DOUBLE_EQ(back[0].fAmount, 0);
    EXPECT_EQ(back[1].fName, "Yu");

    // A form that binds nothing leaves the table's own fields.
    auto empty = form(R"("t":{"type":"text","text":"Total"})");
    formstest::UseJSONForm(t->GetOutputForm(), t->GetTableProxy(), empty.Get());
    ASSERT_TRUE(Export(kIE_Text, Path("all.txt")));
    EXPECT_EQ(ReadFile(Path("all.txt")).substr(0, 8), "Zed\t7\t0\r");
}

}   // namespace
