// The method catalogue of one open database: the project methods with their
// identifiers, names, trash state and attributes, behind one interface for
// the project kind (VMethodList_json, method files) and the binary kind.
// Callers ask for VMethodInfo objects and walk them with VMethodListIterator.
// Thread rule: lookups from any process; edits are serialized between
// processes by the project method list lock (the editing gate below).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "values/context/VMethodInfo.h"

namespace ovak {

class V8ZDatabase;
class V8ZUserLock;

// Property flags of ApplyFlagsToAllMethodsStartingWith.
enum EMethodPropertyFlag : int32_t {
    eMethodProperty_Invisible = 1,
    eMethodProperty_PublishedWeb = 2,
    eMethodProperty_PublishedSoap = 3,
    eMethodProperty_PublishedWsdl = 4,
    eMethodProperty_Shared = 5,
    eMethodProperty_PublishedSql = 7,
    eMethodProperty_ExecutedOnServer = 8,
};

// The attribute key a flag sets; empty for a flag without one.
VString MethodPropertyFlagToString(int32_t inFlag);

class VMethodList : public VObject {
public:
    VMethodList(V8ZDatabase* inDatabase, bool inEditable) : fDatabase(inDatabase), fEditable(inEditable) {}
    ~VMethodList() override = default;

    virtual VMethodInfo* RetainMethodInfo(int32_t inID) const = 0;
    virtual VMethodInfo* RetainMethodInfo(const VString& inName) const = 0;
    virtual int32_t GetMethodIDFromName(const VString& inName) const = 0;
    // Slots of the list, removed ones included.
    virtual int32_t GetCount() const = 0;
    [[nodiscard]] virtual bool Remove(int32_t inID, V8ZUserLock* inLock) = 0;
    virtual bool GetMethodName(int32_t inID, VString& outName) const = 0;
    [[nodiscard]] virtual bool SetMethodName(int32_t inID, const VString& inName, V8ZUserLock* inLock) = 0;
    [[nodiscard]] virtual bool AddMethod(int32_t inID, const VString& inName, VJSONObject* inAttributes,
                                         V8ZUserLock* inLock) = 0;
    [[nodiscard]] virtual bool SetMethodAttributes(int32_t inID, VJSONObject* inAttributes, V8ZUserLock* inLock) = 0;
    [[nodiscard]] virtual bool SetMethodTrashed(int32_t inID, const VString& inName, bool inTrashed,
                                                V8ZUserLock* inLock) = 0;
    virtual void GetCompilerMethods(std::vector<int32_t>& outIDs) const = 0;
    virtual bool ApplyFlagsToAllMethodsStartingWith(int32_t inFlag, bool inValue, const VString& inPattern,
                                                    std::vector<int32_t>* outIDs) = 0;
    virtual bool Reload() { return false; }
    virtual bool HasAtLeastOneExportedMethod() const = 0;
    virtual void GetRemoteMethods(std::vector<int32_t>& outIDs) const = 0;
    // Infos retained for the caller.
    virtual void GetRESTMethods(int16_t inTable, std::vector<VMethodInfo*>& outInfos) const = 0;
    virtual bool ClearRESTForTable(int16_t inTable) = 0;
    virtual void _Save() = 0;
    // Slot n (1-based); null for a removed slot or outside the list.
    virtual VMethodInfo* RetainNthMethodInfo(int32_t inN) const = 0;
    // The first shared method at or after slot ioN; ioN is left on it.
    virtual VMethodInfo* RetainExportedMethodInfo(int32_t& ioN) const = 0;

    V8ZDatabase* GetDatabase() const { return fDatabase; }
    bool IsEditable() const { return fEditable; }

protected:
    V8ZDatabase* fDatabase;
    bool fEditable;
};

// Walks the methods of one list (slot order, removed slots skipped).
class VMethodListIterator : public VObject {
public:
    explicit VMethodListIterator(VMethodList* inList);
    ~VMethodListIterator() override;
    VMethodInfo* GetCurrent() const { return fCurrent; }
    void _Next();

private:
    VMethodList* fList;
    int32_t fPosition = 0;
    VMethodInfo* fCurrent = nullptr;
};

}  // namespace ovak
