// The toolbox window and what its pages share: opening on a page (in the
// same window when the page changes), the base dialog variables, the page
// switch buttons, the change notice, the name check of the form's arrays
// and the commands of the Design process that open it.
#include "design/toolkit/VToolKit.h"

#include <algorithm>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/V8ZUserLockManager.h"
#include "database/VDBStructureNotices.h"
#include "database/VDBVirtualNames.h"
#include "design/toolkit/detail/VToolKitPages.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/VErrorDisplay.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/dialogs/V8ZToolboxWindow.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "pictures/V8ZPictureManager.h"
#include "platform/core/VError.h"
#include "platform/gui/VAlert.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VJSONValue.h"

namespace ovak {

// Set by the constructor and cleared by the destructor: private commands and the language loop
// read it instead of keeping a page pointer that could go stale.
ToolKit* ToolKit::sCurrentToolkit = nullptr;
int32_t ToolKit::sTKLastPageOpened = 0;
// -1 means that no switch is pending. A page button sets 1 to 9 just before it cancels the dialog,
// and loading a page puts -1 back.
int32_t ToolKit::sPageToGo = -1;
bool ToolKit::sNeedFirstInit = true;

namespace {

// The menu commands of the pages, page 1 first.
constexpr OsType kPageCommands[] = {FourCC("TXUS"), FourCC("TXUG"), FourCC("TXME"), FourCC("TXPL"), FourCC("TXHM"),
                                    FourCC("TXLI"), FourCC("TXSH"), FourCC("TXFI"), FourCC("TXRE")};
// Must match the number of entries in kPageCommands: the lookups below index the table up to this
// count.
constexpr int32_t kPageCount = 9;

// The toolbox window's options and its window kind.
constexpr uint32_t kToolKitWindowOptions = 64;

// Built on first use, with its pointers null until the application sets them, so callers test each
// pointer before calling it.
VToolKitServices& Services()
{
    static VToolKitServices sServices;
    return sServices;
}

bool HostHasPictureLibrary()
{
    V8ZDatabase* host = ToolKit::GetHost();
    if (host == nullptr || ToolKit::HostIsProject())
        return false;
    VRefPtr<V8ZPictureManager> manager = AdoptRef(V8ZPictureManager::RetainManager(host));
    return manager && manager->GetPictureLibrary() != nullptr;
}

VString LocalizedItem(int32_t inList, int32_t inItem, const char* inDefault)
{
    VString text(inDefault);
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager()) {
        VString found;
        if (manager->LocalizeStrSharpCode(inList, inItem, found) && !found.IsEmpty())
            text = found;
    }
    return text;
}

// The page is marked after Show, because Show creates it. A dialog that already ran and closed has
// deleted its page, hence the second null test.
V8ZDialog* ShowForLanguageLoop(int32_t inPage)
{
    V8ZDialog* dialog = ToolKit::Show(inPage, nullptr);
    if (dialog != nullptr && ToolKit::sCurrentToolkit != nullptr)
        ToolKit::sCurrentToolkit->SetRunInCallersLoop(true);
    return dialog;
}

int32_t PageToGoForLanguageLoop() { return ToolKit::sPageToGo; }

}   // namespace

VString toolkit_FormName(int32_t inPage) { return VString(("BAT_Dialog_" + std::to_string(inPage)).c_str()); }

OsType toolkit_CommandOfPage(int32_t inPage)
{
    // The table counts from 0: page 4 reads entry 3, TXPL.
    return inPage >= 1 && inPage <= kPageCount ? kPageCommands[inPage - 1] : 0;
}

int32_t toolkit_PageOfCommand(OsType inCode)
{
    for (int32_t page = 1; page <= kPageCount; ++page)
        if (kPageCommands[page - 1] == inCode)
            return page;
    return 0;
}

void toolkit_SetServices(const VToolKitServices& inServices) { Services() = inServices; }

const VToolKitServices& toolkit_GetServices() { return Services(); }

ToolKit::ToolKit() { sCurrentToolkit = this; }

// Runs from DoDialogClosed, or from Show when no dialog could be made. The dialog is detached so
// that it cannot call a deleted delegate, and clearing fPageLock gives up the page's reference to
// its design lock.
ToolKit::~ToolKit()
{
    _UnregisterPrivateCommands();
    if (fDialog != nullptr)
        fDialog->DetachDelegate();
    fDialog = nullptr;
    fObjectParameter.reset();
    if (sCurrentToolkit == this)
        sCurrentToolkit = nullptr;
    fPageLock = nullptr;
}

V8ZDatabase* ToolKit::GetHost() { return db_GetHostDatabase(); }

bool ToolKit::HostIsProject()
{
    V8ZDatabase* host = GetHost();
    return host != nullptr && host->IsProject();
}

// Constructing a page already registers it as the current toolbox, so Show calls this only once
// the previous page is gone. The page deletes itself when its dialog closes.
ToolKit* ToolKit::_MakePage(int32_t inPage)
{
    switch (inPage) {
        case kToolKitPage_Users:
            return new ToolKitUsers;
        case kToolKitPage_Groups:
            return new ToolKitGroups;
        case kToolKitPage_Menus:
            return new ToolKitMenus;
        case kToolKitPage_PictureLibrary:
            return new ToolKitPictureLibrary;
        case kToolKitPage_Tips:
            return new ToolKitTips;
        case kToolKitPage_Lists:
            return new ToolKitEnums;
        case kToolKitPage_StyleSheets:
            return new ToolKitStyles;
        case kToolKitPage_Filters:
            return new ToolKitFilters;
        case kToolKitPage_Resources:
            return new ToolKitResourceUpdater;
        default:
            return nullptr;
    }
}

V8ZDialog* ToolKit::Show(int32_t inPage, VObject* inObject)
{
    // Owns the parameter from the first line, so the early returns below free it.
    std::unique_ptr<VObject> object(inObject);
    // The remembered page goes through the same tests as a requested one: a picture library page
    // last opened in a binary database becomes the users page in a project.
    int32_t page = inPage == 0 ? sTKLastPageOpened : inPage;
    // The picture library belongs to binary databases.
    if (page == kToolKitPage_PictureLibrary && HostIsProject())
        page = kToolKitPage_Users;
    if (page == 0)
        page = kToolKitPage_Users;
    if (page == kToolKitPage_PictureLibrary && !HostHasPictureLibrary())
        return nullptr;
    if (page < 1 || page > kPageCount)
        return nullptr;

    sNeedFirstInit = true;
    VRefPtr<V8ZDialog> previous;
    if (ToolKit* current = sCurrentToolkit) {
        if (current->fProcessNumber != int16_t(theprocessid)) {
            attention(LocalizedItem(351, 34, "The toolbox is already open in another process."), nullptr);
            return nullptr;
        }
        sNeedFirstInit = false;
        if (current->fDialog != nullptr)
            (void)current->fDialog->Show();
        // For the page already shown nothing closes, so the test below finds the toolbox still
        // current and returns null.
        if (current->GetToolKitPage() != page && current->fDialog != nullptr) {
            current->DoUpdateServer();
            // The new page shows in the same window.
            previous = current->fDialog;
            // Closing deletes the page through DoDialogClosed, so current must not be used after
            // this. previous keeps the dialog itself alive, because its window is needed below.
            previous->Close(true);
        }
        if (sCurrentToolkit != nullptr)
            return nullptr;
    }

    ToolKit* toolkit = _MakePage(page);
    if (toolkit == nullptr)
        return nullptr;
    // DoDialogLoaded reads fOpenedFromLanguage, so these fields are filled before there is a
    // dialog to load.
    toolkit->fProcessNumber = int16_t(theprocessid);
    toolkit->fOpenedFromLanguage = !db_IsRunningInDesignProcess();
    toolkit->fObjectParameter = std::move(object);

    V8ZDialog* dialog = gDatabase_dial8z != nullptr
                            ? V8ZDialog::Create(gDatabase_dial8z, toolkit_FormName(page), toolkit, nullptr)
                            : nullptr;
    // No dialog took the page over, so it is deleted here, which also clears sCurrentToolkit for
    // the next Show.
    if (dialog == nullptr) {
        delete toolkit;
        return nullptr;
    }
    if (sNeedFirstInit)
        dialog->SetLong(VString("bat_init_toolkit"), 1);
    // A host named Shop and a form titled Toolbox give "Shop - Toolbox"; an unnamed host leaves
    // the form's own title.
    if (V8ZDatabase* host = GetHost()) {
        VString name;
        host->GetName(name, true);
        if (!name.IsEmpty()) {
            VString title = name;
            title += VString(" - ");
            title += dialog->GetWindowTitle();
            dialog->SetWindowTitle(title);
        }
    }
    if (previous)
        (void)dialog->ShowInWindowOf(previous.Get(), V8ZDialog::kWindow_Editor, kToolKitWindowOptions);
    else
        (void)dialog->Show(V8ZDialog::kWindow_Editor, kToolKitWindowOptions);
    return dialog;
}

// The list pages call this first from their own load: it stores fDialog, which the array helpers
// need, and removes the menu marks before the page sets its own with MarkMenuCommand.
void ToolKit::DoDialogLoaded(V8ZDialog* inDialog)
{
    fDialog = inDialog;
    sTKLastPageOpened = GetToolKitPage();
    // A request from the page just left must not send the calling loop round again.
    sPageToGo = -1;
    if (gDatabase_dial8z != nullptr)
        gDatabase_dial8z->SetUnrestrictedAccessToHostFromCommands(true);
    inDialog->SetLong(VString("bat_init_toolkit"), 1);
    inDialog->SetLong(VString("bat_mode_context"), db_IsRunningInDesignProcess() ? 1 : 2);
    inDialog->SetLong(VString("bat_Call_From_Language"), fOpenedFromLanguage ? 1 : 0);
    // Show refuses page 4 in this case, so its button is disabled to match.
    if (!HostHasPictureLibrary())
        inDialog->SetEnabled(VString("bat_bEditor4"), false, false);
    // The marks of all nine pages are taken off, and the bar is redrawn once at most, only if one
    // of them really changed.
    const VToolKitServices& services = Services();
    if (services.fSetMenuCommandChecked != nullptr) {
        bool changed = false;
        for (int32_t page = 1; page <= kPageCount; ++page)
            services.fSetMenuCommandChecked(toolkit_CommandOfPage(page), false, changed);
        if (changed && services.fUpdateMenuBar != nullptr)
            services.fUpdateMenuBar();
    }
}

void ToolKit::MarkMenuCommand()
{
    const VToolKitServices& services = Services();
    if (services.fSetMenuCommandChecked == nullptr)
        return;
    bool changed = false;
    services.fSetMenuCommandChecked(toolkit_CommandOfPage(GetToolKitPage()), true, changed);
    if (changed && services.fUpdateMenuBar != nullptr)
        services.fUpdateMenuBar();
}

// An action that arrives here marks the page modified, even one that is no page button; a page
// that only closes returns before calling this.
void ToolKit::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    fModified = true;
    // "bat_bEditor" and a page digit: the page switch buttons.
    const std::string action = inActionName.ToStdString();
    // Eleven characters and one digit: "bat_bEditor7" asks for page 7, while a longer name fails
    // the size test.
    if (action.size() != 12 || action.compare(0, 11, "bat_bEditor") != 0)
        return;
    const char digit = action[11];
    if (digit < '1' || digit > '9')
        return;
    const int32_t page = digit - '0';
    if (page == GetToolKitPage())
        return;
    // Otherwise the switch is posted, not run here: Show would close this dialog and delete this
    // page while its action is still running.
    if (fOpenedFromLanguage || fInCallersLoop) {
        // The calling loop reopens the toolbox on that page.
        sPageToGo = page;
        inDialog->Cancel();
        return;
    }
    (void)Post8ZCommand(db_GetDesignProcessNumber(), FourCC("TOOL"), int16_t(page), 0);
}

void ToolKit::DoDialogActivated(V8ZDialog* inDialog)
{
    // The window goes by the toolbox's kind, by which the window list and
    // the window commands know it.
    if (inDialog != nullptr && !inDialog->GetAttachedWindow().IsNull())
        Set8ZWindowKind(inDialog->GetAttachedWindow(), FourCC("TlKt"));
    if (db_IsRunningInDesignProcess() && Services().fSetStandardMenuBar != nullptr)
        Services().fSetStandardMenuBar(1);
}

// The page deletes itself here, so callers must not touch it afterwards. fClosed is set before
// DoUpdateServer and the delete, so that a second close notice arriving meanwhile does nothing.
void ToolKit::DoDialogClosed(V8ZDialog*)
{
    if (fClosed)
        return;
    fClosed = true;
    DoUpdateServer();
    delete this;
}

void ToolKit::DoDialogDestroyed(V8ZDialog* inDialog)
{
    // A dialog released without being closed (never shown): the page goes
    // with it.
    if (fDialog == inDialog)
        fDialog = nullptr;
    // fDialog was cleared first, so the destructor does not try to detach from a dialog that is
    // being destroyed.
    DoDialogClosed(inDialog);
}

// True means that this page holds the design lock and may edit, not that it is shut out; a null
// lock leaves it read-only.
bool ToolKit::IsLocked() const { return fPageLock.Get() != nullptr; }

// {0, 1, 1} gives row 2: the first non-zero element counts, numbered from 1. 0 also stands for no
// dialog and for a missing array.
int32_t ToolKit::ChosenRow(const char* inSelection) const
{
    std::vector<double> chosen;
    if (fDialog == nullptr || !fDialog->GetNumberArray(VString(inSelection), chosen))
        return 0;
    const auto at = std::find_if(chosen.begin(), chosen.end(), [](double inValue) { return inValue != 0; });
    return at == chosen.end() ? 0 : int32_t(at - chosen.begin()) + 1;
}

// Rewrites the whole selection, so other rows are deselected; a row outside 1 to inCount leaves
// none chosen.
void ToolKit::ChooseRow(const char* inSelection, int32_t inRow, size_t inCount)
{
    if (fDialog == nullptr)
        return;
    std::vector<double> chosen(inCount, 0);
    if (inRow >= 1 && size_t(inRow) <= inCount)
        chosen[size_t(inRow - 1)] = 1;
    fDialog->SetNumberArray(VString(inSelection), chosen);
}

bool ToolKit::ConfirmDeletion(const char* inWhat, const VString& inName)
{
    VString question("Do you want to delete ");
    question += VString(inWhat);
    question += VString(" \"");
    question += inName;
    question += VString("\"?");
    return ConfirmDeletion(question);
}

bool ToolKit::ConfirmDeletion(const VString& inQuestion)
{
    // The window system's own alert, as the Explorer asks before it moves an
    // object to the trash: the page's form waits under it.
    VAlertDescription ask;
    ask.fMessage = inQuestion;
    ask.fButtons = {VString("Delete"), VString("Cancel")};
    ask.fCancelButton = 1;
    return VAlert::Run(ask) == 0;
}

// The item functions return whether they succeeded and put the reason of a refusal in why. The
// entries are cleared only after a successful Add or Delete, so refused text stays for correction.
bool ToolKit::DoEntryPageAction(V8ZDialog* inDialog, const VString& inAction, const EntryPage& inPage)
{
    const auto is = [&inAction](const char* inName) { return inAction.EqualToString(VString(inName), true); };
    const auto read = [&](VString& outName, VString& outSecond) {
        (void)inDialog->GetString(VString(inPage.fName), outName);
        (void)inDialog->GetString(VString(inPage.fSecond), outSecond);
    };
    const auto clear = [&] {
        inDialog->SetString(VString(inPage.fName), VString(), true);
        inDialog->SetString(VString(inPage.fSecond), VString(), true);
    };
    VString name, second, why;
    if (is(inPage.fAdd)) {
        read(name, second);
        if (inPage.fAddItem(name, second, why))
            clear();
    } else if (is(inPage.fList)) {
        // The row chosen: its entries, to be edited.
        const int32_t row = ChosenRow(inPage.fSelection);
        if (row > 0) {
            inDialog->SetString(VString(inPage.fName), inPage.fNameAt(row), true);
            inDialog->SetString(VString(inPage.fSecond), inPage.fSecondAt(row), true);
        }
    } else if (is(inPage.fSave)) {
        read(name, second);
        (void)inPage.fSaveItem(ChosenRow(inPage.fSelection), name, second, why);
    } else if (is(inPage.fDelete)) {
        if (inPage.fDeleteItem(ChosenRow(inPage.fSelection), why))
            clear();
    } else {
        return false;
    }
    // Reached by the four handled actions; an empty why erases the message of an earlier refusal.
    inDialog->SetString(VString(inPage.fMessage), why, true);
    return true;
}

// The member takes its own reference, so callers may pass the Get() of a temporary AdoptRef, which
// drops its reference at the end of the statement.
void ToolKit::SetPageLock(V8ZUserLock* inLock) { fPageLock = inLock; }

bool ToolKit::IsNameAllowed(const VString& inArrayName, const VString& inName, int32_t inIndex) const
{
    if (fDialog == nullptr)
        return true;
    std::vector<VString> names;
    if (!fDialog->GetTextArray(inArrayName, names))
        return true;
    const VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
    for (size_t i = 0; i < names.size(); ++i) {
        const bool same =
            intl != nullptr ? intl->EqualString(names[i], inName, false) : names[i].EqualToString(inName, false);
        // With names A, B and C, row 2 may become "b", since the match is row 2 itself, but not
        // "c", found at row 3. A new item passes 0, which no row equals, so a match refuses it.
        if (same)
            return int32_t(i + 1) == inIndex;
    }
    return true;
}

// The list pages share the name C_BAT_DELETE, so the previous page must have removed its functions
// before the next one registers. fName is kept as a pointer, so its text must live as long as the
// page.
void ToolKit::RegisterPrivateCommands(const std::vector<PrivateCommand>& inCommands)
{
    if (gDatabase_dial8z == nullptr)
        return;
    for (const PrivateCommand& command : inCommands) {
        gDatabase_dial8z->RegisterProjectMethodPatch(VString(command.fName), command.fFunction);
        fPrivateCommands.push_back(command);
    }
}

void ToolKit::_UnregisterPrivateCommands()
{
    // Every page removes its names, so that a form's call after the page
    // closed finds no function of a page that is gone.
    if (gDatabase_dial8z != nullptr)
        for (const PrivateCommand& command : fPrivateCommands)
            gDatabase_dial8z->RegisterProjectMethodPatch(VString(command.fName), nullptr);
    fPrivateCommands.clear();
}

void ToolKit::SendChangeNotice(int32_t inAction)
{
    V8ZDatabase* host = GetHost();
    if (fModified && host != nullptr && host->IsRemote())
        (void)VStructInfo(inAction, 0, 0, 0, 0).Send();
    fModified = false;
}

void ToolKit::ShowErrors()
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    (void)DisplayErrorDialog(task != nullptr ? task->GetLanguageContext() : nullptr);
}

// True means that this was a toolbox command, even when nothing opened. TXST leaves the page at 0,
// the last page opened; TOOL carries the page in fParam1.
bool toolkit_ProcessCommand(const V8ZCommand& inCommand)
{
    int32_t page = toolkit_PageOfCommand(inCommand.fCode);
    if (page == 0 && inCommand.fCode == FourCC("TOOL"))
        page = inCommand.fParam1;
    else if (page == 0 && inCommand.fCode != FourCC("TXST"))
        return false;
    V8ZDialog* dialog = ToolKit::Show(page, nullptr);
    if (dialog == nullptr)
        return true;
    // The dialog is on screen, or has already run and ended, or its page is gone: nothing is left
    // to run.
    if (dialog->IsVisible() || dialog->IsDone() || ToolKit::sCurrentToolkit == nullptr) {
        dialog->Release();   // the window holds it while it is shown
        return true;
    }
    // Built-in dialogs that show only modally: the pages run here one
    // after the other, as the access command runs them.
    dialog->Release();
    (void)RunToolboxWindow(page);
    return true;
}

bool toolkit_CommandHasPage(OsType inCode)
{
    const int32_t page = toolkit_PageOfCommand(inCode);
    return page != 0 && (page != kToolKitPage_PictureLibrary || HostHasPictureLibrary());
}

void toolkit_Install()
{
    VToolboxWindowOpener opener;
    opener.fShowPage = &ShowForLanguageLoop;
    opener.fPageToGo = &PageToGoForLanguageLoop;
    SetToolboxWindowOpener(opener);
}

}   // namespace ovak
