#include "platform/gui/VSystem.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowBackend.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"
#include "platform/ipc/VTask.h"

namespace ovak {

uint32_t VSystem::GetCurrentTicks() { return VTickClock::GetTicks(); }

uint32_t VSystem::GetDoubleClicTicks() { return VWindowMgr::Get().GetDoubleClickTicks(); }

void VSystem::Delay(int32_t inMilliseconds)
{
    if (inMilliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(inMilliseconds));
}

void VSystem::GetLoginUserName(VString& outName)
{
    char buffer[1024];
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_name != nullptr)
        outName = VString(found->pw_name);
    else
        outName.Clear();
}

void VSystem::GetHostName(VString& outName)
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) == 0)
        outName = VString(name);
    else
        outName.Clear();
}

namespace {

constexpr size_t kKeptNotifications = 32;

struct Notifications {
    std::mutex fLock;
    std::deque<VSystem::VNotificationRecord> fShown;
};

Notifications& GetNotifications()
{
    static Notifications sNotifications;
    return sNotifications;
}

}   // namespace

void VSystem::DisplayNotification(const VString& inTitle, const VString& inText, uint32_t inOptions)
{
    {
        Notifications& n = GetNotifications();
        std::lock_guard<std::mutex> lock(n.fLock);
        n.fShown.push_back(VNotificationRecord{inTitle, inText, inOptions});
        while (n.fShown.size() > kKeptNotifications)
            n.fShown.pop_front();
    }
    // The window server and its backend belong to the main task.
    if (VTask::GetCurrent() != nullptr && VTask::GetCurrent() == VTask::GetMain())
        (void)VWindowServer::Get().GetBackend().ShowSystemNotification(inTitle, inText,
                                                                       (inOptions & kNotification_Urgent) != 0);
}

std::vector<VSystem::VNotificationRecord> VSystem::GetDisplayedNotifications()
{
    Notifications& n = GetNotifications();
    std::lock_guard<std::mutex> lock(n.fLock);
    return std::vector<VNotificationRecord>(n.fShown.begin(), n.fShown.end());
}

void VSystem::ResetDisplayedNotifications()
{
    Notifications& n = GetNotifications();
    std::lock_guard<std::mutex> lock(n.fLock);
    n.fShown.clear();
}

}   // namespace ovak
