// V8ZApplication: the application object of a built application. On top of
// the core it reads the bundle's information list and its settings of a
// built application, keeps the start-up options of the command line and the
// next start-up parameters, runs the main loop with quit and restart, and
// writes the log of intercepted dialogs when headless.
#pragma once

#include <atomic>
#include <memory>

#include "app/detail/V8ZCoreApplication.h"
#include "platform/xml/VXmlPrefsFile.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/host/V8ZFavoritesManager.h"
#include "opening/windows/V8ZWindowManager.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VJSONValue.h"
#include "platform/gui/VSpellChecker.h"

namespace ovak {

class IMenuCommandDispatcher;
class VApplicationMenuBarController;
class VWriteComponent;
class VLibrary;
class V8ZLocalizationManager;

// The signature of a built client.
struct EnginedServerSignature {
    int32_t fCurrentVersion = 0;
    int32_t fLowestVersion = 0;
    int32_t fHighestVersion = 0;
    VString fHardLink;
    VString fBuildName;
    VString fPublishName;
    bool fNoQueryForUpgrade = false;
};

// Thread rule: main thread, except the queries (IsHeadLess, the start-up
// parameters, LogInterceptedDialog, the quit and restart requests), which
// the first process calls while holding the run token.
class V8ZApplication : public V8ZCoreApplication, public ISpellChecker_ApplicationIntf {
public:
    V8ZApplication(int inArgc, const char* const* inArgv);
    ~V8ZApplication() override;

    // What the spell checker asks of the application: the host database's
    // Resources folder, the application's resources and the user's folder
    // ($XDG_CONFIG_HOME/8Z), where the personal dictionaries are kept.
    VString GetDBResourcePath() override;
    VString GetApplicationResourcePath() override;
    VString GetUserFolderPath() override;

    static V8ZApplication* sSingleton;

    bool Init(unsigned int inMask) override;
    int DoParseCommandLine(VCommandLineParser& ioParser) override;
    // The opening of the usage listing: what the program does and two
    // examples (a project run headless, then opened in a window).
    VString UsageIntroduction() const;
    void DoRun() override;
    void DoQuit() override;
    // The task of language process 1, where the application's dialogs run;
    // null when that process does not exist.
    VTask* RetainPreferredTaskForUserInterface() const override;
    [[nodiscard]] virtual bool Start();

    uint32_t GetVersion() const;
    static VString GetVersionString();

    bool IsEngined() const { return true; }
    bool IsReadOnlyEnginedApplication() const { return fReadOnly; }
    bool IsBuiltClient() const { return fBuiltClient; }
    bool IsServerSelectionAllowed() const { return fServerSelectionAllowed; }
    int32_t GetDataFileLookupMode() const { return fLookupMode; }
    void GetEnginedClientInfo(EnginedServerSignature& outSignature) const { outSignature = fSignature; }
    // Reads the settings of a built application from a property list (the
    // bundle's "Info.plist"); false (error pushed) on an invalid lookup mode.
    [[nodiscard]] bool ReadBuiltApplicationSettings(const VXmlPrefsFile* inList);

    const VJSONObject* GetStartupOptions() const { return fStartupOptions.Get(); }
    const VXmlPrefsFile* GetInfoList() const { return fInfoList.get(); }

    void SetStartupParameters(VDatabaseStartupParameters* inParams);
    // The caller owns the returned reference; none are left.
    VDatabaseStartupParameters* ForgetNextStartupParameters();
    bool HasNextStartupParameters() const;

    void QuitAsynchronously(const VString* inMessage) override;
    void RestartAsynchronously(const VString* inMessage, VDatabaseStartupParameters* inParams);
    void ConfirmAndRestart(VDatabaseStartupParameters* inParams) { RestartAsynchronously(nullptr, inParams); }

    bool IsHeadLess() const;
    // The development application allows Design mode: on a display, neither
    // headless nor serving, and not a built application (a built client, or
    // a bundle holding its own packed project).
    bool IsDesignModeAllowed(short) const override;
    // The runtime explorer: where Design mode is allowed (never in a built
    // application) and the preference allows it.
    bool IsRuntimeExplorerAllowed(short) const override;
    // The styled-document component "wri1", retained at start-up and kept
    // for the whole run; null when it is switched off.
    VWriteComponent* GetWriteComponent() const { return fWriteComponent.Get(); }
    // The compiler library of the application's components (retained), and
    // the localization of its resources (retained); null without it.
    VLibrary* RetainCompilerLibrary() const;
    V8ZLocalizationManager* RetainCompilerLocalizer() const;
    // The recently opened databases (the user's favourites folders).
    V8ZFavoritesManager& GetFavoritesManager() { return fFavorites; }
    bool IsDialogLogged(const VString& inDialogText) const override;
    void LogInterceptedDialog(void* inLanguageContext, const VString& inDialogText, bool inIsError) const;

    // The application's own standard actions, then the core's: "design"
    // enters the Design environment (process 1 is asked, once its loop of
    // the database's menus ends), not from inside a menu's method and only
    // where Design mode is allowed.
    bool IAH_InvokeAction(const VString& inAction) override;

    // Commands that no window or process handled; true when taken (done
    // here or forwarded to the process that carries it out).
    virtual bool Process8ZCommand(const V8ZCommand& inCommand);

    // The interrupt signal's flag and wake-up: async-signal-safe.
    static void Signal_Interrupt(int);
    static void Signal_BrokenPipe(int) {}
    static void InstallSignalHandlers();

private:
    V8ZFavoritesManager fFavorites;
    VRefPtr<VJSONObject> fStartupOptions;
    VRefPtr<VDatabaseStartupParameters> fNextStartupParameters;
    std::unique_ptr<VXmlPrefsFile> fInfoList;
    // The window manager of the application and the receiver of window
    // events, installed by Init and removed with the application.
    std::unique_ptr<V8ZWindowManager> fWindowManager;
    std::unique_ptr<V8ZEventDispatcher> fEventDispatcher;
    std::unique_ptr<IMenuCommandDispatcher> fMenuDispatcher;
    // Shows the menu bar of the front process on the display (not headless).
    std::unique_ptr<VApplicationMenuBarController> fMenuBars;
    // The reference of the form editor's widget defaults taken at Init.
    bool fWidgetDefaultsHeld = false;
    VRefPtr<VWriteComponent> fWriteComponent;
    EnginedServerSignature fSignature;
    bool fBuiltClient = false;
    bool fServerSelectionAllowed = false;
    bool fReadOnly = false;
    int32_t fLookupMode = 0;
    VRefPtr<VStdOutLogOutput> fStdOutLog;
    VRefPtr<VSysLogOutput> fSysLog;
};

}   // namespace ovak
