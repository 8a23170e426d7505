// The editing area of a project form editor's window. The window is a
// built-in dialog; its object named "editor_json" is built by the form
// runtime as this object (through the dialog-object maker registered at
// start-up), which owns the LayoutEditor_JSONForm of the open form once
// the window's delegate gave it one (EditLayout). What the area hands the
// editor, and the locked-form rules, are those of every editor's area
// (VFormObject_EditorHost); the language's paste into an open editor
// reaches the editor through it.
// Thread rule: used on the process that runs the editor's window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "formeditor/shared/detail/VFormObject_EditorHost.h"

namespace ovak {
class LayoutEditor_JSONForm;
class VJSONLayoutDocument;
class VJSONObject;
class VView;
}   // namespace ovak

class VFormObject_LayoutEditor_JSONForm : public VFormObject_EditorHost {
public:
    // The dialog object's name.
    static constexpr const char* kObjectName = "editor_json";

    VFormObject_LayoutEditor_JSONForm(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                      const ovak::VJSONObject* inDefinition = nullptr);
    ~VFormObject_LayoutEditor_JSONForm() override;

    // Registers the object for the built-in dialogs' objects named
    // "editor_json", and the language's paste into the editor of a form
    // object (the application calls it once at start-up).
    static void Install();

    // Makes the editor of the document (owned by the object from now on,
    // replacing one made before; null: no editor) and returns it; its view
    // is the object's rectangle.
    ovak::LayoutEditor_JSONForm* EditLayout(ovak::VJSONLayoutDocument* inDocument);
    ovak::LayoutEditor_JSONForm* GetEditor() const { return fEditor.get(); }
    // Called as the area goes with its window, while its editor still is
    // (the window's delegate holds the editor until then).
    void SetGoneHandler(std::function<void()> inHandler) { fGone = std::move(inHandler); }
    // The objects the first JSON object describes are pasted into the
    // edited form (nothing unless both are given).
    void cmd_PasteLayoutObjects(ovak::VJSONObject* inFirst, ovak::VJSONObject* inSecond);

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
    void EditorMouseLeave(Point /*inViewPoint*/) override {}
    bool EditorIsTracking() const override;
    bool EditorKey(const ovak::VKeyEvent& inEvent) override;
    void EditorWheel(double inDeltaH, double inDeltaV) override;
    void EditorCloseEdit() override;
    bool EditorCanAcceptDrag(const ovak::VScrap& inScrap) override;
    // The editor shows nothing while a drag passes over it.
    void EditorDragEnter(Point /*inViewPoint*/, const ovak::VScrap& /*inScrap*/) override {}
    void EditorDragOver(Point /*inViewPoint*/, const ovak::VScrap& /*inScrap*/) override {}
    void EditorDragLeave() override {}
    void EditorReceiveDrag(Point inViewPoint, const ovak::VScrap& inScrap) override;
    // The objects of the shown pages hear the area's page open and close.
    void EditorPageOpened() override;
    void EditorPageClosed() override;

private:
    static VFormObject_runtime* Make(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                     const ovak::VJSONObject* inDefinition);

    std::unique_ptr<ovak::LayoutEditor_JSONForm> fEditor;
    std::function<void()> fGone;
    // The modifiers of the last press or move, for the capture's idle moves.
    uint32_t fModifiers = 0;
};
