// The project form editor's window on its built-in dialog: opening a form
// in it once, the tool palette with its shortcuts, the controls that
// follow the selection, the page, the lock and the zoom, the reload
// question, and closing with the window's place kept for the form.
#include "formeditor/layouteditor_dialog_jsonform/VFormEditorDialogDelegate_JSONForm.h"
#include "formeditor/layouteditor_dialog_jsonform/detail/VFormObject_LayoutEditor_JSONForm.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <tuple>
#include <utility>

#include "database/V8ZDatabase.h"
#include "database/VFormList.h"
#include "designlists/VModalDelegate.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJsonLayoutObject.h"
#include "forms/records/VFormInfo.h"
#include "forms/runtime/VDataEntry.h"
#include "interpreter/processes/V8ZTask.h"
#include "methods/GroupMgr.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/core/VFile.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VSound.h"
#include "platform/gui/VWindowServer.h"
#include "database/VDBVirtualNames.h"

namespace ovak {

const std::vector<int32_t> VFormEditorDialogDelegate_JSONForm::sAllTools[kToolGroups + 1] = {
    {},
    {20, 30},
    {50},
    {101, 102},
    {110, 111, 113},
    {70, 74, 140},
    {90, 91, 92},
    {80, 81},
    {150, 152, 154, 153},
    {170, 171, 173},
    {160, 120},
    {130, 60, 183, 184, 185},
    {10},
    {180},
    {182},
    {181},
    {},
    {},
};
const int32_t VFormEditorDialogDelegate_JSONForm::sEditFormTools[7] = {20, 30, 170, 171, 172, 173, 174};
const uint32_t VFormEditorDialogDelegate_JSONForm::sShowOrder[9] = {0, 1, 32, 8, 4, 128, 2, 256, 512};

void VFormEditorDialogDelegate_JSONForm::Install()
{
    VFormEditorMgr_JSON::SetEditorOpener(&EditForm);
    VFormObject_LayoutEditor_JSONForm::Install();
}

bool VFormEditorDialogDelegate_JSONForm::EditForm(V8ZDatabase* inDatabase, const VFilePath& inFormFile)
{
    if (VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get())
        if (manager->FindAndSelectEditor(inFormFile))
            return true;
    return _EditForm(inDatabase, inFormFile);
}

bool VFormEditorDialogDelegate_JSONForm::_EditForm(V8ZDatabase* inDatabase, const VFilePath& inFormFile)
{
    auto* delegate = new VFormEditorDialogDelegate_JSONForm(inDatabase, inFormFile);
    // Once its dialog exists the delegate goes with it, shown or not.
    bool owned = false;
    const bool shown = delegate->_Open(owned);
    if (!owned)
        delete delegate;
    return shown;
}

VFormEditorDialogDelegate_JSONForm::VFormEditorDialogDelegate_JSONForm(V8ZDatabase* inDatabase,
                                                                       const VFilePath& inFormFile)
    : fDatabase(inDatabase), fFormFile(inFormFile)
{
    // The window holds the manager while it is open.
    (void)VFormEditorMgr_JSON::Init(true);
}

namespace {
VFormEditorDialogDelegate_JSONForm* sFrontWindow = nullptr;

// The number in the project form list of the form whose file this is: the
// list's form of the folder's name, when that form's file is this one (a
// table form's folder can carry a project form's name).
int32_t ProjectFormIDOf(V8ZDatabase* inDatabase, const VFilePath& inFormFile)
{
    if (inDatabase == nullptr)
        return 0;
    VJSONLayoutDocument byFile(inDatabase, inFormFile);
    const int32_t id = byFile.GetResourceID();
    if (id == 0)
        return 0;
    VJSONLayoutDocument byNumber(nullptr, id, inDatabase);
    return byNumber.GetDocumentPath() == inFormFile ? id : 0;
}

// The table and number of the table form whose file this is: the form of
// a table's list that the project keeps in this very file; 0 and 0 for
// none.
std::pair<int16_t, int32_t> TableFormOf(V8ZDatabase* inDatabase, const VFilePath& inFormFile)
{
    for (short n = inDatabase != nullptr ? inDatabase->GetNextTableNo(0) : 0; n > 0;
         n = inDatabase->GetNextTableNo(n)) {
        VDB8ZTableProxy* table = inDatabase->GetCritHandle(n);
        if (table == nullptr)
            continue;
        for (VFormListIterator it(inDatabase, table, 0); it.IsValid(); ++it) {
            VJSONLayoutDocument byNumber(table, it->fID, inDatabase);
            if (byNumber.GetDocumentPath() == inFormFile)
                return {n, it->fID};
        }
    }
    return {0, 0};
}
}   // namespace

VFormEditorDialogDelegate_JSONForm* VFormEditorDialogDelegate_JSONForm::GetFrontWindow() { return sFrontWindow; }

bool VFormEditorDialogDelegate_JSONForm::HandleFrontWindowCommand(uint32_t inCode, int inValue)
{
    return sFrontWindow != nullptr && sFrontWindow->Handle8ZCommand(inCode, inValue, 0);
}

bool VFormEditorDialogDelegate_JSONForm::Handle8ZCommand(uint32_t inCode, int inValue, int inExtra)
{
    if (fEditor == nullptr || !fOpen)
        return false;
    // File > Close closes the window as its close box does: the window's
    // process hears it, and the window may ask about unsaved changes.
    if (inCode == FourCC("CLOS")) {
        PostCloseWindowCommand(fWindow);
        return true;
    }
    // Form > Property List makes the palette in the Design process: chosen
    // on the menu bar (the main task, outside every process), it is handed
    // over there.
    if (inCode == FourCC("foPL") && GetCurrent8ZTask() == nullptr) {
        const int32_t design = db_GetDesignProcessNumber();
        if (design > 0)
            return Post8ZCommandTargetingProcess(design, OsType(kDesignCommand_FrontEditorCommand), 0, int32_t(inCode),
                                                 VString());
    }
    // Form > Run Form runs the form as the tool bar's button does, in the
    // Design process too (it may first ask to save the form).
    if (inCode == FourCC("foRF")) {
        const int32_t design = db_GetDesignProcessNumber();
        if (GetCurrent8ZTask() == nullptr && design > 0)
            return Post8ZCommandTargetingProcess(design, OsType(kDesignCommand_FrontEditorCommand), 0, int32_t(inCode),
                                                 VString());
        RunForm();
        return true;
    }
    const bool handled = fEditor->Handle8ZCommand(inCode, inValue, inExtra);
    if (handled && fEditor != nullptr) {
        fEditor->UpdateMenusAndTools();
        UpdateFromSelection();
    }
    return handled;
}

VString VFormEditorDialogDelegate_JSONForm::_TitleOfForm() const
{
    // The title of a form window: the kind of window, the table of a table
    // form, the form's saved name.
    VString name = fDocument ? fDocument->GetSavedName() : VString();
    if (name.IsEmpty())
        fFormFile.GetName(name);
    VString title;
    VFormInfo::GetWindowTitle(fTableFormID != 0 ? fDatabase->GetCritHandle(fTableFormTable) : nullptr, name, title,
                              false);
    return title;
}

void VFormEditorDialogDelegate_JSONForm::UpdateWindowDirtyState(bool inDirty)
{
    // A save that gave the form its new name moved its file: the window
    // follows it (its title, the place kept for it, the editor found by it).
    const VFilePath now = fDocument ? fDocument->GetDocumentPath() : VFilePath();
    if (!inDirty && !now.GetPath().IsEmpty() && !(now == fFormFile)) {
        fFormFile = now;
        const VString title = _TitleOfForm();
        if (fDialog != nullptr)
            fDialog->SetWindowTitle(title);
        if (!fWindow.IsNull() && !fWindow.IsClosed())
            VWindowServer::Get().SetTitle(fWindow, title);
    }
    if (!fWindow.IsNull() && !fWindow.IsClosed())
        VWindowServer::Get().SetModified(fWindow, inDirty);
}

VFormEditorDialogDelegate_JSONForm::~VFormEditorDialogDelegate_JSONForm()
{
    GroupMgr::RemoveFormTrashedListener(fTrashListener);
    if (sFrontWindow == this)
        sFrontWindow = nullptr;
    if (fArea != nullptr)
        fArea->SetGoneHandler({});
    if (VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get())
        manager->UnregisterEditor(this);
    fDocument.reset();
    VFormEditorMgr_JSON::DeInit();
}

bool VFormEditorDialogDelegate_JSONForm::_Open(bool& outOwnedByDialog)
{
    fDocument = std::make_unique<VJSONLayoutDocument>(fDatabase, fFormFile);
    // A table form's document is its table's: its number, lock, inherited
    // forms and subform lists are that table's, not those of the project
    // form that may have the same name.
    fProjectFormID = ProjectFormIDOf(fDatabase, fFormFile);
    if (fProjectFormID == 0)
        std::tie(fTableFormTable, fTableFormID) = TableFormOf(fDatabase, fFormFile);
    if (fTableFormID != 0)
        fDocument->SetCritRoot(fDatabase->GetCritHandle(fTableFormTable));
    if (!fDocument->ReadLayout(0, false))
        return false;
    if (fDocument->GetPageList() != nullptr && fDocument->GetPageCount() >= 1)
        fDocument->SetCurrentPage(1);
    fDialog = gDatabase_dial8z != nullptr ? V8ZDialog::Create(gDatabase_dial8z, VString(kDialogName), this, nullptr)
                                          : nullptr;
    if (fDialog == nullptr)
        return false;
    VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get();
    manager->RegisterEditor(this);
    // Where the form's window was left, else the window's first place.
    VRect place{100, 100, kMinDialogWidth, kMinDialogHeight};
    fPlaceSaved = manager->LoadFormWindowPosition(fDatabase, fFormFile, place);
    // Never below the window's least size, at which its tool bar and
    // editing area are laid out.
    place.width = std::max(place.width, kMinDialogWidth);
    place.height = std::max(place.height, kMinDialogHeight);
    fDialog->SetWindowLeastSize(kMinDialogWidth, kMinDialogHeight);
    fDialog->SetWindowBounds(place);
    // From here the dialog owns this delegate: it goes with the dialog,
    // at once when no window shows it.
    outOwnedByDialog = true;
    VRefPtr<V8ZDialog> dialog = AdoptRef(fDialog);
    const bool shown = dialog->Show(V8ZDialog::kWindow_Editor, kWindowOpt_CanBecomeMain | kWindowOpt_CloseBox);
    return shown && dialog->IsShown();
}

void VFormEditorDialogDelegate_JSONForm::DoDialogWillShow(V8ZDialog* inDialog)
{
    SetLong("vNum_Calque", 1);
    SetLong("fe_visu_item", 2);
    inDialog->SetTextArray(VString("tZoom"),
                           {VString("50%"), VString("100%"), VString("200%"), VString("400%"), VString("800%")});
    SetLong("tZoom", 2);
    for (int group = 1; group <= 12; ++group)
        SetLong("P" + std::to_string(group), 0);
    SetLong("P13", 1);
    SetLong("P14", 1);
    SetLong("P15", 1);
    SetLong("P17", 0);
    SetLong("fe_tool_select", 12);
    SetLong("fe_tool_perm", 12);
    inDialog->SetWindowTitle(_TitleOfForm());
    SetLong("C_Table", fTableFormTable);
    SetLong("C_FormType", fDocument->GetFormDestination());
    // Fields are inserted into table forms only.
    inDialog->SetVisible(VString("butInsertFields"), false, fTableFormID != 0);
    // Trashing the form closes its window without a question. The number
    // is the form's in its list, taken now: once in the trash the form has
    // another name and folder.
    if (fTrashListener == 0 && (fProjectFormID != 0 || fTableFormID != 0))
        fTrashListener =
            GroupMgr::AddFormTrashedListener([this](const V8ZDatabase* inDatabase, int16_t inTable, int32_t inFormID) {
                DoFormTrashed(inDatabase, inTable, inFormID);
            });
    UpdatePage();
}

void VFormEditorDialogDelegate_JSONForm::DoWindowObjectOpened(V8ZDialog* inDialog, const VString& inObjectName,
                                                              VFormObject* inObject)
{
    auto* area = dynamic_cast<VFormObject_LayoutEditor_JSONForm*>(inObject);
    if (area == nullptr || !fOpen || fEditor != nullptr ||
        !inObjectName.EqualToString(VString(VFormObject_LayoutEditor_JSONForm::kObjectName), true))
        return;
    fArea = area;
    fEditor = area->EditLayout(fDocument.get());
    if (fEditor == nullptr)
        return;
    fArea->SetGoneHandler([this] { _AreaGone(); });
    fWindow = inDialog->GetAttachedWindow();
    // A project form's editor window: its menus and the Window menu's
    // commands follow this kind.
    if (!fWindow.IsNull())
        Set8ZWindowKind(fWindow, kWindowKind);
    // The form sized the window as it opened: the window takes back the
    // place it was left at.
    const VRect& place = inDialog->GetWindowBounds();
    if (fPlaceSaved && !fWindow.IsNull() && place.width > 0 && place.height > 0) {
        VWindowServer::Get().ResizeTo(fWindow, place.width, place.height);
        VWindowServer::Get().MoveTo(fWindow, place.x, place.y);
    }
    fEditor->SetHost(this);
    if (fKeyLayout.empty())
        LoadKeyLayoutData(10000);
    for (int position = 0; position < 9; ++position)
        if (sShowOrder[position] == fEditor->ExtraDescription()) {
            SetLong("fe_visu_item", position);
            break;
        }
    // The text typed in place over an object, and the previews of
    // subforms, are views of the window laid over the area.
    fDocument->SetDocumentView(fArea->GetOverlay());
    fEditor->DoPageOpened();
    UpdatePage();
    UpdateFromSelection();
    // The keys typed in the window go to the editor.
    if (auto* entry = dynamic_cast<saisierec_runtime*>(fArea->GetZ()))
        (void)entry->MoveFocus(fArea);
    // The window opened in front: it is the active one.
    fActive = true;
    _Activate();
}

void VFormEditorDialogDelegate_JSONForm::DoDialogActivated(V8ZDialog*)
{
    if (fEditor != nullptr && fOpen)
        sFrontWindow = this;
    if (fActive)
        return;
    fActive = true;
    _Activate();
}

void VFormEditorDialogDelegate_JSONForm::_Activate()
{
    if (fEditor == nullptr || !fOpen)
        return;
    sFrontWindow = this;
    if (!fLockedOnce) {
        fLockedOnce = true;
        (void)fDocument->Lock(false, false);
    }
    // The form's file changed on disk since it was read: the user says
    // whether to reload it (its edits are dropped) or to save the edits
    // over it; without an answer nothing is written.
    if (fDocument->CheckDocumentTimeStamp()) {
        const int answer = AskReload();
        if (answer == 1)
            (void)fEditor->RevertToSaved();
        else if (answer == 0 && fDocument->IsDirty())
            (void)fEditor->SaveWindow(true, false);
    }
    // A form file the system does not let us write leaves the window
    // read-only; one made writable again may be edited (while the form's
    // lock is held).
    if (fDatabase != nullptr && fDatabase->IsProject() && !fDocument->GetDocumentPath().GetPath().IsEmpty())
        (void)fDocument->CheckFileWritable();
    fDocument->Activate();
    UpdateLockStatus();
    formeditor_AskStandardMenuBar(6);
    // The property list shows this form from now on: opened when the user
    // wants it.
    VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get();
    if (manager != nullptr && manager->GetShowPropertyList())
        (void)manager->ShowPropertyList(fDocument.get(), false);
    else
        fEditor->UpdateProperties(true, true);
    UpdateFromSelection();
    fEditor->UpdateMenusAndTools();
}

void VFormEditorDialogDelegate_JSONForm::DoDialogDeactivated(V8ZDialog*)
{
    fActive = false;
    if (sFrontWindow == this)
        sFrontWindow = nullptr;
    if (fEditor != nullptr)
        fEditor->RestoreUndoRedoMenus();
}

void VFormEditorDialogDelegate_JSONForm::DoUserAction(V8ZDialog*, VFormObject*, const VString& inActionName)
{
    DoUserAction(inActionName.ToStdString());
}

bool VFormEditorDialogDelegate_JSONForm::DoDialogProcess8ZCommand(V8ZDialog*, const V8ZCommand* inCommand)
{
    return inCommand != nullptr && Handle8ZCommand(inCommand->fCode, inCommand->fParam1, inCommand->fParam2);
}

void VFormEditorDialogDelegate_JSONForm::DoFormTrashed(const V8ZDatabase* inDatabase, int16_t inTable, int32_t inFormID)
{
    const int32_t own = inTable == 0 ? fProjectFormID : inTable == fTableFormTable ? fTableFormID : 0;
    if (!fOpen || inDatabase != fDatabase || inFormID == 0 || inFormID != own || !fDocument)
        return;
    // The form's file has moved to the trash: the changes are dropped, not
    // written back to where the form was.
    fDocument->SetDirty(false);
    CloseWindow();
}

bool VFormEditorDialogDelegate_JSONForm::MaySaveBeforeRun()
{
    // The form runs from its file: changes not saved yet are saved first,
    // when the developer agrees.
    if (!fDocument || !fDocument->IsDirty() || fEditor == nullptr)
        return true;
    VAlertDescription alert;
    alert.fMessage = VString("Save the form before running it?");
    alert.fDetail = VString("The form runs as its file holds it.");
    alert.fButtons = {VString("Save and Run"), VString("Cancel")};
    alert.fCancelButton = 1;
    alert.fParent = fWindow;
    if (VAlert::Run(alert) != 0)
        return false;
    (void)fEditor->SaveWindow(true, true);
    return fDocument && !fDocument->IsDirty();
}

bool VFormEditorDialogDelegate_JSONForm::DoDialogMayClose(V8ZDialog*)
{
    if (!fOpen || fEditor == nullptr || !fDocument || !fDocument->IsDirty() || fDocument->IsLocked() ||
        !VWindowServer::Get().IsOnDisplay())
        return true;
    VString name = fDocument->GetName();
    if (name.IsEmpty())
        fFormFile.GetName(name);
    VAlertDescription alert;
    alert.fTitle = fWindow.IsNull() ? VString() : fWindow.GetTitle();
    alert.fMessage = VString("Save the changes to the form \"");
    alert.fMessage.AppendString(name);
    alert.fMessage.AppendString(VString("\" before closing it?"));
    alert.fDetail = VString("Your changes are lost if you don't save them.");
    alert.fButtons = {VString("Save"), VString("Don't Save"), VString("Cancel")};
    alert.fCancelButton = 2;
    alert.fParent = fWindow;
    switch (VAlert::Run(alert)) {
        case 0:
            // A save that did not happen (refused, or a file changed on
            // disk that the user chose not to overwrite) keeps the window.
            (void)fEditor->SaveWindow(true, true);
            return fDocument && !fDocument->IsDirty();
        case 1:
            fDocument->SetDirty(false);   // closing no longer writes the form
            return true;
        default:
            return false;
    }
}

void VFormEditorDialogDelegate_JSONForm::DoDialogWillClose(V8ZDialog*) { _Closed(); }

void VFormEditorDialogDelegate_JSONForm::_Closed()
{
    if (!fOpen)
        return;
    fOpen = false;
    GroupMgr::RemoveFormTrashedListener(fTrashListener);
    fTrashListener = 0;
    if (sFrontWindow == this)
        sFrontWindow = nullptr;
    if (fEditor != nullptr) {
        fEditor->DoPageClosed();
        (void)fEditor->DeInit(true);
    }
    VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get();
    if (manager != nullptr) {
        // The window's last content rectangle (its handle keeps it once
        // closed); a window that never opened has no place to keep.
        const VRect place = fWindow.IsNull() ? VRect() : fWindow.GetContentRect();
        if (place.width > 0 && place.height > 0)
            (void)manager->SaveFormWindowPosition(fDatabase, fFormFile, place);
        manager->UnregisterEditor(this);
    }
    // The editor goes before the form it edits, and its views with it.
    if (fDocument)
        fDocument->SetDocumentView(nullptr);
    if (fArea != nullptr) {
        fArea->SetGoneHandler({});
        (void)fArea->EditLayout(nullptr);
    }
    fArea = nullptr;
    fEditor = nullptr;
    fDocument.reset();
}

void VFormEditorDialogDelegate_JSONForm::_AreaGone()
{
    // The window went without the dialog closing (its process ended): the
    // window closes here, while the editor still is.
    _Closed();
}

void VFormEditorDialogDelegate_JSONForm::DoDialogDestroyed(V8ZDialog* inDialog)
{
    _Closed();
    if (inDialog != nullptr)
        inDialog->DetachDelegate();
    fDialog = nullptr;
    delete this;
}

// ---- Controls

namespace {
// The zoom pop-up's value is its item from 1, the other pop-ups' the
// position of their choice from 0.
int32_t PopupOffset(const std::string& inName) { return inName == "tZoom" ? 0 : 1; }
}   // namespace

int32_t VFormEditorDialogDelegate_JSONForm::GetLong(const std::string& inName) const
{
    if (fDialog == nullptr)
        return 0;
    const VString name(inName.c_str());
    if (fDialog->GetArraySize(name) >= 0)
        return fDialog->GetArraySelection(name) - PopupOffset(inName);
    return fDialog->GetLong(name);
}

void VFormEditorDialogDelegate_JSONForm::SetLong(const std::string& inName, int32_t inValue)
{
    if (fDialog == nullptr)
        return;
    const VString name(inName.c_str());
    if (fDialog->GetArraySize(name) >= 0)
        fDialog->SetArraySelection(name, inValue + PopupOffset(inName));
    else
        fDialog->SetLong(name, inValue);
}

std::string VFormEditorDialogDelegate_JSONForm::GetText(const std::string& inName) const
{
    VString text;
    if (fDialog != nullptr)
        (void)fDialog->GetString(VString(inName.c_str()), text);
    return text.ToStdString();
}

bool VFormEditorDialogDelegate_JSONForm::IsEnabled(const std::string& inName) const
{
    return fDialog != nullptr && fDialog->GetEnabled(VString(inName.c_str()), false);
}

void VFormEditorDialogDelegate_JSONForm::SetEnabled(const std::string& inName, bool inEnabled)
{
    if (fDialog != nullptr)
        fDialog->SetEnabled(VString(inName.c_str()), false, inEnabled);
}

// ---- Controls

// ---- Tools

bool VFormEditorDialogDelegate_JSONForm::UpdateToolFromKeyboardEvent(char inKey, bool inCycle)
{
    if (fKeyLayout.empty())
        return false;
    const KeyLayoutInfo* it = FindToolKey(inKey);
    if (it == nullptr) {
        VSound::Beep();
        return false;
    }
    const std::string group = "P" + std::to_string(it->fButton);
    int32_t value = it->fIndex;
    if (value == -1) {
        value = GetLong(group);
        const auto& tools = it->fButton >= 1 && it->fButton <= kToolGroups ? sAllTools[it->fButton] : sAllTools[0];
        if (inCycle && !tools.empty())
            value = (value + 1) % int32_t(tools.size());
    }
    SetLong(group, value);
    SetLong("fe_tool_select", it->fButton);
    SetLong("fe_tool_perm", it->fButton);
    if (fDialog != nullptr)
        fDialog->AskOutsideCall();
    DoUserAction(group);
    return true;
}

bool VFormEditorDialogDelegate_JSONForm::ToolToButton(int32_t inTool, int16_t* outGroup, int16_t* outItem)
{
    for (int group = kToolGroups; group >= 1; --group) {
        const auto& tools = sAllTools[group];
        for (int item = int(tools.size()) - 1; item >= 0; --item)
            if (tools[size_t(item)] == inTool) {
                *outGroup = int16_t(group);
                *outItem = int16_t(item);
                return true;
            }
    }
    return false;
}

void VFormEditorDialogDelegate_JSONForm::DoUserAction(const std::string& inName)
{
    if (inName.empty() || !fEditor)
        return;
    const int32_t value = GetLong(inName);
    fEditor->UpdateMenusAndTools();
    const char kind = char(std::toupper(static_cast<unsigned char>(inName[0])));
    const int number = inName.size() >= 2 && inName.size() <= 3 && std::isdigit(static_cast<unsigned char>(inName[1]))
                           ? std::atoi(inName.c_str() + 1)
                           : -1;
    if (number < 0) {
        if (inName == "fe_visu_item" && value >= 0 && value < 9)
            fEditor->SetExtraDescription(sShowOrder[value]);
        if (inName == "vDynaFormCurrentPage") {
            // The menu of the pages, where the mouse is.
            const int16_t page = fEditor->ContextualMenuSelectPage(VWindowServer::Get().GetMousePosition());
            if (page != fDocument->GetCurrentPage())
                fEditor->GotoPage(page);
            UpdatePage();
        }
        if (inName == "tZoom" && value >= 1 && value <= 5)
            ZoomOnContentCorner(LayoutEditorGeometry::sZoomFactors[value - 1]);
        return;
    }
    if (kind == 'P') {
        if (number >= 1 && number <= 11) {
            const auto& tools = sAllTools[number];
            if (value >= 0 && value < int32_t(tools.size()))
                fEditor->SetCurrentTool(tools[size_t(value)], false);
        } else if (number == 12) {
            fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Arrow, false);
        } else if (number == 13) {
            fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_EntryOrder, false);
        } else if (number == 14) {
            fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Hand, false);
        } else if (number == 15) {
            fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Zoom, false);
        } else if (number == 16 && value >= 0 && value <= 5) {
            // Right, centre or left edges, then top, centre or bottom.
            static const int kModes[6] = {3, 2, 1, 1, 2, 3};
            const bool horizontal = value <= 2;
            (void)fEditor->AlignObjects(horizontal ? kModes[value] : 0, false, VString(),
                                        horizontal ? 0 : kModes[value], false, VString());
        } else if (number == 17 && (value == 0 || value == 1)) {
            // Equal gaps across, or down.
            (void)fEditor->AlignObjects(value == 0 ? 4 : 0, value == 0, VString(), value == 1 ? 4 : 0, value == 1,
                                        VString());
        } else if (number == 18 && !fEditor->IsLocked()) {
            const bool changed = value == 0   ? fDocument->MoveToFront()
                                 : value == 1 ? fDocument->MoveToBack()
                                 : value == 2 ? fDocument->UpOneLevel()
                                              : fDocument->BackOneLevel();
            if (changed)
                fEditor->DocumentChanged();
        } else if (number == 19 && !fEditor->IsLocked()) {
            if (value == 0 ? fDocument->Group() : fDocument->UnGroup())
                fEditor->DocumentChanged();
        }
        return;
    }
    if (kind == 'U') {
        if (number >= 1 && number <= 7)
            fEditor->SetCurrentTool(sEditFormTools[number - 1], false);
        else if (number == 8 && !fEditor->IsLocked()) {
            // Back to the saved form, when the user says so.
            if (VAlert::YesNoAlert(VString("Revert to the saved version of the form?"),
                                   VString("Your changes since the last save will be lost."), fWindow))
                (void)fEditor->RevertToSaved();
        } else if (number == 9)
            (void)fEditor->SaveWindow(false, true);
        else if (number == 12)
            fEditor->HandleViewMenu(GetLong("fe_display"));
        else if (number == 13) {
            OpenObjectLibrary();
            fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Arrow, false);
        } else if (number == 14)
            fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Arrow, false);
        else if (number == 15)
            fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_EntryOrder, false);
        else if (number == 16)
            fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Hand, false);
        else if (number == 17)
            fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Zoom, false);
        else if (number == 21 || number == 22)
            DoUserAction(number == 21 ? "T40" : "T41");
        return;
    }
    if (kind == 'T') {
        // The palette buttons act as the group the palette shows.
        if ((number >= 1 && number <= 11) || (number >= 16 && number <= 19)) {
            const int32_t group = GetLong("fe_tool_select");
            if (group >= 1 && group <= 19)
                DoUserAction("P" + std::to_string(group));
        } else if (number == 12)
            fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Arrow, false);
        else if (number == 13)
            fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_EntryOrder, false);
        else if (number == 14)
            fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Hand, false);
        else if (number == 15)
            fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Zoom, false);
        else if (number == 21) {
            const int32_t shown = GetLong("fe_visu_item");
            if (shown >= 0 && shown < 9)
                fEditor->SetExtraDescription(sShowOrder[shown]);
        } else if (number == 22) {
            // In the User environment the application's process runs the
            // form as its users see it.
            VString name = fDocument->GetName();
            if (name.IsEmpty())
                fFormFile.GetName(name);
            const int32_t design = db_GetDesignProcessNumber();
            if (InUserMode()) {
                (void)Post8ZCommandTargetingProcess(1, FourCC("RUNF"), fTableFormTable, 0, name);
            } else if (design > 0 && MaySaveBeforeRun()) {
                // In the Design environment the form runs from its file in a
                // window and process of its own (the Design process runs
                // it); the editor stays.
                (void)Post8ZCommandTargetingProcess(design, FourCC("RUNF"), fTableFormTable, 0, name);
            }
        } else if (number >= 30 && number <= 34)
            ZoomOnContentCorner(LayoutEditorGeometry::sZoomFactors[number - 30]);
        else if (number == 40 || number == 41) {
            fDocument->ChangePage(number == 40 ? -1 : 1);
            UpdatePage();
            fEditor->RedrawContent(false);
        } else if (number == 35) {
            OpenObjectLibrary();
        } else if (number == 50) {
            fEditor->LockClicked();
        }
    }
}

// A zoom chosen in the window keeps the form point shown at the editing
// area's top left corner where it is.
void VFormEditorDialogDelegate_JSONForm::ZoomOnContentCorner(double inFactor)
{
    const VRect& content = fEditor->GetContentRect();
    fEditor->ZoomOnPoint(inFactor, Point{int16_t(content.y), int16_t(content.x)}, false);
    fEditor->RedrawContent(false);
}

// The object library button: the application's process opens the library
// the form editors use.
void VFormEditorDialogDelegate_JSONForm::OpenObjectLibrary()
{
    (void)Post8ZCommandTargetingProcess(1, FourCC("OPOL"), 1, 0, VString());
}

// ---- What the editor tells

void VFormEditorDialogDelegate_JSONForm::UpdateFromSelection()
{
    if (!fEditor)
        return;
    const int n = fEditor->CountSelectedObjects();
    const bool e = !fEditor->IsLocked();
    SetEnabled("T16", n > 1 && e);
    SetLong("D16", n < 2);
    SetEnabled("T17", n > 2 && e);
    SetLong("D17", n < 3);
    SetEnabled("T18", n > 0 && e);
    SetEnabled("T19", n > 0 && e);
    SetLong("D18", n <= 0);
    SetLong("D19", n <= 0);
    // The tool bar's align, distribute, arrange and group tools follow the
    // same states.
    SetEnabled("P16", n > 1 && e);
    SetEnabled("P17", n > 2 && e);
    SetEnabled("P18", n > 0 && e);
    SetEnabled("P19", n > 0 && e);
    SetLong("fe_display", (fEditor->IsPage0Shown() ? 16 : 0) | (fEditor->AreMarkersShown() ? 32 : 0));
    // The window's mark of unsaved changes follows at the outside call.
    if (fDialog != nullptr)
        fDialog->AskOutsideCall();
}

void VFormEditorDialogDelegate_JSONForm::DoDialogOutsideCall(V8ZDialog*)
{
    if (!fDocument || !fOpen)
        return;
    UpdateWindowDirtyState(fDocument->IsDirty());
    // An edit with the mouse or the property list changed what the menus
    // offer (Save, Undo, the Object menu).
    if (fEditor != nullptr && sFrontWindow == this)
        fEditor->UpdateMenusAndTools();
}

// The editing area is drawn again as a whole.
void VFormEditorDialogDelegate_JSONForm::InvalidateEditor(const Rect&) { RedrawEditor(); }

bool VFormEditorDialogDelegate_JSONForm::StartDrag(const VScrap& inScrap, Point inPressPoint)
{
    return fArea != nullptr && fArea->StartEditorDrag(inScrap, inPressPoint);
}

int VFormEditorDialogDelegate_JSONForm::AskReload()
{
    // The design files' reload prompt: Yes reloads, No saves over the file,
    // Cancel does neither.
    VModalDelegate prompt;
    prompt.SetParentWindow(fWindow);
    // Every form's file has the same name: the prompt names the form as
    // its window's title does (its table's name first for a table form).
    prompt.SetShownName(_TitleOfForm());
    VFile file(fFormFile);
    int32_t answer = -1;
    (void)prompt.OpenYesNoCancelModalForReload(&file, answer, VModalDelegate::kNoCommand, VModalDelegate::kNoCommand,
                                               VModalDelegate::kNoCommand, true);
    if (answer >= 0)
        return answer == 1 ? 1 : answer == 0 ? 0 : 2;
    // Without the prompt's texts the question is still asked: a file changed
    // outside is never written over unasked.
    VAlertDescription alert;
    alert.fTitle = fDocument->GetName();
    alert.fMessage = VString("The form was changed outside the editor.");
    alert.fDetail = VString("Reload it and lose your changes, or save your changes over it?");
    alert.fButtons = {VString("Reload"), VString("Save"), VString("Cancel")};
    alert.fCancelButton = 2;
    alert.fParent = fWindow;
    switch (VAlert::Run(alert)) {
        case 0:
            return 1;
        case 1:
            return 0;
        default:
            return 2;   // neither: nothing is written
    }
}

void VFormEditorDialogDelegate_JSONForm::UpdateLockStatus()
{
    if (!fDocument)
        return;
    SetLong("P50", fDocument->IsLocked() ? 2 : 0);
}

void VFormEditorDialogDelegate_JSONForm::UpdateZoomFactor(double inFactor)
{
    for (int item = 1; item <= 5; ++item)
        if (LayoutEditorGeometry::sZoomFactors[item - 1] == inFactor) {
            SetLong("tZoom", item);
            break;
        }
    if (fDialog != nullptr)
        fDialog->AskOutsideCall();
}

void VFormEditorDialogDelegate_JSONForm::UpdatePage()
{
    if (!fDocument)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%i/%i", fDocument->GetCurrentPage(), fDocument->GetPageCount());
    if (fDialog != nullptr)
        fDialog->SetString(VString("vDynaFormCurrentPage"), VString(text), true);
    SetEnabled("T40", fDocument->GetCurrentPage() > 0);
    SetEnabled("T41", true);
    if (fEditor)
        for (int position = 0; position < 9; ++position)
            if (sShowOrder[position] == fEditor->ExtraDescription()) {
                SetLong("fe_visu_item", position);
                break;
            }
}

// ---- The manager's view of the window

void VFormEditorDialogDelegate_JSONForm::BringToFront()
{
    if (fWindow.IsNull() || fWindow.IsClosed())
        return;
    VWindowServer::Get().BringToFront(fWindow);
    VWindowServer::Get().MakeKey(fWindow);
}

// The dialog ends cancelled and closes with its window; the editor saves
// a changed form as it goes.
void VFormEditorDialogDelegate_JSONForm::CloseWindow()
{
    if (fDialog == nullptr || !fOpen)
        return;
    VRefPtr<V8ZDialog> dialog(fDialog);
    dialog->Cancel();
    dialog->Close(false);
}

void VFormEditorDialogDelegate_JSONForm::RedrawEditor()
{
    if (fArea != nullptr)
        fArea->Inval(false, true);
}

}   // namespace ovak
