// A server's shutdown request: the deadline announced to the clients (null
// while the server waits for them to leave), the messages, the start-up
// parameters of a relaunch and the user named as the last one. Made and
// broadcast as a "server_shutdown" notice through the users' message boxes.
// Thread rule: made under the server lock; read-only afterwards.
#pragma once

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZServer;
class VDatabaseStartupParameters;

// Why one user is dropped (the administration and the language pass 1).
enum EDisconnectionReason : int32_t {
    eDisconnection_None = 0,
    eDisconnection_Administrator = 1,
};

class VShutdownAgent : public VObject, public IRefCountable {
public:
    // Builds the agent and posts its notice to every user.
    static VShutdownAgent* CreateAndBroadcast(V8ZServer* inServer, const VTime& inShutdownTime,
                                              const VString* inMessage, const VString* inClientMessage,
                                              VDatabaseStartupParameters* inParameters, const VUUID* inLastUser);
    // The notice: "kind", the user counts, and what the agent holds.
    VValueBag* CreateShutdownMessageBag(V8ZServer* inServer) const;

    const VTime& GetShutdownTime() const { return fShutdownTime; }
    const VTime& GetNoticeTime() const { return fNoticeTime; }
    VDatabaseStartupParameters* GetStartupParameters() const { return fParameters.Get(); }
    const VUUID& GetLastUserUUID() const { return fLastUser; }
    bool IsAnnounced() const { return fAnnounced; }

private:
    VShutdownAgent() = default;
    ~VShutdownAgent() override;
    VTime fShutdownTime;
    VTime fNoticeTime;
    VString fMessage;
    bool fHasMessage = false;
    VString fClientMessage;
    bool fHasClientMessage = false;
    VRefPtr<VDatabaseStartupParameters> fParameters;
    VUUID fLastUser;
    bool fAnnounced = false;
};

}   // namespace ovak
