// The runtime explorer: one window for the application, over the host
// database, on the built-in dialog "RUNTIME_EXPLORER". Page 1 shows the
// standard watch categories of a chosen cooperative process and refreshes
// them on a timer (120 ticks); page 2 aborts or traces a process by its
// number; pages 3 and 4 list the break points and the catches, with
// buttons to toggle, delete and add. It opens only where the application
// allows it (a preference, off by default).
// Thread rule: the task that runs the dialog; the process numbers and the
// watched process are read there only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "design/debugger/detail/VBreakListViews.h"
#include "design/debugger/detail/VWatchViewDelegate.h"
#include "opening/dialogs/V8ZDialog.h"

namespace ovak {
struct runtime8zLink;
class V8ZDatabase;
class VFrame;
}   // namespace ovak

class VRuntimeExplorerDelegate : public I8ZDialogDelegate {
public:
    explicit VRuntimeExplorerDelegate(ovak::V8ZDatabase* inDatabase);
    ~VRuntimeExplorerDelegate() override;
    VRuntimeExplorerDelegate(const VRuntimeExplorerDelegate&) = delete;
    VRuntimeExplorerDelegate& operator=(const VRuntimeExplorerDelegate&) = delete;

    // Brings the open window to the front, or opens it (a floating window
    // with inFloating).
    static void Show(ovak::V8ZDatabase* inDatabase, bool inFloating);
    // The window on one of its pages (3: the break points, 4: the catches)
    // for the debugger window's buttons, the debugger being allowed
    // already. The window opens in a process of its own, so that it
    // outlives the stopped process that asks for it; a window open already
    // comes to the front on its page.
    static void ShowPage(ovak::V8ZDatabase* inDatabase, int32_t inPage);
    static void Close();
    // The open window's dialog, or null.
    static V8ZDialog* GetOpenDialog() { return sDialog; }
    // The page shown when the window last closed (1 at first).
    static int32_t GetLastPage() { return sPage; }

    // The bodies of the project methods "C_PROCESS_ABORT" and
    // "C_PROCESS_TRACE" of the dialogs' database (first parameter: a
    // process number; 0 traces the calling process).
    static void C_PROCESS_ABORT(ovak::runtime8zLink* ioLink);
    static void C_PROCESS_TRACE(ovak::runtime8zLink* ioLink);
    static void AbortProcess(int32_t inProcess);
    static void TraceProcess(int32_t inProcess);

    void RefreshWatchableProcesses(V8ZDialog* inDialog);
    void EnableDisableBreaks(V8ZDialog* inDialog, int32_t inDeleted);
    void EnableDisableCatches(V8ZDialog* inDialog, int32_t inDeleted);
    const std::vector<int32_t>& GetProcessNumbers() const { return fProcesses; }
    int32_t GetWatchedProcess() const { return fWatched; }
    VWatchViewDelegate& GetWatches() { return fWatches; }
    VBreakListViewDelegate& GetBreaks() { return fBreaks; }
    VCatchListViewDelegate& GetCatches() { return fCatches; }
    // Brings both lists up to date with the break manager (what the form's
    // update does for list views).
    void SynchronizeLists();

    // I8ZDialogDelegate.
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    void DoDialogClosed(V8ZDialog* inDialog) override;
    void DoDialogDestroyed(V8ZDialog* inDialog) override;
    void DoDialogPageOpened(V8ZDialog* inDialog, int32_t inPage) override;
    void DoDialogPageClosed(V8ZDialog* inDialog, int32_t inPage) override;
    void DoDialogDelegateTimer(V8ZDialog* inDialog) override;
    void DoObjectSelectionChanged(V8ZDialog* inDialog, VFormObject* inObject) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const ovak::VString& inActionName) override;
    // The watch, break point and catch lists, shown as list views.
    IListViewDelegate* GetListViewDelegate(V8ZDialog* inDialog, const ovak::VString& inObject,
                                           uint32_t& outOptions) override;

private:
    // The lists as texts in the dialog's variables of their names, for a
    // window that shows them as text.
    void PublishLists(V8ZDialog* inDialog);

    static V8ZDialog* sDialog;
    static int32_t sPage;

    ovak::V8ZDatabase* fDatabase;
    std::vector<int32_t> fProcesses;
    int32_t fWatched = 0;
    int32_t fRefresh = 120;
    // The lists' frame, delegates, then controls (which go first).
    std::unique_ptr<ovak::VFrame> fFrame;
    VBreakListViewDelegate fBreaks;
    VCatchListViewDelegate fCatches;
    VWatchViewDelegate fWatches;
    std::unique_ptr<ATreeView_Mac> fBreaksTree;
    std::unique_ptr<ATreeView_Mac> fCatchesTree;
    std::unique_ptr<ATreeView_Mac> fWatchesTree;
};

// The application's road to the window: opens it when the application
// allows it (the check it installs; none: never).
void OpenStatWindow(bool inFloating);
void CloseStatWindow();
void SetRuntimeExplorerAllowedCheck(bool (*inCheck)());

// Asks a process to stop in the debugger at its next statement (reason 2);
// nothing for a process without a debug context.
void traceProcess(int32_t inProcess);
