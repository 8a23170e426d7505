// Imports and exports that go through the table's current forms of a
// project: the output form's methods run for each exported record (its
// variables are written), the input form's for each imported one before it
// is saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../Sources/CoreRuntime/support/DataFixture.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VCurrentForm.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "importexport/detail/IE.h"
#include "importexport/IECommands.h"
#include "platform/core/VFile.h"

namespace {

using namespace ovak::ie;
using ovak::VString;
namespace fs = std::filesystem;

// Gives the base fixture's database a project folder on disk, so that a test can write a form
// there with WriteForm and then make it the table's current form by name.
class FormRunsTest : public datatest::DataFixture {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
    }
    void SetUp() override
    {
        DataFixture::SetUp();
        // fDir belongs to the base fixture, so this has to follow its SetUp. The closing slash
        // matters: later paths are appended to fProject directly.
        fProject = fDir + "/Project/";
        fs::create_directories(fProject + "Sources/TableForms/1");
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before _Init_Project is given its path.
        std::ofstream(fProject + "Clients.8ZProject") << "{}";
        ovak::VFile project(ovak::VFilePath(VString((fProject + "Clients.8ZProject").c_str())));
        ASSERT_TRUE(fDatabase->_Init_Project(&project));
        fHarness->SetTables(fDatabase.Get());
    }
    // The folder is fixed to table 1, so inJSON has to suit that table. It must also name
    // "method.8Zm" for inMethod to be the form's method. Writing the same name again replaces both
    // files.
    void WriteForm(const char* inName, const char* inJSON, const char* inMethod)
    {
        const std::string folder = fProject + "Sources/TableForms/1/" + inName + "/";
        fs::create_directories(folder);
        std::ofstream(folder + "form.8ZForm") << inJSON;
        std::ofstream(folder + "method.8Zm") << inMethod;
    }
    // Binary mode keeps the CR record ends as written. A file that can't be opened gives an empty
    // string, so the caller's comparison fails.
    static std::string ReadFile(const std::string& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Path(const char* inName) const { return fDir + "/" + inName; }
    std::string fProject;
};

TEST_F(FormRunsTest, TheFormsMethodsRunForEachRecord)
{
    AddClient("Ann Lee", 1, 12.5);
    AddClient("Bo", 2, -3.25);
    Table(kClients)->AllRecords(0);
    // The output form shows a variable its method computes on load.
    WriteForm("Shown",
              R"({"method":"method.8Zm","events":["onLoad"],"pages":[null,{"objects":{
                 "n":{"type":"input","dataSource":"[Clients]Name","left":10,"top":10,"width":100,"height":16},
                 "v":{"type":"input","dataSource":"vShown","left":10,"top":30,"width":100,"height":16}}}]})",
              "If (Form event.code=1)\nvShown:=[Clients]Name+\"!\"\nEnd if\n");
    Table(kClients)->GetOutputForm().SetFormName(VString("Shown"));
    VString used;
    ASSERT_TRUE(DoCmdExport(&fHarness->Context(), VString(Path("shown.txt").c_str()), kClients, kIE_Text, used));
    // Columns follow the form's objects. "Bo!" in the second record shows that the method ran
    // again: a single run would have left "Ann Lee!" in vShown.
    EXPECT_EQ(ReadFile(Path("shown.txt")), "Ann Lee\tAnn Lee!\rBo\tBo!\r");

    // The input form's method fills a field from another as each record is
    // validated.
    WriteForm("Doubled",
              R"({"method":"method.8Zm","events":["onValidate"],"pages":[null,{"objects":{
                 "c":{"type":"input","dataSource":"[Clients]Code","left":10,"top":10,"width":100,"height":16},
                 "n":{"type":"input","dataSource":"[Clients]Name","left":10,"top":30,"width":100,"height":16}}}]})",
              "If (Form event.code=3)\n[Clients]Amount:=[Clients]Code*2\nEnd if\n");
    Table(kClients)->GetInputForm().SetFormName(VString("Doubled"));
    // The file holds only codes and names, so an Amount can come only from the method: 7 gives 14
    // and 8 gives 16.
    std::ofstream(Path("in.txt"), std::ios::binary) << "7\tZed\r8\tYu\r";
    ASSERT_TRUE(DoCmdImport(&fHarness->Context(), VString(Path("in.txt").c_str()), kClients, kIE_Text, used));
    // Looking records up by code keeps the check independent of their order and of the clients
    // added above, whose codes are 1 and 2.
    ASSERT_EQ(fHarness->Run("Query by formula([Clients];[Clients]Code=7)\nvFirst:=[Clients]Amount\n"
                            "Query by formula([Clients];[Clients]Code=8)\nvSecond:=[Clients]Amount\n"),
              0);
    EXPECT_EQ(fHarness->Real("vFirst"), 14);
    EXPECT_EQ(fHarness->Real("vSecond"), 16);
}

}   // namespace
