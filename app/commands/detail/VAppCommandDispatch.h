// The dispatch of application commands: which process carries out a
// command (the User environment in process 1, the Design process, the
// receiving process) and what the application and its core do with the
// commands they keep. The application's state and services are reached
// through IAppCommandHost so that the routing stays one table.
// Thread rule: runs in the process that received the command; forwarding
// is always a post to another process's queue.
#pragma once

#include <cstdint>

#include "interpreter/processes/V8ZTask.h"
#include "platform/gui/VEvent.h"
#include "platform/core/VTypes.h"

namespace ovak {

// What the dispatch needs of the application. The defaults answer "no such
// thing" (no host database, no Design process, nothing shown).
class IAppCommandHost {
public:
    virtual ~IAppCommandHost() = default;

    virtual int32_t CurrentProcess() const = 0;
    // The Design process, 0 when none.
    virtual int32_t DesignProcess() const { return 0; }
    // Makes the Design process exist; its number, 0 on failure.
    virtual int32_t MakeDesignProcess() { return 0; }
    virtual bool Post(int32_t inProcess, const V8ZCommand& inCommand) = 0;
    virtual void BringToFront(int32_t /*inProcess*/) {}

    virtual bool CanEnterUserEnvironment() const { return false; }
    virtual bool IsProcessOneInUserEnvironment() const { return false; }
    virtual bool IsProcessOneBusy() const { return false; }
    virtual void SetLeaveUserMenu() {}   // sets finuse

    virtual bool HasHostDatabase() const { return false; }
    virtual bool IsHostDatabaseRemote() const { return false; }
    virtual void FlushHostDatabase() {}

    virtual void QuitAsynchronously() = 0;
    virtual void ConfirmAndQuit() = 0;
    // A quit after inTimeout without next start-up parameters.
    virtual void RestartAsynchronouslyWithTimeout(int32_t inTimeout) = 0;
    // Closes the database and asks what to open next.
    virtual void ConfirmAndRestartWithEmptyParameters() = 0;

    virtual void ShowClipboard() {}
    virtual void OpenDatabaseSettingsDialog(int32_t /*inKind*/) {}
    virtual void OpenPreferencesDialog() {}
    virtual void ShowAbout() {}
    // Shows help item inIndex of the help menu; false when none.
    virtual bool ShowHelpFromMenu(int32_t /*inIndex*/) { return false; }
    virtual void OpenMainHelp() {}
    // The command of a menu item chosen without context; 0 when none.
    virtual OsType MapMenuItem(int32_t /*inItem*/, int16_t& outParam1, int32_t& outParam2)
    {
        outParam1 = 0;
        outParam2 = 0;
        return 0;
    }
    virtual void ClearRecentDatabases() {}
    virtual void OpenRecentDatabase(int32_t /*inIndex*/, bool /*inReveal*/) {}
    virtual bool IsOptionKeyDown() const { return false; }
    virtual void CloseAllDesignWindows() {}
    virtual void CloseAutoCloseModelessDialogs() {}
    virtual bool IsExportPseudoResourcesEnabled() const { return false; }
    // Window commands of the core: cascade, collapse all, minimise front.
    virtual void ArrangeWindowsInFront() {}
    virtual void CollapseAllWindows(bool /*inMinimize*/) {}
    virtual void MinimizeFrontWindow() {}
    // Commands whose services are not part of the application object
    // (maintenance centre, web and SQL servers, monitor, structure export,
    // new and open choosers): the host runs them; true when taken.
    virtual bool RunServiceCommand(const V8ZCommand& /*inCommand*/) { return true; }
    // A command carried out in the process at hand when it has no process
    // of its own to go to: the Design process's object libraries, and the
    // backup and restore dialogs when the User environment cannot take
    // them; false for a command it does not carry out.
    virtual bool RunDesignCommand(const V8ZCommand& /*inCommand*/) { return false; }
    // Application-wide shortcuts: kills the toolbox task of the process that
    // owns the priority event; starts dragging the data-entry window under
    // the mouse (false when there is none, or it is the toolbar window).
    virtual void KillPriorityEventProcess() {}
    virtual bool StartDraggingWindowUnderMouse(const VMouseEvent& /*inEvent*/) { return false; }
    // The debug menu of the processes at the mouse (VAppDebugMenu.h);
    // false when it is not offered.
    virtual bool ShowApplicationDebugMenu(const VMouseEvent& /*inEvent*/) { return false; }
};

// Commands of the desktop application, then the core's.
[[nodiscard]] bool AppProcess8ZCommand(IAppCommandHost& ioHost, const V8ZCommand& inCommand);
[[nodiscard]] bool CoreProcess8ZCommand(IAppCommandHost& ioHost, const V8ZCommand& inCommand);

// The routing rules, exposed for the callers that route by themselves.
[[nodiscard]] bool RouteToUserEnvironment(IAppCommandHost& ioHost, const V8ZCommand& inCommand);
[[nodiscard]] bool RouteToDesignProcess(IAppCommandHost& ioHost, const V8ZCommand& inCommand);

// A choice on the application's menu bar (made in the main task, outside
// every process): while the Design process runs, it carries the command
// out (an edit command goes to the window with the keyboard focus, -1).
// False when it is not posted (no Design process, a choice made in a
// process, an edit command without a focus window): the caller carries
// the command out at once.
[[nodiscard]] bool RouteMenuChoice(IAppCommandHost& ioHost, const V8ZCommand& inCommand);

// Whether the development application carries out the command of an item
// of its menu bar (someone takes it where the dispatch sends it); the
// bar's items of the other commands are disabled rather than silent.
bool IsCarriedOutMenuCommand(OsType inCode);

// The application-wide keyboard and mouse shortcuts; true when taken.
[[nodiscard]] bool HandleApplicationShortcut(IAppCommandHost& ioHost, const VEvent* inEvent);

// Whether a code belongs to the User environment or the Design process.
bool IsUserEnvironmentCommand(OsType inCode);
bool IsDesignProcessCommand(OsType inCode);

}   // namespace ovak
