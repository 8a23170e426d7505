// The description check run from a method, headless: the application's two
// shipped descriptions (validated as JSON by Python first) and a fixture
// holding one fault of each kind the readers report, each report compared
// byte for byte with its golden text (CR LF line ends included). The
// shipped descriptions report no fault of their own: only the comparison
// with the legacy control records, which the application does not ship.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/formeditor/support/WidgetDefaultsBundle.h"
#include "project/V8ZProductFolders.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/shared/cmd_layouteditor.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "platform/core/VError.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VJSONValue.h"
#include "tests/interpreter/support/InterpreterHarness.h"
#include "tests/support/ApplicationStrings.h"

using namespace ovak;

namespace {

namespace fs = std::filesystem;

std::string plc_Read(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void plc_Write(const fs::path& inPath, const std::string& inText) { std::ofstream(inPath, std::ios::binary) << inText; }

fs::path plc_Golden(const char* inName) { return fs::path(OVAK_TEST_DATA_DIR) / "propertylist" / inName; }

// OVAK_UPDATE_GOLDEN=1 writes the golden text instead.
void plc_ExpectGolden(const std::string& inText, const char* inName)
{
    const char* update = std::getenv("OVAK_UPDATE_GOLDEN");
    if (update != nullptr && std::strcmp(update, "1") == 0)
        plc_Write(plc_Golden(inName), inText);
    EXPECT_EQ(inText, plc_Read(plc_Golden(inName))) << "golden file " << plc_Golden(inName);
}

int plc_Shell(const std::string& inCommand) { return std::system(inCommand.c_str()); }

class PropertyListCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "proplistcheckXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        fs::create_directories(fRoot / "bin");
        fs::create_directories(fRoot / "Resources");
        for (const char* file :
             {"PropertyList.json", "PropertyListJson.json", "DefaultJsonForm.json", "templateJsonFormObjects.json"})
            fs::copy_file(fs::path(OVAK_SOURCE_DIR) / "app_resources" / file, fRoot / "Resources" / file);
        SetExecutablePathForTesting(VFilePath(VString((fRoot / "bin" / "test_formeditor").string().c_str())));
        // The project editor's manager reads its description when it is
        // made: one left by another test read none. It is made again, as
        // many times, after the test.
        while (VFormEditorMgr_JSON::Get() != nullptr) {
            VFormEditorMgr_JSON::DeInit();
            ++fEditorReferences;
        }
        fStrings = std::make_unique<ApplicationStrings>();
        InstallLayoutEditorCommands();
        fHarness = std::make_unique<interp_test::Harness>();
    }
    void TearDown() override
    {
        fHarness.reset();
        fStrings.reset();
        SetExecutablePathForTesting(VFilePath(VString(testwidgets::DefaultsBundleExecutable().c_str())));
        for (int i = 0; i < fEditorReferences; ++i)
            (void)VFormEditorMgr_JSON::Init(false);
        VErrorContext::Current().Clear();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }

    fs::path fRoot;
    std::unique_ptr<ApplicationStrings> fStrings;
    std::unique_ptr<interp_test::Harness> fHarness;
    int fEditorReferences = 0;
};

}   // namespace

TEST_F(PropertyListCheck, TheShippedDescriptionsAreJSONAndReportNoFaultOfTheirOwn)
{
    for (const char* file : {"PropertyList.json", "PropertyListJson.json"})
        EXPECT_EQ(plc_Shell("python3 -m json.tool '" + (fRoot / "Resources" / file).string() + "' > /dev/null"), 0)
            << file;
    ASSERT_EQ(fHarness->Run("vBinary:=_8Z_Check PropertyList(0)\n"
                            "vProject:=_8Z_Check PropertyList(1)\n"
                            "vNone:=_8Z_Check PropertyList(2)\n"),
              0);
    const std::string binary = fHarness->Text("vBinary");
    plc_ExpectGolden(binary, "check-binary.txt");
    plc_ExpectGolden(fHarness->Text("vProject"), "check-project.txt");
    // The project editor's description names the valid properties of
    // every kind, each one a row of its themes: nothing to report.
    EXPECT_EQ(fHarness->Text("vProject"), "");
    EXPECT_EQ(fHarness->Text("vNone"), "");
    // What the binary editor's report holds is the legacy comparison only.
    for (const char* fault : {"not found", "not fond", "already", "localize", "Thems", "lastProp", "does not exist"})
        EXPECT_EQ(binary.find(fault), std::string::npos) << fault;
    EXPECT_NE(binary.find("******* OLDBOX ressource ******"), std::string::npos);
}

TEST_F(PropertyListCheck, AFixtureReportsEachFaultOnceAndGoesOn)
{
    ASSERT_TRUE(fHarness->SetJSON("vFixture", plc_Read(plc_Golden("faults.json"))));
    ASSERT_EQ(fHarness->Run("vReport:=_8Z_Check PropertyList(vFixture)\n"), 0);
    plc_ExpectGolden(fHarness->Text("vReport"), "check-faults.txt");
}

TEST_F(PropertyListCheck, AnEmptyDescriptionReportsItsMissingArraysAndNoControls)
{
    ASSERT_TRUE(fHarness->SetJSON("vEmpty", "{}"));
    ASSERT_EQ(fHarness->Run("vReport:=_8Z_Check PropertyList(vEmpty)\n"), 0);
    EXPECT_EQ(fHarness->Text("vReport"), "Thems list is empty\r\n"
                                         "property : formObjects not found\r\n"
                                         "objects.json : error formObjects is NULL\r\n");
}
