// The pseudo-resource manager: the chain of open stores that look-ups walk
// (most recently added first, from the current one), the list of every
// store for operations that start from a handle, the process-wide registry
// that numbers stores, and the change listeners with their per-process
// message queues.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "platform/core/VCriticalSection.h"
#include "resources/CPseudoResContainer.h"

namespace ovak {

class CDB8ZBase;
class CPseudoResDB8Z;
class CPseudoResFile;
class CPseudoResClientServer;
class IPseudoResServerLink;
class VUUID;

using ResChangeCallback = void (*)(uint32_t inType, int32_t inID, int16_t inKind);

// Thread rule: any task may call; the lock guards the chain, the open list
// and the remote map, and is taken before any store's own lock.
class CPseudoResManager : public VObject {
public:
    CPseudoResManager() = default;
    ~CPseudoResManager() override = default;

    // Creates the application's manager in g_resManager (once).
    static void InitManager();

    // Chain walks.
    char** GetRes(uint32_t inType, int32_t inID, int16_t* outError);
    int32_t GetResID(uint32_t inType, const VString& inName);
    [[nodiscard]] int16_t GetResName(uint32_t inType, int32_t inID, VString& outName);
    [[nodiscard]] int16_t SetResName(uint32_t inType, int32_t inID, const VString& inName);
    int32_t GetResSize(uint32_t inType, int32_t inID);
    char** GetResConnect(uint32_t inType, int32_t inID);
    CPseudoResContainer* FindID(uint32_t inType, int32_t inID);
    [[nodiscard]] int16_t RemoveResource(uint32_t inType, int32_t inID);
    [[nodiscard]] int16_t GetResStamp(uint32_t inType, int32_t inID, uint32_t& outStamp);
    bool GetResModificationTime(uint32_t inType, int32_t inID, VTime& outTime);
    // The current container only.
    [[nodiscard]] int16_t AddRes(char** inHandle, uint32_t inType, int32_t inID, bool inChanged);
    std::vector<int32_t>* GetResIDList(uint32_t inType);
    int32_t CountRes(uint32_t inType);

    // Open-list walks (by handle).
    CPseudoResContainer* FindRes(char** inHandle);
    CPseudoResContainer* HomeRes(char** inHandle) { return FindRes(inHandle); }
    [[nodiscard]] int16_t WriteResource(char** inHandle);
    bool GetResInfo(char** inHandle, int32_t* outID, uint32_t* outType);
    bool ReloadRes(char** inHandle);
    bool HLockRes(char** inHandle) { return _Action(inHandle, 1); }
    bool HUnlockRes(char** inHandle) { return _Action(inHandle, 2); }
    bool HPurgeRes(char** inHandle) { return _Action(inHandle, 3); }
    bool HUnpurgeRes(char** inHandle) { return _Action(inHandle, 4); }
    bool DetachRes(char** inHandle) { return _Action(inHandle, 5); }

    // The chain.
    void AddResFile(CPseudoResContainer* inContainer);
    void SetCurFile(CPseudoResContainer* inContainer);
    void RemoveFile(CPseudoResContainer* inContainer);
    void SetDBResFalse(CPseudoResContainer* inContainer);
    CPseudoResContainer* GetCurFile() const { return fCurrent; }
    CPseudoResContainer* GetFirstFile() const { return fFirst; }
    CPseudoResContainer* GetDBRes() const { return fDatabase; }

    // The open list.
    void ResFileCreated(CPseudoResContainer* inContainer);
    void ResFileClosed(CPseudoResContainer* inContainer);
    size_t CountOpenFiles() const;

    // Stores mirroring a server's files, by server file number.
    void RegisterRemoteFile(CPseudoResClientServer* inStore);
    void UnregisterRemoteFile(CPseudoResClientServer* inStore);
    CPseudoResClientServer* FindRemoteFileByServerFileID(int16_t inFileID);

    // The process-wide registry (numbers from 1; freed numbers come back).
    static int16_t RegisterResContainer(CPseudoResContainer* inContainer);
    static void UnregisterResContainer(CPseudoResContainer* inContainer);
    static CPseudoResContainer* FindFileByID(int16_t inNumber);

    // Opens the table store of a structure (in the chain); null on failure.
    CPseudoResDB8Z* OpenDB8Z(VFile* inFile, CDB8ZBase* inBase, bool inReadOnly);
    // Opens a resource-map file read-only, in the chain; 0 or the store's
    // code (*outStore null).
    [[nodiscard]] int16_t OpenLegacyFile(VFile* inFile, CPseudoResFile** outStore);
    // Asks the server for its resource files and opens their client store.
    [[nodiscard]] int16_t OpenFileOnServer(IPseudoResServerLink* inLink, VFile* inFile, const VUUID& inUUID,
                                           CPseudoResClientServer** outContainer);

private:
    bool _Action(char** inHandle, int16_t inAction);

    mutable VCriticalSection fLock;
    CPseudoResContainer* fCurrent = nullptr;
    CPseudoResContainer* fFirst = nullptr;
    CPseudoResContainer* fDatabase = nullptr;
    std::vector<CPseudoResContainer*> fOpen;
    std::map<int16_t, CPseudoResClientServer*> fRemote;
};

extern CPseudoResManager* g_resManager;

// One listener: a callback for a type in a process.
class VResListenerArray : public VObject {
public:
    struct ResListener {
        uint32_t fType;
        ResChangeCallback fCallback;
        int32_t fProcess;
    };
    std::vector<ResListener> fListeners;
    static VResListenerArray sListeners;
};

// The queue of change messages of one process (first in, first out).
class VResMessageArray : public VObject {
public:
    struct Message {
        ResChangeCallback fCallback;
        uint32_t fType;
        int32_t fID;
        int16_t fKind;
    };
    void AddMessage(ResChangeCallback inCallback, uint32_t inType, int32_t inID, int16_t inKind);
    void CheckMessages();
    size_t CountMessages() const { return fMessages.size(); }

    std::deque<Message> fMessages;
};

// Registers the callback for the type in the current process (a second
// registration of the same type and callback only moves it).
void AddListener(uint32_t inType, ResChangeCallback inCallback);
void DelListener(uint32_t inType, ResChangeCallback inCallback);
// Queues the change in every process that listens to the type.
void NotifyResChanged(uint32_t inType, int32_t inID, int16_t inKind);
// Runs the queued messages of the current process (nothing outside one).
void CheckResMessages();
// Forgets the queue and the listeners of a process that ends.
void DeinitResMessages(VResMessageArray** ioQueue, int32_t inProcess);

namespace resdetail {
// The same for an explicit process number (the forms above use the
// current process's).
void AddListenerForProcess(uint32_t inType, ResChangeCallback inCallback, int32_t inProcess);
void CheckResMessagesOfProcess(int32_t inProcess);
// The queue of a process (made on the first message); the caller holds
// nothing after the call.
size_t CountPendingMessages(int32_t inProcess);
// How a notification learns that a process exists; the default asks the
// process manager.
using ProcessExistsProc = bool (*)(int32_t inProcess);
void SetProcessExistsProc(ProcessExistsProc inProc);
}  // namespace resdetail

}  // namespace ovak
