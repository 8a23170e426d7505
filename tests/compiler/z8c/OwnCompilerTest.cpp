// Our own compiler library, loaded by the compile command from the
// application's Components folder: a project's methods compile, their code
// lands in the compiled-code folder with the compile's record, opens
// through the loader and gives the same results as the interpreter; a
// method it cannot compile is an error with its name and line, and no code
// is written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AppTestSupport.h"
#include "InterpreterHarness.h"
#include "prefs/V8ZSettingsGeneralKeys.h"
#include "project/V8ZProductFolders.h"
#include "compiler/VCompileCommands.h"
#include "compiler/VCompilerLibrary.h"
#include "compiler/runtime/detail/VCompiledCodeOpening.h"
#include "compiler/runtime/VCompiledLanguageRoot.h"
#include "compiler/runtime/detail/VCompiledRuntime.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDebugLogger.h"
#include "values/context/VLanguageErrors.h"
#include "language/definition/V8ZConstantsManager.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VLegacyLanguage.h"
#include "methods/VFileMethodRepository.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "toolbox/tasks/VPreferences.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

void WriteText(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

const char* const kFib = "If ($1<2)\n$0:=$1\nElse\n$0:=Fib($1-1)+Fib($1-2)\nEnd if\n";
const char* const kSumOfSquares =
    "$s:=0\n$i:=1\n// the squares up to $1\nWhile ($i<=$1)\n$s:=$s+($i*$i)\n$i:=$i+1\nEnd while\n$0:=$s\n";
const char* const kCountDown = "$n:=$1\nWhile ($n>0)\n$n:=$n-1\nEnd while\n$0:=SumOfSquares(3)-14+$n\n";
// Every statement kind the compiler takes, in one method.
const char* const kEveryKind =
    "$t:=0\nFor ($i;1;$1)\nCase of\n: ($i%3=0)\n$t:=$t+$i\n: ($i%3=1)\n$t:=$t-1\nElse\n$k:=($i\\4)-($t\\3)\nRepeat\n"
    "$k:=$k+1\nUntil ($k>=2)\n$t:=$t+$k\nEnd case\nIf ($t>100)\n$t:=$t/2\nEnd if\nEnd for\n"
    "CountDown(2)\n$0:=$t+Fib(5)\n";
// Language commands as statements and in expressions.
const char* const kMaths =
    "Delay process(Current process number;0)\n$0:=Integer part($1/3)+Square root($1)+Round to places($1/7;2)"
    "+(Counted*100)+(Counted(1)*10)+Counted(1;2)\n";
// Booleans in locals, equality, And, Or and a Boolean argument.
const char* const kFlags = "$b:=($1>3)\n$c:=($b=(1>2)) | ($1=10)\n$0:=Either($b & ($c | IsBig($1)))\n";
// A Boolean result, by assignment.
const char* const kIsBig = "$0:=($1>10)\n";
// A Boolean parameter, by declaration.
const char* const kEither = "Declare boolean($1)\n$0:=2\nIf ($1)\n$0:=1\nEnd if\n";
// The count of parameters it received, called from compiled code.
const char* const kCounted = "Declare real($1;$2)\n$0:=Parameter count\n";
// Longint parameter, result and locals by declaration.
const char* const kDeclared = "Declare longint($0;$1;$s;$i)\n$s:=0\n$i:=0\nWhile ($i<$1)\n$i:=$i+1\n"
                              "$s:=$s+($i\\2)\nEnd while\n$0:=$s+(7/2)\n";
// Texts: constants (one not ASCII, one empty), appending in a loop, a text
// joined to itself and to others, their lengths and first codes.
const char* const kTexts =
    "$t:=\"ab\"\nFor ($i;1;$1)\n$t:=$t+\"\xC3\xA9\"\nEnd for\n$d:=$t\n$d:=$d+$d\n$u:=\"x\"+$t+(\"yz\"+$d)\n"
    "$e:=\"\"\n$f:=$e+$e\n$0:=(Length of a text($u)*1000)+(Length of a text($d)*100000)+Code of character($u)"
    "+Length of a text($f)+Code of character(\"\xC3\xA9\")+Code of character($t+$u)\n";
// Calls and texts in the bounds of a For: their cells and texts have room in
// the frame.
const char* const kBounded =
    "$s:=0\nFor ($i;Length of a text(\"a\"+\"b\");SumOfSquares($1)-Fib(4))\n$s:=$s+$i\nEnd for\n$0:=$s\n";
// Commands taking and giving texts, run by the runtime in a loop (the
// cells of a call site reused).
const char* const kTextCommands =
    "$s:=\"\"\nFor ($i;1;$1)\n$s:=$s+Character of code(65+$i)+Part of a text(\"abcdef\";$i;2)\nEnd for\n"
    "$0:=(Length of a text($s)*1000)+Code of character(Part of a text($s;3))+Length of a text(Part of a text($s;$1))\n";
// A text parameter by declaration and a text result, assigned twice on
// one way.
const char* const kGreet = "Declare text($1)\n$0:=\"Hello, \"+$1\nIf ($1=\"\")\n$0:=\"Nobody\"\nEnd if\n";
// Every comparison of two texts, as the language compares them.
const char* const kTextOrder =
    "Declare text($1;$2)\n$r:=0\nCase of\n: ($1=$2)\n$r:=1\n: ($1<$2)\n$r:=2\n: ($1>$2)\n$r:=3\nEnd case\n"
    "If ($1<=$2)\n$r:=$r+10\nEnd if\nIf ($1>=$2)\n$r:=$r+100\nEnd if\nIf ($1#$2)\n$r:=$r+1000\nEnd if\n$0:=$r\n";
// Texts passed to methods and taken back, in loops that reuse the cells of
// their calls: a letter case, a wildcard, an empty text and a text result
// passed on.
const char* const kTextsBetween =
    "$s:=\"a\"\nFor ($i;2;$1)\n$s:=$s+\"b\"\nEnd for\n$g:=$s\nFor ($k;1;3)\n$g:=Greet($g)\n"
    "End for\n$0:=Length of a text($g)+TextOrder($s;\"abc\")+(TextOrder(\"ABC\";\"abc\")*10000)"
    "+(TextOrder($s;\"ab@\")*100000)+(TextOrder(Greet(\"\");\"Nobody\")*1000000)"
    "+(TextOrder(Greet($s);Greet(\"b\"))*10000000)\n";
// $0 read back: a number, and a text given by Twice.
const char* const kResultBack =
    "$0:=1\nFor ($i;1;$1)\n$0:=$0+$0\nEnd for\nIf ($0>100)\n$0:=$0-1\nEnd if\n$0:=$0+Length of a text(Twice(\"ab\"))\n";
const char* const kTwice = "Declare text($1)\n$0:=$1\n$0:=$0+$0\n";
// Local arrays of longints, reals, texts and Booleans: declared, filled, read,
// declared again larger and smaller (keeping their elements), their
// lengths, element 0.
const char* const kArrays =
    "Declare longint array($a;$1)\nDeclare real array($r;0)\nDeclare text array($t;3)\nFor ($i;0;$1)\n"
    "$a{$i}:=$i*$i\nEnd for\nDeclare real array($r;Array length($a)+2)\n$s:=0\nFor ($i;1;Array length($a))\n"
    "$r{$i}:=$a{$i}/2\n$s:=$s+$a{$i}+$r{$i}\nEnd for\n$t{1}:=\"ab\"\n$t{2}:=$t{1}+\"c\"\n$t{0}:=$t{2}+$t{2}\n"
    "Declare boolean array($f;$1+9)\nFor ($i;0;$1+9)\n$f{$i}:=(($i%3)=0)\nEnd for\n$f{3}:=(1>2)\n$b:=0\n"
    "For ($i;0;Array length($f))\nIf ($f{$i})\n$b:=$b+1\nEnd if\nEnd for\n$s:=$s+($b*10000000)\n"
    "Declare longint array($a;2)\n$0:=$s+(Array length($a)*1000)+(Array length($r)*100000)+Length of a text($t{0})"
    "+Length of a text($t{3})+$a{2}+($r{Array length($r)}*1000000)\n";
// Objects: made empty and with members, their members set and read as
// numbers, texts and Booleans, one referenced from two locals.
const char* const kObjects =
    "$o:=Object new\n$o.count:=$1\n$o.name:=\"n\"+Character of code(64+$1)\n$o.flag:=($1>2)\n"
    "$p:=Object new(\"a\";1;\"b\";\"two\")\n$p.a:=$p.a+$o.count\n$q:=$p\n$q.c:=3\nDeclare text($t)\n$t:=$p.b\n"
    "$s:=0\nFor ($i;1;$1)\n$o.count:=$o.count+$i\nEnd for\nIf ($o.flag)\n$s:=$s+1000\nEnd if\n"
    "$0:=$s+$o.count+($p.a*100)+($p.c*10000)+Length of a text($t+$o.name)\n";
// Collections: made with their elements, a member function called as a
// statement and for its result, elements read and set by index, their
// length; collections taken again and again from a member function and
// from an element, in declared locals.
const char* const kCollections =
    "$c:=New json array(1;2;\"three\")\n$c.push($1)\n$n:=$c.length\n$c[0]:=10\n$s:=$c[0]+$c[1]+$c[3]+$n\n"
    "Declare text($t)\n$t:=$c[2]\n$i:=$c.indexOf($1)\n$e:=New json array\n$e.push($c)\n"
    "Declare collection($d;$f)\nFor ($k;1;3)\n$d:=$c.copy()\n$d.push($k)\n$f:=$e[0]\nEnd for\n"
    "$0:=$s+Length of a text($t)+($i*1000)+($e.length*10000)+($d.length*100000)+($f.length*1000000)\n";
// Parameters used as texts without a declaration take texts.
const char* const kLabelled = "$0:=\"[\"+$1+\"]\"\n";
const char* const kJoin = "$0:=$1+\"-\"+$2\n";
const char* const kUsesJoin = "$0:=Length of a text(Join(\"ab\";Labelled(\"c\")))+Length of a text(Join($1;\"\"))\n";
// An object parameter by its use, its member set for the caller.
const char* const kIsLarge = "$1.result:=($1.value>$2)\n";
const char* const kUsesIsLarge = "$o:=Object new(\"value\";$1)\nIsLarge($o;10)\n$0:=0\nIf ($o.result)\n$0:=1\nEnd if\n";
// Object results: made by Object new, changed through $0 read back, taken
// again and again in a loop.
const char* const kMakePoint = "$0:=Object new(\"x\";$1;\"y\";$1*2)\n$0.z:=$1*3\n";
const char* const kPointSum =
    "$p:=MakePoint($1)\n$q:=MakePoint($1+1)\nFor ($k;1;3)\n$q:=MakePoint($k)\nEnd for\n$0:=$p.x+$p.y+$q.y+$q.z\n";
// Reads an element past the end of a collection, at line 3.
const char* const kPastTheEnd = "$c:=New json array(1)\n$n:=0\n$n:=$c[5]\n$0:=$n+1\n";
// Reads a text member as a number, at line 2.
const char* const kWrongMember = "$o:=Object new(\"k\";\"text\")\n$n:=$o.k+1\n$0:=$n\n";
// Reads the element its parameter names, at line 3.
const char* const kOutOfRange = "Declare longint array($a;3)\n$a{1}:=5\n$0:=$a{$1}\n";
// The error-catching method logs the error's number, method and line.
// A parameter's kind, value and seconds plus one.
const char* const kTimeShown = "$0:=Value to text(Value type($1))+\"/\"+Value to text($1)+\"/\"+Value to text($1+1)\n";
const char* const kCatcher =
    "<>vLog:=<>vLog+Value to text(Error)+\" \"+Error method+\" \"+Value to text(Error line)+\";\"";
const char* const kCaughtPastTheEnd = "<>vLog:=\"\"\nOn error call(\"catcher\")\nvD:=PastTheEnd\nOn error call(\"\")";
const char* const kCaughtOutOfRange =
    "<>vLog:=\"\"\nOn error call(\"catcher\")\nvD:=OutOfRange(4)\nOn error call(\"\")";
// Aborts its process in the middle of a loop.
const char* const kStopper = "$i:=0\nWhile ($i<1000000)\n$i:=$i+1\nIf ($i=5)\nAbort code\nEnd if\nEnd while\n$0:=$i\n";
// Calls itself until the stack runs out, at its second line.
const char* const kDeep = "$d:=$1+1\n$0:=Deep($d)\n";

void ExpectBlocksDisassemble(const ovak::VCompiledCodeImage& inImage, const fs::path& inProject);

// How RunStatementsBothWays runs each statement: fBefore first (none
// when empty), then the statement; fRead reads what it gave (the text
// of vS when not given). fCheckBlocks: every block the compile wrote
// disassembles first.
struct BothWaysOptions {
    std::string fBefore = "vS:=\"\"";
    std::function<std::string(interp_test::Harness&)> fRead;
    bool fCheckBlocks = false;
};
// What a run of statements gave, by statement: "<error> <read>".
struct BothWays {
    std::vector<std::string> fInterpreted, fCompiled;
    // How many methods loaded their compiled code in the compiled run.
    size_t fLoaded = 0;
};

class OwnCompiler : public ::testing::Test {
public:
    void SetUp() override
    {
        static std::atomic<int> sCount{0};
        ovak::compiler_InstallCommands();
        // Method files are read in the language's English names, as the
        // application's start-up sets them.
        fSavedLanguage = ovak::VLegacyLanguage::GetCurrent();
        ovak::VLegacyLanguage::SetCurrent(interp_test::EnglishLanguage());
        // Method files are tokenized with the keywords of that language.
        ovak::VFileMethodRepository::SetTokenizeLanguage(interp_test::EnglishLanguage());
        // The collections' member functions of the application's language,
        // which the object routines of compiled code look up, as the
        // application's start-up declares them.
        static const bool sMemberFunctions = [] {
            ovak::DeclareCoreRuntimeArrayMemberFunctions(&ovak::VLegacyLanguage::sInstance);
            return true;
        }();
        (void)sMemberFunctions;
        fRoot =
            fs::temp_directory_path() / ("own_compiler_" + std::to_string(::getpid()) + "_" + std::to_string(sCount++));
        fs::remove_all(fRoot);
        WriteText(fRoot / "app/bin/8z", "");
        ovak::SetExecutablePathForTesting(ovak::VFilePath(ovak::VString((fRoot / "app/bin/8z").string())));
        ovak::compiler_ForgetLibrary();
        const fs::path bundle = fRoot / "app/Components/8Z Compiler.bundle";
        fs::create_directories(bundle);
        fs::copy_file(OVAK_COMPILER_LIBRARY, bundle / "8Z Compiler.so");
        fProject = fRoot / "Lib/Project";
        WriteText(fProject / "Lib.8ZProject", "{}");
        WriteText(
            fProject / "Sources/catalog.8ZCatalog",
            "<base name=\"Lib\"><table name=\"T\" id=\"1\"><field name=\"ID\" type=\"4\" id=\"1\"/></table></base>");
        Method("Fib", kFib);
        Method("SumOfSquares", kSumOfSquares);
        Method("CountDown", kCountDown);
        Method("EveryKind", kEveryKind);
        Method("Maths", kMaths);
        Method("Declared", kDeclared);
        Method("Counted", kCounted);
        Method("Flags", kFlags);
        Method("Either", kEither);
        Method("IsBig", kIsBig);
        Method("Texts", kTexts);
        Method("TextCommands", kTextCommands);
        Method("Bounded", kBounded);
        Method("Greet", kGreet);
        Method("TextOrder", kTextOrder);
        Method("TextsBetween", kTextsBetween);
        Method("ResultBack", kResultBack);
        Method("Twice", kTwice);
    }
    void TearDown() override
    {
        ovak::SetHostDatabase(nullptr);
        ovak::compiler_ForgetLibrary();
        ovak::SetExecutablePathForTesting(ovak::VFilePath());
        fs::remove_all(fRoot);
        ovak::VFileMethodRepository::SetTokenizeLanguage(nullptr);
        ovak::VLegacyLanguage::SetCurrent(fSavedLanguage);
    }

    // The project opened as the host database through the opening chain,
    // with the opening mode given (1 interpreted, 2 compiled; 0 none).
    ovak::V8ZDatabase_application* OpenHost(int32_t inMode)
    {
        ovak::SetHostDatabase(nullptr);
        auto params = ovak::AdoptRef(new ovak::VDatabaseStartupParameters());
        auto structure =
            ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(ovak::VString((fProject / "Lib.8ZProject").c_str()))));
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataless(true);
        params->SetStructureOpeningMode(inMode);
        return ovak::V8ZDatabase_application_impl::Open(params.Get(), false, true);
    }

    void Method(const std::string& inName, const std::string& inText)
    {
        WriteText(fProject / "Sources/Methods" / (inName + ".8zm"), inText);
    }

    bool Compile(json& outErrors)
    {
        interp_test::Harness h;
        EXPECT_TRUE(h.SetJSON("vOptions", "{}"));
        const std::string path = "\"" + (fProject / "Lib.8ZProject").string() + "\"";
        EXPECT_EQ(h.Run("vOk:=_8Z Compile(" + path + ";vOptions;vErrors)\nvText:=JSON Stringify(vErrors)"), 0);
        const std::string text = h.Text("vText");
        outErrors = text.empty() ? json() : json::parse(text);
        return h.Bool("vOk");
    }

    // The methods written and compiled (the compile must succeed), the
    // project opened compiled, then each statement run in a harness that
    // holds the methods, first interpreted, then with the compiled root.
    void RunStatementsBothWays(const std::vector<std::pair<std::string, std::string>>& inMethods,
                               const std::vector<std::string>& inStatements, BothWays& outBoth,
                               const BothWaysOptions& inOptions = {})
    {
        for (const auto& [name, text] : inMethods)
            Method(name, text);
        json errors;
        ASSERT_TRUE(Compile(errors)) << errors.dump();
        if (inOptions.fCheckBlocks) {
            ovak::VFile file(ovak::VFilePath(ovak::VString((fProject / "Lib.8ZProject").c_str())));
            ovak::VRefPtr<ovak::V8ZDatabase_Library> library =
                ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(file, true));
            ASSERT_TRUE(library);
            const ovak::VCompiledCodeOpening opening = ovak::CheckCompiledCodeForOpening(*library);
            ASSERT_TRUE(opening.fImage) << opening.fLogLine;
            ExpectBlocksDisassemble(*opening.fImage, fProject);
        }
        ovak::compiler_InstallCompiledMode();
        ovak::V8ZDatabase_application* db = OpenHost(2);
        ASSERT_NE(db, nullptr);
        const std::shared_ptr<VDBLanguageRoot_compiled> compiled = db->GetCompiledRoot();
        auto* root = dynamic_cast<ovak::VCompiledLanguageRoot*>(compiled.get());
        ASSERT_NE(root, nullptr);
        auto run = [&](bool inCompiled) {
            std::vector<std::string> outcome;
            interp_test::Harness h;
            std::vector<std::string> names;
            for (const auto& method : inMethods)
                names.push_back(method.first);
            h.DeclareMethods(names);
            for (const auto& [name, text] : inMethods)
                h.AddMethod(name, text);
            if (inCompiled)
                h.Root().SetRoot_compiled(compiled);
            for (const std::string& statement : inStatements) {
                if (!inOptions.fBefore.empty())
                    h.Run(inOptions.fBefore);
                const int error = h.Run(statement);
                outcome.push_back(std::to_string(error) + " " + (inOptions.fRead ? inOptions.fRead(h) : h.Text("vS")));
            }
            return outcome;
        };
        outBoth.fInterpreted = run(false);
        const size_t before = root->GetRuntime().CountLoadedSegments();
        outBoth.fCompiled = run(true);
        outBoth.fLoaded = root->GetRuntime().CountLoadedSegments() - before;
    }

    // Every statement gave compiled what it gave interpreted.
    static void ExpectSameBothWays(const BothWays& inBoth, const std::vector<std::string>& inStatements)
    {
        ASSERT_EQ(inBoth.fInterpreted.size(), inStatements.size());
        ASSERT_EQ(inBoth.fCompiled.size(), inStatements.size());
        for (size_t i = 0; i < inStatements.size(); ++i)
            EXPECT_EQ(inBoth.fCompiled[i], inBoth.fInterpreted[i]) << inStatements[i];
    }

    // RunStatementsBothWays of each call run as vS:=<call> with errors
    // caught (their number, method and line appended) by the method
    // "catcher", which it adds.
    void RunBothWays(const std::vector<std::pair<std::string, std::string>>& inMethods,
                     const std::vector<std::string>& inCalls, std::vector<std::string>& outInterpreted,
                     std::vector<std::string>& outCompiled, size_t& outLoaded)
    {
        std::vector<std::pair<std::string, std::string>> methods = inMethods;
        methods.emplace_back("catcher", kCatcher);
        std::vector<std::string> statements;
        for (const std::string& call : inCalls)
            statements.push_back("<>vLog:=\"\"\nOn error call(\"catcher\")\nvS:=" + call +
                                 "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog");
        BothWays both;
        RunStatementsBothWays(methods, statements, both);
        outInterpreted = both.fInterpreted;
        outCompiled = both.fCompiled;
        outLoaded = both.fLoaded;
    }

    fs::path fRoot;
    fs::path fProject;
    ovak::VLegacyLanguage* fSavedLanguage = nullptr;
};

// Every block the compile wrote disassembles without an unknown
// instruction over its code.
void ExpectBlocksDisassemble(const ovak::VCompiledCodeImage& inImage, const fs::path& inProject)
{
    for (int32_t id : inImage.GetMethodNumbers()) {
        SCOPED_TRACE(id);
        const ovak::VCompiledMethodCode* code = inImage.GetMethodByID(id);
        ASSERT_NE(code, nullptr);
        const fs::path file = inProject / "DerivedData/CompiledCode" / ("MX64 " + std::to_string(id));
        ASSERT_TRUE(fs::exists(file));
        const std::string command =
            "objdump -D -b binary -m i386:x86-64 --stop-address=" + std::to_string(code->fCodeSize) + " '" +
            file.string() + "'";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
        ASSERT_TRUE(pipe);
        std::string listing;
        std::array<char, 4096> chunk{};
        size_t got = 0;
        while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0)
            listing.append(chunk.data(), got);
        EXPECT_NE(listing.find("ret"), std::string::npos) << listing;
        EXPECT_EQ(listing.find("(bad)"), std::string::npos) << listing;
    }
}

// Runs a compiled method with one real parameter; its real result.
double RunCompiled(ovak::VCompiledProcess& ioProcess, uint32_t inNumber, double inParameter)
{
    std::array<uint8_t, 260> result{}, parameter{};
    result[0] = 5;
    parameter[0] = 1;
    parameter[1] = 3;
    std::memcpy(parameter.data() + 2, &inParameter, 8);
    (void)ioProcess.ExecMethodWithCells(
        inNumber, {reinterpret_cast<uint64_t>(result.data()), reinterpret_cast<uint64_t>(parameter.data())});
    EXPECT_TRUE(result[0] == 1 || result[0] == 9) << int(result[0]);
    if (result[0] == 9) {
        int32_t longint = 0;
        std::memcpy(&longint, result.data() + 2, 4);
        return longint;
    }
    double value = 0;
    std::memcpy(&value, result.data() + 2, 8);
    return value;
}

TEST_F(OwnCompiler, AProjectCompilesOpensCompiledAndAgreesWithTheInterpreter)
{
    json errors;
    ASSERT_TRUE(Compile(errors)) << errors.dump();
    EXPECT_EQ(errors, json::array());

    ovak::VFile file(ovak::VFilePath(ovak::VString((fProject / "Lib.8ZProject").c_str())));
    ovak::VRefPtr<ovak::V8ZDatabase_Library> library = ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(file, true));
    ASSERT_TRUE(library);
    ovak::VCompiledCodeOpening opening = ovak::CheckCompiledCodeForOpening(*library);
    ASSERT_TRUE(opening.fImage) << opening.fLogLine;
    const std::vector<int32_t> numbers = opening.fImage->GetMethodNumbers();
    auto numberOf = [&](const char* inName) {
        const int32_t id = library->GetMethodIDFromName(ovak::VString(inName));
        const auto found = std::find(numbers.begin(), numbers.end(), id);
        EXPECT_NE(found, numbers.end()) << inName;
        return uint32_t(found - numbers.begin() + 1);
    };
    const uint32_t fib = numberOf("Fib"), squares = numberOf("SumOfSquares"), countDown = numberOf("CountDown"),
                   everyKind = numberOf("EveryKind"), declared = numberOf("Declared"), flags = numberOf("Flags"),
                   texts = numberOf("Texts"), bounded = numberOf("Bounded"), between = numberOf("TextsBetween");
    ExpectBlocksDisassemble(*opening.fImage, fProject);
    std::string reason;
    auto runtime = ovak::VCompiledRuntime::Create(std::move(opening.fImage), {}, reason);
    ASSERT_TRUE(runtime) << reason;
    auto process = runtime->NewProcess();

    interp_test::Harness h;
    h.AddMethod("Fib", kFib);
    h.AddMethod("SumOfSquares", kSumOfSquares);
    h.AddMethod("CountDown", kCountDown);
    h.AddMethod("EveryKind", kEveryKind);
    h.AddMethod("Declared", kDeclared);
    h.DeclareMethods({"Either", "IsBig"});
    h.AddMethod("Either", kEither);
    h.AddMethod("IsBig", kIsBig);
    h.AddMethod("Flags", kFlags);
    h.AddMethod("Texts", kTexts);
    h.AddMethod("Bounded", kBounded);
    h.DeclareMethods({"Greet", "TextOrder"});
    h.AddMethod("Greet", kGreet);
    h.AddMethod("TextOrder", kTextOrder);
    h.AddMethod("TextsBetween", kTextsBetween);
    h.DeclareMethods({"Twice"});
    h.AddMethod("Twice", kTwice);
    h.AddMethod("ResultBack", kResultBack);
    struct Case {
        const char* fMethod;
        uint32_t fNumber;
        int32_t fParameter;
    };
    for (const Case& c : {Case{"Fib", fib, 0},
                          Case{"Fib", fib, 1},
                          Case{"Fib", fib, 15},
                          Case{"SumOfSquares", squares, 0},
                          Case{"SumOfSquares", squares, 100},
                          Case{"CountDown", countDown, 50},
                          Case{"EveryKind", everyKind, 0},
                          Case{"EveryKind", everyKind, 40},
                          Case{"Declared", declared, 9},
                          Case{"Flags", flags, 10},
                          Case{"Flags", flags, 5},
                          Case{"Flags", flags, 2},
                          Case{"Texts", texts, 0},
                          Case{"Texts", texts, 1},
                          Case{"Texts", texts, 40},
                          Case{"Bounded", bounded, 6},
                          Case{"TextsBetween", between, 0},
                          Case{"TextsBetween", between, 2},
                          Case{"TextsBetween", between, 3},
                          Case{"TextsBetween", between, 5},
                          Case{"ResultBack", numberOf("ResultBack"), 0},
                          Case{"ResultBack", numberOf("ResultBack"), 9}}) {
        SCOPED_TRACE(std::string(c.fMethod) + "(" + std::to_string(c.fParameter) + ")");
        ASSERT_EQ(h.Run("vR:=" + std::string(c.fMethod) + "(" + std::to_string(c.fParameter) + ")"), 0);
        EXPECT_EQ(RunCompiled(*process, c.fNumber, c.fParameter), h.Real("vR"));
    }
    EXPECT_TRUE(process->GetFaults().empty());
}

// The project opened compiled through the opening chain: the host database
// gets a compiled root, a language root that takes it runs each method with
// compiled code compiled when interpreted code calls it, and every result is
// the interpreter's; a fault of the code is the process's error, naming its
// method and line, and the next call runs again. Opened interpreted, or
// with a method changed since the compile, the database has no compiled
// root.
TEST_F(OwnCompiler, ADatabaseOpenedCompiledRunsItsMethodsCompiled)
{
    Method("Deep", kDeep);
    Method("Stopper", kStopper);
    Method("Arrays", kArrays);
    Method("OutOfRange", kOutOfRange);
    Method("Objects", kObjects);
    Method("WrongMember", kWrongMember);
    Method("Collections", kCollections);
    Method("Labelled", kLabelled);
    Method("Join", kJoin);
    Method("UsesJoin", kUsesJoin);
    Method("IsLarge", kIsLarge);
    Method("UsesIsLarge", kUsesIsLarge);
    Method("MakePoint", kMakePoint);
    Method("PointSum", kPointSum);
    Method("PastTheEnd", kPastTheEnd);
    json errors;
    ASSERT_TRUE(Compile(errors)) << errors.dump();
    ovak::compiler_InstallCompiledMode();

    const std::vector<std::pair<std::string, const char*>> methods = {{"Fib", kFib},
                                                                      {"SumOfSquares", kSumOfSquares},
                                                                      {"CountDown", kCountDown},
                                                                      {"EveryKind", kEveryKind},
                                                                      {"Deep", kDeep},
                                                                      {"Maths", kMaths},
                                                                      {"Declared", kDeclared},
                                                                      {"Stopper", kStopper},
                                                                      {"Counted", kCounted},
                                                                      {"Flags", kFlags},
                                                                      {"Either", kEither},
                                                                      {"IsBig", kIsBig},
                                                                      {"TextCommands", kTextCommands},
                                                                      {"Greet", kGreet},
                                                                      {"TextOrder", kTextOrder},
                                                                      {"TextsBetween", kTextsBetween},
                                                                      {"Arrays", kArrays},
                                                                      {"Objects", kObjects},
                                                                      {"WrongMember", kWrongMember},
                                                                      {"Collections", kCollections},
                                                                      {"Labelled", kLabelled},
                                                                      {"Join", kJoin},
                                                                      {"UsesJoin", kUsesJoin},
                                                                      {"IsLarge", kIsLarge},
                                                                      {"UsesIsLarge", kUsesIsLarge},
                                                                      {"MakePoint", kMakePoint},
                                                                      {"PointSum", kPointSum},
                                                                      {"PastTheEnd", kPastTheEnd},
                                                                      {"OutOfRange", kOutOfRange}};
    const std::string run =
        "vA:=EveryKind(40)\nvB:=Fib(15)+SumOfSquares(10)\nvC:=0\nFor ($i;1;5)\n"
        "vC:=vC+CountDown($i)+EveryKind($i)+Maths($i*7)+Declared($i*2.5)+Flags($i*3)+Either($i>2)"
        "+Either(IsBig($i*4))+TextCommands($i)+TextsBetween($i)+Arrays($i)+Objects($i)+Collections($i)"
        "+(UsesIsLarge($i*4)*7)+PointSum($i)\n"
        "End for\n"
        "vT:=Greet(\"World\")+\"/\"+Greet(\"\")+Labelled(Labelled(\"y\"))+Value to text(UsesJoin(\"q\"))"
        "+Value to text(MakePoint(4).z)\n"
        "vI:=0\n$x:=Object new(\"value\";50)\nIsLarge($x;10)\nIf ($x.result)\nvI:=1\nEnd if\n"
        "vO:=TextOrder(vT;\"Hello@\")";
    double a = 0, b = 0, c = 0, o = 0;
    std::string t, outOfRange;
    std::vector<std::string> names;
    for (const auto& method : methods)
        names.push_back(method.first);
    {
        interp_test::Harness h;
        h.DeclareMethods(names);
        for (const auto& [name, text] : methods)
            h.AddMethod(name, text);
        ASSERT_EQ(h.Run(run), 0);
        a = h.Real("vA"), b = h.Real("vB"), c = h.Real("vC");
        t = h.Text("vT"), o = h.Real("vO");
        EXPECT_EQ(h.Run("vD:=Deep(1)"), -9996);
        h.AddMethod("catcher", kCatcher);
        ASSERT_EQ(h.Run(kCaughtOutOfRange), 0);
        outOfRange = h.Text("<>vLog");
        EXPECT_EQ(outOfRange, "53 OutOfRange 3;");
        EXPECT_EQ(h.Run("vD:=OutOfRange(4)"), 53);
        EXPECT_EQ(h.Run("vD:=OutOfRange(-3)"), 53);
        ASSERT_EQ(h.Run(kCaughtPastTheEnd), 0);
        EXPECT_EQ(h.Text("<>vLog"), "-10713 PastTheEnd 3;");
        EXPECT_EQ(h.Run("vS:=-1\nvS:=Stopper"), ovak::kLangErr_Aborted);
        EXPECT_EQ(h.Real("vS"), -1);
    }

    // The database's setting opens it compiled unless the opening mode
    // says otherwise.
    ovak::VPreferences settings;
    settings.SetValue(ovak::SettingsGeneral::last_opening_mode, ovak::ECompilerLastOpeningMode(1));
    ASSERT_EQ(settings.SaveToFile(ovak::VFilePath(ovak::VString((fProject / "Sources/settings.8ZSettings").c_str()))),
              ovak::VE_OK);
    ovak::V8ZDatabase_application* db = OpenHost(1);
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(db->GetCompiledRoot());
    EXPECT_FALSE(db->IsCompiled());
    db = OpenHost(0);
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->GetCompiledRoot());
    std::filesystem::remove(fProject / "Sources/settings.8ZSettings");
    db = OpenHost(0);
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(db->GetCompiledRoot());
    db = OpenHost(2);
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->GetCompiledRoot());
    EXPECT_TRUE(db->IsCompiled());
    const std::shared_ptr<VDBLanguageRoot_compiled> compiled = db->GetCompiledRoot();
    auto* root = dynamic_cast<ovak::VCompiledLanguageRoot*>(compiled.get());
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->FindCompiledMethod(ovak::VString("everykind")), 0u);
    EXPECT_EQ(root->FindCompiledMethod(ovak::VString("NoSuchMethod")), 0u);
    {
        interp_test::Harness h;
        h.DeclareMethods(names);
        for (const auto& [name, text] : methods)
            h.AddMethod(name, text);
        h.Root().SetRoot_compiled(compiled);
        ASSERT_EQ(h.Run(run), 0);
        EXPECT_EQ(h.Real("vA"), a);
        EXPECT_EQ(h.Real("vB"), b);
        EXPECT_EQ(h.Real("vC"), c);
        EXPECT_EQ(h.Text("vT"), t);
        EXPECT_EQ(t, "Hello, World/Nobody[[y]]812");
        EXPECT_EQ(h.Real("vO"), o);
        // An interpreted caller's object, its member set by compiled code.
        EXPECT_EQ(h.Real("vI"), 1);
        // The calls ran compiled code.
        EXPECT_EQ(root->GetRuntime().CountLoadedSegments(), 24u);

        EXPECT_EQ(h.Run("vD:=Deep(1)"), -9996);
        const auto& last = h.Context().GetLastErrors();
        ASSERT_FALSE(last.empty());
        ovak::VString where;
        EXPECT_TRUE(last.back()->GetString("method", where));
        EXPECT_EQ(where.ToStdString(), "Deep");
        // Placed at its line, with the statement and the compiled calls
        // that led there, as an interpreted line's error is.
        ovak::VString line;
        EXPECT_TRUE(last.back()->GetString("line", line));
        EXPECT_EQ(line.ToStdString(), "2");
        ovak::VString callers;
        EXPECT_TRUE(last.back()->GetString("callers", callers));
        EXPECT_EQ(
            callers.ToStdString().rfind("called by the method \"Deep\" at line 2, called by the method \"Deep\"", 0),
            0u)
            << callers.ToStdString();
        ASSERT_EQ(h.Run("vB:=Fib(10)"), 0);
        EXPECT_EQ(h.Real("vB"), 55);
        // An index outside a compiled array is the interpreter's error, at
        // the same method and line.
        h.AddMethod("catcher", kCatcher);
        ASSERT_EQ(h.Run(kCaughtOutOfRange), 0);
        EXPECT_EQ(h.Text("<>vLog"), outOfRange);
        EXPECT_EQ(h.Run("vD:=OutOfRange(4)"), 53);
        EXPECT_EQ(h.Run("vD:=OutOfRange(-3)"), 53);
        ASSERT_EQ(h.Run("vD:=OutOfRange(1)"), 0);
        EXPECT_EQ(h.Real("vD"), 5);
        // A member that holds a text, plus a number: the interpreter's
        // error of the operator, at its line.
        ASSERT_EQ(h.Run("<>vLog:=\"\"\nOn error call(\"catcher\")\nvD:=WrongMember\nOn error call(\"\")"), 0);
        EXPECT_EQ(h.Text("<>vLog"), "15 WrongMember 2;");
        // An error of the language's object primitives: its own number, at
        // the method and line the interpreter names.
        ASSERT_EQ(h.Run(kCaughtPastTheEnd), 0);
        EXPECT_EQ(h.Text("<>vLog"), "-10713 PastTheEnd 3;");
        EXPECT_EQ(h.Real("vD"), 1);
        // A text where the compiled method takes a number: runtime error 8
        // of the called method, which the error-catching method hears of;
        // the calling code then goes on.
        EXPECT_EQ(h.Run("vB:=Fib(\"x\")"), -20008);
        ASSERT_FALSE(h.Context().GetLastErrors().empty());
        EXPECT_TRUE(h.Context().GetLastErrors().back()->GetString("method", where));
        EXPECT_EQ(where.ToStdString(), "Fib");
        h.AddMethod("catcher", "<>vLog:=<>vLog+Value to text(Error)+\";\"");
        ASSERT_EQ(h.Run("<>vLog:=\"\"\nvAfter:=0\nOn error call(\"catcher\")\nvB:=Fib(\"x\")\nvAfter:=1\n"
                        "On error call(\"\")"),
                  0);
        EXPECT_EQ(h.Text("<>vLog"), "-20008;");
        EXPECT_EQ(h.Real("vAfter"), 1);
        // A method registered again runs interpreted: its compiled code is
        // not its own.
        h.AddMethod("Fib", "$0:=-1");
        ASSERT_EQ(h.Run("vB:=Fib(10)"), 0);
        EXPECT_EQ(h.Real("vB"), -1);
        // Aborted by a command in its loop, the compiled method stops there
        // (the process stays aborted, as interpreted).
        EXPECT_EQ(h.Run("vS:=-1\nvS:=Stopper"), ovak::kLangErr_Aborted);
        EXPECT_EQ(h.Real("vS"), -1);
    }

    // Changed after the compile, the code is stale: it would open
    // interpreted, and its log line says why...
    Method("Fib", std::string(kFib) + "// changed\n");
    {
        ovak::VFile file(ovak::VFilePath(ovak::VString((fProject / "Lib.8ZProject").c_str())));
        ovak::VRefPtr<ovak::V8ZDatabase_Library> library = ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(file, true));
        ASSERT_TRUE(library);
        const ovak::VCompiledCodeOpening stale = ovak::CheckCompiledCodeForOpening(*library);
        EXPECT_EQ(stale.fVerdict, ovak::ECompiledCodeVerdict::kStale);
        EXPECT_FALSE(stale.fImage);
        EXPECT_NE(stale.fLogLine.find("is stale"), std::string::npos) << stale.fLogLine;
        EXPECT_NE(stale.fLogLine.find("opens interpreted"), std::string::npos) << stale.fLogLine;
    }
    // ...but asked to open compiled, the database compiles it again first
    // and runs compiled.
    db = OpenHost(2);
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->GetCompiledRoot());
    EXPECT_TRUE(db->IsCompiled());
}

// Two hundred methods, each calling the one before through a statement
// kind of its own: they compile together and the last one gives the
// interpreter's result for the whole chain.
std::string ChainMethod(int inIndex)
{
    const std::string before = "M" + std::to_string(inIndex - 1);
    if (inIndex == 1)
        return "$0:=$1+1";
    switch (inIndex % 5) {
        case 0:
            return "$s:=" + before + "($1)\nFor ($k;1;3)\n$s:=$s+$k\nEnd for\n$0:=$s%100000";
        case 1:
            return "$v:=" + before +
                   "($1)\nCase of\n: ($v%2=0)\n$v:=$v/2\n: ($v%3=0)\n$v:=$v+7\nElse\n$v:=$v*3\n"
                   "End case\n$0:=$v%100000";
        case 2:
            return "$n:=" + before + "($1)\n$c:=0\nWhile ($n>1)\n$n:=$n-($n%7)-1\n$c:=$c+1\nEnd while\n$0:=$c+$1";
        case 3:
            return "$r:=" + before + "($1)+40\nRepeat\n$r:=$r-3\nUntil ($r<10)\n$0:=$r*$1";
        default:
            return "If ($1>5)\n$0:=" + before + "($1-1)+1\nElse\n$0:=" + before + "($1+2)-1\nEnd if";
    }
}

TEST_F(OwnCompiler, TwoHundredMethodsCompileAndAgreeWithTheInterpreter)
{
    interp_test::Harness h;
    std::vector<std::string> names;
    for (int i = 1; i <= 200; ++i)
        names.push_back("M" + std::to_string(i));
    h.DeclareMethods(names);
    for (int i = 1; i <= 200; ++i) {
        Method(names[size_t(i - 1)], ChainMethod(i));
        h.AddMethod(names[size_t(i - 1)], ChainMethod(i));
    }
    json errors;
    ASSERT_TRUE(Compile(errors)) << errors.dump();

    ovak::VFile file(ovak::VFilePath(ovak::VString((fProject / "Lib.8ZProject").c_str())));
    ovak::VRefPtr<ovak::V8ZDatabase_Library> library = ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(file, true));
    ASSERT_TRUE(library);
    ovak::VCompiledCodeOpening opening = ovak::CheckCompiledCodeForOpening(*library);
    ASSERT_TRUE(opening.fImage) << opening.fLogLine;
    const std::vector<int32_t> numbers = opening.fImage->GetMethodNumbers();
    const int32_t last = library->GetMethodIDFromName(ovak::VString("M200"));
    const auto found = std::find(numbers.begin(), numbers.end(), last);
    ASSERT_NE(found, numbers.end());
    std::string reason;
    auto runtime = ovak::VCompiledRuntime::Create(std::move(opening.fImage), {}, reason);
    ASSERT_TRUE(runtime) << reason;
    auto process = runtime->NewProcess();
    for (int parameter : {3, 12}) {
        SCOPED_TRACE(parameter);
        ASSERT_EQ(h.Run("vR:=M200(" + std::to_string(parameter) + ")"), 0);
        EXPECT_EQ(RunCompiled(*process, uint32_t(found - numbers.begin() + 1), parameter), h.Real("vR"));
    }
    EXPECT_TRUE(process->GetFaults().empty());
}

// A project of two hundred methods and its three helpers, each method
// calling the one before through statements of a kind of its own, so that
// the chain holds every statement kind the compiler takes: For, Case of,
// While, Repeat, If/Else, texts passed to a method and taken back and
// compared, local arrays of longints, reals, texts and Booleans, Booleans given by a
// method and joined by And and Or, objects and their members, language
// commands, declared longints with integer division.
std::string KindMethod(int inIndex)
{
    const std::string before = "K" + std::to_string(inIndex - 1);
    if (inIndex == 1)
        return "$0:=$1+1";
    switch (inIndex % 10) {
        case 0:
            return "$s:=" + before + "($1)\nFor ($k;1;3)\n$s:=$s+$k\nEnd for\n$0:=$s%100000";
        case 1:
            return "$v:=" + before +
                   "($1)\nCase of\n: ($v%2=0)\n$v:=$v/2\n: ($v%3=0)\n$v:=$v+7\nElse\n$v:=$v*3\n"
                   "End case\n$0:=$v%100000";
        case 2:
            return "$n:=" + before + "($1)\n$c:=0\nWhile ($n>1)\n$n:=$n-($n%7)-1\n$c:=$c+1\nEnd while\n$0:=$c+$1";
        case 3:
            return "$r:=" + before + "($1)+40\nRepeat\n$r:=$r-3\nUntil ($r<10)\n$0:=$r*$1";
        case 4:
            return "If ($1>5)\n$0:=" + before + "($1-1)+1\nElse\n$0:=" + before + "($1+2)-1\nEnd if";
        case 5:
            return "$t:=\"a\"\nFor ($k;1;($1%3)+1)\n$t:=Label($t)\nEnd for\n$v:=" + before +
                   "($1)\nIf ($t>\"<<\")\n$v:=$v+Length of a text($t)\nEnd if\nIf ($t=\"<a@\")\n$v:=$v+1\nEnd if\n"
                   "$0:=$v%100000";
        case 6:
            return "Declare longint array($a;5)\nDeclare real array($r;2)\nDeclare text array($w;1)\n"
                   "For ($k;0;5)\n$a{$k}:=$k*$1\nEnd for\n$r{1}:=$1/4\n$w{1}:=\"q\"+$w{0}\n$s:=" +
                   before +
                   "($1)\nFor ($k;1;Array length($a))\n$s:=$s+$a{$k}\nEnd for\n"
                   "Declare boolean array($g;2)\n$g{1}:=($1>3)\nIf ($g{1})\n$s:=$s+1\nEnd if\n"
                   "$0:=($s+$r{1}+Length of a text($w{1}))%100000";
        case 7:
            return "$v:=" + before +
                   "($1)\n$b:=IsOdd($v)\nIf ($b | ($v>50) & ($1#0))\n$0:=($v+1)%100000\nElse\n$0:=$v*2%100000\n"
                   "End if";
        case 8:
            return "$o:=Object new(\"v\";" + before +
                   "($1))\n$o.w:=$o.v+1\n$0:=Integer part($o.w/3)+Square root(16)+Length of a text(Character of "
                   "code(65))";
        default:
            return "Declare longint($n;$m)\n$n:=" + before +
                   "($1)\n$m:=$n\\7\n$t:=Label(\"b\")\nCase of\n: ($t=\"<b>\")\n$0:=$n+$m\nElse\n$0:=$n\n"
                   "End case";
    }
}

TEST_F(OwnCompiler, TwoHundredMethodsOfEveryStatementKindRunCompiledAsTheyRunInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> helpers = {
        {"Label", "Declare text($1)\n$0:=\"<\"+$1+\">\""}, {"IsOdd", "$0:=(($1%2)=1)"}, {"Start", "$0:=K200($1)"}};
    std::vector<std::string> names;
    for (int i = 1; i <= 200; ++i) {
        names.push_back("K" + std::to_string(i));
        Method(names.back(), KindMethod(i));
    }
    for (const auto& [name, text] : helpers) {
        names.push_back(name);
        Method(name, text);
    }
    json errors;
    ASSERT_TRUE(Compile(errors)) << errors.dump();
    {
        ovak::VFile file(ovak::VFilePath(ovak::VString((fProject / "Lib.8ZProject").c_str())));
        ovak::VRefPtr<ovak::V8ZDatabase_Library> library = ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(file, true));
        ASSERT_TRUE(library);
        const ovak::VCompiledCodeOpening opening = ovak::CheckCompiledCodeForOpening(*library);
        ASSERT_TRUE(opening.fImage) << opening.fLogLine;
        ExpectBlocksDisassemble(*opening.fImage, fProject);
    }
    ovak::compiler_InstallCompiledMode();
    ovak::V8ZDatabase_application* db = OpenHost(2);
    ASSERT_NE(db, nullptr);
    const std::shared_ptr<VDBLanguageRoot_compiled> compiled = db->GetCompiledRoot();
    auto* root = dynamic_cast<ovak::VCompiledLanguageRoot*>(compiled.get());
    ASSERT_NE(root, nullptr);

    auto run = [&](bool inCompiled, int inParameter) {
        interp_test::Harness h;
        h.DeclareMethods(names);
        for (int i = 1; i <= 200; ++i)
            h.AddMethod(names[size_t(i - 1)], KindMethod(i));
        for (const auto& [name, text] : helpers)
            h.AddMethod(name, text);
        if (inCompiled)
            h.Root().SetRoot_compiled(compiled);
        EXPECT_EQ(h.Run("vR:=Start(" + std::to_string(inParameter) + ")"), 0);
        return h.Real("vR");
    };
    for (int parameter : {0, 3, 12}) {
        SCOPED_TRACE(parameter);
        const double compiledResult = run(true, parameter);
        EXPECT_EQ(compiledResult, run(false, parameter));
        EXPECT_NE(compiledResult, 0);
    }
    // Every method ran compiled.
    EXPECT_EQ(root->GetRuntime().CountLoadedSegments(), names.size());
}

// Process and interprocess variables shared with the interpreted code of the
// process (values of every kind, an element and the count of a process
// array the interpreted code made), For each over numbers, objects and texts
// (its item typed by its use), values of any kind passed on.
const char* const kShared =
    "vCount:=vCount+1\n<>vTotal:=<>vTotal+$1\nvName:=\"n\"+Value to text(vCount)\nvFlag:=(vCount>1)\n"
    "vList:=New json array\nFor each ($x;vSource)\nvList.push($x*2)\nEnd for each\nvList.push(vSource[0])\n"
    "vKeep:=vSource\nvHalf:=<>vTotal/2\n$setting:=\"before\"\n$ignored:=Get database setting(108;$setting)\n"
    "vSetting:=\"<\"+$setting+\">\"\n$0:=aNumbers{2}+Array length(aNumbers)+Length of a text(aTexts{1})+vHalf\n";
const char* const kItems =
    "$s:=\"\"\n$n:=0\nFor each ($o;$1)\n$n:=$n+$o.v\nEnd for each\nFor each ($t;$2)\n$s:=$s+$t\nEnd for each\n"
    "$0:=$s+Value to text($n)\n";
// Reads the element of a process array its parameter names, at line 2.
const char* const kElementOf = "$n:=0\n$n:=aNumbers{$1}\n$0:=$n\n";
// Pointers to process and interprocess variables: made, shared, read and
// assigned through (a number, a text, an object).
const char* const kPointers =
    "$p:=->vPointed\n$p->:=$1\n$q:=$p\n$q->:=$q->+1\n$t:=-><>vWords\n$t->:=\"a\"+Value to text($p->)\n"
    "$o:=->vKeep\n$n:=$o->.length\n$0:=$p->+Length of a text($t->)+($n*100)\n";
// Follows a pointer that points nowhere, at line 3.
const char* const kNilPointer = "Declare pointer($p)\n$n:=1\n$n:=$p->+1\n$0:=$n\n";

TEST_F(OwnCompiler, ProcessVariablesAndForEachRunCompiledAsInterpreted)
{
    // The sample's own methods that build its shop in collections and
    // process variables and report on it, as they stand; its report lines
    // gathered in a process variable instead of the log.
    const std::vector<std::string> sampleMethods = {"ShopRandom", "ShopIsLarge",      "ShopCatalog",       "ShopOrders",
                                                    "ShopJSON",   "ShopInvoiceTotal", "ShopInvoiceAddLine"};
    std::vector<std::pair<std::string, std::string>> methods = {
        {"Shared", kShared},
        {"Pointers", kPointers},
        {"NilPointer", kNilPointer},
        {"Items", kItems},
        {"ElementOf", kElementOf},
        {"catcher", kCatcher},
        {"ShopLog", "Declare text($1)\nvReport:=vReport+$1+Character of code(10)\n"}};
    for (const std::string& name : sampleMethods) {
        std::ifstream in(fs::path(OVAK_SOURCE_DIR) / "samples/Sample/Project/Sources/Methods" / (name + ".8zm"));
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty()) << name;
        methods.emplace_back(name, text.str());
    }
    for (const auto& [name, text] : methods)
        Method(name, text);
    json errors;
    ASSERT_TRUE(Compile(errors)) << errors.dump();
    {
        ovak::VFile file(ovak::VFilePath(ovak::VString((fProject / "Lib.8ZProject").c_str())));
        ovak::VRefPtr<ovak::V8ZDatabase_Library> library = ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(file, true));
        ASSERT_TRUE(library);
        const ovak::VCompiledCodeOpening opening = ovak::CheckCompiledCodeForOpening(*library);
        ASSERT_TRUE(opening.fImage) << opening.fLogLine;
        ExpectBlocksDisassemble(*opening.fImage, fProject);
    }
    ovak::compiler_InstallCompiledMode();
    ovak::V8ZDatabase_application* db = OpenHost(2);
    ASSERT_NE(db, nullptr);
    const std::shared_ptr<VDBLanguageRoot_compiled> compiled = db->GetCompiledRoot();
    auto* root = dynamic_cast<ovak::VCompiledLanguageRoot*>(compiled.get());
    ASSERT_NE(root, nullptr);

    struct Outcome {
        std::vector<std::string> fValues;
        std::string fLog;
        int fError = 0;
    };
    auto run = [&](bool inCompiled) {
        Outcome outcome;
        interp_test::Harness h;
        std::vector<std::string> names;
        for (const auto& method : methods)
            names.push_back(method.first);
        h.DeclareMethods(names);
        for (const auto& [name, text] : methods)
            h.AddMethod(name, text);
        if (inCompiled)
            h.Root().SetRoot_compiled(compiled);
        EXPECT_EQ(h.Run("vCount:=0\n<>vTotal:=0\nvSource:=New json array(1;2;3)\nDeclare real array(aNumbers;3)\n"
                        "aNumbers{2}:=7\nDeclare text array(aTexts;2)\naTexts{1}:=\"abc\"\nvR:=Shared(5)\n"
                        "vSource.push(4)\nvR:=vR+Shared(6)\nvSame:=(vKeep.length=vSource.length)\n"
                        "vI:=Items(New json array(Object new(\"v\";2);Object new(\"v\";3));"
                        "New json array(\"a\";\"b\"))\n"
                        "vReport:=\"\"\nShopCatalog\nShopOrders\nShopJSON\nvProductsText:=JSON Stringify(vProducts)\n"
                        "Declare real array(aLineAmount;2)\naLineAmount{1}:=2.5\naLineAmount{2}:=10\n"
                        "Declare longint array(aLineQuantity;2)\naLineQuantity{1}:=1\naLineQuantity{2}:=4\n"
                        "Declare text array(aLineProduct;2)\naLineProduct{1}:=\"Pen\"\naLineProduct{2}:=\"Ink\"\n"
                        "Declare real array(aLinePrice;2)\naLinePrice{1}:=2.5\naLinePrice{2}:=2.5\nShopInvoiceTotal\n"
                        "Declare longint array(aLineProductID;2)\nDeclare longint array(aProductID;2)\n"
                        "aProductID{2}:=77\nDeclare text array(aProducts;2)\naProducts{2}:=\"Cap\"\n"
                        "Declare real array(aProductPrice;2)\naProductPrice{2}:=3.25\nvProduct:=2\nvQuantity:=3\n"
                        "ShopInvoiceAddLine\nvAdded:=Array length(aLineProduct)\nvLastID:=aLineProductID{3}\n"
                        "vOrdersText:=JSON Stringify(vInvoices)+JSON Stringify(vCustomers)\n"
                        "vListText:=JSON Stringify(vList)\nvP:=Pointers(4)"),
                  0);

        for (const char* name : {"vR", "vCount", "<>vTotal", "vHalf", "vShopSeed", "vLineCount", "vTotal", "vP",
                                 "vPointed", "vAdded", "vLastID"})
            outcome.fValues.push_back(name + std::string("=") + std::to_string(h.Real(name)));
        for (const char* name :
             {"vName", "vI", "vListText", "vProductsText", "vOrdersText", "vReport", "vInvoiceLines", "vSetting"})
            outcome.fValues.push_back(name + std::string("=") + h.Text(name));
        outcome.fValues.push_back(std::string("vFlag=") + (h.Bool("vFlag") ? "1" : "0"));
        outcome.fValues.push_back(std::string("vSame=") + (h.Bool("vSame") ? "1" : "0"));
        // An element past the end of a process array: the interpreter's
        // error, at the method and line it names.
        EXPECT_EQ(h.Run("<>vLog:=\"\"\nOn error call(\"catcher\")\nvD:=ElementOf(9)\nOn error call(\"\")"), 0);
        // A pointer that points nowhere: the same.
        EXPECT_EQ(h.Run("On error call(\"catcher\")\nvD:=NilPointer\nOn error call(\"\")"), 0);
        outcome.fLog = h.Text("<>vLog");
        outcome.fError = h.Run("vD:=ElementOf(-2)");
        return outcome;
    };
    const Outcome interpreted = run(false);
    const size_t before = root->GetRuntime().CountLoadedSegments();
    const Outcome compiledOutcome = run(true);
    EXPECT_EQ(compiledOutcome.fValues, interpreted.fValues);
    EXPECT_EQ(compiledOutcome.fLog, interpreted.fLog);
    EXPECT_EQ(interpreted.fLog, "53 ElementOf 2;85 NilPointer 3;");
    EXPECT_EQ(compiledOutcome.fError, interpreted.fError);
    EXPECT_NE(interpreted.fError, 0);
    // What the runs compare is not empty, and every method ran compiled.
    auto valueOf = [&interpreted](const std::string& inName) {
        for (const std::string& value : interpreted.fValues)
            if (value.compare(0, inName.size() + 1, inName + "=") == 0)
                return value.substr(inName.size() + 1);
        return std::string();
    };
    EXPECT_EQ(valueOf("vR"), std::to_string(34.0));
    // A local handed to a command that writes it takes what it wrote.
    EXPECT_NE(valueOf("vSetting"), "<before>");
    EXPECT_GT(valueOf("vProductsText").size(), 1000u);
    // The report: every line of the catalogue, the orders and the JSON
    // steps.
    const std::string report = valueOf("vReport");
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 13) << report;
    EXPECT_EQ(valueOf("vP"), std::to_string(5.0 + 2 + 400));
    // A line added to the invoice's process arrays, and its total again.
    EXPECT_EQ(valueOf("vAdded"), std::to_string(3.0));
    EXPECT_EQ(valueOf("vLastID"), std::to_string(77.0));
    EXPECT_EQ(valueOf("vTotal"), std::to_string(2.5 + 10 + 9.75));
    EXPECT_EQ(root->GetRuntime().CountLoadedSegments() - before, methods.size());
}

// Elements of process and interprocess arrays assigned (converted to the
// array's kind, past the end), dates in locals, For each between bounds (from
// the end too), with Until and While conditions (the item left as the
// interpreter leaves it), over an object's names and over what is neither.
const std::vector<std::pair<std::string, std::string>> kIterationMethods = {
    {"SetElements", "aNumbers{$1}:=$1*3\naTexts{1}:=\"x\"+aTexts{1}\n<>aShared{2}:=\"7\"+\"5\"\naLongs{1}:=2.6\n"
                    "$0:=aNumbers{$1}+aNumbers{1}+aLongs{1}\n"},
    {"Bounded", "$s:=\"\"\nFor each ($t;$1;1;3)\n$s:=$s+$t\nEnd for each\nFor each ($t;$1;-2)\n$s:=$s+\"/\"+$t\n"
                "End for each\nFor each ($t;$1;2;-1)\n$s:=$s+\"|\"+$t\nEnd for each\n$0:=$s+\"=\"+$t\n"},
    {"Conditions", "$n:=0\nFor each ($x;$1) Until ($x>2)\n$n:=$n+$x\nEnd for each\n$m:=0\n"
                   "For each ($y;$1) While ($y<3)\n$m:=$m+$y\nEnd for each\n$k:=0\nFor each ($z;$1;1) Until ($k>=0)\n"
                   "$k:=$k+$z\nEnd for each\n$0:=($n*1000)+($m*100)+($x*10)+$y+($k*10000)+($z*100000)\n"},
    {"Names", "$s:=\"\"\nFor each ($k;$1)\n$s:=$s+$k+\",\"\nEnd for each\n$0:=$s\n"},
    {"SetPastTheEnd", "$n:=1\naNumbers{$1}:=$n\n"},
    {"NotIterable", "$n:=0\nFor each ($x;vNumber)\n$n:=$n+1\nEnd for each\n$0:=$n\n"},
    {"NeverSum", "$n:=0\n$n:=vNeverSet+1\n$0:=$n\n"},
    {"NeverCopy", "$m:=2\n$m:=vNeverSet\n$0:=$m\n"},
    {"NeverText", "$t:=\"a\"\n$t:=$t+vNeverSet\n$0:=$t\n"},
    {"NeverCompared", "$b:=(vNeverSet=0)\n$0:=$b\n"},
    {"MissingMember", "$o:=Object new\n$n:=$o.missing\n$n:=$n+$o.missing\n$0:=$n\n"},
    {"Dates", "$d:=!2020-02-27!+$1\n$e:=Add to date($d;0;1;0)\nvDate:=$e\n$0:=Day of a date($d)+(($e-$d)*100)\n"
              "If ($e>=!2020-03-29!)\n$0:=-$0\nEnd if\n"},
    {"PointToLocal", "Declare longint($n)\n$n:=2\n$p:=->$n\n$p->:=$p->+1.6\n$t:=\"a\"\n$q:=->$t\n$q->:=$q->+\"b\"\n"
                     "$name:=\"before\"\n$pn:=->$name\n$ignored:=Get database setting(108;$name)\nvPointed:=$p\n"
                     "vName:=$pn->\n$0:=($n*100)+Length of a text($t)\n"},
    {"Outer", "$a:=1\n$p:=->$a\n$b:=Inner\n$0:=$p->+$b+$a\n"},
    {"Inner", "$a:=10\n$p:=->$a\n$p->:=$p->+5\n$0:=$a\n"},
    {"AddThrough", "$1->:=$1->+$2\n"},
    {"DayAfter", "Declare date($1)\n$0:=Day of a date($1+1)\n"},
    {"DayOf", "$0:=Day of a date($1)\n"},
    {"NextDay", "Declare date($1)\n$0:=$1+1\n$0:=$0+0\n"},
    {"DatesReturned", "$d:=NextDay(!2020-02-28!)\n$0:=Day of a date($d)+Day of a date(NextDay($d))\n"},
    {"DeclaredMonth", "Declare date($1)\n$0:=Month of a date($1)\n"},
    {"DatesPassed",
     "$d:=!2021-03-04!\n$0:=(DayAfter(!2020-02-28!)*100)+DeclaredMonth($d)+DeclaredMonth($d+30)+DayOf($d)\n"},
    {"FillFirst", "$1->{1}:=$2\n$0:=$1->{1}+$1->{2}\n"},
    {"DeclaredThrough", "Declare pointer($1)\n$1->:=\"x\"+$1->\n"},
    {"PassPointers", "$x:=1\nAddThrough(->$x;5)\n$q:=->vTarget\nAddThrough($q;2)\n$t:=\"a\"\nDeclaredThrough(->$t)\n"
                     "$0:=$x+Length of a text($t)\n"},
    {"Grid", "Declare longint array($g;2;2)\n$g{2}{1}:=$1\nvGrid{1}{1}:=$g{2}{1}+1\n$p:=->$g\n"
             "$0:=($g{2}{1}*Array length($g))+vGrid{1}{1}\n"},
    {"catcher", kCatcher}};

TEST_F(OwnCompiler, ArrayElementsForEachDatesAndPointersToLocalsRunCompiledAsInterpreted)
{

    // Each run: its error and what it leaves.
    const std::vector<std::string> runs = {
        "Declare real array(aNumbers;3)\naNumbers{1}:=1\nDeclare text array(aTexts;1)\naTexts{1}:=\"a\"\n"
        "Declare text array(<>aShared;2)\nDeclare longint array(aLongs;1)\n"
        "vR:=SetElements(2)\n"
        "vS:=aTexts{1}+<>aShared{2}+Value to text(aNumbers{2})+Value to text(aLongs{1})",
        "vS:=Bounded(New json array(\"a\";\"b\";\"c\";\"d\"))",
        "vR:=Conditions(New json array(1;2;3;4))",
        "vS:=Names(Object new(\"one\";1;\"two\";2;\"three\";3))",
        "<>vLog:=\"\"\nOn error call(\"catcher\")\nSetPastTheEnd(9)\nOn error call(\"\")\nvS:=<>vLog",
        "SetPastTheEnd(-5)",
        "vNumber:=3\nvR:=NotIterable",
        "vR:=NeverSum",
        "vR:=NeverCopy",
        "vS:=NeverText",
        "If (NeverCompared)\nvR:=1\nEnd if",
        "vR:=MissingMember",
        "vR:=Dates(2)\nvS:=Value to text(Year of a date(vDate))+\"-\"+Value to text(Month of a date(vDate))+\"-\"+"
        "Value to text(Day of a date(vDate))",
        "vR:=PointToLocal\nvS:=vName",
        "vR:=PointToLocal\nvPointed->:=1",
        "vR:=Outer",
        "Declare real array(vGrid;1;1)\nvR:=Grid(7)",
        "Declare real array(vGrid;1;1)\nvR:=Grid(7)\nvR:=vGrid{1}{2}",
        "vTarget:=1\nvR:=PassPointers\nvS:=Value to text(vTarget)",
        "vTarget:=1\nAddThrough(->vTarget;4)\n$loc:=2\nAddThrough(->$loc;3)\nvR:=vTarget+($loc*10)",
        "Declare longint array(aFilled;2)\naFilled{2}:=5\nvR:=FillFirst(->aFilled;9.6)\nvS:=Value to text(aFilled{1})",
        "vTarget:=1\nvR:=FillFirst(->vTarget;1)",
        "vR:=DatesPassed+(DayAfter(!2020-12-31!)*1000)",
        "vR:=DatesReturned+(Day of a date(NextDay(!2020-12-31!))*100)",
    };
    BothWays both;
    RunStatementsBothWays(
        kIterationMethods, runs, both,
        {.fBefore = "vR:=0\nvS:=\"\"",
         .fRead = [](interp_test::Harness& h) { return std::to_string(h.Real("vR")) + " " + h.Text("vS"); },
         .fCheckBlocks = true});
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    ASSERT_EQ(interpreted.size(), runs.size());
    EXPECT_EQ(interpreted[0], "0 " + std::to_string(6.0 + 1 + 3) + " xa7563");
    EXPECT_EQ(interpreted[1], "0 0.000000 bc/c/d|c=c");
    EXPECT_EQ(interpreted[2], "0 " + std::to_string(200000 + 20000 + 6000 + 300 + 30 + 3.0) + " ");
    EXPECT_EQ(interpreted[3], "0 0.000000 one,two,three,");
    EXPECT_EQ(interpreted[4], "0 0.000000 53 SetPastTheEnd 2;");
    EXPECT_EQ(interpreted[5].substr(0, 3), "53 ");
    EXPECT_EQ(interpreted[6].substr(0, 4), "314 ");
    // A variable never assigned: the error of an operator on an undefined
    // value beside an operator, nothing where it is assigned; a member that
    // is not there likewise.
    EXPECT_EQ(interpreted[7], "15 0.000000 ");
    EXPECT_EQ(interpreted[8], "0 0.000000 ");
    EXPECT_EQ(interpreted[9], "15 0.000000 ");
    EXPECT_EQ(interpreted[10], "15 0.000000 ");
    EXPECT_EQ(interpreted[11], "15 0.000000 ");
    // Dates held in locals, counted between, compared, handed to commands
    // and to a process variable.
    EXPECT_EQ(interpreted[12], "0 " + std::to_string(-2929.0) + " 2020-3-29");
    // Pointers to locals: assigned through as the local's declaration
    // wants, the local handed to a command that writes it, pointing
    // nowhere once the method has returned, each method's locals its own.
    EXPECT_EQ(interpreted[13].substr(0, 2 + std::to_string(402.0).size()), "0 " + std::to_string(402.0));
    EXPECT_EQ(interpreted[13].find("before"), std::string::npos);
    EXPECT_EQ(interpreted[14].substr(0, 3), "85 ");
    EXPECT_EQ(interpreted[15], "0 " + std::to_string(17.0) + " ");
    // Arrays of two dimensions, a local one and a process one, and an
    // element past a row's end.
    EXPECT_EQ(interpreted[16], "0 " + std::to_string(7.0 * 2 + 8) + " ");
    EXPECT_EQ(interpreted[17].substr(0, 3), "53 ");
    // Pointers passed to compiled methods that follow them (to locals, to
    // a process variable; declared or not).
    EXPECT_EQ(interpreted[18], "0 " + std::to_string(8.0) + " 3");
    // From interpreted code: pointers to its own variable and local.
    EXPECT_EQ(interpreted[19], "0 " + std::to_string(55.0) + " ");
    // Elements of the array a pointer parameter points to; a pointer to
    // something else followed with an index.
    EXPECT_EQ(interpreted[20], "0 " + std::to_string(15.0) + " 10");
    EXPECT_NE(interpreted[21].substr(0, 2), "0 ");
    // Dates passed to compiled methods, from compiled and interpreted code.
    EXPECT_EQ(interpreted[22], "0 " + std::to_string(1000 + 2900 + 3 + 4 + 4.0) + " ");
    // Dates given back by compiled methods, to compiled and interpreted
    // callers.
    EXPECT_EQ(interpreted[23], "0 " + std::to_string(29 + 1 + 100.0) + " ");
    // Every method ran compiled.
    EXPECT_EQ(both.fLoaded, kIterationMethods.size());
}

// For loops over counters declared longint (upward, downward, by steps
// that round, a counter changed in its body, the value it keeps after the
// loop, an element it indexes past the array's end), reals rounded into
// longints past their range, parameters declared objects and collections,
// the power and bitwise operators, and characters of texts (of locals, parameters,
// constants and variables, a position rounded, one outside the text the
// interpreter's error at its line), each run compiled and interpreted
// alike.
const std::vector<std::pair<std::string, std::string>> kLongintLoopMethods = {
    {"LongFor", "Declare longint($i;$s)\n$s:=0\nFor ($i;1;$1)\n$s:=$s+Square($i)\nIf ($i=3)\n$i:=$i+2\nEnd if\n"
                "End for\n$0:=$s+($i*1000)\n"},
    {"Square", "$0:=$1*$1\n"},
    {"LongSteps", "Declare longint($i;$n)\n$n:=0\nFor ($i;$1;1;-2)\n$n:=$n+$i\nEnd for\n$n:=($n*100)+$i\n"
                  "For ($i;2.5;7.4;1.6)\n$n:=$n+$i\nEnd for\nFor ($i;5;1)\n$n:=$n+1000\nEnd for\n"
                  "For ($i;1;3;0.4)\n$n:=$n+1\nIf ($n>100000)\n$i:=99\nEnd if\nEnd for\n$0:=($n*100)+$i\n"},
    {"LongBounds", "Declare longint($i;$n)\n$n:=0\nFor ($i;Length of a text(\"ab\");$1/2)\n$n:=$n+$i\nEnd for\n"
                   "For ($i;$1;Square(2)-1;-1)\n$n:=$n+($i*10)\nEnd for\n$0:=($n*10)+$i\n"},
    {"BigLong", "Declare longint($n)\n$n:=$1*1000000000\n$0:=$n\n"},
    {"LoopOutOfRange", "Declare longint array($a;3)\nDeclare longint($i)\nFor ($i;1;$1)\n$a{$i}:=$i\nEnd for\n"
                       "$0:=$a{3}\n"},
    {"Area", "Declare object($1)\n$0:=$1.w*$1.h\n"},
    {"Grow", "Declare object($1)\nDeclare real($2)\n$1.w:=$1.w+$2\n"},
    {"Count", "Declare collection($1)\n$0:=$1.length\n"},
    {"UsesArea", "$o:=Object new(\"w\";$1;\"h\";3)\nGrow($o;2)\n$c:=New json array(1;2;3)\n"
                 "$0:=Area($o)+(Area(Object new(\"w\";1;\"h\";1))*100)+(Count($c)*1000)\n"},
    {"Power",
     "$o:=Object new(\"e\";3)\nDeclare longint($l)\n$l:=$1^2\n$0:=($1^2)+(2^0.5)+(10^-1)+(2^$o.e)+$l+(2^3^2)\n"},
    {"PowerOfNothing", "$o:=Object new\n$0:=2^$o.missing\n"},
    {"Reversed", "Declare text($1)\n$r:=\"\"\nFor ($i;Length of a text($1);1;-1)\n$r:=$r+$1[[$i]]\nEnd for\n"
                 "Declare text array($w;1)\n$w{1}:=\"xyz\"\n"
                 "$0:=$r+\"/\"+$r[[1.6]]+\"\xC3\xA9t\xC3\xA9\"[[1]]+vWord[[2]]+$w{1}[[3]]\n"},
    {"Bits", "$0:=(12&10)+((12|3)*100)+((5^|1)*10000)+((1<<4)*100000)+(256>>2)+((0?+3)*10)+((15?-0)*1000)\n"
             "$n:=(0-7)&(0-1)\n$0:=$0+(($n\\2)*10000000)+(2.6|0)\nIf (8??3)\n$0:=-$0\nEnd if\n$b:=(1??0) & ($1>0)\n"
             "If ($b)\n$0:=$0+0.5\nEnd if\n"},
    {"CharacterPast", "$t:=\"abc\"\n$c:=\"x\"\n$c:=$t[[$1]]\n$0:=\"<\"+$c+\">\"\n"},
    {"catcher", kCatcher}};

TEST_F(OwnCompiler, LongintForCountersObjectParametersOperatorsAndCharactersRunCompiledAsInterpreted)
{

    const std::vector<std::string> runs = {
        "vR:=LongFor(0)",
        "vR:=LongFor(10)",
        "vR:=LongSteps(9)",
        "vR:=LongSteps(-3)",
        "vR:=LongBounds(9)",
        "vR:=BigLong(3)",
        "vR:=BigLong(-2.5)",
        "<>vLog:=\"\"\nOn error call(\"catcher\")\nvR:=LoopOutOfRange(3)\nvR:=LoopOutOfRange(5)\n"
        "On error call(\"\")\nvS:=<>vLog",
        "vR:=UsesArea(4)",
        "$o:=Object new(\"w\";2;\"h\";5)\nGrow($o;0.5)\nvR:=Area($o)+Count(New json array)",
        "vR:=Power(3)",
        "vR:=PowerOfNothing",
        "vWord:=\"ab\"\nvS:=Reversed(\"h\xC3\xA9llo\")",
        "vS:=CharacterPast(3)",
        "<>vLog:=\"\"\nOn error call(\"catcher\")\nCharacterPast(4)\nCharacterPast(0)\nOn error call(\"\")\n"
        "vS:=<>vLog",
        "vS:=CharacterPast(-1)",
        "vR:=Bits(1)",
    };
    BothWays both;
    RunStatementsBothWays(
        kLongintLoopMethods, runs, both,
        {.fBefore = "vR:=0\nvS:=\"\"",
         .fRead = [](interp_test::Harness& h) { return std::to_string(h.Real("vR")) + " " + h.Text("vS"); },
         .fCheckBlocks = true});
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    ASSERT_EQ(interpreted.size(), runs.size());
    // The counter past its end after the loop, changed in the body.
    EXPECT_EQ(interpreted[0], "0 " + std::to_string(1000.0) + " ");
    EXPECT_EQ(interpreted[1], "0 " + std::to_string(1 + 4 + 9 + 36 + 49 + 64 + 81 + 100 + 11000.0) + " ");
    // Rounded steps (a step of 0.4 adds nothing), no pass when the start
    // is past the end.
    EXPECT_EQ(interpreted[2], "0 " + std::to_string(100001 * 100.0 + 99) + " ");
    EXPECT_EQ(interpreted[4], "0 " + std::to_string((9 + 90 + 80 + 70 + 60 + 50 + 40 + 30) * 10.0 + 2) + " ");
    // A real past the longint range cut to 32 bits, as the language
    // converts it.
    EXPECT_EQ(interpreted[5], "0 " + std::to_string(3000000000.0 - 4294967296.0) + " ");
    EXPECT_EQ(interpreted[7], "0 " + std::to_string(3.0) + " 53 LoopOutOfRange 4;53 LoopOutOfRange 4;");
    EXPECT_EQ(interpreted[8], "0 " + std::to_string(18 + 100 + 3000.0) + " ");
    EXPECT_EQ(interpreted[10], "0 " + std::to_string(9 + std::sqrt(2.0) + 0.1 + 8 + 9 + 64) + " ");
    EXPECT_EQ(interpreted[11].substr(0, 3), "15 ");
    // Characters of a parameter, a local, a constant, a variable and an
    // element (a position rounded); a position
    // outside the text is the interpreter's index error at its line.
    EXPECT_EQ(interpreted[12], "0 " + std::to_string(0.0) +
                                   " oll\xC3\xA9h/l\xC3\xA9"
                                   "bz");
    EXPECT_EQ(interpreted[13], "0 " + std::to_string(0.0) + " <c>");
    EXPECT_EQ(interpreted[14], "0 " + std::to_string(0.0) + " 53 CharacterPast 3;53 CharacterPast 3;");
    EXPECT_EQ(interpreted[15].substr(0, 3), "53 ");
    // Bitwise operators on longints, reals rounded first.
    EXPECT_EQ(interpreted[16],
              "0 " + std::to_string(-(8 + 1500 + 40000 + 1600000 + 64 + 80 + 14000 - 40000000 + 3.0) + 0.5) + " ");
    // Every method ran compiled.
    EXPECT_EQ(both.fLoaded, kLongintLoopMethods.size());
}

// The database's own constants (a numbered group of a longint and a real,
// a named group of a text, a Boolean), compiled into the code of the host
// database's methods: opened compiled, the methods give what the
// interpreter gives with the same constants.
TEST_F(OwnCompiler, NamedConstantsCompileIntoTheCodeAsTheInterpreterReadsThem)
{
    WriteText(fRoot / "Lib/Resources/en.lproj/constants.xlf",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.2\" xmlns:z8=\"urn:8z:constants\">"
              "<file original=\"t\" source-language=\"en\" datatype=\"plaintext\"><body>"
              "<group resname=\"k1\" restype=\"x-8ZK#\" z8:groupID=\"40\">"
              "<trans-unit resname=\"t\"><source>Sizes</source></trans-unit>"
              "<trans-unit resname=\"1\" z8:value=\"7:L\"><source>Size small</source></trans-unit>"
              "<trans-unit resname=\"2\" z8:value=\"3,5:R\"><source>Size medium</source></trans-unit>"
              "<trans-unit resname=\"3\" z8:value=\"5000000000\"><source>Size huge</source></trans-unit>"
              "<trans-unit resname=\"4\" z8:value=\"5000000000:R\"><source>Size real huge</source></trans-unit>"
              "<trans-unit resname=\"5\" z8:value=\"9007199254740993\"><source>Size exact</source></trans-unit>"
              "</group>"
              "<group resname=\"k2\" restype=\"x-8ZK#\" z8:groupName=\"shop.group\">"
              "<trans-unit resname=\"1\" z8:valueName=\"shop.tax\"><source>Shop tax</source></trans-unit>"
              "<trans-unit resname=\"2\" z8:value=\"true\"><source>Shop open</source></trans-unit>"
              "</group>"
              "<trans-unit resname=\"shop.group\"><source>Shop</source></trans-unit>"
              "<trans-unit resname=\"shop.tax\"><source>twenty \xC3\xA9</source></trans-unit>"
              "</body></file></xliff>\n");
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"Sizes", "$0:=(Size small*100)+Size medium+$1\n"},
        {"Shop", "$t:=Shop tax+\"!\"\n$0:=Length of a text($t)+(Code of character(Shop tax)*100)\nIf (Shop open)\n"
                 "$0:=-$0\nEnd if\n$b:=Shop open & (Size small>$1)\nIf ($b)\n$0:=$0-1000000\nEnd if\n"},
        {"Looped", "Declare longint($i)\n$s:=0\nFor ($i;1;Size small)\n$s:=$s+Size medium\nEnd for\n$0:=$s\n"},
        // A 64-bit constant: its operators those of the interpreter's
        // 64-bit integers.
        {"Huge", "$m:=Size huge%7\n$d:=Size huge\\3\n$r:=Size huge/1000000000\n$n:=-Size huge+Size huge+1\n"
                 "$b:=(Size huge>$1)\n$0:=$m+($d-1666666666)+$r+$n+((Size huge*4)%1000000007)\nIf ($b)\n"
                 "$0:=$0+1000\nEnd if\n"},
        // A whole real and a 64-bit integer past 2^53, each what it is: %
        // and \\ of the real by the rules of reals, those of the integer by
        // its own, and the integer's every digit.
        {"Exact", "$0:=Value to text(Size exact)+\"/\"+Value to text(Size exact-Size small)+\"/\"+"
                  "Value to text(Size real huge%Size small)+\"/\"+Value to text(Size huge%Size small)+\"/\"+"
                  "Value to text(Size real huge\\Size small)+\"/\"+Value to text(-Size huge\\Size small)+\"/\"+"
                  "Value to text(Size real huge)+\"/\"+Value to text(Value type(Size real huge))+\"/\"+"
                  "Value to text(Value type(Size huge))+\"/\"+Value to text(Text or value to real(Size huge))+\"/\"+"
                  "Value to text(Size huge;\"#,###,###,##0\")\n"}};
    for (const auto& [name, text] : methods)
        Method(name, text);
    ovak::V8ZDatabase_application* db = OpenHost(1);
    ASSERT_NE(db, nullptr);
    ASSERT_NE(db->GetConstantsManager(), nullptr);
    ASSERT_NE(db->GetConstantsManager()->GetValue(ovak::VString("Size small")), nullptr);
    {
        interp_test::Harness h;
        EXPECT_TRUE(h.SetJSON("vOptions", "{}"));
        EXPECT_EQ(h.Run("vOk:=_8Z Compile(vOptions;vErrors)\nvText:=JSON Stringify(vErrors)"), 0);
        ASSERT_TRUE(h.Bool("vOk")) << h.Text("vText");
    }
    ovak::compiler_InstallCompiledMode();
    db = OpenHost(2);
    ASSERT_NE(db, nullptr);
    std::shared_ptr<VDBLanguageRoot_compiled> compiled = db->GetCompiledRoot();
    auto* root = dynamic_cast<ovak::VCompiledLanguageRoot*>(compiled.get());
    ASSERT_NE(root, nullptr);
    const std::vector<std::string> runs = {"vR:=Sizes(0.25)", "vR:=Shop(3)", "vR:=Shop(9)",
                                           "vR:=Looped",      "vR:=Huge(1)", "vR:=Huge(6000000000)"};
    auto run = [&](bool inCompiled) {
        std::vector<std::string> outcome;
        interp_test::Harness h;
        h.SetConstants(db->GetConstantsManager());
        std::vector<std::string> names;
        for (const auto& method : methods)
            names.push_back(method.first);
        h.DeclareMethods(names);
        for (const auto& [name, text] : methods)
            h.AddMethod(name, text);
        if (inCompiled)
            h.Root().SetRoot_compiled(compiled);
        for (const std::string& statement : runs) {
            h.Run("vR:=0");
            const int error = h.Run(statement);
            outcome.push_back(std::to_string(error) + " " + std::to_string(h.Real("vR")));
        }
        const int error = h.Run("vS:=Exact");
        outcome.push_back(std::to_string(error) + " " + h.Text("vS"));
        return outcome;
    };
    const std::vector<std::string> interpreted = run(false);
    const size_t before = root->GetRuntime().CountLoadedSegments();
    EXPECT_EQ(run(true), interpreted);
    ASSERT_EQ(interpreted.size(), runs.size() + 1);
    // The whole real's % that of reals (of longint conversions), the
    // integer's its own; every digit of the integer past 2^53, and of one
    // shown as a real or through a format.
    EXPECT_EQ(interpreted.back(),
              "0 9007199254740993/9007199254740986/5/2/714285714/-714285714/5000000000/1/25/5000000000/"
              "5,000,000,000");
    EXPECT_EQ(interpreted[0], "0 " + std::to_string(703.75));
    EXPECT_EQ(interpreted[1], "0 " + std::to_string(-(9 + 116 * 100.0) - 1000000));
    EXPECT_EQ(interpreted[2], "0 " + std::to_string(-(9 + 116 * 100.0)));
    EXPECT_EQ(interpreted[3], "0 " + std::to_string(7 * 3.5));
    // With the numbers of the method (reals), the 64-bit constant goes by
    // the rules of reals: % of their values rounded to longints.
    EXPECT_EQ(interpreted[4], "0 " + std::to_string(-474835462.0));
    EXPECT_EQ(interpreted[5], "0 " + std::to_string(-474836462.0));
    EXPECT_EQ(root->GetRuntime().CountLoadedSegments() - before, methods.size());

    // Compiled by its path, with no host database open, the project's code
    // holds the constants it sees when it runs.
    ovak::SetHostDatabase(nullptr);
    json errors;
    ASSERT_TRUE(Compile(errors)) << errors.dump();
    db = OpenHost(2);
    ASSERT_NE(db, nullptr);
    compiled = db->GetCompiledRoot();
    root = dynamic_cast<ovak::VCompiledLanguageRoot*>(compiled.get());
    ASSERT_NE(root, nullptr);
    const size_t again = root->GetRuntime().CountLoadedSegments();
    EXPECT_EQ(run(true), interpreted);
    EXPECT_EQ(root->GetRuntime().CountLoadedSegments() - again, methods.size());
}

// The debug log takes each call between compiled methods as it takes the
// interpreted ones: a method line and an end line per call, in order, the
// method a pointer's local belongs to among them.
TEST_F(OwnCompiler, CallsBetweenCompiledMethodsAreInTheDebugLogAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"LogOuter", "$0:=LogInner(2)+LogInner(3)\n$0:=$0+LogPointed\n"},
        {"LogInner", "$0:=$1*2\n"},
        {"LogPointed", "$a:=5\n$p:=->$a\n$0:=$p->+LogInner(1)\n"},
        // The log stopped and started again inside a method it logs.
        {"LogSwitch", "$0:=LogInner(1)\nSet database setting(34;0)\n$0:=$0+LogInner(2)\nSet database setting(34;1)\n"
                      "$0:=$0+LogInner(3)\n"},
        {"LogSwitching", "$0:=LogSwitch+LogInner(4)\n"},
        // A compiled run inside another, through interpreted code.
        {"LogNested", "$r:=0\nExecute method(\"LogInner\";$r;6)\n$0:=$r+LogInner(1)\n"}};
    for (const auto& [name, text] : methods)
        Method(name, text);
    json errors;
    ASSERT_TRUE(Compile(errors)) << errors.dump();
    ovak::compiler_InstallCompiledMode();
    ovak::V8ZDatabase_application* db = OpenHost(2);
    ASSERT_NE(db, nullptr);
    const std::shared_ptr<VDBLanguageRoot_compiled> compiled = db->GetCompiledRoot();
    ASSERT_TRUE(compiled);

    static std::string sFolder;
    sFolder = (fProject / "Logs").string();
    VDebugLogger::SetLogsFolderFinder([](ovak::V8ZDatabase*, std::string& outFolder) {
        outFolder = sFolder;
        std::error_code error;
        return std::filesystem::create_directories(outFolder, error) || !error;
    });
    // The method lines of the log, without their times.
    auto run = [&](bool inCompiled, uint32_t inOptions = 1) {
        std::error_code ignored;
        std::filesystem::remove_all(sFolder, ignored);
        interp_test::Harness h;
        std::vector<std::string> names;
        for (const auto& method : methods)
            names.push_back(method.first);
        h.DeclareMethods(names);
        for (const auto& [name, text] : methods)
            h.AddMethod(name, text);
        if (inCompiled)
            h.Root().SetRoot_compiled(compiled);
        VDebugLogger::GlobalStartLog(&h.Root(), inOptions);
        EXPECT_EQ(h.Run("vR:=LogOuter"), 0);
        EXPECT_EQ(h.Real("vR"), 4 + 6 + 5 + 2);
        EXPECT_EQ(h.Run("vR:=LogSwitching"), 0);
        EXPECT_EQ(h.Real("vR"), 2 + 4 + 6 + 8);
        EXPECT_EQ(h.Run("vR:=LogNested"), 0);
        EXPECT_EQ(h.Real("vR"), 12 + 2);
        VDebugLogger::GlobalStopLog(&h.Root());
        std::ifstream in(sFolder + "/8ZDebugLog_1.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("meth: ");
            if (at == std::string::npos)
                continue;
            const size_t name = inOptions == 1 ? line.find_first_of(" .", at + 6) : line.find(". ", at + 6);
            lines.push_back(line.substr(at >= 4 ? at - 4 : 0, 4) + line.substr(at, name - at));
        }
        return lines;
    };
    const std::vector<std::string> interpreted = run(false);
    EXPECT_EQ(run(true), interpreted);
    std::string all;
    for (const std::string& line : interpreted)
        all += line + "\n";
    EXPECT_NE(all.find("LogSwitching"), std::string::npos) << all;
    EXPECT_EQ(all.substr(0, all.find("0)  meth: main", 1)),
              "0)  meth: main\n1)  meth: LogOuter\n2)  meth: LogInner\nend_meth: LogInner\n2)  meth: LogInner\n"
              "end_meth: LogInner\n2)  meth: LogPointed\n3)  meth: LogInner\nend_meth: LogInner\n"
              "end_meth: LogPointed\nend_meth: LogOuter\nend_meth: main\n");
    // With the parameters: each call's as interpreted.
    const std::vector<std::string> withParameters = run(false, 3);
    EXPECT_EQ(run(true, 3), withParameters);
    std::string listed;
    for (const std::string& line : withParameters)
        listed += line + "\n";
    EXPECT_NE(listed.find("meth: LogInner(3)\nend_meth: LogInner(3)"), std::string::npos) << listed;
    VDebugLogger::SetLogsFolderFinder(nullptr);
}

// The sample project compiles, and run by the product's executable with
// its data made afresh it gives the same report line for line compiled as
// interpreted; a step added to its start-up method says which mode ran.
TEST_F(OwnCompiler, TheSampleProjectCompilesAndReportsAsItDoesInterpreted)
{
    auto copySample = [this](const std::string& inName) {
        const fs::path package = fRoot / inName;
        fs::copy(fs::path(OVAK_SOURCE_DIR) / "samples/Sample", package, fs::copy_options::recursive);
        fs::remove_all(package / "Data");
        const fs::path sources = package / "Project/Sources";
        // Queries and a sort by formula, which compiled code hands to the
        // interpreter, report as they do interpreted.
        WriteText(sources / "Methods/ShopMode.8zm",
                  "If (Compiled application)\nLOG EVENT(6;\"mode: compiled\"+Character of code(10))\nElse\n"
                  "LOG EVENT(6;\"mode: interpreted\"+Character of code(10))\nEnd if\n"
                  "Query by formula([Customer];[Customer]ID>3)\n$n:=Records in selection([Customer])\n"
                  "Query selection by formula([Customer];[Customer]ID<10)\n"
                  "Order selection by formula([Customer];[Customer]Name;<)\nGo to first record([Customer])\n"
                  "LOG EVENT(6;\"shop: by formula \"+Value to text($n)+\" \"+"
                  "Value to text(Records in selection([Customer]))+\" \"+[Customer]Name+Character of code(10))\n");
        std::ifstream in(sources / "DatabaseMethods/onStartup.8zm");
        std::stringstream startup;
        startup << in.rdbuf();
        WriteText(sources / "DatabaseMethods/onStartup.8zm", startup.str() + "\nShopMode\n");
        return package / "Project/Sample.8ZProject";
    };
    const fs::path compiledProject = copySample("Compiled");
    const fs::path interpretedProject = copySample("Interpreted");
    interp_test::Harness h;
    EXPECT_TRUE(h.SetJSON("vOptions", "{}"));
    const std::string path = "\"" + compiledProject.string() + "\"";
    ASSERT_EQ(h.Run("vOk:=_8Z Compile(" + path + ";vOptions;vErrors)\nvText:=JSON Stringify(vErrors)"), 0);
    EXPECT_TRUE(h.Bool("vOk")) << h.Text("vText");
    ASSERT_TRUE(fs::exists(compiledProject.parent_path() / "DerivedData/CompiledCode/IX64 0"));
    {
        ovak::VFile file(ovak::VFilePath(ovak::VString(compiledProject.c_str())));
        ovak::VRefPtr<ovak::V8ZDatabase_Library> library = ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(file, true));
        ASSERT_TRUE(library);
        const ovak::VCompiledCodeOpening opening = ovak::CheckCompiledCodeForOpening(*library);
        EXPECT_TRUE(opening.fImage) << opening.fLogLine;
    }

    std::string errors;
    auto report = [&errors](const fs::path& inProject, const std::vector<std::string>& inMode) {
        std::vector<std::string> args = {"--headless", "--project", inProject.string(), "--create-data"};
        args.insert(args.end(), inMode.begin(), inMode.end());
        const fs::path home = inProject.parent_path().parent_path() / "home";
        fs::create_directories(home);
        const apptest::RunResult r = apptest::Run(OVAK_8Z_EXE, args, home.string(), 240000);
        EXPECT_FALSE(r.fTimedOut) << r.fOut << r.fErr;
        EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
        errors = r.fErr;
        std::string lines;
        std::istringstream out(r.fOut);
        for (std::string line; std::getline(out, line);)
            if (line.rfind("shop: ", 0) == 0 || line.rfind("mode: ", 0) == 0 || line == "Hello from the sample")
                lines += line + "\n";
        return lines;
    };
    const std::string interpreted = report(interpretedProject, {});
    const std::string compiled = report(compiledProject, {"--opening-mode", "compiled"});
    EXPECT_NE(compiled.find("mode: compiled\n"), std::string::npos) << compiled << errors;
    EXPECT_NE(interpreted.find("mode: interpreted\n"), std::string::npos) << interpreted;
    auto withoutMode = [](std::string inLines) {
        for (const char* mode : {"mode: compiled\n", "mode: interpreted\n"})
            if (const size_t at = inLines.find(mode); at != std::string::npos)
                inLines.erase(at, std::strlen(mode));
        return inLines;
    };
    EXPECT_EQ(withoutMode(compiled), withoutMode(interpreted));
    EXPECT_NE(compiled.find("shop: by formula "), std::string::npos) << compiled;
    EXPECT_NE(interpreted.find("shop: done\n"), std::string::npos) << interpreted;
    EXPECT_GT(std::count(interpreted.begin(), interpreted.end(), '\n'), 30) << interpreted;
}

// Plug-in commands (the application's test plug-in, added by its marker in
// the database's Plugins folder) and queries and sorts by formula, whose
// lines compiled code hands to the interpreter with the locals they read
// and set, give what they give interpreted: results, a text array filled
// by the plug-in, a date, the selections' counts and the first record.
TEST_F(OwnCompiler, PluginCommandsAndFormulasReadingLocalsRunCompiledAsInterpreted)
{
    WriteText(fProject.parent_path() / "Plugins/8ZTestPlugin", "");
    Method("Check",
           "For ($i;1;12)\nCreate new record([T])\n[T]ID:=$i\nSave current record([T])\nEnd for\n"
           "$x:=41\n$r:=TP_Add($x)+1\n$r:=$r+TP_Add($r)\nDeclare text array($aT;1)\n$aT{1}:=\"one\"\n"
           "TP_Append_Text($aT;\"More\")\n$t:=TP_Lowercase(\"HeLLo \"+$aT{2})\n$d:=TP_Next_Day(!2024-02-28!)\n"
           "LOG EVENT(6;\"check: plug-in \"+Value to text($r)+\" \"+Value to text(Array length($aT))+\" \"+$t+\" \"+"
           "Value to text($d-!2024-01-01!)+Character of code(10))\n"
           "$min:=3\n$max:=10\nQuery by formula([T];[T]ID>$min)\n$n:=Records in selection([T])\n"
           "Query selection by formula([T];([T]ID<$max) & ([T]ID#$x-36))\n$sign:=-1\n"
           "Order selection by formula([T];[T]ID*$sign;>)\nGo to first record([T])\n"
           "LOG EVENT(6;\"check: by formula \"+Value to text($n)+\" \"+Value to text(Records in selection([T]))+\" \"+"
           "Value to text([T]ID)+Character of code(10))\n"
           "LOG EVENT(6;\"check: parameters \"+Value to text(Above(5))+\" \"+Value to text(Between(3;8))+\" \"+"
           "Value to text(Descending(-1))+\" \"+Value to text(PlusOne(41))+\" \"+Value to text(Value type(PlusOne(1)))+"
           "\" \"+Value to text(AddedTwice(3))+\" \"+Value to text(ReadBack(9))+\" \"+Value to text(Bumped(4))+"
           "\" \"+Value to text(AboveAt(5))+\" \"+Value to text(DescendingAt(-1))+\" \"+"
           "Value to text(NextOf(!2024-02-28!)-!2024-01-01!)+\" \"+Value to text(Bigger(45))+Value to "
           "text(Bigger(44))+\" \"+"
           "Value to text(CountedUp)+\" \"+Value to text(Shared)+\" \"+Value to text(ForUpTo(3))+\" \"+"
           "EachFrom(0)+\" \"+EachFrom(2)+Character of code(10))\n"
           "$shared:=New shared object\n$used:=UsedAt($shared)\n"
           "LOG EVENT(6;\"check: used \"+Value to text($used)+Character of code(10))\n"
           "If (Compiled application)\nLOG EVENT(6;\"mode: compiled\"+Character of code(10))\nEnd if\n");
    // Lines the interpreter runs reading the method's parameters and its
    // result: by number, by an expression, declared, assigned by the line.
    Method("Above", "$n:=0\nQuery by formula([T];[T]ID>$1)\n$0:=Records in selection([T])+$n\n");
    Method("Between", "Declare longint($1;$2)\nQuery by formula([T];([T]ID>$1) & ([T]ID<$2))\n"
                      "$0:=Records in selection([T])\n");
    Method("Descending", "Select all records([T])\nOrder selection by formula([T];[T]ID*$1;>)\n$0:=[T]ID\n");
    Method("PlusOne", "$0:=TP_Add($1)\n");
    Method("AddedTwice", "$0:=TP_Add($1)\n$0:=$0+TP_Add($0)\n");
    Method("ReadBack", "$0:=TP_Add($1)\n$r:=$0\n$0:=$r+Parameter count\n");
    Method("Bumped", "$1:=TP_Add($1)\n$0:=$1*10\n");
    Method("NextOf", "Declare date($1)\n$1:=TP_Next_Day($1)\n$0:=$1\n");
    // Conditions that call a plug-in command: computed by the interpreter.
    // Plug-in commands given and giving members and elements of objects
    // and collections.
    Method("Shared", "$o:=Object new\n$o.n:=TP_Add(1)\n$r:=TP_Add($o.n)\n$c:=New json array(1)\n"
                     "$c[0]:=TP_Add($c[0])+$o.n\n$o.a:=Object new\n$o.a.b:=TP_Add(1)\n$o.l:=New json array\n"
                     "$o.l.push(TP_Add(2))\n$0:=$r+$c.length+($o.l[0]*10)+(TP_Add($o.a.b)*100)+($c[0]*1000)\n");
    Method("Bigger", "$n:=$1\nIf (TP_Add($n)>45)\n$0:=1\nElse\n$0:=2\nEnd if\n");
    Method("ForUpTo", "$s:=0\nFor ($i;1;TP_Add($1))\n$s:=$s+$i\nEnd for\n$0:=$s+($i*100)\n");
    // A For each whose first index calls a plug-in command.
    Method("EachFrom", "$s:=\"\"\n$c:=New json array(1;2;3;4)\nFor each ($e;$c;TP_Add($1))\n"
                       "$s:=$s+Value to text($e)\nEnd for each\n$0:=$s\n");
    // A Use whose shared value is read by an expression.
    Method("UsedAt", "Declare object($1)\n$o:=$1\nUse (${1})\n$o.n:=TP_Add(1)\nEnd Use\n$0:=$o.n\n");
    Method("CountedUp", "$i:=0\nWhile (TP_Add($i)<5)\n$i:=TP_Add($i)\nEnd while\n$0:=$i\n");
    Method("AboveAt", "$k:=1\nQuery by formula([T];[T]ID>${$k})\n$0:=Records in selection([T])\n");
    Method("DescendingAt", "Select all records([T])\nOrder selection by formula([T];[T]ID*${1};>)\n$0:=[T]ID\n");
    WriteText(fProject / "Sources/DatabaseMethods/onStartup.8zm", "Check\n");
    const fs::path home = fRoot / "home";
    fs::create_directories(home);
    auto run = [&](const std::vector<std::string>& inMode, bool& outCompiled) {
        fs::remove_all(fProject.parent_path() / "Data");
        std::vector<std::string> args = {"--headless", "--project", (fProject / "Lib.8ZProject").string(),
                                         "--create-data"};
        args.insert(args.end(), inMode.begin(), inMode.end());
        const apptest::RunResult r = apptest::Run(OVAK_8Z_EXE, args, home.string(), 240000);
        EXPECT_FALSE(r.fTimedOut) << r.fOut << r.fErr;
        EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
        outCompiled = r.fOut.find("mode: compiled\n") != std::string::npos;
        std::string lines;
        std::istringstream out(r.fOut);
        for (std::string line; std::getline(out, line);)
            if (line.rfind("check: ", 0) == 0)
                lines += line + "\n";
        return lines;
    };
    bool wasCompiled = true;
    const std::string interpreted = run({}, wasCompiled);
    EXPECT_FALSE(wasCompiled);
    EXPECT_EQ(interpreted, "check: plug-in 87 2 hello more 453\ncheck: by formula 9 5 9\n"
                           "check: parameters 7 4 12 42 1 9 11 50 7 12 453 12 4 4334 510 234 4\ncheck: used 2\n");
    const std::string compiled = run({"--opening-mode", "compiled"}, wasCompiled);
    EXPECT_TRUE(wasCompiled) << compiled;
    EXPECT_EQ(compiled, interpreted);
}

// The While and Until conditions of For each loops that call a plug-in
// command or read a parameter by an expression: the interpreter computes
// them from the header with each item the compiled loop takes (While once
// an item came, Until at the end of each pass), so the passes, the item at
// which the loop stops and the number of times the condition ran (Tick
// counts them) are the interpreted ones, over collections, objects' names,
// with bounds and over nothing; a condition that fails or gives no Boolean
// ends the loop with the interpreter's error at its End for each.
TEST_F(OwnCompiler, ForEachConditionsThatCallAPluginCommandRunCompiledAsInterpreted)
{
    WriteText(fProject.parent_path() / "Plugins/8ZTestPlugin", "");
    struct Loop {
        const char* fName;
        const char* fText;
    };
    const Loop loops[] = {
        {"WhilePlugin", "$c:=New json array(1;2;3;4;5)\nFor each ($e;$c) While ((TP_Add($e)<4) & Tick)\n"
                        "$s:=$s+Value to text($e)\nEnd for each\n"},
        {"UntilPlugin", "$c:=New json array(1;2;3;4;5)\nFor each ($e;$c) Until ((TP_Add($e)>${1}) & Tick)\n"
                        "$s:=$s+Value to text($e)\nEnd for each\n"},
        {"WhileParameter", "$c:=New json array(\"a\";\"b\";\"c\";\"d\")\nFor each ($e;$c) While (($e#${1}) & Tick)\n"
                           "$s:=$s+$e\nEnd for each\n"},
        {"UntilNames", "$o:=Object new(\"a\";1;\"bb\";2;\"ccc\";3;\"dddd\";4)\n"
                       "For each ($e;$o) Until ((TP_Add(Length of a text($e))>${1}) & Tick)\n$s:=$s+$e\n"
                       "End for each\n"},
        {"WhileNames", "$o:=Object new(\"a\";1;\"bb\";2;\"ccc\";3)\n"
                       "For each ($e;$o) While ((TP_Add(Length of a text($e))<=${1}) & Tick)\n$s:=$s+$e\n"
                       "End for each\n"},
        {"WhileBounded", "$c:=New json array(1;2;3;4;5;6)\nFor each ($e;$c;1;5) While ((TP_Add($e)<${1}) & Tick)\n"
                         "$s:=$s+Value to text($e)\nEnd for each\n"},
        {"UntilBounded", "$c:=New json array(1;2;3;4;5;6)\nFor each ($e;$c;TP_Add(1);4) Until (TP_Add($e)>${1})\n"
                         "$s:=$s+Value to text($e)\nEnd for each\n"},
        // An item a pointer points to lives among the interpreter's locals
        // too, read through the pointer by the code and the condition.
        {"UntilPointed", "$c:=New json array(1;2;3)\n$p:=->$e\nFor each ($e;$c) Until ((TP_Add($p->)>2) & Tick)\n"
                         "$s:=$s+Value to text($p->)\nEnd for each\n"},
        {"UntilEmpty", "$c:=New json array\nFor each ($e;$c) Until (TP_Add($e) & Tick)\n$s:=$s+\"x\"\nEnd for each\n"},
        {"WhileEmpty", "$c:=New json array\nFor each ($e;$c) While (TP_Add($e) & Tick)\n$s:=$s+\"x\"\nEnd for each\n"},
    };
    std::string check;
    for (const Loop& loop : loops) {
        // Each method gives its passes, the item it stopped at and the
        // number of times its condition ran.
        Method(loop.fName, std::string("$s:=\"\"\nvTicks:=0\n") + loop.fText +
                               "$0:=$s+\" at \"+Value to text($e)+\" ticks \"+Value to text(vTicks)\n");
        // The parameter ${1} reads, where the method reads one.
        const std::string text = loop.fText;
        const char* parameter = text.find("${1}") == std::string::npos        ? ""
                                : text.find("($e#${1})") != std::string::npos ? "(\"c\")"
                                                                              : "(3)";
        check += "LOG EVENT(6;\"check: " + std::string(loop.fName) + " \"+" + loop.fName + parameter +
                 "+Character of code(10))\n";
    }
    // Conditions that fail: a value that is no Boolean, and an error of
    // the condition's own; the error-catching method logs their line.
    for (const Loop& failing : {
             Loop{"NoBooleanWhile", "$c:=New json array(1;2)\nFor each ($e;$c) While (TP_Add($e))\n$s:=$s+\"x\"\n"
                                    "End for each\n"},
             Loop{"NoBooleanUntil", "$c:=New json array(1;2)\nFor each ($e;$c) Until (TP_Add($e))\n$s:=$s+\"x\"\n"
                                    "End for each\n"},
             Loop{"FailingWhile", "$c:=New json array(1;2)\nFor each ($e;$c) While ((TP_Add($e)<3) & ($e.x=1))\n"
                                  "$s:=$s+\"x\"\nEnd for each\n"},
             Loop{"FailingUntil", "$c:=New json array(1;2)\nFor each ($e;$c) Until ((TP_Add($e)>3) & ($e.x=1))\n"
                                  "$s:=$s+\"x\"\nEnd for each\n"},
         }) {
        Method(failing.fName, std::string("$s:=\"\"\nvTicks:=0\n") + failing.fText + "$0:=$s\n");
        check += "<>vLog:=\"\"\nOn error call(\"catcher\")\n$r:=" + std::string(failing.fName) +
                 "\nOn error call(\"\")\nLOG EVENT(6;\"check: " + failing.fName +
                 " \"+$r+\" \"+<>vLog+"
                 "Character of code(10))\n";
    }
    Method("catcher", kCatcher);
    Method("Tick", "vTicks:=vTicks+1\n$0:=True\n");
    Method("Check",
           check + "If (Compiled application)\nLOG EVENT(6;\"mode: compiled\"+Character of code(10))\nEnd if\n");
    WriteText(fProject / "Sources/DatabaseMethods/onStartup.8zm", "Check\n");
    const fs::path home = fRoot / "home";
    fs::create_directories(home);
    auto run = [&](const std::vector<std::string>& inMode, bool& outCompiled) {
        fs::remove_all(fProject.parent_path() / "Data");
        std::vector<std::string> args = {"--headless", "--project", (fProject / "Lib.8ZProject").string(),
                                         "--create-data"};
        args.insert(args.end(), inMode.begin(), inMode.end());
        const apptest::RunResult r = apptest::Run(OVAK_8Z_EXE, args, home.string(), 240000);
        EXPECT_FALSE(r.fTimedOut) << r.fOut << r.fErr;
        EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
        outCompiled = r.fOut.find("mode: compiled\n") != std::string::npos;
        std::string lines;
        std::istringstream out(r.fOut);
        for (std::string line; std::getline(out, line);)
            if (line.rfind("check: ", 0) == 0)
                lines += line + "\n";
        return lines;
    };
    bool wasCompiled = true;
    const std::string interpreted = run({}, wasCompiled);
    EXPECT_FALSE(wasCompiled);
    EXPECT_EQ(interpreted, "check: WhilePlugin 12 at 3 ticks 3\n"
                           "check: UntilPlugin 123 at 3 ticks 3\n"
                           "check: WhileParameter ab at c ticks 3\n"
                           "check: UntilNames abbccc at ccc ticks 3\n"
                           "check: WhileNames abb at ccc ticks 3\n"
                           "check: WhileBounded  at 2 ticks 1\n"
                           "check: UntilBounded 3 at 3 ticks 0\n"
                           "check: UntilPointed 12 at 2 ticks 2\n"
                           "check: UntilEmpty  at  ticks 0\n"
                           "check: WhileEmpty  at  ticks 0\n"
                           "check: NoBooleanWhile  55 NoBooleanWhile 6;\n"
                           "check: NoBooleanUntil x 55 NoBooleanUntil 6;\n"
                           "check: FailingWhile  -10716 FailingWhile 6;\n"
                           "check: FailingUntil x -10716 FailingUntil 6;\n");
    const std::string compiled = run({"--opening-mode", "compiled"}, wasCompiled);
    EXPECT_TRUE(wasCompiled) << compiled;
    EXPECT_EQ(compiled, interpreted);
}

TEST_F(OwnCompiler, AMethodItCannotCompileIsAnErrorWithItsLineAndNoCodeIsWritten)
{
    struct Case {
        const char* fText;
        int32_t fLine;
        const char* fMessage;
    };
    for (const Case& c : {
             Case{"$n:=1\n$t:=\"hello\"\n$b:=($t=1)\n", 3, "text where a number is expected"},
             Case{"$n:=\"a\"\n$n:=1\n", 2, "number assigned to a local that holds a text"},
             Case{"$n:=1\n$n:=\"a\"\n", 2, "text assigned to a local that holds a number"},
             Case{"$0:=1\n$0:=\"a\"+\"b\"\n", 1, "number or a Boolean assigned to a text result"},
             Case{"Declare text($1)\n$0:=Length of a text($1)\n$n:=Greeting(2)\n", 3, "where a text is expected"},
             Case{"$n:=$1+1\nDeclare text($1)\n", 1, "text where a number is expected"},
             Case{"$o:=Object new\nvA:=1\n$p:=->$1\n", 3, "pointer to something other than a variable"},
             Case{"$o:=Object new\n$n:=$o+1\n", 2, "an object with an operator"},
             Case{"$o:=Object new\n$o:=1\n", 2, "a value assigned to a local that holds an object"},
             Case{"$n:=$1*2\n$t:=\"a\"+$1\n", 1, "text where a number is expected"},
             Case{"Declare real($1)\n$t:=\"a\"+$1\n", 2, "number parameter where a text is expected"},
             Case{"$n:=Length of a text(3)\n", 1, "where a text is expected"},
             Case{"$n:=\"a\"\n$m:=Sine($n)\n", 2, "text where a number is expected"},
             Case{"$n:=\"a\"\n$m:=$n-\"b\"\n", 2, "text where a number is expected"},
         }) {
        SCOPED_TRACE(c.fText);
        Method("Greeting", c.fText);
        json errors;
        EXPECT_FALSE(Compile(errors));
        ASSERT_EQ(errors.size(), 1u) << errors.dump();
        EXPECT_EQ(errors[0].value("name", ""), "Greeting");
        EXPECT_EQ(errors[0].value("line", 0), c.fLine);
        EXPECT_EQ(errors[0].value("isError", false), true);
        EXPECT_NE(errors[0].value("message", "").find(c.fMessage), std::string::npos) << errors.dump();
        // The statement of that line, as its text reads.
        std::string statement = c.fText;
        for (int32_t line = 1; line < c.fLine; ++line)
            statement.erase(0, statement.find('\n') + 1);
        statement.erase(statement.find('\n'));
        // As the method's text reads (the rendering may space it).
        auto unspaced = [](std::string inText) {
            inText.erase(std::remove(inText.begin(), inText.end(), ' '), inText.end());
            return inText;
        };
        EXPECT_EQ(unspaced(errors[0].value("statement", "")), unspaced(statement)) << errors.dump();
        EXPECT_FALSE(fs::exists(fProject / "DerivedData/CompiledCode/IX64 0"));
    }
}

// Five errors in three methods are all listed by one compile, each with its
// method, line and statement, a command named as the code names it; asked
// to open compiled, the project does not open (a status that is not 0) and
// the log lists every one of them; opened in the default mode it opens
// interpreted.
TEST_F(OwnCompiler, EveryErrorOfEveryMethodIsListedAtOnceAndStopsACompiledOpening)
{
    struct Expected {
        const char* fName;
        int32_t fLine;
        const char* fMessage;
    };
    Method("BadOne", "$n:=1\n$t:=\"hello\"\n$b:=($t=1)\n$m:=Sine(\"a\")\n");
    Method("BadTwo", "$x:=Length of a text(3)\n$y:=1\n$y:=\"a\"\n");
    Method("BadThree", "$k:=2\nApply to selection([T];[T]ID:=$k)\n");
    const std::vector<Expected> expected = {
        {"BadOne", 3, "a text where a number is expected"},
        {"BadOne", 4, "a text where a number is expected"},
        {"BadTwo", 1, "where a text is expected"},
        {"BadTwo", 3, "a text assigned to a local that holds a number"},
        {"BadThree", 2, "a call of Apply to selection,"},
    };
    json errors;
    EXPECT_FALSE(Compile(errors));
    ASSERT_EQ(errors.size(), expected.size()) << errors.dump();
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::string(e.fName) + " " + std::to_string(e.fLine));
        const auto found = std::find_if(errors.begin(), errors.end(), [&e](const json& inError) {
            return inError.value("name", "") == e.fName && inError.value("line", 0) == e.fLine;
        });
        ASSERT_NE(found, errors.end()) << errors.dump();
        EXPECT_NE(found->value("message", "").find(e.fMessage), std::string::npos) << errors.dump();
        EXPECT_FALSE(found->value("statement", "").empty()) << errors.dump();
        EXPECT_EQ(found->value("message", "").find("command "), std::string::npos) << errors.dump();
    }
    EXPECT_FALSE(fs::exists(fProject / "DerivedData/CompiledCode/IX64 0"));

    const fs::path home = fRoot / "home";
    fs::create_directories(home);
    const std::vector<std::string> args = {"--headless", "--project", (fProject / "Lib.8ZProject").string(),
                                           "--create-data"};
    std::vector<std::string> compiled = args;
    compiled.insert(compiled.end(), {"--opening-mode", "compiled"});
    const apptest::RunResult stopped = apptest::Run(OVAK_8Z_EXE, compiled, home.string(), 240000);
    EXPECT_FALSE(stopped.fTimedOut);
    EXPECT_NE(stopped.fStatus, 0) << stopped.fErr;
    EXPECT_NE(stopped.fErr.find("failed with 5 error(s)"), std::string::npos) << stopped.fErr;
    for (const char* line : {"method \"BadOne\", line 3, statement \"$b:=($t=1)\"", "method \"BadOne\", line 4",
                             "method \"BadTwo\", line 1", "method \"BadTwo\", line 3", "method \"BadThree\", line 2",
                             "a call of Apply to selection,", "it does not open, since compiled mode was asked for"})
        EXPECT_NE(stopped.fErr.find(line), std::string::npos) << line << "\n" << stopped.fErr;
    EXPECT_EQ(stopped.fErr.find("runs compiled"), std::string::npos) << stopped.fErr;
    const apptest::RunResult fallen = apptest::Run(OVAK_8Z_EXE, args, home.string(), 240000);
    EXPECT_FALSE(fallen.fTimedOut);
    EXPECT_EQ(fallen.fStatus, 0) << fallen.fErr;
}

// A parameter no declaration types, handed to a local that the method uses
// as a text, takes texts, as the interpreter's parameter holds what it is
// given.
TEST_F(OwnCompiler, AnUndeclaredParameterGivenToALocalUsedAsATextRunsCompiledAsInterpreted)
{
    std::vector<std::string> interpreted, compiled;
    size_t loaded = 0;
    RunBothWays({{"TextThroughLocal", "$t:=$1\n$n:=Length of a text($t)\n$0:=$t+\"/\"+Value to text($n)\n"},
                 {"CallsIt", "$0:=TextThroughLocal(\"abc\")+TextThroughLocal(\"\")\n"}},
                {"TextThroughLocal(\"héllo\")", "CallsIt"}, interpreted, compiled, loaded);
    EXPECT_EQ(compiled, interpreted);
    EXPECT_EQ(interpreted, (std::vector<std::string>{"0 héllo/5;", "0 abc/3/0;"}));
    EXPECT_GT(loaded, 0u);
}

// A method whose blocks do not pair is refused at the line of the closing
// keyword, under its name.
TEST_F(OwnCompiler, AMethodThatDoesNotParseIsAnErrorAtItsLine)
{
    Method("Unpaired", "$n:=1\nEnd if\n$n:=2\n");
    json errors;
    EXPECT_FALSE(Compile(errors));
    ASSERT_FALSE(errors.empty());
    bool said = false;
    for (const json& error : errors) {
        EXPECT_EQ(error.value("name", ""), "Unpaired") << errors.dump();
        EXPECT_EQ(error.value("line", 0), 2) << errors.dump();
        EXPECT_TRUE(error.value("isError", false));
        said = said || error.value("message", "").find("closing keyword") != std::string::npos;
    }
    EXPECT_TRUE(said) << errors.dump();
}

// A result assigned both a number and a Boolean is an error at the
// assignment that disagrees with the other.
TEST_F(OwnCompiler, AResultThatIsBothANumberAndABooleanIsAnError)
{
    Method("Mixed", "$0:=1\nIf (1<2)\n$0:=(1<2)\nEnd if\n");
    json errors;
    EXPECT_FALSE(Compile(errors));
    ASSERT_EQ(errors.size(), 1u) << errors.dump();
    EXPECT_EQ(errors[0].value("name", ""), "Mixed");
    EXPECT_EQ(errors[0].value("line", 0), 1);
    EXPECT_NE(errors[0].value("message", "").find("number assigned to a Boolean result"), std::string::npos)
        << errors.dump();
}

// A pointer to a member of an object is the language's error -10717: the
// compile refuses the method with its name and the line, and interpreted
// the same line raises it.
TEST_F(OwnCompiler, APointerToAMemberIsAnErrorAtItsLineCompiledAndInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"ToLocalMember", "$o:=Object new(\"a\";1)\n$n:=1\n$p:=->$o.a\n$0:=2\n"},
        {"ToVariableMember", "vO:=Object new\n$p:=->vO.a.b\n$0:=2\n"},
    };
    const std::map<std::string, int> lines = {{"ToLocalMember", 3}, {"ToVariableMember", 2}};
    for (const auto& [name, text] : methods) {
        SCOPED_TRACE(name);
        Method(name, text);
        json errors;
        EXPECT_FALSE(Compile(errors));
        ASSERT_FALSE(errors.empty());
        bool named = false;
        for (const json& error : errors) {
            EXPECT_EQ(error.value("name", ""), name) << errors.dump();
            EXPECT_EQ(error.value("line", 0), lines.at(name)) << errors.dump();
            EXPECT_TRUE(error.value("isError", false));
            named = named || error.value("message", "").find("-10717") != std::string::npos;
        }
        EXPECT_TRUE(named) << errors.dump();
        EXPECT_FALSE(fs::exists(fProject / "DerivedData/CompiledCode/IX64 0"));
        fs::remove(fProject / "Sources/Methods" / (name + ".8zm"));

        interp_test::Harness h;
        h.DeclareMethods({name, "catcher"});
        h.AddMethod(name, text);
        h.AddMethod("catcher", kCatcher);
        ASSERT_EQ(h.Run("<>vLog:=\"\"\nOn error call(\"catcher\")\nvS:=" + name + "\nOn error call(\"\")"), 0);
        EXPECT_EQ(h.Text("<>vLog"), "-10717 " + name + " " + std::to_string(lines.at(name)) + ";");
    }
}

// Characters assigned to the result and to process and interprocess
// variables (the text copied first, so a local that shares it keeps its
// own), characters of members' values, and text, real and longint locals
// handed to commands that write them, run compiled and interpreted alike; a
// position outside the text is the interpreter's index error at its line,
// the result or variable left as it was.
const std::vector<std::pair<std::string, std::string>> kResultCharacterMethods = {
    {"SetResult", "Declare text($1)\n$0:=$1\n$0[[$2]]:=\"!\"\n$0:=$0+\"/\"+$1\n"},
    {"SetVariable", "Declare text($1)\nvT:=$1\n$k:=vT\nvT[[$2]]:=\"x\"\n<>vShared:=\"de\"\n<>vShared[[1]]:=vT\n"
                    "$0:=\"<\"+vT+\"/\"+$k+\"/\"+<>vShared+\">\"\n"},
    {"OfMembers", "Declare text($1)\n$o:=Object new(\"name\";$1;\"inner\";Object new(\"n\";\"pq\"))\n"
                  "$0:=$o.name[[2]]+$o.name[[1]]+$o.inner.n[[2]]\n"},
    {"OfMemberPast", "$o:=Object new(\"name\";\"ab\")\n$0:=\"<\"+$o.name[[$1]]+\">\"\n"},
    {"HandedKinds", "$t:=\"abc\"\n$r:=2.5\nDeclare longint($l)\n$l:=7\n$0:=Value to text($t)+Value to text($r)+"
                    "Value to text($l)\nClear variable($t)\nClear variable($r)\nClear variable($l)\n"
                    "$0:=$0+\"/<\"+$t+\">\"+Value to text($r)+\"/\"+Value to text($l)+\"/\"+Value to text($l+1)\n"},
    {"catcher", kCatcher}};

TEST_F(OwnCompiler, CharactersAssignedToResultsAndVariablesAndOfMembersAndLocalsHandedRunCompiledAsInterpreted)
{

    const std::vector<std::string> runs = {
        "vS:=SetResult(\"abc\";3)",
        "vS:=SetVariable(\"abc\";2)+vT",
        "vT:=\"\"\nvS:=SetVariable(\"abc\";4)",
        "<>vLog:=\"\"\nOn error "
        "call(\"catcher\")\nvS:=SetResult(\"xy\";0)+\";\"+SetResult(\"ab\";3)+\";\"+SetVariable(\"ab\";0)\n"
        "On error call(\"\")\nvS:=vS+<>vLog",
        "vS:=OfMembers(\"xy\")",
        "vS:=OfMemberPast(3)",
        "vS:=HandedKinds",
    };
    BothWays both;
    RunStatementsBothWays(kResultCharacterMethods, runs, both, {.fCheckBlocks = true});
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    ASSERT_EQ(interpreted.size(), runs.size());
    EXPECT_EQ(interpreted[0], "0 ab!/abc");
    // The local that took the variable's text keeps it.
    EXPECT_EQ(interpreted[1], "0 <axc/abc/ae>axc");
    EXPECT_EQ(interpreted[2], "53 ");
    // After the index error the result and the variable are as they were.
    EXPECT_EQ(interpreted[3], "0 xy/xy;ab/ab;<ab/ab/ae>53 SetResult 3;53 SetResult 3;53 SetVariable 4;");
    EXPECT_EQ(interpreted[4], "0 yxq");
    EXPECT_EQ(interpreted[5].substr(0, 3), "53 ");
    EXPECT_EQ(interpreted[6], "0 abc2.57/<>0/0/1");
    // Every method but the catcher ran compiled.
    EXPECT_GE(both.fLoaded, kResultCharacterMethods.size() - 1);
}

// Characters of text locals assigned (a shared text copied first, the
// text its own source, a position rounded, one outside the text or an
// empty value the interpreter's index error at its line, the text left
// as it was) and characters of calls' results, run compiled and
// interpreted alike.
const std::vector<std::pair<std::string, std::string>> kCharacterMethods = {
    {"SetChars", "Declare text($1)\n$t:=$1\n$t[[1]]:=Upper case($t[[1]])\n$u:=$t\n"
                 "$u[[Length of a text($u)]]:=\"!?\"\n$t[[2.6]]:=$u\n$t[[2]]:=$t\n$0:=$t+\"/\"+$u\n"},
    {"SetCharPast", "Declare text($2)\n$t:=\"abc\"\n$t[[$1]]:=$2\n$0:=\"<\"+$t+\">\"\n"},
    {"Shout", "Declare text($1)\n$0:=Upper case($1)+\"!\"\n"},
    {"OfCalls", "Declare text($1)\n$0:=\"<\"+Shout($1)[[2]]+Upper case($1)[[1]]+Shout($1)[[3]]\n"},
    // Times in locals: constants, declared (empty, then kept), two added
    // or subtracted a time, a time and a number a number, compared, handed
    // to commands and given by them.
    {"Times", "Declare time($t)\n$a:=?01:00:00?\n$b:=$a+?00:30:15?\n$n:=$b-$a\n$s:=$b+1\n"
              "$c:=Value to time(\"02:00:00\")\nDeclare time($c)\n$0:=Time to text($b)+\"/\"+Time to text($n)+\"/\"+"
              "Value to text($s)+\"/\"+Time to text($t)+\"/\"+Time to text($c)\nIf ($c>$b)\n$0:=$0+\"/later\"\nEnd if\n"
              "If ($a=?01:00:00?)\n$0:=$0+\"/same\"\nEnd if\nIf ($s<$a)\n$0:=$0+\"/less\"\nEnd if\n"},
    // Times as parameters and results, between compiled methods and from
    // interpreted code.
    {"Later", "Declare time($1)\n$0:=$1+?00:00:10?\n"},
    {"UsesLater", "$t:=?10:00:00?\n$l:=Later($t)\n$0:=Time to text($l)+\"/\"+Time to text(Later(Later($l)))\n"
                  "If (Later($t)>$t)\n$0:=$0+\"/later\"\nEnd if\n"},
    // A Boolean local handed to commands: read, and written back.
    {"Flagged", "$b:=($1>0)\n$0:=Value to text($b)\nClear variable($b)\nIf ($b)\n$0:=$0+\"/still\"\nElse\n"
                "$0:=$0+\"/cleared\"\nEnd if\n$c:=True\n$0:=$0+\"/\"+Value to text($c)+\"/\"+Value to text(Not($c))\n"},
    {"catcher", kCatcher}};

TEST_F(OwnCompiler, CharactersAssignedAndOfCallsResultsTimesAndBooleansHandedRunCompiledAsInterpreted)
{

    const std::vector<std::string> runs = {
        "vS:=SetChars(\"h\xC3\xA9llo\")",
        "vS:=SetCharPast(3;\"xy\")",
        "<>vLog:=\"\"\nOn error call(\"catcher\")\nvS:=SetCharPast(4;\"x\")+SetCharPast(0;\"x\")+SetCharPast(1;\"\")\n"
        "On error call(\"\")\nvS:=vS+<>vLog",
        "vS:=SetCharPast(-1;\"x\")",
        "vS:=OfCalls(\"xy\")",
        "vS:=Times",
        "vS:=UsesLater",
        "vS:=Flagged(1)+\";\"+Flagged(-1)",
        // A date or a number passed from interpreted code becomes a time,
        // as the declaration redefines the parameter.
        "vS:=Time to text(Later(?23:59:55?))+\"/\"+Time to text(Later(Current date))+\"/\"+Time to text(Later(50))",
    };
    BothWays both;
    RunStatementsBothWays(kCharacterMethods, runs, both, {.fCheckBlocks = true});
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    ASSERT_EQ(interpreted.size(), runs.size());
    EXPECT_EQ(interpreted[0], "0 HHHlo/H\xC3\xA9ll!");
    EXPECT_EQ(interpreted[1], "0 <abx>");
    EXPECT_EQ(interpreted[2], "0 <abc><abc><abc>53 SetCharPast 3;53 SetCharPast 3;53 SetCharPast 3;");
    EXPECT_EQ(interpreted[3].substr(0, 3), "53 ");
    EXPECT_EQ(interpreted[4], "0 <YX!");
    EXPECT_EQ(interpreted[5], "0 01:30:15/00:30:15/5416/00:00:00/02:00:00/later/same");
    EXPECT_EQ(interpreted[6], "0 10:00:10/10:00:30/later");
    EXPECT_EQ(interpreted[7], "0 True/cleared/True/False;False/cleared/True/False");
    EXPECT_EQ(interpreted[8].substr(0, 2), "0 ");
    // Every method but the catcher ran compiled.
    EXPECT_GE(both.fLoaded, kCharacterMethods.size() - 1);
}

// Characters assigned to elements of local, process and interprocess
// arrays (of two dimensions too, and of a local a pointer points to) and to
// text parameters, run compiled and interpreted alike: the element alone
// changes (a text it shared stays as it was, the caller's text too), and an
// element or position outside, an empty value or a parameter not passed is
// the interpreter's error at its line, the element or cell left as it was.
// Pointers to elements of arrays of two dimensions, date and time locals
// handed to commands and parameters assigned, likewise.
const std::vector<std::pair<std::string, std::string>> kElementCharacterMethods = {
    {"LocalElements", "Declare text($1)\nDeclare text array($a;3)\n$a{1}:=$1\n$k:=$a{1}\n$a{1}[[2]]:=\"X\"\n"
                      "$a{2}:=\"pq\"\n$a{0}:=\"z\"\n$a{0}[[1]]:=$a{2}\n$a{1}[[Length of a text($a{1})]]:=$a{1}\n"
                      "$0:=$a{1}+\"/\"+$a{0}+\"/\"+$k+\"/\"+$a{2}\n"},
    {"LocalPast", "Declare text array($a;2)\n$a{1}:=\"abc\"\n$a{$1}[[$2]]:=$3\n$0:=\"<\"+$a{1}+\"/\"+$a{2}+\">\"\n"},
    {"VariableElements", "Declare text array(vA;2)\nvA{1}:=\"abc\"\n$k:=vA{1}\nvA{$1}[[$2]]:=\"X\"\n"
                         "Declare text array(<>vB;1)\n<>vB{1}:=\"de\"\n<>vB{1}[[2]]:=vA{1}\n"
                         "Declare text array(vG;2;2)\nvG{2}{1}:=\"mn\"\nvG{2}{1}[[2]]:=\"N\"\n"
                         "$0:=vA{1}+\"/\"+$k+\"/\"+<>vB{1}+\"/\"+vG{2}{1}+\"/\"+vG{1}{1}\n"},
    {"BoxedLocals", "Declare text array($g;2;2)\n$g{1}{2}:=\"uv\"\n$g{1}{2}[[1]]:=\"U\"\n$t:=\"abc\"\n$p:=->$t\n"
                    "$t[[2]]:=\"B\"\n$g{2}{2}:=\"w\"\n$g{2}{2}[[$1]]:=\"W\"\n$0:=$g{1}{2}+\"/\"+$p->+\"/\"+$g{2}{2}\n"},
    {"SetParameter", "Declare text($1)\n$1[[$2]]:=\"!\"\n$0:=$1\n"},
    {"UsesSetParameter", "$s:=\"abc\"\n$r:=SetParameter($s;1)\n$0:=$s+\"/\"+$r+\"/\"+SetParameter(\"xyz\";3)+\"/"
                         "\"+SetParameter($s+$s;6)\n"},
    {"SetAbsent", "$1[[1]]:=\"x\"\n$0:=1\n"},
    // Pointers to elements of arrays of two dimensions, made, read and
    // assigned through, and elements of two dimensions after a pointer to
    // the array; one made by the interpreted caller.
    {"GridPointers", "Declare text array(vG;2;3)\nvG{2}{3}:=\"c\"\n$p:=->vG{2}{3}\n$r:=$p->\n$p->:=\"z\"\n$q:=->vG\n"
                     "$q->{1}{2}:=\"y\"\n$0:=$r+\"/\"+vG{2}{3}+\"/\"+vG{1}{2}+\"/\"+$q->{2}{3}+\"/\"+$q->{1}{1}+\"/\"+"
                     "vG{2}{2}\n"},
    {"LocalGrid", "Declare longint array($l;2;2)\n$p:=->$l{1}{2}\n$p->:=$1\n$q:=->$l\n$q->{2}{1}:=3\n"
                  "$0:=$l{1}{2}+$p->+($l{2}{2}*10)+($q->{2}{1}*100)\n"},
    {"Through", "Declare pointer($1)\n$0:=\"<\"+$1->+\">\"\n$1->:=\"t\"\n"},
    {"GridPast", "Declare text array(vG;2;3)\n$p:=->vG{$1}{$2}\n$r:=$p->\n$0:=1\n"},
    // Date and time locals handed to a command that writes them.
    {"HandedDates",
     "$d:=!2020-02-03!\n$t:=?01:02:03?\n$0:=Value to text($d+1)+\"/\"+Time to text($t)\n"
     "Clear variable($d)\nClear variable($t)\n$0:=$0+\"/\"+Value to text($d)+\"/\"+Time to text($t)+\"/\"+"
     "Value to text($d+1)\n"},
    // Parameters assigned: their cells are the call's own, the caller's
    // locals keep their values; one not passed is the interpreter's error.
    {"AssignParameters", "Declare text($2)\n$1:=$1*2\n$2:=$2+\"!\"\n$3:=Object new(\"a\";$1)\n"
                         "$0:=Value to text($1)+\"/\"+$2+\"/\"+Value to text($3.a)\n"},
    {"UsesAssignParameters", "$a:=5\n$t:=\"y\"\n$r:=AssignParameters($a;$t;Object new)\n"
                             "$0:=Value to text($a)+\"/\"+$t+\"/\"+$r\n"},
    {"Counts", "$1:=$1+1\n$1:=$1*3\n$0:=$1\n"},
    // Parameters declared longint round the reals they are given.
    {"TypedParameters", "Declare longint($1;$2)\n$1:=$1/2\n$2:=$2*1.5\n$0:=($1*100)+$2\n"},
    // A character assigned to an element of an array that holds no texts,
    // or to a local that holds a number, a Boolean or an object: the value
    // read, then the interpreter's error (the index's for an element
    // outside), the array or local as it was.
    {"NoTextElement", "Declare longint array($a;2)\n$a{1}:=7\n$a{$1}[[$2]]:=Noted(\"x\")\n$0:=Value to text($a{1})\n"},
    {"NoTextFlag", "Declare boolean array($b;2)\n$b{1}:=True\n$b{1}[[1]]:=5\n$0:=Value to text($b{1})\n"},
    {"NoTextLocal", "$n:=5\n$o:=Object new\n$n[[$1]]:=Noted(\"y\")\n$o[[1]]:=\"z\"\n$b:=($1>1)\n$b[[1]]:=\"x\"\n"
                    "$0:=Value to text($n)+Value to text($b)\n"},
    // The same again and again, its text and object values in cells
    // the loop reuses.
    {"LoopNoText", "Declare real array($a;2)\n$t:=\"ab\"\nFor ($i;1;$1)\n$a{1}[[1]]:=$t+Character of "
                   "code(64+$i)\n$o:=Object new\n$a{2}[[1]]:=$o\nEnd for\n$0:=Value to text($a{1})\n"},
    {"Noted", "Declare text($1)\n<>vLog:=<>vLog+\"read \"\n$0:=$1\n"},
    {"catcher", kCatcher}};

TEST_F(OwnCompiler, CharactersOfElementsAndParametersPointersOfTwoDimensionsAndHandedDatesRunCompiledAsInterpreted)
{

    const std::vector<std::string> runs = {
        "vS:=LocalElements(\"h\xC3\xA9llo\")",
        "vS:=LocalPast(1;2;\"x\")",
        "<>vLog:=\"\"\nOn error call(\"catcher\")\nvS:=LocalPast(3;1;\"x\")+LocalPast(-1;1;\"x\")+LocalPast(1;4;\"x\")"
        "+LocalPast(1;0;\"x\")+LocalPast(1;1;\"\")\nOn error call(\"\")\nvS:=vS+<>vLog",
        "vS:=VariableElements(1;3)",
        "<>vLog:=\"\"\nOn error call(\"catcher\")\nvS:=VariableElements(3;1)+VariableElements(1;9)+"
        "VariableElements(2;1)\nOn error call(\"\")\nvS:=vS+<>vLog",
        "vS:=BoxedLocals(1)",
        "<>vLog:=\"\"\nOn error call(\"catcher\")\nvS:=BoxedLocals(2)\nOn error call(\"\")\nvS:=vS+<>vLog",
        "vS:=UsesSetParameter",
        "<>vLog:=\"\"\nOn error call(\"catcher\")\nvS:=SetParameter(\"ab\";3)+SetParameter(\"\";1)\n"
        "vS:=vS+Value to text(SetAbsent)\nOn error call(\"\")\nvS:=vS+<>vLog",
        "vS:=SetParameter(\"ab\";0)",
        "vS:=GridPointers",
        "vS:=Value to text(LocalGrid(4))",
        "Declare text array(vH;2;2)\nvH{2}{1}:=\"h\"\nvS:=Through(->vH{2}{1})+vH{2}{1}+vH{1}{1}",
        "<>vLog:=\"\"\nOn error call(\"catcher\")\nvS:=Value to text(GridPast(3;1)+GridPast(1;4))\n"
        "On error call(\"\")\nvS:=vS+<>vLog",
        "vS:=HandedDates",
        "vS:=UsesAssignParameters+\";\"+AssignParameters(1.5;\"z\";Object new)+\";\"+Value to text(Counts(4))",
        "<>vLog:=\"\"\nOn error call(\"catcher\")\nvS:=AssignParameters(2;\"x\")\nOn error call(\"\")\n"
        "vS:=vS+<>vLog",
        "vS:=Value to text(TypedParameters(5;3))+\"/\"+Value to text(TypedParameters(7;1))",
        "<>vLog:=\"\"\nOn error call(\"catcher\")\nvS:=NoTextElement(1;1)+\";\"+NoTextElement(3;1)+\";\"+NoTextFlag\n"
        "On error call(\"\")\nvS:=vS+\";\"+<>vLog",
        "<>vLog:=\"\"\nOn error call(\"catcher\")\nvS:=NoTextLocal(2)\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog",
        "<>vLog:=\"\"\nOn error call(\"catcher\")\nvS:=LoopNoText(300)\nOn error call(\"\")\nvS:=vS+\";\"+Value to "
        "text(Length of a text(<>vLog))",
    };
    BothWays both;
    RunStatementsBothWays(kElementCharacterMethods, runs, both, {.fCheckBlocks = true});
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    ASSERT_EQ(interpreted.size(), runs.size());
    EXPECT_EQ(interpreted[0], "0 hXllh/p/h\xC3\xA9llo/pq");
    EXPECT_EQ(interpreted[1], "0 <axc/>");
    EXPECT_EQ(interpreted[2], "0 <abc/><abc/><abc/><abc/><abc/>53 LocalPast 3;53 LocalPast 3;53 LocalPast 3;"
                              "53 LocalPast 3;53 LocalPast 3;");
    EXPECT_EQ(interpreted[3], "0 abX/abc/da/mN/");
    EXPECT_EQ(interpreted[5], "0 Uv/aBc/W");
    EXPECT_EQ(interpreted[6], "0 Uv/aBc/w53 BoxedLocals 8;");
    EXPECT_EQ(interpreted[7], "0 abc/!bc/xy!/abcab!");
    EXPECT_EQ(interpreted[10], "0 c/z/y/z//");
    EXPECT_EQ(interpreted[11], "0 308");
    EXPECT_EQ(interpreted[12], "0 <h>t");
    EXPECT_EQ(interpreted[13], "0 253 GridPast 3;53 GridPast 3;");
    EXPECT_EQ(interpreted[14].substr(0, 2), "0 ");
    EXPECT_NE(interpreted[14].find("/01:02:03/"), std::string::npos) << interpreted[14];
    EXPECT_NE(interpreted[14].find("/00:00:00/"), std::string::npos) << interpreted[14];
    EXPECT_EQ(interpreted[15], "0 5/y/10/y!/10;3/z!/3;15");
    EXPECT_EQ(interpreted[16], "0 4/x!/45 AssignParameters 4;");
    EXPECT_EQ(interpreted[17], "0 204/402") << "2.5 and 4.5 down, 3.5 and 1.5 up: halves to even";
    EXPECT_EQ(interpreted[18], "0 7;7;True;read 8 NoTextElement 3;read 53 NoTextElement 3;8 NoTextFlag 3;");
    EXPECT_EQ(interpreted[19], "0 5True;read 8 NoTextLocal 3;8 NoTextLocal 4;8 NoTextLocal 6;");
    // Every method but the catcher ran compiled.
    EXPECT_GE(both.fLoaded, kElementCharacterMethods.size() - 1);
}

// Characters assigned to results that hold no text and to parameters
// whose kind only the running code knows (declared numbers and Booleans,
// objects, pointers, dates and times, numbers by another use; a text handed
// to a date parameter):
// compiled as interpreted, the position and the value read first, then the
// value the result or parameter holds decides: its error 8, 45 for a
// parameter not passed, the index error for a position outside a text, the
// value left as it was.
const std::vector<std::pair<std::string, std::string>> kCellCharacterMethods = {
    {"NumberResult", "$0:=5\n$0[[$1]]:=Noted(\"x\")\n$0:=$0+1\n"},
    {"UnsetResult", "$0[[1]]:=Noted(\"u\")\n"},
    {"FlagResult", "$0:=($1>1)\n$0[[1]]:=\"f\"\n"},
    {"ObjectResult", "$0:=Object new(\"a\";1)\n$0[[1]]:=\"o\"\n$0.a:=2\n"},
    {"DeclaredNumber", "Declare longint($1)\n$1[[$2]]:=Noted(\"n\")\n$0:=$1*2\n"},
    {"DeclaredFlag", "Declare boolean($1)\n$1[[1]]:=\"b\"\n$0:=Value to text($1)\n"},
    {"ObjectParameter", "Declare object($1)\n$1[[1]]:=Noted(\"o\")\n$0:=Value to text($1.a)\n"},
    {"PointerParameter", "Declare pointer($1)\n$1[[1]]:=\"p\"\n$0:=3\n"},
    {"DateParameter", "Declare date($1)\n$1[[1]]:=Noted(\"d\")\n$0:=Value to text($1+1)\n"},
    {"TimeParameter", "Declare time($1)\n$1[[2]]:=\"t\"\n$0:=Time to text($1)\n"},
    // Used as numbers by other lines, before or after.
    {"UsedAsNumber", "$x:=$1+1\n$1[[1]]:=Noted(\"m\")\n$0:=$x\n"},
    {"NumberAfter", "$1[[$1]]:=\"m\"\n$0:=$1*2\n"},
    // Called without their parameter.
    {"AbsentNumber", "Declare longint($1)\n$1[[1]]:=Noted(\"a\")\n$0:=7\n"},
    {"AbsentObject", "Declare object($1)\n$1[[1]]:=\"o\"\n$0:=\"o\"\n"},
    {"Noted", "Declare text($1)\n<>vLog:=<>vLog+\"read \"\n$0:=$1\n"},
    {"catcher", kCatcher}};

TEST_F(OwnCompiler, CharactersOfResultsAndParametersOfAnyKindRunCompiledAsInterpreted)
{

    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    const std::vector<std::string> runs = {
        caught +
            "vS:=Value to text(NumberResult(1))+\"/\"+Value to text(FlagResult(2))\nUnsetResult\n"
            "$o:=ObjectResult\nvS:=vS+\"/\"+Value to text($o.a)" +
            logged,
        caught +
            "vS:=Value to text(DeclaredNumber(4;1))+\"/\"+Value to text(DeclaredNumber(4;9))+\"/\"+"
            "DeclaredFlag(True)" +
            logged,
        caught +
            "vS:=ObjectParameter(Object new(\"a\";\"ab\"))\nvT:=\"pt\"\nvS:=vS+\"/\"+Value to "
            "text(PointerParameter(->vT))+vT" +
            logged,
        caught + "vS:=DateParameter(!2020-02-03!)+\"/\"+TimeParameter(?01:02:03?)+\"/\"+DateParameter(\"x\")" + logged,
        // Not passed: the interpreter's error of a parameter outside the
        // call, after the value is read.
        caught + "vS:=Value to text(AbsentNumber)+AbsentObject" + logged,
        caught + "vS:=Value to text(UsedAsNumber(4))+\"/\"+Value to text(NumberAfter(3))" + logged,
    };
    BothWays both;
    RunStatementsBothWays(kCellCharacterMethods, runs, both, {.fCheckBlocks = true});
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    ASSERT_EQ(interpreted.size(), runs.size());
    EXPECT_EQ(interpreted[0], "0 6/True/2;read 8 NumberResult 2;8 FlagResult 2;read 8 UnsetResult 1;8 ObjectResult 2;");
    EXPECT_EQ(interpreted[1], "0 8/8/True;read 8 DeclaredNumber 2;read 8 DeclaredNumber 2;8 DeclaredFlag 2;");
    EXPECT_EQ(interpreted[2], "0 ab/3pt;read 8 ObjectParameter 2;8 PointerParameter 2;");
    EXPECT_EQ(interpreted[3], "0 2/4/20/01:02:03/00/00/00;read 8 DateParameter 2;8 TimeParameter 2;read 8 "
                              "DateParameter 2;")
        << "a text handed to a date parameter becomes a date";
    EXPECT_EQ(interpreted[4], "0 7o;read 45 AbsentNumber 2;45 AbsentObject 2;");
    EXPECT_EQ(interpreted[5], "0 5/6;read 8 UsedAsNumber 2;8 NumberAfter 1;");
    // Every method but the catcher ran compiled.
    EXPECT_GE(both.fLoaded, kCellCharacterMethods.size() - 1);
}

// Reals compared with constants and locals, in conditions and as values,
// far apart and within the greatest tolerance (where the runtime's
// comparison decides) and longints compared with constants and locals:
// compiled as interpreted.
const std::vector<std::pair<std::string, std::string>> kComparisonMethods = {
    {"Compared",
     "$r:=\"\"\nIf ($1<2)\n$r:=$r+\"a\"\nEnd if\nIf ($1>2)\n$r:=$r+\"b\"\nEnd if\nIf ($1<=2)\n$r:=$r+\"c\"\n"
     "End if\nIf ($1>=2)\n$r:=$r+\"d\"\nEnd if\nIf ($1=2)\n$r:=$r+\"e\"\nEnd if\nIf ($1#2)\n$r:=$r+\"f\"\n"
     "End if\n$x:=2.0004\nIf ($1=$x)\n$r:=$r+\"g\"\nEnd if\n$b:=($1<$x)\n$c:=($1=2)\n$n:=0\n"
     "While ($n<$1)\n$n:=$n+1\nEnd while\n$k:=0\n$m:=3\nWhile ($k<=$m)\n$k:=$k+1\nEnd while\n"
     "If ($k#4)\n$r:=$r+\"h\"\nEnd if\n"
     "$0:=$r+Value to text($b)+Value to text($c)+\"/\"+Value to text($n)+\"/\"+Value to text($k)+\"/\"+"
     "Stepped($1)\n"},
    // Longints against constants and locals.
    {"Stepped", "Declare longint($j;$lim;$w)\n$lim:=$1\n$j:=0\n$w:=0\n$t:=\"\"\nWhile ($j<$lim)\n$j:=$j+1\n"
                "If ($j=2)\n$t:=$t+\"=\"\nEnd if\nIf ($j#2)\n$t:=$t+\"#\"\nEnd if\nIf ($j>=$lim)\n$t:=$t+\"!\"\n"
                "End if\nIf ($j>-1)\n$w:=$w+1\nEnd if\nIf ($j<=1)\n$w:=$w+10\nEnd if\nIf ($j>$lim)\n$w:=$w+100\n"
                "End if\nEnd while\n$0:=$t+Value to text($w)\n"}};

TEST_F(OwnCompiler, ComparisonsOfNumbersRunCompiledAsInterpreted)
{
    std::vector<std::string> runs;
    for (const char* value : {"1", "2", "3", "2.0000000001", "1.9995", "2.0004", "-7"})
        runs.push_back("vS:=Compared(" + std::string(value) + ")");
    BothWays both;
    RunStatementsBothWays(kComparisonMethods, runs, both, {.fBefore = ""});
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(both.fLoaded, 2u);
    EXPECT_EQ(interpreted[0], "0 acfTrueFalse/1/4/#!11");
    EXPECT_EQ(interpreted[2], "0 bdfFalseFalse/3/4/#=#!13");
    EXPECT_EQ(interpreted[4], "0 acfTrueFalse/2/4/#=!12") << "1.9995 against 2, within 0.001";
    EXPECT_EQ(interpreted[5], "0 bdfgFalseFalse/3/4/#=!12");
}

// Equal reals (zeros of both signs too), and reals closer than the
// greatest tolerance, compared by each operator as values and as
// conditions of Ifs and loops: compiled as interpreted.
TEST_F(OwnCompiler, EqualRealsComparedByEachOperatorRunCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"EqualCompared",
         "$y:=$2\n$0:=Value to text($1<$y)+Value to text($1>$y)+Value to text($1<=$y)+Value to text($1>=$y)+"
         "Value to text($1=$y)+Value to text($1#$y)+\"/\"\nIf ($1<$y)\n$0:=$0+\"a\"\nEnd if\nIf ($1>$y)\n"
         "$0:=$0+\"b\"\nEnd if\nIf ($1<=$y)\n$0:=$0+\"c\"\nEnd if\nIf ($1>=$y)\n$0:=$0+\"d\"\nEnd if\n"
         "If ($1=$y)\n$0:=$0+\"e\"\nEnd if\nIf ($1#$y)\n$0:=$0+\"f\"\nEnd if\n$n:=0\n"
         "While (($1+$n)<=$y)\n$n:=$n+1\nEnd while\n$0:=$0+Value to text($n)\n"}};
    std::vector<std::string> runs;
    // Then pairs at the greatest tolerance and just past it, each way.
    for (const char* call :
         {"2;2", "-0.5;-0.5", "0;-0", "2;2.0004", "2.0004;2", "1;3", "2;2.001", "2.001;2", "2;2.0011", "2.0011;2"})
        runs.push_back("vS:=EqualCompared(" + std::string(call) + ")");
    BothWays both;
    RunStatementsBothWays(methods, runs, both, {.fBefore = ""});
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(interpreted[0], "0 FalseFalseTrueTrueTrueFalse/cde1");
    EXPECT_EQ(interpreted[3], "0 TrueFalseTrueFalseFalseTrue/acf1") << "apart by more than the tolerance";
    EXPECT_EQ(interpreted[5], "0 TrueFalseTrueFalseFalseTrue/acf3");
}

// Loops whose real locals are held in registers while they call project
// methods (in conditions, assignments and arguments, nested), a callee that
// raises a caught error at one pass, and held locals stepped by constants
// where they are held: compiled as interpreted.
TEST_F(OwnCompiler, LoopsOfCallsOnHeldLocalsRunCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"Doubled", "$0:=$1*2\n"},
        {"FailsAtThree", "Declare real array($a;2)\n$0:=$1+0.5\nIf ($1=3)\n$0:=$0+$a{$1}\nEnd if\n"},
        {"WhileCalls", "$n:=0\n$s:=0.5\nWhile (Doubled($n)<$1)\n$n:=Doubled($n)+1\n$s:=$s+(Doubled($s)/4)\n"
                       "End while\n$0:=$s+$n\n"},
        {"ForCalls", "$s:=0\nFor ($i;1;$1)\n$s:=$s+Doubled(Doubled($i)-$s)\nEnd for\n$0:=$s\n"},
        {"CaughtInLoop", "$s:=0\n$i:=0\nWhile ($i<$1)\n$i:=$i+1\n$s:=$s+FailsAtThree($i)\nEnd while\n$0:=$s\n"},
        {"HeldSteps", "$a:=1\n$b:=0\n$c:=0.1\n$i:=0\nWhile ($i<$1)\n$i:=$i+1\n$a:=$a*1.5\n$b:=$b-0.25\n$c:=$c+0.1\n"
                      "End while\n$0:=($a+$b)+(($c-2.1)*1e15)\n"},
        {"catcher", kCatcher}};
    std::vector<std::string> runs;
    for (const char* call :
         {"WhileCalls(100)", "WhileCalls(0)", "ForCalls(6)", "ForCalls(0)", "CaughtInLoop(5)", "HeldSteps(20)"})
        runs.push_back("<>vLog:=\"\"\nOn error call(\"catcher\")\nvV:=" + std::string(call) +
                       "\nOn error call(\"\")\nvS:=Value to text(vV)+\";\"+<>vLog");
    BothWays both;
    RunStatementsBothWays(methods, runs, both, {.fBefore = ""});
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(interpreted, (std::vector<std::string>{"0 68.6953125;", "0 0.5;", "0 12;", "0 0;",
                                                     "0 17.5;53 FailsAtThree 4;", "0 3320.70081929;"}));
}

// Parameters the caller did not pass, undefined as the interpreter holds
// them: an operator's side raises its error (an undefined value times a
// number is that number), a command takes them undefined; and a result
// assigned what a pointer points to holds it, of whatever kind it is.
const std::vector<std::pair<std::string, std::string>> kUndefinedParameterMethods = {
    {"Compared", "$0:=\"a\"\nIf ($1<2)\n$0:=\"b\"\nEnd if\n"},
    {"ComparedRight", "$0:=\"a\"\n$n:=1\nIf ($n<$1)\n$0:=\"b\"\nEnd if\n"},
    {"Summed", "$0:=$1+1\n"},
    // A statement that fails goes no further; a failed condition is false.
    {"Failed", "$0:=\"a\"\n$0:=Value to text((2+1)*(3+$1))\nIf ($1>2)\n$0:=$0+\"b\"\nElse\n$0:=$0+\"c\"\nEnd if\n"
               "$n:=0\nWhile ($1>$n)\n$n:=$n+1\nEnd while\n$0:=$0+Value to text($n)\n"},
    {"Factor", "$0:=$1*3\n"},
    {"NumberText", "$0:=Value to text($1)\n"},
    {"FlagText", "Declare boolean($1)\n$0:=Value to text($1)\n"},
    {"FlagCompared", "Declare boolean($1)\n$0:=\"x\"\n$0:=Value to text($1=True)\n"},
    {"Through", "$0:=$1->\n"},
    {"ThroughOrNumber", "If ($2=1)\n$0:=$1->\nElse\n$0:=7\nEnd if\n"},
    // Its caller takes it as the type of its use.
    {"Doubled", "$0:=Through(->vR)*2\n"},
    // A result assigned a variable or a member holds it as it is too, and
    // reads back as what it holds (a number here, not a date).
    {"Held", "$0:=vH\n"},
    {"Member", "$o:=Object new(\"a\";vH)\n$0:=$o.a\n"},
    {"HeldTwice", "$0:=vH\n$0:=$0+$0\n"},
    {"catcher", kCatcher}};

TEST_F(OwnCompiler, ParametersNotPassedAndResultsOfWhatPointersPointToRunCompiledAsInterpreted)
{

    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    const std::vector<std::string> runs = {
        // Uncaught, the error stops the run.
        "vS:=Compared",
        "vS:=ComparedRight",
        "vS:=Value to text(Summed)",
        "vS:=Compared(1)+ComparedRight(2)+Value to text(Summed(1))",
        caught + "vS:=Compared+ComparedRight" + logged,
        caught + "vS:=Failed+\"/\"+Failed(3)" + logged,
        caught + "vS:=Value to text(Factor)+\"/\"+Value to text(Factor(2))" + logged,
        caught + "vS:=NumberText+\"/\"+NumberText(2)+\"/\"+FlagText+\"/\"+FlagText(True)" + logged,
        caught + "vS:=FlagCompared+\"/\"+FlagCompared(True)" + logged,
        "vT:=\"pt\"\nvR:=2.5\nvS:=Through(->vT)+\"/\"+Value to text(Through(->vR))",
        "vT:=\"pt\"\nvS:=ThroughOrNumber(->vT;1)+\"/\"+Value to text(ThroughOrNumber(->vT;0))",
        "vR:=2.5\nvS:=Value to text(Doubled)",
        "vH:=\"ht\"\nvS:=Held+\"/\"+Member",
        "vH:=4\nvS:=Value to text(Held*2)+\"/\"+Value to text(Member+1)+\"/\"+Value to text(HeldTwice)",
    };
    BothWays both;
    RunStatementsBothWays(kUndefinedParameterMethods, runs, both, {.fCheckBlocks = true});
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    ASSERT_EQ(interpreted.size(), runs.size());
    EXPECT_EQ(interpreted[0], "15 ") << "an operator on a parameter not passed";
    EXPECT_EQ(interpreted[3], "0 bb2");
    EXPECT_EQ(interpreted[4], "0 aa;15 Compared 2;15 ComparedRight 3;");
    // The failed assignment leaves the result, the failed If goes to its
    // Else, the failed While raises the error of a condition without a
    // Boolean and ends.
    EXPECT_EQ(interpreted[5], "0 ac0/18b3;15 Failed 2;15 Failed 3;55 Failed 9;");
    EXPECT_EQ(interpreted[6], "0 3/6;") << "undefined times 3 is 3";
    EXPECT_EQ(interpreted[7], "0 /2//True;") << "commands take the parameters undefined";
    EXPECT_EQ(interpreted[8], "0 x/True;15 FlagCompared 3;");
    EXPECT_EQ(interpreted[9], "0 pt/2.5") << "the result holds what the pointer points to";
    EXPECT_EQ(interpreted[10], "0 pt/7");
    EXPECT_EQ(interpreted[11], "0 5");
    EXPECT_EQ(interpreted[12], "0 ht/ht") << "a variable's or a member's text comes back";
    EXPECT_EQ(interpreted[13], "0 8/5/8");
    // Every method but the catcher ran compiled.
    EXPECT_GE(both.fLoaded, kUndefinedParameterMethods.size() - 1);
}

}   // namespace

namespace {

// Results never assigned, of every kind a method can give, and compiled
// callers that use them in operators and commands; results holding what a
// pointer points to (of every kind) under operators, and operators on what
// pointers point to; parameters not passed of each declared kind; cases
// whose condition fails.
std::vector<std::pair<std::string, std::string>> UnsetAndHeldMethods()
{
    std::vector<std::pair<std::string, std::string>> methods = {
        {"NoNumber", "$x:=1\nIf ($x=2)\n$0:=5\nEnd if\n"},
        {"NoReal", "$x:=1\nIf ($x=2)\n$0:=2.5\nEnd if\n"},
        {"NoText", "$x:=1\nIf ($x=2)\n$0:=\"a\"\nEnd if\n"},
        {"NoFlag", "$x:=1\nIf ($x=2)\n$0:=True\nEnd if\n"},
        {"NoObject", "$x:=1\nIf ($x=2)\n$0:=New object\nEnd if\n"},
        {"NoDate", "$x:=1\nIf ($x=2)\n$0:=!2020-01-02!\nEnd if\n"},
        {"NoAny", "$x:=1\nIf ($x=2)\n$0:=$1->\nEnd if\n"},
        // A caught error in the only assignment leaves the result unset.
        {"FailedNumber", "Declare longint array($a;1)\n$0:=$a{$1}\n"},
        {"AddsNoNumber", "$0:=NoNumber+1\n"},
        {"AddsNoReal", "$0:=NoReal+1\n"},
        {"TimesNoNumber", "$0:=NoNumber*3\n"},
        {"AddsNoText", "$0:=NoText+\"x\"\n"},
        {"ComparesNoNumber", "$0:=\"f\"\nIf (NoNumber=0)\n$0:=\"t\"\nEnd if\n"},
        {"IfNoFlag", "$0:=\"f\"\nIf (NoFlag)\n$0:=\"t\"\nEnd if\n"},
        {"AddsNoDate", "$0:=NoDate+1\n"},
        {"AddsNoAny", "$0:=NoAny(->vR)+1\n"},
        {"AddsFailed", "$0:=FailedNumber(5)+1\n"},
        {"Doubled", "$0:=$1->\n$0:=$0+$0\n"},
        {"PointedTimes", "$0:=$1->*2\n"},
        {"PointedPlus", "$0:=$1->+$1->\n"},
        {"PointedCompared", "$0:=\"f\"\nIf ($1->=\"r\")\n$0:=\"t\"\nEnd if\n"},
        {"Through", "$0:=$1->\n"},
        {"ThroughTimes", "Declare pointer($1)\n$0:=Through($1)*2\n"},
        // A member's and a variable's value under operators, whatever
        // they hold.
        {"MemberTimes", "$o:=Object new(\"k\";vT)\n$0:=$o.k*2\n"},
        {"VariablePlus", "$0:=vT+1\n"},
        {"VariableCompared", "$0:=\"f\"\nIf (vT>1)\n$0:=\"t\"\nEnd if\n"},
        // Loops whose condition fails: each ends with the error of a
        // condition without a Boolean on its line.
        {"UntilHeld", "$n:=0\nRepeat\n$n:=$n+1\nUntil (vT)\n$0:=$n\n"},
        {"WhileHeld", "$n:=0\nWhile (vT)\n$n:=$n+1\nvT:=False\nEnd while\n$0:=$n\n"},
        {"UntilAbsent", "$n:=0\nRepeat\n$n:=$n+1\nUntil ($1<$n)\n$0:=$n\n"},
        {"WhileNever", "$n:=0\nWhile (vNever)\n$n:=$n+1\nEnd while\n$0:=$n\n"},
        {"IfThrough", "Declare pointer($1)\n$0:=\"f\"\nIf (Through($1))\n$0:=\"t\"\nEnd if\n"},
        {"WhileNoFlag", "$n:=0\nWhile (NoFlag)\n$n:=$n+1\nEnd while\n$0:=$n\n"},
        {"IfNoFlagElse", "$0:=\"f\"\nIf (NoFlag)\n$0:=\"t\"\nElse\n$0:=\"e\"\nEnd if\n"},
        {"TextParam", "Declare text($1)\n$0:=$1+\"x\"\n"},
        {"RealParam", "Declare real($1)\n$0:=$1+1\n"},
        {"DateParam", "Declare date($1)\n$0:=$1+1\n"},
        {"FlagParam", "Declare boolean($1)\n$0:=\"f\"\nIf ($1)\n$0:=\"t\"\nEnd if\n"},
        {"LongParam", "Declare longint($1)\n$0:=Value to text(Value type($1))\n"},
        {"ObjectParam", "Declare object($1)\n$0:=Value to text(Value type($1))\n"},
        {"TextParamType", "Declare text($1)\n$0:=Value to text(Value type($1))\n"},
        // A case that is no Boolean (55 on its line), one whose operator
        // fails (15 on its line), then the next case or the Else.
        {"CaseText", "$0:=\"\"\nCase of\n: (vT)\n$0:=\"a\"\n: ($2>1)\n$0:=$0+\"o\"\n: ($1=1)\n$0:=$0+\"b\"\nElse\n"
                     "$0:=$0+\"e\"\nEnd case\n$0:=$0+\"x\"\n"},
        {"catcher", kCatcher}};
    // Every result never assigned, as a command, Value type and Is
    // undefined take it in a compiled caller.
    for (const char* kind : {"Number", "Real", "Text", "Flag", "Object", "Date"})
        methods.push_back({std::string("Uses") + kind, std::string("$0:=Value to text(No") + kind +
                                                           ")+\"/\"+Value to text(Value type(No" + kind +
                                                           "))+\"/\"+Value to text(Is undefined(No" + kind + "))\n"});
    return methods;
}

}   // namespace

TEST_F(OwnCompiler, ResultsNeverAssignedValuesHeldAsTheyAreAndFailingCasesRunCompiledAsInterpreted)
{
    const auto methods = UnsetAndHeldMethods();

    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    const std::string values = "vT:=\"r\"\nvR:=2.5\nvB:=True\nvD:=!2021-03-04!\nvO:=Object new(\"a\";1)\n";
    const std::string shown = "\nvS:=Value to text(vU)+\"/\"+Value to text(Value type(vU))";
    std::vector<std::string> runs;
    // Each result never assigned, taken by an interpreted caller, then by
    // a compiled one.
    for (const char* kind : {"Number", "Real", "Text", "Flag", "Object", "Date"}) {
        const std::string n = std::string("No") + kind;
        runs.push_back(caught + "vS:=Value to text(" + n + ")+\"/\"+Value to text(Value type(" + n +
                       "))+\"/\"+Value to text(Is undefined(" + n + "))\nvU:=" + n +
                       "\nvS:=vS+\"/\"+Value to text(Value type(vU))" + logged);
        runs.push_back(caught + "vS:=Uses" + kind + logged);
    }
    for (const char* m : {"AddsNoNumber", "AddsNoReal", "TimesNoNumber", "AddsNoText", "ComparesNoNumber", "IfNoFlag",
                          "AddsNoDate", "AddsNoAny", "AddsFailed", "TextParam", "RealParam", "DateParam", "FlagParam",
                          "LongParam", "ObjectParam", "TextParamType"})
        runs.push_back(values + caught + "vU:=" + m + shown + logged);
    for (const char* m : {"MemberTimes", "VariablePlus", "VariableCompared"})
        for (const char* v : {"\"ab\"", "2.5"})
            runs.push_back(values + "vT:=" + v + "\n" + caught + "vU:=" + m + shown + logged);
    const size_t loops = runs.size();
    for (const char* m : {"UntilHeld", "WhileHeld"})
        for (const char* v : {"\"ab\"", "True"})
            runs.push_back(values + "vT:=" + v + "\n" + caught + "vU:=" + m + shown + logged);
    for (const char* m :
         {"UntilAbsent", "WhileNever", "IfThrough(->vT)", "IfThrough(->vB)", "WhileNoFlag", "IfNoFlagElse"})
        runs.push_back(values + caught + "vU:=" + m + shown + logged);
    for (const char* m : {"Doubled", "PointedTimes", "PointedPlus", "PointedCompared", "Through", "ThroughTimes"})
        for (const char* v : {"vT", "vR", "vB", "vD", "vO"})
            runs.push_back(values + caught + "vU:=" + m + "(->" + v + ")" + shown + logged);
    runs.push_back(values + caught + "vS:=CaseText(1)+\"/\"+CaseText(2)" + logged);
    // Nothing catching it, the case that is no Boolean ends the run.
    runs.push_back(values + "vS:=CaseText(1)");
    BothWays both;
    RunStatementsBothWays(methods, runs, both, {.fCheckBlocks = true});
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    // A member's text times 2 is repeated; a variable's text with a number
    // is the operator's error, not one of the compiled code's own.
    EXPECT_EQ(interpreted[28], "0 abab/2;");
    EXPECT_EQ(interpreted[30], "0 /5;15 VariablePlus 1;");
    EXPECT_EQ(interpreted[32], "0 f/2;15 VariableCompared 2;");
    // Undefined for both callers: a command takes it so.
    EXPECT_EQ(interpreted[0], "0 /5/True/5;");
    EXPECT_EQ(interpreted[1], "0 /5/True;");
    EXPECT_EQ(interpreted[5], "0 /5/True;") << "a text result never assigned";
    // An operator on it raises 15 (undefined times a number is that
    // number); a failed assignment leaves the result unset.
    EXPECT_EQ(interpreted[12], "0 /5;15 AddsNoNumber 1;");
    EXPECT_EQ(interpreted[14], "0 3/1;");
    EXPECT_EQ(interpreted[15], "0 /5;15 AddsNoText 1;");
    EXPECT_EQ(interpreted[20], "0 /5;53 FailedNumber 2;15 AddsFailed 1;");
    EXPECT_EQ(interpreted[21], "0 /5;15 TextParam 2;") << "a text parameter not passed";
    EXPECT_EQ(interpreted[27], "0 5/2;") << "a command takes a parameter not passed undefined";
    // A text held as it is, under the interpreter's operators.
    // A loop whose condition fails ends after the error (an Until that
    // read it as false would go round for ever).
    EXPECT_EQ(interpreted[loops], "0 1/1;55 UntilHeld 4;");
    EXPECT_EQ(interpreted[loops + 2], "0 0/1;55 WhileHeld 2;");
    EXPECT_EQ(interpreted[loops + 4], "0 1/1;55 UntilAbsent 4;");
    EXPECT_EQ(interpreted[loops + 5], "0 0/1;55 WhileNever 2;") << "a While on an undefined value";
    // A call's result as a condition: no Boolean is the error of the
    // condition; never assigned, an If takes its Else quietly, a While
    // raises the error.
    EXPECT_EQ(interpreted[loops + 6], "0 f/2;55 IfThrough 3;");
    EXPECT_EQ(interpreted[loops + 8], "0 0/1;55 WhileNoFlag 2;");
    EXPECT_EQ(interpreted[loops + 9], "0 e/2;");
    const size_t held = loops + 10;
    EXPECT_EQ(interpreted[held], "0 rr/2;") << "$0:=$1-> then $0:=$0+$0 on a text";
    EXPECT_EQ(interpreted[held + 2], "0 True/6;11 Doubled 2;") << "a failed operator leaves the result";
    EXPECT_EQ(interpreted[held + 5], "0 rr/2;") << "a text times 2";
    EXPECT_EQ(interpreted[held + 6], "0 5/1;");
    EXPECT_EQ(interpreted[held + 16], "0 f/2;15 PointedCompared 2;") << "a number compared with a text";
    EXPECT_EQ(interpreted[held + 25], "0 rr/2;") << "a call's result that holds a text, times 2";
    EXPECT_EQ(interpreted[runs.size() - 2], "0 bx/ex;55 CaseText 3;15 CaseText 5;55 CaseText 3;15 CaseText 5;");
    EXPECT_EQ(interpreted[runs.size() - 1], "55 ");
    // Every method but the catcher ran compiled.
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// Operators the runtime applies, giving texts pass after pass (each
// result released before the next one is written), and on variables that
// hold numbers: compiled as interpreted.
TEST_F(OwnCompiler, OperatorsTheRuntimeAppliesGiveTextsInLoopsAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"JoinLoop", "vS:=\"\"\nFor ($i;1;2000)\nvS:=vS+vT\nEnd for\n$0:=Length of a text(vS)\n"},
        {"MemberLoop", "$o:=Object new(\"k\";\"ab\")\nFor ($i;1;500)\n$o.k:=$o.k+$o.k\n"
                       "If (Length of a text($o.k)>40)\n$o.k:=\"ab\"\nEnd if\nEnd for\n$0:=$o.k\n"},
        {"PointerLoop", "Declare pointer($1)\n$r:=\"\"\nFor ($i;1;300)\n$r:=$1->+$1->\nEnd for\n$0:=$r\n"},
        {"VariableTimes", "$0:=vR*vR\n"},
        {"catcher", kCatcher}};
    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    const std::vector<std::string> runs = {
        "vT:=\"xy\"\nvS:=Value to text(JoinLoop)", "vS:=MemberLoop", "vT:=\"q\"\nvS:=PointerLoop(->vT)",
        "vR:=3\nvS:=Value to text(VariableTimes)", caught + "vR:=\"a\"\nvS:=Value to text(VariableTimes)" + logged};
    BothWays both;
    RunStatementsBothWays(methods, runs, both);
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(interpreted, (std::vector<std::string>{"0 4000", "0 ab", "0 qq", "0 9", "0 ;13 VariableTimes 1;"}));
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// The kind of a number: declared longints, longint arithmetic and what
// commands and other methods are handed are longints where the interpreter
// keeps them so; a declared longint given nothing holds 0.
TEST_F(OwnCompiler, LongintsStayLongintsCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"LongResult", "Declare longint($0;$1)\n$0:=$1+1\n"},
        {"LongLocal", "Declare longint($i)\n$i:=3\n$0:=Value to text(Value type($i))\n"},
        {"LongSum", "Declare longint($i;$j)\n$i:=3\n$j:=4\n$0:=Value to text(Value type($i+$j))+\"/\"+"
                    "Value to text(Value type($i*$j))+\"/\"+Value to text(Value type($i-2.5))\n"},
        {"LongMod", "Declare longint($i;$j)\n$i:=-7\n$j:=3\n$0:=Value to text(Value type($i%$j))+\"/\"+"
                    "Value to text($i%$j)+\"/\"+Value to text(Value type($i%5))+\"/\"+Value to text($i%5)+\"/\"+"
                    "Value to text(Value type($i\\$j))+\"/\"+Value to text(Value type($i/$j))+\"/\"+"
                    "Value to text(Value type($i%2.5))\n"},
        {"Untyped", "$x:=5\n$0:=Value to text(Value type($x))+\"/\"+Value to text(Value type($x+1))\n"},
        {"LongToVariable", "Declare longint($i)\n$i:=3\nvU:=$i\n$0:=0\n"},
        {"NoNumber", "$x:=1\nIf ($x=2)\n$0:=5\nEnd if\n"},
        {"LongGivenNothing", "Declare longint($n)\n$n:=NoNumber\n$0:=$n+1\n"},
        // A local not declared holds what a pointer points to as it is.
        {"GivenPointed", "$n:=1\n$n:=$1->\n$0:=$n+1\n"},
        {"FirstPointed", "$n:=$1->\n$0:=$n*2\n"},
        {"DoubledPointed", "$n:=$1->\nFor ($i;1;3)\n$n:=$n+$n\nEnd for\n$0:=$n\n"},
        {"catcher", kCatcher}};
    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    const std::string shown = "\nvS:=Value to text(vU)+\"/\"+Value to text(Value type(vU))";
    std::vector<std::string> runs;
    for (const char* m : {"LongResult(2)", "LongLocal", "LongSum", "LongMod", "Untyped", "LongGivenNothing"})
        runs.push_back(caught + "vU:=" + m + shown + logged);
    runs.push_back("vU:=0\nvS:=Value to text(LongToVariable)" + shown);
    for (const char* m : {"GivenPointed", "FirstPointed", "DoubledPointed"})
        for (const char* v : {"vT", "vR"})
            runs.push_back("vT:=\"a\"\nvR:=2.5\n" + caught + "vU:=" + m + "(->" + v + ")" + shown + logged);
    BothWays both;
    RunStatementsBothWays(methods, runs, both);
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(std::vector<std::string>(interpreted.begin(), interpreted.begin() + 7),
              (std::vector<std::string>{"0 3/9;", "0 9/2;", "0 9/9/1/2;", "0 9/-1/1/-2/9/1/1/2;", "0 1/1/2;", "0 1/1;",
                                        "0 3/9"}));
    EXPECT_EQ(interpreted[7], "0 /5;15 GivenPointed 3;") << "a text plus a number, at the line of the operator";
    EXPECT_EQ(interpreted[8], "0 3.5/1;");
    EXPECT_EQ(interpreted[10], "0 5/1;");
    EXPECT_EQ(interpreted[9], "0 aa/2;") << "a text times 2";
    EXPECT_EQ(interpreted[11], "0 aaaaaaaa/2;");
    EXPECT_EQ(interpreted[12], "0 20/1;");
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// A longint handed on keeps its kind: given to a parameter no declaration
// types (which hands it on again), assigned to a result of no declared
// kind, read back from a call, from compiled and interpreted callers; a
// parameter declared real takes it as a real.
TEST_F(OwnCompiler, LongintsHandedOnStayLongintsCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"Show", "$0:=Value to text(Value type($1))\n"},
        {"ShowReal", "Declare real($1)\n$0:=Value to text(Value type($1))\n"},
        {"ShowLong", "Declare longint($1)\n$0:=Value to text(Value type($1))\n"},
        {"Relay", "$0:=Show($1)+ShowReal($1)+Show($1*2)\n"},
        {"Echo", "$0:=$1\n"},
        {"ToVariable", "vU:=$1\n$0:=$1+1\n"},
        {"PassLong", "Declare longint($i;$j)\n$i:=3\n$j:=-4\n$0:=Show($i)+ShowReal($i)+ShowLong($i)+Relay($i)+"
                     "Show($i+$j)+Show(2)+Show($i/$j)+Show(Echo($i))+Show(Echo(2.5))\n"},
        {"ResultOf", "Declare longint($i)\n$i:=3\n$0:=$i\n"},
        {"ResultBack", "Declare longint($i)\n$i:=3\n$0:=$i\n$0:=$0+1\n"},
        {"ResultOfCall", "$0:=ResultOf\n"},
        // Locals no declaration types, given longints only, or a real too.
        {"LocalsGiven", "Declare longint($i)\n$i:=3\n$x:=$i\n$y:=$x*$i\n$z:=$i\n$z:=$z/2\n$0:=Show($x)+Show($y)+"
                        "Show($z)+Value to text(Value type($x))+Value to text($x+$y+$z)\n"},
        {"UsesResult", "Declare longint($i)\n$i:=3\n$0:=Value to text(Value type(ResultOf))+"
                       "Value to text(Value type(Echo($i)))+Value to text(Value type(ResultBack))+"
                       "Value to text(Value type(ResultOfCall))+Value to text(ResultOf+Echo($i)+ToVariable($i))\n"},
        {"catcher", kCatcher}};
    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    const std::string shown = "\nvS:=vS+\"/\"+Value to text(vU)+\"/\"+Value to text(Value type(vU))";
    std::vector<std::string> runs;
    for (const char* m :
         {"PassLong", "UsesResult", "LocalsGiven", "Relay(Length of a text(\"ab\"))", "Relay(1.5)",
          "Value to text(Value type(ResultOf))", "Value to text(Value type(Echo(Length of a text(\"ab\"))))",
          "Value to text(ToVariable(Length of a text(\"abc\")))", "Value to text(ToVariable(0.5))"})
        runs.push_back(caught + "vU:=0\nvS:=" + m + shown + logged);
    BothWays both;
    RunStatementsBothWays(methods, runs, both);
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(interpreted,
              (std::vector<std::string>{"0 91991191191/0/1;", "0 991910/3/9;", "0 991913.5/0/1;", "0 911/0/1;",
                                        "0 111/0/1;", "0 9/0/1;", "0 9/0/1;", "0 4/3/9;", "0 1.5/0.5/1;"}));
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// Calls between compiled methods that give every parameter a number pass
// the numbers as they are: a recursion; parameters declared longints given
// reals (rounded half to even) and longints; parameters no declaration
// types, which hand on a longint they were given as a longint; Parameter
// count; fewer parameters than declared; a parameter assigned in the
// callee; a callee that reads its parameters by an expression, given as
// many as it names and more; an error raised in the callee, at its line;
// the debug log, which shows the parameters of each call.
TEST_F(OwnCompiler, NumbersPassedToCompiledMethodsRunCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"Fib", "If ($1<2)\n$0:=$1\nElse\n$0:=Fib($1-1)+Fib($1-2)\nEnd if\n"},
        {"Rounded", "Declare longint($1;$2)\n$0:=($1*10)+$2\n"},
        {"Kinds", "$0:=Value to text(Value type($1))+\"-\"+Value to text(Value type($2))+\"-\"+"
                  "Value to text($1+$2)\n"},
        {"Second", "$0:=$2\n"},
        {"Counted", "$0:=Parameter count*100\n$0:=$0+$1\nIf (Parameter count>1)\n$0:=$0+$2\nEnd if\n"},
        {"Doubled", "$1:=$1*2\n$0:=$1+$2\n"},
        {"Retyped", "$2:=$2+1\n$0:=Value to text(Value type($1))+\"-\"+Value to text($2)\n"},
        {"SumAll", "$s:=$1\nFor ($i;2;Parameter count)\n$s:=$s+${$i}\nEnd for\n$0:=$s\n"},
        {"Failing", "$y:=$1+1\nDeclare real array($a;2)\n$0:=$a{$y}\n"},
        {"CallsFailing", "$0:=Failing($1+0)+1\n$s:=Value to text($0)\n"},
        {"Both", "Declare longint($i;$j)\n$i:=3\n$j:=-4\n$r:=2.5\n"
                 "$0:=Value to text(Rounded($r;$i))+\"/\"+Value to text(Rounded(3.5;$r-5))+\"/\"+"
                 "Value to text(Rounded(-2.5;$j))+\"/\"+Kinds($i;$r)+\"/\"+Kinds($r;$j)+\"/\"+"
                 "Value to text(Value type(Second($r;$i)))+Value to text(Value type(Second($i;$r)))+\"/\"+"
                 "Value to text(Counted($r;$i))+\"/\"+Value to text(Counted($r))+\"/\"+"
                 "Value to text(Doubled($i;$r))+\"/\"+Value to text(SumAll($r))+\"/\"+"
                 "Value to text(SumAll($r;$i;1))+\"/\"+Value to text(Fib($i+7))+\"/\"+Retyped($i;$r)+Retyped($r;$i)\n"},
        {"Loop", "Declare longint($i)\n$s:=\"\"\nFor ($i;1;$1)\n$s:=$s+Kinds($i;$i/2)+\";\"\nEnd for\n$0:=$s\n"},
        {"catcher", kCatcher}};
    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    std::vector<std::string> runs;
    for (const char* m : {"Value to text(Fib(15))", "Both", "Loop(3)", "Value to text(Counted(7))",
                          "Value to text(CallsFailing(2))", "Value to text(CallsFailing(0.5))"})
        runs.push_back(caught + "vS:=" + m + logged);
    BothWays both;
    RunStatementsBothWays(methods, runs, both);
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    ASSERT_EQ(interpreted.size(), runs.size());
    EXPECT_EQ(interpreted[0], "0 610;");
    // 2.5 and -2.5 round to 2 and -2, 3.5 to 4.
    EXPECT_EQ(interpreted[1].substr(0, 12), "0 23/38/-24/");
    // The error at the callee's line; its result stays undefined, which
    // its caller's operator raises on.
    EXPECT_EQ(interpreted[4], "0 ;53 Failing 3;15 CallsFailing 1;");
    EXPECT_EQ(interpreted[5], "0 1;");
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// A result declared a number takes that kind on every assignment, as a
// declared local does (a real rounded into a longint, 1/0 and values past
// 32 bits as a longint local takes them), and reaches interpreted and
// compiled callers of that kind; declared and left unassigned, it is the
// kind's 0.
TEST_F(OwnCompiler, DeclaredResultsTakeTheirKindCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"AsLong", "Declare longint($0)\n$0:=$1\n"},
        {"AsLocal", "Declare longint($l)\n$l:=$1\n$0:=$l\n"},
        {"AsDoubled", "Declare longint variable($0)\n$0:=$1*2\n"},
        {"AsReal", "Declare real($0)\n$0:=$1\n"},
        {"DeclaredAfter", "$0:=$1\nDeclare longint($0)\n"},
        {"ReadBack", "Declare longint($0)\n$0:=$1\n$0:=$0*2\n"},
        {"Unassigned", "Declare longint($0)\n$x:=$1\n"},
        {"RealUnassigned", "Declare real($0)\n$x:=$1\n"},
        {"Caller", "$v:=AsLong($1)\n$0:=Value to text(Value type($v))+\"/\"+Value to text($v)+\"/\"+"
                   "Value to text(AsLong($1)+0.25)+\"/\"+Value to text(AsReal(Length of a text(\"ab\"))/4)\n"},
        {"catcher", kCatcher}};
    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    const std::string shown = "\nvS:=Value to text(vU)+\"/\"+Value to text(Value type(vU))";
    std::vector<std::string> runs;
    for (const char* m : {"AsLong", "AsLocal", "AsDoubled", "AsReal", "DeclaredAfter", "ReadBack", "Unassigned",
                          "RealUnassigned", "Caller"})
        for (const char* a : {"2.7", "2.5", "3.5", "-2.7", "1/0", "1000000000000", "Length of a text(\"ab\")"})
            runs.push_back(caught + "vU:=" + m + "(" + a + ")" + shown + logged);
    BothWays both;
    RunStatementsBothWays(methods, runs, both);
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    // AsLong, then AsLocal, of each argument; AsReal of a longint; the
    // results left unassigned.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(interpreted[i], interpreted[7 + i]) << runs[i];
    EXPECT_EQ(std::vector<std::string>(interpreted.begin(), interpreted.begin() + 4),
              (std::vector<std::string>{"0 3/9;", "0 2/9;", "0 4/9;", "0 -3/9;"}));
    EXPECT_EQ(interpreted[27], "0 2/1;");
    EXPECT_EQ(interpreted[6 * 7], "0 0/9;");
    EXPECT_EQ(interpreted[7 * 7], "0 0/1;");
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// A value of another kind assigned to a declared local: converted where
// the interpreter converts it, else the interpreter's error of such an
// assignment at its line, the local keeping its value; a read failing on a
// caught error ends its statement; an error its callee caught does not end
// the caller's.
TEST_F(OwnCompiler, ValuesAssignedToDeclaredLocalsAreConvertedOrRefusedCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"DeclaredPointed", "Declare real($n)\n$n:=5\n$n:=$1->\n$0:=$n\n"},
        {"DeclaredLongPointed", "Declare longint($n)\n$n:=5\n$n:=$1->\n$0:=$n\n"},
        {"DeclaredText", "Declare text($t)\n$t:=\"x\"\n$t:=$1->\n$0:=$t\n"},
        {"DeclaredVariable", "Declare real($n)\n$n:=5\n$n:=vT\n$0:=$n\n"},
        {"DeclaredMember", "Declare real($n)\n$n:=5\n$o:=Object new(\"k\";vT)\n$n:=$o.k\n$0:=$n\n"},
        {"PastTheArray", "$n:=5\n$n:=vA{$1}\n$t:=\"x\"\n$t:=vW{$1}\n$0:=$t+\"/\"+Value to text($n)\n"},
        {"PastTheEnd", kPastTheEnd},
        {"CalleeCaught", "$v:=$1->\n$v:=PastTheEnd\n$n:=3\n$n:=PastTheEnd\n$0:=$v+$n\n"},
        {"catcher", kCatcher}};
    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    const std::string values = "vT:=\"r\"\nvR:=2.5\nvB:=True\nvD:=!2021-03-04!\nvO:=Object new(\"a\";1)\n";
    const std::string shown = "\nvS:=Value to text(vU)+\"/\"+Value to text(Value type(vU))";
    std::vector<std::string> runs;
    for (const char* m : {"DeclaredPointed", "DeclaredLongPointed", "DeclaredText"})
        for (const char* v : {"vT", "vR", "vB", "vD", "vO"})
            runs.push_back(values + caught + "vU:=" + m + "(->" + v + ")" + shown + logged);
    for (const char* m : {"DeclaredVariable", "DeclaredMember"})
        for (const char* v : {"\"ab\"", "2.5", "True"})
            runs.push_back(values + "vT:=" + v + "\n" + caught + "vU:=" + m + shown + logged);
    for (const char* m : {"PastTheArray(2)", "PastTheArray(9)", "CalleeCaught(->vR)"})
        runs.push_back("Declare real array(vA;2)\nvA{2}:=7\nDeclare text array(vW;2)\nvW{2}:=\"w\"\nvR:=2\n" + caught +
                       "vU:=" + m + shown + logged);
    BothWays both;
    RunStatementsBothWays(methods, runs, both);
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(interpreted[0], "0 5/1;54 DeclaredPointed 3;") << "a text into a declared real";
    EXPECT_EQ(interpreted[6], "0 2/9;") << "a real into a declared longint, rounded";
    EXPECT_EQ(interpreted[11], "0 x/2;54 DeclaredText 3;") << "a real into a declared text";
    EXPECT_EQ(interpreted[20], "0 5/1;54 DeclaredMember 4;") << "a Boolean member into a declared real";
    EXPECT_EQ(interpreted[22], "0 x/5/2;53 PastTheArray 2;53 PastTheArray 4;") << "elements past their arrays";
    EXPECT_EQ(interpreted[23], "0 2/1;-10713 PastTheEnd 3;-10713 PastTheEnd 3;");
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// A local no declaration types (a number's or a text's) holds what a
// variable, an element of a variable's array or a member gives it as it
// is, a text staying a text under the operators after, and the result of a
// method that may leave it unassigned, undefined too; a For counter given a
// variable stays a number, a text whose characters are read a text.
TEST_F(OwnCompiler, LocalsGivenVariablesAndMembersHoldThemAsTheyAreCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"GivenMember", "$n:=1\n$o:=Object new(\"k\";vT)\n$n:=$o.k\n$0:=$n\n"},
        {"GivenVariable", "$n:=1\n$n:=vT\n$0:=$n\n"},
        {"FirstVariable", "$n:=vT\n$0:=$n*2\n"},
        {"GivenElement", "$n:=0\n$n:=vW{$1}\n$0:=$n+$n\n"},
        {"DoubledMember", "$o:=Object new(\"k\";vT)\n$n:=$o.k\nFor ($i;1;3)\n$n:=$n+$n\nEnd for\n$0:=$n\n"},
        {"CounterGiven", "$i:=vT\n$s:=0\nFor ($i;1;3)\n$s:=$s+$i\nEnd for\n$0:=$s+$i\n"},
        // The result of a method that may leave it unassigned, undefined
        // in the local that takes it.
        {"Sometimes", "If ($1>0)\n$0:=$1\nEnd if\n"},
        {"GivenSometimes", "$n:=3\n$n:=Sometimes($1)\n$0:=$n*2\n"},
        {"SometimesInLoop", "$n:=Sometimes($1)\nFor ($i;1;3)\n$n:=$n+1\nEnd for\n$0:=$n\n"},
        // A text local given a variable or a member of another kind; one
        // whose characters are read stays a text.
        {"TextGiven", "$t:=\"x\"\n$t:=vT\n$0:=$t+$t\n"},
        {"TextGivenMember", "$t:=\"x\"\n$o:=Object new(\"k\";vT)\n$t:=$o.k\n$0:=$t\n"},
        {"FirstGivenLater", "$n:=$1->\n$n:=vT\n$0:=$n\n"},
        {"CharactersGiven", "$t:=\"x\"\n$t:=vT\n$0:=$t[[1]]\n"},
        {"catcher", kCatcher}};
    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    const std::string shown = "\nvS:=Value to text(vU)+\"/\"+Value to text(Value type(vU))";
    const std::string arrays = "Declare text array(vW;2)\nvW{1}:=\"w\"\nDeclare real array(vA;2)\nvA{1}:=4\n";
    std::vector<std::string> runs;
    for (const char* m : {"GivenMember", "GivenVariable", "FirstVariable", "DoubledMember"})
        for (const char* v : {"\"ab\"", "2.5", "True"})
            runs.push_back("vT:=" + std::string(v) + "\n" + caught + "vU:=" + m + shown + logged);
    for (const char* m : {"GivenElement(1)", "GivenElement(3)"})
        runs.push_back(arrays + caught + "vU:=" + m + shown + logged);
    runs.push_back("vT:=2.5\n" + caught + "vU:=CounterGiven" + shown + logged);
    for (const char* m : {"GivenSometimes(2)", "GivenSometimes(0)", "SometimesInLoop(2)", "SometimesInLoop(0)"})
        runs.push_back(caught + "vU:=" + m + shown + logged);
    const size_t texts = runs.size();
    for (const char* m : {"TextGiven", "TextGivenMember", "FirstGivenLater(->vR)"})
        for (const char* v : {"\"ab\"", "2.5", "True"})
            runs.push_back("vR:=\"r\"\nvT:=" + std::string(v) + "\n" + caught + "vU:=" + m + shown + logged);
    runs.push_back("vT:=\"ab\"\n" + caught + "vU:=CharactersGiven" + shown + logged);
    BothWays both;
    RunStatementsBothWays(methods, runs, both);
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(interpreted[0], "0 ab/2;") << "a member's text";
    EXPECT_EQ(interpreted[5], "0 True/6;") << "a variable's Boolean";
    EXPECT_EQ(interpreted[6], "0 abab/2;") << "a variable's text times 2";
    EXPECT_EQ(interpreted[9], "0 abababababababab/2;");
    EXPECT_EQ(interpreted[12], "0 ww/2;") << "an element's text joined to itself";
    EXPECT_EQ(interpreted[13], "0 0/1;53 GivenElement 2;") << "an element past the array leaves the local";
    EXPECT_EQ(interpreted[14], "0 10/1;");
    EXPECT_EQ(interpreted[16], "0 2/1;") << "undefined times 2";
    EXPECT_EQ(interpreted[18], "0 /5;15 SometimesInLoop 3;15 SometimesInLoop 3;15 SometimesInLoop 3;");
    EXPECT_EQ(std::vector<std::string>(interpreted.begin() + long(texts), interpreted.end()),
              (std::vector<std::string>{"0 abab/2;", "0 5/1;", "0 /5;11 TextGiven 3;", "0 ab/2;", "0 2.5/1;",
                                        "0 True/6;", "0 ab/2;", "0 2.5/1;", "0 True/6;", "0 a/2;"}));
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// A value the runtime reads failing on a caught error ends the statement
// it is read in, whatever the statement (an assignment to the result, a
// variable, a member, an element or a local, a call, a command's
// parameter, a text joined), and an If's condition is false after it, as
// the interpreter leaves the line.
TEST_F(OwnCompiler, AReadFailingOnACaughtErrorEndsItsStatementCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"ToResult", "$0:=5\n$0:=vA{$1}\n"},
        {"ToVariable", "vU:=5\nvU:=vA{$1}\n$0:=vU\n"},
        {"ToMember", "$o:=Object new\n$o.a:=5\n$o.a:=vA{$1}\n$0:=$o.a\n"},
        {"Mark", "$x:=$1\nvM:=vM+1\n"},
        {"CallsMark", "vM:=0\nMark(vA{$1})\n$0:=vM\n"},
        {"ToCommand", "$n:=5\n$n:=Square root(vA{$1})\n$0:=$n\n"},
        {"ToSum", "$n:=5\n$n:=vA{$1}+1\n$0:=$n\n"},
        {"ToText", "$t:=\"x\"\n$t:=vW{$1}\n$0:=$t\n"},
        {"ToTextJoined", "$t:=\"x\"\n$t:=vW{$1}+\"y\"\n$0:=$t\n"},
        {"ToElement", "Declare real array($r;2)\n$r{1}:=5\n$r{1}:=vA{$1}\n$0:=$r{1}\n"},
        {"IfRead", "$0:=1\nIf (vA{$1}>0)\n$0:=2\nElse\n$0:=3\nEnd if\n"},
        {"catcher", kCatcher}};
    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    const std::string shown = "\nvS:=Value to text(vV)+\"/\"+Value to text(Value type(vV))";
    const std::string arrays = "Declare text array(vW;2)\nvW{1}:=\"w\"\nDeclare real array(vA;2)\nvA{1}:=4\n";
    std::vector<std::string> runs;
    for (const char* m : {"ToResult", "ToVariable", "ToMember", "CallsMark", "ToCommand", "ToSum", "ToText",
                          "ToTextJoined", "ToElement", "IfRead"})
        for (const char* v : {"(1)", "(3)"})
            runs.push_back(arrays + caught + "vV:=" + m + v + shown + logged);
    BothWays both;
    RunStatementsBothWays(methods, runs, both, {.fCheckBlocks = true});
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(interpreted[1], "0 5/1;53 ToResult 2;");
    EXPECT_EQ(interpreted[7], "0 0/1;53 CallsMark 2;") << "the method is not called";
    EXPECT_EQ(interpreted[9], "0 5/1;53 ToCommand 2;") << "the command is not run";
    EXPECT_EQ(interpreted[15], "0 x/2;53 ToTextJoined 2;");
    EXPECT_EQ(interpreted[19], "0 3/1;53 IfRead 2;");
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// An assignment whose value fails (an error raised in the method it
// calls, caught so the method goes on) stores nothing: the result, a local
// or a variable never assigned stays undefined, which the next line's
// operator raises on, and one that held a value keeps it; a call's
// undefined result given to a local leaves it undefined, also handed on
// through another method's result. $0 read before anything assigned it is
// undefined. Without an error method the first error ends the run.
TEST_F(OwnCompiler, AnAssignmentFailingInItsCalleeStoresNothingCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"Failing", "$y:=$1+1\nDeclare real array($a;2)\n$0:=$a{$y}\n"},
        {"ToResult", "$0:=Failing($1)+1\n$0:=$0+100\n"},
        {"ToHeldResult", "$0:=5\n$0:=Failing($1)+1\n$0:=$0+100\n"},
        {"ToLocal", "$n:=Failing($1)+1\n$n:=$n+100\n$0:=$n\n"},
        {"ToHeldLocal", "$n:=5\n$n:=Failing($1)+1\n$n:=$n+100\n$0:=$n\n"},
        {"ToVariable", "vP:=Failing($1)+1\nvP:=vP+100\n$0:=vP\n"},
        {"ToVariableElement", "vE{1}:=Failing($1)+1\nvE{1}:=vE{1}+100\n$0:=vE{1}\n"},
        {"ToElement", "Declare real array($r;2)\n$r{1}:=5\n$r{1}:=Failing($1)+1\n$r{1}:=$r{1}+100\n$0:=$r{1}\n"},
        {"ToTextElement",
         "Declare text array($w;2)\n$w{1}:=\"w\"\n$w{1}:=Value to text(Failing($1))\n$0:=$w{1}+\"!\"\n"},
        {"UsedNext", "$x:=Failing($1)\n$0:=$x+1\n"},
        {"HeldUsedNext", "$x:=5\n$x:=Failing($1)\n$0:=$x+1\n"},
        {"ResultUsedNext", "$0:=Failing($1)\n$0:=$0*2+1\n"},
        {"TextUsedNext", "$t:=Value to text(Failing($1)+1)\n$0:=$t+\"!\"\n"},
        {"ToMember", "$o:=Object new\n$o.a:=Failing($1)+1\n$0:=$o.a\n"},
        {"ThroughTwo", "$n:=ToLocal($1)\n$0:=$n+1\n"},
        // $0 read before anything assigned it, with no error before.
        {"ReadsUnset", "If ($1>0)\n$0:=$0+1\nEnd if\n$0:=$0+2\n"},
        {"catcher", kCatcher}};
    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    const std::string shown = "\nvS:=Value to text(vV)+\"/\"+Value to text(Value type(vV))";
    std::vector<std::string> runs;
    for (const char* m :
         {"ToResult", "ToHeldResult", "ToLocal", "ToHeldLocal", "ToElement", "ToTextElement", "UsedNext",
          "HeldUsedNext", "ResultUsedNext", "TextUsedNext", "ToMember", "ThroughTwo", "ReadsUnset"})
        for (const char* v : {"(0)", "(3)"}) {
            runs.push_back(caught + "vV:=" + m + v + shown + logged);
            runs.push_back("vV:=0\nvV:=" + std::string(m) + v + shown);
        }
    // A process variable never assigned, then one that holds a value.
    runs.push_back(caught + "vV:=ToVariable(3)" + shown + logged);
    runs.push_back(caught + "vP:=5\nvV:=ToVariable(3)" + shown + logged);
    runs.push_back("vP:=5\nvV:=ToVariable(3)" + shown);
    runs.push_back(caught + "vV:=ToVariable(0)" + shown + logged);
    // An element of a process array that held a value.
    for (const char* v : {"(0)", "(3)"})
        runs.push_back(caught + "Declare real array(vE;2)\nvE{1}:=5\nvV:=ToVariableElement" + v + shown + logged);
    BothWays both;
    RunStatementsBothWays(methods, runs, both, {.fCheckBlocks = true});
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    ASSERT_EQ(interpreted.size(), 58u);
    // By method, four runs each: given 0 then 3, each caught then not.
    const auto at = [&](size_t inMethod, size_t inRun) { return interpreted[inMethod * 4 + inRun]; };
    EXPECT_EQ(at(0, 0), "0 101/1;");
    EXPECT_EQ(at(0, 2), "0 /5;53 Failing 3;15 ToResult 1;15 ToResult 2;") << "$0 stays undefined";
    EXPECT_EQ(at(0, 3), "53 ") << "nothing catching it, the callee's error ends the run";
    EXPECT_EQ(at(1, 2), "0 105/1;53 Failing 3;15 ToHeldResult 2;");
    EXPECT_EQ(at(2, 2), "0 /5;53 Failing 3;15 ToLocal 1;15 ToLocal 2;") << "the local stays undefined";
    EXPECT_EQ(at(3, 2), "0 105/1;53 Failing 3;15 ToHeldLocal 2;");
    EXPECT_EQ(at(4, 2), "0 105/1;53 Failing 3;15 ToElement 3;");
    EXPECT_EQ(at(5, 2), "0 !/2;53 Failing 3;") << "an undefined value as a text is empty";
    EXPECT_EQ(at(6, 2), "0 /5;53 Failing 3;15 UsedNext 2;");
    EXPECT_EQ(at(7, 2), "0 /5;53 Failing 3;15 HeldUsedNext 3;") << "a local given undefined holds it";
    EXPECT_EQ(at(8, 2), "0 3/1;53 Failing 3;") << "undefined times a number is that number";
    EXPECT_EQ(at(9, 2), "0 /5;53 Failing 3;15 TextUsedNext 1;15 TextUsedNext 2;");
    EXPECT_EQ(at(10, 2), "0 /5;53 Failing 3;15 ToMember 2;") << "the member is never set";
    EXPECT_EQ(at(11, 2), "0 /5;53 Failing 3;15 ToLocal 1;15 ToLocal 2;15 ThroughTwo 2;")
        << "an undefined result handed on through a local";
    EXPECT_EQ(at(12, 0), "0 /5;15 ReadsUnset 4;");
    EXPECT_EQ(at(12, 2), "0 /5;15 ReadsUnset 2;15 ReadsUnset 4;");
    EXPECT_EQ(at(13, 0), "0 /5;53 Failing 3;15 ToVariable 1;15 ToVariable 2;");
    EXPECT_EQ(at(13, 1), "0 105/1;53 Failing 3;15 ToVariable 1;");
    EXPECT_EQ(at(13, 2), "53 ");
    EXPECT_EQ(interpreted[56], "0 101/1;");
    EXPECT_EQ(interpreted[57], "0 105/1;53 Failing 3;15 ToVariableElement 1;");
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// A command whose error the method catches ends the statement it runs in,
// the local keeping its value, the commands after it not run, and an If's
// condition reads false after it, as the interpreter leaves the line.
TEST_F(OwnCompiler, ACommandFailingOnACaughtErrorEndsItsStatementCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"Parses", "$n:=5\n$o:=JSON Parse(\"{\")\n$n:=7\n$0:=$n\n"},
        {"ParsesText", "$t:=\"x\"\n$t:=JSON Stringify(JSON Parse(\"[\"))\n$0:=$t\n"},
        {"Counts", "$n:=5\n$n:=Array length(vT)\n$0:=$n\n"},
        {"IfParses", "$0:=1\nIf (JSON Stringify(JSON Parse(\"[\"))=\"\")\n$0:=2\nElse\n$0:=3\nEnd if\n"},

        {"catcher", kCatcher}};
    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    const std::string shown = "\nvS:=Value to text(vV)+\"/\"+Value to text(Value type(vV))";
    std::vector<std::string> runs;
    for (const char* m : {"Parses", "ParsesText", "Counts", "IfParses"})
        runs.push_back("vT:=\"t\"\n" + caught + "vV:=" + m + shown + logged);
    BothWays both;
    RunStatementsBothWays(methods, runs, both);
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(interpreted, (std::vector<std::string>{"0 7/1;400 Parses 2;", "0 x/2;400 ParsesText 2;",
                                                     "0 5/1;52 Counts 2;", "0 3/1;400 IfParses 2;"}));
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// A parameter declared a number that an interpreted caller gives a value
// that is no number (a text, a Boolean, a date, an object, a pointer)
// holds 0, as the declaration redefines it; a result declared a number
// takes that kind (2.5 rounded to the even longint 2, a longint as a real).
TEST_F(OwnCompiler, ParametersDeclaredNumbersGivenNoNumberHoldZeroCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"LongResultReal", "Declare longint($0)\n$0:=2.5\n"},
        {"RealResultLong", "Declare real($0;$i)\n$i:=2\nDeclare longint($j)\n$j:=3\n$0:=$j\n"},
        {"LongParamGivenText", "Declare longint($1)\n$0:=$1\n"},
        {"UsesLongParam", "$0:=LongParamGivenText(2.5)\n"},
        {"RealParamGivenText", "Declare real($1)\n$0:=$1\n"},
        {"catcher", kCatcher}};
    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    const std::string shown = "\nvS:=Value to text(vV)+\"/\"+Value to text(Value type(vV))";
    std::vector<std::string> runs;
    for (const char* m : {"LongResultReal", "RealResultLong", "UsesLongParam", "LongParamGivenText(\"7\")",
                          "RealParamGivenText(\"abc\")", "LongParamGivenText(True)", "RealParamGivenText(!2021-01-02!)",
                          "RealParamGivenText(Object new)", "LongParamGivenText(->vR)"})
        runs.push_back("vR:=2.5\n" + caught + "vV:=" + m + shown + logged);
    BothWays both;
    RunStatementsBothWays(methods, runs, both);
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(interpreted, (std::vector<std::string>{"0 2/9;", "0 3/1;", "0 2/9;", "0 0/9;", "0 0/1;", "0 0/9;",
                                                     "0 0/1;", "0 0/1;", "0 0/9;"}));
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// Parameters that a callee's first lines declare longints (after a
// comment too) are longints all through it, compiled as interpreted: a
// real given rounds to even, a longint wraps, a real assigned rounds, one
// passed on stays a longint; one declared a longint and then a real holds
// the longint it was rounded to.
TEST_F(OwnCompiler, LongintParametersTheFirstLinesDeclareRunCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"Next", "// the next one\n\nDeclare longint($0;$1)\n$0:=$1+1\n"},
        {"Halve", "Declare longint($1)\n$1:=$1/2\n$0:=($1*3)+($1%4)\n"},
        {"PassOn", "Declare longint($1;$2)\n$0:=Next($1)+$2-($1*$2)\n"},
        // Declared twice: each declaration converts what the parameter
        // holds then.
        {"LongThenReal", "Declare longint($1)\nDeclare real($1)\n$0:=$1/4\n"},
        {"RealThenLong", "Declare real($1)\nDeclare longint($1)\n$0:=$1/4\n"},
        {"LongLaterReal", "Declare longint($1)\n$0:=0\nDeclare real($1)\n$0:=$1/4\n"},
        {"LongThenRealTwo", "Declare longint($1;$2)\nDeclare real($2;$1)\n$0:=($1/4)+$2\n"},
        {"catcher", kCatcher}};
    const std::vector<std::string> calls = {"Next(2.5)",          "Next(3.5)",
                                            "Next(-2.5)",         "Next(2147483647)",
                                            "Next(1e10)",         "Halve(7)",
                                            "Halve(2.5)",         "PassOn(2.5;0.5)",
                                            "PassOn(-3;4)",       "LongThenReal(2.5)",
                                            "LongThenReal(3.5)",  "RealThenLong(2.5)",
                                            "LongLaterReal(2.5)", "LongThenRealTwo(2.5;0.5)",
                                            "LongThenReal"};
    std::vector<std::string> runs;
    for (const std::string& call : calls)
        runs.push_back("vV:=" + call + "\nvS:=Value to text(vV)+\"/\"+Value to text(Value type(vV))");
    BothWays both;
    RunStatementsBothWays(methods, runs, both, {.fBefore = ""});
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(interpreted, (std::vector<std::string>{"0 3/9", "0 5/9", "0 -1/9", "0 -2147483648/9", "0 1410065409/9",
                                                     "0 12/1", "0 4/1", "0 3/9", "0 14/9", "0 0.5/1", "0 1/1",
                                                     "0 0.5/1", "0 0.5/1", "0 0.5/1", "15 0.5/1"}));
}

// A While's or an Until's condition whose read fails on a caught error
// gives no Boolean: the error of such a condition at its line, the loop
// ending there (a case keeps the read's error); a condition that reads
// well still loops.
TEST_F(OwnCompiler, ALoopConditionWhoseReadFailsGivesNoBooleanCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"WhileRead", "$0:=0\nWhile (vA{$1}>0)\n$0:=$0+1\nvA{$1}:=vA{$1}-1\nEnd while\n$0:=$0+10\n"},
        {"UntilRead", "$0:=0\nRepeat\n$0:=$0+1\nUntil (vA{$1}>$0)\n$0:=$0+10\n"},
        {"CaseRead", "Case of\n: (vA{$1}>0)\n$0:=1\nElse\n$0:=2\nEnd case\n$0:=$0+10\n"},
        {"catcher", kCatcher}};
    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    const std::string shown = "\nvS:=Value to text(vV)";
    const std::string arrays = "Declare real array(vA;2)\nvA{1}:=3\n";
    std::vector<std::string> runs;
    for (const char* m : {"WhileRead", "UntilRead", "CaseRead"})
        for (const char* v : {"(1)", "(3)"})
            runs.push_back(arrays + caught + "vV:=" + m + v + shown + logged);
    BothWays both;
    RunStatementsBothWays(methods, runs, both);
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(interpreted, (std::vector<std::string>{"0 13;", "0 10;55 WhileRead 2;", "0 11;", "0 11;55 UntilRead 4;",
                                                     "0 11;", "0 12;53 CaseRead 2;"}));
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// A local no declaration types that some ways through the method give a
// longint and others a real holds the kind the way taken gave it; locals
// handed on keep it.
TEST_F(OwnCompiler, ALocalWhoseKindDependsOnTheWayTakenHoldsItCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"Show", "$0:=Value to text(Value type($1))\n"},
        {"MaybeHalf", "Declare longint($x)\n$x:=3\n$c:=$x\nIf ($1>0)\n$c:=$c+0.5\nEnd if\n"
                      "$0:=Value to text(Value type($c))+\"/\"+Value to text($c)+\"/\"+Show($c)\n"},
        {"Decreasing", "$n:=Length of a text($1)\n$k:=0\nWhile ($n>0)\n$n:=$n-1\n$k:=$k+1\nEnd while\n"
                       "$0:=Value to text(Value type($n))+\"/\"+Value to text($k)\n"},
        {"EitherWay", "If ($1>0)\n$v:=Length of a text(\"abc\")\nElse\n$v:=2.5\nEnd if\n$w:=$v*2\n"
                      "$0:=Value to text(Value type($v))+Value to text(Value type($w))+\"/\"+Value to text($w)\n"},
        {"catcher", kCatcher}};
    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    std::vector<std::string> runs;
    for (const char* m :
         {"MaybeHalf(0)", "MaybeHalf(1)", "Decreasing(\"\")", "Decreasing(\"ab\")", "EitherWay(1)", "EitherWay(0)"})
        runs.push_back(caught + "vS:=" + m + logged);
    BothWays both;
    RunStatementsBothWays(methods, runs, both);
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(interpreted,
              (std::vector<std::string>{"0 9/3/9;", "0 1/3.5/1;", "0 9/0;", "0 1/2;", "0 91/6;", "0 11/5;"}));
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// A time an interpreted caller, or a compiled one from a time local, hands
// to a parameter no declaration types stays a time there, handed on and
// returned, and reads as its seconds; one declared a number takes them. A
// date a compiled caller hands to such a parameter stays a date there,
// with the interpreter's date operators, and the parameter still takes
// numbers from any caller.
TEST_F(OwnCompiler, ATimeHandedToAnUntypedParameterStaysATimeCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"Show", "$0:=Value to text(Value type($1))\n"},
        {"Relay", "$0:=Show($1)\n"},
        {"Echo", "$0:=$1\n"},
        {"Seconds", "$0:=$1+0\n"},
        // Compiled callers handing on a time local.
        {"Untyped", kTimeShown},
        {"DeclaredReal", "Declare real($1)\n" + std::string(kTimeShown)},
        {"DeclaredLongint", "Declare longint($1)\n" + std::string(kTimeShown)},
        {"GivesTime", "$h:=?00:01:02?\n$0:=Untyped($h)\n"},
        {"GivesReal", "$h:=?00:01:02?\n$0:=DeclaredReal($h)\n"},
        {"GivesLongint", "$h:=?00:01:02?\n$0:=DeclaredLongint($h)+\"/\"+Show($h)\n"},
        // A date handed on likewise, and a number to the same parameter.
        {"DateShown", kTimeShown},
        {"GivesDate", "$d:=!2020-01-02!\n$0:=DateShown($d)+\"|\"+DateShown(5)+\"|\"+Show($d)\n"},
        {"catcher", kCatcher}};
    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    std::vector<std::string> runs;
    for (const char* m : {"Show(?00:01:02?)", "Relay(?00:01:02?)", "Value to text(Value type(Echo(?00:01:02?)))",
                          "Value to text(Echo(?00:01:02?))", "Value to text(Seconds(?00:01:02?))", "GivesTime",
                          "GivesReal", "GivesLongint", "GivesDate", "DateShown(!2020-01-02!)", "DateShown(2)"})
        runs.push_back(caught + "vS:=" + m + logged);
    BothWays both;
    RunStatementsBothWays(methods, runs, both, {.fCheckBlocks = true});
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(interpreted, (std::vector<std::string>{"0 11;", "0 11;", "0 11;", "0 00:01:02;", "0 62;",
                                                     "0 11/00:01:02/63;", "0 1/62/63;", "0 9/62/63/11;",
                                                     "0 4/1/2/20/1/3/20|1/5/6|4;", "0 4/1/2/20/1/3/20;", "0 1/2/3;"}));
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// A For counter and a local whose characters are read or set hold what a
// variable gives them, as the interpreter's locals do: the loop counts
// over the kind the counter holds (a text or a Boolean given in the loop
// stays, the loop going on; a time steps by seconds), operators on it and
// its characters are applied as the interpreter applies them, with their
// errors at their lines.
TEST_F(OwnCompiler, CountersAndCharacterLocalsHoldWhatTheyAreGivenCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"CounterGiven", "$i:=vT\n$s:=0\nFor ($i;1;3)\n$s:=$s+$i\nEnd for\n$0:=$s+$i\n"},
        {"CounterShown",
         "$i:=vT\n$s:=\"\"\nFor ($i;3;1;-1)\n$s:=$s+Value to text(Value type($i))+\":\"+Value to text($i)+\",\"\n"
         "End for\n$0:=$s\n"},
        {"GivenInLoop",
         "$s:=0\n$n:=0\nFor ($i;1;3)\n$n:=$n+1\n$s:=$s+$i\nIf ($n=2)\n$i:=vT\nEnd if\nIf ($n=4)\n"
         "$i:=9\nEnd if\nEnd for\n$0:=Value to text($n)+\"/\"+Value to text($s)+\"/\"+Value to text($i)\n"},
        {"CharacterRead", "$t:=\"x\"\n$t:=vT\n$0:=$t[[1]]\n"},
        {"CharacterSet", "$t:=\"xy\"\n$t:=vT\n$t[[1]]:=\"z\"\n$0:=$t\n"},
        {"catcher", kCatcher}};
    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    const std::string shown = "\nvS:=Value to text(vU)+\"/\"+Value to text(Value type(vU))";
    std::vector<std::string> runs;
    for (const std::string m : {"CounterGiven", "CounterShown", "GivenInLoop", "CharacterRead", "CharacterSet"})
        for (const std::string v : {"\"ab\"", "2.5", "True", "?00:00:05?", "!2020-01-02!"})
            runs.push_back("vT:=" + v + "\n" + caught + "vU:=" + m + shown + logged);
    BothWays both;
    RunStatementsBothWays(methods, runs, both, {.fCheckBlocks = true});
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(interpreted[0], "0 10/1;") << "the start replaces a text";
    EXPECT_EQ(interpreted[10], "0 4/3/10/2;15 GivenInLoop 5;15 GivenInLoop 5;") << "a text given in the loop";
    EXPECT_EQ(interpreted[11], "0 2/3/3.5/2;") << "a real given in the loop";
    EXPECT_EQ(interpreted[13], "0 2/3/00:00:06/2;") << "a time given in the loop steps by seconds";
    EXPECT_EQ(interpreted[3], "0 10/1;") << "a counter the start makes a time reaches its end";
    EXPECT_EQ(interpreted[14], "0 4/1/5/20/10/2;14 GivenInLoop 5;") << "a date given in the loop makes the sum a date";
    EXPECT_EQ(interpreted[15], "0 a/2;");
    EXPECT_EQ(interpreted[16], "0 /5;8 CharacterRead 3;") << "a character of a number";
    EXPECT_EQ(interpreted[20], "0 zb/2;");
    EXPECT_EQ(interpreted[21], "0 2.5/1;8 CharacterSet 3;") << "a character set in a number";
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// A number local given what an operator the runtime applies to a value
// held as it is gives (a number plus a date is a date, a text times a
// number a text) holds it, whichever assignment gives it first, as
// interpreted; an error in the operator leaves the local as it was.
TEST_F(OwnCompiler, ALocalGivenASumOfAValueHeldAsItIsHoldsItCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"SumGiven", "$s:=0\n$i:=vT\n$s:=$s+$i\n$0:=$s\n"},
        {"SumFirst", "$i:=vT\n$s:=$i+1\n$0:=$s\n"},
        {"SumVariable", "$s:=1\n$s:=$s+vT\n$0:=$s\n"},
        {"Difference", "$s:=1\n$s:=vT-$s\n$0:=$s\n"},
        {"Product", "$s:=1\n$s:=vT*2\n$0:=$s\n"},
        {"SumMember", "$o:=Object new(\"k\";vT)\n$s:=2\n$s:=$o.k+$s\n$0:=$s\n"},
        {"SumInLoop", "$s:=0\nFor ($i;1;3)\n$s:=$s+vT\nEnd for\n$0:=$s\n"},
        {"catcher", kCatcher}};
    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    const std::string shown = "\nvS:=Value to text(vU)+\"/\"+Value to text(Value type(vU))";
    std::vector<std::string> runs;
    for (const std::string m :
         {"SumGiven", "SumFirst", "SumVariable", "Difference", "Product", "SumMember", "SumInLoop"})
        for (const std::string v : {"2.5", "!2020-01-02!", "?00:00:05?", "\"ab\""})
            runs.push_back("vT:=" + v + "\n" + caught + "vU:=" + m + shown + logged);
    BothWays both;
    RunStatementsBothWays(methods, runs, both, {.fCheckBlocks = true});
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(interpreted[1], "0 1/2/20/4;") << "a number plus a date is a date";
    EXPECT_EQ(interpreted[7], "0 /5;15 SumFirst 2;") << "a first sum that fails leaves the local undefined";
    EXPECT_EQ(interpreted[13], "0 1/1/20/4;") << "a date less a number";
    EXPECT_EQ(interpreted[19], "0 abab/2;") << "a text times a number";
    EXPECT_EQ(interpreted[25], "0 1/2/20/4;14 SumInLoop 3;14 SumInLoop 3;") << "a date plus a date fails";
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// The array commands on local arrays of every kind the compiler takes and
// on process and interprocess arrays, run where the array lies: their
// results, and the interpreter's errors (a value of another kind, a
// position past the end, a negative count, a variable that is no array, an
// undefined one made an array by the append) at their lines.
TEST_F(OwnCompiler, ArrayCommandsRunCompiledAsInterpreted)
{
    const std::string listed = "$s:=\"\"\nFor ($i;0;Array length($a))\n$s:=$s+Value to text($a{$i})+\",\"\nEnd for\n";
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"Longs", "Declare longint array($a;0)\nFor ($i;1;$1)\nAppend to array($a;$i*2)\nEnd for\n"
                  "Insert array elements($a;2;3)\n$a{2}:=-5\nDelete array elements($a;4;2)\nAppend to array($a;2.5)\n"
                  "Append to array($a;3.5)\nInsert array elements($a;99)\nDelete array elements($a;1)\n" +
                      listed + "$0:=$s\n"},
        {"Reals", "Declare real array($a;2)\n$a{1}:=0.25\nFor ($i;1;$1)\nAppend to array($a;$i/4)\nEnd for\n"
                  "Delete array elements($a;2;$1-1)\nInsert array elements($a;1;2)\n" +
                      listed + "$0:=$s\n"},
        {"Texts", "Declare text array($a;0)\nFor ($i;1;$1)\nAppend to array($a;\"t\"+Value to text($i))\nEnd for\n"
                  "Insert array elements($a;$1;1)\n$a{$1}:=\"in\"\nDelete array elements($a;1;1)\n"
                  "$0:=Value to text(Array length($a))\nFor ($i;1;Array length($a))\n$0:=$0+\",\"+$a{$i}\nEnd for\n"},
        {"Flags", "Declare boolean array($a;0)\nFor ($i;1;$1)\nAppend to array($a;($i%3)=0)\nEnd for\n"
                  "Delete array elements($a;1)\nInsert array elements($a;2)\n$0:=Value to text(Array length($a))\n"
                  "For ($i;1;Array length($a))\nIf ($a{$i})\n$0:=$0+\"/\"+Value to text($i)\nEnd if\nEnd for\n"},
        {"Process", "Declare longint array(aP;0)\nFor ($i;1;$1)\nAppend to array(aP;$i)\nEnd for\n"
                    "Insert array elements(aP;1;2)\naP{1}:=7\nDelete array elements(aP;Array length(aP))\n"
                    "Declare text array(<>aI;0)\nAppend to array(<>aI;\"x\")\nAppend to array(<>aI;\"y\")\n"
                    "Delete array elements(<>aI;1)\n$s:=0\nFor ($i;1;Array length(aP))\n$s:=$s+aP{$i}\nEnd for\n"
                    "$0:=Value to text($s)+\"/\"+Value to text(Array length(aP))+\"/\"+<>aI{1}\n"},
        // Numbers appended past many growths of the storage, and after a
        // deletion left room.
        {"Grown", "Declare longint($i)\nDeclare longint array($a;0)\nDeclare real array($r;1)\nFor ($i;1;$1)\n"
                  "Append to array($a;$i)\nAppend to array($r;$i)\nAppend to array($r;$i/8)\nEnd for\nDelete array "
                  "elements($a;2;$1/2)\n"
                  "Append to array($a;-7)\n$s:=0\nFor ($i;0;Array length($a))\n$s:=$s+$a{$i}\nEnd for\n$t:=0\n"
                  "For ($i;0;Array length($r))\n$t:=$t+$r{$i}\nEnd for\n$0:=Value to text(Array length($a))+\"/\"+"
                  "Value to text($s)+\"/\"+Value to text(Array length($r))+\"/\"+Value to text($t)+\"/\"+"
                  "Value to text($a{Array length($a)})\n"},
        {"WrongKind", "Declare longint array($a;1)\nAppend to array($a;\"x\")\n$0:=Value to text(Array length($a))\n"},
        {"PastTheEnd", "Declare real array($a;2)\nDelete array elements($a;5)\n$0:=Value to text(Array length($a))\n"},
        {"NegativeCount", "Declare text array($a;2)\nInsert array elements($a;1;-1)\n"
                          "$0:=Value to text(Array length($a))\n"},
        {"NoArray", "vN:=1\nAppend to array(vN;2)\nDelete array elements(vN;1)\n$0:=Value to text(vN)\n"},
        {"Undefined", "Append to array(vNew;2.5)\nAppend to array(vNew;4)\n$0:=Value to text(Array length(vNew))+"
                      "\"/\"+Value to text(vNew{2})\n"},
        // A process array of a kind compiled code holds no local array of:
        // integers (cut to 16 bits as the interpreter stores them), with
        // elements deleted past the end.
        {"OtherKinds", "Declare integer array(aW;0)\nFor ($i;1;$1)\nAppend to array(aW;$i*10000)\nEnd for\n"
                       "Insert array elements(aW;1;2)\naW{1}:=-3\nDelete array elements(aW;Array length(aW)+2)\n"
                       "$0:=Value to text(Array length(aW))+\"/\"+Value to text(aW{1})+\"/\"+"
                       "Value to text(aW{Array length(aW)})\n"},
        // A process array cleared and made again while one loop appends to
        // it and reads it back at the same places in the code.
        {"Remade", "$r:=\"\"\nFor ($i;1;$1)\nAppend to array(aR;$i)\nIf ($i%3=0)\nClear variable(aR)\n"
                   "Declare real array(aR;1)\nEnd if\n$r:=$r+Value to text(aR{Array length(aR)})+\",\"\nEnd for\n"
                   "$0:=$r+Value to text(Array length(aR))\n"},
        {"catcher", kCatcher}};
    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    std::vector<std::string> runs;
    for (const char* m : {"Longs(0)",    "Longs(1)",      "Longs(6)",      "Reals(1)",     "Reals(5)",   "Texts(1)",
                          "Texts(4)",    "Flags(0)",      "Flags(7)",      "Process(0)",   "Process(5)", "WrongKind",
                          "PastTheEnd",  "NegativeCount", "NoArray",       "Undefined",    "Grown(0)",   "Grown(1)",
                          "Grown(1000)", "Remade(7)",     "OtherKinds(0)", "OtherKinds(5)"})
        runs.push_back(caught + "vS:=" + m + logged);
    BothWays both;
    RunStatementsBothWays(methods, runs, both, {.fBefore = "vS:=\"\"\nClear variable(vNew)"});
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(interpreted[0], "0 0,-5,0,2,4,0,;53 Longs 7;") << "an element assigned past the end";
    EXPECT_EQ(interpreted[2], "0 0,-5,0,6,8,10,12,2,4,0,;") << "reals appended rounded half to even";
    EXPECT_EQ(interpreted[6], "0 4,t2,t3,in,t4;");
    EXPECT_EQ(interpreted[8], "0 7/3/6;");
    EXPECT_EQ(interpreted[10], "0 17/6/y;");
    EXPECT_EQ(std::vector<std::string>(interpreted.begin() + 11, interpreted.begin() + 16),
              (std::vector<std::string>{"0 1;54 WrongKind 2;", "0 2;53 PastTheEnd 2;", "0 2;59 NegativeCount 2;",
                                        "0 1;54 NoArray 2;54 NoArray 3;", "0 2/4;"}));
    EXPECT_EQ(interpreted[18], "0 501/374743/2001/563062.5/-7;");
    EXPECT_EQ(interpreted[19], "0 1,2,0,4,5,0,7,2;") << "a process array cleared and made again in the loop";
    EXPECT_EQ(interpreted[20] + interpreted[21], "0 2/-3/0;53 OtherKinds 7;0 7/-3/-15536;53 OtherKinds 7;")
        << "integers appended cut to 16 bits; a deletion past the end";
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// Declared locals of each kind, with the arithmetic compiled code does in
// integer registers on longints: sums and products past the longint range
// (cut to 32 bits as the interpreter's conversion cuts them), products too
// large to stay whole in reals (done in reals), modulos of negative numbers
// and by rounded divisors, divisions by 0, and For loops up, down, by steps
// rounded and to ends that are not whole, each as the interpreter gives it.
TEST_F(OwnCompiler, DeclaredLocalsOfEachKindRunCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"Loop", "Declare longint($1;$0;$s;$i)\n$s:=0\nFor ($i;1;$1)\n$s:=$s+(($i%7)*3)\nEnd for\n$0:=$s\n"},
        {"Overflow", "Declare longint($1;$s;$i)\n$s:=2147483000\nFor ($i;1;$1)\n$s:=$s+($i*100)\nEnd for\n"
                     "$0:=Value to text($s)\n"},
        {"Products", "Declare longint($1;$a;$b;$c;$d;$e)\n$a:=$1\n$b:=$a*$a\n$c:=($a*3)*3\n"
                     "$d:=(($a*1000)*1000)*1000\n$e:=$a*-1\n$e:=$e-$a-2147483647\n"
                     "$0:=Value to text($b)+\"/\"+Value to text($c)+\"/\"+Value to text($d)+\"/\"+Value to text($e)\n"},
        {"Modulos", "Declare longint($1;$a;$m;$n;$p;$q)\n$a:=$1\n$m:=($a%7)+($a%-3)\n$n:=$a%2.5\n"
                    "$p:=($a*1000000)%7\n$q:=(0-$a)%5\n$0:=Value to text($m)+\"/\"+Value to text($n)+\"/\"+"
                    "Value to text($p)+\"/\"+Value to text($q)\n"},
        {"Divisions",
         "Declare longint($1;$a;$q;$r;$z;$w)\n$a:=$1\n$q:=$a\\3\n$z:=$a\\0\n$r:=$a/0\n$w:=$a/4\n"
         "$0:=Value to text($q)+\"/\"+Value to text($z)+\"/\"+Value to text($r)+\"/\"+Value to text($w)\n"},
        {"Loops", "Declare longint($1;$i;$n)\n$n:=0\nFor ($i;$1;1;-1)\n$n:=$n+$i\nEnd for\n"
                  "For ($i;1;$1;2.5)\n$n:=$n+100\nEnd for\nFor ($i;1;2.9999999)\n$n:=$n+1000\nEnd for\n"
                  "For ($i;1;$1+0.5)\n$n:=$n+10000\nEnd for\nFor ($i;5;-1e300)\n$n:=$n+1\nEnd for\n"
                  "For ($i;3;1e300;-1)\n$n:=$n+1\nEnd for\nFor ($i;-2;1500000000;1e9)\n$n:=$n+100000\nEnd "
                  "for\n$0:=Value to text($n)+\"/\"+Value to text($i)\n"},
        // Real counters by steps known only as the loop runs: up, down
        // and the wrong way (no pass), each to its end with the tolerance.
        {"RealSteps", "$n:=0\nFor ($i;1;4;$1)\n$n:=$n+$i\nEnd for\n$n:=($n*10)+$i\nFor ($i;4;1;0-$1)\n"
                      "$n:=($n*10)+$i\nEnd for\nFor ($i;0;0.9999995;$1/4)\n$n:=$n+1\nEnd for\n"
                      "$0:=Value to text($n)+\"/\"+Value to text($i)\n"},
        // A loop of numbers alone (its reals held in registers as it
        // runs): its locals after it, a division by 0, a modulo of a value
        // past 64 bits (the runtime's rounding) and an element past the
        // end (a caught error) in its passes.
        {"HeldLoop", "Declare real array($a;2)\n$a{1}:=0.5\n$s:=0\n$t:=1\n$w:=0\nFor ($i;1;$1)\n"
                     "$s:=$s+(($i%7)*3)\n$t:=$t*1.5\n$u:=$s/($i-3)\n$v:=($t*1e12)%5\n$w:=$w+$a{$i}\n"
                     "$a{1}:=$a{1}+$i\nEnd for\n$0:=Value to text($s)+\"/\"+Value to text($t)+\"/\"+"
                     "Value to text($u)+\"/\"+Value to text($v)+\"/\"+Value to text($w)+\"/\"+Value to text($i)+"
                     "\"/\"+Value to text($a{1})\n"},
        {"HeldWhile", "Declare real array($a;3)\n$s:=0\n$i:=1\n$q:=0\nWhile ($i<=$1)\n$s:=$s+($i*3)\n$i:=$i+1\n"
                      "$q:=$q+($s%($i-4))\n$a{$i}:=$s\nEnd while\n$0:=Value to text($s)+\"/\"+Value to text($i)+"
                      "\"/\"+Value to text($q)+\"/\"+Value to text($a{3})\n"},
        {"Kinds", "Declare real($r)\nDeclare boolean($b)\nDeclare text($t)\nDeclare longint($l)\n$r:=$1/3\n"
                  "$r:=$r*3\n$b:=($1>2)\n$t:=\"n\"+Value to text($1)\n$l:=$r+0.5\n"
                  "$0:=Value to text($r)+\"/\"+Value to text($b)+\"/\"+$t+\"/\"+Value to text($l)\n"},
        {"catcher", kCatcher}};
    const std::string caught = "<>vLog:=\"\"\nOn error call(\"catcher\")\n";
    const std::string logged = "\nOn error call(\"\")\nvS:=vS+\";\"+<>vLog";
    std::vector<std::string> runs;
    for (const char* m : {"Value to text(Loop(0))",
                          "Value to text(Loop(10))",
                          "Value to text(Loop(1000))",
                          "Overflow(3)",
                          "Overflow(20)",
                          "Products(7)",
                          "Products(-46341)",
                          "Products(2147483647)",
                          "Modulos(-17)",
                          "Modulos(2147483647)",
                          "Modulos(-2147483648)",
                          "Divisions(-7)",
                          "Divisions(2147483647)",
                          "Loops(0)",
                          "Loops(7)",
                          "Kinds(2)",
                          "Kinds(7)",
                          "RealSteps(1)",
                          "RealSteps(1.5)",
                          "RealSteps(-1)",
                          "HeldLoop(4)",
                          "HeldLoop(80)",
                          "HeldWhile(0)",
                          "HeldWhile(6)"})
        runs.push_back(caught + "vS:=" + m + logged);
    BothWays both;
    RunStatementsBothWays(methods, runs, both);
    const std::vector<std::string>& interpreted = both.fInterpreted;
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(interpreted[2], "0 9009;");
    EXPECT_EQ(interpreted[4], "0 -2147463296;") << "a sum past the longint range cut to 32 bits";
    EXPECT_EQ(interpreted[5], "0 49/63/-1589934592/2147483635;");
    EXPECT_EQ(interpreted[7], "0 1/2147483639/-1000000000/-2147483645;") << "longint products wrap";
    EXPECT_EQ(interpreted[8], "0 -5/-1/-3/2;") << "remainders of the sign of the number, by a divisor rounded";
    EXPECT_EQ(interpreted[11], "0 -3/0/0/-2;") << "the floor of a real quotient; a division by 0 gives 0";
    EXPECT_EQ(interpreted[14], "0 273428/1999999998;");
    EXPECT_EQ(interpreted[16], "0 7/True/n7/8;");
    EXPECT_EQ(interpreted[17] + interpreted[18] + interpreted[19], "0 1054326/1.25;0 80929/1.125;0 1/0;")
        << "a last pass within the tolerance; no pass the wrong way";
    EXPECT_EQ(interpreted[20], "0 30/5.0625/30/-4/0.5/5/10.5;53 HeldLoop 11;53 HeldLoop 11;");
    EXPECT_EQ(interpreted[21].rfind("0 711/1.222645980557e+14/9.233766233766/0/0.5/81/3240.5;53 HeldLoop 11;", 0), 0u)
        << interpreted[21];
    EXPECT_EQ(interpreted[22] + interpreted[23],
              "0 0/1/0/0;0 63/7/2/9;53 HeldWhile 9;53 HeldWhile 9;53 HeldWhile 9;53 HeldWhile 9;");
    EXPECT_GE(both.fLoaded, methods.size() - 1);
}

// Locals a loop that never runs leaves unassigned are undefined after it,
// and elements read past the end of an array inside an expression fail
// as the interpreter fails them, local arrays and process arrays alike.
TEST_F(OwnCompiler, LocalsALoopNeverAssignsAndElementsPastTheEndRunCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"ForNever", "For ($i;1;$1)\n$x:=$i*2\nEnd for\n$0:=Value to text(Value type($x))+\"/\"+Value to text($x)\n"},
        {"WhileNever", "$i:=0\nWhile ($i<$1)\n$i:=$i+1\n$x:=$i/2\nEnd while\n"
                       "$0:=Value to text(Value type($x))+\"/\"+Value to text($x)\n"},
        {"SumAfter", "For ($i;1;$1)\n$x:=$i\nEnd for\n$y:=$x+1\n$0:=Value to text($y)\n"},
        {"TextNever", "For ($i;1;$1)\n$t:=\"a\"+Value to text($i)\nEnd for\n"
                      "$0:=Value to text(Value type($t))+\"/\"+$t\n"},
        {"IfNever", "If ($1>0)\n$x:=3\nEnd if\n$0:=Value to text(Value type($x))+\"/\"+Value to text($x)\n"},
        {"LocalPast", "Declare longint array($a;2)\n$a{1}:=4\n$s:=$a{$1}+1\n$0:=Value to text($s)\n"},
        {"LocalPastNested", "Declare real array($a;2)\n$s:=7\n$s:=($a{$1}*2)+3\n$0:=Value to text($s)\n"},
        {"LocalPastText", "Declare text array($a;2)\n$a{1}:=\"x\"\n$t:=$a{$1}+\"y\"\n$0:=\"<\"+$t+\">\"\n"},
        {"LocalPastIf", "Declare longint array($a;2)\n$s:=1\nIf ($a{$1}>0)\n$s:=2\nEnd if\n$0:=Value to text($s)\n"},
        {"LocalPastArg", "Declare longint array($a;2)\n$0:=Value to text($a{$1})\n"},
        {"ProcessPast", "Declare longint array(aQ;2)\n$s:=aQ{$1}+1\n$0:=Value to text($s)\n"},
        {"NumberBack", "For ($i;1;$1)\n$x:=$i\nEnd for\n$0:=$x\n"},
        {"TextBack", "For ($i;1;$1)\n$t:=\"t\"\nEnd for\n$0:=$t\n"},
        {"UsesTextBack", "$0:=\"<\"+TextBack($1)+\">\"\n"},
    };
    std::vector<std::string> calls;
    for (const char* c : {"ForNever(0)",
                          "ForNever(3)",
                          "WhileNever(0)",
                          "WhileNever(3)",
                          "SumAfter(0)",
                          "SumAfter(2)",
                          "TextNever(0)",
                          "TextNever(2)",
                          "IfNever(0)",
                          "IfNever(1)",
                          "LocalPast(1)",
                          "LocalPast(5)",
                          "LocalPast(-1)",
                          "LocalPastNested(3)",
                          "LocalPastText(3)",
                          "LocalPastIf(3)",
                          "LocalPastArg(3)",
                          "ProcessPast(1)",
                          "ProcessPast(3)",
                          "Value to text(NumberBack(0))",
                          "Value to text(NumberBack(2))",
                          "TextBack(0)",
                          "TextBack(1)",
                          "UsesTextBack(0)",
                          "UsesTextBack(2)"})
        calls.emplace_back(c);
    std::vector<std::string> interpreted, compiled;
    size_t loaded = 0;
    RunBothWays(methods, calls, interpreted, compiled, loaded);
    ASSERT_EQ(compiled.size(), calls.size());
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(compiled[i], interpreted[i]) << calls[i];
    EXPECT_EQ(interpreted[0] + interpreted[4] + interpreted[8], "0 5/;0 ;15 SumAfter 4;0 5/;")
        << "undefined after a loop or a branch never taken";
    EXPECT_EQ(interpreted[11] + interpreted[13], "0 ;53 LocalPast 3;0 7;53 LocalPastNested 3;")
        << "a failed element read leaves the local as it was";
    EXPECT_EQ(interpreted[14], "15 ") << "the text operator of an undefined local stops the caller";
    EXPECT_GE(loaded, methods.size());
}

// Process and interprocess arrays appended to and read back in loops, as
// compiled code does it on the variables' entries: through many growths,
// numbers of the other kind, arrays of other kinds, a variable made again
// between passes, a callee appending to the array its caller appends to and
// reads, and elements outside the array.
TEST_F(OwnCompiler, ProcessArraysAppendedAndReadInLoopsRunCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"Grow", "Declare longint array(aG;0)\nDeclare real array(<>rG;0)\nFor ($i;1;$1)\nAppend to array(aG;$i*3)\n"
                 "Append to array(<>rG;$i)\nAppend to array(<>rG;$i/4)\nEnd for\n$s:=0\n$t:=0\n"
                 "For ($i;0;Array length(aG))\n$s:=$s+aG{$i}\nEnd for\nFor ($i;1;Array length(<>rG))\n"
                 "$t:=$t+<>rG{$i}\nEnd for\n$0:=Value to text($s)+\"/\"+Value to text($t)+\"/\"+"
                 "Value to text(Array length(<>rG))\n"},
        {"Rounded", "Declare longint array(aL;0)\nFor ($i;1;$1)\nAppend to array(aL;$i/2)\nEnd for\n$s:=\"\"\n"
                    "For ($i;1;Array length(aL))\n$s:=$s+Value to text(aL{$i})+\",\"\nEnd for\n$0:=$s\n"},
        {"Kinds", "Declare text array(aT;0)\nDeclare integer array(aW;0)\nFor ($i;1;$1)\nAppend to array(aT;$i)\n"
                  "Append to array(aW;$i*20000)\nEnd for\n$0:=Value to text(Array length(aT))+\"/\"+aT{1}+\"/\"+"
                  "Value to text(aW{$1})\n"},
        {"AsLongint", "Declare real array(aR;0)\nDeclare longint($l)\nFor ($i;1;$1)\nAppend to array(aR;$i+0.5)\n"
                      "$l:=$l+aR{$i}\nEnd for\n$0:=Value to text($l)\n"},
        {"Remake", "$s:=0\nFor ($i;1;$1)\nIf ($i%4=1)\nClear variable(aM)\nDeclare longint array(aM;0)\nEnd if\n"
                   "Append to array(aM;$i)\n$s:=$s+aM{Array length(aM)}+(Array length(aM)*100)\nEnd for\n"
                   "$0:=Value to text($s)\n"},
        {"Helper", "Append to array(aH;$1*10)\n$0:=aH{Array length(aH)}\n"},
        {"Shared",
         "Declare longint array(aH;0)\n$s:=0\nFor ($i;1;$1)\nAppend to array(aH;$i)\n$s:=$s+Helper($i)+aH{$i}\n"
         "End for\n$0:=Value to text($s)+\"/\"+Value to text(Array length(aH))\n"},
        {"Outside", "Declare real array(aO;0)\n$s:=1\nFor ($i;1;$1)\nAppend to array(aO;$i)\nEnd for\n"
                    "$s:=$s+aO{$1+1}\n$t:=aO{-1}\n$0:=Value to text($s)+\"/\"+Value to text(aO{0})\n"},
        {"NotArray", "aN:=5\n$s:=aN{1}\nAppend to array(aN;1)\n$0:=Value to text(aN)\n"},
        // Sums, differences, products and quotients of a local and the
        // elements of arrays whose kind changes between passes (numbers,
        // texts), into the local itself and into another, with elements
        // outside the array.
        {"Operators",
         "$s:=0.5\n$p:=1\n$q:=1000\n$t:=\"\"\nFor ($i;0;$1)\nCase of\n: ($i%3=0)\n"
         "Declare longint array(aK;$1)\n: ($i%3=1)\nDeclare real array(aK;$1)\nElse\n"
         "Declare text array(aK;$1)\nEnd case\naK{$i}:=$i+1\n$s:=$s+aK{$i}\n$p:=$p*aK{$i}\n"
         "$q:=$q-aK{$i}\n$q:=$q/aK{$i}\n$t:=$s-aK{$i}\nEnd for\n$s:=$s+aK{$1+1}\n"
         "$0:=Value to text($s)+\"/\"+Value to text($p)+\"/\"+Value to text($q)+\"/\"+Value to text($t)\n"},
        {"TextSum", "$s:=\"a\"\nDeclare text array(aX;2)\naX{1}:=\"b\"\nFor ($i;1;2)\n$s:=$s+aX{$i}\nEnd for\n"
                    "Declare real array(aX;2)\naX{2}:=2.5\n$n:=1\nFor ($i;1;2)\n$n:=$n+aX{$i}\nEnd for\n"
                    "$0:=$s+\"/\"+Value to text($n)\n"},
    };
    std::vector<std::string> calls;
    for (const char* c :
         {"Grow(0)", "Grow(1)", "Grow(5000)", "Rounded(7)", "Kinds(3)", "AsLongint(4)", "Remake(10)", "Shared(6)",
          "Outside(0)", "Outside(3)", "NotArray", "Operators(1)", "Operators(5)", "TextSum"})
        calls.emplace_back(c);
    std::vector<std::string> interpreted, compiled;
    size_t loaded = 0;
    RunBothWays(methods, calls, interpreted, compiled, loaded);
    ASSERT_EQ(compiled.size(), calls.size());
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(compiled[i], interpreted[i]) << calls[i];
    EXPECT_EQ(interpreted[2], "0 37507500/15628125/10000;");
    EXPECT_EQ(interpreted[3], "0 0,1,2,2,2,3,4,;") << "reals appended to longints rounded half to even";
    EXPECT_EQ(interpreted[6] + interpreted[7], "0 2355;0 276/12;");
    EXPECT_EQ(interpreted[11] + interpreted[13], "0 3.5/2/498.5/1.5;53 Operators 21;0 ab/3.5;");
    EXPECT_GE(loaded, methods.size());
}

// Local arrays of the kinds compiled code keeps among the interpreter's
// locals (integers, dates, times, pointers, pictures, BLOBs and objects):
// declared, written, read, appended to, inserted in and deleted
// from, and elements outside them, each as the interpreter does it.
TEST_F(OwnCompiler, LocalArraysOfOtherKindsRunCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"Integers",
         "Declare integer array($w;2)\n$w{1}:=40000\n$w{2}:=-3\nFor ($i;1;$1)\nAppend to array($w;$i*1000)\n"
         "End for\nInsert array elements($w;1;2)\nDelete array elements($w;Array length($w))\n$s:=0\n"
         "For ($i;1;Array length($w))\n$s:=$s+$w{$i}\nEnd for\n$0:=Value to text(Array length($w))+\"/\"+"
         "Value to text($s)+\"/\"+Value to text($w{3})\n"},
        {"Dates", "Declare date array($d;1)\n$d{1}:=!2024-02-28!\nFor ($i;1;$1)\nAppend to array($d;$d{$i}+1)\n"
                  "End for\n$0:=Value to text(Array length($d))+\"/\"+Value to text($d{Array length($d)})+\"/\"+"
                  "Value to text($d{1}-$d{0})\n"},
        {"Times", "Declare time array($t;0)\nFor ($i;1;$1)\nAppend to array($t;?01:00:00?+$i)\nEnd for\n"
                  "Delete array elements($t;1)\n$0:=Value to text(Array length($t))+\"/\"+Value to text($t{1})+\"/\"+"
                  "Value to text($t{1}+60)\n"},
        {"Pointers", "Declare pointer array($p;0)\nvA:=1\nvB:=2\nAppend to array($p;->vA)\nAppend to array($p;->vB)\n"
                     "vA:=vA+10\n$s:=0\nFor ($i;1;Array length($p))\n$s:=$s+$p{$i}->\nEnd for\n"
                     "$0:=Value to text($s)+\"/\"+Value to text(Array length($p))\n"},
        {"Blobs", "Declare blob array($b;2)\nAppend to array($b;$b{1})\nInsert array elements($b;1)\n"
                  "$0:=Value to text(Array length($b))\n"},
        {"Pictures", "Declare picture array($g;3)\nDelete array elements($g;2)\n$0:=Value to text(Array length($g))\n"},
        {"Objects", "Declare object array($o;0)\nFor ($i;1;$1)\nAppend to array($o;Object new(\"n\";$i))\nEnd for\n"
                    "$s:=0\nFor ($i;1;Array length($o))\n$s:=$s+$o{$i}.n\nEnd for\n$0:=Value to text($s)\n"},
        {"OutOfRange", "Declare date array($d;2)\n$x:=$d{$1}\nDeclare integer array($w;2)\n$w{$1}:=4\n"
                       "Declare pointer array($p;1)\n$y:=$p{$1}\n$0:=Value to text(Array length($w))\n"},
        {"WrongKind", "Declare integer array($w;1)\nAppend to array($w;\"x\")\nDeclare date array($d;1)\n$d{1}:=5\n"
                      "$0:=Value to text(Array length($w))+\"/\"+Value to text($d{1})\n"},
    };
    std::vector<std::string> calls;
    for (const char* c : {"Integers(0)", "Integers(5)", "Dates(0)", "Dates(3)", "Times(4)", "Pointers", "Blobs",
                          "Pictures", "Objects(4)", "OutOfRange(1)", "OutOfRange(5)", "OutOfRange(-1)", "WrongKind"})
        calls.emplace_back(c);
    std::vector<std::string> interpreted, compiled;
    size_t loaded = 0;
    RunBothWays(methods, calls, interpreted, compiled, loaded);
    ASSERT_EQ(compiled.size(), calls.size());
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(compiled[i], interpreted[i]) << calls[i];
    EXPECT_EQ(interpreted[1], "0 8/-15539/-25536;") << "integers cut to 16 bits";
    EXPECT_EQ(interpreted[4] + interpreted[5], "0 3/01:00:02/3662;0 13/2;") << "times, and pointers appended";
    EXPECT_EQ(interpreted[10], "0 2;53 OutOfRange 2;53 OutOfRange 4;53 OutOfRange 6;");
    EXPECT_EQ(interpreted[12], "0 1/00/00/00;54 WrongKind 2;54 WrongKind 4;");
    EXPECT_GE(loaded, methods.size());
}

// Assignments through the pointer an array element holds, of local and
// process pointer arrays: to a variable, to a local, to an element of the
// array pointed to, with an element outside the array, a nil pointer and
// an element that holds no pointer.
TEST_F(OwnCompiler, AssignmentsThroughPointerElementsRunCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"ToVariable", "Declare pointer array($p;2)\nvA:=1\n$p{2}:=->vA\n$p{2}->:=$1\n$p{2}->:=$p{2}->+1\n"
                       "$0:=Value to text(vA)\n"},
        {"ToLocal", "$x:=1\nDeclare pointer array($p;1)\n$p{1}:=->$x\nFor ($i;1;$1)\n$p{1}->:=$x*2\nEnd for\n"
                    "$0:=Value to text($x)\n"},
        {"ToElement", "Declare longint array(aL;3)\nDeclare real array(aM;2;2)\nDeclare pointer array($p;2)\n"
                      "$p{1}:=->aL\n$p{2}:=->aM\n$p{1}->{$1}:=7.5\n$p{2}->{2}{$1}:=-1\n"
                      "$0:=Value to text(aL{2})+\"/\"+Value to text(aM{2}{2})\n"},
        {"Outside", "Declare pointer array($p;1)\nvA:=0\n$p{1}:=->vA\n$p{$1}->:=5\n$0:=Value to text(vA)\n"},
        {"Nil", "Declare pointer array($p;2)\n$p{2}->:=3\n$0:=\"after\"\n"},
        {"NoPointer", "Declare longint array(aN;2)\naN{1}->:=3\nDeclare text array(aT;1)\naT{1}->:=4\n"
                      "$0:=\"after\"\n"},
        {"Process", "Declare pointer array(aP;0)\nvB:=\"\"\nvC:=\"\"\nAppend to array(aP;->vB)\n"
                    "Append to array(aP;->vC)\nFor ($i;1;Array length(aP))\naP{$i}->:=\"t\"+Value to text($i*$1)\n"
                    "End for\n$0:=vB+\"/\"+vC\n"},
    };
    std::vector<std::string> calls;
    for (const char* c : {"ToVariable(4)", "ToLocal(3)", "ToElement(2)", "ToElement(3)", "ToElement(5)", "Outside(1)",
                          "Outside(2)", "Outside(-1)", "Nil", "NoPointer", "Process(3)"})
        calls.emplace_back(c);
    std::vector<std::string> interpreted, compiled;
    size_t loaded = 0;
    RunBothWays(methods, calls, interpreted, compiled, loaded);
    ASSERT_EQ(compiled.size(), calls.size());
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(compiled[i], interpreted[i]) << calls[i];
    EXPECT_EQ(interpreted[0] + interpreted[1], "0 5;0 8;");
    EXPECT_EQ(interpreted[4], "0 8/0;53 ToElement 6;53 ToElement 7;") << "past the end of the array pointed to";
    EXPECT_EQ(interpreted[6] + interpreted[8], "0 0;53 Outside 4;0 after;85 Nil 2;");
    EXPECT_EQ(interpreted[9], "0 after;85 NoPointer 2;85 NoPointer 4;") << "an element that holds no pointer";
    EXPECT_GE(loaded, methods.size());
}

// String arrays (the length first) of locals and process variables:
// declared, written, read back, appended to, inserted in and deleted
// from, declared again, texts longer than the length, elements outside
// the array and values of another kind.
TEST_F(OwnCompiler, StringArraysRunCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"Local", "Declare string array(5;$s;2)\n$s{1}:=\"abcdefgh\"\n$s{2}:=\"x\"\nAppend to array($s;\"yz\"+$s{2})\n"
                  "Insert array elements($s;1)\nDelete array elements($s;Array length($s))\n$t:=\"\"\n"
                  "For ($i;0;Array length($s))\n$t:=$t+\"<\"+$s{$i}+\">\"\nEnd for\n"
                  "$0:=Value to text(Array length($s))+\"/\"+$t+\"/\"+Value to text(Length of a text($s{2}))\n"},
        {"Again", "Declare string array($1;$s;2)\n$s{1}:=\"keep\"\nDeclare string array($1;$s;3)\n"
                  "$0:=Value to text(Array length($s))+\"/\"+$s{1}+\"/\"+$s{3}\n"},
        {"Outside", "Declare string array(3;$s;2)\n$s{$1}:=\"q\"\n$t:=$s{$1}+\"!\"\n$0:=$t\n"},
        {"WrongKind", "Declare string array(3;$s;1)\n$s{1}:=5\nAppend to array($s;!2024-01-02!)\n"
                      "$0:=Value to text(Array length($s))+\"/\"+$s{1}\n"},
        {"Process", "Declare string array(3;aS;1)\naS{1}:=\"long\"\nFor ($i;1;$1)\nAppend to array(aS;\"e\"+"
                    "Value to text($i))\nEnd for\n$0:=Value to text(Array length(aS))+\"/\"+aS{1}+\"/\"+"
                    "aS{Array length(aS)}\n"},
        {"Characters", "Declare string array(4;$s;1)\n$s{1}:=\"abcd\"\n$s{1}[[2]]:=\"Z\"\n$0:=$s{1}\n"},
    };
    std::vector<std::string> calls;
    for (const char* c : {"Local", "Again(4)", "Again(40)", "Outside(2)", "Outside(3)", "Outside(-1)", "WrongKind",
                          "Process(0)", "Process(3)", "Characters"})
        calls.emplace_back(c);
    std::vector<std::string> interpreted, compiled;
    size_t loaded = 0;
    RunBothWays(methods, calls, interpreted, compiled, loaded);
    ASSERT_EQ(compiled.size(), calls.size());
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(compiled[i], interpreted[i]) << calls[i];
    EXPECT_EQ(interpreted[0], "0 3/<><><abcdefgh><x>/8;") << "texts kept whole, as the interpreter keeps them";
    EXPECT_EQ(interpreted[1], "0 3/keep/;") << "declared again, the elements kept";
    EXPECT_EQ(interpreted[4], "15 ") << "an element outside the array stops the caller";
    EXPECT_EQ(interpreted[6], "0 1/;54 WrongKind 2;54 WrongKind 3;");
    EXPECT_GE(loaded, methods.size());
}

// Parameters read and assigned by an expression (${i}): a method that reads
// them so takes any number of parameters, from interpreted and compiled
// callers, each of any kind; a number past the call reads nothing; a For
// counter such a line names counts as interpreted (changed by the body,
// read after the loop).
TEST_F(OwnCompiler, ParametersReadByAnExpressionRunCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"SumAll", "$s:=0\nFor ($i;1;Parameter count)\n$s:=$s+${$i}\nEnd for\n$0:=$s+($i*100)\n"},
        {"Second", "$0:=${2}\n"},
        {"SetThird", "${1+2}:=${1}*2\n$0:=$3\n"},
        {"SkipOdd", "$s:=\"\"\nFor ($i;1;Parameter count)\n$s:=$s+Value to text(${$i})\n$i:=$i+1\nEnd for\n"
                    "$0:=$s+\"/\"+Value to text($i)\n"},
        {"CallsThem", "$0:=SumAll(4;5;6;7)+Second(\"a\";8)\n"},
    };
    const std::vector<std::string> runs = {
        "vS:=Value to text(SumAll(1;2;3))",
        "vS:=Value to text(Second(1;5))",
        "vS:=Value to text(Second(1;\"t\"))",
        "vS:=Value to text(Second(1))",
        "vS:=Value to text(SetThird(21;0;0))",
        "vS:=Value to text(CallsThem)",
        "vS:=Value to text(SumAll(1;\"x\"))",
        "vS:=SkipOdd(1;2;3;4;5)",
        "vS:=SkipOdd",
    };
    BothWays both;
    RunStatementsBothWays(methods, runs, both);
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(both.fInterpreted,
              (std::vector<std::string>{"0 406", "0 5", "0 t", "0 ", "0 42", "0 530", "15 ", "0 135/7", "0 /1"}));
    EXPECT_GT(both.fLoaded, 0u);
}

// Date and time parameters on lines the interpreter runs: the line reads
// them as the code holds them (converted by their declaration) and what
// it assigns them is what the code reads after it; one not passed stays
// undefined.
TEST_F(OwnCompiler, DateAndTimeParametersOnLinesTheInterpreterRunsRunCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"DayAfter", "Declare date($1)\n$0:=${1}+1\n"},
        {"MovedOn", "Declare date($1)\n${1}:=${1}+2\n$0:=$1-!2024-01-01!\n"},
        {"Converted", "Declare date($1)\n$0:=Value type(${1})\n"},
        {"Later", "Declare time($1)\n$0:=${1}+60\n"},
        {"Mixed", "Declare date($2)\n$0:=Value to text(${1})+\"/\"+Value to text($2-${3})\n"},
    };
    const std::vector<std::string> runs = {
        "vS:=Value to text(DayAfter(!2024-02-28!))",
        "vS:=Value to text(MovedOn(!2024-02-28!))",
        "vS:=Value to text(Converted(\"x\"))",
        "vS:=Value to text(Later(?01:00:00?))",
        "vS:=Value to text(DayAfter)",
        "vS:=Mixed(7;!2024-03-01!;!2024-02-01!)",
    };
    BothWays both;
    RunStatementsBothWays(methods, runs, both);
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(both.fInterpreted, (std::vector<std::string>{"0 2/29/24", "0 60", "0 4", "0 3660", "15 ", "0 7/29"}));
    EXPECT_GT(both.fLoaded, 0u);
}

// Conditions and bounds the interpreter computes (an If, a case, a While,
// an Until and a For whose line reads a parameter by an expression): each
// test runs the line's condition again; one that gives no Boolean raises
// the interpreter's error; a For's bounds are computed once, the counter
// counted as interpreted.
TEST_F(OwnCompiler, ConditionsTheInterpreterComputesRunCompiledAsInterpreted)
{
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"Pick", "If (${1}>2)\n$0:=\"big\"\nElse\n$0:=\"small\"\nEnd if\n"},
        {"Which", "$k:=2\nCase of\n: ($1=1)\n$0:=\"one\"\n: (${$k}=\"b\")\n$0:=\"b second\"\nElse\n$0:=\"other\"\n"
                  "End case\n"},
        {"Loop", "$n:=0\nWhile (${1}>$n)\n$n:=$n+1\nEnd while\n$m:=0\nRepeat\n$m:=$m+1\nUntil (${1}<=$m)\n"
                 "$0:=$n+($m*100)\n"},
        {"NotBool", "If (${1})\n$0:=1\nEnd if\n"},
        {"Bounded", "$s:=\"\"\nFor ($i;${1};${2};${3})\n$s:=$s+Value to text($i)+\",\"\nEnd for\n"
                    "$0:=$s+Value to text($i)\n"},
        {"MixedBound", "$s:=0\nFor ($k;1;${1}+(2*1))\n$s:=$s+$k\nEnd for\n$0:=$s\n"},
        // A For each's collection and bounds read by an expression: computed
        // before the loop, whose iterator is the code's.
        {"Each", "$s:=\"\"\nFor each ($e;${1})\n$s:=$s+Value to text($e)+\",\"\nEnd for each\n$0:=$s\n"},
        {"EachBetween", "$k:=3\n$s:=\"\"\nFor each ($e;$1;${2};${$k})\n$s:=$s+Value to text($e)+\",\"\n"
                        "End for each\n$0:=$s+Value to text($k)\n"},
        {"EachName", "$s:=\"\"\nFor each ($n;${1}) While (Length of a text($s)<2)\n$s:=$s+$n\nEnd for each\n$0:=$s\n"},
    };
    const std::vector<std::string> runs = {
        "vS:=Pick(3)",
        "vS:=Pick(1)",
        "vS:=Which(1)",
        "vS:=Which(2;\"b\")",
        "vS:=Which(2;\"c\")",
        "vS:=Value to text(Loop(4))",
        "vS:=Value to text(Loop(0))",
        "vS:=Value to text(NotBool(3))",
        "vS:=Value to text(NotBool(True))",
        "vS:=Bounded(1;5;2)",
        "vS:=Bounded(5;1;-1)",
        "vS:=Bounded(1;0;1)",
        "vS:=Value to text(MixedBound(3))",
        "vS:=Each(New json array(1;\"two\";3))",
        "vS:=Each(New json array)",
        "vS:=Each(3)",
        "vS:=EachBetween(New json array(10;20;30;40);1;3)",
        "vS:=EachBetween(New json array(10;20;30;40);2)",
        "vS:=EachName(Object new(\"a\";1;\"b\";2;\"c\";3))",
    };
    BothWays both;
    RunStatementsBothWays(methods, runs, both);
    ExpectSameBothWays(both, runs);
    EXPECT_EQ(both.fInterpreted,
              (std::vector<std::string>{"0 big", "0 small", "0 one", "0 b second", "0 other", "0 404", "0 100", "55 ",
                                        "0 1", "0 1,3,5,7", "0 5,4,3,2,1,0", "0 1", "0 15", "0 1,two,3,", "0 ", "314 ",
                                        "0 20,30,3", "0 30,40,3", "0 ab"}));
    EXPECT_GT(both.fLoaded, 0u);
}
