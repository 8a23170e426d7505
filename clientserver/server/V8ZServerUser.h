// One client connected to the server: its host and names from the
// handshake, the language processes it runs on the server (one task info
// each), and its main and service connections.
// Thread rule: the user lock guards the task infos and the flags; the
// server's registry holds users under the server lock.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"

#include "clientserver/detail/VServerMessageBox.h"

namespace ovak {

class V8ZConnection;
class V8ZServer;

// One process of a user: its UUID, the task name the client gave and the
// connection it is served on.
class V8ZServerTaskInfo : public VObject, public IRefCountable {
public:
    V8ZServerTaskInfo(const VUUID& inProcessUUID, const VString& inTaskName, V8ZConnection* inConnection)
        : fProcessUUID(inProcessUUID), fTaskName(inTaskName), fConnection(inConnection)
    {}
    const VUUID& GetProcessUUID() const { return fProcessUUID; }
    const VString& GetTaskName() const { return fTaskName; }
    V8ZConnection* GetConnection() const { return fConnection; }

private:
    VUUID fProcessUUID;
    VString fTaskName;
    V8ZConnection* fConnection;   // not owned: the session that serves it
};

class V8ZServerUser : public VObject, public IRefCountable {
public:
    V8ZServerUser(V8ZServer* inServer, V8ZConnection* inClientConnection, VValueBag* inClientInfo);
    ~V8ZServerUser() override;

    const VUUID& GetUserUUID() const { return fUserUUID; }
    uint32_t GetAddedAtVersion() const { return fAddedAtVersion; }
    void SetAddedAtVersion(uint32_t inVersion) { fAddedAtVersion = inVersion; }
    bool IsAttached() const;
    V8ZConnection* GetClientConnection() const { return fClientConnection; }
    bool IsRemote() const { return fClientConnection != nullptr; }
    // The client UUID of the main connection (the key of the server's map).
    const VUUID& GetClientUUID() const { return fClientUUID; }

    void GetHostIP(VString& outIP) const;
    void GetHostName(VString& outName) const;
    int32_t GetHostType() const;
    void GetSystemLoginUserName(VString& outName) const;
    void Get8ZLoginUserName(VString& outName, bool inPreferPreferred) const;
    void SetLoginUserName(const VString& inName);
    // Whether a user of this client logged in (the login name is set only
    // once a password was checked, by the identity or a process login).
    bool HasLoggedIn() const;
    void SetPreferredUserName(const VString& inName);

    void AddTaskInfo(V8ZServerTaskInfo* inInfo);
    void RemoveTaskInfo(V8ZServerTaskInfo* inInfo);
    std::vector<VRefPtr<V8ZServerTaskInfo>> GetTaskInfos() const;
    void SetServiceConnection(V8ZConnection* inConnection);
    V8ZConnection* GetServiceConnection() const;
    bool IsSleeping() const;
    // When the user was added (made, for one not yet added).
    VTime GetLoginTime() const;
    // The toolbox tasks that serve the user's processes on this machine
    // (by task ID), which the administration rows charge to the user.
    void AddServedTaskID(int32_t inTaskID);
    void RemoveServedTaskID(int32_t inTaskID);
    bool ServesTask(int32_t inTaskID) const;

    // The detach sequence, run by the server with its lock held.
    void WillDetachFromServer(V8ZServer* inServer);
    // What ends the SQL connections a leaving user's client opened to this
    // server's SQL engine; installed by the application with its SQL
    // service (null: none).
    using SQLConnectionsCloser = void (*)(const VUUID& inUserUUID);
    static void SetSQLConnectionsCloser(SQLConnectionsCloser inCloser);
    // Told of every user that detaches (the server monitor forgets the
    // user's requester); one observer.
    using DetachObserver = void (*)(const VUUID& inUserUUID);
    static void SetDetachObserver(DetachObserver inObserver);

    // Messages for the client: queued in the user's box (a null bag is
    // ignored); the box goes out in front of the next reply on one of the
    // client's connections, never while the client sleeps.
    void PostMessage(const VValueBag* inBag);
    void PostServerMessage(const VServerMessage& inMessage);
    // Writes the waiting box as a block (status 32765) on the connection; 0
    // when written or when there was nothing to send, else the facade code
    // (the box's messages are gone either way).
    int16_t WriteMessagesToConnection(V8ZConnection* inConnection, int32_t inTimeoutMs);
    // The number of the last box the client gets before the next reply.
    int32_t GetBoxNumberBeforeNextReply() const;
    void SetSleeping(bool inSleeping);
    // Parked connections: marked by a postpone request, cleared when the
    // client comes back.
    void SetPostponed(bool inPostponed);
    bool IsPostponedFlagSet() const;
    // Whether the client's process connections are all parked (with
    // inAllowOneActive, also when exactly one is not); true without any.
    bool IsPostponed(bool inAllowOneActive) const;
    // Ends the client's parked sessions (status 2).
    void ResumeAndKillAllPostponedTasks();
    // Dropping a sleeping user only resets the time it went to sleep.
    void DisconnectUserWhileSleeping();
    VTime GetSleepTimeStamp() const;
    // Waits at most inTimeoutMs until messages can go out (posted while the
    // client is awake) or the user is detached; whether they can.
    bool WaitForMessages(int32_t inTimeoutMs);

    // The structure stamp of the served base this client's structure was
    // last brought to (0: none yet); the exchange answers the previous one.
    int32_t ExchangeKnownStructureStamp(int32_t inStamp);

    // The design-object locks granted to this client, relinquished
    // together when it goes away.
    void AddLockID(const VUUID& inLockID);
    // Whether the identifier was the client's (it is forgotten).
    bool RemoveLockID(const VUUID& inLockID);
    std::vector<VUUID> TakeLockIDs();

    // The owner that stands for one of the client's processes in the
    // server's semaphore table: made on first use, unique on the server
    // and never the number of a server process.
    int32_t GetSemaphoreOwner(int32_t inClientProcess);
    // Every owner made for the client (forgotten): its semaphores are
    // cleared when it goes away.
    std::vector<int32_t> TakeSemaphoreOwners();

    // The client's secret, drawn when the user is made and given once to
    // its main connection: its further connections prove they are its own
    // with it (never logged, never shown).
    using Secret = std::array<uint8_t, 32>;
    // Whether the secret could be drawn (the random source answered).
    bool HasSecret() const { return fHasSecret; }
    // The secret for its main connection: true the first time only.
    bool TakeSecretForClient(Secret& outSecret);
    // Whether the proof a further connection gave is the HMAC of the
    // secret over what the connection names (compared in constant time).
    bool CheckProof(const uint8_t* inProof, size_t inLength, const uint8_t* inMessage, size_t inMessageLength) const;

    // When the client was last heard from (a request begun or ended on one
    // of its connections, a keep-alive), and the requests of it the server
    // is serving: a client with none that was not heard from for the
    // session time-out has stopped.
    void Heard();
    void BeginRequest();
    void EndRequest();
    // Whether the client was silent for longer than inMs, with no request
    // being served, and is not asleep.
    bool IsSilentFor(int64_t inMs) const;
    // Milliseconds since the client was last heard from.
    int64_t GetSilenceMs() const;

private:
    void _Log(const char* inStep) const;

    mutable std::mutex fLock;
    std::condition_variable fMessagesPosted;   // with fLock
    V8ZServer* fServer;
    uint32_t fAddedAtVersion = 0;
    bool fAttached = true;
    VUUID fUserUUID;
    V8ZConnection* fClientConnection;   // not owned: the session that serves it
    VUUID fClientUUID;
    VRefPtr<VValueBag> fClientInfo;
    std::vector<VRefPtr<V8ZServerTaskInfo>> fTaskInfos;
    V8ZConnection* fServiceConnection = nullptr;
    VString fLoginUserName;
    VString fPreferredUserName;
    bool fSleeping = false;
    bool fPostponed = false;
    VTime fSleepTimeStamp;
    VTime fLoginTime;
    std::vector<int32_t> fServedTaskIDs;
    VRefPtr<VServerMessageBox> fBox;
    std::vector<VUUID> fLockIDs;
    std::map<int32_t, int32_t> fSemaphoreOwners;   // client process -> owner
    int32_t fKnownStructureStamp = 0;
    Secret fSecret{};
    bool fHasSecret = false;
    bool fSecretGiven = false;
    std::atomic<int64_t> fHeardMs{0};   // steady milliseconds
    std::atomic<int32_t> fRequestsInFlight{0};
};

}   // namespace ovak
