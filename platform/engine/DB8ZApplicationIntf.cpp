// The engine's slots for the application's callbacks: one application
// interface and one graphics interface per process, swapped atomically so
// that engine threads always read a whole pointer; and the REST session of
// each engine context, which its context forgets when it ends.
#include "platform/engine/DB8ZApplicationIntf.h"

#include "platform/engine/DB8Z.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "platform/core/VJSONValue.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VTime.h"
#include "platform/core/VUUID.h"

namespace ovak {

namespace {
std::atomic<IDB8Z_ApplicationIntf*> sApplicationIntf{nullptr};
std::atomic<IDB8Z_GraphicsIntf*> sGraphicsIntf{nullptr};

// The REST session and identifier of each engine context that has been
// given one. They are kept apart from the context's identification, which
// other processes may read (a lock holder's identification), because a
// session identifier lets its bearer act in that session.
struct ContextSession {
    VUUID fID;
    VUUID fSession;
    VTime fExpires;
};
struct ContextSessions {
    std::mutex fMutex;
    std::unordered_map<const CDB8ZBaseContext*, ContextSession> fByContext;
    std::atomic<size_t> fCount{0};
};
ContextSessions& intf_Sessions()
{
    static ContextSessions* sSessions = new ContextSessions;   // never destroyed: contexts may end at exit
    return *sSessions;
}

}  // namespace

VProgressIndicator* IDB8Z_ApplicationIntf::CreateProgressIndicatorNoUi() { return new VProgressIndicator; }

VJSONValue IDB8Z_ApplicationIntf::Build8ZMemberFunction(DB8ZMemberFunctionHandler, const VString&, const VString&)
{
    return VJSONValue();
}

void DB8ZSetContextSession(CDB8ZBaseContext* inContext, const VUUID& inSession, const VTime& inExpires)
{
    if (inContext == nullptr)
        return;
    ContextSessions& m = intf_Sessions();
    std::lock_guard<std::mutex> lock(m.fMutex);
    ContextSession& entry = m.fByContext[inContext];
    entry.fSession = inSession;
    entry.fExpires = inExpires;
    m.fCount.store(m.fByContext.size());
}

void DB8ZGetContextSession(CDB8ZBaseContext* inContext, VUUID& outSession, VTime& outExpires)
{
    outSession = VUUID();
    outExpires = VTime();
    ContextSessions& m = intf_Sessions();
    if (inContext == nullptr || m.fCount.load() == 0)
        return;
    std::lock_guard<std::mutex> lock(m.fMutex);
    auto it = m.fByContext.find(inContext);
    if (it == m.fByContext.end())
        return;
    outSession = it->second.fSession;
    outExpires = it->second.fExpires;
}

size_t DB8ZExpireAllContextSessions()
{
    ContextSessions& m = intf_Sessions();
    std::lock_guard<std::mutex> lock(m.fMutex);
    size_t ended = 0;
    for (auto& [context, entry] : m.fByContext) {
        if (entry.fSession.IsNullUUID())
            continue;
        entry.fSession = VUUID();
        entry.fExpires.SetNullDate();
        ++ended;
    }
    return ended;
}

VUUID DB8ZGetContextID(CDB8ZBaseContext* inContext)
{
    if (inContext == nullptr)
        return VUUID();
    ContextSessions& m = intf_Sessions();
    std::lock_guard<std::mutex> lock(m.fMutex);
    ContextSession& entry = m.fByContext[inContext];
    if (entry.fID.IsNullUUID())
        entry.fID.Regenerate();
    m.fCount.store(m.fByContext.size());
    return entry.fID;
}

CDB8ZBaseContext* DB8ZRetainContextWithID(const VUUID& inID)
{
    ContextSessions& m = intf_Sessions();
    if (inID.IsNullUUID() || m.fCount.load() == 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(m.fMutex);
    for (const auto& [context, entry] : m.fByContext) {
        if (entry.fID == inID) {
            context->Retain();
            return const_cast<CDB8ZBaseContext*>(context);
        }
    }
    return nullptr;
}

void db8z_ForgetContextSession(const CDB8ZBaseContext* inContext)
{
    ContextSessions& m = intf_Sessions();
    if (m.fCount.load() == 0)
        return;
    std::lock_guard<std::mutex> lock(m.fMutex);
    m.fByContext.erase(inContext);
    m.fCount.store(m.fByContext.size());
}

IDB8Z_ApplicationIntf* DB8ZSetApplicationIntf(IDB8Z_ApplicationIntf* inIntf) { return sApplicationIntf.exchange(inIntf); }
IDB8Z_ApplicationIntf* DB8ZGetApplicationIntf() { return sApplicationIntf.load(); }
IDB8Z_GraphicsIntf* DB8ZSetGraphicsIntf(IDB8Z_GraphicsIntf* inIntf) { return sGraphicsIntf.exchange(inIntf); }
IDB8Z_GraphicsIntf* DB8ZGetGraphicsIntf() { return sGraphicsIntf.load(); }

}  // namespace ovak
