// The gate of connections without a login: an address over its share loses
// its oldest connection to a newcomer, a full gate the oldest of the address
// holding the most, a deadline closes a connection that did not log in (one
// that left, or was prolonged, stays), and a stopping gate closes them all.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/network/VPreLoginGate.h"

using namespace ovak;

namespace {

// The connections the gate closed, by name.
struct GateClosed {
    std::mutex fLock;
    std::condition_variable fEvent;
    std::multiset<std::string> fNames;
    VPreLoginGate::Closer Closer(const std::string& inName)
    {
        return [this, inName] {
            std::lock_guard<std::mutex> lock(fLock);
            fNames.insert(inName);
            fEvent.notify_all();
        };
    }
    bool Has(const std::string& inName)
    {
        std::lock_guard<std::mutex> lock(fLock);
        return fNames.count(inName) != 0;
    }
    bool WaitFor(const std::string& inName)
    {
        std::unique_lock<std::mutex> lock(fLock);
        return fEvent.wait_for(lock, std::chrono::seconds(10), [&] { return fNames.count(inName) != 0; });
    }
};

TEST(PreLoginGate, ANewcomerAlwaysGetsInAndTheOldestGoes)
{
    GateClosed closed;
    VPreLoginGate gate(2, 4, 60000);
    const uint64_t a1 = gate.Admit("10.0.0.1", closed.Closer("a1"));
    (void)gate.Admit("10.0.0.1", closed.Closer("a2"));
    (void)gate.Admit("10.0.0.2", closed.Closer("b1"));
    // Over its share: the address's oldest goes, the others stay.
    (void)gate.Admit("10.0.0.1", closed.Closer("a3"));
    EXPECT_TRUE(closed.Has("a1"));
    EXPECT_FALSE(gate.IsWaiting(a1));
    EXPECT_EQ(gate.CountWaiting("10.0.0.1"), 2u);
    EXPECT_EQ(gate.CountWaiting("10.0.0.2"), 1u);
    // Full: the oldest of the address that holds the most goes.
    (void)gate.Admit("10.0.0.2", closed.Closer("b2"));
    (void)gate.Admit("10.0.0.3", closed.Closer("c1"));
    EXPECT_TRUE(closed.Has("a2"));
    EXPECT_FALSE(closed.Has("b1"));
    EXPECT_EQ(gate.CountWaiting(), 4u);
    EXPECT_EQ(gate.CountClosed(), 2u);
    // A flood from one address cycles through its own share.
    for (int i = 0; i < 1000; ++i)
        (void)gate.Admit("10.0.0.9", closed.Closer("flood"));
    EXPECT_EQ(gate.CountWaiting("10.0.0.9"), 2u);
    EXPECT_LE(gate.CountWaiting(), 4u);
    const uint64_t honest = gate.Admit("10.0.0.9", closed.Closer("honest"));
    EXPECT_TRUE(gate.IsWaiting(honest));
}

// Handlers reach the gate on workers, in any order: older and newer are
// judged by the order the connections came. The last to come stays though
// its handler is the first to reach the gate; one that came before every
// waiting connection of its full address is the one closed.
TEST(PreLoginGate, OlderAndNewerGoByTheOrderConnectionsCame)
{
    GateClosed closed;
    VPreLoginGate gate(2, 8, 60000);
    const uint64_t first = VPreLoginGate::NextArrival();
    const uint64_t second = VPreLoginGate::NextArrival();
    const uint64_t third = VPreLoginGate::NextArrival();
    const uint64_t last = VPreLoginGate::NextArrival();
    const uint64_t honest = gate.Admit("10.0.0.1", closed.Closer("last"), last);
    EXPECT_EQ(honest, last);
    EXPECT_NE(gate.Admit("10.0.0.1", closed.Closer("third"), third), 0u);
    // Full: the second came before both waiting ones, so it goes itself.
    EXPECT_EQ(gate.Admit("10.0.0.1", closed.Closer("second"), second), 0u);
    EXPECT_TRUE(closed.Has("second"));
    EXPECT_EQ(gate.Admit("10.0.0.1", closed.Closer("first"), first), 0u);
    EXPECT_TRUE(gate.IsWaiting(honest));
    EXPECT_FALSE(closed.Has("last"));
    EXPECT_FALSE(closed.Has("third"));
    // A newcomer without a place of its own comes after all of them: the
    // oldest waiting one (the third) goes, the last stays.
    (void)gate.Admit("10.0.0.1", closed.Closer("new"));
    EXPECT_TRUE(closed.Has("third"));
    EXPECT_TRUE(gate.IsWaiting(honest));
    EXPECT_EQ(gate.CountWaiting("10.0.0.1"), 2u);
}

TEST(PreLoginGate, TheDeadlineClosesWhoDidNotLogIn)
{
    GateClosed closed;
    VPreLoginGate gate(10, 10, 100);
    (void)gate.Admit("10.0.0.1", closed.Closer("idle"));
    const uint64_t logged = gate.Admit("10.0.0.1", closed.Closer("logged"));
    const uint64_t slow = gate.Admit("10.0.0.1", closed.Closer("slow"));
    gate.Leave(logged);
    gate.Prolong(slow, 60000);
    EXPECT_TRUE(closed.WaitFor("idle"));
    EXPECT_FALSE(closed.Has("logged"));
    EXPECT_FALSE(closed.Has("slow"));
    EXPECT_TRUE(gate.IsWaiting(slow));
    // A stopping gate closes everyone still waiting.
    gate.CloseAll();
    EXPECT_TRUE(closed.Has("slow"));
    EXPECT_EQ(gate.CountWaiting(), 0u);
    // Leaving twice, or with no ticket, changes nothing.
    gate.Leave(slow);
    gate.Leave(0);
}

}   // namespace
