// The sleep notifier (see VSleepNotifier.h). Each notification runs on a
// task of its own, after the previous one ended, so that a handler that
// waits for other tasks (a connection restored by another process) never
// holds up the task that notified.
#include "platform/ipc/VSleepNotifier.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

std::mutex sHandlersLock;
std::vector<VSleepNotifier::ISleepHandler*>& sleep_Handlers()
{
    static std::vector<VSleepNotifier::ISleepHandler*> sHandlers;
    return sHandlers;
}
// Held while one notification is handed out: the next one waits for it.
std::mutex sDeliveryLock;
std::atomic<uint32_t> sHandled{0};

int32_t sleep_Deliver(bool inSleep)
{
    std::lock_guard<std::mutex> delivery(sDeliveryLock);
    std::vector<VSleepNotifier::ISleepHandler*> handlers;
    {
        std::lock_guard<std::mutex> lock(sHandlersLock);
        handlers = sleep_Handlers();
    }
    for (VSleepNotifier::ISleepHandler* handler : handlers) {
        if (inSleep)
            handler->OnSleepNotification();
        else
            handler->OnWakeUp();
    }
    ++sHandled;
    return 0;
}

}   // namespace

void VSleepNotifier::RegisterSleepHandler(ISleepHandler* inHandler)
{
    std::lock_guard<std::mutex> lock(sHandlersLock);
    auto& handlers = sleep_Handlers();
    if (inHandler != nullptr && std::find(handlers.begin(), handlers.end(), inHandler) == handlers.end())
        handlers.push_back(inHandler);
}

void VSleepNotifier::UnregisterSleepHandler(ISleepHandler* inHandler)
{
    std::lock_guard<std::mutex> lock(sHandlersLock);
    auto& handlers = sleep_Handlers();
    handlers.erase(std::remove(handlers.begin(), handlers.end(), inHandler), handlers.end());
}

bool VSleepNotifier::Notify(bool inSleep)
{
    auto* task = new VTask(nullptr, 0, eTaskStylePreemptive, nullptr);
    task->SetName(VString(inSleep ? "Sleep notification" : "Wake-up notification"));
    task->SetRunFunction([inSleep](VTask*) { return sleep_Deliver(inSleep); });
    const bool started = task->Run();
    task->Release();   // the running task keeps itself
    return started;
}

uint32_t VSleepNotifier::GetHandledCount() { return sHandled.load(); }

}   // namespace ovak
