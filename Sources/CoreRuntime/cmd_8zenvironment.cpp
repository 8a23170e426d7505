// System and application information: the objects that describe the
// machine and the running application for monitoring, built fresh at each
// call with their keys in a fixed order, and the platform answers (this is
// Linux: neither macOS nor Windows); the euro converter, the selector
// command and the table of supported feature flags; the application
// control commands (quit, restart, the update folder and its log) and the
// list of project methods formulas may call.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <set>
#include <string>

#include "security/V8ZCurrentUser.h"
#include "security/VAppSecurity.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/QueryEditors.h"
#include "Sources/CoreRuntime/detail/SystemCmdsSupport.h"
#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "project/V8ZProductFolders.h"
#include "database/V8ZUserLockManager.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VCommandFilter.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "language/tokenizer/VTokensToText.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/folders/V8ZSettingsWriter.h"
#include "opening/host/V8ZOpeningSettings.h"
#include "opening/host/VResourceFolderNotificationManager.h"
#include "opening/menus/V8ZToolbar.h"
#include "Sources/CoreRuntime/params/VCommandGuards.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "database/VCurrentForm.h"
#include "platform/core/VLog.h"
#include "values/VLocalizedStrings.h"
#include "values/tokens/TokenFormat.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "platform/core/VError.h"
#include "platform/core/VFilePath.h"
#include "values/calling/VTableParams.h"
#include "values/context/VLanguageErrors.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VJSONValue.h"
#include "platform/gui/VSystem.h"
#include "platform/gui/VSystemInfo.h"
#include "platform/ipc/VTask.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VDialogPresenter.h"
#include "values/context/VDBLanguageContext.h"

namespace ovak {

// The language's rounding (half away from zero), from the math commands.
void do_round(double& ioValue, int32_t inPlaces);

namespace coreruntime {

namespace {

constexpr int32_t env8z_kDefaultDialect = 1033;

const auto env8z_sStarted = std::chrono::steady_clock::now();

void env8z_Set(VJSONObject& ioObject, const char* inKey, const VJSONValue& inValue)
{
    (void)ioObject.SetProperty(VString(inKey), inValue);
}

void env8z_SetText(VJSONObject& ioObject, const char* inKey, const VString& inText)
{
    env8z_Set(ioObject, inKey, VJSONValue(inText));
}

// The language code of the process's intl settings ("en-US").
VString env8z_OSLanguage(runtime8zLink* inLink)
{
    int32_t dialect = env8z_kDefaultDialect;
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    const VIntlMgr* intl = context != nullptr ? context->GetCollator() : nullptr;
    if (intl != nullptr) {
        std::string locale = intl->GetLocaleName();
        for (char& c : locale)
            if (c == '_')
                c = '-';
        (void)VIntlMgr::GetDialectCodeWithRFC3066BisLanguageCode(VString(locale.c_str()), dialect);
    }
    VString code;
    (void)VIntlMgr::GetRFC3066BisLanguageCodeWithDialectCode(dialect, code, '-');
    return code;
}

void do_GetSystemInfos(runtime8zLink* inLink)
{
    VRefPtr<VJSONObject> info = AdoptRef(new VJSONObject);
    VString text;
    VSystem::GetHostName(text);
    env8z_SetText(*info, "machineName", text);
    VSystem::GetLoginUserName(text);
    env8z_SetText(*info, "accountName", text);
    env8z_SetText(*info, "userName", text);
    VSystemInfo::GetOSVersionName(text);
    env8z_SetText(*info, "osVersion", text);
    env8z_Set(*info, "uptime", VJSONValue(double(VSystemInfo::GetUptime())));
    env8z_Set(*info, "physicalMemory", VJSONValue(double(VSystemInfo::GetPhysicalMemorySize() / 1024)));
    env8z_SetText(*info, "osLanguage", env8z_OSLanguage(inLink));
    VSystemInfo::GetProcessorName(text);
    env8z_SetText(*info, "processor", text);
    env8z_Set(*info, "cores", VJSONValue(double(VSystemInfo::GetCoreCount())));
    env8z_Set(*info, "cpuThreads", VJSONValue(double(VSystemInfo::GetLogicalProcessorCount())));

    VRefPtr<VJSONArray> interfaces = AdoptRef(new VJSONArray);
    for (const auto& adapter : VSystemInfo::GetNetworkInterfaces()) {
        VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject);
        env8z_SetText(*entry, "name", adapter.fName);
        VRefPtr<VJSONArray> addresses = AdoptRef(new VJSONArray);
        for (const auto& [kind, address] : adapter.fAddresses) {
            VRefPtr<VJSONObject> a = AdoptRef(new VJSONObject);
            env8z_SetText(*a, "type", kind);
            env8z_SetText(*a, "ip", address);
            (void)addresses->Push(VJSONValue(a.Get()));
        }
        env8z_Set(*entry, "ipAddresses", VJSONValue(addresses.Get()));
        (void)interfaces->Push(VJSONValue(entry.Get()));
    }
    env8z_Set(*info, "networkInterfaces", VJSONValue(interfaces.Get()));
    VSystemInfo::GetModel(text);
    env8z_SetText(*info, "model", text);

    VRefPtr<VJSONArray> volumes = AdoptRef(new VJSONArray);
    for (const auto& volume : VSystemInfo::GetVolumes()) {
        VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject);
        env8z_SetText(*entry, "mountPoint", volume.fMountPoint);
        env8z_SetText(*entry, "device", volume.fDevice);
        env8z_SetText(*entry, "fileSystem", volume.fFileSystem);
        env8z_Set(*entry, "capacity", VJSONValue(double(volume.fCapacity)));
        env8z_Set(*entry, "available", VJSONValue(double(volume.fAvailable)));
        (void)volumes->Push(VJSONValue(entry.Get()));
    }
    env8z_Set(*info, "volumes", VJSONValue(volumes.Get()));
    returnJSONObject(inLink, info.Get());
}

// The share of the processors as a percentage cut to two decimals.
double env8z_CutPercentage(double inFraction)
{
    if (inFraction <= 0)
        return inFraction;
    return std::floor(inFraction * 100 / 0.01) * 0.01;
}

// Throughputs in bytes a second since the previous call (0 at the first).
void env8z_Throughputs(double& outInput, double& outOutput)
{
    static int64_t sReceived = -1, sSent = -1;
    static std::chrono::steady_clock::time_point sAt;
    outInput = outOutput = 0;
    int64_t received = 0, sent = 0;
    if (!VSystemInfo::GetNetworkByteCounts(received, sent))
        return;
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - sAt).count();
    if (sReceived >= 0 && seconds > 0) {
        outInput = std::floor(double(received - sReceived) / seconds);
        outOutput = std::floor(double(sent - sSent) / seconds);
    }
    sReceived = received;
    sSent = sent;
    sAt = now;
}

void do_GetApplicationInfos(runtime8zLink* inLink)
{
    VRefPtr<VJSONObject> info = AdoptRef(new VJSONObject);
    env8z_Set(*info, "launchedAsService", VJSONValue::Bool(false));
    env8z_SetText(*info, "volumeShadowCopyStatus", VString("notAvailable"));
    env8z_Set(*info, "cpuUsage", VJSONValue(env8z_CutPercentage(VSystemInfo::GetProcessCPUUsage())));
    // A local application: no server port, TLS or network layer keys.
    const bool hasHost = inLink->GetHostDatabase() != nullptr;
    const double uptime =
        hasHost ? std::floor(std::chrono::duration<double>(std::chrono::steady_clock::now() - env8z_sStarted).count())
                : 0;
    env8z_Set(*info, "uptime", VJSONValue(uptime));
    double input = 0, output = 0;
    env8z_Throughputs(input, output);
    env8z_Set(*info, "networkInputThroughput", VJSONValue(input));
    env8z_Set(*info, "networkOutputThroughput", VJSONValue(output));
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    env8z_Set(*info, "headless", VJSONValue::Bool(presenter == nullptr || presenter->IsHeadless()));
    env8z_Set(*info, "pid", VJSONValue(double(::getpid())));
    returnJSONObject(inLink, info.Get());
}

// Units of each national currency per euro; a code not listed has rate 0.
const struct {
    const char* fCode;
    double fRate;
} env8z_kEuroRates[] = {
    {"ATS", 13.7603}, {"FIM", 5.94573}, {"IEP", 0.787564}, {"NLG", 2.20371}, {"FRF", 6.55957}, {"DEM", 1.95583},
    {"PTE", 200.482}, {"ITL", 1936.27}, {"ESP", 166.386},  {"LUF", 40.3399}, {"BEF", 40.3399}, {"GRD", 340.75},
};

double env8z_EuroRate(const std::string& inCode)
{
    for (const auto& r : env8z_kEuroRates)
        if (inCode == r.fCode)
            return r.fRate;
    return 0;
}

double env8z_FromEuro(double inValue, const std::string& inCode)
{
    double value = inValue * env8z_EuroRate(inCode);
    const bool noCents = inCode == "LUF" || inCode == "ITL" || inCode == "BEF" || inCode == "ESP";
    do_round(value, noCents ? 0 : 2);
    return value;
}

void do_EuroConverter(runtime8zLink* inLink)
{
    const double value = GetRealParam(inLink, 1);
    VString fromText, toText;
    if (!GetStringParam(inLink, 2, fromText))
        return;
    if (!GetStringParam(inLink, 3, toText))
        return;
    const std::string from = fromText.ToStdString(), to = toText.ToStdString();
    double result = value;
    if (from == "EUR" && to == "EUR") {
        result = value;
    } else if (from == "EUR") {
        result = env8z_FromEuro(value, to);
    } else {
        const double rate = env8z_EuroRate(from);
        const double euros = rate == 0 ? 0 : value / rate;
        if (to == "EUR") {
            result = euros;
            do_round(result, 2);
        } else {
            result = env8z_FromEuro(euros, to);
        }
    }
    returnReal(inLink, result);
}

// Selectors: "8jsa", "8jso" (the JSON arrays and objects alive), "8thr" and
// "sync" are answered here (result 0, the answer in parameter 2); this
// platform has no selector service, so the rest answer -5551 and 0.
void do_Gestalt(runtime8zLink* inLink)
{
    VString selector;
    if (!GetStringParam(inLink, 1, selector))
        return;
    const std::string code = selector.ToStdString();
    if (code.size() < 4) {
        returnLong(inLink, -1);
        return;
    }
    const std::string four = code.substr(0, 4);
    int32_t answer = 0;
    int32_t result = 0;
    if (four == "8jsa" || four == "8jso") {
        const int64_t alive =
            VJSONValueCounts::GetAlive(four == "8jso" ? VJSONValueCounts::kObjects : VJSONValueCounts::kArrays);
        answer = int32_t(std::min<int64_t>(alive, INT32_MAX));
    } else if (four == "8thr") {
        VTask* task = VTask::GetCurrent();
        answer = task != nullptr && task->IsPreemptive() ? 1 : 0;
    } else if (four == "sync") {
        answer = 0;   // no folder synchronisation stands behind it here
    } else {
        result = -5551;
    }
    SetLongParam(inLink, 2, answer);
    returnLong(inLink, result);
}

// The feature flags this application supports, by number and by name.
void do_WithFeature(runtime8zLink* inLink)
{
    static const struct {
        const char* fName;
        int32_t fNumber;
    } kFeatures[] = {
        {"VRICHTEXT_ENABLE_TABLES", 32168},
        {"VTEXTSTYLE_ENABLE_EX_URLS", 87189},
        {"VRICHTEXT_ENABLE_EX_URLS", 87189},
        {"WRITE_ENABLE_COMMANDS_PH17", 89432},
        {"VTEXTSTYLE_ENABLE_IMAGE_EXPRESSIONS", 87172},
        {"VRICHTEXT_ENABLE_IMAGE_EXPRESSIONS", 87172},
        {"VRICHTEXT_ENABLE_PAPER_BOX", 89928},
        {"WITH_XML_CASE_SENSITIVITY_OPTION", 89783},
        {"VRICHTEXT_ENABLE_FIXED_IMAGES", 13250},
        {"WITH_WRITE_GET_ELEMENT_BY_ID", 91953},
        {"VRICHTEXT_ENABLE_TAB_LEADINGS", 93538},
        {"WRITE_ENABLE_PICTURE_OBJECT", 95082},
        {"VRICHTEXT_ENABLE_PAGINATION_COLUMNS", 88176},
        {"WITH_WRITE_COMMANDS_95099", 95099},
        {"WITH_WRITE_COMMANDS_95321", 95321},
        {"VRICHTEXT_ENABLE_FIXED_IMAGES_EXPRESSIONS", 94584},
        {"WITH_WRITE_FIXED_IMAGES_EXPRESSIONS", 94584},
        {"WRITE_ENABLE_SECTION_OBJECT", 25770},
        {"WITH_WRITE_SECTION_OBJECT", 25770},
        {"VRICHTEXT_ENABLE_PAGINATION_TABLES", 41678},
        {"WITH_WRITE_PAGINATION_TABLES", 41678},
        {"WRITE_ENABLE_EXPORT_DOCX", 98154},
        {"WITH_WRITE_EXPORT_DOCX", 98154},
        {"WITH_WRITE_VIRTUAL_STRUCT_NAMES", 97778},
        {"WITH_WRITE_POSITION_COORDINATES", 98999},
        {"WITH_WRITE_RULER_VERTICAL", 30074},
        {"WITH_WRITE_LINK_8Z_METHOD", 102810},
        {"WITH_WRITE_SIMPLIFIED_COMMANDS", 101770},
        {"WITH_WRITE_NEW_TABS", 103897},
        {"WITH_WRITE_VIEW_COMMANDS", 13150},
        {"WITH_WRITE_DEFAULT_FONT_SUBSTITUTE", 105079},
        {"WITH_WRITE_STYLE_SHEET_COMMANDS", 15855},
        {"WITH_WRITE_EVAL_PAGE_NUMBER_IN_BODY", 109642},
        {"WITH_WRITE_UI_RESIZE_COLUMNS", 109624},
        {"WITH_WRITE_TABLE_COMMANDS_2", 98220},
        {"WITH_WRITE_HEADER_FOOTER_FIXED_HEIGHT", 110159},
        {"WITH_DATA_ENCRYPT", 98901},
    };
    const uint8_t kind = GetParamKind(inLink, 1);
    bool found = false;
    if (kind == CV_Long || kind == CV_Real || kind == CV_Word || kind == CV_Float) {
        const int32_t number = GetLongParam(inLink, 1);
        for (const auto& f : kFeatures)
            found = found || f.fNumber == number;
    } else {
        VString name;
        if (!GetStringParam(inLink, 1, name))
            return;
        for (const auto& f : kFeatures)
            found = found || name == VString(f.fName);
    }
    returnBool(inLink, found);
}

void do_IsMacOS(runtime8zLink* inLink) { returnBool(inLink, false); }
void do_IsWindows(runtime8zLink* inLink) { returnBool(inLink, false); }
void do_IsLinux(runtime8zLink* inLink) { returnBool(inLink, true); }

}   // namespace

// ---------------------------------------------------------------------------
// Application control

constexpr int32_t kQuitOptionRestart = -3;
constexpr int32_t kErrUpdaterNotUpgraded = -10603;
constexpr int32_t kErrUpdateFolderInPackage = -10612;

void env8z_RaiseWithPath(int32_t inError, const VString& inPath)
{
    auto* error = new VErrorBase(LanguageErrorCode(inError));
    error->SetString("path", inPath);
    VErrorContext::Current().Push(error);
}

// The start-up parameters of the open host database, cloned for a restart
// (retained for the caller; null without them).
VDatabaseStartupParameters* env8z_CloneForRestart()
{
    V8ZDatabase_application* host = gDatabase_application;
    VDatabaseStartupParameters* params = host != nullptr ? host->GetStartupParameters() : nullptr;
    return params != nullptr ? params->CloneForRestart() : nullptr;
}

// Quit: a request the main loop carries out later; -3 restarts on the same
// database. The calling code is aborted at once.
void do_quit8z(runtime8zLink* inLink)
{
    if (opening_IsQuitting())
        return;
    const VLanguageHost& language = VLanguage_GetHost();
    if (language.fIsHeadless != nullptr && language.fIsHeadless() && language.fLogInterceptedDialog != nullptr)
        language.fLogInterceptedDialog(inLink, VString("QUIT 8Z"));
    const int32_t option = inLink->fParameterCount >= 1 ? GetLongParam(inLink, 1) : 0;
    if (option == kQuitOptionRestart) {
        VRefPtr<VDatabaseStartupParameters> next = AdoptRef(env8z_CloneForRestart());
        if (!opening_Restart(next.Get()))
            (void)opening_Quit();
    } else {
        (void)opening_Quit();
    }
    if (VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inLink->GetLanguageContext()))
        context->Abort();
}

// Restart: the same database and data file, with the user parameter the
// language set for the next start. No update folder can be set on this
// platform (1291), so the update branch never applies.
void do_Restart8Z(runtime8zLink* inLink)
{
    if (opening_IsQuitting())
        return;
    VRefPtr<VDatabaseStartupParameters> next = AdoptRef(env8z_CloneForRestart());
    if (next) {
        V8ZDatabase_application* host = gDatabase_application;
        if (VFile* data = host->GetStartupParameters()->GetDataFile())
            next->SetDataFileToOpen(data, false);
        VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inLink->GetLanguageContext());
        if (context != nullptr && context->GetRoot() != nullptr)
            next->SetUserParam(context->GetRoot()->GetNextRestartUserParam());
    }
    valuecmds::SetOK(inLink, opening_Restart(next.Get()));
}

// The folder of an application update. This platform has no updater tool:
// an empty path clears the (never set) folder; any other folder cannot be
// prepared and raises -10603.
void do_SetUpdateSoftwareFolder(runtime8zLink* inLink)
{
    StErrorMark errorMark;
    if (opening_IsBuiltClient()) {
        SyntaxError(inLink->fBlock, 82);
        valuecmds::SetOK(inLink, false);
        return;
    }
    VString path;
    if (!GetStringParam(inLink, 1, path)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    if (!path.IsEmpty()) {
        VString package;
        MakeApplicationPath(package);
        std::string text = path.ToStdString();
        const std::string inside = package.ToStdString() + "/";
        if (!package.IsEmpty() && (text + "/").compare(0, inside.size(), inside) == 0)
            env8z_RaiseWithPath(kErrUpdateFolderInPackage, path);
        else
            (void)vThrowError(LanguageErrorCode(kErrUpdaterNotUpgraded));
    }
    valuecmds::SetOK(inLink, !errorMark.HasErrors());
}

// The updater's last log: there is no updater here, so no log folder.
void do_GetLastUpdateLog(runtime8zLink* inLink)
{
    returnString(inLink, VString());
    valuecmds::SetOK(inLink, false);
}

// Building applications is not offered by this command.
void do_BuildApplication(runtime8zLink* inLink) { valuecmds::SetOK(inLink, false); }

// The project methods formulas may call.
void do_ExportFormulaMethods(runtime8zLink* inLink)
{
    std::vector<VString> names;
    if (systemcmds::GetTextArrayParam(inLink, 1, names))
        ACommandEnabler::GetEnabler()->SetAllowedMethods(names);
}

void do_GetExportedFormulaMethods(runtime8zLink* inLink)
{
    std::vector<VString> names;
    ACommandEnabler::GetEnabler()->GetAllowedMethods(names);
    (void)systemcmds::SetTextArrayParam(inLink, 1, names);
}

// The formula editor on a text for a table; the variable receives the
// edited formula when the user accepts.
void do_EditFormula(runtime8zLink* inLink)
{
    int16_t table = 0;
    if (!GetTableParam(inLink, 1, table, true))
        return;
    VString text;
    if (!GetStringParam(inLink, 2, text))
        return;
    const bool accepted = coreruntime::qed::EditFormula(table, text);
    if (accepted)
        SetStringParam(inLink, 2, text);
    valuecmds::SetOK(inLink, accepted);
}

// ---------------------------------------------------------------------------
// Database environment

constexpr int32_t kErrApplicationFileLookup = 55685;

// The application's files by selector; "*" names the host database's, which
// is also the calling code's database here (components answer through it).
void do_Get8ZFile(runtime8zLink* inLink)
{
    const int32_t selector = GetLongParam(inLink, 1);
    VString path;
    uint64_t error = 0;
    if (!Get8ZFile(nullptr, selector, path, error, nullptr)) {
        (void)ThrowError8Z(inLink->fBlock, kErrApplicationFileLookup);
        path.Clear();
    }
    returnString(inLink, path);
}

// Tells the clients that the Resources folder changed (the parameter has
// no effect).
void do_SyncResourceFolder(runtime8zLink*)
{
    V8ZDatabase_application* host = gDatabase_application;
    if (host != nullptr)
        if (VResourceFolderNotificationManager* manager = host->GetResourceFolderNotificationManager())
            manager->BroadcastChangeNotification(true);
}

void do_ShowToolBar(runtime8zLink*)
{
    V8ZToolbar* toolbar = V8ZToolbar::Get();
    if (toolbar != nullptr && !toolbar->IsVisible())
        toolbar->ShowToolBar();
}

void do_HideToolBar(runtime8zLink*)
{
    V8ZToolbar* toolbar = V8ZToolbar::Get();
    if (toolbar != nullptr && toolbar->IsVisible())
        toolbar->HideToolBar();
}

// Switches the use of user settings in the structure settings, under the
// database settings lock; without the lock nothing changes.
void do_SetExternalSettings(runtime8zLink* inLink)
{
    V8ZDatabase_application* host = gDatabase_application;
    if (inLink->fParameterCount != 1 || host == nullptr || !host->GetSettings().fStructure)
        return;
    // A hidden command that changes the structure's settings is an
    // administrator's, as the settings dialog is.
    if (!V8ZCurrentUser(GetAppSecurity()).IsCurrentUserAdmin())
        return;
    V8ZUserLockManager* locks = host->GetUserLockManager();
    VRefPtr<V8ZUserLock> lock;
    if (locks != nullptr) {
        lock = AdoptRef(locks->AcquireDatabaseSettings(V8ZUserLockManager::kLockOption_OneAttempt, nullptr));
        if (!lock)
            return;
    }
    host->GetSettings().fStructure->SetValue(SettingsDatabaseMisc::allow_user_settings, GetBoolParam(inLink, 1));
    (void)opening_FlushDatabaseSettings(host);
}

// One trace entry in the application's log, when it takes traces.
void do_OVAKTrace(runtime8zLink* inLink)
{
    ILogger* logger = GetApplicationLogger();
    if (logger == nullptr || !logger->ShouldLog(kLOG_TRACE))
        return;
    VString first, second;
    if (!GetStringParam(inLink, 1, first))
        return;
    if (!GetStringParam(inLink, 2, second))
        return;
    VLogEntry entry;
    entry.fLevel = kLOG_TRACE;
    entry.fMessage = first;
    if (!second.IsEmpty()) {
        entry.fMessage.AppendCString(": ");
        entry.fMessage.AppendString(second);
    }
    logger->Log(entry);
}

// Kind 0 (the default) counts the JSON objects the calling task makes, any
// other kind its JSON arrays.
static VJSONValueCounts::Kind env8z_JSONKind(runtime8zLink* inLink)
{
    const int32_t kind = inLink->fParameterCount >= 1 ? GetLongParam(inLink, 1) : 0;
    return kind == 0 ? VJSONValueCounts::kObjects : VJSONValueCounts::kArrays;
}

void do_StartMonitoringJSONValues(runtime8zLink* inLink)
{
    VJSONValueCounts::StartMonitoring(env8z_JSONKind(inLink), VTask::GetCurrentID());
}

void do_StopMonitoringJSONValues(runtime8zLink* inLink)
{
    const int64_t counted = VJSONValueCounts::StopMonitoring(env8z_JSONKind(inLink));
    returnLong(inLink, int32_t(std::min<int64_t>(counted, INT32_MAX)));
}

// The structure settings of the host database as XML ("" without one).
void do_GetDBStructSettingsAsXML(runtime8zLink* inLink)
{
    std::string xml;
    V8ZDatabase_application* host = gDatabase_application;
    if (host != nullptr && host->GetSettings().fStructure) {
        VPreferences& settings = *host->GetSettings().fStructure;
        settings.Lock();
        settings.SaveToXML(xml);
        settings.Unlock();
    }
    VString text;
    text.FromUTF8(xml.data(), VSize(xml.size()));
    returnString(inLink, text);
}

// A localized string of the application: by key, or by list and index.
void do_Get8ZAppLocalizedString(runtime8zLink* inLink)
{
    VString text;
    if (inLink->fParameterCount >= 2) {
        gs(text, GetLongParam(inLink, 1), GetLongParam(inLink, 2));
    } else {
        VString key;
        if (!GetStringParam(inLink, 1, key))
            return;
        Localize8ZString(key, text);
    }
    returnString(inLink, text);
}

// Tokenizes a formula for the current database and renders it back; bit 1
// of the options is the parser's third setting, bit 2 the renderer's
// virtual structure names, bit 4 its tokens option. The parameter after
// the options receives the line's error text.
void do_TokenizeFormula(runtime8zLink* inLink)
{
    VString formulaText;
    if (!GetStringParam(inLink, 1, formulaText))
        return;
    int errorAt = 2;
    int32_t options = 0;
    if (inLink->fParameterCount >= 2 && IsNumericalKind(GetParamKind(inLink, 2))) {
        options = GetLongParam(inLink, 2);
        errorAt = 3;
    }
    VLegacyLanguage* language = VLegacyLanguage::GetCurrent();
    CParser parser(true, tableparams::Database(inLink), (options & 1) != 0, language,
                   CParser::kObjectSyntaxFromDatabase);
    (void)parser.Parse(nullptr, formulaText, false, nullptr);
    if (inLink->fParameterCount >= errorAt) {
        VString error;
        (void)parser.CheckLineError(&error, 32767, nullptr, false);
        SetStringParam(inLink, errorAt, error);
    }
    calcrec** formula = parser.CreateFormula();
    VString text;
    if (formula != nullptr) {
        CTokens2Text render(formula, nullptr, false, (options & 4) != 0, false, language);
        render.SetVirtualStructMode((options & 2) != 0);
        render.GetText(text);
        DisposeFormula(formula);
    }
    returnString(inLink, text);
}

void InstallCommands_8zenvironment()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_GetSystemInfos, &do_GetSystemInfos},
        {kCmd_GetApplicationInfos, &do_GetApplicationInfos},
        {kCmd_IsMacos, &do_IsMacOS},
        {kCmd_IsWindows, &do_IsWindows},
        {kCmd_EuroConverter, &do_EuroConverter},
        {kCmd_EnvironmentValue, &do_Gestalt},
        {kCmd_QuitApplication, &do_quit8z},
        {kCmd_Restart8z, &do_Restart8Z},
        {kCmd_SetUpdateSoftwareFolder, &do_SetUpdateSoftwareFolder},
        {kCmd_GetLastUpdateLog, &do_GetLastUpdateLog},
        {kCmd_BuildApplication, &do_BuildApplication},
        {kCmd_ExportFormulaMethods, &do_ExportFormulaMethods},
        {kCmd_GetExportedFormulaMethods, &do_GetExportedFormulaMethods},
        {kCmd_EditFormula, &do_EditFormula},
        {kCmd_Get8zFile, &do_Get8ZFile},
        {kCmd_SyncResourceFolder, &do_SyncResourceFolder},
        {kCmd_ShowToolBar, &do_ShowToolBar},
        {kCmd_HideToolBar, &do_HideToolBar},
        {kCmd_TokenizeFormula, &do_TokenizeFormula},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivate[] = {
        {kPrivateCmd_IsLinux, &do_IsLinux},
        {kPrivateCmd_WithFeature, &do_WithFeature},
        {kPrivateCmd_SetExternalSettings, &do_SetExternalSettings},
        {kPrivateCmd_OvakTrace, &do_OVAKTrace},
        {kPrivateCmd_StartMonitoringJsonValues, &do_StartMonitoringJSONValues},
        {kPrivateCmd_StopMonitoringJsonValues, &do_StopMonitoringJSONValues},
        {kPrivateCmd_GetDatabaseSettingsAsXml, &do_GetDBStructSettingsAsXML},
        {kPrivateCmd_Get8zAppLocalizedString, &do_Get8ZAppLocalizedString},
    };
    AddPrivateCommandHandlers(kPrivate);
}

}   // namespace coreruntime

}   // namespace ovak
