// Tasks as threads, the task registry, the run token shared by the main and
// cooperative tasks, the default flag waits and the main task's system
// event descriptor.
#include "platform/ipc/VTask.h"
#include "platform/ipc/VShortSectionLock.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/core/VBlockingWait.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VSpinWait.h"
#include "platform/ipc/detail/IPCRegistry.h"

namespace ovak {

namespace {

// A sanitizer's instrumented code keeps larger frames (redzones, shadow
// bookkeeping, spills around every check), two to three times those of the
// same code built plainly: a thread asked for a stack of a size gets that
// many times more there, so that the code that fits the size in the
// product fits it when instrumented too (a compiled method's stack check
// and the interpreter's measure the thread's real stack).
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr VSize kInstrumentedFrameFactor = 4;
#else
constexpr VSize kInstrumentedFrameFactor = 1;
#endif

struct Registry {
    std::mutex fMutex;
    VTaskID fNextID = 1;
    // Moves with every change of fRunning; read without the lock.
    std::atomic<uint32_t> fStamp{0};
    std::unordered_map<VTaskID, VRefPtr<VMessageQueue>> fQueues;
    std::unordered_map<VTaskID, VTask*> fRunning;   // each holds a count of its thread
    // The threads not joined nor detached yet, by task: taken out by the
    // task's end, or by the exit of the process for a task that ended and
    // that a holder still keeps.
    std::unordered_map<const VTask*, pthread_t> fJoinable;
};

Registry& Reg()
{
    static Registry* sRegistry = new Registry;   // lives to the end of the process
    return *sRegistry;
}

// The run token: one holder at a time, handed on to the waiters in order.
// Each waiter sleeps on a condition of its own thread, so that a hand-over
// wakes only the new holder and the waiters that come to watch, however
// many wait.
struct RunTokenWaiter {
    VTask* fTask;
    std::condition_variable* fCond;
    bool fWatching = false;   // under the token's mutex
    bool operator==(const VTask* inTask) const { return fTask == inTask; }
};
// How long a waiter near the front of the run token's line watches for it
// before it sleeps: a few times what a web request holds it for. The watch
// keeps its processor all along: a watcher that yielded it on a busy
// machine would see the token only after another program's whole time
// slice, where a sleeper handed the token is woken at once.
constexpr int32_t kRunTokenWatchMicroseconds = 100;
// How many waiters at the front of the line may watch: woken while two
// turns run, the second one is mostly awake by the time the first takes
// the token.
constexpr size_t kRunTokenWatchers = 2;
// The watchers the processors of this program allow: a watcher keeps its
// processor, so one processor at least stays for the token's holder (on two
// processors one waiter watches; on one, none does and every waiter sleeps).
size_t RunTokenWatchers()
{
    static const size_t sWatchers = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        long processors = sched_getaffinity(0, sizeof set, &set) == 0 ? long(CPU_COUNT(&set))
                                                                      : long(std::thread::hardware_concurrency());
        return size_t(std::clamp(processors - 1, 0L, long(kRunTokenWatchers)));
    }();
    return sWatchers;
}

struct RunToken {
    std::mutex fMutex;
    // Changed under fMutex; the watchers read it without.
    std::atomic<VTask*> fHolder{nullptr};
    std::deque<RunTokenWaiter> fWaiters;
    // Under fMutex: the front waiter becomes the holder. Handed to a waiter
    // that watches, the token costs no wake-up: it sees itself the holder
    // within a pause or two. The waiters that come to the front are woken,
    // while the new holder runs, to watch in their turn: so the hand-overs
    // of a busy token wait for no thread to wake.
    // The conditions to wake are given in outWake (as many as returned),
    // for the caller to wake once it has given back fMutex: woken under it,
    // the new holder would wake only to wait for the mutex, and sleep again.
    static constexpr size_t kMostWoken = 1 + kRunTokenWatchers;
    size_t HandToFront(std::condition_variable* (&outWake)[kMostWoken])
    {
        size_t woken = 0;
        const RunTokenWaiter front = fWaiters.front();
        fWaiters.pop_front();
        fHolder.store(front.fTask);
        if (!front.fWatching)
            outWake[woken++] = front.fCond;
        for (size_t i = 0; i < RunTokenWatchers() && i < fWaiters.size(); ++i)
            if (!fWaiters[i].fWatching)
                outWake[woken++] = fWaiters[i].fCond;
        return woken;
    }
    // As above, the waiters woken at once, under fMutex.
    void HandToFront()
    {
        std::condition_variable* wake[kMostWoken];
        const size_t woken = HandToFront(wake);
        for (size_t i = 0; i < woken; ++i)
            wake[i]->notify_one();
    }
    // Under fMutex: the caller's place in the line when it is one of those
    // that may watch, else null.
    RunTokenWaiter* WatchPlace(VTask* inTask)
    {
        for (size_t i = 0; i < RunTokenWatchers() && i < fWaiters.size(); ++i)
            if (fWaiters[i].fTask == inTask)
                return &fWaiters[i];
        return nullptr;
    }
};
// Each thread's condition for the run token. A condition outlives its
// thread: given back to a pool at the thread's end, it is lent to a later
// thread, so that a hand-over may wake a waiter after it gave back the
// token's mutex, even one whose thread has ended since (the wake is then
// a spurious one of the condition's next thread, whose waits all look
// again at what they wait for).
class RunTokenCondLease {
public:
    RunTokenCondLease()
    {
        Pool& pool = GetPool();
        std::lock_guard<std::mutex> lock(pool.fMutex);
        if (pool.fFree.empty()) {
            fCond = new std::condition_variable;   // kept in the pool to the end of the process
        } else {
            fCond = pool.fFree.back();
            pool.fFree.pop_back();
        }
    }
    ~RunTokenCondLease()
    {
        Pool& pool = GetPool();
        std::lock_guard<std::mutex> lock(pool.fMutex);
        pool.fFree.push_back(fCond);
    }
    RunTokenCondLease(const RunTokenCondLease&) = delete;
    RunTokenCondLease& operator=(const RunTokenCondLease&) = delete;
    std::condition_variable& Get() { return *fCond; }

private:
    struct Pool {
        std::mutex fMutex;
        std::vector<std::condition_variable*> fFree;
    };
    static Pool& GetPool()
    {
        static Pool* sPool = new Pool;   // lives to the end of the process
        return *sPool;
    }
    std::condition_variable* fCond = nullptr;
};
thread_local RunTokenCondLease tRunTokenCondLease;
std::condition_variable& RunTokenCond() { return tRunTokenCondLease.Get(); }

// The caller is in the waiters' line of the token, inLock held: returns
// once it holds the token, inLock held or not. Near the front of the line
// it watches for the token for a while, then sleeps until it is handed the
// token or woken to watch again.
void WaitForRunToken(RunToken& t, std::unique_lock<std::mutex>& ioLock, VTask* inMe)
{
    bool mayWatch = true;
    while (t.fHolder.load() != inMe) {
        RunTokenWaiter* place = mayWatch ? t.WatchPlace(inMe) : nullptr;
        if (place != nullptr && !place->fWatching) {
            place->fWatching = true;
            ioLock.unlock();
            if (SpinUntil(
                    kRunTokenWatchMicroseconds, [&] { return t.fHolder.load() == inMe; }, kRunTokenWatchMicroseconds))
                return;
            ioLock.lock();
            // The place may have moved meanwhile (the line only shortens
            // before it, or a hand-over of the scheduler came first).
            if (RunTokenWaiter* moved = t.WatchPlace(inMe))
                moved->fWatching = false;
            else if (auto it = std::find(t.fWaiters.begin(), t.fWaiters.end(), inMe); it != t.fWaiters.end())
                it->fWatching = false;
            mayWatch = false;
            continue;
        }
        RunTokenCond().wait(ioLock);
        mayWatch = true;
    }
}

bool GiveUpRunTokenForBlocking()
{
    if (!VTaskMgr::HoldsRunToken())
        return false;
    VTaskMgr::ReleaseRunToken();
    return true;
}

void TakeBackRunTokenAfterBlocking() { VTaskMgr::AcquireRunToken(); }

// The threads of tasks that are gone are joined by a thread of their own.
// A join frees the thread's stack, an unmapping that interrupts every
// processor running the application; the last holder of a task (often the
// main task during its pass, holding the run token) need not wait for it.
// At the application's exit the threads handed over are joined first, then
// those of the tasks that ended but are still held (whatever holds them),
// and those of tasks that go later are joined in place.
class ThreadReaper {
public:
    static ThreadReaper& Get()
    {
        static ThreadReaper* sReaper = [] {
            auto* reaper = new ThreadReaper;   // lives to the end of the process
            std::atexit([] { Get().JoinAllNow(); });
            return reaper;
        }();
        return *sReaper;
    }
    void Join(pthread_t inThread)
    {
        {
            std::lock_guard<std::mutex> lock(fMutex);
            if (!fExiting) {
                if (!fStarted)
                    fStarted = _Start();
                if (fStarted) {
                    fPending.push_back(inThread);
                    fCond.notify_one();
                    return;
                }
            }
        }
        pthread_join(inThread, nullptr);
    }

private:
    bool _Start()
    {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, &ThreadReaper::_Loop, this) != 0)
            return false;
        pthread_detach(thread);
        return true;
    }
    static void* _Loop(void* inReaper)
    {
        auto* reaper = static_cast<ThreadReaper*>(inReaper);
        std::unique_lock<std::mutex> lock(reaper->fMutex);
        for (;;) {
            reaper->fCond.wait(lock, [&] { return !reaper->fPending.empty(); });
            while (!reaper->fPending.empty()) {
                const pthread_t thread = reaper->fPending.front();
                reaper->fPending.pop_front();
                ++reaper->fJoining;
                lock.unlock();
                pthread_join(thread, nullptr);
                lock.lock();
                --reaper->fJoining;
                reaper->fCond.notify_all();
            }
        }
        return nullptr;
    }
    void JoinAllNow()
    {
        std::deque<pthread_t> pending;
        {
            std::unique_lock<std::mutex> lock(fMutex);
            fExiting = true;
            pending.swap(fPending);
            fCond.wait(lock, [&] { return fJoining == 0; });
        }
        for (pthread_t thread : pending)
            pthread_join(thread, nullptr);
        // A task still running keeps its thread: only the ended ones are
        // joined (their tasks, when they go later, find them joined).
        std::vector<pthread_t> ended;
        {
            Registry& r = Reg();
            std::lock_guard<std::mutex> lock(r.fMutex);
            for (auto it = r.fJoinable.begin(); it != r.fJoinable.end();) {
                if (it->first->GetState() == TS_DEAD) {
                    ended.push_back(it->second);
                    it = r.fJoinable.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (pthread_t thread : ended)
            pthread_join(thread, nullptr);
    }

    std::mutex fMutex;
    std::condition_variable fCond;
    std::deque<pthread_t> fPending;
    int fJoining = 0;
    bool fStarted = false;
    bool fExiting = false;
};

RunToken& Token()
{
    // The first use of the run token installs the blocking-section hooks of
    // the core: from then on a contended core lock gives the token up.
    static RunToken* sToken = [] {
        SetBlockingWaitHooks(&GiveUpRunTokenForBlocking, &TakeBackRunTokenAfterBlocking, &VTaskMgr::HoldsRunToken);
        return new RunToken;
    }();
    return *sToken;
}

// Flag waits without a scheduler sleep on this condition and also poll.
struct FlagWaits {
    std::mutex fMutex;
    std::condition_variable fCond;
};

FlagWaits& Flags()
{
    static FlagWaits* sFlags = new FlagWaits;
    return *sFlags;
}

struct ManagerState {
    std::mutex fMutex;
    std::atomic<bool> fExists{false};
    VTask* fMain = nullptr;
    std::atomic<IFiberScheduler*> fScheduler{nullptr};
    std::atomic<ITaskCreator*> fCreator{nullptr};
    std::atomic<int> fEventFD{-1};
};

ManagerState& Mgr()
{
    static ManagerState* sState = new ManagerState;
    return *sState;
}

using task_detail::tCurrent;
thread_local VTask* tExiting = nullptr;
VTaskMgr sManagerObject;

constexpr int32_t kFlagPollMs = 10;

bool UsesScheduler(VTask* inTask)
{
    return inTask != nullptr && !inTask->IsPreemptive() && Mgr().fScheduler.load() != nullptr;
}

int32_t LoadFlag(int32_t* inFlag)
{
    return std::atomic_ref<int32_t>(*inFlag).load(std::memory_order_acquire);
}

}  // namespace

namespace detail_ipc {

VTaskID RegisterNewQueue()
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.fMutex);
    VTaskID id = r.fNextID++;
    if (r.fNextID <= 0)
        r.fNextID = 1;   // ids wrap after two billion tasks; 0 stays "no task"
    r.fQueues[id] = AdoptRef(new VMessageQueue(id));
    return id;
}

VRefPtr<VMessageQueue> RetainQueueOf(VTaskID inID)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.fMutex);
    auto it = r.fQueues.find(inID);
    return it == r.fQueues.end() ? VRefPtr<VMessageQueue>() : it->second;
}

void UnregisterQueue(VTaskID inID)
{
    VRefPtr<VMessageQueue> dropped;
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.fMutex);
    auto it = r.fQueues.find(inID);
    if (it != r.fQueues.end()) {
        dropped = std::move(it->second);
        r.fQueues.erase(it);
    }
}

VMessageQueue* CurrentQueue()
{
    return tCurrent == nullptr ? nullptr : tCurrent->GetMessageQueue();
}

}  // namespace detail_ipc

// ---------------------------------------------------------------- VTask

VTask::VTask(VObject* inOwner, VSize inStackSize, ETaskStyle inStyle, TaskRunProcPtr inRunProc)
    : IMessageable(detail_ipc::RegisterNewQueue()),
      fID(GetMessagingTask()),
      fOwner(inOwner),
      fStackSize(inStackSize),
      fStyle(inStyle == eTaskStyleMain ? eTaskStyleCooperative : inStyle),
      fRunProc(inRunProc),
      fQueue(detail_ipc::RetainQueueOf(fID))
{
}

VTask::VTask(MainTag)
    : IMessageable(detail_ipc::RegisterNewQueue()),
      fID(GetMessagingTask()),
      fOwner(nullptr),
      fStackSize(0),
      fStyle(eTaskStyleMain),
      fRunProc(nullptr),
      fQueue(detail_ipc::RetainQueueOf(fID))
{
    fState.store(TS_RUNNING);
    fName = "main";
}

VTask::~VTask()
{
    // The thread is this task's to join or detach unless the exit of the
    // process has joined it already.
    bool joinable = false;
    pthread_t thread{};
    if (fThreadStarted) {
        Registry& r = Reg();
        std::lock_guard<std::mutex> lock(r.fMutex);
        auto it = r.fJoinable.find(this);
        if (it != r.fJoinable.end()) {
            joinable = true;
            thread = it->second;
            r.fJoinable.erase(it);
        }
    }
    if (joinable) {
        if (tExiting == this)
            pthread_detach(pthread_self());
        else
            ThreadReaper::Get().Join(thread);
    }
    fQueue->Close();
    detail_ipc::UnregisterQueue(fID);
}

void VTask::SetRunFunction(std::function<int32_t(VTask*)> inFunction)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fRunFunction = std::move(inFunction);
}

void VTask::SetName(const VString& inName)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fName = inName;
}

void VTask::GetName(VString& outName) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    outName = fName;
}

bool VTask::IsResponding() const
{
    ETaskState state = GetState();
    if (state != TS_RUNNING)
        return false;
    return fQueue->IsAccepting() && fQueue->IsResponsive(VMessage::GetStallLimit());
}

bool VTask::GetCPUTimes(double& outUserSeconds, double& outSystemSeconds) const
{
    outUserSeconds = outSystemSeconds = 0;
    const int32_t tid = fSystemThreadID.load();
    if (tid <= 0)
        return false;
    // Fields 14 and 15 of the thread's stat line, in clock ticks. The name
    // (field 2) may hold spaces and parentheses: the fields start after the
    // last ')'.
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", int(tid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char line[1024];
    const ssize_t n = ::read(fd, line, sizeof line - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    line[n] = 0;
    const char* p = std::strrchr(line, ')');
    if (p == nullptr)
        return false;
    ++p;
    // After ')' come field 3 (the state) onwards; skip to field 14.
    for (int field = 3; field < 14; ++field) {
        while (*p == ' ')
            ++p;
        while (*p != ' ' && *p != 0)
            ++p;
    }
    char* end = nullptr;
    const unsigned long long user = std::strtoull(p, &end, 10);
    if (end == p)
        return false;
    p = end;
    const unsigned long long system = std::strtoull(p, &end, 10);
    if (end == p)
        return false;
    static const long sHertz = ::sysconf(_SC_CLK_TCK);
    if (sHertz <= 0)
        return false;
    outUserSeconds = double(user) / double(sHertz);
    outSystemSeconds = double(system) / double(sHertz);
    return true;
}

void VTask::BumpCurrentRequestStamp()
{
    if (VTask* task = GetCurrent(); task != nullptr)
        task->BumpRequestStamp();
}

bool VTask::Run()
{
    int32_t expected = TS_CREATED;
    if (IsMain() || !fState.compare_exchange_strong(expected, TS_RUN_PENDING)) {
        vThrowError(VE_TASK_ALREADY_STARTED);
        return false;
    }
    Retain();   // the thread's own count, released when it ends
    {
        Registry& r = Reg();
        std::lock_guard<std::mutex> lock(r.fMutex);
        r.fRunning[fID] = this;
        r.fStamp.fetch_add(1);
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (fStackSize != 0) {
        VSize size = std::max<VSize>(fStackSize, VSize(PTHREAD_STACK_MIN)) * kInstrumentedFrameFactor;
        pthread_attr_setstacksize(&attr, size);
    }
    fThreadStarted = true;   // before the thread exists: its exit may read it
    (void)ThreadReaper::Get();   // so that the exit of the process joins what is left
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, &VTask::_ThreadEntry, this);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        fThreadStarted = false;
        {
            Registry& r = Reg();
            std::lock_guard<std::mutex> lock(r.fMutex);
            r.fRunning.erase(fID);
            r.fStamp.fetch_add(1);
        }
        fState.store(TS_CREATED);
        Release();
        vThrowError(VE_TASK_CANNOT_START);
        return false;
    }
    fThread = uintptr_t(thread);
    {
        // The caller holds the task: it cannot go before this.
        Registry& r = Reg();
        std::lock_guard<std::mutex> lock(r.fMutex);
        r.fJoinable.emplace(this, thread);
    }
    return true;
}

void* VTask::_ThreadEntry(void* inTask)
{
    auto* task = static_cast<VTask*>(inTask);
    task->fSystemThreadID.store(int32_t(::gettid()));
    tCurrent = task;
    task->_Body();
    tCurrent = nullptr;
    tExiting = task;
    task->Release();
    tExiting = nullptr;
    return nullptr;
}

void VTask::_Body()
{
    int32_t expected = TS_RUN_PENDING;
    fState.compare_exchange_strong(expected, TS_RUNNING);   // a kill before the start keeps TS_DYING
    if (IsCooperative())
        VTaskMgr::AcquireRunToken();
    fQueue->NoteServed();
    std::function<int32_t(VTask*)> function;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        function = fRunFunction;
    }
    try {
        if (function)
            (void)function(this);
        else if (fRunProc != nullptr)
            (void)fRunProc(this);
    } catch (const std::bad_alloc&) {
        vThrowError(VE_MEMORY_FULL);
    } catch (...) {
        vThrowError(VE_UNKNOWN_ERROR);
    }
    // Pending messages are aborted so that their senders stop waiting.
    fQueue->Close();
    {
        Registry& r = Reg();
        std::lock_guard<std::mutex> lock(r.fMutex);
        r.fRunning.erase(fID);
        r.fStamp.fetch_add(1);
    }
    fSystemThreadID.store(0);
    if (VTaskMgr::HoldsRunToken())
        VTaskMgr::ReleaseRunToken();
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fState.store(TS_DEAD);
    }
    fCond.notify_all();
}

void VTask::Kill()
{
    if (IsMain())
        return;
    int32_t expected = TS_CREATED;
    if (fState.compare_exchange_strong(expected, TS_DEAD)) {
        fQueue->Close();   // never started: nothing will serve it
        return;
    }
    {
        std::lock_guard<std::mutex> lock(fMutex);
        int32_t state = fState.load();
        if (state == TS_RUN_PENDING || state == TS_RUNNING)
            fState.store(TS_DYING);
    }
    fCond.notify_all();
    fQueue->Wake();
    VTaskMgr::WakeUpSystemEventPolling();
}

bool VTask::WaitForDeath(int32_t inTimeoutMs)
{
    if (IsMain() || this == tCurrent)
        return IsDead();
    if (GetState() == TS_CREATED)
        return false;
    int64_t deadline = inTimeoutMs < 0 ? INT64_MAX : VTaskMgr::GetMilliseconds() + inTimeoutMs;
    VMessageQueue* own = detail_ipc::CurrentQueue();
    while (!IsDead()) {
        int64_t now = VTaskMgr::GetMilliseconds();
        if (now >= deadline)
            return IsDead();
        int32_t slice = int32_t(std::min<int64_t>(deadline - now, kFlagPollMs));
        if (own != nullptr) {
            uint32_t seen = own->GetWakeCount();
            own->ExecuteDue(true);
            if (IsDead())
                break;
            (void)own->Wait(slice, seen);
        } else {
            std::unique_lock<std::mutex> lock(fMutex);
            fCond.wait_for(lock, std::chrono::milliseconds(slice), [&] { return IsDead(); });
        }
    }
    return true;
}

VTaskID VTask::GetCurrentID() { return tCurrent == nullptr ? NULL_TASK_ID : tCurrent->fID; }

namespace {
// The JSON value counts of the core compare the calling task with the one
// they monitor.
const bool kJSONCountsKnowTheTask =
    (VJSONValueCounts::SetCurrentTaskProvider([]() -> int64_t { return VTask::GetCurrentID(); }), true);
}   // namespace

VTask* VTask::GetMain()
{
    ManagerState& m = Mgr();
    std::lock_guard<std::mutex> lock(m.fMutex);
    return m.fMain;
}

bool VTask::IsCurrentMain() { return tCurrent != nullptr && tCurrent->IsMain(); }

void VTask::Sleep(int32_t inMs)
{
    VTask* task = tCurrent;
    if (inMs <= 0) {
        if (task != nullptr && !task->IsPreemptive())
            VTaskMgr::YieldNow();
        return;
    }
    if (task == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(inMs));
        return;
    }
    StReleaseRunToken released;
    std::unique_lock<std::mutex> lock(task->fMutex);
    task->fCond.wait_for(lock, std::chrono::milliseconds(inMs), [&] { return task->IsDying(); });
}

int32_t VTask::ExecuteMessages(bool inAll)
{
    VMessageQueue* q = detail_ipc::CurrentQueue();
    return q == nullptr ? 0 : q->ExecuteDue(inAll);
}

bool VTask::ExecuteMessagesWithTimeout(int32_t inTimeoutMs, bool inAll)
{
    VMessageQueue* q = detail_ipc::CurrentQueue();
    if (q == nullptr) {
        Sleep(inTimeoutMs);
        return false;
    }
    uint32_t seen = q->GetWakeCount();
    if (q->ExecuteDue(inAll) > 0)
        return true;
    if (tCurrent->IsDying())
        return false;
    (void)q->Wait(inTimeoutMs, seen);
    return q->ExecuteDue(inAll) > 0;
}

bool VTask::WaitAndExecuteMessages(int32_t inTimeoutMs)
{
    VMessageQueue* q = detail_ipc::CurrentQueue();
    if (q == nullptr) {
        Sleep(inTimeoutMs);
        return false;
    }
    uint32_t seen = q->GetWakeCount();
    if (q->ExecuteDue(true) > 0)
        return true;
    if (tCurrent->IsDying())
        return true;
    bool woken = q->Wait(inTimeoutMs, seen);
    q->ExecuteDue(true);
    return woken;
}

// ---------------------------------------------------------------- VTaskMgr

bool VTaskMgr::Init()
{
    ManagerState& m = Mgr();
    {
        std::lock_guard<std::mutex> lock(m.fMutex);
        if (m.fExists.load() || tCurrent != nullptr)
            return false;
        m.fMain = new VTask(VTask::MainTag{});
        m.fMain->fThread = uintptr_t(pthread_self());
        m.fMain->fSystemThreadID.store(int32_t(::gettid()));
        m.fEventFD.store(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
        m.fExists.store(true);
    }
    tCurrent = VTask::GetMain();
    {
        Registry& r = Reg();
        std::lock_guard<std::mutex> lock(r.fMutex);
        r.fRunning[tCurrent->fID] = tCurrent;
        r.fStamp.fetch_add(1);
    }
    AcquireRunToken();
    return true;
}

bool VTaskMgr::DeInit(int32_t inDeadlineMs)
{
    ManagerState& m = Mgr();
    if (!m.fExists.load())
        return true;
    bool allEnded = KillAllTasks(inDeadlineMs);
    VTask* main = nullptr;
    {
        std::lock_guard<std::mutex> lock(m.fMutex);
        main = m.fMain;
        m.fMain = nullptr;
        m.fScheduler.store(nullptr);
        m.fCreator.store(nullptr);
        m.fExists.store(false);
    }
    if (main != nullptr) {
        if (tCurrent == main && HoldsRunToken())
            ReleaseRunToken();
        main->fQueue->Close();
        {
            Registry& r = Reg();
            std::lock_guard<std::mutex> lock(r.fMutex);
            r.fRunning.erase(main->fID);
            r.fStamp.fetch_add(1);
        }
        main->fSystemThreadID.store(0);
        main->fState.store(TS_DEAD);
        if (tCurrent == main)
            tCurrent = nullptr;
        main->Release();
    }
    int fd = m.fEventFD.exchange(-1);
    if (fd >= 0)
        close(fd);
    return allEnded;
}

VTaskMgr* VTaskMgr::Get() { return Mgr().fExists.load() ? &sManagerObject : nullptr; }

VTaskID VTaskMgr::GetCurrentTaskID() { return VTask::GetCurrentID(); }

VTask* VTaskMgr::GetMainTask() { return VTask::GetMain(); }

VTask* VTaskMgr::RetainTaskByID(VTaskID inID)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.fMutex);
    auto it = r.fRunning.find(inID);
    if (it == r.fRunning.end())
        return nullptr;
    it->second->Retain();
    return it->second;
}

VIndex VTaskMgr::GetTaskCount(bool inWithMain)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.fMutex);
    VIndex count = 0;
    for (auto& entry : r.fRunning)
        if (inWithMain || !entry.second->IsMain())
            ++count;
    return count;
}

void VTaskMgr::GetTasks(std::vector<VRefPtr<VTask>>& outTasks)
{
    outTasks.clear();
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.fMutex);
    outTasks.reserve(r.fRunning.size());
    for (auto& entry : r.fRunning)
        outTasks.emplace_back(entry.second);
}

uint32_t VTaskMgr::GetStamp() { return Reg().fStamp.load(); }

VSize VTaskMgr::GetStackSizes(VIndex& outCount)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.fMutex);
    VSize total = 0;
    for (auto& entry : r.fRunning)
        total += entry.second->GetStackSize();
    outCount = VIndex(r.fRunning.size());
    return total;
}

bool VTaskMgr::KillAllTasks(int32_t inDeadlineMs)
{
    std::vector<VRefPtr<VTask>> tasks;
    {
        Registry& r = Reg();
        std::lock_guard<std::mutex> lock(r.fMutex);
        for (auto& entry : r.fRunning)
            if (!entry.second->IsMain() && entry.second != tCurrent)
                tasks.emplace_back(entry.second);
    }
    for (auto& task : tasks)
        task->Kill();
    int64_t deadline = GetMilliseconds() + std::max<int32_t>(inDeadlineMs, 0);
    bool allDead = true;
    for (auto& task : tasks) {
        int64_t left = std::max<int64_t>(deadline - GetMilliseconds(), 0);
        if (!task->WaitForDeath(int32_t(left)))
            allDead = false;
    }
    return allDead;
}

bool VTaskMgr::HoldsRunToken()
{
    VTask* me = tCurrent;
    if (me == nullptr)
        return false;
    // Only the holder gives the token away: its own holding reads without the lock.
    return Token().fHolder.load() == me;
}

bool VTaskMgr::IsWaitingForRunToken(const VTask* inTask)
{
    RunToken& t = Token();
    std::lock_guard<std::mutex> lock(t.fMutex);
    return std::find(t.fWaiters.begin(), t.fWaiters.end(), inTask) != t.fWaiters.end();
}

void VTaskMgr::AcquireRunToken()
{
    VTask* me = tCurrent;
    if (me == nullptr || me->IsPreemptive())
        return;
    RunToken& t = Token();
    std::unique_lock<std::mutex> lock(t.fMutex);
    if (t.fHolder == me)
        return;
    if (t.fHolder == nullptr && t.fWaiters.empty()) {
        t.fHolder = me;
        return;
    }
    t.fWaiters.push_back({me, &RunTokenCond()});
    WaitForRunToken(t, lock, me);
}

void VTaskMgr::ReleaseRunToken()
{
    VTask* me = tCurrent;
    RunToken& t = Token();
    std::condition_variable* wake[RunToken::kMostWoken];
    size_t woken = 0;
    {
        std::lock_guard<std::mutex> lock(t.fMutex);
        if (me == nullptr || t.fHolder != me)
            return;
        t.fHolder = nullptr;
        if (!t.fWaiters.empty())
            woken = t.HandToFront(wake);
    }
    // Woken once the lock is given back: the new holder goes on at once.
    // A condition outlives its thread (RunTokenCondLease).
    for (size_t i = 0; i < woken; ++i)
        wake[i]->notify_one();
}

void VTaskMgr::YieldNow()
{
    VTask* me = tCurrent;
    if (me == nullptr || me->IsPreemptive()) {
        sched_yield();
        return;
    }
    if (UsesScheduler(me)) {
        Mgr().fScheduler.load()->YieldNow();
        return;
    }
    RunToken& t = Token();
    std::unique_lock<std::mutex> lock(t.fMutex);
    if (t.fHolder != me || t.fWaiters.empty())
        return;
    t.HandToFront();
    t.fWaiters.push_back({me, &RunTokenCond()});
    WaitForRunToken(t, lock, me);
}

void VTaskMgr::Yield()
{
    VTask* me = tCurrent;
    if (UsesScheduler(me)) {
        Mgr().fScheduler.load()->Yield();
        return;
    }
    YieldNow();
}

namespace {

// Gives the caller's token to inTarget and waits for it to come back; with
// inOnlyIfWaiting nothing is done (false) unless the target queues for it.
// A target that ends without taking the token leaves it to the caller.
bool HandOver(VTask* inTarget, bool inOnlyIfWaiting)
{
    VTask* me = tCurrent;
    if (me == nullptr || inTarget == nullptr || inTarget == me)
        return false;
    RunToken& t = Token();
    std::unique_lock<std::mutex> lock(t.fMutex);
    if (t.fHolder != me)
        return false;
    auto it = std::find(t.fWaiters.begin(), t.fWaiters.end(), inTarget);
    if (it == t.fWaiters.end() && inOnlyIfWaiting)
        return false;
    t.fHolder = inTarget;
    if (it != t.fWaiters.end()) {
        std::condition_variable* target = it->fCond;
        t.fWaiters.erase(it);
        target->notify_one();
    }
    t.fWaiters.push_front({me, &RunTokenCond()});   // the token comes back to the caller first
    while (t.fHolder != me) {
        (void)RunTokenCond().wait_for(lock, std::chrono::milliseconds(kFlagPollMs));
        if (t.fHolder == inTarget && inTarget->IsDead()) {
            // It ended before it took the token: nobody else will give it back.
            t.fWaiters.erase(std::find(t.fWaiters.begin(), t.fWaiters.end(), me));
            t.fHolder = me;
        }
    }
    return true;
}

}   // namespace

bool VTaskMgr::YieldToFiber(VTask* inTarget) { return HandOver(inTarget, true); }

bool VTaskMgr::HandRunTokenTo(VTask* inTarget) { return HandOver(inTarget, false); }

void VTaskMgr::CurrentFiberWaitFlag(int32_t* inFlag, int32_t inValue)
{
    if (inFlag == nullptr || LoadFlag(inFlag) != inValue)
        return;
    VTask* me = tCurrent;
    if (UsesScheduler(me)) {
        Mgr().fScheduler.load()->WaitFlag(inFlag, inValue);
        return;
    }
    StReleaseRunToken released;
    FlagWaits& f = Flags();
    std::unique_lock<std::mutex> lock(f.fMutex);
    while (LoadFlag(inFlag) == inValue)
        f.fCond.wait_for(lock, std::chrono::milliseconds(kFlagPollMs));
}

bool VTaskMgr::CurrentFiberWaitFlagWithTimeout(int32_t* inFlag, int32_t inValue, int32_t inTimeoutMs)
{
    if (inFlag == nullptr || LoadFlag(inFlag) != inValue)
        return true;
    if (inTimeoutMs <= 0)
        return false;
    VTask* me = tCurrent;
    if (UsesScheduler(me))
        return Mgr().fScheduler.load()->WaitFlagWithTimeout(inFlag, inValue, inTimeoutMs);
    StReleaseRunToken released;
    int64_t deadline = GetMilliseconds() + inTimeoutMs;
    FlagWaits& f = Flags();
    std::unique_lock<std::mutex> lock(f.fMutex);
    while (LoadFlag(inFlag) == inValue) {
        int64_t left = deadline - GetMilliseconds();
        if (left <= 0)
            return false;
        f.fCond.wait_for(lock, std::chrono::milliseconds(std::min<int64_t>(left, kFlagPollMs)));
    }
    return true;
}

void VTaskMgr::WakeUpSystemEventPolling()
{
    {
        FlagWaits& f = Flags();
        std::lock_guard<std::mutex> lock(f.fMutex);
    }
    Flags().fCond.notify_all();
    ManagerState& m = Mgr();
    int fd = m.fEventFD.load();
    if (fd >= 0)
        (void)eventfd_write(fd, 1);
    if (IFiberScheduler* sched = m.fScheduler.load())
        sched->WakeUpSystemEventPolling();
}

int VTaskMgr::GetSystemEventFD() { return Mgr().fEventFD.load(); }

bool VTaskMgr::WaitForSystemEvent(int32_t inTimeoutMs)
{
    int fd = Mgr().fEventFD.load();
    if (fd < 0)
        return false;
    StReleaseRunToken released;
    pollfd p{fd, POLLIN, 0};
    int rc = poll(&p, 1, inTimeoutMs < 0 ? -1 : inTimeoutMs);
    if (rc <= 0)
        return false;
    eventfd_t value;
    (void)eventfd_read(fd, &value);
    return true;
}

void VTaskMgr::SetDirectUpdate(bool inAllow)
{
    if (IFiberScheduler* sched = Mgr().fScheduler.load())
        sched->SetDirectUpdate(inAllow);
}

IFiberScheduler* VTaskMgr::SetFiberScheduler(IFiberScheduler* inScheduler)
{
    return Mgr().fScheduler.exchange(inScheduler);
}

IFiberScheduler* VTaskMgr::GetFiberScheduler() { return Mgr().fScheduler.load(); }

ITaskCreator* VTaskMgr::SetTaskCreator(ITaskCreator* inCreator) { return Mgr().fCreator.exchange(inCreator); }

ITaskCreator* VTaskMgr::GetTaskCreator() { return Mgr().fCreator.load(); }

int64_t VTaskMgr::GetMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// The resolution of the coarse monotonic clock in nanoseconds (-1 when the
// system has none), read once at start-up.
const int64_t kCoarseTickNs = [] {
    timespec r{};
    if (clock_getres(CLOCK_MONOTONIC_COARSE, &r) != 0)
        return int64_t(-1);
    return int64_t(r.tv_sec) * 1000000000 + int64_t(r.tv_nsec);
}();

// How far the coarse clock may lag the precise one: a tick and a
// millisecond to start with, raised to the largest lag seen (a loaded or
// virtual machine updates the coarse clock late) plus a millisecond.
std::atomic<int64_t> sCoarseMarginNs{kCoarseTickNs + 1000000};

int64_t ClockNs(clockid_t inClock)
{
    timespec t{};
    if (clock_gettime(inClock, &t) != 0)
        return -1;
    return int64_t(t.tv_sec) * 1000000000 + int64_t(t.tv_nsec);
}

}   // namespace

int64_t VTaskMgr::GetCoarseMilliseconds()
{
    const int64_t coarse = kCoarseTickNs >= 0 ? ClockNs(CLOCK_MONOTONIC_COARSE) : -1;
    return coarse >= 0 ? coarse / 1000000 : GetMilliseconds();
}

bool VTaskMgr::IsBefore(int64_t inMs)
{
    if (inMs > INT64_MAX / 1000000)
        return true;
    if (inMs < INT64_MIN / 1000000)
        return false;
    const int64_t deadlineNs = inMs * 1000000;
    if (kCoarseTickNs >= 0) {
        const int64_t coarse = ClockNs(CLOCK_MONOTONIC_COARSE);
        if (coarse >= 0 && coarse + sCoarseMarginNs.load(std::memory_order_relaxed) < deadlineNs)
            return true;
        // The steady clock is the monotonic clock: read it, and learn how
        // far behind the coarse one was.
        const int64_t fine = ClockNs(CLOCK_MONOTONIC);
        if (coarse >= 0 && fine >= 0) {
            const int64_t margin = fine - coarse + 1000000;
            int64_t known = sCoarseMarginNs.load(std::memory_order_relaxed);
            while (margin > known && !sCoarseMarginNs.compare_exchange_weak(known, margin, std::memory_order_relaxed)) {
            }
            return fine < deadlineNs;
        }
    }
    return GetMilliseconds() < inMs;
}

void StShortSectionLock::_LockContended()
{
    // As long as a core lock is watched (VCriticalSection): short sections
    // end well within it.
    constexpr int32_t kWatchMicroseconds = 20;
    const auto taken = [this] { return fMutex.try_lock(); };
    if (VTaskMgr::HoldsRunToken() && SpinUntil(kWatchMicroseconds, taken, kWatchMicroseconds))
        return;
    fMutex.lock();
}

StReleaseRunToken::StReleaseRunToken() : fHeld(VTaskMgr::HoldsRunToken())
{
    if (fHeld)
        VTaskMgr::ReleaseRunToken();
}

StReleaseRunToken::~StReleaseRunToken()
{
    if (fHeld)
        VTaskMgr::AcquireRunToken();
}

}  // namespace ovak
