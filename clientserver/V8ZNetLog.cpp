/*
 * Turns one client/server event into a log entry and hands it to the application's logger. The
 * entry is built only after the logger has accepted the level, so a silenced level costs no socket
 * or peer lookup.
 */
#include "clientserver/V8ZNetLog.h"

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "platform/core/VLog.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VServerNetTools.h"
#include "platform/network/VTCPEndPoint.h"

namespace ovak {

void LogNetMessage(const VString& inMessage, V8ZConnection*, VTCPEndPoint* inEndPoint, uint32_t inLevel,
                   uint64_t inError)
{
    ILogger* logger = GetApplicationLogger();
    if (logger == nullptr || !logger->ShouldLog(int32_t(inLevel)))
        return;
    // The high half of the error is the component, the low half its number: 0x0000000500000007
    // gives component 5, error 7. Without an error the entry is signed "APPL".
    VLogEntry entry(int32_t(inLevel), inError != 0 ? OsType(inError >> 32) : FourCC("APPL"), inMessage);
    if (inEndPoint != nullptr) {
        const int fd = inEndPoint->GetSocketDescriptor();
        entry.AddValue(ILoggerBagKeys::socket, int64_t(fd));
        if (fd != -1)
            entry.AddValue(ILoggerBagKeys::peer_addr, ServerNetTools::GetPeerIP(inEndPoint));
    }
    entry.fTaskID = int64_t(VTask::GetCurrentID());
    entry.AddValue(ILoggerBagKeys::level, int64_t(inLevel));
    if (inError != 0) {
        entry.AddValue(ILoggerBagKeys::component_signature, int64_t(uint32_t(inError >> 32)));
        entry.AddValue(ILoggerBagKeys::error_code, int64_t(uint32_t(inError)));
    }
    logger->Log(entry);
}

}   // namespace ovak
