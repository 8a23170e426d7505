// What the binary form editor's windows share: reading the form from a
// store, the dialog whose editing area shows it, the tool bar with its tool
// keys following the dialog's variables, the outside call and closing.
#include "formeditor/shared/layouteditor_dialog/VFormEditorDialogDelegate_IFF.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "database/VFormList.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/layout/detail/LayerPalette.h"
#include "formeditor/shared/layouteditor_dialog/VFormEditorMgr_IFF.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/vformobject_layouteditor/detail/VFormObject_LayoutEditor.h"
#include "forms/runtime/VDataEntry.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZWindowPlacement.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/core/VBlob.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VSound.h"
#include "platform/gui/VWindowServer.h"
#include "platform/ipc/VTask.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// The binary form window whose editor takes the application's commands:
// the last one brought forward, until it closes.
VFormEditorDialogDelegate_IFF* sFrontBinaryWindow = nullptr;

// "P7" -> 7; -1 for a name that is no letter and a number of one or two
// digits.
int ToolBarNumber(const std::string& inName)
{
    if (inName.size() < 2 || inName.size() > 3 || !std::isalpha(static_cast<unsigned char>(inName[0])))
        return -1;
    for (size_t i = 1; i < inName.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(inName[i])))
            return -1;
    return std::atoi(inName.c_str() + 1);
}

}   // namespace

const std::vector<int16_t> VFormEditorDialogDelegate_IFF::sAllTools[kToolButtons + 1] = {
    {},
    {20, 30},
    {40, 50},
    {101, 102},
    {110, 111, 112, 113, 114},
    {70, 71, 72, 73, 74, 140},
    {90, 91, 92},
    {80, 81},
    {150, 151, 152, 155},
    {170, 171, 172, 173, 174},
    {160, 120},
    {130, 60, 183, 184, 185},
    {10},
    {180},
    {182},
    {181},
};
const uint32_t VFormEditorDialogDelegate_IFF::sShowOrder[11] = {0, 1, 32, 8, 4, 16, 64, 128, 2, 256, 512};
const double VFormEditorDialogDelegate_IFF::sZoomItems[5] = {0.5, 1, 2, 4, 8};

VFormEditorDialogDelegate_IFF* VFormEditorDialogDelegate_IFF::GetFrontWindow() { return sFrontBinaryWindow; }

bool VFormEditorDialogDelegate_IFF::HandleFrontWindowCommand(uint32_t inCode, int inValue)
{
    VFormEditorDialogDelegate_IFF* front = sFrontBinaryWindow;
    // Only while its window is the key one: another window in front keeps
    // the commands for itself.
    if (front == nullptr || !(VWindowServer::Get().GetKeyWindow() == front->fWindow))
        return false;
    return front->Handle8ZCommand(inCode, inValue, 0);
}

bool VFormEditorDialogDelegate_IFF::Handle8ZCommand(uint32_t inCode, int inValue, int inExtra)
{
    if (!fEditor)
        return false;
    const bool wasDirty = fDocument->IsDirty();
    const bool handled = fEditor->Handle8ZCommand(inCode, inValue, inExtra);
    DoActionEnded(wasDirty);
    if (handled && fEditor) {
        fEditor->UpdateMenusAndTools();
        UpdateToolBar();
        RedrawEditor();
    }
    return handled;
}

VFormEditorDialogDelegate_IFF::VFormEditorDialogDelegate_IFF(V8ZDatabase* inDatabase, IDBResourceStore* inStore,
                                                             int32_t inFormID, uint32_t inUserID)
    : fDatabase(inDatabase), fStore(inStore), fFormID(inFormID), fUserID(inUserID)
{
    // The window holds the project editors' manager (the preferences both
    // editors read) while it is open.
    (void)VFormEditorMgr_JSON::Init(true);
    VFormEditorMgr_IFF::Get()->RegisterEditor(this);
}

void VFormEditorDialogDelegate_IFF::_Unlist()
{
    if (sFrontBinaryWindow == this)
        sFrontBinaryWindow = nullptr;
    VFormEditorMgr_IFF::Get()->UnregisterEditor(this);
}

VFormEditorDialogDelegate_IFF::~VFormEditorDialogDelegate_IFF()
{
    _Unlist();
    if (VColorPanel::Get()->GetDelegate() == this)
        VColorPanel::Get()->SetDelegate(nullptr);
    if (VFontPanel::Get()->GetDelegate() == this)
        VFontPanel::Get()->SetDelegate(nullptr);
    if (fDialog != nullptr)
        fDialog->SetDelegate(nullptr);
    ReleaseEditor();
    fDocument.reset();
    VFormEditorMgr_JSON::DeInit();
}

bool VFormEditorDialogDelegate_IFF::ReadStoredForm()
{
    VBlobWithPtr bytes;
    bool swap = false;
    if (fStore->GetResBlob(kFormResourceType, fFormID, false, bytes, &swap) != 0 || bytes.GetSize() == 0)
        return false;
    // Either byte order reads; a form that does not read changes nothing.
    if (fDocument->ReadLayout(static_cast<const uint8_t*>(bytes.GetDataPtr()), bytes.GetSize()) != 0)
        return false;
    DoFormRead();
    fDocument->SetDirty(false);
    return true;
}

bool VFormEditorDialogDelegate_IFF::_Open()
{
    // The window is a dialog shown by a language process.
    if (gDatabase_dial8z == nullptr || GetCurrent8ZTask() == nullptr)
        return false;
    // New objects take the stored templates from the first window on.
    (void)LayoutEditor::InitObjectTemplate();
    fDocument = std::make_unique<VIFFLayoutContent>();
    // Copies and drags name the form and its database as their source.
    fDocument->SetFormID(fFormID);
    if (fDatabase != nullptr)
        fDocument->SetDatabase(fDatabase);
    if (!ReadStoredForm())
        return false;
    fDocument->SetCurrentPage(1);

    fDialog = V8ZDialog::Create(gDatabase_dial8z, VString(GetDialogName()), this, nullptr);
    if (fDialog == nullptr)
        return false;
    fDialog->SetWindowTitle(GetWindowTitle());
    // The window comes back where the user left it; the dialog does not
    // keep bounds of its own.
    fDialog->SetSaveWindowBounds(false);
    // Its tool bar and editing area are laid out at the window's least
    // size, which the window keeps.
    const double leastHeight = GetLeastHeight();
    fDialog->SetWindowLeastSize(kMinDialogWidth, leastHeight);
    LoadKeyLayoutData(GetKeyLayout());
    DoWindowOpening();
    // The window made the editing area, which got the editor.
    const bool shown = fDialog->Show(V8ZDialog::kWindow_Editor, 0);
    fWindow = fDialog->GetAttachedWindow();
    if (!shown || fEditor == nullptr || fWindow.IsNull()) {
        // Nothing opened: the dialog goes without this delegate.
        V8ZDialog* dialog = fDialog;
        dialog->SetDelegate(nullptr);
        ReleaseEditor();
        fDialog = nullptr;
        fWindow = VWindow();
        V8ZDialog::CloseAndRelease(dialog, false);
        _Unlist();
        DoWindowGone();
        return false;
    }
    // The window holds the dialog while it is open.
    fDialog->Release();

    // The window comes back where the user left it (a size the user gave,
    // which its least size bounded); a form never placed opens at the least
    // size, centred across the screen a third of the way down.
    VRect place{0, 0, kMinDialogWidth, leastHeight};
    bool stored = false;
    if (const std::optional<LayoutViewRecord> record = fEditor->GetPrefTrav())
        if (record->window.right > record->window.left && record->window.bottom > record->window.top) {
            place = VRect{double(record->window.left), double(record->window.top),
                          double(record->window.right - record->window.left),
                          double(record->window.bottom - record->window.top)};
            stored = true;
        }
    // A stored size below the least size (a least size grown since) gives
    // way to it, as does the size the window opened at should its tool bar
    // need more.
    VWindowServer& server = VWindowServer::Get();
    const VRect laidOut = fWindow.GetContentRect();
    place.width = std::max(place.width, laidOut.width);
    place.height = std::max(place.height, laidOut.height);
    if (place.width != laidOut.width || place.height != laidOut.height) {
        server.ResizeTo(fWindow, place.width, place.height);
        // The form, and the editing area with it, follow the window now.
        if (auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(fWindow)))
            entry->Resize(place.width, place.height);
    }
    if (stored) {
        const VRect content = fWindow.GetContentRect();
        const VRect frame = fWindow.GetFrame();
        server.MoveTo(fWindow, place.x - (content.x - frame.x), place.y - (content.y - frame.y));
    } else {
        SetWindowPlacement(fWindow, AL_DEFAULT, AL_DEFAULT, 0, 0);
    }
    // The application's windows know it as a form's window (its menus and
    // its window list go by that kind).
    Set8ZWindowKind(fWindow, kWindowKind);
    // A lock newly obtained shows the form as it is stored now.
    fEditor->SetRevertToSaved([this] {
        if (ReadStoredForm()) {
            // The steps of the form as it was read before are gone with it.
            fDocument->GetUndo().Reset();
            fDocument->SetCurrentPage(1);
            RedrawEditor();
        }
    });
    // The editor's commands reach the window for the save and the tool
    // bar's tools.
    LayoutEditor::WindowHooks hooks;
    hooks.fSave = [this] { return Save(); };
    hooks.fHoldsFocus = [this] { return VWindowServer::Get().GetKeyWindow() == fWindow; };
    hooks.fTitle = [this] { return fWindow.GetTitle(); };
    hooks.fToolToButton = [](int16_t inTool, int16_t& outButton, int16_t& outIndex) {
        return ToolToButton(inTool, outButton, outIndex);
    };
    hooks.fToolChosen = [this](int16_t inButton, int16_t inIndex) {
        SetLong("fe_tool_select", inButton);
        SetLong("fe_tool_perm", inButton == 12 ? 12 : 0);
        SetLong("P" + std::to_string(inButton), inIndex);
    };
    hooks.fToolFromKey = [this](char inKey, bool inAdvance) {
        (void)UpdateToolFromKeyboardEvent(inKey, inAdvance);
        return true;   // a key without a tool was answered by a beep
    };
    // A drag leaving the editing area is run by the window's data entry,
    // which follows it to its drop in this window or another.
    hooks.fStartDrag = [this](const VScrap& inScrap, Point inViewPoint) {
        if (fHost != nullptr)
            (void)fHost->StartEditorDrag(inScrap, inViewPoint);
    };
    fEditor->SetWindowHooks(std::move(hooks));
    for (int item = 0; item < 11; ++item)
        if (sShowOrder[item] == fEditor->ExtraDescription())
            SetLong("fe_visu_item", item);
    sFrontBinaryWindow = this;
    // An open layer palette shows the form in front.
    LayerPalette::SetCurrentLayout(fEditor);
    DoWindowShown();
    server.MakeKey(fWindow);
    // The window asks for the lock once, without reverting, at its first
    // activation.
    DoDialogActivated();
    // Once a second the subforms check their inner forms.
    fDialog->StartTimer(60, 0);
    fSubformTimer = true;
    UpdateToolBar();
    return true;
}

void VFormEditorDialogDelegate_IFF::DoWindowObjectOpened(V8ZDialog*, const VString& inObjectName, VFormObject* inObject)
{
    auto* host = dynamic_cast<VFormObject_LayoutEditor*>(inObject);
    if (host == nullptr || fDocument == nullptr ||
        !inObjectName.EqualToString(VString(VFormObject_LayoutEditor::kObjectName), true))
        return;
    VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get();
    fHost = host;
    fEditor = host->EditLayout(fDocument.get(), fStore, fFormID, fUserID,
                               manager != nullptr ? manager->GetPreferences() : nullptr);
    if (fEditor == nullptr) {
        fHost = nullptr;
        return;
    }
    // The area may go with its window before this delegate hears of it.
    host->SetEditorGone([this] {
        fEditor = nullptr;
        fHost = nullptr;
    });
    // The editor asks this window for its outside calls.
    fEditor->SetDialogDelegate(this);
    fEditor->DoFormLoaded(LayoutEditor::kDestination_DetailScreen, false);
    fEditor->SetScrollBarsShown(true);
    host->SetWindowLink({[this](int16_t inViewV) { return BeginMarkerDrag(inViewV); },
                         [this](int16_t inViewV) { TrackMarkerDrag(inViewV); },
                         [this](int16_t inViewV) { (void)EndMarkerDrag(inViewV); }, [this] { UpdateToolBar(); }});
}

VPoint VFormEditorDialogDelegate_IFF::ViewToWindow(Point inViewPoint) const
{
    const VRect area = fHost != nullptr ? fHost->GetViewRect(-1) : VRect{};
    return VPoint{area.x + inViewPoint.h, area.y + inViewPoint.v};
}

void VFormEditorDialogDelegate_IFF::ReleaseEditor()
{
    VFormObject_LayoutEditor* host = fHost;
    fHost = nullptr;
    fEditor = nullptr;
    if (host != nullptr) {
        if (LayoutEditor* editor = host->GetEditor())
            editor->SetDialogDelegate(nullptr);
        host->SetEditorGone(nullptr);
        host->SetWindowLink({});
        (void)host->EditLayout(nullptr, nullptr, 0, 0);
    }
}
void VFormEditorDialogDelegate_IFF::DoDialogWillShow(V8ZDialog* inDialog)
{
    inDialog->SetTextArray(VString("tZoom"),
                           {VString("50%"), VString("100%"), VString("200%"), VString("400%"), VString("800%")});
    SetLong("tZoom", 2);
    SetLong("vNum_Calque", 1);
    SetLong("fe_visu_item", 2);
    for (int button = 1; button <= 12; ++button)
        SetLong("P" + std::to_string(button), 0);
    SetLong("P17", 0);
    for (int button = 13; button <= 15; ++button)
        SetLong("P" + std::to_string(button), 1);
    SetLong("fe_tool_select", 12);
    SetLong("fe_tool_perm", 12);
    for (int layer = 1; layer <= 10; ++layer) {
        SetLong("fe_calquev" + std::to_string(layer), 1);
        SetLong("fe_calquea" + std::to_string(layer), 1);
    }
    UpdatePage();
    ShowToolBar();
}
void VFormEditorDialogDelegate_IFF::DoDialogActivated()
{
    if (fActive || !fEditor)
        return;
    fActive = true;
    sFrontBinaryWindow = this;
    if (!fLockTaken) {
        fLockTaken = true;
        (void)fEditor->Lock(true, false);
    }
    DoTakeMenuBar();
    // The open property list follows the form in front, in the list of the
    // form's kind.
    VFormEditorMgr_IFF* manager = VFormEditorMgr_IFF::Get();
    if (manager->WantsPropertyList())
        manager->ShowPropertyList(fEditor, false);
    else
        fEditor->UpdatePropertyList(true);
    UpdateToolBar();
    fEditor->UpdateMenusAndTools();
    // A subform's form may have been saved in another window meanwhile.
    fEditor->UpdateSubforms();
    // The panels serve the form in front.
    VColorPanel::Get()->SetDelegate(this);
    VFontPanel::Get()->SetDelegate(this);
}

void VFormEditorDialogDelegate_IFF::ICPD_ChangeColor(const VColor& inColor)
{
    if (fEditor && fEditor->DoICPD_ChangeColor(inColor))
        UpdateToolBar();
}

void VFormEditorDialogDelegate_IFF::IFPD_ChangeForeColor(const VColor& inColor)
{
    if (fEditor && fEditor->DoIFPD_ChangeForeColor(inColor))
        UpdateToolBar();
}

void VFormEditorDialogDelegate_IFF::IFPD_ChangeDocumentBackColor(const VColor& inColor)
{
    if (fEditor && fEditor->DoIFPD_ChangeDocumentBackColor(inColor))
        UpdateToolBar();
}

void VFormEditorDialogDelegate_IFF::DoDialogDeactivated()
{
    fActive = false;
    if (fEditor)
        fEditor->RestoreUndoRedoMenus();
}

// ---- The tool bar

bool VFormEditorDialogDelegate_IFF::ToolToButton(int16_t inTool, int16_t& outButton, int16_t& outIndex)
{
    for (int button = kToolButtons; button >= 1; --button) {
        const std::vector<int16_t>& tools = sAllTools[button];
        for (int index = int(tools.size()) - 1; index >= 0; --index)
            if (tools[size_t(index)] == inTool) {
                outButton = int16_t(button);
                outIndex = int16_t(index);
                return true;
            }
    }
    return false;
}

bool VFormEditorDialogDelegate_IFF::UpdateToolFromKeyboardEvent(char inKey, bool inAdvance)
{
    const KeyLayoutInfo* it = FindToolKey(inKey);
    if (it == nullptr) {
        VSound::Beep();
        return false;
    }
    const std::string button = "P" + std::to_string(it->fButton);
    int32_t value = it->fIndex;
    if (value == -1) {
        value = GetLong(button);
        const size_t count = it->fButton >= 1 && it->fButton <= kToolButtons ? sAllTools[it->fButton].size() : 0;
        if (inAdvance)
            value = count != 0 && size_t(value + 1) < count ? value + 1 : 0;
    }
    SetLong(button, value);
    SetLong("fe_tool_select", it->fButton);
    SetLong("fe_tool_perm", it->fButton);
    DoUserAction(button);
    return true;
}

void VFormEditorDialogDelegate_IFF::ClickToolButton(int16_t inButton, int16_t inIndex)
{
    if (inButton < 1 || inButton > kToolButtons)
        return;
    const std::string button = "P" + std::to_string(inButton);
    SetLong(button, inIndex);
    SetLong("fe_tool_select", inButton);
    SetLong("fe_tool_perm", 0);
    DoUserAction(button);
}

void VFormEditorDialogDelegate_IFF::DoUserAction(const std::string& inName)
{
    if (!fEditor || inName.empty())
        return;
    // The window hears how the action ended, whichever way it returns.
    struct EndCheck {
        VFormEditorDialogDelegate_IFF* fOwner;
        bool fWasDirty;
        ~EndCheck() { fOwner->DoActionEnded(fWasDirty); }
    } endCheck{this, fDocument->IsDirty()};
    fEditor->UpdateMenusAndTools();
    const int32_t value = GetLong(inName);
    if (inName == "fe_visu_item") {
        if (value >= 0 && value < 11)
            (void)fEditor->SetExtraDescription(sShowOrder[value]);
        RedrawEditor();
        return;
    }
    const VRect& content = fEditor->GetContentRect();
    // Zooms keep the form point at the content's top left corner where it
    // is.
    const Point corner{int16_t(content.y), int16_t(content.x)};
    auto zoom = [&](double inFactor) {
        fEditor->ZoomOnPoint(inFactor, corner, false);
        fEditor->ComputeScrollSizes();
        UpdateZoomFactor(fEditor->ZoomFactor());
        RedrawEditor();
    };
    if (inName == "tZoom") {
        if (value >= 1 && value <= 5)
            zoom(sZoomItems[value - 1]);
        return;
    }
    if (inName == "vCurrentPage") {
        const int16_t page = fEditor->ContextualMenuSelectPage(VPoint{content.x, content.y});
        if (page != fDocument->GetCurrentPage())
            fEditor->GotoPage(page, true);
        UpdatePage();
        RedrawEditor();
        return;
    }
    const int number = ToolBarNumber(inName);
    if (number < 0)
        return;
    const char kind = char(std::toupper(static_cast<unsigned char>(inName[0])));
    if (kind == 'U') {
        if (DoOwnAction(kind, number)) {
            UpdateToolBar();
            RedrawEditor();
        }
        return;
    }
    const int16_t fixedTools[4] = {LayoutEditor::kTool_Arrow, LayoutEditor::kTool_EntryOrder, LayoutEditor::kTool_Hand,
                                   LayoutEditor::kTool_Zoom};
    if (kind == 'P' && number >= 1 && number <= 11) {
        const std::vector<int16_t>& tools = sAllTools[number];
        if (value >= 0 && size_t(value) < tools.size())
            fEditor->SetCurrentTool(tools[size_t(value)]);
    } else if ((kind == 'P' || kind == 'T') && number >= 12 && number <= 15) {
        fEditor->SetCurrentTool(fixedTools[number - 12]);
    } else if (kind == 'P' && number == 16) {
        // Left, centre or right edges, then top, centre or bottom ones.
        static constexpr int16_t kModes[6][2] = {{3, 0}, {2, 0}, {1, 0}, {0, 1}, {0, 2}, {0, 3}};
        if (value >= 0 && value < 6)
            fEditor->AlignObjects(kModes[value][0], false, nullptr, kModes[value][1], false, nullptr);
    } else if (kind == 'P' && number == 17) {
        if (value == 0)
            fEditor->AlignObjects(4, true, nullptr, 0, false, nullptr);
        else if (value == 1)
            fEditor->AlignObjects(0, false, nullptr, 4, true, nullptr);
    } else if (kind == 'P' && number == 18) {
        switch (value) {
            case 0:
                fEditor->MoveToFront();
                break;
            case 1:
                fEditor->MoveToBack();
                break;
            case 2:
                fEditor->UpOneLevel();
                break;
            case 3:
                fEditor->BackOneLevel();
                break;
            default:
                break;
        }
    } else if (kind == 'P' && number == 19) {
        if (value == 0)
            (void)fEditor->Group();
        else if (value == 1)
            fEditor->UnGroup();
    } else if (kind == 'T' && number >= 1 && number <= 11) {
        // The tool button shows the tool of the selected button.
        const int32_t selected = GetLong("fe_tool_select");
        if (selected >= 1 && selected <= kToolButtons)
            DoUserAction("P" + std::to_string(selected));
    } else if (kind == 'T' && number == 20) {
        (void)fEditor->ShowHideViews();
    } else if (kind == 'T' && number == 21) {
        DoUserAction("fe_visu_item");
    } else if (kind == 'T' && number == 22) {
        // In the User environment the application's process runs the form
        // as its users see it.
        if (InUserMode()) {
            VString name;
            if (const VFormList_resource* list = fDocument->GetFormList())
                (void)list->GetFormNameFromID(fFormID, name);
            if (!name.IsEmpty())
                (void)Post8ZCommandTargetingProcess(1, FourCC("RUNF"), fDocument->GetFormTable(), 0, name);
        }
    } else if (kind == 'T' && number >= 30 && number <= 34) {
        zoom(sZoomItems[number - 30]);
    } else if (kind == 'T' && (number == 40 || number == 41)) {
        // A user form gets no new page.
        if (CanAddPages() || number == 40 || fDocument->GetCurrentPage() < fDocument->GetLastPage())
            fEditor->ChangePage(number == 40 ? -1 : 1);
    } else if (kind == 'T' && number == 35) {
        // The object library button: the application's process opens the
        // library the form editors use.
        (void)Post8ZCommandTargetingProcess(1, FourCC("OPOL"), 1, 0, VString());
    } else if (kind == 'T' && number == 50) {
        LockClicked();
    }
    UpdateToolBar();
    RedrawEditor();
}

void VFormEditorDialogDelegate_IFF::UpdateFromSelection()
{
    if (!fEditor)
        return;
    const int n = fEditor->CountSelectedObjects();
    const bool locked = !fEditor->IsUnlocked();
    // The arrangement tools (each choice of their pop-ups a button of the
    // tool bar) need objects to work on.
    fEnabled["P16"] = n > 1 && !locked;
    SetLong("D16", n < 2 ? 1 : 0);
    fEnabled["P17"] = n > 2 && !locked;
    SetLong("D17", n < 3 ? 1 : 0);
    fEnabled["P18"] = fEnabled["P19"] = n > 0 && !locked;
    SetLong("D18", n == 0 ? 1 : 0);
    SetLong("D19", n == 0 ? 1 : 0);
    SetLong("fe_display", (fEditor->AreLimitsShown() ? 1 : 0) | (fEditor->AreRulersShown() ? 2 : 0) |
                              (fEditor->IsPaperShown() ? 4 : 0) | (fEditor->IsInheritedFormShown() ? 8 : 0) |
                              (fEditor->IsPage0Shown() ? 16 : 0) | (fEditor->AreMarkersShown() ? 32 : 0));
}

void VFormEditorDialogDelegate_IFF::UpdatePage()
{
    if (!fDocument || !fEditor)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%i/%i", int(fDocument->GetCurrentPage()), int(fDocument->GetLastPage()));
    fTexts["vCurrentPage"] = text;
    fEnabled["T40"] = fDocument->GetCurrentPage() > 0;
    // A new page can always follow the last one of a design form; a user
    // form keeps its pages.
    fEnabled["T41"] = CanAddPages() || fDocument->GetCurrentPage() < fDocument->GetLastPage();
    if (CanAddPages())
        for (int item = 0; item < 11; ++item)
            if (sShowOrder[item] == fEditor->ExtraDescription()) {
                SetLong("fe_visu_item", item);
                break;
            }
}

void VFormEditorDialogDelegate_IFF::UpdateLayer()
{
    if (!fDocument)
        return;
    const int32_t layer = (fDocument->GetHeader().activeLayer + 1) % 256;
    if (GetLong("vNum_Calque") != layer)
        SetLong("vNum_Calque", layer);
}

void VFormEditorDialogDelegate_IFF::UpdateLockStatus()
{
    if (fEditor)
        SetLong("P50", !fEditor->IsEditUnlocked() ? 2 : fEditor->IsServerUnlocked() ? 0 : 1);
}

void VFormEditorDialogDelegate_IFF::UpdateZoomFactor(double inFactor)
{
    for (int item = 1; item <= 5; ++item)
        if (sZoomItems[item - 1] == inFactor) {
            SetLong("tZoom", item);
            return;
        }
}

void VFormEditorDialogDelegate_IFF::UpdateToolBar()
{
    // After every event of the window: the property list and the colour
    // panel follow too (the mark of unsaved changes at the outside call).
    if (fEditor) {
        fEditor->UpdatePropertyList(false);
        fEditor->UpdateSystemPicker();
    }
    UpdateFromSelection();
    UpdatePage();
    UpdateLayer();
    UpdateLockStatus();
    if (fEditor)
        UpdateZoomFactor(fEditor->ZoomFactor());
    ShowToolBar();
}

void VFormEditorDialogDelegate_IFF::StopSubformTimer()
{
    if (fSubformTimer && fDialog != nullptr)
        fDialog->StopTimer();
    fSubformTimer = false;
}

void VFormEditorDialogDelegate_IFF::DoDialogTimer(V8ZDialog*)
{
    if (fSubformTimer && fEditor != nullptr)
        fEditor->UpdateSubforms();
}

void VFormEditorDialogDelegate_IFF::DoUserAction(V8ZDialog*, VFormObject*, const VString& inActionName)
{
    const std::string name = inActionName.ToStdString();
    ReadControl(name);
    // An item chosen in a tool button's pop-up is a click on that button.
    const int number = ToolBarNumber(name);
    if (number >= 1 && number <= 11 && (name[0] == 'P' || name[0] == 'p')) {
        ClickToolButton(int16_t(number), int16_t(GetLong(name)));
        return;
    }
    DoUserAction(name);
}

bool VFormEditorDialogDelegate_IFF::DoDialogProcess8ZCommand(V8ZDialog*, const V8ZCommand* inCommand)
{
    return inCommand != nullptr && Handle8ZCommand(inCommand->fCode, inCommand->fParam1, inCommand->fParam2);
}

namespace {

// The tool bar's controls that are pop-ups: their value is the index of
// the chosen element from 0 ("tZoom" counts from 1).
bool IsPopupControl(const V8ZDialog& inDialog, const std::string& inName)
{
    std::vector<VString> elements;
    return inDialog.GetTextArray(VString(inName.c_str()), elements);
}

}   // namespace

void VFormEditorDialogDelegate_IFF::ReadControl(const std::string& inName)
{
    if (fDialog == nullptr || inName.empty())
        return;
    const VString name(inName.c_str());
    if (!fDialog->HasVariable(name))
        return;
    int32_t value = 0;
    if (IsPopupControl(*fDialog, inName)) {
        value = fDialog->GetArraySelection(name);
        if (inName != "tZoom")
            --value;
    } else {
        value = fDialog->GetLong(name);
    }
    SetLong(inName, value);
    fShownValues[inName] = value;
}

void VFormEditorDialogDelegate_IFF::ShowToolBar()
{
    if (fDialog == nullptr)
        return;
    for (const auto& [name, value] : fValues) {
        if (auto it = fShownValues.find(name); it != fShownValues.end() && it->second == value)
            continue;
        fShownValues[name] = value;
        const VString key(name.c_str());
        if (!fDialog->HasVariable(key))
            continue;
        if (IsPopupControl(*fDialog, name))
            fDialog->SetArraySelection(key, name == "tZoom" ? value : value + 1);
        else
            fDialog->SetLong(key, value);
    }
    for (const auto& [name, text] : fTexts) {
        if (auto it = fShownTexts.find(name); it != fShownTexts.end() && it->second == text)
            continue;
        fShownTexts[name] = text;
        fDialog->SetString(VString(name.c_str()), VString(text.c_str()), true);
    }
    for (const auto& [name, enabled] : fEnabled) {
        if (auto it = fShownEnabled.find(name); it != fShownEnabled.end() && it->second == enabled)
            continue;
        fShownEnabled[name] = enabled;
        fDialog->SetEnabled(VString(name.c_str()), false, enabled);
    }
}

void VFormEditorDialogDelegate_IFF::LockClicked()
{
    if (!fEditor)
        return;
    fDraggedMarker = -1;
    fEditor->LockClicked();
    UpdateToolBar();
    RedrawEditor();
}

int VFormEditorDialogDelegate_IFF::GetLockIndicator() const { return fEditor ? fEditor->GetLockIndicator() : 2; }

bool VFormEditorDialogDelegate_IFF::Save()
{
    if (!fDocument || !fDocument->IsDirty())
        return true;
    // A locked form is never written over the one its locker keeps.
    if (!fEditor->IsUnlocked())
        return false;
    if (!fDocument->Save(fStore, nullptr))
        return false;
    // A form whose stored form had gone is stored under a new number.
    fFormID = fDocument->GetFormID();
    // The steps up to here are the saved form's.
    DoFormSaved();
    fDocument->GetUndo().Save();
    VWindowServer::Get().SetModified(fWindow, false);
    return true;
}

int VFormEditorDialogDelegate_IFF::MarkerAt(int16_t inViewV) const
{
    if (!fEditor || !fEditor->AreMarkersShown())
        return -1;
    const VIFFFormProperties& props = fDocument->GetHeader().properties;
    // The markers drawn: footer, header, body and breaks, then the extra
    // headers; the nearest within the slop wins.
    std::vector<int> drawn;
    for (int i = 0; i <= props.breakCount + 2 && i < 13; ++i)
        drawn.push_back(i);
    for (int i = 13; i <= props.headerCount + 12 && i < int(VIFFFormProperties::kLines); ++i)
        drawn.push_back(i);
    int best = -1, bestDistance = kMarkerSlop + 1;
    for (int i : drawn) {
        const int distance = std::abs(fEditor->FormToScreen(props.lineArray[size_t(i)], false) - inViewV);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

bool VFormEditorDialogDelegate_IFF::BeginMarkerDrag(int16_t inViewV)
{
    fDraggedMarker = fEditor && fEditor->IsUnlocked() ? MarkerAt(inViewV) : -1;
    return fDraggedMarker >= 0;
}

void VFormEditorDialogDelegate_IFF::TrackMarkerDrag(int16_t inViewV)
{
    (void)inViewV;
    if (fDraggedMarker >= 0)
        RedrawEditor();
}

bool VFormEditorDialogDelegate_IFF::EndMarkerDrag(int16_t inViewV)
{
    const int marker = fDraggedMarker;
    fDraggedMarker = -1;
    if (marker < 0 || !fEditor)
        return false;
    const int16_t position = std::max<int16_t>(0, fEditor->ScreenToForm(inViewV, false));
    const bool moved = fEditor->MoveTaquet(marker, position);
    if (moved)
        RedrawEditor();
    return moved;
}

void VFormEditorDialogDelegate_IFF::DoDialogWillClose(V8ZDialog*)
{
    StopSubformTimer();
    // The editor goes before the document it edits, while the area is
    // still there; the window leaves the lists now.
    ReleaseEditor();
    _Unlist();
    DoWindowGone();
    fWindow = VWindow();
}

void VFormEditorDialogDelegate_IFF::DoDialogOutsideCall(V8ZDialog*)
{
    if (!fEditor || !fDocument)
        return;
    if (fEditor->NeedsUpdateAfterDrop()) {
        fEditor->SetNeedsUpdatateAfterDrop(false);
        UpdateFromSelection();
        fEditor->UpdatePropertyList(true);
        fEditor->UpdateMenusAndTools();
        UpdateToolBar();
    }
    if (fEditor && fEditor->NeedsWindowDirtyStateUpdate()) {
        fEditor->SetNeedsWindowDirtyStateUpdate(false);
        if (!fWindow.IsNull())
            VWindowServer::Get().SetModified(fWindow, fDocument->IsDirty());
    }
}

void VFormEditorDialogDelegate_IFF::DoDialogDestroyed(V8ZDialog* inDialog)
{
    if (inDialog == fDialog)
        fDialog = nullptr;
    delete this;
}
void VFormEditorDialogDelegate_IFF::BringToFront()
{
    sFrontBinaryWindow = this;
    LayerPalette::SetCurrentLayout(fEditor);
    if (fWindow.IsNull())
        return;
    VWindowServer::Get().BringToFront(fWindow);
    VWindowServer::Get().MakeKey(fWindow);
}
void VFormEditorDialogDelegate_IFF::CloseWindow()
{
    if (fDialog == nullptr || fDialog->IsClosed())
        return;
    // The dialog may go, and this delegate with it, as the last hold is
    // let go.
    VRefPtr<V8ZDialog> keep(fDialog);
    fDialog->Cancel();
    fDialog->Close(false);
}

void VFormEditorDialogDelegate_IFF::RedrawEditor()
{
    if (fHost != nullptr)
        fHost->Inval(false, true);
}
}   // namespace ovak
