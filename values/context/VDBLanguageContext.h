// The language context of a process, as far as the value library needs it
// so far: the owner context, the collator of the database for Unicode text
// comparisons, the dates-in-objects setting, the database's setting for
// times in milliseconds, the formula-evaluation counter, the default table
// of the process and the database context attached to it. The interpreter
// fills in the rest of this class.
// Thread rule: a context belongs to its process's task.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/VIntlMgr.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

class VDBBaseContext;
class VDBLanguageServices;

class V8ZPointer;

class VDBLanguageContext {
public:
    VDBLanguageContext();
    explicit VDBLanguageContext(VDBLanguageContext* inOwner);
    VDBLanguageContext(const VDBLanguageContext&) = delete;
    VDBLanguageContext& operator=(const VDBLanguageContext&) = delete;
    ~VDBLanguageContext();

    // The context that owns this one (itself when none).
    VDBLanguageContext* GetParentOwner() { return fOwner != nullptr ? fOwner : this; }
    const VDBLanguageContext* GetParentOwner() const { return fOwner != nullptr ? fOwner : this; }

    // The database's collator (null: the process's current one).
    const ovak::VIntlMgr* GetCollator() const { return GetParentOwner()->fCollator; }
    void SetCollator(const ovak::VIntlMgr* inCollator) { fCollator = inCollator; }

    // Dates in objects: 0 as strings in UTC, 1 as strings in local time,
    // 2 as date values. A context without its own setting takes its owner's.
    int32_t GetDatesInObjects() const
    {
        return fDatesInObjects >= 0 || fOwner == nullptr ? fDatesInObjects : fOwner->GetDatesInObjects();
    }
    void SetDatesInObjects(int32_t inSetting) { fDatesInObjects = inSetting; }

    // The process's default table (0: none), kept by the owner context
    // from its setting to its clearing or the end of the process. It was set
    // while the process used the database context inBase: taken with another
    // one (the process went to another database) there is none.
    int16_t GetDefaultTable(const void* inBase) const
    {
        const VDBLanguageContext* owner = GetParentOwner();
        return owner->fDefaultTableBase == inBase ? owner->fDefaultTable : int16_t(0);
    }
    void SetDefaultTable(int16_t inTable, const void* inBase)
    {
        VDBLanguageContext* owner = GetParentOwner();
        owner->fDefaultTable = inTable;
        owner->fDefaultTableBase = inTable != 0 ? inBase : nullptr;
    }

    // The database setting: times written to JSON in milliseconds.
    bool GetTimesInMilliseconds() const { return GetParentOwner()->fTimesInMilliseconds; }
    void SetTimesInMilliseconds(bool inOn) { fTimesInMilliseconds = inOn; }

    // The options proposed to data sources of the process: 0x200 (dates as
    // strings), 0x220 (in local time) or 4 by the dates-in-objects setting,
    // plus 0x400 when times go to JSON in milliseconds.
    uint32_t DefaultDataSourceOptions() const
    {
        int32_t mode = GetDatesInObjects();
        uint32_t options = mode == 0 ? 0x200u : mode == 1 ? 0x220u : 4u;
        return options | (GetTimesInMilliseconds() ? 0x400u : 0u);
    }
    // The value-to-JSON conversion options of the process: 2, 3 or 0 by the
    // dates-in-objects setting, plus 4 for times in milliseconds.
    uint32_t DefaultCVToJSONOptions() const
    {
        int32_t mode = GetDatesInObjects();
        uint32_t options = mode == 0 ? 2u : mode == 1 ? 3u : 0u;
        return options | (GetTimesInMilliseconds() ? 4u : 0u);
    }

    // The interpreter's services of this context (variables, formulas);
    // a context without its own uses its owner's. Null when none is installed.
    VDBLanguageServices* GetServices() const
    {
        return fServices != nullptr || fOwner == nullptr ? fServices : fOwner->GetServices();
    }
    void SetServices(VDBLanguageServices* inServices) { fServices = inServices; }

    // The database context attached to this very context (not its owner's),
    // or null. The database layer attaches it and holds its reference
    // (database/VDBDatabaseContext.h); nothing here dereferences it.
    VDBBaseContext* GetAttachedBaseContext() const { return fBaseContext; }
    void SetAttachedBaseContext(VDBBaseContext* inBaseContext) { fBaseContext = inBaseContext; }

    // The process's communication channel (its serial port or document,
    // time-out and character sets; Sources/CoreRuntime/detail/VProcessChannel.h),
    // kept retained by the owner context and released with it.
    ovak::IRefCountable* GetChannelState() const { return GetParentOwner()->fChannelState; }
    void SetChannelState(ovak::IRefCountable* inState)
    {
        VDBLanguageContext* owner = GetParentOwner();
        if (inState != nullptr)
            inState->Retain();
        if (owner->fChannelState != nullptr)
            owner->fChannelState->Release();
        owner->fChannelState = inState;
    }

    // The process's logged-in LDAP client (platform/network/VLDAPClient.h),
    // kept retained by the owner context; null before a login and after the
    // logout. Retain gives one more reference to the caller.
    ovak::IRefCountable* RetainLDAPClient() const
    {
        ovak::IRefCountable* client = GetParentOwner()->fLDAPClient;
        if (client != nullptr)
            client->Retain();
        return client;
    }
    void SetLDAPClient(ovak::IRefCountable* inClient)
    {
        VDBLanguageContext* owner = GetParentOwner();
        if (inClient != nullptr)
            inClient->Retain();
        if (owner->fLDAPClient != nullptr)
            owner->fLDAPClient->Release();
        owner->fLDAPClient = inClient;
    }

    // The process's SOAP client (soap/detail/VSOAPClient.h), kept retained by the
    // owner context from its first use to the end of the process. Retain
    // gives one more reference to the caller; null before the first use.
    ovak::IRefCountable* RetainSOAPClient() const
    {
        ovak::IRefCountable* client = GetParentOwner()->fSOAPClient;
        if (client != nullptr)
            client->Retain();
        return client;
    }
    void SetSOAPClient(ovak::IRefCountable* inClient)
    {
        VDBLanguageContext* owner = GetParentOwner();
        if (inClient != nullptr)
            inClient->Retain();
        if (owner->fSOAPClient != nullptr)
            owner->fSOAPClient->Release();
        owner->fSOAPClient = inClient;
    }

    // The arrays a SOAP client sent, stored into their variables before the
    // published method runs, kept by the owner context as their storage
    // handles (only compared, never dereferenced). The method's first
    // declaration of such an array declares it and keeps the client's
    // elements: it takes the array off the list, so any later declaration
    // resizes it as usual. The list is emptied when the call ends.
    void AddReceivedArray(const void* inStorage)
    {
        if (inStorage != nullptr)
            GetParentOwner()->fReceivedArrays.push_back(inStorage);
    }
    bool TakeReceivedArray(const void* inStorage)
    {
        std::vector<const void*>& arrays = GetParentOwner()->fReceivedArrays;
        for (auto it = arrays.begin(); it != arrays.end(); ++it) {
            if (*it == inStorage) {
                arrays.erase(it);
                return true;
            }
        }
        return false;
    }
    void ClearReceivedArrays() { GetParentOwner()->fReceivedArrays.clear(); }

    // The formula-evaluation counter, kept by the owner context: how many
    // runs of a formula over records (queries, formula application,
    // selection to objects) are under way in the process. While it is above
    // 0, commands that would open a modal dialog are refused.
    int32_t GetFormulaEvaluationCounter() const { return GetParentOwner()->fFormulaEvaluations; }
    void IncrementFormulaEvaluationCounter() { ++GetParentOwner()->fFormulaEvaluations; }
    void DecrementFormulaEvaluationCounter()
    {
        VDBLanguageContext* owner = GetParentOwner();
        if (owner->fFormulaEvaluations > 0)
            --owner->fFormulaEvaluations;
    }

    // The flattened form of a variable reference that travels in value
    // buffers and streams. The base form is the scope byte followed by the
    // name as a Pascal string (inSwap does not change it); an anonymous value
    // (scope 3) has an empty name. Returns the number of bytes written to
    // outBytes, or -1 when they do not fit in inRoom.
    int FlattenVariableName(uint8_t inScope, const unsigned char* inName, bool /*inSwap*/, unsigned char* outBytes,
                            int inRoom) const
    {
        int length = inName != nullptr ? inName[0] : 0;
        if (length + 2 > inRoom)
            return -1;
        outBytes[0] = inScope;
        outBytes[1] = uint8_t(length);
        if (length > 0)
            std::memcpy(outBytes + 2, inName + 1, size_t(length));
        return length + 2;
    }
    // Reads a flattened reference from at most inAvailable bytes: the scope
    // (0 to 3), the name (a Pascal string into a 256-byte buffer) and the
    // bytes used. False when the bytes do not hold a whole reference.
    bool UnflattenVariableName(const unsigned char* inBytes, int inAvailable, bool /*inSwap*/, int* outUsed,
                               uint8_t* outScope, unsigned char* outName) const
    {
        if (inBytes == nullptr || inAvailable < 2 || inBytes[0] > 3 || inBytes[1] + 2 > inAvailable)
            return false;
        *outScope = inBytes[0];
        std::memcpy(outName, inBytes + 1, size_t(inBytes[1]) + 1);
        *outUsed = inBytes[1] + 2;
        return true;
    }

    // The process variables a form context made for its objects that name
    // no variable (inContextID: the form context's identifier, not 0). They
    // are removed with their values when that form context goes.
    void AddTemporaryVariable(uint32_t inContextID, const unsigned char* inName)
    {
        if (inContextID != 0 && inName != nullptr && inName[0] != 0)
            fTemporaryVariables.emplace_back(inContextID,
                                             std::string(reinterpret_cast<const char*>(inName), inName[0] + 1));
    }
    void RemoveTemporaryVariables(uint32_t inContextID);
    // The same for a context that may have ended before the form context
    // (a process's loop context goes before its modeless dialogs close):
    // nothing when inContext no longer lives.
    static void RemoveTemporaryVariablesIfAlive(VDBLanguageContext* inContext, uint32_t inContextID);
    size_t CountTemporaryVariables() const { return fTemporaryVariables.size(); }

    // Self while a method of the form runs: the pointer of the object's
    // variable (null: nil) and the object's name, pushed and popped around
    // each method (a form method pushes nil and no name). The innermost
    // entry is the current one. The name is kept rather than the object, so
    // that an object gone during its own method leaves nothing dangling.
    void PushSelf(V8ZPointer* inPointer, const ovak::VString& inName);
    void PopSelf();
    bool HasSelf() const { return !fSelf.empty(); }
    V8ZPointer* GetSelfPointer() const { return fSelf.empty() ? nullptr : fSelf.back().first; }
    const ovak::VString& GetSelfName() const;

private:
    // Pointers held with one reference each.
    std::vector<std::pair<V8ZPointer*, ovak::VString>> fSelf;
    // Form context identifier and Pascal name of each temporary variable.
    std::vector<std::pair<uint32_t, std::string>> fTemporaryVariables;
    std::vector<const void*> fReceivedArrays;   // storage handles, only compared
    VDBLanguageServices* fServices = nullptr;
    VDBLanguageContext* fOwner = nullptr;
    VDBBaseContext* fBaseContext = nullptr;   // one reference, held for the database layer
    ovak::IRefCountable* fChannelState = nullptr;   // one reference
    ovak::IRefCountable* fLDAPClient = nullptr;     // one reference
    ovak::IRefCountable* fSOAPClient = nullptr;     // one reference
    const ovak::VIntlMgr* fCollator = nullptr;
    int32_t fDatesInObjects = -1;
    int32_t fFormulaEvaluations = 0;
    bool fTimesInMilliseconds = false;
    int16_t fDefaultTable = 0;
    const void* fDefaultTableBase = nullptr;   // not dereferenced: only compared
};

// Raises the formula-evaluation counter of a context's owner for a scope
// (nothing without context).
class StFormulaEvaluation {
public:
    explicit StFormulaEvaluation(VDBLanguageContext* inContext) : fContext(inContext)
    {
        if (fContext != nullptr)
            fContext->IncrementFormulaEvaluationCounter();
    }
    ~StFormulaEvaluation()
    {
        if (fContext != nullptr)
            fContext->DecrementFormulaEvaluationCounter();
    }
    StFormulaEvaluation(const StFormulaEvaluation&) = delete;
    StFormulaEvaluation& operator=(const StFormulaEvaluation&) = delete;

private:
    VDBLanguageContext* fContext;
};
