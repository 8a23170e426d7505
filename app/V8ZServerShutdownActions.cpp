// What the application does when its server shuts down: it quits, or, as
// the last user alone, opens the same database again. The countdown is the
// host's progress window; the application's own shutdown signal is logged.
#include "app/detail/V8ZServerShutdownActions.h"

#include "app/detail/V8ZApplication.h"
#include "clientserver/V8ZNetLog.h"
#include "clientserver/V8ZServerShutdownHandler.h"
#include "clientserver/VShutdownProgressIndicator.h"
#include "opening/VDatabaseStartupParameters.h"

namespace ovak {

namespace {

class V8ZServerShutdownActions : public IServerShutdownActions {
public:
    void TerminateProgress() override
    {
        LogNetMessage(VString("8Z client, server shutdown canceled"), nullptr, nullptr, 4);
        fCountdown.Terminate();
    }
    void ShowProgress(const VTime& inShutdownTime, int32_t inUserCount, const VString& inText) override
    {
        VString line("8Z client, server shutdown: ");
        line += inText;
        LogNetMessage(line, nullptr, nullptr, 4);
        (void)fCountdown.Progress(inShutdownTime, inUserCount, inText);
    }
    void SignalServerShutdown(const VValueBag&, VDatabaseStartupParameters*, bool*) override {}
    void RestartAsynchronously(VDatabaseStartupParameters* inRestart) override
    {
        V8ZApplication* app = V8ZApplication::sSingleton;
        if (app == nullptr)
            return;
        if (inRestart != nullptr)
            app->RestartAsynchronously(nullptr, inRestart);
        else
            app->QuitAsynchronously(nullptr);
    }
    void Restart(VDatabaseStartupParameters* inParams) override
    {
        if (V8ZApplication* app = V8ZApplication::sSingleton)
            app->RestartAsynchronously(nullptr, inParams);
    }

private:
    VShutdownProgressIndicator fCountdown;   // the host database's
};

}   // namespace

void app_InstallServerShutdownActions()
{
    static V8ZServerShutdownActions sActions;
    clientserver_SetServerShutdownActions(&sActions);
}

}   // namespace ovak
