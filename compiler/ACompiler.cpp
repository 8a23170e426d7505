// The compiler object: loading the library, the option sets, the compile
// of the language command and of one project, and where errors go.
#include "compiler/ACompiler.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "prefs/V8ZSettingsGeneralKeys.h"
#include "compiler/detail/ACompilerTask.h"
#include "compiler/ACompilerWindow.h"
#include "compiler/runtime/detail/VCompiledCodeOpening.h"
#include "compiler/VCompilerLibrary.h"
#include "compiler/detail/Z8Cto8Z.h"
#include "compiler/sdk/Z8CInterface.h"
#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "database/VDBVirtualNames.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "methods/V8ZRepository.h"
#include "methods/V8ZRepository_resource.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "database/V8ZUserLockManager.h"
#include "platform/ipc/VTask.h"
#include "resources/CPseudoResContainer.h"
#include "resources/VCompiledCodeResources.h"
#include "platform/core/VBlob.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VLibrary.h"
#include "platform/core/VLog.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/VLocalizedStrings.h"

using namespace ovak;

namespace {

// Loads the compiler library, turns settings or command options into compiler projects, and runs
// them in one of two ways. The language command and the opening of a database call CompileProject
// directly and wait for its result, while the design commands go through _Compile, which starts
// the attached task and returns. CompileProject surrounds the library's work with the bookkeeping
// that tells whether stored code still matches its sources. Both ways share the error list and the
// code descriptors, which are emptied before a run, so one object serves one compile at a time.
constexpr OsType kCompilerCommand = FourCC("COMP");
// The alert of a library without entry point: list 190, item 1; the
// confirmation of a compile over valid code, 4; no method to compile, 56.
constexpr int kCompilerAlertList = 190;
constexpr int kConfirmRecompile = 4;
constexpr int kAlertNoMethod = 56;
// The architecture whose compiled code a compile replaces.
constexpr int32_t kCurrentArchitecture = 1;
constexpr uint32_t kCountedCodeKind = FourCC("CC8Z");

// The legacy compiler settings of binary structures up to version 18: the
// options block read by the library, and five 32-byte slots of typing
// method names (a length byte, then UTF-8).
constexpr unsigned char kLastLegacySettingsVersion = 18;
constexpr uint32_t kLegacyOptionsKind = FourCC("comp");
constexpr uint32_t kLegacyMethodNamesKind = FourCC("CMN#");
constexpr size_t kLegacyNameSlotSize = 32;

// Option numbers of a compiler project.
enum : int32_t {
    // The numbers are passed unchanged to the library's projects through SetOption and GetOption,
    // so they are part of its interface and cannot be renumbered here.
    kOptCodeGeneration = 1,
    kOptCodeGeneration2 = 2,
    kOptThree = 3,
    kOptWarningLevel = 4,
    kOptTypingMethods = 5,
    // Options 6 and 7 together hold the three-way compilation path, as "path > 1" and "path < 3".
    // Path 1 gives 0 and 1, path 2 gives 1 and 1, path 3 gives 1 and 0. ConvertSettings reads the
    // pair back the same way.
    kOptPathAbove1 = 6,
    kOptPathBelow3 = 7,
    kOptRangeChecking = 8,
    kOptOptimisation = 9,
    kOptButtonType = 10,
    kOptNumericType = 11,
    kOptTwelve = 12,
    kOptInitLocals = 13,
    kOptFourteen = 14,
    kOptSymbolsFile = 15,
    kOptUnicode = 16,
    kOptAllVariables = 17,
    kOptIntel32 = 18,
    kOptIntel64 = 19,
    kOptErrorsFile = 20,
    kOptDotSyntax = 21,
};

// The JSON keys of the language command's options after the architecture
// keys, in the order they are applied.
struct ACompilerJSONOption {
    const char* fKey;
    int32_t fOption;
};
constexpr ACompilerJSONOption kJSONOptionsAfterArch[] = {
    {"warningLevel", kOptWarningLevel},          {"initializeLocalVariables", kOptInitLocals},
    {"rangeChecking", kOptRangeChecking},        {"optimisation", kOptOptimisation},
    {"defaultTypeForNumerics", kOptNumericType}, {"defaultTypeForButtons", kOptButtonType},
    {"generateSymbolsFile", kOptSymbolsFile},    {"generateErrorsFile", kOptErrorsFile},
};

// A number property of the options, truncated to an int; false when the
// key is missing or not a number.
bool acomp_JSONInt(const VJSONObject* inOptions, const char* inKey, int32_t& outValue)
{
    // On false outValue keeps its former content, so callers must test the result before using it.
    VJSONValue value;
    if (!inOptions->GetProperty(VString(inKey), value) || !value.IsNumber())
        return false;
    const double number = value.GetNumber();
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too. Converting a double outside the int range would be undefined. Inside it the
    // fraction is cut: 2.9 gives 2 and -2.9 gives -2.
    if (!(number >= -2147483648.0 && number <= 2147483647.0))
        return false;
    outValue = int32_t(number);
    return true;
}

void acomp_Set(IZ8CProject* inProject, std::initializer_list<int32_t> inOptions, int32_t inValue)
{
    for (int32_t option : inOptions)
        inProject->SetOption(option, inValue);
}

// Decides whether a compile writes anything. Typing and syntax projects have both options at 0, so
// CompileProject leaves the stored code and its record alone for them.
bool acomp_GeneratesCode(IZ8CProject* inProject)
{
    return inProject->GetOption(kOptCodeGeneration) != 0 || inProject->GetOption(kOptCodeGeneration2) != 0;
}

V8ZRepository_file* acomp_FileRepository(V8ZDatabase* inDatabase)
{
    // Null for a database whose methods lie in resources as well as for no database;
    // CompileProject relies on this to tell the two kinds of storage apart.
    return inDatabase != nullptr ? dynamic_cast<V8ZRepository_file*>(inDatabase->GetRepository()) : nullptr;
}

// Tells the design process that the compiler has something to show.
void acomp_PostToDesign(int32_t inArgument)
{
    // Without a design process there is no window to inform, and the message is dropped.
    const int32_t design = db_GetDesignProcessNumber();
    if (design > 0)
        (void)Post8ZCommand(design, kCompilerCommand, 0, inArgument);
}

}   // namespace

ACompiler* ACompiler::Create(V8ZDatabase* inDatabase, std::string* outProblem)
{
    // Construction and loading are separate because loading can fail. On failure the only
    // reference is released, which runs the destructor on a partly filled object; its null tests
    // allow for that. On success the caller owns the returned reference.
    auto* compiler = new ACompiler(inDatabase);
    if (compiler->_Init(outProblem))
        return compiler;
    compiler->Release(nullptr);
    return nullptr;
}

ACompiler::ACompiler(V8ZDatabase* inDatabase) : fDatabase(inDatabase)
{
    // The window objects exist even without a database; the settings below need one, so such an
    // object stops here.
    fWindow = new ACompilerWindow(this);
    fMsgWindow = new ACompilerMsgWindow(this);
    if (fDatabase == nullptr)
        return;
    if (const VPreferences* prefs = fDatabase->GetUserPreferences())
        fErrors.SetShowWarnings(prefs->GetValue(SettingsCompiler::display_warnings));
    else
        fErrors.SetShowWarnings(SettingsCompiler::display_warnings.GetDefault());
    fWithDotSyntax = fDatabase->WithDotSyntax();
}

ACompiler::~ACompiler()
{
    // The task compiles with this object: it goes first.
    KillTask();
    // Passing null releases the dialogs this object retained, before the window objects go.
    SetWindowDialog(nullptr);
    SetMsgWindowDialog(nullptr);
    delete fWindow;
    fWindow = nullptr;
    delete fMsgWindow;
    fMsgWindow = nullptr;
    // The order matters: the interface's code lives in the library, so it is destroyed while
    // fLibrary still holds that library loaded. The callbacks go after it, because the compiler
    // was given their address in _Init.
    if (fCompiler != nullptr)
        fCompiler->Destroy();
    fCompiler = nullptr;
    fLibrary = nullptr;
    delete fCallbacks;
    fCallbacks = nullptr;
    fErrors.DisposeErrors();
    ClearCodeDescriptors();
}

bool ACompiler::_Init(std::string* outProblem)
{
    // outProblem may be null and receives a text for the caller to show or log. Failing to load
    // the library gives no alert here, while a library without the entry point also alerts the
    // user.
    fLibrary = AdoptRef(compiler_RetainLibrary(outProblem));
    if (fLibrary == nullptr)
        return false;
    auto init = reinterpret_cast<Z8C_InitProc>(fLibrary->GetProcAddress(VString(Z8C_INIT_NAME)));
    if (init == nullptr) {
        if (outProblem != nullptr)
            *outProblem = "the compiler library \"" + fLibrary->GetExecutableFile().GetPath().ToStdString() +
                          "\" was refused: it has no entry point \"" Z8C_INIT_NAME "\"";
        VString message;
        gs(message, kCompilerAlertList, 1);
        attention(message, nullptr);
        return false;
    }
    // Created before init is called, since the library receives the pointer there. This object
    // keeps ownership and deletes it in the destructor.
    fCallbacks = new Z8Cto8Z(this);
    // A null interface is kept as well: such a compiler builds no project.
    fCompiler = init(fCallbacks, fLibrary->MAC_GetBundleRef());
    return true;
}

I8ZCto8Z* ACompiler::GetCallbacks() const { return fCallbacks; }

// Takes over the caller's reference in every case. When the method already has a descriptor the
// first one stays and the new one is released at once, so the caller must not use its pointer
// afterwards; GetCodeDescriptor gives the one that was kept.
void ACompiler::AdoptCodeDescriptor(VCodeDescriptor* inDescriptor)
{
    if (inDescriptor == nullptr)
        return;
    auto inserted = fCodeDescriptors.emplace(inDescriptor->GetMethodID(), inDescriptor);
    if (!inserted.second)
        inDescriptor->Release(nullptr);
}

// The result is borrowed: ClearCodeDescriptors, which runs at the start of each compile, releases
// it. Null when the method has none.
VCodeDescriptor* ACompiler::GetCodeDescriptor(int32_t inID) const
{
    auto it = fCodeDescriptors.find(inID);
    return it != fCodeDescriptors.end() ? it->second : nullptr;
}

void ACompiler::ClearCodeDescriptors()
{
    for (auto& entry : fCodeDescriptors)
        entry.second->Release(nullptr);
    fCodeDescriptors.clear();
}

void ACompiler::GetCompilerMethodName(int32_t inKind, VString& outName) const
{
    // The index is the kind, 0 to 4. ConvertSettings lists the same keys in the same order for the
    // legacy slots, so the two tables must stay in step.
    static const StBagKeyWithDefault<VString, VString>* const kSuffixes[] = {
        &SettingsCompiler::MethodSuffix::variables, &SettingsCompiler::MethodSuffix::interprocess_variables,
        &SettingsCompiler::MethodSuffix::arrays,    &SettingsCompiler::MethodSuffix::interprocess_arrays,
        &SettingsCompiler::MethodSuffix::methods,
    };
    outName = VString("Compiler_");
    // An unknown kind gets the bare prefix "Compiler_" and no error.
    if (inKind < 0 || inKind >= int32_t(std::size(kSuffixes)))
        return;
    const StBagKeyWithDefault<VString, VString>& key = *kSuffixes[inKind];
    VString suffix = key.GetDefault();
    const VPreferences* settings = fDatabase != nullptr ? fDatabase->GetDatabaseSettings() : nullptr;
    // The default is assigned again when the lookup fails, so the result does not depend on what
    // GetValue left in suffix.
    if (settings != nullptr && !settings->GetValue(key, suffix))
        suffix = key.GetDefault();
    outName.AppendString(suffix);
}

// The base on which the other Build methods lay their changes. Null without a compiler interface,
// which every caller has to test. The project belongs to the caller, who must Release it.
IZ8CProject* ACompiler::BuildDefaultSettingsProject() const
{
    if (fCompiler == nullptr)
        return nullptr;
    IZ8CProject* project = fCompiler->NewProject();
    if (project == nullptr)
        return nullptr;
    acomp_Set(project, {kOptTypingMethods, kOptThree, kOptCodeGeneration2, kOptCodeGeneration, kOptPathAbove1}, 0);
    // With option 6 at 0 just above, this pair stands for compilation path 1.
    project->SetOption(kOptPathBelow3, 1);
    project->SetOption(kOptWarningLevel, 2);
    project->SetOption(kOptInitLocals, 0);
    acomp_Set(project, {kOptRangeChecking, kOptOptimisation, kOptFourteen}, 1);
    acomp_Set(project, {kOptNumericType, kOptButtonType, kOptTwelve, kOptSymbolsFile}, 0);
    return project;
}

IZ8CProject* ACompiler::BuildCompileProject(CompileProjectArch inArch) const
{
    IZ8CProject* project = BuildDefaultSettingsProject();
    if (project == nullptr)
        return nullptr;
    // Without a database the two lambdas below fall back on each key's default, so a project can
    // still be built.
    const VPreferences* settings = fDatabase != nullptr ? fDatabase->GetDatabaseSettings() : nullptr;
    auto intSetting = [settings](const StBagKeyWithDefault<int, VLong>& inKey) {
        return settings != nullptr ? settings->GetValue(inKey) : inKey.GetDefault();
    };
    auto boolSetting = [settings](const StBagKeyWithDefault<bool, VBoolean>& inKey) {
        return settings != nullptr ? settings->GetValue(inKey) : inKey.GetDefault();
    };
    const int32_t path = intSetting(SettingsCompiler::compilation_path);
    // Path 2 sets both options to 1; path 3 sets this one to 1 and the next to 0.
    project->SetOption(kOptPathAbove1, path > 1);
    project->SetOption(kOptPathBelow3, path < 3);
    // The stored settings count their choices from 1 and the options from 0, so setting 1 becomes
    // option 0. The button and numeric defaults below are shifted the same way, and
    // ConvertSettings adds the 1 back.
    project->SetOption(kOptInitLocals, intSetting(SettingsCompiler::initialize_local_variables) - 1);
    // Range checking is always on in a compile project, whatever the setting.
    project->SetOption(kOptRangeChecking, 1);
    project->SetOption(kOptSymbolsFile, boolSetting(SettingsCompiler::symbol_file));
    project->SetOption(kOptButtonType, intSetting(SettingsCompiler::default_for_button) - 1);
    project->SetOption(kOptNumericType, intSetting(SettingsCompiler::default_for_numeric) - 1);
    switch (inArch) {
        // The default architecture is the 64-bit one; both options are written in every case, so
        // nothing remains from the base project.
        case eArch_Default:
        case eArch_Intel64:
            project->SetOption(kOptIntel32, 0);
            project->SetOption(kOptIntel64, 1);
            break;
        case eArch_Intel32:
            project->SetOption(kOptIntel32, 1);
            project->SetOption(kOptIntel64, 0);
            break;
        case eArch_Both:
            project->SetOption(kOptIntel32, 1);
            project->SetOption(kOptIntel64, 1);
            break;
    }
    // Any value other than 0 makes acomp_GeneratesCode true. The typing and syntax projects, which
    // start from this one, set it back to 0.
    project->SetOption(kOptCodeGeneration, 2);
    project->SetOption(kOptUnicode, fDatabase != nullptr && fDatabase->WithUnicodeLanguageAtNextRelaunch());
    project->SetOption(kOptErrorsFile, boolSetting(SettingsCompiler::error_file));
    // Uses the value read when this object was constructed, not the database's present one.
    project->SetOption(kOptDotSyntax, fWithDotSyntax);
    return project;
}

IZ8CProject* ACompiler::BuildTypingProject(bool inAllVariables) const
{
    // Starts from the settings so that the button and numeric defaults, which influence typing,
    // are the user's. What concerns generated code is then switched off, and the path is put back
    // to 1.
    IZ8CProject* project = BuildCompileProject(eArch_Default);
    if (project == nullptr)
        return nullptr;
    project->SetOption(kOptTypingMethods, 1);
    // Not just an input for the library: IsReplaceMode reads it back from the running project.
    project->SetOption(kOptAllVariables, inAllVariables);
    acomp_Set(project, {kOptCodeGeneration2, kOptCodeGeneration, kOptPathAbove1}, 0);
    project->SetOption(kOptPathBelow3, 1);
    acomp_Set(project,
              {kOptWarningLevel, kOptInitLocals, kOptRangeChecking, kOptOptimisation, kOptFourteen, kOptSymbolsFile,
               kOptIntel32},
              0);
    project->SetOption(kOptIntel64, 1);
    return project;
}

IZ8CProject* ACompiler::BuildCheckSyntaxProject() const
{
    // Differs from the typing project in keeping the compilation path, the warning level and the
    // initialization of locals that BuildCompileProject chose, so the check follows the path set
    // for a real compile.
    IZ8CProject* project = BuildCompileProject(eArch_Default);
    if (project == nullptr)
        return nullptr;
    acomp_Set(project,
              {kOptTypingMethods, kOptCodeGeneration2, kOptCodeGeneration, kOptRangeChecking, kOptOptimisation,
               kOptSymbolsFile, kOptIntel32},
              0);
    project->SetOption(kOptIntel64, 1);
    return project;
}

IZ8CProject* ACompiler::BuildProject(const VJSONObject* inOptions) const
{
    IZ8CProject* project = BuildCompileProject(eArch_Intel64);
    if (project == nullptr)
        return nullptr;
    // The command does not inherit these two from the database's settings; they come back only
    // when its options ask for them.
    project->SetOption(kOptSymbolsFile, 0);
    project->SetOption(kOptErrorsFile, 0);
    // Without options the project follows the settings for 64-bit code, which is how
    // CompileAtOpening compiles.
    if (inOptions == nullptr)
        return project;
    int32_t value = 0;
    if (acomp_JSONInt(inOptions, "generateTypingMethods", value))
        project->SetOption(kOptTypingMethods, value);
    if (acomp_JSONInt(inOptions, "intel32", value))
        project->SetOption(kOptIntel32, value);
    if (acomp_JSONInt(inOptions, "intel64", value))
        project->SetOption(kOptIntel64, value);
    // Asking for no architecture means compiling without producing code. Since the 32-bit option
    // starts at 0, the single option "intel64": 0 is enough: both are then 0, generation is
    // switched off, and CompileProject leaves the existing code untouched.
    if (project->GetOption(kOptIntel32) == 0 && project->GetOption(kOptIntel64) == 0)
        project->SetOption(kOptCodeGeneration, 0);
    // A missing key leaves the path from the settings; the value 3 gives options 1 and 0.
    if (acomp_JSONInt(inOptions, "compilationPath", value)) {
        project->SetOption(kOptPathAbove1, value > 1);
        project->SetOption(kOptPathBelow3, value < 3);
    }
    // The values go as they are: unlike the settings, no "- 1".
    for (const ACompilerJSONOption& option : kJSONOptionsAfterArch)
        if (acomp_JSONInt(inOptions, option.fKey, value))
            project->SetOption(option.fOption, value);
    return project;
}

namespace {

std::string acomp_DatabaseName(V8ZDatabase* inDatabase)
{
    VString name;
    if (inDatabase != nullptr)
        inDatabase->GetName(name, true);
    return name.ToStdString();
}

void acomp_Log(int32_t inLevel, const std::string& inLine, V8ZDatabase* inDatabase)
{
    ILogger* logger = GetApplicationLogger();
    // Tested before the entry is built, so a level that is not logged costs no string work beyond
    // the line itself.
    if (logger == nullptr || !logger->ShouldLog(inLevel))
        return;
    VLogEntry entry(inLevel, FourCC("8zcm"), VString(inLine.c_str()));
    if (inDatabase != nullptr)
        entry.AddValue("database", VString(acomp_DatabaseName(inDatabase).c_str()));
    logger->Log(entry);
}

}   // namespace

void ACompiler::ReportProblem(V8ZDatabase* inDatabase, const std::string& inProblem, VJSONArray* outErrors)
{
    // inProblem must be a clause without a final period, since it is set between "Cannot compile:
    // " and a period, and used again in the log line. The problem is logged even when the caller
    // wants no error array, and it does not enter fErrors.
    const std::string message = "Cannot compile: " + inProblem + ".";
    acomp_Log(kLOG_ERROR, "The compile of database " + acomp_DatabaseName(inDatabase) + " failed: " + inProblem + ".",
              inDatabase);
    if (outErrors == nullptr)
        return;
    // An error without method or line, turned into JSON by the same class as the compiler's own
    // errors, so the caller's array has one form of entry throughout.
    VRefPtr<ACompilerError> error = AdoptRef(new ACompilerError(nullptr, 0, VString(), VString(message.c_str()), true));
    VRefPtr<VJSONObject> object = AdoptRef(error->CreateJSONObject());
    (void)outErrors->Push(VJSONValue(object.Get()));
}

bool ACompiler::Compile(const VJSONObject* inOptions, VJSONArray* outErrors)
{
    // Runs to the end in the calling task and does not use fTask. A missing database gives false
    // without a report.
    if (fDatabase == nullptr)
        return false;
    if (!fDatabase->IsStructureWritable()) {
        ReportProblem(fDatabase, "the database is read-only, so its compiled code cannot be written", outErrors);
        return false;
    }
    // Null means the library gave no interface or no project, and the report then names the
    // library file when there is one.
    IZ8CProject* project = BuildProject(inOptions);
    if (project == nullptr) {
        ReportProblem(
            fDatabase,
            "the compiler library \"" +
                (fLibrary != nullptr ? fLibrary->GetExecutableFile().GetPath().ToStdString() : std::string()) +
                "\" was refused: it gave no compiler",
            outErrors);
        return false;
    }
    // Keeps AddError from asking the design process to open the compiler window, as this caller
    // receives its errors through outErrors. It is set back to true below.
    fShowWindowOnError = false;
    fErrors.DisposeErrors();
    ClearCodeDescriptors();
    const bool compiled = CompileProject(project);
    // Announced only when code was really produced; a successful run with both architectures at 0
    // does not reach it.
    if (compiled && acomp_GeneratesCode(project))
        compiler_CodeGenerated(fDatabase);
    (void)fErrors.ProcessErrors();
    const std::string name = acomp_DatabaseName(fDatabase);
    const std::vector<ACompilerError*> all = fErrors.GetAllErrors();
    // Warnings do not count. A failed run that left nothing but warnings is therefore still
    // explained by ReportProblem at the end.
    const bool anyError = std::any_of(all.begin(), all.end(), [](const ACompilerError* e) { return e->IsError(); });
    if (compiled) {
        acomp_Log(kLOG_INFO, "Database " + name + " compiled.", fDatabase);
    } else if (anyError) {
        acomp_Log(kLOG_ERROR,
                  "The compile of database " + name + " failed with " + std::to_string(fErrors.GetErrorCount()) +
                      " error(s):",
                  fDatabase);
        for (const ACompilerError* error : all)
            if (error->IsError())
                acomp_Log(kLOG_ERROR, "  " + error->Describe(), fDatabase);
    }
    // Copied out before ReportProblem may add its own entry, which thus comes after the compiler's
    // messages.
    if (outErrors != nullptr)
        fErrors.GetJSONErrors(outErrors);
    fShowWindowOnError = true;
    project->Release();
    // A compile that failed without one error from the compiler still says
    // why it failed.
    if (!compiled && !anyError)
        ReportProblem(fDatabase,
                      fFailure.empty() ? "the compiler library stopped the compile without giving an error" : fFailure,
                      outErrors);
    return compiled;
}

bool ACompiler::CompileAtOpening(V8ZDatabase* inDatabase, std::string& outWhy)
{
    // Emptied first, so after true the text is empty and after false it holds a reason.
    outWhy.clear();
    std::string problem;
    // A compiler object made for this one run and released on return, apart from the one that
    // serves the design windows.
    VRefPtr<ACompiler> compiler = AdoptRef(ACompiler::Create(inDatabase, &problem));
    if (compiler == nullptr) {
        outWhy = problem.empty() ? "the compiler library cannot be loaded" : problem;
        return false;
    }
    VRefPtr<VJSONArray> errors = AdoptRef(new VJSONArray);
    if (compiler->Compile(nullptr, errors.Get()))
        return true;
    // The log lines of the compile list every error; the reason counts them
    // and names the first.
    VString first;
    // Points into the array, so it is valid only while errors is kept and unchanged. An empty
    // array leaves first empty.
    const VJSONValue* error = errors->GetCount() > 0 ? errors->GetAtPtr(0) : nullptr;
    if (error != nullptr && error->IsObject())
        (void)error->GetObject()->GetPropertyAsString(VString("message"), first);
    const size_t count = errors->GetCount();
    // Three entries whose first says "X" give "the compile failed with 3 errors, the first: X".
    // One entry gives "the compile failed: X", and none gives just "the compile failed".
    outWhy = "the compile failed" +
             (count > 1 ? " with " + std::to_string(count) + " errors, the first" : std::string()) +
             (first.IsEmpty() ? std::string() : ": " + first.ToStdString());
    return false;
}

bool ACompiler::OpenObjectsFile()
{
    // Stays null for a project, whose code goes into a folder. CompileProject uses this null to
    // leave the resource repository and the flush aside.
    fObjectsContainer = nullptr;
    if (fDatabase == nullptr)
        return false;
    if (V8ZProject* project = fDatabase->GetProject()) {
        // eCheckCreate asks for the folder to be made when missing; the existence test afterwards
        // catches one that could not be created.
        VRefPtr<VFolder> folder = AdoptRef(project->RetainCompiledCodeFolder(eCheckCreate));
        return folder != nullptr && folder->Exists();
    }
    // A binary database keeps its compiled code as resources of its
    // structure.
    fObjectsContainer = fDatabase->GetFirstResourceContainer();
    return fObjectsContainer != nullptr;
}

// The interactive path ------------------------------------------------

namespace {

bool acomp_ContainsValidCode(V8ZDatabase* inDatabase)
{
    // The two kinds of repository are tried in turn. For any other kind the answer is false, and
    // the user is not asked about replacing code.
    VDBMethodRepository* repository = inDatabase->GetRepository();
    if (auto* files = dynamic_cast<V8ZRepository_file*>(repository))
        return files->ContainsValidCompiledCode(kCurrentArchitecture);
    if (auto* resources = dynamic_cast<V8ZRepository_resource*>(repository))
        return resources->ContainsValidCompiledCode(kCurrentArchitecture);
    return false;
}

// A binary database's methods are its code resources; a project always
// has something to compile.
int32_t acomp_CountMethods(V8ZDatabase* inDatabase)
{
    if (inDatabase->GetProject() != nullptr)
        return 1;
    // A binary database without a container counts as having no method, which stops the
    // interactive compile.
    CPseudoResContainer* container = inDatabase->GetFirstResourceContainer();
    return container != nullptr ? container->CountRes(kCountedCodeKind) : 0;
}

void acomp_Alert(int inItem)
{
    VString message;
    gs(message, kCompilerAlertList, inItem);
    attention(message, nullptr);
}

bool acomp_InDesignProcess()
{
    // A task's kind data is compared with the design process number; a number of 0 or less means
    // there is no design process and gives false.
    VTask* current = VTask::GetCurrent();
    const int32_t design = db_GetDesignProcessNumber();
    return current != nullptr && design > 0 && current->GetKindData() == design;
}

}   // namespace

bool ACompiler::AttachTask()
{
    // Can be called repeatedly: an existing task is kept. Until it has succeeded once, CanCompile
    // is false and the design commands start nothing.
    if (fTask != nullptr)
        return true;
    fTask = ACompilerTask::Create(this);
    return fTask != nullptr;
}

bool ACompiler::CanCompile() const { return fTask != nullptr && fTask->GetCurrentProject() == nullptr; }

void ACompiler::Compile(bool inInteractive, CompileProjectArch inArch)
{
    // The questions go from cheap to costly: is the task free, may valid code be replaced, is
    // there anything to compile, and is the lock granted. Each one ends the command without having
    // changed anything. When inInteractive is false the confirmation and the alert are left out,
    // but the lock request may still ask the user.
    if (!CanCompile() || fDatabase == nullptr)
        return;
    if (inInteractive && fDatabase->IsStructureWritable() && acomp_ContainsValidCode(fDatabase)) {
        VString question;
        gs(question, kCompilerAlertList, kConfirmRecompile);
        if (!daccord(nullptr, question, VString()))
            return;
    }
    if (acomp_CountMethods(fDatabase) < 1) {
        if (inInteractive)
            acomp_Alert(kAlertNoMethod);
        return;
    }
    // The lock tells another user who compiles.
    V8ZUserLockManager* locks = fDatabase->GetUserLockManager();
    VRefPtr<V8ZUserLock> lock =
        locks != nullptr ? AdoptRef(locks->AcquireCompiler(V8ZUserLockManager::kLockOption_AskUser, nullptr)) : nullptr;
    // Without a lock no compile starts, and this includes a database that has no lock manager.
    if (lock == nullptr)
        return;
    IZ8CProject* project = BuildCompileProject(inArch);
    if (project == nullptr)
        return;
    (void)_Compile(project, eProject_Compile, inInteractive, lock.Get(), nullptr);
    project->Release();
}

void ACompiler::CreateTypingMethods(bool inAllVariables)
{
    // Takes no compiler lock and asks no confirmation, since a typing project produces no compiled
    // code. If the task is missing or busy, _Compile refuses and the project is simply released.
    IZ8CProject* project = BuildTypingProject(inAllVariables);
    if (project == nullptr)
        return;
    (void)_Compile(project, eProject_TypingMethods, true);
    project->Release();
}

void ACompiler::CheckSyntax()
{
    // Like CreateTypingMethods, it writes no code and so needs neither lock nor confirmation.
    IZ8CProject* project = BuildCheckSyntaxProject();
    if (project == nullptr)
        return;
    (void)_Compile(project, eProject_CheckSyntax, true);
    project->Release();
}

bool ACompiler::_Compile(IZ8CProject* inProject, ProjectType inType, bool inInteractive, V8ZUserLock* inLock,
                         VSyncEvent* inEvent)
{
    // Checked before anything is cleared: the error list and the descriptors below belong to the
    // run in progress, and emptying them would take them from under it.
    if (fTask == nullptr || fTask->GetCurrentProject() != nullptr)
        return false;
    // Open windows are saved first, so that the compiler works on what the user has typed. This is
    // done only from the design process.
    if (acomp_InDesignProcess())
        saveallwind();
    // These resets have to come before Start, since the task may add errors and descriptors as
    // soon as it runs.
    fErrors.DisposeErrors();
    fMessagesAnnounced = false;
    ClearCodeDescriptors();
    if (fWindowDialog != nullptr) {
        fWindowDialog->SetVisible(VString("vThermo"), false, true);
        fWindowDialog->SetVisible(VString("CompilationResultText"), false, false);
    }
    // Set before the start and again by TaskFinished, so the type is known while the task is still
    // running.
    fLastType = inType;
    const bool started = fTask->Start(inProject, inType, inInteractive, inLock, inEvent);
    if (fWindowDialog != nullptr) {
        fWindowDialog->SetString(VString("vCompilResult"), VString(), true);
        // Started even if the task was refused, after the old result text has been emptied.
        fWindowDialog->StartTimer(10, 0);
    }
    return started;
}

void ACompiler::KillTask()
{
    if (fTask == nullptr)
        return;
    // The task is stopped before its reference is dropped. Setting the pointer to null makes a
    // second call, such as the destructor's after an explicit one, do nothing.
    fTask->KillTask();
    fTask->Release(nullptr);
    fTask = nullptr;
}

void ACompiler::TaskFinished(int32_t inType, bool inSucceeded)
{
    // Just records the outcome and touches no window. The pending flag is set last, after the
    // values it announces.
    fLastType = inType;
    fTaskSucceeded = inSucceeded;
    fResultPending = true;
}

void ACompiler::SetWindowDialog(V8ZDialog* inDialog)
{
    // The new dialog is retained before the old one is released. In the other order, setting the
    // dialog that is already set could destroy it in between. Null only releases.
    if (inDialog != nullptr)
        inDialog->Retain(nullptr);
    if (fWindowDialog != nullptr)
        fWindowDialog->Release();
    fWindowDialog = inDialog;
}

void ACompiler::SetMsgWindowDialog(V8ZDialog* inDialog)
{
    // Same order as in SetWindowDialog, for the same reason.
    if (inDialog != nullptr)
        inDialog->Retain(nullptr);
    if (fMsgWindowDialog != nullptr)
        fMsgWindowDialog->Release();
    fMsgWindowDialog = inDialog;
}

bool ACompiler::IsReplaceMode() const
{
    // The task's project on the interactive path, else the one compiling.
    IZ8CProject* project =
        fTask != nullptr && fTask->GetCurrentProject() != nullptr ? fTask->GetCurrentProject() : fCompilingProject;
    // Option 17 is set by BuildTypingProject from its inAllVariables argument. Without a running
    // project the answer is false.
    return project != nullptr && project->GetOption(kOptAllVariables) != 0;
}

bool ACompiler::CompileProject(IZ8CProject* inProject, ProjectType inType)
{
    (void)inType;
    // Refused before any state changes, so fFailure then still holds the text of an earlier run.
    if (fCompiler == nullptr || inProject == nullptr)
        return false;
    // Assumed until AddError receives an error; warnings leave it true.
    fSucceeded = true;
    // The typing methods read the replace mode of the project compiling.
    IZ8CProject* const outer = fCompilingProject;
    fCompilingProject = inProject;
    // Puts the former project back on every way out. Storing the outer value instead of null keeps
    // it right when one compile runs inside another.
    struct Restore {
        IZ8CProject*& fSlot;
        IZ8CProject* fValue;
        ~Restore() { fSlot = fValue; }
    } restore{fCompilingProject, outer};
    bool result = false;
    fFailure.clear();
    // A typing or syntax run goes straight to the library: the existing code keeps its record and
    // no stamp is taken.
    if (!acomp_GeneratesCode(inProject)) {
        result = fCompiler->Compile(inProject);
    } else if (!OpenObjectsFile()) {
        fFailure = fDatabase != nullptr && fDatabase->GetProject() != nullptr
                       ? "the project's compiled-code folder cannot be made"
                       : "the database has no resources to keep its compiled code in";
    } else {
        // At most one of these two is set: a project has no objects container, so resources stays
        // null for it, and a binary database gives no file repository. The branches below rely on
        // this to choose the form of stamp and record.
        V8ZRepository_file* files = acomp_FileRepository(fDatabase);
        V8ZRepository_resource* resources =
            fObjectsContainer != nullptr ? dynamic_cast<V8ZRepository_resource*>(fDatabase->GetRepository()) : nullptr;
        auto removeInfo = [files, resources]() {
            if (files != nullptr)
                files->RemoveCompiledInfo();
            else if (resources != nullptr)
                resources->RemoveCompiledInfo();
        };
        // The code is compiled for the sources of this stamp; a method saved
        // while the compiler works changes it, which makes the compiled code
        // stale and the compile void. A binary database counts its saves; a
        // project folds the state of its method files.
        uint32_t stamp = 0;
        if (resources != nullptr) {
            stamp = resources->GetSourceCodeStamp();
            // Zero is not kept as a stamp to compare with: the code is declared invalid and the
            // stamp read again.
            if (stamp == 0) {
                resources->InvalidateCompiledCode();
                stamp = resources->GetSourceCodeStamp();
            }
        }
        V8ZProject* project = fDatabase->GetProject();
        const uint64_t before = files != nullptr ? CompiledCodeSourceStamp(project) : 0;
        // The old record goes before the library writes anything. If the compile fails or is
        // interrupted, no record is left that would vouch for a mix of old and new code.
        removeInfo();
        // Without either repository there is nowhere to record the code, so even a successful run
        // of the library counts as failed.
        result = fCompiler->Compile(inProject) && (files != nullptr || resources != nullptr);
        // Remembers the library's own answer, to tell a method changed meanwhile from an ordinary
        // compile error when the reason is chosen below.
        const bool compiled = result;
        if (result && files != nullptr)
            result = CompiledCodeSourceStamp(project) == before;
        // For example, the stamp was 41 before the compile and a method saved during it makes it
        // 42. The values differ, result becomes false, and the record is removed further down.
        if (result && resources != nullptr)
            result = resources->GetSourceCodeStamp() == stamp;
        if (compiled && !result)
            fFailure = "a method changed while the database compiled: its code was dropped, compile again";
        if (result) {
            // The record names an architecture only when option 1 is on as well, so it does not
            // list code that was not generated.
            const bool code = inProject->GetOption(kOptCodeGeneration) != 0;
            const bool intel = code && inProject->GetOption(kOptIntel32) != 0;
            const bool intel64 = code && inProject->GetOption(kOptIntel64) != 0;
            // The stamp of the sources goes beside the code, for the opening
            // to tell whether a method changed since.
            if (files != nullptr)
                result = files->WriteCompiledInfo(intel, intel64) == VE_OK &&
                         (!intel64 || WriteCompiledCodeSourceStamp(project, before));
            else
                resources->WriteCompiledInfo(stamp, intel, intel64);
            // Only the file branch can come here with false. The code itself compiled, but without
            // its record it cannot be matched to its sources, so the run fails and any part of the
            // record is removed.
            if (!result)
                fFailure = "the record of the compiled code cannot be written beside it";
        }
        if (fObjectsContainer != nullptr)
            FlushAfterCompiledCodeChange();
        if (!result)
            removeInfo();
        // The container was borrowed for this run only; OpenObjectsFile sets it anew for the next
        // one.
        fObjectsContainer = nullptr;
    }
    // Sent whether or not the compile succeeded, since a failed one is when the errors matter
    // most.
    if (inProject->GetOption(kOptErrorsFile) != 0)
        acomp_PostToDesign(1000);
    return result;
}

void ACompiler::AddError(ACompilerError* inError)
{
    if (inError == nullptr)
        return;
    // The design process is called only for something the user would see: an error, or a warning
    // while warnings are shown. It is not called when the window is already open or during a
    // compile by the language command, which clears fShowWindowOnError.
    if ((inError->IsError() || fErrors.GetShowWarnings()) && fWindowDialog == nullptr && fShowWindowOnError)
        acomp_PostToDesign(1);
    // A warning is stored like an error but leaves the run successful.
    if (inError->IsError())
        fSucceeded = false;
    fErrors.AddError(inError);
}

void ACompiler::ConvertSettings(CPseudoResContainer* inContainer, unsigned char inStructureVersion, unsigned char,
                                VPreferences* inSettings)
{
    // Does nothing for structures newer than version 18, so settings already kept in the new form
    // are not overwritten.
    if (inContainer == nullptr || inSettings == nullptr || inStructureVersion > kLastLegacySettingsVersion)
        return;
    VBlobWithPtr options;
    // The size limit is there because LoadLegacySettings takes an int32_t length. If the options
    // cannot be read, or there is no compiler, only this part is skipped; the method names below
    // need no library and are still converted.
    if (fCompiler != nullptr && inContainer->GetResBlob(kLegacyOptionsKind, 1, false, options, nullptr) == 0 &&
        options.GetSize() <= 0x7FFFFFFF) {
        // A temporary project serves as the decoder: the library reads its old block, and the
        // options are then asked for one by one.
        IZ8CProject* project = fCompiler->NewProject();
        if (project != nullptr) {
            (void)project->LoadLegacySettings(options.GetDataPtr(), int32_t(options.GetSize()));
            const bool above1 = project->GetOption(kOptPathAbove1) > 0;
            // Turns the two flags back into the three-way setting: 0 in option 6 gives path 1
            // whatever option 7 holds, 1 and 0 give path 3, 1 and 1 give path 2.
            const int32_t path = !above1 ? 1 : project->GetOption(kOptPathBelow3) < 1 ? 3 : 2;
            inSettings->SetValue(SettingsCompiler::compilation_path, path);
            // The inverse of the "- 1" in BuildCompileProject: option 0 is stored as setting 1.
            // The button and numeric defaults below follow the same rule.
            inSettings->SetValue(SettingsCompiler::initialize_local_variables, project->GetOption(kOptInitLocals) + 1);
            inSettings->SetValue(SettingsCompiler::range_checking, project->GetOption(kOptRangeChecking) != 0);
            inSettings->SetValue(SettingsCompiler::symbol_file, project->GetOption(kOptSymbolsFile) != 0);
            inSettings->SetValue(SettingsCompiler::default_for_button, project->GetOption(kOptButtonType) + 1);
            inSettings->SetValue(SettingsCompiler::default_for_numeric, project->GetOption(kOptNumericType) + 1);
            project->Release();
        }
    }
    VBlobWithPtr names;
    if (inContainer->GetResBlob(kLegacyMethodNamesKind, 0, false, names, nullptr) != 0)
        return;
    // The position is the slot number in the old block, in the order of the kinds in
    // GetCompilerMethodName.
    static const StBagKeyWithDefault<VString, VString>* const kSlots[] = {
        &SettingsCompiler::MethodSuffix::variables, &SettingsCompiler::MethodSuffix::interprocess_variables,
        &SettingsCompiler::MethodSuffix::arrays,    &SettingsCompiler::MethodSuffix::interprocess_arrays,
        &SettingsCompiler::MethodSuffix::methods,
    };
    const auto* bytes = static_cast<const unsigned char*>(names.GetDataPtr());
    const size_t size = size_t(names.GetSize());
    const VString prefix("Compiler_");
    for (size_t slot = 0; slot < std::size(kSlots); ++slot) {
        // Slots start at 0, 32, 64, 96 and 128. A block of 100 bytes gives three names; the fourth
        // slot would end at 128, so the loop stops there and the last two settings keep their
        // values.
        const size_t start = slot * kLegacyNameSlotSize;
        // A slot the block does not hold whole is not read.
        if (bytes == nullptr || start + kLegacyNameSlotSize > size)
            break;
        // The length byte is limited to the 31 bytes that follow it in the slot. A value of 200
        // reads 31 bytes and does not run into the next name.
        const size_t length = std::min<size_t>(bytes[start], kLegacyNameSlotSize - 1);
        VString name;
        name.FromUTF8(reinterpret_cast<const char*>(bytes + start + 1), VSize(length));
        // The settings hold just the suffix, because GetCompilerMethodName puts the prefix in
        // front again. "Compiler_Arrays" is stored as "Arrays"; positions in the string count from
        // 1.
        if (name.BeginsWith(prefix, true))
            name.Remove(1, prefix.GetLength());
        inSettings->SetValue(*kSlots[slot], name);
    }
}
