// Web server commands that control the host database's web server (start,
// stop, state, home page, web folder, information, options by selector,
// Diffie-Hellman parameters) and the web session commands (the calling
// process's session, expirations, closing, counting and listing sessions,
// the connection of the calling process). Without a web server they do
// nothing or give false, 0, empty or null results.
#include <algorithm>
#include <arpa/inet.h>
#include <climits>

#include <string>
#include <vector>

#include "Sources/CoreRuntime/VDBParameters.h"
#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/VWebRequestState.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VTextConverter.h"
#include "platform/core/VTimeFormats.h"
#include "platform/network/IHTTPServer.h"
#include "platform/network/VSslFramework.h"
#include "platform/core/VMemoryBuffer.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "web/V8ZWebSessionManager.h"
#include "web/VWebCommands.h"
#include "web/VWebServer.h"
#include "web/VWebServerInfos.h"

namespace ovak {

namespace {

// The numbers of the character sets that the option selector exchanges.
struct CharSetNumber {
    // Passed to GetCharSetFromName when the table is searched, so it has to be a name that the
    // text converters know.
    const char* fName;
    int32_t fMIBenum;
};
// Searched in both directions: MIBenumOf goes from a character set to its number, CharSetOfMIBenum
// from a number to its set. A new row therefore makes a set both readable and writable through
// option 17. The search is linear and the first matching row wins, so a number should not appear
// twice.
constexpr CharSetNumber kCharSetNumbers[] = {
    {"US-ASCII", 3},     {"ISO-8859-1", 4},  {"ISO-8859-2", 5},      {"ISO-8859-5", 8},      {"ISO-8859-7", 10},
    {"Shift_JIS", 17},   {"EUC-JP", 18},     {"ISO-2022-JP", 39},    {"UTF-8", 106},         {"ISO-8859-15", 111},
    {"UTF-16BE", 1013},  {"UTF-16LE", 1014}, {"UTF-16", 1015},       {"GB2312", 2025},       {"Big5", 2026},
    {"macintosh", 2027}, {"KOI8-R", 2084},   {"windows-1250", 2250}, {"windows-1251", 2251}, {"windows-1252", 2252},
};

// Resolves each row's name to a CharSet and compares that, not the names, so an alias of a set
// still finds its number. A set that matches no row gives 0.
int32_t MIBenumOf(CharSet inSet)
{
    for (const auto& entry : kCharSetNumbers)
        if (VTextConverters::GetCharSetFromName(entry.fName) == inSet)
            return entry.fMIBenum;
    // 0 is not a number of the table, so a caller can tell it from a real entry.
    return 0;
}

// The reverse of MIBenumOf: 106 gives the set named UTF-8. A number without a row, such as 0 or
// 9999, gives VTC_UNKNOWN, which WriteOption takes as "keep the present setting".
CharSet CharSetOfMIBenum(int32_t inNumber)
{
    for (const auto& entry : kCharSetNumbers)
        if (entry.fMIBenum == inNumber)
            return VTextConverters::GetCharSetFromName(entry.fName);
    return VTC_UNKNOWN;
}

// The IPv4 address as the option's longint: its bytes in memory order.
int32_t IPv4ToLong(const std::string& inAddress)
{
    // inet_pton stores the address in network order, so the byte at the lowest address is the
    // first number of the dotted form.
    in_addr address{};
    // inet_pton returns 1 just for a valid dotted IPv4 address. An empty text, a host name or an
    // IPv6 address gives 0, the same number as 0.0.0.0.
    if (::inet_pton(AF_INET, inAddress.c_str(), &address) != 1)
        return 0;
    // Reading single bytes instead of the whole integer makes the result independent of the
    // machine's byte order.
    const auto* b = reinterpret_cast<const uint8_t*>(&address.s_addr);
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

std::string LongToIPv4(int32_t inValue)
{
    // Unsigned, so that the final shift by 24 brings in zeros. With a negative value a signed
    // shift would copy the sign bit, and -1 would not end in 255.
    const uint32_t v = uint32_t(inValue);
    return std::to_string(v & 255) + "." + std::to_string((v >> 8) & 255) + "." + std::to_string((v >> 16) & 255) +
           "." + std::to_string(v >> 24);
}

// One option of the selector table: read as number or text, written from
// either form. False for a selector outside the table.
bool ReadOption(VWebServer& inServer, int32_t inSelector, bool inAsText, int32_t& outNumber, VString& outText)
{
    VWebSettings& s = inServer.GetSettings();
    // Both results are cleared before the switch, so a case sets just the form it has; a selector
    // outside the table leaves 0 and an empty text.
    outNumber = 0;
    outText.Clear();
    switch (inSelector) {
        case 15:
            outNumber = s.GetListeningPortNumber();
            break;
        // Two selectors for one setting. The address is given in both forms, and the caller takes
        // the one that suits its variable.
        case 16:
        case 23:
            outText = s.GetListeningIPAddress();
            outNumber = IPv4ToLong(outText.ToStdString());
            return true;
        case 17: {
            // The setting holds the set as a plain integer. An unknown set, or one the converters
            // have no name for, reads as an empty text, while the number comes from the table on
            // its own.
            const CharSet set = CharSet(s.GetDefaultCharSet());
            const char* name = set != VTC_UNKNOWN ? VTextConverters::GetNameFromCharSet(set) : nullptr;
            outText = VString(name != nullptr ? name : "");
            outNumber = MIBenumOf(set);
            return true;
        }
        case 18:
            outNumber = s.GetMaxWebProcessesCount();
            break;
        case 27:
            outNumber = int32_t(uint32_t(s.GetMaxIncomingDataSize()));
            break;
        case 29:
            outNumber = int32_t(s.GetLogFormat());
            break;
        case 39:
            outNumber = s.GetHTTPSPortNumber();
            break;
        case 50:
            outNumber = s.GetHTTPCompressionLevel();
            break;
        case 51:
            outNumber = s.GetHTTPCompressionMinThreshold();
            break;
        case 70:
            // Switches are exchanged as 1 and 0; WriteOption takes any number other than 0 as on.
            outNumber = s.GetUseAutomaticSessions() ? 1 : 0;
            break;
        case 71:
            outNumber = s.GetMaxSessions();
            break;
        case 72:
            // The setting is 60 times the option's number, and the division drops the rest: a
            // setting of 90 reads as 1, and one of 59 as 0. Writing the 1 back stores 60, so
            // reading and writing back can change a value that is not a multiple of 60.
            outNumber = s.GetSessionTimeout() / 60;
            break;
        case 73:
            // Cookie options have no numeric form, so outNumber stays 0 here and in cases 81 and
            // 82.
            outText = s.GetSessionCookieName();
            return true;
        case 78:
            outNumber = s.GetWebProcessTimeout() / 60;
            break;
        case 81:
            outText = s.GetSessionCookieDomainName();
            return true;
        case 82:
            outText = s.GetSessionCookiePath();
            return true;
        case 83:
            outNumber = s.GetEnableIPAddressValidation() ? 1 : 0;
            break;
        case 84:
            outNumber = int32_t(s.GetDebugLogOptions());
            break;
        case 85:
            outNumber = s.GetEnableTRACE() ? 1 : 0;
            break;
        case 86:
            outNumber = s.GetHSTSEnabled() ? 1 : 0;
            break;
        case 87:
            outNumber = s.GetHSTSMaxAge();
            break;
        case 88:
            outNumber = s.GetHTTPEnabled() ? 1 : 0;
            break;
        case 89:
            outNumber = s.GetHTTPSEnabled() ? 1 : 0;
            break;
        case 91:
            outNumber = s.GetEnable8ZTaskCreator() ? 1 : 0;
            break;
        default:
            // The caller treats this like a missing server and hands back 0 or an empty text,
            // without raising an error.
            return false;
    }
    // A numeric option read into a text is empty.
    (void)inAsText;
    return true;
}

// Has to agree with the cases of ReadOption that fill outText and those of WriteOption that use
// inText. A text selector missing here would read as empty into a text variable, even though
// ReadOption had filled it.
bool IsTextOption(int32_t inSelector)
{
    return inSelector == 16 || inSelector == 23 || inSelector == 17 || inSelector == 73 || inSelector == 81 ||
           inSelector == 82;
}

// Counterpart of ReadOption, with the same selectors and units. inIsText tells which of inNumber
// and inText holds the value; the other is 0 or empty.
void WriteOption(VWebServer& inServer, int32_t inSelector, bool inIsText, int32_t inNumber, const VString& inText)
{
    VWebSettings& s = inServer.GetSettings();
    // A numeric option written with a text takes 0.
    const int32_t n = inIsText && !IsTextOption(inSelector) ? 0 : inNumber;
    switch (inSelector) {
        case 15:
            s.SetListeningPortNumber(n);
            break;
        case 16:
        case 23:
            // A text goes to the setting as it stands, while a number is first turned back into
            // dotted form. inNumber is used rather than n, though the two are equal for a text
            // option.
            s.SetListeningIPAddress(inIsText ? inText : VString(LongToIPv4(inNumber).c_str()));
            break;
        case 17: {
            // Stays unknown for an empty text and for a number without a table row; a name is left
            // to the converters to resolve.
            CharSet set = VTC_UNKNOWN;
            if (inIsText && !inText.IsEmpty())
                set = VTextConverters::GetCharSetFromName(inText.ToStdString());
            else if (!inIsText)
                set = CharSetOfMIBenum(inNumber);
            // An unresolved set must not replace a working default: writing 2252 selects
            // windows-1252, writing 9999 changes nothing.
            if (set != VTC_UNKNOWN)
                s.SetDefaultCharSet(int32_t(set));
            break;
        }
        case 18:
            s.SetMaxWebProcessesCount(n);
            break;
        case 27:
            s.SetMaxIncomingDataSize(uint64_t(int64_t(n)), true);
            break;
        case 29:
            s.SetLogFormat(EHTTPServerLogFormat(n));
            break;
        case 39:
            s.SetHTTPSPortNumber(n);
            break;
        case 50:
            s.SetHTTPCompressionLevel(n);
            break;
        case 51:
            s.SetHTTPCompressionMinThreshold(n);
            break;
        case 70: {
            // The old state is read before it is overwritten, because sessions are purged just on
            // the change from on to off. Writing 0 twice purges once, and the purge runs with the
            // setting already off.
            const bool was = s.GetUseAutomaticSessions();
            s.SetUseAutomaticSessions(n != 0);
            if (was && n == 0 && inServer.GetSessionManager() != nullptr)
                inServer.GetSessionManager()->PurgeSessions();
            break;
        }
        case 71:
            s.SetMaxSessions(n);
            break;
        case 72:
            // Multiplied by 60 to match the division in ReadOption: 30 is stored as 1800.
            s.SetSessionTimeout(n * 60, true);
            break;
        case 73:
            // A number written to a cookie option is ignored, unlike options 16 and 17, which
            // convert it. Cases 81 and 82 do the same.
            if (inIsText)
                s.SetSessionCookieName(inText);
            break;
        case 78:
            s.SetWebProcessTimeout(n * 60, true);
            break;
        case 81:
            if (inIsText)
                s.SetSessionCookieDomainName(inText);
            break;
        case 82:
            if (inIsText)
                s.SetSessionCookiePath(inText);
            break;
        case 83:
            s.SetEnableIPAddressValidation(n != 0);
            break;
        case 84:
            s.SetDebugLogOptions(uint32_t(n));
            break;
        case 85:
            s.SetEnableTRACE(n != 0);
            break;
        case 86:
            s.SetHSTSEnabled(n != 0);
            break;
        case 87:
            s.SetHSTSMaxAge(n);
            break;
        case 88:
            s.SetHTTPEnabled(n != 0);
            break;
        case 89:
            s.SetHTTPSEnabled(n != 0);
            break;
        case 91:
            s.SetEnable8ZTaskCreator(n != 0);
            break;
        default:
            break;   // an unknown selector writes nothing
    }
}

// 1209 (read) and 1210 (write).
void do_WebGetSetOption(runtime8zLink* inLink)
{
    // Both option commands are registered with this handler; the command number decides whether
    // the value travels to the server or back into the second parameter.
    const int32_t selector = GetLongParam(inLink, 1);
    // The kind of the second parameter selects the text or the numeric form, for reading as well
    // as writing.
    const bool asText = IsAlphaKind(GetDefinedParamKind(inLink, 2));
    VWebServer* server = GetHostWebServer();
    if (inLink->GetCommandNumber() == kCmd_WebSetSessionOption) {
        if (server == nullptr)
            return;
        VString text;
        int32_t number = 0;
        if (asText) {
            // A text that cannot be fetched ends the command before WriteOption, so the setting
            // keeps its value instead of becoming empty.
            if (!GetStringParam(inLink, 2, text))
                return;
        } else {
            number = GetLongParam(inLink, 2);
        }
        WriteOption(*server, selector, asText, number, text);
        return;
    }
    int32_t number = 0;
    VString text;
    // Without a server the && stops before ReadOption, and the option counts as unknown.
    bool known = server != nullptr && ReadOption(*server, selector, asText, number, text);
    if (!known) {
        number = 0;
        text.Clear();
    }
    // The variable is assigned even for an unknown option, so it never keeps an old value that
    // could pass for the setting. The two forms need not both exist: selector 15 read into a text
    // gives an empty one, and selector 73 read into a number gives 0.
    if (asText)
        SetStringParam(inLink, 2, IsTextOption(selector) ? text : VString());
    else
        SetLongParam(inLink, 2, number);
}

void do_StartWebServer(runtime8zLink* inLink)
{
    VWebServer* server = GetHostWebServer();
    // The call's OK state carries the outcome: it is false without a server and when Start fails.
    SetCallOK(inLink, server != nullptr && server->Start(false));
}

void do_StopWebServer(runtime8zLink*)
{
    if (VWebServer* server = GetHostWebServer())
        server->Stop(false);
}

void do_WebIsServerRunning(runtime8zLink* inLink)
{
    VWebServer* server = GetHostWebServer();
    returnBool(inLink, server != nullptr && server->IsRunning());
}

void do_SetHomePage(runtime8zLink* inLink)
{
    VString page;
    // If the parameter cannot be read, the present home page stays in force.
    if (!GetStringParam(inLink, 1, page))
        return;
    if (VWebServer* server = GetHostWebServer())
        server->SetIndexPageNow(page);
}

void do_SetHTMLRoot(runtime8zLink* inLink)
{
    VString folder;
    if (!GetStringParam(inLink, 1, folder))
        return;
    if (VWebServer* server = GetHostWebServer())
        server->SetWebFolderNow(folder);
}

void do_GetWebServerInfo(runtime8zLink* inLink)
{
    VWebServer* server = GetHostWebServer();
    if (server == nullptr) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    // Stays null without a parameter, or with one that is neither a Boolean nor an object; the
    // server is then asked without options.
    VRefPtr<VJSONObject> options;
    if (inLink->fParameterCount >= 1) {
        const uint8_t kind = GetParamKind(inLink, 1);
        if (kind == CV_Bool) {
            // The Boolean form is shorthand: true is passed on as an object whose cacheInfo
            // property is true, so the server sees one form of options.
            options = AdoptRef(new VJSONObject());
            (void)options->SetPropertyAsBool(VString("cacheInfo"), GetBoolParam(inLink, 1));
        } else if (kind == CV_Object) {
            // The call hands over a reference of its own. AdoptRef takes it without counting
            // again, and the pointer releases it at the end of the method.
            options = AdoptRef(RetainJSONObjectParam(inLink, 1, true));
        }
    }
    VRefPtr<VJSONObject> info = AdoptRef(server->RetainWebServerInfo(options.Get()));
    returnJSONObject(inLink, info.Get());
}

// 1555: Diffie-Hellman parameters in PEM form into a BLOB.
void do_GenerateDHparams(runtime8zLink* inLink)
{
    // Used as they stand when the optional parameters are left out.
    int32_t bits = 2048, generator = 2;
    (void)GetLongOptParam(inLink, 2, bits);
    (void)GetLongOptParam(inLink, 3, generator);
    std::string parameters;
    // Generated into a local string first, so a failure leaves the caller's BLOB as it was.
    const VError error = SslFramework::GenerateDHparams(bits, generator, parameters);
    if (error != VE_OK) {
        (void)vThrowError(error, VString("Diffie-Hellman parameters cannot be generated"));
        returnBool(inLink, false);
        return;
    }
    // The result is true only if the BLOB could also be set, not merely generated.
    returnBool(inLink, SetBlobParam(inLink, 1, parameters.data(), int64_t(parameters.size())));
}

// 1556: whether a BLOB holds usable Diffie-Hellman parameters in PEM form.
void do_VerifyDHparams(runtime8zLink* inLink)
{
    VMemoryBuffer<> buffer;
    // The check is strict unless the second parameter says otherwise.
    bool strict = true;
    if (GetBoolOptParam(inLink, 2, strict).Failed())
        return;
    // The size is checked before the parser sees the data: an empty BLOB or one above 1048576
    // bytes gives false at once, while exactly 1048576 bytes still goes through.
    if (!GetBlobParam(inLink, 1, buffer) || buffer.GetDataSize() == 0 || buffer.GetDataSize() > 1 << 20) {
        returnBool(inLink, false);
        return;
    }
    // Built from pointer and size, since a BLOB need not end in a zero byte.
    const std::string text(static_cast<const char*>(buffer.GetDataPtr()), buffer.GetDataSize());
    returnBool(inLink, SslFramework::CheckDHparams(text, strict));
}

// ---------------------------------------------------------------- sessions

void do_WebGetCurrentSessionID(runtime8zLink* inLink)
{
    // The outcome of the call is ignored on purpose of the result: an id that was not filled in is
    // returned as an empty text.
    VString id;
    (void)GetCurrentWebSessionID(id);
    returnString(inLink, id);
}

void do_WebGetSessionExpiration(runtime8zLink* inLink)
{
    VString id;
    if (!GetStringParam(inLink, 1, id))
        return;
    V8ZWebSessionManager* manager = WebGetSessionManager();
    // Without a manager the date and time parameters are left untouched, whereas an ID that yields
    // no expiration sets them to the null date and 0.
    if (manager == nullptr)
        return;
    VTime expires;
    // A session object found under the ID answers for itself. Failing that, the ID may belong to
    // processes the manager counts, and the expiration then comes from the web session state.
    if (VRefPtr<V8ZWebSession> session = AdoptRef(manager->RetainSessionUsingID(id)))
        expires = session->GetExpiration();
    else if (manager->CountProcessesUsingSessionID(id) > 0)
        (void)GetCurrentWebSessionExpires(expires);
    datum date{};
    int32_t seconds = 0;
    if (!expires.IsNullDate()) {
        int32_t y, m, d, h, mi, s, ms;
        // Date and time are taken from one conversion to local time, so they cannot fall on
        // different sides of midnight.
        expires.GetLocalTime(y, m, d, h, mi, s, ms);
        date.year = int16_t(y);
        date.month = int16_t(m);
        date.day = int16_t(d);
        // The time parameter counts seconds since midnight: 14:05:09 gives 50400 + 300 + 9 =
        // 50709. Milliseconds are dropped.
        seconds = h * 3600 + mi * 60 + s;
    }
    SetDateParam(inLink, 2, date);
    SetTimeParam(inLink, 3, seconds);
}

void do_WebCloseSession(runtime8zLink* inLink)
{
    VString id;
    if (!GetStringParam(inLink, 1, id))
        return;
    VWebServer* server = GetHostWebServer();
    // With automatic sessions switched off nothing is closed. Without a server this test is passed
    // over, and the manager check below decides.
    if (server != nullptr && !server->GetSettings().GetUseAutomaticSessions())
        return;
    V8ZWebSessionManager* manager = WebGetSessionManager();
    if (manager == nullptr)
        return;
    // The retained reference keeps the session object alive until the block ends, even while it is
    // being asked to exit.
    if (VRefPtr<V8ZWebSession> session = AdoptRef(manager->RetainSessionUsingID(id))) {
        // A reusable remote session is left running, and the command ends without an error.
        if (!session->IsReusableRemote()) {
            VString current;
            // When a process closes its own session, the ID attached to the current response is
            // reset first, before the session is asked to exit.
            if (GetCurrentWebSessionID(current) && current == id)
                manager->ResetResponseSessionID(GetCurrentHTTPResponse());
            session->AskToExit(-1, false);
        }
    } else {
        // No session object has this ID, so the manager closes the processes that use it.
        manager->CloseProcessesUsingSessionID(id);
    }
}

void do_WebCountSessionProcesses(runtime8zLink* inLink)
{
    VString id;
    if (!GetStringParam(inLink, 1, id)) {
        returnLong(inLink, 0);
        return;
    }
    V8ZWebSessionManager* manager = WebGetSessionManager();
    if (manager == nullptr) {
        returnLong(inLink, 0);
        return;
    }
    VRefPtr<V8ZWebSession> session = AdoptRef(manager->RetainSessionUsingID(id));
    // A session object counts as 1; without one, the result is the manager's count of processes
    // under the ID.
    returnLong(inLink, session ? 1 : manager->CountProcessesUsingSessionID(id));
}

void do_GetWebSessionsList(runtime8zLink* inLink)
{
    VDataSource_array_link numbers(inLink, 1, false), ids(inLink, 2, false), expirations(inLink, 3, false);
    // All three targets are checked before any is changed, so a wrong parameter leaves the other
    // arrays intact.
    if (numbers.GetTarget() == nullptr || ids.GetTarget() == nullptr || expirations.GetTarget() == nullptr)
        return;
    V8ZWebSessionManager* manager = WebGetSessionManager();
    if (manager == nullptr)
        return;
    std::vector<int32_t> processes;
    std::vector<VString> sessions;
    std::vector<VTime> times;
    // Fills three parallel lists: index i describes the same session in each, and the loop below
    // relies on their equal length.
    manager->GetSessionsInfos(processes, sessions, times);
    // Resizing to 0 empties the arrays and gives them their element kind; the expirations are a
    // text array because they are written as RFC 822 dates.
    if (!numbers.ResizeForKindAndReport(0, CV_LongArray, 0, true) ||
        !ids.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true) ||
        !expirations.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true))
        return;
    bool ok = true;
    // The first element that cannot be added ends the loop; the arrays are flushed all the same.
    for (size_t i = 0; ok && i < processes.size(); ++i)
        ok = numbers.AddLong(processes[i]) == kDS_OK && ids.AddString(sessions[i]) == kDS_OK &&
             expirations.AddString(VString(FormatRFC822(times[i]).c_str())) == kDS_OK;
    (void)numbers.Flush();
    (void)ids.Flush();
    (void)expirations.Flush();
}

// The pages of the page cache with their hits, and the part of the cache in
// use in percent; empty arrays and 0 without an HTTP server component.
void do_WebCacheStatistics(runtime8zLink* inLink)
{
    VDataSource_array_link pages(inLink, 1, false), hits(inLink, 2, false);
    if (pages.GetTarget() == nullptr || hits.GetTarget() == nullptr)
        return;
    std::vector<std::string> names;
    std::vector<uint64_t> counts;
    int32_t used = 0;
    VWebServer* server = GetHostWebServer();
    IHTTPServerComponent* component = server != nullptr ? server->GetHTTPServerComponent() : nullptr;
    // Server, component and cache manager may each be absent. The lists then stay empty and the
    // percentage 0, and the code below still writes them, so old contents do not remain.
    if (IHTTPCacheManager* cache = component != nullptr ? component->GetCacheManager() : nullptr)
        cache->GetPages(names, counts, used);
    if (!pages.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true) ||
        !hits.ResizeForKindAndReport(0, CV_LongArray, 0, true))
        return;
    bool ok = true;
    for (size_t i = 0; ok && i < names.size(); ++i) {
        VString name;
        name.FromStdString(names[i]);
        // Hits are counted in 64 bits but the array holds longints, so larger counts are capped:
        // 5000000000 is shown as 2147483647.
        ok = pages.AddString(name) == kDS_OK &&
             hits.AddLong(int32_t(std::min<uint64_t>(counts[i], uint64_t(INT32_MAX)))) == kDS_OK;
    }
    (void)pages.Flush();
    (void)hits.Flush();
    SetLongParam(inLink, 3, used);
}

void do_GetConnectionInfos(runtime8zLink* inLink)
{
    // May be null; the object is still returned with the same properties, holding 0 and an empty
    // address.
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    auto info = AdoptRef(new VJSONObject());
    (void)info->SetPropertyAsNumber(VString("clientId"), process != nullptr ? process->GetClientID() : 0);
    // No process of this application has a client connection of its own.
    (void)info->SetPropertyAsNumber(VString("clientConnectionId"), 0);
    (void)info->SetPropertyAsString(VString("clientIP"), process != nullptr ? process->GetClientIP() : VString());
    (void)info->SetPropertyAsNumber(VString("PID"), process != nullptr ? process->GetNumber() : 0);
    returnJSONObject(inLink, info.Get());
}

// True: the SOAP server refuses new requests (when it accepted them);
// false: it accepts them.
void do_SoapRejectNewRemoteConnections(runtime8zLink* inLink)
{
    // Called without a parameter, the command leaves the SOAP setting alone.
    if (inLink->fParameterCount < 1)
        return;
    if (GetBoolParam(inLink, 1)) {
        if (GetAllowSoapServer())
            SetAllowSoapServer(false);
    } else {
        SetAllowSoapServer(true);
    }
}

}   // namespace

void web_InstallServerCommands()
{
    // The number of log files to keep that the database parameters set.
    SetDBParamWebLogsKeptHandler([](int32_t inCount) {
        // The server is looked up at each call rather than captured at installation, so the
        // handler holds no pointer that could go stale. Without a server the number is not passed
        // on.
        if (VWebServer* server = GetHostWebServer())
            server->GetSettings().SetLogMaxNumberToKeep(inCount);
    });
    // Static, so the table outlives this call. The two option commands share one handler, which
    // tells them apart by command number.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_StartWebServer, &do_StartWebServer},
        {kCmd_StopWebServer, &do_StopWebServer},
        {kCmd_WebIsServerRunning, &do_WebIsServerRunning},
        {kCmd_SetHomePage, &do_SetHomePage},
        {kCmd_SetHtmlRoot, &do_SetHTMLRoot},
        {kCmd_WebGetSessionOption, &do_WebGetSetOption},
        {kCmd_WebSetSessionOption, &do_WebGetSetOption},
        {kCmd_GetWebServerInfo, &do_GetWebServerInfo},
        {kCmd_WebCacheStatistics, &do_WebCacheStatistics},
        {kCmd_SoapRejectNewRemoteConnections, &do_SoapRejectNewRemoteConnections},
    };
    AddCommandHandlers(kHandlers);
    // These commands go through a separate registration call and must not be moved to the table
    // above, whose entries use the other set of command constants.
    static const VCommandHandlerEntry kPrivate[] = {
        {kPrivateCmd_GenerateDhparams, &do_GenerateDHparams},
        {kPrivateCmd_VerifyDhparams, &do_VerifyDHparams},
        {kPrivateCmd_WebGetSessionsList, &do_GetWebSessionsList},
        {kPrivateCmd_GetConnectionInfos, &do_GetConnectionInfos},
    };
    AddPrivateCommandHandlers(kPrivate);
}

// Registers the session commands apart from the server commands; the listing of sessions is among
// the private commands above.
void web_InstallSessionCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_WebGetCurrentSessionId, &do_WebGetCurrentSessionID},
        {kCmd_WebGetSessionExpiration, &do_WebGetSessionExpiration},
        {kCmd_WebCloseSession, &do_WebCloseSession},
        {kCmd_WebCountSessionProcesses, &do_WebCountSessionProcesses},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
