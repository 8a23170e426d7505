// The shutdown agent and its notice (see VShutdownAgent.h).
#include "clientserver/server/VShutdownAgent.h"

#include "clientserver/server/V8ZServer.h"
#include "opening/VDatabaseStartupParameters.h"

namespace ovak {

// Defined here because the header only forward-declares VDatabaseStartupParameters, and destroying
// the fParameters reference needs the complete type.
VShutdownAgent::~VShutdownAgent() = default;

// The caller receives the reference made by new and must release it. With a null inServer the
// agent is still filled in, but no notice goes out.
VShutdownAgent* VShutdownAgent::CreateAndBroadcast(V8ZServer* inServer, const VTime& inShutdownTime,
                                                   const VString* inMessage, const VString* inClientMessage,
                                                   VDatabaseStartupParameters* inParameters, const VUUID* inLastUser)
{
    auto* agent = new VShutdownAgent();
    // A null UUID counts as no last user, so fLastUser stays null, which the delay below and the
    // notice both test.
    if (inLastUser != nullptr && !inLastUser->IsNullUUID())
        agent->fLastUser = *inLastUser;
    if (inMessage != nullptr) {
        agent->fMessage = *inMessage;
        agent->fHasMessage = true;
    }
    // Without a client text, the general message serves for both. The flags record that a text was
    // given, so an empty one is still sent.
    if (inClientMessage != nullptr) {
        agent->fClientMessage = *inClientMessage;
        agent->fHasClientMessage = true;
    } else if (inMessage != nullptr) {
        agent->fClientMessage = *inMessage;
        agent->fHasClientMessage = true;
    }
    agent->fShutdownTime = inShutdownTime;
    agent->fNoticeTime = VTime::Now();
    // With no last user the notice time is 10 seconds from now; with one it is 1 second.
    agent->fNoticeTime.AddSeconds(agent->fLastUser.IsNullUUID() ? 10 : 1);
    agent->fParameters = inParameters;
    agent->fAnnounced = true;
    if (inServer != nullptr) {
        // Built only now, since the bag copies the fields set above.
        VRefPtr<VValueBag> notice = AdoptRef(agent->CreateShutdownMessageBag(inServer));
        inServer->BroadcastMessage(notice.Get(), nullptr);
    }
    return agent;
}

VValueBag* VShutdownAgent::CreateShutdownMessageBag(V8ZServer* inServer) const
{
    auto key = [](const char* inName) { return StPackedDictionaryKey(inName); };
    auto* bag = new VValueBag();
    (void)bag->SetString(key("kind"), VString("server_shutdown"));
    (void)bag->SetLong(key("user_count"), inServer != nullptr ? inServer->GetRemoteServerUsersCount() : 0);
    (void)bag->SetLong(key("sleeping_user_count"),
                       inServer != nullptr ? inServer->GetRemoteServerUsersSleepCount() : 0);
    // A null time leaves the key out, so the notice carries no deadline.
    if (!fShutdownTime.IsNullDate())
        (void)bag->SetAttribute(key("shutdown_time"), fShutdownTime);
    if (fHasMessage)
        (void)bag->SetString(key("message"), fMessage);
    if (fHasClientMessage)
        (void)bag->SetString(key("client_message"), fClientMessage);
    if (!fLastUser.IsNullUUID()) {
        (void)bag->SetAttribute(key("last_user_uuid"), fLastUser);
        (void)bag->SetBool(key("last_user_is_alone"), inServer != nullptr && inServer->HasOnlyOneServerUser(fLastUser));
    }
    return bag;
}

}   // namespace ovak
