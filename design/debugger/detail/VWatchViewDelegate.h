// The delegate of a watch list: the debugger window's categories list and
// expression list, and the runtime explorer's watch page. It answers the
// outline control's messages through the rows' watch items (texts,
// expansion, edits), keeps the table of the rows' items, refreshes the
// rows, carries rows over the pasteboard and in drags as the stream form of
// watch lists, and keeps the expression list between sessions (a project's
// "debuggerWatches.json", a binary database's "dbws" resource).
// Thread rule: the task that shows the list; one call at a time.
#pragma once

#include <cstdint>
#include <set>

#include "design/debugger/watch/detail/AWatch.h"
#include "forms/objects/VFormObject_listView.h"
#include "platform/core/VString.h"

class VDebugger;
namespace ovak {
class VScrap;
}

// The pasteboard kind of watch rows (their stream form).
extern const char* const sWatchScrapKind;

// The rows of a list as text for a window that shows it as text: one line
// a row, "label = value" (the label alone without a value), the rows of
// an expanded row under it, indented.
ovak::VString ListRowsText(ATreeView_Mac* inTree);

class VWatchViewDelegate : public IListViewDelegate {
public:
    // Commands of the list (the context menu's and the window's).
    enum : int32_t {
        kCmdDeleteAll = 1010,
        kCmdStandardCategories = 1011,
        kCmdNewExpression = 1012,
        kCmdCollapseAll = 1013,
        kCmdExpandAll = 1014,
        kCmdShowTypes = 1015,
        kCmdShowNumbers = 1016,
        kCmdShowIcons = 1017,
        kCmdSortFields = 1018,
        kCmdRedraw = 1022,
        kCmdShowHexadecimal = 1023,
        kCmdMonitoring = 1033,
    };

    VWatchViewDelegate(uint32_t inOptions, bool inDebugger);
    ~VWatchViewDelegate();
    VWatchViewDelegate(const VWatchViewDelegate&) = delete;
    VWatchViewDelegate& operator=(const VWatchViewDelegate&) = delete;

    // The frame the pane shows, and its process.
    void SetCctLink(cctLink* inLink);
    cctLink* GetCctLink() const { return fLink; }
    void SetLanguageContext(VDBLanguageContext* inContext) { fLanguage = inContext; }
    VDBLanguageContext* GetLanguageContext() const { return fLanguage; }
    void SetTaskID(int32_t inTask) { fTaskID = inTask; }
    // False once the watched process (when one is set) ended.
    bool IsWatchedProcessAlive() const;
    int32_t GetTaskID() const { return fTaskID; }
    // The list that hears of this one's edits (both redraw after a change).
    void SetPeer(VWatchViewDelegate* inPeer) { fPeer = inPeer; }

    uint32_t GetViewOptions() const { return fOptions; }
    void SetViewOptions(uint32_t inOptions) { fOptions = inOptions; }
    bool IsDebugger() const { return fDebugger; }
    bool IsWritable() const { return (fOptions & kWatchView_Writable) != 0; }
    AWatchRowTable& GetRowTable() { return fRows; }
    // The rows that are expanded now.
    const std::set<int32_t>& GetExpandedRows() const { return fExpanded; }

    // The control when the list is not in a form's list view (a window of
    // its own, a test); the view's control otherwise.
    void SetTree(ATreeView_Mac* inTree) { fTree = inTree; }
    ATreeView_Mac* GetTree() const { return fView != nullptr ? fView->GetTreeView() : fTree; }
    VFormObject_listView* GetView() const { return fView; }
    // The control's callback for a control whose owner is the delegate.
    static bool TreeCallBack(ATreeView_Mac* inTree, TVMessage inMessage, TVMessageData* ioData);

    // Refreshes every row (forced: the frame or the stop changed).
    void UpdateContents(bool inForce);
    // Fills the list with the standard categories.
    void FillWithCategories();

    // The text of a row as the control asks for it.
    void GetItemText(int32_t inRow, TVItemInfo& ioInfo);
    // A typed label or value. False when refused (the control keeps the row).
    bool SetItemLabelText(int32_t inRow, const ovak::VString& inText, bool inIsValue);
    // A list command (the numbers above); false for any other.
    bool DoCommand(int32_t inCommand);
    // The context menu "ContextualMenuWatch" at a point of the list, its
    // choice carried out.
    void HandlePropertyMenu(const ovak::VPoint& inPoint, const ovak::VWindow& inWindow);

    // The selected rows on a scrap: their stream form and their labels as
    // text. False with no row selected.
    bool CopySelection(ovak::VScrap& outScrap);
    // The rows of a scrap's stream form added to the list; the number
    // added (0 when the list is not writable or holds no such data).
    int32_t ReceiveWatchesFromScrap(const ovak::VScrap& inScrap);

    // The expression list between sessions.
    void SaveWatches(VDebugger* inDebugger);
    void LoadWatches(VDebugger* inDebugger);

    // IListViewDelegate.
    void DoPageOpened(VFormObject_listView* inView) override;
    void DoPageClosed(VFormObject_listView* inView) override;
    void DoDeleteSelection(VFormObject_listView* inView) override;
    void DoDoubleClic(VFormObject_listView* inView, double inX, double inY) override;
    bool DoTVCallBack(VFormObject_listView* inView, TVMessage inMessage, TVMessageData* ioData) override;
    bool DoActionEx(VFormObject_listView* inView, const ovak::VString& inAction) override;
    void DoContextualMenu(VFormObject_listView* inView, const ovak::VMouseEvent& inEvent,
                          const ovak::VWindow& inWindow) override;
    bool DoCanAcceptDrag(VFormObject_listView* inView, const ovak::VScrap& inDrag) override;
    void DoReceiveDrag(VFormObject_listView* inView, const ovak::VScrap& inDrag) override;
    // The selected rows start a drag, as the stream form of watch rows.
    void DoDragCurrentListItem(VFormObject_listView* inView, const ovak::VWindow& inWindow,
                               const ovak::VMouseEvent& inEvent) override;

private:
    bool Answer(TVMessage inMessage, TVMessageData* ioData);
    void ItemText(AWatch& inWatch, AWatchContext& ioContext, TVItemInfo& ioInfo) const;
    void DeleteSelection();
    void DeleteAllRows();
    // Moves the rows to the control of a list view, or back to the list's
    // own control (null).
    void MoveRowsTo(VFormObject_listView* inView);
    void ExpandCollapseAll(bool inExpand);
    void RedrawBoth();

    uint32_t fOptions;
    bool fDebugger;
    cctLink* fLink = nullptr;
    VDBLanguageContext* fLanguage = nullptr;
    int32_t fTaskID = 0;
    VWatchViewDelegate* fPeer = nullptr;
    VFormObject_listView* fView = nullptr;
    ATreeView_Mac* fTree = nullptr;
    AWatchRowTable fRows;
    std::set<int32_t> fExpanded;
};
