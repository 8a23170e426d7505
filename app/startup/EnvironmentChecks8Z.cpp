// The environment and group checks over the application object, the
// security view, the window server and the scheduler's process numbers.
#include "app/startup/detail/EnvironmentChecks8Z.h"

#include "app/detail/V8ZCoreApplication.h"
#include "security/V8ZCurrentUser.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VXliffLocalizationManager.h"
#include "values/VLocalizedStrings.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VWindowServer.h"
#include "platform/gui/XMacEvent.h"
#include "security/VAppSecurity.h"
#include "security/VSecurityToken.h"
#include "opening/dialogs/VStandardDialogs.h"

using namespace ovak;

namespace {

constexpr int kEnv_TitleList = 121;
constexpr int kEnv_TitleDesignItem = 3;
// The front process as the windows say now: the process of the active
// window, else the one the scheduler last made front.
int32_t envFrontProcess()
{
    // The active window decides first; with no active window, or a negative owner number, the
    // answer falls back to frontProcess.
    VWindow active = GetCurActiveWindow();
    if (!active.IsNull()) {
        int32_t owner = getprocessid(active);
        if (owner >= 0)
            return owner;
    }
    return frontProcess;
}

}  // namespace

bool okstruct()
{
    // Without an application object the answer is no. The import dialog also uses this function as
    // its structure access check.
    V8ZCoreApplication* app = V8ZCoreApplication::sSingleton;
    return app != nullptr && app->IsDesignModeAllowed(0);
}

bool OKUserMode()
{
    V8ZCoreApplication* app = V8ZCoreApplication::sSingleton;
    return app != nullptr && app->IsUserModeAllowed(0);
}

bool ok2pass(int32_t inGroup, VSecurityToken* inToken)
{
    V8ZCurrentUser user(GetAppSecurity());
    // A null token is passed on as null; otherwise the token is wrapped in a local object that
    // lives only for this call.
    if (inToken == nullptr)
        return user.IsCurrentUserInGroup(inGroup, nullptr);
    VSecurityUserToken token(inToken);
    return user.IsCurrentUserInGroup(inGroup, &token);
}

// For a null window the question is only whether theprocessid is the front process. A real window
// must be the active window or the sheet attached to it, and must also pass IsMenuHandler. While
// enback is set the answer is false in both cases.
bool okselecticon(const VWindow& inWindow)
{
    if (enback.load())
        return false;
    if (inWindow.IsNull())
        return envFrontProcess() == theprocessid;
    VWindow main = GetCurActiveWindow();
    if (main.IsNull())
        return false;
    VWindow sheet = VWindowServer::Get().GetSheet(main);
    // A null sheet is ruled out first, so that only an existing sheet can match.
    if (!(inWindow == main) && !(!sheet.IsNull() && inWindow == sheet))
        return false;
    return IsMenuHandler(inWindow);
}

bool optionenfoncee() { return XMacEvent::IsCurrentAlternateKeyDown(); }
bool shiftenfoncee() { return XMacEvent::IsCurrentShiftKeyDown(); }
bool controlenfoncee() { return XMacEvent::IsCurrentControlKeyDown(); }

void flush_all()
{
    // Does nothing when there is no manager. The compiler also calls this through its flush hook
    // after compiled code is written or removed.
    if (CDB8ZManager* manager = CDB8ZManager::Get())
        manager->FlushAll(true);
}

void reloadparam()
{
    // Both tests are needed: closing the database clears the application flag while
    // gDatabase_application is still set, and no reload may start from then on.
    if (gDatabase_application != nullptr && application.load())
        gDatabase_application->ReloadParam();
}

void BuildWindowDatabaseName(VString& ioTitle)
{
    // Without a host database the caller's title stays as it was; otherwise it is replaced, not
    // extended.
    if (gDatabase_application == nullptr)
        return;
    VString name, suffix;
    gDatabase_application->GetName(name, false);
    // If the dialogs' database or its localization manager is missing, suffix stays empty and the
    // title is the database name alone.
    if (gDatabase_dial8z != nullptr)
        if (V8ZLocalizationManager* strings = gDatabase_dial8z->GetLocalizationManager())
            (void)strings->LocalizeStrSharpCode(kEnv_TitleList, kEnv_TitleDesignItem, suffix);
    name.AppendString(suffix);
    ioTitle = name;
}
