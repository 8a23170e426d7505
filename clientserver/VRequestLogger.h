// The request log of the open host database: one tab-separated line per
// request between client and server and per message worth keeping, in the
// requests file "8ZRequestsLog_<n>.txt", beside the process information
// file "8ZRequestsLog_ProcessInfo_<n>.txt" that describes each engine
// context (one per process) once, by index. Both grow in numbered pieces;
// an optional XML description lists the pieces of one log session.
// Thread rule: every operation that touches the files or the entries takes
// the logger's lock; IsEnable reads two flags without it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "clientserver/files/V8ZRemoteFiles.h"
#include "opening/host/IRequestLogControl.h"
#include "platform/core/VObject.h"
#include "platform/core/VSplitableLogFile.h"
#include "platform/core/VString.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class CDB8ZBaseContext;
class V8ZDatabase;

// How the engine and the network layer write to the request log.
class IRequestLogger {
public:
    virtual ~IRequestLogger() = default;
    // A request line; its sequence number, -1 when the log is not open.
    virtual int64_t Log(uint32_t inComponent, CDB8ZBaseContext* inContext, int32_t inRequest, int32_t inBytesIn,
                        int32_t inBytesOut, uint64_t inServerDuration, uint64_t inWriteDuration, uint32_t inRTT) = 0;
    // A message line; with inCleanBreaks tabs and carriage returns become blanks.
    virtual int64_t Log(uint32_t inComponent, CDB8ZBaseContext* inContext, const VString& inMessage, int32_t inValue,
                        bool inCleanBreaks, const VUUID& inUUID) = 0;
    virtual int64_t Log(uint32_t inComponent, CDB8ZBaseContext* inContext, const char* inMessage, int32_t inValue,
                        const VUUID& inUUID) = 0;
    virtual void LogTablesReadOnlyStates(const std::vector<uint8_t>& inBits, CDB8ZBaseContext* inContext) = 0;
    virtual bool IsEnable() const = 0;
};

enum ERequestsLogKind : int32_t {
    eRequestsLog_Requests = 0,
    eRequestsLog_ProcessInfo = 1,
};

// One engine context as the process information file describes it.
struct VRequestLoggerProcessInfo {
    int32_t fIndex = 0;
    VUUID fContextUUID;
    bool fIsRemoteContext = false;
    std::string fSystemID;
    int32_t fRemoteProcessID = 0;
    int32_t fServerProcessID = -1;
    int32_t fServerProcessUniqueID = -1;
    VString fProcessName;
    VString fHostName;
    VString fUserName;
    VUUID fUserUUID;
    int32_t fClientConnectionID = -1;
    int32_t fClientID = -1;
    VUUID fConnectionUUID;
    VString fClientIP;
    int32_t fHostType = 0;
    bool fLogged = false;
    void ReadExtraData(const VValueBag& inExtraData);
};

class VRequestLogger : public VObject, public IRequestLogger, public IRequestLogControl {
public:
    // The log of the database, in the folder given (created when the log
    // starts).
    VRequestLogger(V8ZDatabase* inDatabase, const VString& inFolderPath);
    ~VRequestLogger() override;

    void StartLog(int32_t inNumber);
    void StartLog();
    void StopLog() override;
    void SetLogMaxNumberToKeep(uint32_t inCount) override;
    bool IsLogging() const override { return IsEnable(); }
    void RestartLog(int32_t inNumber) override;
    // Tabs and carriage returns of the message become blanks, so that the
    // line keeps its columns.
    void LogMessage(uint32_t inComponent, CDB8ZBaseContext* inContext, const VString& inMessage) override
    {
        (void)Log(inComponent, inContext, inMessage, 0, true, VUUID());
    }
    // The size past which a file moves on to its next piece.
    void SetLogMaxSize(uint64_t inBytes);
    void SetDescriptionEnabled(bool inOn) { fDescriptionOn = inOn; }
    bool IsEnable() const override { return fEnabled.load() && fOpen.load(); }
    int32_t GetLogNumber() const override;

    int64_t Log(uint32_t inComponent, CDB8ZBaseContext* inContext, int32_t inRequest, int32_t inBytesIn,
                int32_t inBytesOut, uint64_t inServerDuration, uint64_t inWriteDuration, uint32_t inRTT) override;
    int64_t Log(uint32_t inComponent, CDB8ZBaseContext* inContext, const VString& inMessage, int32_t inValue,
                bool inCleanBreaks, const VUUID& inUUID) override;
    int64_t Log(uint32_t inComponent, CDB8ZBaseContext* inContext, const char* inMessage, int32_t inValue,
                const VUUID& inUUID) override;
    void LogTablesReadOnlyStates(const std::vector<uint8_t>& inBits, CDB8ZBaseContext* inContext) override;

    static void BuildLogFileName(ERequestsLogKind inKind, int32_t inNumber, VString& outName);
    bool HasLogsFiles(int32_t inNumber) const override;
    int64_t GetStartStamp() const override { return fStartStamp.load(); }
    void GetLogsFileInfos(std::vector<VRemoteFileInfo>& outInfos, int32_t inNumber) const;
    // The description file of the current log number (its full path).
    std::string GetDescriptionPath() const;

private:
    int64_t _LogMessage(uint32_t inComponent, CDB8ZBaseContext* inContext, const std::string& inMessage,
                        int32_t inValue);
    void _CheckLogSize();
    int32_t _GetProcessInfoIndex(CDB8ZBaseContext* inContext);
    void _WriteHeaderFirstLine(VSplitableLogFile& ioFile);
    void _WriteRequestLogHeader();
    void _WriteProcessInfoHeader();
    bool _CreateLogDescription();
    void _InitLogDescription();
    void _AddFileToDescription(bool inRequests, const std::string& inName);
    void _WriteLogDescription();
    void _WriteProcessInfoLine(VRequestLoggerProcessInfo& ioInfo, CDB8ZBaseContext* inContext);

    V8ZDatabase* fDatabase;
    std::string fFolder;
    std::atomic<bool> fEnabled{true};
    std::atomic<bool> fDescriptionOn{false};
    std::atomic<bool> fOpen{false};
    std::atomic<int64_t> fStartStamp{0};
    int32_t fLogNumber = 1;
    mutable std::mutex fLock;
    std::unique_ptr<VSplitableLogFile> fRequests;
    std::unique_ptr<VSplitableLogFile> fProcessInfo;
    uint32_t fMaxToKeep = 0;
    uint64_t fMaxSize = 10u * 1024u * 1024u;
    bool fDescriptionOpen = false;
    VRefPtr<VValueBag> fDescription;
    int32_t fProcessInfoCounter = 0;
    std::string fSessionID;
    std::map<CDB8ZBaseContext*, VRequestLoggerProcessInfo> fProcessInfos;
};

// The logger the client's requests are written to (not owned; null: none).
void clientserver_SetRequestLogger(IRequestLogger* inLogger);
IRequestLogger* clientserver_GetRequestLogger();

}   // namespace ovak
