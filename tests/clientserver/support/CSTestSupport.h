// Helpers of the client/server tests: a captured application log, a pair
// of connected end points, and a small scripted server on 127.0.0.1.
#pragma once

#include <sys/socket.h>

#include <memory>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "clientserver/server/V8ZServer.h"
#include "platform/core/VLog.h"
#include "platform/network/VTCPEndPoint.h"
#include "security/VSecurityManager.h"
#include "platform/core/VRefPtr.h"

namespace cstest {

// Gives the server the users of a database that sets no password: free
// access, so every connection that made its handshake counts as logged in.
inline void GiveFreeAccess(ovak::V8ZServer& ioServer)
{
    auto users = ovak::AdoptRef(new ovak::VSecurityManager(true));
    users->_CreateDefaultUsersIfNeeded();
    ioServer.SetSecurityManager(users.Get());
}

// Every entry the client/server layer logs, for the test that asks.
inline ovak::VCaptureLogOutput& CapturedLog()
{
    static ovak::VRefPtr<ovak::VLogger> sLogger;
    static ovak::VRefPtr<ovak::VCaptureLogOutput> sOutput;
    if (!sLogger) {
        sLogger = ovak::AdoptRef(new ovak::VLogger());
        sOutput = ovak::AdoptRef(new ovak::VCaptureLogOutput());
        sLogger->AddOutput(sOutput.Get());
        ovak::SetApplicationLoggerGetter([]() -> ovak::ILogger* { return sLogger.Get(); });
    }
    return *sOutput;
}

inline size_t CountLogged(const std::string& inMessage)
{
    size_t n = 0;
    for (const ovak::VLogEntry& e : CapturedLog().GetEntries())
        if (e.fMessage.ToStdString() == inMessage)
            ++n;
    return n;
}

// Two end points joined by a socket pair: [0] the client's, [1] the peer's.
inline std::pair<ovak::VTCPEndPoint*, ovak::VTCPEndPoint*> MakePair()
{
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return {nullptr, nullptr};
    return {new ovak::VTCPEndPoint(fds[0], nullptr), new ovak::VTCPEndPoint(fds[1], nullptr)};
}

}   // namespace cstest
