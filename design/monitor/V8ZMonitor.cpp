// The monitor singleton's life and the identifier counter of the data model.
#include "design/monitor/V8ZMonitor.h"

#include "design/monitor/V8ZServerDataController.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/core/VTime.h"

namespace ovak {

namespace {

constexpr uint8_t kContextUnknown = 255;
constexpr uint8_t kContextLocal = 1;
constexpr uint8_t kContextRemote = 0;

constexpr uint64_t PackIDState(int32_t inLastID, uint8_t inContext)
{
    return (uint64_t(inContext) << 32) | uint64_t(uint32_t(inLastID));
}

}   // namespace

VCriticalSection V8ZMonitor::sCriticalSection;
V8ZMonitor* V8ZMonitor::sMonitor = nullptr;
std::atomic<uint64_t> V8ZMonitor::sIDState{PackIDState(0, kContextUnknown)};

V8ZMonitor* V8ZMonitor::Get()
{
    StLocker lock(&sCriticalSection);
    if (sMonitor == nullptr)
        sMonitor = new V8ZMonitor;
    return sMonitor;
}

bool V8ZMonitor::Exists(bool inRunning)
{
    StLocker lock(&sCriticalSection);
    if (sMonitor == nullptr)
        return false;
    return !inRunning || sMonitor->GetState() == kState_Running;
}

void V8ZMonitor::Destroy()
{
    V8ZMonitor* monitor = nullptr;
    {
        StLocker lock(&sCriticalSection);
        monitor = sMonitor;
        sMonitor = nullptr;
    }
    // Released outside the lock: the model's controllers release their
    // monitor reference while they go.
    if (monitor != nullptr)
        monitor->Release();
}

V8ZMonitor::~V8ZMonitor() { AdoptDataController(nullptr); }

void V8ZMonitor::Set8ZDatabaseApplication(V8ZDatabase_application* inDatabase)
{
    fOpeningStamp.store(inDatabase != nullptr ? VTime::Now().GetStamp() : 0);
    fDatabaseApplication.store(inDatabase);
}

void V8ZMonitor::AdoptDataController(V8ZServerDataController* inController)
{
    V8ZServerDataController* old = nullptr;
    {
        StLocker lock(&sCriticalSection);
        old = fDataController;
        fDataController = inController;
        fInited.store(inController != nullptr);
    }
    if (old != nullptr && old != inController)
        old->Release();
}

void V8ZMonitor::StartDataModel(V8ZDatabase_application* inDatabase)
{
    V8ZMonitor* monitor = Get();
    monitor->Set8ZDatabaseApplication(inDatabase);
    auto* model = new V8ZServerDataController;
    (void)model->Init();
    monitor->AdoptDataController(model);
}

void V8ZMonitor::StopDataModel()
{
    if (!Exists(false))
        return;
    V8ZMonitor* monitor = Get();
    monitor->AdoptDataController(nullptr);
    monitor->Set8ZDatabaseApplication(nullptr);
}

int32_t V8ZMonitor::GetNewID()
{
    uint64_t state = sIDState.load();
    for (;;) {
        int32_t last = int32_t(uint32_t(state));
        uint8_t context = uint8_t(state >> 32);
        const V8ZDatabase_application* database = gDatabase_application;
        const bool remote = database != nullptr && database->IsRemote();
        if (context == kContextUnknown && database != nullptr)
            context = remote ? kContextRemote : kContextLocal;
        int32_t step = 1;
        if (database != nullptr && context == kContextLocal) {
            // A database that turned remote continues below zero, from the
            // negated last positive identifier.
            if (remote && last > 0) {
                context = kContextRemote;
                last = -last;
                step = -1;
            }
        } else {
            step = context == kContextRemote ? -1 : 1;
        }
        const int32_t next = int32_t(uint32_t(last) + uint32_t(step));
        if (sIDState.compare_exchange_weak(state, PackIDState(next, context)))
            return next;
    }
}

void V8ZMonitor::ResetIDsForTest() { sIDState.store(PackIDState(0, kContextUnknown)); }

}   // namespace ovak
