// The call chain view of the debugger window ("StackView"): one row per
// frame of the stopped process, newest first, with the result and the
// parameters of each frame as child rows ("$0" the result, "$1" the first
// parameter...). Row references are frame index x 65536 + k (k 0 for the
// frame's own row). The values are watch items over the frame's
// parameters; only the current frame's take edits. A double click shows a
// frame in the window or adds a parameter to the expression list; a drag
// carries a parameter as a watch row.
// Thread rule: the stopped process's task.
#pragma once

#include <cstdint>
#include <vector>

#include "forms/objects/VFormObject_listView.h"
#include "platform/core/VString.h"

class AWatch;
class VDBLanguageContext_interpreted;
namespace ovak {
class VScrap;
}

class VStackViewDelegate : public IListViewDelegate {
public:
    explicit VStackViewDelegate(VDBLanguageContext_interpreted* inContext) : fContext(inContext) {}
    VStackViewDelegate(const VStackViewDelegate&) = delete;
    VStackViewDelegate& operator=(const VStackViewDelegate&) = delete;

    // The control when the list is not in a form's list view.
    void SetTree(ATreeView_Mac* inTree) { fTree = inTree; }
    ATreeView_Mac* GetTree() const { return fView != nullptr ? fView->GetTreeView() : fTree; }
    VFormObject_listView* GetView() const { return fView; }
    static bool TreeCallBack(ATreeView_Mac* inTree, TVMessage inMessage, TVMessageData* ioData);

    // Reloads the rows when the call chain changed since the last reload;
    // true when it did.
    bool UpdateContents(VFormObject_listView* inView);
    // The watch item of a parameter row (k from 1 to 255) whose frame is on
    // the chain, owned by the caller; null for other rows.
    AWatch* NewParameterWatch(int64_t inReference) const;
    // A parameter row as a watch row on the scrap (the watch lists' kind);
    // false for other rows.
    bool CopyParameterRow(int64_t inReference, ovak::VScrap& outScrap) const;
    // The double click on a row (the window's commands 1008 and 1009).
    void OpenRow(int64_t inReference);

    // IListViewDelegate. A list view that opens shows the chain in its own
    // control; when it closes, the list's own control shows it again.
    void DoPageOpened(VFormObject_listView* inView) override;
    void DoPageClosed(VFormObject_listView* inView) override;
    void DoDoubleClic(VFormObject_listView* inView, double inX, double inY) override;
    bool DoTVCallBack(VFormObject_listView* inView, TVMessage inMessage, TVMessageData* ioData) override;
    void DoDragCurrentListItem(VFormObject_listView* inView, const ovak::VWindow& inWindow,
                               const ovak::VMouseEvent& inEvent) override;

private:
    // The frames as identifiers, oldest first: what tells a changed chain.
    std::vector<uint32_t> ChainStamp() const;
    void Reload();
    bool Answer(TVMessage inMessage, TVMessageData* ioData);
    void GetText(int64_t inReference, ovak::VString& outText) const;
    bool SetText(int64_t inReference, const ovak::VString& inText);
    int64_t SelectedReference() const;
    bool IsEditable(int64_t inReference) const;

    VDBLanguageContext_interpreted* fContext;
    VFormObject_listView* fView = nullptr;
    ATreeView_Mac* fTree = nullptr;
    std::vector<uint32_t> fStamp;
    bool fLoaded = false;
};
