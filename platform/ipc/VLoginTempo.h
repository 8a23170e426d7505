// The slowdown of failed password checks, one schedule for every road that
// checks a password (the language's password commands, the server's process
// login and identity request, the SQL service's login): the third failure
// of a key within 600 ticks (10 seconds) of its first waits 600 ticks before
// it is answered, and the key's count starts again. Keys are the caller's:
// the password commands count under one key, the servers under the user's
// name and under the peer's address, so that neither many names from one
// address nor one name from many addresses goes faster.
// A server checks many connections at once, so it also takes a turn before
// each check: while a key serves its wait, or while its failures and the
// checks under way would make the third failure, the next check of that key
// waits. Parallel guesses thus go no faster than one after the other.
// Thread rule: any task; the table is under a lock of its own, and the waits
// hold no lock (they yield, so the other processes run meanwhile).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace ovak {

class VLoginTempo {
public:
    using Clock = uint32_t (*)();   // ticks (1/60 s)
    using Yield = void (*)();       // one step of the wait; gives way to other processes
    // Asked at each step of a wait: true ends it at once (the connection
    // went). Null: never.
    using GiveUp = std::function<bool()>;

    // The schedule, read by every caller and by the tests.
    static constexpr uint32_t kWindowTicks = 600;   // the failures counted together
    static constexpr uint32_t kWaitTicks = 600;     // 10,000 ms
    static constexpr int32_t kQuickFailures = 2;    // answered at once within the window
    // The longest a server's check waits for its turn.
    static constexpr uint32_t kMaxTurnTicks = 2 * kWaitTicks;

    // A failure counted under each key (empty keys are left out); waits when
    // the schedule asks it of any of them. Answers the ticks it waited.
    static uint32_t Failed(std::initializer_list<std::string> inKeys, const GiveUp& inGiveUp = nullptr);
    // A server's check: waits for the keys' turn (at most inMaxTicks, or
    // until inGiveUp says so), then counts the check as under way; false
    // when no turn came (nothing is counted, nothing is to be checked).
    [[nodiscard]] static bool TakeTurn(std::initializer_list<std::string> inKeys, const GiveUp& inGiveUp = nullptr,
                                       uint32_t inMaxTicks = kMaxTurnTicks);
    // The check taken with TakeTurn ended: a failure is counted (and may
    // wait, as Failed), a success only gives its turn back. Answers the
    // ticks it waited.
    static uint32_t Checked(std::initializer_list<std::string> inKeys, bool inSucceeded,
                            const GiveUp& inGiveUp = nullptr);
    // The key of a user name and of a peer address, for the servers.
    static std::string UserKey(const std::string& inUserName) { return "user:" + inUserName; }
    static std::string AddressKey(const std::string& inAddress) { return "addr:" + inAddress; }
    // Forgets every count (tests).
    static void Reset();
    // How many keys hold a count (the table stays bounded).
    static size_t CountKeys();
    // Tests replace the clock and the yield (null: the real ones).
    static void SetClockAndYield(Clock inClock, Yield inYield);

    // The most keys kept: past it, keys with nothing under way whose window
    // has passed go first, then the oldest of those with nothing under way.
    static constexpr size_t kMaxKeys = 16384;
};

}   // namespace ovak
