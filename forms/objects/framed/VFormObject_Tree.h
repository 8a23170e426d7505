// The hierarchical list object of a running form: it hosts the list view
// (VTreeView with its area) as its framed view, shows the list whose
// reference its variable holds (following the variable when it changes),
// copies the form's properties (font, scroll bars, multi-selection,
// editable) into the view, and runs the list's form events.
// Thread rule: used on the process that runs its form.
#pragma once

#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/framed/detail/VFormFrame_Base.h"
#include "forms/objects/framed/VTreeViewArea.h"

class VFormObject_Tree : public VFormFrame_Base, public ITreeViewAreaOwner, public ovak::I8ZActionHandler {
public:
    int32_t GetUserType() const override { return 6; }
    explicit VFormObject_Tree(VFormContext* inContext = nullptr, obj** inRecord = nullptr, int16_t inPage = 0,
                              VDataSource* inSource = nullptr, const ovak::VJSONObject* inDefinition = nullptr);
    ~VFormObject_Tree() override;

    VTreeView* GetTreeView() const;
    VTreeViewArea* GetTreeViewArea() const;
    void ObjectTouched() { ++fTouchCount; }
    // The form's properties into the view and the list.
    void SetPropertiesToControl();
    // Shows the list of the reference (the variable set to it with
    // inSetValue). A reference that names no live list leaves the object
    // without a list.
    void SetupObjectFinale(int32_t inReference, bool inSetValue);
    void SetChoiceListRef(int32_t inReference) { SetupObjectFinale(inReference, true); }
    int32_t GetChoiceListRef() const { return fListRef; }
    // Shows a new list holding the choice list of that number (none for 0
    // and -1; an empty one when it cannot be read), the variable set to it.
    void SetChoiceListID(int16_t inID) { SetupObjectFromResource(inID); }
    // The number of the choice list shown (the list's own number), -1 when
    // no list is shown or it was not loaded by number.
    int16_t GetChoiceListID() const;
    void SetupObjectFromResource(int32_t inID);
    // The first wholly visible row (1-based), 0 without rows.
    void GetScrollPosition(int32_t& outRow, int32_t& outColumn);
    void SetScrollPosition(int32_t inRow, int32_t inColumn, bool inAtTop);
    // Mode 0 hides a bar, 1 shows it, 2 shows it while the rows need it.
    void SetScrollBarsMode(int32_t inHorizontal, int32_t inVertical) override;
    void GetScrollBarsVisibility(bool& outHorizontal, bool& outVertical) const override;
    bool DoFrameKey(const ovak::VKeyEvent& inEvent) override;
    // The mouse over the list: the row and part it hovers, and as help
    // tip the whole text of an item its row cuts (else the object's tip).
    void DoMouseHover(const ovak::VPoint& inLocal) override;
    void GetTipText(ovak::VString& outText, const VFormObjectRef* inReference) const override;
    // A press of another button goes to the list's own rules for it.
    bool DoFrameMouseDown(const ovak::VPoint& inLocal, uint32_t inModifiers, bool inSecondaryButton) override;
    // Tab and return: the keys the object leaves to the data entry.
    void GetEntryFilteredKeys(std::vector<uint16_t>& outKeys) const override;
    bool DoSelectAllItems();

    // ITreeViewAreaOwner
    void TreeViewReportEvent(int32_t inEvent) override;
    void TreeViewTouched() override;
    std::unique_ptr<V8ZTextFilterDelegate> TreeViewCreateFilterDelegate() override;
    VFormContext* TreeViewGetFormContext() const override { return GetFormContext(); }
    int32_t TreeViewDisplayScore() const override;
    ovak::VString TreeViewGetObjectName() const override { return GetName(); }
    bool TreeViewGetVariableName(ovak::VString& outName) const override
    {
        outName = GetDataSourceName();
        return !outName.IsEmpty();
    }
    // Starts an edit of the item at the row (-1: the last selected item);
    // without one, commits and closes the edit in progress.
    void EditListItem(int32_t inRow);
    void DoFrameIdle() override;

    // Edit actions: on the text of an edit in progress, else on the items
    // (see VTreeViewArea); false without a list view.
    bool DoCut();
    bool DoCopy();
    bool DoPaste();
    bool DoClear();
    bool DoUndo();
    bool DoRedo();
    void DoSelectAll() override;
    bool IAH_InvokeAction(const ovak::VString& inAction) override;
    // Only while the object has the focus.
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioStates) override;
    // The actions the focused object does not serve go on to its form.
    ovak::I8ZActionHandler* IAH_GetNextActionHandler() override;
    // The selection of the edit in progress, 1-based (end after the last
    // character); -1 and -2 without an edit.
    void GetHighlightedText(int32_t& outStart, int32_t& outEnd) const;

    // Drops: the list's part of a drag over the object (points in the
    // form's coordinates); outside the list the action mask becomes 0.
    void DragEnterList();
    void DragOverList(const ovak::VPoint& inLocal, uint32_t& ioActions);
    void DragLeaveList();
    void ReceiveDropOnList(const ovak::VPoint& inLocal, uint32_t& ioActions);
    void GetDropPosition(int32_t& outRow, int32_t& outColumn) const override;
    // The displayed row whose icon or text lies at the point (in the
    // form's coordinates): where a drag of an item starts. 0 for none.
    int32_t GetDragRow(const ovak::VPoint& inLocal) const;

protected:
    // A copy shows the same list in its own view, starting from this
    // view's collapsed and selected states.
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;
    void DoFormLoaded(bool inNewRecord) override;
    void DoPageOpened(int32_t inPage) override;
    bool DoSynchronize(bool inPending) override;
    void DoFrameFocusChanged(bool inFocused) override;
    void DoPageClosed(int32_t inPage) override;

private:
    void InitFormFrameControl();
    // Shows or hides the bars as their modes and the rows say.
    void ApplyScrollBars();
    void SetupDefaultList();

    int32_t fTouchCount = 0;
    bool fHasSecondaryPress = false;
    bool fHasHover = false;
    ovak::VPoint fHoverLocal;
    uint32_t fSecondaryPressTicks = 0;
    int32_t fListRef = 0;
    uint64_t fSeenStamp = 0;
};
