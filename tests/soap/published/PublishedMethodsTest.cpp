// Published methods of a small project folder: prototypes read from the
// methods' code, the name check and its error text, "webservices.json" for
// compiled mode, the "PrTo" resource form, the refresh by the method file's
// date and the hash table of cells.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "project/V8ZProject.h"
#include "clientserver/V8ZControllerTask.h"
#include "database/VDBStructureNotices.h"
#include "database/V8ZDatabase.h"
#include "methods/V8ZRepository.h"
#include "methods/VDatabaseMethods.h"
#include "methods/VFileMethodRepository.h"
#include "methods/VMethodList_json.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VValueBag.h"
#include "database/V8ZDatabaseAccess.h"
#include "soap/VProcInfoManager.h"
#include "soap/VSOAPServer.h"
#include "tests/interpreter/support/InterpreterHarness.h"

using namespace ovak;

namespace {

namespace fs = std::filesystem;

// IsProject depends on the attached project, so its answer is meaningful once Open has run
// _Init_Project on the project file.
class ProjectDatabase : public V8ZDatabase {
public:
    bool IsProject() const override { return GetProject() != nullptr; }
};

// Goes first in a method file and ends with a line feed, so the method's code starts on the second
// line. Setting both flags matters: Hidden below carries publishedSoap alone and is expected to
// stay out of the published list.
const char kAttributes[] = "//%attributes = {\"publishedSoap\":true,\"publishedWsdl\":true}\n";

// A project folder with web service methods, opened as a database with its
// method repository and catalogue.
class PublishedProject {
public:
    explicit PublishedProject(bool inCompiled)
    {
        // Set before Open, so the language is in place before the repository reads a method file.
        VFileMethodRepository::SetTokenizeLanguage(interp_test::EnglishLanguage());
        std::string pattern = (fs::temp_directory_path() / "soapprojXXXXXX").string();
        // mkdtemp replaces the six X characters in place, hence the writable buffer from data().
        // ADD_FAILURE is used because googletest's ASSERT macros return from the function and do
        // not compile in a constructor.
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "no temporary folder";
        fRoot = pattern;
        fs::create_directories(Methods());
        Write(fRoot / "Project" / "Shop.8ZProject", "{}");
        // Each line feeds one case: $1 is typed by its declaration, $0 gets the name "total", vOut
        // is a variable rather than a parameter, and $2 is sent with the same last argument 2 as
        // the outputs yet must still come out as an input.
        Write(Methods() / "Totals.8zm", std::string(kAttributes) + "Declare longint($1)\n"
                                                                   "Send soap arg($0;9;2;\"total\")\n"
                                                                   "Send soap arg(vOut;33;2)\n"
                                                                   "Send soap arg($2;9;2)\n"
                                                                   "$0:=$1+$2\n");
        // No parameter is declared here. Assigning $0 alone adds no argument, so the tests expect
        // a cell with an empty list.
        Write(Methods() / "Ping.8zm", std::string(kAttributes) + "$0:=1\n");
        Write(Methods() / "Hidden.8zm", "//%attributes = {\"publishedSoap\":true}\nDeclare text($1)\n");
        // The leading digit is the point: an XML name cannot start with one, so this method must
        // fail the name check despite having both flags.
        Write(Methods() / "1Bad.8zm", std::string(kAttributes) + "$0:=1\n");
        Write(Methods() / "Plain.8zm", "Declare longint($1)\n");
        Open(inCompiled);
    }
    ~PublishedProject()
    {
        // Close comes first so that the database and repository are gone before their folder is
        // deleted. The error context is cleared because it outlives this object and would carry
        // errors into the next test.
        Close();
        VErrorContext::Current().Clear();
        std::error_code ec;
        // The overload with an error code reports a failed removal through ec instead of throwing
        // out of a destructor.
        fs::remove_all(fRoot, ec);
    }
    // Can be called again after Close to reopen the same folder, for example in the other mode.
    // The database comes first, then its project, since the repository is created from both; the
    // method source comes last, as it wraps the repository.
    void Open(bool inCompiled)
    {
        fDatabase = AdoptRef(new ProjectDatabase());
        VFile projectFile(VFilePath(VString((fRoot / "Project" / "Shop.8ZProject").string().c_str())));
        EXPECT_TRUE(fDatabase->_Init_Project(&projectFile));
        fDatabase->SetCompiled(inCompiled);
        // The catalogue is read from the method files either way: only the
        // database's mode tells the published methods where to look.
        fRepository = AdoptRef(V8ZRepository_file::Create(fDatabase.Get(), fDatabase->GetProject(), false));
        fList = fRepository->CreateProjectMethodList(false);
        // The repository and the database share this one list through raw pointers, so Close has
        // to clear both.
        fRepository->SetMethodList(fList);
        fDatabase->SetProjectMethodList(fList);   // the database owns it
        fSource = std::make_unique<VRepositoryDatabaseMethods>(fRepository.Get());
        SetDatabaseMethods(fDatabase.Get(), fSource.get());
    }
    void Close()
    {
        // Lets a test call Close itself: the destructor's later call then finds no database and
        // returns.
        if (!fDatabase)
            return;
        // The manager goes while the database it is looked up by still exists. The source is then
        // unregistered before reset destroys it, and the repository drops the list before the
        // database, its owner, does, so none of them is left with a dangling pointer.
        Soap_ReleaseProcInfoManager(fDatabase.Get());
        SetDatabaseMethods(fDatabase.Get(), nullptr);
        fRepository->SetMethodList(nullptr);
        fDatabase->SetProjectMethodList(nullptr);
        fSource.reset();
        fList = nullptr;
        fRepository = nullptr;
        fDatabase = nullptr;
    }
    fs::path Methods() const { return fRoot / "Project" / "Sources" / "Methods"; }
    static void Write(const fs::path& inPath, const std::string& inText)
    {
        // Opening for output truncates, so a second Write replaces the whole file. Binary mode
        // keeps the line feeds as given, and the stream is flushed and closed on return, before a
        // caller reads the file again.
        std::ofstream out(inPath, std::ios::binary);
        out << inText;
    }
    std::string Read(const fs::path& inPath) const
    {
        // A file that cannot be opened gives an empty string, not an error.
        std::ifstream in(inPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int32_t IDOf(const char* inName) const { return fList->GetMethodIDFromName(VString(inName)); }

    fs::path fRoot;
    VRefPtr<ProjectDatabase> fDatabase;
    VRefPtr<V8ZRepository_file> fRepository;
    VMethodList_json* fList = nullptr;
    std::unique_ptr<VRepositoryDatabaseMethods> fSource;
};

// "id:kind:type:soap:8z" for every argument, in order.
std::string Describe(const VProcInfoCell* inCell)
{
    // Keeps a missing cell apart from a cell without arguments, which gives "". A test expecting
    // "" therefore also proves that a prototype was found.
    if (inCell == nullptr)
        return "<none>";
    std::string out;
    for (const auto& a : inCell->fArguments)
        out += std::to_string(a->fID) + ":" + std::to_string(a->fKind) + ":" + std::to_string(int(a->fType)) + ":" +
               a->getSoapName().ToStdString() + ":" + a->get8zName().ToStdString() + " ";
    return out;
}

}   // namespace

TEST(PublishedMethods, PrototypesComeFromTheMethodsCode)
{
    PublishedProject p(false);
    // The manager must be initialised for the database before it is asked for on the next line.
    Soap_InitProcInfoManager(p.fDatabase.Get());
    VProcInfoManager* m = Soap_GetProcInfoManager(p.fDatabase.Get());
    ASSERT_NE(m, nullptr);
    // Lower case on purpose: the lookup has to find "Totals" whatever the case. AdoptRef takes
    // over the reference that comes with the result.
    VRefPtr<VProcInfoCell> totals = AdoptRef(m->findPrototypeByName(VString("totals")));
    // Arguments follow the order in which the code first names them. The second entry,
    // "0:1:9:total:$0", reads as parameter 0, kind 1 for output, type 9, SOAP name "total". vOut
    // has no parameter number and gets -1; $1 and $2 have no SOAP name and get EightZ_arg1 and
    // EightZ_arg2.
    EXPECT_EQ(Describe(totals.Get()), "1:0:9:EightZ_arg1:$1 0:1:9:total:$0 -1:1:33:vOut:vOut 2:0:9:EightZ_arg2:$2 ")
        << "parameters are inputs whatever the direction; $0 is the output; a variable takes its direction";
    ASSERT_TRUE(totals);
    // Four arguments are listed, but the expected count is 2, the number of inputs ($1 and $2).
    EXPECT_EQ(totals->getNbRealArgs(), 2);
    EXPECT_NE(totals->GetArgumentByName(VString("eightz_ARG2")), nullptr);
    EXPECT_EQ(totals->GetArgumentByName(VString("total")), nullptr) << "outputs are not found as inputs";

    VRefPtr<VProcInfoCell> ping = AdoptRef(m->findPrototypeByName(VString("Ping")));
    EXPECT_EQ(Describe(ping.Get()), "");
    EXPECT_EQ(m->findPrototypeByName(VString("Plain")), nullptr) << "not a web service";
    EXPECT_EQ(m->findPrototypeByName(VString(std::string(32, 'a').c_str())), nullptr);

    std::vector<VProcInfoManager::MethodRef> published;
    m->GetWebServiceMethods(published, true);
    std::string names;
    for (const auto& r : published)
        names += r.fName.ToStdString() + " ";
    EXPECT_EQ(names.find("Hidden"), std::string::npos) << "a web service not in the WSDL is not published";
    EXPECT_EQ(names.find("1Bad"), std::string::npos);
    EXPECT_NE(names.find("Totals"), std::string::npos);
    EXPECT_TRUE(m->FindErrors());
    // The whole text is compared, so 1Bad must be the sole method reported: Hidden is left out of
    // the list without an error.
    EXPECT_EQ(m->GetErrorText().ToStdString(),
              "\tThe method \"1Bad\" could not be published because its name is not conform to the XML specs for "
              "tags.\n");
    const std::vector<uint8_t> used = m->GetUsedTypes();
    // Type 9 occurs three times in Totals but takes one entry; 33, from vOut, follows it.
    EXPECT_EQ(used[0], 9);
    EXPECT_EQ(used[1], 33);
    EXPECT_EQ(used[2], 5);
}

TEST(PublishedMethods, EditingAMethodFileChangesItsPrototype)
{
    PublishedProject p(false);
    Soap_InitProcInfoManager(p.fDatabase.Get());
    VProcInfoManager* m = Soap_GetProcInfoManager(p.fDatabase.Get());
    VRefPtr<VProcInfoCell> before = AdoptRef(m->findPrototypeByName(VString("Ping")));
    EXPECT_EQ(Describe(before.Get()), "");
    const fs::path file = p.Methods() / "Ping.8zm";
    PublishedProject::Write(file, std::string(kAttributes) + "Declare date($1)\n$0:=1\n");
    // A later date than the analysis, without waiting for the clock.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::hours(1));
    // No notice is sent here: the lookup by name has to see the newer file date by itself.
    VRefPtr<VProcInfoCell> after = AdoptRef(m->findPrototypeByName(VString("Ping")));
    EXPECT_EQ(Describe(after.Get()), "1:0:4:EightZ_arg1:$1 ");
    EXPECT_EQ(Describe(before.Get()), "") << "a cell handed out is never changed";
}

// The controller's notice of a changed method (category 4, sub-type 2,
// with its identifier) reads that method's prototype again at once, for a
// stand-alone database and for a remote client; without an identifier
// nothing is read.
TEST(PublishedMethods, AChangedMethodNoticeReadsItsPrototypeAgain)
{
    PublishedProject p(false);
    Soap_InitProcInfoManager(p.fDatabase.Get());
    VProcInfoManager* m = Soap_GetProcInfoManager(p.fDatabase.Get());
    const int32_t ping = p.IDOf("Ping");
    ASSERT_NE(ping, 0);
    // Looks the method up afresh on each call, so each check sees what the manager holds at that
    // moment.
    auto described = [&] { return Describe(AdoptRef(m->findPrototype(p.fDatabase.Get(), ping)).Get()); };
    EXPECT_EQ(described(), "");
    auto controller = AdoptRef(new V8ZControllerTask());
    auto notice = [&](int32_t inID, bool inRemote) {
        auto bag = AdoptRef(new VValueBag());
        // 0x40002 packs the category in the high 16 bits and the sub-type in the low ones: 4 *
        // 65536 + 2.
        VStructInfo(0x40002, inID, 0, 0, 0).ToValueBag(*bag);
        if (inRemote)
            controller->_RemoteInfoStructHandler(p.fDatabase.Get(), bag);
        else
            controller->_StandAloneInfoStructHandler(p.fDatabase.Get(), bag);
    };
    PublishedProject::Write(p.Methods() / "Ping.8zm", std::string(kAttributes) + "Declare date($1)\n$0:=1\n");
    // The file has already changed at this point, so the empty result below shows that a notice
    // with identifier 0 leaves the held prototype alone.
    notice(0, false);
    EXPECT_EQ(described(), "") << "no method named";
    notice(ping, false);
    EXPECT_EQ(described(), "1:0:4:EightZ_arg1:$1 ");
    // A third type, text (33) after date (4), so the remote handler's result cannot be mistaken
    // for what the stand-alone notice left behind.
    PublishedProject::Write(p.Methods() / "Ping.8zm", std::string(kAttributes) + "Declare text($1)\n$0:=1\n");
    notice(ping, true);
    EXPECT_EQ(described(), "1:0:33:EightZ_arg1:$1 ");
}

TEST(PublishedMethods, ACompiledProjectReadsItsPrototypesFromTheFile)
{
    PublishedProject p(false);
    Soap_InitProcInfoManager(p.fDatabase.Get());
    // Written while the project is open in interpreted mode, from prototypes read from code; the
    // compiled reopening below depends on this file.
    Soap_GetProcInfoManager(p.fDatabase.Get())->SaveToJSONFile();
    const fs::path json = p.fRoot / "Project" / "DerivedData" / "webservices.json";
    const std::string text = p.Read(json);
    // Ping has no arguments and must still be saved, with an empty array.
    EXPECT_NE(text.find("\"arguments\":[]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"soap_name\":\"total\""), std::string::npos) << text;

    // Closing releases the manager along with its cells, so what the reopened project answers
    // cannot come from memory.
    p.Close();
    p.Open(true);
    // The code changes, but a compiled project never reads code.
    PublishedProject::Write(p.Methods() / "Totals.8zm", std::string(kAttributes) + "Declare date($1)\n");
    Soap_InitProcInfoManager(p.fDatabase.Get());
    VProcInfoManager* m = Soap_GetProcInfoManager(p.fDatabase.Get());
    VRefPtr<VProcInfoCell> totals = AdoptRef(m->findPrototypeByName(VString("Totals")));
    // The arguments of the saved code. Had the edited file been read, the result would be a single
    // date argument, "1:0:4:EightZ_arg1:$1 ".
    EXPECT_EQ(Describe(totals.Get()), "1:0:9:EightZ_arg1:$1 0:1:9:total:$0 -1:1:33:vOut:vOut 2:0:9:EightZ_arg2:$2 ");

    // A file that is no array loads nothing.
    p.Close();
    PublishedProject::Write(json, "{\"id\":1}");
    p.Open(true);
    Soap_InitProcInfoManager(p.fDatabase.Get());
    EXPECT_EQ(Soap_GetProcInfoManager(p.fDatabase.Get())->findPrototypeByName(VString("Totals")), nullptr);
}

TEST(PublishedMethods, ResourceFormAndBuckets)
{
    VProcInfoCell cell(7, nullptr);
    // Kind and both names stay unset, to check that saving fills them in: "IN", "EightZ_arg1" and
    // "$1", the last two built from fID 1.
    VProcInfoArgument* a = cell.CreateArg();
    a->fID = 1;
    a->fType = 16;
    VProcInfoArgument* r = cell.CreateArg();
    r->fID = 0;
    r->fKind = 1;
    r->fSoapName = VString("total");
    r->fType = 30;
    std::string bytes;
    cell.SaveToResourceBytes(bytes);
    // The length is passed because the text contains zero bytes and would otherwise end after
    // "IN". The arguments take 21 and 16 bytes, and one empty string closes the list: 38. The
    // literal is split before "16" and "30" because "\016" and "\030" would be read as single
    // octal escapes.
    EXPECT_EQ(bytes, std::string("IN\0EightZ_arg1\0$1\0"
                                 "16\0OUT\0total\0$0\0"
                                 "30\0\0",
                                 38));
    VProcInfoCell back(7, nullptr);
    back._AnalyseOnePrTo(bytes.data(), bytes.size());
    EXPECT_EQ(Describe(&back), Describe(&cell));
    // Cut anywhere, the walk stays inside the bytes and keeps whole arguments only.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        VProcInfoCell part(7, nullptr);
        // The buffer behind the pointer is still complete, so the length is the one thing that
        // tells the walk where to stop. The cuts run from 0 to 37, the last missing just the
        // closing empty string.
        part._AnalyseOnePrTo(bytes.data(), cut);
        EXPECT_LE(part.fArguments.size(), 2u);
    }

    VProcInfoManager m(nullptr);
    VRefPtr<VProcInfoCell> c1 = AdoptRef(new VProcInfoCell(1, nullptr));
    // 1 and 44 are 43 apart. With a bucket chosen by remainder they collide only while the table
    // size divides 43, so a change of size needs another pair here.
    VRefPtr<VProcInfoCell> c44 = AdoptRef(new VProcInfoCell(44, nullptr));   // the same bucket
    m.AddPrototype(c1.Get());
    m.AddPrototype(c44.Get());
    VRefPtr<VProcInfoCell> again = AdoptRef(new VProcInfoCell(1, nullptr));
    // Same identifier as c1: the new cell must take its place, and the neighbour in the bucket
    // must survive.
    m.AddPrototype(again.Get());
    VRefPtr<VProcInfoCell> found = AdoptRef(m.findPrototype(nullptr, 1));
    EXPECT_EQ(found.Get(), again.Get());
    found = AdoptRef(m.findPrototype(nullptr, 44));
    EXPECT_EQ(found.Get(), c44.Get());
    // Removing one cell must keep the rest of the bucket reachable, which the lookup of 44 below
    // checks.
    m.ReleaseMethod(nullptr, 1);
    EXPECT_EQ(m.findPrototype(nullptr, 1), nullptr);
    found = AdoptRef(m.findPrototype(nullptr, 44));
    EXPECT_EQ(found.Get(), c44.Get());
}

// A method the method commands publish as a web service (attribute 3, or
// "publishedSoap" in an attributes object) gets its prototype from the
// host's manager at once; one the commands leave unpublished gets none.
TEST(PublishedMethods, MethodsPublishedByTheMethodCommandsAreAnalysedAgain)
{
    soap_InstallCommands();
    PublishedProject p(false);
    // The commands run by the harness work on the host database, so it has to be this project
    // before they run.
    db_SetHostDatabase(p.fDatabase.Get());
    Soap_InitProcInfoManager(p.fDatabase.Get());
    VProcInfoManager* m = Soap_GetProcInfoManager(p.fDatabase.Get());
    ASSERT_NE(m, nullptr);
    const int32_t plain = p.IDOf("Plain");
    EXPECT_EQ(m->findPrototype(p.fDatabase.Get(), plain), nullptr);
    {
        interp_test::Harness h;
        // Control case: setting attribute 1 must not create a prototype, which ties the result
        // below to attribute 3.
        ASSERT_EQ(h.Run("METHOD SET ATTRIBUTE(\"Plain\";1;True)"), 0);
        EXPECT_EQ(m->findPrototype(p.fDatabase.Get(), plain), nullptr);
        ASSERT_EQ(h.Run("METHOD SET ATTRIBUTE(\"Plain\";3;True)"), 0);
    }
    VRefPtr<VProcInfoCell> cell = AdoptRef(m->findPrototype(p.fDatabase.Get(), plain));
    // Type 9 comes from the "Declare longint($1)" already in Plain: its code was not edited, only
    // its attribute.
    EXPECT_EQ(Describe(cell.Get()), "1:0:9:EightZ_arg1:$1 ");
    // Cleared while p still holds the database, so the global host pointer does not outlive it.
    db_SetHostDatabase(nullptr);
}
