// The gate of the connections without a login (see VPreLoginGate.h): the
// table by ticket and the watch that closes them at their deadline.
#include "platform/network/VPreLoginGate.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace ovak {

namespace {

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}   // namespace

VPreLoginGate::VPreLoginGate(size_t inPerAddress, size_t inTotal, int32_t inDeadlineMs)
    : fPerAddress(std::max<size_t>(inPerAddress, 1)), fTotal(std::max<size_t>(inTotal, 1)),
      fDeadlineMs(std::max(inDeadlineMs, 1))
{}

VPreLoginGate::~VPreLoginGate() { CloseAll(); }

void VPreLoginGate::_Close(std::map<uint64_t, Entry>::iterator inEntry)
{
    if (inEntry->second.fCloser)
        inEntry->second.fCloser();
    auto count = fByAddress.find(inEntry->second.fAddress);
    if (count != fByAddress.end() && --count->second == 0)
        fByAddress.erase(count);
    fEntries.erase(inEntry);
    ++fClosed;
}

void VPreLoginGate::_CloseOldestOf(const std::string& inAddress)
{
    for (auto it = fEntries.begin(); it != fEntries.end(); ++it) {
        if (it->second.fAddress == inAddress) {
            _Close(it);
            return;
        }
    }
}

uint64_t VPreLoginGate::NextArrival()
{
    static std::atomic<uint64_t> sNext{1};
    return sNext.fetch_add(1);
}

uint64_t VPreLoginGate::Admit(const std::string& inAddress, Closer inCloser, uint64_t inArrival)
{
    const uint64_t ticket = inArrival != 0 ? inArrival : NextArrival();
    std::lock_guard<std::mutex> lock(fLock);
    if (fStopping) {
        // A server that stops takes no one: the newcomer is closed at once.
        if (inCloser)
            inCloser();
        return 0;
    }
    if (!fWatch.joinable())
        fWatch = std::thread([this] { _Watch(); });
    auto mine = fByAddress.find(inAddress);
    if (mine != fByAddress.end() && mine->second >= fPerAddress) {
        // A connection that came before every waiting one of its address is
        // itself the oldest: it is the one closed.
        const auto first = std::find_if(fEntries.begin(), fEntries.end(),
                                        [&inAddress](const auto& e) { return e.second.fAddress == inAddress; });
        if (first != fEntries.end() && first->first > ticket) {
            ++fClosed;
            if (inCloser)
                inCloser();
            return 0;
        }
        _CloseOldestOf(inAddress);
    } else if (fEntries.size() >= fTotal) {
        auto most = std::max_element(fByAddress.begin(), fByAddress.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
        if (most != fByAddress.end())
            _CloseOldestOf(std::string(most->first));
    }
    fEntries.emplace(ticket, Entry{inAddress, NowMs() + fDeadlineMs, std::move(inCloser)});
    ++fByAddress[inAddress];
    // The watch sleeps until the nearest deadline: a newcomer may be nearer.
    fWake.notify_all();
    return ticket;
}

void VPreLoginGate::Leave(uint64_t inTicket)
{
    std::lock_guard<std::mutex> lock(fLock);
    auto it = fEntries.find(inTicket);
    if (it == fEntries.end())
        return;
    auto count = fByAddress.find(it->second.fAddress);
    if (count != fByAddress.end() && --count->second == 0)
        fByAddress.erase(count);
    fEntries.erase(it);
}

bool VPreLoginGate::IsWaiting(uint64_t inTicket) const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fEntries.count(inTicket) != 0;
}

void VPreLoginGate::Prolong(uint64_t inTicket, int32_t inMilliseconds)
{
    std::lock_guard<std::mutex> lock(fLock);
    auto it = fEntries.find(inTicket);
    if (it != fEntries.end())
        it->second.fDue = NowMs() + std::max(inMilliseconds, 1);
}

void VPreLoginGate::SetLimits(size_t inPerAddress, size_t inTotal)
{
    std::lock_guard<std::mutex> lock(fLock);
    fPerAddress = std::max<size_t>(inPerAddress, 1);
    fTotal = std::max<size_t>(inTotal, 1);
}

void VPreLoginGate::SetDeadline(int32_t inMilliseconds)
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        fDeadlineMs = std::max(inMilliseconds, 1);
    }
    fWake.notify_all();
}

int32_t VPreLoginGate::GetDeadline() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fDeadlineMs;
}

size_t VPreLoginGate::CountWaiting() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fEntries.size();
}

size_t VPreLoginGate::CountWaiting(const std::string& inAddress) const
{
    std::lock_guard<std::mutex> lock(fLock);
    auto it = fByAddress.find(inAddress);
    return it != fByAddress.end() ? it->second : 0;
}

uint64_t VPreLoginGate::CountClosed() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fClosed;
}

void VPreLoginGate::CloseAll()
{
    std::thread watch;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStopping = true;
        while (!fEntries.empty())
            _Close(fEntries.begin());
        watch.swap(fWatch);
    }
    fWake.notify_all();
    if (watch.joinable())
        watch.join();
    std::lock_guard<std::mutex> lock(fLock);
    fStopping = false;
}

void VPreLoginGate::_Watch()
{
    std::unique_lock<std::mutex> lock(fLock);
    while (!fStopping) {
        if (fEntries.empty()) {
            fWake.wait(lock);
            continue;
        }
        // The gate holds a bounded number of connections: a scan finds the
        // nearest deadline.
        const int64_t now = NowMs();
        auto nearest = std::min_element(fEntries.begin(), fEntries.end(),
                                        [](const auto& a, const auto& b) { return a.second.fDue < b.second.fDue; });
        if (nearest->second.fDue <= now) {
            _Close(nearest);
            continue;
        }
        fWake.wait_for(lock, std::chrono::milliseconds(nearest->second.fDue - now));
    }
}

}   // namespace ovak
