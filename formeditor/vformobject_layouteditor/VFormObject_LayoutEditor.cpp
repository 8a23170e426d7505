#include "formeditor/vformobject_layouteditor/detail/VFormObject_LayoutEditor.h"

#include "formeditor/layout/LayoutEditor.h"
#include "forms/objects/VFormObject_Control.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VTickClock.h"
#include "values/context/VFormContext.h"

using namespace ovak;

VFormObject_LayoutEditor::VFormObject_LayoutEditor(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                                   const VJSONObject* inDefinition)
    : VFormObject_EditorHost(inContext, inRecord, inPage, inDefinition)
{}

VFormObject_LayoutEditor::~VFormObject_LayoutEditor()
{
    if (fGone) {
        auto gone = std::move(fGone);
        gone();
    }
    fEditor.reset();
}

void VFormObject_LayoutEditor::Install()
{
    VFormObject_Control::RegisterDialogObjectMaker(VString(kObjectName), &Make);
}

VFormObject_runtime* VFormObject_LayoutEditor::Make(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                                    const VJSONObject* inDefinition)
{
    return new VFormObject_LayoutEditor(inContext, inRecord, inPage, inDefinition);
}

LayoutEditor* VFormObject_LayoutEditor::EditLayout(VIFFLayoutContent* inDocument, IDBResourceStore* inStore,
                                                   int32_t inResourceID, uint32_t inUserID, VFormEditorPref* inPrefs)
{
    fEditor.reset();
    if (inDocument == nullptr) {
        RemoveOverlay();
        return nullptr;
    }
    fEditor = std::make_unique<LayoutEditor>(inDocument, inStore, inResourceID, inUserID, inPrefs);
    // The text typed in place is a view of the window over the area.
    MakeOverlay();
    fEditor->SetHostView(GetOverlay());
    FollowView();
    return fEditor.get();
}

bool VFormObject_LayoutEditor::EditorIsLocked() const { return !fEditor->IsUnlocked(); }

void VFormObject_LayoutEditor::EditorSetView(const VRect& inView) { fEditor->SetViewRect(inView); }

void VFormObject_LayoutEditor::EditorPaint(VGraphicContext& ioContext)
{
    fEditor->DoPaint(&ioContext, fEditor->GetViewRect());
}

void VFormObject_LayoutEditor::EditorUndo(bool inUndo) { fEditor->DoUndo(inUndo); }
bool VFormObject_LayoutEditor::EditorCut() { return fEditor->DoCut(nullptr); }
bool VFormObject_LayoutEditor::EditorCopy() { return fEditor->DoCopy(nullptr, true); }
bool VFormObject_LayoutEditor::EditorPaste() { return fEditor->DoPaste(nullptr); }
bool VFormObject_LayoutEditor::EditorClear() { return fEditor->DoClear(); }
void VFormObject_LayoutEditor::EditorSelectAll() { fEditor->DoSelectAll(); }

bool VFormObject_LayoutEditor::EditorInvokeAction(const VString& inAction)
{
    return fEditor->IAH_InvokeAction(inAction);
}

void VFormObject_LayoutEditor::EditorGetActionsStatus(V8ZActionUIStateCollection& ioActions)
{
    fEditor->IAH_GetActionsStatus(ioActions);
}

void VFormObject_LayoutEditor::EditorMouseDown(const VMouseEvent& inEvent)
{
    fHeldTick = VTickClock::GetTicks();
    (void)fEditor->DoMouseDown(inEvent);
}
void VFormObject_LayoutEditor::EditorMouseUp(const VMouseEvent& inEvent) { fEditor->DoMouseUp(inEvent); }

void VFormObject_LayoutEditor::EditorMouseMove(Point inViewPoint, uint32_t inModifiers)
{
    fLastMouse = inViewPoint;
    fEditor->DoMouseMove(inViewPoint, inModifiers);
    // The pointer shows what a press would do there.
    if (fEditor->GetTracker() == nullptr)
        VCursorManager::Get().SetStyle(fEditor->GetCursorStyle(), CursorOfStyle(fEditor->GetCursorStyle()));
}

VCursorKind VFormObject_LayoutEditor::CursorOfStyle(int inStyle)
{
    switch (inStyle) {
        case 1:
            return VCursorKind::kIBeam;
        case 2:
        case 10:
        case 11:
        case 27:
        case 28:
            return VCursorKind::kCrosshair;
        case 8:
            return VCursorKind::kResizeLeftRight;
        case 9:
        case 14:
            return VCursorKind::kResizeUpDown;
        case 18:
            return VCursorKind::kHand;
        case 31:
            return VCursorKind::kNotAllowed;
        default:
            return VCursorKind::kArrow;
    }
}

Point VFormObject_LayoutEditor::EventPoint(const VMouseEvent& inEvent) const
{
    const VWindow& window = inEvent.GetWindow();
    return ToEditorPoint(window.IsNull() ? inEvent.GetPosition() : window.GlobalToLocal(inEvent.GetPosition()));
}

void VFormObject_LayoutEditor::Changed() const
{
    // The event may have changed the form: the window's mark of unsaved
    // changes follows at its outside call.
    if (fEditor)
        fEditor->SetNeedsWindowDirtyStateUpdate(true);
    if (fLink.fChanged)
        fLink.fChanged();
}

void VFormObject_LayoutEditor::DoMouseDown(const VMouseEvent& inEvent)
{
    if (!fEditor)
        return;
    // A press on a drawn marker line drags that marker (the marker lines
    // cross the content only, not the rulers or the bars).
    const Point at = EventPoint(inEvent);
    const VRect& content = fEditor->GetContentRect();
    if (!inEvent.IsContextualClick() && fLink.fBeginMarkerDrag && at.h >= content.x && at.h < content.GetRight() &&
        at.v >= content.y && at.v < content.GetBottom() && fLink.fBeginMarkerDrag(at.v)) {
        fMarkerDrag = true;
        if (saisierec* entry = GetZ())
            entry->SetCapture(this);
        return;
    }
    VFormObject_EditorHost::DoMouseDown(inEvent);
    Changed();
}

void VFormObject_LayoutEditor::DoCapturedMouseMove(const VMouseEvent& inEvent)
{
    if (fMarkerDrag) {
        if (fLink.fTrackMarkerDrag)
            fLink.fTrackMarkerDrag(EventPoint(inEvent).v);
        return;
    }
    VFormObject_EditorHost::DoCapturedMouseMove(inEvent);
}

void VFormObject_LayoutEditor::DoMouseUp(const VMouseEvent& inEvent)
{
    if (fMarkerDrag) {
        fMarkerDrag = false;
        ReleaseCapture();
        if (fLink.fEndMarkerDrag)
            fLink.fEndMarkerDrag(EventPoint(inEvent).v);
        Inval(false, true);
        Changed();
        return;
    }
    // The release point is the tracker's last move (the window may not
    // have reported the moves before it).
    if (fEditor && fEditor->GetTracker() != nullptr)
        EditorMouseMove(EventPoint(inEvent), inEvent.GetModifiers());
    VFormObject_EditorHost::DoMouseUp(inEvent);
    Changed();
}

int32_t VFormObject_LayoutEditor::DoKey(const VKeyEvent& inEvent)
{
    const int32_t taken = VFormObject_EditorHost::DoKey(inEvent);
    if (taken != 0 && inEvent.GetSubKind() == kEventSub_KeyDown && fEditor) {
        // A tool chosen by its key shows its cursor where the pointer is.
        if (fEditor->GetTracker() == nullptr)
            EditorMouseMove(fLastMouse, 0);
        Changed();
    }
    return taken;
}

bool VFormObject_LayoutEditor::DoScrollWheel(const VWheelEvent& inEvent)
{
    const bool taken = VFormObject_EditorHost::DoScrollWheel(inEvent);
    if (taken)
        Changed();
    return taken;
}

void VFormObject_LayoutEditor::DoMouseEnter(const VPoint& inLocal, int32_t inRow)
{
    VFormObject_EditorHost::DoMouseEnter(inLocal, inRow);
    DoMouseMoveOver(inLocal);
}

void VFormObject_LayoutEditor::DragReceive(VFormDragContext* inContext)
{
    // A drop that changed the form asks the window for its outside call.
    VFormObject_EditorHost::DragReceive(inContext);
}

// A held press follows the clock, not the window's idle passes (which come
// after each event as well): the tracker hears the held mouse at most once
// a tick, and not in the tick of the press. A held scroll arrow thus
// scrolls one step a tick.
void VFormObject_LayoutEditor::EditorMouseCaptureIdle(Point inViewPoint)
{
    const uint32_t now = VTickClock::GetTicks();
    if (now == fHeldTick)
        return;
    fHeldTick = now;
    fEditor->DoMouseCaptureIdle(inViewPoint);
}
void VFormObject_LayoutEditor::EditorMouseLeave(Point inViewPoint) { fEditor->DoMouseLeave(inViewPoint); }
bool VFormObject_LayoutEditor::EditorIsTracking() const { return fEditor->GetTracker() != nullptr; }
bool VFormObject_LayoutEditor::EditorKey(const VKeyEvent& inEvent)
{
    // The editor reads its own key codes; a text typed in place gets the
    // key as it came.
    const VKeyEvent keys(inEvent.GetSubKind(), inEvent.GetWindow(), inEvent.GetTicks(), inEvent.GetText(),
                         LayoutEditor::ToolboxKeyCode(inEvent), inEvent.GetModifiers());
    return fEditor->DoKey(keys, &inEvent);
}

void VFormObject_LayoutEditor::EditorWheel(double inDeltaH, double inDeltaV)
{
    (void)fEditor->DoScrollWheel(inDeltaH, inDeltaV, 0);
}

void VFormObject_LayoutEditor::EditorCloseEdit() { fEditor->CloseEdit(true); }

bool VFormObject_LayoutEditor::EditorCanAcceptDrag(const VScrap& inScrap) { return fEditor->DoCanAcceptDrag(&inScrap); }

void VFormObject_LayoutEditor::EditorDragEnter(Point inViewPoint, const VScrap& inScrap)
{
    fEditor->DoDragEnter(inViewPoint, inScrap);
}

void VFormObject_LayoutEditor::EditorDragOver(Point inViewPoint, const VScrap& inScrap)
{
    fEditor->DoDragOver(inViewPoint, inScrap);
}

void VFormObject_LayoutEditor::EditorDragLeave() { fEditor->DoDragLeave(); }

void VFormObject_LayoutEditor::EditorReceiveDrag(Point inViewPoint, const VScrap& inScrap)
{
    (void)fEditor->DoReceiveDrag(inViewPoint, inScrap);
}
