// The project form editor's window: opening a form in it once, the tool
// palette with its shortcuts, the controls that follow the selection, the
// page, the lock and the zoom, the reload question, and closing with the
// window's place kept for the form.
#include "formeditor/layouteditor_dialog_jsonform/VFormEditorDialogDelegate_JSONForm.h"
#include "formeditor/layouteditor_dialog_jsonform/VFormObject_LayoutEditor_JSONForm.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <tuple>
#include <utility>

#include "database/V8ZDatabase.h"
#include "database/VFormList.h"
#include "design/toolbox/VModalDelegate.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJsonLayoutObject.h"
#include "methods/GroupMgr.h"
#include "platform/core/VFile.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VFrame.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VSound.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"

namespace ovak {

namespace {

// The editor's view: the whole content of the window.
class VFormEditorView : public VFrame {
public:
    VFormEditorView(const VRect& inBounds, VFormEditorDialogDelegate_JSONForm* inOwner)
        : VFrame(inBounds), fOwner(inOwner)
    {
        SetFocusable(true);
    }
    VFormEditorView(const VFormEditorView&) = default;
    [[nodiscard]] std::unique_ptr<VView> Clone() const override { return VFrameCloner<VFormEditorView>::Clone(*this); }
    void Detach() { fOwner = nullptr; }

    void DrawSelf(VGraphicContext& ioContext, const VRegion&) override
    {
        const VRect b = GetLocalBounds();
        if (LayoutEditor_JSONForm* editor = Editor())
            editor->DoPaint(ioContext, Rect{0, 0, int16_t(b.height), int16_t(b.width)});
    }
    bool DoMouseDown(const VPoint& inLocal, const VMouseInfo& inInfo) override
    {
        LayoutEditor_JSONForm* editor = Editor();
        return editor != nullptr && editor->DoMouseDown(ToPoint(inLocal), inInfo.fModifiers, inInfo.fClickCount,
                                                        (inInfo.fModifiers & kModifier_Control) != 0, inInfo.fTicks);
    }
    void DoMouseMove(const VPoint& inLocal, const VMouseInfo& inInfo) override
    {
        if (LayoutEditor_JSONForm* editor = Editor())
            editor->DoMouseMove(ToPoint(inLocal), inInfo.fModifiers);
    }
    void DoMouseUp(const VPoint& inLocal, const VMouseInfo& inInfo) override
    {
        if (LayoutEditor_JSONForm* editor = Editor())
            editor->DoMouseUp(ToPoint(inLocal), inInfo.fModifiers);
    }
    bool DoWheel(double inDeltaH, double inDeltaV) override
    {
        LayoutEditor_JSONForm* editor = Editor();
        return editor != nullptr && editor->DoScrollWheel(inDeltaH, inDeltaV, 0);
    }
    bool DoKeyDown(const VKeyEvent& inEvent) override
    {
        LayoutEditor_JSONForm* editor = Editor();
        return editor != nullptr && editor->DoKey(inEvent);
    }

    // Drops: objects of other forms, forms, fields, pictures and texts.
    bool DoAcceptsDrop(const VScrap& inScrap) const override
    {
        LayoutEditor_JSONForm* editor = Editor();
        return editor != nullptr && editor->DoCanAcceptDrag(&inScrap);
    }
    bool DoDrop(const VPoint& inLocal, const VScrap& inScrap) override
    {
        LayoutEditor_JSONForm* editor = Editor();
        return editor != nullptr && editor->DoReceiveDrag(ToPoint(inLocal), inScrap);
    }

private:
    static Point ToPoint(const VPoint& inLocal) { return Point{int16_t(inLocal.y), int16_t(inLocal.x)}; }
    LayoutEditor_JSONForm* Editor() const { return fOwner != nullptr ? fOwner->GetLayoutEditor() : nullptr; }
    VFormEditorDialogDelegate_JSONForm* fOwner;
};

// The window's own delegate: its closing and activation reach the editor's
// window.
class VFormEditorWindowEvents : public IWindowDelegate {
public:
    explicit VFormEditorWindowEvents(VFormEditorDialogDelegate_JSONForm* inOwner) : fOwner(inOwner) {}
    void WindowDidBecomeKey(const VWindow&) override
    {
        if (fOwner != nullptr)
            fOwner->DoDialogActivated();
    }
    void WindowDidResignKey(const VWindow&) override
    {
        if (fOwner != nullptr)
            fOwner->DoDialogDeactivated();
    }
    void WindowWillClose(const VWindow&) override
    {
        VFormEditorDialogDelegate_JSONForm* owner = fOwner;
        fOwner = nullptr;
        if (owner != nullptr)
            owner->DoDialogWillClose();
    }

private:
    VFormEditorDialogDelegate_JSONForm* fOwner;
};

VFormEditorView* EditorViewOf(const VWindow& inWindow)
{
    VContentView* content = inWindow.GetContentView();
    if (content == nullptr)
        return nullptr;
    for (size_t i = 0; i < content->GetChildCount(); ++i)
        if (auto* view = dynamic_cast<VFormEditorView*>(content->GetChild(i)))
            return view;
    return nullptr;
}

}   // namespace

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
    if (!delegate->_Open()) {
        delete delegate;
        return false;
    }
    return true;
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
    if (!fEditor || !fOpen)
        return false;
    const bool handled = fEditor->Handle8ZCommand(inCode, inValue, inExtra);
    if (handled && fEditor) {
        fEditor->UpdateMenusAndTools();
        UpdateFromSelection();
    }
    return handled;
}

void VFormEditorDialogDelegate_JSONForm::UpdateWindowDirtyState(bool inDirty)
{
    VWindowServer::Get().SetModified(fWindow, inDirty);
}

void VFormEditorDialogDelegate_JSONForm::DoDialogDeactivated()
{
    fActive = false;
    if (sFrontWindow == this)
        sFrontWindow = nullptr;
}

VFormEditorDialogDelegate_JSONForm::~VFormEditorDialogDelegate_JSONForm()
{
    GroupMgr::RemoveFormTrashedListener(fTrashListener);
    if (sFrontWindow == this)
        sFrontWindow = nullptr;
    if (VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get())
        manager->UnregisterEditor(this);
    fEditor.reset();
    fDocument.reset();
    VFormEditorMgr_JSON::DeInit();
}

bool VFormEditorDialogDelegate_JSONForm::_Open()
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
    fEditor = std::make_unique<LayoutEditor_JSONForm>(fDocument.get());
    fEditor->SetHost(this);
    VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get();
    manager->RegisterEditor(this);

    VRect place{100, 100, kMinDialogWidth, kMinDialogHeight};
    (void)manager->LoadFormWindowPosition(fDatabase, fFormFile, place);
    place.width = std::max(place.width, 1.0);
    place.height = std::max(place.height, 1.0);
    VString title = fDocument->GetName();
    if (title.IsEmpty())
        fFormFile.GetName(title);
    fWindow = VWindowMgr::Get().CreateWindow(place, title, 8, kWindowOpt_CanBecomeMain | kWindowOpt_CloseBox);
    if (fWindow.IsNull() || fWindow.GetContentView() == nullptr)
        return false;
    fWindow.GetData()->SetDelegate(std::make_unique<VFormEditorWindowEvents>(this));
    fWindow.GetContentView()->Add<VFormEditorView>(VRect{0, 0, place.width, place.height}, this);
    fEditor->SetViewRect(VRect{0, 0, place.width, place.height});
    fDocument->SetDocumentView(EditorViewOf(fWindow));
    DoDialogWillShow();
    // Trashing the form closes its window without a question. The number
    // is the form's in its list, taken now: once in the trash the form has
    // another name and folder.
    if (fProjectFormID != 0 || fTableFormID != 0)
        fTrashListener =
            GroupMgr::AddFormTrashedListener([this](const V8ZDatabase* inDatabase, int16_t inTable, int32_t inFormID) {
                DoFormTrashed(inDatabase, inTable, inFormID);
            });
    VWindowServer::Get().Show(fWindow);
    VWindowServer::Get().MakeKey(fWindow);
    fEditor->DoPageOpened();
    DoDialogActivated();
    return true;
}

void VFormEditorDialogDelegate_JSONForm::DoDialogWillShow()
{
    LoadKeyLayoutData(10000);
    SetLong("vNum_Calque", 1);
    SetLong("fe_visu_item", 2);
    SetLong("tZoom", 2);
    for (int group = 1; group <= 12; ++group)
        SetLong("P" + std::to_string(group), 0);
    SetLong("P13", 1);
    SetLong("P14", 1);
    SetLong("P15", 1);
    SetLong("P17", 0);
    SetLong("fe_tool_select", 12);
    SetLong("fe_tool_perm", 12);
    SetLong("C_FormType", fDocument->GetFormDestination());
    UpdatePage();
    UpdateFromSelection();
}

void VFormEditorDialogDelegate_JSONForm::DoDialogActivated()
{
    if (fEditor && fOpen)
        sFrontWindow = this;
    if (fActive || !fEditor)
        return;
    fActive = true;
    if (!fLockedOnce) {
        fLockedOnce = true;
        (void)fDocument->Lock(false, false);
    }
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

void VFormEditorDialogDelegate_JSONForm::DoDialogWillClose()
{
    fOpen = false;
    GroupMgr::RemoveFormTrashedListener(fTrashListener);
    fTrashListener = 0;
    if (sFrontWindow == this)
        sFrontWindow = nullptr;
    if (fEditor) {
        fEditor->DoPageClosed();
        (void)fEditor->DeInit(true);
    }
    if (VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get())
        (void)manager->SaveFormWindowPosition(fDatabase, fFormFile, fWindow.GetContentRect());
    if (VFormEditorView* view = EditorViewOf(fWindow))
        view->Detach();
    if (fDocument)
        fDocument->SetDocumentView(nullptr);
    delete this;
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
        if (inName == "tZoom" && value >= 1 && value <= 5) {
            fEditor->ZoomOnPoint(LayoutEditorGeometry::sZoomFactors[value - 1], Point{0, 0}, false);
            fEditor->RedrawContent(false);
        }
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
        else if (number == 14)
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
        } else if (number >= 30 && number <= 34)
            fEditor->ZoomOnPoint(LayoutEditorGeometry::sZoomFactors[number - 30], Point{0, 0}, false);
        else if (number == 40 || number == 41) {
            fDocument->ChangePage(number == 40 ? -1 : 1);
            UpdatePage();
            fEditor->RedrawContent(false);
        } else if (number == 50) {
            fEditor->LockClicked();
        }
    }
}

// ---- What the editor tells

void VFormEditorDialogDelegate_JSONForm::UpdateFromSelection()
{
    if (!fEditor)
        return;
    const int n = fEditor->CountSelectedObjects();
    const bool e = !fEditor->IsLocked();
    fEnabled["T16"] = n > 1 && e;
    SetLong("D16", n < 2);
    fEnabled["T17"] = n > 2 && e;
    SetLong("D17", n < 3);
    fEnabled["T18"] = fEnabled["T19"] = n > 0 && e;
    SetLong("D18", n <= 0);
    SetLong("D19", n <= 0);
    SetLong("fe_display", (fEditor->IsPage0Shown() ? 16 : 0) | (fEditor->AreMarkersShown() ? 32 : 0));
}

void VFormEditorDialogDelegate_JSONForm::InvalidateEditor(const Rect& inScreenRect)
{
    VFormEditorView* view = EditorViewOf(fWindow);
    if (view == nullptr)
        return;
    const double left = std::min(inScreenRect.left, inScreenRect.right);
    const double top = std::min(inScreenRect.top, inScreenRect.bottom);
    view->Invalidate(VRect{left, top, std::abs(inScreenRect.right - inScreenRect.left) + 1.0,
                           std::abs(inScreenRect.bottom - inScreenRect.top) + 1.0});
}

int VFormEditorDialogDelegate_JSONForm::AskReload()
{
    // The design files' reload prompt: Yes reloads, No saves over the file,
    // Cancel does neither.
    VModalDelegate prompt;
    prompt.SetParentWindow(fWindow);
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
            return;
        }
}

void VFormEditorDialogDelegate_JSONForm::UpdatePage()
{
    if (!fDocument)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%i/%i", fDocument->GetCurrentPage(), fDocument->GetPageCount());
    fTexts["vDynaFormCurrentPage"] = text;
    fEnabled["T40"] = fDocument->GetCurrentPage() > 0;
    fEnabled["T41"] = true;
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
    VWindowServer::Get().BringToFront(fWindow);
    VWindowServer::Get().MakeKey(fWindow);
}

void VFormEditorDialogDelegate_JSONForm::CloseWindow() { VWindowServer::Get().Close(fWindow); }

void VFormEditorDialogDelegate_JSONForm::RedrawEditor()
{
    if (VFormEditorView* view = EditorViewOf(fWindow))
        view->Invalidate();
}

}   // namespace ovak
