// The failed-login schedule (see VLoginTempo.h): a table of counts by key.
#include "platform/ipc/VLoginTempo.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

uint32_t realTicks()
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(static_cast<uint64_t>(ms.count()) * 60 / 1000);
}

// A short sleep that hands the run token to the other processes meanwhile.
void realYield() { VTask::Sleep(50); }

struct Count {
    int32_t fFailures = 0;
    uint32_t fFirst = 0;     // the tick of the count's first failure
    uint32_t fWaitEnd = 0;   // while fWaiting, the tick its wait ends
    bool fWaiting = false;
    int32_t fUnderWay = 0;   // checks that took their turn
};

std::atomic<VLoginTempo::Clock> sClock{&realTicks};
std::atomic<VLoginTempo::Yield> sYield{&realYield};
std::mutex sLock;
std::unordered_map<std::string, Count>& Table()
{
    static std::unordered_map<std::string, Count> sTable;
    return sTable;
}

// The unsigned differences stay right across a wrap of the clock.
bool IsWaiting(Count& ioCount, uint32_t inNow)
{
    if (ioCount.fWaiting && int32_t(ioCount.fWaitEnd - inNow) <= 0)
        ioCount.fWaiting = false;
    return ioCount.fWaiting;
}

bool IsIdle(Count& ioCount, uint32_t inNow)
{
    return ioCount.fUnderWay == 0 && !IsWaiting(ioCount, inNow) &&
           (ioCount.fFailures == 0 || inNow - ioCount.fFirst > VLoginTempo::kWindowTicks);
}

// Keeps the table within its bound: an idle key counts for nothing more
// than a fresh one would, so idle keys go first.
void Prune(std::unordered_map<std::string, Count>& ioTable, uint32_t inNow)
{
    if (ioTable.size() < VLoginTempo::kMaxKeys)
        return;
    for (auto it = ioTable.begin(); it != ioTable.end();) {
        if (IsIdle(it->second, inNow))
            it = ioTable.erase(it);
        else
            ++it;
    }
    if (ioTable.size() < VLoginTempo::kMaxKeys)
        return;
    // Still full within one window: the oldest half of those with nothing
    // under way goes.
    std::vector<std::pair<uint32_t, std::string>> ages;
    ages.reserve(ioTable.size());
    for (const auto& [key, count] : ioTable)
        if (count.fUnderWay == 0)
            ages.emplace_back(inNow - count.fFirst, key);
    std::sort(ages.begin(), ages.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < ages.size() / 2; ++i)
        ioTable.erase(ages[i].second);
}

// One failure under a key: the third quick one makes the key wait. Answers
// whether this failure waits (under the lock).
bool CountFailure(Count& ioCount, uint32_t inNow)
{
    const int32_t before = ioCount.fFailures++;
    if (before == 0)
        ioCount.fFirst = inNow;
    if (before < VLoginTempo::kQuickFailures)
        return false;
    const bool quick = inNow - ioCount.fFirst <= VLoginTempo::kWindowTicks;
    ioCount.fFailures = 0;
    if (!quick)
        return false;
    ioCount.fWaiting = true;
    ioCount.fWaitEnd = inNow + VLoginTempo::kWaitTicks;
    return true;
}

uint32_t WaitFrom(uint32_t inStart, const VLoginTempo::GiveUp& inGiveUp)
{
    const VLoginTempo::Clock clock = sClock.load();
    const VLoginTempo::Yield yield = sYield.load();
    while (clock() - inStart < VLoginTempo::kWaitTicks) {
        if (inGiveUp && inGiveUp())
            break;
        yield();
    }
    return clock() - inStart;
}

uint32_t Fail(std::initializer_list<std::string> inKeys, bool inTookTurn, const VLoginTempo::GiveUp& inGiveUp)
{
    bool wait = false;
    uint32_t now = 0;
    {
        std::lock_guard<std::mutex> guard(sLock);
        auto& table = Table();
        now = sClock.load()();
        Prune(table, now);
        for (const std::string& key : inKeys) {
            if (key.empty())
                continue;
            Count& count = table[key];
            if (inTookTurn && count.fUnderWay > 0)
                --count.fUnderWay;
            if (CountFailure(count, now))
                wait = true;
        }
    }
    return wait ? WaitFrom(now, inGiveUp) : 0;
}

}   // namespace

void VLoginTempo::SetClockAndYield(Clock inClock, Yield inYield)
{
    sClock.store(inClock != nullptr ? inClock : &realTicks);
    sYield.store(inYield != nullptr ? inYield : &realYield);
}

void VLoginTempo::Reset()
{
    std::lock_guard<std::mutex> guard(sLock);
    Table().clear();
}

size_t VLoginTempo::CountKeys()
{
    std::lock_guard<std::mutex> guard(sLock);
    return Table().size();
}

uint32_t VLoginTempo::Failed(std::initializer_list<std::string> inKeys, const GiveUp& inGiveUp)
{
    return Fail(inKeys, false, inGiveUp);
}

bool VLoginTempo::TakeTurn(std::initializer_list<std::string> inKeys, const GiveUp& inGiveUp, uint32_t inMaxTicks)
{
    const Clock clock = sClock.load();
    const Yield yield = sYield.load();
    const uint32_t start = clock();
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(sLock);
            auto& table = Table();
            const uint32_t now = clock();
            Prune(table, now);
            bool free = true;
            for (const std::string& key : inKeys) {
                if (key.empty())
                    continue;
                auto it = table.find(key);
                if (it == table.end())
                    continue;
                Count& count = it->second;
                // A count whose window passed starts again at its next failure.
                const int32_t failures = count.fFailures > 0 && now - count.fFirst > kWindowTicks ? 0 : count.fFailures;
                if (IsWaiting(count, now) || failures + count.fUnderWay > kQuickFailures)
                    free = false;
            }
            if (free) {
                for (const std::string& key : inKeys)
                    if (!key.empty())
                        ++table[key].fUnderWay;
                return true;
            }
            if (now - start >= inMaxTicks)
                return false;
        }
        if (inGiveUp && inGiveUp())
            return false;
        yield();
    }
}

uint32_t VLoginTempo::Checked(std::initializer_list<std::string> inKeys, bool inSucceeded, const GiveUp& inGiveUp)
{
    if (!inSucceeded)
        return Fail(inKeys, true, inGiveUp);
    std::lock_guard<std::mutex> guard(sLock);
    auto& table = Table();
    for (const std::string& key : inKeys) {
        auto it = key.empty() ? table.end() : table.find(key);
        if (it != table.end() && it->second.fUnderWay > 0)
            --it->second.fUnderWay;
    }
    return 0;
}

}   // namespace ovak
