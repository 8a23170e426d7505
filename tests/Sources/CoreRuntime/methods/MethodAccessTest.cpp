// The method access commands run by the interpreter on an opened copy of the
// sample project, with a project form, a table form, a trigger and Explorer
// folders added: the path forms, the listings (kinds in their order, stamps,
// folders), resolution and its errors, code read with its attributes line
// and written back (checked on disk, nothing written when refused),
// attributes, and the design-object locks between two language processes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "InterpreterHarness.h"
#include "database/V8ZUserLockManager.h"
#include "database/VDBMethodRepository.h"
#include "database/VMethodList.h"
#include "methods/VFileMethodRepository.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/mac/MacHandles.h"

namespace fs = std::filesystem;

namespace ovak {
namespace {

using interp_test::Harness;

std::string ReadFile(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

class MethodAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRoot = fs::temp_directory_path() / ("method_access_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(fRoot);
        fs::create_directories(fRoot / "Data");
        fs::copy(fs::path(OVAK_SOURCE_DIR) / "samples/Sample/Project", fRoot / "Project", fs::copy_options::recursive);
        fSources = fRoot / "Project/Sources";
        // The forms listed are this fixture's own, not the sample's.
        fs::remove_all(fSources / "TableForms");
        // A project form with a form method and one object method; a table
        // form of Customer (table 1); a trigger of Product (table 2).
        WriteFile(fSources / "Forms/Order/form.8ZForm",
                  R"({"method":"method.8zm","pages":[{"objects":{"bOK":{"method":"ObjectMethods/bOK.8zm"},)"
                  R"("tTitle":{}}},{"objects":{"bCancel":{"method":"ObjectMethods/bCancel.8zm"}}}]})");
        WriteFile(fSources / "Forms/Order/method.8zm", "vFormMethod:=1\n");
        WriteFile(fSources / "Forms/Order/ObjectMethods/bOK.8zm", "vOK:=1\n");
        WriteFile(fSources / "Forms/Order/ObjectMethods/bCancel.8zm", "vCancel:=1\n");
        WriteFile(fSources / "TableForms/1/Entry/form.8ZForm",
                  R"({"pages":[{"objects":{"bSave":{"method":"ObjectMethods/bSave.8zm"}}}]})");
        WriteFile(fSources / "TableForms/1/Entry/ObjectMethods/bSave.8zm", "vSave:=1\n");
        WriteFile(fSources / "Triggers/table_2.8zm", "vTrigger:=1\n");
        WriteFile(fSources / "folders.json",
                  R"({"Shop":{"methods":["ShopLog","ShopData"],"tables":["Product"],"forms":["Order"],)"
                  R"("groups":["Tools"]},"Tools":{"methods":["SayHello"]},"Empty":{}})");
        AddFiles();
        VErrorContext::Current().Clear();
        erreure = 0;
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto structure = AdoptRef(new VFile(VFilePath(VString((fRoot / "Project/Sample.8ZProject").c_str()))));
        auto data = AdoptRef(new VFile(VFilePath(VString((fRoot / "Data/Sample.8ZD").c_str()))));
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(data.Get(), true);
        fDatabase = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        ASSERT_NE(fDatabase, nullptr);
    }
    void TearDown() override
    {
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        fs::remove_all(fRoot);
    }

    // More files of the project, before it opens.
    virtual void AddFiles() {}

    // A harness whose tokenizer knows the database's tables and methods.
    void Prepare(Harness& ioHarness) { ioHarness.SetTables(fDatabase); }

    int32_t MethodID(const char* inName) const
    {
        return fDatabase->GetProjectMethodList()->GetMethodIDFromName(VString(inName));
    }

    fs::path fRoot;
    fs::path fSources;
    V8ZDatabase_application* fDatabase = nullptr;
};

// Runs a listing into the array $a and hands back its elements joined by
// "|" (what a listing appended before an error stays).
std::string List(Harness& ioHarness, const std::string& inCall, int* outError = nullptr)
{
    std::string call = inCall;
    for (size_t at = call.find("$a"); at != std::string::npos; at = call.find("$a", at))
        call.replace(at, 2, "aList");
    const int err = ioHarness.Run("Declare text array(aList;0)\n" + call);
    if (outError != nullptr)
        *outError = err;
    EXPECT_EQ(ioHarness.Run("vN:=Array length(aList)\nvAll:=\"\"\n"
                            "For($i;1;vN)\nIf($i>1)\nvAll:=vAll+\"|\"\nEnd if\nvAll:=vAll+aList{$i}\nEnd for"),
              0);
    return ioHarness.Text("vAll");
}

TEST_F(MethodAccess, PathsAreListedKindByKindAndByFolder)
{
    Harness h;
    Prepare(h);
    const std::string all = List(h, "METHOD GET PATHS(31;$a)");
    // Project methods first, then project forms, database methods, then
    // per table its trigger and its forms.
    const size_t method = all.find("ShopLog");
    const size_t form = all.find("[projectForm]/Order/{formMethod}");
    const size_t database = all.find("[databaseMethod]/onStartup");
    const size_t trigger = all.find("[trigger]/Product");
    const size_t tableForm = all.find("[tableForm]/Customer/Entry/bSave");
    ASSERT_NE(method, std::string::npos) << all;
    ASSERT_NE(form, std::string::npos) << all;
    ASSERT_NE(database, std::string::npos) << all;
    ASSERT_NE(trigger, std::string::npos) << all;
    ASSERT_NE(tableForm, std::string::npos) << all;
    EXPECT_LT(method, form);
    EXPECT_LT(form, database);
    EXPECT_LT(database, tableForm);
    EXPECT_NE(all.find("[projectForm]/Order/bOK|[projectForm]/Order/bCancel"), std::string::npos) << all;
    // tTitle has no method.
    EXPECT_EQ(all.find("tTitle"), std::string::npos) << all;

    struct Case {
        const char* fCall;
        const char* fExpected;
    } cases[] = {
        {"METHOD GET PATHS(8;$a)", "[trigger]/Product"},
        {"METHOD GET PATHS(16;$a)", "[tableForm]/Customer/Entry/bSave"},
        {"METHOD GET PATHS(4;$a)",
         "[projectForm]/Order/{formMethod}|[projectForm]/Order/bOK|[projectForm]/Order/bCancel"},
        // A folder lists its methods, its tables' triggers, its forms, then
        // its sub-folders.
        {"METHOD GET PATHS(\"shop\";31;$a)",
         "ShopData|ShopLog|[trigger]/Product|[projectForm]/Order/{formMethod}|[projectForm]/Order/bOK|"
         "[projectForm]/Order/bCancel|SayHello"},
        {"METHOD GET PATHS(\"Shop\";1;$a)", "ShopData|ShopLog|SayHello"},
        {"METHOD GET PATHS(\"Nowhere\";31;$a)", ""},
        {"METHOD GET FOLDERS($a)", "Shop|Tools|Empty"},
        {"METHOD GET FOLDERS($a;\"T@\")", "Tools"},
        {"METHOD GET NAMES($a;\"Shop@Create\")", "ShopDataCreate"},
        {"FORM GET NAMES($a)", "Order"},
        {"FORM GET NAMES([Customer];$a)", "Entry"},
        {"FORM GET PATHS([Customer];$a)", "[tableForm]/Customer/Entry/bSave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCall);
        int err = -1;
        EXPECT_EQ(List(h, c.fCall, &err), c.fExpected);
        EXPECT_EQ(err, 0);
    }
    // 33 lists as 1; 32 has none of the five kinds.
    const std::string methods = List(h, "METHOD GET PATHS(33;$a)");
    EXPECT_EQ(methods.find('['), std::string::npos) << methods;
    int err = 0;
    (void)List(h, "METHOD GET PATHS(32;$a)", &err);
    EXPECT_EQ(err, -9761);

    // Every Shop method of the sample, and nothing else.
    const std::string shop = List(h, "METHOD GET NAMES($a;\"Shop@\")");
    EXPECT_NE(shop.find("ShopCatalog"), std::string::npos) << shop;
    EXPECT_NE(shop.find("ShopWorkerTask"), std::string::npos) << shop;
    EXPECT_EQ(shop.find("SayHello"), std::string::npos) << shop;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(fSources / "Methods"))
        files += entry.path().filename().string().rfind("Shop", 0) == 0 ? 1 : 0;
    EXPECT_EQ(h.Real("vN"), double(files)) << shop;
}

TEST_F(MethodAccess, AStampListsOnlyWhatChangedAfterItAndHandsBackTheHighest)
{
    Harness h;
    Prepare(h);
    // Every method file is dated well in the past but one.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    for (const auto& entry : fs::recursive_directory_iterator(fSources))
        if (entry.is_regular_file())
            fs::last_write_time(entry.path(), old);
    fs::last_write_time(fSources / "Methods/ShopLog.8zm", fs::file_time_type::clock::now());
    ASSERT_EQ(
        h.Run("Declare text array($a;0)\nvStamp:=0\nMETHOD GET PATHS(31;$a;vStamp)\nvAll:=Array length($a)\n"
              "vFirst:=vStamp\nMETHOD GET PATHS(31;$a;vStamp)\nvAfter:=Array length($a)\n"
              "vStamp2:=vFirst-(24*3600*1000)\nMETHOD GET PATHS(31;$a;vStamp2)\nvOne:=$a{1}\nvCount:=Array length($a)"),
        0);
    EXPECT_GT(h.Real("vAll"), 20);
    // The highest stamp is the changed file's, in ms since 2000-01-01 UTC.
    const double now = double(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count()) -
                       946684800000.0;
    EXPECT_NEAR(h.Real("vFirst"), now, 120000.0);
    EXPECT_EQ(h.Real("vAfter"), 0);
    EXPECT_EQ(h.Real("vCount"), 1);
    EXPECT_EQ(h.Text("vOne"), "ShopLog");
}

TEST_F(MethodAccess, PathsAreBuiltAndResolvedThroughTheLists)
{
    Harness h;
    Prepare(h);
    struct Case {
        const char* fExpression;
        const char* fExpected;
    } built[] = {
        {"OBJECT GET PATH(1;\"a/b\")", "a%2Fb"},
        {"OBJECT GET PATH(2;\"ONSTARTUP\")", "[databaseMethod]/onStartup"},
        {"OBJECT GET PATH(4;\"Or:der\";\"b*\")", "[projectForm]/Or%3Ader/b%2A"},
        {"OBJECT GET PATH(4;\"Order\")", "[projectForm]/Order/{formMethod}"},
        {"OBJECT GET PATH(8;2)", "[trigger]/Product"},
        {"OBJECT GET PATH(16;1;\"Entry\";\"bSave\")", "[tableForm]/Customer/Entry/bSave"},
    };
    for (const Case& c : built) {
        SCOPED_TRACE(c.fExpression);
        ASSERT_EQ(h.Run(std::string("vP:=") + c.fExpression), 0);
        EXPECT_EQ(h.Text("vP"), c.fExpected);
    }
    struct Error {
        const char* fCode;
        int fError;
    } errors[] = {
        {"vP:=OBJECT GET PATH(3;\"x\")", -9761},
        {"vP:=OBJECT GET PATH(2;\"onNothing\")", 21},
        {"vP:=OBJECT GET PATH(8;99)", 5},
        // A marker with the wrong number of parts, an unknown table, no name.
        {"OBJECT RESOLVE PATH(\"[databaseMethod]/onStartup/x\";vT;vPtr;vName;vObject)", -9768},
        {"OBJECT RESOLVE PATH(\"[projectForm]/Order\";vT;vPtr;vName;vObject)", -9768},
        {"OBJECT RESOLVE PATH(\"[trigger]/Nobody\";vT;vPtr;vName;vObject)", 36},
        {"METHOD GET CODE(\"[databaseMethod]/onServerStartup\";vCode)", -9768},
        {"METHOD GET CODE(\"NoSuchMethod\";vCode)", -9768},
        {"METHOD GET CODE(\"[projectForm]/Order/tTitle\";vCode)", -9768},
        {"METHOD GET CODE(\"[trigger]/Customer\";vCode)", -9768},
    };
    for (const Error& e : errors) {
        SCOPED_TRACE(e.fCode);
        EXPECT_EQ(h.Run(e.fCode), e.fError);
    }
    ASSERT_EQ(h.Run("OBJECT RESOLVE PATH(\"[tableForm]/customer/Entry/bSave\";vT;vPtr;vName;vObject)\n"
                    "vTable:=Table(vPtr)"),
              0);
    EXPECT_EQ(h.Real("vT"), 16);
    EXPECT_EQ(h.Real("vTable"), 1);
    EXPECT_EQ(h.Text("vName"), "Entry");
    EXPECT_EQ(h.Text("vObject"), "bSave");
    // The running code's own path.
    h.AddMethod("WhereAmI", "vHere:=Current method path");
    ASSERT_EQ(h.Run("WhereAmI"), 0);
    EXPECT_EQ(h.Text("vHere"), "WhereAmI");
}

TEST_F(MethodAccess, CodeComesWithItsAttributesLineAndGoesBackUnchanged)
{
    Harness h;
    Prepare(h);
    const std::string before = ReadFile(fSources / "Methods/ShopLog.8zm");
    ASSERT_EQ(h.Run("METHOD GET CODE(\"ShopLog\";vCode)\nMETHOD SET CODE(\"ShopLog\";vCode)\n"
                    "METHOD GET CODE(\"ShopLog\";vAgain)\nMETHOD GET CODE(\"[trigger]/Product\";vTrigger)\n"
                    "Declare text array($p;2)\n$p{1}:=\"ShopLog\"\n$p{2}:=\"[projectForm]/Order/bOK\"\n"
                    "Declare text array($c;0)\nMETHOD GET CODE($p;$c)\nvN:=Array length($c)\nvOK:=$c{2}"),
              0);
    const std::string code = h.Text("vCode");
    EXPECT_EQ(
        code.rfind("//%attributes = {\"folder\":\"Shop\",\"lang\":\"en\"} comment added and reserved by 8Z.\r", 0), 0u)
        << code;
    EXPECT_NE(code.find("\rLOG EVENT(6;\"shop: \"+$1+Character of code(10))"), std::string::npos) << code;
    EXPECT_EQ(h.Text("vAgain"), code);
    // Written back unchanged: one attributes line, the same code.
    const std::string after = ReadFile(fSources / "Methods/ShopLog.8zm");
    EXPECT_EQ(after.find("//%attributes"), 0u) << after;
    EXPECT_EQ(after.find("//%attributes", 1), std::string::npos) << after;
    EXPECT_NE(after.find("\nLOG EVENT(6;\"shop: \"+$1+Character of code(10))"), std::string::npos) << after;
    EXPECT_NE(after.find(before.substr(0, before.find("LOG EVENT"))), std::string::npos) << after;
    EXPECT_EQ(h.Text("vTrigger"), "//%attributes = {\"lang\":\"en\"} comment added and reserved by 8Z.\rvTrigger:=1");
    EXPECT_EQ(h.Real("vN"), 2);
    EXPECT_EQ(h.Text("vOK"), "//%attributes = {\"lang\":\"en\"} comment added and reserved by 8Z.\rvOK:=1");
}

TEST_F(MethodAccess, WritesTakeTheirAttributesLineOrRefuseWithoutWriting)
{
    Harness h;
    Prepare(h);
    const std::string cr = "+Character of code(13)+";
    // A new method whose attributes line names a folder goes into it.
    ASSERT_EQ(h.Run("METHOD SET CODE(\"NewTool\";\"//%attributes = {\"+Character of code(34)+\"folder\"+"
                    "Character of code(34)+\":\"+Character of code(34)+\"Tools\"+Character of code(34)+\","
                    "\"+Character of code(34)+\"invisible\"+Character of code(34)+\":true}\"" +
                    cr + "\"vNew:=2\")"),
              0);
    const std::string created = ReadFile(fSources / "Methods/NewTool.8zm");
    EXPECT_EQ(created, "//%attributes = {\"invisible\":true}\nvNew:=2");
    EXPECT_NE(ReadFile(fSources / "folders.json").find("\"NewTool\",\n\t\t\t\"SayHello\""), std::string::npos)
        << ReadFile(fSources / "folders.json");
    ASSERT_EQ(h.Run("vInvisible:=METHOD Get attribute(\"NewTool\";1)\nvWeb:=METHOD Get attribute(\"NewTool\";2)"), 0);
    EXPECT_TRUE(h.Bool("vInvisible"));
    EXPECT_FALSE(h.Bool("vWeb"));

    // Bad JSON in the attributes line: the code is written, the stored
    // attributes stay.
    ASSERT_EQ(h.Run("METHOD SET CODE(\"NewTool\";\"//%attributes = {oops\"" + cr + "\"vNew:=3\")"), 0);
    EXPECT_EQ(ReadFile(fSources / "Methods/NewTool.8zm"), "//%attributes = {\"invisible\":true}\nvNew:=3");

    struct Refused {
        const char* fPath;
        const char* fCode;
        int fError;
    } refused[] = {
        // Another command language: nothing written.
        {"NewTool",
         "\"//%attributes = {\"+Character of code(34)+\"lang\"+Character of code(34)+\":\"+"
         "Character of code(34)+\"fr\"+Character of code(34)+\"}\"+Character of code(13)+\"vNew:=9\"",
         -9777},
        // Names that are no method name: no file is made.
        {"ThisNameIsFarTooLongForAnyMethodXY", "\"vX:=1\"", -9776},
        {"../../escape", "\"vX:=1\"", -9776},
        // A new form method cannot be made in a project.
        {"[projectForm]/Order/tTitle", "\"vX:=1\"", -9767},
        {"[projectForm]/Nothing/{formMethod}", "\"vX:=1\"", -9768},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.fPath);
        EXPECT_EQ(h.Run(std::string("METHOD SET CODE(\"") + r.fPath + "\";" + r.fCode + ")"), r.fError);
    }
    EXPECT_EQ(ReadFile(fSources / "Methods/NewTool.8zm"), "//%attributes = {\"invisible\":true}\nvNew:=3");
    EXPECT_FALSE(fs::exists(fRoot / "escape.8zm"));
    EXPECT_FALSE(fs::exists(fRoot / "Project/escape.8zm"));
    for (const auto& entry : fs::recursive_directory_iterator(fRoot))
        EXPECT_EQ(entry.path().filename().string().find("ThisNameIsFarTooLong"), std::string::npos);

    // Arrays of different sizes.
    EXPECT_EQ(h.Run("Declare text array($p;2)\nDeclare text array($c;1)\nMETHOD SET CODE($p;$c)"), 74);
    // The array form writes each path; a path that names nothing is skipped.
    ASSERT_EQ(
        h.Run("Declare text array($p;2)\nDeclare text array($c;2)\n$p{1}:=\"[trigger]/Customer\"\n$c{1}:=\"vT:=1\"\n"
              "$p{2}:=\"[databaseMethod]/onExit\"\n$c{2}:=\"vE:=1\"\nMETHOD SET CODE($p;$c)"),
        0);
    EXPECT_EQ(ReadFile(fSources / "Triggers/table_1.8zm"), "vT:=1");
    EXPECT_EQ(ReadFile(fSources / "DatabaseMethods/onExit.8zm"), "vE:=1");
}

TEST_F(MethodAccess, AttributesAreReadAndMergedAsObjects)
{
    Harness h;
    Prepare(h);
    ASSERT_TRUE(h.SetJSON("vKeep", R"({"mine":1})"));
    ASSERT_EQ(h.Run("METHOD SET ATTRIBUTES(\"ShopLog\";Object new(\"publishedWeb\";True;\"shared\";True))\n"
                    "METHOD SET ATTRIBUTE(\"ShopLog\";3;True;4;True)\n"
                    "METHOD SET ATTRIBUTE(\"ShopLog\";3;False)\n"
                    "METHOD GET ATTRIBUTES(\"ShopLog\";vKeep)\nvText:=Json stringify(vKeep)"),
              0);
    EXPECT_EQ(h.Text("vText"),
              R"({"mine":1,"invisible":false,"publishedWeb":true,"publishedSoap":false,"publishedWsdl":false,)"
              R"("shared":true,"publishedSql":false,"executedOnServer":false,"preemptive":"indifferent",)"
              R"("published8ZMobile":{"scope":"none"}})");
    EXPECT_EQ(ReadFile(fSources / "Methods/ShopLog.8zm").find(R"(//%attributes = {"publishedWeb":true,"shared":true,)"),
              0u)
        << ReadFile(fSources / "Methods/ShopLog.8zm");
    // The folder attribute moves the method; an unknown folder changes nothing.
    ASSERT_EQ(
        h.Run("METHOD SET ATTRIBUTE(\"ShopLog\";1024;\"Tools\")\nMETHOD SET ATTRIBUTE(\"ShopLog\";1024;\"Nowhere\")"),
        0);
    EXPECT_EQ(List(h, "METHOD GET PATHS(\"Tools\";1;$a)"), "SayHello|ShopLog");
    struct Error {
        const char* fCode;
        int fError;
    } errors[] = {
        {"vB:=METHOD Get attribute(\"ShopLog\";6)", -9769},
        {"METHOD SET ATTRIBUTE(\"ShopLog\";6;True)", -9769},
        {"vB:=METHOD Get attribute(\"[trigger]/Product\";1)", -9768},
        {"Declare text array($p;1)\nDeclare object array($o;2)\nMETHOD SET ATTRIBUTES($p;$o)", 74},
    };
    for (const Error& e : errors) {
        SCOPED_TRACE(e.fCode);
        EXPECT_EQ(h.Run(e.fCode), e.fError);
    }
}

// The folder tree goes out as names and nesting; an import adds folders
// and nests them (never into themselves), keeping what the folders hold.
TEST_F(MethodAccess, TheFolderTreeIsExportedAndImported)
{
    Harness h;
    Prepare(h);
    ASSERT_EQ(h.Run("vOut:=Json stringify(_8Z Export explorer groups)"), 0);
    EXPECT_EQ(h.Text("vOut"), R"({"folders":["Shop","Tools","Empty"],"groups":{"Shop":["Tools"]}})");
    ASSERT_TRUE(h.SetJSON("vIn", R"({"folders":["shop","Extra",3],"groups":{"Empty":["Extra"],"Tools":["Shop"]}})"));
    ASSERT_EQ(h.Run("_8Z IMPORT EXPLORER GROUPS(vIn)\nvOut:=Json stringify(_8Z Export explorer groups)"), 0);
    // The groups file keeps the groups in name order, and a project numbers
    // them in file order as it reads them.
    EXPECT_EQ(h.Text("vOut"),
              R"({"folders":["Empty","Extra","Shop","Tools"],"groups":{"Empty":["Extra"],"Shop":["Tools"]}})");
    EXPECT_EQ(List(h, "METHOD GET PATHS(\"Shop\";1;$a)"), "ShopData|ShopLog|SayHello");
    const std::string file = ReadFile(fSources / "folders.json");
    EXPECT_NE(file.find("\"Extra\""), std::string::npos) << file;
}

// Another process holding a method (as an editor does) refuses a write at
// once in access mode 0; in mode 1 the writer waits, keeping the locks it
// took, so a third process finds the method list locked until the holder
// lets go and the waiting write goes through.
TEST_F(MethodAccess, LockedMethodsRefuseOrWaitByAccessMode)
{
    const int32_t id = MethodID("ShopData");
    ASSERT_GT(id, 0);
    const fs::path file = fSources / "Methods/ShopData.8zm";
    const std::string before = ReadFile(file);
    V8ZUserLockManager* manager = fDatabase->GetUserLockManager();
    V8ZUserLock* editor = manager->AcquireMultipleObjects("k", "e", nullptr, 0, {{"method", id}});
    ASSERT_NE(editor, nullptr);

    Harness h;
    Prepare(h);
    EXPECT_EQ(h.Run("METHOD SET ACCESS MODE(0)\nMETHOD SET CODE(\"ShopData\";\"vX:=1\")"), -9766);
    // An invalid mode keeps the one in place.
    EXPECT_EQ(h.Run("METHOD SET ACCESS MODE(5)\nMETHOD SET CODE(\"ShopData\";\"vX:=1\")"), -9766);
    EXPECT_EQ(ReadFile(file), before);

    std::atomic<int> waitingResult{1};
    std::thread waiter([&] {
        Harness w;
        w.SetTables(fDatabase);
        waitingResult = w.Run("METHOD SET ACCESS MODE(1)\nMETHOD SET CODE(\"ShopData\";\"vWaited:=1\")");
    });
    // The waiting writer holds the project method list while it waits: a
    // write of another method in mode 0 is refused.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!manager->IsLocked({"method_list", 0}) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(manager->IsLocked({"method_list", 0}));
    EXPECT_EQ(h.Run("METHOD SET ACCESS MODE(0)\nMETHOD SET CODE(\"ShopLog\";\"vLog:=1\")"), -9767);
    EXPECT_EQ(ReadFile(file), before);
    editor->Release();
    waiter.join();
    EXPECT_EQ(waitingResult.load(), 0);
    EXPECT_NE(ReadFile(file).find("vWaited:=1"), std::string::npos) << ReadFile(file);
    EXPECT_FALSE(manager->IsLocked({"method", id}));
    EXPECT_FALSE(manager->IsLocked({"method_list", 0}));
}

}   // namespace
}   // namespace ovak

namespace ovak {
namespace {

// Forms whose objects cannot all be named by a path stop a listing; what
// was listed before stays.
class BadForms : public MethodAccess {
protected:
    void AddFiles() override
    {
        WriteFile(
            fSources / "Forms/Twice/form.8ZForm",
            R"({"pages":[{"objects":{"b":{"method":"ObjectMethods/b.8zm"},"c":{"method":"ObjectMethods/c.8zm"}}},)"
            R"({"objects":{"b":{"method":"ObjectMethods/b.8zm"}}}]})");
        WriteFile(fSources / "Forms/Twice/ObjectMethods/b.8zm", "vB:=1\n");
        WriteFile(fSources / "Forms/Twice/ObjectMethods/c.8zm", "vC:=1\n");
        WriteFile(fSources / "TableForms/3/Nameless/form.8ZForm",
                  R"({"pages":[{"objects":{"x":{"name":"","method":"ObjectMethods/x.8zm"}}}]})");
    }
};

TEST_F(BadForms, TwoObjectsOfOneNameOrAnUnnamedObjectWithAMethodStopTheListing)
{
    Harness h;
    Prepare(h);
    int err = 0;
    EXPECT_EQ(List(h, "METHOD GET PATHS(4;$a)", &err),
              "[projectForm]/Order/{formMethod}|[projectForm]/Order/bOK|[projectForm]/Order/bCancel|"
              "[projectForm]/Twice/b|[projectForm]/Twice/c");
    EXPECT_EQ(err, -9802);
    EXPECT_EQ(List(h, "METHOD GET PATHS(16;$a)", &err), "[tableForm]/Customer/Entry/bSave");
    EXPECT_EQ(err, -9803);
}

TEST_F(MethodAccess, OddPathTextsAndAttributesLinesAreTakenAsTheyStand)
{
    Harness h;
    Prepare(h);
    // "%" with fewer than two characters after it is dropped; a decoded
    // "%2F" names a method with a slash; a path is only ever looked up by
    // name, never as a file.
    ASSERT_EQ(h.Run("OBJECT RESOLVE PATH(\"a%2\";vT;vPtr;vName;vObject)\nvN1:=vName\n"
                    "OBJECT RESOLVE PATH(\"a%2Fb/c\";vT;vPtr;vName;vObject)\nvN2:=vName"),
              0);
    EXPECT_EQ(h.Text("vN1"), "a2");
    EXPECT_EQ(h.Text("vN2"), "a/b");
    EXPECT_EQ(h.Run("METHOD GET CODE(\"../Methods/ShopLog\";vCode)"), -9768);
    EXPECT_EQ(h.Run("METHOD GET CODE(\"[trigger]/../Customer\";vCode)"), -9768);
    // An attributes line that is JSON but not an object is ignored.
    ASSERT_EQ(h.Run("METHOD SET CODE(\"ShopLog\";\"//%attributes = [1]\"+Character of code(13)+\"vL:=1\")"), 0);
    EXPECT_EQ(ReadFile(fSources / "Methods/ShopLog.8zm"), "//%attributes = {}\nvL:=1");
}

}   // namespace
}   // namespace ovak

namespace ovak {
namespace {

// A project writes only the comments of tables (trigger paths), in span
// text; any other path is refused, and a locked comment is not written.
TEST_F(MethodAccess, AProjectWritesOnlyTableCommentsThroughTriggerPaths)
{
    Harness h;
    Prepare(h);
    ASSERT_EQ(
        h.Run("METHOD SET COMMENTS(\"[trigger]/Product\";\"<span>Goods &amp; <span style=\"+Character of code(34)+"
              "\"font-weight:bold\"+Character of code(34)+\">prices</span></span>\")\n"
              "METHOD GET COMMENTS(\"[trigger]/Product\";vComment)\n"
              "METHOD GET COMMENTS(\"[trigger]/Customer\";vNone)\n"
              "METHOD GET COMMENTS(\"[projectForm]/Order/bOK\";vObject)\n"
              "METHOD GET COMMENTS(\"ShopLog\";vMethod)"),
        0);
    EXPECT_EQ(h.Text("vComment"), "<span>Goods &amp; <span style=\"font-weight:bold\">prices</span></span>");
    EXPECT_EQ(h.Text("vNone"), "");
    EXPECT_EQ(h.Text("vObject"), "");
    EXPECT_EQ(h.Text("vMethod"), "");
    struct Error {
        const char* fCode;
        int fError;
    } errors[] = {
        {"METHOD SET COMMENTS(\"ShopLog\";\"x\")", -9773},
        {"METHOD SET COMMENTS(\"[projectForm]/Order/{formMethod}\";\"x\")", -9773},
        {"METHOD SET COMMENTS(\"[databaseMethod]/onStartup\";\"x\")", -9773},
        {"METHOD GET COMMENTS(\"NoSuchMethod\";vC)", -9772},
        {"Declare text array($p;2)\nDeclare text array($c;1)\nMETHOD SET COMMENTS($p;$c)", 74},
    };
    for (const Error& e : errors) {
        SCOPED_TRACE(e.fCode);
        EXPECT_EQ(h.Run(e.fCode), e.fError);
    }
    // The table's definition held by another context (a structure editor):
    // refused at once in mode 0, nothing written.
    VRefPtr<CDB8ZBaseContext> editor(fDatabase->GetDB8ZBase()->NewContext(), false);
    VRefPtr<CDB8ZTable> table(fDatabase->GetCritHandle(2)->RetainDB8ZTable(), false);
    CDB8ZTableDefinitionLock* held = editor->LockTableDefinition(table.Get(), 0, 0, nullptr);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(h.Run("METHOD SET COMMENTS(\"[trigger]/Product\";\"<span>new</span>\")"), -9773);
    EXPECT_EQ(h.Run("Declare text array($p;1)\n$p{1}:=\"[trigger]/Product\"\nDeclare text array($c;1)\n"
                    "METHOD SET COMMENTS($p;$c)"),
              -9765);
    editor->UnlockTableDefinition(held);
    ASSERT_EQ(h.Run("METHOD GET COMMENTS(\"[trigger]/Product\";vComment)"), 0);
    EXPECT_EQ(h.Text("vComment"), "<span>Goods &amp; <span style=\"font-weight:bold\">prices</span></span>");
}

// The harness's root answered as the host's root while the test runs, and
// code written tokenized in the harness's language, as the application
// tokenizes in the language of its roots.
class StServedRoot {
public:
    explicit StServedRoot(VDBLanguageRoot& inRoot)
    {
        VDBLanguageRoot::SetHostRootProvider([root = &inRoot] { return root; });
        VFileMethodRepository::SetTokenizeLanguage(interp_test::EnglishLanguage());
    }
    ~StServedRoot()
    {
        VFileMethodRepository::SetTokenizeLanguage(nullptr);
        VDBLanguageRoot::SetHostRootProvider({});
    }
};

// Runs a method of the root by name, as a web request or another process
// does; the error of the run.
int32_t RunByName(Harness& ioHarness, const char* inName)
{
    champvar_template<256> result;
    result.fKind = CV_Undefined;
    const int32_t err = ioHarness.Context().ExecuteProjectMethod(VString(inName), 0, &result);
    DisposeCV(&result);
    return err;
}

// The root that serves the database keeps its copy of each method in step
// with the stored code: what runs by name, and what a call remembered before
// the edit runs, is what was last written; a method made by writing is there
// at once; one renamed, moved to the trash or deleted leaves its old name.
TEST_F(MethodAccess, EachEditOfTheStoredCodeReachesTheRootThatServesTheDatabase)
{
    Harness h;
    Prepare(h);
    StServedRoot served(h.Root());
    h.DeclareMethods({"SayHello", "Fresh", "Hello2"});
    // The copies the root was made with.
    h.AddMethod("SayHello", "vSaid:=1");
    h.AddMethod("[trigger]/Product", "vSaid:=1");
    h.AddMethod("onStartup", "vSaid:=1");
    ASSERT_EQ(h.Run("SayHello"), 0);
    const struct {
        const char* fEdit;
        const char* fMethod;
        double fSaid;
    } kWrites[] = {
        {"METHOD SET CODE(\"SayHello\";\"vSaid:=2\")", "SayHello", 2},
        {"METHOD SET CODE(\"Fresh\";\"vSaid:=3\")", "Fresh", 3},
        {"METHOD SET CODE(\"[trigger]/Product\";\"vSaid:=4\")", "[trigger]/Product", 4},
        {"METHOD SET CODE(\"[databaseMethod]/onStartup\";\"vSaid:=5\")", "onStartup", 5},
    };
    for (const auto& c : kWrites) {
        SCOPED_TRACE(c.fEdit);
        const uint32_t generation = h.Root().GetMethodsGeneration();
        ASSERT_EQ(h.Run(c.fEdit), 0);
        EXPECT_NE(h.Root().GetMethodsGeneration(), generation);
        ASSERT_EQ(h.Run("vSaid:=0"), 0);
        EXPECT_EQ(RunByName(h, c.fMethod), 0);
        EXPECT_EQ(h.Real("vSaid"), c.fSaid);
    }
    ASSERT_EQ(h.Run("vSaid:=0\nSayHello"), 0);
    EXPECT_EQ(h.Real("vSaid"), 2);
    // Shared with the components as the attributes say now, whether a code's
    // attributes line or the attribute command sets them.
    ASSERT_EQ(h.Run("METHOD SET CODE(\"SayHello\";\"//%attributes = {\"+Character of code(34)+\"shared\"+"
                    "Character of code(34)+\":true}\"+Character of code(13)+\"vSaid:=2\")"),
              0);
    EXPECT_TRUE(h.Root().IsMethodExported(VString("SayHello")));
    ASSERT_EQ(h.Run("METHOD SET ATTRIBUTE(\"SayHello\";5;False)"), 0);
    EXPECT_FALSE(h.Root().IsMethodExported(VString("SayHello")));
    // A method that writes its own code goes on with the code it started
    // with; its next call runs the new code.
    ASSERT_EQ(h.Run("METHOD SET CODE(\"Fresh\";\"METHOD SET CODE(\"+Character of code(34)+\"Fresh\"+"
                    "Character of code(34)+\";\"+Character of code(34)+\"vSaid:=3\"+Character of code(34)+\")\"+"
                    "Character of code(13)+\"vSaid:=vSaid+10\")"),
              0);
    ASSERT_EQ(h.Run("vSaid:=0\nFresh"), 0);
    EXPECT_EQ(h.Real("vSaid"), 10);
    ASSERT_EQ(h.Run("vSaid:=0\nFresh"), 0);
    EXPECT_EQ(h.Real("vSaid"), 3);

    // Renamed: the tokens go under the new name; in the trash or deleted:
    // gone from the root.
    VMethodList* list = fDatabase->GetProjectMethodList();
    ASSERT_TRUE(list->SetMethodName(MethodID("Fresh"), VString("Hello2"), nullptr));
    EXPECT_FALSE(h.Root().HasMethod(VString("Fresh")));
    ASSERT_EQ(h.Run("vSaid:=0\nHello2"), 0);
    EXPECT_EQ(h.Real("vSaid"), 3);
    const int32_t hello = MethodID("SayHello");
    ASSERT_TRUE(list->SetMethodTrashed(hello, VString("(SayHello)"), true, nullptr));
    EXPECT_FALSE(h.Root().HasMethod(VString("SayHello")));
    EXPECT_FALSE(h.Root().HasMethod(VString("(SayHello)")));
    ASSERT_NE(fDatabase->GetRepository()->DeleteMethodCode(MethodID("Hello2")), -1);
    EXPECT_FALSE(h.Root().HasMethod(VString("Hello2")));
}

}   // namespace
}   // namespace ovak
