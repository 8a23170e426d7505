// The Application mode's window, its current table and list, its two loops
// and its commands.
#include "app/startup/detail/V8ZUserMode.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>

#include "pluginhost/windows/V8ZPluginExternalWindows.h"
#include "app/detail/V8ZApplication.h"
#include "app/commands/detail/V8ZAppMenuBar.h"
#include "app/commands/detail/V8ZAppMenus.h"
#include "formeditor/wizard/ADefaultForms.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "app/dialogs/detail/V8ZAppDialogTexts.h"
#include "app/dialogs/detail/V8ZChooseFormatDialog.h"
#include "app/dialogs/detail/V8ZExecMethodDialog.h"
#include "app/startup/detail/EnvironmentChecks8Z.h"
#include "app/startup/detail/V8ZCustomMenus.h"
#include "app/startup/detail/V8ZStartupMethod.h"
#include "app/startup/detail/V8ZTableChooser.h"
#include "Sources/CoreRuntime/detail/QueryEditors.h"
#include "database/V8ZDatabase.h"
#include "database/VCurrentForm.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBTableContext.h"
#include "database/VDBTableContextQueries.h"
#include "database/VDBTableContext_db8z.h"
#include "database/VSortLines.h"
#include "values/tokens/TokenFormat.h"
#include "database/dbdefinition.h"
#include "forms/printing/VFormPrinting.h"
#include "forms/records/VFormInfo.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormWindows.h"
#include "database/VDBNamedSets.h"
#include "database/VFormList.h"
#include "database/rform.h"
#include "interpreter/processes/V8ZWorker.h"
#include "project/V8ZProject.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "quickreport/VQRReportEntry.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "resources/CPseudoResContainer.h"
#include "forms/printing/VPrintingAccumulateContext.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "maintenance/VBackupDialogs.h"
#include "maintenance/centre/MSC_Verify.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/host/V8ZHostEngineBase.h"
#include "opening/host/V8ZRecentTables.h"
#include "plugins/callbacks/PluginCV_GarbageCollector.h"
#include "opening/windows/V8ZLanguageWindows.h"
#include "opening/windows/V8ZWindowPlacement.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "platform/core/VError.h"
#include "values/ProcessNumbers8Z.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"

namespace ovak {

V8ZDatabase_application* UserModeHost() { return gDatabase_application; }

// The context is looked up through the running process, so the answer depends on which process
// calls. It is null when the process has no language context, when that context has no services,
// or for a table number of 0 or less; callers test for this.
VDBTableContext* UserModeTableContext(int16_t inTable)
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    VDBLanguageContext* context = task != nullptr ? task->GetLanguageContext() : nullptr;
    VDBLanguageServices* services = context != nullptr ? context->GetServices() : nullptr;
    return services != nullptr && inTable > 0 ? services->GetTableContext(inTable) : nullptr;
}

VString UserModeTableName(int16_t inTable)
{
    VString name;
    V8ZDatabase_application* host = UserModeHost();
    if (host != nullptr && inTable > 0)
        if (VDB8ZTableProxy* proxy = host->GetCritHandle(inTable))
            VDB8ZTableProxy::GetName(proxy, name);
    return name;
}

namespace {

// The module's state: one for the application, used by process 1 only.
struct VUserModeState {
    // 0 when no table is current.
    int16_t fTable = 0;
    // Null while the window shows no layout. This state owns the object: SelectUserModeLayout
    // fills the pointer, and VUserModeFormContext::Dispose frees the object and sets the pointer
    // back to null.
    VUserModeFormContext* fContext = nullptr;
    int32_t fFormStamp = 0;   // the resource of the loaded output form
    // The modification stamps of the loaded output form and of its method.
    uint32_t fFormModStamp = 0, fMethodModStamp = 0;
    // The last count read for the window title, used again when the table has no context to count
    // with.
    int32_t fTotalRecords = 0;
    // True while one of the two loops runs. When it is false, GetUserModeStatus answers
    // kUserMode_Outside and the window title is left alone.
    bool fInUserMode = false;
    bool fStartupChoiceDone = false;
    // Whether the default forms were checked for the first table shown.
    bool fDefaultFormsChecked = false;
    // Points at a list on the stack of UserModeWithDatabase, which sets this back to null before
    // it returns. Null therefore means that loop is not running.
    V8ZRecentTables* fRecent = nullptr;
    // The query formula and the formula applied that the formula editor
    // last ran on the shown layout.
    calcrec** fQueryFormula = nullptr;
    // Both handles belong to this state and are freed by ForgetFormulas, on a change of layout and
    // at the end of the loop. The formula editor gets their address, so it can change them in
    // place.
    calcrec** fApplyFormula = nullptr;
};

VUserModeState& State()
{
    static VUserModeState sState;
    return sState;
}

V8ZDatabase_application* Host() { return UserModeHost(); }

VDBLanguageContext* ProcessContext()
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    return task != nullptr ? task->GetLanguageContext() : nullptr;
}

VDBTableContext* TableContext(int16_t inTable) { return UserModeTableContext(inTable); }

// A table number that exists and is not in the trash.
bool IsValidTable(int16_t inTable)
{
    V8ZDatabase_application* host = Host();
    return host != nullptr && inTable >= 1 && inTable <= host->GetLastTableNo() &&
           V8ZRecentTables::IsUsable(host, inTable);
}

VString TableName(int16_t inTable) { return UserModeTableName(inTable); }

// Titles take their strings from the internal dialogs' localization.
VString ListString(int inList, int inIndex) { return AppDialogListText(inList, inIndex); }

// "### ### ### ##0": groups of three digits parted by a space.
VString FormatCount(int32_t inCount)
{
    // The count is widened before its sign is changed, because the smallest int32_t has no
    // positive counterpart in 32 bits. The minus is put back at the end, so it does not count as a
    // digit in the grouping.
    std::string digits = std::to_string(inCount < 0 ? -int64_t(inCount) : int64_t(inCount));
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A space goes in where the number of digits left is a multiple of three: for 1234567 that
        // is at i = 1 (6 left) and i = 4 (3 left), giving 1 234 567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ' ';
        out += digits[i];
    }
    if (inCount < 0)
        out.insert(out.begin(), '-');
    return VString(out.c_str());
}

// A menu text: the localized text of the key, else the default.
VString MenuText(const char* inKey, const char* inDefault)
{
    // An empty translation is treated like a missing one, so a menu item does not end up blank.
    VString found;
    V8ZLocalizationManager* localization = GetDialogsLocalizationManager();
    if (localization == nullptr || !localization->LocalizeStringWithKey(VString(inKey), found) || found.IsEmpty())
        found = VString(inDefault);
    return found;
}

}   // namespace

// A null list, a missing host and inEmpty all send an empty menu. Tables that are no longer usable
// are skipped here but stay in the recent list itself.
void UpdateRecentTablesMenu(const V8ZRecentTables* inTables, bool inEmpty)
{
    V8ZDatabase_application* host = Host();
    std::vector<std::pair<int16_t, VString>> items;
    if (!inEmpty && host != nullptr && inTables != nullptr)
        for (int16_t t : inTables->GetTables())
            if (V8ZRecentTables::IsUsable(host, t))
                items.emplace_back(t, TableName(t));
    // Disabled while process 1 is busy, so that the table cannot be changed from this menu during
    // a running action. Without a host the flag is true.
    const bool enabled = host == nullptr || !host->IsProcessOneBusy();
    V8ZAppMenus::Get().GetMenuBar().DoUpdateRecentTablesMenu(items, enabled, MenuText("NoTable", "No Table"));
}

// Builds, for instance, Show Current Table [Clients], or Show Current Table [No Table] for table
// 0, with the localized texts where they exist.
void UpdateCurrentTableMenuItem(int16_t inTable)
{
    VString title = MenuText("ShowCurrentTable", "Show Current Table");
    title.AppendString(VString(" ["));
    title.AppendString(inTable > 0 ? TableName(inTable) : MenuText("NoTable", "No Table"));
    title.AppendString(VString("]"));
    V8ZAppMenuBar& bar = V8ZAppMenus::Get().GetMenuBar();
    bool changed = false;
    bar.SetMenuCommandTitle(FourCC("CuTb"), title, changed);
    const V8ZDatabase_application* host = Host();
    bar.Set8ZCommandEnable(FourCC("CuTb"), host == nullptr || !host->IsProcessOneBusy(), changed);
}

namespace {

// The recent tables menu and the current table item follow process 1's
// busy state.
void RefreshTableMenus()
{
    const VUserModeState& state = State();
    // No recent list means that UserModeWithDatabase is not running, and the menus are left as
    // that loop set them on its way out.
    if (state.fRecent == nullptr)
        return;
    UpdateRecentTablesMenu(state.fRecent, false);
    UpdateCurrentTableMenuItem(state.fTable);
}

// Wraps an action started from the Application mode that may run language
// code or change records: process 1 is marked busy meanwhile.
class StUserModeSynchronizer {
public:
    // Held on the stack around the action, so the busy state ends on early returns too. When
    // process 1 is already busy, fWasBusy keeps this holder from swapping the window kinds and
    // refreshing the menus a second time.
    StUserModeSynchronizer()
    {
        if (V8ZDatabase_application* host = Host()) {
            fWasBusy = host->IsProcessOneBusy();
            if (!fWasBusy)
                SwapAssociatedWindowKinds(FourCC("USER"), FourCC("user"), false);
            // Set before the menus are refreshed, because RefreshTableMenus reads this state to
            // decide whether their items are enabled.
            host->SetProcessOneIsBusy(true);
            if (!fWasBusy)
                RefreshTableMenus();
        }
    }
    ~StUserModeSynchronizer()
    {
        if (V8ZDatabase_application* host = Host()) {
            // Released before the rest: SetUserModeWindowTitle gives up while process 1 is busy,
            // and the menus would be refreshed as disabled.
            host->SetProcessOneIsBusy(false);
            // The state is asked for again instead of relying on fWasBusy, so the window kinds,
            // title, list and menus are restored when process 1 has in fact come free.
            if (!host->IsProcessOneBusy()) {
                SwapAssociatedWindowKinds(FourCC("USER"), FourCC("user"), true);
                SetUserModeWindowTitle();
                if (VUserModeFormContext* context = State().fContext)
                    context->GetList().InvalBody();
                RefreshTableMenus();
            }
        }
        // From here on the steps run with or without a host. The error dialog comes last, when the
        // window already has its title and menus back.
        usemenuselecticon(false);
        DisplayErrorDialog(nullptr);
    }
    StUserModeSynchronizer(const StUserModeSynchronizer&) = delete;
    StUserModeSynchronizer& operator=(const StUserModeSynchronizer&) = delete;

private:
    bool fWasBusy = false;
};

// Makes the Application-mode window visible (kept on a screen first).
void MakeVisible()
{
    // A window that is already visible is left where it is and is not brought to the front, unlike
    // in ShowTableChooser.
    const VWindow window = GetUserModeWindow();
    if (window.IsNull() || window.IsClosed())
        return;
    if (!window.IsVisible()) {
        ConstrainWindowCoordsToScreen(window, true, false);
        myShowWindow(window);
    }
}

bool HasLayout()
{
    // An open record counts as no layout here, so the commands that test this (DRiS, RCMR, SALL,
    // SUBT) do nothing while an input form is shown.
    const VUserModeFormContext* context = State().fContext;
    return context != nullptr && !context->IsRecordOpen();
}

// The table's current output form, taking the table's default form names
// when it has none.
void EnsureCurrentForms(int16_t inTable)
{
    // Treats both forms, output first and then input, and fills in just what is missing: a form
    // that is defined or has a name keeps it. A form reset to a fresh VCurrentForm, as dFRM, iFRM
    // and oFRM do, gets its default name back here.
    VDBTableContext* t = TableContext(inTable);
    V8ZDatabase_application* host = Host();
    if (t == nullptr || host == nullptr)
        return;
    VDB8ZTableProxy* proxy = host->GetCritHandle(inTable);
    for (bool input : {false, true}) {
        VCurrentForm& form = input ? t->GetInputForm() : t->GetOutputForm();
        if (form.GetDatabase() == nullptr)
            form.SetDatabase(host);
        if (form.GetCritRoot() == nullptr)
            form.SetCritRoot(proxy);
        if (!form.IsDefined() && form.GetFormName().IsEmpty())
            form.SetFormName(GetTableDefaultFormName(proxy, input));
    }
}

void ForgetFormulas()
{
    // SelectUserModeLayout calls this as it changes the layout, so a formula made for one table is
    // not offered by the editor on another. The pointers are set to null, so calling it twice does
    // no harm.
    VUserModeState& state = State();
    for (calcrec*** formula : {&state.fQueryFormula, &state.fApplyFormula}) {
        if (*formula != nullptr)
            DisposeFormula(*formula);
        *formula = nullptr;
    }
}

// The modification time of a file in milliseconds (0 when it has none).
uint32_t FileStamp(const VFilePath& inPath)
{
    // The time is cut to 32 bits, so two stamps can tell that a file changed but not which of them
    // is later; KeepLayoutInStep tests them for equality alone.
    VFile file(inPath);
    VFileTimes times;
    if (!file.Exists() || file.GetTimeAttributes(times) != VE_OK)
        return 0;
    return uint32_t(times.fModification);
}

}   // namespace

void GetFormModificationStamps(int16_t inTable, const VCurrentForm& inForm, uint32_t& outFormStamp,
                               uint32_t& outMethodStamp)
{
    // Both stamps start at 0 and stay so for whatever cannot be found. A form that disappears
    // therefore shows up as a change against a stored stamp other than 0.
    outFormStamp = 0;
    outMethodStamp = 0;
    V8ZDatabase_application* host = Host();
    if (host == nullptr)
        return;
    // With a project the stamps come from files, and the return below keeps the resource lookup
    // for databases without one.
    if (const V8ZProject* project = host->GetProject()) {
        // A project: the times of the form's file and of its method file.
        if (VRefPtr<VFile> file = AdoptRef(project->RetainFormFile(inTable, inForm.GetFormName(), eCheckExists)))
            outFormStamp = FileStamp(file->GetPath());
        if (VRefPtr<VFolder> folder =
                AdoptRef(project->RetainFormFolder(inTable, inForm.GetFormName(), eCheckExists))) {
            VFilePath method(folder->GetPath());
            method.ToSubFile(VString("method.8zm"));
            outMethodStamp = FileStamp(method);
        }
        return;
    }
    // A binary database: the stamps of the form's resource and of its
    // method's.
    CPseudoResContainer* resources = host->GetFirstResourceContainer();
    if (resources == nullptr || inForm.GetResourceID() == 0)
        return;
    (void)resources->GetResStamp(kFormResourceTypeFO8Z, inForm.GetResourceID(), outFormStamp);
    // The number of the form's method is found by walking the table's form list, counted from 1,
    // for the entry with this resource ID. The cast gives null for another kind of list, and
    // outMethodStamp then stays 0.
    rform record;
    const auto* list = dynamic_cast<const VFormList_resource*>(host->GetTableFormList(host->GetCritHandle(inTable)));
    for (int32_t i = 1; list != nullptr && i <= list->GetCount(); ++i)
        if (list->GetNthFormID(i) == inForm.GetResourceID() && list->GetNthLegacyInfo(i, record) &&
            record.methodID != 0)
            (void)resources->GetResStamp(FourCC("CC8Z"), record.methodID, outMethodStamp);
}

// ---------------------------------------------------------------------------
// The list form of the window

VUserModeFormContext::VUserModeFormContext(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable,
                                           VDBLanguageContext* inContext, const VWindow& inWindow)
    : saisierec_list(inDatabase, inTable, inContext, inWindow)
{
    SetModifiable(true);
    SetModeless(true);
    SetHasScrollBars(true);
    // The mode's loop takes the commands first and hands the form the rest.
    SetLoopHandsCommands(true);
    GetList().SetDoubleClickAction(VString("editSubrecord"));
    GetList().SetEmptyAreaDoubleClickAction(VString("addSubrecord"));
    // Records the list opens through this handler pass by OpenRecord below, so the open flag and
    // the window title are kept right for them too.
    GetList().SetOpenRecordHandler([this](int32_t inRow, bool inNew) { return OpenRecord(inRow, inNew); });
}

void VUserModeFormContext::GetMinMaxWindowBounds(int16_t& outMinWidth, int16_t& outMaxWidth, int16_t& outMinHeight,
                                                 int16_t& outMaxHeight) const
{
    outMinWidth = 70;
    outMinHeight = 70;
    outMaxWidth = 32000;
    outMaxHeight = 32000;
}

// Callers in this file pass row -1 with inNew true for a new record, and otherwise a row counted
// from 0. The flag covers the time OpenRecordInInputForm runs, and the title is set on both sides
// of that call so that it can change for the record and go back afterwards.
bool VUserModeFormContext::OpenRecord(int32_t inRow, bool inNew)
{
    fRecordOpen = true;
    SetUserModeWindowTitle();
    const bool accepted = OpenRecordInInputForm(inRow, inNew);
    fRecordOpen = false;
    SetUserModeWindowTitle();
    return accepted;
}

void VUserModeFormContext::Dispose(VUserModeFormContext*& ioContext)
{
    if (ioContext == nullptr)
        return;
    // Closed while the object is still whole, then deleted. The caller's own pointer is cleared
    // through the reference, so State().fContext does not go on pointing at freed memory.
    ioContext->Close();
    delete ioContext;
    ioContext = nullptr;
}

// ---------------------------------------------------------------------------
// Window and table

VWindow CreateUserModeWindow()
{
    V8ZDatabase_application* host = Host();
    V8ZWindowPlacement placement;
    const VRect saved = ComputeFirstWindBounds(host != nullptr ? host->GetUserPreferences() : nullptr, placement);
    VString title;
    BuildWindowDatabaseName(title);
    title.AppendString(ListString(33, 5));
    V8ZLegacyRect rect;
    // A saved rectangle counts when both its width and its height are above 0. Otherwise the
    // default size is used at 0, 0, and SetWindowPlacement below moves the window.
    const bool remembered = saved.width > 0 && saved.height > 0;
    const double width = remembered ? saved.width : kUserModeWindowDefaultWidth;
    const double height = remembered ? saved.height : kUserModeWindowDefaultHeight;
    rect.left = int16_t(remembered ? saved.x : 0);
    rect.top = int16_t(remembered ? saved.y : 0);
    // Right and bottom are built from the left and top already stored as 16-bit values, so the
    // size is kept: left 100 with width 800 gives right 900.
    rect.right = int16_t(rect.left + width);
    rect.bottom = int16_t(rect.top + height);
    const VWindow window = NewxWindow(rect, title, 8, 0, VWindow(), 0x040C);
    if (window.IsNull())
        return window;
    // StUserModeSynchronizer swaps this kind with its lower-case twin while process 1 is busy, so
    // the window has to carry it.
    Set8ZWindowKind(window, FourCC("USER"));
    // A remembered position may no longer lie on a screen, so it is constrained; a new window gets
    // a fixed placement instead.
    if (!remembered)
        SetWindowPlacement(window, AL_LEFT, AL_LEFT, 40, 40);
    else
        ConstrainWindowCoordsToScreen(window, true, false);
    return window;
}

void SetUserModeWindow(const VWindow& inWindow) { SetApplicationModeWindow(inWindow); }

VWindow GetUserModeWindow() { return GetApplicationModeWindow(); }

int16_t GetUserModeTable() { return State().fTable; }

VUserModeFormContext* GetUserModeFormContext() { return State().fContext; }

V8ZRecentTables* GetUserModeRecentTables() { return State().fRecent; }

bool IsInUserMode() { return State().fInUserMode; }

void SetUserModeTable(int16_t inTable)
{
    VUserModeState& state = State();
    // Stored before the calls below, because the menus and the table chooser read the current
    // table back from this state.
    state.fTable = inTable;
    // An empty selection, including one that a query left empty, is replaced by all the records
    // when the table is set; a selection that holds records is kept.
    if (inTable != 0)
        if (VDBTableContext* t = TableContext(inTable); t != nullptr && t->CountSelectedRecords() == 0) {
            StErrorDrop errors;   // an empty table reports nothing
            t->AllRecords(0);
        }
    if (state.fRecent != nullptr)
        state.fRecent->SetCurrentTable(inTable);
    RefreshTableMenus();
    UpdateTableChooser();
}

void swapcurfile(int16_t inTable)
{
    // Works in process 1 alone. An open record is left first, with a question when it was changed,
    // and a refusal keeps the former table.
    if (processid() != 1 || !choixglobal_closecur(false))
        return;
    SetUserModeTable(inTable);
    (void)SelectUserModeLayout();
}

// Rebuilds the window's list form from the current table's output form. It returns true once the
// new form is open; on false either the old layout was kept, because a record could not be left,
// or the window has none.
bool SelectUserModeLayout()
{
    VUserModeState& state = State();
    // An open input form blocks the change. Callers that want to force it leave the record first
    // through choixglobal_closecur.
    if (state.fContext != nullptr && state.fContext->IsRecordOpen())
        return false;
    // No input form is open at this point, so the call ends in CloseRecordInList, for a record
    // being edited in the list itself. If the list refuses, the old layout stays.
    if (!choixglobal_closecur(true)) {
        SetUserModeWindowTitle();
        return false;
    }
    // The old form has to be out of the window before the new one opens there. From here on a
    // failure returns with fContext null, which makes the status kUserMode_NoLayout.
    VUserModeFormContext::Dispose(state.fContext);
    ForgetFormulas();
    // Cleared together with the form they describe. After a failed load KeepLayoutInStep does not
    // try again by itself, since it returns while fContext is null.
    state.fFormStamp = 0;
    state.fFormModStamp = state.fMethodModStamp = 0;
    V8ZDatabase_application* host = Host();
    const VWindow window = GetUserModeWindow();
    VDBTableContext* t = TableContext(state.fTable);
    VDB8ZTableProxy* proxy = host != nullptr && state.fTable > 0 ? host->GetCritHandle(state.fTable) : nullptr;
    if (host == nullptr || window.IsNull() || window.IsClosed() || t == nullptr || proxy == nullptr) {
        SetUserModeWindowTitle();
        return false;
    }
    // The flag limits this to one run per stay in the mode, for a host without a project. It comes
    // before EnsureCurrentForms, so the default form names are read after the check.
    if (!state.fDefaultFormsChecked && state.fInUserMode && host->GetProject() == nullptr) {
        state.fDefaultFormsChecked = true;
        CheckDefaultFormsAtApplicationStart(state.fTable);
    }
    EnsureCurrentForms(state.fTable);
    VRefPtr<VFormInfo> info;
    VJSONForm* form = LoadPrintForm(host, proxy, t->GetOutputForm(), info);
    if (form == nullptr) {
        SetUserModeWindowTitle();
        return false;
    }
    auto* context = new VUserModeFormContext(host, proxy, ProcessContext(), window);
    // The new context is owned locally until its form has loaded, which is why a failure deletes
    // it here and leaves the state untouched.
    if (!context->LoadForm(form)) {
        delete context;
        SetUserModeWindowTitle();
        return false;
    }
    // The user extends and toggles the highlight of the records.
    context->GetList().SetSelectionMode(kListSelection_Multiple);
    // Stored before Open and before the title is set: GetUserModeStatus looks at fContext, and a
    // null one would give the title of a window without a layout.
    state.fContext = context;
    state.fFormStamp = t->GetOutputForm().GetResourceID();
    // KeepLayoutInStep compares these values with fresh ones, so a later change to the form makes
    // it reload.
    GetFormModificationStamps(state.fTable, t->GetOutputForm(), state.fFormModStamp, state.fMethodModStamp);
    context->Open();
    SetUserModeWindowTitle();
    return true;
}

namespace {

// "SaveRecord": "bSave" validates, "bCancel" cancels, "bDontSave" ends it
// cancelled and says so.
class SaveRecordDelegate : public I8ZDialogDelegate {
public:
    // Cancelling ends the modal dialog the same way for both buttons; fDontSave is what lets
    // deinitmodepage tell dropping the changes from staying on the record.
    void DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inAction) override
    {
        if (inAction.EqualToString(VString("bDontSave"), true)) {
            fDontSave = true;
            inDialog->Cancel();
        }
    }
    bool fDontSave = false;
};

}   // namespace

// Returns true when the caller may go on and false when the record has to stay. With inRunAction
// the record is left for good; without it a saved record is shown again, or a new one is opened
// when inOpenNewRecord is set. With inSaveWithoutAsking changes are saved without the dialog.
bool deinitmodepage(bool inRunAction, bool inSaveWithoutAsking, bool inOpenNewRecord)
{
    VUserModeFormContext* context = State().fContext;
    saisierec_runtime* input = context != nullptr ? context->GetInputForm() : nullptr;
    if (input == nullptr)
        return true;
    // A busy input form, or a focused entry that refuses its text, stays.
    if (input->GetCycleDepth() > 0 || !input->ValidateObjectInput(input->GetFocus()))
        return false;
    VDBTableContext* t = context->GetList().GetTableContext();
    // Tested after the focused entry was validated, so that text just typed can count as a change.
    // Without a loaded record there is nothing to save.
    const bool modified = t != nullptr && t->IsCurrentRecordLoaded() && t->IsCurrentRecordModified(true);
    bool save = false;
    if (inSaveWithoutAsking) {
        save = modified;
    } else if (modified) {
        SaveRecordDelegate delegate;
        const V8ZDialog::EModalResult answer = V8ZDialog::RunModal(VString("SaveRecord"), &delegate);
        if (answer == V8ZDialog::kModal_Validated)
            save = true;
        else if (!delegate.fDontSave)
            return false;   // "bCancel": the record stays
    }
    // The caller wanted the record saved, not left, and nothing is to be saved: the input form
    // stays open as it is.
    if (!inRunAction && !save && !inOpenNewRecord)
        return true;
    // Saved through the input form's accept (which checks its entries),
    // dropped through its cancel.
    if (save) {
        // A refused accept returns before anything is closed, so the user can correct the entry in
        // the same form.
        if (!input->Accept())
            return false;
    } else {
        input->Cancel();
    }
    // Position, new state and count are read before CloseInputForm, while the record is still
    // current. Positions count from 0: when a new record takes a selection from 10 to 11 records,
    // the one shown again is position 10.
    int32_t position = t != nullptr ? t->GetCurrentSelectedRecordNumber() : -1;
    const bool wasNew = t != nullptr && t->IsCurrentRecordNew();
    const int32_t countBefore = t != nullptr ? t->CountSelectedRecords() : 0;
    (void)context->CloseInputForm();
    if (inRunAction)
        return true;
    // A new record saved joins the selection at its end: that is the
    // record shown again, not the one the position held while it was new.
    if (save && wasNew && t != nullptr && t->CountSelectedRecords() > countBefore)
        position = t->CountSelectedRecords() - 1;
    // Then a new record, or the record saved shown again.
    return context->OpenRecord(inOpenNewRecord ? -1 : position, inOpenNewRecord);
}

// Leaves whatever record is open; true means the caller may change the table, the layout or the
// window. The flag matters for an input form alone, as the list is asked to close its record the
// same way in both cases.
bool choixglobal_closecur(bool inSaveWithoutAsking)
{
    VUserModeFormContext* context = State().fContext;
    if (context == nullptr)
        return true;
    if (context->IsRecordOpen())
        return deinitmodepage(true, inSaveWithoutAsking, false);
    return context->GetList().CloseRecordInList(true);
}

// Unlike choixglobal_closecur this keeps the input form: a saved record is shown again, and an
// unchanged one is left alone. It serves commands that need the data stored but do not replace the
// layout.
bool choixglobal_savecur()
{
    VUserModeFormContext* context = State().fContext;
    if (context == nullptr)
        return true;
    if (context->IsRecordOpen())
        return deinitmodepage(false, false, false);
    return context->GetList().CloseRecordInList(true);
}

int32_t GetUserModeStatus()
{
    const VUserModeState& state = State();
    if (!state.fInUserMode)
        return kUserMode_Outside;
    // A query by example runs in the window's form.
    const VWindow window = GetUserModeWindow();
    // Tested before fContext, because the query's form takes the window over and the state of the
    // layout underneath would give the wrong answer.
    const saisierec* shown = window.IsNull() ? nullptr : GetZFromWindow(window);
    if (shown != nullptr && shown->IsQueryByExample())
        return kUserMode_QueryByExample;
    if (state.fContext == nullptr)
        return kUserMode_NoLayout;
    return state.fContext->IsRecordOpen() ? kUserMode_RecordOpen : kUserMode_List;
}

void SetUserModeWindowTitle(const VWindow& inWindow, const VString& inText)
{
    V8ZDatabase_application* host = Host();
    // While process 1 is busy the title is left alone. An action that wants its own title
    // therefore sets it before it creates a StUserModeSynchronizer, whose destructor brings the
    // ordinary title back.
    if (inWindow.IsNull() || !State().fInUserMode || host == nullptr || host->IsProcessOneBusy())
        return;
    VString title;
    BuildWindowDatabaseName(title);
    title.AppendString(inText);
    inWindow.GetData()->SetTitle(title);
}

void SetUserModeWindowTitle()
{
    VUserModeState& state = State();
    const VWindow window = GetUserModeWindow();
    const int32_t status = GetUserModeStatus();
    if (window.IsNull() || status == kUserMode_Outside)
        return;
    VString text;
    const VString name = TableName(state.fTable);
    if (status == kUserMode_QueryByExample) {
        text = ListString(121, 1);
        text.AppendString(name);
    } else if (status == kUserMode_NoLayout) {
        // Table 0 has no name, so the general title, the same one CreateUserModeWindow uses, takes
        // its place.
        text = state.fTable == 0 ? ListString(33, 5) : name;
    } else if (status == kUserMode_RecordOpen) {
        text = ListString(33, 9);
        text.AppendString(name);
    } else {
        // The list title joins the table name with both counts: 12 records selected out of 1500
        // appear as 12 and 1 500.
        VDBTableContext* t = TableContext(state.fTable);
        const int32_t selected = t != nullptr ? t->CountSelectedRecords() : 0;
        state.fTotalRecords = t != nullptr ? t->CountRecords() : state.fTotalRecords;
        text = name;
        text.AppendString(ListString(121, 1));
        text.AppendString(FormatCount(selected));
        text.AppendString(ListString(27, 8));
        text.AppendString(FormatCount(state.fTotalRecords));
    }
    SetUserModeWindowTitle(window, text);
}

namespace {

// The delegate of the dialog the Application-mode window shows while it
// has no layout: neither cancelled nor accepted, its close box only hides
// it. The dialog owns it.
class VUserModeDialogDelegate : public VObject, public I8ZDialogDelegate {
public:
    bool DoDialogCanCancel(V8ZDialog*) override { return false; }
    bool DoDialogCanValidate(V8ZDialog*) override { return false; }
    void DoUserCloseWindow(V8ZDialog* inDialog) override
    {
        // Closing the window would otherwise count as a cancel; resetting that lets the hidden
        // dialog live on instead of ending.
        inDialog->ResetCanceled();
        (void)inDialog->Hide();
    }
    // The delegate deletes itself with its dialog, so other code may free it just when no dialog
    // was created.
    void DoDialogDestroyed(V8ZDialog*) override { delete this; }
};

V8ZDialog* sNoLayoutDialog = nullptr;
bool sNoLayoutAsked = false;   // asked for while the window shows no form

void CloseNoLayoutDialog()
{
    V8ZDialog::CloseAndRelease(sNoLayoutDialog, false);
    // Allows the dialog to be asked for again the next time the window is left without a form.
    sNoLayoutAsked = false;
}

// The top window of the process's stack, visible and showing no form,
// shows the "NO_LAYOUT" dialog with the current table's name; once a form
// shows there the dialog goes. It is asked for once while the window stays
// without a form (a headless run logs it once).
void ShowNoLayoutDialogIfNecessary()
{
    VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(processid()));
    const VWindow top = stack ? stack->GetTopWindow() : VWindow();
    if (top.IsNull() || !top.IsVisible() || GetZFromWindow(top) != nullptr) {
        CloseNoLayoutDialog();
        return;
    }
    const int16_t table = State().fTable;
    const VString name = table > 0 ? TableName(table) : VString();
    if (sNoLayoutDialog != nullptr) {
        VString shown;
        // This runs at idle time over and over, so the text is written just when it differs from
        // the current table's name.
        if (!sNoLayoutDialog->GetString(VString("C_tableName"), shown) || !shown.EqualToStringRaw(name))
            sNoLayoutDialog->SetString(VString("C_tableName"), name, false);
        return;
    }
    if (sNoLayoutAsked || gDatabase_dial8z == nullptr)
        return;
    // Set before the dialog is made, so that a Create or Show that fails is not repeated at each
    // idle pass. CloseNoLayoutDialog resets it.
    sNoLayoutAsked = true;
    auto* delegate = new VUserModeDialogDelegate;
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z, VString("NO_LAYOUT"), delegate, nullptr);
    if (dialog == nullptr) {
        delete delegate;
        return;
    }
    dialog->SetString(VString("C_tableName"), name, false);
    if (!dialog->Show(V8ZDialog::kWindow_Plain, 0) || dialog->IsDone()) {
        // sNoLayoutDialog is still null here, so the local dialog is closed on its own, and
        // sNoLayoutAsked stays true to prevent another attempt.
        V8ZDialog::CloseAndRelease(dialog, false);
        return;
    }
    sNoLayoutDialog = dialog;
}

void KeepLayoutInStep();

}   // namespace

void interagit()
{
    // The layout comes first because it can give the window a form; in the other order the dialog
    // could appear for a window about to be filled.
    KeepLayoutInStep();
    ShowNoLayoutDialogIfNecessary();
}

namespace {

void KeepLayoutInStep()
{
    VUserModeState& state = State();
    V8ZDatabase_application* host = Host();
    if (host == nullptr)
        return;
    // Another table is chosen only when the present one is no longer valid and the record over it
    // could be left. If the user keeps the record, the table stays too.
    if (IsValidTable(state.fTable) || !choixglobal_closecur(false)) {
        EnsureCurrentForms(state.fTable);
        // The output form changed since it was loaded: in a project its
        // file's time moved; in a binary database another form is current
        // or a stamp moved.
        VDBTableContext* t = TableContext(state.fTable);
        // Nothing is reloaded under an open record. The stored stamps are not touched either, so
        // the change is still noticed at a pass after the record is left.
        if (t == nullptr || state.fContext == nullptr || state.fContext->IsRecordOpen())
            return;
        uint32_t formStamp = 0, methodStamp = 0;
        GetFormModificationStamps(state.fTable, t->GetOutputForm(), formStamp, methodStamp);
        const bool project = host->GetProject() != nullptr;
        // In a project the form's file decides alone: a changed method file moves methodStamp but
        // does not reload the form. Otherwise the form's ID and both stamps are compared.
        const bool changed = project ? formStamp != state.fFormModStamp
                                     : t->GetOutputForm().GetResourceID() != state.fFormStamp ||
                                           formStamp != state.fFormModStamp || methodStamp != state.fMethodModStamp;
        if (changed)
            (void)SelectUserModeLayout();
        return;
    }
    // The layout belongs to the table that is gone, so it is taken down before the table number is
    // reset.
    VUserModeFormContext::Dispose(state.fContext);
    state.fTable = 0;
    // The front entry of the recent list is tried first, then the table numbers upwards: if that
    // entry and table 1 are both unusable, table 2 is taken when it is valid.
    int16_t chosen = 0;
    if (state.fRecent != nullptr && !state.fRecent->GetTables().empty() &&
        IsValidTable(state.fRecent->GetTables().front()))
        chosen = state.fRecent->GetTables().front();
    for (int16_t t = 1; chosen == 0 && t <= host->GetLastTableNo(); ++t)
        if (IsValidTable(t))
            chosen = t;
    if (chosen != 0) {
        SetUserModeTable(chosen);
        (void)SelectUserModeLayout();
    }
    // Also covers the case in which no valid table was found: fTable is then 0 and the window gets
    // its general title.
    SetUserModeWindowTitle();
}

}   // namespace

// ---------------------------------------------------------------------------
// Commands

void ExecOneProc_FromUserMode(int32_t inCodeKind, int32_t inMethod, bool inTrace, bool inNewProcess)
{
    // An open record is saved but stays shown, and a refusal cancels the run. This comes before
    // the synchronizer, so any question is asked before the method's busy period begins.
    if (!choixglobal_savecur())
        return;
    StUserModeSynchronizer sync;
    // 0 stands for no method given; execproc then takes over, and the trace and new-process
    // choices are not used.
    if (inMethod == 0) {
        execproc();
        return;
    }
    (void)ExecOneProc(Host(), inCodeKind, VString(), inMethod, inTrace, inNewProcess, 0, false, VString());
}

namespace {

// The editors name tables and fields in their virtual-structure form.
constexpr uint32_t kEditorVirtualNames = 8;

bool Forward(const V8ZCommand& inCommand)
{
    // Without an application the answer is false, as for a command it turns down, so the caller
    // can still offer the command elsewhere.
    V8ZApplication* app = V8ZApplication::sSingleton;
    return app != nullptr && app->Process8ZCommand(inCommand);
}

// 'PRNT': the user picks the form to print the selection with; the table's
// output form is put back afterwards.
void PrintSelectionFromUserMode(int16_t inTable)
{
    VDBTableContext* t = TableContext(inTable);
    if (t == nullptr)
        return;
    StUserModeSynchronizer sync;
    // A copy and not a reference, since the choice of a form can change the table's output form.
    // It is put back even when the user chooses none.
    const VCurrentForm kept = t->GetOutputForm();
    if (chooseformat(inTable))
        (void)imprimer(ProcessContext(), Host(), inTable, false, false, false,
                       VPrintingAccumulateContext::GetCurrent(true));
    t->GetOutputForm() = kept;
}

// 'ORDR' and 'QURY' work on the current table once the window shows and
// any open record is saved; null when there is none to work on.
VDBTableContext_db8z_Table* TableForEditor()
{
    // The window is shown first because saving the record can put a question over it.
    MakeVisible();
    const VUserModeState& state = State();
    if (!choixglobal_savecur() || state.fTable <= 0)
        return nullptr;
    // The cast gives null for another kind of table context, which callers treat like having no
    // table.
    return dynamic_cast<VDBTableContext_db8z_Table*>(TableContext(state.fTable));
}

// After a sort or a query: the first record, and the list shows the new
// selection.
void ShowNewSelection(VDBTableContext_db8z_Table* inTable)
{
    (void)inTable->FirstRecord(0);
    // The selection has changed even when no layout is shown; the list is brought into step if
    // there is one.
    const VUserModeState& state = State();
    if (state.fContext != nullptr) {
        (void)state.fContext->GetList().SynchronizeSelection();
        state.fContext->GetList().InvalBody();
    }
}

// Calls made by other processes for the mode's window while it showed no
// form wait on the process's window stack: they run at the next idle pass.
void RunPendingWorkerMessages()
{
    VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(processid()));
    if (!stack)
        return;
    // The queue is taken over in one step, so a call that arrives while these run waits for a
    // later pass instead of lengthening this loop.
    std::vector<V8ZWorkerMessage*> messages;
    stack->SwapTopWindowWorkerMessages(messages);
    // Leaving before the synchronizer is created matters: it would otherwise swap window kinds and
    // refresh title and menus at each idle pass.
    if (messages.empty())
        return;
    StUserModeSynchronizer sync;
    for (V8ZWorkerMessage* m : messages) {
        (void)m->_Execute(ProcessContext(), nullptr);
        // Having taken the messages off the stack, this loop is the one that has to release them.
        m->Release();
    }
}

// 'SUBT': the highlighted records of the list become the selection, the
// highlighting is emptied and the first record is current.
void UseHighlightedRecords(VFormListContext& ioList)
{
    VNamedSet* set = ioList.GetListUserSet();
    VDBTableContext* t = ioList.GetTableContext();
    if (set == nullptr || t == nullptr)
        return;
    // Built from the set before UnsetAll empties it below; the other way round the new selection
    // would be empty.
    VRefPtr<CDB8ZSelection> selection(set->CreateSelection(t->GetDB8ZBaseContext(), nullptr), false);
    if (!selection)
        return;
    (void)t->UnloadCurrentRecord(true);
    // The current record was unloaded first, as it belongs to the selection that is replaced here.
    t->SetDB8ZSelection(selection.Get());
    set->UnsetAll();
    (void)t->FirstRecord(0);
    (void)ioList.SynchronizeSelection();
    ioList.InvalBody();
}

// A form run from the Application mode as a dialog of its own: a project
// form by name (inTable null) or a form file by its path, in a window of
// type 8 centred both ways, shown modeless over the mode's window.
void RunFormFromUserMode(VDB8ZTableProxy* inTable, const VString& inPathOrName)
{
    V8ZDatabase_application* host = Host();
    VDBLanguageContext* context = ProcessContext();
    if (host == nullptr || context == nullptr)
        return;
    VRefPtr<VFormInfo> info = AdoptRef(VJSONFormLoader::CreateFormInfo(host, inTable, nullptr, inPathOrName));
    auto* form = info ? const_cast<VJSONForm*>(info->GetJSONForm()) : nullptr;
    if (form == nullptr)
        return;
    const VWindow window =
        NewFormWindowFromLanguage(context, form, 8, kFormWindow_CenterH, kFormWindow_CenterV, nullptr, VWindow(), true);
    if (window.IsNull())
        return;
    int32_t error = 0;
    // The window is disposed of here just when the dialog could not start; otherwise it stays with
    // the running dialog.
    if (!RunModelessDialog(context, host, form, &error))
        myDisposeWindow(window);
}

// 'RUNF': a table form becomes the table's current and default input form
// (detail kinds) or output form (any other kind) and the table is shown; a
// project form runs as a dialog.
void RunNamedFormFromUserMode(int16_t inTable, const VString& inName)
{
    V8ZDatabase_application* host = Host();
    // The open record is left, with a question if it changed, before a form or a table is touched,
    // so a refusal leaves things as they were.
    if (host == nullptr || inName.IsEmpty() || !choixglobal_closecur(false))
        return;
    if (inTable == 0) {
        RunFormFromUserMode(nullptr, inName);
        return;
    }
    if (!IsValidTable(inTable))
        return;
    VDB8ZTableProxy* proxy = host->GetCritHandle(inTable);
    VRefPtr<VFormInfo> info = AdoptRef(VJSONFormLoader::CreateFormInfo(host, proxy, nullptr, inName));
    VDBTableContext* t = TableContext(inTable);
    if (!info || info->GetJSONForm() == nullptr || t == nullptr)
        return;
    const int16_t kind = info->GetType();
    // Kinds 1 and 3 are input forms. Kind 0 counts as an output form here, although the table
    // chooser lists it on both sides.
    const bool input = kind == 1 || kind == 3;
    // Run before one form is replaced, so the table's other form has its default name as well.
    EnsureCurrentForms(inTable);
    VCurrentForm& current = input ? t->GetInputForm() : t->GetOutputForm();
    current = VCurrentForm(host);
    current.SetCritRoot(proxy);
    current.SetFormName(inName);
    (void)SetTableDefaultFormNames(proxy, input ? nullptr : &inName, input ? &inName : nullptr);
    const VWindow window = GetUserModeWindow();
    if (!window.IsNull()) {
        ConstrainWindowCoordsToScreen(window, true, false);
        myShowAndSelectWindow(window);
    }
    SetUserModeTable(inTable);
    (void)SelectUserModeLayout();
    // Read from the state again, because SelectUserModeLayout has disposed of the former context
    // and may have left none. For an input form a new record is then opened, which is what brings
    // the form on screen.
    VUserModeFormContext* context = State().fContext;
    if (input && context != nullptr && !context->IsRecordOpen())
        (void)context->OpenRecord(-1, true);
}

}   // namespace

// True means the command is finished with, even when a test made it do nothing; false lets
// UserModeWithDatabase offer it to the form. A command not named here goes to the application,
// whose answer is passed back.
bool ProcessUserModeCommand(choixglobalLink& ioLink, const V8ZCommand& inCommand)
{
    VUserModeState& state = State();
    const OsType code = inCommand.fCode;
    const VWindow window = GetUserModeWindow();
    // Packs four characters into one 32-bit code, the first in the highest byte: CLOS becomes
    // 0x434C4F53. Case counts, so bckp and BCKP are different commands. Each string passed must
    // have at least four characters.
    auto is = [code](const char* inCode) {
        return code == OsType((uint32_t(uint8_t(inCode[0])) << 24) | (uint32_t(uint8_t(inCode[1])) << 16) |
                              (uint32_t(uint8_t(inCode[2])) << 8) | uint32_t(uint8_t(inCode[3])));
    };

    if (is("CLOS")) {
        V8ZWindowManager* windows = V8ZWindowManager::GetApplicationManager();
        // Does nothing unless the command names this very window and the record could be left. The
        // window is hidden, not destroyed, so USMD or CuTb can show it again.
        if (!window.IsNull() && windows != nullptr && inCommand.fWindow != 0 &&
            inCommand.fWindow == windows->Get8ZWindowID(window) && choixglobal_closecur(false))
            myHideWindow(window);
        return true;
    }
    for (const char* leaving : std::initializer_list<const char*>{"CLOZ", "NDXD", "NPRO", "NWDB", "NwDf", "OPEN",
                                                                  "OPNR", "OpDF", "OpRt", "QUIT", "RSCP", "RSIN"})
        if (is(leaving)) {
            // Carried out by the application once the record is left; the
            // form has no part in it, whatever the application answers.
            if (choixglobal_closecur(false))
                (void)Forward(inCommand);
            return true;
        }
    // The application's answer is returned here, so a command it turns down still reaches the
    // form.
    if (is("CLER") || is("SLAL")) {
        StUserModeSynchronizer sync;
        return Forward(inCommand);
    }
    if (is("DBST") || is("PREF")) {
        // The record is saved but its input form stays open behind what the application shows.
        if (!choixglobal_savecur())
            return true;
        StUserModeSynchronizer sync;
        (void)Forward(inCommand);
        return true;
    }
    if (is("CuTb")) {
        if (!window.IsNull()) {
            ConstrainWindowCoordsToScreen(window, true, false);
            myShowAndSelectWindow(window);
        }
        (void)SelectUserModeLayout();
        return true;
    }
    if (is("DRiS")) {
        // Put in the queue as a CLER command instead of being carried out here, so it comes back
        // through the branch above on a later turn.
        if (HasLayout())
            (void)Post8ZCommand(-1, FourCC("CLER"), 0, 0);
        return true;
    }
    // Taken and ignored, so that neither the application nor the form sees it.
    if (is("DSMD"))
        return true;
    if (is("EXDN") || is("EXEM") || is("EXEN") || is("EXND")) {
        // EXEM traces without a new process, EXDN traces in a new one, EXEN starts a new one
        // without a trace, and EXND does neither.
        const bool trace = is("EXDN") || is("EXEM");
        const bool newProcess = is("EXDN") || is("EXEN");
        ExecOneProc_FromUserMode(inCommand.fParam1, inCommand.fParam2, trace, newProcess);
        return true;
    }
    if (is("OpTl")) {
        // A plug-in command's tool window, from the Extra tools menu.
        (void)plugins_OpenToolWindow(inCommand.fParam1);
        return true;
    }
    if (is("NREC")) {
        // With a record already open this just makes the window visible; NRIP is the command that
        // leaves the record for a new one.
        if (state.fContext != nullptr) {
            MakeVisible();
            if (!state.fContext->IsRecordOpen())
                (void)state.fContext->OpenRecord(-1, true);
        }
        return true;
    }
    if (is("ORDR")) {
        auto* t = TableForEditor();
        if (t == nullptr)
            return true;
        StUserModeSynchronizer sync;
        // The order-by editor; validated, the current selection is sorted.
        VSortLines lines;
        // Tested from left to right: the editor was validated, there is at least one sort line,
        // and the sort worked. If one of these fails, the list is left as it was.
        if (coreruntime::qed::EditSorts(Host()->GetCritHandle(state.fTable), lines, kEditorVirtualNames, nullptr) &&
            lines.Count() > 0 && dbq_SortCurrentSelection(t, ProcessContext(), lines.ToSortLines()))
            ShowNewSelection(t);
        return true;
    }
    if (is("LBLS")) {
        if (TableForEditor() == nullptr)
            return true;
        StUserModeSynchronizer sync;
        // The labels component's editor on the current table.
        PrintLabelsInUserMode(ProcessContext(), Host(), state.fTable);
        return true;
    }
    if (is("QURY")) {
        auto* t = TableForEditor();
        if (t == nullptr)
            return true;
        StUserModeSynchronizer sync;
        // The query editor; validated, its query runs on the table.
        calcrec** formula = nullptr;
        int16_t mode = 0;
        if (coreruntime::qed::EditQuery(Host()->GetCritHandle(state.fTable), &formula, &mode, false,
                                        kEditorVirtualNames, nullptr) &&
            formula != nullptr) {
            VDBQuerySettings settings;
            settings.fScope = mode;
            if (dbq_QueryByFormula(t, ProcessContext(), formula, 0, nullptr, settings))
                ShowNewSelection(t);
        }
        // This formula belongs to the branch and is freed whether or not the query ran, unlike the
        // two formulas kept in the state for the next time.
        if (formula != nullptr)
            DisposeFormula(formula);
        return true;
    }
    if (is("AFOR")) {
        auto* t = TableForEditor();
        if (t == nullptr || state.fContext == nullptr)
            return true;
        StUserModeSynchronizer sync;
        // The formula editor on the formula applied last (a formula, not a
        // query); validated, it runs for each record of the selection.
        if (coreruntime::qed::wEditCalc(state.fTable, &state.fApplyFormula, coreruntime::qed::eCalcDialog_OrderBy,
                                        kEditorVirtualNames) &&
            state.fApplyFormula != nullptr && dbq_ApplyFormula(t, ProcessContext(), state.fApplyFormula))
            ShowNewSelection(t);
        return true;
    }
    if (is("QYBE") || is("QYMD")) {
        auto* t = TableForEditor();
        if (t == nullptr)
            return true;
        const bool thenModify = is("QYMD");
        VString title = ListString(33, thenModify ? 1 : 2);
        title.AppendString(TableName(state.fTable));
        // Has to come before the synchronizer, because the title is refused once process 1 is
        // busy. The synchronizer's destructor sets the ordinary title again, on the early returns
        // as well.
        SetUserModeWindowTitle(GetUserModeWindow(), title);
        StUserModeSynchronizer sync;
        // Validated examples run as a query on the table (none: every
        // record). Query and modify runs only a query with criteria, then
        // opens the first record found in the input form.
        std::vector<VDBQueryLine> lines;
        if (!coreruntime::qed::QueryByExample(ProcessContext(), Host(), state.fTable, lines, true))
            return true;
        if (!lines.empty()) {
            VDBQuerySettings settings;
            if (!dbq_Query(t, ProcessContext(), lines, settings, nullptr))
                return true;
        } else if (!thenModify) {
            t->AllRecords(0);   // no criterion: every record
        }
        ShowNewSelection(t);
        // Row 0 is the record ShowNewSelection has just made current. The count is tested because
        // the query may have found nothing.
        if (thenModify && t->CountSelectedRecords() > 0 && state.fContext != nullptr && !state.fContext->IsRecordOpen())
            (void)state.fContext->OpenRecord(0, false);
        return true;
    }
    if (is("QYBF")) {
        auto* t = TableForEditor();
        if (t == nullptr || state.fContext == nullptr)
            return true;
        StUserModeSynchronizer sync;
        // The formula editor on the query formula run last; validated, the
        // table is queried by it.
        if (coreruntime::qed::wEditCalc(state.fTable, &state.fQueryFormula, coreruntime::qed::eCalcDialog_Query,
                                        kEditorVirtualNames) &&
            state.fQueryFormula != nullptr) {
            VDBQuerySettings settings;
            if (dbq_QueryByFormula(t, ProcessContext(), state.fQueryFormula, 0, nullptr, settings))
                ShowNewSelection(t);
        }
        return true;
    }
    if (is("PGST")) {
        return Forward(inCommand);
    }
    if (is("PRNT")) {
        // The input form is closed here, not just saved as for the editors, so printing starts
        // from the list.
        if (!choixglobal_closecur(false))
            return true;
        if (state.fTable > 0)
            PrintSelectionFromUserMode(state.fTable);
        return true;
    }
    if (is("RCMR")) {
        if (!HasLayout())
            return true;
        VFormListContext& list = state.fContext->GetList();
        // The current row comes first. A negative row means there is none, and the first
        // highlighted record is taken instead; with neither, the command does nothing.
        int32_t row = list.GetCurrentListRow();
        if (row < 0 && !list.IsListSelectionEmpty())
            row = list.GetFirstSelectedRecordIndex();
        if (row >= 0)
            (void)state.fContext->OpenRecord(row, false);
        return true;
    }
    if (is("SALL")) {
        if (HasLayout()) {
            MakeVisible();
            StUserModeSynchronizer sync;
            if (VDBTableContext* t = TableContext(state.fTable))
                t->AllRecords(0);
            (void)state.fContext->GetList().SynchronizeSelection();
        }
        return true;
    }
    if (is("SUBT")) {
        if (HasLayout()) {
            MakeVisible();
            StUserModeSynchronizer sync;
            UseHighlightedRecords(state.fContext->GetList());
        }
        return true;
    }
    if (is("NRIP")) {
        // The record open is left (asked to save when modified) for a new
        // one; without one a new record opens in the input form.
        if (state.fContext != nullptr) {
            MakeVisible();
            if (state.fContext->IsRecordOpen())
                (void)deinitmodepage(false, false, true);
            else
                (void)state.fContext->OpenRecord(-1, true);
        }
        return true;
    }
    if (is("RUJF")) {
        // Commands are handled ahead of idle work, so the table and layout are brought up to date
        // here before the form is run.
        interagit();
        if (!inCommand.fText.IsEmpty() && choixglobal_closecur(false))
            RunFormFromUserMode(nullptr, inCommand.fText);
        return true;
    }
    if (is("RUNF")) {
        interagit();
        RunNamedFormFromUserMode(int16_t(inCommand.fParam1), inCommand.fText);
        return true;
    }
    if (is("STCH")) {
        ShowTableChooser(state.fTable);
        return true;
    }
    if (is("TSAP")) {
        if (!choixglobal_closecur(false))
            return true;
        // Both flags travel back in the link: fLeave ends the loop at its next test, and
        // fTestApplication is handed to the caller of UserModeWithDatabase.
        ioLink.fLeave = true;
        ioLink.fTestApplication = true;
        return true;
    }
    if (is("USMD")) {
        if (!window.IsNull()) {
            // Falling short in one direction is enough to set both: a content area of 300 by 50
            // becomes 110 by 70.
            const VRect content = window.GetLocalContentRect();
            if (content.width < 110 || content.height < 70)
                mySetWindowSize(window, 110, 70, true);
        }
        MakeVisible();
        return true;
    }
    if (is("bckp")) {
        xBackupOpenBackupDialog();
        return true;
    }
    if (is("rlbk")) {
        // The rollback form of the backup, over the host database.
        if (!choixglobal_closecur(false))
            return true;
        (void)xBackupPlugInForm(Host());
        return true;
    }
    if (is("rsbk")) {
        VFilePath restored;
        (void)xBackupOpenRestoreDialog(restored, nullptr, nullptr, inCommand.fParam1 != 0);
        return true;
    }
    if (is("cALP")) {
        (void)choixglobal_closecur(false);
        if (!window.IsNull())
            myHideWindow(window);
        (void)Forward(inCommand);
        return true;
    }
    if (is("dFRM")) {
        const int16_t table = int16_t(inCommand.fParam1);
        if (IsValidTable(table)) {
            if (VDBTableContext* t = TableContext(table)) {
                // A fresh form has no name, so the layout built by swapcurfile takes the table's
                // default names again through EnsureCurrentForms.
                t->GetInputForm() = VCurrentForm(Host());
                t->GetOutputForm() = VCurrentForm(Host());
            }
            swapcurfile(table);
        }
        return true;
    }
    if (is("iFRM") || is("oFRM")) {
        const int16_t table = int16_t(inCommand.fParam1);
        if (table > 0 && IsValidTable(table)) {
            if (inCommand.fParam2 != 0 && !window.IsNull())
                myShowAndSelectWindow(window);
            const bool input = is("iFRM");
            VDBTableContext* t = TableContext(table);
            // The two cases work in opposite directions: on the current table the form in use is
            // stored as the default and nothing is reloaded, while for another table its current
            // form is dropped in favour of the default and the table is shown.
            if (table == state.fTable) {
                // The current form becomes the table's default one.
                if (t != nullptr) {
                    const VString name = (input ? t->GetInputForm() : t->GetOutputForm()).GetFormName();
                    if (!name.IsEmpty())
                        (void)SetTableDefaultFormNames(Host()->GetCritHandle(table), input ? nullptr : &name,
                                                       input ? &name : nullptr);
                }
            } else {
                // The table's default form is shown.
                if (t != nullptr)
                    (input ? t->GetInputForm() : t->GetOutputForm()) = VCurrentForm(Host());
                swapcurfile(table);
            }
        }
        return true;
    }
    return Forward(inCommand);
}

StHostLanguageContext::StHostLanguageContext(V8ZDatabase_application* inHost) : fTask(GetCurrent8ZTask())
{
    // A context is installed just when the task has none, so one set further out is not replaced.
    // fOwn then stays empty and the destructor has nothing to undo.
    if (fTask == nullptr || fTask->GetLanguageContext() != nullptr || inHost == nullptr)
        return;
    VDBLanguageRoot* root = PrepareHostLanguageRoot(inHost);
    if (root == nullptr)
        return;
    fOwn = std::make_unique<VDBLanguageContext_interpreted>(root);
    (void)opening_AttachHostBaseContext(fOwn.get());
    fTask->SetLanguageContext(fOwn.get());
}

StHostLanguageContext::~StHostLanguageContext()
{
    if (!fOwn)
        return;
    // The task lets go of the context before it is detached; the object itself is freed after this
    // body, with fOwn.
    fTask->SetLanguageContext(nullptr);
    opening_DetachHostBaseContext(fOwn.get());
}

// ---------------------------------------------------------------------------
// The loops

namespace {

bool ShouldLeave(const choixglobalLink& inLink)
{
    // The loops ask this at the top of a turn, so a command or event in progress is finished
    // before they leave.
    V8ZTaskConcrete* me = GetCurrent8ZTask();
    V8ZApplication* app = V8ZApplication::sSingleton;
    return inLink.fLeave || quitglobal || (app != nullptr && app->IsQuitting()) ||
           (me != nullptr && me->GetTask() != nullptr && me->GetTask()->IsDying());
}

}   // namespace

void UserModeWithDatabase(bool* outTestApplication)
{
    VUserModeState& state = State();
    V8ZDatabase_application* host = Host();
    // Table contexts are reached through the task's language context, so this has to exist before
    // the first of them is used. It lasts until the function returns, after the form has been
    // disposed of.
    StHostLanguageContext language(host);
    const VWindow window = GetUserModeWindow();
    if (!window.IsNull())
        Set8ZWindowKind(window, FourCC("USER"));
    state.fStartupChoiceDone = true;
    state.fInUserMode = true;
    V8ZRecentTables recent;
    state.fRecent = &recent;
    recent.Load(host);
    UpdateRecentTablesMenu(&recent, false);
    UpdateCurrentTableMenuItem(state.fTable);
    // A binary database gets the default forms its tables lack, from the
    // first table shown (now, or when the user first chooses one).
    state.fDefaultFormsChecked = false;
    if (host != nullptr && host->GetProject() == nullptr && IsValidTable(state.fTable)) {
        CheckDefaultFormsAtApplicationStart(state.fTable);
        state.fDefaultFormsChecked = true;
    }
    // A table set before the loop starts is shown at once. With 0 the choice falls to interagit at
    // the first idle pass.
    if (state.fTable != 0) {
        if (!window.IsNull())
            myShowWindow(window);
        (void)SelectUserModeLayout();
    }
    choixglobalLink link;
    int32_t lastStatus = GetUserModeStatus();
    const V8ZApplication* app = V8ZApplication::sSingleton;
    while (!ShouldLeave(link)) {
        V8ZCommand command;
        // Waiting commands are handled first and events second. Both branches go back to the top,
        // so the idle work below runs when neither was found.
        if (RetainNext8ZEvent(0, command)) {
            // The loop's own commands first, then the form's.
            if (!ProcessUserModeCommand(link, command) && state.fContext != nullptr)
                (void)state.fContext->Handle8ZCommand(command);
            continue;
        }
        {
            V8ZEventScope scope;
            if (V8ZEvent* event = scope.WaitNext8ZEvent(GetIdlingPeriodForAllFormsInCurrentProcess())) {
                if (host != nullptr)
                    host->SetProcessOneIsBusy(true);
                (void)drivesaisie(state.fContext, event);
                if (host != nullptr)
                    host->SetProcessOneIsBusy(false);
                // Comes after the busy state is released, since the title would be refused before
                // that.
                SetUserModeWindowTitle();
                continue;
            }
        }
        // Idle.
        RunPendingWorkerMessages();
        // A null event gives the form its turn of idle work.
        if (state.fContext != nullptr)
            (void)drivesaisie(state.fContext, nullptr);
        IdleModelessDialogs();
        IdleTableChooser();
        IdleWindows();
        // Values converted for plug-ins and kept only for this turn go.
        plugins_PurgeIdleValues();
        usemenuselecticon(false);
        // The structure stamp lets the recent list notice changed tables; the menus are rewritten
        // just when Synchronize reports a difference.
        if (const V8ZDatabase_engine* engine = host)
            if (recent.Synchronize(host, engine->GetStructureStamp(), state.fTable)) {
                UpdateRecentTablesMenu(&recent, false);
                UpdateCurrentTableMenuItem(state.fTable);
            }
        // A headless application with a usable table skips this, and so neither reloads a changed
        // form nor asks for the no-layout dialog. Without a usable table it still runs, to choose
        // one.
        if (app == nullptr || !app->IsHeadLess() || state.fTable == 0 || !IsValidTable(state.fTable))
            interagit();
        if (const int32_t status = GetUserModeStatus(); status != lastStatus) {
            lastStatus = status;
            SetUserModeWindowTitle();
        }
    }
    (void)choixglobal_closecur(true);
    // This empties the menu and not the list: recent still holds its tables, and they are saved
    // further down.
    UpdateRecentTablesMenu(nullptr, true);
    CloseTableChooser();
    // Kept in the same user preferences from which CreateUserModeWindow takes its rectangle.
    if (!window.IsNull() && host != nullptr)
        keepuserwind(host->GetUserPreferences(), window.GetContentRect());
    CloseNoLayoutDialog();
    // The form is taken down while its table number and the language context are still in place.
    VUserModeFormContext::Dispose(state.fContext);
    ForgetFormulas();
    (void)recent.Save(host);
    state.fRecent = nullptr;
    state.fTable = 0;
    state.fFormStamp = 0;
    state.fFormModStamp = state.fMethodModStamp = 0;
    if (outTestApplication != nullptr)
        *outTestApplication = link.fTestApplication;
    state.fInUserMode = false;
}

// The same loop with no host set up and no layout, recent tables or palette. A command that
// ProcessUserModeCommand does not take is dropped here, as there is no form to offer it to.
void UserModeWithoutDatabase()
{
    V8ZApplication* app = V8ZApplication::sSingleton;
    if (app != nullptr && app->IsQuitting())
        return;
    VUserModeState& state = State();
    state.fInUserMode = true;
    choixglobalLink link;
    while (!ShouldLeave(link)) {
        V8ZCommand command;
        if (RetainNext8ZEvent(0, command)) {
            (void)ProcessUserModeCommand(link, command);
            continue;
        }
        {
            V8ZEventScope scope;
            if (V8ZEvent* event = scope.WaitNext8ZEvent(GetIdlingPeriodForAllFormsInCurrentProcess())) {
                (void)drivesaisie(nullptr, event);
                continue;
            }
        }
        IdleModelessDialogs();
        IdleWindows();
        // Values converted for plug-ins and kept only for this turn go.
        plugins_PurgeIdleValues();
        usemenuselecticon(false);
    }
    state.fInUserMode = false;
}

}   // namespace ovak
