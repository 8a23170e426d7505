/*
 * Runs PHP scripts and functions for the language's PHP commands over FastCGI and exchanges values
 * with language variables. A command finds the caller object kept in its process's slot, turns the
 * parameters into a JSON array, sends the request and sorts the answer into output, headers,
 * function result and errors. The answer asked for is decoded into the result variable; the rest
 * stays in the caller for a later command to read. Callers share one mutex for their list, the
 * php.ini flag and the cached main script path. web_InstallPHPCommands connects the commands, so
 * it has to run first.
 */
#include "web/VCallScriptPHP.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "Sources/CoreRuntime/VDBParameters.h"
#include "prefs/V8ZSettingsWebKeys.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "database/V8ZDatabase.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VURL.h"
#include "platform/core/VTime.h"
#include "platform/core/VMemoryBuffer.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/ChampVar.h"
#include "values/ProcessNumbers8Z.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"
#include "web/detail/VFastCGI.h"
#include "web/detail/VHTTPHeaderConstants.h"
#include "web/VPHPFastCGIHandler.h"
#include "web/VWebCommands.h"

namespace ovak {

namespace fs = std::filesystem;

namespace {

// Guards the four variables below. It is not recursive: code that holds it must not call
// GetDefaultMainScriptPosixPath, GetRunningScriptsInfos, _UpdatePHPini or Quit8ZHandledFastCGI,
// which lock it themselves.
std::mutex sCallScriptPHPMutex;
// Raw pointers, not retained: the constructor adds a caller and the destructor takes it out, both
// under the mutex, so an entry may be used only while the mutex is held.
std::vector<VCallScriptPHP*> sVectorOfCallScriptPHPs;
bool sIsQuittingTheFastCGI = false;
// Set by the first attempt to update php.ini, whether it worked or not, and cleared when the
// interpreter is quit.
bool sPHPiniFileUpdated = false;
// Empty as long as the script has not been found; an empty value is looked up again at the next
// request for it.
std::string sMainScriptPosixPath;

constexpr VError VE_NO_SCRIPT_OR_FUNCTION = MakeError(kCOMPONENT_TOOLBOX, 3);
constexpr VError VE_SCRIPT_NOT_FOUND = MakeError(kCOMPONENT_TOOLBOX, 600);
constexpr VError VE_TEXT_TOO_LONG = MakeError(kCOMPONENT_TOOLBOX, 107);
// The opening quote belongs to the constant, the closing one is added by UpdatePHPiniFile: for
// /a/b.php the line becomes auto_prepend_file = "/a/b.php".
constexpr const char* kDirective = "auto_prepend_file = \"";

// The words a call's own failure reaches the method with (the toolbox's
// numbers have no localized texts of their own); empty for another code.
VString CallScriptErrorWords(VError inError)
{
    if (inError == VE_NO_SCRIPT_OR_FUNCTION)
        return VString("No PHP script file and no PHP function was given to run.");
    if (inError == VE_TEXT_TOO_LONG)
        return VString("A text given to PHP is too long.");
    if (inError == VE_PHP_CANNOT_RUN)
        return VString("The PHP call could not be made.");
    if (inError == VE_FCGI_CANNOT_START)
        return VString("The PHP interpreter (php-cgi) could not be started.");
    // VE_SCRIPT_NOT_FOUND needs no words here, since RunScript reports it with the path of the
    // script.
    return VString();
}
constexpr int32_t kMaxTextLength = 357913940;

bool StartsWithNoCase(const std::string& inText, const std::string& inPrefix)
{
    if (inText.size() < inPrefix.size())
        return false;
    // The casts matter: std::tolower is undefined for negative values, which a byte above 127
    // gives where char is signed.
    for (size_t i = 0; i < inPrefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(inText[i])) !=
            std::tolower(static_cast<unsigned char>(inPrefix[i])))
            return false;
    return true;
}

VString Utf8(const std::string& inText)
{
    VString text;
    text.FromStdString(inText);
    return text;
}

// Resolves the name, so it may wait for the name service. The answer is true only when each IPv4
// and IPv6 address found is a loopback one; a name with one loopback and one outside address gives
// false, as does a name that cannot be resolved.
bool IsLoopbackAddress(const std::string& inAddress)
{
    addrinfo hints{};
    // With one socket type asked for, an address is not listed again for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(inAddress.c_str(), nullptr, &hints, &found) != 0)
        return false;
    bool loopback = found != nullptr;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        if (a->ai_family == AF_INET)
            loopback = loopback && (ntohl(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr) >> 24) == 127;
        else if (a->ai_family == AF_INET6)
            loopback = loopback && IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr);
    }
    ::freeaddrinfo(found);
    return loopback;
}

// A JSON date for local midnight of a language date.
VJSONValue DateValue(const datum& inDate)
{
    VTime time;
    time.FromLocalTime(inDate.year, inDate.month, inDate.day);
    return VJSONValue(time);
}

// One value of a data source as JSON; false for a kind that has none.
bool ValueToJSON(VDataSource& inSource, VJSONValue& outValue, VError& outError)
{
    // GetValueKind needs a place for the length; the value is not used here.
    int16_t length = 0;
    const uint8_t kind = inSource.GetValueKind(length);
    switch (kind) {
        case CV_Alpha:
        case CV_Text:
        case CV_StrVar:
        case CV_StrUnicode: {
            VString text;
            if (inSource.GetString(text) != kDS_OK)
                return false;
            // The one failure that sets outError. After the others the caller's preset code
            // stands, which is VE_PHP_CANNOT_RUN in _ParametersToJSON.
            if (text.GetLength() > kMaxTextLength) {
                outError = VE_TEXT_TOO_LONG;
                return false;
            }
            outValue = VJSONValue(text);
            return true;
        }
        case CV_Real: {
            double d = 0;
            if (inSource.GetReal(d) != kDS_OK)
                return false;
            outValue = VJSONValue(d);
            return true;
        }
        case CV_Date: {
            datum d{};
            if (inSource.GetDate(d) != kDS_OK)
                return false;
            outValue = DateValue(d);
            return true;
        }
        case CV_Bool: {
            bool b = false;
            if (inSource.GetBool(b) != kDS_OK)
                return false;
            outValue = VJSONValue::Bool(b);
            return true;
        }
        case CV_Word:
        case CV_Long: {
            int32_t n = 0;
            if (inSource.GetLong(n) != kDS_OK)
                return false;
            // A double holds each 32-bit integer exactly, so nothing is lost on the way to JSON.
            outValue = VJSONValue(double(n));
            return true;
        }
        case CV_Time: {
            int32_t seconds = 0;
            if (inSource.GetTime(seconds) != kDS_OK)
                return false;
            char text[32];
            // Hours are not wrapped at 24: 3725 seconds give 01:02:05 and 90000 give 25:00:00. The
            // largest 32-bit value gives 596523:14:07, well within the buffer.
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
            outValue = VJSONValue(VString(text));
            return true;
        }
        // A kind without a case above makes the whole call fail, with an error that names the
        // parameter.
        default:
            return false;
    }
}

// All or nothing: outValue is set only after the last element has been read and pushed, so a
// failure half way leaves it as it was.
bool ArrayToJSON(VDataSource* inSource, VJSONValue& outValue)
{
    VDataSource_array array(inSource);
    if (!array._LoadArray())
        return false;
    int16_t length = 0;
    const uint8_t kind = inSource->GetValueKind(length);
    VRefPtr<VJSONArray> elements = AdoptRef(new VJSONArray());
    const int32_t count = array.GetCount();
    // Elements are numbered from 1 to the count, so element 1 becomes JSON index 0; _DecodeResult
    // numbers them the same way on the way back.
    for (int32_t i = 1; i <= count; ++i) {
        VJSONValue element;
        bool ok = true;
        switch (kind) {
            case CV_RealArray:
            case CV_ShortArray:
            case CV_LongArray: {
                double d = 0;
                ok = array.GetReal(i, d) == kDS_OK;
                element = VJSONValue(d);
                break;
            }
            case CV_DateArray: {
                datum d{};
                ok = array.GetDate(i, d) == kDS_OK;
                element = DateValue(d);
                break;
            }
            case CV_StrArray:
            case CV_StrFixArray:
            case CV_StrUnicodeArray: {
                VString text;
                ok = array.GetString(i, text) == kDS_OK;
                element = VJSONValue(text);
                break;
            }
            case CV_BoolArray: {
                bool b = false;
                ok = array.GetBool(i, b) == kDS_OK;
                element = VJSONValue::Bool(b);
                break;
            }
            // The kind is looked at once per element, so an empty array does not come here and
            // goes as an empty JSON array.
            default:
                return false;
        }
        if (!ok || !elements->Push(element))
            return false;
    }
    outValue = VJSONValue(elements.Get());
    return true;
}

// The first test relies on the numeric order of the CV_ constants from CV_RealArray to
// CV_StrFixArray. The list is wider than what can be converted: a time or object array is
// recognised here so that it takes the array path and is refused there, instead of being handled
// as a single value.
bool IsArrayKind(uint8_t inKind)
{
    return (inKind >= CV_RealArray && inKind <= CV_StrFixArray) || inKind == CV_BoolArray || inKind == CV_Long8Array ||
           inKind == CV_TimeArray || inKind == CV_StrUnicodeArray || inKind == CV_BlobArray ||
           inKind == CV_ObjectArray || inKind == CV_PointerArray || inKind == CV_Array2D;
}

// The date and time of an XML Schema date-time text.
bool ReadXMLTime(const VString& inText, VTime& outTime) { return outTime.FromJSONString(inText) && !inText.IsEmpty(); }

}   // namespace

// ------------------------------------------------------------------ caller

VCallScriptPHP::VCallScriptPHP(V8ZDatabase* inDatabase) : fDatabase(inDatabase)
{
    // In milliseconds; SetOption falls back to the same value for a timeout below 1.
    fTimeout.fValue = 30000;
    {
        // The block ends the lock before GetDefaultMainScriptPosixPath is called, which takes the
        // same mutex and would otherwise wait for itself.
        std::lock_guard<std::mutex> lock(sCallScriptPHPMutex);
        sVectorOfCallScriptPHPs.push_back(this);
    }
    fMainScriptPath = GetDefaultMainScriptPosixPath(false);
    _CreateMyFastCGIClient();
}

VCallScriptPHP::~VCallScriptPHP()
{
    bool last = false;
    {
        // Taken before the object goes away, so that GetRunningScriptsInfos or
        // Quit8ZHandledFastCGI cannot be walking the list with this pointer in it.
        std::lock_guard<std::mutex> lock(sCallScriptPHPMutex);
        sVectorOfCallScriptPHPs.erase(std::remove(sVectorOfCallScriptPHPs.begin(), sVectorOfCallScriptPHPs.end(), this),
                                      sVectorOfCallScriptPHPs.end());
        // Decided under the mutex, used after it is released: the interpreter is then quit without
        // the mutex held.
        last = sVectorOfCallScriptPHPs.empty();
        if (fClient != nullptr)
            fClient->CloseConnexion();
    }
    const VPreferences* prefs = fDatabase != nullptr ? fDatabase->GetDatabaseSettings() : nullptr;
    // With the dynamic setting on, the interpreter lives as long as there are callers; with it
    // off, the end of the last caller leaves it alone.
    if (last && VPHPFastCGIHandler::Get().GetSettingBool(kPHPSetting_Dynamic, prefs))
        VPHPFastCGIHandler::Get().Quit();
}

// Makes the caller at the first PHP command of a process and finds the same one afterwards, which
// is how options and results last from one command to the next. Null when the link has no
// interpreted context.
VCallScriptPHP* VCallScriptPHP::_Get(runtime8zLink* inLink)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    auto* interpreted = context != nullptr ? VDBLanguageContext_interpreted::From(context) : nullptr;
    if (interpreted == nullptr)
        return nullptr;
    // A reference, not a copy: the assignment below has to fill the process's own slot, or each
    // command would get a new caller without the earlier options and results.
    VRefPtr<IRefCountable>& slot = interpreted->GetProcessSlots().fCallScriptPHP;
    if (slot == nullptr) {
        auto* caller = new VCallScriptPHP(inLink->GetHostDatabase());
        caller->fContext = interpreted->GetParentOwner();
        caller->fProcessNumber = processid();
        slot = AdoptRef(static_cast<IRefCountable*>(caller));
    }
    return static_cast<VCallScriptPHP*>(slot.Get());
}

// Locks the mutex, so it must not be called with it held. The cached path is used until inRefresh
// asks for a new search, which SetOption does for option -123; an empty string means that the
// script was not found.
std::string VCallScriptPHP::GetDefaultMainScriptPosixPath(bool inRefresh)
{
    std::lock_guard<std::mutex> lock(sCallScriptPHPMutex);
    if (sMainScriptPosixPath.empty() || inRefresh) {
        const VPHPPlaces places = GetPHPPlaces();
        const fs::path script = fs::path(places.fPHPFolder) / "_8Z_Execute_PHP.php";
        std::error_code ec;
        // The folder is tested first because an empty one would leave a relative path, looked up
        // in the working directory. With the error code given, is_regular_file does not throw on a
        // file it cannot reach.
        sMainScriptPosixPath = !places.fPHPFolder.empty() && fs::is_regular_file(script, ec) ? script.string() : "";
    }
    return sMainScriptPosixPath;
}

// Lists the process numbers of the callers that are inside a run. _RunScript clears its own flag
// before it asks, so a call that counts the scripts does not count itself.
std::vector<int32_t> VCallScriptPHP::GetRunningScriptsInfos()
{
    std::lock_guard<std::mutex> lock(sCallScriptPHPMutex);
    std::vector<int32_t> numbers;
    for (const VCallScriptPHP* caller : sVectorOfCallScriptPHPs)
        if (caller->fRunning)
            numbers.push_back(caller->fProcessNumber);
    return numbers;
}

// Reads address and port only when it makes the client; for a caller that already has one it
// returns at once and does not look at the settings again.
void VCallScriptPHP::_CreateMyFastCGIClient()
{
    if (fClient != nullptr)
        return;
    const VPreferences* prefs = fDatabase != nullptr ? fDatabase->GetDatabaseSettings() : nullptr;
    VPHPFastCGIHandler& handler = VPHPFastCGIHandler::Get();
    fClient = AdoptRef(new VFastCGI());
    fClient->SetServerAddress(handler.GetSettingString(kPHPSetting_Address, prefs));
    int32_t port = handler.GetSettingLong(kPHPSetting_Port, prefs);
    // A port outside 1 to 65535 is replaced before the cast, which would otherwise wrap it: 70000
    // would become 4464.
    fClient->SetServerPort(uint16_t(port > 0 && port <= 65535 ? port : 8002));
}

// Makes sure there is an interpreter to talk to before a request is sent. An external one is not
// started, only checked for being allowed; our own is started through the handler and then reached
// by its socket. False ends the run with VE_FCGI_CANNOT_START in both cases.
bool VCallScriptPHP::_Start()
{
    const VPreferences* prefs = fDatabase != nullptr ? fDatabase->GetDatabaseSettings() : nullptr;
    VPHPFastCGIHandler& handler = VPHPFastCGIHandler::Get();
    // Read once and kept for the life of the caller, so a caller does not change between an
    // external and an own interpreter from one run to the next.
    if (!fExternalRead) {
        fExternal = handler.GetSettingBool(kPHPSetting_External, prefs);
        fExternalRead = true;
    }
    _CreateMyFastCGIClient();
    if (fExternal) {
        // An external interpreter is reached over TCP, on this machine only
        // unless the database settings allow another one: FastCGI carries
        // no authentication, so a remote interpreter must sit on a network
        // the designer trusts.
        return handler.GetSettingBool(kPHPSetting_AllowRemote, prefs) ||
               IsLoopbackAddress(fClient->GetServerAddress().ToStdString());
    }
    std::vector<std::string> iniValues;
    if (fContext != nullptr) {
        if (auto* interpreted = VDBLanguageContext_interpreted::From(fContext)) {
            VString forced;
            if (interpreted->GetEnvironmentVariables()->GetEnvironmentVariableValue(VString("_8Z_PHP_FORCE_INI_VALUES"),
                                                                                    forced)) {
                std::vector<VString> parts;
                // The variable holds one setting per line, split at the carriage return, character
                // 13.
                forced.GetSubStrings(13, parts, false);
                for (const auto& part : parts) {
                    std::string value = part.ToStdString();
                    // The two erases also cope with a blank part: the first finds nothing but
                    // blanks and removes everything, then the second gets npos, which plus 1 is 0,
                    // and erases from the start. The empty rest is skipped below.
                    value.erase(0, value.find_first_not_of(" \t"));
                    value.erase(value.find_last_not_of(" \t") + 1);
                    if (!value.empty())
                        iniValues.push_back(value);
                }
            }
        }
    }
    if (!handler.Start(fDatabase, iniValues))
        return false;
    // Asked for after Start has succeeded. An external interpreter does not get here and keeps the
    // address and port set in _CreateMyFastCGIClient.
    fClient->SetServerSocketPath(handler.GetSocketPath());
    return true;
}

// Forgets what belongs to one call. Output, headers and errors are left, since GetMoreResults
// reads them after the run.
void VCallScriptPHP::_ClearScriptParameters()
{
    fScriptPath.clear();
    fFunctionName.clear();
    fParameters.clear();
}

// Checks and stores the call, then hands over to _RunScript. The checks here return their code
// without throwing it, and a call they refuse leaves the results of the run before in place.
VError VCallScriptPHP::RunScript(const VString& inScript, const VString& inFunction, const VString* inParameters)
{
    _ClearScriptParameters();
    // One of the two is enough: a script alone is run as a whole, a function alone is run through
    // the main script.
    if (inScript.IsEmpty() && inFunction.IsEmpty())
        return VE_NO_SCRIPT_OR_FUNCTION;
    if (!inScript.IsEmpty()) {
        std::string path = inScript.ToStdString();
        // A file address names a script only as a file URL of this machine
        // (no other host, no escape that would give a NUL).
        if (StartsWithNoCase(path, "file:") && !VURL(path, true).GetFilePath(path))
            return VE_SCRIPT_NOT_FOUND;
        std::error_code ec;
        if (!fs::is_regular_file(path, ec))
            return VE_SCRIPT_NOT_FOUND;
        // Made absolute because the interpreter is another process, whose working directory need
        // not be ours.
        fScriptPath = fs::absolute(path, ec).string();
    }
    fFunctionName = inFunction.ToStdString();
    if (inParameters != nullptr)
        fParameters = inParameters->ToStdString();
    return _RunScript();
}

// Hands the call to PHP as environment variables of the request: which script, which function and
// its parameters as JSON text. It reads the fields filled by RunScript, so it has to run before
// _ClearScriptParameters.
void VCallScriptPHP::_SetCurrentFCGIEnvironmentVariables(VFastCGI* inClient)
{
    inClient->AddEnvironmentVariable("_8Z_IsCalledFrom8Z", "yes");
    // PHP is given a file to run in both cases: the method's script, or the main script when only
    // a function was named.
    inClient->AddEnvironmentVariable("PATH_TRANSLATED", fScriptPath.empty() ? fMainScriptPath : fScriptPath);
    if (fContext != nullptr) {
        if (auto* interpreted = VDBLanguageContext_interpreted::From(fContext))
            for (const auto& [name, value] : interpreted->GetEnvironmentVariables()->GetVariables())
                inClient->AddEnvironmentVariable(name.ToStdString(), value.ToStdString());
    }
    // Without a script the text php_command stands in its place, so the main script can tell a
    // bare function call.
    inClient->AddEnvironmentVariable("_8Z_ScriptPath", fScriptPath.empty() ? "php_command" : fScriptPath);
    // The two numbers are written one after the other: system process 812 and language process 7
    // give 8127.
    inClient->AddEnvironmentVariable("_8Z_Process", std::to_string(::getpid()) + std::to_string(fProcessNumber));
    inClient->AddEnvironmentVariable("_8Z_FunctionName", fFunctionName);
    inClient->AddEnvironmentVariable("_8Z_FunctionParams", fParameters);
}

// Does one run from start to end: drops the old results, handles the built-in function names,
// sends the request and then clears what was meant for this run only. A failure is thrown here and
// also returned.
VError VCallScriptPHP::_RunScript()
{
    {
        // The lock ends with this block because _UpdatePHPini and the functions called below lock
        // the mutex again.
        std::lock_guard<std::mutex> lock(sCallScriptPHPMutex);
        if (sIsQuittingTheFastCGI)
            return vThrowError(VE_PHP_CANNOT_RUN);
    }
    // Comes before _Start, since PHP reads its php.ini when the interpreter starts.
    _UpdatePHPini();
    // From here on a quit without force is refused, until the flag is cleared at the end of the
    // run.
    fRunning = true;
    fErrorsReported = false;
    fStdOut.clear();
    fStdErr.clear();
    fFunctionResult.clear();
    fHeaders.clear();
    fErrors.clear();
    VError result = VE_OK;
    bool send = true;
    if (fScriptPath.empty()) {
        if (fFunctionName.empty()) {
            result = VE_NO_SCRIPT_OR_FUNCTION;
            // The three built-in names count only when no script is given; with a script, a
            // function of the same name is sent to PHP like any other.
            send = false;
        } else if (fFunctionName == "quit_8z_php" || fFunctionName == "relaunch_8z_php") {
            send = false;
            // An external interpreter is not ours to stop: the call then does nothing and
            // succeeds.
            if (!(fExternalRead && fExternal)) {
                // Cleared before the quit, which would otherwise find this caller running and
                // refuse.
                fRunning = false;
                const bool stopped = Quit8ZHandledFastCGI(false, false);
                // The quit is refused while another caller runs a script; the method sees that as
                // a false result, without an error code.
                fErrorsReported = !stopped;
                if (stopped && fFunctionName == "relaunch_8z_php")
                    (void)_Start();
            }
        } else if (fFunctionName == "count_of_running_scripts") {
            send = false;
            fRunning = false;
            fStdOut = std::to_string(GetRunningScriptsInfos().size());
            // Stored twice because the result variable of a function call reads fFunctionResult,
            // while GetMoreResults reads fStdOut.
            fFunctionResult = fStdOut;
        } else {
            // Asked again at each run, so a main script that was not found when the caller was
            // made can be found now.
            fMainScriptPath = GetDefaultMainScriptPosixPath(false);
        }
    }
    if (send && result == VE_OK) {
        if (!_Start()) {
            result = VE_FCGI_CANNOT_START;
        } else {
            VPHPFastCGIHandler::Get().HandleRelaunch(fClient.Get());
            fClient->BeginRequest(VFastCGI::NewUniqueID(), 1);
            _SetCurrentFCGIEnvironmentVariables(fClient.Get());
            fClient->SetConnexionTimeOut(fTimeout.Get());
            fClient->SetSendRequestTimeOut(fTimeout.Get());
            {
                // The errors met while sending are dropped here; the code in result stands for
                // them and is thrown once at the end.
                StErrorDrop quiet;
                result = fClient->SendRequest(&fStdOut, &fStdErr, nullptr, nullptr);
            }
            // Also after a failed send, so that the part of the answer that did arrive can still
            // be read.
            _ParseResult();
        }
    }
    fRunning = false;
    // Options given for the next call are used up by this run, even if it failed or was one of the
    // built-in names. The lasting values apply again from the next run.
    fRaw.fHasNext = false;
    fText.fHasNext = false;
    fTimeout.fHasNext = false;
    _ClearScriptParameters();
    // The variables the method set serve one run; without this they would be sent again with the
    // next one.
    if (fContext != nullptr)
        if (auto* interpreted = VDBLanguageContext_interpreted::From(fContext))
            interpreted->GetEnvironmentVariables()->Clear();
    if (result != VE_OK)
        (void)vThrowError(result);
    return result;
}

// Splits the answer of PHP: the header block is sorted into errors, the function result and plain
// headers, and what follows is the output. Then it decides whether the run counts as failed. It
// needs fErrors emptied beforehand, which _RunScript does.
void VCallScriptPHP::_ParseResult()
{
    fHeaders.clear();
    fFunctionResult.clear();
    if (!fStdOut.empty()) {
        VHTTPHeaderMultimap headers;
        size_t consumed = 0;
        (void)WEB_PopulateArraysFromHttpHeaders(fStdOut.data(), fStdOut.data() + fStdOut.size(), headers, &consumed);
        // For a raw result the header block stays at the front of the output; the headers are
        // sorted out below either way.
        if (!_RawResult())
            fStdOut.erase(0, consumed);
        for (const auto& [name, value] : headers) {
            const std::string n = name.ToStdString();
            // The comparison is by prefix here, so each header that begins this way is listed
            // under its full name.
            if (StartsWithNoCase(n, "X-8ZPHP-Error-")) {
                fErrors.emplace(n, value.ToStdString());
            } else if (StartsWithNoCase(n, "X-8Z-FunctionResult") && n.size() == 19) {
                // The length test above makes the name match whole, as X-8Z-FunctionResult has 19
                // characters. The value comes in Base64 since a header line cannot carry line
                // breaks or arbitrary bytes; if it cannot be decoded, the function result stays
                // empty.
                const std::string encoded = value.ToStdString();
                VMemoryBuffer<> decoded;
                if (Base64Coder::Decode(encoded.data(), encoded.size(), decoded))
                    fFunctionResult.assign(static_cast<const char*>(decoded.GetDataPtr()), decoded.GetDataSize());
            } else {
                fHeaders.emplace(n, value.ToStdString());
            }
        }
    }
    if (!fStdErr.empty()) {
        // Anything on the error stream makes the run a failure, whatever severities the headers
        // give, hence the return before they are looked at.
        fErrors.emplace("X-8ZPHP-Error-php-interpreter", fStdErr);
        fErrorsReported = true;
        return;
    }
    // A warning, a notice or a deprecation leaves the run a success: it is
    // listed with the errors (Script get more results), the result stands.
    constexpr long kPHPNotFailures = 2 | 8 | 32 | 128 | 512 | 1024 | 2048 | 8192 | 16384;
    fErrorsReported = false;
    bool severityGiven = false;
    for (const auto& [name, value] : fErrors) {
        // Takes the one name of 22 characters; other error headers, such as a message, say nothing
        // about the severity.
        if (name.size() != 22 || !StartsWithNoCase(name, "X-8ZPHP-Error-Severity"))
            continue;
        severityGiven = true;
        const long severity = std::strtol(value.c_str(), nullptr, 10);
        // The mask removes the bits that are no failure. Severity 2 leaves 0 and passes; severity
        // 1 or 256 leaves a bit and fails; so does 0, which is also what a text without a number
        // gives.
        fErrorsReported = fErrorsReported || severity == 0 || (severity & ~kPHPNotFailures) != 0;
    }
    // Errors that come without a severity are taken as a failure.
    if (!severityGiven)
        fErrorsReported = !fErrors.empty();
}

bool VCallScriptPHP::UpdatePHPiniFile(const std::string& inTarget, const std::string& inModel,
                                      const std::string& inMainScript)
{
    std::error_code ec;
    // The model is copied only when there is no target yet; an existing php.ini keeps its content
    // and gets the directive alone.
    if (!fs::exists(inTarget, ec) && !inModel.empty() && fs::is_regular_file(inModel, ec)) {
        fs::create_directories(fs::path(inTarget).parent_path(), ec);
        fs::copy_file(inModel, inTarget, ec);
    }
    if (!fs::is_regular_file(inTarget, ec))
        return false;
    std::string text;
    {
        // Opened as binary so that the line ends come through unchanged and can be written back as
        // they were.
        std::ifstream in(inTarget, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    const std::string directive = std::string(kDirective) + inMainScript + "\"";
    const size_t at = text.find(directive);
    if (at != std::string::npos && at > 0) {
        // Steps back over blanks to see what stands before the directive. An indented line still
        // counts as its own line; one with a semicolon in front does not.
        size_t before = at;
        while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t'))
            --before;
        if (before > 0 && (text[before - 1] == '\r' || text[before - 1] == '\n'))
            return false;   // already on a line of its own
    }
    // Earlier directives are commented out: only lines that begin with it.
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        const size_t first = line.find_first_not_of(" \t");
        // 17 is the length of auto_prepend_file. The semicolon goes in after the indentation, and
        // a line already commented out begins with a semicolon, so it is not marked twice.
        if (first != std::string::npos && line.compare(first, 17, "auto_prepend_file") == 0)
            line.insert(first, ";");
        out += line;
        size_t next = end;
        // Takes one line end of one or two characters. CR LF is passed as a pair; in "a\n\nb" the
        // second LF equals the first and stops the loop, so the empty line is kept as a line of
        // its own.
        while (next < text.size() && (text[next] == '\r' || text[next] == '\n') && next - end < 2) {
            if (next > end && text[next] == text[next - 1])
                break;
            ++next;
        }
        out.append(text, end, next - end);
        start = next;
    }
    // Without this a last line that has no line end would run into the directive.
    if (!out.empty() && out.back() != '\n' && out.back() != '\r')
        out += "\n";
    out += directive + "\n";
    // Written beside the file, then put in its place: a reader never sees half a file.
    const std::string temporary = inTarget + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << out;
        if (!file)
            return false;
    }
    // The stream has been closed by the end of the block above. The temporary file lies in the
    // folder of the target, so the rename stays within one file system and replaces the old file
    // in one step.
    fs::rename(temporary, inTarget, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

void VCallScriptPHP::_UpdatePHPini()
{
    std::lock_guard<std::mutex> lock(sCallScriptPHPMutex);
    if (sPHPiniFileUpdated)
        return;
    // Set before the checks, so an attempt that cannot succeed is not repeated at each run.
    sPHPiniFileUpdated = true;
    const VPHPPlaces places = GetPHPPlaces();
    // Reads the cached path directly, as GetDefaultMainScriptPosixPath would lock the mutex held
    // here. With an empty path the directive would name no file.
    if (places.fResourcesFolder.empty() || sMainScriptPosixPath.empty())
        return;
    (void)UpdatePHPiniFile((fs::path(places.fResourcesFolder) / "php.ini").string(),
                           places.fPHPFolder.empty() ? std::string()
                                                     : (fs::path(places.fPHPFolder) / "php.ini").string(),
                           sMainScriptPosixPath);
}

// Holds the mutex throughout, so a new run waits at the check in _RunScript until the interpreter
// has been quit. The answer is true only when no caller was running: a forced quit during a run
// does take place and still gives false.
bool VCallScriptPHP::Quit8ZHandledFastCGI(bool inForce, bool inReset)
{
    std::lock_guard<std::mutex> lock(sCallScriptPHPMutex);
    // Done first, so the forced settings are dropped even when the quit itself is refused.
    if (inReset)
        VPHPFastCGIHandler::Get().ResetForcedSettings();
    if (sIsQuittingTheFastCGI)
        return false;
    sIsQuittingTheFastCGI = true;
    bool running = false;
    for (const VCallScriptPHP* caller : sVectorOfCallScriptPHPs)
        running = running || caller->fRunning;
    if (running && !inForce) {
        sIsQuittingTheFastCGI = false;
        return false;
    }
    // The connections are closed before the interpreter goes, the idle ones of other processes
    // included.
    for (VCallScriptPHP* caller : sVectorOfCallScriptPHPs)
        if (caller->fClient != nullptr)
            caller->fClient->CloseConnexion();
    VPHPFastCGIHandler::Get().Quit();
    // The next run checks "php.ini" again (the database may have changed).
    sPHPiniFileUpdated = false;
    sIsQuittingTheFastCGI = false;
    return !running;
}

// -------------------------------------------------------------- parameters

namespace {

// The error of a value PHP cannot be given or an answer the variable
// cannot read: the value is not of a kind the target takes.
constexpr int32_t kPHPErr_BadValueKind = 54;

// A time of day PHP writes: "H:i:s" (hours may pass 23, as a duration's
// do), "H:i", or an ISO 8601 date and time whose time of day is taken in
// local time. An empty answer (null) is 00:00:00.
bool php_ReadTime(const std::string& inAnswer, const VString& inText, int32_t& outSeconds)
{
    outSeconds = 0;
    if (inAnswer.empty())
        return true;
    int h = 0, m = 0, sec = 0, used = 0;
    // %n gives the characters read and is not counted in the 3; comparing it with the size refuses
    // trailing text. The hour limit keeps the sum in 32 bits: 596522:59:59 is 2147482799, while
    // one hour more could pass 2147483647. 25:10:05 gives 90605.
    if (std::sscanf(inAnswer.c_str(), "%d:%2d:%2d%n", &h, &m, &sec, &used) == 3 && size_t(used) == inAnswer.size() &&
        h >= 0 && m < 60 && sec < 60 && m >= 0 && sec >= 0 && h < 596523) {
        outSeconds = h * 3600 + m * 60 + sec;
        return true;
    }
    used = 0;
    // Reached by 12:30, for which the first scan finds two numbers; it gives 45000.
    if (std::sscanf(inAnswer.c_str(), "%d:%2d%n", &h, &m, &used) == 2 && size_t(used) == inAnswer.size() && h >= 0 &&
        m >= 0 && m < 60 && h < 596523) {
        outSeconds = h * 3600 + m * 60;
        return true;
    }
    VTime t;
    // Without a T there is no time of day in the text, so a bare date is refused.
    if (inAnswer.find('T') == std::string::npos || !ReadXMLTime(inText, t))
        return false;
    int32_t y, mo, d, hh, mi, se, ms;
    t.GetLocalTime(y, mo, d, hh, mi, se, ms);
    outSeconds = hh * 3600 + mi * 60 + se;
    return true;
}

// The answer the variable of parameter n cannot read, named with it.
void php_ThrowUnreadable(runtime8zLink* inLink, int inIndex, const std::string& inAnswer)
{
    VString detail("parameter ");
    detail.AppendLong(inIndex);
    detail += ": \"";
    // Cuts at 80 bytes at most, then steps back while the byte at the cut is a UTF-8 continuation
    // byte. If a character takes bytes 79 and 80, the cut moves to 79 and leaves the whole
    // character out.
    size_t cut = std::min<size_t>(inAnswer.size(), 80);
    while (cut > 0 && cut < inAnswer.size() && (static_cast<unsigned char>(inAnswer[cut]) & 0xC0) == 0x80)
        --cut;   // never inside a character
    detail += Utf8(inAnswer.substr(0, cut));
    detail += "\"";
    (void)ThrowErrorAndRelease(inLink->fBlock, new VError8Z_generic(kPHPErr_BadValueKind, VString(), detail));
}

}   // namespace

// Collects the parameters from inFirst to the last one in one JSON array, in their order. On
// failure outJSON is empty and the error naming the parameter has already been thrown, so the
// caller only has to stop.
VError VCallScriptPHP::_ParametersToJSON(runtime8zLink* inLink, int inFirst, VString& outJSON)
{
    outJSON.Clear();
    VRefPtr<VJSONArray> values = AdoptRef(new VJSONArray());
    for (int n = inFirst; n <= inLink->fParameterCount; ++n) {
        const uint8_t kind = GetParamKind(inLink, n);
        // Preset for each parameter; ValueToJSON replaces it for a text that is too long.
        VError error = VE_PHP_CANNOT_RUN;
        VJSONValue value;
        // A pointer stands for what it points to; an array, given itself or
        // through a pointer, goes as a PHP array.
        VRefPtr<VDataSource> source =
            AdoptRef(kind == CV_LegacyPtr || kind == CV_Pointer ? CreateDataSourceFromPointerParam(inLink, n)
                                                                : CreateDataSource(inLink, n, true));
        bool ok = false;
        if (source != nullptr) {
            int16_t length = 0;
            ok = IsArrayKind(source->GetValueKind(length)) ? ArrayToJSON(source.Get(), value)
                                                           : ValueToJSON(*source, value, error);
        }
        if (!ok || !values->Push(value)) {
            // The call names the parameter PHP cannot be given.
            VString detail("parameter ");
            detail.AppendLong(n);
            (void)ThrowErrorAndRelease(inLink->fBlock, new VError8Z_generic(kPHPErr_BadValueKind, VString(), detail));
            return error;
        }
    }
    VJSONWriter writer;
    if (writer.StringifyArray(values.Get(), outJSON) != VE_OK) {
        outJSON.Clear();
        return VE_PHP_CANNOT_RUN;
    }
    return VE_OK;
}

// Stores an answer in a parameter according to the kind of its variable. True means that it was
// stored and that no error was raised since the mark, so errors from the store calls count too.
bool VCallScriptPHP::_DecodeResult(runtime8zLink* inLink, int inIndex, const std::string& inAnswer)
{
    const uint8_t kind = GetParamKind(inLink, inIndex);
    // The errors of the store stay: they are the language errors the
    // variable's kind calls for.
    StErrorMark mark;
    // A BLOB gets the bytes as they came, before any conversion to text.
    if (kind == CV_Blob) {
        (void)SetBlobParam(inLink, inIndex, inAnswer.data(), int64_t(inAnswer.size()));
        return !mark.HasErrors();
    }
    const VString text = Utf8(inAnswer);
    if (IsArrayKind(kind)) {
        VJSONValue parsed;
        if (VJSONImporter::ParseString(text, parsed) != VE_OK || !parsed.IsArray()) {
            // The reader's error stays below the language's.
            if (!mark.HasErrors())
                (void)vThrowError(VE_JSON_SYNTAX, VString("the answer is no JSON array"));
            (void)ThrowError8Z(inLink->fBlock, 59);
            return false;
        }
        VDataSource_array_link array(inLink, inIndex, false);
        // Checked before the array is resized, so a variable of a kind that cannot be filled keeps
        // its elements.
        if (kind == CV_TimeArray ||
            !(kind == CV_RealArray || kind == CV_ShortArray || kind == CV_LongArray || kind == CV_DateArray ||
              kind == CV_StrArray || kind == CV_StrFixArray || kind == CV_StrUnicodeArray || kind == CV_BoolArray)) {
            (void)ReportDataSourceError(inLink->fBlock, kDS_WrongKind, kind);
            return false;
        }
        std::vector<VJSONValue> elements;
        VJSONArray* source = parsed.GetArray();
        for (size_t i = 0; source != nullptr && i < source->GetCount(); ++i)
            elements.push_back(source->GetAt(i));
        // The array takes exactly the size of the answer: three JSON elements leave three, an
        // empty JSON array leaves none.
        if (!array.ResizeForKindAndReport(int32_t(elements.size()), kind, 0, false))
            return false;
        EDataSourceError rc = kDS_OK;
        for (size_t i = 0; i < elements.size() && rc == kDS_OK; ++i) {
            const int32_t at = int32_t(i) + 1;
            const VJSONValue& e = elements[i];
            switch (kind) {
                case CV_RealArray:
                case CV_ShortArray:
                case CV_LongArray:
                    rc = array.SetReal(at, e.GetNumber());
                    break;
                case CV_DateArray: {
                    VString s;
                    e.GetString(s);
                    VTime t;
                    datum d{};
                    // An element that is no date is stored as the zero date and the rest is still
                    // read; a single date variable reports such an answer instead.
                    if (ReadXMLTime(s, t)) {
                        int32_t y, m, dd, h, mi, se, ms;
                        t.GetUTCTime(y, m, dd, h, mi, se, ms);
                        // The members of datum are filled in the order day, month, year.
                        d = {int16_t(dd), int16_t(m), int16_t(y)};
                    }
                    rc = array.SetDate(at, d);
                    break;
                }
                case CV_BoolArray:
                    rc = array.SetBool(at, e.GetBool());
                    break;
                // Only the text kinds are left here, after the check above.
                default: {
                    VString s;
                    e.GetString(s);
                    rc = array.SetString(at, s);
                }
            }
        }
        // Flush comes after the last element, and not at all when one could not be stored.
        if (rc == kDS_OK)
            rc = array.Flush();
        return ReportDataSourceError(inLink->fBlock, rc, kind) && !mark.HasErrors();
    }
    switch (kind) {
        case CV_Real:
            SetRealParam(inLink, inIndex, std::strtod(inAnswer.c_str(), nullptr));
            break;
        case CV_Date: {
            VTime t;
            datum d{};
            // An empty answer, which PHP gives for null, is no error: it stores the zero date.
            if (!inAnswer.empty() && !ReadXMLTime(text, t)) {
                php_ThrowUnreadable(inLink, inIndex, inAnswer);
                return false;
            }
            if (!inAnswer.empty()) {
                int32_t y, m, dd, h, mi, se, ms;
                t.GetUTCTime(y, m, dd, h, mi, se, ms);
                d = {int16_t(dd), int16_t(m), int16_t(y)};
            }
            SetDateParam(inLink, inIndex, d);
            break;
        }
        case CV_Bool:
            // PHP writes true as 1 and false as an empty text, which reads as 0; the word true is
            // accepted as well.
            SetBoolParam(inLink, inIndex, inAnswer == "true" || std::strtoll(inAnswer.c_str(), nullptr, 10) != 0);
            break;
        case CV_Word:
        case CV_Long:
            // Read as a real number first, so 3.9 gives 3 and 1e3 gives 1000.
            SetLongParam(inLink, inIndex, int32_t(std::strtod(inAnswer.c_str(), nullptr)));
            break;
        case CV_Time: {
            int32_t seconds = 0;
            if (!php_ReadTime(inAnswer, text, seconds)) {
                php_ThrowUnreadable(inLink, inIndex, inAnswer);
                return false;
            }
            SetTimeParam(inLink, inIndex, seconds);
            break;
        }
        default:
            SetStringParam(inLink, inIndex, text);
    }
    return !mark.HasErrors();
}

// ---------------------------------------------------------------- commands

void VCallScriptPHP::RunScript(runtime8zLink* inLink)
{
    VString script, function;
    if (!GetStringParam(inLink, 1, script)) {
        returnBool(inLink, false);
        return;
    }
    // A name is resolved to a path here; a file: address passes unchanged and is converted in the
    // other RunScript.
    if (!script.IsEmpty() && !StartsWithNoCase(script.ToStdString(), "file:")) {
        VFile* file = nullptr;
        const bool found = RetainVFileParam(inLink, 1, false, file);
        // A file may be given back even when it was not found, so it is released before that
        // return.
        if (file != nullptr) {
            script = file->GetPath().GetPath();
            file->Release();
        }
        if (!found) {
            returnBool(inLink, false);
            return;
        }
    }
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, function)) {
        returnBool(inLink, false);
        return;
    }
    // 0 means no result variable; a star in third place stands for none.
    const int resultIndex = inLink->fParameterCount >= 3 && !IsStarParam(inLink, 3) ? 3 : 0;
    VString parameters;
    if (inLink->fParameterCount >= 4 && _ParametersToJSON(inLink, 4, parameters) != VE_OK) {
        returnBool(inLink, false);
        return;
    }
    if (resultIndex > 0) {
        const uint8_t kind = GetParamKind(inLink, resultIndex);
        // A typed variable could not be read from an answer that begins with headers, so the raw
        // option is held off for these kinds. Text and BLOB results keep it.
        fRawForcedOff = kind == CV_Real || kind == CV_Date || kind == CV_Bool || kind == CV_Word || kind == CV_Long ||
                        kind == CV_Time || IsArrayKind(kind);
    }
    VError error;
    {
        // _RunScript throws its own error; it is dropped here and thrown again below with words or
        // the path, so the method gets it once.
        StErrorDrop quiet;
        error = RunScript(script, function, parameters.IsEmpty() ? nullptr : &parameters);
    }
    fRawForcedOff = false;
    bool ok = error == VE_OK;
    // Tests the local name, as fFunctionName has been cleared by the run. A script gives its
    // output, a function its return value. The variable is filled even when PHP reported errors;
    // only the boolean answer is then false.
    if (ok && resultIndex > 0)
        ok = _DecodeResult(inLink, resultIndex, function.IsEmpty() ? fStdOut : fFunctionResult);
    if (error == VE_SCRIPT_NOT_FOUND)
        (void)ThrowError8ZWithPath(inLink->fBlock, -43, script);
    else if (const VString words = CallScriptErrorWords(error); error != VE_OK && !words.IsEmpty())
        (void)vThrowError(error, words);
    else if (error != VE_OK)
        (void)vThrowError(error);
    // The connection does not outlast the command; the client object stays for the next one.
    if (fClient != nullptr)
        fClient->CloseConnexion();
    returnBool(inLink, ok && !fErrorsReported);
}

void VCallScriptPHP::SetOption(runtime8zLink* inLink)
{
    const int32_t option = GetLongParam(inLink, 1);
    const bool next = WebHasStarParameter(inLink, 3);
    const uint8_t kind = GetParamKind(inLink, 2);
    const bool isText = kind == CV_Alpha || kind == CV_Text || kind == CV_StrVar || kind == CV_StrUnicode;
    const bool isBool = kind == CV_Bool;
    const bool isNumber = kind == CV_Real || kind == CV_Word || kind == CV_Long;
    // This option takes no value: it searches for the main script again and keeps the path found.
    if (option == -123) {
        fMainScriptPath = GetDefaultMainScriptPosixPath(true);
        return;
    }
    // With the star the value goes beside the lasting one, which stays untouched and applies again
    // after the next run.
    auto store = [next](auto& ioOption, const auto& inValue) {
        if (next) {
            ioOption.fNext = inValue;
            ioOption.fHasNext = true;
        } else {
            ioOption.fValue = inValue;
        }
    };
    if (option == 1) {
        VString text;
        if (isText) {
            if (!GetStringParam(inLink, 2, text))
                return;
        } else if (isBool) {
            text = VString(GetBoolParam(inLink, 2) ? "true" : "false");
        } else if (isNumber) {
            text.AppendLong(GetLongParam(inLink, 2));
        } else {
            return;
        }
        store(fText, text);
    } else if (option == 2) {
        bool on = false;
        if (isText) {
            VString text;
            if (!GetStringParam(inLink, 2, text))
                return;
            // True for the word in lower case or for a number other than 0.
            on = text.ToStdString() == "true" || std::atoi(text.ToStdString().c_str()) != 0;
        } else if (isBool) {
            on = GetBoolParam(inLink, 2);
        } else if (isNumber) {
            on = GetLongParam(inLink, 2) != 0;
        } else {
            return;
        }
        store(fRaw, on);
    } else if (option == 3) {
        int32_t ms = 0;
        if (isText) {
            VString text;
            if (!GetStringParam(inLink, 2, text))
                return;
            ms = std::atoi(text.ToStdString().c_str());
        } else if (isNumber) {
            ms = GetLongParam(inLink, 2);
        } else {
            return;
        }
        // 0 and negative values, and texts without a number, give the default of 30 seconds.
        store(fTimeout, ms < 1 ? 30000 : ms);
    }
}

void VCallScriptPHP::GetOption(runtime8zLink* inLink)
{
    const int32_t option = GetLongParam(inLink, 1);
    const uint8_t kind = GetParamKind(inLink, 2);
    const bool isText = kind == CV_Alpha || kind == CV_Text || kind == CV_StrVar || kind == CV_StrUnicode;
    const bool isBool = kind == CV_Bool;
    VString text;
    int32_t number = 0;
    if (option == 1) {
        const std::string all = fText.Get().ToStdString();
        // Gives the part before the first colon, so abc:def is answered as abc; without a colon
        // find gives npos and the whole text is taken.
        text = Utf8(all.substr(0, all.find(':')));
        number = std::atoi(all.c_str());
    } else if (option == 2) {
        number = fRaw.Get() ? 1 : 0;
        text = VString(fRaw.Get() ? "true" : "false");
    } else if (option == 3) {
        number = fTimeout.Get();
        text.AppendLong(number);
    } else {
        return;
    }
    // The kind of the variable picks the form of the answer; a variable of another kind is left as
    // it was.
    if (isText)
        SetStringParam(inLink, 2, text);
    else if (isBool)
        SetBoolParam(inLink, 2, number != 0);
    else if (kind == CV_Real)
        SetRealParam(inLink, 2, number);
    else if (kind == CV_Long || kind == CV_Word)
        SetLongParam(inLink, 2, number);
}

// Reads what the last run left in the caller and changes nothing there, so it can be called
// several times after one run.
void VCallScriptPHP::GetMoreResults(runtime8zLink* inLink)
{
    if (inLink->fParameterCount >= 1 && !IsStarParam(inLink, 1))
        (void)_DecodeResult(inLink, 1, fStdOut);
    auto fill = [inLink](int inNames, const std::multimap<std::string, std::string>& inMap) {
        // Names and values go to two neighbouring parameters, 2 and 3 for the errors, 4 and 5 for
        // the headers; a pair without its second array is skipped.
        if (inLink->fParameterCount < inNames + 1)
            return;
        std::vector<std::pair<VString, VString>> pairs;
        for (const auto& [name, value] : inMap)
            pairs.push_back({Utf8(name), Utf8(value)});
        (void)WebFillTextArrays(inLink, inNames, pairs, true);
    };
    fill(2, fErrors);
    fill(4, fHeaders);
}

void VCallScriptPHP::DoCallScript(runtime8zLink* inLink)
{
    if (VCallScriptPHP* caller = _Get(inLink))
        caller->RunScript(inLink);
}

void VCallScriptPHP::DoSetOption(runtime8zLink* inLink)
{
    if (VCallScriptPHP* caller = _Get(inLink))
        caller->SetOption(inLink);
}

void VCallScriptPHP::DoGetOption(runtime8zLink* inLink)
{
    if (VCallScriptPHP* caller = _Get(inLink))
        caller->GetOption(inLink);
}

void VCallScriptPHP::DoGetMoreResults(runtime8zLink* inLink)
{
    if (VCallScriptPHP* caller = _Get(inLink))
        caller->GetMoreResults(inLink);
}

namespace {

// The database-parameters command on the PHP settings: the value in force
// (forced, else the database's setting); a set forces the bounded value and
// answers the one before.
int32_t PHPDatabaseParameter(const VDBParamRequest& inRequest, bool& outUnknown)
{
    int selector = 0;
    switch (inRequest.fSelector) {
        case 55:
            selector = kPHPSetting_Address;
            break;
        case 56:
            selector = kPHPSetting_Port;
            break;
        case 57:
            selector = kPHPSetting_Children;
            break;
        case 58:
            selector = kPHPSetting_MaxRequests;
            break;
        case 59:
            selector = kPHPSetting_Dynamic;
            break;
        case 60:
            selector = kPHPSetting_External;
            break;
        default:
            // Tells the caller that the selector is none of the PHP settings, as the 0 returned
            // could also be a value.
            outUnknown = true;
            return 0;
    }
    VPHPFastCGIHandler& handler = VPHPFastCGIHandler::Get();
    V8ZDatabase* database = inRequest.fDatabase != nullptr ? inRequest.fDatabase : gDatabase_application;
    const VPreferences* prefs = database != nullptr ? database->GetDatabaseSettings() : nullptr;
    // The address is a text and travels through fText in both directions; the number returned
    // means nothing here.
    if (selector == kPHPSetting_Address) {
        if (inRequest.fSet)
            handler.SetForcedSetting(selector, *inRequest.fText);
        else
            *inRequest.fText = handler.GetSettingString(selector, prefs);
        return 0;
    }
    // Read before the new value is forced, since a set answers with the old one.
    const int32_t before = handler.GetSettingLong(selector, prefs);
    if (!inRequest.fSet)
        return before;
    int32_t value = inRequest.fValue;
    switch (selector) {
        case kPHPSetting_Port:
            // A port out of range is not clamped to the nearest bound but replaced by the
            // database's own setting.
            if (value < 1 || value > 65535)
                value = prefs != nullptr ? prefs->GetValue(SettingsPHP::port_number) : 8002;
            break;
        case kPHPSetting_Children:
            // Bounded instead of refused: 250 becomes 100 and 0 becomes 1.
            value = std::clamp(value, 1, 100);
            break;
        case kPHPSetting_MaxRequests:
            value = std::clamp(value, 100, 2000);
            break;
        default:
            value = value != 0 ? 1 : 0;
            break;
    }
    // Overrides the setting in the handler without writing it to the database's settings; a quit
    // with inReset drops it again.
    handler.SetForcedSetting(selector, value);
    return before;
}

}   // namespace

void web_InstallPHPCommands()
{
    SetDBParamPHPHandler(&PHPDatabaseParameter);
    // Static, so the table outlives this call.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_ScriptCallScript, &VCallScriptPHP::DoCallScript},
        {kCmd_ScriptSetOption, &VCallScriptPHP::DoSetOption},
        {kCmd_ScriptGetOption, &VCallScriptPHP::DoGetOption},
        {kCmd_ScriptGetMoreResults, &VCallScriptPHP::DoGetMoreResults},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
