// The schedule of automatic backups, the backup process's loop and the
// periodic check, over an injected clock.
#include "maintenance/VBackupScheduler.h"

#include <algorithm>

#include "maintenance/detail/VBackupHistory.h"
#include "maintenance/VBackupRun.h"

namespace ovak {

namespace {

class WallClock : public IBackupClock {
public:
    VTime Now() const override { return VTime::Now(); }
};

struct Local {
    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    explicit Local(const VTime& inTime) { inTime.GetLocalTime(y, mo, d, h, mi, s, ms); }
    VTime Make() const
    {
        VTime t;
        t.FromLocalTime(y, mo, d, h, mi, s, ms);
        return t;
    }
    void SetTimeOfDay(int32_t inSeconds)
    {
        h = inSeconds / 3600;
        mi = inSeconds / 60 % 60;
        s = inSeconds % 60;
    }
};

int32_t DaysInMonth(int32_t inYear, int32_t inMonth)
{
    static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (inYear % 4 == 0 && inYear % 100 != 0) || inYear % 400 == 0;
    return inMonth == 2 && leap ? 29 : kDays[size_t((inMonth - 1 + 12) % 12)];
}

// Moves a calendar month on by inMonths (the day is set afterwards).
void AddMonths(Local& ioTime, int32_t inMonths)
{
    int64_t index = int64_t(ioTime.y) * 12 + (ioTime.mo - 1) + inMonths;
    ioTime.y = int32_t(index / 12);
    ioTime.mo = int32_t(index % 12) + 1;
}

int32_t TargetDay(const Local& inTime, int32_t inDay)
{
    const int32_t last = DaysInMonth(inTime.y, inTime.mo);
    return inDay >= kBackupLastDayOfMonth ? last : std::min(std::max(inDay, 1), last);
}

// The local weekday, 0 Sunday ... 6 Saturday.
int32_t LocalWeekDay(const VTime& inTime)
{
    Local l(inTime);
    VTime utc;
    utc.FromUTCTime(l.y, l.mo, l.d, 12);
    return utc.GetWeekDay();
}

bool SameDay(const VTime& a, const VTime& b)
{
    Local x(a), y(b);
    return x.y == y.y && x.mo == y.mo && x.d == y.d;
}

// Days are stepped in local calendar days, so that a change of the clock
// (summer time) keeps the time of day.
VTime AddLocalDays(const VTime& inTime, int32_t inDays)
{
    Local l(inTime);
    l.d += inDays;
    return l.Make();
}

VTime AtTimeOfDay(const VTime& inDay, int32_t inSeconds, bool inZeroMilliseconds)
{
    Local l(inDay);
    l.SetTimeOfDay(inSeconds);
    if (inZeroMilliseconds)
        l.ms = 0;
    return l.Make();
}

}   // namespace

const IBackupClock& SystemBackupClock()
{
    static const WallClock sClock;
    return sClock;
}

VBackupScheduler::VBackupScheduler(const IBackupClock* inClock)
    : fClock(inClock != nullptr ? inClock : &SystemBackupClock())
{}

void VBackupScheduler::StartScheduler(const VTime& inLastBackup)
{
    if (!inLastBackup.IsNullDate() && (fLastStart.IsNullDate() || inLastBackup.GetStamp() > fLastStart.GetStamp()))
        fLastStart = inLastBackup;
    fRunning = true;
}

int32_t VBackupScheduler::VTimeTimeToSeconds(const VTime& inTime)
{
    Local l(inTime);
    return l.h * 3600 + l.mi * 60 + l.s;
}

void VBackupScheduler::MoveToLastDayOfMonth(VTime& ioTime)
{
    Local l(ioTime);
    l.d = DaysInMonth(l.y, l.mo);
    ioTime = l.Make();
}

VTime VBackupScheduler::_Base() const
{
    if (!fLastStart.IsNullDate())
        return fLastStart;
    VTime base = fClock->Now();
    base.AddMilliseconds(-1);
    return base;
}

bool VBackupScheduler::IsTimeToStart(const VBackupPrefValues& inPrefs) const
{
    if (fForce)
        return true;
    if (!fRunning || inPrefs.fFrequency == kBackupFrequency_Never)
        return false;
    const VTime next = ComputeNextScheduledBackup(inPrefs);
    if (fLastStart.IsNullDate())
        return true;
    return !next.IsNullDate() && fClock->Now().GetStamp() >= next.GetStamp();
}

VTime VBackupScheduler::ComputeNextScheduledBackup(const VBackupPrefValues& inPrefs) const
{
    const VTime base = _Base();
    switch (inPrefs.fFrequency) {
        case kBackupFrequency_Hourly:
            return ComputeNextHourlyBackup(inPrefs, base);
        case kBackupFrequency_Daily:
            return ComputeNextDailyBackup(inPrefs, base);
        case kBackupFrequency_Weekly:
            return ComputeNextWeeklyBackup(inPrefs, base);
        case kBackupFrequency_Monthly:
            return ComputeNextMonthlyBackup(inPrefs, base);
        default:
            return VTime();
    }
}

VTime VBackupScheduler::ComputeNextHourlyBackup(const VBackupPrefValues& inPrefs, const VTime& inBase) const
{
    const int64_t step = int64_t(std::max(inPrefs.fHourlyEvery, 1)) * 3600000;
    VTime next = AtTimeOfDay(inBase, inPrefs.fHourlyStart, false);
    // Whole steps at once: the start of the day may lie far behind.
    if (next.GetStamp() <= inBase.GetStamp())
        next.AddMilliseconds(((inBase.GetStamp() - next.GetStamp()) / step + 1) * step);
    if (fPostponed > 0 && inPrefs.fTryAtNextScheduledDate)
        next.AddMilliseconds(step * fPostponed);
    return next;
}

VTime VBackupScheduler::ComputeNextDailyBackup(const VBackupPrefValues& inPrefs, const VTime& inBase) const
{
    const int32_t step = std::max(inPrefs.fDailyEvery, 1);
    VTime next = AtTimeOfDay(inBase, inPrefs.fDailyStart, false);
    while (next.GetStamp() <= inBase.GetStamp())
        next = AddLocalDays(next, step);
    if (fPostponed > 0 && inPrefs.fTryAtNextScheduledDate)
        next = AddLocalDays(next, step * fPostponed);
    return next;
}

VTime VBackupScheduler::_WeeklyFrom(const VBackupPrefValues& inPrefs, const VTime& inFrom, const VTime& inNow) const
{
    const int32_t step = std::max(inPrefs.fWeeklyEvery, 1);
    const Local from(inFrom);
    const int32_t weekday = LocalWeekDay(inFrom);
    // Today, before that day's start time.
    if (SameDay(inNow, inFrom) && inPrefs.IsBackupEnabledOnDay(weekday) &&
        from.h * 3600 + from.mi * 60 < inPrefs.GetStartTimeOnDay(weekday))
        return AtTimeOfDay(inFrom, inPrefs.GetStartTimeOnDay(weekday), true);
    // The rest of the week, up to its Sunday.
    if (weekday != 0) {
        for (int32_t k = 1; k <= 7 - weekday; ++k) {
            const int32_t day = (weekday + k) % 7;
            if (inPrefs.IsBackupEnabledOnDay(day))
                return AtTimeOfDay(AddLocalDays(inFrom, k), inPrefs.GetStartTimeOnDay(day), false);
        }
    }
    // The week e weeks on, from its Monday to its Sunday.
    const VTime sunday = weekday == 0 ? inFrom : AddLocalDays(inFrom, 7 - weekday);
    const VTime monday = AddLocalDays(sunday, step * 7 - 6);
    for (int32_t k = 0; k < 7; ++k) {
        const int32_t day = (1 + k) % 7;
        if (inPrefs.IsBackupEnabledOnDay(day))
            return AtTimeOfDay(AddLocalDays(monday, k), inPrefs.GetStartTimeOnDay(day), false);
    }
    return AtTimeOfDay(AddLocalDays(monday, 7), inPrefs.GetStartTimeOnDay(1), false);
}

VTime VBackupScheduler::ComputeNextWeeklyBackup(const VBackupPrefValues& inPrefs, const VTime& inBase) const
{
    const VTime now = fClock->Now();
    VTime next = _WeeklyFrom(inPrefs, inBase, now);
    if (inPrefs.fTryAtNextScheduledDate)
        for (int32_t i = 0; i < fPostponed; ++i)
            next = _WeeklyFrom(inPrefs, next, now);
    return next;
}

VTime VBackupScheduler::ComputeNextMonthlyBackup(const VBackupPrefValues& inPrefs, const VTime& inBase) const
{
    const int32_t every = inPrefs.fMonthlyEvery;
    const int32_t months = std::max(1, (fPostponed + 1) * every);
    Local next(inBase);
    const int32_t target = TargetDay(next, inPrefs.fMonthlyDay);
    const int32_t timeOfDay = next.h * 3600 + next.mi * 60 + next.s;
    if (next.d > target || (next.d == target && timeOfDay >= inPrefs.fMonthlyStart))
        AddMonths(next, months);
    next.d = TargetDay(next, inPrefs.fMonthlyDay);
    next.SetTimeOfDay(inPrefs.fMonthlyStart);
    if (fPostponed > 0 && inPrefs.fTryAtNextScheduledDate) {
        AddMonths(next, fPostponed * every);
        // A month shorter than the day reached ends the day at its last one.
        next.d = std::min(next.d, DaysInMonth(next.y, next.mo));
    }
    return next.Make();
}

void VBackupScheduler::RunBackupLoop(const VBackupPrefValues& inPrefs, const ProcessHooks& inHooks)
{
    const bool due = IsTimeToStart(inPrefs);
    int32_t triesLeft = inPrefs.fRetryCountBeforeAbort;
    int16_t error = kBackup_OK;
    for (;;) {
        fBackupRunning = true;
        for (auto& listener : fStartListeners)
            listener();
        const VTime start = fClock->Now();
        error = inHooks.fRun ? inHooks.fRun() : int16_t(kBackup_CannotLock);
        fBackupRunning = false;
        for (auto& listener : fEndListeners)
            listener();
        if (error == kBackup_OK || error == kBackup_Cancelled) {
            fLastStart = start;
            if (error == kBackup_OK)
                fPostponed = 0;
            break;
        }
        if (!due)
            break;
        if (inPrefs.fAbortIfBackupFail) {
            const bool giveUp =
                inPrefs.fTryAtNextScheduledDate ? fPostponed >= inPrefs.fRetryCountBeforeAbort : triesLeft < 2;
            if (giveUp) {
                xBackupSetLastError(kBackup_TooManyTries);
                error = kBackup_TooManyTries;
                fRunning = false;
                fPostponed = 0;
                if (inHooks.fJournal != nullptr)
                    inHooks.fJournal->LogStopScheduler(fClock->Now());
                break;
            }
            if (!inPrefs.fTryAtNextScheduledDate)
                --triesLeft;
        }
        if (inPrefs.fTryAtNextScheduledDate) {
            ++fPostponed;
            break;
        }
        if (inHooks.fWait)
            inHooks.fWait(inPrefs.fTryAfterSeconds * 1000);
        if (inHooks.fQuitting && inHooks.fQuitting())
            break;
    }
    if (error == kBackup_OK && !fRunning) {
        StartScheduler(inHooks.fLastBackup ? inHooks.fLastBackup() : fLastStart);
        if (inHooks.fJournal != nullptr)
            inHooks.fJournal->LogStartScheduler(fClock->Now());
    }
    fProcess = 0;
}

bool VBackupScheduler::PeriodicCheck(const CheckHooks& inHooks)
{
    if (inHooks.fPrefs == nullptr)
        return false;
    if (fTakeReference) {
        fReferenceModification = inHooks.fDataModification;
        fTakeReference = false;
    }
    if (fProcess != 0 && !inHooks.fProcessAlive)
        fProcess = 0;
    if (fProcess != 0 || !IsTimeToStart(*inHooks.fPrefs))
        return false;
    if (!inHooks.fPrefs->fBackupIfDataChange || inHooks.fDataModification != fReferenceModification || fForce) {
        fForce = false;
        return inHooks.fStartProcess && inHooks.fStartProcess();
    }
    // The data file has not changed: the due time is passed over.
    const VTime first = ComputeNextScheduledBackup(*inHooks.fPrefs);
    const VTime now = fClock->Now();
    fLastStart = now;
    const VTime next = ComputeNextScheduledBackup(*inHooks.fPrefs);
    if (inHooks.fJournal != nullptr)
        inHooks.fJournal->LogPostponed(first, now, next);
    return false;
}

}   // namespace ovak
