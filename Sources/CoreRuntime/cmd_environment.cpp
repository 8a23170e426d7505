// Environment commands: the log event command, which writes a message to
// the system log, the application log or the standard outputs of the
// process, chosen by a destination number.
#include <syslog.h>

#include <cstdio>
#include <string>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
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

}  // namespace

void SetApplicationLoggerGetter(VApplicationLoggerGetter inGetter) { env_sLoggerGetter = inGetter; }

ILogger* GetApplicationLogger() { return env_sLoggerGetter != nullptr ? env_sLoggerGetter() : nullptr; }

namespace coreruntime {

void InstallCommands_environment()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {667, &do_logevent},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
