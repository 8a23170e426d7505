// The selector table of the database parameters. Settings-backed selectors
// read the database settings of the host application database and write
// the most specific layer (data-file user settings, else user settings,
// else structure settings) through the settings writer, which writes the
// changed layer back to its file at once; process-backed ones
// change the calling process's language context; the others answer the
// fallback of the service they would need.
#include "Sources/CoreRuntime/VDBParameters.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "prefs/V8ZSettingsServerKeys.h"
#include "prefs/V8ZSettingsWebKeys.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBDatabaseContext.h"
#include "values/context/VDBLanguageContext.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDebugLogger.h"
#include "values/context/VCalcBlock.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/host/VResourceFolderNotificationManager.h"
#include "opening/folders/V8ZSettingsWriter.h"
#include "platform/core/VError.h"
#include "platform/core/VSplitableLogFile.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VToolTip.h"
#include "platform/network/VServerNetTools.h"
#include "platform/network/VSslFramework.h"
#include "platform/security/VSecurityLibrary.h"
#include "resources/VPrefRecords.h"

namespace ovak {

namespace {

using IntKey = StBagKeyWithDefault<int, VLong>;
using BoolKey = StBagKeyWithDefault<bool, VBoolean>;

std::atomic<int32_t> dbp_sCounter{0};
// The form composition switch that data-entry forms read.
std::atomic<bool> dbp_sFormComposition{false};

// The settings of the host application database (null without one).
VPreferences* dbp_Settings()
{
    return gDatabase_application != nullptr ? gDatabase_application->GetDatabaseSettings() : nullptr;
}

int32_t dbp_Read(const IntKey& inKey)
{
    VPreferences* settings = dbp_Settings();
    return settings != nullptr ? settings->GetValue(inKey) : inKey.GetDefault();
}

bool dbp_Read(const BoolKey& inKey)
{
    VPreferences* settings = dbp_Settings();
    return settings != nullptr ? settings->GetValue(inKey) : inKey.GetDefault();
}

// Writes through the settings writer of the host application database:
// the most specific layer, under the database settings lock.
template <class T, class V>
void dbp_Write(const StBagKeyWithDefault<T, V>& inKey, const T& inValue)
{
    if (gDatabase_application == nullptr)
        return;
    V8ZSettingsWriter writer(gDatabase_application);
    writer.GetSettings()->SetValue(inKey, inValue);
}

int32_t dbp_Bound(int32_t inValue, int32_t inMin, int32_t inMax) { return std::clamp(inValue, inMin, inMax); }

// The scheduler selectors 10 to 12: kind 1 single-user, 2 server, 3 remote.
int32_t dbp_Scheduler(const VDBParamRequest& inRequest)
{
    int32_t kind = inRequest.fSelector - 9;
    VPreferences* settings = dbp_Settings();
    // The stored setting unpacked as it stands (a preset gives its values),
    // then bounded: a busy wait above the idle maximum answers the maximum.
    const IntKey& key = kind == 1 ? SettingsCPU::for_mono : kind == 2 ? SettingsCPU::for_server : SettingsCPU::for_remote;
    int32_t stored = dbp_Read(key);
    int32_t a = 0, b = 0, c = 0;
    if (stored >= -3 && stored <= -1) {
        SchedulerValues preset = GetStdSchedulerValues(stored + 3);
        a = preset.fBusyMinimum;
        b = preset.fBusyWait;
        c = preset.fIdleMaximum;
    } else {
        a = stored & 0x7f;
        b = ((stored >> 16) & 0x7f) << 8;
        c = ((stored >> 8) & 0x7f) << 8;
    }
    int32_t ca = std::min(a & 127, 20);
    int32_t cc = std::min((c >> 8) & 127, 100);
    int32_t cb = std::min((b >> 8) & 127, cc);
    int32_t answer = cb << 16 | cc << 8 | ca;
    if (!inRequest.fSet)
        return answer;
    V8ZScheduler* scheduler = V8ZScheduler::Get();
    int16_t currentWait = scheduler != nullptr ? scheduler->GetSettings().fBusyWait : int16_t(b);
    SchedulerValues values = ConvertSettingToSchedulerValues(inRequest.fValue, currentWait);
    if (settings != nullptr)
        dbp_Write(key, int(ConvertSchedulerValuesToSetting(values.fBusyMinimum, values.fBusyWait, values.fIdleMaximum)));
    // This machine uses the single-user values (a remote client's are kind 3).
    int32_t machineKind = gDatabase_application != nullptr && gDatabase_application->IsHostDatabaseRemote() ? 3 : 1;
    if (kind == machineKind && scheduler != nullptr)
        scheduler->SetSettings(values.fBusyMinimum, values.fBusyWait, values.fIdleMaximum);
    return answer;
}

// A plain setting: get answers it, set writes the value (bounded).
int32_t dbp_Setting(const VDBParamRequest& inRequest, const IntKey& inKey, int32_t inMin = INT32_MIN,
                    int32_t inMax = INT32_MAX)
{
    int32_t answer = dbp_Read(inKey);
    if (inRequest.fSet)
        dbp_Write(inKey, int(dbp_Bound(inRequest.fValue, inMin, inMax)));
    return answer;
}

int32_t dbp_BoolSetting(const VDBParamRequest& inRequest, const BoolKey& inKey)
{
    int32_t answer = dbp_Read(inKey) ? 1 : 0;
    if (inRequest.fSet)
        dbp_Write(inKey, inRequest.fValue != 0);
    return answer;
}

// The query states of a process in a database (selectors 46, 47 and 49):
// two per table context and one for the database context, 0 to 2 each. They
// live in the process's database context and end with it.
struct VDBParamQueryStates : public VObject, public IRefCountable {
    std::map<int16_t, std::pair<int32_t, int32_t>> fTables;
    int32_t fDatabase = 0;
};
// Its key among the command states of a database context.
constexpr int kQueryStatesKey = int(FourCC("DBPq"));

// The states of the calling process, made on first use; null without a
// database context (the selectors then answer -1).
VDBParamQueryStates* dbp_QueryStates(const VDBParamRequest& inRequest)
{
    VDBBaseContext* base = inRequest.fContext != nullptr ? db_GetBaseContext(inRequest.fContext) : nullptr;
    if (base == nullptr)
        return nullptr;
    if (auto* states = static_cast<VDBParamQueryStates*>(base->GetCommandState(kQueryStatesKey)))
        return states;
    VRefPtr<VDBParamQueryStates> states(new VDBParamQueryStates, false);
    base->SetCommandState(kQueryStatesKey, states.Get());
    return states.Get();
}

// Selectors 46 and 47 (a table context's states) and 49 (the database
// context's): values 0 to 2 are stored, others refused.
int32_t dbp_QueryState(const VDBParamRequest& inRequest, bool& outUnknown)
{
    if (inRequest.fSet && (inRequest.fValue < 0 || inRequest.fValue > 2)) {
        outUnknown = true;
        return 0;
    }
    VDBParamQueryStates* states = dbp_QueryStates(inRequest);
    if (states == nullptr)
        return -1;
    int32_t* state = &states->fDatabase;
    if (inRequest.fSelector != 49) {
        V8ZDatabase* db = inRequest.fDatabase;
        if (db == nullptr || db->GetCritHandle(inRequest.fTable) == nullptr)
            return -1;   // no table context for that table
        auto& pair = states->fTables[inRequest.fTable];
        state = inRequest.fSelector == 46 ? &pair.first : &pair.second;
    }
    const int32_t answer = *state;
    if (inRequest.fSet)
        *state = inRequest.fValue;
    return answer;
}

// Selector 80, the command filter of the debug log through the text: a get
// gives the numbers in increasing order joined by ";" ("all" without a
// filter); a set takes "all" (any case) for no filter, else the number of
// each part between ";" as a new filter.
void dbp_CommandsToLog(const VDBParamRequest& inRequest)
{
    if (inRequest.fText == nullptr)
        return;
    if (!inRequest.fSet) {
        const std::shared_ptr<const VDebugLogger::CommandSet> filter = VDebugLogger::GetCommandsToLog();
        VString& text = *inRequest.fText;
        if (filter == nullptr) {
            text = VString("all");
            return;
        }
        text.Clear();
        for (int32_t command : *filter) {
            if (!text.IsEmpty())
                text.AppendCString(";");
            text.AppendLong(command);
        }
        return;
    }
    if (inRequest.fText->EqualToString(VString("all"))) {
        VDebugLogger::SetCommandsToLog(nullptr);
        return;
    }
    auto filter = std::make_shared<VDebugLogger::CommandSet>();
    std::vector<VString> parts;
    inRequest.fText->GetSubStrings(UniChar(';'), parts, false);
    for (const VString& part : parts) {
        // A part that is not a number names no command.
        std::string digits = part.ToStdString();
        digits.erase(0, digits.find_first_not_of(' '));
        digits.erase(digits.find_last_not_of(' ') + 1);
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        filter->insert(int32_t(std::stol(digits)));
    }
    VDebugLogger::SetCommandsToLog(std::move(filter));
}

bool dbp_IsUnknown(int32_t inSelector)
{
    switch (inSelector) {
        case 0: case 32: case 38: case 70: case 71: case 72: case 73: case 77: case 78: case 82: case 93: case 106:
            return true;
        default:
            return inSelector != 20000 && (inSelector < -1 || inSelector > 114);
    }
}

// ---- the selectors that are more than a setting or a constant

// One request as the selector functions see it: the calling process's
// owner context, the database asked about, and the unknown flag to raise.
struct dbp_Call {
    const VDBParamRequest& fRequest;
    VDBLanguageContext* fOwner;
    V8ZDatabase* fDatabase;
    bool& fUnknown;

    bool IsSet() const { return fRequest.fSet; }
    int32_t Value() const { return fRequest.fValue; }
};

// -1: a counter that gives a new number at each get.
int32_t dbp_NextNumber(dbp_Call& ioCall)
{
    if (ioCall.IsSet())
        return 0;
    return ++dbp_sCounter;
}

int32_t dbp_SchedulerSelector(dbp_Call& ioCall) { return dbp_Scheduler(ioCall.fRequest); }

// 13 and 14: the client connection time-out, in minutes. A negative value
// is the process's own time-out, which belongs to the client connection.
int32_t dbp_ConnectionTimeout(dbp_Call& ioCall)
{
    if (ioCall.Value() < 0)
        return 0;
    return dbp_Setting(ioCall.fRequest, SettingsServer::connections_timeout);
}

// 18: the concurrent web processes; no web settings run here, so a get
// answers their default and a set only writes the setting (bounded).
int32_t dbp_WebConcurrentProcesses(dbp_Call& ioCall)
{
    if (ioCall.IsSet())
        dbp_Write(SettingsWeb::Processes::max_concurrent, int(dbp_Bound(ioCall.Value(), 10, 32000)));
    return 100;
}

// 21: the legacy preference 'rmax' -101 (-1 when absent); a set stores at
// least 100000 there and answers what it stored. A run without a preference
// store (headless, no resource chain) keeps the value for the rest of the
// process instead, so that a later get answers what was set.
std::atomic<int32_t> sLegacyRequestSizeKept{-1};

int32_t dbp_LegacyRequestSize(dbp_Call& ioCall)
{
    if (!ioCall.IsSet())
        return GetPrefLong(FourCC("rmax"), -101, sLegacyRequestSizeKept.load());
    const int32_t stored = std::max(ioCall.Value(), int32_t(100000));
    if (SetPrefLong(FourCC("rmax"), -101, stored) != 0)
        sLegacyRequestSizeKept = stored;
    return stored;
}

// 31: the table's sequence: a get answers the last number given, a set
// makes value + 1 the next one.
int32_t dbp_TableSequence(dbp_Call& ioCall)
{
    VDBBaseContext* base = ioCall.fOwner != nullptr ? db_GetBaseContext(ioCall.fOwner) : nullptr;
    CDB8ZBaseContext* engine = base != nullptr ? base->GetDB8ZBaseContext() : nullptr;
    VDB8ZTableProxy* proxy =
        ioCall.fDatabase != nullptr ? ioCall.fDatabase->GetCritHandle(ioCall.fRequest.fTable) : nullptr;
    VRefPtr<CDB8ZTable> table(proxy != nullptr ? proxy->RetainDB8ZTable() : nullptr, false);
    if (!table || engine == nullptr)
        return 0;
    VError err = VE_OK;
    if (ioCall.IsSet()) {
        (void)table->SetSequenceCounter(engine, ioCall.Value());
        return 0;
    }
    const int64_t last = table->GetSequenceCounter(engine, err);
    return err == VE_OK ? int32_t(std::clamp<int64_t>(last, 0, INT32_MAX)) : 0;
}

// 41: Unicode mode, read at the next opening; only the local application
// database keeps it.
int32_t dbp_UnicodeMode(dbp_Call& ioCall)
{
    V8ZDatabase* db = ioCall.fDatabase;
    const int32_t answer = db != nullptr && db->WithUnicodeLanguage() ? 1 : 0;
    if (ioCall.IsSet() && db != nullptr && db == gDatabase_application &&
        !gDatabase_application->IsHostDatabaseRemote())
        dbp_Write(SettingsDatabaseMisc::unicode_mode, ioCall.Value() != 0);
    return answer;
}

int32_t dbp_QueryStateSelector(dbp_Call& ioCall)
{
    const int32_t answer = dbp_QueryState(ioCall.fRequest, ioCall.fUnknown);
    return ioCall.fUnknown ? 0 : answer;
}

std::atomic<DBParamSQLIdleHandler> dbp_sSQLIdleHandler{nullptr};

// 54: the client idle time-out in seconds. A value from 0 on becomes the
// default of the connections made from now on; a negative one gives this
// process's SQL end point -value seconds.
int32_t dbp_ClientIdleTimeOut(dbp_Call& ioCall)
{
    const int32_t answer = int32_t(ServerNetTools::GetDefaultClientIdleTimeOut() / 1000);
    if (ioCall.IsSet()) {
        const int64_t value = ioCall.Value();
        if (value >= 0) {
            ServerNetTools::SetDefaultClientIdleTimeOut(uint32_t(std::min<int64_t>(value * 1000, UINT32_MAX)));
        } else if (DBParamSQLIdleHandler handler = dbp_sSQLIdleHandler.load(); handler != nullptr) {
            handler(ioCall.fRequest.fContext, uint32_t(std::min<int64_t>(-value * 1000, UINT32_MAX)));
        }
    }
    return answer;
}

std::atomic<DBParamPHPHandler> dbp_sPHPHandler{nullptr};
std::atomic<DBParamWebLogsKeptHandler> dbp_sWebLogsKeptHandler{nullptr};

// 55 to 60: the PHP handler's settings (55 works on a text only).
int32_t dbp_PHPSetting(dbp_Call& ioCall)
{
    if (ioCall.fRequest.fSelector == 55 && ioCall.fRequest.fText == nullptr) {
        ioCall.fUnknown = true;
        return 0;
    }
    DBParamPHPHandler handler = dbp_sPHPHandler.load();
    return handler != nullptr ? handler(ioCall.fRequest, ioCall.fUnknown) : 0;
}

// 64: the TLS cipher list, through the text. A read gives the security
// library's list, else the SSL framework's default one; a set gives the
// security library the text (the default list for an empty text) and makes
// the text, as it is, the framework's default list.
int32_t dbp_CipherList(dbp_Call& ioCall)
{
    VString* text = ioCall.fRequest.fText;
    if (!ioCall.IsSet()) {
        if (text != nullptr) {
            std::string list = SecurityStub::GetSSLCipherList();
            if (list.empty())
                list = SslFramework::GetDefaultCipherList();
            *text = VString(list.c_str());
        }
        return 0;
    }
    if (text == nullptr)
        return 0;
    const std::string list = ToUTF8(*text);
    SslFramework::SetDefaultCipherList(list);
    SecurityStub::SetSSLCipherList(list.empty() ? SslFramework::GetDefaultCipherList() : list);
    return 0;
}

// 80: the command filter of the debug log, through the text.
int32_t dbp_CommandsToLogSelector(dbp_Call& ioCall)
{
    dbp_CommandsToLog(ioCall.fRequest);
    return 0;
}

// 34 and 111: the debug log of the database (34) or of the calling
// process (111): a get answers its options while it writes, else 0; a set
// of 0 stops it, any other value starts it with that value as options.
int32_t dbp_DebugLog(dbp_Call& ioCall)
{
    VDBLanguageContext_interpreted* caller = VDBLanguageContext_interpreted::From(ioCall.fRequest.fContext);
    if (caller == nullptr)
        return 0;
    if (ioCall.fRequest.fSelector == 111) {
        if (!ioCall.IsSet())
            return int32_t(VDebugLogger::ProcessLogOptions(caller));
        if (ioCall.Value() == 0)
            VDebugLogger::ProcessStopLog(caller);
        else
            VDebugLogger::ProcessStartLog(caller, uint32_t(ioCall.Value()));
        return 0;
    }
    if (!ioCall.IsSet())
        return int32_t(VDebugLogger::GlobalLogOptions(caller));
    if (ioCall.Value() == 0)
        VDebugLogger::GlobalStopLog(caller->GetRoot());
    else
        VDebugLogger::GlobalStartLog(caller->GetRoot(), uint32_t(ioCall.Value()));
    return 0;
}

// 90: the number of log files kept. A set from 0 on goes to the request
// log, the debug log and the web server's settings; any set makes it the
// default of the numbered log files (0 for a negative value or
// 2147483647), which a get answers.
int32_t dbp_LogsKept(dbp_Call& ioCall)
{
    if (!ioCall.IsSet())
        return int32_t(VSplitableLogFile::GetDefaultMaxNumberToKeep());
    const int32_t value = ioCall.Value();
    if (value >= 0) {
        if (IRequestLogControl* log =
                gDatabase_application != nullptr ? gDatabase_application->GetRequestLogger() : nullptr)
            log->SetLogMaxNumberToKeep(uint32_t(value));
        if (VDBLanguageContext_interpreted* caller = VDBLanguageContext_interpreted::From(ioCall.fRequest.fContext))
            VDebugLogger::GlobalSetLogMaxNumberToKeep(caller->GetRoot(), uint32_t(value));
        if (DBParamWebLogsKeptHandler web = dbp_sWebLogsKeptHandler.load())
            web(value);
    }
    VSplitableLogFile::SetDefaultMaxNumberToKeep(value < 0 || value == INT32_MAX ? 0u : uint32_t(value));
    return 0;
}

// 83: the form composition switch; a set takes 0 or 1 only.
int32_t dbp_FormComposition(dbp_Call& ioCall)
{
    const int32_t answer = dbp_sFormComposition.load() ? 1 : 0;
    if (ioCall.IsSet() && (ioCall.Value() == 0 || ioCall.Value() == 1))
        dbp_sFormComposition.store(ioCall.Value() != 0);
    return answer;
}

// 85: the date mode of objects (0 to 2) of the process's owner context.
int32_t dbp_DatesInObjects(dbp_Call& ioCall)
{
    VDBLanguageContext* owner = ioCall.fOwner;
    const int32_t answer = owner != nullptr ? std::max(owner->GetDatesInObjects(), 0) : 0;
    if (ioCall.IsSet() && owner != nullptr)
        owner->SetDatesInObjects(dbp_Bound(ioCall.Value(), 0, 2));
    return answer;
}

// 97: the same mode as a switch (2 or 0).
int32_t dbp_DatesInObjectsAsText(dbp_Call& ioCall)
{
    VDBLanguageContext* owner = ioCall.fOwner;
    const int32_t answer = owner != nullptr && owner->GetDatesInObjects() == 2 ? 1 : 0;
    if (ioCall.IsSet() && owner != nullptr)
        owner->SetDatesInObjects(ioCall.Value() == 0 ? 0 : 2);
    return answer;
}

// 88: the SQL server port; a value outside 0..65535 is refused with an error.
int32_t dbp_SQLPort(dbp_Call& ioCall)
{
    if (ioCall.IsSet() && (ioCall.Value() < 0 || ioCall.Value() > 65535)) {
        (void)vThrowError(LanguageErrorCode(-10712));   // the caller reads the stack
        return 0;
    }
    const int32_t answer = dbp_Read(SettingsSQL::port_number);
    if (ioCall.IsSet())
        dbp_Write(SettingsSQL::port_number, int(ioCall.Value()));
    return answer;
}

// 89: Unicode tokens, stored for the next opening.
int32_t dbp_UnicodeTokens(dbp_Call& ioCall)
{
    V8ZDatabase* db = ioCall.fDatabase;
    const int32_t answer = db != nullptr && db->WithUnicodeTokens() ? 1 : 0;
    if (ioCall.IsSet() && db != nullptr && !gDatabase_application->IsHostDatabaseRemote())
        dbp_Write(SettingsDatabaseMisc::store_unicode_tokens, ioCall.Value() != 0);
    return answer;
}

int32_t dbp_DotSyntax(dbp_Call& ioCall)
{
    return ioCall.fDatabase != nullptr && ioCall.fDatabase->WithDotSyntax() ? 1 : 0;
}

// 103: the help tips' duration, in ticks: at least 60.
// 9: the engine's cache in bytes; a size that does not fit in 31 bits is
// given as minus its MiB (the command turns it back into bytes).
int32_t dbp_CacheSize(dbp_Call&) { return dbparam_CacheSizeAnswer(CDB8ZManager::GetCacheSize()); }

int32_t dbp_TipsDuration(dbp_Call& ioCall)
{
    const int32_t answer = int32_t(VToolTipManager::Get().GetDuration());
    if (ioCall.IsSet())
        VToolTipManager::Get().SetDuration(uint32_t(std::max(ioCall.Value(), int32_t(60))));
    return answer;
}

int32_t dbp_ThreeStateValue(dbp_Call& ioCall)
{
    V8ZDatabase* db = ioCall.fDatabase;
    const int32_t answer = db != nullptr ? db->GetThreeStateValue() : 0;
    if (ioCall.IsSet() && db != nullptr)
        db->SetThreeStateValue(ioCall.Value());
    return answer;
}

// 81: the spell checker of the application, 1 for Hunspell, 0 for the
// system's. Linux has no spell checker of its own, so Hunspell is always
// the one used; the value is kept and read back.
std::atomic<int32_t> dbp_sSpellChecker{1};

int32_t dbp_SpellChecker(dbp_Call& ioCall)
{
    const int32_t answer = dbp_sSpellChecker.load();
    if (ioCall.IsSet())
        dbp_sSpellChecker.store(ioCall.Value() != 0 ? 1 : 0);
    return answer;
}

// 108: the start-up parameters' user parameter into the text; the
// parameter of the next restart has no store here.
int32_t dbp_UserParameter(dbp_Call& ioCall)
{
    if (!ioCall.IsSet() && ioCall.fRequest.fText != nullptr) {
        VDatabaseStartupParameters* params = gDatabase_application->GetStartupParameters();
        *ioCall.fRequest.fText = params != nullptr ? params->GetUserParam() : VString();
    }
    return 0;
}

int32_t dbp_TimesInMilliseconds(dbp_Call& ioCall)
{
    V8ZDatabase* db = ioCall.fDatabase;
    const int32_t answer = db != nullptr && db->GetTimeAsMillisecondsInJSON() ? 1 : 0;
    if (ioCall.IsSet() && db != nullptr)
        db->SetTimeAsMillisecondsInJSON(ioCall.Value() == 1);
    return answer;
}

int32_t dbp_IsProject(dbp_Call& ioCall) { return ioCall.fDatabase != nullptr && ioCall.fDatabase->IsProject() ? 1 : 0; }

int32_t dbp_HostIsProject(dbp_Call&) { return gDatabase_application->IsProject() ? 1 : 0; }

// 45: the application database's request log: its number while it logs,
// else 0; a set stops it (0) or starts it again under the number (> 0).
int32_t dbp_RequestLog(dbp_Call& ioCall)
{
    IRequestLogControl* log = gDatabase_application != nullptr ? gDatabase_application->GetRequestLogger() : nullptr;
    if (log == nullptr)
        return 0;
    if (!ioCall.IsSet())
        return log->IsLogging() ? log->GetLogNumber() : 0;
    if (ioCall.Value() == 0)
        log->StopLog();
    else if (ioCall.Value() > 0)
        log->RestartLog(ioCall.Value());
    return 0;
}

// 20000: read-only deployment; only the host database itself, in the
// structure layer, written at once.
int32_t dbp_ReadOnlyDeployment(dbp_Call& ioCall)
{
    V8ZDatabase* db = ioCall.fDatabase;
    if (db == nullptr || db != db_GetHostDatabase()) {
        ioCall.fUnknown = true;
        return 0;
    }
    V8ZSettingsWriter writer(gDatabase_application);
    VPreferences* structure = gDatabase_application->GetSettings().fStructure.Get();
    const BoolKey& key = SettingsDeployment::generate_applications_for_read_only_deployment;
    const int32_t answer = (structure != nullptr ? structure->GetValue(key) : key.GetDefault()) ? 1 : 0;
    if (ioCall.IsSet() && structure != nullptr)
        structure->SetValue(key, ioCall.Value() != 0);
    return answer;
}

// ---- the selector table

// Where a selector's value lives.
enum class dbp_Scope : uint8_t {
    kFixed,           // a constant (the fallback of a service not here)
    kFixedAlways,     // a constant, answered to a set as well
    kSetting,         // an integer setting, bounded to the range on a set
    kBoolSetting,     // a boolean setting
    kFunction,        // a named function
    kFunctionFinal,   // a named function whose answer to a set stands as it is
};

using dbp_Function = int32_t (*)(dbp_Call&);

struct dbp_Row {
    int32_t fSelector;
    dbp_Scope fScope;
    const IntKey* fKey = nullptr;
    const BoolKey* fBoolKey = nullptr;
    int32_t fMin = INT32_MIN;
    int32_t fMax = INT32_MAX;
    int32_t fConstant = 0;
    dbp_Function fFunction = nullptr;
};

constexpr dbp_Row dbp_Fixed(int32_t inSelector, int32_t inValue, dbp_Scope inScope = dbp_Scope::kFixed)
{
    return {inSelector, inScope, nullptr, nullptr, INT32_MIN, INT32_MAX, inValue, nullptr};
}
constexpr dbp_Row dbp_Int(int32_t inSelector, const IntKey& inKey, int32_t inMin = INT32_MIN, int32_t inMax = INT32_MAX)
{
    return {inSelector, dbp_Scope::kSetting, &inKey, nullptr, inMin, inMax, 0, nullptr};
}
constexpr dbp_Row dbp_Bool(int32_t inSelector, const BoolKey& inKey)
{
    return {inSelector, dbp_Scope::kBoolSetting, nullptr, &inKey, INT32_MIN, INT32_MAX, 0, nullptr};
}
constexpr dbp_Row dbp_Fn(int32_t inSelector, dbp_Function inFunction, dbp_Scope inScope = dbp_Scope::kFunction)
{
    return {inSelector, inScope, nullptr, nullptr, INT32_MIN, INT32_MAX, 0, inFunction};
}

// The selectors answered on this machine; the others answer 0 and change
// nothing (no effect here, or a service this application does not have).
const dbp_Row dbp_kRows[] = {
    dbp_Fn(-1, dbp_NextNumber),
    dbp_Int(6, SettingsWeb::Processes::pool_min, 0, 32767),
    dbp_Int(7, SettingsWeb::Processes::pool_max, 0, 32767),
    dbp_Fn(9, dbp_CacheSize, dbp_Scope::kFunctionFinal),
    dbp_Fn(10, dbp_SchedulerSelector),
    dbp_Fn(11, dbp_SchedulerSelector),
    dbp_Fn(12, dbp_SchedulerSelector),
    dbp_Fn(13, dbp_ConnectionTimeout),
    dbp_Fn(14, dbp_ConnectionTimeout),
    dbp_Fixed(15, 80),                           // no web server: its fallback port
    dbp_Fixed(17, 7, dbp_Scope::kFixedAlways),   // no web settings: the toolbox's default character set
    dbp_Fn(18, dbp_WebConcurrentProcesses),
    dbp_Int(19, SettingsWebOnRemote::Processes::pool_min, 0, 32767),
    dbp_Int(20, SettingsWebOnRemote::Processes::pool_max, 0, 32767),
    dbp_Fn(21, dbp_LegacyRequestSize, dbp_Scope::kFunctionFinal),
    dbp_Int(22, SettingsWebOnRemote::port_number),
    dbp_Fixed(24, 7, dbp_Scope::kFixedAlways),
    dbp_Fixed(25, 100),
    dbp_Int(30, SettingsWebOnRemote::Log::format),
    dbp_Fn(31, dbp_TableSequence),
    dbp_Fixed(33, 1, dbp_Scope::kFixedAlways),
    dbp_Fn(34, dbp_DebugLog),
    dbp_Int(35, SettingsServer::publication_port),
    dbp_Int(37, SettingsIntl::object_inversion),
    dbp_Fixed(39, 443),
    dbp_Int(40, SettingsWebOnRemote::https_port_number),
    dbp_Fn(41, dbp_UnicodeMode),
    dbp_Fn(45, dbp_RequestLog),
    dbp_Fn(46, dbp_QueryStateSelector),
    dbp_Fn(47, dbp_QueryStateSelector),
    dbp_Fixed(48, -1),   // a remote client answers it itself (GetSetDBParam)
    dbp_Fn(49, dbp_QueryStateSelector),
    dbp_Fixed(50, 1),
    dbp_Fixed(51, 1024),
    dbp_Fn(54, dbp_ClientIdleTimeOut),
    dbp_Fn(55, dbp_PHPSetting),
    dbp_Fn(56, dbp_PHPSetting),
    dbp_Fn(57, dbp_PHPSetting),
    dbp_Fn(58, dbp_PHPSetting),
    dbp_Fn(59, dbp_PHPSetting),
    dbp_Fn(60, dbp_PHPSetting),
    dbp_Fn(64, dbp_CipherList),
    dbp_Fn(80, dbp_CommandsToLogSelector),
    dbp_Fn(81, dbp_SpellChecker),
    dbp_Fn(83, dbp_FormComposition),
    dbp_Fn(85, dbp_DatesInObjects),
    dbp_Bool(87, SettingsServer::use_legacy_network_layer),
    dbp_Fn(90, dbp_LogsKept),
    dbp_Fn(88, dbp_SQLPort),
    dbp_Fn(89, dbp_UnicodeTokens),
    dbp_Fn(97, dbp_DatesInObjectsAsText),
    dbp_Fn(100, dbp_DotSyntax),
    dbp_Fn(103, dbp_TipsDuration),
    dbp_Fn(107, dbp_ThreeStateValue),
    dbp_Fn(108, dbp_UserParameter),
    dbp_Fn(109, dbp_TimesInMilliseconds),
    dbp_Fn(111, dbp_DebugLog),
    dbp_Fn(112, dbp_IsProject),
    dbp_Fn(113, dbp_HostIsProject),
    dbp_Fn(20000, dbp_ReadOnlyDeployment),
};

const dbp_Row* dbp_FindRow(int32_t inSelector)
{
    for (const dbp_Row& row : dbp_kRows) {
        if (row.fSelector == inSelector)
            return &row;
    }
    return nullptr;
}

}  // namespace

int32_t dbparam_CacheSizeAnswer(uint64_t inBytes)
{
    if (inBytes <= uint64_t(INT32_MAX))
        return int32_t(inBytes);
    const uint64_t mib = inBytes >> 20;
    return mib <= uint64_t(INT32_MAX) ? -int32_t(mib) : INT32_MIN + 1;
}

bool dbparam_SetAnswersPrevious(int32_t inSelector)
{
    static const int32_t kPrevious[] = {6,  7,  10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 22, 25,  29,  35,  37,  40,
                                        41, 42, 43, 44, 45, 46, 47, 49, 52, 53, 54, 56, 57, 58,  59,  60,  62,  63,
                                        66, 68, 76, 79, 81, 83, 86, 88, 89, 100, 104, 107, 112, 113, 20000};
    return std::find(std::begin(kPrevious), std::end(kPrevious), inSelector) != std::end(kPrevious);
}

int32_t GetSetDBParam(const VDBParamRequest& inRequest, bool* outUnknown)
{
    if (outUnknown != nullptr)
        *outUnknown = false;
    if (gDatabase_application == nullptr)
        return 0;
    // The update policy of the server's Resources folder is the remote
    // client's own: its notification manager's (0 without one); a set gives
    // the manager a local policy and answers the one before.
    if (inRequest.fSelector == 48 && gDatabase_application->IsHostDatabaseRemote()) {
        VResourceFolderNotificationManager* manager = gDatabase_application->GetResourceFolderNotificationManager();
        if (manager == nullptr)
            return 0;
        const int32_t answer = manager->GetUpdatePolicy();
        if (inRequest.fSet)
            manager->SetLocalUpdatePolicy(inRequest.fValue);
        return answer;
    }
    // A remote client answers on the server for most selectors; this
    // application has no client connection, so every other request is local.
    return GetSetDBParam_local(inRequest, outUnknown);
}

void SetDBParamPHPHandler(DBParamPHPHandler inHandler) { dbp_sPHPHandler.store(inHandler); }

void SetDBParamWebLogsKeptHandler(DBParamWebLogsKeptHandler inHandler) { dbp_sWebLogsKeptHandler.store(inHandler); }

void SetDBParamSQLIdleHandler(DBParamSQLIdleHandler inHandler) { dbp_sSQLIdleHandler.store(inHandler); }

int32_t GetSetDBParam_local(const VDBParamRequest& inRequest, bool* outUnknown)
{
    bool unknownFlag = false;
    bool& unknown = outUnknown != nullptr ? *outUnknown : unknownFlag;
    unknown = false;
    const int32_t selector = inRequest.fSelector;
    if (dbp_IsUnknown(selector)) {
        unknown = true;
        return 0;
    }
    const dbp_Row* row = dbp_FindRow(selector);
    if (row == nullptr)
        return 0;
    VDBLanguageContext* owner = inRequest.fContext != nullptr ? inRequest.fContext->GetParentOwner() : nullptr;
    dbp_Call call{inRequest, owner, inRequest.fDatabase, unknown};
    int32_t answer = 0;
    switch (row->fScope) {
        case dbp_Scope::kFixedAlways:
            return row->fConstant;
        case dbp_Scope::kFunctionFinal:
            return row->fFunction(call);
        case dbp_Scope::kFixed:
            answer = row->fConstant;
            break;
        case dbp_Scope::kSetting:
            answer = dbp_Setting(inRequest, *row->fKey, row->fMin, row->fMax);
            break;
        case dbp_Scope::kBoolSetting:
            answer = dbp_BoolSetting(inRequest, *row->fBoolKey);
            break;
        case dbp_Scope::kFunction:
            answer = row->fFunction(call);
            break;
    }
    if (inRequest.fSet && !dbparam_SetAnswersPrevious(selector))
        return 0;
    return answer;
}

}  // namespace ovak
