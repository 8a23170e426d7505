// The editing area of a binary form editor's window. The window is a
// built-in dialog; its object named "editor" is built by the form runtime
// as this object (through the dialog-object maker registered at start-up),
// which owns the LayoutEditor of the open form once the window's delegate
// gave it one (EditLayout), and hands it what the form runtime delivers:
// painting, the mouse (in the editor's view coordinates), keys, the wheel,
// the edit commands and actions, the focus and drag and drop. On a locked
// form cut only copies, and paste, undo and redo beep. Before the editor
// exists every event is ignored.
// Thread rule: used on the process that runs the editor's window.
#pragma once

#include <cstdint>
#include <memory>

#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/VFormObject_Passive.h"
#include "forms/objects/VFormPluginArea.h"
#include "platform/gui/MacLegacyTypes.h"

class VIFFLayoutContent;

namespace ovak {
class IDBResourceStore;
class LayoutEditor;
class VFormEditorPref;
class VScrap;
}   // namespace ovak

class VFormObject_LayoutEditor : public VFormObject_runtime,
                                 public IPaintedFormObject,
                                 public IFormPluginArea,
                                 public ovak::I8ZActionHandler {
public:
    // The dialog object's name, and the drag signature and content mask
    // of the form objects it takes.
    static constexpr const char* kObjectName = "editor";
    static constexpr const char* kDragSignature = "__OBJECT8Z__";
    static constexpr uint32_t kAcceptedContent = 0x400;

    VFormObject_LayoutEditor(VFormContext* inContext, obj** inRecord, int16_t inPage,
                             const ovak::VJSONObject* inDefinition = nullptr);
    ~VFormObject_LayoutEditor() override;

    // Registers the object for the built-in dialogs' objects named
    // "editor" (the application calls it once at start-up).
    static void Install();

    // Makes the editor of the document (owned by the object from now on,
    // replacing one made before) and returns it; its view is the object's
    // rectangle. The arguments are the editor's.
    ovak::LayoutEditor* EditLayout(VIFFLayoutContent* inDocument, ovak::IDBResourceStore* inStore, int32_t inResourceID,
                                   uint32_t inUserID, ovak::VFormEditorPref* inPrefs = nullptr);
    ovak::LayoutEditor* GetEditor() const { return fEditor.get(); }
    // A point of the form (the object's coordinates) in the editor's view.
    Point ToEditorPoint(const ovak::VPoint& inLocal) const;

    // The edit commands, with the locked-form rules; the answer is the
    // editor's (true for undo, redo, select all and the refused paste).
    bool Undo(bool inUndo);
    bool Cut();
    bool Copy();
    bool Paste();
    bool Clear();
    bool SelectAll();

    // Painting: the editor draws the form in the object's rectangle
    // (nothing while printing).
    void DoPaint(ovak::VGraphicContext& ioContext, bool inPrinting) override;

    // The events of an area the data entry hands on.
    void CallInit(int32_t /*inMode*/) override {}
    void CallDeInit(int32_t /*inMode*/) override {}
    void DoMouseDown(const ovak::VMouseEvent& inEvent) override;
    void DoMouseUp(const ovak::VMouseEvent& inEvent) override;
    void DoCapturedMouseMove(const ovak::VMouseEvent& inEvent) override;
    void DoMouseCaptureIdle(const ovak::VPoint& inWindowLocal) override;
    int32_t DoKey(const ovak::VKeyEvent& inEvent) override;
    // Return, Enter and Escape are the editor's (ending a text typed in
    // place, ...): they never close the window.
    bool KeepsClosingKeys() const override { return true; }
    bool DoScrollWheel(const ovak::VWheelEvent& inEvent) override;
    void DoIdle() override {}
    bool DragCanAccept(VFormDragContext* inContext) override;
    bool DragPassOver(VFormDragContext* inContext, int16_t inHighlight, bool& outHilite) override;
    void DragReceive(VFormDragContext* inContext) override;

    // Standard actions: the edit actions by the rules above, the others
    // the editor's.
    bool IAH_InvokeAction(const ovak::VString& inAction) override;
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioActions) override;
    // The actions the editor does not take go on to the window's data
    // entry (the buttons of the window's tool bar among them).
    ovak::I8ZActionHandler* IAH_GetNextActionHandler() override;
    bool DoProcess8ZCommand(uint32_t inCode, int32_t inParam1, int32_t inParam2) override;

protected:
    void DoPageOpened(int32_t inPage) override;
    void DoViewRectChanged(const ovak::VRect& inOld, const ovak::VRect& inNew, int32_t inReason) override;
    bool DoSynchronize(bool /*inPending*/) override { return true; }
    void DoSynchronizeOffPage() override {}
    bool DoIsFocusable(int32_t /*inMode*/) const override { return true; }
    bool DoTakeFocus() override { return true; }
    // Losing the focus ends the text typed in place, keeping it.
    bool DoLoseFocus(bool inValidate) override;
    void DoMouseMoveOver(const ovak::VPoint& inLocal) override;
    void DoMouseLeave(const ovak::VPoint& inLocal) override;
    void DoApplyGeometry(const VFormGeometry& /*inGeometry*/, const ovak::VJSONObject& /*inEntry*/) override {}

private:
    static VFormObject_runtime* Make(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                     const ovak::VJSONObject* inDefinition);
    bool IsLocked() const;
    Point ToEditorPointFromEvent(const ovak::VMouseEvent& inEvent) const;
    // The event with its point in the editor's view coordinates.
    ovak::VMouseEvent ToEditorEvent(const ovak::VMouseEvent& inEvent) const;
    Point DragPoint(VFormDragContext* inContext) const;
    void FollowView();

    std::unique_ptr<ovak::LayoutEditor> fEditor;
    bool fCaptured = false;
};
