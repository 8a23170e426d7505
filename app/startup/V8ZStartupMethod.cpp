// Runs the host database's start-up method (see V8ZStartupMethod.h): reads
// the project's method files from its folder or its archive, answers the
// tokenizer which names are project methods, and runs the tokenized code in
// an interpreted language context of the calling process.
#include "app/startup/detail/V8ZStartupMethod.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

#include "opening/V8ZDatabase_application.h"
#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "app/detail/V8ZAppFolders.h"
#include "app/detail/V8ZApplication.h"
#include "prefs/V8ZPrefsKeys.h"
#include "database/V8ZDatabaseAccess.h"
#include "app/startup/detail/V8ZAppClosing.h"
#include "app/startup/detail/V8ZAppInstalls.h"
#include "app/startup/detail/EnvironmentChecks8Z.h"
#include "app/startup/detail/V8ZEnginedClient.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/runtime/VDataEntry.h"
#include "database/services/VB8ZTriggerManager.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VInterpreterDebug.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/windows/V8ZWindowServices.h"
#include "opening/windows/VWindowStack.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDebugLogger.h"
#include "interpreter/processes/VErrorDisplay.h"
#include "opening/folders/V8ZFolders.h"
#include "values/context/VLanguageErrors.h"
#include "language/definition/V8ZConstantsManager.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VCommandFilter.h"
#include "language/tokens/V8ZTokens.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VMethodInfo.h"
#include "project/V8ZProject.h"
#include "project/VMethodPath.h"
#include "database/VMethodList.h"
#include "methods/V8ZRepository_resource.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/host/V8ZHostEngineBase.h"
#include "opening/chain/V8ZOpeningServices.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "pictures/V8ZPictureManager.h"
#include "platform/core/VError.h"
#include "platform/core/VLog.h"
#include "security/V8ZCurrentUser.h"
#include "security/VAppSecurity.h"
#include "clientserver/VClientToClientRemote.h"
#include "compiler/VCompilerLibrary.h"
#include "compiler/runtime/VCompiledLanguageRoot.h"
#include "design/debugger/ABreakManager.h"
#include "design/debugger/VDebugWindowDelegate.h"
#include "design/debugger/VRuntimeExplorerDelegate.h"
#include "design/debugger/VDebugger.h"
#include "app/detail/V8ZCoreApplication.h"
#include "designlists/VDesignLists.h"
#include "platform/zip/VZipArchive.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace startup_method_detail {

namespace fs = std::filesystem;

constexpr const char* kStartupName = "onStartup";
constexpr const char* kMethodExtension = ".8zm";

std::string Lower(std::string inText)
{
    for (char& c : inText)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return inText;
}

// Sorts one archive or folder entry ("…Sources/<kind>/<name>.8zm") into the
// sources; other entries are ignored.
void AddEntry(const std::string& inPath, std::string inText, VStartupMethodSources& ioSources)
{
    const std::string ext(kMethodExtension);
    if (inPath.size() <= ext.size() || inPath.compare(inPath.size() - ext.size(), ext.size(), ext) != 0)
        return;
    const size_t slash = inPath.find_last_of('/');
    const std::string folderPath = slash == std::string::npos ? std::string() : inPath.substr(0, slash);
    const std::string file = inPath.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string name = file.substr(0, file.size() - ext.size());
    auto endsWith = [&](const std::string& inEnd) {
        return folderPath == inEnd ||
               (folderPath.size() > inEnd.size() &&
                folderPath.compare(folderPath.size() - inEnd.size() - 1, inEnd.size() + 1, "/" + inEnd) == 0);
    };
    if (endsWith("Sources/DatabaseMethods")) {
        if (name == kStartupName) {
            ioSources.fHasStartup = true;
            ioSources.fStartup = inText;
        }
        if (!name.empty())
            ioSources.fDatabaseMethods[name] = std::move(inText);
    } else if (endsWith("Sources/Methods") && !name.empty()) {
        ioSources.fMethods[name] = std::move(inText);
    } else if (endsWith("Sources/Triggers") && name.size() > 6 && name.compare(0, 6, "table_") == 0) {
        // "table_<n>": the trigger of table n.
        const std::string digits = name.substr(6);
        if (digits.size() <= 5 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            const int number = std::stoi(digits);
            if (number >= 1 && number <= 32767)
                ioSources.fTriggers[int16_t(number)] = std::move(inText);
        }
    }
}

bool ReadArchive(const std::string& inPath, VStartupMethodSources& ioSources)
{
    StErrorDrop drop;   // the caller answers an unreadable archive itself
    VRefPtr<VZipArchive> zip = AdoptRef(VZipArchive::Open(VFilePath(VString(inPath)), VString()));
    if (zip == nullptr)
        return false;
    const std::string ext(kMethodExtension);
    for (const VZipEntryInfo& e : zip->GetEntries()) {
        const std::string entry = e.fName.ToStdString();
        // Method files are small texts; a huge entry is not one of ours.
        if (e.fIsFolder || entry.size() <= ext.size() ||
            entry.compare(entry.size() - ext.size(), ext.size(), ext) != 0 || e.fSize >= (64u << 20))
            continue;
        VMemoryBuffer<> content;
        if (zip->ReadEntry(e, content, uint64_t(64) << 20) != VE_OK)
            return false;
        AddEntry(entry, std::string(static_cast<const char*>(content.GetDataPtr()), content.GetDataSize()), ioSources);
    }
    return true;
}

bool ReadFolder(const fs::path& inProjectFolder, VStartupMethodSources& ioSources)
{
    std::error_code ec;
    for (const char* kind : {"Sources/DatabaseMethods", "Sources/Methods", "Sources/Triggers"}) {
        const fs::path folder = inProjectFolder / kind;
        if (!fs::is_directory(folder, ec))
            continue;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec))
                continue;
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            if (!in.good() && !in.eof())
                return false;
            AddEntry(std::string(kind) + "/" + it->path().filename().string(), text.str(), ioSources);
        }
        if (ec)
            return false;
    }
    return true;
}

// Answers the tokenizer's question of which names are project methods.
class VStartupMethodInfo : public VMethodInfo {
public:
    explicit VStartupMethodInfo(const VString& inName) : fName(inName) {}
    void GetName(VString& outName) const override { outName = fName; }
    bool IsVisible(bool) const override { return true; }
    bool Is8ZActionAllowed() const override { return false; }

private:
    VString fName;
};

// What the tokenizer asks of the database: the project methods of the
// sources, and the tables and fields of the host database when one is open.
// The constants the code of a database uses: the host's, else the
// built-in dialogs' when no host is open.
const V8ZConstantsManager* ConstantsOf(const V8ZDatabase* inHost)
{
    if (inHost != nullptr && inHost->GetConstantsManager() != nullptr)
        return inHost->GetConstantsManager();
    return gDatabase_dial8z != nullptr ? gDatabase_dial8z->GetConstantsManager() : nullptr;
}

// The methods of the other linked databases are known too: a component's
// (inComponent) sees what it may run of its host and the host's other
// components; the host sees what its components export.
class VStartupDatabase : public V8ZDatabase {
public:
    explicit VStartupDatabase(const VStartupMethodSources& inSources, const V8ZDatabase* inComponent = nullptr)
        : fHost(db_GetHostDatabase()), fComponent(inComponent)
    {
        for (const auto& m : inSources.fMethods)
            fNames[Lower(m.first)] = m.first;
    }
    VMethodInfo* RetainRunnableMethodInfo(const VString& inName) const override
    {
        auto it = fNames.find(Lower(inName.ToStdString()));
        if (it != fNames.end())
            return new VStartupMethodInfo(VString(it->second.c_str()));
        if (fComponent != nullptr)
            return fComponent->RetainRunnableMethodInfo(inName);
        return fHost != nullptr ? fHost->RetainComponentExportedMethodInfo(inName) : nullptr;
    }
    CDB8ZBase* GetDB8ZBase() const override { return fHost != nullptr ? fHost->GetDB8ZBase() : nullptr; }
    bool IsProject() const override { return fHost == nullptr || fHost->IsProject(); }
    VDB8ZTableProxy* GetCritHandle(short inTable) const override
    {
        return fHost != nullptr ? fHost->GetCritHandle(inTable) : nullptr;
    }
    short GetLastTableNo() const override { return fHost != nullptr ? fHost->GetLastTableNo() : 0; }
    short GetNextTableNo(short inTable) const override { return fHost != nullptr ? fHost->GetNextTableNo(inTable) : 0; }
    short FindTableNoByName(const VString& inName) const override
    {
        return fHost != nullptr ? fHost->FindTableNoByName(inName) : 0;
    }
    short FindTableNoByVirtualName(const VString& inName, bool inFallBack) const override
    {
        return fHost != nullptr ? fHost->FindTableNoByVirtualName(inName, inFallBack) : 0;
    }
    const V8ZConstantsManager* GetConstantsManager() const override { return ConstantsOf(fHost); }
    // The commands of the loaded plug-ins are names of the language too: a
    // component's methods see its own plug-ins first, then the host's.
    const V8ZPluginList* GetPluginList() const override
    {
        if (fComponent != nullptr && fComponent->GetPluginList() != nullptr)
            return fComponent->GetPluginList();
        return fHost != nullptr ? fHost->GetPluginList() : nullptr;
    }

private:
    V8ZDatabase* fHost;
    const V8ZDatabase* fComponent;
    std::map<std::string, std::string> fNames;   // lower-case name to name
};

// The language definition of the application, made once.
std::once_flag sLanguageOnce;
VLegacyLanguage* sLanguage = nullptr;
VRefPtr<V8ZLocalizationManager> sLocalization;
VFilePath sResources;

bool GetResources(VFilePath& outPath)
{
    if (sResources.IsEmpty())
        return false;
    outPath = sResources;
    return true;
}

V8ZLocalizationManager* GetLocalization()
{
    V8ZLocalizationManager* application = GetApplicationLocalizationManager();
    return application != nullptr ? application : sLocalization.Get();
}

void PushStartupLanguageError(const char* inText)
{
    auto* err = new VErrorBase(MakeError(FourCC("8ZRT"), 1));
    err->SetMessage(VString(inText));
    _PushRetainedError(err);
}

void MakeLanguage()
{
    if (!V8ZAppFolders::GetBundleFolder(FourCC("RSRC"), sResources))
        return;
    sResources.ToFolder();
    VLanguageHost host;
    host.fGetResourcesFolder = &GetResources;
    host.fGetApplicationLocalizationManager = []() -> ILanguageLocalization* { return GetLocalization(); };
    host.fGetApplicationDatabase = [] { return gDatabase_application; };
    host.fIsHeadless = [] { return V8ZApplication::sSingleton == nullptr || V8ZApplication::sSingleton->IsHeadLess(); };
    // A command intercepted headless reads as cancelled: OK 0.
    host.fSetOKVariable = &SetCallOK;
    // Logged with the call chain of the process that ran the command.
    host.fLogInterceptedDialog = [](runtime8zLink* inLink, const VString& inText) {
        calcblock* block = inLink != nullptr ? inLink->fBlock : nullptr;
        VDBLanguageContext* context = block != nullptr ? block->GetLanguageContext() : nullptr;
        if (V8ZApplication::sSingleton != nullptr)
            V8ZApplication::sSingleton->LogInterceptedDialog(context, inText, false);
    };
    VLanguage_SetHost(host);
    // The tokenizer reaches the opened database (its plug-in commands, the
    // commands a user formula may call) and the current user's rights.
    VTokenizerHost tokenizer;
    tokenizer.fGetApplicationDatabase = []() -> V8ZDatabase* { return gDatabase_application; };
    tokenizer.fIsCurrentUserAdmin = [] { return V8ZCurrentUser(GetAppSecurity()).IsCurrentUserAdmin(); };
    tokenizer.fIsCurrentUserDesigner = [] { return V8ZCurrentUser(GetAppSecurity()).IsCurrentUserDesigner(false); };
    VTokenizer_SetHost(tokenizer);
    VFilePath english(sResources);
    english.ToSubFolder(VString("en.lproj"));
    sLocalization = AdoptRef(static_cast<V8ZLocalizationManager*>(
        VXliffLocalizationManager::Create(english.GetPath().ToStdString(), 1033)));
    // Every folder's commands and services, and the application's hooks.
    app_Install();
    // One language for the whole application: the shared instance that the
    // token renderer, the syntax commands and the headless substitutes fall
    // back on is the loaded definition.
    if (VLegacyLanguage::sInstance.InitEnglishUS(GetLocalization())) {
        sLanguage = &VLegacyLanguage::sInstance;
        VLegacyLanguage::SetCurrent(sLanguage);
    }
}

// Tokenizes one method text; null with an error pushed when it fails.
V8ZTokens* Tokenize(VStartupDatabase& inDatabase, const std::string& inName, const std::string& inText)
{
    // Method files end their lines with LF (or CRLF); the tokenizer ends
    // lines at CR.
    std::string text;
    text.reserve(inText.size());
    for (size_t i = 0; i < inText.size(); ++i) {
        if (inText[i] == '\r' && i + 1 < inText.size() && inText[i + 1] == '\n')
            continue;
        text.push_back(inText[i] == '\n' ? '\r' : inText[i]);
    }
    V8ZTokens* tokens = V8ZTokens::CreateTokens(&inDatabase, sLanguage, false, nullptr, VString(text.c_str()));
    if (tokens == nullptr) {
        std::string message = "The method \"" + inName + "\" could not be read.";
        PushStartupLanguageError(message.c_str());
    }
    return tokens;
}

}  // namespace startup_method_detail

bool ReadStartupMethodSources(const VFile& inStructure, VStartupMethodSources& outSources)
{
    using namespace startup_method_detail;
    outSources = VStartupMethodSources();
    const VFilePath& path = inStructure.GetPath();
    if (path.MatchExtension(VString("8ZZ")))
        return ReadArchive(path.GetPath().ToStdString(), outSources);
    VFilePath folder;
    if (!path.GetFolder(folder))
        return false;
    return ReadFolder(fs::path(folder.GetPath().ToStdString()), outSources);
}

bool SetUpApplicationLanguage()
{
    using namespace startup_method_detail;
    std::call_once(sLanguageOnce, &MakeLanguage);
    if (sLanguage == nullptr) {
        PushStartupLanguageError("The language definition of the application could not be loaded.");
        return false;
    }
    return true;
}

EStartupMethodRun RunStartupMethod(const VStartupMethodSources& inSources)
{
    return RunDatabaseMethod(inSources, startup_method_detail::kStartupName);
}

namespace startup_method_detail {

// Marks a method of a root that its database exports (components may run it).
void MarkIfExported(VDBLanguageRoot& ioRoot, const V8ZDatabase* inDatabase, const std::string& inName)
{
    const VString name(inName.c_str());
    VMethodInfo* info = inDatabase != nullptr ? inDatabase->RetainExportedMethodInfo(name) : nullptr;
    if (info == nullptr)
        return;
    info->Release();
    ioRoot.SetMethodExported(name, true);
}

// Tokenizes the project methods of the sources into a root, marking those
// the database exports; a method that does not tokenize is reported and
// left out (calls to it fail when they run).
void AddProjectMethods(VDBLanguageRoot& ioRoot, VStartupDatabase& inNames, const VStartupMethodSources& inSources,
                       const V8ZDatabase* inDatabase)
{
    for (const auto& m : inSources.fMethods) {
        V8ZTokens* tokens = Tokenize(inNames, m.first, m.second);
        if (tokens == nullptr)
            continue;
        ioRoot.AddMethod(VString(m.first.c_str()), tokens);
        tokens->Release();
        MarkIfExported(ioRoot, inDatabase, m.first);
    }
}

// The project methods of a binary database, with the tokens its resources
// hold, into a root (a method whose code cannot be read is left out; its
// exported ones are marked). False when the database has no method
// resources.
bool AddBinaryProjectMethods(VDBLanguageRoot& ioRoot, V8ZDatabase& inDatabase)
{
    auto* repository = dynamic_cast<V8ZRepository_resource*>(inDatabase.GetRepository());
    VMethodList* methods = inDatabase.GetProjectMethodList();
    if (repository == nullptr || methods == nullptr)
        return false;
    for (int32_t n = 1; n <= methods->GetCount(); ++n) {
        VRefPtr<VMethodInfo> info = AdoptRef(methods->RetainNthMethodInfo(n));
        if (!info || info->IsTrashed())
            continue;
        int16_t error = 0;
        VRefPtr<V8ZTokens> tokens = AdoptRef(repository->RetainTokensByID(info->GetID(), &error));
        if (!tokens)
            continue;
        VString name;
        info->GetName(name);
        ioRoot.AddMethod(name, tokens.Get());
        if (info->IsExported())
            ioRoot.SetMethodExported(name, true);
    }
    return true;
}

// The tokens of a binary database's database method (1: on startup), or
// null when it has none.
V8ZTokens* RetainBinaryDatabaseMethod(V8ZDatabase& inDatabase, int32_t inIndex)
{
    auto* repository = dynamic_cast<V8ZRepository_resource*>(inDatabase.GetRepository());
    if (repository == nullptr || inIndex < 1 || inIndex > V8ZRepository_resource::kDatabaseMethodCount ||
        !repository->IsDatabaseMethodDefined(int16_t(inIndex)))
        return nullptr;
    int16_t error = 0;
    return repository->RetainTokensByID(repository->GetDatabaseMethodID(int16_t(inIndex)), &error);
}

// The root of a binary component: its project methods, with its host's
// constants.
std::unique_ptr<VDBLanguageRoot> MakeBinaryComponentRoot(V8ZDatabase& inComponent, const V8ZDatabase* inHost)
{
    auto root = std::make_unique<VDBLanguageRoot>(sLanguage);
    root->SetDatabase(&inComponent);
    root->SetConstantsManager(ConstantsOf(inHost));
    if (!AddBinaryProjectMethods(*root, inComponent))
        return nullptr;
    return root;
}

// The root of a binary host database: its project methods, its database
// methods under their own names (for the processes that run them in their
// context) and its tables' triggers, with its constants.
std::unique_ptr<VDBLanguageRoot> MakeBinaryHostRoot(V8ZDatabase_application& inDatabase)
{
    auto root = std::make_unique<VDBLanguageRoot>(sLanguage);
    root->SetConstantsManager(ConstantsOf(&inDatabase));
    if (!AddBinaryProjectMethods(*root, inDatabase))
        return nullptr;
    for (int32_t index = 1; index <= V8ZRepository_resource::kDatabaseMethodCount; ++index) {
        VString name;
        if (!VMethodPath::GetDatabaseMethodPathName(index, name) || root->HasMethod(name))
            continue;
        VRefPtr<V8ZTokens> tokens = AdoptRef(RetainBinaryDatabaseMethod(inDatabase, index));
        if (tokens)
            root->AddMethod(name, tokens.Get());
    }
    // The triggers of its tables, under the names the trigger manager asks for.
    auto* repository = dynamic_cast<V8ZRepository_resource*>(inDatabase.GetRepository());
    for (short table = inDatabase.GetNextTableNo(0); table > 0; table = inDatabase.GetNextTableNo(table)) {
        VDB8ZTableProxy* proxy = inDatabase.GetCritHandle(table);
        const int32_t id = proxy != nullptr ? inDatabase.GetTriggerMethodID(proxy) : 0;
        if (id == 0)
            continue;
        int16_t error = 0;
        VRefPtr<V8ZTokens> tokens = AdoptRef(repository->RetainTokensByID(id, &error));
        if (!tokens)
            continue;
        VString name;
        VB8ZTriggerManager::GetTriggerMethodName(proxy, name);
        root->AddMethod(name, tokens.Get());
    }
    return root;
}

// The root of one component: its project methods (its shared ones
// exported), tokenized against what the component may call, with its host's
// constants. Null when its methods cannot be read.
std::unique_ptr<VDBLanguageRoot> MakeComponentRoot(V8ZDatabase& inComponent, const V8ZDatabase* inHost)
{
    if (inComponent.GetProject() == nullptr && inComponent.GetDB8ZBase() != nullptr)
        return MakeBinaryComponentRoot(inComponent, inHost);
    VStartupMethodSources sources;
    if (inComponent.GetStructureFile() == nullptr ||
        !ReadStartupMethodSources(*inComponent.GetStructureFile(), sources))
        return nullptr;
    VStartupDatabase database(sources, &inComponent);
    auto root = std::make_unique<VDBLanguageRoot>(sLanguage);
    root->SetDatabase(&inComponent);
    root->SetConstantsManager(ConstantsOf(inHost));
    AddProjectMethods(*root, database, sources, &inComponent);
    return root;
}

// A root with the project methods of the sources and the triggers of the
// host database's tables, under the names the trigger manager asks for.
std::unique_ptr<VDBLanguageRoot> MakeRoot(const VStartupMethodSources& inSources)
{
    VStartupDatabase database(inSources);
    auto root = std::make_unique<VDBLanguageRoot>(sLanguage);
    root->SetConstantsManager(database.GetConstantsManager());
    AddProjectMethods(*root, database, inSources, db_GetHostDatabase());
    // The database methods, under their own names, for the processes that
    // run them in their context (the web processes); a project method of
    // the same name keeps its name.
    for (const auto& m : inSources.fDatabaseMethods) {
        const VString name(m.first.c_str());
        if (root->HasMethod(name))
            continue;
        V8ZTokens* tokens = Tokenize(database, m.first, m.second);
        if (tokens == nullptr)
            continue;
        root->AddMethod(name, tokens);
        tokens->Release();
    }
    if (V8ZDatabase* host = db_GetHostDatabase()) {
        for (const auto& t : inSources.fTriggers) {
            VDB8ZTableProxy* proxy = host->GetCritHandle(t.first);
            if (proxy == nullptr)
                continue;   // a trigger file of a table that does not exist
            VString name;
            VB8ZTriggerManager::GetTriggerMethodName(proxy, name);
            V8ZTokens* tokens = Tokenize(database, name.ToStdString(), t.second);
            if (tokens == nullptr)
                continue;
            root->AddMethod(name, tokens);
            tokens->Release();
        }
    }
    DisplayErrorDialog(nullptr);
    return root;
}

// Runs a database method of the sources in a language context of the
// calling process over the root, with a database context over the host.
EStartupMethodRun RunTokensInRoot(VDBLanguageRoot& inRoot, const std::string& inName, V8ZTokens* inTokens);

EStartupMethodRun RunInRoot(VDBLanguageRoot& inRoot, const VStartupMethodSources& inSources,
                            const std::string& inName, const std::string& inText)
{
    VStartupDatabase database(inSources);
    V8ZTokens* tokens = Tokenize(database, inName, inText);
    if (tokens == nullptr) {
        DisplayErrorDialog(nullptr);
        return kStartupRun_Failed;
    }
    const EStartupMethodRun run = RunTokensInRoot(inRoot, inName, tokens);
    tokens->Release();
    return run;
}

// Runs the tokens of a database method as RunInRoot does.
EStartupMethodRun RunTokensInRoot(VDBLanguageRoot& inRoot, const std::string& inName, V8ZTokens* inTokens)
{
    V8ZTokens* tokens = inTokens;
    int32_t err = 0;
    bool ended = false;
    {
        auto context = std::make_unique<VDBLanguageContext_interpreted>(&inRoot);
        // The process reaches the host database's tables through a
        // database context of its own.
        (void)opening_AttachHostBaseContext(context.get());
        // While the method runs, its context is the calling process's: what
        // runs methods for the process (calls from SQL statements) finds it.
        V8ZTaskConcrete* process = GetCurrent8ZTask();
        const bool lent = process != nullptr && process->GetLanguageContext() == nullptr;
        if (lent)
            process->SetLanguageContext(context.get());
        // As in any cooperative process, the method can stop in the
        // debugger where a user can answer.
        if (IsDesktopInteractionAllowed())
            (void)context->AttachDebugContext(process);
        // The windows the process had before the method: those it opens
        // above them close when it stops on an error (Abort in the error
        // dialog or the debugger), as a process's windows close when it
        // ends. The calling process goes on, and the windows of a stopped
        // method, with no form in them, would only hold it (the Design
        // environment waits for them to close).
        VRefPtr<VWindowStack> stack =
            AdoptRef(process != nullptr ? RetainProcessWindowStack(process->GetNumber()) : nullptr);
        const size_t depth = stack ? stack->GetEntries().size() : 0;
        champvar_template<256> result;
        result.fKind = CV_Undefined;
        context->SetError(0);
        context->ClearErrorSite();
        err = context->ExecuteTokens(tokens, VString(inName.c_str()), 0, &result);
        DisposeCV(&result);
        if (err != 0 && stack)
            stack->DisposeFreeWindows(int32_t(depth) + 1, true);
        if (lent && process->GetLanguageContext() == context.get())
            process->SetLanguageContext(nullptr);
        opening_DetachHostBaseContext(context.get());
        // A method whose process is being ended (the application quits
        // while it waits in a form) has not failed: nothing is reported.
        ended = err != 0 && context->IsAborting();
        if (err != 0 && !ended) {
            _PushRetainedError(context->NewErrorReport(err, VString(inName.c_str())));
        }
        DisplayErrorDialog(nullptr);
    }
    return err == 0 || ended ? kStartupRun_Done : kStartupRun_Failed;
}

// The language root of the open host database. Every database method of
// the host runs over it and the processes they start keep using it (its
// interprocess variables are the database's), so it lives until the
// database closes, not only while one method runs.
struct VHostRoot {
    std::mutex fMutex;
    const V8ZDatabase_application* fDatabase = nullptr;
    const CDB8ZBase* fBase = nullptr;
    size_t fSourcesKey = 0;
    std::unique_ptr<VDBLanguageRoot> fRoot;
    // The roots of the host's components, linked under fRoot; they go first.
    std::vector<std::unique_ptr<VDBLanguageRoot>> fComponentRoots;
    bool fComponentsLinked = false;
    // The compiled root the database opened with, and the key of the
    // sources it was checked against: a root made from other sources (a
    // method changed since) runs interpreted.
    const VDBLanguageRoot_compiled* fCompiledFor = nullptr;
    size_t fCompiledKey = 0;
    void Drop(std::vector<std::unique_ptr<VDBLanguageRoot>>& outComponents, std::unique_ptr<VDBLanguageRoot>& outRoot)
    {
        outComponents = std::move(fComponentRoots);
        fComponentRoots.clear();
        outRoot = std::move(fRoot);
        fComponentsLinked = false;
    }
};

// The roots of the host's components, in load order, linked under the
// host's root; false when a component's methods cannot be read (the roots
// made before it stay linked).
bool LinkComponentRoots(VHostRoot& ioHost, V8ZDatabase* inDatabase)
{
    std::vector<VDBLanguageRoot*> linked;
    bool ok = true;
    for (int32_t i = 1; i <= inDatabase->CountComponents() && ok; ++i) {
        std::unique_ptr<VDBLanguageRoot> root = MakeComponentRoot(*inDatabase->GetNthComponent(i), inDatabase);
        ok = root != nullptr;
        if (ok) {
            linked.push_back(root.get());
            ioHost.fComponentRoots.push_back(std::move(root));
        }
    }
    ok = ioHost.fRoot->LinkComponents(linked) && ok;
    ioHost.fComponentsLinked = ok;
    return ok;
}

// What the root was made from: another opening that reuses the addresses of
// a closed one is still told apart when its methods differ.
size_t SourcesKey(const VStartupMethodSources& inSources)
{
    std::string all;
    for (const auto& m : inSources.fMethods)
        all.append(m.first).push_back('\0'), all.append(m.second).push_back('\0');
    for (const auto& t : inSources.fTriggers)
        all.append(std::to_string(t.first)).push_back('\0'), all.append(t.second).push_back('\0');
    for (const auto& m : inSources.fDatabaseMethods)
        all.append(m.first).push_back('\0'), all.append(m.second).push_back('\0');
    return std::hash<std::string>()(all);
}

VHostRoot& HostRoot()
{
    static VHostRoot* root = new VHostRoot;   // lives as long as the program
    return *root;
}

}  // namespace startup_method_detail

EStartupMethodRun RunDatabaseMethod(const VStartupMethodSources& inSources, const char* inName)
{
    using namespace startup_method_detail;
    auto found = inSources.fDatabaseMethods.find(inName != nullptr ? inName : "");
    if (found == inSources.fDatabaseMethods.end())
        return kStartupRun_NoMethod;
    if (!SetUpApplicationLanguage()) {
        DisplayErrorDialog(nullptr);
        return kStartupRun_NoLanguage;
    }
    std::unique_ptr<VDBLanguageRoot> root = MakeRoot(inSources);
    return RunInRoot(*root, inSources, found->first, found->second);
}

VDBLanguageRoot* GetHostLanguageRoot()
{
    startup_method_detail::VHostRoot& host = startup_method_detail::HostRoot();
    std::lock_guard<std::mutex> lock(host.fMutex);
    return host.fRoot.get();
}

void ReleaseHostLanguageRoot()
{
    startup_method_detail::VHostRoot& host = startup_method_detail::HostRoot();
    std::unique_ptr<VDBLanguageRoot> dropped;
    std::vector<std::unique_ptr<VDBLanguageRoot>> droppedComponents;
    {
        std::lock_guard<std::mutex> lock(host.fMutex);
        host.Drop(droppedComponents, dropped);
        host.fDatabase = nullptr;
        host.fBase = nullptr;
    }
}

EStartupMethodRun RunHostStartupMethod(V8ZDatabase_application* inDatabase)
{
    return RunHostDatabaseMethod(inDatabase, 1);
}

namespace startup_method_detail {

// The methods of the host's project; false (the reason shown) when they
// cannot be read, false quietly for a database that is not a project.
bool ReadHostSources(V8ZDatabase_application* inDatabase, VStartupMethodSources& outSources)
{
    if (inDatabase == nullptr || !inDatabase->IsProject() || inDatabase->GetStructureFile() == nullptr)
        return false;
    if (!ReadStartupMethodSources(*inDatabase->GetStructureFile(), outSources)) {
        PushStartupLanguageError("The methods of the project could not be read.");
        DisplayErrorDialog(nullptr);
        return false;
    }
    return true;
}

// The host's root over those methods, made on first use (for another
// database or another opening of it, a root of its own). Null, with the
// reason shown, when the language cannot be set up.
// The host's root, made by inMake unless the one made last is of the same
// database and engine base and was made from sources of the same key.
VDBLanguageRoot* AcquireHostRootMadeBy(V8ZDatabase_application* inDatabase, size_t inKey,
                                       const std::function<std::unique_ptr<VDBLanguageRoot>()>& inMake);

VDBLanguageRoot* AcquireHostRoot(V8ZDatabase_application* inDatabase, const VStartupMethodSources& inSources)
{
    return AcquireHostRootMadeBy(inDatabase, SourcesKey(inSources), [&] { return MakeRoot(inSources); });
}

VDBLanguageRoot* AcquireBinaryHostRoot(V8ZDatabase_application* inDatabase)
{
    // The root is made again once the methods' resources changed (one made
    // while the database was still opening holds none).
    auto* repository = dynamic_cast<V8ZRepository_resource*>(inDatabase->GetRepository());
    const size_t key = repository != nullptr ? size_t(repository->GetCodeVersionKey()) : 0;
    return AcquireHostRootMadeBy(inDatabase, key, [&] { return MakeBinaryHostRoot(*inDatabase); });
}

// Whether the host is a binary database whose methods live in its resources.
bool IsBinaryHost(const V8ZDatabase_application* inDatabase)
{
    return inDatabase != nullptr && !inDatabase->IsProject() && inDatabase->GetProject() == nullptr &&
           !inDatabase->IsRemote() && dynamic_cast<V8ZRepository_resource*>(inDatabase->GetRepository()) != nullptr;
}

VDBLanguageRoot* AcquireHostRootMadeBy(V8ZDatabase_application* inDatabase, size_t inKey,
                                       const std::function<std::unique_ptr<VDBLanguageRoot>()>& inMake)
{
    if (!SetUpApplicationLanguage()) {
        DisplayErrorDialog(nullptr);
        return nullptr;
    }
    VHostRoot& host = HostRoot();
    std::unique_ptr<VDBLanguageRoot> dropped;
    std::vector<std::unique_ptr<VDBLanguageRoot>> droppedComponents;
    std::lock_guard<std::mutex> lock(host.fMutex);
    const size_t key = inKey;
    // (A root holds the compiled root it took: another opening's compiled
    // root, or none, is told apart by its address.)
    const std::shared_ptr<VDBLanguageRoot_compiled>& compiled = inDatabase->GetCompiledRoot();
    // Methods changed since the root was made: the edits made here reached
    // it in place; a root that a process still uses is kept (its processes
    // hold it), one that none uses is made again from what is stored now.
    const bool sameOpening = host.fRoot && host.fDatabase == inDatabase && host.fBase == inDatabase->GetDB8ZBase() &&
                             host.fCompiledFor == compiled.get();
    if (!sameOpening || (host.fSourcesKey != key && host.fRoot->CountLanguageContexts() == 0)) {
        host.Drop(droppedComponents, dropped);
        host.fRoot = inMake();
        if (!host.fRoot)
            return nullptr;
        host.fDatabase = inDatabase;
        host.fBase = inDatabase->GetDB8ZBase();
        host.fSourcesKey = key;
        if (compiled && host.fCompiledFor != compiled.get())
            host.fCompiledKey = key;
        host.fCompiledFor = compiled.get();
        if (compiled && host.fCompiledKey == key)
            host.fRoot->SetRoot_compiled(compiled);
        (void)LinkComponentRoots(host, inDatabase);
        // The root's debugger, with the break points and catches the user
        // kept at the last opening.
        if (VDebugger* debugger = VDebugger::InstallOn(host.fRoot.get(), inDatabase)) {
            debugger->LoadSettings();
            // The debugger window offers editing where the design
            // environment is allowed.
            VDebugWindowDelegate::SetDesignAllowedCheck(&okstruct);
            // The host's code is debugged by users of the design access group.
            V8ZDatabase_application::SetDebuggerAccessCheck([](const V8ZDatabase_application*) {
                VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager());
                return security && ok2pass(security->GetDesignAccessGroup(), nullptr);
            });
            SetRuntimeExplorerAllowedCheck([] {
                const V8ZCoreApplication* app = V8ZCoreApplication::sSingleton;
                return app != nullptr && app->IsRuntimeExplorerAllowed(0);
            });
            // A remote client's list is the server's, read again on each change.
            if (inDatabase->IsHostDatabaseRemote())
                debugger->SubscribeToBreaksModification();
        }
    }
    // A root made before the opening built the database's constants gets
    // them now.
    host.fRoot->SetConstantsManager(ConstantsOf(inDatabase));
    return host.fRoot.get();
}

}  // namespace startup_method_detail

EStartupMethodRun RunHostDatabaseMethod(V8ZDatabase_application* inDatabase, int32_t inIndex)
{
    using namespace startup_method_detail;
    VString name;
    if (!VMethodPath::GetDatabaseMethodPathName(inIndex, name))
        return kStartupRun_NoMethod;
    if (IsBinaryHost(inDatabase)) {
        VRefPtr<V8ZTokens> tokens = AdoptRef(RetainBinaryDatabaseMethod(*inDatabase, inIndex));
        if (!tokens)
            return kStartupRun_NoMethod;
        VDBLanguageRoot* root = AcquireBinaryHostRoot(inDatabase);
        if (root == nullptr)
            return kStartupRun_NoLanguage;
        return RunTokensInRoot(*root, name.ToStdString(), tokens.Get());
    }
    if (inDatabase == nullptr || !inDatabase->IsProject() || inDatabase->GetStructureFile() == nullptr)
        return kStartupRun_NoMethod;
    VStartupMethodSources sources;
    if (!ReadHostSources(inDatabase, sources))
        return kStartupRun_Failed;
    auto found = sources.fDatabaseMethods.find(name.ToStdString());
    if (found == sources.fDatabaseMethods.end())
        return kStartupRun_NoMethod;
    VDBLanguageRoot* root = AcquireHostRoot(inDatabase, sources);
    if (root == nullptr)
        return kStartupRun_NoLanguage;
    return RunInRoot(*root, sources, found->first, found->second);
}

VDBLanguageRoot* PrepareHostLanguageRoot(V8ZDatabase_application* inDatabase)
{
    using namespace startup_method_detail;
    if (IsBinaryHost(inDatabase))
        return AcquireBinaryHostRoot(inDatabase);
    VStartupMethodSources sources;
    if (!ReadHostSources(inDatabase, sources))
        return nullptr;
    return AcquireHostRoot(inDatabase, sources);
}

namespace startup_method_detail {

// The component step of the opening: the host's root is made with its
// components' roots linked under it; each component then answers whether
// its root is linked. A host whose methods cannot be read (or that is no
// project) runs no code here, so it has nothing to link.
bool LinkComponentsAtOpening(V8ZDatabase& inRootOwner, V8ZDatabase_application& inHost)
{
    if (&inRootOwner == &inHost) {
        (void)PrepareHostLanguageRoot(&inHost);
        return true;
    }
    VHostRoot& host = HostRoot();
    std::lock_guard<std::mutex> lock(host.fMutex);
    if (!host.fRoot || host.fDatabase != &inHost)
        return true;
    for (VDBLanguageRoot* root : host.fRoot->GetLinkedComponents()) {
        if (root->GetDatabase() == &inRootOwner)
            return true;
    }
    return false;
}

}   // namespace startup_method_detail

void InstallComponentLinking()
{
    VOpeningServices services = opening_GetServices();
    services.fLinkComponents = &startup_method_detail::LinkComponentsAtOpening;
    opening_SetServices(services);
}

namespace startup_method_detail {

// A list file of the project's user preferences folder, its folder made
// when it is asked for writing; none for a database that is no project or
// when the file cannot be named. Errors are dropped: a list that cannot be
// stored lives on in memory.
VFile* RetainDebuggerListFile(V8ZDatabase* inDatabase, bool inForWriting,
                              VFile* (V8ZProject::*inRetain)(CheckFileAccessibilityMode) const)
{
    StErrorDrop quiet;
    V8ZProject* project = inDatabase != nullptr ? inDatabase->GetProject() : nullptr;
    if (project == nullptr)
        return nullptr;
    return (project->*inRetain)(inForWriting ? eCheckCreate : eCheckExists);
}

}   // namespace startup_method_detail

void InstallDebuggerListFiles()
{
    ABreakListFiles files;
    files.fRetainBreaksFile = [](V8ZDatabase* inDatabase, bool inForWriting) {
        return startup_method_detail::RetainDebuggerListFile(inDatabase, inForWriting,
                                                             &V8ZProject::RetainBreakpointsFile);
    };
    files.fRetainCatchesFile = [](V8ZDatabase* inDatabase, bool inForWriting) {
        return startup_method_detail::RetainDebuggerListFile(inDatabase, inForWriting, &V8ZProject::RetainCatchesFile);
    };
    files.fRetainWatchesFile = [](V8ZDatabase* inDatabase, bool inForWriting) {
        return startup_method_detail::RetainDebuggerListFile(inDatabase, inForWriting,
                                                             &V8ZProject::RetainDebuggerWatchesFile);
    };
    files.fCurrentUserID = [] { return V8ZCurrentUser(GetAppSecurity()).GetCurrentUserID(); };
    ABreakManager::SetListFiles(files);
    // The debug log writes in the Logs folder of the host database (a
    // component's log too), made when missing.
    VDebugLogger::SetLogsFolderFinder([](V8ZDatabase*, std::string& outFolder) {
        StErrorDrop quiet;
        VRefPtr<VFolder> logs = AdoptRef(Retain8ZFolder(eFolder_Logs, true, Get8ZApplicationFolderDatabase()));
        if (!logs)
            return false;
        outFolder = logs->GetPath().GetPath().ToStdString();
        return !outFolder.empty();
    });
}

EStartupMethodRun RunHostProjectMethod(V8ZDatabase_application* inDatabase, const VString& inName)
{
    using namespace startup_method_detail;
    if (IsBinaryHost(inDatabase)) {
        VDBLanguageRoot* root = AcquireBinaryHostRoot(inDatabase);
        VRefPtr<V8ZTokens> tokens = root != nullptr ? AdoptRef(root->RetainMethod(inName)) : nullptr;
        if (root != nullptr && !tokens)
            return kStartupRun_NoMethod;
        if (root == nullptr)
            return kStartupRun_NoLanguage;
        return RunTokensInRoot(*root, inName.ToStdString(), tokens.Get());
    }
    VStartupMethodSources sources;
    if (!ReadHostSources(inDatabase, sources))
        return kStartupRun_NoMethod;
    auto found = sources.fMethods.find(inName.ToStdString());
    if (found == sources.fMethods.end())
        return kStartupRun_NoMethod;
    VDBLanguageRoot* root = AcquireHostRoot(inDatabase, sources);
    if (root == nullptr)
        return kStartupRun_NoLanguage;
    return RunInRoot(*root, sources, found->first, found->second);
}

void RunHostComponentsEvent(V8ZDatabase_application* inDatabase, int32_t inEvent)
{
    using namespace startup_method_detail;
    if (inDatabase == nullptr || !inDatabase->ExecutesHostDatabaseEvents() || inDatabase->CountComponents() == 0)
        return;
    VStartupMethodSources sources;
    VDBLanguageRoot* root = IsBinaryHost(inDatabase)               ? AcquireBinaryHostRoot(inDatabase)
                            : ReadHostSources(inDatabase, sources) ? AcquireHostRoot(inDatabase, sources)
                                                                   : nullptr;
    if (root == nullptr)
        return;
    auto context = std::make_unique<VDBLanguageContext_interpreted>(root);
    (void)opening_AttachHostBaseContext(context.get());
    inDatabase->ExecuteComponentsOnHostDatabaseEvent(context.get(), inEvent);
    opening_DetachHostBaseContext(context.get());
    DisplayErrorDialog(nullptr);
}

}  // namespace ovak
