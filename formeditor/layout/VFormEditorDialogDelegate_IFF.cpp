// The binary form editor's window: reading the form from the database's
// store, the view that paints it and lets the markers be dragged, and
// closing with the form and the user's view settings written back.
#include "formeditor/layout/VFormEditorDialogDelegate_IFF.h"

#include <algorithm>
#include <optional>
#include <cstdlib>
#include <vector>

#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "database/VFormList.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/layout/LayerPalette.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "platform/core/VBlob.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VFrame.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"

namespace ovak {

namespace {

// The editor's view: the whole content of the window. A press on a marker
// line drags that marker.
class VBinaryFormEditorView : public VFrame {
public:
    VBinaryFormEditorView(const VRect& inBounds, VFormEditorDialogDelegate_IFF* inOwner)
        : VFrame(inBounds), fOwner(inOwner)
    {
        SetFocusable(true);
    }
    VBinaryFormEditorView(const VBinaryFormEditorView&) = default;
    [[nodiscard]] std::unique_ptr<VView> Clone() const override
    {
        return VFrameCloner<VBinaryFormEditorView>::Clone(*this);
    }
    void Detach() { fOwner = nullptr; }

    void DrawSelf(VGraphicContext& ioContext, const VRegion&) override
    {
        if (LayoutEditor* editor = Editor())
            editor->DoPaint(&ioContext, GetLocalBounds());
    }
    // A press on a drawn marker line drags that marker; every other press
    // goes to the editor, which keeps the drag until the release.
    bool DoMouseDown(const VPoint& inLocal, const VMouseInfo& inInfo) override
    {
        if (fOwner == nullptr)
            return false;
        if (fOwner->BeginMarkerDrag(int16_t(inLocal.y))) {
            fMarkerDrag = true;
            return true;
        }
        LayoutEditor* editor = Editor();
        if (editor == nullptr)
            return false;
        (void)editor->DoMouseDown(EventOf(kEventSub_MouseDown, inLocal, inInfo));
        Invalidate();
        return true;
    }
    void DoMouseMove(const VPoint& inLocal, const VMouseInfo& inInfo) override
    {
        if (fOwner == nullptr)
            return;
        if (fMarkerDrag) {
            fOwner->TrackMarkerDrag(int16_t(inLocal.y));
            return;
        }
        if (LayoutEditor* editor = Editor()) {
            editor->DoMouseMove(Point{int16_t(inLocal.y), int16_t(inLocal.x)}, inInfo.fModifiers);
            if (editor->GetTracker() != nullptr)
                Invalidate();
        }
    }
    void DoMouseUp(const VPoint& inLocal, const VMouseInfo& inInfo) override
    {
        if (fOwner == nullptr)
            return;
        if (fMarkerDrag) {
            fMarkerDrag = false;
            (void)fOwner->EndMarkerDrag(int16_t(inLocal.y));
            return;
        }
        if (LayoutEditor* editor = Editor()) {
            editor->DoMouseUp(EventOf(kEventSub_MouseUp, inLocal, inInfo));
            Invalidate();
        }
    }
    // Drops: the editor says what it takes and makes of it.
    bool DoAcceptsDrop(const VScrap& inScrap) const override
    {
        LayoutEditor* editor = Editor();
        return editor != nullptr && editor->DoCanAcceptDrag(&inScrap);
    }
    void DoDragEnter(const VPoint& inLocal, const VScrap& inScrap) override
    {
        if (LayoutEditor* editor = Editor())
            editor->DoDragEnter(PointOf(inLocal), inScrap);
    }
    void DoDragOver(const VPoint& inLocal, const VScrap& inScrap) override
    {
        if (LayoutEditor* editor = Editor()) {
            editor->DoDragOver(PointOf(inLocal), inScrap);
            Invalidate();
        }
    }
    void DoDragLeave() override
    {
        if (LayoutEditor* editor = Editor()) {
            editor->DoDragLeave();
            Invalidate();
        }
    }
    bool DoDrop(const VPoint& inLocal, const VScrap& inScrap) override
    {
        LayoutEditor* editor = Editor();
        if (editor == nullptr || !editor->DoReceiveDrag(PointOf(inLocal), inScrap))
            return false;
        Invalidate();
        return true;
    }
    bool DoKeyDown(const VKeyEvent& inEvent) override
    {
        LayoutEditor* editor = Editor();
        if (editor == nullptr)
            return false;
        // The editor reads its own key codes; a text typed in place gets
        // the key as it came.
        const VKeyEvent keys(inEvent.GetSubKind(), inEvent.GetWindow(), inEvent.GetTicks(), inEvent.GetText(),
                             LayoutEditor::ToolboxKeyCode(inEvent), inEvent.GetModifiers());
        if (!editor->DoKey(keys, &inEvent))
            return false;
        Invalidate();
        return true;
    }
    bool DoWheel(double inDeltaH, double inDeltaV) override
    {
        LayoutEditor* editor = Editor();
        if (editor == nullptr)
            return false;
        (void)editor->DoScrollWheel(inDeltaH, inDeltaV, 0);
        Invalidate();
        return true;
    }

private:
    LayoutEditor* Editor() const { return fOwner != nullptr ? fOwner->GetLayoutEditor() : nullptr; }
    static Point PointOf(const VPoint& inLocal) { return Point{int16_t(inLocal.y), int16_t(inLocal.x)}; }
    // The editor's events carry the position in the view.
    static VMouseEvent EventOf(OsType inKind, const VPoint& inLocal, const VMouseInfo& inInfo)
    {
        VMouseEvent event(inKind, VWindow(), inInfo.fTicks, inLocal, inInfo.fModifiers);
        event.SetClickCount(inInfo.fClickCount);
        return event;
    }
    VFormEditorDialogDelegate_IFF* fOwner;
    bool fMarkerDrag = false;
};

// The window's own delegate: its closing reaches the editor's window.
class VBinaryFormEditorWindowEvents : public IWindowDelegate {
public:
    explicit VBinaryFormEditorWindowEvents(VFormEditorDialogDelegate_IFF* inOwner) : fOwner(inOwner) {}
    void WindowWillClose(const VWindow&) override
    {
        VFormEditorDialogDelegate_IFF* owner = fOwner;
        fOwner = nullptr;
        if (owner != nullptr)
            owner->DoDialogWillClose();
    }

private:
    VFormEditorDialogDelegate_IFF* fOwner;
};

VBinaryFormEditorView* BinaryEditorViewOf(const VWindow& inWindow)
{
    VContentView* content = inWindow.GetContentView();
    if (content == nullptr)
        return nullptr;
    for (size_t i = 0; i < content->GetChildCount(); ++i)
        if (auto* view = dynamic_cast<VBinaryFormEditorView*>(content->GetChild(i)))
            return view;
    return nullptr;
}

// The binary form window whose editor takes the application's commands:
// the last one brought forward, until it closes.
VFormEditorDialogDelegate_IFF* sFrontBinaryWindow = nullptr;

}   // namespace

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
    const bool handled = fEditor->Handle8ZCommand(inCode, inValue, inExtra);
    if (handled && fEditor) {
        fEditor->UpdateMenusAndTools();
        RedrawEditor();
    }
    return handled;
}

void VFormEditorDialogDelegate_IFF::Install() { VFormEditorMgr_JSON::SetBinaryEditorOpener(&EditForm); }

bool VFormEditorDialogDelegate_IFF::EditForm(V8ZDatabase* inDatabase, int32_t inFormID)
{
    if (inDatabase == nullptr || inDatabase->GetFirstResourceStore() == nullptr)
        return false;
    // User 0 shares user 1's view settings.
    return OpenForm(inDatabase, inDatabase->GetFirstResourceStore(), inFormID, 0) != nullptr;
}

VFormEditorDialogDelegate_IFF* VFormEditorDialogDelegate_IFF::OpenForm(V8ZDatabase* inDatabase,
                                                                       IDBResourceStore* inStore, int32_t inFormID,
                                                                       uint32_t inUserID)
{
    if (inStore == nullptr || inFormID == 0)
        return nullptr;
    if (VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get())
        if (auto* window =
                dynamic_cast<VFormEditorDialogDelegate_IFF*>(manager->FindBinaryDelegate(inDatabase, inFormID))) {
            window->BringToFront();
            return window;
        }
    auto* delegate = new VFormEditorDialogDelegate_IFF(inDatabase, inStore, inFormID, inUserID);
    if (!delegate->_Open()) {
        delete delegate;
        return nullptr;
    }
    return delegate;
}

VFormEditorDialogDelegate_IFF::VFormEditorDialogDelegate_IFF(V8ZDatabase* inDatabase, IDBResourceStore* inStore,
                                                             int32_t inFormID, uint32_t inUserID)
    : fDatabase(inDatabase), fStore(inStore), fFormID(inFormID), fUserID(inUserID)
{
    // The window holds the manager while it is open.
    (void)VFormEditorMgr_JSON::Init(true);
}

VFormEditorDialogDelegate_IFF::~VFormEditorDialogDelegate_IFF()
{
    if (sFrontBinaryWindow == this)
        sFrontBinaryWindow = nullptr;
    if (VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get())
        manager->UnregisterEditor(this);
    fEditor.reset();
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
    // A form stored without its properties takes them from its list.
    if (fDocument->GetHeader().properties.infoVersion == 0)
        (void)fDocument->TakeFormListRecord();
    fDocument->SetDirty(false);
    return true;
}

bool VFormEditorDialogDelegate_IFF::_Open()
{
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
    VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get();
    fEditor = std::make_unique<LayoutEditor>(fDocument.get(), fStore, fFormID, fUserID,
                                             manager != nullptr ? manager->GetPreferences() : nullptr);
    fEditor->DoFormLoaded(LayoutEditor::kDestination_DetailScreen, false);

    // The window comes back where the user left it.
    VRect place{100, 100, kMinDialogWidth, kMinDialogHeight};
    if (const std::optional<LayoutViewRecord> record = fEditor->GetPrefTrav())
        if (record->window.right > record->window.left && record->window.bottom > record->window.top)
            place = VRect{double(record->window.left), double(record->window.top),
                          double(record->window.right - record->window.left),
                          double(record->window.bottom - record->window.top)};
    // The window shows the form's name from the database's list.
    VString title("Form");
    if (fDatabase != nullptr)
        for (VFormListIterator it(fDatabase, nullptr, 0); it.IsValid(); ++it)
            if (it->fID == fFormID)
                title = it->fName;
    fWindow = VWindowMgr::Get().CreateWindow(place, title, 8, kWindowOpt_CanBecomeMain | kWindowOpt_CloseBox);
    if (fWindow.IsNull() || fWindow.GetContentView() == nullptr)
        return false;
    fWindow.GetData()->SetDelegate(std::make_unique<VBinaryFormEditorWindowEvents>(this));
    auto* view = fWindow.GetContentView()->Add<VBinaryFormEditorView>(VRect{0, 0, place.width, place.height}, this);
    // Texts typed in place show in the editor's view.
    fEditor->SetHostView(view);
    fEditor->SetViewRect(VRect{0, 0, place.width, place.height});
    if (manager != nullptr)
        manager->RegisterEditor(this);
    VWindowServer::Get().Show(fWindow);
    VWindowServer::Get().MakeKey(fWindow);
    // A lock newly obtained shows the form as it is stored now.
    fEditor->SetRevertToSaved([this] {
        if (ReadStoredForm()) {
            // The steps of the form as it was read before are gone with it.
            fDocument->GetUndo().Reset();
            fDocument->SetCurrentPage(1);
            RedrawEditor();
        }
    });
    // The editor's commands reach the window for the permanent tool and the
    // save.
    LayoutEditor::WindowHooks hooks;
    hooks.fSetPermanentTool = [this](int16_t inTool) { fEditor->SetPinnedTool(inTool); };
    hooks.fSave = [this] { return Save(); };
    hooks.fHoldsFocus = [this] { return VWindowServer::Get().GetKeyWindow() == fWindow; };
    hooks.fTitle = [this] { return fWindow.GetTitle(); };
    fEditor->SetWindowHooks(std::move(hooks));
    sFrontBinaryWindow = this;
    // An open layer palette shows the form in front.
    LayerPalette::SetCurrentLayout(fEditor.get());
    // The window asks for the lock once, without reverting.
    (void)fEditor->Lock(true, false);
    return true;
}

void VFormEditorDialogDelegate_IFF::LockClicked()
{
    if (!fEditor)
        return;
    fDraggedMarker = -1;
    fEditor->LockClicked();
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

void VFormEditorDialogDelegate_IFF::DoDialogWillClose()
{
    if (fEditor) {
        // A text still typed in place is the object's before the form is
        // written.
        fEditor->CloseEdit(false);
        (void)Save();   // a failed write keeps the store's form as it was
        const VRect place = fWindow.GetContentRect();
        (void)fEditor->SavePrefTrav(
            Rect{int16_t(place.y), int16_t(place.x), int16_t(place.GetBottom()), int16_t(place.GetRight())});
    }
    if (VBinaryFormEditorView* view = BinaryEditorViewOf(fWindow))
        view->Detach();
    delete this;
}

void VFormEditorDialogDelegate_IFF::BringToFront()
{
    sFrontBinaryWindow = this;
    LayerPalette::SetCurrentLayout(fEditor.get());
    VWindowServer::Get().BringToFront(fWindow);
    VWindowServer::Get().MakeKey(fWindow);
}

void VFormEditorDialogDelegate_IFF::CloseWindow() { VWindowServer::Get().Close(fWindow); }

void VFormEditorDialogDelegate_IFF::RedrawEditor()
{
    if (VBinaryFormEditorView* view = BinaryEditorViewOf(fWindow))
        view->Invalidate();
}

}   // namespace ovak
