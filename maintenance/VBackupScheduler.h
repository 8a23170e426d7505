// When the next automatic backup is due (hourly, daily, weekly, monthly,
// from the settings and the last start), the loop of the backup process
// with its retries and postponements, and the periodic check that starts
// that process. The clock is injected, so that every rule can be tried on
// a fake clock; the backup run, the wait between tries and the start of
// the process are given by the caller.
// Thread rule: the fields are read and written by cooperative processes in
// turn (the controller's check, the backup process, the commands).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "maintenance/VBackupPref.h"
#include "platform/core/VTime.h"

namespace ovak {

class VBackupJournal;

class IBackupClock {
public:
    virtual ~IBackupClock() = default;
    virtual VTime Now() const = 0;
};
// The wall clock.
const IBackupClock& SystemBackupClock();

class VBackupScheduler {
public:
    explicit VBackupScheduler(const IBackupClock* inClock = nullptr);

    // On, with the later of the last start and the history's last backup.
    void StartScheduler(const VTime& inLastBackup);
    void StopScheduler() { fRunning = false; }
    bool IsRunning() const { return fRunning; }
    bool IsBackupRunning() const { return fBackupRunning; }
    void SetForceBackup(bool inForce) { fForce = inForce; }
    bool GetForceBackup() const { return fForce; }
    int32_t GetPostponedCount() const { return fPostponed; }
    void ResetPostponedCount() { fPostponed = 0; }
    const VTime& GetLastStart() const { return fLastStart; }
    void SetLastStart(const VTime& inTime) { fLastStart = inTime; }
    const IBackupClock& GetClock() const { return *fClock; }

    bool IsTimeToStart(const VBackupPrefValues& inPrefs) const;
    // Null for the frequency Never.
    VTime ComputeNextScheduledBackup(const VBackupPrefValues& inPrefs) const;
    VTime ComputeNextHourlyBackup(const VBackupPrefValues& inPrefs, const VTime& inBase) const;
    VTime ComputeNextDailyBackup(const VBackupPrefValues& inPrefs, const VTime& inBase) const;
    VTime ComputeNextWeeklyBackup(const VBackupPrefValues& inPrefs, const VTime& inBase) const;
    VTime ComputeNextMonthlyBackup(const VBackupPrefValues& inPrefs, const VTime& inBase) const;
    static int32_t VTimeTimeToSeconds(const VTime& inTime);
    static void MoveToLastDayOfMonth(VTime& ioTime);

    // What the backup process needs from its surroundings.
    struct ProcessHooks {
        std::function<int16_t()> fRun;        // one backup run: the last backup error
        std::function<void(int64_t)> fWait;   // waits so many milliseconds (cut short by Stop)
        std::function<bool()> fQuitting;      // the application is quitting
        std::function<VTime()> fLastBackup;   // the history's last backup time
        VBackupJournal* fJournal = nullptr;
    };
    // The loop of the backup process: runs, retries, postpones or gives up
    // (last error 1401, the scheduler off) as the settings say.
    void RunBackupLoop(const VBackupPrefValues& inPrefs, const ProcessHooks& inHooks);

    // What the periodic check reads and does.
    struct CheckHooks {
        const VBackupPrefValues* fPrefs = nullptr;
        int64_t fDataModification = 0;         // the data file's modification time now
        bool fProcessAlive = false;            // the recorded backup process still exists
        std::function<bool()> fStartProcess;   // starts the backup process
        VBackupJournal* fJournal = nullptr;
    };
    // One pass of the controller's check (at most every 120 ticks): true
    // when it started the backup process.
    bool PeriodicCheck(const CheckHooks& inHooks);
    // The end of a run asks the next check to take the data file's time
    // again as the reference.
    void AskForNewReference() { fTakeReference = true; }

    // Listeners of the start and the end of each run.
    void OnBackupStart(std::function<void()> inListener) { fStartListeners.push_back(std::move(inListener)); }
    void OnBackupEnd(std::function<void()> inListener) { fEndListeners.push_back(std::move(inListener)); }

    // The number of the backup process, 0 when none.
    int32_t GetProcessNumber() const { return fProcess; }
    void SetProcessNumber(int32_t inNumber) { fProcess = inNumber; }

private:
    VTime _Base() const;
    VTime _WeeklyFrom(const VBackupPrefValues& inPrefs, const VTime& inFrom, const VTime& inNow) const;

    const IBackupClock* fClock;
    bool fForce = false;
    int32_t fPostponed = 0;
    bool fRunning = false;
    bool fBackupRunning = false;
    VTime fLastStart;
    int32_t fProcess = 0;
    bool fTakeReference = true;
    int64_t fReferenceModification = 0;
    std::vector<std::function<void()>> fStartListeners;
    std::vector<std::function<void()>> fEndListeners;
};

}   // namespace ovak
