#include "web/V8ZWebSessionManager.h"

#include <algorithm>
#include <optional>

#include "database/V8ZDatabase.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "platform/core/VError.h"
#include "platform/core/VBlockingWait.h"
#include "platform/core/VSpinWait.h"
#include "platform/ipc/VTask.h"
#include "security/VSecurityManager.h"
#include "web/VWebServer.h"
#include "web/VWebSettings.h"

namespace ovak {

const VString CONST_STRING_SESSION_ID("8ZSID");
const VString CONST_STRING_EMPTY("");

namespace {

// Session IDs and addresses compare with ASCII letters folded. The lookups
// run under the sessions lock, over up to all the sessions: nothing is
// copied or converted.
bool EqualASCII(const VString& inA, const VString& inB)
{
    const VIndex length = inA.GetLength();
    if (length != inB.GetLength())
        return false;
    const UniChar* a = inA.GetCPointer();
    const UniChar* b = inB.GetCPointer();
    const auto fold = [](UniChar c) { return c >= 'A' && c <= 'Z' ? UniChar(c + ('a' - 'A')) : c; };
    for (VIndex i = 0; i < length; ++i)
        if (a[i] != b[i] && fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

VWebSettings* SettingsOf(const VWebServer* inServer)
{
    return inServer != nullptr ? &const_cast<VWebServer*>(inServer)->GetSettings() : nullptr;
}

// How long the next user of a busy process watches its in-use lock
// before it sleeps: about the time a short request takes.
constexpr int32_t kInUseSpinMicroseconds = 300;

// Closing a session or process: its time-out becomes 1 second, so that an
// idle one ends at its next check and a busy one after its message.
void Close(V8ZWebProcess* inProcess) { inProcess->AskToExit(1, false); }
// A session evicted to make room for a new one ends as soon as it is idle:
// under a flood of clients without cookies, sessions waiting out a second
// each would keep thousands of processes alive past the session limit.
void Evict(V8ZWebProcess* inProcess) { inProcess->AskToExit(0, false); }
// The idle time, in seconds, of a session whose client has not come back
// with its cookie yet (V8ZWebSession::StartUnconfirmed).
constexpr int32_t kUnconfirmedSessionTimeOut = 60;
// A new session waits at most this long for the room that the end of an
// evicted session's process gives (a suspension method may run first).
constexpr int32_t kEndingWaitLimitMs = 5000;
// Its wait looks again at least this often: a process that ended without
// its last steps (killed) never says so.
constexpr int32_t kEndingWaitSliceMs = 50;

}   // namespace

V8ZWebSessionManager::V8ZWebSessionManager(const VWebServer* inServer)
    : fServer(inServer), fDatabase(inServer != nullptr ? inServer->GetDatabase() : nullptr)
{}

V8ZWebSessionManager::~V8ZWebSessionManager()
{
    // Whatever still runs must not reach a manager that is gone.
    std::vector<VRefPtr<V8ZWebProcess>> all;
    {
        StLocker sessions(&fSessionsLock);
        for (auto& s : fSessions)
            all.push_back(VRefPtr<V8ZWebProcess>(s.Get()));
        StLocker processes(&fProcessesLock);
        for (auto& p : fProcesses)
            all.push_back(p);
    }
    _CloseAllSessions(false);
    for (auto& p : all)
        p->_DetachManager();
}

void V8ZWebSessionManager::Init()
{
    _CloseAllSessions(false);
    V8ZWebProcess::InitDefaultProcessName();
    fInitialized.store(true);
}

void V8ZWebSessionManager::DeInit(bool inWait)
{
    fInitialized.store(false);
    _CloseAllSessions(inWait);
}

size_t V8ZWebSessionManager::_GetNumOfSessions() const
{
    StLocker lock(&fSessionsLock);
    return fSessions.size();
}

size_t V8ZWebSessionManager::_GetNumOfProcesses() const
{
    StLocker lock(&fProcessesLock);
    return fProcesses.size();
}

namespace {

// The next turn for the threads that sleep for a process's in-use lock:
// one of them wakes to take the lock or to watch it.
void NextInUseTurn(V8ZWebProcess* inProcess)
{
    inProcess->InUseTurn().fetch_add(1);
    if (inProcess->InUseSleepers().load() > 0)
        inProcess->InUseTurn().notify_one();
}

}   // namespace

void V8ZWebSessionManager::_Lend(V8ZWebProcess* inProcess, int32_t inType)
{
    VCriticalSection& inUse = inProcess->GetInUseLock();
    // The next users of a busy process: one waiter watches the lock for
    // about a request's time before it sleeps, so that the hand-over from
    // the request before costs no thread wake-up. The others sleep. Each
    // give-back wakes one sleeper: it finds the lock taken by the watcher
    // and watches next while the process serves the watcher's request. The
    // watcher wakes nobody when it takes the lock: that wake-up (a system
    // call, on a virtual machine an interrupt sent to another processor)
    // would lie between the hand-over and the request's message, where the
    // process's other users wait for it. The lock stays the same: held
    // by the thread that took it until it gives the process back.
    bool watchedThisTurn = false;
    for (;;) {
        const uint32_t turn = inProcess->InUseTurn().load();
        if (inUse.TryToLock())
            break;
        if (!watchedThisTurn && !inProcess->InUseWatcher().exchange(true, std::memory_order_acquire)) {
            // The flag is read until the holder gives the process back: only
            // then does the watcher try the lock, whose line the holder's
            // give-back then finds where it left it.
            const bool locked = SpinUntil(kInUseSpinMicroseconds, [&] {
                return !inProcess->InUse().load(std::memory_order_acquire) && inUse.TryToLock();
            });
            inProcess->InUseWatcher().store(false, std::memory_order_release);
            if (locked)
                break;
            // A long request: this thread sleeps until the lock is given back.
            watchedThisTurn = true;
            continue;
        }
        ++inProcess->InUseSleepers();
        {
            StBlockingWait blocking;   // a cooperative caller gives up its run token meanwhile
            inProcess->InUseTurn().wait(turn);
        }
        --inProcess->InUseSleepers();
        watchedThisTurn = false;
    }
    inProcess->InUse().store(true);
    inProcess->_ResetExpires();
    if (inType != 0)
        inProcess->SetTaskType(inType);
}

void V8ZWebSessionManager::_LendInLine(V8ZWebSession* inSession)
{
    // Nothing waits here: the request's message takes its place in the
    // line of the session's process (V8ZWebSession::DoSendMessage), which
    // serves the session's requests one at a time, in their order.
    ++inSession->LentInLine();
    inSession->_ResetExpires();
}

void V8ZWebSessionManager::_GiveBackInLine(V8ZWebSession* inSession)
{
    --inSession->LentInLine();
    --inSession->UseCount();
    inSession->Release();
}

void V8ZWebSessionManager::_GiveBack(V8ZWebProcess* inProcess)
{
    inProcess->InUse().store(false);
    inProcess->GetInUseLock().Unlock();
    NextInUseTurn(inProcess);
    --inProcess->UseCount();
    inProcess->Release();
}

// ---------------------------------------------------------------- sessions

V8ZWebSession* V8ZWebSessionManager::RetainSession(IHTTPResponse* inResponse, VError& outError)
{
    outError = VE_OK;
    if (inResponse == nullptr) {
        outError = vThrowError(MakeHTTPError(500));
        return nullptr;
    }
    // The session settings of the request, read at once.
    VWebSettings* settings = SettingsOf(fServer);
    const std::optional<VWebSessionSettings> sessionSettings =
        settings != nullptr ? std::optional<VWebSessionSettings>(settings->GetSessionSettings()) : std::nullopt;
    const VWebSessionSettings* given = sessionSettings ? &*sessionSettings : nullptr;
    V8ZWebSession* session = _RetainSessionUsingID(inResponse, given, outError);
    if (session != nullptr && outError == VE_OK) {
        session->SetHTTPResponse(inResponse);
    } else if (session != nullptr) {
        _GiveBackInLine(session);
        session = nullptr;
    }
    if (outError == MakeHTTPError(400))
        ResetResponseSessionID(inResponse);
    else if (outError == VE_OK && session == nullptr)
        outError = MakeHTTPError(503);
    else if (outError == VE_OK)
        _SetResponseSessionID(inResponse, session, given);
    return session;
}

V8ZWebSession* V8ZWebSessionManager::_RetainSessionUsingID(IHTTPResponse* inResponse,
                                                           const VWebSessionSettings* inSettings, VError& outError)
{
    const VWebSessionSettings* settings = inSettings;
    const IHTTPRequest& request = inResponse->GetRequest();
    std::string cookie;
    VString cookieName = settings != nullptr ? settings->fCookieName : CONST_STRING_SESSION_ID;
    if (cookieName.IsEmpty())
        cookieName = CONST_STRING_SESSION_ID;
    (void)request.GetCookie(cookieName.ToStdString(), cookie);
    VString sessionID;
    // Only a text that can be a session ID is looked up: a UUID's 32 hex digits.
    if (cookie.size() == 32 &&
        std::all_of(cookie.begin(), cookie.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        sessionID.FromStdString(cookie);
    VString clientAddress;
    clientAddress.FromStdString(request.GetPeerIP());
    VUUID requestUUID;
    (void)requestUUID.FromHexString(std::string_view(request.GetUUID()));
    outError = VE_OK;

    const bool automatic = settings != nullptr && settings->fAutomaticSessions;
    const bool reuse = settings != nullptr && settings->fReuseProcessesInRemote;
    V8ZWebSession* session = nullptr;
    VRefPtr<V8ZWebSession> idle;
    bool found = false;
    if (automatic) {
        session = _RetainSessionUsingID(sessionID);
        if (session != nullptr)
            session->Confirm();   // its client came back with the cookie
        if (session == nullptr && reuse)
            session = _RetainReusableProcesseInRemote();
        // A new client's session takes over the process of the idle
        // session evicted for it (see _EvictForRoom).
        if (session == nullptr)
            outError = _PurgeSessions(reuse ? nullptr : &idle);
    } else {
        if (reuse)
            session = _RetainReusableProcesseInRemote();
        if (session == nullptr)
            outError = _PurgeSessions();
    }
    found = session != nullptr;
    if (!found) {
        if (outError != VE_OK) {
            if (idle)
                _EndEvicted(idle);
            return nullptr;
        }
        session = _CreateAndRetainSession(clientAddress, requestUUID, std::move(idle));
        if (session == nullptr)
            outError = MakeHTTPError(503);
        return session;
    }
    // A cookie brought from another address does not lend its session.
    if (!clientAddress.IsEmpty() && settings != nullptr && settings->fIPAddressValidation &&
        !session->IsReusableRemote() && !session->GetClientAddress().IsEmpty() &&
        !EqualASCII(session->GetClientAddress(), clientAddress)) {
        _GiveBackInLine(session);
        outError = MakeHTTPError(400);
        return nullptr;
    }
    if (session->GetRequestUUID() != requestUUID)
        session->SetRequestUUID(requestUUID);
    return session;
}

namespace {

// Under the sessions lock: a retained session whose process still runs is
// counted as used, to be lent; one that ended is released.
bool KeepIfAlive(V8ZWebSession* inRetained)
{
    if (inRetained == nullptr)
        return false;
    if (!inRetained->IsTaskAlive()) {
        inRetained->Release();
        return false;
    }
    ++inRetained->UseCount();
    return true;
}

}   // namespace

V8ZWebSession* V8ZWebSessionManager::_RetainSessionUsingID(const VString& inID)
{
    if (inID.IsEmpty())
        return nullptr;
    V8ZWebSession* session = nullptr;
    {
        StLocker lock(&fSessionsLock);
        session = RetainSessionUsingID(inID);
        if (!KeepIfAlive(session))
            return nullptr;
    }
    _LendInLine(session);
    return session;
}

V8ZWebSession* V8ZWebSessionManager::RetainSessionUsingID(const VString& inID) const
{
    if (inID.IsEmpty())
        return nullptr;
    StLocker lock(&fSessionsLock);
    for (const auto& s : fSessions) {
        if (EqualASCII(s->GetSessionID(), inID)) {
            s->Retain();
            return s.Get();
        }
    }
    return nullptr;
}

V8ZWebSession* V8ZWebSessionManager::_RetainReusableProcesseInRemote()
{
    VWebSettings* settings = SettingsOf(fServer);
    if (settings == nullptr || !settings->GetReuseProcessesInRemote())
        return nullptr;
    V8ZWebSession* session = nullptr;
    {
        StLocker lock(&fSessionsLock);
        session = fReusableSessions.Pop();
        if (session != nullptr)
            session->Retain();
        if (!KeepIfAlive(session))
            return nullptr;
    }
    _LendInLine(session);
    return session;
}

V8ZWebSession* V8ZWebSessionManager::_CreateAndRetainSession(const VString& inClientAddress, const VUUID& inRequestUUID,
                                                             VRefPtr<V8ZWebSession> inIdle)
{
    // The purge before kept a room for this session: it is taken when the
    // session joins the list, given back when none is made. Counted until
    // then, the sessions being made by other requests never take it.
    const auto giveBackRoom = [this, &inIdle] {
        if (inIdle)
            _EndEvicted(inIdle);
        StLocker lock(&fSessionsLock);
        if (fSessionsInMaking > 0)
            --fSessionsInMaking;
    };
    if (!fInitialized.load()) {
        giveBackRoom();
        return nullptr;
    }
    VWebSettings* settings = SettingsOf(fServer);
    if (settings == nullptr) {
        giveBackRoom();
        return nullptr;
    }
    int32_t sessionTimeOut = 0, processTimeOut = 0;
    bool reusable = false;
    if (settings->GetUseAutomaticSessions()) {
        sessionTimeOut = settings->GetSessionTimeout();
        processTimeOut = settings->GetWebProcessTimeout();
    } else if (fDatabase != nullptr && fDatabase->IsRemote() && settings->GetReuseProcessesInRemote()) {
        processTimeOut = settings->GetWebProcessTimeout();
        reusable = true;
    }
    VWebProcessInfos infos;
    infos.fRequestUUID = inRequestUUID;
    infos.fTimeOut = processTimeOut;
    auto* session = new V8ZWebSession(infos, sessionTimeOut, inClientAddress, this);
    if (!reusable)
        session->StartUnconfirmed(kUnconfirmedSessionTimeOut);
    // The idle session's process goes on for the new one when it runs as
    // a new one would (the preemptive setting may have changed since).
    if (inIdle) {
        VRefPtr<VTask> task = AdoptRef(inIdle->RetainTask());
        const bool preemptive = settings->GetUsePreemptive8ZProcesses() && !infos.fCooperativeOnly;
        if (task && task->IsPreemptive() == preemptive && inIdle->HandOverProcessTo(session)) {
            inIdle = nullptr;
        } else {
            _EndEvicted(inIdle);
            inIdle = nullptr;
        }
    }
    if (session->GetProcessNumber() == 0 && session->InitTask() != VE_OK) {
        giveBackRoom();
        session->Release();
        return nullptr;
    }
    {
        StLocker lock(&fSessionsLock);
        if (fSessionsInMaking > 0)
            --fSessionsInMaking;
        fSessions.push_back(VRefPtr<V8ZWebSession>(session));
        session->Listed().store(true);
        ++session->UseCount();
    }
    _LendInLine(session);
    session->SetReusableRemote(reusable);
    return session;
}

VError V8ZWebSessionManager::_PurgeSessions(VRefPtr<V8ZWebSession>* outIdle)
{
    VWebSettings* settings = SettingsOf(fServer);
    if (settings == nullptr)
        return MakeHTTPError(503);
    const int64_t deadline = VTaskMgr::GetMilliseconds() + kEndingWaitLimitMs;
    for (;;) {
        uint64_t ended = 0;
        {
            StLocker lock(&fSessionsLock);
            bool waitForEnd = false;
            const VError error = _EvictForRoom(*settings, waitForEnd, outIdle);
            if (!waitForEnd)
                return error;
            ended = fEndedStamp.load();
        }
        // Full with the processes of evicted sessions that have not ended
        // yet: the room comes when one of them ends.
        if (VTaskMgr::GetMilliseconds() >= deadline)
            return MakeHTTPError(503);
        StBlockingWait blocking;   // a cooperative caller gives up its run token meanwhile
        std::unique_lock<std::mutex> lock(fEndedMutex);
        ++fEndedWaiters;
        fEndedCond.wait_for(lock, std::chrono::milliseconds(kEndingWaitSliceMs),
                            [&] { return fEndedStamp.load() != ended; });
        --fEndedWaiters;
    }
}

VError V8ZWebSessionManager::_EvictForRoom(VWebSettings& inSettings, bool& outWaitForEnd,
                                           VRefPtr<V8ZWebSession>* outIdle)
{
    VWebSettings* settings = &inSettings;
    outWaitForEnd = false;
    // The sessions being made count: each has its room already.
    const auto count = [this] { return fSessions.size() + fSessionsInMaking; };
    const auto keepRoom = [this] {
        ++fSessionsInMaking;
        return VE_OK;
    };
    if (settings->GetUseAutomaticSessions() || settings->GetReuseProcessesInRemote()) {
        const size_t maximum = size_t(std::max(settings->GetMaxSessions(), 0));
        while (count() >= maximum && !fSessions.empty()) {
            // Sessions whose client never came back go first, so that a
            // flood of clients without cookies evicts only its own
            // sessions while any is left; then the oldest expiration first,
            // the earlier in the list on a tie. Each key is read once,
            // without the session's lock; the chosen one is looked at, and
            // passed over when it cannot go.
            // A session somebody holds is never evicted: its use count
            // grows under this lock when it is taken for a request, before
            // it is lent, and an eviction in between would end its process
            // under the request's message (an answer 503).
            struct Keyed {
                bool fReturned;   // the session has served a second request
                int64_t fExpiration;
                bool fPassedOver = false;
            };
            std::vector<Keyed> keys;
            keys.reserve(fSessions.size());
            for (const auto& session : fSessions)
                keys.push_back({session->GetRequestCount() > 1, session->GetExpirationStamp()});
            const auto before = [&keys](size_t a, size_t b) {
                return keys[a].fReturned != keys[b].fReturned ? !keys[a].fReturned
                                                              : keys[a].fExpiration < keys[b].fExpiration;
            };
            auto evictable = fSessions.end();
            for (;;) {
                size_t best = keys.size();
                for (size_t i = 0; i < keys.size(); ++i)
                    if (!keys[i].fPassedOver && (best == keys.size() || before(i, best)))
                        best = i;
                if (best == keys.size())
                    break;
                const VRefPtr<V8ZWebSession>& candidate = fSessions[best];
                VRefPtr<VTask> task = AdoptRef(candidate->RetainTask());
                const bool pending = task && task->IsAnyMessagePending();
                if (candidate->IsTaskAlive() && !pending && !candidate->IsLent() && candidate->UseCount().load() == 0) {
                    evictable = fSessions.begin() + std::ptrdiff_t(best);
                    break;
                }
                keys[best].fPassedOver = true;
            }
            if (evictable == fSessions.end())
                break;
            VRefPtr<V8ZWebSession> evicted = *evictable;
            if (evicted->IsReusableRemote())
                fReusableSessions.Remove(evicted.Get());
            evicted->Listed().store(false);
            fSessions.erase(evictable);
            // Nobody holds it (counted under this lock): its process can go
            // on for the caller's new session, in place of its end and a
            // new process's start.
            if (outIdle != nullptr && !*outIdle && !evicted->IsReusableRemote()) {
                *outIdle = evicted;
                continue;
            }
            fEnding.push_back(evicted);
            Evict(evicted.Get());
        }
        if (count() >= maximum)
            return MakeHTTPError(503);
        // The processes of evicted sessions live until they end: counted
        // with the sessions, they never outnumber the limit.
        if (count() + _CountEnding() >= maximum) {
            outWaitForEnd = true;
            return MakeHTTPError(503);
        }
        return keepRoom();
    }
    return count() < size_t(std::max(settings->GetMaxWebProcessesCount(), 0)) ? keepRoom() : MakeHTTPError(503);
}

void V8ZWebSessionManager::_EndEvicted(const VRefPtr<V8ZWebSession>& inEvicted)
{
    StLocker lock(&fSessionsLock);
    fEnding.push_back(inEvicted);
    Evict(inEvicted.Get());
}

size_t V8ZWebSessionManager::_CountEnding()
{
    std::erase_if(fEnding, [](const VRefPtr<V8ZWebSession>& s) { return s->HasEnded() || !s->IsTaskAlive(); });
    return fEnding.size();
}

void V8ZWebSessionManager::_NoteSessionEnded()
{
    // A waiter counts itself before it reads the stamp, and this reads the
    // count after the stamp moved: a waiter that could miss the move is
    // counted here, and woken under the mutex it waits with.
    fEndedStamp.fetch_add(1);
    if (fEndedWaiters.load() == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(fEndedMutex);
    }
    fEndedCond.notify_all();
}

void V8ZWebSessionManager::SetResponseSessionID(IHTTPResponse* inResponse, V8ZWebSession* inSession)
{
    VWebSettings* settings = SettingsOf(fServer);
    if (settings == nullptr)
        return;
    const VWebSessionSettings sessionSettings = settings->GetSessionSettings();
    _SetResponseSessionID(inResponse, inSession, &sessionSettings);
}

void V8ZWebSessionManager::_SetResponseSessionID(IHTTPResponse* inResponse, V8ZWebSession* inSession,
                                                 const VWebSessionSettings* inSettings)
{
    const VWebSessionSettings* settings = inSettings;
    if (inResponse == nullptr || inSession == nullptr || settings == nullptr || !settings->fAutomaticSessions ||
        inSession->GetTimeOut() == 0)
        return;
    VString name = settings->fCookieName;
    if (name.IsEmpty())
        name = CONST_STRING_SESSION_ID;
    VHTTPCookie cookie;
    cookie.fName = name.ToStdString();
    if (inResponse->IsCookieSet(cookie.fName))
        return;
    cookie.fValue = inSession->GetSessionID().ToStdString();
    cookie.fDomain = settings->fCookieDomainName.ToStdString();
    cookie.fPath = settings->fCookiePath.ToStdString();
    cookie.fMaxAge = settings->fSessionTimeout;
    cookie.fHTTPOnly = true;
    inResponse->AddCookie(cookie);
}

void V8ZWebSessionManager::ResetResponseSessionID(IHTTPResponse* inResponse)
{
    VWebSettings* settings = SettingsOf(fServer);
    if (inResponse == nullptr || settings == nullptr || !settings->GetUseAutomaticSessions())
        return;
    VString name = settings->GetSessionCookieName();
    if (name.IsEmpty())
        name = CONST_STRING_SESSION_ID;
    std::string value;
    if (!inResponse->GetRequest().GetCookie(name.ToStdString(), value))
        return;
    VHTTPCookie cookie;
    cookie.fName = name.ToStdString();
    cookie.fValue = value;
    cookie.fDomain = settings->GetSessionCookieDomainName().ToStdString();
    cookie.fPath = settings->GetSessionCookiePath().ToStdString();
    cookie.fMaxAge = 0;
    cookie.fHTTPOnly = true;
    inResponse->AddCookie(cookie);
}

void V8ZWebSessionManager::ReleaseSession(V8ZWebSession*& ioSession, IHTTPResponse* inResponse)
{
    if (ioSession == nullptr)
        return;
    V8ZWebSession* session = ioSession;
    ioSession = nullptr;
    // The request's own response: the session's current one may belong to
    // a request of the session that came after.
    if (inResponse != nullptr) {
        const int status = inResponse->GetStatusCode();
        if (session->GetRequestCount() == 1 && status >= 400 && status <= 599)
            Close(session);
    }
    session->ClearHTTPResponse(inResponse);
    session->SetRequestUUID(VUUID());
    const bool reusable = session->IsReusableRemote();
    session->Retain();
    _GiveBackInLine(session);
    VWebSettings* settings = SettingsOf(fServer);
    if (settings != nullptr && settings->GetReuseProcessesInRemote() && reusable)
        fReusableSessions.Push(session);
    session->Release();
}

void V8ZWebSessionManager::_RemoveSession(V8ZWebSession* inSession)
{
    // An evicted session left the list when it was evicted: its end takes
    // no lock that the requests making new sessions hold meanwhile.
    if (!inSession->Listed().load()) {
        _NoteSessionEnded();
        return;
    }
    VRefPtr<V8ZWebSession> removed;
    StLocker lock(&fSessionsLock);
    for (auto it = fSessions.begin(); it != fSessions.end(); ++it) {
        if (it->Get() == inSession) {
            removed = *it;
            if (removed->IsReusableRemote())
                fReusableSessions.Remove(removed.Get());
            removed->Listed().store(false);
            fSessions.erase(it);
            break;
        }
    }
    _NoteSessionEnded();
}

// ---------------------------------------------------------------- pooled processes

V8ZWebProcess* V8ZWebSessionManager::RetainWebProcess(const VWebProcessInfos& inInfos)
{
    VWebSettings* settings = SettingsOf(fServer);
    V8ZWebProcess* process = nullptr;
    {
        StLocker lock(&fProcessesLock);
        if (inInfos.fTimeOut >= 1) {
            for (V8ZWebProcess* idle : fIdleProcesses.GetItems()) {
                VRefPtr<VTask> task = AdoptRef(idle->RetainTask());
                if (idle->IsTaskAlive() && !(task && task->IsAnyMessagePending()) && !idle->IsExpired() &&
                    !(idle->IsLent() && idle->UseCount().load() != 0) && idle->GetContextUUID().IsNullUUID() &&
                    idle->IsCooperativeOnly() == inInfos.fCooperativeOnly && idle->IsSOAP() == inInfos.fSOAP) {
                    process = idle;
                    process->Retain();
                    ++process->UseCount();
                    fIdleProcesses.Remove(idle);
                    break;
                }
            }
        }
        if (process == nullptr && settings != nullptr &&
            fProcesses.size() >= size_t(std::max(settings->GetMaxWebProcessesCount(), 0)))
            return nullptr;
    }
    if (process == nullptr) {
        VWebProcessInfos infos = inInfos;
        if (infos.fTimeOut < 0)
            infos.fTimeOut = settings != nullptr ? settings->GetWebProcessTimeout() : 0;
        process = new V8ZWebProcess(infos, this);
        if (process->InitTask() != VE_OK) {
            process->Release();
            return nullptr;
        }
        StLocker lock(&fProcessesLock);
        fProcesses.push_back(VRefPtr<V8ZWebProcess>(process));
        ++process->UseCount();
    }
    _Lend(process, inInfos.fSOAP ? kWebProcessType_SOAP : kWebProcessType_Request);
    if (process->GetRequestUUID() != inInfos.fRequestUUID)
        process->SetRequestUUID(inInfos.fRequestUUID);
    return process;
}

void V8ZWebSessionManager::ReleaseWebProcess(V8ZWebProcess* inProcess)
{
    if (inProcess == nullptr)
        return;
    StLocker lock(&fProcessesLock);
    const bool listed =
        std::any_of(fProcesses.begin(), fProcesses.end(), [inProcess](const auto& p) { return p.Get() == inProcess; });
    if (inProcess->GetTimeOut() > 0 && !inProcess->IsExpired() && listed) {
        fIdleProcesses.Push(inProcess);
        inProcess->SetTaskType(kWebProcessType_Pooled);
    }
    inProcess->SetRequestUUID(VUUID());
    _GiveBack(inProcess);
}

V8ZWebProcess* V8ZWebSessionManager::RetainContextWebProcess(const VUUID& inContext, int32_t inTimeOut,
                                                             const VString& inName, const VUUID& inSession)
{
    VWebSettings* settings = SettingsOf(fServer);
    fProcessesLock.Lock();
    for (V8ZWebProcess* idle : fIdleProcesses.GetItems()) {
        if (idle->GetContextUUID() != inContext)
            continue;
        fIdleProcesses.Remove(idle);
        idle->Retain();
        if (idle->IsTaskAlive()) {
            ++idle->UseCount();
            fProcessesLock.Unlock();
            _Lend(idle, kWebProcessType_Request);
            return idle;
        }
        idle->Release();
    }
    if (settings != nullptr && fProcesses.size() >= size_t(std::max(settings->GetMaxWebProcessesCount(), 0))) {
        fProcessesLock.Unlock();
        return nullptr;
    }
    VWebProcessInfos infos;
    infos.fTimeOut = inTimeOut < 0 ? (settings != nullptr ? settings->GetWebProcessTimeout() : 0) : inTimeOut;
    infos.fName = inName;
    infos.fSessionUUID = inSession;
    infos.fContextUUID = inContext;
    infos.fCooperativeOnly = true;
    auto* process = new V8ZWebProcess(infos, this);
    if (process->InitTask() != VE_OK) {
        fProcessesLock.Unlock();
        process->Release();
        return nullptr;
    }
    fProcesses.push_back(VRefPtr<V8ZWebProcess>(process));
    ++process->UseCount();
    fProcessesLock.Unlock();
    _Lend(process, kWebProcessType_Request);
    return process;
}

void V8ZWebSessionManager::_RemoveWebProcess(V8ZWebProcess* inProcess)
{
    VRefPtr<V8ZWebProcess> removed;
    StLocker lock(&fProcessesLock);
    for (auto it = fProcesses.begin(); it != fProcesses.end(); ++it) {
        if (it->Get() == inProcess) {
            removed = *it;
            fIdleProcesses.Remove(inProcess);
            fProcesses.erase(it);
            return;
        }
    }
}

// ---------------------------------------------------------------- the engine bridge

V8ZWebProcess* V8ZWebSessionManager::_FindLentProcess(V8ZTaskConcrete* inProcess)
{
    StLocker lock(&fProcessesLock);
    for (auto& p : fProcesses) {
        if (p->GetProcessNumber() == inProcess->GetNumber() && p->InUse().load())
            return p.Get();
    }
    return nullptr;
}

V8ZTaskConcrete* V8ZWebSessionManager::RetainWebProcess(const VString& inName, const VUUID&)
{
    VWebProcessInfos infos;
    infos.fTimeOut = 0;
    infos.fName = inName;
    V8ZWebProcess* process = RetainWebProcess(infos);
    if (process == nullptr)
        return nullptr;
    V8ZTaskConcrete* task = process->Retain8ZTask();
    if (task == nullptr)
        ReleaseWebProcess(process);
    return task;
}

V8ZTaskConcrete* V8ZWebSessionManager::RetainWebProcessWithDBZ8ContextUUID(const VUUID& inContext, int32_t inTimeOut,
                                                                           const VString& inName,
                                                                           const VUUID& inSession)
{
    V8ZWebProcess* process = RetainContextWebProcess(inContext, inTimeOut, inName, inSession);
    if (process == nullptr)
        return nullptr;
    V8ZTaskConcrete* task = process->Retain8ZTask();
    if (task == nullptr)
        ReleaseWebProcess(process);
    return task;
}

void V8ZWebSessionManager::ReleaseWebProcess(V8ZTaskConcrete* inProcess)
{
    if (inProcess == nullptr)
        return;
    if (V8ZWebProcess* process = _FindLentProcess(inProcess))
        ReleaseWebProcess(process);
    inProcess->Release();
}

int32_t V8ZWebSessionManager::GetRESTAccessGroup() const
{
    VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager());
    return security ? security->GetRestAccessGroupID() : 0;
}

// ---------------------------------------------------------------- management

void V8ZWebSessionManager::_CloseAllSessions(bool inWait)
{
    std::vector<VRefPtr<V8ZWebSession>> sessions;
    std::vector<VRefPtr<V8ZWebProcess>> processes;
    {
        StLocker lock(&fSessionsLock);
        sessions.swap(fSessions);
        for (auto& s : sessions)
            s->Listed().store(false);
        fEnding.clear();
        fReusableSessions.Clear();
        StLocker processesLock(&fProcessesLock);
        processes.swap(fProcesses);
        fIdleProcesses.Clear();
    }
    // No lock is held here: a closing session may run its suspension
    // method, which may call the manager.
    // All are asked first, so that their one-second ends run side by side;
    // then each is waited for in turn.
    for (auto& s : sessions)
        s->AskToExit(1, false);
    for (auto& p : processes)
        p->AskToExit(1, false);
    if (!inWait)
        return;
    for (auto& s : sessions)
        s->WaitForExit();
    for (auto& p : processes)
        p->WaitForExit();
    // One still running past its wait (a method that goes on) must not reach
    // this manager, which its server may delete next.
    for (auto& s : sessions)
        s->_DetachManager();
    for (auto& p : processes)
        p->_DetachManager();
}

void V8ZWebSessionManager::PurgeSessions()
{
    StLocker lock(&fSessionsLock);
    for (auto& s : fSessions)
        if (s->GetTimeOut() != 0)
            Close(s.Get());
}

bool V8ZWebSessionManager::AskAbortSession(int32_t inProcessNumber)
{
    VRefPtr<V8ZTaskConcrete> task = AdoptRef(Get8ZTask(inProcessNumber));
    if (!task)
        return false;
    VRefPtr<V8ZWebProcess> found;
    {
        StLocker lock(&fSessionsLock);
        for (auto& s : fSessions)
            if (s->GetProcessNumber() == inProcessNumber)
                found = VRefPtr<V8ZWebProcess>(s.Get());
        if (!found) {
            StLocker processes(&fProcessesLock);
            for (auto& p : fProcesses)
                if (p->GetProcessNumber() == inProcessNumber)
                    found = p;
        }
    }
    if (!found)
        return false;
    Close(found.Get());
    return true;
}

void V8ZWebSessionManager::CloseProcessesUsingSessionID(const VString& inID)
{
    StLocker lock(&fProcessesLock);
    for (auto& p : fProcesses)
        if (!inID.IsEmpty() && p->GetSessionID().EqualToString(inID, false))
            Close(p.Get());
}

int32_t V8ZWebSessionManager::CountProcessesUsingSessionID(const VString& inID) const
{
    if (inID.IsEmpty())
        return 0;
    StLocker lock(&fProcessesLock);
    return int32_t(std::count_if(fProcesses.begin(), fProcesses.end(),
                                 [&](const auto& p) { return p->GetSessionID().EqualToString(inID, false); }));
}

V8ZWebProcess* V8ZWebSessionManager::RetainProcessUsingSessionID(const VString& inID) const
{
    if (inID.IsEmpty())
        return nullptr;
    StLocker lock(&fProcessesLock);
    for (auto& p : fProcesses) {
        if (p->GetSessionID().EqualToString(inID, false)) {
            p->Retain();
            return p.Get();
        }
    }
    return nullptr;
}

bool V8ZWebSessionManager::IsRunningSessions() const
{
    StLocker lock(&fSessionsLock);
    return !fSessions.empty();
}

void V8ZWebSessionManager::GetSessionsInfos(std::vector<int32_t>& outProcessNumbers,
                                            std::vector<VString>& outSessionIDs,
                                            std::vector<VTime>& outExpirations) const
{
    outProcessNumbers.clear();
    outSessionIDs.clear();
    outExpirations.clear();
    const uint32_t now = WebGetCurrentTicks();
    StLocker lock(&fSessionsLock);
    for (auto& s : fSessions) {
        if (!s->IsTaskAlive())
            continue;
        outProcessNumbers.push_back(s->GetProcessNumber());
        outSessionIDs.push_back(s->GetSessionID());
        VTime expires = VTime::Now();
        expires.AddMilliseconds(int64_t(int32_t(s->GetExpiry() - now)) * 1000 / 60);
        outExpirations.push_back(expires);
    }
}

}   // namespace ovak
