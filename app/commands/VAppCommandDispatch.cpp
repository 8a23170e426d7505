// The dispatch of application commands: the routing lists of the User
// environment and the Design process, the application's own commands and
// the core's window, help and quit commands.
#include "app/commands/detail/VAppCommandDispatch.h"
#include "app/dialogs/detail/V8ZShortcutDialog.h"
#include "opening/events/V8ZApplicationEvents.h"

#include <algorithm>
#include <iterator>

namespace ovak {

namespace appcmd_detail {

// Decides where an application command runs and carries out those that belong to the application
// itself. AppProcess8ZCommand tests a code against the routing lists first, then against its own
// switch, and passes what is left to CoreProcess8ZCommand. The routing functions either post the
// command to another process and return true, or return false so that the caller runs it in place.
// Processes, windows and services are reached through IAppCommandHost, which keeps this code free
// of state. The lists are searched linearly, so their order does not matter, but membership does.
const OsType kUserEnvironmentCodes[] = {
    FourCC("AFOR"), FourCC("CHRT"), FourCC("CuTb"), FourCC("DRiS"), FourCC("EXEM"), FourCC("ExDA"),
    FourCC("ImDA"), FourCC("LBLS"), FourCC("NREC"), FourCC("NRIP"), FourCC("ORDR"), FourCC("OpTl"),
    FourCC("QURY"), FourCC("QYBE"), FourCC("QYBF"), FourCC("QYMD"), FourCC("RCMR"), FourCC("RPRT"),
    FourCC("SALL"), FourCC("STCH"), FourCC("SUBT"), FourCC("bckp"), FourCC("fDEv"), FourCC("fDML"),
    FourCC("fDMM"), FourCC("iFRM"), FourCC("oFRM"), FourCC("rlbk"), FourCC("rsbk"),
};

// AppProcess8ZCommand returns for these codes before its switch, so a case added there for one of
// them would not be reached.
const OsType kDesignProcessCodes[] = {
    FourCC("BDAP"), FourCC("CLEX"), FourCC("CPWD"), FourCC("CROL"), FourCC("ChkS"), FourCC("EXPA"), FourCC("EXPC"),
    FourCC("EXPF"), FourCC("EXPH"), FourCC("EXPJ"), FourCC("EXPL"), FourCC("EXPM"), FourCC("EXPO"), FourCC("EXPP"),
    FourCC("EXPS"), FourCC("EXPT"), FourCC("FWIZ"), FourCC("GBSR"), FourCC("NWFM"), FourCC("NWMT"), FourCC("NWTA"),
    FourCC("OPFM"), FourCC("OPMT"), FourCC("OPOL"), FourCC("OPsO"), FourCC("SPWZ"), FourCC("STRC"), FourCC("SUGO"),
    FourCC("SULV"), FourCC("StCp"), FourCC("TOOL"), FourCC("TXFI"), FourCC("TXHM"), FourCC("TXLI"), FourCC("TXME"),
    FourCC("TXPL"), FourCC("TXRE"), FourCC("TXSH"), FourCC("TXST"), FourCC("TXUG"), FourCC("TXUS"),
};

// Commands carried out by services outside the application object.
const OsType kServiceCodes[] = {
    FourCC("CDOC"), FourCC("DATT"), FourCC("NPRO"), FourCC("NWDB"), FourCC("OPEN"), FourCC("OPNR"),
    FourCC("NeMP"), FourCC("OpMP"), FourCC("NwDf"), FourCC("OpDF"), FourCC("ODOC"), FourCC("OpMo"),
    FourCC("REXP"), FourCC("RSCP"), FourCC("RSIN"), FourCC("SQLS"), FourCC("TSAP"), FourCC("WEBS"),
    FourCC("WEBT"), FourCC("WSEL"), FourCC("EXDH"), FourCC("EXDX"), FourCC("MSCi"),
};

// The commands of the menu bar that are carried out: by the application
// and its services, the Design process (Explorer, toolbox, compiler, forms
// and object libraries), the front form editor (its Form and Object menus,
// Save, Revert, Close, Page Setup, Print) and the window with the keyboard
// focus (the edit commands).
const OsType kCarriedOutMenuCodes[] = {
    // File (New Database chooses nothing but a server: no such item)
    FourCC("NPRO"),
    FourCC("CROL"),
    FourCC("OPEN"),
    FourCC("OpRt"),
    FourCC("ClRt"),
    FourCC("OpDF"),
    FourCC("NwDf"),
    FourCC("NWFM"),
    FourCC("FWIZ"),
    FourCC("OPFM"),
    FourCC("OPOL"),
    FourCC("OPsO"),
    FourCC("CLOZ"),
    FourCC("CLOS"),
    FourCC("cALL"),
    FourCC("SAVE"),
    FourCC("sALL"),
    FourCC("REVT"),
    FourCC("EXDX"),
    FourCC("EXDH"),
    FourCC("EXPR"),
    FourCC("FLSH"),
    FourCC("bckp"),
    FourCC("rsbk"),
    FourCC("PGST"),
    FourCC("PRNT"),
    FourCC("QUIT"),
    // Edit
    FourCC("UNDO"),
    FourCC("REDO"),
    FourCC("CUT "),
    FourCC("COPY"),
    FourCC("PAST"),
    FourCC("CLER"),
    FourCC("SLAL"),
    FourCC("DUPL"),
    FourCC("CLIP"),
    FourCC("PREF"),
    // Run
    FourCC("TSAP"),
    FourCC("EXEM"),
    FourCC("REXP"),
    FourCC("WEBT"),
    FourCC("RSIN"),
    FourCC("RSCP"),
    // Design
    FourCC("EXPL"),
    FourCC("EXPH"),
    FourCC("EXPT"),
    FourCC("EXPF"),
    FourCC("EXPM"),
    FourCC("EXPC"),
    FourCC("EXPO"),
    FourCC("EXPP"),
    FourCC("EXPA"),
    FourCC("TXST"),
    FourCC("TXUS"),
    FourCC("TXUG"),
    FourCC("TXME"),
    FourCC("TXPL"),
    FourCC("TXHM"),
    FourCC("TXLI"),
    FourCC("TXSH"),
    FourCC("TXFI"),
    FourCC("TXRE"),
    FourCC("TOOL"),
    FourCC("CPWD"),
    FourCC("DBST"),
    // Form and Object (the form editors)
    FourCC("foEO"),
    FourCC("foPL"),
    FourCC("foFM"),
    FourCC("foRF"),
    FourCC("oMvF"),
    FourCC("oMvB"),
    FourCC("oGrp"),
    FourCC("oUng"),
    FourCC("oAlL"),
    FourCC("oAlR"),
    FourCC("oAlT"),
    FourCC("oAlB"),
    FourCC("oCeH"),
    FourCC("oCeV"),
    FourCC("oDiH"),
    FourCC("oDiV"),
    FourCC("oAli"),
    // Window and Help
    FourCC("WMIN"),
    FourCC("WMIA"),
    FourCC("WBAF"),
    FourCC("WAIF"),
    FourCC("HELP"),
    FourCC("PHLP"),
    FourCC("OpMo"),
    FourCC("DATT"),
    FourCC("fDAb"),
};

// Taking the array by reference lets the compiler deduce its size, so a code can be added to a
// list without updating a count.
template <size_t N>
bool Holds(const OsType (&inCodes)[N], OsType inCode)
{
    return std::find(std::begin(inCodes), std::end(inCodes), inCode) != std::end(inCodes);
}

V8ZCommand Command(OsType inCode, int16_t inParam1 = 0, int32_t inParam2 = 0)
{
    V8ZCommand c;
    c.fCode = inCode;
    c.fParam1 = inParam1;
    c.fParam2 = inParam2;
    return c;
}

// "QUIT" and "CLOZ" are carried out by the Design process when there is one.
bool ForwardToExistingDesign(IAppCommandHost& ioHost, const V8ZCommand& inCommand)
{
    // Zero means there is no Design process. The second test keeps the Design process from posting
    // the command to itself over and over; false tells the caller to carry it out here.
    int32_t design = ioHost.DesignProcess();
    if (design == 0 || design == ioHost.CurrentProcess())
        return false;
    (void)ioHost.Post(design, inCommand);
    return true;
}

}  // namespace appcmd_detail

bool IsUserEnvironmentCommand(OsType inCode)
{
    return appcmd_detail::Holds(appcmd_detail::kUserEnvironmentCodes, inCode);
}

bool IsDesignProcessCommand(OsType inCode)
{
    return appcmd_detail::Holds(appcmd_detail::kDesignProcessCodes, inCode);
}

// V8ZAppMenus installs this as the filter of the menu bar, so a new menu command needs an entry in
// this list as well as code that carries it out.
bool IsCarriedOutMenuCommand(OsType inCode)
{
    return appcmd_detail::Holds(appcmd_detail::kCarriedOutMenuCodes, inCode);
}

// Applies only when a Design process exists and the current process is 0; otherwise false leaves
// the choice to the caller. With Design process 4, a command that IsEdit8ZCommand accepts is
// posted to -1 and another one to 4. Unlike the two routing functions below, it returns the result
// of Post.
bool RouteMenuChoice(IAppCommandHost& ioHost, const V8ZCommand& inCommand)
{
    const int32_t design = ioHost.DesignProcess();
    if (design == 0 || ioHost.CurrentProcess() != 0)
        return false;
    return ioHost.Post(IsEdit8ZCommand(inCommand.fCode) ? -1 : design, inCommand);
}

// True means the command has been dealt with, false that the caller should run it in the current
// process.
bool RouteToUserEnvironment(IAppCommandHost& ioHost, const V8ZCommand& inCommand)
{
    if (ioHost.CurrentProcess() != 1) {
        if (!ioHost.CanEnterUserEnvironment())
            return false;
        // The request to leave the user menu is made before the command is posted, here and in the
        // branch for process 1 below.
        if (!ioHost.IsProcessOneInUserEnvironment())
            ioHost.SetLeaveUserMenu();
        (void)ioHost.Post(1, inCommand);
        return true;
    }
    // Process 1 is already where the command belongs, so it is run directly instead of being
    // posted again.
    if (ioHost.IsProcessOneInUserEnvironment())
        return false;
    // A busy process 1 consumes the command: it is neither posted nor run, and true keeps the
    // caller from running it.
    if (ioHost.IsProcessOneBusy())
        return true;
    ioHost.SetLeaveUserMenu();
    (void)ioHost.Post(1, inCommand);
    return true;
}

bool RouteToDesignProcess(IAppCommandHost& ioHost, const V8ZCommand& inCommand)
{
    int32_t design = ioHost.DesignProcess();
    // Already in the Design process: false makes AppProcess8ZCommand call RunDesignCommand here.
    if (design != 0 && design == ioHost.CurrentProcess())
        return false;
    // Asks for the process rather than just looking it up. A result of 0 means there is none, and
    // the caller then falls back to running the command in place.
    design = ioHost.MakeDesignProcess();
    if (design == 0)
        return false;
    (void)ioHost.Post(design, inCommand);
    return true;
}

// Returns true when the command was handled or deliberately ignored, and false when it is left to
// someone else. The order of the tests matters: "EXEM" is also in the User environment list, so
// its Design case has to be tested before that list.
bool AppProcess8ZCommand(IAppCommandHost& ioHost, const V8ZCommand& inCommand)
{
    using appcmd_detail::Command;
    const OsType code = inCommand.fCode;
    const int16_t p1 = inCommand.fParam1;

    // Run > Method... from the Design environment runs there.
    if (code == FourCC("EXEM") && ioHost.DesignProcess() != 0 && ioHost.DesignProcess() == ioHost.CurrentProcess())
        return ioHost.RunDesignCommand(inCommand);
    if (IsUserEnvironmentCommand(code))
        return RouteToUserEnvironment(ioHost, inCommand) || ioHost.RunDesignCommand(inCommand);
    if (IsDesignProcessCommand(code))
        return RouteToDesignProcess(ioHost, inCommand) || ioHost.RunDesignCommand(inCommand);
    if (appcmd_detail::Holds(appcmd_detail::kServiceCodes, code))
        return ioHost.RunServiceCommand(inCommand);

    switch (code) {
    case FourCC("QUIT"):
        if (appcmd_detail::ForwardToExistingDesign(ioHost, inCommand))
            return true;
        // Here -1 quits without asking and -2 asks first; another value is passed on as the
        // timeout of a restart.
        if (p1 == -1)
            ioHost.QuitAsynchronously();
        else if (p1 == -2)
            ioHost.ConfirmAndQuit();
        else
            ioHost.RestartAsynchronouslyWithTimeout(p1);
        return true;
    case FourCC("CLOZ"):
        if (!appcmd_detail::ForwardToExistingDesign(ioHost, inCommand))
            ioHost.ConfirmAndRestartWithEmptyParameters();
        return true;
    case FourCC("CLIP"):
        // The clipboard window is shown from process 1. Another process posts the command there,
        // and process 1 then takes the first branch.
        if (ioHost.CurrentProcess() == 1)
            ioHost.ShowClipboard();
        else
            (void)ioHost.Post(1, Command(FourCC("CLIP")));
        return true;
    case FourCC("ClRt"):
        ioHost.ClearRecentDatabases();
        return true;
    case FourCC("DBST"):
        // Parameters 0 to 2 become dialog arguments 2 to 4, so "Settings1", which maps to
        // parameter 1, opens with 3. A value outside the range, or no host database, is ignored
        // but still counts as handled.
        if (p1 >= 0 && p1 <= 2 && ioHost.HasHostDatabase())
            ioHost.OpenDatabaseSettingsDialog(p1 + 2);
        return true;
    case FourCC("FLSH"):
        if (ioHost.HasHostDatabase())
            ioHost.FlushHostDatabase();
        return true;
    case FourCC("HELP"):
        (void)ioHost.ShowHelpFromMenu(p1);
        return true;
    case FourCC("MENU"): {
        int16_t q1 = 0;
        int32_t q2 = 0;
        // The item number arrives in fParam2. An unmapped item returns false; a mapped one is
        // posted as a new command, so it goes through the dispatch again under its own code.
        OsType mapped = ioHost.MapMenuItem(inCommand.fParam2, q1, q2);
        if (mapped == 0)
            return false;
        (void)ioHost.Post(-1, Command(mapped, q1, q2));
        return true;
    }
    case FourCC("OpRt"):
        // The Option key is read when the command is carried out, not when the item was chosen.
        ioHost.OpenRecentDatabase(p1, ioHost.IsOptionKeyDown());
        return true;
    case FourCC("PHLP"):
        ioHost.OpenMainHelp();
        return true;
    case FourCC("PREF"):
        ioHost.OpenPreferencesDialog();
        return true;
    // Accepted without any action.
    case FourCC("WELC"):
        return true;
    case FourCC("cALL"):
        // The work is handed out under a second code, "cALP". Posting "cALL" itself would make
        // each receiver post it again without end.
        if (ioHost.DesignProcess() != 0)
            (void)ioHost.Post(ioHost.DesignProcess(), Command(FourCC("cALP")));
        (void)ioHost.Post(1, Command(FourCC("cALP")));
        return true;
    case FourCC("cALP"):
        // Design windows are closed only by the Design process; the modeless dialogs are closed by
        // whichever process receives the command.
        if (ioHost.DesignProcess() != 0 && ioHost.DesignProcess() == ioHost.CurrentProcess())
            ioHost.CloseAllDesignWindows();
        ioHost.CloseAutoCloseModelessDialogs();
        return true;
    case FourCC("fDAb"):
        ioHost.ShowAbout();
        return true;
    case FourCC("EXPR"):
        // When the export is disabled the command is consumed quietly, so the caller does not look
        // for another handler.
        return ioHost.IsExportPseudoResourcesEnabled() ? ioHost.RunServiceCommand(inCommand) : true;
    case FourCC("COMP"):
    case FourCC("sALL"):
        // Refused here, without being offered to the core's commands.
        return false;
    default:
        return CoreProcess8ZCommand(ioHost, inCommand);
    }
}

// Returns true when the event was used up. A null event fails both casts and gives false.
bool HandleApplicationShortcut(IAppCommandHost& ioHost, const VEvent* inEvent)
{
    // Other modifier bits are masked out, since the exact comparison for window dragging would
    // fail if one of them were set.
    constexpr uint32_t kMask = kModifier_Command | kModifier_Shift | kModifier_Option | kModifier_Control;
    if (const auto* key = dynamic_cast<const VKeyEvent*>(inEvent)) {
        // While a shortcut is being captured, every key is the shortcut.
        if (IsInsideKeyCaptureDialog())
            return false;
        uint32_t mods = key->GetModifiers() & kMask;
        bool command = (mods & kModifier_Command) != 0, shift = (mods & kModifier_Shift) != 0;
        bool option = (mods & kModifier_Option) != 0, control = (mods & kModifier_Control) != 0;
        // Control is not tested, so the shortcut works with or without it; Option rules it out.
        if (key->GetKeyCode() == 120 && command && shift && !option) {
            (void)ioHost.Post(-1, appcmd_detail::Command(FourCC("REXP"), 1));
            return true;
        }
        // Option makes no difference to this one.
        if (key->GetKeyCode() == 8 && command && shift && control) {
            ioHost.KillPriorityEventProcess();
            return true;
        }
        return false;
    }
    if (const auto* mouse = dynamic_cast<const VMouseEvent*>(inEvent)) {
        uint32_t mods = mouse->GetModifiers() & kMask;
        // An exact match: adding Shift or Option to Command and Control does not start a drag.
        if (mods == (kModifier_Command | kModifier_Control))
            return ioHost.StartDraggingWindowUnderMouse(*mouse);
        // A contextual click with Option (not Shift): the debug menu.
        if (mouse->GetSubKind() == kEventSub_MouseDown && mouse->IsContextualClick() &&
            (mods & kModifier_Option) != 0 && (mods & kModifier_Shift) == 0)
            return ioHost.ShowApplicationDebugMenu(*mouse);
    }
    return false;
}

// AppProcess8ZCommand handles "cALL", "CLIP", "HELP", "PHLP" and "QUIT" itself, so those cases
// matter only when this function is called directly. False means that the core does not know the
// command.
bool CoreProcess8ZCommand(IAppCommandHost& ioHost, const V8ZCommand& inCommand)
{
    switch (inCommand.fCode) {
    case FourCC("StdA"):
        return ioHost.RunServiceCommand(inCommand);
    case FourCC("ToTa"):
    case FourCC("MeTa"):
    case FourCC("NeTa"):
    case FourCC("PrTa"):
        return true;   // headless windows have no tab bar
    case FourCC("WAIF"):
        ioHost.ArrangeWindowsInFront();
        return true;
    case FourCC("WBAF"):
        ioHost.CollapseAllWindows(false);
        return true;
    case FourCC("WMIA"):
        ioHost.CollapseAllWindows(true);
        return true;
    case FourCC("WMIN"):
        ioHost.MinimizeFrontWindow();
        return true;
    case FourCC("cALL"):
        ioHost.CloseAutoCloseModelessDialogs();
        return true;
    case FourCC("CLIP"):
        ioHost.ShowClipboard();
        return true;
    case FourCC("HELP"):
        // Values up to 1 open the main help; a higher one is refused, as the core has no list of
        // help files to pick from.
        if (inCommand.fParam1 > 1)
            return false;
        ioHost.OpenMainHelp();
        return true;
    case FourCC("PHLP"):
        ioHost.OpenMainHelp();
        return true;
    case FourCC("QUIT"):
        // There is no restart here: a value other than -1 asks for confirmation and quits.
        if (inCommand.fParam1 == -1)
            ioHost.QuitAsynchronously();
        else
            ioHost.ConfirmAndQuit();
        return true;
    default:
        return false;
    }
}

}  // namespace ovak
