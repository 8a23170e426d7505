#include "formeditor/vformobject_layouteditor/VFormObject_LayoutEditor.h"

#include <algorithm>
#include <cmath>

#include "formeditor/layout/LayoutEditor.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/records/VDragDropSettings.h"
#include "forms/runtime/VFormDragDrop.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VSound.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

int16_t Clamp16(double inValue) { return int16_t(std::clamp(std::lround(inValue), -32768L, 32767L)); }

OsType Code(const char (&inCode)[5])
{
    return OsType(uint32_t(uint8_t(inCode[0])) << 24 | uint32_t(uint8_t(inCode[1])) << 16 |
                  uint32_t(uint8_t(inCode[2])) << 8 | uint32_t(uint8_t(inCode[3])));
}

}   // namespace

VFormObject_LayoutEditor::VFormObject_LayoutEditor(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                                   const VJSONObject* inDefinition)
    : VFormObject_runtime(inContext, inRecord, inPage, inDefinition)
{
    // The area takes dropped form objects and handles their drop itself;
    // it is never dragged as a whole.
    if (VDragDropSettings* settings = _GetDragDropSettings(true)) {
        settings->fDraggable = 0;
        settings->fDroppable = 1;
        settings->fAutomaticDrag = 0;
        settings->fAutomaticDrop = 0;
        settings->ClearDragSignatures();
        settings->ClearDropSignatures();
        settings->AddDragSignature(VString(kDragSignature));
        settings->AddDropSignature(VString(kDragSignature));
        settings->fAcceptedContent = kAcceptedContent;
    }
}

VFormObject_LayoutEditor::~VFormObject_LayoutEditor() { fEditor.reset(); }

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
    if (inDocument == nullptr)
        return nullptr;
    fEditor = std::make_unique<LayoutEditor>(inDocument, inStore, inResourceID, inUserID, inPrefs);
    FollowView();
    return fEditor.get();
}

void VFormObject_LayoutEditor::FollowView()
{
    if (!fEditor)
        return;
    const VRect rect = GetViewRect(-1);
    fEditor->SetViewRect(VRect{0, 0, std::max(0.0, rect.width), std::max(0.0, rect.height)});
}

Point VFormObject_LayoutEditor::ToEditorPoint(const VPoint& inLocal) const
{
    const VRect rect = GetViewRect(-1);
    return Point{Clamp16(inLocal.y - rect.y), Clamp16(inLocal.x - rect.x)};
}

Point VFormObject_LayoutEditor::ToEditorPointFromEvent(const VMouseEvent& inEvent) const
{
    const VWindow& window = inEvent.GetWindow();
    return ToEditorPoint(window.IsNull() ? inEvent.GetPosition() : window.GlobalToLocal(inEvent.GetPosition()));
}

VMouseEvent VFormObject_LayoutEditor::ToEditorEvent(const VMouseEvent& inEvent) const
{
    const Point at = ToEditorPointFromEvent(inEvent);
    VMouseEvent event(inEvent.GetSubKind(), inEvent.GetWindow(), inEvent.GetTicks(), VPoint{double(at.h), double(at.v)},
                      inEvent.GetModifiers(), inEvent.IsContextualClick());
    event.SetButton(inEvent.GetButton());
    event.SetClickCount(inEvent.GetClickCount());
    return event;
}

Point VFormObject_LayoutEditor::DragPoint(VFormDragContext* inContext) const
{
    int32_t x = 0, y = 0;
    if (inContext != nullptr)
        inContext->GetMouseLocation(&x, &y);
    VPoint at{double(x), double(y)};
    if (saisierec* entry = GetZ(); entry != nullptr && !entry->GetWindow().IsNull())
        at = entry->GetWindow().GlobalToLocal(at);
    return ToEditorPoint(at);
}

bool VFormObject_LayoutEditor::IsLocked() const { return fEditor && !fEditor->IsUnlocked(); }

// ---------------------------------------------------------------------------
// Edit commands

bool VFormObject_LayoutEditor::Undo(bool inUndo)
{
    if (!fEditor)
        return false;
    if (IsLocked())
        VSound::Beep();
    else
        fEditor->DoUndo(inUndo);
    return true;
}

bool VFormObject_LayoutEditor::Cut()
{
    if (!fEditor)
        return false;
    // A locked form gives its selection to the pasteboard and keeps it.
    return IsLocked() ? fEditor->DoCopy(nullptr, true) : fEditor->DoCut(nullptr);
}

bool VFormObject_LayoutEditor::Copy() { return fEditor && fEditor->DoCopy(nullptr, true); }

bool VFormObject_LayoutEditor::Paste()
{
    if (!fEditor)
        return false;
    if (IsLocked()) {
        VSound::Beep();
        return true;
    }
    return fEditor->DoPaste(nullptr);
}

// The editor decides for itself what a locked form clears.
bool VFormObject_LayoutEditor::Clear() { return fEditor && fEditor->DoClear(); }

bool VFormObject_LayoutEditor::SelectAll()
{
    if (!fEditor)
        return false;
    fEditor->DoSelectAll();
    return true;
}

bool VFormObject_LayoutEditor::IAH_InvokeAction(const VString& inAction)
{
    if (!fEditor)
        return false;
    auto is = [&inAction](const char* inName) { return inAction.EqualToString(VString(inName), false); };
    if (is("undo") || is("redo"))
        return Undo(is("undo"));
    if (is("cut"))
        return Cut();
    if (is("copy"))
        return Copy();
    if (is("paste"))
        return Paste();
    if (is("clear"))
        return Clear();
    if (is("selectAll"))
        return SelectAll();
    return fEditor->IAH_InvokeAction(inAction);
}

void VFormObject_LayoutEditor::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioActions)
{
    if (fEditor)
        fEditor->IAH_GetActionsStatus(ioActions);
}

I8ZActionHandler* VFormObject_LayoutEditor::IAH_GetNextActionHandler()
{
    return dynamic_cast<I8ZActionHandler*>(GetZ());
}

bool VFormObject_LayoutEditor::DoProcess8ZCommand(uint32_t inCode, int32_t inParam1, int32_t inParam2)
{
    if (inCode == Code("UNDO") || inCode == Code("REDO"))
        return Undo(inCode == Code("UNDO"));
    if (inCode == Code("CUT "))
        return Cut();
    if (inCode == Code("COPY"))
        return Copy();
    if (inCode == Code("PAST"))
        return Paste();
    if (inCode == Code("CLER"))
        return Clear();
    if (inCode == Code("SLAL"))
        return SelectAll();
    return VFormObject_runtime::DoProcess8ZCommand(inCode, inParam1, inParam2);
}

// ---------------------------------------------------------------------------
// Painting, view and focus

void VFormObject_LayoutEditor::DoPaint(VGraphicContext& ioContext, bool inPrinting)
{
    if (!fEditor || inPrinting)
        return;
    const VRect rect = GetViewRect(-1);
    ioContext.SaveContext();
    ioContext.ClipRect(rect);
    ioContext.Translate(rect.x, rect.y);
    fEditor->DoPaint(&ioContext, fEditor->GetViewRect());
    (void)ioContext.RestoreContext();
}

void VFormObject_LayoutEditor::DoPageOpened(int32_t /*inPage*/) { FollowView(); }

void VFormObject_LayoutEditor::DoViewRectChanged(const VRect& /*inOld*/, const VRect& /*inNew*/, int32_t /*inReason*/)
{
    FollowView();
}

bool VFormObject_LayoutEditor::DoLoseFocus(bool /*inValidate*/)
{
    if (fEditor)
        fEditor->CloseEdit(true);
    return true;
}

// ---------------------------------------------------------------------------
// Mouse, keys and wheel

void VFormObject_LayoutEditor::DoMouseDown(const VMouseEvent& inEvent)
{
    if (!fEditor)
        return;
    (void)fEditor->DoMouseDown(ToEditorEvent(inEvent));
    // A tracker that goes on follows the mouse until the release.
    if (fEditor && fEditor->GetTracker() != nullptr)
        if (saisierec* entry = GetZ()) {
            entry->SetCapture(this);
            fCaptured = true;
        }
    Inval(false, true);
}

void VFormObject_LayoutEditor::DoMouseUp(const VMouseEvent& inEvent)
{
    if (!fEditor)
        return;
    fEditor->DoMouseUp(ToEditorEvent(inEvent));
    if (fCaptured) {
        fCaptured = false;
        ReleaseCapture();
    }
    Inval(false, true);
}

void VFormObject_LayoutEditor::DoCapturedMouseMove(const VMouseEvent& inEvent)
{
    if (!fEditor)
        return;
    fEditor->DoMouseMove(ToEditorPointFromEvent(inEvent), inEvent.GetModifiers());
    Inval(false, true);
}

void VFormObject_LayoutEditor::DoMouseCaptureIdle(const VPoint& inWindowLocal)
{
    if (!fEditor)
        return;
    fEditor->DoMouseCaptureIdle(ToEditorPoint(inWindowLocal));
    Inval(false, true);
}

void VFormObject_LayoutEditor::DoMouseMoveOver(const VPoint& inLocal)
{
    if (fEditor)
        fEditor->DoMouseMove(ToEditorPoint(inLocal));
}

void VFormObject_LayoutEditor::DoMouseLeave(const VPoint& inLocal)
{
    if (fEditor)
        fEditor->DoMouseLeave(ToEditorPoint(inLocal));
}

int32_t VFormObject_LayoutEditor::DoKey(const VKeyEvent& inEvent)
{
    // The editor acts on presses; releases only reach it as taken.
    if (!fEditor || inEvent.GetSubKind() != kEventSub_KeyDown)
        return fEditor ? 1 : 0;
    // The editor reads its own key codes; a text typed in place gets the
    // key as it came.
    const VKeyEvent keys(inEvent.GetSubKind(), inEvent.GetWindow(), inEvent.GetTicks(), inEvent.GetText(),
                         LayoutEditor::ToolboxKeyCode(inEvent), inEvent.GetModifiers());
    const bool taken = fEditor->DoKey(keys, &inEvent);
    if (taken)
        Inval(false, true);
    return taken ? 1 : 0;
}

bool VFormObject_LayoutEditor::DoScrollWheel(const VWheelEvent& inEvent)
{
    if (!fEditor)
        return false;
    (void)fEditor->DoScrollWheel(inEvent.GetDeltaX(), inEvent.GetDeltaY(), 0);
    Inval(false, true);
    return true;
}

// ---------------------------------------------------------------------------
// Drag and drop

bool VFormObject_LayoutEditor::DragCanAccept(VFormDragContext* inContext)
{
    return fEditor && inContext != nullptr && fEditor->DoCanAcceptDrag(&inContext->GetScrap());
}

bool VFormObject_LayoutEditor::DragPassOver(VFormDragContext* inContext, int16_t inHighlight, bool& outHilite)
{
    // The editor shows where a drop lands itself.
    outHilite = false;
    if (!fEditor)
        return false;
    if (inHighlight == 1 || inContext == nullptr) {
        fEditor->DoDragLeave();
        return false;
    }
    const VScrap& scrap = inContext->GetScrap();
    if (!fEditor->DoCanAcceptDrag(&scrap))
        return false;
    if (inHighlight == 0)
        fEditor->DoDragEnter(DragPoint(inContext), scrap);
    else
        fEditor->DoDragOver(DragPoint(inContext), scrap);
    return true;
}

void VFormObject_LayoutEditor::DragReceive(VFormDragContext* inContext)
{
    if (!fEditor || inContext == nullptr)
        return;
    (void)fEditor->DoReceiveDrag(DragPoint(inContext), inContext->GetScrap());
    Inval(false, true);
}
