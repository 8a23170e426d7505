// VTipRef: the help tip of a form object: a tip of the database named by
// its name (or a text shown as it is), with number -1, or a string of a
// numbered localized list.
// Thread rule: a counted value that never changes once made; any task
// holding it may read it.
#pragma once

#include <cstdint>
#include <new>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class VTipRef : public VObject, public IRefCountable {
public:
    // A new reference (retained for the caller) by name, number -1; null
    // when memory runs out.
    static VTipRef* CreateNamedTipRef(const VString& inName);

    const VString& GetName() const { return fName; }
    int32_t GetList() const { return fList; }
    int32_t GetNumber() const { return fNumber; }

private:
    VTipRef(const VString& inName, int32_t inList, int32_t inNumber) : fName(inName), fList(inList), fNumber(inNumber)
    {
    }

    VString fName;
    int32_t fList;
    int32_t fNumber;
};

inline VTipRef* VTipRef::CreateNamedTipRef(const VString& inName)
{
    return new (std::nothrow) VTipRef(inName, 0, -1);
}

}  // namespace ovak
