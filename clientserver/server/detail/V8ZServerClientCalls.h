// The serving side of client-to-client calls: the clients registered under
// a name (request 74, 75 to leave, 76 the list), the calls other clients
// queue for them (77, only from a logged-in connection; each call posts
// "c2c_notifyHasMethodToExecute" to the registered client's box) and the
// registered client taking its calls one by one (78, only for a name it
// registered itself). A client's names and calls go when it leaves.
// Thread rule: the registry's lock guards names and queues.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VUUID.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZServerUser;

enum : int16_t {
    kRequest_ServerRegisterClient = 74,
    kRequest_ServerUnregisterClient = 75,
    kRequest_ServerNextClientMethod = 78,
};

struct V8ZClientCall {
    VString fMethod;
    int32_t fCount = 0;
    std::vector<char> fBlock;
    VUUID fConnection;   // of the connection that asked
    VString fOrigin;
    VString fAddress;
};

class V8ZServerClientCalls {
public:
    // False when another client holds the name.
    bool Register(const VString& inName, V8ZServerUser* inUser);
    void UnregisterUser(const V8ZServerUser* inUser);
    // The names with the count of calls waiting for each.
    std::vector<std::pair<VString, int32_t>> List() const;
    // The registered user (retained; null when the name is not registered).
    V8ZServerUser* Queue(const VString& inName, V8ZClientCall&& inCall);
    // The next call of a name the user registered; false when none waits.
    bool TakeNext(const VString& inName, const V8ZServerUser* inUser, V8ZClientCall& outCall);

private:
    struct Client {
        VRefPtr<V8ZServerUser> fUser;
        std::deque<V8ZClientCall> fCalls;
    };
    mutable std::mutex fLock;
    std::map<std::string, Client> fClients;   // by name (UTF-8)
};

void server_RegisterClientCallRequestHandlers();

}   // namespace ovak
