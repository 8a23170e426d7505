// The monitor's delegate on a remote client: every action becomes an
// action request (85) to the server, which carries it out with its own
// monitor and local delegate. Log files are described by the server and
// copied into the client's log folder; a compaction is prepared by a
// restart request whose shutdown the client then cancels, after which it
// asks for the compaction (the server tells the client when it is done).
// Names of files the server describes are taken only when they are plain
// names (no separator, no ".."), and at most kMaxDescribedFiles of them.
// Thread rule: every operation runs on the monitor task, which waits for
// each answer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "design/monitor/detail/I8ZMonitorDelegate.h"

namespace ovak {

class V8ZDatabase_application;
class VRemoteFileInfo;
class VValueBag;

// The stamp of a reply bag's modification time, in milliseconds since
// 1970 (0 when absent).
int64_t monitor_ReadModTime(const VValueBag& inBag, const char* inKey);
// Whether a name the server gave is a plain file name.
bool monitor_IsPlainFileName(const VString& inName);
// The files of a request-logs description (fileCount and the numbered
// keys), at most kMaxDescribedFiles, plain names only.
constexpr int32_t kMaxDescribedFiles = 1000;
std::vector<VRemoteFileInfo> monitor_ReadDescribedFiles(const VValueBag& inBag);

// The monitor's requests share the database's connection: one at a time,
// whichever task sends (the wait gives the run token up).
std::unique_lock<std::mutex> monitor_LockRemoteRequests();

// The client's quit-from-server moments (see the server shutdown handler's
// observer), and its request that cancels the server's shutdown (94).
void monitor_SetClientQuitFromServerHandler(std::function<void(bool* ioMayQuit)> inHandler);
[[nodiscard]] VError monitor_SendCancelShutdownServerRequest(V8ZDatabase_application* inApp);

class V8ZMonitorRemoteDelegate : public I8ZMonitorDelegate {
public:
    explicit V8ZMonitorRemoteDelegate(V8ZMonitor* inMonitor);
    ~V8ZMonitorRemoteDelegate() override;

    void SetMonitor(V8ZMonitor* inMonitor) override;
    void StartStopPublish8ZServer(bool, VValueController_ProgressIndicator*, VTask*) override;
    void StartSQLServer(bool, VValueController_ProgressIndicator*, VTask*) override;
    void StartStopHTTPServer(bool, VValueController_ProgressIndicator*, VTask*) override;
    void AcceptRejectWebRequests(bool, VValueController_ProgressIndicator*, VTask*) override;
    void AcceptRejectSOAPRequests(bool, VValueController_ProgressIndicator*, VTask*) override;
    void ClearWebCache(bool, VValueController_ProgressIndicator*, VTask*) override;
    void VerifyRecordsAndIndexes(VTask*) override;
    void VerifyApplication(VTask*) override;
    void OpenVerifyLog(bool, VValueController_ProgressIndicator*, VTask*, VFile** outFile) override;
    void CompactData(VTask* inTask, VValueBag& ioBag) override;
    void OpenCompactLog(bool, VValueController_ProgressIndicator*, VTask*, VFile** outFile) override;
    void RestartDatabase(V8ZServer*, VValueBag& ioBag) override;
    void LaunchBackup(bool, VValueController_ProgressIndicator*, VTask*) override;
    void StartStopRequestLog(bool, VValueController_ProgressIndicator*, VTask*) override;
    void FetchRequestLogs(bool, VValueController_ProgressIndicator*, VTask*) override;
    void UserSendMessage(V8ZServer*, VValueBag& ioBag) override;
    void UserDisconnect(V8ZServer*, VValueBag& ioBag) override;
    void KillProcesses(V8ZServer*, VValueBag& ioBag) override;
    void PauseProcesses(V8ZServer*, VValueBag& ioBag) override;
    void RunProcesses(V8ZServer*, VValueBag& ioBag) override;
    void DebugProcesses(V8ZServer*, VValueBag&) override {}
    bool IsLocalDelegate() const override { return false; }
    bool IsRemoteDelegate() const override { return true; }
    bool GetSimpleMultiTaskBlocker(int32_t* outAction) const override;

    // Tells the server that the user stopped the progress window.
    void HandleUserCanceledProgressIndicator() const;
    // The compaction handshake (see CompactData): ioMayQuit given, the
    // server is shutting down and asks whether to quit; null, the shutdown
    // was cancelled.
    void _Signaled_QuitFromServer(bool* ioMayQuit);
    uint16_t GetCompactionStage() const { return fCompactionStage.load(); }

    // Request 85 with no bag, or with the bag; whether the request and the
    // action succeeded. The reply after its error stays in *outReply when
    // asked for (a bag flag and a bag).
    bool _SendActionToServerWithNoValueBag(int32_t inAction, int32_t inSourceID, VValueBag* outReply = nullptr) const;
    bool _SendActionToServerWithValueBag(int32_t inAction, const VValueBag& inBag) const;
    bool _SendActionRequest(int32_t inAction) const;

private:
    void _OpenLog(int32_t inKind, VFile** outFile);
    int32_t _ProgressSourceID() const;

    V8ZMonitor* fMonitor = nullptr;   // retained
    std::atomic<uint16_t> fCompactionStage{0};
};

}   // namespace ovak
