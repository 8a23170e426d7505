// Core start-up and shutdown: the task manager, the command line, the user's
// preferences and legacy flags; at quit, the preferences are flushed and the
// remaining tasks are killed and waited for (a run that cannot wait for the
// user ends with status 4 when some will not die).
#include "app/detail/V8ZCoreApplication.h"

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "platform/core/VLog.h"
#include "platform/engine/DB8ZTypes.h"

#include <algorithm>

#include "platform/gui/VSystemInfo.h"

#include "designlists/VDesignLists.h"
#include "forms/model/V8ZActionNames.h"
#include "forms/model/VJSONForm.h"
#include "forms/styleddoc/V8ZDocSpanTextRefDelegate.h"
#include "platform/text/VSpanTextRef.h"
#include "opening/events/V8ZApplicationEvents.h"

#include <cfenv>
#include <cstdio>

#include "app/detail/V8ZAppFolders.h"
#include "prefs/V8ZPrefsKeys.h"
#include "project/V8ZFileExtensions.h"
#include "app/startup/detail/V8ZStartupResources.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/xml/VDialects.h"
#include "opening/menus/V8ZToolbar.h"
#include "platform/mac/ShellServices.h"
#include "platform/network/VLDAPClient.h"
#include "platform/zip/VZipComponent.h"
#include "maintenance/centre/MSC_Verify.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "security/V8ZCurrentUser.h"
#include "security/VAppSecurity.h"
#include "values/context/VLanguageErrors.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "platform/ipc/VTask.h"
#include "app/startup/detail/V8ZStartupByteOrder.h"
#include "database/services/VComponentBridgeDB8Z.h"
#include "opening/dialogs/VSpellCheckerDialog.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/gui/VHunSpellCheckerClient.h"
#include "platform/gui/VSpellChecker.h"
#include "platform/network/VTCPEndPoint.h"
#include "platform/network/VWorkerPool.h"

namespace ovak {

// Hears the change signal of the application's preferences (each layer's)
// in the task that set them.
class VPreferencesListener : public VObject {
public:
    VPreferencesListener(V8ZCoreApplication* inApplication, VPreferences* inPreferences)
        : fApplication(inApplication)
    {
        if (VTask::GetCurrent() == nullptr)
            return;   // a thread that is no task of ours cannot receive the changes
        for (VPreferences* layer = inPreferences; layer != nullptr; layer = layer->GetParent()) {
            layer->GetSignalChanged().Connect(this, VTask::GetCurrent(), &VPreferencesListener::OnChanged);
            fLayers.emplace_back(layer);
        }
    }
    ~VPreferencesListener() override
    {
        for (const VRefPtr<VPreferences>& layer : fLayers)
            layer->GetSignalChanged().Disconnect(this);
    }
    void OnChanged(VRefPtr<VPreferences const>) { fApplication->DoPreferencesChanged(fApplication->GetPreferences()); }

private:
    V8ZCoreApplication* fApplication;
    std::vector<VRefPtr<VPreferences>> fLayers;
};


std::atomic<bool> application{false};
std::atomic<bool> finuse{true};
std::atomic<bool> inusermode{false};
std::atomic<bool> enback{false};
std::atomic<bool> askquit{false};
std::atomic<bool> fermepourquit{false};
std::atomic<bool> dejacallexitproc{false};
std::atomic<int32_t> structprocess{-1};

V8ZCoreApplication* V8ZCoreApplication::sSingleton = nullptr;

namespace {

// What the engine callbacks ask of the application object: its pools and
// the progress of long engine operations.
class VCoreEngineServices : public VB8ZApplicationServices {
public:
    explicit VCoreEngineServices(V8ZCoreApplication* inApplication) : fApplication(inApplication) {}
    VWorkerPool* GetSharedWorkerPool() override { return fApplication->GetSharedWorkerPool(); }
    VTCPSelectIOPool* GetSharedSelectIOPool() override { return fApplication->GetSharedSelectIOPool(); }
    VProgressIndicator* CreateProgressIndicator(int32_t inAction, bool inWithUI) override
    {
        return V8ZProgressIndicator::CreateProgressIndicator(inAction, inWithUI);
    }

private:
    V8ZCoreApplication* fApplication;
};

}   // namespace

V8ZCoreApplication::V8ZCoreApplication(int inArgc, const char* const* inArgv)
    : fArgc(inArgc), fArgv(inArgv), fLogger(AdoptRef(new VLogger)),
      fLanguageSyntax(std::make_unique<VLegacyLanguageSyntax>()), fActionManager(std::make_unique<V8ZActionManager>())
{
    sSingleton = this;
    // The application log is reachable from the start: a database that
    // opens logs what it finds before the language is set up.
    SetApplicationLoggerGetter([]() -> ILogger* {
        return V8ZCoreApplication::sSingleton != nullptr ? V8ZCoreApplication::sSingleton->GetLogger() : nullptr;
    });
    // A full disk, a read-only file or an I/O error under a base is said in
    // the log as in the error: a server's operator reads it there.
    (void)db8z_SetStorageFaultReporter([](const VString& inWords) {
        ILogger* logger = GetApplicationLogger();
        if (logger != nullptr && logger->ShouldLog(kLOG_ERROR))
            logger->Log(VLogEntry(kLOG_ERROR, kDB8ZComponentSignature, inWords));
    });
    fSharedSelectIOPool = VTCPSelectIOPool::GetShared();
    fEngineServices = std::make_unique<VCoreEngineServices>(this);
    (void)SetB8ZApplicationServices(fEngineServices.get());
    V8ZActionManager::Install(fActionManager.get(), this);
    V8ZActionManager::InstallNameQueries();
    VJSONForm::InstallTreeIconSources();
    InstallDamagedListLog();
    // The menu registry is made here, before any process may ask for it.
    (void)VTreeMenuManager::GetTreeMenuManager();
    VLegacyLanguageSyntax::SetApplicationInstance(fLanguageSyntax.get());
}

V8ZCoreApplication::~V8ZCoreApplication()
{
    if (GetB8ZApplicationServices() == fEngineServices.get())
        (void)SetB8ZApplicationServices(nullptr);
    {
        std::lock_guard<std::mutex> lock(fPoolsLock);
        fPoolsReleased = true;
    }
    if (fSharedWorkerPool)
        fSharedWorkerPool->Stop();
    VSpellCheckerDialog::DeInit();
    VSpellChecker::Get().DestroyOwnedClient();
    VSpellChecker::Get().SetHunSpellClientCreator(nullptr);
    if (fOwnsLocalization) {
        SetErrorLocalizer(FourCC("8ZRT"), nullptr);
        SetApplicationLocalizationManager(nullptr);
    }
    fResourceChain.reset();
    fKeyboardManager.reset();
    _ReleaseGlobalComponents();
    VShellServices::DeInit();
    VSpanTextRef::SetDelegate(nullptr);
    V8ZDocSpanTextRefDelegate::DeInit();
    if (fTaskMgrStarted)
        (void)VTaskMgr::DeInit(1000);
    if (sSingleton == this) {
        sSingleton = nullptr;
        V8ZActionManager::Install(nullptr, nullptr);
    }
    VLegacyLanguageSyntax::SetApplicationPreferences(nullptr);
}

bool V8ZCoreApplication::IAH_InvokeAction(const VString& inAction)
{
    if (inAction.EqualToString(VString(V8ZActionNames::quit), false)) {
        ConfirmAndQuit();
        return true;
    }
    if (inAction.EqualToString(VString(V8ZActionNames::msc), false)) {
        // The maintenance and security centre, for the administrator of a
        // local database.
        if (!(gDatabase_application != nullptr && gDatabase_application->IsRemote()) &&
            V8ZCurrentUser(GetAppSecurity()).IsCurrentUserAdmin())
            (void)MSC_Verify::Show(0, nullptr);
        return true;
    }
    if (inAction.EqualToString(VString(V8ZActionNames::showClipboard), false)) {
        (void)Post8ZCommandTargetingProcess(1, FourCC("CLIP"), 0, 0, VString());
        return true;
    }
    return false;
}

void V8ZCoreApplication::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioStates)
{
    if (ioStates.Find(VString(V8ZActionNames::quit)) != ioStates.End())
        ioStates.ResetActionState(VString(V8ZActionNames::quit));
    ioStates.SetActionStateEnabled(VString(V8ZActionNames::showClipboard), true);
}

void V8ZCoreApplication::_RetainGlobalComponents()
{
    if (!fComponentsRetained) {
        VZipComponent::Retain();
        VLDAPComponent::Retain();
        fComponentsRetained = true;
    }
}

void V8ZCoreApplication::_ReleaseGlobalComponents()
{
    if (fComponentsRetained) {
        VZipComponent::Release();
        VLDAPComponent::Release();
        fComponentsRetained = false;
    }
}

int V8ZCoreApplication::DoParseCommandLine(VCommandLineParser& ioParser) { return ioParser.Run(); }

bool V8ZCoreApplication::Init(unsigned int)
{
    // The toolbox part: the main task, then the command line.
    if (VTaskMgr::Get() == nullptr) {
        if (!VTaskMgr::Init())
            return false;
        fTaskMgrStarted = true;
    }
    {
        VCommandLineParser parser(fArgc, fArgv);
        int result = DoParseCommandLine(parser);
        if (result == VCommandLineParser::kParseUsagePrinted) {
            SetExitStatus(kExitStatus_OK);   // version or usage printed: nothing else to do
            return false;
        }
        if (result != VCommandLineParser::kParseOK) {
            SetExitStatus(kExitStatus_StartupFailed);
            return false;
        }
    }
    std::fesetround(FE_TONEAREST);

    // Shell services: one instance, made now so that every caller shares it.
    VShellServices::Init();
    (void)VShellServices::Get();
    // The references of styled documents reach the language through one
    // delegate.
    V8ZDocSpanTextRefDelegate::Init();
    VSpanTextRef::SetDelegate(V8ZDocSpanTextRefDelegate::Get());
    _RetainGlobalComponents();

    // The legacy resource files: the extensions folder, then the language
    // folders of the user's dialect in the resources folder.
    VFilePath executable, resources, extensions;
    if (V8ZAppFolders::GetExecutablePath(executable))
        VMacResourceMgr::Init(executable);
    (void)V8ZAppFolders::GetBundleFolder(FourCC("RSRC"), resources);
    (void)V8ZAppFolders::GetBundleFolder(FourCC("8ZEX"), extensions);
    // Without its resources (the language definition, the built-in dialogs,
    // the strings) the application cannot run: it says where it looked.
    if (resources.IsEmpty() || !VFolder(resources).Exists()) {
        std::fprintf(stderr, "%s: the application's resources \"%s\" cannot be found\n",
                     fProductName.ToStdString().c_str(), resources.GetPath().ToStdString().c_str());
        return false;
    }
    {
        uint32_t dialect = kDialect_None;
        VRefPtr<VFolder> folder = AdoptRef(resources.IsFolder() ? new VFolder(resources) : nullptr);
        StErrorMark errorMark;
        if (!folder || !V8ZLocalizationManager::DetectOSLanguage(dialect, folder.Get()))
            dialect = kDialect_None;
        errorMark.Drop();
        fResourceChain = std::make_unique<VResourceChain>();
        _Init_ResourceChain(resources, extensions, dialect, *fResourceChain);
    }
    // Resources stored big-endian by older versions convert by type in every
    // store opened from now on; without the rules file only the conversions
    // that need no rules run.
    if (InstallLegacyByteOrder(resources) != 0)
        std::fprintf(stderr, "%s: the byte-order rules \"ByteSwap.TXT\" cannot be read\n",
                     fProductName.ToStdString().c_str());

    if (!DoInitPreferences()) {
        std::fprintf(stderr, "%s: the user's preferences folder cannot be found or created\n",
                     fProductName.ToStdString().c_str());
        return false;
    }

    _Init_Localization(resources);

    // The keyboard mapping of the bundle, or the manager's default one.
    fKeyboardManager = std::make_unique<VKeyboardManager>();
    {
        VRefPtr<VFile> mapping = AdoptRef(RetainKeyboardMappingFile(resources, extensions));
        _Init_KeyboardManager(mapping.Get(), *fKeyboardManager);
    }

    // Spell checking: the checker makes its Hunspell engine when it first
    // needs one; the spelling dialog is its dialog.
    VSpellChecker::Get().SetHunSpellClientCreator(&VHunSpellCheckerClient::Create);
    (void)VSpellCheckerDialog::Init();

    application = false;
    finuse = true;
    inusermode = false;
    quitglobal = false;
    enback = false;
    askquit = false;
    quit = false;
    peutquit = false;
    fermepourquit = false;
    return true;
}

void V8ZCoreApplication::_Init_Localization(const VFilePath& inResources)
{
    // The application's texts (messages, errors, menus) in the user's
    // language from the "<language>.lproj" folders of the resources folder.
    // Without a manager the texts fall back to their keys, and the
    // application still starts.
    if (inResources.GetPath().IsEmpty())
        return;
    VFilePath path(inResources);
    path.ToFolder();
    VRefPtr<VFolder> folder = AdoptRef(new VFolder(path));
    if (!folder->Exists())
        return;
    VRefPtr<VFolder> known = AdoptRef(V8ZLocalizationManager::RetainApplicationResourcesFolder());
    if (!known)
        V8ZLocalizationManager::SetApplicationResourcesFolder(folder.Get());
    StErrorMark errorMark;
    uint32_t dialect = kDialect_None;
    if (V8ZLocalizationManager::DetectApplicationLanguage(dialect)) {
        V8ZLocalizationManager::SetApplicationDefaultDialect(dialect);
        VRefPtr<V8ZLocalizationManager> manager =
            AdoptRef(V8ZLocalizationManager::Create(nullptr, dialect, known ? known.Get() : folder.Get()));
        if (manager) {
            SetApplicationLocalizationManager(manager.Get());
            fOwnsLocalization = true;
            // A language error without a message of its own describes
            // itself with the localized words of its number.
            SetErrorLocalizer(FourCC("8ZRT"), [](uint32_t inNumber, VString& outText) {
                return LanguageErrorWords(int32_t(inNumber), outText);
            });
        }
    }
    errorMark.Drop();
}

VTask* V8ZCoreApplication::RetainPreferredTaskForUserInterface() const
{
    return RetainRefCountable(VTaskMgr::GetMainTask());
}

bool V8ZCoreApplication::DoInitPreferences()
{
    VRefPtr<VFolder> user = AdoptRef(V8ZAppFolders::RetainProductSystemFolder(kProductFolder_User, true));
    if (!user)
        return false;
    V8ZAppFolders::TakeOverEarlierUserFiles(*user);
    VFilePath path(user->GetPath());
    path.ToSubFile(V8ZAppFolders::GetPreferencesFileName());
    fPreferencesFile = path;
    auto defaults = AdoptRef(new VPreferences());
    StErrorMark errorMark;
    // The application's defaults; an unreadable file leaves them empty.
    VRefPtr<VFile> defaultFile = AdoptRef(V8ZAppFolders::RetainDefaultPreferencesFile(k8ZPreferencesExtension));
    if (defaultFile && defaults->LoadFromFile(defaultFile->GetPath()) != VE_OK)
        errorMark.Drop();
    auto prefs = AdoptRef(new VPreferences(defaults.Get()));
    if (prefs->LoadFromFile(path) != VE_OK)
        errorMark.Drop();   // missing or unreadable: defaults apply
    SetPreferences(prefs.Get());
    return GetPreferences() != nullptr;
}

void V8ZCoreApplication::SetPreferences(VPreferences* inPreferences)
{
    if (fPreferences.Get() == inPreferences)
        return;
    fPreferencesListener.reset();
    fPreferences = VRefPtr<VPreferences>(inPreferences);
    VLegacyLanguageSyntax::SetApplicationPreferences(inPreferences);
    if (inPreferences == nullptr)
        return;
    fPreferencesListener = std::make_unique<VPreferencesListener>(this, inPreferences);
    DoPreferencesChanged(inPreferences);
}

void V8ZCoreApplication::DoPreferencesChanged(const VPreferences* inPreferences)
{
    if (fLanguageSyntax)
        fLanguageSyntax->UpdatePreferences(inPreferences);
    for (PreferencesReceiver receiver : fPreferencesReceivers)
        receiver(inPreferences);
}

void V8ZCoreApplication::QuitAsynchronously(const VString*)
{
    quit = true;
    quitglobal = true;
    escape = true;
    VTaskMgr::WakeUpSystemEventPolling();
}

bool V8ZCoreApplication::IsQuitting() const { return quitglobal.load(); }

bool V8ZCoreApplication::IsRuntimeExplorerAllowed(short) const
{
    return fPreferences && fPreferences->GetValue(Prefs8Z::runtime_explorer);
}

uint64_t V8ZCoreApplication::ComputeDatabaseBestCacheSize(uint64_t inMaximum, uint64_t inMinimum, uint64_t inReserve,
                                                          int32_t inPercent)
{
    const uint64_t best = inMinimum;
    if (best >= inMaximum)
        return best;
    const int64_t memory = VSystemInfo::GetPhysicalMemorySize();
    uint64_t candidate = best;
    if (memory > 0 && uint64_t(memory) > inReserve)
        candidate = (uint64_t(memory) - inReserve) / 100 * uint64_t(inPercent < 0 ? 0 : inPercent);
    return std::max(best, std::min(candidate, inMaximum));
}

VWorkerPool* V8ZCoreApplication::GetSharedWorkerPool()
{
    std::lock_guard<std::mutex> lock(fPoolsLock);
    if (fPoolsReleased)
        return nullptr;
    if (!fSharedWorkerPool)
        fSharedWorkerPool = std::make_unique<VWorkerPool>(0, 5, 60, 2, 32767, 5, true);
    return fSharedWorkerPool.get();
}

VTCPSelectIOPool* V8ZCoreApplication::GetSharedSelectIOPool() const
{
    std::lock_guard<std::mutex> lock(fPoolsLock);
    return fPoolsReleased ? nullptr : fSharedSelectIOPool;
}

void V8ZCoreApplication::Run()
{
    DoRun();
    DoQuit();
}

bool V8ZCoreApplication::FlushPreferences()
{
    if (!fPreferences || !fPreferences->IsModified())
        return true;
    VRefPtr<VFolder> user = AdoptRef(V8ZAppFolders::RetainProductSystemFolder(kProductFolder_User, true));
    if (!user)
        return false;
    VFilePath path(user->GetPath());
    path.ToSubFile(V8ZAppFolders::GetPreferencesFileName());
    if (fPreferences->SaveToFile(path) != VE_OK) {
        VErrorContext::Current().Clear();
        return false;
    }
    return true;
}

void V8ZCoreApplication::DoQuit()
{
    (void)FlushPreferences();
    // The shared pools take no more work; the worker pool lets its workers
    // end what they were given. The object stays until the application
    // goes, for a task that still holds it (it refuses new work).
    {
        std::lock_guard<std::mutex> lock(fPoolsLock);
        fPoolsReleased = true;
    }
    if (fSharedWorkerPool)
        fSharedWorkerPool->Stop();
    // Kill all tasks and wait. Nobody can answer the "Tasks pending" alert
    // here, so a task that will not die ends the run with its own status.
    bool processesDead = KillAll8ZTasks(5000);
    bool tasksDead = VTaskMgr::KillAllTasks(5000);
    if (!processesDead || !tasksDead) {
        std::fprintf(stderr, "%s: tasks are still running at quit\n", fProductName.ToStdString().c_str());
        SetExitStatus(kExitStatus_TasksPending);
    }
    // The toolbar goes with the processes that showed it.
    V8ZToolbar::Set(nullptr);
    // So do the menus the registry kept: they go now, not at the program's
    // exit after the services they use.
    VTreeMenuManager::GetTreeMenuManager()->Dispose();
}

}  // namespace ovak
