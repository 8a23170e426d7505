// The hooks around the host database: services start after opening and
// stop before closing, in their order, with the step results.
#include <gtest/gtest.h>

#include <string>

#include "app/commands/detail/V8ZDatabaseHooks.h"

using namespace ovak;

namespace {

// Steps append their name to one string and queries answer from the public fields. Comparing the
// whole string thus checks the order of the steps and also that no unexpected logged step ran.
class LoggingServices : public IAppDatabaseServices {
public:
    bool IsHeadless() const override { return fHeadless; }
    bool WebServerStartsAutomatically(V8ZDatabase*) const override { return fWebAuto; }
    void StartWebServer(V8ZDatabase*) override { fLog += "web;"; }
    bool IsRemote(V8ZDatabase*) const override { return fRemote; }
    void StartBackupScheduler(V8ZDatabase*) override { fLog += "backup;"; }
    int32_t StartSQLBridge(V8ZDatabase*) override
    {
        fLog += "bridge;";
        return fBridgeResult;
    }
    bool HasSQLServerComponent() const override { return fSQLComponent; }
    int32_t GetLocaleKind() const override { return fLocaleKind; }
    void SetSQLServerLocaleFlag(bool inOn) override { fLog += inOn ? "sqlLocale 1;" : "sqlLocale 0;"; }
    void UpdateMonitorAuthorization() override { fLog += "monitorAuth;"; }
    void ResetVerifyAndCompactInfo() override { fLog += "resetMSC;"; }
    void MakeHelpMenu(V8ZDatabase* inDatabase) override { fLog += inDatabase ? "help db;" : "help none;"; }
    bool CanOpenMonitor(V8ZDatabase*) const override { return true; }
    void EnableMonitorCommand(bool inOn) override { fLog += inOn ? "OpMo on;" : "OpMo off;"; }
    void ClearScriptIniUpdated() override { fLog += "php;"; }
    void ControllerStartUsingDatabase(V8ZDatabase*) override { fLog += "controllerStart;"; }
    void ResetStdOutLogPending() override { fLog += "stdout;"; }
    // fMonitorCloses is the number of times a close still succeeds. Only a successful close is
    // logged, so the final call that returns false leaves no trace in the log.
    bool CloseMonitorWindow() override
    {
        if (fMonitorCloses == 0)
            return false;
        --fMonitorCloses;
        fLog += "closeMonitor;";
        return true;
    }
    void RunPendingMessages(int32_t) override { fLog += "wait;"; }
    void StopFastCGIProcesses() override { fLog += "fcgi;"; }
    int32_t StopSQLBridge(V8ZDatabase*) override
    {
        fLog += "stopBridge;";
        return 0;
    }
    void StopTCPSessions() override { fLog += "tcp;"; }
    int32_t StopSQLServer() override
    {
        fLog += "stopSQL;";
        return 0;
    }
    void HideFontAndColorPanels() override { fLog += "panels;"; }
    void ControllerStopUsingDatabase() override { fLog += "controllerStop;"; }

    // The defaults describe a local database with a user interface, a working bridge and no
    // monitor window to close; a test changes only what it is about.
    bool fHeadless = false, fWebAuto = false, fRemote = false, fSQLComponent = true;
    int32_t fBridgeResult = 0, fLocaleKind = 4, fMonitorCloses = 0;
    std::string fLog;
};

// The hooks only pass the pointer on, so the address of any static object will do. It must not be
// null, because MakeHelpMenu logs "help db" or "help none" by that difference.
V8ZDatabase* SomeDatabase()
{
    static int sDummy;
    return reinterpret_cast<V8ZDatabase*>(&sDummy);   // never dereferenced by the hooks
}

}  // namespace

TEST(DatabaseHooks, OpeningStartsServicesInOrder)
{
    struct Case {
        const char* fWhat;
        bool fWebAuto, fRemote, fHeadless;
        int32_t fBridge, fLocale;
        int32_t fResult;
        const char* fLog;
    };
    // Locale kind 4 turns the SQL flag on and kind 2 turns it off. The last row combines a remote
    // database, a headless application and bridge result 7: the backup, locale and help steps drop
    // out, "stdout" is added, and the result is still 0.
    const Case cases[] = {
        {"local, web automatic", true, false, false, 0, 4, 0,
         "web;backup;bridge;sqlLocale 1;monitorAuth;resetMSC;help db;OpMo on;php;controllerStart;"},
        {"web server not automatic stays stopped", false, false, false, 0, 2, 0,
         "backup;bridge;sqlLocale 0;monitorAuth;resetMSC;help db;OpMo on;php;controllerStart;"},
        // The bridge's failure stops its own step only; the next steps still run.
        {"remote, bridge fails, headless", false, true, true, 7, 1, 0,
         "bridge;monitorAuth;resetMSC;OpMo on;php;controllerStart;stdout;"},
    };
    for (const Case& c : cases) {
        // A new object for each case starts with an empty log; a shared one would carry the
        // previous steps into the comparison.
        LoggingServices services;
        services.fWebAuto = c.fWebAuto;
        services.fRemote = c.fRemote;
        services.fHeadless = c.fHeadless;
        services.fBridgeResult = c.fBridge;
        services.fLocaleKind = c.fLocale;
        V8ZDatabaseHooks hooks(services);
        EXPECT_EQ(hooks.TellDatabaseDidOpen(SomeDatabase()), c.fResult) << c.fWhat;
        EXPECT_EQ(services.fLog, c.fLog) << c.fWhat;
    }
}

TEST(DatabaseHooks, ClosingStopsServicesInOrder)
{
    LoggingServices services;
    // Two closes succeed, each followed by a wait for messages. The third attempt returns false
    // and ends the loop without another wait, which gives exactly two pairs at the start of the
    // log.
    services.fMonitorCloses = 2;
    V8ZDatabaseHooks hooks(services);
    hooks.TellDatabaseWillClose(SomeDatabase());
    EXPECT_EQ(services.fLog, "closeMonitor;wait;closeMonitor;wait;fcgi;stopBridge;tcp;stopSQL;panels;resetMSC;"
                             "help none;controllerStop;");

    // A monitor that never closes is waited for 100 ms at most.
    LoggingServices stubborn;
    stubborn.fMonitorCloses = 1000;
    stubborn.fHeadless = true;
    stubborn.fSQLComponent = false;
    V8ZDatabaseHooks(stubborn).TellDatabaseWillClose(SomeDatabase());
    // 1000 - 990 = 10, so ten closes are tried before the hook gives up on the window.
    EXPECT_EQ(stubborn.fMonitorCloses, 990);
    // Without the SQL component the server is not stopped, and a headless application gets no help
    // menu. Searching for "help" covers both texts that MakeHelpMenu can log.
    EXPECT_EQ(stubborn.fLog.find("stopSQL"), std::string::npos);
    EXPECT_EQ(stubborn.fLog.find("help"), std::string::npos);
}
