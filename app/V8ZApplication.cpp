// The application object: command line, information list, settings of a
// built application, the main loop with quit and restart, headless logging.
#include "app/detail/V8ZApplication.h"
#include "app/detail/V8ZClientUpgradeHandOver.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/shared/layouteditor_dialog/VFormEditorDialogDelegate_IFF.h"
#include "formeditor/layouteditor_dialog_jsonform/VFormEditorDialogDelegate_JSONForm.h"
#include "project/V8ZFileExtensions.h"
#include "app/startup/detail/V8ZEnginedClient.h"
#include "app/startup/detail/V8ZCustomMenus.h"
#include "app/startup/detail/V8ZDesignProcess.h"
#include "app/startup/detail/V8ZServeMode.h"

#include <cerrno>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/detail/V8ZAppFolders.h"
#include "compiler/ACompilerWindow.h"
#include "compiler/VBuildAppSettings.h"
#include "compiler/VCompilerLibrary.h"
#include "app/commands/detail/V8ZAppCommandHost.h"
#include "app/commands/detail/VAppMenuCommands.h"
#include "app/dialogs/detail/V8ZDialogWindow.h"
#include "app/dialogs/detail/V8ZHTTPAuthenticationDialog.h"
#include "app/dialogs/detail/VErrorDialogDelegate.h"
#include "design/explorer/VExplorerUpdates.h"
#include "design/toolkit/VToolKit.h"
#include "designlists/VDesignLists.h"
#include "platform/graphics/VFont.h"
#include "app/startup/detail/V8ZFirstProcess.h"
#include "app/startup/detail/V8ZStartupSelection.h"
#include "app/startup/detail/V8ZUtilityProcess.h"
#include "Sources/CoreRuntime/VCallChain.h"
#include "database/VDBVirtualNames.h"
#include "forms/model/V8ZActionNames.h"
#include "forms/drawing/GCVI_Handler_Screen.h"
#include "forms/styleddoc/VFormObjectWriteActionController.h"
#include "forms/styleddoc/VFormObjectWrite_ContextMenu.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/objects/VScreenChangeNotifFormContext.h"
#include "forms/runtime/VApplicationDropEventHandler.h"
#include "formeditor/VJsonWidgetDefaults.h"
#include "forms/runtime/VPickerDlgDelegate.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/gui/VSpellChecker.h"
#include "platform/gui/VWriteComponent.h"
#include "platform/gui/VDragAndDrop.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VInterpreterDebug.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "pictures/V8ZPictureManager.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/menus/VMenuBarControllers.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "opening/windows/V8ZWindowServices.h"
#include "platform/core/VError.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VJSONWriter.h"
#include "platform/gui/VIdleable.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "app/startup/detail/V8ZMirroredPlugins.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VSound.h"
#include "platform/gui/VWindowServer.h"
#include "platform/network/VHTTPClient.h"
#include "platform/ipc/VTask.h"
#include "toolbox/VArgOption.h"

namespace ovak {

V8ZApplication* V8ZApplication::sSingleton = nullptr;

namespace app_detail {

// Set by the interrupt signal; the main loop turns it into the "QUIT" command.
std::atomic<int> sInterrupted{0};
std::atomic<int> sEventFD{-1};

constexpr OsType kCommandQuit = FourCC("QUIT");

// Whether this application allowed the desktop interaction (processes get
// debug contexts and stop in the debugger window).
bool sDesktopInteractionSet = false;

void PrintErrors(const VString& inProduct)
{
    VErrorContext& errors = VErrorContext::Current();
    for (size_t i = 1; i <= errors.GetCount(); ++i) {
        VString text;
        errors.GetNth(i)->GetErrorDescription(text);
        std::fprintf(stderr, "%s: %s\n", inProduct.ToStdString().c_str(), text.ToStdString().c_str());
    }
    errors.Clear();
}

// The dialog presenter of the application: dialogs are made from the
// built-in dialogs' database; headless, every dialog is intercepted and
// written to the log. With a display, a modal dialog shows in a window of
// the calling process and runs there until the user answers it; the other
// kinds show in a window that the process's event loop runs.
class ApplicationDialogPresenter : public VDialogWindowPresenter {
public:
    V8ZDialog* Create(const VString& inName, I8ZDialogDelegate* inDelegate, VJSONObject* inDescription,
                      bool) override
    {
        return gDatabase_dial8z != nullptr ? V8ZDialog::Create(gDatabase_dial8z, inName, inDelegate, inDescription)
                                           : nullptr;
    }
    bool InterceptDialog(const VString& inDialogText) override
    {
        return V8ZApplication::sSingleton != nullptr && V8ZApplication::sSingleton->IsDialogLogged(inDialogText);
    }
    bool InterceptDialog(const VString& inDialogText, bool inIsError) override
    {
        if (!IsHeadless())
            return false;
        V8ZApplication::sSingleton->LogInterceptedDialog(nullptr, inDialogText, inIsError);
        return true;
    }
    bool IsHeadless() const override
    {
        return V8ZApplication::sSingleton != nullptr && V8ZApplication::sSingleton->IsHeadLess();
    }

protected:
    // Only a real display has a user to answer: a run without one keeps
    // cancelling the dialogs at once rather than waiting for nobody.
    bool ShowsOnDisplay() const override { return !IsHeadless() && VWindowServer::Get().IsOnDisplay(); }
};

ApplicationDialogPresenter sDialogPresenter;

}  // namespace app_detail

V8ZApplication::V8ZApplication(int inArgc, const char* const* inArgv) : V8ZCoreApplication(inArgc, inArgv)
{
    sSingleton = this;
    I8ZDialogPresenter::Current() = &app_detail::sDialogPresenter;
    SetHTTPAuthenticationDialogCallBack(&V8ZHTTPRequestAuthenticationDialogCallBack);
}

V8ZApplication::~V8ZApplication()
{
    VFormObjectWriteActionController::DeInit();
    VFormObjectWrite_ContextMenu::DeInit();
    VPickerDlgDelegate::DeInit();
    if (fWidgetDefaultsHeld)
        VJsonWidgetDefaultForm::DeInit();
    if (VSpellChecker::Get().GetApplicationIntf() == this) {
        // The engine goes first: it writes the personal dictionary.
        VSpellChecker::Get().SetActive(false);
        VSpellChecker::Get().DestroyOwnedClient();
        VSpellChecker::Get().SetApplicationIntf(nullptr);
    }
    if (fEventDispatcher) {
        V8ZEventDispatcher::SetShortcutHandler(nullptr);
        VWindowServer::Get().SetEventDispatcher(nullptr);
    }
    if (fMenuDispatcher && VMenuManager::GetCommandDispatcher() == fMenuDispatcher.get())
        VMenuManager::SetCommandDispatcher(nullptr);
    if (fMenuBars && GetApplicationMenuBarController() == fMenuBars.get()) {
        SetApplicationMenuBarController(nullptr);
        VMenuBar::Install(nullptr);
    }
    if (fWindowManager && V8ZWindowManager::GetApplicationManager() == fWindowManager.get())
        V8ZWindowManager::SetApplicationManager(nullptr);
    if (I8ZDialogPresenter::Current() == &app_detail::sDialogPresenter)
        I8ZDialogPresenter::Current() = nullptr;
    if (GetHTTPAuthenticationDialogCallBack() == &V8ZHTTPRequestAuthenticationDialogCallBack)
        SetHTTPAuthenticationDialogCallBack(nullptr);
    SetErrorDialogPresenter(nullptr);
    SetErrorDialogShower(nullptr);
    if (app_detail::sDesktopInteractionSet) {
        SetDesktopInteractionAllowed(false);
        app_detail::sDesktopInteractionSet = false;
    }
    fNextStartupParameters = nullptr;
    fStartupOptions = nullptr;
    if (fStdOutLog)
        GetLogger()->RemoveOutput(fStdOutLog.Get());
    if (fSysLog)
        GetLogger()->RemoveOutput(fSysLog.Get());
    if (sSingleton == this)
        sSingleton = nullptr;
}

uint32_t V8ZApplication::GetVersion() const { return progvers; }

VString V8ZApplication::GetVersionString()
{
    char text[64];
    std::snprintf(text, sizeof(text), "8Z %d.0 (%08X)", int(GetMajorVersion()), unsigned(progvers));
    return VString(text);
}

VString V8ZApplication::UsageIntroduction() const
{
    // The examples name the program as it was called.
    std::string program = GetArgc() > 0 && GetArgv() != nullptr && GetArgv()[0] != nullptr ? GetArgv()[0] : "8z";
    program = std::filesystem::path(program).filename().string();
    const std::string project = " --project MyShop/Project/MyShop.8ZProject";
    std::string text = fProductName.ToStdString();
    text += ": the desktop application of a relational database development environment, which opens a database "
            "(a project folder or a structure file), runs its language code and stores its records, in a window or "
            "headless.\n\nExamples:\n";
    text += "  " + program + " --headless" + project + " --create-data\n";
    text += "      runs the project's start-up method without a window, then quits\n";
    text += "  " + program + project + "\n";
    text += "      opens the project in a window\n";
    text += "  " + program + project + " --serve\n";
    text += "      serves the database to remote clients until SIGTERM\n";
    text += "  " + program + " --headless --connect 127.0.0.1:19813\n";
    text += "      opens the served database as a remote client\n";
    text += "  " + program + " --headless Clerk.8ZLink\n";
    text += "      opens what the shortcut file names (mode 0600 when it holds a password), logged in as its user\n\n";
    return VString(text.c_str());
}

int V8ZApplication::DoParseCommandLine(VCommandLineParser& ioParser)
{
    VFilePath structure, data, project, dataKey;
    VString userParam, openingMode, customDialog, customDialogParam, connect;
    bool createData = false, headless = false, dataless = false, version = false, serve = false;
    std::vector<VFilePath> positionals;

    if (ioParser.IsAcceptingDeclarations()) {
        StOptionsInfos options(ioParser);
        bool usage = ioParser.IsProducingUsage();
        if (usage)
            options.AddUsageText(UsageIntroduction());
        bool ok =
            options.RegisterOption<VFilePath>('s', "structure", &structure, "Structure file") &&
            options.RegisterOption<VFilePath>('d', "data", &data, "Data file") &&
            options.RegisterOption<bool>(0, "create-data", &createData, "Create data file if it doesn't exist") &&
            options.RegisterOption<VFilePath>(0, "data-key-file", &dataKey,
                                              "File whose first line is the data file's pass phrase") &&
            options.RegisterOption<VFilePath>(0, "project", &project, "Project file") &&
            options.RegisterOption<VString>(0, "user-param", &userParam, "Param for application") &&
            options.RegisterOption<VString>(0, "opening-mode", &openingMode,
                                            "Choose opening mode: \"interpreted\" or \"compiled\"") &&
            options.RegisterOption<VString>(0, "custom-dialog", &customDialog, "dialog to show on startup", true) &&
            options.RegisterOption<VString>(0, "custom-dialog-param", &customDialogParam,
                                            "param to pass to custom dialog", true) &&
            options.RegisterOption<bool>(0, "headless", &headless, "Start in headless mode") &&
            options.RegisterOption<bool>(0, "dataless", &dataless, "Don't open any data file") &&
            options.RegisterOption<bool>(0, "serve", &serve,
                                         "Serve the database to remote clients (headless, until SIGTERM)") &&
            options.RegisterOption<VString>(0, "connect", &connect,
                                            "Open the database of the server at host:port as a remote client") &&
            options.RegisterPositional(&positionals);
        // The parser answers -h and --help itself; the list names them too.
        if (ok && usage)
            options.AddUsageText("\nHelp:\n  -h, --help                  Print these options and exit\n");
        ok = ok && options.RegisterOption<bool>(0, "version", &version, "Print the version and exits");
        if (!ok) {
            ioParser.PrintError("the command-line options cannot be declared");
            return VCommandLineParser::kParseError;
        }
    }

    int result = ioParser.Run();
    if (result != VCommandLineParser::kParseOK)
        return result;
    if (version) {
        ioParser.Print(GetVersionString() += "\n");
        return VCommandLineParser::kParseUsagePrinted;
    }
    if (!fStartupOptions)
        fStartupOptions = AdoptRef(new VJSONObject());
    VJSONObject& o = *fStartupOptions;
    bool ok = true;
    auto setText = [&](const char* inName, const VString& inValue) {
        if (!inValue.IsEmpty())
            ok = o.SetPropertyAsString(inName, inValue) && ok;
    };
    setText("custom-dialog", customDialog);
    setText("custom-dialog-param", customDialogParam);
    setText("structure", structure.GetPath());
    setText("data", data.GetPath());
    setText("data-key-file", dataKey.GetPath());
    ok = o.SetPropertyAsBool("create-data", createData) && ok;
    setText("project", project.GetPath());
    setText("user-param", userParam);
    setText("opening-mode", openingMode);
    ok = o.SetPropertyAsBool("dataless", dataless) && ok;
    // A server has no window: serving implies headless.
    ok = o.SetPropertyAsBool("headless", headless || serve) && ok;
    ok = o.SetPropertyAsBool("serve", serve) && ok;
    setText("connect", connect);
    // A shortcut file among the files (first or after the database) is the
    // login to open with, or, alone, what to open; the other files are the
    // structure and the data file, in that order.
    std::vector<VFilePath> files;
    for (const VFilePath& file : positionals) {
        if (file.MatchExtension(k8ZLinkFileExtension))
            setText("shortcut", file.GetPath());
        else
            files.push_back(file);
    }
    if (!files.empty()) {
        setText("structure", files[0].GetPath());
        if (files.size() == 2)
            setText("data", files[1].GetPath());
    }
    if (!ok) {
        ioParser.PrintError("not enough memory for the start-up options");
        return VCommandLineParser::kParseError;
    }
    return VCommandLineParser::kParseOK;
}

namespace {

// "gui.appearance": "dark" draws forms on screen in the dark appearance,
// anything else (the default "light") in the light one.
void FollowAppearancePreference(const VPreferences* inPreferences)
{
    static const StBagKeyWithDefault<VString, VString> appearance("gui", "appearance", VString("light"));
    VString name("light");
    if (inPreferences != nullptr)
        (void)inPreferences->GetValue(appearance, name);   // a missing value keeps the default
    GCVI_Handler_Screen::SetRequestedAppearance(name);
    VScreenChangeNotifFormContext::SystemAppearanceChanged();
}

// The window backend: headless with the "headless" option or without a
// display, else "gui.backend" ("gtk", the default, or "headless").
void ChooseWindowBackend(bool inHeadless, const VPreferences* inPreferences)
{
    static const StBagKeyWithDefault<VString, VString> backend("gui", "backend", VString("gtk"));
    VString name("gtk");
    if (inPreferences != nullptr)
        (void)inPreferences->GetValue(backend, name);
    bool gtk = !inHeadless && HasDisplayEnvironment() && name.ToStdString() != "headless";
    SetPreferredWindowBackend(gtk ? EWindowBackendKind::kGtk : EWindowBackendKind::kHeadless);
    if (gtk)
        VWindowServer::Get().Reset();
    // Sounds are heard and notifications shown unless headless: on the ALSA
    // device "sound.device" ("default") and the session bus.
    if (!inHeadless) {
        static const StBagKeyWithDefault<VString, VString> device("sound", "device", VString("default"));
        VString deviceName("default");
        if (inPreferences != nullptr)
            (void)inPreferences->GetValue(device, deviceName);
        VSound::SetOutputDevice(deviceName);
        SetNotificationBusEnabled(true);
    }
}

// The display went away: the application quits.
void QuitForLostDisplay()
{
    if (!Post8ZCommand(-1, app_detail::kCommandQuit, -1, 0) && V8ZApplication::sSingleton != nullptr)
        V8ZApplication::sSingleton->QuitAsynchronously(nullptr);
}

}  // namespace

bool V8ZApplication::Init(unsigned int inMask)
{
    if (!V8ZCoreApplication::Init(inMask))
        return false;

    // The information list of the bundle.
    VFilePath contents;
    if (!V8ZAppFolders::GetBundleFolder(FourCC("PLST"), contents)) {
        std::fprintf(stderr, "%s: the application's bundle cannot be found\n", fProductName.ToStdString().c_str());
        return false;
    }
    VFilePath plist(contents);
    plist.ToSubFile("Info.plist");
    auto list = std::make_unique<VXmlPrefsFile>(plist);
    if (list->InitFromXmlFile(false) != VE_OK) {
        app_detail::PrintErrors(fProductName);
        return false;
    }
    fInfoList = std::move(list);

    fSysLog = AdoptRef(new VSysLogOutput(fProductName, 0xE8));
    GetLogger()->AddOutput(fSysLog.Get());

    // Open-file limit: 4096, or as much of it as the hard limit allows.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        rlimit wanted{4096, 4096};
        if (setrlimit(RLIMIT_NOFILE, &wanted) != 0) {
            wanted.rlim_max = limit.rlim_max;
            wanted.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= 4096 ? 4096 : limit.rlim_max;
            (void)setrlimit(RLIMIT_NOFILE, &wanted);
        }
    }

    // Headless, the log goes to standard error: standard output is the
    // application's own (what its methods write there).
    if (IsHeadLess()) {
        fStdOutLog = AdoptRef(new VStdOutLogOutput(0x70, stderr));
        GetLogger()->AddOutput(fStdOutLog.Get());
    }
    // Windows and their events: the manager keeps the window rules, the
    // dispatcher routes window events to the processes that own them.
    ChooseWindowBackend(IsHeadLess(), GetPreferences());
    VWindowServer::Get().SetDisplayLostHandler(&QuitForLostDisplay);
    // Processes stop in the debugger only where a user can answer: with a
    // display and not headless (nor serving, which is headless).
    if (!IsHeadLess() && VWindowServer::Get().IsOnDisplay()) {
        SetDesktopInteractionAllowed(true);
        app_detail::sDesktopInteractionSet = true;
    }
    fWindowManager = std::make_unique<V8ZWindowManager>();
    V8ZWindowManager::SetApplicationManager(fWindowManager.get());
    // With a display, the bar of the process whose window comes to the front
    // is the menu bar the display shows (a process's Menu bar command).
    if (!IsHeadLess()) {
        fMenuBars = std::make_unique<VApplicationMenuBarController>();
        SetApplicationMenuBarController(fMenuBars.get());
    }
    fEventDispatcher = std::make_unique<V8ZEventDispatcher>();
    VWindowServer::Get().SetEventDispatcher(fEventDispatcher.get());
    // The application-wide shortcuts see every key and mouse event first.
    V8ZEventDispatcher::SetShortcutHandler([](V8ZApplicationEvent* inEvent) {
        if (sSingleton == nullptr || inEvent == nullptr)
            return false;
        V8ZAppCommandHost host(*sSingleton);
        return HandleApplicationShortcut(host, inEvent->GetToolboxEvent());
    });
    // The bundled fonts are set up before anything draws or reads a picture
    // with text, so that nothing ever measures with the machine's own fonts.
    if (!VFontMgr::IsConfigured()) {
        VLogEntry entry(kLOG_WARNING, FourCC("FONT"), VFontMgr::GetConfigurationError());
        GetLogger()->Log(entry);
    }
    // The control drawing handlers, before any form draws; the screen
    // handler follows the appearance preference from now on.
    FollowAppearancePreference(GetPreferences());
    VI_Manager::Init();
    // The font and colour panels' choices go to the focused form.
    VPickerDlgDelegate::Init();
    // The widgets' defaults of the form editor, read at their first use.
    if (!fWidgetDefaultsHeld) {
        VJsonWidgetDefaultForm::Init(false);
        fWidgetDefaultsHeld = true;
    }
    // The text entries check their spelling with the Hunspell dictionaries
    // of the database's and the application's resources: the dictionary of
    // the user's language, else the English one (none: no checking).
    VSpellChecker& checker = VSpellChecker::Get();
    checker.SetApplicationIntf(this);
    checker.SetActive(true);
    {
        VString language;
        VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
        if (intl != nullptr)
            language = VString(intl->GetLocaleName().c_str());
        if (language.IsEmpty() || !checker.SetDictionaryName(language))
            (void)checker.SetDictionaryName(VString("en_US"));
    }
    // The styled-document areas make their views and documents with it.
    fWriteComponent.Adopt(VWriteComponent::RetainComponent(VWriteComponent::kKind));
    // Their context menu's items, then their actions, which compare the
    // values of the dimension actions as lengths.
    VFormObjectWrite_ContextMenu::Init();
    VFormObjectWriteActionController::Init();
    // The legacy font numbers of binary forms, list box chunks and the
    // language name their fonts through this table.
    VOldFontUtils::Init();
    // What another program drops on the application outside any form runs
    // the On Drop database method in the utility process.
    VDragAndDrop::SetApplicationDropHandler(&VApplicationDropEventHandler::HandleDrop);
    AddPreferencesReceiver(&FollowAppearancePreference);
    // Run > Runtime Explorer follows its preference.
    AddPreferencesReceiver(&FollowDesignMenuPreferences);
    // The project form editors read the form editor preferences again.
    AddPreferencesReceiver(&VFormEditorMgr_JSON::DoPreferencesChanged);
    // The binary form editor keeps its object templates in the
    // preferences, written out as soon as they change.
    LayoutEditor::SetTemplateStore(GetPreferences(), [this] { return FlushPreferences(); });
    // Without templates of one's own, the built-in ones of the resources.
    LayoutEditor::SetTemplateResources([this]() -> const VResourceChain* { return GetResourceChain(); });
    // "Edit Picture" opens a library picture on the toolbox's picture page.
    LayoutEditor::SetPictureOpener(&toolkit_EditLibraryPicture);
    // The project form editors' property list keeps its interface
    // preferences there too.
    VFormEditorMgr_JSON::SetUIPrefsStore(GetPreferences(), [this] { return FlushPreferences(); });
    {
        // The handlers' pictures (chasing arrows) come from the resources.
        VFilePath resources;
        if (V8ZAppFolders::GetBundleFolder(FourCC("RSRC"), resources))
            GCVI_Handler_Screen::SetPicturesFolder(std::filesystem::path(resources.GetPath().ToStdString()));
        VI_Manager::sManager->_InitPictures();
    }
    // A form editor in front (project or binary form) takes its commands
    // first; in Design mode the Design process carries out the others.
    fMenuDispatcher = std::make_unique<VAppMenuCommands>([this](const V8ZCommand& inCommand) {
        if (VFormEditorDialogDelegate_JSONForm::HandleFrontWindowCommand(inCommand.fCode, inCommand.fParam2))
            return true;
        if (VFormEditorDialogDelegate_IFF::HandleFrontWindowCommand(inCommand.fCode, inCommand.fParam2))
            return true;
        V8ZAppCommandHost host(*this);
        return RouteMenuChoice(host, inCommand) || Process8ZCommand(inCommand);
    });
    VMenuManager::SetCommandDispatcher(fMenuDispatcher.get());

    // Where a person can answer, a method's error shows the runtime error
    // dialog, whose buttons stop, trace or continue the method.
    if (!IsHeadLess() && VWindowServer::Get().IsOnDisplay())
        SetErrorDialogShower(&VErrorDialogDelegate::Show);
    SetErrorDialogPresenter([this](const VString& inText, bool inIsError) {
        if (!IsHeadLess()) {
            std::fprintf(stderr, "%s\n", inText.ToStdString().c_str());
            return;
        }
        // A headless run's log is on standard error: a failed opening says
        // there why, once.
        LogInterceptedDialog(nullptr, inText, inIsError);
    });
    // The built-in dialogs' database, from the application's resources:
    // every dialog of the system's own is made from its forms. Without it
    // the application still runs, and says why once.
    if (gDatabase_dial8z == nullptr) {
        InstallDialogDesignHooks();
        VFilePath resources;
        if (V8ZAppFolders::GetBundleFolder(FourCC("RSRC"), resources)) {
            resources.ToFolder();
            VRefPtr<VFolder> folder = AdoptRef(new VFolder(resources));
            VRefPtr<VFolder> known = AdoptRef(V8ZLocalizationManager::RetainApplicationResourcesFolder());
            if (!known)
                V8ZLocalizationManager::SetApplicationResourcesFolder(folder.Get());
            // The dialogs' strings: the application's manager when there is
            // one, else the bundle's English ones.
            VRefPtr<V8ZLocalizationManager> strings(GetApplicationLocalizationManager());
            if (!strings) {
                VFilePath english(resources);
                english.ToSubFolder(VString("en.lproj"));
                strings = AdoptRef(static_cast<V8ZLocalizationManager*>(
                    VXliffLocalizationManager::Create(english.GetPath().ToStdString(), 1033)));
            }
            gDatabase_dial8z = V8ZDatabase_dial8z::OpenFor8Z(nullptr, strings.Get(), strings.Get());
            // The dialogs' pictures (the property lists' icons among
            // them) are files of the application's resources.
            V8ZPictureManager::CreateForDatabase(gDatabase_dial8z);
        }
        if (gDatabase_dial8z == nullptr)
            DisplayErrorDialog(nullptr);
    }
    SetExitStatus(kExitStatus_OK);
    return true;
}

bool V8ZApplication::ReadBuiltApplicationSettings(const VXmlPrefsFile* inList)
{
    fSignature = EnginedServerSignature();
    fBuiltClient = fReadOnly = fServerSelectionAllowed = false;
    fLookupMode = 0;
    if (inList == nullptr)
        return true;
    VString hardLink, publishName, mode;
    bool hasHardLink = inList->GetText("BuildHardLink", hardLink);
    bool hasPublish = inList->GetText("PublishName", publishName);
    fBuiltClient = hasHardLink && hasPublish;
    fSignature.fHardLink = hardLink;
    fSignature.fPublishName = publishName;
    (void)inList->GetBool("kestrune.BuildApp.ReadOnlyApp", fReadOnly);
    (void)inList->GetBool("kestrune.BuildApp.ServerSelectionAllowed", fServerSelectionAllowed);
    (void)inList->GetText("BuildName", fSignature.fBuildName);
    int64_t n = 0;
    if (inList->GetLong("BuildRangeVersMin", n))
        fSignature.fLowestVersion = int32_t(n);
    if (inList->GetLong("BuildRangeVersMax", n))
        fSignature.fHighestVersion = int32_t(n);
    if (inList->GetLong("BuildCurrentVers", n))
        fSignature.fCurrentVersion = int32_t(n);
    (void)inList->GetBool("NoQueryForUpgrade", fSignature.fNoQueryForUpgrade);

    fLookupMode = fReadOnly ? 1 : 0;
    if (fBuiltClient && !fReadOnly)
        return true;   // a built client keeps mode 0
    if (!inList->GetText(BADataFilePathLookupMode, mode))
        return true;
    struct {
        const char* fName;
        int32_t fMode;
    } const modes[] = {
        {BADataFilePathLookupInStruct, 0}, {BADataFilePathLookupByAppName, 1}, {BADataFilePathLookupByAppPath, 2}};
    for (const auto& m : modes) {
        if (mode.EqualToString(VString(m.fName), true) && !(fReadOnly && m.fMode == 0)) {
            fLookupMode = m.fMode;
            return true;
        }
    }
    vThrowError(MakeError(kCOMPONENT_TOOLBOX, 4), VString("Invalid datafile path storage/lookup mode"));
    return false;
}

bool V8ZApplication::Start()
{
    bool ok = ReadBuiltApplicationSettings(fInfoList.get());
    // A built client compares its signature with its server's and may
    // replace itself through the updater tool.
    app_InstallClientUpgradeHandOver();
    // A shortcut file named on the command line: its login, and, named
    // alone to the development application, what it opens. One that
    // cannot be read, or that shows its password to others, ends the run.
    VRefPtr<VDatabaseStartupParameters> shortcut;
    if (VString message; ok && !fBuiltClient && !GetCommandLineShortcut(fStartupOptions.Get(), shortcut, message)) {
        std::fprintf(stderr, "%s: %s\n", fProductName.ToStdString().c_str(), message.ToStdString().c_str());
        SetExitStatus(kExitStatus_CannotOpenDatabase);
        return false;
    }
    // The shortcut's login goes with what is opened; the password is wiped
    // from the copy once handed over.
    auto takeLogin = [&shortcut](VDatabaseStartupParameters* ioParams) {
        if (!shortcut)
            return;
        VString user, password, digest;
        shortcut->GetLoginUser(user, password, digest);
        if (!user.IsEmpty())
            ioParams->SetLoginUser(user, password, digest);
        password.Clear();
    };
    if (ok) {
        auto params = AdoptRef(new VDatabaseStartupParameters());
        if (fBuiltClient) {
            // A client finds its server: options, link file, broadcast, and
            // for a read-only client the last server it reached.
            VEnginedClientInputs inputs;
            ok = GetEnginedClientInputs(inputs);
            if (ok)
                ok = fReadOnly ? GetEngineClientDataBase_ReadOnly(inputs, params.Get())
                               : GetEngineClientDataBase(inputs, params.Get());
            if (ok) {
                SetStartupParameters(params.Get());
            } else {
                VString text("No server was found for the client \"");
                text += fSignature.fPublishName;
                text += "\"";
                vThrowError(MakeError(FourCC("8ZRT"), uint32_t(-10021)), text);
            }
        } else if (VString server;
                   fStartupOptions && fStartupOptions->GetPropertyAsString("connect", server) && !server.IsEmpty()) {
            // A remote client of the server named on the command line; an
            // address that does not parse ends the run as a database that
            // cannot be opened.
            VString host;
            int32_t port = 0;
            if (!ParseTransportAddress(server, host, port) || host.IsEmpty()) {
                std::fprintf(stderr, "%s: \"%s\" is not a server address (host:port)\n",
                             fProductName.ToStdString().c_str(), server.ToStdString().c_str());
                SetExitStatus(kExitStatus_CannotOpenDatabase);
                return false;
            }
            (void)GetSystemStartupDatabase(fStartupOptions.Get(), params.Get());
            // The address names the server too: a remote opening needs a name.
            params->SetServerToConnect(server, server, nullptr);
            takeLogin(params.Get());
            SetStartupParameters(params.Get());
        } else if (!GetNamedStartupDatabase(fStartupOptions.Get()).IsEmpty()) {
            // A database named on the command line is opened instead of the
            // embedded one; one that cannot be is named, and the run ends.
            VString message;
            ok = GetNamedDataBase(fStartupOptions.Get(), params.Get(), message);
            if (ok) {
                takeLogin(params.Get());
                SetStartupParameters(params.Get());
            } else {
                std::fprintf(stderr, "%s: %s\n", fProductName.ToStdString().c_str(), message.ToStdString().c_str());
                SetExitStatus(kExitStatus_CannotOpenDatabase);
                return false;
            }
        } else if (shortcut && !HoldsEmbeddedDatabase() &&
                   (shortcut->IsRemote() || shortcut->GetStructureFile() != nullptr)) {
            // The development application opens what the shortcut names:
            // a server (its address in "server_path") or a local database.
            SetStartupParameters(shortcut.Get());
        } else {
            ok = GetEngineDataBase(params.Get());
            if (ok)
                SetStartupParameters(params.Get());
        }
    }
    if (!ok) {
        if (IsHeadLess())
            DisplayErrorDialog(nullptr);
        else
            app_detail::PrintErrors(fProductName);
    }
    return ok;
}

void V8ZApplication::DoRun()
{
    // The data-access layer asks which process is the design process (for the
    // tables and fields it offers); the answer lives here.
    db_SetDesignProcessNumberProc([] { return int32_t(structprocess.load()); });
    // The plug-ins' system callbacks ask the application what only it knows.
    V8ZPluginApplicationFacts facts;
    facts.fIsInUserMode = [] { return inusermode.load(); };
    facts.fGetPreferencesFile = [](VFilePath& outFile) {
        const V8ZCoreApplication* app = V8ZCoreApplication::sSingleton;
        if (app == nullptr || app->GetPreferencesFile().IsEmpty())
            return false;
        outFile = app->GetPreferencesFile();
        return true;
    };
    facts.fGetResourceChain = []() -> const VResourceChain* {
        const V8ZCoreApplication* app = V8ZCoreApplication::sSingleton;
        return app != nullptr ? app->GetResourceChain() : nullptr;
    };
    facts.fQuitAsynchronously = [] {
        V8ZCoreApplication* app = V8ZCoreApplication::sSingleton;
        if (app != nullptr && !app->IsQuitting())
            app->QuitAsynchronously(nullptr);
    };
    plugins_SetApplicationFacts(facts);
    // A remote client runs the plug-ins its server mirrored only over a
    // TLS connection to the server its certificate names, and only when the
    // database's settings allow it.
    plugins_SetMirroredCodePolicy(&app_MayRunMirroredPlugins);
    if (!Start()) {
        if (GetExitStatus() != kExitStatus_CannotOpenDatabase)
            SetExitStatus(kExitStatus_StartupFailed);
        return;
    }
    do {
        quitglobal = false;
        quit = false;
        peutquit = false;
        instartup = false;
        okkillpremieretache = false;
        dejacallexitproc = false;
        structprocess = -1;

        VString name("Main process");
        if (!New8ZTask(premieretache, 0, name, -1, nullptr, nullptr))
            VErrorContext::Current().Clear();
        do {
            scanprocess(true, true);
            // Each round: the display's events (on a display), the tick
            // timers and what windows have to draw again, headless too.
            if (VWindowServer::Get().IsOnDisplay())
                (void)VWindowServer::Get().ServePlatformEvents();
            VIdleManager::RunIdle();
            VWindowServer::Get().UpdateAll();
            // The application's moves between background and front reach
            // the host database's system events method.
            CheckApplicationInBackground();
            if (app_detail::sInterrupted.exchange(0) != 0) {
                // Without confirmation: -1 as the first parameter. A server
                // and a headless run have nobody to confirm, and their first
                // process may be busy in a method that waits for the quit
                // (a start-up method that serves until it is stopped): they
                // quit at once, which asks each process to end.
                if (serve_IsServing() || IsHeadLess() || !Post8ZCommand(-1, app_detail::kCommandQuit, -1, 0))
                    QuitAsynchronously(nullptr);
            }
        } while (!((quit && peutquit) || quitglobal || !HasActive8ZTasks()));

        fermepourquit = !HasNextStartupParameters();
        ferme();
    } while (HasNextStartupParameters());
}

VTask* V8ZApplication::RetainPreferredTaskForUserInterface() const
{
    V8ZTaskManager* manager = V8ZTaskManager::Get();
    V8ZTaskConcrete* first = manager != nullptr ? manager->GetTask(1) : nullptr;   // retained
    VTask* task = first != nullptr ? RetainRefCountable(first->GetTask()) : nullptr;
    if (first != nullptr)
        first->Release();
    return task;
}

void V8ZApplication::DoQuit()
{
    V8ZCoreApplication::DoQuit();
    // The processes that showed dialogs are gone: their database goes too.
    if (V8ZDatabase_dial8z* dialogs = gDatabase_dial8z) {
        gDatabase_dial8z = nullptr;
        V8ZPictureManager::SetManager(dialogs, nullptr);
        dialogs->Release();
    }
}

void V8ZApplication::SetStartupParameters(VDatabaseStartupParameters* inParams)
{
    fNextStartupParameters = VRefPtr<VDatabaseStartupParameters>(inParams);
}

VDatabaseStartupParameters* V8ZApplication::ForgetNextStartupParameters() { return fNextStartupParameters.Forget(); }

bool V8ZApplication::HasNextStartupParameters() const { return fNextStartupParameters.Get() != nullptr; }

void V8ZApplication::QuitAsynchronously(const VString* inMessage) { V8ZCoreApplication::QuitAsynchronously(inMessage); }

void V8ZApplication::RestartAsynchronously(const VString* inMessage, VDatabaseStartupParameters* inParams)
{
    SetStartupParameters(inParams);
    QuitAsynchronously(inMessage);
}

bool V8ZApplication::IsHeadLess() const
{
    bool headless = false;
    return fStartupOptions && fStartupOptions->GetPropertyAsBool("headless", headless) && headless;
}

bool V8ZApplication::IsDesignModeAllowed(short) const
{
    return !IsHeadLess() && !serve_IsServing() && !IsBuiltClient() && !HoldsEmbeddedDatabase() &&
           VWindowServer::Get().IsOnDisplay();
}

bool V8ZApplication::IsRuntimeExplorerAllowed(short) const
{
    return IsDesignModeAllowed(0) && V8ZCoreApplication::IsRuntimeExplorerAllowed(0);
}

bool V8ZApplication::IsDialogLogged(const VString& inDialogText) const
{
    if (!IsHeadLess())
        return false;
    // Logged for the language process of the calling thread, with its call
    // chain; a dialog asked for outside any process is only suppressed.
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    VDBLanguageContext* context = task != nullptr ? task->GetLanguageContext() : nullptr;
    if (context != nullptr)
        LogInterceptedDialog(context, inDialogText, false);
    return true;
}

void V8ZApplication::LogInterceptedDialog(void* inLanguageContext, const VString& inDialogText, bool inIsError) const
{
    if (!IsHeadLess())
        return;
    VString message;
    if (!inDialogText.IsEmpty())
        ((message = "(") += inDialogText) += ")";
    if (message.IsEmpty())
        message = "(Intercepted dialog)";
    if (inLanguageContext != nullptr) {
        auto frames = AdoptRef(new VJSONArray);
        CollectStackFrames(static_cast<VDBLanguageContext*>(inLanguageContext), *frames);
        VString chain;
        if (VJSONWriter(kJSONWriter_EscapeControls).StringifyArray(frames.Get(), chain) == VE_OK)
            message += chain;
    }
    VLogEntry entry(inIsError ? kLOG_ERROR : kLOG_WARNING, FourCC("HDLS"), message);
    GetLogger()->Log(entry);
}

bool V8ZApplication::IAH_InvokeAction(const VString& inAction)
{
    if (inAction.EqualToString(VString(V8ZActionNames::design), false)) {
        if (gCanGoUserMode.load() && IsDesignModeAllowed(0))
            (void)Post8ZCommand(1, FourCC("DSMD"), 0, 0);
        return true;
    }
    return V8ZCoreApplication::IAH_InvokeAction(inAction);
}

bool V8ZApplication::Process8ZCommand(const V8ZCommand& inCommand)
{
    // A command of the front form editor handed over by the menu bar.
    if (inCommand.fCode == OsType(kDesignCommand_FrontEditorCommand))
        return VFormEditorDialogDelegate_JSONForm::HandleFrontWindowCommand(uint32_t(inCommand.fParam2), 0);
    V8ZAppCommandHost host(*this);
    if (AppProcess8ZCommand(host, inCommand))
        return true;
    // The Explorer's commands ("EXPL", its pages, "UPFL") and the toolbox's
    // ("TXUS" ... "TXRE", "TXST", "TOOL") that the dispatch left to this
    // process: the Design process, or the process at hand when there is none.
    if (explorer_ProcessCommand(inCommand))
        return true;
    // The compiler window ("CPWD", and "COMP" when errors arrive).
    if (compiler_ProcessCommand(inCommand))
        return true;
    return toolkit_ProcessCommand(inCommand);
}

void V8ZApplication::Signal_Interrupt(int)
{
    // The interrupted code may be reading errno: the wake-up's write leaves
    // it as it was.
    const int savedErrno = errno;
    app_detail::sInterrupted.store(1);
    // A menu or a dialog open on the display would hold the quit.
    VWindowServer::RequestModalLoopsEnd();
    int fd = app_detail::sEventFD.load();
    if (fd >= 0) {
        eventfd_t one = 1;
        ssize_t n = ::write(fd, &one, sizeof(one));
        (void)n;
    }
    errno = savedErrno;
}

void V8ZApplication::InstallSignalHandlers()
{
    app_detail::sEventFD.store(VTaskMgr::GetSystemEventFD());
    struct sigaction pipe {};
    pipe.sa_handler = Signal_BrokenPipe;
    sigemptyset(&pipe.sa_mask);
    sigaction(SIGPIPE, &pipe, nullptr);
    struct sigaction interrupt {};
    interrupt.sa_handler = Signal_Interrupt;
    sigemptyset(&interrupt.sa_mask);
    interrupt.sa_flags = SA_RESTART;
    sigaction(SIGINT, &interrupt, nullptr);
    // A service manager stops a program with SIGTERM: the application quits
    // as it does on an interrupt, running its exit method and closing its
    // data file, instead of dying with its processes in the middle.
    sigaction(SIGTERM, &interrupt, nullptr);
}

VString V8ZApplication::GetDBResourcePath()
{
    VString path;
    Get8ZFolderPath(nullptr, path, eFolder_DatabaseResources, false, true);
    return path;
}

VString V8ZApplication::GetApplicationResourcePath()
{
    VFilePath resources;
    return V8ZAppFolders::GetBundleFolder(FourCC("RSRC"), resources) ? resources.GetPath() : VString();
}

VString V8ZApplication::GetUserFolderPath()
{
    VRefPtr<VFolder> user = AdoptRef(V8ZAppFolders::RetainProductSystemFolder(kProductFolder_User, true));
    return user ? user->GetPath().GetPath() : VString();
}

VLibrary* V8ZApplication::RetainCompilerLibrary() const { return compiler_RetainLibrary(); }

V8ZLocalizationManager* V8ZApplication::RetainCompilerLocalizer() const { return compiler_RetainLocalizer(); }

}  // namespace ovak
