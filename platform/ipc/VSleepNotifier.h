// The machine's sleep and wake-up notifications, handed to the handlers
// registered for them. The system's notifications enter through Notify:
// Linux gives a headless process no sleep notification to hook, so nothing
// of the system calls it here; a session watcher or a test does.
// Thread rule: any task may register, unregister and notify; the handlers
// run, in registration order, on a preemptive task of the notifier's own,
// one notification after the other.
#pragma once

#include <cstdint>

namespace ovak {

class VSleepNotifier {
public:
    class ISleepHandler {
    public:
        virtual ~ISleepHandler() = default;
        virtual void OnSleepNotification() = 0;
        virtual void OnWakeUp() = 0;
    };

    // A handler registered twice is called once; it must be unregistered
    // before it goes.
    static void RegisterSleepHandler(ISleepHandler* inHandler);
    static void UnregisterSleepHandler(ISleepHandler* inHandler);
    // Hands the machine's notification to the handlers (asynchronously);
    // false when the notifier's task could not start.
    [[nodiscard]] static bool Notify(bool inSleep);
    // The notifications handed out completely since the process started.
    static uint32_t GetHandledCount();
};

}   // namespace ovak
