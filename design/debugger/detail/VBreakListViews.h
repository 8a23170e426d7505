// The break point and catch lists of a database's debugger, as the runtime
// explorer shows them: one row per break point (temporary ones not shown)
// or catch, its icon toggling it, its label, and its condition as the
// row's value. A change made anywhere (code editor, debugger window,
// dialog, another list) marks the list, and the next synchronization
// reloads it. The condition is editable in both lists; the label only in
// the catch list, where typing a command name, a method name or an
// expression changes the catch's kind while its row keeps its identifier.
// Thread rule: the task that shows the list.
#pragma once

#include <cstdint>

#include "design/debugger/ABreakManager.h"
#include "forms/objects/VFormObject_listView.h"

class VDebugger;

// What both lists share: the manager, the subscription, the seen change
// count and the control.
class VTraceListViewDelegate : public IBreakListener, public IListViewDelegate {
public:
    explicit VTraceListViewDelegate(VDebugger* inDebugger) : fDebugger(inDebugger) {}
    virtual ~VTraceListViewDelegate();
    VTraceListViewDelegate(const VTraceListViewDelegate&) = delete;
    VTraceListViewDelegate& operator=(const VTraceListViewDelegate&) = delete;

    ABreakManager* GetBreakManager() const;
    // The control when the list is not in a form's list view.
    void SetTree(ATreeView_Mac* inTree) { fTree = inTree; }
    ATreeView_Mac* GetTree() const { return fView != nullptr ? fView->GetTreeView() : fTree; }
    static bool TreeCallBack(ATreeView_Mac* inTree, TVMessage inMessage, TVMessageData* ioData);
    // The identifier of the selected row, 0 with none.
    int32_t GetSelectedID(VFormObject_listView* inView) const;
    // A change was told since the last reload.
    bool IsMarked() const { return fMarked; }

    // IListViewDelegate.
    void DoPageOpened(VFormObject_listView* inView) override;
    void DoPageClosed(VFormObject_listView* inView) override;
    bool DoMouseDown(VFormObject_listView* inView, double inX, double inY) override;
    void DoDoubleClic(VFormObject_listView*, double, double) override {}
    bool DoSynchronize(VFormObject_listView* inView) override;
    bool DoTVCallBack(VFormObject_listView* inView, TVMessage inMessage, TVMessageData* ioData) override;

protected:
    virtual uint32_t ChangeCount() const = 0;
    virtual void AppendRows(ATreeView_Mac* inTree) = 0;
    virtual void Toggle(int32_t inID) = 0;
    virtual bool Answer(TVMessage inMessage, TVMessageData* ioData) = 0;
    void Reload();
    void AppendRow(ATreeView_Mac* inTree, const ATraceDesc& inDesc);
    void Mark();

    VDebugger* fDebugger;
    VFormObject_listView* fView = nullptr;
    ATreeView_Mac* fTree = nullptr;
    uint32_t fSeen = 0;
    bool fSubscribed = false;
    bool fMarked = false;
};

class VBreakListViewDelegate : public VTraceListViewDelegate {
public:
    explicit VBreakListViewDelegate(VDebugger* inDebugger) : VTraceListViewDelegate(inDebugger) {}
    int32_t GetSelectedBreakID(VFormObject_listView* inView) const { return GetSelectedID(inView); }
    void DoDeleteSelection(VFormObject_listView* inView) override;
    void DoBreakListChanged(ABreakManager*) override { Mark(); }

protected:
    uint32_t ChangeCount() const override;
    void AppendRows(ATreeView_Mac* inTree) override;
    void Toggle(int32_t inID) override;
    bool Answer(TVMessage inMessage, TVMessageData* ioData) override;
};

class VCatchListViewDelegate : public VTraceListViewDelegate {
public:
    explicit VCatchListViewDelegate(VDebugger* inDebugger) : VTraceListViewDelegate(inDebugger) {}
    int32_t GetSelectedCatchID(VFormObject_listView* inView) const { return GetSelectedID(inView); }
    int32_t AddNewCatch(VFormObject_listView* inView, int16_t inCommand);
    void DoDeleteSelection(VFormObject_listView* inView) override;
    void DoCatchListChanged(ABreakManager*) override { Mark(); }

protected:
    uint32_t ChangeCount() const override;
    void AppendRows(ATreeView_Mac* inTree) override;
    void Toggle(int32_t inID) override;
    bool Answer(TVMessage inMessage, TVMessageData* ioData) override;

private:
    // A typed label: a catch of the kind the text gives replaces the row's
    // catch under its identifier, and the text becomes the label of the
    // catch now there; false when no catch has the identifier.
    bool SetLabelText(int32_t inID, ovak::VString& ioText);
};
