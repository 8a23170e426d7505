// A read-only view of one project method of a catalogue: its identifier,
// name, trash state and attributes (visibility, publication to the web,
// SOAP, SQL and REST, execution on the server, thread safety, sharing with
// components). The catalogue (VMethodList) hands them out; the processes,
// the interpreter and the language pass them around and read them.
// Thread rule: a retained info is a snapshot and is only read.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class VJSONObject;
class VMethodList;
class VSecurityToken;

// REST exposure of a method.
enum EMethodRESTMode : uint8_t {
    eMethodREST_None = 0,
    eMethodREST_Table = 1,
    eMethodREST_CurrentRecord = 2,
    eMethodREST_CurrentSelection = 3,
};

// Thread safety of a method.
enum EMethodThreadSafety : uint8_t {
    eMethodThread_Indifferent = 0,
    eMethodThread_Incapable = 1,
    eMethodThread_Capable = 2,
};

class VMethodInfo : public VObject, public IRefCountable {
public:
    explicit VMethodInfo(VMethodList* inList = nullptr) : fMethodList(inList) {}
    ~VMethodInfo() override = default;

    virtual void GetName(VString& outName) const = 0;
    // False for a trashed method; otherwise true when inIgnoreInvisibleFlag,
    // else whether the method is not marked invisible.
    virtual bool IsVisible(bool inIgnoreInvisibleFlag) const = 0;
    virtual bool Is8ZActionAllowed() const = 0;

    virtual int32_t GetID() const { return 0; }
    virtual bool GetInvisibleFlag() const { return false; }
    virtual bool IsTrashed() const { return false; }
    virtual bool IsWebService() const { return false; }
    virtual bool IsPublishedInWSDL() const { return false; }
    virtual bool IsExported() const { return false; }
    virtual bool IsSQLCallable() const { return false; }
    virtual bool IsRemote() const { return false; }
    virtual uint8_t GetRESTMode() const { return eMethodREST_None; }
    virtual int16_t GetRESTTable() const { return 0; }
    virtual uint8_t GetThreadSafety() const { return eMethodThread_Indifferent; }
    // Whether the user of the token (null: the current user) may run the
    // method; every method may run until the database grants rights.
    virtual bool IsAllowed(VSecurityToken* inToken = nullptr) const { return true; }
    virtual int32_t GetCodePass() const { return 0; }
    virtual int32_t GetModifPass() const { return 0; }
    // The attributes object (retained for the caller), or null.
    virtual VJSONObject* RetainAttributes() const { return nullptr; }

    VMethodList* GetMethodList() const { return fMethodList; }
    // The name begins with "Compiler" (letter case and accents ignored).
    bool IsCompilerMethod() const
    {
        VString name;
        GetName(name);
        return name.BeginsWith(VString("Compiler"), false);
    }
    int32_t GetIconID() const
    {
        if (IsWebService())
            return IsPublishedInWSDL() ? 613 : 611;
        if (Is8ZActionAllowed())
            return 612;
        return IsVisible(false) ? 602 : 618;
    }

private:
    VMethodList* fMethodList;
};

}  // namespace ovak
