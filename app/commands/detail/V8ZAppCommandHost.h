// The application's answer to the command dispatch: its processes (the
// Design process made on demand where Design mode is allowed), its quit and
// restart requests and the legacy state flags. The User environment is not
// part of the application and answers as absent.
// Thread rule: the process that received the command.
#pragma once

#include "app/commands/detail/VAppCommandDispatch.h"

namespace ovak {

class V8ZApplication;
class V8ZDatabase;

// The application's debug menu: a contextual click with Option shows the
// language processes, the one owning the clicked window checked; choosing
// one asks that process to trace, so that it stops in the debugger at its
// next statement. Offered only while the host database allows the
// debugger.
// Whether the debug menu would show (a host database that allows the
// debugger).
bool IsApplicationDebugMenuOffered();
// Shows the menu at the event and acts on the choice; false (the event not
// taken) when the menu is not offered.
bool ShowApplicationDebugMenu(const VMouseEvent& inEvent);
// The command identifier of a process's item ("dbgTask" and its number).
bool ParseDebugMenuProcess(const char* inCommandID, int32_t& outProcess);

class V8ZAppCommandHost : public IAppCommandHost {
public:
    explicit V8ZAppCommandHost(V8ZApplication& inApplication) : fApplication(inApplication) {}

    int32_t CurrentProcess() const override;
    // The Design process, 0 when none runs (structprocess is -1 then).
    int32_t DesignProcess() const override;
    // structure(false): the Design process made where Design mode is
    // allowed; 0 otherwise.
    int32_t MakeDesignProcess() override;
    // In the Design process: every design window closes.
    void CloseAllDesignWindows() override;
    bool Post(int32_t inProcess, const V8ZCommand& inCommand) override;
    bool IsProcessOneInUserEnvironment() const override;
    void SetLeaveUserMenu() override;
    void QuitAsynchronously() override;
    void ConfirmAndQuit() override;
    void RestartAsynchronouslyWithTimeout(int32_t inTimeout) override;
    void ConfirmAndRestartWithEmptyParameters() override;
    OsType MapMenuItem(int32_t inItem, int16_t& outParam1, int32_t& outParam2) override;
    // The new-project, new-database and open choices ("NPRO", "NWDB",
    // "OPEN") restart on what was chosen; the other services are absent.
    // "TSAP" (Run > Test Application) from the Design process saves its
    // windows and, when the database has a menu bar of its own, asks
    // process 1 to run it; false (not taken) otherwise.
    bool RunServiceCommand(const V8ZCommand& inCommand) override;
    // The object libraries: "OPsO", and "OPOL" with parameter 1 (the form
    // editors' object library action), show the standard library read-only;
    // "OPOL" otherwise asks for a library file or package and opens it;
    // "CROL" makes a new library in the file the user names and opens it.
    // "bckp" and "rsbk" (the User environment being absent) open the
    // backup and restore dialogs in the process at hand.
    bool RunDesignCommand(const V8ZCommand& inCommand) override;
    // "NWFM": a new project form, listed by the Explorer and opened in
    // the project form editor.
    // "OPFM": asks for a project form file of the database and opens it in
    // its editor window (the window showing it comes forward). True: the
    // command was carried out, whatever the user chose.
    // In a binary database: the user picks one of its forms from a pop-up
    // of their names and it opens in the binary editor's window.
    static bool OpenProjectFormInEditor(V8ZDatabase* inDatabase);
    static bool OpenBinaryFormInEditor(V8ZDatabase* inDatabase);
    // The form wizard on a table chosen in a pop-up; the new form opens in
    // the binary form editor.
    static bool RunFormWizardInEditor(V8ZDatabase* inDatabase);
    void ShowAbout() override;
    void ShowClipboard() override;
    // The application's preferences, or the settings of the host database
    // (kinds 2 structure, 3 user, 4 the data file's user settings).
    void OpenPreferencesDialog() override;
    void OpenDatabaseSettingsDialog(int32_t inKind) override;
    bool HasHostDatabase() const override;
    // The recent database of Open Recent item inIndex is opened (the
    // application restarts on it) or, with inReveal, shown in its folder.
    void OpenRecentDatabase(int32_t inIndex, bool inReveal) override;
    bool ShowApplicationDebugMenu(const VMouseEvent& inEvent) override;

private:
    V8ZApplication& fApplication;
};

}   // namespace ovak
