// Imports and exports driven by a settings bag, through the entry points and
// through the language commands that pass the settings as text or a BLOB;
// the file dialogs answered by the script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../Sources/CoreRuntime/support/DataFixture.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "importexport/detail/IE.h"
#include "importexport/IECommands.h"
#include "importexport/IEEntryPoints.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "tests/support/VGuiDriver.h"

namespace {

using namespace ovak::ie;
using ovak::VString;
using ovak::VValueBag;
using Key = VValueBag::StKey;

// The handlers are installed before the language definition is built.
const bool sEntryPointsInstalled = [] {
    importexport_InstallCommands();
    return true;
}();

class EntryPointsTest : public datatest::DataFixture {
protected:
    std::string Path(const char* inName) const { return fDir + "/" + inName; }
    void AddClients()
    {
        AddClient("Ann Lee", 1, 12.5);
        AddClient("Bo", 2, -3.25);
        Table(kClients)->AllRecords(0);
    }
    void DeleteAll()
    {
        VDBTableContext* t = Table(kClients);
        t->AllRecords(0);
        ASSERT_TRUE(t->DeleteSelectedRecords(&fHarness->Context()));
    }
    static std::string ReadFile(const std::string& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static ovak::VRefPtr<VValueBag> Bag(const std::string& inXML)
    {
        const std::string doc = "<?xml version=\"1.0\"?>" + inXML;
        return ovak::AdoptRef(IE_Settings::CreateBagFromSettingsBuffer(doc.data(), doc.size()));
    }
    static std::string Attr(const VValueBag* inBag, const char* inKey)
    {
        VString v;
        if (inBag == nullptr || !inBag->GetString(Key(inKey), v))
            return "<absent>";
        return v.ToStdString();
    }
    VDBLanguageContext* Context() { return &fHarness->Context(); }
    int LastError() { return int(int32_t(uint32_t(ovak::VErrorContext::Current().GetLastErrorCode() & 0xFFFFFFFF))); }

    ovak::VGuiDriver fDriver;
};

// A bag names the format, the delimiters and the file; the export writes
// with them and the import reads the file the bag names back.
TEST_F(EntryPointsTest, ABagDrivesExportAndImport)
{
    AddClients();
    auto bag = Bag("<settings-import-export table_no=\"1\" format=\"text\" platform=\"unix\">"
                   "<text_settings delimiter_field=\"59\" delimiter_record=\"10\" with_bom=\"false\"/>"
                   "<field table_no=\"1\" field_no=\"2\" kind=\"int32\"/><field table_no=\"1\" field_no=\"1\"/>"
                   "</settings-import-export>");
    ASSERT_TRUE(bag);
    VString used;
    ASSERT_TRUE(DoExport(true, Context(), VString(Path("c.txt")), 0, bag.Get(), false, used));
    EXPECT_EQ(used.ToStdString(), Path("c.txt"));
    EXPECT_EQ(ReadFile(Path("c.txt")), "1;Ann Lee\n2;Bo\n");

    DeleteAll();
    (void)bag->SetString(Key("file_path"), VString(Path("c.txt")));
    used = VString("before");
    ASSERT_TRUE(DoImport(true, Context(), VString(), bag.Get(), false, used));
    EXPECT_EQ(used.ToStdString(), Path("c.txt"));
    ASSERT_EQ(Table(kClients)->CountRecords(), 2);
    Table(kClients)->AllRecords(0);
    ASSERT_TRUE(Table(kClients)->GotoSelectedRecord(1, 0));
    EXPECT_EQ(CurrentName(), "Bo");

    // XML with a generated inside DTD, from a bag without field elements:
    // the table's default fields.
    auto xml = Bag("<settings-import-export table_no=\"1\" format=\"XML\">"
                   "<xml_settings export_dtd_mode=\"generate-inside\"/></settings-import-export>");
    ASSERT_TRUE(DoExport(true, Context(), VString(Path("c.xml")), 0, xml.Get(), false, used));
    const std::string text = ReadFile(Path("c.xml"));
    EXPECT_NE(text.find("<!DOCTYPE"), std::string::npos);
    EXPECT_NE(text.find("Ann Lee"), std::string::npos);
}

// An empty bag receives the process's delimiters; a run with neither file
// nor path fails and clears the path; the table argument fills in only a
// table the bag does not name.
TEST_F(EntryPointsTest, EmptyBagsMissingFilesAndTables)
{
    AddClients();
    ovak::VRefPtr<VValueBag> empty = ovak::AdoptRef(new VValueBag());
    VString used;
    ASSERT_TRUE(DoExport(true, Context(), VString(Path("tab.txt")), kClients, empty.Get(), false, used));
    const VValueBag* text = empty->GetUniqueElement(Key("text_settings"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Attr(text, "delimiter_field"), "9");
    EXPECT_EQ(Attr(text, "delimiter_record"), "13");
    EXPECT_EQ(ReadFile(Path("tab.txt")).substr(0, 12), "\xEF\xBB\xBF"
                                                       "Ann Lee\t1");

    // With the language's delimiters changed, a new empty bag takes them.
    ASSERT_EQ(fHarness->Run("FldDelimit:=44\nRecDelimit:=10"), 0);
    ovak::VRefPtr<VValueBag> second = ovak::AdoptRef(new VValueBag());
    InitializeEmptyBagSettings(Context(), second.Get());
    EXPECT_EQ(Attr(second->GetUniqueElement(Key("text_settings")), "delimiter_field"), "44");
    // A bag holding anything is left alone.
    InitializeEmptyBagSettings(Context(), empty.Get());
    EXPECT_EQ(Attr(empty->GetUniqueElement(Key("text_settings")), "delimiter_field"), "9");

    used = VString("kept?");
    ovak::VRefPtr<VValueBag> nothing = ovak::AdoptRef(new VValueBag());
    EXPECT_FALSE(DoImport(true, Context(), VString(), nothing.Get(), false, used));
    EXPECT_TRUE(used.IsEmpty());
    // A file that is not there is refused with an error naming it.
    ovak::VErrorContext::Current().Clear();
    EXPECT_FALSE(DoImport(true, Context(), VString(Path("missing.txt")), nullptr, false, used));
    ASSERT_GT(ovak::VErrorContext::Current().GetCount(), 0u);
    VString missing;
    ovak::VErrorContext::Current().GetNth(1)->GetErrorDescription(missing);
    EXPECT_NE(missing.ToStdString().find("missing.txt"), std::string::npos) << missing.ToStdString();
    ovak::VErrorContext::Current().Clear();

    // The bag names the orders table: a table argument does not replace it.
    auto orders = Bag("<settings-import-export table_no=\"2\"/>");
    ASSERT_TRUE(DoExport(true, Context(), VString(Path("orders.txt")), kClients, orders.Get(), false, used));
    EXPECT_FALSE(std::filesystem::exists(Path("orders.txt")));   // no order: nothing written
    // An empty selection writes nothing and succeeds.
    Table(kClients)->ReduceCurrentSelection(0);
    auto clients = Bag("<settings-import-export table_no=\"1\"/>");
    EXPECT_TRUE(DoExport(true, Context(), VString(Path("none.txt")), 0, clients.Get(), false, used));
    EXPECT_FALSE(std::filesystem::exists(Path("none.txt")));
    EXPECT_TRUE(used.IsEmpty());
}

// A bag whose file is not of its format is refused with an error number and
// a text naming the file, for every format, and the table keeps its records.
TEST_F(EntryPointsTest, ARefusedFileOfEachFormatIsNamed)
{
    AddClients();
    {
        std::ofstream(Path("junk.bin"), std::ios::binary) << "\x03\x7F\x01\x01\xFF\xFF\xFF\x7F junk";
    }
    for (const char* format : {"DIFF", "SYLK", "DBF", "8Z", "XML"}) {
        SCOPED_TRACE(format);
        auto bag = Bag(std::string("<settings-import-export table_no=\"1\" format=\"") + format + "\"/>");
        ASSERT_TRUE(bag);
        auto& errors = ovak::VErrorContext::Current();
        errors.Clear();
        VString used;
        EXPECT_FALSE(DoImport(true, Context(), VString(Path("junk.bin")), bag.Get(), false, used));
        EXPECT_EQ(Table(kClients)->CountRecords(), 2);
        EXPECT_NE(errors.GetLastErrorCode(), ovak::VE_OK);
        std::string text;
        for (size_t i = 1; i <= errors.GetCount(); ++i) {
            VString one;
            errors.GetNth(i)->GetErrorDescription(one);
            text += one.ToStdString() + "\n";
        }
        EXPECT_NE(text.find("junk.bin"), std::string::npos) << text;
        errors.Clear();
    }
}

// A new table asked for while the database runs compiled: refused with
// alert 16 before anything is read, also when the run is interactive.
TEST_F(EntryPointsTest, ANewTableIsRefusedWhileCompiled)
{
    AddClients();
    VString used;
    ASSERT_TRUE(DoCmdExport(Context(), VString(Path("c.txt")), kClients, kIE_Text, used));
    auto bag = Bag("<settings-import-export create_table=\"true\" table_name=\"New\">"
                   "<field name=\"Who\"/></settings-import-export>");
    ovak::V8ZDatabase* host = ovak::db_GetHostDatabase();
    ASSERT_NE(host, nullptr);
    host->SetCompiled(true);
    for (bool interactive : {false, true}) {
        SCOPED_TRACE(interactive);
        ovak::VErrorContext::Current().Clear();
        EXPECT_FALSE(DoImport(true, Context(), VString(Path("c.txt")), bag.Get(), interactive, used));
        EXPECT_EQ(fDriver.GetQuestions().size(), 0u);   // no dialog was shown
        EXPECT_EQ(LastError(), -1);
    }
    host->SetCompiled(false);
    EXPECT_EQ(Table(kClients)->CountRecords(), 2);
    EXPECT_EQ(ovak::GetCritHandle(3), nullptr);
}

// Without anything to show the dialog, an interactive run does nothing and
// answers false; a cancelled open-file dialog leaves the caller's path.
TEST_F(EntryPointsTest, InteractiveRunsWithoutADialog)
{
    AddClients();
    VString used;
    EXPECT_FALSE(DoExport(true, Context(), VString(Path("asked.txt")), kClients, nullptr, true, used));
    EXPECT_FALSE(std::filesystem::exists(Path("asked.txt")));
    used = VString("as passed");
    fDriver.CancelNext(ovak::EQuestionKind::kFileOpen);
    EXPECT_FALSE(DoImport(true, Context(), VString(), nullptr, true, used));
    EXPECT_EQ(used.ToStdString(), "as passed");
}

// The commands read their settings from XML text or a BLOB and set OK and
// Document; with two parameters and a document they show no dialog.
TEST_F(EntryPointsTest, CommandsTakeSettingsAsTextOrBlob)
{
    AddClients();
    const std::string file = Path("cmd.txt");
    // The settings text, set as a JSON string.
    ASSERT_TRUE(fHarness->SetJSON(
        "vS", "\"<?xml version=\\\"1.0\\\"?><settings-import-export table_no=\\\"1\\\" format=\\\"text\\\" "
              "platform=\\\"unix\\\"><text_settings delimiter_field=\\\"124\\\" delimiter_record=\\\"10\\\" "
              "with_bom=\\\"false\\\"/></settings-import-export>\""));
    ASSERT_EQ(fHarness->Run("Export with settings(\"" + file + "\";vS)"), 0);
    EXPECT_TRUE(OK());
    EXPECT_EQ(fHarness->Text("Document"), file);
    EXPECT_EQ(ReadFile(file), "Ann Lee|1|12.5\nBo|2|-3.25\n");

    // Imported back from a BLOB holding the document.
    DeleteAll();
    ASSERT_EQ(fHarness->Run("Declare blob(vB)\nText to blob(vS;vB;6)\n"
                            "Import with settings(\"" +
                            file + "\";vB)"),
              0);
    EXPECT_TRUE(OK());
    EXPECT_EQ(Table(kClients)->CountRecords(), 2);

    // Settings as a text expression; then a settings parameter of another
    // kind: alert 11, and the run goes on without settings.
    DeleteAll();
    ASSERT_EQ(fHarness->Run("Import with settings(\"" + file + "\";vS+\"\")"), 0);
    EXPECT_TRUE(OK());
    EXPECT_EQ(Table(kClients)->CountRecords(), 2);
    EXPECT_NE(fHarness->Run("Export with settings(\"" + Path("plain.txt") + "\";12)"), 0);
    EXPECT_EQ(ReadFile(Path("plain.txt")).substr(0, 10), "Ann Lee\t1\t");
    // One parameter, or an empty document: the dialog, which nothing shows
    // here, so nothing is done.
    ASSERT_EQ(fHarness->Run("Export with settings(\"\";vS)"), 0);
    EXPECT_FALSE(OK());
    EXPECT_TRUE(fHarness->Text("Document").empty());
}

}   // namespace

namespace {

// The SQL exports: a selection, then the whole database, into a folder
// the method names; the statements read back by the sqlite3 shell.
TEST_F(EntryPointsTest, SelectionAndDatabaseExportAsSQLFiles)
{
    AddClient("O'Hara", 3, 1.5);
    AddClients();
    const std::string folder = Path("sql");
    std::filesystem::create_directories(folder);
    ASSERT_EQ(fHarness->Run("Query by formula([Clients];[Clients]Code<3)\n"
                            "Export selection as sql([Clients];\"" +
                            folder + "\";1)"),
              0);
    EXPECT_TRUE(OK());
    EXPECT_EQ(fHarness->Text("Document"), folder + "/");
    const std::string script = ReadFile(folder + "/Export.sql");
    EXPECT_NE(script.find("CREATE TABLE IF NOT EXISTS \"Clients\""), std::string::npos) << script;
    EXPECT_EQ(script.find("O''Hara"), std::string::npos) << "not in the selection";
    // One row a statement: two INSERT statements.
    size_t inserts = 0;
    for (size_t at = script.find("INSERT INTO"); at != std::string::npos; at = script.find("INSERT INTO", at + 1))
        ++inserts;
    EXPECT_EQ(inserts, 2u);

    // The whole database, the rows read back by SQLite.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ASSERT_EQ(fHarness->Run("Export base as sql(\"" + folder + "\")"), 0);
    EXPECT_TRUE(OK());
    const std::string all = ReadFile(folder + "/Export.sql");
    EXPECT_NE(all.find("O''Hara"), std::string::npos) << all;
    EXPECT_NE(all.find("CREATE TABLE IF NOT EXISTS \"Orders\""), std::string::npos);
    FILE* pipe = ::popen(
        ("sqlite3 :memory: \".read '" + folder + "/Export.sql'\" \"SELECT Name FROM Clients ORDER BY Code;\" 2>&1")
            .c_str(),
        "r");
    ASSERT_NE(pipe, nullptr);
    std::string rows;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        rows += line;
    ::pclose(pipe);
    EXPECT_EQ(rows, "Ann Lee\nBo\nO'Hara\n");

    // A folder that does not exist: OK 0, no file.
    ASSERT_EQ(fHarness->Run("Export base as sql(\"" + Path("none") + "\")"), 0);
    EXPECT_FALSE(OK());
    EXPECT_FALSE(std::filesystem::exists(Path("none")));
}

}   // namespace
