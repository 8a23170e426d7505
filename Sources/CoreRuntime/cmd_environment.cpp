// Environment commands: the log event command, which writes a message to
// the system log, the application log or the standard outputs of the
// process, chosen by a destination number; the machine, its user and
// folders, and the version and type of the application.
#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "app/project/V8ZProductFolders.h"
#include "platform/gui/VSystem.h"
#include "language/definition/VCommandRegistration.h"
#include "platform/core/VLog.h"
#include "platform/core/VString.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

namespace {

VApplicationLoggerGetter env_sLoggerGetter = nullptr;

enum : int32_t {
    env_kToSystemEventLog = 0,
    env_kToSysLog = 1,
    env_kToRequestLog = 2,
    env_kToDebugLog = 3,
    env_kToDiagnostic = 4,
    env_kToApplicationLog = 5,
    env_kToStandardOutputs = 6,
};

constexpr OsType env_kComponent = FourCC("APPL");

void env_WriteApplicationLog(const VString& inMessage, int32_t inImportance)
{
    ILogger* logger = env_sLoggerGetter != nullptr ? env_sLoggerGetter() : nullptr;
    if (logger == nullptr)
        return;
    const int32_t level = inImportance == 2 ? 6 : (inImportance == 1 ? 5 : 4);
    if (!logger->ShouldLog(level))
        return;
    VLogEntry entry(level, env_kComponent, inMessage);
    entry.AddValue(ILoggerBagKeys::message, inMessage);
    entry.AddValue(ILoggerBagKeys::level, int64_t(level));
    entry.AddValue(ILoggerBagKeys::component_signature, VString("APPL"));
    logger->Log(entry);
}

void do_logevent(runtime8zLink* inLink)
{
    int32_t destination = 0;
    int32_t importance = 0;
    VString message;
    int messageParam = 1;
    const uint8_t firstKind = GetParamKind(inLink, 1);
    // A number first is the destination (a literal number arrives as a real).
    if (firstKind == CV_Long || firstKind == CV_Word || firstKind == CV_Real || firstKind == CV_Float) {
        destination = GetLongParam(inLink, 1);
        messageParam = 2;
    }
    if (!GetStringParam(inLink, messageParam, message))
        return;
    (void)GetLongOptParam(inLink, messageParam + 1, importance);

    switch (destination) {
        case env_kToSystemEventLog:
            break;   // this platform has no system event log apart from syslog
        case env_kToSysLog: {
            const std::string text = message.ToStdString();
            ::syslog(importance == 2 ? LOG_ERR : LOG_WARNING, "%s", text.c_str());
            break;
        }
        case env_kToRequestLog:
        case env_kToDebugLog:
            break;   // neither log exists in this application
        case env_kToDiagnostic:
        case env_kToApplicationLog:
            env_WriteApplicationLog(message, importance);
            break;
        case env_kToStandardOutputs: {
            const std::string text = message.ToStdString();
            std::FILE* out = importance == 2 ? stderr : stdout;
            (void)std::fwrite(text.data(), 1, text.size(), out);
            (void)std::fflush(out);
            break;
        }
        default:
            break;
    }
}

void do_CurrentMachine(runtime8zLink* inLink)
{
    VString name;
    VSystem::GetHostName(name);
    returnString(inLink, name);
}

void do_CurrentMachineOwner(runtime8zLink* inLink)
{
    VString name;
    VSystem::GetLoginUserName(name);
    returnString(inLink, name);
}

// $TMPDIR when set, else /tmp, with a trailing separator.
void do_TemporaryFolder(runtime8zLink* inLink)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
    if (path.back() != '/')
        path += '/';
    returnString(inLink, VString(path.c_str()));
}

// Kind 0 the system's root, 1 the system fonts folder; the other kinds
// name no folder here.
void do_SystemFolder(runtime8zLink* inLink)
{
    int32_t kind = 0;
    (void)GetLongOptParam(inLink, 1, kind);
    const char* path = kind == 0 ? "/" : kind == 1 ? "/usr/share/fonts/" : "";
    returnString(inLink, VString(path));
}

void do_ApplicationFile(runtime8zLink* inLink)
{
    VString path;
    MakeApplicationPath(path);
    returnString(inLink, path);
}

// 6: the application runs with its database engine inside.
void do_VersionType(runtime8zLink* inLink) { returnLong(inLink, 6); }

// 4 for a remote client of a server, else 1.
void do_ApplicationType(runtime8zLink* inLink) { returnLong(inLink, inLink->IsHostDatabaseRemote() ? 4 : 1); }

// The program version in upper-case hexadecimal: its low four digits, or
// all eight with a trailing '*' or a second parameter; a first parameter
// that is not '*' receives the build number (none here: 0).
void do_ApplicationVersion(runtime8zLink* inLink)
{
    const int count = inLink->fParameterCount;
    bool full = false;
    if (count == 1 && IsStarParam(inLink, 1)) {
        full = true;
    } else if (count >= 1) {
        SetLongParam(inLink, 1, 0);
        full = count >= 2;
    }
    char text[16];
    std::snprintf(text, sizeof text, full ? "%08X" : "%04X",
                  unsigned(full ? k8ZProgramVersion : (k8ZProgramVersion & 0xFFFFu)));
    returnString(inLink, VString(text));
}

}  // namespace

void SetApplicationLoggerGetter(VApplicationLoggerGetter inGetter) { env_sLoggerGetter = inGetter; }

ILogger* GetApplicationLogger() { return env_sLoggerGetter != nullptr ? env_sLoggerGetter() : nullptr; }

namespace coreruntime {

void InstallCommands_environment()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {667, &do_logevent},        {483, &do_CurrentMachine},  {484, &do_CurrentMachineOwner},
        {486, &do_TemporaryFolder}, {487, &do_SystemFolder},    {491, &do_ApplicationFile},
        {495, &do_VersionType},     {494, &do_ApplicationType}, {493, &do_ApplicationVersion},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
