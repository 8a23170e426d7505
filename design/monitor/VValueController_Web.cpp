// The facts of the database's web server and of its web services, and
// their value parts in the stream.
#include "design/monitor/detail/VValueController_Web.h"

#include <string>

#include "clientserver/V8ZNetFacade.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VValueController_Database.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/ipc/VTask.h"
#include "values/VLocalizedStrings.h"
#include "web/VWebServer.h"
#include "web/VWebServerInfos.h"

namespace ovak {

namespace {

// Marks a value that is not polled and is read again only when a signal or another caller forces
// it.
constexpr int32_t kWebNone = -1;

void PutWebFlag(VStream* ioStream, bool inFlag) { ioStream->PutByte(inFlag ? 1 : 0); }

// The watched database's web server, or null (none, or no database).
VWebServer* WatchedWebServer()
{
    if (!V8ZMonitor::Exists(false) || V8ZMonitor::Get()->Get8ZDatabaseApplication() == nullptr)
        return nullptr;
    // The host's web server is asked for only once a watched database is known, so a server
    // without a watched database is treated as none.
    return GetHostWebServer();
}

bool WebServerRuns()
{
    VWebServer* server = WatchedWebServer();
    // The null test must come first, because the server supplies the database whose running state
    // is asked.
    return server != nullptr && WebServerInfos::IsWebServerRunning(server->GetDatabase());
}

bool StoreWebText(VString& ioStored, const VString& inText)
{
    // An unchanged text returns false, so the log file name and format are reported only when they
    // differ from what is stored.
    if (inText.EqualToStringRaw(ioStored))
        return false;
    ioStored = inText;
    return true;
}

}   // namespace

// ================================================================ web server

VValueController_WebServerProxy::VValueController_WebServerProxy(EValueControllerType inType) : fType(inType)
{
    _Init();
}

VValueController_WebServerProxy::~VValueController_WebServerProxy()
{
    // The signals hold a pointer to this object, so they must be disconnected before it goes away,
    // or a later start or stop would call into freed memory. The flag is unset when _Init found no
    // monitor and connected nothing.
    if (!fConnected)
        return;
    GetSignal_WebServerDidStart().Disconnect(this);
    GetSignal_WebServerDidStop().Disconnect(this);
    VWebSettings::GetSignal_LogSettingsChanged().Disconnect(this);
}

void VValueController_WebServerProxy::_Init()
{
    // Without a monitor nothing is connected and no interval is set. Since fConnected stays false,
    // a later call of _Init can still do both.
    if (!V8ZMonitor::Exists(false))
        return;
    // Guards against connecting twice: a second _Init refreshes the state and the intervals, but
    // one signal still gives one message.
    if (!fConnected) {
        // The starts and stops of the database's web server (whenever it
        // is made) and the changes of the log settings reach the value in
        // the task that made it.
        GetSignal_WebServerDidStart().Connect(this, VTask::GetCurrent(),
                                              &VValueController_WebServerProxy::HTTPServerDidStart_Message);
        GetSignal_WebServerDidStop().Connect(this, VTask::GetCurrent(),
                                             &VValueController_WebServerProxy::HTTPServerDidStop_Message);
        // Only the log's name, format and next backup depend on these settings, so the other types
        // are not woken by a change in them.
        if (fType == 74 || fType == 75 || fType == 76)
            VWebSettings::GetSignal_LogSettingsChanged().Connect(
                this, VTask::GetCurrent(), &VValueController_WebServerProxy::WebLogParamsChanged_Message);
        fConnected = true;
    }
    // Read after connecting, so that a start or stop in between is not lost. The intervals come
    // last because they depend on fRunning.
    fRunning = WebServerRuns();
    _ResetUpdateIntervals();
}

// The signal says that a web server started or stopped; the state taken is
// the watched server's own (another database's server may have sent it).
void VValueController_WebServerProxy::HTTPServerDidStart_Message()
{
    monitor_ServerSwitched(*this, [this] {
        // The state is asked afresh instead of being set to true. That is what lets the stop
        // message use this same method. It has to be stored before the intervals are chosen from
        // it.
        fRunning = WebServerRuns();
        _ResetUpdateIntervals();
    });
}

void VValueController_WebServerProxy::HTTPServerDidStop_Message() { HTTPServerDidStart_Message(); }

void VValueController_WebServerProxy::WebLogParamsChanged_Message()
{
    // The empty function leaves the running state and the intervals alone, since a change of log
    // settings affects neither.
    monitor_ServerSwitched(*this, [] {});
}

void VValueController_WebServerProxy::_ResetUpdateIntervals()
{
    // The uptime, hits, processes and page cache poll while the server
    // runs; the other columns read again when it starts or stops.
    switch (fType) {
        case 67:
        case 70:
        case 72:
        case 73:
            // For a stopped server these counters do not move, so the polling rests until the
            // start message comes through and sets 1000 again.
            SetMinimumIntervalUpdate(fRunning ? 1000 : kWebNone);
            break;
        default:
            SetMinimumIntervalUpdate(kWebNone);
            break;
    }
}

VString VValueController_WebServerProxy::LogFormatText(int32_t inCode)
{
    // A code outside 1 to 4 gives the same dash that the process and cache columns show for a
    // stopped server.
    switch (inCode) {
        case 1:
            return VString(".CLF");
        case 2:
            return VString(".DLF");
        case 3:
            return VString(".ELF");
        case 4:
            return VString(".WLF");
        default:
            return VString("-");
    }
}

int32_t VValueController_WebServerProxy::GetValueType() const
{
    switch (fType) {
        case 66:
        case 76:
            return kValueType_DateAndTime;
        // The processes and the page cache are counts, but each column shows two of them in one
        // text, so they are typed as strings.
        case 72:
        case 73:
        case 74:
        case 75:
        case 78:
            return kValueType_String;
        case 65:
        case 67:
        case 70:
        case 71:
        case 77:
        case 79:
        case 80:
        case 81:
            return kValueType_Long;
        default:
            return kValueType_None;
    }
}

int32_t VValueController_WebServerProxy::GetLong() const
{
    switch (fType) {
        case 65:
            return fRunning ? 1 : 0;
        case 67:
            // A stopped server shows 0 even if a duration from an earlier run or from the stream
            // is still stored.
            return fRunning ? int32_t(fUptime.ConvertToSeconds()) : 0;
        case 70:
            return fHits;
        case 71:
            return fWebServicesHits;
        case 77:
        case 80:
            // Types 77 and 80 share this member without conflict, because a controller serves one
            // type only.
            return fFlag ? 1 : 0;
        case 79:
            return fPort;
        case 81:
            return fHTTPSPort;
        default:
            return 0;
    }
}

void VValueController_WebServerProxy::GetTime(VTime& outTime) const
{
    if (fType != 66 && fType != 76)
        return;
    // For a stopped server the caller gets a null date whatever is stored. For types other than 66
    // and 76 the method has already returned and left the caller's time untouched.
    if (fRunning)
        outTime = fType == 66 ? fStartTime : fNextLogBackup;
    else
        outTime.SetNullDate();
}

void VValueController_WebServerProxy::GetFormattedString(VString& outText) const
{
    outText.Clear();
    switch (fType) {
        case 72:
            // With 3 processes now and a highest count of 12, the text is "3/12".
            outText = fRunning ? VString((std::to_string(fProcesses) + "/" + std::to_string(fMostProcesses)).c_str())
                               : VString("-");
            break;
        case 73:
            if (fRunning) {
                Localize8ZString("MONI_HTTP_CountPages", outText);
                VValueBag bag;
                // The localized text serves as a template, and the two keys set here are the names
                // it is filled from. Renaming a key here without changing the text would leave
                // that number out.
                bag.SetString(StPackedDictionaryKey("countPages"), VString(std::to_string(fCachedPages).c_str()));
                bag.SetString(StPackedDictionaryKey("percent"), VString(std::to_string(fCachePercent).c_str()));
                outText.Format(&bag, true);
            } else {
                outText = VString("-");
            }
            break;
        case 74:
            outText = fLogFileName;
            break;
        case 75:
            outText = fLogFormat;
            break;
        case 78:
            GetIPAddressStringFromList(fAddresses, outText);
            break;
        default:
            break;
    }
}

bool VValueController_WebServerProxy::_UpdateValue(uint32_t)
{
    VWebServer* server = WatchedWebServer();
    // Null when there is no server, so the calls below can be written without reaching through the
    // server pointer.
    V8ZDatabase* database = server != nullptr ? server->GetDatabase() : nullptr;
    // The running state is the one the server's signals brought.
    switch (fType) {
        case 65:
        case 71:
            return true;
        case 66:
            // Uses the stored state, not a fresh question to the server. Until the start message
            // has been handled the time therefore stays null, in step with the running flag sent
            // in the same record.
            if (fRunning)
                WebServerInfos::GetStartingTime(fStartTime, database);
            else
                fStartTime.SetNullDate();
            return true;
        case 67:
            // Cleared first, so that a stopped server leaves no old duration behind.
            fUptime.Clear();
            if (fRunning) {
                WebServerInfos::GetDurationSinceStart(fUptime, database);
                // Hands over the uptime in milliseconds: 90 seconds are passed as 90000.
                monitor_SlowDownUptime(*this, fUptime.ConvertToSeconds() * 1000);
            }
            return true;
        case 70: {
            const int32_t hits = WebServerInfos::GetHitsCount(database);
            // Compared before it is stored, so that polling a quiet server reports no change.
            const bool changed = hits != fHits;
            fHits = hits;
            return changed;
        }
        case 72: {
            int now = 0, most = 0;
            WatchCountWebTasks(&now, &most);
            fProcesses = now;
            fMostProcesses = most;
            return true;
        }
        case 73:
            if (!V8ZMonitor::Exists(false))
                return false;
            // With no server the page count becomes -1, which cannot be mistaken for a server with
            // an empty cache.
            if (server != nullptr) {
                fCachedPages = int32_t(WebServerInfos::GetCachedElementsCount(database));
                fCachePercent = int32_t(WebServerInfos::GetCachePercentUsed(database));
            } else {
                fCachedPages = -1;
                fCachePercent = 1;
            }
            return true;
        case 76:
            return false;
        // The types not handled so far go on to the second switch, which may use the server
        // because the null test stands in between.
        default:
            break;
    }
    // The columns of the settings need the database's web server.
    if (server == nullptr)
        return false;
    const VWebSettings& settings = server->GetSettings();
    switch (fType) {
        case 74:
            return StoreWebText(fLogFileName, settings.GetLogFileName());
        case 75:
            // The text is stored instead of the code, so the stream carries ".CLF" and the like,
            // and the reader needs no table of its own.
            return StoreWebText(fLogFormat, LogFormatText(int32_t(settings.GetLogFormat())));
        case 77:
            fFlag = settings.GetIsServerAutostart();
            return true;
        case 78: {
            // The list is rebuilt at each read, so it must be emptied or the addresses would pile
            // up.
            fAddresses.clear();
            const VString address = settings.GetListeningIPAddress();
            const std::string text = address.ToStdString();
            // These texts mean that the server listens on all interfaces, so the machine's own
            // addresses are listed instead. A specific address is shown alone.
            if (text.empty() || text == "0.0.0.0" || text == "::" || text == "*")
                FillIPAddressList(fAddresses);
            else
                fAddresses.push_back(address);
            return true;
        }
        case 79:
            fPort = settings.GetListeningPortNumber(false);
            return true;
        case 80:
            fFlag = settings.GetHTTPSEnabled();
            return true;
        case 81:
            fHTTPSPort = settings.GetHTTPSPortNumber();
            return true;
        default:
            return false;
    }
}

VError VValueController_WebServerProxy::WriteValueToStream(VStream* ioStream) const
{
    // The running flag leads the record for every type, because the getters on the reading side
    // consult it to choose between the value and a dash, a zero or a null date.
    PutWebFlag(ioStream, fRunning);
    switch (fType) {
        case 66:
            return ioStream->PutValue(fStartTime);
        case 67:
            return ioStream->PutValue(fUptime);
        case 70:
            return ioStream->PutLong(fHits);
        case 71:
            return ioStream->PutLong(fWebServicesHits);
        case 72:
            ioStream->PutLong(fProcesses);
            return ioStream->PutLong(fMostProcesses);
        case 73:
            ioStream->PutLong(fCachedPages);
            return ioStream->PutLong(fCachePercent);
        case 74:
            return ioStream->PutValue(fLogFileName);
        case 75:
            return ioStream->PutValue(fLogFormat);
        case 76:
            // This byte holds the place of the flag that the reader takes into fNextBackupFlag.
            // Without it the time that follows would be read one byte too early.
            PutWebFlag(ioStream, false);
            return ioStream->PutValue(fNextLogBackup);
        case 77:
        case 80:
            PutWebFlag(ioStream, fFlag);
            return ioStream->GetLastError();
        case 78:
            return monitor_PutAddressList(ioStream, fAddresses);
        case 79:
            return ioStream->PutLong(fPort);
        case 81:
            return ioStream->PutLong(fHTTPSPort);
        default:
            return ioStream->GetLastError();
    }
}

VError VValueController_WebServerProxy::ReadValueFromStream(VStream* ioStream)
{
    fRunning = ioStream->GetByte() > 0;
    // Stops before the value part when the flag could not be read, so the stored value is not
    // replaced by the result of a failed read.
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    switch (fType) {
        case 66:
            return fStartTime.ReadFromStream(ioStream);
        case 67:
            return fUptime.ReadFromStream(ioStream);
        case 70:
            fHits = ioStream->GetLong();
            break;
        case 71:
            fWebServicesHits = ioStream->GetLong();
            break;
        case 72:
            // The present count comes first and the highest second, as written; swapped, "3/12"
            // would be shown as "12/3".
            fProcesses = ioStream->GetLong();
            fMostProcesses = ioStream->GetLong();
            break;
        case 73:
            fCachedPages = ioStream->GetLong();
            fCachePercent = ioStream->GetLong();
            break;
        case 74:
            return fLogFileName.ReadFromStream(ioStream);
        case 75:
            return fLogFormat.ReadFromStream(ioStream);
        case 76:
            fNextBackupFlag = ioStream->GetByte() > 0;
            // Checked between the two parts, so that a failure on the flag is returned and the
            // stored time stays as it was.
            if (ioStream->GetLastError() != VE_OK)
                return ioStream->GetLastError();
            return fNextLogBackup.ReadFromStream(ioStream);
        case 77:
        case 80:
            fFlag = ioStream->GetByte() == 1;
            break;
        case 78:
            return monitor_GetAddressList(ioStream, fAddresses);
        case 79:
            fPort = ioStream->GetLong();
            break;
        case 81:
            fHTTPSPort = ioStream->GetLong();
            break;
        default:
            break;
    }
    return ioStream->GetLastError();
}

// ================================================================ web services

VValueController_WebServicesServerProxy::VValueController_WebServicesServerProxy(EValueControllerType inType)
    : fType(inType), fRunning(WebServerRuns())
{
    // No signals are connected here, so after construction the running state is renewed only when
    // an update of this value is asked for.
    SetMinimumIntervalUpdate(kWebNone);
}

bool VValueController_WebServicesServerProxy::_UpdateValue(uint32_t)
{
    // Renewed for every type, because the flag is streamed for all of them. A change in it is not
    // reported by itself: the result depends only on the permission of type 82.
    fRunning = WebServerRuns();
    if (fType != 82)
        return false;
    const bool allowed = GetAllowSoapServer();
    const bool changed = allowed != fAllowed;
    fAllowed = allowed;
    return changed;
}

VError VValueController_WebServicesServerProxy::WriteValueToStream(VStream* ioStream) const
{
    PutWebFlag(ioStream, fRunning);
    // Only type 82 has a second byte. The reader makes the same test, so other types take one byte
    // and leave the stream at the next value.
    if (fType == 82)
        PutWebFlag(ioStream, fAllowed);
    return ioStream->GetLastError();
}

VError VValueController_WebServicesServerProxy::ReadValueFromStream(VStream* ioStream)
{
    fRunning = ioStream->GetByte() > 0;
    if (fType == 82)
        fAllowed = ioStream->GetByte() > 0;
    return ioStream->GetLastError();
}

}   // namespace ovak
