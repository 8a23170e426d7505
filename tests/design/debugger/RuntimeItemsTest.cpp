// The runtime explorer's items of the database's life: each comes back
// unchanged from the stream and JSON forms (a process number above 32767
// only from JSON), compares by its own fields, labels itself, and the
// timing items read the 3-second windows the scheduler and the network
// layer fill while the switch is on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "design/debugger/watch/detail/AWatch.h"
#include "design/debugger/watch/detail/AWatchRuntime.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VStream.h"
#include "platform/ipc/VTimingCounters.h"

using namespace ovak;

namespace {

// The context wraps a null cctLink, so an item passed here has to build its label without a
// process context.
std::string Label(const AWatch& inWatch)
{
    AWatchContext context(static_cast<cctLink*>(nullptr));
    VString text;
    inWatch.GetLabelString(text, context, 0);
    return text.ToStdString();
}

// Reads the value under the same null context as Label. Items that depend on a database context
// must then fall back to a plain value, as the transaction and trigger level items do with "False"
// and "0".
std::string Value(const AWatch& inWatch)
{
    AWatchContext context(static_cast<cctLink*>(nullptr));
    VString text;
    inWatch.GetValueString(text, context, 0);
    return text.ToStdString();
}

// Writes the item to a memory stream, then reopens that same stream for reading, so writing has to
// be closed first. The caller owns the result and must test it for null before use. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value.
std::unique_ptr<AWatch> ThroughStream(const AWatch& inWatch)
{
    VPtrStream stream;
    EXPECT_EQ(stream.OpenWriting(), VE_OK);
    EXPECT_EQ(inWatch.WriteToStreamGeneric(&stream), VE_OK);
    (void)stream.CloseWriting();
    EXPECT_EQ(stream.OpenReading(), VE_OK);
    std::unique_ptr<AWatch> back(AWatch::NewWatchFromStream(&stream));
    (void)stream.CloseReading();
    return back;
}

// The result belongs to the caller and may be null, so each test asserts on it before
// dereferencing it.
std::unique_ptr<AWatch> ThroughJSON(const AWatch& inWatch)
{
    AWatchContext context(static_cast<cctLink*>(nullptr));
    VJSONValue saved;
    inWatch.SaveToJSON(context, saved);
    EXPECT_TRUE(saved.IsObject());
    return std::unique_ptr<AWatch>(AWatch::NewWatchFromJSON(context, saved));
}

// The question is put to inA with inB as the argument, so the order of the arguments decides whose
// IsEqual runs.
bool Equal(const AWatch& inA, const AWatch& inB)
{
    AWatchContext context(static_cast<cctLink*>(nullptr));
    return inA.IsEqual(inB, context);
}

// Turns the timing on for one scope, with the test's own clock. The counters and the switch are
// global, so the destructor must put both back or later tests in the same run would inherit them.
// The clock variable must outlive this object, which keeps only a pointer to it.
class TimingSwitch {
public:
    explicit TimingSwitch(int64_t* inClock)
    {
        // The clock is read through the pointer at each call, so a test moves time on by changing
        // its variable.
        timing_Reset([inClock] { return *inClock; });
        gShowFullCacheStats = true;
    }
    ~TimingSwitch()
    {
        // The switch goes off before the test's clock is replaced.
        gShowFullCacheStats = false;
        timing_Reset();
    }
};

}   // namespace

TEST(RuntimeWatchItems, EachComesBackFromTheStoredFormsAndComparesByItsFields)
{
    struct Case {
        std::unique_ptr<AWatch> fItem;
        std::unique_ptr<AWatch> fOther;   // same type, other fields
        bool fJSON;                       // has a JSON form of its own
    };
    Case cases[] = {
        {std::make_unique<AWatchSet>(VString("$Seen"), 0, 0), std::make_unique<AWatchSet>(VString("Other"), 0, 0),
         true},
        {std::make_unique<AWatchNamedSelection>(VString("<>Picked"), 0, 0),
         std::make_unique<AWatchNamedSelection>(VString("Other"), 0, 0), true},
        {std::make_unique<AWatchLockedRecords>(3), std::make_unique<AWatchLockedRecords>(4), true},
        {std::make_unique<AWatchSemaphore>(VString("Stock"), eSemaphoreRange_Local),
         std::make_unique<AWatchSemaphore>(VString("Stock"), eSemaphoreRange_Global), false},
        {std::make_unique<AWatchProcess>(7), std::make_unique<AWatchProcess>(8), true},
        {std::make_unique<AWatchSchedulerTime>(5), std::make_unique<AWatchSchedulerTime>(4), true},
        {std::make_unique<AWatchTimeInComm>(9), std::make_unique<AWatchTimeInComm>(10), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(Label(*c.fItem));
        std::unique_ptr<AWatch> streamed = ThroughStream(*c.fItem);
        // An assertion, since the lines below dereference the item.
        ASSERT_NE(streamed, nullptr);
        EXPECT_EQ(streamed->GetType(), c.fItem->GetType());
        EXPECT_TRUE(Equal(*streamed, *c.fItem));
        EXPECT_EQ(Label(*streamed), Label(*c.fItem));
        // Both items have the same type, so only their fields can make them differ.
        EXPECT_FALSE(Equal(*c.fOther, *c.fItem));
        if (c.fJSON) {
            std::unique_ptr<AWatch> loaded = ThroughJSON(*c.fItem);
            ASSERT_NE(loaded, nullptr);
            EXPECT_TRUE(Equal(*loaded, *c.fItem));
        }
        std::unique_ptr<AWatch> clone(c.fItem->Clone());
        EXPECT_TRUE(Equal(*clone, *c.fItem));
    }
    // Set names compare without accents or case; semaphore names with them.
    EXPECT_TRUE(Equal(AWatchSet(VString("CAFÉ"), 0, 0), AWatchSet(VString("cafe"), 0, 0)));
    // Both take the default range, which leaves the accent as the only difference.
    EXPECT_FALSE(Equal(AWatchSemaphore(VString("café")), AWatchSemaphore(VString("cafe"))));
    // The names match here, so the type alone must make the items unequal.
    EXPECT_FALSE(Equal(AWatchSet(VString("A"), 0, 0), AWatchNamedSelection(VString("A"), 0, 0)));
}

TEST(RuntimeWatchItems, AProcessNumberAbove32767SurvivesJSONButNotTheStream)
{
    AWatchProcess big(40000);
    std::unique_ptr<AWatch> loaded = ThroughJSON(big);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(static_cast<AWatchProcess*>(loaded.get())->GetNumber(), 40000);
    std::unique_ptr<AWatch> streamed = ThroughStream(big);
    ASSERT_NE(streamed, nullptr);
    // The stream keeps 16 bits of the number: 40000 comes back as 40000 - 65536 = -25536.
    EXPECT_EQ(static_cast<AWatchProcess*>(streamed.get())->GetNumber(), int16_t(40000));
    // A process that no longer exists keeps its number and shows no value.
    EXPECT_EQ(Label(AWatchProcess(31000)).rfind("31000", 1), 1u) << Label(AWatchProcess(31000));
    EXPECT_NE(Label(AWatchProcess(31000)).find("Aborted"), std::string::npos);
    EXPECT_EQ(Value(AWatchProcess(31000)), "");
}

TEST(RuntimeWatchItems, LabelsNameTheirSlotsAndRanges)
{
    EXPECT_EQ(Label(AWatchTimeInComm(0)), "Time in: c_Init");
    EXPECT_EQ(Label(AWatchTimeInComm(29)), "Time in: c_ToggleReject");
    EXPECT_EQ(Label(AWatchTimeInComm(30)), "Time in: c_AltOpen");
    // Slot 30 still has a name and 31 has none: a number past the last name leaves just the
    // prefix.
    EXPECT_EQ(Label(AWatchTimeInComm(31)), "Time in: ");
    EXPECT_EQ(Label(AWatchSchedulerTime(6)), "Time in: sch_KillTask");
    EXPECT_EQ(Label(AWatchSchedulerTime(7)), "Time in: ");
    const std::string local = Label(AWatchSemaphore(VString("Stock"), eSemaphoreRange_Local));
    const std::string global = Label(AWatchSemaphore(VString("Stock"), eSemaphoreRange_Global));
    EXPECT_EQ(global, "Stock");
    EXPECT_NE(local, global);
    // Only the last five characters are compared, so the text before a local semaphore's name is
    // left open. A label shorter than that would make substr throw.
    EXPECT_EQ(local.substr(local.size() - 5), "Stock");
    // A set that is gone shows no records and empty table brackets.
    const std::string gone = Value(AWatchSet(VString("Gone"), 0, 0));
    // Finding "0" at position 0 means that the value starts with it; the rest is only printed on
    // failure.
    EXPECT_EQ(gone.rfind("0", 0), 0u) << gone;
    // Web items show "-" while no web server runs; the file to send nothing.
    std::unique_ptr<AWatch> cache(AWatch::NewWatch(eWatchType_WebCache, eWatchCategory_None));
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(Value(*cache), "-");
    std::unique_ptr<AWatch> hits(AWatch::NewWatch(eWatchType_WebHits, eWatchCategory_None));
    ASSERT_NE(dynamic_cast<AWatchWebNumHits*>(hits.get()), nullptr);
    EXPECT_EQ(Value(*hits), "-");
    EXPECT_EQ(Value(*hits), "-") << "no rate while the server is off";
    // The process state items without the database context they read.
    std::unique_ptr<AWatch> transaction(AWatch::NewWatch(eWatchType_InTransaction, eWatchCategory_None));
    std::unique_ptr<AWatch> triggers(AWatch::NewWatch(eWatchType_TriggerLevel, eWatchCategory_None));
    ASSERT_NE(transaction, nullptr);
    ASSERT_NE(triggers, nullptr);
    EXPECT_EQ(Value(*transaction), "False");
    EXPECT_EQ(Value(*triggers), "0");
    std::unique_ptr<AWatch> file(AWatch::NewWatch(eWatchType_WebFileToSend, eWatchCategory_None));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Value(*file), "");
}

TEST(RuntimeWatchItems, TimingsShowTheLastWindowWhileTheSwitchIsOn)
{
    // Totals cover a 3-second window and are divided down to whole numbers: 4500000 microseconds
    // are 4500 ms, so 1500 ms/s, and 30 calls give 10. With 2999 microseconds and 2 calls both
    // results drop to 0, yet the text is not "-", which stands for no activity. The last total
    // does not fit in 32 bits.
    struct Case {
        int64_t fMicroseconds;
        int64_t fCalls;
        const char* fText;
    } cases[] = {
        {0, 0, "-"},
        {4500000, 30, "1 500 ms/s (10 calls)"},
        {2999, 2, "0 ms/s (0 calls)"},
        {3000000000, 3, "1 000 000 ms/s (1 calls)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AWatch_TimingText(c.fMicroseconds, c.fCalls).ToStdString(), c.fText);

    // In milliseconds, so adding 3000 passes one whole window.
    int64_t now = 1000;
    // Off: nothing is counted.
    timing_Reset([&now] { return now; });
    timing_Add(ETimingFamily::kScheduler, 1, 500);
    now += 3000;
    // The clock has already passed a full window, so the zero below does not come from a window
    // still open.
    timing_Roll();
    EXPECT_EQ(gSchedulerCalls[1].load(), 0);
    {
        TimingSwitch on(&now);
        // 30 calls of 150000 microseconds add up to 4500000, the second case of the table above.
        for (int i = 0; i < 30; ++i)
            timing_Add(ETimingFamily::kComm, 9, 150000);
        timing_Add(ETimingFamily::kComm, 31, 5);   // no such slot
        EXPECT_EQ(Value(AWatchTimeInComm(9)), "-") << "the window is not over yet";
        now += 3000;
        // No timing_Roll is called here: reading the value once the clock has moved is enough to
        // show the finished window.
        EXPECT_EQ(Value(AWatchTimeInComm(9)), "1 500 ms/s (10 calls)");
        EXPECT_EQ(Value(AWatchTimeInComm(10)), "-");
        // A window without activity shows "-" again.
        now += 3000;
        EXPECT_EQ(Value(AWatchTimeInComm(9)), "-");
    }
    // The block's end has destroyed the TimingSwitch, which turned the switch off.
    EXPECT_FALSE(gShowFullCacheStats.load());
}
