// The compile command against the scripted compiler library, loaded from a
// temporary "Components/8Z Compiler.bundle" of the test's application root:
// the option sets that JSON options build, the enumerations of a project's
// code and symbols, the error array, compiled code written into the
// project's compiled code folder (and nothing outside it), the symbols
// file, a method changed while compiling, and bundles that cannot serve.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "InterpreterHarness.h"
#include "project/V8ZProductFolders.h"
#include "compiler/VCompileCommands.h"
#include "compiler/ACompiler.h"
#include "compiler/VCompilerLibrary.h"
#include "compiler/sdk/Z8CCodeBlock.h"
#include "compiler/sdk/Z8CInterface.h"
#include "database/V8ZDatabaseParameters.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/rform.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "language/tokens/V8ZTokens.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridView.h"
#include "database/VMethodList.h"
#include "language/definition/VLegacyLanguage.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/VFileMethodRepository.h"
#include "methods/VMethodList_resource.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "plugins/V8ZPlugins.h"
#include "platform/core/VFile.h"
#include "forms/runtime/detail/VCompilerFormInfo.h"
#include "forms/records/VFormInfo.h"
#include "prefs/V8ZSettingsGeneralKeys.h"
#include "platform/core/VBlob.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"
#include "resources/VCompiledCodeResources.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/core/VFilePath.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using interp_test::Harness;

// The binary database being compiled, and what another process does when it
// saves one of its methods meanwhile: the code written, the compiled code
// invalidated (as the language's method-writing command does). The scripted
// library calls it in the middle of its compile.
ovak::V8ZDatabase* gCompiledDatabase = nullptr;
extern "C" __attribute__((visibility("default"))) void compiler_test_SaveAMethod()
{
    using namespace ovak;
    auto* repository = gCompiledDatabase != nullptr
                           ? dynamic_cast<V8ZRepository_resource*>(gCompiledDatabase->GetRepository())
                           : nullptr;
    const int32_t id = gCompiledDatabase != nullptr ? gCompiledDatabase->GetMethodIDFromName(VString("Alpha")) : 0;
    VRefPtr<V8ZTokens> tokens = AdoptRef(V8ZTokens::Create());
    if (repository != nullptr && id > 0 && tokens && repository->SaveMethod(id, tokens.Get()) == 0)
        repository->InvalidateCompiledCode();
}

namespace {

const char* const kCatalog = "<base name=\"Lib\">"
                             "<table name=\"Customer\" id=\"1\"><field name=\"ID\" type=\"4\" id=\"1\"/>"
                             "<field name=\"Name\" type=\"10\" id=\"2\"/></table>"
                             "<table name=\"Invoice\" id=\"2\"><field name=\"Paid\" type=\"1\" id=\"1\"/>"
                             "<table_extra hide_in_REST=\"true\"/></table>"
                             "</base>";
const char* const kPreemptiveWeb = "<preferences><kestrune><web><standalone_server><options>"
                                   "<web_processes preemptive=\"1\"/></options></standalone_server></web></kestrune>"
                                   "</preferences>";

std::string ReadText(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

// The resources of a binary structure, kept in memory; removals are noted.
class LegacyStore : public ovak::CPseudoResContainer {
public:
    static uint32_t Code(const std::string& inKind)
    {
        uint32_t code = 0;
        for (char c : inKind)
            code = (code << 8) | uint8_t(c);
        return code;
    }
    static std::string Kind(uint32_t inKind)
    {
        std::string text;
        for (int shift = 24; shift >= 0; shift -= 8)
            text.push_back(char((inKind >> shift) & 0xFF));
        return text;
    }
    int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID, const ovak::VResourceInfo*,
                       uint32_t*, bool) override
    {
        fResources[{Kind(inType), inID}].assign(static_cast<const char*>(inData), size_t(inSize));
        return 0;
    }
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, ovak::VBlob& ioBlob, bool* outSwap) override
    {
        if (outSwap != nullptr)
            *outSwap = false;
        auto it = fResources.find({Kind(inType), inID});
        if (it == fResources.end())
            return ovak::kPseudoRes_NotFound;
        return ioBlob.SetSize(0) == ovak::VE_OK && ioBlob.PutData(it->second.data(), it->second.size()) == ovak::VE_OK
                   ? 0
                   : -1;
    }
    int16_t RemoveResource(uint32_t inType, int32_t inID) override
    {
        fRemoved.push_back(Kind(inType) + " " + std::to_string(inID));
        return fResources.erase({Kind(inType), inID}) != 0 ? 0 : ovak::kPseudoRes_NotFound;
    }
    int16_t RemoveResources(uint32_t inType) override
    {
        fRemoved.push_back(Kind(inType));
        for (auto it = fResources.begin(); it != fResources.end();)
            it = it->first.first == Kind(inType) ? fResources.erase(it) : std::next(it);
        return 0;
    }
    std::map<std::pair<std::string, int32_t>, std::string> fResources;
    std::vector<std::string> fRemoved;
};

class CompilerLibrary : public ::testing::Test {
public:
    void SetUp() override
    {
        static std::atomic<int> sCount{0};
        ovak::compiler_InstallCommands();
        ovak::forms_InstallCompilerServices();
        ovak::InstallFormInfoProcs();
        fRoot =
            fs::temp_directory_path() / ("compiler_lib_" + std::to_string(::getpid()) + "_" + std::to_string(sCount++));
        fs::remove_all(fRoot);
        WriteText(fRoot / "app/bin/8z", "");
        ovak::SetExecutablePathForTesting(ovak::VFilePath(ovak::VString((fRoot / "app/bin/8z").string())));
        ovak::compiler_ForgetLibrary();
        fBundle = fRoot / "app/Components/8Z Compiler.bundle";
        fProject = fRoot / "Lib/Project";
        WriteText(fProject / "Lib.8ZProject", "{}");
        WriteText(fProject / "Sources/catalog.8ZCatalog", kCatalog);
        WriteText(fProject / "Sources/Methods/Alpha.8zm", "$0:=1\n\n$0:=2\n");
        WriteText(fProject / "Sources/Methods/Compiler_Web.8zm",
                  "//%attributes = {\"publishedWeb\":true,\"preemptive\":\"incapable\"}\n$0:=1\n");
        WriteText(fProject / "Sources/Methods/Served.8zm",
                  "//%attributes = {\"publishedWeb\":true,\"shared\":true}\n$0:=1\n");
        WriteText(fProject / "Sources/Methods/Worker.8zm", "//%attributes = {\"preemptive\":\"capable\"}\n$0:=1\n");
        WriteText(fProject / "Sources/DatabaseMethods/onStartup.8zm", "$0:=1\n");
    }
    void TearDown() override
    {
        ovak::compiler_ForgetLibrary();
        ovak::SetExecutablePathForTesting(ovak::VFilePath());
        fs::remove_all(fRoot);
    }

    void InstallLibrary(const char* inBuiltName = "8Z Compiler.so")
    {
        fs::create_directories(fBundle / "Resources/en.lproj");
        // A new file: a library still mapped keeps the one it was read from.
        fs::remove(fBundle / "8Z Compiler.so");
        fs::copy_file(fs::path(OVAK_FAKE_COMPILER_DIR) / inBuiltName, fBundle / "8Z Compiler.so");
        WriteText(fBundle / "Resources/en.lproj/compiler.xlf",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.2\" "
                  "xmlns=\"urn:oasis:names:tc:xliff:document:1.2\"><file original=\"compiler\" "
                  "source-language=\"en\" datatype=\"plaintext\"><body>"
                  "<trans-unit id=\"ErrorCompilerUnsafeWebMethod\" resname=\"ErrorCompilerUnsafeWebMethod\">"
                  "<source>Unsafe for web processes</source></trans-unit>"
                  "<group id=\"12\" resname=\"12\" restype=\"x-STR#\"><trans-unit id=\"12_3\" resname=\"3\">"
                  "<source>Pass three</source></trans-unit><trans-unit id=\"12_4\" resname=\"4\"><source>" +
                      LongText() +
                      "</source></trans-unit></group>"
                      "</body></file></xliff>");
    }
    // Our own compiler library in place of the scripted one.
    void InstallOwnLibrary()
    {
        fs::create_directories(fBundle / "Resources/en.lproj");
        fs::remove(fBundle / "8Z Compiler.so");
        fs::copy_file(OVAK_COMPILER_LIBRARY, fBundle / "8Z Compiler.so");
    }
    // 200 two-byte characters: longer than a token string holds.
    static std::string LongText()
    {
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += "\xc3\xa9";
        return text;
    }
    void Script(const json& inScript) { WriteText(fBundle / "script.json", inScript.dump()); }
    json Calls() const { return json::parse(ReadText(fBundle / "calls.json")); }
    // The calls of one name, their arguments in order.
    static std::vector<json> CallsNamed(const json& inCalls, const std::string& inName)
    {
        std::vector<json> found;
        for (const json& call : inCalls)
            if (call["call"] == inName)
                found.push_back(call["args"]);
        return found;
    }

    // Runs the compile command on the project with options given as JSON
    // text; its result and its errors.
    bool Compile(const std::string& inOptions, json& outErrors)
    {
        Harness h;
        EXPECT_TRUE(h.SetJSON("vOptions", inOptions));
        const std::string path = "\"" + (fProject / "Lib.8ZProject").string() + "\"";
        EXPECT_EQ(h.Run("vOk:=_8Z Compile(" + path + ";vOptions;vErrors)\nvText:=JSON Stringify(vErrors)"), 0);
        const std::string text = h.Text("vText");
        outErrors = text.empty() ? json() : json::parse(text);
        return h.Bool("vOk");
    }

    fs::path fRoot;
    fs::path fBundle;
    fs::path fProject;
};

// The option set the command hands to Compile, for each JSON key.
TEST_F(CompilerLibrary, JSONOptionsBuildTheOptionSet)
{
    const struct {
        const char* fName;
        const char* fOptions;
        std::map<std::string, int> fExpected;
    } cases[] = {
        {"no keys: 64-bit code, no symbols or errors file",
         "{}",
         {{"1", 2},
          {"4", 2},
          {"6", 0},
          {"7", 1},
          {"8", 1},
          {"9", 1},
          {"10", 1},
          {"11", 1},
          {"13", 0},
          {"14", 1},
          {"15", 0},
          {"18", 0},
          {"19", 1},
          {"20", 0},
          {"21", 1}}},
        {"no architecture: no code", R"({"intel32":0,"intel64":0})", {{"1", 0}, {"18", 0}, {"19", 0}}},
        {"both architectures", R"({"intel32":1})", {{"1", 2}, {"18", 1}, {"19", 1}}},
        {"path 1", R"({"compilationPath":1})", {{"6", 0}, {"7", 1}}},
        {"path 2", R"({"compilationPath":2})", {{"6", 1}, {"7", 1}}},
        {"path 3", R"({"compilationPath":3})", {{"6", 1}, {"7", 0}}},
        {"values as given",
         R"({"warningLevel":1,"initializeLocalVariables":2,"rangeChecking":0,"optimisation":0,
           "defaultTypeForNumerics":3,"defaultTypeForButtons":4,"generateSymbolsFile":1,"generateErrorsFile":1,
           "generateTypingMethods":1})",
         {{"4", 1}, {"13", 2}, {"8", 0}, {"9", 0}, {"11", 3}, {"10", 4}, {"15", 1}, {"20", 1}, {"5", 1}}},
        {"non-numbers and unknown keys ignored",
         R"({"warningLevel":"high","intel64":null,"other":7})",
         {{"4", 2}, {"19", 1}, {"1", 2}}},
    };
    InstallLibrary();
    Script({{"result", true}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        json errors;
        EXPECT_TRUE(Compile(c.fOptions, errors));
        const std::vector<json> compiles = CallsNamed(Calls(), "Compile");
        ASSERT_EQ(compiles.size(), 1u);
        for (const auto& [option, value] : c.fExpected)
            EXPECT_EQ(compiles[0][0].value(option, -99), value) << "option " << option;
    }
}

TEST_F(CompilerLibrary, EnumerationsDeclareTheProjectInOrder)
{
    WriteText(fProject / "Sources/settings.8ZSettings", kPreemptiveWeb);
    InstallLibrary();
    Script({{"enumerate",
             {"GetVariables", "GetDatabaseMethods", "GetProjectMethods", "GetFields", "GetCommands", "GetConstants"}},
            {"commandNames", {1, 1404}},
            {"strings", {{545, 1}, {12, 3}, {12, 3, 5}, {12, 4}}}});
    json errors;
    // The incapable method callable from the web is an error of its own.
    EXPECT_FALSE(Compile("{}", errors));
    const json calls = Calls();

    std::vector<std::string> variables;
    for (const json& args : CallsNamed(calls, "AddVariable"))
        variables.push_back(args[0]);
    EXPECT_EQ(variables, (std::vector<std::string>{"OK:L", "Document:S", "FldDelimit:L", "RecDelimit:L", "Error:L",
                                                   "Error line:L", "Error method:S", "Error formula:S", "MouseDown:L",
                                                   "KeyCode:L", "Modifiers:L", "MouseX:L", "MouseY:L", "MouseProc:L"}));

    const std::vector<json> databaseMethods = CallsNamed(calls, "AddDatabaseMethod");
    ASSERT_EQ(databaseMethods.size(), 1u);
    EXPECT_EQ(databaseMethods[0][0], 1);   // On Startup, not a web method: no flag
    EXPECT_EQ(databaseMethods[0][2], 0);

    std::map<std::string, int> flags;
    for (const json& args : CallsNamed(calls, "AddProjectMethod"))
        flags[args[0]] = args[3];
    EXPECT_EQ(flags, (std::map<std::string, int>{
                         {"Alpha", 0},              // indifferent, not for the web
                         {"Compiler_Web", 1 | 8},   // compiler method, incapable
                         {"Served", 2 | 4},         // shared, web-callable so taken as capable
                         {"Worker", 4},
                     }));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["name"], "Compiler_Web");
    EXPECT_EQ(errors[0]["message"], "Unsafe for web processes");
    EXPECT_EQ(errors[0]["line"], 0);

    const std::vector<json> tables = CallsNamed(calls, "AddTable");
    const std::vector<json> fields = CallsNamed(calls, "AddField");
    ASSERT_EQ(tables.size(), 2u);
    // Exposed to REST while web processes are preemptive: flag 4.
    EXPECT_EQ(tables[0], json({1, "Customer", 0, 4}));
    EXPECT_EQ(tables[1], json({2, "Invoice", 0, 0}));
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0][3], "ID");
    EXPECT_EQ(fields[0][4], 4);                                        // long integer
    EXPECT_EQ(fields[1][4], 11);                                       // text
    EXPECT_EQ(fields[2], json({2, 1, 0, "Paid", 10, fields[2][5]}));   // boolean

    const std::vector<json> strings = CallsNamed(calls, "GetStringResource");
    ASSERT_EQ(strings.size(), 4u);
    EXPECT_EQ(strings[0][0], 545);   // database method names: not the compiler's list
    EXPECT_EQ(strings[1][2], "Pass three");
    EXPECT_EQ(strings[2][2], "Pass");   // cut to the buffer's size
    // Cut to 255 bytes, before the character that would be split.
    EXPECT_EQ(strings[3][2], LongText().substr(0, 254));
    // The language's commands, each with its number, once.
    const std::vector<json> commands = CallsNamed(calls, "AddCommand");
    ASSERT_GT(commands.size(), 100u);
    std::set<int> numbers;
    for (const json& args : commands)
        EXPECT_TRUE(numbers.insert(args[0].get<int>()).second) << args;
    const std::vector<json> names = CallsNamed(calls, "GetCommandName");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_FALSE(names[0][1].get<std::string>().empty());
    // Constants carry one of the declared type codes.
    for (const json& args : CallsNamed(calls, "AddConstant"))
        EXPECT_TRUE(std::set<int>({10, 4, 3, 55}).count(args[3].get<int>())) << args;
    // The compiler cannot clear the succeeded flag.
    EXPECT_EQ(CallsNamed(calls, "GetSucceed")[0], json({false, true}));
}

// The syntax errors that reading a method's code finds belong to that
// method, whatever the compiler read before it.
TEST_F(CompilerLibrary, EachMethodsSyntaxErrorsStayWithIt)
{
    WriteText(fProject / "Sources/Methods/Bad.8zm", "$0:=1\nvX:=)2\n");
    WriteText(fProject / "Sources/Methods/Good.8zm", "$0:=1\n$0:=$0+1\n");
    WriteText(fProject / "Sources/Methods/Late.8zm", "vY:=)3\n");
    InstallLibrary();
    Script({{"enumerate", {"GetProjectMethods"}},
            {"getResources", {{{"method", "Bad"}}, {{"method", "Good"}}, {{"method", "Late"}}, {{"method", "Good"}}}}});
    json errors;
    EXPECT_FALSE(Compile("{}", errors));
    std::vector<std::pair<std::string, int>> found;
    for (const json& error : errors)
        found.emplace_back(error["name"].get<std::string>(), error["line"].get<int>());
    EXPECT_EQ(found, (std::vector<std::pair<std::string, int>>{{"Bad", 2}, {"Late", 1}}));
    for (const json& asked : CallsNamed(Calls(), "GetResource"))
        EXPECT_GT(asked[2], 0) << asked;   // each method's code came back
}

TEST_F(CompilerLibrary, ErrorsComeBackAsJSONWithTheMethodsFile)
{
    InstallLibrary();
    Script({{"enumerate", {"GetVariables", "GetProjectMethods"}},
            {"errors",
             {{{"method", "Alpha"}, {"line", 2}, {"name", "Alpha"}, {"message", "Bad type"}},
              {{"method", "Alpha"}, {"line", 2}, {"name", "Alpha"}, {"message", "Bad type"}},
              {{"method", "Alpha"}, {"line", 2}, {"name", "Alpha"}, {"message", "Bad type"}, {"isError", false}},
              {{"id", 0}, {"line", 0}, {"name", "Project"}, {"message", "No start"}}}}});
    json errors;
    EXPECT_FALSE(Compile(R"({"intel64":0})", errors));
    // Warnings are not displayed by default; the duplicate appears once.
    ASSERT_EQ(errors.size(), 2u) << errors.dump();
    const json& alpha = errors[0];
    EXPECT_EQ(alpha["name"], "Alpha");
    EXPECT_EQ(alpha["message"], "Bad type");
    EXPECT_EQ(alpha["line"], 2);
    EXPECT_EQ(alpha["isError"], true);
    EXPECT_NE(alpha["id"], 0);
    EXPECT_EQ(fs::path(alpha.value("path", "")), fProject / "Sources/Methods/Alpha.8zm");
    // Code line 2 is the empty line of the text, its line 2.
    EXPECT_EQ(alpha.value("lineInText", -1), 2);
    const json& general = errors.back();
    EXPECT_EQ(general["id"], 0);
    EXPECT_FALSE(general.contains("path"));
    EXPECT_FALSE(general.contains("lineInText"));
}

TEST_F(CompilerLibrary, GeneratedCodeGoesIntoTheCompiledCodeFolderOnly)
{
    InstallLibrary();
    Script({{"enumerate", {"GetVariables", "GetProjectMethods"}},
            {"getResources", {{{"method", "Alpha"}}, {{"kind", "TEXT"}, {"method", "Alpha"}}}},
            {"setResources",
             {{{"kind", "IX64"}, {"id", 0}, {"text", "header"}},
              {{"kind", "MX64"}, {"method", "Alpha"}, {"text", "code"}},
              {{"kind", "CC8Z"}, {"id", 5}, {"text", "ignored"}},
              {{"kind", "../."}, {"id", 1}, {"text", "escape"}},
              {{"kind", "a/b "}, {"id", 1}, {"text", "escape"}}}},
            {"symbols", "Alpha: method"}});
    json errors;
    EXPECT_TRUE(Compile("{}", errors));
    EXPECT_EQ(errors, json::array());
    const json calls = Calls();
    const std::vector<json> resources = CallsNamed(calls, "GetResource");
    ASSERT_EQ(resources.size(), 2u);
    EXPECT_GT(resources[0][2], 0);    // the packed tokens of the method
    EXPECT_EQ(resources[1][2], -1);   // another kind is not served

    const std::vector<json> written = CallsNamed(calls, "SetResource");
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(written[0][2], 0);
    EXPECT_EQ(written[1][2], 0);
    EXPECT_EQ(written[2][2], 0);
    EXPECT_EQ(written[3][2], -1);
    EXPECT_EQ(written[4][2], -1);
    const fs::path compiled = fProject / "DerivedData/CompiledCode";
    EXPECT_EQ(ReadText(compiled / "IX64 0"), "header");
    EXPECT_EQ(ReadText(compiled / ("MX64 " + std::to_string(written[1][1].get<int>()))), "code");
    EXPECT_FALSE(fs::exists(compiled / "CC8Z 5"));
    // The compiled-code information records the method files.
    const json map = json::parse(ReadText(compiled / "map.json"));
    EXPECT_EQ(map.value("arch64", false), true);
    EXPECT_FALSE(map.contains("arch32"));
    EXPECT_FALSE(map["map"].empty());
    // Nothing was written beside the folder.
    for (const auto& entry : fs::recursive_directory_iterator(fRoot)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find("escape"), std::string::npos) << entry.path();
        if (entry.is_regular_file()) {
            EXPECT_NE(ReadText(entry.path()), "escape") << entry.path();
        }
    }
    EXPECT_EQ(ReadText(fRoot / "Lib/Logs/Lib_symbols.txt"), "Alpha: method");
}

std::atomic<int> gCodeGenerated{0};

TEST_F(CompilerLibrary, NoCompiledCodeWhileErrorsOrAfterAMethodChanged)
{
    InstallLibrary();
    // The application's hook hears of code that a compile generated only.
    gCodeGenerated = 0;
    ovak::compiler_SetCodeGeneratedHook([](ovak::V8ZDatabase*) { ++gCodeGenerated; });
    struct StHook {
        ~StHook() { ovak::compiler_SetCodeGeneratedHook(nullptr); }
    } hook;
    const fs::path compiled = fProject / "DerivedData/CompiledCode";
    // An error first: the block is refused.
    Script({{"enumerate", {"GetVariables"}},
            {"errors", {{{"id", 0}, {"line", 1}, {"name", "X"}, {"message", "Bad"}}}},
            {"setResources", {{{"kind", "IX64"}, {"id", 0}, {"text", "header"}}}}});
    json errors;
    EXPECT_FALSE(Compile("{}", errors));
    EXPECT_FALSE(fs::exists(compiled / "IX64 0"));
    EXPECT_FALSE(fs::exists(compiled / "map.json"));
    // A method saved while the library compiles voids the compile.
    Script({{"enumerate", {"GetVariables"}},
            {"setResources", {{{"kind", "IX64"}, {"id", 0}, {"text", "header"}}}},
            {"touch", (fProject / "Sources/Methods/Alpha.8zm").string()}});
    EXPECT_FALSE(Compile("{}", errors));
    ASSERT_EQ(errors.size(), 1u) << errors.dump();
    EXPECT_NE(errors[0].value("message", "").find("a method changed while the database compiled"), std::string::npos)
        << errors.dump();
    EXPECT_FALSE(fs::exists(compiled / "IX64 0"));
    EXPECT_FALSE(fs::exists(compiled / "map.json"));
    // Without changes the same compile succeeds and keeps its code.
    Script({{"enumerate", {"GetVariables"}}, {"setResources", {{{"kind", "IX64"}, {"id", 0}, {"text", "header"}}}}});
    EXPECT_EQ(gCodeGenerated.load(), 0);
    EXPECT_TRUE(Compile("{}", errors));
    EXPECT_TRUE(fs::exists(compiled / "IX64 0"));
    EXPECT_TRUE(fs::exists(compiled / "map.json"));
    EXPECT_EQ(gCodeGenerated.load(), 1);
    // A compile that generates no code succeeds without it.
    EXPECT_TRUE(Compile("{\"intel64\":0}", errors));
    EXPECT_EQ(gCodeGenerated.load(), 1);
}

// A project form's objects as the compiler asks for them while the form is
// declared: variables by kind, typing codes by object type, object methods
// declared once.
TEST_F(CompilerLibrary, ProjectFormObjectsAreDeclaredWithTheirTypes)
{
    WriteText(fProject / "Sources/Forms/Entry/form.8ZForm", R"({
        "method": "method.8zm",
        "pages": [null, {"objects": {
            "name": {"type": "input", "dataSource": "vName", "method": "ObjectMethods/name.8zm"},
            "shared": {"type": "input", "dataSource": "<>vShared"},
            "field": {"type": "input", "dataSource": "[Customer]Name"},
            "sum": {"type": "input", "dataSource": "vA+vB"},
            "ok": {"type": "button", "method": "ObjectMethods/name.8zm"},
            "lines": {"type": "listbox", "dataSource": "aLines", "columns": [{"name": "col1", "dataSource": "aCol"}]},
            "picker": {"type": "popup", "dataSource": "aChoice"},
            "notes": {"type": "write", "dataSource": "vNotes"}
        }}]})");
    WriteText(fProject / "Sources/Forms/Entry/method.8zm", "$0:=1\n");
    WriteText(fProject / "Sources/Forms/Entry/ObjectMethods/name.8zm", "$0:=1\n");
    InstallLibrary();
    Script({{"enumerate", {"GetVariables", "GetProjectMethods", "GetForms", "GetUnknownForm"}}, {"formObjects", true}});
    json errors;
    EXPECT_TRUE(Compile("{}", errors));
    const json calls = Calls();
    const std::vector<json> forms = CallsNamed(calls, "AddForm");
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0][0], 0);   // a project form
    EXPECT_EQ(CallsNamed(calls, "GetFormObjectsInfo")[0][2], true);
    // A form outside the running enumeration has no objects to give.
    EXPECT_EQ(CallsNamed(calls, "GetUnknownForm result")[0], json({false}));

    std::map<std::string, json> objects;
    for (const json& args : CallsNamed(calls, "AddFormObject")) {
        EXPECT_EQ(args[0], true);   // the compiler's pointer comes back
        objects[args[7].get<std::string>()] = args;
    }
    // {kind, name, dataType, extra} by object name.
    const struct {
        const char* fObject;
        int fKind;
        const char* fName;
        int fDataType;
        int fExtra;
    } cases[] = {
        {"name", 1, "vName", 0, 16},   {"shared", 2, "vShared", 0, 16},
        {"field", 0, "field", 0, 16},  {"sum", 1, "", 0, 16},
        {"ok", 1, "", 0, 17},          {"lines", 1, "aLines", 7, 20},
        {"col1", 1, "aCol", 0, 20},    {"picker", 1, "aChoice", 0, 20},
        {"notes", 1, "vNotes", 9, 16},
    };
    ASSERT_EQ(objects.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fObject);
        const json& args = objects[c.fObject];
        EXPECT_EQ(args[1], c.fKind);
        EXPECT_EQ(args[2], c.fName);
        EXPECT_EQ(args[5], c.fDataType);
        EXPECT_EQ(args[8], c.fExtra);
    }
    // A method two objects share is declared with one of them only.
    const int nameMethod = objects["name"][6].get<int>();
    const int okMethod = objects["ok"][6].get<int>();
    EXPECT_TRUE(nameMethod == 0 || okMethod == 0);
}

// Bundles that cannot give a compiler: the command answers False with one
// error object that says why.
TEST_F(CompilerLibrary, WithoutAUsableLibraryTheCommandFailsSayingWhy)
{
    const std::string library = (fBundle / "8Z Compiler.so").string();
    const struct {
        const char* fName;
        void (*fPrepare)(CompilerLibrary&);
        std::string fMessage;
    } cases[] = {
        // Without the application's components folder, the path inside it.
        {"no bundle", [](CompilerLibrary&) {},
         "the compiler library \"8Z Compiler.bundle/8Z Compiler.so\" is missing: the application has no components "
         "folder"},
        {"a bundle without the library", [](CompilerLibrary& t) { fs::create_directories(t.fBundle); },
         "the compiler library \"" + library + "\" is missing"},
        {"a file that is no library",
         [](CompilerLibrary& t) {
             fs::create_directories(t.fBundle);
             WriteText(t.fBundle / "8Z Compiler.so", "not a shared object");
         },
         "the compiler library \"" + library + "\" was refused by the dynamic loader: "},
        {"a library without the entry point", [](CompilerLibrary& t) { t.InstallLibrary("noentry.so"); },
         "the compiler library \"" + library + "\" was refused: it has no entry point \"Z8C_Init\""},
        {"an entry point giving no compiler",
         [](CompilerLibrary& t) {
             t.InstallLibrary();
             t.Script({{"noInterface", true}});
         },
         "the compiler library \"" + library + "\" was refused: it gave no compiler"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        fs::remove_all(fBundle);
        ovak::compiler_ForgetLibrary();
        c.fPrepare(*this);
        json errors;
        EXPECT_FALSE(Compile("{}", errors));
        ASSERT_EQ(errors.size(), 1u) << errors.dump();
        EXPECT_EQ(errors[0].value("message", "").rfind("Cannot compile: " + c.fMessage, 0), 0u) << errors.dump();
        EXPECT_EQ(errors[0].value("id", -1), 0);
        EXPECT_EQ(errors[0].value("line", -1), 0);
        EXPECT_TRUE(errors[0].value("isError", false));
    }
}

// A legacy structure's options block (in the scripted library's format:
// option and value byte pairs) and typing method names become settings.
TEST_F(CompilerLibrary, LegacySettingsBecomeCompilerSettings)
{
    InstallLibrary();
    Script(json::object());
    ovak::VRefPtr<ACompiler> compiler = ovak::AdoptRef(ACompiler::Create(nullptr));
    ASSERT_NE(compiler, nullptr);
    auto names = [] {
        std::string block(5 * 32, '\0');
        const char* const slots[] = {"Compiler_Vars", "Compiler_IPVars", "MyArrays", "", "Compiler_"};
        for (size_t i = 0; i < 5; ++i) {
            block[i * 32] = char(std::strlen(slots[i]));
            std::memcpy(&block[i * 32 + 1], slots[i], std::strlen(slots[i]));
        }
        return block;
    };
    const struct {
        const char* fName;
        unsigned char fVersion;
        std::string fOptions;   // empty: no "comp" resource
        int fPath, fInitLocals, fButton, fNumeric;
        bool fRange, fSymbols;
        const char* fVariables;   // null: unchanged
    } cases[] = {
        {"path 3", 18, std::string("\x06\x01\x07\x00\x0d\x01\x08\x00\x0f\x01\x0a\x02\x0b\x00", 14), 3, 2, 3, 1, false,
         true, "Vars"},
        {"path 2", 10, std::string("\x06\x01\x07\x01\x08\x01", 6), 2, 1, 1, 1, true, false, "Vars"},
        {"path 1", 18, std::string("\x06\x00\x07\x00", 4), 1, 1, 1, 1, false, false, "Vars"},
        {"names only", 18, "", 1, 1, 2, 2, true, false, "Vars"},
        {"a newer structure", 19, std::string("\x06\x01\x07\x00", 4), 1, 1, 2, 2, true, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        LegacyStore store;
        if (!c.fOptions.empty())
            (void)store.AddResData(c.fOptions.data(), int32_t(c.fOptions.size()), ovak::FourCC("comp"), 1, nullptr,
                                   nullptr, true);
        const std::string block = names();
        (void)store.AddResData(block.data(), int32_t(block.size()), ovak::FourCC("CMN#"), 0, nullptr, nullptr, true);
        ovak::VRefPtr<ovak::VPreferences> settings = ovak::AdoptRef(new ovak::VPreferences);
        compiler->ConvertSettings(&store, c.fVersion, 0, settings.Get());
        EXPECT_EQ(settings->GetValue(ovak::SettingsCompiler::compilation_path), c.fPath);
        EXPECT_EQ(settings->GetValue(ovak::SettingsCompiler::initialize_local_variables), c.fInitLocals);
        EXPECT_EQ(settings->GetValue(ovak::SettingsCompiler::default_for_button), c.fButton);
        EXPECT_EQ(settings->GetValue(ovak::SettingsCompiler::default_for_numeric), c.fNumeric);
        EXPECT_EQ(settings->GetValue(ovak::SettingsCompiler::range_checking), c.fRange);
        EXPECT_EQ(settings->GetValue(ovak::SettingsCompiler::symbol_file), c.fSymbols);
        ovak::VString suffix;
        const bool stored = settings->GetValue(ovak::SettingsCompiler::MethodSuffix::variables, suffix);
        EXPECT_EQ(stored, c.fVariables != nullptr);
        if (c.fVariables == nullptr)
            continue;
        EXPECT_EQ(suffix.ToStdString(), c.fVariables);
        const struct {
            const ovak::StBagKeyWithDefault<ovak::VString, ovak::VString>* fKey;
            const char* fSuffix;
        } slots[] = {
            {&ovak::SettingsCompiler::MethodSuffix::interprocess_variables, "IPVars"},
            {&ovak::SettingsCompiler::MethodSuffix::arrays, "MyArrays"},   // no prefix: kept as it is
            {&ovak::SettingsCompiler::MethodSuffix::interprocess_arrays, ""},
            {&ovak::SettingsCompiler::MethodSuffix::methods, ""},
        };
        for (const auto& slot : slots) {
            ASSERT_TRUE(settings->GetValue(*slot.fKey, suffix));
            EXPECT_EQ(suffix.ToStdString(), slot.fSuffix);
        }
    }
    // The library read the options blocks of the legacy structures only.
    compiler = nullptr;
    const std::vector<json> loads = CallsNamed(Calls(), "LoadLegacySettings");
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0], json({14}));
}

std::atomic<int> gCompilerFlushes{0};
void CountCompilerFlush() { ++gCompilerFlushes; }

// Installs the counting flush hook for one test.
struct StCountedFlushes {
    StCountedFlushes()
    {
        gCompilerFlushes = 0;
        ovak::SetCompiledCodeFlushHook(&CountCompilerFlush);
    }
    ~StCountedFlushes() { ovak::SetCompiledCodeFlushHook(nullptr); }
};

// A binary structure "Shop.8ZB" of one table with the project method
// "Alpha", made and closed again (inMore adds to it while it is open); its
// path.
fs::path MakeBinaryStructure(const fs::path& inFolder,
                             const std::function<void(ovak::V8ZDatabase_application&)>& inMore = {})
{
    using namespace ovak;
    const fs::path def = inFolder / "Shop.xml";
    WriteText(def, "<base name=\"Shop\"><table name=\"Customer\"><field name=\"ID\" type=\"4\"/></table></base>");
    const fs::path file = inFolder / "Shop.8ZB";
    auto structure = AdoptRef(new VFile(VFilePath(VString(file.c_str()))));
    auto definition = AdoptRef(new VFile(VFilePath(VString(def.c_str()))));
    EXPECT_TRUE(CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false));
    SetHostDatabase(nullptr);
    auto params = AdoptRef(new VDatabaseStartupParameters());
    params->SetStructureFileToOpen(structure.Get(), false);
    params->SetDataless(true);
    V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
    EXPECT_NE(db, nullptr);
    if (db == nullptr)
        return file;
    auto* repository = dynamic_cast<V8ZRepository_resource*>(db->GetRepository());
    auto* methods = dynamic_cast<VMethodList_resource*>(db->GetProjectMethodList());
    EXPECT_TRUE(repository != nullptr && methods != nullptr);
    if (repository != nullptr && methods != nullptr) {
        int32_t id = 0;
        EXPECT_EQ(repository->CreateCommentMethod(VString("Alpha"), id), 0);
        procrec r;
        std::memset(&r, 0, sizeof r);
        r.nameLength = 5;
        std::memcpy(r.name, "Alpha", 5);
        EXPECT_TRUE(methods->AddMethodWithLegacyInfo(id, r, nullptr));
    }
    if (inMore)
        inMore(*db);
    SetHostDatabase(nullptr);
    return file;
}

// A resource of the structure's store, "<none>" when it is missing.
std::string StructureResource(ovak::V8ZDatabase& inDatabase, const std::string& inKind, int32_t inID)
{
    ovak::VBlobWithPtr blob;
    ovak::CPseudoResContainer* container = inDatabase.GetFirstResourceContainer();
    if (container == nullptr || container->GetResBlob(LegacyStore::Code(inKind), inID, false, blob, nullptr) != 0)
        return "<none>";
    return std::string(static_cast<const char*>(blob.GetDataPtr()), size_t(blob.GetSize()));
}

// A binary database compiles into its own structure: the method code is
// read from its resources, the compiled blocks become resources of its
// store with the stamps recorded, the symbols file goes to the logs beside
// it and the engine is flushed; a failed compile leaves no compiled code.
TEST_F(CompilerLibrary, ABinaryDatabaseKeepsItsCompiledCodeInItsStructure)
{
    InstallLibrary();
    const fs::path file = MakeBinaryStructure(fRoot);
    const std::string path = "\"" + file.string() + "\"";
    auto open = [&file]() {
        return ovak::AdoptRef(
            ovak::V8ZDatabase_Library::Open(ovak::VFile(ovak::VFilePath(ovak::VString(file.c_str()))), true));
    };
    auto compile = [&path](json& outErrors) {
        Harness h;
        EXPECT_TRUE(h.SetJSON("vOptions", "{}"));
        EXPECT_EQ(h.Run("vOk:=_8Z Compile(" + path + ";vOptions;vErrors)\nvText:=JSON Stringify(vErrors)"), 0);
        outErrors = json::parse(h.Text("vText"));
        return h.Bool("vOk");
    };
    StCountedFlushes flushes;
    Script({{"enumerate", {"GetVariables", "GetProjectMethods"}},
            {"getResources", {{{"method", "Alpha"}}}},
            {"setResources",
             {{{"kind", "IX64"}, {"id", 0}, {"text", "header"}},
              {{"kind", "MX64"}, {"method", "Alpha"}, {"text", "code"}},
              {{"kind", "CC8Z"}, {"id", 5}, {"text", "ignored"}}}},
            {"symbols", "Alpha: method"}});
    json errors;
    EXPECT_TRUE(compile(errors));
    EXPECT_EQ(errors, json::array());
    const json calls = Calls();
    const std::vector<json> resources = CallsNamed(calls, "GetResource");
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_GT(resources[0][2], 0);   // the method's packed tokens
    const std::vector<json> written = CallsNamed(calls, "SetResource");
    ASSERT_EQ(written.size(), 3u);
    for (const json& call : written)
        EXPECT_EQ(call[2], 0) << call;
    EXPECT_GT(gCompilerFlushes.load(), 0);
    EXPECT_EQ(ReadText(fRoot / "Logs/Shop_symbols.txt"), "Alpha: method");
    EXPECT_FALSE(fs::exists(fRoot / "DerivedData"));
    {
        auto library = open();
        ASSERT_TRUE(library);
        EXPECT_EQ(StructureResource(*library, "IX64", 0), "header");
        EXPECT_EQ(StructureResource(*library, "MX64", written[1][1].get<int>()), "code");
        EXPECT_EQ(StructureResource(*library, "CC8Z", 5), "<none>");
        EXPECT_NE(StructureResource(*library, "8Z8Z", 3), "<none>");
        auto* repository = dynamic_cast<ovak::V8ZRepository_resource*>(library->GetRepository());
        ASSERT_NE(repository, nullptr);
        EXPECT_NE(repository->GetSourceCodeStamp(), 0u);
        EXPECT_TRUE(repository->ContainsValidCompiledCode(1));
        EXPECT_FALSE(repository->ContainsValidCompiledCode(0));
    }
    // An error voids the compile: the earlier code is removed too.
    gCompilerFlushes = 0;
    Script({{"enumerate", {"GetVariables"}},
            {"errors", {{{"id", 0}, {"line", 1}, {"name", "X"}, {"message", "Bad"}}}},
            {"setResources", {{{"kind", "IX64"}, {"id", 0}, {"text", "header"}}}}});
    EXPECT_FALSE(compile(errors));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_GT(gCompilerFlushes.load(), 0);
    auto library = open();
    ASSERT_TRUE(library);
    EXPECT_EQ(StructureResource(*library, "IX64", 0), "<none>");
    EXPECT_EQ(StructureResource(*library, "8Z8Z", 3), "<none>");
    auto* repository = dynamic_cast<ovak::V8ZRepository_resource*>(library->GetRepository());
    ASSERT_NE(repository, nullptr);
    EXPECT_FALSE(repository->ContainsValidCompiledCode(1));
}

// A method saved while a binary database compiles voids the compile: no
// compiled code stays and the structure says it holds none; the same
// compile without the save keeps its code.
TEST_F(CompilerLibrary, AMethodSavedWhileABinaryDatabaseCompilesVoidsTheCompile)
{
    InstallLibrary();
    const fs::path file = MakeBinaryStructure(fRoot);
    auto database = ovak::AdoptRef(
        ovak::V8ZDatabase_Library::Open(ovak::VFile(ovak::VFilePath(ovak::VString(file.c_str()))), false));
    ASSERT_TRUE(database);
    auto* repository = dynamic_cast<ovak::V8ZRepository_resource*>(database->GetRepository());
    ASSERT_NE(repository, nullptr);
    gCompiledDatabase = database.Get();
    struct StForget {
        ~StForget() { gCompiledDatabase = nullptr; }
    } forget;
    auto compile = [&](bool inSaveMeanwhile) {
        json script = {{"enumerate", {"GetProjectMethods"}},
                       {"setResources", {{{"kind", "IX64"}, {"id", 0}, {"text", "header"}}}}};
        if (inSaveMeanwhile)
            script["hostCall"] = "compiler_test_SaveAMethod";
        Script(script);
        ovak::VRefPtr<ACompiler> compiler = ovak::AdoptRef(ACompiler::Create(database.Get()));
        EXPECT_NE(compiler, nullptr);
        auto options = ovak::AdoptRef(new ovak::VJSONObject);
        auto errors = ovak::AdoptRef(new ovak::VJSONArray);
        const bool compiled = compiler != nullptr && compiler->Compile(options.Get(), errors.Get());
        // A compile voided by the save says so; one that kept its code has
        // no error.
        EXPECT_EQ(errors->GetCount(), inSaveMeanwhile ? 1u : 0u);
        return compiled;
    };
    EXPECT_TRUE(compile(false));
    EXPECT_EQ(StructureResource(*database, "IX64", 0), "header");
    EXPECT_TRUE(repository->ContainsValidCompiledCode(1));

    const uint32_t stamp = repository->GetSourceCodeStamp();
    EXPECT_FALSE(compile(true));
    EXPECT_EQ(CallsNamed(Calls(), "hostCall"), std::vector<json>{json({true})});
    EXPECT_NE(repository->GetSourceCodeStamp(), stamp);
    EXPECT_EQ(StructureResource(*database, "IX64", 0), "<none>");
    EXPECT_FALSE(repository->ContainsValidCompiledCode(1));
}

// The compiler's strings are in the application's language when the
// library has a folder of that language, in English otherwise.
TEST_F(CompilerLibrary, TheLocalizerFollowsTheApplicationsLanguage)
{
    InstallLibrary();
    WriteText(fBundle / "Resources/fr.lproj/compiler.xlf",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.2\" "
              "xmlns=\"urn:oasis:names:tc:xliff:document:1.2\"><file original=\"compiler\" "
              "source-language=\"fr\" datatype=\"plaintext\"><body>"
              "<trans-unit id=\"ErrorCompilerUnsafeWebMethod\" resname=\"ErrorCompilerUnsafeWebMethod\">"
              "<source>Dangereux pour le web</source></trans-unit></body></file></xliff>");
    ovak::VRefPtr<ovak::V8ZLocalizationManager> previous(ovak::GetApplicationLocalizationManager());
    const struct {
        uint32_t fDialect;
        const char* fText;
    } cases[] = {
        {1036, "Dangereux pour le web"},      // French
        {1031, "Unsafe for web processes"},   // German: no such folder
        {1033, "Unsafe for web processes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fDialect);
        auto application = ovak::AdoptRef<ovak::V8ZLocalizationManager>(
            ovak::VXliffLocalizationManager::Create(fRoot.string(), c.fDialect));
        ASSERT_TRUE(application);
        ovak::SetApplicationLocalizationManager(application.Get());
        ovak::compiler_ForgetLibrary();
        ovak::VRefPtr<ovak::V8ZLocalizationManager> localizer = ovak::AdoptRef(ovak::compiler_RetainLocalizer());
        ASSERT_TRUE(localizer);
        ovak::VString text;
        EXPECT_TRUE(localizer->LocalizeStringWithKey(ovak::VString("ErrorCompilerUnsafeWebMethod"), text));
        EXPECT_EQ(text.ToStdString(), c.fText);
    }
    ovak::SetApplicationLocalizationManager(previous.Get());
    ovak::compiler_ForgetLibrary();
}

// Components declare themselves with the two words of their compiled-code
// header (the version word without its range-checking bit, and the first
// word), 0 and 0 without compiled code, and their shared methods only.
TEST_F(CompilerLibrary, ComponentsDeclareTheirCodeHeaderAndSharedMethods)
{
    InstallLibrary();
    for (const char* name : {"Compiled", "Plain"}) {
        const fs::path project = fRoot / name / "Project";
        WriteText(project / (std::string(name) + ".8ZProject"), "{}");
        WriteText(project / "Sources/Methods/Shared.8zm", "//%attributes = {\"shared\":true}\n$0:=1\n");
        WriteText(project / "Sources/Methods/Private.8zm", "$0:=1\n");
    }
    // The first component gets its compiled code from the library: first
    // word 7, version word 5 with the range-checking bit set.
    std::string header(z8c_block::kHeaderSize * 2, '0');
    header.replace(z8c_block::kHeaderFirstWordOffset * 2, 8, "07000000");
    header.replace(z8c_block::kHeaderVersionOffset * 2, 8, "05000080");
    Script({{"enumerate", {"GetVariables"}}, {"setResources", {{{"kind", "IX64"}, {"id", 0}, {"hex", header}}}}});
    {
        Harness h;
        EXPECT_TRUE(h.SetJSON("vOptions", "{}"));
        const std::string path = "\"" + (fRoot / "Compiled/Project/Compiled.8ZProject").string() + "\"";
        EXPECT_EQ(h.Run("vOk:=_8Z Compile(" + path + ";vOptions)"), 0);
        EXPECT_TRUE(h.Bool("vOk"));
    }
    Script({{"enumerate", {"GetComponents"}}});
    const json options = {{"components",
                           {(fRoot / "Compiled/Project/Compiled.8ZProject").string(),
                            (fRoot / "Plain/Project/Plain.8ZProject").string()}}};
    json errors;
    EXPECT_TRUE(Compile(options.dump(), errors));
    const json calls = Calls();
    const std::vector<json> components = CallsNamed(calls, "AddComponent");
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(components[0], json({1, "Compiled", components[0][2], 5, 7}));
    EXPECT_EQ(components[1], json({2, "Plain", components[1][2], 0, 0}));
    EXPECT_EQ(CallsNamed(calls, "AddComponentMethod"),
              (std::vector<json>{{1, "Shared", json::array()}, {2, "Shared", json::array()}}));
}

VarObject* NewVariableObject(const char* inName, const char* inVariable, int32_t inSubType, int32_t inMethod)
{
    auto* object = new VarObject();
    object->SetName(ovak::VString(inName));
    object->fVariable = ovak::VString(inVariable);
    object->fSubType = inSubType;
    object->fNumProc = inMethod;
    object->SetBounds(Rect{10, 10, 30, 110});
    return object;
}

// Stores a binary form of the objects (owned from now on) in the list of
// the table (0: the project's).
void AddBinaryForm(ovak::V8ZDatabase_application& ioDatabase, int16_t inTable, const char* inName,
                   const std::vector<::LayoutObject*>& inObjects)
{
    VIFFLayoutContent content;
    for (::LayoutObject* object : inObjects)
        content.AppendObject(1, object);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(content.PackFormat(bytes, ioDatabase.WithUnicodeTokens()), 0);
    ovak::IDBResourceStore* store = ioDatabase.GetFirstResourceStore();
    ASSERT_NE(store, nullptr);
    int16_t error = 0;
    const int32_t id = store->UniqueID32(ovak::FourCC("FO8Z"), &error);
    ASSERT_EQ(store->AddResData(bytes.data(), int32_t(bytes.size()), ovak::FourCC("FO8Z"), id, nullptr, nullptr, true),
              0);
    auto* list = dynamic_cast<ovak::VFormList_resource*>(
        inTable == 0 ? ioDatabase.GetProjectFormList()
                     : ioDatabase.GetFormListOf(ovak::db_GetTableProxy(&ioDatabase, inTable)));
    ASSERT_NE(list, nullptr);
    rform record;
    std::memset(&record, 0, sizeof record);
    ovak::VFormList_resource::SetLegacyName(record, ovak::VString(inName));
    ASSERT_TRUE(list->AddFormWithLegacyInfo(id, record, nullptr));
}

// A project method of that text, tokenized in the database.
void AddTextMethod(ovak::V8ZDatabase_application& ioDatabase, const char* inName, std::string inText)
{
    using namespace ovak;
    auto* repository = dynamic_cast<V8ZRepository_resource*>(ioDatabase.GetRepository());
    auto* methods = dynamic_cast<VMethodList_resource*>(ioDatabase.GetProjectMethodList());
    ASSERT_TRUE(repository != nullptr && methods != nullptr);
    int32_t id = 0;
    ASSERT_EQ(repository->CreateProjectMethod(id), 0);
    procrec r;
    std::memset(&r, 0, sizeof r);
    r.nameLength = uint8_t(std::strlen(inName));
    std::memcpy(r.name, inName, r.nameLength);
    ASSERT_TRUE(methods->AddMethodWithLegacyInfo(id, r, nullptr));
    for (char& c : inText)
        if (c == '\n')
            c = '\r';
    VRefPtr<V8ZTokens> tokens = AdoptRef(
        V8ZTokens::CreateTokens(&ioDatabase, interp_test::EnglishLanguage(), false, nullptr, VString(inText.c_str())));
    ASSERT_TRUE(tokens);
    ASSERT_EQ(repository->SaveMethod(id, tokens.Get()), 0);
}

// The forms of a binary database declare their objects as the compiler
// asks for them: a project form and a table form read from their form
// documents, each object with its variable's kind, its typing codes and
// its method; a list box with its column, a scroll area as the list box it
// reads as. A method using those variables
// then compiles with our own compiler library.
TEST_F(CompilerLibrary, BinaryFormObjectsAreDeclaredFromTheirFormDocuments)
{
    InstallBinaryFormDocument();
    const fs::path file = MakeBinaryStructure(fRoot, [](ovak::V8ZDatabase_application& ioDatabase) {
        auto* field = new FieldObject();
        field->SetName(ovak::VString("id"));
        field->fTableNumber = 1;
        field->fFieldNumber = 1;
        field->fNumProc = 9001;
        field->SetBounds(Rect{40, 10, 60, 110});
        auto* lines = new VLayoutGrid();
        lines->SetName(ovak::VString("lines"));
        lines->SetVariableName(ovak::VString("<>aLines"), 10);
        lines->SetBounds(Rect{70, 10, 170, 310});
        lines->InsertColumns(1, 1);
        VGridData* column = VGridData::CreateGridDataArray(ovak::VString("aCol"), 10);
        column->SetDesignKind(2);
        lines->GetGridView()->GetColumn(1)->SetDataSource(column);
        column->Release();
        ASSERT_NO_FATAL_FAILURE(AddBinaryForm(
            ioDatabase, 0, "Entry",
            {NewVariableObject("name", "vName", 0, 9002), NewVariableObject("ok", "bOK", 2, 0), field, lines}));
        ASSERT_NO_FATAL_FAILURE(
            AddBinaryForm(ioDatabase, 1, "Input", {NewVariableObject("shared", "<>vShared", 6, 0)}));
        ASSERT_NO_FATAL_FAILURE(
            AddTextMethod(ioDatabase, "UseForm", "vName:=\"Ada\"\nbOK:=1\n<>vShared{1}:=vName+\"!\"\n"));
    });
    const std::string path = "\"" + file.string() + "\"";
    auto compile = [&path](json& outErrors) {
        Harness h;
        EXPECT_TRUE(h.SetJSON("vOptions", "{}"));
        EXPECT_EQ(h.Run("vOk:=_8Z Compile(" + path + ";vOptions;vErrors)\nvText:=JSON Stringify(vErrors)"), 0);
        outErrors = json::parse(h.Text("vText"));
        return h.Bool("vOk");
    };
    InstallLibrary();
    Script({{"enumerate", {"GetVariables", "GetForms", "GetUnknownForm"}}, {"formObjects", true}});
    json errors;
    EXPECT_TRUE(compile(errors));
    const json calls = Calls();
    std::map<std::string, int> tables;
    for (const json& form : CallsNamed(calls, "AddForm"))
        tables[form[2].get<std::string>()] = form[0].get<int>();
    EXPECT_EQ(tables, (std::map<std::string, int>{{"Entry (Shop)", 0}, {"[Customer].Input (Shop)", 1}}));
    for (const json& asked : CallsNamed(calls, "GetFormObjectsInfo"))
        EXPECT_EQ(asked[2], true) << asked;
    EXPECT_EQ(CallsNamed(calls, "GetUnknownForm result")[0], json({false}));
    // {pointer back, kind, name, a, b, dataType, method, object, extra}
    EXPECT_EQ(CallsNamed(calls, "AddFormObject"), (std::vector<json>{
                                                      {true, 1, "vName", 0, 0, 0, 9002, "name", 16},
                                                      {true, 1, "bOK", 0, 0, 0, 0, "ok", 17},
                                                      {true, 0, "[Customer]ID", 1, 1, 0, 9001, "id", 0},
                                                      {true, 2, "aLines", 0, 0, 7, 0, "lines", 4},
                                                      {true, 1, "aCol", 0, 0, 0, 0, "lines", 4},
                                                      // A scroll area: its list box's column.
                                                      {true, 2, "vShared", 0, 0, 0, 0, "shared", 4},
                                                  }));

    // Our own compiler takes the method that uses the forms' variables.
    ovak::compiler_ForgetLibrary();
    InstallOwnLibrary();
    EXPECT_TRUE(compile(errors)) << errors.dump();
    EXPECT_EQ(errors, json::array());
}

// Our own compiler types the variables that the forms' objects show as the
// objects declare them: a check box's and an indicator's variable hold
// numbers, a pop-up menu's an array; a variable that no object declares so
// takes what it is given.
TEST_F(CompilerLibrary, OurOwnCompilerTypesTheFormObjectsVariablesAsDeclared)
{
    InstallBinaryFormDocument();
    const fs::path file = MakeBinaryStructure(fRoot, [](ovak::V8ZDatabase_application& ioDatabase) {
        ASSERT_NO_FATAL_FAILURE(AddBinaryForm(ioDatabase, 0, "Entry",
                                              {NewVariableObject("ok", "bOK", 4, 0),             // a check box
                                               NewVariableObject("choice", "<>aChoice", 5, 0),   // a pop-up menu
                                               NewVariableObject("level", "vLevel", 12, 0),      // a thermometer
                                               NewVariableObject("name", "vName", 0, 0)}));
        const struct {
            const char* fName;
            const char* fCode;
        } methods[] = {
            {"Fine", "bOK:=1\n<>aChoice:=2\n<>aChoice{1}:=\"a\"\nvLevel:=50\nvName:=\"Ada\"\nvFree:=\"x\"\n"},
            {"TextInABox", "bOK:=0\nbOK:=\"yes\"\n"},
            {"TextInAMenu", "<>aChoice:=\"first\"\n"},
            {"ElementOfAGauge", "vLevel:=1\nvLevel{1}:=3\n"},
        };
        for (const auto& method : methods)
            ASSERT_NO_FATAL_FAILURE(AddTextMethod(ioDatabase, method.fName, method.fCode));
    });
    InstallOwnLibrary();
    Harness h;
    EXPECT_TRUE(h.SetJSON("vOptions", "{}"));
    EXPECT_EQ(h.Run("vOk:=_8Z Compile(\"" + file.string() + "\";vOptions;vErrors)\nvText:=JSON Stringify(vErrors)"), 0);
    EXPECT_FALSE(h.Bool("vOk"));
    std::set<std::string> found;
    for (const json& error : json::parse(h.Text("vText")))
        found.insert(error["name"].get<std::string>() + ":" + std::to_string(error["line"].get<int>()) + ": " +
                     error["message"].get<std::string>());
    EXPECT_EQ(found, (std::set<std::string>{
                         "TextInABox:2: a text assigned to bOK, which a form object declares a number",
                         "TextInAMenu:1: a text assigned to <>aChoice, which a form object declares an array",
                         "ElementOfAGauge:2: an element of vLevel, which a form object declares a number, not an array",
                     }));
}

// The plug-ins of the application declare their commands (areas are no
// commands to call) with their prototypes, plug-ins and thread safety, and
// the variables their manifests give the compiler.
TEST_F(CompilerLibrary, PluginCommandsAndVariablesAreDeclared)
{
    const fs::path plugins = fRoot / "Plugins";
    fs::create_directories(plugins);
    for (const char* bundle : {"TestPluginC", "AreaPlugin"})
        fs::copy(fs::path(OVAK_TEST_BUNDLES) / (std::string(bundle) + ".bundle"),
                 plugins / (std::string(bundle) + ".bundle"), fs::copy_options::recursive);
    // The C plug-in's manifest gives the compiler three variables, one of
    // them empty.
    const fs::path manifestPath = plugins / "TestPluginC.bundle/Contents/Resources/manifest.json";
    json manifest = json::parse(ReadText(manifestPath));
    manifest["compiler variables"] = {"vCount", "<>gShared", ""};
    WriteText(manifestPath, manifest.dump());
    ovak::V8ZLoadedPluginList list;
    ASSERT_TRUE(ovak::LoadPluginsFromFolder(list, ovak::VFilePath(ovak::VString(plugins.c_str())), 3));
    list.SetReady();

    InstallLibrary();
    Script({{"enumerate", {"GetExternals", "GetExternalsVariables"}}});
    Harness h;
    h.SetPlugins(&list);
    EXPECT_TRUE(h.SetJSON("vOptions", "{}"));
    const std::string path = "\"" + (fProject / "Lib.8ZProject").string() + "\"";
    EXPECT_EQ(h.Run("vOk:=_8Z Compile(" + path + ";vOptions)"), 0);
    EXPECT_TRUE(h.Bool("vOk"));
    const json calls = Calls();
    const std::vector<json> externals = CallsNamed(calls, "AddExternal");
    // Every command of the C plug-in but its window, which is an area.
    ASSERT_EQ(externals.size(), manifest["commands"].size() - 1);
    std::map<std::string, json> byName;
    for (const json& args : externals)
        byName[args[0].get<std::string>()] = args;
    EXPECT_EQ(byName.count("CT Window"), 0u);
    // {name, result and parameter codes, plug-in id, number, plug-in, name, thread-safe}
    const json& add = byName["CT_Add"];
    EXPECT_EQ(add[1], json({2, 2}));
    EXPECT_EQ(add[2], 12500);
    EXPECT_EQ(add[3], 1);
    EXPECT_EQ(add[5], "CTest");
    EXPECT_EQ(add[6], true);
    const json& bump = byName["CT_Bump"];
    EXPECT_EQ(bump[1].size(), 9u);   // no result, eight parameters
    EXPECT_EQ(bump[1][0], 0);
    EXPECT_EQ(bump[3], 2);
    EXPECT_EQ(bump[6], false);
    EXPECT_EQ(bump[4], add[4]);   // one plug-in, by its place in the list
    EXPECT_EQ(bump[5], add[5]);
    EXPECT_EQ(CallsNamed(calls, "AddExternalVariable"), (std::vector<json>{{"vCount", false}, {"gShared", true}}));
}

// A component compiled by our own compiler library declares its shared
// methods with the parameter kinds of their compiled code: the count, the
// result, the kind of further parameters and one kind per parameter.
TEST_F(CompilerLibrary, ACompiledComponentsMethodsCarryTheirParameterTypes)
{
    const fs::path component = fRoot / "Kit/Project";
    WriteText(component / "Kit.8ZProject", "{}");
    WriteText(component / "Sources/Methods/Scale.8zm",
              "//%attributes = {\"shared\":true}\nDeclare longint($1)\nDeclare text($2)\nDeclare real($0)\n"
              "$0:=$1*2\nIf ($2=\"\")\n$0:=0\nEnd if\n");
    WriteText(component / "Sources/Methods/Count.8zm", "//%attributes = {\"shared\":true}\n$0:=1\n");
    WriteText(component / "Sources/Methods/Private.8zm", "$0:=2\n");
    // Our own library from an application root of its own: once loaded it
    // stays (a library of C++ code is not unloaded), so the scripted one
    // must come from another file.
    const fs::path ownRoot = fRoot / "own";
    WriteText(ownRoot / "bin/8z", "");
    fs::create_directories(ownRoot / "Components/8Z Compiler.bundle/Resources/en.lproj");
    fs::copy_file(OVAK_COMPILER_LIBRARY, ownRoot / "Components/8Z Compiler.bundle/8Z Compiler.so");
    ovak::SetExecutablePathForTesting(ovak::VFilePath(ovak::VString((ownRoot / "bin/8z").c_str())));
    ovak::compiler_ForgetLibrary();
    // The method files are read with the English command names, as the
    // application's start-up sets them.
    struct StEnglishMethods {
        StEnglishMethods() : fSaved(ovak::VLegacyLanguage::GetCurrent())
        {
            ovak::VLegacyLanguage::SetCurrent(interp_test::EnglishLanguage());
            ovak::VFileMethodRepository::SetTokenizeLanguage(interp_test::EnglishLanguage());
        }
        ~StEnglishMethods()
        {
            ovak::VFileMethodRepository::SetTokenizeLanguage(nullptr);
            ovak::VLegacyLanguage::SetCurrent(fSaved);
        }
        ovak::VLegacyLanguage* fSaved;
    } english;
    {
        Harness h;
        EXPECT_TRUE(h.SetJSON("vOptions", "{}"));
        EXPECT_EQ(h.Run("vOk:=_8Z Compile(\"" + (component / "Kit.8ZProject").string() + "\";vOptions;vErrors)\n" +
                        "vText:=JSON Stringify(vErrors)"),
                  0);
        ASSERT_TRUE(h.Bool("vOk")) << h.Text("vText");
    }
    ovak::SetExecutablePathForTesting(ovak::VFilePath(ovak::VString((fRoot / "app/bin/8z").c_str())));
    ovak::compiler_ForgetLibrary();
    InstallLibrary();
    Script({{"enumerate", {"GetComponents"}}});
    json errors;
    EXPECT_TRUE(Compile(json({{"components", {(component / "Kit.8ZProject").string()}}}).dump(), errors));
    std::map<std::string, json> methods;
    for (const json& args : CallsNamed(Calls(), "AddComponentMethod"))
        methods[args[1].get<std::string>()] = args[2];
    ASSERT_EQ(methods.size(), 2u);   // the shared ones
    const json& scale = methods["Scale"];
    ASSERT_EQ(scale.size(), 5u);
    EXPECT_EQ(scale[0], 2);
    EXPECT_NE(scale[3], scale[4]);   // a longint, then a text
    const json& count = methods["Count"];
    ASSERT_EQ(count.size(), 3u);
    EXPECT_EQ(count[0], 0);
}

// What one compiler reads of a method for our own library: the packed code
// (the library keeps the size in the 8 bytes before the data) and the
// errors that reading it added, as "name:line:message".
struct ReadCode {
    std::string fBytes;
    std::vector<std::string> fErrors;
    bool operator==(const ReadCode&) const = default;
};
std::ostream& operator<<(std::ostream& ioStream, const ReadCode& inCode)
{
    ioStream << inCode.fBytes.size() << " bytes";
    for (const std::string& error : inCode.fErrors)
        ioStream << ", " << error;
    return ioStream;
}
ReadCode ReadMethodCode(ovak::V8ZDatabase& inDatabase, const char* inName)
{
    ReadCode read;
    ovak::VRefPtr<ACompiler> compiler = ovak::AdoptRef(ACompiler::Create(&inDatabase));
    EXPECT_TRUE(compiler != nullptr && compiler->GetCallbacks() != nullptr && compiler->WithDotSyntax());
    if (compiler == nullptr || compiler->GetCallbacks() == nullptr)
        return read;
    (void)compiler->GetCallbacks()->GetProjectMethods();
    const int32_t id = inDatabase.GetMethodIDFromName(ovak::VString(inName));
    EXPECT_GT(id, 0) << inName;
    Z8CHandle handle = compiler->GetCallbacks()->GetResource(ovak::FourCC("CC8Z"), id);
    if (handle != nullptr) {
        int64_t size = 0;
        std::memcpy(&size, *handle - sizeof(int64_t), sizeof size);
        read.fBytes.assign(*handle, size_t(size));
        std::free(*handle - sizeof(int64_t));
        std::free(handle);
    }
    for (ACompilerError* error : compiler->GetErrorList().GetAllErrors())
        read.fErrors.push_back(error->GetName().ToStdString() + ":" + std::to_string(error->GetLine()) + ":" +
                               error->GetMessage().ToStdString());
    return read;
}
V8ZTokens* TokenizeForTest(ovak::V8ZDatabase& inDatabase, std::string inText)
{
    for (char& c : inText)
        if (c == '\n')
            c = '\r';
    return V8ZTokens::CreateTokens(&inDatabase, interp_test::EnglishLanguage(), false, nullptr,
                                   ovak::VString(inText.c_str()));
}

// The code the compiler reads of a method (object syntax rewritten, syntax
// errors found) is kept from one compile to the next; a method saved, or
// edited in memory, since is read again, and a kept method still reports
// its syntax errors to each compile.
TEST_F(CompilerLibrary, AMethodsCodeIsReadAgainOnlyOnceItChanged)
{
    WriteText(fProject / "Sources/Methods/Bad.8zm", "$0:=1\nvX:=)2\n");
    WriteText(fProject / "Sources/Methods/Dots.8zm", "$o:=New object\n$o.total:=$o.count+1\n");
    InstallOwnLibrary();
    const ovak::VFile projectFile(ovak::VFilePath(ovak::VString((fProject / "Lib.8ZProject").c_str())));
    // A database opened afresh parses every method.
    auto fresh = [&](const char* inName) {
        auto other = ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(projectFile, true));
        return other != nullptr ? ReadMethodCode(*other, inName) : ReadCode();
    };
    auto database = ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(projectFile, false));
    ASSERT_TRUE(database);
    auto* repository = dynamic_cast<ovak::V8ZRepository_file*>(database->GetRepository());
    ASSERT_NE(repository, nullptr);

    const ReadCode bad = ReadMethodCode(*database, "Bad");
    ASSERT_EQ(bad.fErrors.size(), 1u) << bad;
    EXPECT_EQ(bad.fErrors[0].substr(0, 6), "Bad:2:");
    const ReadCode dots = ReadMethodCode(*database, "Dots");
    EXPECT_EQ(dots.fErrors, std::vector<std::string>());
    for (const char* name : {"Bad", "Dots"}) {
        const ReadCode first = std::string(name) == "Bad" ? bad : dots;
        EXPECT_EQ(ReadMethodCode(*database, name), first) << name;
        EXPECT_EQ(fresh(name), first) << name;
    }

    // Saved: read again, without the error.
    const int32_t id = database->GetMethodIDFromName(ovak::VString("Bad"));
    ovak::VRefPtr<V8ZTokens> fixed = ovak::AdoptRef(TokenizeForTest(*database, "$0:=1\nvX:=2\n"));
    ASSERT_TRUE(fixed);
    ASSERT_EQ(repository->SaveMethod(id, fixed.Get(), true), 0);
    const ReadCode saved = ReadMethodCode(*database, "Bad");
    EXPECT_EQ(saved.fErrors, std::vector<std::string>());
    EXPECT_NE(saved.fBytes, bad.fBytes);
    EXPECT_EQ(fresh("Bad"), saved);

    // The tokens the repository holds, edited in place: read again.
    int16_t error = 0;
    ovak::VRefPtr<V8ZTokens> held = ovak::AdoptRef(repository->RetainTokensByID(id, &error));
    ASSERT_TRUE(held);
    ovak::VRefPtr<V8ZTokens> broken = ovak::AdoptRef(TokenizeForTest(*database, "vX:=)5"));
    ASSERT_TRUE(broken && broken->GetCount() == 1);
    calcrec** line = nullptr;
    ASSERT_TRUE(handle3handle(reinterpret_cast<char**>(broken->GetLine(1)), reinterpret_cast<char***>(&line)));
    ASSERT_TRUE(held->SetLine(2, line));
    const ReadCode edited = ReadMethodCode(*database, "Bad");
    ASSERT_EQ(edited.fErrors.size(), 1u) << edited;
    EXPECT_EQ(edited.fErrors[0].substr(0, 6), "Bad:2:");
    EXPECT_NE(edited.fBytes, saved.fBytes);
}

// The same for a binary database, whose method code is a resource of its
// structure: written again, it is read again.
TEST_F(CompilerLibrary, ABinaryMethodsCodeIsReadAgainOnceWritten)
{
    const fs::path file = MakeBinaryStructure(fRoot, [](ovak::V8ZDatabase_application& ioDatabase) {
        ASSERT_NO_FATAL_FAILURE(AddTextMethod(ioDatabase, "Bad", "$0:=1\nvX:=)2\n"));
    });
    InstallOwnLibrary();
    auto database = ovak::AdoptRef(
        ovak::V8ZDatabase_Library::Open(ovak::VFile(ovak::VFilePath(ovak::VString(file.c_str()))), false));
    ASSERT_TRUE(database);
    auto* repository = dynamic_cast<ovak::V8ZRepository_resource*>(database->GetRepository());
    ASSERT_NE(repository, nullptr);
    const ReadCode bad = ReadMethodCode(*database, "Bad");
    ASSERT_EQ(bad.fErrors.size(), 1u) << bad;
    EXPECT_EQ(ReadMethodCode(*database, "Bad"), bad);

    const int32_t id = database->GetMethodIDFromName(ovak::VString("Bad"));
    ovak::VRefPtr<V8ZTokens> fixed = ovak::AdoptRef(TokenizeForTest(*database, "$0:=1\nvX:=2\n"));
    ASSERT_TRUE(fixed);
    ASSERT_EQ(repository->SaveMethod(id, fixed.Get()), 0);
    const ReadCode saved = ReadMethodCode(*database, "Bad");
    EXPECT_EQ(saved.fErrors, std::vector<std::string>());
    EXPECT_NE(saved.fBytes, bad.fBytes);
    EXPECT_EQ(ReadMethodCode(*database, "Bad"), saved);
}

TEST(CompiledCodeResources, RemovingCompiledInformationDeletesTheCompiledKinds)
{
    StCountedFlushes flushes;
    LegacyStore store;
    for (const std::string kind : {"8Z8Z", "MX64", "IX64", "IX86", "CC8Z", "STR#"})
        for (int32_t id : {0, 3, 7})
            (void)store.AddResData("x", 1, LegacyStore::Code(kind), id, nullptr, nullptr, true);
    ovak::RemoveCompilerResources(&store);
    EXPECT_EQ(store.fRemoved,
              (std::vector<std::string>{"8Z8Z 3", "VART", "CRCM", "MPPC", "MX86", "MX64", "IPPC", "IX86", "IX64"}));
    std::vector<std::string> left;
    for (const auto& entry : store.fResources)
        left.push_back(entry.first.first + " " + std::to_string(entry.first.second));
    EXPECT_EQ(left, (std::vector<std::string>{"8Z8Z 0", "8Z8Z 7", "CC8Z 0", "CC8Z 3", "CC8Z 7", "STR# 0", "STR# 3",
                                              "STR# 7"}));
    // The engine writes what was removed.
    EXPECT_EQ(gCompilerFlushes.load(), 1);
}

}   // namespace
