/*
 * Sends a client's process-level questions and orders to the server: processes, semaphores,
 * process variables, activity and registered clients. A call that sends gets a usable application
 * from pr_Application, writes its arguments, sends, and reads the reply in the order the server
 * wrote it. The boolean result tells whether the exchange worked; the answer itself comes back in
 * an out-argument. Global semaphores won here are also noted in a table shared under a lock, so
 * that a process's end can release them. clientserver_InstallProcessRequests connects and
 * disconnects all this.
 */
#include "clientserver/detail/V8ZProcessServerRequests.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "clientserver/V8ZRequest.h"
#include "clientserver/VClientToClientRemote.h"
#include "clientserver/server/detail/V8ZServerProcessRequests.h"
#include "interpreter/processes/V8ZSemaphore.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

// The application when it can send (connected, no network failure).
V8ZDatabase_application* pr_Application()
{
    // Asked anew for every request, and before every try of a timed semaphore wait, since the
    // connection can fail in between.
    V8ZDatabase_application* app = gDatabase_application;
    if (app == nullptr || app->HasNetworkFatalError() || app->GetSharedConnection() == nullptr)
        return nullptr;
    return app;
}

// The first network address of this machine's interfaces (IPv4 first,
// loopback last), as text; empty when there is none.
VString pr_LocalAddress()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return VString();
    // The search ends at the first IPv4 address that is not a loopback; a loopback is remembered
    // only as the fallback, so its place in the interface list does not matter.
    std::string found;
    std::string loopback;
    for (ifaddrs* a = list; a != nullptr && found.empty(); a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = {0};
        if (::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text) == nullptr)
            continue;
        if ((a->ifa_flags & IFF_LOOPBACK) != 0) {
            if (loopback.empty())
                loopback = text;
        } else {
            found = text;
        }
    }
    ::freeifaddrs(list);
    return VString((found.empty() ? loopback : found).c_str());
}

}   // namespace

// Reads the global directly rather than through pr_Application, so the answer does not depend on
// the state of the connection.
bool V8ZProcessServerRequests::SwapsBytes() const
{
    V8ZDatabase_application* app = gDatabase_application;
    return app != nullptr && app->ClientNeedsByteSwap();
}

// True means the server answered, whatever the number is; outNumber is 0 on failure.
bool V8ZProcessServerRequests::FindServerProcess(const VString& inName, int16_t& outNumber)
{
    outNumber = 0;
    V8ZDatabase_application* app = pr_Application();
    if (app == nullptr)
        return false;
    St8ZRequest request(app, kRequest_FindProcess);
    if (inName.WriteToStream(request->GetOutputStream()) != VE_OK || request->Send() != VE_OK)
        return false;
    // The value goes to a local first and reaches the out-argument only once the stream shows no
    // error, so a truncated reply never leaks a partial number. The other counting calls do the
    // same.
    const int16_t number = request->GetInputStream()->GetWord();
    if (request->GetInputStream()->GetLastError() != VE_OK)
        return false;
    outNumber = number;
    return true;
}

bool V8ZProcessServerRequests::CountServerUserProcesses(int16_t& outCount)
{
    outCount = 0;
    V8ZDatabase_application* app = pr_Application();
    if (app == nullptr)
        return false;
    St8ZRequest request(app, kRequest_CountUserProcesses);
    if (request->Send() != VE_OK)
        return false;
    const int16_t count = request->GetInputStream()->GetWord();
    if (request->GetInputStream()->GetLastError() != VE_OK)
        return false;
    outCount = count;
    return true;
}

bool V8ZProcessServerRequests::GetInterprocessNamesOnServer(bool inSelections, std::vector<VString>& outNames)
{
    outNames.clear();
    V8ZDatabase_application* app = pr_Application();
    if (app == nullptr)
        return false;
    St8ZRequest request(app, inSelections ? kRequest_InterprocessSelectionNames : kRequest_InterprocessSetNames);
    if (request->Send() != VE_OK)
        return false;
    VStream* reply = request->GetInputStream();
    const int32_t count = reply->GetLong();
    if (reply->GetLastError() != VE_OK || count < 0)
        return false;
    // The names up to the empty one; the count bounds what is kept, so a
    // reply that claims more than it holds stops at its end.
    for (int32_t i = 0; i <= count; ++i) {
        VString name;
        if (reply->GetString(name) != VE_OK || name.IsEmpty())
            break;
        if (i < count)
            outNames.push_back(name);
    }
    return true;
}

bool V8ZProcessServerRequests::CountConnectedUsers(int32_t& outCount)
{
    outCount = 0;
    V8ZDatabase_application* app = pr_Application();
    if (app == nullptr)
        return false;
    St8ZRequest request(app, kRequest_CountUsers);
    if (request->Send() != VE_OK)
        return false;
    const int32_t count = request->GetInputStream()->GetLong();
    if (request->GetInputStream()->GetLastError() != VE_OK)
        return false;
    outCount = count;
    return true;
}

// Failure also carries an error here: one made locally when no request can be sent, otherwise the
// one Send returned.
bool V8ZProcessServerRequests::GetServerActivity(VString& outJSON, VError& outError)
{
    outJSON.Clear();
    outError = VE_OK;
    V8ZDatabase_application* app = pr_Application();
    if (app == nullptr) {
        outError = Make8ZLanguageError(kReplyStatus_Error);
        return false;
    }
    St8ZRequest request(app, kRequest_ServerActivity);
    outError = request->Send();
    if (outError != VE_OK)
        return false;
    VString text;
    if (text.ReadFromStream(request->GetInputStream()) == VE_OK)
        outJSON = text;
    return true;
}

bool V8ZProcessServerRequests::RunOnServer(const VString& inMethod, const VString& inProcessName, int32_t inStackSize,
                                           int16_t inCount, bool inUnique, const void* inValues, int32_t inSize,
                                           int32_t& outNumber)
{
    outNumber = 0;
    V8ZDatabase_application* app = pr_Application();
    if (app == nullptr)
        return false;
    // The reply is read in the order of writing, and so is this request: method, process name,
    // stack size, a constant 1, value count, unique flag, then the size and bytes of the values.
    // Moving a field changes what the server reads.
    St8ZRequest request(app, kRequest_ExecuteOnServer);
    VStream* out = request->GetOutputStream();
    (void)inMethod.WriteToStream(out);
    (void)inProcessName.WriteToStream(out);
    (void)out->PutLong(inStackSize);
    (void)out->PutLong(1);
    (void)out->PutWord(inCount);
    (void)out->PutByte(inUnique ? 1 : 0);
    (void)out->PutLong(inValues != nullptr ? inSize : 0);
    // The size was written as 0 for null values, so no bytes may follow it in that case.
    if (inValues != nullptr && inSize > 0)
        (void)out->PutData(inValues, VSize(inSize));
    // The results of the single writes are dropped; the stream's error is checked once here, so a
    // request that failed to build is not sent.
    if (out->GetLastError() != VE_OK || request->Send() != VE_OK)
        return false;
    const int32_t number = request->GetInputStream()->GetLong();
    if (request->GetInputStream()->GetLastError() != VE_OK)
        return false;
    outNumber = number;
    return true;
}

namespace {

// A timed wait for a server semaphore never waits on the server: the
// processes of a client share its connection, and a process blocked in a
// request runs none of its messages. The client tries at once and, while
// the semaphore is held, waits here between tries, running its messages,
// with the connection free for the holder (maybe a process of this client
// that has to send its release). The pause doubles from the first to the
// longest, so a short hold is noticed soon and a long one costs few tries.
constexpr int32_t kSemaphoreFirstPauseMs = 10;
constexpr int32_t kSemaphoreLongestPauseMs = 80;

// One exchange with the server and no waiting between tries; outAnswer is left untouched on
// failure. The process number travels along because the server keeps the semaphore under it.
bool pr_SemaphoreRequest(V8ZDatabase_application* inApp, const VString& inName, uint8_t inOperation, int32_t inTimeout,
                         int32_t inProcess, int32_t& outAnswer)
{
    St8ZRequest request(inApp, kRequest_Semaphore);
    VStream* out = request->GetOutputStream();
    (void)inName.WriteToStream(out);
    (void)out->PutByte(inOperation);
    if (inOperation == kSemaphore_SetWithTimeout)
        (void)out->PutLong(inTimeout);
    (void)out->PutLong(inProcess);
    if (out->GetLastError() != VE_OK || request->Send() != VE_OK)
        return false;
    const int32_t answer = request->GetInputStream()->GetLong();
    if (request->GetInputStream()->GetLastError() != VE_OK)
        return false;
    outAnswer = answer;
    return true;
}

// The global semaphores each process of this client holds on the server,
// released there when the process ends (as its local ones are).
std::mutex sHeldLock;
using HeldNames = std::set<VString, V8ZSemaphoreList::VStringLess_strict>;
// Keyed by process number and guarded by sHeldLock. pr_NoteHeld drops a process's entry with its
// last name, so a process found here holds at least one.
std::map<int32_t, HeldNames> sHeld;

// Noting a name twice changes nothing, as the names form a set, and removing one that was never
// noted is harmless.
void pr_NoteHeld(int32_t inProcess, const VString& inName, bool inHeld)
{
    std::lock_guard<std::mutex> lock(sHeldLock);
    if (inHeld) {
        sHeld[inProcess].insert(inName);
        return;
    }
    auto it = sHeld.find(inProcess);
    if (it == sHeld.end())
        return;
    it->second.erase(inName);
    if (it->second.empty())
        sHeld.erase(it);
}

// Called through the owner-end handler with the number of the process that ended.
void pr_ProcessEnded(int32_t inProcess)
{
    HeldNames names;
    {
        std::lock_guard<std::mutex> lock(sHeldLock);
        auto it = sHeld.find(inProcess);
        if (it == sHeld.end())
            return;
        // The names are taken out under the lock and released after it, since a request waits for
        // the network and would otherwise block every process noting a semaphore.
        names.swap(it->second);
        sHeld.erase(it);
    }
    for (const VString& name : names) {
        V8ZDatabase_application* app = pr_Application();
        int32_t answer = 0;
        // The first failure gives up on the remaining names, which are already out of the table.
        if (app == nullptr || !pr_SemaphoreRequest(app, name, kSemaphore_Clear, 0, inProcess, answer))
            return;
    }
}

}   // namespace

// True means the server answered; outAnswer then tells whether the semaphore was obtained, 0
// meaning it is held elsewhere. A wait that runs out is therefore true with 0, not a failure.
bool V8ZProcessServerRequests::SemaphoreOnServer(const VString& inName, uint8_t inOperation, int32_t inTimeout,
                                                 int32_t& outAnswer)
{
    outAnswer = 0;
    if (inOperation > kSemaphore_Clear)
        return false;
    // The semaphore is this process's on the server: code run outside any
    // process counts as the first one, as it does locally.
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    const int32_t process = task != nullptr ? task->GetNumber() : 1;
    // Everything but a timed set is a single exchange.
    if (inOperation != kSemaphore_SetWithTimeout) {
        V8ZDatabase_application* app = pr_Application();
        if (app == nullptr || !pr_SemaphoreRequest(app, inName, inOperation, 0, process, outAnswer))
            return false;
        // A set is noted only when it won the semaphore, while a clear removes the note whatever
        // the server answered.
        if (inOperation == kSemaphore_Set && outAnswer != 0)
            pr_NoteHeld(process, inName, true);
        else if (inOperation == kSemaphore_Clear)
            pr_NoteHeld(process, inName, false);
        return true;
    }
    // A negative time-out counts as 0, which still gives one try before the deadline is looked at.
    const int64_t deadline = VTaskMgr::GetMilliseconds() + (inTimeout < 0 ? 0 : inTimeout);
    int32_t pause = kSemaphoreFirstPauseMs;
    for (;;) {
        V8ZDatabase_application* app = pr_Application();
        if (app == nullptr || !pr_SemaphoreRequest(app, inName, kSemaphore_Set, 0, process, outAnswer))
            return false;
        if (outAnswer != 0) {
            pr_NoteHeld(process, inName, true);
            return true;
        }
        const int64_t left = deadline - VTaskMgr::GetMilliseconds();
        VTask* current = VTask::GetCurrent();
        // Checked after a try, so an expired deadline or a dying task ends the wait with outAnswer
        // still 0.
        if (left <= 0 || (current != nullptr && current->IsDying()))
            return true;
        // The last pause is cut to the time left. With a time-out of 100 ms, and leaving out the
        // time of the requests, the pauses are 10, 20, 40 and 30, so the tries fall at about 0,
        // 10, 30, 70 and 100 ms.
        const int32_t wait = int32_t(std::min<int64_t>(pause, left));
        if (current != nullptr) {
            // Runs the messages due until the pause ends (a wake ends it early).
            const int64_t until = VTaskMgr::GetMilliseconds() + wait;
            // The wait may return before its time, after running a message for instance, so the
            // remaining time is worked out again on each turn.
            for (int64_t now = VTaskMgr::GetMilliseconds(); now < until && !current->IsDying();
                 now = VTaskMgr::GetMilliseconds())
                (void)VTask::WaitAndExecuteMessages(int32_t(until - now));
        } else {
            // Without a current task there are no messages to run, so the thread just sleeps.
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        }
        // Pauses grow 10, 20, 40, 80 and then stay at 80.
        pause = std::min(pause * 2, kSemaphoreLongestPauseMs);
    }
}

// Sends one opaque block either way; the reading form gets a block back, the writing form expects
// none and leaves outAnswer empty.
bool V8ZProcessServerRequests::ProcessVariablesOnServer(bool inReading, const VString& inDatabaseID,
                                                        const void* inRequest, int32_t inSize,
                                                        std::vector<char>& outAnswer)
{
    outAnswer.clear();
    V8ZDatabase_application* app = pr_Application();
    // A null block is accepted only with size 0.
    if (app == nullptr || inSize < 0 || (inSize > 0 && inRequest == nullptr))
        return false;
    St8ZRequest request(app, inReading ? kRequest_GetProcessVariables : kRequest_SetProcessVariables);
    VStream* out = request->GetOutputStream();
    (void)inDatabaseID.WriteToStream(out);
    (void)out->PutLong(inSize);
    if (inSize > 0)
        (void)out->PutData(inRequest, VSize(inSize));
    if (out->GetLastError() != VE_OK || request->Send() != VE_OK)
        return false;
    if (!inReading)
        return true;
    VStream* in = request->GetInputStream();
    const int32_t size = in->GetLong();
    // The announced size is checked against what the reply still holds before the buffer grows, so
    // a wrong length cannot cause a huge allocation.
    if (in->GetLastError() != VE_OK || size < 0 || size > in->GetRemaining())
        return false;
    outAnswer.resize(static_cast<size_t>(size));
    return size == 0 || in->GetData(outAnswer.data(), VSize(size)) == VE_OK;
}

bool V8ZProcessServerRequests::GetRegisteredClients(std::vector<std::pair<VString, int32_t>>& outClients)
{
    outClients.clear();
    V8ZDatabase_application* app = pr_Application();
    if (app == nullptr)
        return false;
    St8ZRequest request(app, kRequest_RegisteredClients);
    if (request->Send() != VE_OK)
        return false;
    // Entries of a tag byte 1, a name and a value; another tag or the end
    // of the data ends the list.
    VStream* in = request->GetInputStream();
    // A list cut short counts as success: an entry is added only when its tag, name and value were
    // all read, so the caller gets the whole entries before the break.
    while (in->GetLastError() == VE_OK) {
        if (in->GetByte() != 1 || in->GetLastError() != VE_OK)
            break;
        VString name;
        if (name.ReadFromStream(in) != VE_OK)
            break;
        const int32_t value = in->GetLong();
        if (in->GetLastError() != VE_OK)
            break;
        outClients.emplace_back(name, value);
    }
    return true;
}

// True means the request was sent and Send reported no error; nothing is read from the reply. This
// machine's address goes last, after the sender's name.
bool V8ZProcessServerRequests::ExecuteOnClient(const VString& inClient, const VString& inMethod, int32_t inCount,
                                               const void* inValues, int32_t inSize, const VString& inSender)
{
    V8ZDatabase_application* app = pr_Application();
    if (app == nullptr)
        return false;
    St8ZRequest request(app, kRequest_ExecuteOnClient);
    VStream* out = request->GetOutputStream();
    (void)inClient.WriteToStream(out);
    (void)inMethod.WriteToStream(out);
    (void)out->PutLong(inCount);
    (void)out->PutLong(inValues != nullptr ? inSize : 0);
    if (inValues != nullptr && inSize > 0)
        (void)out->PutData(inValues, VSize(inSize));
    (void)inSender.WriteToStream(out);
    (void)pr_LocalAddress().WriteToStream(out);
    return out->GetLastError() == VE_OK && request->Send() == VE_OK;
}

void V8ZProcessServerRequests::SetRegisterPolling(int32_t inTicks)
{
    if (V8ZDatabase_application* app = gDatabase_application)
        app->SetRegisterPolling(inTicks);
}

// Registration is kept by VClientToClientRemote; this class only forwards to it.
bool V8ZProcessServerRequests::RegisterClient(const VString& inName, bool inLocal)
{
    return VClientToClientRemote::Get()->Register(&inName, inLocal);
}

bool V8ZProcessServerRequests::UnregisterClient() { return VClientToClientRemote::Get()->Unregister(); }

void clientserver_InstallProcessRequests(bool inInstall)
{
    // Static, so the pointer handed out stays valid for the rest of the program and repeated
    // installs give the same object.
    static V8ZProcessServerRequests sRequests;
    SetProcessServerRequests(inInstall ? &sRequests : nullptr);
    // Removed before the table is cleared, so that a process ending later no longer sends a
    // release for a connection that is gone.
    V8ZSemaphoreList::SetOwnerEndHandler(inInstall ? &pr_ProcessEnded : nullptr);
    if (!inInstall) {
        // What the server held for this client's processes ends with the connection.
        std::lock_guard<std::mutex> lock(sHeldLock);
        sHeld.clear();
    }
}

}   // namespace ovak
