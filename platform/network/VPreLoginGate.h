// The connections of a server that have not logged in yet, by peer address,
// so that strangers cannot exhaust the server before any login: each is
// closed once its deadline passes without a login, an address holds at most
// its share of them, and the whole gate at most its total. A newcomer is
// always let in: over an address's share the oldest connection of that
// address is closed, over the total the oldest of the address that holds
// the most. A flood from one address thus cycles through its own share and
// never keeps an honest client out, and the descriptors and threads that
// connections without a login hold stay bounded.
// Thread rule: any task; one lock guards the table, and the closers run
// under it (a closer only wakes its connection: it must not wait, nor call
// the gate). A connection's owner keeps it alive until it has left the gate.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace ovak {

class VPreLoginGate {
public:
    using Closer = std::function<void()>;   // ends the connection from another thread

    VPreLoginGate(size_t inPerAddress, size_t inTotal, int32_t inDeadlineMs);
    ~VPreLoginGate();
    VPreLoginGate(const VPreLoginGate&) = delete;
    VPreLoginGate& operator=(const VPreLoginGate&) = delete;

    // Let in a connection from the address; answers its ticket (never 0),
    // or 0 when the connection itself was closed. May close older
    // connections to keep the limits. inArrival is the connection's place in
    // the order connections came (NextArrival, taken when it was accepted);
    // 0 takes one now. Older and newer are judged by it, so a connection
    // whose handler reaches the gate late is not taken for a newcomer.
    uint64_t Admit(const std::string& inAddress, Closer inCloser, uint64_t inArrival = 0);
    // The next place in the order connections come, for every gate and
    // listener of the process.
    static uint64_t NextArrival();
    // The connection logged in, or ended: off the gate (a ticket already
    // gone, or 0, changes nothing).
    void Leave(uint64_t inTicket);
    // Whether the connection is still waiting for its login (false once it
    // left, or was closed by the gate).
    bool IsWaiting(uint64_t inTicket) const;
    // Moves the connection's deadline to this many milliseconds from now
    // (a login that came in time and waits for its check).
    void Prolong(uint64_t inTicket, int32_t inMilliseconds);

    // Limits, read at each admission; the deadline of the connections
    // admitted from then on.
    void SetLimits(size_t inPerAddress, size_t inTotal);
    void SetDeadline(int32_t inMilliseconds);
    int32_t GetDeadline() const;
    size_t CountWaiting() const;
    size_t CountWaiting(const std::string& inAddress) const;
    // How many connections the gate closed (deadline or limits) since it was made.
    uint64_t CountClosed() const;
    // Closes every waiting connection and stops the watch (a server stopping).
    void CloseAll();

private:
    struct Entry {
        std::string fAddress;
        int64_t fDue = 0;   // the deadline, steady milliseconds
        Closer fCloser;
    };
    void _Close(std::map<uint64_t, Entry>::iterator inEntry);
    void _CloseOldestOf(const std::string& inAddress);
    void _Watch();

    mutable std::mutex fLock;
    std::condition_variable fWake;
    std::map<uint64_t, Entry> fEntries;         // by ticket, so oldest first
    std::map<std::string, size_t> fByAddress;   // waiting connections per address
    uint64_t fClosed = 0;
    size_t fPerAddress;
    size_t fTotal;
    int32_t fDeadlineMs;
    bool fStopping = false;
    std::thread fWatch;   // started with the first admission
};

}   // namespace ovak
