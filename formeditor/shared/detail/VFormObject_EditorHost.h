// The editing area of a form editor's window, common to the editors of
// binary and of project forms. The window is a built-in dialog whose area
// object the form runtime builds through a maker registered under the
// area's name; the area owns the editor of the open form once the
// window's delegate gave it one, and hands it what the form runtime
// delivers: painting (moved into the area's rectangle, nothing while
// printing), the mouse (in the editor's view coordinates, with the capture
// held while a tracker runs), key presses (Return, Enter and Escape
// included: they never close the window), the wheel, the edit commands
// and actions, the focus and drag and drop. On a locked form cut only
// copies, and paste, undo and redo beep. Before the editor exists every
// event is ignored. While the area has an editor, a view of the window is
// laid over it for the views the editor opens there (the text typed in
// place). Each editor's own calls are the subclass's.
// Thread rule: used on the process that runs the editor's window.
#pragma once

#include <cstdint>
#include <memory>

#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/VFormObject_Passive.h"
#include "forms/objects/VFormPluginArea.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/gui/VWindow.h"
#include "forms/objects/VFormPluginAreaAnswers.h"

namespace ovak {
class VScrap;
class VView;
}   // namespace ovak

class VFormObject_EditorHost : public VFormObject_runtime,
                               public IPaintedFormObject,
                               public IFormPluginArea,
                               public ovak::I8ZActionHandler {
public:
    // The drag signature and content mask of the form objects the area
    // takes.
    static constexpr const char* kDragSignature = "__OBJECT8Z__";
    static constexpr uint32_t kAcceptedContent = 0x400;

    VFormObject_EditorHost(VFormContext* inContext, obj** inRecord, int16_t inPage,
                           const ovak::VJSONObject* inDefinition);
    ~VFormObject_EditorHost() override;

    // The view of the window laid over the area while it has an editor:
    // it holds the views the editor opens in it (the text typed in place,
    // whose keys it hands the editor), follows the area's rectangle and
    // lets the mouse through to the area elsewhere. Null without a window.
    ovak::VView* GetOverlay() const { return fOverlay; }

    // A point of the form (the object's coordinates) in the editor's view.
    Point ToEditorPoint(const ovak::VPoint& inLocal) const;

    // The editor's selection leaves the area as a drag of a copy: the scrap
    // goes with the drag that the window's data entry starts from the press
    // (inPressViewPoint, in the editor's view) and follows to its drop,
    // in this window or another. False without a data entry, or while a
    // drag is under way.
    bool StartEditorDrag(const ovak::VScrap& inScrap, Point inPressViewPoint);
    // The drag that starts takes that scrap, as a copy.
    void DoBeforeDrag(ovak::VScrap& ioScrap, uint32_t& ioAction) override;

    // The edit commands, with the locked-form rules; the answer is the
    // editor's (true for undo, redo, select all and the refused paste).
    bool Undo(bool inUndo);
    bool Cut();
    bool Copy();
    bool Paste();
    bool Clear();
    bool SelectAll();

    void DoPaint(ovak::VGraphicContext& ioContext, bool inPrinting) override;

    // The events of an area the data entry hands on.
    void CallInit(int32_t /*inMode*/) override {}
    void CallDeInit(int32_t /*inMode*/) override {}
    void DoMouseDown(const ovak::VMouseEvent& inEvent) override;
    void DoMouseUp(const ovak::VMouseEvent& inEvent) override;
    void DoCapturedMouseMove(const ovak::VMouseEvent& inEvent) override;
    void DoMouseCaptureIdle(const ovak::VPoint& inWindowLocal) override;
    int32_t DoKey(const ovak::VKeyEvent& inEvent) override;
    // The data entry's keys and mouse, as every plug-in area answers them.
    EFormKeyAnswer DoFormKey(EFormKeyStage inStage, const ovak::VKeyEvent& inKey) override
    {
        return PluginAreaFormKey(*this, inStage, inKey);
    }
    bool DoFormMouse(EFormMouseStage inStage, const ovak::VMouseEvent& inMouse, const ovak::VPoint& inWindowLocal,
                     const ovak::VPoint& inFormPoint) override
    {
        (void)inWindowLocal;
        (void)inFormPoint;
        return PluginAreaFormMouse(*this, *this, inStage, inMouse);
    }
    bool DoScrollWheel(const ovak::VWheelEvent& inEvent) override;
    bool DoFormScrollWheel(const ovak::VWheelEvent& inWheel, const ovak::VPoint& inFormPoint) override;
    void DoIdle() override {}
    // Return, Enter and Escape are the editor's: they never close the
    // editor's window.
    bool KeepsClosingKeys() const override { return true; }
    bool DragCanAccept(VFormDragContext* inContext) override;
    bool DragPassOver(VFormDragContext* inContext, int16_t inHighlight, bool& outHilite) override;
    void DragReceive(VFormDragContext* inContext) override;

    // The area's tip, none while a press tracks in the editor.
    void GetTipText(ovak::VString& outText, const VFormObjectRef* inReference) const override;

    bool IAH_InvokeAction(const ovak::VString& inAction) override;
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioActions) override;
    // The actions the editor does not take go on to the window's data
    // entry (the buttons of the window's tool bar among them).
    ovak::I8ZActionHandler* IAH_GetNextActionHandler() override;
    bool DoProcess8ZCommand(uint32_t inCode, int32_t inParam1, int32_t inParam2) override;

protected:
    // ---- What each editor does (called only while HasEditor()).
    virtual bool HasEditor() const = 0;
    virtual bool EditorIsLocked() const = 0;
    virtual void EditorSetView(const ovak::VRect& inView) = 0;
    // Draws the form with the context's origin at the view's top left.
    virtual void EditorPaint(ovak::VGraphicContext& ioContext) = 0;
    virtual void EditorUndo(bool inUndo) = 0;
    virtual bool EditorCut() = 0;
    virtual bool EditorCopy() = 0;
    virtual bool EditorPaste() = 0;
    virtual bool EditorClear() = 0;
    virtual void EditorSelectAll() = 0;
    virtual bool EditorInvokeAction(const ovak::VString& inAction) = 0;
    virtual void EditorGetActionsStatus(ovak::V8ZActionUIStateCollection& ioActions) = 0;
    // The mouse events with their points in the view's coordinates.
    virtual void EditorMouseDown(const ovak::VMouseEvent& inEvent) = 0;
    virtual void EditorMouseUp(const ovak::VMouseEvent& inEvent) = 0;
    virtual void EditorMouseMove(Point inViewPoint, uint32_t inModifiers) = 0;
    virtual void EditorMouseCaptureIdle(Point inViewPoint) = 0;
    virtual void EditorMouseLeave(Point inViewPoint) = 0;
    // A mouse press still tracks (the area then holds the capture).
    virtual bool EditorIsTracking() const = 0;
    // A key press: whether the editor took it.
    virtual bool EditorKey(const ovak::VKeyEvent& inEvent) = 0;
    virtual void EditorWheel(double inDeltaH, double inDeltaV) = 0;
    // The text typed in place ends, kept.
    virtual void EditorCloseEdit() = 0;
    virtual bool EditorCanAcceptDrag(const ovak::VScrap& inScrap) = 0;
    virtual void EditorDragEnter(Point inViewPoint, const ovak::VScrap& inScrap) = 0;
    virtual void EditorDragOver(Point inViewPoint, const ovak::VScrap& inScrap) = 0;
    virtual void EditorDragLeave() = 0;
    virtual void EditorReceiveDrag(Point inViewPoint, const ovak::VScrap& inScrap) = 0;
    // The area's page opened (after its view was followed) or closed.
    virtual void EditorPageOpened() {}
    virtual void EditorPageClosed() {}

    // The editor's view, and the overlay, follow the object's rectangle.
    void FollowView();
    // The overlay is laid over the area in its window (once), or taken
    // off; the editor's views in it go before it is taken off.
    void MakeOverlay();
    void RemoveOverlay();
    // The mouse capture is let go (the editor goes, or a press ended).
    void EndCapture();

    void DoPageOpened(int32_t inPage) override;
    void DoPageClosed(int32_t inPage) override;
    void DoViewRectChanged(const ovak::VRect& inOld, const ovak::VRect& inNew, int32_t inReason) override;
    bool DoSynchronize(bool /*inPending*/) override { return true; }
    void DoSynchronizeOffPage() override {}
    bool DoIsFocusable(int32_t /*inMode*/) const override { return true; }
    bool DoTakeFocus() override { return true; }
    // Losing the focus ends the text typed in place, keeping it.
    bool DoLoseFocus(bool inValidate) override;
    void DoMouseMoveOver(const ovak::VPoint& inLocal) override;
    void DoMouseLeave(const ovak::VPoint& inLocal) override;
    // The editing area ignores the memorized geometry.
    void DoApplyGeometry(const VFormGeometry& /*inGeometry*/, const ovak::VJSONObject& /*inEntry*/) override {}

private:
    Point ToEditorPointFromEvent(const ovak::VMouseEvent& inEvent) const;
    // The event with its point in the editor's view coordinates.
    ovak::VMouseEvent ToEditorEvent(const ovak::VMouseEvent& inEvent) const;
    Point DragPoint(VFormDragContext* inContext) const;
    void PlaceOverlay();

    bool fCaptured = false;
    // What the drag asked for by the editor carries, until it starts.
    std::unique_ptr<ovak::VScrap> fDragScrap;
    // Owned by the window's content view.
    ovak::VView* fOverlay = nullptr;
    ovak::VWindow fOverlayWindow;
};
