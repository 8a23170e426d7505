// The outline a page list of the Explorer shows in its window: the rows of
// the page's design-object list (an item's children inserted when it is
// first expanded), kept in step with the list, the selected row being the
// Explorer's selection of the page, and a contextual click on a row
// selecting it and showing the context menu of its object. Laid out again
// after its list changed, even when the list was made anew, the outline
// keeps the rows the user opened, the selected row and its scroll place:
// rows are known by what their items stand for, not by the items.
// Thread rule: the Design process, as the Explorer.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "forms/objects/VFormObject_listView.h"

namespace ovak {

class VExplorerListView : public IListViewDelegate {
public:
    explicit VExplorerListView(int32_t inPage) : fPage(inPage) {}
    virtual ~VExplorerListView() = default;

    // IListViewDelegate: the view's control does the work below.
    void DoPageOpened(VFormObject_listView* inView) override;
    void DoPageClosed(VFormObject_listView* inView) override;
    bool DoSynchronize(VFormObject_listView* inView) override;
    // A double-click on a form's row opens the form in its editor.
    void DoDoubleClic(VFormObject_listView* inView, double inX, double inY) override;
    bool DoTVCallBack(VFormObject_listView* inView, TVMessage inMessage, TVMessageData* ioData) override;
    void DoContextualMenu(VFormObject_listView* inView, const VMouseEvent& inEvent, const VWindow& inWindow) override;

    // The work on the control itself. Reload lays the rows out anew from the
    // page's list, with the Explorer's selected item selected; Follow does so
    // when any list changed since and takes the selected row as the
    // Explorer's selection (true when the rows were laid out again);
    // ContextClick selects the row at a point of the control and shows its
    // object's menu (false when no menu showed).
    void Reload(ATreeView_Mac* inTree);
    bool Follow(ATreeView_Mac* inTree);
    bool ContextClick(ATreeView_Mac* inTree, const VPoint& inPoint, const VMouseEvent& inEvent);
    // The row at a point of the control becomes the selection and, when it
    // is a form's, the form opens (false when none opened).
    bool DoubleClick(ATreeView_Mac* inTree, const VPoint& inPoint);
    // The callback of a control the outline runs without a list view
    // (its owner is the outline).
    static bool TreeCallBack(ATreeView_Mac* inTree, TVMessage inMessage, TVMessageData* ioData);

    int32_t GetPage() const { return fPage; }

private:
    bool Answer(ATreeView_Mac* inTree, TVMessage inMessage, TVMessageData* ioData);
    void InsertChildren(ATreeView_Mac* inTree, int32_t inRow, const VTree& inList, const std::string& inParentKey);
    void TakeSelection(ATreeView_Mac* inTree);
    ATreeView_Mac* Tree() const { return fView != nullptr ? fView->GetTreeView() : nullptr; }

    int32_t fPage;
    VFormObject_listView* fView = nullptr;
    uint64_t fStamp = ~uint64_t(0);   // the lists' change stamp the rows were laid out at
    uint64_t fShownSelection = 0;     // the serial of the item last taken as selected
    std::string fShownSelectionKey;   // what that item stands for (see ExplorerItemKey)
    std::set<std::string> fExpanded;   // what the items whose rows are expanded stand for
};

}   // namespace ovak
