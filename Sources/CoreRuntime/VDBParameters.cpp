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

#include "app/prefs/V8ZSettingsDatabaseKeys.h"
#include "app/prefs/V8ZSettingsServerKeys.h"
#include "app/prefs/V8ZSettingsWebKeys.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBDatabaseContext.h"
#include "values/context/VDBLanguageContext.h"
#include "interpreter/V8ZScheduler.h"
#include "interpreter/VDebugLogger.h"
#include "values/context/VCalcBlock.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/folders/V8ZSettingsWriter.h"
#include "platform/core/VError.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VToolTip.h"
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
    for (const VString& part : parts)
        filter->insert(part.GetLong());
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

}  // namespace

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
    // A remote client answers on the server for most selectors; this
    // application has no client connection, so every request is local.
    return GetSetDBParam_local(inRequest, outUnknown);
}

int32_t GetSetDBParam_local(const VDBParamRequest& inRequest, bool* outUnknown)
{
    bool unknownFlag = false;
    bool& unknown = outUnknown != nullptr ? *outUnknown : unknownFlag;
    unknown = false;
    const int32_t selector = inRequest.fSelector;
    const bool set = inRequest.fSet;
    const int32_t value = inRequest.fValue;
    if (dbp_IsUnknown(selector)) {
        unknown = true;
        return 0;
    }
    VDBLanguageContext* owner = inRequest.fContext != nullptr ? inRequest.fContext->GetParentOwner() : nullptr;
    V8ZDatabase* db = inRequest.fDatabase;
    int32_t answer = 0;
    switch (selector) {
        case -1:
            if (set)
                return 0;
            return ++dbp_sCounter;
        case 6: answer = dbp_Setting(inRequest, SettingsWeb::Processes::pool_min, 0, 32767); break;
        case 7: answer = dbp_Setting(inRequest, SettingsWeb::Processes::pool_max, 0, 32767); break;
        case 9: return 0;   // the engine keeps no cache of its own: SQLite's page cache is per connection
        case 10: case 11: case 12: answer = dbp_Scheduler(inRequest); break;
        case 13: case 14:
            if (value < 0)
                return 0;   // the process's own time-out belongs to the client connection
            answer = dbp_Setting(inRequest, SettingsServer::connections_timeout);
            break;
        case 15: answer = 80; break;      // no web server: its fallback port
        case 17: case 24: return 7;       // no web settings: the toolbox's default character set
        case 18:
            answer = 100;
            if (set)
                dbp_Write(SettingsWeb::Processes::max_concurrent, int(dbp_Bound(value, 10, 32000)));
            break;
        case 19: answer = dbp_Setting(inRequest, SettingsWebOnRemote::Processes::pool_min, 0, 32767); break;
        case 20: answer = dbp_Setting(inRequest, SettingsWebOnRemote::Processes::pool_max, 0, 32767); break;
        case 21: {
            // The legacy preference 'rmax' -101 (-1 when absent); a set
            // stores at least 100000 there and answers what it stored.
            if (!set)
                return GetPrefLong(FourCC("rmax"), -101, -1);
            const int32_t stored = std::max(value, int32_t(100000));
            (void)SetPrefLong(FourCC("rmax"), -101, stored);
            return stored;
        }
        case 22: answer = dbp_Setting(inRequest, SettingsWebOnRemote::port_number); break;
        case 25: answer = 100; break;
        case 30:
            answer = dbp_Setting(inRequest, SettingsWebOnRemote::Log::format);
            if (set)
                return 0;
            break;
        case 31: {
            // The table's sequence: a get answers the last number given, a
            // set makes value + 1 the next one.
            VDBBaseContext* base = owner != nullptr ? db_GetBaseContext(owner) : nullptr;
            CDB8ZBaseContext* engine = base != nullptr ? base->GetDB8ZBaseContext() : nullptr;
            VDB8ZTableProxy* proxy = db != nullptr ? db->GetCritHandle(inRequest.fTable) : nullptr;
            VRefPtr<CDB8ZTable> table(proxy != nullptr ? proxy->RetainDB8ZTable() : nullptr, false);
            if (!table || engine == nullptr)
                return 0;
            VError err = VE_OK;
            if (set) {
                (void)table->SetSequenceCounter(engine, value);
                return 0;
            }
            const int64_t last = table->GetSequenceCounter(engine, err);
            return err == VE_OK ? int32_t(std::clamp<int64_t>(last, 0, INT32_MAX)) : 0;
        }
        case 33: return 1;
        case 35: answer = dbp_Setting(inRequest, SettingsServer::publication_port); break;
        case 37: answer = dbp_Setting(inRequest, SettingsIntl::object_inversion); break;
        case 39: return set ? 0 : 443;
        case 40: answer = dbp_Setting(inRequest, SettingsWebOnRemote::https_port_number); break;
        case 41:
            answer = db != nullptr && db->WithUnicodeLanguage() ? 1 : 0;
            // Read at the next opening; only the local application database keeps it.
            if (set && db != nullptr && db == gDatabase_application && !gDatabase_application->IsHostDatabaseRemote())
                dbp_Write(SettingsDatabaseMisc::unicode_mode, value != 0);
            break;
        case 46: case 47: case 49:
            answer = dbp_QueryState(inRequest, unknown);
            if (unknown)
                return 0;
            break;
        case 48: return set ? 0 : -1;
        case 50: return set ? 0 : 1;
        case 51: return set ? 0 : 1024;
        case 55:
            if (inRequest.fText == nullptr) {
                unknown = true;
                return 0;
            }
            return 0;
        case 85:
            answer = owner != nullptr ? std::max(owner->GetDatesInObjects(), 0) : 0;
            if (set && owner != nullptr)
                owner->SetDatesInObjects(dbp_Bound(value, 0, 2));
            if (set)
                return 0;
            break;
        case 87:
            answer = dbp_BoolSetting(inRequest, SettingsServer::use_legacy_network_layer);
            if (set)
                return 0;
            break;
        case 88:
            if (set && (value < 0 || value > 65535)) {
                (void)vThrowError(LanguageErrorCode(-10712));
                return 0;
            }
            answer = dbp_Read(SettingsSQL::port_number);
            if (set)
                dbp_Write(SettingsSQL::port_number, int(value));
            break;
        case 89:
            answer = db != nullptr && db->WithUnicodeTokens() ? 1 : 0;
            if (set && db != nullptr && !gDatabase_application->IsHostDatabaseRemote())
                dbp_Write(SettingsDatabaseMisc::store_unicode_tokens, value != 0);
            break;
        case 97:
            answer = owner != nullptr && owner->GetDatesInObjects() == 2 ? 1 : 0;
            if (set && owner != nullptr)
                owner->SetDatesInObjects(value == 0 ? 0 : 2);
            if (set)
                return 0;
            break;
        case 80: dbp_CommandsToLog(inRequest); return 0;
        case 83:
            answer = dbp_sFormComposition.load() ? 1 : 0;
            if (set && (value == 0 || value == 1))
                dbp_sFormComposition.store(value != 0);
            break;
        case 100: answer = db != nullptr && db->WithDotSyntax() ? 1 : 0; break;
        case 103:
            // The help tips' duration, in ticks: at least 60.
            answer = int32_t(VToolTipManager::Get().GetDuration());
            if (set)
                VToolTipManager::Get().SetDuration(uint32_t(std::max(value, int32_t(60))));
            break;
        case 107:
            answer = db != nullptr ? db->GetThreeStateValue() : 0;
            if (set && db != nullptr)
                db->SetThreeStateValue(value);
            break;
        case 108:
            // The start-up parameters' user parameter into the text; the
            // parameter of the next restart has no store here.
            if (!set && inRequest.fText != nullptr) {
                VDatabaseStartupParameters* params = gDatabase_application->GetStartupParameters();
                *inRequest.fText = params != nullptr ? params->GetUserParam() : VString();
            }
            return 0;
        case 109:
            answer = db != nullptr && db->GetTimeAsMillisecondsInJSON() ? 1 : 0;
            if (set && db != nullptr)
                db->SetTimeAsMillisecondsInJSON(value == 1);
            break;
        case 112: answer = db != nullptr && db->IsProject() ? 1 : 0; break;
        case 113: answer = gDatabase_application->IsProject() ? 1 : 0; break;
        case 20000: {
            // Only the host database itself; the structure layer, at once.
            if (db == nullptr || db != db_GetHostDatabase()) {
                unknown = true;
                return 0;
            }
            V8ZSettingsWriter writer(gDatabase_application);
            VPreferences* structure = gDatabase_application->GetSettings().fStructure.Get();
            const BoolKey& key = SettingsDeployment::generate_applications_for_read_only_deployment;
            answer = (structure != nullptr ? structure->GetValue(key) : key.GetDefault()) ? 1 : 0;
            if (set && structure != nullptr)
                structure->SetValue(key, value != 0);
            break;
        }
        default:
            // No effect here, or a service this application does not have:
            // its fallback (0) and no change.
            answer = 0;
            break;
    }
    if (set && !dbparam_SetAnswersPrevious(selector))
        return 0;
    return answer;
}

}  // namespace ovak
