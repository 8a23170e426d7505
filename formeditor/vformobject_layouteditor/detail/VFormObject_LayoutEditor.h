// The editing area of a binary form editor's window. The window is a
// built-in dialog; its object named "editor" is built by the form runtime
// as this object (through the dialog-object maker registered at start-up),
// which owns the LayoutEditor of the open form once the window's delegate
// gave it one (EditLayout). What the area hands the editor, and the
// locked-form rules, are those of every editor's area
// (VFormObject_EditorHost). Besides, a press on a drawn marker line drags
// that marker through the window's link, the pointer shows the editor's
// cursor, and after each event the window hears that the editor may have
// changed.
// Thread rule: used on the process that runs the editor's window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "formeditor/shared/detail/VFormObject_EditorHost.h"
#include "platform/gui/VCursor.h"

class VIFFLayoutContent;

namespace ovak {
class IDBResourceStore;
class LayoutEditor;
class VFormEditorPref;
}   // namespace ovak

class VFormObject_LayoutEditor : public VFormObject_EditorHost {
public:
    // The dialog object's name.
    static constexpr const char* kObjectName = "editor";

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

    // What the window does with the area's events (view coordinates).
    struct WindowLink {
        // A press at that height: true when it took a marker to drag.
        std::function<bool(int16_t)> fBeginMarkerDrag;
        std::function<void(int16_t)> fTrackMarkerDrag;
        std::function<void(int16_t)> fEndMarkerDrag;
        // After each press, release, key and wheel turn.
        std::function<void()> fChanged;
    };
    void SetWindowLink(WindowLink inLink) { fLink = std::move(inLink); }
    // Called as the area (and the editor with it) goes.
    void SetEditorGone(std::function<void()> inGone) { fGone = std::move(inGone); }

    void DoMouseDown(const ovak::VMouseEvent& inEvent) override;
    void DoMouseUp(const ovak::VMouseEvent& inEvent) override;
    void DoCapturedMouseMove(const ovak::VMouseEvent& inEvent) override;
    int32_t DoKey(const ovak::VKeyEvent& inEvent) override;
    bool DoScrollWheel(const ovak::VWheelEvent& inEvent) override;
    void DragReceive(VFormDragContext* inContext) override;
    // The pointer entering the area is its first move there.
    void DoMouseEnter(const ovak::VPoint& inLocal, int32_t inRow) override;

    // The cursor kind that draws an editor's cursor style.
    static ovak::VCursorKind CursorOfStyle(int inStyle);

protected:
    bool HasEditor() const override { return fEditor != nullptr; }
    bool EditorIsLocked() const override;
    void EditorSetView(const ovak::VRect& inView) override;
    void EditorPaint(ovak::VGraphicContext& ioContext) override;
    void EditorUndo(bool inUndo) override;
    bool EditorCut() override;
    bool EditorCopy() override;
    bool EditorPaste() override;
    bool EditorClear() override;
    void EditorSelectAll() override;
    bool EditorInvokeAction(const ovak::VString& inAction) override;
    void EditorGetActionsStatus(ovak::V8ZActionUIStateCollection& ioActions) override;
    void EditorMouseDown(const ovak::VMouseEvent& inEvent) override;
    void EditorMouseUp(const ovak::VMouseEvent& inEvent) override;
    void EditorMouseMove(Point inViewPoint, uint32_t inModifiers) override;
    void EditorMouseCaptureIdle(Point inViewPoint) override;
    void EditorMouseLeave(Point inViewPoint) override;
    bool EditorIsTracking() const override;
    bool EditorKey(const ovak::VKeyEvent& inEvent) override;
    void EditorWheel(double inDeltaH, double inDeltaV) override;
    void EditorCloseEdit() override;
    bool EditorCanAcceptDrag(const ovak::VScrap& inScrap) override;
    void EditorDragEnter(Point inViewPoint, const ovak::VScrap& inScrap) override;
    void EditorDragOver(Point inViewPoint, const ovak::VScrap& inScrap) override;
    void EditorDragLeave() override;
    void EditorReceiveDrag(Point inViewPoint, const ovak::VScrap& inScrap) override;

private:
    static VFormObject_runtime* Make(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                     const ovak::VJSONObject* inDefinition);

    // The point of a window event in the editor's view.
    Point EventPoint(const ovak::VMouseEvent& inEvent) const;
    void Changed() const;

    std::unique_ptr<ovak::LayoutEditor> fEditor;
    WindowLink fLink;
    std::function<void()> fGone;
    bool fMarkerDrag = false;
    // Where the pointer was last seen over the area (view coordinates).
    Point fLastMouse{0, 0};
    // The tick of the press, then of the last time the held mouse was
    // heard.
    uint32_t fHeldTick = 0;
};
