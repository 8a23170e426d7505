// The table chooser palette of the Application mode.
#include "app/startup/detail/V8ZTableChooser.h"

#include <algorithm>
#include <cstring>

#include "app/startup/detail/V8ZUserMode.h"
#include "database/V8ZDatabase.h"
#include "database/VCurrentForm.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBTableContext.h"
#include "database/VFormList.h"
#include "database/dbdefinition.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/records/VFormInfo.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/host/V8ZRecentTables.h"
#include "opening/windows/V8ZWindowPlacement.h"
#include "opening/windows/V8ZWindows.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace {

using Cell = champvar_template<256>;

const VString kCurrentTable("C_CurrentTable");
// The lists the palette shows: the tables, then the chosen table's forms.
const VString kTables("tTables"), kInputs("tInput"), kOutputs("tOutput");

// Without a host the answer is false; callers then stop at their own host or table test.
bool IsProcessOneBusy()
{
    const V8ZDatabase_application* host = UserModeHost();
    return host != nullptr && host->IsProcessOneBusy();
}

// Looser than ListedTables: a number from 1 to the last table that has a handle passes, and
// IsUsable is not asked.
bool IsTableNumber(int16_t inTable)
{
    V8ZDatabase_application* host = UserModeHost();
    return host != nullptr && inTable >= 1 && inTable <= host->GetLastTableNo() &&
           host->GetCritHandle(inTable) != nullptr;
}

// The tables the palette lists: those that exist and are not in the trash.
std::vector<int16_t> ListedTables()
{
    // The position in this vector ties a palette row to a table: with tables 1, 3 and 4 listed,
    // row 2 stands for table 3, as rows count from 1.
    std::vector<int16_t> tables;
    V8ZDatabase_application* host = UserModeHost();
    for (int16_t t = 1; host != nullptr && t <= host->GetLastTableNo(); ++t)
        if (V8ZRecentTables::IsUsable(host, t))
            tables.push_back(t);
    return tables;
}

// The table parameter of a palette method; the current table when it does
// not designate one.
int16_t TableParam(runtime8zLink* ioLink)
{
    // A missing parameter becomes 0, which IsTableNumber refuses, so a missing, zero or
    // out-of-range number ends at the current table.
    const int16_t table = ioLink->fParameterCount >= 1 ? GetShortParam(ioLink, 1) : 0;
    return IsTableNumber(table) ? table : GetUserModeTable();
}

}   // namespace

// Set in _CreateAndShow and cleared in DoDialogDestroyed; it does not own the delegate.
VTableChooserDelegate* VTableChooserDelegate::sInstance = nullptr;

// ---------------------------------------------------------------------------
// Showing

void ShowTableChooser(int16_t inTable)
{
    const VWindow window = GetUserModeWindow();
    if (!window.IsNull() && !window.IsClosed()) {
        if (!window.IsVisible()) {
            ConstrainWindowCoordsToScreen(window, true, false);
            myShowAndSelectWindow(window);
        } else {
            mySelectWindow(window);
        }
    }
    VTableChooserDelegate::Show(inTable);
}

void CloseTableChooser()
{
    VTableChooserDelegate* chooser = VTableChooserDelegate::sInstance;
    if (chooser == nullptr || chooser->GetDialog() == nullptr)
        return;
    chooser->GetDialog()->Close(false);
}

void UpdateTableChooser()
{
    if (VTableChooserDelegate* chooser = VTableChooserDelegate::sInstance)
        chooser->Update(GetUserModeTable());
}

void IdleTableChooser()
{
    VTableChooserDelegate* chooser = VTableChooserDelegate::sInstance;
    V8ZDialog* dialog = chooser != nullptr ? chooser->GetDialog() : nullptr;
    if (dialog == nullptr || dialog->IsClosed())
        return;
    // Idle can end up closing the dialog; this reference keeps the object valid for the IsClosed
    // test and the event that follow.
    VRefPtr<V8ZDialog> keep(dialog);
    dialog->Idle();
    if (!dialog->IsClosed())
        (void)dialog->PlayNextEvent();
}

void VTableChooserDelegate::Show(int16_t inTable)
{
    // An existing palette is reused, and shown again if it was hidden; going on to _CreateAndShow
    // would put a second delegate in sInstance.
    if (sInstance != nullptr && sInstance->fDialog != nullptr) {
        V8ZDialog* dialog = sInstance->fDialog;
        if (!dialog->IsVisible())
            (void)dialog->Show();
        sInstance->Update(inTable);
        return;
    }
    _CreateAndShow(inTable);
}

void VTableChooserDelegate::_CreateAndShow(int16_t inTable)
{
    if (gDatabase_dial8z == nullptr)
        return;
    // The dialog owns its delegate: destroying it deletes the delegate.
    auto* delegate = new VTableChooserDelegate;
    // _RegisterPatches works through sInstance and does nothing while it is null, so the pointer
    // has to be in place before Create loads the form.
    sInstance = delegate;   // its methods are registered when the form loads
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z, VString("TABLES_LIST"), delegate, nullptr);
    if (dialog == nullptr) {
        sInstance = nullptr;
        // There is no dialog to own the delegate here, so it is freed by hand once sInstance has
        // stopped pointing to it.
        delete delegate;
        return;
    }
    delegate->fDialog = dialog;
    const bool shown = dialog->Show(V8ZDialog::kWindow_Palette, 8) && dialog->IsVisible();
    // The window holds the dialog while it shows.
    dialog->Release();
    // When no window holds the dialog, Release can destroy it together with the delegate. The
    // pointer is therefore compared first, and used again only if sInstance still equals it.
    if (!shown || sInstance != delegate)
        return;
    delegate->Update(inTable);
    // With both flags false, a table that is already current is simply set again, while a
    // different one gets the full change of layout.
    _UpdateUserModeContext(inTable, false, false);
}

void VTableChooserDelegate::Update(int16_t inTable)
{
    V8ZDialog* dialog = fDialog;
    if (dialog == nullptr || dialog->IsClosed())
        return;
    // _FollowUser reads this back as the table that the chosen row is compared with.
    dialog->SetLong(kCurrentTable, inTable);
    // What the palette's form shows: the tables, the current one chosen,
    // and its input and output forms.
    const std::vector<int16_t> tables = ListedTables();
    std::vector<VString> names;
    // Array selections count from 1, so 0 means no row: a current table that is not listed leaves
    // the list without a selection.
    int32_t chosen = 0;
    for (int16_t t : tables) {
        names.push_back(UserModeTableName(t));
        if (t == inTable)
            chosen = int32_t(names.size());
    }
    dialog->SetTextArray(kTables, names);
    dialog->SetArraySelection(kTables, chosen);
    for (bool output : {false, true}) {
        std::vector<VString> forms;
        int32_t current = 0;
        // For an invalid table both lists are written empty with selection 0, which clears the
        // forms of the former table.
        if (IsTableNumber(inTable))
            GetFormNames(inTable, output, forms, current);
        dialog->SetTextArray(output ? kOutputs : kInputs, forms);
        dialog->SetArraySelection(output ? kOutputs : kInputs, current);
    }
    dialog->StartTimer(-1, 0);
}

// ---------------------------------------------------------------------------
// Dialog events

void VTableChooserDelegate::DoDialogLoaded(V8ZDialog* inDialog) { _RegisterPatches(inDialog, true); }

// The structure stamp taken here is the starting point for the timer, which refreshes the palette
// once the structure has moved on from it.
void VTableChooserDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    if (const V8ZDatabase_engine* host = UserModeHost())
        fStructureStamp = host->GetStructureStamp();
    (void)inDialog->StartDelegateTimer(30);
}

void VTableChooserDelegate::DoDialogDelegateTimer(V8ZDialog*)
{
    // While the structure is unchanged a tick costs one comparison. _PatchSetTable puts 0 in
    // fStructureStamp so that the two stamps differ and the refresh happens here.
    const V8ZDatabase_engine* host = UserModeHost();
    if (host == nullptr || host->GetStructureStamp() == fStructureStamp)
        return;
    fStructureStamp = host->GetStructureStamp();
    Update(GetUserModeTable());
}

void VTableChooserDelegate::DoObjectDataChanged(V8ZDialog* inDialog, VFormObject*) { _FollowUser(inDialog); }

void VTableChooserDelegate::DoObjectSelectionChanged(V8ZDialog* inDialog, VFormObject*) { _FollowUser(inDialog); }

// The palette's form carries no code here: the delegate does what its
// methods would, a chosen table shown, a chosen form made current.
void VTableChooserDelegate::_FollowUser(V8ZDialog* inDialog)
{
    if (IsProcessOneBusy())
        return;
    const int16_t current = int16_t(inDialog->GetLong(kCurrentTable));
    const std::vector<int16_t> tables = ListedTables();
    const int32_t row = inDialog->GetArraySelection(kTables);
    // The row is looked up in ListedTables as it is now, so that function and Update must keep the
    // same order. A row on the current table falls through to the form lists.
    if (row >= 1 && size_t(row) <= tables.size() && tables[size_t(row - 1)] != current) {
        _UpdateUserModeContext(tables[size_t(row - 1)], true, true);
        // The variable current now holds the former table's number, so the form lists are not
        // examined in the same event.
        return;
    }
    for (bool output : {false, true}) {
        const VString& list = output ? kOutputs : kInputs;
        std::vector<VString> shown, known;
        int32_t knownCurrent = 0;
        (void)inDialog->GetTextArray(list, shown);
        GetFormNames(current, output, known, knownCurrent);
        const int32_t chosen = inDialog->GetArraySelection(list);
        // The selection is compared with the place GetFormNames gives the current form, so an
        // event on the form already in use changes nothing.
        if (chosen >= 1 && size_t(chosen) <= shown.size() && chosen != knownCurrent) {
            SetForm(current, shown[size_t(chosen - 1)], output);
            return;
        }
    }
}

void VTableChooserDelegate::DoDialogClosed(V8ZDialog* inDialog) { _RegisterPatches(inDialog, false); }

void VTableChooserDelegate::DoDialogDestroyed(V8ZDialog* inDialog)
{
    // Through fPatched this does nothing if DoDialogClosed already took the patches out. It has to
    // run before sInstance is cleared, since _RegisterPatches needs it.
    _RegisterPatches(inDialog, false);
    if (sInstance == this)
        sInstance = nullptr;
    fDialog = nullptr;
    delete this;
}

void VTableChooserDelegate::_RegisterPatches(V8ZDialog*, bool inRegister)
{
    // fPatched makes a repeated call harmless: two registrations or two removals in a row count as
    // one. The flag is read from sInstance, not from this object.
    if (gDatabase_dial8z == nullptr || sInstance == nullptr || sInstance->fPatched == inRegister)
        return;
    sInstance->fPatched = inRegister;
    struct Entry {
        const char* fName;
        V8ZDatabase::ProjectMethodPatch fPatch;
    };
    const Entry entries[] = {{"C_SET_TABLE", &_PatchSetTable},
                             {"C_SET_INPUT", &_PatchSetInput},
                             {"C_SET_OUTPUT", &_PatchSetOutput},
                             {"C_GET_INPUT", &_PatchGetInput},
                             {"C_GET_OUTPUT", &_PatchGetOutput}};
    for (const Entry& e : entries)
        gDatabase_dial8z->RegisterProjectMethodPatch(VString(e.fName), inRegister ? e.fPatch : nullptr);
}

// ---------------------------------------------------------------------------
// The palette's methods

void VTableChooserDelegate::_PatchSetTable(runtime8zLink* ioLink)
{
    if (IsProcessOneBusy()) {
        // Refreshed at the next tick instead.
        if (sInstance != nullptr)
            sInstance->fStructureStamp = 0;
        return;
    }
    // Unlike TableParam there is no fallback to the current table: without a parameter 0 is passed
    // on, and _UpdateUserModeContext refuses it.
    const int16_t table = ioLink->fParameterCount >= 1 ? GetShortParam(ioLink, 1) : 0;
    _UpdateUserModeContext(table, true, true);
}

void VTableChooserDelegate::_PatchSetInput(runtime8zLink* ioLink) { _SetForm(ioLink, false); }
void VTableChooserDelegate::_PatchSetOutput(runtime8zLink* ioLink) { _SetForm(ioLink, true); }
void VTableChooserDelegate::_PatchGetInput(runtime8zLink* ioLink) { _GetForms(ioLink, false); }
void VTableChooserDelegate::_PatchGetOutput(runtime8zLink* ioLink) { _GetForms(ioLink, true); }

void VTableChooserDelegate::_SetForm(runtime8zLink* ioLink, bool inOutput)
{
    if (IsProcessOneBusy())
        return;
    // With fewer than two parameters the name stays empty, and SetForm then returns without a
    // change.
    VString name;
    if (ioLink->fParameterCount >= 2 && !GetStringParam(ioLink, 2, name))
        return;
    SetForm(TableParam(ioLink), name, inOutput);
}

void VTableChooserDelegate::_GetForms(runtime8zLink* ioLink, bool inOutput)
{
    std::vector<VString> names;
    int32_t current = 0;
    GetFormNames(TableParam(ioLink), inOutput, names, current);
    // The second parameter points to the variable to fill. It is resolved before the array is
    // built, so nothing has to be freed when there is none.
    VRefPtr<VDataSource> target =
        ioLink->fParameterCount >= 2 ? AdoptRef(CreateDataSourceFromPointerParam(ioLink, 2)) : VRefPtr<VDataSource>();
    if (!target)
        return;
    Cell array;
    std::memset(&array, 0, sizeof array);
    array.fKind = CV_Undefined;
    if (NewArray(&array, CV_StrUnicodeArray, 0, 0) != kCV_OK)
        return;
    for (const VString& n : names)
        if (AddStringToArray(&array, n) != kCV_OK) {
            DisposeCV(&array);
            return;
        }
    // The index counts from 1, with 0 for no current form. The next call hands the array over to
    // the data source, so no DisposeCV follows it.
    SetArrayCurrentIndex(array, current);
    (void)ReportDataSourceError(ioLink->fBlock, target->SetValue(array, kDSOpt_HandOver), CV_StrUnicodeArray);
}

void VTableChooserDelegate::GetFormNames(int16_t inTable, bool inOutput, std::vector<VString>& outNames,
                                         int32_t& outCurrent)
{
    // Cleared first, so an early return leaves the caller an empty list and no current form.
    outNames.clear();
    outCurrent = 0;
    V8ZDatabase_application* host = UserModeHost();
    VDB8ZTableProxy* proxy = host != nullptr && IsTableNumber(inTable) ? host->GetCritHandle(inTable) : nullptr;
    const VFormList* list = proxy != nullptr ? host->GetTableFormList(proxy) : nullptr;
    if (list == nullptr)
        return;
    // Detail forms are input forms, list forms output forms; a form of no
    // kind is both.
    std::vector<VFormInfoMinimal> forms;
    list->GetFormInfos(forms, 0);
    for (const VFormInfoMinimal& form : forms) {
        const VString& name = form.fName;
        VRefPtr<VFormInfo> info = AdoptRef(VJSONFormLoader::CreateFormInfo(host, proxy, nullptr, name));
        // A form whose info cannot be made counts as kind 0 and appears in both lists. Otherwise
        // kind 3, for example, goes to the input list alone and kind 4 to the output list alone.
        const int16_t kind = info ? info->GetType() : 0;
        const bool fits = kind == 0 || (inOutput ? kind == 2 || kind == 4 : kind == 1 || kind == 3);
        if (fits)
            outNames.push_back(name);
    }
    VString current;
    if (VDBTableContext* t = UserModeTableContext(inTable))
        current = (inOutput ? t->GetOutputForm() : t->GetInputForm()).GetFormName();
    // The form held by the table context comes first, the table's default second. The default
    // lookup takes an input flag, hence the negation.
    if (current.IsEmpty())
        current = GetTableDefaultFormName(proxy, !inOutput);
    // Added even when its kind does not fit or the table does not list it, so the form in use can
    // be shown as selected; a double is dropped below.
    if (!current.IsEmpty())
        outNames.push_back(current);
    // std::unique compares neighbours, so the sort must come first, with the same false flag in
    // both comparisons to bring equal names together.
    std::sort(outNames.begin(), outNames.end(),
              [](const VString& a, const VString& b) { return a.CompareToString(b, false) == CR_SMALLER; });
    outNames.erase(std::unique(outNames.begin(), outNames.end(),
                               [](const VString& a, const VString& b) { return a.EqualToString(b, false); }),
                   outNames.end());
    for (size_t i = 0; i < outNames.size() && !current.IsEmpty(); ++i)
        if (outNames[i].EqualToString(current, false))
            outCurrent = int32_t(i + 1);
}

void VTableChooserDelegate::SetForm(int16_t inTable, const VString& inName, bool inOutput)
{
    V8ZDatabase_application* host = UserModeHost();
    VDBTableContext* t = UserModeTableContext(inTable);
    if (host == nullptr || t == nullptr || inName.IsEmpty() || !IsTableNumber(inTable))
        return;
    VDB8ZTableProxy* proxy = host->GetCritHandle(inTable);
    VCurrentForm& form = inOutput ? t->GetOutputForm() : t->GetInputForm();
    // A fresh object drops the state the former form carried, before the table and the new name
    // are set.
    form = VCurrentForm(host);
    form.SetCritRoot(proxy);
    form.SetFormName(inName);
    (void)SetTableDefaultFormNames(proxy, inOutput ? &inName : nullptr, inOutput ? nullptr : &inName);
    // On the current table, an input form leads to an open record being saved without a question,
    // while an output form sets the relayout flag and so has the user asked.
    _UpdateUserModeContext(inTable, !inOutput, inOutput);
}

void VTableChooserDelegate::_UpdateUserModeContext(int16_t inTable, bool inReloadInput, bool inRelayout)
{
    const int16_t former = GetUserModeTable();
    if (!IsTableNumber(inTable))
        return;
    // Another table forces a new layout whatever the flags say: going from table 2 to table 5
    // gives true even with both flags false.
    const bool relayout = inRelayout || inTable != former;
    if (!inReloadInput && !relayout) {
        SetUserModeTable(inTable);
        return;
    }
    // A record open over the list is left first (asked to save when
    // changed); kept, the table stays.
    if (!choixglobal_closecur(!relayout))
        return;
    SetUserModeTable(inTable);
    (void)SelectUserModeLayout();
    // SetUserModeTable has refreshed the palette already, but SelectUserModeLayout can give the
    // table its current forms after that, so the lists are read again.
    if (sInstance != nullptr)
        sInstance->Update(inTable);
}

}   // namespace ovak
