// The method access commands on a binary database made in the test from a
// structure definition (two tables, the resources of a new structure): code
// created, read with its attributes line and written back as code
// resources, database methods and triggers, listings with the stamps of
// the resource store, attributes kept in the legacy records of the method
// list, and method and table comments.
#include <gtest/gtest.h>

#include <tuple>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "InterpreterHarness.h"
#include "database/V8ZUserLockManager.h"
#include "database/VDB8ZTableProxy.h"
#include "methods/GroupMgr.h"
#include "methods/VCommentManager.h"
#include "methods/VFileMethodRepository.h"
#include "methods/VMethodList_resource.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/engine/DB8Z.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"

namespace fs = std::filesystem;

namespace ovak {
namespace {

using interp_test::Harness;

// Drives the method access commands through a Harness tied to a freshly made database, then checks
// many of the effects a second way, in the resource store, the method list or the language root.
// The fixture builds the database for each of its tests and supplies the lookups: a name gives an
// identifier, which in turn finds the code resource, its stamp and the legacy record. In the
// fixture tests h.SetTables(fDatabase) comes before the first command, since the harness is
// constructed without a database. The group data reader is tested apart, on plain bytes.
constexpr uint32_t kCode = FourCC("CC8Z");

// A language text literal of any text: quotes and carriage returns become
// "Character of code" terms.
std::string Lit(const std::string& inText)
{
    // A quote closes the literal, is added by its code and opens a new literal, so a"b becomes
    // "a"+Character of code(34)+"b". Left as it is, the quote would end the literal too early.
    // Other characters are copied unchanged, and empty text gives an empty literal.
    std::string out = "\"";
    for (char c : inText) {
        if (c == '"')
            out += "\"+Character of code(34)+\"";
        else if (c == '\r')
            out += "\"+Character of code(13)+\"";
        else
            out += c;
    }
    return out + "\"";
}

// Each test gets its own database on disk, opened by SetUp before the body runs. A fatal failure
// in SetUp skips the body, so the tests use the pointers below without checking them again.
class BinaryMethodAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number and the test name keep the folders of parallel runs and of different
        // tests apart. What an earlier run may have left under the same name is removed first.
        fRoot = fs::temp_directory_path() / ("binary_method_access_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(fRoot);
        fs::create_directories(fRoot);
        // The stream is a temporary, closed at the end of this statement, so the definition is
        // complete on disk before it is read. The order of the tables matters: later tests count
        // on Customer being table 1 and Product table 2.
        std::ofstream(fRoot / "def.xml") << "<base name=\"Shop\"><table name=\"Customer\"><field name=\"ID\" "
                                            "type=\"4\"/></table><table name=\"Product\"><field name=\"Code\" "
                                            "type=\"4\"/></table></base>";
        auto structure = AdoptRef(new VFile(VFilePath(VString((fRoot / "Shop.8ZB").c_str()))));
        auto definition = AdoptRef(new VFile(VFilePath(VString((fRoot / "def.xml").c_str()))));
        ASSERT_TRUE(CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false));
        // The error state and the host database are shared by the whole process, so both are reset
        // between making the structure and opening it.
        VErrorContext::Current().Clear();
        erreure = 0;
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto data = AdoptRef(new VFile(VFilePath(VString((fRoot / "Shop.8ZD").c_str()))));
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(data.Get(), true);
        fDatabase = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        ASSERT_NE(fDatabase, nullptr);
        // Everything below needs the binary form: a project would not keep its methods in the
        // resource store that these tests inspect.
        ASSERT_FALSE(fDatabase->IsProject());
        fStore = fDatabase->GetFirstResourceContainer();
        ASSERT_NE(fStore, nullptr);
        // The cast gives null when the list is of another class, and the test then stops at the
        // check below.
        fList = dynamic_cast<VMethodList_resource*>(fDatabase->GetProjectMethodList());
        ASSERT_NE(fList, nullptr);
        // Processes for the tests that start one.
        if (V8ZTaskManager::Get() == nullptr) {
            // Done once for the process: the next test finds the task manager in place and skips
            // the block. The task layer is initialised first, then the manager is created, then
            // the processes.
            ASSERT_TRUE(VTaskMgr::Init());
            new V8ZTaskManager;
            initprocesses();
        }
        // A setting shared by the process, which TearDown takes back so that it does not reach
        // other tests.
        VFileMethodRepository::SetTokenizeLanguage(interp_test::EnglishLanguage());
    }
    void TearDown() override
    {
        VFileMethodRepository::SetTokenizeLanguage(nullptr);
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        fs::remove_all(fRoot);
    }

    // Gives 0 for a name the list does not know, which the tests use to show that a refused method
    // was not made.
    int32_t MethodID(const char* inName) const { return fList->GetMethodIDFromName(VString(inName)); }

    procrec Record(const char* inName) const
    {
        // The record starts zeroed and stays so when the method information is not of the resource
        // class or is null. An expected 0 therefore does not prove by itself that the method
        // exists.
        procrec record{};
        VRefPtr<VMethodInfo> info = AdoptRef(fList->RetainMethodInfo(MethodID(inName)));
        if (auto* legacy = dynamic_cast<VMethodInfo_resource*>(info.Get()))
            legacy->GetLegacyInfo(record);
        return record;
    }

    uint32_t CodeStamp(int32_t inID) const
    {
        // The result of the lookup is dropped and the stamp starts at 0, so the tests compare
        // stamps taken before and after a write rather than rely on one reading.
        uint32_t stamp = 0;
        (void)fStore->GetResStamp(kCode, inID, stamp);
        return stamp;
    }

    // Runs a listing into an array and hands back its elements joined by "|".
    std::string List(Harness& ioHarness, const std::string& inCall)
    {
        // inCall has to fill the array named aList, which is declared empty just before it.
        // Elements count from 1 and the bar goes in from the second on, so an empty listing gives
        // an empty text. A failed run is reported, but the test goes on.
        EXPECT_EQ(ioHarness.Run("Declare text array(aList;0)\n" + inCall +
                                "\nvAll:=\"\"\n"
                                "For($i;1;Array length(aList))\nIf($i>1)\nvAll:=vAll+\"|\"\nEnd if\n"
                                "vAll:=vAll+aList{$i}\nEnd for"),
                  0);
        return ioHarness.Text("vAll");
    }

    fs::path fRoot;
    V8ZDatabase_application* fDatabase = nullptr;
    // Borrowed from fDatabase, as fList is: both are asked of the open database and are not
    // released here.
    CPseudoResContainer* fStore = nullptr;
    VMethodList_resource* fList = nullptr;
};

// The two ends of an attributes line. kLine holds the opening brace and kTail the closing one, so
// a test puts only the JSON members between them.
const char kLine[] = "//%attributes = {";
const char kTail[] = "} comment added and reserved by 8Z.";

TEST_F(BinaryMethodAccess, CodeIsCreatedReadAndWrittenBackAsCodeResources)
{
    Harness h;
    h.SetTables(fDatabase);
    ASSERT_EQ(h.Run("METHOD SET CODE(\"Greet\";" + Lit("vGreet:=1\rIf(vGreet=1)\rvGreet:=2\rEnd if") + ")"), 0);
    const int32_t id = MethodID("Greet");
    // The identifier of the method in the list is also the identifier of its code resource, which
    // the next check confirms.
    ASSERT_NE(id, 0);
    EXPECT_TRUE(fStore->FindID(kCode, id));
    // The name is asked in lower case on purpose: the lookup ignores case.
    ASSERT_EQ(h.Run("METHOD GET CODE(\"greet\";vCode)"), 0);
    const std::string code = h.Text("vCode");
    // The attributes of its record, then the code indented by block.
    const std::string attributes = std::string(kLine) +
                                   "\"invisible\":false,\"publishedWeb\":false,\"publishedSoap\":false,"
                                   "\"publishedWsdl\":false,\"shared\":false,\"publishedSql\":false,"
                                   "\"executedOnServer\":false,\"preemptive\":\"indifferent\","
                                   "\"published8ZMobile\":{\"scope\":\"none\"},\"lang\":\"en\"" +
                                   kTail;
    // rfind from position 0 tests for a prefix. The source had no blank after If and no
    // indentation, so the text read back is rendered again from the stored code and is not a copy
    // of what was written.
    EXPECT_EQ(code.rfind(attributes + "\rvGreet:=1\rIf (vGreet=1)\r\tvGreet:=2\rEnd if", 0), 0u) << code;

    // Option 1: the tokenized rendering, command names with their numbers.
    ASSERT_EQ(h.Run("METHOD SET CODE(\"Sized\";\"vC:=Character of code(65)\")\nMETHOD GET CODE(\"Sized\";vPlain)\n"
                    "METHOD GET CODE(\"Sized\";vTokens;1)"),
              0);
    EXPECT_NE(h.Text("vPlain").find("\rvC:=Character of code(65)"), std::string::npos) << h.Text("vPlain");
    // Only the tokenized text carries the number of the command, as :C90 after its name. The
    // preceding check would fail if the plain reading had it too.
    EXPECT_NE(h.Text("vTokens").find("\rvC:=Character of code:C90(65)"), std::string::npos) << h.Text("vTokens");

    // Written back unchanged it reads the same, with one attributes line.
    ASSERT_EQ(h.Run("METHOD SET CODE(\"Greet\";vCode)\nMETHOD GET CODE(\"Greet\";vAgain)"), 0);
    // vCode already begins with an attributes line. Were that line stored as part of the code,
    // this reading would show it twice.
    EXPECT_EQ(h.Text("vAgain"), code);

    // An attributes line sets the flags of the record; the WSDL flag goes
    // on with the SOAP flag only.
    ASSERT_EQ(h.Run("METHOD SET CODE(\"Greet\";" +
                    Lit(std::string(kLine) + "\"invisible\":true,\"publishedSoap\":true,\"publishedWsdl\":true," +
                        "\"preemptive\":\"capable\"" + kTail + "\rvGreet:=3") +
                    ")\nMETHOD SET CODE(\"Other\";" +
                    Lit(std::string(kLine) + "\"publishedWsdl\":true" + kTail + "\rvOther:=1") + ")"),
              0);
    // Shows how the JSON values map onto the record: the flags become 1 and "capable" becomes 2.
    // Other asked for WSDL without SOAP, so its flag is still 0 although the write succeeded.
    procrec greet = Record("Greet");
    EXPECT_EQ(greet.invisible, 1);
    EXPECT_EQ(greet.webService, 1);
    EXPECT_EQ(greet.publishedWSDL, 1);
    EXPECT_EQ(greet.threadSafety, 2);
    EXPECT_EQ(Record("Other").publishedWSDL, 0);

    // Refused: another command language, nothing written; a bad attributes
    // line: the code is written, the record stays.
    const uint32_t before = CodeStamp(id);
    EXPECT_EQ(
        h.Run("METHOD SET CODE(\"Greet\";" + Lit(std::string(kLine) + "\"lang\":\"fr\"" + kTail + "\rvX:=9") + ")"),
        -9777);
    EXPECT_EQ(CodeStamp(id), before);
    ASSERT_EQ(h.Run("METHOD SET CODE(\"Greet\";" + Lit(std::string(kLine) + "oops\rvGreet:=4") + ")"), 0);
    EXPECT_GT(CodeStamp(id), before);
    EXPECT_EQ(Record("Greet").invisible, 1);
    ASSERT_EQ(h.Run("METHOD GET CODE(\"Greet\";vCode)"), 0);
    EXPECT_NE(h.Text("vCode").find("\rvGreet:=4"), std::string::npos) << h.Text("vCode");
    EXPECT_NE(h.Text("vCode").find("\"invisible\":true"), std::string::npos) << h.Text("vCode");

    // A method another holder has open is refused at once, nothing written.
    {
        V8ZUserLockManager* manager = fDatabase->GetUserLockManager();
        // The lock names the object by its kind and its method identifier, which is what the
        // command must find taken when it tries to write.
        V8ZUserLock* editor = manager->AcquireMultipleObjects("k", "e", nullptr, 0, {{"method", id}});
        ASSERT_NE(editor, nullptr);
        // Read while the lock is held, so an equal stamp afterwards can only mean that the refused
        // command wrote no code.
        const uint32_t held = CodeStamp(id);
        EXPECT_EQ(h.Run("METHOD SET ACCESS MODE(0)\nMETHOD SET CODE(\"Greet\";\"vX:=5\")"), -9766);
        EXPECT_EQ(CodeStamp(id), held);
        // Given back before the rest of the test, which goes on working with the same methods.
        editor->Release();
    }

    // Database methods and triggers are made by the host database.
    ASSERT_EQ(h.Run("METHOD SET CODE(\"[databaseMethod]/onStartup\";\"vStart:=1\")\n"
                    "METHOD SET CODE(\"[trigger]/Product\";\"vTrigger:=1\")\n"
                    "METHOD GET CODE(\"[trigger]/Product\";vTrigger)"),
              0);
    // Number 1 stands for onStartup here, and handle 2 is the Product table, second in the
    // definition. Both identifiers have to be set by the writes above.
    EXPECT_NE(fDatabase->GetDatabaseMethodID(1), 0);
    EXPECT_NE(fDatabase->GetTriggerMethodID(fDatabase->GetCritHandle(2)), 0);
    // A trigger has none of the flags of a project method, so its attributes line holds the
    // language alone.
    EXPECT_EQ(h.Text("vTrigger"), std::string(kLine) + "\"lang\":\"en\"" + kTail + "\rvTrigger:=1");

    // The first argument of METHOD GET PATHS is a sum of kinds: 31 asks for all five bits, while
    // 10 is 8+2 and leaves the project methods out. Project methods come first, in the order they
    // were made and not by name. The @ in "G@" stands for any ending.
    struct Case {
        const char* fCall;
        const char* fExpected;
    } lists[] = {
        {"METHOD GET PATHS(31;aList)", "Greet|Sized|Other|[databaseMethod]/onStartup|[trigger]/Product"},
        {"METHOD GET PATHS(10;aList)", "[databaseMethod]/onStartup|[trigger]/Product"},
        {"METHOD GET NAMES(aList;\"G@\")", "Greet"},
        {"FORM GET NAMES(aList)", ""},
    };
    for (const Case& c : lists) {
        SCOPED_TRACE(c.fCall);
        EXPECT_EQ(List(h, c.fCall), c.fExpected);
    }
    // The date of the last change of the code.
    ASSERT_EQ(h.Run("METHOD GET MODIFICATION DATE(\"Greet\";vDate;vTime)\nvToday:=(vDate=Current date)"), 0);
    EXPECT_TRUE(h.Bool("vToday"));

    // Two families of errors: -9768 when the path names something that is not there, such as a
    // database method or trigger that has no code yet, and -9776 when the name itself cannot be
    // used, because it begins with a digit or looks like a file path.
    struct Error {
        std::string fCode;
        int fError;
    } errors[] = {
        {"METHOD GET CODE(\"NoSuchMethod\";vCode)", -9768},
        {"METHOD GET CODE(\"[databaseMethod]/onExit\";vCode)", -9768},
        {"METHOD GET CODE(\"[trigger]/Customer\";vCode)", -9768},
        {"METHOD GET CODE(\"[projectForm]/Entry/{formMethod}\";vCode)", -9768},
        {"METHOD SET CODE(\"9Lives\";\"vX:=1\")", -9776},
        {"METHOD SET CODE(\"../../escape\";\"vX:=1\")", -9776},
    };
    for (const Error& e : errors) {
        SCOPED_TRACE(e.fCode);
        EXPECT_EQ(h.Run(e.fCode), e.fError);
    }
    EXPECT_EQ(MethodID("9Lives"), 0);
    // Greet, Sized and Other. The database method and the trigger have code resources too, but are
    // not counted in this list.
    EXPECT_EQ(fList->GetCount(), 3);
}

TEST_F(BinaryMethodAccess, AStampListsTheCodeResourcesChangedAfterItAndHandsBackTheStoreStamp)
{
    Harness h;
    h.SetTables(fDatabase);
    ASSERT_EQ(h.Run("METHOD SET CODE(\"One\";\"v1:=1\")\nMETHOD SET CODE(\"Two\";\"v2:=1\")\n"
                    "METHOD SET CODE(\"Three\";\"v3:=1\")"),
              0);
    // The stamp argument goes both ways: it limits the listing on the way in and receives the
    // stamp of the store on the way out. Starting at 0 lists all three methods. vFirst keeps the
    // first answer, because the second call writes to vStamp again.
    ASSERT_EQ(h.Run("Declare text array($a;0)\nvStamp:=0\nMETHOD GET PATHS(31;$a;vStamp)\nvAll:=Array length($a)\n"
                    "vFirst:=vStamp\nMETHOD GET PATHS(31;$a;vStamp)\nvAfter:=Array length($a)\n"
                    "METHOD SET CODE(\"Two\";\"v2:=2\")\nvSecond:=vFirst\nMETHOD GET PATHS(1;$a;vSecond)\n"
                    "vCount:=Array length($a)\nvOne:=$a{1}"),
              0);
    EXPECT_EQ(h.Real("vAll"), 3);
    // Three was written last, so the stamp of its code is the one the store had reached when the
    // listing was made.
    EXPECT_EQ(h.Real("vFirst"), double(CodeStamp(MethodID("Three"))));
    // Asked again with the stamp just received, the listing is empty: a resource must have a
    // greater stamp to appear, not an equal one.
    EXPECT_EQ(h.Real("vAfter"), 0);
    // After Two is written again, the listing from vFirst holds that method alone.
    EXPECT_EQ(h.Real("vCount"), 1);
    EXPECT_EQ(h.Text("vOne"), "Two");
    EXPECT_EQ(h.Real("vSecond"), double(fStore->GetDatabaseStamp()));
    EXPECT_GT(h.Real("vSecond"), h.Real("vFirst"));
}

TEST_F(BinaryMethodAccess, AttributesGoIntoTheLegacyRecords)
{
    Harness h;
    h.SetTables(fDatabase);
    ASSERT_EQ(h.Run("METHOD SET CODE(\"Api\";\"vApi:=1\")"), 0);
    // Each call puts the JSON into vSet and applies it to Api. vSet keeps the last object, which
    // the call on an unknown method at the end uses again.
    auto set = [&](const std::string& inJSON) {
        EXPECT_TRUE(h.SetJSON("vSet", inJSON.c_str()));
        return h.Run("METHOD SET ATTRIBUTES(\"Api\";vSet)");
    };
    // A scope of a table that names no table leaves the REST part as it is.
    ASSERT_EQ(set("{\"published8ZMobile\":{\"scope\":\"table\"}}"), 0);
    EXPECT_EQ(Record("Api").restMode, 0);
    // The table is given in lower case and found all the same. The record keeps its number, 2, not
    // its name.
    ASSERT_EQ(set("{\"published8ZMobile\":{\"scope\":\"currentRecord\",\"table\":\"product\"}}"), 0);
    EXPECT_EQ(Record("Api").restMode, 2);
    EXPECT_EQ(Record("Api").restTable, 2);
    ASSERT_EQ(set("{\"published8ZMobile\":{\"scope\":\"sometimes\",\"table\":\"Customer\"},\"shared\":true}"), 0);
    // An unknown scope leaves the whole REST part alone: the mode stays 2 even though a valid
    // table came with it. The rest of the same object is still applied, as the shared flag shows.
    EXPECT_EQ(Record("Api").restMode, 2);
    EXPECT_EQ(Record("Api").exported, 1);
    // The object already has a member of its own. The command adds the attributes to it and must
    // keep that member, so "mine" comes first in the text below.
    ASSERT_TRUE(h.SetJSON("vRead", R"({"mine":1})"));
    ASSERT_EQ(h.Run("METHOD GET ATTRIBUTES(\"Api\";vRead)\nvText:=Json stringify(vRead)"), 0);
    // The table comes back as the structure spells it, "Product", although it was set as
    // "product". Unlike the attributes line of the code, this object has no "lang" member.
    EXPECT_EQ(h.Text("vText"),
              R"({"mine":1,"invisible":false,"publishedWeb":false,"publishedSoap":false,"publishedWsdl":false,)"
              R"("shared":true,"publishedSql":false,"executedOnServer":false,"preemptive":"indifferent",)"
              R"("published8ZMobile":{"scope":"currentRecord","table":"Product"}})");
    ASSERT_EQ(set("{\"published8ZMobile\":{\"scope\":\"none\"}}"), 0);
    // Scope "none" clears the table number together with the mode, so no old table is left behind
    // in the record.
    EXPECT_EQ(Record("Api").restMode, 0);
    EXPECT_EQ(Record("Api").restTable, 0);

    // Single attributes: WSDL stays off while SOAP is off; SOAP off turns
    // it off again.
    ASSERT_EQ(h.Run("METHOD SET ATTRIBUTE(\"Api\";4;True)\nvWsdl:=METHOD Get attribute(\"Api\";4)"), 0);
    EXPECT_FALSE(h.Bool("vWsdl"));
    // Several attributes go in one call as number and value pairs. With 3 switched on in the same
    // call, 4 now holds.
    ASSERT_EQ(h.Run("METHOD SET ATTRIBUTE(\"Api\";3;True;4;True;1;True)\nvWsdl:=METHOD Get attribute(\"Api\";4)"), 0);
    EXPECT_TRUE(h.Bool("vWsdl"));
    EXPECT_EQ(Record("Api").invisible, 1);
    ASSERT_EQ(h.Run("METHOD SET ATTRIBUTE(\"Api\";3;False)\nvWsdl:=METHOD Get attribute(\"Api\";4)"), 0);
    EXPECT_FALSE(h.Bool("vWsdl"));
    EXPECT_EQ(Record("Api").publishedWSDL, 0);
    // An attribute number the command does not take gives -9769, and a method that does not exist
    // gives -9768.
    EXPECT_EQ(h.Run("METHOD SET ATTRIBUTE(\"Api\";6;True)"), -9769);
    EXPECT_EQ(h.Run("METHOD SET ATTRIBUTES(\"Nobody\";vSet)"), -9768);
}

// Reads a folder resource back as 32-bit words, so that a test can compare its exact content. A
// resource that cannot be read gives an empty vector, which differs from an empty folder: that one
// still has its first word and its end mark.
std::vector<int32_t> Words(CPseudoResContainer* inStore, int32_t inID)
{
    VBlobWithPtr blob;
    if (inStore->GetResBlob(GroupMgr::kGroupResourceType, inID, false, blob, nullptr) != 0)
        return {};
    // The division drops a tail shorter than one word, and the copy below takes the same rounded
    // size, so it never reads past the blob.
    std::vector<int32_t> words(blob.GetSize() / 4);
    std::memcpy(words.data(), blob.GetDataPtr(), words.size() * 4);
    return words;
}

// Folders are "#GRP" resources: listed, named in the attributes line, moved
// into, exported and imported; a member that names no object of the
// database (form 3) is not kept by a rewrite.
TEST_F(BinaryMethodAccess, FoldersAreGroupResourcesOfTheStore)
{
    Harness h;
    h.SetTables(fDatabase);
    ASSERT_EQ(h.Run("METHOD SET CODE(\"Greet\";\"vG:=1\")\nMETHOD SET CODE(\"Spare\";\"vS:=1\")\n"
                    "METHOD SET CODE(\"[trigger]/Product\";\"vT:=1\")"),
              0);
    const int32_t greet = MethodID("Greet");
    // Writes the words as they stand, then gives the resource its name, which is the name of the
    // folder. A failed ASSERT in here leaves only the lambda; the test itself continues.
    auto addGroup = [&](int32_t inID, const char* inName, std::vector<int32_t> inWords) {
        ASSERT_EQ(fStore->AddResData(inWords.data(), int32_t(inWords.size() * 4), GroupMgr::kGroupResourceType, inID,
                                     nullptr, nullptr, true),
                  0);
        ASSERT_EQ(fStore->SetResName(GroupMgr::kGroupResourceType, inID, VString(inName)), 0);
    };
    // The data is 251, then pairs of kind and identifier, then -1. Here they read as table 2, form
    // 3, the method Greet and sub-folder 6, so kind 1 is a table, 2 a method, 23 a folder and 24 a
    // form.
    addGroup(5, "Shop", {251, 1, 2, 24, 3, 2, greet, 23, 6, -1});
    addGroup(6, "Tools", {251, -1});
    // Folder 0 exists in the store but must not show up in the listing below.
    addGroup(0, "Trash", {251, -1});

    EXPECT_EQ(List(h, "METHOD GET FOLDERS(aList)"), "Shop|Tools");
    // The folder is found whatever the case of its name. Its table member stands for the trigger
    // of that table, and the method is listed first although the table precedes it in the data.
    EXPECT_EQ(List(h, "METHOD GET PATHS(\"shop\";31;aList)"), "Greet|[trigger]/Product");
    ASSERT_EQ(h.Run("METHOD GET CODE(\"Greet\";vCode)"), 0);
    EXPECT_NE(h.Text("vCode").find("\"folder\":\"Shop\",\"lang\":\"en\"}"), std::string::npos) << h.Text("vCode");

    // Moved into Tools: Shop keeps its table.
    ASSERT_EQ(h.Run("METHOD SET ATTRIBUTE(\"Greet\";1024;\"Tools\")\n"
                    "METHOD SET CODE(\"Made\";" +
                    Lit(std::string(kLine) + "\"folder\":\"Tools\"" + kTail + "\rvM:=1") + ")"),
              0);
    // Two pairs have gone: the method, because it moved, and form 3, because the rewrite found no
    // such object. Table 2 and sub-folder 6 keep their order.
    EXPECT_EQ(Words(fStore, 5), (std::vector<int32_t>{251, 1, 2, 23, 6, -1}));
    // Both routes end in the same resource: Greet came in by the attribute 1024 and Made by the
    // folder named in its attributes line.
    EXPECT_EQ(Words(fStore, 6), (std::vector<int32_t>{251, 2, greet, 2, MethodID("Made"), -1}));
    EXPECT_EQ(List(h, "METHOD GET PATHS(\"Tools\";1;aList)"), "Greet|Made");

    // The tree goes out as folder names and nesting, and comes back.
    ASSERT_EQ(h.Run("vOut:=Json stringify(_8Z Export explorer groups)"), 0);
    // A folder without sub-folders, such as Tools, appears under "folders" but has no entry under
    // "groups".
    EXPECT_EQ(h.Text("vOut"), R"({"folders":["Shop","Tools"],"groups":{"Shop":["Tools"]}})");
    // New goes into Tools; Shop cannot go into New, which it holds.
    ASSERT_TRUE(h.SetJSON("vIn", R"({"folders":["New","Shop"],"groups":{"Tools":["New"],"New":["Shop"],"None":[]}})"));
    ASSERT_EQ(h.Run("_8Z IMPORT EXPLORER GROUPS(vIn)\nvOut:=Json stringify(_8Z Export explorer groups)"), 0);
    // Folders go in identifier order: the new one has a free identifier.
    const int32_t fresh = fStore->GetResID(GroupMgr::kGroupResourceType, VString("New"));
    // The store chooses the identifier, so the test only asks that it is positive and not one of
    // the two in use.
    ASSERT_TRUE(fresh > 0 && fresh != 5 && fresh != 6) << fresh;
    // The place of New in the list depends on that number: below 5 it comes before Shop, otherwise
    // it comes after Tools, whose identifier is 6.
    const std::string folders = fresh < 5 ? R"(["New","Shop","Tools"])" : R"(["Shop","Tools","New"])";
    EXPECT_EQ(h.Text("vOut"), R"({"folders":)" + folders + R"(,"groups":{"Shop":["Tools"],"Tools":["New"]}})");
    EXPECT_EQ(Words(fStore, fresh), (std::vector<int32_t>{251, -1}));
    // The new sub-folder is added behind the methods Tools already had, and the end mark stays
    // last.
    EXPECT_EQ(Words(fStore, 6), (std::vector<int32_t>{251, 2, greet, 2, MethodID("Made"), 23, fresh, -1}));
}

// Folder resources that hold each other, or name one method twice, read as
// a tree: the first folder keeps the sub-folder and the method.
TEST_F(BinaryMethodAccess, FolderResourcesThatMakeALoopReadAsATree)
{
    Harness h;
    h.SetTables(fDatabase);
    ASSERT_EQ(h.Run("METHOD SET CODE(\"Greet\";\"vG:=1\")"), 0);
    const int32_t greet = MethodID("Greet");
    // Folder 7 holds folder 8, which in turn names 7, the same method and itself. Followed
    // blindly, these links would never end.
    for (const auto& [id, name, words] : {std::tuple{7, "A", std::vector<int32_t>{251, 23, 8, 2, greet, -1}},
                                          std::tuple{8, "B", std::vector<int32_t>{251, 23, 7, 2, greet, 23, 8, -1}}}) {
        ASSERT_EQ(fStore->AddResData(words.data(), int32_t(words.size() * 4), GroupMgr::kGroupResourceType, id, nullptr,
                                     nullptr, true),
                  0);
        ASSERT_EQ(fStore->SetResName(GroupMgr::kGroupResourceType, id, VString(name)), 0);
    }
    ASSERT_EQ(h.Run("vOut:=Json stringify(_8Z Export explorer groups)"), 0);
    // A is read first and gets both B and the method. The claims of B on A, on itself and on Greet
    // are dropped, so its own list below is empty.
    EXPECT_EQ(h.Text("vOut"), R"({"folders":["A","B"],"groups":{"A":["B"]}})");
    EXPECT_EQ(List(h, "METHOD GET PATHS(\"A\";1;aList)"), "Greet");
    EXPECT_EQ(List(h, "METHOD GET PATHS(\"B\";1;aList)"), "");
}

TEST(GroupResource, ItsDataIsReadInEitherByteOrderAndRefusedWhenMalformed)
{
    // Builds the bytes of a resource from words, turning each word round when asked, so both byte
    // orders can be tested on any machine.
    auto bytes = [](std::vector<int32_t> inWords, bool inSwap) {
        std::vector<uint8_t> out(inWords.size() * 4);
        for (size_t i = 0; i < inWords.size(); ++i) {
            uint32_t w = uint32_t(inWords[i]);
            if (inSwap)
                w = __builtin_bswap32(w);
            std::memcpy(out.data() + i * 4, &w, 4);
        }
        return out;
    };
    using Pairs = std::vector<std::pair<int32_t, int32_t>>;
    Pairs pairs;
    for (bool swap : {false, true}) {
        SCOPED_TRACE(swap);
        // Kind 7 is not a known one, so reading ends there and the pair 23, 5 behind it is lost,
        // although 23 is a valid kind. There is no -1 either: the end of the data is enough.
        const std::vector<uint8_t> data = bytes({251, 1, 3, 2, 40, 7, 9, 23, 5}, swap);
        ASSERT_TRUE(GroupMgr::ReadGroupData(data.data(), data.size(), swap, pairs));
        // pairs is used again for the second byte order, so an equal result there also shows that
        // the reader empties the vector before filling it.
        EXPECT_EQ(pairs, (Pairs{{1, 3}, {2, 40}}));   // stops at kind 7
    }
    const std::vector<uint8_t> empty = bytes({251, -1}, false);
    EXPECT_TRUE(GroupMgr::ReadGroupData(empty.data(), empty.size(), false, pairs));
    EXPECT_TRUE(pairs.empty());
    const std::vector<uint8_t> half = bytes({251, 2, 8}, false);   // a pair cut short is not read
    // The data has 12 bytes and 10 are passed: a size that is not a whole number of words is
    // refused. With 8 bytes the words are whole but the kind 2 has no identifier, so the data is
    // accepted and yields no pair.
    EXPECT_TRUE(GroupMgr::ReadGroupData(half.data(), half.size() - 2, false, pairs) == false);
    EXPECT_TRUE(GroupMgr::ReadGroupData(half.data(), 8, false, pairs));
    EXPECT_TRUE(pairs.empty());
    // The first word must be 251. With 250 the data is refused, whatever follows it.
    const std::vector<uint8_t> marker = bytes({250, 2, 8}, false);
    EXPECT_FALSE(GroupMgr::ReadGroupData(marker.data(), marker.size(), false, pairs));
    EXPECT_FALSE(GroupMgr::ReadGroupData(marker.data(), 4, false, pairs));
}

// The access and owner groups of a record are written and read by name
// through the security manager; an unknown name keeps the group.
TEST_F(BinaryMethodAccess, GroupsOfTheRecordsGoByName)
{
    constexpr int32_t kClerks = 15003;
    constexpr int32_t kOwners = 15004;
    VRefPtr<VSecurityManager> security(new VSecurityManager(false), false);
    // The last argument is the default owner group of the user, which the method made by the
    // process at the end of this test has to receive.
    ASSERT_TRUE(security->_AddUser(3, VString("clerk"), VString(), kOwners));
    ASSERT_TRUE(security->_AddGroup(kClerks, VString("clerks"), {3}));
    ASSERT_TRUE(security->_AddGroup(kOwners, VString("owners"), {3}));
    SetSecurityManager(security.Get());
    Harness h;
    h.SetTables(fDatabase);
    ASSERT_EQ(h.Run("METHOD SET CODE(\"Guarded\";\"vG:=1\")"), 0);
    ASSERT_TRUE(h.SetJSON("vSet", R"({"access":"Clerks","owner":"owners"})"));
    ASSERT_EQ(h.Run("METHOD SET ATTRIBUTES(\"Guarded\";vSet)"), 0);
    // codePass holds the access group and modifPass the owner group, both as numbers. "Clerks"
    // matched the group "clerks", so case does not count here either.
    EXPECT_EQ(Record("Guarded").codePass, kClerks);
    EXPECT_EQ(Record("Guarded").modifPass, kOwners);
    // A name no group has is passed over without an error, which is why the record is checked
    // again after the call.
    ASSERT_TRUE(h.SetJSON("vSet", R"({"access":"nobody we know"})"));
    ASSERT_EQ(h.Run("METHOD SET ATTRIBUTES(\"Guarded\";vSet)\nMETHOD GET CODE(\"Guarded\";vCode)"), 0);
    EXPECT_EQ(Record("Guarded").codePass, kClerks);
    // The attributes line names them first; written back it keeps them.
    EXPECT_EQ(h.Text("vCode").rfind(std::string(kLine) + "\"access\":\"clerks\",\"owner\":\"owners\",\"invisible\"", 0),
              0u)
        << h.Text("vCode");
    ASSERT_EQ(h.Run("METHOD SET CODE(\"Guarded\";vCode)"), 0);
    EXPECT_EQ(Record("Guarded").codePass, kClerks);
    EXPECT_EQ(Record("Guarded").modifPass, kOwners);
    EXPECT_EQ(Record("Guarded").modifPass, kOwners);

    // A new method written without attributes belongs to the default owner
    // group of the user whose process makes it.
    h.AddMethod("maker", "vTurns:=0\nRepeat\nvTurns:=vTurns+1\nDelay process(Current process number;1)\n"
                         "Until (<>vGo | (vTurns>300))\nMETHOD SET CODE(\"Made\";\"vM:=1\")\n<>vDone:=True");
    ASSERT_EQ(h.Run("<>vGo:=False\n<>vDone:=False\nvP:=Start new process(\"maker\";0;\"maker\")"), 0);
    VRefPtr<VSecurityToken> clerk(security->RetainToken(3), false);
    {
        VRefPtr<V8ZTaskConcrete> maker = AdoptRef(Get8ZTask(int32_t(h.Real("vP"))));
        ASSERT_NE(maker, nullptr);
        // The login belongs to the process and not to the harness, so it must be in place before
        // <>vGo is raised below.
        VSecurityManager::_SetLoginToken(maker.Get(), clerk.Get());
    }
    ASSERT_EQ(h.Run("<>vGo:=True\nvTurns:=0\nRepeat\nvTurns:=vTurns+1\nDelay process(Current process number;1)\n"
                    "Until (<>vDone | (vTurns>300))"),
              0);
    // Tells a finished process from a wait that merely ran out of turns; without it, the checks
    // below could read a method not yet made.
    EXPECT_TRUE(h.Bool("<>vDone"));
    EXPECT_EQ(Record("Made").modifPass, kOwners);
    // Only the owner comes from the user. The access group stays 0, as none was given.
    EXPECT_EQ(Record("Made").codePass, 0);
    // Taken back while the manager is still alive, since the reference held by this test ends with
    // it.
    SetSecurityManager(nullptr);
}

TEST_F(BinaryMethodAccess, MethodCommentsAreResourcesAndTableCommentsLiveInTheStructure)
{
    Harness h;
    h.SetTables(fDatabase);
    ASSERT_EQ(h.Run("METHOD SET CODE(\"Noted\";\"vN:=1\")"), 0);
    // Nested tags, quotes and an escaped ampersand show that the comment comes back exactly as it
    // was given.
    const std::string span = "<span>Totals &amp; <span style=\"font-weight:bold\">taxes</span></span>";
    ASSERT_EQ(h.Run("METHOD SET COMMENTS(\"Noted\";" + Lit(span) +
                    ")\n"
                    "METHOD SET COMMENTS(\"[trigger]/Customer\";\"<span>People</span>\")\n"
                    "METHOD GET COMMENTS(\"noted\";vMethod)\nMETHOD GET COMMENTS(\"[trigger]/Customer\";vTable)"),
              0);
    // The table comment is addressed by the path of its trigger, even though Customer has no
    // trigger here.
    EXPECT_EQ(h.Text("vMethod"), span);
    EXPECT_EQ(h.Text("vTable"), "<span>People</span>");
    // The method's comment is its record in the store.
    VBlobWithPtr blob;
    ASSERT_EQ(fStore->GetResBlob(VCommentManager::kMethodComment, MethodID("Noted"), false, blob, nullptr), 0);
    VString stored;
    // The resource has a format of its own, so it is decoded before it is compared with the text.
    ASSERT_TRUE(VCommentManager::GetRtfFromData(blob.GetDataPtr(), blob.GetSize(), VCommentManager::kMethodComment,
                                                stored, false));
    EXPECT_EQ(stored.ToStdString(), span);
    // A table whose definition another context holds keeps its comment.
    {
        // A second context of the same base plays the other editor, as a definition lock belongs
        // to the context that took it.
        VRefPtr<CDB8ZBaseContext> editor(fDatabase->GetDB8ZBase()->NewContext(), false);
        VRefPtr<CDB8ZTable> table(fDatabase->GetCritHandle(1)->RetainDB8ZTable(), false);
        CDB8ZTableDefinitionLock* held = editor->LockTableDefinition(table.Get(), 0, 0, nullptr);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(h.Run("METHOD SET COMMENTS(\"[trigger]/Customer\";\"<span>Lost</span>\")"), -9773);
        // The array form meets the same lock but reports -9765, where the single form gives -9773.
        EXPECT_EQ(h.Run("Declare text array($p;1)\n$p{1}:=\"[trigger]/Customer\"\nDeclare text array($c;1)\n"
                        "$c{1}:=\"x\"\nMETHOD SET COMMENTS($p;$c)"),
                  -9765);
        editor->UnlockTableDefinition(held);
    }
    ASSERT_EQ(h.Run("METHOD GET COMMENTS(\"[trigger]/Customer\";vTable)"), 0);
    // Neither "Lost" nor "x" was written. The lock is released first, so the reading itself does
    // not depend on it.
    EXPECT_EQ(h.Text("vTable"), "<span>People</span>");
    // An unknown method gives a different error for reading, -9772, than for writing, -9773; the
    // latter is also the answer for the locked table above.
    EXPECT_EQ(h.Run("METHOD GET COMMENTS(\"Nobody\";vMethod)"), -9772);
    EXPECT_EQ(h.Run("METHOD SET COMMENTS(\"Nobody\";\"x\")"), -9773);
}

// The harness's root answered as the host's root while the test runs.
class StServedBinaryRoot {
public:
    // The provider keeps only a pointer, so the root has to outlive this object. In the test the
    // harness is declared first and is therefore destroyed last. The destructor leaves an empty
    // provider, not the one that was set before.
    explicit StServedBinaryRoot(VDBLanguageRoot& inRoot)
    {
        VDBLanguageRoot::SetHostRootProvider([root = &inRoot] { return root; });
    }
    ~StServedBinaryRoot() { VDBLanguageRoot::SetHostRootProvider({}); }
};

// The code resources written, made, moved to the trash or deleted reach the
// root that serves the binary database: a method run by name runs the code
// read back from its resource.
TEST_F(BinaryMethodAccess, EachEditOfTheCodeResourcesReachesTheRootThatServesTheDatabase)
{
    Harness h;
    h.SetTables(fDatabase);
    StServedBinaryRoot served(h.Root());
    // Runs a method of the served root by name and gives back the number it left in vSaid. The
    // variable is set to 0 first, so an answer left by the preceding case cannot pass for a new
    // one. A failed call gives -1, which no method here writes.
    auto runByName = [&h](const char* inName) {
        champvar_template<256> result;
        // The result cell is marked undefined before the call and disposed of after it, whether
        // the call succeeded or not.
        result.fKind = CV_Undefined;
        EXPECT_EQ(h.Run("vSaid:=0"), 0);
        const int32_t err = h.Context().ExecuteProjectMethod(VString(inName), 0, &result);
        DisposeCV(&result);
        return err == 0 ? h.Real("vSaid") : -1.0;
    };
    // Each write stores a different number, so old code gives itself away: a root that still had
    // the first version of Tool would answer 1 where 2 is expected. The second write of each pair
    // tests replacing, the first tests adding. The root knows the database method by its bare
    // name, but the trigger by its whole path.
    const struct {
        const char* fEdit;
        const char* fMethod;
        double fSaid;
    } kWrites[] = {
        // Made, then written again.
        {"METHOD SET CODE(\"Tool\";\"vSaid:=1\")", "Tool", 1},
        {"METHOD SET CODE(\"Tool\";\"vSaid:=2\")", "Tool", 2},
        {"METHOD SET CODE(\"[databaseMethod]/onExit\";\"vSaid:=3\")", "onExit", 3},
        {"METHOD SET CODE(\"[databaseMethod]/onExit\";\"vSaid:=4\")", "onExit", 4},
        {"METHOD SET CODE(\"[trigger]/Product\";\"vSaid:=5\")", "[trigger]/Product", 5},
        {"METHOD SET CODE(\"[trigger]/Product\";\"vSaid:=6\")", "[trigger]/Product", 6},
    };
    for (const auto& c : kWrites) {
        SCOPED_TRACE(c.fEdit);
        ASSERT_EQ(h.Run(c.fEdit), 0);
        EXPECT_EQ(runByName(c.fMethod), c.fSaid);
    }
    // A trigger deleted, a method moved to the trash: gone from the root.
    (void)fDatabase->DeleteTrigger(fDatabase->GetCritHandle(2), nullptr);
    EXPECT_FALSE(h.Root().HasMethod(VString("[trigger]/Product")));
    // Moving to the trash also renames the method, so both names are looked up: the old one must
    // be gone, and the new one must not become callable.
    ASSERT_TRUE(fList->SetMethodTrashed(MethodID("Tool"), VString("(Tool)"), true, nullptr));
    EXPECT_FALSE(h.Root().HasMethod(VString("Tool")));
    EXPECT_FALSE(h.Root().HasMethod(VString("(Tool)")));
}

}   // namespace
}   // namespace ovak
