// The server administration window: the delegate of its ten page dialogs
// (built-in forms "Server_Window_1" to "Server_Window_10R"). It copies the
// data model of the monitor into the page's variables and arrays at each
// refresh, keeps the rows of the users, processes and console lists in
// step with the rows that appear and disappear, feeds the two graphs,
// switches pages (adding and removing the data-family requesters), runs
// the actions its forms raise ("Moni_UIAction_..."), and searches the lists
// by hiding rows, never removing them.
// Thread rule: one window at a time (sInstance); it works on the task that
// created it (the window's task), where every refresh, page change and
// signal handler runs. GoToDialogNumber may be called from another task:
// it gives up the run token while it waits for the window's refresh.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/ipc/VMessage.h"
#include "platform/core/VRefPtr.h"
#include "toolbox/tasks/VSignal.h"

class VFormObject_MonitorGraph;
struct obj;

namespace ovak {

class V8ZMonitor;
class VTask;
class VValueBag;
class VValueController;
class VDatabaseStartupParameters;

// The pages of the window.
enum E8ZMonitorDialogsIndex : int32_t {
    kMonitorDialog_None = 0,
    kMonitorDialog_Overview = 1,
    kMonitorDialog_Users = 2,
    kMonitorDialog_Processes = 3,
    kMonitorDialog_Console = 4,
    kMonitorDialog_Last = 10,
};

// An element of a selection or hidden array that is set: true, or a number
// other than 0 (the window's list writes its selection as numbers).
bool monitor_IsSetElement(const VJSONValue& inValue);

class V8ZMonitorDialog : public VObject, public IMessageable, public I8ZDialogDelegate {
public:
    explicit V8ZMonitorDialog(V8ZMonitor* inMonitor);
    ~V8ZMonitorDialog() override;

    static V8ZMonitorDialog* sInstance;

    // The value controller types the display choice of the main graph
    // (1 to 5) selects.
    static constexpr int32_t kMonitorGraphControllerTypes[5] = {20, 21, 18, 19, 55};

    // On the window's task: shows the page on screen, or opens page 1; true.
    // From any other task: false, nothing shown.
    bool Show(bool inBringToFront);
    void Close();
    // The idle step of the window's process (between commands).
    void Idle();
    // Shows a page (1 to 10; other numbers do nothing).
    void GoToDialogNumber(int32_t inPage);
    V8ZDialog* CreateDialogForIndex(int32_t inPage);
    void SaveOpenCloseState(bool inOpen);
    void SetCurrentGraphTimeLength(int32_t inSeconds);
    void _UpdateUIIfNeeded(bool inForce);
    void _UpdateUIValues(const std::vector<VValueController*>& inValues, bool* outUsersChanged,
                         bool* outProcessesChanged, bool* outConsoleChanged, bool inResearch, bool inSynchronize);
    void _UpdateAddedObjects(const std::map<int32_t, int64_t>& inAdded, bool& outUsersAdded, bool& outProcessesAdded,
                             bool& outConsoleAdded, bool inResearch);
    void _UpdateDeletedObjects(const std::map<int32_t, int64_t>& inDeleted);

    // Searching (the hidden arrays) and the selected rows.
    void SearchStringInDialog(const VString& inText, int32_t inPage, bool inForce);
    void _SearchStringForDialogIndex(int32_t inPage, bool inForce);
    std::vector<int32_t> _GetSelectedLinesIDsVector(const VString& inList, const VString& inIDs,
                                                    const VString& inHidden) const;
    VString _GetSelectedLinesIDInListBox(const VString& inList, const VString& inIDs, const VString& inHidden) const;
    // The row of an ID in an ID array (from 1), -1 when absent.
    int32_t _GetIndexForID(const VString& inArray, int32_t inID) const;
    int32_t _GetIndexForID(const VString& inArray, int32_t inID, std::unordered_map<int32_t, int32_t>* ioIndex) const;
    // The rank of row n among the selected rows 1..n, 0 when not selected.
    int32_t _GetSelectedLineIndex(const VString& inArray, int32_t inRow) const;

    // Actions.
    void _DialogTriggerAction_Message(VString inName);
    static int32_t _GetActionTypeForActionName(const VString& inName);
    // The alert text of a failed request (empty for 0).
    static VString GetActionErrorText(VError inError);
    void _DoTriggerActionErrorAlertIfNeeded(int32_t inAction, VError inError);
    void _ShutdownDialogValidated(int32_t inAction, VValueBag* inChoices);
    // The IDs text of the selected, visible rows that the data model still
    // holds; an alert tells of selected rows whose user or process has gone
    // (nothing is asked of the server for them).
    VString _GetLiveSelectedIDs(const VString& inList, const VString& inIDs, const VString& inHidden, int32_t inAction);
    // The confirmation of an action on users or processes (30: the message
    // to send, asked for; 31, 32, 35: yes or no); true when accepted.
    bool _ConfirmAction(int32_t inAction);

    // What tests and the window side read.
    V8ZDialog* GetPageDialog() const { return fPageDialog; }
    int32_t GetCurrentPage() const { return fCurrentPage; }
    int32_t GetGraphType() const { return fGraphType; }
    int64_t GetDataVersion() const { return fDataVersion; }
    bool IsUIReady() const { return fUIReady; }
    VFormObject_MonitorGraph* GetMainGraph() const { return fMainGraph; }
    VFormObject_MonitorGraph* GetMultiGraph() const { return fMultiGraph; }
    const std::vector<int32_t>& GetSelectedProcessIDs() const { return fSelectedProcessIDs; }
    V8ZMonitor* GetMonitor() const { return fMonitor; }
    VTask* GetWindowTask() const { return fWindowTask; }
    // The last time span asked of the monitor for the main graph (ms).
    void _ProcessGridViewSelectionChanged_Message();
    VSignalT_0& GetSignal_ProcessSelection() { return fProcessSelectionSignal; }

    // The dialog delegate.
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    void DoDialogDestroyed(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    void DoWindowObjectOpened(V8ZDialog* inDialog, const VString& inObjectName, VFormObject* inObject) override;

private:
    void _RunMainWindow();
    // The window's end with its last page: requesters removed, the open
    // state recorded, the window deleted.
    void _TearDown();
    void _SetContextVariables();
    void _InitSpecialFormObjectsForActiveDialog();
    void _PrepareSpecialObjects();
    void _MakeGraphObjects();
    void _ReleaseGraphObjects();
    void _UpdateMainGraphProperties();
    void _FeedGraph(VFormObject_MonitorGraph* inGraph, VValueController* inValue, int32_t inDuration,
                    int32_t inCurveID);
    void _ClearIsNewFlags();
    void _EnsureArray(const VString& inName);
    void _SetDirtyVariable(VValueController* inValue);
    void _WriteRowValue(VValueController* inValue, int32_t inRow, bool inAppend);
    void _FillInvisibilityArray(const VString& inHidden, const VString& inText, const std::vector<VString>& inColumns,
                                int32_t inPage);
    VString _CollectSessionNames(const VString& inList, const VString& inSessions) const;
    void _V8ZMonitorWillDeinit();
    void _V8ZMonitor_WantsToOpenLogFile(VString inPath);
    bool _IsWindowTask() const;
    bool _IsRemoteContext() const;

    std::vector<int32_t> fSelectedProcessIDs;
    int32_t fProcessesStamp = -1;
    bool fProcessesStampChanged = false;
    int32_t fShownProcessCount = 0;
    bool fUIReady = false;
    bool fConnectedToMonitorEnd = false;
    int64_t fDataVersion = 0;
    V8ZDialog* fPageDialog = nullptr;   // one reference
    int32_t fCurrentPage = 0;
    int32_t fFormPage = -1;
    int32_t fSwitching = 0;
    int32_t fLastSearchPage = 0;
    VString fLastSearchText;
    bool fHasSearched = false;
    int32_t fGraphType = 20;
    VFormObject_MonitorGraph* fMainGraph = nullptr;
    bool fMainGraphNeedsStyle = false;
    VFormObject_MonitorGraph* fMultiGraph = nullptr;
    VSignalT_0 fProcessSelectionSignal{VSignal::ESM_ImmediateInSameTask};
    V8ZMonitor* fMonitor = nullptr;   // retained
    VTask* fWindowTask = nullptr;
    uint32_t fLastIdleRefresh = 0;
    uint32_t fLastRefreshTime = 0;
    bool fRefreshedOnce = false;
    // The graph objects of the page on screen, over their own records.
    std::vector<std::unique_ptr<VFormObject_MonitorGraph>> fGraphObjects;
    std::vector<obj**> fGraphRecords;
    // The graph objects of the window that shows the page, when one does:
    // they are fed instead of the page's own, and drawn again after each
    // feed. The window owns them; they go with the page.
    std::vector<VFormObject_MonitorGraph*> fWindowGraphs;
    // Row of each ID, by ID array (checked at each use, rebuilt when stale).
    mutable std::unordered_map<VString, std::unordered_map<int32_t, int32_t>, hash_VString, hash_VString::equal_to>
        fRowIndex;
};

}   // namespace ovak
