// The web sessions of one web server and the pool of web processes that
// serve its requests: the session of a request (by its session cookie, made
// when none applies and there is room, an idle one evicted when all are
// taken), pooled processes for the handlers that need no session, and the
// processes bound to an engine context for the engine's REST calls and
// triggers. Every retain hands the object back in use: a pooled or context
// process with its in-use lock held by the calling thread; a session lent
// to the request at once, its process serving the session's messages one at
// a time in the order they came. The caller gives it back with the matching
// release, also after a failed send.
// Thread rule: any task. The sessions lock is taken before the processes
// lock, never the other way round; no lock of the manager is held while a
// process's exit or a message's answer is awaited.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "database/services/VComponentBridgeDB8Z.h"
#include "platform/core/VCriticalSection.h"
#include "platform/core/VObject.h"
#include "platform/core/VTime.h"
#include "platform/core/VTypes.h"
#include "platform/network/IHTTPServer.h"
#include "platform/core/VRefPtr.h"
#include "web/V8ZWebProcess.h"

namespace ovak {

class V8ZDatabase;
class VWebServer;
class VWebSettings;
struct VWebSessionSettings;

// The session cookie's name when the settings give none.
extern const VString CONST_STRING_SESSION_ID;
extern const VString CONST_STRING_EMPTY;

// A double-ended queue of raw pointers with a lock of its own; it does not
// retain what it holds.
template <class T>
class VQueue {
public:
    void Push(T* inItem)
    {
        StLocker lock(&fLock);
        fItems.push_back(inItem);
    }
    T* Pop()
    {
        StLocker lock(&fLock);
        if (fItems.empty())
            return nullptr;
        T* item = fItems.front();
        fItems.pop_front();
        return item;
    }
    void Remove(T* inItem)
    {
        StLocker lock(&fLock);
        for (auto it = fItems.begin(); it != fItems.end(); ++it) {
            if (*it == inItem) {
                fItems.erase(it);
                return;
            }
        }
    }
    void Clear()
    {
        StLocker lock(&fLock);
        fItems.clear();
    }
    size_t GetCount() const
    {
        StLocker lock(&fLock);
        return fItems.size();
    }
    // The items, front first (a copy).
    std::deque<T*> GetItems() const
    {
        StLocker lock(&fLock);
        return fItems;
    }

private:
    mutable VCriticalSection fLock;
    std::deque<T*> fItems;
};

class V8ZWebSessionManager : public VObject, public VB8ZWebServices {
public:
    static V8ZWebSessionManager* Create(const VWebServer* inServer) { return new V8ZWebSessionManager(inServer); }
    ~V8ZWebSessionManager() override;

    void Init();
    void DeInit(bool inWait);

    // The session of a request, or null with the error (500 without
    // response, 400 for a cookie of another client address, 503 when
    // there is no room).
    V8ZWebSession* RetainSession(IHTTPResponse* inResponse, VError& outError);
    // Gives back the session lent for the request of inResponse (a session
    // serves several requests at once: each gives back its own).
    void ReleaseSession(V8ZWebSession*& ioSession, IHTTPResponse* inResponse);

    V8ZWebProcess* RetainWebProcess(const VWebProcessInfos& inInfos);
    void ReleaseWebProcess(V8ZWebProcess* inProcess);
    // The process bound to an engine context (the bridge's entry below
    // lends its language process).
    V8ZWebProcess* RetainContextWebProcess(const VUUID& inContext, int32_t inTimeOut, const VString& inName,
                                           const VUUID& inSession);

    // Retained (not in use), or null.
    V8ZWebSession* RetainSessionUsingID(const VString& inID) const;
    V8ZWebProcess* RetainProcessUsingSessionID(const VString& inID) const;
    void CloseProcessesUsingSessionID(const VString& inID);
    int32_t CountProcessesUsingSessionID(const VString& inID) const;
    void GetSessionsInfos(std::vector<int32_t>& outProcessNumbers, std::vector<VString>& outSessionIDs,
                          std::vector<VTime>& outExpirations) const;
    bool IsRunningSessions() const;
    // Closes every session that keeps its process between requests.
    void PurgeSessions();
    bool AskAbortSession(int32_t inProcessNumber);

    // Expires the request's session cookie in the browser.
    void ResetResponseSessionID(IHTTPResponse* inResponse);
    void SetResponseSessionID(IHTTPResponse* inResponse, V8ZWebSession* inSession);

    // Called by the objects when they end (a session's process too when
    // its session was evicted before).
    void _RemoveSession(V8ZWebSession* inSession);
    void _RemoveWebProcess(V8ZWebProcess* inProcess);

    bool IsInitialized() const { return fInitialized.load(); }
    const VWebServer* GetWebServer() const { return fServer; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }
    size_t _GetNumOfSessions() const;
    size_t _GetNumOfProcesses() const;

    // The engine bridge's web services: a web process of the REST session,
    // and the REST access group.
    V8ZTaskConcrete* RetainWebProcess(const VString& inName, const VUUID& inSession) override;
    void ReleaseWebProcess(V8ZTaskConcrete* inProcess) override;
    V8ZTaskConcrete* RetainWebProcessWithDBZ8ContextUUID(const VUUID& inContext, int32_t inTimeOut,
                                                         const VString& inName, const VUUID& inSession) override;
    int32_t GetRESTAccessGroup() const override;

private:
    explicit V8ZWebSessionManager(const VWebServer* inServer);
    // inSettings: the server's session settings, null when it has none.
    V8ZWebSession* _RetainSessionUsingID(IHTTPResponse* inResponse, const VWebSessionSettings* inSettings,
                                         VError& outError);
    void _SetResponseSessionID(IHTTPResponse* inResponse, V8ZWebSession* inSession,
                               const VWebSessionSettings* inSettings);
    V8ZWebSession* _RetainSessionUsingID(const VString& inID);
    V8ZWebSession* _RetainReusableProcesseInRemote();
    // inIdle: an evicted idle session whose process the new one takes
    // over, or null for a new process.
    V8ZWebSession* _CreateAndRetainSession(const VString& inClientAddress, const VUUID& inRequestUUID,
                                           VRefPtr<V8ZWebSession> inIdle);
    // Evicts idle sessions until there is room for one more; on success the
    // room is kept for the session the caller makes next, which
    // _CreateAndRetainSession takes (or gives back when it fails).
    // The processes of evicted sessions count until they end: when only
    // they fill the sessions' room, the purge waits for one to end.
    // With outIdle, an evicted idle session may be given there instead of
    // being ended: its process is the one the new session takes over.
    [[nodiscard]] VError _PurgeSessions(VRefPtr<V8ZWebSession>* outIdle = nullptr);
    // Under the sessions lock: evicts and keeps the room as above, or tells
    // that the room is there once evicted sessions' processes end.
    VError _EvictForRoom(VWebSettings& inSettings, bool& outWaitForEnd, VRefPtr<V8ZWebSession>* outIdle);
    // Ends an evicted session that was kept for a new session to take over.
    void _EndEvicted(const VRefPtr<V8ZWebSession>& inEvicted);
    // Under the sessions lock: the evicted sessions whose processes still run.
    size_t _CountEnding();
    void _NoteSessionEnded();
    void _CloseAllSessions(bool inWait);
    static void _Lend(V8ZWebProcess* inProcess, int32_t inType);
    static void _GiveBack(V8ZWebProcess* inProcess);
    // A session is lent to its requests without waiting; its process
    // serves their messages in line.
    static void _LendInLine(V8ZWebSession* inSession);
    static void _GiveBackInLine(V8ZWebSession* inSession);
    // The web process lent for a language process given to the bridge.
    V8ZWebProcess* _FindLentProcess(V8ZTaskConcrete* inProcess);

    std::vector<VRefPtr<V8ZWebSession>> fSessions;
    size_t fSessionsInMaking = 0;   // rooms kept by a purge for sessions being made; under fSessionsLock
    std::vector<VRefPtr<V8ZWebSession>> fEnding;   // evicted, their processes not ended yet; under fSessionsLock
    std::mutex fEndedMutex;
    std::condition_variable fEndedCond;   // with fEndedMutex: a session's process ended
    std::atomic<uint64_t> fEndedStamp{0};
    std::atomic<int32_t> fEndedWaiters{0};
    VQueue<V8ZWebSession> fReusableSessions;
    mutable VCriticalSection fSessionsLock;
    std::vector<VRefPtr<V8ZWebProcess>> fProcesses;
    VQueue<V8ZWebProcess> fIdleProcesses;
    mutable VCriticalSection fProcessesLock;
    std::atomic<bool> fInitialized{false};
    const VWebServer* fServer;
    V8ZDatabase* fDatabase;
};

}  // namespace ovak
