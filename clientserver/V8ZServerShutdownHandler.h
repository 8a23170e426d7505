// A remote client's reading of the server's "server_shutdown" notices:
// whether the shutdown was cancelled, whether this client quits (or, as the
// designated last user alone, restarts with the same start-up parameters),
// or shows the countdown with the server's message. The application carries
// the decision out through the actions it installs.
// Thread rule: runs in the controller's process, which receives the
// database's "server_shutdown" signal mail (V8ZControllerTask).
#pragma once

#include <functional>

#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZDatabase_application;
class VDatabaseStartupParameters;

struct VServerShutdownDecision {
    bool fCanceled = false;
    bool fQuit = false;
    // The restart parameters when this client restarts (else null).
    VRefPtr<VDatabaseStartupParameters> fRestart;
    // The countdown to show (when not quitting): the deadline in local time
    // (null: the server waits for its clients), the user count and the text.
    bool fShowProgress = false;
    VTime fShutdownTime;
    int32_t fUserCount = 0;
    VString fText;
};

// What the notice asks of this client, at the local time given.
VServerShutdownDecision DecideServerShutdown(const V8ZDatabase_application& inApp, const VValueBag& inNotice,
                                             const VTime& inNow);

// What the application does with a decision.
class IServerShutdownActions {
public:
    virtual ~IServerShutdownActions() = default;
    virtual void TerminateProgress() = 0;
    virtual void ShowProgress(const VTime& inShutdownTime, int32_t inUserCount, const VString& inText) = 0;
    // The application's server shutdown signal; receivers may clear the quit
    // decision (null for a cancelled shutdown).
    virtual void SignalServerShutdown(const VValueBag& inNotice, VDatabaseStartupParameters* inRestart,
                                      bool* ioQuit) = 0;
    // Quits, or restarts with the parameters when given.
    virtual void RestartAsynchronously(VDatabaseStartupParameters* inRestart) = 0;
    // Restarts the application: with the parameters when given, else with
    // its own start-up choice.
    virtual void Restart(VDatabaseStartupParameters* inParams) { RestartAsynchronously(inParams); }
};
void clientserver_SetServerShutdownActions(IServerShutdownActions* inActions);
// Through the installed actions: quits (inQuit), else restarts.
void clientserver_RestartApplication(VDatabaseStartupParameters* inParams, bool inQuit = false);

// A receiver of the server's shutdown moments besides the application's
// (the server monitor's compaction handshake): called with the quit
// decision, which it may clear, or with null for a cancelled shutdown.
// One receiver; an empty function removes it.
using ServerShutdownObserver = std::function<void(bool* ioQuit)>;
void clientserver_SetServerShutdownObserver(ServerShutdownObserver inObserver);

// Decides and acts for the host database (the receiver of its signal mail).
void clientserver_HandleServerShutdown(V8ZDatabase_application* inApp, const VValueBag& inNotice);

}   // namespace ovak
