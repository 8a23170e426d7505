// The list view: the runtime object of an active object of kind 36. It
// shows a two-column outline drawn by the outline control of the drawing
// layer, under an optional band with one title per column that follows
// the control's movable column separator. The object holds no data: the
// owner of the form attaches a delegate (with the control's options and
// the titles) before the page opens, and the delegate decides everything
// the list shows and does. The control exists from page opening to page
// closing; the font from the first page opening to the object's end.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "forms/actions/V8ZActionManager.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_Passive.h"
#include "platform/gui/VWindow.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
class VFont;
class VFrame;
class VKeyEvent;
class VMouseEvent;
class VScrap;
}   // namespace ovak

class VFormObject_listView;

// What the owner of a list view decides. Every operation but the double
// click and the control's callback has a default that does nothing (or
// answers false). The list view never deletes its delegate.
class IListViewDelegate {
public:
    virtual void DoPageOpened(VFormObject_listView* inView) { (void)inView; }
    virtual void DoPageClosed(VFormObject_listView* inView) { (void)inView; }
    // Delete or Backspace that the control did not take.
    virtual void DoDeleteSelection(VFormObject_listView* inView) { (void)inView; }
    // A click other than a contextual click (form coordinates); true when
    // the delegate took it: it then follows the press to its release.
    virtual bool DoMouseDown(VFormObject_listView* inView, double inX, double inY);
    // The release of a press the delegate took (form coordinates).
    virtual void DoMouseUp(VFormObject_listView* inView, double inX, double inY);
    virtual void DoDoubleClic(VFormObject_listView* inView, double inX, double inY) = 0;
    // True when the list must be redrawn.
    virtual bool DoSynchronize(VFormObject_listView* inView);
    // Every message of the control but the moved separator.
    virtual bool DoTVCallBack(VFormObject_listView* inView, TVMessage inMessage, TVMessageData* ioData) = 0;
    virtual void DoContextualMenu(VFormObject_listView* inView, const ovak::VMouseEvent& inEvent,
                                  const ovak::VWindow& inWindow);
    virtual bool DoAction(VFormObject_listView* inView, uint8_t inAction);
    // A standard action by name ("cut", "copy", "paste", "clear", "selectAll").
    virtual bool DoActionEx(VFormObject_listView* inView, const ovak::VString& inAction);
    virtual bool DoCanAcceptDrag(VFormObject_listView* inView, const ovak::VScrap& inDrag);
    virtual void DoReceiveDrag(VFormObject_listView* inView, const ovak::VScrap& inDrag);
    // The current item starts a drag.
    virtual void DoDragCurrentListItem(VFormObject_listView* inView, const ovak::VWindow& inWindow,
                                       const ovak::VMouseEvent& inEvent);
    // The tip of the character at a position of an item's label as drawn,
    // under the resting mouse (empty: the list view's own tip).
    virtual ovak::VString GetTipAt(VFormObject_listView* inView, int32_t inItem, int32_t inCharacter);

protected:
    // Never deleted through the interface.
    ~IListViewDelegate() = default;
};

// The options the list view reads itself; the other bits are the
// control's (kTVStyle_*).
enum : uint32_t {
    kListViewOption_Paste = 0x01,
    kListViewOption_CutAndClear = 0x10,
};

class VFormObject_listView : public VFormObject_Control, public IPaintedFormObject, public ovak::I8ZActionHandler {
public:
    VFormObject_listView(VFormContext* inContext, obj** inRecord, int16_t inPage, VDataSource* inSource = nullptr,
                         const ovak::VJSONObject* inDefinition = nullptr);
    ~VFormObject_listView() override;

    // A hosted view takes the focus by its record's focus options, not by
    // the rules of the simple controls.
    bool DoIsFocusable(int32_t inMode) const override { return VFormObject_runtime::DoIsFocusable(inMode); }
    bool DoIsFocusableInList(int32_t inMode, int32_t inRow) const override
    {
        return VFormObject_runtime::DoIsFocusableInList(inMode, inRow);
    }

    // Set by the owner before the page opens.
    void SetDelegate(IListViewDelegate* inDelegate) { fDelegate = inDelegate; }
    IListViewDelegate* GetDelegate() const { return fDelegate; }
    void SetOptions(uint32_t inOptions) { fOptions = inOptions; }
    uint32_t GetOptions() const { return fOptions; }
    // Stores both titles; the band shows when either is not empty. It
    // neither moves the control nor redraws.
    void SetHeaders(const ovak::VString& inFirst, const ovak::VString& inSecond);
    bool GetHeadersShown() const { return fHeadersShown; }
    const ovak::VString& GetFirstHeader() const { return fFirstHeader; }
    const ovak::VString& GetSecondHeader() const { return fSecondHeader; }

    // The control (null outside the opened page) and its font.
    ATreeView_Mac* GetTreeView() const { return fTree.get(); }
    // Where the last contextual click was (form coordinates).
    ovak::VPoint GetContextualPoint() const { return fContextualPoint; }
    ovak::VFont* GetFont() const { return fFont.Get(); }
    double GetFontSize() const { return fFontSize; }
    double GetHeaderHeight() const { return fHeaderHeight; }
    double GetSeparatorRatio() const { return fSeparatorRatio; }
    // 0: the standard font's own size. Replaces the font, gives it to the
    // control and redraws.
    void SetFontSize(double inSize);

    // Layout in form coordinates: the title band (empty without titles),
    // the list below it, and the control's rectangle.
    ovak::VRect GetHeaderRect() const;
    ovak::VRect GetListRect() const;
    ovak::VRect GetTreeViewRect() const { return TreeViewRect(GetViewRect(-1)); }
    // The view rectangle grown by 2: the frame around the list.
    ovak::VRect GetInvalRect() const override;

    // The control's callback (the list view is its owner): a moved
    // separator redraws the whole object; every other message goes to the
    // delegate (false without one).
    static bool TVCallBack(ATreeView_Mac* inTree, TVMessage inMessage, TVMessageData* ioData);

    // Events from the data entry (points in form coordinates).
    // A press: the delegate first, a contextual click to its menu, else a
    // press in the list goes to the control; onSelectionChange in every case.
    void HandleMouseDown(const ovak::VMouseEvent& inEvent, const ovak::VPoint& inLocal);
    void DoMouseMove(const ovak::VPoint& inLocal) override;
    void DoMouseHover(const ovak::VPoint& inLocal) override { DoMouseMove(inLocal); }
    // The held mouse of the press the list follows, read at an idle pass
    // (a process gets no events for moves): a move when it moved.
    void FollowHeldMouse(const ovak::VPoint& inLocal)
    {
        if (inLocal != fMousePoint)
            DoMouseMove(inLocal);
    }
    // Where the mouse rests (form coordinates), noted before its tip is asked.
    void NoteMousePoint(const ovak::VPoint& inLocal) { fMousePoint = inLocal; }
    // The delegate's tip under the mouse, else the object's own.
    void GetTipText(ovak::VString& outText, const VFormObjectRef* inReference) const override;
    void DoMouseUp(const ovak::VPoint& inLocal) override;
    // The control's keys first, then Delete and Backspace to the delegate.
    bool HandleKey(const ovak::VKeyEvent& inEvent);
    // Every key but Tab, before the shortcuts; the release of a drag its
    // delegate started ends the capture (the form drops it).
    EFormKeyAnswer DoFormKey(EFormKeyStage inStage, const ovak::VKeyEvent& inKey) override;
    bool DoFormMouse(EFormMouseStage inStage, const ovak::VMouseEvent& inMouse, const ovak::VPoint& inWindowLocal,
                     const ovak::VPoint& inFormPoint) override;
    // The wheel scrolls the control; always taken.
    bool DoScrollWheel(double inDeltaX, double inDeltaY);
    bool DoFormScrollWheel(const ovak::VWheelEvent& inWheel, const ovak::VPoint& inFormPoint) override;
    void DoIdle();
    void DoActivate(bool inActive, bool inWhich) override;
    // Only Tab stays with the data entry.
    void GetEntryFilteredKeys(std::vector<uint16_t>& outKeys) const override;
    // Drops: accepted when the delegate accepts them; a drop goes to it.
    bool DoCanAcceptDrag(const ovak::VScrap& inDrag);
    void DoReceiveDrag(const ovak::VScrap& inDrag);

    // Standard actions: the clipboard ones go to the delegate by name.
    bool DoCut();
    bool DoCopy();
    bool DoPaste();
    bool DoClear();
    void DoSelectAll() override;
    bool IAH_InvokeAction(const ovak::VString& inAction) override;
    // The actions that are not the list's go on to its data entry (the
    // form's buttons fire theirs while the list has the focus).
    ovak::I8ZActionHandler* IAH_GetNextActionHandler() override;
    // While focused: undo, redo and selectAll disabled; copy with a
    // selection; cut and clear with one and option 0x10; paste with 0x01.
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioActions) override;

    // The titles over their columns, the frame around the list, the control.
    void DoPaint(ovak::VGraphicContext& ioContext, bool inPrinting) override;
    void DoPaint(ovak::VGraphicContext* inContext, bool inPrinting) override;
    bool NeedsGraphicContext() const { return true; }

protected:
    void DoPageOpened(int32_t inPage) override;
    void DoPageClosed(int32_t inPage) override;
    void DoViewRectChanged(const ovak::VRect& inOld, const ovak::VRect& inNew, int32_t inReason) override;
    bool DoSynchronize(bool inPending) override;
    bool DoTakeFocus() override;
    bool DoLoseFocus(bool inValidate) override;
    void DoCollectGeometry(ovak::VJSONObject& ioEntry) override;
    void DoApplyGeometry(const VFormGeometry& inGeometry, const ovak::VJSONObject& inEntry) override;

private:
    ovak::VRect TreeViewRect(const ovak::VRect& inViewRect) const;
    void RetainFont();
    bool SendActionEx(const char* inAction);

    IListViewDelegate* fDelegate = nullptr;
    uint32_t fOptions = 0;
    std::unique_ptr<ovak::VFrame> fHost;   // the control's parent frame, in form coordinates
    std::unique_ptr<ATreeView_Mac> fTree;
    ovak::VPoint fMousePoint{-1, -1};
    ovak::VRefPtr<ovak::VFont> fFont;
    double fFontSize = 0;
    double fHeaderHeight = 0;
    ovak::VString fFirstHeader;
    ovak::VString fSecondHeader;
    bool fHeadersShown = true;
    double fSeparatorRatio = 2.0 / 3.0;
    // The last press, for the click count the control reads.
    TVMouseEvent fLastDown;
    ovak::VPoint fLastDownPoint;
    // Set from a press the delegate took to its release.
    bool fDelegatePress = false;
    ovak::VPoint fContextualPoint{0, 0};
    bool fHasLastDown = false;
};
