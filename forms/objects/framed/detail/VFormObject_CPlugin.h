// The component area: a form object whose content is the frame of a viewer
// that a toolbox component of kind 'area' makes. The record's kind names
// the component: "!", its four letters and, optionally, ":" and the number
// of one of its area kinds ("!webv", "!abcd:3"). The area binds the process
// variable its record names, places the viewer's frame at its rectangle
// while its page is open, and passes the focus, the mouse (held from the
// press to the release), the wheel, the keys of the frame's focused view,
// the editing actions and the application commands on to the viewer; the
// states of the editing actions are the viewer's. A kind whose component
// is missing leaves the area inert. The web area and the monitor graph
// derive from it.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/VFormObject_runtime.h"
#include "platform/gui/VEvent.h"
#include "platform/webview/VWebAreaView.h"

class IAreaComponent;

class VFormObject_CPlugin : public VFormObject_runtime, public ovak::I8ZActionHandler {
public:
    VFormObject_CPlugin(VFormContext* inContext, obj** inRecord, int16_t inPage,
                        const ovak::VJSONObject* inDefinition = nullptr);
    ~VFormObject_CPlugin() override;

    int32_t GetUserType() const override { return 38; }
    // The record's area kind ("!webv"), empty for another record.
    ovak::VString GetAreaKind() const;
    void SetAreaKind(const ovak::VString& inKind);
    CWebViewerBase* GetViewer() const { return fViewer.get(); }

    // Reads a kind: the component's four letters and the kind index (1
    // unless ":" and a number follow them). False for a kind that names no
    // component.
    static bool ParseKind(const ovak::VString& inKind, std::string& outComponent, int32_t& outIndex);
    // Whether the record is a component area this class runs itself (a
    // kind of "!" that neither the web area nor the monitor graph takes).
    static bool IsComponentAreaRecord(obj** inRecord);

    // The editing actions, given to the viewer: whether there is one.
    virtual bool DoUndo();
    virtual bool DoRedo();
    virtual bool DoCut();
    virtual bool DoCopy();
    virtual bool DoPaste();
    virtual bool DoClear();
    virtual bool DoSelectAll();
    // "cut", "copy", "paste", "selectAll", "clear", "undo" and "redo"; their
    // states, for the focused area, from the viewer's seven answers.
    bool IAH_InvokeAction(const ovak::VString& inAction) override;
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioActions) override;
    // The actions the focused object does not serve go on to its form.
    ovak::I8ZActionHandler* IAH_GetNextActionHandler() override;

    // The mouse pressed on the area goes to the frame and the area holds
    // the mouse until its release (form-local points).
    virtual void DoMouseDown(const ovak::VPoint& inLocal);
    virtual void DoMouseUp(const ovak::VPoint& inLocal);
    // A key for the frame's focused view: whether it took it.
    bool DoFrameKey(const ovak::VKeyEvent& inEvent);
    // Every key first to the frame's focused view; the form takes those it
    // leaves. The release of a press it holds.
    EFormKeyAnswer DoFormKey(EFormKeyStage inStage, const ovak::VKeyEvent& inKey) override;
    bool DoFormMouse(EFormMouseStage inStage, const ovak::VMouseEvent& inMouse, const ovak::VPoint& inWindowLocal,
                     const ovak::VPoint& inFormPoint) override;
    // The wheel over the area (a form-local point): taken whenever there
    // is a frame.
    bool DoFrameScrollWheel(const ovak::VWheelEvent& inEvent, const ovak::VPoint& inLocal);
    bool DoFormScrollWheel(const ovak::VWheelEvent& inWheel, const ovak::VPoint& inFormPoint) override;
    void DoActivate(bool inActive, bool inFlag) override;
    bool DoProcess8ZCommand(uint32_t inCode, int32_t inParam1, int32_t inParam2) override;
    // The developer's tip adds the variable the record names.
    void GetDebugTipText(ovak::VString& outText) const override;
    // The viewer's tip at a form-local point, shown for the mouse at the
    // global point; false when the viewer has none there.
    bool ShowTip(const ovak::VPoint& inLocal, const ovak::VPoint& inGlobal) const;

protected:
    // Makes the viewer of the record's kind through its component; false
    // when no viewer can be made.
    bool LoadArea();
    void ReleaseViewer();

    void DoFormLoaded(bool inReloading) override;
    void DoPageOpened(int32_t inPage) override;
    void DoPageClosed(int32_t inPage) override;
    void DoSetHidden(bool inHidden) override;
    void DoViewRectChanged(const ovak::VRect& inOld, const ovak::VRect& inNew, int32_t inReason) override;
    void DoMouseMoveOver(const ovak::VPoint& inLocal) override;
    bool DoTakeFocus() override;
    bool DoLoseFocus(bool inValidate) override;
    bool DoIsFocusable(int32_t inMode) const override
    {
        (void)inMode;
        return true;
    }
    bool DoSynchronize(bool inPending) override;
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;
    // The viewer's frame is in the window (its page is open).
    bool IsFramePlaced() const { return fFramePlaced; }

private:
    CWebViewerBase* Frame() const { return fViewer && fViewer->HasFrame() ? fViewer.get() : nullptr; }

    std::shared_ptr<IAreaComponent> fComponent;
    std::unique_ptr<CWebViewerBase> fViewer;
    bool fFramePlaced = false;
};
