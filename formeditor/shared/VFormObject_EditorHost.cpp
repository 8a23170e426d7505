/*
 * Hosts a form editor inside a form object: form events come in through the Do, Drag and IAH
 * methods, are turned into the editor's own coordinates and are passed to the Editor methods.
 * Those coordinates start at 0,0 in the top left corner of the view, so painting, mouse and drops
 * all depend on GetViewRect. Nearly every entry point first asks HasEditor and does nothing
 * without one. Mouse capture, the overlay view and the scrap of a drag being started are the state
 * kept here between calls.
 */
#include "formeditor/shared/detail/VFormObject_EditorHost.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "forms/records/VDragDropSettings.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormDragDrop.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VFrame.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VSound.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

int16_t Clamp16(double inValue) { return int16_t(std::clamp(std::lround(inValue), -32768L, 32767L)); }

// Packs four characters with the first in the highest byte, so "CUT " is 0x43555420. The array of
// 5 is four characters and the terminator; a shorter code must be padded with spaces to compile.
OsType Code(const char (&inCode)[5])
{
    return OsType(uint32_t(uint8_t(inCode[0])) << 24 | uint32_t(uint8_t(inCode[1])) << 16 |
                  uint32_t(uint8_t(inCode[2])) << 8 | uint32_t(uint8_t(inCode[3])));
}

}   // namespace

VFormObject_EditorHost::VFormObject_EditorHost(VFormContext* inContext, obj** inRecord, int16_t inPage,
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
        // Both lists are emptied first, so that kDragSignature is the one signature left on each
        // side, whatever the settings held before.
        settings->ClearDragSignatures();
        settings->ClearDropSignatures();
        settings->AddDragSignature(VString(kDragSignature));
        settings->AddDropSignature(VString(kDragSignature));
        settings->fAcceptedContent = kAcceptedContent;
    }
}

// The overlay's key callback holds this object's address, so the overlay has to leave the window
// before the object goes.
VFormObject_EditorHost::~VFormObject_EditorHost() { RemoveOverlay(); }

// The editor is given the size of the view but an origin of 0,0, which matches the translation in
// DoPaint and the subtraction in ToEditorPoint. A negative size becomes 0. The overlay is moved
// along, since it lies in the window's content view and not in this object.
void VFormObject_EditorHost::FollowView()
{
    if (!HasEditor())
        return;
    const VRect rect = GetViewRect(-1);
    EditorSetView(VRect{0, 0, std::max(0.0, rect.width), std::max(0.0, rect.height)});
    PlaceOverlay();
}

namespace {
// The view over the editing area: only its children take the mouse, and
// the keys they do not take go to the editor (the text typed in place
// ends on Return, Enter and Escape there).
class VEditorAreaOverlay : public VFrame {
public:
    VEditorAreaOverlay(const VRect& inBounds, std::function<bool(const VKeyEvent&)> inKeys)
        : VFrame(inBounds), fKeys(std::move(inKeys))
    {
        SetHitThrough(true);
    }
    VEditorAreaOverlay(const VEditorAreaOverlay&) = default;
    [[nodiscard]] std::unique_ptr<VView> Clone() const override
    {
        return VFrameCloner<VEditorAreaOverlay>::Clone(*this);
    }
    bool DoKeyDown(const VKeyEvent& inEvent) override { return fKeys && fKeys(inEvent); }

private:
    std::function<bool(const VKeyEvent&)> fKeys;
};
}   // namespace

// Does nothing when an overlay exists already or no open window with a content view can be found,
// so it may be called again. The window is remembered because RemoveOverlay must find the same one
// later, without going through GetZ.
void VFormObject_EditorHost::MakeOverlay()
{
    saisierec* entry = GetZ();
    if (fOverlay != nullptr || entry == nullptr)
        return;
    fOverlayWindow = entry->GetWindow();
    VContentView* content = fOverlayWindow.IsClosed() ? nullptr : fOverlayWindow.GetContentView();
    if (content == nullptr)
        return;
    // Created with an empty rectangle; PlaceOverlay gives it its real place. The callback asks
    // HasEditor at each key, since the overlay can still be there when the editor is not.
    fOverlay = content->Add<VEditorAreaOverlay>(
        VRect{0, 0, 0, 0}, [this](const VKeyEvent& inEvent) { return HasEditor() && EditorKey(inEvent); });
    PlaceOverlay();
}

// fOverlay is null before RemoveChild runs, so a PlaceOverlay reached during the removal does
// nothing. When the window is closed the pointer is just dropped and never followed.
void VFormObject_EditorHost::RemoveOverlay()
{
    VView* overlay = fOverlay;
    fOverlay = nullptr;
    if (overlay == nullptr || fOverlayWindow.IsClosed())
        return;
    if (VContentView* content = fOverlayWindow.GetContentView())
        (void)content->RemoveChild(overlay);
}

void VFormObject_EditorHost::PlaceOverlay()
{
    if (fOverlay == nullptr)
        return;
    const VRect area = GetViewRect(-1);
    const VRect& now = fOverlay->GetBounds();
    // Both calls take differences, not targets: from x 100 to x 120 moves by 20, and from width
    // 300 to width 250 resizes by -50.
    fOverlay->MoveBy(area.x - now.x, area.y - now.y, false);
    fOverlay->ResizeBy(std::max(0.0, area.width) - now.width, std::max(0.0, area.height) - now.height, false);
}

void VFormObject_EditorHost::EndCapture()
{
    if (fCaptured) {
        // Cleared before the release, so that a nested call does not release twice.
        fCaptured = false;
        ReleaseCapture();
    }
}

// Point takes the vertical value first. With the view at x 100, y 50, the window point x 130.4, y
// 90 becomes v 40, h 30.
Point VFormObject_EditorHost::ToEditorPoint(const VPoint& inLocal) const
{
    const VRect rect = GetViewRect(-1);
    return Point{Clamp16(inLocal.y - rect.y), Clamp16(inLocal.x - rect.x)};
}

Point VFormObject_EditorHost::ToEditorPointFromEvent(const VMouseEvent& inEvent) const
{
    const VWindow& window = inEvent.GetWindow();
    // An event without a window has nothing to convert by, so its position is used as it is;
    // otherwise it is taken from global to window coordinates first.
    return ToEditorPoint(window.IsNull() ? inEvent.GetPosition() : window.GlobalToLocal(inEvent.GetPosition()));
}

// The copy differs from the event in its position alone. Button and click count are not
// constructor arguments and have to be carried over by hand, or a double click would lose its
// count.
VMouseEvent VFormObject_EditorHost::ToEditorEvent(const VMouseEvent& inEvent) const
{
    const Point at = ToEditorPointFromEvent(inEvent);
    VMouseEvent event(inEvent.GetSubKind(), inEvent.GetWindow(), inEvent.GetTicks(), VPoint{double(at.h), double(at.v)},
                      inEvent.GetModifiers(), inEvent.IsContextualClick());
    event.SetButton(inEvent.GetButton());
    event.SetClickCount(inEvent.GetClickCount());
    return event;
}

// Without a context the mouse counts as being at 0,0. The location is converted from global
// coordinates when the entry has a window.
Point VFormObject_EditorHost::DragPoint(VFormDragContext* inContext) const
{
    int32_t x = 0, y = 0;
    if (inContext != nullptr)
        inContext->GetMouseLocation(&x, &y);
    VPoint at{double(x), double(y)};
    if (saisierec* entry = GetZ(); entry != nullptr && !entry->GetWindow().IsNull())
        at = entry->GetWindow().GlobalToLocal(at);
    return ToEditorPoint(at);
}

// ---------------------------------------------------------------------------
// Edit commands

bool VFormObject_EditorHost::Undo(bool inUndo)
{
    if (!HasEditor())
        return false;
    // A locked form beeps and still returns true, so the command counts as handled and is not
    // offered elsewhere. Paste does the same.
    if (EditorIsLocked())
        VSound::Beep();
    else
        EditorUndo(inUndo);
    return true;
}

bool VFormObject_EditorHost::Cut()
{
    if (!HasEditor())
        return false;
    // A locked form gives its selection to the pasteboard and keeps it.
    return EditorIsLocked() ? EditorCopy() : EditorCut();
}

bool VFormObject_EditorHost::Copy() { return HasEditor() && EditorCopy(); }

bool VFormObject_EditorHost::Paste()
{
    if (!HasEditor())
        return false;
    if (EditorIsLocked()) {
        VSound::Beep();
        return true;
    }
    return EditorPaste();
}

// The editor decides for itself what a locked form clears.
bool VFormObject_EditorHost::Clear() { return HasEditor() && EditorClear(); }

bool VFormObject_EditorHost::SelectAll()
{
    if (!HasEditor())
        return false;
    EditorSelectAll();
    return true;
}

// The standard edit names go through the methods above, which apply the lock rules; any other name
// is left to the editor. DoProcess8ZCommand maps its codes to the same methods but leaves the rest
// to the base class.
bool VFormObject_EditorHost::IAH_InvokeAction(const VString& inAction)
{
    if (!HasEditor())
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
    return EditorInvokeAction(inAction);
}

I8ZActionHandler* VFormObject_EditorHost::IAH_GetNextActionHandler() { return dynamic_cast<I8ZActionHandler*>(GetZ()); }

void VFormObject_EditorHost::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioActions)
{
    if (HasEditor())
        EditorGetActionsStatus(ioActions);
}

bool VFormObject_EditorHost::DoProcess8ZCommand(uint32_t inCode, int32_t inParam1, int32_t inParam2)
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

void VFormObject_EditorHost::DoPaint(VGraphicContext& ioContext, bool inPrinting)
{
    if (!HasEditor() || inPrinting)
        return;
    const VRect rect = GetViewRect(-1);
    ioContext.SaveContext();
    // The clip is set before the translation because rect is still in the outer coordinates; the
    // other way round its origin would count twice.
    ioContext.ClipRect(rect);
    ioContext.Translate(rect.x, rect.y);
    EditorPaint(ioContext);
    (void)ioContext.RestoreContext();
}

void VFormObject_EditorHost::DoPageOpened(int32_t /*inPage*/)
{
    // The view comes first, so that the editor already has its size when it hears that the page is
    // open.
    FollowView();
    if (HasEditor())
        EditorPageOpened();
}

void VFormObject_EditorHost::DoPageClosed(int32_t /*inPage*/)
{
    if (HasEditor())
        EditorPageClosed();
}

void VFormObject_EditorHost::DoViewRectChanged(const VRect& /*inOld*/, const VRect& /*inNew*/, int32_t /*inReason*/)
{
    FollowView();
}

// Text being edited in place is closed here, and the focus is let go in every case, whether or not
// validation was asked for.
bool VFormObject_EditorHost::DoLoseFocus(bool /*inValidate*/)
{
    if (HasEditor())
        EditorCloseEdit();
    return true;
}

// While the editor tracks the mouse the tip is emptied, not just left alone, so no earlier text
// stays in outText.
void VFormObject_EditorHost::GetTipText(VString& outText, const VFormObjectRef* inReference) const
{
    if (HasEditor() && EditorIsTracking()) {
        outText.Clear();
        return;
    }
    VFormObject_runtime::GetTipText(outText, inReference);
}

// ---------------------------------------------------------------------------
// Mouse, keys and wheel

void VFormObject_EditorHost::DoMouseDown(const VMouseEvent& inEvent)
{
    if (!HasEditor())
        return;
    EditorMouseDown(ToEditorEvent(inEvent));
    // A tracker that goes on follows the mouse until the release.
    if (HasEditor() && EditorIsTracking())
        if (saisierec* entry = GetZ()) {
            entry->SetCapture(this);
            fCaptured = true;
        }
    Inval(false, true);
}

void VFormObject_EditorHost::DoMouseUp(const VMouseEvent& inEvent)
{
    if (!HasEditor())
        return;
    EditorMouseUp(ToEditorEvent(inEvent));
    EndCapture();
    Inval(false, true);
}

void VFormObject_EditorHost::DoCapturedMouseMove(const VMouseEvent& inEvent)
{
    if (!HasEditor())
        return;
    EditorMouseMove(ToEditorPointFromEvent(inEvent), inEvent.GetModifiers());
    // A tracker that ended before the release (its move went on as a drag
    // out of the window) lets the mouse go: the release goes to the drag.
    if (HasEditor() && !EditorIsTracking())
        EndCapture();
    Inval(false, true);
}

void VFormObject_EditorHost::DoMouseCaptureIdle(const VPoint& inWindowLocal)
{
    if (!HasEditor())
        return;
    // Same rule as in DoCapturedMouseMove: capture lasts no longer than the tracking, even when
    // the mouse stands still.
    EditorMouseCaptureIdle(ToEditorPoint(inWindowLocal));
    if (HasEditor() && !EditorIsTracking())
        EndCapture();
    Inval(false, true);
}

// No button is held here, so modifiers are passed as 0 and, unlike in the captured move, no
// repaint is asked for.
void VFormObject_EditorHost::DoMouseMoveOver(const VPoint& inLocal)
{
    if (HasEditor())
        EditorMouseMove(ToEditorPoint(inLocal), 0);
}

void VFormObject_EditorHost::DoMouseLeave(const VPoint& inLocal)
{
    if (HasEditor())
        EditorMouseLeave(ToEditorPoint(inLocal));
}

int32_t VFormObject_EditorHost::DoKey(const VKeyEvent& inEvent)
{
    // The editor acts on presses; releases only reach it as taken.
    if (!HasEditor())
        return 0;
    if (inEvent.GetSubKind() != kEventSub_KeyDown)
        return 1;
    const bool taken = EditorKey(inEvent);
    if (taken)
        Inval(false, true);
    return taken ? 1 : 0;
}

bool VFormObject_EditorHost::DoScrollWheel(const VWheelEvent& inEvent)
{
    if (!HasEditor())
        return false;
    EditorWheel(inEvent.GetDeltaX(), inEvent.GetDeltaY());
    Inval(false, true);
    return true;
}

// ---------------------------------------------------------------------------
// Drag and drop

bool VFormObject_EditorHost::StartEditorDrag(const VScrap& inScrap, Point inPressViewPoint)
{
    auto* entry = dynamic_cast<saisierec_runtime*>(GetZ());
    if (entry == nullptr || inScrap.GetKinds().empty())
        return false;
    const VRect rect = GetViewRect(-1);
    // The copy must be in place before BeginObjectDrag, as DoBeforeDrag fills the drag's scrap
    // from it. A drag that does not begin drops it again, so it cannot leak into a later one.
    fDragScrap = std::make_unique<VScrap>(inScrap);
    EndCapture();
    if (entry->BeginObjectDrag(this, VPoint{rect.x + inPressViewPoint.h, rect.y + inPressViewPoint.v}, 0))
        return true;
    fDragScrap.reset();
    return false;
}

// Without a scrap prepared by StartEditorDrag the drag is left as it came. The prepared one is
// used once and then freed.
void VFormObject_EditorHost::DoBeforeDrag(VScrap& ioScrap, uint32_t& ioAction)
{
    if (!fDragScrap)
        return;
    ioScrap.CopyFrom(*fDragScrap);
    fDragScrap.reset();
    ioAction = kDragAction_Default;
}

bool VFormObject_EditorHost::DragCanAccept(VFormDragContext* inContext)
{
    return HasEditor() && inContext != nullptr && EditorCanAcceptDrag(inContext->GetScrap());
}

bool VFormObject_EditorHost::DragPassOver(VFormDragContext* inContext, int16_t inHighlight, bool& outHilite)
{
    // The editor shows where a drop lands itself.
    outHilite = false;
    if (!HasEditor())
        return false;
    // inHighlight 1 means the drag leaves, 0 that it enters, and other values that it moves over.
    // A missing context is treated as leaving, so the editor takes back what it showed.
    if (inHighlight == 1 || inContext == nullptr) {
        EditorDragLeave();
        return false;
    }
    const VScrap& scrap = inContext->GetScrap();
    if (!EditorCanAcceptDrag(scrap))
        return false;
    if (inHighlight == 0)
        EditorDragEnter(DragPoint(inContext), scrap);
    else
        EditorDragOver(DragPoint(inContext), scrap);
    return true;
}

void VFormObject_EditorHost::DragReceive(VFormDragContext* inContext)
{
    if (!HasEditor() || inContext == nullptr)
        return;
    EditorReceiveDrag(DragPoint(inContext), inContext->GetScrap());
    Inval(false, true);
}

bool VFormObject_EditorHost::DoFormScrollWheel(const VWheelEvent& inWheel, const VPoint& inFormPoint)
{
    (void)inFormPoint;
    return DoScrollWheel(inWheel);
}
