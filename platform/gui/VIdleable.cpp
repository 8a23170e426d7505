// The registry of idle objects and tick timers.
#include "platform/gui/VIdleable.h"

#include <algorithm>

#include "platform/gui/VTickClock.h"

namespace ovak {

namespace {

// Keeps one shared list of idle objects and one of timers, and serves both from RunIdle: idle
// objects first, then the timers that are due. Idle and the timer callbacks may call back into the
// manager, so RemoveIdleable and RemoveTimer only blank an entry, and RunIdle erases the blanks
// after each pass. Between callbacks a timer is found again by its identifier, because adding one
// can move the vector's elements.
struct Timer {
    int32_t fID;
    uint32_t fInterval;
    bool fRepeat;
    uint32_t fDue;
    std::function<void()> fCallback;
};

struct IdleState {
    std::vector<IIdleable*> fIdleables;
    std::vector<Timer> fTimers;
    int32_t fLastID = 0;
};

IdleState& State()
{
    static IdleState sState;
    return sState;
}

// Whether tick inDue has come at inNow (the tick count wraps).
bool IsDue(uint32_t inDue, uint32_t inNow) { return int32_t(inNow - inDue) >= 0; }

}  // namespace

void VIdleManager::AddIdleable(IIdleable* inIdleable)
{
    auto& list = State().fIdleables;
    if (inIdleable != nullptr && std::find(list.begin(), list.end(), inIdleable) == list.end())
        list.push_back(inIdleable);
}

void VIdleManager::RemoveIdleable(IIdleable* inIdleable)
{
    auto& list = State().fIdleables;
    // Nulled rather than erased: RunIdle may be walking the list.
    std::replace(list.begin(), list.end(), inIdleable, static_cast<IIdleable*>(nullptr));
}

int32_t VIdleManager::AddTimer(uint32_t inTicks, bool inRepeat, std::function<void()> inCallback)
{
    IdleState& state = State();
    // With an interval of 0 a repeating timer would be due again within the same tick.
    uint32_t interval = inRepeat ? std::max<uint32_t>(inTicks, 1) : inTicks;
    int32_t id = ++state.fLastID;
    state.fTimers.push_back({id, interval, inRepeat, VTickClock::GetTicks() + interval, std::move(inCallback)});
    return id;
}

void VIdleManager::RemoveTimer(int32_t inID)
{
    for (Timer& timer : State().fTimers)
        if (timer.fID == inID)
            timer.fCallback = nullptr;   // dropped at the next run
}

void VIdleManager::RunIdle()
{
    IdleState& state = State();
    const size_t idleCount = state.fIdleables.size();
    // The count taken beforehand leaves objects added by an Idle call for the next run; the size
    // check covers a Reset that empties the list.
    for (size_t i = 0; i < idleCount && i < state.fIdleables.size(); ++i)
        if (IIdleable* idleable = state.fIdleables[i])
            idleable->Idle();
    state.fIdleables.erase(std::remove(state.fIdleables.begin(), state.fIdleables.end(), nullptr),
                           state.fIdleables.end());

    const uint32_t now = VTickClock::GetTicks();
    // Fixed before the first callback runs, so a timer added by a callback waits for the next call
    // even with 0 ticks.
    std::vector<int32_t> due;
    for (const Timer& timer : state.fTimers)
        if (timer.fCallback && IsDue(timer.fDue, now))
            due.push_back(timer.fID);
    std::stable_sort(due.begin(), due.end(), [&](int32_t a, int32_t b) {
        auto find = [&](int32_t id) {
            return std::find_if(state.fTimers.begin(), state.fTimers.end(), [id](const Timer& t) { return t.fID == id; });
        };
        // The signed difference keeps the order across a wrap: due 0xFFFFFFFE sorts before due 3,
        // as the difference is -5.
        return int32_t(find(a)->fDue - find(b)->fDue) < 0;
    });
    for (int32_t id : due) {
        auto it = std::find_if(state.fTimers.begin(), state.fTimers.end(), [id](const Timer& t) { return t.fID == id; });
        if (it == state.fTimers.end() || !it->fCallback)
            continue;   // removed by an earlier callback
        // Called through a copy, since the callback may remove its own timer or add others, which
        // would destroy or move the stored function.
        std::function<void()> callback = it->fCallback;
        // The next due tick counts from this run, so missed periods are not made up: interval 10,
        // due at 100 but run at 137, gives 147.
        if (it->fRepeat)
            it->fDue = now + it->fInterval;
        else
            it->fCallback = nullptr;
        callback();
    }
    state.fTimers.erase(std::remove_if(state.fTimers.begin(), state.fTimers.end(),
                                       [](const Timer& t) { return !t.fCallback; }),
                        state.fTimers.end());
}

void VIdleManager::Reset()
{
    // The last identifier is kept, so one from before the reset cannot match a newer timer.
    IdleState& state = State();
    state.fIdleables.clear();
    state.fTimers.clear();
}

}  // namespace ovak
