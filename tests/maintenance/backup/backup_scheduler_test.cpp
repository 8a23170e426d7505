// The schedule on a fake clock for every frequency, the postponement of an
// unchanged data file, the retries and the stop after too many tries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "maintenance/detail/VBackupHistory.h"
#include "maintenance/VBackupRun.h"
#include "maintenance/VBackupScheduler.h"
#include "tests/support/ScopedEnv.h"

using namespace ovak;

namespace {

// The scheduler gets the address of this clock, so a test moves time by writing fNow and the next
// call sees the new time without any sleep.
class FakeClock : public IBackupClock {
public:
    VTime Now() const override { return fNow; }
    VTime fNow;
};

// The fields are local time, so the instant they give depends on the TZ value set for the suite.
// Call it only from test bodies or SetUp, which run after SetUpTestSuite; a static VTime built
// with it would use the machine's own zone.
VTime At(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    VTime t;
    t.FromLocalTime(y, mo, d, h, mi, s, ms);
    return t;
}

std::string Text(const VTime& inTime) { return BackupTimeText(inTime).ToStdString(); }

// A new fixture object is built for each test, so clock, scheduler and preferences start afresh.
// fClock is declared before fScheduler so that it is built first and destroyed last, because the
// scheduler is handed its address.
class BackupScheduler : public ::testing::Test {
protected:
    // The Paris rules written out (no zone database is needed), for the
    // suite only.
    static void SetUpTestSuite()
    {
        // Standard time is UTC+1 and summer time runs from the last Sunday of March to the last
        // Sunday of October. In 2024 the spring change falls on March 31, which the summer time
        // case below relies on. The C library picks up the new value at the tzset call.
        sZone = new testsupport::ScopedEnv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        ::tzset();
    }
    static void TearDownTestSuite()
    {
        // The object has to go before the tzset call below, so that the C library rereads TZ as it
        // stands afterwards.
        delete sZone;
        sZone = nullptr;
        ::tzset();
    }
    static inline testsupport::ScopedEnv* sZone = nullptr;
    FakeClock fClock;
    VBackupScheduler fScheduler{&fClock};
    VBackupPrefValues fPrefs;
};

TEST_F(BackupScheduler, NextBackupForEachFrequency)
{
    // fSet is a plain function pointer, so the lambdas in the table cannot capture anything; they
    // work only on the preferences passed in.
    struct Case {
        const char* fWhat;
        void (*fSet)(VBackupPrefValues&);
        VTime fLastStart;
        VTime fNow;
        const char* fNext;
    };
    const Case cases[] = {
        {"hourly every 2 from 08:30",
         [](VBackupPrefValues& p) {
             // The slots run 08:30, 10:30, 12:30, counted from the start time and not from the
             // last backup, so a start at 11:10 leads to 12:30 and not 13:10.
             p.fFrequency = kBackupFrequency_Hourly;
             p.fHourlyEvery = 2;
             p.fHourlyStart = 8 * 3600 + 30 * 60;
         },
         At(2024, 3, 7, 11, 10), At(2024, 3, 7, 11, 20), "2024-03-07 12:30:00"},
        {"hourly every 0 counts as 1",
         [](VBackupPrefValues& p) {
             p.fFrequency = kBackupFrequency_Hourly;
             p.fHourlyEvery = 0;
             p.fHourlyStart = 15 * 60;
         },
         At(2024, 3, 7, 23, 40), At(2024, 3, 7, 23, 41), "2024-03-08 00:15:00"},
        {"daily at 03:00 just after 03:00",
         [](VBackupPrefValues& p) {
             // The last start is 400 ms past the slot, so the slot of March 7 counts as used and
             // the next one is a day later.
             p.fFrequency = kBackupFrequency_Daily;
             p.fDailyStart = 3 * 3600;
         },
         At(2024, 3, 7, 3, 0, 0, 400), At(2024, 3, 7, 4, 0), "2024-03-08 03:00:00"},
        {"daily across the change to summer time",
         [](VBackupPrefValues& p) {
             // Only 23 hours lie between the two 04:00 slots, as the clock jumps from 02:00 to
             // 03:00 on March 31. Adding 86400 seconds to the slot would give 05:00, so the step
             // has to be made on the calendar day.
             p.fFrequency = kBackupFrequency_Daily;
             p.fDailyEvery = 1;
             p.fDailyStart = 4 * 3600;
         },
         At(2024, 3, 30, 4, 0, 1), At(2024, 3, 30, 5, 0), "2024-03-31 04:00:00"},
        {"weekly Wednesday from Monday",
         [](VBackupPrefValues& p) {
             p.fFrequency = kBackupFrequency_Weekly;
             (void)p.EnableBackupOnDay(3, true);
             (void)p.SetStartTimeOnDay(3, 10 * 3600);
         },
         At(2024, 3, 4, 9, 0), At(2024, 3, 4, 9, 5), "2024-03-06 10:00:00"},
        {"weekly Wednesday from Wednesday 11:00",
         [](VBackupPrefValues& p) {
             // At 11:00 the 10:00 slot of the same Wednesday is over, so the result moves a full
             // week, from March 6 to March 13.
             p.fFrequency = kBackupFrequency_Weekly;
             (void)p.EnableBackupOnDay(3, true);
             (void)p.SetStartTimeOnDay(3, 10 * 3600);
         },
         At(2024, 3, 6, 11, 0), At(2024, 3, 6, 11, 5), "2024-03-13 10:00:00"},
        {"weekly: today before its start time",
         [](VBackupPrefValues& p) {
             p.fFrequency = kBackupFrequency_Weekly;
             (void)p.EnableBackupOnDay(3, true);
             (void)p.SetStartTimeOnDay(3, 10 * 3600);
         },
         At(2024, 3, 6, 8, 0), At(2024, 3, 6, 8, 1), "2024-03-06 10:00:00"},
        {"weekly every 2 from Saturday, Monday only",
         [](VBackupPrefValues& p) {
             // March 9 is a Saturday. With a step of two weeks, Monday March 11 is passed over and
             // March 18 is taken.
             p.fFrequency = kBackupFrequency_Weekly;
             p.fWeeklyEvery = 2;
             (void)p.EnableBackupOnDay(1, true);
             (void)p.SetStartTimeOnDay(1, 7 * 3600);
         },
         At(2024, 3, 9, 12, 0), At(2024, 3, 9, 12, 1), "2024-03-18 07:00:00"},
        {"weekly with no day enabled",
         [](VBackupPrefValues& p) {
             // Even with no day enabled a date comes back: Monday March 18, at the 06:00 stored
             // for day 1, and not the nearer Monday, March 11.
             p.fFrequency = kBackupFrequency_Weekly;
             (void)p.SetStartTimeOnDay(1, 6 * 3600);
         },
         At(2024, 3, 6, 12, 0), At(2024, 3, 6, 12, 1), "2024-03-18 06:00:00"},
        {"monthly day 31 in a 30-day month",
         [](VBackupPrefValues& p) {
             // Day 31 is cut to the length of the month, so April gives the 30th instead of
             // running over into May 1.
             p.fFrequency = kBackupFrequency_Monthly;
             p.fMonthlyDay = 31;
             p.fMonthlyStart = 22 * 3600;
         },
         At(2024, 4, 2, 10, 0), At(2024, 4, 2, 10, 1), "2024-04-30 22:00:00"},
        {"monthly last day from June 30 at the start time",
         [](VBackupPrefValues& p) {
             // A slot equal to the last start does not count as next, so June 30 20:00 leads to
             // July. The last day is worked out anew for that month, giving 31 and not 30.
             p.fFrequency = kBackupFrequency_Monthly;
             p.fMonthlyDay = kBackupLastDayOfMonth;
             p.fMonthlyStart = 20 * 3600;
         },
         At(2024, 6, 30, 20, 0), At(2024, 6, 30, 20, 1), "2024-07-31 20:00:00"},
        {"monthly last day of a leap February",
         [](VBackupPrefValues& p) {
             p.fFrequency = kBackupFrequency_Monthly;
             p.fMonthlyDay = kBackupLastDayOfMonth;
             p.fMonthlyStart = 1 * 3600;
         },
         At(2024, 1, 31, 2, 0), At(2024, 1, 31, 2, 1), "2024-02-29 01:00:00"},
        {"monthly every 3 across the year",
         [](VBackupPrefValues& p) {
             // November 5 is already past on November 20, so three months are added to November,
             // which gives February of the next year.
             p.fFrequency = kBackupFrequency_Monthly;
             p.fMonthlyEvery = 3;
             p.fMonthlyDay = 5;
             p.fMonthlyStart = 9 * 3600;
         },
         At(2024, 11, 20, 9, 0), At(2024, 11, 20, 9, 1), "2025-02-05 09:00:00"},
    };
    for (const Case& c : cases) {
        // Each lambda sets only the fields its case needs, so the preferences must be new each
        // time. Otherwise the Monday enabled in one case would still be on in the case with no day
        // enabled.
        VBackupPrefValues prefs;
        c.fSet(prefs);
        fClock.fNow = c.fNow;
        // A new scheduler is needed for each row because StartScheduler keeps the later of two
        // last starts. The rows are not in date order: after March 30, a shared scheduler would
        // ignore March 4.
        VBackupScheduler scheduler(&fClock);
        scheduler.StartScheduler(c.fLastStart);
        EXPECT_EQ(Text(scheduler.ComputeNextScheduledBackup(prefs)), c.fNext) << c.fWhat;
    }
    fPrefs.fFrequency = kBackupFrequency_Never;
    EXPECT_TRUE(fScheduler.ComputeNextScheduledBackup(fPrefs).IsNullDate());
}

TEST_F(BackupScheduler, IsTimeToStartFollowsTheClockAndTheFlags)
{
    fPrefs.fFrequency = kBackupFrequency_Daily;
    fPrefs.fDailyStart = 3 * 3600;
    fClock.fNow = At(2024, 3, 7, 12, 0);
    EXPECT_FALSE(fScheduler.IsTimeToStart(fPrefs));   // off
    fScheduler.SetForceBackup(true);
    EXPECT_TRUE(fScheduler.IsTimeToStart(fPrefs));   // forced, even off
    fScheduler.SetForceBackup(false);
    // A null time means that no earlier backup is known, which makes a backup due at once,
    // although 03:00 is long past at noon.
    fScheduler.StartScheduler(VTime());
    EXPECT_TRUE(fScheduler.IsTimeToStart(fPrefs));   // never backed up
    fScheduler.StartScheduler(At(2024, 3, 7, 3, 0, 5));
    EXPECT_FALSE(fScheduler.IsTimeToStart(fPrefs));
    fClock.fNow = At(2024, 3, 8, 2, 59, 59);
    EXPECT_FALSE(fScheduler.IsTimeToStart(fPrefs));
    fClock.fNow = At(2024, 3, 8, 3, 0, 5);
    EXPECT_TRUE(fScheduler.IsTimeToStart(fPrefs));
    // An earlier history time does not move the last start back.
    fScheduler.StartScheduler(At(2024, 3, 1, 3, 0));
    EXPECT_EQ(Text(fScheduler.GetLastStart()), "2024-03-07 03:00:05");
    // The clock still stands where the daily schedule was due, so the frequency alone turns the
    // answer to false.
    fPrefs.fFrequency = kBackupFrequency_Never;
    EXPECT_FALSE(fScheduler.IsTimeToStart(fPrefs));
}

class BackupSchedulerLoop : public BackupScheduler {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Leftovers under the same name are removed first, so that journal text from an
        // earlier test cannot satisfy or upset a search.
        fFolder = std::filesystem::temp_directory_path() / ("ovak-sched-" + std::to_string(::getpid()));
        std::filesystem::remove_all(fFolder);
        std::filesystem::create_directories(fFolder);
        VFilePath logs(VString((fFolder.string() + "/").c_str()));
        fJournal = std::make_unique<VBackupJournal>(logs);
        // Slots fall on the full hour. With the last start at 11:00 and the clock at 12:30, the
        // 12:00 slot is already overdue when each test begins.
        fPrefs.fFrequency = kBackupFrequency_Hourly;
        fPrefs.fHourlyStart = 0;
        fClock.fNow = At(2024, 3, 7, 12, 30);
        fScheduler.StartScheduler(At(2024, 3, 7, 11, 0));
        // The last error lives outside the fixture, so a code left by an earlier test, such as
        // kBackup_TooManyTries, has to be cleared here.
        xBackupSetLastError(kBackup_OK);
    }
    void TearDown() override { std::filesystem::remove_all(fFolder); }
    std::string JournalText() const
    {
        // The file is opened anew at each call, so the text includes what was written since the
        // previous one. If it cannot be opened, the result is an empty string.
        std::ifstream in(fJournal->GetFile().GetPath().ToStdString());
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // A run that fails inFailures times, then succeeds; each run takes a minute.
    VBackupScheduler::ProcessHooks Hooks(int inFailures)
    {
        // The lambdas capture this and the journal is passed as a raw pointer, so the hooks must
        // not outlive the fixture.
        VBackupScheduler::ProcessHooks hooks;
        hooks.fRun = [this, inFailures]() {
            fClock.fNow.AddSeconds(60);
            ++fRuns;
            // fRuns belongs to the fixture and not to the hooks, so the count goes on across
            // several Hooks calls in one test. With inFailures = 2, runs 1 and 2 fail and run 3
            // succeeds.
            const int16_t code = fRuns <= inFailures ? int16_t(kBackup_Archive) : int16_t(kBackup_OK);
            xBackupSetLastError(code);
            return code;
        };
        // Waiting records the requested time and moves the clock by it, so a retry delay costs no
        // real time and can be checked afterwards.
        hooks.fWait = [this](int64_t inMs) {
            fWaits.push_back(inMs);
            fClock.fNow.AddMilliseconds(inMs);
        };
        hooks.fQuitting = [] { return false; };
        hooks.fLastBackup = [] { return VTime(); };
        hooks.fJournal = fJournal.get();
        return hooks;
    }
    std::filesystem::path fFolder;
    std::unique_ptr<VBackupJournal> fJournal;
    int fRuns = 0;
    std::vector<int64_t> fWaits;
};

TEST_F(BackupSchedulerLoop, RetriesAfterTheDelayThenSucceeds)
{
    fPrefs.fTryAfterSeconds = 90;
    int starts = 0, ends = 0;
    fScheduler.OnBackupStart([&] { ++starts; });
    fScheduler.OnBackupEnd([&] { ++ends; });
    // The first run goes from 12:30 to 12:31, the wait ends at 12:32:30, the second run ends at
    // 12:33:30 and the next wait ends at 12:35:00, where the third run starts. The start and end
    // callbacks fire for each try, not once per loop.
    fScheduler.RunBackupLoop(fPrefs, Hooks(2));
    EXPECT_EQ(fRuns, 3);
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(fWaits, (std::vector<int64_t>{90000, 90000}));
    EXPECT_EQ(xBackupGetLastError(), kBackup_OK);
    EXPECT_TRUE(fScheduler.IsRunning());
    // The last start is the start of the run that succeeded.
    EXPECT_EQ(Text(fScheduler.GetLastStart()), "2024-03-07 12:35:00");
}

TEST_F(BackupSchedulerLoop, ThirdFailureStopsTheSchedulerWith1401)
{
    fPrefs.fAbortIfBackupFail = true;
    // The count includes the first try: 3 means three runs in total, not one run and three
    // retries.
    fPrefs.fRetryCountBeforeAbort = 3;
    fScheduler.RunBackupLoop(fPrefs, Hooks(100));
    EXPECT_EQ(fRuns, 3);
    // The loop replaces the kBackup_Archive code set by the last run with its own.
    EXPECT_EQ(xBackupGetLastError(), kBackup_TooManyTries);
    EXPECT_FALSE(fScheduler.IsRunning());
    EXPECT_NE(JournalText().find("the backup scheduler is stopped."), std::string::npos);
    // A later success starts the scheduler again.
    fScheduler.SetForceBackup(true);
    fRuns = 0;
    fScheduler.RunBackupLoop(fPrefs, Hooks(0));
    EXPECT_TRUE(fScheduler.IsRunning());
    EXPECT_NE(JournalText().find("*** Backup scheduler started."), std::string::npos);
}

TEST_F(BackupSchedulerLoop, FailureWaitsForTheNextScheduledDateUntilTheCountIsReached)
{
    fPrefs.fTryAtNextScheduledDate = true;
    fPrefs.fAbortIfBackupFail = true;
    fPrefs.fRetryCountBeforeAbort = 2;
    fPrefs.fHourlyEvery = 1;
    // Each failure ends the loop and moves the next date one step on.
    fScheduler.RunBackupLoop(fPrefs, Hooks(100));
    EXPECT_EQ(fRuns, 1);
    EXPECT_EQ(fScheduler.GetPostponedCount(), 1);
    // From a last start at 11:00 the next date would be 12:00; the one postponement moves it to
    // 13:00.
    EXPECT_EQ(Text(fScheduler.ComputeNextScheduledBackup(fPrefs)), "2024-03-07 13:00:00");
    fClock.fNow = At(2024, 3, 7, 13, 0);
    ASSERT_TRUE(fScheduler.IsTimeToStart(fPrefs));
    fScheduler.RunBackupLoop(fPrefs, Hooks(100));
    EXPECT_EQ(fScheduler.GetPostponedCount(), 2);
    // In this mode a count of 2 allows two postponements, and it is the third failure that stops
    // the scheduler. The stop also sets the postponed count back to zero.
    EXPECT_TRUE(fScheduler.IsRunning());
    fClock.fNow = At(2024, 3, 7, 14, 0);
    fScheduler.RunBackupLoop(fPrefs, Hooks(100));
    EXPECT_FALSE(fScheduler.IsRunning());
    EXPECT_EQ(fScheduler.GetPostponedCount(), 0);
    EXPECT_EQ(xBackupGetLastError(), kBackup_TooManyTries);
    // The retry is left to the schedule, so the loop returns after one failed run without calling
    // fWait.
    EXPECT_TRUE(fWaits.empty());
}

TEST_F(BackupSchedulerLoop, UnchangedDataFilePostponesOncePerDueTime)
{
    fPrefs.fBackupIfDataChange = true;
    int started = 0;
    VBackupScheduler::CheckHooks check;
    check.fPrefs = &fPrefs;
    // The value stays the same for the first three checks; the later 2000 is what counts as a
    // change.
    check.fDataModification = 1000;
    check.fJournal = fJournal.get();
    check.fStartProcess = [&] {
        ++started;
        fScheduler.SetProcessNumber(7);
        return true;
    };
    // Due (11:00 + 1 h has passed) but unchanged since the reference.
    EXPECT_FALSE(fScheduler.PeriodicCheck(check));
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(fScheduler.PeriodicCheck(check));   // not due again until 13:00
    fClock.fNow = At(2024, 3, 7, 13, 0, 1);
    EXPECT_FALSE(fScheduler.PeriodicCheck(check));
    std::string text = JournalText();
    size_t count = 0;
    // Three checks have run but only two due times, 12:00 and 13:00, were met, so two entries are
    // expected. An entry for each check would give three.
    for (size_t at = text.find("postponed"); at != std::string::npos; at = text.find("postponed", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << text;
    // The journal names the slot that was missed, 12:00, and not the 12:30 at which the check ran.
    EXPECT_NE(text.find("Original schedule time:  2024-03-07 12:00:00"), std::string::npos) << text;
    // A change of the data file starts the process at the next due time.
    check.fDataModification = 2000;
    fClock.fNow = At(2024, 3, 7, 14, 0, 1);
    EXPECT_TRUE(fScheduler.PeriodicCheck(check));
    EXPECT_EQ(started, 1);
    // While the process lives no other is started; a dead one is forgotten.
    check.fProcessAlive = true;
    fScheduler.SetForceBackup(true);
    EXPECT_FALSE(fScheduler.PeriodicCheck(check));
    check.fProcessAlive = false;
    EXPECT_TRUE(fScheduler.PeriodicCheck(check));
    EXPECT_FALSE(fScheduler.GetForceBackup());
}

}   // namespace
