// Closing the open database and the processes that run on it: the exit
// method runs once in a process of its own, the other processes are asked
// to abort and given a bounded time, and only when every one has ended are
// the database and its services closed; otherwise the remaining processes
// are asked to freeze and the database stays open. What the closing stops
// (windows, web server, SQL bridge, database) comes through
// IV8ZClosingServices, which the application supplies.
#pragma once

#include <atomic>
#include <cstdint>

namespace ovak {

// Dialogs that hold the quit back; reset at the start and end of waiting.
extern std::atomic<int32_t> countDialPendantQuit;
extern std::atomic<int32_t> numprocessauto;
// Start times (ticks) of the two deadlines of the closing.
extern std::atomic<uint32_t> gTimeToKill_t0;
extern std::atomic<uint32_t> gTimeToAbortExecution_t0;
void SetTimeToKill_t0(uint32_t inTicks);

// Deadlines in ticks: giving up the wait, aborting the first process.
constexpr uint32_t kTicksBeforeGivingUp = 780;
constexpr uint32_t kTicksBeforeAbortingFirst = 600;

class IV8ZClosingServices {
public:
    virtual ~IV8ZClosingServices() = default;
    // The tick clock (1/60 s).
    virtual uint32_t GetTicks();
    // The application's flags: a database is open, the exit method runs,
    // the application is starting.
    virtual bool IsDatabaseOpen() = 0;
    virtual std::atomic<bool>& ExitMethodRunning() = 0;
    // The start-up status of the application database (2: fully opened),
    // -1 without application database.
    virtual int32_t GetStartupStatus() = 0;
    // In the exit process: host database event 3, the exit database
    // method, host database event 4, then the language context's reset.
    virtual void RunExitMethod() = 0;
    virtual void CloseAutoCloseModelessDialogs() {}
    virtual bool IsBackupRunning() { return false; }
    virtual bool IsWebServerRunning() { return false; }
    virtual void StopWebServer() {}
    virtual void StopCooperativeExecutorTasks() {}
    virtual void KillCompilerTask() {}
    // The database will close: components and services started with it stop.
    virtual void TellDatabaseWillClose() {}
    // Success only: the database, its settings and its services close.
    virtual void CloseDatabase() {}
    // With false: the restart parameters are dropped and the close is final.
    virtual void CheckQuitMode(bool inOK) {}
};

// Asks a process to abort without waiting; false when it does not exist.
bool aborttask_async(int32_t inProcess);
// The same, then waits at most 20000 ms for its task to end.
void aborttask(int32_t inProcess);

// Runs the exit method once, in a process "$xx" of type -16, and waits.
void CallExitProc(IV8ZClosingServices& inServices);

// Closes the database and its processes (called on the main task when a
// cycle of the main loop ends). True when every process ended in time and
// the database was closed.
[[nodiscard]] bool CloseDatabaseAndProcesses(IV8ZClosingServices& inServices);

}  // namespace ovak
